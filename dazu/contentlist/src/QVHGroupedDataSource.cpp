#include "dazu/contentlist/QVHGroupedDataSource.h"

#include "ContentValues.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVDBManager/ItemKeys.h"
#include "qv/defaults/Defaults.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <tuple>
#include <vector>

namespace qv::dazu {

namespace {

using values::objectIdOf;

void assertGuiThread() {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
}

QStringList textsOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList) return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList) return {};
    QStringList out;
    for (const QVariant& v : value.toList()) {
        if (v.typeId() != QMetaType::QString) return {};
        out << v.toString();
    }
    return out;
}

} // namespace

QVHSelectionDefaults& QVHSelectionDefaults::shared() {
    static QVHSelectionDefaults* mirror = [] {
        auto* m = new QVHSelectionDefaults();
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, m, &QVHSelectionDefaults::flush);
        QObject::connect(qv::Defaults::standard(), &qv::Defaults::valueChanged, m,
                         &QVHSelectionDefaults::storedElsewhere);
        return m;
    }();
    return *mirror;
}

QVHSelectionDefaults::QVHSelectionDefaults(Writer writer, Reader reader, QObject* parent)
    : QObject(parent), writer_(std::move(writer)), reader_(std::move(reader)) {
    if (!writer_) writer_ = [](const QVariantMap& values) { qv::Defaults::standard()->setValues(values); };
    if (!reader_) reader_ = [](const QString& key) { return qv::Defaults::standard()->value(key); };
    timer_.setSingleShot(true);
    timer_.setInterval(kWriteIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &QVHSelectionDefaults::flush);
}

QVHSelectionDefaults::~QVHSelectionDefaults() {
    flush();
}

QVariantList currentlySelectedFiles() {
    QVHSelectionDefaults::shared().flush();
    return getselectFiles();
}

QStringList QVHSelectionDefaults::ids(const QString& key) {
    assertGuiThread();
    auto it = mirror_.find(key);
    if (it == mirror_.end()) it = mirror_.insert(key, textsOf(reader_(key)));
    return *it;
}

void QVHSelectionDefaults::setIds(const QString& key, const QStringList& ids) {
    assertGuiThread();
    mirror_.insert(key, ids);
    pending_.insert(key, QVariant(QVariantList(ids.begin(), ids.end())));
    emit idsChanged(key);
    // The first change of a quiet spell starts the interval; later ones ride on the same write.
    if (!timer_.isActive()) timer_.start();
}

void QVHSelectionDefaults::flush() {
    timer_.stop();
    if (pending_.isEmpty()) return;
    const QVariantMap values = std::exchange(pending_, {});
    writing_ = true;
    writer_(values);
    writing_ = false;
}

void QVHSelectionDefaults::storedElsewhere(const QString& key) {
    if (writing_ || (key != QLatin1String(GroupingDefaultsKey::SelectedContens) &&
                     key != QLatin1String(GroupingDefaultsKey::ScanDataObjectIds)))
        return;
    pending_.remove(key);
    if (mirror_.remove(key)) emit idsChanged(key);
}

QVHGroupedDataSource::QVHGroupedDataSource(QVHSelectionDefaults* defaults)
    : sortKey(scanDateSortKey()), defaults_(defaults ? defaults : &QVHSelectionDefaults::shared()) {}

const QString& QVHGroupedDataSource::scanDateSortKey() {
    static const QString key =
        db::QVItemAttributeKey::keyPath({db::ItemKey::scanInfoKey, db::ItemKey::scanInfoCreateDateKey});
    return key;
}
const QString& QVHGroupedDataSource::modifiedDateSortKey() {
    static const QString key = QLatin1String(db::ItemKey::Text::modifiedDateKey);
    return key;
}
const QString& QVHGroupedDataSource::draftDateSortKey() {
    static const QString key = QLatin1String(db::ItemKey::Text::draftDateKey);
    return key;
}
const QString& QVHGroupedDataSource::titleSortKey() {
    static const QString key = QLatin1String(db::ItemKey::Text::titleKey);
    return key;
}

