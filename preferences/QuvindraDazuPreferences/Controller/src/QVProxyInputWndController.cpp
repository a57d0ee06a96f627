#include "qv/preferences/controller/QVProxyInputWndController.h"

#include "PreferenceWindowParts.h"

#include "qv/keychain/Keychain.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QUrl>
#include <QVBoxLayout>

// GLib names a structure member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace qv::preferences {

using qv::strings::localizedString;

namespace {

DesktopProxySource& proxySource() {
    static DesktopProxySource source;
    return source;
}

QString gsettingsString(GSettings* s, const char* key) {
    gchar* v = g_settings_get_string(s, key);
    const QString out = QString::fromUtf8(v ? v : "");
    g_free(v);
    return out;
}

// The GNOME proxy settings, when their schema is installed.
std::optional<DesktopProxy> gnomeProxy() {
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    if (!schemas) return std::nullopt;
    GSettingsSchema* proxySchema = g_settings_schema_source_lookup(schemas, "org.gnome.system.proxy", TRUE);
    GSettingsSchema* httpSchema =
        g_settings_schema_source_lookup(schemas, "org.gnome.system.proxy.http", TRUE);
    if (!proxySchema || !httpSchema) {
        if (proxySchema) g_settings_schema_unref(proxySchema);
        if (httpSchema) g_settings_schema_unref(httpSchema);
        return std::nullopt;
    }
    g_settings_schema_unref(proxySchema);
    g_settings_schema_unref(httpSchema);
    GSettings* proxy = g_settings_new("org.gnome.system.proxy");
    GSettings* http = g_settings_new("org.gnome.system.proxy.http");
    DesktopProxy out;
    out.enabled = gsettingsString(proxy, "mode") == QLatin1String("manual");
    out.host = gsettingsString(http, "host");
    out.port = g_settings_get_int(http, "port");
    if (g_settings_get_boolean(http, "use-authentication"))
        out.user = gsettingsString(http, "authentication-user");
    g_object_unref(http);
    g_object_unref(proxy);
    return out;
}

// `http_proxy` of the environment; its user only (a password in it is not taken).
std::optional<DesktopProxy> environmentProxy() {
    const QByteArray value = qgetenv("http_proxy").isEmpty() ? qgetenv("HTTP_PROXY") : qgetenv("http_proxy");
    if (value.isEmpty()) return std::nullopt;
    QUrl url = QUrl::fromUserInput(QString::fromLocal8Bit(value));
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    DesktopProxy out;
    out.enabled = true;
    out.host = url.host();
    out.port = url.port(0);
    out.user = url.userName();
    return out;
}

std::optional<DesktopProxy> defaultDesktopProxy() {
    // The scanner's proxy is the one of the Wi-Fi network both are on.
    const auto wifi = qv::profiles::WifiNetworkProvider::shared();
    if (!wifi || wifi->currentSsid().isEmpty()) return std::nullopt;
    if (auto gnome = gnomeProxy()) return gnome;
    return environmentProxy();
}

// The keyring's password of the proxy's user; none without one.
std::optional<QString> getKeyChainInfo(const QString& service, const QString& account) {
    if (service.isEmpty() || account.isEmpty()) return std::nullopt;
    qv::keychain::Attributes query;
    query.service = service.toStdString();
    query.account = account.toStdString();
    std::string secret;
    if (qv::keychain::defaultStore().find(query, &secret) != qv::keychain::kSuccess || secret.empty())
        return std::nullopt;
    QString out = QString::fromUtf8(secret.data(), qsizetype(secret.size()));
    std::fill(secret.begin(), secret.end(), '\0');
    return out;
}

} // namespace

void setDesktopProxySource(DesktopProxySource source) {
    proxySource() = std::move(source);
}

std::optional<DesktopProxy> desktopProxy() {
    return proxySource() ? proxySource()() : defaultDesktopProxy();
}

