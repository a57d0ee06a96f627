/*
 * Rebuilds the recognition entry of a stored content, so that recognition can be started again
 * from what the store holds. Type, flags and language come from the content's attributes, and a
 * settings dictionary is then built from the scan profile or, without one, from defaults. The
 * process status is read last: its bits select the origin and the steps to request. Later inserts
 * overwrite keys the settings builders have already filled, so the builders have to run first.
 */
#include "OCRControllerPro.h"
#include "OCRInfo.h"

#include "EngineTypes.h"
#include "LanguageCodes.h"

#include "QVDBManager/Entities.h"
#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

namespace qv::reg {

using namespace qv::db;

namespace {

using PS = QVContentProcessStatus;

// The table is searched from the top, so a status that matches several entries takes the earliest:
// one with both the fromScan and the fromEdit bit gives FromScan. A status with none of the bits
// is logged and gives Unknow.
OCRSource sourceOf(int64_t status) {
    constexpr std::pair<qint64, OCRSource> kOrigins[] = {{PS::fromScan, OCRSource::FromScan},
                                                         {PS::fromEdit, OCRSource::FromEdit},
                                                         {PS::fromImport, OCRSource::FromImport},
                                                         {PS::fromUserFolder, OCRSource::FromUserFolder},
                                                         {PS::fromTypeChange, OCRSource::FromTypeChange}};
    for (const auto& [bit, source] : kOrigins)
        if (status & bit) return source;
    QVLOG_ERROR("OCR source get failed");
    return OCRSource::Unknow;
}

// An attribute that yields no integer reads as 0, so callers cannot tell an absent value from a
// stored zero.
int64_t integerOf(const ManagedObject& o, const char* key) {
    return qv::plist::variantAsInteger(o.value(QLatin1String(key))).value_or(0);
}

} // namespace

std::shared_ptr<OCRInfo> OCRInfo::fromContentMo(const QVContentMO& content) {
    auto info = std::make_shared<OCRInfo>();
    const QVariant id = content.value(QStringLiteral("contentId"));
    if (id.typeId() == QMetaType::QString) info->_contentID = id.toString();
    info->_contentType = convertDocTypeToContentType(integerOf(content, "docType"));
    info->_isInvoice = integerOf(content, "reserveInteger0");
    info->_isDataSync = integerOf(content, "reserveInteger1") != 0;
    const QVariant lang = content.value(QStringLiteral("ocrLanguage"));
    const int64_t language = convertLangStringToInt(
        lang.typeId() == QMetaType::QString ? std::optional(lang.toString()) : std::nullopt);

    QString scanDataPath;
    if (const ObjectPtr scanInfo = content.object(QStringLiteral("scanInfo"))) {
        const QVariant v = scanInfo->value(QStringLiteral("scanDataPath"));
        if (v.typeId() == QMetaType::QString) scanDataPath = v.toString();
    }
    if (!scanDataPath.isEmpty()) {
        QVariantMap s = OCRControllerPro::createOCRSettingWithType(info->_contentType, scanDataPath,
                                                                   info->_contentID.value_or(QString()));
        if (s.isEmpty())
            s = OCRControllerPro::createOCRSettingForDazu(std::nullopt, language, QVContentType::Doc);
        info->_setting = s;
    } else {
        info->_setting =
            OCRControllerPro::createOCRSettingForDazu(std::nullopt, language, QVContentType::Doc);
    }
    // Both language keys are overwritten after either branch, so the content's stored language
    // wins over the one found in the scan's profile.
    info->_setting->insert(QStringLiteral("Searchable OCR Lang"), qint64(language));
    info->_setting->insert(QStringLiteral("OCR Lang"), qint64(language));

    const int64_t status = integerOf(content, "processStatus");
    info->_ocrSource = sourceOf(status);
    // The status bits name the work still to do.
    info->_setting->insert(QStringLiteral("Title Ressult"), false);
    if (info->_contentType == QVContentType::Doc) {
        // True means that the title is already settled, and titleResultDone() then keeps the title
        // file from being read. A Doc status with searchablePdfMaking but without titleExtracting
        // therefore gives "Title Ressult" true and "Searchable OCR" 1.
        if (!(status & PS::titleExtracting)) info->_setting->insert(QStringLiteral("Title Ressult"), true);
        if (status & PS::searchablePdfMaking) info->_setting->insert(QStringLiteral("Searchable OCR"), 1);
    }
    return info;
}

} // namespace qv::reg