std::pair<QStringList, bool> QVHGroupedDataSource::latestScans(const QVariantList& dataSource) const {
    QStringList scanIds = defaults_->ids(QLatin1String(GroupingDefaultsKey::ScanDataObjectIds));
    if (isScanUpdate && !bToolBarFavourite && !dataSource.isEmpty()) {
        if (auto newest = objectIdOf(dataSource.last())) {
            if (!scanIds.contains(*newest)) scanIds.prepend(*newest);
            return {scanIds, true};
        }
    }
    return {scanIds, false};
}

QVHGroupedList QVHGroupedDataSource::prepareForUIDataSourceFrom(const QVariantList& dataSource) {
    return group(dataSource, false);
}

QVHGroupedList QVHGroupedDataSource::group(const QVariantList& dataSource, bool placed) {
    assertGuiThread();
    const bool draft = sortKey == draftDateSortKey();
    const bool title = sortKey == titleSortKey();
    // The open history's order makes copies of the records in another order: never placed.
    placed = placed && sortKey != QLatin1String(ContentRecordKey::openFileDate);
    if (placed && !draft && !title) placedScanIds_.clear();
    std::vector<QVHGroupPlace>* placeOf = placed ? &placeOf_ : nullptr;
    if (!draft && !title)
        return QVHContentRecords::dataGroupSetting(
            QVHContentRecords::sortDataSource(dataSource, sortKey, isAscending), sortKey, isAscending,
            placeOf);

    auto [scanIds, takesScan] = latestScans(dataSource);
    if (takesScan) isScanUpdate = false;
    defaults_->setIds(QLatin1String(GroupingDefaultsKey::ScanDataObjectIds), scanIds);
    if (placed) placedScanIds_ = scanIds;

    // The first content of each saved id, in the order of the saved list.
    QHash<QString, qsizetype> firstOf;
    for (qsizetype i = 0; i < dataSource.size(); ++i)
        if (auto id = objectIdOf(dataSource[i]); id && !firstOf.contains(*id)) firstOf.insert(*id, i);
    QVariantList latest;
    QSet<qsizetype> taken;
    if (placeOf) placeOf->assign(size_t(dataSource.size()), QVHGroupPlace{});
    for (const QString& id : scanIds) {
        const auto it = firstOf.constFind(id);
        if (it == firstOf.constEnd() || taken.contains(*it)) continue;
        taken.insert(*it);
        if (placeOf) (*placeOf)[size_t(*it)] = {0, qint32(latest.size())};
        latest << dataSource[*it];
    }
    QVariantList rest;
    rest.reserve(dataSource.size() - latest.size());
    // The position in the list of each of the rest.
    std::vector<qsizetype> restAt;
    if (placeOf) restAt.reserve(size_t(rest.capacity()));
    for (qsizetype i = 0; i < dataSource.size(); ++i)
        if (!taken.contains(i)) {
            rest << dataSource[i];
            if (placeOf) restAt.push_back(i);
        }
    rest = QVHContentRecords::sortDataSource(rest, sortKey, isAscending);

    if (title) {
        if (placeOf)
            for (size_t j = 0; j < restAt.size(); ++j)
                (*placeOf)[size_t(restAt[j])] = {0, qint32(latest.size() + qsizetype(j))};
        return {latest + rest};
    }
    std::vector<QVHGroupPlace> restPlaces;
    QVHGroupedList grouped =
        QVHContentRecords::dataGroupSetting(rest, sortKey, isAscending, placeOf ? &restPlaces : nullptr);
    if (placeOf) {
        const qint32 after = latest.isEmpty() ? 0 : 1;
        for (size_t j = 0; j < restAt.size(); ++j)
            (*placeOf)[size_t(restAt[j])] = {restPlaces[j].section + after, restPlaces[j].item};
    }
    if (!latest.isEmpty()) grouped.prepend(latest);
    return grouped;
}

const QVHGroupedList& QVHGroupedDataSource::reload(const QVariantList& dataSource) {
    placeOf_.clear();
    grouped_ = group(dataSource, true);
    index_.reset();
    // The open history's order leaves the places out.
    placed_ = !dataSource.isEmpty() && placeOf_.size() == size_t(dataSource.size());
    if (placed_) {
        source_ = dataSource;
        placedKey_ = sortKey;
        placedAscending_ = isAscending;
    } else {
        source_.clear();
        placeOf_.clear();
    }
    return grouped_;
}

void QVHGroupedDataSource::setCollectionViewDataSource(const QVHGroupedList& grouped) {
    assertGuiThread();
    grouped_ = grouped;
    index_.reset();
    placed_ = false;
    source_.clear();
    placeOf_.clear();
}

