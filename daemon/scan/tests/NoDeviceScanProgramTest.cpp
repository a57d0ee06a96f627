// The real QvhResident on the private bus in the no-device test mode: a scan asked for by the home
// application runs its pages from a folder of JPEG sides through the real image-processing server and
// hands its contents to a scripted registration engine, whose end finishes the scan.

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

QString writeMessage(const QString& name, const QVariantMap& message) {
    const QString path = QString::fromStdString(qv::testing::testRoot()) + u'/' + name;
    EXPECT_TRUE(qv::plist::writePlist(path, message, qv::plist::Format::Xml));
    return path;
}

// The test-mode settings of the daemon, removed again when the test ends.
class TestModeFile {
public:
    explicit TestModeFile(const QVariantMap& settings) {
        const QString dir = QString::fromStdString(qv::paths::dataDirs().front()) +
                            QStringLiteral("/Quelt/Quvindra/Zove/Config");
        EXPECT_TRUE(QDir().mkpath(dir));
        path_ = dir + QStringLiteral("/QueltQvTestMode.plist");
        EXPECT_TRUE(qv::plist::writePlist(path_, settings, qv::plist::Format::Xml));
    }
    ~TestModeFile() { QFile::remove(path_); }

private:
    QString path_;
};

QVariantMap scanProfile(const QString& saveFolder, int application) {
    return {{"ProfileID", "P-1"},
            {"DocType", 1},
            {"Page Size Code", 9},
            {"Paper Type", 0},
            {"Application ID", application},
            {"Destination", 0},
            {"Save Folder", saveFolder},
            {"Document Settings", QVariantMap{{"Color Mode", 2},
                                              {"Resolutions", 3}, // 300 dpi, as the sheets are made
                                              {"QTbl", 3},
                                              {"File Format", 1},
                                              {"PaperLagOcr", 9999},
                                              {"Button Defination", 1}}}}; // both sides
}

// Three sheets (or `sides` sides), front and back, as the test-page generator names them, at the
// resolution the profile scans at: pages of another resolution read as pages of another size.
QString makeRawSheets(int sides = 6) {
    const QString raw = QString::fromStdString(qv::testing::makeTempDir("raw"));
    EXPECT_EQ(
        QProcess::execute(QStringLiteral(QVPAGEGEN_PATH), {raw, "--count", QString::number(sides), "--dpi",
                                                           "300", "--jpeg", "--feed", "--seed", "7"}),
        0);
    EXPECT_EQ(QDir(raw).entryList({"*.jpg"}, QDir::Files).size(), sides);
    return raw;
}

// The registration engine ends the registration once the scan's closing content arrives.
std::unique_ptr<BusPeer> startEngine() {
    const QString finished =
        writeMessage("register-finished.plist",
                     {{"ACTION", "SCAN_REGISTER_FINISHED"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}});
    auto engine = std::make_unique<BusPeer>(
        "QvhRegister",
        QStringList{"--name", "QVXPC_PROCESS_DBREGISTE", "--on",
                    QStringLiteral("SCAN[LastContent=1] sendfile QVXPC_PROCESS_DEVICE %1").arg(finished)},
        QString());
    EXPECT_TRUE(engine->ready());
    return engine;
}

bool startResident(QProcess& resident) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QVH_RESIDENT_USB", "off"); // never the machine's scanners
    resident.setProcessEnvironment(env);
    resident.start(QStringLiteral(QVH_RESIDENT_PATH), {});
    return resident.waitForStarted(qv::testing::programBoundMs(10000)) &&
           waitUntil(
               [&] {
                   return QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE") ==
                          pid_t(resident.processId());
               },
               10000);
}

