#include "qvh/OCRSettings.h"
#include "qvh/ScanSettings.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>

namespace qvh {
namespace {

std::optional<QVariantMap> readDictFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isReadable()) return std::nullopt;
    const QVariant v = qv::plist::readPlist(path);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// Readers of one key: false ends the reading when the key is required.
struct Reader {
    const QVariantMap& m;
    bool ok = true;

    std::optional<qint64> number(const char* key) const {
        const QVariant v = m.value(QLatin1String(key));
        if (!qv::plist::variantIsNumber(v)) return std::nullopt;
        // A real is taken by its integer part, as intValue does.
        if (auto i = qv::plist::variantAsInteger(v)) return i;
        return qint64(v.toDouble());
    }
    template <typename T> void req(T& out, const char* key) {
        if (!ok) return;
        if (auto v = number(key))
            out = T(*v);
        else
            ok = false;
    }
    template <typename T> void opt(T& out, const char* key) const {
        if (auto v = number(key)) out = T(*v);
    }
    void reqReal(double& out, const char* key) {
        if (!ok) return;
        const QVariant v = m.value(QLatin1String(key));
        if (qv::plist::variantIsNumber(v))
            out = qv::plist::variantAsReal(v).value_or(0);
        else
            ok = false;
    }
    void reqString(QString& out, const char* key) {
        if (!ok) return;
        const QVariant v = m.value(QLatin1String(key));
        if (v.typeId() == QMetaType::QString)
            out = v.toString();
        else
            ok = false;
    }
    void reqBool(bool& out, const char* key) {
        if (!ok) return;
        if (auto v = number(key))
            out = *v != 0;
        else
            ok = false;
    }
    void reqParam(std::optional<ImageParam>& out, const char* key) {
        if (!ok) return;
        const QVariant v = m.value(QLatin1String(key));
        if (v.typeId() == QMetaType::QVariantMap) out = ImageParam::initWithDictionary(v.toMap());
        if (!out || !out->bInitOK) ok = false;
    }
};

} // namespace

// ---- ImageParam ----

ImageParam ImageParam::initWithDictionary(const QVariantMap& dict) {
    ImageParam p;
    Reader r{dict};
    r.req(p.uiFileFormat, "File Format");
    r.req(p.u32FileSplit, "File Split");
    r.req(p.ucCompressQTbl, "CompressQTbl");
    r.req(p.u8ScanMode, "Scan Mode");
    r.req(p.ucColorMode, "Color Mode");
    r.req(p.uiResoMode, "Resolution");
    r.req(p.ucMonoLevel, "Mono Level");
    r.req(p.uiKatamukiHosei, "Katamuki hosei");
    r.req(p.uimukiHosei, "Muki hosei");
    r.req(p.uiBlankSkip, "Blank Skip");
    r.req(p.uiBleedThrough, "Bleed Through");
    r.req(p.u8MojiKukiri, "Moji Kukiri");
    r.reqBool(p.bSearchable, "Searchable");
    r.req(p.uiSearchableOCRLang, "Searchable OCR Lang");
    r.req(p.uiGetTitle, "Get Title");
    r.req(p.uiDateFormat, "Scan Date Format");
    if (r.ok) {
        QString title;
        r.reqString(title, "Custom Title");
        if (r.ok) p.strCustomFileName = title;
    }
    r.req(p.iOCRLang, "OCR Lang");
    r.reqBool(p.bEscan, "Escan");
    if (!r.ok) {
        p.bInitOK = false;
        return p;
    }
    auto exactlyOne = [&](const char* key) { return r.number(key) == 1; };
    p.bRedEyeCorrection = exactlyOne("RedEyeCorrection");
    p.bFadingCorrection = exactlyOne("FadingCorrection");
    p.bAutomationCorrection = exactlyOne("AutomationCorrection");
    p.uiSavePassword = uint8_t(r.number("SavePassword").value_or(0));
    const QVariant password = dict.value("Password");
    if (password.typeId() == QMetaType::QString && !password.toString().isEmpty())
        p.strPassword = openStoredPassword(password.toString(), storedPasswordKey());
    else
        p.strPassword = QString();
    p.bInitOK = true;
    return p;
}

// ---- ScanSettingPlist ----

