/*
 * Turns a recognition entry into a keyed dictionary and back, so that it can be handed over as
 * plain values. toTaskEntry writes the keys that fromTaskEntry reads, so a key or type word
 * changed on one side must change on the other too. Reading is lenient: apart from the content's
 * id, a missing or unusable value falls back to a default instead of failing the entry.
 */
#include "OCRInfo.h"

#include "qv/plist/QtPlist.h"

namespace qv::reg {

namespace {

// Both directions of the name conversion search this one table, so a source added here is written
// and read alike.
constexpr std::pair<OCRSource, const char*> kSources[] = {{OCRSource::Unknow, "Unknow"},
                                                          {OCRSource::FromScan, "FromScan"},
                                                          {OCRSource::FromImport, "FromImport"},
                                                          {OCRSource::FromEdit, "FromEdit"},
                                                          {OCRSource::FromTypeChange, "FromTypeChange"},
                                                          {OCRSource::FromUserFolder, "FromUserFolder"}};

bool flag(const QVariantMap& m, const char* key) {
    return qv::plist::variantAsBool(m.value(QLatin1String(key))).value_or(false);
}

// A missing key and a stored 0 both give 0; a caller that must tell them apart has to check for
// the key first.
int64_t integer(const QVariantMap& m, const char* key) {
    return qv::plist::variantAsInteger(m.value(QLatin1String(key))).value_or(0);
}

// Only a real string counts, so a number is not turned into text. An empty string is returned as a
// value, not as none.
std::optional<QString> text(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

} // namespace

QString ocrSourceName(OCRSource source) {
    for (const auto& [s, name] : kSources)
        if (s == source) return QLatin1String(name);
    // A source without a row in the table is written as "Unknow" and so reads back as
    // OCRSource::Unknow.
    return QStringLiteral("Unknow");
}

std::optional<OCRSource> ocrSourceFromName(const QString& name) {
    for (const auto& [s, n] : kSources)
        if (name == QLatin1String(n)) return s;
    return std::nullopt;
}

// The words must match the comparisons in fromTaskEntry exactly. Any number other than 2, 3 or 4
// gives "Doc", which is also what an unknown word reads back as.
QString taskEntryContentType(int64_t contentType) {
    switch (contentType) {
    case 2:
        return QStringLiteral("Card");
    case 3:
        return QStringLiteral("recepit");
    case 4:
        return QStringLiteral("Photo");
    default:
        return QStringLiteral("Doc");
    }
}

std::shared_ptr<OCRInfo> OCRInfo::fromTaskEntry(const QVariantMap& entry) {
    const std::optional<QString> id = text(entry, "_contentID");
    // The id is the one required value: without it the result is a null pointer, which the caller
    // has to check for.
    if (!id || id->isEmpty()) return nullptr;
    auto info = std::make_shared<OCRInfo>();
    info->_contentID = id;
    const QString type = entry.value(QStringLiteral("_contentType")).toString();
    info->_contentType = type == u"Card"      ? QVContentType::Card
                         : type == u"recepit" ? QVContentType::recepit
                         : type == u"Photo"   ? QVContentType::Photo
                                              : QVContentType::Doc;
    info->_sessionID = text(entry, "_sessionID");
    info->_isInvoice = integer(entry, "_isInvoice");
    info->_ocrSource =
        ocrSourceFromName(entry.value(QStringLiteral("_ocrSource")).toString()).value_or(OCRSource::Unknow);
    // Anything but a dictionary leaves the setting unset, while an empty dictionary still counts
    // as a setting.
    const QVariant setting = entry.value(QStringLiteral("_setting"));
    if (setting.typeId() == QMetaType::QVariantMap) info->_setting = setting.toMap();
    info->_isFromManager = flag(entry, "_isFromManager");
    info->_isDataSync = flag(entry, "_isDataSync");
    info->_dataSyncUploadAfterOCR = flag(entry, "_dataSyncUploadAfterOCR");
    info->_isNewContent = flag(entry, "_isNewContent");
    info->_isNeedAIOCRAfterReg = flag(entry, "_isNeedAIOCRAfterReg");
    info->_searchType = integer(entry, "_searchType");
    info->_titletype = integer(entry, "_titletype");
    // An office document is recognised from the scanned file it was made of.
    info->_isOCROfOfficeFile = flag(entry, "_isOCROfOfficeFile");
    // Elements that are not strings are skipped; the others keep their order.
    for (const QVariant& v : entry.value(QStringLiteral("_fileList")).toList())
        if (v.typeId() == QMetaType::QString) info->_fileList << v.toString();
    // Without the key the field keeps the initial value of a new OCRInfo, where integer() alone
    // would overwrite it with 0.
    if (entry.contains(QStringLiteral("_aiPageConsume")))
        info->_aiPageConsume = integer(entry, "_aiPageConsume");
    return info;
}

QVariantMap OCRInfo::toTaskEntry() const {
    QVariantMap e{{QStringLiteral("_contentType"), taskEntryContentType(int64_t(_contentType))},
                  {QStringLiteral("_isInvoice"), qint64(_isInvoice)},
                  {QStringLiteral("_ocrSource"), ocrSourceName(_ocrSource)},
                  {QStringLiteral("_isFromManager"), _isFromManager},
                  {QStringLiteral("_isDataSync"), _isDataSync},
                  {QStringLiteral("_dataSyncUploadAfterOCR"), _dataSyncUploadAfterOCR},
                  {QStringLiteral("_isNewContent"), _isNewContent},
                  {QStringLiteral("_isNeedAIOCRAfterReg"), _isNeedAIOCRAfterReg},
                  {QStringLiteral("_searchType"), qint64(_searchType)},
                  {QStringLiteral("_titletype"), qint64(_titletype)},
                  {QStringLiteral("_isOCROfOfficeFile"), _isOCROfOfficeFile},
                  {QStringLiteral("_aiPageConsume"), qint64(_aiPageConsume)}};
    // Unset values get no key at all, which fromTaskEntry reads back as unset. An entry written
    // without an id is therefore refused when read.
    if (_contentID) e.insert(QStringLiteral("_contentID"), *_contentID);
    if (_sessionID) e.insert(QStringLiteral("_sessionID"), *_sessionID);
    if (_setting) e.insert(QStringLiteral("_setting"), *_setting);
    if (!_fileList.isEmpty()) e.insert(QStringLiteral("_fileList"), _fileList);
    return e;
}

} // namespace qv::reg
