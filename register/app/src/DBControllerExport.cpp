// The facade's part of the result file handed to an outside application: the stored contents'
// titles, kinds, files and sheet and page counts.

#include "DBController.h"

#include "FileAttributes.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/StackSearches.h"
#include "QVLog/QVLog.h"

#include <QSet>

#include <exception>
#include <stdexcept>

namespace qv::reg {

using namespace qv::db;

int64_t DBController::sheetCountOfRawData(const QVContentMO& content) {
    const auto raws = content.objects(QStringLiteral("rawdatas"));
    if (raws.empty()) return 1;
    // Sides of one sheet share its number: a one-sided sheet is one sheet as much as a two-sided
    // one. Records without a number count in pairs, a lone side as a whole sheet.
    QSet<qint64> numbered;
    int64_t unnumbered = 0;
    for (const auto& r : raws) {
        if (!r) continue;
        const QVariant sheet = r->value(QStringLiteral("sheetNumber"));
        if (sheet.isNull())
            ++unnumbered;
        else
            numbered.insert(sheet.toLongLong());
    }
    return numbered.size() + (unnumbered + 1) / 2;
}

namespace {

QVariantMap contentEntry(const QVContentMO& c) {
    QVariantMap entry;
    for (const char* key : {"title", "title1", "title2", "title3"}) {
        const QVariant v = c.value(QLatin1String(key));
        if (v.typeId() != QMetaType::QString) continue;
        QString name = QLatin1String(key);
        name[0] = name[0].toUpper();
        entry.insert(name, v.toString());
    }
    // The store's numbering: 1 document, 2 photo, 3 business card, 4 receipt.
    const qint64 docType = c.integerValue(QStringLiteral("docType"));
    if (docType >= 1 && docType <= 4) entry.insert(QStringLiteral("DocType"), docType);

    const QStringList files = DBController::getAllFilesInMO(c);
    const qint64 fileType = c.integerValue(QStringLiteral("fileType"));
    const qint64 sheets = DBController::sheetCountOfRawData(c);
    entry.insert(QStringLiteral("FileCount"), qint64(files.size()));
    QVariantList fileEntries;
    qint64 pages = 1;
    if (fileType == 3) {
        for (const QString& f : files)
            fileEntries << QVariantMap{
                {"FilePaperCount", qint64(1)}, {"FilePageCount", qint64(1)}, {"FilePath", f}};
        pages = files.size();
    } else if (!files.isEmpty()) {
        if (fileType == 1) pages = getPDFPageCount(files.front());
        fileEntries << QVariantMap{
            {"FilePaperCount", sheets}, {"FilePageCount", pages}, {"FilePath", files.front()}};
    }
    entry.insert(QStringLiteral("FileDataArray"), fileEntries);
    entry.insert(QStringLiteral("TotalPaperCount"), sheets);
    entry.insert(QStringLiteral("TotalPageCount"), pages);
    return entry;
}

} // namespace

QVariantMap DBController::getSDKResultData(QVariantMap results, const QStringList& objIDs) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) {
        results.insert(QStringLiteral("CONTENTS"), QVariantMap());
        return results;
    }
    try {
        const QVariantList entries = stack->syncSearchForUI([&](ObjectContext& context) {
            QVariantList out;
            for (const QString& objID : objIDs) {
                const auto id = stack->managedObjectID(objID);
                const auto content = id ? context.fetchExistingObject<QVContentMO>(*id) : nullptr;
                if (!content) throw std::runtime_error("DB File no found (12)");
                out << contentEntry(*content);
            }
            return out;
        });
        results.insert(QStringLiteral("CONTENTS"),
                       QVariantMap{{"ContentsData", entries}, {"ContentsCount", qint64(entries.size())}});
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s", e.what());
    }
    return results;
}

QVariantMap DBController::getOptionLists(const QStringList& kinds) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return {};
    try {
        return OptionSearches::searchOptions(*stack, kinds).value(kFetchedResultsKey).toMap();
    } catch (const std::exception& e) {
        QVLOG_ERROR("option lists: %s", e.what());
        return {};
    }
}

} // namespace qv::reg