namespace {

// What a record's group is told by under `key`: the date under the key (the scan information's date
// for the scan date's key path); nothing under the title sort, which makes one group.
QVariant groupValueOf(const QVariantMap& record, const QString& key) {
    if (key == QVHGroupedDataSource::titleSortKey()) return {};
    if (key == QVHGroupedDataSource::scanDateSortKey()) {
        const QVariant info = record.value(QLatin1String(db::ItemKey::Text::scanInfoKey));
        if (info.typeId() != QMetaType::QVariantMap) return {};
        return static_cast<const QVariantMap*>(info.constData())
            ->value(QLatin1String(db::ItemKey::Text::scanInfoCreateDateKey));
    }
    return record.value(key);
}

} // namespace

std::optional<QVHGroupedDataSource::InPlaceChange>
QVHGroupedDataSource::changeInPlace(const QVariantList& dataSource, const QVHListDelta* delta) const {
    assertGuiThread();
    if (!placed_ || dataSource.size() != source_.size() || sortKey != placedKey_ ||
        isAscending != placedAscending_)
        return std::nullopt;
    const bool latestShown = sortKey == draftDateSortKey() || sortKey == titleSortKey();
    InPlaceChange change;
    if (dataSource.constData() != source_.constData()) {
        // The places whose records do not share their data are found from the lists alone (or
        // taken from the delta that tells them); then those records are read with the ones a few
        // places on asked for, as they lie far apart.
        std::vector<qsizetype> found;
        const bool known = delta && delta->describes(source_, dataSource);
        if (!known)
            for (qsizetype i = 0; i < dataSource.size(); ++i)
                if (!QVHContentRecords::sharesData(dataSource[i], source_[i])) found.push_back(i);
        const std::vector<qsizetype>& places = known ? delta->places : found;
        const QString& idKey = values::objectIdKeyString();
        // The value that groups a record is an entry of its own but under the scan date, which lies
        // inside the scan information; the title makes one group.
        const bool groupedByScanDate = sortKey == scanDateSortKey();
        const QString* plainGroupKey = groupedByScanDate || sortKey == titleSortKey() ? nullptr : &sortKey;
        const auto sameGroup = [this](const QVariantMap& a, const QVariantMap& b) {
            const QVariant day = groupValueOf(a, sortKey), wasDay = groupValueOf(b, sortKey);
            return day.typeId() == wasDay.typeId() && day == wasDay;
        };
        for (size_t k = 0; k < places.size(); ++k) {
            if (const size_t place = k + size_t(values::kReadAheadPlace); place < places.size()) {
                values::askForPlace(dataSource.constData() + places[place]);
                values::askForPlace(source_.constData() + places[place]);
            }
            if (const size_t far = k + size_t(values::kReadAheadFar); far < places.size()) {
                values::askForRecord(dataSource[places[far]]);
                values::askForRecord(source_[places[far]]);
            }
            if (const size_t near = k + size_t(values::kReadAheadNear); near < places.size()) {
                values::askForEntries(dataSource[places[near]]);
                values::askForEntries(source_[places[near]]);
            }
            if (const size_t texts = k + size_t(values::kReadAheadTexts); texts < places.size()) {
                values::askForTexts(dataSource[places[texts]]);
                values::askForTexts(source_[places[texts]]);
            }
            const qsizetype i = places[k];
            const QVariant &now = dataSource[i], &was = source_[i];
            if (QVHContentRecords::sharesData(now, was)) continue;
            if (!plist::isDictionary(now) || !plist::isDictionary(was)) {
                if (QVHContentRecords::sameRecord(now, was)) continue;
                return std::nullopt;
            }
            const QVariantMap& a = *static_cast<const QVariantMap*>(now.constData());
            const QVariantMap& b = *static_cast<const QVariantMap*>(was.constData());
            // The record is compared once, its id and group value with it, as long as its keys stayed.
            switch (QVHContentRecords::compareEntries(a, b, &idKey, plainGroupKey)) {
            case QVHRecordChange::same:
                continue;
            case QVHRecordChange::keptValues:
                return std::nullopt;
            case QVHRecordChange::otherValues:
                if (!groupedByScanDate || sameGroup(a, b)) break;
                return std::nullopt;
            case QVHRecordChange::otherKeys: {
                const auto id = objectIdOf(a);
                if (!id || id != objectIdOf(b) || !sameGroup(a, b)) return std::nullopt;
                break;
            }
            }
            change.positions << i;
        }
    }
    if (latestShown) {
        std::tie(change.scanIds, change.takesScan) = latestScans(dataSource);
        if (change.scanIds != placedScanIds_) return std::nullopt;
    }
    // The places in the list's order; the paths in the sections' order, which a list grouped in its
    // own order gives at once.
    std::sort(change.positions.begin(), change.positions.end());
    change.paths.reserve(change.positions.size());
    for (qsizetype i : change.positions) {
        const QVHGroupPlace place = placeOf_[size_t(i)];
        change.paths << QVHIndexPath{place.item, place.section};
    }
    const auto before = [](const QVHIndexPath& a, const QVHIndexPath& b) {
        return std::pair(a.section, a.item) < std::pair(b.section, b.item);
    };
    if (!std::is_sorted(change.paths.begin(), change.paths.end(), before))
        std::sort(change.paths.begin(), change.paths.end(), before);
    return change;
}

