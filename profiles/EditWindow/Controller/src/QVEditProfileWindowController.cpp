/*
 * Shows a scanner's profiles as a strip of tiles above a form that edits the selected one, with
 * Save, Cancel and Help below. Widgets are built once. User input mostly turns into actions for
 * the shared store, and the store's new state comes back through pickState, updateOnMain and
 * applyState, which rewrite the lists, tiles, form and buttons. The selection lives twice, as
 * selectProfileID from the store and as oldIndexPaths for the strip, and flags for unsaved
 * changes, deletes and drags decide when it may move. The window must be built and prepared before
 * it is shown. installEditWindows at the end registers this window and the add window with the
 * window factory.
 */
#include "qv/profiles/edit/QVEditProfileWindowController.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/UserColors.h"
#include "qv/profiles/edit/AddEditReducers.h"
#include "qv/profiles/edit/CommonFuncForEdit.h"
#include "qv/profiles/edit/QVAddProfileWindowController.h"
#include "qv/profiles/edit/TemplateCatalogue.h"
#include "qv/profiles/exportimport/QVProfileExpImpWndController.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/settingform/QVServerConnectWndController.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "dazu/common/BundleIds.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "dazu/common/UI/QVSwitcher.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"
#include "qv/launch/Launch.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::profiles {

using settingform::QVProfileContentController;

namespace {

constexpr int kWindowWidth = 630;
// With kFormAreaHeight and kFooterHeight this makes the height windowUpdate asks for: 110 + 520 +
// 52 = 682, plus the menu bar if the window has one.
constexpr int kListHeight = 110;
// The selection comes back this long after the strip took a new size.
constexpr int kReselectDelayMs = 100;
constexpr int kFooterHeight = 52;
constexpr int kFormAreaHeight = 520;
// These are not Qt::Key values. keyDownAction gets its code through eventKeyCode; comparing a raw
// QKeyEvent key instead would take the "3" key, which is 51 in Qt, for the delete key.
constexpr int kDeleteKey = 51;
constexpr int kForwardDeleteKey = 117;
constexpr int kLeftArrow = 123;
constexpr int kRightArrow = 124;
// These numbers choose the message that the settingform alert functions put up, so they must stay
// in step with the numbers those functions know.
constexpr qint64 kUIErrorCancel = 0;
constexpr qint64 kUIErrorDelete = 1;
constexpr qint64 kUIErrorProfileChanged = 3;
constexpr qint64 kSettingErrorUpperSDKApp = 19;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

bool tutorialRunning() {
    return qv::dazu::QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch();
}

std::optional<EditProfileState> sliceOf(const QVariant& v) {
    // The type is compared first because QVariant::value on a variant of an unrelated type yields
    // a default-made state, and applyState would then empty the window as if there were no
    // profiles.
    if (v.metaType() != QMetaType::fromType<EditProfileState>()) return std::nullopt;
    return v.value<EditProfileState>();
}

qint64 destinationOf(const QSharedPointer<QVDisplayObject>& d) {
    // A missing display object or destination reads as 0, so callers that test for 2, 3 or 4 fall
    // into their general case.
    return d && d->Destination ? d->Destination->value : 0;
}

bool mine(const QVProfile& p) {
    // Ownership is judged against the store's state at the moment of the call, not against the
    // state that applyState is just applying.
    const StateTree state = QVProfileCommon::currentState();
    return QVProfileCommon::isProfileCreateByUser(state, p.UserID, p.Destination, std::nullopt, std::nullopt);
}

QList<QVProfile> currentUsers(const QList<QVProfile>& profiles) {
    // The filter's test hands over just a user and a destination, so a bare profile with these two
    // fields is made for mine, which reads no others.
    return filterCurrentUserProfile(profiles, CreatedByUser([](const QString& user, qint64 destination) {
                                        QVProfile p;
                                        p.UserID = user;
                                        p.Destination = destination;
                                        return mine(p);
                                    }));
}

} // namespace

// ---- free rules ---------------------------------------------------------------------------------

CopyMenuState copyMenuState(qint64 deviceMode, qint64 deviceType, qint64 otherProfilesCount, qsizetype listed,
                            bool hasEditState, bool createByUser, std::optional<qint64> selectedDestination) {
    // The count limits hold for types 51 and 52 in whatever mode, and for other types except 50
    // when the mode is neither 2 nor 3. Mode 2 with type 40 gives false, mode 2 with type 51 gives
    // true.
    const bool limits =
        (deviceMode != 2 && deviceMode != 3 && deviceType != 50) || deviceType == 51 || deviceType == 52;
    // Without a selected profile there is no destination and toCloud is false, so a missing
    // selection does not disable Copy by itself.
    const bool toCloud = selectedDestination && *selectedDestination == 3;
    if (!limits) return {!toCloud, {}};
    // The full-list tests come before the ownership test, so a full list is explained by a tooltip
    // even when the selected profile belongs to someone else. Here the 30th listed profile is the
    // one that turns Copy off; 29 pass on.
    if (listed >= 30 && deviceType != 51 && deviceType != 52)
        return {false, QStringLiteral("IDS_TITLE_COPY_TOOLTIP")};
    // Type 51 adds the profiles counted elsewhere for the device to those listed: 60 listed and 40
    // others reach 100. Type 52, tested next, counts the listed ones alone.
    if (deviceType == 51 && hasEditState && listed + otherProfilesCount >= 100)
        return {false, QStringLiteral("IDS_TITLE_COPY_TOOLTIP_HARRIER")};
    if (deviceType == 52 && listed >= 100) return {false, QStringLiteral("IDS_TITLE_COPY_TOOLTIP_HARRIER")};
    // Copy is off here without a tooltip key, which makes validateUserInterfaceItem clear the
    // tooltip.
    if (listed == 0 || !createByUser) return {false, {}};
    return {!toCloud, {}};
}

QString editHelpTopic(qint64 destination) {
    // Destinations 2 and 3 share a topic; the rest, including 0 for no destination, get the
    // general one.
    return destination == 2 || destination == 3 ? QStringLiteral("ope_screen_profile_edit_qcloud")
                                                : QStringLiteral("ope_screen_profile_edit");
}

int pagedX(int visibleX, int documentWidth, int viewWidth, bool forward) {
    // Moves by 50 pixels and keeps the result between 0 and the last full view. In a strip 600
    // wide seen through 300, going forward from 280 gives 330, which is cut to 300. The inner max
    // matters when the strip is narrower than the view: the limit would be negative without it.
    int x = visibleX + (forward ? 50 : -50);
    x = std::max(x, 0);
    return std::min(x, std::max(0, documentWidth - viewWidth));
}

int QVEditProfileWindowController::tutorialStepCount(bool showAIControl) {
    return showAIControl ? 7 : 6;
}

QString QVEditProfileWindowController::PASTEBOARDTYPE() {
    return QStringLiteral("application/x-%1.QVDazu.EditProfile").arg(QLatin1String(qv::kSuitePrefix));
}

// ---- life cycle ---------------------------------------------------------------------------------

QVEditProfileWindowController::QVEditProfileWindowController(QObject* parent)
    : QVEditProfileWndController(parent), qvDisplayObject(QSharedPointer<QVDisplayObject>::create()),
      qvDisplayObjectCopy(QSharedPointer<QVDisplayObject>::create()),
      inbox_(std::make_shared<ReplyInbox>(this, "runReplies")) {
    // The answers of the list's questions and the menu's Copy.
    destroyCallBack = [this](int answer) { switchProfileCallBack(answer); };
    deleteCallBack = [this](int answer) { deleteProfileAnswer(answer); };
    copyProfileAction = [this] { copyProfileCommand(); };
    eScanModeCheck = [this] { runEScanModeCheck(); };
    // The scan window of the entry controller that owns this window.
    const auto scan = [this]() -> QVScanViewWndController* {
        // The scan window is looked up on each call, so one that is made or deleted after this
        // constructor is noticed. The users of scan below therefore test its result for null.
        return this->parent() ? this->parent()->findChild<QVScanViewWndController*>() : nullptr;
    };
    // nullopt stands for "no scan window", which keeps it apart from a scan window whose selected
    // ID is empty.
    scanLink.selectedProfileID = [scan]() -> std::optional<QString> {
        if (auto* s = scan()) return s->selectProfileID;
        return std::nullopt;
    };
    mainRequestOut = [this] { return entryControllerStateRequestOut(this->parent()); };
    // shouldSelectItemsAt also hands over the ID of the profile selected now; cloudInfoForEdit has
    // no use for it, so it is dropped here.
    getCloudInfoForEdit = [this](const QVProfile& profile, const QString&) { cloudInfoForEdit(profile); };
    scanLink.setAddEditCheck = [scan](bool on) {
        if (auto* s = scan()) s->bAddEditCheck = on;
    };
    // Without a scan window the answer is false, the same as for a scan window outside NormalMode.
    scanLink.isLocalMode = [scan] {
        auto* s = scan();
        return s && s->scanMode == ScanMode::NormalMode;
    };
    scanLink.recomputeAutoSettings = [scan] {
        if (auto* s = scan()) s->refreshTamarackAutoData();
    };
}

// The constructor gives the inbox this method's name as a string, so a rename has to change both
// places; the compiler will not notice a mismatch.
void QVEditProfileWindowController::runReplies() {
    inbox_->run();
}

QVEditProfileWindowController::~QVEditProfileWindowController() {
    // The notification handlers post lambdas to the inbox that hold a bare pointer to this window,
    // so the inbox is closed before anything else is taken down.
    inbox_->close();
    // Off the store before this object goes: the store's thread must not reach it half destroyed.
    QVProfileBaseWindowController::removeReduxListener();
    // The qualified call above passes by this class's override, so the form's own listener is
    // taken off separately. The test covers a window whose widgets were never built.
    if (form_) form_->removeReduxListener();
    for (const auto& o : observers_)
        qv::NotificationCenter::defaultCenter().removeObserver(o);
}

