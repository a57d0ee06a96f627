// Page 9: the scan daemon could not reach the scanner on the network after its Wi-Fi settings were
// written. The page shows the computer's network and the scanner's own Wi-Fi status, refreshed with
// Update; Recheck asks the daemon to ping the scanner again.

#include "QVWizardPages.h"
#include "QVWizardWindowController.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/Messages.h"
#include "qv/wizard/SystemQueries.h"
#include "qv/wizard/WizardConstants.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QStandardItemModel>
#include <QTableView>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

} // namespace

QVWifiSettingErrorViewController::QVWifiSettingErrorViewController(QObject* parent)
    : QVWizardPage(WindowIndex::WifiSettingErrorView, parent) {}

QString QVWifiSettingErrorViewController::rssiIconName(qint64 rssi) {
    int level = 4;
    if (rssi >= 0 || rssi < -100)
        level = 1;
    else if (rssi < -73)
        level = 2;
    else if (rssi < -65)
        level = 3;
    return QStringLiteral("ico_signal-%1").arg(level);
}

QVWifiSettingErrorViewController::StatusRow
QVWifiSettingErrorViewController::statusRow(const QVDevice& device, int row) {
    const bool onAccessPoint = device.QuvindraConnectionMethod == 0;
    StatusRow r;
    if (row == 0) {
        r.name = text("IDS_TITLE_NETWORK_NAME");
        r.value =
            onAccessPoint && !device.PingInfo.Ssid.isEmpty() ? device.PingInfo.Ssid : QStringLiteral("-");
        return r;
    }
    r.name = text("IDS_TITLE_CONNECT_STATUS");
    if (!onAccessPoint) {
        r.value = QStringLiteral("-");
        return r;
    }
    r.value = text(device.PingInfo.ConnectStatus == 1 ? "IDS_DEVICE_WIFI_STATUS_CONNECTING"
                                                      : "IDS_DEVICE_WIFI_STATUS_DISCONNECT");
    const qint64 rssi = device.PingInfo.Rssi;
    r.signalText = (qv::appkit::isArabicOC() ? QLocale().toString(rssi) : QString::number(rssi)) +
                   QStringLiteral(" dBm");
    r.signalPicture = rssiIconName(rssi);
    return r;
}

QWidget* QVWifiSettingErrorViewController::loadView() {
    QWidget* view = QVWizardPage::loadView();
    txtSubTitle = addText("txtSubTitle");
    txtPcSsid = addText("txtPcSsid");
    btnUpdate = new QVColorButton(view);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    content()->addWidget(btnUpdate, 0, Qt::AlignRight);
    tableWifiStatus = new QTableView(view);
    tableWifiStatus->setObjectName(QStringLiteral("tableWifiStatus"));
    tableWifiStatus->horizontalHeader()->hide();
    tableWifiStatus->verticalHeader()->hide();
    tableWifiStatus->horizontalHeader()->setStretchLastSection(true);
    tableWifiStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new QStandardItemModel(2, 3, tableWifiStatus);
    tableWifiStatus->setModel(model_);
    content()->addWidget(tableWifiStatus);
    btnBack->hide();
    connect(btnNext, &QAbstractButton::clicked, this, [this] { btnRecheckAction(); });
    connect(btnUpdate, &QAbstractButton::clicked, this, [this] { updateWifiStatusAction(); });
    return view;
}

void QVWifiSettingErrorViewController::initView() {
    view();
    txtTitle->setText(text("IDS_TITLE_WIFI_CONNECT_COMFIRM"));
    txtSubTitle->setText(text("IDS_TITLE_NETWORK_ERROR_INFO"));
    btnNext->setText(text("IDS_BTN_DO_RECHEK"));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnUpdate->setText(text("IDS_BTN_UPDATE"));
    qvGaryButtons = {btnCancel, btnUpdate};
    qvBlueButtons = {btnNext};
    QVBaseViewController::initView();
}

void QVWifiSettingErrorViewController::viewWillAppear() {
    const QString ssid = getPcSsid();
    txtPcSsid->setText(ssid == QLatin1String("-") ? text("IDS_TXT_GET_SSID_FAILED_FOR_WIFIERROR")
                                                  : text("IDS_TITLE_NETWORK_PC_SSID").arg(ssid));
    reloadStatus();
}

void QVWifiSettingErrorViewController::reloadStatus() {
    view();
    QVWizardWindowController* w = wnd();
    if (!w) return;
    for (int row = 0; row < 2; ++row) {
        const StatusRow r = statusRow(w->connectedDeviceInfo, row);
        model_->setItem(row, 0, new QStandardItem(r.name));
        model_->setItem(row, 1, new QStandardItem(r.value));
        auto* signal = new QStandardItem(r.signalText);
        signal->setData(r.signalPicture, Qt::UserRole);
        model_->setItem(row, 2, signal);
    }
}

void QVWifiSettingErrorViewController::btnRecheckAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    w->qvConnectWaittingController()->wattingConnectType = WattingMode::WattingMode_Ping;
    w->qvConnectWaittingController()->initView();
    w->setWizardWinodw(WindowIndex::ConnectWattingView);
    w->pingNetworkAndGetWeChatOfDeviceXPC();
}

void QVWifiSettingErrorViewController::updateWifiStatusAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    btnUpdate->setEnabled(false);
    w->getSsidAndWifiSignalOfDeviceXPC();
}

void QVWifiSettingErrorViewController::cancelButtonAction() {
    QVWizardWindowController* w = wnd();
    if (!w) return;
    MessageMode mode = MessageMode::make(IDS_BTN_DO_STOP, IDS_BTN_CANCEL);
    mode.strTxt = text("IDS_TITLE_DLG_CANCEL_WIFI_SETTING");
    mode.strInfo = text("IDS_TITLE_DLG_CANCEL_WIFI_SETTING_INFO");
    showComfirmMessage(nullptr, w->window(), mode,
                       [w](qint64 response) { w->wifiSettingCancelMsgCallBack(response); });
}

} // namespace qv::wizard
