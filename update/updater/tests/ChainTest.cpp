// One check through the whole document chain against the update service's stand-in: the order of
// the requests, what the end of the chain shows, the notification history, and the updater's own
// update offered first.

#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/updateserver/UpdateServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <deque>

namespace {

const QByteArray kKey = "k3y-phrase-of-the-test-thirty-five!";
constexpr int kOffset = 7;

QString scramble(const QByteArray& clear) {
    QString out;
    for (qsizetype i = 0; i < clear.size(); ++i)
        out += QString::asprintf("%03d", (uchar(clear[i]) + kOffset + uchar(kKey[i])) % 256);
    return out;
}

// Answers alerts from a script (button indexes), recording their keys.
class ScriptedAlerts : public qv::appkit::AlertPresenter {
public:
    std::deque<int> answers;
    QStringList keys;
    int runModal(const qv::appkit::Alert& alert) override {
        keys << alert.key;
        if (answers.empty()) return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void showSheet(QWidget*, const qv::appkit::Alert& alert, std::function<void(int)> done) override {
        done(runModal(alert));
    }
};

std::string item(const QString& id, const char* version, const char* extra = "") {
    return "<item><id>" + id.toStdString() + "</id><title>T</title><appPath>/</appPath><version>" + version +
           "</version><link>l</link><description>d</description><gmt_pubDate>2024/01/01 "
           "00:00:00</gmt_pubDate>"
           "<gmt_delDate>2099/01/01 00:00:00</gmt_delDate><module size=\"1000\" "
           "installSize=\"2000\">m</module>" +
           extra + "</item>";
}

class Chain : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "RKXUpdater_shell_tests";
        static char* argv[] = {name, nullptr};
        // No session bus: the check date's announcement goes nowhere (and no bus is started for it).
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quvindra-test-bus");
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        RKXGlobalData::reset();
        qputenv("QV_SHARE_DIR", share.path().toUtf8());
        server = std::make_unique<qv::updatesim::UpdateServer>(dir.path().toStdString());
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        qputenv("QV_UPDATE_EXTRA_CA", QByteArray::fromStdString(server->authorityPath()));
        auto presenter = std::make_unique<ScriptedAlerts>();
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        for (const QString& f : {RKXUpdaterPaths::settingsFile(), RKXUpdaterPaths::historyFile(),
                                 RKXUpdaterPaths::notificationHistoryFile(), RKXUpdaterPaths::handOverFile()})
            QFile::remove(f);
        QDir().mkpath(share.filePath("Software"));
        write(RKXUpdaterPaths::versionPlist(), {{"Version", "2.5.0"},
                                                {"URL_WW", url("/AutoUpdate_Mac.xml")},
                                                {"URL_INFO_WW", url("/Information_Mac.xml")},
                                                {"URL_EXT_WW", url("/InstallExpansion_Mac.xml")},
                                                {"URL_INST", url("/install")}});
        write(share.filePath("Software/" + RKXManualBundleID(7) + ".plist"),
              {{"Version", "1.0.0"}, {"App", "tmp"}, {"Path", "/"}});
        server->setDocument("/AutoUpdate_Mac.xml",
                            QByteArray::fromStdString("<quvIndra><update>" +
                                                      item(RKXManualBundleID(7), "1.1.0") +
                                                      "</update></quvIndra>"));
        server->setDocument(
            "/Information_Mac.xml",
            "<quvIndra><information><item><itemId>2021.05.01.0001</itemId><priority>none</priority>"
            "<title>N</title><link>l</link><description>D</description>"
            "<gmt_pubDate>2021/05/01 00:00:00</gmt_pubDate><conditions><condition><local "
            "option=\"exclude\">zz</local></condition></conditions></item></information></quvIndra>");
        server->setDocument("/install",
                            "<quvIndra><return_info code=\"OK01-0002\">OK</return_info></quvIndra>");
    }
    void TearDown() override {
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qunsetenv("QV_UPDATE_EXTRA_CA");
        qunsetenv("QV_SHARE_DIR");
        server->stop();
    }
    static void write(const QString& path, const QVariantMap& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(qv::plist::writePlist(path, content, qv::plist::Format::Xml));
    }
    QString url(const std::string& path) const { return QString::fromStdString(server->url(path)); }

