// Opening contents with a recording opener and a scripted engine: what opens and what is said for
// each kind of selection, the edit request before opening and after an outside save (through the
// folder watch), and the open-file history.
#include "OpenSupport.h"

#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHContentOpener.h"
#include "dazu/contentlist/QVHContentRecords.h"

#include "qv/volumes/Volumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using namespace opensupport;
using contentarea::defaults;
using contentarea::settle;
using contentarea::waitUntil;

namespace {

// Initialized before main runs, so the application object exists before a fixture or widget needs
// it.
QApplication* const kApp = contentarea::app();

// An unmounted volume: a mount point below /mnt that the mount table does not list.
constexpr char kCutVolumeFile[] = "/mnt/qvtest-unplugged/scans/a.pdf";

// The opener gets recording services, so what it would do on the desktop ends up in the lists
// below. The members are public because the case table's lambdas reach them through an Opening
// reference, which protected access would not allow.
class Opening : public ::testing::Test {
public:
    void SetUp() override {
        // A skip leaves SetUp here, but GoogleTest still calls TearDown, which therefore has to
        // cope with an opener and an engine that were not made.
        if (qv::testing::realEngineRun()) GTEST_SKIP() << "with the scripted engine only";
        context.install();
        // Comes before clearError, which dispatches to the Error slice installed here.
        installReducers();
        clearError();
        // Adds a placeholder to every key, so a message shows which title was put into it: the
        // trash case reads "IDS_Error_TrashFileCanNotOpen Title A".
        routesLocalizer() = [](const QString& key) { return key + QStringLiteral(" %@"); };
        dir = QString::fromStdString(qv::testing::makeTempDir("open"));
        defaults()->setValue("openFileHistorys", QVariantList());
        // The engine answers edit requests with error code 0 and keeps them for engine->records().
        engine = startEngine(
            {"ACTION_FILE_EDIT_FROM_PREVIEW set ERROR_CODE 0", "ACTION_FILE_EDIT_FROM_PREVIEW sessionreply"});
        QVHContentOpener::Services s;
        s.openFiles = [this](const QStringList& paths) {
            opened << paths;
            // Notes how many edit requests the opener had made by this moment, which proves that
            // the request precedes the opening. The opener member is set further down, before
            // anything can call this.
            editsBeforeOpen << int(opener->editRequests().size());
            return opens;
        };
        s.revealFiles = [this](const QStringList& paths) { revealed << paths; };
        // Flattens an alert to "key|argument|button,button" and keeps its callback. Nothing is
        // answered until a test calls press with the index of a button.
        s.showAlert = [this](const QString& key, const QString& argument, const QStringList& buttons,
                             std::function<void(int)> pressed) {
            alerts << key + u'|' + argument + u'|' + buttons.join(u',');
            press = std::move(pressed);
        };
        s.deleteContents = [this](const QStringList& ids) { deleted << ids; };
        s.viewMode = [] { return std::optional<int>(0); };
        // Moves on by one second per call, so records made one after the other have strictly
        // rising dates without waiting.
        s.now = [this] { return clock = clock.addSecs(1); };
        s.openFileInRecentOpenFolder = [this](int mode, const QVariantList& history, int count) {
            // Recorded as "mode:records in the history:files opened".
            recentUpdates << QStringLiteral("%1:%2:%3").arg(mode).arg(history.size()).arg(count);
        };
        opener = std::make_unique<QVHContentOpener>(s);
    }
    void TearDown() override {
        // The opener goes before the engine it sends to, so it cannot make requests to a peer that
        // has ended.
        opener.reset();
        engine.reset();
        routesLocalizer() = [](const QString& key) { return key; };
        // The check is global. Restoring it here also covers a test that stopped before its own
        // reset.
        qv::volumes::accessCheck() = originalAccess;
        defaults()->remove("openFileHistorys");
    }
    // A file with its size and date as the store recorded them.
    QVariantMap file(const QString& id, const QString& name, const QString& folder = "LOCAL",
                     const QByteArray& data = "%PDF-1.4\n") {
        const QString path = dir + u'/' + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        QVariantMap m = gone(id, path, folder);
        m.insert("fileSize", qint64(data.size()));
        // Read back after the file is closed, so the record agrees with the disk. Any difference
        // in size or date would count as an outside change and cause an edit request.
        m.insert("fileModifiedDate", QFileInfo(path).lastModified());
        return m;
    }
    // The bare record, without a size or date and without touching the disk. file() builds on it
    // too, so the path may well exist.
    static QVariantMap gone(const QString& id, const QString& path, const QString& folder = "LOCAL") {
        return {{"objectId", id},
                {"contentId", "c" + id},
                {"title", "Title " + id},
                {"fileType", 1},
                {"docType", 1},
                {"fullPath", path},
                {"contentFolder", folder},
                {"processStatus", qint64(0x80000000LL)}};
    }
    void open(const QVariantList& selection) {
        opener->openFilesWithPreview(selection);
        // Lets the work started by the opening finish before a test looks at the results.
        settle();
    }
    QList<QVariantMap> editRequests(int atLeast) {
        // Waits for the given number but returns all the requests, so a size check by the caller
        // finds both missing and surplus ones.
        waitUntil([&] { return engine->records("ACTION_FILE_EDIT_FROM_PREVIEW").size() >= atLeast; });
        return engine->records("ACTION_FILE_EDIT_FROM_PREVIEW");
    }
    // Ids in the stored order, which runs from the oldest opening to the latest.
    QStringList historyIds() {
        QStringList ids;
        for (const QVariant& r : defaults()->value("openFileHistorys").toList())
            ids << r.toMap().value("objectId").toString();
        return ids;
    }

