// Copy, paste, import, trash, restore and delete from end to end over a real library: the content
// area shows the fixture's store through the real bus client, a scripted peer plays the engine
// (it answers the searches from the store and each file request with the change the engine would
// report), and each request's progress window is followed from its session to its close, also
// when the engine fails or dies. In the second run the real engine serves the same library and
// each step is checked in the store (sqlite3) and on disk.
#include "ContentAreaSupport.h"

#include "dazu/contentlist/QVHContentPasteboard.h"
#include "dazu/contentlist/QVHSelectionChecks.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/state/SmallSlices.h"

#include "QVReduxKit/SharedStore.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"
#include "qv/testing/RealEngine.h"
#include "qv/testing/TestEnv.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace contentarea;
namespace K = FileListDefaultsKey;
namespace P = qv::dazu::ContentPasteboard;
using qv::testing::LibraryFixture;

namespace {

QApplication* const kApp = app();

QStringList idsOf(const QVariantList& records) {
    QStringList ids;
    for (const QVariant& r : records)
        ids << r.toMap().value("objectId").toString();
    return ids;
}

// The file requests the scripted engine answers, each with the change set in its own file.
constexpr const char* kFileActions[] = {"ACTION_FILE_COPY", "ACTION_FILE_IMPORT", "ACTION_FILE_REMOVE",
                                        "ACTION_TRASH_RETURN", "ACTION_TRASH_REMOVE"};

class ClipboardLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        if (qv::testing::realEngineRun() != servedByRealEngine())
            GTEST_SKIP() << (servedByRealEngine() ? "with the real engine only"
                                                  : "with the scripted engine only");
        clearDefaults();
        root = QString::fromStdString(qv::testing::makeTempDir("cliplibrary"));
        QString error;
        // The real engine serves the store of the suite's support folder: the library is made there.
        library = LibraryFixture::make(
            servedByRealEngine() ? QString::fromStdString(qv::paths::suiteSupportDir()) : root + "/lib",
            &error);
        ASSERT_TRUE(library) << error.toStdString();
        static const bool connected = [] {
            int code = -1;
            qvCommunicateClient().connectXPC([&](const QVXPCError& e) { code = e.code; });
            return code == 0;
        }();
        ASSERT_TRUE(connected);
        if (servedByRealEngine()) {
            realEngine = std::make_unique<qv::testing::RealEngine>();
            ASSERT_TRUE(realEngine->serving());
        } else {
            startScriptedEngine();
            if (HasFatalFailure()) return;
        }
        auto store = qv::redux::QVStore::shared();
        ASSERT_TRUE(store->replaceReducers({QVHErrorReducer::reducer()}));

