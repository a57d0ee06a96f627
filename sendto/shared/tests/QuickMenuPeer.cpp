// Stand-in quick menu for the finish-check tests: answers 'sfec'/'qmid', writes the event's 'sfrc'
// parameter to the file named by its one argument (atomically) and prints "READY" once listening.
#include "qv/appevents/AppEvents.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QString error;
    const bool installed = qv::appevents::installHandler(
        qv::appevents::fourCharCode("sfec"), qv::appevents::fourCharCode("qmid"),
        [out](const qv::appevents::Event& event) {
            QSaveFile file(out);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(event.parameters.value(QStringLiteral("sfrc")).toByteArray());
                file.commit();
            }
            return QVariantMap();
        },
        qv::appevents::Delivery::ReceiverThread, &error);
    if (!installed) {
        std::fprintf(stderr, "quick menu peer: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("READY\n");
    std::fflush(stdout);
    return app.exec();
}
