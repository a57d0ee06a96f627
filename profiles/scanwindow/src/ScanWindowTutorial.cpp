// The scan window's share of the first-use tutorial: the bubble of each of its steps over the control
// the step is about, the buttons that move the tutorial on or end it, and the tip shown once over the
// profile list for a profile just added.
#include "qv/profiles/scanwindow/QVScanViewWindowController.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/scanwindow/ProfileStrip.h"
#include "qv/profiles/scanwindow/QVScanAreaView.h"
#include "qv/profiles/scanwindow/QVScanAreaViewForTamarack.h"
#include "qv/profiles/scanwindow/ScanWindowRules.h"
#include "qv/profiles/scanwindow/TutorialSteps.h"
#include "qv/profiles/store/ProfileActionCreator.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/QVCoverView.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/HelpPages.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"

#include <QLocale>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace qv::profiles {

using namespace scanwindow;

namespace {

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

// The step and the switch are read from this shared instance anew on each use, since they may
// change while a bubble waits in the event queue.
qv::dazu::QVTutorialConfig& tutorial() {
    return *qv::dazu::QVTutorialConfig::shareInstance();
}

// The step counter: the step and the number of steps, in the interface's digits.
QString stepTip(int step, int total) {
    // The localized text holds the two numbers as "%d" placeholders, filled from left to right.
    QString tip = text("IDS_TUTORIAL_STEP_TIP");
    for (const int n : {step, total}) {
        // The search starts from the beginning each time: the first placeholder is gone by the
        // second pass, so the total lands in the second one. With "%d/%d", step 3 of 7 gives
        // "3/%d" and then "3/7". A text with fewer placeholders just leaves a number out.
        const qsizetype at = tip.indexOf(QLatin1String("%d"));
        if (at >= 0) tip.replace(at, 2, QLocale().toString(n));
    }
    return tip;
}

// `target`'s frame in the content view of `window`, inset by one point, as the bubble's hole.
std::optional<QPainterPath> holeOver(QWidget* window, QWidget* target, double radius) {
    QWidget* content = qv::dazu::windowContentView(window);
    // mapTo needs the content view to be an ancestor of the target, so a control elsewhere is
    // refused here together with a missing or hidden one. Callers take the empty result as "show
    // no bubble".
    if (!content || !target || !target->isVisible() || !content->isAncestorOf(target)) return std::nullopt;
    // A 100 by 30 control at (10, 20) gives a hole at (11, 21) of 98 by 28.
    const QRectF frame =
        QRectF(QRect(target->mapTo(content, QPoint(0, 0)), target->size())).adjusted(1, 1, -1, -1);
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(frame, radius, radius);
    else
        path.addRect(frame);
    return path;
}

} // namespace

// Gathers what the step rules depend on from the live state. It is built again for each question,
// so a scanner chosen or a window resized since the last step is taken into account.
TutorialContext QVScanViewWindowController::tutorialContext() const {
    TutorialContext c;
    // showAIControl() gives back a callback that may be unset: the first call tests it, the second
    // fetches it and runs it.
    c.aiControls =
        qv::dazu::QVTutorialGuideView::showAIControl() && qv::dazu::QVTutorialGuideView::showAIControl()();
    if (const auto scanner = selectedScanner()) {
        c.deviceType = scanner->DeviceType;
        const QString language = qv::appkit::firstPreferredLanguage();
        // The language is asked about only for a scanner whose AEDevice is 1. An empty language
        // goes on as no value, not as an empty string.
        c.harrierAE =
            scanner->AEDevice == 1 && QVProfileCommon::getCurSystemLanIsSupportAE(
                                          language.isEmpty() ? std::nullopt : std::optional(language));
    }
    // Without a window the width keeps the default of TutorialContext.
    if (window()) c.windowWidth = window()->width();
    return c;
}

void QVScanViewWindowController::tutorialStepChange() {
    doStepChange();
}

