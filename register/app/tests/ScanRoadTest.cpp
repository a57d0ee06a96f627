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
using qv::reg::testing::kOnePagePdf;
using qv::reg::testing::messagesFile;
using qv::reg::testing::run;
using qv::reg::testing::UserHome;
using qv::reg::testing::withAction;
using qv::reg::testing::writeFile;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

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

struct ScanRoadFiles {
    // Every file below a folder, hidden staging names included.
    static QStringList under(const QString& folder) {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    }
};

class ScanRoad : public qv::reg::testing::ScanDaemonTest {
protected:
    ScanRoad() { waitBoundMs = 20000; }
    QString storePath() const { return user.store; }
    QString sql(const QString& statement) const { return qv::reg::testing::sqlText(user.store, statement); }
    QStringList managedFiles() const { return ScanRoadFiles::under(user.suite + "/Managed/Content"); }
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
    // The search assistant learned the content's title as its metadata text.
    EXPECT_EQ(qv::reg::testing::sqlText(user.suite + "/Assistant/QVAssistant.sqlite",
                                        "SELECT contentId || '|' || text FROM MetaInfoText"),
              sql("SELECT contentId || '|' || title FROM Content"));

    QByteArray notice;
    const QString noticePath = user.suite + "/RegisterNotices/Notice_0001.plist";
    ASSERT_EQ(run("plistutil", {"-i", noticePath, "-f", "xml"}, &notice), 0);
    EXPECT_TRUE(notice.contains("FILE_SELECTED_OBJECTIDS"));
    EXPECT_TRUE(notice.contains(objectID.toUtf8())) << notice.toStdString();

    EXPECT_FALSE(QFileInfo::exists(scan.work));
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL"), "0");
}

// A scan whose profile asks for its files in the home application opens the home window on them:
// the running home application is asked, with the notice naming the stored contents.
TEST_F(ScanRoad, AScanThatAsksToShowItsFilesOpensTheHomeWindowOnThem) {
    Scan scan("S8", home);
    QVariantMap content = scan.content(1);
    content.insert("ScanMode", 99);
    auto dev = daemon({content, scan.closing(1)});
    const QVariantList added = waitFor(*homeApp, "ACTION_SCAN_FILE_ADD");
    ASSERT_EQ(added.size(), 1);
    const QString objectID = added[0]
                                 .toMap()
                                 .value("INFO")
                                 .toMap()
                                 .value("Content")
                                 .toMap()
                                 .value("inserted")
                                 .toList()
                                 .value(0)
                                 .toMap()
                                 .value("objectId")
                                 .toString();
    const QVariantList opened = waitFor(*homeApp, "ACTION_DAZU_OPEN_MAIN_WINDOW");
    ASSERT_EQ(opened.size(), 1);
    const QVariantMap open = opened[0].toMap();
    EXPECT_EQ(open.value("OPEN_MAIN_WINDOW_OPTION"), 512);
    QByteArray notice;
    ASSERT_EQ(run("plistutil", {"-i", open.value("FILE_SELECTED_PLIST_ID").toString(), "-f", "xml"}, &notice),
              0);
    EXPECT_TRUE(notice.contains(objectID.toUtf8())) << notice.toStdString();
}

// The daemon asks, before it reports a scan failed, which of its contents are stored: the engine
// names those it finds in the store, by the content ids the daemon gave them.
TEST_F(ScanRoad, TheDaemonIsToldWhichContentsOfAScanAreStored) {
    Scan scan("S7", home);
    QVariantMap content = scan.content(1);
    content.insert("ContentID", "AB12CD34");
    auto first = daemon({content, scan.closing(1)});
    ASSERT_EQ(waitFor(*first, "SCAN_REGISTER_FINISHED").size(), 1);
    first.reset();
    auto asking = daemon({QVariantMap{{"ACTION", "SCAN_REGISTER_CHECK"},
                                      {"ScanID", "S7"},
                                      {"ContentIDs", QStringList{"AB12CD34", "EF56GH78", "../x"}}}});
    const QVariantList answers = waitFor(*asking, "SCAN_REGISTER_CHECK_RE");
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].toMap().value("ScanID"), "S7");
    EXPECT_EQ(answers[0].toMap().value("StoredContentIDs").toStringList(), QStringList{"AB12CD34"});
}

