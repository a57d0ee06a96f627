// Copy, paste and drag of contents and their removal, through the clipboard of the offscreen
// platform, synthetic drop events, the real bus client and a scripted peer playing the engine,
// and the main window's error presenter over a recording alert presenter.
#include "ContentAreaSupport.h"

#include "../../state/tests/EngineLibrary.h"

#include "dazu/contentlist/QVHContentDrag.h"
#include "dazu/contentlist/QVHContentPasteboard.h"
#include "dazu/contentlist/QVHSelectionChecks.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using namespace contentarea;
namespace P = qv::dazu::ContentPasteboard;
namespace T = qv::dazu::ContentPboardType;

namespace {

// Initialised at namespace scope, so app() has run before a fixture is constructed.
// ContentClipboard holds a QMenuBar by value, and Qt aborts when a widget is built without a
// QApplication.
QApplication* const kApp = app();

// The number is the last part of the id, so equal numbers give equal strings and a test can
// rebuild an id instead of keeping it. contentID(1) and folderID(1) still differ, by the segment
// before the number.
QString contentID(int n) {
    return QStringLiteral("x-qvstore://5C0A8E2B-7D41-4F0E-9A63-2B8F1D6C4E70/Content/p%1").arg(n);
}
QString folderID(int n) {
    return QStringLiteral("x-qvstore://5C0A8E2B-7D41-4F0E-9A63-2B8F1D6C4E70/Folder/p%1").arg(n);
}

// A record of a single file, with its path at the top level. Without a folder the contentFolder
// key is left out rather than stored empty; the drag test inserts an empty one itself to cover
// that other form.
QVariantMap pdf(int n, const QString& path, const QString& folder = {}) {
    QVariantMap r{{"objectId", contentID(n)}, {"fileType", 1}, {"fullPath", path}, {"docType", 1}};
    if (!folder.isEmpty()) r.insert("contentFolder", folder);
    return r;
}

// A record of several pages. The paths sit one level down, in a fullPath per entry of documents,
// and the record has no fullPath of its own, so code that reads just the top level finds no file
// here.
QVariantMap collection(int n, const QStringList& pages, const QString& folder = {}) {
    QVariantList documents;
    for (const QString& p : pages)
        documents << QVariantMap{{"fullPath", p}};
    QVariantMap r{{"objectId", contentID(n)}, {"fileType", 3}, {"documents", documents}, {"docType", 2}};
    if (!folder.isEmpty()) r.insert("contentFolder", folder);
    return r;
}

// A format without a readable list becomes an invalid QVariant, which toList() and toStringList()
// turn into an empty list. A comparison with an empty list therefore does not tell a missing
// format from an empty one.
QVariant clipboardList(const char* format) {
    return P::propertyList(QGuiApplication::clipboard()->mimeData(), format).value_or(QVariant());
}
QStringList clipboardPaths() {
    return P::fileList(QGuiApplication::clipboard()->mimeData()).paths;
}

// The commands under test take the current sidebar item from the defaults, not from a widget, so
// writing this map is enough to move them to another folder or view. The value stays until it is
// written again or the defaults are cleared.
void rememberSidebar(int kind, const QString& objectID) {
    defaults()->setValue(
        "SidebarSelectedItem",
        QVariantMap{{"SelectedItemType", kind}, {"SelectedItemName", "x"}, {"SelectedItemObjID", objectID}});
}

// Sidebar kinds: a user folder, a smart view, the trash.
constexpr int kUserFolder = 2;
constexpr int kSmartView = 6;
constexpr int kTrash = 12;

class ContentClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        // One run serves one kind of engine, and a fixture made for the other kind is skipped. In
        // a real-engine run this class returns false, so true != false skips it with "with the
        // scripted engine only". GTEST_SKIP returns from SetUp at once, leaving all members below
        // untouched.
        if (qv::testing::realEngineRun() != servedByRealEngine())
            GTEST_SKIP() << (servedByRealEngine() ? "with the real engine only"
                                                  : "with the scripted engine only");
        clearDefaults();
        dir = QString::fromStdString(qv::testing::makeTempDir("clipboard"));
        // The client is connected once per process, at the first SetUp that gets here, and later
        // tests reuse the result, a failure included. The code starts at -1, so a callback that
        // has not run by the time connectXPC returns counts as no connection.
        static const bool connected = [] {
            int code = -1;
            qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
            return code == 0;
        }();
        ASSERT_TRUE(connected);
        if (servedByRealEngine())
            real.start({"Level 1", "Other"});
        else
            startEngine(engineRules());
        // An ASSERT inside startEngine returns from that helper alone. Without this check SetUp
        // would go on after an engine that failed to start.
        if (HasFatalFailure()) return;
        auto store = qv::redux::QVStore::shared();
        ASSERT_TRUE(store->replaceReducers({QVFileReducer::reducer(), QVHErrorReducer::reducer()}));
        // The alert presenter takes ownership through the unique_ptr in the next statement; the
        // raw pointer is kept to set answers and read alerts. It is valid until TearDown replaces
        // the current presenter.
        recorder = new qv::appkit::RecordingAlertPresenter({}, 0);
        qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(recorder));
        // Texts stay equal to their keys, which makes alerts and menu entries easy to compare. The
        // one exception carries a %@ placeholder, so that the number put into the question can be
        // checked: three contents give "Delete 3 contents for good?".
        routesLocalizer() = [](const QString& key) {
            if (key == "IDS_Confirm_DeleteFileInTrash") return QStringLiteral("Delete %@ contents for good?");
            return key;
        };
        main = std::make_unique<QWidget>();
        main->setProperty(kWindowControllerProperty, QString(kMainWindowController));
        main->resize(400, 300);
        main->show();
        installContentMainWindowLookup();
        presenter = std::make_unique<QVHErrorRegister>(store);

        // The hooks read the fixture's members at the time of the call. A test changes the
        // situation by assigning to scanning, searching, languages or heldIds, without installing
        // the context again.
        CommandContext c;
        c.isScanning = [this] { return scanning; };
        // The held ids go out through the first parameter and the result follows from them: an
        // empty list grants, a filled one refuses. The ids the command asks about are not compared
        // here, so whatever heldIds contains makes the check refuse.
        c.askScanToHeld = [this](QStringList& held, bool, int) {
            held = heldIds;
            return held.isEmpty() ? CheckAnswer::Granted : CheckAnswer::Refused;
        };
        // One folder, folderID(99) by default, is of kind 1 and the others of kind 0. A record
        // made with pdf(3, "/c", folderID(99)) thereby becomes a network content in the removal
        // test.
        c.folderKindOf = [this](const QString& folder) { return folder == networkFolder ? 1 : 0; };
        c.preferredLanguages = [this] { return languages; };
        c.isSearching = [this] { return searching; };
        setCommandContext(c);

        P::Services s;
        // Each pair holds the window type and the session it was opened for. The tests compare
        // that session with the SESSIONID of the request the engine received, which ties the
        // window to its request.
        s.runProgressWindow = [this](int type, const QString& session) { runs << std::pair{type, session}; };
        s.showMessage = [this](const QString& key) { messages << key; };
        s.progressInfo = [this](int, const QVariantMap& info, const QString&) { progress << info; };
        s.endProgressWindow = [this] { ++progressEnds; };
        s.mainMenuBar = [this] { return &bar; };
        P::setCommandServices(s);
        // The provider is process-wide, so the previous one is kept for TearDown. The replacement
        // builds a state with nothing but "Files" on each call, which means an assignment to shown
        // takes effect at the next read.
        savedProvider = mainStoreStateProvider();
        mainStoreStateProvider() = [this]() -> std::optional<QVariantMap> {
            QVFilesModel m;
            m.filesModel = shown;
            return QVariantMap{{"Files", QVariant::fromValue(m)}};
        };
    }
    void TearDown() override {
        // GoogleTest runs TearDown after a skipped SetUp as well. Going on would assign the still
        // empty savedProvider over the provider that is in place.
        if (IsSkipped()) return; // nothing was set up
        engine.reset();
        real.engine.reset();
        presenter.reset();
        main.reset();
        // From here to the provider the hooks that capture this are emptied or put back. One left
        // behind would be called with a destroyed fixture in the next test.
        setMainWindowHooks({});
        setCommandContext({});
        P::setCommandServices({});
        mainStoreStateProvider() = savedProvider;
        // This ends the life of the recording presenter, so recorder must not be used after it.
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        routesLocalizer() = [](const QString& key) { return key; };
        QGuiApplication::clipboard()->clear();
        clearDefaults();
    }
    // Both virtuals are called from SetUp, when the object is fully constructed, so an override in
    // a derived fixture takes effect. Calls from the constructor would not reach it.
    virtual QStringList engineRules() const { return {}; }
    virtual bool servedByRealEngine() const { return false; }
    void startEngine(const QStringList& rules) {
        // The old peer has to go first, since the new one registers under the same bus name.
        // Restarting also starts with an empty record, which lets the table tests count the
        // requests of one case.
        engine.reset();
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        for (const QString& rule : rules)
            args << "--on" << rule;
        engine = std::make_unique<qv::testing::BusPeer>("QvhRegister", args);
        ASSERT_TRUE(engine->ready());
    }
    QString makeFile(const QString& name) {
        // One byte is enough where just the existence and the path matter, but it is not a valid
        // PDF; the real-engine test copies a real document instead. The file is flushed and closed
        // when f goes out of scope on return.
        QFile f(dir + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return f.fileName();
    }
    // The requests with this action the engine has received (waiting for `count` of them).
    QList<QVariantMap> received(const QString& action, int count = 1) {
        QList<QVariantMap> found;
        // On a timeout the list found so far is returned, so callers must check its size
        // themselves. The wait ends at the first moment there are enough requests; that no others
        // follow has to be shown with everything().
        waitUntil([&] { return (found = engine->records(action)).size() >= count; }, 15000);
        return found;
    }
    // Everything the engine got, once what was sent so far has arrived (a marker request last).
    QVariantList everything() {
        // Earlier markers stay in the engine's record, so the wait is for one more than there
        // were. With one marker from a previous call, for example, it ends at the second. Since
        // the marker is sent last, its arrival shows that the requests sent before it are in,
        // which is how a test proves that a command sent nothing.
        const qsizetype markers = engine->records("ACTION_CONFIRM_CANCEL").size();
        qvCommunicateClient().confirmCancel("marker", 0, QString(), [](const QVXPCError&) {});
        waitUntil([&] { return engine->records("ACTION_CONFIRM_CANCEL").size() > markers; }, 15000);
        QVariantList out;
        for (const QVariant& r : engine->records())
            if (r.toMap().value("ACTION") != "ACTION_CONFIRM_CANCEL") out << r;
        return out;
    }
    // The alerts shown so far, once the presenter has shown what the store holds.
    const QList<qv::appkit::Alert>& alerts() {
        // The empty block waits behind the work already queued for the store. It has to come
        // before settle(), so that what this work hands on to the presenter is still processed
        // before the alerts are read.
        qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
        settle();
        return recorder->alerts();
    }

    QString dir;
    std::function<std::optional<QVariantMap>()> savedProvider;
    std::unique_ptr<qv::testing::BusPeer> engine;
    enginetest::EngineLibrary real; // the real engine's library, in its run
    // Not owned: the current alert presenter holds the object.
    qv::appkit::RecordingAlertPresenter* recorder = nullptr;
    std::unique_ptr<QWidget> main;
    std::unique_ptr<QVHErrorRegister> presenter;
    QMenuBar bar;
    // Window type and session of each progress window asked for, in order. Nothing is opened, so a
    // test that runs several cases clears the list between them.
    QList<std::pair<int, QString>> runs;
    QStringList messages;
    QList<QVariantMap> progress;
    int progressEnds = 0;
    // What the state provider publishes as the files model, that is, the records the list is
    // showing.
    QVariantList shown;
    QString networkFolder = folderID(99);
    QStringList languages{"en-GB"};
    // Any entry here makes the scan check refuse, whichever contents the command concerns.
    QStringList heldIds;
    bool scanning = false;
    bool searching = false;
};

