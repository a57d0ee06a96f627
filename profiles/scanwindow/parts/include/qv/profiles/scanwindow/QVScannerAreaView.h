#pragma once

// The band at the top of the scan window: the scanner pop-up, the local/cloud mode switch, the
// add-setting and edit-setting buttons and the round menu button. The band keeps the scan mode the
// window shows and whether the selected scanner is ready for cloud mode, both in the cloud-mode file.
// Frames are given from the band's bottom-left corner, as the window's other bands are.

#include "qv/profiles/Device.h"

#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QRectF>

#include <functional>

namespace qv::profiles::scanwindow {

enum class ScannerAreaMode : qint64 { LocalMode = 0, CloudMode = 1 };

// Whether the mode switch shows: the custom installation keeps the account views, the cloud serves
// the account's region and the scanner is one of the mode-switch models.
bool modeSwitchShown(bool accountViewsHidden, bool regionAvailable, bool isMultiScanner);
// The mode-switch models (16, 32, 50) are the scanners that are not "multi".
bool isMultiScannerType(const std::optional<qint64>& deviceType);

// The round menu button: its menu is made anew each time it opens, so that its items follow the
// window as it is then.
class QVMenuIconButton : public qv::dazu::QVIconButton {
    Q_OBJECT
public:
    explicit QVMenuIconButton(QWidget* parent = nullptr);
    using Action = std::function<void()>;
    Action openPreWnd, openQuvindraDazuWnd, openAddWindow, openEditWindow, importProfileFromDeviceAction,
        importProfileFromFileAction, exportProfileAction, importExportProfileAction, clickHelp;
    // Whether export and import can be offered (a scanner is listed) and the preferences may open.
    std::function<bool()> hasScanners, validateBeforePreferences;
    bool bAddEnable = true, bEditEnable = true;
    QMenu* statuMenu() const { return statuMenu_; }
    // Empties the menu and fills it again: the home window, export and import, the preferences and
    // the manual.
    void addMenus();
    // Opens the menu below the button's bottom-right corner.
    void performClick() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QMenu* statuMenu_ = nullptr;
    QMenu* importMenu_ = nullptr;
};

class QVScannerAreaView : public QWidget, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVScannerAreaView(QWidget* parent = nullptr);
    ~QVScannerAreaView() override;

    // Design frames (from the band's bottom-left corner).
    static constexpr QRectF deviceListTitleFrame{10, 15, 110, 20};
    static constexpr QRectF deviceListButtonFrame{120, 12.5, 205, 25};
    static constexpr QRectF btnAddSettingFrame{120, 12, 130, 26};
    static constexpr QRectF btnEditSettingFrame{280, 12, 130, 26};
    static constexpr QRectF menuSettingBtnFrame{595, 10, 30, 30};

    QComboBox* deviceListButton() const { return deviceListButton_; }
    QLabel* deviceListTitle() const { return deviceListTitle_; }
    qv::dazu::QVIconButton* localModeBtn() const { return localModeBtn_; }
    qv::dazu::QVIconButton* cloudModeBtn() const { return cloudModeBtn_; }
    QFrame* modeSwitcherView() const { return modeSwitcherView_; }
    qv::dazu::QVColorImageButton* btnAddSetting() const { return btnAddSetting_; }
    qv::dazu::QVColorImageButton* btnEditSetting() const { return btnEditSetting_; }
    QVMenuIconButton* menuSettingBtn() const { return menuSettingBtn_; }

    // The selected scanner: another device type lays the band out again.
    void setDevice(const std::optional<QVDevice>& device);
    const std::optional<QVDevice>& device() const { return device_; }
    ScannerAreaMode scanMode = ScannerAreaMode::LocalMode;
    bool isMultiScanner() const { return isMultiScanner_; }
    bool isQCloudReady() const { return isQCloudReady_; }
    // Kept in the cloud-mode file on every change.
    void setIsQCloudReady(bool ready);

    // The user picked the other mode (the window decides and writes the file).
    std::function<void(ScannerAreaMode)> changeScanModeActionHandler;
    // Whether the custom installation hides the cloud-account views (absent: no).
    std::function<bool()> accountViewsHidden;
    // Whether the cloud serves the signed-in account's region, asked without going online.
    std::function<bool()> regionAvailable;
    // The region fallback could not tell the daemon local mode: the window shows cloud mode again.
    std::function<void()> restoreCloudModeShown;
    // Tells the daemon the scan mode; `failed` runs on the GUI thread when it could not be told.
    std::function<void(qint64 mode, std::function<void()> failed)> tellDaemonMode;

    void setAddButtonEnable(bool enabled, const QString& tooltipKey = QString());
    void setEditButtonEnable(bool enabled);
    void setScanModeEnable(bool enabled);
    void updateLayout();
    void modeBtnAction(qv::dazu::QVBaseButton* sender);
    // The mode of the cloud-mode file (a missing file is made with local mode); true when read.
    bool loadScanModeFromPlist();
    void loadQCloudReadyFromPlist();
    void doThemeChange() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setColorForControl();
    void setImageForScan(ScannerAreaMode mode);
    void styleSettingButton(qv::dazu::QVColorImageButton* b, const char* titleKey, const char* tipKey);
    std::optional<QVDevice> device_;
    bool isMultiScanner_ = true;
    bool isQCloudReady_ = false;
    QLabel* deviceListTitle_ = nullptr;
    QComboBox* deviceListButton_ = nullptr;
    QFrame* modeSwitcherView_ = nullptr;
    qv::dazu::QVIconButton* localModeBtn_ = nullptr;
    qv::dazu::QVIconButton* cloudModeBtn_ = nullptr;
    qv::dazu::QVColorImageButton* btnAddSetting_ = nullptr;
    qv::dazu::QVColorImageButton* btnEditSetting_ = nullptr;
    QVMenuIconButton* menuSettingBtn_ = nullptr;
};

} // namespace qv::profiles::scanwindow
