/*
 * Runs the window that adds a scan profile: templates on the left, the settings form on the right,
 * Help, Cancel and Add below. A pick in the list goes to the store after a short delay; the slice
 * that comes back through pickState, updateOnMain and applyState becomes the working display
 * object. Add checks that object, turns it into a profile and has the daemon save the whole
 * profile list. Answers from other threads pass through one shared inbox to the GUI thread.
 * saving_, bChangeAndSaveTemplate and selectItem carry the state across these asynchronous steps,
 * and buildWindow must have run before the widgets are used.
 */
#include "qv/profiles/edit/QVAddProfileWindowController.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/edit/AddEditReducers.h"
#include "qv/profiles/edit/CommonFuncForEdit.h"
#include "qv/profiles/edit/ProfileFormChecks.h"
#include "qv/profiles/edit/ProfileNames.h"
#include "qv/profiles/exportimport/ProfileExportImport.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/settingform/QVProfileContentController.h"
#include "qv/profiles/store/InfoGatherProfileLogSink.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/profiles/store/ProfileStoreClient.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "QVMonitorConfigController.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVLinkedTextField.h"
#include "dazu/common/UI/QVSwitcher.h"
#include "qv/appkit/Appearance.h"
#include "qv/launch/Launch.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <mutex>
#include <thread>

namespace qv::profiles {

using settingform::QVProfileContentController;

// AddWindowScanMode.cpp: the scanner area's scan mode (0 local, 1 cloud, -1 unknown).
qint64 addWindowScanMode();
// QVEditProfileWindowController.cpp
bool entryControllerStateRequestOut(QObject* owner);

namespace {

// The window is 260 + 630 = 890 wide and 600 + 52 = 652 high plus any menu bar; fitWindow adds
// these up, so a change here changes the fixed window size as well.
constexpr int kOutlineWidth = 260;
constexpr int kFormWidth = 630;
constexpr int kFormAreaHeight = 600;
constexpr int kFooterHeight = 52;
constexpr int kSelectionDelayMs = 100;
// The templates of network-folder profiles and of the maker's mail service.
constexpr qint64 kNPTemplateID = 42;
constexpr qint64 kMailTemplateID = 39;
constexpr int kCellSpacing = 5;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}

// The exact type is compared because value() on a missing or foreign variant would hand back a
// default state, and applyState would then wipe the window's data with it.
std::optional<AddProfileState> sliceOf(const QVariant& v) {
    if (v.metaType() != QMetaType::fromType<AddProfileState>()) return std::nullopt;
    return v.value<AddProfileState>();
}

// A missing control reads as 0, the same as a stored 0, so callers that branch on a value treat
// both alike.
qint64 valueOf(const ControlPtr& c) {
    return c ? c->value : 0;
}

// Reads the current store state at each call, so the answer can change with the user;
// reloadOutlineView therefore settles it on the GUI thread before its worker starts.
bool mine(const QVProfile& p) {
    return QVProfileCommon::isProfileCreateByUser(QVProfileCommon::currentState(), p.UserID, p.Destination,
                                                  std::nullopt, std::nullopt);
}

void showUIError(QWidget* window, qint64 raw, const QVariantList& arguments = {},
                 settingform::AlertReply callback = {}) {
    settingform::showUIErrorAlert(window, raw, arguments, std::move(callback));
}

constexpr qint64 kUITypeCancel = 0, kUITypeSameName = 2, kUITypeAddDestroy = 5, kUITypeNameEmpty = 6;

// Who the current user is, for the names of the user's profiles.
profile_names::Owners nameOwners() {
    profile_names::Owners o;
    if (const auto common = QVProfileCommon::getCommonData(QVProfileCommon::currentState()))
        o.commonUserID = common->UserID;
    // The account is taken only when the reader gives a string; without it, or without common
    // data, the matching owner field stays at its default.
    if (const auto account = qv::dazu::qcloudInfoReader()(QStringLiteral("AccountID"));
        account && account->typeId() == QMetaType::QString)
        o.accountID = account->toString();
    return o;
}
constexpr qint64 kUIDeviceInUseForAdd = 22;

// The Id128 form has no braces or hyphens, so the result is 32 hexadecimal digits in capitals.
QString newProfileID() {
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

} // namespace

// Answers of the cloud checks and of the daemon, from their threads to the GUI thread: kept under a
// lock, and only the method's name goes through the event queue. A gone controller takes none.
void QVAddProfileWindowController::postReply(const std::shared_ptr<ReplyInbox>& inbox,
                                             std::function<void()> step) {
    ReplyInbox::post(inbox, std::move(step));
}

// The constructor gives the inbox this method's name as a string, so a rename has to change both
// places or the queued replies no longer find it.
void QVAddProfileWindowController::runReplies() {
    inbox_->run();
}

// ---- the outline ------------------------------------------------------------------------------

QVTemplateOutlineView::QVTemplateOutlineView(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("outlineView"));
    setHeaderHidden(true);
    // The tree serves as a fixed two-level list: the user cannot fold a group, and fillOutline
    // expands them all after each fill.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(0);
    // Group rows and template rows carry different size hints, which uniform heights would flatten
    // to one.
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void QVTemplateOutlineView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        QTreeView::keyPressEvent(event);
        return;
    }
    // The key is taken even when no row follows from it. The selection is not moved here:
    // requestRow leads to the controller, which may first ask about unsaved changes.
    event->accept();
    if (!model() || !requestRow) return;
    // The template rows in display order, the SP row left out while the scanner has its SP.
    QList<QModelIndex> order;
    for (int g = 0; g < model()->rowCount(); ++g) {
        const QModelIndex group = model()->index(g, 0);
        for (int t = 0; t < model()->rowCount(group); ++t) {
            const QModelIndex row = model()->index(t, 0, group);
            if (row.flags() & Qt::ItemIsSelectable) order << row;
        }
    }
    if (order.isEmpty()) return;
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty()) {
        // Down (or Up) with nothing selected takes the first template.
        requestRow(order.first());
        return;
    }
    // With rows A, B, C, Down on C gives 3, which equals the size, and Up on A gives -1; both stay
    // put. A selected row that is not in the order gives at = -1, and Down would then compute 0,
    // so at is tested on its own.
    const qsizetype at = order.indexOf(selected.first());
    const qsizetype next = key == Qt::Key_Down ? at + 1 : at - 1;
    if (at < 0 || next < 0 || next >= order.size()) return;
    requestRow(order.at(next));
}

// The base class is not called, since it would move the selection before the controller has
// decided whether the row may be taken.
void QVTemplateOutlineView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex row = indexAt(event->position().toPoint());
    setFocus(Qt::MouseFocusReason);
    event->accept();
    if (row.isValid() && requestRow) requestRow(row);
}

// The first press of the pair has already gone through mousePressEvent; swallowing the second
// makes one double click ask for the row once.
void QVTemplateOutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

// ---- the controller ---------------------------------------------------------------------------

QVAddProfileWindowController::QVAddProfileWindowController(QObject* parent)
    : QVAddProfileWndController(parent), inbox_(std::make_shared<ReplyInbox>(this, "runReplies")) {
    // Empty objects stand in until the first slice arrives, so code that runs before then finds no
    // null pointer.
    qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    qvDisplayObjectCopy = QSharedPointer<QVDisplayObject>::create();
    const auto& env = NSProfileMethods::shared().environment();
    // Only the checks the environment supplies replace the defaults. They are later called on the
    // worker thread of reloadOutlineView, so what is put in here must bear being called off the
    // GUI thread.
    if (env.accountNoView) cloud.accountNoView = env.accountNoView;
    if (env.checkRegion) cloud.regionInArea = [check = env.checkRegion] { return check().inArea; };
}

QVAddProfileWindowController::~QVAddProfileWindowController() {
    // Closed first: the worker thread, the daemon callbacks and the observers hold a bare this
    // inside their queued steps, and a closed inbox is what keeps those steps from running on a
    // destroyed window.
    inbox_->close();
    for (const auto& o : observers_)
        qv::NotificationCenter::defaultCenter().removeObserver(o);
    QVProfileBaseWindowController::removeReduxListener();
    if (form_) form_->removeReduxListener();
}