std::shared_ptr<ScanSettingPlist> ScanSettingPlist::initWithContentOfFile(const QString& path,
                                                                          SettingsReader reader) {
    auto s = std::make_shared<ScanSettingPlist>();
    if (path.isEmpty() || !QFileInfo(path).isReadable()) {
        s->bInitOK = false;
        return s;
    }
    s->strPlistFilePath = path;
    const std::optional<QVariantMap> m = readDictFile(path);
    if (!m) {
        s->bInitOK = false;
        return s;
    }
    const bool worker = reader == SettingsReader::Worker;
    Reader r{*m};
    r.req(s->u8DeviceType, "Device Type");
    if (r.ok) r.opt(s->u8BCPDevice, "BCP Device");
    if (r.ok) r.opt(s->u8AEDevice, "AE Device");
    r.req(s->nConfirmMode, "Confirm Mode");
    r.reqString(s->deviceSerial, "Device Serial");
    r.req(s->ulogMode, "Log Mode");
    r.req(s->deleteFileMode, "Delete File Mode");
    r.req(s->logImageMode, "Log Image Mode");
    r.reqString(s->saveFolder, "Save Folder");
    r.reqString(s->application, "Application");
    if (r.ok) {
        const QVariant v = m->value("ForceGetMetaInfo");
        if (qv::plist::variantIsNumber(v)) s->bForceGetMetaInfo = qv::plist::variantAsBool(v).value_or(false);
    }
    r.req(s->uiDarkMode, "Dark Mode");
    r.req(s->uiconnectMode, "Connect Mode");
    r.req(s->langID, "Lang ID");
    r.req(s->bestDepthFunction, "Best Depth Function");
    r.req(s->longPaperCrop, "Long Paper Crop");
    r.req(s->u32DocumentMode, "Document Mode");
    r.req(s->u32PageSize, "Page Size");
    r.reqReal(s->dCustomPaperSizeHeight, "Custom Paper Size Height");
    r.reqReal(s->dCustomPaperSizeWidth, "Custom Paper Size Width");
    if (r.ok && worker) r.opt(s->uiPaperTiltCorrectionPaper, "Paper Tilt Correction");
    r.req(s->uiA3ProcessMode, "A3 Process Mode");
    r.req(s->uiA3PageSizeComposit, "A3 Page Size Composit");
    r.req(s->uiA3PageSizeCrop, "A3 Page Size Crop");
    r.req(s->uiA3AutoMerge, "A3 Auto Merge");
    r.req(s->uiBookMode, "Book Mode");
    r.req(s->uiMultiCrop, "Multi Crop");
    r.req(s->uiPaperType, "Paper Type");
    r.req(s->uiLocaleInfo, "Locale Info");
    if (r.ok) r.opt(s->u8RegionType, "RegionType");
    if (r.ok) r.opt(s->u8RegistToDazu, "Regist To Zove");
    if (r.ok && worker) r.opt(s->uiForceA3AutoMerge, "Force A3 Auto Merge");
    if (r.ok && !worker) r.opt(s->u8ScanSettingVersion, "Scan Setting Version");
    r.reqParam(s->imageStructDocument, "Document Settings");
    r.reqParam(s->imageStructCard, "Card Settings");
    r.reqParam(s->imageStructReceipt, "Receipt Settings");
    r.reqParam(s->imageStructPhoto, "Photo Settings");
    if (r.ok && s->imageStructPhoto->bEscan) {
        // v-Ozav photos get no photo corrections.
        s->imageStructPhoto->bRedEyeCorrection = false;
        s->imageStructPhoto->bFadingCorrection = false;
        s->imageStructPhoto->bAutomationCorrection = false;
    }
    r.req(s->uiRemoveStreak, "Remove Streak");
    r.req(s->u8ContentsCorrect, "Contents Correct");
    if (r.ok) r.opt(s->uiDeviceSmoothON, "Device Smooth On");
    if (r.ok && !worker) r.opt(s->u32MaxFileSize, "Max File Size");
    if (r.ok && !worker) r.opt(s->uiForceA3AutoMerge, "Force A3 Auto Merge");
    s->bInitOK = r.ok;
    return s;
}

const ImageParam& ScanSettingPlist::imageParamForDocType(int docType) const {
    static const ImageParam empty;
    const std::optional<ImageParam>* p = &imageStructDocument;
    if (docType == 2) p = &imageStructCard;
    if (docType == 3) p = &imageStructReceipt;
    if (docType == 4) p = &imageStructPhoto;
    return *p ? **p : (imageStructDocument ? *imageStructDocument : empty);
}

std::optional<QString> ScanSettingPlist::strPassword() const {
    std::lock_guard lock(passwordMutex_);
    return password_;
}

void ScanSettingPlist::setStrPassword(const std::optional<QString>& password) {
    std::lock_guard lock(passwordMutex_);
    password_ = password;
}

// ---- QvhImgOCRSettings ----

QvhImgOCRSettings QvhImgOCRSettings::initWithContentOfFile(const QString& path) {
    QvhImgOCRSettings s;
    const std::optional<QVariantMap> m = readDictFile(path);
    if (!m) {
        s.bInitOK = false;
        return s;
    }
    Reader r{*m};
    int32_t mode = 0;
    r.req(mode, "OCR Mode");
    if (r.ok) s.OCRMode = mode - 1;
    r.req(s.searchableOCRLang, "Searchable OCR Lang");
    r.req(s.OCRLang, "OCR Lang");
    r.req(s.localeInfo, "Locale Info");
    r.req(s.Resolution, "Resolution");
    bool titleResult = false;
    r.reqBool(titleResult, "Title Ressult");
    if (!r.ok) {
        s.bInitOK = false;
        return s;
    }
    s.bGetMeta = !titleResult;
    r.opt(s.ocrType, "OCRTYPE");
    r.opt(s.searchableOCR, "Searchable OCR");
    const QVariant pw = m->value("PDF Password");
    if (pw.typeId() == QMetaType::QString) s.pdfPassword = pw.toString();
    r.opt(s.OCRSource, "OCRSource");
    r.opt(s.DocTypeStatus, "DocTypeStatus");
    s.workingPath = QFileInfo(path).path();
    s.bInitOK = true;
    return s;
}

// ---- stored passwords ----

} // namespace qvh
