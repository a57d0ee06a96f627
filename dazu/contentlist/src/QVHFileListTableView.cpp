/*
 * Shows a list of file records as a table, with chosen columns drawn by reusable cell objects, and
 * turns clicks, keys and menu picks into service calls and notifications. The model splices a new
 * record list into the old one; its signals make the view take cells back, and the next paint
 * places and fills them again before the delegate draws them. Hover and button presses work on
 * those same cells, found by row and column. Selected rows are resolved against getDataSource
 * rather than the model, so both must hold the records in the same order. Outside state and
 * commands are reached through the replaceable hooks in services_.
 */
#include "dazu/contentlist/QVHFileListTableView.h"

#include "ContentValues.h"
#include "FirstRowsPainted.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/DocTypeChange.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/contentlist/QVHCollectionContextMenu.h"
#include "dazu/state/MainWindowServices.h"
#include "dazu/state/Restricted.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <set>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
namespace N = TableViewNotification;
namespace K = TableViewKey;

QString key(const char* text) {
    return QString::fromLatin1(text);
}

void post(const char* name, const void* sender, const QVariantMap& info = {}) {
    NotificationCenter::defaultCenter().post(key(name), sender, info);
}

} // namespace

// ---- the model ----

QVHFileListTableModel::QVHFileListTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// A full reset is used because the columns decide how stored records are read. The view hears
// modelReset and takes back all its cells, and a reset also clears the selection, so a mere title
// change should go through setColumnTitle instead.
void QVHFileListTableModel::setColumns(const QList<Column>& columns) {
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

// Emits only headerDataChanged, so selection, scroll position and placed cells survive. An unknown
// column or an unchanged title does nothing and emits nothing.
void QVHFileListTableModel::setColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= columns_.size() || columns_[column].title == title) return;
    columns_[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int QVHFileListTableModel::columnOf(const QString& identifier) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].identifier == identifier) return i;
    return -1;
}

// Replaces the list while keeping selection and scroll position for rows that stay. It matches
// object ids from the front (head) and from the back (tail) and treats only the middle as removed
// and inserted. Old A B C D against new A X C D gives head 1, tail 2, so row 1 is removed and a
// new row 1 inserted. Records that merely swap places fall into the middle and lose their
// selection.
void QVHFileListTableModel::setContents(const QVariantList& contents) {
    auto idOf = [](const QVariant& v) { return values::objectIdValueOf(v).toString(); };
    const qsizetype oldCount = contents_.size(), newCount = contents.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && idOf(contents_[head]) == idOf(contents[head]))
        ++head;
    qsizetype tail = 0;
    // The limits subtract head so that no row counts as both head and tail. For old A A and new A,
    // head is 1 and the tail limit is 1 - 1 = 0, which leaves one row removed; without the limit
    // the removed count would come out wrong.
    while (tail < oldCount - head && tail < newCount - head &&
           idOf(contents_[oldCount - 1 - tail]) == idOf(contents[newCount - 1 - tail]))
        ++tail;
    // The kept rows whose dictionaries changed.
    std::vector<std::pair<int, int>> changed; // runs of rows in the new list
    // Joins neighbouring changed rows into one run, so rows 2, 3 and 4 give a single dataChanged
    // for 2 to 4. This relies on being called with ascending row numbers.
    auto noteChanged = [&](qsizetype newRow, qsizetype oldRow) {
        if (contents_[oldRow] == contents[newRow]) return;
        if (!changed.empty() && changed.back().second == newRow - 1)
            changed.back().second = int(newRow);
        else
            changed.push_back({int(newRow), int(newRow)});
    };
    for (qsizetype i = 0; i < head; ++i)
        noteChanged(i, i);
    const qsizetype removed = oldCount - head - tail, inserted = newCount - head - tail;
    // The removal is finished before the insertion begins, and contents_ changes only between the
    // matching begin and end calls, so rowCount agrees with what attached views and the selection
    // model have been told at each step.
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed - 1));
        contents_.remove(head, removed);
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, int(head), int(head + inserted - 1));
        for (qsizetype i = 0; i < inserted; ++i)
            contents_.insert(head + i, contents[head + i]);
        endInsertRows();
    }
    // By now contents_ has the new length, so a tail row has the same index in both lists and can
    // be compared directly. With newCount 10 and tail 3, this looks at rows 7, 8 and 9.
    for (qsizetype i = 0; i < tail; ++i) {
        const qsizetype row = newCount - tail + i;
        if (contents_[row] != contents[row]) {
            if (!changed.empty() && changed.back().second == row - 1)
                changed.back().second = int(row);
            else
                changed.push_back({int(row), int(row)});
        }
    }
    // The head was compared before the rows moved; both lists agree there.
    contents_ = contents;
    // Emitted only after contents_ holds the new records, since listeners read the data back from
    // the model at once. With no columns set the last column is held at 0 instead of becoming -1.
    for (const auto& [first, last] : changed)
        emit dataChanged(index(first, 0), index(last, std::max(0, int(columns_.size()) - 1)));
}

// A row outside the list gives an empty map, so callers can look up keys in the result without
// checking the row first.
QVariantMap QVHFileListTableModel::contentAt(int row) const {
    if (row < 0 || row >= contents_.size()) return {};
    return values::recordOf(contents_[row]);
}

// A valid parent has no children, which is what makes this a flat table rather than a tree.
int QVHFileListTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(contents_.size());
}

int QVHFileListTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

// Walks nested maps one dotted part at a time. With {a: {b: 5}}, "a.b" gives 5, while "a.b.c"
// gives an invalid value because 5 is not a map. A missing key also ends as an invalid value, and
// an empty path returns one at once.
QVariant QVHFileListTableModel::valueAtKeyPath(const QVariantMap& content, const QString& keyPath) {
    if (keyPath.isEmpty()) return {};
    QVariant value = content;
    for (const QString& part : keyPath.split(QLatin1Char('.'))) {
        if (value.typeId() != QMetaType::QVariantMap) return {};
        value = value.toMap().value(part);
    }
    return value;
}

