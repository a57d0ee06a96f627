/*
 * Runs a main window that can be blocked while outside programs work. Reasons for blocking gather
 * in one set, reasons_; while it holds something and the window is on screen, an invisible sheet
 * with an input shield lies over the content, and the cover comes down once the set is empty.
 * Notifications, waits for outside applications and ended processes add or remove reasons, while
 * show and restore events raise a cover that was postponed. The same controller keeps the window
 * frame across starts, feeds the preview panel from the selected records and passes menu commands
 * on to the panes. Calls to the surroundings go through the Services callbacks, which are tested
 * for being empty before use.
 */
#include "dazu/mainwindow/QVHMainWndCtl.h"
#include "dazu/meta/QVHTagInfoViewCtl.h"

#include "dazu/mainwindow/QVHFolderListViewCtl.h"
#include "dazu/mainwindow/QVHNoticeActionCreator.h"

#include "HomeEnvironment.h"
#include "MainMenu.h"
#include "MainMenuController.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/BundleIds.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/QVCoverView.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/TutorialWindow/QVTutorialConfig.h"
#include "dazu/common/TutorialWindow/QVTutorialGuideView.h"
#include "dazu/contentlist/QVHContentCommands.h"
#include "dazu/contentlist/QVHFileListViewCtl.h"
#include "dazu/contentlist/QVHListViewDeletion.h"
#include "dazu/contentlist/QVHSendToApps.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/Assert.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/BusTerminations.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include <cstdio>
#include <optional>

