/*
 * Shows the drop-down of suggestions under the search field and handles choosing and deleting its
 * rows by mouse or keyboard. beginForTextField creates or moves the panel and must come before
 * setSuggestions, which builds rows only while the panel is visible. Rows report hover and clicks
 * by signal to the controller, which tracks the row in use through two separate values: selected_,
 * the row view, and position_, the index for the arrow keys. Choices and history changes leave
 * through the callbacks in suggestionDelegate, which are tested before use.
 */
#include "dazu/mainwindow/QVHSearchSuggestListWndCtl.h"

#include "dazu/mainwindow/QVHMainWndCtl.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/Routes/MainWindowQueries.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qv::dazu {

// Both the history mark and the delete button start hidden: setHistoryRow shows the first,
// setSelectedView the second.
QVHSearchSuggestListView::QVHSearchSuggestListView(QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), history_(new QLabel(this)), delete_(new QPushButton(this)) {
    setFixedHeight(rowHeight);
    setAttribute(Qt::WA_Hover);
    history_->setText(QStringLiteral("\u21BA"));
    history_->setAlignment(Qt::AlignCenter);
    history_->hide();
    delete_->setFlat(true);
    delete_->setCursor(Qt::PointingHandCursor);
    delete_->setStyleSheet(QStringLiteral("QPushButton { color: rgb(0,153,204); border: none; }"));
    delete_->hide();
    // Without text interaction the label leaves mouse events to the row, whose release handler
    // reports the click.
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
}

void QVHSearchSuggestListView::setHistoryRow(bool history) {
    historyRow_ = history;
    history_->setVisible(history);
}

void QVHSearchSuggestListView::resizeEvent(QResizeEvent*) {
    const int h = height();
    const int w = width();
    // The width depends on the button's title. Qt delivers a resize event before a hidden widget
    // is shown, and layoutSuggestions sets the title before calling show, so the hint is up to
    // date by then.
    const int buttonWidth = delete_->sizeHint().width();
    // Mirrored in a right-to-left layout.
    auto place = [&](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(isRightToLeft() ? w - x - width : x, y, width, height);
    };
    place(history_, 6, 0, 16, h);
    place(delete_, w - buttonWidth - 6, 2, buttonWidth, h - 4);
    // Room for the mark and the button is kept even while they are hidden, so the text does not
    // shift on hover. In a row 300 wide with a button of 50, the label runs from 26 to 238 and the
    // button starts at 244; mirrored, the label starts at 62 and the button at 6.
    place(label_, 26, 0, w - 26 - buttonWidth - 12, h);
    label_->setAlignment((isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

void QVHSearchSuggestListView::paintEvent(QPaintEvent*) {
    // A row that is not highlighted paints nothing, so the panel's own fill shows through.
    if (!highLighted) return;
    QPainter painter(this);
    painter.fillRect(rect(), isDark() ? QColor(70, 72, 76) : QColor(225, 238, 246));
}

void QVHSearchSuggestListView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    emit entered(this);
}

void QVHSearchSuggestListView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit exited(this);
}

void QVHSearchSuggestListView::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the row does not count, so a press can be taken back by moving away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit released(this);
}

QVHSearchSuggestListWndCtl::QVHSearchSuggestListWndCtl(QObject* parent) : QObject(parent) {}

QVHSearchSuggestListWndCtl::~QVHSearchSuggestListWndCtl() {
    // The panel is a child of the host window, not of this controller, so it has to be released
    // here or it would live on with the host.
    if (window_) window_->deleteLater();
}

bool QVHSearchSuggestListWndCtl::isVisible() const {
    return window_ && window_->isVisible();
}

// Places the panel 5 pixels below the field, in the coordinates of the field's window. It is a
// child of that window, so a field in another window needs a new panel.
void QVHSearchSuggestListWndCtl::beginForTextField(QWidget* parentTextField) {
    if (!parentTextField || !parentTextField->window()) return;
    field_ = parentTextField;
    QWidget* host = parentTextField->window();
    if (!window_ || window_->parentWidget() != host) {
        if (window_) window_->deleteLater();
        window_ = new QVHSearchSuggestListBackgroundView(host);
        window_->setObjectName(QString::fromLatin1(kSearchSuggestListWindowName));
        window_->hide();
    }
    const QPoint origin = parentTextField->mapTo(host, QPoint(0, parentTextField->height() + 5));
    const int width = parentTextField->width();
    int x = origin.x();
    // Keeps the panel inside the host. A field at 150 with width 300 in a host of 400 would end at
    // 450, so x becomes 100; if the field is wider than the host, the next line stops x at 0.
    if (x + width > host->width()) x = host->width() - width;
    x = std::max(0, x);
    window_->setGeometry(x, origin.y(), width, window_->height() > 0 ? window_->height() : 8);
    window_->raise();
    window_->show();
}

