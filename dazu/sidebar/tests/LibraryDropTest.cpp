// Contents and files dropped and pasted onto sidebar folders from end to end: the contents are the
// library fixture's, written by the content list's own drag and copy, the requests go through the
// real bus client to a scripted peer playing the engine (answering the searches from the fixture's
// store and each file request with a change set), and each request's progress window is followed.
// The folder tree comes from the folder store of the sidebar's tests, with the model tester on.
#include "../../state/tests/EngineLibrary.h"
#include "FolderTestSupport.h"

#include "dazu/contentlist/QVHContentPasteboard.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/SmallSlices.h"
#include "dazu/state/StateBus.h"

#include "qv/appkit/OutlineAdapter.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/TestEnv.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

using namespace sidebartest;
namespace P = qv::dazu::ContentPasteboard;
using qv::testing::LibraryFixture;

namespace {

constexpr const char* kFileActions[] = {"ACTION_FILE_COPY", "ACTION_FILE_MOVE", "ACTION_FILE_IMPORT"};

class LibrarySidebar : public FolderSidebar {
public:
    ~LibrarySidebar() override { unsubscribeFromStore(); }
    using FolderSidebar::FolderSidebar;
    void runProgressWindow(int wndType, const QString& sessionID) override {
        runs << std::pair{wndType, sessionID};
    }
    QList<std::pair<int, QString>> runs;
};

// A drop of `data` onto the row `target`, as the outline hands it over.
QVHFolderListOutlineView::OutlineDrop outlineDrop(const QModelIndex& target, const QMimeData* data,
                                                  Qt::DropAction action, QObject* source) {
    QVHFolderListOutlineView::OutlineDrop drop;
    drop.data = data;
    drop.proposedAction = action;
    drop.source = source;
    drop.target = target;
    return drop;
}

// A view of this application the contents are dragged from.
QObject& contentListView() {
    static QObject view;
    return view;
}

class LibraryDrops : public FolderBranch {
protected:
    void SetUp() override {
        if (qv::testing::realEngineRun()) GTEST_SKIP() << "with the scripted engine only";
        FolderBranch::SetUp();
        // File requests go through the bus client.
        qv::dazu::setStateBus(nullptr);
        root = QString::fromStdString(qv::testing::makeTempDir("librarydrops"));
        QString error;
        library = LibraryFixture::make(root + "/lib", &error);
        ASSERT_TRUE(library) << error.toStdString();
        static const bool connected = [] {
            int code = -1;
            qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
            return code == 0;
        }();
        ASSERT_TRUE(connected);
        // The list's searches are answered from the library's store.
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE),
                         "--on",   "ACTION_FILE_SEARCH search " + library->storePath(),
                         "--on",   "ACTION_FILE_SEARCH reply"};
        for (const char* action : kFileActions) {
            // Each request is answered with the change the engine would report: its contents
            // updated in place.
            ASSERT_TRUE(qv::plist::writePlist(
                answerFile(action),
                QVariantList{QVariantMap{{"Content", QVariantMap{{"updated", QVariantList{}}}}}},
                qv::plist::Format::Binary, nullptr));
            args << "--on" << QStringLiteral("%1 processprogress 2").arg(action) << "--on"
                 << QStringLiteral("%1 set ERROR_CODE 0").arg(action) << "--on"
                 << QStringLiteral("%1 setfile FILES %2").arg(action, answerFile(action)) << "--on"
                 << QStringLiteral("%1 sessionreply").arg(action);
        }
        engine_ = std::make_unique<qv::testing::BusPeer>("QvhRegister", args);
        ASSERT_TRUE(engine_->ready());
        ASSERT_TRUE(qv::redux::QVStore::shared()->appendReducers({QVFileReducer::reducer()}));
        QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(false);

