#pragma once

// The modal window that gives a network scanner a fixed IPv4 address: four octet fields checked as
// they are typed, and on OK a request to the scan daemon to connect to the scanner at that address.
// While the daemon works the window shows that it connects; the answer comes back through the
// preferences core: connected (the address is kept in the scanner's record), an error, another
// computer holding the scanner (the user may connect anyway), or an admission asked at the scanner.

#include "qv/profiles/Device.h"

#include "QVDispatch/NotificationCenter.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>

#include <memory>
#include <optional>

namespace qv::dazu {
class QVLinkedTextField;
}

namespace qv::preferences {

class QVIPAddressWindowController : public QObject {
    Q_OBJECT
public:
    explicit QVIPAddressWindowController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVIPAddressWindowController() override;

    QDialog* dialog() const { return dialog_.get(); }

    // An octet (1 to 4) typed out of its range, corrected; none when it is in range.
    static std::optional<int> correctedOctet(int octet, qint64 value);
    // The octets of a stored address: four, or none.
    static std::optional<QStringList> octetsOf(const QString& address);
    // The name of the computer holding a scanner as it is shown: plain, at most 64 characters.
    static QString holderName(const QString& name);

    // [serial number, device record]: the scanner the window is for.
    void prepareShowWindow(const QVariant& param);
    void IPAddressDesign(bool isDesigned);
    void scannerForceConnect();
    void deviceAdmitWndOpen();
    // The daemon's answer as the preferences core received it (a code, or the holding computer's name).
    void connectionAnswered(const QVariant& error);

    void doOk();
    void doCancel();
    void helpAction();
    void linkAction();
    void controlTextDidChange(QLineEdit* field);
    void deviceAdmitCheck(const QVariantMap& info);

    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* txtDes = nullptr;
    QLineEdit* txtIP1 = nullptr;
    QLineEdit* txtIP2 = nullptr;
    QLineEdit* txtIP3 = nullptr;
    QLineEdit* txtIP4 = nullptr;
    QPushButton* btnHelp = nullptr;
    qv::dazu::QVLinkedTextField* txtLink = nullptr;
    QLabel* waittingImg = nullptr;
    int editTag = 0;
    QString deviceSerialNo;
    qv::profiles::QVDevice selDevice;
    bool isConnecting() const { return connecting_; }

private:
    QList<QLineEdit*> octets() const { return {txtIP1, txtIP2, txtIP3, txtIP4}; }
    QString typedAddress() const;
    QString getScannerIp() const;
    void fillOctets();
    void setConnecting(bool connecting);
    void closeWindow();
    void closeCheckAgainWindow();
    void dispatchDesign(qint64 forceConnect);

    std::unique_ptr<QDialog> dialog_;
    QList<qv::ObserverToken> observers_;
    bool connecting_ = false;
};

} // namespace qv::preferences
