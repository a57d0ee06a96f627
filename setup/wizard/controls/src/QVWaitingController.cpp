/*
 * Shows one shared waiting sheet over a window and turns a ring of twelve grey bars while it is
 * up. showSheet starts a timer that advances the bars and closeWaitingSheet stops and deletes it;
 * m_bSheetShowing pairs the two, so a second show or close in a row does nothing.
 */
#include "qv/wizard/controls/QVWaitingController.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qv::wizard {

QVGuruImageView::QVGuruImageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imgViewGuru"));
    setFixedSize(40, 40);
}

qreal QVGuruImageView::barLevel(int rotateIndex, int bar) {
    // At index 0, bars 0 to 2 get 0.2, 3 to 5 get 0.4, 6 to 8 get 0.6 and 9 to 11 get 0.8; each
    // step moves this pattern on by one bar, and it repeats after 12.
    return 0.2 * (((rotateIndex + bar) / 3) % 4 + 1);
}

void QVGuruImageView::timerAction() {
    QMetaObject::invokeMethod(
        this, [this] { repeatRotateWaitImage(); }, Qt::QueuedConnection);
}

void QVGuruImageView::repeatRotateWaitImage() {
    rotateIndex = (rotateIndex + 1) % 12;
    repaint();
}

void QVGuruImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPointF m = QRectF(rect()).center();
    for (int i = 0; i < 12; ++i) {
        // A bar 3 wide and 9 high, 7 to 16 points above the centre, turned by i twelfths of a turn
        // (counter-clockwise, as the y-up drawing has it).
        QPainterPath bar;
        bar.addRoundedRect(QRectF(m.x() - 1.5, m.y() - 16, 3, 9), 1.5, 1.5);
        QTransform turn;
        turn.translate(m.x(), m.y());
        turn.rotate(-i * 30.0);
        turn.translate(-m.x(), -m.y());
        const int grey = int(std::lround(255 * barLevel(rotateIndex, i)));
        p.fillPath(turn.map(bar), QColor(grey, grey, grey));
    }
}

QVWaitingController::QVWaitingController(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QVWaitingWnd"));
    auto* layout = new QVBoxLayout(this);
    imgViewGuru = new QVGuruImageView(this);
    layout->addWidget(imgViewGuru, 0, Qt::AlignCenter);
    setFixedSize(80, 80);
}

QVWaitingController::~QVWaitingController() = default;

QVWaitingController* QVWaitingController::shared() {
    static QPointer<QVWaitingController> instance;
    // Qt deletes the sheet together with the window it was last shown on; the QPointer then reads
    // null and a new sheet is made.
    if (!instance) instance = new QVWaitingController;
    return instance;
}

void QVWaitingController::showSheet(QWidget* parent) {
    if (m_bSheetShowing) return;
    if (!parent) {
        QVLOG_ERROR("window is nil");
        return;
    }
    // Passing the flags keeps the sheet a window; setParent without them would make it a plain
    // child widget.
    if (parentWidget() != parent) setParent(parent, windowFlags());
    qv::appkit::SheetRegistry::shared().beginSheet(parent, this);
    auto* timer = new QTimer(imgViewGuru);
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, imgViewGuru, [view = imgViewGuru] { view->timerAction(); });
    delete imgViewGuru->timmer;
    imgViewGuru->timmer = timer;
    timer->start();
    m_bSheetShowing = true;
}

void QVWaitingController::closeWaitingSheet() {
    if (!m_bSheetShowing) return;
    if (isVisible()) hide();
    if (imgViewGuru && imgViewGuru->timmer) {
        imgViewGuru->timmer->stop();
        delete imgViewGuru->timmer;
    }
    m_bSheetShowing = false;
}

void QVWaitingController::reject() {
    // Takes the close path so that the timer stops and the flag clears, which QDialog::reject
    // alone would leave undone.
    if (m_bSheetShowing)
        closeWaitingSheet();
    else
        QDialog::reject();
}

void QVWaitingController::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject the sheet on Escape; the key is taken here so the wait goes on.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qv::wizard
