// The AI recognition checks of the content lists: the kinds and errors read from the records, the
// warnings and notices with their texts and buttons (through a recording alert), and the engine's
// two requests through the real bus client against a scripted engine on a private bus.
#include "dazu/contentlist/QVHAIOcrChecks.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/RealEngine.h"

#include "../../state/tests/EngineLibrary.h"

#include <QApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::waitUntil;

namespace {

QApplication* app() {
    static QApplication* a = [] {
        // Has to be set before the application object is made, as Qt picks its platform then. argc
        // and argv are static because QApplication keeps referring to them for its whole life.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazucontentlist_aiocr_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Initialised at namespace scope, so the application exists before any test body runs.
QApplication* const kApp = app();

// Bits of reserveInteger2. They combine, so a record can hold a result and an error together.
constexpr qint64 kAIPDF = 0x1, kLinkPDF = 0x2, kErrDefault = 0x400, kErrNetwork = 0x800;

// An invalid variant leaves its key out altogether, which is how the tests make records without a
// status or a file type.
QVariantMap content(const char* id, QVariant aiStatus, QVariant fileType = 1) {
    QVariantMap m{{"contentId", id}, {"objectId", QString("o-") + id}, {"docType", 1}};
    if (aiStatus.isValid()) m.insert("reserveInteger2", aiStatus);
    if (fileType.isValid()) m.insert("fileType", fileType);
    return m;
}

// One recorded question. An action belongs to the button at the same index, and a test presses a
// button by calling it.
struct Alert {
    QString message;
    QStringList buttons;
    QList<std::function<void()>> actions;
};

class AIOcrChecks : public ::testing::Test {
protected:
    // Decides which kind of run a fixture belongs to; SetUp() skips its tests in the other kind.
    virtual bool servedByRealEngine() const { return false; }
    void SetUp() override {
        if (qv::testing::realEngineRun() != servedByRealEngine())
            GTEST_SKIP() << (servedByRealEngine() ? "with the real engine only"
                                                  : "with the scripted engine only");
        // Replaces the translations, so expected messages can be written out from the keys and do
        // not depend on a language.
        routesLocalizer() = [](const QString& key) -> QString {
            // "%@" formats show their arguments; other keys stand for themselves.
            if (key == QLatin1String(AIOcrText::kBothKindsTitle)) return QStringLiteral("both(%@,%@)");
            if (key == QLatin1String(AIOcrText::kReplaceOne)) return QStringLiteral("one[%@]");
            if (key == QLatin1String(AIOcrText::kReplaceSeveral)) return QStringLiteral("several[%@]");
            return key;
        };
        CommandContext c;
        // Read at the time of the call, so a test can take the main window away halfway by setting
        // the member to null.
        c.mainWindow = [this] { return window; };
        c.showAlert = [this](QObject* w, const QString& message, const QStringList& buttons,
                             const QList<std::function<void()>>& actions) {
            // Holds for every alert in these tests: it must belong to the window handed out above.
            EXPECT_EQ(w, window);
            alerts << Alert{message, buttons, actions};
        };
        c.showNotice = [this](const QString& key) { notices << key; };
        c.waitBoundMs = 20000;
        setCommandContext(c);
    }
    void TearDown() override {
        // TearDown() also runs after a skipped SetUp(), which has installed nothing to undo.
        if (IsSkipped()) return;
        // The installed functions capture this fixture, so they have to go before it is destroyed.
        setCommandContext({});
        routesLocalizer() = nullptr;
    }
    // Only its address counts: it is what the alerts are compared with.
    QObject owner;
    QObject* window = &owner;
    QList<Alert> alerts;
    QStringList notices;
};

TEST_F(AIOcrChecks, KindsAndTheirTitle) {
    struct Case {
        QVariantList records;
        AIOCRKinds kinds;
        const char* title;
    };
    // The title follows the result bits alone: a status of 0x401, a result together with an error,
    // still gives just the first kind. With both kinds present the two titles go into one format.
    const Case cases[] = {
        {{}, {}, ""},
        {{content("a", {}), content("b", QStringLiteral("1"))}, {}, ""}, // absent, or not an integer
        {{content("a", kAIPDF | kErrDefault)}, {true, false}, AIOcrText::kAIPDFTitle},
        {{content("a", kLinkPDF)}, {false, true}, AIOcrText::kLinkPDFTitle},
        {{content("a", kAIPDF), content("b", kLinkPDF)},
         {true, true},
         "both(IDS_OMBRA_ReRecognise_AIPDF_Title,IDS_OMBRA_ReRecognise_LinkPDF_Title)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVHFileListCommonCtl::getContentAIOCRType(c.records), c.kinds) << c.title;
        EXPECT_EQ(aiKindTitle(c.kinds).toStdString(), c.title);
    }
    // One content gets the one-content title, several the other.
    EXPECT_EQ(aiReplacementMessage({content("a", kAIPDF)}, AIOcrText::kReplaceByEditor).toStdString(),
              "one[IDS_OMBRA_ReRecognise_AIPDF_Title]\nIDS_OMBRA_ReRecognise_AIToNormalOCR_Msg");
    // The number of selected records chooses the title, not the number with AI results: the second
    // record here has status 0, yet the text is the one for several.
    EXPECT_EQ(
        aiReplacementMessage({content("a", kAIPDF), content("b", 0)}, AIOcrText::kOpenPreview).toStdString(),
        "several[IDS_OMBRA_ReRecognise_AIPDF_Title]\nIDS_OMBRA_OpenPreview_Edit_Msg");
}

TEST_F(AIOcrChecks, ErrorsInSelectionOrderSkippingContentsWithoutAnId) {
    // It comes first and has an error, but without an id it must not become the first error
    // reported below.
    QVariantMap noId = content("x", kErrNetwork);
    noId.remove("contentId");
    const QVariantList records{noId, content("a", kAIPDF), content("b", kErrNetwork | kLinkPDF, 2),
                               content("c", kErrDefault, {}), content("d", 0)};
    EXPECT_TRUE(QVHFileListCommonCtl::isHasAIOCRErrorContent(records));
    // Result bits without an error bit do not count as an error.
    EXPECT_FALSE(
        QVHFileListCommonCtl::isHasAIOCRErrorContent({content("a", kAIPDF | kLinkPDF), content("d", 0)}));
    const AIErrorInfo info = QVHFileListCommonCtl::getAIErrorInfo(records);
    // The status is passed on whole, here 0x802, with the result bit still beside the error. The
    // id list also takes in "c", which has an error but no file type, while "a" and "d" have no
    // error and stay out.
    EXPECT_EQ(info.firstErrorStatus, kErrNetwork | kLinkPDF);
    EXPECT_EQ(info.errorContentIds, QStringList({"b", "c"}));
    EXPECT_EQ(info.firstErrorFileType, 2);
    EXPECT_EQ(QVHFileListCommonCtl::getAIErrorInfo({}), AIErrorInfo{});
}

TEST_F(AIOcrChecks, WarningsBeforeAnEditorOrThePreview) {
    // Counts how often the guarded action really ran.
    int edits = 0;
    const auto edit = [&] { ++edits; };
    // Nothing selected: nothing at all; no AI results: the action at once.
    QVHFileListCommonCtl::isContainAIContents({}, edit);
    QVHFileListCommonCtl::isContainAIContents({content("a", 0)}, edit);
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(alerts.isEmpty());
    // AI results: a question whose first button runs the action.
    QVHFileListCommonCtl::isContainAIContents({content("a", kLinkPDF)}, edit);
    // Has to stop the test on failure, because the next lines read the first alert.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].message.toStdString(),
              "one[IDS_OMBRA_ReRecognise_LinkPDF_Title]\nIDS_OMBRA_ReRecognise_AIToNormalOCR_Msg");
    EXPECT_EQ(alerts[0].buttons, QStringList({AIOcrText::kYes, AIOcrText::kNo}));
    EXPECT_EQ(edits, 1);
    // Presses the first button. The count was still 1 just before, so the question alone did not
    // run the action.
    alerts[0].actions[0]();
    EXPECT_EQ(edits, 2);
    // The second button has an empty function: refusing needs no work.
    EXPECT_FALSE(alerts[0].actions[1]);
    // Before the preview: one OK that goes on with the opening.
    QVHFileListCommonCtl::isContainAIContentsForOpenPreview({content("a", kAIPDF), content("b", kAIPDF)},
                                                            edit);
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1].buttons, QStringList({AIOcrText::kOK}));
    EXPECT_TRUE(alerts[1].message.endsWith("IDS_OMBRA_OpenPreview_Edit_Msg"));
    alerts[1].actions[0]();
    EXPECT_EQ(edits, 3);
    // Without the main window nothing is shown and the action does not run.
    window = nullptr;
    QVHFileListCommonCtl::isContainAIContents({content("a", kLinkPDF)}, edit);
    QVHFileListCommonCtl::showMsgForContainAIOCRData();
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_EQ(edits, 3);
    // With the window back, the same call that showed nothing above now adds the third alert.
    window = &owner;
    QVHFileListCommonCtl::showMsgForContainAIOCRData();
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_EQ(alerts[2].message, AIOcrText::kFolderHasAIOCR);
}

// The engine's requests go through the real client to a scripted engine.
class AIOcrEngine : public AIOcrChecks {
protected:
    static void SetUpTestSuite() {
        if (qv::testing::realEngineRun()) return;
        // Starts at -1, so the check below also fails if the callback has not run by the time
        // connectXPC() returns.
        int code = -1;
        qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
        ASSERT_EQ(code, 0);
    }
    std::unique_ptr<qv::testing::BusPeer> engine(const QStringList& rules) {
        auto peer = qv::testing::scriptedEngine(rules);
        // Waits for the peer to be ready before a test sends its first request.
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    QString filesPlist(const QVariantList& files) {
        // The counter gives each list a file of its own, so a test can use several without one
        // overwriting another.
        const QString path = QDir::home().filePath(QStringLiteral("files-%1.plist").arg(++files_));
        EXPECT_TRUE(qv::plist::writePlist(path, files, qv::plist::Format::Xml));
        return path;
    }
    // The actions dispatched to the shared store, recorded and not run.
    void recordDispatches() {
        auto store = qv::redux::QVStore::shared();
        // Kept so that TearDown() can put it back, since the store is shared and outlives the
        // test.
        original_ = store->dispatchFunction();
        store->replaceDispatchFunction([this](const qv::redux::ActionPtr& a) {
            // Guards the list against a dispatch on one thread while the test reads on another.
            // The action is returned without being passed on, so the store's state does not
            // change.
            std::lock_guard lock(mutex_);
            dispatched_ << a->type();
            return a;
        });
    }
    QStringList dispatched() {
        std::lock_guard lock(mutex_);
        // A copy made under the lock, which the caller can search without holding it.
        return dispatched_;
    }
    void TearDown() override {
        if (IsSkipped()) return;
        // original_ is empty in tests that did not record, and then there is nothing to restore.
        if (original_) qv::redux::QVStore::shared()->replaceDispatchFunction(original_);
        AIOcrChecks::TearDown();
    }
    int files_ = 0;
    std::mutex mutex_;
    QStringList dispatched_;
    qv::redux::DispatchFunction original_;
};

TEST_F(AIOcrEngine, TheAIErrorNoticeResetsTheErrorsThenOpens) {
    // The scripted answer reports success and carries one content, so there is something to merge
    // once the errors are reset.
    auto peer =
        engine({"ACTION_FILE_RESETAISTATUS set ERROR_CODE 0",
                "ACTION_FILE_RESETAISTATUS setfile FILES " + filesPlist({QVariantMap{{"contentId", "b"}}}),
                "ACTION_FILE_RESETAISTATUS sessionreply"});
    recordDispatches();
    struct Case {
        qint64 status;
        QVariant fileType;
        const char* message;
    };
    // In these cases the network error gives two paragraphs. The other error with file types 2 and
    // 4 gives just the title.
    const Case cases[] = {
        {kErrNetwork, 1, "IDS_OMBRA_AIError_NetWork_Msg\nIDS_OMBRA_ReRecognise_AIError_Open_Msg"},
        // A result option beside the network error is still the network error.
        {kErrNetwork | kAIPDF, 1, "IDS_OMBRA_AIError_NetWork_Msg\nIDS_OMBRA_ReRecognise_AIError_Open_Msg"},
        {kErrDefault, 2, "IDS_OMBRA_ReRecognise_AIError_Open_Msg_Title"}, // a JPEG: no second paragraph
        {kErrDefault, 4, "IDS_OMBRA_ReRecognise_AIError_Open_Msg_Title"},
    };
    for (const Case& c : cases) {
        // The erroneous record is the second one, so the handler has to look past the first. The
        // opening callback is empty because only the text is checked here.
        alerts.clear();
        EXPECT_TRUE(QVHFileListCommonCtl::handleAIErrorForOpenFiles(
            {content("a", 0), content("b", c.status, c.fileType)}, [] {}));
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].message.toStdString(), c.message);
        EXPECT_EQ(alerts[0].buttons, QStringList({AIOcrText::kOK}));
    }
    // No error, an error without a file type, or no main window: the caller opens the files itself.
    alerts.clear();
    EXPECT_FALSE(QVHFileListCommonCtl::handleAIErrorForOpenFiles({content("a", kAIPDF)}, [] {}));
    EXPECT_FALSE(QVHFileListCommonCtl::handleAIErrorForOpenFiles({content("a", kErrDefault, {})}, [] {}));
    window = nullptr;
    EXPECT_FALSE(QVHFileListCommonCtl::handleAIErrorForOpenFiles({content("a", kErrDefault)}, [] {}));
    EXPECT_TRUE(alerts.isEmpty());
    window = &owner;

