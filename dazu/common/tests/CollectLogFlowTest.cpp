// The two collection flows offscreen: confirmations and results through a recording alert presenter,
// the administrator prompt through a runner of the test, the folder panel scripted, the collector
// scripted; the archives checked with unzip.
#include "CollectLogSupport.h"

#include "dazu/common/AlertofHelp.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/Modules/collectLog/QVHCollectLog.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/volumes/Volumes.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

using namespace qv::dazu;
using namespace collectlog_test;
namespace auth = qv::authorization;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazucommon_collectlog_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
QApplication* const kApp = app();

// Records every alert with whether the window still showed the busy sheet, and answers the first
// button (or the one set).
class Presenter : public qv::appkit::RecordingAlertPresenter {
public:
    Presenter() : RecordingAlertPresenter({}, 0) {}
    void showSheet(QWidget* window, const qv::appkit::Alert& alert, std::function<void(int)> done) override {
        busyDuring << (QVHSpinProgressIndicator::shared().currentToken(window) != 0);
        RecordingAlertPresenter::showSheet(window, alert, std::move(done));
    }
    QStringList keys() const {
        QStringList k;
        for (const auto& a : alerts())
            k << a.key;
        return k;
    }
    QList<bool> busyDuring;
};

class CollectFlow : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        ASSERT_TRUE(dir.isValid());
        presenter = new Presenter;
        qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(presenter));
        routesLocalizer() = [](const QString& key) { return key + QStringLiteral(" text"); };
        resetCollectLogEnvironment();
        collectLogEnvironment().toolTimeoutSeconds = [] { return 60; };
        collectLogEnvironment().temporaryFolders = [this] {
            return QStringList{dir.filePath(QStringLiteral("tmp"))};
        };
        collectLogEnvironment().temporaryItemsFolder = [this] {
            return dir.filePath(QStringLiteral("tmp/TemporaryItems"));
        };
        QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
        collector = std::make_unique<ScriptedCollector>(dir.path());
        collector->set({QStringLiteral("1.file=system.txt:system"),
                        QStringLiteral("0.dir=Quvindra Config Files"),
                        QStringLiteral("0.file=user.txt:user")});
        QVHCollectLog::reset();
        runner = std::make_shared<DirectRunner>();
        auto& h = QVHCollectLog::hooks();
        h.makeRunner = [this] { return runner; };
        h.sendWndState = [this](qint64 state) { windowStates << state; };
        h.chooseFolder = [this](QWidget*, const QString& start, const QString& prompt,
                                std::function<void(std::optional<QString>)> done) {
            panelStarts << start;
            panelPrompts << prompt;
            done(chosen);
        };
        h.panelStartFolder = [this] { return dir.path(); };
        CollectLogDelegate& d = h.delegate;
        d.reachable = true;
        d.localContryCode = [] { return QStringLiteral("DE"); };
        d.updateViewCTLForLogPrivacy = [this](const QString& country) {
            countries << country;
            return &privacyView;
        };
        d.isScanInvalid = [this] { return scanInvalid; };
        d.clearScanInvalid = [this] { scanInvalid = false; };
        d.showInquiryAlert = [this](const QString& archive) { readyArchives << archive; };
        d.changeResidentAppObserverByCollectLog = [this](bool start) { residentWatch << start; };
        chosen = dir.filePath(QStringLiteral("dest"));
        QDir().mkpath(*chosen);
        window.resize(400, 300);
        window.show();
        writeSettings();
    }
    void TearDown() override {
        ASSERT_TRUE(waitUntil([] { return !QVHCollectLog::isRunning(); }));
        collector.reset();
        QVHCollectLog::reset();
        resetCollectLogEnvironment();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    // The suite's settings files in the private home's preferences folder.
    void writeSettings() {
        const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
        QDir().mkpath(prefs);
        qv::plist::writePlist(
            prefs + QStringLiteral("/jp.co.quelt.QuvindraDazuQCloudInfo.plist"),
            QVariantMap{{QStringLiteral("Region"), QStringLiteral("EU")},
                        {QStringLiteral("AccessToken"), QStringLiteral("tok-123")},
                        {QStringLiteral("Account"),
                         QVariantMap{{QStringLiteral("Mail"), QStringLiteral("a@b.example")}}},
                        {QStringLiteral("Servers"),
                         QVariantList{QVariantMap{{QStringLiteral("Password"), QStringLiteral("pw")}}}}},
            qv::plist::Format::Binary);
        qv::plist::writePlist(prefs + QStringLiteral("/jp.quelt.Quvindra.R10U10.plist"),
                              QVariantMap{{QStringLiteral("Last Connected Devices"), qint64(17)}},
                              qv::plist::Format::Xml);
        writeFile(prefs + QStringLiteral("/other.program.plist"), "not ours");
    }
    // Runs the flow to its end: the result alert or the ready message.
    void runLog(const QString& detail = {}, int type = 0) {
        QVHCollectLog::collectLog(&window, detail, type);
        ASSERT_TRUE(waitUntil([] { return !QVHCollectLog::isRunning(); }, 60000));
        // The recording presenter answers a message on the next turn of the event loop.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QString archive() const { return QVHCollectLog::savePath() + QStringLiteral(".zip"); }
    QString folderName() const { return QFileInfo(QVHCollectLog::savePath()).fileName(); }
    QByteArray member(const QString& name) const {
        return runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), archive(), folderName() + u'/' + name})
            .output;
    }
    QStringList members() const {
        const QByteArray listing =
            runTool(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive()}).output;
        return QString::fromUtf8(listing).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    Presenter* presenter = nullptr;
    std::unique_ptr<ScriptedCollector> collector;
    std::shared_ptr<DirectRunner> runner;
    std::optional<QString> chosen;
    QWidget window;
    QWidget privacyView;
    bool scanInvalid = true;
    QList<qint64> windowStates;
    QStringList panelStarts, panelPrompts, countries, readyArchives;
    QList<bool> residentWatch;
};

