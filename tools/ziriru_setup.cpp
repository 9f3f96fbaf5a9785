// ziriru-setup [PATH] [--admin-password PASSWORD] [--import-legacy OLD.mdb]
// ziriru-setup --engine postgresql --connection CONNINFO [--import-sqlite ZIRiru.mdb]
//              [--admin-password PASSWORD]
// ziriru-setup [PATH] --upgrade
// ziriru-setup --engine postgresql --connection CONNINFO --upgrade
// Creates a new ZIRiru.mdb (by default in the program's data folder: next to
// the ziriru executable, /var/lib/ziriru when installed, or $ZIRIRU_DATA) with the
// schema, the growth reference tables and the operator Admin. With
// --import-legacy the operators, babies and visits of an older installation
// are carried over. With --engine postgresql the same is made in an empty
// database on a PostgreSQL server; --import-sqlite copies an existing
// ZIRiru.mdb's operators, babies and visits there. --upgrade brings an
// existing database of an older version up to this program's (a file as the
// program does it, with the copy beside it; a server database, which only its
// owner may change, as that owner).
#include "core/appdir.h"
#include "core/password.h"
#include "db/pgconninfo.h"
#include "db/schema.h"
#include "setup/legacyimport.h"
#include "setup/serversetup.h"
#include "setup/setupdb.h"
#include "tools/terminalprogress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    // The database and everything beside it are for the clinic's operators
    // (the group of the data folder) only.
    AppDir::restrictNewFiles();
    QString path, password, legacy, engine, conninfo, sqliteFile;
    bool passwordGiven = false, upgrade = false;
    const QString usage = QStringLiteral(
        "usage: ziriru-setup [PATH] [--admin-password PASSWORD] [--import-legacy OLD.mdb]\n"
        "       ziriru-setup --engine postgresql --connection CONNINFO [--import-sqlite ZIRiru.mdb]\n"
        "                    [--admin-password PASSWORD]\n"
        "       ziriru-setup [PATH] --upgrade\n"
        "       ziriru-setup --engine postgresql --connection CONNINFO --upgrade\n");
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--admin-password")) {
            if (i + 1 >= args.size()) {
                err << "--admin-password needs a value\n";
                return 2;
            }
            password = args.at(++i);
            passwordGiven = true;
        } else if (a == QLatin1String("--import-legacy")) {
            if (i + 1 >= args.size()) {
                err << "--import-legacy needs the older ZIRiru.mdb\n";
                return 2;
            }
            legacy = args.at(++i);
        } else if (a == QLatin1String("--engine") || a == QLatin1String("--connection") ||
                   a == QLatin1String("--import-sqlite")) {
            if (i + 1 >= args.size()) {
                err << a << " needs a value\n";
                return 2;
            }
            (a == QLatin1String("--engine")       ? engine
             : a == QLatin1String("--connection") ? conninfo
                                                  : sqliteFile) = args.at(++i);
        } else if (a == QLatin1String("--upgrade")) {
            upgrade = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out << usage;
            return 0;
        } else if (path.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            path = a;
        } else {
            err << "unknown argument: " << a << "\n";
            return 2;
        }
    }
    const bool server = engine.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
    if (!engine.isEmpty() && !server && engine.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) != 0) {
        err << "--engine is sqlite or postgresql\n" << usage;
        return 2;
    }
    if (server && (conninfo.isEmpty() || !path.isEmpty() || !legacy.isEmpty())) {
        err << "--engine postgresql takes --connection and no PATH or --import-legacy\n" << usage;
        return 2;
    }
    if (!server && (!conninfo.isEmpty() || !sqliteFile.isEmpty())) {
        err << "--connection and --import-sqlite belong to --engine postgresql\n" << usage;
        return 2;
    }
    if (path.isEmpty())
        path = AppDir::file(QStringLiteral("ZIRiru.mdb"));
    if (upgrade) {
        if (passwordGiven || !legacy.isEmpty() || !sqliteFile.isEmpty()) {
            err << "--upgrade takes no --admin-password, --import-legacy or --import-sqlite\n" << usage;
            return 2;
        }
        QString error;
        int from = 0;
        if (!(server ? ServerSetup::upgrade(conninfo, &from, &error)
                     : SetupDb::upgrade(path, &from, &error))) {
            err << (server ? PgConnInfo::mask(error) : error) << "\n";
            return 1;
        }
        const QString what =
            server ? QStringLiteral("The database on the server") : QDir::toNativeSeparators(path);
        if (from == Schema::kVersion) {
            out << what << " is at version " << from << " already; nothing was changed\n";
        } else {
            out << "Upgraded " << what << " from version " << from << " to " << Schema::kVersion << "\n";
            if (!server)
                out << "The file as it was is kept as "
                    << QDir::toNativeSeparators(Schema::backupPath(QFileInfo(path).absoluteFilePath(), from))
                    << "\n";
        }
        return 0;
    }
    if (passwordGiven && password.toUcs4().size() > Password::kMaxCharacters) {
        err << "the password may have at most " << Password::kMaxCharacters << " characters\n";
        return 2;
    }
    if (!passwordGiven) {
        password = SetupDb::generatePassword();
        if (password.isEmpty()) {
            err << "no password could be generated (random source unavailable)\n";
            return 1;
        }
    }

    QString error;
    bool adminCreated = true;
    if (server) {
        ServerSetup::Result r;
        if (!ServerSetup::create(conninfo, password, sqliteFile, &r, &error)) {
            // The server's own words can quote the connection string.
            err << PgConnInfo::mask(error) << "\n";
            return 1;
        }
        adminCreated = r.adminCreated;
        out << "Created the tables on the server";
        if (!sqliteFile.isEmpty())
            out << " from " << QDir::toNativeSeparators(sqliteFile) << ": " << r.operators << " operators, "
                << r.babies << " babies, " << r.visits << " visits";
        out << "\n";
    } else if (legacy.isEmpty()) {
        if (!SetupDb::create(path, password, &error)) {
            err << error << "\n";
            return 1;
        }
        out << "Created " << QDir::toNativeSeparators(path) << "\n";
    } else {
        LegacyImport::Result r;
        TerminalProgress shown;
        auto said = [](qint64 done, qint64 total) {
            return QStringLiteral("已转入 %1/%2 行%3")
                .arg(TerminalProgress::count(done), TerminalProgress::count(total),
                     TerminalProgress::percent(done, total));
        };
        const LegacyImport::Progress progress = [&](qint64 done, qint64 total) {
            if (done == total)
                shown.finish(said(done, total));
            else
                shown.show(said(done, total));
            return true;
        };
        if (!LegacyImport::run(legacy, path, password, &r, &error, progress)) {
            shown.breakLine();
            err << error << "\n";
            return 1;
        }
        adminCreated = r.adminCreated;
        out << "Created " << QDir::toNativeSeparators(path) << " from " << QDir::toNativeSeparators(legacy)
            << ": " << r.operators << " operators, " << r.babies << " babies, " << r.visits - r.visitsMerged
            << " visits";
        if (r.visitsMerged)
            out << " (" << r.visitsMerged << " duplicate visits merged)";
        out << "\nPasswords were carried over as hashes.\n";
    }
    if (!passwordGiven && adminCreated)
        out << "Operator Admin, password: " << password
            << "  (shown once; change it after the first login)\n";
    return 0;
}
