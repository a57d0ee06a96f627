/*
 * Runs the scan window: it draws the scanner list, the strip of profiles and the scan areas from
 * one slice of the profile store, and turns the user's choices into store actions. A store change
 * passes pickState() and handleChange(), which drops slices that show nothing new, and reaches
 * redraw() through updateOnMain() on the GUI thread. redraw() copies the slice into the members
 * the other methods read, and needs buildWindow() to have run. Closing, adding and editing are
 * asked for by dispatched window actions, not carried out on the spot.
 */
#include "qv/profiles/scanwindow/QVScanViewWindowController.h"

#include "ScanWindowDaemon.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/exportimport/ProfileExportImport.h"
#include "qv/profiles/exportimport/QVProfileExpImpWndController.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/scanwindow/QVScanAreaView.h"
#include "qv/profiles/scanwindow/QVScanAreaViewForTamarack.h"
#include "qv/profiles/scanwindow/QVScanFooterAreaView.h"
#include "qv/profiles/scanwindow/QVScanSettingPanel.h"
#include "qv/profiles/scanwindow/QVScannerAreaView.h"
#include "qv/profiles/scanwindow/ScanViewReducer.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace qv::profiles {

using namespace scanwindow;

namespace {

const QString kFrameKey = QStringLiteral("profileWindowFrameKey");
// Written beside the numbers as a type tag; restoreFrame() refuses a saved value without it.
const QString kFrameType = QStringLiteral("NSRect");
constexpr int kWindowWidth = 630;
constexpr int kMaxHeight = 422;
constexpr int kStripHeight = 130;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

void dispatchToProfileStore(const qv::redux::ActionPtr& action, const char* operation) {
    ProfileStore::dispatchLogged(action, QLatin1String(operation));
}

bool tutorialRunning() {
    return qv::dazu::QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch();
}

// Gives nothing for a variant of another type, so callers can tell a missing slice from a default
// one, which value() alone would not show.
std::optional<ScanViewState> sliceOf(const QVariant& v) {
    if (v.userType() != qMetaTypeId<ScanViewState>()) return std::nullopt;
    return v.value<ScanViewState>();
}

// The result points into the given list and holds only as long as that list lives unchanged; null
// means that no device has this serial number.
const QVDevice* deviceWithID(const QList<QVDevice>& devices, const QString& id) {
    for (const QVDevice& d : devices)
        if (d.DeviceSerialNo == id) return &d;
    return nullptr;
}

} // namespace

QVScanViewWindowController::QVScanViewWindowController(QObject* parent) : QVScanViewWndController(parent) {
    // Heard before the window loads: the menu's request opens the window first.
    observers_.push_back(qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("EidtOrAddFromMenuLaunchNotification"), nullptr,
        [alive = alive_](const qv::Notification& n) {
            onGui(alive,
                  [info = n.userInfo](QVScanViewWindowController& self) { self.openEditOrAddForMenu(info); });
        }));
}

QVScanViewWindowController::~QVScanViewWindowController() {
    *alive_ = nullptr;
    // Off the store before this object goes: the store's thread must not reach a half-destroyed
    // controller through pickState().
    QVProfileBaseWindowController::removeReduxListener();
    for (const auto token : observers_)
        qv::NotificationCenter::defaultCenter().removeObserver(token);
}

// Runs the work at once on the main thread and queues it from any other. The holder is read when
// the work runs, not when it is queued, because the destructor may have cleared it in between.
void QVScanViewWindowController::onGui(const Holder& alive,
                                       std::function<void(QVScanViewWindowController&)> work) {
    if (qv::isMainThread()) {
        if (*alive) work(**alive);
        return;
    }
    qv::mainQueueAsync([alive, work = std::move(work)] {
        if (*alive) work(**alive);
    });
}