TEST_F(ScanRoad, ContentsCountsAndScansThatOverlap) {
    struct Case {
        const char* name;
        std::function<QVariantList(const Scan& a, const Scan& b)> messages;
        int added;
        int storedRows;
        QStringList finishedScans; // the scans answered with SCAN_REGISTER_FINISHED, in order
    };
    const Case cases[] = {
        {"three contents, closing after",
         [](const Scan& a, const Scan&) {
             return QVariantList{a.content(1), a.content(2), a.content(3), a.closing(3)};
         },
         3,
         3,
         {"A"}},
        {"three contents, closing before",
         [](const Scan& a, const Scan&) {
             return QVariantList{a.closing(3), a.content(1), a.content(2), a.content(3)};
         },
         3,
         3,
         {"A"}},
        {"count 0", [](const Scan& a, const Scan&) { return QVariantList{a.closing(0)}; }, 0, 0, {"A"}},
        // The open scan ends without its own answer when the next one begins.
        {"a new scan while one is open",
         [](const Scan& a, const Scan& b) {
             return QVariantList{a.content(1), b.content(1), b.closing(1)};
         },
         2,
         2,
         {"B"}},
    };
    int rowsBefore = 0;
    int addedBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scan a(QStringLiteral("A%1").arg(rowsBefore), home);
        Scan b(QStringLiteral("B%1").arg(rowsBefore), home);
        auto dev = daemon(c.messages(a, b));
        const QString last = c.finishedScans.last() == u"A" ? a.id : b.id;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const QVariant& f : withAction(dev->records(), "SCAN_REGISTER_FINISHED"))
                    if (f.toMap().value("ScanID") == last) return true;
                return false;
            },
            20000));
        EXPECT_EQ(waitFor(*homeApp, "ACTION_SCAN_FILE_ADD", addedBefore + c.added).size(),
                  addedBefore + c.added);
        addedBefore += c.added;
        // A later scan's answer comes after everything of this one.
        Scan probe(QStringLiteral("P%1").arg(rowsBefore), home);
        auto probeDev = daemon({probe.closing(0)});
        ASSERT_EQ(waitFor(*probeDev, "SCAN_REGISTER_FINISHED").size(), 1);
        QStringList finished;
        for (const QVariant& f : withAction(dev->records(), "SCAN_REGISTER_FINISHED")) {
            finished << f.toMap().value("ScanID").toString().left(1);
            EXPECT_EQ(f.toMap().value("ERROR_CODE"), 0);
        }
        EXPECT_EQ(finished, c.finishedScans);
        rowsBefore += c.storedRows;
        EXPECT_EQ(sql("SELECT count(*) FROM Content"), QString::number(rowsBefore));
        for (int n = 1; n <= c.added && c.finishedScans == QStringList{"A"}; ++n)
            EXPECT_EQ(run("cmp", {a.fixture, a.storedFile(n)}), 0) << n;
        EXPECT_FALSE(QFileInfo::exists(c.finishedScans.last() == u"A" ? a.work : b.work) && c.added > 0);
    }
}

