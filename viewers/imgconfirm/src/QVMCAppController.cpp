/*
 * Hosts one image-check bundle in a window and passes its result on as an event. awakeFromNib()
 * builds the window and notes the launcher. applicationDidFinishLaunching() reads the launch flag,
 * which picks the bundle, the minimum size and the saved frame; launchViewBundle() then loads the
 * module and embeds its view. Plist paths come from the arguments for the daemon, and otherwise
 * from handleOpenApplicationEvent(), which therefore has to run first. A result reaches sendAE()
 * from the bundle's notification or from the close sheet, and the reply decides whether the host
 * quits. The end of a watched launcher skips all this and ends the process at once.
 */
#include "QVMCAppController.h"

#include "QVMCCommonFunc.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVHExchangeData/QVHContentInfo.h"
#include "QVHExchangeData/QVHSendInfo.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"
#include "qv/plist/Archive.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::imgconfirm {

namespace {

constexpr char kPieceCutterBundle[] = "PieceCutter.so";
constexpr char kCurveMendBundle[] = "CurveMend.so";
constexpr char kArchiveKey[] = "EncodeKey";
constexpr char kArchiveType[] = "NSDictionary";
constexpr char kReplyCode[] = "REPLY_CODE";
// Also logged by sendAE() for a reply that cannot be decoded, so this code in the log does not by
// itself point to memory.
constexpr int32_t kMemFullErr = -108;

bool isMultiCrop(int flag) {
    return flag == 1 || flag == 3;
}

// When the program file was replaced or removed while running, the kernel adds " (deleted)" to the
// link target; it is cut off so that the file name still fits. An unreadable link gives an empty
// string.
QString executableOfPid(pid_t pid) {
    QString path = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted)) path.chop(deleted.size());
    return path;
}

