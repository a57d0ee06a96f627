/*
 * Turns a wait picture on two kinds of buttons while their sync status is 1, and handles the hover
 * button's mouse input. Status 1 starts a 100 ms timer; a tick queues one rotation step, which
 * fetches the turned frame and passes it to showWaitImage. Another status, a positive infoProgress
 * or destruction drops the timer. Frames come from a single cache that the buttons share and that
 * belongs to the GUI thread.
 */
#include "dazu/common/Routes/DataSyncButtons.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QHash>
#include <QPainter>
#include <QThread>

#include <cmath>

namespace qv::dazu {

namespace {

constexpr int kTimerIntervalMs = 100;
constexpr int kRotationStep = -30;
constexpr char kWaitImageName[] = "anm_scanloading_s";

// Twelve spokes fading clockwise, for an installation without the picture.
QImage builtInWaitImage() {
    constexpr int kSide = 64;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kSide / 2.0, kSide / 2.0);
    for (int i = 0; i < 12; ++i) {
        QColor c(0x80, 0x80, 0x80);
        // Opacity runs from 0.25 at i = 0 to 1.0 at i = 11; dividing by 11 rather than 12 lets the
        // last spoke reach full strength.
        c.setAlphaF(0.25 + 0.75 * i / 11.0);
        p.setPen(QPen(c, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -kSide * 0.22), QPointF(0, -kSide * 0.42));
        p.rotate(30);
    }
    return image;
}

// May be called repeatedly: the QPointer is null after the first call, and also once the timer's
// parent has deleted it.
void dropTimer(QPointer<QTimer>& timer) {
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
    timer = nullptr;
}

} // namespace

QImage dataSyncWaitImage(int side, int degrees) {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    static QHash<quint64, QImage> frames;
    // The side fills the upper 32 bits and the angle the lower. Casting through quint32 keeps a
    // negative angle from spilling into the side: 16 and -30 give 0x10FFFFFFE2.
    const quint64 key = (quint64(quint32(side)) << 32) | quint32(degrees);
    if (const auto it = frames.constFind(key); it != frames.constEnd()) return *it;
    QImage picture = QVColorImageButton::imageNamed()(QLatin1String(kWaitImageName));
    if (picture.isNull()) picture = builtInWaitImage();
    const QImage scaled = picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage turned(scaled.size(), QImage::Format_ARGB32_Premultiplied);
    turned.fill(Qt::transparent);
    {
        QPainter p(&turned);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        // Moving the origin to the centre and back makes the picture turn about its middle instead
        // of its top-left corner.
        p.translate(side / 2.0, side / 2.0);
        p.rotate(degrees);
        p.translate(-side / 2.0, -side / 2.0);
        p.drawImage(0, 0, scaled);
    }
    // Room for twelve angles at eight sizes. Nothing is evicted, so once 96 frames are held a new
    // combination is drawn afresh on each call.
    if (frames.size() < 12 * 8) frames.insert(key, turned);
    return turned;
}

// ---- QVHMouseOverButton ----

QVHMouseOverButton::QVHMouseOverButton(QWidget* parent) : QPushButton(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFlat(true);
}

void QVHMouseOverButton::setImage(const QImage& image) {
    image_ = image;
    setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    if (!image.isNull()) setIconSize(image.size());
}

void QVHMouseOverButton::mouseDown(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
}

void QVHMouseOverButton::mouseEntered(QEnterEvent* event) {
    mouseIn_ = true;
    QPushButton::enterEvent(event);
    emit mouseEnteredButton();
}

void QVHMouseOverButton::mousePressEvent(QMouseEvent* event) {
    mouseDown(event);
}

void QVHMouseOverButton::enterEvent(QEnterEvent* event) {
    mouseEntered(event);
}

void QVHMouseOverButton::leaveEvent(QEvent* event) {
    mouseIn_ = false;
    QPushButton::leaveEvent(event);
}

// ---- the shared wait animation ----

QVDataSyncWaitAnimation::~QVDataSyncWaitAnimation() {
    dropTimer(timmer_);
}

// Setting 1 again replaces the timer but keeps rotateIndex_, so the picture goes on from its last
// angle.
void QVDataSyncWaitAnimation::setDataSyncStatus(int status) {
    dataSyncStatus_ = status;
    if (status == 1) {
        startWaitAnimation();
        return;
    }
    dropTimer(timmer_);
    if (infoProgress != -1.0) infoProgress = -1.0;
}

void QVDataSyncWaitAnimation::startWaitAnimation() {
    dropTimer(timmer_);
    QObject* owner = animationOwner();
    timmer_ = new QTimer(owner);
    timmer_->setInterval(kTimerIntervalMs);
    QObject::connect(timmer_, &QTimer::timeout, owner, [this] { timerAction(); });
    timmer_->start();
}

void QVDataSyncWaitAnimation::timerAction() {
    // Queued, so the step runs from the event loop after the timer's signal has returned; a step
    // already queued can still run after the timer is dropped.
    QMetaObject::invokeMethod(
        animationOwner(), [this] { repeatRotateWaitImage(); }, Qt::QueuedConnection);
}

void QVDataSyncWaitAnimation::repeatRotateWaitImage() {
    if (infoProgress > 0) {
        dropTimer(timmer_); // the owning view shows the progress now
        return;
    }
    // From 0 the index goes down to -330, and the next step gives -360 % 360 = 0, so the same
    // twelve cache keys come round again.
    rotateIndex_ = (rotateIndex_ + kRotationStep) % 360; // C++'s remainder keeps the dividend's sign
    showWaitImage(dataSyncWaitImage(waitImageSide(), rotateIndex_));
}

void QVDataSyncWaitAnimation::stopTimer() {
    dropTimer(timmer_);
}

// ---- QVColorImageButtonForDataSync ----

QVColorImageButtonForDataSync::QVColorImageButtonForDataSync(QWidget* parent) : QVColorImageButton(parent) {}

QVColorImageButtonForDataSync::~QVColorImageButtonForDataSync() {
    stopTimer();
}

void QVColorImageButtonForDataSync::showWaitImage(const QImage& image) {
    setIcon(image);
    update();
}

// ---- QVHMouseOverButtonForDataSync ----

QVHMouseOverButtonForDataSync::QVHMouseOverButtonForDataSync(QWidget* parent) : QVHMouseOverButton(parent) {}

QVHMouseOverButtonForDataSync::~QVHMouseOverButtonForDataSync() {
    stopTimer();
}

void QVHMouseOverButtonForDataSync::mouseDown(QMouseEvent* event) {
    if (dataSyncStatus() == 1 || dataSyncStatus() == 2) return;
    QVHMouseOverButton::mouseDown(event);
}

void QVHMouseOverButtonForDataSync::mouseEntered(QEnterEvent* event) {
    // Leaving before the base call keeps mouseIn_ unchanged and mouseEnteredButton unsent during
    // status 1 or 2.
    if (dataSyncStatus() == 1 || dataSyncStatus() == 2) return;
    QVHMouseOverButton::mouseEntered(event);
}

} // namespace qv::dazu
