#pragma once

#include <QString>

// Folder of the running executable, ending in '/'. The database, the settings
// file, the report template and the pictures all live there. Tests point it
// at a temporary folder.
namespace AppDir {
QString path();
QString file(const QString &name);
void setOverride(const QString &folder); // empty restores the executable's folder
} // namespace AppDir
