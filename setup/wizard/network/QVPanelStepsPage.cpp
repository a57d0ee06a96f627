// The pages that play the scanner's touch-panel steps as pictures: the common steps, timer, step
// buttons and arrows, and page 24, where the user chooses the access point on the panel.

#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/SystemQueries.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"

#include <QHBoxLayout>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

} // namespace

QVPanelStepsPage::QVPanelStepsPage(WindowIndex index, QList<Step> steps, QObject* parent)
    : QVWizardPage(index, parent), steps_(std::move(steps)) {}

// The row is built left to right between two stretches: left arrow, one round button for each
// step, right arrow. With five steps the buttons are btn1 to btn5, labelled 1 to 5.
QWidget* QVPanelStepsPage::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtTouchPanelAnime = addText("txtTouchPanelAnime", 15);
    imgTouchPanel = addPicture("imgTouchPanel");
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    btnLeft = new QVLeftTriangleButton(view);
    btnLeft->setObjectName(QStringLiteral("btnLeft"));
    btnLeft->setFixedSize(20, 20);
    btnLeft->setAccessibleName(QStringLiteral("<"));
    row->addWidget(btnLeft);
    for (int i = 0; i < stepCount(); ++i) {
        auto* button = new QVRoundButton(view);
        button->setObjectName(QStringLiteral("btn%1").arg(i + 1));
        button->setText(QString::number(i + 1));
        button->setAccessibleName(QString::number(i + 1));
        button->setFixedSize(24, 24);
        button->clickGuard = false;
        row->addWidget(button);
        // The list keeps the order of the steps, so step n is btnSteps[n - 1]. showStep() and
        // btnDigitalAction() depend on this offset.
        btnSteps << button;
        connect(button, &QAbstractButton::clicked, this, [this, button] { btnDigitalAction(button); });
    }
    btnRight = new QVRightTriangleButton(view);
    btnRight->setObjectName(QStringLiteral("btnRight"));
    btnRight->setFixedSize(20, 20);
    btnRight->setAccessibleName(QStringLiteral(">"));
    row->addWidget(btnRight);
    row->addStretch(1);
    for (QVBaseButton* arrow : {static_cast<QVBaseButton*>(btnLeft), static_cast<QVBaseButton*>(btnRight)})
        arrow->clickGuard = false;
    content()->addLayout(row);
    txtContent = addText("txtContent");
    connect(btnRight, &QAbstractButton::clicked, this, [this] { btnRightAction(); });
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    connect(btnLeft, &QAbstractButton::clicked, this, [this] { btnLeftAction(); });
    return view;
}

// Shared start for pages of this kind, called from their initView(). view() has to come first
// because the labels and buttons filled in below are made in loadView().
void QVPanelStepsPage::initStepsView(const char* titleKey) {
    view();
    resetToStep1();
    txtTitle->setText(text(titleKey));
    btnBack->setText(text(IDS_BTN_BACK));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    QVBaseViewController::initView();
}

// Steps count from 1, while steps_ and the language's picture list count from 0. The result is
// empty for a step out of range, for a page without a window, and when the list is too short: a
// step with entry 9 needs at least ten names.
QString QVPanelStepsPage::pictureName(int step) const {
    if (step < 1 || step > stepCount() || !wnd()) return {};
    const QStringList names = wnd()->getImageFromLanguage();
    const int entry = steps_[step - 1].pictureEntry;
    return entry < names.size() ? names[entry] : QString();
}

// Turns a timer position into a step: the first step holds five positions, each later one three.
// With five steps, positions 0-4 give step 1, 5-7 step 2, 8-10 step 3, 11-13 step 4 and 14-16 step
// 5. The minimum keeps a larger position on the last step.
int QVPanelStepsPage::stepAtPosition(int position) const {
    if (position < 5) return 1;
    return std::min(stepCount(), 2 + (position - 5) / 3);
}

// Length of one full round, which must agree with the 5 and 3 in stepAtPosition(). Five steps give
// 5 + 3 * 4 = 17 positions, 0 to 16.
int QVPanelStepsPage::cyclePositions() const {
    return 5 + 3 * (stepCount() - 1);
}

