// The touch-panel scanner's pages on its way to the access point: page 19 plays the panel's first
// settings up to the Wi-Fi connection information, page 21 asks for the panel's home screen and then
// searches the network.

#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/SystemQueries.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/TextFields.h"

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// The access-point connection page with the computer's network name, shown.
void showAccessPointConnection(QVWizardWindowController* w) {
    QVAPConnectionInstructionsController* connection = w->qvAPConnectionInstructionsController();
    connection->SSIDValue = getSSIDInfo();
    connection->reloadTable();
    w->setWizardWinodw(WindowIndex::APConnectionInstructionsView);
}

} // namespace

QVInitialSettingInstructionsController*
QVWizardWindowController::qvInitialSettingInstructionsController() const {
    return static_cast<QVInitialSettingInstructionsController*>(
        page(WindowIndex::InitialSettingInstructionsView));
}

// ---------------------------------------------------------------- page 19: the first settings

QVInitialSettingInstructionsController::QVInitialSettingInstructionsController(QObject* parent)
    : QVPanelStepsPage(WindowIndex::InitialSettingInstructionsView,
                       {{"IDS_TXT_SELECT_LANGUAGE_AND_PROCEED", 0, ""},
                        {"IDS_TXT_SELECT_STARTUPMODE_AND_PROCEED", 1, ""},
                        {"IDS_TXT_SELECT_COMPUTER_AND_PROCEED", 2, ""},
                        {"IDS_TXT_MOVE_THE_TOUCH_PANEL", 3, ""},
                        {"IDS_TXT_SELECT_WIFI_AND_PROCEED", 6, ""},
                        {"IDS_TXT_MOVES_THE_TOUCH_PANEL_FORWORD", 7, ""},
                        {"IDS_TXT_SELECT_THE_CONNECTION_INFORMATION", 8, "IDS_TXT_PRESS_NEXT_BELOW"}},
                       parent) {}

QWidget* QVInitialSettingInstructionsController::loadView() {
    QWidget* view = QVPanelStepsPage::loadView();
    txtHelpURL = addLink("txtHelpURL");
    txtHelpURL->setWordWrap(true);
    txtHelpURL->setMaximumWidth(350);
    txtHelpURL->action = [this](auto*) { txtHelpURLAction(); };
    return view;
}

void QVInitialSettingInstructionsController::initView() {
    view();
    txtHelpURL->setStringValue(text("IDS_TXT_CLICK_HERE_IF_NONE_OF_ITEMS_DISPLAY"));
    qvLinkUrls = {txtHelpURL};
    initStepsView("IDS_TXT_ADVANCES_TOUCH_PANEL");
}

void QVInitialSettingInstructionsController::viewDidAppear() {
    QVPanelStepsPage::viewDidAppear();
    // The link leads the keyboard loop.
    QWidget::setTabOrder(txtHelpURL, btnCancel);
}

void QVInitialSettingInstructionsController::txtHelpURLAction() {
    stopCurrentAnimation();
    if (QVWizardWindowController* w = wnd()) w->setWizardWinodw(WindowIndex::CheckPanelStatusView);
}

void QVInitialSettingInstructionsController::nextButtonAction() {
    stopCurrentAnimation();
    if (QVWizardWindowController* w = wnd()) showAccessPointConnection(w);
}

void QVInitialSettingInstructionsController::backButtonAction() {
    stopCurrentAnimation();
    QVWizardWindowController* w = wnd();
    if (!w) return;
    w->qvOpenQuvindraViewController()->connectionMode = 1;
    w->setWizardWinodw(WindowIndex::OpenQuvindraView);
}

// ---------------------------------------------------------------- page 21: the home screen

QVDeviceDazuScreenDisplayController::QVDeviceDazuScreenDisplayController(QObject* parent)
    : QVWizardPage(WindowIndex::DeviceDazuScreenDisplayView, parent) {}

QWidget* QVDeviceDazuScreenDisplayController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    subTitle = addText("subTitle", 15);
    imgDazuDisplay = addPicture("imgDazuDisplay");
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    return view;
}

void QVDeviceDazuScreenDisplayController::showHomeScreenPicture() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    const QStringList names = w->getImageFromLanguage();
    showPicture(imgDazuDisplay, names.size() > 13 ? names[13] : QString());
}

void QVDeviceDazuScreenDisplayController::initView() {
    view();
    txtTitle->setText(text("IDS_TXT_DISPLAY_QUVINDRA_DAZU_SCREEN"));
    subTitle->setText(text("IDS_TXT_APCOMPLETED_AFTER_OPERATE_PANLE"));
    btnBack->setText(text(IDS_BTN_BACK));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    showHomeScreenPicture();
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    QVBaseViewController::initView();
}

void QVDeviceDazuScreenDisplayController::viewDidAppear() {
    showHomeScreenPicture();
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
    makeDefaultButton(btnNext, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
}

void QVDeviceDazuScreenDisplayController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    QVBrackenSelectViewController* list = w->qvBrackenSelectViewController();
    list->setBrackenDevicesArr({});
    list->viewStatus = BrackenConnectViewStatus::BrackenDevicesSearching;
    list->reloadView();
    w->setWizardWinodw(WindowIndex::BrackenSelectView);
    w->searchBrackenAction();
}

void QVDeviceDazuScreenDisplayController::backButtonAction() {
    if (QVWizardWindowController* w = wnd()) showAccessPointConnection(w);
}

void QVDeviceDazuScreenDisplayController::cancelButtonAction() {
    showWizardCancelQuestion(wnd());
}

} // namespace qv::wizard
