/*
 * Shows data-sync progress in a sheet over the main window and lets the user cancel the operation.
 * runProgressWindow numbers a run and queues runModelForWindow on the main queue, which either
 * shows the sheet or waits for another sheet or modal window to end. Progress reports and the end
 * of a run are queued there too, so widgets are updated in one place whatever thread reports. A
 * report also leaves the session ids that confirmOK puts into its cancel request. When the sheet
 * finishes, its handler clears shown_ and takes it out of the sheet registry, which lets a later
 * run show it again.
 */
#include "dazu/sidebar/QVProgressWndCtlForDataSync.h"

#include "dazu/common/QVHProgressIndicator.h"
#include "dazu/common/QVProgressWndCtl.h"
#include "dazu/common/QVWaitingController.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/FileReducer.h"
#include "dazu/state/QVFolderActionCreator.h"
#include "dazu/state/QVFolderActionTypes.h"
#include "dazu/state/TaskErrors.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "QVReduxKit/Action.h"
#include "QVReduxKit/SharedStore.h"
#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace qv::dazu {

namespace {

using T = QVHProgressWndTypeForDataSync;

constexpr int kSheetWidth = 420;
constexpr int kLineHeight = 19;
// The wait between the sheet becoming active and the request to bring the outside process forward.
constexpr int kActivateDelayMs = 200;

QString localizedText(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

void dispatchPlain(const QString& type, const char* reducer) {
    dispatchToShared(redux::makeAction<redux::BaseAction>(type, QLatin1String(reducer)));
}

} // namespace

// Accepts -1, 0 and 1. Anything else, such as 2, gives nullopt, so the narrowing to int cannot
// lose bits.
std::optional<QVHProgressWndTypeForDataSync> progressWndTypeForDataSyncFromRaw(qint64 raw) {
    if (raw < -1 || raw > 1) return std::nullopt;
    return QVHProgressWndTypeForDataSync(int(raw));
}

// The sheet: its close button and Escape are Cancel; the controller ends it with done().
class QVProgressWndCtlForDataSync::Sheet : public QDialog {
public:
    explicit Sheet(QVProgressWndCtlForDataSync* owner) : owner_(owner) {
        setObjectName(QLatin1String(nibName));
        // shown_ falls back to false here, however the dialog was finished. If it stayed true,
        // runModelForWindow would return before showing the next run.
        QObject::connect(this, &QDialog::finished, this, [this] {
            owner_->shown_.store(false);
            qv::appkit::SheetRegistry::shared().endSheets(this);
        });
    }
    // done() emits finished and so runs the clean-up connected above; close() would only reach
    // closeEvent, which ignores the request and cancels instead.
    void finish() { QDialog::done(QDialog::Rejected); }

protected:
    // Only the window's close button closes the window (the controller ends it with done()).
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps the sheet up while the cancel request is under way.
        event->ignore();
        userCancel();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Escape is kept from QDialog, whose own handling would reject the dialog and take the
        // sheet down at once.
        if (event->key() != Qt::Key_Escape) return QDialog::keyPressEvent(event);
        event->accept();
        userCancel();
    }
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        // ActivationChange arrives both when the window gains and when it loses activation;
        // isActiveWindow() keeps the gain.
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) owner_->windowDidBecomeKey();
    }

private:
    void userCancel() {
        // The close button's state guards Escape as well: after a cancel, or once the count is
        // full, neither sends anything more.
        if (owner_->isCloseButtonEnabled()) owner_->cancelBtnAction();
    }
    QVProgressWndCtlForDataSync* owner_;
};

QVProgressWndCtlForDataSync::QVProgressWndCtlForDataSync() = default;
QVProgressWndCtlForDataSync::~QVProgressWndCtlForDataSync() = default;

QVProgressWndCtlForDataSync* QVProgressWndCtlForDataSync::shareWndCtl() {
    // Lives for the whole run, like the application's other shared windows.
    static QVProgressWndCtlForDataSync* controller = [] {
        auto* c = new QVProgressWndCtlForDataSync();
        // The hooks already set are read, extended by one and written back, so that the others
        // survive.
        MainWindowHooks hooks = mainWindowHooks();
        hooks.dataSyncProgressWindow = [c]() -> QObject* {
            // The sheet object exists from its first use on, so its existence alone does not tell
            // whether it is on screen.
            return c->bProgressWndCtlIsShow() ? c->sheet_ : nullptr;
        };
        setMainWindowHooks(std::move(hooks));
        return c;
    }();
    return controller;
}