        store.add({S("Library", {}, 1, false, false, true, 0), S("U1", {}, 2, false, false, true, 1),
                   S("Level 1", "Library")});
        engine->topLevel = {"Library", "U1"};
        engine->children = {{"Library", {"Level 1"}}, {"Level 1", {}}, {"U1", {}}};
        makeSidebar<LibrarySidebar>(env);
        ASSERT_TRUE(waitUntil([&] { return names(thisPC()).contains("U1"); }));
        expand(find("Library"));
        ASSERT_TRUE(waitUntil([&] { return loadingCount() == 0; }));
        // The first selection lists its folder's contents; contents and files are taken once that
        // search is answered, as the user sees from the drag.
        ASSERT_TRUE(waitUntil([&] {
            const auto files = sliceAs<QVFilesModel>(state(), "Files");
            return !engine_->records("ACTION_FILE_SEARCH").isEmpty() && files && !files->isfetching;
        }));
    }
    void TearDown() override {
        if (IsSkipped()) return; // nothing was set up
        engine_.reset();
        QGuiApplication::clipboard()->clear();
        FolderBranch::TearDown();
    }
    QString answerFile(const QString& action) const { return root + "/" + action + ".plist"; }
    LibrarySidebar& ls() { return static_cast<LibrarySidebar&>(*sidebar); }
    // Two of the library's contents as the content list holds them.
    QVariantList contents() const {
        QVariantList records;
        for (const auto& c : library->listed()) {
            if (records.size() == 2) break;
            records << QVariantMap{{"objectId", c.objectId},
                                   {"fileType", c.fileType},
                                   {"fullPath", c.fullPath},
                                   {"contentFolder", QStringLiteral("x-qvstore://fixture/Folder/p1")}};
        }
        return records;
    }
    QStringList idsOf(const QVariantList& records) const {
        QStringList ids;
        for (const QVariant& r : records)
            ids << r.toMap().value("objectId").toString();
        return ids;
    }
    // The one request of `action` the engine got (waited for), its progress window run for its
    // session, and the reply settling the Files slice's progress.
    QVariantMap expectRequest(const QString& action, int wndType, int index = 0) {
        QList<QVariantMap> found;
        EXPECT_TRUE(waitUntil([&] { return (found = engine_->records(action)).size() > index; }))
            << action.toStdString();
        if (found.size() <= index) return {};
        const QVariantMap request = found.at(index);
        EXPECT_FALSE(ls().runs.isEmpty()) << action.toStdString();
        if (!ls().runs.isEmpty()) {
            EXPECT_EQ(ls().runs.last(), (std::pair{wndType, request.value("SESSIONID").toString()}))
                << action.toStdString();
        }
        EXPECT_TRUE(waitUntil([&] {
            const auto files = sliceAs<QVFilesModel>(state(), "Files");
            return files && !files->isShowProgress;
        })) << action.toStdString();
        return request;
    }
    QVHFolderListOutlineView::OutlineDrop dropOnto(const QString& folder, const QMimeData* data,
                                                   Qt::DropAction action, QObject* source) {
        return outlineDrop(find(folder), data, action, source);
    }

    QString root;
    std::unique_ptr<LibraryFixture> library;
    std::unique_ptr<qv::testing::BusPeer> engine_;
};

