// Pages 23 and 20: the user configures the network on the scanner's touch panel, then connects the
// scanner to the access point the computer uses and confirms it; page 20 shows the computer's network
// name and, on the Harrier's road, says once when the computer's own Wi-Fi is off.

#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/appkit/Appearance.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/SystemQueries.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/ListViews.h"
#include "qv/wizard/controls/TextFields.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace qv::wizard {

namespace {

// Fills and wires two instruction pages whose pictures, links and following pages depend on the
// window controller's willConnectDevice. On the access-point page, SSIDName and SSIDValue are the
// source of the single table row, and reloadTable() has to follow each change to them. The page
// that leads there may set SSIDValue and bWiFiON beforehand; viewDidAppear() then decides from
// them whether to show the row and whether to warn about Wi-Fi. Pages opened from here are
// prepared first and switched to afterwards.
QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// Both pages call this before QVBaseViewController::initView(), so the two colour lists are
// already filled when the base part runs.
void setPageButtons(QVWizardPage* page, QVColorButton* back, QVColorButton* cancel, QVColorButton* next) {
    back->setText(text(IDS_BTN_BACK));
    cancel->setText(text(IDS_BTN_CANCEL));
    next->setText(text(IDS_BTN_NEXT));
    page->qvGaryButtons = {cancel, back};
    page->qvBlueButtons = {next};
}

} // namespace

// This accessor and the two below cast without a check: the page kept under each index has to be
// of the class named here.
QVAPSettingInstructionsController* QVWizardWindowController::qvAPSettingInstructionsController() const {
    return static_cast<QVAPSettingInstructionsController*>(page(WindowIndex::APSettingInstructionsView));
}

QVAPConnectionInstructionsController* QVWizardWindowController::qvAPConnectionInstructionsController() const {
    return static_cast<QVAPConnectionInstructionsController*>(
        page(WindowIndex::APConnectionInstructionsView));
}

QVWIFISettingIndicatorContorller* QVWizardWindowController::qvWIFISettingIndicatorContorller() const {
    return static_cast<QVWIFISettingIndicatorContorller*>(page(WindowIndex::WIFISettingIndicatorView));
}

// ---------------------------------------------------------------- page 23: set up on the panel

QVAPSettingInstructionsController::QVAPSettingInstructionsController(QObject* parent)
    : QVWizardPage(WindowIndex::APSettingInstructionsView, parent) {}

// The Arabic picture is used for every device but the Falcon. With Arabic on, a Harrier gets
// 05_wifiOff_2_arb and a Falcon still gets 05_wifiOff_2.
QString QVAPSettingInstructionsController::pictureOf(bool arabic, DeviceType type) {
    return arabic && type != DeviceType::Device_FALCON ? QStringLiteral("05_wifiOff_2_arb")
                                                       : QStringLiteral("05_wifiOff_2");
}

QWidget* QVAPSettingInstructionsController::loadView() {
    // The base view comes first, since the subtitle and picture are added to it and its Next and
    // Back buttons are connected below.
    QWidget* view = QVWizardPage::loadView();
    subTitle = addText("subTitle", 15);
    imgSettingPanel = addPicture("imgSettingPanel");
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    return view;
}

void QVAPSettingInstructionsController::initView() {
    // Called for its effect: the labels and buttons filled below are made in loadView(), so the
    // view has to exist by now.
    view();
    txtTitle->setText(text("IDS_TXT_CONFIGURE_SETTINGS_ON_PANEL"));
    subTitle->setText(text("IDS_TXT_CONFIGURE_NETWOOK_PLEASE_PROCEED"));
    // Without a window controller the device is unknown, so the picture is left alone while the
    // texts are still set.
    if (QVWizardWindowController* w = wnd())
        showPicture(imgSettingPanel, pictureOf(qv::appkit::isArabicOC(), w->willConnectDevice));
    setPageButtons(this, btnBack, btnCancel, btnNext);
    btnNext->setFocus(Qt::OtherFocusReason);
    QVBaseViewController::initView();
}

void QVAPSettingInstructionsController::viewDidAppear() {
    // Chosen again at each appearance, because the device may have changed since initView() ran.
    if (QVWizardWindowController* w = wnd())
        showPicture(imgSettingPanel, pictureOf(qv::appkit::isArabicOC(), w->willConnectDevice));
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
    makeDefaultButton(btnNext, true);
    // Takes the focus that initView() gave to Next. Next stays the default button, and Tab goes
    // from Cancel to Back to Next.
    btnCancel->setFocus(Qt::OtherFocusReason);
}

void QVAPSettingInstructionsController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // The indicator page is reset while still hidden, so the user does not see it change after the
    // switch.
    w->qvWIFISettingIndicatorContorller()->initPicDispaly();
    w->setWizardWinodw(WindowIndex::WIFISettingIndicatorView);
}

void QVAPSettingInstructionsController::backButtonAction() {
    if (QVWizardWindowController* w = wnd()) w->setWizardWinodw(WindowIndex::CheckPanelStatusView);
}

