#pragma once

// The grouped contents of the summary and thumbnail views: the sections built from the flat list the
// content list hands over (day sections by the sort key's date, the latest scans first under the draft
// date and title sorts, the undated last), the lookup of contents by object id, and the in-process
// mirror of the two selection keys of the user defaults. Main thread only.

#include "dazu/contentlist/QVHContentRecords.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace qv::dazu {

// User-default keys of the selection and the latest scans.
namespace GroupingDefaultsKey {
inline constexpr char ScanDataObjectIds[] = "ScanDataObjectIds";
inline constexpr char SelectedContens[] = "SelectedContens";
} // namespace GroupingDefaultsKey

// Keeps "SelectedContens" and "ScanDataObjectIds" in memory for their readers in this process and
// writes them to the user defaults coalesced: at most one write per interval, and the last one when
// the application quits (or flush() is called). A select-all of many contents thus costs one file
// write, not one per change.
class QVHSelectionDefaults : public QObject {
    Q_OBJECT
public:
    static constexpr int kWriteIntervalMs = 250;

    // The home application's mirror (of the standard user defaults).
    static QVHSelectionDefaults& shared();

    // `writer` stores a set of keys (the standard user defaults' setValues by default); `reader`
    // gives a key's stored value on first use (the standard user defaults by default).
    using Writer = std::function<void(const QVariantMap&)>;
    using Reader = std::function<QVariant(const QString&)>;
    explicit QVHSelectionDefaults(Writer writer = {}, Reader reader = {}, QObject* parent = nullptr);
    ~QVHSelectionDefaults() override;

    // The list of texts under `key`: the mirror, else the stored value read once; absent, not a list
    // or holding anything but texts counts as empty.
    QStringList ids(const QString& key);
    // Sets the mirror at once, tells idsChanged and schedules the write.
    void setIds(const QString& key, const QStringList& ids);
    // Writes what is pending now.
    void flush();
    bool hasPendingWrite() const { return !pending_.isEmpty(); }
    // Another writer stored `key` (the sidebar or the quit handler emptying it): the mirror drops
    // what it holds and has pending for it, so that it never writes an older selection back.
    void storedElsewhere(const QString& key);

signals:
    void idsChanged(const QString& key);

private:
    Writer writer_;
    Reader reader_;
    QHash<QString, QStringList> mirror_;
    QVariantMap pending_;
    QTimer timer_;
    bool writing_ = false;
};

// The window's selected contents as the user made them last: the selection's pending write is done
// first, so that a command judged or carried out at once after a click (the Edit menu's
// re-recognition, Send To, Print) takes that click's contents, not those of an interval before.
QVariantList currentlySelectedFiles();

// Both controllers' grouping: set the sort key, direction and the scan and favourite flags, then
// build the sections for each new flat list.
class QVHGroupedDataSource {
public:
    explicit QVHGroupedDataSource(QVHSelectionDefaults* defaults = nullptr);

    QString sortKey;
    bool isAscending = false;
    // True for a list delivered because of a scan; cleared by the build that takes its newest content.
    bool isScanUpdate = false;
    // True while the toolbar's favourite filter is on.
    bool bToolBarFavourite = false;

    // The sections of `dataSource` for the current key and direction; updates "ScanDataObjectIds"
    // under the draft-date and title sorts. Does not replace the current sections.
    QVHGroupedList prepareForUIDataSourceFrom(const QVariantList& dataSource);
    // Builds and keeps the sections of `dataSource` (one reload), with the id index of them.
    const QVHGroupedList& reload(const QVariantList& dataSource);

    // A list that differs from the last reload's only in records that keep their object id and the
    // date their group is told by, grouped by the same key and direction with the same latest scans,
    // is taken in place: the sections stay, the changed records replace the old ones where these
    // stand. changeInPlace() tells whether `dataSource` can be taken so, and which records changed;
    // it changes nothing. A `delta` from the last reload's list to `dataSource` gives the places to
    // look at; without one (or with one of other lists) every place is looked at. applyInPlace() then takes
    // them into the sections and the id index and keeps the latest scans as a reload would.
    struct InPlaceChange {
        // Positions of the changed records in the list, ascending.
        QList<qsizetype> positions;
        // Their places in the sections, ordered by section, then item.
        QList<QVHIndexPath> paths;
        // The latest scans as the reload would store them, and whether it would take the scan.
        QStringList scanIds;
        bool takesScan = false;
    };
    std::optional<InPlaceChange> changeInPlace(const QVariantList& dataSource,
                                               const QVHListDelta* delta = nullptr) const;
    void applyInPlace(const QVariantList& dataSource, const InPlaceChange& change);
    // Replaces the current sections as a whole (the recently-opened flow).
    void setCollectionViewDataSource(const QVHGroupedList& grouped);
    const QVHGroupedList& getCollectionViewDataSource() const { return grouped_; }
    // Object id → content and place in the current sections: built at the first lookup after a
    // reload and shared by every lookup until the next.
    const QVHContentIndex& contentIndex() const;

    struct FoundFiles {
        // Without repeats, ordered by section, then item.
        QList<QVHIndexPath> selIndexPaths;
        // In the order of the request.
        QVariantList selUIData;
    };
    FoundFiles findFileIndexPathsWith(const QStringList& arrObjIDs) const;

    // The key texts of the sorts.
    static const QString& scanDateSortKey();
    static const QString& modifiedDateSortKey();
    static const QString& draftDateSortKey();
    static const QString& titleSortKey();

private:
    // The sections; with `placed`, each record's place and the latest scans grouped by are kept.
    QVHGroupedList group(const QVariantList& dataSource, bool placed);
    // The latest scans of `dataSource` and whether the scan is taken (without storing them).
    std::pair<QStringList, bool> latestScans(const QVariantList& dataSource) const;

    QVHSelectionDefaults* defaults_;
    QVHGroupedList grouped_;
    // What the last reload grouped, for a change in place: the list, each record's place in the
    // sections and the key, direction and latest scans it was grouped by; no places when the sections
    // were set otherwise or follow the open history's order.
    QVariantList source_;
    std::vector<QVHGroupPlace> placeOf_;
    bool placed_ = false;
    QString placedKey_;
    bool placedAscending_ = false;
    QStringList placedScanIds_;
    mutable std::optional<QVHContentIndex> index_; // none until looked up
};

} // namespace qv::dazu
