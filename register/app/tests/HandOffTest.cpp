// A scan handed on after registration, through the real QvhRegister on the test's private bus: a
// scripted peer plays the scan daemon, and the programs the scan goes to (a send-to plug-in, an
// application, the quick menu) are qvfakehelper stand-ins of the launch registry that run a script
// of distributed notifications. The test hears the engine's answers on the bus; the store is read
// with sqlite3, the start files with plistutil, the handed files with cmp.
#include "EngineProcess.h"
#include "FakeNotificationServer.h"

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::helperAs;
using qv::reg::testing::kOnePagePdf;
using qv::reg::testing::messagesFile;
using qv::reg::testing::run;
using qv::reg::testing::UserHome;
using qv::reg::testing::withAction;
using qv::reg::testing::writeFile;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

QStringList names(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

QString suiteId(const char* suffix) {
    return QString::fromLatin1(qv::kSuitePrefix) + QLatin1String(suffix);
}

// The answers the engine posts, as the test hears them on the bus.
class Answers {
public:
    explicit Answers(const QStringList& names) {
        for (const QString& n : names)
            tokens_ << qv::notify::addObserver(n, [this](const qv::notify::DistributedNotification& d) {
                got_ << qMakePair(d.name, d.userInfo);
            });
    }
    ~Answers() {
        for (const auto t : tokens_)
            qv::notify::removeObserver(t);
    }
    // The ERROR_CODE of each answer of the name, in order, once `n` are in.
    QList<qint64> codes(const QString& name, int n = 1) {
        QList<qint64> out;
        waitUntil(
            [&] {
                out.clear();
                for (const auto& [k, v] : got_)
                    if (k == name) out << v.value("ERROR_CODE").toLongLong();
                return out.size() >= n;
            },
            30000);
        return out;
    }

private:
    QList<quint64> tokens_;
    QList<QPair<QString, QVariantMap>> got_;
};

class HandOff : public ::testing::Test {
protected:
    UserHome user;
    QString home = user.documents + "/Quvindra Zove folder";
    QString dir = QString::fromStdString(qv::testing::makeTempDir("handoff"));
    QString record = dir + "/record.txt";
    QString go = dir + "/go"; // the stand-ins' scripts wait for it before they speak
    QString fixture = dir + "/page.pdf";
    // The working folder of the scan being sent, which the scan removes at its end.
    QString work, profile;
    QJsonObject registry;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<BusPeer> homeApp;

    void SetUp() override { writeFile(fixture, kOnePagePdf); }
    // A stand-in of the registry under `id` that runs `steps` and records its start.
    QString standIn(const QString& name, const QString& id, const QVariantList& steps) {
        const QString exe = helperAs(name);
        const QString script = dir + '/' + name + ".plist";
        qv::plist::writePlist(script, steps, qv::plist::Format::Xml);
        registry.insert(
            id, QJsonObject{{"executable", exe},
                            {"arguments", QJsonArray{"--record", record, "--notify-script", script}}});
        return exe;
    }
    void start() {
        const QString file = dir + "/registry.json";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(registry).toJson());
        f.close();
        QProcessEnvironment env;
        env.insert("QV_LAUNCH_REGISTRY", file);
        engine = std::make_unique<Engine>(user, env);
        ASSERT_TRUE(engine->serving());
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(home).isDir(); }, 10000));
        homeApp = qv::reg::testing::homeListener();
        ASSERT_TRUE(homeApp->ready());
    }
    // The scan's information as the daemon sends it with every content and its closing message.
    QVariantMap scanInfo(const QString& id, const QVariantMap& handOff) const {
        QVariantMap m{{"ACTION", "SCAN"},
                      {"ScanID", id},
                      {"ContentType", 1},
                      {"ScanFormat", 1},
                      {"Title", "Bill"},
                      {"SaveFolderPath", home},
                      {"ProfileSetting", profile},
                      {"WorkingPath", work},
                      {"ContentFilePath", work + "/ContentInfo.plist"},
                      {"OcrLanguage", 9999},
                      {"NotRegisterToDazu", 0},
                      {"NeedRawData", 0},
                      {"OspreyMode", 0},
                      {"CustomFigure", -1}};
        for (auto it = handOff.begin(); it != handOff.end(); ++it)
            m.insert(it.key(), it.value());
        return m;
    }
    // The contents name the quick menu by an empty application path, the closing information by the
    // scan's; `contentOnly` is what the contents carry besides.
    QVariantList scanMessages(const QString& id, const QVariantMap& handOff,
                              const QVariantMap& contentOnly = {}) {
        work = QString::fromStdString(qv::paths::makeTempDir(qv::paths::workDir(), "scan-"));
        profile = work + "/Profile.plist";
        qv::plist::writePlist(profile, QVariantMap{{"Document Settings", QVariantMap{{"Get Title", 0}}}},
                              qv::plist::Format::Xml);
        qv::plist::writePlist(work + "/ContentInfo.plist", QVariantMap{{"Pages", 1}}, qv::plist::Format::Xml);
        const QString page = work + "/page1.pdf";
        writeFile(page, kOnePagePdf);
        QVariantMap content = scanInfo(id, handOff);
        content.insert("LastContent", 0);
        if (handOff.value("ScanMode").toInt() == 5) content.insert("ExtAppPath", "");
        for (auto it = contentOnly.begin(); it != contentOnly.end(); ++it)
            content.insert(it.key(), it.value());
        content.insert("ScanDataArray", QVariantList{QVariantMap{{"ImgPath", page}, {"TotalPage", 1}}});
        QVariantMap closing = scanInfo(id, handOff);
        closing.insert("LastContent", 1);
        closing.insert("SendContentCount", 1);
        return {content, closing};
    }
    std::unique_ptr<BusPeer> daemon(const QVariantList& messages) {
        auto peer = std::make_unique<BusPeer>(
            "QvhResident",
            QStringList{"--name", QVXPC_PROCESS_DEVICE, "--send-file",
                        QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile(messages)},
            QString());
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    QVariantMap waitFor(BusPeer& peer, const QString& action, int ms = 30000) {
        waitUntil([&] { return !withAction(peer.records(), action).isEmpty(); }, ms);
        const QVariantList got = withAction(peer.records(), action);
        if (got.isEmpty()) {
            QStringList heard;
            for (const QVariant& r : peer.records())
                heard << r.toMap().value("ACTION").toString() + ':' +
                             r.toMap().value("ERROR_CODE").toString();
            ADD_FAILURE() << action.toStdString() << " not heard; heard " << heard.join(' ').toStdString();
        }
        return got.isEmpty() ? QVariantMap() : got.front().toMap();
    }
    void letStandInsSpeak() { writeFile(go, ""); }
    // The arguments of the stand-in's start number `index` (from 0), once it is recorded (within `ms`).
    QStringList startedWith(const QString& name, int ms = 20000, int index = 0) {
        QStringList line;
        waitUntil(
            [&] {
                QFile f(record);
                if (!f.open(QIODevice::ReadOnly)) return false;
                int seen = 0;
                for (const QByteArray& l : f.readAll().split('\n'))
                    if (l.startsWith(name.toUtf8() + '\t') && seen++ == index) {
                        line = QString::fromUtf8(l).split('\t').mid(1);
                        return true;
                    }
                return false;
            },
            ms);
        return line;
    }
    QString sql(const QString& statement) const { return qv::reg::testing::sqlText(user.store, statement); }
    QString stored() const { return home + "/Bill.pdf"; }
};

} // namespace

