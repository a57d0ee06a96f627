/*
 * Tests the message service from inside one process: the program registers itself under a known
 * name, sends to its own pid, then compares what the handler received with what the sender was
 * told. Inbox and Outcomes gather these two sides from other threads, and the tests poll them
 * before reading. The shared service object, the name table and the logging settings outlive a
 * single test. Tests that send therefore connect first under the name they need, some name table
 * tests empty the table before they start, and changed settings are put back.
 */
#include "QuvindraXPCFrw/QVXPCService.h"

#include "QVLog/QVLog.h"

#include "qv/Paths.h"
#include "qv/appevents/PayloadFile.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qv::xpc;
using qv::testing::waitUntil;

namespace {

// What the handler received, filled on the receive queue.
struct Inbox : std::enable_shared_from_this<Inbox> {
    // Guards the vector, since messages are added on the receive queue while the test thread polls
    // size().
    std::mutex mutex;
    // An empty optional records a call whose content the receiver could not take, as with a
    // refused payload path; it still counts in size().
    std::vector<std::optional<QVariantMap>> messages;
    // Starts true and is only ever cleared, so one call on the main thread is enough to turn it
    // false. It is also true while nothing has arrived, so it means something only after a message
    // was seen.
    bool offMainThread = true;

    // The lambda owns a share of the inbox, so a message that comes after the test body has ended
    // still finds a live object. This needs an inbox made with make_shared; on a plain local
    // object shared_from_this() throws.
    QVXPCService::XPCEventHandler handler() {
        return [self = shared_from_this()](const std::optional<QVariantMap>& m) {
            std::lock_guard lock(self->mutex);
            self->messages.push_back(m);
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                self->offMainThread = false;
        };
    }
    size_t size() {
        std::lock_guard lock(mutex);
        return messages.size();
    }
    // Returns a copy taken under the lock, because a later push_back may move the stored elements.
    // An index past the end throws std::out_of_range, so tests wait for the size first.
    std::optional<QVariantMap> at(size_t i) {
        std::lock_guard lock(mutex);
        return messages.at(i);
    }
    void clear() {
        std::lock_guard lock(mutex);
        messages.clear();
    }
};

// Collects send outcomes.
struct Outcomes : std::enable_shared_from_this<Outcomes> {
    std::mutex mutex;
    // Kept in the order the callbacks ran. SendCodes compares by index and so relies on outcomes
    // coming back in the order of the sends.
    std::vector<QVXPCError> errors;
    // Shares ownership with the callback for the same reason as the inbox: an outcome may come in
    // after the test has returned early from a failed assertion.
    QVXPCService::XPCErrorHandler handler() {
        return [self = shared_from_this()](const QVXPCError& e) {
            std::lock_guard lock(self->mutex);
            self->errors.push_back(e);
        };
    }
    size_t size() {
        std::lock_guard lock(mutex);
        return errors.size();
    }
    QVXPCError at(size_t i) {
        std::lock_guard lock(mutex);
        return errors.at(i);
    }
};

// Asks the service for the name instead of spelling it here, so the override in connectedAs
// matches what the service will find for this pid.
QString selfName() {
    return QVXPCService::processNameOfPid(::getpid());
}

// Registers this process under a name that belongs to another program. The override has to come
// before connect: a table entry counts only while its pid runs the name's program, and this test
// executable is not that program.
QVXPCService* connectedAs(const QString& name, const std::shared_ptr<Inbox>& inbox) {
    QVXPCService::setProcessNameOverride(name, selfName());
    QVXPCService* service = QVXPCService::sharedXPCService();
    // Starts at -1, a value that is not success, so the check below also fails when the callback
    // never ran. The callback captures this local by reference, which relies on connect calling it
    // before returning.
    int code = -1;
    service->connect(name, inbox->handler(), [&](const QVXPCError& e) { code = e.code; });
    EXPECT_EQ(code, 0);
    return service;
}

TEST(XPCNames, RegisterNamesAndBundleIdentifiers) {
    // The image process name matches by prefix: with "_DB2" or "anything" after it, it still gives
    // QvhImgMonitor, while one letter less gives an empty name. The last rows show that lower
    // case, a trailing space and an empty string match nothing.
    const std::pair<const char*, const char*> names[] = {
        {"QVXPC_PROCESS_DAZU", "QuvindraDazuMain"},
        {"QVXPC_PROCESS_DBREGISTE", "QvhRegister"},
        {"QVXPC_PROCESS_DEVICE", "QvhResident"},
        {"QVXPC_PROCESS_DAZU_WIZARD", "QVDazuWizard"},
        {"QVXPC_PROCESS_DATA_CONVERT", "QvhConverter"},
        {"QVXPC_PROCESS_QCLOUD", "QCloudWatch"},
        {"QVXPC_PROCESS_MENUBAR", "QVMenuBar"},
        {"QVXPC_PROCESS_IMGPROCESS_DB2", "QvhImgMonitor"},
        {"QVXPC_PROCESS_IMGPROCESS", "QvhImgMonitor"},
        {"QVXPC_PROCESS_IMGPROCESSanything", "QvhImgMonitor"},
        {"QVXPC_PROCESS_IMGPROCES", ""},
        {"qvxpc_process_dazu", ""},
        {"QVXPC_PROCESS_DAZU ", ""},
        {"", ""},
    };
    for (const auto& [name, process] : names)
        EXPECT_EQ(QVXPCService::convertString(name), QString(process)) << name;

    // The accepted identifiers follow no single pattern: the wizard and the converter have an
    // extra "Quvindra" part, and the menu bar has no prefix at all.
    for (const char* id : {"jp.co.quelt.QuvindraDazu", "jp.co.quelt.QvhRegister", "jp.co.quelt.QvhResident",
                           "jp.co.quelt.QvhImgMonitor", "jp.co.quelt.Quvindra.QVDazuWizard",
                           "jp.co.quelt.Quvindra.QvhConverter", "jp.co.quelt.QvhQCloudWatch", "QVMenuBar"})
        EXPECT_TRUE(QVXPCService::isProcessBundlerID(id)) << id;
    // Near misses of the accepted ones: the wizard without its extra part, the menu bar with a
    // prefix, and a different letter case.
    for (const char* id :
         {"", "jp.co.quelt.QVDazuWizard", "jp.co.quelt.QVMenuBar", "jp.co.quelt.quvindradazu"})
        EXPECT_FALSE(QVXPCService::isProcessBundlerID(id)) << id;

    EXPECT_EQ(QVXPCService::nameTableSuiteName(), QStringLiteral("jp.co.quelt.QuvindraXPCService"));
    EXPECT_NE(QVXPCService::findProcessID(selfName()), 0); // other copies of this program may run too
    EXPECT_EQ(QVXPCService::findProcessID("no-such-program-here"), 0);
}

TEST(XPCNames, ProcessNamesComeWholeFromTheExecutable) {
    // This program's file name is longer than the kernel's 15-character command name.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // A precondition for the lookup below: with a name of 15 characters or less, left(15) would be
    // the whole name and would rightly be found.
    ASSERT_GT(program.size(), 15);
    EXPECT_EQ(QVXPCService::processNameOfPid(::getpid()), program);
    // The cut name must find nothing, which shows that the search compares full names and not the
    // kernel's short ones.
    EXPECT_EQ(QVXPCService::findProcessID(program.left(15)), 0);
    EXPECT_EQ(QVXPCService::processNameOfPid(0), QString());
    // Far above the highest pid Linux hands out, so no process can have it.
    EXPECT_EQ(QVXPCService::processNameOfPid(999999999), QString());
}

// Of two copies of a program, the one started on this process's session bus is this session's, even
// when the other (another session's, or another test's private bus) started later.
TEST(XPCNames, AProgramOnThisSessionsBusComesBeforeOneOfAnotherSession) {
    // The first child inherits this address and is told apart from the second by it, so the test
    // has no meaning when it is unset.
    ASSERT_FALSE(qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess ours, other;
    ours.setProcessEnvironment(env);
    ours.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(ours.waitForStarted());
    // Changes the local copy after the first child was started with the old one, so the second
    // child alone carries the foreign address.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/other-session"));
    other.setProcessEnvironment(env);
    other.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    EXPECT_EQ(QVXPCService::findProcessID(QStringLiteral("sleep")), pid_t(ours.processId()));
    // Ends both children here, as they would otherwise sleep for a minute and hold up the QProcess
    // destructors.
    for (QProcess* p : {&ours, &other}) {
        p->kill();
        p->waitForFinished();
    }
}

TEST(XPCService, ConnectStampsTheSenderAndTheLastConnectWins) {
    QVXPCService* service = QVXPCService::sharedXPCService();
    QVXPCError empty;
    // An empty name is refused with code 1, and the callback has run by the time connect returns,
    // since the next line reads its result.
    service->connect("", nullptr, [&](const QVXPCError& e) { empty = e; });
    EXPECT_EQ(empty.code, 1);
    EXPECT_EQ(empty.localizedFailureReason, QString(kReasonConnectParameter));
    EXPECT_EQ(empty.domain, QStringLiteral("jp.co.quelt.QuvindraXPCService"));
    EXPECT_TRUE(service->isAppleSilicon());

    auto first = std::make_shared<Inbox>();
    auto second = std::make_shared<Inbox>();
    // Both names end up in the table with this pid, but the process keeps one handler and one
    // current name, those of the later connect.
    connectedAs(QVXPC_PROCESS_DBREGISTE, first);
    connectedAs(QVXPC_PROCESS_DAZU, second);
    EXPECT_EQ(QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE), ::getpid());
    EXPECT_EQ(QVXPCService::registeredProcessID(QVXPC_PROCESS_DAZU), ::getpid());
    EXPECT_EQ(service->strRegisterName(), QString(QVXPC_PROCESS_DAZU));

    auto out = std::make_shared<Outcomes>();
    // Addressed to the earlier name, yet it must reach the second inbox, because the table leads
    // both names to the same pid. The false SRC_NAME must be replaced by the sender's current
    // name.
    service->sendInfo(QVXPC_PROCESS_DBREGISTE, QVariantMap{{"ACTION", "HELLO"}, {"SRC_NAME", "SOMEONE_ELSE"}},
                      out->handler());
    // Waits for both sides, since the handler call and the sender's outcome arrive separately.
    ASSERT_TRUE(waitUntil([&] { return second->size() == 1 && out->size() == 1; }));
    ASSERT_EQ(out->size(), 1u);
    EXPECT_EQ(out->at(0).code, 0);
    EXPECT_EQ(out->at(0).localizedFailureReason, QString(kReasonSendOK));
    const auto m = second->at(0);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->value("SRC_NAME").toString(), QString(QVXPC_PROCESS_DAZU));
    EXPECT_EQ(m->value("ACTION").toString(), QStringLiteral("HELLO"));
    EXPECT_TRUE(second->offMainThread);
    EXPECT_EQ(first->size(), 0u);

