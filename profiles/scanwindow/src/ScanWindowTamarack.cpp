// The scan window's Tamarack quick settings: the area in place of the scan area, a changed setting
// checked against the others and stored, and the answers to the conflict messages.
#include "qv/profiles/scanwindow/QVScanViewWindowController.h"

#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/scanwindow/QVScanAreaViewForTamarack.h"
#include "qv/profiles/scanwindow/ScanViewReducer.h"
#include "qv/profiles/scanwindow/ScanWindowRules.h"
#include "qv/profiles/scanwindow/TamarackRules.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVSwitcher.h"
#include "qv/defaults/Defaults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLayout>
#include <QPointer>

namespace qv::profiles {

using namespace scanwindow;

namespace {

// Keeps the tab switch between sessions: buildTamarackArea() reads it, taking any non-zero value
// as 1, and btnSwitchScan() writes it.
const QString kSwitchKey = QStringLiteral("btnSwitchState");

void dispatchOrLog(const qv::redux::ActionPtr& action, const char* operation) {
    ProfileStore::dispatchLogged(action, QLatin1String(operation));
}

} // namespace

// A setting changed in the area arrives in saveDetailForTamarack(), which decides whether it is
// stored at once or after a question. The area stays hidden until showTamarackScanView() is given
// a Tamarack scanner.
void QVScanViewWindowController::buildTamarackArea(QWidget* w) {
    tamarack_ = new QVScanAreaViewForTamarackController(w);
    tamarack_->hide();
    tamarack_->setFixedWidth(630);
    tamarack_->setNSwitch(qv::Defaults::standard()->value(kSwitchKey).toLongLong() != 0 ? 1 : 0);
    tamarack_->modeChange = [this](qint64 control, qint64 value) { saveDetailForTamarack(control, value); };
    tamarack_->scanAction = [this] { doScan(); };
    tamarack_->connectAction = [this] { doConnect(); };
    tamarack_->showAlert = [this] {
        hookCalls << QStringLiteral("showSettingMessage");
        showSettingMessage(tamarack_->btnAlert()->isLocalProfile(), true);
    };
    tamarack_->switchClicked = [this] { btnSwitchScan(); };
    tamarack_->profileBtn()->selectProfileAction = [this](const QString& id) { doSelectProfile(id); };
}

void QVScanViewWindowController::showTamarackScanView(const ScanViewState& state, const QVDevice* scanner) {
    if (!tamarack_) return;
    const bool tamarack = scanner && isTamarack(scanner->DeviceType);
    scanArea_->setVisible(!tamarack);
    tamarack_->setVisible(tamarack);
    if (!tamarack) return;
    const auto index = selectedIndex();
    QSharedPointer<QVDisplayObject> shown = state.displayObject;
    if (index) {
        const QVProfile& p = selectDeviceProfiles[*index];
        // The profile the user picked, until the slice follows it.
        const bool same = shown && shown->ProfileID && shown->ProfileID->strValue == p.ProfileID;
        if (!same)
            shown = NSProfileMethods::shared().profileST2DisplayObject(scanner->DeviceType, p, false, false);
        // std::get_if returns null for a null pointer, so a missing display object or application
        // control counts as no list and extension stays false. The list is read from the slice
        // even when shown was built from a newly picked profile.
        const auto apps =
            std::get_if<DisplayAppList>(state.displayObject && state.displayObject->ApplicationID
                                            ? &state.displayObject->ApplicationID->content
                                            : nullptr);
        bool extension = false;
        if (apps)
            for (const auto& a : *apps)
                extension =
                    extension || (a && a->ApplicationCommand == p.ApplicationID && a->ApplicationType == 3);
        tamarack_->extensionApp = extension;
    }
    tamarack_->setAllProfiles(selectDeviceProfiles);
    tamarack_->setUsersOwn(areasEnabled);
    tamarack_->setDevState(deviceState);
    // The area gets its own copy: the slice's profile stays as the store has it.
    tamarack_->setData(shown ? shown->copy() : QSharedPointer<QVDisplayObject>());
    layoutWindowFrames();
    // autoDetailTamarack is the record that a declined conflict is rolled back to. It is taken
    // here only while still unset; renewing it on each pass could replace accepted values with
    // ones still waiting for an answer.
    if (!autoDetailTamarack) autoDetailTamarack = tamarack_->autoTamarackData.copy();
}

// Flips the switch, renews the rollback record for the new state, saves the choice and lays the
// window out again, because the frames depend on nSwitch. saveDetailForTamarack() also reads the
// switch to choose between its two kinds of question.
void QVScanViewWindowController::btnSwitchScan() {
    if (!tamarack_) return;
    if (tamarack_->nSwitch() != 0) {
        tamarack_->setNSwitch(0);
        autoDetailTamarack = tamarack_->autoTamarackData.copy();
        // One set for every document type of an automatic profile starts from the scanner's own
        // choices: automatic colour, format, side and quality.
        const auto data = tamarack_->data();
        if (data && data->DocType && data->DocType->value == 0) {
            // These values go into autoDetailTamarack, so they are what a later declined conflict
            // puts back, for example 5 for ColorMode. A control that the record lacks is skipped.
            const std::pair<const char*, qint64> automatic[] = {
                {"ColorMode", 5}, {"FileFormat", 4}, {"ButtonDefination", 3}, {"Resolutions", 6}};
            for (const auto& [name, value] : automatic)
                if (auto c = autoDetailTamarack->control(QString::fromLatin1(name))) c->value = value;
        }
        switchSteps << QStringLiteral("off");
    } else {
        // The document tab first, then the tabs show.
        tamarack_->selectTab(1);
        switchSteps << QStringLiteral("documentTab") << QStringLiteral("on");
        tamarack_->setNSwitch(1);
        autoDetailTamarack = tamarack_->autoTamarackData.copy();
    }
    // Written before the early return, so the choice is kept even with no profile selected.
    qv::Defaults::standard()->setValue(kSwitchKey, tamarack_->nSwitch());
    const auto profile = selectedProfile();
    if (!profile || !window()) return;
    // The window takes the area's new height.
    layoutWindowFrames();
    // Without a focused control the switch takes the focus.
    if (QApplication::focusWidget() == nullptr || QApplication::focusWidget() == window())
        if (tamarack_->btnSwitch()) tamarack_->btnSwitch()->setFocus(Qt::OtherFocusReason);
}

// A change that applyTamarackChange() returns ends in one of three ways: stored at once, held for
// answerTamarackConflict(), or held for answerTamarackNotice(). A held change is stored only if it
// is accepted.
void QVScanViewWindowController::saveDetailForTamarack(qint64 control, qint64 value) {
    if (!tamarack_ || !tamarack_->data()) {
        QV_LOG_ERROR(QStringLiteral("ScanView : SaveDetail Error!"));
        return;
    }
    const auto data = tamarack_->data();
    TamarackChangeContext ctx;
    ctx.nSwitch = tamarack_->nSwitch();
    ctx.selectedTab = tamarack_->selectedTab();
    ctx.extensionApp = tamarack_->extensionApp;
    ctx.currentLongpage = tamarack_->currentLongpage;
    if (const auto p = selectedProfile()) ctx.storedLongPage = p->LongPageSizeScan;
    const auto change = applyTamarackChange(*data, tamarack_->autoTamarackData, ctx, control, value);
    if (!change) return;
    // Both versions stay in members because the alert may be answered after this method has
    // returned, and the callbacks bring only the button and, for a conflict, the code.
    oldDisPlayObject = change->oldData;
    newDisPlayObject = change->data;
    // With one set of settings for all document types, a change that conflicts with another setting
    // is confirmed first.
    const bool allTypes = (data->DocType ? data->DocType->value : 0) == 0 && ctx.nSwitch == 0;
    // A missing DocType counts as 0. Type 0 with the switch off is checked for conflicts; type 0
    // with the switch on, or type 2 in either position, goes to the notice branch.
    if (allTypes) {
        if (const auto message = tamarackConflict(control, tamarack_->autoTamarackData, value,
                                                  *newDisPlayObject, *oldDisPlayObject)) {
            const qint64 code = rawValue(*message);
            // The controller can be destroyed while the alert is open; the QPointer is then null
            // and the answer is dropped.
            QPointer<QVScanViewWindowController> self(this);
            settingform::showSettingErrorAlert(window(), code, {}, [self, code](int answer) {
                if (self) self->answerTamarackConflict(code, answer == settingform::kFirstButton);
            });
            return;
        }
    } else if (const auto message = tamarackNoticeMessage(change->notice)) {
        // One document type or the tabs: a setting that another one forced to change is told first.
        QPointer<QVScanViewWindowController> self(this);
        settingform::showSettingErrorAlert(window(), rawValue(*message), {}, [self](int answer) {
            if (self) self->answerTamarackNotice(answer == settingform::kFirstButton);
        });
        return;
    }
    // Only a change stored without a question moves the rollback record here. The question paths
    // return earlier, so a refusal still finds the previous values.
    autoDetailTamarack = tamarack_->autoTamarackData.copy();
    storeTamarackChange();
}

void QVScanViewWindowController::answerTamarackNotice(bool accepted) {
    if (!tamarack_ || !newDisPlayObject || !oldDisPlayObject) return;
    if (accepted) {
        tamarack_->setData(newDisPlayObject->copy());
        storeTamarackChange();
        return;
    }
    // Declined: the area shows the profile as it was, and nothing is stored.
    tamarack_->setData(oldDisPlayObject->copy());
    applyAreasEnabled();
}

// The code travels as a raw number and is converted back; a number that is no QVSettingErrorCode
// is ignored, and so is an answer without both saved versions.
void QVScanViewWindowController::answerTamarackConflict(qint64 message, bool accepted) {
    const auto code = fromRaw<QVSettingErrorCode>(message);
    if (!code || !tamarack_ || !newDisPlayObject || !oldDisPlayObject) return;
    if (!autoDetailTamarack) autoDetailTamarack = QSharedPointer<QVDetailTamarackScan>::create();
    if (accepted) {
        // This runs before the store step, because it is given newDisPlayObject, which
        // storeTamarackChange() then dispatches and queues.
        acceptTamarackConflict(*code, *autoDetailTamarack, tamarack_->autoTamarackData, *newDisPlayObject);
        storeTamarackChange();
        return;
    }
    // Declined: the area's record takes the accepted value back and the old profile is shown.
    const qint64 control = tamarackConflictControl(*code);
    // The long page size is restored from the old profile itself; the other controls go back by
    // name from the rollback record.
    if (control == kTamarackLongPageSizeScan) {
        tamarack_->setData(oldDisPlayObject);
        tamarack_->setLongPage(oldDisPlayObject->LongPageSizeScan);
    } else {
        // Any control other than colour mode and file format is treated as Resolutions, so a new
        // kind of conflict needs its own name here.
        const QString name = control == kTamarackColorMode    ? QStringLiteral("ColorMode")
                             : control == kTamarackFileFormat ? QStringLiteral("FileFormat")
                                                              : QStringLiteral("Resolutions");
        if (auto mine = tamarack_->autoTamarackData.control(name))
            if (auto accepted = autoDetailTamarack->control(name)) mine->value = accepted->value;
        tamarack_->setData(oldDisPlayObject);
        tamarack_->refill(control);
    }
}

void QVScanViewWindowController::refreshTamarackAutoData() {
    if (!tamarack_ || !tamarack_->data()) return;
    const auto& docType = tamarack_->data()->DocType;
    if (docType && docType->value == 0) tamarack_->getAutoData(tamarack_->nSwitch(), true);
    hookCalls << QStringLiteral("refreshTamarackAutoData");
}

// The slice's change is dispatched first, then the daemon's save is queued. The queue entry holds
// a copy of the settings and the profile selected now, so later edits or another selection do not
// change a waiting save. With no profile selected only the slice is updated.
void QVScanViewWindowController::storeTamarackChange() {
    if (!newDisPlayObject) return;
    // The slice keeps the changed profile; the daemon stores it and keeps it as the scanner's current
    // profile.
    dispatchOrLog(
        makeScanViewAction(ScanViewActionTypes::saveDisplayObject, QVariant::fromValue(newDisPlayObject)),
        "saveDisplayObjectForTamarack");
    const auto current = selectedProfile();
    if (!current) return;
    tamarackSaves_.push_back(TamarackSave{newDisPlayObject->copy(), *current});
    saveNextTamarackChange();
}

// Saves run one at a time because each sends the whole profile list. If a save of profile B read
// the list before a save of profile A had come back, it would write A's old settings again. Each
// path that finishes a save must call endTamarackSave(), or the queue stands still.
void QVScanViewWindowController::saveNextTamarackChange() {
    if (tamarackSaving_ || tamarackSaves_.empty()) return;
    tamarackSaving_ = true;
    TamarackSave next = tamarackSaves_.front();
    tamarackSaves_.pop_front();
    // The store's lists hold every change dispatched before, the previous save's profile list
    // included, once its queue has reduced them.
    ProfileStore::afterQueuedReductions([alive = alive_, next] {
        onGui(alive, [next](QVScanViewWindowController& self) { self.sendTamarackSave(next); });
    });
}

void QVScanViewWindowController::endTamarackSave() {
    tamarackSaving_ = false;
    saveNextTamarackChange();
}

void QVScanViewWindowController::sendTamarackSave(const TamarackSave& save) {
    const auto state = ProfileStore::shared() ? ProfileStore::shared()->currentState() : std::nullopt;
    const auto common = state ? QVProfileCommon::getCommonState(*state) : std::nullopt;
    const auto all = common ? profilesFrom(common->value(QLatin1String(COMMON_KEY_PROFILES))) : std::nullopt;
    const auto devices =
        common ? devicesFrom(common->value(QLatin1String(COMMON_KEY_DEVICES))) : std::nullopt;
    // Without both lists there is nothing to send: the entry, already taken off the queue, is
    // dropped and the next one gets its turn.
    if (!all || !devices) {
        QV_LOG_ERROR(QStringLiteral("ScanView : the profile list is missing, nothing saved"));
        endTamarackSave();
        return;
    }
    // The change goes onto the profile as the store has it now.
    QList<QVProfile> profiles = *all;
    QVProfile profile = save.profile;
    // save.profile is only the fallback for a profile no longer in the list. The second loop
    // replaces entries that exist, so a profile deleted meanwhile is not added to the list again.
    for (const QVProfile& p : profiles)
        if (p.ProfileID == profile.ProfileID) profile = p;
    NSProfileMethods::shared().DisplayObject2ProfileST(*save.data, profile);
    for (QVProfile& p : profiles)
        if (p.ProfileID == profile.ProfileID) p = profile;
    const QList<QVDevice> scanners = *devices;
    QVTaskController::shared().XPCProfileSaveAll(
        profiles, scanners, profile.ProfileID, qint64(0), qint64(0),
        [alive = alive_, profiles, scanners, profile](qint64 code) {
            onGui(alive, [code, profiles, scanners, profile](QVScanViewWindowController& self) {
                // On failure the store's lists are not updated here, while the change that
                // storeTamarackChange() dispatched to the slice is not taken back.
                if (code != 0) {
                    QV_LOG_ERROR(
                        QStringLiteral("ScanView : saving the quick settings failed (%1)").arg(code));
                    self.endTamarackSave();
                    return;
                }
                // The store's lists follow the saved profile, so that the scan window rebuilt
                // from them shows it; then the daemon keeps it as the scanner's profile.
                dispatchOrLog(qv::redux::makeAction<qv::redux::BaseAction>(
                                  QString::fromLatin1(ProfileActionType::SyncData),
                                  QString::fromLatin1(kProfileCommonKey),
                                  QVariant(QVariantMap{
                                      {QLatin1String(COMMON_KEY_DEVICES), QVariant::fromValue(scanners)},
                                      {QLatin1String(COMMON_KEY_PROFILES), QVariant::fromValue(profiles)}})),
                              "saveAllForTamarack");
                // For destinations other than 0 and 4 the lists are updated without telling the
                // scanner.
                if (tellsScannerOfSavedProfile(profile.Destination))
                    dispatchOrLog(
                        ProfileCommonActionCreator::saveScanDeviceAction(profile.ProfileID, profile),
                        "deviceProfileChange");
                // The save ends after the lists are dispatched: the next one waits for the queued
                // reductions and so builds on this result.
                self.endTamarackSave();
            });
        },
        [alive = alive_](const QVXPCError& error) {
            QV_LOG_ERROR(QStringLiteral("ScanView : saving the quick settings failed: %1 (%2)")
                             .arg(error.localizedFailureReason)
                             .arg(error.code));
            // A failed call has to end the save as well, or every later change would stay in the
            // queue.
            onGui(alive, [](QVScanViewWindowController& self) { self.endTamarackSave(); });
        });
}

} // namespace qv::profiles
