/*
 * Lays out and colours a band with the scanner pop-up, a local and cloud mode switch, the add and
 * edit buttons and a menu button. The scan mode is read from CloudModeFile at construction; a
 * click on the switch changes scanMode, lays the band out again and tells the owner through a
 * handler. updateLayout() is the centre: resizing, a new device type and a changed mode all lead
 * there, and it also moves the stored mode to local when the region is not served. Theme changes
 * go through doThemeChange(), which swaps icons and colours without moving anything.
 */
#include "qv/profiles/scanwindow/QVScannerAreaView.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/scanwindow/QVScanAreaView.h"
#include "qv/profiles/scanwindow/ScanAreaRules.h"

#include "QVLog/QVLog.h"
#include "qv/defaults/CloudModeFile.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <iostream>

namespace qv::profiles::scanwindow {

namespace {

QString localText(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

bool dark() {
    return qv::appkit::isDarkModeOC();
}

// An image that was not found is returned as it is, without tinting.
QImage namedIcon(const char* name, bool tintWhite = false) {
    const QImage i = namedImage(QString::fromLatin1(name));
    return tintWhite && !i.isNull() ? tintedImage(i, Qt::white) : i;
}

QColor grey(int n) {
    return QColor(n, n, n);
}

const QColor kBackground = grey(204), kHover = grey(229), kDarkHover = grey(100), kMouseDown = grey(140),
             kModeHover = grey(213), kModeDown = grey(174), kModeSelect = grey(197),
             kModeDarkHover = grey(85);

// The languages that set the two setting buttons in the larger font with icon margins.
bool largeSettingFont() {
    const auto& language = profileEnvironment().localLanguage;
    // Without a language callback English is assumed, which gives the larger font.
    switch (language ? language() : Languages::LAN_EN) {
    case Languages::LAN_JA:
    case Languages::LAN_EN:
    case Languages::LAN_KO:
    case Languages::LAN_ZH:
    case Languages::LAN_ZT:
        return true;
    default:
        return false;
    }
}

} // namespace

// The switch needs all three: visible account views, a served region and a scanner that is not
// counted as a multi scanner.
bool modeSwitchShown(bool accountViewsHidden, bool regionAvailable, bool isMultiScanner) {
    return !accountViewsHidden && regionAvailable && !isMultiScanner;
}

// An unknown type counts as a multi scanner, and so does a type other than 16, 32 and 50: 16 gives
// false, while 17 or no value gives true. The result hides the mode switch through
// modeSwitchShown().
bool isMultiScannerType(const std::optional<qint64>& deviceType) {
    return !deviceType || (*deviceType != 16 && *deviceType != 32 && *deviceType != 50);
}

// ---- the menu button

QVMenuIconButton::QVMenuIconButton(QWidget* parent) : qv::dazu::QVIconButton(parent) {
    statuMenu_ = new QMenu(this);
    statuMenu_->setObjectName(QStringLiteral("settingMenu"));
    importMenu_ = new QMenu(this);
}

// Runs before each opening, so the icons follow the current theme and the enabled states are asked
// for again. clear() deletes the actions the menu owns, so no pointer to an earlier action may be
// kept.
void QVMenuIconButton::addMenus() {
    statuMenu_->clear();
    importMenu_->clear();
    const bool white = dark();
    const auto item = [&](const char* key, const char* icon, const char* name, bool enabled,
                          const Action& run) {
        QAction* a = statuMenu_->addAction(QIcon(QPixmap::fromImage(namedIcon(icon, white))), localText(key));
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        // The lambda keeps a reference to the function object, not a copy. A callback assigned
        // after the menu was built is therefore still found, but the object passed as run must
        // outlive the action, as the members passed below do; a temporary would not.
        connect(a, &QAction::triggered, this, [this, &run = run] {
            if (run) run();
        });
        return a;
    };
    item("IDS_TITLE_MENU_OPENHOMEMAIN", "menu_OpenQVH", "openQuvindraDazuWnd:", true, openQuvindraDazuWnd);
    statuMenu_->addSeparator();
    statuMenu_->addSeparator();
    // A missing predicate leaves the entry enabled; only one that returns false greys it out. The
    // preferences entry below works the same way.
    item("IDS_ScanMenu_Profile_ImportExport", "menu_Export",
         "importExportProfileAction:", !hasScanners || hasScanners(), importExportProfileAction);
    statuMenu_->addSeparator();
    item("IDS_MainMenu_QuvindraDazu_PreferencesSetting", "menu_Setting",
         "openPreWnd:", !validateBeforePreferences || validateBeforePreferences(), openPreWnd);
    item("IDS_MSG_HELP", "menu_Help", "clickHelp:", true, clickHelp);
}

// Opens the menu at a fixed point near the button's right edge, since there is no pointer position
// to use here. popup() returns at once and does not wait for a choice.
void QVMenuIconButton::performClick() {
    qv::dazu::QVIconButton::performClick();
    addMenus();
    statuMenu_->popup(mapToGlobal(QPoint(width() - 10, 5)));
}

// Opens the menu on the press itself, at the pointer, without calling the base handler. The event
// is accepted before the tests, so it does not pass on to the parent even when no menu opens.
void QVMenuIconButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!isEnabled() || !rect().contains(event->position().toPoint())) return;
    addMenus();
    statuMenu_->popup(event->globalPosition().toPoint());
}

