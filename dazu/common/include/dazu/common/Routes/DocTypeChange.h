#pragma once

// Changing the document type of contents selected in the content list, the summary and thumbnail
// views or the metadata panel: one call on the GUI thread starts the whole change.
//
// The contents are checked on a worker first (behind the busy sheet when that takes a while): the
// confirmation says whether the change sends them through the cloud AI recognition or loses AI
// results they have. After Yes, contents whose files cannot be changed in place are reported
// instead; otherwise the change runs behind the shared progress sheet with Cancel, and its outcome
// becomes a store update, the carried-over selection, or one error sheet. "DocTypeChangeFail" is
// posted once for every change that is refused, declined or fails, and the progress sheet always
// ends, so the main window is usable again.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace qv::dazu {

// Keys of the driver's replies and progress reports.
namespace DocTypeChangeReplyKey {
inline constexpr char ERROR_CODE[] = "ERROR_CODE";
inline constexpr char Results[] = "Results";
inline constexpr char OldContent[] = "OldContent";
inline constexpr char NewContents[] = "NewContents";
inline constexpr char TotalCount[] = "TotalCount";
inline constexpr char CompletedCount[] = "CompletedCount";
} // namespace DocTypeChangeReplyKey

// Standard user defaults the change carries over to the new contents.
namespace DocTypeChangeDefaultsKey {
inline constexpr char ScanDataObjectIds[] = "ScanDataObjectIds";
inline constexpr char SelectedContens[] = "SelectedContens";
} // namespace DocTypeChangeDefaultsKey

// The driver of the change as this side uses it: the type-change library's driver by default.
class DocTypeChangeDriver {
public:
    using Block = std::function<void(const QVariantMap&)>;
    using RespondCancel = std::function<void(bool)>;
    virtual ~DocTypeChangeDriver() = default;
    // Blocks until the change has started (true) or was refused; never called on the GUI thread.
    virtual bool changeContents(const QStringList& contentIDs, qint64 toType) = 0;
    virtual void requestCancel() = 0;
    virtual void cancelOperation(bool isCancel) = 0;
};

// What the change asks of the content list; each answer can be replaced (the content list installs
// its own, tests theirs).
struct DocTypeChangeHooks {
    // A scan-to application is editing one of the contents (default: asks the engine about their
    // content ids while a scan runs).
    std::function<bool(const QVariantList& files)> isContainScanToFiles;
    // The folder access of the contents is granted (default: always; there is no such grant here).
    std::function<bool(const QVariantList& files)> checkOS1015ContentAccess;
    // How long the checks may take before the busy sheet shows (default 300 ms).
    int busyDelayMs = 300;
    // Makes the driver of one change from its reply, progress and cancel-answer blocks.
    std::function<std::shared_ptr<DocTypeChangeDriver>(DocTypeChangeDriver::Block communicate,
                                                       DocTypeChangeDriver::Block progress,
                                                       DocTypeChangeDriver::RespondCancel respondCancel)>
        makeDriver;
};
DocTypeChangeHooks& docTypeChangeHooks();
void resetDocTypeChangeHooks();

// `window`: where the confirmation opens; `files`: the selected content records; `toType`: the
// store document type (document 1, photo 2, card 3, receipt 4). GUI thread.
void docTypeChange(QWidget* window, const QVariantList& files, qint64 toType);

// What the change learns of the contents once the user has confirmed: the raw-data number of each
// content id, the content ids in selection order, whether every content's files can be changed in
// place, and the contents the report names. A content whose id could not name a folder is
// inaccessible without its files being looked at. Stops early when `stop` is set.
struct DocTypeChangeAccess {
    QVariantMap rawMap;
    QStringList contentIds;
    bool allAccessible = true;
    QVariantList inaccessible;
};
DocTypeChangeAccess checkDocTypeChangeAccess(const QVariantList& files,
                                             const std::atomic<bool>* stop = nullptr);

// The error code of the inaccessible-files report: 39 when some contents, all in folders of kind
// 0, are inaccessible; 40 when all are, when both kinds occur, or when none is; 42 for kind 1 only.
// `inaccessible`: the inaccessible records; `total`: the selection's size.
int docTypeChangeAccessErrorCode(const QVariantList& inaccessible, qsizetype total);

// Old object ids replaced by new ones in a stored id list, each occurrence where the walk meets it.
QStringList replaceChangedObjectIds(const QStringList& stored,
                                    const QList<std::pair<QString, QStringList>>& pairs);

} // namespace qv::dazu
