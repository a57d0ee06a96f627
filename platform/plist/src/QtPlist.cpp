/*
 * Converts property lists between bytes, files and QVariant trees, with the Value tree as the
 * general form in between. Files, XML output and keyed records go through that tree. Binary data
 * first tries a direct route, BinaryVariantWriter or BinaryReader; either may give up midway by
 * returning false, and the work then starts afresh on the general route, so giving up costs time
 * but not a result. The number helpers at the end and both encoding routes rest on numberKind, so
 * moving a type to another group changes stored bytes and bridging alike.
 */
#include "qv/plist/QtPlist.h"
#include "qv/plist/Archive.h"

#include "BinaryCheck.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace qv::plist {

namespace {

// Callers may pass a null pointer when they don't want the message.
void setError(QString* error, const QString& message) {
    if (error) *error = message;
}

// Rounds towards negative infinity, where C++ division rounds towards zero. For -1500 / 1000 the
// quotient is -1 with a remainder and unlike signs, so the result becomes -2; without this step,
// times before 1970 would round to a later millisecond and times after it to an earlier one.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The numeric types of a variant, grouped as number bridging and the plist conversion treat them.
enum class NumberKind { None, Bool, Real, Signed, Unsigned };

// UInt and the small character types count as Signed because their values fit a signed 64-bit
// integer. ULong and ULongLong stay apart since their upper half doesn't fit. Strings are never
// numbers here, even if they hold digits.
NumberKind numberKind(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return NumberKind::Bool;
    case QMetaType::Float:
    case QMetaType::Double:
        return NumberKind::Real;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return NumberKind::Unsigned;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return NumberKind::Signed;
    default:
        return NumberKind::None;
    }
}

// An unsigned variant as a signed 64-bit integer, or nothing when it is too large for one.
std::optional<qint64> unsignedAsInt64(const QVariant& v) {
    // The comparison is made while still unsigned; after the cast a value such as 2^63 would
    // already look negative.
    const qulonglong u = v.toULongLong();
    if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) return std::nullopt;
    return static_cast<qint64>(u);
}

// Recurses through lists, maps and hashes, and assigns out only once the whole value has
// converted, so a failure deep down leaves the caller's value as it was. The where text grows on
// the way down: starting from "/", a bad second element of the list under key "a" is reported at
// "//a[1]".
bool fromVariantAt(const QVariant& v, const QString& where, int depth, Value& out, QString& error) {
    // The root has depth 0, so 513 levels pass. BinaryVariantWriter::count uses the same limit,
    // and the two must stay equal for both routes to accept the same trees.
    if (depth > 512) {
        error = QStringLiteral("nesting too deep at %1").arg(where);
        return false;
    }
    if (!v.isValid()) {
        error = QStringLiteral("invalid value at %1").arg(where);
        return false;
    }
    // Numbers are settled before the other types, so the second switch needs no numeric cases.
    switch (numberKind(v)) {
    case NumberKind::Bool:
        out = Value(v.toBool());
        return true;
    case NumberKind::Signed:
        out = Value(static_cast<int64_t>(v.toLongLong()));
        return true;
    case NumberKind::Unsigned:
        out = Value::unsignedInteger(static_cast<uint64_t>(v.toULongLong()));
        return true;
    case NumberKind::Real:
        out = Value(v.toDouble());
        return true;
    case NumberKind::None:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        out = Value(v.toString().toStdString());
        return true;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        out = Value(Bytes(reinterpret_cast<const uint8_t*>(b.constData()),
                          reinterpret_cast<const uint8_t*>(b.constData()) + b.size()));
        return true;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // A plain date becomes midnight UTC, which keeps the stored instant independent of the
        // machine's time zone.
        const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay(Qt::UTC) : v.toDateTime();
        if (!dt.isValid()) {
            error = QStringLiteral("invalid date at %1").arg(where);
            return false;
        }
        // Qt gives milliseconds and Date holds microseconds, so the last three decimal digits are
        // zero.
        out = Value(Date{static_cast<int64_t>(dt.toMSecsSinceEpoch()) * 1000});
        return true;
    }
    case QMetaType::QStringList: {
        Array arr;
        for (const QString& s : v.toStringList())
            arr.emplace_back(s.toStdString());
        out = Value(std::move(arr));
        return true;
    }
    case QMetaType::QVariantList: {
        Array arr;
        const QVariantList list = v.toList();
        arr.reserve(static_cast<size_t>(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i) {
            Value item;
            if (!fromVariantAt(list[i], where + QStringLiteral("[%1]").arg(i), depth + 1, item, error))
                return false;
            arr.push_back(std::move(item));
        }
        out = Value(std::move(arr));
        return true;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        Dict dict;
        // Shared by the map and hash branches, whose iterators differ in type. If two keys come
        // out as the same UTF-8 text, the later value replaces the earlier one.
        auto add = [&](const QString& key, const QVariant& item) {
            Value val;
            if (!fromVariantAt(item, where + QLatin1Char('/') + key, depth + 1, val, error)) return false;
            dict.insert_or_assign(key.toStdString(), std::move(val));
            return true;
        };
        if (v.typeId() == QMetaType::QVariantMap) {
            const QVariantMap m = v.toMap();
            for (auto it = m.cbegin(); it != m.cend(); ++it)
                if (!add(it.key(), it.value())) return false;
        } else {
            const QVariantHash h = v.toHash();
            for (auto it = h.cbegin(); it != h.cend(); ++it)
                if (!add(it.key(), it.value())) return false;
        }
        out = Value(std::move(dict));
        return true;
    }
    default:
        error = QStringLiteral("unsupported type %1 at %2").arg(QString::fromLatin1(v.typeName()), where);
        return false;
    }
}

} // namespace

