// The result savers against a scripted registration engine on a private bus: what each answer
// shows, Retry and Cancel, the busy sheet, and results the engine must never see; once more
// against the real engine serving a library, each save read back from the store and the disk.
#include "PageEditorTestSupport.h"

#include "../../state/tests/EngineLibrary.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Helpers/QVHSpinProgressIndicator.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/testing/BusPeer.h"

namespace editortest {
namespace {

using Ctl = QVHFileListCommonCtl;
using qvh::fileURLWithPath;
using qvh::pathOfURL;

// Every test drives a saver through this fixture: a scripted peer answers on the bus, the error
// register turns failures into alerts, and the inherited alert recorder and window show what the
// user would see. Tests with several cases call SetUp again for each one, so SetUp has to work
// more than once per test, while TearDown runs once at the end.
class Savers : public EditorTest {
protected:
    // The connection and the store's reducers are set once for the suite, since both belong to the
    // process and not to a single test.
    static void SetUpTestSuite() {
        EditorTest::SetUpTestSuite();
        connectToEngine();
        ASSERT_TRUE(qv::redux::QVStore::shared()->replaceReducers({QVHErrorReducer::reducer()}));
    }
    void SetUp() override {
        // One suite is meant for the scripted peer and the other for the real engine, so each
        // skips in the other's run. In a real-engine run this class compares true with false and
        // skips; the derived class compares true with true and goes on.
        if (qv::testing::realEngineRun() != servedByRealEngine())
            GTEST_SKIP() << (servedByRealEngine() ? "with the real engine only"
                                                  : "with the scripted engine only");
        EditorTest::SetUp();
        // A repeated SetUp puts a new register in place of the previous case's one.
        errors = std::make_unique<QVHErrorRegister>(qv::redux::QVStore::shared());
        // The lookup reads `window` when it is called, not when it is installed, so it follows the
        // window of the latest SetUp.
        QVHErrorRegister::mainWindowLookup() = [this] { return window.get(); };
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a skip in SetUp. The skip came before the base
        // SetUp, so there is nothing for the base to take down.
        if (IsSkipped()) return;
        // The register and the peer go first, while the base fixture's state is still there.
        errors.reset();
        engine.reset();
        EditorTest::TearDown();
    }
    // Read by SetUp to decide in which kind of run the tests belong; the derived fixture turns it
    // round.
    virtual bool servedByRealEngine() const { return false; }
    // Each rule is bound to the one action: A3_MERGE with "set ERROR_CODE 0" becomes the argument
    // pair `--on`, "A3_MERGE set ERROR_CODE 0". The rules keep their order, so a value is set
    // before the rule that sends the reply.
    void startEngine(const QString& action, const QStringList& rules) {
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        for (const QString& r : rules)
            args << "--on" << action + ' ' + r;
        // Assigning builds the new peer before the old one is destroyed. A test that starts a
        // second engine therefore resets `engine` first, or two peers would hold the same bus name
        // for a moment.
        engine = std::make_unique<qv::testing::BusPeer>("QvhRegister", args);
        ASSERT_TRUE(engine->ready());
    }
    // A send-info of one JPEG content for `editor`, with the editor's result: two pages copied into
    // the results folder and the result record naming them.
    QVHSendInfoRef edited(const char* editor = QVVIEWER_BUNDLEID) {
        const QVariantMap photo = record(2, false, 2);
        auto s = QVHSendInfoEditing::makeSendInfo(
            {photo}, std::make_shared<QVHAppInfo>(QString::fromLatin1(editor),
                                                  fileURLWithPath(QV_FAKE_EDITOR_PATH, false)));
        // QFile::copy does not create folders, so the results folder has to exist before the page
        // is copied into it.
        const QString results = pathOfURL(s->tempResultsFolder());
        QDir().mkpath(results);
        QFile::copy(photo["fullPath"].toString(), results + "/p1.jpg");
        auto page = QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpeg, QDateTime(),
                                      fileURLWithPath(results + "/p1.jpg", false), 0);
        // The result carries the source photo's content id and the replace save type, and the
        // copied file serves both as its main file and as its page.
        auto result = QVHContentInfo::make(photo["contentId"].toString(), QVHContentType::photo, "Merged",
                                           QDateTime(), QDateTime(), s->tempResultsFolder(), page, {page},
                                           QVHSaveType::replace, QUrl(), std::nullopt);
        // The record goes where the savers read it from; the tests for unreadable results
        // overwrite this same file afterwards.
        EXPECT_TRUE(result->writeTo(s->tempResultContentURL()));
        return s;
    }
    // Tokens are kept per window, and 0 means that no indicator is up for this one.
    bool indicatorShown() const { return QVHSpinProgressIndicator::shared().currentToken(window.get()) != 0; }
    // Waits for `n` alerts (or the bound), then for anything queued behind them.
    bool alertsReach(int n) {
        // The outcome is fixed before settling, so the return value says whether `n` alerts came
        // in time. Surplus alerts get their chance in the settle and are then caught by the
        // callers' exact comparison of keys.
        const bool reached = waitUntil([&] { return alerts->alerts.size() >= n; });
        contentarea::settle();
        return reached;
    }
    // Removal of the save folder is the last visible step of a save, whether it was stored,
    // refused or given up, so the tests use it as the sign that the saver has cleaned up.
    bool folderGone(const QVHSendInfoRef& s) {
        return waitUntil([&] { return !QFileInfo::exists(pathOfURL(s->tempSaveFolder())); });
    }

