#pragma once

// The magnification tool's window controller: it clears the way (no other program of the suite may
// talk to the scanner, the scan daemon is asked to quit for the tool's lifetime), opens the USB
// scanner, reads the magnification value (and the Plover's return-path value) from the scanner's
// memory, shows it, and writes the user's value back. Every write attempt ends the tool, and so does
// every stop message; the daemon is started again when the tool ends.

#include "MagAdjustDevice.h"

#include "qv/device/QVScanHost.h"
#include "qv/launch/Launch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::device {
class QVDevCtl;
class QVUSBDriver;
} // namespace qv::device
namespace qv::usb {
class UsbBackend;
struct UsbDeviceInfo;
} // namespace qv::usb

namespace qv::magadjust {

// What the tool asks of the machine, replaceable by its test build.
struct MagAdjustPlatform {
    // The USB bus.
    std::function<qv::usb::UsbBackend&()> usb;
    // The administrator right: 0, or an authorisation status.
    std::function<int()> adminRight;
    // A second copy of the tool runs.
    std::function<bool()> anotherCopyRuns;
    // A program of this session with this executable name runs.
    std::function<bool(const QString&)> programRuns;
    // The scan daemon (asked to quit and started again).
    qv::launch::Program daemon;
    // Called once the tool has ended.
    std::function<void()> ended = [] {};
};

class QVMagAdjustController : public QObject, public qv::device::QVScanHost {
    Q_OBJECT
public:
    explicit QVMagAdjustController(MagAdjustPlatform platform);
    ~QVMagAdjustController() override;

    // The start-up steps; the window is shown once they succeeded.
    void awakeFromNib();
    void doOK();
    void doCancel();

    float MagAdjust() const { return m_fAdjust; }
    float MagAdjustReturn() const { return m_fAdjustReturn; }
    // Both round to one decimal place.
    void setMagAdjust(float value);
    void setMagAdjustReturn(float value);
    QWidget* window() const { return m_mainWindow.get(); }
    bool ended() const { return m_bEnded; }

    // --- QVScanHost
    void deviceChange(bool connected, qv::device::QVUSBDriver* driver) override;
    uint8_t currentHardwareType() override { return m_ucHardWareType; }
    // The tool scans nothing.
    uint32_t scanClick(qv::device::QVDevCtl*) override { return 0; }
    void sendImgInfoToMonitor(const qv::device::QV_IMAGE_PROCESS_PARAMS&) override {}
    void occurScanError(uint32_t) override {}
    void scanComplete(bool) override {}
    void postMonitorEvent(uint32_t) override {}
    std::string workingPath() override { return {}; }

    // Fast user switching: this login session became active (true) or another one did (false).
    void switchHandler(bool active);

    uint16_t readROMInfo();
    uint16_t readROMInfoReturn();
    uint16_t readROMInfoHARRIER();
    uint16_t writeROMInfo(uint8_t value);
    uint16_t writeROMInfoReturn(uint8_t value);
    uint16_t writeROMInfoHARRIER(uint8_t value);

private Q_SLOTS:
    // The login manager's change of this session's properties.
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&);

private:
    // Watches this session's Active property on the system bus (nothing without a login manager).
    void watchSession();
    void buildWindow();
    // Shows a stop message with its OK button and ends the tool.
    void stop(const char* key, const QString& message = QString());
    // 0 the default button, 1 the other.
    int ask(const char* key, const char* defaultButton, const char* otherButton, const QString& title = {},
            const QString& informative = {});
    void exitApp();
    void releaseDevice();
    void onUsbDevice(const qv::usb::UsbDeviceInfo& info, bool arrived);
    // The message the occupancy test names for a hardware status (null: none); after OK every
    // model without a short name of its own is named as the Condor.
    const char* occupancyMessage(const ToolHardwareStatus& status, QString* text, bool fromOK) const;
    bool readHardwareStatus(ToolHardwareStatus* status);
    void adjustEEPROMInfo();
    std::unique_ptr<qv::device::QVDevCtl>& slot(Slot s);

    MagAdjustPlatform m_platform;
    std::unique_ptr<QWidget> m_mainWindow;
    QLineEdit* m_textAdjust = nullptr;
    QLabel *m_textMax = nullptr, *m_textMin = nullptr, *m_textDefault = nullptr;
    QLineEdit* m_textAdjust_Return = nullptr;
    QLabel *m_textMax_Return = nullptr, *m_textMin_Return = nullptr, *m_textDefault_Return = nullptr;
    QLabel *m_textADF = nullptr, *m_textReturn = nullptr;
    QWidget* m_sliderView_Return = nullptr;
    QPushButton* m_btnOK = nullptr;

    bool m_bRealDeviceConnected = false;
    int32_t m_iAppState = 0;
    bool m_bIsUSBInit = false;
    float m_fAdjust = 0, m_fAdjustReturn = 0;
    bool m_IsDeviceConnected = false;
    std::unique_ptr<qv::device::QVUSBDriver> m_usbDriver;
    uint8_t m_ucHardWareType = 0;
    qv::device::QVDevCtl* m_DeviceCtl = nullptr;
    std::unique_ptr<qv::device::QVDevCtl> m_PetrelDevCtl, m_ThrushDevCtl, m_WrenDevCtl, m_EgretDevCtl,
        m_HeronDevCtl, m_FinchDevCtl, m_CurlewDevCtl;
    bool m_bCurrentUser = true;
    bool m_bQvhResidentLaunched = false;
    std::vector<uint8_t> m_pEEPROMInfo; // what the scanner returned, changed in place by the writes
    bool m_bEnded = false;
    bool m_bRunAlertOnce = false; // an alert of the tool is on screen
    bool m_bHotplugStarted = false;
    // The attachments (bus session, location) reported as arrived and not gone since.
    std::set<std::pair<uint64_t, uint32_t>> m_reported;
};

} // namespace qv::magadjust