namespace qv::dazu {

namespace N = MainWndNotification;
namespace D = MainWndDefaultsKey;
namespace IK = qv::db::ItemKey;

namespace {

// The reason setEnable adds and removes. It has neither the "process:" nor the "wait:" prefix, so
// the three kinds of reason cannot collide in reasons_.
constexpr char kEnableReason[] = "setEnable";

// Runs `work` now on the GUI thread, else on the main queue.
void onGuiThread(std::function<void()> work) {
    // On the GUI thread the work is finished before the caller goes on; from another thread it is
    // merely queued, so the caller must not count on its effect yet.
    if (qv::isMainThread())
        work();
    else
        qv::mainQueueAsync(std::move(work));
}

Defaults* defaults() {
    return Defaults::standard();
}

QString key(const char* name) {
    return QString::fromLatin1(name);
}

std::optional<QString> stringOf(const QVariantMap& map, const QString& name) {
    const QVariant v = map.value(name);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// Builds the key for a running program, so pid 4711 gives "process:4711". addCover inserts it and
// noteApplicationTerminated removes it, so both must come through here to match.
QString processReason(pid_t pid) {
    return QStringLiteral("process:%1").arg(pid);
}

// The frame as stored: a property list of x, y, width and height.
QByteArray frameData(const QRect& frame) {
    // These four names are the ones frameOf reads back; changing one on one side alone makes every
    // stored frame unreadable.
    return plist::toPlistData(QVariantMap{{QStringLiteral("x"), frame.x()},
                                          {QStringLiteral("y"), frame.y()},
                                          {QStringLiteral("width"), frame.width()},
                                          {QStringLiteral("height"), frame.height()}},
                              plist::Format::Binary);
}

// Decodes what frameData wrote, all or nothing: a wrong type, a missing number or an impossible
// size gives no frame, and the window then falls back to the centred default.
std::optional<QRect> frameOf(const QVariant& stored) {
    if (stored.typeId() != QMetaType::QByteArray) return std::nullopt;
    const QVariant root = plist::fromPlistData(stored.toByteArray());
    if (root.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = root.toMap();
    int v[4];
    const char* names[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const QVariant n = map.value(QString::fromLatin1(names[i]));
        if (!plist::variantIsPlainNumber(n)) return std::nullopt;
        const double d = n.toDouble();
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too. The bounds also keep qRound within the range of int.
        if (!(d > -1e6 && d < 1e6)) return std::nullopt;
        v[i] = qRound(d);
    }
    // Negative positions are valid, as on a screen left of the primary one, but an empty or
    // negative size is not.
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

// A localised format with one argument in place of its first placeholder.
QString formatted(QString format, const QString& argument) {
    // Placeholders are tried in the order of this list, not by their place in the text: with both
    // "%d" and "%@" present, "%@" is replaced even if it comes later. One occurrence is replaced
    // and the result is not searched again, so a file title that itself contains "%d" stays
    // intact.
    for (const char* placeholder : {"%@", "%d", "%ld", "%1"}) {
        const qsizetype at = format.indexOf(QLatin1String(placeholder));
        if (at >= 0) return format.replace(at, qsizetype(qstrlen(placeholder)), argument);
    }
    return format;
}

} // namespace

// Hands out a reference to one static value, so writing through it changes which program addCover
// ties the cover to and which ending noteApplicationTerminated accepts. It is empty until
// something assigns it.
std::optional<pid_t>& appProcessIdentifier() {
    static std::optional<pid_t> pid;
    return pid;
}

namespace {

// The entry under `name`, read in place; none when absent.
const QVariant* entryOf(const QVariantMap& map, const QString& name) {
    // The pointer refers into the map itself and is good only as long as the map lives and is not
    // modified.
    const auto it = map.constFind(name);
    return it == map.constEnd() ? nullptr : &*it;
}

// The dictionary a value holds, read in place; none for any other value.
const QVariantMap* mapIn(const QVariant& v) {
    // The cast is valid only because the type id is compared first; constData carries no type of
    // its own.
    return v.typeId() == QMetaType::QVariantMap ? static_cast<const QVariantMap*>(v.constData()) : nullptr;
}

// Takes null so that the result of entryOf can be passed straight in; an absent entry and one that
// is not a string both come out as null.
const QString* textIn(const QVariant* v) {
    return v && v->typeId() == QMetaType::QString ? static_cast<const QString*>(v->constData()) : nullptr;
}

} // namespace

// Turns the selected records into preview items in their order. A record of type 3 with a document
// list gives one item per usable document, each under the collection's title: a collection "Trip"
// with three full paths gives three items named "Trip". Other records give at most one item,
// through filePath. Records without a title or a path are skipped silently, so the result can be
// shorter than the selection.
QList<QVHPreviewItem>
previewItemsOf(const QVariantList& arrFileInfoItems,
               const std::function<std::optional<QString>(const QString&)>& resolveBookmark,
               const std::function<std::optional<QString>(const QVariantMap&)>& filePath) {
    // Static, so the key strings are built once and not on each selection change.
    static const QString fileTypeKey = IK::fileTypeKey.key(), documentsKey = QStringLiteral("documents"),
                         titleKey = IK::titleKey.key(), fullPathKey = IK::fullPathKey.key(),
                         bookmarkPathKey = IK::bookmarkPathKey.key();
    // Rebuilt on every selection change: the records are read in place, never copied.
    QList<QVHPreviewItem> items;
    items.reserve(arrFileInfoItems.size());
    for (const QVariant& entry : arrFileInfoItems) {
        const QVariantMap* content = mapIn(entry);
        if (!content) continue;
        const QVariant* type = entryOf(*content, fileTypeKey);
        // Only a collection's pages are looked for.
        const bool collection = type && plist::variantIsInteger(*type) && type->toLongLong() == 3;
        // A type 3 record whose documents entry is absent or not a list is handled like a single
        // file further down.
        const QVariant* documents = collection ? entryOf(*content, documentsKey) : nullptr;
        if (documents && documents->typeId() == QMetaType::QVariantList) {
            const QString* title = textIn(entryOf(*content, titleKey));
            for (const QVariant& d : *static_cast<const QVariantList*>(documents->constData())) {
                const QVariantMap* document = mapIn(d);
                if (!document) continue;
                // A full path wins over a bookmark. A document with a full path but no collection
                // title is dropped here; its bookmark is not tried.
                if (const QString* path = textIn(entryOf(*document, fullPathKey))) {
                    if (title) items.append({*path, *title});
                    continue;
                }
                const QString* bookmark = textIn(entryOf(*document, bookmarkPathKey));
                if (!bookmark || !resolveBookmark || !title) continue;
                if (const auto path = resolveBookmark(*bookmark)) items.append({*path, *title});
            }
            // A collection with a document list ends here even if none of its documents gave an
            // item, so it never reaches the single-file lookup.
            continue;
        }
        const QString* title = textIn(entryOf(*content, titleKey));
        if (!title) continue;
        if (const std::optional<QString> path = filePath ? filePath(*content) : std::nullopt)
            items.append({*path, *title});
    }
    return items;
}

// ---- the cover ----

QVHCoverSheet::QVHCoverSheet(QWidget* window)
    : QDialog(window, Qt::Widget), shield_(new QVInputCover(QRect(), window)) {
    // Qt::Widget makes this dialog an embedded child rather than a window of its own. The shield
    // is a child of the window, not of the sheet, so it can span the content although the sheet
    // measures 0 by 0.
    setObjectName(QStringLiteral("subCoverWindow"));
    // The sheet checks leave this one out: it shows nothing.
    setProperty("qvInvisibleSheet", true);
    setAttribute(Qt::WA_NoSystemBackground);
    // The sheet takes no mouse input itself; blocking is left to the shield.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    shield_->setObjectName(QStringLiteral("subCoverShield"));
    shield_->hide();
    hide();
}

// Ties the shield to the sheet's visibility, so whoever shows or hides the sheet need not know
// about the shield. takeCoverDown relies on this: hiding the sheet gives the window its input
// back.
bool QVHCoverSheet::event(QEvent* event) {
    // The shield over the whole window takes its input, menus and shortcuts included, while the
    // sheet is up.
    if (event->type() == QEvent::Show && shield_ && parentWidget()) {
        shield_->setGeometry(parentWidget()->rect());
        shield_->show();
        // Siblings created or raised since the shield was made would otherwise lie above it and
        // still take input.
        shield_->raise();
    }
    if (event->type() == QEvent::Hide && shield_) shield_->hide();
    return QDialog::event(event);
}

// Called from the window's resizeEvent, so a window that grows while covered gets no uncovered
// strip at its edge.
void QVHCoverSheet::fit() {
    if (shield_ && parentWidget()) shield_->setGeometry(parentWidget()->rect());
}

// ---- services ----

QVHMainWndCtl::Services QVHMainWndCtl::defaultServices() {
    // Fills the slots that have a standard implementation. Slots not set here keep what Services
    // gives them, which is why callers test a slot before calling it.
    Services s;
    // Without a localizer the key itself becomes the text, so a label is never blank for that
    // reason.
    s.localize = [](const QString& k) { return routesLocalizer() ? routesLocalizer()(k) : k; };
    s.tutorialRunning = [] { return QVTutorialConfig::shareInstance()->readTutorial_tutorialSwitch(); };
    s.closeTutorial = [](int kind) {
        QVTutorialGuideView::getSharedInstance()->closeTutorial(static_cast<TutorialCloseType>(kind));
    };
    s.tutorialFindsDevices = [] { return QVTutorialGuideView::getDevicesByDazuSettingPlist() > 0; };
    // The timer is bound to the application and not to the window, so a task can run after the
    // window is gone and must check for that itself.
    s.runAfter = [](int ms, std::function<void()> task) { QTimer::singleShot(ms, qApp, std::move(task)); };
    s.openUpdateBrowser = [] { openUpdateBrowser(); };
    s.isShowAIControl = [] {
        const auto& shows = QVTutorialGuideView::showAIControl();
        return shows && shows();
    };
    s.sendMessageToWatcher = [](const QVariantMap& message) {
        qvCommunicateClient().sendMessageToWatcher(message);
    };
    s.noticeLoadAction = [] { return QVHNoticeActionCreator::loadInitState(); };
    s.dispatch = [](const redux::ActionPtr& action) { return app::dispatchToMainStore(action); };
    s.convertAppProcessIdentifier = []() -> std::optional<pid_t> {
        // A pid of 0 or less means no converter is running; as an empty optional it cannot match
        // the pid of an ended program.
        const pid_t pid = app::MainMenuController::convertAppProcessIdentifier();
        return pid > 0 ? std::optional<pid_t>(pid) : std::nullopt;
    };
    s.filePath = [](const QVariantMap& data) { return contentFilePath(data); };
    s.resolveBookmark = [](const QString& path) { return getFileFromBookmark(path); };
    s.modifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    s.activateApplication = [] {
        if (QWidget* w = findContentMainWindow()) w->activateWindow();
    };
    return s;
}

// ---- life cycle ----

QVHMainWndCtl::QVHMainWndCtl(Services services, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("QVHMainWnd"));
    setProperty(kWindowControllerProperty, QLatin1String(kMainWindowController));
    setAttribute(Qt::WA_QuitOnClose, true);
    setMinimumSize(640, 480);
    // Created early because resizeEvent and the cover methods use the sheet without a null check.
    subCoverWindow_ = new QVHCoverSheet(this);
    app::buildMainMenu(menuBar());

    auto* view = new QVHMainViewCtl(this);
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    auto* background = new QVHMainWndBackgroundView(view);
    viewLayout->addWidget(background);
    auto* layout = new QVBoxLayout(background);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar's place at the top; the split views below it.
    auto* toolbar = new QWidget(background);
    toolbar->setObjectName(QStringLiteral("toolbarArea"));
    // willPositionSheet shifts sheets by this same constant, so they open just below the toolbar.
    toolbar->setFixedHeight(int(MainWndLayout::toolBarViewDefaultHeight));
    layout->addWidget(toolbar);
    content_ = services_.makeContent ? services_.makeContent(this) : new QVHFolderListAndDataSplitViewCtl;
    // A makeContent callback may return null; the window then has the toolbar area alone.
    if (content_) layout->addWidget(content_, 1);
    setCentralWidget(view);

    // Notifications can be posted from other threads, so each observer moves to the GUI thread
    // before touching the window. The QPointer is tested there and not at posting time, because a
    // queued call can run after the window has been destroyed. The tokens are kept for the
    // destructor.
    auto& centre = NotificationCenter::defaultCenter();
    QPointer<QVHMainWndCtl> self(this);
    auto onMain = [self](std::function<void(QVHMainWndCtl*)> f) {
        return [self, f](const Notification& n) {
            Q_UNUSED(n);
            onGuiThread([self, f] {
                if (self) f(self);
            });
        };
    };
    observers_.push_back(centre.addObserver(key(N::OpenTogglePreviewPanel), nullptr,
                                            onMain([](QVHMainWndCtl* c) { c->openQLPreview(); })));
    observers_.push_back(
        centre.addObserver(key(N::UpdateTogglePreviewPanel), nullptr, [self](const Notification& n) {
            // The payload is copied out before the hop, so the queued call does not depend on the
            // notification still existing.
            const QVariant object = n.userInfo.value(key(N::object));
            onGuiThread([self, object] {
                if (self) self->updateQLPreview(object);
            });
        }));
    observers_.push_back(
        centre.addObserver(key(N::AppDidLaunchNotification), nullptr, [self](const Notification& n) {
            onGuiThread([self, n] {
                if (self) self->addCover(n);
            });
        }));

    // Programs of the suite that others started are seen ending on the bus; those the launchers
    // started are watched directly (watchProgram) and not reported twice.
    busEnds_ = new qv::launch::BusTerminations(this);
    connect(busEnds_, &qv::launch::BusTerminations::terminated, this,
            [this](pid_t pid, const QString& bundleId) {
                // Keeps one ending from being handled twice. A pid still in watched_ will be
                // reported by its own watcher; one in endedWatched_ already has been. Taking the
                // entry out as it is matched lets a later program that gets the same pid be
                // noticed again.
                if (watched_.count(pid) || endedWatched_.remove(pid)) return;
                noteApplicationTerminated(QVariantMap{{key(N::NSApplicationBundleIdentifier), bundleId},
                                                      {key(N::NSApplicationProcessIdentifier), qint64(pid)}});
            });
    setUpMainWindowFrameByDefault();
    setWindowTitle(text("IDS_Default_Window_Name"));
    // Queued, so the title is rebuilt after the code that changed the setting has returned.
    connect(
        defaults(), &Defaults::valueChanged, this,
        [this](const QString& name) {
            if (name == QLatin1String(D::mainWindowTitleKey)) setMainWindowTitle();
        },
        Qt::QueuedConnection);
    // The content list's wait for an outside application takes input away from this window.
    ExtAppServices ext = extAppServices();
    // The callbacks are stored outside this window and may be called after it has gone, hence the
    // guarded pointer. The current services are read, changed and written back, so slots not
    // touched here keep their earlier values.
    QPointer<QVHMainWndCtl> window(this);
    ext.beginDisable = [window](const QString& token) {
        if (window) window->beginDisable(token);
    };
    ext.endDisable = [window](const QString& token) {
        if (window) window->endDisable(token);
    };
    // The File menu's Send To carries the applications that take the selection: filled each time the
    // menu is checked, an item sends the selection to its application.
    if (QAction* sendTo = app::menuItem(menuBar(), QStringLiteral("2/2"))) {
        // Owned by the window, since setMenu does not take ownership of the menu.
        auto* applications = new QMenu(this);
        applications->setObjectName(QStringLiteral("extAppMenu"));
        sendTo->setMenu(applications);
        connect(applications, &QMenu::triggered, this,
                [](QAction* item) { QVHListViewDeletion::extAppMenuClick(item); });
        // Yields null once the menu has been destroyed, rather than a dangling pointer.
        ext.extAppMenu = [menu = QPointer<QMenu>(applications)] { return menu.data(); };
    }
    setExtAppServices(std::move(ext));
    // The content views' re-recognition command opens this window's dialog.
    QVHContentCommandServices commands = contentCommandServices();
    commands.reRecognition = QVHFileListCommonCtl::reRecognition;
    // The add-tag item follows the tag pane's add token.
    commands.isCanbeAdd = [] { return QVHTagInfoViewCtl::isCanbeAdd; };
    setContentCommandServices(std::move(commands));
}

QVHMainWndCtl::~QVHMainWndCtl() {
    // The notification centre is shared and outlives this window, so the registrations must be
    // taken back by hand.
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    // previewPanel_ is set while this window is the panel's data source and delegate, so the panel
    // leaves the screen before its source disappears.
    if (previewPanel_) previewPanel_->orderOut();
}

// Without a localizer the key itself is returned, so the caller gets something to show in either
// case.
QString QVHMainWndCtl::text(const char* k) const {
    const QString name = QString::fromLatin1(k);
    return services_.localize ? services_.localize(name) : name;
}

// Qt still calls a minimised window visible, hence the second test. The cover is put up only when
// both hold.
bool QVHMainWndCtl::isWindowShown() const {
    return isVisible() && !isMinimized();
}

// ---- frame ----

void QVHMainWndCtl::setUpMainWindowFrameByDefault() {
    // The flag has three states. Absent, as on a first start, gives the centred default size. True
    // does the same and also resets the sidebar width. False means a frame was saved, which is
    // used if it can be decoded.
    const QVariant flag = defaults()->value(key(D::isSetMainWindowDefaultFrame));
    const QSize size(int(MainWndLayout::mainWindowDefaultWidth), int(MainWndLayout::mainWindowDefaultHeight));
    auto centred = [&] {
        QRect frame(QPoint(0, 0), size);
        // The available area leaves out task bars and docks. Without a screen the frame stays at
        // the origin.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            frame.moveCenter(screen->availableGeometry().center());
        setGeometry(frame);
    };
    if (flag.typeId() == QMetaType::Bool && flag.toBool()) {
        centred();
        defaults()->setValue(key(D::sidebarViewWidth), MainWndLayout::sidebarViewDefaultWidth);
        return;
    }
    if (flag.typeId() == QMetaType::Bool) {
        if (const auto frame = frameOf(defaults()->value(key(D::mainWindowFrameKey)))) {
            setGeometry(*frame);
            return;
        }
    }
    centred();
}

// Decides what the next start will find: the frame as it is, the flag asking for the default size,
// or, when the window fills the screen, whatever was stored before.
void QVHMainWndCtl::saveMainWindowFrame() {
    const QRect frame = isFullScreen() ? QRect() : geometry();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Closed in full screen: the frame from before full screen stays.
        if (isFullScreen() || screen->geometry() == frame) return;
        const QRect visible = screen->availableGeometry();
        // A frame below the minimum or larger than the available area is not stored; the flag asks
        // for the default size instead. With 1920 by 1040 available, a window 2000 wide sets the
        // flag. A frame stored earlier stays in place but is not read while the flag is true.
        if (minimumWidth() > frame.width() || minimumHeight() > frame.height() ||
            frame.width() > visible.width() || frame.height() > visible.height()) {
            defaults()->setValue(key(D::isSetMainWindowDefaultFrame), true);
            return;
        }
    }
    // Flag and frame go in together, because a false flag tells the next start to read the frame.
    defaults()->setValues(
        {{key(D::isSetMainWindowDefaultFrame), false}, {key(D::mainWindowFrameKey), frameData(frame)}});
}

// changeEvent calls this once the state has already changed, so geometry() may be the full-screen
// one; normalFrame_ holds the last frame from before and is preferred. saveMainWindowFrame leaves
// the stored frame alone when closing in full screen, so the value written here is the one that
// survives.
void QVHMainWndCtl::windowWillEnterFullScreen() {
    defaults()->setValue(key(D::mainWindowFrameKey),
                         frameData(normalFrame_.isValid() ? normalFrame_ : geometry()));
}

// Leaving full screen reloads the notice state through the store. A missing callback or action
// ends it quietly; a refused dispatch is only printed.
void QVHMainWndCtl::windowWillExitFullScreen() {
    const redux::ActionPtr action = services_.noticeLoadAction ? services_.noticeLoadAction() : nullptr;
    if (!action || !services_.dispatch) return;
    if (!services_.dispatch(action)) {
        std::printf("Failed to dispatch!\n");
        std::fflush(stdout);
    }
}

// A stored "home" gives the default name followed by " - [home] ", trailing space included. Any
// value that is not a string gives the plain name.
void QVHMainWndCtl::setMainWindowTitle() {
    const QVariant stored = defaults()->value(key(D::mainWindowTitleKey));
    const QString name = text("IDS_Default_Window_Name");
    if (stored.typeId() == QMetaType::QString)
        setWindowTitle(name + QStringLiteral(" - [") + stored.toString() + QStringLiteral("] "));
    else
        setWindowTitle(name);
}

QRect QVHMainWndCtl::willPositionSheet(const QRect& proposed) const {
    // Our y grows downwards: lowering the sheet below the toolbar moves it down.
    return proposed.translated(0, int(MainWndLayout::toolBarViewDefaultHeight));
}

// ---- cover ----

void QVHMainWndCtl::addReason(const QString& reason) {
    // Reasons form a set, not a count: adding one twice and removing it once clears it. Different
    // reasons hold the cover independently.
    reasons_.insert(reason);
    _isEnable = false;
    applyCover();
}

// Removing a reason that is not there does no harm; the state is worked out afresh from what
// remains.
void QVHMainWndCtl::removeReason(const QString& reason) {
    reasons_.remove(reason);
    _isEnable = reasons_.isEmpty();
    applyCover();
}

// Brings the screen in line with reasons_ and can be called at any time, since both halves return
// early when there is nothing to change. For a hidden or minimised window the reasons are kept,
// and the call is repeated when it is shown or restored.
void QVHMainWndCtl::applyCover() {
    if (reasons_.isEmpty())
        takeCoverDown();
    else if (isWindowShown())
        putCoverUp();
}

void QVHMainWndCtl::putCoverUp() {
    if (_bIsCovering) return;
    qv::appkit::SheetRegistry::shared().beginSheet(this, subCoverWindow_);
    // The close button stays; minimising and full screen go while covered.
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // Changing window flags hides a visible window in Qt, so it has to be shown again.
    if (!isVisible()) show();
    _bIsCovering = true;
}

void QVHMainWndCtl::takeCoverDown() {
    if (!_bIsCovering) return;
    if (isActiveWindow()) activateWindow();
    subCoverWindow_->hide();
    // Remembered before the flags change, because that change hides the window. A window that was
    // already hidden must not pop up just because its cover ends.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    if (shown && !isVisible()) show();
    _bIsCovering = false;
}

// Controls a single reason, so setEnable(true) uncovers the window only if no process or wait
// reason remains. On a hidden or minimised window setEnable(false) is ignored entirely, and
// setEnable(true) acts only if this reason is present.
void QVHMainWndCtl::setEnable(bool bEnable) {
    QV_ASSERT_GUI_THREAD();
    // Hidden or minimised: nothing is covered, but an existing cover still comes down.
    if (!isWindowShown() && (!bEnable || !reasons_.contains(QLatin1String(kEnableReason)))) return;
    _enable = bEnable;
    if (bEnable)
        removeReason(QLatin1String(kEnableReason));
    else
        addReason(QLatin1String(kEnableReason));
}

// Each token is a reason of its own, so two overlapping waits both have to end. Unlike setEnable,
// this also records the reason while the window is hidden.
void QVHMainWndCtl::beginDisable(const QString& token) {
    addReason(QStringLiteral("wait:") + token);
}

// Needs exactly the token given to beginDisable; with another one the reason stays and the window
// remains covered.
void QVHMainWndCtl::endDisable(const QString& token) {
    removeReason(QStringLiteral("wait:") + token);
}

// Watches a process directly for its end. A pid that is not positive or is already watched is
// ignored, so repeated cover requests for one program make one watcher.
void QVHMainWndCtl::watchProgram(pid_t pid) {
    if (pid <= 0 || watched_.count(pid)) return;
    // Looked up now and carried in the handler, so the report of the ending does not depend on the
    // registry still knowing the program.
    const QString bundleId = qv::launch::Registry::shared().bundleIdOfPid(pid);
    auto watcher = std::make_unique<qv::launch::TerminationWatcher>(pid);
    connect(watcher.get(), &qv::launch::TerminationWatcher::terminated, this, [this, bundleId](pid_t ended) {
        // Noted before the report, so that a bus signal for the same ending is recognised and
        // dropped.
        endedWatched_.insert(ended);
        noteApplicationTerminated(QVariantMap{{key(N::NSApplicationBundleIdentifier), bundleId},
                                              {key(N::NSApplicationProcessIdentifier), qint64(ended)}});
    });
    watched_[pid] = std::move(watcher);
}

// Covers the window for a started program with two reasons. For pid 4711 a visible window gets
// "process:4711" and "setEnable", so a stray setEnable(true) leaves it covered until the process
// ends. The pid comes from the converter service or from appProcessIdentifier, depending on the
// notification's process entry; without a pid only the setEnable reason is used.
void QVHMainWndCtl::addCover(const Notification& notification) {
    QV_ASSERT_GUI_THREAD();
    const bool converter =
        notification.userInfo.value(key(N::process)).toString() == QLatin1String(N::DataConvert);
    const std::optional<pid_t> pid =
        converter
            ? (services_.convertAppProcessIdentifier ? services_.convertAppProcessIdentifier() : std::nullopt)
            : appProcessIdentifier();
    // The program itself keeps the window covered until it ends, whatever else uncovers it.
    if (pid && *pid > 0) {
        // Inserted directly, since setEnable(false) below applies the cover. If the window is
        // hidden, that call does nothing, but this reason stays and raises the cover when the
        // window is next shown.
        reasons_.insert(processReason(*pid));
        _isEnable = false;
        watchProgram(*pid);
    }
    setEnable(false);
    if (converter) return;
    QWidget* scan = services_.scanWindow ? services_.scanWindow() : nullptr;
    // The scan window is brought back to the front, as it should not end up behind the window just
    // covered.
    if (scan && scan->isVisible() && isWindowShown()) {
        scan->raise();
        scan->activateWindow();
    }
}

// Handles endings from the bus and from the direct watchers. The process reason goes first,
// whichever program it was; the bundle id then picks a branch. For pid 4711 as the current
// program, the reasons shrink from "process:4711" and "setEnable" to "setEnable", and the final
// setEnable(true) empties the set and lifts the cover.
void QVHMainWndCtl::noteApplicationTerminated(const QVariant& userInfo) {
    QV_ASSERT_GUI_THREAD();
    if (userInfo.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap info = userInfo.toMap();
    const QString bundleId = info.value(key(N::NSApplicationBundleIdentifier)).toString();
    const QVariant pidValue = info.value(key(N::NSApplicationProcessIdentifier));
    // The upper bound is tested on the wide value, because a number too large for pid_t would be
    // cut down and could name another process.
    const bool pidIsNumber = plist::variantIsInteger(pidValue) && pidValue.toLongLong() > 0 &&
                             pidValue.toLongLong() <= std::numeric_limits<pid_t>::max();
    if (pidIsNumber) {
        const pid_t pid = pid_t(pidValue.toLongLong());
        watched_.erase(pid);
        // A program that has ended covers nothing any more.
        if (reasons_.contains(processReason(pid))) removeReason(processReason(pid));
    }
    const bool delegate = services_.delegatePresent && services_.delegatePresent();
    auto bringExtAppFront = [this] {
        if (services_.bringExtAppFront) services_.bringExtAppFront();
    };
    if (bundleId == QLatin1String(QVHOMEWIZARD_BUNDLEID) && delegate) {
        const bool running = services_.tutorialRunning && services_.tutorialRunning();
        // The tutorial goes on only if it is running and devices were found; otherwise the update
        // and cloud offers are scheduled below.
        if (services_.tutorialFindsDevices && services_.tutorialFindsDevices() && running) {
            // With a sheet already open, neither the tutorial nor the outside application is
            // brought forward.
            if (services_.checkWindowSheetIsExist && services_.checkWindowSheetIsExist()) return;
            if (isWindowShown()) {
                if (services_.closeTutorial) services_.closeTutorial(int(TutorialCloseType::notifyWindows));
            } else if (services_.showTutorial) {
                services_.showTutorial(this);
            }
            bringExtAppFront();
        } else {
            QPointer<QVHMainWndCtl> self(this);
            // The half second leaves time for a tutorial to start, so its state is asked again
            // when the task runs. The window may have closed by then, hence the guarded pointer.
            if (services_.runAfter)
                services_.runAfter(500, [self] {
                    if (!self) return;
                    const Services& s = self->services_;
                    if (s.tutorialRunning && s.tutorialRunning()) return;
                    if (s.openUpdateBrowser) s.openUpdateBrowser();
                    if (s.isShowAIControl && s.isShowAIControl())
                        NotificationCenter::defaultCenter().post(key(N::openUseQuvindraCloudWnd));
                });
            bringExtAppFront();
        }
        return;
    }
    if (bundleId == QLatin1String(QUELTQVFIRMWAREUPDATE_BUNDLEID) && delegate) {
        bringExtAppFront();
        return;
    }
    if (!pidValue.isValid()) {
        QVLOG_ERROR("a program ended without its process identifier");
        return;
    }
    // An identifier that is present but not a usable number is passed over without a log entry,
    // unlike a missing one.
    if (!pidIsNumber) return;
    const pid_t pid = pid_t(pidValue.toLongLong());
    const std::optional<pid_t> converter =
        services_.convertAppProcessIdentifier ? services_.convertAppProcessIdentifier() : std::nullopt;
    const bool isConverter = converter && *converter == pid;
    // The ending of an unrelated program must not lift the setEnable reason; only the converter or
    // the program in appProcessIdentifier gets past here.
    if (!isConverter && !(appProcessIdentifier() && *appProcessIdentifier() == pid)) return;
    if (isConverter) {
        // Written back only when it is stored as true, so the setting is not created or touched
        // without need.
        const QVariant qcloud = defaults()->value(key(MainWindowDefaultsKey::isQcloud));
        if (qcloud.typeId() == QMetaType::Bool && qcloud.toBool())
            defaults()->setValue(key(MainWindowDefaultsKey::isQcloud), false);
    }
    if (services_.activateApplication) services_.activateApplication();
    setEnable(true);
}

// ---- window events ----

void QVHMainWndCtl::closeEvent(QCloseEvent* event) {
    // The tutorial is ended first, while the main window is still open.
    if (services_.tutorialRunning && services_.tutorialRunning() && services_.closeTutorial)
        services_.closeTutorial(int(TutorialCloseType::endAll));
    saveMainWindowFrame();
    // makeContent may have supplied another kind of content, or none; the cast then gives null and
    // the step is skipped.
    if (auto* split = qobject_cast<QVHFolderListAndDataSplitViewCtl*>(content_))
        split->folderListViewCtl()->viewWillDisappear();
    QMainWindow::closeEvent(event);
}

void QVHMainWndCtl::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Qt sends this event after the change, so entering and leaving full screen are told apart
        // by comparing the old state with the present one.
        const bool wasFull = change->oldState() & Qt::WindowFullScreen;
        if (!wasFull && isFullScreen()) windowWillEnterFullScreen();
        if (wasFull && !isFullScreen()) windowWillExitFullScreen();
        if (wasMinimized_ && !isMinimized()) {
            windowDidDeminiaturize();
            // Reasons that came in while the window was minimised were only recorded; this puts
            // their cover up.
            applyCover();
        }
        // Updated after the comparison above, which needs the value from the previous state
        // change.
        wasMinimized_ = isMinimized();
    }
    QMainWindow::changeEvent(event);
}

bool QVHMainWndCtl::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
        windowDidBecomeKey();
        break;
    case QEvent::Show:
        // A cover asked for while the window was away goes up now.
        QTimer::singleShot(0, this, [this] {
            // Runs on a later pass of the event loop, so it goes by the reasons that hold then,
            // not by those at the time of the Show event.
            if (!reasons_.isEmpty()) applyCover();
        });
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

// Skips the maximised, minimised and full-screen states, so normalFrame_ stays at the last
// ordinary frame, which windowWillEnterFullScreen then stores.
void QVHMainWndCtl::keepNormalFrame() {
    if (!(windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)))
        normalFrame_ = geometry();
}