TEST_F(ScanRoad, ACancelAfterTheSecondContentUndoesBoth) {
    Scan scan("C", home);
    {
        auto first = daemon({scan.content(1), scan.content(2)}, {"--exit-after-send"});
        ASSERT_TRUE(first->finish().contains("SENT 0 0"));
    }
    ASSERT_EQ(waitFor(*homeApp, "ACTION_SCAN_FILE_ADD", 2).size(), 2);
    ASSERT_EQ(sql("SELECT count(*) FROM Content"), "2");
    ASSERT_TRUE(QFileInfo::exists(scan.storedFile(2)));

    auto dev = daemon({QVariantMap{{"ACTION", "CANCEL_SCAN"}, {"ScanID", "C"}, {"WorkingPath", scan.work}}});
    const QVariantList finished = waitFor(*dev, "CANCEL_SCAN_FINISHED");
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0].toMap().value("CANCEL"), 3);
    const QVariantList changes = waitFor(*homeApp, "ACTION_CONTENT_INFO_CHANGE", 2);
    EXPECT_EQ(changes.size(), 2);
    stopEngine();
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "0");
    EXPECT_FALSE(QFileInfo::exists(scan.storedFile(1)));
    EXPECT_FALSE(QFileInfo::exists(scan.storedFile(2)));
    EXPECT_EQ(managedFiles(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(scan.work));
    EXPECT_TRUE(withAction(dev->records(), "SCAN_REGISTER_FINISHED").isEmpty());
}

// The cancel of the newer of two open scans ends that scan, not the one that runs first.
TEST_F(ScanRoad, ACancelEndsItsOwnScan) {
    Scan a("OA", home);
    Scan b("OB", home);
    auto dev = daemon(
        {a.content(1), b.content(1), QVariantMap{{"ACTION", "CANCEL_SCAN"}, {"ScanID", "OB"}}, a.closing(1)});
    ASSERT_EQ(waitFor(*dev, "CANCEL_SCAN_FINISHED").size(), 1);
    EXPECT_EQ(waitFor(*homeApp, "ACTION_SCAN_FILE_ADD").size(), 1);
    // A later scan is served once both are done.
    Scan probe("OP", home);
    auto probeDev = daemon({probe.content(1), probe.closing(1)});
    ASSERT_EQ(waitFor(*probeDev, "SCAN_REGISTER_FINISHED").size(), 1);
    stopEngine();
    EXPECT_EQ(withAction(dev->records(), "CANCEL_SCAN_FINISHED")[0].toMap().value("ScanID"), "OB");
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "2");
    EXPECT_TRUE(QFileInfo::exists(a.storedFile(1)));
    EXPECT_FALSE(QFileInfo::exists(b.storedFile(1)));
    EXPECT_TRUE(QFileInfo::exists(probe.storedFile(1)));
}

TEST_F(ScanRoad, ASaveFolderRemovedInMidScanIsReportedAndTheAnswerUndoesTheScan) {
    const QString folder = home + "/Inbox";
    ASSERT_TRUE(QDir().mkpath(folder));
    Scan scan("R", folder);
    {
        auto first = daemon({scan.content(1)}, {"--exit-after-send"});
        ASSERT_TRUE(first->finish().contains("SENT 0"));
    }
    ASSERT_EQ(waitFor(*homeApp, "ACTION_SCAN_FILE_ADD").size(), 1);
    ASSERT_EQ(sql("SELECT count(*) FROM Content"), "1");
    ASSERT_TRUE(QDir(folder).removeRecursively());

    const QString answer = messagesFile({QVariantMap{{"ACTION", "SCAN_REGISTER_ERROR_RE"},
                                                     {"ScanID", "R"},
                                                     {"NeedDelete", true},
                                                     {"WorkingPath", scan.work}}});
    auto dev = daemon(
        {scan.content(2), scan.closing(2)},
        {"--on", QStringLiteral("SCAN_REGISTER_ERROR sendfile %1 %2").arg(QVXPC_PROCESS_DBREGISTE, answer)});
    const QVariantList errors = waitFor(*dev, "SCAN_REGISTER_ERROR");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].toMap().value("ERROR_CODE"), 47);
    EXPECT_EQ(errors[0].toMap().value("ScanID"), "R");
    ASSERT_EQ(waitFor(*dev, "SCAN_REGISTER_ERROR_FINISHED").size(), 1);
    EXPECT_EQ(waitFor(*homeApp, "ACTION_CONTENT_INFO_CHANGE").size(), 1);
    stopEngine();
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "0");
    EXPECT_EQ(managedFiles(), QStringList());
    EXPECT_TRUE(withAction(dev->records(), "SCAN_REGISTER_FINISHED").isEmpty());
}