// ---- the band

QVScannerAreaView::QVScannerAreaView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scannerAreaView"));
    const bool rtl = isArabicY();
    if (rtl) setLayoutDirection(Qt::RightToLeft);
    // The title only anchors the pop-up: it is measured, not shown.
    deviceListTitle_ = new QLabel(localText("IDS_SCANVIEW_TITLE_SCANNERLIST"));
    deviceListTitle_->setToolTip(localText("IDS_SCANVIEW_TOOLTIP_SCANSELECT"));
    deviceListTitle_->setParent(this);
    deviceListTitle_->hide();
    deviceListButton_ = new QComboBox(this);
    deviceListButton_->setObjectName(QStringLiteral("deviceListButton"));

    // Makes a round button: a side of 40 gives a corner radius of 20. The disabled colour has an
    // alpha of int(0.35 * 255) = 89.
    const auto iconButton = [this](const char* name, const char* icon, const char* tip, qreal side) {
        auto* b = new qv::dazu::QVIconButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->image = namedIcon(icon);
        b->setCanHover(true);
        b->setCornerRadius(side / 2);
        b->setBackgroundColor(kBackground);
        b->disabledColor = QColor(204, 204, 204, int(0.35 * 255));
        b->hoverColor = kHover;
        b->mouseDownColor = kMouseDown;
        b->setToolTip(localText(tip));
        b->hide(); // laid out and enabled with the setting buttons, not shown
        return b;
    };
    // The returned pointers are not kept. setAddButtonEnable() and setEditButtonEnable() look
    // these two up by object name, so the names must stay the same in both places.
    iconButton("sAddProfile", "add_profile", "IDS_SCANVIEW_TOOLTIP_PROFILE_ADD", 40);
    iconButton("sEditProfile", "edit_profile", "IDS_SCANVIEW_TOOLTIP_PROFILE_EDIT", 40);

    // The mode switch: two halves in a rounded box, exchanged in Arabic.
    modeSwitcherView_ = new QFrame(this);
    modeSwitcherView_->setObjectName(QStringLiteral("modeSwitcherView"));
    modeSwitcherView_->setStyleSheet(
        QStringLiteral("#modeSwitcherView { border: 1px solid rgb(200, 199, 199); border-radius: 2px; }"));
    const auto modeButton = [this, rtl](const char* name, const char* icon, const char* tip, int tag, int x) {
        auto* b = new qv::dazu::QVIconButton(modeSwitcherView_);
        b->setObjectName(QString::fromLatin1(name));
        // modeBtnAction() tells the halves apart by this property alone: 1 is cloud and 0 is
        // local.
        b->setProperty("tag", tag);
        b->image = namedIcon(icon);
        b->hoverColor = kModeHover;
        b->mouseDownColor = kModeDown;
        b->selectColor = kModeSelect;
        b->setCanHover(true);
        b->setToolTip(localText(tip));
        // Two halves of 32 fill the box. Right to left, x = 0 becomes 32 and x = 32 becomes 0,
        // which swaps them.
        b->setGeometry(rtl ? 32 - x : x, 0, 32, 30);
        b->btnAction = [this](qv::dazu::QVBaseButton* sender) { modeBtnAction(sender); };
        return b;
    };
    localModeBtn_ =
        modeButton("localModeBtn", "btn_toolbar_ThisPC", "IDS_SCANVIEW_TOOLTIP_SCAN_LOCAL_MODE", 0, 0);
    cloudModeBtn_ = modeButton("cloudModeBtn", "btn_toolbar_QuvindraCloud",
                               "IDS_SCANVIEW_TOOLTIP_SCAN_CLOUD_MODE", 1, 32);

    btnAddSetting_ = new qv::dazu::QVColorImageButton(this);
    btnAddSetting_->setObjectName(QStringLiteral("btnAddProfile"));
    styleSettingButton(btnAddSetting_, "IDS_TITLE_BTNADDSETTING", "IDS_SCANVIEW_TOOLTIP_PROFILE_ADD");
    btnEditSetting_ = new qv::dazu::QVColorImageButton(this);
    btnEditSetting_->setObjectName(QStringLiteral("btnEditProfile"));
    styleSettingButton(btnEditSetting_, "IDS_TITLE_BTNEDITSETTING", "IDS_SCANVIEW_TOOLTIP_PROFILE_EDIT");

    menuSettingBtn_ = new QVMenuIconButton(this);
    menuSettingBtn_->setObjectName(QStringLiteral("btnMenu"));
    menuSettingBtn_->setCanHover(true);
    menuSettingBtn_->setCornerRadius(5);
    menuSettingBtn_->setToolTip(localText("IDS_R_MENUSETTING_TOOLTIP"));
    menuSettingBtn_->mouseDownColor = kMouseDown;

    // Must come after the widgets are created, because a stored cloud mode makes this call run
    // updateLayout(), which touches nearly all of them.
    loadScanModeFromPlist();
    loadQCloudReadyFromPlist();
    setAutoFillBackground(true);
    setColorForControl();
    updateLayout();
    qv::appkit::addObserverForThemeChange(this);
}