// The accessors are dereferenced without a check because type() has already chosen the matching
// case. A round trip doesn't keep every Qt type: a QStringList returns as a QVariantList, a
// QVariantHash as a QVariantMap, a QDate as a QDateTime and a float as a double.
QVariant toVariant(const Value& value) {
    switch (value.type()) {
    case Type::Bool:
        return QVariant(*value.asBool());
    case Type::Integer:
        // asInteger is empty for an integer above the signed range, and the value is then returned
        // as qulonglong rather than wrapped to a negative number.
        if (const std::optional<int64_t> i = value.asInteger()) return QVariant(static_cast<qint64>(*i));
        return QVariant(static_cast<qulonglong>(*value.asUnsigned()));
    case Type::Real:
        return QVariant(*value.asReal());
    case Type::String:
        return QVariant(QString::fromStdString(*value.asString()));
    case Type::Data: {
        const Bytes& b = *value.asData();
        return QVariant(
            QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())));
    }
    case Type::Date:
        // Microseconds are dropped towards the past: -1 microsecond becomes -1 millisecond, not 0.
        return QVariant(QDateTime::fromMSecsSinceEpoch(floorDiv(value.asDate()->unixMicros, 1000), Qt::UTC));
    case Type::Array: {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(value.asArray()->size()));
        for (const Value& item : *value.asArray())
            list.append(toVariant(item));
        return list;
    }
    case Type::Dict: {
        QVariantMap map;
        for (const auto& [key, item] : *value.asDict())
            map.insert(QString::fromStdString(key), toVariant(item));
        return map;
    }
    }
    return {};
}

// Collects the message in a local string because fromVariantAt needs a reference while the
// caller's pointer may be null. On success the caller's string isn't touched.
std::optional<Value> fromVariant(const QVariant& variant, QString* error) {
    Value out;
    QString why;
    if (!fromVariantAt(variant, QStringLiteral("/"), 0, out, why)) {
        setError(error, why);
        return std::nullopt;
    }
    return out;
}

// An invalid QVariant marks failure; the message tells the reason if a string was passed.
QVariant readPlist(const QString& path, QString* error) {
    std::string why;
    const std::optional<Value> v = readFile(path.toStdString(), &why);
    if (!v) {
        setError(error, QString::fromStdString(why));
        return {};
    }
    return toVariant(*v);
}

bool writePlist(const QString& path, const QVariant& value, Format format, QString* error) {
    // The conversion comes before any file access, so a variant that can't be converted leaves an
    // existing file alone. fromVariant has then already set the error.
    const std::optional<Value> v = fromVariant(value, error);
    if (!v) return false;
    std::string why;
    if (!writeFile(path.toStdString(), *v, format, &why)) {
        setError(error, QString::fromStdString(why));
        return false;
    }
    return true;
}

