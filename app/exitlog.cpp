/*
 * Keeps a log that records how the process ended, whichever way that happens. Normal code goes
 * through writeLine(), which takes a mutex, rotates a large file and queues lines while no file is
 * open. The signal handler bypasses all of that and uses the raw functions on the shared
 * descriptor. open() installs the signal, Qt message and terminate handlers and remembers the
 * earlier ones, which close() puts back. The end-written flag is shared by the ending paths so
 * that the exit hook reports only an ending nobody else has logged.
 */
#include "app/exitlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

struct SignalName
{
    int sig;
    const char *name;
    bool fatal; // a fault or an abort: the backtrace tells where
};

// A row's position is also its index in g_previous, where the replaced action is kept. The fatal
// flag selects the wording, the address and backtrace output, and how an ignored signal is passed
// on.
constexpr SignalName kSignals[] = {
    {SIGSEGV, "SIGSEGV", true}, {SIGABRT, "SIGABRT", true}, {SIGBUS, "SIGBUS", true},
    {SIGFPE, "SIGFPE", true},   {SIGILL, "SIGILL", true},   {SIGTERM, "SIGTERM", false},
    {SIGINT, "SIGINT", false},  {SIGHUP, "SIGHUP", false},
};
constexpr int kSignalCount = int(sizeof kSignals / sizeof kSignals[0]);

// The log names operators and babies' codes: the clinic's operators read it
// (the group of the data folder), nobody else; the umask may take more away.
constexpr mode_t kFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP;

// -1 means that no log is open. It is atomic because the signal handler reads it without taking
// g_mutex.
std::atomic<int> g_fd{-1};
std::atomic<bool> g_endWritten{false}; // an ending, a signal or terminate has been written
std::atomic<bool> g_terminateWritten{false};
long g_utcOffset = 0; // seconds east of UTC at the start, for the signal handler's clock
QString g_path;
QString g_reason;
// Lines written before the log could be opened (the data folder is made by
// the first-run window): they open the file when it is.
QStringList g_pending;
// Once this many lines wait, further ones are dropped, so the queue stays bounded if the log never
// opens.
constexpr int kMaxPending = 64;
QMutex g_mutex; // normal writes and rotation; the signal handler only writes
struct sigaction g_previous[kSignalCount];
bool g_installed = false;
QtMessageHandler g_previousHandler = nullptr;
std::terminate_handler g_previousTerminate = nullptr;
bool g_atExitRegistered = false;

// --- async-signal-safe writing ------------------------------------------

void rawWrite(int fd, const char *s, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        // A short write goes on with the remaining bytes; an error or zero gives up, since there
        // is nowhere to report it.
        if (w <= 0)
            return;
        s += w;
        n -= size_t(w);
    }
}

void rawWrite(int fd, const char *s)
{
    rawWrite(fd, s, strlen(s));
}

// Writes v with at least width digits.
void rawNumber(int fd, unsigned long v, int width = 1)
{
    char buf[24];
    int i = int(sizeof buf);
    // Digits fill the buffer from its end backwards. The loop runs at least once, so 0 prints as
    // "0", and 7 with width 2 prints as "07".
    do {
        buf[--i] = char('0' + v % 10);
        v /= 10;
        --width;
    } while (v > 0 || width > 0);
    rawWrite(fd, buf + i, sizeof buf - size_t(i));
}

void rawHex(int fd, unsigned long v)
{
    char buf[20];
    int i = int(sizeof buf);
    do {
        buf[--i] = "0123456789abcdef"[v & 0xf];
        v >>= 4;
    } while (v > 0);
    buf[--i] = 'x';
    buf[--i] = '0';
    rawWrite(fd, buf + i, sizeof buf - size_t(i));
}

// "yyyy-mm-dd hh:mm:ss.zzz [pid] " from the clock and arithmetic alone.
void rawStamp(int fd)
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const long t = long(ts.tv_sec) + g_utcOffset;
    long days = t / 86400;
    long secs = t % 86400;
    // Division truncates towards zero, so a time before 1970 leaves a negative remainder: t = -1
    // gives day 0 and -1 seconds, corrected here to day -1 and 86399 seconds.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01.
    const long z = days + 719468;
    // Works in 400-year eras of 146097 days, with years starting on 1 March so that a leap day
    // comes last. For day 0, z is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which
    // gives d = 1, m = 1 and y = 369 + 1600 + 1 = 1970; January and February belong to the next
    // calendar year.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    rawNumber(fd, (unsigned long)y, 4);
    rawWrite(fd, "-");
    rawNumber(fd, (unsigned long)m, 2);
    rawWrite(fd, "-");
    rawNumber(fd, (unsigned long)d, 2);
    rawWrite(fd, " ");
    rawNumber(fd, (unsigned long)(secs / 3600), 2);
    rawWrite(fd, ":");
    rawNumber(fd, (unsigned long)(secs / 60 % 60), 2);
    rawWrite(fd, ":");
    rawNumber(fd, (unsigned long)(secs % 60), 2);
    rawWrite(fd, ".");
    rawNumber(fd, (unsigned long)(ts.tv_nsec / 1000000), 3);
    rawWrite(fd, " [");
    rawNumber(fd, (unsigned long)getpid());
    rawWrite(fd, "] ");
}