void QVScanViewWindowController::buildWindow() {
    QWidget* w = loadWindow();
    // area_ marks the content as built. Both prepareShowWindow() and showWindow() call this
    // method, and without the check the second call would make every widget and connection twice.
    if (area_) return;
    const bool rtl = isArabicY();
    w->setWindowTitle(text("IDS_SCANVIEW_WINDOW_TITLE"));
    w->setObjectName(QStringLiteral("QVScanViewWindow"));
    w->setFixedWidth(kWindowWidth);
    if (rtl) w->setLayoutDirection(Qt::RightToLeft);

    // The scanner area: the scanner pop-up, the mode switch, the add and edit buttons and the menu.
    auto* scanner = new QVScannerAreaView(w);
    scanner->resize(kWindowWidth, 50);
    deviceListButton_ = scanner->deviceListButton();
    connect(deviceListButton_, &QComboBox::activated, this, &QVScanViewWindowController::deviceChanged);
    btnAdd_ = scanner->btnAddSetting();
    btnEdit_ = scanner->btnEditSetting();
    scanner->btnAddSetting()->btnAction = [this](qv::dazu::QVBaseButton*) { addProfile(); };
    scanner->btnEditSetting()->btnAction = [this](qv::dazu::QVBaseButton*) { editProfile(); };
    scanner->changeScanModeActionHandler = [this](ScannerAreaMode mode) {
        changeScanModeAction(mode == ScannerAreaMode::CloudMode ? qv::profiles::ScanMode::CloudMode
                                                                : qv::profiles::ScanMode::NormalMode);
    };
    // With no region check installed, the region counts as available.
    scanner->regionAvailable = [] { return cloudRegionAvailable() ? cloudRegionAvailable()() : true; };
    // The error reply may come on another thread or after the controller is gone; onGui() brings
    // it to the GUI thread and drops failed() in the second case.
    scanner->tellDaemonMode = [alive = alive_](qint64 mode, std::function<void()> failed) {
        QVTaskController::shared().XPCSetQCloudMode(mode, [alive, failed](const QVXPCError& error) {
            QV_LOG_ERROR(QStringLiteral("XPCSetQCloudMode: %1").arg(error.localizedFailureReason));
            onGui(alive, [failed](QVScanViewWindowController&) { failed(); });
        });
    };
    scanner->restoreCloudModeShown = [this] { updateProfileUI(int(qv::profiles::ScanMode::CloudMode)); };
    // The menu button: its menu is made as it opens, with the window as it is then.
    QVMenuIconButton* menuButton = scanner->menuSettingBtn();
    menuButton->openQuvindraDazuWnd = [this] { openQuvindraDazuWnd(); };
    menuButton->importExportProfileAction = [this] { importExportProfileAction(); };
    menuButton->openPreWnd = [this] { openPreWnd(); };
    menuButton->clickHelp = [this] { clickHelp(); };
    menuButton->openAddWindow = [this] { addProfile(); };
    menuButton->openEditWindow = [this] { editProfile(); };
    menuButton->hasScanners = [this] { return !scanViewDevices.isEmpty(); };
    menuButton->validateBeforePreferences = [this] { return validateBeforePreferences(); };
    settingMenu_ = menuButton->statuMenu();
    scannerAreaView_ = scanner;

    // The main view: the strip over the scan area, or the setting panel in their place.
    mainView_ = new QWidget(w);
    mainView_->setObjectName(QStringLiteral("mainView"));
    scannerArea_ = scanner;

    // The strip.
    area_ = new QVScanCollectionAreaView(mainView_);
    area_->setFixedSize(kWindowWidth, kStripHeight);
    area_->tutorialRunning = tutorialRunning;
    area_->scrollPageCallBack = [this] { updatePageState(); };
    collection_ = new QVProfileCollectionViewController(area_->pageContainerView(), this);
    collection_->collectionView()->move(0, 0);
    // The AI mark is judged on the profile as getcurrentProDisplayObject() returns it for the
    // selected scanner, not on the stored profile.
    collection_->useAI = [this](const QVProfile& p) {
        const QVProfile scanned =
            exportimport::ProfileExportImport::shared().getcurrentProDisplayObject(p, selectDevice);
        return showsAIMark(scanned.UseAISettings, scanned.ProfileIcon, scanned.DocType);
    };
    // The index counts in selectDeviceProfiles, whose order is the one redraw() hands to the
    // strip; an index outside the list is ignored.
    collection_->itemClickOther = [this](int index) {
        if (index >= 0 && index < selectDeviceProfiles.size())
            doSelectProfile(selectDeviceProfiles[index].ProfileID);
    };
    // A click on the tile that is already selected switches the user information on or off instead
    // of selecting again.
    collection_->itemClickSame = [this] {
        setUserInfoShown(!showUserInfo);
        hookCalls << QStringLiteral("itemClickSame");
    };
    collection_->itemRightMouseDown = [this](int index) { return rightMenu(index); };
    collection_->pageChanged = [this](const PageEvent& e) { changeCollectionPage(e); };
    area_->btnNextPage()->setHidden(true);
    area_->btnPrePage()->setHidden(true);
    connect(area_->btnNextPage(), &QPushButton::clicked, this,
            [this] { doNavigateForward(SCAN_MAX_PAGE_PROFILECOUNT); });
    connect(area_->btnPrePage(), &QPushButton::clicked, this,
            [this] { doNavigateBack(SCAN_MAX_PAGE_PROFILECOUNT); });
    area_->btnNextPage()->updatePageControl = [this] { updateFocusState(); };
    area_->btnPrePage()->updatePageControl = [this] { updateFocusState(); };
    // Lets eventFilter() see the strip gain and lose focus, which the page buttons reflect.
    collection_->collectionView()->installEventFilter(this);

    // The scan area of the ordinary scanners, the disabled-scan panel and the setting panel.
    buildStandardArea(mainView_);
    buildTamarackArea(w);
    tamarack_->setParent(mainView_);
    buildConnectView();

    scrollBar_ = new QVProfileScrollBar(mainView_);
    scrollBar_->setFixedSize(kWindowWidth, 11);

    footer_ = new QVScanFooterAreaView(w);
    layoutWindowFrames();
    // Through this filter the window's close requests are turned into store actions and its
    // resizes lead to keepOnScreen().
    w->installEventFilter(this);
    qv::appkit::attachResponder(w, this);
    observeNotifications();
    loadScanModeFromPlist();
    registerReducer();
    windowDidLoad();
}

QAbstractButton* QVScanViewWindowController::btnAddProfile() const {
    return btnAdd_;
}

QAbstractButton* QVScanViewWindowController::btnEditProfile() const {
    return btnEdit_;
}

// Without a store the flag stays false, so a later call can still register; once the reducer is
// in, further calls leave at the first line.
void QVScanViewWindowController::registerReducer() {
    if (reducerRegistered_) return;
    const auto store = ProfileStore::shared();
    if (!store) return;
    reducerRegistered_ = ProfileStore::appendProfileReducers(store.get(), {ScanViewReducer::reducer()});
}

// Sets the view, draws from the state the store holds now instead of waiting for its next change,
// and decides whether the Tamarack cover is needed. A bad parameter is logged and keeps the
// earlier view, but the drawing still takes place.
void QVScanViewWindowController::prepareShowWindow(const QVariant& param) {
    buildWindow();
    const bool integer = qv::plist::variantIsInteger(param) || param.typeId() == QMetaType::Int;
    // -1 stands for a parameter that is not an integer and fails the range test below, as does 8
    // or more.
    const qint64 id = integer ? param.toLongLong() : -1;
    if (id >= 0 && id <= 7) {
        bWndFirstOpen = true;
        currentViewID = ScanViewID(id);
        if (showScanViewInCornerFlag) showScanViewInCornerFlag = false;
    } else {
        QV_LOG_ERROR(QStringLiteral("ScanView : PrepareShowWindow Error!"));
    }
    // A missing store or slice leaves the variant invalid, and sliceOf() then gives nothing, so
    // redraw() is skipped.
    if (const auto slice =
            sliceOf(QVariant(ProfileStore::shared() ? ProfileStore::shared()
                                                          ->currentState()
                                                          .value_or(StateDict{})
                                                          .value(QString::fromLatin1(kScanViewSlice))
                                                    : QVariant())))
        redraw(*slice, std::nullopt);
    if (bFirstLoad) {
        // Until a profile shows, a Tamarack scanner's window shows the cover in place of its layout.
        const auto scanner = selectedScanner();
        const qint64 type = scanner ? scanner->DeviceType : qint64(qv::dazu::getSelectDeviceForScan());
        if (isTamarack(type)) {
            coverForTamarackLayout(true);
        } else {
            coverForTamarackLayout(false);
            bFirstLoad = false;
        }
    }
    // The focus is set on the next turn of the event loop, after the code that is showing the
    // window has finished; the timer is dropped if this object goes first.
    QTimer::singleShot(0, this, [this] {
        if (deviceListButton_) deviceListButton_->setFocus();
    });
}