    // Taken when the fixture is constructed, before a test can replace the check.
    const std::function<bool(const std::string&, int)> originalAccess = qv::volumes::accessCheck();
    Context context;
    QString dir;
    std::unique_ptr<qv::testing::BusPeer> engine;
    std::unique_ptr<QVHContentOpener> opener;
    QList<QStringList> opened;
    bool opens = true; // what the desktop's opener answers
    QList<int> editsBeforeOpen;
    QList<QStringList> revealed;
    QStringList alerts;
    // Callback of the latest alert; a new alert replaces it.
    std::function<void(int)> press;
    QList<QStringList> deleted;
    QStringList recentUpdates;
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1700000000);
};

// Runs the table against one opener. The recorded lists are emptied between cases, while the
// history and the files in the folder carry over.
TEST_F(Opening, WhatOpensAndWhatIsSaid) {
    struct Case {
        const char* name;
        int sidebarType;
        // A function instead of a value, so the files and the replaced access check come into
        // being when the case runs, not when the table is built.
        std::function<QVariantList(Opening&)> selection;
        QList<QStringList> opened;
        QStringList notices;
        QStringList alerts;
        QString error; // the Error slice's message
        bool opens = true;
    };
    const Case cases[] = {
        {"an empty selection", 1, [](Opening&) { return QVariantList{}; }, {}, {}, {}, {}},
        {"the trash",
         12,
         [](Opening& t) {
             // Both files exist, so the sidebar type alone prevents the opening. The message names
             // the first title and comes once for the selection.
             return QVariantList{t.file("A", "a.pdf"), t.file("B", "b.pdf")};
         },
         {},
         {},
         {},
         "IDS_Error_TrashFileCanNotOpen Title A"},
        {"one content in AI OCR processing",
         1,
         [](Opening& t) {
             QVariantMap busy = t.file("B", "b.pdf");
             // Replaces the normal status from file(). One such content holds back the whole
             // selection, including a.pdf, which could be opened.
             busy.insert("processStatus", qint64(0x400));
             return QVariantList{t.file("A", "a.pdf"), busy};
         },
         {},
         {"IDS_OMBRA_AIOCR_DoubleClick_Msg"},
         {},
         {}},
        {"the first exists: every existing file opens, nothing is said",
         1,
         [](Opening& t) {
             // B's file was not created. It is left out silently because the others can be opened.
             return QVariantList{t.file("A", "a.pdf"), gone("B", t.dir + "/missing.pdf"),
                                 t.file("C", "c.pdf")};
         },
         {{"a.pdf", "c.pdf"}},
         {},
         {},
         {}},
        {"all on an unmounted volume of a network folder",
         1,
         [](Opening&) {
             // The mount table lacks this path's volume, so the files may still exist there. The
             // notice is about access, and no Delete is offered; the "NET" folder selects the
             // network wording.
             return QVariantList{gone("A", kCutVolumeFile, "NET"), gone("B", kCutVolumeFile, "NET")};
         },
         {},
         {"IDS_Error_TskErr_AccessError_NetFolder"},
         {},
         {}},
        {"a deleted file on a mounted volume offers its folder and Delete",
         1,
         [](Opening& t) { return QVariantList{gone("A", t.dir + "/gone.pdf")}; },
         {},
         {},
         {"IDS_Open_FileMissing_Message||IDS_RightMenu_File_RevealInFinder,IDS_Title_Button_Delete,"
          "IDS_Title_Button_Cancel"},
         {}},
        {"an unreadable file gets the access notice, never Delete",
         1,
         [](Opening& t) {
             QVariantMap locked = t.file("A", "locked.pdf");
             // The file is on disk, but the check refuses any path containing "locked". The loop
             // puts the original check back after the case.
             qv::volumes::accessCheck() = [](const std::string& path, int) {
                 return path.find("locked") == std::string::npos;
             };
             return QVariantList{locked};
         },
         {},
         {"IDS_ERR_FileAccess"},
         {},
         {}},
        {"a JPEG collection with one of three pages deleted opens the other two",
         1,
         [](Opening& t) {
             // The pages p1.jpg and p3.jpg are written, p2.jpg is not. The record returned for
             // p3.jpg is not needed, just its file.
             QVariantMap c = t.file("J", "p1.jpg", "LOCAL", "\xFF\xD8\xFF\xE0");
             t.file("x", "p3.jpg", "LOCAL", "\xFF\xD8\xFF\xE0");
             // Without a path of its own, the content leads to its files through "documents"
             // alone. The pages that remain keep their order.
             c.remove("fullPath");
             c.insert("fileType", 3);
             c.insert("documents", QVariantList{QVariantMap{{"fullPath", t.dir + "/p1.jpg"}},
                                                QVariantMap{{"fullPath", t.dir + "/p2.jpg"}},
                                                QVariantMap{{"fullPath", t.dir + "/p3.jpg"}}});
             return QVariantList{c};
         },
         {{"p1.jpg", "p3.jpg"}},
         {},
         {},
         {}},
        {"no application opens the file: it is said, and nothing enters the history",
         1,
         [](Opening& t) { return QVariantList{t.file("N", "none.pdf")}; },
         {{"none.pdf"}},
         {},
         {"IDS_Error_FailedToOpenFile||IDS_Title_Button_OK"},
         {},
         false},
        {"a desktop entry is not opened: Reveal is offered",
         1,
         [](Opening& t) { return QVariantList{t.file("D", "run.desktop", "LOCAL", "[Desktop Entry]\n")}; },
         {},
         {},
         {"IDS_Open_NotOpenableFile_Message|%1/"
          "run.desktop|IDS_RightMenu_File_RevealInFinder,IDS_Title_Button_Cancel"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.sidebarType = c.sidebarType;
        context.notices.clear();
        opened.clear();
        alerts.clear();
        clearError();
        opens = c.opens;
        // Taken before the opening, because earlier cases have already added records: a refused
        // file has to leave exactly this list.
        const QStringList historyBefore = historyIds();
        open(c.selection(*this));
        if (!c.opens) {
            EXPECT_EQ(historyIds(), historyBefore);
        }
        // Reduced to file names, since the temporary folder differs from run to run.
        QList<QStringList> names;
        for (const QStringList& paths : opened) {
            QStringList n;
            for (const QString& p : paths)
                n << QFileInfo(p).fileName();
            names << n;
        }
        EXPECT_EQ(names, c.opened);
        EXPECT_EQ(context.notices, c.notices);
        QStringList expectedAlerts;
        // Fills in the temporary folder, which the table cannot know. Texts without "%1" stay as
        // they are.
        for (const QString& a : c.alerts)
            expectedAlerts << QString(a).replace("%1", dir);
        EXPECT_EQ(alerts, expectedAlerts);
        const auto error = lastError();
        EXPECT_EQ(error ? error->error->localizedDescription() : QString(), c.error);
        // Undoes the replacement by the unreadable case, or the files of later cases would be
        // judged by it.
        qv::volumes::accessCheck() = originalAccess;
    }
    // The desktop entry's Reveal shows it in the file manager.
    ASSERT_TRUE(press);
    // The callback is still that of the last case, so the desktop entry has to stay the last one
    // in the table that raises an alert.
    press(0);
    EXPECT_EQ(revealed, (QList<QStringList>{{dir + "/run.desktop"}}));
}

// The buttons count from 0 in the order of the alert: Reveal, Delete, Cancel. The selection is
// opened anew before each press, so every answer belongs to a fresh alert.
TEST_F(Opening, DeleteRemovesTheContentWhoseFileIsGone) {
    open({gone("A", dir + "/gone.pdf")});
    ASSERT_EQ(alerts.size(), 1);
    press(2); // Cancel
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_TRUE(revealed.isEmpty());
    // Show in Folder shows the folder the file was in, and removes nothing.
    open({gone("A", dir + "/gone.pdf")});
    press(0);
    // The file itself no longer exists, so its folder is revealed. The desktop entry in the test
    // above still exists and is shown itself.
    EXPECT_EQ(revealed, (QList<QStringList>{{dir}}));
    EXPECT_TRUE(deleted.isEmpty());
    open({gone("A", dir + "/gone.pdf")});
    press(1);
    EXPECT_EQ(deleted, (QList<QStringList>{{"A"}}));
}

// The offer's Delete goes through the list-view deletion to the engine.
TEST_F(Opening, DeleteReachesTheEngineThroughTheListViewDeletion) {
    // Takes the place of the engine from SetUp, whose script covers edit requests and not
    // deletions.
    engine = startEngine({"ACTION_FILE_DELETE set ERROR_CODE 0", "ACTION_FILE_DELETE sessionreply"});
    // Sets showAlert alone. With no deleteContents given, Delete takes the opener's own way to the
    // engine.
    QVHContentOpener::Services s;
    s.showAlert = [this](const QString&, const QString&, const QStringList&,
                         std::function<void(int)> pressed) { press = std::move(pressed); };
    QVHContentOpener real(s);
    real.openFilesWithPreview(QVariantList{gone("A", dir + "/gone.pdf")});
    ASSERT_TRUE(press);
    press(1);
    // Read without waiting, so the request has to have reached the engine by the time press
    // returns.
    const auto sent = engine->records("ACTION_FILE_DELETE");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].value("FILEIDS").toStringList(), QStringList{"A"});
    EXPECT_EQ(sent[0].value("ISDELSYNCDATA"), QVariant(false));
}