QDialog* QVProgressWndCtlForDataSync::window() const {
    return sheet_;
}

// Builds the sheet once, on first use. Off the main thread, or without a QApplication, sheet_
// stays null, which is why the methods here test it before touching a widget.
void QVProgressWndCtlForDataSync::loadWindow() {
    if (sheet_ || !isMainThread() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    sheet_ = new Sheet(this);
    sheet_->setFixedWidth(kSheetWidth);
    txfDealContentTip = new QLabel(localizedText("IDS_DATASYNC_PROGRESS_WINDOW_DEALCONTNT_TIP"), sheet_);
    txfDealContentTip->setFixedHeight(kLineHeight);
    // The label is held to the width of its own text, which leaves the rest of the line to the
    // item's name.
    txfDealContentTip->setFixedWidth(txfDealContentTip->sizeHint().width());
    imageViewForDeal = new QVGuruImageView(sheet_);
    imageViewForDeal->setFixedSize(16, 16);
    txfDealContentTitle = new QLabel(sheet_);
    txfDealContentTitle->setFixedHeight(kLineHeight);
    // With an Ignored width policy a long item name cannot push the line wider; the name takes the
    // space its stretch factor gives it.
    txfDealContentTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The item in hand: the label, 4 points, the busy image, 4 points, the item's name to the
    // margin (the layout mirrors the line under a right-to-left interface).
    auto* item = new QHBoxLayout;
    item->setSpacing(4);
    item->addWidget(txfDealContentTip);
    item->addWidget(imageViewForDeal);
    item->addWidget(txfDealContentTitle, 1);
    const QVProgressWndCtl::SheetParts parts = QVProgressWndCtl::buildSheetParts(
        sheet_, [this] { cancelBtnAction(); }, item);
    txfHintInfo = parts.hintInfo;
    txfPercentage = parts.percentage;
    txfProgressingCount = parts.progressingCount;
    progressIndicator = parts.indicator;
    btnCancel = parts.cancel;

    sheet_->setAutoFillBackground(true);
    // Has to come after btnCancel is assigned, because setBtnColor hands that button on to be
    // coloured.
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
}

void QVProgressWndCtlForDataSync::doThemeChange() {
    if (!sheet_) return;
    QVProgressWndCtl::colorSheet(sheet_);
    setBtnColor();
}

void QVProgressWndCtlForDataSync::setBtnColor() {
    QVProgressWndCtl::colorCancelButton(btnCancel);
}

// ---- texts: the shared progress sheet's ----

QString QVProgressWndCtlForDataSync::strPageProcess(qint64 completeCount, qint64 totalCount) {
    return QVProgressWndCtl::strPageProcess(completeCount, totalCount);
}

QString QVProgressWndCtlForDataSync::numberAsPercentage(double number) {
    return QVProgressWndCtl::numberAsPercentage(number);
}

// ---- a run ----

void QVProgressWndCtlForDataSync::runProgressWindow(qint64 wndType, qint64 totalCount) {
    loadWindow();
    if (!sheet_) return;
    btnCancel->setEnabled(true);
    // An unrecognised type leaves the stored type, the count text and the run number as they were.
    const auto type = progressWndTypeForDataSyncFromRaw(wndType);
    if (!type) return;
    wndType_.store(int(*type));
    txfProgressingCount->setText(strPageProcess(0, std::max<qint64>(totalCount, 0)));
    // A new number makes earlier runs stale: one still queued finds run != run_ and drops out.
    const quint64 run = ++run_;
    mainQueueAsync([this, run] { runModelForWindow(run); });
}

// Returns what the sheet has to wait for: an active modal window first, then another sheet on the
// main window, or null when the way is free. The progress sheet itself is passed over in both
// checks, as it must not wait for itself.
QWidget* QVProgressWndCtlForDataSync::blocker(QWidget* main) const {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != sheet_) return modal;
    for (QDialog* other : qv::appkit::SheetRegistry::shared().sheets(main))
        if (other != sheet_) return other;
    return nullptr;
}