// Marks the step's button and shows its texts and picture, but does not unmark the step before it,
// so the callers run clearSteps() first. A step out of range is ignored.
void QVPanelStepsPage::showStep(int step) {
    if (step < 1 || step > stepCount()) return;
    QVRoundButton* button = btnSteps[step - 1];
    if (button) {
        button->setBMouseDown(true);
        button->update();
        button->bSelected = true;
        button->update();
    }
    const Step& s = steps_[step - 1];
    txtTouchPanelAnime->setText(text(s.instruction));
    showPicture(imgTouchPanel, pictureName(step));
    // A step with no content text leaves the label alone; it is blank then because clearSteps()
    // has emptied it.
    if (*s.content) txtContent->setText(text(s.content));
}

// Unmarks the buttons and empties the content text, but leaves the picture in place. The arrow
// actions need that: they call this first and then find the current step from the picture.
void QVPanelStepsPage::clearSteps() {
    txtContent->clear();
    for (QVRoundButton* button : btnSteps) {
        if (!button) continue;
        button->setBMouseDown(false);
        button->update();
    }
    for (QVRoundButton* button : btnSteps) {
        if (!button) continue;
        button->bSelected = false;
        button->update();
    }
}

// Puts the page back to its opening look without touching the timer, bStop or timerCount. The
// content text stays empty here even if step 1 has one.
void QVPanelStepsPage::resetToStep1() {
    for (int i = 0; i < btnSteps.size(); ++i)
        if (btnSteps[i]) {
            btnSteps[i]->setBMouseDown(i == 0);
            btnSteps[i]->update();
        }
    for (int i = 0; i < btnSteps.size(); ++i)
        if (btnSteps[i]) {
            btnSteps[i]->bSelected = i == 0;
            btnSteps[i]->update();
        }
    txtContent->clear();
    // With no steps there is no steps_[0] to read.
    if (stepCount() == 0) return;
    txtTouchPanelAnime->setText(text(steps_[0].instruction));
    showPicture(imgTouchPanel, pictureName(1));
}

// Tells whether the step's picture is the one on the page, by comparing names. The name is reduced
// to empty when the image does not load, to match what showPicture() recorded for it.
bool QVPanelStepsPage::showsPictureOf(int step) const {
    // showPicture() records an empty name for a picture that could not be loaded.
    const QString name = pictureName(step);
    const QString loaded = name.isEmpty() || wizardImage(name).isNull() ? QString() : name;
    return imgTouchPanel->property("pictureName").toString() == loaded;
}

// Returns the lowest step whose picture is on the page, or 0 if none matches.
int QVPanelStepsPage::shownStep() const {
    for (int step = 1; step <= stepCount(); ++step)
        if (showsPictureOf(step)) return step;
    return 0;
}

// Can be called when no timer runs. The pointer is cleared at once, while deleteLater() leaves the
// deletion of the object to the event loop.
void QVPanelStepsPage::stopTimer() {
    if (!timmerAnime) return;
    timmerAnime->stop();
    timmerAnime->deleteLater();
    timmerAnime = nullptr;
}

// Stops the old timer first, so the page never has two timers advancing the same counter. The
// first tick comes only after tickMs, and timerCount is not reset, so the animation goes on from
// where it stood.
void QVPanelStepsPage::startTimer() {
    stopTimer();
    timmerAnime = new QTimer(this);
    timmerAnime->setInterval(tickMs);
    connect(timmerAnime, &QTimer::timeout, this, [this] { timerAnimeChangeAction(); });
    timmerAnime->start();
}

void QVPanelStepsPage::initPicDispaly() {
    resetToStep1();
}

// Full reset for leaving the page: clearing bStop lets the next viewDidAppear() start the
// animation again, even if the user had taken over by hand.
void QVPanelStepsPage::stopCurrentAnimation() {
    stopTimer();
    bStop = false;
    // resetToStep1() already shows step 1, which stands for position 0. Starting at 1 means step 2
    // (position 5) comes at the fifth tick, so step 1 lasts five intervals, as in later rounds.
    timerCount = 1;
    resetToStep1();
}