// The home application asks for a scan with a profile; until the stand-in scanner has arrived the
// daemon answers that there is no device (6), so the request is made again. The home application's
// peer, which then records what the daemon tells it about the scan.
std::unique_ptr<BusPeer> requestScan(const QString& saveFolder, QProcess& resident, int application) {
    const QString request =
        writeMessage("scan-request.plist", {{"ACTION", "ACTION_PROFILE_SCAN"},
                                            {"SESSIONID", "scan-1"},
                                            {"SRC_NAME", "QVXPC_PROCESS_DAZU"},
                                            {"Profile", scanProfile(saveFolder, application)}});
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto home = std::make_unique<BusPeer>(
            "QuvindraDazuMain",
            QStringList{"--name", "QVXPC_PROCESS_DAZU", "--send-file", "QVXPC_PROCESS_DEVICE:" + request},
            QString());
        if (!home->ready()) return nullptr;
        if (!waitUntil([&] { return !home->records("ACTION_PROFILE_SCAN_RE").isEmpty(); }, 20000)) {
            ADD_FAILURE() << "attempt " << attempt << ": " << home->finish().toStdString()
                          << resident.readAllStandardError().toStdString();
            return nullptr;
        }
        if (home->records("ACTION_PROFILE_SCAN_RE").at(0).value("ERROR_CODE").toInt() == 0) return home;
    }
    ADD_FAILURE() << "the daemon never took the scan request";
    return nullptr;
}

// The one document's PDF of the scan's first SCAN, checked with tools of others: its page count.
int documentPages(const QList<QVariantMap>& scans) {
    if (scans.isEmpty()) return -1;
    const QVariantMap content = qv::plist::readPlist(scans[0].value("ContentFilePath").toString()).toMap();
    const QVariantList data = content.value("ScanDataArray").toList();
    if (data.size() != 1) return -1;
    const QString pdf = data[0].toMap().value("ImgPath").toString();
    EXPECT_EQ(QProcess::execute("qpdf", {"--check", pdf}), 0) << pdf.toStdString();
    QProcess info;
    info.start("pdfinfo", {pdf});
    if (!info.waitForFinished(20000)) return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    EXPECT_EQ(data[0].toMap().value("TotalPage").toInt(), m.hasMatch() ? m.captured(1).toInt() : -1);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The engine, the resident program and the home application's scan request of one test.
struct RunningScan {
    std::unique_ptr<BusPeer> engine;
    QProcess resident;
    QString saveFolder;
    std::unique_ptr<BusPeer> home;
    int application = 304; // the suite's own store, which is not marked as launched
    bool start() {
        engine = startEngine();
        if (!startResident(resident)) return false;
        // A scan request may name only a folder in the user's documents (or its profile's own).
        static int scans = 0;
        saveFolder = QDir::homePath() + QStringLiteral("/Documents/Scans %1").arg(++scans);
        if (!QDir().mkpath(saveFolder)) return false;
        home = requestScan(saveFolder, resident, application);
        return home != nullptr;
    }
};

void stopResident(QProcess& resident) {
    resident.terminate();
    ASSERT_TRUE(resident.waitForFinished(qv::testing::programBoundMs(20000)));
    EXPECT_EQ(resident.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(resident.exitCode(), 0) << resident.readAllStandardError().right(4000).toStdString();
}

// The stand-in scanner's settings: it feeds the sheets of `raw` and reports `scanError` (none: 0)
// after them.
QVariantMap standInReporting(const QString& raw, qint64 scanError) {
    QVariantMap info{{"FirmVersion", "0001"}};
    if (scanError != 0) info.insert("ScanErrorCode", scanError);
    return QVariantMap{{"NoDeviceMode", 1},
                       {"RawFolderPath", raw},
                       {"SerialNo", "NODEV000001"},
                       {"ReadInfoFromPlist", 1},
                       {"DeviceInfoFromPlist", info}};
}

// Waits until the daemon has logged `line`; everything read of its log so far in `log`.
// Bounds are wide: a scan of several sheets under the thread checker on a loaded machine takes minutes,
// and every wait ends as soon as its event comes.
bool waitForLog(QProcess& resident, QByteArray& log, const QByteArray& line) {
    return waitUntil(
        [&] {
            log += resident.readAllStandardError();
            return log.contains(line);
        },
        300000);
}

} // namespace

TEST(NoDeviceScanProgram, SheetsFromAFolderReachTheServerAndTheRegistrationEngine) {
    const QString raw = makeRawSheets();
    const TestModeFile testMode({{"NoDeviceMode", 1}, {"RawFolderPath", raw}, {"SerialNo", "NODEV000001"}});
    RunningScan scan;
    ASSERT_TRUE(scan.start());
    BusPeer* engine = scan.engine.get();
    BusPeer* home = scan.home.get();
    QProcess& resident = scan.resident;
    const QString& saveFolder = scan.saveFolder;

    // One SCAN per content, the closing one last; the registration's end finishes the scan.
    ASSERT_TRUE(waitUntil([&] { return !home->records("ACTION_SCANNING_FINISHED").isEmpty(); }, 300000));
    const QList<QVariantMap> scans = engine->records("SCAN");
    ASSERT_EQ(scans.size(), 2) << "one document, then the closing message";
    const QString scanId = scans[0].value("ScanID").toString();
    EXPECT_FALSE(scanId.isEmpty());
    for (qsizetype i = 0; i < scans.size(); ++i) {
        EXPECT_EQ(scans[i].value("ScanID").toString(), scanId);
        EXPECT_EQ(scans[i].value("LastContent").toInt(), i + 1 == scans.size() ? 1 : 0) << i;
    }
    EXPECT_EQ(scans[1].value("SendContentCount").toInt(), 1);
    EXPECT_EQ(scans[0].value("SaveFolderPath").toString(), saveFolder);
    // The document holds the six sides in one PDF.
    EXPECT_EQ(documentPages(scans), 6);
    // The home application's status bar counts the sheets as they are fed.
    const QList<QVariantMap> sheets = home->records("ACTION_SCANNING_SHEETS");
    ASSERT_FALSE(sheets.isEmpty());
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const int n = sheets[i].value("Sheets").toInt();
        EXPECT_TRUE(n >= 1 && n <= 3) << i << ": " << n;
        if (i > 0) EXPECT_GE(n, sheets[i - 1].value("Sheets").toInt()) << i;
    }
    stopResident(resident);
}

