// The register step against a scripted registration engine on a private bus, and once more against
// the real engine serving a library, each change read back from the store and the disk.
#include "Fixture.h"

#include "../../state/tests/EngineLibrary.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/typechange/QVHContentTypeChangeDBPro.h"
#include "dazu/typechange/QVHUtility.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include <QCryptographicHash>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>

namespace qv::dazu {
namespace {

using Peer = qv::testing::BusPeer;
using qv::testing::waitUntil;

const QString kEngine = QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE);

class RegisterStepTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    void SetUp() override {
        if (qv::testing::realEngineRun()) GTEST_SKIP() << "with the scripted engine only";
        testing::writeHomeSettings({{"Document", 1}, {"Receipt", 5}});
        content = std::make_unique<testing::StoredContent>(QList<QPair<int, int>>{{1, 1}, {2, 1}});
        auto built = QVHOcrInfo::create(content->record, DocType::receipt);
        ASSERT_TRUE(built);
        info = std::make_unique<QVHOcrInfo>(*built);
        resultsFile = QDir::home().filePath("results.plist");
        qv::plist::writePlist(resultsFile, QVariantList{QVariantMap{{"ContentID", content->id}}},
                              qv::plist::Format::Xml);
    }
    void TearDown() override {
        if (info) QVHUtility::cleanTmpSaveFolder(info->_workingPath);
    }

