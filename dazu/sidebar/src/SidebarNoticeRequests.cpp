// The sidebar's answers to requests of other views that name contents: select the recent scans or
// the history period of a notice's contents, or This PC, with those contents selected in the list;
// and the messages about contents that no longer exist.
#include "dazu/sidebar/QVHSidebarViewCtl.h"

#include "SidebarMessages.h"
#include "SidebarReads.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/AlertofHelp.h"
#include "dazu/common/QVHActionHelper.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/state/ChangeFilter.h"
#include "dazu/state/QVFolderDataManager.h"
#include "dazu/state/Restricted.h"
#include "dazu/state/TaskErrors.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDBManager/SearchKinds.h"

#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/OutlineAdapter.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace qv::dazu {

namespace {

using K = QVSidebarItemType;
namespace Key = QVSidebarItemKey;
namespace D = SidebarDefaultsKey;
using db::DateSearchKind;
using sidebarreads::key;

// Positions in the top level of vm.sidebarTree. The two groups are reached by row, not by id, so
// inserting or reordering top-level rows means changing these constants too.
constexpr qsizetype kThisPCRow = 1;
constexpr qsizetype kHistoryRow = 7;
constexpr int kRetryDelayMs = 500;

namespace Note {
constexpr char objectIds[] = "objectIds";
constexpr char contentIds[] = "contentIds";
constexpr char shouldCheckFiles[] = "shouldCheckFiles";
constexpr char showSyncedContentInPC[] = "showSyncedContentInPC";
constexpr char SelInRecentlyScan[] = "SelInRecentlyScan";
constexpr char SelInThisPCFolder[] = "SelInThisPCFolder";
constexpr char BackToShowNoticeView[] = "BackToShowNoticeView";
constexpr char CloseNoticeView[] = "CloseNoticeView";
constexpr const char* object = kNotificationObjectKey;
} // namespace Note

// One element of another type rejects the whole list rather than being skipped: {"a", 5} gives
// nullopt, not {"a"}. An empty list is still a value, distinct from nullopt.
std::optional<QStringList> stringList(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList) return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant& v : value.toList()) {
        if (v.typeId() != QMetaType::QString) return std::nullopt;
        out << v.toString();
    }
    return out;
}

// The stored type is checked first because QVariant::toString() would turn a number into text;
// here a number reads as absent.
std::optional<QString> textOf(const QVariantMap& content, const char* k) {
    const QVariant v = content.value(QLatin1String(k));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// An error sheet stands on the main window, or a modal window is up: requests are dropped.
bool isBlocked() {
    if (QApplication::activeModalWidget()) return true;
    QWidget* errWindow =
        QVHErrorRegister::mainWindowLookup() ? QVHErrorRegister::mainWindowLookup()() : nullptr;
    return errWindow && !appkit::SheetRegistry::shared().sheets(errWindow).isEmpty();
}

// One content search waited for in the application's modal wait; the reply's contents, none for a
// failure (a bus error, a code other than 0, no "FILES").
struct SearchWait {
    std::mutex mutex;
    bool over = false;
    // Ends the modal wait unless it is already over. QVHActionHelper::leave() takes nothing that
    // ties it to one wait, so a reply arriving after the bound must not call it. The mutex covers
    // both the test and the call, so searchAndWait can't set over between them.
    void leave() {
        std::lock_guard lock(mutex);
        if (!over) QVHActionHelper::leave();
    }
};

// The bound limits the wait, not the reply: a reply that comes after boundMs still reaches
// onFiles, and just its leave is suppressed. Callbacks must therefore own what they capture, and
// the ones here pass their work on views to the main queue.
void searchAndWait(const db::QVContentQueryPredicate& query, int boundMs,
                   std::function<void(const QVariantList& files)> onFiles) {
    // Shared, because the reply and error handlers can outlive this call once the bound has
    // passed.
    auto wait = std::make_shared<SearchWait>();
    QVHActionHelper::runBackgroundTaskAndWait(
        [wait, dictionary = query.asDictionary(), onFiles = std::move(onFiles)] {
            qvCommunicateClient().searchFiles(
                dictionary, std::nullopt,
                [wait, onFiles](const QVariantMap& reply) {
                    const auto code = integerValue(reply.value(QStringLiteral("ERROR_CODE")));
                    const QVariant files = reply.value(QStringLiteral("FILES"));
                    if (code == 0 && files.typeId() == QMetaType::QVariantList) onFiles(files.toList());
                    wait->leave();
                },
                [wait](const QVXPCError& error) {
                    if (error.code != 0) wait->leave();
                });
        },
        boundMs);
    std::lock_guard lock(wait->mutex);
    wait->over = true;
}

} // namespace

