// The recognition settings of a content: the dictionary the image-processing server reads from the
// job's settings file, built from the scan's profile or the content's stored scan settings.

#include "OCRControllerPro.h"

#include "LanguageCodes.h"
#include "OcrResultStore.h"
#include "SettingsLookups.h"
#include "TaskInfoTypeChange.h"

#include "qv/plist/QtPlist.h"

namespace qv::reg {

namespace {

using qv::plist::variantAsInteger;

// Any number other than 2, 3 or 4 selects the document group, so 1 and an unknown 7 give the same
// name.
const char* groupName(int64_t contentType) {
    switch (contentType) {
    case 4:
        return "Photo Settings";
    case 3:
        return "Receipt Settings";
    case 2:
        return "Card Settings";
    default:
        return "Document Settings";
    }
}

// An empty path and a file whose content is not a dictionary both give none, which callers treat
// like a profile without settings.
std::optional<QVariantMap> readSettings(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const QVariant v = qv::plist::readPlist(path);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// The content type's group of a settings dictionary; none when it has no such dictionary.
std::optional<QVariantMap> groupOf(const std::optional<QVariantMap>& settings, int64_t contentType) {
    if (!settings) return std::nullopt;
    const QVariant g = settings->value(QLatin1String(groupName(contentType)));
    if (g.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return g.toMap();
}

// Without a preferred language the result is 10, the same value createDefaultOCRSetting() puts in
// "Locale Info".
int64_t interfaceLanguage() {
    const QString first = firstPreferredLanguage();
    return first.isEmpty() ? 10 : convertLocalLangStringToInt(first);
}

// "Resolution" of a scan or type change: a number in the group gives 0, any other value is kept,
// and without a group or an entry the key goes.
void applyResolution(QVariantMap& s, const std::optional<QVariantMap>& group) {
    const QVariant r = group ? group->value(QStringLiteral("Resolution")) : QVariant();
    if (!r.isValid())
        s.remove(QStringLiteral("Resolution"));
    else if (qv::plist::variantIsNumber(r))
        s.insert(QStringLiteral("Resolution"), 0);
    else
        s.insert(QStringLiteral("Resolution"), r);
}

bool isIntegerOne(const QVariant& v) {
    return qv::plist::variantIsInteger(v) && v.toLongLong() == 1;
}

} // namespace

// The common base: the builders below start from it and overwrite single keys, so a key they do
// not set keeps the value given here. "OCRTYPE" shows this: it stays 1 in
// createOCRSettingForDazu() and createOCRSettingWithType(), while the scan and type-change
// builders set it to 0. "PDF Password" is not part of the base.
QVariantMap OCRControllerPro::createDefaultOCRSetting() {
    return {{QStringLiteral("OCR Mode"), 0},     {QStringLiteral("Searchable OCR Lang"), 99},
            {QStringLiteral("OCR Lang"), 99},    {QStringLiteral("Resolution"), 0},
            {QStringLiteral("Locale Info"), 10}, {QStringLiteral("Title Ressult"), false},
            {QStringLiteral("OCRTYPE"), 1},      {QStringLiteral("Searchable OCR"), 0}};
}

// Uses one language for both text and titles and reads no settings file; the unnamed first
// argument has no effect on the result.
QVariantMap OCRControllerPro::createOCRSettingForDazu(const std::optional<QString>&, int64_t ocrLang,
                                                      QVContentType contentType) {
    QVariantMap s = createDefaultOCRSetting();
    s.insert(QStringLiteral("OCR Mode"), qint64(contentType));
    s.insert(QStringLiteral("Searchable OCR Lang"), qint64(ocrLang));
    s.insert(QStringLiteral("OCR Lang"), qint64(ocrLang));
    s.insert(QStringLiteral("Resolution"), 0);
    s.insert(QStringLiteral("Searchable OCR"), 0);
    s.insert(QStringLiteral("Locale Info"), qint64(interfaceLanguage()));
    s.insert(QStringLiteral("Title Ressult"), false);
    return s;
}

// Gives none only when the scan names no profile. A profile that cannot be read still gives
// settings: the password is then empty, both languages are the scan's and "Resolution" is removed.
std::optional<QVariantMap> OCRControllerPro::createOCRSettingByScanInfo(const ActionInfo_SCAN& scanInfo) {
    if (!scanInfo._profileSetting) return std::nullopt;
    const std::optional<QVariantMap> group =
        groupOf(readSettings(*scanInfo._profileSetting), scanInfo._contentType);
    QVariantMap s = createDefaultOCRSetting();
    s.insert(QStringLiteral("OCR Mode"), qint64(scanInfo._contentType));
    QString password;
    // Formats 2 to 4 count as images and get an empty password even when the profile has one
    // saved; 1 and 5 go on to the test below.
    const bool imageFormat = scanInfo._scanFormat >= 2 && scanInfo._scanFormat <= 4;
    if (!imageFormat && group &&
        variantAsInteger(group->value(QStringLiteral("SavePassword"))).value_or(0) != 0) {
        const QVariant stored = group->value(QStringLiteral("Password"));
        // The profile holds the password encrypted, while the settings need it in plain form. When
        // decryption gives nothing the password stays empty.
        if (stored.typeId() == QMetaType::QString)
            password = aes256Decrypt(stored.toString(), storedPasswordKey()).value_or(QString());
    }
    s.insert(QStringLiteral("PDF Password"), password);
    // The text is asked in the language the scan's text layer was read in, the profile's own; the
    // titles in the scan's recognition language.
    const QVariant textLanguage = group ? group->value(QStringLiteral("Searchable OCR Lang")) : QVariant();
    // The profile's language is used only when the scan has a recognition language and the
    // profile's value is an integer. With 5 in the scan and 7 in the profile, the text gets 7 and
    // the titles 5; with kNoOcrLanguage in the scan both get that value.
    s.insert(QStringLiteral("Searchable OCR Lang"),
             scanInfo._ocrLanguage != kNoOcrLanguage && qv::plist::variantIsInteger(textLanguage)
                 ? textLanguage
                 : QVariant(qint64(scanInfo._ocrLanguage)));
    s.insert(QStringLiteral("OCR Lang"), qint64(scanInfo._ocrLanguage));
    applyResolution(s, group);
    // True when the scan brought its own title file, which marks the title as settled for the
    // intake of the result.
    s.insert(QStringLiteral("Title Ressult"), bool(scanInfo._titleFilePath));
    s.insert(QStringLiteral("OCRTYPE"), 0);
    s.insert(QStringLiteral("Searchable OCR"), 0);
    s.insert(QStringLiteral("Locale Info"), qint64(interfaceLanguage()));
    return s;
}

// Differs from the scan's settings in three ways: no password entry is written, both languages are
// those of the type change, and the title counts as settled. A missing profile is allowed and only
// makes applyResolution() remove "Resolution".
QVariantMap OCRControllerPro::createOCRSettingByTypeChangeInfo(const ActionInfo_TYPECHANGE& info) {
    const std::optional<QVariantMap> group =
        groupOf(info._profileSetting ? readSettings(*info._profileSetting) : std::nullopt, info._contentType);
    QVariantMap s = createDefaultOCRSetting();
    s.insert(QStringLiteral("OCR Mode"), qint64(info._contentType));
    s.insert(QStringLiteral("Searchable OCR Lang"), qint64(info._ocrLanguage));
    s.insert(QStringLiteral("OCR Lang"), qint64(info._ocrLanguage));
    applyResolution(s, group);
    // With this entry true, setGeneratedTitle() leaves the title of the changed content alone.
    s.insert(QStringLiteral("Title Ressult"), true);
    s.insert(QStringLiteral("OCRTYPE"), 0);
    s.insert(QStringLiteral("Searchable OCR"), 0);
    s.insert(QStringLiteral("Locale Info"), qint64(interfaceLanguage()));
    return s;
}

// Reads no profile: languages and type come from the scan itself, "Resolution" is fixed at 0 and
// no password entry is written.
QVariantMap OCRControllerPro::createOCRSettingByManagerScanInfo(const ActionInfo_SCAN& scanInfo) {
    QVariantMap s = createDefaultOCRSetting();
    s.insert(QStringLiteral("OCR Mode"), qint64(scanInfo._contentType));
    s.insert(QStringLiteral("Searchable OCR Lang"), qint64(scanInfo._ocrLanguage));
    s.insert(QStringLiteral("OCR Lang"), qint64(scanInfo._ocrLanguage));
    s.insert(QStringLiteral("Resolution"), 0);
    s.insert(QStringLiteral("Title Ressult"), bool(scanInfo._titleFilePath));
    s.insert(QStringLiteral("OCRTYPE"), 0);
    s.insert(QStringLiteral("Searchable OCR"), 0);
    s.insert(QStringLiteral("Locale Info"), qint64(interfaceLanguage()));
    return s;
}

// Builds the settings from a content's stored scan settings file. A file that cannot be read does
// not fail the call: the languages become 99 and the password is empty. OCRInfo::fromContentMo()
// replaces both languages and the title entry afterwards.
QVariantMap OCRControllerPro::createOCRSettingWithType(QVContentType contentType,
                                                       const QString& settingFilePath,
                                                       const QString& contentID) {
    QVariantMap s = createDefaultOCRSetting();
    s.insert(QStringLiteral("OCR Mode"), qint64(contentType));
    const std::optional<QVariantMap> settings = readSettings(settingFilePath);
    const std::optional<QVariantMap> group = groupOf(settings, int64_t(contentType));
    QString password;
    // The password is looked up only for a "File Format" of integer 1; any other format leaves it
    // empty.
    if (group && isIntegerOne(group->value(QStringLiteral("File Format"))))
        password = getPswInfoWithDic(settings, contentID, int64_t(contentType), true);
    s.insert(QStringLiteral("PDF Password"), password);
    // A missing or non-numeric language becomes 99, the value the default settings use.
    auto language = [&](const char* key) {
        const QVariant v = group ? group->value(QLatin1String(key)) : QVariant();
        return qv::plist::variantIsNumber(v) ? v : QVariant(99);
    };
    s.insert(QStringLiteral("Searchable OCR Lang"), language("Searchable OCR Lang"));
    s.insert(QStringLiteral("OCR Lang"), language("OCR Lang"));
    s.insert(QStringLiteral("Resolution"), 0);
    s.insert(QStringLiteral("Searchable OCR"), 0);
    s.insert(QStringLiteral("Locale Info"), qint64(interfaceLanguage()));
    s.insert(QStringLiteral("Title Ressult"), false);
    return s;
}

// Writes the settings into the working folder, so _workingPath has to be set first; without it
// nothing is written and none is returned. The extra keys are inserted into the entry's own
// dictionary, which is created when absent, and stay there even when writing fails.
std::optional<QString> OCRControllerPro::createOCRSettingFile(OCRInfo& ocrInfo) {
    if (!ocrInfo._workingPath || ocrInfo._workingPath->isEmpty()) return std::nullopt;
    const QString path = *ocrInfo._workingPath + u'/' + QLatin1String(kOCRSettingFileName);
    QVariantMap& s = ocrInfo._setting ? *ocrInfo._setting : ocrInfo._setting.emplace();
    s.insert(QStringLiteral("OCRSource"), qint64(ocrInfo._ocrSource));
    // Only receipts carry the invoice flag; for other types the key is not added.
    if (ocrInfo._contentType == QVContentType::recepit)
        s.insert(QStringLiteral("DocTypeStatus"), qint64(ocrInfo._isInvoice));
    if (!qv::plist::writePlist(path, s, qv::plist::Format::Xml)) return std::nullopt;
    return path;
}

// Decides from the scan settings whether a content needs AI recognition, and with which title and
// text modes. "UseAISettings" has to be integer 1 for any need to arise; the modes are filled in
// regardless. Without a type or settings the default AINeed is returned.
OCRControllerPro::AINeed OCRControllerPro::isNeedAIOCR(std::optional<int64_t> contentType,
                                                       const std::optional<QVariantMap>& imgSetting) {
    AINeed out;
    if (!contentType || !imgSetting) return out;
    const bool aiOn = isIntegerOne(imgSetting->value(QStringLiteral("UseAISettings")));
    const QVariantMap group = groupOf(imgSetting, *contentType).value_or(QVariantMap());
    const QVariant title = group.value(QStringLiteral("Get Title"));
    // An absent "Get Title" counts as mode 1, whereas an entry that is present but not an integer
    // counts as 0 and so asks for no title.
    out.titleMode = title.isValid() ? variantAsInteger(title).value_or(0) : 1;
    const QVariant searchable = group.value(QStringLiteral("Searchable"));
    const QVariant method = group.value(QStringLiteral("TextOCRMethod"));
    const bool titleAI = out.titleMode == 1 || out.titleMode == 2;
    // The text mode counts only when "Searchable" is a real boolean true and the method an
    // integer. With AI on and "Get Title" 0, a "TextOCRMethod" of 2 gives need true; with
    // "Searchable" false the same settings give need false and textMode keeps its initial value.
    if (searchable.typeId() == QMetaType::Bool && searchable.toBool() &&
        qv::plist::variantIsInteger(method)) {
        out.textMode = method.toLongLong();
        out.need = aiOn && (titleAI || out.textMode == 1 || out.textMode == 2);
    } else {
        out.need = aiOn && titleAI;
    }
    return out;
}

// The bits are tested in order of precedence, so a status with several of them gives the first
// match: 0x6 gives SearchPDF, 0xC gives OnlyTitleBefore and 0x8 alone OnlyTitle.
AIType OCRControllerPro::getContentAIStatusByDB(int64_t status) {
    if (status & (0x1 | 0x2)) return AIType::SearchPDF;
    if (status & 0x4) return AIType::OnlyTitleBefore;
    if (status & 0x8) return AIType::OnlyTitle;
    return AIType::NONE;
}

// Loads a result from files that are already known, for a content whose type changes. Unlike
// extractTheOCRResultData() it deletes no earlier files, makes no title and sets no AI flag. A
// document without a text file gives none even when a title file is there, and a photo always
// gives none.
std::optional<ExtractResult> OCRControllerPro::extractTheOCRResultForTypeChange(
    QVContentType contentType, const std::optional<QString>& textFile,
    const std::optional<QString>& titleFile, const std::optional<QString>& metaFile) {
    std::optional<ExtractResult> result;
    switch (contentType) {
    case QVContentType::Card:
    case QVContentType::recepit:
        if (metaFile) result = OcrResultStore::loadOCRResultFile({*metaFile}, int64_t(contentType), 0);
        break;
    case QVContentType::Doc:
        if (textFile) {
            QStringList files{*textFile};
            if (titleFile) files << *titleFile;
            result = OcrResultStore::loadOCRResultFile(files, 1, 0);
        }
        break;
    case QVContentType::Photo:
        break;
    }
    // The result takes the type passed in, so later steps that read the type from the result see
    // the changed one.
    if (result) result->_contentType = int64_t(contentType);
    return result;
}

} // namespace qv::reg
