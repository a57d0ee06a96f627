// A stand-in extension application: sends the resident program one request of the extension
// interface and prints its answer as "RC <code>".
//   qvresident_extapp_sender PID COMMAND

#include "qv/appevents/AppEvents.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PID COMMAND\n", argv[0]);
        return 2;
    }
    const pid_t pid = pid_t(std::atol(argv[1]));
    const int32_t command = int32_t(std::atol(argv[2]));
    const int32_t argument = 0;
    QByteArray request(8, '\0');
    std::memcpy(request.data(), &command, 4);
    std::memcpy(request.data() + 4, &argument, 4);
    QString error;
    if (!qv::appevents::start(&error)) {
        std::fprintf(stderr, "no bus: %s\n", qPrintable(error));
        return 2;
    }
    const qv::appevents::SendResult result = qv::appevents::sendEvent(
        pid, qv::appevents::fourCharCode("qvec"), qv::appevents::fourCharCode("qvid"),
        {{QStringLiteral("aapk"), request}}, 20000);
    qv::appevents::stop();
    if (result.status != qv::appevents::kNoError) {
        std::fprintf(stderr, "send failed (%d): %s\n", result.status, qPrintable(result.errorText));
        return 1;
    }
    std::printf("RC %d\n", result.reply.value(QStringLiteral("rcpk")).toInt());
    return 0;
}