// The send-info handed over by the home application: only a private file of this user inside the
// home application's editor folder.
bool isHandOverArchive(const QString& path) {
    // canonicalFilePath() is empty when the folder does not exist, and then every archive is
    // refused.
    const QString root =
        QFileInfo(QString::fromStdString(paths::joinPath(paths::workDir(), "Editors"))).canonicalFilePath();
    const QFileInfo info(path);
    if (root.isEmpty() || info.isSymLink() || !info.isFile()) return false;
    const QString canonical = info.canonicalFilePath();
    // The added slash keeps out siblings that merely share the prefix, such as a folder "Editors2"
    // beside "Editors". Both sides are canonical, so ".." and linked folders are resolved before
    // the comparison.
    if (!canonical.startsWith(root + u'/')) return false;
    struct stat st {};
    return ::stat(QFile::encodeName(canonical).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

// A content id that names one folder below the raw-data folder.
bool isSafeContentId(const QString& id) {
    // Two characters are the least because handleOpenApplicationEvent() uses the first two as a
    // folder of their own. That length also rules out ".", so only ".." needs a test by name.
    return id.size() >= 2 && !id.contains(u'/') && id != QLatin1String("..") && !id.contains(QChar(0));
}

} // namespace

// An empty result doubles as "not a valid flag": applicationDidFinishLaunching() refuses to start
// on it and saveWindowPostionToPlist() saves nothing.
QString bundleFileForFlag(int flag) {
    if (isMultiCrop(flag)) return QString::fromLatin1(kPieceCutterBundle);
    if (flag == 2) return QString::fromLatin1(kCurveMendBundle);
    return {};
}

// Without the test switch this is the lib folder beside the program's own: a program in /opt/x/bin
// loads from /opt/x/lib. absolutePath() removes the "..".
QString bundleFolder() {
    if (const std::optional<std::string> dir = qv::testswitches::libraryDir())
        return QFile::decodeName(dir->c_str());
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib")).absolutePath();
}

// A key without an entry comes back unchanged. The window title relies on this when the launcher
// is another suite program, whose plain executable name is then shown.
QString localized(const QString& key) {
    static const QHash<QString, QString> texts = {
        {QStringLiteral("WINDOWTITLE"), QStringLiteral("%1 - Image Check")},
        {QStringLiteral("QvhResident"), QStringLiteral("Quvindra Scan")},
        {QStringLiteral("QuvindraDazuMain"), QStringLiteral("Quvindra Home")},
        {QStringLiteral("WINDOW_CLOSE"),
         QStringLiteral("Close the window without applying the corrections?")},
        {QStringLiteral("WINDOW_CLOSE_OK"), QStringLiteral("Close")},
        {QStringLiteral("WINDOW_CLOSE_CANCEL"), QStringLiteral("Cancel")},
        {QStringLiteral("IDS_BTN_OK"), QStringLiteral("OK")},
        {QStringLiteral("IDS_WINDOW_TITLE_DAZU"), QStringLiteral("Quvindra Image Check")},
        {QStringLiteral("IDS_TITLE_WARNING_CANNOT_OPEN"),
         QStringLiteral("The image check cannot be opened.")},
    };
    return texts.value(key, key);
}

int heightOffsetForFlag(int flag) {
    return flag == 2 ? 48 : 49;
}

// setWindowLoc() uses this size twice: as the lower limit for resizing and as the default frame
// when no stored one fits.
QSize minimumSizeForFlag(int flag) {
    return flag == 2 ? QSize(810, 575) : QSize(800, 550);
}

// Each kind of bundle keeps its own frame under its own group; flags 1 and 3 share one.
QString groupKeyForFlag(int flag) {
    return flag == 2 ? QStringLiteral("Book Setting") : QStringLiteral("MultiCrop Setting");
}

QString positionFilePath() {
    const QString folder = GetUserPreferencesPath();
    if (folder.isEmpty()) return {};
    return folder + u'/' + QString::fromLatin1(kSuitePrefix) + QStringLiteral(".QVImgConfirm.plist");
}

namespace {

QString positionDomain() {
    return QString::fromLatin1(kSuitePrefix) + QStringLiteral(".QVImgConfirm");
}

} // namespace

// ---- the window ----

QVMCHostWindow::QVMCHostWindow(QVMCAppController* controller) : controller_(controller) {
    // CustomizeWindowHint switches off the default title bar set, so only what is listed here
    // appears: there is no minimize button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
}

void QVMCHostWindow::closeEvent(QCloseEvent* event) {
    // The close box asks first; a close by the program (the bundle at the end of its work) goes on.
    if (event->spontaneous()) {
        // Ignoring the event keeps the window open while the sheet asks. Spontaneous events are
        // those from the window system; a close() call in the program does not set the mark.
        event->ignore();
        controller_->closeWindow();
        return;
    }
    // The frame is saved only on this branch, while the window still has its geometry.
    controller_->windowWillClose();
    QMainWindow::closeEvent(event);
}

void QVMCHostWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (auto* bundle = controller_->bundleInstance()) {
        // Qt reports no start of a resize, so a pause of more than 300 ms between events stands
        // for one. Events at 0, 100 and 200 ms give a single WindowWillStartResize; one at 600 ms
        // gives the next. The timer restarts on each event, so a long steady drag counts as one
        // resize. Being static, it is shared by all windows of this class.
        static QElapsedTimer sinceLast;
        if ((!sinceLast.isValid() || sinceLast.elapsed() > 300) &&
            bundle->respondsTo(BundleCall::WindowWillStartResize))
            bundle->WindowWillStartResize(event->oldSize());
        sinceLast.restart();
        if (bundle->respondsTo(BundleCall::WindowDidResize)) bundle->WindowDidResize(event->size());
    }
}

void QVMCHostWindow::keyPressEvent(QKeyEvent* event) {
    // Plain Escape takes the same way out as the close box and Ctrl+W. With a modifier held, the
    // key goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        controller_->closeWindow();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void QVMCHostWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The bundle's "hidden" call hangs on this window losing activation, while its counterpart
    // hangs on the state of the whole application, connected in awakeFromNib().
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        controller_->applicationWillResignActive();
}

// ---- the controller ----