// Both prepareShowWindow and showWindow call this, so it has to bear being called again. The order
// inside matters: widgets first, then the cover controller, the list's callbacks, the reducer and
// texts, and the observers and sizing last, since each of these uses what came before.
void QVEditProfileWindowController::buildWindow() {
    QWidget* w = loadWindow();
    // proView_ doubles as the mark that the widgets exist; a second pass would add another layout,
    // form and set of observers.
    if (proView_) return;
    w->setObjectName(QStringLiteral("QVEditProfileWndController"));
    w->setFixedWidth(kWindowWidth);
    if (isArabicY()) w->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    profileContentView_ = new QVProfileContentScrollView(w);
    profileContentView_->setObjectName(QStringLiteral("profileContentView"));
    profileContentView_->setFrameShape(QFrame::NoFrame);
    profileContentView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    profileContentView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    profileContentView_->setFixedHeight(kListHeight);
    // Made without a parent: setWidget below makes the scroll view its owner.
    proView_ = new ProfileListView;
    proView_->setDelegate(this);
    profileContentView_->setWidget(proView_);
    // The strip's size follows its tiles and the window.
    proView_->installEventFilter(this);
    // scrollViewBoundChange restarts this timer at each change of size, so a run of resizes ends
    // in one reselection, 100 ms after the last of them.
    reselectTimer_ = new QTimer(this);
    reselectTimer_->setSingleShot(true);
    reselectTimer_->setInterval(kReselectDelayMs);
    connect(reselectTimer_, &QTimer::timeout, this, [this] { profileViewScroll(); });
    column->addWidget(profileContentView_);

    detailScrollView_ = new QScrollArea(w);
    detailScrollView_->setObjectName(QStringLiteral("detailScrollView"));
    detailScrollView_->setFrameShape(QFrame::NoFrame);
    detailScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detailScrollView_->setFixedHeight(kFormAreaHeight);
    form_ = new QVProfileContentController;
    // The form must know which window it serves before its view is loaded. setWidget then hands
    // the form to the scroll area, which owns it from there on.
    form_->profileWndID = QVProfileWndID::EditProfile;
    form_->loadViewIfNeeded();
    detailScrollView_->setWidget(form_);
    // The form is laid out for the width of the area that shows it, which it only gets once the
    // window is on screen.
    detailScrollView_->viewport()->installEventFilter(this);
    // Step 4's hole frames the scan settings' label: it moves with the form's placing and scrolling.
    form_->installEventFilter(this);
    if (form_->labelScanSetting) form_->labelScanSetting->installEventFilter(this);
    column->addWidget(detailScrollView_);

    footerView_ = new QWidget(w);
    footerView_->setObjectName(QStringLiteral("footerView"));
    footerView_->setFixedHeight(kFooterHeight);
    // Without auto fill the grey that doThemeChange puts into the palette would not be painted.
    footerView_->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(footerView_);
    row->setContentsMargins(16, 10, 16, 10);
    btnHelp_ = new QPushButton(QStringLiteral("?"), footerView_);
    btnHelp_->setObjectName(QStringLiteral("btnHelp"));
    btnHelp_->setFixedWidth(32);
    btnCancel_ = new QPushButton(footerView_);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnSave_ = new QPushButton(footerView_);
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    // The window's menu: the application's menu bar is out of reach while this window is shown
    // application-modal, so the commands of its own go here too.
    btnMenu_ = new QPushButton(QStringLiteral("\u2026"), footerView_);
    btnMenu_->setObjectName(QStringLiteral("btnMenu"));
    btnMenu_->setFixedWidth(40);
    windowMenu_ = new QMenu(btnMenu_);
    windowMenu_->setObjectName(QStringLiteral("editWindowMenu"));
    QAction* expImp = windowMenu_->addAction(text("IDS_MainMenu_Profile_ImportExport"));
    // The object name is the command name: validateUserInterfaceItem reads it back and passes it
    // to validateCommand. A changed name here would slip past the rules written for the old one.
    expImp->setObjectName(QStringLiteral("expAndImpProfileMenuAction:"));
    qv::appkit::bindAction(
        expImp, [this](QAction* a) { return validateUserInterfaceItem(a); },
        [this] { expAndImpProfileMenuAction(); });
    qv::appkit::installValidation(windowMenu_);
    btnMenu_->setMenu(windowMenu_);
    row->addWidget(btnHelp_);
    row->addWidget(btnMenu_);
    row->addStretch();
    row->addWidget(btnCancel_);
    row->addWidget(btnSave_);
    column->addWidget(footerView_);

    coverViewForNP_ = new DisableCoverViewForNP(w);
    coverViewForNP_->setObjectName(QStringLiteral("coverViewForNP"));
    coverViewForNP_->hide();
    // It is given coverViewForNP_, so the cover has to exist already, and loadResource below calls
    // loadTexts on it, so it cannot be made later.
    np_ = std::make_unique<NPStateController>(static_cast<NPStateHost&>(*this), zq, coverViewForNP_, inbox_);
    // The window's own mainRequestOut is looked at when the question comes, so replacing it later
    // takes effect here too. An unset one counts as false.
    np_->mainRequestOut = [this] { return mainRequestOut && mainRequestOut(); };

    // The list's callbacks.
    proView_->keyDownAction = [this](QKeyEvent* e) {
        // Keys that eventKeyCode gives no code for are passed over.
        const auto code = eventKeyCode(e->key(), e->modifiers());
        if (code) keyDownAction(int(*code));
    };
    proView_->changeCollectionPage = [this](const ListPageEvent& e) { changeCollectionPage(e); };
    proView_->selectItemsRightMouseDown = [this](const QPoint& at, const QVIndexPathSet& paths) {
        editProfileItemRightMouseDown(at, paths);
    };
    proView_->beginDrag = [this](int item, Qt::KeyboardModifiers modifiers) {
        // A null result refuses the drag before a dragging field has been touched. Otherwise the
        // data stays in dragData_ until draggingSessionEnded drops it.
        dragData_ = pasteboardWriterForItemAt(item, modifiers);
        if (!dragData_) return false;
        draggingSessionWillBegin(item);
        return true;
    };
    proView_->dragMoved = [this](int item) { validateDrop(item); };
    proView_->dragEnded = [this] { draggingSessionEnded(); };

    connect(btnHelp_, &QPushButton::clicked, this, [this] { helpAction(); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { cancelAction(); });
    connect(btnSave_, &QPushButton::clicked, this, [this] { saveProfileAction(); });
    if (form_->btnProfileIcon)
        connect(form_->btnProfileIcon, &QPushButton::clicked, this, [this] { openIconWindow(); });

    w->installEventFilter(this);
    qv::appkit::attachResponder(w, this);
    registerReducer();
    loadResource();
    // The form's full height is noted once, while nothing has squeezed the form yet.
    // setProfileContentSize shrinks it for profiles that cannot be edited and needs this number to
    // bring it back.
    contentHeight = form_->height();
    // The notices may come from any thread; they are handled on the GUI thread.
    auto& center = qv::NotificationCenter::defaultCenter();
    // The next two handlers queue their work on qApp and look at self only when it runs, so a
    // window deleted in the meantime is passed over instead of being called.
    const QPointer<QVEditProfileWindowController> self(this);
    observers_ << center.addObserver(QStringLiteral("AppDidLaunchNotification"), nullptr,
                                     [self](const qv::Notification& n) {
                                         const QVariantMap info = n.userInfo;
                                         QMetaObject::invokeMethod(
                                             qApp,
                                             [self, info] {
                                                 if (self) self->addCover(info);
                                             },
                                             Qt::QueuedConnection);
                                     });
    observers_ << center.addObserver(QStringLiteral("QVManagerConvert"), nullptr,
                                     [self](const qv::Notification&) {
                                         QMetaObject::invokeMethod(
                                             qApp,
                                             [self] {
                                                 if (self) self->updateAppListForConvert();
                                             },
                                             Qt::QueuedConnection);
                                     });
    // The daemon's result of a profile synchronisation, the selected scanner's state and hold state.
    const auto onMainWith = [inbox = inbox_,
                             this](void (QVEditProfileWindowController::*method)(const QVariantMap&)) {
        // Turns a method that takes the notice's user info into a handler. The handler holds its
        // own share of the inbox, so posting does not go through the window; the method is called
        // when the inbox runs the lambda.
        return [inbox, method, window = this](const qv::Notification& n) {
            // The info is copied before posting, as n is a reference that need not outlive the
            // handler.
            const QVariantMap info = n.userInfo;
            ReplyInbox::post(inbox, [window, method, info] { (window->*method)(info); });
        };
    };
    observers_ << center.addObserver(QStringLiteral("QVGetQcloudProfileSaveError"), nullptr,
                                     [inbox = inbox_, window = this](const qv::Notification&) {
                                         ReplyInbox::post(inbox,
                                                          [window] { window->getQcloudProfileSaveError(); });
                                     });
    observers_ << center.addObserver(QStringLiteral("CloseNetworkTimeSetWindow"), nullptr,
                                     [inbox = inbox_, window = this](const qv::Notification&) {
                                         ReplyInbox::post(inbox,
                                                          [window] { window->closeNetworkTimeSetWindow(); });
                                     });
    observers_ << center.addObserver(QStringLiteral("QVprofileSyncFailed"), nullptr,
                                     onMainWith(&QVEditProfileWindowController::showProfileSyncMsg));
    observers_ << center.addObserver(QStringLiteral("QVDeviceStateChange"), nullptr,
                                     onMainWith(&QVEditProfileWindowController::deviceStateChange));
    observers_ << center.addObserver(
        QStringLiteral("QVSelDeviceCurrentHoldState"), nullptr,
        onMainWith(&QVEditProfileWindowController::getSelDeviceCurrentHoldState));
    windowDidLoad();
    windowUpdate();
}

void QVEditProfileWindowController::registerReducer() {
    // Once per run, whichever window loads first.
    static bool registered = false;
    if (registered || reducerRegistered_) return;
    const auto store = ProfileStore::shared();
    if (!store) return;
    // The reducer is shared by the whole run, hence the static flag next to the member. Both flags
    // take the result of the append: if that is false, or there was no store above, the next
    // window to be built tries again.
    reducerRegistered_ = registered =
        ProfileStore::appendProfileReducers(store.get(), {EditWndProfileReducer().reducer()});
}

void QVEditProfileWindowController::loadResource() {
    detailScrollView_->setAutoFillBackground(true);
    QPalette pal = detailScrollView_->palette();
    // The form area stays white in light and dark themes alike; doThemeChange recolours just the
    // footer.
    pal.setColor(QPalette::Window, Qt::white);
    detailScrollView_->setPalette(pal);
    doThemeChange();
    btnSave_->setText(text("IDS_TITLE_SAVE"));
    btnCancel_->setText(text("IDS_TITLE_CANCEL"));
    np_->loadTexts();
}

// Fits the window to its screen. With a menu bar of 24 it wants 24 + 110 + 520 + 52 = 706. On a
// screen with 650 available the strip and footer keep their heights and the form area gives way:
// 650 - 24 - 110 - 52 = 464, with scrolling for the rest.
void QVEditProfileWindowController::windowUpdate() {
    QWidget* w = window();
    QScreen* screen = w ? (w->screen() ? w->screen() : QGuiApplication::primaryScreen()) : nullptr;
    if (!w || !screen) return;
    const int available = screen->availableGeometry().height();
    // The height used is remembered so that the Show event can tell whether a menu bar has been
    // added or changed since, and fit the window again.
    fittedMenuBarHeight_ = menuBarHeight();
    const int wanted = fittedMenuBarHeight_ + kListHeight + kFormAreaHeight + kFooterHeight;
    if (wanted <= available) {
        if (detailScrollView_) detailScrollView_->setFixedHeight(kFormAreaHeight);
        w->setMinimumHeight(wanted);
        w->resize(kWindowWidth, wanted);
        return;
    }
    // The lower bound of 0 covers a screen too low for even the menu bar, strip and footer.
    detailScrollView_->setFixedHeight(
        std::max(0, available - fittedMenuBarHeight_ - kListHeight - kFooterHeight));
    w->setMinimumHeight(available);
    w->resize(kWindowWidth, available);
}

void QVEditProfileWindowController::prepareShowWindow(const QVariant& param) {
    // Built first, since nearly all that follows touches the widgets, proView_, np_ and the covers
    // among them.
    buildWindow();
    QVEditProfileWndController::prepareShowWindow(param);
    canChangeSelection = true;
    // The opening check is just marked here, because it puts up alerts and needs a visible window;
    // the Show event in eventFilter starts it. bReflashScrollBar makes the next expanded layout
    // scroll the form to its top.
    if (bCreateByUser) {
        startupPending_ = true;
        bReflashScrollBar = true;
    }
    if (profileContentView_) profileContentView_->setFocus();
    const StateTree state = QVProfileCommon::currentState();
    const auto common = QVProfileCommon::getCommonState(state);
    const auto device =
        common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
    // Without a selected device the title, the type and the serial number stay as they were after
    // the last showing.
    if (device) {
        window()->setWindowTitle(text("IDS_TITLE_EDIT_PROFILE_WND") + windowDeviceName(*device));
        np_->prepareTexts(windowDeviceName(*device).trimmed(), device->DeviceType,
                          QStringLiteral("IDS_TITLE_EDIT_NPPROFILE_WND"));
        if (proView_->selDevType != device->DeviceType) {
            proView_->selDevType = device->DeviceType;
            proView_->update();
        }
        profileContentView_->selDevType = device->DeviceType;
        curDevSerialNo = device->DeviceSerialNo;
    }
    // The same controller can be shown again, so what the last showing left behind is cleared: the
    // network-folder cover and its state in zq, the delete flags, the disconnect message flag and
    // the count of opening checks.
    bWindowClose = false;
    hideNPCover();
    zq.iNTPOK = 0;
    zq.iNTPCoverViewShow = 0;
    zq.coverViewForZQHidden = true;
    isEditWndOpened = true;
    isAutoSelAfterDelete = false;
    isClickDelteOnWnd = false;
    deviceDisconnectMsgShow = false;
    startupChecks = 0;
}

void QVEditProfileWindowController::showWindow() {
    // Covers a window that is shown without having been prepared; after prepareShowWindow this
    // call finds the widgets and returns.
    buildWindow();
    QVEditProfileWndController::showWindow();
}

void QVEditProfileWindowController::runStartupCheck() {
    QWidget* w = window();
    // The check arrives through a zero timer, so the window may have been closed again by now; it
    // is also left out while the tutorial runs.
    if (!w || !w->isVisible() || tutorialRunning()) return;
    ++startupChecks;
    const auto selected = findProfile(arrMain, selectProfileID);
    if (selected && selectedNeedsNewerProgram(*selected))
        settingform::showSettingErrorAlert(w, kSettingErrorUpperSDKApp, {}, {});
    // Runs whether or not the alert above was shown; the two checks do not depend on each other.
    if (eScanModeCheck) eScanModeCheck();
}

// Finds the display application whose ApplicationCommand equals the profile's ApplicationID and
// lets the first match decide. Types other than 3 need no newer program. For type 3 the settings
// stored for its bundle are asked. A profile whose application is not in the list gives false.
bool QVEditProfileWindowController::selectedNeedsNewerProgram(const QVProfile& p) const {
    const DisplayAppList apps = NSProfileMethods::shared().getDisplayAppObjects();
    for (const auto& app : apps) {
        if (!app || app->ApplicationCommand != p.ApplicationID) continue;
        if (app->ApplicationType != 3) return false;
        const auto settings = QVProfileCommon::getExtAppSettingByBundleID(QVProfileCommon::currentState(),
                                                                          app->ApplicationBundle);
        return NSProfileMethods::isNeedUpdateProgram(settings);
    }
    return false;
}

// The window's close button comes here as well, by way of eventFilter. Unsaved changes put up a
// question whose answer goes to cancelCallBack, so this method itself does not close the window in
// that case.
void QVEditProfileWindowController::cancelAction() {
    if (tutorialRunning()) {
        qv::dazu::QVTutorialGuideView::getSharedInstance()->closeTutorial(
            qv::dazu::TutorialCloseType::endAll);
        return;
    }
    if (bProfileChanged) {
        settingform::showUIErrorAlert(window(), kUIErrorCancel, {},
                                      [this](int answer) { cancelCallBack(answer); });
        return;
    }
    // The profile state read again drops nothing here; its window status closes the window and brings
    // the scan window back.
    reloadProfiles(false);
}

void QVEditProfileWindowController::close() {
    const bool wasClosing = closing_;
    // While closing_ is set, eventFilter lets the Close event through; otherwise it would turn it
    // into a cancel. The old value is put back at the end, not false, so a close reached from
    // inside another one does not drop the flag too early.
    closing_ = true;
    windowWillClose();
    QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow();
    bWindowClose = false;
    waitingForDaemon = false;
    isEditWndOpened = false;
    // Arms the one-time placing of the strip that scrollViewBoundChange does for right-to-left
    // windows.
    isFirstWindowOpen = true;
    // A reselection still waiting would otherwise run against a window that is already closed.
    if (reselectTimer_) reselectTimer_->stop();
    if (form_ && qvDisplayObject)
        CommonFuncForEdit::addEditWndStateUpdateForNP(form_, *qvDisplayObject, QVProfileWndID::EditProfile);
    // For types 51 and 52 the scan window works out its automatic settings again. The callback
    // looks that window up itself and does nothing if there is none.
    if ((deviceType == 51 || deviceType == 52) && scanLink.recomputeAutoSettings)
        scanLink.recomputeAutoSettings();
    QVEditProfileWndController::close();
    closing_ = wasClosing;
}

void QVEditProfileWindowController::addReduxListener() {
    QVEditProfileWndController::addReduxListener();
    // The form listens to the store on its own, so its listener goes on and off together with the
    // window's.
    if (form_) form_->addReduxListener();
}

void QVEditProfileWindowController::removeReduxListener() {
    QVEditProfileWndController::removeReduxListener();
    if (form_) form_->removeReduxListener();
}

// ---- store listening ----------------------------------------------------------------------------

std::pair<QVariant, QVariant> QVEditProfileWindowController::pickState(const QVariant& oldState,
                                                                       const QVariant& newState) {
    // The two halves of the result differ in shape: the old one is the bare slice, the new one a
    // map with the slice and the error flag. updateOnMain unpacks that map by the same two names,
    // so they have to be changed together.
    const bool error = CommonFuncForEdit::commonHaveError(oldState, newState);
    const QString key = kEditProfileSlice;
    // The error's close of the indicator travels with the pair to the GUI thread.
    QVariantMap next{{QStringLiteral("slice"), newState.toMap().value(key)},
                     {QStringLiteral("error"), error}};
    return {oldState.toMap().value(key), next};
}

void QVEditProfileWindowController::handleChange(const QVariant& oldValue, const QVariant& newValue) {
    // Everything the window reads is written on the GUI thread, in the order the store delivers.
    QVEditProfileWndController::handleChange(oldValue, newValue);
}

void QVEditProfileWindowController::updateOnMain(const QVariant&, const QVariant& newValue) {
    const QVariantMap next = newValue.toMap();
    // The error is dealt with before the slice is looked at, so it counts even when the slice is
    // missing. bDeleteClick is let go if the call reports that the indicator was closed, which
    // opens the way for another delete.
    if (next.value(QStringLiteral("error")).toBool()) {
        if (QVProfileIndicator::Shared(QVProfileWndID::EditProfile).closeIndicatorWindow())
            bDeleteClick = false;
    }
    const auto s = sliceOf(next.value(QStringLiteral("slice")));
    if (!s) return;
    // A change of selection that no delete in this window brought about ends the state after a
    // delete. The comparison needs the old selectProfileID, so it must stand before the assignment
    // below.
    if (!bDeleteClick && !isClickDelteOnWnd && s->selectProfileID != selectProfileID)
        isAutoSelAfterDelete = false;
    selectProfileID = s->selectProfileID;
    applyState(*s);
}

bool QVEditProfileWindowController::listFiltered(const EditProfileState& s) const {
    // In modes 2 and 3 and for type 51 the strip shows the current user's profiles alone.
    return s.qvDevice.DeviceMode == 2 || s.qvDevice.DeviceMode == 3 || s.qvDevice.DeviceType == 51;
}

// Brings the window in line with one store state: lists and flags first, then the indicator, the
// tiles, the selection, and the form and buttons last. An empty profile list takes a short way out
// in the middle.
void QVEditProfileWindowController::applyState(const EditProfileState& s) {
    const bool filtered = listFiltered(s);
    // Compared before the old lists are overwritten. A filtered strip looks at the user's own
    // profiles only, so a change to someone else's profile does not rebuild the tiles. Before the
    // first state arrAll is empty and the whole lists are compared.
    const bool unchanged = filtered && !arrAll.isEmpty() ? arrAll.first() == currentUsers(s.mainProfile)
                                                         : arrMain == s.mainProfile;
    arrMain = s.mainProfile;
    // arrAll has one section and holds what the strip shows. arrMain keeps the full list, which
    // the searches by ID, the count for deleting and the export window work with.
    arrAll = {filtered ? currentUsers(arrMain) : arrMain};
    writeCopyUsageLog();
    allProfiles = s.qvAllProfiles;
    bCreateByUser = s.bCreateByUser;
    qvDisplayObject = s.qvDisplayObject;
    qvDisplayObjectCopy = s.qvDisplayObjectCopy;
    bProfileChanged = s.bProfileChanged;
    bProfileMoved = s.bProfileMoved;
    deviceType = s.qvDevice.DeviceType;
    if (!bDeleteClick && !isClickDelteOnWnd && (bProfileChanged || bProfileMoved))
        isAutoSelAfterDelete = false;
    // The flag shields one delivered state from the two resets of isAutoSelAfterDelete, here and
    // in updateOnMain, so it is cleared after both have looked at it.
    isClickDelteOnWnd = false;
    QVProfileIndicator& indicator = QVProfileIndicator::Shared(QVProfileWndID::EditProfile);
    // The count is tested so that a run of states that still ask for the wait display opens it
    // once and does not stack it.
    if (s.bWaitControlShow && indicator.IndicatorCount() == 0) indicator.showIndicatorWindow(window());

    if (arrMain.isEmpty()) {
        reloadList();
        form_->setVisible(false);
        btnSave_->setEnabled(coverViewForNP_->isHidden());
        setProfileContentSize(false);
        if (!s.bWaitControlShow) indicator.closeIndicatorWindow();
        // setProfileContentSize(false) has just shown this cover, so hiding it has to come after
        // that call.
        if (form_->coverField) form_->coverField->hide();
        bDeleteClick = false;
        return;
    }
    if (!unchanged) {
        reloadList();
        bDeleteClick = false;
    }
    // When unsaved changes held up a selection, shouldSelectItemsAt left the wanted tile in
    // willSelectIndexPaths. This state lets the selection go on, so it is tried again, and the
    // stored path is cleared so that the next state does not repeat it.
    if (s.bChangeAndSaveProfile) {
        QWidget* w = window();
        // With no window, sheet is true and w is null, so neither branch below runs.
        const bool sheet = !w || !qv::appkit::SheetRegistry::shared().sheets(w).isEmpty();
        if (!sheet && !willSelectIndexPaths.empty()) {
            const QVIndexPathSet asked{*willSelectIndexPaths.begin()};
            // A refusal comes back as oldIndexPaths, so a different result means the tile may be
            // selected.
            if (shouldSelectItemsAt(proView_, asked) != oldIndexPaths) {
                didSelectItemsAt(proView_, asked);
                proView_->selectItems(asked);
            }
            willSelectIndexPaths.clear();
        } else if (sheet && w) {
            // The asked profile is selected once the sheet has gone.
            checkSheetClose();
        }
    } else {
        std::optional<QVIndexPath> at;
        for (int section = 0; section < arrAll.size() && !at; ++section)
            for (int item = 0; item < arrAll[section].size(); ++item)
                if (arrAll[section][item].ProfileID == selectProfileID) {
                    at = QVIndexPath{section, item};
                    break;
                }
        // If the selected profile is not among the shown ones, for instance because it was
        // filtered out, nothing is found and oldIndexPaths keeps its last value.
        if (at) {
            oldIndexPaths = {*at};
            profileViewScroll();
        }
    }
    form_->setVisible(true);
    setProfileContentSize(bCreateByUser);
    updateBtnEnable(bCreateByUser, bProfileMoved);
    if (!s.bWaitControlShow && indicator.IndicatorCount() > 0 && !bWindowClose) {
        if (indicator.closeIndicatorWindow()) bDeleteClick = false;
        if (bMerging) {
            // Cleared before the call, so a state delivered during the selection cannot start it a
            // second time.
            bMerging = false;
            selectCloudProfile(mergingProfileID);
        }
    }
    const bool tutorial = tutorialRunning();
    if (tutorial) {
        auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
        // Done on the next turn of the event loop, after the rest of this state has been applied.
        // The scrolling goes first because showStep4 measures where the label stands.
        if (!guide->popIsShown() &&
            qv::dazu::QVTutorialConfig::shareInstance()->readTutorial_currentStep() == 4)
            QTimer::singleShot(0, this, [this] {
                checkDetailScrollView();
                showStep4();
            });
    }
    if (form_->uesAISwitch) form_->uesAISwitch->setIsCoverViewShow(tutorial);
    if (proView_->selDevType != deviceType) {
        proView_->selDevType = deviceType;
        proView_->update();
    }
    profileContentView_->selDevType = deviceType;
}

// ---- the list -----------------------------------------------------------------------------------

QList<QVProfile> QVEditProfileWindowController::shownProfiles() const {
    // A copy, so the icons replaced below change what the tiles show and leave arrAll as the store
    // delivered it. Before the first state there is no section 0 and the list is empty.
    QList<QVProfile> shown = arrAll.value(0).mid(0, arrMain.size());
    const bool ae = QVProfileCommon::getDeviceIsAE(QVProfileCommon::currentState()) == 1;
    if (!ae && (deviceType == 51 || deviceType == 52))
        for (QVProfile& p : shown)
            if (p.ProfileIcon == QLatin1String(QVHAEIconName)) p.ProfileIcon = QStringLiteral("001");
    return shown;
}

void QVEditProfileWindowController::presentTile(QVEditProfileListItemBackView* tile,
                                                const QVProfile& p) const {
    tile->imageView()->selDevType = int(deviceType);
    tile->textField()->setText(p.SettingName);
    tile->iconName = p.ProfileIcon;
    // For types 51 and 52 a colour outside 1 to 9 is shown as 9, so 0 and 12 both become 9. Other
    // types pass their number on unchanged.
    tile->iconColor =
        (deviceType == 51 || deviceType == 52) && (p.UserColor < 1 || p.UserColor > 9) ? 9 : p.UserColor;
    tile->bHover = false;
    tile->setBSelect(p.ProfileID == selectProfileID);
    tile->setToolTip(p.SettingName);
    // The tile takes over the list's callback, so buildWindow has to set that one before the first
    // tiles are made.
    tile->rightMouseDownCallBack = proView_->selectItemsRightMouseDown;
    tile->update();
}

void QVEditProfileWindowController::reloadList() {
    // The old tiles are deleted by hand. validateDrop gives setItemViews the same widgets in a new
    // order, so setItemViews cannot be relied on to delete those it held before.
    for (int i = 0; i < proView_->numberOfItems(0); ++i)
        delete proView_->itemView({0, i});
    std::vector<std::vector<QWidget*>> sections;
    auto& views = sections.emplace_back();
    for (const QVProfile& p : shownProfiles()) {
        auto* tile = new QVEditProfileListItemBackView(proView_);
        presentTile(tile, p);
        tile->show();
        views.push_back(tile);
    }
    proView_->setItemViews(sections);
    layoutList();
}

// Updates the existing tiles in place as long as their number still fits the list; otherwise they
// are made anew.
void QVEditProfileWindowController::refreshList() {
    const QList<QVProfile> shown = shownProfiles();
    if (shown.size() != proView_->numberOfItems(0)) {
        reloadList();
        return;
    }
    for (int i = 0; i < shown.size(); ++i)
        if (auto* t = tile(i)) presentTile(t, shown[i]);
    layoutList();
}

void QVEditProfileWindowController::layoutList() {
    const int count = proView_->numberOfItems(0);
    // Before the scroll view has been laid out its viewport has no height, and 80 stands in until
    // the next layout.
    const int height = profileContentView_->viewport()->height() > 0 ? profileContentView_->height() : 80;
    const int width = std::max(profileContentView_->width(), count * kItemWidth);
    // A changed size sends the strip a Resize event, which eventFilter turns into a queued
    // scrollViewBoundChange that lays the tiles out once more. An unchanged size sends none, and
    // so the round ends.
    proView_->setFixedSize(width, height);
    const bool rtl = window() && window()->layoutDirection() == Qt::RightToLeft;
    // From right to left the first tile begins one tile width before the strip's right end, the
    // second two widths before it, and so on.
    for (int i = 0; i < count; ++i)
        if (QWidget* v = proView_->itemView({0, i}))
            v->setGeometry(rtl ? width - (i + 1) * kItemWidth : i * kItemWidth, 0, kItemWidth, height);
}

QVEditProfileListItemBackView* QVEditProfileWindowController::tile(int item) const {
    // Gives null when the window is not built yet, when the place has no view, or when the view is
    // of another class; callers test for it.
    return proView_ ? qobject_cast<QVEditProfileListItemBackView*>(proView_->itemView({0, item})) : nullptr;
}

bool QVEditProfileWindowController::pathInArrAll(const QVIndexPath& p) const {
    return p.section >= 0 && p.section < arrAll.size() && p.item >= 0 && p.item < arrAll[p.section].size();
}

bool QVEditProfileWindowController::respondsTo(Method method) const {
    // The list is told not to report deselections, as shouldDeselectItemsAt has already changed
    // the tile's look.
    return method != Method::didDeselectItemsAt;
}

QVIndexPathSet QVEditProfileWindowController::shouldSelectItemsAt(qv::dazu::QVCollectionView*,
                                                                  const QVIndexPathSet& paths) {
    // The answer is the asked paths to allow the move and oldIndexPaths to refuse it, and callers
    // compare the two. Refused are a locked strip, unsaved changes, a strip with no earlier
    // selection, a path outside the list, and a cloud profile whose information has to be fetched
    // first.
    if (!canChangeSelection) return oldIndexPaths;
    // Stored before the question about unsaved changes, so that applyState can carry out the
    // selection once the answer has led to a new state.
    willSelectIndexPaths = paths;
    if (bProfileChanged) {
        settingform::showUIErrorAlert(window(), kUIErrorProfileChanged, {}, [this](int answer) {
            if (destroyCallBack) destroyCallBack(answer);
        });
        // The tile that stays selected is marked so again, since the click on the other one is
        // turned down.
        if (!oldIndexPaths.empty())
            if (auto* t = tile(oldIndexPaths.begin()->item)) t->setBSelect(true);
        return oldIndexPaths;
    }
    CommonFuncForEdit::addEditWndStateUpdateForNP(form_, *qvDisplayObject, QVProfileWndID::EditProfile);
    if (paths.empty() || oldIndexPaths.empty()) return oldIndexPaths;
    const QVIndexPath asked = *paths.begin();
    if (!pathInArrAll(asked) || !pathInArrAll(*oldIndexPaths.begin())) return oldIndexPaths;
    const QVProfile& p = arrAll[asked.section][asked.item];
    const qint64 kind = qint64(NSProfileMethods::distinguishProfileType(p));
    if ((kind == 2 || kind == 3) && mine(p) && !(isDefaultSP && isDefaultSP(p))) {
        // While this is false, pasteboardWriterForItemAt refuses to start a drag. The selection
        // itself is refused here and left to the path that getCloudInfoForEdit begins.
        bCloudProfileDrag = false;
        if (getCloudInfoForEdit) getCloudInfoForEdit(p, selectProfileID);
        return oldIndexPaths;
    }
    return paths;
}

QVIndexPathSet QVEditProfileWindowController::shouldDeselectItemsAt(qv::dazu::QVCollectionView*,
                                                                    const QVIndexPathSet& paths) {
    if (paths.empty()) return oldIndexPaths;
    // Remembers the tile being left. didSelectItemsAt, which follows, compares the new path with
    // it to find out whether the selection really changed.
    oldIndexPaths = paths;
    if (auto* t = tile(paths.begin()->item)) t->setBSelect(false);
    return paths;
}

void QVEditProfileWindowController::didSelectItemsAt(qv::dazu::QVCollectionView*,
                                                     const QVIndexPathSet& paths) {
    if (paths.empty()) return;
    const QVIndexPath first = *paths.begin();
    if (auto* t = tile(first.item)) t->setBSelect(true);
    // Selecting the current tile again, as profileViewScroll does, has marked it above and
    // dispatches nothing.
    if (paths == oldIndexPaths) return;
    if (!pathInArrAll(first)) return;
    const QVProfile& p = arrAll[first.section][first.item];
    if (selectedNeedsNewerProgram(p))
        QTimer::singleShot(0, this, [this] {
            settingform::showSettingErrorAlert(window(), kSettingErrorUpperSDKApp, {}, {});
        });
    if ((first.section == 0 || first.section == 1) && first.item < arrMain.size()) {
        dispatch(AddEditBaseAction::editActionCreator().changeProfile(p.ProfileID), "didSelectItemsAt");
        hideNPCover();
    } else {
        QV_LOG_ERROR(QStringLiteral("Profile is not Valid"));
    }
}

void QVEditProfileWindowController::editProfileItemRightMouseDown(const QPoint& globalPos,
                                                                  const QVIndexPathSet& newIndexPath) {
    const auto up = [](const QWidget* cover) { return cover && cover->parentWidget() && cover->isVisible(); };
    if (up(coverViewForMenu_) || !canChangeSelection || up(coverViewForWnd_)) return;
    // A right click outside the selection moves the selection first, so the delegate's steps are
    // gone through by hand: ask, deselect the old tile, set the paths, select the new tile. If the
    // first step refuses, no menu appears.
    if (proView_->selectionIndexPaths() != newIndexPath) {
        if (shouldSelectItemsAt(proView_, newIndexPath) != newIndexPath) return;
        shouldDeselectItemsAt(proView_, proView_->selectionIndexPaths());
        proView_->setSelectionIndexPaths(newIndexPath);
        didSelectItemsAt(proView_, newIndexPath);
        if (newIndexPath.empty() || !pathInArrAll(*newIndexPath.begin())) return;
        // didSelectItemsAt has already queued the alert for this profile, so the menu is left out.
        if (selectedNeedsNewerProgram(arrAll[newIndexPath.begin()->section][newIndexPath.begin()->item]))
            return;
    }
    // Locks the strip for the 100 ms until rightPopUpMenu runs, so a second click in between can
    // neither move the selection nor ask for another menu.
    canChangeSelection = false;
    QTimer::singleShot(100, this, [this, globalPos] { rightPopUpMenu(globalPos); });
}

void QVEditProfileWindowController::rightPopUpMenu(const QPoint& globalPos) {
    // The last menu is deleted when the next one is made, not when it closes, so the action that
    // was chosen in it can finish its callback first.
    delete lastMenu_.data();
    auto* menu = new QMenu(window());
    menu->setObjectName(QStringLiteral("profileMenu"));
    QAction* copy = menu->addAction(text("IDS_RIGHTMOUSEDOWN_PROFILE_COPY"));
    copy->setObjectName(QStringLiteral("copyByMenu:"));
    qv::appkit::bindAction(
        copy, [this](QAction* a) { return validateUserInterfaceItem(a); }, [this] { copyByMenu(); });
    QAction* del = menu->addAction(text("IDS_RIGHTMOUSEDOWN_PROFILE_DELETE"));
    del->setObjectName(QStringLiteral("deleteByMenu:"));
    qv::appkit::bindAction(
        del, [this](QAction* a) { return validateUserInterfaceItem(a); }, [this] { deleteByMenu(); });
    qv::appkit::installValidation(menu);
    lastMenu_ = menu;
    // Undoes the lock set by editProfileItemRightMouseDown, before the menu opens.
    canChangeSelection = true;
    menu->popup(globalPos);
}

void QVEditProfileWindowController::copyByMenu() {
    // The cover keeps further clicks off the window while the copy starts. The timer lifts it
    // after a second, or windowDidEndSheet does so earlier when a sheet ends.
    addCoverForMenuAction(true);
    if (copyProfileAction) copyProfileAction();
    QTimer::singleShot(1000, this, [this] { addCoverForMenuAction(false); });
}

void QVEditProfileWindowController::deleteByMenu() {
    addCoverForMenuAction(true);
    // The same rule as for the delete key: the profile must be deletable and no earlier delete may
    // still be under way.
    if (checkProfileDelete() && !bDeleteClick) showDeleteQuestion();
    QTimer::singleShot(1000, this, [this] { addCoverForMenuAction(false); });
}

void QVEditProfileWindowController::showDeleteQuestion() {
    settingform::showUIErrorAlert(window(), kUIErrorDelete, {}, [this](int answer) {
        if (deleteCallBack) deleteCallBack(answer);
    });
}

void QVEditProfileWindowController::keyDownAction(int keyCode) {
    if (keyCode != kDeleteKey && keyCode != kForwardDeleteKey) return;
    // bDeleteClick bars a second delete until updateOnMain or applyState has cleared it on the
    // store's answer.
    if (arrMain.isEmpty() || !checkProfileDelete() || bDeleteClick) return;
    showDeleteQuestion();
}

bool QVEditProfileWindowController::checkProfileDelete() const {
    if (arrMain.isEmpty()) return false;
    const auto common = QVProfileCommon::getCommonData(QVProfileCommon::currentState());
    int count = 0;
    // Counts the current user's profiles outside destinations 3 and 4. The last of these may not
    // be deleted: with one at destination 1 and one at 3 the count is 1, and the first stays,
    // unless its kind is 2, 3 or 4. With a count of 2 either may go. Without common data the count
    // stays 0.
    for (const QVProfile& p : arrMain)
        if (common && p.UserID == common->UserID && p.Destination != 3 && p.Destination != 4) ++count;
    const auto selected = findProfile(arrMain, selectProfileID);
    if (!selected) return false;
    // A profile the user did not create is not held back by the count.
    if (!bCreateByUser) return true;
    const qint64 kind = qint64(NSProfileMethods::distinguishProfileType(*selected));
    return count != 1 || kind == 2 || kind == 3 || kind == 4;
}

void QVEditProfileWindowController::changeCollectionPage(const ListPageEvent& event) {
    // When the tiles all fit into the view there is nothing to page through.
    if (profileContentView_->width() >= kItemWidth * arrMain.size()) return;
    if (event.kind == ListPageEvent::Kind::wheel) {
        // Subtype 0 goes by the vertical movement and 1 by the horizontal one; others give 0 and
        // are ignored. A negative delta pages forward.
        const qreal delta = event.subtype == 0 ? event.deltaY : event.subtype == 1 ? event.deltaX : 0;
        if (delta == 0) return;
        scrollAction(delta < 0);
        return;
    }
    if (event.keyCode == kLeftArrow)
        scrollAction(false);
    else if (event.keyCode == kRightArrow)
        scrollAction(true);
}

void QVEditProfileWindowController::scrollAction(bool forward) {
    QScrollBar* bar = profileContentView_->horizontalScrollBar();
    const int x = pagedX(bar->value(), proView_->width(), profileContentView_->viewport()->width(), forward);
    bar->setValue(x);
}

int QVEditProfileWindowController::stripScrollValue(int x, int stripWidth, int visibleWidth,
                                                    bool rightToLeft) {
    // x is counted from the strip's left end. With a strip of 900 seen through 600, x = 100 gives
    // 100 from left to right and 900 - 600 - 100 = 200 from right to left, both within 0 to 300. A
    // strip narrower than the view has a limit of 0, which also keeps clamp's bounds in order.
    const int most = std::max(0, stripWidth - visibleWidth);
    // A right-to-left scroll area counts its value from the strip's right end.
    return std::clamp(rightToLeft ? stripWidth - visibleWidth - x : x, 0, most);
}

void QVEditProfileWindowController::scrollViewBoundChange() {
    // The call is queued, so it can still arrive while the window is closing.
    if (!proView_ || closing_) return;
    const bool rtl = window() && window()->layoutDirection() == Qt::RightToLeft;
    // Done once per opening. For item 0, x is the full strip width, and stripScrollValue cuts the
    // negative result to 0, which is the right end where the first tile stands.
    if (rtl && isFirstWindowOpen && !oldIndexPaths.empty()) {
        const int x = proView_->width() - kItemWidth * oldIndexPaths.begin()->item;
        profileContentView_->horizontalScrollBar()->setValue(
            stripScrollValue(x, proView_->width(), profileContentView_->viewport()->width(), true));
        isFirstWindowOpen = false;
    }
    // Tiles moved live by a drag keep their places until the drag ends.
    if (draggingItem < 0 && !proView_->isDragging()) refreshList();
    // Starting a running timer begins its 100 ms anew, so only the last of several size changes
    // leads to a reselection.
    reselectTimer_->start();
}

void QVEditProfileWindowController::profileViewScroll() {
    if (oldIndexPaths.empty()) return;
    proView_->selectItems(oldIndexPaths);
    QWidget* v = proView_->itemView(*oldIndexPaths.begin());
    if (!v) return;
    // The tile comes in at the nearer edge of the visible part, counted from the strip's left end
    // in either direction.
    const bool rtl = profileContentView_->layoutDirection() == Qt::RightToLeft;
    QScrollBar* bar = profileContentView_->horizontalScrollBar();
    const int strip = proView_->width();
    const int visible = profileContentView_->viewport()->width();
    // Turns the bar's value into a distance from the left end. For right to left this is the same
    // subtraction as in stripScrollValue, which is its own inverse, so the last line can convert
    // back. With left = 0 and 600 visible, a tile from 550 to 650 gives 50; a tile already in full
    // view leaves the place unchanged.
    const int left = rtl ? strip - visible - bar->value() : bar->value();
    int wanted = left;
    if (v->x() < left)
        wanted = v->x();
    else if (v->x() + v->width() > left + visible)
        wanted = v->x() + v->width() - visible;
    bar->setValue(stripScrollValue(wanted, strip, visible, rtl));
}

std::unique_ptr<QMimeData>
QVEditProfileWindowController::pasteboardWriterForItemAt(int item, Qt::KeyboardModifiers modifiers) const {
    // No drag starts while the user holds Control or Shift, or after shouldSelectItemsAt has sent
    // a cloud profile to be fetched.
    if (!bCloudProfileDrag || (modifiers & (Qt::ControlModifier | Qt::ShiftModifier))) return nullptr;
    auto data = std::make_unique<QMimeData>();
    // The payload is section and item as text, so the fourth tile is "0,3".
    data->setData(PASTEBOARDTYPE(), QByteArray::number(0) + ',' + QByteArray::number(item));
    return data;
}

void QVEditProfileWindowController::draggingSessionWillBegin(int item) {
    // draggingIndexPath keeps the place the drag began at, while draggingItem follows the tile as
    // it moves. draggingSessionEnded compares the two.
    draggingIndexPath = QVIndexPathSet{QVIndexPath{0, item}};
    if (proView_->itemView({0, item})) draggingItem = item;
    draggingType = 0;
}

void QVEditProfileWindowController::validateDrop(int proposedItem) {
    const int count = proView_->numberOfItems(0);
    if (draggingItem < 0 || draggingItem == proposedItem || draggingItem >= count || proposedItem >= count)
        return;
    // The dragged tile moves live; the profiles move when the drag ends.
    std::vector<QWidget*> views;
    for (int i = 0; i < count; ++i)
        views.push_back(proView_->itemView({0, i}));
    // Taking tile 1 out of A B C D and putting it in at 3 gives A C D B. draggingItem then becomes
    // 3, so the next move starts from the place the tile has now.
    QWidget* moving = views[size_t(draggingItem)];
    views.erase(views.begin() + draggingItem);
    views.insert(views.begin() + proposedItem, moving);
    proView_->setItemViews({views});
    draggingType |= DRAG_MOVED;
    draggingItem = proposedItem;
    layoutList();
}

void QVEditProfileWindowController::draggingSessionEnded() {
    dragData_.reset();
    if (!draggingIndexPath || draggingIndexPath->empty()) return;
    const int origin = draggingIndexPath->begin()->item;
    if (auto* t = tile(origin)) {
        t->bHover = false;
        t->update();
    }
    // A tile that ended somewhere else sends its first and last place to the store, 1 and 3 for
    // the example of B moved behind D; the new order comes back as a state. A tile brought back to
    // its origin changes nothing in the store and just has the strip rebuilt.
    if (draggingType == DRAG_MOVED && draggingItem >= 0 && draggingItem != origin) {
        draggingType |= DRAG_END;
        dispatch(AddEditBaseAction::editActionCreator().moveProfileAction(origin, draggingItem, arrAll),
                 "draggingSession(endedAt:)");
    } else if (draggingType != 0) {
        // Back where it began: the tiles as the list has them.
        reloadList();
        proView_->selectItems(oldIndexPaths);
    }
    draggingIndexPath.reset();
    // With -1 scrollViewBoundChange may refresh the tiles again and validateDrop ignores moves
    // until the next drag.
    draggingItem = -1;
}

// ---- window events, covers and menus ------------------------------------------------------------

QWidget* QVEditProfileWindowController::contentView() const {
    return window();
}

bool QVEditProfileWindowController::isConverterRunning() {
    const auto program =
        qv::launch::Registry::shared().program(QString::fromLatin1(qv::dazu::QVHCONVERTER_BUNDLEID));
    // A converter the launch registry does not know counts as not running.
    return program && qv::launch::runningPid(*program) > 0;
}

void QVEditProfileWindowController::windowDidBecomeKey() {
    if (tutorialRunning()) return;
    // Catches a converter that was started while another window was active. This method puts the
    // cover on but never takes it off.
    if (isConverterRunning()) setEnable(false);
}

void QVEditProfileWindowController::windowWillClose() {
    QVProfileIndicator::Shared(QVProfileWndID::EditProfile).clearCount(false);
    if (isModalPanel()) endModal();
}

void QVEditProfileWindowController::windowDidEndSheet() {
    QVEditProfileWndController::windowDidEndSheet();
    addCoverForMenuAction(false);
}

void QVEditProfileWindowController::doThemeChange() {
    // A change of theme can come before the window is built.
    if (!footerView_) return;
    const int grey = qv::appkit::isDarkModeOC() ? 68 : 240;
    QPalette pal = footerView_->palette();
    pal.setColor(QPalette::Window, QColor(grey, grey, grey));
    footerView_->setPalette(pal);
}

void QVEditProfileWindowController::addCover(const QVariantMap& userInfo) {
    const QVariant process = userInfo.value(QStringLiteral("process"));
    // The type is tested too, so a value that would merely convert to this text is not taken for
    // the converter.
    if (process.typeId() == QMetaType::QString && process.toString() == QLatin1String("DataConvert"))
        setEnable(false);
}

void QVEditProfileWindowController::updateAppListForConvert() {
    dispatch(AddEditBaseAction::editActionCreator().updateDisplayObjectForUserAppSetting(),
             "updateAppListForConvert");
}

void QVEditProfileWindowController::layCover(qv::dazu::QVCoverView*& cover, const QRect& fallback) {
    QWidget* content = contentView();
    // The cover is passed by reference to its pointer, so it is made at first use and kept in the
    // member for later.
    if (!cover) cover = new qv::dazu::QVCoverView(QRect());
    if (cover->parentWidget() && cover->isVisible()) return;
    // Giving a widget another parent hides it, so show has to follow. The callers use the same
    // effect to take a cover off: setParent(nullptr) both detaches and hides it.
    cover->setParent(content);
    // Below the menu bar the window carries: its menu stays usable, as the application's menu is.
    cover->setGeometry(content ? content->rect().adjusted(0, menuBarHeight(), 0, 0) : fallback);
    cover->show();
    cover->raise();
}

void QVEditProfileWindowController::setEnable(bool bEnable) {
    if (bEnable) {
        if (coverView_) coverView_->setParent(nullptr);
        closable_ = true;
    } else {
        layCover(coverView_, QRect(0, 0, 530, 800));
        // eventFilter reads this as well and refuses the Close event while it is false, whatever
        // the title bar shows.
        closable_ = false;
    }
    if (QWidget* w = window()) {
        w->setWindowFlag(Qt::WindowCloseButtonHint, closable_);
        w->setWindowFlag(Qt::WindowMaximizeButtonHint, closable_);
        // Changing a window flag hides the window in Qt, so it has to be shown again if it was
        // open.
        if (!w->isVisible() && isEditWndOpened) w->show();
    }
}

// Uses its own cover and bars closing through closable_, but leaves the title bar's buttons as
// they are, so the window does not have to be shown anew.
void QVEditProfileWindowController::setEnableForNP(bool bEnable) {
    if (bEnable) {
        if (coverViewForWnd_) coverViewForWnd_->setParent(nullptr);
        closable_ = true;
    } else {
        layCover(coverViewForWnd_, QRect(0, 0, 530, 800));
        closable_ = false;
    }
}

void QVEditProfileWindowController::addCoverForMenuAction(bool show) {
    if (show) {
        layCover(coverViewForMenu_, QRect(0, 0, 630, 420));
    } else if (coverViewForMenu_ && coverViewForMenu_->parentWidget()) {
        coverViewForMenu_->setParent(nullptr);
    }
}

bool QVEditProfileWindowController::validateUserInterfaceItem(QAction* item) {
    if (!item) return true;
    const bool allowed = validateCommand(item->objectName(), item->data().toInt());
    if (item->objectName() == QLatin1String("copyProfileAction:") ||
        item->objectName() == QLatin1String("copyByMenu:")) {
        const StateTree state = QVProfileCommon::currentState();
        const auto device = QVProfileCommon::selectedScanner(state);
        const auto selected = findProfile(arrMain, selectProfileID);
        const CopyMenuState c = copyMenuState(
            QVProfileCommon::getDeviceMode(state), deviceType, device ? device->OtherProfilesCount : 0,
            arrMain.size(), state && state->contains(kEditProfileSlice), bCreateByUser,
            selected ? std::optional<qint64>(selected->Destination) : std::nullopt);
        // The tooltip says why Copy is off. An empty key clears a tooltip left from an earlier
        // validation.
        item->setToolTip(c.toolTipKey.isEmpty() ? QString() : localizedString(c.toolTipKey));
    }
    return allowed;
}

bool QVEditProfileWindowController::validateCommand(const QString& action, int) {
    // The general refusals come first: the tutorial, another modal window, a running converter.
    // The rules for single commands follow, and a command without a rule is allowed.
    if (tutorialRunning() && qv::dazu::QVTutorialGuideView::validateMainMenuForTutor(action)) return false;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        QWidget* w = window();
        // A modal dialog of some other window refuses the command; this window being the modal one
        // does not.
        if (!w || modal != w) return false;
    }
    if (isConverterRunning()) return false;
    if (action == QLatin1String("copyProfileAction:") || action == QLatin1String("copyByMenu:")) {
        const StateTree state = QVProfileCommon::currentState();
        const auto device = QVProfileCommon::selectedScanner(state);
        const auto selected = findProfile(arrMain, selectProfileID);
        return copyMenuState(QVProfileCommon::getDeviceMode(state), deviceType,
                             device ? device->OtherProfilesCount : 0, arrMain.size(),
                             state && state->contains(kEditProfileSlice), bCreateByUser,
                             selected ? std::optional<qint64>(selected->Destination) : std::nullopt)
            .enabled;
    }
    if (action == QLatin1String("deleteProfileAction:") || action == QLatin1String("deleteByMenu:"))
        return checkProfileDelete();
    // Saving from a menu follows the state of the Save button, so updateBtnEnable decides for
    // both.
    if (action == QLatin1String("saveProfileAction:")) return btnSave_ && btnSave_->isEnabled();
    if (action == QLatin1String("openManagerConversionFile:"))
        return QFileInfo::exists(qv::dazu::getManagerConversionFilePath());
    return true;
}

