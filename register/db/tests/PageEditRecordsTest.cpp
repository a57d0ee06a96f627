// The new record of a book correction, made beside the corrected one on the engine's own store in
// the test's home: where its raw page records come from.
#include "DBContentHandle.h"
#include "TaskInfoFromDazu.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "TestStore.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace qv::db;
using namespace qv::reg;

namespace {

using qv::reg::testing::store;

std::shared_ptr<QVContentMO> byContentId(TransactionContext& t, const QString& id) {
    const auto found =
        t.fetchObjects<QVContentMO>(FetchRequest::forClass<QVContentMO>(Predicate::equal("contentId", id)));
    return found.empty() ? nullptr : found.front();
}

// "sheet-side" of the content's raw page records, in their order.
QStringList rawRecords(const QString& contentID) {
    QStringList out;
    store().performAndWait([&](TransactionContext& t) {
        if (const auto c = byContentId(t, contentID))
            for (const auto& r : c->objects("rawdatas"))
                out << QStringLiteral("%1-%2")
                           .arg(r->integerValue("sheetNumber"))
                           .arg(r->integerValue("sheetSide"));
    });
    return out;
}

} // namespace

TEST(PageEditRecords, ABookCorrectionsRawRecordsComeFromItsRawNamesOrMoveOverFromTheCorrectedContent) {
    QString old;
    store().performAndWait([&](TransactionContext& t) {
        auto c = t.create<QVContentMO>(QVEntityName::document);
        c->setValue("title", QStringLiteral("Book"));
        std::vector<ObjectPtr> raws;
        for (int side : {1, 2}) {
            auto r = t.create(QVEntityName::rawData);
            r->setValue("sheetNumber", qlonglong(7));
            r->setValue("sheetSide", side);
            raws.push_back(r);
        }
        c->setObjects("rawdatas", raws);
        old = c->stringValue("contentId");
    });
    const auto correct = [&](const QStringList& rawPaths) {
        ActionInfo info;
        info.className = QStringLiteral("ActionInfo_ACTION_BOOK_CORRECT");
        info.set("_inContentType", 1);
        info.set("_inSrcContentID", old);
        info.set("_intitle", QStringLiteral("Corrected"));
        info.set("_inOCRLang", 1);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        info.set("_inContentID", id);
        QVariantList infos;
        for (const QString& p : rawPaths)
            infos << QVariantMap{{"_inRawPath", p},
                                 {"_inScanInfoPath", QStringLiteral("/nowhere/settings.plist")}};
        info.set("_inPlistBookInfos", infos);
        store().performAndWait([&](TransactionContext& t) {
            DBContentHandle::BookCorrect(t, info, {QStringLiteral("/nowhere/page.jpg")}, std::nullopt);
        });
        return id;
    };
    // Names of another form than "<sheet>-<side>" make no record.
    const QString first = correct({"/r/3-0.jpg", "/r/3-1.jpg", "/r/cover.jpg", "/r/3-1-2.jpg", QString()});
    EXPECT_EQ(rawRecords(first), QStringList({"3-0", "3-1"}));
    EXPECT_EQ(rawRecords(old), QStringList({"7-1", "7-2"}));
    // Without a raw record of its own, the corrected content's records move over.
    const QString second = correct({"/r/cover.jpg"});
    EXPECT_EQ(rawRecords(second), QStringList({"7-1", "7-2"}));
    EXPECT_TRUE(rawRecords(old).isEmpty());
}
