// The real QvhRegister on a private bus that admits another user: a message from a process of that
// user is refused before the engine's intake, while a request from this user is answered.
// Runs as its own program: its bus must be in place before anything connects.
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/appevents/AppEvents.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/OtherUserBus.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qv::xpc;
using namespace qv::testing;

namespace {

class OtherUser : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bus_ = new OtherUserBus; }
    static void TearDownTestSuite() {
        delete bus_;
        bus_ = nullptr;
    }
    void SetUp() override {
        if (!bus_->usable()) GTEST_SKIP() << bus_->whyNot().toStdString();
    }
    static inline OtherUserBus* bus_ = nullptr;
};

TEST_F(OtherUser, MessagesOfItsProcessesAreRefusedBeforeTheIntake) {
    QProcess engine;
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.start(QStringLiteral(QV_REGISTER_PATH), {});
    ASSERT_TRUE(waitUntil(
        [&] {
            return QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE) == pid_t(engine.processId());
        },
        10000));

    // The bus call every message travels as, from a process of the other user: refused before any
    // part of the engine sees it.
    const QStringList send{"dbus-send",
                           "--session",
                           "--print-reply",
                           "--dest=" + qv::appevents::busNameForPid(pid_t(engine.processId())),
                           "/jp/co/quelt/AppEvents",
                           "jp.co.quelt.AppEvents.Send",
                           QStringLiteral("uint32:%1").arg(qv::appevents::fourCharCode("qvec")),
                           QStringLiteral("uint32:%1").arg(qv::appevents::fourCharCode("qvek")),
                           "array:byte:"};
    const OtherUserBus::Result other = bus_->runAsOtherUser(send);
    EXPECT_NE(other.exitCode, 0);
    EXPECT_TRUE(other.output.contains("jp.co.quelt.AppEvents.Error.AccessDenied"))
        << other.output.toStdString();

    const QString request = QString(QVXPC_PROCESS_DBREGISTE) + ":ACTION_FOLDER_INIT";
    // This user's request is answered through the one send queue after anything the foreign one
    // could have caused.
    BusPeer home("QuvindraDazuMain", {"--name", QVXPC_PROCESS_DAZU, "--session", "P1", "--send", request},
                 QString());
    ASSERT_TRUE(home.ready());
    ASSERT_TRUE(waitUntil([&] { return home.records().size() >= 1; }, 10000));
    EXPECT_EQ(home.records()[0].toMap().value("SESSIONID"), "P1");
    // The folder list is answered in full (code 0) for this user.
    EXPECT_EQ(home.records()[0].toMap().value("ERROR_CODE"), 0);

    engine.terminate();
    engine.waitForFinished(10000);
    EXPECT_EQ(engine.exitCode(), 0);
}

} // namespace