TEST_F(LibraryDrops, ContentsCopiedAndMovedAndFilesImportedByDropAndPaste) {
    LibrarySidebar& s = ls();
    const QVariantList records = contents();
    ASSERT_EQ(records.size(), 2);
    const qint64 before = library->countWithSqlite("select count(*) from Content;");
    ASSERT_GT(before, 0);
    const QString level1 = store.id("Level 1"), u1 = store.id("U1");

    // Contents dragged from a content list: copied with the copy operation, else moved.
    QMimeData drag;
    ASSERT_TRUE(QVHFileListCommonCtl::writeDragDataToPasteBoard(records, &drag));
    EXPECT_EQ(s.validateDrop(dropOnto("Level 1", &drag, Qt::CopyAction, &contentListView())), Qt::CopyAction);
    ASSERT_TRUE(s.acceptDrop(dropOnto("Level 1", &drag, Qt::CopyAction, &contentListView())));
    const QVariantMap copied = expectRequest("ACTION_FILE_COPY", 7);
    EXPECT_EQ(copied.value("FILEIDS").toStringList(), idsOf(records));
    EXPECT_EQ(copied.value("DST_FOLDER_ID").toString(), level1);
    EXPECT_EQ(copied.value("REPLACE_OPTION").toList(), (QVariantList{0, 0}));
    EXPECT_EQ(s.validateDrop(dropOnto("U1", &drag, Qt::MoveAction, &contentListView())), Qt::MoveAction);
    ASSERT_TRUE(s.acceptDrop(dropOnto("U1", &drag, Qt::MoveAction, &contentListView())));
    const QVariantMap moved = expectRequest("ACTION_FILE_MOVE", 6);
    EXPECT_EQ(moved.value("FILEIDS").toStringList(), idsOf(records));
    EXPECT_EQ(moved.value("DST_FOLDER_ID").toString(), u1);
    // The same drag offered by another process is refused.
    EXPECT_EQ(s.validateDrop(dropOnto("U1", &drag, Qt::MoveAction, nullptr)), Qt::IgnoreAction);

    // Files of a file manager dropped onto a folder are imported into it.
    QFile file(root + "/outside.pdf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QMimeData files;
    P::writeFileList(&files, {file.fileName()}, false);
    EXPECT_EQ(s.validateDrop(dropOnto("Level 1", &files, Qt::CopyAction, nullptr)), Qt::CopyAction);
    ASSERT_TRUE(s.acceptDrop(dropOnto("Level 1", &files, Qt::CopyAction, nullptr)));
    const QVariantMap imported = expectRequest("ACTION_FILE_IMPORT", 5);
    EXPECT_EQ(imported.value("FILES").toStringList(), QStringList{file.fileName()});
    EXPECT_EQ(imported.value("DST_FOLDER_ID").toString(), level1);

    // Copied contents pasted from the folder's context menu are copied into it; pasted files are
    // imported.
    QVHFileListCommonCtl::writeDataToPasteBoard(records);
    s.selectedRowForAction = s.outline()->rowForItem(find("U1"));
    ASSERT_TRUE(s.handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), true));
    const QVariantMap pasted = expectRequest("ACTION_FILE_COPY", 7, 1);
    EXPECT_EQ(pasted.value("FILEIDS").toStringList(), idsOf(records));
    EXPECT_EQ(pasted.value("DST_FOLDER_ID").toString(), u1);
    auto* clip = new QMimeData;
    P::writeFileList(clip, {file.fileName()}, true);
    QGuiApplication::clipboard()->setMimeData(clip);
    ASSERT_TRUE(s.handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), true));
    const QVariantMap pastedFiles = expectRequest("ACTION_FILE_IMPORT", 5, 1);
    EXPECT_EQ(pastedFiles.value("DST_FOLDER_ID").toString(), u1);

    // The scripted engine reports changes without making them: the store is as it was.
    EXPECT_EQ(library->countWithSqlite("select count(*) from Content;"), before);
}

// The same drops and pastes served by the real engine over a library whose folder holds "Level 1"
// and "Other": each request is followed to its end and read back from the store and the disk.
class LibraryDropsRealEngine : public FolderBranch {
protected:
    void SetUp() override {
        if (!qv::testing::realEngineRun()) GTEST_SKIP() << "with the real engine only";
        FolderBranch::SetUp();
        setFolderBus(nullptr);
        qv::dazu::setStateBus(nullptr);
        real.start({"Level 1", "Other"});
        if (HasFatalFailure()) return;
        ASSERT_TRUE(qv::redux::QVStore::shared()->appendReducers({QVFileReducer::reducer()}));
        QVTutorialConfig::shareInstance()->writeTutorial_tutorialSwitch(false);
        makeSidebar<LibrarySidebar>(env);
        ASSERT_TRUE(enginetest::until([&] { return names(thisPC()).contains("Fixture"); }));
        expand(find("Fixture"));
        ASSERT_TRUE(enginetest::until([&] { return loadingCount() == 0 && find("Other").isValid(); }));
        ASSERT_TRUE(settled());
    }
    void TearDown() override {
        if (IsSkipped()) return; // nothing was set up
        QGuiApplication::clipboard()->clear();
        FolderBranch::TearDown();
        real.engine.reset();
    }
    LibrarySidebar& ls() { return static_cast<LibrarySidebar&>(*sidebar); }
    // No search and no request under way, its follow-ups included: the Files slice is at rest.
    bool settled() {
        return enginetest::until([&] {
            const auto files = sliceAs<QVFilesModel>(reducedState(), "Files");
            return files && !files->isfetching && !files->isShowProgress;
        });
    }
    // A request of the window kind ran and ended.
    void ranToTheEnd(int wndType) {
        ASSERT_FALSE(ls().runs.isEmpty());
        EXPECT_EQ(ls().runs.last().first, wndType);
        EXPECT_TRUE(settled());
    }
    static qsizetype filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files).size(); }
    QVHFolderListOutlineView::OutlineDrop dropOnto(const QString& folder, const QMimeData* data,
                                                   Qt::DropAction action, QObject* source) {
        return outlineDrop(find(folder), data, action, source);
    }
    enginetest::EngineLibrary real;
};

