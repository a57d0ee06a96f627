// The notification script of qvfakehelper (--notify-script FILE): a property list holding an
// array of steps, run in order on the session bus:
//   { "post": NAME, "userInfo": { ... } }   posts the distributed notification
//   { "post": NAME, "userInfoFile": PATH }  the same with the dictionary read from PATH when posted
//   { "expect": NAME }                      waits for it (at most "timeout" ms, default 30000) and
//                                           prints "GOT NAME <userInfo as XML plist on one line>"
//   { "waitFor": PATH }                     waits until a file exists at PATH
//   { "exit": CODE }                        leaves with that exit status
// A step that times out prints "TIMEOUT NAME" and leaves with status 3.

#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

int runNotifyScript(int argc, char** argv, const char* scriptPath) {
    QCoreApplication app(argc, argv);
    QString error;
    const QVariant script = qv::plist::readPlist(QString::fromLocal8Bit(scriptPath), &error);
    if (script.typeId() != QMetaType::QVariantList) {
        std::fprintf(stderr, "notify script: %s\n", qPrintable(error.isEmpty() ? "not an array" : error));
        return 2;
    }
    QList<qv::notify::DistributedNotification> received;
    QStringList observed;
    const auto waitUntil = [](int ms, const std::function<bool()>& done) {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return true;
    };
    // Every name the script expects is observed from the start, so no answer is missed.
    for (const QVariant& v : script.toList()) {
        const QString name = v.toMap().value("expect").toString();
        if (name.isEmpty() || observed.contains(name)) continue;
        observed << name;
        if (!qv::notify::addObserver(
                name, [&received](const qv::notify::DistributedNotification& n) { received << n; }, &error)) {
            std::fprintf(stderr, "notify script: %s\n", qPrintable(error));
            return 2;
        }
    }
    for (const QVariant& v : script.toList()) {
        const QVariantMap step = v.toMap();
        const int timeout = step.value("timeout", 30000).toInt();
        if (step.contains("post")) {
            QVariantMap userInfo = step.value("userInfo").toMap();
            if (step.contains("userInfoFile"))
                userInfo = qv::plist::readPlist(step.value("userInfoFile").toString()).toMap();
            if (!qv::notify::postNotification(step.value("post").toString(), userInfo, &error)) {
                std::fprintf(stderr, "notify script: %s\n", qPrintable(error));
                return 2;
            }
        } else if (step.contains("expect")) {
            const QString name = step.value("expect").toString();
            qsizetype at = -1;
            const bool got = waitUntil(timeout, [&] {
                for (qsizetype i = 0; i < received.size(); ++i)
                    if (received[i].name == name) {
                        at = i;
                        return true;
                    }
                return false;
            });
            if (!got) {
                std::printf("TIMEOUT %s\n", qPrintable(name));
                std::fflush(stdout);
                return 3;
            }
            const auto n = received.takeAt(at);
            QByteArray xml = qv::plist::toPlistData(n.userInfo, qv::plist::Format::Xml);
            xml.replace('\n', ' ');
            std::printf("GOT %s %s\n", qPrintable(name), xml.constData());
            std::fflush(stdout);
        } else if (step.contains("waitFor")) {
            const QString path = step.value("waitFor").toString();
            if (!waitUntil(timeout, [&] { return QFileInfo::exists(path); })) {
                std::printf("TIMEOUT %s\n", qPrintable(path));
                std::fflush(stdout);
                return 3;
            }
        } else if (step.contains("exit")) {
            qv::notify::flushPosted();
            return step.value("exit").toInt();
        }
    }
    qv::notify::flushPosted();
    return 0;
}
