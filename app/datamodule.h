#pragma once

#include "app/connection.h"

// The data module: made once by main before any window, alive until the
// program ends. It owns the one connection to the database next to the
// executable; the windows are handed that connection.
class TfrmData
{
public:
    TfrmData() = default;
    TfrmData(const TfrmData &) = delete;
    TfrmData &operator=(const TfrmData &) = delete;

    // Opens the database next to the executable; a failure is explained in
    // the standard error box and start-up goes on.
    void DataModuleCreate();
    bool OpenDatabase();
    QString lastError() const { return m_lastError; }

    Connection ADOConnection1;

private:
    QString m_lastError;
};

extern const char *const kDatabaseFileName; // "ZIRiru.mdb"
