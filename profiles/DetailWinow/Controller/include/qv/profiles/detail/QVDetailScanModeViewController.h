#pragma once

// The scan-mode pane of the detail-settings window: scan mode, colour, scan side, quality, rotation,
// blank-page skipping and the three photo corrections of the document type shown, with the scan-side
// help for photos and the button of the scan options. Every change is made on a copy of the slice's
// object and sent to the "DetailWindow" slice; the pane redraws only from the state that comes back.

#include "qv/profiles/Device.h"
#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/detail/DetailSheets.h"
#include "qv/profiles/detail/PaneGeometry.h"
#include "qv/profiles/detail/ScanModeSheetWindowController.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"
#include "qv/profiles/store/WindowStates.h"

#include <chrono>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
namespace qv::dazu {
class QVColorButton;
}

namespace qv::profiles {

class QVDetailScanModeViewController : public QVProfileBaseViewController {
    Q_OBJECT
public:
    explicit QVDetailScanModeViewController(QWidget* parent = nullptr);

    static constexpr int kViewWidth = 560;
    static constexpr int kViewHeight = 400;
    static constexpr double labelPositionX = 10.0;
    static constexpr double btnPositionX = 175.0;
    static constexpr double controlPositionY = 365.0;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    void viewRefresh();
    void setControlPosition();
    void controlModeAction(QComboBox* sender);
    void scanModeAction();
    void skipBlankPageChange();
    void chkAutoHoseiAction();
    void chkRedEyeHoseiAction();
    void chkFadingHoseiAction();
    void optionAction();
    void btnHelpAction();
    // The scan-mode change: the answers to its messages and the reply of the default-profile check.
    void escanModeMsgCallback(int response);
    void escanModeMsgCallbackForCloud(int response);
    void normalScanModeMsgCallbackForCloud(int response);
    void getQVProfileIDForScanModeChange(const QVariant& userInfo, bool isSuccess);
    // Puts the mode from before an attempt back: normal scan after an attempted v-ozav, else v-ozav.
    void restoreScanMode(bool attemptedEScan);
    void updateProfileSettingForScanModeChange(bool isEScanMode);
    // Ends a cloud change that failed: the indicator closes, the mode goes back, `messageKey` shows.
    void revertCloudChange(const char* messageKey);
    // The help of message 132; answers that it was handled.
    bool alertShowHelp() { return true; }

    // The cloud requests of the scan-mode change. checkSPExistence asks for the selected scanner's
    // cloud profiles and replies with the user information and the success flag; updateProfileSetting
    // registers the changed profile with the cloud and ends the change through the pane. A request
    // that is not there cannot be issued: the change is reverted.
    struct CloudRequests {
        std::function<void(const QVDevice& device,
                           std::function<void(const QVariant& userInfo, bool success)>)>
            checkSPExistence;
        std::function<void(QVDetailScanModeViewController* pane, bool isEScanMode)> updateProfileSetting;
    };
    static CloudRequests& cloudRequests();
    // How long the default-profile check may take before the change is reverted.
    std::chrono::milliseconds cloudTimeout{60000};
    // The scanner the cloud check is for; by default the "SelectDevice" of the profile windows' slice.
    std::function<std::optional<QVDevice>()> selectedDevice;

    // Forgets the rotations remembered across scan-side changes (the window's OK and Cancel).
    void resetRotationMemory() { doubleRotationValue = singleRotationValue = 0; }

    // The simplex rotation that stands for a duplex one.
    static qint64 simplexRotation(qint64 duplex);
    // The help topic of the scan side for photos on `deviceType`; empty for none.
    static QString helpTopic(qint64 deviceType);
    // Whether the option button is hidden for `deviceType`, destination and scan mode; `firmware` is
    // the selected scanner's firmware version.
    static bool optionHidden(qint64 deviceType, qint64 destination, qint64 eScanMode,
                             const QString& firmware);

    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }
    const QSharedPointer<QVDisplayModeDetail>& displayModeDetail() const { return qvDisplayModeDetail; }
    qint64 deviceType() const { return nDeviceType; }
    qint64 rememberedDuplexRotation() const { return doubleRotationValue; }
    qint64 rememberedSimplexRotation() const { return singleRotationValue; }
    const PaneGeometry& geometry() const { return geometry_; }
    ScanModeSheetWindowController* scanModeSheet();
    // The firmware version the option rule reads; by default the selected scanner's.
    std::function<QString()> firmwareVersion;

    QComboBox *popbtnImageQuality = nullptr, *popbtnImageRotation = nullptr, *popbtnScanSide = nullptr,
              *popbtnColorMode = nullptr, *popbtnScanMode = nullptr;
    QLabel *labelScanMode = nullptr, *labelImageQuality = nullptr, *labelColorMode = nullptr,
           *labelScanSide = nullptr, *labelImageRotation = nullptr;
    QCheckBox* chkSkipBlankPage = nullptr;
    qv::dazu::QVColorButton* btnOption = nullptr;
    QWidget* customView = nullptr;
    QLabel* labelImageSetting = nullptr;
    QCheckBox *chkAutoHosei = nullptr, *chkRedEyeHosei = nullptr, *chkFadingHosei = nullptr;
    QLabel *labelAutoHoseiDesc = nullptr, *labelRedEyeHoseiDesc = nullptr, *labelFadingHoseiDesc = nullptr;
    QLabel* labelButtonDefinationDesc = nullptr;
    QPushButton* btnHelp = nullptr;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;
    // The controls keep their distance from the pane's bottom edge when the tab view gives the pane
    // its height, also when the pane's settings were placed before that.
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    // Sends `type` for a copy of the object whose shown configuration `edit` changed.
    void sendEdited(const std::function<void(QVDisplayObject&, QVDisplayModeDetail&)>& edit,
                    const std::function<qv::redux::ActionPtr(const QSharedPointer<QVDisplayObject>&)>& action,
                    const char* who);
    void checkAction(QCheckBox* box, ControlPtr QVDisplayModeDetail::*model, QVControlID id, const char* who);
    void ratationSelect(qint64 buttonDefinationValue, QVDisplayModeDetail& detail);
    bool ispopbtnChange(qint64 cotroltag, qint64 currenttag) const;
    qint64 docTypeValue() const;
    void sendEScanChange(qint64 mode);
    void confirmCloud(int response, qint64 target, qint64 fallback);
    void selectScanMode(qint64 mode);
    qint64 profileKind() const;

    QSharedPointer<QVDisplayModeDetail> qvDisplayModeDetail = QSharedPointer<QVDisplayModeDetail>::create();
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    qint64 doubleRotationValue = 0;
    qint64 singleRotationValue = 0;
    qint64 nDeviceType = 0;
    // The number of the default-profile check awaited; 0 when none is.
    quint64 pendingCheck_ = 0;
    quint64 checkSerial_ = 0;
    qint64 docType_ = 1;
    QVProfileWndID profileWndID = QVProfileWndID::none;
    QVProfile qvProfile;
    ScanModeSheetWindowController* scanModeSheetWnd = nullptr;
    PaneGeometry geometry_{nullptr};
    PaneGeometry customGeometry_{nullptr};
};

} // namespace qv::profiles
