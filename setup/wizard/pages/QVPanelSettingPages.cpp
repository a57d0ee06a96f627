// The touch-panel scanner's pages on its way to the access point: page 19 plays the panel's first
// settings up to the Wi-Fi connection information, page 21 asks for the panel's home screen and then
// searches the network, and page 22 asks whether the panel shows the Wi-Fi mark.

#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/SystemQueries.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/TextFields.h"

#include <QGridLayout>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// The access-point connection page with the computer's network name, shown.
void showAccessPointConnection(QVWizardWindowController* w) {
    // Next on page 19 and Back on page 21 both come through here. The network name is read anew
    // each time and is in place before reloadTable runs, and the page is shown only after that.
    QVAPConnectionInstructionsController* connection = w->qvAPConnectionInstructionsController();
    connection->SSIDValue = getSSIDInfo();
    connection->reloadTable();
    w->setWizardWinodw(WindowIndex::APConnectionInstructionsView);
}

} // namespace

QVCheckPanelStatusController* QVWizardWindowController::qvCheckPanelStatusController() const {
    // The cast is not checked at run time. It holds as long as the page kept under this index is a
    // QVCheckPanelStatusController, whose constructor passes the same index to its base. The
    // accessor below relies on the same rule.
    return static_cast<QVCheckPanelStatusController*>(page(WindowIndex::CheckPanelStatusView));
}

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
    // The link hands its sender to the action, which has no use for it, so the parameter stays
    // unnamed.
    txtHelpURL->action = [this](auto*) { txtHelpURLAction(); };
    return view;
}

void QVInitialSettingInstructionsController::initView() {
    view();
    txtHelpURL->setStringValue(text("IDS_TXT_CLICK_HERE_IF_NONE_OF_ITEMS_DISPLAY"));
    // The link is entered in qvLinkUrls, and its text set, before initStepsView prepares the rest
    // of the page.
    qvLinkUrls = {txtHelpURL};
    initStepsView("IDS_TXT_ADVANCES_TOUCH_PANEL");
}

void QVInitialSettingInstructionsController::viewDidAppear() {
    QVPanelStepsPage::viewDidAppear();
    // The link leads the keyboard loop.
    QWidget::setTabOrder(txtHelpURL, btnCancel);
}

void QVInitialSettingInstructionsController::txtHelpURLAction() {
    // The animation is stopped before the window controller is looked up, so it ends even when
    // there is none. Next and Back on this page do the same.
    stopCurrentAnimation();
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // The panel question starts without a choice; the mode chosen before stays until a new one.
    QVCheckPanelStatusController* status = w->qvCheckPanelStatusController();
    // The radio buttons and Next are created in that page's loadView, so view() has to come before
    // they are touched.
    status->view();
    status->btnRadioWifiOFF->setChecked(false);
    status->btnRadioWifiON->setChecked(false);
    // With Next off, the mode kept from before cannot be acted on through the button until a click
    // runs btnRadioAction, which sets a new mode and turns Next on again.
    status->btnNext->setEnabled(false);
    w->setWizardWinodw(WindowIndex::CheckPanelStatusView);
}

void QVInitialSettingInstructionsController::nextButtonAction() {
    stopCurrentAnimation();
    if (QVWizardWindowController* w = wnd()) showAccessPointConnection(w);
}

void QVInitialSettingInstructionsController::backButtonAction() {
    stopCurrentAnimation();
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // The mode is set before the page is shown, so the page already has it when it appears.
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
    // Only Next and Back are connected here. Cancel is answered by cancelButtonAction, which the
    // page base declares as virtual.
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    return view;
}

void QVDeviceDazuScreenDisplayController::showHomeScreenPicture() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    const QStringList names = w->getImageFromLanguage();
    // The picture is the fourteenth name, so the list needs at least 14 entries; a shorter one
    // gives an empty name instead of a read past its end. The names are asked for on each call,
    // and both initView and viewDidAppear call this, so the picture is brought up to date whenever
    // the page appears.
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
    // The base's initView follows the two lists because it styles the buttons named in them.
    QVBaseViewController::initView();
}