// Switching off forgets the cover as well as deleting it, so a second call does nothing. Switching
// on again reuses a cover that is there and fits it to the window's present size.
void QVScanViewWindowController::coverForTamarackLayout(bool on) {
    QWidget* w = window();
    if (!on) {
        if (coverViewTamarack_) coverViewTamarack_->deleteLater();
        coverViewTamarack_ = nullptr;
        return;
    }
    if (!w) return;
    if (!coverViewTamarack_) coverViewTamarack_ = new QVCoverViewTamarack(w->rect(), w);
    coverViewTamarack_->setGeometry(w->rect());
    coverViewTamarack_->show();
    coverViewTamarack_->raise();
}

void QVScanViewWindowController::showWindow() {
    buildWindow();
    // The position is chosen at the first showing only; later ones leave the window where it is.
    if (!frameRestored_) {
        frameRestored_ = true;
        QWidget* w = window();
        layoutWindowFrames();
        if (!restoreFrame()) {
            // The first time: the bottom corner of the screen (the left one in a right-to-left
            // interface).
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            // The size is capped before placing. On a screen whose available area is 1920 by 1080
            // from 0,0, right() is 1919 and bottom() is 1079, so a window of 630 by 422 goes to x
            // 1289 and y 657.
            const QSize size = w->size().boundedTo(QSize(kWindowWidth, kMaxHeight));
            const int x = isArabicY() ? screen.left() : screen.right() - size.width();
            w->move(x, screen.bottom() - size.height());
        }
    }
    QVScanViewWndController::showWindow();
}

void QVScanViewWindowController::close() {
    // While this flag is up eventFilter() lets the window's close event through; without it the
    // event would be ignored and sent back to the store as a new close request.
    closing_ = true;
    // Has to come before the base class closes the window, since saveFrame() skips a window that
    // is not visible.
    saveFrame();
    isShowMessage = true;
    // A closed window keeps no cover: a scan it sent, which closed it, leaves it usable when it opens
    // again.
    if (coverViewState != 0) setCoverViewState(0);
    QVScanViewWndController::close();
    closing_ = false;
}

void QVScanViewWindowController::saveFrame() {
    QWidget* w = window();
    if (!w || !w->isVisible()) return;
    const QRect f = w->geometry();
    qv::Defaults::standard()->setValue(kFrameKey,
                                       QVariantMap{{QStringLiteral("$type"), kFrameType},
                                                   {QStringLiteral("x"), qint64(f.x())},
                                                   {QStringLiteral("y"), qint64(f.y())},
                                                   {QStringLiteral("width"), qint64(f.width())},
                                                   {QStringLiteral("height"), qint64(f.height())}});
}

// The window grows as its profiles and scan settings come in: a window placed in the screen's bottom
// corner, or where it was left, would hang over the screen's edge. It moves back inside, never above
// or left of the screen's top left.
void QVScanViewWindowController::keepOnScreen() {
    QWidget* w = window();
    if (!w || !w->isVisible()) return;
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = w->frameGeometry();
    QPoint at = frame.topLeft();
    // For an available area ending at x 1919, a frame 630 wide at x 1400 ends at 2029 and moves to
    // 1290, so that its last column is 1919. The max() keeps the left edge visible when the frame
    // is wider than the area.
    if (frame.right() > area.right()) at.setX(std::max(area.left(), area.right() - frame.width() + 1));
    if (frame.bottom() > area.bottom()) at.setY(std::max(area.top(), area.bottom() - frame.height() + 1));
    if (at != frame.topLeft()) w->move(w->pos() + (at - frame.topLeft()));
}

// Returns false for a value that cannot be used, and showWindow() then places the window in the
// corner. Only the position is applied; the saved width and height serve as a check and must be
// above zero.
bool QVScanViewWindowController::restoreFrame() {
    const QVariant saved = qv::Defaults::standard()->value(kFrameKey);
    if (saved.typeId() != QMetaType::QVariantMap) return false;
    const QVariantMap m = saved.toMap();
    if (m.value(QStringLiteral("$type")).toString() != kFrameType) return false;
    // One missing or non-integer entry rejects the whole frame.
    for (const char* k : {"x", "y", "width", "height"})
        if (!qv::plist::variantIsInteger(m.value(QLatin1String(k)))) return false;
    QRect f(int(m.value("x").toLongLong()), int(m.value("y").toLongLong()),
            int(m.value("width").toLongLong()),
            std::min<int>(int(m.value("height").toLongLong()), kMaxHeight));
    bool visible = false;
    // The top left corner must lie on a screen that exists now, so a place saved on a monitor
    // since unplugged is refused.
    for (QScreen* s : QGuiApplication::screens())
        visible = visible || s->availableGeometry().contains(f.topLeft());
    if (!visible || f.width() <= 0 || f.height() <= 0) return false;
    window()->move(f.topLeft());
    return true;
}

// Runs on the store's thread, so it works from its arguments alone and touches no member of the
// window.
std::pair<QVariant, QVariant> QVScanViewWindowController::pickState(const QVariant& oldState,
                                                                    const QVariant& newState) {
    const QString key = QString::fromLatin1(kScanViewSlice);
    const QString change = QString::fromLatin1(COMMON_KEY_CHANGEDEVICESTATE);
    const QVariantMap oldCommon = oldState.toMap().value(QString::fromLatin1(kProfileCommonKey)).toMap();
    const QVariantMap newCommon = newState.toMap().value(QString::fromLatin1(kProfileCommonKey)).toMap();
    bool ended = false;
    if (qv::plist::variantIsInteger(oldCommon.value(change)) &&
        qv::plist::variantIsInteger(newCommon.value(change))) {
        const qint64 now = newCommon.value(change).toLongLong();
        // True when the value changed and the new one is not 1: from 1 to 0 ends a change, from 0
        // to 1 does not, and neither does 1 staying 1. If either state lacks an integer, the flag
        // stays false.
        ended = now != oldCommon.value(change).toLongLong() && now != 1;
    }
    // The end of a scanner change travels with the pair to the GUI thread, where the window reads it.
    QVariantMap next{{QStringLiteral("slice"), newState.toMap().value(key)},
                     {QStringLiteral("ended"), ended}};
    // The two halves differ in shape: the old value is the bare slice, the new one a map with the
    // slice and the flag. handleChange() and updateOnMain() unpack them accordingly.
    return {oldState.toMap().value(key), next};
}