TEST_F(ScanRoad, BadInputIsRefusedOrMended) {
    const QString outside = QString::fromStdString(qv::testing::makeTempDir("outside"));
    const QString linkedWork = QString::fromStdString(qv::paths::workDir()) + "/linked-scan";
    QFile::remove(linkedWork);
    ASSERT_TRUE(QFile::link(outside, linkedWork));
    struct Case {
        const char* name;
        std::function<QVariantMap(Scan&)> content;
        qint64 errorCode; // -1: registered
        std::function<void(const Scan&)> check;
    };
    const QString longTitle = QString(70, u'x');
    // The first content with one key of its message replaced.
    auto with = [](const char* key, const QVariant& value) {
        return [key, value](Scan& s) {
            QVariantMap m = s.content(1);
            m[QLatin1String(key)] = value;
            return m;
        };
    };
    const Case cases[] = {
        {"page list that is no list",
         [](Scan& s) {
             QVariantMap m = s.content(1);
             m["ScanDataArray"] = QVariantMap{{"ImgPath", s.pagePath(1)}};
             return m;
         },
         24,
         {}},
        {"title longer than 64 units with a colon",
         [&](Scan& s) {
             QVariantMap m = s.content(1);
             m["Title"] = "a:" + longTitle;
             return m;
         },
         -1,
         [&](const Scan& s) {
             EXPECT_TRUE(QFileInfo::exists(s.saveFolder + "/a" + longTitle.left(63) + ".pdf"));
         }},
        {"unreadable profile",
         [](Scan& s) {
             writeFile(s.profile, "not a property list");
             return s.content(1);
         },
         -1,
         {}},
        {"save folder outside the managed folders", with("SaveFolderPath", outside), -1,
         [&](const Scan& s) {
             EXPECT_EQ(run("cmp", {s.fixture, outside + QStringLiteral("/Scan %1 page1.pdf").arg(s.id)}), 0);
             const QStringList bookmarks = managedFiles().filter(".bookmark");
             ASSERT_EQ(bookmarks.size(), 1);
             EXPECT_TRUE(bookmarks[0].endsWith("/1.bookmark"));
         }},
        {"working folder outside the work folders", with("WorkingPath", outside), -1,
         [&](const Scan&) { EXPECT_TRUE(QFileInfo(outside).isDir()); }},
        {"working folder that is a link out of the work folders", with("WorkingPath", linkedWork), -1,
         [&](const Scan&) { EXPECT_TRUE(QFileInfo(linkedWork).isSymLink() && QFileInfo(outside).isDir()); }},
    };
    int stored = 0;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scan scan(QStringLiteral("M%1").arg(++n), home);
        writeFile(outside + "/kept", "kept");
        auto dev = daemon({c.content(scan), scan.closing(1)});
        if (c.errorCode >= 0) {
            const QVariantList errors = waitFor(*dev, "SCAN_REGISTER_ERROR");
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors[0].toMap().value("ERROR_CODE"), c.errorCode);
        } else {
            ASSERT_EQ(waitFor(*dev, "SCAN_REGISTER_FINISHED").size(), 1);
            ++stored;
        }
        EXPECT_EQ(sql("SELECT count(*) FROM Content"), QString::number(stored));
        EXPECT_TRUE(QFileInfo::exists(outside + "/kept"));
        if (c.check) c.check(scan);
        // A scan that waits for the daemon's answer ends when that daemon is gone.
        dev.reset();
    }

    // Messages without a scan id, and one of the home application that claims the daemon's name,
    // reach no scan task: the next scan is served as the first one.
    Scan probe("Q", home);
    QVariantMap noID = probe.content(1);
    noID.remove("ScanID");
    QVariantMap forged = probe.content(2);
    forged.insert("SRC_NAME", QVXPC_PROCESS_DEVICE);
    BusPeer claimer(
        "QuvindraDazuMain2",
        {"--send-file", QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile({forged}), "--exit-after-send"},
        QString());
    ASSERT_TRUE(claimer.ready());
    auto dev = daemon({noID, probe.content(3), probe.closing(1)});
    ASSERT_EQ(waitFor(*dev, "SCAN_REGISTER_FINISHED").size(), 1);
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), QString::number(stored + 1));
    EXPECT_TRUE(QFileInfo::exists(probe.storedFile(3)));
    EXPECT_FALSE(QFileInfo::exists(probe.storedFile(2)));
    EXPECT_FALSE(QFileInfo::exists(probe.storedFile(1)));
    QFile::remove(linkedWork);
}