TEST(NoDeviceScanProgram, AScanToACustomApplicationMarksItLaunchedInTheQuickMenuSettings) {
    // The quick menu's settings list the custom application as new to the user.
    const QString settings = QString::fromStdString(qv::paths::preferencesDir()) +
                             QStringLiteral("/jp.co.quelt.NewQMSetting.plist");
    QDir().mkpath(QFileInfo(settings).path());
    const QVariantMap custom{{"Application Type", 2}, {"Application Command", 104}, {"Launch Times", 0}};
    const QVariantMap other{{"Application Type", 2}, {"Application Command", 105}, {"Launch Times", 0}};
    ASSERT_TRUE(qv::plist::writePlist(
        settings,
        QVariantMap{{"Groups", QVariantList{QVariantMap{{"AppList", QVariantList{other, custom}}}}},
                    {"FavoriteMode", QVariantList{custom}},
                    {"UI", QVariantMap{{"Icon Size", 40}}}},
        qv::plist::Format::Binary));
    const QString raw = makeRawSheets();
    const TestModeFile testMode({{"NoDeviceMode", 1}, {"RawFolderPath", raw}, {"SerialNo", "NODEV000001"}});
    RunningScan scan;
    scan.application = 104;
    ASSERT_TRUE(scan.start());
    ASSERT_TRUE(waitUntil([&] { return !scan.home->records("ACTION_SCANNING_FINISHED").isEmpty(); }, 300000));
    stopResident(scan.resident);

    // The file as plistutil reads it: the custom application is marked in its group and the
    // favourites, the other one and the quick menu's own keys are as they were.
    QProcess plistutil;
    plistutil.start("plistutil", {"-i", settings, "-o", "-", "-f", "xml"});
    ASSERT_TRUE(plistutil.waitForFinished(30000));
    ASSERT_EQ(plistutil.exitCode(), 0);
    const QVariantMap file = qv::plist::fromPlistData(plistutil.readAllStandardOutput()).toMap();
    const QVariantList apps = file.value("Groups").toList().value(0).toMap().value("AppList").toList();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps.at(0).toMap().value("Launch Times").toInt(), 0);
    EXPECT_EQ(apps.at(1).toMap().value("Launch Times").toInt(), 3);
    EXPECT_EQ(file.value("FavoriteMode").toList().value(0).toMap().value("Launch Times").toInt(), 3);
    EXPECT_EQ(file.value("UI").toMap().value("Icon Size").toInt(), 40);
}

