#pragma once

// The quick-settings area the scan window shows for the Tamarack family in place of the ordinary
// scan area: the Scan button, the profile's explanation, the feed pop-up and long-page check box and
// the pop-ups of image quality, scanning side, colour mode and file format; for a profile of
// automatic document type also the switch between one set of settings for all document types and one
// per document type, shown under four document-type tabs.
//
// The area shows what the rules give for the display object it is handed and reports a chosen value
// through `modeChange`; the window applies it.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/scanwindow/QVScanAreaView.h"
#include "qv/profiles/scanwindow/TamarackRules.h"

#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"

#include <QPushButton>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;

namespace qv::dazu {
class QVGuruImageView;
class QVSwitcher;
} // namespace qv::dazu

namespace qv::profiles::scanwindow {

// The button that opens the menu of all the scanner's profiles: one row per profile with its icon and
// name, the current one marked; the menu is built anew at each opening, and a row acts on mouse-up,
// Space and Return.
class QVProfileIconButton : public QPushButton {
    Q_OBJECT
public:
    explicit QVProfileIconButton(QWidget* parent = nullptr);
    QList<QVProfile> allProfiles;
    std::optional<QString> selectProfileID;
    // A row was chosen: its profile's identifier.
    std::function<void(const QString& profileID)> selectProfileAction;
    // Rebuilds the menu from the profiles and the current one.
    void addProfileMenu();
    QMenu* statuMenu() const { return statuMenu_; }
    // Opens the menu below the button's right edge.
    void openMenu();

private:
    QMenu* statuMenu_ = nullptr;
};

// The area's large Scan and Connect buttons: a rounded fill of the button's state and a bold white
// title, nothing else.
class QVScanBtnTamarack : public qv::dazu::QVColorButton {
    Q_OBJECT
public:
    explicit QVScanBtnTamarack(const QString& title, QWidget* parent = nullptr);
    QColor hover{115, 187, 217}, mouseDown{0, 134, 179}, background{0, 153, 204}, disabled{179, 179, 179};
    // Pressed, else hovered, else the background; disabled: grey, darker in the dark appearance.
    QColor backFillColor() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The grey cover with a spinner that stands in for the window's content while the Tamarack layout is
// being prepared.
class QVCoverViewTamarack : public QWidget {
    Q_OBJECT
public:
    explicit QVCoverViewTamarack(const QRect& frame, QWidget* parent = nullptr);
    qv::dazu::QVGuruImageView* progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qv::dazu::QVGuruImageView* progress_;
};

// The document-type tabs of the area: a bordered tab view that leaves the keyboard loop while the
// area is disabled.
class QVBorderTabViewTamarack : public qv::dazu::QVBorderTabView {
    Q_OBJECT
public:
    explicit QVBorderTabViewTamarack(QWidget* parent = nullptr);
    // Whether Tab reaches the strip (true at construction).
    bool canBecomeKeyView() const { return keyViewEnabled_; }
    void setKeyViewEnabled(bool on);

private:
    bool keyViewEnabled_ = true;
};

// The four document-type tabs (documents, business cards, receipts, photos) above the quick
// settings; each item's identifier is its document type as a decimal string, "1" to "4". The
// selected segment is pale blue in the light appearance and deep blue-green in the dark one, and
// follows appearance changes.
class QVScanTabViewController : public QObject, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVScanTabViewController(QWidget* parent);
    ~QVScanTabViewController() override;
    QVBorderTabViewTamarack* tabView = nullptr;
    qv::dazu::QVTabViewItem* tabDocumentItem = nullptr;
    qv::dazu::QVTabViewItem* tabCardsItem = nullptr;
    qv::dazu::QVTabViewItem* tabReceiptItem = nullptr;
    qv::dazu::QVTabViewItem* tabPhotosItem = nullptr;
    void doThemeChange() override;
};

class QVScanAreaViewForTamarackController : public QWidget {
    Q_OBJECT
public:
    explicit QVScanAreaViewForTamarackController(QWidget* parent = nullptr);

    // The profile to show (the window's copy; the area never changes it). Refreshes every control.
    void setData(const QSharedPointer<QVDisplayObject>& data);
    QSharedPointer<QVDisplayObject> data() const { return data_; }
    // 1: one set of settings per document type, under the tabs; 0: one set for all.
    void setNSwitch(qint64 on);
    qint64 nSwitch() const { return nSwitch_; }
    // The scanner's state (a device status) and whether the profile is the user's own.
    void setDevState(qint64 state);
    void setUsersOwn(bool own);
    // Hover tracking of the Scan, alert and Connect buttons: while the scanner is in single state
    // (6) the Scan and alert buttons take the opposite of `on` and Connect takes `on`; otherwise the
    // other way round.
    void setCanHover(bool on);
    bool canHover() const { return canHover_; }
    // The scanner's profiles: the profile menu button shows from six on.
    void setAllProfiles(const QList<QVProfile>& profiles);
    QVProfileIconButton* profileBtn() const { return profileBtn_; }
    bool getCurrentState() const;
    // The document type of the selected tab ("1" to "4").
    QString selectedTab() const;
    void selectTab(qint64 docType);
    // The height the area needs: 355 for a fixed document type, 380 with the switch off, 410 on.
    int areaHeight() const;

