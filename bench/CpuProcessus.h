// The CPU another process has used so far, for the benchmarks that run programs side by side.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Seconds, every thread counted, to the nanosecond: the first field of each thread's
// /proc/PID/task/TID/schedstat (the clock ticks of /proc/PID/stat are too coarse for an idle
// window's hundredths of a percent). -1 when the process has no thread to read (it is gone).
inline double cpuDuProcessus(qint64 pid) {
    const QDir taches(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList fils = taches.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (fils.isEmpty()) return -1;
    double ns = 0;
    for (const QString& t : fils) {
        QFile f(taches.filePath(t + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly)) ns += f.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e9;
}
