/*
 * Groups, orders, indexes and compares content records held as variant maps, and draws a
 * ring-shaped progress image. A flat list is split into sections by local day, or rebuilt from the
 * open-file history, which finds its records through the id index. Index paths name an item within
 * a section and convert to and from flat positions. The comparison tells whether keys, plain
 * values, or the values kept for identity and grouping differ. The shared state that can change is
 * two replaceable function objects, one resolving bookmarks and one supplying the history.
 */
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

// Built once, on first use. dataGroupSetting compares its key argument with this path to learn
// that the date lies one map deeper, inside the scan info.
const QString& scanDateKeyPath() {
    static const QString path =
        db::QVItemAttributeKey::keyPath({db::ItemKey::scanInfoKey, db::ItemKey::scanInfoCreateDateKey});
    return path;
}

} // namespace

const QColor& QVHContentRecords::ItemBtnFocusColor() {
    static const QColor color = QColor::fromRgbF(115 / 255.0f, 187 / 255.0f, 217 / 255.0f, 1.0f);
    return color;
}

QString QVHContentRecords::dayKey(const QDateTime& date) {
    // The C locale keeps the digits and the layout the same whatever the user's language; the day
    // itself is the local one.
    static const QLocale posix(QLocale::C);
    return posix.toString(date.toLocalTime().date(), QStringLiteral("yyyy-MM-dd"));
}

// Packs the local calendar day into one number: year 2024, month 3, day 5 gives 20240305. Integer
// order is therefore calendar order, which dataGroupSetting relies on when it sorts. The rounding
// matters before 1970: -1 ms becomes second -1, where plain division would give 0.
qint64 QVHContentRecords::dayNumber(const QDateTime& date) {
    const qint64 ms = date.toMSecsSinceEpoch();
    // Whole seconds rounded down, so that the last millisecond before midnight stays on its day.
    const time_t seconds = time_t(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
    std::tm local{};
    if (localtime_r(&seconds, &local))
        return qint64(local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    // Qt converts the date when localtime_r fails, and the result has the same number form.
    const QDate day = date.toLocalTime().date();
    return qint64(day.year()) * 10000 + day.month() * 100 + day.day();
}

// Returns a reference to the one shared function, so assigning through it changes how later
// getFilePath calls resolve bookmarks. An empty function is allowed there and counts as no result.
std::function<std::optional<QString>(const QString&)>& QVHContentRecords::bookmarkResolver() {
    static std::function<std::optional<QString>(const QString&)> resolver = [](const QString& path) {
        return getFileFromBookmark(path);
    };
    return resolver;
}

// Replaceable in the same way as the bookmark resolver. The default reads the stored history anew
// at each call, and sortDataSource takes an unset provider as no history.
std::function<QVariant()>& QVHContentRecords::openHistoryProvider() {
    static std::function<QVariant()> provider = [] {
        return qv::Defaults::standard()->value(QLatin1String(ContentRecordKey::openFileHistorys));
    };
    return provider;
}

// A stored full path wins, and the bookmark is then not resolved. A bookmark that resolves to
// nothing or to an empty text yields no path.
std::optional<QString> QVHContentRecords::getFilePath(const QVariantMap& data) {
    if (auto path = stringOf(data, db::ItemKey::Text::fullPathKey)) return path;
    if (auto bookmark = stringOf(data, db::ItemKey::Text::bookmarkPathKey)) {
        const auto& resolve = bookmarkResolver();
        if (auto resolved = resolve ? resolve(*bookmark) : std::nullopt; resolved && !resolved->isEmpty())
            return resolved;
    }
    return std::nullopt;
}

// A collection gives one path for each page that has one, so the result can be shorter than its
// page list, or empty; the record's own path is not used instead. Other records give one path or
// none.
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
        // Records without an id are left out of the index but still counted, so the stored
        // positions match the grouped list. The item comes first in the path, then the section.
        for (qsizetype i = 0; i < group.size(); ++i) {
            const QVariantMap record = group[i].toMap();
            if (auto id = values::objectIdOf(record)) index.insert(*id, FileInfo{record, QVHIndexPath{i, s}});
        }
    }
    return index;
}

