#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "app/session.h"

class Connection;
class ReferenceLines;
class Database;

// The program's windows as figures of the operating instructions: each is the
// real window, built on a sample database and grabbed off-screen, so the
// figures follow the windows.
class Messages;

namespace WindowFigures {

// A temporary program folder for the windows: a new ZIRiru.mdb with sample
// babies, visits and an operator, Main.jpg, a fixed clock, the data module
// connected to it, an administrator logged in, and message boxes that only
// note what they would have said. One at a time.
class SampleProgram
{
public:
    explicit SampleProgram(const QImage &mainPicture);
    ~SampleProgram();
    SampleProgram(const SampleProgram &) = delete;
    SampleProgram &operator=(const SampleProgram &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    Database &data() { return *m_data; }
    Connection &connection();
    Session &session() { return m_session; }
    ReferenceLines &lines() { return *m_lines; }
    // The boxes the sample windows are handed: noted, questions answered Cancel.
    Messages &messages();
    // The texts of every box a window tried to show since the last call.
    QStringList takeBoxes();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_data;
    std::unique_ptr<ReferenceLines> m_lines;
    Session m_session;
    std::unique_ptr<class QuietMessages> m_messages;
    QString m_error;
};

// The figures by the names the documents use in <img src="figure:NAME">.
QStringList names();
// The figure of that name at its natural size; null for an unknown name.
QImage figure(SampleProgram &program, const QString &name);

} // namespace WindowFigures