void rawBacktrace(int fd)
{
    void *frames[64];
    const int n = backtrace(frames, 64);
    // This variant writes straight to the descriptor, whereas backtrace_symbols() would allocate
    // memory for its result.
    backtrace_symbols_fd(frames, n, fd);
}

int indexOf(int sig)
{
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i].sig == sig)
            return i;
    return -1;
}

void onSignal(int sig, siginfo_t *info, void *)
{
    // Only the first signal is written down; a second one, such as a fault while reporting, goes
    // straight on to the earlier action.
    static std::atomic<int> entered{0};
    const int i = indexOf(sig);
    const int fd = g_fd.load();
    if (i >= 0 && fd >= 0 && entered.fetch_add(1) == 0) {
        const SignalName &s = kSignals[i];
        rawStamp(fd);
        rawWrite(fd, s.fatal ? "fatal signal " : "ended by signal ");
        rawWrite(fd, s.name);
        if (s.fatal && sig != SIGABRT && info) {
            rawWrite(fd, " at address ");
            rawHex(fd, (unsigned long)info->si_addr);
        }
        // A code of 0 or below marks a signal sent by software, as with kill() or raise(), not one
        // raised by a faulting instruction.
        if (info && info->si_code <= 0) {
            rawWrite(fd, " sent by process ");
            rawNumber(fd, (unsigned long)info->si_pid);
        }
        rawWrite(fd, "\n");
        // onTerminate() has already written the backtrace when it leads to SIGABRT, so it is not
        // repeated.
        if (s.fatal && !(sig == SIGABRT && g_terminateWritten.load()))
            rawBacktrace(fd);
        g_endWritten = true;
    }
    // The signal's earlier course: the default action (a core dump) or the
    // handler that was there before ours (a sanitizer's report).
    if (i >= 0) {
        struct sigaction previous = g_previous[i];
        // An ignored fatal signal would not end the program as intended, so the default action
        // takes its place.
        if (previous.sa_handler == SIG_IGN && kSignals[i].fatal)
            previous.sa_handler = SIG_DFL;
        // The earlier action must be back before the signal is raised again or the instruction
        // repeats; otherwise it would come here once more.
        sigaction(sig, &previous, nullptr);
    }
    // A fault comes back when the instruction runs again; a signal that was
    // sent is sent again.
    if (!info || info->si_code <= 0 || !kSignals[i < 0 ? 0 : i].fatal || sig == SIGABRT)
        raise(sig);
}

// --- normal writing -----------------------------------------------------

void rotateIfLarge()
{
    const int fd = g_fd.load();
    struct stat st
    {
    };
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < ExitLog::kMaxBytes)
        return;
    const QString older = g_path + QStringLiteral(".1");
    QFile::remove(older);
    // If the rename fails, logging simply continues in the large file.
    if (!QFile::rename(g_path, older))
        return;
    const int fresh =
        ::open(QFile::encodeName(g_path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kFileMode);
    if (fresh < 0)
        return;
    // The new descriptor is published before the old one is closed, so g_fd does not name a closed
    // file in between.
    g_fd = fresh;
    ::close(fd);
}

QString stamped(const QString &text)
{
    QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
                   QStringLiteral(" [%1] ").arg(QCoreApplication::applicationPid()) + text;
    // Keeps one event on one line, even for a message of several lines.
    line.replace(QLatin1Char('\n'), QLatin1String(" / "));
    return line;
}

void writeLine(const QString &text)
{
    const QMutexLocker lock(&g_mutex);
    rotateIfLarge();
    const int fd = g_fd.load();
    if (fd < 0) {
        // The stamp is added now, so a queued line shows when it happened and not when the log was
        // opened.
        if (g_pending.size() < kMaxPending)
            g_pending << stamped(text);
        return;
    }
    const QByteArray bytes = stamped(text).toUtf8() + '\n';
    rawWrite(fd, bytes.constData(), size_t(bytes.size()));
}