QVMCAppController::QVMCAppController(QObject* parent) : QObject(parent) {
    // Both are replaceable members, and an empty one is skipped by the callers. The first default
    // leaves the event loop in the normal way; the second ends the process without running
    // destructors or exit handlers.
    quitApplication = [] { QCoreApplication::exit(0); };
    forceQuitApplication = [] { std::_Exit(0); };
}

QVMCAppController::~QVMCAppController() {
    // The observer's function holds this controller, so it has to go before anything else is taken
    // down.
    if (_bundleObserver) NotificationCenter::defaultCenter().removeObserver(_bundleObserver);
    // The window owns the embedded bundle view, so deleting it first destroys the view while the
    // bundle instance still exists. If the window is already gone the pointer is null and the
    // delete does nothing.
    delete _window.data();
    // The bundle's objects go before its code could.
    _bundleClassInstance.reset();
}

QMainWindow* QVMCAppController::window() const {
    return _window.data();
}

QString QVMCAppController::getLauncherName() const {
    // The parent counts as an application when it is one of the suite's programs (it has a bundle
    // identifier); a plain process, or the system's, is none.
    const pid_t parent = ::getppid();
    // Process 1 adopts orphans, so it says nothing about who started the host. Without an
    // identifier the argument count decides: the program name plus at least five arguments means
    // the home application, fewer give an empty name.
    const QString id = parent > 1 ? launch::Registry::shared().bundleIdOfPid(parent) : QString();
    if (!id.isEmpty()) {
        if (id == daemonBundleId()) return QString::fromLatin1(kLauncherDaemon);
        if (id == homeAppBundleId()) return QString::fromLatin1(kLauncherHome);
        // Another program of the suite is known by its executable's file name, which matches
        // neither launcher constant in the later comparisons.
        return QFileInfo(executableOfPid(parent)).fileName();
    }
    // Started by the system (the home application starts its copy detached).
    return QCoreApplication::arguments().size() >= 6 ? QString::fromLatin1(kLauncherHome) : QString();
}

void QVMCAppController::awakeFromNib() {
    // Read once and kept: getppid() changes when the parent ends, and the later branches must all
    // agree on the same launcher.
    _strLauncherName = getLauncherName();
    _window = new QVMCHostWindow(this);
    _window->setObjectName(QStringLiteral("QVImgConfirmWindow"));
    QPalette palette = _window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    _window->setPalette(palette);
    _window->setAutoFillBackground(true);
    auto* content = new QWidget(_window);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    _bundleView = new QWidget(content);
    _bundleView->setObjectName(QStringLiteral("bundleView"));
    layout->addWidget(_bundleView);
    _window->setCentralWidget(content);
    _window->resize(800, 550);

    // The close shortcut, on a button nobody sees.
    _btnEscHidden = new QPushButton(content);
    // The button is moved out of view with no size instead of being hidden, because Qt does not
    // fire the shortcut of a hidden widget. It is left out of the layout, which would otherwise
    // place it again.
    _btnEscHidden->setGeometry(-150, 0, 0, 0);
    _btnEscHidden->setFocusPolicy(Qt::NoFocus);
    _btnEscHidden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(_btnEscHidden, &QPushButton::clicked, this, [this] { closeWindow(); });

    _bundleObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kBundleReturnNotification), nullptr, [this](const Notification& n) {
            // The map is copied because the queued call runs after the notification has been
            // delivered and its reference can no longer be relied on.
            const QVariantMap info = n.userInfo;
            QPointer<QVMCAppController> self(this);
            // Posted from inside the bundle's own call: answered once that call has returned.
            QMetaObject::invokeMethod(
                this,
                [self, info] {
                    if (self) self->dealWithBundleError(info);
                },
                Qt::QueuedConnection);
        });
    // With a plain QCoreApplication the cast gives null and no activation changes are followed.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) applicationWillBecomeActive();
        });
}