// The three lists fit together: ids and counts have one entry per content, and the counts say how
// many of the flat paths belong to each. Here {1, 2} gives a.pdf to the first content and p1 and
// p3 to the second, since the missing p2 is neither listed nor counted. A single-file content
// keeps its path and its count of 1 even when the file is gone.
TEST_F(ContentClipboard, CopyWritesPathsCountsAndIdsOfEveryContent) {
    const QString a = makeFile("a.pdf"), p1 = makeFile("p1.jpg"), p3 = makeFile("p3.jpg");
    const QString gone = dir + "/gone.pdf";
    struct Case {
        const char* name;
        QVariantList records;
        QStringList paths;
        QVariantList counts;
        QStringList ids;
    };
    const std::vector<Case> cases = {
        {"a PDF and a collection missing its second page",
         {pdf(1, a), collection(2, {p1, dir + "/p2.jpg", p3})},
         {a, p1, p3},
         {1, 2},
         {contentID(1), contentID(2)}},
        {"a content whose file was deleted", {pdf(3, gone)}, {gone}, {1}, {contentID(3)}},
        {"nothing selected", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        QVHFileListCommonCtl::writeDataToPasteBoard(c.records);
        EXPECT_EQ(clipboardPaths(), c.paths) << c.name;
        EXPECT_EQ(clipboardList(T::QVHFilesCountPboardType).toList(), c.counts) << c.name;
        EXPECT_EQ(clipboardList(T::QVHObjectIdsPboardType).toStringList(), c.ids) << c.name;
        // An empty selection must still write the format. clipboardPaths() alone would not show
        // this, as it also compares equal to an empty list when there are no names at all.
        EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("text/uri-list")) << c.name;
        EXPECT_TRUE(P::isOwnClipboard()) << c.name;
    }
    // File managers paste the files as copies.
    QVHFileListCommonCtl::writeDataToPasteBoard({pdf(1, a)});
    // The format is the word copy on a line of its own, followed by the encoded URLs, here without
    // a line break at the end.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(T::GnomeCopiedFilesType),
              "copy\n" + QUrl::fromLocalFile(a).toEncoded());
    // What another program puts there is not ours.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    EXPECT_FALSE(P::isOwnClipboard());
}