void QVAddProfileWindowController::buildWindow() {
    // outlineView_ marks the window as built, so everything after the next line happens once
    // however often prepareShowWindow and showWindow call in.
    QWidget* w = loadWindow();
    if (outlineView_) return;
    w->setObjectName(QStringLiteral("QVAddProfileWndController"));
    if (qv::appkit::isArabicOC()) w->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* mainView = new QWidget(w);
    mainView->setObjectName(QStringLiteral("mainView"));
    auto* row = new QHBoxLayout(mainView);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outlineView_ = new QVTemplateOutlineView(mainView);
    outlineView_->setFixedWidth(kOutlineWidth);
    model_ = new QStandardItemModel(outlineView_);
    outlineView_->setModel(model_);
    // Mouse and arrow keys both end in this one gate; the tree never selects a row by itself on a
    // press or an arrow key.
    outlineView_->requestRow = [this](const QModelIndex& r) { requestRow(r); };
    row->addWidget(outlineView_);

    detailScrollView_ = new QScrollArea(mainView);
    detailScrollView_->setObjectName(QStringLiteral("detailScrollView"));
    detailScrollView_->setFrameShape(QFrame::NoFrame);
    detailScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detailScrollView_->setFixedWidth(kFormWidth);
    form_ = new QVProfileContentController;
    form_->profileWndID = QVProfileWndID::AddProfile;
    form_->loadViewIfNeeded();
    // The scroll area owns the form from here on and deletes it with itself.
    detailScrollView_->setWidget(form_);
    if (form_->btnProfileIcon)
        connect(form_->btnProfileIcon, &QPushButton::clicked, this, [this] { openIconWindow(); });
    if (form_->internetPane) form_->internetPane->declineMailInAddWindow = [this] { mailDeclined(); };
    // The form is laid out for the width of the area that shows it, which it only gets once the
    // window is on screen.
    detailScrollView_->viewport()->installEventFilter(this);
    row->addWidget(detailScrollView_);
    column->addWidget(mainView, 1);

    footerView_ = new QWidget(w);
    footerView_->setObjectName(QStringLiteral("footerView"));
    footerView_->setFixedHeight(kFooterHeight);
    footerView_->setAutoFillBackground(true);
    auto* buttons = new QHBoxLayout(footerView_);
    buttons->setContentsMargins(16, 10, 16, 10);
    btnHelp_ = new QPushButton(QStringLiteral("?"), footerView_);
    btnHelp_->setObjectName(QStringLiteral("btnHelp"));
    btnHelp_->setFixedWidth(32);
    btnCancel_ = new QPushButton(text("IDS_TITLE_CANCEL"), footerView_);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnAdd_ = new QPushButton(text("IDS_TITLE_ADD"), footerView_);
    btnAdd_->setObjectName(QStringLiteral("btnAdd"));
    btnAdd_->setEnabled(false);
    buttons->addWidget(btnHelp_);
    buttons->addStretch();
    buttons->addWidget(btnCancel_);
    buttons->addWidget(btnAdd_);
    column->addWidget(footerView_);

    // The covers are children of the window and belong to no layout, so updateCover and the event
    // filter place them by hand whenever the geometry changes.
    coverView_ = new DisableCoverView(w);
    coverView_->setObjectName(QStringLiteral("coverView"));
    coverView_->textInfo = text("IDS_ADD_COVER");
    coverView_->label()->setText(*coverView_->textInfo);
    coverViewForNP_ = new DisableCoverViewForNP(w);
    coverViewForNP_->setObjectName(QStringLiteral("coverViewForNP"));
    // Hidden outright, as showing the window would otherwise show this child too, and updateCover
    // allows Add only while this cover is hidden.
    coverViewForNP_->hide();
    // Needs the network-folder cover and the inbox, so it comes after both. It works back on this
    // window through the NPStateHost functions whose names mostly begin with np.
    np_ = std::make_unique<NPStateController>(static_cast<NPStateHost&>(*this), zq, coverViewForNP_, inbox_);
    np_->mainRequestOut = [this] { return entryControllerStateRequestOut(this->parent()); };
    np_->loadTexts();

    selectionTimer_ = new QTimer(this);
    selectionTimer_->setSingleShot(true);
    selectionTimer_->setInterval(kSelectionDelayMs);
    connect(selectionTimer_, &QTimer::timeout, this, [this] { doSelectionChange(); });
    // The selected scanner's state, from any thread, handled on the GUI thread.
    observers_ << qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("QVDeviceStateChange"), nullptr,
        [inbox = inbox_, window = this](const qv::Notification& n) {
            // Copied out here because the step runs later on the GUI thread, when the notification
            // itself may be gone.
            const QVariantMap info = n.userInfo;
            ReplyInbox::post(inbox, [window, info] { window->deviceStateChange(info); });
        });
    observers_ << qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("CloseNetworkTimeSetWindow"), nullptr,
        [inbox = inbox_, window = this](const qv::Notification&) {
            ReplyInbox::post(inbox, [window] { window->np_->networkTimeWindowClosed(); });
        });

    connect(btnHelp_, &QPushButton::clicked, this, [this] { helpAction(); });
    connect(btnCancel_, &QPushButton::clicked, this, [this] { cancelAction(); });
    connect(btnAdd_, &QPushButton::clicked, this, [this] { addProfileAction(btnAdd_); });

    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, qv::appkit::isDarkModeOC() ? QColor(30, 32, 34) : QColor(Qt::white));
    w->setPalette(pal);
    w->setAutoFillBackground(true);

    // Installed only now because the filter leads to updateCover, which tests outlineView_ but
    // uses both covers and btnAdd_ without a test.
    w->installEventFilter(this);
    registerReducer();
    windowDidLoad();

    qv::appkit::attachResponder(w, this);
    fitWindow();
}

// Takes the size hint and not the actual height, since a bar that has just been given to the
// layout may not have been laid out yet. No window, layout or bar gives 0.
int QVAddProfileWindowController::menuBarHeight() const {
    QWidget* w = window();
    QLayout* layout = w ? w->layout() : nullptr;
    QWidget* bar = layout ? layout->menuBar() : nullptr;
    return bar ? bar->sizeHint().height() : 0;
}

void QVAddProfileWindowController::fitWindow() {
    QWidget* w = window();
    if (!w) return;
    // Fits into the screen's available height, with the menu bar the window carries, if any.
    fittedMenuBarHeight_ = menuBarHeight();
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    // With a menu bar of 24 this is 24 + 600 + 52 = 676. If the screen offers only 650, the window
    // becomes 650 high and the form area, the stretching part of the column, gives up the 26.
    const int wanted = fittedMenuBarHeight_ + kFormAreaHeight + kFooterHeight;
    const int height = screen ? std::min(wanted, screen->availableGeometry().height()) : wanted;
    w->setFixedSize(kOutlineWidth + kFormWidth, height);
}

void QVAddProfileWindowController::registerReducer() {
    // Static, so the reducer is appended once for the process and not once per window. Without a
    // store, or when the append reports false, both flags stay false and a window built later
    // tries again.
    static bool registered = false;
    if (registered || reducerRegistered_) return;
    const auto store = ProfileStore::shared();
    if (!store) return;
    reducerRegistered_ = registered =
        ProfileStore::appendProfileReducers(store.get(), {AddProfileReducer().reducer()});
}

void QVAddProfileWindowController::openIconWindow() {
    if (!form_ || !form_->qvDisplayObject->ProfileIcon || !form_->qvDisplayObject->ProfileIcon->strValue)
        return;
    // Made on first use and kept; prepareFor sets it up again from the form's present icon,
    // application and colour before each run.
    if (!iconWindow_) iconWindow_ = std::make_unique<QVIconSelectWndController>();
    const QVProfile& p = form_->selectProfile;
    const StateTree state = QVProfileCommon::currentState();
    iconWindow_->prepareFor(QVProfileWndID::AddProfile, *form_->qvDisplayObject->ProfileIcon->strValue,
                            p.ApplicationID, form_->selectDevice.DeviceType, p.UserColor,
                            QVProfileCommon::getDeviceIsAE(state) == 1);
    iconWindow_->runModal();
}

bool QVAddProfileWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window()) {
        // close() clears isAddWndOpened before it calls the base class, so a close made by the
        // program passes this test and the next one, and only the user's own attempts are held
        // back. This test comes first, because while closable_ is false not even Cancel may start.
        if (event->type() == QEvent::Close && isAddWndOpened && !closable_) {
            // A tool or a modal step of the network-folder check is at work.
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::Close && isAddWndOpened && !saving_) {
            // The title bar's close button acts as Cancel; the store closes the window.
            event->ignore();
            cancelAction();
            return true;
        }
        if (event->type() == QEvent::WindowActivate) windowDidBecomeKey();
        // A menu bar given to the window since it was fitted takes its room above the outline.
        if (event->type() == QEvent::Show && menuBarHeight() != fittedMenuBarHeight_) fitWindow();
        // A resize or show moves the area the covers lie over, and no layout moves them along. The
        // network-folder cover is placed only while it is visible.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            updateCover();
            if (coverViewForNP_ && coverViewForNP_->isVisible()) coverViewForNP_->setFrame(npCoverFrame());
        }
    }
    if (detailScrollView_ && watched == detailScrollView_->viewport() && event->type() == QEvent::Resize &&
        form_ && form_->width() != detailScrollView_->viewport()->width()) {
        // Only the width follows the viewport; the height remains the form's own and is scrolled.
        // The comparison above spares a new layout when just the height of the area has changed.
        form_->resize(detailScrollView_->viewport()->width(), form_->height());
        form_->updateControlPostion();
    }
    return QVAddProfileWndController::eventFilter(watched, event);
}

