/*
 * Runs the one progress sheet that file and folder operations show over the main window.
 * runProgressWindow() resets the state and queues runModelForWindow(), which lays the sheet out
 * from the operation's table row and begins it. Reports come in through setProgressInfo(), which
 * keeps just the newest under a mutex and queues applyPending() on the main thread; the sheet then
 * spaces the redraws. A cancel goes out through cancelBtnAction() and confirmOK(), and its notice
 * comes back to onCancelFinish(). endProgressWindow() shows the last counts and closes the sheet.
 */
#include "dazu/common/QVProgressWndCtl.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVHProgressIndicator.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/Models.h"
#include "dazu/state/QVFolder.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderActionTypes.h"
#include "dazu/state/TaskErrors.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/Action.h"
#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace qv::dazu {

namespace {

using T = QVHProgressWndType;

constexpr int kSheetWidth = 420;
// The views take at most about 30 refreshes a second.
constexpr int kRefreshIntervalMs = 33;
constexpr int kActivateDelayMs = 200;

// The process id sits behind a mutex, so it can be set and read from different threads; the two
// accessors below copy it under the lock.
std::mutex& extAppMutex() {
    static std::mutex m;
    return m;
}
std::optional<qint64>& extAppSlot() {
    static std::optional<qint64> pid;
    return pid;
}

QString localizedText(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// What a run changes per operation: the line's key (none: the line stays as it is), the views it
// hides and the height (0: the current height).
struct RunRow {
    T type;
    const char* key;
    bool hideCancel = false;
    bool hidePercentage = false;
    bool hideCountAndBar = false;
    int height = 190;
};
// Values follow RunRow's field order: removetrashfile hides nothing and is 220 high. The unknown
// row has to stay last, because runRow() falls back to the last row for a type that has none of
// its own.
constexpr RunRow kRunTable[] = {
    {T::createUserFolder, "IDS_ProgressWnd_Title_CreateUserFolder"},
    {T::removeUserFolder, "IDS_ProgressWnd_Title_RemoveUserFolder", true},
    {T::moveFolder, "IDS_ProgressWnd_HintInfo_MoveFolder"},
    {T::removeFolder, "IDS_ProgressWnd_HintInfo_RemoveFolder"},
    {T::removeAllInTrash, "IDS_ProgressWnd_HintInfo_CleanTrash"},
    {T::addfile, "IDS_ProgressWnd_HintInfo_addfile"},
    {T::movefile, "IDS_ProgressWnd_HintInfo_movefile"},
    {T::copyfile, "IDS_ProgressWnd_HintInfo_copyfile"},
    {T::removefile, "IDS_ProgressWnd_HintInfo_removefile"},
    {T::removetrashfile, "IDS_ProgressWnd_HintInfo_removetrashfile", false, false, false, 220},
    {T::backfile, "IDS_ProgressWnd_HintInfo_backfile"},
    {T::renamefile, "IDS_ProgressWnd_HintInfo_renamefile", true},
    {T::editmeta, nullptr, false, false, false, 0},
    {T::docTypeChange, "IDS_ProgressWnd_HintInfo_switchDraftType"},
    {T::updateFolder, "IDS_ProgressWnd_Title_UpdaterFolder"},
    {T::downloadQcloudFileToLocal, "IDS_ProgressWnd_DownloadQcloudFileToLocalStatus", false, true, false,
     168},
    {T::extensionAppOpening, "IDS_ProgressWnd_ExtensionAppOpening", true, true, true, 80},
    {T::openQcloudFile, "IDS_Progress_Msg", false, true, false, 168},
    {T::rawDatadelete, "IDS_ProgressWnd_HintInfo_rawDataDelete"},
    {T::unknown, nullptr, false, false, false, 0},
};

const RunRow& runRow(T type) {
    for (const RunRow& row : kRunTable)
        if (row.type == type) return row;
    return kRunTable[std::size(kRunTable) - 1];
}

// These two operations cannot be cancelled from the sheet: Cancel is hidden, the close button is
// off, and cancelBtnAction() returns at once for them.
bool closesWithoutCancel(T type) {
    return type == T::removeUserFolder || type == T::renamefile;
}

void dispatchPlain(const QString& type, const char* reducer) {
    dispatchToShared(redux::makeAction<redux::BaseAction>(type, QLatin1String(reducer)));
}

// The default activation: the bus names the process owns that offer the desktop's application
// interface are asked to activate.
void activateOverBus(qint64 pid) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return;
    const QStringList names = bus.interface()->registeredServiceNames().value();
    for (const QString& name : names) {
        // Names with a leading colon are the connections' unique names, not application names.
        if (name.startsWith(u':')) continue;
        const auto owner = bus.interface()->servicePid(name);
        if (!owner.isValid() || qint64(owner.value()) != pid) continue;
        // The object path follows from the name by the desktop entry convention:
        // org.example.My-App becomes /org/example/My_App.
        const QString path = u'/' + QString(name).replace(u'.', u'/').replace(u'-', u'_');
        QDBusMessage call = QDBusMessage::createMethodCall(
            name, path, QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
        call << QVariantMap();
        // Sent without waiting for the reply, so an application that is slow or lacks the
        // interface does not hold up the caller here.
        bus.asyncCall(call);
    }
}

} // namespace

std::optional<QVHProgressWndType> progressWndTypeFromRaw(qint64 raw) {
    // The range is tested before the cast: a raw number outside -1 to 18 gives no type, and
    // runProgressWindow() then starts no run.
    if (raw < -1 || raw > 18) return std::nullopt;
    return QVHProgressWndType(int(raw));
}

std::optional<qint64> extAppProcessIdentifier() {
    std::lock_guard lock(extAppMutex());
    return extAppSlot();
}

void setExtAppProcessIdentifier(std::optional<qint64> pid) {
    std::lock_guard lock(extAppMutex());
    extAppSlot() = pid;
}

QVHFilesDownloadedToLocal& QVHFilesDownloadedToLocal::shared() {
    static QVHFilesDownloadedToLocal downloader;
    return downloader;
}

// The sheet: Escape and the window's close button go to the controller's Cancel; closing it from
// code (the controller, or the window's sheets ended for an alert) just ends it. View refreshes are
// spaced by its timer.
class QVProgressWndCtl::Sheet : public QDialog {
public:
    explicit Sheet(QVProgressWndCtl* owner) : owner_(owner) {
        setObjectName(QStringLiteral("QVProgressWindow"));
        refreshTimer.setSingleShot(true);
        QObject::connect(&refreshTimer, &QTimer::timeout, this, [this] { refreshNow(); });
        // done() emits finished(), so the flag that isShowing() reads is cleared both for the
        // controller's own close and for one from elsewhere in the code.
        QObject::connect(this, &QDialog::finished, this, [this] {
            owner_->sheetUp_.store(false);
            qv::appkit::SheetRegistry::shared().endSheets(this);
        });
    }
    void finish() { QDialog::done(QDialog::Rejected); }

