// Plays a companion at the other end of an event link: answers the link's events as the companion
// programs do, recording each message (one JSON line per message, after a first line "READY <pid>")
// into FILE; a message holding "echo" is sent back to its sender. --silent takes events and never
// answers; --send PID sends one message to PID at start and records "SENT <status>".
//
//   qvlinkpeer --codes CLASS,ID,MESSAGE,REPLY --record FILE [--silent] [--send PID]

#include "qv/appevents/AppEvents.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace qv::appevents;

namespace {

std::mutex gLock;
QString gRecord;

void record(const QByteArray& line) {
    std::lock_guard g(gLock);
    QFile f(gRecord);
    if (f.open(QIODevice::Append)) f.write(line + '\n');
}

FourCharCode code(const QString& text) {
    const QByteArray b = text.toLatin1().leftJustified(4, ' ', true);
    return (FourCharCode(quint8(b[0])) << 24) | (FourCharCode(quint8(b[1])) << 16) |
           (FourCharCode(quint8(b[2])) << 8) | FourCharCode(quint8(b[3]));
}

QByteArray archived(const char* key, const QVariant& value) {
    return qv::plist::toPlistData(QVariantMap{{QLatin1String(key), value}}, qv::plist::Format::Binary);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QStringList codes;
    bool silent = false;
    qint64 sendTo = 0;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--codes" && i + 1 < args.size())
            codes = args[++i].split(',');
        else if (args[i] == "--record" && i + 1 < args.size())
            gRecord = args[++i];
        else if (args[i] == "--silent")
            silent = true;
        else if (args[i] == "--send" && i + 1 < args.size())
            sendTo = args[++i].toLongLong();
    }
    if (codes.size() != 4 || gRecord.isEmpty()) return 2;
    const FourCharCode eventClass = code(codes[0]), eventId = code(codes[1]);
    const QString messageKey = codes[2], replyKey = codes[3];
    QString error;
    if (!start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    installHandler(
        eventClass, eventId,
        [=](const Event& e) -> QVariantMap {
            const QVariant root = qv::plist::fromPlistData(e.parameters.value(messageKey).toByteArray());
            const QVariantMap message = root.toMap().value("kMessage").toMap();
            record(QJsonDocument(QJsonObject::fromVariantMap(message)).toJson(QJsonDocument::Compact));
            if (silent) std::this_thread::sleep_for(std::chrono::hours(1));
            if (message.contains("echo")) {
                const pid_t sender = e.senderPid;
                std::thread([=] {
                    sendEvent(sender, eventClass, eventId, {{messageKey, archived("kMessage", message)}},
                              10000);
                }).detach();
            }
            return {{replyKey, archived("kReplyStatusDecode", 0)}};
        },
        Delivery::ReceiverThread);
    record("READY " + QByteArray::number(qint64(::getpid())));
    if (sendTo > 0) {
        const SendResult r =
            sendEvent(pid_t(sendTo), eventClass, eventId,
                      {{messageKey, archived("kMessage", QVariantMap{{"from", "stranger"}})}}, 10000);
        record("SENT " + QByteArray::number(r.status));
    }
    return app.exec();
}
