#pragma once
// The one-column collection view of the index lists and its view model. The view asks its data
// source for the counts, for a name item per visible row and for a header per section with a
// visible row, places them by its Layout (headers pinned above the rows) and reuses the items and
// headers that scroll out. A press on a row selects it and tells the data source. GUI thread only.

#include "dazu/sidebar/CommonForIndexView.h"
#include "dazu/sidebar/IndexLayout.h"
#include "dazu/sidebar/QVHIndexItemView.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>

#include <map>
#include <memory>
#include <vector>

namespace qv::dazu {

class QVHIndexCollectionView;

class QVHIndexCollectionDataSource {
public:
    virtual ~QVHIndexCollectionDataSource() = default;
    virtual int numberOfSections(QVHIndexCollectionView* view) const = 0;
    virtual int numberOfItemsInSection(QVHIndexCollectionView* view, int section) const = 0;
    virtual QVHIndexItemView* itemForRepresentedObjectAt(QVHIndexCollectionView* view, QVIndexPath path) = 0;
    virtual QWidget* viewForSupplementaryElement(QVHIndexCollectionView* view, Layout::Kind kind,
                                                 QVIndexPath path) = 0;
    virtual void didSelectItemsAt(QVHIndexCollectionView* view, const QVIndexPathSet& paths) = 0;
};

class QVHIndexCollectionView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr char kItemIdentifier[] = "QVHIndexItemView";
    static constexpr char kHeaderIdentifier[] = "QVHIndexHeaderView";

    explicit QVHIndexCollectionView(QWidget* parent = nullptr);
    ~QVHIndexCollectionView() override;

    QVHIndexCollectionDataSource* dataSource() const { return dataSource_; }
    void setDataSource(QVHIndexCollectionDataSource* dataSource) { dataSource_ = dataSource; }
    Layout& collectionViewLayout() { return layout_; }
    void setCollectionViewLayout(const Layout& layout);

    // Asks the data source again for everything and places it.
    void reloadData();
    // Lays out again from the current counts.
    void invalidateLayout();

    // A name item or a header to fill in, reused where one scrolled out; null for another identifier.
    QVHIndexItemView* makeItem(const QString& identifier, QVIndexPath path);
    QVHIndexHeaderView* makeSupplementaryView(const QString& identifier, QVIndexPath path);

    const QVIndexPathSet& selectionIndexPaths() const { return selection_; }
    void setSelectionIndexPaths(const QVIndexPathSet& paths);

    // The visible rectangle in content coordinates.
    QRectF visibleRect() const;
    void scrollToY(qreal y);
    // The item shown at `path`, the header shown for `section`; null when not shown.
    QVHIndexItemView* visibleItem(QVIndexPath path) const;
    QWidget* visibleHeader(int section) const;
    std::vector<int> visibleHeaderSections() const;
    // The row under a point of the viewport.
    std::optional<QVIndexPath> indexPathForItemAt(const QPoint& viewportPoint) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void prepareLayout();
    void placeElements(bool reload);
    qreal scrollY() const;

    QVHIndexCollectionDataSource* dataSource_ = nullptr;
    Layout layout_;
    QVIndexPathSet selection_;
    std::vector<std::unique_ptr<QVHIndexItemView>> items_;
    std::vector<QVHIndexItemView*> freeItems_;
    std::map<QVIndexPath, QVHIndexItemView*> shownItems_;
    std::vector<QVHIndexHeaderView*> freeHeaders_;
    std::map<int, QWidget*> shownHeaders_;
};

// The rows the list shows, flattened: each section's header row, then its name rows.
class QVHIndexListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { RowKindRole = Qt::UserRole + 1, NameRole, SectionRole, ItemRole };
    enum class RowKind { header, name };

    struct Row {
        RowKind kind;
        QVIndexPath path;
        QString text;
        QString name;
    };
    using Rows = std::vector<Row>;

    explicit QVHIndexListModel(QObject* parent = nullptr);

    // The rows of `sections`; `noName` is the text of an unnamed entry, `other` the other
    // section's title. Any thread.
    static Rows rowsOf(const IndexSections& sections, const QString& noName, const QString& other);
    // Replaces every row in one reset; the rows before are freed off the GUI thread.
    void setRows(Rows rows);
    void setSections(const IndexSections& sections, const QString& noName, const QString& other);
    QVIndexPath indexPathOfRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Rows rows_;
};

} // namespace qv::dazu