QVScannerAreaView::~QVScannerAreaView() = default;

// Sets what does not depend on the theme; the icon, background, border and text colours come from
// setColorForControl(), so that a theme change has to repeat only those.
void QVScannerAreaView::styleSettingButton(qv::dazu::QVColorImageButton* b, const char* titleKey,
                                           const char* tipKey) {
    const bool large = largeSettingFont();
    QFont f = b->font();
    f.setPixelSize(large ? 12 : 11);
    b->setFont(f);
    b->setCornerRadius(5);
    b->setText(localText(titleKey));
    b->textLayout = qv::dazu::QVColorImageButton::TextLayoutMode::normal;
    b->selectTitleColor = Qt::white;
    b->setBordered(true);
    b->borderWidth = 1;
    b->mouseDownColor = kMouseDown;
    b->setIconSize(26);
    b->iconMarginLeft = b->textMarginRight = large ? 2 : 0;
    b->iconMarginText = large ? 5 : 0;
    b->setCanHover(true);
    b->setToolTip(localText(tipKey));
}

// The same icon files serve both themes and are tinted white for the dark one. The palette set at
// the end colours the band itself, which works because the constructor turned on automatic
// background filling.
void QVScannerAreaView::setColorForControl() {
    const bool d = dark();
    btnAddSetting_->setIcon(namedIcon("menu_ProfileNew", d));
    btnEditSetting_->setIcon(namedIcon("menu_EditProfile", d));
    for (auto* b : {btnAddSetting_, btnEditSetting_}) {
        b->hoverColor = d ? kDarkHover : kHover;
        b->setBackgroundColor(d ? QColor(48, 50, 52) : Qt::white);
        b->setBorderColor(d ? QColor(76, 77, 78) : QColor(200, 199, 199));
        b->disabledColor = d ? QColor(Qt::transparent) : grey(218);
        b->setTextColor(d ? grey(232) : QColor(Qt::black));
    }
    menuSettingBtn_->image = namedIcon("menu_More", d);
    menuSettingBtn_->hoverColor = d ? kDarkHover : kHover;
    QPalette p = palette();
    p.setColor(QPalette::Window, d ? QColor(48, 50, 52) : Qt::white);
    setPalette(p);
    update();
}

