// A scan of the scan daemon through the real QvhRegister on the test's private bus: scripted peers
// play the daemon and the home application; the store is read with sqlite3, the files with cmp.
#include "EngineProcess.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::UserHome;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

// A one-page PDF as the scan daemon writes it into its working folder.
const QByteArray kOnePagePdf = "%PDF-1.4\n"
                               "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                               "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                               "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n"
                               "trailer << /Root 1 0 R >>\n%%EOF\n";

int run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// One scan of the daemon: its working folder inside the suite's work folder, with a profile, a
// result information file and one PDF per content.
struct Scan {
    QString id;
    QString saveFolder;
    QString work = QString::fromStdString(qv::paths::makeTempDir(qv::paths::workDir(), "scan-"));
    QString profile = work + "/Profile.plist";
    QString resultInfo = work + "/ContentInfo.plist";
    // The file the daemon hands over, kept outside the working folder that the scan removes.
    QString fixture = QString::fromStdString(qv::testing::makeTempDir("fixture")) + "/page.pdf";

    Scan(QString scanID, QString folder) : id(std::move(scanID)), saveFolder(std::move(folder)) {
        writeFile(fixture, kOnePagePdf);
        qv::plist::writePlist(profile, QVariantMap{{"Document Settings", QVariantMap{{"Get Title", 0}}}},
                              qv::plist::Format::Xml);
        qv::plist::writePlist(resultInfo, QVariantMap{{"Pages", 1}}, qv::plist::Format::Xml);
    }
    QString pagePath(int n) const { return work + QStringLiteral("/page%1.pdf").arg(n); }
    QVariantMap content(int n) const {
        writeFile(pagePath(n), kOnePagePdf);
        return {{"ACTION", "SCAN"},
                {"ScanID", id},
                {"ContentType", 1},
                {"ScanFormat", 1},
                {"Title", QStringLiteral("Scan %1 page/%2").arg(id).arg(n)},
                {"SaveFolderPath", saveFolder},
                {"ProfileSetting", profile},
                {"WorkingPath", work},
                {"ContentFilePath", resultInfo},
                {"OcrLanguage", 9999},
                {"LastContent", 0},
                {"ScanMode", 0},
                {"NeedRawData", 0},
                {"OspreyMode", 0},
                {"CustomFigure", -1},
                {"ScanDataArray", QVariantList{QVariantMap{{"ImgPath", pagePath(n)}, {"TotalPage", 1}}}}};
    }
    QVariantMap closing(int count) const {
        return {{"ACTION", "SCAN"}, {"ScanID", id}, {"LastContent", 1}, {"SendContentCount", count}};
    }
    // The stored name of content n: its title without "/".
    QString storedFile(int n) const {
        return saveFolder + QStringLiteral("/Scan %1 page%2.pdf").arg(id).arg(n);
    }
};

QString messagesFile(const QVariantList& messages) {
    static int counter = 0;
    const QString path =
        QString::fromStdString(qv::testing::testRoot()) + QStringLiteral("/messages-%1.plist").arg(++counter);
    qv::plist::writePlist(path, messages, qv::plist::Format::Xml);
    return path;
}

QVariantList withAction(const QVariantList& records, const QString& action) {
    QVariantList out;
    for (const QVariant& r : records)
        if (r.toMap().value("ACTION") == action) out << r;
    return out;
}

class ScanRoad : public ::testing::Test {
protected:
    UserHome user;
    QString home = user.documents + "/Quvindra Zove folder";
    std::unique_ptr<Engine> engine;
    std::unique_ptr<BusPeer> homeApp;

    void SetUp() override { start(); }
    void start(const QProcessEnvironment& extra = {}) {
        engine = std::make_unique<Engine>(user, extra);
        ASSERT_TRUE(engine->serving());
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(home).isDir(); }, 10000));
        if (!homeApp) {
            homeApp = std::make_unique<BusPeer>("QuvindraDazuMain", QStringList{"--name", QVXPC_PROCESS_DAZU},
                                                QString());
            ASSERT_TRUE(homeApp->ready());
        }
    }
    // A daemon peer that sends the messages at start and stays to record the replies.
    std::unique_ptr<BusPeer> daemon(const QVariantList& messages, QStringList extra = {}) {
        QStringList args{"--name", QVXPC_PROCESS_DEVICE, "--send-file",
                         QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile(messages)};
        auto peer = std::make_unique<BusPeer>("QvhResident", args + extra, QString());
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    QVariantList waitFor(BusPeer& peer, const QString& action, int n = 1) {
        waitUntil([&] { return withAction(peer.records(), action).size() >= n; }, 20000);
        return withAction(peer.records(), action);
    }
    QString storePath() const { return user.suite + "/Managed/QuvindraDazu.sqlite"; }
    QString sql(const QString& statement) const {
        QByteArray out;
        EXPECT_EQ(run("sqlite3", {storePath(), statement}, &out), 0) << statement.toStdString();
        return QString::fromUtf8(out).trimmed();
    }
    // Every file below a folder, hidden staging names included.
    static QStringList filesUnder(const QString& folder) {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    }
    QStringList managedFiles() const {
        return filesUnder(user.home + "/Library/Application Support/Quelt/Quvindra Zove/Managed/Content");
    }
    // Ends the engine the ordinary way, so that every message it queued is out.
    void stopEngine() {
        engine->terminate();
        EXPECT_EQ(engine->exitStatus(), 0);
    }
};

TEST_F(ScanRoad, OneContentBecomesAStoredContentInTheHomeFolder) {
    Scan scan("S1", home);
    auto dev = daemon({scan.content(1), scan.closing(1)});
    const QVariantList added = waitFor(*homeApp, "ACTION_SCAN_FILE_ADD");
    ASSERT_EQ(added.size(), 1);
    const QVariantMap add = added[0].toMap();
    EXPECT_EQ(add.value("FROMSCAN"), true);
    EXPECT_EQ(add.value("ERROR_CODE"), 0);
    const QVariantList inserted =
        add.value("INFO").toMap().value("Content").toMap().value("inserted").toList();
    ASSERT_EQ(inserted.size(), 1);
    const QString objectID = inserted[0].toMap().value("objectId").toString();
    EXPECT_TRUE(objectID.startsWith("x-qvstore://")) << objectID.toStdString();

    ASSERT_EQ(waitFor(*dev, "SCAN_REGISTER_FINISHED").size(), 1);
    stopEngine();
    const QVariantList finished = withAction(dev->records(), "SCAN_REGISTER_FINISHED");
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0].toMap().value("ScanID"), "S1");
    EXPECT_EQ(finished[0].toMap().value("ERROR_CODE"), 0);
    EXPECT_EQ(finished[0].toMap().value("CANCEL"), 0);

    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "1");
    EXPECT_EQ(sql("SELECT fileName || '|' || totalPages FROM Content"), "Scan S1 page1.pdf|1");
    EXPECT_EQ(run("cmp", {scan.fixture, scan.storedFile(1)}), 0);

    QByteArray notice;
    const QString noticePath = user.suite + "/RegisterNotices/Notice_0001.plist";
    ASSERT_EQ(run("plistutil", {"-i", noticePath, "-f", "xml"}, &notice), 0);
    EXPECT_TRUE(notice.contains("FILE_SELECTED_OBJECTIDS"));
    EXPECT_TRUE(notice.contains(objectID.toUtf8())) << notice.toStdString();

    EXPECT_FALSE(QFileInfo::exists(scan.work));
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL"), "0");
}

} // namespace