    // OK: later, on the main queue, the errors are reset (the reply's contents merged) and the files open.
    int opened = 0;
    // Both contents have errors this time, so both ids have to appear in the request checked at
    // the end.
    ASSERT_TRUE(QVHFileListCommonCtl::handleAIErrorForOpenFiles(
        {content("a", kErrDefault), content("b", kErrNetwork)}, [&] { ++opened; }));
    alerts.last().actions[0]();
    // Still 0 right after the press: the button only schedules the work.
    EXPECT_EQ(opened, 0);
    ASSERT_TRUE(waitUntil([&] { return opened == 1; }, 20000));
    // The recorded action is the sign that the reply's contents were merged. It is waited for
    // separately, so its order relative to the opening does not matter.
    ASSERT_TRUE(waitUntil([&] { return dispatched().contains("##ActionType-register##"); }, 20000))
        << dispatched().join(' ').toStdString();
    const QVariantList sent = peer->records();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last().toMap().value("ACTION").toString(), "ACTION_FILE_RESETAISTATUS");
    // The ids go out in selection order.
    EXPECT_EQ(sent.last().toMap().value("FILEIDS").toStringList(), QStringList({"a", "b"}));
}

TEST_F(AIOcrEngine, AResetTheEngineRefusesChangesNothing) {
    // The refusal carries a content list as well, so the error code alone has to keep it from
    // being merged.
    auto peer =
        engine({"ACTION_FILE_RESETAISTATUS set ERROR_CODE 7",
                "ACTION_FILE_RESETAISTATUS setfile FILES " + filesPlist({QVariantMap{{"contentId", "a"}}}),
                "ACTION_FILE_RESETAISTATUS sessionreply", "ACTION_FILE_GETDATASINAIOCR set ERROR_CODE 0",
                "ACTION_FILE_GETDATASINAIOCR sessionreply"});
    recordDispatches();
    QVHFileListCommonCtl::resetAIOCRStatus({"a"});
    // The engine answers in order: once the second question is answered, the reset's reply was handled.
    EXPECT_FALSE(QVHFileListCommonCtl::isHasAIOcrContentInDB());
    // Shows that both requests reached the engine; without that, the lack of a dispatch would
    // prove nothing.
    ASSERT_EQ(peer->records().size(), 2);
    EXPECT_FALSE(dispatched().contains("##ActionType-register##"));
}