TEST_F(ScanRoad, AScanWaitingForTheAnswerOfAGoneDaemonEndsKeepingWhatItRegistered) {
    Scan scan("W", home);
    QVariantMap bad = scan.content(2);
    bad["ScanDataArray"] = "no list";
    auto dev = daemon({scan.content(1), bad, scan.closing(2)});
    ASSERT_EQ(waitFor(*dev, "SCAN_REGISTER_ERROR").size(), 1);
    ASSERT_TRUE(QFileInfo::exists(scan.work));
    dev.reset();
    // The scan ends as if the daemon had kept the registered contents: its working folder goes.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(scan.work); }, 20000));
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "1");
    EXPECT_EQ(run("cmp", {scan.fixture, scan.storedFile(1)}), 0);
}

// One content's road with a fault plan: a kill or a failure at the n-th disk change (the journal's
// commit of the store change among them). After a restart store and files agree: the content is
// stored with its file, or neither is there, and nothing is left half made.
struct FaultRun {
    bool reachedEnd = false; // the scan was answered as finished and nothing was killed
    bool storeFault = false; // the daemon heard of a failed store change
};

FaultRun runWithFault(const QString& plan) {
    FaultRun result;
    UserHome user;
    const QString home = user.documents + "/Quvindra Zove folder";
    Scan scan("K", home);
    QProcessEnvironment fault;
    fault.insert("QV_FS_FAULT", plan);
    {
        Engine engine(user, fault);
        if (!engine.serving()) return result; // the fault hit the start-up
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(home).isDir(); }, 10000));
        BusPeer dev(
            "QvhResident",
            {"--name", QVXPC_PROCESS_DEVICE, "--send-file",
             QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile({scan.content(1), scan.closing(1)})},
            QString());
        EXPECT_TRUE(dev.ready());
        waitUntil(
            [&] {
                return engine.exited() || !withAction(dev.records(), "SCAN_REGISTER_FINISHED").isEmpty() ||
                       !withAction(dev.records(), "SCAN_REGISTER_ERROR").isEmpty();
            },
            20000);
        for (const QVariant& e : withAction(dev.records(), "SCAN_REGISTER_ERROR"))
            if (e.toMap().value("ERROR_CODE") == 10) result.storeFault = true;
        result.reachedEnd =
            !engine.exited() && !withAction(dev.records(), "SCAN_REGISTER_FINISHED").isEmpty();
        engine.stop();
    }
    Engine restarted(user); // recovers before it serves
    EXPECT_TRUE(restarted.serving());
    restarted.terminate();
    EXPECT_EQ(restarted.exitStatus(), 0);

    const QString store = user.store;
    QByteArray rows, journal;
    EXPECT_EQ(run("sqlite3", {store, "SELECT count(*) FROM Content"}, &rows), 0);
    EXPECT_EQ(run("sqlite3", {store, "SELECT count(*) FROM QVH_FILE_JOURNAL"}, &journal), 0);
    EXPECT_EQ(journal.trimmed(), "0");
    const QStringList homeFiles = ScanRoadFiles::under(home);
    const QStringList managed = ScanRoadFiles::under(user.suite + "/Managed/Content");
    if (rows.trimmed() == "1") {
        EXPECT_EQ(homeFiles, QStringList{scan.storedFile(1)});
        EXPECT_EQ(run("cmp", {scan.fixture, scan.storedFile(1)}), 0);
        EXPECT_EQ(managed.size(), 2) << managed.join(' ').toStdString(); // profile, result information
    } else {
        EXPECT_EQ(rows.trimmed(), "0");
        EXPECT_EQ(homeFiles, QStringList());
        EXPECT_EQ(managed, QStringList());
    }
    return result;
}