void QVScanViewWindowController::handleChange(const QVariant& oldValue, const QVariant& newValue) {
    // The notifying thread only compares; the GUI thread does the rest.
    const QVariantMap next = newValue.toMap();
    const auto fresh = sliceOf(next.value(QStringLiteral("slice")));
    const auto old = sliceOf(oldValue);
    // An ended scanner change passes even with equal slices; otherwise the window would not learn
    // that the change is over.
    if (fresh && old && sameScanView(*old, *fresh) && !next.value(QStringLiteral("ended")).toBool()) return;
    QVScanViewWndController::handleChange(oldValue, newValue);
}

void QVScanViewWindowController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    const QVariantMap next = newValue.toMap();
    didStateChangeEnd = next.value(QStringLiteral("ended")).toBool();
    const auto fresh = sliceOf(next.value(QStringLiteral("slice")));
    if (!fresh) {
        // With no slice the window keeps what it shows, and the next redraw is told to scroll to
        // the selection.
        shouldScrollProfiles = true;
        return;
    }
    const auto old = sliceOf(oldValue);
    if (old) {
        // The strip scrolls to the selection when the scanner or the number of profiles changed.
        // An edit that keeps the number leaves the strip where the user scrolled it.
        shouldScrollProfiles =
            old->selectDeviceID != fresh->selectDeviceID || old->profiles.size() != fresh->profiles.size();
    }
    redraw(*fresh, old);
}

// An installed isCurrentUsers hook decides alone. Otherwise the user is put together from the
// store's common data and the account of the slice last drawn, and an identifier that is not known
// keeps its default.
bool QVScanViewWindowController::isMine(const QVProfile& p) const {
    if (isCurrentUsers) return isCurrentUsers(p);
    const auto state = QVProfileCommon::currentState();
    const auto common = QVProfileCommon::getCommonData(state);
    CurrentUser user;
    if (common) user.commonUserID = common->UserID;
    if (shown_ && !shown_->accountId.isEmpty()) user.accountID = shown_->accountId;
    return belongsToCurrentUser(p, user);
}

// Works in a fixed order: copy the slice into members, fill the scanner list and the strip, settle
// the selection, then refresh the areas, which read the selection and device state set before.
// Moving a later step up would let it work with the previous scanner's values.
void QVScanViewWindowController::redraw(const ScanViewState& state, const std::optional<ScanViewState>& old) {
    if (!area_) return;
    // Kept so that doSelectProfile() can draw the areas again and isMine() can read the account
    // between store changes.
    shown_ = state;
    const QVDevice* scanner = deviceWithID(state.devices, state.selectDeviceID);
    const bool canIndicate = scanner && mergeIndicatorAllowed(*scanner, state.profiles.size());
    if (state.bWaitControllerShow && !state.selectDeviceID.isEmpty() && canIndicate)
        hookCalls << QStringLiteral("showIndicator");
    _AllProfiles = state.profiles;
    selectDeviceProfiles = state.profiles;
    scanViewDevices = state.devices;
    selectDeviceID = state.selectDeviceID;
    // If the selected scanner is not in the list, selectDevice keeps the previous one, so code
    // that needs a listed scanner has to ask selectedScanner().
    if (scanner) selectDevice = *scanner;
    fillDeviceList();
    selectProfileID.clear();
    if (bWndFirstOpen) {
        _isForce = true;
        bWndFirstOpen = false;
    }
    // Taken before the strip gets its new profiles, to notice below that it has become shorter.
    const int before = collection_->count();
    if (!scanner) {
        selectDeviceProfiles.clear();
        collection_->setArrProfiles({});
    } else {
        area_->selectDevice = *scanner;
        area_->update();
        collection_->setSelectDevice(*scanner);
        CurrentUser user;
        // The ownership test reaches isMine() through a makeshift profile that holds just the user
        // and the destination, so an isCurrentUsers hook must not depend on other fields here.
        user.createdByUser = [this](const QString& id, qint64 destination) {
            QVProfile p;
            p.UserID = id;
            p.Destination = destination;
            return isMine(p);
        };
        // The mode comes from the window's own scanMode, not from the slice, so the same slice can
        // yield different profiles in cloud and normal mode.
        DisplayInput in{*scanner, state.profiles,
                        scanMode == qv::profiles::ScanMode::CloudMode ? scanwindow::ScanMode::cloud
                                                                      : scanwindow::ScanMode::local};
        in.stateDevices = state.devices;
        in.stateSelectDeviceID = state.selectDeviceID;
        const DisplayResult r = displayProfiles(in, user);
        selectDeviceProfiles = r.profiles;
        collection_->setArrProfiles(r.profiles);
        if (!selectDeviceProfiles.isEmpty()) {
            // The selection falls to the first that applies: the user's pick, the scanner's
            // current profile, the one displayProfiles() suggests, the first in the list.
            const bool listed =
                std::any_of(selectDeviceProfiles.begin(), selectDeviceProfiles.end(),
                            [&](const QVProfile& p) { return p.ProfileID == scanner->CurrentProfileID; });
            // The pick has to belong to this scanner and still be listed. A pick made on one
            // scanner therefore does not carry over to another, even if both show a profile with
            // the same identifier.
            const bool picked =
                !pickedProfileID_.isEmpty() && pickedDeviceID_ == scanner->DeviceSerialNo &&
                std::any_of(selectDeviceProfiles.begin(), selectDeviceProfiles.end(),
                            [&](const QVProfile& p) { return p.ProfileID == pickedProfileID_; });
            if (picked) {
                // The user's pick stands until the scanner reports another current profile.
                selectProfileID = pickedProfileID_;
            } else if (listed) {
                selectProfileID = scanner->CurrentProfileID;
            } else {
                // Neither the pick nor the scanner's current profile is listed, so the view also
                // goes back to the scan view.
                if (currentViewID != ScanViewID::scan) _isForce = true;
                currentViewID = ScanViewID::scan;
                selectProfileID = r.selectProfileID.value_or(selectDeviceProfiles.first().ProfileID);
            }
        }
        // With fewer tiles the old offset could leave the strip scrolled past its end.
        if (collection_->count() < before)
            setStripX(stripOriginAfterShrink(collection_->count(), isArabicY()));
    }
    collection_->selectProfile(selectProfileID, true);
    _isForce = false;
    deviceStateOrig = state.deviceState;
    deviceState = state.deviceState;
    // In cloud mode a state of 4 on such a model is treated as 1 from here on, so that it does not
    // affect the areas; deviceStateOrig still holds the 4.
    if (scanner && isModeSwitchModel(scanner->DeviceType) && deviceState == 4 &&
        scanMode == qv::profiles::ScanMode::CloudMode)
        deviceState = 1;
    nDocType = state.nDocType;
    // Needs the selection and deviceState from above, as it tests who owns the selected profile
    // and passes the state to the standard area.
    applyAreasEnabled();
    if (bFirstLoad && (!selectProfileID.isEmpty() || (scanner && !isTamarack(scanner->DeviceType)))) {
        // The window's own layout comes back once a profile shows, or at once for another family.
        coverForTamarackLayout(false);
        bFirstLoad = false;
        QTimer::singleShot(0, this, [this] {
            if (deviceListButton_) deviceListButton_->setFocus();
        });
    }
    showTamarackScanView(state, scanner);
    showStandardScanView(state, scanner);
    // Used once and lowered, so that later redraws do not pull the strip away from where the user
    // moved it.
    if (shouldScrollProfiles) {
        scrollSelectToVisable();
        shouldScrollProfiles = false;
    }
    updatePageState();
    // The steps the scan, connection and tutorial windows add, in the order the redraw reaches them.
    hookCalls << QStringLiteral("endSheetMsgIfNeed") << QStringLiteral("setViewEnable")
              << QStringLiteral("controlAlertButton") << QStringLiteral("showConnectView");
    // menuWaitRound() holds a request from the menu back until this is set, that is, until the
    // window has been drawn from a state at least once.
    isScanWndLoaded = true;
    showConnectView();
    // A running tutorial shows its step once the window has its state.
    doStepChange();
    (void)old;
}