    // Shows `counts` now, or when the last refresh is less than the interval ago, at its end.
    void scheduleRefresh(Counts counts) {
        // Newer counts replace those still waiting, so a burst ends in one redraw with the last of
        // them. With 10 ms gone since the last redraw the timer is set to 23 ms; before the first
        // redraw the interval counts as over and the counts show at once.
        wanted = counts;
        if (refreshTimer.isActive()) return;
        const qint64 since = lastRefresh.isValid() ? lastRefresh.elapsed() : kRefreshIntervalMs;
        if (since >= kRefreshIntervalMs) return refreshNow();
        refreshTimer.start(int(kRefreshIntervalMs - since));
    }
    // Called when a run starts and when the sheet ends, since a timer left running would later
    // draw counts that are out of date.
    void dropRefresh() {
        refreshTimer.stop();
        wanted.reset();
    }

    QTimer refreshTimer;
    QElapsedTimer lastRefresh;
    std::optional<Counts> wanted;

protected:
    void closeEvent(QCloseEvent* event) override {
        // Spontaneous events come from the window system, so from the user's side. They are
        // ignored to keep the sheet up until the controller has dealt with the cancel; a close
        // from code passes through.
        if (!event->spontaneous()) return QDialog::closeEvent(event);
        event->ignore();
        userCancel();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // QDialog would reject itself on Escape, which would close the sheet while the operation
        // goes on.
        if (event->key() != Qt::Key_Escape) return QDialog::keyPressEvent(event);
        event->accept();
        userCancel();
    }
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) owner_->windowDidBecomeKey();
    }