    std::unique_ptr<qv::testing::BusPeer> engine;
    std::unique_ptr<QVHErrorRegister> errors;
};

// Success is silent: the only traces are one request at the engine, the removed folder and an
// indicator that came and went.
TEST_F(Savers, AStoredResultShowsNothingAndLeavesNoIndicator) {
    startEngine("A3_MERGE", {"set ERROR_CODE 0", "sessionreply"});
    const auto s = edited();
    Ctl::saveA3Result(s);
    // Checked directly after the call with no waiting in between, so the indicator has to go up
    // before the saver returns and not when the answer arrives.
    EXPECT_TRUE(indicatorShown());
    ASSERT_TRUE(waitUntil([&] { return engine->records("A3_MERGE").size() == 1; }));
    EXPECT_TRUE(folderGone(s));
    // Without this pause an alert or indicator still queued would escape the two negative checks
    // below.
    contentarea::settle();
    EXPECT_FALSE(indicatorShown());
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->keys().join(", ").toStdString();
}

// For each code the peer gives the same failure every time, so the retried save fails as well and
// the second alert can be declined.
TEST_F(Savers, DiskAndAccessFailuresOfferRetryWhichSendsTheSameSaveOnceMore) {
    for (int code : {2, 3, 4}) {
        // Starting over gives each code its own window and alert record; the counts below are per
        // code, not sums over the loop.
        SetUp();
        startEngine("ACTION_EDIT_JPEG_COLLECTION", {QString("set ERROR_CODE %1").arg(code), "sessionreply"});
        const auto s = edited(QVHJPEGCOLLECTIONEDITOR_BUNDLEID);
        // The answers are button indexes used up in order, and they match the button list checked
        // below: 0 is Retry, 1 is Cancel.
        alerts->answers = {0, 1}; // Retry, then Cancel
        Ctl::savejpegCollectionEditResults(s);
        ASSERT_TRUE(alertsReach(2)) << code;
        // Two requests are the first save and its retry. A third would mean that Cancel had sent
        // the save again.
        const auto sent = engine->records("ACTION_EDIT_JPEG_COLLECTION");
        ASSERT_EQ(sent.size(), 2) << code;
        // The comparison covers the fields that say what is saved, from where and how, so a retry
        // that rebuilt its request from changed data would show up here.
        for (const char* key : {"SrcContents", "DstContent", "WorkingPath", "SaveType", "ContentType"})
            EXPECT_EQ(sent[0].value(key), sent[1].value(key)) << code << " " << key;
        const QString key = errorMessageKey(QVHErrorCode(code));
        EXPECT_EQ(alerts->keys(), (QStringList{key, key})) << code;
        EXPECT_EQ(alerts->alerts[0].buttons, (QStringList{"IDS_QCloudBTN_Retry", "IDS_Title_Button_Cancel"}));
        EXPECT_FALSE(indicatorShown()) << code;
        EXPECT_TRUE(folderGone(s)) << code << ": a declined retry removes the folder";
        // The condition is never true, so this is a plain pause that gives a wrongly queued third
        // alert time to appear.
        waitUntil([] { return false; }, 200);
        EXPECT_EQ(alerts->alerts.size(), 2) << code << ": Cancel shows nothing more";
        // The peer must be gone before the next round starts one under the same name.
        engine.reset();
    }
}

// These answers offer no second try: one alert, then the indicator and the folder are gone. Code 7
// has a message of its own, while 170 and a reply without any code both end in the general one.
TEST_F(Savers, OtherAnswersShowTheirTaskErrorAndEndTheIndicator) {
    struct Case {
        QStringList rules;
        QString shown;
    };
    for (const Case& c : std::vector<Case>{
             {{"set ERROR_CODE 7", "sessionreply"}, errorMessageKey(QVHErrorCode(7))},
             {{"set ERROR_CODE 170", "sessionreply"}, "IDS_UI_OtherError"},
             // A reply without a code is no answer.
             {{"set OTHER 1", "sessionreply"}, "IDS_UI_OtherError"},
         }) {
        SetUp();
        startEngine("ACTION_BOOK_HOSEI", c.rules);
        const auto s = edited(ARCHIVEBROWSER_BUNDLEID);
        Ctl::saveRemoveNewsBackgroundResults(s);
        ASSERT_TRUE(alertsReach(1)) << c.shown.toStdString();
        EXPECT_EQ(alerts->keys(), QStringList{c.shown});
        EXPECT_FALSE(indicatorShown());
        EXPECT_TRUE(folderGone(s));
        engine.reset();
    }
}

// `spoil` breaks one thing in an otherwise valid hand-over, and `code` is the error the saver must
// then show by itself. The background saver appears twice because its code depends on the editor
// in the send-info: 79 for one bundle id, 82 for the other.
TEST_F(Savers, ResultsThatCannotBeReadShowTheSaversOwnCodeAndSendNothing) {
    // Started once, outside the loop, and willing to accept any merge, so that its record at the
    // end covers all cases together.
    startEngine("A3_MERGE", {"set ERROR_CODE 0", "sessionreply"});
    struct Case {
        const char* name;
        void (*saver)(const QVHSendInfoRef&);
        const char* editor;
        std::function<void(const QVHSendInfoRef&)> spoil;
        int code;
    };
    // The file begins like a real property list and stops inside a key, so it can be opened but
    // not parsed.
    const auto truncated = [](const QVHSendInfoRef& s) {
        writeFile(pathOfURL(s->tempResultContentURL()), "<?xml version=\"1.0\"?><plist><dict><key>Conte");
    };
    // Here the record on disk stays valid; it is the send-info in memory that no longer names a
    // source content.
    const auto noContents = [](const QVHSendInfoRef& s) { s->setContents({}); };
    const std::vector<Case> cases{
        {"page merge", &Ctl::saveA3Result, QVVIEWER_BUNDLEID, truncated, 72},
        {"JPEG collection", &Ctl::savejpegCollectionEditResults, QVHJPEGCOLLECTIONEDITOR_BUNDLEID, truncated,
         76},
        {"background removal", &Ctl::saveRemoveNewsBackgroundResults, ARCHIVEBROWSER_BUNDLEID, noContents,
         79},
        {"book correction", &Ctl::saveRemoveNewsBackgroundResults, QVIMGCONFIRMFORDAZUMAIN_BUNDLEID,
         noContents, 82},
        {"a page outside the folders", &Ctl::saveA3Result, QVVIEWER_BUNDLEID,
         [](const QVHSendInfoRef& s) {
             // A sibling whose name starts like the send-info's folder is outside it too.
             const QString sibling = pathOfURL(s->tempSaveFolder()).chopped(1) + "-evil/x.jpg";
             // With a folder /w/ab/ the path becomes /w/ab-evil/x.jpg. A check for the bare prefix
             // /w/ab would let it through, so the comparison has to respect the folder boundary.
             // The file really exists, which rules out a refusal for a missing page.
             writeFile(sibling, "j");
             auto page = QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpeg, QDateTime(),
                                           fileURLWithPath(sibling, false), 0);
             // Apart from the place of its page this record is well formed, so the refusal can
             // only come from the path.
             auto result = QVHContentInfo::make("X", QVHContentType::photo, "M", QDateTime(), QDateTime(),
                                                s->tempResultsFolder(), page, {page}, QVHSaveType::replace,
                                                QUrl(), std::nullopt);
             result->writeTo(s->tempResultContentURL());
         },
         72},
    };
    for (const Case& c : cases) {
        SetUp();
        const auto s = edited(c.editor);
        c.spoil(s);
        c.saver(s);
        ASSERT_TRUE(alertsReach(1)) << c.name;
        EXPECT_EQ(alerts->keys(), QStringList{errorMessageKey(QVHErrorCode(c.code))}) << c.name;
        EXPECT_FALSE(indicatorShown()) << c.name;
        EXPECT_TRUE(folderGone(s)) << c.name;
    }
    // A merge refused on this side must not reach the engine, even though the engine would have
    // answered with success.
    EXPECT_TRUE(engine->records("A3_MERGE").isEmpty());
    // The sibling lies beside the save folder, not in it, so the saver's own cleanup does not
    // cover it and the test removes it here.
    for (const QString& name : sendInfoFolders())
        if (name.endsWith("-evil"))
            QDir(QVHSendInfoEditing::editorWorkRoot() + '/' + name).removeRecursively();
}