QVProxyInputWndController::QVProxyInputWndController(QWidget* parentWindow, QObject* parent)
    : QObject(parent) {
    auto* dialog = new PreferenceDialog(parentWindow);
    dialog_.reset(dialog);
    dialog->onClose = [this] { clickCancel(); };
    dialog->setObjectName(QStringLiteral("QVProxyInputWnd"));
    dialog->setWindowTitle(localizedString("IDS_TITLE_PROXT_SETTING"));
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    useProxyServer = new QCheckBox(localizedString("IDS_NAME_USE_PROXY_SERVER"), dialog);
    useProxyServer->setObjectName(QStringLiteral("QVPProxyUse"));
    layout->addWidget(useProxyServer);
    auto* hostRow = new QHBoxLayout;
    proxyName = new QLineEdit(dialog);
    proxyName->setObjectName(QStringLiteral("QVPProxyHost"));
    new qv::profiles::FormatterValidator(proxyName,
                                         std::make_shared<qv::profiles::QVTextFormatter>(255, 0, 0, false));
    portNumber = new QLineEdit(dialog);
    portNumber->setObjectName(QStringLiteral("QVPProxyPort"));
    portNumber->setMaximumWidth(80);
    new qv::profiles::FormatterValidator(portNumber,
                                         std::make_shared<qv::profiles::QVTextFormatter>(5, 5, 0, true));
    hostRow->addWidget(proxyName, 1);
    hostRow->addWidget(new QLabel(QStringLiteral(":"), dialog));
    hostRow->addWidget(portNumber);
    layout->addLayout(hostRow);
    proxyNameErr = new QLabel(localizedString("IDS_MSG_INADEQUATE_INPUT"), dialog);
    proxyNameErr->setStyleSheet(QStringLiteral("color: #d00000"));
    proxyNameErr->hide();
    layout->addWidget(proxyNameErr);
    useAuthenticationProxyServer =
        new QCheckBox(localizedString("IDS_NAME_USE_AUTHORIZATION_SERVER"), dialog);
    useAuthenticationProxyServer->setObjectName(QStringLiteral("QVPProxyAuthentication"));
    layout->addWidget(useAuthenticationProxyServer);
    auto* grid = new QGridLayout;
    txtInfoUser = new QLabel(localizedString("IDS_SETTING_USER_SET_USERNAME"), dialog);
    userName = new QLineEdit(dialog);
    userName->setObjectName(QStringLiteral("QVPProxyUser"));
    txtInfoPassword = new QLabel(localizedString("IDS_SETTING_USER_ACCOUNT_PSW_EX"), dialog);
    password = new QLineEdit(dialog);
    password->setObjectName(QStringLiteral("QVPProxyPassword"));
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(txtInfoUser, 0, 0);
    grid->addWidget(userName, 0, 1);
    grid->addWidget(txtInfoPassword, 1, 0);
    grid->addWidget(password, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnCancel = new QPushButton(localizedString("IDS_TITLE_CANCEL"), dialog);
    btnCancel->setObjectName(QStringLiteral("QVPProxyBtnCancel"));
    btnSetProxy = new QPushButton(localizedString("IDS_TITLE_SET"), dialog);
    btnSetProxy->setObjectName(QStringLiteral("QVPProxyBtnSet"));
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnSetProxy);
    layout->addLayout(buttons);
    dialog->setMinimumWidth(420);
    connect(useProxyServer, &QCheckBox::clicked, this, [this] { changeActionUseProxyServerStatus(); });
    connect(useAuthenticationProxyServer, &QCheckBox::clicked, this,
            [this] { changeActionUseAuthenticationProxyServerStatus(); });
    for (QLineEdit* field : {proxyName, portNumber, userName, password})
        connect(field, &QLineEdit::textChanged, this, [this, field] { controlTextDidChange(field); });
    connect(btnSetProxy, &QPushButton::clicked, this, &QVProxyInputWndController::clickSet);
    connect(btnCancel, &QPushButton::clicked, this, &QVProxyInputWndController::clickCancel);
    // Read once: later showings keep what the user left in the window.
    setProxyInfo();
    if (qv::appkit::isArabicOC()) dialog->setLayoutDirection(Qt::RightToLeft);
}

QVProxyInputWndController::~QVProxyInputWndController() {
    password->clear();
}

bool QVProxyInputWndController::checkIPAddress(const QString& strIP) {
    const QStringList parts = strIP.split(u'.');
    if (parts.size() != 4) return false;
    for (const QString& p : parts) {
        if (p.isEmpty() || p.size() > 9) return false;
        for (QChar c : p)
            if (c < u'0' || c > u'9') return false;
        if (p.toInt() > 255) return false;
    }
    return true;
}

bool QVProxyInputWndController::checkProxyNameAndPortNumber(const QString& host, const QString& port) {
    bool ok = false;
    const qint64 number = port.toLongLong(&ok);
    if (!ok || number < 1 || number > 65535) return false;
    if (host.startsWith(u'.') || host.startsWith(u'-')) return false;
    static const QString allowed = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789.-");
    for (QChar c : host)
        if (!allowed.contains(c)) return false;
    if (checkIPAddress(host)) return true;
    // The last label: everything after the last "." (a search that stops at the first character
    // leaves that character out).
    if (host.isEmpty()) return false;
    qsizetype i = host.size() - 1;
    while (i > 0 && host[i] != u'.')
        --i;
    const QString label = host.mid(i + 1);
    if (label.isEmpty()) return false;
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz-");
    for (QChar c : label)
        if (!letters.contains(c)) return false;
    return true;
}

QString QVProxyInputWndController::cutToUtf8Bytes(const QString& text, int bytes) {
    QString out = text;
    while (out.toUtf8().size() > bytes) {
        const qsizetype n = out.size() >= 2 && out.at(out.size() - 1).isLowSurrogate() ? 2 : 1;
        out.chop(n);
    }
    return out;
}