// In the dark theme the chosen half has its own image, so this must run again whenever the mode
// changes. In the light theme the image is the same either way and the selection shows through
// setBSelect() in updateLayout().
void QVScannerAreaView::setImageForScan(ScannerAreaMode mode) {
    const bool d = dark();
    const bool cloud = mode == ScannerAreaMode::CloudMode;
    localModeBtn_->image = !d ? namedIcon("btn_toolbar_ThisPC")
                              : namedIcon(cloud ? "toolbar_btn_ThisPC_d" : "toolbar_btn_ThisPC_d_selected");
    cloudModeBtn_->image =
        !d ? namedIcon("btn_toolbar_QuvindraCloud")
           : namedIcon(cloud ? "toolbar_btn_QuvindraCloud_d_selected" : "toolbar_btn_QuvindraCloud_d");
    for (auto* b : {localModeBtn_, cloudModeBtn_}) {
        b->hoverColor = d ? kModeDarkHover : kModeHover;
        b->update();
    }
}

void QVScannerAreaView::doThemeChange() {
    setImageForScan(scanMode);
    setColorForControl();
}

void QVScannerAreaView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

// Only the type matters to the layout: changing to another scanner of the same type stores the
// device and stops there. Clearing the device counts as a multi scanner, which hides the mode
// switch.
void QVScannerAreaView::setDevice(const std::optional<QVDevice>& device) {
    const std::optional<QVDevice> old = device_;
    device_ = device;
    if (!old && !device) return;
    if (!device) {
        isMultiScanner_ = true;
        updateLayout();
        return;
    }
    // Relies on old having been copied before device_ was overwritten.
    if (old && old->DeviceType == device->DeviceType) return;
    isMultiScanner_ = isMultiScannerType(device->DeviceType);
    updateLayout();
}

void QVScannerAreaView::setIsQCloudReady(bool ready) {
    std::cout << "isQCloudReady: " << ready << std::endl;
    // An unchanged value does not touch the file. After a change the member keeps the new value
    // even if the write fails, which is only logged.
    if (ready == isQCloudReady_) return;
    isQCloudReady_ = ready;
    if (!qv::CloudModeFile().setReady(ready)) QV_LOG_ERROR(QStringLiteral("CloudReady Plist Update Error"));
}

// tooltipKey gives the reason for a disabled button and is ignored when enabled is true; an empty
// key falls back to the general disabled text. The hidden round button and the visible one are
// kept in the same state, and the menu button gets a copy of the flag.
void QVScannerAreaView::setAddButtonEnable(bool enabled, const QString& tooltipKey) {
    const QString tip = enabled
                            ? localText("IDS_SCANVIEW_TOOLTIP_PROFILE_ADD")
                            : (tooltipKey.isEmpty() ? localText("IDS_SCANVIEW_TOOLTIP_PROFILE_ADD_DISABLE")
                                                    : localizedString(tooltipKey));
    for (QWidget* b :
         {static_cast<QWidget*>(findChild<qv::dazu::QVIconButton*>(QStringLiteral("sAddProfile"))),
          static_cast<QWidget*>(btnAddSetting_)}) {
        b->setEnabled(enabled);
        b->setToolTip(tip);
    }
    menuSettingBtn_->bAddEnable = enabled;
}