    struct Run {
        QStringList windows;
        bool ended = false;
    };
    // One check, to its end (a window shown or the program ended).
    Run check(RKXMainController& controller) {
        Run run;
        controller.quitApplication = [&] { run.ended = true; };
        controller.showCheckingWnd = [&] { run.windows << "checking"; };
        controller.closeCheckingWnd = [&] {
            if (run.windows.contains("checking")) run.windows << "close checking"; // only a window that is up
        };
        controller.currentCountryCode = [] { return QStringLiteral("JP"); };
        controller.showUpdateListWnd = [&] { run.windows << "update list"; };
        controller.showNotificationWnd = [&] { run.windows << "notification"; };
        controller.showDownloadWnd = [&](const auto&) { run.windows << "download"; };
        controller.freeDiskBytes = [this] { return free; };
        controller._serialKeyPhrase = kKey;
        controller._serialOffset = kOffset;
        controller._serialNoList = QStringList{scramble("ABCDE123")};
        controller.registerObservers();
        controller.awakeFromNib();
        QElapsedTimer timer;
        timer.start();
        auto done = [&] {
            return run.ended || run.windows.contains("update list") || run.windows.contains("notification") ||
                   run.windows.contains("download");
        };
        while (!done() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(done()) << "the check did not end or show a window within 30 s";
        return run;
    }
    QStringList paths() const {
        QStringList out;
        for (const auto& r : server->server().requests())
            out << QString::fromStdString(r.method + " " + r.path);
        return out;
    }

    QTemporaryDir dir, share;
    std::unique_ptr<qv::updatesim::UpdateServer> server;
    ScriptedAlerts* alerts = nullptr;
    qint64 free = qint64(1) << 40;
};

TEST_F(Chain, AVisibleRunShowsTheNotificationsFirstAndRemembersThem) {
    RKXMainController controller;
    const Run run = check(controller);
    EXPECT_EQ(run.windows, (QStringList{"checking", "close checking", "notification"}));
    EXPECT_EQ(paths(), (QStringList{"GET /AutoUpdate_Mac.xml", "GET /Information_Mac.xml",
                                    "GET /InstallExpansion_Mac.xml", "POST /install"}));
    ASSERT_EQ(controller._updateDetail.size(), 1u);
    EXPECT_EQ(controller._updateCommonInfo.updateSoftCount, 1);
    EXPECT_TRUE(controller._updateDetail[0]->isUpdate);
    EXPECT_TRUE(alerts->keys.isEmpty());
    // Leaving the notification window writes the history.
    qv::NotificationCenter::defaultCenter().post("saveNotificationHistory");
    const QVariantList history = qv::plist::readPlist(RKXUpdaterPaths::notificationHistoryFile()).toList();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].toMap().value("itemId").toString(), "2021.05.01.0001");
    EXPECT_TRUE(
        qv::plist::readPlist(RKXUpdaterPaths::settingsFile()).toMap().value("finalCheckDate").toDateTime() >
        QDateTime::fromSecsSinceEpoch(0));
}

TEST_F(Chain, ASilentRunShowsNothingWhenEverythingWasSeen) {
    write(RKXUpdaterPaths::settingsFile(), {{"logLevel", 3}, {"checkNewSoft", 1}});
    QDir().mkpath(QFileInfo(RKXUpdaterPaths::notificationHistoryFile()).absolutePath());
    ASSERT_TRUE(qv::plist::writePlist(RKXUpdaterPaths::notificationHistoryFile(),
                                      QVariantList{QVariantMap{{"itemId", "2021.05.01.0001"}}},
                                      qv::plist::Format::Xml));
    server->setDocument("/AutoUpdate_Mac.xml", "<quvIndra><update></update></quvIndra>");
    RKXGlobalData::setRunModeFromArguments({"YES"});
    RKXMainController controller;
    const Run run = check(controller);
    EXPECT_TRUE(run.ended);
    EXPECT_TRUE(run.windows.isEmpty());
    EXPECT_TRUE(alerts->keys.isEmpty());
}

TEST_F(Chain, NothingToOfferSaysSoAndFailuresNameTheConnection) {
    server->setDocument("/AutoUpdate_Mac.xml", "<quvIndra><update></update></quvIndra>");
    server->removeDocument("/Information_Mac.xml");
    server->server().addFault("/Information_Mac.xml", qv::cloudsim::Fault::answer(404));
    {
        RKXMainController controller;
        const Run run = check(controller);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(alerts->keys, QStringList{"MSG_ERR_DOWNLOADFAILED"}); // update 7, install 7, notification 3
    }
    alerts->keys.clear();
    RKXGlobalData::reset();
    server->server().clearFaults();
    server->setDocument("/Information_Mac.xml", "<quvIndra><information/></quvIndra>");
    RKXMainController controller;
    const Run run = check(controller);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(alerts->keys, QStringList{"MSG_ERR_NOUPDATE"});
}

TEST_F(Chain, TheUpdatersOwnUpdateComesFirst) {
    server->setDocument("/AutoUpdate_Mac.xml",
                        QByteArray::fromStdString("<quvIndra><update>" + item(RKXManualBundleID(7), "1.1.0") +
                                                  item(RKXUpdaterBundleID(), "2.6.0") +
                                                  "</update></quvIndra>"));
    {
        // No, then stop: the program ends without the list.
        alerts->answers = {1, 1};
        RKXMainController controller;
        const Run run = check(controller);
        EXPECT_TRUE(run.ended);
        EXPECT_FALSE(run.windows.contains("update list"));
        EXPECT_FALSE(run.windows.contains("notification"));
        EXPECT_EQ(alerts->keys, (QStringList{"MSG_YESNO_ONLINEUPDATE", "MSG_YESNO_ONLINEUPDATE_STOP"}));
    }
    // Yes with exactly the free space needed: the download of the updater alone.
    alerts->keys.clear();
    alerts->answers = {0};
    RKXGlobalData::reset();
    free = 1000 + 2000 + 50120000;
    RKXMainController controller;
    const Run run = check(controller);
    EXPECT_TRUE(run.windows.contains("download"));
    ASSERT_EQ(controller._updateDetail.size(), 1u);
    EXPECT_EQ(controller._updateDetail[0]->bundleID, RKXUpdaterBundleID());
    EXPECT_EQ(alerts->keys, QStringList{"MSG_YESNO_ONLINEUPDATE"});
}

} // namespace