std::optional<SystemProxyInfo> QVProxyInputWndController::getProxyInfo() {
    const auto desktop = desktopProxy();
    if (!desktop) return std::nullopt;
    SystemProxyInfo info;
    info.Enable = desktop->enabled ? 1 : 0;
    info.HostName = desktop->host;
    info.PortNumber = desktop->port > 0 ? QString::number(desktop->port) : QString();
    if (!desktop->user.isEmpty())
        if (auto secret = getKeyChainInfo(desktop->host, desktop->user)) {
            info.User = desktop->user;
            info.Password = *secret;
        }
    return info;
}

void QVProxyInputWndController::setProxyInfo() {
    const auto info = getProxyInfo();
    if (info) {
        useProxyServer->setChecked(info->Enable != 0);
        proxyName->setText(info->HostName);
        userName->setText(info->User);
        password->setText(info->Password);
        txtInfoUser->setText(localizedString("IDS_SETTING_USER_SET_USERNAME"));
        txtInfoPassword->setText(localizedString("IDS_SETTING_USER_ACCOUNT_PSW_EX"));
        bool isNumber = false;
        const qint64 port = info->PortNumber.toLongLong(&isNumber);
        portNumber->setText(qv::appkit::isArabicOC() && isNumber ? QLocale().toString(port)
                                                                 : info->PortNumber);
        useAuthenticationProxyServer->setChecked(!info->User.isEmpty() && !info->Password.isEmpty());
        useAuthenticationProxyServer->setEnabled(true);
        proxyName->setEnabled(true);
        portNumber->setEnabled(true);
        userName->setEnabled(useAuthenticationProxyServer->isChecked());
        password->setEnabled(useAuthenticationProxyServer->isChecked());
    } else {
        useProxyServer->setChecked(false);
        useAuthenticationProxyServer->setChecked(false);
        useAuthenticationProxyServer->setEnabled(false);
        for (QLineEdit* f : {proxyName, portNumber, userName, password}) {
            f->clear();
            f->setEnabled(false);
        }
    }
    doThemeChange();
    proxyNameErr->hide();
    setBtnControll();
}

void QVProxyInputWndController::setBtnControll() {
    bool on = useProxyServer->isChecked() && !proxyName->text().isEmpty() && !portNumber->text().isEmpty();
    if (on && useAuthenticationProxyServer->isChecked())
        on = !userName->text().isEmpty() && !password->text().isEmpty();
    btnSetProxy->setEnabled(on);
}

void QVProxyInputWndController::enableFields() {
    const bool proxy = useProxyServer->isChecked();
    useAuthenticationProxyServer->setEnabled(proxy);
    proxyName->setEnabled(proxy);
    portNumber->setEnabled(proxy);
    const bool authentication = proxy && useAuthenticationProxyServer->isChecked();
    userName->setEnabled(authentication);
    password->setEnabled(authentication);
    doThemeChange();
    setBtnControll();
}

void QVProxyInputWndController::changeActionUseProxyServerStatus() {
    enableFields();
}

void QVProxyInputWndController::changeActionUseAuthenticationProxyServerStatus() {
    enableFields();
}

void QVProxyInputWndController::controlTextDidChange(QLineEdit* field) {
    if (field == userName || field == password) {
        const QString cut = cutToUtf8Bytes(field->text(), 16);
        if (cut != field->text()) {
            field->setText(cut); // comes back here once with the cut text
            return;
        }
    }
    setBtnControll();
}

void QVProxyInputWndController::clickSet() {
    proxyNameErr->hide();
    const bool proxy = useProxyServer->isChecked();
    QString port = portNumber->text();
    if (qv::appkit::isArabicOC()) {
        bool ok = false;
        const qint64 n = QLocale().toLongLong(qv::profiles::switchArabicToLocalY(port), &ok);
        port = ok ? QString::number(n) : port;
    }
    if (proxy && !checkProxyNameAndPortNumber(proxyName->text(), port)) {
        proxyNameErr->show();
        return;
    }
    const bool authentication = proxy && useAuthenticationProxyServer->isChecked();
    const QVariantMap info{{QStringLiteral("ProxyName"), proxy ? proxyName->text() : QString()},
                           {QStringLiteral("ProxyPort"), proxy ? port : QString()},
                           {QStringLiteral("ProxyAccount"), authentication ? userName->text() : QString()},
                           {QStringLiteral("ProxyPassword"), authentication ? password->text() : QString()}};
    if (delegate) delegate(info);
}

void QVProxyInputWndController::clickCancel() {
    proxyNameErr->hide();
    if (delegate) delegate(std::nullopt);
}

void QVProxyInputWndController::doThemeChange() {
    const bool both = useProxyServer->isChecked() && useAuthenticationProxyServer->isChecked();
    const bool dark = qv::appkit::isDarkModeOC();
    const QString colour =
        both ? (dark ? QStringLiteral("rgb(225,225,225)") : QStringLiteral("black"))
             : (dark ? QStringLiteral("rgb(124,124,124)") : QStringLiteral("rgb(170,170,170)"));
    for (QLabel* l : {txtInfoUser, txtInfoPassword})
        l->setStyleSheet(QStringLiteral("color: %1").arg(colour));
}

} // namespace qv::preferences
