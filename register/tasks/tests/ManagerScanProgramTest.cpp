// Scans handed over by the older scan manager through the real QvhRegister on the test's private
// bus: a scripted peer plays the scan daemon that forwards the hand-over, another the home
// application; the store is read with sqlite3, the files with cmp and qpdf.
#include "../../actions/tests/PageSources.h"
#include "../../app/tests/EngineProcess.h"

#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv::xpc;
using qv::reg::testing::Engine;
using qv::reg::testing::messagesFile;
using qv::reg::testing::run;
using qv::reg::testing::UserHome;
using qv::reg::testing::withAction;
using qv::testing::BusPeer;
using qv::testing::waitUntil;

namespace {

using Sources = qv::reg::testing::PageSources;

// One hand-over of the older manager: its list file and one file per content, in a folder of its
// own.
struct HandOver {
    QString folder = QString::fromStdString(qv::testing::makeTempDir("handover"));
    QVariantMap naming;
    QStringList contents;
    explicit HandOver(QVariantMap fileNameInfo) : naming(std::move(fileNameInfo)) {}
    // A content of `type` with these page files and keyword texts.
    void add(int type, const QStringList& pages, const QStringList& keywords = {}) {
        QVariantList scanData;
        for (int i = 0; i < pages.size(); ++i) {
            QVariantMap page{{"ImgPath", pages[i]}, {"TotalPage", 1}};
            if (!keywords.isEmpty())
                page.insert("OCRResultInfo", QVariantMap{{"1", QVariantMap{{"Keywords", keywords}}}});
            scanData << page;
        }
        const QString path = folder + QStringLiteral("/content%1.plist").arg(contents.size() + 1);
        qv::plist::writePlist(
            path,
            QVariantMap{{"ContentType", type}, {"ScanFormat", type == 1 ? 1 : 2}, {"ScanData", scanData}},
            qv::plist::Format::Xml);
        contents << path;
    }
    QString list() const {
        QVariantMap l = naming;
        l.insert("RegisterFileList", contents);
        const QString path = folder + "/list.plist";
        qv::plist::writePlist(path, l, qv::plist::Format::Xml);
        return path;
    }
    QVariantMap message() const { return {{"ACTION", "MANAGERSCAN"}, {"Path", list()}}; }
};

QVariantMap serialNaming(const char* head, int digits) {
    return {{"FileNameType", 3}, {"FileNameHead", QString::fromLatin1(head)}, {"FileNameDigit", digits}};
}

class ManagerScan : public ::testing::Test {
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
            homeApp = qv::reg::testing::homeListener();
            ASSERT_TRUE(homeApp->ready());
        }
    }
    std::unique_ptr<BusPeer> daemon(const QVariantList& messages, QStringList extra = {}) {
        QStringList args{"--name", QVXPC_PROCESS_DEVICE, "--send-file",
                         QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile(messages)};
        auto peer = std::make_unique<BusPeer>("QvhResident", args + extra, QString());
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    QVariantList waitFor(BusPeer& peer, const QString& action, int n = 1) {
        waitUntil([&] { return withAction(peer.records(), action).size() >= n; }, 60000);
        return withAction(peer.records(), action);
    }
    QString sql(const QString& statement) const { return qv::reg::testing::sqlText(user.store, statement); }
    void stopEngine() {
        engine->terminate();
        EXPECT_EQ(engine->exitStatus(), 0);
    }
};