void QVScannerAreaView::setEditButtonEnable(bool enabled) {
    const QString tip = localText(enabled ? "IDS_SCANVIEW_TOOLTIP_PROFILE_EDIT"
                                          : "IDS_SCANVIEW_TOOLTIP_PROFILE_EDIT_DISABLE");
    for (QWidget* b :
         {static_cast<QWidget*>(findChild<qv::dazu::QVIconButton*>(QStringLiteral("sEditProfile"))),
          static_cast<QWidget*>(btnEditSetting_)}) {
        b->setEnabled(enabled);
        b->setToolTip(tip);
    }
    menuSettingBtn_->bEditEnable = enabled;
}

// The tooltips are the same whether the switch is enabled or not.
void QVScannerAreaView::setScanModeEnable(bool enabled) {
    localModeBtn_->setEnabled(enabled);
    cloudModeBtn_->setEnabled(enabled);
    localModeBtn_->setToolTip(localText("IDS_SCANVIEW_TOOLTIP_SCAN_LOCAL_MODE"));
    cloudModeBtn_->setToolTip(localText("IDS_SCANVIEW_TOOLTIP_SCAN_CLOUD_MODE"));
}

// Places the right-hand buttons from the menu button leftwards, then lets the pop-up fill the
// space that remains. Frames are measured from the bottom left and written for left to right;
// mirroring happens on placement. It may run again at any time after construction, because it
// reads the current callbacks, width and mode on each pass.
void QVScannerAreaView::updateLayout() {
    const bool rtl = isArabicY();
    const double W = width();
    const auto at = [&](QWidget* w, QRectF frame, bool mirror) { placeFromBottomLeft(w, frame, mirror); };
    const QRectF T = deviceListTitleFrame, P = deviceListButtonFrame, A = btnAddSettingFrame,
                 E = btnEditSettingFrame, M = menuSettingBtnFrame;
    const double titleWidth = deviceListTitle_->fontMetrics().horizontalAdvance(deviceListTitle_->text()) + 4;
    const QRectF title(T.x(), T.y(), titleWidth, T.height());
    // The gaps are 5 before the menu button and 10 between the two setting buttons. With the menu
    // at x = 600 and both buttons 100 wide, edit starts at 600 - 100 - 5 = 495 and add at 495 - 10
    // - 100 = 385.
    const QRectF edit(M.x() - E.width() - 5, E.y() - 2, E.width(), E.height());
    const QRectF add(edit.x() - 10 - A.width(), A.y() - 2, A.width(), A.height());
    at(deviceListTitle_, title, rtl);
    at(btnEditSetting_, edit, rtl);
    at(btnAddSetting_, add, rtl);
    at(menuSettingBtn_, QRectF(M.x(), 8, M.width(), M.height()), rtl);

    // Defaults without callbacks: the account views count as visible and the region as served, so
    // the stored mode is left alone.
    const bool hidden = accountViewsHidden && accountViewsHidden();
    const bool region = !regionAvailable || regionAvailable();
    if (!hidden && !region && scanMode == ScannerAreaMode::CloudMode) {
        // The cloud no longer serves this region: local mode, in the file and for the daemon.
        if (!qv::CloudModeFile().setMode(0)) {
            // A failed write ends the pass here, with the switch and the pop-up left at their
            // previous frames.
            QV_LOG_ERROR(QStringLiteral("CloudMode Plist Update Error"));
            return;
        }
        if (tellDaemonMode) {
            // The callback may run after this view has been destroyed, so it holds a guarded
            // pointer and not this.
            QPointer<QVScannerAreaView> self(this);
            tellDaemonMode(0, [self] {
                if (!self) return;
                // The callback undoes the change above: it writes cloud mode back, and only if
                // that succeeds does it reload scanMode from the file and let the owner show cloud
                // mode again.
                if (!qv::CloudModeFile().setMode(1)) {
                    QV_LOG_ERROR(QStringLiteral("CloudMode Plist Update Error"));
                    return;
                }
                self->loadScanModeFromPlist();
                if (self->restoreCloudModeShown) self->restoreCloudModeShown();
            });
        }
    }
    const bool shown = modeSwitchShown(hidden, region, isMultiScanner_);
    // Each direction has its own fixed box, so it is placed without mirroring. The width of 65
    // holds the two halves of 32.
    const QRectF box = rtl ? QRectF(320, 8, 65, 30) : QRectF(245, 8, 65, 30);
    placeFromBottomLeft(modeSwitcherView_, box, false);
    modeSwitcherView_->setVisible(shown);
    // The pop-up runs from the title to 10 points before the switch (or the add button).
    QRectF list;
    if (!rtl) {
        // With the switch shown the pop-up ends at 245 - 10 = 235, so a title at x = 20 gives it a
        // width of 215. Without the switch it runs on to 10 before the add button.
        const double right = (shown ? box.x() : add.x()) - 10;
        list = QRectF(title.x(), P.y() - 2, right - title.x(), P.height());
    } else {
        // Here the pop-up starts to the right of the switch, at 385 + 10 = 395, and ends at the
        // title's mirrored right edge. add and title are still in left-to-right coordinates and
        // are mirrored here, so the finished list must not be mirrored again.
        const double from = (shown ? box.right() : mirrored(add, W).right()) + 10;
        list = QRectF(from, P.y() - 2, mirrored(title, W).right() - from, P.height());
    }
    at(deviceListButton_, list, false);
    localModeBtn_->setBSelect(scanMode == ScannerAreaMode::LocalMode);
    cloudModeBtn_->setBSelect(scanMode == ScannerAreaMode::CloudMode);
    setImageForScan(scanMode);
}