// ContentRole hands out the whole record whatever the column, while DisplayRole formats the
// column's value by its stored type. Dates lose their time of day, and numbers keep at most 12
// significant digits, so 0.30000000000000004 shows as 0.3. Types not listed, such as booleans or
// maps, show nothing.
QVariant QVHFileListTableModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid, out-of-range and child indexes as well as those of another model; the
    // lookup in columns_ below has no range check of its own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const QVariantMap content = contentAt(index.row());
    if (role == ContentRole) return content;
    if (role != Qt::DisplayRole) return {};
    const QVariant value = valueAtKeyPath(content, columns_[index.column()].keyPath);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value;
    case QMetaType::QDateTime:
        return QLocale().toString(value.toDateTime().date(), QLocale::ShortFormat);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return QLocale().toString(value.toDouble(), 'g', 12);
    default:
        return {};
    }
}

QVariant QVHFileListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size())
        return {};
    return columns_[section].title;
}

Qt::ItemFlags QVHFileListTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// ---- the delegate ----

class QVHFileListTableDelegate : public QStyledItemDelegate {
public:
    explicit QVHFileListTableDelegate(QVHFileListTableView* table)
        : QStyledItemDelegate(table), table_(table) {}

    // For a cell column the index only serves to find the cell, whose content came from fillCell.
    // A position without a placed cell stays blank here, because placeCells is the one that
    // creates cells, before the delegate runs.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (table_->cellColumns_.contains(index.column())) {
            if (QVHFileListTableCell* cell = table_->cellAt(index.row(), index.column()))
                cell->paint(*painter, option.rect);
            return;
        }
        // The cells keep their normal text colours on selected rows.
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) return;
        painter->save();
        painter->setPen(QVHCommon::isDarkMode() ? DarkModeItemTxtTitleColor() : QColor(Qt::black));
        painter->setFont(option.font);
        // The text is elided to the same inset width it is drawn in: a 100 pixel column leaves 88
        // pixels for text. Measuring against the full width would let long text be cut off without
        // its ellipsis.
        const QRect r = option.rect.adjusted(6, 0, -6, 0);
        const QString shown = option.fontMetrics.elidedText(text, Qt::ElideRight, r.width());
        const Qt::Alignment align =
            Qt::AlignVCenter | (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        painter->drawText(r, int(align), shown);
        painter->restore();
    }

    // Presses on a drawn cell's button: a press arms the button, the release over it fires it.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // The cell may be null, for a release can land on a plain text column or outside the rows.
        // The release branch must still run then to clear the pending press, so the null check for
        // presses comes later.
        QVHFileListTableCell* cell = table_->cellAt(index.row(), index.column());
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        if (type == QEvent::MouseButtonRelease) {
            if (!pressed_) return false;
            // The pending press is cleared before anything else happens, so it ends with this
            // release whether or not the button fires. A press on button 0 of row 3 released over
            // row 4 clears it, fires nothing and still returns true, since the base view never saw
            // the press either.
            const Pressed p = *std::exchange(pressed_, std::nullopt);
            if (!cell || p.row != index.row() || p.column != index.column()) return true;
            const int button = cell->buttonAt(mouse->position() - option.rect.topLeft());
            if (button == p.button && cell->buttonTakesClicks(button)) {
                cell->pressButton(button);
                table_->viewport()->update(option.rect);
            }
            return true;
        }
        if (!cell) return false;
        const int button = cell->buttonAt(mouse->position() - option.rect.topLeft());
        if (button < 0) return false;
        QVHTableCellButton* b = cell->buttons()[std::size_t(button)];
        // A press on a hidden or disabled button returns false, so it goes on to the base view and
        // selects the row as if no button were there.
        if (b->hidden || !b->enabled) return false;
        // A data-sync button that is sending or has sent swallows the press.
        if (cell->buttonTakesClicks(button)) pressed_ = Pressed{index.row(), index.column(), button};
        return true;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // Over a drawn cell the tooltip is settled here and does not reach the base class. Where
        // there is no button or its tip is empty, hideText removes a tip still showing from a
        // neighbouring button.
        if (event->type() == QEvent::ToolTip) {
            if (QVHFileListTableCell* cell = table_->cellAt(index.row(), index.column())) {
                const int button = cell->buttonAt(QPointF(event->pos() - option.rect.topLeft()));
                const QString tip = button >= 0 ? cell->buttons()[std::size_t(button)]->toolTip : QString();
                if (tip.isEmpty())
                    QToolTip::hideText();
                else
                    QToolTip::showText(event->globalPos(), tip, view);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    // Lets the view pass on a release that lands outside the rows, so an armed button does not
    // stay armed.
    bool hasPendingPress() const { return pressed_.has_value(); }

private:
    struct Pressed {
        int row, column, button;
    };
    QVHFileListTableView* table_;
    std::optional<Pressed> pressed_;
};

// ---- the table ----

QVHFileListTableServices QVHFileListTableServices::defaults() {
    QVHFileListTableServices s;
    s.sheetOrModal = [] { return QVHFileListCommonCtl::isHasModalOrAttachedSheetWindow(); };
    s.folderType = [] { return QVHFileListCommonCtl::checkFolderType(); };
    s.isDataSync = [] { return qv::dazu::isDataSync(); };
    s.updateRightClickMenu = [](QMenu* menu, const QVariantList& selection, bool isFileListView) {
        return QVHFileListCommonCtl::updateRightClickMenu(menu, selection, isFileListView);
    };
    s.dataSyncUpdateRightClickMenu = [](QMenu* menu, const QVariantList& selection) {
        return QVHFileListCommonCtl::dataSyncUpdateRightClickMenu(menu, selection);
    };
    s.isContainScanToFiles = [](const QVariantList& sel) {
        return QVHFileListCommonCtl::isContainScanToFiles(sel);
    };
    s.checkContentAccess = [](const QVariantList& sel) {
        return QVHFileListCommonCtl::checkOS1015ContentAccess(sel);
    };
    s.pswPdfNotice = [](const QVariantList& sel, std::function<void()> confirmed) {
        return QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf(sel, std::move(confirmed));
    };
    s.isHasAIOcrContent = [](const QVariantList& sel) {
        return QVHFileListCommonCtl::isHasAIOcrContent(sel);
    };
    s.openDataSyncFiles = [](const QVariantList& sel) { QVHFileListCommonCtl::openDataSyncFiles(sel); };
    s.deleteFiles = [](const QStringList& ids) { QVHFileListCommonCtl::deleteFiles(ids); };
    s.backFiles = [](const QStringList& ids) { QVHFileListCommonCtl::backFiles(ids); };
    s.rawDataDelete = [](const QVariantList& sel, QWidget* window) {
        QVHFileListCommonCtl::rawDataDelete(sel, window);
    };
    s.paste = [] { QVHFileListCommonCtl::handlePBoardInfo(QGuiApplication::clipboard()->mimeData()); };
    s.docTypeChange = [](QWidget* window, const QVariantList& files, qint64 toType) {
        qv::dazu::docTypeChange(window, files, toType);
    };
    s.pointer = []() -> std::optional<QPoint> { return QCursor::pos(); };
    s.fillOpenWithMenu = [](QAction* item, const QVariantMap& content, QVHFileListTableView* table) {
        table->gatherOpenWith(item, content);
    };
    // Opening with an application goes the way of the other content views.
    const QVHCollectionContextMenu::Hooks shared = QVHCollectionContextMenu::defaultHooks();
    s.showScanEditFailed = shared.showScanEditFailed;
    s.openablePaths = shared.openablePaths;
    s.showFileNotExist = shared.showFileNotExist;
    // An application without an id is ruled out first. The id list is fetched at each call rather
    // than stored, so the answer follows its current state.
    s.isPlatformViewer = [ids = shared.viewerDesktopIds](const AppInfo& app) {
        return !app.appBundleID.isEmpty() && ids().contains(app.appBundleID);
    };
    s.aiErrorNotice = shared.handleAIError;
    s.openWithApplication = [open = shared.openWith](const AppInfo& app, const QStringList& paths,
                                                     QString* error) {
        return open(app.appBundleID, paths, error);
    };
    s.updateRecentOpenWith = [update = shared.updateRecentOpenWith](const QVariantList& records) {
        update(records);
    };
    s.showOpenError = shared.showOpenError;
    // Adapts a chooser that answers with a desktop file to one that answers with an AppInfo. An
    // answer without a file is passed on as nullopt, and no lookup is made for it.
    s.chooseApplication = [choose = shared.chooseApplication, appOf = shared.appInfoForEntry](
                              QWidget* window, const QString& message, const QString& prompt,
                              std::function<void(std::optional<AppInfo>)> done) {
        choose(window, message, prompt, [appOf, done](std::optional<QString> desktopFile) {
            done(desktopFile ? std::optional<AppInfo>(appOf(*desktopFile)) : std::nullopt);
        });
    };
    s.now = [] { return QDateTime::currentDateTime(); };
    return s;
}

QVHFileListTableView::QVHFileListTableView(QWidget* parent)
    : QTableView(parent), services_(QVHFileListTableServices::defaults()) {
    delegate_ = new QVHFileListTableDelegate(this);
    setItemDelegate(delegate_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setShowGrid(false);
    setWordWrap(false);
    // Without mouse tracking, move events would arrive only while a button is held, and the row
    // bands and cell buttons would not follow the pointer.
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(30);
    // The bands are painted per row: no selection fill of the style behind the cells.
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setBrush(group, QPalette::Highlight, Qt::transparent);
    setPalette(p);
    // paintEvent fills the background itself, below the row bands.
    viewport()->setAutoFillBackground(false);
    connect(this, &QAbstractItemView::doubleClicked, this, &QVHFileListTableView::doubleClickInTableView);
    new QVHTableScrollView(this);
}

QVHFileListTableView::~QVHFileListTableView() {
    // Cells go before the model they may read.
    cells_.clear();
    spareCells_.clear();
}

void QVHFileListTableView::setSelectionHighlightNone(bool none) {
    selectionHighlightNone_ = none;
    viewport()->update();
}

// cells_ is keyed by position and not by kind, so a cell of an earlier kind would stay in place if
// the cells were not all taken back here. Setting a column again replaces its kind.
void QVHFileListTableView::setCellColumn(int column, QVHTableCellKind kind) {
    cellColumns_.insert(column, kind);
    modelChanged();
}

void QVHFileListTableView::setModel(QAbstractItemModel* newModel) {
    if (model()) disconnect(model(), nullptr, this, nullptr);
    QTableView::setModel(newModel);
    // Cells and row views are keyed by row number. Once rows or columns are inserted, removed or
    // moved, those numbers may mean other records, so all of them are dropped instead of being
    // renumbered.
    if (newModel) {
        auto changed = [this] { modelChanged(); };
        connect(newModel, &QAbstractItemModel::modelReset, this, changed);
        connect(newModel, &QAbstractItemModel::layoutChanged, this, changed);
        connect(newModel, &QAbstractItemModel::rowsInserted, this, changed);
        connect(newModel, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(newModel, &QAbstractItemModel::rowsMoved, this, changed);
        connect(newModel, &QAbstractItemModel::columnsInserted, this, changed);
        connect(newModel, &QAbstractItemModel::columnsRemoved, this, changed);
        connect(newModel, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) {
                    // The cells of the changed rows are handed out and filled again.
                    for (auto it = cells_.begin(); it != cells_.end();) {
                        // The range is inclusive at both ends and the changed columns are not
                        // looked at: all cells in a changed row are refilled. Row views stay, so a
                        // hover band does not flicker when only data changes.
                        if (it->first.first >= from.row() && it->first.first <= to.row()) {
                            spareCells_.push_back(std::move(it->second));
                            it = cells_.erase(it);
                        } else {
                            ++it;
                        }
                    }
                    viewport()->update();
                });
    }
    modelChanged();
}

// Without a typeSelectString callback the base class searches instead. Otherwise the callback's
// text for a row is compared as a case-insensitive prefix, and a text that matches nothing leaves
// the selection alone.
void QVHFileListTableView::keyboardSearch(const QString& search) {
    if (!typeSelectString || !model()) return QTableView::keyboardSearch(search);
    const int rows = model()->rowCount(rootIndex());
    if (rows == 0 || search.isEmpty()) return;
    // Keys typed in quick succession make one text; the search goes on from the current row.
    const bool more =
        typeSelectTimer_.isValid() && typeSelectTimer_.elapsed() <= QApplication::keyboardInputInterval();
    typeSelectTimer_.start();
    typeSelectText_ = more ? typeSelectText_ + search : search;
    const int current = currentIndex().isValid() ? currentIndex().row() : 0;
    // A fresh single letter starts one row further on, so pressing it again steps through the
    // matches; a longer text starts on the current row, which may still match. From row 4, "a"
    // tries row 5 first; if that matches, a quick "b" tests "ab" on row 5 before moving on.
    const int start = more || typeSelectText_.size() > 1 ? current : current + 1;
    for (int i = 0; i < rows; ++i) {
        // The modulo wraps the search past the end: with 10 rows and start 8, the order is 8, 9,
        // 0, 1 and so on up to 7, so each row is tried once.
        const int row = (start + i) % rows;
        if (!typeSelectString(row).startsWith(typeSelectText_, Qt::CaseInsensitive)) continue;
        const QModelIndex index = model()->index(row, std::max(0, currentIndex().column()), rootIndex());
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
        return;
    }
}

// Gives null for text columns and for rows out of sight, and also between modelChanged and the
// next paint, so callers must check it. The pointer is valid only until the cell is taken back;
// cells_ stays the owner.
QVHFileListTableCell* QVHFileListTableView::cellAt(int row, int column) const {
    const auto it = cells_.find({row, column});
    return it == cells_.end() ? nullptr : it->second.get();
}

// Only takes cells back; nothing is filled here. The repaint asked for at the end leads to
// placeCells, so several model signals in a row cost one refill.
void QVHFileListTableView::modelChanged() {
    // Every cell is handed out and filled again; row views start afresh.
    for (auto& [where, cell] : cells_)
        spareCells_.push_back(std::move(cell));
    cells_.clear();
    rowViews_.clear();
    hoverRow_.reset();
    updateFullHeight();
    viewport()->update();
}

// Makes cells_ match the rows in sight. Cells that left go to the spares first, so that the rows
// coming in can reuse them, and a new cell is built only if no spare of the right kind is left. It
// runs at the start of each paint, which keeps the number of cells near one screen however long
// the list is.
void QVHFileListTableView::placeCells() {
    if (!model()) return;
    const QRect visible = visibleRectInViewport();
    const int rows = model()->rowCount(rootIndex());
    int first = rowAt(visible.top()), last = rowAt(visible.bottom());
    if (visible.isEmpty() || rows == 0) first = last = -1;
    // rowAt gives -1 where there is no row. If row 0 begins below the visible top the range starts
    // at 0, and if the rows end above the visible bottom it ends at the last row. When first stays
    // -1 all cells count as out of sight and are taken back.
    if (first < 0 && rows > 0 && !visible.isEmpty() && rowViewportPosition(0) > visible.top()) first = 0;
    if (last < 0 && first >= 0) last = rows - 1;
    // Cells of rows out of sight go back for reuse.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (it->first.first < first || it->first.first > last || !cellColumns_.contains(it->first.second)) {
            spareCells_.push_back(std::move(it->second));
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = rowViews_.begin(); it != rowViews_.end();)
        it = (it->first < first || it->first > last) ? rowViews_.erase(it) : std::next(it);
    if (first < 0) return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    std::optional<QPoint> pointer = pointerInViewport();
    if (pointer && !visible.contains(*pointer)) pointer.reset();
    for (int row = first; row <= last; ++row) {
        for (auto c = cellColumns_.cbegin(); c != cellColumns_.cend(); ++c) {
            const int column = c.key();
            if (column >= model()->columnCount(rootIndex()) || isColumnHidden(column)) continue;
            const QSizeF size(columnWidth(column), rowHeight(row));
            if (auto it = cells_.find({row, column}); it != cells_.end()) {
                // A cell that stays keeps its content and is only resized when the column width or
                // row height changed. New content reaches it through dataChanged or modelChanged,
                // which take it out of cells_ first.
                if (it->second->size() != size) it->second->setSize(size, rtl);
                continue;
            }
            std::unique_ptr<QVHFileListTableCell> cell;
            // A spare still carries what it showed for its former row, so fillCell has to set
            // everything the new row needs, including values that are empty.
            const auto spare = std::find_if(spareCells_.begin(), spareCells_.end(),
                                            [&](const auto& s) { return s->kind() == c.value(); });
            if (spare != spareCells_.end()) {
                cell = std::move(*spare);
                spareCells_.erase(spare);
            } else {
                switch (c.value()) {
                case QVHTableCellKind::favorite:
                    cell = std::make_unique<ImageChangeCellView>();
                    break;
                case QVHTableCellKind::card:
                    cell = std::make_unique<ImageChangeCellView_card>();
                    break;
                case QVHTableCellKind::sync:
                    cell = std::make_unique<ImageChangeCellView_sync>();
                    break;
                case QVHTableCellKind::photo:
                    cell = std::make_unique<PhotosCellView>();
                    break;
                }
                QPointer<QVHFileListTableView> self(this);
                QVHFileListTableCell* raw = cell.get();
                // Connected once, when the cell is built, although the cell will serve many rows.
                // The slot therefore looks up the cell's present position instead of capturing a
                // row, and a cell waiting among the spares matches nothing and repaints nothing.
                connect(raw, &QVHFileListTableCell::needsDisplay, this, [self, raw] {
                    if (!self) return;
                    for (const auto& [where, shown] : self->cells_)
                        if (shown.get() == raw)
                            self->viewport()->update(
                                self->visualRect(self->model()->index(where.first, where.second)));
                });
            }
            cell->setSize(size, rtl);
            if (fillCell) fillCell(*cell, row, column);
            // Rows can scroll in under a pointer that does not move, so the cell is told the
            // position now instead of waiting for the next mouse move.
            if (pointer) {
                const QRect rect = visualRect(model()->index(row, column, rootIndex()));
                if (rect.contains(*pointer)) cell->pointerMoved(QPointF(*pointer - rect.topLeft()));
            }
            cells_.emplace(std::make_pair(row, column), std::move(cell));
        }
    }
    // The spares kept are at most one screen of cells.
    const std::size_t keep = std::size_t(std::max(0, last - first + 1)) * std::size_t(cellColumns_.size());
    if (spareCells_.size() > keep) spareCells_.resize(keep);
}

// Creates the row view on first use and refreshes its selection state at each call, so painting
// reads the selection model's current answer and no selection signal has to be tracked here. A row
// outside the model gives null.
HoverTableRowView* QVHFileListTableView::rowViewAtRow(int row) {
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex())) return nullptr;
    auto& view = rowViews_[row];
    if (!view) {
        // A row coming into sight under a resting pointer shows its band at once.
        view = std::make_unique<HoverTableRowView>();
        std::optional<QPoint> pointer = pointerInViewport();
        if (pointer && visibleRectInViewport().contains(*pointer)) {
            const QRectF bounds = rowBounds(row);
            view->mouseEntered(QPointF(*pointer) - bounds.topLeft(), QRectF(QPointF(0, 0), bounds.size()));
        }
    }
    view->selectionHighlightNone = selectionHighlightNone_;
    view->selected = selectionModel() && selectionModel()->isRowSelected(row, rootIndex());
    return view.get();
}

