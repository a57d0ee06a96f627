#pragma once

// The modal window in which the cloud account pages switch the suite to another known scanner, or
// start the set-up wizard to add one. Select asks the scan daemon to switch and waits for the
// switch in the state; a scanner that turns out not to be connected is refused with a message.
// While a helper program started from the preferences runs, the window is locked.

#include "qv/profiles/Device.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include "QVDispatch/NotificationCenter.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>

#include <memory>
#include <sys/types.h>

namespace qv::dazu {
class QVScanerListView;
class QVWaitingController;
} // namespace qv::dazu

namespace qv::preferences {

class QVDeviceSelectionWndController : public qv::profiles::QVProfileBaseWindowController {
    Q_OBJECT
public:
    explicit QVDeviceSelectionWndController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVDeviceSelectionWndController() override;

    QWidget* window() const override { return dialog_.get(); }
    QDialog* dialog() const { return dialog_.get(); }

    void prepareShowWindow(const QVariant& param = {});
    void reloadDeviceList();
    std::optional<qv::profiles::QVDevice> getDeviceInfo() const;
    void changeSelectDevice();
    void doNewDeviceSelect();
    void doSelect();
    void doCancel();
    void closeWindow();
    // A helper program started from the preferences: the window locks until it ends.
    void noteApplicationLaunch(pid_t pid);
    void noteApplicationTerminated(pid_t pid);

    QLabel* title = nullptr;
    qv::dazu::QVScanerListView* tableBrackenList = nullptr;
    QPushButton* btnScannerAdd = nullptr;
    QPushButton* btnScannerSelect = nullptr;
    QPushButton* btnCancel = nullptr;
    qv::dazu::QVWaitingController* waitingController = nullptr;
    QList<qv::profiles::QVDevice> scanSettingViewDevicesArr;
    int selectRow = 0;
    bool showWizard = false;

    // How the wizard is started; by default the launcher's wizard start from the preferences.
    std::function<void(const QString& mode, QWidget* window)> launchWizard;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setDefaultButton();
    std::unique_ptr<QDialog> dialog_;
    QStandardItemModel* model_ = nullptr;
};

} // namespace qv::preferences