        recorder = new qv::appkit::RecordingAlertPresenter({}, 0);
        qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(recorder));
        main = std::make_unique<QWidget>();
        main->setProperty(kWindowControllerProperty, QString(kMainWindowController));
        main->show();
        installContentMainWindowLookup();
        presenter = std::make_unique<QVHErrorRegister>(store);
        P::Services s;
        // The shared progress window runs on the main window, and the runs are recorded.
        s.runProgressWindow = [this, run = P::defaultServices().runProgressWindow](int type,
                                                                                   const QString& session) {
            runs << std::pair{type, session};
            run(type, session);
        };
        s.showMessage = [this](const QString& key) { messages << key; };
        P::setCommandServices(s);
    }
    void TearDown() override {
        area.reset();
        engine.reset();
        realEngine.reset();
        presenter.reset();
        main.reset();
        setMainWindowHooks({});
        P::setCommandServices({});
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        QGuiApplication::clipboard()->clear();
        qvCommunicateClient().setRequestTimeoutMs(timeoutBefore);
        clearDefaults();
    }
    // The scripted engine: it answers the searches from the store and each file request as told.
    void startScriptedEngine() {
        QStringList rules{"ACTION_FILE_SEARCH search " + library->storePath(), "ACTION_FILE_SEARCH reply"};
        for (const char* action : kFileActions)
            if (answersFileRequests())
                rules << QStringLiteral("%1 processprogress 2").arg(action)
                      << QStringLiteral("%1 set ERROR_CODE 0").arg(action)
                      << QStringLiteral("%1 setfile FILES %2").arg(action, answerFile(action))
                      << QStringLiteral("%1 sessionreply").arg(action);
        rules << engineRules();
        QStringList args{"--name", QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)};
        for (const QString& rule : rules)
            args << "--on" << rule;
        engine = std::make_unique<qv::testing::BusPeer>("QvhRegister", args);
        ASSERT_TRUE(engine->ready());
    }
    virtual bool servedByRealEngine() const { return false; }
    virtual QStringList engineRules() const { return {}; }
    virtual bool answersFileRequests() const { return true; }
    QString answerFile(const QString& action) const { return root + "/" + action + ".plist"; }
    // What the engine reports for the next request of `action`.
    void answer(const QString& action, const char* change, const QVariantList& records) {
        ASSERT_TRUE(qv::plist::writePlist(
            answerFile(action), QVariantList{QVariantMap{{"Content", QVariantMap{{change, records}}}}},
            qv::plist::Format::Binary, nullptr));
    }
    // The content area over the library with the whole library searched.
    void showLibrary() {
        defaults()->setValue(K::isQcloud, false);
        defaults()->setValue(K::currentIndexListModeTagKey, 3);
        defaults()->setValue(K::currentViewModeTag, 0);
        QVHFileListViewCtl::Services s = rec.services(true);
        const QVHFileListViewCtl::Services real = QVHFileListViewCtl::defaultServices();
        s.searchFiles = real.searchFiles;
        s.cancelSearch = real.cancelSearch;
        // The area drives the shared progress window, and what it does is recorded.
        s.sharedProgress = [this, real](const QVariantMap& info, const QString& sid) {
            rec.shared << std::pair{info, sid};
            real.sharedProgress(info, sid);
        };
        s.endSharedProgress = [this, real] {
            ++rec.sharedEnds;
            real.endSharedProgress();
        };
        area = std::make_unique<QVHFileListViewCtl>(s, standInListFactories());
        area->resize(600, 400);
        area->loadViewIfNeeded();
        ASSERT_TRUE(waitUntil(
            [] { return qv::redux::QVStore::SharedStoreInfo::installedReducerKeys().contains("Files"); }));
        qv::redux::QVStore::shared()->dispatch(QVFileActionCreator::searchFiles(
            qv::db::QVContentQueryPredicate::queryAllContents(false), searchWhereType::sidebar));
        ASSERT_TRUE(waitUntil([&] { return shownIds().size() == 8; }, 30000));
    }
    QVariantList shownRecords() {
        auto* summary = summaryOf(*area);
        return summary->dataSources.isEmpty() ? QVariantList() : summary->dataSources.last();
    }
    QStringList shownIds() { return idsOf(shownRecords()); }
    // The one request of `action` (waited for), and that its progress window ran for its session.
    QVariantMap requestWithProgress(const QString& action, int wndType) {
        QList<QVariantMap> found;
        EXPECT_TRUE(waitUntil([&] { return !(found = engine->records(action)).isEmpty(); }, 15000))
            << action.toStdString();
        if (found.isEmpty()) return {};
        const QString session = found.last().value("SESSIONID").toString();
        EXPECT_TRUE(waitUntil([&] { return !runs.isEmpty(); })) << action.toStdString();
        if (!runs.isEmpty()) {
            EXPECT_EQ(runs.last(), (std::pair{wndType, session})) << action.toStdString();
        }
        return found.last();
    }
    // The shared progress window followed the request's session and is closed again.
    void expectProgressFollowedAndClosed(const QVariantMap& request) {
        const QString session = request.value("SESSIONID").toString();
        const std::string action = request.value("ACTION").toString().toStdString();
        QVProgressWndCtl* progress = QVProgressWndCtl::shareWndCtl();
        // The run's start reaches the window through the main queue: it may not have come yet.
        EXPECT_TRUE(waitUntil([&] { return progress->processSessionID() == session; }, 30000)) << action;
        EXPECT_TRUE(waitUntil([&] { return !progress->isShowing(); }, 30000)) << action;
    }
    // The window stands on the main window for the request now.
    void expectProgressShown() {
        EXPECT_TRUE(waitUntil([] { return QVProgressWndCtl::shareWndCtl()->isShowing(); }));
    }
    QVariantMap renamed(QVariantMap record, int key, const QString& title) {
        QString id = record.value("objectId").toString();
        id = id.left(id.lastIndexOf("/p") + 2) + QString::number(key);
        record.insert("objectId", id);
        record.insert("contentId", QStringLiteral("COPY-%1").arg(key));
        record.insert("title", title);
        return record;
    }

    QString root;
    std::unique_ptr<LibraryFixture> library;
    std::unique_ptr<qv::testing::BusPeer> engine;
    std::unique_ptr<qv::testing::RealEngine> realEngine;
    qv::appkit::RecordingAlertPresenter* recorder = nullptr;
    std::unique_ptr<QWidget> main;
    std::unique_ptr<QVHErrorRegister> presenter;
    Recorder rec;
    std::unique_ptr<QVHFileListViewCtl> area;
    QList<std::pair<int, QString>> runs;
    QStringList messages;
    int timeoutBefore = qvCommunicateClient().requestTimeoutMs();
};

