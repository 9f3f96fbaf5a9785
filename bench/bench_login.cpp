// Logging in, on the benchmark database (operator Admin, password
// BenchDatabase::kAdminPassword, production Argon2id cost):
// - the program's start to its login window: this executable started again
//   with --start, which runs the program's start (Program::run: exit log,
//   look, database, the windows of every part) until the login window is
//   painted; from the start of the process to that paint;
// - "确定" in the login window to the main window painted (maximised, as the
//   program opens it), for an operator whose password is hashed at the
//   smallest cost, so the figure is the login besides its password check;
//   the check alone, at production cost, is BM_PasswordCheck;
// - a refused login for an operator code that exists and for one that does
//   not: both take one Argon2id check, so their times match and a refusal
//   does not tell which codes exist.
#include "app/program.h"
#include "assessment/assessmentwindows.h"
#include "bench/benchdatabase.h"
#include "bench/benchmain.h"
#include "bench/benchmessages.h"
#include "bench/benchscreens.h"
#include "charts/chartwindows.h"
#include "core/appdir.h"
#include "core/password.h"
#include "db/operatorstore.h"
#include "db/sqlstatement.h"
#include "records/recordswindows.h"
#include "shell/loginlogic.h"
#include "shell/loginwindow.h"
#include "shell/shellwindows.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The --start child: the program's start on the database in folder; prints
// the steady clock (shared by every process of the machine) when the login
// window has been painted, then closes it, which ends the program.
int startChild(int argc, char **argv)
{
    const QString folder = QString::fromLocal8Bit(argv[2]);
    AppDir::setOverride(folder);
    QApplication app(argc, argv);
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *login = qobject_cast<LoginWindow *>(w); login && login->isVisible()) {
                login->grab(); // every control painted once
                std::printf("%lld\n", static_cast<long long>(steadyNs()));
                std::fflush(stdout);
                login->close();
                return;
            }
        std::fprintf(stderr, "no login window\n");
        QCoreApplication::exit(1);
    });
    return Program::run(app, false);
}

void BM_StartToLoginWindow(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    for (auto _ : state) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const qint64 started = steadyNs();
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), f.dir.path()});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("the program did not start and end");
            return;
        }
        const qint64 shown = p.readAllStandardOutput().trimmed().toLongLong();
        state.SetIterationTime((shown - started) / 1e9);
    }
}
BENCHMARK(BM_StartToLoginWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

QString adminHash()
{
    OperatorStore operators(BenchDatabase::get().connection());
    OperatorRow op;
    bool found = false;
    QString error;
    if (!operators.find(QStringLiteral("Admin"), &op, &found, &error) || !found)
        qFatal("Admin: %s", qPrintable(error));
    return op.password;
}

// One Argon2id check of Admin's stored password, as a login makes it.
void BM_PasswordCheck(benchmark::State &state)
{
    const QString stored = adminHash();
    for (auto _ : state)
        if (!Password::verify(stored, QString::fromLatin1(BenchDatabase::kAdminPassword)))
            state.SkipWithError("refused");
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond)->Iterations(10);

// An operator of the benchmark whose password is hashed at libsodium's
// smallest Argon2id cost: a login of it costs all a login costs but the
// production check (BM_PasswordCheck), which would swamp the rest.
constexpr const char *kQuickCode = "A99";

void addQuickOperator()
{
    static const bool added = [] {
        Password::useTestCost(true);
        const std::optional<QString> hash =
            Password::toStored(QString::fromLatin1(BenchDatabase::kAdminPassword));
        Password::useTestCost(false);
        if (!hash)
            qFatal("no hash");
        SqlStatement q(
            BenchDatabase::get().connection(),
            QStringLiteral("insert into TUser(FUserCode,FUserName,FUserPassWd,FMemo,FUserRight,FZddl,"
                           "FJzmm,FInDate) select :code, '测评员', :hash, FMemo, FUserRight, 0, 0, "
                           "FInDate from TUser where FUserCode='Admin'"));
        q.bind(QStringLiteral("code"), QString::fromLatin1(kQuickCode));
        q.bind(QStringLiteral("hash"), *hash);
        if (!q.exec())
            qFatal("operator: %s", qPrintable(q.error()));
        return true;
    }();
    Q_UNUSED(added);
}

// "确定" to the main window painted, maximised at 1920×1080, for an
// operator whose password check costs next to nothing (see above).
void BM_LoginToMainWindow(benchmark::State &state)
{
    BenchDatabase &f = BenchDatabase::get();
    BenchScreens::applyLook();
    static const bool registered = [&f] {
        Shell::registerWindows(f.connection(), BenchMessages::shared());
        Records::registerWindows(f.connection(), f.session, BenchMessages::shared());
        Assessment::registerWindows(f.connection(), f.session, BenchMessages::shared());
        Charts::registerWindows(f.connection(), f.session, BenchMessages::shared());
        return true;
    }();
    Q_UNUSED(registered);
    addQuickOperator();
    for (auto _ : state) {
        LoginWindow login(f.connection(), f.session, BenchMessages::shared());
        login.setScreen(BenchScreens::screen(0));
        login.show();
        QCoreApplication::processEvents();
        // As typed.
        auto *code = login.findChild<QLineEdit *>(QStringLiteral("userCodeBox"));
        code->setText(QString::fromLatin1(kQuickCode));
        emit code->textEdited(code->text());
        auto *password = login.findChild<QLineEdit *>(QStringLiteral("passwordBox"));
        password->setText(QString::fromLatin1(BenchDatabase::kAdminPassword));
        emit password->textEdited(password->text());

        qint64 painted = 0;
        QTimer::singleShot(0, [&painted] {
            // Runs in the main window's own loop, once it shows.
            auto *main = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!main || main->objectName() != QLatin1String("mainWindow")) {
                std::fprintf(stderr, "no main window\n");
                return;
            }
            main->grab(); // every control painted once
            painted = steadyNs();
            main->reject();
        });
        const qint64 clicked = steadyNs();
        login.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        if (!painted) {
            state.SkipWithError("the main window did not show");
            return;
        }
        state.SetIterationTime((painted - clicked) / 1e9);
        login.hide();
    }
}
BENCHMARK(BM_LoginToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void refuse(benchmark::State &state, const QString &code)
{
    BenchDatabase &f = BenchDatabase::get();
    Session session;
    LoginLogic logic(f.connection(), session, [] { return true; });
    for (auto _ : state) {
        logic.fields.code = code;
        logic.fields.password = QStringLiteral("wrong1");
        Outcome refused, afterBoxes;
        logic.loginClicked(refused);
        logic.boxesClosed(afterBoxes);
    }
}

void BM_RefusedKnownCode(benchmark::State &state)
{
    refuse(state, QStringLiteral("Admin"));
}
void BM_RefusedUnknownCode(benchmark::State &state)
{
    refuse(state, QStringLiteral("Nobody"));
}
BENCHMARK(BM_RefusedKnownCode)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RefusedUnknownCode)->Unit(benchmark::kMillisecond)->Iterations(10);

[[maybe_unused]] const bool kStartChild = BenchMain::addChildMode("--start", 1, startChild);

} // namespace
