// The start checks of Update: which refusal each rule gives, the space the chosen items need, and
// that the home application of another user is never quit.

#include "RKXIdentifiers.h"
#include "RKXUpdateListWndController.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Answers : public qv::appkit::AlertPresenter {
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

const QString kOcr004 = kRKXSuitePrefixLower + QStringLiteral(".DazuOCRPackage004");

class StartChecks : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "RKXUpdater_windows_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        auto presenter = std::make_unique<Answers>();
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        list.homeApplicationFolder = dir.filePath("prefix/QuvindraDazuMain");
        list.freeBytes = [] { return qint64(1) << 40; };
        for (const char* name : {"showDownloadWnd", "NOTIFICATION_SHOW_MANAGERUNINSTALLMSG_WND",
                                 "NOTIFICATION_SHOW_HOMEAPPCLOSEWAITING_WND", "showConsentWnd"})
            tokens.push_back(qv::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const qv::Notification& n) {
                    posted << n.name;
                    if (n.name == u"showDownloadWnd")
                        downloads =
                            n.userInfo.value("object").value<std::vector<std::shared_ptr<RKXDownloadInfo>>>();
                    if (n.name == u"NOTIFICATION_SHOW_HOMEAPPCLOSEWAITING_WND")
                        waitingAsked << n.userInfo.value("object").toBool();
                }));
    }
    void TearDown() override {
        for (auto t : tokens)
            qv::NotificationCenter::defaultCenter().removeObserver(t);
        qv::appkit::AlertPresenter::setCurrent(nullptr);
    }
    static std::shared_ptr<RKXUpdateDetail> item(const QString& id, bool fromUpdate, qint64 actual = 1000,
                                                 qint64 install = 1000) {
        auto d = std::make_shared<RKXUpdateDetail>();
        d->bundleID = id;
        d->title = id.section(u'.', -1);
        d->version = "1.0.0";
        d->isUpdate = true;
        d->isFromUpdateXML = fromUpdate;
        d->numActualSize = actual;
        d->numInstallSize = install;
        return d;
    }
    void installHome(const QString& version) {
        QDir().mkpath(list.homeApplicationFolder + "/Contents");
        qv::plist::writePlist(list.homeApplicationFolder + "/Contents/version.plist",
                              QVariantMap{{"CFBundleShortVersionString", version}}, qv::plist::Format::Xml);
    }
    void offer(const RKXUpdateList& items, int updateCount) {
        RKXUpdateCommonInfo common;
        common.updateSoftCount = updateCount;
        list.setUpdateDetail(RKXTreeNode{}, items, common);
    }

    QTemporaryDir dir;
    RKXUpdateListWndController list;
    Answers* alerts = nullptr;
    std::vector<qv::ObserverToken> tokens;
    QStringList posted;
    QList<bool> waitingAsked;
    std::vector<std::shared_ptr<RKXDownloadInfo>> downloads;
};

TEST_F(StartChecks, TheHomeOcrPackageNeedsHome2_10OrItsUpdate) {
    struct Case {
        const char* installed;
        bool goesOn;
    };
    for (const Case c : {Case{nullptr, false}, Case{"2.9.5", false}, Case{"2.10.0", true},
                         Case{"2.11.0", true}, Case{"2.11", false}}) {
        QDir(dir.filePath("prefix")).removeRecursively();
        if (c.installed) installHome(c.installed);
        alerts->keys.clear();
        posted.clear();
        list.setUpdateDetail(RKXTreeNode{},
                             {[] {
                                  auto home = item(RKXHomeBundleID(), true);
                                  home->isUpdate = false;
                                  return home;
                              }(),
                              item(kOcr004, false)},
                             [] {
                                 RKXUpdateCommonInfo common;
                                 common.updateSoftCount = 0;
                                 return common;
                             }());
        list.doUpdate();
        if (c.goesOn) {
            EXPECT_EQ(alerts->keys, QStringList{"MSG_YESNO_CONFIRM_INSTALL"})
                << (c.installed ? c.installed : "none");
            EXPECT_EQ(posted, QStringList{"showDownloadWnd"});
        } else {
            EXPECT_EQ(alerts->keys, QStringList{"MSG_DAZU_HOCR_004_UPDATE"})
                << (c.installed ? c.installed : "none");
            EXPECT_TRUE(posted.isEmpty());
        }
    }
}