// Gives the band of a row in viewport coordinates, covering both the viewport and all columns.
// With a 600 pixel viewport and columns running from -100 to 900 it spans 1000 pixels from -100;
// with columns of only 400 pixels it still fills the 600. The outermost columns are looked up by
// visual position because the user may have moved them.
QRectF QVHFileListTableView::rowBounds(int row) const {
    qreal left = 0, right = viewport()->width();
    const int columns = horizontalHeader()->count();
    if (columns > 0) {
        for (int visual : {0, columns - 1}) {
            const int logical = horizontalHeader()->logicalIndex(visual);
            const int x = columnViewportPosition(logical);
            left = std::min<qreal>(left, x);
            right = std::max<qreal>(right, x + columnWidth(logical));
        }
    }
    return QRectF(left, rowViewportPosition(row), right - left, rowHeight(row));
}

void QVHFileListTableView::paintEvent(QPaintEvent* event) {
    // Must come before the base class paints, since the delegate only looks cells up and draws
    // nothing where one is not yet placed.
    placeCells();
    {
        // The painter lives in its own block so that it has ended before the base class opens
        // another on the same viewport; Qt does not allow two at once. The order also layers the
        // result: background, row bands, then cells and text.
        QPainter painter(viewport());
        const bool dark = QVHCommon::isDarkMode();
        painter.fillRect(event->rect(), dark ? DarkModeContentsBgColor() : HoverTableRowView::bgColor());
        const QRect dirty = event->rect();
        const int rows = model() ? model()->rowCount(rootIndex()) : 0;
        int first = rowAt(dirty.top()), last = rowAt(dirty.bottom());
        // A dirty area that starts above row 0 begins at row 0. One that lies wholly below the
        // last row keeps first at -1, and the loop then draws no bands.
        if (first < 0 && rows > 0 && rowViewportPosition(0) >= dirty.top()) first = 0;
        if (last < 0) last = rows - 1;
        for (int row = std::max(first, 0); first >= 0 && row <= last; ++row) {
            if (isRowHidden(row)) continue;
            HoverTableRowView* view = rowViewAtRow(row);
            const QRectF bounds = rowBounds(row);
            view->drawBackground(painter, bounds);
            if (view->selected) view->drawSelection(painter, bounds);
        }
    }
    QTableView::paintEvent(event);
    if (model() && model()->rowCount(rootIndex()) > 0) noteFirstRowsPainted();
}