TEST_F(ContentClipboard, CopyIsEnabledOnlyForFinishedContentsOutsideTheTrashAndDataSync) {
    struct Case {
        const char* name;
        int sidebar;
        bool dataSync;
        QVariantList selection;
        bool enabled;
    };
    // Either of these status bits, 0x40 or 0x400, in one selected content is enough to disable
    // copying, while the high bit of the finished record is not.
    QVariantMap fedBack = pdf(1, "/a"), inAIOCR = pdf(2, "/b");
    fedBack.insert("processStatus", 0x40);
    inAIOCR.insert("processStatus", 0x400);
    QVariantMap finished = pdf(3, "/c");
    // 0x80000000 does not fit a signed 32-bit integer. As qint64 the variant holds the positive
    // 2147483648, so the case also covers reading the status in a type that is wide enough.
    finished.insert("processStatus", qint64(0x80000000));
    // In the two refused status cases the finished content comes first, so a check that stopped at
    // the first record would wrongly allow the copy.
    const std::vector<Case> cases = {
        {"a folder", kUserFolder, false, {pdf(1, "/a"), finished}, true},
        {"the data-sync view", kUserFolder, true, {pdf(1, "/a")}, false},
        {"the trash", kTrash, false, {pdf(1, "/a")}, false},
        {"nothing selected", kUserFolder, false, {}, false},
        {"AI OCR running", kUserFolder, false, {finished, inAIOCR}, false},
        {"being fed back", kUserFolder, false, {finished, fedBack}, false},
    };
    for (const Case& c : cases) {
        // Both settings are written for each case because they outlive the iteration; otherwise
        // the data-sync flag of the second case would also disable the later ones.
        rememberSidebar(c.sidebar, folderID(1));
        defaults()->setValue("isDataSync", c.dataSync);
        EXPECT_EQ(QVHFileListCommonCtl::validateBeforeCopy(c.selection), c.enabled) << c.name;
    }
}

