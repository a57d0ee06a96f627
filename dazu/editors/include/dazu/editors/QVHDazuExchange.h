#pragma once

// The home application's side of the exchange records handed to the suite's editors: records made
// from the registration engine's content dictionaries, the check whether a content's file still
// matches what its scan left in its managed folder, the operations a content allows, the checks run
// before an editor is launched, and the register dictionaries made from an editor's result.

#include "QVDBManager/Constants.h"
#include "QVHExchangeData/QVHExchangeDataError.h"
#include "QVHExchangeData/QVHSendInfo.h"

#include <QUrl>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace qv::dazu {

enum class QVHCropMode : int {
    singleCrop = 0,
    multiCrop = 1,
    bookCorrectNoSplit = 2,
    bookCorrectLeftRightSplit = 3,
    bookCorrectRightLeftSplit = 4,
    cutPaper = 5,
};
std::optional<QVHCropMode> cropModeFromRawValue(qint64 raw);
// The value as a list whose elements are all dictionaries, or none.
std::optional<QVariantList> asListOfDictionaries(const QVariant& value);
inline constexpr char kCropModeKeyName[] = "Crop Mode";

// File records from content dictionaries.
struct QVHFileInfoFromDazu {
    // Always a record; its URL from "fullPath", else the file a "bookmarkPath" bookmark points to.
    static QVHFileInfoRef initFromDazu(const QVariantMap& dazu);
    // Each refreshed from disk; throws `required` with the record that has no URL.
    static std::vector<QVHFileInfoRef> subFileInfos(const QVariantList& dazu);
    static std::optional<QUrl> fileURL(const QString& bookmarkPath);
    static std::optional<QUrl> fileURLOfDazu(const QVariantMap& dazu);
};

struct QVHContentInfoFromDazu {
    // None when a required entry is missing or of another kind.
    static QVHContentInfoRef initFromDazu(const QVariantMap& dazu);
    static std::vector<QVHContentInfoRef> contentInfos(const QVariantList& dazu);
    // Shallow, without hidden entries; throws the listing error (kind fileManager).
    static QList<QUrl> contentsOfDirectory(const QUrl& folder);
    // True when the file changed or that cannot be verified.
    static bool checkFileChanged(const QVariantMap& dazu);
    static std::optional<qv::db::QVOperations> qvOperations(const QVariantMap& dazu);
};

// The checks before an editor is launched and the register dictionaries of its result.
struct QVHSendInfoEditing {
    static void validateForMergePages(const QVHSendInfo& sendInfo);
    static void validateEditJpegCollection(const QVHSendInfo& sendInfo);
    static void validateRemoveNewsBackgroundColor(const QVHSendInfo& sendInfo);
    static void validateCurveMend(const QVHSendInfo& sendInfo);
    static QVariantMap makeRegisterInfo(const QVHSendInfo& sendInfo, const QVHContentInfo& forMergeResult);
    static QVariantMap makeJpegCollectionEditRegisterInfo(const QVHSendInfo& sendInfo,
                                                          const QVHContentInfo& with);
    // Removes the temporary save folder; false only when that failed. Refuses (false) a folder outside
    // the per-user editor folder once links are followed.
    static bool cleanTmpSaveFolder(const QVHSendInfo& sendInfo);
    // The folder every send-info's working folder is made in (created, 0700).
    static QString editorWorkRoot();
    // A send-info for the contents with a new private working folder; none when none of it can be made.
    static QVHSendInfoRef makeSendInfo(const QVariantList& contents, const QVHAppInfoRef& to);
    // The raw-data folder of a content id; none for an id that is not one path component.
    static std::optional<QString> rawDataFolder(const QString& contentId);
};

} // namespace qv::dazu