// Mutations of a valid result record: each is refused with the fallback code or saved, never
// half-read, and nothing the engine gets names a file outside the hand-over.
TEST_F(Savers, AMutatedResultRecordIsRefusedOrSavedWhole) {
    startEngine("A3_MERGE", {"set ERROR_CODE 0", "sessionreply"});
    // A real record serves as the pattern, so the mutations follow whatever format writeTo
    // produces. Once its bytes are in memory the folder is no longer needed.
    const auto model = edited();
    QFile f(pathOfURL(model->tempResultContentURL()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray valid = f.readAll();
    f.close();
    QVHSendInfoEditing::cleanTmpSaveFolder(*model);
    QList<QByteArray> corpus;
    // The cuts run from a single byte to nearly the whole file. If the record ends in a closing
    // plist tag and a newline, the last cut takes off exactly those nine bytes.
    for (int cut : {1, 16, int(valid.size() / 3), int(valid.size() / 2), int(valid.size()) - 9})
        corpus << valid.left(cut);
    for (const char* pair : {"<integer>|<string>", "<string>|<integer>", "<array>|<dict>", "<dict>|<array>",
                             "<true/>|<string>x</string>"}) {
        // Only the first match is exchanged and its closing tag stays, so an array opened as a
        // dict no longer nests properly. The `<true/>` pair is different: its result is still well
        // formed but has a value of the wrong type. A pair whose first tag is absent adds nothing.
        const QList<QByteArray> p = QByteArray(pair).split('|');
        QByteArray m = valid;
        const qsizetype at = m.indexOf(p[0]);
        if (at >= 0) corpus << m.replace(at, p[0].size(), p[1]);
    }
    // QByteArray::replace changes the array in place, hence the copy. All file URLs turn into http
    // ones, which name no local file.
    QByteArray wrong = valid;
    corpus << wrong.replace("file://", "http://");
    int refused = 0;
    for (const QByteArray& bytes : corpus) {
        SetUp();
        const auto s = edited();
        writeFile(pathOfURL(s->tempResultContentURL()), bytes);
        Ctl::saveA3Result(s);
        // Either end is allowed, an alert for a refusal or a removed folder for a save, so the
        // wait accepts whichever comes first.
        waitUntil(
            [&] { return !alerts->alerts.isEmpty() || !QFileInfo::exists(pathOfURL(s->tempSaveFolder())); });
        contentarea::settle();
        EXPECT_FALSE(indicatorShown());
        // No alert means the record was saved. If there is one, it must be the merge saver's
        // fallback message, alone.
        if (!alerts->alerts.isEmpty()) {
            ++refused;
            EXPECT_EQ(alerts->keys(), QStringList{"IDS_ERR_Save_MergeResult"});
        }
        EXPECT_TRUE(folderGone(s));
    }
    // A lower bound as large as the number of cut records, so the test cannot pass by having
    // everything accepted.
    EXPECT_GE(refused, 5);
    // Looks at what did reach the engine: each page path in each request has to start under the
    // editors' work root.
    for (const QVariantMap& sent : engine->records("A3_MERGE"))
        for (const QVariant& sub : sent["DstContent"].toMap()["SubDocuments"].toList())
            EXPECT_TRUE(sub.toMap()["FileURL"].toString().startsWith(QVHSendInfoEditing::editorWorkRoot()));
}

// Here the result comes from a started editor process instead of `edited`, which takes the whole
// path from the command to the stored result.
TEST_F(Savers, ResultsOfALaunchedEditorAreSaved) {
    startEngine("A3_MERGE", {"set ERROR_CODE 0", "sessionreply"});
    const QVariantMap photo = record(2, false, 2), photo2 = record(2, false, 2, photo);
    // Set before the command, because a child process gets its environment when it is started.
    qputenv("QV_FAKE_EDITOR_RESULT", "content");
    Ctl::mergePages({photo, photo2}, nullptr);
    ASSERT_TRUE(waitUntil([&] { return engine->records("A3_MERGE").size() == 1; }));
    // The command makes its send-info itself and the test holds no reference to it, so cleanup is
    // checked by listing the folders that remain.
    EXPECT_TRUE(waitUntil([] { return sendInfoFolders().isEmpty(); }))
        << sendInfoFolders().join(", ").toStdString();
    contentarea::settle();
    // The single alert is the question asked by the merge command; the save itself adds none.
    EXPECT_EQ(alerts->keys(), QStringList{"IDS_MSG_ConfirmDeleteMerged"});
    EXPECT_FALSE(indicatorShown());
    EXPECT_TRUE(window->isEnabled());

    // A book correction's result is its raw plist; the engine gets its working folder.
    SetUp();
    // Releases the bus name before the peer for the second action takes it.
    engine.reset();
    startEngine("ACTION_BOOK_HOSEI", {"set ERROR_CODE 0", "sessionreply"});
    qputenv("QV_FAKE_EDITOR_RESULT", "raw");
    Ctl::curveMend({withWorkData(record(1, false))}, nullptr);
    ASSERT_TRUE(waitUntil([&] { return engine->records("ACTION_BOOK_HOSEI").size() == 1; }));
    EXPECT_TRUE(engine->records("ACTION_BOOK_HOSEI")[0]["WorkingPath"].toString().startsWith(
        QVHSendInfoEditing::editorWorkRoot()));
    EXPECT_TRUE(waitUntil([] { return sendInfoFolders().isEmpty(); }));
    contentarea::settle();
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->keys().join(", ").toStdString();
}

// The savers served by the real engine over the library fixture, whose contents the editors'
// results name.
class SaversRealEngine : public Savers {
protected:
    // Turns the gate in SetUp round, so these tests run only when the real engine is there.
    bool servedByRealEngine() const override { return true; }
    void SetUp() override {
        Savers::SetUp();
        // GTEST_SKIP and fatal assertions leave only the function they stand in, so control comes
        // back here after a skip in the base. Without this check the engine would start for a
        // skipped test.
        if (IsSkipped() || HasFatalFailure()) return;
        real.recognitionDone = true;
        real.start({});
    }
    // The result refers to the library's own entry. An unknown title fails the test but still
    // yields the first content, since some reference has to be returned.
    const qv::testing::LibraryContent& byTitle(const QString& title) const {
        for (const auto& c : real.library->contents())
            if (c.title == title) return c;
        ADD_FAILURE() << "no fixture content " << title.toStdString();
        return real.library->contents().front();
    }
    // Only standard output is returned, after at most 30 seconds. A program that cannot be started
    // gives an empty string, which the callers' comparisons then report as a difference.
    static QString run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // One entry per non-empty output row. No match gives an empty list, and so does a group_concat
    // over no rows, which prints a blank line.
    QStringList sql(const QString& statement) const {
        return run("sqlite3", {real.library->storePath(), statement}).split('\n', Qt::SkipEmptyParts);
    }
    qint64 rowsOf(const qv::testing::LibraryContent& c) const {
        return real.count("select count(*) from Content where contentId = '" + c.contentId + "';");
    }
    // A send-info of the contents for `editor` with the editor's result: `main` and the pages, each
    // (object id of a stored page, or a file copied into the results folder).
    QVHSendInfoRef edited(const char* editor, const std::vector<const qv::testing::LibraryContent*>& sources,
                          QVHContentType type, const QString& title, QVHFileType mainType,
                          const QList<std::pair<QString, QString>>& pages) {
        // This overload hides the one from the base fixture, since the engine needs contents that
        // are really in its store. The creation date also stands in for the modified date.
        QVariantList contents;
        for (const auto* c : sources)
            contents << QVariantMap{
                {"contentId", c->contentId},   {"docType", c->docType},         {"title", c->title},
                {"createDate", c->createDate}, {"modifiedDate", c->createDate}, {"fileType", c->fileType},
                {"fullPath", c->fullPath},     {"objectId", c->objectId}};
        auto s = QVHSendInfoEditing::makeSendInfo(
            contents, std::make_shared<QVHAppInfo>(QString::fromLatin1(editor),
                                                   fileURLWithPath(QV_FAKE_EDITOR_PATH, false)));
        const QString results = pathOfURL(s->tempResultsFolder());
        QDir().mkpath(results);
        std::vector<QVHFileInfoRef> subs;
        int n = 0;
        // A page with an object id refers to a stored one and gets no file URL; any other is
        // copied in and has no id. The counter moves only for copies, so a stored page followed by
        // a new file gives the id first and then p1.jpg.
        for (const auto& [objectID, from] : pages) {
            if (!objectID.isEmpty()) {
                subs.push_back(QVHFileInfo::make(objectID, 0, 0, QVHFileType::jpeg, QDateTime(), QUrl(), 1));
                continue;
            }
            const QString page = results + QStringLiteral("/p%1.jpg").arg(++n);
            // A function that returns a value cannot use the ASSERT macros, so a failed copy is
            // recorded and the building goes on.
            EXPECT_TRUE(QFile::copy(from, page));
            subs.push_back(QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpeg, QDateTime(),
                                             fileURLWithPath(page, false), 1));
        }
        // The first page is the main file unless the type says otherwise, so `pages` must not be
        // empty. A PDF main is a copy of the first source's file, and a collection main has
        // neither id nor file, as its pages carry the content.
        QVHFileInfoRef main = subs.front();
        if (mainType == QVHFileType::pdf) {
            QFile::copy(sources.front()->fullPath, results + "/merged.pdf");
            main = QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::pdf, QDateTime(),
                                     fileURLWithPath(results + "/merged.pdf", false), 1);
        } else if (mainType == QVHFileType::jpegCollection) {
            main = QVHFileInfo::make(std::nullopt, 0, 0, QVHFileType::jpegCollection, QDateTime(), QUrl(), 0);
        }
        // The result takes the id of the first source, so the order of `sources` matters.
        auto result = QVHContentInfo::make(sources.front()->contentId, type, title, QDateTime(), QDateTime(),
                                           s->tempResultsFolder(), main, subs, QVHSaveType::replace, QUrl(),
                                           std::nullopt);
        EXPECT_TRUE(result->writeTo(s->tempResultContentURL()));
        return s;
    }
    enginetest::EngineLibrary real;
};

