// Test peer: sends the show-help event to the process id given as the only argument and exits
// with the send's status (0 when it was delivered).

#include "QVHExchangeData/AEHelper.h"

#include <QCoreApplication>

#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    const auto target = AEHelper::targetEventDescriptor(pid_t(std::atoi(argv[1])));
    if (!target) return 3;
    AEHelper::sendShowHelpEvent(*target, [](int status) {
        QMetaObject::invokeMethod(
            qApp, [status] { QCoreApplication::exit(status == 0 ? 0 : 1); }, Qt::QueuedConnection);
    });
    return app.exec();
}