int QVEditProfileWindowController::menuBarHeight() const {
    QWidget* w = window();
    QLayout* layout = w ? w->layout() : nullptr;
    QWidget* bar = layout ? layout->menuBar() : nullptr;
    // The size hint is used because the bar may not have been laid out yet when the window is
    // fitted.
    return bar ? bar->sizeHint().height() : 0;
}

namespace {
// The same command goes by two names, of which rightPopUpMenu uses the second; performCommand
// treats them alike.
bool isCopyCommand(const QString& c) {
    return c == QLatin1String("copyProfileAction:") || c == QLatin1String("copyByMenu:");
}
bool isDeleteCommand(const QString& c) {
    return c == QLatin1String("deleteProfileAction:") || c == QLatin1String("deleteByMenu:");
}
bool isExportImportCommand(const QString& c) {
    return c == QLatin1String("importExportProfileAction:") ||
           c == QLatin1String("expAndImpProfileMenuAction:");
}
} // namespace

bool QVEditProfileWindowController::respondsToCommand(const QString& command) const {
    // This list and the branches of performCommand belong together. The last branch there opens
    // the conversion file without testing the name, so a command added here alone would open that
    // file.
    return isCopyCommand(command) || isDeleteCommand(command) || isExportImportCommand(command) ||
           command == QLatin1String("saveProfileAction:") ||
           command == QLatin1String("openManagerConversionFile:") ||
           command == QLatin1String("dataTransfer_Manager:");
}