namespace sidebarmessages {

// Sends the message through the shared store instead of opening a sheet itself. textKey serves
// only the log lines. An empty onOK leaves the actions empty, so OK has nothing to run. Without a
// store, or when the dispatch throws, the message is dropped with a log line and the caller is not
// told.
void dispatchMessage(const char* textKey, const QString& text, const QString& okTitle,
                     const RecoveryAttempter& onOK) {
    QList<RecoveryAttempter> actions;
    if (onOK) actions << onOK;
    QVHErrorInfo info;
    info.parwindow = contentMainWindow();
    info.error = QVHError(getuserInfobystring(text, {okTitle}, actions));
    info.alertStyle = QVHErrorInfo::AlertStyle::informational;
    auto store = redux::QVStore::shared();
    if (!store) {
        QVLOG_INFO("no store to show %s", textKey);
        return;
    }
    try {
        store->dispatch(QVHErrorActionCreator::setError(info));
    } catch (...) {
        QVLOG_INFO("the message %s could not be dispatched", textKey);
    }
}

} // namespace sidebarmessages

// ---- recent scans and history periods ----

void QVHSidebarViewCtl::shouldSelectRecentScanItem(const Notification& notification) {
    QV_ASSERT_GUI_THREAD();
    if (isBlocked()) return;
    // Object ids win. Content ids are read only when the object ids are missing or malformed; an
    // empty but well-formed objectIds list still counts as given.
    const auto objectIDs = stringList(notification.userInfo.value(key(Note::objectIds)));
    const auto contentIDs =
        objectIDs ? std::nullopt : stringList(notification.userInfo.value(key(Note::contentIds)));
    if (!objectIDs && !contentIDs) return;
    const QStringList ids = objectIDs ? *objectIDs : *contentIDs;
    const bool check = notification.userInfo.value(key(Note::shouldCheckFiles)).typeId() == QMetaType::Bool &&
                       notification.userInfo.value(key(Note::shouldCheckFiles)).toBool();
    // Contents asked for by content id are looked up by those ids; object ids among every scan.
    const auto query = objectIDs ? db::QVContentQueryPredicate::queryAllScan()
                                 : db::QVContentQueryPredicate::queryByContentIDs(ids);
    // The handler may run after this object is gone, so it carries a QPointer and tests it in the
    // blocks queued to the main queue.
    QPointer<QVHSidebarViewCtl> self(this);
    searchAndWait(query, requestWaitBoundMs, [self, ids, check](const QVariantList& files) {
        const RequestedContents found = findRequestedContents(ids, files);
        const QStringList& foundIDs = found.objectIDs;
        const QVariantList& foundContents = found.contents;
        const QList<QDateTime>& dates = found.scanDates;
        // With the check on, finding nothing brings up the message, and finding something leads to
        // the period of the scan dates. With the check off, the recent scans are selected with
        // whatever was found, even an empty list.
        if (check && foundIDs.isEmpty()) {
            mainQueueAsync([self] {
                if (self) self->filesNotExistMessage();
            });
        } else if (check) {
            mainQueueAsync([self, foundIDs, foundContents, dates] {
                if (self) self->selectHistoryItem(foundIDs, historyPeriodForDates(dates), foundContents);
            });
        } else {
            mainQueueAsync([self, foundIDs] {
                if (self) self->selectRecentlyScanItem(foundIDs);
            });
        }
    });
}

