#include "dazu/mainwindow/BusyAnimation.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include <cmath>

namespace qv::dazu {

namespace {

constexpr int kSteps = 9;
constexpr double kStepDegrees = -40.0;

// Pictures drawn when the application ships none of that name.
QImage drawnImage(const QString& name) {
    if (name == QLatin1String("img_Quvindralogo")) {
        QImage img(92, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 153, 204));
        p.drawRoundedRect(QRectF(0, 1, 14, 14), 3, 3);
        p.setBrush(QColor(112, 112, 112));
        for (int i = 0; i < 5; ++i)
            p.drawRect(QRectF(20 + i * 14, 5, 10, 6));
        return img;
    }
    if (name == QLatin1String("icn_scancheck")) {
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 153, 204));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        QPen pen(Qt::white, 2.0);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        QPainterPath tick;
        tick.moveTo(4.5, 8.5);
        tick.lineTo(7, 11);
        tick.lineTo(11.5, 5.5);
        p.drawPath(tick);
        return img;
    }
    if (name == QLatin1String("anm_scanloading_s")) {
        // Nine dots of falling strength, one per step.
        QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < kSteps; ++i) {
            const double a = (90.0 + i * 40.0) * M_PI / 180.0;
            const QPointF c(8 + 5.5 * std::cos(a), 8 - 5.5 * std::sin(a));
            p.setBrush(QColor(112, 112, 112, 255 - i * 25));
            p.drawEllipse(c, 1.6, 1.6);
        }
        return img;
    }
    return {};
}

} // namespace

std::function<QImage(const QString&)>& mainWindowImageNamed() {
    static std::function<QImage(const QString&)> lookup = [](const QString& name) {
        QImage shipped(QStringLiteral(":/images/") + name);
        return shipped.isNull() ? drawnImage(name) : shipped;
    };
    return lookup;
}

AnimationsLayer::AnimationsLayer(QLabel* v) : QObject(v), view(v) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AnimationsLayer::advance);
    if (v) v->installEventFilter(this);
}

void AnimationsLayer::startRotate(double timeToRotate) {
    step_ = 0;
    started_ = true;
    timer_.setInterval(std::max(1, int(std::lround(timeToRotate * 1000.0 / kSteps))));
    draw();
    if (view && view->isVisible()) timer_.start();
}

double AnimationsLayer::currentAngle() const {
    return step_ * kStepDegrees;
}

void AnimationsLayer::advance() {
    step_ = (step_ + 1) % kSteps;
    draw();
}

bool AnimationsLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view && started_) {
        if (event->type() == QEvent::Hide) timer_.stop();
        if (event->type() == QEvent::Show && !timer_.isActive()) timer_.start();
    }
    return QObject::eventFilter(watched, event);
}

// Draws the picture turned by the current step about its centre, centred in the view, so the
// picture stays on its place whatever the writing direction.
void AnimationsLayer::draw() {
    if (!view || contents.isNull()) return;
    const qreal dpr = view->devicePixelRatioF();
    const QSize size = view->size().isEmpty() ? contents.size() : view->size();
    QPixmap frame(size * dpr);
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(size.width() / 2.0, size.height() / 2.0);
    // The values turn the picture clockwise; the view's y axis points down, so the sign flips.
    p.setTransform(QTransform().rotate(-currentAngle()), true);
    p.drawImage(QPointF(-contents.width() / 2.0, -contents.height() / 2.0), contents);
    p.end();
    view->setPixmap(frame);
}

AnimationsLayer* animationsLayer(QLabel* view) {
    return view ? view->findChild<AnimationsLayer*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void removeAllAnimations(QLabel* view) {
    if (AnimationsLayer* layer = animationsLayer(view)) {
        view->removeEventFilter(layer);
        delete layer;
    }
}

AnimationsLayer* startAnimations(QLabel* view) {
    if (!view) return nullptr;
    removeAllAnimations(view);
    view->show();
    auto* layer = new AnimationsLayer(view);
    layer->contents = mainWindowImageNamed()(QStringLiteral("anm_scanloading_s"));
    layer->startRotate(2.8);
    return layer;
}

} // namespace qv::dazu