    // The main thread does not run its event loop here: delivery and acknowledgement go on without it.
    service->sendInfo(QVXPC_PROCESS_DAZU, QVariantMap{{"ACTION", "AGAIN"}}, out->handler());
    // Sleeps in steps of 10 ms, at most 500 times or about 5 seconds, and leaves the main thread's
    // event loop alone. Polling in a way that runs events would hide a dependence on that loop.
    for (int i = 0; i < 500 && (second->size() < 2 || out->size() < 2); ++i)
        QThread::msleep(10);
    ASSERT_EQ(second->size(), 2u);
    ASSERT_EQ(out->size(), 2u);
    EXPECT_EQ(out->at(1).code, 0);
}

TEST(XPCService, SendCodes) {
    auto inbox = std::make_shared<Inbox>();
    QVXPCService* service = connectedAs(QVXPC_PROCESS_DAZU, inbox);
    qv::Defaults table(QVXPCService::nameTableSuiteName());

    // A registered program that has ended.
    const pid_t child = ::fork();
    // The child leaves with _exit so that it does not run exit handlers or flush output buffers
    // copied from this process. The waitpid that follows reaps it; as a zombie it would still
    // occupy the pid.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(table.setValue(QVXPC_PROCESS_DEVICE, qint64(child)));
    // A registered pid that now runs some other program.
    ASSERT_TRUE(table.setValue(QVXPC_PROCESS_DATA_CONVERT, qint64(::getppid())));
    // A name with no process name.
    ASSERT_TRUE(table.setValue("SOME_OTHER_NAME", qint64(::getpid())));

    auto out = std::make_shared<Outcomes>();
    // The order of these seven sends is the order of the expected codes further down, so a send
    // added here needs its code at the same place there.
    service->sendInfo("", QVariantMap{{"ACTION", "X"}}, out->handler());
    service->sendInfo(QVXPC_PROCESS_MENUBAR, QVariantMap{{"ACTION", "X"}}, out->handler());
    service->sendInfo(QVXPC_PROCESS_DEVICE, QVariantMap{{"ACTION", "X"}}, out->handler());
    service->sendInfo(QVXPC_PROCESS_DATA_CONVERT, QVariantMap{{"ACTION", "X"}}, out->handler());
    service->sendInfo("SOME_OTHER_NAME", QVariantMap{{"ACTION", "X"}}, out->handler());
    // A list of QObject pointers has no property list form, so this send fails while encoding,
    // although its target is valid.
    service->sendInfo(QVXPC_PROCESS_DAZU, QVariantMap{{"bad", QVariant::fromValue(QObjectList())}},
                      out->handler());
    // Sending no message at all is allowed: the receiver gets a dictionary that holds the sender's
    // name.
    service->sendInfo(QVXPC_PROCESS_DAZU, std::nullopt, out->handler());
    ASSERT_TRUE(waitUntil([&] { return out->size() == 7; }));
    // Code 1 stands for bad input, here the empty name and the message that cannot be encoded.
    // Code 8 covers four targets that lead to no program: a name without an entry, an ended pid, a
    // pid running something else, and a name with no known program.
    const int expected[] = {1, 8, 8, 8, 8, 1, 0};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(out->at(i).code, expected[i]) << i;
    EXPECT_EQ(out->at(1).localizedFailureReason, QString(kReasonSendNotFound));
    // Of the seven sends just the last one may reach the handler.
    ASSERT_TRUE(waitUntil([&] { return inbox->size() == 1; }));
    EXPECT_EQ(inbox->at(0)->value("SRC_NAME").toString(), QString(QVXPC_PROCESS_DAZU));

    // A sender of another user is refused before anything is read.
    qv::appevents::setTrustedUidForTesting(qint64(::geteuid()) + 4242);
    service->sendInfo(QVXPC_PROCESS_DAZU, QVariantMap{{"ACTION", "X"}}, out->handler());
    ASSERT_TRUE(waitUntil([&] { return out->size() == 8; }));
    // Must be undone before the next case: that one expects code 7 as well and would get it for
    // the wrong reason if this user were still refused.
    qv::appevents::setTrustedUidForTesting(-1);
    EXPECT_EQ(out->at(7).code, 7);

    // Alive under the registered pid but no longer taking messages: the event is not acknowledged.
    service->invalidate();
    // Written back by hand, because invalidate has just removed it. Without the entry the send
    // would end with 8, not found, and never try to reach the process.
    ASSERT_TRUE(table.setValue(QVXPC_PROCESS_DAZU, qint64(::getpid())));
    service->sendInfo(QVXPC_PROCESS_DAZU, QVariantMap{{"ACTION", "X"}}, out->handler());
    ASSERT_TRUE(waitUntil([&] { return out->size() == 9; }));
    EXPECT_EQ(out->at(8).code, 7);
    EXPECT_EQ(out->at(8).localizedFailureReason, QString(kReasonSendConnection));
    // Still one message, so neither of the two sends that ended with code 7 got as far as the
    // handler.
    EXPECT_EQ(inbox->size(), 1u);
}