// No value closes the panel, while an empty list leaves it open without rows. The data is stored
// even when the panel is hidden, but rows are not built then.
void QVHSearchSuggestListWndCtl::setSuggestions(const std::optional<QList<QStringList>>& suggestions,
                                                const QString& contentType) {
    suggestions_ = suggestions;
    contentType_ = contentType;
    if (!suggestions) return cancelSuggestions();
    if (isVisible()) layoutSuggestions();
}

// Rebuilds the rows from suggestions_. Selection and index are reset first because they refer to
// the old rows.
void QVHSearchSuggestListWndCtl::layoutSuggestions() {
    selected_ = nullptr;
    position_ = -1;
    // deleteLater instead of delete, since a rebuild can be set off from a callback while a signal
    // of one of these rows is still being handled.
    for (auto* row : rows_)
        row->deleteLater();
    rows_.clear();
    if (!window_ || !suggestions_) return;
    const int margin = int(window_->rcvCornerRadius);
    const int width = window_->width();
    int y = margin;
    // Only the first of two groups is the history; a lone group has no history rows.
    const qsizetype groups = suggestions_->size();
    for (qsizetype g = 0; g < groups; ++g) {
        for (const QString& text : (*suggestions_)[g]) {
            auto* row = new QVHSearchSuggestListView(window_);
            row->setGeometry(0, y, width, QVHSearchSuggestListView::rowHeight);
            y += QVHSearchSuggestListView::rowHeight;
            row->label()->setText(text);
            row->setToolTip(text);
            // With two groups this is true for g = 0 only. History rows are the ones that get the
            // mark and a delete button.
            row->setHistoryRow(groups >= 2 && g == groups - 2);
            const QString title =
                suggestionDelegate.localize
                    ? suggestionDelegate.localize(QStringLiteral("IDS_Title_Button_Search_History_Delete"))
                    : QStringLiteral("IDS_Title_Button_Search_History_Delete");
            row->deleteButton()->setText(title);
            // Looks up the index when the mouse enters instead of capturing it, because
            // deleteAction removes rows and shifts the ones after them.
            connect(row, &QVHSearchSuggestListView::entered, this, [this](QVHSearchSuggestListView* r) {
                const auto it = std::find(rows_.begin(), rows_.end(), r);
                if (it == rows_.end()) return;
                position_ = int(it - rows_.begin());
                setSelectedView(r);
            });
            // Leaving a row drops the highlight but keeps position_, so the arrow keys carry on
            // from the row last hovered.
            connect(row, &QVHSearchSuggestListView::exited, this,
                    [this](QVHSearchSuggestListView*) { clearSelection(); });
            connect(row, &QVHSearchSuggestListView::released, this,
                    [this](QVHSearchSuggestListView*) { selectSuggestData(); });
            connect(row->deleteButton(), &QPushButton::clicked, this, [this] { deleteAction(); });
            row->show();
            rows_.push_back(row);
        }
    }
    // The bottom row is the selected view, not highlighted.
    if (!rows_.empty()) selected_ = rows_.back();
    // The margin is added above and below, which keeps the rows out of the rounded corners.
    window_->resize(width, y + margin);
}

// Only hides the panel; rows and stored suggestions remain. The visibility test also covers a
// panel that was not created yet.
void QVHSearchSuggestListWndCtl::cancelSuggestions() {
    if (!isVisible()) return;
    window_->hide();
}

// Moves the highlight to the given row and repaints only rows whose state changes.
void QVHSearchSuggestListWndCtl::setSelectedView(QVHSearchSuggestListView* view) {
    if (selected_ != view) {
        if (selected_ && selected_->highLighted) {
            selected_->highLighted = false;
            selected_->update();
        }
        selected_ = view;
    }
    // Tested separately from the change above: after a layout the bottom row is already selected_
    // without being highlighted, and hovering it must still highlight it.
    if (selected_ && !selected_->highLighted) {
        selected_->highLighted = true;
        selected_->update();
    }
    for (auto* row : rows_)
        row->deleteButton()->setVisible(row == selected_ && row->isHistoryRow());
}

// Removes highlight and delete buttons but leaves position_ alone; callers that want the keyboard
// to start over reset it themselves.
void QVHSearchSuggestListWndCtl::clearSelection() {
    if (selected_ && selected_->highLighted) {
        selected_->highLighted = false;
        selected_->update();
    }
    selected_ = nullptr;
    for (auto* row : rows_)
        row->deleteButton()->hide();
}

// The position must be a valid index into rows_; moveDown and moveUp check this before calling.
void QVHSearchSuggestListWndCtl::select(int position) {
    position_ = position;
    setSelectedView(rows_[size_t(position)]);
}

// Ends keyboard movement in the list and asks for the focus to return by notification. With
// position_ at -1, the next key press enters the list from its edge again.
void QVHSearchSuggestListWndCtl::backToField() {
    clearSelection();
    position_ = -1;
    NotificationCenter::defaultCenter().post(QLatin1String(kMoveToSearchFieldNotification), nullptr, {});
}