void QVAPSettingInstructionsController::cancelButtonAction() {
    showWizardCancelQuestion(wnd());
}

// ---------------------------------------------------------------- page 20: connect to the access point

QVAPConnectionInstructionsController::QVAPConnectionInstructionsController(QObject* parent)
    : QVWizardPage(WindowIndex::APConnectionInstructionsView, parent),
      SSIDName(text("IDS_TITLE_NETWORK_NAME")) {}

QWidget* QVAPConnectionInstructionsController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubtitle = addText("txtSubtitle", 15);
    tableDeviceList = new QTableView(view);
    tableDeviceList->setObjectName(QStringLiteral("tableDeviceList"));
    // The table serves as a frame for one row: the headers are hidden and the only column
    // stretches to the full width.
    tableDeviceList->horizontalHeader()->hide();
    tableDeviceList->verticalHeader()->hide();
    tableDeviceList->horizontalHeader()->setStretchLastSection(true);
    tableDeviceList->verticalHeader()->setDefaultSectionSize(40);
    tableDeviceList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableDeviceList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row is 40 pixels high, so a height of 44 shows all of it with a little room for the
    // frame. This is why both scroll bars can be off.
    tableDeviceList->setFixedHeight(44);
    // The model holds no text; it only provides the index that carries the cell widget. It has to
    // be set before setIndexWidget(), which needs a valid index of the view's current model.
    auto* model = new QStandardItemModel(1, 1, tableDeviceList);
    tableDeviceList->setModel(model);
    cell_ = new QVAccessListCellView;
    // The table takes ownership of the cell, so nothing here deletes it.
    tableDeviceList->setIndexWidget(model->index(0, 0), cell_);
    content()->addWidget(tableDeviceList);
    imgViewWarning = addPicture("imgViewWarning");
    txtHelpURL = addLink("txtHelpURL");
    linkInUSBConnect = addLink("linkInUSBConnect");
    linkInUSBConnect->setWordWrap(true);
    // Together with the word wrap this keeps a long translation from widening the page: the text
    // breaks into lines at 350 pixels.
    linkInUSBConnect->setMaximumWidth(350);
    txtHelpURL->action = [this](auto*) { txtHelpURLAction(); };
    linkInUSBConnect->action = [this](auto*) { linkInUSBConnectAction(); };
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    return view;
}

void QVAPConnectionInstructionsController::initView() {
    view();
    // The row only shows; it takes no selection.
    tableDeviceList->setEnabled(false);
    txtTitle->setText(text("IDS_TXT_CONNECT_TO_ACCESS_POINT"));
    txtSubtitle->setText(text("IDS_TXT_OPERATE_AND_CONFIRM_SUCCESSFUL"));
    // Only a first choice: viewDidAppear() picks the picture again once the device is known, with
    // another one for the Harrier.
    showPicture(imgViewWarning, QStringLiteral("img_howto_Wifi_PC"));
    txtHelpURL->setStringValue(text("IDS_QUVINDRA_CONNECT_WIFI"));
    linkInUSBConnect->setStringValue(text("IDS_TXT_CONNECTUSB_SET_ACCESSPOINT"));
    setPageButtons(this, btnBack, btnCancel, btnNext);
    qvLinkUrls = {txtHelpURL, linkInUSBConnect};
    btnNext->setFocus(Qt::OtherFocusReason);
    // Brings in a network name that was stored before the view existed, when reloadTable() had no
    // cell to write to.
    reloadTable();
    QVBaseViewController::initView();
}

void QVAPConnectionInstructionsController::reloadTable() {
    // SSIDValue may be set before loadView() has made the cell. The value is kept, and initView()
    // shows it later.
    if (!cell_) return;
    cell_->txtMachineName->setText(SSIDName);
    cell_->txtMachineValue->setText(SSIDValue);
    // The cell's two labels are joined into one accessible name, so a screen reader can read them
    // as "name: value".
    cell_->setAccessibleName(SSIDName + QStringLiteral(": ") + SSIDValue);
}

void QVAPConnectionInstructionsController::viewDidAppear() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // One page object serves all devices, so each branch sets both the link's visibility and the
    // picture, undoing what an earlier visit with another device left.
    if (w->willConnectDevice == DeviceType::Device_HARRIER) {
        if (!bWiFiON) {
            // The timer is bound to this page, so the message is not shown if the page is
            // destroyed during the delay.
            QTimer::singleShot(alertDelayMs, this, [this] { alertMessage(); });
            // From here on the flag means that the user has been told, not that Wi-Fi is on.
            // Coming back to the page gives no second message until the flag is set to false
            // again.
            bWiFiON = true;
        }
        linkInUSBConnect->hide();
        showPicture(imgViewWarning, QStringLiteral("Img_howto_accesspoint"));
    } else {
        linkInUSBConnect->show();
        showPicture(imgViewWarning, QStringLiteral("img_howto_Wifi_PC"));
    }
    // The row and the normal subtitle are restored first, because an earlier appearance without a
    // network name may have hidden the one and replaced the other.
    tableDeviceList->show();
    txtSubtitle->setText(text("IDS_TXT_OPERATE_AND_CONFIRM_SUCCESSFUL"));
    // Without a network name (no joined network, or the system withholds it) the row goes and the
    // subtitle says why; the user may still go on.
    if (SSIDValue.isEmpty()) {
        tableDeviceList->hide();
        txtSubtitle->setText(text("IDS_TXT_GET_SSID_FAILED"));
    }
    // One chain does for all devices: Tab passes over the USB link while it is hidden.
    QWidget::setTabOrder(linkInUSBConnect, txtHelpURL);
    QWidget::setTabOrder(txtHelpURL, btnCancel);
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
    makeDefaultButton(btnNext, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
}

