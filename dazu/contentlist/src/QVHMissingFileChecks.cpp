/*
 * Answers questions about the files behind selected content records: which are missing, which
 * paths can be opened, and whether a command may go ahead. Records arrive as variant maps; one
 * with a page list is judged page by page, another by its own path. Path existence, folder kinds
 * and notices go through the shared command context, so these functions keep no state of their own
 * and can be called in any order.
 */
#include "dazu/contentlist/QVHMissingFileChecks.h"

#include "ContentValues.h"

#include "dazu/contentlist/QVHContentRecords.h"
#include "dazu/state/Models.h"

#include "QVDBManager/ItemKeys.h"

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
using values::pagesOf;
using values::recordOf;
using values::stringOf;

} // namespace

// Kind 0 sets the local flag and 1 the network flag. Anything else sets the third, including the
// -1 that getNoExistFolderType returns for a record without a folder key.
FileNotExistType FileNotExistType::ofFolderKind(int kind) {
    FileNotExistType t;
    (kind == 0 ? t.bLocalFolder : kind == 1 ? t.bNetworkFolder : t.bOtherFolder) = true;
    return t;
}

// The network text needs the network flag alone. Network together with local, or no flag at all,
// gets the local text.
QString fileNotExistMessageKey(const FileNotExistType& type) {
    const bool networkOnly = type.bNetworkFolder && !type.bLocalFolder && !type.bOtherFolder;
    return QString::fromLatin1(networkOnly ? MissingFileText::kNetFolderNotExist
                                           : MissingFileText::kLocalFileNotExist);
}

int QVHFileListCommonCtl::getNoExistFolderType(const QVariantMap& selData) {
    const auto folder = stringOf(selData, Key::contentFolderKey);
    return folder ? commandContext().folderKindOf(*folder) : -1;
}

void QVHFileListCommonCtl::fileNotExist_showErrorMessage(const FileNotExistType& fileNotExistType) {
    commandContext().showNotice(fileNotExistMessageKey(fileNotExistType));
}

// A record adds at most one missing path, because its first missing page ends the scan: with pages
// two and three gone, just page two is listed. An existing record without an id lands in neither
// list. An empty list is returned as nullopt, so a caller can test the optional alone.
std::pair<std::optional<QStringList>, std::optional<QStringList>>
QVHFileListCommonCtl::getSelFilesNotFoundPathAndIds(const QVariantList& arrSelectedFiles) {
    const auto& exists = commandContext().fileExists;
    QStringList notFound, found;
    for (const QVariant& item : arrSelectedFiles) {
        const QVariantMap record = recordOf(item);
        const auto id = stringOf(record, Key::objectIdKey);
        if (const auto pages = pagesOf(record)) {
            bool complete = true;
            for (const QVariant& page : *pages) {
                const auto path = QVHContentRecords::getFilePath(recordOf(page));
                if (!path) {
                    complete = false; // counted nowhere
                    break;
                }
                if (!exists(*path)) {
                    notFound << *path;
                    complete = false;
                    break;
                }
            }
            if (complete && id) found << *id;
            continue;
        }
        const auto path = QVHContentRecords::getFilePath(record);
        if (!path) continue;
        if (!exists(*path))
            notFound << *path;
        else if (id)
            found << *id;
    }
    return {notFound.isEmpty() ? std::nullopt : std::optional(notFound),
            found.isEmpty() ? std::nullopt : std::optional(found)};
}

// A missing page empties the whole result, while a page without a path is merely skipped. The Open
// With builder reads an empty result as a sign to look up applications by type instead.
QStringList QVHFileListCommonCtl::getSlectedFilePathForOpen(const QVariantMap& selData) {
    const auto& exists = commandContext().fileExists;
    if (const auto pages = pagesOf(selData)) {
        QStringList paths;
        for (const QVariant& page : *pages) {
            const auto path = QVHContentRecords::getFilePath(recordOf(page));
            if (!path) continue;
            if (!exists(*path)) return {};
            paths << *path;
        }
        return paths;
    }
    const auto path = QVHContentRecords::getFilePath(selData);
    if (!path || !exists(*path)) return {};
    return {*path};
}

// Records without a readable file type are passed over, and a JPEG collection may lack a path of
// its own.
bool QVHFileListCommonCtl::isHasTransferDataNoActualFile(const QVariantList& arrSelectedFiles) {
    for (const QVariant& item : arrSelectedFiles) {
        const QVariantMap record = recordOf(item);
        const auto fileType = asInteger(record.value(QLatin1String(Key::fileTypeKey)));
        if (fileType && *fileType != kFileTypeJpegCollection && !QVHContentRecords::getFilePath(record))
            return true;
    }
    return false;
}

bool QVHFileListCommonCtl::isSelectedFilesHasFileInNetWork(const QVariantList& arrSelectedFiles) {
    for (const QVariant& item : arrSelectedFiles)
        if (getNoExistFolderType(recordOf(item)) == 1) return true;
    return false;
}

bool QVHFileListCommonCtl::isSelectedFilesHasFileNotInDirectoryView(const QVariantList& arrSelectedFiles) {
    if (checkFolderType().bFolder || arrSelectedFiles.isEmpty()) return false;
    for (const QVariant& item : arrSelectedFiles) {
        const auto folder = stringOf(recordOf(item), Key::contentFolderKey);
        if (!folder || folder->isEmpty()) return true;
    }
    return false;
}

bool QVHFileListCommonCtl::validateBeforeRevealInFinder(const QVariantList& arrSelectedFiles) {
    // The size test has to come before first() below, which needs a non-empty list.
    if (getSelectedFilesTypeFlag(arrSelectedFiles).bNoFilePath || checkFolderType().bInTrash ||
        arrSelectedFiles.size() != 1 || isHasAIOcrContent(arrSelectedFiles))
        return false;
    return commandContext().contentFileExisted(recordOf(arrSelectedFiles.first()));
}

} // namespace qv::dazu
