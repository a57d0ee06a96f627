// qvbuspeer: a scripted peer on the message bus for tests.
//
//   qvbuspeer [--name REGISTER_NAME] [--script FILE] [--on RULE]... [--record FILE]
//             [--alias REGISTER_NAME=PROCESS_NAME]... [--timeout MS]
//             [--observe NOTIFICATION]... [--answer NOTIFICATION:KEY=INTEGER]...
//             [--send DESTINATION:ACTION]... [--claim SRC_NAME]
//             [--session SESSIONID] [--exit-after-send] [--post NOTIFICATION]...
//             [--send-file DESTINATION:PLIST]... [--send-event PID:PLIST]...
//             [--ext-app COMMAND=CODE,...] [--ext-app-result PLIST] [--ext-app-end]
//
// Prints "READY <pid>" once connected and observing. Each received message is appended to the
// record (a property list, binary where it can be, holding an array of dictionaries; an unreadable large
// message is recorded as { QVBUSPEER_ABSENT: true }) before the script's steps for its ACTION run. An
// observed notification is answered with <name>_RE carrying its userInfo plus "pid" (this process) and
// the integer keys --answer names for it ("QMDoExtApp:ERROR_CODE=10").
// --send messages go out at start; with --exit-after-send the peer prints "SENT <code> ..." and leaves.
// --send-file messages (after --send) are the dictionaries of property-list files (one dictionary or an
// array of them), sent in order; in them a dictionary { QVBUSPEER_ARCHIVE: <type tag>, DICT: {...} }
// becomes the keyed archive of DICT under that tag, and the text "@PID@" anywhere becomes this process's
// pid (an integer).
// --send-event sends an open-documents event ('aevt'/'odoc') to the process PID, with the dictionary of
// the property-list file as its parameters, after the messages; the peer prints "EVENT <status>".
// --ext-app makes the peer play the scan daemon for an outside application: it answers the events
// 'qvec'/'qvid' (an 8-byte "aapk" of two native 32-bit integers, the command and its argument) with
// "rcpk" CODE for the commands listed and 0 for the others, recording { EVENT: "qvec", COMMAND,
// ARGUMENT, pid }. After a scan command (768 or 784) it answered with 0, it opens --ext-app-result
// with the sender ('aevt'/'odoc' with the file's URL) and, with --ext-app-end, then sends the
// scan-end event ('wsec'/'wsid').
// --post notifications (userInfo { "pid": this process }) go out at start, then the peer prints
// "POSTED" and stays on the bus.
//
// Senders and receivers check that a registered pid runs the name's program: an executable of that
// name in one of the suite's program folders. So run the peer under that name in the test's program
// folder (a hard link named QvhRegister, ...: see qv/testing/BusPeer.h), and name with --alias the
// register names of peers that run under other executables.

#include "Script.h"
#include "StoreSearch.h"

#include "QVDispatch/SerialQueue.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appevents/WireData.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace qv::buspeer;

namespace {

QString g_recordPath;
QVariantList g_record;
std::mutex g_recordMutex;
std::vector<Step> g_steps;

std::mutex g_sendMutex;
std::condition_variable g_sendCv;
int g_outstanding = 0;
QStringList g_sentCodes;

void record(const QVariantMap& message) {
    std::lock_guard lock(g_recordMutex);
    g_record.append(message);
    if (g_recordPath.isEmpty()) return;
    QSaveFile out(g_recordPath);
    const QByteArray data = qv::appevents::toWireData(g_record);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        std::fprintf(stderr, "qvbuspeer: cannot write the record %s\n", qPrintable(g_recordPath));
}

void send(const QString& destination, const QVariantMap& message) {
    {
        std::lock_guard lock(g_sendMutex);
        ++g_outstanding;
    }
    QVXPCService::sharedXPCService()->sendInfo(destination, message, [](const QVXPCError& e) {
        std::lock_guard lock(g_sendMutex);
        --g_outstanding;
        g_sentCodes.append(QString::number(e.code));
        g_sendCv.notify_all();
    });
}

// The message of a --send-file file: archives built, "@PID@" replaced.
QVariant expandMessage(const QVariant& value) {
    if (value.typeId() == QMetaType::QString && value.toString() == u"@PID@") return qint64(::getpid());
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        for (const QVariant& v : value.toList())
            out.append(expandMessage(v));
        return out;
    }
    if (value.typeId() != QMetaType::QVariantMap) return value;
    const QVariantMap m = value.toMap();
    QVariantMap out;
    for (auto it = m.begin(); it != m.end(); ++it)
        out.insert(it.key(), expandMessage(it.value()));
    if (out.contains("QVBUSPEER_ARCHIVE"))
        return qv::plist::archiveRecord(out.value("QVBUSPEER_ARCHIVE").toString(), out.value("DICT").toMap());
    return out;
}

