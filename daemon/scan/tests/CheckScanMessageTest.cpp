// The link to the check-scan message program on a private bus. The message program is another
// program of the suite that does not exist yet: a shell that records its argument and sleeps stands
// for its process, and this test receives its events.

#include "QVCheckScanMessageController.h"

#include "ResidentUtils.h"

#include "qv/appevents/AppEvents.h"
#include "qv/plist/Archive.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/DBusFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

using namespace qv::resident::scan;
using qv::testing::waitUntil;

namespace {

// What reached the test: the event id and its parameters' keywords and bytes, copied deep so that
// nothing the bus thread frees is shared with the test.
struct Received {
    QString id;
    std::map<std::string, std::string> parameters;
    // A missing keyword gives an empty array, the same as a parameter without bytes. The size is
    // passed along because archive bytes may contain zeros, which would cut a plain C string
    // short.
    QByteArray parameter(const char* keyword) const {
        const auto v = parameters.find(keyword);
        return v == parameters.end() ? QByteArray()
                                     : QByteArray(v->second.data(), qsizetype(v->second.size()));
    }
};

struct Host : CheckScanMessageHost {
    bool open = false;
    bool front = false;
    QStringList activated;
    bool checkScanMassageOpenning() const override { return open; }
    // The controller raises this flag once its message is sent, which is what the tests poll for.
    void setCheckScanMassageOpenning(bool on) override { open = on; }
    void setApplicationActive(const QString& bundle, qint64 pid) override {
        activated << QStringLiteral("%1:%2").arg(bundle).arg(pid);
    }
    bool isFrontProcess(pid_t) const override { return front; }
};

class CheckScanMessage : public ::testing::Test {
protected:
    void SetUp() override {
        // One handler is installed per event id, all under the same class. The id is a run-time
        // string here, so its code is put together by hand with the first character in the top
        // byte: "opcs" becomes 0x6F706373. Going through quint8 keeps a negative char from
        // spreading its sign into the higher bytes.
        for (const char* id : {"opcs", "opap", "smap", "upap", "clai"})
            ASSERT_TRUE(qv::appevents::installHandler(
                qv::appevents::fourCharCode("qvcs"),
                (qv::appevents::FourCharCode(quint8(id[0])) << 24) |
                    (qv::appevents::FourCharCode(quint8(id[1])) << 16) |
                    (qv::appevents::FourCharCode(quint8(id[2])) << 8) |
                    qv::appevents::FourCharCode(quint8(id[3])),
                [this, id](const qv::appevents::Event& e) {
                    Received r;
                    r.id = QString::fromLatin1(id, 4);
                    for (auto it = e.parameters.cbegin(); it != e.parameters.cend(); ++it) {
                        const QByteArray bytes = it.value().toByteArray();
                        r.parameters[it.key().toStdString()] =
                            std::string(bytes.constData(), size_t(bytes.size()));
                    }
                    // The handler is installed for delivery on the receiver's thread while the
                    // test reads the list from its own, so both sides take this lock.
                    std::lock_guard<std::mutex> g(lock);
                    received.push_back(std::move(r));
                    return QVariantMap();
                },
                qv::appevents::Delivery::ReceiverThread));
        argumentFile = dir.filePath("argument");
        // With sh -c, the first argument after the command string becomes $0, so the argument the
        // controller adds ends up in the file. The exec puts sleep in the shell's place under the
        // same process id, so ending that process leaves no sleeping child behind.
        controller.setProgram("/bin/sh", {"-c", "echo \"$0\" > '" + argumentFile + "'; exec sleep 60"});
        // This test process receives what the program would.
        controller.setProcessLookup([](pid_t running) { return running > 0 ? ::getpid() : 0; });
        controller.setWaits(10, 50, 20);
    }
    void TearDown() override { controller.closeCheckScanMessageWindow(); }
    // Hands out a copy made under the lock, so a test can look through it while further events
    // arrive.
    std::vector<Received> events() {
        std::lock_guard<std::mutex> g(lock);
        return received;
    }

    QTemporaryDir dir;
    QString argumentFile;
    Host host;
    // Declared after the host it points to, so it is destroyed before it.
    QVCheckScanMessageController controller{&host};
    std::mutex lock;
    std::vector<Received> received;
};

} // namespace

