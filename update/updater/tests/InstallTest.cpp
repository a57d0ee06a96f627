// The downloads and the installation of the chosen packages: the real installing program into a
// prefix of the test's own, packages signed with the test's key and served by the update stand-in.
// What each failure shows is read from the recorded alerts; installed files are compared with cmp.

#include "RKXConnectController.h"
#include "RKXIdentifiers.h"
#include "RKXMainController.h"
#include "RKXReadmeWndController.h"
#include "RKXUIController.h"

#include "QVDispatch/NotificationCenter.h"

#include "qv/Clock.h"
#include "qv/appkit/AppKit.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/updateserver/PackageMaker.h"
#include "qv/updateserver/UpdateServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <optional>

namespace {

using qv::updatesim::PackageEntry;
using qv::updatesim::PackageMaker;
using qv::updatesim::SignedPackage;

const QString kOcrId = kRKXSuitePrefixLower + QStringLiteral(".DazuOCRPackage004");

// The folder names both the directory under the prefix and the program in its bin, so OCR004
// installs as OCR004/bin/OCR004. The tag goes into both payload files, which lets a test tell
// which package or version an installed file came from. Conditions and the dmgName go into the
// manifest alone.
std::vector<PackageEntry> tree(const QString& id, const QString& version, const QString& folder,
                               const QByteArray& tag, const QVariantList& conditions = {},
                               const QString& dmgName = {}) {
    return {{"manifest.plist", PackageMaker::manifest(id, version, folder, dmgName, conditions)},
            {"payload/bin/" + folder.toUtf8(), "#program " + tag, S_IFREG | 0755},
            {"payload/share/version.txt", tag}};
}

// Size, digest and signature are copied from the package, so a test forges a record by changing
// the package first. The local path is filled in as if the download were done; tests that want a
// real download clear it.
std::shared_ptr<RKXDownloadInfo> record(const QString& title, const QString& id, const QString& version,
                                        const SignedPackage& p, const QString& url = {}) {
    auto r = std::make_shared<RKXDownloadInfo>();
    r->title = title;
    r->bundleId = id;
    r->version = version;
    r->serverModuleURL = url;
    r->numActualSize = p.size;
    r->sha256 = p.sha256;
    r->signature = p.signature;
    r->localModulePath = p.path;
    return r;
}

bool cmpEqual(const QString& file, const QByteArray& expected, const QString& scratch) {
    QFile ref(scratch);
    // The scratch file is truncated, so one path can serve several comparisons in a test.
    if (!ref.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    ref.write(expected);
    // Closing writes out the buffer; otherwise cmp could read a file that is still short.
    ref.close();
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {file, scratch});
    // cmp ends with 0 for equal files alone, so a difference and a missing installed file both
    // give false.
    return cmp.waitForFinished(30000) && cmp.exitCode() == 0;
}

// The controller runs as it does in the program, but its edges are replaced: alerts are recorded,
// quitting sets a flag, pauses use a manual clock and files go below the temporary directory. A
// test starts a run, waits for the flag and then reads the alerts, the process flags of the
// records and the prefix.
class Install : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "RKXUpdater_install_tests";
        static char* argv[] = {name, nullptr};
        // The address leads nowhere, so the application finds no session bus and the tests do not
        // depend on a desktop session. It is set before the application is constructed.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quvindra-test-bus");
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        QDir().mkpath(dir.filePath("packages"));
        maker = std::make_unique<PackageMaker>(dir.filePath("packages"));
        ASSERT_TRUE(maker->ok());
        // The installing program finds the key where the machine's update configuration is.
        qputenv("XDG_CONFIG_DIRS", maker->configDir().toUtf8());
        // The installing program is a process of its own and inherits these variables. The install
        // log is below the state folder, so each test starts without the log of another.
        qputenv("XDG_STATE_HOME", dir.filePath("state").toUtf8());
        QDir().mkpath(dir.filePath("server"));
        prefix = dir.filePath("prefix");
        QDir().mkpath(prefix);
        server = std::make_unique<qv::updatesim::UpdateServer>(dir.filePath("server").toStdString());
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
        qputenv("QV_UPDATE_EXTRA_CA", QByteArray::fromStdString(server->authorityPath()));
        RKXGlobalData::reset();
        RKXGlobalData::setLogLevel(3);
        auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
        // The presenter is owned by AlertPresenter once it has been handed over; this pointer only
        // borrows it and must be renewed when a test sets another presenter.
        alerts = presenter.get();
        qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        controller = std::make_unique<RKXMainController>();
        controller->_installPrefix = prefix;
        controller->_installerProgram = QStringLiteral(QV_INSTALLER_PATH);
        // The end of a run is seen through this flag. Without the replacement the controller would
        // quit the application that the tests share.
        controller->quitApplication = [this] { ended = true; };
        controller->packageConnection().setDownloadFolder(dir.filePath("downloads"));
        controller->packageConnection().set_iTimeOut(20);
        controller->homeApplicationVersion = [] { return QStringLiteral("2.10.0"); };
        // Time on the manual clock passes without waiting, so long pauses take no real time and
        // can be read afterwards as a sum.
        controller->setClock(std::make_shared<qv::ManualClock>()); // the restarts' pauses at the end
        controller->registerObservers();
    }
    void TearDown() override {
        // The controller goes first, while the presenter and the server it may still use exist.
        controller.reset();
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        qunsetenv("QV_UPDATE_EXTRA_CA");
        server->stop();
    }
    QString url(const std::string& path) const { return QString::fromStdString(server->url(path)); }
    void waitForEnd() {
        QElapsedTimer timer;
        timer.start();
        while (!ended && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // A fatal failure in a helper ends just the helper, so after a timeout the test goes on to
        // its own checks.
        ASSERT_TRUE(ended) << "the run did not end within 60 s";
    }
    QStringList alertKeys() const {
        QStringList keys;
        for (const auto& a : alerts->alerts())
            keys << a.key;
        return keys;
    }
    // A missing log reads as empty text.
    QString installLog() const {
        QFile f(dir.filePath("state/Quelt/Quvindra Zove/install.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString prefix;
    std::unique_ptr<PackageMaker> maker;
    std::unique_ptr<qv::updatesim::UpdateServer> server;
    std::unique_ptr<RKXMainController> controller;
    qv::appkit::RecordingAlertPresenter* alerts = nullptr;
    bool ended = false;
};

TEST_F(Install, ChosenPackagesDownloadInDependencyOrderAndInstallIntoThePrefix) {
    const SignedPackage home =
        maker->make("Home.zip", tree(RKXHomeBundleID(), "2.10.0", "QuvindraDazuMain", "home 2.10"));
    const SignedPackage ocr = maker->make("Ocr.zip", tree(kOcrId, "1.1.0", "OCR004", "ocr 1.1"));
    for (const auto& [path, p] : {std::pair{"/pkg/Home.zip", home}, {"/pkg/Ocr.zip", ocr}}) {
        QFile f(p.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        server->setPackage(path, f.readAll());
    }
    auto ocrGroup = record("OCR", kOcrId, "1.1.0", ocr, url("/pkg/Ocr.zip"));
    // The relation says that the OCR package needs version 2.10.0 of the home package. It is set
    // before setDownloadInfo, which orders the groups by it.
    ocrGroup->relationTo.push_back(
        std::make_shared<RKXRelationInfo>(RKXRelationInfo{RKXHomeBundleID(), "2.10.0"}));
    auto homeGroup = record("Home", RKXHomeBundleID(), "2.10.0", home, url("/pkg/Home.zip"));
    // The paths point at the files the maker has just written. Clearing them makes the controller
    // fetch the packages from the server.
    for (auto& g : {ocrGroup, homeGroup})
        g->localModulePath.clear();
    // The groups are handed over in the wrong order on purpose of the check that follows: the home
    // package must come to the front.
    controller->setDownloadInfo({ocrGroup, homeGroup});
    ASSERT_EQ(controller->_downloadInfo.front(), homeGroup) << "a package downloads after what it depends on";
    int counted = 0;
    // The replacement counts the calls instead of writing count records; two packages give two
    // calls.
    controller->saveDownloadInfoToFile = [&](const RKXDownloadInfo&) { ++counted; };
    controller->downloadInstaller();
    waitForEnd();

    EXPECT_EQ(alertKeys(), QStringList{"MSG_INSTALLCOMPLETE"});
    // A value of 3 is what a record holds after its package was installed.
    EXPECT_EQ(homeGroup->iProcessFlag, 3);
    EXPECT_EQ(ocrGroup->iProcessFlag, 3);
    EXPECT_TRUE(controller->_isDazuInstallSuc);
    EXPECT_EQ(counted, 2);
    EXPECT_TRUE(cmpEqual(prefix + "/QuvindraDazuMain/share/version.txt", "home 2.10", dir.filePath("ref")));
    EXPECT_TRUE(cmpEqual(prefix + "/OCR004/bin/OCR004", "#program ocr 1.1", dir.filePath("ref")));
    const auto requests = server->server().requests();
    ASSERT_GE(requests.size(), 2u);
    // The order in the list is also the order of the requests.
    EXPECT_EQ(requests[0].path, "/pkg/Home.zip");
}

TEST_F(Install, EachFailureIsExplainedAndWhatDependsOnItIsLeftOut) {
    // The path does not exist below the prefix, so this condition fails for each package that
    // carries it and its message of two lines is what the user should read.
    const QVariantList failing{QVariantMap{{"Kind", "Exists"},
                                           {"Path", "NotInstalledAnywhere"},
                                           {"ErrorCode", "3"},
                                           {"Message", "Connect the scanner first.\nThen update again."}}};
    // An older marker of the same name, from another install, is not this install's message.
    QDir().mkpath(dir.filePath("state/Quelt/Quvindra Zove"));
    QFile old(dir.filePath("state/Quelt/Quvindra Zove/install.log"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // This line has the form of the installer's marker and the name Checked, which a package below
    // also uses. A search through the whole log would find it and show the old message.
    old.write(
        "2027-01-01 10:00:00 host qvinstaller[1]: Checked::ErrorCode::9 ErrorMessage::An old message\n");
    old.close();

    // Each of the next packages is right but for one thing. This one has a name that does not end
    // in .zip, which gives error 10001.
    const SignedPackage notes = maker->make("Notes.txt", tree("a.notes", "1.0", "Notes", "n"));
    SignedPackage missing = notes;
    // The record keeps a valid size, digest and signature, and just the file is absent: error
    // 10002.
    missing.path = dir.filePath("packages/Missing.zip");
    SignedPackage forged = maker->make("Forged.zip", tree("a.forged", "1.0", "Forged", "f"));
    // The digest belongs to another package, so the file no longer fits its record: error 10004.
    forged.sha256 = maker->make("Other.zip", tree("a.other", "1.0", "Other", "o")).sha256;
    // A manifest without any payload gives error 10005.
    const SignedPackage empty =
        maker->make("Empty.zip", {{"manifest.plist", PackageMaker::manifest("a.empty", "1.0", "Empty")}});
    const SignedPackage checked =
        maker->make("Checked.zip", tree("a.checked", "1.0", "Checked", "c", failing, "Checked"));
    const SignedPackage multi1 = maker->make("Multi1.zip", tree("a.multi", "1.0", "Multi", "m1", failing));
    const SignedPackage multi2 = maker->make("Multi2.zip", tree("a.multi", "1.1", "Multi", "m2"));
    const SignedPackage multi3 = maker->make("Multi3.zip", tree("a.multi", "1.2", "Multi", "m3"));
    const SignedPackage dependant =
        maker->make("Dependant.zip", tree("a.dependant", "1.0", "Dependant", "d"));
    const SignedPackage good = maker->make("Good.zip", tree("a.good", "1.0", "Good", "g"));

    // The dependence is entered on the package that fails, as relationBy, so its failure has to be
    // carried over to the dependant.
    auto checkedGroup = record("Checked", "a.checked", "1.0", checked);
    checkedGroup->relationBy.push_back(
        std::make_shared<RKXRelationInfo>(RKXRelationInfo{"a.dependant", "1.0"}));
    // A group with several versions keeps them in moreThanOneArrary in the order of installation.
    // The first one carries the failing condition.
    auto multi = std::make_shared<RKXDownloadInfo>();
    multi->title = "Multi";
    multi->bundleId = "a.multi";
    multi->moreThanOneArrary = {record("Multi", "a.multi", "1.0", multi1),
                                record("Multi", "a.multi", "1.1", multi2),
                                record("Multi", "a.multi", "1.2", multi3)};
    auto dependantGroup = record("Dependant", "a.dependant", "1.0", dependant);
    auto goodGroup = record("Good", "a.good", "1.0", good);
    std::vector<std::shared_ptr<RKXDownloadInfo>> groups{record("Notes", "a.notes", "1.0", notes),
                                                         record("Missing", "a.missing", "1.0", missing),
                                                         record("Forged", "a.forged", "1.0", forged),
                                                         record("Empty", "a.empty", "1.0", empty),
                                                         checkedGroup,
                                                         multi,
                                                         dependantGroup,
                                                         goodGroup};
    controller->setDownloadInfo(groups);
    // The installation is started without downloads, so the flags are set by hand to the value
    // that startInstall takes up here. A record that still holds 1 at the end was not tried.
    for (auto& g : controller->_downloadInfo) {
        g->iProcessFlag = 1;
        for (auto& v : g->moreThanOneArrary)
            v->iProcessFlag = 1;
    }
    controller->startInstall();
    waitForEnd();

    const auto& shown = alerts->alerts();
    // Six failures and the closing message make seven. The dependant that is left out brings no
    // alert, and the group of three versions brings one.
    ASSERT_EQ(shown.size(), 7) << qPrintable(alertKeys().join(", "));
    const struct {
        const char* title;
        const char* detail;
    } expected[] = {
        {"Notes could not be installed.", "An internal error occurred (Err_10001)."},
        {"Missing could not be installed.", "An internal error occurred (Err_10002)."},
        {"Forged could not be installed.", "An internal error occurred (Err_10004)."},
        {"Empty could not be installed.", "An internal error occurred (Err_10005)."},
        {"Checked could not be installed.", "Connect the scanner first.\nThen update again."},
        {"Multi could not be installed.", "Connect the scanner first."},
    };
    // The loop covers the six failures, which appear in the order of the groups; the seventh alert
    // has no title of a package and is checked by its key.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(shown[i].message.startsWith(QLatin1String(expected[i].title)))
            << qPrintable(shown[i].message);
        EXPECT_TRUE(shown[i].message.contains(QLatin1String(expected[i].detail)))
            << qPrintable(shown[i].message);
        EXPECT_FALSE(shown[i].message.contains("An old message"));
    }
    EXPECT_TRUE(shown[3].message.endsWith(empty.path)) << "the file of a package without payload is named";
    EXPECT_EQ(shown[6].key, "MSG_INSTALLCOMPLETE");

    // The failed version holds 5, and the two after it keep the 1 from above.
    EXPECT_EQ(multi->moreThanOneArrary[0]->iProcessFlag, 5);
    EXPECT_EQ(multi->moreThanOneArrary[1]->iProcessFlag, 1) << "later versions are skipped";
    EXPECT_EQ(multi->moreThanOneArrary[2]->iProcessFlag, 1);
    // Clearing isSetUpFlag is how the failure of Checked reaches its dependant, whose process flag
    // stays as it was.
    EXPECT_FALSE(dependantGroup->isSetUpFlag);
    EXPECT_EQ(dependantGroup->iProcessFlag, 1);
    EXPECT_EQ(goodGroup->iProcessFlag, 3);
    // No failed package leaves a directory behind, not even one whose condition failed after it
    // had been opened.
    EXPECT_EQ(QDir(prefix).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Good"});
    EXPECT_FALSE(installLog().contains("a.multi, version 1.1")) << "no installer ran for a skipped version";
}

} // namespace

namespace {

// Programs of the home application's family, played by copies of sleep and sh in the prefix.
class Quit : public Install {
protected:
    // The copy runs under the name and in the folder that the controller looks for, so it stands
    // in for a program of the suite. An earlier copy is removed first because QFile::copy does not
    // overwrite.
    QString program(const QString& folder, const QString& name, const QString& copyOf) {
        const QString path = prefix + u'/' + folder + QStringLiteral("/bin/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(copyOf, path));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }
    QProcess* start(const QString& path, const QStringList& args) {
        auto* p = new QProcess();
        p->start(path, args);
        EXPECT_TRUE(p->waitForStarted(10000)) << qPrintable(path);
        // The process is kept for TearDown, which ends and deletes it even when the test has
        // failed half-way.
        started.push_back(p);
        return p;
    }
    void TearDown() override {
        for (QProcess* p : started) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
            delete p;
        }
        // The registry is shared by the whole process, so programs set by one test must not remain
        // for the next. The base class comes last, since it takes down the controller and the
        // server.
        qv::launch::Registry::shared().clear();
        Install::TearDown();
    }
    // The state alone can be out of date while no event loop runs. Waiting for zero milliseconds
    // lets QProcess notice a child that has ended, without holding up the test.
    static bool running(QProcess* p) { return p->state() != QProcess::NotRunning && !p->waitForFinished(0); }
    std::vector<QProcess*> started;
};

TEST_F(Quit, TheCloseSequenceQuitsOnlyTheFamilyInTheHomeFolderAndStopsAtARefusal) {
    // The tests rely on positions in this list: index 3 goes with QvhResident and index 2 with the
    // home application.
    const QStringList ids = RKXMainController::homeFamilyBundleIDs();
    const QString daemon = program("QuvindraDazuMain", "QvhResident", "/bin/sleep");
    // The same program name in another folder shows that the folder counts and not just the name.
    const QString elsewhere = program("Other", "QvhResident", "/bin/sleep");
    qv::launch::Registry::shared().setProgram({ids[3], daemon, {}, {}});
    QProcess* inHome = start(daemon, {"60"});
    QProcess* outside = start(elsewhere, {"60"});

    auto manual = std::make_shared<qv::ManualClock>();
    controller->setClock(manual);
    // With false the sequence returns false and asks no program to quit, but the three seconds of
    // the window still pass on the clock.
    EXPECT_FALSE(controller->terminateDazuAppThread(false));
    EXPECT_GE(manual->sleptMicros(), 3'000'000u) << "the waiting window stays three seconds";
    EXPECT_TRUE(running(inHome)) << "NO quits nothing";

    controller->setClock(nullptr); // real seconds: the daemon needs a moment to end
    EXPECT_TRUE(controller->isApplicationRunning(ids[3]));
    EXPECT_TRUE(controller->terminateDazuAppThread(true));
    EXPECT_TRUE(inHome->waitForFinished(10000));
    EXPECT_TRUE(running(outside)) << "a copy in another folder is not the suite's";
    // After the quit no process of that id is left in the home folder, although the copy in the
    // other folder is still running.
    EXPECT_FALSE(controller->checkCurrentUsersAppProcessByAppID(ids[3], controller->homeApplicationFolder()));

    // The home application refuses to quit: the daemon behind it is not asked.
    const QString home = program("QuvindraDazuMain", "QuvindraDazuMain", "/bin/sh");
    qv::launch::Registry::shared().setProgram({ids[2], home, {}, {}});
    // The shell ignores the TERM signal and loops, so it stands for an application that does not
    // end when asked.
    QProcess* refusing = start(home, {"-c", "trap '' TERM; while :; do sleep 1; done"});
    QProcess* daemonAgain = start(daemon, {"60"});
    controller->setClock(manual);
    // The clock already holds the three seconds of the first call, so the difference is taken.
    const uint64_t before = manual->sleptMicros();
    EXPECT_FALSE(controller->terminateDazuAppThread(true));
    EXPECT_EQ(manual->sleptMicros() - before, 5'000'000u) << "five checks a second apart";
    EXPECT_TRUE(running(refusing));
    // The resident program would have ended if asked, as the first part showed, so the sequence
    // must have stopped at the refusal.
    EXPECT_TRUE(running(daemonAgain));

    // A folder that does not exist has nothing to quit and counts as success with 0, while a null
    // folder name is an error with -50.
    EXPECT_EQ(controller->quiteCurrentUsersApplicationInFolder(dir.filePath("no-such-folder")), 0);
    EXPECT_EQ(controller->quiteCurrentUsersApplicationInFolder(QString()), -50);
}

TEST_F(Quit, TheWaitingWindowClosesWithTheResultOnTheMainThread) {
    controller->setClock(std::make_shared<qv::ManualClock>());
    bool shown = false, closed = false;
    // The optional tells a result that did not come from a result of false.
    std::optional<bool> result;
    controller->showDazuAppCloseWaitingWindow = [&] { shown = true; };
    controller->setTerminateDazuAppFlagToUpdateListWnd = [&](bool r) {
        // The result must arrive on the main thread, because what takes it there is a window.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        EXPECT_FALSE(closed) << "the result comes before the window closes";
        result = r;
    };
    controller->closeDazuAppCloseWaitingWnd = [&] { closed = true; };
    // The call comes back before the work is done, so the test runs the event loop until the
    // closing is reported. An empty family counts as closed, which makes the result true.
    controller->showDazuAppCloseWaitingWnd(true); // nothing of the family runs: YES
    EXPECT_TRUE(shown);
    QElapsedTimer timer;
    timer.start();
    while (!closed && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(closed) << "the waiting window was not closed within 30 s";
    EXPECT_EQ(result, std::optional<bool>(true));
}

TEST_F(Quit, TheHomeApplicationsProgramsStartAgainOneSecondApart) {
    const QString folder = prefix + QStringLiteral("/QuvindraDazuMain/bin/");
    QDir().mkpath(folder);
    const QString marks = dir.filePath("marks");
    for (const char* name : {"QvhRegister", "QvhResident", "QuvindraDazuMain"}) {
        QFile script(folder + QLatin1String(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho " + QByteArray(name) + " >> '" + QFile::encodeName(marks) + "'\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    auto manual = std::make_shared<qv::ManualClock>();
    controller->setClock(manual);
    controller->launchQVHUpdaterApp();
    // Three programs with a pause of one second each make 3000000 microseconds on the manual
    // clock.
    EXPECT_EQ(manual->sleptMicros(), 3'000'000u);
    QElapsedTimer timer;
    timer.start();
    QByteArray written;
    // The programs are separate processes and report through the file, so it is read again until
    // three lines are there or 30 s are over.
    while (timer.elapsed() < 30000) {
        QFile f(marks);
        if (f.open(QIODevice::ReadOnly)) written = f.readAll();
        if (written.count('\n') == 3) break;
        QThread::msleep(20);
    }
    EXPECT_EQ(written.count('\n'), 3)
        << "the three programs did not all start within 30 s: " << written.constData();
    EXPECT_TRUE(written.startsWith("QvhRegister\n")) << written.constData();
}

} // namespace

namespace {

// The serial of the scanner is scrambled with this phrase and offset, and the controller gets the
// same pair in SetUp.
const QByteArray kSerialKey = "k3y-phrase-of-the-test-thirty-five!";
constexpr int kSerialOffset = 7;

// The rule is that of the authorisation value: byte plus offset plus key byte, modulo 256, in
// three digits. "A" (65) at position 0 gives 65 + 7 + 107 = 179. The text may not be longer than
// the key's 35 bytes.
QString scrambled(const QByteArray& clear) {
    QString out;
    for (qsizetype i = 0; i < clear.size(); ++i)
        out += QString::asprintf("%03d", (uchar(clear[i]) + kSerialOffset + uchar(kSerialKey[i])) % 256);
    return out;
}

class Count : public Install {
protected:
    void SetUp() override {
        // The base class makes the controller, so it has to run before the key can be given to it.
        Install::SetUp();
        qputenv("XDG_DATA_DIRS", dir.filePath("share").toUtf8());
        controller->_serialKeyPhrase = kSerialKey;
        controller->_serialOffset = kSerialOffset;
    }
    void recentScanner(const QString& dev) {
        const QString path = RKXMainController::scannerDeviceFile();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The controller takes the serial of the last scanner from Recent and Dev in this file,
        // and it expects it scrambled.
        qv::plist::writePlist(path, QVariantMap{{"Recent", QVariantMap{{"Dev", dev}}}},
                              qv::plist::Format::Xml);
    }
    // The argument decides between an update and new software, which changes the MTYPE of the
    // record and whether a record without a serial is allowed.
    static std::shared_ptr<RKXDownloadInfo> package(bool update) {
        auto r = std::make_shared<RKXDownloadInfo>();
        r->bundleId = RKXHomeBundleID();
        r->versionVL = "V2.10L0";
        r->isFromUpdateXML = update;
        r->serverModuleURL = "https://updates.example/pkg/Home.zip";
        return r;
    }
    // The records as plistutil reads the file.
    QString records() const {
        QProcess p;
        // A separate program reads the file, so the test does not lean on the same plist code that
        // wrote it. If the program fails, the text is empty and the checks for content fail.
        p.start("plistutil", {"-i", RKXMainController::downloadCountRecordFile(), "-f", "xml"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(Count, ARecordNamesThePackageTheScannerAndTheInstallationNeverTheNetworkAddress) {
    // No scanner used yet: new software gives no record, an update one without serial.
    controller->saveDownloadInfoToFile(*package(false));
    EXPECT_FALSE(QFile::exists(RKXMainController::downloadCountRecordFile()));
    // An update gives a record even without a scanner, and writing it also creates the file with
    // the id of the installation, which is read next.
    controller->saveDownloadInfoToFile(*package(true));
    const QString id = [&] {
        QFile f(RKXMainController::installationIdFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }();
    ASSERT_EQ(id.size(), 32);
    // The MAC field holds the MD5 of the random-looking id of 32 characters kept in that file, and
    // so nothing of the network card.
    const QString machine = RKXMainController::setValueToMD5String(id);
    const QString withoutSerial = "OS=Mac&SOFT=Zove&VL=V2.10L0&KIND=Down&MAC=" + machine +
                                  "&CLTYPE=QVOU1&MTYPE=Update&URL=https://updates.example/pkg/Home.zip";
    // The XML has each & written as &amp;, so the expected text is escaped before it is searched
    // for.
    EXPECT_TRUE(records().contains("<string>" + withoutSerial.toHtmlEscaped() + "</string>"))
        << qPrintable(records());

    recentScanner(scrambled("AB12CDE9"));
    controller->saveDownloadInfoToFile(*package(false));
    // SN is the MD5 of the whole serial and SN2 its first five characters: AB12CDE9 gives AB12C.
    const QString withSerial =
        "SN=" + RKXMainController::setValueToMD5String("AB12CDE9") + "&SN2=AB12C&OS=Mac&SOFT=Zove";
    EXPECT_TRUE(records().contains(withSerial.toHtmlEscaped())) << qPrintable(records());
    EXPECT_TRUE(records().contains("MTYPE=SetupProgram"));
    EXPECT_FALSE(QFile::exists(RKXUpdaterPaths::lockFile())) << "the lock is given back";

    // Serials of four characters or with a hyphen give no record.
    const QString before = records();
    for (const char* bad : {"AB12", "AB-12CD"}) {
        recentScanner(scrambled(bad));
        controller->saveDownloadInfoToFile(*package(true));
    }
    // The records are compared as a whole, so an additional entry would show as well as a changed
    // one. Updates are used here, which without a scanner would have given a record; the bad
    // serial is what prevents it.
    EXPECT_EQ(records(), before);
}

TEST_F(Count, TheReportersLockMakesTheAppendGiveUpAfterThirtySeconds) {
    auto manual = std::make_shared<qv::ManualClock>();
    controller->setClock(manual);
    QDir().mkpath(QFileInfo(RKXUpdaterPaths::lockFile()).absolutePath());
    QFile lock(RKXUpdaterPaths::lockFile());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    // The content names another holder of the lock, so the controller must wait and may not remove
    // the file.
    lock.write("Monitor");
    lock.close();
    // An update would be recorded without a scanner, so the missing file below can be put down to
    // the lock.
    controller->saveDownloadInfoToFile(*package(true));
    EXPECT_EQ(manual->sleptMicros(), 30'000'000u);
    EXPECT_FALSE(QFile::exists(RKXMainController::downloadCountRecordFile()));
    QFile held(RKXUpdaterPaths::lockFile());
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    EXPECT_EQ(held.readAll(), "Monitor") << "the reporter's lock is left alone";
}

} // namespace

namespace {

// The download and installing windows over the real downloads and installation, and the stop
// question.
class DownloadWindows : public Install {
protected:
    void SetUp() override {
        Install::SetUp();
        // The coordinator holds a reference to the controller, so it is made after it and, in
        // TearDown, released before it.
        coordinator = std::make_unique<RKXUIController>(*controller);
    }
    void TearDown() override {
        coordinator.reset();
        Install::TearDown();
    }
    std::unique_ptr<RKXUIController> coordinator;
};

TEST_F(DownloadWindows, TheStopQuestionsOtherButtonContinuesAndTheWindowsFollowTheRun) {
    // The tag of 8 MB stands in two files of the payload. The test needs a package that is still
    // on its way when the first progress notice comes.
    const SignedPackage big = maker->make("Big.zip", tree("a.big", "1.0.0", "Big", QByteArray(8 << 20, 'b')));
    QFile f(big.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    server->setPackage("/pkg/Big.zip", f.readAll());
    auto group = record("Big", "a.big", "1.0.0", big, url("/pkg/Big.zip"));
    group->localModulePath.clear();
    alerts->alerts(); // recorded
    bool asked = false;
    QString installingText;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "updateDownloadStatus", nullptr, [&](const qv::Notification&) {
            // One question is enough. The flag is set before doCancel, so notices after the
            // continuation pass without another stop.
            if (asked) return;
            asked = true;
            // The presenter answers with the first button: Yes would stop; the test answers No.
            qv::appkit::AlertPresenter::setCurrent(
                std::make_unique<qv::appkit::RecordingAlertPresenter>(QString(), 1));
            // The question is answered inside this call, so the presenter that says No has to be
            // in place before it. Its successor is set afterwards, which is why the question is
            // absent from the keys checked at the end.
            coordinator->downloadWnd()->doCancel();
            auto presenter = std::make_unique<qv::appkit::RecordingAlertPresenter>();
            alerts = presenter.get();
            qv::appkit::AlertPresenter::setCurrent(std::move(presenter));
        });
    const auto installing = qv::NotificationCenter::defaultCenter().addObserver(
        "downloadFinish", nullptr, [&](const qv::Notification&) {
            // The text is read on the next turn of the event loop, after the other observers of
            // the notice have run and the installing window has been shown. The group has one
            // package, so one notice is enough.
            QTimer::singleShot(0, [&] {
                if (coordinator->installingWnd()) installingText = coordinator->installingWnd()->statusText();
            });
        });
    // Posting runs the observers at once: the window and its row are there in the next lines,
    // before the event loop has run.
    qv::NotificationCenter::defaultCenter().post(
        "showDownloadWnd", nullptr,
        {{"object", QVariant::fromValue(std::vector<std::shared_ptr<RKXDownloadInfo>>{group})}});
    ASSERT_NE(coordinator->downloadWnd(), nullptr);
    EXPECT_EQ(coordinator->downloadWnd()->rowTexts(), QStringList{"Downloading Big..."});
    waitForEnd();
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    qv::NotificationCenter::defaultCenter().removeObserver(installing);
    EXPECT_TRUE(asked);
    EXPECT_EQ(group->iProcessFlag, 3) << "the download went on after No and the package installed";
    EXPECT_EQ(coordinator->downloadWnd()->rowTexts(), QStringList{"Big: downloaded"});
    EXPECT_EQ(coordinator->downloadWnd()->barValue(), 100);
    EXPECT_TRUE(coordinator->downloadWnd()->summaryText().startsWith("1 files,"))
        << qPrintable(coordinator->downloadWnd()->summaryText());
    EXPECT_TRUE(coordinator->downloadWnd()->summaryText().endsWith("100% done"));
    EXPECT_EQ(installingText, "Installing Big...");
    EXPECT_EQ(alertKeys(), QStringList{"MSG_INSTALLCOMPLETE"});
    const auto requests = server->server().requests("/pkg/Big.zip");
    // The stop broke off the first request, and a second one with a range fetched the rest.
    ASSERT_EQ(requests.size(), 2u) << "the paused download resumed";
    EXPECT_EQ(requests[1].header("range").rfind("bytes=", 0), 0u);
}

TEST_F(DownloadWindows, StoppingBeforeAnythingWasDownloadedEndsTheRun) {
    const SignedPackage big = maker->make("Big.zip", tree("a.big", "1.0.0", "Big", QByteArray(8 << 20, 'b')));
    QFile f(big.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    server->setPackage("/pkg/Big.zip", f.readAll());
    auto group = record("Big", "a.big", "1.0.0", big, url("/pkg/Big.zip"));
    group->localModulePath.clear();
    bool asked = false;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "updateDownloadStatus", nullptr, [&](const qv::Notification&) {
            if (asked) return;
            asked = true;
            // The presenter of the fixture answers with the first button, which is Yes here.
            coordinator->downloadWnd()->doCancel(); // Yes: stop
        });
    controller->startDownloads({group});
    waitForEnd();
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    // The question is the sole alert: a run that the user stops shows neither an error nor the
    // closing message.
    EXPECT_EQ(alertKeys(), QStringList{"MSG_YESNO_UPDATESTOP"});
    // The record ends with 4, the same value a failed download leaves in the last test, and not
    // with an installed 3.
    EXPECT_EQ(group->iProcessFlag, 4);
    EXPECT_FALSE(coordinator->downloadWnd()->isVisible());
    EXPECT_FALSE(QDir(prefix + "/Big").exists());
}

} // namespace

namespace {

TEST_F(DownloadWindows, TheReadmeOfNewSoftwareComesBeforeTheDownloadAndBackReturnsToTheList) {
    const SignedPackage tool = maker->make("Tool.zip", tree("a.tool", "1.0.0", "Tool", "tool"));
    QFile f(tool.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    server->setPackage("/pkg/Tool.zip", f.readAll());
    server->setFile(
        "/readme/Tool.html",
        "<h1>Read first</h1><p>Before you install.</p><img src=\"https://example.invalid/x.png\">",
        "text/html");
    auto item = std::make_shared<RKXUpdateDetail>();
    item->bundleID = "a.tool";
    item->title = "Tool";
    item->version = "1.0.0";
    item->isUpdate = true;
    // The readme window is for new software, so the item is marked as not coming from the update
    // document; isUpdate says that the user has chosen it.
    item->isFromUpdateXML = false;
    item->readme = url("/readme/Tool.html");
    item->moduleURL = url("/pkg/Tool.zip");
    item->numActualSize = tool.size;
    item->sha256 = tool.sha256;
    item->signature = tool.signature;
    // The copy differs in its id and in not being chosen, so it has a readme too and must still be
    // passed over.
    auto unchosen = std::make_shared<RKXUpdateDetail>(*item);
    unchosen->bundleID = "a.later";
    unchosen->isUpdate = false;
    const RKXUpdateList items{item, unchosen};
    ASSERT_EQ(RKXReadmeWndController::readmeItemOf(items), item);

    // The helper runs the event loop until the condition holds and fails with the given text after
    // 30 s.
    auto waitFor = [&](const std::function<bool()>& done, const char* what) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(done()) << what << " not within 30 s";
    };
    bool listShown = false;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        "showUpdateListWnd", nullptr, [&](const qv::Notification&) { listShown = true; });
    qv::NotificationCenter::defaultCenter().post("NOTIFICATION_SHOW_README_WND", nullptr,
                                                 {{"object", QVariant::fromValue(items)}});
    // The window may not exist yet, so the pointer is tested first. Enabled buttons are the sign
    // that the page has been loaded.
    waitFor([&] { return coordinator->readmeWnd() && coordinator->readmeWnd()->buttonsEnabled(); },
            "the readme page");
    EXPECT_TRUE(coordinator->readmeWnd()->contentsText().contains("Read first"));
    EXPECT_TRUE(coordinator->readmeWnd()->contentsText().contains("Before you install."));
    coordinator->readmeWnd()->doBack();
    // No event loop runs between doBack and this check, so the notice for the list is posted
    // within the call.
    EXPECT_TRUE(listShown);
    EXPECT_FALSE(coordinator->readmeWnd()->isVisible());

    // Again, and Next: no agreement is needed, so the download and installation follow.
    qv::NotificationCenter::defaultCenter().post("NOTIFICATION_SHOW_README_WND", nullptr,
                                                 {{"object", QVariant::fromValue(items)}});
    // The window of the first round still exists, so visibility is asked for as well; a pointer
    // alone would say nothing here.
    waitFor(
        [&] { return coordinator->readmeWnd()->isVisible() && coordinator->readmeWnd()->buttonsEnabled(); },
        "the readme page again");
    coordinator->readmeWnd()->doNext();
    waitForEnd();
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(alertKeys(), QStringList{"MSG_INSTALLCOMPLETE"});
    EXPECT_TRUE(cmpEqual(prefix + "/Tool/share/version.txt", "tool", dir.filePath("ref")));
    EXPECT_TRUE(server->server().requests("/x.png").empty());
}

} // namespace

namespace {

// The install document's form of an authorisation value, scrambled with `key` and `offset`.
QString scrambled(const QByteArray& clear, const QByteArray& key, int offset) {
    QString out;
    for (qsizetype i = 0; i < clear.size(); ++i)
        out += QString::asprintf("%03d", (uchar(clear[i]) + offset + uchar(key[i])) % 256);
    return out;
}

// A protected package downloads with the authorisation that the key of the updater's settings
// unscrambles; without a key in the settings it is not downloaded at all.
TEST_F(Install, AProtectedPackageDownloadsWithTheKeyOfTheSettings) {
    const QByteArray key = "the-update-service-key-phrase-of-test!";
    ASSERT_EQ(key.size(), 38);
    for (const bool withKey : {true, false}) {
        SCOPED_TRACE(withKey ? "with the key" : "without a key");
        // No retries and no pauses are set, so the pass without a key fails at once.
        QVariantMap settings{{"logLevel", 3}, {"DownRetryCount", 0}, {"DownRetrySleep", 0}, {"TimeOut", 20}};
        if (withKey) settings.insert({{"AuthKeyPhrase", QString::fromLatin1(key)}, {"AuthKeyOffset", 9}});
        QDir().mkpath(QFileInfo(RKXUpdaterPaths::settingsFile()).absolutePath());
        ASSERT_TRUE(qv::plist::writePlist(RKXUpdaterPaths::settingsFile(), settings, qv::plist::Format::Xml));
        // The fixture is taken down and built again by hand, which gives each pass a new
        // controller and server. The end flag is a plain member that SetUp does not touch, so it
        // has to be cleared here or waitForEnd would return at once in the second pass.
        TearDown();
        ended = false;
        SetUp();
        // This reads the settings file written above and so has to follow the making of the
        // controller. The key reaches the controller through that file alone.
        controller->initGlobalData();
        const SignedPackage ocr = maker->make("Ocr.zip", tree(kOcrId, "1.0.0", "Ocr", "ocr"));
        QFile f(ocr.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        server->setPackage("/pkg/Ocr.zip", f.readAll(), "user:s3cret");
        // The authorisation goes to the host of the install document alone. Document and package
        // come from the same server here, so the hosts agree.
        controller->_installDownloadUrl = url("/install/AutoUpdate_Install.xml");
        controller->_updateCommonInfo.auth = scrambled("user:s3cret", key, 9);
        // The record is marked as new software and has no local file, so the package must be
        // downloaded with the value set above.
        auto group = record("Ocr", kOcrId, "1.0.0", ocr, url("/pkg/Ocr.zip"));
        group->localModulePath.clear();
        group->isFromUpdateXML = false;
        const size_t before = server->server().requests("/pkg/Ocr.zip").size();
        controller->startDownloads({group});
        waitForEnd();
        const auto requests = server->server().requests("/pkg/Ocr.zip");
        if (withKey) {
            EXPECT_EQ(alertKeys(), QStringList{"MSG_INSTALLCOMPLETE"});
            EXPECT_EQ(group->iProcessFlag, 3);
            // The first request already carries the authorisation, so one request is enough; there
            // is no attempt without it.
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.back().header("authorization"),
                      "Basic " + QByteArray("user:s3cret").toBase64().toStdString());
            EXPECT_TRUE(cmpEqual(prefix + "/Ocr/share/version.txt", "ocr", dir.filePath("ref")));
        } else {
            EXPECT_EQ(alertKeys(), QStringList{"MSG_ERR_DOWNLOADFAILED"});
            EXPECT_EQ(group->iProcessFlag, 4);
            EXPECT_EQ(requests.size(), before) << "nothing is asked without the authorisation";
        }
    }
}

} // namespace