void QVScanViewWindowController::setUserInfoShown(bool on) {
    showUserInfo = on;
    if (stdArea_) stdArea_->btnScan()->setIsShowAlterInfo(on);
    if (disableScan_) disableScan_->setIsShowAlterInfo(on);
}

void QVScanViewWindowController::applyAreasEnabled() {
    const auto index = selectedIndex();
    // With nothing selected the areas stay enabled; a selected profile of another user disables
    // them.
    areasEnabled = !index || isMine(selectDeviceProfiles[*index]);
    if (stdArea_) {
        stdArea_->devState = deviceState;
        // Any cover disables both kinds of area, but ownership is applied here to the standard
        // area alone.
        stdArea_->setAreaEnabled(areasEnabled && coverViewState == 0);
    }
    if (tamarack_) tamarack_->setEnabled(coverViewState == 0);
    if (!scannerAreaView_) return;
    // The add and edit buttons: a listed scanner, then the scanner's profile limits.
    const auto scanner = selectedScanner();
    bool addOn = scanner.has_value();
    QString addKey;
    if (scanner) {
        const AddButtonLimit limit = addButtonLimit(*scanner, _AllProfiles.size(), tutorialRunning());
        if (limit.kind == AddButtonLimit::disabled) {
            // This method runs at every redraw; testing the button's present state writes the line
            // when the button goes from enabled to disabled and not each time.
            if (btnAdd_->isEnabled()) QV_LOG_INFO(limit.logLine);
            addOn = false;
            addKey = limit.tooltipKey;
        }
    }
    scannerAreaView_->setAddButtonEnable(addOn, addKey);
    scannerAreaView_->setEditButtonEnable(scanner && !selectDeviceProfiles.isEmpty());
    scannerAreaView_->setDevice(scanner);
}

// The item's object name is read as the command and its data as the tag; an item without data
// gives tag 0.
bool QVScanViewWindowController::validateMenuItem(QAction* item) const {
    if (!item) return false;
    return validateMenuCommand(item->objectName(), item->data().toInt());
}

bool QVScanViewWindowController::validateMenuCommand(const QString& action, int tag) const {
    // The tag is looked at before the command's name, so an item for adding a scanner depends on
    // the device limit alone.
    if (tag == SCAN_ADDDEVICE_TAG) return scanViewDevices.size() < SCAN_MAX_DEVICECOUNT;
    if (action == QLatin1String("importExportProfileAction:")) return !scanViewDevices.isEmpty();
    if (action == QLatin1String("openPreWnd:")) return validateBeforePreferences();
    const bool add = action == QLatin1String("addByMenu:") || action == QLatin1String("addProfile:");
    const bool edit = action == QLatin1String("editByMenu:") || action == QLatin1String("editProfile:");
    // Commands that are not known here count as valid, which is why performCommand() asks
    // respondsToCommand() first.
    if (!add && !edit) return true;
    QWidget* w = window();
    // Adding and editing also need a window free of modal dialogs, covers and sheets; otherwise
    // the menu could open an editor over one that is already up.
    const bool free = !QApplication::activeModalWidget() && coverViewState == 0 && w &&
                      qv::appkit::SheetRegistry::shared().sheets(w).isEmpty();
    QAbstractButton* button = add ? btnAdd_ : btnEdit_;
    return free && button && button->isEnabled();
}

namespace {
bool isAddCommand(const QString& c) {
    return c == QLatin1String("addByMenu:") || c == QLatin1String("addProfile:");
}
bool isEditCommand(const QString& c) {
    return c == QLatin1String("editByMenu:") || c == QLatin1String("editProfile:");
}
} // namespace

bool QVScanViewWindowController::respondsToCommand(const QString& command) const {
    return isAddCommand(command) || isEditCommand(command) ||
           command == QLatin1String("importExportProfileAction:");
}

bool QVScanViewWindowController::validateCommand(const QString& command, QAction*) {
    if (tutorialRunning() && qv::dazu::QVTutorialGuideView::validateMainMenuForTutor(command)) return false;
    // The main menu's items carry tags of their own; only the command counts here.
    return validateMenuCommand(command, 0);
}

void QVScanViewWindowController::performCommand(const QString& command) {
    // Asked again at the moment of the call, because the window may have changed since the menu
    // item was validated.
    if (!respondsToCommand(command) || !validateMenuCommand(command, 0)) return;
    if (isAddCommand(command))
        addProfile();
    else if (isEditCommand(command))
        editProfile();
    else
        importExportProfileAction();
}