TEST_F(Opening, ChangedFilesAreTakenBackBeforeOpening) {
    QVariantMap changed = file("A", "a.pdf");
    changed.insert("fileSize", qint64(1)); // the store recorded another size
    QVariantMap image = file("B", "b.jpg", "LOCAL", "\xFF\xD8\xFF\xE0");
    open({changed, image, file("C", "c.pdf")});
    ASSERT_EQ(opened.size(), 1);
    // One open call, and one edit request already made when it came.
    EXPECT_EQ(editsBeforeOpen, QList<int>{1});
    const auto requests = editRequests(1);
    // The whole selection shares a single request: its ids are A, B and C, though A is the one
    // whose recorded size differs.
    ASSERT_EQ(requests.size(), 1);
    // The image ids of this open.
    EXPECT_EQ(requests[0].value("FILEIDS").toStringList(), (QStringList{"A", "B", "C"}));

    // Unchanged files send nothing; a date that differs does.
    opened.clear();
    open({file("D", "d.pdf")});
    EXPECT_EQ(opened.size(), 1);
    QVariantMap older = file("E", "e.pdf");
    // The size still agrees, so the date alone has to give the change away.
    older.insert("fileModifiedDate", QDateTime::fromSecsSinceEpoch(1000000000));
    open({older});
    // Two in total: the one for A, B and C and the one for E. D, unchanged, added none.
    EXPECT_EQ(editRequests(2).size(), 2);
}