TEST_F(ManagerScan, ThreeContentsAreRegisteredUnderTheManagersNamesWithTheirKeywords) {
    const Sources& src = Sources::get();
    ASSERT_FALSE(src.pdf.isEmpty());
    // A name the folder holds already is skipped.
    ASSERT_TRUE(QFile::copy(src.pdf, home + "/Scan001.pdf"));
    HandOver h(serialNaming("Scan", 3));
    h.add(1, {src.pdf}, {"alpha; beta", "beta"});
    h.add(1, {src.pdf}, {"gamma"});
    h.add(1, {src.pdf});
    auto dev = daemon({h.message()});
    const QVariantList finished = waitFor(*dev, "MANAGERSCAN_REGISTER_FINISHED");
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0].toMap().value("ERROR_CODE"), 0);
    EXPECT_EQ(waitFor(*homeApp, "ACTION_SCAN_FILE_ADD", 3).size(), 3);
    stopEngine();

    EXPECT_EQ(
        sql("SELECT fileName || '|' || title || '|' || ifnull(documentMemo, '') FROM Content ORDER BY Z_PK"),
        "Scan002.pdf|Scan002|alpha beta\nScan003.pdf|Scan003|gamma\nScan004.pdf|Scan004|");
    for (const char* f : {"/Scan002.pdf", "/Scan003.pdf", "/Scan004.pdf"}) {
        EXPECT_EQ(run("cmp", {src.pdf, home + f}), 0) << f;
        EXPECT_EQ(run("qpdf", {"--check", home + f}), 0) << f;
    }
    // Each content has the scan record of a hand-over; the manager's own files stay where they are.
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE scanInfo IS NOT NULL"), "3");
    EXPECT_TRUE(QFileInfo(src.pdf).isFile());
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL"), "0");
}

TEST_F(ManagerScan, ACardsTwoSidesTakeOneFreeNamePair) {
    const Sources& src = Sources::get();
    ASSERT_EQ(src.jpegs.size(), 2);
    ASSERT_TRUE(QFile::copy(src.jpegs[0], home + "/Card_001.jpg"));
    HandOver h(serialNaming("Card", 0));
    h.add(2, src.jpegs);
    auto dev = daemon({h.message()});
    ASSERT_EQ(waitFor(*dev, "MANAGERSCAN_REGISTER_FINISHED").size(), 1);
    stopEngine();
    EXPECT_EQ(run("cmp", {src.jpegs[0], home + "/Card_002.jpg"}), 0);
    EXPECT_EQ(run("cmp", {src.jpegs[1], home + "/Card_002_001.jpg"}), 0);
    EXPECT_EQ(sql("SELECT title FROM Content WHERE docCollection IS NULL"), "Card_002");
}

// Hand-overs the engine cannot take: each is answered with ERROR_CODE 1 and registers nothing.
TEST_F(ManagerScan, UnusableHandOversAreAnsweredAndRegisterNothing) {
    const Sources& src = Sources::get();
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("bad"));
    const QString notAList = dir + "/array.plist";
    qv::plist::writePlist(notAList, QVariantList{1, 2}, qv::plist::Format::Xml);
    HandOver noNaming(QVariantMap{{"FileNameType", 3}, {"FileNameHead", "X"}});
    noNaming.add(1, {src.pdf});
    HandOver unreadable(serialNaming("U", 2));
    unreadable.contents << dir + "/missing.plist";
    // A list reached through a link is not read.
    HandOver linked(serialNaming("L", 2));
    linked.add(1, {src.pdf});
    const QString link = dir + "/link.plist";
    ASSERT_TRUE(QFile::link(linked.list(), link));
    auto dev = daemon(
        {QVariantMap{{"ACTION", "MANAGERSCAN"}}, QVariantMap{{"ACTION", "MANAGERSCAN"}, {"Path", notAList}},
         QVariantMap{{"ACTION", "MANAGERSCAN"}, {"Path", "relative/list.plist"}},
         QVariantMap{{"ACTION", "MANAGERSCAN"}, {"Path", link}}, noNaming.message(), unreadable.message()});
    const QVariantList answers = waitFor(*dev, "MANAGERSCAN_REGISTER_FINISHED", 6);
    ASSERT_EQ(answers.size(), 6);
    for (const QVariant& a : answers)
        EXPECT_EQ(a.toMap().value("ERROR_CODE"), 1);
    stopEngine();
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "0");
}

