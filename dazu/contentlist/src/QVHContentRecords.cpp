#include "dazu/contentlist/QVHContentRecords.h"

#include "ContentValues.h"

#include "dazu/common/Routes/DocumentPaths.h"

#include "QVDBManager/AttributeKey.h"
#include "QVDBManager/ItemKeys.h"
#include "qv/defaults/Defaults.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace qv::dazu {

namespace {

using namespace values;

const QString& scanDateKeyPath() {
    static const QString path =
        db::QVItemAttributeKey::keyPath({db::ItemKey::scanInfoKey, db::ItemKey::scanInfoCreateDateKey});
    return path;
}

// The date a record is grouped by: the scan date for the scan-date key path, else its own value.
std::optional<QDateTime> groupDateOf(const QVariantMap& record, const QString& key) {
    if (key == scanDateKeyPath()) {
        const QVariant info = record.value(QLatin1String(db::ItemKey::Text::scanInfoKey));
        if (info.typeId() != QMetaType::QVariantMap) return std::nullopt;
        return dateOf(info.toMap().value(QLatin1String(db::ItemKey::Text::scanInfoCreateDateKey)));
    }
    return dateOf(record.value(key));
}

} // namespace

const QColor& QVHContentRecords::ItemBtnFocusColor() {
    static const QColor color = QColor::fromRgbF(115 / 255.0f, 187 / 255.0f, 217 / 255.0f, 1.0f);
    return color;
}

QString QVHContentRecords::dayKey(const QDateTime& date) {
    static const QLocale posix(QLocale::C);
    return posix.toString(date.toLocalTime().date(), QStringLiteral("yyyy-MM-dd"));
}

