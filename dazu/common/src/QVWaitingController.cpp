/*
 * Draws a twelve-bar waiting indicator and runs two sheets that show it: a plain one, and one for
 * a firmware update with numbered notes and a button that sends an event to another running
 * program. One shared timer steps the indicators that have been started, and it runs only while at
 * least one of them is visible. Both controllers build their panel on first use, and their
 * showing_ flag makes a second show or close do nothing. That flag is also cleared from the
 * panel's finished and destroyed signals, so it stays right when a sheet ends by another route.
 */
#include "dazu/common/QVWaitingController.h"

#include "InputShield.h"
#include "dazu/common/BundleIds.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"

#include "QVLog/QVLog.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/Appearance.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>

#include <cmath>

namespace qv::dazu {

namespace {

QString localized(const char* key) {
    return routesLocalizer()(QString::fromLatin1(key));
}

// The one step timer of every indicator.
class WaitTicker : public QObject {
public:
    static WaitTicker& shared() {
        static WaitTicker* ticker = new WaitTicker; // lives with the application
        return *ticker;
    }
    void add(QVGuruImageView* view) {
        // Starting an indicator twice must not list it twice, or each tick would advance it by two
        // steps.
        if (!views_.contains(view)) views_.append(view);
        refresh();
    }
    void remove(QVGuruImageView* view) {
        views_.removeAll(view);
        refresh();
    }
    void refresh() {
        // Entries whose view has been destroyed read as null and go first, because the loop below
        // calls isVisible() without a check.
        views_.removeAll(nullptr);
        bool shown = false;
        for (const QPointer<QVGuruImageView>& v : views_)
            shown = shown || v->isVisible();
        if (shown && !timer_.isActive())
            timer_.start();
        else if (!shown)
            timer_.stop();
    }
    bool active() const { return timer_.isActive(); }
    void step() {
        // Works on a copy, since a repaint can run code that adds or removes indicators. A view
        // destroyed during the loop turns null in the copy too, hence the test of v.
        const auto views = views_;
        for (const QPointer<QVGuruImageView>& v : views)
            if (v && v->isVisible()) v->timerAction();
    }

private:
    WaitTicker() {
        timer_.setInterval(kWaitAnimationIntervalMs);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
    }
    QTimer timer_;
    QList<QPointer<QVGuruImageView>> views_;
};

quint64 nextTimerNumber() {
    static quint64 n = 0;
    return ++n;
}

// Moves `view` to its mirrored place in `container` once; the mark keeps a second call from moving
// it back.
void mirrorOnce(QWidget* view, QWidget* container) {
    if (!view || !container || view->property("isMirrored").toBool()) return;
    // The distance to the left edge becomes the distance to the right edge. A view at x 20 and 32
    // wide goes to the container's width minus 52, leaving 20 on its right.
    view->move(container->width() - view->x() - view->width(), view->y());
    view->setProperty("isMirrored", true);
}

QLabel* makeLabel(QWidget* parent, const QRect& frame) {
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The height a text needs in `width`: its lines, each a fixed line high.
qreal fittedHeight(const QLabel* label, int width, int lineHeight) {
    const QFontMetricsF metrics(label->font());
    const qreal h =
        metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft, label->text())
            .height();
    // The measured height need not be an exact multiple of the line spacing, so it is rounded: 47
    // with a spacing of 16 gives 2.94, hence 3 lines. An empty text still takes one line.
    const qreal lines = std::max<qreal>(1, std::round(h / metrics.lineSpacing()));
    return lines * lineHeight;
}

void fitButton(QVColorButton* button) {
    const QFontMetrics metrics(button->font());
    button->resize(metrics.horizontalAdvance(button->text()) + 24, button->height());
}

} // namespace

// ---- the indicator ---------------------------------------------------------------------------

QVGuruImageView::QVGuruImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

QVGuruImageView::~QVGuruImageView() {
    WaitTicker::shared().remove(this);
}

void QVGuruImageView::setRotateIndex(int index) {
    // The second modulo brings negative values into 0 to 11, as % keeps the sign in C++: -1
    // becomes 11, and 13 becomes 1.
    rotateIndex_ = ((index % 12) + 12) % 12;
    update();
}

void QVGuruImageView::startWaitAnimation() {
    // A nonzero number marks the animation as started. It stays set while the view is hidden, so
    // that showEvent can get the timer going again.
    timmer_ = nextTimerNumber();
    WaitTicker::shared().add(this);
}

void QVGuruImageView::stopWaitingAnimation() {
    if (!timmer_) return;
    timmer_ = 0;
    WaitTicker::shared().remove(this);
}

void QVGuruImageView::timerAction() {
    repeatRotateWaitImage();
}

void QVGuruImageView::repeatRotateWaitImage() {
    rotateIndex_ = (rotateIndex_ + 1) % 12;
    repaint();
}

qreal QVGuruImageView::barLevel(int i, int rotateIndex) {
    // Bars share a level in groups of three, from 0.2 to 0.8. With index 0, bars 0 to 2 get 0.2
    // and bars 9 to 11 get 0.8. With index 10, bar 5 gets (15 / 3) % 4 + 1 = 2, so 0.4. Raising
    // the index by one gives each bar the level its successor had, which makes the pattern travel
    // round the ring.
    return (((i + rotateIndex) / 3) % 4 + 1) * 0.2;
}

std::array<QVGuruImageView::Bar, 12> QVGuruImageView::bars(const QRectF& bounds) const {
    const QPointF c = bounds.center();
    std::array<Bar, 12> out;
    for (int i = 0; i < 12; ++i)
        out[i] = {QRectF(c.x() - width / 2, c.y() + start, width, height), i * 30.0,
                  barLevel(i, rotateIndex_)};
    return out;
}

bool QVGuruImageView::stepTimerActive() {
    return WaitTicker::shared().active();
}

void QVGuruImageView::stepAllForTesting() {
    WaitTicker::shared().step();
}

void QVGuruImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The class has its own width and height for a bar, which hide the widget's functions, so the
    // widget's size needs the QWidget:: prefix. The bare width below is the bar's.
    const qreal h = QWidget::height();
    const QRectF bounds(0, 0, QWidget::width(), h);
    for (const Bar& bar : bars(bounds)) {
        // Flip the y-up geometry: the centre, and the bar above it; y-down turns the other way.
        const QPointF c(bounds.center().x(), h - bounds.center().y());
        // Made relative to the centre, because the painter's origin is moved there and the
        // rotation turns about that origin.
        const QRectF r = flipY(bar.rect, h).translated(-c);
        p.save();
        p.translate(c);
        p.rotate(-bar.angleDegrees);
        p.setBrush(highlighted(Qt::black, bar.level));
        p.drawRoundedRect(r, width / 2, width / 2);
        p.restore();
    }
}

void QVGuruImageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Visibility has just changed, so the shared timer may have to start, or to stop in hideEvent.
    // An indicator that was never started has no effect on it.
    if (timmer_) WaitTicker::shared().refresh();
}

void QVGuruImageView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (timmer_) WaitTicker::shared().refresh();
}

// ---- the plain waiting sheet -------------------------------------------------------------------

QVWaitingController::QVWaitingController(QObject* parent) : QObject(parent) {}

QVWaitingController::~QVWaitingController() {
    // The panel is created without a parent, so it is deleted here. Its destroyed signal writes
    // showing_, which still exists while the destructor's body runs.
    delete panel_;
}

void QVWaitingController::load() {
    if (panel_) return;
    panel_ = new detail::SheetPanel;
    panel_->setFixedSize(120, 96);
    guru_ = new QVGuruImageView(panel_);
    // Centred: (120 - 32) / 2 = 44 across and (96 - 32) / 2 = 32 down.
    guru_->setGeometry(44, 32, 32, 32);
    // However the sheet ends (closed here, or with the window's other sheets), it is hidden then.
    connect(panel_, &QDialog::finished, this, [this] {
        showing_ = false;
        if (guru_) guru_->stopWaitingAnimation();
    });
    connect(panel_, &QObject::destroyed, this, [this] { showing_ = false; });
}

QWidget* QVWaitingController::window() {
    load();
    return panel_;
}

QVGuruImageView* QVWaitingController::imgViewGuru() {
    load();
    return guru_;
}

void QVWaitingController::showWaitingSheetOnParent(QWidget* wndParent) {
    if (showing_) return;
    if (!wndParent) {
        QV_LOG_ERROR("window is nil");
        return;
    }
    load();
    panel_->beginOn(wndParent);
    guru_->startWaitAnimation();
    showing_ = true;
}

void QVWaitingController::closeWaitingSheet() {
    if (!showing_) return;
    if (panel_ && panel_->sheetParent()) panel_->endWith(0);
    // The finished handler may have done this already. Stopping twice is harmless, and these two
    // lines also cover a panel that has no sheet parent and is not ended above.
    if (guru_) guru_->stopWaitingAnimation();
    showing_ = false;
}

// ---- the firmware waiting sheet ----------------------------------------------------------------

int openFirmTool(pid_t pid, int timeoutMs) {
    using namespace qv::appevents;
    const SendResult sent = sendEvent(pid, fourCharCode("piec"), fourCharCode("popm"), {}, timeoutMs);
    if (sent.status != kNoError) QV_LOG_WARN("the firmware update tool's event failed", sent.status);
    // A failure is only logged here; the caller has to test the returned status.
    return sent.status;
}