// Only critical and fatal messages reach the log, but every message is passed on to the earlier
// handler, or to stderr when there was none.
void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        QString text =
            (type == QtFatalMsg ? QStringLiteral("Qt fatal: ") : QStringLiteral("Qt critical: ")) + message;
        if (context.file)
            text += QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(context.file)).arg(context.line);
        writeLine(text);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

[[noreturn]] void onTerminate()
{
    QString text = QStringLiteral("std::terminate");
    // The pointer is null when terminate was called without an active exception; otherwise
    // rethrowing is the way to reach its text.
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &x) {
            text += QStringLiteral(": uncaught exception: ") + QString::fromLocal8Bit(x.what());
        } catch (...) {
            text += QStringLiteral(": uncaught exception of an unknown type");
        }
    }
    writeLine(text);
    const int fd = g_fd.load();
    if (fd >= 0)
        rawBacktrace(fd);
    // Set before the abort below, because onSignal() reads it to leave out a second backtrace.
    g_terminateWritten = true;
    g_endWritten = true;
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

// Runs at exit() and stays silent when ending(), a signal or terminate has already logged the end,
// or when no log is open.
void onExit()
{
    if (g_fd.load() < 0 || g_endWritten.load())
        return;
    writeLine(QStringLiteral("exit() called: the program ended without giving a reason"));
}

} // namespace

bool ExitLog::open(const QString &path)
{
    // close() empties the queue, so the waiting lines are taken out first and put back after it.
    // If the file then cannot be opened, they remain for a later attempt.
    const QStringList pending = std::exchange(g_pending, QStringList());
    // Removes handlers from an earlier open(); without this, onSignal would be saved as its own
    // predecessor.
    close();
    g_pending = pending;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return false;
    g_path = path;
    g_fd = fd;
    {
        const QMutexLocker lock(&g_mutex);
        for (const QString &line : std::as_const(g_pending)) {
            const QByteArray bytes = line.toUtf8() + '\n';
            rawWrite(fd, bytes.constData(), size_t(bytes.size()));
        }
        g_pending.clear();
    }
    g_endWritten = false;
    g_terminateWritten = false;
    g_reason.clear();
    g_utcOffset = QDateTime::currentDateTime().offsetFromUtc();
    rotateIfLarge();

    // backtrace() loads its unwinder on first use, which may allocate: not
    // inside a signal handler.
    void *warm[2];
    backtrace(warm, 2);

    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction sa
        {
        };
        sa.sa_sigaction = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigaction(kSignals[i].sig, &sa, &g_previous[i]);
    }
    // A stack overflow needs a stack of its own to be written down; a
    // sanitizer that set one keeps it.
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        // Static because the signal stack must stay valid after this function returns.
        static char altStack[64 * 1024];
        stack_t st{};
        st.ss_sp = altStack;
        st.ss_size = sizeof altStack;
        sigaltstack(&st, nullptr);
    }
    g_previousHandler = qInstallMessageHandler(onQtMessage);
    g_previousTerminate = std::set_terminate(onTerminate);
    // An atexit function cannot be withdrawn, so it is registered once even if the log is opened
    // repeatedly.
    if (!g_atExitRegistered) {
        g_atExitRegistered = true;
        std::atexit(onExit);
    }
    g_installed = true;
    return true;
}

void ExitLog::close()
{
    // The handlers go first, while the descriptor is still open, so a signal arriving meanwhile
    // can still be logged.
    if (g_installed) {
        for (int i = 0; i < kSignalCount; ++i)
            sigaction(kSignals[i].sig, &g_previous[i], nullptr);
        qInstallMessageHandler(g_previousHandler);
        std::set_terminate(g_previousTerminate);
        g_previousHandler = nullptr;
        g_previousTerminate = nullptr;
        g_installed = false;
    }
    const QMutexLocker lock(&g_mutex);
    const int fd = g_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    g_path.clear();
    g_pending.clear();
}

bool ExitLog::isOpen()
{
    return g_fd.load() >= 0;
}

QString ExitLog::path()
{
    return g_path;
}

void ExitLog::write(const QString &text)
{
    writeLine(text);
}

void ExitLog::setReason(const QString &reason)
{
    g_reason = reason;
}

QString ExitLog::reason()
{
    return g_reason;
}

void ExitLog::ending(int exitCode)
{
    const QString why = g_reason.isEmpty() ? QStringLiteral("no reason given") : g_reason;
    writeLine(QStringLiteral("exit: %1 (exit code %2)").arg(why).arg(exitCode));
    // Tells onExit() that this ending is already recorded.
    g_endWritten = true;
}