// Makes one section per local day, the days running in the asked direction and the records of a
// day keeping their source order. Records without a usable date form the last section in both
// directions. If placeOf is given, its slot n receives the section and item of source record n.
QVHGroupedList QVHContentRecords::dataGroupSetting(const QVariantList& groupDataSource, const QString& by,
                                                   bool isAscending, std::vector<QVHGroupPlace>* placeOf) {
    // Done before the early returns, so that a reused vector ends with exactly one slot per source
    // record.
    if (placeOf) placeOf->assign(size_t(groupDataSource.size()), QVHGroupPlace{});
    if (groupDataSource.isEmpty()) return {};
    if (groupDataSource.size() == 1 || by == QLatin1String(db::ItemKey::Text::titleKey)) {
        if (placeOf)
            for (qsizetype i = 0; i < groupDataSource.size(); ++i)
                (*placeOf)[size_t(i)] = {0, qint32(i)};
        return {groupDataSource};
    }

    // The day of each record's date, read in place; the local day's bounds are kept, so that only a
    // date outside the last one met is converted again.
    const bool byScanDate = by == scanDateKeyPath();
    static const QString scanInfoKey = QLatin1String(db::ItemKey::Text::scanInfoKey);
    static const QString createDateKey = QLatin1String(db::ItemKey::Text::scanInfoCreateDateKey);
    // Equal bounds hold no date, so the first date met is converted.
    time_t dayStart = 0, dayEnd = 0;
    qint64 dayKey = 0;
    const auto dayOf = [&](const QVariant& entry) -> std::optional<qint64> {
        // Declared outside the choice below because the record pointer may refer to it until the
        // lambda returns.
        QVariantMap converted;
        const QVariantMap* record = entry.typeId() == QMetaType::QVariantMap
                                        ? static_cast<const QVariantMap*>(entry.constData())
                                        : &(converted = entry.toMap());
        const QString* key = &by;
        // The scan date lies in a nested map, so both the map and the key to search are switched.
        // If that map is missing or of another type, the record is undated.
        if (byScanDate) {
            const auto info = record->constFind(scanInfoKey);
            if (info == record->constEnd() || info->typeId() != QMetaType::QVariantMap) return std::nullopt;
            record = static_cast<const QVariantMap*>(info->constData());
            key = &createDateKey;
        }
        const auto value = record->constFind(*key);
        // The value must be stored as a QDateTime; a date held as text is not parsed and counts as
        // undated.
        if (value == record->constEnd() || value->typeId() != QMetaType::QDateTime) return std::nullopt;
        const QDateTime& date = *static_cast<const QDateTime*>(value->constData());
        if (!date.isValid()) return std::nullopt;
        const qint64 ms = date.toMSecsSinceEpoch();
        const time_t seconds = time_t(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
        // The end is excluded, so midnight belongs to the day it begins.
        if (seconds >= dayStart && seconds < dayEnd) return dayKey;
        dayKey = dayNumber(date);
        std::tm local{};
        // Emptied first, so that after a failed conversion the next date is converted again
        // instead of meeting old bounds.
        dayStart = dayEnd = 0;
        if (localtime_r(&seconds, &local)) {
            std::tm start{};
            start.tm_year = local.tm_year;
            start.tm_mon = local.tm_mon;
            start.tm_mday = local.tm_mday;
            // With -1, mktime works out daylight saving for each midnight itself, so days of 23 or
            // 25 hours get true bounds.
            start.tm_isdst = -1;
            std::tm end = start;
            // A day past the month's end, such as 32, is carried into the next month by mktime.
            ++end.tm_mday;
            const time_t from = std::mktime(&start), to = std::mktime(&end);
            // Only bounds that hold the date itself are kept.
            if (from != time_t(-1) && to != time_t(-1) && from <= seconds && seconds < to) {
                dayStart = from;
                dayEnd = to;
            }
        }
        return dayKey;
    };

    QList<std::pair<qint64, QVariantList>> days;
    QHash<qint64, qsizetype> dayAt;
    qsizetype last = -1;
    QVariantList undated;
    for (qsizetype i = 0; i < groupDataSource.size(); ++i) {
        const QVariant& entry = groupDataSource[i];
        if (i + kReadAheadFar < groupDataSource.size()) askForRecord(groupDataSource[i + kReadAheadFar]);
        if (i + kReadAheadNear < groupDataSource.size()) askForEntries(groupDataSource[i + kReadAheadNear]);
        const auto day = dayOf(entry);
        if (!day) {
            // The undated group's place is known once the days are counted.
            if (placeOf) (*placeOf)[size_t(i)] = {-1, qint32(undated.size())};
            undated << entry;
            continue;
        }
        // A run of records from one day reuses the last group without a hash lookup. The positions
        // in dayAt stay valid during the loop because days is only appended to until the sort.
        if (last < 0 || days[last].first != *day) {
            const auto known = dayAt.constFind(*day);
            if (known != dayAt.constEnd()) {
                last = *known;
            } else {
                last = days.size();
                dayAt.insert(*day, last);
                days.append(std::pair(*day, QVariantList()));
            }
        }
        // For now the section is the day's place of arrival.
        if (placeOf) (*placeOf)[size_t(i)] = {qint32(last), qint32(days[last].second.size())};
        // The place above took its item number from the size before this append, so the order of
        // the two matters.
        days[last].second.append(entry);
    }
    // Each day number occurs once, so an unstable sort cannot change the result.
    std::sort(days.begin(), days.end(), [&](const auto& a, const auto& b) {
        return isAscending ? a.first < b.first : a.first > b.first;
    });
    if (placeOf) {
        // Maps a day's place of arrival to its sorted section; dayAt still holds the arrival
        // places. Records of day 5, no date, day 7, day 5, sorted descending: day 5 arrived as 0
        // and day 7 as 1, so sectionOf is {1, 0} and the places become {1,0}, {2,0}, {0,0}, {1,1}.
        std::vector<qint32> sectionOf(size_t(days.size()));
        for (qsizetype s = 0; s < days.size(); ++s)
            sectionOf[size_t(dayAt.value(days[s].first))] = qint32(s);
        for (QVHGroupPlace& place : *placeOf)
            place.section = place.section < 0 ? qint32(days.size()) : sectionOf[size_t(place.section)];
    }

    QVHGroupedList groups;
    groups.reserve(days.size() + 1);
    for (auto& day : days)
        groups << std::move(day.second);
    if (!undated.isEmpty()) groups << undated;
    return groups;
}

// Rebuilds the list from the history when the key is the open date. Contents the history does not
// name are left out, so an empty history list gives an empty result. For another key, or a history
// that is not a list made wholly of maps, the list comes back unchanged.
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
        // The date is set in a copy, so the caller's records keep their own values.
        QVariantMap copy = found->data;
        copy.insert(QLatin1String(ContentRecordKey::openFileDate), *date);
        // Entries A, B, A lead through [A] and [B, A] to [A, B].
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

namespace {

// Two texts are the same characters (compared as views, which test for equality only).
bool sameText(const QString& a, const QString& b) {
    return QStringView(a) == QStringView(b);
}

// The value a variant holds, read where it lies (the caller knows its type).
template <typename T> const T& held(const QVariant& value) {
    // Nothing is checked or converted: T must be exactly the stored type, which bothHold
    // establishes for the callers below.
    return *static_cast<const T*>(value.constData());
}

template <typename T> bool bothHold(const QVariant& u, const QVariant& v) {
    return plist::holds<T>(u) && plist::holds<T>(v);
}

// Entries under one key hold the same value: texts, and the whole numbers and flags of a record's
// most values when both hold the same type, compared directly; the rest as QVariant's ==.
bool sameEntry(const QVariant& u, const QVariant& v) {
    if (bothHold<QString>(u, v)) return sameText(held<QString>(u), held<QString>(v));
    if (bothHold<int>(u, v)) return held<int>(u) == held<int>(v);
    if (bothHold<bool>(u, v)) return held<bool>(u) == held<bool>(v);
    if (bothHold<qlonglong>(u, v)) return held<qlonglong>(u) == held<qlonglong>(v);
    // QVariant may find different number types equal, such as int 1 and qlonglong 1.
    return u == v;
}

} // namespace

bool QVHContentRecords::compareRecords(const QVariant& a, const QVariant& b) {
    if (a.typeId() != QMetaType::QVariantMap || b.typeId() != QMetaType::QVariantMap) return a == b;
    // Both records' entries are asked from memory at once, rather than one after the other.
    askForEntries(a);
    askForEntries(b);
    return compareEntries(*static_cast<const QVariantMap*>(a.constData()),
                          *static_cast<const QVariantMap*>(b.constData()), nullptr,
                          nullptr) == QVHRecordChange::same;
}

// Classifies the difference between two records. When id or group names a key, otherValues means
// those values are unchanged and something else differs, while keptValues means one of them failed
// its stricter test.
QVHRecordChange QVHContentRecords::compareEntries(const QVariantMap& x, const QVariantMap& y,
                                                  const QString* id, const QString* group) {
    // As QVariantMap's ==, the keys in their order; once a value differs, only the kept ones are read.
    if (x.size() != y.size()) return QVHRecordChange::otherKeys;
    const bool kept = id || group;
    // The starting values decide for keys the maps lack: a missing id counts as not kept, a
    // missing group key as kept.
    bool same = true, idKept = false, groupKept = true;
    for (auto i = x.cbegin(), j = y.cbegin(); i != x.cend(); ++i, ++j) {
        const QString& key = i.key();
        if (!sameText(key, j.key())) return QVHRecordChange::otherKeys;
        const QVariant &u = i.value(), &v = j.value();
        if (id && sameText(key, *id)) {
            idKept = bothHold<QString>(u, v) && sameText(held<QString>(u), held<QString>(v));
            if (same && !idKept) same = sameEntry(u, v);
        } else if (group && sameText(key, *group)) {
            // The types must match too, so int 1 against qlonglong 1 is not kept, although it
            // leaves the records the same if nothing else differs.
            groupKept = u.typeId() == v.typeId() && u == v;
            if (same && !groupKept) same = sameEntry(u, v);
        } else if (same && !sameEntry(u, v)) {
            // With no kept keys there is nothing more to learn, so a later difference in keys goes
            // unseen. Otherwise the walk goes on to the end.
            if (!kept) return QVHRecordChange::otherValues;
            same = false;
        }
    }
    if (same) return QVHRecordChange::same;
    return (!id || idKept) && groupKept ? QVHRecordChange::otherValues : QVHRecordChange::keptValues;
}

bool QVHContentRecords::sameContents(const QVariantList& a, const QVariantList& b) {
    if (a.size() != b.size()) return false;
    // Lists that share one buffer, as implicitly shared copies do, need no reading.
    if (a.constData() == b.constData()) return true;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameRecord(a[i], b[i])) return false;
    return true;
}