void QVAddProfileWindowController::prepareShowWindow(const QVariant& param) {
    buildWindow();
    QVAddProfileWndController::prepareShowWindow(param);
    outlineView_->setFocus();
    const StateTree state = QVProfileCommon::currentState();
    const auto common = QVProfileCommon::getCommonState(state);
    const auto groups =
        common ? templateGroupsFrom(common->value(QLatin1String(COMMON_KEY_TEMPLATES))) : std::nullopt;
    const auto device =
        common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
    // Without both the catalogue and a scanner, the templates, the title and the serial number
    // stay as they were and no rebuild is queued. The flags further down are reset all the same.
    if (groups && device) {
        templates = *groups;
        // The send-to applications' templates come last, as a group of their own.
        const auto appTemplates = QVProfileCommon::templateScaning2QVTemplateType(
            state, [](qint64 type, const QVTemplate& base, qint64 appID, const QString& location,
                      const QVariantMap& setting) {
                return exportimport::ProfileExportImport::shared().createTemplateWithExtAppTemplate(
                    type, base, appID, location, setting);
            });
        if (appTemplates) templates << *appTemplates;
        window()->setWindowTitle(text("IDS_TITLE_ADD_PROFILE_WND") + windowDeviceName(*device));
        np_->prepareTexts(windowDeviceName(*device).trimmed(), device->DeviceType,
                          QStringLiteral("IDS_TITLE_ADD_NPPROFILE_WND"));
        curDevSerialNo = device->DeviceSerialNo;
        // addCheckForNP asks the scanner by this serial number, so np_ and the window have to hold
        // the same one.
        np_->curDevSerialNo = curDevSerialNo;
        deviceType = device->DeviceType;
        // Queued for the next turn of the event loop, so the resets below are finished before the
        // rebuild starts.
        QTimer::singleShot(0, this, [this] { reloadOutlineView(); });
    }
    bChangeAndSaveTemplate = false;
    // The history of picks belongs to one opening of the window; cannotUseAIAction and
    // mailDeclined step back in it and must not reach a row picked in an earlier opening.
    selectItemArr.clear();
    isAddWndOpened = true;
    isShowingDestroyMessage = false;
    deviceDisconnectMsgShow = false;
    zq.iNTPOK = 0;
    zq.iNTPCoverViewShow = 0;
    isChangeTmpAddForNP = false;
    if (detailScrollView_->verticalScrollBar()) detailScrollView_->verticalScrollBar()->setValue(0);
}

void QVAddProfileWindowController::showWindow() {
    buildWindow();
    QVAddProfileWndController::showWindow();
    // The cover takes its place from the laid-out form area, so it is set again once the window
    // has been shown.
    updateCover();
}

void QVAddProfileWindowController::close() {
    // A closed window keeps no wait: a save's wait and the reload's that follows it end together.
    QVProfileIndicator& indicator = QVProfileIndicator::Shared(QVProfileWndID::AddProfile);
    indicator.clearCount(false);
    indicator.closeIndicatorWindow();
    // Has to come before the base class's close, or the event filter would take the resulting
    // Close event for the user's and turn it into Cancel.
    isAddWndOpened = false;
    if (outlineView_) {
        // A pick still waiting in the timer would otherwise be handled after the window has
        // closed.
        selectionTimer_->stop();
        outlineView_->clearSelection();
        outlineView_->setCurrentIndex(QModelIndex());
    }
    if (np_) np_->hide();
    // Removes the whole-window cover and sets closable_ again, so the next opening does not begin
    // locked.
    npSetWindowEnabled(true);
    isShowingDestroyMessage = false;
    if (deviceType == 51 || deviceType == 52)
        if (auto* scan = parent() ? parent()->findChild<QVScanViewWndController*>() : nullptr)
            scan->refreshTamarackAutoData();
    QVAddProfileWndController::close();
}

// The form listens to the store on its own, so it has to be hooked up and let go together with the
// window.
void QVAddProfileWindowController::addReduxListener() {
    QVAddProfileWndController::addReduxListener();
    if (form_) form_->addReduxListener();
}

void QVAddProfileWindowController::removeReduxListener() {
    QVAddProfileWndController::removeReduxListener();
    if (form_) form_->removeReduxListener();
}

// ---- store listening ----------------------------------------------------------------------------

std::pair<QVariant, QVariant> QVAddProfileWindowController::pickState(const QVariant& oldState,
                                                                      const QVariant& newState) {
    // The error lies outside this window's slice and is judged from the whole state, so it travels
    // beside the slice in a map. updateOnMain reads only that second value of the pair.
    const bool error = CommonFuncForEdit::commonHaveError(oldState, newState);
    QVariantMap next{{QStringLiteral("slice"), newState.toMap().value(kAddProfileSlice)},
                     {QStringLiteral("error"), error}};
    return {oldState.toMap().value(kAddProfileSlice), next};
}

void QVAddProfileWindowController::updateOnMain(const QVariant&, const QVariant& newValue) {
    const QVariantMap next = newValue.toMap();
    // An error ends the wait, drops a pending change of template and frees Add again. A slice
    // delivered in the same value is still applied afterwards.
    if (next.value(QStringLiteral("error")).toBool()) {
        QVProfileIndicator::Shared(QVProfileWndID::AddProfile).closeIndicatorWindow();
        bChangeAndSaveTemplate = false;
        saving_ = false;
        if (btnAdd_) updateCover();
    }
    if (const auto s = sliceOf(next.value(QStringLiteral("slice")))) applyState(*s);
}

void QVAddProfileWindowController::applyState(const AddProfileState& s) {
    // Kept before qvProfile is overwritten below; the comparison near the end needs the template
    // that was in force until now.
    const qint64 before = qvProfile.TemplateID;
    // After this line the working object is never null, while the copy may be: addProfileToDevice
    // tests it before use.
    qvDisplayObject = s.qvDisplayObject ? s.qvDisplayObject : QSharedPointer<QVDisplayObject>::create();
    qvDisplayObjectCopy = s.qvDisplayObjectCopy;
    qvSelectProfiles = s.qvSelectProfiles;
    qvAllProfiles = s.qvAllProfiles;
    bProfileChanged = s.bProfileChanged;
    qvProfile = s.selectTemplate.Profile;
    // The template's ID stands beside its profile and not reliably inside it, so it is carried
    // over by hand.
    qvProfile.TemplateID = s.selectTemplate.TemplateID;
    deviceType = s.qvDevice.DeviceType;
    if (!outlineView_) return;
    const bool selected = outlineView_->selectionModel() && outlineView_->selectionModel()->hasSelection();
    // The second half of saving and changing template: saveReply dispatched changeAndSaveTemplate,
    // and its slice has now arrived. The row kept in selectItem is made current directly, without
    // requestRow, so the user is not asked about changes again, and the timer then dispatches the
    // new template. Both markers are cleared even if a rebuild has made the row invalid.
    if (selected && bChangeAndSaveTemplate) {
        QVProfileIndicator::Shared(QVProfileWndID::AddProfile).closeIndicatorWindow();
        if (selectItem.isValid()) {
            outlineView_->setCurrentIndex(selectItem);
            selectionTimer_->start();
        }
        selectItem = QPersistentModelIndex();
        bChangeAndSaveTemplate = false;
    }
    static const QList<qint64> syncApps{300, 302, 303, 306};
    // For these applications the wait ends only when the slice brings another template, not at
    // each later change in the form.
    if (before != qvProfile.TemplateID && syncApps.contains(valueOf(qvDisplayObject->ApplicationID)))
        QVProfileIndicator::Shared(QVProfileWndID::AddProfile).closeIndicatorWindow();
    updateCover();
}

void QVAddProfileWindowController::updateCover() {
    if (!outlineView_) return;
    const bool selected = outlineView_->selectionModel() && outlineView_->selectionModel()->hasSelection();
    if (!selected) {
        // The plain cover lies over the whole form area above the footer.
        const QRect area = detailScrollView_->geometry();
        // The cover is the window's child and not the scroll area's, so its place is worked out in
        // window coordinates.
        const QPoint at = detailScrollView_->mapTo(window(), QPoint(0, 0));
        coverView_->setGeometry(QRect(at, area.size()));
        coverView_->show();
        coverView_->raise();
    } else {
        coverView_->hide();
    }
    // Add needs three things at once: a selected template, no network-folder cover and no save
    // under way. isHidden looks at the cover's own flag; isVisible would also be false just
    // because the window is not on screen yet.
    btnAdd_->setEnabled(coverViewForNP_->isHidden() && selected && !saving_);
    if (form_ && form_->uesAISwitch)
        form_->uesAISwitch->setProperty("isCoverViewShow", !btnAdd_->isEnabled());
}

// ---- the catalogue ------------------------------------------------------------------------------

TemplateFilter QVAddProfileWindowController::currentFilter() const {
    // isAvailableQCloud and isAvailableEmail come from the last rebuild that was applied, so
    // applyRebuild has to store its answers before the filter is built. Without a selected scanner
    // deviceType keeps its default.
    TemplateFilter f;
    f.isAvailableQCloud = isAvailableQCloud;
    f.isAvailableEmail = isAvailableEmail;
    f.showAIControl = NSProfileMethods::shared().isShowAIControl();
    const StateTree state = QVProfileCommon::currentState();
    f.deviceIsAE = QVProfileCommon::getDeviceIsAE(state) == 1;
    if (const auto device = QVProfileCommon::selectedScanner(state)) f.deviceType = device->DeviceType;
    const QLocale::Territory territory = QLocale().territory();
    f.regionCode = territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(territory);
    return f;
}