void QVAPConnectionInstructionsController::alertMessage() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    MessageMode mode = MessageMode::make(IDS_BTN_OK);
    mode.strTxt = text("IDS_TXT_COMPUTER_NOT_CONNECTED_TO_WIFI");
    mode.strInfo = text("IDS_TXT_THOUGH_AP_CONNECTED_TO_WIFI");
    const QPointer<QVAPConnectionInstructionsController> self(this);
    // The network name is read after the user presses OK and not before, so a network joined while
    // the message was open is picked up.
    showComfirmMessage(this, w->window(), mode, [self](qint64 response) {
        // The message may be answered after the page is gone, hence the guarded pointer. Any
        // response but the first button keeps the old name.
        if (!self || response != kFirstButton) return;
        self->SSIDValue = getSSIDInfo();
        self->reloadTable();
    });
}

void QVAPConnectionInstructionsController::txtHelpURLAction() {
    if (QVWizardWindowController* w = wnd())
        qv::profiles::QVHelp::openURLInBrowser(
            qint64(w->willConnectDevice), QStringLiteral("wf_connect_qv_ap"), 0, true, QString(), QString());
}

void QVAPConnectionInstructionsController::linkInUSBConnectAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    MessageMode mode = MessageMode::make(IDS_BTN_YES, IDS_BTN_NO);
    mode.strTxt = text("IDS_WINDOW_TITLE_DAZU");
    mode.strInfo = text("IDS_TXT_WARNING_PROCEED_USB_CABLE");
    // The callback needs the window controller and not this page, so that is the pointer it
    // guards. Only Yes opens the USB page; any other response changes nothing.
    const QPointer<QVWizardWindowController> wc(w);
    showComfirmMessage(this, w->window(), mode, [wc](qint64 response) {
        if (wc && response == kFirstButton) wc->setWizardWinodw(WindowIndex::UsbConnectPCView);
    });
}

void QVAPConnectionInstructionsController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // Only the Harrier is searched for from here. Other devices go on to the screen display page,
    // and the network name is kept for a return to this one.
    if (w->willConnectDevice != DeviceType::Device_HARRIER) {
        w->setWizardWinodw(WindowIndex::DeviceDazuScreenDisplayView);
        return;
    }
    // The name is dropped on the way out. If nothing fills it again, the next appearance hides the
    // row and shows the failure text instead of an outdated name.
    SSIDValue.clear();
    reloadTable();
    QVBrackenSelectViewController* list = w->qvBrackenSelectViewController();
    // The list is emptied and set to searching before its page opens, so results of an earlier
    // search are not seen. The search itself starts last, when the page is already up.
    list->setBrackenDevicesArr({});
    list->viewStatus = BrackenConnectViewStatus::BrackenDevicesSearching;
    list->reloadView();
    w->setWizardWinodw(WindowIndex::BrackenSelectView);
    w->searchBrackenAction();
}

void QVAPConnectionInstructionsController::backButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    // The Harrier does not come through the panel pages, so Back returns to the choice of method
    // and forgets the network name.
    if (w->willConnectDevice == DeviceType::Device_HARRIER) {
        w->setWizardWinodw(WindowIndex::SelectionMethodView);
        SSIDValue.clear();
        reloadTable();
        return;
    }
    // Back depends on the mode kept by the panel status page: with WiFiMarkNODisplayMode it is the
    // indicator page, the same one that page 23 opens with Next, and with any other mode the
    // initial setting instructions.
    if (w->qvCheckPanelStatusController()->panelMode ==
        qint64(QVTouchPanelStatusMode::WiFiMarkNODisplayMode)) {
        w->qvWIFISettingIndicatorContorller()->initPicDispaly();
        w->setWizardWinodw(WindowIndex::WIFISettingIndicatorView);
        return;
    }
    w->qvInitialSettingInstructionsController()->initPicDispaly();
    w->setWizardWinodw(WindowIndex::InitialSettingInstructionsView);
}

void QVAPConnectionInstructionsController::cancelButtonAction() {
    showWizardCancelQuestion(wnd());
}

} // namespace qv::wizard