void QVProgressWndCtlForDataSync::runModelForWindow(quint64 run) {
    if (run != run_ || !sheet_) return;
    QWidget* main = findContentMainWindow();
    if (!main) {
        // Without a main window the run is given up, not kept waiting.
        waitingRun_ = 0;
        QVLOG_INFO("the data-sync progress has no main window to show on");
        return;
    }
    if (QWidget* other = blocker(main)) {
        // Shown once the other sheet or modal window has ended, unless the run ended first.
        waitingRun_ = run;
        if (waitedFor_ == other) return;
        // Both connections below use sheet_ as their context object, so this one call drops them
        // for the previous window.
        if (waitedFor_) QObject::disconnect(waitedFor_, nullptr, sheet_, nullptr);
        waitedFor_ = other;
        auto retry = [this, run] {
            waitedFor_ = nullptr;
            // Queued so that the other window's signal handling is over before runModelForWindow
            // looks for a blocker again.
            mainQueueAsync([this, run] {
                if (waitingRun_ == run) runModelForWindow(run);
            });
        };
        if (auto* dialog = qobject_cast<QDialog*>(other))
            QObject::connect(dialog, &QDialog::finished, sheet_, retry);
        // Covers a blocker that is not a dialog, and a dialog deleted without finishing.
        QObject::connect(other, &QObject::destroyed, sheet_, retry);
        return;
    }
    waitingRun_ = 0;
    // The sheet is already up, so its size, position and bar are left alone.
    if (shown_.load()) return;

    txfPercentage->setVisible(true);
    txfProgressingCount->setVisible(true);
    progressIndicator->setVisible(true);
    btnCancel->setVisible(true);
    // The previous run may have ended with Cancel and the close button disabled, by confirmOK or
    // by a full count, so both are enabled again.
    btnCancel->setEnabled(true);
    btnCancel->setFocusPolicy(Qt::StrongFocus);
    setCloseButtonEnabled(true);
    imageViewForDeal->stopWaitingAnimation();
    imageViewForDeal->setVisible(false);
    // For the unknown type the hint and the item line are hidden; percentage, count, bar and
    // Cancel remain.
    const bool known = wndType() != T::unknown;
    txfHintInfo->setVisible(known);
    txfDealContentTip->setVisible(known);
    txfDealContentTitle->setVisible(known);
    if (known) {
        txfHintInfo->setText(localizedText("IDS_DATASYNC_PROGRESS_WINDOW_TITLE"));
        imageViewForDeal->setVisible(true);
        if (animatesBusyImage) imageViewForDeal->startWaitAnimation();
        txfDealContentTitle->setText(localizedText("IDS_Progress_Msg"));
        txfDealContentTitle->setToolTip(QString());
    }
    // Measured after the visibility changes, since hidden widgets do not count towards the
    // layout's minimum. A minimum of 170 gives 190, one of 230 stays 230.
    const int height = std::max(sheet_->minimumSizeHint().height(), 190);
    sheet_->setFixedSize(kSheetWidth, height);
    const QRect mainFrame = main->geometry();
    // Centres the sheet on the main window: with x 100 and width 1220 it goes to 100 + (1220 -
    // 420) / 2 = 500.
    sheet_->move(mainFrame.x() + (mainFrame.width() - kSheetWidth) / 2,
                 mainFrame.y() + (mainFrame.height() - height) / 2);

    txfPercentage->setText(numberAsPercentage(0));
    // An Arabic bar is drawn from the other side: full of the background means nothing done.
    const bool arabic = qv::appkit::isArabicOC();
    progressIndicator->setMaxValue(arabic ? 100 : 0);
    progressIndicator->setDoubleValue(arabic ? 100 : 0);
    sheet_->winId(); // makes its platform window
    // A transient parent is set on the QWindow, which may not exist before the winId() call above.
    if (QWindow* handle = sheet_->windowHandle()) handle->setTransientParent(main->window()->windowHandle());
    // Set before beginSheet, so that code running during that call already finds the sheet
    // reported as shown.
    shown_.store(true);
    qv::appkit::SheetRegistry::shared().beginSheet(main, sheet_);
}

