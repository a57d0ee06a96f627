#pragma once

// The few store look-ups and changes the engine's shell makes: the recorded home folder and
// whether an identifier names a stored content. Every call answers "none" or false when the store
// cannot be opened.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "register/files/FileUtility.h"

#include "OCRInfo.h"

#include <QVariantList>
#include <QVariantMap>

namespace qv::reg {

struct RawDataInfo;

class DBController {
public:
    // The home folder recorded in the store, as a path.
    static std::optional<QString> getDazuFolderPath();
    // Records `path` as the home folder; false when the store refused.
    static bool createDazuFolder(const QString& path);
    // True when the object identifier names a stored content.
    static bool isContentObjID(const QString& objID);
    // True when the folder is recorded as a user folder.
    static bool isUserFolderAdded(const QString& folderPath);
    // The identifiers of the trashed contents that belong to no collection, in fetch order; none
    // when there are none.
    static std::optional<QStringList> getAllObjIDsInTrash();

    // Facts of the content with the identifier, for its recognition; empty or none when there is
    // no such content.
    // The stored files in page order: the page files of a collection, else the content's file.
    static QStringList getFullPathsByContentID(const QString& contentID);
    static std::optional<QString> getScanDataPathByContentID(const QString& contentID);
    static std::optional<QDateTime> getScanDateByContentID(const QString& contentID);
    static std::optional<QString> getTitleByContentID(const QString& contentID);
    static std::optional<QString> getExtAppPathByContentID(const QString& contentID);
    static std::optional<int64_t> getProcessStatusByContentID(const QString& contentID);
    // The content's page count; 0 when unknown.
    static int64_t getTotalPagesByContentID(const QString& contentID);

    // The store's view of the folder at the path, for free names: the files of its contents that
    // are not in the trash (a collection's page files), by title, then its sub-folders not in the
    // trash. Empty when no folder is recorded there or the store is not open; throws when the
    // store fails.
    static RegisteredFolderItems getRegisteredFilePathsInFolder(const QString& folderPath);
    // The file names of those contents and the names of those sub-folders; throws as above.
    static QStringList getRegisteredFileNamesInFolder(const QString& folderPath);
    // True when a folder is recorded at the path.
    static bool isFolderInDB(const QString& pathInDB);
    // The index paths (file URLs) of the root folders: those without a parent that are no alias;
    // none when the store cannot be read.
    static std::optional<QStringList> getRootFolderURLs();
    // The raw-data records of every content, by content id: each file's path below the raw-data
    // folder ("AB/ABCD/<sheet>-<side>.raw") and its date; none when the store cannot be read.
    static std::optional<QHash<QString, std::vector<RawDataInfo>>> getRawDataDic();
    // Deletes the raw-data records of the content; false when the store refused.
    static bool deleteContentRawDataBy(const QString& contentID);
    // The recognition entries of the contents outside the trash whose summary or metadata
    // recognition is under way (an earlier run ended before it); empty when none or the store
    // cannot be read.
    static std::vector<OCRInfoPtr> getAllOCRingContentOCRInfos();
    // The contents outside the trash, and outside any collection, whose cloud recognition is under
    // way, as the user interface reads them; none when the store cannot be read.
    static std::optional<QVariantList> getDatasInAIOCR();
    // Ends the cloud recognition of the contents as failed: the error flags become the default
    // error and the process status loses the cloud step (finished when nothing is left). The saved
    // changes as the user interface reads them; none when nothing was saved or the store failed.
    static std::optional<QVariantMap> reSetAIContentStatus(const QStringList& contentIDs);
    // Hands these look-ups and the recorded home and root folders to the file layer.
    static void installStoreNameLookups();
};

} // namespace qv::reg
