/*
 * Runs the scan progress window, with its captions, page counter, preview tile and countdown. The
 * Cancel and Pause buttons and the close box all lead to stop(), which disables the controls,
 * reports the action to the stop handler and clears a countdown or wait tile. layoutForScan()
 * readies the window for the next scan and enables the controls again. The methods that swap the
 * preview tile also update the seconds text, so the two stay in step. Key presses may reach the
 * preview grid first and then get the base window's handling.
 */
#include "ScanWindows.h"

#include "Alerts.h"
#include "Contracts.h"
#include "ScanPreviewTile.h"

#include "QVLog/QVLog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qv::resident::scan {

QVScanWindow::QVScanWindow(QWidget* parent, const QString& layoutName)
    : QVMonitorWndController(parent, layoutName) {}

// A swallowed key is accepted and returns early, so neither the base class nor a parent widget
// sees it. The other two routes both end in the base handler; they differ only in whether the grid
// gets the character first.
void QVScanWindow::keyPressEvent(QKeyEvent* event) {
    const std::u16string chars = scanWindowKeyCharacters(event->key(), event->text().toStdU16String());
    switch (scanWindowKeyRoute(event->modifiers().testFlag(Qt::KeypadModifier), chars)) {
    case ScanWindowKeyRoute::Swallow:
        event->accept();
        return;
    case ScanWindowKeyRoute::GridThenWindow:
        if (m_viewScrollView) m_viewScrollView->keyDownWithChar(chars[0]);
        break;
    case ScanWindowKeyRoute::Window:
        break;
    }
    QVMonitorWndController::keyPressEvent(event);
}

// The grid gets callbacks rather than values, so a hardware type or long-page setting changed
// later is picked up without building a new grid.
QVScanWndControllerBracken::QVScanWndControllerBracken(bool timedScan, StopHandler onStop, QWidget* parent)
    : QVScanWindow(parent), m_timed(timedScan), m_onStop(std::move(onStop)), m_title(new QLabel(this)),
      m_scanning(new QLabel(text(QStringLiteral("Scanning")), this)), m_seconds(new QLabel(this)),
      m_pages(new QLabel(this)),
      m_cancel(new QPushButton(
          text(timedScan ? QStringLiteral("ContinueScanBtn") : QStringLiteral("ScanCancelBtn")), this)),
      m_pause(new QPushButton(text(QStringLiteral("Pause")), this)), m_btnESCButton(new QPushButton(this)),
      m_viewScanWindowScrollerView(new QVScanWindowScrollerViewGannet(
          {[this] { return m_hardwareType; }, [this] { return m_longPage; }, {}}, this)) {
    // The base class finds the grid through this pointer; while it is null, keyPressEvent() skips
    // the grid.
    m_viewScrollView = m_viewScanWindowScrollerView;
    m_viewScanWindowScrollerView->setObjectName(QStringLiteral("m_viewScanWindowScrollerView"));
    // One tile, centred.
    m_viewScanWindowScrollerView->setFixedSize(150, 170);
    m_viewScanWindowScrollerView->setScrollViewMinWidth(150);
    m_viewScanWindowScrollerView->setScrollViewVerticalCenter(true);
    m_viewScanWindowScrollerView->setFrameShape(QFrame::NoFrame);
    m_btnESCButton->setObjectName(QStringLiteral("m_btnESCButton"));
    // With no size and no focus the button stays out of sight and out of the tab order, while its
    // enabled state can still be read through escapeButton().
    m_btnESCButton->setFixedSize(0, 0);
    m_btnESCButton->setFocusPolicy(Qt::NoFocus);
    m_cancel->setObjectName(QStringLiteral("m_btnScanCancel"));
    m_pause->setObjectName(QStringLiteral("m_btnPause"));
    m_pause->setVisible(timedScan);
    m_title->setObjectName(QStringLiteral("m_viewTitle"));
    m_scanning->setObjectName(QStringLiteral("scanning"));
    m_seconds->setObjectName(QStringLiteral("seconds"));
    m_seconds->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_viewScanWindowScrollerView, 0, Qt::AlignHCenter);
    layout->addWidget(m_scanning);
    layout->addWidget(m_seconds);
    layout->addWidget(m_pages);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnESCButton);
    buttons->addStretch();
    buttons->addWidget(m_pause);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { stop(StopAction::Cancel); });
    connect(m_pause, &QPushButton::clicked, this, [this] { stop(StopAction::Pause); });
    setPageCount(0);
}