// Gives a pid that was real but belongs to no process now: the child exits at once and waitpid
// reaps it before the number is returned.
pid_t endedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Earlier tests of this program leave entries behind.
void clearNameTable() {
    qv::Defaults table(QVXPCService::nameTableSuiteName());
    // Iterates over a key list taken beforehand, so removing entries in the loop does not disturb
    // it.
    for (const QString& name : table.dictionaryRepresentation().keys())
        table.remove(name);
}

TEST(XPCNameTable, ConnectTakesOutEndedProgramsAndInvalidateTheOwnEntry) {
    clearNameTable();
    qv::Defaults table(QVXPCService::nameTableSuiteName());
    const pid_t ended = endedPid();
    const pid_t other = ::getppid(); // alive, running some other program
    // The five entries cover an ended pid and a live foreign pid, each under a known and an
    // unknown name, and this process under a second name.
    ASSERT_TRUE(table.setValue(QVXPC_PROCESS_DEVICE, qint64(ended)));
    ASSERT_TRUE(table.setValue(QVXPC_PROCESS_DATA_CONVERT, qint64(other)));
    ASSERT_TRUE(table.setValue("UNKNOWN_ENDED", qint64(ended)));
    ASSERT_TRUE(table.setValue("UNKNOWN_ALIVE", qint64(other)));
    ASSERT_TRUE(table.setValue(QVXPC_PROCESS_DBREGISTE, qint64(::getpid())));
    QVXPCService::setProcessNameOverride(QVXPC_PROCESS_DBREGISTE, selfName());

    auto inbox = std::make_shared<Inbox>();
    QVXPCService* service = connectedAs(QVXPC_PROCESS_DAZU, inbox);
    QVariantMap left = table.dictionaryRepresentation();
    // Both entries of the ended pid are gone, and so is the converter's, whose live pid runs the
    // wrong program. UNKNOWN_ALIVE stays: no program is known for that name, so being alive is
    // enough. QVariantMap sorts its keys, so the expected list is alphabetical.
    EXPECT_EQ(left.keys(), QStringList({QVXPC_PROCESS_DAZU, QVXPC_PROCESS_DBREGISTE, "UNKNOWN_ALIVE"}));

    // Leaving takes out the entry under the current name only, and only while it points here.
    service->invalidate();
    EXPECT_EQ(QVXPCService::registeredProcessID(QVXPC_PROCESS_DAZU), 0);
    EXPECT_EQ(QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE), ::getpid());
    connectedAs(QVXPC_PROCESS_DAZU, inbox);
    // Simulates another process taking over the name after this one connected. The invalidate that
    // follows must leave the foreign pid in place.
    ASSERT_TRUE(table.setValue(QVXPC_PROCESS_DAZU, qint64(other)));
    service->invalidate();
    EXPECT_EQ(table.integerValue(QVXPC_PROCESS_DAZU, 0), other);
    // An entry that anyone wrote counts only while its pid runs the name's program.
    EXPECT_EQ(QVXPCService::registeredProcessID(QVXPC_PROCESS_DAZU), 0);
}