void QVPanelStepsPage::viewDidAppear() {
    // Once the user has picked a step by hand, bStop keeps the animation from starting again when
    // the page reappears.
    if (!bStop) startTimer();
    QList<QWidget*> loop{btnCancel, btnBack, btnNext, btnLeft};
    for (QVRoundButton* button : btnSteps)
        loop << button;
    loop << btnRight;
    // Links each control to the one after it: Cancel, Back, Next, left arrow, the step buttons in
    // order, right arrow.
    for (int i = 0; i + 1 < loop.size(); ++i)
        QWidget::setTabOrder(loop[i], loop[i + 1]);
    makeDefaultButton(btnNext, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
}

// Only the timer goes; bStop and timerCount keep their values, so the page resumes in the same
// state if it comes back without stopCurrentAnimation().
void QVPanelStepsPage::viewDidDisappear() {
    stopTimer();
}

void QVPanelStepsPage::timerAnimeChangeAction() {
    clearSteps();
    showStep(stepAtPosition(timerCount));
    // Moves to the next position and wraps at the end of the round: with five steps, 16 is
    // followed by 0, because 16 + 1 reaches 17.
    timerCount = timerCount + 1 >= cyclePositions() ? 0 : timerCount + 1;
}

// A click on a number ends the animation and shows that step. The sender is matched against the
// list to find its index, and index i is step i + 1.
void QVPanelStepsPage::btnDigitalAction(QObject* sender) {
    stopTimer();
    bStop = true;
    clearSteps();
    for (int i = 0; i < btnSteps.size(); ++i)
        if (btnSteps[i] && btnSteps[i].data() == sender) showStep(i + 1);
}

// The current step is read from the picture, not from timerCount, so the arrow works alike after
// the animation and after a choice by hand. The last step is followed by step 1.
void QVPanelStepsPage::btnRightAction() {
    stopTimer();
    bStop = true;
    clearSteps();
    for (int step = 1; step <= stepCount(); ++step)
        if (showsPictureOf(step)) {
            showStep(step == stepCount() ? 1 : step + 1);
            return;
        }
}

void QVPanelStepsPage::btnLeftAction() {
    stopTimer();
    bStop = true;
    clearSteps();
    // Searches from the last step down, the reverse of the right arrow; step 1 is followed by the
    // last step.
    for (int step = stepCount(); step >= 1; --step)
        if (showsPictureOf(step)) {
            showStep(step == 1 ? stepCount() : step - 1);
            return;
        }
}

void QVPanelStepsPage::cancelButtonAction() {
    // The animation goes on while the question is up.
    showWizardCancelQuestion(wnd());
}

// ---------------------------------------------------------------- page 24: the Wi-Fi indicator

QVWIFISettingIndicatorContorller::QVWIFISettingIndicatorContorller(QObject* parent)
    : QVPanelStepsPage(WindowIndex::WIFISettingIndicatorView,
                       {{"IDS_TXT_PRESS_WI_FI_SETTINGS", 9, ""},
                        {"IDS_TXT_PRESS_WI_FI_SETTINGS_MODE", 10, ""},
                        {"IDS_TXT_SELECT_AP_PRESS_ARROW", 11, ""},
                        {"IDS_TXT_SELECT_YES_PRESS_ARROW", 12, ""},
                        {"IDS_TXT_SELECT_INFO_SET_METHOD", 8, "IDS_TXT_PRESS_NEXT_BELOW"}},
                       parent) {}

void QVWIFISettingIndicatorContorller::initView() {
    initStepsView("IDS_TXT_CONNECT_TO_ACCESS_POINT");
}

// The animation is reset before leaving, so a return to this page begins at step 1. The network
// name is handed over before the table is reloaded, and both are done before the target page is
// shown.
void QVWIFISettingIndicatorContorller::nextButtonAction() {
    stopCurrentAnimation();
    QVWizardWindowController* w = wnd();
    if (!w) return;
    QVAPConnectionInstructionsController* connection = w->qvAPConnectionInstructionsController();
    connection->SSIDValue = getSSIDInfo();
    connection->reloadTable();
    w->setWizardWinodw(WindowIndex::APConnectionInstructionsView);
}

void QVWIFISettingIndicatorContorller::backButtonAction() {
    stopCurrentAnimation();
    if (QVWizardWindowController* w = wnd()) w->setWizardWinodw(WindowIndex::APSettingInstructionsView);
}

} // namespace qv::wizard