void QVScanViewWindowController::importExportProfileAction() {
    if (scanViewDevices.isEmpty()) return;
    // Only this controller sets the pointer, always to an export/import window.
    auto* dialog = static_cast<exportimport::QVProfileExpImpWndController*>(expImpWindow_.data());
    // The dialog is reused as long as it exists, and finished is connected only when it is made;
    // connecting at each call would send the closing state several times.
    if (!dialog) {
        dialog = new exportimport::QVProfileExpImpWndController(window());
        expImpWindow_ = dialog;
        connect(dialog, &QDialog::finished, this, [] { qv::dazu::sendWndState2Manager(0); });
    }
    // The 1 goes out before the dialog runs, and the finished handler above answers it with 0.
    qv::dazu::sendWndState2Manager(1);
    dialog->runFromScanWindow(selectDeviceProfiles, selectDevice.OtherProfilesCount);
}

void QVScanViewWindowController::fillDeviceList() {
    if (!deviceListButton_) return;
    // Clearing and refilling the list must not look like a choice by the user; deviceChanged()
    // returns while this is set.
    filling_ = true;
    deviceListButton_->clear();
    int selected = -1;
    for (qsizetype i = 0; i < scanViewDevices.size(); ++i) {
        const QVDevice& d = scanViewDevices[i];
        // The item carries its index in scanViewDevices, and deviceChanged() reads it back. The
        // two special tags below share that field, so they must stay different from any possible
        // index.
        deviceListButton_->addItem(d.DeviceName.isEmpty() ? d.DeviceSerialNo : d.DeviceName, int(i));
        if (d.DeviceSerialNo == selectDeviceID) selected = int(i);
    }
    if (scanViewDevices.size() < SCAN_MAX_DEVICECOUNT) {
        deviceListButton_->insertSeparator(deviceListButton_->count());
        deviceListButton_->setItemData(deviceListButton_->count() - 1, SCAN_DEVICELIST_SEPARATOR_TAG);
        deviceListButton_->addItem(text("IDS_SCANVIEW_ADDQUVINDRA"), SCAN_ADDDEVICE_TAG);
    }
    // -1 leaves the box without a choice when the selected scanner is not in the list.
    deviceListButton_->setCurrentIndex(selected);
    filling_ = false;
}

void QVScanViewWindowController::deviceChanged(int index) {
    if (filling_ || !deviceListButton_) return;
    const QVariant tag = deviceListButton_->itemData(index);
    if (tag.toInt() == SCAN_ADDDEVICE_TAG) {
        addQuvindra();
        return;
    }
    const int i = tag.toInt();
    if (tag.toInt() == SCAN_DEVICELIST_SEPARATOR_TAG || i < 0 || i >= scanViewDevices.size()) return;
    // Choosing the current scanner again would start a change for nothing.
    if (scanViewDevices[i].DeviceSerialNo == selectDeviceID) return;
    isShowMessage = true;
    hookCalls << QStringLiteral("cancelMerge") << QStringLiteral("startWaitAnimation");
    shouldScrollProfiles = true;
    // selectDeviceID is left alone here. The new value comes back with the store's next slice, and
    // until then the window goes on showing the old scanner.
    dispatchToProfileStore(scanwindow::changeDeviceAction(scanViewDevices[i].DeviceSerialNo),
                           "deviceChanged");
}

// Looks the selection up by identifier each time, since a redraw may reorder the list; empty means
// that the selected profile is not listed.
std::optional<int> QVScanViewWindowController::selectedIndex() const {
    for (qsizetype i = 0; i < selectDeviceProfiles.size(); ++i)
        if (selectDeviceProfiles[i].ProfileID == selectProfileID) return int(i);
    return std::nullopt;
}

void QVScanViewWindowController::doSelectProfile(const QString& profileID) {
    // An identifier that is not listed changes nothing. The find_if() further down relies on this
    // check, as it uses its result without comparing it with end().
    if (!std::any_of(selectDeviceProfiles.begin(), selectDeviceProfiles.end(),
                     [&](const QVProfile& p) { return p.ProfileID == profileID; }))
        return;
    selectProfileID = profileID;
    collection_->selectProfile(profileID, true);
    // A new pick, or the same profile on another scanner, is remembered and told to the scanner.
    // Picking the same one again sends nothing and comes to the bAddEditCheck branch.
    if (!selectDeviceID.isEmpty() && (pickedProfileID_ != profileID || pickedDeviceID_ != selectDeviceID)) {
        pickedProfileID_ = profileID;
        pickedDeviceID_ = selectDeviceID;
        bAddEditCheck = false;
        scanwindow::tellCurrentProfile(selectDeviceID, profileID);
    } else if (bAddEditCheck) {
        // An add or edit window made a cloud-side profile the scanner's current one: the user's own
        // cloud profile checks the scanner's cloud readiness again, once no sheet is up.
        bAddEditCheck = false;
        const auto p = std::find_if(selectDeviceProfiles.begin(), selectDeviceProfiles.end(),
                                    [&](const QVProfile& q) { return q.ProfileID == profileID; });
        const auto account = qv::dazu::qcloudInfoReader()(QStringLiteral("AccountID"));
        const bool cloudKind = p->Destination == 2 || p->Destination == 3;
        if (cloudKind && QVProfileCommon::isProfileCreateByUser(
                             QVProfileCommon::currentState(), p->UserID, p->Destination, std::nullopt,
                             account && account->typeId() == QMetaType::QString
                                 ? std::optional<QString>(account->toString())
                                 : std::nullopt)) {
            bSelectProfileEnd = true;
            QTimer::singleShot(0, this, [this] {
                QWidget* w = window();
                if (!w || !qv::appkit::SheetRegistry::shared().sheets(w).isEmpty()) return;
                getCloudSettingStatusForScanner([this] { fillDeviceList(); });
            });
        }
    }
    // Has to follow the change of selection, because the new profile may belong to another user.
    applyAreasEnabled();
    // Draws the areas again from the last slice, so that they follow the click without waiting for
    // the store.
    if (shown_) {
        const auto scanner = selectedScanner();
        showTamarackScanView(*shown_, scanner ? &*scanner : nullptr);
        showStandardScanView(*shown_, scanner ? &*scanner : nullptr);
    }
    updatePageState();
    hookCalls << QStringLiteral("doSelectProfile ") + profileID;
}

