#pragma once
// The records of the main window's store slices and the vocabulary they share.

#include "QVDBManager/ContentQuery.h"

#include <QDateTime>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qv::dazu {

// Slice keys of the main-window store.
namespace SliceKey {
inline constexpr char Files[] = "Files";
inline constexpr char SearchDic[] = "SearchDic";
inline constexpr char ScanState[] = "ScanState";
inline constexpr char Error[] = "Error";
inline constexpr char ExtAppList[] = "ExtAppList";
inline constexpr char SearchCandidates[] = "SearchCandidates";
} // namespace SliceKey

// Keys of a change set (the store's save-notification form).
namespace ChangeKey {
inline constexpr char Inserted[] = "inserted";
inline constexpr char Updated[] = "updated";
inline constexpr char Deleted[] = "deleted";
} // namespace ChangeKey

// Keys of the registration engine's replies as the state layer reads them.
namespace ReplyKey {
inline constexpr char ErrorCode[] = "ERROR_CODE";
inline constexpr char SessionID[] = "SESSIONID";
inline constexpr char Files[] = "FILES";
inline constexpr char AIContentIDs[] = "AICONTENTIDS";
inline constexpr char MetaInfos[] = "METAINFOS";
} // namespace ReplyKey

// User defaults the state layer reads or writes.
namespace DefaultsKey {
inline constexpr char SelectedContents[] = "SelectedContens";
inline constexpr char ScanDataObjectIds[] = "ScanDataObjectIds";
inline constexpr char AscendingTag[] = "ascendingTag";
inline constexpr char SortInfos[] = "arrSortInfos";
inline constexpr char SortKey[] = "SortKey";
inline constexpr char DisplayFavorites[] = "isDisplayFavoriteFiles";
inline constexpr char IsDataSync[] = "isDataSync";
inline constexpr char IsCloud[] = "isQcloud";
inline constexpr char ViewModeTag[] = "currentViewModeTag";
} // namespace DefaultsKey

// Task error codes the state layer raises itself.
inline constexpr int QVH_UI_OtherError = 61;

// The Files slice.
struct QVFilesModel {
    QVariantList filesModel;
    bool isfetching = false;
    bool isSearching = false;
    bool isShowProgress = false;
    QString strUpdateWithActionType;
    QVariantMap progressInfo;
    QDateTime latestChangeDate;
    QStringList AIresults;
    bool isNeedSorted = false;
    bool isSorted = false;
    QSet<QString> existMOIDs;
    bool operator==(const QVFilesModel&) const = default;
};

// One option-kind slice.
struct QVMetasModel {
    QVariantList _info;
    bool isfetching = false;
    quint64 _dataVersion = 0;
    bool operator==(const QVMetasModel&) const = default;
};

// Where a search or list load was started.
enum class searchWhereType {
    sidebar = 1,
    searchbar = 2,
    toolbarfavorite = 3,
    toolbarmodechange = 4,
    toolbarsort = 5,
    toolbarnotice = 6,
    toolbarupdate = 7,
    sidebarchange = 8,
};
std::optional<searchWhereType> searchWhereTypeFromRaw(int raw);

// The current search, kept under "SearchDic" / "searchDic".
struct QVHSearchDataModel {
    std::optional<db::QVContentQueryPredicate> queryPredicate;
    searchWhereType whereType = searchWhereType::sidebar;
    bool operator==(const QVHSearchDataModel&) const = default;
};

// The outside-application list.
struct QVHExtAppListModel {
    QVariantMap common;
    QVariantMap setting;
    bool operator==(const QVHExtAppListModel&) const = default;
};

// The error the main window is to show next. The window is an opaque handle here.
struct QVHErrorInfo {
    enum class AlertStyle { warning, informational, critical };
    QVariant parwindow;
    // The error's information: the message under "localizedDescription", the button titles under
    // "localizedRecoveryOptions"; absent in the initial record.
    std::optional<QVariantMap> error;
    int errorCode = 0;
    QString sessionID;
    AlertStyle alertStyle = AlertStyle::informational;
    bool operator==(const QVHErrorInfo&) const = default;
};

// Typed reads of a slice out of a state dictionary.
template <class T> std::optional<T> sliceAs(const QVariantMap& state, const QString& key) {
    auto it = state.constFind(key);
    if (it == state.constEnd() || !it->canConvert<T>() || it->metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return it->value<T>();
}

// Shape checks used by every reducer.
std::optional<QVariantMap> asStringMap(const QVariant& v);
// A list whose every element is a string-keyed dictionary.
std::optional<QVariantList> asListOfMaps(const QVariant& v);
std::optional<QStringList> asStringList(const QVariant& v);
// An integer (not a text or a boolean that converts).
std::optional<qint64> asInteger(const QVariant& v);

} // namespace qv::dazu

Q_DECLARE_METATYPE(qv::dazu::QVFilesModel)
Q_DECLARE_METATYPE(qv::dazu::QVMetasModel)
Q_DECLARE_METATYPE(qv::dazu::QVHSearchDataModel)
Q_DECLARE_METATYPE(qv::dazu::QVHExtAppListModel)
Q_DECLARE_METATYPE(qv::dazu::QVHErrorInfo)
