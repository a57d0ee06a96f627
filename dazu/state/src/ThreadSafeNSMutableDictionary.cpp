// The keyed archive of the navigation trees' items: a binary property list whose record holds the
// entries under the archive key. Values a property list cannot hold travel as small dictionaries
// tagged with their class, and decoding builds only the classes of its allow-list.
#include "dazu/state/ThreadSafeNSMutableDictionary.h"

#include "qv/plist/Archive.h"

#include <QColor>
#include <QDateTime>

namespace qv::dazu {

namespace {

// Marks a dictionary that stands for an object. The key is reserved: encoding refuses a plain
// dictionary that contains it, so decoding can rely on its presence alone.
constexpr char kClassKey[] = "$qvclass";
constexpr char kColorClass[] = "NSColor";
constexpr char kColorComponents[] = "rgba";
// Bounds the recursion when encoding and decoding. Items are held by shared pointer, so one could
// contain itself; the bound turns that endless descent into a failure. While encoding, a plain
// list or map costs one level and a nested item two, since encodeNode() and encodeEntries() each
// add one.
constexpr int kMaxDepth = 256;

// The archived form of one value; none for a value no archive can hold.
std::optional<QVariant> encodeValue(const QVariant& v, int depth);

std::optional<QVariantMap> encodeEntries(const QVariantMap& entries, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    QVariantMap out;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const auto value = encodeValue(it.value(), depth + 1);
        // One value that fails makes the whole archive fail, so entries are not lost silently from
        // a partial result.
        if (!value) return std::nullopt;
        out.insert(it.key(), *value);
    }
    return out;
}

// Wraps an item as {class key: archive type, real dictionary key: its entries}, the shape
// decodeNode() unpacks. A null item fails the encoding.
std::optional<QVariant> encodeNode(const SidebarNode& node, int depth) {
    if (!node) return std::nullopt;
    const auto entries = encodeEntries(node->dictionary(), depth + 1);
    if (!entries) return std::nullopt;
    return QVariantMap{{QLatin1String(kClassKey), QLatin1String(ThreadSafeNSMutableDictionary::kArchiveType)},
                       {QLatin1String(ThreadSafeNSMutableDictionary::kRealDictionary), *entries}};
}

std::optional<QVariant> encodeValue(const QVariant& v, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    // Items and item lists are tested first because they are custom types: the plain list and map
    // branches below would miss them, and they would leave unchanged through the last return.
    if (const auto node = asNode(v)) return encodeNode(*node, depth);
    if (const auto nodes = asNodeList(v)) {
        QVariantList out;
        for (const SidebarNode& n : *nodes) {
            const auto e = encodeNode(n, depth);
            if (!e) return std::nullopt;
            out << *e;
        }
        return out;
    }
    if (v.metaType() == QMetaType::fromType<QColor>()) {
        // Converted to RGB first, so a colour specified as HSV, for example, also yields these
        // components. Opaque red is stored as 1, 0, 0, 1.
        const QColor c = v.value<QColor>().toRgb();
        return QVariantMap{
            {QLatin1String(kClassKey), QLatin1String(kColorClass)},
            {QLatin1String(kColorComponents), QVariantList{c.redF(), c.greenF(), c.blueF(), c.alphaF()}}};
    }
    if (v.typeId() == QMetaType::QVariantList) {
        QVariantList out;
        for (const QVariant& e : v.toList()) {
            const auto encoded = encodeValue(e, depth + 1);
            if (!encoded) return std::nullopt;
            out << *encoded;
        }
        return out;
    }
    if (v.typeId() == QMetaType::QVariantMap) {
        const QVariantMap m = v.toMap();
        // A plain dictionary that carries the class key would read back as an object.
        if (m.contains(QLatin1String(kClassKey))) return std::nullopt;
        const auto entries = encodeEntries(m, depth);
        if (!entries) return std::nullopt;
        return *entries;
    }
    // Other values, such as strings and numbers, pass through unchanged to plist::archiveRecord().
    return v;
}

std::optional<QVariant> decodeValue(const QVariant& v, int depth);

std::optional<QVariantMap> decodeEntries(const QVariantMap& entries, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    QVariantMap out;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const auto value = decodeValue(it.value(), depth + 1);
        if (!value) return std::nullopt;
        out.insert(it.key(), *value);
    }
    return out;
}