void QVAddProfileWindowController::reloadOutlineView() {
    if (!outlineView_) return;
    maxWidth = 0;
    // Two rebuilds started in a row get, say, 4 and 5. If the answer to 4 arrives last, it no
    // longer equals rebuildGeneration and applyRebuild drops it.
    const quint64 generation = ++rebuildGeneration;
    QVProfileIndicator::Shared(QVProfileWndID::AddProfile).showIndicatorWindow(window());
    // The cloud's questions block; they are asked off the GUI thread, and the answers come back by
    // value with the rebuild's number.
    const CloudChecks checks = cloud;
    const qint64 type = deviceType;
    const StateTree state = QVProfileCommon::currentState();
    const auto device = QVProfileCommon::selectedScanner(state);
    const auto common = QVProfileCommon::getCommonState(state);
    const QList<QVProfile> profiles =
        common ? profilesFrom(common->value(QLatin1String(COMMON_KEY_PROFILES))).value_or(QList<QVProfile>())
               : QList<QVProfile>();
    // Whose profiles count as the user's is decided here, on the GUI thread.
    std::optional<bool> localSP;
    // Left unset without a scanner, which is different from false: an unset answer leaves
    // isExistedSP as it was.
    if (device) localSP = hasLocalSP(*device, profiles, mine);
    const std::shared_ptr<ReplyInbox> inbox = inbox_;
    // The thread works on copies and is detached, so it may outlive the window. It shares
    // ownership of the inbox, which therefore still exists to receive the answer.
    std::thread([this, inbox, checks, type, generation, localSP] {
        CheckResult r;
        r.generation = generation;
        // With this answer the SP question is not asked at all; r.sp stays unset and the earlier
        // isExistedSP remains in force.
        if (checks.accountNoView && checks.accountNoView()) {
            r.qcloud = false;
        } else {
            r.qcloud = checks.regionInArea && checks.regionInArea();
            const QVariant use =
                checks.cloudInfo ? checks.cloudInfo(QStringLiteral("UseQcloud")) : QVariant();
            // The cloud is asked only when UseQcloud is a true bool, and only its yes decides.
            // After a no, or with no answer, the local finding counts: cloud false and local true
            // gives true, cloud unset and local unset stays unset.
            std::optional<bool> sp;
            if (use.typeId() == QMetaType::Bool && use.toBool() && checks.cloudSPExists)
                sp = checks.cloudSPExists();
            r.sp = sp.value_or(false) ? std::optional<bool>(true) : localSP;
        }
        r.email = isEmailAvailable(
            r.qcloud, type, checks.cloudInfo ? checks.cloudInfo(QStringLiteral("UseQcloud")) : QVariant(),
            [checks]() -> QVariant {
                // A cached answer is enough only when it is a true bool. False, or a value of
                // another type, leads to a fresh question if there is a function to ask with.
                QVariant v =
                    checks.cloudInfo ? checks.cloudInfo(QStringLiteral("QuvindraMailAvailable")) : QVariant();
                if ((v.typeId() != QMetaType::Bool || !v.toBool()) && checks.checkEmailAvailable)
                    v = checks.checkEmailAvailable();
                return v;
            });
        postReply(inbox, [this, r] { applyRebuild(r); });
    }).detach();
}

void QVAddProfileWindowController::applyRebuild(const CheckResult& r) {
    // Comes before the number is compared because each rebuild has opened a wait of its own, and
    // an outdated one must give its wait back too.
    QVProfileIndicator::Shared(QVProfileWndID::AddProfile).closeIndicatorWindow();
    // An older rebuild that ends after a newer one changes nothing.
    if (r.generation != rebuildGeneration || !outlineView_) return;
    shownGeneration = r.generation;
    // Both answers are stored ahead of fillOutline, whose filter reads them.
    isAvailableQCloud = r.qcloud;
    isAvailableEmail = r.email;
    // Recomputed at each rebuild: a deleted SP frees its template at the next opening.
    if (r.sp) isExistedSP = *r.sp;
    outlineView_->isExistedSP = isExistedSP;
    fillOutline();
}

void QVAddProfileWindowController::fillOutline() {
    const bool dark = qv::appkit::isDarkModeOC();
    const QColor groupBack = dark ? QColor(68, 68, 68) : QColor(225, 225, 225);
    const QColor groupText = dark ? QColor(241, 241, 241) : QColor(106, 106, 106);
    const QColor templateText = dark ? QColor(241, 241, 241) : QColor(Qt::black);
    const QFontMetrics metrics(outlineView_->font());
    const auto& imageNamed = qv::dazu::QVColorImageButton::imageNamed();

    // Clearing the model drops the selection and makes the persistent indexes in selectItem and
    // selectItemArr invalid, which is why their users test isValid first.
    model_->clear();
    // The items below carry positions in rows as their data. rows and the model must always be
    // filled together, or templateAt would return a different template from the one shown.
    rows = visibleTemplateGroups(templates, currentFilter());
    maxWidth = 0;
    // Group names are measured over the unfiltered list, so a long name that the filter hides
    // still widens the column.
    for (const QVTemplateType& g : templates)
        maxWidth = std::max<qreal>(maxWidth, metrics.horizontalAdvance(g.curName()) + kCellSpacing);
    for (int gi = 0; gi < rows.size(); ++gi) {
        const TemplateGroupRows& r = rows.at(gi);
        auto* group = new QStandardItem(r.group.curName());
        group->setData(gi, kGroupRole);
        // Groups are enabled but not selectable, and they get no kTemplateRole, so templateAt
        // finds nothing for them and requestRow turns a click on one away.
        group->setFlags(Qt::ItemIsEnabled);
        group->setSizeHint(QSize(kOutlineWidth, QVTemplateOutlineView::kGroupRowHeight));
        group->setBackground(groupBack);
        group->setForeground(groupText);
        for (int ti = 0; ti < r.templates.size(); ++ti) {
            const QVTemplate& t = r.templates.at(ti);
            auto* item = new QStandardItem(t.curTemplateName());
            item->setData(gi, kGroupRole);
            item->setData(ti, kTemplateRole);
            item->setSizeHint(QSize(kOutlineWidth, QVTemplateOutlineView::kTemplateRowHeight));
            item->setToolTip(t.curShortDescription());
            if (imageNamed) {
                const QImage icon = imageNamed(t.Icon);
                if (!icon.isNull()) item->setIcon(QIcon(QPixmap::fromImage(icon)));
            }
            // A blocked SP template stays in the list in grey but loses all its flags. The arrow
            // keys then pass over it and requestRow refuses it.
            const bool blocked = t.TemplateID == kSPTemplateID && isExistedSP;
            item->setForeground(blocked ? QColor(Qt::lightGray) : templateText);
            item->setFlags(blocked ? Qt::ItemFlags() : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            group->appendRow(item);
            // A template row needs 20 more than its text and spacing: a text 100 wide asks for 100
            // + 20 + 5 = 125.
            maxWidth = std::max<qreal>(maxWidth, metrics.horizontalAdvance(item->text()) + 20 + kCellSpacing);
        }
        model_->appendRow(group);
    }
    outlineView_->expandAll();
    const qreal visible = outlineView_->viewport()->width() - kCellSpacing;
    // The column fills at least the visible width. With a viewport of 260 the floor is 255, so a
    // widest row of 180 gives 255 and one of 300 gives 300.
    maxWidth = std::max(maxWidth, visible);
    outlineView_->setColumnWidth(0, int(maxWidth));
    updateCover();
}

// Group rows have no template role and give nothing. The positions are still checked against rows,
// since they are plain numbers stored in the item.
std::optional<QVTemplate> QVAddProfileWindowController::templateAt(const QModelIndex& row) const {
    if (!row.isValid() || !row.data(kTemplateRole).isValid()) return std::nullopt;
    const int gi = row.data(kGroupRole).toInt(), ti = row.data(kTemplateRole).toInt();
    if (gi < 0 || gi >= rows.size() || ti < 0 || ti >= rows.at(gi).templates.size()) return std::nullopt;
    return rows.at(gi).templates.at(ti);
}

// Searches only the rows on show: a template that the filter left out gives an invalid index even
// though templates contains it.
QModelIndex QVAddProfileWindowController::rowOfTemplate(qint64 templateID) const {
    if (!model_) return {};
    for (int g = 0; g < model_->rowCount(); ++g) {
        const QModelIndex group = model_->index(g, 0);
        for (int t = 0; t < model_->rowCount(group); ++t) {
            const QModelIndex row = model_->index(t, 0, group);
            if (const auto tpl = templateAt(row); tpl && tpl->TemplateID == templateID) return row;
        }
    }
    return {};
}

// The gate for picks made by mouse and keys: it lets through only selectable template rows, none
// during a save, and not the row already selected, so the same template is not loaded twice and
// the form's edits are kept.
void QVAddProfileWindowController::requestRow(const QModelIndex& row) {
    if (!templateAt(row) || !(row.flags() & Qt::ItemIsSelectable) || saving_) return;
    const QModelIndexList selected = outlineView_->selectionModel()->selectedRows();
    if (!selected.isEmpty() && selected.first() == row) return;
    // With nothing selected there is no template whose changes could be lost, so bProfileChanged
    // alone does not raise the question.
    if (bProfileChanged && !selected.isEmpty()) {
        // The form has unsaved changes: ask, and keep the selection meanwhile.
        if (isShowingDestroyMessage) return;
        // The picked row waits here while the question is open, and the old row stays selected.
        // destroyCallBack then decides what becomes of it. The index is persistent because the
        // list may be rebuilt before the answer.
        selectItem = QPersistentModelIndex(row);
        isShowingDestroyMessage = true;
        // The answer may come after the window is gone; the guarded pointer then reads null and
        // nothing is called.
        const QPointer<QVAddProfileWindowController> self(this);
        showUIError(window(), kUITypeAddDestroy, {}, [self](int answer) {
            if (self) self->destroyCallBack(answer);
        });
        return;
    }
    selectRow(row);
}

void QVAddProfileWindowController::selectRow(const QModelIndex& row) {
    if (!outlineView_) return;
    if (row.isValid()) {
        outlineView_->setCurrentIndex(row);
        outlineView_->scrollTo(row);
    } else {
        outlineView_->clearSelection();
    }
    updateCover();
    // The selection shows at once but the store hears of it 100 ms later. Starting the timer again
    // restarts the wait, so three arrow presses within that time lead to a single dispatch, for
    // the last row.
    selectionTimer_->start();
}

void QVAddProfileWindowController::doSelectionChange() {
    // Read when the timer fires and not when it was started, so a selection cleared in the
    // meantime leads to nothing.
    const QModelIndexList selected = outlineView_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    const auto t = templateAt(selected.first());
    if (!t) return;
    if (form_) form_->nProfileNameChanged = 0;
    // Repeats in a row are left out so that the last entry but one is always a different row:
    // picking A, B, B gives A, B, and going back from B finds A.
    if (selectItemArr.isEmpty() || selectItemArr.last() != QPersistentModelIndex(selected.first()))
        selectItemArr << QPersistentModelIndex(selected.first());
    if (t->TemplateID == kMailTemplateID) {
        // The mail template: the object the window goes back to when the user turns away from mail.
        if (!qvDisplayObject) {
            QV_LOG_ERROR(QStringLiteral("param error!"));
            return;
        }
        // Taken before selTemplate is dispatched, so it still holds the settings of the template
        // in use before mail. loadViewForMailSendLauncher gives them back.
        qvDisplayObjectForMail = qvDisplayObject->copy();
        if (form_ && form_->internetPane) {
            if (form_->internetPane->txtMailAddressMsg) form_->internetPane->txtMailAddressMsg->show();
            if (form_->internetPane->imageView) form_->internetPane->imageView->show();
        }
    }
    if (t->TemplateID == kNPTemplateID) {
        // The network-folder template: the scanner is asked whether it can take such a profile; the
        // cover keeps its state until the answer.
        QVProfileIndicator& indicator = QVProfileIndicator::Shared(QVProfileWndID::AddProfile);
        indicator.showIndicatorWindow(window());
        // Tells the replies that the scanner was asked because of a pick and not because of Add;
        // it decides the value of npHaveCancel_.
        isSelectZQTem = true;
        const auto device = QVProfileCommon::selectedScanner(QVProfileCommon::currentState());
        if (!device) {
            indicator.closeIndicatorWindow();
            return;
        }
        zq.isNeedShowDRMsgForZQ = false;
        // The answer goes to selectionStateReply. The dispatch at the end of this method does not
        // wait for it.
        np_->askState(device->DeviceSerialNo, 0,
                      [this](NPStateController::StateReply state) { selectionStateReply(state); });
    } else {
        np_->hide();
    }
    dispatch(AddEditBaseAction::addActionCreator().selTemplate(*t, templateGroupType(templates, *t)),
             "selTemplate");
}

void QVAddProfileWindowController::deviceStateChange(const QVariantMap& userInfo) {
    // deviceDisconnectMsgShow goes along so that the message appears once per opening;
    // prepareShowWindow resets it.
    form_checks::tellDisconnectOnce(window(), userInfo,
                                    qvDisplayObject ? valueOf(qvDisplayObject->Destination) : 0, deviceType,
                                    deviceDisconnectMsgShow);
}

void QVAddProfileWindowController::cannotUseAIAction() {
    // With one pick or none there is nothing to return to, so the window goes back to having no
    // template. That is put off to the next turn of the event loop, when the call that led here
    // has returned.
    if (selectItemArr.size() <= 1) {
        const QPointer<QVAddProfileWindowController> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || !self->outlineView_) return;
            self->selectionTimer_->stop();
            self->outlineView_->clearSelection();
            self->outlineView_->setCurrentIndex(QModelIndex());
            self->selectItemArr.clear();
            self->updateCover();
            self->dispatch(
                qv::redux::makeAction<qv::redux::BaseAction>(QStringLiteral("action"), QString(), QVariant()),
                "cannotUseAIAction");
        });
        return;
    }
    // From the history A, B this takes A. selectRow then leads doSelectionChange to append it,
    // giving A, B, A. A row that a rebuild made invalid leaves the selection where it is.
    const QPersistentModelIndex previous = selectItemArr.at(selectItemArr.size() - 2);
    if (!previous.isValid()) {
        QV_LOG_ERROR(QStringLiteral("selectRow is nil."));
        return;
    }
    selectItem = previous;
    selectRow(previous);
}