void QVMCAppController::applicationWillFinishLaunching() {
    // The launcher's end ends the host: the daemon is the parent, the home application the program
    // of its bundle identifier.
    std::vector<pid_t> pids;
    // The two tests exclude each other, so at most one process is watched; under any other
    // launcher name there is none. A finder that is not set, or that returns 0, also leaves the
    // host without a watcher.
    if (_strLauncherName == QLatin1String(kLauncherDaemon)) pids.push_back(::getppid());
    if (_strLauncherName == QLatin1String(kLauncherHome))
        if (const pid_t home = processFinder() ? processFinder()(homeAppBundleId()) : 0) pids.push_back(home);
    for (pid_t pid : pids) {
        auto watcher = std::make_unique<launch::TerminationWatcher>(pid);
        const QString id =
            _strLauncherName == QLatin1String(kLauncherDaemon) ? daemonBundleId() : homeAppBundleId();
        connect(watcher.get(), &launch::TerminationWatcher::terminated, this,
                [this, id](pid_t) { dealWithAppTermination(id); });
        // The member list keeps the watcher alive beyond this function; destroying it would also
        // drop the connection.
        _launcherWatchers.push_back(std::move(watcher));
    }
}

void QVMCAppController::dealWithAppTermination(const QString& bundleId) {
    const bool launcher =
        (bundleId == daemonBundleId() && _strLauncherName == QLatin1String(kLauncherDaemon)) ||
        (bundleId == homeAppBundleId() && _strLauncherName == QLatin1String(kLauncherHome));
    // With the default function the process ends here: no sheet, no result sent, and the window
    // frame is not saved.
    if (launcher && forceQuitApplication) forceQuitApplication();
}

// Takes the hand-over record and fills the plist list and the save folder, which
// launchViewBundle() later passes to the bundle. It refuses while a sheet is open. On refusal it
// logs, returns false and leaves the members as they were.
bool QVMCAppController::handleOpenApplicationEvent(const QString& archivePath) {
    if ((_window && !appkit::SheetRegistry::shared().sheets(_window).isEmpty()) ||
        !isHandOverArchive(archivePath)) {
        hostLog(QStringLiteral("Error."));
        return false;
    }
    QFile file(archivePath);
    // At most 4 MiB are read. A file that cannot be opened gives empty data, which ends in the
    // same refusal as a record that cannot be decoded.
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.read(4 * 1024 * 1024) : QByteArray();
    const QVHSendInfoRef info = data.isEmpty() ? nullptr : QVHSendInfo::unarchive(data);
    // The record names its sender when the sender knows its own identifier; another program's is refused.
    const bool fromOther = info && info->from() && info->from()->bundleIdentifier() &&
                           *info->from()->bundleIdentifier() != homeAppBundleId();
    // The order of the tests matters: front() may be called only on a non-empty list, and its
    // entry is used only once it is known not to be null. Just the first content is looked at.
    if (!info || fromOther || info->contents().empty() || !info->contents().front() ||
        !isSafeContentId(info->contents().front()->contentId())) {
        hostLog(QStringLiteral("Error."));
        return false;
    }
    const QString contentId = info->contents().front()->contentId();
    _strFolderForSaveResults = qvh::pathOfURL(info->tempResultsFolder());
    // The id "ab12cd" leads to Managed/Content/raw/ab/ab12cd below the suite's support folder.
    const QString folder = QString::fromStdString(paths::suiteSupportDir()) +
                           QStringLiteral("/Managed/Content/raw/") + contentId.left(2) + u'/' + contentId;
    // Sorting by name gives the bundle its plists in a fixed order. QDir::Files also lists links
    // to files, hence the separate link test in the loop.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (entry.suffix() == QLatin1String("plist") && !entry.isSymLink())
            _arrPlist << entry.absoluteFilePath();
    _iLaunchFlg = 2;
    return true;
}