// Rebuilds one item from its wrapper. It does not look at the class tag, so the caller must have
// checked it. A missing or non-map inner dictionary gives null, as does any entry that cannot be
// decoded.
SidebarNode decodeNode(const QVariantMap& m, int depth) {
    const QVariant inner = m.value(QLatin1String(ThreadSafeNSMutableDictionary::kRealDictionary));
    if (inner.typeId() != QMetaType::QVariantMap) return nullptr;
    const auto entries = decodeEntries(inner.toMap(), depth + 1);
    if (!entries) return nullptr;
    return std::make_shared<ThreadSafeNSMutableDictionary>(*entries);
}

std::optional<QVariant> decodeValue(const QVariant& v, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    if (v.typeId() == QMetaType::QVariantList) {
        const QVariantList list = v.toList();
        // A list whose every element is an archived item is a list of items.
        bool allNodes = !list.isEmpty();
        // Each element must be a map tagged with the archive type. An empty list fails the test at
        // the start, so it comes back as a plain empty list.
        for (const QVariant& e : list)
            allNodes = allNodes && e.typeId() == QMetaType::QVariantMap &&
                       e.toMap().value(QLatin1String(kClassKey)).toString() ==
                           QLatin1String(ThreadSafeNSMutableDictionary::kArchiveType);
        if (allNodes) {
            SidebarNodeList nodes;
            for (const QVariant& e : list) {
                SidebarNode n = decodeNode(e.toMap(), depth + 1);
                if (!n) return std::nullopt;
                nodes << n;
            }
            return nodeListVariant(nodes);
        }
        // In a mixed list the elements are decoded one by one, so a tagged item among strings
        // still becomes an item, but the list stays a plain one.
        QVariantList out;
        for (const QVariant& e : list) {
            const auto decoded = decodeValue(e, depth + 1);
            if (!decoded) return std::nullopt;
            out << *decoded;
        }
        return out;
    }
    if (v.typeId() != QMetaType::QVariantMap) return v;
    const QVariantMap m = v.toMap();
    const QVariant cls = m.value(QLatin1String(kClassKey));
    // No class key means an ordinary dictionary, whose values may still hold tagged objects
    // further down.
    if (!cls.isValid()) {
        const auto entries = decodeEntries(m, depth);
        if (!entries) return std::nullopt;
        return *entries;
    }
    if (cls.toString() == QLatin1String(ThreadSafeNSMutableDictionary::kArchiveType)) {
        SidebarNode n = decodeNode(m, depth);
        if (!n) return std::nullopt;
        return nodeVariant(n);
    }
    if (cls.toString() == QLatin1String(kColorClass)) {
        const QVariantList c = m.value(QLatin1String(kColorComponents)).toList();
        // A colour needs exactly four components; any other count fails the whole decoding, and
        // this also covers a missing list, which reads as empty.
        if (c.size() != 4) return std::nullopt;
        return QVariant::fromValue(
            QColor::fromRgbF(c[0].toFloat(), c[1].toFloat(), c[2].toFloat(), c[3].toFloat()));
    }
    // A class tag other than the two above is refused instead of being returned as a plain map,
    // and the failure travels up to initWithCoder().
    return std::nullopt;
}

} // namespace

// Returns an empty byte array if any value in the tree cannot be encoded. The outermost item is
// not wrapped by encodeNode(); archiveRecord() receives its type and entries directly.
QByteArray ThreadSafeNSMutableDictionary::encode() const {
    const auto entries = encodeEntries(dictionary(), 0);
    if (!entries) return {};
    return plist::archiveRecord(QLatin1String(kArchiveType), {{QLatin1String(kRealDictionary), *entries}});
}

std::shared_ptr<ThreadSafeNSMutableDictionary>
ThreadSafeNSMutableDictionary::initWithCoder(const QByteArray& archive) {
    // The root's class is limited to the archive type by this list, which is why decodeNode() can
    // take the record without checking a tag. An unreadable archive and a failed decoding both
    // give null.
    const auto record = plist::unarchiveRecord(archive, {QLatin1String(kArchiveType)});
    if (!record) return nullptr;
    return decodeNode(*record, 0);
}

} // namespace qv::dazu