TEST(ScanRoadFaults, AKillAtAnyStepLeavesStoreAndFilesConsistentAfterRestart) {
    int step = 1;
    for (; step <= 80; ++step) {
        SCOPED_TRACE("kill@" + std::to_string(step));
        if (runWithFault(QStringLiteral("kill@%1").arg(step)).reachedEnd) break; // beyond the road
    }
    RecordProperty("disk_changes", step - 1);
    EXPECT_GT(step, 5);
    EXPECT_LT(step, 80);
}

TEST(ScanRoadFaults, AFailureAtAnyStepLeavesStoreAndFilesConsistent) {
    bool storeFaultSeen = false;
    // Up to a few changes past the road's end; a failure there changes nothing.
    for (int step = 1; step <= 36; ++step) {
        SCOPED_TRACE("errno:5@" + std::to_string(step));
        storeFaultSeen |= runWithFault(QStringLiteral("errno:5@%1").arg(step)).storeFault;
    }
    EXPECT_TRUE(storeFaultSeen);
}

// A cloud recognition that an earlier run left under way never reports back: the next start ends
// it as failed in the store (the error flag is the default one, the cloud step leaves the status)
// and tells the home application once; a content without the cloud step is left alone.
TEST_F(ScanRoad, CloudRecognitionsAnEarlierRunLeftEndAsFailedAtTheNextStart) {
    Scan scan("AI", home);
    auto dev = daemon({scan.content(1), scan.content(2), scan.content(3), scan.closing(3)});
    ASSERT_EQ(waitFor(*dev, "SCAN_REGISTER_FINISHED").size(), 1);
    stopEngine();
    ASSERT_EQ(sql("SELECT count(*) FROM Content"), "3");
    // Content 1 was scanned and sent to the cloud after a network error; content 2 had only the
    // cloud step left; content 3 is finished.
    sql("UPDATE Content SET processStatus = 66560, reserveInteger2 = 2049 WHERE fileName = 'Scan AI "
        "page1.pdf';"
        "UPDATE Content SET processStatus = 1024, reserveInteger2 = 0 WHERE fileName = 'Scan AI page2.pdf';");
    const qsizetype changesBefore = withAction(homeApp->records(), "ACTION_CONTENT_INFO_CHANGE").size();

    start();
    const QVariantList changes = waitFor(*homeApp, "ACTION_CONTENT_INFO_CHANGE", int(changesBefore) + 1);
    ASSERT_EQ(changes.size(), changesBefore + 1);
    const QVariantMap change = changes.last().toMap();
    EXPECT_EQ(change.value("FROMSCAN"), 0);
    EXPECT_EQ(change.value("INFO").toMap().value("Content").toMap().value("updated").toList().size(), 2);
    stopEngine();
    EXPECT_EQ(sql("SELECT fileName || '|' || processStatus || '|' || reserveInteger2 FROM Content ORDER BY "
                  "fileName"),
              "Scan AI page1.pdf|65536|1025\n"
              "Scan AI page2.pdf|2147483648|1024\n"
              "Scan AI page3.pdf|2147483648|0");
    // Once ended, they are not ended again.
    start();
    stopEngine();
    EXPECT_EQ(withAction(homeApp->records(), "ACTION_CONTENT_INFO_CHANGE").size(), changesBefore + 1);
}

} // namespace