TEST(XPCNameTable, AReusedPidNeverInheritsTheEndedProgramsName) {
    clearNameTable();
    auto inbox = std::make_shared<Inbox>();
    QVXPCService* service = connectedAs(QVXPC_PROCESS_DAZU, inbox);
    qv::Defaults table(QVXPCService::nameTableSuiteName());
    // This pid once belonged to the resident program, which has ended; this process never connected
    // under that name and runs another executable.
    QVXPCService::setProcessNameOverride(QVXPC_PROCESS_DEVICE, QString());
    ASSERT_TRUE(table.setValue(QVXPC_PROCESS_DEVICE, qint64(::getpid())));
    // With its own entry gone, this pid stands in the table under the stale name alone, so a
    // sender name looked up by pid could come from nowhere else.
    ASSERT_TRUE(table.remove(QVXPC_PROCESS_DAZU));
    const QVariantMap messages[] = {
        {{"ACTION", "UNCLAIMED"}},
        {{"ACTION", "CLAIMED"}, {"SRC_NAME", QVXPC_PROCESS_DEVICE}},
    };
    // Sends hand-built archives straight to the pid, which skips the name lookup of sendInfo. One
    // message has no sender name and the other claims the stale one.
    for (const QVariantMap& m : messages)
        EXPECT_EQ(
            service->sendEventWithProcessID(
                ::getpid(), qv::plist::toPlistData(QVariantMap{{"kMessage", m}}, qv::plist::Format::Binary)),
            0);
    ASSERT_TRUE(waitUntil([&] { return inbox->size() == 2; }));
    // Neither message may carry a sender: the stale entry must not supply one, and the claimed one
    // must be taken out.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_FALSE(inbox->at(i)->contains("SRC_NAME"))
            << inbox->at(i)->value("SRC_NAME").toString().toStdString();
    service->invalidate();
}

