/*
 * Shows rows of two cells, a label and a detail, laid out by hand from views that the data source
 * supplies. A reload retires the old cells, fetches new ones, places them and links their controls
 * into the tab order. Event filters on the cells and their children send presses to
 * setEditModeAt(), which turns a point into a column and row for the clickedevent callback. Text
 * fields use the same path when they gain the focus, so clicking and tabbing report a cell alike.
 * A scroll view that passes vertical wheel movement outwards completes the set.
 */
#include "dazu/meta/QVHMetaInfoTableView.h"

#include "dazu/contentlist/QVHContentCommands.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/ThemeColors.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/defaults/Defaults.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace qv::dazu {

namespace {
// Tests the tab bit alone, so strong and wheel focus policies count as well, while a click-only
// widget does not.
bool takesTab(const QWidget* widget) {
    return widget->focusPolicy() & Qt::TabFocus;
}
} // namespace

QVHMetaInfoTableView::QVHMetaInfoTableView(QWidget* parent) : QWidget(parent) {
    // The table can hold the focus for its key commands but is no stop of its own when tabbing.
    setFocusPolicy(Qt::ClickFocus);
}

// Child cells are destroyed by the QWidget destructor, when this class's members are already gone.
// Without the disconnect, a dying focused field would run the lambda from retire() on a
// half-destroyed table.
QVHMetaInfoTableView::~QVHMetaInfoTableView() {
    going_ = true;
    for (const QMetaObject::Connection& watch : std::as_const(focusWatches_))
        QObject::disconnect(watch);
}

// A replaced cell goes on the next turn of the event loop: a reload may come from the cell's own
// key or focus handling, which must not run on in a deleted widget. A cell that holds the focus when
// it goes (the field whose Return sent the edit the reload shows) leaves it to the table, unless
// something else took it meanwhile: the keys go on reaching the pane instead of no widget at all.
void QVHMetaInfoTableView::retire(QWidget* cell) {
    if (!cell) return;
    // The field itself is watched: a cell tells it goes before its fields have given up the focus.
    const QWidget* focused = window()->focusWidget();
    if (focused && (focused == cell || cell->isAncestorOf(focused)))
        focusWatches_ << connect(focused, &QObject::destroyed, this, [this] {
            if (!going_ && isVisible() && !window()->focusWidget()) setFocus(Qt::OtherFocusReason);
        });
    // The old cell lives on until its deferred deletion, so it is put beneath the cell that
    // replaces it.
    cell->lower();
    cell->deleteLater();
}

// Rebuilds all rows from the data source; without one the table ends up empty. Either cell of a
// row may be null and then simply leaves its place blank.
void QVHMetaInfoTableView::reloadData() {
    for (Row& row : rows_) {
        retire(row.name);
        retire(row.detail);
    }
    rows_.clear();
    const int count = dataSource ? dataSource->numberOfRows() : 0;
    for (int r = 0; r < count; ++r) {
        Row row{dataSource->viewFor(this, 0, r), dataSource->viewFor(this, 1, r)};
        for (QWidget* cell : {row.name, row.detail}) {
            if (!cell) continue;
            cell->setParent(this);
            watch(cell);
            // setParent() hides a widget, so a cell has to be shown explicitly.
            cell->show();
        }
        rows_.push_back(row);
    }
    layoutRows();
    modifyKeyViewChain();
}

// Replaces the cells of the given rows in place and leaves the number of rows as it is, so added
// or removed rows need the full reload. Indexes out of range are skipped.
void QVHMetaInfoTableView::reloadData(const std::vector<int>& rows) {
    for (int r : rows) {
        if (r < 0 || r >= int(rows_.size()) || !dataSource) continue;
        for (int column = 0; column < 2; ++column) {
            // A reference to the stored pointer, so assigning the new view below updates the row
            // itself.
            QWidget*& cell = column == 0 ? rows_[r].name : rows_[r].detail;
            retire(cell);
            cell = dataSource->viewFor(this, column, r);
            if (!cell) continue;
            cell->setParent(this);
            watch(cell);
            cell->show();
        }
    }
    layoutRows();
    modifyKeyViewChain();
}

void QVHMetaInfoTableView::paintEvent(QPaintEvent*) {
    if (!QVHCommon::isDarkMode() && !gridColor) return;
    QPainter painter(this);
    if (QVHCommon::isDarkMode()) painter.fillRect(rect(), DarkModeContentsBgColor());
    if (!gridColor) return;
    double y = headerHeight.value_or(0);
    for (int r = 0; r < int(rows_.size()); ++r) {
        // The line sits just under its row, at the start of the spacing. With rows of 20, spacing
        // 1 and no header, the lines fall at 20, 41 and 62, and the next rows begin at 21 and 42.
        y += dataSource ? dataSource->heightOfRow(r).value_or(rowHeight) : rowHeight;
        painter.fillRect(QRect(0, int(std::lround(y)), width(), 1), *gridColor);
        y += intercellSpacing;
    }
}

