#pragma once

// The sheet in which the user joins the scanner to a Wi-Fi network that needs a password and, for an
// enterprise network, a user name. The rows follow the network's security kind, the password's
// length limits its encryption kind, and Connect is enabled only for a password of a length the kind
// takes. The page flow reads the entries, empties them and sends them to the scan daemon.

#include "qv/wizard/WizardTypes.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::profiles {
class FormatterValidator;
}

namespace qv::wizard {

class QVWizardWindowController;

class QVWifiLoginWindowController : public QDialog {
    Q_OBJECT
public:
    explicit QVWifiLoginWindowController(QWidget* parent = nullptr);

    QPointer<QPushButton> btnCancel;
    QPointer<QPushButton> btnConnect;
    QPointer<QCheckBox> btnChkShowPWD;
    QPointer<QLabel> txtWifiInfo;
    QPointer<QLabel> txtWifiNetWork;
    QPointer<QLabel> txtWifiNetWorkValue;
    QPointer<QLabel> txtUser;
    QPointer<QLineEdit> txtInputUser;
    QPointer<QLabel> txtPassword;
    QPointer<QLineEdit> txtInputPassword;
    QPointer<QLineEdit> txtInputSecurePassword;
    // The page flow; Cancel and Connect do nothing without it.
    QPointer<QObject> delegate;

    std::optional<WifiSecurityType> wifiSecurityType;
    std::optional<WifiEncryptType> wifiEncryptType() const { return wifiEncryptType_; }
    // Installs the password rules of the kind (absent: the longest, Connect left as it is).
    void setWifiEncryptType(std::optional<WifiEncryptType> type);

    // The longest password a kind takes, and whether a length enables Connect.
    static int maxPasswordLength(std::optional<WifiEncryptType> type);
    static bool acceptsPasswordLength(WifiEncryptType type, qsizetype length);

    // The visible entry's text: the plain one while the check box is on.
    std::optional<QString> getPassword() const;
    // Enables Connect by the text's length of `sender` (disabled when it is no text field).
    void setButtonNextEnable(QObject* sender);
    // Shows the user-name row for the enterprise kinds, hides it for the personal and open ones.
    void updateLayout(WifiSecurityType type);
    void showPasswordAction();
    void btnCancelAction();
    void btnConnectAction();
    // Empties the user name and both password entries.
    void clearEntries();

private:
    QVWizardWindowController* flow() const;
    std::optional<WifiEncryptType> wifiEncryptType_;
    QPointer<qv::profiles::FormatterValidator> plainRule_;
    QPointer<qv::profiles::FormatterValidator> secureRule_;
};

} // namespace qv::wizard