// In full-height mode the table is as tall as its content and leaves vertical scrolling to an
// enclosing area. Turning it off has to lift both the minimum and maximum height, because
// setFixedHeight had set the two to the same value.
void QVHFileListTableView::setFullHeight(bool on) {
    fullHeight_ = on;
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (on)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setMinimumHeight(0), setMaximumHeight(QWIDGETSIZE_MAX);
    updateFullHeight();
}

int QVHFileListTableView::fullHeight() const {
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    QHeaderView* header = horizontalHeader();
    int height =
        2 * frameWidth() + (header->isHidden() ? 0 : std::max(header->height(), header->sizeHint().height()));
    // Adding verticalOffset cancels the current scroll position. Ten rows of 30 scrolled by 60 put
    // the last row at 210, and 210 + 30 + 60 gives the full 300.
    height += rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) + verticalOffset() : 0;
    // The horizontal scroll bar takes its space from the table's own height, so without this
    // allowance it would cover the last row in full-height mode.
    if (horizontalHeader()->length() > viewport()->width() &&
        horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        height += horizontalScrollBar()->sizeHint().height();
    return height;
}

void QVHFileListTableView::updateFullHeight() {
    if (fullHeight_) setFixedHeight(fullHeight());
}

void QVHFileListTableView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    updateFullHeight();
}

void QVHFileListTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // A new width can make the horizontal scroll bar appear or vanish, which changes the full
    // height. Setting the height can cause another resize event, but this ends once the computed
    // height stays the same.
    updateFullHeight();
    updateMouseOver();
}

void QVHFileListTableView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling moves rows beneath a resting pointer without a mouse move event, so hover has to
    // be worked out again here.
    updateMouseOver();
}

bool QVHFileListTableView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        // A button of a drawn cell takes its press before the selection sees it.
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = indexAt(mouse->position().toPoint());
        const bool release = event->type() == QEvent::MouseButtonRelease;
        if ((index.isValid() || (release && delegate_->hasPendingPress())) && model()) {
            // A release outside the rows has no index of its own, so the current index stands in
            // just to reach the delegate. The delegate then clears the pending press, and the
            // button does not fire because the pointer is not over it.
            const QModelIndex target = index.isValid() ? index : currentIndex();
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            option.rect = visualRect(target);
            // A release goes to the delegate only if a button is armed, a press only if a drawn
            // cell lies under it. If the delegate returns false the event falls through to the
            // base class, which does the selecting.
            if ((release && delegate_->hasPendingPress()) ||
                (!release && cellAt(index.row(), index.column()))) {
                if (delegate_->editorEvent(event, model(), option, target)) {
                    event->accept();
                    return true;
                }
            }
        }
        break;
    }
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