TEST_F(ContentClipboard, DragsCarryTheSharedFolderAndOfferCopyOnly) {
    const QString a = makeFile("a.pdf");
    struct Case {
        const char* name;
        QVariantList records;
        QString folder;
    };
    // An empty folder string, unlike the missing key pdf() leaves. It is placed before a record
    // with a folder, so the result must not fall through to folderID(1).
    QVariantMap noFolder = pdf(3, a);
    noFolder.insert("contentFolder", "");
    const std::vector<Case> cases = {
        {"one folder", {pdf(1, a, folderID(1)), pdf(2, a, folderID(1))}, folderID(1)},
        {"two folders", {pdf(1, a, folderID(1)), pdf(2, a, folderID(2))}, ""},
        {"one outside every folder", {pdf(1, a, folderID(1)), pdf(2, a)}, ""},
        {"an empty folder", {noFolder, pdf(1, a, folderID(1))}, ""},
    };
    QWidget view;
    for (const Case& c : cases) {
        // The drag is a child of view and is also owned here. It is destroyed at the end of each
        // iteration, before view, and a QObject deleted first removes itself from its parent, so
        // it is not deleted twice.
        std::unique_ptr<QDrag> drag(makeContentDrag(&view, c.records));
        EXPECT_EQ(P::contentFolder(drag->mimeData()), c.folder) << c.name;
        EXPECT_EQ(P::contentIds(drag->mimeData())->size(), c.records.size()) << c.name;
        EXPECT_EQ(P::fileList(drag->mimeData()).paths.size(), c.records.size()) << c.name;
    }
    // Dropped back on its own view the drag is refused; on another list its files are imported.
    rememberSidebar(kUserFolder, folderID(1));
    // The content belongs to folder 2 while folder 1 is shown, so the first refusal below depends
    // on source and target being the same view and not on the folder.
    std::unique_ptr<QDrag> drag(makeContentDrag(&view, {pdf(1, a, folderID(2))}));
    QWidget other;
    EXPECT_FALSE(contentListTakesDrop(drag->mimeData(), &view, &view));
    EXPECT_TRUE(contentListTakesDrop(drag->mimeData(), &view, &other));
    // Copy and move are both offered, so the check shows that the list chooses copy by itself.
    // With a move the source of a drag is expected to remove its originals, which would take the
    // user's files away.
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, drag->mimeData(), Qt::LeftButton,
                        Qt::NoModifier);
    EXPECT_TRUE(validateContentListDrop(&move, &other));
    EXPECT_EQ(move.dropAction(), Qt::CopyAction);
    // Files dropped from a file manager are imported into the folder shown.
    QMimeData files;
    P::writeFileList(&files, {a}, false);
    // Drop events do not own their mime data, so it can live on the stack as long as it outlives
    // the event.
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                       Qt::NoModifier);
    EXPECT_TRUE(acceptContentListDrop(&dropped, &other));
    EXPECT_EQ(dropped.dropAction(), Qt::CopyAction);
    const auto imports = received("ACTION_FILE_IMPORT");
    ASSERT_EQ(imports.size(), 1);
    EXPECT_EQ(imports[0].value("FILES").toStringList(), QStringList{a});
    EXPECT_EQ(imports[0].value("DST_FOLDER_ID").toString(), folderID(1));
    // Not in a smart view, nor with a folder among the files.
    rememberSidebar(kSmartView, folderID(1));
    // The same drag was accepted above; the sidebar kind is the one thing that has changed.
    EXPECT_FALSE(contentListTakesDrop(drag->mimeData(), &view, &other));
    // Back in a user folder, so the refusal that follows can come from nothing but the directory
    // among the files.
    rememberSidebar(kUserFolder, folderID(1));
    QMimeData folderDrop;
    P::writeFileList(&folderDrop, {a, dir}, false);
    EXPECT_FALSE(contentListTakesDrop(&folderDrop, nullptr, &other));
}

TEST_F(ContentClipboard, PasteCopiesContentsOrImportsFilesIntoTheUserFolderShown) {
    const QString a = makeFile("a.pdf"), b = makeFile("b.pdf");
    rememberSidebar(kUserFolder, folderID(7));
    // The ids on an own clipboard decide the route: the contents are copied inside the library,
    // although their file names are there too. The request then needs one replace option per id,
    // hence two zeros for two contents.
    QVHFileListCommonCtl::writeDataToPasteBoard({pdf(1, a), pdf(2, b)});
    EXPECT_TRUE(QVHFileListCommonCtl::validateBeforePaste());
    ASSERT_TRUE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    const auto copies = received("ACTION_FILE_COPY");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies[0].value("FILEIDS").toStringList(), (QStringList{contentID(1), contentID(2)}));
    EXPECT_EQ(copies[0].value("REPLACE_OPTION").toList(), (QVariantList{0, 0}));
    EXPECT_EQ(copies[0].value("DST_FOLDER_ID").toString(), folderID(7));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0], (std::pair{7, copies[0].value("SESSIONID").toString()}));

    // File names only: the import goes out after the paste has answered.
    auto* files = new QMimeData;
    P::writeFileList(files, {a, dir + "/missing.pdf"}, true);
    QGuiApplication::clipboard()->setMimeData(files);
    EXPECT_TRUE(QVHFileListCommonCtl::validateBeforePaste());
    ASSERT_TRUE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    // Still the one window of the copy. The import is started later from the event loop, so its
    // window appears while received() waits, and runs.last() may be read after that wait but not
    // before.
    EXPECT_EQ(runs.size(), 1);
    const auto imports = received("ACTION_FILE_IMPORT");
    ASSERT_EQ(imports.size(), 1);
    // The missing file is passed on as it is; a path that does not exist does not stop the paste.
    EXPECT_EQ(imports[0].value("FILES").toStringList(), (QStringList{a, dir + "/missing.pdf"}));
    EXPECT_EQ(runs.last(), (std::pair{5, imports[0].value("SESSIONID").toString()}));

    // Refused: ids another program put there, held contents, a folder among the files, and
    // anywhere but a user folder or while a search runs.
    auto* foreign = new QMimeData;
    // Ids alone, without the mark of an own clipboard and without file names. Neither route
    // applies, so both the check and the paste refuse.
    P::writeContentIds(foreign, {contentID(3)}, std::nullopt);
    QGuiApplication::clipboard()->setMimeData(foreign);
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforePaste());
    EXPECT_FALSE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    QVHFileListCommonCtl::writeDataToPasteBoard({pdf(4, a)});
    scanning = true;
    heldIds = {contentID(4)};
    EXPECT_FALSE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    EXPECT_EQ(messages, QStringList{"IDS_Scan_Edit_Failed"});
    scanning = false;
    auto* withFolder = new QMimeData;
    P::writeFileList(withFolder, {a, dir}, true);
    QGuiApplication::clipboard()->setMimeData(withFolder);
    EXPECT_FALSE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    // A clipboard that could be pasted in a user folder. Each refusal from here on therefore comes
    // from the sidebar kind, the data-sync flag or the search, which are set one at a time.
    QVHFileListCommonCtl::writeDataToPasteBoard({pdf(5, a)});
    for (int kind : {kSmartView, kTrash}) {
        rememberSidebar(kind, folderID(7));
        EXPECT_FALSE(QVHFileListCommonCtl::validateBeforePaste()) << kind;
        EXPECT_FALSE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()))
            << kind;
    }
    rememberSidebar(kUserFolder, folderID(7));
    defaults()->setValue("isDataSync", true);
    EXPECT_FALSE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    defaults()->setValue("isDataSync", false);
    searching = true;
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforePaste());
    EXPECT_FALSE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    searching = false;
    // An import leaves after its paste has returned, so one wrongly started by a refused paste
    // needs time to be sent before the requests are counted. The two expected are the copy and the
    // import at the beginning.
    settle();
    EXPECT_EQ(everything().size(), 2);
}