// The folder plug-in is launched with the scan's file, the daemon is told, and the plug-in's end
// decides the outcome: a normal end, an abnormal one, a cancel that deletes the scan.
TEST_F(HandOff, TheSendToPlugInIsFollowedUntilItEnds) {
    struct Case {
        const char* what;
        QVariantList steps;
        qint64 cancel;
        const char* contents; // rows of the store afterwards, the earlier cases' contents included
        bool told;            // the user is told where the scan went
    } cases[] = {
        {"normal end", {QVariantMap{{"waitFor", go}}, QVariantMap{{"exit", 0}}}, 0, "1", true},
        {"abnormal end", {QVariantMap{{"waitFor", go}}, QVariantMap{{"exit", 1}}}, 2, "2", true},
        {"cancel with deletion",
         {QVariantMap{{"waitFor", go}},
          QVariantMap{{"post", "STFCancelClose"}, {"userInfo", QVariantMap{{"DELETEDFILE", 1}}}},
          QVariantMap{{"expect", "STFCancelClose_RE"}}, QVariantMap{{"exit", 0}}},
         1,
         "2",
         false},
    };
    qv::testing::FakeNotificationServer notifications;
    ASSERT_TRUE(notifications.start());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case's plug-in runs its own script: the engine starts afresh over the same library.
        engine.reset();
        homeApp.reset();
        QFile::remove(go);
        QFile::remove(record);
        registry = {};
        const QString plugIn =
            standIn("DirSaveLauncher", QLatin1String(qv::kFolderLauncherBundleId), c.steps);
        start();
        const QString id = QStringLiteral("P%1").arg(n++);
        auto dev = daemon(scanMessages(id, {{"ScanMode", 2},
                                            {"ExtAppPath", plugIn},
                                            {"Wait", 1},
                                            {"ExtAppName", "Folder"},
                                            {"ExtAppResultFileType", 0}}));
        const QVariantMap launched = waitFor(*dev, "SCAN_REGISTER_APPLAUNCHED");
        EXPECT_EQ(launched.value("ScanID"), id);
        EXPECT_EQ(launched.value("AppName"), "Folder");
        EXPECT_EQ(launched.value("AppBundleID"), QLatin1String(qv::kFolderLauncherBundleId));
        EXPECT_GT(launched.value("AppProcessID").toLongLong(), 0);
        const QStringList files = startedWith("DirSaveLauncher");
        ASSERT_EQ(files.size(), 1);
        // The stored file, not the daemon's working copy, which goes with the scan.
        EXPECT_EQ(QFileInfo(files[0]).path(), home);
        EXPECT_EQ(run("cmp", {fixture, files[0]}), 0);
        EXPECT_TRUE(withAction(dev->records(), "SCAN_REGISTER_FINISHED").isEmpty())
            << "the scan waits for the plug-in";
        letStandInsSpeak();
        const QVariantMap finished = waitFor(*dev, "SCAN_REGISTER_FINISHED");
        EXPECT_EQ(finished.value("ERROR_CODE").toLongLong(), 0);
        EXPECT_EQ(finished.value("CANCEL").toLongLong(), c.cancel);
        EXPECT_EQ(sql("SELECT count(*) FROM Content"), c.contents);
        if (c.told) {
            ASSERT_TRUE(waitUntil([&] { return !notifications.calls.empty(); }, 10000));
            EXPECT_TRUE(notifications.calls.back().body.contains("Folder"))
                << notifications.calls.back().body.toStdString();
        } else {
            waitUntil([] { return false; }, 1000);
            EXPECT_TRUE(notifications.calls.empty()) << notifications.calls.back().body.toStdString();
        }
        notifications.calls.clear();
    }
}

