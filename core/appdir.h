#pragma once

#include <QString>

// Where the program's files are.
//
// The data folder holds what the clinic writes: the database, ZIRiru.ini, the
// editable report template, the exit log and the report's bitmaps. It is
// the folder of the running executable (a program started from its build
// folder), /var/lib/ziriru for an installed program (its executable has
// ../share/ziriru beside its folder), or the folder ZIRIRU_DATA names. Tests
// point it at a temporary folder.
//
// The shared folder holds what comes with the program and is only read (the
// pictures, the shipped report template, the Chinese faces): ../share/ziriru
// for an installed program, else the executable's folder.
namespace AppDir {
// The data folder, ending in '/'.
QString path();
QString file(const QString &name);
void setOverride(const QString &folder); // empty restores the usual folder

// True for a program installed with its shared folder beside its own.
bool installed();
// The shared folder, ending in '/'.
QString sharedPath();
// A file that comes with the program: the data folder's copy when there is
// one (a clinic's own picture), else the shared folder's. Under a folder
// set by setOverride, only that folder's.
QString shared(const QString &name);

// What the program makes in the data folder is the clinic's: its operators
// (the owner and the group of the folder) read and write it, nobody else.
// Sets the process's umask so that new files are at most rw-rw---- (what
// makes its own mode, SQLite and copies, is set with makePrivate).
void restrictNewFiles();
// Gives file the mode rw-rw---- (rw-r----- when the group need not write);
// false when it cannot be changed.
bool makePrivate(const QString &file, bool groupWrites = true);

// A file the clinic edits that comes with the program (the report
// template): its copy in folder (the data folder by default), made from the
// shipped one when there is none there, never over an edited one. Its path
// in that folder either way.
QString editable(const QString &name);
QString provide(const QString &folder, const QString &name);

// The data folder of an installed program.
constexpr const char *kInstalledDataFolder = "/var/lib/ziriru";
// The variable that names another data folder.
constexpr const char *kDataVariable = "ZIRIRU_DATA";
} // namespace AppDir
