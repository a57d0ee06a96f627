#pragma once

// The preferences window's scanner page: the scanners known to the suite in the order they were
// added, the selected one's model, name, connection and firmware, and the setting rows its model
// has. From here scanners are added (through the set-up wizard) and deleted, firmware updates and
// the Wi-Fi setup tool are started, the reception port and the profile synchronisation are changed
// and the scanner's setting windows are asked for. The page follows the preferences slice (the
// scanner list, the common settings) and the notices of the scan daemon's answers.

#include "qv/profiles/Device.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include "QVDispatch/NotificationCenter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

#include <functional>
#include <optional>
#include <sys/types.h>

namespace qv::dazu {
class QVLinkedTextField;
class QVWaitingController;
class QVPWaitingController;
} // namespace qv::dazu

namespace qv::launch {
class TerminationWatcher;
}

namespace qv::preferences {

class QVScannerTableView;

class QVScannerSettingViewController : public qv::profiles::QVProfileBaseViewController {
    Q_OBJECT
public:
    explicit QVScannerSettingViewController(QWidget* parent = nullptr);
    ~QVScannerSettingViewController() override;

    // ---- the model rules, without a page ----
    enum class SettingRow { IPAddress, Wifi, Consumables, AutoPowerOff, CertificateEntry, NetworkTime };
    enum class SyncBox { none, sync, syncTamarackL };
    struct ModelLayout {
        QList<SettingRow> rows;
        bool receptionPort = false;
        SyncBox sync = SyncBox::none;
        friend bool operator==(const ModelLayout&, const ModelLayout&) = default;
    };
    // What a scanner's model shows; `profileManagedType` 1 hides the synchronisation.
    static ModelLayout modelLayout(const qv::profiles::QVDevice& device, qint64 profileManagedType);
    // The rows of a connected Falcon for the firmware and Wi-Fi mode its state reports.
    static QList<SettingRow> falconRows(const QString& firmwareVersion, qint64 wifiDisableMode);
    // The model name shown (the empty text for no known model).
    static QString modelName(const qv::profiles::QVDevice& device, bool french);
    // The name the list and the name field show.
    static QString scannerName(const qv::profiles::QVDevice& device);
    // A connection type as text: "" for 0, the network text, "USB major.minor", or "" otherwise.
    static QString connectTypeText(qint64 connectType);
    // Whether the network-time button is enabled for the scanner (none: left as it is).
    static std::optional<bool> networkTimeEnabled(const qv::profiles::QVDevice* device, bool connected);
    // The message a firmware update shows instead of starting, by the last device state and model.
    static std::optional<qint64> firmwareUpdateMessage(qint64 deviceState, qint64 deviceType);
    // The reception port typed: the value when it is one whole number from 53220 to 65535.
    static std::optional<qint64> portValue(const QString& text);
    // Scanners by creation date, oldest first; equal dates keep their order.
    static QList<qv::profiles::QVDevice> sortedByCreation(QList<qv::profiles::QVDevice> devices);

    // ---- controls ----
    QGroupBox* boxScannerInfo = nullptr;
    QVScannerTableView* scannerTable = nullptr;
    QPushButton* btnAddScanner = nullptr;
    QPushButton* btnDelScanner = nullptr;
    QLabel* txtModelNameEx = nullptr;
    QLabel* txtScannerNameEx = nullptr;
    QLabel* txtFirmwareEx = nullptr;
    QLabel* txtModelName = nullptr;
    QLabel* txtScannerName = nullptr;
    QLabel* txtConnectTypeEx = nullptr;
    QLabel* txtConnectType = nullptr;
    qv::dazu::QVLinkedTextField* txtScannerNotConnect = nullptr;
    QLabel* txtFirmware = nullptr;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnDetail = nullptr;
    QLabel* txtWifiDes = nullptr;
    QPushButton* btnWifiSet = nullptr;
    QLabel* txtConsumDes = nullptr;
    QPushButton* btnConsum = nullptr;
    QLabel* txtAutoPowerOffDes = nullptr;
    QPushButton* btnAutoPowerOff = nullptr;
    QLabel* txtCertificateEntry = nullptr;
    QPushButton* btnCertificateEntry = nullptr;
    QLabel* txtIPAddress = nullptr;
    QPushButton* btnIPAddress = nullptr;
    QGroupBox* boxNetwork = nullptr;
    QLabel* txtNetworkDes = nullptr;
    QLabel* txtPortEx = nullptr;
    QLineEdit* txtPort = nullptr;
    QPushButton* btnRestore = nullptr;
    QLabel* txtNetworkTimeSet = nullptr;
    QPushButton* btnNetworkTimeSet = nullptr;
    QCheckBox* btnTamarackProfileSync = nullptr;
    QCheckBox* btnTamarackProfileSyncTamarackL = nullptr;
    QLabel* txtTamarackProfileSync = nullptr;
    QPushButton* btnHelpProfileSync = nullptr;