    std::unique_ptr<Peer> engine(const QStringList& rules) {
        QStringList args{"--name", kEngine};
        for (const QString& r : rules)
            args << "--on" << r;
        auto peer = std::make_unique<Peer>("QvhRegister", args);
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // Runs `work` on a thread of its own, as the change's loop does, while this thread serves events.
    RegReturnStatus run(const std::function<RegReturnStatus()>& work) {
        auto future = std::async(std::launch::async, work);
        EXPECT_TRUE(waitUntil(
            [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
        return future.get();
    }
    QVariantList pageResults(int n) {
        QVariantList out;
        for (int i = 0; i < n; ++i)
            out << QVariantMap{{"ContentFilePath", QString("/r/%1.plist").arg(i)}};
        return out;
    }

    std::unique_ptr<testing::StoredContent> content;
    std::unique_ptr<QVHOcrInfo> info;
    QString resultsFile;
    std::atomic<int> asked{0}, refused{0};
};

TEST_F(RegisterStepTest, PagesOfTwoContentsThenTheFinishUnderOneSession) {
    auto peer = engine({"TYPE_CHANGE[LastContent=1] setfile Results " + resultsFile,
                        "TYPE_CHANGE[LastContent=1] sessionreply TYPE_CHANGE_FINISHED"});
    QVHContentTypeChangeDBPro step([](bool) {});
    EXPECT_EQ(run([&] { return step.dbProcess(*info, pageResults(2), false); }).description(), "success");
    EXPECT_TRUE(step.hasCommunicatedToRegister);
    EXPECT_FALSE(step.results);
    EXPECT_EQ(run([&] { return step.dbProcess(*info, pageResults(3), true); }).description(), "success");
    ASSERT_TRUE(step.results);
    EXPECT_EQ(step.results->value("Results").toList().size(), 1);

    QList<QVariantMap> sent;
    waitUntil([&] { return (sent = peer->records("TYPE_CHANGE")).size() == 6; }, 10000);
    ASSERT_EQ(sent.size(), 6);
    for (const QVariantMap& m : sent)
        EXPECT_EQ(m["SESSIONID"].toString(), step.sessionID);
    EXPECT_EQ(sent[0]["HasRawFile"].toInt(), 1);
    EXPECT_EQ(sent[0]["OcrLanguage"].toInt(), 7);
    EXPECT_EQ(sent[0]["isShowAIControl"].typeId(), QMetaType::Bool);
    EXPECT_EQ(sent[5]["ContentCount"].toInt(), 5);
    EXPECT_EQ(sent[5]["LastContent"].toInt(), 1);
}

TEST_F(RegisterStepTest, AFinishReplyWithoutResultsIsAnError) {
    auto peer = engine({"TYPE_CHANGE[LastContent=1] sessionreply TYPE_CHANGE_FINISHED"});
    QVHContentTypeChangeDBPro step([](bool) {});
    EXPECT_EQ(run([&] { return step.dbProcess(*info, pageResults(1), true); }).description(), "error");
    EXPECT_FALSE(step.results);
}

TEST_F(RegisterStepTest, TheErrorBroadcastEndsTheWaitAndTheErrorResendIsAnswered) {
    auto peer = engine({"TYPE_CHANGE set ERROR_CODE 2", "TYPE_CHANGE reply TYPE_CHANGE_REGISTER_ERROR",
                        "TYPE_CHANGE_REGISTER_ERROR_RE sessionreply TYPE_CHANGE_REGISTER_ERROR_FINISHED"});
    QVHContentTypeChangeDBPro step([](bool) {});
    step.setInactivityTimeoutMs(60000);
    // The broadcast ends the page wait or, when the page was delivered first, the finish's wait.
    const RegReturnStatus r = run([&] { return step.dbProcess(*info, pageResults(1), true); });
    EXPECT_EQ(r.description(), "registerRe2");
    EXPECT_EQ(run([&] { return step.sendErrorRe(*info); }).description(), "success");
    QList<QVariantMap> re;
    waitUntil([&] { return !(re = peer->records("TYPE_CHANGE_REGISTER_ERROR_RE")).isEmpty(); }, 10000);
    ASSERT_EQ(re.size(), 1);
    EXPECT_EQ(re[0]["NeedDelete"].toString(), "1");
    EXPECT_EQ(re[0]["WorkingPath"].toString(), info->_workingPath);
    EXPECT_EQ(re[0]["SESSIONID"].toString(), step.sessionID);
}

TEST_F(RegisterStepTest, AnEngineThatDiesBeforeAnsweringEndsTheWait) {
    auto peer = engine({});
    QVHContentTypeChangeDBPro step([](bool) {});
    auto future = std::async(std::launch::async, [&] { return step.dbProcess(*info, pageResults(1), true); });
    waitUntil([&] { return !peer->records("TYPE_CHANGE").isEmpty(); }, 10000);
    waitUntil([&] { return peer->records("TYPE_CHANGE").size() == 2; }, 10000);
    peer->stop();
    peer->finish();
    ASSERT_TRUE(waitUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    EXPECT_EQ(future.get().description(), "crash");
}

TEST_F(RegisterStepTest, ACancelWhileTheFinishIsInFlightIsRefusedUntilTheReply) {
    auto peer = engine({"TYPE_CHANGE[LastContent=1] setfile Results " + resultsFile,
                        "TYPE_CHANGE[LastContent=1] delay 1500",
                        "TYPE_CHANGE[LastContent=1] sessionreply TYPE_CHANGE_FINISHED",
                        "TYPE_CHANGE_CANCEL sessionreply TYPE_CHANGE_CANCEL_FINISHED"});
    QVHContentTypeChangeDBPro step([&](bool ask) { ++(ask ? asked : refused); });
    auto future = std::async(std::launch::async, [&] {
        const RegReturnStatus r = step.dbProcess(*info, {}, true);
        return r;
    });
    waitUntil([&] { return peer->records("TYPE_CHANGE").size() == 1; }, 10000);
    step._isRequestCancel = true;
    ASSERT_TRUE(waitUntil(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 20000));
    EXPECT_EQ(future.get().description(), "success");
    EXPECT_GE(refused.load(), 1);
    EXPECT_EQ(asked.load(), 0);
    // The owner's cancel then goes out under the same session.
    step._isRequestCancel = false;
    EXPECT_EQ(run([&] { return step.sendCancel(step.attachSessionID(info->regCancelInfo())); }).description(),
              "success");
    EXPECT_EQ(peer->records("TYPE_CHANGE_CANCEL").value(0)["SESSIONID"].toString(), step.sessionID);
}

// The register step served by the real engine over the library fixture: the home application's
// messages for a document re-filed as a receipt, without raw data.
class RegisterStepRealEngine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
        testing::writeHomeSettings({{"Document", 1}, {"Receipt", 5}});
        real.recognitionDone = true;
        real.start({});
        if (HasFatalFailure()) return;
        for (const auto& c : real.library->contents())
            if (c.title == "Lease renewal") old = c;
        ASSERT_FALSE(old.contentId.isEmpty());
        for (const auto& c : real.library->contents())
            if (c.entity == "Receipt") receiptEnt = entOf(c.contentId);
        ASSERT_FALSE(receiptEnt.isEmpty());
        const QVariantMap record{{"contentId", old.contentId},
                                 {"docType", old.docType},
                                 {"fileType", old.fileType},
                                 {"fullPath", old.fullPath}};
        auto built = QVHOcrInfo::create(record, DocType::receipt);
        ASSERT_TRUE(built);
        info = std::make_unique<QVHOcrInfo>(*built);
        ASSERT_FALSE(info->_hasRaw);
        oldBytes = sha(old.fullPath);
        filesBefore = QDir(QFileInfo(old.fullPath).path()).entryList(QDir::Files, QDir::Name);
    }
    void TearDown() override {
        if (info) QVHUtility::cleanTmpSaveFolder(info->_workingPath);
    }
    // Runs the step on a thread of its own; an answer that never comes is a failure, not a hang.
    RegReturnStatus run(const std::function<RegReturnStatus()>& work) {
        auto future = std::async(std::launch::async, work);
        if (!waitUntil([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                       60000)) {
            // The step's thread still waits on objects of this test: the program ends here.
            std::fprintf(stderr, "the engine never answered\n");
            std::_Exit(1);
        }
        return future.get();
    }
    QStringList sql(const QString& statement) const {
        QProcess p;
        p.start("sqlite3", {real.library->storePath(), statement});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    QString entOf(const QString& contentID) const {
        return sql("select Z_ENT from Content where contentId = '" + contentID + "';").value(0);
    }
    // The rows of the old content's title: "Z_ENT|invoice flag|file name".
    QStringList rowsTitled() const {
        return sql("select Z_ENT || '|' || reserveInteger0 || '|' || ifnull(fileName, '') from Content "
                   "where title = '" +
                   old.title + "' order by Z_PK;");
    }
    static QByteArray sha(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    QStringList filesNow() const {
        return QDir(QFileInfo(old.fullPath).path()).entryList(QDir::Files, QDir::Name);
    }
    // One page of the recognition's answer for a receipt that is an invoice.
    static QVariantList invoicePage() { return {QVariantMap{{"OcrLanguage", 1}, {"OCRResultType", 1}}}; }

    enginetest::EngineLibrary real;
    qv::testing::LibraryContent old;
    QString receiptEnt;
    std::unique_ptr<QVHOcrInfo> info;
    QByteArray oldBytes;
    QStringList filesBefore;
};

TEST_F(RegisterStepRealEngine, TheDocumentBecomesAReceiptAndTheOldOneGoesWithTheFinish) {
    QVHContentTypeChangeDBPro step([](bool) {});
    ASSERT_EQ(run([&] { return step.dbProcess(*info, invoicePage(), true); }).description(), "success");
    ASSERT_TRUE(step.results);
    const QVariantList results = step.results->value("Results").toList();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].toMap().value("NewContents").toList().size(), 1);

    // The store commits first; the old file goes right after it.
    ASSERT_TRUE(enginetest::until([&] { return !QFileInfo::exists(old.fullPath); }));
    EXPECT_EQ(real.count("select count(*) from Content where contentId = '" + old.contentId + "';"), 0);
    const QStringList rows = rowsTitled();
    ASSERT_EQ(rows.size(), 1) << rows.join(' ').toStdString();
    const QStringList f = rows[0].split('|');
    EXPECT_EQ(f.value(0), receiptEnt);
    EXPECT_EQ(f.value(1), "1") << "the invoice flag";
    const QString file = QFileInfo(old.fullPath).path() + "/" + f.value(2);
    ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    EXPECT_EQ(QProcess::execute("qpdf", {"--check", file}), 0);
    EXPECT_EQ(real.count("select count(*) from QVH_TYPE_CHANGE_BATCH;"), 0);
}

TEST_F(RegisterStepRealEngine, ACancelOrAnErrorAnswerAfterThePagesKeepsTheOldContentAsItWas) {
    // Each take-back comes once the new receipt stands beside the old document, and at once after
    // the page, while the engine may still be registering it.
    for (const bool cancel : {true, false})
        for (const bool atOnce : {false, true}) {
            SCOPED_TRACE(std::string(cancel ? "cancel" : "error answer") + (atOnce ? ", at once" : ""));
            QVHContentTypeChangeDBPro step([](bool) {});
            ASSERT_EQ(run([&] { return step.dbProcess(*info, invoicePage(), false); }).description(),
                      "success");
            if (!atOnce) ASSERT_TRUE(enginetest::until([&] { return rowsTitled().size() == 2; }));
            const RegReturnStatus r =
                cancel ? run([&] { return step.sendCancel(step.attachSessionID(info->regCancelInfo())); })
                       : run([&] { return step.sendErrorRe(*info); });
            ASSERT_EQ(r.description(), "success");
            ASSERT_TRUE(enginetest::until([&] { return filesNow() == filesBefore; }))
                << filesNow().join(' ').toStdString();
            const QStringList rows = rowsTitled();
            ASSERT_EQ(rows.size(), 1) << rows.join(' ').toStdString();
            EXPECT_EQ(real.count("select count(*) from Content where contentId = '" + old.contentId + "';"),
                      1);
            EXPECT_EQ(sha(old.fullPath), oldBytes);
            EXPECT_EQ(real.count("select count(*) from QVH_TYPE_CHANGE_BATCH;"), 0);
            EXPECT_EQ(real.count("select count(*) from QVH_FILE_JOURNAL;"), 0);
        }
}

TEST(RegReturnStatus, Descriptions) {
    EXPECT_EQ((RegReturnStatus{RegReturnStatus::registerRe, -1}).description(), "registerRe-1");
    EXPECT_NE((RegReturnStatus{RegReturnStatus::registerRe, 2}),
              (RegReturnStatus{RegReturnStatus::registerRe, 3}));
    EXPECT_EQ((RegReturnStatus{RegReturnStatus::crash}).description(), "crash");
}

} // namespace
} // namespace qv::dazu
