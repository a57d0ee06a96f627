// Runs file checks in a process of its own, for the tests that need another user or another mount
// namespace than the test's: `access <path>`, `volume <path>`, or `volume-steps <path>` (the volume
// answers, then again after `umount /mnt/vol`, then after mounting an empty tmpfs there, all in this
// process, so that a mount table it read earlier cannot hide the change); prints key=0/1 lines.

#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/DocumentPaths.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    const QString command = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    using namespace qv::dazu;
    auto volume = [&] {
        std::printf("cut=%d gone=%d\n", int(isFilePathVolumeCut(path)),
                    int(isFilePathNotExistForContentDel(path)));
        std::fflush(stdout);
    };
    if (command == u"volume") {
        volume();
        return 0;
    }
    if (command == u"volume-steps") {
        volume();
        if (std::system("umount /mnt/vol") != 0) return 3;
        volume();
        if (std::system("mount -t tmpfs qvvol /mnt/vol") != 0) return 3;
        volume();
        return 0;
    }
    if (command == u"access") {
        std::printf("access=%d\n", int(checkFileAccess(path)));
        return 0;
    }
    return 2;
}