void QVScanViewWindowController::changeDocType(int segment) {
    const qint64 type = docTypeForSegment(segment, isArabicY());
    // Drops a segment that maps outside 1 to 4 before the number is cast to QVDocType.
    if (type < 1 || type > 4) return;
    dispatchToProfileStore(
        makeScanViewAction(ScanViewActionTypes::setAutoDocType, QVariant::fromValue(QVDocType(type))),
        "changeDocType");
}

QMenu* QVScanViewWindowController::rightMenu(int index) {
    if (index < 0 || index >= selectDeviceProfiles.size()) return nullptr;
    // The clicked tile becomes the selection first, because the menu's edit entry acts on the
    // selected profile and not on an index.
    doSelectProfile(selectDeviceProfiles[index].ProfileID);
    auto* menu = new QMenu(window());
    menu->setObjectName(QStringLiteral("profileMenu"));
    QAction* edit =
        menu->addAction(text("IDS_SCANVIEW_TOOLTIP_PROFILE_EDIT"), this, [this] { editProfile(); });
    // doSelectProfile() has just worked areasEnabled out for this profile, so the edit entry is
    // off for another user's profile.
    edit->setEnabled(areasEnabled);
    menu->addAction(text("IDS_SCANVIEW_TOOLTIP_PROFILE_ADD"), this, [this] { addProfile(); });
    lastMenu_ = menu;
    return menu;
}

// ---- strip ----

double QVScanViewWindowController::stripX() const {
    return collection_ ? collection_->collectionView()->x() : 0;
}

void QVScanViewWindowController::setStripX(double x) {
    if (!collection_) return;
    QWidget* v = collection_->collectionView();
    v->move(int(std::lround(x)), v->y());
    // A strip that would lie wholly left of its container goes back to 0: at x -700 with a width
    // of 600 its right end is at -100.
    if (x + v->width() < 0) v->move(0, v->y());
}

void QVScanViewWindowController::doNavigateBack(int tiles) {
    setStripX(navigateBack(stripX(), tiles));
    updatePageState();
}

void QVScanViewWindowController::doNavigateForward(int tiles) {
    const double container = area_ ? area_->pageContainerView()->width() : 0;
    setStripX(navigateForward(stripX(), container, collection_->collectionView()->width(), tiles));
    updatePageState();
}

// Moves one tile at a time, where the page buttons move SCAN_MAX_PAGE_PROFILECOUNT tiles; a step
// of 0 leaves the strip alone.
void QVScanViewWindowController::changeCollectionPage(const PageEvent& e) {
    const int step = pageStep(e);
    if (step < 0) doNavigateBack(1);
    if (step > 0) doNavigateForward(1);
}

void QVScanViewWindowController::scrollSelectToVisable() {
    const auto k = selectedIndex();
    if (!k || !area_) return;
    const double x = stripX();
    // The visible part in the strip's own coordinates: with the strip at x -200 in a container 600
    // wide, it runs from 200 to 800. The shift that comes back is added to the strip's position.
    const double minX = -x, maxX = -x + area_->pageContainerView()->width();
    const double h = scrollSelectShift(minX, maxX, *k, int(selectDeviceProfiles.size()), isArabicY());
    setStripX(x + h);
    updatePageState();
}

void QVScanViewWindowController::updatePageState() {
    if (!area_) return;
    const double container = area_->pageContainerView()->width();
    const PageState s = pageState(stripX(), container, collection_->collectionView()->width(),
                                  int(selectDeviceProfiles.size()), isArabicY(), selectedIndex());
    const bool tutorial = tutorialRunning();
    // A running tutorial hides both page buttons wherever the strip stands.
    area_->btnPrePage()->setIsHiddenValue(s.preHiddenValue || tutorial);
    area_->btnNextPage()->setIsHiddenValue(s.nextHiddenValue || tutorial);
    scrollBar_->setValues(s.pageCount, s.count, s.start, s.current);
}

void QVScanViewWindowController::updateFocusState() {
    if (!area_) return;
    QWidget* focus = QApplication::focusWidget();
    // The strip and its two page buttons count as one group, so moving the focus among them does
    // not change how the buttons look.
    const bool focused = focus == collection_->collectionView() || focus == area_->btnPrePage() ||
                         focus == area_->btnNextPage();
    area_->btnPrePage()->setIsFocused(focused);
    area_->btnNextPage()->setIsFocused(focused);
}

bool QVScanViewWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (collection_ && watched == collection_->collectionView() &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Waits until the focus change is complete, so that the check sees the widget that finally
        // holds the focus.
        QTimer::singleShot(0, this, [this] { updateFocusState(); });
    }
    if (watched == window() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        keepOnScreen();
    if (watched == window() && event->type() == QEvent::Close && !closing_ &&
        (coverViewState & qint64(CoverState::launchApp))) {
        // While a helper program runs the window stays.
        event->ignore();
        return true;
    }
    if (watched == window() && event->type() == QEvent::Close && !closing_) {
        // The close button asks the store; the window goes when the entry controller closes it.
        event->ignore();
        closeScanWindow();
        return true;
    }
    return QVScanViewWndController::eventFilter(watched, event);
}

void QVScanViewWindowController::setScanning(bool on) {
    QVScanViewWndController::setScanning(on);
    // A scan that starts closes the window, but only while the store names it as the current
    // window; the end of a scan does not come here.
    if (on && window() && QVProfileCommon::getCurrentWindowID().first == QVProfileWndID::Scan)
        closeScanWindow();
}

// Asks the store to close the window instead of closing it. During a tutorial no action is sent,
// so the window stays open.
void QVScanViewWindowController::closeScanWindow() {
    if (tutorialRunning()) {
        hookCalls << QStringLiteral("closeTutorial 4");
        return;
    }
    WndActionParam p;
    p.openID = QVProfileWndID::none;
    p.closeID = QVProfileWndID::Scan;
    p.activeID = QVProfileWndID::none;
    p.action = QVProfileWndAction::close;
    p.modal = false;
    dispatchToProfileStore(qv::redux::makeAction<qv::redux::BaseAction>(
                               QString::fromLatin1(ProfileActionType::WndAction),
                               QString::fromLatin1(kProfileCommonKey), QVariant::fromValue(p)),
                           "closeScanWindow");
}