TEST_F(ContentClipboard, FilesDroppedOnASidebarFolderAreImportedThere) {
    const QString a = makeFile("a.pdf");
    // Data without file names and an empty file list both count as taken although nothing is
    // imported: true means the drop was not refused, not that a request went out.
    QMimeData plain;
    plain.setText("words");
    QMimeData empty;
    P::writeFileList(&empty, {}, false);
    QMimeData files;
    P::writeFileList(&files, {a}, false);
    QMimeData withLink;
    // A real symbolic link to a file that exists. It refuses the whole drop, including the
    // ordinary file next to it.
    ASSERT_EQ(QFile::link(a, dir + "/link.pdf"), true);
    P::writeFileList(&withLink, {a, dir + "/link.pdf"}, false);
    EXPECT_TRUE(QVHFileListCommonCtl::isAliasAtPath(dir + "/link.pdf"));
    EXPECT_FALSE(QVHFileListCommonCtl::isAliasAtPath(a));
    EXPECT_FALSE(QVHFileListCommonCtl::isAliasAtPath(dir + "/missing.pdf"));
    QMimeData unreadable;
    // %FF decodes to the byte 0xFF, which cannot occur in UTF-8. Of the refused drops this is the
    // one that shows a message, as the single entry expected in messages confirms.
    unreadable.setData("text/uri-list", "file:///tmp/bad%FFname.pdf\r\n");
    QMimeData remote;
    remote.setUrls({QUrl("sftp://host/a.pdf")});
    struct Case {
        const char* name;
        const QMimeData* data;
        bool taken;
        int imports;
    };
    const std::vector<Case> cases = {
        {"no file names", &plain, true, 0},       {"an empty list", &empty, true, 0},
        {"a symbolic link", &withLink, false, 0}, {"a name that is not UTF-8", &unreadable, false, 0},
        {"a remote file", &remote, false, 0},     {"a file", &files, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVHFileListCommonCtl::handleDragPBoardInfoForSliderBar(c.data, folderID(3)), c.taken)
            << c.name;
    EXPECT_EQ(messages, QStringList{"IDS_Msg_FileNameNotReadable"});
    const auto imports = received("ACTION_FILE_IMPORT");
    ASSERT_EQ(imports.size(), 1);
    EXPECT_EQ(imports[0].value("FILES").toStringList(), QStringList{a});
    EXPECT_EQ(imports[0].value("DST_FOLDER_ID").toString(), folderID(3));
    EXPECT_EQ(runs, (QList<std::pair<int, QString>>{{5, imports[0].value("SESSIONID").toString()}}));
    EXPECT_EQ(everything().size(), 1);
}

TEST_F(ContentClipboard, DeletedContentsLeaveTheClipboardThisApplicationOwns) {
    const QString x1 = makeFile("x1.pdf"), y1 = makeFile("y1.jpg"), y2 = makeFile("y2.jpg"),
                  z1 = makeFile("z1.pdf");
    // Copied, the counts are {1, 2, 1} over the paths x1, y1, y2, z1. To remove the second content
    // the paths before it are counted, one here, and the next two are taken out, which leaves x1
    // and z1 with the counts {1, 1}.
    const QVariantList records{pdf(1, x1), collection(2, {y1, y2}), pdf(3, z1)};
    const QStringList x{contentID(1)}, y{contentID(2)}, z{contentID(3)};
    QVHFileListCommonCtl::writeDataToPasteBoard(records);
    QVHFileListCommonCtl::deleteFilesFromPasteBoard(y);
    EXPECT_EQ(clipboardList(T::QVHObjectIdsPboardType).toStringList(), x + z);
    EXPECT_EQ(clipboardList(T::QVHFilesCountPboardType).toList(), (QVariantList{1, 1}));
    EXPECT_EQ(clipboardPaths(), (QStringList{x1, z1}));
    // An id that is not there changes nothing.
    QVHFileListCommonCtl::deleteFilesFromPasteBoard({contentID(9)});
    EXPECT_EQ(clipboardList(T::QVHObjectIdsPboardType).toStringList(), x + z);
    EXPECT_EQ(clipboardPaths(), (QStringList{x1, z1}));
    // Without a count list only the ids change, and the names are not written back.
    QVHFileListCommonCtl::writeDataToPasteBoard(records);
    auto* noCounts = new QMimeData;
    // This pointer belongs to the clipboard and is not valid once other data is set, so the
    // formats are copied over before setMimeData. Everything but the counts is carried along,
    // which also keeps the clipboard recognised as an own one.
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    for (const QString& format : now->formats())
        if (format != T::QVHFilesCountPboardType) noCounts->setData(format, now->data(format));
    QGuiApplication::clipboard()->setMimeData(noCounts);
    QVHFileListCommonCtl::deleteFilesFromPasteBoard(y);
    EXPECT_EQ(clipboardList(T::QVHObjectIdsPboardType).toStringList(), x + z);
    // Without counts there is no telling which paths belong to the removed content, so no file
    // names may remain on the clipboard.
    EXPECT_FALSE(P::hasFileList(QGuiApplication::clipboard()->mimeData()));
    // Another program's clipboard is left alone.
    auto* foreign = new QMimeData;
    // The ids include the one to be deleted, so the unchanged list shows that ownership decides
    // and not a failed search.
    P::writeContentIds(foreign, x + y, std::nullopt);
    QGuiApplication::clipboard()->setMimeData(foreign);
    QVHFileListCommonCtl::deleteFilesFromPasteBoard(y);
    EXPECT_EQ(clipboardList(T::QVHObjectIdsPboardType).toStringList(), x + y);
}

TEST_F(ContentClipboard, RemovalsAskWhereTheyMustAndNameTheirContents) {
    const QStringList three{contentID(1), contentID(2), contentID(3)};
    struct Case {
        const char* name;
        int sidebar;
        QString sidebarID;
        QVariantList shownRecords;
        QStringList language;
        int answer; // 0 Delete, 1 Cancel
        QString alertKey;
        QString message;
        int style;
        QString action;
        int progressType;
    };
    // The three records differ in what their folder calls for: an ordinary folder, no folder, and
    // the one folderKindOf reports as a network folder.
    const QVariantMap local = pdf(1, "/a", folderID(1)), outside = pdf(2, "/b"),
                      network = pdf(3, "/c", folderID(99));
    // An empty alertKey means no question, an empty message that the text is not compared, and an
    // empty action that nothing is sent. The smart view holds both an outside and a network
    // content, so it also fixes the order: the question about contents outside every folder wins.
    // Under Arabic the 3 must appear as the Arabic-Indic digit U+0663.
    const std::vector<Case> cases = {
        {"the trash, deleted",
         kTrash,
         "",
         {},
         {"en-GB"},
         0,
         "IDS_Confirm_DeleteFileInTrash",
         "Delete 3 contents for good?",
         2,
         "ACTION_TRASH_REMOVE",
         9},
        {"the trash, cancelled",
         kTrash,
         "",
         {},
         {"en-GB"},
         1,
         "IDS_Confirm_DeleteFileInTrash",
         "Delete 3 contents for good?",
         2,
         "",
         0},
        {"the trash under Arabic",
         kTrash,
         "",
         {},
         {"ar-EG"},
         0,
         "IDS_Confirm_DeleteFileInTrash",
         QString::fromUtf8("Delete \u0663 contents for good?"),
         2,
         "ACTION_TRASH_REMOVE",
         9},
        {"a smart view with a content outside every folder",
         kSmartView,
         "SidebarItemID_X",
         {local, outside, network},
         {"en-GB"},
         0,
         "IDS_Confirm_DeleteFileNotInDirectory",
         "",
         1,
         "ACTION_FILE_REMOVE",
         8},
        {"a folder with a network content",
         kUserFolder,
         folderID(1),
         {local, network},
         {"en-GB"},
         0,
         "IDS_Confirm_DeleteFileInNetWork",
         "",
         1,
         "ACTION_FILE_REMOVE",
         8},
        {"a folder of local contents",
         kUserFolder,
         folderID(1),
         {local},
         {"en-GB"},
         0,
         "",
         "",
         0,
         "ACTION_FILE_REMOVE",
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startEngine({});
        rememberSidebar(c.sidebar, c.sidebarID);
        shown = c.shownRecords;
        languages = c.language;
        recorder->setAnswer(c.answer);
        runs.clear();
        // The selection recorded changes while the question is open; the question's contents go.
        defaults()->setValue("SelectedContens", QStringList{contentID(8)});
        // The recorder keeps the alerts of all cases, so each case looks only at those added after
        // this count.
        const int before = recorder->alerts().size();
        QVHFileListCommonCtl::deleteFiles(three);
        // The question may come after deleteFiles has returned, so an expected one is waited for.
        // Where none is expected there is nothing to wait for, and alerts() lets pending work
        // finish before the list is checked.
        if (!c.alertKey.isEmpty()) waitUntil([&] { return recorder->alerts().size() > before; });
        const QList<qv::appkit::Alert> now = alerts().mid(before);
        if (c.alertKey.isEmpty()) {
            EXPECT_TRUE(now.isEmpty());
        } else {
            ASSERT_EQ(now.size(), 1);
            EXPECT_EQ(now[0].key, c.alertKey);
            if (!c.message.isEmpty()) {
                EXPECT_EQ(now[0].message, c.message);
            }
            EXPECT_EQ(now[0].style, c.style);
            EXPECT_EQ(now[0].buttons, (QStringList{"IDS_Title_Button_Delete", "IDS_Title_Button_Cancel"}));
        }
        // Called even after a cancelled question: the marker request shows that the engine was
        // reachable and received no removal.
        const QVariantList sent = everything();
        if (c.action.isEmpty()) {
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_TRUE(runs.isEmpty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1);
        const QVariantMap request = sent[0].toMap();
        EXPECT_EQ(request.value("ACTION").toString(), c.action);
        EXPECT_EQ(request.value("FILEIDS").toStringList(), three);
        // The two requests name their flag differently. A missing key would give an invalid
        // QVariant, which does not equal QVariant(false), so the comparison also shows that the
        // flag was sent.
        const char* flag = c.action == "ACTION_FILE_REMOVE" ? "ISDELSYNCDATA" : "ALL_ITEM";
        EXPECT_EQ(request.value(flag), QVariant(false));
        EXPECT_EQ(runs,
                  (QList<std::pair<int, QString>>{{c.progressType, request.value("SESSIONID").toString()}}));
    }
}

TEST_F(ContentClipboard, RestoreOnlyFromTheTrashAndTheDeleteEntryFollowsIt) {
    QMenu* file = bar.addMenu("File");
    // The numbers in the data of the menu's action and of its entry mark them independently of
    // their titles, which matters because the title of the entry is what changes here.
    file->menuAction()->setData(2);
    QAction* entry = file->addAction("Delete");
    entry->setData(7);
    rememberSidebar(kUserFolder, folderID(1));
    // Outside the trash this must do nothing. That is checked at the end, where three calls of
    // backFiles have led to a single request and a single window.
    QVHFileListCommonCtl::backFiles({contentID(1), contentID(2)});
    // The call is made for its side effect as well: it retitles the menu entry to suit the
    // sidebar, even when it returns false for an empty selection. The titles are therefore read
    // right after it.
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforeDelete({}));
    EXPECT_EQ(entry->text(), "IDS_MainMenu_File_Delete");
    QVariantMap inAIOCR = pdf(2, "/b");
    inAIOCR.insert("processStatus", 0x400);
    EXPECT_TRUE(QVHFileListCommonCtl::validateBeforeDelete({pdf(1, "/a")}));
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforeDelete({pdf(1, "/a"), inAIOCR}));

    rememberSidebar(kTrash, "");
    EXPECT_FALSE(QVHFileListCommonCtl::validateBeforeDelete({}));
    EXPECT_EQ(entry->text(), "IDS_Menu_TrashFile_Back");
    QVHFileListCommonCtl::backFiles({});
    QVHFileListCommonCtl::backFiles({contentID(1), contentID(2)});
    const QVariantList sent = everything();
    ASSERT_EQ(sent.size(), 1);
    const QVariantMap request = sent[0].toMap();
    EXPECT_EQ(request.value("ACTION").toString(), "ACTION_TRASH_RETURN");
    EXPECT_EQ(request.value("FILEIDS").toStringList(), (QStringList{contentID(1), contentID(2)}));
    EXPECT_EQ(request.value("REPLACE_OPTION").toList(), (QVariantList{0, 0}));
    EXPECT_EQ(request.value("ALL_ITEM"), QVariant(false));
    EXPECT_EQ(runs, (QList<std::pair<int, QString>>{{10, request.value("SESSIONID").toString()}}));
}

TEST_F(ContentClipboard, RawDataDeletionAsksAndShowsTheEnginesErrors) {
    // The record carries two ids of different kinds. The deletion request must name the objectId,
    // not the contentId added here.
    QVariantMap book = pdf(1, "/a");
    book.insert("contentId", "C-1");
    // While a scan runs into one of the contents only the scan's notice shows.
    scanning = true;
    heldIds = {"C-1"};
    QVHFileListCommonCtl::rawDataDelete({book}, main.get());
    EXPECT_EQ(messages, QStringList{"IDS_Scan_Edit_Failed"});
    EXPECT_TRUE(alerts().isEmpty());
    scanning = false;

    struct Case {
        const char* name;
        QStringList rules;
        int answer;
        int errorShown; // -1: none
        bool sessionShown;
        int ends;
    };
    // The rules script the engine's answer: a progress report of 2, a field set in the reply, then
    // the reply itself. Code 22 is shown as it is, with its session. 9999 and a reply without a
    // code both become QVH_UI_OtherError, without a session.
    const std::vector<Case> cases = {
        {"cancelled", {}, 1, -1, false, 0},
        {"done",
         {"ACTION_BOOK_RAWDATA_DELETE processprogress 2", "ACTION_BOOK_RAWDATA_DELETE set ERROR_CODE 0",
          "ACTION_BOOK_RAWDATA_DELETE sessionreply"},
         0,
         -1,
         false,
         1},
        {"a known error",
         {"ACTION_BOOK_RAWDATA_DELETE set ERROR_CODE 22", "ACTION_BOOK_RAWDATA_DELETE sessionreply"},
         0,
         22,
         true,
         0},
        {"an unknown error",
         {"ACTION_BOOK_RAWDATA_DELETE set ERROR_CODE 9999", "ACTION_BOOK_RAWDATA_DELETE sessionreply"},
         0,
         QVH_UI_OtherError,
         false,
         0},
        {"no error code", {"ACTION_BOOK_RAWDATA_DELETE sessionreply"}, 0, QVH_UI_OtherError, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startEngine(c.rules);
        recorder->setAnswer(c.answer);
        runs.clear();
        progressEnds = 0;
        const int before = recorder->alerts().size();
        // The second record has no objectId and is left out, so the request below contains one id
        // instead of an empty second one.
        QVHFileListCommonCtl::rawDataDelete({book, QVariantMap{{"title", "no id"}}}, main.get());
        // This question has been shown by the time the call returns, so unlike in the removal test
        // no wait is needed.
        ASSERT_GT(recorder->alerts().size(), before);
        EXPECT_EQ(recorder->alerts()[before].key, "IDS_Text_Alert_Message_rawDataDelete");
        EXPECT_EQ(recorder->shown()[before].parent, main.get());
        if (c.answer != 0) {
            EXPECT_TRUE(everything().isEmpty());
            continue;
        }
        const auto sent = received("ACTION_BOOK_RAWDATA_DELETE");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].value("OBJECTIDS").toStringList(), QStringList{contentID(1)});
        const QString session = sent[0].value("SESSIONID").toString();
        EXPECT_EQ(runs, (QList<std::pair<int, QString>>{{18, session}}));
        if (c.ends) {
            // The window ends when the engine's answer arrives, and the progress report was sent
            // before it, so the last progress entry can be read safely after this wait.
            ASSERT_TRUE(waitUntil([&] { return progressEnds == c.ends; }));
            EXPECT_EQ(progress.last().value("SESSIONID").toString(), session);
            EXPECT_EQ(progress.last().value("COMPLETE_COUNT").toInt(), 2);
        }
        if (c.errorShown >= 0) {
            // The error shows after the question, on its own.
            ASSERT_TRUE(waitUntil([&] { return recorder->alerts().size() == before + 2; }));
            // The alert count alone does not show that the store is at rest. Waiting for its queue
            // lets pending changes land before the error slice is read.
            qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
            const auto error = sliceAs<QVHErrorInfo>(*qv::redux::QVStore::shared()->currentState(), "Error");
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorCode, c.errorShown);
            EXPECT_EQ(error->sessionID, c.sessionShown ? session : QString());
        } else {
            EXPECT_EQ(alerts().size(), before + 1);
        }
    }
}