TEST(CheckScanPayload, DictionariesAndAnswersTravelAsKeyedArchives) {
    const QVariantMap message{{"Title", "Scanner busy"}, {"Active", true}, {"AppProcessID", 42}};
    EXPECT_EQ(qv::plist::unarchiveRecord(checkScanPayload(kEvCheckScan, message), {"ManagerStatus"}),
              message);
    // A bare answer is wrapped as a record with one entry, named by the same key that opens the
    // archive.
    EXPECT_EQ(qv::plist::unarchiveRecord(checkScanPayload(kEvCloseAddAIProfile, true), {"AINeedReply"}),
              (QVariantMap{{"AINeedReply", true}}));
    EXPECT_FALSE(qv::plist::unarchiveRecord(checkScanPayload(kEvAddProfile, message), {"ManagerStatus"}))
        << "each message has its own archive key";
}

TEST_F(CheckScanMessage, AnOpenLaunchesTheProgramAndDeliversTheMessageLater) {
    EXPECT_FALSE(controller.isMessageProgramRunning());
    // Neither request may launch the program or wait for it to start. The proof comes further
    // down, where the first event received is the opcs message and the count is 1.
    controller.closeAddProfileWindow(true);
    controller.sendUpdateButtonToCheckScanMessage();
    const QVariantMap message{{"Active", true},
                              {"AppBundleID", "org.example.app"},
                              {"AppProcessID", 77},
                              {"Message", "The scanner is busy."}};
    controller.openCheckScanMessageWithRecievedData(&message);
    EXPECT_TRUE(controller.isMessageProgramRunning());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(argumentFile); }, 10000));
    QFile arg(argumentFile);
    ASSERT_TRUE(arg.open(QIODevice::ReadOnly));
    EXPECT_EQ(arg.readAll().trimmed(), qv::resident::bundleIdResident().toUtf8())
        << "the daemon names itself";
    // The activated application comes from the message itself: its AppBundleID and AppProcessID
    // give "org.example.app:77".
    EXPECT_EQ(host.activated, QStringList{"org.example.app:77"});
    ASSERT_TRUE(waitUntil([&] { return host.open; }, 10000)) << "sent after the delay";
    const std::vector<Received> got = events();
    ASSERT_EQ(got.size(), 1u) << "nothing was sent before the program ran";
    EXPECT_EQ(got[0].id, "opcs");
    EXPECT_EQ(qv::plist::unarchiveRecord(got[0].parameter("cspk"), {"ManagerStatus"}), message);

    // The message is in front and open: a second request is ignored.
    host.front = true;
    // Together with the null message, this must add no event. The two requests that follow bring
    // the total to 3, so a repeated opcs would show up as a fourth.
    controller.openCheckScanMessageWithRecievedData(&message);
    controller.openCheckScanMessageWithRecievedData(nullptr);
    QCoreApplication::processEvents();
    controller.closeAddProfileWindow(false);
    controller.sendUpdateButtonToCheckScanMessage();
    ASSERT_TRUE(waitUntil([&] { return events().size() >= 3; }, 10000));
    waitUntil([&] { return false; }, 200); // a late send would show here
    const std::vector<Received> all = events();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].id, "smap");
    EXPECT_EQ(qv::plist::unarchiveRecord(all[1].parameter("smpk"), {"NeedReply"}),
              (QVariantMap{{"NeedReply", false}}));
    EXPECT_EQ(all[2].id, "upap");
    EXPECT_TRUE(all[2].parameters.empty());

    controller.closeCheckScanMessageWindow();
    EXPECT_FALSE(controller.isMessageProgramRunning());
    // The program has ended, so no clai event may appear and the count stays at 3.
    controller.closeAddAIProfileWindow(true);
    EXPECT_EQ(events().size(), 3u) << "a close request without the program sends nothing";
}

TEST_F(CheckScanMessage, AnAddProfileMessageRelaunchesAProgramThatEnded) {
    const QVariantMap message{{"Title", "Add a profile"}};
    controller.openAddProfileWithRecievedData(&message);
    ASSERT_TRUE(waitUntil([&] { return events().size() == 1; }, 10000));
    EXPECT_EQ(events()[0].id, "opap");
    // Ending the program between two identical requests forces the second one through the launch
    // again. The second event shows that the message is delivered after a relaunch too, not just
    // that the process runs.
    controller.closeCheckScanMessageWindow();
    controller.openAddProfileWithRecievedData(&message);
    EXPECT_TRUE(controller.isMessageProgramRunning());
    ASSERT_TRUE(waitUntil([&] { return events().size() == 2; }, 10000));
}
