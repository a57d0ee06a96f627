#include "QVWifiLoginWindowController.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVWizardWindowController.h"
#include "qv/appkit/AppKit.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/strings/LocalizedString.h"
#include "qv/wizard/WizardConstants.h"
#include "qv/wizard/controls/QVPasswordTextFormatter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv::wizard {

namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

} // namespace

QVWifiLoginWindowController::QVWifiLoginWindowController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QVWifiLoginWindow"));
    auto* grid = new QGridLayout(this);
    txtWifiInfo = new QLabel(this);
    txtWifiNetWork = new QLabel(this);
    txtWifiNetWorkValue = new QLabel(this);
    txtWifiNetWorkValue->setObjectName(QStringLiteral("txtWifiNetWorkValue"));
    txtUser = new QLabel(this);
    txtInputUser = new QLineEdit(this);
    txtInputUser->setObjectName(QStringLiteral("txtInputUser"));
    txtPassword = new QLabel(this);
    txtInputPassword = new QLineEdit(this);
    txtInputPassword->setObjectName(QStringLiteral("txtInputPassword"));
    txtInputSecurePassword = new QLineEdit(this);
    txtInputSecurePassword->setObjectName(QStringLiteral("txtInputSecurePassword"));
    txtInputSecurePassword->setEchoMode(QLineEdit::Password);
    btnChkShowPWD = new QCheckBox(this);
    btnCancel = new QPushButton(this);
    btnConnect = new QPushButton(this);
    grid->addWidget(txtWifiInfo, 0, 0, 1, 2);
    grid->addWidget(txtWifiNetWork, 1, 0);
    grid->addWidget(txtWifiNetWorkValue, 1, 1);
    grid->addWidget(txtUser, 2, 0);
    grid->addWidget(txtInputUser, 2, 1);
    grid->addWidget(txtPassword, 3, 0);
    // The two password entries share one place; one of them is shown.
    grid->addWidget(txtInputPassword, 3, 1);
    grid->addWidget(txtInputSecurePassword, 3, 1);
    grid->addWidget(btnChkShowPWD, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnConnect);
    grid->addLayout(buttons, 5, 0, 1, 2);
    // The rows sit at the top: a hidden user-name row leaves no gap.
    grid->setRowStretch(6, 1);

    for (QLineEdit* entry : {txtInputPassword.data(), txtInputSecurePassword.data()})
        connect(entry, &QLineEdit::textChanged, this, [this, entry] { setButtonNextEnable(entry); });
    connect(btnChkShowPWD, &QAbstractButton::clicked, this, [this] { showPasswordAction(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelAction(); });
    connect(btnConnect, &QAbstractButton::clicked, this, [this] { btnConnectAction(); });

    // The window's first state: the longest hexadecimal WEP key, with the user-name row.
    btnConnect->setEnabled(false);
    setWifiEncryptType(WifiEncryptType::WEP_16);
    wifiSecurityType = WifiSecurityType::WPA2_Enterprise;
    updateLayout(WifiSecurityType::WPA2_Enterprise);
    txtWifiInfo->setText(text("IDS_TITLE_WIFI_LOGIN_TITLE"));
    txtUser->setText(text("IDS_TITLE_WIFI_LOGIN_USER"));
    txtPassword->setText(text("IDS_TITLE_WIFI_LOGIN_PASSWORD"));
    btnChkShowPWD->setText(text("IDS_TITLE_WIFI_LOGIN_SHOW_PASSWORD"));
    btnCancel->setText(text(IDS_BTN_CANCEL));
    btnConnect->setText(text("IDS_BTN_CONNECT"));
    setWindowTitle(txtWifiInfo->text());
}

int QVWifiLoginWindowController::maxPasswordLength(std::optional<WifiEncryptType> type) {
    if (!type) return 64;
    switch (*type) {
    case WifiEncryptType::AES_TKIP:
        return 63;
    case WifiEncryptType::WEP:
        return 13;
    case WifiEncryptType::WEP_16:
        return 26;
    case WifiEncryptType::None:
    case WifiEncryptType::AES_TKIP_16:
        break;
    }
    return 64;
}

bool QVWifiLoginWindowController::acceptsPasswordLength(WifiEncryptType type, qsizetype length) {
    switch (type) {
    case WifiEncryptType::None:
        return length >= 1;
    case WifiEncryptType::AES_TKIP:
        return length >= 8;
    case WifiEncryptType::AES_TKIP_16:
        return length == 64;
    case WifiEncryptType::WEP:
        return length == 5 || length == 13;
    case WifiEncryptType::WEP_16:
        return length == 10 || length == 26;
    }
    return false;
}