    // The combined values of the switch-off mode, kept between refreshes.
    QVDetailTamarackScan autoTamarackData;
    // The long-page value remembered for an outside extension application (-1: none yet), and
    // whether the profile sends to one.
    qint64 currentLongpage = -1;
    bool extensionApp = false;

    // A pop-up chose a value, or the check box changed: the control identifier and the value.
    std::function<void(qint64 control, qint64 value)> modeChange;
    std::function<void()> scanAction;
    // Connect (while another computer holds the scanner) and the alert button.
    std::function<void()> connectAction;
    std::function<void()> showAlert;
    // The switch was clicked.
    std::function<void()> switchClicked;

    // Fills the pop-ups of an automatic-type profile for the switch position `nSwitch`: with the
    // switch off, the combined values are taken afresh from the profile when `bDoSwitch` (after a
    // switch change or a profile window's closing) and narrowed from the kept ones otherwise.
    void getAutoData(qint64 nSwitch, bool bDoSwitch);
    // Shows `control` of the area's record again (a declined confirmation), and the check box.
    void refill(qint64 control);
    void setLongPage(const ControlPtr& longPage);

    QComboBox* popup(qint64 control) const;
    QCheckBox* chkLongPaperScan() const { return chkLongPaperScan_; }
    QVScanBtnTamarack* btnScan() const { return btnScan_; }
    QVScanBtnTamarack* btnConnect() const { return btnConnect_; }
    QVAlertButton* btnAlert() const { return btnAlert_; }
    // Connect in the Scan button's place, or the Scan button.
    void setConnectShown(bool on);
    qv::dazu::QVSwitcher* btnSwitch() const { return btnSwitch_; }
    QVScanTabViewController* tabViewVC() const { return tabViewVC_; }
    QVBorderTabViewTamarack* tabView() const { return tabViewVC_->tabView; }
    QWidget* scanSettingView() const { return scanSettingView_; }
    QWidget* backgroundView() const { return backgroundView_; }
    QLabel* labelInfo() const { return labelInfo_; }
    QLabel* labelForAuto() const { return labelForAuto_; }

    // Fills a pop-up: the entries of the fill's control (hidden ones left out), the fill's value
    // selected, enabled when `state` allows and the control is enabled; greyed when it offers one.
    static void applyFill(QComboBox* popup, const PopupFill& fill, bool state);
    // Renames the one-page entry of the format pop-up.
    static void applyOnePageTitle(QComboBox* popup, OnePageTitle title);

    void updateLayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void refreshTab();
    void apply(const TamarackPopups& popups);
    void applyEnabling();
    void applyLongPageBox();
    bool switchShown() const;

    QSharedPointer<QVDisplayObject> data_;
    qint64 nSwitch_ = 0, devState_ = 4, nDocType_ = 0;
    bool usersOwn_ = true;
    QVScanBtnTamarack* btnScan_ = nullptr;
    QVScanBtnTamarack* btnConnect_ = nullptr;
    QVAlertButton* btnAlert_ = nullptr;
    QVProfileIconButton* profileBtn_ = nullptr;
    QLabel* labelInfo_ = nullptr;
    QWidget* backgroundView_ = nullptr;
    QWidget* scanSettingView_ = nullptr;
    QVScanTabViewController* tabViewVC_ = nullptr;
    QLabel *labelFeed_ = nullptr, *labelImageQuality_ = nullptr, *labelScanSide_ = nullptr,
           *labelColorMode_ = nullptr, *labelFileFormat_ = nullptr, *labelForAuto_ = nullptr;
    QComboBox *feedModeButton_ = nullptr, *imageQualityButton_ = nullptr, *scanSideButton_ = nullptr,
              *colorModeButton_ = nullptr, *fileFormatButton_ = nullptr;
    QCheckBox* chkLongPaperScan_ = nullptr;
    qv::dazu::QVSwitcher* btnSwitch_ = nullptr;
    bool filling_ = false;
    bool canHover_ = true;
    // The tab view moved the settings panel into `item`'s view.
    void tabSelected(qv::dazu::QVTabViewItem* item);
    void placeSettingsInTab();
};

} // namespace qv::profiles::scanwindow