// ---- Binary lists written straight from variants

namespace {

// The binary form of the core's writer, written from the variants without the value tree in
// between and byte for byte the same: strings shared through a table, containers after their
// members, dictionaries in the order of their keys' UTF-8 bytes. It writes the variants a reply is
// made of (booleans, numbers, strings, data, dates, lists, string lists and maps) and gives up on
// anything else (hashes, other types, strings with a NUL or an unpaired surrogate, keys beyond
// U+D7FF, whose UTF-16 order is not their UTF-8 order, invalid or unrepresentable dates, nesting
// too deep), which the general writer then writes or refuses with its message.
class BinaryVariantWriter {
public:
    // Runs two passes: count measures the tree, then add emits it. Call it once per writer, since
    // offsets_ and strings_ keep their entries afterwards. The out parameter changes only on
    // success.
    bool write(const QVariant& root, QByteArray& out) {
        uint64_t upper = 0;
        if (!count(root, 0, upper)) return false;
        // The reference width has to be fixed before the first container is written. The count may
        // exceed the real number of objects, because repeated strings are counted each time: a map
        // from "a" to "a" counts 3 but makes 2.
        refWidth_ = widthFor(upper);
        body_ = QByteArrayLiteral("bplist00");
        uint64_t top = 0;
        if (!add(root, top)) return false;
        // The offset table begins where the objects end, so this position is larger than any
        // object's offset and its width is enough for them all.
        const uint64_t tableAt = uint64_t(body_.size());
        const unsigned offsetWidth = widthFor(tableAt);
        for (const uint64_t o : offsets_)
            putUint(o, offsetWidth);
        // The trailer is 32 bytes: six zeros, the two widths, then object count, top object and
        // table position as 8-byte numbers. BinaryReader::read picks them up at the same places.
        body_.append(6, '\0');
        body_.append(char(offsetWidth));
        body_.append(char(refWidth_));
        putUint(offsets_.size(), 8);
        putUint(top, 8);
        putUint(tableAt, 8);
        out = std::move(body_);
        return true;
    }

private:
    static unsigned widthFor(uint64_t n) {
        return n <= 0xff ? 1 : n <= 0xffff ? 2 : n <= 0xffffffffull ? 4 : 8;
    }
    // The objects the value makes at most, and whether every part of it is written here.
    static bool count(const QVariant& v, int depth, uint64_t& n) {
        // This is the depth guard for add as well, which recurses without a check of its own.
        if (depth > 512) return false;
        ++n;
        switch (v.typeId()) {
        case QMetaType::QVariantList:
            // Reading through constData avoids a conversion and is valid only because typeId has
            // just matched this exact type. The same holds for the other casts of this kind in the
            // class.
            for (const QVariant& e : *static_cast<const QVariantList*>(v.constData()))
                if (!count(e, depth + 1, n)) return false;
            return true;
        case QMetaType::QVariantMap: {
            const auto& m = *static_cast<const QVariantMap*>(v.constData());
            for (auto it = m.cbegin(); it != m.cend(); ++it) {
                // QMap iterates in UTF-16 order, which matches UTF-8 order only below the
                // surrogates. U+1F600 starts with unit D83D and sorts before U+FFFD, yet its UTF-8
                // starts with F0 and sorts after EF.
                for (const QChar c : it.key())
                    if (c.unicode() >= 0xD800) return false;
                ++n;
                if (!count(it.value(), depth + 1, n)) return false;
            }
            return true;
        }
        case QMetaType::QStringList:
            n += uint64_t(static_cast<const QStringList*>(v.constData())->size());
            return true;
        // Everything else counts as one object, even a type that can't be written; add refuses
        // that one later.
        default:
            return true;
        }
    }
    // Writes the most significant byte first, so 0x0102 in two bytes becomes 01 02.
    void putUint(uint64_t v, unsigned width) {
        for (int i = int(width) - 1; i >= 0; --i)
            body_.append(char((v >> (8 * i)) & 0xff));
    }
    void putMarker(unsigned type, uint64_t count) {
        // The low four bits hold counts up to 14, as the value 15 announces a separate integer
        // with the count. An ASCII string of 20 characters therefore starts with 5F 10 14, and one
        // of 15 with 5F 10 0F.
        if (count < 15) {
            body_.append(char((type << 4) | count));
            return;
        }
        body_.append(char((type << 4) | 0xf));
        putInteger(count);
    }
    // Picks the narrowest of 1, 2, 4 or 8 bytes, and the marker's low bits hold the base-2
    // logarithm of that width. 200 becomes 10 C8. A negative number arrives as a huge unsigned one
    // and so takes all 8 bytes, which is the width at which the reader sees a sign.
    void putInteger(uint64_t v) {
        const unsigned width = v <= 0xff ? 1 : v <= 0xffff ? 2 : v <= 0xffffffffull ? 4 : 8;
        body_.append(char(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3)));
        putUint(v, width);
    }
    void putDouble(unsigned char marker, double d) {
        uint64_t bits = 0;
        // Copies the bit pattern, not the numeric value, so that putUint can emit the double in
        // big-endian order on any host.
        std::memcpy(&bits, &d, sizeof bits);
        body_.append(char(marker));
        putUint(bits, 8);
    }
    // Registers the next object at the current end of the body and returns its number. Call it
    // after the members have been added and directly before the object's marker, or the recorded
    // offset would point at something else.
    uint64_t begin() {
        offsets_.push_back(uint64_t(body_.size()));
        return offsets_.size() - 1;
    }
    // Keys and string values share one table, so a text used as both is written once.
    bool addString(const QString& s, uint64_t& index) {
        if (const auto it = strings_.constFind(s); it != strings_.cend()) {
            index = it.value();
            return true;
        }
        bool ascii = true;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t u = s[i].unicode();
            if (u == 0) return false;
            if (u >= 0x80) ascii = false;
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (i + 1 == s.size() || !s[i + 1].isLowSurrogate()) return false;
                // Skips the low half of a valid pair; otherwise the next round would take it for
                // an unpaired surrogate and give up.
                ++i;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                return false;
            }
        }
        index = begin();
        strings_.insert(s, index);
        if (ascii) {
            putMarker(0x5, uint64_t(s.size()));
            body_.append(s.toLatin1());
            return true;
        }
        // The length counts UTF-16 units, not characters: one emoji outside the basic plane has
        // length 2 and takes 4 bytes.
        putMarker(0x6, uint64_t(s.size()));
        for (const QChar c : s)
            putUint(c.unicode(), 2);
        return true;
    }
    // Writes a value with its members first and returns its object number in index. A false result
    // can leave half-written objects in body_, so the writer has to be dropped then.
    bool add(const QVariant& v, uint64_t& index) {
        switch (numberKind(v)) {
        case NumberKind::Bool:
            index = begin();
            body_.append(v.toBool() ? '\x09' : '\x08');
            return true;
        case NumberKind::Signed:
            index = begin();
            putInteger(static_cast<uint64_t>(v.toLongLong()));
            return true;
        case NumberKind::Unsigned: {
            index = begin();
            const qulonglong u = v.toULongLong();
            // An 8-byte integer with its top bit set would read back as negative, so larger values
            // take the 16-byte form with a zero upper half. 2^63 becomes 14, eight zero bytes,
            // then 80 and seven zero bytes.
            if (u <= static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
                putInteger(u);
            } else {
                body_.append('\x14');
                putUint(0, 8);
                putUint(u, 8);
            }
            return true;
        }
        case NumberKind::Real:
            index = begin();
            putDouble(0x23, v.toDouble());
            return true;
        case NumberKind::None:
            break;
        }
        switch (v.typeId()) {
        case QMetaType::QString:
            return addString(*static_cast<const QString*>(v.constData()), index);
        case QMetaType::QByteArray: {
            const auto& b = *static_cast<const QByteArray*>(v.constData());
            index = begin();
            putMarker(0x4, uint64_t(b.size()));
            body_.append(b);
            return true;
        }
        case QMetaType::QDateTime:
        case QMetaType::QDate: {
            const QDateTime dt =
                v.typeId() == QMetaType::QDate ? v.toDate().startOfDay(Qt::UTC) : v.toDateTime();
            if (!dt.isValid()) return false;
            const Date d{static_cast<int64_t>(dt.toMSecsSinceEpoch()) * 1000};
            // Checked before the time is split and written, so an instant outside the range goes
            // to the general route.
            if (!d.representable()) return false;
            const detail::ReferenceTime t = detail::referenceTimeOf(d.unixMicros);
            index = begin();
            // Whole seconds and the fraction are joined in one double: 1 second and 500000
            // microseconds give 1.5.
            putDouble(0x33, static_cast<double>(t.seconds) + static_cast<double>(t.micros) / 1000000.0);
            return true;
        }
        case QMetaType::QStringList: {
            const auto& list = *static_cast<const QStringList*>(v.constData());
            // The members' numbers are collected first, because the array itself can only begin
            // once its last member is complete.
            std::vector<uint64_t> refs(size_t(list.size()));
            for (qsizetype i = 0; i < list.size(); ++i)
                if (!addString(list[i], refs[size_t(i)])) return false;
            return addArray(refs, index);
        }
        case QMetaType::QVariantList: {
            const auto& list = *static_cast<const QVariantList*>(v.constData());
            std::vector<uint64_t> refs(size_t(list.size()));
            for (qsizetype i = 0; i < list.size(); ++i)
                if (!add(list[i], refs[size_t(i)])) return false;
            return addArray(refs, index);
        }
        case QMetaType::QVariantMap: {
            const auto& m = *static_cast<const QVariantMap*>(v.constData());
            // Key and value objects alternate in the body, but the dictionary lists all key
            // references before all value references, hence the two vectors.
            std::vector<uint64_t> keys, values;
            keys.reserve(size_t(m.size()));
            values.reserve(size_t(m.size()));
            for (auto it = m.cbegin(); it != m.cend(); ++it) {
                uint64_t k = 0, e = 0;
                if (!addString(it.key(), k) || !add(it.value(), e)) return false;
                keys.push_back(k);
                values.push_back(e);
            }
            index = begin();
            putMarker(0xd, keys.size());
            for (const uint64_t r : keys)
                putUint(r, refWidth_);
            for (const uint64_t r : values)
                putUint(r, refWidth_);
            return true;
        }
        default:
            return false;
        }
    }
    bool addArray(const std::vector<uint64_t>& refs, uint64_t& index) {
        index = begin();
        putMarker(0xa, refs.size());
        for (const uint64_t r : refs)
            putUint(r, refWidth_);
        return true;
    }

    QByteArray body_;
    // Indexed by object number, with each object's byte position in body_; written out as the
    // offset table.
    std::vector<uint64_t> offsets_;
    // Maps a text already written to its object number.
    QHash<QString, uint64_t> strings_;
    unsigned refWidth_ = 1;
};

} // namespace

