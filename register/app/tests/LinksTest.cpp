// The event links with the accounting-service program and the quick menu: a message and its answer
// to a companion the engine launched (played by qvlinkpeer), its messages back, a stranger's refused,
// and a companion that never answers ending the send within the bound.
#include "AppEventLinks.h"
#include "ProcessController.h"

#include "qv/appevents/AppEvents.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <mutex>

using namespace qv::reg;
using qv::testing::waitUntil;

namespace {

// Starts a helper process and learns what it did from its record file. The destructor ends the
// process, so a test that stops early at a failed assertion does not leave it running.
struct Peer {
    QString record;
    pid_t pid = 0;
    Peer(const QString& codes, const QStringList& extra = {}) {
        static int n = 0;
        // The counter gives each helper started by this test process its own record file, which
        // keeps their lines apart.
        record =
            QString::fromStdString(qv::testing::testRoot()) + QStringLiteral("/linkpeer-%1.txt").arg(++n);
        pid = ChildTerminations::spawn(QStringLiteral(QV_LINKPEER_PATH),
                                       QStringList{"--codes", codes, "--record", record} + extra);
    }
    ~Peer() { ChildTerminations::terminateAndReap(pid, 100); }
    QStringList lines() const {
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // READY is written after the helper has installed its handler, so an event sent once this
    // returns true finds one in place. While the file is missing or empty, value(0) yields an
    // empty string and the wait goes on, for up to 10 seconds.
    bool ready() const {
        return waitUntil([&] { return lines().value(0).startsWith("READY"); }, 10000);
    }
};

// The callback appends under this lock and count() reads under it, so a test can poll while a
// message is arriving.
struct Received {
    std::mutex lock;
    QList<QVariantMap> messages;
    int count() {
        std::lock_guard g(lock);
        return int(messages.size());
    }
};

struct LinkCase {
    const char* name;
    AppEventLink& (*link)();
    const char* codes;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class Links : public ::testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(qv::appevents::isStarted() || qv::appevents::start(&error)) << error.toStdString();
    }
    // The link is a shared object that outlives the test: a callback, pid or 300 ms bound left on
    // it would carry over into the next one.
    void TearDown() override {
        link().notifiUnregister();
        link().setPeerPid(0);
        link().setSendTimeoutMs(AppEventLink::kDefaultSendTimeoutMs);
    }
    AppEventLink& link() { return GetParam().link(); }
};

} // namespace

TEST_P(Links, AMessageAndItsAnswerGoBothWaysWithTheLaunchedCompanionOnly) {
    Peer peer(GetParam().codes);
    ASSERT_GT(peer.pid, 0);
    ASSERT_TRUE(peer.ready());
    Received received;
    link().setPeerPid(peer.pid);
    link().notifiRegister([&](const QVariantMap& m) {
        std::lock_guard g(received.lock);
        received.messages << m;
    });

    EXPECT_EQ(link().send(QVariantMap{{"ACTION", "Result"}, {"n", 3}}), 0);
    EXPECT_EQ(link().send(std::nullopt), 0) << "an absent message goes as an empty dictionary";
    // The helper records a message before it answers, so both lines are in the file once send
    // returns. mid(1) skips the READY line.
    EXPECT_EQ(peer.lines().mid(1), QStringList({R"({"ACTION":"Result","n":3})", "{}"}));

    // The companion's own message is taken.
    EXPECT_EQ(link().send(QVariantMap{{"echo", true}, {"v", 1}}), 0);
    // The helper sends the echo from a separate thread, not as part of its answer, so its arrival
    // has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }, 10000));
    EXPECT_EQ(received.messages[0], (QVariantMap{{"echo", true}, {"v", 1}}));

    // Another process's is answered and dropped.
    Peer stranger(GetParam().codes, {"--send", QString::number(::getpid())});
    ASSERT_TRUE(waitUntil([&] { return stranger.lines().size() == 2; }, 10000));
    EXPECT_EQ(stranger.lines()[1], "SENT 0");
    // Lets deliveries queued for this thread run first, so a stranger's message that got through
    // would show in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 1);

    // No companion running: nothing is sent.
    ChildTerminations::terminateAndReap(peer.pid);
    const int before = int(peer.lines().size());
    EXPECT_EQ(link().send(QVariantMap{{"late", 1}}), 0);
    EXPECT_EQ(peer.lines().size(), before);
}

TEST_P(Links, ACompanionThatNeverAnswersEndsTheSendWithinTheBound) {
    Peer silent(GetParam().codes, {"--silent"});
    ASSERT_TRUE(silent.ready());
    link().setPeerPid(silent.pid);
    link().setSendTimeoutMs(300);
    // The silent helper sleeps for an hour inside its handler, so only the 300 ms bound can end
    // this send.
    EXPECT_EQ(link().send(QVariantMap{{"ACTION", "Progress"}}), qv::appevents::kTimeout);
}

// The codes are event class, event id, message key and reply key, in the order the helper's
// --codes option expects.
INSTANTIATE_TEST_SUITE_P(BothLinks, Links,
                         ::testing::Values(LinkCase{"QBO", &NotificationToQBO::shared, "qbec,qbek,qbed,qbrk"},
                                           LinkCase{"NQM", &NotificationToNQM::shared,
                                                    "qmec,qmek,qmed,qmrk"}),
                         [](const auto& info) { return std::string(info.param.name); });
