/*
 * Runs a function in a forked copy of the test process and brings its text back through a pipe, so
 * that a crash or a lowered resource limit stays in the copy. startChild() returns at once, which
 * lets several children run side by side; waitForChild() collects the text and must be called once
 * for each child, as it closes the pipe and reaps the process. A child that dies or exits with an
 * error yields a description instead of its text. The last two functions set and measure limits
 * for the calling process.
 */
#include "support/childprocess.h"

#include <QByteArray>
#include <QFile>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

Child startChild(const std::function<QString()> &fn)
{
    Child c;
    int fds[2];
    if (::pipe(fds) != 0)
        return c;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return c;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const QByteArray out = fn().toUtf8();
        qint64 done = 0;
        while (done < out.size()) {
            // write() may take only part of the data, so the loop goes on from where it stopped.
            const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fds[1]);
        ::_exit(0); // no exit handlers of the test framework in the copy
    }
    ::close(fds[1]);
    c.pid = pid;
    c.pipe = fds[0];
    return c;
}

QString waitForChild(Child c)
{
    if (c.pid < 0)
        return QStringLiteral("the child could not be started");
    QByteArray out;
    char buf[4096];
    ssize_t n;
    // Reads to the end before waiting: a child with more output than the pipe holds blocks in
    // write(), and waiting first would hang both.
    while ((n = ::read(c.pipe, buf, sizeof buf)) > 0)
        out.append(buf, int(n));
    ::close(c.pipe);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    if (WIFSIGNALED(status))
        return QStringLiteral("child killed by signal %1; it said: %2")
            .arg(WTERMSIG(status))
            .arg(QString::fromUtf8(out));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("child exited with %1; it said: %2")
            .arg(WEXITSTATUS(status))
            .arg(QString::fromUtf8(out));
    return QString::fromUtf8(out);
}

QString runInChild(const std::function<QString()> &fn)
{
    return waitForChild(startChild(fn));
}

// Only the soft limit changes, so it can be raised again later, up to the hard limit.
bool setSoftLimit(int resource, unsigned long long value)
{
    struct rlimit r;
    if (::getrlimit(resource, &r) != 0)
        return false;
    r.rlim_cur = value;
    return ::setrlimit(resource, &r) == 0;
}

unsigned long long addressSpaceInUse()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // The kernel gives the size in kB: "VmSize: 2048 kB" becomes 2048 × 1024 = 2097152 bytes.
        // 0 means it could not be read.
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toULongLong() * 1024;
    }
    return 0;
}