bool QVEditProfileWindowController::validateCommand(const QString& command, QAction* item) {
    if (!respondsToCommand(command)) return false;
    // With a menu item the tooltip is brought up to date as well; without one the bare rule is
    // asked.
    return item ? validateUserInterfaceItem(item) : validateCommand(command, 0);
}

void QVEditProfileWindowController::performCommand(const QString& command) {
    // A stale menu never runs a command the window refuses now.
    if (!respondsToCommand(command) || !validateCommand(command, 0)) return;
    if (isCopyCommand(command))
        copyByMenu();
    else if (isDeleteCommand(command))
        deleteByMenu();
    else if (isExportImportCommand(command))
        expAndImpProfileMenuAction();
    else if (command == QLatin1String("saveProfileAction:"))
        saveProfileAction();
    else if (command == QLatin1String("dataTransfer_Manager:"))
        dataTransfer_ManagerbyDeviceID();
    else
        openManagerConversionFile();
}

bool QVEditProfileWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Queued, because the resize often comes from inside layoutList, and the handler would
    // otherwise lay the tiles out again in the middle of that call.
    if (watched == proView_ && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &QVEditProfileWindowController::scrollViewBoundChange,
                                  Qt::QueuedConnection);
    if (detailScrollView_ && watched == detailScrollView_->viewport() && event->type() == QEvent::Resize &&
        form_ && form_->width() != detailScrollView_->viewport()->width()) {
        // The form takes the area's width and keeps its own height; its controls are then placed
        // anew for that width.
        form_->resize(detailScrollView_->viewport()->width(), form_->height());
        form_->updateControlPostion();
    }
    if (form_ && (watched == form_ || watched == form_->labelScanSetting) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        followStep4Hole();
    if (watched == window()) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            windowDidBecomeKey();
            break;
        case QEvent::Show:
            // A menu bar given to the window since it was fitted takes its room above the list.
            if (menuBarHeight() != fittedMenuBarHeight_) windowUpdate();
            // The opening check runs once the window is on screen, shown modally or not, on the GUI
            // thread.
            if (startupPending_) {
                // Cleared before the timer is set, so a window hidden and shown again, as
                // setEnable does, does not run the check twice.
                startupPending_ = false;
                QTimer::singleShot(0, this, [this] { runStartupCheck(); });
            }
            break;
        case QEvent::Resize:
            windowDidResize();
            break;
        case QEvent::Close:
            // The close button goes the way of Cancel; the window goes when the store closes it.
            if (!closable_ || !closing_) {
                // The event is ignored and also swallowed, so the window stays. While closing is
                // barred nothing more happens; otherwise cancelAction starts the regular way out,
                // at whose end close() sets closing_ and its own Close event passes.
                event->ignore();
                if (closable_) cancelAction();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QVEditProfileWndController::eventFilter(watched, event);
}

// ---- layout, tutorial, help, menu actions -------------------------------------------------------

void QVEditProfileWindowController::setProfileContentSize(bool bExpand) {
    // An editable profile gets the form at full height, with a height of its own for destination
    // 4. For other profiles the cover is shown and the form is cut to the area's height less 2, so
    // there is nothing to scroll.
    if (!form_) return;
    if (bExpand) {
        if (form_->coverField) form_->coverField->hide();
        const int before = form_->height();
        const int height =
            destinationOf(qvDisplayObject) == 4 ? kNetworkFolderFormHeight : int(contentHeight);
        form_->resize(form_->width(), height);
        // Scrolls to the top only if the height changed or the form was cut down before, so
        // ordinary state changes leave the user's place in the form alone.
        if (bReflashScrollBar || height != before) reflashDetailScroll();
        bReflashScrollBar = false;
    } else {
        if (form_->coverField) form_->coverField->show();
        form_->resize(form_->width(), detailScrollView_->height() - 2);
        bReflashScrollBar = true;
    }
}

void QVEditProfileWindowController::reflashDetailScroll() {
    if (!bCreateByUser || arrMain.isEmpty() || !detailScrollView_->widget()) return;
    // The form's start is its top edge.
    detailScrollView_->verticalScrollBar()->setValue(0);
    detailScrollView_->horizontalScrollBar()->setValue(0);
}

void QVEditProfileWindowController::checkDetailScrollView() {
    QWidget* path = form_ && form_->folderPane ? form_->folderPane->txtFilePath : nullptr;
    QWidget* content = contentView();
    if (!path || !content) return;
    // Scrolls the form just far enough for the folder path to clear the footer: with the field
    // ending at 640 and the limit at 600, the bar moves 40 further. A field already above the
    // limit leaves it alone.
    const int bottom = path->mapTo(content, QPoint(0, path->height())).y();
    const int footerTop = content->height() - footerView_->height() - 2;
    if (bottom <= footerTop) return;
    QScrollBar* bar = detailScrollView_->verticalScrollBar();
    bar->setValue(bar->value() + bottom - footerTop);
}

void QVEditProfileWindowController::updateBtnEnable(bool createByUser, bool bEnable) {
    // applyState passes bProfileMoved as bEnable: a new order can be saved even while a profile of
    // someone else is selected. For the user's own profile Save depends on the network-folder
    // cover being hidden.
    if (bEnable && !createByUser)
        btnSave_->setEnabled(true);
    else
        btnSave_->setEnabled(createByUser && coverViewForNP_->isHidden());
}

// The cover of network-folder profiles spans the form between the strip and the footer.
QRect QVEditProfileWindowController::npCoverFrame() const {
    QWidget* content = contentView();
    const int top = menuBarHeight() + kListHeight;
    return QRect(0, top, content ? content->width() : 0,
                 content ? content->height() - kFooterHeight - top : 0);
}

void QVEditProfileWindowController::windowDidResize() {
    if (!form_) return;
    if (proView_) layoutList();
    // A form that is cut to the area's height has to follow that height; an editable one keeps its
    // full height and scrolls.
    if (!bCreateByUser || arrMain.isEmpty()) form_->resize(form_->width(), detailScrollView_->height() - 2);
    followStep4Hole();
    if (coverViewForNP_ && coverViewForNP_->isVisible()) coverViewForNP_->setFrame(npCoverFrame());
}

void QVEditProfileWindowController::followStep4Hole() {
    // Asks whether the guide exists before fetching it, so a mere move or resize outside the
    // tutorial does not bring it into play.
    if (!qv::dazu::QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch() ||
        !qv::dazu::QVTutorialGuideView::sharedInstanceExists())
        return;
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    // The guide may be showing another step or another window's target, which must not be moved
    // from here.
    if (!guide->parentWidget() || !step4Target_ || guide->showView != step4Target_ ||
        qv::dazu::QVTutorialConfig::shareInstance()->readTutorial_currentStep() != 4)
        return;
    const QRect hole = step4Hole();
    step4Target_->setGeometry(hole);
    QPainterPath path;
    path.addRect(QRectF(hole).adjusted(1, 1, -1, -1));
    guide->updateFrame(window(), path);
}

void QVEditProfileWindowController::showStep4() {
    QWidget* w = window();
    QWidget* content = contentView();
    if (!w || !content || !form_ || !form_->labelScanSetting) return;
    qv::dazu::QVTutorialItem item;
    item.desc = text("IDS_TUTORIAL_DESC_STEP4");
    const int step = qv::dazu::QVTutorialConfig::shareInstance()->readTutorial_currentStep();
    const int steps = tutorialStepCount(qv::dazu::QVTutorialGuideView::showAIControl()());
    // The counter's text counts with "%d" twice: the step, then the number of steps.
    QString tip = text("IDS_TUTORIAL_STEP_TIP");
    for (const int n : {step, steps}) {
        // Each turn replaces the first "%d" still left, so "%d/%d" with 4 and 7 becomes "4/7",
        // with the digits of the user's locale. A text with fewer places is left as it is from
        // there on.
        const qsizetype at = tip.indexOf(QLatin1String("%d"));
        if (at >= 0) tip.replace(at, 2, QLocale().toString(n));
    }
    item.currentStepTip = tip;
    item.overBtnTitle = text("IDS_TUTORIAL_BTN_LATER");
    item.overSel = [this](const QVariant&) { OverGuideAction(); };
    item.nextBtnTitle = text("IDS_TUTORIAL_BTN_NEXT");
    item.nextSel = [this](const QVariant&) { step4NextAction(); };
    item.preferred = qv::dazu::PopoverPosition::PopoverPositionUp;
    const QRect hole = step4Hole();
    // The target is a hidden widget that takes no mouse events and only marks a place for the
    // guide. It is made anew for each showing, and followStep4Hole recognises its own step by
    // comparing it with guide->showView.
    delete step4Target_.data();
    step4Target_ = new QWidget(content);
    step4Target_->setObjectName(QStringLiteral("step4Target"));
    step4Target_->setAttribute(Qt::WA_TransparentForMouseEvents);
    step4Target_->setGeometry(hole);
    step4Target_->hide();
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    guide->showView = step4Target_;
    guide->bNewProfileUse = false;
    QPainterPath path;
    path.addRect(QRectF(hole).adjusted(1, 1, -1, -1));
    guide->show(w, path, item);
}

QRect QVEditProfileWindowController::step4Hole() const {
    QWidget* content = contentView();
    if (!content || !form_ || !form_->labelScanSetting || !footerView_) return {};
    const int labelTop = form_->labelScanSetting->mapTo(content, QPoint(0, 0)).y();
    const int footerTop = footerView_->mapTo(content, QPoint(0, 0)).y();
    // The hole runs from 5 above the label to 5 below the footer's top. With the label at 500 and
    // the footer at 620 the height is 130 and the top 620 + 5 - 130 = 495. If the label is
    // scrolled far up, the height stops at that of the visible form area.
    const int height = std::min(footerTop - labelTop + 10, detailScrollView_->viewport()->height());
    return QRect(0, footerTop + 5 - height, window()->width(), height);
}

void QVEditProfileWindowController::step4NextAction() {
    WndActionParam p;
    p.openID = QVProfileWndID::Scan;
    p.closeID = QVProfileWndID::EditProfile;
    p.activeID = QVProfileWndID::none;
    // One action does both: it closes this window and opens the scan window, where the tutorial
    // goes on with step 5.
    p.action = QVProfileWndAction::close;
    p.modal = false;
    dispatch(qv::redux::makeAction<qv::redux::BaseAction>(QString::fromLatin1(ProfileActionType::WndAction),
                                                          QString::fromLatin1(kProfileCommonKey),
                                                          QVariant::fromValue(p)),
             "step4NextAction");
    qv::dazu::QVTutorialConfig::shareInstance()->writeTutorial_currentStep(5);
    auto* guide = qv::dazu::QVTutorialGuideView::getSharedInstance();
    // applyState shows its step only while this flag is false, so it is reset when the step is
    // left.
    if (guide->popIsShown()) guide->setPopIsShown(false);
}

void QVEditProfileWindowController::OverGuideAction() {
    qv::dazu::QVTutorialGuideView::getSharedInstance()->closeTutorial(
        qv::dazu::TutorialCloseType::skipWithMessage);
}

void QVEditProfileWindowController::helpAction() {
    const QString topic = editHelpTopic(destinationOf(qvDisplayObject));
    // An openHelp that has been set takes the topic instead of the browser.
    if (openHelp) {
        openHelp(topic);
        return;
    }
    QVHelp::openURLInBrowser(deviceType, topic, 0, false, QString(), QString());
}

exportimport::QVProfileExpImpWndController* QVEditProfileWindowController::exportImportWindow() const {
    return expImpWindow_.data();
}

void QVEditProfileWindowController::expAndImpProfileMenuAction() {
    QWidget* w = window();
    if (!w) return;
    // Made at first use with the window as its parent, and used again afterwards. It is given
    // arrMain, the full list, not the filtered one that the strip shows.
    if (!expImpWindow_) expImpWindow_ = new exportimport::QVProfileExpImpWndController(w);
    expImpWindow_->runFromEditWindow(arrMain);
}

void QVEditProfileWindowController::openManagerConversionFile() {
    const QString path = qv::dazu::getManagerConversionFilePath();
    if (path.isEmpty()) return;
    const auto editor = qv::launch::Registry::shared().program(QStringLiteral("org.gnome.TextEditor"));
    QString error;
    // A missing editor and a failed launch end alike in a log entry; the user gets no alert.
    if (!editor || !qv::launch::launch(*editor, {path}, &error))
        QV_LOG_ERROR(QStringLiteral("ManagerConversion.txt open failed"));
}

void QVEditProfileWindowController::dataTransfer_ManagerbyDeviceID() {
    const QString serial = QVProfileCommon::getSelectDeviceID(QVProfileCommon::currentState());
    if (serial.isEmpty()) return;
    // The converter is started through the callback that the factory in installEditWindows sets,
    // and without one nothing happens. The arguments are the word "manager" and the device's
    // serial number.
    if (launchConvertApp) launchConvertApp({QStringLiteral("manager"), serial});
}

void QVEditProfileWindowController::openIconWindow() {
    if (!iconWindow_) iconWindow_ = std::make_unique<QVIconSelectWndController>();
    const auto p = findProfile(allProfiles, selectProfileID);
    // The icon comes from the display object, so a choice not yet saved is shown. The application
    // and the colour come from the stored profile and are 0 when it is not found.
    const QString icon = qvDisplayObject && qvDisplayObject->ProfileIcon
                             ? qvDisplayObject->ProfileIcon->strValue.value_or(QString())
                             : QString();
    const StateTree state = QVProfileCommon::currentState();
    iconWindow_->prepareFor(QVProfileWndID::EditProfile, icon, p ? p->ApplicationID : 0, deviceType,
                            p ? p->UserColor : 0, QVProfileCommon::getDeviceIsAE(state) == 1);
    iconWindow_->runModal();
}

bool QVEditProfileWindowController::dispatch(const qv::redux::ActionPtr& action, const char* operation) {
    return ProfileStore::dispatchLogged(action, QLatin1String(operation));
}

void installEditWindows(std::function<void(const QStringList& arguments)> launchConverter) {
    // The form names a new profile by its destination, service and document type.
    settingform::QVProfileContentController::profileNameBuilder() = [](const QVDisplayObject& d,
                                                                       qint64 docType) {
        return CommonFuncForEdit::getProfileName(d, docType);
    };
    // The windows made, for the network-folder credentials window's OK.
    static QPointer<QVEditProfileWindowController> editWindow;
    // Both are QPointers, so a deleted window reads as null in the handlers below. Each new window
    // replaces the one before, so the handlers speak to the window made last. Being static, they
    // are reached by lambdas that capture nothing.
    static QPointer<QVAddProfileWindowController> addWindow;
    // Registered under the base class's name, so whoever asks the factory for the base gets this
    // class, with its converter callback already set.
    QVProfileWindowFactory::install(
        QString::fromLatin1(QVEditProfileWndController::staticMetaObject.className()),
        [launchConverter](QObject* parent) {
            auto* made = new QVEditProfileWindowController(parent);
            made->launchConvertApp = launchConverter;
            editWindow = made;
            return made;
        });
    QVProfileWindowFactory::install(
        QString::fromLatin1(QVAddProfileWndController::staticMetaObject.className()), [](QObject* parent) {
            auto* made = new QVAddProfileWindowController(parent);
            addWindow = made;
            return made;
        });
    // The network-folder credentials window, which the add and edit windows open over themselves;
    // its OK reruns what opened it: the edit window's save or apply, the add window's Add.
    settingform::installNetworkFolderWindow();
    settingform::QVServerConnectWndController::hostSaveResumer() = [](QVProfileWndID host) {
        if (host == QVProfileWndID::AddProfile && addWindow) {
            addWindow->resumeAddAfterCredentials();
        } else if (host == QVProfileWndID::EditProfile && editWindow) {
            // The cover laid for the credentials window is taken off before the interrupted work
            // is resumed. isSaveProfileToScanViewForNP remembers whether that was a save or an
            // apply.
            editWindow->setEnableForNP(true);
            if (editWindow->isSaveProfileToScanViewForNP)
                editWindow->saveProfileAction();
            else
                editWindow->applyProfileAction();
        } else {
            QV_LOG_ERROR(QStringLiteral("btnSave is nil."));
        }
    };
    using Step = settingform::QVServerConnectWndController::HostStep;
    settingform::QVServerConnectWndController::hostCleanUp() = [](QVProfileWndID host, Step step) {
        // Cancelling resets the add window's flag whichever window asked, and lifts no cover here.
        // The other steps lift the cover of the window that opened the credentials.
        if (step == Step::Cancelled) {
            if (addWindow) addWindow->isChangeTmpAddForNP = false;
        } else if (host == QVProfileWndID::EditProfile && editWindow) {
            editWindow->setEnableForNP(true);
        } else if (host == QVProfileWndID::AddProfile && addWindow) {
            addWindow->setEnableForZQ(true);
        }
    };
}

} // namespace qv::profiles
