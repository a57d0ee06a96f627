/*
 * Receives named notices from the communication client and turns them into Redux actions, in-app
 * notes and calls on the environment. install() registers a callback for each entry of names(),
 * and handle() picks the work by name, either doing it in place or passing the message to a
 * handler method. State changes and file actions are dispatched on the thread that delivered the
 * notice, whereas window, tutorial, preferences and cloud-mode work is posted through onMain with
 * its own copies of the data. Message fields are read as optionals, so a field of the wrong type
 * is replaced by a default or ends the handler. The handlers reach the application only through
 * env_, which also holds the flags that remember added scanners.
 */
#include "Broadcasts.h"

#include "dazu/state/FileActions.h"
#include "dazu/state/Models.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <cstdio>

namespace qv::dazu::app {

using redux::ActionPtr;
using redux::BaseAction;
using redux::PromiseAction;

namespace {

// An empty result also settles comparisons: intOf(m, "FROMSCAN") == 2 is simply false when the
// field gives no integer, so callers need no separate presence test.
std::optional<qint64> intOf(const QVariantMap& m, const char* key) {
    return qv::plist::variantAsInteger(m.value(QLatin1String(key)));
}
std::optional<bool> boolOf(const QVariantMap& m, const char* key) {
    return qv::plist::variantAsBool(m.value(QLatin1String(key)));
}
// The type is tested first because QVariant::toString would also convert a number, turning 5 into
// "5". An absent key yields an invalid variant and so none, while a present but empty string is
// returned as a value.
std::optional<QString> stringOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}
std::optional<QVariantMap> mapOf(const QVariant& v) {
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// The flush makes the message appear at once even when stdout is buffered, as it is when
// redirected to a file or pipe.
void failedToDispatch() {
    std::printf("Failed to dispatch!\n");
    std::fflush(stdout);
}

QString note(const char* name) {
    return QString::fromLatin1(name);
}

// The code lies inside the first range of isQVHErrorCode, so scanFileAdd lets it through and can
// then give it its own callback.
constexpr int TskErr_ContentFileNotFound = 22;

// The change lists of a record's "Content", appended to the three lists.
void appendChanges(const QVariant& record, QVariantList& inserted, QVariantList& updated,
                   QVariantList& deleted) {
    // A record that is not a map becomes an empty one, whose "Content" is invalid, so it ends at
    // the same return as a record without content and the three lists stay as they were.
    const auto content = mapOf(mapOf(record).value_or(QVariantMap()).value(QStringLiteral("Content")));
    if (!content) return;
    // Appends element by element, so calling appendChanges for several records accumulates their
    // changes in record order. A missing or non-list entry adds nothing.
    auto take = [&](const char* key, QVariantList& into) {
        const QVariant list = content->value(QLatin1String(key));
        if (list.typeId() == QMetaType::QVariantList) into += list.toList();
    };
    take(ChangeKey::Inserted, inserted);
    take(ChangeKey::Updated, updated);
    take(ChangeKey::Deleted, deleted);
}

// Builds the shape that appendChanges reads. All three keys are present even when their lists are
// empty. Two records inserting [a] and [b] thus end up as one "Content" with [a, b] under the
// inserted key.
QVariantMap changeData(const QVariantList& inserted, const QVariantList& updated,
                       const QVariantList& deleted) {
    return {{QStringLiteral("Content"), QVariantMap{{QLatin1String(ChangeKey::Inserted), inserted},
                                                    {QLatin1String(ChangeKey::Updated), updated},
                                                    {QLatin1String(ChangeKey::Deleted), deleted}}}};
}

} // namespace

// ---- the environment's neutral defaults ------------------------------------------------------

BroadcastEnvironment::~BroadcastEnvironment() = default;
// Reports failure, so with this default a handler prints its failure message instead of passing
// silently.
bool BroadcastEnvironment::dispatch(const ActionPtr&) {
    return false;
}
void BroadcastEnvironment::post(const QString&, const QVariant&, const QVariantMap&) {}
// Through the main queue, whose hand-over of the work between threads is a lock of ours.
void BroadcastEnvironment::onMain(std::function<void()> work) {
    qv::mainQueueAsync(std::move(work));
}
// A null action makes handle() skip the dispatch without reporting a failure.
ActionPtr BroadcastEnvironment::noticeAction() {
    return nullptr;
}
void BroadcastEnvironment::dataSyncUpdate(const QVariantMap&) {}
QStringList BroadcastEnvironment::objectIdsFromPlist(const QString&) {
    return {};
}
void BroadcastEnvironment::updateMainMenu() {}
void BroadcastEnvironment::updateMainMenuForVideoTutorial() {}
bool BroadcastEnvironment::hasMainController() {
    return false;
}
bool BroadcastEnvironment::mainWindowExists() {
    return false;
}
bool BroadcastEnvironment::mainWindowVisible() {
    return false;
}
void BroadcastEnvironment::showMainWindow() {}
bool BroadcastEnvironment::applicationIsActive() {
    return false;
}
void BroadcastEnvironment::activateApplication() {}
bool BroadcastEnvironment::tutorialSwitch() {
    return false;
}
void BroadcastEnvironment::setTutorialSwitch(bool) {}
void BroadcastEnvironment::closeTutorialIfScanWindowShown() {}
// Answers true, unlike the other yes/no defaults, so that openPreferences goes on to its
// profile-store check instead of merely activating the application.
bool BroadcastEnvironment::canOpenEnv() {
    return true;
}
bool BroadcastEnvironment::hasProfileStore() {
    return false;
}
bool BroadcastEnvironment::dispatchProfile(const ActionPtr&) {
    return false;
}
// Goes through the virtual dispatchProfile, so an environment that overrides only that one still
// gets a working preferences command.
bool BroadcastEnvironment::openPreferences(qint64 page, bool fromMenu) {
    return dispatchProfile(qv::preferences::PreferencesMainActionCreator::initAction(page, fromMenu));
}
bool BroadcastEnvironment::openProfileWindow(int) {
    return false;
}
bool BroadcastEnvironment::hasProfileController() {
    return false;
}
int BroadcastEnvironment::openedProfileWindows() {
    return 0;
}
std::optional<ProfileCommonState> BroadcastEnvironment::profileCommonState() {
    return std::nullopt;
}
// The callback is dropped here, so neither the cancel confirmation nor the closing of the progress
// window follows unless an override runs it.
void BroadcastEnvironment::showTaskError(int, const QString&, std::function<void()>) {}
void BroadcastEnvironment::confirmMsgCancel(const QString&) {}
void BroadcastEnvironment::endProgressWindow() {}
void BroadcastEnvironment::dispatchAllOptionKindsAction() {}
// This and the next two only build the action; the calling handler dispatches it and reports a
// failure.
ActionPtr BroadcastEnvironment::fileRegister(const QVariant& data) {
    return QVFileActionCreator::registerNotice(data);
}
ActionPtr BroadcastEnvironment::fileUpdateOCRFinished(const QVariant& data) {
    return QVFileActionCreator::updateOCRFinished(data);
}
ActionPtr BroadcastEnvironment::fileUpdateStatus(const QVariant& data) {
    return QVFileActionCreator::updateStatus(data);
}
QVariant BroadcastEnvironment::cloudInfo(const QString&) {
    return {};
}
QVariantMap BroadcastEnvironment::customInstallInfo() {
    return {};
}
// Zero is what registerCloudMode takes as success.
int BroadcastEnvironment::initRestFrmwk(int, const QVariantMap&) {
    return 0;
}
bool BroadcastEnvironment::managerInstalled() {
    return false; // no older manager product exists on this platform
}
// An invalid variant is not the same as false: contentInfoChange leaves the tutorial alone unless
// it gets a real boolean false.
QVariant BroadcastEnvironment::isQcloudDefault() {
    return {};
}
QVariant BroadcastEnvironment::delegateObject() {
    return {};
}

// Both ranges include their ends: 140 and 216 pass, 141 to 199 and 217 do not. The upper limit
// also keeps the later narrowing from qint64 to int free of loss.
bool isQVHErrorCode(qint64 code) {
    return (code >= 0 && code <= 140) || (code >= 200 && code <= 216);
}

// Gates the merging of cloud profiles, both after registration and on a sync notice; a type not
// listed here never reaches mergeCloudProfiles.
bool isCloudCapableDeviceType(int deviceType) {
    switch (deviceType) {
    case 16:
    case 17:
    case 19:
    case 32:
    case 50:
    case 51:
        return true;
    default:
        return false;
    }
}

// ---- installation ------------------------------------------------------------------------------

const QStringList& BroadcastHandlers::names() {
    // Must be kept in step with handle(): a name added only here is registered but falls through
    // all branches, and a branch added only there gets no registration from install().
    static const QStringList list = {
        QStringLiteral("ACTION_SCANNING_INFO"),
        QStringLiteral("ACTION_SCANNING_SHEETS"),
        QStringLiteral("ACTION_SCANNING_FINISHED"),
        QStringLiteral("ACTION_FILE_DROWOUT_DEAL"),
        QStringLiteral("ACTION_DAZU_FIRMUPDATE"),
        QStringLiteral("ACTION_RES_ADDEZR"),
        QStringLiteral("ACTION_REG_DB_OPENPERENCE"),
        QStringLiteral("ACTION_DAZU_REMOVE_STREAK_ERROR"),
        QStringLiteral("ACTION_DAZU_ASSISTANTDB_MIGRATION_ERROR"),
        QStringLiteral("ACTION_DAZU_QCLOUD_PDFPAGES_ERROR"),
        QStringLiteral("ACTION_DAZU_METAINFO_FEEDBACK"),
        QStringLiteral("ACTION_DAZU_ADD_LABEL_ERROR"),
        QStringLiteral("ACTION_DAZU_REGISTER_QUVINDRA_ACCOUNT"),
        QStringLiteral("ACTION_DAZU_OCR_ERROR"),
        QStringLiteral("ACTION_SCAN_FILE_ADD"),
        QStringLiteral("ACTION_CONTENT_INFO_CHANGE"),
        QStringLiteral("ACTION_UPLOAD_INFO_CHANGE"),
        QStringLiteral("ACTION_CONTENT_STATUS_CHANGE"),
        QStringLiteral("ACTION_DAZU_OPEN_MAIN_WINDOW"),
        QStringLiteral("ACTION_RES_OPEN_MAIN_WINDOW"),
        QStringLiteral("ACTION_FEEDBACK"),
        QStringLiteral("ACTION_SELECT_FOLDER"),
        QStringLiteral("ACTION_QCLOUD_UPDATE"),
        QStringLiteral("ACTION_QCLOUD_OPENCLOUDMODE"),
        QStringLiteral("ACTION_DAZU_REGISTER_QCLOUD_MODE"),
        QStringLiteral("ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE"),
    };
    return list;
}

// The callbacks hold a plain pointer to this object, so it must outlive every delivery by the
// client. The name is captured by copy, which lets one handler serve all notices.
void BroadcastHandlers::install(QVCommunicationClient& client) {
    for (const QString& name : names())
        client.registerNotice(name, [this, name](const QVariantMap& message) { handle(name, message); });
}

// Runs on the client's receiving side, so a branch that touches windows posts its work and
// returns. An unknown name matches no branch and is ignored.
void BroadcastHandlers::handle(const QString& name, const QVariantMap& m) {
    // These notices all lead to the same refresh, and nothing in their message bodies is read.
    static const QStringList noticeRefresh = {
        QStringLiteral("ACTION_DAZU_FIRMUPDATE"),
        QStringLiteral("ACTION_DAZU_REMOVE_STREAK_ERROR"),
        QStringLiteral("ACTION_DAZU_ASSISTANTDB_MIGRATION_ERROR"),
        QStringLiteral("ACTION_DAZU_QCLOUD_PDFPAGES_ERROR"),
        QStringLiteral("ACTION_DAZU_METAINFO_FEEDBACK"),
        QStringLiteral("ACTION_DAZU_ADD_LABEL_ERROR"),
        QStringLiteral("ACTION_DAZU_REGISTER_QUVINDRA_ACCOUNT"),
        QStringLiteral("ACTION_DAZU_OCR_ERROR"),
    };
    auto is = [&](const char* n) { return name == QLatin1String(n); };
    if (is("ACTION_SCANNING_INFO")) {
        // Tests that the number is present, not that it is non-zero, so a value of 0 is still
        // published.
        if (const auto n = intOf(m, "ScanningInfo"))
            scanState({{QStringLiteral("Scan"), QVariantMap{{QStringLiteral("scanningInfo"), *n}}}});
    } else if (is("ACTION_SCANNING_SHEETS")) {
        if (const auto n = intOf(m, "Sheets"))
            scanState({{QStringLiteral("Scan"), QVariantMap{{QStringLiteral("scanningSheetsInfo"), *n}}}});
    } else if (is("ACTION_SCANNING_FINISHED")) {
        // The empty string is the whole payload; the key itself carries the event, and the message
        // is not consulted.
        scanState({{QStringLiteral("Scan"), QVariantMap{{QStringLiteral("scanFinishInfo"), QString()}}}});
    } else if (is("ACTION_FILE_DROWOUT_DEAL")) {
        drowOut(m);
    } else if (noticeRefresh.contains(name)) {
        // The action is created first because the environment may have none to offer; only a
        // refused dispatch counts as a failure.
        if (ActionPtr action = env_.noticeAction(); action && !env_.dispatch(action)) failedToDispatch();
    } else if (is("ACTION_RES_ADDEZR")) {
        scannerAdded(m);
    } else if (is("ACTION_REG_DB_OPENPERENCE")) {
        openPreferences();
    } else if (is("ACTION_SCAN_FILE_ADD")) {
        scanFileAdd(m);
    } else if (is("ACTION_CONTENT_INFO_CHANGE")) {
        contentInfoChange(m);
    } else if (is("ACTION_UPLOAD_INFO_CHANGE")) {
        if (const auto info = mapOf(m.value(QStringLiteral("INFO")))) env_.dataSyncUpdate(*info);
    } else if (is("ACTION_CONTENT_STATUS_CHANGE")) {
        if (const auto info = mapOf(m.value(QStringLiteral("INFO"))))
            if (!env_.dispatch(env_.fileUpdateStatus(*info))) failedToDispatch();
    } else if (is("ACTION_DAZU_OPEN_MAIN_WINDOW")) {
        openMainWindow(m);
    } else if (is("ACTION_RES_OPEN_MAIN_WINDOW")) {
        residentOpenMainWindow();
    } else if (is("ACTION_FEEDBACK")) {
        // A missing or unusable status is published as false, so the slice is updated on every
        // such notice.
        scanState({{QStringLiteral("FEEDBACK_STATUS"), boolOf(m, "FEEDBACK_STATUS").value_or(false)}});
    } else if (is("ACTION_SELECT_FOLDER")) {
        const QString folder = stringOf(m, "FOLDER_ID").value_or(QString());
        // The folder is copied into the closure because the message is only borrowed for the
        // duration of this call. Without a FOLDER_ID the note still goes out, with an empty id.
        env_.onMain([this, folder] { env_.post(note(InAppNote::ShouldSelectSpecifiedFolder), folder, {}); });
    } else if (is("ACTION_QCLOUD_UPDATE")) {
        env_.onMain([this] { env_.post(note(InAppNote::UpdateCloudDocList), {}, {}); });
    } else if (is("ACTION_QCLOUD_OPENCLOUDMODE")) {
        env_.onMain([this, m] { openCloudMode(m); });
    } else if (is("ACTION_DAZU_REGISTER_QCLOUD_MODE")) {
        env_.onMain([this] { registerCloudMode(); });
    } else if (is("ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE")) {
        env_.onMain([this] { syncCloudProfile(); });
    }
}

// ---- scan, recognition and feedback progress ---------------------------------------------------

void BroadcastHandlers::scanState(const QVariantMap& payload) {
    // The payload names only the part that changed, such as "Scan", "DrowOut" or
    // "FEEDBACK_STATUS", so the reducer of this slice receives a partial state rather than a full
    // one.
    const ActionPtr action =
        redux::makeAction<BaseAction>(QString::fromLatin1(HandlerAction::SetScanState),
                                      QString::fromLatin1(HandlerAction::ScanStateSlice), payload);
    if (!env_.dispatch(action)) failedToDispatch();
}

// The counts come from the first element of INFO, further elements being ignored, while the state
// comes from the message itself. State 2 with counts 3 and 10 is published as drowOutInfo {3, 10};
// state 0 with 10 and 10 as drowOutCompleteInfo, after the note to update the index data source.
void BroadcastHandlers::drowOut(const QVariantMap& m) {
    const QVariant info = m.value(QStringLiteral("INFO"));
    if (info.typeId() != QMetaType::QVariantList || info.toList().isEmpty()) return;
    const auto first = mapOf(info.toList().first());
    if (!first) return;
    const auto complete = intOf(*first, "COMPLETE_COUNT");
    const auto total = intOf(*first, "TOTAL_COUNT");
    const auto state = intOf(m, "DROWOUT_STATE_TYPE");
    // The range matters because only 0 is told apart below: without it a state of 4 or -1 would be
    // published as progress.
    if (!complete || !total || !state || *state < 0 || *state > 3) return;
    const QVariantMap counts{{QStringLiteral("CompleteCount"), *complete},
                             {QStringLiteral("TotalCount"), *total}};
    const bool done = *state == 0;
    const QVariantMap payload{
        {QStringLiteral("DrowOut"),
         QVariantMap{
             {done ? QStringLiteral("drowOutCompleteInfo") : QStringLiteral("drowOutInfo"), counts}}}};
    if (done) env_.post(note(InAppNote::UpdateIndexDataSource), {}, {});
    scanState(payload);
}

// ---- scanner additions and the preferences window --------------------------------------------

void BroadcastHandlers::scannerAdded(const QVariantMap& m) {
    // Each kind of scanner has a flag that is set on its first notice and makes later ones return
    // early, so repeated notices do not update the menu again. The flags are set before the update
    // call, which therefore runs with the new values in place.
    const auto v = intOf(m, "isAEDevice");
    if (!v) return;
    if (*v == 1) {
        if (env_.isCondorEZRAdd) return;
        env_.isCondorEZRAdd = true;
        env_.isCondorEZRNeedUpdate = true;
        env_.updateMainMenu();
        return;
    }
    // Reached for every integer other than 1, including 0.
    if (env_.isOtherDeciceAdd) return;
    env_.isOtherDeciceAdd = true;
    env_.updateMainMenuForVideoTutorial();
}

void BroadcastHandlers::openPreferences() {
    // Posted, not waited for: the main thread may itself be waiting for a bus reply, which this
    // receive queue would then never deliver.
    env_.onMain([this] {
        // The conditions are tested inside the posted work, so they reflect the moment the main
        // thread gets to it rather than the arrival of the notice.
        if (env_.tutorialSwitch()) return;
        // When the environment cannot be opened, the application is only brought forward.
        if (!env_.canOpenEnv()) {
            env_.activateApplication();
            return;
        }
        if (!env_.hasProfileStore()) return;
        // The preferences window on its account page; a failed dispatch is dropped.
        env_.openPreferences(4, false);
    });
}

// ---- the main window ---------------------------------------------------------------------------

void BroadcastHandlers::openMainWindow(const QVariantMap& m) {
    // The option is compared as a whole value, not as a set of bits: 1 shows the window, 8 also
    // selects the recent scan, 512 does so under a condition, and 9 would do nothing.
    const auto option = intOf(m, "OPEN_MAIN_WINDOW_OPTION");
    if (!option) return;
    // The ids are looked up before anything is posted, so the main thread does not wait for that
    // work. Without a plist id the list is empty, and the selection note is still sent with it.
    const auto plist = stringOf(m, "FILE_SELECTED_PLIST_ID");
    const QStringList ids = plist ? env_.objectIdsFromPlist(*plist) : QStringList();
    // Holds its own copy of the ids, since the posted work that calls it runs after this method
    // may have returned.
    auto selectRecent = [this, ids] {
        env_.post(note(InAppNote::ShouldSelectRecentScan), {}, {{QStringLiteral("objectIds"), ids}});
    };
    switch (*option) {
    case 1:
        env_.onMain([this] {
            if (env_.hasMainController()) env_.showMainWindow();
        });
        break;
    case 8:
        env_.onMain([this, selectRecent] {
            if (env_.hasMainController()) env_.showMainWindow();
            selectRecent();
        });
        break;
    case 512:
        env_.onMain([this, selectRecent] {
            // An active application is left alone unless its main window exists but is hidden. So
            // active and visible does nothing, not even the selection; active and hidden, or
            // inactive, goes on to show the window and select.
            if (env_.applicationIsActive() &&
                !(env_.hasMainController() && env_.mainWindowExists() && !env_.mainWindowVisible()))
                return;
            if (env_.hasMainController()) env_.showMainWindow();
            selectRecent();
        });
        break;
    default:
        break;
    }
}

// Only brings back a main window that exists and is hidden; it neither creates one nor disturbs a
// visible one. The selection note carries an empty id list.
void BroadcastHandlers::residentOpenMainWindow() {
    env_.onMain([this] {
        if (!env_.hasMainController() || !env_.mainWindowExists() || env_.mainWindowVisible()) return;
        env_.showMainWindow();
        env_.post(note(InAppNote::ShouldSelectRecentScan), {},
                  {{QStringLiteral("objectIds"), QStringList()}});
    });
}

// ---- content changes ---------------------------------------------------------------------------

void BroadcastHandlers::scanFileAdd(const QVariantMap& m) {
    const auto code = intOf(m, "ERROR_CODE");
    if (!code) return;
    const bool isArray = boolOf(m, "ISARRAY").value_or(false);
    if (!m.contains(QStringLiteral("INFO"))) return;
    const QVariant info = m.value(QStringLiteral("INFO"));
    // Applies to successes and failures alike, since it stands before the code is examined. A
    // message without FROMSCAN passes.
    if (intOf(m, "FROMSCAN") == 2) return;
    if (*code == 0) {
        // INFO is forwarded untouched, whether a single record or a list, and ISARRAY travels
        // along so that the receiver can tell which.
        env_.post(note(InAppNote::ShouldUpdateScanData), env_.delegateObject(),
                  {{QStringLiteral("UpdateScanData"), info}, {QStringLiteral("ISARRAY"), isArray}});
        return;
    }
    const auto session = stringOf(m, "SESSIONID");
    // A failure is shown only when it can be tied to a session and has a known code; a code of
    // 150, for instance, is dropped.
    if (!session || !isQVHErrorCode(*code)) return;
    const QString s = *session;
    // The environment gets the follow-up step as a callback: for the missing content file it
    // confirms the cancellation of this session, for every other code it ends the progress window.
    // The session string is captured by copy so the callback can run later.
    if (*code == TskErr_ContentFileNotFound)
        env_.showTaskError(static_cast<int>(*code), s, [this, s] { env_.confirmMsgCancel(s); });
    else
        env_.showTaskError(static_cast<int>(*code), s, [this] { env_.endProgressWindow(); });
}

// Sorts content notices three ways: without OCR_Finished equal to 1 they go to contentsChanged, a
// finished array is merged into one update, and a finished single record is registered as it
// stands.
void BroadcastHandlers::contentInfoChange(const QVariantMap& m) {
    // Only a genuine boolean false closes the tutorial; an invalid variant or another type counts
    // as unknown and changes nothing.
    const QVariant cloud = env_.isQcloudDefault();
    if (cloud.typeId() == QMetaType::Bool && !cloud.toBool())
        env_.onMain([this] {
            if (env_.tutorialSwitch()) env_.setTutorialSwitch(false);
            env_.closeTutorialIfScanWindowShown();
        });
    if (intOf(m, "OCR_Finished") != 1) {
        contentsChanged(m);
        return;
    }
    const QVariant info = m.value(QStringLiteral("INFO"));
    if (boolOf(m, "ISARRAY").value_or(false)) {
        if (info.typeId() != QMetaType::QVariantList) return;
        QVariantList inserted, updated, deleted;
        // Only the updated lists are collected, as finished recognition is passed on as changes to
        // existing content; insertions and deletions in the records are read into throwaway lists.
        for (const QVariant& record : info.toList()) {
            QVariantList ignoredInserted, ignoredDeleted;
            appendChanges(record, ignoredInserted, updated, ignoredDeleted);
        }
        env_.dispatchAllOptionKindsAction();
        QVariantMap d = changeData({}, updated, {});
        // Carries the remaining fields of the records to the top level. "Content" is skipped
        // because it would overwrite the merged lists built above. When two records share a key,
        // the later one wins.
        for (const QVariant& record : info.toList()) {
            const QVariantMap r = mapOf(record).value_or(QVariantMap());
            for (auto it = r.constBegin(); it != r.constEnd(); ++it)
                if (it.key() != QLatin1String("Content")) d.insert(it.key(), it.value());
        }
        if (!env_.dispatch(env_.fileUpdateOCRFinished(d))) failedToDispatch();
        return;
    }
    if (!m.contains(QStringLiteral("INFO"))) return;
    if (!env_.dispatch(env_.fileRegister(info))) failedToDispatch();
}

// Brings both message forms to one map: a single record is used as it is, an array is reduced to
// its merged "Content". An array therefore never carries a "Folder" entry, and the folder steps at
// the end run only for a single record.
void BroadcastHandlers::contentsChanged(const QVariantMap& m) {
    const QVariant info = m.value(QStringLiteral("INFO"));
    QVariantMap d;
    if (const auto one = mapOf(info)) {
        d = *one;
    } else {
        if (!boolOf(m, "ISARRAY").value_or(false) || info.typeId() != QMetaType::QVariantList) return;
        QVariantList inserted, updated, deleted;
        for (const QVariant& record : info.toList())
            appendChanges(record, inserted, updated, deleted);
        d = changeData(inserted, updated, deleted);
    }
    // Stops before the first dispatch, so such a message changes no slice.
    if (intOf(m, "FROMSCAN") == 2) return;
    // The option kinds and the files are updated by separate actions from the same data; if one is
    // refused, that is reported and the next is still tried.
    if (!env_.dispatch(redux::makeAction<BaseAction>(QString::fromLatin1(HandlerAction::OptionKindRegister),
                                                     QString(), d)))
        failedToDispatch();
    if (!env_.dispatch(env_.fileRegister(d))) failedToDispatch();
    const auto folders = mapOf(d.value(QStringLiteral("Folder")));
    if (!folders) return;
    env_.post(note(InAppNote::ShouldUpdateFolder), env_.delegateObject(),
              {{QStringLiteral("IsUpdateAllFolders"), true}});
    const QVariantList data{d};
    // The promise is settled as soon as its function runs, with the folder map wrapped in a
    // one-element list. The map is captured by value, so it stays valid if the function runs after
    // this method has returned.
    const ActionPtr folderAction = redux::makeAction<PromiseAction>(
        QString::fromLatin1(HandlerAction::FolderRegister), QString::fromLatin1(HandlerAction::FoldersSlice),
        data, QVariant(), false, [folders](const auto&, const auto& fulfilled, const auto&) {
            // The folders the Folders slice must change.
            fulfilled(QVariantList{*folders});
        });
    if (!env_.dispatch(folderAction)) failedToDispatch();
}

// ---- cloud mode ------------------------------------------------------------------------------

void BroadcastHandlers::openCloudMode(const QVariantMap& m) {
    // Runs on the main queue, posted there by handle(). A running tutorial is ended before the
    // window is shown and the note sent.
    if (!env_.hasMainController()) return;
    if (env_.tutorialSwitch()) {
        env_.setTutorialSwitch(false);
        env_.closeTutorialIfScanWindowShown();
    }
    // Shows the window when the application is in the background or the window is hidden. An
    // active application without a main window gets only the note.
    if (!env_.applicationIsActive() || (env_.mainWindowExists() && !env_.mainWindowVisible()))
        env_.showMainWindow();
    env_.post(note(InAppNote::OpenCloudMode), {}, m);
}

// Shared by registerCloudMode and syncCloudProfile, which check the cloud setting and the device
// type beforehand; here only the profile store is required. The promise is fulfilled at once with
// the merge reason.
void BroadcastHandlers::mergeCloudProfiles() {
    if (!env_.hasProfileStore()) return;
    const ActionPtr merge = redux::makeAction<PromiseAction>(
        QString::fromLatin1(HandlerAction::MergeCloudProfile),
        QString::fromLatin1(HandlerAction::ProfileCommonSlice), QVariant(), QVariant(), false,
        [](const auto&, const auto& fulfilled, const auto&) {
            fulfilled(QString::fromLatin1(HandlerAction::MergeReason));
        });
    if (!env_.dispatchProfile(merge)) QVLOG_ERROR("merging the cloud profiles could not be dispatched");
}

void BroadcastHandlers::registerCloudMode() {
    const int result = env_.initRestFrmwk(1, env_.customInstallInfo());
    // A failure is logged but does not end the method: the icon note and the account update still
    // follow.
    if (result != 0) QVLOG_ERROR("After wizard login, initRestFramework failed:%d", result);
    env_.post(note(InAppNote::UpdateQcloudIcon), {}, {{QStringLiteral("isDisplayQcloudIcon"), true}});
    if (env_.managerInstalled()) return;
    const auto state = env_.profileCommonState();
    // Both the common settings and the selected device type are needed further down, so nothing is
    // written unless both are known.
    if (!state || !state->common || !state->selectDeviceType) return;
    if (state->currentWindowID != 0) return;
    const QVariant name = env_.cloudInfo(QStringLiteral("AccountName"));
    const auto color = qv::plist::variantAsInteger(env_.cloudInfo(QStringLiteral("UserColor")));
    // Starts from a copy of the current settings so that the dispatched map keeps the other
    // entries and replaces just the account name and colour. A name that is not a string becomes
    // empty, and a missing colour becomes 1.
    QVariantMap common = *state->common;
    common.insert(QStringLiteral("AccountName"),
                  name.typeId() == QMetaType::QString ? name.toString() : QString());
    common.insert(QStringLiteral("AccountColor"), color.value_or(1));
    // Without a profile store the update is passed over silently; the error is logged only when a
    // store exists and refuses the action.
    if (env_.hasProfileStore() && !env_.dispatchProfile(redux::makeAction<BaseAction>(
                                      QString::fromLatin1(HandlerAction::UpdateCommonSetting),
                                      QString::fromLatin1(HandlerAction::PreferenceCommonSlice), common)))
        QVLOG_ERROR("updating the common settings could not be dispatched");
    // A missing or unreadable setting counts as switched off, so no merge takes place.
    if (!qv::plist::variantAsBool(env_.cloudInfo(QStringLiteral("UseQcloud"))).value_or(false)) return;
    if (!isCloudCapableDeviceType(*state->selectDeviceType)) return;
    mergeCloudProfiles();
}

void BroadcastHandlers::syncCloudProfile() {
    // Tests only the lowest bit of the window mask: 1 and 3 pass, 0 and 2 do not.
    if (!env_.hasProfileController() || !(env_.openedProfileWindows() & 1)) return;
    const auto state = env_.profileCommonState();
    // Needs just the device type, not the common settings, because this path merges profiles
    // without touching the account name or colour.
    if (!state || !state->selectDeviceType) return;
    if (!qv::plist::variantAsBool(env_.cloudInfo(QStringLiteral("UseQcloud"))).value_or(false)) return;
    if (!isCloudCapableDeviceType(*state->selectDeviceType)) return;
    mergeCloudProfiles();
}

} // namespace qv::dazu::app