TEST_F(LibraryDropsRealEngine, DropsAndPastesCopyMoveAndImportInTheStoreAndOnDisk) {
    LibrarySidebar& s = ls();
    // Two single-page documents of the library, as the content list holds them.
    QVariantList records;
    QStringList sources;
    for (const auto& c : real.library->listed()) {
        if (records.size() == 2) break;
        if (c.pages != 1 || c.fileType != 1) continue;
        records << QVariantMap{{"objectId", c.objectId},
                               {"fileType", c.fileType},
                               {"fullPath", c.fullPath},
                               {"contentFolder", real.folders.value("")}};
        sources << c.fullPath;
    }
    ASSERT_EQ(records.size(), 2);
    const QString level1 = real.home + "/Level 1", other = real.home + "/Other";
    const qint64 before = real.count("select count(*) from Content;");

    // Dragged with the copy operation onto "Level 1": two new contents there with files of their own.
    QMimeData drag;
    ASSERT_TRUE(QVHFileListCommonCtl::writeDragDataToPasteBoard(records, &drag));
    ASSERT_TRUE(s.acceptDrop(dropOnto("Level 1", &drag, Qt::CopyAction, &contentListView())));
    ASSERT_TRUE(enginetest::until([&] { return real.contentsIn("Level 1") == 2; }));
    ranToTheEnd(7);
    EXPECT_EQ(filesIn(level1), 2);
    for (const QString& f : sources)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();

    // Moved onto "Other": the same contents, their files with them.
    ASSERT_TRUE(s.acceptDrop(dropOnto("Other", &drag, Qt::MoveAction, &contentListView())));
    ASSERT_TRUE(enginetest::until([&] { return real.contentsIn("Other") == 2; }));
    ranToTheEnd(6);
    EXPECT_EQ(filesIn(other), 2);
    for (const QString& f : sources)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_EQ(real.count("select count(*) from Content;"), before + 2);

    // A PDF of a file manager dropped onto "Level 1" becomes a document there; the user's file stays.
    const QString outside = QString::fromStdString(qv::testing::makeTempDir("outside")) + "/outside.pdf";
    ASSERT_TRUE(QFile::copy(QDir(other).entryInfoList(QDir::Files).value(0).filePath(), outside));
    QMimeData files;
    P::writeFileList(&files, {outside}, false);
    ASSERT_TRUE(s.acceptDrop(dropOnto("Level 1", &files, Qt::CopyAction, nullptr)));
    ASSERT_TRUE(enginetest::until([&] { return real.contentsIn("Level 1") == 3; }));
    ranToTheEnd(5);
    EXPECT_EQ(real.count("select count(*) from Content where title = 'outside';"), 1);
    EXPECT_TRUE(QFileInfo(level1 + "/outside.pdf").isFile());
    EXPECT_TRUE(QFileInfo::exists(outside));

    // The moved contents copied and pasted from the context menu of "Other": copied beside themselves.
    QVHFileListCommonCtl::writeDataToPasteBoard(records);
    s.selectedRowForAction = s.outline()->rowForItem(find("Other"));
    ASSERT_TRUE(s.handleCopyFileOfPBoardInfo(QGuiApplication::clipboard()->mimeData(), true));
    ASSERT_TRUE(enginetest::until([&] { return real.contentsIn("Other") == 4; }));
    ranToTheEnd(7);
    EXPECT_EQ(filesIn(other), 4);
    EXPECT_EQ(real.count("select count(*) from Content;"), before + 5);
}

} // namespace
