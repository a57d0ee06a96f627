#pragma once
// The action creators of the Files slice: the content search, the change notices that fold into
// the list, emptying, and the data-sync list.

#include "dazu/state/Models.h"
#include "dazu/state/QueryContentsController.h"
#include "dazu/state/TaskErrors.h"

#include "dazu/ActionVocabulary.h"

#include "QVReduxKit/Action.h"

#include <QDateTime>

#include <functional>
#include <mutex>
#include <optional>

namespace qv::dazu {

struct QVFileActionCreator {
    // Guards the session id, the search-update date, the data-sync filter and the last data-sync
    // request's id.
    static std::recursive_mutex& locker();
    // The moment the current search was prepared; notices built before it are stale.
    static std::optional<QDateTime> searchUpdateDate();
    static void setSearchUpdateDate(std::optional<QDateTime> date);
    // The session of the last request a file action creator sent.
    static QString sessionID();
    static void setLastSessionID(const QString& sessionID);
    static QVariantMap syncFilterInfo();
    static QString lastSyncGetFilesID();
    // The running search's controller (main thread only).
    static std::shared_ptr<QVQueryContentsController> queryContentsController();

    // The search: prepares the predicate (sort from the user defaults when it has none, the
    // favourites condition, the batch size of the layout), stamps the search-update date and
    // returns the promise action whose promise runs the search on the main thread.
    static redux::ActionPtr searchFiles(db::QVContentQueryPredicate searchPredicate,
                                        searchWhereType whereType);
    // Cancels the running search: the engine is asked to cancel its last request.
    static void cancelSearch();
    static QStringList filterAIResults(const QStringList& results, const QVariantList& contents);

    static redux::ActionPtr registerWithUpdateFolder(const QVariant& data, bool bfrommove);
    static redux::ActionPtr extAppUpdate(const QVariant& data);
    static redux::ActionPtr registerNotice(const QVariant& data);
    static redux::ActionPtr updateOCRFinished(const QVariant& data);
    static redux::ActionPtr updateStatus(const QVariant& data);
    static redux::ActionPtr emptyfilesstate();

    // File operations. Each sends one request, relays its progress (stamped with that request's own
    // session id) and settles from the reply with the change set filtered by the current search.
    static redux::ActionPtr add(const QStringList& paths, const QString& folderID, const QList<int>& option);
    static redux::ActionPtr move(const QStringList& ids, const QString& folderID, const QList<int>& option);
    static redux::ActionPtr copy(const QStringList& ids, const QString& folderID, const QList<int>& option);
    static redux::ActionPtr remove(const QStringList& ids, std::optional<bool> bDelSyncFiles);
    static redux::ActionPtr removetrash(const QStringList& ids);
    static redux::ActionPtr rename(const QString& id, const QString& title);
    static redux::ActionPtr back(const QStringList& ids, const QList<int>& option);
    static redux::ActionPtr favorite(const QStringList& ids, bool isfavorite);
    static redux::ActionPtr dataSync(const QStringList& ids, bool bdataSync);
    // Sessions whose task errors are not to be shown (an import's error only).
    static void addNotShownErrorSession(const QString& sessionID);

    // The data-sync list with the filter and sort of `request`; a reply to an earlier request is
    // dropped.
    static redux::ActionPtr getSyncFiles(const QVariantMap& request, searchWhereType whereType);
    static bool syncHasSearchInfo();
    // Removes synchronised data; settles with {"deleted": the removed contents}.
    static redux::ActionPtr removeSyncFiles(const QVariantList& files);

    // Content edits. Each settles from the engine's reply with the change set filtered by the current
    // search (and, for the metadata edit and re-recognition, the option lists the reply brings), then
    // reloads the option lists.
    static redux::ActionPtr TypeChange(const QStringList& contentIDs, bool isInvoice);
    // Refused while a scan-to application edits the contents (unless it is a tag edit). The callback
    // runs once the edit is settled, on the bus's queue; not when the edit is refused.
    static redux::ActionPtr editMeta(
        const QStringList& objectIDs, const QVariantMap& metaInfo, QVHMETAINFO_RESULT_SOURCE resultSource,
        std::function<void()> didFinishedTask = [] {});
    static redux::ActionPtr reRecognise(const QStringList& objectIDs, int recogniselanguage, int type,
                                        bool bDoSearchablePDF, int ombraOCR);
};

} // namespace qv::dazu