// Matches each requested id both as a content id and as an object id. Results follow the order of
// ids, not of the reply. The three lists aren't parallel: a content without a text object id goes
// into contents but not objectIDs, and an id matched just as an object id brings neither a content
// nor a scan date.
QVHSidebarViewCtl::RequestedContents QVHSidebarViewCtl::findRequestedContents(const QStringList& ids,
                                                                              const QVariantList& files) {
    // The positions of each requested id, then one pass over the reply that looks every content up
    // among them.
    QHash<QString, QList<qsizetype>> wanted;
    // A repeated id keeps each of its positions: for {a, b, a}, wanted[a] is {0, 2}, so one
    // content fills both places.
    for (qsizetype i = 0; i < ids.size(); ++i)
        wanted[ids[i]] << i;
    // Pointers into the maps held by files, to spare copying them. They stay valid because files
    // is not changed while this function runs.
    std::vector<const QVariantMap*> byContent(ids.size(), nullptr);
    std::vector<bool> byObject(ids.size(), false);
    const QString contentKey = QLatin1String(db::ItemKey::Text::contentIdKey);
    const QString objectKey = QLatin1String(db::ItemKey::Text::objectIdKey);
    for (const QVariant& v : files) {
        if (v.typeId() != QMetaType::QVariantMap) continue;
        const auto* content = static_cast<const QVariantMap*>(v.constData());
        const QVariant contentID = content->value(contentKey);
        // The first content in the reply with a given content id wins; later ones don't replace
        // it.
        if (contentID.typeId() == QMetaType::QString)
            if (const auto at = wanted.constFind(contentID.toString()); at != wanted.constEnd())
                for (qsizetype i : *at)
                    if (!byContent[i]) byContent[i] = content;
        const QVariant objectID = content->value(objectKey);
        if (objectID.typeId() == QMetaType::QString)
            if (const auto at = wanted.constFind(objectID.toString()); at != wanted.constEnd())
                for (qsizetype i : *at)
                    byObject[i] = true;
    }
    RequestedContents found;
    // One flat key, the two names joined by a dot, not a lookup in a nested map.
    const QString datePath = QLatin1String(db::ItemKey::Text::scanInfoKey) + u'.' +
                             QLatin1String(db::ItemKey::Text::scanInfoCreateDateKey);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        if (const QVariantMap* content = byContent[i]) {
            found.contents << *content;
            if (const auto objectID = textOf(*content, db::ItemKey::Text::objectIdKey))
                found.objectIDs << *objectID;
            const QVariant date = content->value(datePath);
            if (date.typeId() == QMetaType::QDateTime) found.scanDates << date.toDateTime();
        } else if (byObject[i]) {
            found.objectIDs << ids[i];
        }
    }
    return found;
}

// Asks first whether some single period covers every date, then returns the first period, in one
// of two orders, that holds the earliest date. With two dates, a period matching both sets
// allInOneKind; if each period matches at most one, the second order is used. An empty result
// means no dates or no fitting period, and selectHistoryItem then does nothing.
QString QVHSidebarViewCtl::historyPeriodForDates(const QList<QDateTime>& dates) {
    using C = DateSearchKind::Case;
    const QString attribute = QStringLiteral("createDate");
    auto matches = [&](C kind, const QDateTime& date) {
        const auto predicate = DateSearchKind(kind).predicate(attribute);
        return predicate && predicate->evaluate(QVariantMap{{attribute, date}});
    };
    bool allInOneKind = false;
    for (C kind : {C::recentScan, C::longAgo, C::thisYear, C::threeMonthAgo, C::thisMonth, C::thisWeek,
                   C::threeDays, C::today}) {
        const auto count =
            std::count_if(dates.begin(), dates.end(), [&](const QDateTime& d) { return matches(kind, d); });
        // For no dates this compares 0 with 0 and is true, but the function returns before the
        // flag is used.
        if (count == dates.size()) allInOneKind = true;
    }
    if (dates.isEmpty()) return {};
    const QDateTime earliest = *std::min_element(dates.begin(), dates.end());
    struct Choice {
        C kind;
        const char* id;
    };
    // today, threeDays and thisWeek can set allInOneKind but have no entry here, so dates sharing
    // one of them are placed in one of these wider choices.
    static const Choice inOneKind[] = {{C::recentScan, SidebarItemID::recentlyScan},
                                       {C::thisMonth, SidebarItemID::thisMonth},
                                       {C::threeMonthAgo, SidebarItemID::threeMonthAgo},
                                       {C::thisYear, SidebarItemID::thisYear},
                                       {C::longAgo, SidebarItemID::longAgo}};
    // Starts from the far end: an earliest date that matches longAgo gives longAgo before a nearer
    // period is tried.
    static const Choice overSeveral[] = {{C::longAgo, SidebarItemID::longAgo},
                                         {C::thisYear, SidebarItemID::thisYear},
                                         {C::threeMonthAgo, SidebarItemID::threeMonthAgo},
                                         {C::thisMonth, SidebarItemID::thisMonth},
                                         {C::recentScan, SidebarItemID::recentlyScan},
                                         {C::thisWeek, SidebarItemID::thisWeek},
                                         {C::threeDays, SidebarItemID::threeDays},
                                         {C::today, SidebarItemID::today}};
    auto first = [&](const auto& order) -> QString {
        for (const Choice& c : order)
            if (matches(c.kind, earliest)) return QLatin1String(c.id);
        return {};
    };
    return allInOneKind ? first(inOneKind) : first(overSeveral);
}