TEST_F(StartChecks, TheNewerManagerStopsTheHomeUpdateWithItsMessageOnly) {
    list.newManagerInstalled = [] { return true; };
    offer({item(RKXHomeBundleID(), true)}, 1);
    list.doUpdate();
    EXPECT_TRUE(alerts->keys.isEmpty());
    EXPECT_EQ(posted, QStringList{"NOTIFICATION_SHOW_MANAGERUNINSTALLMSG_WND"});
}

TEST_F(StartChecks, TwoItemsNeedTheirSizesAndTheReserve) {
    offer({item("a.one", true, 10000000, 20000000), item("a.two", true, 10000000, 20000000)}, 2);
    EXPECT_EQ(list.neededSpace(), 110240000);
    list.freeBytes = [] { return qint64(110239999); };
    list.doUpdate();
    EXPECT_EQ(alerts->keys, QStringList{"MSG_ERR_NODISKSPACE"});
    EXPECT_TRUE(posted.isEmpty());
    alerts->keys.clear();
    list.freeBytes = [] { return qint64(110240000); };
    list.doUpdate();
    EXPECT_EQ(alerts->keys, QStringList{"MSG_YESNO_CONFIRM_INSTALL"})
        << "all updates chosen: no partial question";
    EXPECT_EQ(posted, QStringList{"showDownloadWnd"});
}

TEST_F(StartChecks, AHomeApplicationOfAnotherUserIsNeverQuit) {
    if (::getuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "starting a program as another user needs root and setpriv";
    // A folder the other user can reach, with the home application played by a copy of sleep.
    QTemporaryDir shared(QDir::tempPath() + "/rkx-home-XXXXXX");
    ::chmod(QFile::encodeName(shared.path()).constData(), 0755);
    list.homeApplicationFolder = shared.filePath("QuvindraDazuMain");
    QDir().mkpath(list.homeApplicationFolder + "/bin");
    const QString program = list.homeApplicationFolder + "/bin/QuvindraDazuMain";
    ASSERT_TRUE(QFile::copy("/bin/sleep", program));
    ::chmod(QFile::encodeName(list.homeApplicationFolder).constData(), 0755);
    ::chmod(QFile::encodeName(list.homeApplicationFolder + "/bin").constData(), 0755);
    ::chmod(QFile::encodeName(program).constData(), 0755);
    QProcess other;
    other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", program, "60"});
    ASSERT_TRUE(other.waitForStarted(10000));
    // setpriv becomes the program once it has changed user.
    QElapsedTimer timer;
    timer.start();
    while (list.checkUserRuningAppByAppFolder(list.homeApplicationFolder) != 1 && timer.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_EQ(list.checkUserRuningAppByAppFolder(list.homeApplicationFolder), 1)
        << "the other user's program was not seen running within 30 s";

    offer({item(RKXHomeBundleID(), true)}, 1);
    alerts->answers = {0, 1}; // OK once (try again), then Cancel
    list.doUpdate();
    EXPECT_EQ(alerts->keys, (QStringList{"MSG_HOMECLOSE_FAILED", "MSG_HOMECLOSE_FAILED_NEEDRESTARTPC"}));
    EXPECT_EQ(waitingAsked, (QList<bool>{false, false})) << "nothing is asked to quit";
    EXPECT_FALSE(posted.contains("showDownloadWnd"));
    EXPECT_FALSE(other.waitForFinished(200)) << "the other user's program still runs";
    other.kill();
    other.waitForFinished(10000);
}

} // namespace
