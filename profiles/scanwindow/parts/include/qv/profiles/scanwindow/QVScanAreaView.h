#pragma once

// The scan window's ordinary scan area, shown for every scanner family but the Tamarack one: the
// large Scan button, four circular setting buttons (colour mode, scanning side, image quality,
// continuous scan) that show the selected profile's quick settings, and the alert button. A click
// goes to the window through the area's callbacks; a value picked on the setting panel comes back
// through saveDetail(). While the selected profile belongs to an application that reserves the
// scan, the window shows the disabled-scan panel in the area's place.

#include "qv/profiles/Device.h"
#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/Profile.h"
#include "qv/profiles/scanwindow/ScanAreaRules.h"

#include "dazu/common/UI/QVButtons.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace qv::profiles::scanwindow {

// Places `w` at a frame given from its parent's bottom-left corner, mirrored inside the parent in a
// right-to-left interface when `mirror` is set.
void placeFromBottomLeft(QWidget* w, QRectF frame, bool mirror = false);

// A circular button showing one quick setting's current option as an icon.
class QVScanSettingBtn : public qv::dazu::QVIconButton {
    Q_OBJECT
public:
    explicit QVScanSettingBtn(QWidget* parent = nullptr);
    // The controls shown: the button's own first (then the file format for the colour mode, the
    // blank-page control for the side).
    void setData(const QList<ControlPtr>& data);
    const QList<ControlPtr>& data() const { return data_; }
    // The control whose option gives the icon of the return-path continuous scan.
    void setImageData(const ControlPtr& control);
    // The values of the button's control over every document type; present: automatic mode.
    void setAutoValues(const std::optional<QList<qint64>>& values);
    const std::optional<QList<qint64>>& autoValues() const { return autoValues_; }
    bool isAuto() const { return isAuto_; }
    std::optional<QList<qint64>> fileFormatValues;
    std::optional<QList<UIInfo>> autoButtonValues;
    // The image name shown now (empty: no icon).
    QString imageName() const { return imageName_; }
    // Clears the icon, keeping the controls.
    void clearImage();
    void setImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QList<ControlPtr> data_;
    ControlPtr imageData_;
    std::optional<QList<qint64>> autoValues_;
    bool isAuto_ = false;
    QString imageName_;
};

// The caution button on an orange disc, red for a profile of this computer.
class QVAlertButton : public qv::dazu::QVIconButton {
    Q_OBJECT
public:
    explicit QVAlertButton(QWidget* parent = nullptr, double size = 46);
    void setIsLocalProfile(bool local);
    bool isLocalProfile() const { return isLocalProfile_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    bool isLocalProfile_ = false;
};

// The large Scan button: the scan icon, and on demand the profile's explanation and user.
class QVScanBtn : public qv::dazu::QVColorButton {
    Q_OBJECT
public:
    explicit QVScanBtn(QWidget* parent = nullptr);
    QVDevice selectDevice;
    qint64 devState = 4;
    void setProfile(const std::optional<QVProfile>& profile);
    void setIsShowAlterInfo(bool on);
    bool isShowAlterInfo() const { return isShowAlterInfo_; }
    void setIsCloudMode(bool on);
    // Enables the button and sets its tool tip.
    void setScanEnabled(bool on);
    QLabel* labelInfo() const { return labelInfo_; }
    QLabel* labelUser() const { return labelUser_; }
    QLabel* iconUser() const { return iconUser_; }
    void updateLayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<QVProfile> profile_;
    bool isShowAlterInfo_ = false, isCloudMode_ = false;
    QLabel *labelInfo_, *labelUser_, *iconUser_, *iconScan_, *cloudLabel_;
};

// The panel in the scan area's place while the selected profile's application reserves the scan.
class QVDisableScanButton : public QWidget {
    Q_OBJECT
public:
    explicit QVDisableScanButton(QWidget* parent = nullptr);
    QVDevice selectDevice;
    qint64 devState = 4;
    void setProfile(const std::optional<QVProfile>& profile);
    void setIsShowAlterInfo(bool on);
    QLabel* labelInfo() const { return labelInfo_; }
    QLabel* labelUser() const { return labelUser_; }
    void updateLayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<QVProfile> profile_;
    bool isShowAlterInfo_ = false;
    QLabel *labelInfo_, *labelUser_, *iconUser_;
};

class QVScanAreaView : public QWidget {
    Q_OBJECT
public:
    explicit QVScanAreaView(QWidget* parent = nullptr);

    // The window sets, in this order, the scanner, the continuous-scan style, the shown document type
    // of an automatic profile and the profile's display object.
    void setSelectDevice(const QVDevice& device);
    const QVDevice& selectDevice() const { return selectDevice_; }
    qint64 nHawthornStyle = 1;
    qint64 nAutoDocType = 0;
    qint64 devState = 4;
    void setData(const QSharedPointer<QVDisplayObject>& data);
    QSharedPointer<QVDisplayObject> data() const { return data_; }
    void setAreaEnabled(bool on);
    bool areaEnabled() const { return enabled_; }
    void setCanHover(bool on);

    // The setting button showing `control`, or none.
    QVScanSettingBtn* getScanSettingButtonByID(qint64 control) const;
    // A value picked on the setting panel: written into the display object and reported.
    void saveDetail(qint64 control, qint64 value, bool allTypes);

    std::function<void(const QSharedPointer<QVDisplayObject>& data, bool leave)> saveDisplayObject;
    std::function<void(QVScanSettingBtn* button)> openSetting;
    std::function<void()> scanAction;
    std::function<void()> showAlert;

    QVScanSettingBtn* btnColorMode() const { return btnColorMode_; }
    QVScanSettingBtn* btnDefination() const { return btnDefination_; }
    QVScanSettingBtn* btnResolutions() const { return btnResolutions_; }
    QVScanSettingBtn* btnContinueScan() const { return btnContinueScan_; }
    QVScanBtn* btnScan() const { return btnScan_; }
    QVAlertButton* btnAlert() const { return btnAlert_; }
    void updateLayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QVDevice selectDevice_;
    QSharedPointer<QVDisplayObject> data_;
    bool enabled_ = true;
    QVScanSettingBtn *btnColorMode_, *btnDefination_, *btnContinueScan_, *btnResolutions_;
    QVScanBtn* btnScan_;
    QVAlertButton* btnAlert_;
};

} // namespace qv::profiles::scanwindow