void QVHMainWndCtl::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    keepNormalFrame();
    windowDidMove();
}

void QVHMainWndCtl::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    keepNormalFrame();
    subCoverWindow_->fit();
}

void QVHMainWndCtl::windowDidMove() {
    // Created on the first move; later moves reuse it, so the connection is made just once.
    if (!_timer) {
        _timer = new QTimer(this);
        _timer->setSingleShot(true);
        _timer->setInterval(0);
        connect(_timer, &QTimer::timeout, this, &QVHMainWndCtl::setSuggestionWindow);
    }
    // Restarting the timer puts the placements of one pass of the event loop together.
    _timer->start();
}

void QVHMainWndCtl::setSuggestionWindow() {
    ++suggestionPlacements_;
    const QRect frame = geometry();
    for (QWidget* child : findChildren<QWidget*>(QString::fromLatin1(kSearchSuggestListWindowName),
                                                 Qt::FindDirectChildrenOnly)) {
        // Only a window of its own is placed in screen coordinates; for an embedded child the same
        // move would be relative to this window. With the main window at 100, 50 the list goes to
        // 350, 118.
        if (!child->isWindow()) continue;
        // Under the toolbar's search field: 250 from the left, 68 below the top.
        child->move(frame.x() + 250, frame.y() + 68);
    }
}

