#pragma once

// What the benchmarks measure of a process: this one's processor time and
// resident memory, and a child program run to its end as a user runs it.
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace trekora::bench {

inline double secondsOf(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User + system time of this process: on a shared machine the wall clock
// says more about the neighbours than about the code.
inline double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return secondsOf(usage);
}

// This process's resident memory now, in kB (-1 when unknown).
inline long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct ChildFigure {
    double seconds = 0;    // wall time, process start included
    double cpuSeconds = 0; // the child's user + system time
    long peakMb = 0;       // the child's peak resident memory
    bool ok = false;       // exited with status 0
};

// Runs `command` (program path first) to its end with its output discarded.
inline ChildFigure runChild(const QStringList& command) {
    std::vector<QByteArray> args;
    for (const QString& a : command)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    ChildFigure figure;
    figure.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figure.peakMb = usage.ru_maxrss / 1024;
    figure.cpuSeconds = secondsOf(usage);
    figure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return figure;
}

} // namespace trekora::bench