// A sender that finds this process in the name table sends at once, while the connect that wrote the
// entry may not have returned yet (a server started for a scan gets its start this way): the message
// reaches the handler given to that connect.
TEST(XPCNameTable, AMessageSentAsSoonAsTheEntryIsWrittenReachesTheNewHandler) {
    clearNameTable();
    QVXPCService::setProcessNameOverride(QVXPC_PROCESS_DAZU, selfName());
    QVXPCService* service = QVXPCService::sharedXPCService();
    auto inbox = std::make_shared<Inbox>();
    qv::Defaults table(QVXPCService::nameTableSuiteName());
    bool sent = false;
    bool arrived = false;
    QObject::connect(&table, &qv::Defaults::valueChanged, [&](const QString& key) {
        // Reacts once, to the change that really puts this pid under the name. Changes of other
        // keys, or a value that does not yet count as registered, are passed over.
        if (sent || key != QLatin1String(QVXPC_PROCESS_DAZU) ||
            QVXPCService::registeredProcessID(QVXPC_PROCESS_DAZU) != ::getpid())
            return;
        sent = true;
        const QByteArray data = qv::plist::toPlistData(
            QVariantMap{{"kMessage", QVariantMap{{"ACTION", "START"}}}}, qv::plist::Format::Binary);
        EXPECT_EQ(service->sendEventWithProcessID(::getpid(), data), 0);
        // Still inside the connect: the message is handed to its handler.
        arrived = waitUntil([&] { return inbox->size() == 1; }, 10000);
    });
    int code = -1;
    service->connect(QVXPC_PROCESS_DAZU, inbox->handler(), [&](const QVXPCError& e) { code = e.code; });
    EXPECT_EQ(code, 0);
    // Checked before the arrival, so that a notification that never came is not reported as a lost
    // message.
    ASSERT_TRUE(sent);
    ASSERT_TRUE(arrived) << "the message was dropped before the connect had set its handler";
    EXPECT_EQ(inbox->at(0)->value("ACTION").toString(), QStringLiteral("START"));
    service->invalidate();
}