// While the tutorial runs, activation is handed on to the first visible child window and the
// watcher gets no message. Otherwise the watcher is asked to update its application information.
void QVHMainWndCtl::windowDidBecomeKey() {
    if (services_.tutorialRunning && services_.tutorialRunning()) {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isWindow() && child->isVisible()) {
                child->activateWindow();
                break;
            }
        return;
    }
    if (services_.sendMessageToWatcher)
        services_.sendMessageToWatcher(
            QVariantMap{{QStringLiteral("ACTION"), QStringLiteral("ACTION_MAIN_WINDOW_UPDATEEXTAPPINFO")}});
}

// Restoring during the tutorial hands the focus to the first visible child window, as activation
// does; without a tutorial nothing happens.
void QVHMainWndCtl::windowDidDeminiaturize() {
    if (!(services_.tutorialRunning && services_.tutorialRunning())) return;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->isVisible()) {
            child->activateWindow();
            return;
        }
}

// ---- preview panel ----

void QVHMainWndCtl::beginPreviewPanelControl(qv::quicklook::PreviewPanel* panel) {
    // A set previewPanel_ means this window controls the panel. updateMainMenu_QuickLook then
    // leaves the menu text alone, so the closing text set below survives selection changes.
    previewPanel_ = panel;
    panel->setDataSource(this);
    panel->setDelegate(this);
    if (QAction* item = quickLookMenuItem()) item->setText(text("IDS_MainMenu_File_QuickLook_Close"));
}

