// Plays the firmware update tool for the waiting sheet's tests: joins the private bus, answers the
// bring-forward event (or, with --no-handler, leaves it unhandled), prints "READY <pid>" and then
// one "EVENT" line per event received.
#include "qv/appevents/AppEvents.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    namespace ae = qv::appevents;
    QString error;
    if (!ae::start(&error)) {
        std::fprintf(stderr, "cannot join the bus: %s\n", qPrintable(error));
        return 1;
    }
    if (!app.arguments().contains(QStringLiteral("--no-handler"))) {
        ae::installHandler(
            ae::fourCharCode("piec"), ae::fourCharCode("popm"),
            [](const ae::Event&) {
                std::printf("EVENT\n");
                std::fflush(stdout);
                return QVariantMap();
            },
            ae::Delivery::ReceiverThread);
    }
    std::printf("READY %d\n", int(::getpid()));
    std::fflush(stdout);
    return app.exec();
}