void QVHGroupedDataSource::applyInPlace(const QVariantList& dataSource, const InPlaceChange& change) {
    assertGuiThread();
    Q_ASSERT(placed_ && dataSource.size() == source_.size());
    if (sortKey == draftDateSortKey() || sortKey == titleSortKey()) {
        if (change.takesScan) isScanUpdate = false;
        defaults_->setIds(QLatin1String(GroupingDefaultsKey::ScanDataObjectIds), change.scanIds);
    }
    // The records lie far apart: each place's entries and records are asked for a few steps ahead.
    const QList<qsizetype>& positions = change.positions;
    const QVHGroupedList& shown = grouped_;
    for (qsizetype k = 0; k < positions.size(); ++k) {
        if (const qsizetype ahead = k + values::kReadAheadPlace; ahead < positions.size()) {
            values::askForPlace(placeOf_.data() + positions[ahead]);
            values::askForPlace(dataSource.constData() + positions[ahead]);
        }
        if (const qsizetype far = k + values::kReadAheadFar; far < positions.size()) {
            const QVHGroupPlace at = placeOf_[size_t(positions[far])];
            values::askForPlace(shown[at.section].constData() + at.item);
            values::askForRecord(dataSource[positions[far]]);
        }
        if (const qsizetype near = k + values::kReadAheadNear; near < positions.size()) {
            const QVHGroupPlace at = placeOf_[size_t(positions[near])];
            values::askForRecord(shown[at.section][at.item]);
        }
        const qsizetype i = positions[k];
        const QVHGroupPlace place = placeOf_[size_t(i)];
        const QVariant& record = dataSource[i];
        grouped_[place.section][place.item] = record;
        // The index holds the last record of each id: this one where it stands there.
        if (!index_) continue;
        const auto found = index_->find(*objectIdOf(record));
        if (found != index_->end() && found->indexPath == QVHIndexPath{place.item, place.section})
            found->data = *static_cast<const QVariantMap*>(record.constData());
    }
    source_ = dataSource;
}

const QVHContentIndex& QVHGroupedDataSource::contentIndex() const {
    assertGuiThread();
    if (!index_) index_ = QVHContentRecords::arrUIdataToObjDic(grouped_);
    return *index_;
}

QVHGroupedDataSource::FoundFiles
QVHGroupedDataSource::findFileIndexPathsWith(const QStringList& arrObjIDs) const {
    FoundFiles found;
    if (grouped_.isEmpty()) return found;
    QSet<std::pair<qint64, qint64>> seen;
    for (const QString& id : arrObjIDs) {
        const auto it = contentIndex().constFind(id);
        if (it == contentIndex().constEnd()) continue;
        found.selUIData << it->data;
        if (!seen.contains({it->indexPath.section, it->indexPath.item})) {
            seen.insert({it->indexPath.section, it->indexPath.item});
            found.selIndexPaths << it->indexPath;
        }
    }
    std::sort(found.selIndexPaths.begin(), found.selIndexPaths.end(),
              [](const QVHIndexPath& a, const QVHIndexPath& b) {
                  return std::pair(a.section, a.item) < std::pair(b.section, b.item);
              });
    return found;
}

} // namespace qv::dazu