const QString kInquiryName = QStringLiteral("jp.co.quelt.QuvindraDazuInquiryFile.txt");

} // namespace

TEST_F(CollectFlow, LogFlowPacksEverythingIntoOneArchive) {
    const QString detail = QStringLiteral("Scanner st\u00f6rt \u2013 \u7d19\u8a70\u307e\u308a");
    runLog(detail, 0);
    ASSERT_EQ(presenter->keys(), QStringList{QLatin1String(CollectLogText::privacy)});
    EXPECT_EQ(presenter->alerts().front().accessory.data(), &privacyView);
    EXPECT_EQ(countries, QStringList{QStringLiteral("DE")});
    EXPECT_EQ(panelPrompts,
              QStringList{QStringLiteral("IDS_RightClickMenu_File_OutputCardInfo_OpenPanel_prompt text")});
    EXPECT_EQ(runner->checks.load(), 1);
    EXPECT_EQ(runner->collections.load(), 1);
    ASSERT_EQ(readyArchives, QStringList{archive()});
    EXPECT_TRUE(QVHCollectLog::savePath().startsWith(*chosen + QStringLiteral("/QuvindraDazu")));
    EXPECT_FALSE(QFileInfo::exists(QVHCollectLog::savePath())); // moved into the archive

    const ToolRun test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive()});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    const QStringList names = members();
    for (const QString& expected :
         {kInquiryName, QStringLiteral("TemporaryFileListInfo.txt"), QStringLiteral("system.txt"),
          QStringLiteral("user.txt"),
          QStringLiteral("Quvindra Config Files/jp.co.quelt.QuvindraDazuQCloudInfo.plist"),
          QStringLiteral("Quvindra Config Files/jp.quelt.Quvindra.R10U10.plist")})
        EXPECT_TRUE(names.contains(folderName() + u'/' + expected)) << expected.toStdString() << "\n"
                                                                    << names.join(u'\n').toStdString();
    EXPECT_FALSE(names.join(u'\n').contains(QStringLiteral("other.program")));
    EXPECT_EQ(member(kInquiryName), detail.toUtf8());
    EXPECT_EQ(member(QStringLiteral("system.txt")), "system");

    // The cloud file's secrets and account data are masked; the rest is as stored.
    const QVariant cloud = qv::plist::fromPlistData(
        member(QStringLiteral("Quvindra Config Files/jp.co.quelt.QuvindraDazuQCloudInfo.plist")));
    const QVariantMap map = cloud.toMap();
    EXPECT_EQ(map.value(QStringLiteral("Region")).toString(), QStringLiteral("EU"));
    EXPECT_EQ(map.value(QStringLiteral("AccessToken")).toString(), QStringLiteral("********"));
    EXPECT_EQ(map.value(QStringLiteral("Account")).toString(), QStringLiteral("********"));
    EXPECT_EQ(map.value(QStringLiteral("Servers"))
                  .toList()
                  .value(0)
                  .toMap()
                  .value(QStringLiteral("Password"))
                  .toString(),
              QStringLiteral("********"));
    EXPECT_FALSE(member(QStringLiteral("Quvindra Config Files/jp.co.quelt.QuvindraDazuQCloudInfo.plist"))
                     .contains("tok-123"));

    // The resident watch went on and came back; the success message leaves the scan block to it.
    EXPECT_EQ(residentWatch, (QList<bool>{true, false}));
    EXPECT_TRUE(windowStates.isEmpty());
}

