/*
 * Turns the service's records into JSON and back, and checks plain integers before they become
 * enum values. One key table drives both directions of the scan settings: decode walks it to fill
 * the optional values, and encode walks it again to write those that are set. File records are
 * built from a path on disk, and the result records nest them for the reply to the page. Nothing
 * here keeps state between calls.
 */
#include "Records.h"

#include "WebSDKLog.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace qv::websdk {

namespace {

struct FieldKeys {
    const char* json;
    const char* plist;
};
// Indexed by ScanProperty::Field, so the rows must stay in the enum's order; a missing row would
// still compile and leave null keys. The second key cannot be derived from the first:
// "paperdeskew" pairs with "PaperDeskew".
constexpr FieldKeys kKeys[ScanProperty::kFieldCount] = {
    {"continueScan", "ContinueScan"},
    {"continueScanReturnPath", "ContinueScanReturnPath"},
    {"multiFeedControl", "MultiFeedControl"},
    {"paperProtection", "PaperProtection"},
    {"paperSize", "PaperSize"},
    {"searchableLang", "SearchableLang"},
    {"format", "Format"},
    {"searchable", "Searchable"},
    {"blankPageSkip", "BlankPageSkip"},
    {"colorMode", "ColorMode"},
    {"deskew", "Deskew"},
    {"reduceBleedThrough", "ReduceBleedThrough"},
    {"rotation", "Rotation"},
    {"scanMode", "ScanMode"},
    {"scanningSide", "ScanningSide"},
    {"scanType", "ScanType"},
    {"compression", "Compression"},
    {"longPage", "LongPage"},
    {"paperdeskew", "PaperDeskew"},
    {"quvindraAI", "QuvindraAI"},
};

// Digits with an optional sign, nothing else, within range.
std::optional<qint64> decimalInteger(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    qsizetype i = (text.at(0) == u'+' || text.at(0) == u'-') ? 1 : 0;
    // A lone sign has no digits and is refused.
    if (i == text.size()) return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text.at(j) < u'0' || text.at(j) > u'9') return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits alone do not bound the value; toLongLong reports a number too large for 64 bits here.
    if (!ok) return std::nullopt;
    return value;
}

std::optional<qint64> memberInteger(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Refuses fractions and values a qint64 cannot hold, since casting those would be
        // undefined. The upper bound is exclusive because it is 2^63, one more than the largest
        // qint64. So 3.0 gives 3, 3.5 gives none, and the text "3" is handled below.
        if (std::trunc(d) != d || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
            return std::nullopt;
        return qint64(d);
    }
    if (value.isString()) return decimalInteger(value.toString());
    return std::nullopt;
}

} // namespace

std::optional<QV_SDK_RESTAPI> restApiFromInt(qint64 value) {
    // Lists each enumerator by hand, so a new one must be added here too. Composed codes such as
    // 397 are not enumerators and give none.
    switch (value) {
    case 0:
    case -3:
    case -5:
    case 2:
    case 3:
    case 4:
    case 101:
    case 100:
    case 200:
    case 300:
    case 400:
        return QV_SDK_RESTAPI(int(value));
    default:
        return std::nullopt;
    }
}

int pushPropertyCode(QV_SDK_RETURN_VALUE value) {
    // Expects a failure: Success would come out as 192. ErrorBusy shares 101 with ErrorGetLock,
    // while ErrorWriteFile gives 192 + 4 = 196.
    const int v = int(value);
    if (v == 1) return 101;
    return 192 + v; // 2 .. 7 -> 194 .. 199
}

std::optional<ConfirmStatus> confirmStatusFromInt(qint64 value) {
    // The bounds follow the first and last enumerator and must move with them; the values between
    // have no gaps.
    if (value < 0 || value > 4) return std::nullopt;
    return ConfirmStatus(int(value));
}

std::optional<HandleScanResult> handleScanResultFromInt(qint64 value) {
    if (value < 0 || value > 8) return std::nullopt;
    return HandleScanResult(int(value));
}

const char* ScanProperty::jsonKey(Field f) {
    return kKeys[f].json;
}
const char* ScanProperty::plistKey(Field f) {
    return kKeys[f].plist;
}

std::optional<ScanProperty> ScanProperty::decode(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    ScanProperty property;
    // Keys outside the table are ignored, and a member of the wrong type leaves its field empty
    // without failing the rest.
    for (int f = 0; f < kFieldCount; ++f) {
        const QJsonValue member = object.value(QLatin1String(kKeys[f].json));
        if (member.isUndefined() || member.isNull()) continue;
        property.values[f] = memberInteger(member);
    }
    return property;
}

QJsonObject ScanProperty::encode() const {
    QJsonObject object;
    for (int f = 0; f < kFieldCount; ++f)
        if (values[f]) object.insert(QLatin1String(kKeys[f].json), double(*values[f]));
    return object;
}

ScanFileInfo ScanFileInfo::make(qint64 fileId, const QString& filepath) {
    ScanFileInfo info;
    info.fileId = fileId;
    info.filepath = filepath;
    info.fileName = QFileInfo(filepath).fileName();
    // The digest is taken in pieces, never by reading the whole file.
    const std::optional<QString> digest = sha256OfFile(filepath);
    // The name is already set, so an unreadable file still yields a usable record; digest and size
    // are filled in together or not at all.
    if (!digest) return info;
    const QFileInfo attributes(filepath);
    if (!attributes.exists()) return info;
    info.fileSha256 = *digest;
    info.fileSize = quint64(std::max<qint64>(0, attributes.size()));
    return info;
}

QJsonObject ScanFileInfo::encode() const {
    return {{"fileId", double(fileId)},
            {"fileName", fileName},
            {"fileSha256", fileSha256},
            {"fileSize", double(fileSize)}};
}

std::optional<ScanFileInfo> ScanFileInfo::decode(const QJsonObject& object) {
    const QJsonValue id = object.value("fileId"), name = object.value("fileName"),
                     digest = object.value("fileSha256"), size = object.value("fileSize");
    // All four members must be present with the right type. The path is not among them, so a
    // decoded record has an empty filepath.
    if (!id.isDouble() || !name.isString() || !digest.isString() || !size.isDouble()) return std::nullopt;
    ScanFileInfo info;
    info.fileId = qint64(id.toDouble());
    info.fileName = name.toString();
    info.fileSha256 = digest.toString();
    info.fileSize = quint64(size.toDouble());
    return info;
}

QByteArray ScanResult::toJson() const {
    QJsonArray files;
    for (const ScanFileInfo& info : data)
        files.append(info.encode());
    return QJsonDocument(QJsonObject{{"code", code}, {"data", files}}).toJson(QJsonDocument::Compact);
}

QByteArray ConnectResult::toJson() const {
    return QJsonDocument(QJsonObject{{"code", int(code)}, {"sessionid", sessionid}, {"keyword", keyword}})
        .toJson(QJsonDocument::Compact);
}

} // namespace qv::websdk