private:
    void userCancel() {
        // The close button's flag governs Escape as well: with it off, neither way reaches
        // cancelBtnAction().
        if (owner_->isCloseButtonEnabled()) owner_->cancelBtnAction();
    }
    void refreshNow() {
        if (!wanted) return;
        const Counts c = *wanted;
        wanted.reset();
        lastRefresh.start();
        owner_->refreshCounts(c);
    }
    QVProgressWndCtl* owner_;
};

QVProgressWndCtl::QVProgressWndCtl() = default;
QVProgressWndCtl::~QVProgressWndCtl() = default;

QVProgressWndCtl* QVProgressWndCtl::shareWndCtl() {
    // Lives for the whole run, like the application's other shared windows.
    static QVProgressWndCtl* controller = [] {
        auto* c = new QVProgressWndCtl();
        // Takes the present hooks, changes two and puts the set back, so the others stay in force.
        // The two lambdas keep the bare pointer, so the controller must not be deleted.
        MainWindowHooks hooks = mainWindowHooks();
        hooks.progressWindow = [c]() -> QObject* { return c->isShowing() ? c->sheet_ : nullptr; };
        hooks.endProgressWindow = [c] { c->endProgressWindow(); };
        setMainWindowHooks(std::move(hooks));
        return c;
    }();
    return controller;
}

QDialog* QVProgressWndCtl::window() const {
    return sheet_;
}

bool QVProgressWndCtl::isShowing() const {
    return sheetUp_.load();
}