TEST_F(Opening, ALaterSaveThroughARenameIsTakenBackOnce) {
    const QVariantMap a = file("A", "a.pdf");
    open({a, file("B", "b.pdf")});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opener->watchedFolders().contains(QFileInfo(dir).absoluteFilePath()));
    settle();
    // Opening unchanged files sends nothing, so a request seen later must come from the outside
    // save.
    EXPECT_TRUE(engine->records("ACTION_FILE_EDIT_FROM_PREVIEW").isEmpty());

    // An editor writes a temporary file and renames it over the original.
    const QString temp = dir + "/.a.pdf.tmp";
    // The temporary file lies in the same folder, as a rename replaces its target in one step only
    // within a file system.
    QFile f(temp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n% edited outside\n");
    f.close();
    // std::rename replaces an existing file, which QFile::rename refuses to do. The path then
    // leads to a different file, so a watch on the old file alone would lose sight of it.
    ASSERT_EQ(std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(dir + "/a.pdf").constData()),
              0);

    // No recheck has been asked for yet: the request has to come from the folder watch.
    const auto requests = editRequests(1);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].value("FILEIDS").toStringList(), QStringList{"A"});
    // Further checks (the application becoming active again) find nothing new.
    opener->recheckWatchedFiles();
    settle();
    EXPECT_EQ(engine->records("ACTION_FILE_EDIT_FROM_PREVIEW").size(), 1);

    // A deleted content is no longer watched.
    qv::NotificationCenter::defaultCenter().post("deleteOpenFilesHistory", nullptr,
                                                 {{"object", QStringList{"A"}}});
    // Changes the file's size on disk, so a watch on A still in place would have something to
    // report.
    QFile again(dir + "/a.pdf");
    ASSERT_TRUE(again.open(QIODevice::Append));
    again.write("more\n");
    again.close();
    opener->recheckWatchedFiles();
    // Gives a wrong request time to arrive; an immediate count could miss it.
    settle();
    EXPECT_EQ(engine->records("ACTION_FILE_EDIT_FROM_PREVIEW").size(), 1);
    // The folder is watched while a watched file is left in it.
    EXPECT_FALSE(opener->watchedFolders().isEmpty());
    qv::NotificationCenter::defaultCenter().post("deleteOpenFilesHistory", nullptr,
                                                 {{"object", QStringList{"B"}}});
    // B was the last watched file in the folder, so the folder is released with it.
    EXPECT_TRUE(opener->watchedFolders().isEmpty());
}