// A null sender, or one whose tag is not 1, means local mode. Clicking the half that is already
// chosen does nothing, so the handler hears only real changes.
void QVScannerAreaView::modeBtnAction(qv::dazu::QVBaseButton* sender) {
    const ScannerAreaMode mode = sender && sender->property("tag").toInt() == 1 ? ScannerAreaMode::CloudMode
                                                                                : ScannerAreaMode::LocalMode;
    if (mode == scanMode) return;
    // Set and laid out before the handler runs, so the handler sees the band in its new state. The
    // mode file is not written here; that is left to the handler.
    scanMode = mode;
    updateLayout();
    if (changeScanModeActionHandler)
        changeScanModeActionHandler(mode);
    else
        QV_LOG_WARN(QStringLiteral("Unimplemented changeScanModeActionHandler. ScanMode: %1")
                        .arg(mode == ScannerAreaMode::CloudMode ? QStringLiteral("CloudMode")
                                                                : QStringLiteral("LocalMode")));
}

// Creates the file in local mode if there is none. A stored 1 means cloud and other values mean
// local. On failure it returns false and scanMode keeps its earlier value.
bool QVScannerAreaView::loadScanModeFromPlist() {
    qv::CloudModeFile file;
    if (!file.exists() && !file.create(0)) {
        QV_LOG_ERROR(QStringLiteral("loadScanModeFromPlist: Create file failed"));
        return false;
    }
    const auto mode = file.mode();
    if (!mode) {
        QV_LOG_ERROR(QStringLiteral("loadScanModeFromPlist: NSMutableDictionary contentsOfFile failed"));
        return false;
    }
    const ScannerAreaMode now = *mode == 1 ? ScannerAreaMode::CloudMode : ScannerAreaMode::LocalMode;
    if (now != scanMode) {
        scanMode = now;
        updateLayout();
    }
    QPointer<QVScannerAreaView> self(this);
    // Lays out once more when the event loop next runs, even if the mode did not change. Called
    // from the constructor, this lets the layout use the size and callbacks the owner sets
    // afterwards.
    QTimer::singleShot(0, this, [self] {
        if (self) self->updateLayout();
    });
    return true;
}

// Sets the member directly instead of calling setIsQCloudReady(), so a value just read is not
// written back to the file. Only a stored 1 counts as ready.
void QVScannerAreaView::loadQCloudReadyFromPlist() {
    qv::CloudModeFile file;
    const auto ready = file.ready();
    if (!ready) {
        // A file without the key gets it, not ready.
        if (!file.setReady(false)) QV_LOG_ERROR(QStringLiteral("CloudReady Plist Update Error"));
        isQCloudReady_ = false;
        return;
    }
    isQCloudReady_ = *ready == 1;
}

} // namespace qv::profiles::scanwindow