// A content of two JPEG files is one collection with a page record per file, and a cancel takes
// the collection, its pages and both files away.
TEST_F(ScanRoad, AJpegSetBecomesACollectionOfPagesAndACancelUndoesIt) {
    Scan scan("J", home);
    const QByteArray jpegs[] = {QByteArray("\xFF\xD8\xFF\xE0 first page", 16), QByteArray(40, 'p')};
    QVariantList pages;
    for (int n = 1; n <= 2; ++n) {
        const QString path = scan.work + QStringLiteral("/page%1.jpg").arg(n);
        ASSERT_TRUE(writeFile(path, jpegs[n - 1]));
        pages << QVariantMap{{"ImgPath", path}, {"TotalPage", 1}};
    }
    QVariantMap content = scan.content(1);
    content["ScanFormat"] = 2;
    content["ScanDataArray"] = pages;
    {
        auto first = daemon({content}, {"--exit-after-send"});
        const QString sent = first->finish();
        ASSERT_TRUE(sent.contains("SENT 0")) << sent.toStdString();
    }
    ASSERT_EQ(waitFor(*homeApp, "ACTION_SCAN_FILE_ADD").size(), 1);
    EXPECT_EQ(sql("SELECT fileType || '|' || totalPages || '|' || fileSize FROM Content WHERE docCollection "
                  "IS NULL"),
              "3|2|56");
    const QStringList stored = sql("SELECT pageNumber || '|' || title || '|' || fileName FROM Content "
                                   "WHERE docCollection IS NOT NULL ORDER BY pageNumber")
                                   .split('\n');
    ASSERT_EQ(stored.size(), 2);
    for (int n = 1; n <= 2; ++n) {
        const QStringList f = stored[n - 1].split('|');
        ASSERT_EQ(f.size(), 3);
        EXPECT_EQ(f[0], QString::number(n));
        EXPECT_EQ(f[1], "Scan J page1");
        EXPECT_EQ(QFile(home + "/" + f[2]).size(), jpegs[n - 1].size()) << f[2].toStdString();
    }

    auto dev = daemon({QVariantMap{{"ACTION", "CANCEL_SCAN"}, {"ScanID", "J"}, {"WorkingPath", scan.work}}});
    ASSERT_EQ(waitFor(*dev, "CANCEL_SCAN_FINISHED").size(), 1);
    stopEngine();
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "0");
    for (const QString& line : stored)
        EXPECT_FALSE(QFileInfo::exists(home + "/" + line.section('|', 2))) << line.toStdString();
}

// A name the store holds in the save folder stays taken when its file is gone from disk, and the
// pages of one custom-named scan each get their own number.
TEST_F(ScanRoad, StoredNamesAreNotReusedAndCustomNamesNumberEveryPage) {
    Scan first("N1", home);
    QVariantMap content = first.content(1);
    content["Title"] = "Invoice";
    auto dev = daemon({content, first.closing(1)});
    ASSERT_EQ(waitFor(*dev, "SCAN_REGISTER_FINISHED").size(), 1);
    ASSERT_TRUE(QFile::remove(home + "/Invoice.pdf"));

    Scan second("N2", home);
    content = second.content(1);
    content["Title"] = "Invoice";
    auto dev2 = daemon({content, second.closing(1)});
    ASSERT_EQ(waitFor(*dev2, "SCAN_REGISTER_FINISHED").size(), 1);
    EXPECT_EQ(withAction(dev2->records(), "SCAN_REGISTER_FINISHED")[0].toMap().value("ERROR_CODE"), 0);
    EXPECT_EQ(sql("SELECT group_concat(fileName, ',') FROM (SELECT fileName FROM Content ORDER BY fileName)"),
              "Invoice.pdf,Invoice_001.pdf");
    EXPECT_EQ(run("cmp", {second.fixture, home + "/Invoice_001.pdf"}), 0);

    // Files saved without registering, named by the scan settings' pattern of three digits.
    const QString out = QString::fromStdString(qv::testing::makeTempDir("saved"));
    ASSERT_TRUE(writeFile(out + "/Scan001.pdf", "older"));
    Scan third("N3", out);
    content = third.content(1);
    content["Title"] = "Scan";
    content["NotRegisterToDazu"] = 1;
    content["CustomFigure"] = 3;
    ASSERT_TRUE(writeFile(third.pagePath(2), kOnePagePdf));
    content["ScanDataArray"] = QVariantList{QVariantMap{{"ImgPath", third.pagePath(1)}, {"TotalPage", 1}},
                                            QVariantMap{{"ImgPath", third.pagePath(2)}, {"TotalPage", 1}}};
    auto dev3 = daemon({content, third.closing(1)});
    ASSERT_EQ(waitFor(*dev3, "SCAN_REGISTER_FINISHED").size(), 1);
    EXPECT_EQ(withAction(dev3->records(), "SCAN_REGISTER_FINISHED")[0].toMap().value("ERROR_CODE"), 0);
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
              (QStringList{"Scan001.pdf", "Scan002.pdf", "Scan003.pdf"}));
    for (const char* name : {"/Scan002.pdf", "/Scan003.pdf"})
        EXPECT_EQ(run("cmp", {third.fixture, out + name}), 0) << name;
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "2");
}