// The arguments are the program name, one or more plist paths, then flag, language id, OCR open
// mode and SSE2 mark. The last four are counted from the end because the number of paths varies.
// With seven arguments, 1 and 2 are paths and 3 to 6 the four values.
void QVMCAppController::applicationDidFinishLaunching(const QStringList& arguments) {
    if (arguments.size() < 6) {
        hostLog(QStringLiteral("launch App failed! launch arg is not correct."));
        failLaunch();
        return;
    }
    const qsizetype n = arguments.size();
    if (_strLauncherName == QLatin1String(kLauncherDaemon))
        for (qsizetype i = 1; i <= n - 5; ++i)
            _arrPlist << arguments.at(i);
    // Text that is no number converts to 0, for which bundleFileForFlag() has no bundle, so the
    // launch is refused below.
    _iLaunchFlg = int32_t(arguments.at(n - 4).toLongLong());
    _iLangId = int32_t(arguments.at(n - 3).toLongLong());
    _iOcrOpenMode = int32_t(arguments.at(n - 2).toLongLong());
    // "yes", "true" in either case, or a number other than 0 count as set; "no" converts to 0 and
    // does not.
    const QString sse = arguments.at(n - 1).trimmed();
    _bHasSSE2 = sse.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
                sse.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || sse.toLongLong() != 0;
    const QString bundle = bundleFileForFlag(_iLaunchFlg);
    if (bundle.isEmpty()) {
        hostLog(QStringLiteral("launch App failed! launch flg is not valid."));
        failLaunch();
        return;
    }
    const QString bundlePath = bundleFolder() + u'/' + bundle;
    // Needs the launch flag, which selects both the minimum size and the stored group, so it
    // cannot move above the parsing.
    setWindowLoc();
    // Has to come before launchViewBundle(), which hands the same files to the bundle:
    // didEndSheet() calls restoreCropPlist() on them when the user closes without applying.
    if (_iLaunchFlg == 1) backUpCropPlist(_arrPlist);
    const QString launcherText = localized(_strLauncherName);
    _window->setWindowTitle(localized(QStringLiteral("WINDOWTITLE")).arg(launcherText));
    // The icon is looked up by the displayed launcher text, so changing that text in localized()
    // also calls for a PNG of the new name. A missing icon is simply left out.
    const QString icon = QString::fromStdString(paths::resourceDir("QVImgConfirm")) + u'/' + launcherText +
                         QStringLiteral(".png");
    if (QFileInfo::exists(icon)) _window->setWindowIcon(QIcon(icon));
    if (launchViewBundle(bundlePath) == kBundleLoaded) {
        // The first show of the window happens in this call. An activation that arrived before the
        // bundle was loaded found no instance and did nothing.
        applicationWillBecomeActive();
        return;
    }
    hostLog(QStringLiteral("launch bundle failed!"));
    quitNow();
}

// For launch arguments that are refused before any bundle is tried. A bundle that fails to load is
// only logged before the host quits.
void QVMCAppController::failLaunch() {
    appkit::Alert alert;
    alert.key = QStringLiteral("IDS_WINDOW_TITLE_DAZU");
    alert.title = localized(QStringLiteral("IDS_WINDOW_TITLE_DAZU"));
    alert.message = localized(QStringLiteral("IDS_WINDOW_TITLE_DAZU"));
    alert.informative = localized(QStringLiteral("IDS_TITLE_WARNING_CANNOT_OPEN"));
    alert.buttons = {localized(QStringLiteral("IDS_BTN_OK"))};
    appkit::AlertPresenter::current().runModal(alert);
    quitNow();
}

void QVMCAppController::quitNow() {
    _quitting = true;
    if (quitApplication) quitApplication();
}

