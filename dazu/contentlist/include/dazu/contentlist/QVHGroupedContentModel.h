#pragma once

// The grouped contents as a two-level item model for the collection views: top-level rows are the
// sections, their children the contents. A new set of sections is applied as row removals, moves and
// inserts keyed by object id (contents without an id are replaced), with changed contents told by
// dataChanged, never as a reset. Main thread only.

#include "dazu/contentlist/QVHContentRecords.h"

#include <QAbstractItemModel>

#include <functional>

namespace qv::dazu {

class QVHGroupedContentModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        // A content's dictionary (children only).
        ContentRole = Qt::UserRole + 1,
        // A content's object id, or nothing.
        ObjectIdRole,
    };

    explicit QVHGroupedContentModel(QObject* parent = nullptr);

    // Moves the model to `grouped` by the smallest easy steps, keyed by object id.
    void setGroupedData(const QVHGroupedList& grouped);
    // The records at `paths` (ordered by section, then item) taken from `grouped` once `change` has
    // changed them there, `grouped` holding the same contents in the same places as the model but
    // for those records: each run of changed neighbours is told once, then the sections. False, with
    // nothing run or changed, when `grouped` has other sections.
    bool changeContents(const QVHGroupedList& grouped, const QList<QVHIndexPath>& paths,
                        const std::function<void()>& change);
    const QVHGroupedList& groupedData() const { return grouped_; }

    QModelIndex indexForPath(const QVHIndexPath& path) const;
    // The (item, section) of a content's index; invalid for a section row or an invalid index.
    static QVHIndexPath pathForIndex(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // The same contents in the same places as now: the changed records taken, nothing else moved.
    bool changeInPlace(const QVHGroupedList& grouped);
    // Sections added and removed around the kept ones, which hold the same contents in the same
    // places: the kept contents stay where they are, nothing else moves.
    bool changeSections(const QVHGroupedList& grouped);
    // The held indexes of contents in sections from `section` on follow their sections `by` places.
    void moveHeldContentsOfSectionsFrom(int section, int by);

    QVHGroupedList grouped_;
    // The key of each content: its object id, or empty for one without an id or a repeat.
    QList<QStringList> keys_;
    // The section of each key.
    QHash<QString, int> sectionOf_;
};

} // namespace qv::dazu