    // ---- state ----
    QList<qv::profiles::QVDevice> scanSettingViewDevicesArr;
    int selectRow = 0;
    qint64 receptionPort = 0;
    QList<qreal> txtWidthArray{0};
    bool isLauchedWifiTool = false;
    qint64 selectDeviceState = 0;
    qv::dazu::QVWaitingController* delScanWaitingCtl = nullptr;
    qv::dazu::QVPWaitingController* updateWaitingCtl = nullptr;
    qv::dazu::QVWaitingController* profileSyncWaitingCtl = nullptr;

    // ---- what the page reads of the application ----
    // The profile-management type of the profile-option settings; 0 until the configuration tools
    // are installed.
    std::function<qint64()> profileManagedType = [] { return qint64(0); };
    // Runs when the page's height changed (the reception-port box shown or hidden): the window shows
    // the page anew at its new size.
    std::function<void()> onHeightChanged;
    // How long a started firmware update tool may take to join the bus.
    int firmToolStartTimeoutMs = 60000;

    // ---- operations ----
    std::optional<qv::profiles::QVDevice> getDeviceInfo() const;
    qreal getColumnMaxWidth() const;
    void reloadDeviceList(std::optional<bool> updateOpenFromMenu = std::nullopt);
    void updateBtnForDeviceState(qint64 deviceState, qint64 connectType);
    void setButtonHidden();
    void setSyncCtlIsHidden(bool hidden);
    void setSyncCtlTamarackLIsHidden(bool hidden);
    void setReceptionPortHidden(bool isHidden);
    void layOut(const QList<QPushButton*>& btnArray, const QList<QLabel*>& textArray);
    void setSelectRow();
    void delScanner();
    void addCallBack(int response);
    void deleteCallBack(int response);
    void deleteOffCallBack(int response);
    void deleteProfileOnScanner();
    void userSettingChange(std::optional<qint64> error);
    void closeWindowCallBack();
    // The notices, by their user information.
    void deviceDidAdd(const QVariantMap& info);
    void deviceStateChange(const QVariantMap& info);
    void selectDeviceStateChanged(const QVariantMap& info);
    void selectDeviceDel();
    void firmUpdate(const QVariantMap& info);
    void noteApplicationTerminated(pid_t pid);

    // ---- the controls' actions ----
    void addScanner();
    void deleteScanner();
    void showScannerDetailInfo();
    void connectDeviceAction();
    void updateFirmware();
    void clickIPAddressSet();
    void clickWifiSet();
    void showConsumeInfo();
    void clickAutoPower();
    void clickCertificateEntry();
    void changeReceptionPort();
    void doDefault();
    void clickNetworkTimeSet();
    void changeProfileSync(QCheckBox* sender);
    void profileSyncHelpAction();

protected:
    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tableViewSelectionDidChange();
    void fillTable();
    void showPort(qint64 port);
    void setSyncBoxes(qint64 value);
    void setConnectTypeBtn(qint64 deviceState, qint64 connectType);
    void setFirmUpBtnState(qint64 deviceState);
    void requestDetail(const QString& serial);
    void waitForFirmTool(pid_t pid);
    QList<QPushButton*> rowButtons(const QList<SettingRow>& rows) const;
    QList<QLabel*> rowTexts(const QList<SettingRow>& rows) const;
    void observe(const char* name, std::function<void(const QVariantMap&)> handler);

    QStandardItemModel* model_ = nullptr;
    QList<qv::ObserverToken> observers_;
    QPointer<QTimer> firmToolWait_;
    qv::launch::TerminationWatcher* firmToolWatcher_ = nullptr;
};

} // namespace qv::preferences
