#pragma once

// The other-options pane: the less common scan options of a profile. The sheet-fed scanners (tab 0)
// show the continuous-scan mode with its description, the paper size with its custom-size and
// carrier-sheet buttons, long-page scanning, the paper-RP option, paper tilt correction, multifeed
// detection, document unite and straight-line reduction; the overhead scanner Osprey (tab 1) its
// scan mode, paper type, book division, paper size, image corrections, timed scanning and contents
// correction. Every action writes the display object's control model and sends it to the
// "DetailWindow" slice; the pane redraws only from the state that comes back.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/detail/PaneGeometry.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"
#include "qv/profiles/store/WindowStates.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
namespace qv::dazu {
class QVColorButton;
}

namespace qv::profiles {

class CarrierSheetWindowController;
class CustomSizeAddPaperWndController;
class DocumentUnitWndController;

class QVDetailOtherViewController : public QVProfileBaseViewController {
    Q_OBJECT
public:
    explicit QVDetailOtherViewController(QWidget* parent = nullptr);
    ~QVDetailOtherViewController() override;

    static constexpr int kViewWidth = 560;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    // The observable texts: the mode description and the two Osprey intervals.
    QString txtMsg() const { return txtMsg_; }
    void setTxtMsg(const QString& text);
    qint64 txtFirstStartTime() const { return txtFirstStartTime_; }
    void setTxtFirstStartTime(qint64 value);
    qint64 txtSecondContinueTime() const { return txtSecondContinueTime_; }
    void setTxtSecondContinueTime(qint64 value);

    // The generic paths of the tagged pop-ups and check boxes.
    void popbtnChangeAction(QComboBox* sender);
    void chkChangeAction(QCheckBox* sender);
    // One control each.
    void chkEnablesPaperForRPAction();
    void chkPaperTiltCorrectionAction();
    void documentUnitChange();
    void reduceStraightLineChange();
    void multifeedDetectionChange();
    // The Osprey intervals.
    void firstTimeScanChangeAction();
    void secondTimeScanChangeAction();
    void controlTextDidChange(QLineEdit* field);
    // The sheets.
    void documentUnitSettingAction();
    void b_A3SettingAction();
    void customizeAction();
    // Continuous scan, paper size and long page of the sheet-fed tab.
    void modeChangeAction();
    void paperSizeChange();
    void longPageSizeScanChange();

    void viewRefresh();
    void setControlPosition();

    // The sheets, made on first use.
    CarrierSheetWindowController* carrierSheetWindow();
    CustomSizeAddPaperWndController* customSizeAddWnd();
    DocumentUnitWndController* documentUnitWindow();

    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }
    qint64 deviceType() const { return n_DeviceType; }
    const PaneGeometry& geometry0() const { return geometry0_; }
    const PaneGeometry& geometry1() const { return geometry1_; }
    const PaneGeometry& boxGeometry() const { return boxGeometry_; }
    double labelX() const { return labelX_; }
    double afterLabelX() const { return afterLabelX_; }
    double headY() const { return headY_; }