// Asks for the pointer's present position instead of using one from an event, because it is also
// needed while painting, scrolling and resizing. A hidden table has no pointer.
std::optional<QPoint> QVHFileListTableView::pointerInViewport() const {
    if (!isVisible()) return std::nullopt;
    const std::optional<QPoint> global = services_.pointer ? services_.pointer() : std::nullopt;
    if (!global) return std::nullopt;
    return viewport()->mapFromGlobal(*global);
}

// Tells all row views and placed cells where the pointer is, in their own coordinates, or that it
// is gone. A pointer over a part clipped by an outer scroll area counts as gone. Only rows and
// cells whose look changed are repainted, which matters as this runs on each mouse move.
void QVHFileListTableView::updateMouseOver() {
    if (!model()) return;
    const QRect visible = visibleRectInViewport();
    std::optional<QPoint> pointer = pointerInViewport();
    if (pointer && !visible.contains(*pointer)) pointer.reset();
    for (auto& [row, view] : rowViews_) {
        const QRectF bounds = rowBounds(row);
        const std::optional<QPointF> inRow =
            pointer ? std::optional<QPointF>(QPointF(*pointer) - bounds.topLeft()) : std::nullopt;
        if (view->mouseEntered(inRow, QRectF(QPointF(0, 0), bounds.size())))
            viewport()->update(bounds.toAlignedRect());
    }
    for (auto& [where, cell] : cells_) {
        const QRect rect = visualRect(model()->index(where.first, where.second, rootIndex()));
        // Highlights are saved before pointerMoved and compared by position afterwards, so
        // pointerMoved must not change the number or order of a cell's buttons.
        std::vector<std::optional<QColor>> before;
        for (QVHTableCellButton* b : cell->buttons())
            before.push_back(b->highlight);
        cell->pointerMoved(pointer && rect.contains(*pointer)
                               ? std::optional<QPointF>(QPointF(*pointer - rect.topLeft()))
                               : std::nullopt);
        std::size_t i = 0;
        for (QVHTableCellButton* b : cell->buttons())
            if (b->highlight != before[i++]) {
                viewport()->update(rect);
                break;
            }
    }
}

void QVHFileListTableView::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    updateMouseOver();
}

void QVHFileListTableView::leaveEvent(QEvent* event) {
    QTableView::leaveEvent(event);
    for (auto& [row, view] : rowViews_)
        if (view->mouseExited()) viewport()->update(rowBounds(row).toAlignedRect());
    for (auto& [where, cell] : cells_)
        cell->pointerMoved(std::nullopt);
    viewport()->update();
}

// ---- selection ----

QVariantList QVHFileListTableView::getSelectedFiles() const {
    if (!getDataSource || !selectionModel()) return {};
    const QVariantList source = getDataSource();
    if (source.isEmpty()) return {};
    std::set<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.insert(index.row());
    QVariantList files;
    for (int row : rows)
        if (row >= 0 && row < source.size()) files << source[row];
    return files;
}

QVariantList QVHFileListTableView::getSortedSelectedFiles() const {
    // The selected rows are walked in ascending order either way.
    return getSelectedFiles();
}

// Records without an object id are skipped, so the result can be shorter than the input and must
// not be matched to it by index.
QStringList QVHFileListTableView::objectIdsOf(const QVariantList& files) const {
    QStringList ids;
    for (const QVariant& file : files)
        if (const auto id = values::stringOf(values::recordOf(file), Key::objectIdKey)) ids << *id;
    return ids;
}

// ---- menus ----

QMenu* QVHFileListTableView::menuFor(const QPoint& point) {
    if (services_.sheetOrModal && services_.sheetOrModal()) return nullptr;
    rightClickPoint = QPointF(viewport()->mapTo(this, point));
    setFocus(Qt::PopupFocusReason);
    const int row = rowAt(point.y());
    if (!selectionModel() || !model()) return nullptr;
    // A right click on a row outside the selection selects just that row, while one inside keeps a
    // multiple selection. This comes before getSelectedFiles below, so the menu acts on the rows
    // the user sees selected.
    if (row < 0 || !selectionModel()->isRowSelected(row, rootIndex())) {
        if (row < 0) return nullptr;
        const QModelIndex index = model()->index(row, 0, rootIndex());
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (services_.folderType && services_.folderType().bInTrash) {
        // The trash menu is built anew for each click, so its texts follow the current localizer.
        // The previous one is removed with deleteLater because it may still be handling events.
        if (trashMenu_) trashMenu_->deleteLater();
        const auto& localize = routesLocalizer();
        auto text = [&](const char* k) { return localize ? localize(key(k)) : key(k); };
        trashMenu_ = new QMenu(key(TableViewText::TrashMenuTitle), this);
        trashMenu_->addAction(text(ContextMenuText::kTrashDelete), this,
                              &QVHFileListTableView::deleteTrashFiles);
        trashMenu_->addAction(text(ContextMenuText::kTrashBack), this, &QVHFileListTableView::backTrashFiles);
        return trashMenu_;
    }
    const QVariantList selection = getSelectedFiles();
    if (!tableMenu_) return nullptr;
    if (services_.isDataSync && services_.isDataSync())
        return services_.dataSyncUpdateRightClickMenu
                   ? services_.dataSyncUpdateRightClickMenu(tableMenu_, selection)
                   : tableMenu_.data();
    QMenu* menu = services_.updateRightClickMenu ? services_.updateRightClickMenu(tableMenu_, selection, true)
                                                 : tableMenu_.data();
    // Works on the menu that the update returned, which may be null. Opening with an application
    // is offered for exactly one file, and a disabled item is left unfilled.
    if (menu && selection.size() == 1 && services_.fillOpenWithMenu)
        if (QAction* openWith = qv::appkit::actionWithTag(menu, ContextMenuKey::openWithTag);
            openWith && openWith->isEnabled())
            services_.fillOpenWithMenu(openWith, values::recordOf(selection.front()), this);
    return menu;
}

void QVHFileListTableView::showMenu(QMenu* menu, const QPoint& globalPos) {
    lastMenu = menu;
    // popup returns at once, so the menu is still open after this method ends; lastMenu remembers
    // which one was shown.
    menu->popup(globalPos);
}

void QVHFileListTableView::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted even if no menu follows, so a right click on empty space does not travel up and
    // open a parent's menu.
    event->accept();
    if (QMenu* menu = menuFor(event->pos())) showMenu(menu, event->globalPos());
}