TEST(XPCService, LargePayloadsArriveWholeAndLeaveNoFile) {
    auto inbox = std::make_shared<Inbox>();
    QVXPCService* service = connectedAs(QVXPC_PROCESS_DAZU, inbox);
    // 3 MiB, well above the 64 KiB limit set later in this test.
    const QByteArray big(3 * 1024 * 1024, 'z');
    auto out = std::make_shared<Outcomes>();
    // This send and the next share an ACTION that looks like a relative path. Both must arrive
    // with their own n, so neither payload may replace the other.
    service->sendInfo4M1(QVXPC_PROCESS_DAZU, QVariantMap{{"ACTION", "../BIG"}, {"data", big}, {"n", 1}},
                         out->handler());
    service->sendInfo4M1(QVXPC_PROCESS_DAZU, QVariantMap{{"ACTION", "../BIG"}, {"data", big}, {"n", 2}},
                         out->handler());
    // No ACTION: the message itself travels.
    service->sendInfo4M1(QVXPC_PROCESS_DAZU, QVariantMap{{"n", 3}}, out->handler());
    // Above the inline limit, a plain send goes through a file too.
    service->setInlineLimit(64 * 1024);
    service->sendInfo(QVXPC_PROCESS_DAZU, QVariantMap{{"ACTION", "PLAIN"}, {"data", big}, {"n", 4}},
                      out->handler());
    ASSERT_TRUE(waitUntil([&] { return inbox->size() == 4 && out->size() == 4; }));
    // The limit belongs to the shared service object, so later tests would inherit the lowered
    // value.
    service->setInlineLimit(QVXPCService::kDefaultInlineLimit);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(out->at(i).code, 0);
        const auto m = inbox->at(i);
        ASSERT_TRUE(m.has_value());
        // Message i carries n = i + 1, so this also checks that messages arrive in the order they
        // were sent, whichever way they travelled.
        EXPECT_EQ(m->value("n").toInt(), int(i + 1));
        EXPECT_EQ(m->value("SRC_NAME").toString(), QString(QVXPC_PROCESS_DAZU));
        // This key carries the path of a payload file. The handler must see the contents in its
        // place.
        EXPECT_FALSE(m->contains("XPC_USERINFO_FORM1"));
        // Index 2 is the third send, the one without a data field.
        if (i != 2) {
            EXPECT_EQ(m->value("data").toByteArray(), big);
        }
    }
    // Payload files must be gone once their messages were taken, or they would pile up in the
    // directory.
    EXPECT_TRUE(QDir(qv::appevents::payloadDir()).entryList(QDir::Files).isEmpty());
}

TEST(XPCService, PayloadPathsFromMessagesAreChecked) {
    auto inbox = std::make_shared<Inbox>();
    QVXPCService* service = connectedAs(QVXPC_PROCESS_DAZU, inbox);
    const QString outside = QString::fromStdString(qv::testing::makeTempDir("outside")) + "/keep.plist";
    // A well-formed property list, so a refusal can come from its location and not from its
    // contents.
    ASSERT_TRUE(qv::plist::writePlist(outside, QVariantMap{{"secret", 1}}, qv::plist::Format::Binary));
    auto out = std::make_shared<Outcomes>();
    // Three paths to refuse: one in another directory, one that begins with the payload directory
    // but climbs out through "..", and one inside it that does not exist.
    for (const QString& path : {outside, qv::appevents::payloadDir() + "/../keep.plist",
                                qv::appevents::payloadDir() + "/gone-already"})
        service->sendInfo(QVXPC_PROCESS_DAZU, QVariantMap{{"XPC_USERINFO_FORM1", path}}, out->handler());
    ASSERT_TRUE(waitUntil([&] { return inbox->size() == 3 && out->size() == 3; }));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out->at(i).code, 0); // delivered; the receiver drops what it cannot take
        EXPECT_FALSE(inbox->at(i).has_value());
    }
    // The receiver removes payload files it has taken, so a refused path must not lead to a
    // deletion either.
    EXPECT_TRUE(QFile::exists(outside));
}