void QVAddProfileWindowController::destroyCallBack(int answer) {
    isShowingDestroyMessage = false;
    // Answers count up from kFirstButton: the first saves, the third discards, and anything else,
    // the second included, stays on the present template and forgets the picked one.
    switch (answer - settingform::kFirstButton) {
    case 0: // save, then change to the picked template
        // Passing btnCancel_ is the sign for saving and then changing template. selectItem is
        // kept, because saveReply and applyState need it to go on to the picked row.
        addProfileAction(btnCancel_);
        break;
    case 2: { // don't save
        // Copied before selectItem is reset. selectRow is used and not requestRow, which would ask
        // about the same changes again.
        const QModelIndex row = selectItem;
        selectItem = QPersistentModelIndex();
        if (row.isValid()) selectRow(row);
        break;
    }
    default:
        selectItem = QPersistentModelIndex();
        break;
    }
}

// ---- commands -----------------------------------------------------------------------------------

bool QVAddProfileWindowController::validateCommand(const QString& action) const {
    // While another window is modal no command is valid here; this window being the modal one is
    // fine.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != window()) return false;
    if (action == QLatin1String("addProfileAction:")) return btnAdd_ && btnAdd_->isEnabled();
    return true;
}

bool QVAddProfileWindowController::respondsToCommand(const QString& command) const {
    return command == QLatin1String("addProfileAction:") || command == QLatin1String("addProfile:");
}

// Both command names are checked under the one name, so each is allowed exactly when the Add
// button is enabled.
bool QVAddProfileWindowController::validateCommand(const QString& command, QAction*) {
    return respondsToCommand(command) && validateCommand(QStringLiteral("addProfileAction:"));
}

// Validated again at the moment of running, since the state may have changed after the menu was
// last checked.
void QVAddProfileWindowController::performCommand(const QString& command) {
    if (validateCommand(command, nullptr)) addProfileAction(btnAdd_);
}

void QVAddProfileWindowController::helpAction() {
    const qint64 destination = qvDisplayObject ? valueOf(qvDisplayObject->Destination) : 0;
    // Destinations 0, 1 and 4 share the first topic and everything else takes the second. A
    // missing object counts as 0.
    const QString topic = destination == 0 || destination == 1 || destination == 4
                              ? QStringLiteral("ope_screen_profile_add")
                              : QStringLiteral("ope_screen_profile_add_qcloud");
    if (openHelp) {
        openHelp(topic);
        return;
    }
    QVHelp::openURLInBrowser(deviceType, topic, 0, false, QString(), QString());
}

void QVAddProfileWindowController::showHelpAction() {
    const QString topic = deviceType == 51 ? QStringLiteral("ope_cloud_cooperate_difference")
                                           : QStringLiteral("ope_scan_cloud_appli");
    if (openHelp) {
        openHelp(topic);
        return;
    }
    QVHelp::openURLInBrowser(deviceType, topic, 0, false, QString(), QString());
}

QWidget* QVAddProfileWindowController::setlinkView() {
    auto* view = new QWidget(window());
    view->setObjectName(QStringLiteral("cloudAppHelpLink"));
    auto* link = new qv::dazu::QVLinkTextForMessage(view);
    link->doThemeChange();
    QFont font = link->font();
    font.setPointSize(13);
    link->setFont(font);
    link->setText(text("IDS_CLOUDAPPNOTINSTALL_HELP"));
    link->adjustSize();
    // The margin of 10 leaves room around the link. Qt counts y from the top: for a link of height
    // h the next step gives (h + 10) - 5 - h = 5, so the link lies at 3, 5.
    view->resize(link->width() + 10, link->height() + 10);
    // 3 points in from the left, 5 up from the bottom.
    link->move(3, view->height() - 5 - link->height());
    const QPointer<QVAddProfileWindowController> self(this);
    link->action = [self](qv::dazu::QVLinkedTextField*) {
        if (self) self->showHelpAction();
    };
    return view;
}

void QVAddProfileWindowController::loadViewForMailSendLauncher() {
    // Ends any editing of the form's fields.
    if (QWidget* w = window()) w->setFocus(Qt::OtherFocusReason);
    const QPointer<QVAddProfileWindowController> self(this);
    // Put off to the next turn of the event loop, so the mail pane's call that led here has
    // returned before the selection and the store change.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->outlineView_) return;
        self->selectionTimer_->stop();
        self->outlineView_->clearSelection();
        self->outlineView_->setCurrentIndex(QModelIndex());
        self->selectItemArr.clear();
        self->updateCover();
        const QSharedPointer<QVDisplayObject> mail = self->qvDisplayObjectForMail
                                                         ? self->qvDisplayObjectForMail
                                                         : QSharedPointer<QVDisplayObject>::create();
        self->dispatch(AddEditBaseAction::addActionCreator().updateViewForMail(mail),
                       "loadViewForMailSendLauncher");
    });
}