void QVScanViewWindowController::doStepChange() {
    // Recorded ahead of the checks, so a call that shows nothing is noted as well.
    hookCalls << QStringLiteral("doStepChange");
    if (!tutorial().readTutorial_tutorialSwitch() || !isScanWndLoaded) return;
    const int step = tutorial().readTutorial_currentStep();
    QPointer<QVScanViewWindowController> self(this);
    // Step 8 is shown over the home window after this one has closed, so it does not go through
    // showTutorialStep, which needs a control in this window.
    if (step == 8) {
        QTimer::singleShot(0, this, [self] {
            if (self) self->showStepAE();
        });
        return;
    }
    // No value means that this window has no bubble for the step in the current context.
    const auto shown = tutorialStep(step, tutorialContext());
    if (!shown) return;
    // The step number travels with its description, so that showTutorialStep can tell whether the
    // tutorial has moved on by the time the timer fires.
    QTimer::singleShot(0, this, [self, step, shown] {
        if (self) self->showTutorialStep(step, *shown);
    });
}

// Finds the widget a step points at. A null result makes holeOver refuse the hole, so
// showTutorialStep shows nothing for it.
QWidget* QVScanViewWindowController::tutorialTarget(TutorialStep::Target target) const {
    switch (target) {
    case TutorialStep::profileList:
        return area_;
    case TutorialStep::editButton:
        return btnEdit_;
    case TutorialStep::addButton:
        return btnAdd_;
    case TutorialStep::scanButton: {
        const auto scanner = selectedScanner();
        // With a Tamarack scanner selected and its area built, the scan button is the one in that
        // area; otherwise it is the window's own.
        if (scanner && isTamarack(scanner->DeviceType) && tamarack_) return tamarack_->btnScan();
        return btnScan_;
    }
    case TutorialStep::mainWindow:
        return nullptr;
    }
    return nullptr;
}

void QVScanViewWindowController::showTutorialStep(int step, const TutorialStep& shown) {
    // The step may have moved on while the bubble waited for the current event to end.
    if (!tutorial().readTutorial_tutorialSwitch() || tutorial().readTutorial_currentStep() != step) return;
    QWidget* w = window();
    // The hole is measured now and not when the step was announced, so it follows the layout as it
    // stands after the event.
    const auto hole = holeOver(w, tutorialTarget(shown.target), shown.radius);
    if (!hole) return;
    const TutorialContext c = tutorialContext();
    qv::dazu::QVTutorialItem item;
    item.desc = localizedString(shown.descKey);
    // The total depends on whether the AI controls are shown, so the same step can be counted
    // against different totals.
    item.currentStepTip = stepTip(step, tutorialStepTotal(c.aiControls));
    QPointer<QVScanViewWindowController> self(this);
    item.overBtnTitle = localizedString(shown.leftKey);
    item.overSel = [self](const QVariant&) {
        if (self) self->OverGuideAction();
    };
    // A step without a right key gets just the button that ends the tutorial.
    if (!shown.rightKey.isEmpty()) {
        item.nextBtnTitle = localizedString(shown.rightKey);
        // Copied out because the callback outlives this call, and `shown` is a reference.
        const bool step6 = shown.step6Next;
        item.nextSel = [self, step6](const QVariant&) {
            if (!self) return;
            if (step6)
                self->step6NextAction();
            else
                self->nextAction();
        };
    }
    item.preferred = qv::dazu::PopoverPosition(shown.preferred);
    if (shown.forceX) item.forceX = *shown.forceX;
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    guide->showView = tutorialTarget(shown.target);
    // OverGuideAction reads this flag to tell a tutorial step from the new-profile tip. Clearing
    // it also keeps a tip's timer from closing this bubble, see terminateSelf.
    guide->bNewProfileUse = false;
    guide->show(w, *hole, item);
}

