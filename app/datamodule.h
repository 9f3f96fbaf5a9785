#pragma once

#include "app/connection.h"
#include "app/query.h"

// The data module: created once before any window and alive until the
// program ends. It owns the one connection and the scratch query `tmp`
// through which every one-off statement of the program runs.
class TfrmData
{
public:
    TfrmData();
    ~TfrmData();
    TfrmData(const TfrmData &) = delete;
    TfrmData &operator=(const TfrmData &) = delete;

    static TfrmData &instance();
    static bool exists();

    // Opens the database next to the executable; an error is shown once in
    // the standard error box and start-up goes on.
    void DataModuleCreate();
    bool OpenDatabase();
    QString lastError() const { return m_lastError; }

    Connection ADOConnection1;
    Query tmp;

private:
    QString m_lastError;
};

// Short hand for the data module.
inline TfrmData &frmData()
{
    return TfrmData::instance();
}

extern const char *const kDatabaseFileName; // "ZIRiru.mdb"