    QLabel* labelpopModeOsprey = nullptr;
    QLabel* labelScanPaperOsprey = nullptr;
    QLabel* labelPaperSizeOsprey = nullptr;
    QLabel* labelSaveOpenOsprey = nullptr;
    QLabel* labelMessageOsprey = nullptr;
    QStackedWidget* tabTabView = nullptr;
    QComboBox* popModeOsprey = nullptr;
    QComboBox* popPaperSizeOsprey = nullptr;
    QComboBox* popScanPaperOsprey = nullptr;
    QComboBox* popSaveOpenOsprey = nullptr;
    QCheckBox* chkMultiCrop = nullptr;
    QCheckBox* chkPreCorrection = nullptr;
    QCheckBox* chkHighQualityImage = nullptr;
    QCheckBox* chkDarkMode = nullptr;
    qv::dazu::QVColorButton* btnCustomizeOsprey = nullptr;
    QCheckBox* chkGlazePaper = nullptr;
    QCheckBox* chkTimeScanStartScanSetting = nullptr;
    QCheckBox* chkTimeScanContinueScanSetting = nullptr;
    QLabel* labelTimeScanStartScanInfo1 = nullptr;
    QLineEdit* txtTimeScanStartScanTime = nullptr;
    QSpinBox* steperTimeScanStartScanTime = nullptr;
    QLabel* labelTimeScanStartScanInfo2 = nullptr;
    QComboBox* popTimeScanContinueScanMode = nullptr;
    QLabel* labelTimeScanContinuScanInfo1 = nullptr;
    QLabel* labelTimeScanContinuScanInfo2 = nullptr;
    QLineEdit* txtTimeScanContinueScanTime = nullptr;
    QSpinBox* steperTimeScanContinueScanTime = nullptr;
    QFrame* boxScanTime = nullptr;
    QCheckBox* chkContentsCorrection = nullptr;
    QCheckBox* chkReduceStraightLine = nullptr;
    QComboBox* popContentsCorrection = nullptr;
    QLabel* txtContentsCorrection = nullptr;
    QLabel* txtPopMode = nullptr;
    QLabel* txtPaperSize = nullptr;
    QLabel* labelMultifeedDetection = nullptr;
    QLabel* labelMessage = nullptr;
    qv::dazu::QVColorButton* btnCarrierSheet = nullptr;
    QComboBox* popMode = nullptr;
    QComboBox* popbtnPaperSize = nullptr;
    QComboBox* popMultifeedDetection = nullptr;
    QCheckBox* chkDocumentUnit = nullptr;
    qv::dazu::QVColorButton* btnCustomize = nullptr;
    QLabel* labelCondition = nullptr;
    QCheckBox* chkLongPageSizeScan = nullptr;
    QCheckBox* chkEnablesPaperRP = nullptr;
    QLabel* labelchkEnablesRPDesc = nullptr;
    QLabel* labelchkEnablesRPUse = nullptr;
    QCheckBox* chkPaperTiltCorrection = nullptr;
    qv::dazu::QVColorButton* btnDocumentUnit = nullptr;
    QLabel* labelUnitMsg = nullptr;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void buildControls();
    void buildSheetFedPage(QWidget* page);
    void buildOspreyPage(QWidget* page);
    qint64 profileType() const;
    bool isNetworkFolderDestination() const;
    bool ispopbtnChange(qint64 cotroltag, qint64 currenttag);
    QVControlID getCurrentControlID(qint64 controlTag, qint64 currentValue);
    void paperSizeSelect(qint64 oldPaperType, qint64 currentPaperType);
    void addCustomPageSize(QComboBox* pageSizeButton);
    void paperSizeChangeCallback(int response);
    void errLongPageSizeScanONAndExcellentResolutionsCallBack(int response);
    bool veryHighResolutionPresent() const;
    bool detailMissing() const;
    void layoutOsprey();
    void layoutSheetFed();
    void placeFinalStep();
    void sizeRPText(QLabel* label);

    QString txtMsg_;
    qint64 txtFirstStartTime_ = 4;
    qint64 txtSecondContinueTime_ = 4;
    qint64 oldPaperSizeValue = 0;
    qint64 n_DeviceType = 0;
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    QSharedPointer<QVDisplayObject> qvDisplayObjectCopy = QSharedPointer<QVDisplayObject>::create();
    QVProfile selProfile;
    double labelX_ = 0, afterLabelX_ = 178, headY_ = 560;
    CarrierSheetWindowController* carrierSheetWindow_ = nullptr;
    CustomSizeAddPaperWndController* customSizeAddWnd_ = nullptr;
    DocumentUnitWndController* documentUnitWindow_ = nullptr;
    QWidget* page0_ = nullptr;
    QWidget* page1_ = nullptr;
    PaneGeometry geometry0_{nullptr};
    PaneGeometry geometry1_{nullptr};
    PaneGeometry boxGeometry_{nullptr};
    // The sheet-fed page's frames as built, for the controls only some models place.
    PaneGeometry built0_{nullptr};
};

// The pop-up items of a page-size list with a stored custom size: a separator before the custom
// item (99) when it ends the list, the item of the model's value selected. Used by both panes.
void fillCustomPageSizes(QComboBox* pageSizeButton, const ControlModel& pageSizeCode);
// The control model of `object` that a tagged control edits; null when the tag names none.
ControlPtr controlModelForTag(QVDisplayObject& object, qint64 tag);

} // namespace qv::profiles
