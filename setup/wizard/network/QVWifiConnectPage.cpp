// Page 12: the user connects the scanner to the wireless access point from its touch panel. When the
// computer's own Wi-Fi is off, the page says so once, a moment after it shows.

#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/SettingsFiles.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/TextFields.h"

#include <QTimer>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

} // namespace

QVWifiConnectViewController::QVWifiConnectViewController(QObject* parent)
    : QVWizardPage(WindowIndex::WifiConnectView, parent) {}

QWidget* QVWifiConnectViewController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubtitle = addText("txtSubtitle");
    txtHelpURL = addLink("txtHelpURL");
    connect(btnNext, &QAbstractButton::clicked, this, [this] { nextButtonAction(); });
    connect(btnBack, &QAbstractButton::clicked, this, [this] { backButtonAction(); });
    txtHelpURL->action = [this](auto*) {
        if (QVWizardWindowController* w = wnd())
            qv::profiles::QVHelp::openURLInBrowser(qint64(w->willConnectDevice),
                                                   QStringLiteral("wf_connect_qv_ap"), 0, true, QString(),
                                                   QString());
    };
    return view;
}

void QVWifiConnectViewController::initView() {
    view();
    txtTitle->setText(text("IDS_CONNECT_QUVINDRA_WIRELESS_PPOINT"));
    txtSubtitle->setText(text("IDS_USE_THE_TOUCH_PANEL"));
    txtHelpURL->setStringValue(text("IDS_QUVINDRA_CONNECT_WIFI"));
    btnBack->setText(text(IDS_BTN_BACK));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnNext->setText(text(IDS_BTN_NEXT));
    qvGaryButtons = {btnCancel, btnBack};
    qvBlueButtons = {btnNext};
    qvLinkUrls = {txtHelpURL};
    txtHelpURL->hide();
    QVBaseViewController::initView();
}

void QVWifiConnectViewController::viewWillAppear() {
    QWidget::setTabOrder(txtHelpURL, btnCancel);
    QWidget::setTabOrder(btnCancel, btnBack);
    QWidget::setTabOrder(btnBack, btnNext);
    makeDefaultButton(btnNext, true);
    btnCancel->setFocus(Qt::OtherFocusReason);
}

void QVWifiConnectViewController::viewDidAppear() {
    QVWizardWindowController* w = wnd();
    if (bWIFI || !w || w->getWindowIndex() != WindowIndex::WifiConnectView) return;
    QTimer::singleShot(alertDelayMs, this, [this] { alertMessage(); });
    bWIFI = true;
}

void QVWifiConnectViewController::alertMessage() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    MessageMode mode = MessageMode::make(IDS_BTN_OK);
    mode.strTxt = text("IDS_TXT_COMPUTER_NOT_CONNECTED_TO_WIFI");
    mode.strInfo = text("IDS_TXT_THOUGH_AP_CONNECTED_TO_WIFI");
    showComfirmMessage(nullptr, w->window(), mode, {});
}

void QVWifiConnectViewController::nextButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    w->qvOpenQuvindraViewController()->connectionMode = 1;
    w->setWizardWinodw(WindowIndex::OpenQuvindraView);
}

void QVWifiConnectViewController::backButtonAction() {
    if (QVWizardWindowController* w = wnd()) w->setWizardWinodw(WindowIndex::UsbConnectPCView);
}

void showWizardCancelQuestion(QVWizardWindowController* w) {
    if (!w) return;
    const bool ranBefore = readWizardLaunchedStatusPlist();
    MessageMode mode = ranBefore ? MessageMode::make(IDS_BTN_DO_STOP, IDS_BTN_CANCEL)
                                 : MessageMode::make(IDS_BTN_YES, IDS_BTN_NO);
    mode.strTxt = text(ranBefore ? "IDS_MSG_WIZARD_CANCEL_TXT" : "IDS_MSG_WIZARD_FIRST_CANCEL");
    mode.strInfo = ranBefore ? text("IDS_MSG_WIZARD_CANCEL") : QString();
    showComfirmMessage(nullptr, w->window(), mode, [w](qint64 response) { w->callBack(response); });
}

void QVWifiConnectViewController::cancelButtonAction() {
    showWizardCancelQuestion(wnd());
}

} // namespace qv::wizard