// No message is returned, only ok. An empty result means failure on the general route, as
// serialize then had nothing to give or the variant couldn't be converted.
QByteArray toPlistData(const QVariant& value, Format format, bool* ok) {
    if (format == Format::Binary) {
        QByteArray out;
        if (BinaryVariantWriter().write(value, out)) {
            if (ok) *ok = true;
            return out;
        }
    }
    const std::optional<Value> v = fromVariant(value);
    std::string bytes;
    if (v) bytes = serialize(*v, format);
    if (ok) *ok = !bytes.empty();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// ---- Binary lists read straight into variants

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the reference date of property-list dates.
constexpr double kReferenceOffset = 978307200.0;

// The general parser: every form, and the refusals with their messages.
QVariant parsedPlistData(const QByteArray& data, QString* error) {
    std::string why;
    const std::optional<Value> v = parse(data.constData(), static_cast<size_t>(data.size()), &why);
    if (!v) {
        setError(error, QString::fromStdString(why));
        return {};
    }
    return toVariant(*v);
}

// A checked binary list read object by object into variants, without the general parser's two
// trees in between: a reply of ten thousand records is otherwise mostly allocation. It reads the
// forms writers commonly make (booleans, integers of 1 to 8 bytes, 8-byte reals, representable
// dates, data, ASCII and UTF-16 strings without surrogates, arrays and dictionaries with string
// keys) and gives up on anything else (sets, identifiers, 16-byte integers, 4-byte reals, other
// strings, dates out of range, what the general parser refuses), which the general parser then
// reads, so that every list reads as it always has and every refusal keeps its message.
class BinaryReader {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader, and they must have
    // passed checkBinaryPlist before read is called.
    BinaryReader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

    // False when the list holds something this reader leaves to the general parser.
    bool read(QVariant& out) {
        // The subtraction and the table sizes below rely on the earlier check; without it a short
        // input or a wild object count would reach them.
        const size_t t = size_ - 32;
        offsetWidth_ = data_[t + 6];
        refWidth_ = data_[t + 7];
        const uint64_t count = be(t + 8, 8), top = be(t + 16, 8);
        tableAt_ = be(t + 24, 8);
        offsets_.resize(count);
        for (uint64_t i = 0; i < count; ++i)
            offsets_[i] = be(tableAt_ + i * offsetWidth_, offsetWidth_);
        keys_.resize(count);
        keyRead_.assign(count, false);
        // Decoding starts at the top object and follows references, so objects nothing refers to
        // aren't decoded.
        return object(top, out);
    }

private:
    // The structure (trailer, offset table, container references, string extents, depth and
    // size) has been checked; the extents of the other objects are checked here.
    uint64_t be(uint64_t at, unsigned width) const {
        uint64_t v = 0;
        for (unsigned i = 0; i < width; ++i)
            v = (v << 8) | data_[at + i];
        return v;
    }
    // Tells whether a range ends before the offset table. The length is compared with the space
    // left instead of being added to the position, because that sum could wrap around for a huge
    // length.
    bool fits(uint64_t at, uint64_t bytes) const { return at <= tableAt_ && bytes <= tableAt_ - at; }

    // The length of an object and where its payload starts.
    bool extent(uint64_t at, uint64_t& n, uint64_t& pos) const {
        // Lengths below 15 sit in the marker itself. For 5F 10 14 at position 8, the nibble is 15,
        // the next byte announces a one-byte integer, n becomes 20 and the payload starts at 11.
        // The payload's own extent is left to the caller.
        n = data_[at] & 0x0F;
        pos = at + 1;
        if (n != 0x0F) return true;
        if (!fits(pos, 1)) return false;
        const unsigned marker = data_[pos];
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3) return false;
        const unsigned width = 1u << (marker & 0x0F);
        if (!fits(pos + 1, width)) return false;
        n = be(pos + 1, width);
        pos += 1 + width;
        return true;
    }

    bool string(uint64_t at, QString& out) const {
        uint64_t n = 0, pos = 0;
        if (!extent(at, n, pos)) return false;
        switch (data_[at] >> 4) {
        case 0x5: {
            if (!fits(pos, n)) return false;
            for (uint64_t i = 0; i < n; ++i)
                if (data_[pos + i] >= 0x80) return false;
            out = QString::fromLatin1(reinterpret_cast<const char*>(data_ + pos), qsizetype(n));
            return true;
        }
        case 0x6: {
            // The first test keeps n * 2 from overflowing before fits sees it.
            if (n > tableAt_ / 2 || !fits(pos, n * 2)) return false;
            out.resize(qsizetype(n));
            QChar* units = out.data();
            for (uint64_t i = 0; i < n; ++i) {
                const char16_t unit = char16_t((data_[pos + 2 * i] << 8) | data_[pos + 2 * i + 1]);
                if (unit >= 0xD800 && unit <= 0xDFFF) return false;
                units[i] = QChar(unit);
            }
            return true;
        }
        default:
            return false;
        }
    }

    // Keys are mostly one object used by every record: read once, shared after.
    bool key(uint64_t index, QString& out) {
        // The flag is separate because an empty string is a possible key and couldn't tell "read"
        // from "not read yet". Later uses share the same QString data.
        if (!keyRead_[index]) {
            if (!string(offsets_[index], keys_[index])) return false;
            keyRead_[index] = true;
        }
        out = keys_[index];
        return true;
    }

    bool object(uint64_t index, QVariant& out) {
        const uint64_t at = offsets_[index];
        const unsigned marker = data_[at];
        switch (marker >> 4) {
        case 0x0:
            if (marker != 0x08 && marker != 0x09) return false;
            out = QVariant(marker == 0x09);
            return true;
        case 0x1: {
            const unsigned widthLog = marker & 0x0F;
            if (widthLog > 3 || !fits(at + 1, 1u << widthLog)) return false;
            // Integers of 1, 2 and 4 bytes are unsigned and the 8-byte form is two's complement: a
            // single FF gives 255, eight of them give -1.
            out = QVariant(static_cast<qint64>(be(at + 1, 1u << widthLog)));
            return true;
        }
        case 0x2: {
            if (marker != 0x23 || !fits(at + 1, 8)) return false;
            const uint64_t bits = be(at + 1, 8);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            out = QVariant(d);
            return true;
        }
        case 0x3: {
            if (marker != 0x33 || !fits(at + 1, 8)) return false;
            const uint64_t bits = be(at + 1, 8);
            double secs;
            std::memcpy(&secs, &bits, sizeof secs);
            if (!std::isfinite(secs)) return false;
            // Moves the value from the 2001 to the 1970 epoch and rounds to whole microseconds,
            // which absorbs the error of the floating-point sum. A stored 0 becomes
            // 978307200000000.
            const double micros = std::round((secs + kReferenceOffset) * 1e6);
            // The size test must come first, as casting a double outside the range of int64_t is
            // undefined.
            if (std::fabs(micros) > 1e18 || !Date{static_cast<int64_t>(micros)}.representable()) return false;
            // Floors like toVariant does, so both routes give the same millisecond: -500
            // microseconds become -1 millisecond.
            out = QVariant(
                QDateTime::fromMSecsSinceEpoch(floorDiv(static_cast<int64_t>(micros), 1000), Qt::UTC));
            return true;
        }
        case 0x4: {
            uint64_t n = 0, pos = 0;
            if (!extent(at, n, pos) || !fits(pos, n)) return false;
            out = QVariant(QByteArray(reinterpret_cast<const char*>(data_ + pos), qsizetype(n)));
            return true;
        }
        case 0x5:
        case 0x6: {
            QString text;
            if (!string(at, text)) return false;
            out = QVariant(std::move(text));
            return true;
        }
        // The references aren't tested with fits here because the structural check has covered
        // them.
        case 0xA: {
            uint64_t n = 0, pos = 0;
            if (!extent(at, n, pos)) return false;
            QVariantList list;
            list.reserve(qsizetype(n));
            for (uint64_t i = 0; i < n; ++i) {
                QVariant item;
                if (!object(be(pos + i * refWidth_, refWidth_), item)) return false;
                list.append(std::move(item));
            }
            out = QVariant(std::move(list));
            return true;
        }
        case 0xD: {
            uint64_t n = 0, pos = 0;
            if (!extent(at, n, pos)) return false;
            QVariantMap map;
            for (uint64_t i = 0; i < n; ++i) {
                QString k;
                QVariant item;
                // The n key references come first, then the n value references. With n = 3 and
                // 2-byte references, the value for key 1 is read at pos + 8. A repeated key keeps
                // its last value.
                if (!key(be(pos + i * refWidth_, refWidth_), k) ||
                    !object(be(pos + (n + i) * refWidth_, refWidth_), item))
                    return false;
                map.insert(k, std::move(item));
            }
            out = QVariant(std::move(map));
            return true;
        }
        default:
            return false;
        }
    }

    const unsigned char* data_;
    size_t size_;
    unsigned offsetWidth_ = 0, refWidth_ = 0;
    // Also the end of the object area, and so the limit that fits measures against.
    uint64_t tableAt_ = 0;
    std::vector<uint64_t> offsets_;
    std::vector<QString> keys_;
    // Runs parallel to keys_, both indexed by object number.
    std::vector<bool> keyRead_;
};

} // namespace

