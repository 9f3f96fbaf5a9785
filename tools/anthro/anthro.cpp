// ziriru-anthro: z-scores, percentiles and category words for a whole CSV
// data set. See Anthro::usage().
#include "assessment/referencelines.h"
#include "core/appdir.h"
#include "db/connection.h"
#include "tools/anthro/anthrobatch.h"
#include "tools/anthro/resultfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QString db, in, out;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            QTextStream(stdout) << Anthro::usage();
            return 0;
        }
        if (a == QLatin1String("--db")) {
            if (i + 1 >= args.size()) {
                err << "--db needs the database file\n";
                return 2;
            }
            db = args.at(++i);
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "unknown argument: " << a << "\n" << Anthro::usage();
            return 2;
        } else if (in.isEmpty()) {
            in = a;
        } else if (out.isEmpty()) {
            out = a;
        } else {
            err << "too many arguments\n" << Anthro::usage();
            return 2;
        }
    }
    if (in.isEmpty()) {
        err << Anthro::usage();
        return 2;
    }
    if (db.isEmpty())
        db = AppDir::file(QStringLiteral("ZIRiru.mdb"));
    // Before anything is read or written.
    const QString refused = ResultFile::refusal(out, in, db);
    if (!refused.isEmpty()) {
        err << refused << "\n";
        return 2;
    }
    if (!QFileInfo(db).isFile()) {
        err << "no database at " << db << " (give one with --db)\n";
        return 1;
    }

    QFile input(in);
    if (!input.open(QIODevice::ReadOnly)) {
        err << "cannot read " << in << ": " << input.errorString() << "\n";
        return 1;
    }
    const QByteArray bytes = input.readAll();
    input.close();

    Connection c;
    c.setConnectionString(Connection::connectionStringFor(db));
    if (!c.open()) {
        err << "cannot open " << db << ": " << c.lastError() << "\n";
        return 1;
    }
    ReferenceLines lines(c);
    QByteArray result;
    Anthro::Summary summary;
    QString error;
    if (!Anthro::process(bytes, lines, &result, &summary, &error)) {
        err << in << ": " << error << "\n";
        return 1;
    }

    const bool written =
        out.isEmpty() ? ResultFile::writeStdout(result, &error) : ResultFile::write(out, result, &error);
    if (!written) {
        err << error << "\n";
        return 1;
    }
    if (summary.bad > 0)
        err << summary.bad << " of " << summary.rows
            << " rows could not be assessed (see the reason column)\n";
    return 0;
}
