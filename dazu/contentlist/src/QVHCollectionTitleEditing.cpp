// A title edited in place in the collection view: a real line editor over the item's title while the
// edit runs, the guards that keep it from starting, Escape, and what is handed on as a rename.
#include "dazu/contentlist/QVHSummaryAndThumbnailEventView.h"

#include "ContentValues.h"
#include "QVDBManager/Entities.h"
#include "dazu/common/UI/QVRDataFormatter.h"
#include "dazu/contentlist/QVHComboBoxWndCtrl.h"
#include "dazu/contentlist/QVHGroupedContentModel.h"

#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

namespace qv::dazu {

namespace {

namespace K = db::ItemKey::Text;

// The item's own reasons not to edit its title: the data-sync view, the trash, a content being sent
// by data sync, and a content still being processed (only a photo does not wait).
bool mayEdit(const QVHCollectionItemRenderer& item) {
    const QVariantMap& d = item.thumbnail.fileInfo;
    if (item.modes.isDataSync || item.folderType.bInTrash) return false;
    if (values::integerOf(d, K::dataSyncStatusKey) == 1) return false;
    const qint64 docType = values::integerOf(d, K::docTypeKey).value_or(qint64(db::DocType::document));
    const bool waits = item.style() == QVHCollectionStyle::thumbnail
                           ? docType != qint64(db::DocType::photo)
                           : QVHSummaryItemFill::kindOf(d) != QVHSummaryItemKind::Photo;
    const auto status = values::integerOf(d, K::processStatusKey);
    return !(waits && status && !(*status & db::QVContentProcessStatus::finished));
}

// The title candidates of a document: the three alternative titles that are non-empty text, in order,
// repeats and the current title included. Other types have none.
QStringList titleCandidates(const QVHCollectionItemRenderer& item) {
    const QVariantMap& d = item.thumbnail.fileInfo;
    const bool document = item.style() == QVHCollectionStyle::thumbnail
                              ? item.tile.fileDocType == int(db::DocType::document)
                              : QVHSummaryItemFill::kindOf(d) == QVHSummaryItemKind::Document;
    QStringList out;
    if (!document) return out;
    for (const char* key : {K::title_1Key, K::title_2Key, K::title_3Key}) {
        const QString title = values::textOf(d, key);
        if (!title.isEmpty()) out << title;
    }
    return out;
}

constexpr char kListButton[] = "titleListButton";

QVHComboBoxWndCtrl* titleListOf(QLineEdit* editor) {
    return editor ? editor->findChild<QVHComboBoxWndCtrl*>() : nullptr;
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
    // A document offers its alternative titles in a list under the field, with a button beside it.
    if (const QStringList candidates = titleCandidates(*item); !candidates.isEmpty()) {
        editor->setGeometry(item->titleEditorRect(true).translated(item->frame.topLeft()).toAlignedRect());
        // The mouse action that started the edit is over: a reload need not wait for it.
        records.isMouseActionEnd = true;
        auto* list = new QVHComboBoxWndCtrl(editor);
        list->dataSource = candidates;
        list->comBoxEndEdit = [editor, list](const QString& chosen) {
            editor->setText(chosen);
            list->closeWindow();
            // Ends the edit as Return does: a new title is sent, the stored one is not.
            emit editor->editingFinished();
        };
        auto* button = new QToolButton(viewport());
        button->setObjectName(QLatin1String(kListButton));
        button->setAutoRaise(true);
        button->setArrowType(Qt::DownArrow);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, list, [editor, list] {
            if (list->isOpen())
                list->closeWindow();
            else
                list->openWindow(editor, editor->text());
        });
        placeTitleEditor();
        list->openWindow(editor, editor->text());
    }
    viewport()->update();
}

void QVHSummaryAndThumbnailEventView::placeTitleEditor() {
    if (!editor_) return;
    QVHComboBoxWndCtrl* list = titleListOf(editor_);
    auto* button = viewport()->findChild<QToolButton*>(QLatin1String(kListButton));
    QVHCollectionItemRenderer* item = visibleItem(editorPath_);
    if (!item) {
        if (list) list->closeWindow();
        editor_->hide();
        if (button) button->hide();
        return;
    }
    const QRect field =
        item->titleEditorRect(list != nullptr).translated(item->frame.topLeft()).toAlignedRect();
    // The content moved under an open list (a scroll, a layout): it closes, the edit goes on.
    if (list && field != editor_->geometry()) list->closeWindow();
    editor_->setGeometry(field);
    editor_->show();
    if (button) {
        const bool arabic = isArabicLanguage();
        button->setGeometry(arabic ? field.left() - 15 : field.right() + 1, field.top(), 14, field.height());
        button->show();
    }
}

bool QVHSummaryAndThumbnailEventView::eventFilter(QObject* watched, QEvent* event) {
    if (editor_ && watched == editor_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            endTitleEditing();
            return true;
        }
        // The field ends the edit on Return and leaves the key unhandled: it must not reach the view,
        // where Return starts renaming the selected item again, over the title just sent.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<QObject*>(editor_)->event(event);
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void QVHSummaryAndThumbnailEventView::endTitleEditing() {
    if (!editor_) return;
    QLineEdit* editor = editor_;
    editor_ = nullptr;
    if (QVHComboBoxWndCtrl* list = titleListOf(editor)) list->closeWindow();
    delete viewport()->findChild<QToolButton*>(QLatin1String(kListButton));
    editor->disconnect(this);
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

} // namespace qv::dazu