TEST(NoDeviceScanProgram, AJamOpensTheErrorWindowAndTheScannersButtonContinuesTheScan) {
    // The stand-in scanner reports a paper jam after its three sheets.
    const QString raw = makeRawSheets();
    auto testModeWith = [&](qint64 scanError) { return standInReporting(raw, scanError); };
    auto testMode = std::make_unique<TestModeFile>(testModeWith(0xD0040004));
    RunningScan scan;
    ASSERT_TRUE(scan.start());
    BusPeer* engine = scan.engine.get();
    BusPeer* home = scan.home.get();
    QProcess& resident = scan.resident;

    // The server finishes the pages in hand, then the error window shows the jam (message 1); the
    // scan waits for the user's answer and nothing reaches the registration engine meanwhile.
    QByteArray log;
    ASSERT_TRUE(waitForLog(resident, log, "the error window shows message 1 (0xd0040004)"))
        << log.right(4000).toStdString();
    EXPECT_TRUE(engine->records("SCAN").isEmpty());
    EXPECT_TRUE(home->records("ACTION_SCANNING_FINISHED").isEmpty());

    // The jam is cleared and the scanner's button answers the window: the scan goes on with the
    // same three sheets and ends normally, all twelve sides in one document.
    testMode.reset();
    testMode = std::make_unique<TestModeFile>(testModeWith(0));
    ASSERT_EQ(::kill(pid_t(resident.processId()), SIGUSR1), 0);
    ASSERT_TRUE(waitUntil([&] { return !home->records("ACTION_SCANNING_FINISHED").isEmpty(); }, 300000))
        << (log + resident.readAllStandardError()).right(4000).toStdString();
    const QList<QVariantMap> scans = engine->records("SCAN");
    ASSERT_EQ(scans.size(), 2) << "one document, then the closing message";
    EXPECT_EQ(scans[1].value("LastContent").toInt(), 1);
    EXPECT_EQ(documentPages(scans), 12);
    stopResident(resident);
}

// A daemon ended while its scan is under way (the image server has pages in hand and the scan
// waits on the jam) quits cleanly, and its image server, whose requester has left, ends too.
TEST(NoDeviceScanProgram, ADaemonEndedInTheMiddleOfAScanQuitsAndLeavesNoImageServer) {
    const TestModeFile testMode(standInReporting(makeRawSheets(), 0xD0040004));
    RunningScan scan;
    ASSERT_TRUE(scan.start());
    QByteArray log;
    ASSERT_TRUE(waitForLog(scan.resident, log, "the error window shows message 1 (0xd0040004)"))
        << log.right(4000).toStdString();
    const pid_t server = QVXPCService::registeredProcessID("QVXPC_PROCESS_IMGPROCESS_SCAN");
    ASSERT_GT(server, 0) << "the scan's image server runs";
    stopResident(scan.resident);
    EXPECT_TRUE(waitUntil([&] { return QVXPCService::executablePathOfPid(server).isEmpty(); }, 300000))
        << "the image server is left";
}

