/*
 * Describes the benchmark screens in a JSON file and points QT_QPA_PLATFORM at it while statics
 * are initialised, since Qt reads that variable when the application object is made. Windows are
 * later matched to the screens by size alone, so the entries of kSizes must differ from one
 * another.
 */
#include "bench/benchscreens.h"

#include "app/ui/look.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// Runs before main() makes the application.
[[maybe_unused]] const bool kScreensSet = [] {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    const QString path = QDir::temp().filePath(QStringLiteral("zr-bench-screens.json"));
    QByteArray json = "{ \"screens\": [";
    int x = 0;
    for (const QSize &s : BenchScreens::kSizes) {
        // x is 0 just for the first screen, so it also decides the comma. The left edges come out
        // as 0, 1920 and 3286.
        if (x > 0)
            json += ',';
        json += QStringLiteral("{\"name\": \"%1x%2\", \"x\": %3, \"y\": 0, \"width\": %1, \"height\": %2, "
                               "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}")
                    .arg(s.width())
                    .arg(s.height())
                    .arg(x)
                    .toUtf8();
        x += s.width();
    }
    json += "] }";
    QFile f(path);
    // After a failed or short write the variable stays unset, so Qt is not sent to a broken file.
    if (!f.open(QIODevice::WriteOnly) || f.write(json) != json.size())
        return false;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(path));
    return true;
}();
} // namespace

QScreen *BenchScreens::screen(int index)
{
    const QSize want = kSizes[index];
    for (QScreen *s : QGuiApplication::screens())
        if (s->size() == want)
            return s;
    return QGuiApplication::primaryScreen();
}

void BenchScreens::maximiseOn(QWidget *w, int index)
{
    w->setScreen(screen(index));
    Look::maximise(w);
}

void BenchScreens::applyLook()
{
    // qApp is used here, so the first call must come after the application object is made.
    static const bool applied = [] {
        Look::useChinese(*qApp);
        Look::apply(*qApp);
        return true;
    }();
    Q_UNUSED(applied);
}
