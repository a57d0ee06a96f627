/*
 * Changes the document type of a set of contents, from the first checks to the end of the progress
 * sheet. docTypeChange finds out on a worker which question to ask, and a yes leads to a second
 * worker pass that tests file access; a Change is started only after that. It runs the driver on
 * the thread pool, the reply is sorted into an Outcome on the driver's thread, and Change::finish
 * carries it out on the GUI thread. runningChange owns the Change until release, while callbacks
 * hold weak pointers. Several paths that stop early announce it with the DocTypeChangeFail
 * notification.
 */
#include "dazu/common/Routes/DocTypeChange.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/QVWaitingController.h"
#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/DocTypeChangeConfirm.h"
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/NotificationInfo.h"
#include "dazu/common/Routes/QVHCommonMessage.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/SmallSlices.h"
#include "dazu/state/StoreChangeKeys.h"
#include "dazu/state/TaskErrors.h"
#include "dazu/typechange/QVHContentTypeChange.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/volumes/Volumes.h"

#include <QCoreApplication>
#include <QDialog>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>

namespace qv::dazu {

namespace {

namespace Item = qv::db::ItemKey;
namespace R = DocTypeChangeReplyKey;
using Pairs = QList<std::pair<QString, QStringList>>;

QString localized(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

QString stringKey(const char* key) {
    return QLatin1String(key);
}

// nullopt covers a missing id and one that is not text; an empty string is returned and left to
// isValidContentId to judge.
std::optional<QString> contentIdOf(const QVariantMap& file) {
    const QVariant id = file.value(Item::contentIdKey.key());
    if (id.typeId() != QMetaType::QString) return std::nullopt;
    return id.toString();
}

// A record whose content id is there but could not name a folder: its files are never looked at.
bool hasMalformedId(const QVariantMap& file) {
    const auto id = contentIdOf(file);
    // A record with no id at all is not malformed, so it goes through the ordinary file checks.
    return id && !isValidContentId(*id);
}

void postDocTypeChangeFail() {
    NotificationCenter::defaultCenter().post(rawValue(NotificationInfo::DocTypeChangeFail));
}

// The driver's failure codes 2 to 6 and the error each shows.
std::optional<QVHErrorCode> driverErrorCode(qint64 code) {
    // handleReply dereferences the result without a test, so every code that reaches its last
    // branch needs a case here.
    switch (DocTypeChangeErrorCode(code)) {
    case DocTypeChangeErrorCode::imageProcessFailed:
        return QVHErrorCode::TskErr_ImageProcess;
    case DocTypeChangeErrorCode::registerFailed:
        return QVHErrorCode::TskErr_DBProcess;
    case DocTypeChangeErrorCode::registerCrashed:
        return QVHErrorCode::TskErr_InvalidEnviroment;
    case DocTypeChangeErrorCode::diskFull:
        return QVHErrorCode::TskErr_OutOfDisk;
    case DocTypeChangeErrorCode::allWhitePages:
        return QVHErrorCode::TskErr_AllBlankPage;
    default:
        return std::nullopt;
    }
}

// ---- checks on a worker ----

// Runs `work` on the thread pool and hands its result to `done` on the GUI thread; none when the
// window went away meanwhile (the work is told to stop then). While the work takes longer than the
// hooks' delay, the busy sheet stands on the window.
template <class T>
void runChecks(QWidget* window, std::function<T(const std::atomic<bool>&)> work,
               std::function<void(std::optional<T>)> done) {
    struct Run {
        // The only member the worker reads, hence atomic; the others are touched on the GUI thread
        // alone.
        std::atomic<bool> stop{false};
        bool finished = false;
        QPointer<QWidget> window;
        QPointer<QVWaitingController> busy;
        QMetaObject::Connection watch;
    };
    auto run = std::make_shared<Run>();
    run->window = window;
    if (window) run->watch = QObject::connect(window, &QObject::destroyed, [run] { run->stop = true; });
    // A null window still lets the work run, but done then receives nullopt because run->window is
    // null at the end.
    QObject* context = window ? static_cast<QObject*>(window) : QCoreApplication::instance();
    // Delays the sheet so that short checks show none: with a delay of 300 ms, work that ends
    // after 120 ms finds finished set here and nothing opens. A negative delay counts as 0.
    QTimer::singleShot(std::max(docTypeChangeHooks().busyDelayMs, 0), context, [run] {
        if (run->finished || !run->window) return;
        run->busy = new QVWaitingController(run->window);
        run->busy->showWaitingSheetOnParent(run->window);
        // The sheet ended from elsewhere (the window's sheets ended for another alert) stops the checks.
        if (auto* panel = qobject_cast<QDialog*>(run->busy->window()))
            QObject::connect(panel, &QDialog::finished, panel, [run] {
                // Closing the sheet at the normal end also emits finished; the test keeps that
                // from being taken for a stop.
                if (!run->finished) run->stop = true;
            });
    });
    QThreadPool::globalInstance()->start([run, work = std::move(work), done = std::move(done)]() mutable {
        // Held behind a shared pointer, so that handing the closure to the GUI thread does not
        // copy the result itself.
        auto result = std::make_shared<T>(work(run->stop));
        mainQueueAsync([run, result, done = std::move(done)] {
            // Must come before closeWaitingSheet. Otherwise the panel's finished signal would set
            // stop, and the test further down would throw away a good result.
            run->finished = true;
            QObject::disconnect(run->watch);
            if (run->busy) {
                run->busy->closeWaitingSheet();
                run->busy->deleteLater();
            }
            // A stop discards the result even if the work ran to its end, since the work may have
            // cut its pass short.
            if (run->stop || !run->window)
                done(std::nullopt);
            else
                done(std::move(*result));
        });
    });
}

// The record is reported as inaccessible: a collection by a page file, anything else by its file.
bool isReportedInaccessible(const QVariantMap& file) {
    // Decided before a path is built, so a malformed id never reaches the disk.
    if (hasMalformedId(file)) return true;
    if (qv::plist::variantAsInteger(file.value(Item::fileTypeKey.key())) ==
        int(qv::db::FileType::jpegCollection)) {
        const QVariant documents = file.value(Item::documentsKey.key());
        // A collection without a page list is not reported here, although checkDocTypeChangeAccess
        // may still have found it inaccessible.
        if (documents.typeId() != QMetaType::QVariantList) return false;
        for (const QVariant& page : documents.toList()) {
            const auto path = contentFilePath(page.toMap());
            // One page that cannot be accessed is enough; pages without a path are passed over.
            if (path && !checkFileAccess(*path)) return true;
        }
        return false;
    }
    const auto path = contentFilePath(file);
    return path && !checkFileAccess(*path);
}

// ---- one change ----

// What the handlers on the driver's threads read; fixed before the driver starts.
struct ChangeData {
    QVariantList files;
    qint64 toType = 0;
    QVariantMap rawMap;
    QVariantMap scanSettingMap;
};

// The results of a reply, collected on the driver's thread.
struct Collected {
    QVariantList oldContents;
    QVariantList newContents;
    Pairs pairs;
};

// Each part of a result is taken on its own, so one that lacks its old content can still add new
// contents or an id pair. A content A split into A1 and A2 gives the pair (A, [A1, A2]).
Collected collectResults(const QVariantList& results) {
    Collected c;
    for (const QVariant& r : results) {
        const QVariantMap result = r.toMap();
        const QVariant old = result.value(stringKey(R::OldContent));
        if (old.typeId() == QMetaType::QVariantMap) c.oldContents << old;
        // Appends the elements of the list rather than the list itself, which keeps newContents
        // flat.
        if (const auto fresh = asListOfMaps(result.value(stringKey(R::NewContents)))) c.newContents << *fresh;
        if (const auto ids = resultObjectId(result)) c.pairs.append({ids->oldObjectId, ids->newObjectIds});
    }
    return c;
}

// How a reply ends the change, worked out on the driver's thread and carried out on the GUI thread.
struct Outcome {
    // The default is the failure ending, so a reply with an unknown code, or a success without
    // results, needs no branch of its own to be reported.
    enum class Kind { apply, driverError, endsNothing, cancelled } kind = Kind::endsNothing;
    bool failFirst = false; // "DocTypeChangeFail" before anything else
    Collected collected;
    QVHErrorCode error = QVHErrorCode::QVH_UI_OtherError;
};

// Owns the driver, while the driver's reply callback holds the Change weakly; a strong pointer
// there would form a cycle that keeps both alive. Instances must be held by shared_ptr, since
// start, finish and release call shared_from_this or weak_from_this.
class Change : public std::enable_shared_from_this<Change> {
public:
    explicit Change(std::shared_ptr<const ChangeData> data) : data_(std::move(data)) {}

    // GUI thread, from here on.
    void start(const QStringList& contentIds);
    void finish(const Outcome& outcome);
    void startFailed();
    // Several steps of one ending may ask for the notification, for example finish at once and an
    // alert button later; listeners get it once per change.
    void postFailOnce() {
        if (failPosted_) return;
        failPosted_ = true;
        postDocTypeChangeFail();
    }

    // Static and given the data separately, so the driver's thread never touches the Change; the
    // weak pointer is locked only after the hop to the GUI thread.
    static void handleReply(const std::weak_ptr<Change>& weak, const std::shared_ptr<const ChangeData>& data,
                            const QVariantMap& reply);
    static void handleProgress(const QVariantMap& progress);

private:
    void applyResults(const Collected& c);
    void showError(QVHErrorCode code, AlertStyle style, std::function<void()> onButton);
    void release();

    std::shared_ptr<const ChangeData> data_;
    std::shared_ptr<DocTypeChangeDriver> driver_;
    bool failPosted_ = false;
    // Tells a cancel the user agreed to from a cancel reply that came without one; finish shows an
    // error only for the latter.
    bool cancelConfirmed_ = false;
};

// The change whose driver runs (GUI thread only).
std::shared_ptr<Change>& runningChange() {
    static std::shared_ptr<Change> change;
    return change;
}

// Callers pass the target type as dst for contents that were changed, and 0 when the change
// failed.
void writeUsage(const QVariantList& oldFiles, qint64 dst, const ChangeData& data) {
    changeContentLogForDocTypeChange(oldFiles, {}, dst, data.rawMap, data.scanSettingMap);
}

void Change::start(const QStringList& contentIds) {
    std::weak_ptr<Change> weak = weak_from_this();
    auto data = data_;
    driver_ = docTypeChangeHooks().makeDriver(
        [weak, data](const QVariantMap& reply) { handleReply(weak, data, reply); }, &Change::handleProgress,
        [](bool isCanCancel) { QVProgressWndCtl::shareWndCtl()->respondCancel(isCanCancel); });
    // Takes ownership before the worker starts. The caller's pointer is a temporary and the
    // callbacks are weak, so without this the Change would be gone before its reply came.
    runningChange() = shared_from_this();
    QVProgressWndCtl* sheet = QVProgressWndCtl::shareWndCtl();
    // The sheet is shared between changes, so its handlers must not keep this driver alive after
    // release.
    std::weak_ptr<DocTypeChangeDriver> weakDriver = driver_;
    sheet->isCancel = [weakDriver] {
        if (auto d = weakDriver.lock()) d->requestCancel();
    };
    sheet->confirmCancel = [weak, weakDriver](bool isCancel) {
        // Once true it stays true: a later call with false does not take back a confirmed cancel.
        if (auto c = weak.lock()) c->cancelConfirmed_ = c->cancelConfirmed_ || isCancel;
        if (auto d = weakDriver.lock()) d->cancelOperation(isCancel);
    };
    sheet->runProgressWindow(int(QVHProgressWndType::docTypeChange), data_->files.size());
    const qint64 toType = data_->toType;
    // The worker's own share keeps the driver alive until changeContents returns. A false result
    // means it did not start and leads to startFailed; otherwise the ending comes through
    // handleReply.
    QThreadPool::globalInstance()->start([weak, driver = driver_, contentIds, toType] {
        if (!driver->changeContents(contentIds, toType))
            mainQueueAsync([weak] {
                if (auto c = weak.lock()) c->startFailed();
            });
    });
}

void Change::handleProgress(const QVariantMap& progress) {
    const auto total = asInteger(progress.value(stringKey(R::TotalCount)));
    const auto completed = asInteger(progress.value(stringKey(R::CompletedCount)));
    const auto store = redux::QVStore::shared();
    // Progress lacking either number is dropped, so the sheet keeps its last state instead of
    // showing an invented zero.
    if (!total || !completed || !store) return;
    store->dispatch(redux::makeAction<redux::BaseAction>(
        QLatin1String(kDocTypeChangeStartType), QLatin1String(kDocTypeChangeSlice),
        QVariantMap{{stringKey(R::TotalCount), *total}, {stringKey(R::CompletedCount), *completed}}));
}

// Runs on the driver's thread: logs the usage, sorts the reply into an Outcome and leaves
// everything that touches the sheet or an alert to finish.
void Change::handleReply(const std::weak_ptr<Change>& weak, const std::shared_ptr<const ChangeData>& data,
                         const QVariantMap& reply) {
    using K = Outcome::Kind;
    Outcome outcome;
    const auto code = asInteger(reply.value(stringKey(R::ERROR_CODE)));
    const auto results = asListOfMaps(reply.value(stringKey(R::Results)));
    if (!code || *code < 0 || *code > 6) {
        QVLOG_ERROR("document-type change: a reply without a known code");
    } else if (*code == int(DocTypeChangeErrorCode::success)) {
        // The log names the target type only if results came along; a success without them is
        // logged with 0, like a failure.
        writeUsage(data->files, results ? data->toType : 0, *data);
        if (results) {
            outcome.kind = K::apply;
            outcome.collected = collectResults(*results);
        } else {
            QVLOG_ERROR("document-type change: a success without results");
        }
    } else if (*code == int(DocTypeChangeErrorCode::cancelled)) {
        // A cancel can come after part of the work is done. If two of five contents were already
        // changed, those two are applied and logged, yet the failure notification still goes out
        // first because the whole set was not converted.
        outcome.failFirst = true;
        outcome.kind = K::cancelled;
        if (results) {
            outcome.kind = K::apply;
            outcome.collected = collectResults(*results);
            writeUsage(outcome.collected.oldContents, data->toType, *data);
        }
    } else {
        writeUsage(data->files, 0, *data);
        outcome.kind = K::driverError;
        outcome.error = *driverErrorCode(*code);
    }
    // The change's progress reaches the sheet through the store: the end follows the store's queue,
    // so that the last progress handed to the store before the reply is on the sheet before it ends.
    auto finishOnMain = [weak, outcome] {
        mainQueueAsync([weak, outcome] {
            if (auto c = weak.lock()) c->finish(outcome);
        });
    };
    // Without a store or its queue there is no pending progress to wait for, so the ending goes
    // straight to the GUI thread.
    if (const auto store = redux::QVStore::shared(); store && store->dispatchQueue())
        store->dispatchQueue()->async(finishOnMain);
    else
        finishOnMain();
}

void Change::finish(const Outcome& outcome) {
    using K = Outcome::Kind;
    // Has to precede the switch, so that listeners hear of the cancel before partial results reach
    // the store.
    if (outcome.failFirst) postFailOnce();
    // Captured by the alert's button handler, which runs after release has given up the owning
    // pointer.
    auto self = shared_from_this();
    QVProgressWndCtl* sheet = QVProgressWndCtl::shareWndCtl();
    switch (outcome.kind) {
    case K::apply:
        applyResults(outcome.collected);
        break;
    case K::driverError:
        // The progress sheet stays up under this alert, and the button ends it before the failure
        // is posted. In the endsNothing case the sheet ends first and the alert follows.
        showError(outcome.error, AlertStyle::informational, [self, sheet] {
            sheet->endProgressWindow();
            self->postFailOnce();
        });
        break;
    case K::cancelled:
        // A cancel the user confirmed ends here; one nobody asked for ends nothing it could report.
        sheet->endProgressWindow();
        if (!cancelConfirmed_) {
            QVLOG_ERROR("document-type change: a cancel reply without results");
            showError(QVHErrorCode::QVH_UI_OtherError, AlertStyle::informational, [] {});
        }
        break;
    case K::endsNothing:
        sheet->endProgressWindow();
        postFailOnce();
        // The button has nothing left to do, as the failure was posted just before.
        showError(QVHErrorCode::QVH_UI_OtherError, AlertStyle::informational, [] {});
        break;
    }
    release();
}

// Handles a driver whose changeContents returned false: logs with 0, ends the sheet, and posts the
// failure only when the user closes the alert.
void Change::startFailed() {
    writeUsage(data_->files, 0, *data_);
    auto self = shared_from_this();
    QVProgressWndCtl::shareWndCtl()->endProgressWindow();
    showError(QVHErrorCode::TskErr_DBProcess, AlertStyle::informational, [self] { self->postFailOnce(); });
    release();
}

// Updates the stored ids, then the selection's listeners, then the store, and ends the sheet last.
void Change::applyResults(const Collected& c) {
    // The first entry lists the old contents under the deleted-objects key and the new contents
    // follow as entries of their own, so a single dispatch removes and adds.
    QVariantList updateData{QVariantMap{
        {QStringLiteral("Content"), QVariantMap{{stringKey(NSDeletedObjectsKey), c.oldContents}}}}};
    updateData << c.newContents;

    qv::Defaults* defaults = qv::Defaults::standard();
    const QString scanKey = stringKey(DocTypeChangeDefaultsKey::ScanDataObjectIds);
    // If no list of ids is stored under this key, none is created.
    if (const auto stored = asStringList(defaults->value(scanKey)))
        defaults->setValue(scanKey, QVariant(replaceChangedObjectIds(*stored, c.pairs)).toList());

    QStringList oldIds, newIds;
    for (const auto& [oldId, fresh] : c.pairs) {
        oldIds << oldId;
        newIds << fresh;
    }
    // The new ids are announced only when the stored selection is empty or holds exactly the
    // changed contents, whatever their order. With A and B changed, a selection of B, A qualifies;
    // A alone does not, nor does a missing selection.
    const auto selected = asStringList(defaults->value(stringKey(DocTypeChangeDefaultsKey::SelectedContens)));
    if (selected && (selected->isEmpty() || QSet<QString>(selected->begin(), selected->end()) ==
                                                QSet<QString>(oldIds.begin(), oldIds.end())))
        NotificationCenter::defaultCenter().post(rawValue(NotificationInfo::SAVESCANFILES), nullptr,
                                                 {{QStringLiteral("object"), newIds}});

    if (const auto store = redux::QVStore::shared()) {
        try {
            store->dispatch(QVFileActionCreator::registerWithUpdateFolder(updateData, false));
        } catch (...) {
            std::fprintf(stdout, "Failed to dispatch!\n");
            std::fflush(stdout);
        }
    }
    QVProgressWndCtl::shareWndCtl()->endProgressWindow();
}

// Shows one alert with a single OK button on the progress window. It returns without waiting for
// the answer, so work that must follow the answer belongs in onButton.
void Change::showError(QVHErrorCode code, AlertStyle style, std::function<void()> onButton) {
    const QVHError error(getuserInfo(rawValue(code), {localized("IDS_Title_Button_OK")},
                                     {[onButton = std::move(onButton)](const std::optional<QString>&) {
                                         if (onButton) onButton();
                                     }}));
    QVHCommonMessage::create(QVProgressWndCtl::shareWndCtl()->window(), error, QString(), rawValue(code))
        ->showSheetModalDialogWith(style);
}

void Change::release() {
    // Keeps the object alive to the end of this function: resetting runningChange may drop the
    // last other owner, and driver_ is still used afterwards.
    auto self = shared_from_this();
    // Clears the sheet's handlers only while this change is the running one, so a newer change
    // keeps its own.
    if (runningChange() == self) {
        QVProgressWndCtl* sheet = QVProgressWndCtl::shareWndCtl();
        sheet->isCancel = nullptr;
        sheet->confirmCancel = nullptr;
        runningChange().reset();
    }
    // Waits for the driver's last steps after its reply (its thread hands nothing more over).
    driver_.reset();
}

// The type-change library's driver.
class ContentTypeChangeDriver final : public DocTypeChangeDriver {
public:
    ContentTypeChangeDriver(Block communicate, Block progress, RespondCancel respondCancel)
        : driver_(std::move(communicate), std::move(progress), std::move(respondCancel)) {}
    bool changeContents(const QStringList& contentIDs, qint64 toType) override {
        // docTypeChange has already limited toType to the range from document to receipt, so the
        // cast stays within it.
        return driver_.changeContents(contentIDs, DocType(toType));
    }
    void requestCancel() override { driver_.requestCancel(); }
    void cancelOperation(bool isCancel) override { driver_.cancelOperation(isCancel); }

private:
    QVHContentTypeChange driver_;
};

// ---- the steps before the driver ----

void reportInaccessible(const std::shared_ptr<const ChangeData>& data, const QVariantList& inaccessible) {
    // Nothing was converted, so all files are logged with 0, including those that were accessible.
    writeUsage(data->files, 0, *data);
    const int code = docTypeChangeAccessErrorCode(inaccessible, data->files.size());
    const QVHError error(getuserInfo(code, {localized("IDS_Title_Button_OK")},
                                     {[](const std::optional<QString>&) { postDocTypeChangeFail(); }}));
    QVHCommonMessage::create(QVProgressWndCtl::shareWndCtl()->window(), error, QString(), code)
        ->showSheetModalDialogWith(AlertStyle::critical);
}

// Runs after the user's yes. Access is therefore tested on the files as they are at that moment,
// not as they were when the question was put.
void confirmed(QWidget* window, const QVariantList& files, qint64 toType, const QVariantMap& scanSettingMap) {
    runChecks<DocTypeChangeAccess>(
        window, [files](const std::atomic<bool>& stop) { return checkDocTypeChangeAccess(files, &stop); },
        [files, toType, scanSettingMap](std::optional<DocTypeChangeAccess> facts) {
            // Empty when the window went away or the busy sheet was ended from elsewhere; both
            // count as a failed change.
            if (!facts) return postDocTypeChangeFail();
            auto data = std::make_shared<ChangeData>();
            data->files = files;
            data->toType = toType;
            data->rawMap = facts->rawMap;
            data->scanSettingMap = scanSettingMap;
            if (!files.isEmpty() && !facts->allAccessible)
                return reportInaccessible(data, facts->inaccessible);
            // The temporary pointer is enough, because start stores the Change in runningChange
            // before it returns.
            std::make_shared<Change>(data)->start(facts->contentIds);
        });
}

// Returns the text to show and writes the matching string key to key. For aiDestroy the text joins
// two strings with a line break, but the key names only the first.
QString confirmationText(DocTypeChangeMsgType kind, QString* key) {
    switch (kind) {
    case DocTypeChangeMsgType::aiUse:
        *key = QStringLiteral("IDS_OMBRA_DocTypeChange_AIUse_Msg");
        return localized("IDS_OMBRA_DocTypeChange_AIUse_Msg");
    case DocTypeChangeMsgType::aiDestroy:
        *key = QStringLiteral("IDS_OMBRA_DocTypeChange_Destroy_Msg_Title");
        return localized("IDS_OMBRA_DocTypeChange_Destroy_Msg_Title") + u'\n' +
               localized("IDS_OMBRA_DocTypeChange_Destroy_Msg");
    case DocTypeChangeMsgType::switchDraft:
        // Leaves the switch for the common ending, which also serves a value outside the three
        // cases.
        break;
    }
    *key = QStringLiteral("IDS_Text_Alert_Message_Switch_Draft_Type");
    return localized("IDS_Text_Alert_Message_Switch_Draft_Type");
}

void askConfirmation(QWidget* window, const QVariantList& files, qint64 toType,
                     const ConfirmMsgTypeInfo& info) {
    qv::appkit::Alert alert;
    alert.message = confirmationText(info.msgType, &alert.key);
    alert.buttons = QStringList{localized("IDS_Title_Button_YES"), localized("IDS_Title_Button_NO")};
    alert.style = int(AlertStyle::warning);
    alert.defaultButton = 0;
    alert.escapeButton = 1;
    // The window may be destroyed while the question stands; the guarded pointer then reads null,
    // and a yes ends as a failure.
    QPointer<QWidget> target = window;
    const QVariantMap scanSettingMap = info.scanSettingsInfo;
    qv::appkit::AlertPresenter::current().showSheet(window, alert,
                                                    [target, files, toType, scanSettingMap](int index) {
                                                        if (index == 1) return postDocTypeChangeFail();
                                                        // An index other than YES (0) or NO (1) neither
                                                        // starts the change nor posts a failure.
                                                        if (index != 0) return;
                                                        if (!target) return postDocTypeChangeFail();
                                                        confirmed(target, files, toType, scanSettingMap);
                                                    });
}

DocTypeChangeHooks defaultDocTypeChangeHooks() {
    DocTypeChangeHooks hooks;
    hooks.isContainScanToFiles = [](const QVariantList& files) {
        QStringList ids;
        for (const QVariant& f : files)
            if (const auto id = contentIdOf(f.toMap())) ids << *id;
        // Without a single id the common control is not asked and the answer is no.
        return !ids.isEmpty() && QVHFileListCommonCtl::isContentsEditByScanTo(ids, false);
    };
    // Lets every list pass until a caller installs another hook.
    hooks.checkOS1015ContentAccess = [](const QVariantList&) { return true; };
    hooks.busyDelayMs = 300;
    hooks.makeDriver =
        [](DocTypeChangeDriver::Block communicate, DocTypeChangeDriver::Block progress,
           DocTypeChangeDriver::RespondCancel respondCancel) -> std::shared_ptr<DocTypeChangeDriver> {
        return std::make_shared<ContentTypeChangeDriver>(std::move(communicate), std::move(progress),
                                                         std::move(respondCancel));
    };
    return hooks;
}

} // namespace

// Hands out the one shared instance by reference, so a caller replaces single hooks by assigning
// to its members.
DocTypeChangeHooks& docTypeChangeHooks() {
    static DocTypeChangeHooks hooks = defaultDocTypeChangeHooks();
    return hooks;
}

void resetDocTypeChangeHooks() {
    docTypeChangeHooks() = defaultDocTypeChangeHooks();
}

DocTypeChangeAccess checkDocTypeChangeAccess(const QVariantList& files, const std::atomic<bool>* stop) {
    DocTypeChangeAccess facts;
    // The mount table is read once for the whole pass.
    const qv::volumes::MountTablePass mounts;
    for (const QVariant& item : files) {
        // The facts are then incomplete, which does no harm: runChecks sees the same stop flag and
        // drops them.
        if (stop && *stop) break;
        const QVariantMap file = item.toMap();
        const bool malformed = hasMalformedId(file);
        if (const auto id = contentIdOf(file)) {
            // A malformed id gets 0 without a look at its files.
            facts.rawMap.insert(*id, malformed ? 0 : isHasRawData(file));
            // Malformed ids are listed as well, but they also clear allAccessible, so confirmed
            // stops before the driver gets the list.
            facts.contentIds << *id;
        }
        if (malformed || !isContentFileAccess(file)) {
            facts.allAccessible = false;
            // A record can fail the access test without being reported here, for instance when it
            // has no path; inaccessible may then be empty although allAccessible is false.
            if (isReportedInaccessible(file)) facts.inaccessible << file;
        }
    }
    return facts;
}

// Picks one error for the whole set from the folder kinds. With three files, one inaccessible file
// of kind 0 gives the LocalFile code and three give LocalFileLast. Kind 1 without kind 0 gives
// NetFileLast, however many there are. A mix of both, neither kind, or an empty list gives
// LocalFileLast.
int docTypeChangeAccessErrorCode(const QVariantList& inaccessible, qsizetype total) {
    const int localFile = rawValue(QVHErrorCode::TskErr_AccessError_LocalFile);
    const int localLast = rawValue(QVHErrorCode::TskErr_AccessError_LocalFileLast);
    const int netLast = rawValue(QVHErrorCode::TskErr_AccessError_NetFileLast);
    if (inaccessible.isEmpty()) return localLast;
    const int starting = inaccessible.size() >= total ? localLast : localFile;
    bool kind0 = false, kind1 = false;
    for (const QVariant& item : inaccessible) {
        const QVariant folder = item.toMap().value(Item::contentFolderKey.key());
        // A folder value that is not text becomes -1 and so counts as neither kind.
        const int kind = folder.typeId() == QMetaType::QString ? adjustFolderType(folder.toString()) : -1;
        kind0 = kind0 || kind == 0;
        kind1 = kind1 || kind == 1;
    }
    if (kind1) return kind0 ? localLast : netLast;
    return kind0 ? starting : localLast;
}

// Puts the new ids where the old one stood: [A, B, C] with the pair (B, [B1, B2]) becomes [A, B1,
// B2, C]. An empty replacement removes the id, and ids without a pair stay.
QStringList replaceChangedObjectIds(const QStringList& stored, const Pairs& pairs) {
    QStringList working = stored;
    // Walks the original list while editing the copy, so a freshly inserted id is not looked up
    // and replaced in turn.
    for (const QString& id : stored) {
        const auto pair =
            std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == id; });
        if (pair == pairs.end()) continue;
        const qsizetype at = working.indexOf(id);
        if (at < 0) continue;
        working.removeAt(at);
        for (qsizetype i = 0; i < pair->second.size(); ++i)
            working.insert(at + i, pair->second[i]);
    }
    return working;
}