// Installing the same filter twice on an object does not make it run twice, so calling this again
// for a cell that gained children is harmless.
void QVHMetaInfoTableView::watch(QWidget* cell) {
    cell->installEventFilter(this);
    for (QWidget* child : cell->findChildren<QWidget*>())
        child->installEventFilter(this);
}

QWidget* QVHMetaInfoTableView::viewAt(int column, int row) const {
    if (row < 0 || row >= int(rows_.size())) return nullptr;
    return column == 0 ? rows_[row].name : column == 1 ? rows_[row].detail : nullptr;
}

int QVHMetaInfoTableView::contentHeight() const {
    double y = headerHeight.value_or(0);
    for (int r = 0; r < int(rows_.size()); ++r) {
        const double h = dataSource ? dataSource->heightOfRow(r).value_or(rowHeight) : rowHeight;
        y += h + intercellSpacing;
    }
    return int(y);
}

// Positions are summed as doubles and rounded only when placed, so fractions do not add up: rows
// of 20.5 without spacing start at 0, 21 and 41. With a width of 300 and a label share of 0.25 the
// label takes 0 to 74 and the detail the rest; right to left, the label starts at 225.
void QVHMetaInfoTableView::layoutRows() {
    double y = headerHeight.value_or(0);
    const int split = int(width() * labelColumnShare);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int r = 0; r < int(rows_.size()); ++r) {
        const double h = dataSource ? dataSource->heightOfRow(r).value_or(rowHeight) : rowHeight;
        const int top = int(std::lround(y));
        const int height = int(std::lround(h));
        const QRect name = rtl ? QRect(width() - split, top, split, height) : QRect(0, top, split, height);
        const QRect detail =
            rtl ? QRect(0, top, width() - split, height) : QRect(split, top, width() - split, height);
        if (rows_[r].name) rows_[r].name->setGeometry(name);
        if (rows_[r].detail) rows_[r].detail->setGeometry(detail);
        y += h + intercellSpacing;
    }
}

void QVHMetaInfoTableView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRows();
    modifyKeyViewChain();
}

// Returns column first, then row, with -1 for no match. The row is judged by the height of one
// cell only, so a point in the header or the spacing has a column but no row. The split has to be
// computed as in layoutRows(), or presses near the border would name the wrong column.
std::pair<int, int> QVHMetaInfoTableView::cellAt(const QPoint& point) const {
    int row = -1;
    for (int r = 0; r < int(rows_.size()); ++r) {
        const QWidget* any = rows_[r].name ? rows_[r].name : rows_[r].detail;
        if (any && point.y() >= any->y() && point.y() < any->y() + any->height()) row = r;
    }
    int column = -1;
    if (!rows_.empty() && point.x() >= 0 && point.x() < width()) {
        const int split = int(width() * labelColumnShare);
        const bool inLabel =
            layoutDirection() == Qt::RightToLeft ? point.x() >= width() - split : point.x() < split;
        column = inLabel ? 0 : 1;
    }
    return {column, row};
}

void QVHMetaInfoTableView::setEditModeAt(const QPoint& point) {
    if (!clickedevent) return;
    const auto [column, row] = cellAt(point);
    clickedevent(column, row);
}

void QVHMetaInfoTableView::mousePressEvent(QMouseEvent* event) {
    // No row selection and no standard handling: only the report.
    setEditModeAt(event->position().toPoint());
    event->accept();
}

// Only observes: it returns false throughout, so the cells still handle their own presses.
bool QVHMetaInfoTableView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && clickedevent) {
        auto* widget = static_cast<QWidget*>(watched);
        // Reported once, for the widget the press is aimed at.
        if (widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            setEditModeAt(widget->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()));
    }
    if (event->type() == QEvent::ChildAdded && watched->isWidgetType()) {
        // ChildAdded arrives while the child may still be under construction, so the filters are
        // installed on the next turn of the event loop, if both objects still exist then.
        QTimer::singleShot(0, this,
                           [self = QPointer<QVHMetaInfoTableView>(this), w = QPointer<QObject>(watched)] {
                               if (self && w) self->watch(static_cast<QWidget*>(w.data()));
                           });
    }
    return false;
}

void QVHMetaInfoTableView::selectAll() {
    const QVariant cloud = ::qv::Defaults::standard()->value(QStringLiteral("isQcloud"));
    // Only a stored boolean true chooses the cloud notification; an unset value or one of another
    // type means the local one.
    const bool inCloud = cloud.typeId() == QMetaType::Bool && cloud.toBool();
    NotificationCenter::defaultCenter().post(inCloud ? QStringLiteral("CloudSelectAllFromMetaInfo")
                                                     : QStringLiteral("SelecteAllFiles"));
}