// Selects the period's row under history. If selectForRequest declines, the ids go out in a
// notification instead, narrowed by filterSearchContents when contents were passed.
void QVHSidebarViewCtl::selectHistoryItem(const QStringList& ids, const QString& periodID,
                                          const QVariantList& selContents) {
    QV_ASSERT_GUI_THREAD();
    if (periodID.isEmpty() || vm.sidebarTree.size() <= kHistoryRow) return;
    const SidebarNode history = vm.sidebarTree[kHistoryRow];
    if (!history) return;
    // Expanded before the child is selected, since selectForRequest refuses a row that isn't
    // shown.
    expandElement(history, false);
    const auto children = itemChildren(history);
    if (!children) return;
    SidebarNode period;
    for (const SidebarNode& child : *children)
        if (child && itemString(child, Key::objectID) == periodID) {
            period = child;
            break;
        }
    if (!period) return;
    if (selectForRequest(period, ids, true)) return;
    QStringList toSelect = ids;
    if (!selContents.isEmpty()) {
        // Without a filter result, ids are kept as they were. Otherwise each remaining content
        // adds one entry, an empty string if it has no text object id, so toSelect ends up empty
        // only if the filter left nothing.
        if (const auto shownContents = filterSearchContents(selContents)) {
            toSelect.clear();
            for (const QVariant& c : *shownContents)
                toSelect << textOf(c.toMap(), db::ItemKey::Text::objectIdKey).value_or(QString());
        }
    }
    if (toSelect.isEmpty()) return filesNotExistMessage();
    NotificationCenter::defaultCenter().post(key(Note::SelInRecentlyScan), this,
                                             {{key(Note::object), toSelect}});
}

// The recent scans row is accepted only as the first child of history. If it isn't there, one more
// try follows after kRetryDelayMs; unlike the first, that try posts nothing when selectForRequest
// declines.
void QVHSidebarViewCtl::selectRecentlyScanItem(const QStringList& ids) {
    QV_ASSERT_GUI_THREAD();
    if (vm.sidebarTree.size() <= kHistoryRow || !vm.sidebarTree[kHistoryRow]) return;
    const SidebarNode history = vm.sidebarTree[kHistoryRow];
    expandElement(history, false);
    const auto children = itemChildren(history);
    if (!children) return;
    // Reads the tree afresh on each call, because the retry may find other nodes than the first
    // try did.
    auto recentScans = [this]() -> SidebarNode {
        const auto now = itemChildren(vm.sidebarTree.value(kHistoryRow));
        if (!now || now->isEmpty() || !now->first()) return nullptr;
        return itemString(now->first(), Key::objectID) == QLatin1String(SidebarItemID::recentlyScan)
                   ? now->first()
                   : nullptr;
    };
    auto select = [this, ids](const SidebarNode& item) { return selectForRequest(item, ids, false); };
    if (const SidebarNode item = recentScans()) {
        if (!select(item))
            NotificationCenter::defaultCenter().post(key(Note::SelInRecentlyScan), this,
                                                     {{key(Note::object), ids}});
        return;
    }
    // The history group has no children yet: once more a little later, if the sidebar is still there.
    QPointer<QVHSidebarViewCtl> self(this);
    // recentScans and select capture a plain this, so self must be tested before either is called.
    // The QTimer is bound to this object, but scheduleAfter gets no such context and relies on the
    // test.
    auto retry = [self, recentScans, select] {
        if (!self) return;
        if (const SidebarNode item = recentScans()) select(item);
    };
    if (scheduleAfter)
        scheduleAfter(kRetryDelayMs, std::move(retry));
    else
        QTimer::singleShot(kRetryDelayMs, this, std::move(retry));
}

// Returns false, with no flag or default touched, when the row isn't shown or is already selected.
// No selection change would follow then, so a caller that needs the contents selected has to post
// the ids itself.
bool QVHSidebarViewCtl::selectForRequest(const SidebarNode& element, const QStringList& ids,
                                         bool fromNotice) {
    const QModelIndex shown = shownIndexOf(element);
    if (!shown.isValid() || outline_->selectedRow() == outline_->rowForItem(shown)) return false;
    // The flags and stored ids must be in place before selectRowOf, so that whatever the selection
    // change sets off finds them. dispatchSidebarItemActionForSearch reads searchFilesFromNotice
    // to mark its search as toolbarnotice, and later clears it.
    isSelectRecentScanNotice = true;
    if (fromNotice) searchFilesFromNotice = true;
    Defaults::standard()->setValue(key(D::SelectedContens), QVariant(ids));
    selectRowOf(element, true);
    return true;
}

// ---- contents by id ----