namespace {
// Both the sheet's fixed height and the height used to flip between y-down and y-up frames, so the
// two cannot drift apart.
constexpr int kFirmwareSheetHeight = 300;
}

QVPWaitingController::QVPWaitingController(QObject* parent) : QObject(parent) {}

QVPWaitingController::~QVPWaitingController() {
    delete panel_;
}

QRectF QVPWaitingController::upFrame(const QWidget* view) const {
    return flipY(QRectF(view->geometry()), kFirmwareSheetHeight);
}

void QVPWaitingController::setUpFrame(QWidget* view, const QRectF& frame) {
    // toAlignedRect() rounds outwards to whole pixels, so a fractional frame is never cut.
    view->setGeometry(flipY(frame, kFirmwareSheetHeight).toAlignedRect());
}

void QVPWaitingController::load() {
    if (panel_) return;
    panel_ = new detail::SheetPanel;
    panel_->setFixedSize(kSheetWidth, kFirmwareSheetHeight);
    guru_ = new QVGuruImageView(panel_);
    guru_->setGeometry(20, 20, 32, 32);
    txt_ = makeLabel(panel_, QRect(64, 26, 440, 20));
    txtAttention_ = makeLabel(panel_, QRect(20, 70, 480, 20));
    txtAttention_->setWordWrap(false);
    QFont rowFont = panel_->font();
    rowFont.setPixelSize(13);
    for (int k = 0; k < 3; ++k) {
        // Starting places at 100, 140 and 180. updateUI() keeps the first and moves the other two
        // to suit the heights of the texts.
        const int top = 100 + k * 40;
        labels_[k] = makeLabel(panel_, QRect(20, top, 20, kLineHeight));
        labels_[k]->setText(QStringLiteral("%1.").arg(k + 1));
        texts_[k] = makeLabel(panel_, QRect(44, top, kTextFitWidth, kLineHeight));
        labels_[k]->setFont(rowFont);
        texts_[k]->setFont(rowFont);
    }
    open_ = new QVColorButton(panel_);
    open_->setGeometry(0, kFirmwareSheetHeight - 16 - 28, 100, 28);
    open_->setCornerRadius(6);
    open_->style = QVButtonStyle::customButton;
    open_->doThemeChange();
    // Capturing this relies on the destructor deleting the panel, and the button with it.
    open_->btnAction = [this](QVBaseButton*) { doOpen(); };

    // What the interface's loading sets up.
    txt_->setText(localized("IDS_IPADDRESS_DES_CONNECTING"));
    txtAttention_->setText(localized("WAITING_ATTENTION"));
    txtAttention_->adjustSize();
    open_->setText(localized("WAITING_BTN"));
    // The width has to follow the text before the move below, which places the button by its right
    // edge.
    fitButton(open_);
    open_->move(kSheetWidth - open_->width() - kOpenRightMargin, open_->y());
    open_->setEnabled(false);
    connect(panel_, &QDialog::finished, this, [this] {
        showing_ = false;
        if (open_) open_->setEnabled(false);
        if (guru_) guru_->stopWaitingAnimation();
    });
    connect(panel_, &QObject::destroyed, this, [this] { showing_ = false; });
}

QWidget* QVPWaitingController::window() {
    load();
    return panel_;
}
QVGuruImageView* QVPWaitingController::imgViewGuru() {
    load();
    return guru_;
}
QLabel* QVPWaitingController::txt() {
    load();
    return txt_;
}
QLabel* QVPWaitingController::txtAttention() {
    load();
    return txtAttention_;
}
QLabel* QVPWaitingController::txtAttentionLabel(int k) {
    load();
    // Rows count from 1 here but from 0 in the array. Any k outside 1 to 3, such as 0 or 4, gives
    // null.
    return k >= 1 && k <= 3 ? labels_[k - 1].data() : nullptr;
}
QLabel* QVPWaitingController::txtAttentionText(int k) {
    load();
    return k >= 1 && k <= 3 ? texts_[k - 1].data() : nullptr;
}
QVColorButton* QVPWaitingController::btnOpen() {
    load();
    return open_;
}

std::array<QString, 3> QVPWaitingController::attentionKeys(int deviceType) {
    // The two groups share the key of the first row and differ in the second and third. A type in
    // neither group gets the _NO key in all three rows.
    switch (deviceType) {
    case 17: // Falcon
    case 19: // Condor
    case 51: // Harrier
        return {QStringLiteral("WAITING_ATTENTION_1"), QStringLiteral("WAITING_ATTENTION_2"),
                QStringLiteral("WAITING_ATTENTION_3")};
    case 16: // Raven
    case 18: // Kestrel
    case 52: // Merlin
        return {QStringLiteral("WAITING_ATTENTION_1"), QStringLiteral("WAITING_ATTENTION_2_2"),
                QStringLiteral("WAITING_ATTENTION_3_NO")};
    default:
        return {QStringLiteral("WAITING_ATTENTION_1_NO"), QStringLiteral("WAITING_ATTENTION_2_NO"),
                QStringLiteral("WAITING_ATTENTION_3_NO")};
    }
}

