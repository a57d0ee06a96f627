// The type-change area of a summary row and its document-type menu.
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include "ContentValues.h"
#include "QVDBManager/Entities.h"
#include "dazu/common/Routes/DocTypeChange.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"

#include <QPainter>
#include <QPainterPath>

namespace qv::dazu {

namespace {

// One menu row. The kind is compared with the content's kind to tick the row, the type is the
// value handed on when it is chosen, and the title is a key for the localizer.
struct TypeEntry {
    QVHSummaryItemKind kind;
    db::DocType type;
    const char* title;
    const char* image;
};

constexpr TypeEntry kTypeEntries[] = {
    {QVHSummaryItemKind::Document, db::DocType::document, "IDS_Meta_BasicInfo_Doctype_Doc",
     "icn_documenttype_document"},
    {QVHSummaryItemKind::Card, db::DocType::bussinessCard, "IDS_Meta_BasicInfo_Doctype_Card",
     "icn_documenttype_bisinesscard"},
    {QVHSummaryItemKind::Receipt, db::DocType::receipt, "IDS_Meta_BasicInfo_Doctype_Receipt",
     "icn_documenttype_receipt"},
    {QVHSummaryItemKind::Photo, db::DocType::photo, "IDS_Meta_BasicInfo_Doctype_Photo",
     "icn_documenttype_photo"},
};
constexpr char kReceiptInvoiceTitle[] = "IDS_Meta_BasicInfo_Doctype_ReceiptInvoice";
constexpr char kReceiptInvoiceImage[] = "icn_documenttype_receiptinvoice";

} // namespace

// In the item's own coordinates. With a frame 300 wide the area spans x 224 to 254; in Arabic it
// is mirrored to start at 300 - 254 = 46, the same distance from the opposite edge.
QRectF QVHCollectionItemRenderer::typeChangeRect() const {
    const QRectF r(frame.width() - 76, 12, 30, 24);
    return QVHSummaryAndThumbnailEventView::isArabicLanguage()
               ? QRectF(frame.width() - r.right(), r.y(), r.width(), r.height())
               : r;
}

// A selected item shows the button only while it is the whole selection, an unselected one only
// under the pointer. Painting and popUpTypeMenu both ask here, so the menu opens only where the
// button may be drawn.
bool QVHCollectionItemRenderer::typeChangeShown() const {
    if (style() != QVHCollectionStyle::summary || folderType.bInTrash || !presentation.typeChange.enabled)
        return false;
    if (isSelected()) return owner_->selectionIndexPaths() == QList<QVHIndexPath>{indexPath};
    return hovered;
}

void QVHCollectionItemRenderer::paintTypeChange(QPainter& painter) const {
    if (!typeChangeShown()) return;
    const QRectF r = typeChangeRect();
    const auto pointer = owner_->pointerInViewport();
    // The pointer is in viewport coordinates and the painter in item coordinates, so the area is
    // shifted for the test but filled unshifted.
    if (pointer && r.translated(frame.topLeft()).contains(*pointer)) {
        QPainterPath path;
        path.addRoundedRect(r, 3, 3);
        painter.fillPath(path, itemBtnFocusColor);
    }
    // A small open triangle: the button opens a menu.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(itemTxtContentsColor, 1.5));
    const QPointF c = r.center();
    painter.drawPolyline(QPolygonF{{c.x() - 5, c.y() - 2}, {c.x(), c.y() + 3}, {c.x() + 5, c.y() - 2}});
    painter.restore();
}

QMenu* QVHSummaryAndThumbnailEventView::makeTypeMenu(QVHSummaryItemKind kind, bool receiptMayBeInvoice,
                                                     const std::function<QString(const QString&)>& localize,
                                                     QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("typeChangeMenu"));
    for (const TypeEntry& e : kTypeEntries) {
        // Changes only the label and the icon of the receipt row; its data stays the receipt type.
        const bool invoice = receiptMayBeInvoice && e.kind == QVHSummaryItemKind::Receipt;
        const QString title = QString::fromLatin1(invoice ? kReceiptInvoiceTitle : e.title);
        QAction* action = menu->addAction(localize ? localize(title) : title);
        const QString image = QString::fromLatin1(invoice ? kReceiptInvoiceImage : e.image);
        action->setIcon(QIcon::fromTheme(image));
        action->setProperty("imageName", image);
        action->setData(qint64(e.type));
        action->setCheckable(true);
        action->setChecked(e.kind == kind);
        // The row of the present kind is ticked but disabled, so choosing it cannot trigger a
        // change to the same type.
        action->setEnabled(e.kind != kind);
    }
    return menu;
}

void QVHSummaryAndThumbnailEventView::popUpTypeMenu(const QVHIndexPath& path) {
    // An open title edit is dropped without a rename, since endTitleEditing disconnects the editor
    // first.
    endTitleEditing();
    QVHCollectionItemRenderer* item = visibleItem(path);
    if (!item || !item->typeChangeShown()) return;
    delete typeMenu_.data();
    // A copy, captured by the handler below: the choice applies to the content the menu was opened
    // for, even if the item shows another one by then.
    const QVariantMap content = item->thumbnail.fileInfo;
    QMenu* menu = makeTypeMenu(QVHSummaryItemFill::kindOf(content), item->modes.isCondorEZRAdd,
                               item->modes.localize, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    typeMenu_ = menu;
    connect(menu, &QMenu::triggered, this, [this, content](QAction* action) {
        if (!window()->windowHandle()) return;
        const qint64 type = action->data().toLongLong();
        if (onTypeChange)
            onTypeChange(window(), {content}, type);
        else
            docTypeChange(window(), {content}, type);
    });
    const QRectF area = item->typeChangeRect().translated(item->frame.topLeft());
    // popup returns at once, so the choice arrives later through the triggered signal.
    menu->popup(viewport()->mapToGlobal(area.topLeft().toPoint()));
    viewport()->update(item->frame.toAlignedRect());
}

} // namespace qv::dazu