TEST_F(HandOff, AHandOverThatCannotStartEndsTheScanWithItsError) {
    start();
    struct Case {
        const char* what;
        QVariantMap handOff;
        qint64 code;
        QVariantMap contentOnly;
    } cases[] = {
        {"no program", {{"ScanMode", 1}}, 36, {{"ExtAppPath", "/nowhere"}}},
        {"a program that is gone", {{"ScanMode", 1}, {"ExtAppPath", dir + "/Gone"}}, 38},
        {"told not to launch", {{"ScanMode", 1}, {"ExtAppPath", dir + "/Gone"}, {"WithoutLaunch", 1}}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dev = daemon(scanMessages(QStringLiteral("F%1").arg(n++), c.handOff, c.contentOnly));
        const QVariantMap finished = waitFor(*dev, "SCAN_REGISTER_FINISHED");
        EXPECT_EQ(finished.value("ERROR_CODE").toLongLong(), c.code);
        EXPECT_EQ(finished.value("CANCEL").toLongLong(), c.code == 0 ? 0 : 2);
        EXPECT_TRUE(withAction(dev->records(), "SCAN_REGISTER_APPLAUNCHED").isEmpty());
    }
}

// The quick menu starts with its two start files, and its close or cancel ends the scan.
TEST_F(HandOff, TheQuickMenuStartsWithItsStartFilesAndItsCloseEndsTheScan) {
    const QVariantMap handOff{{"ScanMode", 5}, {"ExtAppPath", "ActionPicker"}};
    standIn("QMClose", suiteId(".ActionPicker"),
            {QVariantMap{{"waitFor", go}},
             QVariantMap{{"post", "QMCancelClose"}, {"userInfo", QVariantMap{{"DoDelContents", 1}}}},
             QVariantMap{{"expect", "QMCancelClose_RE"}},
             QVariantMap{{"post", "QMClose"}, {"userInfo", QVariantMap{{"Closed", "by user"}}}},
             QVariantMap{{"exit", 0}}});
    start();
    Answers answers({"QMCancelClose_RE"});
    auto dev = daemon(scanMessages("Q1", handOff));
    const QVariantMap launched = waitFor(*dev, "SCAN_REGISTER_APPLAUNCHED");
    EXPECT_EQ(launched.value("AppBundleID"), suiteId(".ActionPicker"));
    const QStringList args = startedWith("QMClose");
    ASSERT_EQ(args.size(), 2);
    EXPECT_TRUE(args[0].endsWith("/ScanInfoForQM.plist"));
    EXPECT_TRUE(args[1].endsWith("/ScanResultForQM.plist"));
    EXPECT_EQ(QFileInfo(args[0]).path(), QFileInfo(args[1]).path());
    // The scan information file is the closing information as the daemon sent it.
    const QVariantMap info = qv::plist::readPlist(args[0]).toMap();
    EXPECT_EQ(info.value("ScanID"), "Q1");
    EXPECT_EQ(info.value("ScanMode").toLongLong(), 5);
    EXPECT_EQ(run("plistutil", {"-i", args[1], "-f", "xml"}), 0);
    const QVariantMap summary = qv::plist::readPlist(args[1]).toMap();
    EXPECT_EQ(summary.size(), 11);
    EXPECT_EQ(summary.value("DocType").toMap().value("DocumentCount").toLongLong(), 1);
    EXPECT_EQ(summary.value("FileType").toMap().value("HasPDFFile").toLongLong(), 1);
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "1");

    letStandInsSpeak();
    EXPECT_EQ(answers.codes("QMCancelClose_RE"), QList<qint64>{0});
    const QVariantMap finished = waitFor(*dev, "SCAN_REGISTER_FINISHED");
    EXPECT_EQ(finished.value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(finished.value("CANCEL").toLongLong(), 1);
    EXPECT_EQ(finished.value("QMCLOSEINFO").toMap().value("Closed"), "by user");
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "0");
    EXPECT_FALSE(QFileInfo::exists(stored()));
}