TEST_F(AIOcrEngine, TheEngineSaysWhetherContentsAreInAIProcessing) {
    struct Case {
        QStringList rules;
        bool expected;
        bool notice; // the check could not be made: it answers true and says so
    };
    const QString one = filesPlist({QVariantMap{{"contentId", "a"}}});
    const QString none = filesPlist({});
    // An empty list and a FILES value that is no list both count as a clear no. A non-zero error
    // code or an answer without any code means that the check failed, and the answer is then true,
    // whatever the list holds.
    const Case cases[] = {
        {{"set ERROR_CODE 0", "setfile FILES " + one}, true, false},
        {{"set ERROR_CODE 0", "setfile FILES " + none}, false, false},
        {{"set ERROR_CODE 0", "set FILES text"}, false, false},
        {{"set ERROR_CODE 3", "setfile FILES " + one}, true, true},
        {{"setfile FILES " + none}, true, true},
    };
    for (const Case& c : cases) {
        QStringList rules;
        // Each rule gets the action's name in front, and the reply rule is added last, after the
        // fields it is to send.
        for (const QString& r : c.rules + QStringList{"sessionreply"})
            rules << "ACTION_FILE_GETDATASINAIOCR " + r;
        auto peer = engine(rules);
        notices.clear();
        EXPECT_EQ(QVHFileListCommonCtl::isHasAIOcrContentInDB(), c.expected)
            << c.rules.join(';').toStdString();
        // The question for one folder must answer as the general one does. Each sends its own
        // request and gives its own notice, hence the two requests and the doubled key below.
        EXPECT_EQ(QVHFileListCommonCtl::getAIOCRDatasByFolderId("F-1"), c.expected);
        const QVariantList sent = peer->records();
        ASSERT_EQ(sent.size(), 2);
        // Only the question for one folder names a folder.
        EXPECT_FALSE(sent[0].toMap().contains("FOLDERID"));
        EXPECT_EQ(sent[1].toMap().value("FOLDERID").toString(), "F-1");
        EXPECT_EQ(notices, c.notice
                               ? QStringList({"IDS_Err_CommandCheckNotMade", "IDS_Err_CommandCheckNotMade"})
                               : QStringList());
    }
}

