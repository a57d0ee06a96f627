#pragma once

// The modal window with the selected scanner's details: model, serial number, firmware,
// connection, power source with the battery level, and the number of scans. It shows what the
// preferences slice holds of the scanner's details, as the scan daemon last sent them; its one
// button closes it.

#include "qv/profiles/Device.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace qv::preferences {

class QVScannerDetailWndController : public qv::profiles::QVProfileBaseWindowController {
    Q_OBJECT
public:
    explicit QVScannerDetailWndController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVScannerDetailWndController() override;

    QWidget* window() const override { return dialog_.get(); }
    QDialog* dialog() const { return dialog_.get(); }

    // The battery picture's level (1 to 5) for a charge in percent.
    static int batteryLevel(qint64 batteryLeft);

    void prepareShowWindow(const QVariant& param = {});
    void reloadUI();
    void clickOKBtn();

    QGroupBox* boxScannerDetail = nullptr;
    QLabel* textfieldScannerNameEx = nullptr;
    QLabel* textfieldSerialNumberEx = nullptr;
    QLabel* textfieldFirmwareVerEx = nullptr;
    QLabel* textfieldUSBTypeEx = nullptr;
    QLabel* textfieldBatteryEx = nullptr;
    QLabel* textfieldScanNumberEx = nullptr;
    QLabel* textfieldScannerName = nullptr;
    QLabel* textfieldSerialNumber = nullptr;
    QLabel* textfieldFirmwareVer = nullptr;
    QLabel* textfieldUSBType = nullptr;
    QLabel* textfieldBattery = nullptr;
    QLabel* textfieldScanNumber = nullptr;
    QLabel* imageViewBattery = nullptr;
    QPushButton* btnOK = nullptr;
    // The name of the battery picture shown; empty while none is.
    QString batteryImageName;

    QList<qv::profiles::QVDevice> devices;
    qv::profiles::QVDeviceInfo deviceInfo;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    std::unique_ptr<QDialog> dialog_;
};

} // namespace qv::preferences
