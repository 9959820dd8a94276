// What the command-line tests share: what a mode wrote into a file, read back whole, and, on Unix,
// a program run with exactly the bytes of its arguments (QProcess would pass them as UTF-8).
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdio>

#ifndef Q_OS_WIN
#include <QDeadlineTimer>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#endif

// Everything written into f so far, from its start.
inline QByteArray toutLire(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    QByteArray octets;
    char tampon[4096];
    size_t n;
    while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0)
        octets.append(tampon, qsizetype(n));
    return octets;
}

#ifndef Q_OS_WIN
// Runs a program, its standard output into the file sortie and, unless erreurs is empty, its
// standard error into that one. Its exit status, or -1 when it had to be killed after ms
// milliseconds (or did not end normally).
inline int executerOctets(const QList<QByteArray>& arguments, const QByteArray& sortie,
                          const QByteArray& erreurs, int ms) {
    std::vector<char*> argv;
    for (const QByteArray& a : arguments)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, sortie.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!erreurs.isEmpty())
        posix_spawn_file_actions_addopen(&actions, 2, erreurs.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    QDeadlineTimer limite(ms);
    int etat = 0;
    while (::waitpid(pid, &etat, WNOHANG) == 0) {
        if (limite.hasExpired()) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &etat, 0);
            return -1;
        }
        QTest::qSleep(10);
    }
    return WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
}
#endif