TEST_F(SaversRealEngine, AMergeInPlaceOfTwoReceiptsIsStoredWithoutANoticeAndTheSourcesGo) {
    const auto& shop = byTitle("Stationery shop");
    const auto& bakery = byTitle("Bakery");
    const auto s = edited(QVVIEWER_BUNDLEID, {&shop, &bakery}, QVHContentType::receipt, "Joined receipt",
                          QVHFileType::pdf, {{QString(), byTitle("Garden in March").fullPath}});
    Ctl::saveA3Result(s);
    EXPECT_TRUE(indicatorShown());
    // The store commits first; the sources' files go right after it.
    ASSERT_TRUE(enginetest::until(
        [&] { return !QFileInfo::exists(shop.fullPath) && !QFileInfo::exists(bakery.fullPath); }));
    EXPECT_EQ(rowsOf(shop), 0);
    EXPECT_EQ(rowsOf(bakery), 0);
    const QString folder = QFileInfo(shop.fullPath).path();
    // Pages are rows of the same table with docCollection set; the null test leaves only the
    // content itself.
    EXPECT_EQ(sql("select fileName from Content where title = 'Joined receipt' and docCollection is null;"),
              QStringList{"Joined receipt.pdf"});
    // The check reads the stored file with a separate tool, so a file that merely has the right
    // name would not pass.
    EXPECT_TRUE(run("qpdf", {"--check", folder + "/Joined receipt.pdf"}).contains("No syntax or stream"));
    EXPECT_TRUE(folderGone(s));
    contentarea::settle();
    EXPECT_FALSE(indicatorShown());
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->keys().join(", ").toStdString();
}

