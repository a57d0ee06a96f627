/*
 * Decodes receipts and their page images from JSON objects into structs of optional fields, and
 * encodes receipts again. Both decoders go through objectOf for the size and syntax tests and then
 * through the typed readers, where one value of the wrong kind rejects the whole object. The
 * receipt's methods are generated from the field list in the header, while the image's fields are
 * read one by one.
 */
#include "Entity/QVHCReceiptEntity.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace qv::reg {

namespace {

// The one entry to the parser for both kinds of object. An empty text is no valid JSON and gives
// none, as does an array at the root.
std::optional<QJsonObject> objectOf(const QString& text, qsizetype cap) {
    const QByteArray bytes = text.toUtf8();
    // The cap applies to the UTF-8 bytes. The way back to text must give the same string, which
    // fails when it holds half a surrogate pair, since the conversion replaces it.
    if (bytes.size() > cap || QString::fromUtf8(bytes) != text) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// A field of the object: absent or null leaves it empty; false for a value of the wrong kind.
bool readInt(const QJsonObject& o, const char* key, std::optional<int32_t>& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return true;
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // Tested before the cast, as converting a double beyond 32 bits is undefined. -2147483648
    // still passes; 2147483648 and 1.5 don't.
    if (d != std::trunc(d) || d < double(INT32_MIN) || d > double(INT32_MAX)) return false;
    out = int32_t(d);
    return true;
}

// Takes fractions, which a skew angle needs and readInt would refuse.
bool readReal(const QJsonObject& o, const char* key, std::optional<double>& out) {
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

std::optional<QVHCReceiptEntity> QVHCReceiptEntity::newInstance(const std::optional<QString>& jsonString) {
    if (!jsonString) return std::nullopt;
    const auto o = objectOf(*jsonString, kMaxJsonBytes);
    if (!o) return std::nullopt;
    QVHCReceiptEntity e;
    bool ok = true;
// Key and member share the macro's name, so the header's spelling is the spelling in the JSON.
// Once ok is false, the remaining fields aren't read.
#define QVHC_READ_INT(name) ok = ok && readInt(*o, #name, e.name);
#define QVHC_READ_TEXT(name) ok = ok && readText(*o, #name, e.name);
    QVHC_RECEIPT_FIELDS(QVHC_READ_INT, QVHC_READ_TEXT)
#undef QVHC_READ_INT
#undef QVHC_READ_TEXT
    if (!ok) return std::nullopt;
    return e;
}

QString QVHCReceiptEntity::encode() const {
    QJsonObject o;
#define QVHC_WRITE(name)                                                                                     \
    if (name) o.insert(QLatin1String(#name), *name);
    // One macro serves integers and texts, since both are optionals whose value QJsonObject can
    // take. Fields that aren't set produce no key.
    QVHC_RECEIPT_FIELDS(QVHC_WRITE, QVHC_WRITE)
#undef QVHC_WRITE
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

int QVHCReceiptEntity::presentCount() const {
    int n = 0;
// Counts set fields whatever they hold, so an integer 0 adds one.
#define QVHC_COUNT(name) n += name ? 1 : 0;
    QVHC_RECEIPT_FIELDS(QVHC_COUNT, QVHC_COUNT)
#undef QVHC_COUNT
    return n;
}

// Shares the receipt's size cap. Reading stops at the first value of the wrong kind, and the
// partly filled struct is dropped. A field added to the struct must be added to this condition as
// well, or it stays empty.
std::optional<QVHCReceiptImageEntity> QVHCReceiptImageEntity::newInstance(const QString& jsonString) {
    const auto o = objectOf(jsonString, QVHCReceiptEntity::kMaxJsonBytes);
    if (!o) return std::nullopt;
    QVHCReceiptImageEntity e;
    if (!readInt(*o, "ImageID", e.ImageID) || !readInt(*o, "ReceiptID", e.ReceiptID) ||
        !readInt(*o, "DeleteTarget", e.DeleteTarget) || !readInt(*o, "PageNumber", e.PageNumber) ||
        !readInt(*o, "RotateType", e.RotateType) || !readReal(*o, "SkewAngle", e.SkewAngle) ||
        !readText(*o, "ImageFile", e.ImageFile))
        return std::nullopt;
    return e;
}

} // namespace qv::reg