// Loads the module, makes the instance and takes it through its calls in a fixed order: the check,
// the info files, LoadNib(), the optional settings, and last the view. The first failure ends the
// sequence with its code. An instance already made stays in the member until the controller goes
// or another replaces it.
int32_t QVMCAppController::launchViewBundle(const QString& bundlePath) {
    // RTLD_NOW resolves all functions at once, so a module with a missing symbol fails here and
    // not in the middle of its work. RTLD_LOCAL keeps its symbols from modules loaded later.
    void* handle = ::dlopen(QFile::encodeName(bundlePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        hostLog(QStringLiteral("bundle is not exist."));
        return kBundleMissing;
    }
    // The module stays loaded for the life of the process: its objects may outlive the instance.
    auto principal = reinterpret_cast<QVMCPrincipalClassFunction>(::dlsym(handle, kPrincipalClassSymbol));
    const QVMCBundleClass* cls = principal ? principal() : nullptr;
    if (!cls || !cls->create) {
        hostLog(QStringLiteral("get bundle's principalClass failed."));
        return kBundleMissing;
    }
    _bundleClassInstance.reset(cls->create());
    if (!_bundleClassInstance) {
        hostLog(QStringLiteral("memory is full."));
        return kBundleNoInstance;
    }
    QVMCImgConfirmDelegate* b = _bundleClassInstance.get();
    // Asked before any of the three required calls is made, as their presence is what it answers.
    if (!b->respondsToRequiredCalls()) {
        hostLog(QStringLiteral("bundle instance is not correct."));
        return kBundleIncomplete;
    }
    if (!b->InitWithInfoFiles(_arrPlist)) {
        hostLog(QStringLiteral("bundle load plist failed."));
        return kBundleIncomplete;
    }
    if (!b->LoadNib()) {
        hostLog(QStringLiteral("bundle load nib failed."));
        return kBundleIncomplete;
    }
    // The folder comes from the hand-over record, which the daemon's launch does not use.
    if (_strLauncherName != QLatin1String(kLauncherDaemon) && b->respondsTo(BundleCall::setSaveFloderPath))
        b->setSaveFloderPath(_strFolderForSaveResults);
    // The optional settings go in before GetMainView(), so the bundle already has them when it is
    // asked for its view.
    if (b->respondsTo(BundleCall::addToolbar)) b->addToolbar(_window);
    if (b->respondsTo(BundleCall::setLaunchFlg)) b->setLaunchFlg(_iLaunchFlg);
    if (b->respondsTo(BundleCall::setOCRLangIdOcrOpenModeHasSSE2))
        b->setOCRLangId(_iLangId, _iOcrOpenMode, _bHasSSE2);
    QWidget* view = b->GetMainView(_bundleView ? _bundleView->size() : QSize());
    if (!view) {
        hostLog(QStringLiteral("get bundle view failed."));
        return kBundleIncomplete;
    }
    // A widget can have only one layout, so an existing one is reused.
    auto* layout = _bundleView->layout() ? _bundleView->layout() : new QVBoxLayout(_bundleView);
    layout->setContentsMargins(0, 0, 0, 0);
    // From here the view belongs to the window's widget tree and is deleted with it.
    view->setParent(_bundleView);
    layout->addWidget(view);
    return kBundleLoaded;
}

// Brings the window forward and tells the bundle it is in front. Before a bundle is loaded, or
// when the bundle does not take this call, nothing happens.
void QVMCAppController::applicationWillBecomeActive() {
    QVMCImgConfirmDelegate* b = _bundleClassInstance.get();
    if (!b || !b->respondsTo(BundleCall::MainWindowBecomeFirstResponds)) return;
    if (_strLauncherName == QLatin1String(kLauncherDaemon)) {
        if (isNewerThanSpecialSysVersion(0x1070)) {
            setQVMenuFront(true);
        } else if (!_isAppActive) {
            // When the version test above fails, activations work in pairs: the first raises the
            // window, sets _isAppActive and returns; the next clears it and goes on to the bundle.
            setQVMenuFront(true);
            _isAppActive = true;
            return;
        } else {
            _isAppActive = false;
        }
    } else if (_strLauncherName != QLatin1String(kLauncherHome)) {
        return;
    }
    // Runs once. The window is shown before the bundle is told, so the bundle finds it visible.
    if (_isFirstLaunch) {
        _window->show();
        raiseWindow();
        _isFirstLaunch = false;
    }
    b->MainWindowBecomeFirstResponds();
}

void QVMCAppController::applicationWillResignActive() {
    if (auto* b = _bundleClassInstance.get(); b && b->respondsTo(BundleCall::MainWindowBecomeHidden))
        b->MainWindowBecomeHidden();
}

void QVMCAppController::setQVMenuFront(bool front) {
    // A window not yet shown is left alone, so the first show stays with
    // applicationWillBecomeActive(). Passing false has no effect.
    if (front && _window && _window->isVisible()) {
        raiseWindow();
        _window->activateWindow();
    }
}

void QVMCAppController::raiseWindow() {
    _window->raise();
    // A sheet stays in front of its window, also where no window manager keeps it there: the window
    // it blocks would otherwise look hung.
    for (QDialog* sheet : appkit::SheetRegistry::shared().sheets(_window))
        sheet->raise();
}

void QVMCAppController::closeWindow() {
    // An open sheet blocks a second one, so pressing Escape or the close box repeatedly does not
    // stack questions.
    if (!_window || !appkit::SheetRegistry::shared().sheets(_window).isEmpty()) return;
    appkit::Alert alert;
    alert.key = QStringLiteral("WINDOW_CLOSE");
    alert.title = localized(QStringLiteral("WINDOW_CLOSE"));
    alert.message = QString();
    alert.buttons = {localized(QStringLiteral("WINDOW_CLOSE_OK")),
                     localized(QStringLiteral("WINDOW_CLOSE_CANCEL"))};
    alert.defaultButton = 0;
    // The escape button is found by its text. With "Close" and "Cancel" the match is at index 1,
    // so Escape cancels while button 0 stays the default. Both places must use the same key.
    for (int i = 0; i < alert.buttons.size(); ++i)
        if (alert.buttons.at(i).compare(localized(QStringLiteral("WINDOW_CLOSE_CANCEL")),
                                        Qt::CaseInsensitive) == 0)
            alert.escapeButton = i;
    // The answer comes later, when the controller may be gone; the guarded pointer turns it into
    // nothing then.
    QPointer<QVMCAppController> self(this);
    appkit::AlertPresenter::current().showSheet(_window, alert, [self](int button) {
        // The first button is the default one (the platform's return code 1).
        if (self) self->didEndSheet(button == 0 ? 1 : 0);
    });
}

void QVMCAppController::didEndSheet(int returnCode) {
    if (returnCode != 1) return;
    // The plists are restored before the bundle and the receiver of the event hear of the end, so
    // neither is told while the files still hold the dropped corrections.
    if (isMultiCrop(_iLaunchFlg)) restoreCropPlist(_arrPlist);
    if (auto* b = _bundleClassInstance.get(); b && b->respondsTo(BundleCall::ProcessFinished))
        b->ProcessFinished(0);
    // Sends a fixed result in place of one from the bundle. The window is not closed here; the
    // host ends only through what sendAE() makes of the reply.
    sendAE({{QString::fromLatin1(kRtnCodeKey), 0}, {QString::fromLatin1(kModifiedKey), 2}});
}

void QVMCAppController::dealWithBundleError(const QVariantMap& userInfo) {
    sendAE(userInfo);
}

// Wraps the result in a record under one key, sends it and unwraps the reply in the same way. A
// failure in packing, sending or decoding is logged and quits the host. A reply without data, or
// with a code other than 1, leaves it running.
void QVMCAppController::sendAE(const QVariantMap& dictionary) {
    const QByteArray archive = plist::archiveRecord(QString::fromLatin1(kArchiveType),
                                                    {{QString::fromLatin1(kArchiveKey), dictionary}});
    auto failed = [this](long code) {
        hostLog(QStringLiteral("Crop Error send applevent failed, errCode:[%1]").arg(code));
        quitNow();
    };
    if (archive.isEmpty()) {
        failed(kMemFullErr);
        return;
    }
    QVariantMap reply;
    const int32_t status = sendEvent("QVTC", "QUIT", QString(), "QVPa", archive, &reply);
    if (status != 0) {
        failed(status);
        return;
    }
    const QVariant data = reply.value(QStringLiteral("QVPa"));
    // An answer without data is not an error: the host stays open.
    if (!data.isValid()) return;
    const auto decoded =
        plist::unarchiveRecord(data.toByteArray(), QStringList{QString::fromLatin1(kArchiveType)});
    if (!decoded) {
        failed(kMemFullErr);
        return;
    }
    // A missing level gives an empty map or an invalid value instead of failing, so the test below
    // sees an invalid code and the host stays open.
    const QVariant code =
        decoded->value(QString::fromLatin1(kArchiveKey)).toMap().value(QString::fromLatin1(kReplyCode));
    if (code.isValid() && code.toLongLong() == 1) quitNow();
}

void QVMCAppController::showHelp() {
    if (auto* b = _bundleClassInstance.get(); b && b->respondsTo(BundleCall::helpActionFromMenuBar))
        b->helpActionFromMenuBar(this);
}

void QVMCAppController::windowWillClose() {
    saveWindowPostionToPlist();
}

// All four corners must lie on the one given screen, so a window spread over two screens fails.
// Each corner is first moved one pixel inwards, which allows one pixel of overhang: on a screen
// starting at x 0, a window at x -1 is tested at 0 and passes, one at -2 is tested at -1 and
// fails.
bool QVMCAppController::isWindowInScreen(const QRect& window, const QRect& screen) {
    // Qt's right and bottom are the last pixel inside: the far corners are x + w and y + h.
    const int left = window.x() + 1, top = window.y() + 1;
    const int right = window.x() + window.width() - 1, bottom = window.y() + window.height() - 1;
    auto inside = [&screen](int x, int y) {
        return x >= screen.x() && y >= screen.y() && x <= screen.x() + screen.width() &&
               y <= screen.y() + screen.height();
    };
    return inside(left, top) && inside(right, top) && inside(left, bottom) && inside(right, bottom);
}

void QVMCAppController::saveWindowPostionToPlist() {
    // An invalid launch flag has no group of its own, so nothing is written for it.
    if (!_window || !bundleFileForFlag(_iLaunchFlg).size()) return;
    const QRect frame = _window->geometry();
    const int offset = heightOffsetForFlag(_iLaunchFlg);
    const QVariantMap group{{QStringLiteral("xPostion"), frame.x()},
                            {QStringLiteral("yPostion"), frame.y() + offset},
                            {QStringLiteral("wndWidth"), frame.width()},
                            {QStringLiteral("wndHeight"), frame.height() - offset}};
    Defaults defaults(positionDomain());
    if (!defaults.setValue(groupKeyForFlag(_iLaunchFlg), group))
        hostLog(QStringLiteral("save winpos plist  error."));
}

// Starts from the minimum size at the origin, then either takes over the stored frame or centres
// that default. Nothing stored, too small a width or no screen holding the whole frame all lead to
// the centred default.
void QVMCAppController::setWindowLoc() {
    const QSize minimum = minimumSizeForFlag(_iLaunchFlg);
    _window->setMinimumSize(minimum);
    _window->setGeometry(QRect(QPoint(0, 0), minimum));
    auto centre = [this] {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        QRect g = _window->geometry();
        // availableGeometry() leaves out panels and docks, so the centre is that of the usable
        // area.
        g.moveCenter(screen->availableGeometry().center());
        _window->setGeometry(g);
    };
    Defaults defaults(positionDomain());
    const QVariantMap group = defaults.mapValue(groupKeyForFlag(_iLaunchFlg));
    if (group.isEmpty()) {
        centre();
        return;
    }
    const QRect byDefault = _window->geometry();
    // A missing key reads as 0, so an entry without a width falls below the default and is dropped
    // by the size test.
    QRect stored(int(group.value(QStringLiteral("xPostion")).toLongLong()),
                 int(group.value(QStringLiteral("yPostion")).toLongLong()),
                 int(group.value(QStringLiteral("wndWidth")).toLongLong()),
                 int(group.value(QStringLiteral("wndHeight")).toLongLong()));
    // A low height is repaired, a narrow width is not: for flag 1, 900 by 500 becomes 900 by 550
    // and is kept, while 790 by 600 is given up for the default 800 by 550.
    if (stored.height() < minimum.height()) stored.setHeight(minimum.height());
    // A stored frame smaller than the default one gives the default frame, centred.
    if (byDefault.height() > stored.height() || byDefault.width() > stored.width()) {
        centre();
        return;
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (isWindowInScreen(stored, screen->geometry())) {
            _window->setGeometry(stored);
            return;
        }
    }
    // Reached when no connected screen holds the stored frame, for example after a monitor was
    // unplugged.
    _window->setGeometry(byDefault);
    centre();
}

} // namespace qv::imgconfirm