// The dictionaries of a message file: one dictionary or an array of them, each expanded.
QVariantList messagesIn(const QString& path) {
    const QVariant v = qv::plist::readPlist(path);
    QVariantList out;
    for (const QVariant& m : v.typeId() == QMetaType::QVariantMap ? QVariantList{v} : v.toList())
        out.append(expandMessage(m));
    return out;
}

void sendFile(const QString& destination, const QString& path) {
    for (const QVariant& m : messagesIn(path))
        send(destination, m.toMap());
}

void waitForSends() {
    std::unique_lock lock(g_sendMutex);
    g_sendCv.wait_for(lock, std::chrono::seconds(30), [] { return g_outstanding == 0; });
}

void leave(int code) {
    waitForSends();
    std::fflush(stdout);
    qv::mainQueueAsync([code] { QCoreApplication::exit(code); });
}

// Runs on the bus's receive queue, one message at a time.
void handle(const std::optional<QVariantMap>& received) {
    if (!received) {
        record(QVariantMap{{"QVBUSPEER_ABSENT", true}});
        return;
    }
    const QVariantMap& m = *received;
    record(m);
    const QString action = m.value("ACTION").toString();
    const QString sender = m.value("SRC_NAME").toString();
    QVariantMap extra;
    auto base = [&](const QString& replyAction) {
        QVariantMap r = extra;
        r.insert("ACTION", replyAction);
        for (const char* key : {"SESSIONID", "PROCESSSESSIONID"})
            if (m.contains(key)) r.insert(key, m.value(key));
        return r;
    };
    for (const Step& s : stepsFor(g_steps, action, m)) {
        if (s.verb == u"reply") {
            send(sender, base(s.args.isEmpty() ? action + "_RE" : s.args[0]));
        } else if (s.verb == u"sessionreply") {
            QVariantMap r = base(s.args.isEmpty() ? action + "_RE" : s.args[0]);
            r.remove("PROCESSSESSIONID");
            send(sender, r);
        } else if (s.verb == u"progress") {
            const int n = s.args[0].toInt();
            for (int i = 1; i <= n; ++i) {
                QVariantMap r = base(action + "_PROGRESS");
                r.insert("PROGRESS", i);
                send(sender, r);
            }
        } else if (s.verb == u"processprogress") {
            const int n = s.args[0].toInt();
            for (int i = 1; i <= n; ++i) {
                QVariantMap r{{"ACTION", action + "_PROGRESS"}, {"COMPLETE_COUNT", i}, {"TOTAL_COUNT", n}};
                if (m.contains("PROCESSSESSIONID")) r.insert("PROCESSSESSIONID", m.value("PROCESSSESSIONID"));
                send(sender, r);
            }
        } else if (s.verb == u"finished") {
            send(sender, base(action + "_FINISHED"));
        } else if (s.verb == u"delay") {
            QThread::msleep(s.args[0].toULong());
        } else if (s.verb == u"await") {
            QDeadlineTimer bound(60000);
            while (!QFile::exists(s.args[0]) && !bound.hasExpired())
                QThread::msleep(10);
        } else if (s.verb == u"error") {
            extra.insert("ERRORCODE", s.args[0].toLongLong());
        } else if (s.verb == u"set") {
            extra.insert(s.args[0], scriptValue(s.args[1]));
        } else if (s.verb == u"setfile") {
            extra.insert(s.args[0], expandMessage(qv::plist::readPlist(s.args[1])));
        } else if (s.verb == u"search") {
            extra.remove("FILES");
            const QVariantMap found = storeSearchReply(s.args[0], m);
            for (auto it = found.begin(); it != found.end(); ++it)
                extra.insert(it.key(), it.value());
        } else if (s.verb == u"sendfile") {
            sendFile(s.args.value(0), s.args.value(1));
        } else if (s.verb == u"exit") {
            leave(s.args.isEmpty() ? 0 : s.args[0].toInt());
            return;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({
        {"name", "Register name.", "name"},
        {"script", "Script file.", "file"},
        {"on", "One script rule.", "rule"},
        {"record", "Record file.", "file"},
        {"alias", "Process name of a register name.", "name=process"},
        {"timeout", "Send time-out in ms.", "ms"},
        {"observe", "Distributed notification to answer.", "name"},
        {"answer", "Integer key added to the answer of an observed notification.", "name:key=value"},
        {"send", "Message to send at start.", "destination:action"},
        {"claim", "SRC_NAME of the start-up messages.", "name"},
        {"session", "SESSIONID of the start-up messages.", "id"},
        {"exit-after-send", "Leave when the start-up messages are out."},
        {"post", "Distributed notification to post at start.", "name"},
        {"send-file", "Messages of a property list to send at start.", "destination:file"},
        {"send-event", "An open-documents event to send at start.", "pid:file"},
        {"ext-app", "Answers of the outside-application events.", "command=code,..."},
        {"ext-app-result", "Result file opened with the application after a scan.", "file"},
        {"ext-app-end", "Send the scan-end event after a scan."},
    });
    parser.addHelpOption();
    parser.process(app);

    QString rules;
    if (parser.isSet("script")) {
        QFile f(parser.value("script"));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "qvbuspeer: cannot read %s\n", qPrintable(f.fileName()));
            return 2;
        }
        rules = QString::fromUtf8(f.readAll());
    }
    for (const QString& rule : parser.values("on"))
        rules += u'\n' + rule;
    QString error;
    if (!parseRules(rules, &g_steps, &error)) {
        std::fprintf(stderr, "qvbuspeer: %s\n", qPrintable(error));
        return 2;
    }
    g_recordPath = parser.value("record");
    for (const QString& alias : parser.values("alias")) {
        const qsizetype eq = alias.indexOf(u'=');
        if (eq <= 0) {
            std::fprintf(stderr, "qvbuspeer: bad --alias %s\n", qPrintable(alias));
            return 2;
        }
        QVXPCService::setProcessNameOverride(alias.left(eq), alias.mid(eq + 1));
    }
    QVXPCService* service = QVXPCService::sharedXPCService();
    if (parser.isSet("timeout")) service->setSendTimeoutMs(parser.value("timeout").toInt());

    if (parser.isSet("name")) {
        int code = -1;
        service->connect(parser.value("name"), handle, [&](const QVXPCError& e) { code = e.code; });
        if (code != 0) {
            std::fprintf(stderr, "qvbuspeer: connect failed with code %d\n", code);
            return 3;
        }
    }
    // Keys the script adds to the answers, by notification name.
    QHash<QString, QVariantMap> answerKeys;
    for (const QString& rule : parser.values("answer")) {
        const qsizetype colon = rule.indexOf(u':'), equals = rule.indexOf(u'=', colon);
        bool ok = false;
        const qint64 value = equals > colon ? rule.mid(equals + 1).toLongLong(&ok) : 0;
        if (colon <= 0 || !ok) {
            std::fprintf(stderr, "qvbuspeer: bad --answer %s\n", qPrintable(rule));
            return 2;
        }
        answerKeys[rule.left(colon)].insert(rule.mid(colon + 1, equals - colon - 1), value);
    }
    for (const QString& name : parser.values("observe")) {
        const QVariantMap keys = answerKeys.value(name);
        const auto token =
            qv::notify::addObserver(name, [keys](const qv::notify::DistributedNotification& n) {
                record(QVariantMap{
                    {"NOTIFICATION", n.name}, {"userInfo", n.userInfo}, {"pid", qint64(n.posterPid)}});
                QVariantMap answer = n.userInfo;
                answer.insert("pid", qint64(::getpid()));
                answer.insert(keys);
                qv::notify::postReply(n, answer);
            });
        if (!token) {
            std::fprintf(stderr, "qvbuspeer: cannot observe %s\n", qPrintable(name));
            return 3;
        }
    }
    if (parser.isSet("ext-app")) {
        QHash<qint32, qint32> codes;
        for (const QString& pair : parser.value("ext-app").split(u',', Qt::SkipEmptyParts))
            codes.insert(pair.section(u'=', 0, 0).toInt(), pair.section(u'=', 1).toInt());
        const QString result = parser.value("ext-app-result");
        const bool end = parser.isSet("ext-app-end");
        qv::appevents::installHandler(
            qv::appevents::fourCharCode("qvec"), qv::appevents::fourCharCode("qvid"),
            [codes, result, end](const qv::appevents::Event& e) {
                const QByteArray param = e.parameters.value("aapk").toByteArray();
                qint32 command = -1, argument = -1;
                if (param.size() == 8) {
                    std::memcpy(&command, param.constData(), 4);
                    std::memcpy(&argument, param.constData() + 4, 4);
                }
                record(QVariantMap{{"EVENT", "qvec"},
                                   {"COMMAND", qint64(command)},
                                   {"ARGUMENT", qint64(argument)},
                                   {"pid", qint64(e.senderPid)}});
                const qint32 code = codes.value(command, 0);
                if ((command == 0x300 || command == 0x310) && code == 0) {
                    const pid_t sender = e.senderPid;
                    std::thread([sender, result, end] {
                        if (!result.isEmpty())
                            qv::appevents::sendEvent(
                                sender, qv::appevents::fourCharCode("aevt"),
                                qv::appevents::fourCharCode("odoc"),
                                {{"----", QVariantList{QUrl::fromLocalFile(result).toString()}}}, 30000);
                        if (end)
                            qv::appevents::sendEvent(sender, qv::appevents::fourCharCode("wsec"),
                                                     qv::appevents::fourCharCode("wsid"), {}, 30000);
                    }).detach();
                }
                return QVariantMap{{"rcpk", qint64(code)}};
            },
            qv::appevents::Delivery::ReceiverThread);
    }
    std::printf("READY %d\n", int(::getpid()));
    std::fflush(stdout);

    const QStringList posts = parser.values("post");
    for (const QString& name : posts) {
        QString postError;
        if (!qv::notify::postNotification(name, {{"pid", qint64(::getpid())}}, &postError)) {
            std::fprintf(stderr, "qvbuspeer: cannot post %s: %s\n", qPrintable(name), qPrintable(postError));
            return 3;
        }
    }
    if (!posts.isEmpty()) {
        std::printf("POSTED\n");
        std::fflush(stdout);
    }

    const QStringList sends = parser.values("send");
    for (const QString& s : sends) {
        const qsizetype colon = s.indexOf(u':');
        QVariantMap message{{"ACTION", colon >= 0 ? s.mid(colon + 1) : QString()}};
        if (parser.isSet("claim")) message.insert("SRC_NAME", parser.value("claim"));
        if (parser.isSet("session")) message.insert("SESSIONID", parser.value("session"));
        send(colon >= 0 ? s.left(colon) : s, message);
    }
    for (const QString& s : parser.values("send-file")) {
        const qsizetype colon = s.indexOf(u':');
        const QVariantList messages = colon > 0 ? messagesIn(s.mid(colon + 1)) : QVariantList{};
        bool ok = !messages.isEmpty();
        for (const QVariant& m : messages)
            ok = ok && m.typeId() == QMetaType::QVariantMap;
        if (!ok) {
            std::fprintf(stderr, "qvbuspeer: bad --send-file %s\n", qPrintable(s));
            return 2;
        }
        for (const QVariant& m : messages)
            send(s.left(colon), m.toMap());
    }
    for (const QString& s : parser.values("send-event")) {
        const qsizetype colon = s.indexOf(u':');
        const QVariant parameters = colon > 0 ? qv::plist::readPlist(s.mid(colon + 1)) : QVariant();
        bool ok = false;
        const pid_t target = pid_t(s.left(colon).toInt(&ok));
        if (!ok || parameters.typeId() != QMetaType::QVariantMap) {
            std::fprintf(stderr, "qvbuspeer: bad --send-event %s\n", qPrintable(s));
            return 2;
        }
        QString eventError;
        int status = qv::appevents::kNoBus;
        if (qv::appevents::start(&eventError))
            status = qv::appevents::sendEvent(target, qv::appevents::fourCharCode("aevt"),
                                              qv::appevents::fourCharCode("odoc"), parameters.toMap(), 30000)
                         .status;
        std::printf("EVENT %d\n", status);
        std::fflush(stdout);
    }
    if (parser.isSet("exit-after-send")) {
        waitForSends();
        std::lock_guard lock(g_sendMutex);
        std::printf("SENT %s\n", qPrintable(g_sentCodes.join(u' ')));
        std::fflush(stdout);
        return 0;
    }
    const int code = app.exec();
    // The bus's receive thread may still be inside a step: leave without running the destructors
    // of the statics that thread reads.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