void QVProgressWndCtl::loadWindow() {
    // Does nothing when the sheet exists, off the main thread, or without a QApplication, as
    // widgets need both. runProgressWindow() therefore tests sheet_ afterwards.
    if (sheet_ || !isMainThread() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    sheet_ = new Sheet(this);
    sheet_->setFixedWidth(kSheetWidth);
    const SheetParts parts = buildSheetParts(sheet_, [this] { cancelBtnAction(); });
    txfHintInfo = parts.hintInfo;
    txfPercentage = parts.percentage;
    txfProgressingCount = parts.progressingCount;
    progressIndicator = parts.indicator;
    btnCancel = parts.cancel;

    sheet_->setAutoFillBackground(true);
    // Colours the Cancel button too, so it comes after btnCancel is set; colorCancelButton() skips
    // a null button.
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
}

// Builds the contents from top to bottom: hint line, counts, bar, an optional layout of the
// caller's, then Cancel. The widgets have the sheet as their parent and are deleted with it, so
// the returned parts are of use only while it lives. A middle layout passed in becomes part of the
// sheet's own layout.
QVProgressWndCtl::SheetParts QVProgressWndCtl::buildSheetParts(QWidget* sheet, std::function<void()> cancel,
                                                               QLayout* middle) {
    SheetParts parts;
    parts.hintInfo = new QLabel(sheet);
    parts.hintInfo->setWordWrap(true);
    parts.percentage = new QLabel(sheet);
    parts.progressingCount = new QLabel(sheet);
    parts.indicator = new QVHProgressIndicator(sheet);
    parts.indicator->setFixedHeight(14);
    parts.cancel = new QVColorButton(sheet);
    parts.cancel->setCornerRadius(6);
    parts.cancel->setFixedSize(96, 28);
    parts.cancel->setFocusPolicy(Qt::StrongFocus);
    parts.cancel->setText(localizedText("IDS_ProgressWnd_CancelBtn_Title"));
    parts.cancel->btnAction = [cancel = std::move(cancel)](QVBaseButton*) { cancel(); };

    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(parts.hintInfo);
    auto* counts = new QHBoxLayout;
    counts->addWidget(parts.percentage);
    counts->addStretch(1);
    counts->addWidget(parts.progressingCount);
    layout->addLayout(counts);
    layout->addWidget(parts.indicator);
    if (middle) layout->addLayout(middle);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(parts.cancel);
    layout->addLayout(buttons);
    return parts;
}

void QVProgressWndCtl::doThemeChange() {
    if (!sheet_) return;
    colorSheet(sheet_);
    setBtnColor();
}

void QVProgressWndCtl::setBtnColor() {
    colorCancelButton(btnCancel);
}

void QVProgressWndCtl::colorSheet(QWidget* sheet) {
    QPalette palette = sheet->palette();
    const bool dark = qv::appkit::isDarkModeOC();
    palette.setColor(QPalette::Window, dark ? DarkModeSubBgColor() : QColor(Qt::white));
    palette.setColor(QPalette::WindowText, dark ? QColor(241, 241, 241) : QColor(Qt::black));
    sheet->setPalette(palette);
}

void QVProgressWndCtl::colorCancelButton(QVColorButton* button) {
    if (!button) return;
    const bool dark = qv::appkit::isDarkModeOC();
    button->setTextColor(dark ? DarkBtnTextColor() : LightBtnTextColor());
    button->hoverColor = dark ? DarkBtnHoverColor() : LightBtnHoverColor();
    button->mouseDownColor = dark ? DarkBtnMouseDownColor() : LightBtnMouseDownColor();
    button->setBackgroundColor(dark ? DarkBtnBackgroundColor() : LightBtnBackgroundColor());
    button->disabledColor = dark ? DarkBtnDisabledColor() : LightBtnDisabledColor();
    button->setDisabledTextColor(dark ? DarkBtnDisabledTextColor() : LightBtnDisabledTextColor());
    // Some of the colours above are assigned straight to members, which asks for no repaint, so it
    // is requested here.
    button->update();
}

// ---- texts ----

QString QVProgressWndCtl::strPageProcess(qint64 completeCount, qint64 total) {
    if (!qv::appkit::isArabicOC())
        return u'(' + QString::number(completeCount) + u'/' + QString::number(total) + u')';
    // For 3 of 10 this gives (10/3) in the locale's digits, where the other branch gives (3/10).
    const QLocale locale;
    return u'(' + locale.toString(total) + u'/' + locale.toString(completeCount) + u')';
}

QString QVProgressWndCtl::numberAsPercentage(double fraction) {
    if (!std::isfinite(fraction)) return QString();
    // A percent formatter rounds half to even, to whole percents.
    std::fesetround(FE_TONEAREST);
    // 0.125 comes to 12.5 and shows as 12, 0.375 comes to 37.5 and shows as 38; a fraction above 1
    // shows as 100.
    const auto percent = qint64(std::nearbyint(std::clamp(fraction, 0.0, 1.0) * 100));
    const QLocale locale;
    if (qv::appkit::isArabicOC()) return locale.toString(percent) + locale.percent();
    return locale.toString(percent) + u'%';
}

QString QVProgressWndCtl::countText(qint64 done, qint64 total) const {
    QString text = strPageProcess(done, total);
    if (wndType() == T::downloadQcloudFileToLocal)
        text = text + localizedText("IDS_ProgressWnd_DownloadQcloudFileToLocalStatus_Unit");
    return text;
}

// ---- a run ----

void QVProgressWndCtl::runProgressWindow(qint64 wndType, qint64 totalCount) {
    // Off the main thread the call queues itself there, because the widgets and the run's counts
    // are used on that thread.
    if (!isMainThread()) {
        mainQueueAsync([this, wndType, totalCount] { runProgressWindow(wndType, totalCount); });
        return;
    }
    loadWindow();
    if (!sheet_) return;
    btnCancel->setEnabled(true);
    const auto type = progressWndTypeFromRaw(wndType);
    if (!type) return;
    wndType_.store(int(*type));
    // Progress of an earlier run still on its way is not this run's.
    run_.fetch_add(1);
    {
        std::lock_guard lock(pendingMutex_);
        pending_.reset();
    }
    sheet_->dropRefresh();
    cancelPending_ = false;
    // Starts at 0 of the total, so endSheet() has this run's counts to show even if no report
    // arrives.
    shownCounts_ = Counts{0, std::max<qint64>(totalCount, 0)};
    txfProgressingCount->setText(countText(0, shownCounts_->total));
    QPointer<QDialog> window = sheet_;
    // The sheet begins in a later turn of the main queue; the QPointer tells whether the window
    // still exists by then.
    mainQueueAsync([this, window] {
        if (window) runModelForWindow(window);
    });
}

void QVProgressWndCtl::runModelForWindow(QDialog* window) {
    // A modal dialog, or a sheet already on the main window, keeps this one from beginning. The
    // operation is not told, and its reports are still applied to the hidden sheet.
    if (QApplication::activeModalWidget()) return;
    QWidget* main = findContentMainWindow();
    if (!main || !qv::appkit::SheetRegistry::shared().sheets(main).isEmpty()) return;

    const QRect frame = window->geometry();
    // The sheet is reused, so what an earlier run hid or disabled is put back before the row is
    // applied.
    txfPercentage->setVisible(true);
    txfProgressingCount->setVisible(true);
    progressIndicator->setVisible(true);
    btnCancel->setVisible(true);
    btnCancel->setEnabled(true);
    btnCancel->setFocusPolicy(Qt::StrongFocus);
    setCloseButtonEnabled(true);

    const RunRow& row = runRow(wndType());
    if (row.key) {
        txfHintInfo->setText(localizedText(row.key));
        txfHintInfo->setVisible(true);
    }
    // The close button goes off only for the types that cannot be cancelled. extensionAppOpening
    // hides Cancel too, but there Escape and the close button still reach extAppCancel through
    // confirmOK().
    if (row.hideCancel) {
        btnCancel->setVisible(false);
        if (closesWithoutCancel(row.type)) {
            btnCancel->setFocusPolicy(Qt::NoFocus);
            setCloseButtonEnabled(false);
        }
    }
    if (row.hidePercentage) txfPercentage->setVisible(false);
    if (row.hideCountAndBar) {
        txfProgressingCount->setVisible(false);
        progressIndicator->setVisible(false);
    }
    // Every run takes its row's height: the window frame is the window manager's, not ours.
    isProgressWndFirstOpen_ = false;
    // A row height of 0 keeps the present height, though no less than the contents need.
    const int height =
        row.height > 0 ? row.height : std::max(frame.height(), window->minimumSizeHint().height());
    window->setFixedSize(kSheetWidth, height);
    // Centred on the main window.
    const QRect mainFrame = main->geometry();
    // For a main window at x 100 and 1000 wide this gives 100 + (1000 - 420) / 2 = 390.
    window->move(mainFrame.x() + (mainFrame.width() - kSheetWidth) / 2,
                 mainFrame.y() + (mainFrame.height() - height) / 2);

    txfPercentage->setText(numberAsPercentage(0));
    // Both branches give an empty bar. In Arabic the indicator takes the remaining part, so 100 of
    // 100 covers the whole bar with the background; otherwise a maximum of 0 makes the share 0.
    if (qv::appkit::isArabicOC()) {
        progressIndicator->setMaxValue(100);
        progressIndicator->setDoubleValue(100);
    } else {
        progressIndicator->setMaxValue(0);
        progressIndicator->setDoubleValue(0);
    }
    registCancelFinish();
    // Modal to the main window only; the sheet is not the main window's child, so that it outlives it.
    window->winId(); // makes its platform window
    // windowHandle() is null until winId() has made the platform window, so the two lines have to
    // keep this order.
    if (QWindow* handle = window->windowHandle()) handle->setTransientParent(main->window()->windowHandle());
    // Set before beginSheet(), so that isShowing() is already true for code that runs while the
    // sheet comes up.
    sheetUp_.store(true);
    qv::appkit::SheetRegistry::shared().beginSheet(main, window);
}

// Touches no widget, so it need not run on the main thread. A report that lacks either count is
// dropped. A newer report replaces the one waiting, and applyQueued_ keeps at most one
// applyPending() on the queue however fast they arrive.
void QVProgressWndCtl::setProgressInfo(qint64, const QVariantMap& info, const QString& sessionID) {
    const auto done = asInteger(info.value(QLatin1String(ProgressInfo::COMPLETECOUNT)));
    const auto total = asInteger(info.value(QLatin1String(ProgressInfo::TOTALCOUNT)));
    if (!done || !total) return;
    Pending p;
    // Counts below 0 are 0, and no more can be done than there is.
    p.counts.total = std::max<qint64>(*total, 0);
    // The total is raised to 0 first, because clamp needs an upper bound that is not below the
    // lower one. A report of 12 of 10 becomes 10 of 10.
    p.counts.done = std::clamp<qint64>(*done, 0, p.counts.total);
    p.sessionID = sessionID;
    const QVariant process = info.value(QLatin1String(ProgressInfo::PROCESSSESSIONID));
    p.processID = process.typeId() == QMetaType::QString ? process.toString() : QString();
    // The run number travels with the report, so applyPending() can drop it if another run has
    // started since.
    p.run = run_.load();
    bool queue = false;
    {
        std::lock_guard lock(pendingMutex_);
        pending_ = std::move(p);
        queue = !applyQueued_;
        applyQueued_ = true;
    }
    if (queue) mainQueueAsync([this] { applyPending(); });
}

void QVProgressWndCtl::applyPending() {
    std::optional<Pending> p;
    {
        std::lock_guard lock(pendingMutex_);
        // Cleared under the same lock that takes the report: one that arrives later finds the flag
        // down and queues a new call, so it is not left lying.
        applyQueued_ = false;
        p = std::move(pending_);
        pending_.reset();
    }
    if (!p || !sheet_ || p->run != run_.load()) return;
    ++appliedCount_;
    processSessionID_ = p->sessionID;
    processID_ = p->processID;
    shownCounts_ = p->counts;
    // With everything done there is nothing left to cancel; 0 of 0 counts as done too.
    if (p->counts.done == p->counts.total) {
        btnCancel->setEnabled(false);
        setCloseButtonEnabled(false);
    }
    sheet_->scheduleRefresh(p->counts);
}

void QVProgressWndCtl::refreshCounts(Counts c) {
    ++refreshCount_;
    // A total of 0 shows as 0%, since 0 divided by 0 would give an empty text.
    txfPercentage->setText(numberAsPercentage(c.total == 0 ? 0.0 : double(c.done) / double(c.total)));
    txfProgressingCount->setText(countText(c.done, c.total));
    progressIndicator->setMaxValue(double(c.total));
    // The indicator expects the remaining count in Arabic: 3 of 10 passes 7.
    progressIndicator->setDoubleValue(double(qv::appkit::isArabicOC() ? c.total - c.done : c.done));
}

void QVProgressWndCtl::endProgressWindow() {
    // Queued even when called on the main thread, so the sheet is still up when this method
    // returns.
    mainQueueAsync([this] {
        if (!sheet_) return;
        QWidget* main = findContentMainWindow();
        if (!main) return;
        // Both slices are told even when the sheet is not up, for instance because a modal dialog
        // kept it from beginning.
        dispatchPlain(toString(QVFolderActionType::updateProShowStatus), SliceKey::Folders);
        dispatchPlain(toString(QVFileActionType::UpdateProShowStatus), SliceKey::Files);
        if (qv::appkit::SheetRegistry::shared().sheets(main).contains(sheet_)) endSheet();
    });
}

void QVProgressWndCtl::endSheet() {
    // The waiting redraw goes first. Nothing is lost by it, as shownCounts_ already holds the
    // newest counts applied.
    sheet_->dropRefresh();
    // The last counts handed over are shown before the sheet goes.
    if (shownCounts_) refreshCounts(*shownCounts_);
    sheet_->finish();
}

// ---- cancel ----

void QVProgressWndCtl::cancelBtnAction() {
    const T type = wndType();
    if (closesWithoutCancel(type)) return;
    // A type change is not cancelled at once: isCancel is told, and the outcome comes later
    // through respondCancel(), confirmOK() or confirmNO().
    if (type == T::docTypeChange) {
        if (isCancel) isCancel();
        return;
    }
    cancelAction();
}

void QVProgressWndCtl::cancelAction() {
    confirmOK();
}

// Passes the cancel on by type: to a callback, to the downloader's stop flag, or as an action to
// the store. The buttons go off first, so the user cannot ask again. Only a type change ends the
// sheet here; a cancel sent to the store ends it in onCancelFinish(), once the notice has come.
void QVProgressWndCtl::confirmOK() {
    if (btnCancel) btnCancel->setEnabled(false);
    setCloseButtonEnabled(false);
    const T type = wndType();
    if (type == T::docTypeChange) {
        if (confirmCancel) confirmCancel(true);
        endProgressWindow();
    } else if (type == T::extensionAppOpening) {
        if (extAppCancel) extAppCancel();
        return;
    } else if (type == T::downloadQcloudFileToLocal || type == T::openQcloudFile) {
        QVHFilesDownloadedToLocal::shared().setIsStopDownload(true);
    } else {
        // Set before the dispatch, so that a notice that comes back quickly finds the run already
        // waiting for it.
        cancelPending_ = true;
        dispatchToShared(QVFolderActionCreator::cancelAction(processSessionID_, 1, processID_));
    }
    // The cancelled request's error is not shown; a run without a session has nothing to hide.
    if (!processSessionID_.isEmpty()) QVFileActionCreator::addNotShownErrorSession(processSessionID_);
}

void QVProgressWndCtl::confirmNO() {
    if (wndType() == T::docTypeChange && confirmCancel) confirmCancel(false);
}

void QVProgressWndCtl::respondCancel(bool isCanCancel) {
    // A refusal leaves the sheet and its buttons as they are, and the operation goes on.
    if (!isCanCancel) return;
    mainQueueAsync([this] {
        if (btnCancel) btnCancel->setEnabled(false);
        setCloseButtonEnabled(false);
        if (confirmCancel) confirmCancel(true);
        endProgressWindow();
    });
}

void QVProgressWndCtl::registCancelFinish() {
    // The notice is handed to the main thread, where onCancelFinish() can read the run's state and
    // end the sheet.
    qvCommunicateClient().regCancelFinishNotice(
        [this](const QVariantMap& message) { mainQueueAsync([this, message] { onCancelFinish(message); }); },
        [](const QVXPCError&) {});
}

void QVProgressWndCtl::onCancelFinish(const QVariantMap& message) {
    const QVariant session = message.value(QStringLiteral("SESSIONID"));
    // A run that has asked for a cancel takes the next notice whatever its session, since its own
    // id stays unknown until a report has been applied. A run that has not asked reacts only to
    // its own id.
    const bool ours = session.typeId() == QMetaType::QString && session.toString() == processSessionID_;
    // Another session's cancel leaves this run alone.
    if (!ours && !cancelPending_) return;
    cancelPending_ = false;
    if (wndType() == T::createUserFolder)
        NotificationCenter::defaultCenter().post(QLatin1String(kShouldNotAddUserFolderNotification), this);
    if (!sheet_) return;
    endProgressWindow();
    if (ours) dispatchPlain(toString(QVFileActionType::UpdatefetchingStatus), SliceKey::Files);
}

// ---- focus while an outside application opens ----

std::function<void(qint64)>& QVProgressWndCtl::applicationActivator() {
    // Handed out by reference so that another activator can take its place; makeAppActive() skips
    // an empty one.
    static std::function<void(qint64)> activator = activateOverBus;
    return activator;
}

void QVProgressWndCtl::windowDidBecomeKey() {
    if (!extAppProcessIdentifier() || !sheet_) return;
    // With the sheet as its context the call is dropped if the sheet is destroyed first.
    // makeAppActive() reads the process id again after the 200 ms, so an id cleared meanwhile
    // activates nothing.
    QTimer::singleShot(kActivateDelayMs, sheet_, [this] { makeAppActive(); });
}

void QVProgressWndCtl::makeAppActive() {
    const auto pid = extAppProcessIdentifier();
    if (!pid) return;
    QVLOG_INFO("asking the desktop to activate process %lld", static_cast<long long>(*pid));
    if (const auto& activate = applicationActivator()) activate(*pid);
}

} // namespace qv::dazu
