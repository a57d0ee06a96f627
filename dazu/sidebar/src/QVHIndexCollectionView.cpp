/*
 * Shows a sectioned index as a scrolling list of row items and section headers, and supplies a
 * flat list model of the same sections. The view takes section and item counts from its data
 * source, hands them to the layout, then places widgets just for the elements the layout reports
 * in the visible rectangle. Widgets that drop out go to free pools, which makeItem and
 * makeSupplementaryView draw on before they build new ones. prepareLayout has to run before
 * placeElements, because placing reads the prepared frames. The model holds its rows in one vector
 * that is replaced whole.
 */
#include "dazu/sidebar/QVHIndexCollectionView.h"

#include "IndexDisposal.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <set>

namespace qv::dazu {

QVHIndexCollectionView::QVHIndexCollectionView(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
}

// The items go first: each deletes its own view, a child of the viewport.
QVHIndexCollectionView::~QVHIndexCollectionView() {
    // Both lists hold plain pointers to items that items_ owns, so they are emptied before the
    // items are destroyed.
    shownItems_.clear();
    freeItems_.clear();
    items_.clear();
}

void QVHIndexCollectionView::setCollectionViewLayout(const Layout& layout) {
    layout_ = layout;
    invalidateLayout();
}

qreal QVHIndexCollectionView::scrollY() const {
    return verticalScrollBar()->value();
}

QRectF QVHIndexCollectionView::visibleRect() const {
    return QRectF(0, scrollY(), viewport()->width(), viewport()->height());
}

void QVHIndexCollectionView::scrollToY(qreal y) {
    verticalScrollBar()->setValue(qRound(y));
}

// Negative counts from the data source are taken as zero, and with no data source the layout is
// prepared with no sections at all.
void QVHIndexCollectionView::prepareLayout() {
    std::vector<int> counts;
    if (dataSource_) {
        const int sections = std::max(0, dataSource_->numberOfSections(this));
        counts.reserve(size_t(sections));
        for (int s = 0; s < sections; ++s)
            counts.push_back(std::max(0, dataSource_->numberOfItemsInSection(this, s)));
    }
    layout_.prepare(viewport()->width(), std::move(counts));
    QScrollBar* bar = verticalScrollBar();
    // The range ends where the last content line meets the viewport's bottom: content 1000 high in
    // a viewport of 300 gives 0 to 700, and shorter content gives 0 to 0. A narrower range can
    // clamp the current value, which runs scrollContentsBy and so placeElements from inside this
    // call, so the layout must be prepared by then.
    bar->setRange(0, std::max(0, qRound(layout_.contentHeight()) - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(qRound(layout_.itemHeight + layout_.minimumLineSpacing));
}

// Sends the shown widgets back to the pools first, so the data source fills them again. Use it
// when the contents changed.
void QVHIndexCollectionView::reloadData() {
    prepareLayout();
    placeElements(true);
}

// Keeps widgets whose index path is still visible and just moves them, so the data source is not
// asked about these again.
void QVHIndexCollectionView::invalidateLayout() {
    prepareLayout();
    placeElements(false);
}

// The pointer returned is borrowed: items_ owns the item for the view's lifetime, whether it is
// shown or pooled. An unknown identifier gives null.
QVHIndexItemView* QVHIndexCollectionView::makeItem(const QString& identifier, QVIndexPath) {
    if (identifier != QLatin1String(kItemIdentifier)) return nullptr;
    QVHIndexItemView* item = nullptr;
    if (!freeItems_.empty()) {
        item = freeItems_.back();
        freeItems_.pop_back();
    } else {
        items_.push_back(std::make_unique<QVHIndexItemView>(viewport()));
        item = items_.back().get();
    }
    // A pooled item still carries the strings, selection and size of its last row, so they are
    // reset before it is handed out.
    item->strName.clear();
    item->strID.clear();
    item->strTitle.clear();
    item->setSelected(false);
    item->view()->resize(qRound(layout_.itemWidth()), qRound(layout_.itemHeight));
    return item;
}

// A pooled header comes back with its former contents, so the caller has to fill it. A new one is
// owned by the viewport as its Qt parent.
QVHIndexHeaderView* QVHIndexCollectionView::makeSupplementaryView(const QString& identifier, QVIndexPath) {
    if (identifier != QLatin1String(kHeaderIdentifier)) return nullptr;
    if (!freeHeaders_.empty()) {
        QVHIndexHeaderView* header = freeHeaders_.back();
        freeHeaders_.pop_back();
        return header;
    }
    return new QVHIndexHeaderView(viewport());
}

// Works out which index paths and sections are needed, pools the shown widgets that are not, then
// moves those that stay and asks the data source for those that are new.
void QVHIndexCollectionView::placeElements(bool reload) {
    const QRectF visible = visibleRect();
    const std::vector<Layout::Attributes> attributes = layout_.layoutAttributesForElements(visible, visible);
    std::set<QVIndexPath> neededItems;
    std::set<int> neededHeaders;
    for (const auto& a : attributes) {
        if (a.kind == Layout::Kind::item)
            neededItems.insert(a.indexPath);
        else
            neededHeaders.insert(a.indexPath.section);
    }
    // Everything that is not needed any more (or all, on a reload) goes back to the pools.
    for (auto it = shownItems_.begin(); it != shownItems_.end();) {
        if (reload || !neededItems.contains(it->first)) {
            it->second->view()->hide();
            freeItems_.push_back(it->second);
            it = shownItems_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = shownHeaders_.begin(); it != shownHeaders_.end();) {
        if (reload || !neededHeaders.contains(it->first)) {
            it->second->hide();
            // Only headers of this class can be pooled for makeSupplementaryView. Another widget
            // from the data source is deleted once control is back in the event loop.
            if (auto* h = qobject_cast<QVHIndexHeaderView*>(it->second))
                freeHeaders_.push_back(h);
            else
                it->second->deleteLater();
            it = shownHeaders_.erase(it);
        } else {
            ++it;
        }
    }
    // Frames are in content coordinates but the widgets are children of the viewport: a row at 500
    // with the scroll bar at 480 is placed at 20.
    const qreal dy = -scrollY();
    for (const auto& a : attributes) {
        const QRect frame = a.frame.translated(0, dy).toRect();
        if (a.kind == Layout::Kind::item) {
            auto found = shownItems_.find(a.indexPath);
            QVHIndexItemView* item = found != shownItems_.end() ? found->second : nullptr;
            const bool fresh = !item;
            if (fresh && dataSource_) item = dataSource_->itemForRepresentedObjectAt(this, a.indexPath);
            // A row without an item or view is not recorded as shown, so the next placement asks
            // for it again.
            if (!item || !item->view()) continue;
            item->setSelected(selection_.contains(a.indexPath));
            item->view()->setGeometry(frame);
            if (fresh) {
                shownItems_[a.indexPath] = item;
                item->viewWillAppear();
                item->view()->show();
            }
        } else {
            auto found = shownHeaders_.find(a.indexPath.section);
            QWidget* header = found != shownHeaders_.end() ? found->second : nullptr;
            const bool fresh = !header;
            if (fresh && dataSource_)
                header =
                    dataSource_->viewForSupplementaryElement(this, Layout::Kind::sectionHeader, a.indexPath);
            if (!header) continue;
            if (header->parentWidget() != viewport()) header->setParent(viewport());
            header->setGeometry(frame);
            if (fresh) {
                shownHeaders_[a.indexPath.section] = header;
                header->show();
            }
        }
    }
    // Headers draw above the rows.
    for (auto& [section, header] : shownHeaders_)
        header->raise();
}

// Paths that are scrolled out stay in selection_, and placeElements applies them when their rows
// return. The data source is not told of a change made here.
void QVHIndexCollectionView::setSelectionIndexPaths(const QVIndexPathSet& paths) {
    selection_ = paths;
    for (auto& [path, item] : shownItems_)
        item->setSelected(selection_.contains(path));
}

QVHIndexItemView* QVHIndexCollectionView::visibleItem(QVIndexPath path) const {
    const auto it = shownItems_.find(path);
    return it == shownItems_.end() ? nullptr : it->second;
}

QWidget* QVHIndexCollectionView::visibleHeader(int section) const {
    const auto it = shownHeaders_.find(section);
    return it == shownHeaders_.end() ? nullptr : it->second;
}

std::vector<int> QVHIndexCollectionView::visibleHeaderSections() const {
    std::vector<int> out;
    for (const auto& [section, header] : shownHeaders_)
        out.push_back(section);
    return out;
}

// Headers are tested in viewport coordinates and rows in content coordinates. A point in a gap
// between rows gives no path.
std::optional<QVIndexPath> QVHIndexCollectionView::indexPathForItemAt(const QPoint& viewportPoint) const {
    const QPointF content(viewportPoint.x(), viewportPoint.y() + scrollY());
    // A pinned header covers the rows under it.
    for (const auto& [section, header] : shownHeaders_) {
        if (header->geometry().contains(viewportPoint)) return std::nullopt;
    }
    const int section = layout_.sectionAt(content.y());
    if (section < 0) return std::nullopt;
    for (int i = 0, n = layout_.numberOfItems(section); i < n; ++i) {
        const auto a = layout_.baseItemAttributes({section, i});
        // Rows are walked from the top down, so the first one that starts below the point ends the
        // search.
        if (a->frame.top() > content.y()) break;
        if (a->frame.contains(content)) return a->indexPath;
    }
    return std::nullopt;
}

void QVHIndexCollectionView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (layout_.shouldInvalidateLayout(QRectF(QPointF(), viewport()->size()))) invalidateLayout();
}

// The deltas are not needed, since placement works from the scroll bar's absolute value.
void QVHIndexCollectionView::scrollContentsBy(int, int) {
    placeElements(false);
}

void QVHIndexCollectionView::mousePressEvent(QMouseEvent* event) {
    const auto path = indexPathForItemAt(event->position().toPoint());
    if (!path || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The selection is replaced before the data source is called, so it sees the new state.
    setSelectionIndexPaths({*path});
    if (dataSource_) dataSource_->didSelectItemsAt(this, selection_);
}

// ---- view model ----

QVHIndexListModel::QVHIndexListModel(QObject* parent) : QAbstractListModel(parent) {}

// Puts a header row before the names of each section that has entries. Sections of 2, 0 and 1
// entries give 5 rows, and the last ones keep section number 2, so paths still index the input.
QVHIndexListModel::Rows QVHIndexListModel::rowsOf(const IndexSections& sections, const QString& noName,
                                                  const QString& other) {
    Rows rows;
    qsizetype count = sections.size();
    for (const IndexEntries& entries : sections)
        count += entries.size();
    rows.reserve(size_t(count));
    const QString firstLetter = QString::fromLatin1(IndexKey::FirstLetter);
    const QString value = QStringLiteral("value");
    for (int s = 0; s < sections.size(); ++s) {
        const IndexEntries& entries = sections[s];
        if (entries.isEmpty()) continue;
        const QString key = entries.front().value(firstLetter).toString();
        rows.push_back({RowKind::header,
                        {s, 0},
                        key.isEmpty() || key == QLatin1String(IndexKey::Other) ? other : key,
                        {}});
        for (int i = 0; i < entries.size(); ++i) {
            const QVariant v = entries[i].value(value);
            // A value that is not a string counts as an empty name: the row shows noName as its
            // text while its name field stays empty.
            const QString name = v.typeId() == QMetaType::QString ? v.toString() : QString();
            rows.push_back({RowKind::name, {s, i}, name.isEmpty() ? noName : name, name});
        }
    }
    return rows;
}

void QVHIndexListModel::setRows(Rows rows) {
    beginResetModel();
    // After the swap the parameter holds the old rows, which are given up for disposal once the
    // reset has ended.
    std::swap(rows_, rows);
    endResetModel();
    disposeOffGuiThread(std::move(rows));
}

void QVHIndexListModel::setSections(const IndexSections& sections, const QString& noName,
                                    const QString& other) {
    setRows(rowsOf(sections, noName, other));
}

QVIndexPath QVHIndexListModel::indexPathOfRow(int row) const {
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)].path : QVIndexPath{-1, -1};
}

int QVHIndexListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

// Header rows answer NameRole and ItemRole with an invalid variant. NameRole gives the raw name,
// which can be empty where DisplayRole shows the placeholder.
QVariant QVHIndexListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& r = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return r.text;
    case RowKindRole:
        return int(r.kind);
    case NameRole:
        return r.kind == RowKind::name ? QVariant(r.name) : QVariant();
    case SectionRole:
        return r.path.section;
    case ItemRole:
        return r.kind == RowKind::name ? QVariant(r.path.item) : QVariant();
    default:
        return {};
    }
}

} // namespace qv::dazu
