// Scans handed over by the older scan manager through the real QvhRegister and the real
// image-processing server on the test's private bus: a scripted peer plays the scan daemon that
// forwards the hand-over, another the home application; the store is read with sqlite3 and the
// store's own keyword search, the files with cmp and qpdf.
#include "../../actions/tests/PageSources.h"
#include "../../app/tests/EngineProcess.h"
#include "../../app/tests/ScannedPdf.h"
#include "../../recognition/tests/StoreKeywordSearch.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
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
using qv::reg::testing::writeScannedPdf;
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

class ManagerScan : public qv::reg::testing::ScanDaemonTest {
protected:
    QString sql(const QString& statement) const { return qv::reg::testing::sqlText(user.store, statement); }
    void stopEngine() {
        engine->terminate();
        EXPECT_EQ(engine->exitStatus(), 0);
    }
};

// The suite's settings as the home application keeps them; removed again when the test ends.
struct SuiteSettings {
    QString path = QString::fromStdString(qv::paths::preferencesDir()) + '/' +
                   QLatin1String(qv::kSuitePrefix) + ".QuvindraDazuSetting.plist";
    explicit SuiteSettings(const QVariantMap& settings) {
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(qv::plist::writePlist(path, settings, qv::plist::Format::Xml));
    }
    ~SuiteSettings() { QFile::remove(path); }
};

TEST_F(ManagerScan, ThreeContentsAreRegisteredUnderTheManagersNamesWithTheirKeywordsAndRecognised) {
    // The recognition language is the one the suite's settings give documents.
    const SuiteSettings settings({{"Common", QVariantMap{{"OCRLang", QVariantMap{{"Document", 10}}}}}});
    HandOver h(serialNaming("Scan", 3));
    const std::vector<std::vector<std::string>> lines{
        {"Quarterly budget review"}, {"Orchard pruning schedule"}, {"Harbour warehouse inventory"}};
    QStringList pdfs;
    for (size_t i = 0; i < lines.size(); ++i) {
        pdfs << h.folder + QStringLiteral("/page%1.pdf").arg(i + 1);
        ASSERT_TRUE(writeScannedPdf(pdfs.last(), {lines[i]}));
    }
    // A name the folder holds already is skipped.
    ASSERT_TRUE(QFile::copy(pdfs[0], home + "/Scan001.pdf"));
    h.add(1, {pdfs[0]}, {"alpha; beta", "beta"});
    h.add(1, {pdfs[1]}, {"gamma"});
    h.add(1, {pdfs[2]});
    auto dev = daemon({h.message()});
    const QVariantList finished = waitFor(*dev, "MANAGERSCAN_REGISTER_FINISHED");
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0].toMap().value("ERROR_CODE"), 0);
    EXPECT_EQ(waitFor(*homeApp, "ACTION_SCAN_FILE_ADD", 3).size(), 3);
    // Each content's recognition ends, and then the run's progress.
    const auto recognised = [&] {
        qsizetype n = 0;
        for (const QVariant& r : withAction(homeApp->records(), "ACTION_CONTENT_INFO_CHANGE"))
            n += r.toMap().value("OCR_Finished") == 1;
        return n;
    };
    const auto runEnded = [&] {
        const QVariantList progress = withAction(homeApp->records(), "ACTION_FILE_DROWOUT_DEAL");
        return !progress.isEmpty() && progress.last().toMap().value("DROWOUT_STATE_TYPE") == 0;
    };
    ASSERT_TRUE(waitUntil([&] { return recognised() >= 3 && runEnded(); }, 180000));
    EXPECT_EQ(recognised(), 3);
    stopEngine();

    // The manager's names stay the titles after recognition, with the keyword texts as memos.
    EXPECT_EQ(
        sql("SELECT fileName || '|' || title || '|' || ifnull(documentMemo, '') || '|' || ocrLanguage || "
            "'|' || processStatus FROM Content ORDER BY Z_PK"),
        "Scan002.pdf|Scan002|alpha beta|10|2147483648\n"
        "Scan003.pdf|Scan003|gamma|10|2147483648\n"
        "Scan004.pdf|Scan004||10|2147483648");
    for (int i = 0; i < 3; ++i) {
        const QString f = home + QStringLiteral("/Scan%1.pdf").arg(i + 2, 3, 10, QChar('0'));
        EXPECT_EQ(run("cmp", {pdfs[i], f}), 0) << f.toStdString();
        EXPECT_EQ(run("qpdf", {"--check", f}), 0) << f.toStdString();
    }
    // Each content has the scan record of a hand-over; the manager's own files stay where they are.
    EXPECT_EQ(sql("SELECT count(*) FROM Content WHERE scanInfo IS NOT NULL"), "3");
    EXPECT_TRUE(QFileInfo(pdfs[0]).isFile());
    EXPECT_EQ(sql("SELECT count(*) FROM QVH_FILE_JOURNAL"), "0");

    // The store's keyword search finds a content by its manager's keywords and by its recognised
    // text.
    const QStringList ids = sql("SELECT contentId FROM Content ORDER BY Z_PK").split('\n');
    ASSERT_EQ(ids.size(), 3);
    const auto search = [&](const char* word) {
        return qv::reg::testing::searchUserStoreByKeyword(user.home, user.data, QString::fromLatin1(word));
    };
    EXPECT_EQ(search("alpha"), QStringList{ids[0]});
    EXPECT_EQ(search("beta"), QStringList{ids[0]});
    EXPECT_EQ(search("gamma"), QStringList{ids[1]});
    EXPECT_EQ(search("Orchard"), QStringList{ids[1]});
    EXPECT_EQ(search("warehouse"), QStringList{ids[2]});
    EXPECT_TRUE(search("pineapple").isEmpty());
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
