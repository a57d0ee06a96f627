#pragma once
// The records of the main window's store slices and the vocabulary they share.

#include "dazu/state/ListDelta.h"
#include "dazu/state/StoreChangeKeys.h"

#include "QVDBManager/ContentQuery.h"

#include <QDateTime>
#include <QMetaType>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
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
inline constexpr const char* Inserted = NSInsertedObjectsKey;
inline constexpr const char* Updated = NSUpdatedObjectsKey;
inline constexpr const char* Deleted = NSDeletedObjectsKey;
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
    QDateTime latestChangeDate = QDateTime::currentDateTime();
    QStringList AIresults;
    bool isNeedSorted = false;
    bool isSorted = false;
    QSet<QString> existMOIDs;
    // Grows with every change of the list, so that two changes within one tick of the clock still
    // tell apart.
    quint64 revision = 0;
    // The places of the list that the change which made it replaced, when it replaced records only;
    // absent (or describing another list) when the change is not known place by place.
    std::shared_ptr<const QVHListDelta> replaced;
    bool operator==(const QVFilesModel&) const = default;
};
// Stamps a change of the slice's list: the date and the revision. Places told for a list it no longer
// holds are let go.
inline void markFilesChanged(QVFilesModel& m) {
    m.latestChangeDate = QDateTime::currentDateTime();
    ++m.revision;
    if (m.replaced && m.replaced->after.constData() != m.filesModel.constData()) m.replaced.reset();
}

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

// What a recovery button runs: it gets the session id of the alert's task.
using RecoveryAttempter = std::function<void(const std::optional<QString>& sessionID)>;
// The recovery callbacks of an error's buttons, in button order. Two lists are equal only when they
// are the same list.
struct QVHRecoveryAttempters {
    std::shared_ptr<const QList<RecoveryAttempter>> list;
    qsizetype size() const { return list ? list->size() : 0; }
    bool operator==(const QVHRecoveryAttempters& o) const { return list == o.list; }
};

// Keys of an error's information map.
namespace ErrorInfoKey {
inline constexpr char NSLocalizedDescriptionKey[] = "localizedDescription";
inline constexpr char NSLocalizedRecoveryOptionsErrorKey[] = "localizedRecoveryOptions";
inline constexpr char NSRecoveryAttempterErrorKey[] = "recoveryAttempter";
} // namespace ErrorInfoKey

// A task error of the home application: domain "Quvindra Zove Main", code 0, and the information
// map (message, button titles, recovery callbacks as a QVHRecoveryAttempters).
class QVHError {
public:
    static constexpr char kDomain[] = "Quvindra Zove Main";
    QVHError() = default;
    explicit QVHError(QVariantMap userInfo) : userInfo_(std::move(userInfo)) {}
    QString domain() const { return QLatin1String(kDomain); }
    int code() const { return 0; }
    const QVariantMap& userInfo() const { return userInfo_; }
    QString localizedDescription() const;
    QStringList localizedRecoveryOptions() const;
    // Runs the callback of button `index` (0-based) with the session id; false when there is none.
    bool attemptRecovery(qsizetype index, const std::optional<QString>& sessionID) const;
    // Equal errors hold equal information.
    bool operator==(const QVHError& o) const { return userInfo_ == o.userInfo_; }
    // One error object: copies of one construction are the same object, another construction is
    // another, whatever it holds.
    bool isSameObject(const QVHError& o) const { return identity_ == o.identity_; }

private:
    QVariantMap userInfo_;
    std::shared_ptr<const char> identity_ = std::make_shared<const char>('\0');
};

// The error the main window is to show next.
struct QVHErrorInfo {
    // The alert presenter's styles, in its order.
    enum class AlertStyle { warning, informational, critical };
    // The window to show the alert on; a closed window reads as none.
    QPointer<QObject> parwindow;
    // Absent in the initial record.
    std::optional<QVHError> error;
    // The task error code the record was made from (0 for a failed send); for logs and tests.
    int errorCode = 0;
    QString sessionID;
    AlertStyle alertStyle = AlertStyle::informational;
    bool operator==(const QVHErrorInfo& o) const {
        return parwindow.data() == o.parwindow.data() && error == o.error && errorCode == o.errorCode &&
               sessionID == o.sessionID && alertStyle == o.alertStyle;
    }
};

// Typed reads of a slice out of a state dictionary: in place (null unless the slice holds a T), or
// as a copy.
template <class T> const T* sliceIn(const QVariantMap& state, const QString& key) {
    auto it = state.constFind(key);
    if (it == state.constEnd() || it->metaType() != QMetaType::fromType<T>()) return nullptr;
    return static_cast<const T*>(it->constData());
}
template <class T> std::optional<T> sliceAs(const QVariantMap& state, const QString& key) {
    if (const T* slice = sliceIn<T>(state, key)) return *slice;
    return std::nullopt;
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
Q_DECLARE_METATYPE(qv::dazu::QVHRecoveryAttempters)
