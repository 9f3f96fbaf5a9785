#pragma once

// Runs a command-line tool with its standard error on a pseudo-terminal (and
// its standard output into /dev/null), to see what it writes there when a
// person watches it.
#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct TerminalRun
{
    QByteArray said; // what reached the terminal (its line ends as "\r\n")
    int exitCode = -1;
};

inline TerminalRun runOnTerminal(const QString &program, const QStringList &args)
{
    TerminalRun run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return run;
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString &a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t pid = slave < 0 ? -1 : ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::close(master);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (slave >= 0)
        ::close(slave);
    if (pid > 0) {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                run.said.append(buf, int(n));
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break; // EIO once the program has closed the terminal
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
    }
    ::close(master);
    return run;
}