// Steps down and leaves the list after the last row. With three rows, repeated presses go 0, 1, 2,
// then back to the field.
void QVHSearchSuggestListWndCtl::moveDown() {
    const int n = int(rows_.size());
    if (n == 0) return;
    if (position_ < 0) return select(0);
    // deleteAction does not adjust position_, so it may lie past the last row. The key is then
    // ignored instead of indexing beyond rows_.
    if (position_ >= n) return;
    if (position_ == n - 1) return backToField();
    select(position_ + 1);
}

// The mirror of moveDown: it enters at the last row and leaves to the field above the first.
void QVHSearchSuggestListWndCtl::moveUp() {
    const int n = int(rows_.size());
    if (n == 0) return;
    if (position_ < 0) return select(n - 1);
    if (position_ >= n) return;
    if (position_ == 0) return backToField();
    select(position_ - 1);
}

// Passes the highlighted row to the delegate. Being selected_ is not enough, because the bottom
// row is that right after a layout without the user having picked it.
void QVHSearchSuggestListWndCtl::selectSuggestData() {
    position_ = -1;
    QVHSearchSuggestListView* row = nullptr;
    for (auto* r : rows_)
        if (r == selected_ && r->highLighted) {
            row = r;
            break;
        }
    if (!row) return;
    const QString text = row->label()->text();
    // These values hold for candidate rows. A history row instead takes the flags stored with its
    // entry, so that it is searched the way it was recorded; a stored "tax" with both flags false
    // is passed on with both false.
    bool isSelectSuggestion = true, isSingleKeyword = true;
    if (row->isHistoryRow()) {
        const auto type = searchTypeFromRaw(contentType_);
        if (!type) return;
        isSelectSuggestion = false;
        if (*type == SearchType::keyword || isTextKind(*type)) {
            const QVariantMap history =
                suggestionDelegate.readHistory ? suggestionDelegate.readHistory() : QVariantMap();
            for (const QVariant& item : history.value(contentType_).toList()) {
                const QVariantMap entry = item.toMap();
                const QVariant content = entry.value(QStringLiteral("content"));
                const QVariant select = entry.value(QStringLiteral("isSelectSuggestion"));
                const QVariant single = entry.value(QStringLiteral("isSingleKeyword"));
                // Entries with other text or with flags that are not booleans are passed over, and
                // the search goes on to the next match. If none fits, isSelectSuggestion is false
                // and isSingleKeyword stays true.
                if (content.typeId() != QMetaType::QString || content.toString() != text) continue;
                if (select.typeId() != QMetaType::Bool) continue;
                if (*type == SearchType::keyword && single.typeId() != QMetaType::Bool) continue;
                isSelectSuggestion = select.toBool();
                if (*type == SearchType::keyword) isSingleKeyword = single.toBool();
                break;
            }
        }
    }
    if (suggestionDelegate.selectSuggestion)
        suggestionDelegate.selectSuggestion(text, contentType_, isSelectSuggestion, isSingleKeyword);
}

// Deletes the selected row from the panel and its text from the history. The button passes no row,
// but it is visible only on the selected one.
void QVHSearchSuggestListWndCtl::deleteAction() {
    const auto it = std::find(rows_.begin(), rows_.end(), selected_);
    if (it == rows_.end()) return;
    QVHSearchSuggestListView* row = *it;
    const QString text = row->label()->text();
    const auto type = searchTypeFromRaw(contentType_);
    if (!type) return;
    rows_.erase(it);
    selected_ = nullptr;
    // The click comes from a button inside this row, so the row must outlive the handler. Its y is
    // also still read below.
    row->deleteLater();
    if (rows_.empty()) {
        window_->hide();
    } else {
        // The rows below move up; the top edge stays.
        for (auto* r : rows_)
            if (r->y() > row->y()) r->move(r->x(), r->y() - QVHSearchSuggestListView::rowHeight);
        window_->resize(window_->width(), window_->height() - QVHSearchSuggestListView::rowHeight);
    }
    if (*type == SearchType::keyword || isTextKind(*type)) {
        // Reads the history afresh and removes the first entry with this text, the same match
        // appendEntry uses to keep texts unique. Nothing is written if the kind has no list.
        QVariantMap history =
            suggestionDelegate.readHistory ? suggestionDelegate.readHistory() : QVariantMap();
        const QVariant value = history.value(contentType_);
        if (value.typeId() == QMetaType::QVariantList) {
            QVariantList list = value.toList();
            for (qsizetype i = 0; i < list.size(); ++i) {
                const QVariant content = list[i].toMap().value(QStringLiteral("content"));
                if (content.typeId() == QMetaType::QString && content.toString() == text) {
                    list.removeAt(i);
                    break;
                }
            }
            history.insert(contentType_, list);
            if (suggestionDelegate.writeHistory) suggestionDelegate.writeHistory(history);
        }
    }
    // Comes last, so that suggestions rebuilt from the history no longer contain the deleted text.
    if (suggestionDelegate.upDateSuggestions) suggestionDelegate.upDateSuggestions();
}

} // namespace qv::dazu