// Sends a request to open the edit window as modal, with the scan window as the active one;
// addProfile() differs only in the window it names.
void QVScanViewWindowController::editProfile() {
    QVScanViewWndController::editProfile();
    isShowMessage = true;
    WndActionParam p;
    p.openID = QVProfileWndID::EditProfile;
    p.closeID = QVProfileWndID::none;
    p.activeID = QVProfileWndID::Scan;
    p.action = QVProfileWndAction::open;
    p.modal = true;
    dispatchToProfileStore(qv::redux::makeAction<qv::redux::BaseAction>(
                               QString::fromLatin1(ProfileActionType::WndAction),
                               QString::fromLatin1(kProfileCommonKey), QVariant::fromValue(p)),
                           "editProfile");
}

void QVScanViewWindowController::addProfile() {
    QVScanViewWndController::addProfile();
    isShowMessage = true;
    WndActionParam p;
    p.openID = QVProfileWndID::AddProfile;
    p.closeID = QVProfileWndID::none;
    p.activeID = QVProfileWndID::Scan;
    p.action = QVProfileWndAction::open;
    p.modal = true;
    dispatchToProfileStore(qv::redux::makeAction<qv::redux::BaseAction>(
                               QString::fromLatin1(ProfileActionType::WndAction),
                               QString::fromLatin1(kProfileCommonKey), QVariant::fromValue(p)),
                           "addProfile");
}

// ---- the menu bar's edit and add requests

void QVScanViewWindowController::openEditOrAddForMenu(const QVariantMap& info) {
    const QVariant id = info.value(QStringLiteral("openID"));
    if (!qv::plist::variantIsInteger(id)) return;
    // A new request replaces one that is still waiting, so a single wait is in progress at a time.
    endMenuWait();
    menuWaitRound(id.toLongLong(), 0);
}

// Tries the request again from a timer until the window is loaded and visible with no indicator
// running, then clicks the button. Each way out ends the wait, and those that do not click also
// take the menu cover away.
void QVScanViewWindowController::menuWaitRound(qint64 openID, int round) {
    if (messageState != 0) {
        // A message sheet came first: the request ends with it.
        endMenuWait();
        addCoverForMenuBarAction(false);
        return;
    }
    int next = 0;
    if (isScanWndLoaded && window() && window()->isVisible()) {
        // doSelectProfile() raises this when it schedules a cloud check. One more round after 200
        // ms lets a message sheet from that check appear, which would end the request.
        if (bSelectProfileEnd) {
            bSelectProfileEnd = false;
            next = 200;
        } else if (QVProfileIndicator::Shared(QVProfileWndID::Scan).IndicatorCount() == 0) {
            endMenuWait();
            clickButtonFromMenu(openID);
            return;
        }
    }
    // Rounds count from 0, so the timer is started at most kMenuWaitRounds times before the
    // request is given up.
    if (round >= kMenuWaitRounds) {
        endMenuWait();
        addCoverForMenuBarAction(false);
        QV_LOG_ERROR(QStringLiteral("open edit or add window error"));
        return;
    }
    if (!menuWait_) {
        menuWait_ = new QTimer(this);
        menuWait_->setSingleShot(true);
    }
    // The timer is reused, so the previous round's handler has to go; otherwise one timeout would
    // run two rounds.
    menuWait_->disconnect();
    connect(menuWait_, &QTimer::timeout, this, [this, openID, round] { menuWaitRound(openID, round + 1); });
    menuWait_->start(next > 0 ? next : menuWaitRoundMs);
}

void QVScanViewWindowController::endMenuWait() {
    if (!menuWait_) return;
    menuWait_->stop();
    // This can run inside the timer's own timeout handler, where deleting it at once would destroy
    // the sender of the signal being handled.
    menuWait_->deleteLater();
    menuWait_ = nullptr;
}

void QVScanViewWindowController::clickButtonFromMenu(qint64 openID) {
    // 4 stands for edit and 5 for add; with another number nothing is clicked, but the cover is
    // still removed.
    qv::dazu::QVBaseButton* button = openID == 4 ? btnEdit_ : openID == 5 ? btnAdd_ : nullptr;
    if (button && button->isEnabled()) button->performClick();
    // The cover goes 2.5 seconds after the click, whether or not the button was enabled.
    QTimer::singleShot(2500, this, [this] { addCoverForMenuBarAction(false); });
}

// Hiding keeps the widget for the next request; showing fits it to the window again, as the window
// may have changed size.
void QVScanViewWindowController::addCoverForMenuBarAction(bool show) {
    if (!show) {
        if (coverViewForMenuBar_) coverViewForMenuBar_->hide();
        return;
    }
    QWidget* w = window();
    if (!w) return;
    if (!coverViewForMenuBar_) {
        // A transparent cover that takes the clicks meant for the window while the menu's request runs.
        coverViewForMenuBar_ = new QWidget(w);
        coverViewForMenuBar_->setObjectName(QStringLiteral("coverViewForMenuBar"));
        coverViewForMenuBar_->setAttribute(Qt::WA_NoSystemBackground);
    }
    if (coverViewForMenuBar_->isVisible()) return;
    coverViewForMenuBar_->setGeometry(w->rect().isEmpty() ? QRect(0, 0, 630, 420) : w->rect());
    coverViewForMenuBar_->raise();
    coverViewForMenuBar_->show();
}

// An empty entry leaves the program set before in place, so callers can install some of them now
// and others later.
void installScanWindows(const ScanWindowPrograms& programs) {
    if (programs.launchedHelperPids)
        QVScanViewWindowController::launchedHelperPids() = programs.launchedHelperPids;
    if (programs.launchWizard) QVScanViewWindowController::launchWizard() = programs.launchWizard;
    if (programs.showHomeWindow) QVScanViewWindowController::showHomeWindow() = programs.showHomeWindow;
    if (programs.openPreferences) QVScanViewWindowController::openPreferences() = programs.openPreferences;
    if (programs.newProfileAdded) QVScanViewWindowController::newProfileAdded() = programs.newProfileAdded;
    if (programs.newProfileAddedShown)
        QVScanViewWindowController::newProfileAddedShown() = programs.newProfileAddedShown;
    if (programs.homeWindow) QVScanViewWindowController::homeWindow() = programs.homeWindow;
    // Registered under the base class's name, so a request for that class gets this one.
    QVProfileWindowFactory::install(
        QString::fromLatin1(QVScanViewWndController::staticMetaObject.className()),
        [](QObject* parent) { return new QVScanViewWindowController(parent); });
}

} // namespace qv::profiles
