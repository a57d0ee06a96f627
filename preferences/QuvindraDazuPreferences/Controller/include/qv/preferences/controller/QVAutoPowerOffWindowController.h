#pragma once

// The modal window that sets when the selected scanner switches itself off: the power-off time,
// for the mobile model the time on battery, and for two models the battery launch mode. The values
// go into the scanner's record and are saved through the scan daemon on OK; Cancel puts back the
// stored ones. The window follows the scanner the preferences slice holds under "Select Device".

#include "qv/profiles/Device.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace qv::preferences {

class QVAutoPowerOffWindowController : public qv::profiles::QVProfileBaseWindowController {
    Q_OBJECT
public:
    explicit QVAutoPowerOffWindowController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVAutoPowerOffWindowController() override;

    QWidget* window() const override { return dialog_.get(); }
    QDialog* dialog() const { return dialog_.get(); }

    // The window's height for a model and the height its note takes (the three bands of the note).
    static int windowHeight(qint64 deviceType, int noteHeight);
    // Which rows a model shows, and its power-off times.
    struct Rows {
        bool battery = false;
        bool launchMode = false;
        QList<qint64> powerOffTimes;
    };
    static Rows rowsFor(qint64 deviceType);

    void prepareShowWindow(const QVariant& param = {});
    void showWindowWithAutoSleepTime(const qv::profiles::QVDevice& device);
    void changeStartMode();
    void doOk();
    void doCancel();
    void closeWindow();

    QLabel* txtUSBConnection = nullptr;
    QComboBox* btnUSBConnection = nullptr;
    QLabel* txtBatteryDrive = nullptr;
    QComboBox* btnBatteryDrive = nullptr;
    QLabel* txtLaunchMode = nullptr;
    QComboBox* btnLaunchMode = nullptr;
    QLabel* txtLaunchDes = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* txtNormalModeDes = nullptr;
    QLabel* txtQuickModeDes = nullptr;

    qv::profiles::QVDevice selectedDevice;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void setPosition();
    std::unique_ptr<QDialog> dialog_;
};

} // namespace qv::preferences