QVariant fromPlistData(const QByteArray& data, QString* error) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const size_t size = static_cast<size_t>(data.size());
    std::string unsound;
    // The order matters: the size test keeps memcmp inside the data, and the reader runs only
    // after the structure has been checked. The text in unsound is dropped, since the general
    // parser words the refusal itself.
    if (size >= 8 && size <= std::numeric_limits<uint32_t>::max() && std::memcmp(bytes, "bplist00", 8) == 0 &&
        detail::checkBinaryPlist(bytes, size, unsound)) {
        QVariant out;
        if (BinaryReader(bytes, size).read(out)) return out;
    }
    return parsedPlistData(data, error);
}

// Booleans count as numbers here; variantIsPlainNumber leaves them out.
bool variantIsNumber(const QVariant& value) {
    return numberKind(value) != NumberKind::None;
}

bool variantIsPlainNumber(const QVariant& value) {
    const NumberKind kind = numberKind(value);
    return kind != NumberKind::None && kind != NumberKind::Bool;
}

bool variantIsInteger(const QVariant& value) {
    const NumberKind kind = numberKind(value);
    return kind == NumberKind::Signed || kind == NumberKind::Unsigned;
}

// Any nonzero number is true, including 0.5, a negative integer and NaN. Text such as "true" isn't
// interpreted and gives nothing.
std::optional<bool> variantAsBool(const QVariant& value) {
    switch (numberKind(value)) {
    case NumberKind::Bool:
        return value.toBool();
    case NumberKind::Real:
        return value.toDouble() != 0.0;
    case NumberKind::Signed:
    case NumberKind::Unsigned:
        return value.toULongLong() != 0;
    case NumberKind::None:
        break;
    }
    return std::nullopt;
}