// A content that cannot be registered stops the hand-over; the daemon's answer takes back the
// contents registered before it.
TEST_F(ManagerScan, TheDaemonsErrorAnswerUndoesTheRegisteredContents) {
    const Sources& src = Sources::get();
    HandOver h(serialNaming("Err", 2));
    h.add(1, {src.pdf});
    h.add(1, {h.folder + "/gone.pdf"});
    h.add(1, {src.pdf});
    const QString answer =
        messagesFile({QVariantMap{{"ACTION", "MANAGERSCAN_REGISTER_ERROR_RE"}, {"NeedDelete", true}}});
    auto dev = daemon(
        {h.message()},
        {"--on",
         QStringLiteral("MANAGERSCAN_REGISTER_ERROR sendfile %1 %2").arg(QVXPC_PROCESS_DBREGISTE, answer)});
    const QVariantList errors = waitFor(*dev, "MANAGERSCAN_REGISTER_ERROR");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_NE(errors[0].toMap().value("ERROR_CODE").toLongLong(), 0);
    ASSERT_EQ(waitFor(*dev, "MANAGERSCAN_REGISTER_ERROR_FINISHED").size(), 1);
    EXPECT_EQ(waitFor(*homeApp, "ACTION_CONTENT_INFO_CHANGE").size(), 1);
    stopEngine();
    EXPECT_EQ(sql("SELECT count(*) FROM Content"), "0");
    EXPECT_FALSE(QFileInfo::exists(home + "/Err01.pdf"));
    EXPECT_TRUE(withAction(dev->records(), "MANAGERSCAN_REGISTER_FINISHED").isEmpty());
}

// A hand-over waiting for the daemon's answer ends, keeping what it registered, when the daemon
// leaves the bus without answering; the next hand-over runs.
TEST_F(ManagerScan, AHandOverWaitingForAGoneDaemonEnds) {
    const Sources& src = Sources::get();
    HandOver h(serialNaming("Gone", 2));
    h.add(1, {src.pdf});
    h.add(1, {h.folder + "/gone.pdf"});
    {
        auto dev = daemon({h.message()});
        ASSERT_EQ(waitFor(*dev, "MANAGERSCAN_REGISTER_ERROR").size(), 1);
    }
    HandOver next(serialNaming("Next", 2));
    next.add(1, {src.pdf});
    auto dev = daemon({next.message()});
    ASSERT_EQ(waitFor(*dev, "MANAGERSCAN_REGISTER_FINISHED").size(), 1);
    stopEngine();
    EXPECT_EQ(sql("SELECT group_concat(fileName) FROM (SELECT fileName FROM Content ORDER BY Z_PK)"),
              "Gone01.pdf,Next01.pdf");
}

// A three-content hand-over killed at any step of its disk changes leaves each content, after the
// next start, either not there or there with its file.
TEST_F(ManagerScan, AKilledHandOverLeavesEachContentBeforeOrAfter) {
    const Sources& src = Sources::get();
    engine->stop();
    bool finished = false;
    int step = 1;
    for (; step < 60 && !finished; ++step) {
        SCOPED_TRACE("kill@" + std::to_string(step));
        QProcessEnvironment kill;
        kill.insert("QV_FS_FAULT", QStringLiteral("kill@%1").arg(step));
        engine = std::make_unique<Engine>(user, kill);
        if (engine->serving()) {
            HandOver h(serialNaming("K", 3));
            for (int i = 0; i < 3; ++i)
                h.add(1, {src.pdf});
            auto dev = daemon({h.message()});
            waitUntil(
                [&] {
                    finished = !withAction(dev->records(), "MANAGERSCAN_REGISTER_FINISHED").isEmpty();
                    return finished || engine->exited();
                },
                60000);
        }
        engine->stop();
        start();
        engine->stop();
        // Every stored content has its file, and every placed file its content.
        const QStringList stored =
            sql("SELECT fileName FROM Content ORDER BY fileName").split('\n', Qt::SkipEmptyParts);
        QStringList files = QDir(home).entryList({"K*.pdf"}, QDir::Files);
        files.sort();
        EXPECT_EQ(files, stored);
        EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL"), "0");
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(step, 2);
}

} // namespace
