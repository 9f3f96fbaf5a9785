// ziriru-setup [PATH] [--admin-password PASSWORD] [--import-legacy OLD.mdb]
// Creates a new ZIRiru.mdb (by default next to the ziriru executable) with the
// schema, the growth reference tables and the operator Admin. With
// --import-legacy the operators, babies and visits of an older installation
// are carried over.
#include "tools/legacyimport.h"
#include "tools/setupdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QString path, password, legacy;
    bool passwordGiven = false;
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
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out << "usage: ziriru-setup [PATH] [--admin-password PASSWORD] [--import-legacy OLD.mdb]\n";
            return 0;
        } else if (path.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            path = a;
        } else {
            err << "unknown argument: " << a << "\n";
            return 2;
        }
    }
    if (path.isEmpty())
        path = QCoreApplication::applicationDirPath() + QStringLiteral("/ZIRiru.mdb");
    if (passwordGiven && password.size() > 6) {
        err << "the password may have at most 6 characters\n";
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
    if (legacy.isEmpty()) {
        if (!SetupDb::create(path, password, &error)) {
            err << error << "\n";
            return 1;
        }
        out << "Created " << QDir::toNativeSeparators(path) << "\n";
    } else {
        LegacyImport::Result r;
        if (!LegacyImport::run(legacy, path, password, &r, &error)) {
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