void QVAddProfileWindowController::mailDeclined() {
    if (selectItemArr.size() < 2) {
        loadViewForMailSendLauncher();
        return;
    }
    // The template picked before the mail template comes back.
    const QPersistentModelIndex previous = selectItemArr.at(selectItemArr.size() - 2);
    // No row is left waiting, and selectRow goes back without asking about changes, since the user
    // has just turned mail down.
    selectItem = QPersistentModelIndex();
    if (previous.isValid()) selectRow(previous);
}

void QVAddProfileWindowController::cancelAction() {
    // Unsaved changes are asked about first. Without any, the window closes by way of the reload
    // and not directly.
    if (bProfileChanged) {
        const QPointer<QVAddProfileWindowController> self(this);
        showUIError(window(), kUITypeCancel, {}, [self](int answer) {
            if (self) self->cancelCallBack(answer);
        });
        return;
    }
    reloadCommonState();
}

void QVAddProfileWindowController::cancelCallBack(int answer) {
    // The first answer saves with btnAdd_ as the sender, so the window closes after the save and
    // goes on to no other template. The third discards the changes and closes; anything else
    // leaves the window as it is.
    switch (answer - settingform::kFirstButton) {
    case 0:
        addProfileAction(btnAdd_);
        break;
    case 2:
        reloadCommonState();
        break;
    default:
        break;
    }
}

void QVAddProfileWindowController::reloadCommonState() {
    // The common state read again from the daemon; its window action then closes this window and
    // brings the scan window back.
    QVProfileIndicator::Shared(QVProfileWndID::AddProfile).showIndicatorWindow(window());
    auto& tasks = QVTaskController::shared();
    const auto action = ProfileStoreClient::initAction(
        0,
        [&tasks](auto handler, auto errorHandler) {
            // The handlers are captured by value because the daemon may answer after this method
            // has returned. The task controller is a shared instance, so the reference to it stays
            // good.
            tasks.XPCProfileOpen(
                [handler](const ProfileOpenResult& r) { handler(ProfileStoreClient::profileOpenState(r)); },
                [errorHandler](const QVXPCError& error) { errorHandler(qint64(error.code)); });
        },
        {}, nullptr);
    const auto store = ProfileStore::shared();
    if (!store) {
        QVProfileIndicator::Shared(QVProfileWndID::AddProfile).closeIndicatorWindow();
        return;
    }
    // An exception passing out of here would leave the wait window up and the flags as they were,
    // so it is logged and the window made usable again.
    try {
        store->dispatch(action);
    } catch (const std::exception& e) {
        QV_LOG_ERROR(
            QStringLiteral("reload of the profile windows failed: %1").arg(QString::fromUtf8(e.what())));
        QVProfileIndicator::Shared(QVProfileWndID::AddProfile).closeIndicatorWindow();
        bChangeAndSaveTemplate = false;
        saving_ = false;
        updateCover();
    }
}

// The sender carries the meaning: btnAdd_ adds and closes, btnCancel_ saves and goes on with the
// row in selectItem. The checks run in turn and the first that fails ends the attempt, before
// bChangeAndSaveTemplate is set, so nothing has to be undone.
void QVAddProfileWindowController::addProfileAction(QPushButton* sender) {
    if (saving_ || !form_ || !qvDisplayObject) return;
    QWidget* w = window();
    // The applications the profile hands its scans to must be there.
    if (outlineView_) {
        if (const auto t = templateAt(outlineView_->currentIndex());
            t && !form_checks::cloudStorageReady(w, t->curTemplateName(), *qvDisplayObject, *form_,
                                                 [this] { return setlinkView(); }))
            return;
    }
    if (!form_checks::predefinedAppInstalled(w, *qvDisplayObject, true)) return;
    int configured = 0;
    // Also fills configured, which the test for application 411 further down relies on; the two
    // have to stay in this order.
    if (!form_checks::handOffTargetReachable(w, *qvDisplayObject, true, &configured)) return;
    const QString name =
        profile_names::trimmed(form_->txtProfileName ? form_->txtProfileName->text() : QString());
    if (name.isEmpty()) {
        showUIError(w, kUITypeNameEmpty);
        if (form_->txtProfileName) form_->txtProfileName->setFocus();
        return;
    }
    if (const auto code = profileCountError(deviceType, qvSelectProfiles.size())) {
        showUIError(w, *code);
        return;
    }
    if (!form_->saveFolderCheck()) return;
    if (!form_checks::serviceChosen(w, *form_)) return;
    // The ID must be present in the slice's object even though addProfileToDevice replaces it with
    // a fresh one.
    if (!qvDisplayObject->ProfileID || !qvDisplayObject->ProfileID->strValue) {
        QV_LOG_ERROR(QStringLiteral("ProfileID is nil."));
        return;
    }
    if (!form_checks::mailAddressKnown(w, *qvDisplayObject)) return;
    if (valueOf(qvDisplayObject->ApplicationID) == 411 && !form_checks::sharePointReady(configured)) {
        // The SharePoint Online hand-off adds only once its settings have been shown: they open.
        const QPointer<QVAddProfileWindowController> self(this);
        QTimer::singleShot(100, this, [self] {
            if (self && self->form_ && self->form_->folderPane)
                self->form_->folderPane->appSettingAction(true);
        });
        return;
    }
    // Remembered for the steps that follow asynchronously. isChangeTmpAddForNP keeps the same
    // answer for the network-folder path, which may come back here through
    // resumeAddAfterCredentials and then needs the same sender.
    bChangeAndSaveTemplate = sender == btnCancel_;
    isChangeTmpAddForNP = bChangeAndSaveTemplate;
    // For a network folder the scanner has to be asked first. The name check and the save then
    // follow in addStateReply and not here.
    if (valueOf(qvDisplayObject->Destination) == 4) {
        addCheckForNP();
        return;
    }
    if (sameNameCheck()) {
        // Kept in a member because the name offered in the question is the one addSameCallBack has
        // to store.
        newProfileName = profile_names::freeName(
            name, qvSelectProfiles, qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject)),
            nameOwners());
        const QPointer<QVAddProfileWindowController> self(this);
        showUIError(w, kUITypeSameName, {name, newProfileName}, [self](int answer) {
            if (self) self->addSameCallBack(answer);
        });
        return;
    }
    if (qvDisplayObject->SettingName) qvDisplayObject->SettingName->strValue = name;
    if (qvDisplayObject->Explanation && qvDisplayObject->Explanation->strValue)
        qvDisplayObject->Explanation->strValue =
            profile_names::trimmed(*qvDisplayObject->Explanation->strValue);
    const auto device = QVProfileCommon::selectedScanner(QVProfileCommon::currentState());
    if (!device) return;
    const QPointer<QVAddProfileWindowController> self(this);
    form_checks::afterArabicNotice(w, *device, [self] {
        if (self) self->addProfileToDevice();
    });
}

// ---- network-folder profiles --------------------------------------------------------------------

QRect QVAddProfileWindowController::npCoverFrame() const {
    QWidget* w = window();
    if (!w || !detailScrollView_ || !footerView_) return QRect();
    // Over the form column, from the top of the content to the footer.
    const QPoint at = detailScrollView_->mapTo(w, QPoint(0, 0));
    const int top = menuBarHeight();
    const int footerTop = footerView_->mapTo(w, QPoint(0, 0)).y();
    // With a menu bar of 24 and the footer starting at 624 the cover is 600 high. The floor of 0
    // guards against a window too low to leave any room.
    return QRect(at.x(), top, detailScrollView_->width(), std::max(0, footerTop - top));
}

// Switching on goes through updateCover, because the selection, the cover and a running save may
// still forbid Add. Switching off needs no such test.
void QVAddProfileWindowController::npSetCommandEnabled(bool on) {
    if (on) {
        updateCover();
        return;
    }
    btnAdd_->setEnabled(false);
    if (form_ && form_->uesAISwitch) form_->uesAISwitch->setProperty("isCoverViewShow", true);
}

void QVAddProfileWindowController::npSetWindowEnabled(bool on) {
    if (on) {
        if (coverViewForWnd_) coverViewForWnd_->hide();
        closable_ = true;
        return;
    }
    QWidget* w = window();
    if (!coverViewForWnd_) coverViewForWnd_ = new qv::dazu::QVCoverView(QRect());
    coverViewForWnd_->setObjectName(QStringLiteral("coverViewForWnd"));
    // A cover already showing on this window is left alone. Otherwise it is shown explicitly,
    // since setParent hides a widget.
    if (coverViewForWnd_->parentWidget() != w || coverViewForWnd_->isHidden()) {
        coverViewForWnd_->setParent(w);
        coverViewForWnd_->setGeometry(w ? w->rect() : QRect(0, 0, 800, 728));
        coverViewForWnd_->show();
        coverViewForWnd_->raise();
    }
    closable_ = false;
}

// While the window is covered for a scanner tool, activating the window brings a running Wi-Fi
// tool and then a running firmware tool forward again, the window staying covered.
void QVAddProfileWindowController::windowDidBecomeKey() {
    if (!coverViewForWnd_ || coverViewForWnd_->isHidden()) return;
    for (const qint64 tool : {qint64(1), qint64(2)}) {
        const auto program =
            qv::launch::Registry::shared().program(QVProfileCommon::helperBundleIdForNP(tool));
        const pid_t pid = program ? qv::launch::runningPid(*program) : 0;
        // A tool that is not registered or not running is passed over. When both run, the second
        // is activated last and so ends up in front.
        if (pid <= 0) continue;
        npSetWindowEnabled(false);
        if (const auto& activate = qv::dazu::QVProgressWndCtl::applicationActivator()) activate(pid);
    }
}

