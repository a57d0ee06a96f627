// A second program writing the cloud-information store: writes "<prefix><i>" = i for i below the
// count, one locked write each, and exits 0 when every write succeeded.
#include "qv/cloud/info/QVDazuQCloudUtil.h"
#include "qv/keychain/Keychain.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
