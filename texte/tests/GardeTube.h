// A named pipe for the tests of readers that must refuse one. A reader that opened it anyway
// would wait for a writer for ever: the guard keeps trying to open the writing end, which
// succeeds only once a reader holds the pipe, and then lets that reader go, so the test fails on
// what it sees instead of hanging.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class GardeTube {
public:
    explicit GardeTube(const QString& chemin) : Nom(QFile::encodeName(chemin)) {
        Cree = ::mkfifo(Nom.constData(), 0600) == 0;
        if (Cree) Fil = std::thread([this] { surveiller(); });
    }
    ~GardeTube() {
        Fin = true;
        if (Fil.joinable()) Fil.join();
        if (Cree) ::unlink(Nom.constData());
    }
    GardeTube(const GardeTube&) = delete;
    GardeTube& operator=(const GardeTube&) = delete;

    bool cree() const { return Cree; }
    // A reader opened the pipe while the guard ran.
    bool ouvert() const { return Ouvert; }

private:
    void surveiller() {
        while (!Fin) {
            const int fd = ::open(Nom.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                Ouvert = true;
                ::close(fd); // the reader now reads the end of the file
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QByteArray Nom;
    bool Cree = false;
    std::atomic<bool> Fin{false};
    std::atomic<bool> Ouvert{false};
    std::thread Fil;
};
