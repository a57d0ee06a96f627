/*
 * Supplies small parts for the sidebar: frame arithmetic for cells and drag images, a name field
 * for tags, a read-only tag row and a form for adding a tag. The geometry functions keep no state;
 * they return adjusted frames, with separate rules for an Arabic layout. The tag row watches its
 * colour field through an event filter and cuts it to a capsule shape again when its size changes.
 */
#include "dazu/sidebar/SidebarControls.h"
#include "dazu/common/KeyMap.h"

#include "QVDispatch/NotificationCenter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qv::dazu {

namespace SidebarGeometry {

// Outside Arabic a cell is at least 50 wide: 30 becomes 50 and 80 stays. Arabic frames are
// returned unchanged.
QRect cellFrame(const QRect& frame, bool arabic) {
    QRect out = frame;
    if (!arabic && out.width() < 50) out.setWidth(50);
    return out;
}

QRect imageViewFrame(const QRect& frame, bool arabic) {
    if (!arabic) return frame;
    QRect out = frame;
    // An image that starts left of -14 gets no width and so disappears; otherwise it is at least
    // 28 wide. At x -20 the width becomes 0, at x -14 a width of 10 becomes 28.
    if (out.x() < -14)
        out.setWidth(0);
    else if (out.width() < 28)
        out.setWidth(28);
    return out;
}

DragImageLayout dragImageLayout(int textWidth, bool hasIcon, bool arabic) {
    DragImageLayout layout;
    // For text 100 wide the container is 160 with an icon and 130 without. The icon sits at x 10,
    // or at 160 - 34 = 126 in Arabic.
    layout.container = QSize(60 + textWidth, 27);
    int textX = 10;
    if (hasIcon) {
        layout.icon = QRect(arabic ? layout.container.width() - 34 : 10, 2, 24, 24);
        textX = 40;
    } else {
        layout.container = QSize(textWidth + 30, 27);
    }
    layout.text = QRect(textX, 4, textWidth + 30, 27);
    // Mirrors the text: the gap it had on the left becomes the gap between its right edge and the
    // container's.
    if (arabic) layout.text.moveLeft(layout.container.width() - layout.text.x() - layout.text.width());
    return layout;
}

} // namespace SidebarGeometry

QVHTagNameTextField::QVHTagNameTextField(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(kTagNameMaxLength);
}

void QVHTagNameTextField::keyReleaseEvent(QKeyEvent* event) {
    // A key released with command modifiers stops here and reaches neither the rename check nor
    // the line edit.
    if (KeyMap::hasCommandModifiers(*event)) {
        event->accept();
        return;
    }
    // Observers receive this field as the sender. The key still goes on to the line edit
    // afterwards.
    if (KeyMap::isRenameKey(*event))
        NotificationCenter::defaultCenter().post(QLatin1String(ControlNotification::CloseAddLabePopover),
                                                 this);
    QLineEdit::keyReleaseEvent(event);
}

QVHFolderListCellViewTokenField::QVHFolderListCellViewTokenField(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    labelColorTextField = new QVHFolderListTagTextField(this);
    labelColorTextField->setFrame(false);
    labelColorTextField->setReadOnly(true);
    labelColorTextField->setFixedWidth(16);
    labelNameTextField = new QLineEdit(this);
    labelNameTextField->setFrame(false);
    labelNameTextField->setReadOnly(true);
    labelNameTextField->setAttribute(Qt::WA_TranslucentBackground);
    layout->addWidget(labelColorTextField);
    layout->addWidget(labelNameTextField, 1);
    // The colour field takes its capsule whenever it is laid out anew.
    labelColorTextField->installEventFilter(this);
}

QRegion QVHFolderListCellViewTokenField::capsule(const QSize& field) {
    // A field without area has no capsule. Otherwise the radius is half the height, so a field 40
    // by 16 gets ends of radius 8.
    if (field.isEmpty()) return {};
    QPainterPath path;
    const qreal radius = field.height() / 2.0;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(field)), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

bool QVHFolderListCellViewTokenField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == labelColorTextField && event->type() == QEvent::Resize)
        labelColorTextField->setMask(capsule(labelColorTextField->size()));
    // The event is passed on, so the colour field still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

QVHAddTagViewCtl::QVHAddTagViewCtl(QWidget* parent)
    : QWidget(parent), colorArray{QStringLiteral("blue"),   QStringLiteral("red"),
                                  QStringLiteral("green"),  QStringLiteral("yellow"),
                                  QStringLiteral("purple"), QStringLiteral("orange"),
                                  QStringLiteral("gray")} {
    auto* layout = new QVBoxLayout(this);
    txfLableName = new QVHTagNameTextField(this);
    popupBtnColorSelected = new QComboBox(this);
    // The entries follow colorArray, so an index in the box is also an index into that list.
    popupBtnColorSelected->addItems(colorArray);
    layout->addWidget(txfLableName);
    layout->addWidget(popupBtnColorSelected);
}

} // namespace qv::dazu
