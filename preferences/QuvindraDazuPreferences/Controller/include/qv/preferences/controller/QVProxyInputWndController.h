#pragma once

// The window that collects the HTTP proxy a network scanner is to use: whether a proxy is used,
// its host and port and, when it asks for them, a user name and password. It starts from the
// desktop's own proxy settings while a Wi-Fi network is up, with the password from the keyring.
// Set checks the host and port and hands the four values to the delegate; Cancel hands over
// nothing. The password leaves the window only in what Set hands over and is cleared on closing.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace qv::preferences {

// The desktop's HTTP proxy as the window starts from it.
struct SystemProxyInfo {
    qint64 Enable = 0;
    QString HostName;
    QString PortNumber;
    QString User;     // only when the keyring holds its password
    QString Password; // from the keyring
};

// Where the desktop's proxy is read: the GNOME proxy settings when their schema is installed,
// else `http_proxy`; nothing while no Wi-Fi network is up. Replaceable (tests).
struct DesktopProxy {
    bool enabled = false;
    QString host;
    int port = 0;
    QString user;
};
using DesktopProxySource = std::function<std::optional<DesktopProxy>()>;
void setDesktopProxySource(DesktopProxySource source);
std::optional<DesktopProxy> desktopProxy();

class QVProxyInputWndController : public QObject {
    Q_OBJECT
public:
    explicit QVProxyInputWndController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVProxyInputWndController() override;

    QWidget* window() const { return dialog_.get(); }
    QDialog* dialog() const { return dialog_.get(); }

    // The result of Set, or nothing for Cancel.
    std::function<void(const std::optional<QVariantMap>& info)> delegate;

    static bool checkIPAddress(const QString& strIP);
    static bool checkProxyNameAndPortNumber(const QString& host, const QString& port);
    // Cuts a text from its end until its UTF-8 form has at most `bytes` bytes.
    static QString cutToUtf8Bytes(const QString& text, int bytes);
    // The desktop's proxy with the keyring's password for its user; none without settings.
    static std::optional<SystemProxyInfo> getProxyInfo();

    void setProxyInfo();
    void setBtnControll();
    void changeActionUseProxyServerStatus();
    void changeActionUseAuthenticationProxyServerStatus();
    void controlTextDidChange(QLineEdit* field);
    void clickSet();
    void clickCancel();
    void doThemeChange();

    QCheckBox* useProxyServer = nullptr;
    QCheckBox* useAuthenticationProxyServer = nullptr;
    QLineEdit* proxyName = nullptr;
    QLineEdit* portNumber = nullptr;
    QLineEdit* userName = nullptr;
    QLineEdit* password = nullptr;
    QLabel* proxyNameErr = nullptr;
    QLabel* txtInfoUser = nullptr;
    QLabel* txtInfoPassword = nullptr;
    QPushButton* btnSetProxy = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void enableFields();
    std::unique_ptr<QDialog> dialog_;
};

} // namespace qv::preferences