std::optional<qint64> variantAsInteger(const QVariant& value) {
    switch (numberKind(value)) {
    case NumberKind::Bool:
        return value.toBool() ? 1 : 0;
    case NumberKind::Real: {
        const double d = value.toDouble();
        // The limits are -2^63, which is allowed, and 2^63, which isn't: the largest qint64 has no
        // exact double, so the upper test is made against the next power of two. Within them the
        // cast cuts towards zero, so -2.7 becomes -2.
        if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    case NumberKind::Unsigned:
        return unsignedAsInt64(value);
    case NumberKind::Signed:
        return value.toLongLong();
    case NumberKind::None:
        break;
    }
    return std::nullopt;
}

std::optional<double> variantAsReal(const QVariant& value) {
    switch (numberKind(value)) {
    case NumberKind::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case NumberKind::Real:
        return value.toDouble();
    case NumberKind::Unsigned:
        // Integers beyond 2^53 may lose their last digits: 9007199254740993 becomes
        // 9007199254740992.
        return static_cast<double>(value.toULongLong());
    case NumberKind::Signed:
        return static_cast<double>(value.toLongLong());
    case NumberKind::None:
        break;
    }
    return std::nullopt;
}

// ---- Keyed archives

namespace {
// Writer and reader of records share these names; changing one makes records archived earlier
// unreadable.
const char* const kTypeKey = "type";
const char* const kRecordKey = "record";
} // namespace

// Wraps the record in a dictionary beside its type tag. An empty array is returned if the tag is
// empty or some part of the record can't be converted, so callers have to test for it.
QByteArray archiveRecord(const QString& typeTag, const QVariantMap& dictForm) {
    const std::optional<Value> record = fromVariant(dictForm);
    if (!record || typeTag.isEmpty()) return {};
    Value root;
    root.set(kTypeKey, Value(typeTag.toStdString()));
    root.set(kRecordKey, *record);
    const std::string bytes = serialize(root, Format::Binary);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::optional<QVariantMap> unarchiveRecord(const QByteArray& data, const QStringList& allowedTypes,
                                           QString* typeTagOut) {
    const std::optional<Value> root = parse(data.constData(), static_cast<size_t>(data.size()));
    if (!root) return std::nullopt;
    const Value* type = root->find(kTypeKey);
    const Value* record = root->find(kRecordKey);
    // Both entries must be present and of the right type, or the data isn't taken as a record and
    // typeTagOut stays as it was.
    if (!type || !type->asString() || !record || !record->isDict()) return std::nullopt;
    const QString tag = QString::fromStdString(*type->asString());
    // Set before the type is tested, so that a caller can name the type that was refused. An empty
    // list of allowed types refuses every record.
    if (typeTagOut) *typeTagOut = tag;
    if (!allowedTypes.contains(tag)) return std::nullopt;
    return toVariant(*record).toMap();
}

} // namespace qv::plist