void QVHSidebarViewCtl::ocrFailed(const Notification& notification) {
    // Looks the given content ids up and selects what is found in This PC, or shows one of two
    // messages if nothing is. With data sync or cloud mode on, the request is only logged.
    QV_ASSERT_GUI_THREAD();
    if (isBlocked()) return;
    if (isDataSync() || isCloudMode()) {
        QVLOG_INFO("Not in pc.");
        return;
    }
    const auto ids = stringList(notification.userInfo.value(key(Note::contentIds)));
    if (!ids) return;
    // The presence of an integer counts, not its value; it chooses the message shown when nothing
    // is found.
    const bool fromSyncedContents =
        integerValue(notification.userInfo.value(key(Note::showSyncedContentInPC))).has_value();
    auto query = db::QVContentQueryPredicate::queryByContentIDs(*ids);
    // A stored true limits the search to favourites; another value, or none, removes that
    // condition.
    const QVariant favourites =
        Defaults::standard()->value(key(MainWindowDefaultsKey::isDisplayFavoriteFiles));
    if (favourites.typeId() == QMetaType::Bool && favourites.toBool())
        query.addFavorite(true);
    else
        query.removeAll(db::QVContentQueryPredicate::QueryOption::isFavorite);
    QPointer<QVHSidebarViewCtl> self(this);
    // Whether This PC is selected, as the reply finds it.
    const SidebarNode thisPC = vm.sidebarTree.value(kThisPCRow);
    // Worked out here, on the GUI thread, so that the reply handler needs no access to the
    // outline.
    const QModelIndex shownThisPC = thisPC ? shownIndexOf(thisPC) : QModelIndex();
    const bool thisPCSelected =
        shownThisPC.isValid() && outline_->selectedRow() == outline_->rowForItem(shownThisPC);
    searchAndWait(query, requestWaitBoundMs,
                  [self, fromSyncedContents, thisPC, thisPCSelected](const QVariantList& files) {
                      // Without a This PC row at the time of the request the reply is dropped,
                      // with no message either.
                      if (!thisPC) return;
                      QVariantList contents = files;
                      // The filter applies only when This PC is already selected. If it leaves no
                      // content, the request ends in a message, as if nothing had been found.
                      if (thisPCSelected)
                          if (const auto shown = filterSearchContents(files)) contents = *shown;
                      QStringList objectIDs;
                      for (const QVariant& c : contents)
                          if (const auto id = textOf(c.toMap(), db::ItemKey::Text::objectIdKey))
                              objectIDs << *id;
                      mainQueueAsync([self, objectIDs, fromSyncedContents] {
                          if (!self) return;
                          if (objectIDs.isEmpty()) {
                              if (fromSyncedContents)
                                  self->syncFilesNotExistMessage();
                              else
                                  self->filesNotExistMessage();
                              return;
                          }
                          // Looked up again, since the tree may have changed since the request.
                          const SidebarNode item = self->vm.sidebarTree.value(kThisPCRow);
                          if (!item) return;
                          if (self->selectForRequest(item, objectIDs, true)) return;
                          NotificationCenter::defaultCenter().post(key(Note::SelInThisPCFolder), self.data(),
                                                                   {{key(Note::object), objectIDs}});
                      });
                  });
}

// ---- the messages ----

void QVHSidebarViewCtl::filesNotExistMessage() {
    // The notice view is closed before the message goes out, and OK brings it back through
    // backToShowNoticeView. The work is queued, so the caller continues before either happens.
    QPointer<QVHSidebarViewCtl> self(this);
    mainQueueAsync([self] {
        if (!self) return;
        NotificationCenter::defaultCenter().post(key(Note::CloseNoticeView), self.data());
        const RecoveryAttempter back = [self](const std::optional<QString>&) {
            if (self) self->backToShowNoticeView();
        };
        sidebarmessages::dispatchMessage("IDS_Error_FilesNotFound",
                                         self->localized(QStringLiteral("IDS_Error_FilesNotFound")),
                                         self->localized(QStringLiteral("IDS_Title_Button_OK")), back);
    });
}

// Passes no recovery action and, in contrast to filesNotExistMessage, neither closes nor reopens
// the notice view.
void QVHSidebarViewCtl::showFilesNotExistMessage() {
    sidebarmessages::dispatchMessage("IDS_DATASYNC_ShowData_Error_Msg",
                                     localized(QStringLiteral("IDS_DATASYNC_ShowData_Error_Msg")),
                                     localized(QStringLiteral("IDS_Title_Button_OK")));
}

void QVHSidebarViewCtl::backToShowNoticeView() {
    NotificationCenter::defaultCenter().post(key(Note::BackToShowNoticeView), this);
}

} // namespace qv::dazu