TEST(XPCService, MalformedEventsAreAcknowledgedAndDropped) {
    auto inbox = std::make_shared<Inbox>();
    QVXPCService* service = connectedAs(QVXPC_PROCESS_DAZU, inbox);
    namespace ae = qv::appevents;
    // Class and id of the service's event, used to send raw parameters that sendInfo would not
    // produce.
    const auto cls = ae::fourCharCode("qvec");
    const auto id = ae::fourCharCode("qvek");
    // Goes from the outside in: no data at all, empty data, bytes that are no property list, text
    // in place of bytes, a message that is not a dictionary, and an archive whose top level is a
    // list.
    const QVariantMap bad[] = {
        {},
        {{"evdk", QByteArray()}},
        {{"evdk", QByteArray("garbage")}},
        {{"evdk", QString("text")}},
        {{"evdk", qv::plist::toPlistData(QVariantMap{{"kMessage", "text"}}, qv::plist::Format::Binary)}},
        {{"evdk", qv::plist::toPlistData(QVariantList{1, 2}, qv::plist::Format::Binary)}},
    };
    for (const QVariantMap& params : bad) {
        const ae::SendResult r = ae::sendEvent(::getpid(), cls, id, params, 3000);
        ASSERT_EQ(r.status, 0);
        const QVariant ack = qv::plist::fromPlistData(r.reply.value("rpst").toByteArray());
        EXPECT_EQ(ack.toMap().value("kReplyStatusDecode").toInt(), 0);
    }
    // A valid message sent after the bad ones shows that the receiver still works.
    EXPECT_EQ(service->sendEventWithProcessID(
                  ::getpid(), qv::plist::toPlistData(QVariantMap{{"kMessage", QVariantMap{{"ok", 1}}}},
                                                     qv::plist::Format::Binary)),
              0);
    ASSERT_TRUE(waitUntil([&] { return inbox->size() >= 1; }));
    // The condition never holds, so this is a plain wait of 100 ms. It gives a wrongly delivered
    // message time to appear before the exact count.
    waitUntil([] { return false; }, 100);
    ASSERT_EQ(inbox->size(), 1u);
    EXPECT_EQ(inbox->at(0)->value("ok").toInt(), 1);
}

TEST(XPCService, MutatedArchivesAreAcknowledgedAndNeverCrash) {
    auto inbox = std::make_shared<Inbox>();
    connectedAs(QVXPC_PROCESS_DAZU, inbox);
    namespace ae = qv::appevents;
    const QVariantMap message{
        {"ACTION", "SCAN"},
        {"SESSIONID", 12},
        {"list", QVariantList{1, "two", 3.5, QByteArray("\x00\x01", 2)}},
        {"nested", QVariantMap{{"a", true}, {"b", QDateTime::fromSecsSinceEpoch(0, Qt::UTC)}}}};
    const QByteArray archive =
        qv::plist::toPlistData(QVariantMap{{"kMessage", message}}, qv::plist::Format::Binary);
    // A fixed seed repeats the same changes on each run with the same C library, so a failing
    // round can be found again by its index.
    std::srand(7);
    for (int i = 0; i < 300; ++i) {
        QByteArray mutated = archive;
        // Overwrites 1 to 4 bytes, as rand() % 4 gives 0 to 3. A byte may by chance get its old
        // value, so some archives can stay valid.
        for (int flips = 1 + std::rand() % 4; flips > 0; --flips)
            mutated[std::rand() % mutated.size()] = char(std::rand() & 0xff);
        // Rounds 0, 10, 20 and so on are also cut short. The remainder is below the full size, so
        // at least one byte goes and the result may be empty.
        if (i % 10 == 0) mutated.truncate(std::rand() % mutated.size());
        const ae::SendResult r = ae::sendEvent(::getpid(), ae::fourCharCode("qvec"), ae::fourCharCode("qvek"),
                                               {{"evdk", mutated}}, 3000);
        // Status 0 means the event was acknowledged, whatever became of its contents.
        ASSERT_EQ(r.status, 0) << i;
    }
    // Whatever got through is a dictionary.
    waitUntil([] { return false; }, 100);
    for (size_t i = 0; i < inbox->size(); ++i)
        EXPECT_TRUE(inbox->at(i).has_value());
}