// The two requests served by the real engine over a library whose recognition work is done: the
// question reads the store's AI state, the reset clears the stored errors.
class AIOcrRealEngine : public AIOcrChecks {
protected:
    bool servedByRealEngine() const override { return true; }
    static void SetUpTestSuite() {}
    void SetUp() override {
        // The base goes first because it decides whether this test is skipped; the engine is not
        // started in a skipped test.
        AIOcrChecks::SetUp();
        if (IsSkipped()) return;
        // Set before start(), so the library begins with no recognition work left and the first
        // question can be answered with no.
        real.recognitionDone = true;
        real.start({"Other"});
        for (const auto& c : real.library->listed())
            if (c.entity == "Document" && !c.inTrash) docs.push_back(c);
        // The tests index docs[0] and docs[1] directly. A failure here in SetUp() keeps the test
        // body from running.
        ASSERT_EQ(docs.size(), 2u);
    }
    void sql(const QString& statement) {
        // Writes to the stored library directly, past the engine. ASSERT leaves only this helper,
        // but the test is still marked as failed.
        ASSERT_EQ(QProcess::execute("sqlite3", {real.library->storePath(), statement}), 0);
    }
    std::vector<qv::testing::LibraryContent> docs;
    enginetest::EngineLibrary real;
};

TEST_F(AIOcrRealEngine, TheEngineAnswersFromTheStoredAIState) {
    EXPECT_FALSE(QVHFileListCommonCtl::isHasAIOcrContentInDB());
    // The bit is added with OR, so the other bits of the state stay as they were. The question
    // before it was answered with no, so this bit alone makes the difference.
    sql("UPDATE Content SET processStatus = processStatus | 1024 WHERE Z_PK = " +
        real.rowOf(docs[0].objectId));
    EXPECT_TRUE(QVHFileListCommonCtl::isHasAIOcrContentInDB());
    EXPECT_TRUE(QVHFileListCommonCtl::getAIOCRDatasByFolderId(real.folders.value("")));
    // The changed document lies under the folder listed with the empty name, so the other folder
    // must still answer no.
    EXPECT_FALSE(QVHFileListCommonCtl::getAIOCRDatasByFolderId(real.folders.value("Other")));
    // A failed check would also answer true, but with a notice. The empty list shows that the
    // answers came from the engine.
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(AIOcrRealEngine, TheResetClearsTheStoredErrorsOnly) {
    // A bit that is no error; it has to survive the reset.
    constexpr qint64 kTitleOCR = 0x4;
    // Stores 0x804 in the first document; after the reset only 0x4 may be left.
    sql(QStringLiteral("UPDATE Content SET reserveInteger2 = %1 WHERE Z_PK = %2")
            .arg(kErrNetwork | kTitleOCR)
            .arg(real.rowOf(docs[0].objectId)));
    // The second document gets an error too but is not named in the request, so it shows that the
    // reset keeps to the given ids.
    sql(QStringLiteral("UPDATE Content SET reserveInteger2 = %1 WHERE Z_PK = %2")
            .arg(kErrDefault)
            .arg(real.rowOf(docs[1].objectId)));
    QVHFileListCommonCtl::resetAIOCRStatus({docs[0].contentId});
    // Polls the store, because the engine does its work in its own time after the request.
    ASSERT_TRUE(enginetest::until([&] {
        return real.count("SELECT reserveInteger2 FROM Content WHERE Z_PK = " +
                          real.rowOf(docs[0].objectId)) == kTitleOCR;
    }));
    // Read once the first document has changed, so the reset has already been at work when this
    // error is found untouched.
    EXPECT_EQ(real.count("SELECT reserveInteger2 FROM Content WHERE Z_PK = " + real.rowOf(docs[1].objectId)),
              kErrDefault);
}

} // namespace
