// A scripted scan daemon for the image-check host's tests: answers the host's result event and
// starts the host as its child, as the daemon does.
//
//   qvimgconfirm_daemonpeer --record FILE [--reply N|none] -- HOST ARG...
//
// Each result event is appended to FILE as one line "<key>=<value> ..." (keys sorted) of the archived
// dictionary. Prints "HOST <pid>" once the host runs, and ends with the host's exit code.

#include "qv/appevents/AppEvents.h"
#include "qv/plist/Archive.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString record, reply = QStringLiteral("1");
    while (!args.isEmpty() && args.first() != QLatin1String("--")) {
        const QString option = args.takeFirst();
        const QString value = args.isEmpty() ? QString() : args.takeFirst();
        if (option == QLatin1String("--record")) record = value;
        if (option == QLatin1String("--reply")) reply = value;
    }
    if (args.size() < 2) return 64;
    args.removeFirst();
    QString error;
    if (!qv::appevents::start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 65;
    }
    using qv::appevents::fourCharCode;
    qv::appevents::installHandler(
        fourCharCode("QVTC"), fourCharCode("QUIT"),
        [record, reply](const qv::appevents::Event& event) {
            const auto root =
                qv::plist::unarchiveRecord(event.parameters.value(QStringLiteral("QVPa")).toByteArray(),
                                           {QStringLiteral("NSDictionary")});
            QStringList parts;
            const QVariantMap dict = root ? root->value(QStringLiteral("EncodeKey")).toMap() : QVariantMap();
            for (auto it = dict.cbegin(); it != dict.cend(); ++it)
                parts << it.key() + u'=' + it.value().toString();
            QFile f(record);
            if (f.open(QIODevice::WriteOnly | QIODevice::Append))
                f.write(((root ? parts.join(u' ') : QStringLiteral("UNREADABLE")) + u'\n').toUtf8());
            f.close();
            if (reply == QLatin1String("none")) return QVariantMap{};
            return QVariantMap{
                {QStringLiteral("QVPa"),
                 qv::plist::archiveRecord(QStringLiteral("NSDictionary"),
                                          {{QStringLiteral("EncodeKey"),
                                            QVariantMap{{QStringLiteral("REPLY_CODE"), reply.toInt()}}}})}};
        },
        qv::appevents::Delivery::ReceiverThread);
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(&host, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus status) {
        app.exit(status == QProcess::NormalExit ? code : 70);
    });
    host.start(args.first(), args.mid(1));
    if (!host.waitForStarted()) {
        std::fprintf(stderr, "cannot start %s: %s\n", qPrintable(args.first()),
                     qPrintable(host.errorString()));
        return 66;
    }
    std::printf("HOST %lld\n", host.processId());
    std::fflush(stdout);
    return app.exec();
}
