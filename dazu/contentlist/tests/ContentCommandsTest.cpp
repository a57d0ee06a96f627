// The content commands as one table against recording services standing in for the content list's
// operations, over the real summary and thumbnail controllers and a stand-in receipt list; their
// enabling rules as one table of injected facts, through the toolkit's menu validation and the
// responder chain; the cached raw-data look.
#include "CollectionTestSupport.h"

#include "dazu/contentlist/QVHCollectionCommands.h"
#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHSummaryDataViewCtl.h"
#include "dazu/contentlist/QVHThumbnailViewCtl.h"

#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/WidgetApp.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace qv::dazu {
namespace {

using namespace collectiontest;
namespace C = ContentCommand;

// Joins the object ids with commas in list order, so an expected string such as "a,b" checks both
// which records arrived and their order. An empty list gives an empty string, which callers that
// split the result again have to handle.
QString idsOf(const QVariantList& files) {
    QStringList ids;
    for (const QVariant& f : files)
        ids << f.toMap().value(QLatin1String(K::objectIdKey)).toString();
    return ids.join(QLatin1Char(','));
}

// A content with facts the stand-in checks read: "ai" (AI recognition runs), "raw" (the folder has
// its property list, raw and dat files), "psw" (an encrypted PDF).
QVariantMap record(const QString& id, qint64 docType = 1, qint64 fileType = 1,
                   qint64 status = db::QVContentProcessStatus::finished, const QStringList& facts = {}) {
    // The upper-case id serves as the second argument, so record("a") and record("b") differ in
    // more than their id.
    QVariantMap m = content(id, id.toUpper(), 1, {}, status);
    m.insert(QLatin1String(K::docTypeKey), docType);
    m.insert(QLatin1String(K::fileTypeKey), fileType);
    // The path ends in .pdf whatever the file type is, the JPEG collection "c" included. Only the
    // doc type and file type keys tell the kinds of record apart here.
    m.insert(QLatin1String(K::fullPathKey), "/library/" + id + ".pdf");
    // Each fact becomes a top-level key set to true. A fact that was not given is simply absent,
    // and reading it with toBool() gives false, so no record has to list what it lacks.
    for (const QString& f : facts)
        m.insert(f, true);
    return m;
}

// Records every operation handed over, answers the checks from the records' facts.
struct Recorder {
    // The log of operations in the order they ran. Tests compare it as a whole list, so an extra
    // call or a swapped pair fails just as a missing call does.
    QStringList calls;
    // The window's selection, as opposed to the selection of the view or list that runs the
    // command. Its id "g" is not among the ids a, b and c of the shown contents, so the log tells
    // which of the two selections a command used.
    QVariantList global{record("g")};
    // This field and the ones below are read through the captured pointer each time a service is
    // called. A test can change them after the services are installed and the next command sees
    // the new value.
    FolderType folder;
    bool dataSync = false;
    int viewMode = 0;
    // Ids that count as held by a scan. One match in the files asked about is enough for
    // scanToHold to refuse them all.
    QStringList held;
    bool mainWindow = true;
    bool tutorial = false;
    // Only its address matters: it stands for the main window that sheets are shown on, and no
    // widget is needed for that.
    QObject window;
    QStringList storedIds;
    // Counts the records asked about, not the validations, which lets a test see how far along the
    // list a look went.
    int plistLooks = 0;

    // True as soon as one record carries the fact, false for an empty list. A check built on it
    // therefore judges a mixed selection by its worst member: one "refuse" among several files
    // refuses them all.
    static bool any(const QVariantList& files, const char* fact) {
        for (const QVariant& f : files)
            if (f.toMap().value(QLatin1String(fact)).toBool()) return true;
        return false;
    }