void QVScanViewWindowController::nextAction() {
    // Kept from before the write below: the test for step 3 is about the step being left, not the
    // one being entered.
    const int step = tutorial().readTutorial_currentStep();
    tutorial().writeTutorial_currentStep(tutorialNextStep(step, tutorialContext()));
    if (step != 3) return;
    // The edit window goes on with step 4.
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    // The guide is shared, so the bubble over this window is taken down before the edit window
    // opens.
    if (guide->popIsShown()) guide->setPopIsShown(false);
    editProfile();
}

void QVScanViewWindowController::step6NextAction() {
    // The window closes; the home window goes on with step 7.
    WndActionParam p;
    // Nothing is opened or activated in exchange; the action just closes the scan window.
    p.openID = QVProfileWndID::none;
    p.closeID = QVProfileWndID::Scan;
    p.activeID = QVProfileWndID::none;
    p.action = QVProfileWndAction::close;
    p.modal = false;
    ProfileStore::dispatchLogged(qv::redux::makeAction<qv::redux::BaseAction>(
                                     QString::fromLatin1(ProfileActionType::WndAction),
                                     QString::fromLatin1(kProfileCommonKey), QVariant::fromValue(p)),
                                 QStringLiteral("step6NextAction"));
    // Written after the close action has been dispatched, so the tutorial moves to step 7 after
    // this window was told to go.
    tutorial().writeTutorial_currentStep(7);
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    if (guide->popIsShown()) guide->setPopIsShown(false);
}

// Ends whatever the shared guide is showing. The flag decides between the new-profile tip and a
// tutorial step, and the tip returns before the step is looked at.
void QVScanViewWindowController::OverGuideAction() {
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    if (guide->bNewProfileUse) {
        guide->closeTutorialNewProfile();
        guide->bNewProfileUse = false;
        return;
    }
    // The rules give a code for the current step: 4 ends the whole tutorial, any other code skips
    // it with a message.
    const int code = tutorialCloseCode(tutorial().readTutorial_currentStep(), tutorialContext());
    guide->closeTutorial(code == 4 ? qv::dazu::TutorialCloseType::endAll
                                   : qv::dazu::TutorialCloseType::skipWithMessage);
}

void QVScanViewWindowController::showStepAE() {
    if (!tutorial().readTutorial_tutorialSwitch() || tutorial().readTutorial_currentStep() != 8) return;
    // This window goes first and the rest waits for the next turn of the event loop. The switch
    // and the step are checked again there, as closing may have changed them.
    close();
    QPointer<QVScanViewWindowController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !tutorial().readTutorial_tutorialSwitch() || tutorial().readTutorial_currentStep() != 8)
            return;
        // The home window comes from a callback that may be unset. Unset and a null window are
        // treated alike: an error is logged and no bubble appears.
        QWidget* main = homeWindow() ? homeWindow()() : nullptr;
        if (!main) {
            QV_LOG_ERROR(QStringLiteral("ScanView : this program has no home window for the tutorial"));
            return;
        }
        if (!main->isVisible() && showHomeWindow()) showHomeWindow()();
        const auto shown = tutorialStep(8, self->tutorialContext());
        qv::dazu::QVTutorialItem item;
        item.desc = localizedString(shown->descKey);
        item.linkLabelStr = text("IDS_TUTORIAL_LINK_STEPAE");
        item.linkLabelAction = [self](const QVariant&) {
            if (self) self->showAEHelp();
        };
        item.overBtnTitle = localizedString(shown->leftKey);
        item.overSel = [self](const QVariant&) {
            if (self) self->OverGuideAction();
        };
        item.preferred = qv::dazu::PopoverPosition(shown->preferred);
        auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
        // The home window may have put up a bubble of its own for this step: this one carries the
        // help link and ends the tutorial as its last step.
        if (guide->popIsShown() && guide->isShowStep() == 8) guide->setPopIsShown(false);
        guide->showView = qv::dazu::windowContentView(main);
        guide->bNewProfileUse = false;
        main->setFocus();
        // The empty path means no hole: this step is about the home window as a whole and not
        // about one control.
        guide->show(main, QPainterPath(), item);
        // The button is reached through the guide's view, so the focus can move to it only after
        // show().
        if (guide->bgView && guide->bgView->overBtn) guide->bgView->overBtn->setFocus();
        // Marked as shown when the last step is put up, without waiting for a button.
        tutorial().writeTutorial_tutorialShown(true);
    });
}

