#include "dazu/meta/QVHMetaInfoSmallViews.h"

#include "QVDispatch/NotificationCenter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace qv::dazu {

QVHMetaInfoEditTextField::QVHMetaInfoEditTextField(QWidget* parent) : QLineEdit(parent) {
    // The text keeps clear of the button.
    setTextMargins(0, 0, 22, 0);
    connect(this, &QLineEdit::textChanged, this, [this] { update(); });
}

QRectF QVHMetaInfoEditTextField::clearButtonRect(const QSizeF& size) {
    return QRectF(size.width() - 22, (size.height() - 22) / 2, 22, 22).adjusted(4, 4, -4, -4);
}

void QVHMetaInfoEditTextField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (text().isEmpty()) return;
    cancelFrame = clearButtonRect(size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(180, 180, 180));
    painter.drawEllipse(cancelFrame);
    painter.setPen(QPen(Qt::white, 1.5));
    const QRectF cross = cancelFrame.adjusted(4, 4, -4, -4);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}

void QVHMetaInfoEditTextField::mousePressEvent(QMouseEvent* event) {
    QPainterPath oval;
    oval.addEllipse(cancelFrame);
    if (!text().isEmpty() && !cancelFrame.isEmpty() && oval.contains(event->position())) {
        clear();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

QVHTagContainerTextField::QVHTagContainerTextField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::returnPressed, this, [this] {
        _isEnterKeyDown = true;
        textDidEndEditing();
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { textDidEndEditing(); });
}

void QVHTagContainerTextField::textDidEndEditing() {
    if (_isEnterKeyDown) {
        NotificationCenter::defaultCenter().post(
            QStringLiteral("CloseAddLabelPopoverForMetaNotification"), this,
            {{QStringLiteral("LabelName"), text()}, {QStringLiteral("IsNewLabel"), true}});
        _isEnterKeyDown = false;
    }
    clear();
}

qint64 toInt(const QString& character) {
    const QList<uint> scalars = character.toUcs4();
    return scalars.isEmpty() ? 0 : qint64(scalars.last());
}

} // namespace qv::dazu