QVPWaitingController::Rows QVPWaitingController::layoutRows(Rows rows, const std::array<qreal, 3>& heights) {
    // Frames are y-up here, so a taller text needs a lower minimum to keep its upper edge level
    // with its number. If a line were 20 high, a text of 60 beside a label at 180 would start at
    // 180 - 2 * 20 = 140 and end at 200, as the label does. The next label would then go to 180 -
    // 60 = 120, just under that text.
    auto textY = [](qreal labelMinY, qreal h) {
        return h > kLineHeight ? labelMinY - (std::ceil(h / kLineHeight) - 1) * kLineHeight : labelMinY;
    };
    for (int k = 0; k < 3; ++k) {
        rows.texts[k].setHeight(heights[k]);
        if (k > 0) rows.labels[k].moveTop(rows.labels[k - 1].top() - heights[k - 1]);
        rows.texts[k].moveTop(textY(rows.labels[k].top(), heights[k]));
    }
    return rows;
}

void QVPWaitingController::updateUI(int deviceType) {
    load();
    const auto keys = attentionKeys(deviceType);
    Rows rows;
    std::array<qreal, 3> heights{};
    for (int k = 0; k < 3; ++k) {
        texts_[k]->setText(routesLocalizer()(keys[k]));
        heights[k] = fittedHeight(texts_[k], kTextFitWidth, kLineHeight);
        // QRectF's top is the y-up minimum.
        rows.labels[k] = upFrame(labels_[k]);
        // The height may be left from an earlier call. layoutRows() replaces it along with the
        // vertical position, so only x and width carry over.
        rows.texts[k] = upFrame(texts_[k]);
    }
    const Rows laid = layoutRows(rows, heights);
    for (int k = 0; k < 3; ++k) {
        setUpFrame(labels_[k], laid.labels[k]);
        setUpFrame(texts_[k], laid.texts[k]);
    }
    if (qv::appkit::isArabicOC()) {
        // Direct children only: deeper widgets move along with their parent and must not be
        // mirrored again.
        for (QWidget* view : panel_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            mirrorOnce(view, panel_);
            if (auto* label = qobject_cast<QLabel*>(view)) label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        }
    }
}

void QVPWaitingController::showWaitingSheetOnParent(QWidget* wndParent, int deviceType) {
    if (!wndParent) {
        QV_LOG_ERROR("window is nil");
        return;
    }
    if (showing_) return;
    load();
    panel_->beginOn(wndParent);
    updateUI(deviceType);
    // A reply to doOpen() can arrive after the sheet was closed and enable the button, so every
    // showing starts by disabling it.
    open_->setEnabled(false);
    guru_->startWaitAnimation();
    showing_ = true;
}

void QVPWaitingController::closeWaitingSheet() {
    if (!showing_) return;
    open_->setEnabled(false);
    // The panel needs no null check: its destroyed signal clears showing_, and the guard above has
    // then returned.
    if (panel_->sheetParent()) panel_->endWith(0);
    guru_->stopWaitingAnimation();
    showing_ = false;
}

void QVPWaitingController::doOpen() {
    load();
    const pid_t pid = QVHCommon::runningAppPid(4);
    if (pid <= 0) {
        QV_LOG_ERROR("ファームアップデートを開くない");
        return;
    }
    // Disabled until the reply, so a second click cannot send another request meanwhile.
    open_->setEnabled(false);
    QV_LOG_INFO("--------- btnOpen--------- is false");
    QPointer<QVPWaitingController> self(this);
    // The wait for the reply runs off the GUI thread; the answer comes back to it.
    QThreadPool::globalInstance()->start([self, pid] {
        const int status = openFirmTool(pid);
        detail::runOnGuiThread([self, status] {
            // The controller or its panel may be gone by the time the reply comes. self is tested
            // here, on the GUI thread, and the worker only carries it.
            if (!self || !self->open_) return;
            self->open_->setEnabled(true);
            self->open_->setFocus();
            QV_LOG_INFO("--------- btnOpen--------- is true");
            // The event itself asks the tool to come to the front; nothing else activates it here.
            if (status != 0) QV_LOG_ERROR("ファームアップデートを開く、失敗しました。");
            // Runs last, with the button enabled again, and for failures too, so the callback has
            // to look at the status.
            if (self->onOpenReplied) self->onOpenReplied(status);
        });
    });
}

} // namespace qv::dazu