// The paste, drop, removal and restore commands served by the real engine over a library whose
// folder holds "Level 1" and "Other": each one is read back from the store and the disk.
class ContentClipboardRealEngine : public ContentClipboard {
protected:
    bool servedByRealEngine() const override { return true; }
    // The request of the window kind ran, and its change is in the store.
    void ranUntil(int wndType, const std::function<bool()>& changed) {
        // The change is waited for first because an import opens its window after the command has
        // returned. Looking at runs straight away could find the list empty or the window of the
        // command before.
        ASSERT_TRUE(enginetest::until(changed)) << wndType;
        ASSERT_FALSE(runs.isEmpty());
        EXPECT_EQ(runs.last().first, wndType);
    }
    // Counts the files directly in the folder and not those in its subfolders, so contents pasted
    // into "Level 1" do not change the count of the library's own folder.
    static qsizetype filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files).size(); }
};

TEST_F(ContentClipboardRealEngine, PasteDropTrashAndRestoreChangeTheStoreAndTheDisk) {
    // Two single-page documents of the library's folder, as the list holds them.
    QVariantList records;
    QStringList ids, sources;
    for (const auto& c : real.library->listed()) {
        if (records.size() == 2) break;
        // With one page and one file per content, the number of files on disk must change by the
        // same amount as the number of contents, which the checks below build on.
        if (c.pages != 1 || c.fileType != 1) continue;
        QVariantMap r = pdf(0, c.fullPath, real.folders.value(""));
        // Replaces the id pdf() made from 0 with the one the engine knows; the commands would
        // otherwise name a content that is not in the store.
        r.insert("objectId", c.objectId);
        records << r;
        ids << c.objectId;
        sources << c.fullPath;
    }
    ASSERT_EQ(records.size(), 2);
    const QString level1 = real.home + "/Level 1", other = real.home + "/Other";
    // Each total below is measured from here: two pasted copies, one pasted file and one dropped
    // file make before + 4.
    const qint64 before = real.count("select count(*) from Content;");

    // Copied and pasted into "Level 1": two contents there with files of their own.
    rememberSidebar(kUserFolder, real.folders.value("Level 1"));
    QVHFileListCommonCtl::writeDataToPasteBoard(records);
    ASSERT_TRUE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    ranUntil(7, [&] { return real.contentsIn("Level 1") == 2; });
    EXPECT_EQ(filesIn(level1), 2);
    for (const QString& f : sources)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();

    // A PDF of a file manager pasted there too becomes a document; dropped onto the sidebar's
    // "Other", another one there. The user's file stays.
    const QString outside = dir + "/outside.pdf";
    // A real document is copied because the engine has to read it as a PDF. It lies in the test's
    // own directory, outside the library, so it can be checked later that the import left it in
    // place.
    ASSERT_TRUE(QFile::copy(sources.first(), outside));
    auto* files = new QMimeData;
    P::writeFileList(files, {outside}, true);
    QGuiApplication::clipboard()->setMimeData(files);
    ASSERT_TRUE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    ranUntil(5, [&] { return real.contentsIn("Level 1") == 3; });
    EXPECT_TRUE(QFileInfo(level1 + "/outside.pdf").isFile());
    QMimeData dropped;
    P::writeFileList(&dropped, {outside}, false);
    ASSERT_TRUE(
        QVHFileListCommonCtl::handleDragPBoardInfoForSliderBar(&dropped, real.folders.value("Other")));
    // The import before also had window type 5, so the type alone would not tell the two apart;
    // the content arriving in "Other" does.
    ranUntil(5, [&] { return real.contentsIn("Other") == 1; });
    EXPECT_TRUE(QFileInfo(other + "/outside.pdf").isFile());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(real.count("select count(*) from Content;"), before + 4);

    // The two sources go to the trash without a question (local contents of a folder): marked,
    // their files out of the folder.
    rememberSidebar(kUserFolder, real.folders.value(""));
    // Whether a question is needed is decided from the records shown, so they must be the ones
    // being deleted.
    shown = records;
    // Taken after the pastes, which went to the subfolders, so deleting must lower it by exactly
    // the two sources and restoring must bring it back.
    const qsizetype inLibrary = filesIn(real.home);
    QVHFileListCommonCtl::deleteFiles(ids);
    // The row numbers of both contents, joined for the SQL in (...) lists below. The rows keep
    // their keys in the trash, so the same list serves for the restore.
    const QString rows =
        enginetest::EngineLibrary::rowOf(ids[0]) + "," + enginetest::EngineLibrary::rowOf(ids[1]);
    // The store commits first; the old names go right after, from its commit.
    ranUntil(8, [&] {
        return real.count("select count(*) from Content where isInTrash = 1 and Z_PK in (" + rows + ");") ==
                   2 &&
               filesIn(real.home) == inLibrary - 2;
    });
    for (const QString& f : sources)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_EQ(filesIn(real.home), inLibrary - 2);
    EXPECT_TRUE(alerts().isEmpty());

    // Restored from the trash: back in their folder with their files.
    rememberSidebar(kTrash, "");
    QVHFileListCommonCtl::backFiles(ids);
    ranUntil(10, [&] {
        return real.count("select count(*) from Content where isInTrash = 0 and Z_PK in (" + rows + ");") ==
                   2 &&
               filesIn(real.home) == inLibrary;
    });
    // Leaving the trash is not enough: both contents must again point to the folder they were
    // deleted from.
    EXPECT_EQ(real.count("select count(*) from Content where contentFolder = " +
                         enginetest::EngineLibrary::rowOf(real.folders.value("")) + " and Z_PK in (" + rows +
                         ");"),
              2);
    EXPECT_EQ(filesIn(real.home), inLibrary);
    // The total is the same as before the deletion, so trash and restore changed the existing rows
    // and neither removed nor added one.
    EXPECT_EQ(real.count("select count(*) from Content;"), before + 4);
    (void)kApp;
}

} // namespace
