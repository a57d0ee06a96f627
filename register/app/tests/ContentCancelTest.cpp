// A copy or a move the user cancels after its file step: the real executor over the engine's own
// store in the test's home puts everything back as it was, read with sqlite3 and stat.
#include "ActionImplementFile.h"
#include "RawDataWatcher.h"
#include "ScanContentOperate.h"
#include "TaskInfoFromDazu.h"

#include "register/files/ContentLock.h"
#include "register/files/FileUtility.h"

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "qv/Paths.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/LibraryFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <thread>

using namespace qv::reg;

namespace {

struct Recorder : ActionImplementDelegate {
    std::vector<QString> events;
    void actionProgress(int64_t, int64_t) override { events.push_back("progress"); }
    void actionProgressWithData(int64_t, int64_t, const std::optional<QVariantMap>&) override {}
    void occuredActionError(ActionErr e, int64_t, const QVariant&) override {
        events.push_back("error " + QString::number(qint64(e)));
    }
    void contentRegisterFinished(const QVariant&) override {}
    void actionFinished(const QVariant&) override { events.push_back("finished"); }
    void cancelFinished(ActionErr, const QVariant&) override {}
    void errorHandleFinished(ActionErr, const QVariant&) override {}
    void actionWillDoOCR(const std::optional<QVariantList>&) override {}
    void actionWasCanceled(const QVariant&) override {}
    void actionWasPaused(const QVariant&) override {}
};

QStringList sql(const QString& store, const QString& statement) {
    QProcess p;
    p.start("sqlite3", {store, statement});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Runs one file action of the kind with the record to its end, cancelled once it has started.
std::vector<QString> runCancelled(FileActionType kind, const ActionInfoPtr& record) {
    Recorder r;
    ActionImplementFile e(raw(kind));
    e._parameter = QVariant::fromValue(record);
    e.delegate = &r;
    e._cancelAction = true; // read only after the file and store steps
    e.doActionFromDazu();
    return r.events;
}

} // namespace

TEST(ContentCancel, ACancelledCopyOrMoveLeavesTheStoreAndTheFilesAsBefore) {
    const QString suite = QString::fromStdString(qv::paths::suiteSupportDir());
    QString error;
    auto fixture = qv::testing::LibraryFixture::make(suite, &error);
    ASSERT_TRUE(fixture) << error.toStdString();
    const QString store = fixture->storePath();
    const QString dest = fixture->libraryFolder() + "/Dest";
    ASSERT_TRUE(QDir().mkpath(dest));
    fixture->stack().performAndWait([&](qv::db::TransactionContext& t) {
        auto d = t.create<qv::db::QVFolderMO>();
        d->setValue("name", QStringLiteral("Dest"));
        d->setValue("folderType", 1);
        d->setValue("indexPath", qv::db::fileURLForPath(dest, true));
    });
    const auto contents = fixture->contents();
    fixture.reset();
    const QString folderID = sql(store, "SELECT Z_PK FROM Folder WHERE name = 'Dest'").value(0);
    ASSERT_FALSE(folderID.isEmpty());
    auto* stack = qv::db::DataStackManager::shared();
    ASSERT_TRUE(stack);
    const QString destObj = stack->performAndWait([&](qv::db::TransactionContext& t) {
        return t
            .fetchObjects<qv::db::QVFolderMO>(qv::db::FetchRequest::forClass<qv::db::QVFolderMO>(
                qv::db::Predicate::equal(QStringLiteral("name"), QStringLiteral("Dest"))))
            .front()
            ->stringObjectID();
    });

    const auto& doc = contents.at(0);
    const QString rows = "SELECT Z_PK, Z_ENT, contentId, fileName, ifnull(contentFolder, ''), isInTrash, "
                         "ifnull(trashedDate, '') FROM Content ORDER BY Z_PK";
    const QStringList before = sql(store, rows);
    const ino_t inode = inodeOf(doc.fullPath);

    // A copy: the copy's rows, files and managed folders go; the source stays.
    auto copy = std::make_shared<ActionInfo>();
    copy->className = "ActionInfo_ACTION_FILE_COPY";
    copy->set("_inFileID", doc.objectId);
    copy->set("_inDSTFolderID", destObj);
    const QString newID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    copy->set("_inContentID", newID);
    EXPECT_EQ(runCancelled(FileActionType::Copy, copy), (std::vector<QString>{"progress", "finished"}));
    EXPECT_TRUE(copy->value("_outFile").toMap().isEmpty());
    EXPECT_EQ(sql(store, rows), before);
    EXPECT_TRUE(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(FileUtility::getThumbnailManagedFolderPath(newID)));

    // A move: the names, the folder and the file come back; only the modification date moved on.
    auto move = std::make_shared<ActionInfo>();
    move->className = "ActionInfo_ACTION_FILE_MOVE";
    move->set("_inFileID", doc.objectId);
    move->set("_inDSTFolderID", destObj);
    EXPECT_EQ(runCancelled(FileActionType::Move, move), (std::vector<QString>{"progress", "finished"}));
    EXPECT_EQ(sql(store, rows), before);
    EXPECT_EQ(inodeOf(doc.fullPath), inode);
    EXPECT_TRUE(QDir(dest).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(sql(store, "SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");

    // A move waits while another thread holds the content (as the recognition does while it puts
    // its results in place), then runs on the content as it is then.
    auto later = std::make_shared<ActionInfo>();
    later->className = "ActionInfo_ACTION_FILE_MOVE";
    later->set("_inFileID", doc.objectId);
    later->set("_inDSTFolderID", destObj);
    Recorder r;
    auto held = std::make_unique<ContentLock>(doc.contentId);
    std::thread mover([&] {
        ActionImplementFile e(raw(FileActionType::Move));
        e._parameter = QVariant::fromValue(later);
        e.delegate = &r;
        e.doActionFromDazu();
    });
    ASSERT_TRUE(qv::testing::waitUntil([&] { return ContentLock::waiting(doc.contentId) == 1; }, 60000));
    EXPECT_EQ(inodeOf(doc.fullPath), inode) << "nothing moved while the content is held";
    EXPECT_TRUE(r.events.empty());
    held.reset();
    mover.join();
    EXPECT_EQ(r.events, (std::vector<QString>{"progress", "finished"}));
    EXPECT_FALSE(QFileInfo::exists(doc.fullPath));
    const QStringList moved = QDir(dest).entryList(QDir::Files);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(inodeOf(dest + "/" + moved.front()), inode);
    flushEngineJournal();
}

namespace {

// Cancels the running raw-data deletion once `after` contents are done.
struct CancelAfter : Recorder {
    ActionImplementFile* executor = nullptr;
    int64_t after = 0;
    void actionProgress(int64_t done, int64_t total) override {
        events.push_back(QString("progress %1/%2").arg(done).arg(total));
        if (done == after && executor) executor->_cancelAction = true;
    }
    void actionWasCanceled(const QVariant&) override { events.push_back("canceled"); }
};

} // namespace

// Cancelled between two contents, the raw-data deletion keeps what it did and leaves the rest; run
// again it takes the rest, and once more it finds nothing.
TEST(ContentCancel, ARawDataDeletionCancelledBetweenContentsKeepsTheRest) {
    auto* stack = qv::db::DataStackManager::shared();
    ASSERT_TRUE(stack);
    const QString store = stack->storePath();
    // Two contents with one raw sheet each (ids in the order the deletion takes them).
    const QStringList ids{"AA000000-0000-4000-8000-000000000001", "BB000000-0000-4000-8000-000000000002"};
    stack->performAndWait([&](qv::db::TransactionContext& t) {
        for (const QString& id : ids) {
            auto c =
                t.create<qv::db::QVDocumentMO>([&](qv::db::QVDocumentMO& d) { d.setValue("contentId", id); });
            auto r = t.create(qv::db::QVEntityName::rawData);
            r->setValue("sheetNumber", 1);
            r->setValue("sheetSide", 0);
            c->setObjects("rawdatas", {r});
            QDir().mkpath(FileUtility::getRawManagedFolderPath(id));
            QFile f(FileUtility::getRawManagedFolderPath(id) + "/1-0.raw");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
    });
    const auto left = [&](const QString& id) {
        return QString::number(QFileInfo::exists(FileUtility::getRawManagedFolderPath(id) + "/1-0.raw")) +
               sql(store, "SELECT count(*) FROM RawData r JOIN Content c ON r.content = c.Z_PK WHERE "
                          "c.contentId = '" +
                              id + "'")
                   .value(0);
    };
    const auto runOnce = [&](int64_t cancelAfter) {
        CancelAfter r;
        ActionImplementFile e(raw(FileActionType::RawdataDelete));
        r.executor = &e;
        r.after = cancelAfter;
        e.delegate = &r;
        e.doActionFromDazu();
        return r.events;
    };
    EXPECT_EQ(runOnce(1), (std::vector<QString>{"progress 0/2", "progress 1/2", "canceled"}));
    EXPECT_EQ(left(ids[0]), "00");
    EXPECT_EQ(left(ids[1]), "11");
    EXPECT_EQ(runOnce(-1), (std::vector<QString>{"progress 0/1", "progress 1/1", "finished"}));
    EXPECT_EQ(left(ids[1]), "00");
    EXPECT_EQ(runOnce(-1), (std::vector<QString>{"progress 0/0", "finished"}));
    flushEngineJournal(); // as the task manager does when a task ends
    EXPECT_EQ(sql(store, "SELECT count(*) FROM QVH_FILE_JOURNAL").value(0), "0");
    // The watcher the deletion started again makes no pass after the test.
    RawDataWatcher::shared().stop();
    RawDataWatcher::shared().waitForPass();
}