// Contents of one title into one folder take consecutive serials; a name another program puts in
// the folder between scans is seen by the next one.
TEST_F(ScanRoad, ContentsOfOneTitleTakeTheNextSerialsAndSeeNamesAddedMeanwhile) {
    auto titled = [](QVariantMap content) {
        content["Title"] = "Receipt";
        return content;
    };
    Scan first("T1", home);
    auto dev = daemon(
        {titled(first.content(1)), titled(first.content(2)), titled(first.content(3)), first.closing(3)});
    ASSERT_EQ(waitFor(*dev, "SCAN_REGISTER_FINISHED").size(), 1);
    ASSERT_TRUE(writeFile(home + "/Receipt_003.pdf", "not registered"));

    Scan second("T2", home);
    auto dev2 = daemon({titled(second.content(1)), titled(second.content(2)), second.closing(2)});
    ASSERT_EQ(waitFor(*dev2, "SCAN_REGISTER_FINISHED").size(), 1);
    EXPECT_EQ(withAction(dev2->records(), "SCAN_REGISTER_FINISHED")[0].toMap().value("ERROR_CODE"), 0);
    EXPECT_EQ(sql("SELECT group_concat(fileName, ',') FROM (SELECT fileName FROM Content ORDER BY fileName)"),
              "Receipt.pdf,Receipt_001.pdf,Receipt_002.pdf,Receipt_004.pdf,Receipt_005.pdf");
    for (const char* name : {"/Receipt_002.pdf", "/Receipt_005.pdf"})
        EXPECT_EQ(run("cmp", {second.fixture, home + name}), 0) << name;
}

// A save folder below the home folder that the store does not know yet gets a folder record for
// each missing level, with the directory's file-system number, under the folder above it.
TEST_F(ScanRoad, ASaveFolderNewToTheStoreGetsItsFolderRecords) {
    const QString deeper = home + "/Sub/Deeper";
    ASSERT_TRUE(QDir().mkpath(deeper));
    Scan scan("F", deeper);
    auto dev = daemon({scan.content(1), scan.closing(1)});
    ASSERT_EQ(waitFor(*dev, "SCAN_REGISTER_FINISHED").size(), 1);
    EXPECT_EQ(run("cmp", {scan.fixture, scan.storedFile(1)}), 0);
    QByteArray inodes;
    ASSERT_EQ(run("stat", {"-c", "%i", home + "/Sub", deeper}, &inodes), 0);
    const QStringList n = QString::fromUtf8(inodes).trimmed().split('\n');
    ASSERT_EQ(n.size(), 2);
    EXPECT_EQ(
        sql("SELECT f.name || '|' || f.fileSystemNumber || '|' || f.folderType || '|' || p.name FROM Folder "
            "f "
            "JOIN Folder p ON f.parentFolder = p.Z_PK WHERE f.name IN ('Sub', 'Deeper') ORDER BY f.Z_PK"),
        QStringLiteral("Sub|%1|1|Quvindra Zove folder\nDeeper|%2|1|Sub").arg(n[0], n[1]));
    EXPECT_EQ(sql("SELECT count(*) FROM Content c JOIN Folder f ON c.contentFolder = f.Z_PK WHERE f.name = "
                  "'Deeper'"),
              "1");
}