// Falls back to the bare number when the text has no placeholder, since arg() would then leave the
// count out. With "Pages: %1" a count of 3 gives "Pages: 3"; with "Pages" it gives "3".
void QVScanWndControllerBracken::setPageCount(int pages) {
    m_pages->setText(text(QStringLiteral("ScanWindowPageCount")).contains(QLatin1String("%1"))
                         ? text(QStringLiteral("ScanWindowPageCount")).arg(pages)
                         : QString::number(pages));
}

int64_t QVScanWndControllerBracken::openWindow() {
    setWindowTitle(text(QStringLiteral("ScanWindowTitle")));
    setScanWindowScanCancelStatus(false);
    if (m_showScanWnd) {
        show();
    } else {
        // Laid out and placed all the same: the continue page opens where this window would be.
        adjustSize();
        hide();
    }
    repositionWindow(nullptr);
    // Set for a hidden window too, so that closeWindow() still saves its position.
    setWindowOpened(true);
    return 0;
}

int64_t QVScanWndControllerBracken::closeWindow() {
    // Saving comes first because the test depends on the opened flag, which the next line clears.
    if (isWindowOpenning()) saveConfig();
    setWindowOpened(false);
    // done() hides the dialog without sending a close event, so closing from code does not run
    // closeEvent() and is not taken for a stop request.
    done(QDialog::Accepted);
    return 0;
}

void QVScanWndControllerBracken::setScanWindowScanCancelStatus(bool disabled) {
    m_cancel->setEnabled(!disabled);
    m_pause->setEnabled(!disabled);
}

// Undoes what stop() left behind: both buttons and the Escape button are enabled again and the
// last tile goes. The hardware type is stored first because the captions and the grid's callback
// depend on it.
void QVScanWndControllerBracken::layoutForScan(int hardwareType) {
    m_hardwareType = hardwareType;
    m_btnESCButton->setEnabled(true);
    m_viewScanWindowScrollerView->removeLastSubView();
    setScanWindowScanCancelStatus(false);
    const ScanWindowCaptions c = scanWindowCaptions(hardwareType, m_timed);
    // A caption whose text is missing keeps the one it has.
    auto caption = [](const char* key, auto set) {
        // A null key means that no caption was chosen for this widget, so it is left alone as
        // well.
        if (!key) return;
        const QString t = tableText(QLatin1String(key));
        if (!t.isEmpty()) set(t);
    };
    caption(c.cancel, [this](const QString& t) { m_cancel->setText(t); });
    caption(c.title, [this](const QString& t) { m_title->setText(t); });
    caption(c.pause, [this](const QString& t) { m_pause->setText(t); });
    caption(c.scanning, [this](const QString& t) { m_scanning->setText(t); });
    caption(c.scanTitle, [this](const QString& t) { setWindowTitle(t); });
    m_pause->setVisible(c.pauseShown);
    // Narrows the enabling done above: a Pause button that is not shown is disabled too.
    m_pause->setEnabled(c.pauseShown);
    m_title->setVisible(!m_title->text().isEmpty());
    showSeconds(0);
}

// This only ever disables the buttons. They come back with the next layoutForScan() or
// openWindow().
void QVScanWndControllerBracken::updateStatus(const QString& status, const PaperOverInputs& in) {
    if (status != QLatin1String("ScanPaperOver")) return;
    if (paperOverDisablesStop(in)) setScanWindowScanCancelStatus(true);
}