qint64 QVHContentRecords::dayNumber(const QDateTime& date) {
    const qint64 ms = date.toMSecsSinceEpoch();
    // Whole seconds rounded down, so that the last millisecond before midnight stays on its day.
    const time_t seconds = time_t(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
    std::tm local{};
    if (localtime_r(&seconds, &local))
        return qint64(local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    const QDate day = date.toLocalTime().date();
    return qint64(day.year()) * 10000 + day.month() * 100 + day.day();
}

std::function<std::optional<QString>(const QString&)>& QVHContentRecords::bookmarkResolver() {
    static std::function<std::optional<QString>(const QString&)> resolver = [](const QString& path) {
        return getFileFromBookmark(path);
    };
    return resolver;
}

std::function<QVariant()>& QVHContentRecords::openHistoryProvider() {
    static std::function<QVariant()> provider = [] {
        return qv::Defaults::standard()->value(QLatin1String(ContentRecordKey::openFileHistorys));
    };
    return provider;
}

std::optional<QString> QVHContentRecords::getFilePath(const QVariantMap& data) {
    if (auto path = stringOf(data, db::ItemKey::Text::fullPathKey)) return path;
    if (auto bookmark = stringOf(data, db::ItemKey::Text::bookmarkPathKey)) {
        const auto& resolve = bookmarkResolver();
        if (auto resolved = resolve ? resolve(*bookmark) : std::nullopt; resolved && !resolved->isEmpty())
            return resolved;
    }
    return std::nullopt;
}

QStringList QVHContentRecords::getSelectedContentPath(const QVariantMap& arrContent) {
    QStringList paths;
    const QVariant documents = arrContent.value(QLatin1String(db::ItemKey::Text::documentsKey));
    if (integerOf(arrContent, db::ItemKey::Text::fileTypeKey) == kFileTypeJpegCollection &&
        documents.typeId() == QMetaType::QVariantList) {
        for (const QVariant& page : documents.toList()) {
            if (page.typeId() != QMetaType::QVariantMap) continue;
            if (auto path = getFilePath(page.toMap())) paths << *path;
        }
        return paths;
    }
    if (auto path = getFilePath(arrContent)) paths << *path;
    return paths;
}

QVHContentIndex QVHContentRecords::arrUIdataToObjDic(const QVHGroupedList& arrUIdata) {
    QVHContentIndex index;
    qsizetype total = 0;
    for (const QVariantList& group : arrUIdata)
        total += group.size();
    index.reserve(total);
    for (qsizetype s = 0; s < arrUIdata.size(); ++s) {
        const QVariantList& group = arrUIdata[s];
        for (qsizetype i = 0; i < group.size(); ++i) {
            const QVariantMap record = group[i].toMap();
            if (auto id = values::objectIdOf(record)) index.insert(*id, FileInfo{record, QVHIndexPath{i, s}});
        }
    }
    return index;
}

QVHGroupedList QVHContentRecords::dataGroupSetting(const QVariantList& groupDataSource, const QString& by,
                                                   bool isAscending) {
    if (groupDataSource.isEmpty()) return {};
    if (groupDataSource.size() == 1 || by == QLatin1String(db::ItemKey::Text::titleKey))
        return {groupDataSource};

    QHash<qint64, QVariantList> days;
    QList<qint64> keys;
    QVariantList undated;
    for (const QVariant& entry : groupDataSource) {
        const auto date = groupDateOf(entry.toMap(), by);
        if (!date) {
            undated << entry;
            continue;
        }
        const qint64 key = dayNumber(*date);
        auto it = days.find(key);
        if (it == days.end()) {
            keys << key;
            it = days.insert(key, {});
        }
        it->append(entry);
    }
    std::sort(keys.begin(), keys.end());
    if (!isAscending) std::reverse(keys.begin(), keys.end());

    QVHGroupedList groups;
    groups.reserve(keys.size() + 1);
    for (qint64 key : keys)
        groups << days.value(key);
    if (!undated.isEmpty()) groups << undated;
    return groups;
}

QVariantList QVHContentRecords::sortDataSource(const QVariantList& sortData, const QString& by, bool) {
    if (sortData.isEmpty() || by != QLatin1String(ContentRecordKey::openFileDate)) return sortData;
    const auto& provide = openHistoryProvider();
    const QVariant history = provide ? provide() : QVariant();
    if (history.typeId() != QMetaType::QVariantList) return sortData;
    const QVariantList entries = history.toList();
    if (!std::all_of(entries.begin(), entries.end(),
                     [](const QVariant& e) { return e.typeId() == QMetaType::QVariantMap; }))
        return sortData;

    const QVHContentIndex index = arrUIdataToObjDic({sortData});
    // Oldest entry first; each one puts its content at the front, so the newest ends first. A content
    // opened again moves to the front with the newer date: one row per content.
    QList<QString> order;
    QHash<QString, QVariantMap> rows;
    for (const QVariant& e : entries) {
        const QVariantMap entry = e.toMap();
        const auto id = stringOf(entry, ContentRecordKey::objectId);
        const auto date = dateOf(entry.value(QLatin1String(ContentRecordKey::openFileDate)));
        if (!id || !date) continue;
        auto found = index.constFind(*id);
        if (found == index.constEnd()) continue;
        QVariantMap copy = found->data;
        copy.insert(QLatin1String(ContentRecordKey::openFileDate), *date);
        if (rows.contains(*id)) order.removeOne(*id);
        order.prepend(*id);
        rows.insert(*id, copy);
    }
    QVariantList result;
    result.reserve(order.size());
    for (const QString& id : order)
        result << rows.value(id);
    return result;
}

bool QVHContentRecords::sameRecord(const QVariant& a, const QVariant& b) {
    if (a.typeId() == QMetaType::QVariantMap && b.typeId() == QMetaType::QVariantMap &&
        static_cast<const QVariantMap*>(a.constData())
            ->isSharedWith(*static_cast<const QVariantMap*>(b.constData())))
        return true;
    return a == b;
}

bool QVHContentRecords::sameContents(const QVariantList& a, const QVariantList& b) {
    if (a.size() != b.size()) return false;
    if (a.constData() == b.constData()) return true;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameRecord(a[i], b[i])) return false;
    return true;
}

QVHIndexPath QVHContentRecords::indexToIndexPath(qint64 index, const QVHGroupedList& dataSource) {
    if (index < 0) return {};
    qint64 before = 0;
    for (qsizetype g = 0; g < dataSource.size(); ++g) {
        const qint64 size = dataSource[g].size();
        if (index < before + size) return {index - before, g};
        before += size;
    }
    return {};
}

qint64 QVHContentRecords::indexPathToIndex(const QVHIndexPath& indexPath, const QVHGroupedList& dataSource) {
    qint64 before = 0;
    for (qsizetype g = 0; g < indexPath.section && g < dataSource.size(); ++g)
        before += dataSource[g].size();
    return before + indexPath.item;
}

QImage QVHContentRecords::createCircularProgressImage(double progress, const QSize& size, double lineWidth,
                                                      const QColor& lineColor, const QColor& bgColor) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (size.isEmpty()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = (std::min(size.width(), size.height()) - lineWidth) / 2.0;
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(QPen(bgColor, lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    const double done = std::clamp(progress, 0.0, 1.0);
    if (done > 0) {
        painter.setPen(QPen(lineColor, lineWidth, Qt::SolidLine, Qt::FlatCap));
        if (done >= 1.0) {
            painter.drawEllipse(circle);
        } else {
            // Qt's angles are counter-clockwise from three o'clock in 1/16 degree; a negative span
            // runs clockwise on screen from the top.
            painter.drawArc(circle, 90 * 16, -int(std::lround(done * 360 * 16)));
        }
    }
    painter.end();
    return image;
}

} // namespace qv::dazu