TEST_F(SaversRealEngine, AJpegCollectionEditKeepsTheStoredPageAndAddsTheNewOneInOrder) {
    const auto& garden = byTitle("Garden in March");
    const QString folder = QFileInfo(garden.fullPath).path();
    // The first page keeps its stored object id and the second is a new file with the same
    // picture, so both kinds of page meet in one save.
    const auto s =
        edited(QVHJPEGCOLLECTIONEDITOR_BUNDLEID, {&garden}, QVHContentType::photo, "Garden edited",
               QVHFileType::jpegCollection, {{garden.objectId, QString()}, {QString(), garden.fullPath}});
    Ctl::savejpegCollectionEditResults(s);
    // The old file goes although its page is kept, because the kept page is stored under the new
    // title.
    ASSERT_TRUE(enginetest::until([&] { return !QFileInfo::exists(garden.fullPath); }))
        << alerts->keys().join(", ").toStdString();
    EXPECT_EQ(rowsOf(garden), 0);
    // The inner query sorts the pages and group_concat then joins them in that order. The expected
    // string thus checks page numbers and names at once: the first page takes the bare title, the
    // second adds _001.
    EXPECT_EQ(
        sql("select group_concat(pageNumber || ':' || fileName, ' ') from (select p.pageNumber, p.fileName "
            "from Content p join Content c on p.docCollection = c.Z_PK where c.title = 'Garden edited' "
            "and c.docCollection is null order by p.pageNumber);"),
        QStringList{"1:Garden edited.jpg 2:Garden edited_001.jpg"});
    EXPECT_TRUE(QFileInfo(folder + "/Garden edited.jpg").isFile());
    EXPECT_TRUE(QFileInfo(folder + "/Garden edited_001.jpg").isFile());
    EXPECT_TRUE(folderGone(s));
    contentarea::settle();
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->keys().join(", ").toStdString();
}

