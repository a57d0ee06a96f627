#pragma once

// The content-record half of the shared command layer behind every content list of the home
// application (the commands' half is QVHFileListCommonCtl of the state layer): content records (the
// store's attribute dictionaries of one content each), their file paths, the index by object id, the day
// groups and the recently-opened order the lists show, positions in grouped lists, and the badge
// drawn on contents being synchronised. Static operations only; main thread.

#include "dazu/state/ListDelta.h"
#include "qv/plist/VariantKind.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace qv::dazu {

// How a record stands against another, compared entry by entry once.
enum class QVHRecordChange {
    // Equal.
    same,
    // The same keys; values differ, none of the kept ones (the id, a text in both, and the value
    // that groups the record).
    otherValues,
    // The same keys; a kept value differs (or the id is missing or not a text in both).
    keptValues,
    // Not the same keys.
    otherKeys,
};

// Error codes of the local content layer.
inline constexpr quint32 QVHCE_LOCAL_GET_FILE_FAILED = 4;
inline constexpr quint32 QVHCE_LOCAL_FILE_TYPE_ERROR = 5;

// Keys of content records read here that are not store attributes.
namespace ContentRecordKey {
// Put on copies by the recently-opened order: the date the content was last opened.
inline constexpr char openFileDate[] = "openFileDate";
// The open history in the user defaults and its entries' keys.
inline constexpr char openFileHistorys[] = "openFileHistorys";
inline constexpr char objectId[] = "objectId";
} // namespace ContentRecordKey

// A content record's "fileType" of a JPEG collection.
inline constexpr qint64 kFileTypeJpegCollection = 3;

// A place in a grouped list: the item inside its group and the group. Invalid (-1, -1) where there
// is no place.
struct QVHIndexPath {
    qint64 item = -1;
    qint64 section = -1;
    bool isValid() const { return item >= 0 && section >= 0; }
    bool operator==(const QVHIndexPath&) const = default;
};

// Where a record of a flat list stands in the groups made of it.
struct QVHGroupPlace {
    qint32 section = -1;
    qint32 item = -1;
};

// One content with its place in a grouped list.
struct FileInfo {
    QVariantMap data;
    QVHIndexPath indexPath;
    bool operator==(const FileInfo&) const = default;
};

// A list of groups of content records; a list that is not grouped is one group.
using QVHGroupedList = QList<QVariantList>;
// Object id → the content and its place.
using QVHContentIndex = QHash<QString, FileInfo>;

class QVHContentRecords {
public:
    QVHContentRecords() = delete;

    // The highlight colour of item buttons under the pointer.
    static const QColor& ItemBtnFocusColor();
    // "yyyy-MM-dd" of a date in the local time zone.
    static QString dayKey(const QDateTime& date);
    // The same local day as one integer, year × 10000 + month × 100 + day: the day keys of the
    // grouping, which order like the texts and cost no formatting.
    static qint64 dayNumber(const QDateTime& date);

    // The file of a content or page record: its "fullPath" when that is a string (whether or not the
    // file is there), else the target of its "bookmarkPath" bookmark file, else none.
    static std::optional<QString> getFilePath(const QVariantMap& data);
    // The files of a content: every page's of a JPEG collection with a "documents" list (in page
    // order, those without one left out), else the content's own (one or none).
    static QStringList getSelectedContentPath(const QVariantMap& arrContent);
    // The index of a grouped list by object id; a later record of an id replaces an earlier one;
    // records without an id are left out.
    static QVHContentIndex arrUIdataToObjDic(const QVHGroupedList& arrUIdata);
    // Day groups by the date under `key` (or the scan date for the key path "scanInfo.createDate"):
    // groups by day, in day order ascending or reversed descending, records inside a group in their
    // order of arrival, undated records as the last group. "title" and lists of one record give one
    // group; an empty list none. `placeOf`, when given, gets the place of each record, by its position
    // in the list.
    static QVHGroupedList dataGroupSetting(const QVariantList& groupDataSource, const QString& by,
                                           bool isAscending, std::vector<QVHGroupPlace>* placeOf = nullptr);
    // With the key "openFileDate": the contents of the open history, newest first, each a copy with
    // its "openFileDate"; a content opened several times comes once, with its newest date. Any other
    // key, an empty list or no history: the list unchanged.
    static QVariantList sortDataSource(const QVariantList& sortData, const QString& by, bool isAscending);
    // A flat position as (item, section); invalid for a negative position, past the end of the list
    // or for a list without groups.
    static QVHIndexPath indexToIndexPath(qint64 index, const QVHGroupedList& dataSource);
    // The flat position of (item, section): the sizes of the groups before the section plus the item.
    static qint64 indexPathToIndex(const QVHIndexPath& indexPath, const QVHGroupedList& dataSource);
    // The synchronisation badge: a ring in `bgColor` and the done part in `lineColor`, starting at the
    // top and growing clockwise.
    static QImage createCircularProgressImage(double progress, const QSize& size, double lineWidth,
                                              const QColor& lineColor, const QColor& bgColor);

    // Two content lists hold equal records in the same order; records that share their data are
    // equal without a look inside.
    static bool sameContents(const QVariantList& a, const QVariantList& b);
    static bool sameRecord(const QVariant& a, const QVariant& b) {
        // Told here without a call: most records of a list compared with the one before share it.
        return sharesData(a, b) || compareRecords(a, b);
    }
    // Two dictionaries compared once: equal as sameRecord() tells, else whether the entries under `id`
    // and `group` (either may be left out; a group value missing from both is kept) stayed. Any
    // difference of the keys is told as otherKeys, before the values are known.
    static QVHRecordChange compareEntries(const QVariantMap& now, const QVariantMap& was, const QString* id,
                                          const QString* group);
    // Both are dictionaries sharing their data (equal, told without reading it).
    static bool sharesData(const QVariant& a, const QVariant& b) {
        // Both holding the dictionary's own description is told without a call, which a pass over a
        // long list pays for every record.
        const QtPrivate::QMetaTypeInterface* dictionary = QMetaType::fromType<QVariantMap>().iface();
        const bool both =
            (a.data_ptr().typeInterface() == dictionary && b.data_ptr().typeInterface() == dictionary) ||
            (plist::isDictionary(a) && plist::isDictionary(b));
        return both && static_cast<const QVariantMap*>(a.constData())
                           ->isSharedWith(*static_cast<const QVariantMap*>(b.constData()));
    }

    // Resolves a bookmark file to its target (the document paths' resolution by default).
    static std::function<std::optional<QString>(const QString&)>& bookmarkResolver();
    // The open history (the standard user defaults' "openFileHistorys" by default).
    static std::function<QVariant()>& openHistoryProvider();

private:
    // sameRecord() for records that do not share their data.
    static bool compareRecords(const QVariant& a, const QVariant& b);
};

} // namespace qv::dazu