void docTypeChange(QWidget* window, const QVariantList& files, qint64 toType) {
    if (!isMainThread()) {
        // A guarded pointer, because the window may be gone by the time the call runs again on the
        // GUI thread; it then arrives as null.
        QPointer<QWidget> target = window;
        mainQueueAsync([target, files, toType] { docTypeChange(target, files, toType); });
        return;
    }
    const DocTypeChangeHooks& hooks = docTypeChangeHooks();
    // Contents being edited by a scan are refused before any worker starts, and the failure is
    // posted only when the user presses OK.
    if (hooks.isContainScanToFiles && hooks.isContainScanToFiles(files)) {
        QWidget* main = findContentMainWindow();
        if (!main) return;
        qv::appkit::Alert alert;
        alert.key = QStringLiteral("IDS_Scan_Edit_Failed");
        alert.message = localized("IDS_Scan_Edit_Failed");
        alert.buttons = QStringList{localized("IDS_Title_Button_OK")};
        alert.style = int(AlertStyle::informational);
        qv::appkit::AlertPresenter::current().showSheet(main, alert, [](int index) {
            if (index == 0) postDocTypeChangeFail();
        });
        return;
    }
    if (hooks.checkOS1015ContentAccess && !hooks.checkOS1015ContentAccess(files)) return;
    if (!window || toType < int(DocType::document) || toType > int(DocType::receipt)) {
        QVLOG_ERROR("document-type change: no window or no document type");
        return postDocTypeChangeFail();
    }
    // Contents whose id could not name a folder are left to the access check, which refuses them.
    QVariantList readable;
    for (const QVariant& f : files)
        if (!hasMalformedId(f.toMap())) readable << f;
    runChecks<ConfirmMsgTypeInfo>(
        window,
        [readable, toType](const std::atomic<bool>& stop) {
            return showConfirmMsgTypeInfo(readable, toType, &stop);
        },
        [target = QPointer<QWidget>(window), files, toType](std::optional<ConfirmMsgTypeInfo> info) {
            // info is empty after a stop; target is tested too, since the alert needs a living
            // window to stand on.
            if (!info || !target) return postDocTypeChangeFail();
            // Passes the full list rather than the readable part, so the later access check also
            // meets the malformed records.
            askConfirmation(target, files, toType, *info);
        });
}

} // namespace qv::dazu