// The pointer must be cleared first, since updateMainMenu_QuickLook returns early while it is set
// and the closing text would stay.
void QVHMainWndCtl::endPreviewPanelControl(qv::quicklook::PreviewPanel*) {
    previewPanel_.clear();
    updateMainMenu_QuickLook();
}

// An index outside the list or an item without a path gives an empty URL. The range test matters
// because the list is replaced on each selection change.
QUrl QVHMainWndCtl::previewItemAt(qv::quicklook::PreviewPanel*, int index) {
    if (index < 0 || index >= arrQLPreviewDatasource.size()) return {};
    const QString& path = arrQLPreviewDatasource[index].fullPath;
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

// Passes the panel's key presses to the file list, so the selection can be moved while the panel
// has the focus. The event travels as a bare pointer, so an observer must not keep it. The key
// counts as handled whether or not an observer used it.
bool QVHMainWndCtl::handleEvent(qv::quicklook::PreviewPanel*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    // The event lives through the synchronous delivery.
    const QVariantMap object{{key(N::event), QVariant::fromValue(static_cast<void*>(event))}};
    NotificationCenter::defaultCenter().post(key(N::FileListViewKeyDown), this, {{key(N::object), object}});
    return true;
}

// Finds the item by the tags in its data and not by its text, which changes with the selection.
// Items with a submenu are passed over, and null is returned if nothing matches.
QAction* QVHMainWndCtl::quickLookMenuItem() const {
    QMenuBar* bar = services_.mainMenu ? services_.mainMenu() : menuBar();
    if (!bar) return nullptr;
    for (QAction* top : bar->actions()) {
        if (!top->menu() || top->data().toInt() != kFileMenuTag) continue;
        for (QAction* item : top->menu()->actions())
            if (item->data().toInt() == kQuickLookMenuItemTag && !item->menu()) return item;
    }
    return nullptr;
}

void QVHMainWndCtl::updateMainMenu_QuickLook() {
    QAction* item = quickLookMenuItem();
    if (!item || previewPanel_) return;
    // Exactly one item shows its title; any other number, zero included, shows the count. Three
    // items put "3" into the format, or the Arabic locale's digit for it.
    if (arrQLPreviewDatasource.size() == 1) {
        item->setText(
            formatted(text("IDS_MainMenu_File_QuickLook_OneFileOpen"), arrQLPreviewDatasource.first().title));
        return;
    }
    const qsizetype count = arrQLPreviewDatasource.size();
    const QString number =
        qv::appkit::isArabicOC() ? QLocale(QLocale::Arabic).toString(count) : QString::number(count);
    item->setText(formatted(text("IDS_MainMenu_File_QuickLook_MultiFilesOpen"), number));
}

// Replaces the list as a whole, then refreshes the menu text, which depends on its size and on the
// first title.
void QVHMainWndCtl::updateQLPreviewDatasource(const QVariantList& arrFileInfoItems) {
    arrQLPreviewDatasource = previewItemsOf(arrFileInfoItems, services_.resolveBookmark, services_.filePath);
    updateMainMenu_QuickLook();
}

// Checks the whole message before changing anything: one entry that is not a dictionary rejects
// the update, and the previous list and rectangle stay.
void QVHMainWndCtl::updateQLPreview(const QVariant& object) {
    if (object.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap info = object.toMap();
    const QVariant data = info.value(key(N::previewData));
    const QVariant rect = info.value(key(N::rect));
    if (data.typeId() != QMetaType::QVariantList) return;
    if (rect.typeId() != QMetaType::QRect && rect.typeId() != QMetaType::QRectF) return;
    for (const QVariant& entry : data.toList())
        if (entry.typeId() != QMetaType::QVariantMap) return;
    updateQLPreviewDatasource(data.toList());
    previewRect = rect.toRect();
    // Comes after the list is replaced, because the panel reads its items back through
    // previewItemAt.
    if (previewPanel_) previewPanel_->reloadData();
}

void QVHMainWndCtl::toggleQLPreviewPanel() {
    using qv::quicklook::PreviewPanel;
    // Existence is asked first, so that the shared panel is not created merely to learn that it is
    // hidden.
    if (PreviewPanel::sharedPreviewPanelExists() && PreviewPanel::sharedPreviewPanel()->isVisible()) {
        PreviewPanel::sharedPreviewPanel()->orderOut();
        return;
    }
    // With nothing to preview the panel is not opened; closing an open one, above, works without a
    // selection.
    if (arrQLPreviewDatasource.isEmpty()) return;
    PreviewPanel* panel = PreviewPanel::sharedPreviewPanel();
    // Alt without Shift opens the panel in full screen; any other combination opens it normally.
    const Qt::KeyboardModifiers mods = services_.modifiers ? services_.modifiers() : Qt::KeyboardModifiers();
    if (!(mods & Qt::ShiftModifier) && (mods & Qt::AltModifier)) {
        // The panel asks for its controller the way it does when coming to the front.
        panel->updateController();
        if (!panel->enterFullScreenMode()) {
            std::printf("enterFullScreenMode failure!\n");
            std::fflush(stdout);
        }
        return;
    }
    panel->makeKeyAndOrderFront();
}

namespace {

// The Folder menu's commands and the pane that carries out each: the sidebar's on its selected row,
// the content list's on its selected contents in the trash.
enum class Pane { sidebar, contentList };
// A command outside this table has no pane, so the window neither claims nor carries it out.
std::optional<Pane> folderMenuPane(const QString& command) {
    static const QHash<QString, Pane> panes{
        {QStringLiteral("newFolderShowAction:"), Pane::sidebar},
        {QStringLiteral("addUserFolder_MainMenuAction:"), Pane::sidebar},
        {QStringLiteral("removeUserFolder_MainMenu:"), Pane::sidebar},
        {QStringLiteral("renameFolder_MainMenu:"), Pane::sidebar},
        {QStringLiteral("deleteTrashFiles:"), Pane::contentList},
        {QStringLiteral("backTrashFiles:"), Pane::contentList},
    };
    const auto it = panes.constFind(command);
    return it == panes.cend() ? std::nullopt : std::optional(*it);
}

} // namespace

// Returns the first visible widget below the starting point that accepts the command. The same
// search serves answering, validating and performing, so a command goes to the pane as it is on
// screen at that moment.
qv::appkit::Responder* QVHMainWndCtl::paneResponder(const QString& command) const {
    const auto pane = folderMenuPane(command);
    if (!pane) return nullptr;
    // The trash commands go to the content list on screen, never to the metadata panel beside it.
    QWidget* root = const_cast<QVHMainWndCtl*>(this);
    if (*pane == Pane::contentList) root = findChild<QVHFileListViewCtl*>();
    if (!root) return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Visibility is measured relative to this window, so panes still count while the window
        // itself is hidden, but a pane hidden inside it does not.
        if (!w->isVisibleTo(const_cast<QVHMainWndCtl*>(this))) continue;
        if (auto* r = dynamic_cast<qv::appkit::Responder*>(w); r && r->respondsToCommand(command)) return r;
        // A widget that is not a responder itself can have one attached; it is asked only if the
        // widget did not accept.
        if (auto* r = qv::appkit::attachedResponder(w); r && r->respondsToCommand(command)) return r;
    }
    return nullptr;
}

bool QVHMainWndCtl::respondsToCommand(const QString& command) const {
    return command == QLatin1String(kQuickLookCommand) || paneResponder(command) != nullptr;
}

void QVHMainWndCtl::performCommand(const QString& command) {
    performCommandFrom(command, nullptr);
}

// A command without a responding pane is dropped silently. The sender is passed on so that the
// pane can tell which menu item was used.
void QVHMainWndCtl::performCommandFrom(const QString& command, QAction* sender) {
    if (command == QLatin1String(kQuickLookCommand)) return toggleQLPreviewPanel();
    if (qv::appkit::Responder* pane = paneResponder(command)) pane->performCommandFrom(command, sender);
}

// Quick Look stays enabled even without a selection; toggleQLPreviewPanel deals with an empty
// list. For the others, the responding pane decides.
bool QVHMainWndCtl::validateCommand(const QString& command, QAction* item) {
    if (command == QLatin1String(kQuickLookCommand)) return true;
    qv::appkit::Responder* pane = paneResponder(command);
    return pane && pane->validateCommand(command, item);
}

void QVHMainWndCtl::openQLPreview() {
    toggleQLPreviewPanel();
}

// ---- background ----

void QVHMainWndBackgroundView::paintEvent(QPaintEvent*) {
    // In dark mode nothing is painted here; the white fill is meant for the light appearance
    // alone.
    if (QVHCommon::isDarkMode()) return;
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

} // namespace qv::dazu