// The scanner's button pressed again the moment a scan ends, while the daemon finishes it (the press
// is kept until it has) and just after: every press scans, each scan with an image server of its
// own that takes its start, and none is refused as busy. A start lost on the way left such a scan
// waiting for ever with its server doing nothing, and every later press was refused.
TEST(NoDeviceScanProgram, TheButtonPressedAsEachScanEndsScansAgainEveryTime) {
    const QString raw = makeRawSheets(2);
    const TestModeFile testMode(standInReporting(raw, 0));
    // The button scans with the daemon's own profile, into its default folder.
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/Documents/Quvindra Zove folder")));
    RunningScan scan;
    ASSERT_TRUE(scan.start());
    BusPeer* engine = scan.engine.get();
    BusPeer* home = scan.home.get();
    QProcess& resident = scan.resident;
    QByteArray log;
    auto closedScans = [&] {
        int n = 0;
        for (const QVariantMap& m : engine->records("SCAN"))
            n += m.value("LastContent").toInt() == 1;
        return n;
    };
    auto finished = [&] { return int(home->records("ACTION_SCANNING_FINISHED").size()); };
    // Waits for `done`, or for a press the daemon refuses or a scan error.
    auto failed = [&] { return log.contains("refused") || log.contains("scan error"); };
    auto waitFor = [&](const std::function<bool()>& done) {
        return waitUntil(
            [&] {
                log += resident.readAllStandardError();
                return done() || failed();
            },
            300000);
    };
    constexpr int kScans = 4;
    for (int n = 1; n < kScans; ++n) {
        SCOPED_TRACE(n);
        // Odd scans: pressed once the engine has the scan's closing content, while the daemon ends
        // it; even ones: pressed once it has ended.
        if (n % 2 == 1)
            ASSERT_TRUE(waitFor([&] { return closedScans() >= n; })) << log.right(4000).toStdString();
        else
            ASSERT_TRUE(waitFor([&] { return finished() >= n; })) << log.right(4000).toStdString();
        ASSERT_FALSE(failed()) << log.right(4000).toStdString();
        ASSERT_EQ(::kill(pid_t(resident.processId()), SIGUSR1), 0);
    }
    ASSERT_TRUE(waitFor([&] { return finished() >= kScans; })) << log.right(4000).toStdString();
    EXPECT_FALSE(failed()) << log.right(4000).toStdString();
    EXPECT_EQ(finished(), kScans);

    // Each scan handed on its one document of both sides, under a scan id of its own.
    QMap<QString, QList<QVariantMap>> byScan;
    for (const QVariantMap& m : engine->records("SCAN"))
        byScan[m.value("ScanID").toString()] << m;
    ASSERT_EQ(byScan.size(), kScans);
    for (const QList<QVariantMap>& records : byScan) {
        ASSERT_EQ(records.size(), 2) << "one document, then the closing message";
        EXPECT_EQ(documentPages(records), 2);
    }
    stopResident(resident);
}

// The developer's folder feed ("TPMode" 1 in the test-processing settings): each sheet the stand-in
// scanner reads is replaced by the stored images of "img/input" on the desktop, in pairs as the
// profile scans both sides. One sheet is read; the four stored sides make the document.
TEST(NoDeviceScanProgram, TheFolderFeedReplacesASheetByTheStoredImagesOnTheDesktop) {
    const QString tpSettings = QString::fromStdString(qv::paths::suiteSupportDir()) + "/TPSetting.plist";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(tpSettings).path()));
    ASSERT_TRUE(qv::plist::writePlist(tpSettings, QVariantMap{{"TPMode", 1}}, qv::plist::Format::Xml));
    const QString input = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/img/input";
    ASSERT_TRUE(QDir().mkpath(input));
    const QString stored = makeRawSheets(4);
    const QStringList sides = QDir(stored).entryList({"*.jpg"}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i < sides.size(); ++i) // the feed takes the scanner's raw files
        ASSERT_TRUE(QFile::copy(stored + u'/' + sides[i], input + QStringLiteral("/side-%1.raw").arg(i + 1)));

    const TestModeFile testMode(
        {{"NoDeviceMode", 1}, {"RawFolderPath", makeRawSheets(2)}, {"SerialNo", "NODEV000001"}});
    RunningScan scan;
    ASSERT_TRUE(scan.start());
    ASSERT_TRUE(waitUntil([&] { return !scan.home->records("ACTION_SCANNING_FINISHED").isEmpty(); }, 300000))
        << scan.resident.readAllStandardError().right(4000).toStdString();
    const QList<QVariantMap> scans = scan.engine->records("SCAN");
    ASSERT_EQ(scans.size(), 2) << "one document, then the closing message";
    EXPECT_EQ(documentPages(scans), 4);
    stopResident(scan.resident);
    QFile::remove(tpSettings);
    QDir(QFileInfo(input).path()).removeRecursively();
}
