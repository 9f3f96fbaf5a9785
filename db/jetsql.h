#pragma once

#include <QString>

// The statements of this program are written in the Jet dialect of the older
// Access databases, and are kept that way in the code so they read as their
// documentation does. Every statement passes through toSqlite() right before
// it is prepared; this is the one place where dialect differences are handled:
//   isnull(x)         -> (x is null)      (ISNULL is an SQLite keyword)
//   select top N ...  -> select ... limit N
// iif() exists in SQLite as it is. Case-insensitive text comparison comes from
// the NOCASE collation of the schema's text columns; a descending sort puts
// NULL last and max() over text uses text order on SQLite as on Jet.
namespace JetSql {
QString toSqlite(const QString &jet);
}
