// Stale raw page data removed from the engine's own store in the test's home: a content with a
// record older than fourteen days loses its raw files and records; book-scan data, fresh records
// and records dated in the future are kept.
#include "RawDataWatcher.h"
#include "DBController.h"
#include "TestStore.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "register/files/FileUtility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qv::db;
using namespace qv::reg;
using qv::reg::testing::store;

namespace {

// A content whose raw records are `ages` seconds old at `now` (sheet n, side 1), with their files.
void addContent(const QString& id, const QDateTime& now, const std::vector<qint64>& ages) {
    QDir().mkpath(FileUtility::getRawManagedFolderPath(id));
    store().performAndWait([&](TransactionContext& t) {
        auto c = t.create<QVDocumentMO>([&](QVDocumentMO& d) { d.setValue("contentId", id); });
        std::vector<ObjectPtr> raws;
        qint64 sheet = 0;
        for (qint64 age : ages) {
            auto r = t.create(QVEntityName::rawData);
            r->setValue("createDate", now.addSecs(-age));
            r->setValue("sheetNumber", ++sheet);
            r->setValue("sheetSide", 1);
            raws.push_back(r);
            QFile f(FileUtility::getRawManagedFolderPath(id) + QStringLiteral("/%1-1.raw").arg(sheet));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        c->setObjects("rawdatas", raws);
    });
}

qint64 rawRecords(const QString& id) {
    const auto dic = DBController::getRawDataDic();
    return dic && dic->contains(id) ? qint64(dic->value(id).size()) : 0;
}

} // namespace

TEST(RawDataWatcher, StaleRawDataGoesWithItsRecordsAndTheRestStays) {
    int argc = 1;
    char name[] = "QvhRegister_rawdata_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv); // the watcher's timer lives on this thread
    const qint64 day = 86400;
    QDateTime now = QDateTime::currentDateTimeUtc();
    addContent("ST01", now, {10 * day, 20 * day}); // stale: both files and records go
    addContent("BK01", now, {20 * day});           // book-scan data: kept
    addContent("FU01", now, {-30 * day});          // dated in the future
    QFile book(FileUtility::getRawManagedFolderPath("BK01") + "/1.dat");
    ASSERT_TRUE(book.open(QIODevice::WriteOnly));
    book.close();
    const QString stFile = FileUtility::getRawManagedFolderPath("ST01") + "/2-1.raw";
    ASSERT_TRUE(QFileInfo::exists(stFile));

    // A stopped watcher's pass ends before its first content.
    RawDataWatcher& w = RawDataWatcher::shared();
    w.stop();
    w.cleanOnce(now);
    EXPECT_EQ(rawRecords("ST01"), 2);

    // Starting runs a first pass at once.
    w.start();
    w.waitForPass();
    ASSERT_TRUE(w.rawDataAbsoluteDir());
    EXPECT_EQ(*w.rawDataAbsoluteDir() + "/ST/ST01",
              QDir::cleanPath(FileUtility::getRawManagedFolderPath("ST01")));
    EXPECT_EQ(rawRecords("ST01"), 0);
    EXPECT_FALSE(QFileInfo::exists(stFile));
    EXPECT_EQ(rawRecords("BK01"), 1);
    EXPECT_EQ(rawRecords("FU01"), 1);

    // Ages in whole seconds: exactly fourteen days is not stale, one second more is.
    now = QDateTime::currentDateTimeUtc();
    addContent("FR01", now, {10 * day, 1209600});
    addContent("ED01", now, {1209601});
    w.cleanOnce(now);
    EXPECT_EQ(rawRecords("FR01"), 2);
    EXPECT_EQ(rawRecords("ED01"), 0);
    w.stop();
}
