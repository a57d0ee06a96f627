// Runs the collection-folder step for the tests as whichever user starts it:
//   qvdazucommon_collectlog_probe <mountinfo file> <destination>
// prints "status=<n> writable=<0|1> out=<path>".
#include "dazu/common/CLCollectLog.h"

#include "qv/volumes/Volumes.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    const QString table = QFile::decodeName(argv[1]);
    qv::volumes::mountInfoReader() = [table] {
        QFile file(table);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    const QString dest = QFile::decodeName(argv[2]);
    bool writable = false;
    qv::dazu::CheckDestPath(dest, &writable);
    QString out;
    const int status = qv::dazu::createCollectDirPath(dest, &out);
    std::printf("status=%d writable=%d out=%s\n", status, writable ? 1 : 0, qPrintable(out));
    return 0;
}