// ---- opening and commands ----

void QVHFileListTableView::doubleClickInTableView(const QModelIndex& index) {
    if (index.isValid() && index.row() >= 0) openFiles();
}

// The checks run in order and the first one that objects ends the opening. Data-sync mode branches
// off before the empty check, so its hook also receives empty selections.
void QVHFileListTableView::openFiles() {
    const QVariantList selection = getSortedSelectedFiles();
    if (services_.isDataSync && services_.isDataSync()) {
        if (services_.openDataSyncFiles) services_.openDataSyncFiles(selection);
        return;
    }
    if (selection.isEmpty()) return;
    if (services_.isContainScanToFiles && services_.isContainScanToFiles(selection)) {
        if (services_.showScanEditFailed) services_.showScanEditFailed();
        return;
    }
    if (services_.checkContentAccess && !services_.checkContentAccess(selection)) return;
    QPointer<QVHFileListTableView> self(this);
    // The selection is captured by value, so a later confirmation opens the files chosen now even
    // if the selection has moved on. The guarded pointer turns into null if the table is gone by
    // then, and the notification is sent with no sender.
    auto open = [self, selection] {
        post(OpenFilesNotification::PreviewOpenFiles, self.data(), {{key(K::object), selection}});
    };
    // A true result means the notice has taken over and open runs only when the user confirms. It
    // is then queued to the event loop, so the notice's own callback can return before the files
    // are opened.
    if (services_.pswPdfNotice && services_.pswPdfNotice(selection, [open] {
            QMetaObject::invokeMethod(qApp, open, Qt::QueuedConnection);
        }))
        return;
    open();
}

void QVHFileListTableView::deleteTrashFiles() {
    const QStringList ids = objectIdsOf(getSelectedFiles());
    // The menu can stay open while the folder changes, so the trash state is asked for again at
    // the moment of deletion. Outside the trash nothing is deleted.
    if (!services_.folderType || !services_.folderType().bInTrash) return;
    if (!ids.isEmpty() && services_.deleteFiles) services_.deleteFiles(ids);
}

void QVHFileListTableView::backTrashFiles() {
    const QStringList ids = objectIdsOf(getSelectedFiles());
    if (!services_.folderType || !services_.folderType().bInTrash) return;
    if (services_.backFiles) services_.backFiles(ids);
}

void QVHFileListTableView::rawDataDelete() {
    const QVariantList selection = getSelectedFiles();
    if (selection.isEmpty() || !window()) return;
    // A positive answer refuses the whole selection; no part of it is deleted.
    if (services_.isContainScanToFiles && services_.isContainScanToFiles(selection)) {
        if (services_.showScanEditFailed) services_.showScanEditFailed();
        return;
    }
    if (services_.rawDataDelete) services_.rawDataDelete(selection, window());
}

void QVHFileListTableView::pasteFilesToFileListView() {
    if (services_.paste) services_.paste();
}

void QVHFileListTableView::typeChange(int type) {
    const QVariantList selection = getSelectedFiles();
    // The argument is a menu tag, not a document type. A tag with no matching type gives an empty
    // result and nothing is changed.
    const auto docType = documentTypeOfTypeChangeTag(type);
    if (!docType || !window() || !services_.docTypeChange) return;
    services_.docTypeChange(window(), selection, *docType);
}

// ---- the add-label popover ----

QAbstractScrollArea* QVHFileListTableView::enclosingScrollArea() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
    return const_cast<QVHFileListTableView*>(this);
}