// Reads the report on the caller's thread and leaves the widgets to the queued block. A report
// without both counts, or whose title is not a string, is dropped whole.
void QVProgressWndCtlForDataSync::setProgressInfo(qint64, const QVariantMap& info, const QString& sessionID) {
    const auto done = asInteger(info.value(QStringLiteral("COMPLETE_COUNT")));
    const auto total = asInteger(info.value(QStringLiteral("TOTAL_COUNT")));
    const QVariant title = info.value(QStringLiteral("CurrentTitle"));
    if (!done || !total || title.typeId() != QMetaType::QString) return;
    // Counts below 0 are 0, and no more can be done than there is.
    const qint64 n = std::max<qint64>(*total, 0);
    // 12 done of 10 becomes 10 of 10; a total of -3 becomes 0 of 0.
    const qint64 k = std::clamp<qint64>(*done, 0, n);
    const QVariant process = info.value(QStringLiteral("PROCESSSESSIONID"));
    const QString processID = process.typeId() == QMetaType::QString ? process.toString() : QString();
    mainQueueAsync([this, k, n, name = title.toString(), sessionID, processID] {
        if (!sheet_) return;
        // 3 of 4 gives 0.75. A total of 0 is shown as 0 without dividing.
        txfPercentage->setText(numberAsPercentage(n == 0 ? 0.0 : double(k) / double(n)));
        txfProgressingCount->setText(strPageProcess(k, n));
        txfDealContentTitle->setText(name);
        txfDealContentTitle->setToolTip(name);
        progressIndicator->setMaxValue(double(n));
        // The Arabic bar holds what is left, not what is done: 3 of 10 sets it to 7.
        progressIndicator->setDoubleValue(double(qv::appkit::isArabicOC() ? n - k : k));
        // A total of 0 is not known yet: the operation can still be cancelled.
        if (n > 0 && k == n) {
            // With all items done there is nothing left to cancel. Both are disabled because
            // Escape and the window's close button go by the second one.
            btnCancel->setEnabled(false);
            setCloseButtonEnabled(false);
        }
        // Kept for the cancel request that confirmOK sends.
        processSessionID_ = sessionID;
        processID_ = processID;
    });
}

void QVProgressWndCtlForDataSync::endProgressWindow() {
    mainQueueAsync([this] {
        if (!sheet_) return;
        // A run still waiting for another sheet is over before it showed.
        waitingRun_ = 0;
        QWidget* main = findContentMainWindow();
        if (!main) return;
        // Both slices are told even when the sheet was not shown or another one lies over it;
        // whether the sheet ends is decided afterwards.
        dispatchPlain(toString(QVFolderActionType::updateProShowStatus), SliceKey::Folders);
        dispatchPlain(toString(QVFileActionType::UpdateProShowStatus), SliceKey::Files);
        // Ended only while it is the sheet in front: a sheet over it is left as it is.
        const QList<QDialog*> sheets = qv::appkit::SheetRegistry::shared().sheets(main);
        if (!sheets.isEmpty() && sheets.last() == sheet_) endSheet();
    });
}

// Needs a loaded sheet. endProgressWindow checks that, and that the sheet is in front, before
// calling.
void QVProgressWndCtlForDataSync::endSheet() {
    imageViewForDeal->stopWaitingAnimation();
    imageViewForDeal->setVisible(false);
    sheet_->finish();
}

// ---- cancel ----

void QVProgressWndCtlForDataSync::cancelBtnAction() {
    // The Cancel button, the window's close button and Escape all arrive here.
    confirmOK();
}

void QVProgressWndCtlForDataSync::confirmOK() {
    // Disabled before the request goes out, so that a second click or Escape cannot send another.
    if (btnCancel) btnCancel->setEnabled(false);
    setCloseButtonEnabled(false);
    if (!redux::QVStore::shared()) {
        // Nothing can reach the engine: the sheet is not left up with its buttons dead.
        QVLOG_INFO("the data-sync operation cannot be cancelled without the shared store; its sheet ends");
        endProgressWindow();
        return;
    }
    // The sheet stays up after this; endProgressWindow takes it down.
    dispatchToShared(QVFolderActionCreator::cancelAction(processSessionID_, 1, processID_));
}

// ---- focus while an outside application opens ----

void QVProgressWndCtlForDataSync::windowDidBecomeKey() {
    if (!extAppProcessIdentifier() || !sheet_) return;
    // With sheet_ as its context the timer is dropped if the sheet is destroyed within the delay.
    QTimer::singleShot(kActivateDelayMs, sheet_, [this] { makeAppActive(); });
}

void QVProgressWndCtlForDataSync::makeAppActive() {
    // Asked again because the process id may have gone during the delay.
    const auto pid = extAppProcessIdentifier();
    if (!pid) return;
    QVLOG_INFO("asking the desktop to activate process %lld", static_cast<long long>(*pid));
    // Without an activator set, nothing is activated.
    if (const auto& activate = QVProgressWndCtl::applicationActivator()) activate(*pid);
}

} // namespace qv::dazu