// Covers the order, renewal, limit and removal of records, and a stored value of the wrong type.
TEST_F(Opening, HistoryKeepsOneRecordPerContentAndThirtyAtMost) {
    context.sidebarType = 11; // Recently Opened
    const QVariantMap a = file("A", "a.pdf");
    open({a});
    const QDateTime first =
        defaults()->value("openFileHistorys").toList().first().toMap().value("openFileDate").toDateTime();
    open({file("B", "b.pdf")});
    open({a});
    // Opening A again does not add a second record: A moves behind B and gets a new date.
    EXPECT_EQ(historyIds(), (QStringList{"B", "A"}));
    EXPECT_GT(
        defaults()->value("openFileHistorys").toList().last().toMap().value("openFileDate").toDateTime(),
        first);
    // The third update still counts two records, because A's was replaced. The last number is 1
    // throughout, as one file was opened at a time.
    EXPECT_EQ(recentUpdates, (QStringList{"0:1:1", "0:2:1", "0:2:1"}));

    // The 31st distinct content drops the oldest.
    QVariantList records;
    // All 31 records share one contentId and one date. They count as distinct by objectId, and
    // their position decides which one is dropped.
    for (int i = 0; i < 31; ++i)
        records << QVariantMap{{"objectId", QString::number(i)}, {"contentId", "c"}, {"openFileDate", clock}};
    defaults()->setValue("openFileHistorys", QVariantList());
    const QVariantList merged = QVHFileListCommonCtl::updateRecentOpenWith(records);
    ASSERT_EQ(merged.size(), 30);
    // 31 records against a limit of 30: "0" falls out at the front, leaving "1" to "30".
    EXPECT_EQ(merged.first().toMap().value("objectId"), "1");
    EXPECT_EQ(merged.last().toMap().value("objectId"), "30");

    // Deleting contents drops their records; the others keep their order.
    qv::NotificationCenter::defaultCenter().post("deleteOpenFilesHistory", nullptr,
                                                 {{"object", QStringList{"5", "1", "x"}}});
    const QStringList left = historyIds();
    // 30 less "1" and "5" leaves 28; the unknown "x" is ignored. The ids are read from the
    // defaults, so the merge above must have stored its result as well as returned it.
    ASSERT_EQ(left.size(), 28);
    EXPECT_EQ(left.mid(0, 4), (QStringList{"2", "3", "4", "6"}));

    // A history that is not an array is left alone.
    defaults()->setValue("openFileHistorys", QStringLiteral("broken"));
    EXPECT_TRUE(QVHFileListCommonCtl::updateRecentOpenWith(records).isEmpty());
    EXPECT_EQ(defaults()->value("openFileHistorys"), QVariant(QStringLiteral("broken")));
}

} // namespace