// The sink may be called from the service's threads while the test counts lines.
std::mutex g_traceMutex;
// Held outside the test because collectTrace is a plain function and cannot capture a local.
std::vector<std::string> g_traceLines;
void collectTrace(int, const char* text) {
    std::lock_guard lock(g_traceMutex);
    g_traceLines.emplace_back(text);
}
// Counts lines that contain the text, not occurrences: a line with the text twice counts once.
size_t tracesContaining(const std::string& part) {
    std::lock_guard lock(g_traceMutex);
    return size_t(std::count_if(g_traceLines.begin(), g_traceLines.end(),
                                [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST(XPCService, FailureTraceLinesOnlyWhileTheSwitchIsOn) {
    // The trace switch decides alone: a "LogLevel" that silences every log line leaves them alone.
    const QString settings = QString::fromStdString(qv::paths::suiteSupportDir()) + "/QVLog.plist";
    QDir().mkpath(QString::fromStdString(qv::paths::suiteSupportDir()));
    ASSERT_TRUE(qv::plist::writePlist(settings, QVariantMap{{"LogLevel", 0}}, qv::plist::Format::Xml));
    // The level is cached, so the file just written has no effect until the cache is dropped. The
    // assertion after this confirms that it was read.
    qv::log::resetLogLevelCache();
    ASSERT_EQ(getLogLevel(), 0);
    auto inbox = std::make_shared<Inbox>();
    QVXPCService* service = connectedAs(QVXPC_PROCESS_DAZU, inbox);
    qv::log::setLogSink(collectTrace, false);
    auto out = std::make_shared<Outcomes>();
    // Runs the same three failing calls with the switch on and then off, so trace lines may come
    // from the first round alone.
    for (bool on : {true, false}) {
        LOG_OUT = on;
        service->connect("", nullptr, nullptr);
        service->sendInfo(QVXPC_PROCESS_MENUBAR, QVariantMap{{"ACTION", "X"}}, out->handler());
        service->sendInfo("", QVariantMap{{"ACTION", "X"}}, out->handler());
        // The connect has no callback, so a round adds two outcomes: 2 after the first, 4 after
        // the second. Waiting here keeps the sends of one round from finishing under the switch of
        // the next.
        ASSERT_TRUE(waitUntil([&] { return out->size() == (on ? 2u : 4u); }));
    }
    // The switch, the sink, the settings file and the cached level apply to the whole process, so
    // they are put back before the checks.
    LOG_OUT = false;
    qv::log::setLogSink(nullptr);
    QFile::remove(settings);
    qv::log::resetLogLevelCache();
    // One failed connect in the round with the switch on gives one line; a second would mean that
    // the other round was traced too.
    EXPECT_EQ(tracesContaining("QuvindraXPCFrw:FUN : connect,LINE : "), 1u);
    EXPECT_EQ(tracesContaining("，ERROR : PARAMETER ERROR"), 2u); // the empty name of connect and of send
    EXPECT_EQ(tracesContaining("，ERROR : APP PROCESS ID NOT EXIST"), 1u);
    EXPECT_GE(tracesContaining(">>>>>@@@@@"), 1u);
}

TEST(XPCService, TraceSwitchComesFromTheLoggingSettings) {
    const QString path = QString::fromStdString(qv::paths::suiteSupportDir()) + "/QVLog.plist";
    QFile::remove(path);
    // A missing settings file gives no value at all, which callers can tell apart from a file with
    // empty settings.
    EXPECT_FALSE(qv::xpc::getQVLogPlistInfo().has_value());
    EXPECT_FALSE(QFile::exists(path)); // reading never creates it
    QDir().mkpath(QString::fromStdString(qv::paths::suiteSupportDir()));
    ASSERT_TRUE(qv::plist::writePlist(path, QVariantMap{{"LogOutForXPC", true}}, qv::plist::Format::Xml));
    const auto info = qv::xpc::getQVLogPlistInfo();
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->value("LogOutForXPC").toBool());
    QFile::remove(path);
    EXPECT_TRUE(IsArm());
}

} // namespace
