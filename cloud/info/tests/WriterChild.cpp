// A second program using the cloud-information store.
//   qcloudinfo_writer PREFIX COUNT   writes "<prefix><i>" = i for i below the count, one locked write
//                                    each, and exits 0 when every write succeeded;
//   qcloudinfo_writer --hold         takes the store's write lock, says "held" and keeps it until it
//                                    is killed or its input ends.
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/keychain/Keychain.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--hold") {
        const QByteArray path = QFile::encodeName(qv::cloud::QVDazuQCloudUtil::writeLockPath());
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
        std::printf("held\n");
        std::fflush(stdout);
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: qcloudinfo_writer PREFIX COUNT\n");
        return 2;
    }
    // Never the desktop's keyring: this program writes no token.
    qv::keychain::setDefaultStore(std::make_shared<qv::keychain::InMemoryStore>());
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    for (int i = 0; i < count; ++i) {
        if (!qv::cloud::QVDazuQCloudUtil::setQCloudInfoPlist(prefix + QString::number(i),
                                                             QVariant(qint64(i)))) {
            std::fprintf(stderr, "write %d failed\n", i);
            return 1;
        }
    }
    return 0;
}