namespace {

// A summary list that records what its Recently Opened list is handed.
class RecentRecordingList : public qv::dazu::QVHStandInList {
public:
    RecentRecordingList() : QVHStandInList(QStringLiteral("summary")) {}
    void openFileInRecentOpenFolder(const QVariantList& history, int numOpenFiles) override {
        // Recorded as "records in the history:files opened", with no mode, unlike the fixture's
        // recentUpdates.
        recent << QStringLiteral("%1:%2").arg(history.size()).arg(numOpenFiles);
    }
    QStringList recent;
};

// The content area's own opener: "PreviewOpenFiles" opens, and the shown summary's Recently Opened
// list gets the history.
TEST_F(Opening, TheContentAreaOpensAndFeedsTheShownList) {
    opener.reset(); // the area's opener is the only one listening
    defaults()->setValue("isQcloud", false);
    // With these defaults the area is expected to show the summary list, which the cast further
    // down depends on.
    defaults()->setValue("currentIndexListModeTagKey", 3);
    defaults()->setValue("currentViewModeTag", 0);
    context.sidebarType = 11; // Recently Opened
    ContentListFactories factories = standInListFactories();
    factories.summary = [] { return std::make_unique<RecentRecordingList>(); };
    contentarea::Recorder rec;
    // Declared after the recorder, so the area is destroyed first and its services stay valid for
    // as long as it lives.
    QVHFileListViewCtl area(rec.services(), factories);
    area.loadViewIfNeeded();
    ASSERT_TRUE(area.contentOpener());
    ASSERT_TRUE(area.cardExportDelegate());
    // The area makes its own opener while loading, so the replacement can come only now. It has to
    // be in place before the notification, or the desktop would be asked to open the file.
    area.contentOpener()->services().openFiles = [this](const QStringList& paths) {
        opened << paths;
        return true;
    };
    qv::NotificationCenter::defaultCenter().post("PreviewOpenFiles", nullptr,
                                                 {{"object", QVariantList{file("A", "a.pdf")}}});
    settle();
    EXPECT_EQ(opened, (QList<QStringList>{{dir + "/a.pdf"}}));
    // The cast gives null if another list is shown, and the assertion then stops the test before
    // the pointer is used.
    auto* summary = dynamic_cast<RecentRecordingList*>(area.sortctr());
    ASSERT_NE(summary, nullptr);
    // SetUp emptied the history, so it holds the one record of this opening, made for one file.
    EXPECT_EQ(summary->recent, QStringList{"1:1"});
    contentarea::clearDefaults();
}

} // namespace