TEST_F(CollectFlow, CollectorResultsLeadToTheirMessages) {
    struct Case {
        QStringList script;
        const char* key; // none: the ready message
    };
    const QList<Case> cases = {
        {{QStringLiteral("output=0")}, nullptr},
        {{QStringLiteral("1.output=-124"), QStringLiteral("1.exit=1")}, CollectLogText::volGone},
        {{QStringLiteral("0.output=-34"), QStringLiteral("0.exit=1")}, CollectLogText::outOfDisk},
        {{QStringLiteral("1.output=garbage")}, CollectLogText::failed},
        {{QStringLiteral("0.crash=1")}, CollectLogText::failed},
    };
    for (const Case& c : cases) {
        collector->set(c.script + QStringList{QStringLiteral("0.dir=Quvindra Config Files")});
        presenter->busyDuring.clear();
        residentWatch.clear();
        windowStates.clear();
        readyArchives.clear();
        scanInvalid = true;
        const qsizetype before = presenter->alerts().size();
        runLog();
        const QStringList keys = presenter->keys().mid(before);
        SCOPED_TRACE(c.script.join(u' ').toStdString());
        if (!c.key) {
            EXPECT_EQ(keys.size(), 1);
            EXPECT_EQ(readyArchives.size(), 1);
        } else {
            ASSERT_EQ(keys.size(), 2);
            EXPECT_EQ(keys.last(), QLatin1String(c.key));
            EXPECT_EQ(presenter->alerts().last().buttons, QStringList{QStringLiteral("IDS_TITLE_OK text")});
            EXPECT_TRUE(readyArchives.isEmpty());
            EXPECT_EQ(windowStates, QList<qint64>{0});
            EXPECT_FALSE(scanInvalid);
        }
        EXPECT_EQ(presenter->busyDuring, QList<bool>(presenter->busyDuring.size(), false));
        EXPECT_EQ(residentWatch, (QList<bool>{true, false}));
    }
}

TEST_F(CollectFlow, AuthorizationAnswers) {
    struct Case {
        int status;
        bool alert;
    };
    for (const Case c :
         {Case{auth::errAuthorizationDenied, false}, Case{auth::errAuthorizationCanceled, false},
          Case{auth::errAuthorizationInteractionNotAllowed, false},
          Case{auth::errAuthorizationInternal, true}}) {
        runner->checkStatus = c.status;
        scanInvalid = true;
        windowStates.clear();
        const qsizetype before = presenter->alerts().size();
        runLog();
        const QStringList keys = presenter->keys().mid(before);
        SCOPED_TRACE(c.status);
        EXPECT_EQ(keys.size(), c.alert ? 2 : 1);
        if (c.alert) {
            EXPECT_EQ(keys.last(), QLatin1String(CollectLogText::authorizationErr));
            EXPECT_EQ(presenter->alerts().last().buttons,
                      QStringList{QStringLiteral("IDS_Title_Button_YES text")});
        }
        EXPECT_EQ(windowStates, QList<qint64>{0});
        EXPECT_TRUE(panelStarts.isEmpty());
        EXPECT_TRUE(residentWatch.isEmpty());
    }
    // A reference that cannot be made is an authorisation failure too.
    QVHCollectLog::reset();
    QVHCollectLog::hooks() = [&] {
        auto h = QVHCollectLog::hooks();
        h.makeRunner = [] { return nullptr; };
        h.sendWndState = [this](qint64 s) { windowStates << s; };
        h.chooseFolder = [this](QWidget*, const QString& start, const QString&, auto) {
            panelStarts << start;
        };
        h.delegate.reachable = true;
        return h;
    }();
    windowStates.clear();
    runLog();
    EXPECT_EQ(presenter->keys().last(), QLatin1String(CollectLogText::authorizationErr));
    EXPECT_TRUE(panelStarts.isEmpty());
    // A delegate that cannot be reached: nothing is shown and window state 0 is sent at once.
    QVHCollectLog::hooks().delegate.reachable = false;
    const qsizetype before = presenter->alerts().size();
    windowStates.clear();
    runLog();
    EXPECT_EQ(presenter->alerts().size(), before);
    EXPECT_EQ(windowStates, QList<qint64>{0});
}