// The book correction from the command on: the editor leaves two corrected pages with their
// work data, the engine replaces the scan by a collection of them and moves the work data into the
// new content's managed folders.
TEST_F(SaversRealEngine, ABookCorrectionReplacesTheScanByItsCorrectedPagesWithTheirWorkData) {
    const auto& book = byTitle("Minutes of the spring meeting");
    const QString folder = QFileInfo(book.fullPath).path();
    // The scan's work data as the engine keeps it, with the scan's result beside it unchanged.
    const auto rawFolder = QVHSendInfoEditing::rawDataFolder(book.contentId);
    ASSERT_TRUE(rawFolder);
    ASSERT_TRUE(QDir().mkpath(*rawFolder + "/ResultFiles"));
    ASSERT_TRUE(qv::plist::writePlist(*rawFolder + "/1.plist", QVariantMap{{"Crop Mode", 3}},
                                      qv::plist::Format::Xml));
    ASSERT_TRUE(
        QFile::copy(book.fullPath, *rawFolder + "/ResultFiles/" + QFileInfo(book.fullPath).fileName()));
    // The selection a user would make, with the work folder prepared above. The status is held as
    // a 64-bit value, so 0x80000000 stays the positive number 2147483648.
    const QVariantMap selected{{"contentId", book.contentId},
                               {"docType", book.docType},
                               {"title", book.title},
                               {"createDate", book.createDate},
                               {"modifiedDate", book.createDate},
                               {"fileType", book.fileType},
                               {"fullPath", book.fullPath},
                               {"objectId", book.objectId},
                               {"processStatus", qint64(0x80000000)},
                               {"contentManagedPath", *rawFolder}};
    // Asked separately first, so a selection that the command would turn down fails here and not
    // in the long wait further on.
    ASSERT_TRUE(Ctl::validateBeforeCurveMend({selected}, window.get()));
    qputenv("QV_FAKE_EDITOR_RESULT", "book");
    // qputenv takes bytes, so the path is encoded the way the platform encodes file names.
    qputenv("QV_FAKE_EDITOR_PAGE", QFile::encodeName(byTitle("Garden in March").fullPath));
    Ctl::curveMend({selected}, nullptr);
    // The store commits first; the scan's file goes right after it.
    ASSERT_TRUE(enginetest::until([&] { return !QFileInfo::exists(book.fullPath); }))
        << alerts->keys().join(", ").toStdString();
    EXPECT_EQ(rowsOf(book), 0);
    // The new content has the scan's title but an id the test cannot know, so it is looked up by
    // title. That is clear only because the scan's own row is already gone.
    const QStringList made = sql("select contentId || '|' || fileType from Content where title = '" +
                                 book.title + "' and docCollection is null;");
    ASSERT_EQ(made.size(), 1);
    // Each row has the form id|type; section 0 is the id and section 1 the type.
    const QString id = made[0].section('|', 0, 0);
    EXPECT_EQ(made[0].section('|', 1), "3") << "a collection of the two pages";
    EXPECT_EQ(
        sql("select group_concat(p.pageNumber || ':' || p.fileName, ' ') from (select p.pageNumber, "
            "p.fileName from Content p join Content c on p.docCollection = c.Z_PK where c.contentId = '" +
            id + "' order by p.pageNumber) p;"),
        QStringList{QString("1:%1.jpg 2:%1_001.jpg").arg(book.title)});
    for (const QString& name : {book.title + ".jpg", book.title + "_001.jpg"})
        EXPECT_TRUE(QFileInfo(folder + '/' + name).isFile()) << name.toStdString();
    // The sheet and side of each row match the raw file names expected below: 3-1 belongs to
    // 3-1.raw and 3-2 to 3-2.raw.
    EXPECT_EQ(
        sql("select group_concat(r.sheetNumber || '-' || r.sheetSide, ' ') from RAWData r join Content c "
            "on r.content = c.Z_PK where c.contentId = '" +
            id + "';"),
        QStringList{"3-1 3-2"});
    // The work data is the new content's own, and its page lists name only its own files.
    const QString raw = *QVHSendInfoEditing::rawDataFolder(id);
    // Whole listings are compared, so a file left behind by the move and a stray one both fail.
    EXPECT_EQ(QDir(raw).entryList(QDir::Files, QDir::Name),
              QStringList({"1.dat", "1.plist", "2.dat", "2.plist", "3-1.raw", "3-2.raw"}));
    EXPECT_EQ(QDir(raw + "/ResultFiles").entryList(QDir::Files, QDir::Name),
              QStringList({"r1.jpg", "r2.jpg"}));
    const QVariantMap second = qv::plist::readPlist(raw + "/2.plist").toMap();
    // An absent list or entry turns into an empty map here, so a missing page shows as a failed
    // comparison and not as a crash.
    const QVariantMap page = second.value("Book Image Info").toList().value(0).toMap();
    // The editor wrote its files in the hand-over folder, so these paths are right only if they
    // were rewritten to the new content's folder during the move.
    EXPECT_EQ(page.value("Result File Path").toString(), raw + "/ResultFiles/r2.jpg");
    EXPECT_EQ(page.value("Original Image Path").toString(), raw + "/3-2.raw");
    EXPECT_EQ(page.value("Book Model Info").toString(), raw + "/2.dat");
    // The plan removes the scan's folders after its file.
    EXPECT_TRUE(enginetest::until([&] { return !QFileInfo::exists(*rawFolder); }))
        << "the scan's work data goes with it";
    EXPECT_TRUE(waitUntil([] { return sendInfoFolders().isEmpty(); }))
        << sendInfoFolders().join(", ").toStdString();
    contentarea::settle();
    EXPECT_FALSE(indicatorShown());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(alerts->alerts.isEmpty()) << alerts->keys().join(", ").toStdString();
}

} // namespace
} // namespace editortest