// Turns a flat position into an item and section. With groups of 3, 0 and 2 records, index 3
// passes the first two groups and gives item 0 of section 2. Indexes below zero or past the last
// record give a default path.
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

// The reverse: item 0 of section 2 in groups of 3, 0 and 2 gives 3 + 0 + 0 = 3. The item is added
// without a check against its group's size.
qint64 QVHContentRecords::indexPathToIndex(const QVHIndexPath& indexPath, const QVHGroupedList& dataSource) {
    qint64 before = 0;
    for (qsizetype g = 0; g < indexPath.section && g < dataSource.size(); ++g)
        before += dataSource[g].size();
    return before + indexPath.item;
}

QImage QVHContentRecords::createCircularProgressImage(double progress, const QSize& size, double lineWidth,
                                                      const QColor& lineColor, const QColor& bgColor) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before drawing.
    image.fill(Qt::transparent);
    if (size.isEmpty()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the line lies outside the circle, so the radius is reduced to keep it inside the image:
    // 20 by 20 with a line of 4 gives radius 8, and the stroke reaches 10.
    const double radius = (std::min(size.width(), size.height()) - lineWidth) / 2.0;
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(QPen(bgColor, lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    const double done = std::clamp(progress, 0.0, 1.0);
    // Progress 0.25 gives a span of -1440, a quarter turn from the top to three o'clock. At 0 only
    // the background ring remains.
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