QRect QVHFileListTableView::visibleRectInViewport() const {
    QRect visible = viewport()->rect();
    QAbstractScrollArea* area = enclosingScrollArea();
    // Clips to what the outer area shows. With a 2000 pixel viewport scrolled up by 300 inside a
    // 500 pixel area, the outer origin maps to y 300 and rows from 300 to 799 remain. The ancestor
    // test is needed because mapFrom works only between a widget and its ancestor.
    if (area != this && area->viewport()->isAncestorOf(viewport()))
        visible &= QRect(viewport()->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
    return visible;
}

void QVHFileListTableView::scrollRectToVisible(const QRectF& viewportRect) {
    QAbstractScrollArea* area = enclosingScrollArea();
    QRectF r = viewportRect;
    if (area != this) {
        if (!area->viewport()->isAncestorOf(viewport())) return;
        r.translate(viewport()->mapTo(area->viewport(), QPoint(0, 0)));
    }
    const QSize view = area->viewport()->size();
    // Moves by the least amount that brings the range into view, but not so far that its start
    // slides out. With an extent of 500, a range from 480 to 510 moves by 10, while one from 100
    // to 700 moves by 100 rather than 200. Rounding goes outward so that no fraction of a pixel
    // stays hidden.
    auto scroll = [](QScrollBar* bar, qreal low, qreal high, int extent) {
        if (low < 0)
            bar->setValue(bar->value() + int(std::floor(low)));
        else if (high > extent)
            bar->setValue(bar->value() + int(std::ceil(std::min(high - extent, low))));
    };
    scroll(area->verticalScrollBar(), r.top(), r.bottom(), view.height());
    scroll(area->horizontalScrollBar(), r.left(), r.right(), view.width());
}

// Converts to the coordinates of the main window's central widget, or of the window itself if
// there is none. addTag sends that same widget along, so the rectangle and the widget it refers to
// must be chosen by the same rule.
QRectF QVHFileListTableView::toContentView(const QRectF& viewportRect) const {
    QWidget* content = window();
    if (auto* main = qobject_cast<QMainWindow*>(content); main && main->centralWidget())
        content = main->centralWidget();
    return viewportRect.translated(viewport()->mapTo(content, QPoint(0, 0)));
}

void QVHFileListTableView::addTag() {
    if (!getDataSource || !selectionModel()) return;
    const QVariantList source = getDataSource();
    if (source.isEmpty()) return;
    std::set<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.insert(index.row());
    QStringList ids;
    std::optional<int> lastRow;
    for (int row : rows) {
        if (row < 0 || row >= source.size()) continue;
        if (const auto id = values::stringOf(values::recordOf(source[row]), Key::objectIdKey)) ids << *id;
        // Rows ascend, so this ends as the lowest selected row on screen, and the popover is
        // placed by it. A record without an id still counts here, although it adds nothing to ids.
        lastRow = row;
    }
    QRectF rect = lastRow ? rowBounds(*lastRow) : QRectF();
    const QRect visible = visibleRectInViewport();
    // A row above the visible part is scrolled into view. Otherwise, if too little room is left
    // below the row, the area one row height further down is scrolled into view. The + 1 is needed
    // because QRect::bottom is the last pixel inside, not the edge after it.
    if (visible.top() > rect.y())
        scrollRectToVisible(rect);
    else if (rect.y() + rect.height() + kTagViewMinSpaceBelow > visible.bottom() + 1)
        scrollRectToVisible(rect.translated(0, rect.height()));
    // Viewport coordinates shift when the table scrolls, so the bounds are taken again before they
    // are sent.
    if (lastRow) rect = rowBounds(*lastRow);
    QWidget* content = window();
    if (auto* main = qobject_cast<QMainWindow*>(content); main && main->centralWidget())
        content = main->centralWidget();
    post(N::AddLabelTokenNotification, this,
         {{key(K::ContentView), QVariant::fromValue<QObject*>(content)},
          {key(K::LabelView), QVariant::fromValue<QObject*>(this)},
          {key(K::Bounds), toContentView(rect)},
          {key(K::IsFromFileListView), true},
          {key(K::fileObjects), ids}});
    isTagViewShow = true;
}

void QVHFileListTableView::moveTagView() {
    // Does nothing unless the popover is marked as shown and exactly one row is selected, since
    // with several rows there is no single place to move it to.
    if (!isTagViewShow || !getDataSource || getDataSource().isEmpty() || !selectionModel()) return;
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.size() != 1) return;
    post(N::MoveLabelTokenNotification, this, {{key(K::rect), toContentView(rowBounds(rows.front().row()))}});
}

void QVHFileListTableView::closeTagView() {
    if (isTagViewShow) post(N::CloseLabelTokenNotification, this);
    isTagViewShow = false;
}

// ---- keys and the preview ----

void QVHFileListTableView::pageHorizontally(int direction) {
    const int x = horizontalScrollBar()->value();
    const int width = viewport()->width();
    const int document = horizontalHeader()->length();
    if (document <= width) return;
    const int offset = direction < 0 ? std::max(0, x - width) : std::min(x + width, document - width);
    horizontalScrollBar()->setValue(offset);
    verticalScrollBar()->setValue(0);
    updateMouseOver();
}

// Space counts with Shift or Alt held, but not with Control, Meta or the keypad modifier.
bool QVHFileListTableView::isEventToTogglePreviewPanel(const QKeyEvent* event) {
    if (!event || event->key() != Qt::Key_Space) return false;
    return !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::KeypadModifier));
}

void QVHFileListTableView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The table pages by the width in sight; moving the current cell sideways would scroll it
        // back to that cell, so the key ends here.
        pageHorizontally(event->key() == Qt::Key_Left ? -1 : 1);
        event->accept();
        return;
    default:
        break;
    }
    // Handled before the base class, so outside the trash a plain space opens the preview and does
    // not become part of a typed search text.
    if (isEventToTogglePreviewPanel(event) && !(services_.folderType && services_.folderType().bInTrash)) {
        openTogglePreview();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void QVHFileListTableView::openTogglePreview() {
    if (services_.isDataSync && services_.isDataSync()) return;
    const QVariantList selection = getSelectedFiles();
    if (services_.isHasAIOcrContent && services_.isHasAIOcrContent(selection)) return;
    if (services_.isContainScanToFiles && services_.isContainScanToFiles(selection)) {
        if (services_.showScanEditFailed) services_.showScanEditFailed();
        return;
    }
    // The rectangle and files are posted before the request to open, so that they come first in
    // the order of notifications.
    updateTogglePreview(selection);
    post(N::OpenTogglePreviewPanel, nullptr);
}

void QVHFileListTableView::updateTogglePreview(const QVariantList& arrSelectedFiles) {
    post(N::UpdateTogglePreviewPanel, this,
         {{key(K::object),
           QVariantMap{{key(K::rect), getTogglePreviewRect()}, {key(K::previewData), arrSelectedFiles}}}});
}

// Takes the topmost selected row and gives its place in screen coordinates, or in viewport
// coordinates while the table is hidden. With nothing selected, or with that row scrolled out of
// sight, the rectangle is empty even if other selected rows are visible.
QRect QVHFileListTableView::getTogglePreviewRect() const {
    if (!selectionModel() || !model()) return {};
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (first < 0 || index.row() < first) first = index.row();
    if (first < 0) return {};
    const QRectF row = rowBounds(first);
    if (!row.intersects(QRectF(visibleRectInViewport()))) return {};
    if (!isVisible()) return row.toRect();
    return QRect(viewport()->mapToGlobal(row.topLeft().toPoint()), row.size().toSize());
}

} // namespace qv::dazu