void QVAddProfileWindowController::npFocusUnderCover() {
    // The outline, Help and Cancel make the key loop while the form is covered.
    if (!outlineView_) return;
    outlineView_->setFocus(Qt::OtherFocusReason);
    QWidget::setTabOrder(outlineView_, btnHelp_);
    QWidget::setTabOrder(btnHelp_, btnCancel_);
}

bool QVAddProfileWindowController::hasSelectedTemplateRow() const {
    return outlineView_ && outlineView_->selectionModel() && outlineView_->selectionModel()->hasSelection();
}

void QVAddProfileWindowController::enableFirmLink() {
    if (coverViewForNP_) coverViewForNP_->linkClickForFirm->setEnabled(true);
}

void QVAddProfileWindowController::addEditWndStateUpdateForZQ() {
    if (form_ && qvDisplayObject)
        CommonFuncForEdit::addEditWndStateUpdateForNP(form_, *qvDisplayObject, QVProfileWndID::AddProfile);
}

void QVAddProfileWindowController::releaseCoverForZQ() {
    // The cover has to be hidden first, since updateCover enables Add only when it finds it so.
    np_->hide();
    updateCover();
}

void QVAddProfileWindowController::updateTemplateStateForNP(bool isHaveCancel, int deviceState) {
    npHaveCancel_ = isHaveCancel;
    np_->showState(deviceState);
}

void QVAddProfileWindowController::selectionStateReply(NPStateController::StateReply state) {
    // Ends the wait opened by doSelectionChange before anything can return, so an empty answer or
    // a lost selection does not leave it up.
    QVProfileIndicator::Shared(QVProfileWndID::AddProfile).closeIndicatorWindow();
    if (!state || !hasSelectedTemplateRow()) return;
    const auto [deviceState, wifiMode] = *state;
    npHaveCancel_ = !isSelectZQTem;
    np_->applyReply(deviceState, wifiMode);
    // Only a form left uncovered needs its key loop; under the cover npFocusUnderCover sets
    // another one.
    if (deviceState == 0 && coverViewForNP_->isHidden() && form_) form_->recalculateKeyLoop();
}

void QVAddProfileWindowController::addCheckForNP() {
    // This wait runs under the none window ID, apart from the AddProfile wait; addStateReply has
    // to close it under the same ID.
    QVProfileIndicator& indicator = QVProfileIndicator::Shared(QVProfileWndID::none);
    indicator.showIndicatorWindow(window());
    isSelectZQTem = false;
    if (!QVProfileCommon::selectedScanner(QVProfileCommon::currentState()) || !form_ || !qvDisplayObject) {
        indicator.closeIndicatorWindow();
        isChangeTmpAddForNP = false;
        return;
    }
    // The window's own copy takes the folder and the credentials; the slice's object stays.
    qvDisplayObject = qvDisplayObject->copy();
    // The folder information is copied separately, so that what setNetworkInfo writes into it
    // cannot reach the slice's object.
    if (qvDisplayObject->SNetworkFolderInfo)
        qvDisplayObject->SNetworkFolderInfo = qvDisplayObject->SNetworkFolderInfo->copy();
    QVProfileCommon::setNetworkInfo(QVProfileWndID::AddProfile,
                                    form_->txtFilePathForNP ? form_->txtFilePathForNP->text() : QString(),
                                    *qvDisplayObject);
    zq.isNeedShowDRMsgForZQ = false;
    np_->askState(curDevSerialNo, 0, [this](NPStateController::StateReply state) { addStateReply(state); });
}

void QVAddProfileWindowController::addStateReply(NPStateController::StateReply state) {
    QVProfileIndicator::Shared(QVProfileWndID::none).closeIndicatorWindow();
    // Without an answer the Add is given up, and so is the change of template it may have been
    // part of.
    if (!state) {
        isChangeTmpAddForNP = false;
        return;
    }
    if (!hasSelectedTemplateRow()) return;
    const auto [deviceState, wifiMode] = *state;
    if (deviceState != 0) {
        zq.isNeedShowDRMsgForZQ = wifiMode == 1;
        updateTemplateStateForNP(!isSelectZQTem, int(deviceState));
        return;
    }
    // Recorded before the cover question, which may return at once: with iNTPCoverViewShow at 1
    // the cover goes to state 5 and the Add does not continue.
    zq.iNTPOK = 1;
    if (zq.iNTPCoverViewShow == 1) {
        updateTemplateStateForNP(!isSelectZQTem, 5);
        return;
    }
    const auto& info = qvDisplayObject->SNetworkFolderInfo;
    // Credentials are asked for only when they are needed and nothing at all was given. An empty
    // user and password with UseDomain on and a domain filled in does not open the window, nor
    // does a user name without a password.
    if (info && !info->NotNeedAuthInfo && info->User.isEmpty() && info->Password.isEmpty() &&
        !(info->UseDomain && !info->Domain.isEmpty())) {
        // The credentials window opens over this window; its OK runs the Add again.
        np_->openNetworkInfoWindow();
        return;
    }
    if (form_)
        CommonFuncForEdit::addEditWndStateUpdateForNP(form_, *qvDisplayObject, QVProfileWndID::AddProfile);
    np_->hide();
    updateCover();
    // addProfileAction left for this path before its own name check, so the check is made here
    // with the same question and the same handler.
    if (sameNameCheck()) {
        const QString name =
            profile_names::trimmed(form_->txtProfileName ? form_->txtProfileName->text() : QString());
        newProfileName = profile_names::freeName(
            name, qvSelectProfiles, qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject)),
            nameOwners());
        const QPointer<QVAddProfileWindowController> self(this);
        showUIError(window(), kUITypeSameName, {name, newProfileName}, [self](int answer) {
            if (self) self->addSameCallBack(answer);
        });
        return;
    }
    addProfileToDevice();
}

void QVAddProfileWindowController::resumeAddAfterCredentials() {
    // The window is uncovered first, then the whole Add runs again from its first check, this time
    // with the credentials in place.
    npSetWindowEnabled(true);
    addProfileAction(isChangeTmpAddForNP ? btnCancel_ : btnAdd_);
}

bool QVAddProfileWindowController::sameNameCheck() const {
    // With no form or no object there is no name to compare, which counts as not taken.
    if (!form_ || !qvDisplayObject) return false;
    const QString name =
        profile_names::trimmed(form_->txtProfileName ? form_->txtProfileName->text() : QString());
    // Without common settings every name of the scanner counts.
    return profile_names::nameTaken(name, qvSelectProfiles,
                                    qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject)),
                                    nameOwners(), QString(), true);
}

void QVAddProfileWindowController::addSameCallBack(int response) {
    // Only the first button accepts the proposed name. After any other answer the pending change
    // of template is dropped too, so a later save is not mistaken for part of it.
    if (response != settingform::kFirstButton || !qvDisplayObject) {
        bChangeAndSaveTemplate = false;
        return;
    }
    if (!qvDisplayObject->SettingName) qvDisplayObject->SettingName = ControlPtr::create();
    qvDisplayObject->SettingName->strValue = newProfileName;
    if (qvDisplayObject->Explanation && qvDisplayObject->Explanation->strValue)
        qvDisplayObject->Explanation->strValue =
            profile_names::trimmed(*qvDisplayObject->Explanation->strValue);
    addProfileToDevice();
}