void QVScanViewWindowController::showAEHelp() {
    const auto scanner = selectedScanner();
    // Without a selected scanner the page is asked for with device type -1.
    qv::dazu::openURLInBrowser(scanner ? int(scanner->DeviceType) : -1, QStringLiteral("ope_screen_re_qbo"),
                               0, true, QString());
}

void QVScanViewWindowController::showNewProfileTutoril(const QString& profileID) {
    const auto named = [&profileID]() -> std::optional<QString> {
        // A missing common state or profile list falls back to an empty one, so the search ends
        // without a name and no tip is shown.
        const auto all = profilesFrom(QVProfileCommon::getCommonState()
                                          .value_or(QVariantMap{})
                                          .value(QLatin1String(COMMON_KEY_PROFILES)));
        for (const QVProfile& p : all.value_or(QList<QVProfile>{}))
            if (p.ProfileID == profileID) return p.SettingName;
        return std::nullopt;
    };
    const auto name = named();
    if (!name || name->isEmpty()) return;
    qv::dazu::QVTutorialItem item;
    item.desc = qv::dazu::formatWithArguments(text("IDS_DESC_TUTORIL_TAMARACK"), {*name});
    QPointer<QVScanViewWindowController> self(this);
    item.overBtnTitle = text("IDS_TUTORIAL_BTN_COLSE");
    // The button closes the tip through terminateSelf, the same way as the timer below, and
    // carries the profile ID so that it can end just its own tip.
    item.overSel = [self, profileID](const QVariant&) {
        if (self) self->terminateSelf(profileID);
    };
    item.preferred = qv::dazu::PopoverPosition::PopoverPositionUp;
    item.profileID = profileID;
    // Radius 0 gives a plain rectangle over the list. A hidden list gives no hole and so no tip.
    const auto hole = holeOver(window(), area_, 0);
    if (!hole) return;
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    guide->showView = area_;
    guide->bNewProfileUse = true;
    guide->show(window(), *hole, item);
    // Names the tip that is up. A timer left from another profile's tip finds a different ID here
    // and does nothing.
    newProfileTipShown_ = profileID;
    // The tip goes by itself after a while.
    QTimer::singleShot(kNewProfileTipMs, this, [self, profileID] {
        if (self) self->terminateSelf(profileID);
    });
}

// Called by both the button and the timer. The first call clears the ID, so the second one returns
// at once.
void QVScanViewWindowController::terminateSelf(const QString& profileID) {
    if (newProfileTipShown_ != profileID) return;
    newProfileTipShown_.clear();
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    // A cleared flag means that the shared guide has since been used for a tutorial step, whose
    // bubble must stay.
    if (!guide->bNewProfileUse) return;
    guide->bNewProfileUse = false;
    if (guide->popIsShown()) guide->setPopIsShown(false);
}

void QVScanViewWindowController::showNewProfileTutorialIfPending() {
    // The callback is tested before it is run, and the tip also needs a selected profile to name.
    if (!newProfileAdded() || !newProfileAdded()() || selectProfileID.isEmpty()) return;
    // A panel-less scanner in cloud mode shows the tip once it is back in local mode.
    const auto scanner = selectedScanner();
    // Returning here leaves the pending state as it is, so a later call can still show the tip.
    if (scanner && isModeSwitchModel(scanner->DeviceType) && scanMode == qv::profiles::ScanMode::CloudMode)
        return;
    showNewProfileTutoril(selectProfileID);
    if (newProfileAddedShown()) newProfileAddedShown()();
}

} // namespace qv::profiles