// A reopen ends the running quick menu without ending the scan and starts it again with the same
// start files, the cloud switch rewritten; the new quick menu's close ends the scan.
TEST_F(HandOff, AReopenedQuickMenuStartsAgainWithTheSameStartFiles) {
    const QString go2 = dir + "/go2";
    const QString script = dir + "/QMReopen.plist";
    // The first quick menu says when it has read its script, which the second one reads afresh.
    Answers read({"HandOffScriptRead"});
    standIn("QMReopen", suiteId(".ActionPicker"),
            {QVariantMap{{"post", "HandOffScriptRead"}}, QVariantMap{{"waitFor", go}},
             QVariantMap{{"post", "QMReopen"}, {"userInfo", QVariantMap{{"IsUseAI", 1}}}},
             QVariantMap{{"waitFor", dir + "/never"}, {"timeout", 60000}}});
    start();
    auto dev = daemon(scanMessages("R1", {{"ScanMode", 5}, {"ExtAppPath", "ActionPicker"}}));
    ASSERT_FALSE(waitFor(*dev, "SCAN_REGISTER_APPLAUNCHED").isEmpty());
    const QStringList first = startedWith("QMReopen");
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(qv::plist::readPlist(first[1]).toMap().value("IsUseAI").toLongLong(), 0);
    // The quick menu started again reads a script that closes.
    ASSERT_EQ(read.codes("HandOffScriptRead").size(), 1);
    qv::plist::writePlist(script,
                          QVariantList{QVariantMap{{"waitFor", go2}}, QVariantMap{{"post", "QMClose"}},
                                       QVariantMap{{"exit", 0}}},
                          qv::plist::Format::Xml);
    letStandInsSpeak();
    const QStringList second = startedWith("QMReopen", 30000, 1);
    EXPECT_EQ(second, first);
    EXPECT_EQ(qv::plist::readPlist(first[1]).toMap().value("IsUseAI").toLongLong(), 1);
    ASSERT_TRUE(waitUntil([&] { return withAction(dev->records(), "SCAN_REGISTER_APPLAUNCHED").size() == 2; },
                          30000));
    EXPECT_TRUE(withAction(dev->records(), "SCAN_REGISTER_FINISHED").isEmpty())
        << "the first end is the reopen's";
    writeFile(go2, "");
    const QVariantMap finished = waitFor(*dev, "SCAN_REGISTER_FINISHED");
    EXPECT_EQ(finished.value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(finished.value("CANCEL").toLongLong(), 0);
}

// The user's choice: an invalid one is refused before the scan changes; a valid one is answered,
// remembered and the scan handed back to the chosen application, which the daemon's answer follows.
TEST_F(HandOff, TheQuickMenusChoiceIsCheckedAnsweredRememberedAndCarriedOut) {
    const QString viewer = helperAs("Viewer");
    registry.insert("test.viewer",
                    QJsonObject{{"executable", viewer}, {"arguments", QJsonArray{"--record", record}}});
    const QVariantMap handOff{{"ScanMode", 5}, {"ExtAppPath", "ActionPicker"}};
    QVariantMap bad = scanInfo("Q2", handOff);
    bad.insert("ScanMode", 1);
    bad.remove("NotRegisterToDazu");
    bad.insert("ExtAppPath", viewer);
    QVariantMap choice = scanInfo("Q2", handOff);
    choice.insert("LastContent", 1);
    choice.insert("SendContentCount", 1);
    for (const auto& [k, v] :
         std::initializer_list<std::pair<const char*, QVariant>>{{"ScanMode", 1},
                                                                 {"ExtAppPath", viewer},
                                                                 {"ExtAppName", "Viewer"},
                                                                 {"ExtAppExportFormat", 1},
                                                                 {"DocType", 1},
                                                                 {"Application Type", 1},
                                                                 {"Application Bundle", "test.viewer"},
                                                                 {"Application Name", "Viewer"},
                                                                 {"Application Location", viewer}})
        choice.insert(k, v);
    standIn("QMChoice", suiteId(".ActionPicker"),
            {QVariantMap{{"waitFor", go}}, QVariantMap{{"post", "QMDoExtApp"}, {"userInfo", bad}},
             QVariantMap{{"expect", "QMDoExtApp_RE"}},
             QVariantMap{{"post", "QMDoExtApp"}, {"userInfo", choice}},
             QVariantMap{{"expect", "QMDoExtApp_RE"}}, QVariantMap{{"post", "QMClose"}},
             QVariantMap{{"exit", 0}}});
    start();
    // The quick menu's settings file, which the engine only updates (the engine's home is not the
    // test program's: its folder is worked out as the engine does).
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME", user.home + "/.config");
    const QString settingsPath =
        config + '/' + QString::fromStdString(qv::paths::lastPathComponent(qv::paths::preferencesDir())) +
        "/jp.co.quelt.NEWQMSetting.plist";
    QDir().mkpath(QFileInfo(settingsPath).path());
    ASSERT_TRUE(qv::plist::writePlist(settingsPath, QVariantMap{{"Other", "kept"}}, qv::plist::Format::Xml));
    Answers answers({"QMDoExtApp_RE"});
    auto dev = daemon(scanMessages("Q2", handOff));
    waitFor(*dev, "SCAN_REGISTER_APPLAUNCHED");
    letStandInsSpeak();
    EXPECT_EQ(answers.codes("QMDoExtApp_RE", 2), (QList<qint64>{1, 0}));
    // The choice went to the viewer with the stored file, and the daemon heard the end once.
    const QStringList viewed = startedWith("Viewer");
    ASSERT_EQ(viewed.size(), 1);
    EXPECT_EQ(viewed[0], stored());
    EXPECT_EQ(run("cmp", {fixture, viewed[0]}), 0);
    const QVariantMap finished = waitFor(*dev, "SCAN_REGISTER_FINISHED");
    EXPECT_EQ(finished.value("ERROR_CODE").toLongLong(), 0);
    EXPECT_EQ(finished.value("CANCEL").toLongLong(), 0);
    EXPECT_EQ(finished.value("FINISHEDINFO").toMap().value("ExtAppName"), "Viewer");
    waitUntil([&] { return false; }, 1500);
    EXPECT_EQ(withAction(dev->records(), "SCAN_REGISTER_FINISHED").size(), 1);
    // The stored content records the chosen application, and the home application hears of it.
    ASSERT_TRUE(waitUntil(
        [&] { return !withAction(homeApp->records(), "ACTION_CONTENT_INFO_CHANGE").isEmpty(); }, 10000));
    const QVariantMap change = withAction(homeApp->records(), "ACTION_CONTENT_INFO_CHANGE").front().toMap();
    EXPECT_EQ(change.value("ISARRAY"), true);
    EXPECT_EQ(change.value("INFO").toList().size(), 1);
    EXPECT_EQ(sql("SELECT extAppPath FROM ScanInfo"), viewer);
    const QVariantMap remembered = qv::plist::readPlist(settingsPath).toMap();
    EXPECT_EQ(remembered.value("Other"), "kept");
    EXPECT_EQ(remembered.value("LastConnect App Info").toMap().value("Application Bundle"), "test.viewer");
    EXPECT_EQ(remembered.value("App Launch Info").toMap().value("Document").toStringList(),
              QStringList{"test.viewer"});
}

// A quick menu that is already running, cannot start or is not there ends the scan.
// (Each test's quick menu runs under a name of its own: a second one of the same name counts as
// already running, whichever test started it.)
TEST_F(HandOff, AQuickMenuThatCannotRunEndsTheScan) {
    const QString busy = standIn("QMBusy", suiteId(".ActionPicker"), {QVariantMap{{"exit", 0}}});
    start();
    QProcess running;
    running.start(busy, {"--stay"});
    ASSERT_TRUE(running.waitForStarted());
    ASSERT_TRUE(running.waitForReadyRead(10000));
    auto first = daemon(scanMessages("Q3", {{"ScanMode", 5}, {"ExtAppPath", "ActionPicker"}}));
    EXPECT_EQ(waitFor(*first, "SCAN_REGISTER_FINISHED").value("ERROR_CODE").toLongLong(), 35);
    EXPECT_TRUE(withAction(first->records(), "SCAN_REGISTER_APPLAUNCHED").isEmpty());
    EXPECT_TRUE(startedWith("QMBusy", 0).isEmpty()) << "no second quick menu";
    running.kill();
    running.waitForFinished();

    // A quick menu that never comes up: looked for during the start's wait, then given up.
    engine.reset();
    homeApp.reset();
    const QString picker = dir + "/QMMissing";
    writeFile(picker, "not a program");
    registry = {};
    registry.insert(suiteId(".ActionPicker"), QJsonObject{{"executable", picker}});
    start();
    QElapsedTimer waited;
    waited.start();
    auto second = daemon(scanMessages("Q4", {{"ScanMode", 5}, {"ExtAppPath", "ActionPicker"}}));
    EXPECT_EQ(waitFor(*second, "SCAN_REGISTER_FINISHED", 60000).value("ERROR_CODE").toLongLong(), 35);
    EXPECT_GE(waited.elapsed(), 4000) << "given up only after the wait";
    EXPECT_TRUE(withAction(second->records(), "SCAN_REGISTER_APPLAUNCHED").isEmpty());
    // Without the earlier quick menu installed, an empty path names nothing to start.
    auto third = daemon(scanMessages("Q5", {{"ScanMode", 5}, {"ExtAppPath", ""}}));
    EXPECT_EQ(waitFor(*third, "SCAN_REGISTER_FINISHED").value("ERROR_CODE").toLongLong(), 38);
}

// The quick menu's image processing: the third slot of the image-processing server, played by a
// scripted peer that answers the run's start with the replies of the case; the quick menu hears the
// outcome, and each run starts afresh.
TEST_F(HandOff, TheImageProcessingRunSavesItsContentsAndReportsItsOutcome) {
    const QString replies = dir + "/replies.plist";
    const QString monitor = dir + "/QvhImgMonitor";
    writeFile(monitor,
              QStringLiteral("#!/bin/sh\n[ \"$1\" = 7 ] || exit 3\n"
                             "exec %1 --name QVXPC_PROCESS_IMGPROCESS_DB3 --on '*[EventID=smsi] sendfile "
                             "QVXPC_PROCESS_DBREGISTE %2' --on '*[EventID=smei] exit'\n")
                  .arg(qv::testing::busPeerAs("QvhImgMonitor"), replies)
                  .toUtf8());
    QFile::setPermissions(monitor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString base =
        qEnvironmentVariable("XDG_RUNTIME_DIR") + "/quvindra/Quelt/Quvindra Zove/Extension/Temp";
    const QString settings = base + "/isv-settings.plist";
    standIn("QMImage", suiteId(".ActionPicker"),
            {QVariantMap{{"waitFor", go}},
             QVariantMap{{"post", "QMDoImgProcess"},
                         {"userInfo", QVariantMap{{"QvhImgScanSettingsForISV", settings}}}},
             QVariantMap{{"expect", "QMDoImgProcess_RE"}}, QVariantMap{{"post", "QMClose"}},
             QVariantMap{{"exit", 0}}});
    QProcessEnvironment env;
    env.insert("QVH_IMGMONITOR_PATH", monitor);
    {
        const QString file = dir + "/registry.json";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(registry).toJson());
        f.close();
        env.insert("QV_LAUNCH_REGISTRY", file);
        engine = std::make_unique<Engine>(user, env);
        ASSERT_TRUE(engine->serving());
        homeApp = qv::reg::testing::homeListener();
        ASSERT_TRUE(homeApp->ready());
    }
    // The run's contents as the server describes them, saved into the folder of their profile.
    const QString out = dir + "/processed";
    QDir().mkpath(out);
    const QString isvProfile = dir + "/isv-profile.plist";
    qv::plist::writePlist(
        isvProfile,
        QVariantMap{{"Save Folder", out}, {"Document Settings", QVariantMap{{"CustomFigure", -1}}}},
        qv::plist::Format::Xml);
    const auto pageResult = [&](const QString& title, bool withImage) {
        const QString image = dir + '/' + title + "-image.pdf";
        if (withImage) writeFile(image, kOnePagePdf);
        const QString path = dir + '/' + title + ".plist";
        qv::plist::writePlist(
            path,
            QVariantMap{{"ACTION", "SCAN"},
                        {"ScanID", "T"},
                        {"ContentType", 1},
                        {"ScanFormat", 1},
                        {"Title", title},
                        {"ProfileSetting", isvProfile},
                        {"OcrLanguage", 9999},
                        {"ScanDataArray", QVariantList{QVariantMap{{"ImgPath", image}, {"TotalPage", 1}}}}},
            qv::plist::Format::Xml);
        return path;
    };
    const auto reply = [](const QVariantMap& dict) {
        return QVariantMap{{"EventClass", "spec"},
                           {"EventID", "spsf"},
                           {"spck", QVariantMap{{"QVBUSPEER_ARCHIVE", "NSDictionary"}, {"DICT", dict}}}};
    };
    struct Case {
        const char* what;
        QVariantList replies;
        qint64 code;
        QStringList saved;
    } cases[] = {
        {"two contents and the last page",
         {reply({{"ENDSTATUS", 0}, {"LASTPAGE", 0}, {"PAGERESULTPATH", pageResult("One", true)}}),
          reply({{"ENDSTATUS", 0}, {"LASTPAGE", 0}, {"PAGERESULTPATH", pageResult("Two", true)}}),
          reply({{"ENDSTATUS", 0}, {"LASTPAGE", 1}})},
         0,
         {"One.pdf", "Two.pdf"}},
        {"a save that fails takes the saved files back",
         {reply({{"ENDSTATUS", 0}, {"LASTPAGE", 0}, {"PAGERESULTPATH", pageResult("Three", true)}}),
          reply({{"ENDSTATUS", 0}, {"LASTPAGE", 0}, {"PAGERESULTPATH", pageResult("Four", false)}}),
          reply({{"ENDSTATUS", 0}, {"LASTPAGE", 1}})},
         49,
         {"One.pdf", "Two.pdf"}},
        {"the server's error status", {reply({{"ENDSTATUS", 5}})}, 5, {"One.pdf", "Two.pdf"}},
        {"no end status", {reply({{"LASTPAGE", 1}})}, 49, {"One.pdf", "Two.pdf"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qv::plist::writePlist(replies, c.replies, qv::plist::Format::Xml);
        QFile::remove(go);
        Answers answers({"QMDoImgProcess_RE"});
        auto dev = daemon(
            scanMessages(QStringLiteral("T%1").arg(n++), {{"ScanMode", 5}, {"ExtAppPath", "ActionPicker"}}));
        ASSERT_FALSE(waitFor(*dev, "SCAN_REGISTER_APPLAUNCHED").isEmpty());
        QDir().mkpath(base);
        qv::plist::writePlist(settings, QVariantMap{{"Mode", 1}}, qv::plist::Format::Xml);
        letStandInsSpeak();
        EXPECT_EQ(answers.codes("QMDoImgProcess_RE"), QList<qint64>{c.code});
        EXPECT_EQ(names(out), c.saved);
        EXPECT_EQ(waitFor(*dev, "SCAN_REGISTER_FINISHED").value("ERROR_CODE").toLongLong(), 0);
        // The next scan's quick menu starts once this one has gone: a second one is never started.
        ASSERT_TRUE(waitUntil([] { return QVXPCService::findProcessID("QMImage") <= 0; }, 30000));
    }
}

// A plug-in that takes an export-result plist gets the one plist, in a hand-over folder of its own.
TEST_F(HandOff, APlugInWithAResultFileGetsTheScansPlist) {
    const QString plugIn = standIn("DirSaveLauncher", QLatin1String(qv::kFolderLauncherBundleId),
                                   {QVariantMap{{"waitFor", go}}, QVariantMap{{"exit", 0}}});
    start();
    const QString settings = dir + "/sdk-settings.plist";
    qv::plist::writePlist(settings, QVariantMap{{"ScanSettings", QVariantMap{{"Resolution", 300}}}},
                          qv::plist::Format::Xml);
    auto dev = daemon(scanMessages("P9", {{"ScanMode", 2},
                                          {"ExtAppPath", plugIn},
                                          {"Wait", 1},
                                          {"ExtAppResultFileType", 1},
                                          {"SDKScanSettingsPath", settings}}));
    const QStringList args = startedWith("DirSaveLauncher");
    ASSERT_EQ(args.size(), 1);
    EXPECT_TRUE(args[0].endsWith("/ExportResult.plist")) << args[0].toStdString();
    EXPECT_EQ(run("plistutil", {"-i", args[0], "-f", "xml"}), 0);
    letStandInsSpeak();
    EXPECT_EQ(waitFor(*dev, "SCAN_REGISTER_FINISHED").value("ERROR_CODE").toLongLong(), 0);
    // The hand-over goes with the plug-in.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(args[0]); }, 10000));
}

// An office scan goes to its helper with a result plist naming the scanned PDF and the document to
// make of it in the save folder. The helper's report decides the end: documents made are
// registered with their files; nothing made, a document outside the folder it was given, or a
// cancel register nothing; a document that cannot be registered is reported to the daemon as 10.
TEST_F(HandOff, AnOfficeScanEndsWithItsHelpersDocumentsRegistered) {
    struct Case {
        const char* what;
        int contentType;
        const char* report;   // "made", "none", "outside", "no document", "cancel"
        qint64 code;          // the daemon's final answer; -1: the registration error
        const char* contents; // rows of the store afterwards
    } cases[] = {
        {"a document made", 1, "made", 0, "1"},
        {"a receipt's document", 3, "made", 0, "2"},
        {"nothing made", 1, "none", 35, "2"},
        {"a document outside its folder", 1, "outside", 35, "2"},
        {"cancelled in the helper", 1, "cancel", 0, "2"},
        {"a document the helper did not write", 1, "no document", -1, "2"},
    };
    const QString report = dir + "/report.plist";
    const QString outside = dir + "/elsewhere.docx";
    QString before = "0";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.reset();
        homeApp.reset();
        QFile::remove(go);
        QFile::remove(record);
        QFile::remove(report);
        registry = {};
        const bool cancel = QByteArray(c.report) == "cancel";
        const QString name = cancel ? "WordCancelClose" : "WordDoChange";
        standIn("WordBridge", suiteId(".WordBridge"),
                {QVariantMap{{"waitFor", go}}, QVariantMap{{"post", name}, {"userInfoFile", report}},
                 QVariantMap{{"expect", name + "_RE"}}, QVariantMap{{"exit", 0}}});
        start();
        Answers answers({name + "_RE"});
        const QString id = QStringLiteral("O%1").arg(n++);
        auto dev =
            daemon(scanMessages(id, {{"ScanFormat", 7}, {"ScanMode", 0}, {"ContentType", c.contentType}}));
        const QVariantMap launched = waitFor(*dev, "SCAN_REGISTER_APPLAUNCHED");
        EXPECT_EQ(launched.value("AppName"), "OfficeChangeLaunch");
        EXPECT_EQ(launched.value("AppBundleID"), suiteId(".WordBridge"));
        const QStringList args = startedWith("WordBridge");
        ASSERT_FALSE(args.isEmpty());
        const QString plist = args.last();
        EXPECT_EQ(run("plistutil", {"-i", plist, "-f", "xml"}), 0);
        const QVariantMap handed = qv::plist::readPlist(plist).toMap();
        EXPECT_EQ(handed.value("LaunchMode").toLongLong(), 6);
        const QVariantList files = handed.value("Files").toList();
        ASSERT_EQ(files.size(), 1);
        const QString src = files[0].toMap().value("SrcPath").toString();
        const QString des = files[0].toMap().value("DesPath").toString();
        EXPECT_EQ(run("cmp", {fixture, src}), 0) << "the scanned PDF is handed over";
        EXPECT_EQ(des, home + "/Bill.docx");
        EXPECT_FALSE(QFileInfo::exists(des));
        EXPECT_EQ(sql("SELECT count(*) FROM Content"), before)
            << "nothing is registered before the helper reports";

        QVariantMap userInfo;
        const QByteArray kind = c.report;
        if (kind == "made" || kind == "outside") {
            const QString made = kind == "made" ? des : outside;
            writeFile(made, "a document made of the scan");
            userInfo = {{"ErrorCode", 0},
                        {"FilesDic", QVariantList{QVariantMap{{"SrcPath", src}, {"DesPath", made}}}}};
        } else if (kind == "no document") {
            userInfo = {{"ErrorCode", 0}, {"FilesDic", QVariantList{QVariantMap{{"SrcPath", src}}}}};
        } else if (kind == "none") {
            userInfo = {{"ErrorCode", 1}};
        }
        ASSERT_TRUE(qv::plist::writePlist(report, userInfo, qv::plist::Format::Xml));
        // A report from any other process is not the helper's.
        if (kind == "made")
            qv::notify::postNotification(
                name, {{"ErrorCode", 0},
                       {"FilesDic", QVariantList{QVariantMap{{"SrcPath", src}, {"DesPath", fixture}}}}});
        letStandInsSpeak();
        EXPECT_EQ(answers.codes(name + "_RE"), QList<qint64>{0});
        if (c.code < 0) {
            const QVariantMap error = waitFor(*dev, "SCAN_REGISTER_ERROR");
            EXPECT_EQ(error.value("ERROR_CODE").toLongLong(), 10);
            waitUntil([] { return false; }, 1000);
            EXPECT_TRUE(withAction(dev->records(), "SCAN_REGISTER_FINISHED").isEmpty())
                << "a failed registration never ends as a success";
        } else {
            const QVariantMap finished = waitFor(*dev, "SCAN_REGISTER_FINISHED");
            EXPECT_EQ(finished.value("ERROR_CODE").toLongLong(), c.code);
        }
        EXPECT_EQ(sql("SELECT count(*) FROM Content"), c.contents);
        if (kind == "made") {
            // Registered as a document with the helper's file, where it made it; its PDF is gone.
            EXPECT_EQ(sql("SELECT fileName FROM Content ORDER BY Z_PK DESC LIMIT 1"), "Bill.docx");
            EXPECT_EQ(sql("SELECT Z_ENT = (SELECT Z_ENT FROM Content ORDER BY Z_PK LIMIT 1) FROM Content "
                          "ORDER BY Z_PK DESC LIMIT 1"),
                      "1");
            EXPECT_FALSE(QFileInfo::exists(src));
            // The home application hears of the content on its own message, which may come after
            // the daemon's.
            waitFor(*homeApp, "ACTION_SCAN_FILE_ADD");
            const QVariantList added =
                qv::reg::testing::withAction(homeApp->records(), "ACTION_SCAN_FILE_ADD");
            ASSERT_EQ(added.size(), 1) << "announced once, with the registered content";
            EXPECT_EQ(added[0].toMap().value("INFO").toList().size(), 1);
            QFile::remove(des);
        } else {
            EXPECT_TRUE(QFileInfo::exists(src)) << "a scan made into no document keeps its PDF";
            EXPECT_TRUE(withAction(homeApp->records(), "ACTION_SCAN_FILE_ADD").isEmpty());
        }
        if (kind == "outside") EXPECT_TRUE(QFileInfo::exists(outside));
        before = c.contents;
    }
}

// A scan saved as files only that the quick menu's user keeps in the library: its contents are
// registered (into the home folder for scan mode 0, where the chosen folder has them for mode 6),
// announced once and the scan handed on; a content whose file has gone answers 10 and registers
// nothing.
TEST_F(HandOff, AScanSavedAsFilesIsRegisteredWhenTheQuickMenuKeepsItInTheLibrary) {
    const QString saved = user.documents + "/Saved";
    const QString other = user.documents + "/Other";
    struct Case {
        const char* what;
        qint64 mode;
        QString folder; // the chosen save folder
        QString placed; // where the content's file is afterwards; empty: nothing registered
        bool fileGone;  // the saved file is removed before the choice
        qint64 answer;
        const char* contents;
    } cases[] = {
        {"into the home folder", 0, saved, home + "/Bill.pdf", false, 0, "1"},
        {"into a new folder", 6, other, other + "/Bill.pdf", false, 0, "2"},
        {"its file gone", 0, saved, "", true, 10, "2"},
    };
    QDir().mkpath(saved);
    QDir().mkpath(other);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.reset();
        homeApp.reset();
        QFile::remove(go);
        QFile::remove(record);
        registry = {};
        const QString id = QStringLiteral("K%1").arg(n++);
        const QVariantMap handOff{{"ScanMode", 5},
                                  {"ExtAppPath", "ActionPicker"},
                                  {"NotRegisterToDazu", 1},
                                  {"SaveFolderPath", saved}};
        QVariantMap choice = scanInfo(id, handOff);
        choice.insert("ScanMode", c.mode);
        choice.insert("NotRegisterToDazu", 0);
        choice.insert("SaveFolderPath", c.folder);
        standIn(QStringLiteral("QMKeep%1").arg(n), suiteId(".ActionPicker"),
                {QVariantMap{{"waitFor", go}}, QVariantMap{{"post", "QMDoExtApp"}, {"userInfo", choice}},
                 QVariantMap{{"expect", "QMDoExtApp_RE"}}, QVariantMap{{"post", "QMClose"}},
                 QVariantMap{{"exit", 0}}});
        start();
        Answers answers({"QMDoExtApp_RE"});
        const QString before = sql("SELECT count(*) FROM Content");
        auto dev = daemon(scanMessages(id, handOff));
        waitFor(*dev, "SCAN_REGISTER_APPLAUNCHED");
        ASSERT_EQ(run("cmp", {fixture, saved + "/Bill.pdf"}), 0) << "saved as a file at scan time";
        EXPECT_EQ(sql("SELECT count(*) FROM Content"), before);
        if (c.fileGone) QFile::remove(saved + "/Bill.pdf");
        letStandInsSpeak();
        EXPECT_EQ(answers.codes("QMDoExtApp_RE"), QList<qint64>{c.answer});
        const QVariantMap finished = waitFor(*dev, "SCAN_REGISTER_FINISHED");
        EXPECT_EQ(finished.value("ERROR_CODE").toLongLong(), 0);
        EXPECT_EQ(sql("SELECT count(*) FROM Content"), c.contents);
        QVariantList added = withAction(homeApp->records(), "ACTION_SCAN_FILE_ADD");
        if (c.placed.isEmpty()) {
            EXPECT_TRUE(added.isEmpty());
            continue;
        }
        EXPECT_EQ(run("cmp", {fixture, c.placed}), 0);
        EXPECT_FALSE(QFileInfo::exists(saved + "/Bill.pdf")) << "one file, where the choice put it";
        EXPECT_EQ(sql("SELECT fileName FROM Content ORDER BY Z_PK DESC LIMIT 1"), "Bill.pdf");
        // The home application hears of the content on its own message, which may come after the
        // daemon's.
        waitFor(*homeApp, "ACTION_SCAN_FILE_ADD");
        added = withAction(homeApp->records(), "ACTION_SCAN_FILE_ADD");
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(added[0].toMap().value("INFO").toList().size(), 1);
        QFile::remove(c.placed);
    }
}