TEST_F(ClipboardLibrary, CopyImportTrashRestoreAndDeleteFollowTheEnginesAnswers) {
    showLibrary();
    const QVariantList records = shownRecords();
    const QVariantMap first = records.at(0).toMap(), second = records.at(1).toMap();
    const QString folder = first.value("contentFolder").toString();
    ASSERT_FALSE(folder.isEmpty());
    const qint64 contentsBefore = library->countWithSqlite("select count(*) from Content;");
    ASSERT_GT(contentsBefore, 0);
    defaults()->setValue(
        "SidebarSelectedItem",
        QVariantMap{{"SelectedItemType", 2}, {"SelectedItemName", "Fixture"}, {"SelectedItemObjID", folder}});

    // Copy two contents and paste them into the folder shown: the engine copies them, and the
    // copies are listed.
    const QVariantMap copy = renamed(first, 901, "copy of the first");
    answer("ACTION_FILE_COPY", "inserted", {copy});
    QVHFileListCommonCtl::writeDataToPasteBoard({first, second});
    ASSERT_TRUE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    const QVariantMap copied = requestWithProgress("ACTION_FILE_COPY", 7);
    EXPECT_EQ(copied.value("FILEIDS").toStringList(), idsOf({first, second}));
    EXPECT_EQ(copied.value("DST_FOLDER_ID").toString(), folder);
    ASSERT_TRUE(waitUntil([&] { return shownIds().contains(copy.value("objectId").toString()); }, 15000));
    expectProgressFollowedAndClosed(copied);

    // A file from a file manager pasted into the folder is imported.
    QFile file(root + "/outside.pdf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    const QVariantMap imported = renamed(second, 902, "outside");
    answer("ACTION_FILE_IMPORT", "inserted", {imported});
    auto* files = new QMimeData;
    P::writeFileList(files, {file.fileName()}, true);
    QGuiApplication::clipboard()->setMimeData(files);
    ASSERT_TRUE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    const QVariantMap import = requestWithProgress("ACTION_FILE_IMPORT", 5);
    EXPECT_EQ(import.value("FILES").toStringList(), QStringList{file.fileName()});
    EXPECT_EQ(import.value("DST_FOLDER_ID").toString(), folder);
    ASSERT_TRUE(waitUntil([&] { return shownIds().contains(imported.value("objectId").toString()); }, 15000));
    expectProgressFollowedAndClosed(import);

    // The first content goes to the trash: it leaves the list and the copied contents.
    QVHFileListCommonCtl::writeDataToPasteBoard({first, second});
    answer("ACTION_FILE_REMOVE", "deleted", {QVariantMap{{"objectId", first.value("objectId")}}});
    QVHFileListCommonCtl::deleteFiles(idsOf({first}));
    const QVariantMap trashed = requestWithProgress("ACTION_FILE_REMOVE", 8);
    EXPECT_EQ(trashed.value("FILEIDS").toStringList(), idsOf({first}));
    ASSERT_TRUE(waitUntil([&] { return !shownIds().contains(first.value("objectId").toString()); }, 15000));
    expectProgressFollowedAndClosed(trashed);
    EXPECT_EQ(P::contentIds(QGuiApplication::clipboard()->mimeData()), idsOf({second}));

    // In the trash: restored, and then deleted for good after the question.
    defaults()->setValue(
        "SidebarSelectedItem",
        QVariantMap{{"SelectedItemType", 12}, {"SelectedItemName", "Trash"}, {"SelectedItemObjID", ""}});
    answer("ACTION_TRASH_RETURN", "inserted", {first});
    QVHFileListCommonCtl::backFiles(idsOf({first}));
    const QVariantMap restored = requestWithProgress("ACTION_TRASH_RETURN", 10);
    EXPECT_EQ(restored.value("REPLACE_OPTION").toList(), QVariantList{0});
    ASSERT_TRUE(waitUntil([&] { return shownIds().contains(first.value("objectId").toString()); }, 15000));
    expectProgressFollowedAndClosed(restored);

    answer("ACTION_TRASH_REMOVE", "deleted", {QVariantMap{{"objectId", second.value("objectId")}}});
    QVHFileListCommonCtl::deleteFiles(idsOf({second}));
    const QVariantMap destroyed = requestWithProgress("ACTION_TRASH_REMOVE", 9);
    EXPECT_EQ(destroyed.value("FILEIDS").toStringList(), idsOf({second}));
    EXPECT_EQ(destroyed.value("ALL_ITEM"), QVariant(false));
    ASSERT_TRUE(waitUntil([&] { return !shownIds().contains(second.value("objectId").toString()); }, 15000));
    expectProgressFollowedAndClosed(destroyed);
    ASSERT_FALSE(recorder->alerts().isEmpty());
    EXPECT_EQ(recorder->alerts().first().key, "IDS_Confirm_DeleteFileInTrash");

    // The scripted engine reports changes without making them: the store itself is as it was.
    EXPECT_EQ(library->countWithSqlite("select count(*) from Content;"), contentsBefore);
}

// An engine that fails a copy, and one that dies before it answers an import.
class ClipboardLibraryFailing : public ClipboardLibrary {
protected:
    bool answersFileRequests() const override { return false; }
    QStringList engineRules() const override {
        return {"ACTION_FILE_COPY processprogress 1", "ACTION_FILE_COPY set ERROR_CODE 22",
                "ACTION_FILE_COPY sessionreply", "ACTION_FILE_IMPORT delay 600000"};
    }
};

TEST_F(ClipboardLibraryFailing, TheProgressWindowClosesOnAnEngineErrorAndOnTheEnginesDeath) {
    showLibrary();
    const QVariantMap first = shownRecords().at(0).toMap();
    const QString folder = first.value("contentFolder").toString();
    defaults()->setValue(
        "SidebarSelectedItem",
        QVariantMap{{"SelectedItemType", 2}, {"SelectedItemName", "Fixture"}, {"SelectedItemObjID", folder}});
    // The engine refuses the copy: its error is shown and the window closes.
    QVHFileListCommonCtl::writeDataToPasteBoard({first});
    ASSERT_TRUE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    const QVariantMap copied = requestWithProgress("ACTION_FILE_COPY", 7);
    expectProgressFollowedAndClosed(copied);
    ASSERT_TRUE(waitUntil([&] { return !recorder->alerts().isEmpty(); }));
    qv::redux::QVStore::SharedStoreInfo::queue()->sync([] {});
    const auto error = sliceAs<QVHErrorInfo>(*qv::redux::QVStore::shared()->currentState(), "Error");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCode, 22);
    EXPECT_EQ(error->sessionID, copied.value("SESSIONID").toString());
    EXPECT_EQ(shownIds().size(), 8);

    // The engine dies while it imports: the request ends at the wait's bound and the window closes.
    qvCommunicateClient().setRequestTimeoutMs(2000);
    QFile file(root + "/outside.pdf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto* files = new QMimeData;
    P::writeFileList(files, {file.fileName()}, true);
    QGuiApplication::clipboard()->setMimeData(files);
    ASSERT_TRUE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    const QVariantMap import = requestWithProgress("ACTION_FILE_IMPORT", 5);
    expectProgressShown();
    engine->stop();
    expectProgressFollowedAndClosed(import);
    EXPECT_EQ(shownIds().size(), 8);
    (void)kApp;
}

// The same requests served by the real engine over the same library: each one is followed to its
// progress window's close and then read back from the store and the disk.
class ClipboardRealEngine : public ClipboardLibrary {
protected:
    bool servedByRealEngine() const override { return true; }
    // The session of the next progress window run, of the kind `wndType`, waited until it closed.
    void runToTheEnd(int wndType) {
        const qsizetype before = seen;
        ASSERT_TRUE(waitUntil([&] { return runs.size() > before; }, 30000)) << wndType;
        seen = runs.size();
        EXPECT_EQ(runs.last().first, wndType);
        expectProgressFollowedAndClosed({{"SESSIONID", runs.last().second}, {"ACTION", wndType}});
    }
    qint64 count(const QString& sql) const { return library->countWithSqlite(sql); }
    static QString rowOf(const QVariantMap& record) {
        const QString id = record.value("objectId").toString();
        return id.mid(id.lastIndexOf("/p") + 2);
    }
    // The regular files of a folder on disk.
    static qsizetype filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files).size(); }
    qsizetype seen = 0;
};