void QVDeviceDazuScreenDisplayController::viewDidAppear() {
    showHomeScreenPicture();
    // Tab runs from Cancel to Back to Next. The focus starts on Cancel, although Next is made the
    // default button.
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
    makeDefaultButton(btnNext, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
}

void QVDeviceDazuScreenDisplayController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    QVBrackenSelectViewController* list = w->qvBrackenSelectViewController();
    // The list is emptied and set to searching before it is shown, so results of an earlier search
    // do not appear. The search starts last, when the wizard has already moved to the list page.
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

// ---------------------------------------------------------------- page 22: the panel's Wi-Fi mark

QVCheckPanelStatusController::QVCheckPanelStatusController(QObject* parent)
    : QVWizardPage(WindowIndex::CheckPanelStatusView, parent) {}

QString QVCheckPanelStatusController::pictureOf(bool rightToLeft, DeviceType type, bool wifiMark) {
    // In a right-to-left layout the Wi-Fi picture is "03_type_wifi_arb", but for Device_FALCON it
    // stays "03_type_wifi", as that model uses the same names in both directions.
    QString name = wifiMark ? QStringLiteral("03_type_wifi") : QStringLiteral("03_type_nowifi");
    if (rightToLeft && type != DeviceType::Device_FALCON) name += QStringLiteral("_arb");
    return name;
}

QWidget* QVCheckPanelStatusController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    subTitle = addText("subTitle");
    // The two pictures side by side, each with its caption and its choice below it.
    auto* choices = new QWidget(view);
    auto* grid = new QGridLayout(choices);
    grid->setContentsMargins(0, 0, 0, 0);
    // Builds one choice in the grid column given by at: picture in row 0, caption in row 1, radio
    // button in row 2. The three strings become object names, not visible texts; initView sets
    // those. Inside the lambda, text is the caption label and hides the function of that name.
    const auto column = [&](int at, const char* picture, const char* caption, const char* radio) {
        auto* image = new QLabel(choices);
        image->setObjectName(QString::fromLatin1(picture));
        image->setAlignment(Qt::AlignCenter);
        auto* text = new QLabel(choices);
        text->setObjectName(QString::fromLatin1(caption));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        auto* button = new QRadioButton(choices);
        button->setObjectName(QString::fromLatin1(radio));
        // The page keeps the two choices apart itself, so that both can be off.
        button->setAutoExclusive(false);
        button->setFocusPolicy(Qt::StrongFocus);
        grid->addWidget(image, 0, at);
        grid->addWidget(text, 1, at);
        grid->addWidget(button, 2, at, Qt::AlignHCenter);
        return std::tuple{image, text, button};
    };
    // std::tie assigns the three widgets to the members in the order of the returned tuple:
    // picture, caption, button.
    std::tie(imgWifiOFF, txtWifiOFF, btnRadioWifiOFF) =
        column(0, "imgWifiOFF", "txtWifiOFF", "btnRadioWifiOFF");
    std::tie(imgWifiON, txtWifiON, btnRadioWifiON) = column(1, "imgWifiON", "txtWifiON", "btnRadioWifiON");
    content()->addWidget(choices);
    // A click chooses its picture, also when it was chosen already, and takes the other choice away.
    for (const auto& [mine, other] : {std::pair{btnRadioWifiOFF.data(), btnRadioWifiON.data()},
                                      std::pair{btnRadioWifiON.data(), btnRadioWifiOFF.data()}})
        connect(mine, &QAbstractButton::clicked, this, [this, mine, other] {
            // A radio button that is not exclusive toggles on a click, so clicking the chosen one
            // has just switched it off. This switches it back on.
            mine->setChecked(true);
            // The other button has to be off before btnRadioAction runs. That method tests
            // btnRadioWifiOFF first, so a click on btnRadioWifiON would otherwise be taken as the
            // choice without the mark.
            other->setChecked(false);
            btnRadioAction();
        });
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    return view;
}

void QVCheckPanelStatusController::showPictures() {
    QVWizardWindowController* w = wnd();
    // Without a window controller the model is Device_None, which pictureOf treats like the models
    // other than Device_FALCON.
    const DeviceType type = w ? w->willConnectDevice : DeviceType::Device_None;
    const bool rightToLeft = qv::appkit::isArabicOC();
    showPicture(imgWifiOFF, pictureOf(rightToLeft, type, false));
    showPicture(imgWifiON, pictureOf(rightToLeft, type, true));
}