TEST_F(CollectFlow, PrivilegedRunCancelledStillCollectsAsTheUser) {
    runner->collectStatus = auth::errAuthorizationCanceled;
    runLog();
    ASSERT_EQ(readyArchives.size(), 1);
    const QStringList names = members();
    EXPECT_TRUE(names.contains(folderName() + QStringLiteral("/user.txt")));
    EXPECT_FALSE(names.contains(folderName() + QStringLiteral("/system.txt")));
}

TEST_F(CollectFlow, CancelsReleaseTheScanBlock) {
    // The confirmation's second button, then the folder panel's cancel.
    presenter->setAnswer(1);
    runLog();
    EXPECT_EQ(windowStates, QList<qint64>{0});
    EXPECT_EQ(runner->checks.load(), 0);
    presenter->setAnswer(0);
    chosen.reset();
    scanInvalid = true;
    runLog();
    EXPECT_EQ(windowStates, (QList<qint64>{0, 0}));
    EXPECT_EQ(runner->checks.load(), 1);
    EXPECT_TRUE(residentWatch.isEmpty());
    // The flag already clear: nothing is sent.
    presenter->setAnswer(1);
    runLog();
    EXPECT_EQ(windowStates.size(), 2);
}

TEST_F(CollectFlow, NoFreeFolderNameEndsAsFailed) {
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));
    collectLogEnvironment().now = [now] { return now; };
    const QString base = *chosen + u'/' + collectDirName(now);
    QDir().mkdir(base);
    for (int i = 1; i <= 100; ++i)
        QDir().mkdir(base + QStringLiteral("_%1").arg(i));
    runLog();
    EXPECT_EQ(presenter->keys().last(), QLatin1String(CollectLogText::failed));
    EXPECT_EQ(runner->collections.load(), 0);
}

TEST_F(CollectFlow, MenuCommandWritesAnEmptyInquiryFile) {
    runLog(QString(), kCollectLogMenuMessageType);
    EXPECT_EQ(presenter->keys().first(), QLatin1String(CollectLogText::privacyOtherDevice));
    ASSERT_EQ(readyArchives.size(), 1);
    EXPECT_TRUE(members().contains(folderName() + u'/' + kInquiryName));
    EXPECT_EQ(member(kInquiryName), QByteArray());
}