    // Builds the full set of services around this object. The lambdas keep a pointer to it,
    // directly or through their copy of note, so the Recorder must stay alive and in place for as
    // long as the services are installed.
    QVHContentCommandServices services() {
        QVHContentCommandServices s;
        auto note = [this](const QString& what) { calls << what; };
        // With the tutorial on, "closeDazu:" is the one action let through; with it off nothing is
        // blocked.
        s.tutorialBlocks = [this](const QString& a) { return tutorial && a != QLatin1String("closeDazu:"); };
        s.globalSelection = [this] { return global; };
        s.folderType = [this] { return folder; };
        s.isDataSync = [this] { return dataSync; };
        s.currentViewMode = [this] { return viewMode; };
        s.storedSelectionIds = [this] { return storedIds; };
        s.getSelectedFilesTypeFlag = QVHFileListCommonCtl::getSelectedFilesTypeFlag;
        s.isHasAIOcrContent = [](const QVariantList& f) { return any(f, "ai"); };
        s.isCanbeAdd = [] { return true; };
        s.checkFileHasPsw = [](const QVariantList& f) { return any(f, "psw"); };
        // Counts each question before answering it, whichever way the answer goes. The raw data
        // and dat check further down reads the same fact but does not count.
        s.isHasCurveMendPlistFile = [this](const QVariantMap& m) {
            ++plistLooks;
            return m.value("raw").toBool();
        };
        s.isHasCurveMendRawDataAndDatFile = [](const QVariantMap& m) { return m.value("raw").toBool(); };
        s.isHasTransferDataNoActualFile = [](const QVariantList&) { return false; };
        s.validateBeforeImageSaveContent = [](const QVariantList& f) {
            return !f.isEmpty() && !any(f, "refuse");
        };
        s.validateBeforePrintFiles = [](const QVariantList& f) { return !f.isEmpty() && !any(f, "refuse"); };
        s.scanToHold = [this](const QVariantList& files) {
            for (const QVariant& f : files)
                if (held.contains(f.toMap().value(QLatin1String(K::objectIdKey)).toString()))
                    return CheckAnswer::Refused;
            return CheckAnswer::Granted;
        };
        // Null stands for having no main window. Re-recognition then does not run, and a refused
        // delete ends without its sheet, as the table of actions expects.
        s.contentMainWindow = [this]() -> QObject* { return mainWindow ? &window : nullptr; };
        s.showSheet = [note](QObject*, const QString& key) { note("sheet " + key); };
        s.checkOS1015ContentAccess = [](const QVariantList&) { return true; };
        // Agrees at once: the edit runs inside the call, after "aiConfirm" is logged. An operation
        // that skipped the confirmation would show up without that entry before it.
        s.isContainAIContents = [note](const QVariantList&, std::function<void()> edit) {
            note("aiConfirm");
            edit();
        };
        // Runs the block straight away instead of queueing it, so no event loop has to turn before
        // the log is compared. The "async" entry is what remains to show that the work went
        // through the queue.
        s.mainQueueAsync = [note](std::function<void()> block) {
            note("async");
            block();
        };
        s.post = [note](const QString& name, const void*, const QVariantMap&) { note("post " + name); };
        // Logs the number of files rather than their ids, because this operation is also called
        // with nothing selected, where "openDataSyncFiles 0" is clearer than an empty list of ids.
        s.openDataSyncFiles = [note](const QVariantList& f) {
            note(QStringLiteral("openDataSyncFiles %1").arg(f.size()));
        };
        // Answers that no message is shown and drops the continuation, so opening goes on directly
        // in the caller.
        s.isShowMsgForPreviewOpenPswPdf = [](const QVariantList&, std::function<void()>) { return false; };
        s.openUrlSelectPanel = [note](int type, QWidget*) {
            note(QStringLiteral("openUrlSelectPanel %1").arg(type));
        };
        s.openVCardSelectPanel = [note](int type, QWidget*) {
            note(QStringLiteral("openVCardSelectPanel %1").arg(type));
        };
        s.outputReceiptContent = [note](QWidget*) { note("outputReceiptContent"); };
        s.openSaveImagePanel = [note](QWidget*, const QVariantList& f) {
            note("openSaveImagePanel " + idsOf(f));
        };
        s.printSendLauncher = [note] { note("printSendLauncher"); };
        s.reRecognition = [note](const QVariantList& f) { note("reRecognition " + idsOf(f)); };
        s.writeDataToPasteBoard = [note](const QVariantList& f) {
            note("writeDataToPasteBoard " + idsOf(f));
        };
        s.pasteGeneralPasteboard = [note] {
            note("paste");
            return true;
        };
        s.backFiles = [note](const QStringList& ids) { note("backFiles " + ids.join(',')); };
        s.deleteFiles = [note](const QStringList& ids) { note("deleteFiles " + ids.join(',')); };
        s.mergePages = [note](const QVariantList& f, QObject*) { note("mergePages " + idsOf(f)); };
        s.removeNewsBackground = [note](const QVariantList& f, QObject*) {
            note("removeNewsBackground " + idsOf(f));
        };
        s.curveMend = [note](const QVariantList& f, QObject*) { note("curveMend " + idsOf(f)); };
        s.editJpegCollection = [note](const QVariantList& f, QObject*) {
            note("editJpegCollection " + idsOf(f));
        };
        s.rawDataDelete = [note](const QVariantList& f, QObject*) { note("rawDataDelete " + idsOf(f)); };
        s.revealFileInFinder = [note](const QVariantList& f) { note("revealFileInFinder " + idsOf(f)); };
        s.dataSyncToISV = [note](const QVariantList& f) { note("dataSyncToISV " + idsOf(f)); };
        s.dataSyncRemove = [note](const QVariantList& f) { note("dataSyncRemove " + idsOf(f)); };
        s.showSyncedContentInPC = [note](const QVariantList& f) {
            note("showSyncedContentInPC " + idsOf(f));
        };
        s.saveSyncedFilesToFolder = [note](const QVariantList& f) {
            note("saveSyncedFilesToFolder " + idsOf(f));
        };
        // The new doc type follows the ids, so "docTypeChange a 3" means that content a is to
        // become type 3. That is the doc type, not the tag of the menu item.
        s.docTypeChange = [note](QWidget*, const QVariantList& f, qint64 to) {
            note(QStringLiteral("docTypeChange %1 %2").arg(idsOf(f)).arg(to));
        };
        return s;
    }
};

// The receipt list as the commands see it: its rows and the table's own commands.
struct ReceiptListHost : QVHContentCommandHost {
    QVariantList rows;
    QWidget* window = nullptr;
    QStringList* calls = nullptr;
    // Nothing here raises this number by itself. A test that changes rows after a validation must
    // raise it too, or the commands go on using the raw-data answer they kept for the old rows.
    quint64 revision = 1;
    QVHCommandHostKind hostKind() const override { return QVHCommandHostKind::receiptList; }
    bool hasView() const override { return true; }
    QVariantList viewSelection() const override { return rows; }
    // The empty case is handled apart because splitting an empty string gives a list holding one
    // empty id, which would look like a selection of one.
    QStringList selectedObjectIds() const override {
        return idsOf(rows).isEmpty() ? QStringList() : idsOf(rows).split(',');
    }
    QWidget* viewWindow() const override { return window; }
    quint64 selectionRevision() const override { return revision; }
    QObject* commandSender() override { return nullptr; }
    // The prefix separates the table's own commands from the services, which log to the same list:
    // "table.backTrashFiles" went to the receipt list, "backFiles a" to the service.
    void note(const QString& what) const { *calls << "table." + what; }
    void openFiles() override { note("openFiles"); }
    void openTogglePreview() override { note("openTogglePreview"); }
    void addTag() override { note("addTag"); }
    void typeChange(int tag) override { note(QStringLiteral("typeChange %1").arg(tag)); }
    void rawDataDelete() override { note("rawDataDelete"); }
    void writeFilesToPasteboard() override { note("writeFilesToPasteboard"); }
    void backTrashFiles() override { note("backTrashFiles"); }
    void deleteTrashFiles() override { note("deleteTrashFiles"); }
    void selectAll() override { note("selectAll"); }
    bool hasSelectedRow() const override { return !rows.isEmpty(); }
    void reloadForSync() override { note("reloadForSync"); }
};

// Installs services that point into the recorder before each test and clears them afterwards.
// TearDown runs before the fixture's members are destroyed, so the installed services never
// outlast the recorder they write to.
class ContentCommands : public ::testing::Test {
protected:
    void SetUp() override {
        qv::testing::testApp("qvdazucontentlist_commands_tests");
        setContentCommandServices(recorder.services());
    }
    void TearDown() override { setContentCommandServices({}); }
    Recorder recorder;
    ManualEnvironment env;
};

// Contents of the collection views: two documents, a JPEG collection.
const QVariantList kContents{record("a"), record("b"), record("c", 2, kFileTypeJpegCollection)};

// Turns ids into index paths through the controller's grouped data, so setDataSource must have run
// first. Changing the selection can itself log posts, so tests that compare the log clear it
// afterwards.
void select(QVHCollectionViewCtl& ctl, const QStringList& ids) {
    ctl.eventView()->setSelectionIndexPaths(
        ctl.groupedDataSource().findFileIndexPathsWith(ids).selIndexPaths);
}

// Print, image save and re-recognition run on the window's selection as it is when chosen, and
// only when their item's rule takes that selection (it may have changed since the menu opened).
TEST_F(ContentCommands, WindowSelectionCommandsJudgeTheSelectionTheyRunOn) {
    QWidget window;
    window.resize(600, 500);
    window.show();
    ReceiptListHost host;
    host.calls = &recorder.calls;
    host.window = &window;
    // The host has "a" selected throughout, yet no expected entry names it. A command that took
    // the host's selection by mistake would log "a" and fail.
    host.rows = {record("a")};
    QVHContentCommands commands(host);
    // Runs the three commands in a fixed order on one window selection. The lambda returns a copy
    // of the log, so clearing it for the next run does not touch a result already handed back.
    const auto run = [&](const QVariantList& global) {
        recorder.calls.clear();
        recorder.global = global;
        for (const char* action : {C::imageSave, C::printFiles, C::reRecognition})
            commands.performCommandFrom(QString::fromLatin1(action), nullptr);
        return recorder.calls;
    };
    // All three run for a finished document. Print logs no ids because its service takes no files;
    // whether it ran at all is the only thing to see.
    EXPECT_EQ(run({record("g")}),
              (QStringList{"openSaveImagePanel g", "printSendLauncher", "reRecognition g"}));
    // The "refuse" fact is read by the image save and print checks alone, so those two drop out
    // while re-recognition still runs on the same record.
    EXPECT_EQ(run({record("g", 1, 1, db::QVContentProcessStatus::finished, {"refuse"})}),
              QStringList{"reRecognition g"});
    // A photo is not recognised again.
    EXPECT_EQ(run({record("p", 2)}), (QStringList{"openSaveImagePanel p", "printSendLauncher"}));
    EXPECT_TRUE(run({}).isEmpty());
}

TEST_F(ContentCommands, EachActionReachesItsOperationWithItsSelection) {
    // Rows fill these fields by position, and whatever a row leaves out keeps its default. A new
    // field belongs at the end with a default of its own; put in the middle, it would shift the
    // values of the longer rows.
    struct Case {
        const char* name;
        char host; // 'S' summary, 'T' thumbnail, 'R' receipt list
        const char* action;
        QStringList selected;
        QStringList expected;
        // Without a tag the command is run with no sender at all, which differs from an item with
        // tag 0: a type change does nothing in the first case.
        std::optional<int> tag = std::nullopt; // a menu item sends it, with this tag
        bool checked = false;
        bool trash = false, dataSync = false, window = true, mainWindow = true;
        // Held ids are matched against the selection that the command works on. Print goes ahead
        // with "a" held because it acts on the window's "g"; with "g" held the same command shows
        // the sheet.
        QStringList held = {};
    };
    const QStringList none;
    // For type changes, the menu tag and the doc type are different numbers: tag 1 in a collection
    // view arrives as doc type 3. The receipt list gets the tag as it is, so tag 2 gives
    // "table.typeChange 2". Card export hands its tag on as the panel type, where 2 opens the
    // vCard panel and 0 the URL panel.
    const std::vector<Case> cases{
        {"open posts the preview open", 'S', C::openFiles, {"a"}, {"post PreviewOpenFiles"}},
        {"open in the data-sync view takes even nothing",
         'T',
         C::openFiles,
         {},
         {"openDataSyncFiles 0"},
         std::nullopt,
         false,
         false,
         true},
        {"open in the receipt list", 'R', C::openFiles, {"a"}, {"table.openFiles"}},
        {"toggle sends the selection, then opens",
         'S',
         C::toggle,
         {"a"},
         {"post UpdateTogglePreviewPanel", "post OpenTogglePreviewPanel"}},
        {"print acts on the window's selection",
         'S',
         C::printFiles,
         {"a"},
         {"printSendLauncher"},
         std::nullopt,
         false,
         false,
         false,
         true,
         true,
         {"a"}},
        {"print refused for a held global selection",
         'T',
         C::printFiles,
         {"a"},
         {"sheet IDS_Scan_Edit_Failed"},
         std::nullopt,
         false,
         false,
         false,
         true,
         true,
         {"g"}},
        {"image save with the window's selection", 'R', C::imageSave, {"a"}, {"openSaveImagePanel g"}},
        {"image save needs a window",
         'S',
         C::imageSave,
         {"a"},
         none,
         std::nullopt,
         false,
         false,
         false,
         false},
        {"re-recognition of the window's selection", 'S', C::reRecognition, {"a"}, {"reRecognition g"}},
        {"re-recognition needs the main window",
         'S',
         C::reRecognition,
         {"a"},
         none,
         std::nullopt,
         false,
         false,
         false,
         true,
         false},
        {"delete in the trash puts back",
         'S',
         C::deleteAction,
         {"a", "b"},
         {"backFiles a,b"},
         std::nullopt,
         false,
         true},
        {"delete in the trash, receipt list",
         'R',
         C::deleteAction,
         {"a"},
         {"table.backTrashFiles"},
         std::nullopt,
         false,
         true},
        {"delete elsewhere", 'T', C::deleteAction, {"b"}, {"deleteFiles b"}},
        {"delete of a held content shows the sheet",
         'S',
         C::deleteAction,
         {"a"},
         {"sheet IDS_Scan_Edit_Failed"},
         std::nullopt,
         false,
         false,
         false,
         true,
         true,
         {"a"}},
        {"held, no main window: nothing shown",
         'S',
         C::deleteAction,
         {"a"},
         none,
         std::nullopt,
         false,
         false,
         false,
         true,
         false,
         {"a"}},
        {"delete for good outside the trash does nothing", 'S', C::deleteTrashFiles, {"a"}, none},
        {"delete for good in the trash",
         'S',
         C::deleteTrashFiles,
         {"a"},
         {"deleteFiles a"},
         std::nullopt,
         false,
         true},
        {"delete for good, receipt list",
         'R',
         C::deleteTrashFiles,
         {"a"},
         {"table.deleteTrashFiles"},
         std::nullopt,
         false,
         true},
        {"put back in the trash", 'T', C::backTrashFiles, {"a"}, {"backFiles a"}, std::nullopt, false, true},
        {"put back with nothing selected", 'S', C::backTrashFiles, {}, none, std::nullopt, false, true},
        {"type change to a business card", 'S', C::TypeChange, {"a"}, {"docTypeChange a 3"}, 1},
        {"type change of the checked item does nothing", 'S', C::TypeChange, {"a"}, none, 1, true},
        {"type change tag above 3 does nothing", 'T', C::TypeChange, {"a"}, none, 4},
        {"type change without a menu item does nothing", 'S', C::TypeChange, {"a"}, none},
        {"type change needs a window", 'S', C::TypeChange, {"a"}, none, 0, false, false, false, false},
        {"type change, receipt list", 'R', C::TypeChange, {"a"}, {"table.typeChange 2"}, 2},
        {"two contents: no background removal", 'S', C::removeNewsBackground, {"a", "b"}, none},
        {"one content: background removal",
         'S',
         C::removeNewsBackground,
         {"a"},
         {"aiConfirm", "removeNewsBackground a"}},
        {"curve correction of two goes on", 'T', C::curveMend, {"a", "b"}, {"aiConfirm", "curveMend a,b"}},
        {"merge after the confirmation, queued",
         'S',
         C::doMergePagesAction,
         {"a"},
         {"aiConfirm", "async", "mergePages a"}},
        {"merge of nothing", 'S', C::doMergePagesAction, {}, none},
        {"JPEG collection editor on a PDF does nothing", 'S', C::editJpegCollection, {"a"}, none},
        {"JPEG collection editor", 'T', C::editJpegCollection, {"c"}, {"editJpegCollection c"}},
        {"card export as vCard", 'S', C::outputCardContent, {"a"}, {"openVCardSelectPanel 2"}, 2},
        {"card export as CSV", 'T', C::outputCardContent, {"a"}, {"openUrlSelectPanel 0"}, 0},
        {"card export needs a window", 'S', C::outputCardContent, {"a"}, none, 3, false, false, false, false},
        {"card export in the receipt list does nothing", 'R', C::outputCardContent, {"a"}, none, 0},
        {"receipt export", 'R', C::outputReceiptContent, {"a"}, {"outputReceiptContent"}, 0},
        {"copy", 'S', C::copy, {"a", "c"}, {"writeDataToPasteBoard a,c"}},
        {"copy of nothing", 'T', C::copy, {}, none},
        {"copy, receipt list even of nothing", 'R', C::copy, {}, {"table.writeFilesToPasteboard"}},
        {"paste", 'S', C::paste, {}, {"paste"}},
        {"raw data delete", 'S', C::doRawDataDeleteAction, {"a"}, {"rawDataDelete a"}},
        {"raw data delete needs a window",
         'T',
         C::doRawDataDeleteAction,
         {"a"},
         none,
         std::nullopt,
         false,
         false,
         false,
         false},
        {"reveal", 'S', C::revealFileInFinder, {"b"}, {"revealFileInFinder b"}},
        {"data sync", 'S', C::dataSyncAction, {"a"}, {"dataSyncToISV a"}},
        {"data sync stop", 'T', C::dataSyncRemoveAction, {"a"}, {"dataSyncRemove a"}},
        {"data sync show", 'R', C::dataSyncOrgShowAction, {"a"}, {"showSyncedContentInPC a"}},
        {"data sync save", 'S', C::dataSyncImageSave, {"a"}, {"saveSyncedFilesToFolder a"}},
        {"add tag to two items posts nothing", 'S', C::AddTag, {"a", "b"}, none},
        {"add tag, receipt list", 'R', C::AddTag, {"a"}, {"table.addTag"}},
        {"an empty action", 'S', C::extApp, {"a"}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.calls.clear();
        // Starts from a fresh folder so that the trash flag of one row cannot reach the next. The
        // other facts that rows vary are assigned again below for the same reason.
        recorder.folder = FolderType{};
        recorder.folder.bInTrash = c.trash;
        recorder.dataSync = c.dataSync;
        recorder.mainWindow = c.mainWindow;
        recorder.held = c.held;
        // Declared before the host or controller of this pass, so it is destroyed after them and
        // the window they point to stays valid while they exist.
        QWidget window;
        window.resize(600, 500);
        QAction item(QString::fromLatin1(c.action));
        item.setObjectName(QString::fromLatin1(c.action));
        // Has to come before setChecked, since the checked state counts only for an action that is
        // checkable.
        item.setCheckable(true);
        item.setChecked(c.checked);
        if (c.tag) item.setData(*c.tag);
        QAction* sender = c.tag ? &item : nullptr;
        if (c.host == 'R') {
            ReceiptListHost host;
            host.calls = &recorder.calls;
            // Picks the rows by walking the contents, so they come out in the order of the list
            // and not in the order in which the case names them.
            for (const QVariant& r : kContents)
                if (c.selected.contains(r.toMap().value(QLatin1String(K::objectIdKey)).toString()))
                    host.rows << r;
            // Otherwise host.window stays null, which is how the receipt list reports that it is
            // in no window.
            if (c.window) {
                window.show();
                host.window = &window;
            }
            QVHContentCommands commands(host);
            commands.performCommandFrom(QString::fromLatin1(c.action), sender);
        } else {
            std::unique_ptr<QVHCollectionViewCtl> ctl;
            if (c.host == 'S')
                ctl = std::make_unique<QVHSummaryDataViewCtl>(env.environment());
            else
                ctl = std::make_unique<QVHThumbnailViewCtl>(env.environment());
            ctl->setDataSource(kContents);
            if (c.window) {
                // Changing the parent hides a widget, so the window is shown only afterwards and
                // brings the view up with it. Shown first, it would leave the view hidden.
                ctl->view()->setParent(&window);
                window.show();
            }
            ctl->view()->resize(600, 500);
            select(*ctl, c.selected);
            recorder.calls.clear(); // the selection's own posts
            ctl->contentCommands()->commands().performCommandFrom(QString::fromLatin1(c.action), sender);
            // A parent widget deletes its children, so the view is taken out again before the
            // window is destroyed at the end of the pass.
            if (c.window) ctl->view()->setParent(nullptr);
        }
        EXPECT_EQ(recorder.calls, c.expected);
    }
}

TEST_F(ContentCommands, NotificationHandlersAndTheGoneView) {
    QVHSummaryDataViewCtl ctl(env.environment());
    ctl.setDataSource(kContents);
    ctl.view()->show();
    // Select-all from the metadata table selects every item, with none selected before.
    env.center.post(QLatin1String(CollectionNotification::SelecteAllFiles));
    EXPECT_EQ(ctl.eventView()->selectionIndexPaths().size(), 3);

    // The main menu's Select All reaches the view through the chain and selects every item.
    select(ctl, {"a"});
    {
        // Goes in at the view, as a menu item would with the view in focus, and finds the commands
        // from there by the action's name. With only "a" selected beforehand, the three selected
        // items afterwards must come from this command.
        auto& router = qv::appkit::CommandRouter::shared();
        QAction item;
        item.setObjectName(QString::fromLatin1(C::selectAll));
        EXPECT_TRUE(router.validate(item.objectName(), &item, ctl.eventView()));
        EXPECT_TRUE(router.send(item.objectName(), ctl.eventView(), &item));
        EXPECT_EQ(ctl.eventView()->selectionIndexPaths().size(), 3);
    }

    // The reload after a data-sync change acts only in the view's own mode.
    const int reloads = ctl.reloadCount();
    // Mode 2 is not the summary view's mode, so neither the reload nor the stored selection "b"
    // may take effect: the reload count stands and all three items stay selected.
    recorder.viewMode = 2;
    recorder.storedIds = {"b"};
    ctl.contentCommands()->commands().reloadDataForSync();
    EXPECT_EQ(ctl.reloadCount(), reloads);
    EXPECT_EQ(ctl.eventView()->selectionIndexPaths().size(), 3);
    recorder.viewMode = 0;
    // In mode 0, the summary view's own, the notification leads to the same reload as the direct
    // call. It adds exactly one reload and then selects what is stored, so the selection goes from
    // three items to "b".
    env.center.post(QLatin1String(CollectionNotification::PCDataReload));
    EXPECT_EQ(ctl.reloadCount(), reloads + 1);
    ASSERT_EQ(ctl.eventView()->records.selCommonContentsObjectIDs, QStringList{"b"});

    // The receipt list selects all and adds a tag only with a row selected already.
    ReceiptListHost host;
    host.calls = &recorder.calls;
    QVHContentCommands commands(host);
    // The host still has no rows, so both handlers must leave the log empty. The same two calls
    // then go through once a row is there.
    recorder.calls.clear();
    commands.NotificationSelectAll();
    commands.AddTagFromMetaInfoVC();
    EXPECT_TRUE(recorder.calls.isEmpty());
    host.rows = {kContents[0]};
    commands.NotificationSelectAll();
    commands.AddTagFromMetaInfoVC();
    EXPECT_EQ(recorder.calls, (QStringList{"table.selectAll", "table.addTag"}));

    // Once its view is gone, a controller's command does nothing.
    select(ctl, {"a"});
    // The reference is taken while the view exists. The commands belong to the controller, which
    // is still alive after the view is deleted, so calling them remains valid and only the view
    // they act on is missing.
    QVHContentCommands& gone = ctl.contentCommands()->commands();
    delete ctl.eventView();
    recorder.calls.clear();
    gone.performCommand(QString::fromLatin1(C::copy));
    gone.performCommand(QString::fromLatin1(C::deleteAction));
    EXPECT_TRUE(recorder.calls.isEmpty());
}

// ---- validation ----

TEST_F(ContentCommands, ValidationAsOneTableOfFacts) {
    // The fields after enabled have defaults, so a row without its own global is judged with the
    // finished document "g" as the window's selection. Re-recognition and toggle rows set it,
    // because their rules look at that selection.
    struct Case {
        const char* name;
        const char* action;
        QVariantList selection;
        bool enabled;
        QVariantList global = {record("g")};
        bool trash = false, tutorial = false;
    };
    // The second argument is the doc type: 1 for a document, 2 for a photo, 3 for a card and 4 for
    // a receipt. The rules for exports and re-recognition turn on it.
    const QVariantMap doc = record("d"), photo = record("p", 2), receipt = record("r", 4),
                      card = record("k", 3);
    // A status of 0 makes the record unfinished, while the default status is finished. Apart from
    // that, "u" is an ordinary document, so a refusal comes from the status alone.
    const QVariantMap unfinished = record("u", 1, 1, 0),
                      ai = record("ai", 1, 1, db::QVContentProcessStatus::finished, {"ai"});
    const QVariantMap withRaw = record("w", 1, 1, db::QVContentProcessStatus::finished, {"raw"});
    // An action that the rules do not list stays enabled, even with nothing selected, as the last
    // two rows show. The tutorial is judged before that, except for an item without an action,
    // which it leaves enabled.
    const std::vector<Case> cases{
        {"an item without an action", "", {}, true, {}, false, true},
        {"the tutorial disables an action off its list",
         C::revealFileInFinder,
         {doc},
         false,
         {},
         false,
         true},
        {"the tutorial allows its own actions", "closeDazu:", {doc}, true, {}, false, true},
        {"open", C::openFiles, {doc}, true},
        {"open of nothing", C::openFiles, {}, false},
        {"open during AI recognition", C::openFiles, {ai}, false},
        {"toggle", C::toggle, {doc}, true},
        {"toggle: AI recognition in the window's selection", C::toggle, {doc}, false, {ai}},
        {"toggle in the trash", C::toggle, {doc}, false, {doc}, true},
        {"add tag to one", C::AddTag, {doc}, true},
        {"add tag to two", C::AddTag, {doc, receipt}, false},
        {"receipt export of a receipt", C::outputReceiptContent, {receipt}, true},
        {"receipt export of a receipt and a document", C::outputReceiptContent, {receipt, doc}, false},
        {"card export of a card", C::outputCardContent, {card}, true},
        {"card export of receipts", C::outputCardContent, {receipt}, false},
        {"card output during AI recognition", C::outputCard, {card, ai}, false},
        {"re-recognition of a document", C::reRecognition, {}, true, {doc}},
        {"re-recognition of a photo", C::reRecognition, {doc}, false, {photo}},
        {"re-recognition of an unfinished document", C::reRecognition, {doc}, false, {unfinished}},
        {"re-recognition of an encrypted PDF",
         C::reRecognition,
         {doc},
         false,
         {record("e", 1, 1, db::QVContentProcessStatus::finished, {"psw"})}},
        {"re-recognition in the trash", C::reRecognition, {doc}, false, {doc}, true},
        {"raw data: one of two has its files", C::doRawDataDeleteAction, {doc, withRaw}, true},
        {"raw data: none has", C::doRawDataDeleteAction, {doc, receipt}, false},
        {"raw data: unfinished", C::doRawDataDeleteAction, {withRaw, unfinished}, false},
        {"raw data in the trash", C::doRawDataDeleteAction, {withRaw}, false, {}, true},
        {"delete for good in the trash", C::deleteTrashFiles, {doc}, true, {}, true},
        {"put back in the trash", C::backTrashFiles, {doc}, true, {}, true},
        {"put back outside the trash", C::backTrashFiles, {doc}, false},
        {"put back of nothing", C::backTrashFiles, {}, false, {}, true},
        {"an action the table does not list", C::dataSyncAction, {}, true},
        {"an action nobody knows", "frobnicate:", {}, true},
    };
    ReceiptListHost host;
    host.calls = &recorder.calls;
    QVHContentCommands commands(host);
    QMenu menu;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.global = c.global;
        recorder.folder = FolderType{};
        recorder.folder.bInTrash = c.trash;
        recorder.tutorial = c.tutorial;
        host.rows = c.selection;
        // One commands object serves all rows and keeps its raw-data answer per revision. Without
        // this step, the "one of two has its files" row would leave its yes behind for the "none
        // has" row.
        ++host.revision;
        // Through the toolkit's validation before the menu shows.
        QAction* item = menu.addAction(QString::fromLatin1(c.name));
        item->setObjectName(QString::fromLatin1(c.action));
        // The validator reads the action from the object name set just above. The handler is empty
        // because the item is only validated here and never triggered.
        qv::appkit::bindAction(
            item, [&commands](QAction* a) { return commands.validateUserInterfaceItem(a); }, [] {});
        qv::appkit::validateMenu(&menu);
        EXPECT_EQ(item->isEnabled(), c.enabled);
        // Taken out again so that each pass validates a menu holding just its own item. The
        // enabled state is checked before the item is deleted.
        menu.removeAction(item);
        delete item;
    }
}

TEST_F(ContentCommands, DataSyncViewDisablesCopyPasteAndMergeThroughTheResponderChain) {
    // The real checks of the content list, with the data-sync view showing.
    QVHContentCommandServices s = recorder.services();
    s.validateBeforeCopy = nullptr;
    s.validateBeforePaste = nullptr;
    s.validateBeforeA3Merge = nullptr;
    setContentCommandServices(s);
    CommandContext context;
    // The recorder's own dataSync stays false in this test, so the refusals below can only come
    // from this context, which the content list's real checks read.
    context.isDataSync = [] { return true; };
    setCommandContext(context);
    QVHSummaryDataViewCtl ctl(env.environment());
    ctl.setDataSource(kContents);
    QWidget window;
    ctl.view()->setParent(&window);
    window.show();
    select(ctl, {"a", "b"});
    auto& router = qv::appkit::CommandRouter::shared();
    for (const char* action : {C::copy, C::paste, C::doMergePagesAction}) {
        QAction item;
        item.setObjectName(QString::fromLatin1(action));
        // Checks first that the chain leads to this controller's commands. A disabled item then
        // means that they refused, not that nobody was found to answer for the action.
        EXPECT_EQ(router.target(item.objectName(), ctl.eventView()), &ctl.contentCommands()->commands());
        EXPECT_FALSE(router.validate(item.objectName(), &item, ctl.eventView())) << action;
    }
    QAction reveal;
    // Reveal stays enabled with the same view and selection, which shows that the data-sync view
    // turns off particular actions and not the whole menu. The item needs no object name because
    // the router is given the action directly.
    EXPECT_TRUE(router.validate(QString::fromLatin1(C::revealFileInFinder), &reveal, ctl.eventView()));
    // The fixture's TearDown clears only the services, so the context is put back here. Left in
    // place, it would tell later tests that the data-sync view is showing.
    setCommandContext({});
    ctl.view()->setParent(nullptr);
}

TEST_F(ContentCommands, TheRawDataLookStopsAtTheFirstAndIsKeptPerRevision) {
    ReceiptListHost host;
    host.calls = &recorder.calls;
    const QVariantMap withRaw = record("w", 1, 1, db::QVContentProcessStatus::finished, {"raw"});
    host.rows = {record("x"), withRaw, record("y"), record("z")};
    QVHContentCommands commands(host);
    QAction item;
    item.setObjectName(QString::fromLatin1(C::doRawDataDeleteAction));
    EXPECT_TRUE(commands.validateUserInterfaceItem(&item));
    // The first record has no raw data and the second has, so the look asks about two of the four
    // records and stops. Asking about "y" and "z" as well would give 4.
    EXPECT_EQ(recorder.plistLooks, 2);
    EXPECT_TRUE(commands.validateUserInterfaceItem(&item));
    // This counts passes over the list, whereas plistLooks counts records. Two validations at the
    // same revision make one pass, since the second uses the answer that was kept.
    EXPECT_EQ(commands.rawDataLooks(), 1);
    // A new revision looks again.
    host.rows = {record("x")};
    // Changing the rows alone would not be noticed. The raised revision is what makes the commands
    // drop the kept yes and find that "x" has no raw data.
    ++host.revision;
    EXPECT_FALSE(commands.validateUserInterfaceItem(&item));
    EXPECT_EQ(commands.rawDataLooks(), 2);

    // The collection views count a change of the selection as a new revision.
    QVHThumbnailViewCtl ctl(env.environment());
    ctl.setDataSource(kContents);
    const quint64 before = ctl.contentCommands()->selectionRevision();
    select(ctl, {"a"});
    // Only growth is asked for, not a step of exactly one, because the kept answer goes stale with
    // any new number.
    EXPECT_GT(ctl.contentCommands()->selectionRevision(), before);
}

} // namespace
} // namespace qv::dazu