void QVCheckPanelStatusController::initView() {
    view();
    txtTitle->setText(text("IDS_TXT_CHECK_STATUS_TOUCH_PANEL"));
    subTitle->setText(text("IDS_TXT_CHOOSE_FROM_PANEL_DISPLAY"));
    txtWifiOFF->setText(text("IDS_BUTTON_NO_WIFI_MRAK_DISPLAY"));
    txtWifiON->setText(text("IDS_BUTTON_WIFI_MARK_DISPLAY"));
    btnRadioWifiOFF->setText(text("IDS_TXT_WIFI_OFF"));
    btnRadioWifiON->setText(text("IDS_TXT_WIFI_ON"));
    btnBack->setText(text(IDS_BTN_BACK));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    showPictures();
    setQVColorButtonsPosition(view(), {btnNext, btnBack, btnCancel});
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    // setChecked does not emit clicked, so clearing the choices does not run btnRadioAction and
    // Next stays off. panelMode is left as it was.
    btnRadioWifiOFF->setChecked(false);
    btnRadioWifiON->setChecked(false);
    btnNext->setEnabled(false);
    QVBaseViewController::initView();
}

void QVCheckPanelStatusController::viewDidAppear() {
    // The model may have changed since the page was made.
    showPictures();
    // The chain follows the page from the two choices through Cancel and Back to Next. The choice
    // itself is not reset here; txtHelpURLAction does that before it opens the page.
    QWidget::setTabOrder(btnRadioWifiOFF, btnRadioWifiON);
    QWidget::setTabOrder(btnRadioWifiON, btnCancel);
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
    makeDefaultButton(btnNext, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
}

void QVCheckPanelStatusController::btnRadioAction() {
    // Called from the click handler, this finds exactly one button on and records its mode. If
    // neither were on, the earlier mode would stay, and Next is enabled in either case.
    if (btnRadioWifiOFF->isChecked()) {
        panelMode = qint64(QVTouchPanelStatusMode::WiFiMarkNODisplayMode);
        btnRadioWifiON->setChecked(false);
    } else if (btnRadioWifiON->isChecked()) {
        panelMode = qint64(QVTouchPanelStatusMode::WiFiMarkDisplayMode);
        btnRadioWifiOFF->setChecked(false);
    }
    btnNext->setEnabled(true);
}

void QVCheckPanelStatusController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // The recorded mode decides, not the buttons. With the mark shown the wizard goes straight to
    // the search, in the same order of steps as on page 21; without it the access-point settings
    // come first. With NoChoose neither branch is taken and the page stays.
    if (panelMode == qint64(QVTouchPanelStatusMode::WiFiMarkDisplayMode)) {
        QVBrackenSelectViewController* list = w->qvBrackenSelectViewController();
        list->setBrackenDevicesArr({});
        list->viewStatus = BrackenConnectViewStatus::BrackenDevicesSearching;
        list->reloadView();
        w->setWizardWinodw(WindowIndex::BrackenSelectView);
        w->searchBrackenAction();
    } else if (panelMode == qint64(QVTouchPanelStatusMode::WiFiMarkNODisplayMode)) {
        w->setWizardWinodw(WindowIndex::APSettingInstructionsView);
    }
}

void QVCheckPanelStatusController::backButtonAction() {
    // Going back forgets the choice, even when there is no window controller. The radio buttons
    // are left as they are, since txtHelpURLAction clears them on the next way in.
    panelMode = qint64(QVTouchPanelStatusMode::NoChoose);
    btnNext->setEnabled(false);
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // The steps page has its picture display set up again before it is shown, because leaving it
    // through the link stopped its animation.
    w->qvInitialSettingInstructionsController()->initPicDispaly();
    w->setWizardWinodw(WindowIndex::InitialSettingInstructionsView);
}

void QVCheckPanelStatusController::cancelButtonAction() {
    showWizardCancelQuestion(wnd());
}

} // namespace qv::wizard
