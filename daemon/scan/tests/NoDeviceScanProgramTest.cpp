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
#include <QProcess>

#include <gtest/gtest.h>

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

QVariantMap scanProfile(const QString& saveFolder) {
    return {{"ProfileID", "P-1"},
            {"DocType", 1},
            {"Page Size Code", 9},
            {"Paper Type", 0},
            {"Application ID", 304},
            {"Destination", 0},
            {"Save Folder", saveFolder},
            {"Document Settings", QVariantMap{{"Color Mode", 2},
                                              {"Resolutions", 3},
                                              {"QTbl", 3},
                                              {"File Format", 1},
                                              {"PaperLagOcr", 9999},
                                              {"Button Defination", 1}}}}; // both sides
}

} // namespace

TEST(NoDeviceScanProgram, SheetsFromAFolderReachTheServerAndTheRegistrationEngine) {
    // Three sheets, front and back, as the test-page generator names them.
    const QString raw = QString::fromStdString(qv::testing::makeTempDir("raw"));
    ASSERT_EQ(QProcess::execute(QStringLiteral(QVPAGEGEN_PATH),
                                {raw, "--count", "6", "--dpi", "100", "--jpeg", "--feed", "--seed", "7"}),
              0);
    ASSERT_EQ(QDir(raw).entryList({"*.jpg"}, QDir::Files).size(), 6);
    const TestModeFile testMode({{"NoDeviceMode", 1}, {"RawFolderPath", raw}, {"SerialNo", "NODEV000001"}});

    // The registration engine ends the registration once the scan's closing content arrives.
    const QString finished =
        writeMessage("register-finished.plist",
                     {{"ACTION", "SCAN_REGISTER_FINISHED"}, {"SRC_NAME", "QVXPC_PROCESS_DBREGISTE"}});
    BusPeer engine("QvhRegister",
                   {"--name", "QVXPC_PROCESS_DBREGISTE", "--on",
                    QStringLiteral("SCAN[LastContent=1] sendfile QVXPC_PROCESS_DEVICE %1").arg(finished)},
                   QString());
    ASSERT_TRUE(engine.ready());

    QProcess resident;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QVH_RESIDENT_USB", "off"); // never the machine's scanners
    resident.setProcessEnvironment(env);
    resident.start(QStringLiteral(QVH_RESIDENT_PATH), {});
    ASSERT_TRUE(resident.waitForStarted(10000));
    ASSERT_TRUE(waitUntil(
        [&] {
            return QVXPCService::registeredProcessID("QVXPC_PROCESS_DEVICE") == pid_t(resident.processId());
        },
        10000));

    // The home application asks for a scan with a profile; until the stand-in scanner has arrived the
    // daemon answers that there is no device (6), so the request is made again.
    const QString saveFolder = QString::fromStdString(qv::testing::makeTempDir("saved"));
    const QString request = writeMessage("scan-request.plist", {{"ACTION", "ACTION_PROFILE_SCAN"},
                                                                {"SESSIONID", "scan-1"},
                                                                {"SRC_NAME", "QVXPC_PROCESS_DAZU"},
                                                                {"Profile", scanProfile(saveFolder)}});
    std::unique_ptr<BusPeer> home;
    int answer = -1;
    for (int attempt = 0; attempt < 20 && answer != 0; ++attempt) {
        home = std::make_unique<BusPeer>(
            "QuvindraDazuMain",
            QStringList{"--name", "QVXPC_PROCESS_DAZU", "--send-file", "QVXPC_PROCESS_DEVICE:" + request},
            QString());
        ASSERT_TRUE(home->ready());
        ASSERT_TRUE(waitUntil([&] { return !home->records("ACTION_PROFILE_SCAN_RE").isEmpty(); }, 20000))
            << "attempt " << attempt << ": " << home->finish().toStdString()
            << resident.readAllStandardError().toStdString();
        answer = home->records("ACTION_PROFILE_SCAN_RE").at(0).value("ERROR_CODE").toInt();
        if (answer != 0) home.reset();
    }
    ASSERT_EQ(answer, 0);

    // One SCAN per content, the closing one last; the registration's end finishes the scan.
    ASSERT_TRUE(waitUntil([&] { return !home->records("ACTION_SCANNING_FINISHED").isEmpty(); }, 60000));
    const QList<QVariantMap> scans = engine.records("SCAN");
    ASSERT_EQ(scans.size(), 2) << "one document, then the closing message";
    const QString scanId = scans[0].value("ScanID").toString();
    EXPECT_FALSE(scanId.isEmpty());
    for (qsizetype i = 0; i < scans.size(); ++i) {
        EXPECT_EQ(scans[i].value("ScanID").toString(), scanId);
        EXPECT_EQ(scans[i].value("LastContent").toInt(), i + 1 == scans.size() ? 1 : 0) << i;
    }
    EXPECT_EQ(scans[1].value("SendContentCount").toInt(), 1);
    EXPECT_EQ(scans[0].value("SaveFolderPath").toString(), saveFolder);

    // The document holds the six sides in one PDF that tools of others accept.
    const QVariantMap content = qv::plist::readPlist(scans[0].value("ContentFilePath").toString()).toMap();
    const QVariantList data = content.value("ScanDataArray").toList();
    ASSERT_EQ(data.size(), 1);
    const QString pdf = data[0].toMap().value("ImgPath").toString();
    EXPECT_EQ(data[0].toMap().value("TotalPage").toInt(), 6);
    EXPECT_EQ(QProcess::execute("qpdf", {"--check", pdf}), 0) << pdf.toStdString();
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:           6"));

    resident.terminate();
    ASSERT_TRUE(resident.waitForFinished(20000));
    EXPECT_EQ(resident.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(resident.exitCode(), 0) << resident.readAllStandardError().right(4000).toStdString();
}
