/*
 * Turns the JSON text of a business card into a struct of optional fields and back. The field
 * lists in the header drive all three methods: each defines a small macro, applies it to the lists
 * and drops it again, so a field added to a list is read, written and counted without further
 * code. Decoding is all or nothing, as one value of the wrong kind rejects the whole card.
 */
#include "Entity/QVHCNomiroEntity.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace qv::reg {

namespace {

// A field of the object: absent or null leaves it empty; false for a value of the wrong kind.
bool readInt(const QJsonObject& o, const char* key, std::optional<int32_t>& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // JSON numbers arrive as doubles, so fraction and range are tested before the cast, which is
    // undefined for values out of range. 3.0 is accepted; 3.5 and 2147483648 are not.
    if (d != std::trunc(d) || d < double(INT32_MIN) || d > double(INT32_MAX)) return false;
    out = int32_t(d);
    return true;
}

// Unlike readInt, keeps fractions of a second.
bool readDate(const QJsonObject& o, const char* key, std::optional<double>& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isDouble()) return false;
    out = v.toDouble();
    return true;
}

bool readText(const QJsonObject& o, const char* key, std::optional<QString>& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

} // namespace

std::optional<QVHCNomiroEntity> QVHCNomiroEntity::newInstance(const std::optional<QString>& jsonString) {
    if (!jsonString) return std::nullopt;
    const QByteArray bytes = jsonString->toUtf8();
    // The cap counts UTF-8 bytes, not characters: 400000 characters of three bytes make 1200000
    // and are refused. Decoding the bytes again finds text that UTF-8 can't carry, such as half a
    // surrogate pair.
    if (bytes.size() > kMaxJsonBytes || QString::fromUtf8(bytes) != *jsonString) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    QVHCNomiroEntity e;
    bool ok = true;
// The macro's name serves as JSON key and as member, so renaming a member changes the format.
// After the first failure, ok stops further reads.
#define QVHC_READ_INT(name) ok = ok && readInt(o, #name, e.name);
#define QVHC_READ_DATE(name) ok = ok && readDate(o, #name, e.name);
#define QVHC_READ_TEXT(name) ok = ok && readText(o, #name, e.name);
    QVHC_NOMIRO_INTEGERS(QVHC_READ_INT)
    QVHC_NOMIRO_DATES(QVHC_READ_DATE)
    QVHC_NOMIRO_TEXTS(QVHC_READ_TEXT)
#undef QVHC_READ_INT
#undef QVHC_READ_DATE
#undef QVHC_READ_TEXT
    if (!ok) return std::nullopt;
    return e;
}

// Empty fields are left out rather than written as null; newInstance reads both the same way.
QString QVHCNomiroEntity::encode() const {
    QJsonObject o;
#define QVHC_WRITE(name)                                                                                     \
    if (name) o.insert(QLatin1String(#name), *name);
    QVHC_NOMIRO_INTEGERS(QVHC_WRITE)
    QVHC_NOMIRO_DATES(QVHC_WRITE)
    QVHC_NOMIRO_TEXTS(QVHC_WRITE)
#undef QVHC_WRITE
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

int QVHCNomiroEntity::presentCount() const {
    int n = 0;
// Tests whether the field is set, not its value, so 0 and an empty text count.
#define QVHC_COUNT(name) n += name ? 1 : 0;
    QVHC_NOMIRO_INTEGERS(QVHC_COUNT)
    QVHC_NOMIRO_DATES(QVHC_COUNT)
    QVHC_NOMIRO_TEXTS(QVHC_COUNT)
#undef QVHC_COUNT
    return n;
}

} // namespace qv::reg