TEST_F(CollectFlow, MissingWorkFolderEndsWithoutArchive) {
    writeFile(dir.filePath(QStringLiteral("tmp/TemporaryItems")), "a file where the folder goes");
    runLog(QStringLiteral("text"));
    EXPECT_EQ(presenter->keys().last(), QLatin1String(CollectLogText::failed));
    EXPECT_TRUE(QVHCollectLog::savePath().isEmpty());
    EXPECT_TRUE(QDir(*chosen).entryList({QStringLiteral("*.zip")}, QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/jp.co.quelt.QuvindraDazuInquiryFile.txt")));
    EXPECT_EQ(residentWatch, (QList<bool>{true, false}));
}

TEST_F(CollectFlow, SettingsAlreadyThereAreKeptAndBothPrefixesCopyOnce) {
    const QString prefs = QString::fromStdString(qv::paths::preferencesDir());
    const QString both = QStringLiteral("jp.co.quelt.jp.quelt.Quvindra.Both.plist");
    qv::plist::writePlist(prefs + u'/' + both, QVariantMap{{QStringLiteral("k"), qint64(1)}},
                          qv::plist::Format::Xml);
    collector->set(
        {QStringLiteral("0.dir=Quvindra Config Files"),
         QStringLiteral("0.file=Quvindra Config Files/jp.quelt.Quvindra.R10U10.plist:the collector's")});
    runLog();
    ASSERT_EQ(readyArchives.size(), 1);
    EXPECT_EQ(member(QStringLiteral("Quvindra Config Files/jp.quelt.Quvindra.R10U10.plist")),
              "the collector's");
    EXPECT_EQ(members().filter(both).size(), 1);
}

TEST_F(CollectFlow, InquiryFileFlow) {
    QVHCollectLog::collectInquiryData(&window, false, QStringLiteral("caf\u00e9"), 0);
    ASSERT_TRUE(waitUntil([] { return !QVHCollectLog::isRunning(); }, 60000));
    EXPECT_EQ(presenter->keys().first(), QLatin1String(CollectLogText::inquiryFileConfirm));
    ASSERT_EQ(readyArchives.size(), 1);
    EXPECT_EQ(runner->collections.load(), 0);
    EXPECT_EQ(members(), (QStringList{folderName() + u'/', folderName() + u'/' + kInquiryName}));
    EXPECT_EQ(member(kInquiryName), QByteArray("caf\xc3\xa9"));
    EXPECT_TRUE(residentWatch.isEmpty());

    // No folder made (not writable): the inquiry file is not written anywhere else.
    QFile::setPermissions(*chosen, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const auto savedAccess = qv::volumes::accessCheck();
    qv::volumes::accessCheck() = [](const std::string&, int mode) { return (mode & W_OK) == 0; };
    QVHCollectLog::collectInquiryFile(&window, QStringLiteral("x"));
    ASSERT_TRUE(waitUntil([] { return !QVHCollectLog::isRunning(); }, 60000));
    qv::volumes::accessCheck() = savedAccess;
    EXPECT_EQ(presenter->keys().last(), QLatin1String(CollectLogText::failed));
    EXPECT_TRUE(QVHCollectLog::savePath().isEmpty());
}

TEST_F(CollectFlow, HungCollectorLeavesTheWindowDrawingAndATimeOutEndsIt) {
    const QString started = dir.filePath(QStringLiteral("started"));
    const QString release = dir.filePath(QStringLiteral("release"));
    collector->set({QStringLiteral("0.started=") + started, QStringLiteral("0.hang=") + release,
                    QStringLiteral("0.dir=Quvindra Config Files")});
    QVHCollectLog::collectLog(&window, QString(), 0);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(started); }));
    // The GUI thread runs its timers and paints while the collector hangs; a second start is refused.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        window.repaint();
    });
    timer.start(1);
    EXPECT_TRUE(waitUntil([&] { return ticks >= 5; }));
    EXPECT_NE(QVHSpinProgressIndicator::shared().currentToken(&window), 0u);
    const qsizetype alerts = presenter->alerts().size();
    QVHCollectLog::collectLog(&window, QString(), 0);
    EXPECT_EQ(presenter->alerts().size(), alerts);
    writeFile(release, "go");
    ASSERT_TRUE(waitUntil([] { return !QVHCollectLog::isRunning(); }, 60000));
    EXPECT_EQ(readyArchives.size(), 1);

    // Bounded: the hung collector is ended and the run fails.
    QFile::remove(started);
    collector->set({QStringLiteral("0.started=") + started, QStringLiteral("0.hang=")});
    collectLogEnvironment().toolTimeoutSeconds = [] { return 1; };
    runLog();
    EXPECT_EQ(presenter->keys().last(), QLatin1String(CollectLogText::failed));
    EXPECT_EQ(presenter->busyDuring, QList<bool>(presenter->busyDuring.size(), false));
}

TEST_F(CollectFlow, SettingsCopyIntoAMissingFolderFails) {
    // The collector makes "Quvindra Config Files"; without it every copy fails.
    collector->set({QStringLiteral("0.file=user.txt:user")});
    runLog();
    EXPECT_EQ(presenter->keys().last(), QLatin1String(CollectLogText::failed));
    EXPECT_TRUE(readyArchives.isEmpty());
    EXPECT_EQ(residentWatch, (QList<bool>{true, false}));
}
