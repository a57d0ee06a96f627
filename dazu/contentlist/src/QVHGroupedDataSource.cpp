#include "dazu/contentlist/QVHGroupedDataSource.h"

#include "ContentValues.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "QVDBManager/ItemKeys.h"
#include "qv/defaults/Defaults.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <algorithm>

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

QVHGroupedList QVHGroupedDataSource::prepareForUIDataSourceFrom(const QVariantList& dataSource) {
    assertGuiThread();
    const bool draft = sortKey == draftDateSortKey();
    const bool title = sortKey == titleSortKey();
    if (!draft && !title)
        return QVHContentRecords::dataGroupSetting(
            QVHContentRecords::sortDataSource(dataSource, sortKey, isAscending), sortKey, isAscending);

    const QString scanKey = QLatin1String(GroupingDefaultsKey::ScanDataObjectIds);
    QStringList scanIds = defaults_->ids(scanKey);
    if (isScanUpdate && !bToolBarFavourite && !dataSource.isEmpty()) {
        if (auto newest = objectIdOf(dataSource.last())) {
            if (!scanIds.contains(*newest)) scanIds.prepend(*newest);
            isScanUpdate = false;
        }
    }
    defaults_->setIds(scanKey, scanIds);

    // The first content of each saved id, in the order of the saved list.
    QHash<QString, qsizetype> firstOf;
    for (qsizetype i = 0; i < dataSource.size(); ++i)
        if (auto id = objectIdOf(dataSource[i]); id && !firstOf.contains(*id)) firstOf.insert(*id, i);
    QVariantList latest;
    QSet<qsizetype> taken;
    for (const QString& id : scanIds) {
        const auto it = firstOf.constFind(id);
        if (it == firstOf.constEnd() || taken.contains(*it)) continue;
        taken.insert(*it);
        latest << dataSource[*it];
    }
    QVariantList rest;
    rest.reserve(dataSource.size() - latest.size());
    for (qsizetype i = 0; i < dataSource.size(); ++i)
        if (!taken.contains(i)) rest << dataSource[i];
    rest = QVHContentRecords::sortDataSource(rest, sortKey, isAscending);

    if (title) return {latest + rest};
    QVHGroupedList grouped = QVHContentRecords::dataGroupSetting(rest, sortKey, isAscending);
    if (!latest.isEmpty()) grouped.prepend(latest);
    return grouped;
}

const QVHGroupedList& QVHGroupedDataSource::reload(const QVariantList& dataSource) {
    setCollectionViewDataSource(prepareForUIDataSourceFrom(dataSource));
    return grouped_;
}

void QVHGroupedDataSource::setCollectionViewDataSource(const QVHGroupedList& grouped) {
    assertGuiThread();
    grouped_ = grouped;
    index_.reset();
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