void QVWifiLoginWindowController::setWifiEncryptType(std::optional<WifiEncryptType> type) {
    wifiEncryptType_ = type;
    // One new rule for both entries; the old ones go.
    delete plainRule_;
    delete secureRule_;
    const auto rule = std::make_shared<QVPasswordTextFormatter>(maxPasswordLength(type));
    plainRule_ = new qv::profiles::FormatterValidator(txtInputPassword, rule);
    secureRule_ = new qv::profiles::FormatterValidator(txtInputSecurePassword, rule);
}

std::optional<QString> QVWifiLoginWindowController::getPassword() const {
    const QLineEdit* entry = btnChkShowPWD->isChecked() ? txtInputPassword : txtInputSecurePassword;
    if (!entry) return std::nullopt;
    return entry->text();
}

void QVWifiLoginWindowController::setButtonNextEnable(QObject* sender) {
    auto* field = qobject_cast<QLineEdit*>(sender);
    if (!field) {
        btnConnect->setEnabled(false);
        return;
    }
    if (!wifiEncryptType_) {
        QVLOG_ERROR("wifiEncryptType is nil.");
        return;
    }
    btnConnect->setEnabled(acceptsPasswordLength(*wifiEncryptType_, field->text().size()));
}

void QVWifiLoginWindowController::updateLayout(WifiSecurityType type) {
    btnConnect->setEnabled(false);
    btnChkShowPWD->setChecked(false);
    txtInputPassword->hide();
    txtInputSecurePassword->show();
    switch (type) {
    case WifiSecurityType::WPA2_PSK_Personal:
    case WifiSecurityType::WPA_PSK_Personal:
    case WifiSecurityType::Open_System:
        // The password block takes the user-name row's place.
        txtUser->hide();
        txtInputUser->hide();
        break;
    case WifiSecurityType::WPA2_Enterprise:
    case WifiSecurityType::WPA_Enterprise:
        txtUser->show();
        txtInputUser->show();
        break;
    case WifiSecurityType::Shared_Key:
    case WifiSecurityType::_802_1X:
        break;
    }
}

void QVWifiLoginWindowController::showPasswordAction() {
    // Each entry keeps its own text.
    const bool visible = btnChkShowPWD->isChecked();
    txtInputPassword->setVisible(visible);
    txtInputSecurePassword->setVisible(!visible);
}

void QVWifiLoginWindowController::clearEntries() {
    txtInputUser->clear();
    txtInputPassword->clear();
    txtInputSecurePassword->clear();
}

QVWizardWindowController* QVWifiLoginWindowController::flow() const {
    return qobject_cast<QVWizardWindowController*>(delegate.data());
}

void QVWifiLoginWindowController::btnCancelAction() {
    QVWizardWindowController* w = flow();
    if (!w) return;
    clearEntries();
    reject();
    w->setWizardWinodw(WindowIndex::ConnectWattingView);
}

void QVWifiLoginWindowController::btnConnectAction() {
    if (QVWizardWindowController* w = flow()) w->connectBracken2WifiInputFromXPC();
}

// ---------------------------------------------------------------- the page flow's part

QVWifiLoginWindowController* QVWizardWindowController::qvWifiWndController() {
    if (!wifiLogin_) {
        wifiLogin_ = new QVWifiLoginWindowController(window());
        wifiLogin_->delegate = this;
    }
    return wifiLogin_;
}

void QVWizardWindowController::connectBracken2WifiInputFromXPC() {
    if (!wifiLogin_) {
        QVLOG_ERROR("window is nil");
        communicateErrorSet();
        return;
    }
    wifiLogin_->done(QDialog::Accepted);
    // The names leave the sheet with the request and are never logged.
    const QString username = wifiLogin_->txtInputUser->text();
    wifiLogin_->txtInputUser->clear();
    const std::optional<QString> password = wifiLogin_->getPassword();
    if (password) {
        wifiLogin_->txtInputSecurePassword->clear();
        wifiLogin_->txtInputPassword->clear();
    }
    QVBrackenSelectViewController* list = qvBrackenSelectViewController();
    if (gWizardArguments == QLatin1String("-wifi")) {
        QVDevice handed = initialDeviceRecord();
        handed.DeviceSerialNo = gWizardWifiArgDeviceSN;
        list->selectedBracken = handed;
        list->btnNext->setEnabled(true);
    }
    if (!list->selectedBracken) {
        QVLOG_ERROR("selectedBracken is nil");
        communicateErrorSet();
        return;
    }
    const std::weak_ptr<int> alive = alive_;
    client_->XPCDeviceBrackenInput(
        list->selectedBracken, username, password,
        [this, alive](const QVariantMap& reply) {
            qv::mainQueueAsync([this, alive, reply] {
                if (alive.lock() && wifiConnectAction) wifiConnectAction(reply);
            });
        },
        [](const QVXPCError& error) { QVLOG_ERROR("the Wi-Fi login was not sent: %d", error.code); });
}

} // namespace qv::wizard