void QVAddProfileWindowController::addProfileToDevice() {
    const StateTree state = QVProfileCommon::currentState();
    const auto common = QVProfileCommon::getCommonState(state);
    const auto device =
        common ? deviceFrom(common->value(QLatin1String(COMMON_KEY_SELECTDEVICE))) : std::nullopt;
    const auto devices =
        common ? devicesFrom(common->value(QLatin1String(COMMON_KEY_DEVICES))) : std::nullopt;
    if (!device || !devices) {
        QV_LOG_ERROR(QStringLiteral("addProfileToDevice error!"));
        bChangeAndSaveTemplate = false;
        return;
    }
    NSProfileMethods& rules = NSProfileMethods::shared();
    const QVDestination kind = NSProfileMethods::distinguishProfileType(*qvDisplayObject);
    const bool cloudKind =
        kind == QVDestination::Destination_Service || kind == QVDestination::Destination_QVCloud;
    if (cloudKind) {
        // Profiles that the maker's cloud keeps are stored there first; that service is not reachable
        // from this program.
        settingform::showPlainAlert(window(), "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
        bChangeAndSaveTemplate = false;
        return;
    }

    // A settings folder of its own, made now and removed again when the save does not go through.
    pendingSettingsFolder.clear();
    // A folder is made only when the control holds an empty string. A missing control or value, or
    // a name already there, leaves the setting alone.
    if (qvDisplayObject->AppSettingsFolder && qvDisplayObject->AppSettingsFolder->strValue &&
        qvDisplayObject->AppSettingsFolder->strValue->isEmpty()) {
        const auto all = profilesFrom(common->value(QLatin1String(COMMON_KEY_PROFILES)));
        const auto settings = QVProfileCommon::getCommonData(state);
        if (all && settings) {
            QVariantList dicts;
            for (const QVProfile& p : *all)
                dicts << p.toDict();
            const QString path = qv::config::QVMonitorConfigController::getUnusedAppSettingsFolder(
                dicts, settings->UserID, true);
            // The full path is kept for dropPendingFolder, while the profile stores just the
            // folder's last name: a path ending in Settings/7 is stored as 7.
            pendingSettingsFolder = path;
            qvDisplayObject->AppSettingsFolder->strValue =
                path.isEmpty() ? QString() : QFileInfo(path).fileName();
        }
    }

    if (!qvDisplayObject->ProfileID) qvDisplayObject->ProfileID = ControlPtr::create();
    // A new ID at every attempt, so two profiles made from the same template never share the
    // template's.
    qvDisplayObject->ProfileID->strValue = newProfileID();
    // Starts from the template's profile, so the fields the display object does not cover keep
    // their template values. The user's data go in after the conversion, so they have the last
    // word.
    QVProfile profile = qvProfile;
    rules.DisplayObject2ProfileST(*qvDisplayObject, profile);
    if (const auto settings = QVProfileCommon::getCommonData(state)) {
        profile.UserName = settings->UserName;
        profile.UserID = settings->UserID;
        profile.UserColor = settings->UserColor;
    }

    // Two lists grow by the same profile: all goes to the daemon as the complete store, mineList
    // becomes the selected scanner's own list.
    QList<QVProfile> all = qvAllProfiles;
    all << profile;
    QList<QVProfile> mineList = qvSelectProfiles;
    mineList << profile;
    QVDevice selected = *device;
    if (selected.DeviceMode == 2 || selected.DeviceMode == 3)
        mineList = sortProfile(mineList, CreatedByUser([](const QString& user, qint64 destination) {
                                   QVProfile p;
                                   p.UserID = user;
                                   p.Destination = destination;
                                   return mine(p);
                               }));
    // The scanner's entries are rebuilt from scratch in the order of mineList, so the sorting
    // above is the order the scanner gets.
    selected.Profiles.clear();
    for (const QVProfile& p : mineList) {
        QVProfileSimple entry;
        entry.ID = p.ProfileID;
        entry.LCDDisplay = 1;
        selected.Profiles << entry;
    }
    // A Raven, Robin or Plover takes the new profile as its current one only when it fits the mode
    // the scanner area is in.
    bool makeCurrent = true;
    if (selected.DeviceType == 16 || selected.DeviceType == 32 || selected.DeviceType == 50) {
        // An unknown mode of -1 is not CloudMode and is treated as local. In cloud mode a Folder
        // or SharedFolder profile leaves CurrentProfileID as it was, though the profile itself is
        // still added.
        const bool cloudMode = addWindowScanMode() == qint64(ScanMode::CloudMode);
        makeCurrent = cloudMode ? kind != QVDestination::Destination_Folder &&
                                      kind != QVDestination::Destination_SharedFolder
                                : kind != QVDestination::Destination_QVCloud;
    }
    if (makeCurrent) selected.CurrentProfileID = profile.ProfileID;
    QList<QVDevice> list = *devices;
    // The list is a copy of the state's; the entry with the same serial number is replaced, so the
    // daemon gets the new profile list along with the other scanners unchanged.
    for (QVDevice& d : list)
        if (d.DeviceSerialNo == selected.DeviceSerialNo) d = selected;

    if (form_) form_->createUserFolder(valueOf(qvDisplayObject->NotRegisterToDazu));
    // From here until saveReply, Add is disabled and requestRow refuses picks, so the selected row
    // stays the one being saved.
    saving_ = true;
    updateCover();
    QVProfileIndicator::Shared(QVProfileWndID::AddProfile).showIndicatorWindow(window());
    const std::shared_ptr<ReplyInbox> inbox = inbox_;
    const bool forNP = kind == QVDestination::Destination_NetworkFolder;
    const QString serial = selected.DeviceSerialNo;
    const std::optional<QVProfile> carried = selected.DeviceType == 51 || selected.DeviceType == 52
                                                 ? std::optional<QVProfile>(profile)
                                                 : std::nullopt;
    // The operation log compares the new profile with the template's profile as the form first showed it.
    QVProfile before = qvProfile;
    if (qvDisplayObjectCopy) rules.DisplayObject2ProfileST(*qvDisplayObjectCopy, before);
    // mineList already contains the new profile, so with three own profiles before, this is 4.
    const qint64 ownCount = std::count_if(mineList.begin(), mineList.end(), mine);
    // Both callbacks only post to the inbox; window and store are touched later on the GUI thread.
    // The values they need are captured by copy, as this method will have returned.
    QVTaskController::shared().XPCProfileSaveAll(
        all, list, profile.ProfileID, qint64(forNP ? 1 : 0), qint64(1),
        [this, inbox, all, mineList, serial, profile, carried, forNP, before, ownCount,
         selected](qint64 code) {
            postReply(inbox, [this, code, all, mineList, serial, profile, carried, forNP, before, ownCount,
                              selected] {
                // A network-folder profile is logged once the daemon has taken it.
                if (code == 0 && forNP) writeAddUsageLog(before, profile, ownCount, selected);
                // The scanner's current profile follows only a save the daemon took.
                if (code == 0)
                    QVTaskController::shared().XPCDeviceProfileChange(
                        serial, profile.ProfileID, carried,
                        [](qint64 c) {
                            QV_LOG_ERROR(QStringLiteral("profile sync to scanView. errorCode = [%1]").arg(c));
                        },
                        [](const QVXPCError& e) {
                            QV_LOG_ERROR(QStringLiteral("profile sync to scanView failed: %1 (%2)")
                                             .arg(e.localizedFailureReason)
                                             .arg(e.code));
                        });
                // Runs last, because on success it starts the reload or the change of template,
                // and either replaces the state the steps above work from.
                saveReply(code, all, mineList);
            });
        },
        [this, inbox](const QVXPCError& error) {
            const qint64 code = qint64(error.code);
            // An error that carries code 0 becomes -1, or saveReply would take it for a success.
            postReply(inbox, [this, code] { saveReply(code == 0 ? -1 : code, {}, {}); });
        });
    // Profiles of the other kinds are logged at once, without waiting for the daemon's answer.
    if (!forNP) writeAddUsageLog(before, profile, ownCount, selected);
}

void QVAddProfileWindowController::writeAddUsageLog(const QVProfile& before, const QVProfile& added,
                                                    qint64 ownCount, const QVDevice& device) {
    // The counts before and after are ownCount - 1 and ownCount, 3 and 4 in a case where the user
    // had three. A usageLog that has been set takes the place of the shared sink.
    profile_log::logProfileChange(usageLog ? *usageLog : InfoGatherProfileLogSink::shared(),
                                  QVProfileCommon::currentState(), profile_log::opAdd, ownCount - 1, ownCount,
                                  before, added, device, false, NSProfileMethods::shared().isShowAIControl(),
                                  QDateTime::currentDateTime());
}

void QVAddProfileWindowController::dropPendingFolder() {
    // The test matters: QDir with an empty path means the working directory, and removing that
    // recursively would delete files that have nothing to do with the profile.
    if (pendingSettingsFolder.isEmpty()) return;
    QDir(pendingSettingsFolder).removeRecursively();
    pendingSettingsFolder.clear();
}

void QVAddProfileWindowController::saveReply(qint64 code, const QList<QVProfile>& all,
                                             const QList<QVProfile>& mineList) {
    // Cleared before updateCover runs below, since updateCover keeps Add disabled while it is set.
    saving_ = false;
    if (code != 0) {
        dropPendingFolder();
        QVProfileIndicator::Shared(QVProfileWndID::AddProfile).closeIndicatorWindow();
        bChangeAndSaveTemplate = false;
        updateCover();
        // Three stages: 16 has its own message, 25 and 4121 share the version alert, and
        // everything else is offered to showManagerErrorAlert. Only if that declines does the
        // general save error appear and a log line get written.
        if (code == 16) {
            showUIError(window(), kUIDeviceInUseForAdd);
        } else if (code == 25 || code == 4121) {
            settingform::showVersionAlert(window());
        } else if (!settingform::showManagerErrorAlert(window(), code, {})) {
            QV_LOG_ERROR(QStringLiteral("the new profile was not saved: %1").arg(code));
            settingform::showPlainAlert(window(), "IDS_MSG_CONFIGSAVEERR");
        }
        return;
    }
    // The folder now belongs to the saved profile. Only the path is forgotten, so a later failure
    // cannot delete it.
    pendingSettingsFolder.clear();
    // The current row is still the old template, the one just saved; selectItem holds the next.
    // bChangeAndSaveTemplate and the wait stay on, because applyState ends both when the new slice
    // arrives.
    if (bChangeAndSaveTemplate && selectItem.isValid()) {
        // Saved from the template-change question: go on with the picked template.
        if (const auto t = templateAt(outlineView_->currentIndex()))
            dispatch(AddEditBaseAction::addActionCreator().changeAndSaveTemplate(*t, all, mineList),
                     "changeAndSaveTemplate");
        return;
    }
    // A plain add, or a picked row that has become invalid: the reload closes the window and
    // brings up the fresh state.
    bChangeAndSaveTemplate = false;
    reloadCommonState();
}

void QVAddProfileWindowController::dispatch(const qv::redux::ActionPtr& action, const char* operation) {
    ProfileStore::dispatchLogged(action, QLatin1String(operation));
}

} // namespace qv::profiles