TEST_F(ClipboardRealEngine, PasteImportTrashRestoreAndDeleteChangeTheStoreAndTheDisk) {
    showLibrary();
    // Two single documents of the library, their page files in one folder.
    QVariantMap first, second;
    for (const QVariant& v : shownRecords()) {
        const QVariantMap r = v.toMap();
        const auto made = library->byContentId(r.value("contentId").toString());
        if (!made || made->pages > 1 || !QFileInfo(made->fullPath).isFile()) continue;
        if (first.isEmpty())
            first = r;
        else if (QFileInfo(r.value("fullPath").toString()).path() ==
                 QFileInfo(first.value("fullPath").toString()).path()) {
            second = r;
            break;
        }
    }
    ASSERT_FALSE(second.isEmpty());
    const QString folder = first.value("contentFolder").toString();
    const QString dir = QFileInfo(first.value("fullPath").toString()).path();
    const qint64 contentsBefore = count("select count(*) from Content;");
    const qsizetype filesBefore = filesIn(dir);
    const QString row1 = rowOf(first), row2 = rowOf(second);
    defaults()->setValue(
        "SidebarSelectedItem",
        QVariantMap{{"SelectedItemType", 2}, {"SelectedItemName", "Fixture"}, {"SelectedItemObjID", folder}});

    // Pasted into their own folder: two new contents with files of their own, the sources unchanged.
    const QByteArray firstBytes = [&] {
        QFile f(first.value("fullPath").toString());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVHFileListCommonCtl::writeDataToPasteBoard({first, second});
    ASSERT_TRUE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    runToTheEnd(7);
    EXPECT_EQ(count("select count(*) from Content;"), contentsBefore + 2);
    EXPECT_EQ(count("select count(*) from Content where title = (select title from Content where Z_PK = " +
                    row1 + ") and isInTrash = 0;"),
              2);
    EXPECT_EQ(filesIn(dir), filesBefore + 2);
    QFile source(first.value("fullPath").toString());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll(), firstBytes);
    ASSERT_TRUE(waitUntil([&] { return shownIds().size() == 10; }, 15000)) << shownIds().size();

    // A PDF from a file manager pasted into the folder becomes a document there.
    const auto pdf = std::find_if(library->contents().begin(), library->contents().end(),
                                  [](const qv::testing::LibraryContent& c) { return c.fileType == 1; });
    ASSERT_NE(pdf, library->contents().end());
    const QString outside = root + "/outside.pdf";
    ASSERT_TRUE(QFile::copy(pdf->fullPath, outside));
    auto* files = new QMimeData;
    P::writeFileList(files, {outside}, true);
    QGuiApplication::clipboard()->setMimeData(files);
    ASSERT_TRUE(QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()));
    runToTheEnd(5);
    EXPECT_EQ(count("select count(*) from Content where title = 'outside' and isInTrash = 0;"), 1);
    EXPECT_EQ(count("select count(*) from Content;"), contentsBefore + 3);
    EXPECT_EQ(filesIn(dir), filesBefore + 3);
    EXPECT_TRUE(QFileInfo::exists(outside)); // an import copies, it never takes the user's file

    // Both sources go to the trash: their files leave the folder, their rows are marked.
    QVHFileListCommonCtl::deleteFiles(idsOf({first, second}));
    runToTheEnd(8);
    EXPECT_EQ(
        count("select count(*) from Content where isInTrash = 1 and Z_PK in (" + row1 + "," + row2 + ");"),
        2);
    EXPECT_FALSE(QFileInfo::exists(first.value("fullPath").toString()));
    EXPECT_FALSE(QFileInfo::exists(second.value("fullPath").toString()));
    EXPECT_EQ(filesIn(dir), filesBefore + 1);
    ASSERT_TRUE(waitUntil([&] { return !shownIds().contains(first.value("objectId").toString()); }, 15000));

    // In the trash: the first is put back into its folder, the second is deleted for good.
    defaults()->setValue(
        "SidebarSelectedItem",
        QVariantMap{{"SelectedItemType", 12}, {"SelectedItemName", "Trash"}, {"SelectedItemObjID", ""}});
    QVHFileListCommonCtl::backFiles(idsOf({first}));
    runToTheEnd(10);
    EXPECT_EQ(
        count("select count(*) from Content where isInTrash = 0 and contentFolder = (select contentFolder "
              "from Content where Z_PK = " +
              row2 + ") and Z_PK = " + row1 + ";"),
        1);
    EXPECT_EQ(filesIn(dir), filesBefore + 2);

    QVHFileListCommonCtl::deleteFiles(idsOf({second}));
    runToTheEnd(9);
    ASSERT_FALSE(recorder->alerts().isEmpty());
    EXPECT_EQ(recorder->alerts().first().key, "IDS_Confirm_DeleteFileInTrash");
    EXPECT_EQ(count("select count(*) from Content where Z_PK = " + row2 + ";"), 0);
    EXPECT_EQ(count("select count(*) from Content;"), contentsBefore + 2);
    EXPECT_EQ(filesIn(dir), filesBefore + 2);
    EXPECT_EQ(count("select count(*) from Content where isInTrash = 1 and Z_PK = " + row1 + ";"), 0);
}

} // namespace