// Space and Shift+Space qualify, Control+Space does not.
bool QVHMetaInfoTableView::isEventToTogglePreviewPanel(const QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) return false;
    // Control and Meta (and the keypad) keep the key from the preview; Shift and Alt do not.
    const Qt::KeyboardModifiers excluded = Qt::ControlModifier | Qt::MetaModifier | Qt::KeypadModifier;
    return !(event->modifiers() & excluded);
}

void QVHMetaInfoTableView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const QVHContentCommandServices& s = contentCommandServices();
    if (!s.folderType().bInTrash && isEventToTogglePreviewPanel(event)) {
        const QVariantList selection = s.globalSelection();
        if (!s.isHasAIOcrContent(selection) && !s.isDataSync()) {
            // A refusal swallows the key. After a successful post the key still goes on to the
            // base class below.
            if (refusedByScanTo(selection)) return;
            NotificationCenter::defaultCenter().post(
                QLatin1String(ContentCommandNotification::OpenTogglePreviewPanel));
        }
    }
    // Stays set until a NotifyOnFocusTextField linked to this table gains the focus and clears it.
    if (event->key() == Qt::Key_Tab) bTabkeyPush = true;
    QWidget::keyPressEvent(event);
}

// Collects the tab stops of the detail cells from top to bottom and links each to the next; label
// cells take no part. A cell that orders its own controls contributes only the last of them.
void QVHMetaInfoTableView::modifyKeyViewChain() {
    QWidgetList order;
    for (const Row& row : rows_) {
        QWidget* cell = row.detail;
        if (!cell) continue;
        if (auto* chained = dynamic_cast<KeyViewChainModifierDelegate*>(cell)) {
            if (QWidget* last = chained->modifyKeyViewChainAndGetLastControl(); last && takesTab(last))
                order << last;
            continue;
        }
        if (takesTab(cell)) order << cell;
        // isVisibleTo() asks whether the child would show if the cell did, so the chain is right
        // even while the pane itself is hidden.
        for (QWidget* child : cell->findChildren<QWidget*>())
            if (takesTab(child) && child->isVisibleTo(cell)) order << child;
    }
    // setTabOrder() works only within one window, so pairs that span two windows are left out.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        if (order[i]->window() == order[i + 1]->window()) QWidget::setTabOrder(order[i], order[i + 1]);
}

// ---- scroll view and fields ----------------------------------------------------------------------

void QVHMetatableScrollView::wheelEvent(QWheelEvent* event) {
    // Purely vertical movement goes to the nearest enclosing scroll area, as this view has no
    // vertical scrolling of its own to offer. One notch of 120 with a single step of 20 moves that
    // bar by 60, upwards for a positive delta.
    if (event->angleDelta().x() == 0) {
        for (QWidget* up = parentWidget(); up; up = up->parentWidget())
            if (auto* outer = qobject_cast<QAbstractScrollArea*>(up)) {
                QScrollBar* bar = outer->verticalScrollBar();
                bar->setValue(bar->value() - event->angleDelta().y() / 120 * bar->singleStep() * 3);
                event->accept();
                return;
            }
    }
    QScrollArea::wheelEvent(event);
}

void NotifyOnFocusTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    QPointer<NotifyOnFocusTextField> self(this);
    // The report waits one turn of the event loop, so the focus change is complete when listeners
    // act on it. The field may have been replaced by then, hence the QPointer.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (self->tableview) {
            // The field's top-left corner stands for its cell. The tab flag is cleared only
            // afterwards, so the callback can still read it.
            self->tableview->setEditModeAt(self->mapTo(self->tableview, QPoint(0, 0)));
            self->tableview->bTabkeyPush = false;
        }
        NotificationCenter::defaultCenter().post(QStringLiteral("META_ScrollDetailedView"), self.data());
    });
}

void SelectAllOnFocusTextfield::focusInEvent(QFocusEvent* event) {
    wantsSelectAll = true;
    NotifyOnFocusTextField::focusInEvent(event);
}

// The base class places the caret and drops the selection, so everything is selected again
// afterwards.
void SelectAllOnFocusTextfield::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (wantsSelectAll) QLineEdit::selectAll();
}

void SelectAllOnFocusTextfield::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (wantsSelectAll) {
        // The release would otherwise place the caret where the press was.
        QLineEdit::selectAll();
        // Only the first click after gaining the focus selects everything; the next one places the
        // caret as usual.
        wantsSelectAll = false;
    }
}

} // namespace qv::dazu