// The seconds and the scanning text take turns: each branch shows one and hides the other.
void QVScanWndControllerBracken::showSeconds(int seconds) {
    if (seconds < 1) {
        m_seconds->hide();
        m_scanning->show();
        return;
    }
    const QString number = QLocale().language() == QLocale::Arabic
                               ? QLocale(QLocale::Arabic).toString(seconds)
                               : QString::number(seconds);
    m_seconds->setText(text(QStringLiteral("BeforeNextScan")) + QLatin1Char(' ') + number + QLatin1Char(' ') +
                       text(QStringLiteral("Seconds")));
    m_seconds->show();
    m_scanning->hide();
}

// The seconds choose both the tile and the text. A value of 5 gives the timer tile and the seconds
// line; 0 gives the scanning tile and the scanning text.
void QVScanWndControllerBracken::createAndSetNewScanPreviewForCountdown(int seconds) {
    QVScanWindowScrollerViewGannet* grid = m_viewScanWindowScrollerView;
    grid->removeLastSubView();
    grid->setCountdownTime(seconds);
    if (seconds < 1)
        grid->createSubviewWithUIController();
    else
        grid->createSubviewWithUIControllerForTimerScan();
    grid->verticalScrollBar()->setValue(0);
    showSeconds(seconds);
}

void QVScanWndControllerBracken::createAndSetNewScanPreviewForClass1() {
    QVScanWindowScrollerViewGannet* grid = m_viewScanWindowScrollerView;
    grid->removeLastSubView();
    grid->createClass1SubviewWithUIController();
    grid->verticalScrollBar()->setValue(0);
    showSeconds(0);
}

// The tile gets the fractional time for its drawing, while the text gets the whole seconds that
// countdownSeconds() derives from it.
void QVScanWndControllerBracken::drawCountdownAnimation(double remaining) {
    m_viewScanWindowScrollerView->drawCountdownAnimation(remaining);
    showSeconds(countdownSeconds(remaining));
}

QString QVScanWndControllerBracken::secondsText() const {
    return m_seconds->text();
}

// isHidden() looks at the label's own flag, so the answer stays right even when the whole window
// is off screen; isVisible() would then be false.
bool QVScanWndControllerBracken::secondsShown() const {
    return !m_seconds->isHidden();
}

bool QVScanWndControllerBracken::scanningTextShown() const {
    return !m_scanning->isHidden();
}

// Keys 0 and 1 hold x and y. Without a configuration nothing is saved and the result is still 0.
// If x cannot be saved, y is not tried.
int QVScanWndControllerBracken::saveConfig() {
    if (!m_config) return 0;
    if (!m_config->saveMainConfigValue(0, pos().x()) || !m_config->saveMainConfigValue(1, pos().y())) {
        QVLOG_WARN("Failed to open QVMainConfig.");
        return int(kWindowOpenFailed);
    }
    return 0;
}

QString QVScanWndControllerBracken::pageText() const {
    return m_pages->text();
}

void QVScanWndControllerBracken::stop(StopAction action) {
    // Every way out cancels first: the stop buttons and Escape go, and the countdown or wait tile
    // of a timed scan with them.
    setScanWindowScanCancelStatus(true);
    m_btnESCButton->setEnabled(false);
    // The handler runs synchronously and the grid is used afterwards, so it must not destroy this
    // window.
    if (m_onStop) m_onStop(action, stopFlagAfter(action, m_timed));
    QVScanWindowScrollerViewGannet* grid = m_viewScanWindowScrollerView;
    // The count is tested first because an empty grid would give index -1 below.
    if (m_timed && grid->subviewsCount() > 0) {
        const int state = grid->viewStateOfIndexView(grid->subviewsCount() - 1);
        // Only a countdown or wait tile is dropped; a tile in another state stays. The animation
        // is stopped before its tile is removed, and the seconds text goes with them.
        if (state == kTileCountdown || state == kTileClass1Wait) {
            grid->stopLastViewAnimation();
            grid->removeLastSubView();
            showSeconds(0);
        }
    }
}

// The close box stays usable after a stop, unlike the buttons, so the handler can be called more
// than once for a scan.
void QVScanWndControllerBracken::closeEvent(QCloseEvent* event) {
    // The close box stops the scan; the window itself is closed when the session ends.
    stop(StopAction::CloseBox);
    event->ignore();
}

} // namespace qv::resident::scan
