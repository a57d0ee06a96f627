// A title edited in place in the collection view: a real line editor over the item's title while the
// edit runs, the guards that keep it from starting, Escape, and what is handed on as a rename.
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include "ContentValues.h"
#include "QVDBManager/Entities.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"
#include "dazu/contentlist/QVRDataFormatter.h"

#include <QKeyEvent>
#include <QTimer>

namespace qv::dazu {

namespace {

namespace K = db::ItemKey::Text;

// The item's own reasons not to edit its title: the data-sync view, the trash, a content being sent
// by data sync, and a document or receipt still being processed (a photo or card does not wait).
bool mayEdit(const QVHCollectionItemRenderer& item) {
    const QVariantMap& d = item.thumbnail.fileInfo;
    if (item.modes.isDataSync || item.folderType.bInTrash) return false;
    if (values::integerOf(d, K::dataSyncStatusKey) == 1) return false;
    const qint64 docType = values::integerOf(d, K::docTypeKey).value_or(qint64(db::DocType::document));
    const bool waits = item.style() == QVHCollectionStyle::thumbnail
                           ? docType == qint64(db::DocType::document)
                           : QVHSummaryItemFill::kindOf(d) == QVHSummaryItemKind::Document ||
                                 QVHSummaryItemFill::kindOf(d) == QVHSummaryItemKind::Receipt;
    const auto status = values::integerOf(d, K::processStatusKey);
    return !(waits && status && !(*status & db::QVContentProcessStatus::finished));
}

} // namespace

void QVHSummaryAndThumbnailEventView::titleClickPressed(const QVHIndexPath& path, const QPoint& point,
                                                        Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) return;
    QVHCollectionItemRenderer* item = visibleItem(path);
    // Only the one selected item, already selected at the press, and only on its title.
    if (!item || !item->isSelected() || selectionIndexPaths() != QList<QVHIndexPath>{path}) return;
    if (!item->titleRect().translated(item->frame.topLeft()).contains(point)) return;
    if (editor_ && editorPath_ == path) return;
    const quint64 serial = pressSerial_;
    auto start = [this, serial, path, guard = QPointer<QVHSummaryAndThumbnailEventView>(this)] {
        // A later press (the second of a double click) or a changed selection cancels it.
        if (!guard || pressSerial_ != serial || selectionIndexPaths() != QList<QVHIndexPath>{path}) return;
        editTitle(path);
    };
    if (scheduleAfter)
        scheduleAfter(kTitleClickDelayMs, std::move(start));
    else
        QTimer::singleShot(kTitleClickDelayMs, this, std::move(start));
}

void QVHSummaryAndThumbnailEventView::editTitle(const QVHIndexPath& path) {
    // One edit at a time: a second start on the item being edited changes nothing.
    if (editor_ && editorPath_ == path) return;
    endTitleEditing();
    scrollToItem(path);
    QVHCollectionItemRenderer* item = visibleItem(path);
    if (!item || !mayEdit(*item)) return;
    editorPath_ = path;
    auto* editor = new QLineEdit(viewport());
    editor->setObjectName(QStringLiteral("titleEditor"));
    const QString stored = item->title();
    editor->setText(stored);
    auto* formatter = new QVRDataFormatter(kTitleMaxLength, editor);
    formatter->setAccepted(stored);
    editor->setValidator(formatter);
    editor->setGeometry(item->titleRect().translated(item->frame.topLeft()).toAlignedRect());
    editor->installEventFilter(this);
    editor_ = editor;
    const QString objectId = item->objectId();
    connect(editor, &QLineEdit::editingFinished, this, [this, editor, objectId, stored] {
        if (editor_ != editor) return;
        const QString title = editor->text();
        endTitleEditing();
        // The stored title and a blank one send nothing; the item goes on showing the stored one.
        if (title == stored || title.trimmed().isEmpty()) return;
        if (dataSource_) dataSource_->renamed({title, objectId});
    });
    editor->show();
    editor->setFocus();
    editor->selectAll();
    viewport()->update();
}

bool QVHSummaryAndThumbnailEventView::eventFilter(QObject* watched, QEvent* event) {
    if (editor_ && watched == editor_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        endTitleEditing();
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void QVHSummaryAndThumbnailEventView::endTitleEditing() {
    if (!editor_) return;
    QLineEdit* editor = editor_;
    editor_ = nullptr;
    editor->disconnect(this);
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

} // namespace qv::dazu
