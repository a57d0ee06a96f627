/*
 * Gives scan settings, scanners, languages and cloud states their title keys, codes and names.
 * Most titles come from per-enum case tables; functions here step in where a title depends on the
 * control that shows it, the interface language, the region or the device. Those outside facts
 * come through one replaceable set of callables, profileEnvironment(), whose defaults can be
 * restored. Functions returning const char* give untranslated keys or fixed names, and the QString
 * ones that show messages pass such keys through localizedString(). Unknown values mostly end as
 * null or an empty string, which callers have to expect.
 */
#include "qv/profiles/Vocabulary.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/TextKeys.h"

#include <QLocale>

#include <atomic>

namespace qv::profiles {

namespace {

// The lookup result is dereferenced without a check, so a new enum value needs its table row
// before any title function sees it.
template <class E> const QVEnumCase<E>& row(E e) {
    // Every case has a row: the tables list each case once.
    return *enumCase(e);
}

// One language under the different spellings its users expect. They are not interchangeable:
// Italian is "it" as a localization but "al" as a language code, and Korean is "ko" and "hn".
struct LanguageRow {
    Languages language;
    const char* localization;
    const char* languageCode;
    const char* templateCode;
    const char* troubleshootingCode;
};
// English must stay the second row, because languageRow() returns index 1 for a language it does
// not find.
constexpr LanguageRow kLanguages[] = {
    {Languages::LAN_JA, "ja", "jp", "Japanese", "ja"},
    {Languages::LAN_EN, "en", "en", "English", "en-us"},
    {Languages::LAN_FR, "fr", "fr", "French", "fr"},
    {Languages::LAN_DE, "de", "de", "German", "de"},
    {Languages::LAN_IT, "it", "al", "Italian", "it"},
    {Languages::LAN_ES, "es", "es", "Spanish", "es"},
    {Languages::LAN_RU, "ru", "ru", "Russian", "ru"},
    {Languages::LAN_PT, "pt", "pt", "Portuguese", "pt"},
    {Languages::LAN_KO, "ko", "hn", "Korean", "ko"},
    {Languages::LAN_ZH, "zh-Hans", "zh", "zh_CN", "zh-cn"},
    {Languages::LAN_ZT, "zh-Hant", "zt", "zh_TW", "zh-tw"},
    {Languages::LAN_NL, "nl", "nl", "Dutch", "nl"},
    {Languages::LAN_PL, "pl", "pl", "Polish", "pl"},
    {Languages::LAN_AR, "ar", "ar", "Arabic", "ar"},
};
const LanguageRow& languageRow(Languages l) {
    for (const LanguageRow& r : kLanguages)
        if (r.language == l) return r;
    return kLanguages[1];
}

// Starting values that work before the application supplies its own. The -1 for deviceIsAE differs
// from the 1 that title() tests for, so receipts keep their ordinary names. Region code 0 is the
// year-month-day case in useMoji(), so by default the interface language alone decides there.
ProfileEnvironment defaultEnvironment() {
    ProfileEnvironment env;
    env.localLanguage = [] { return languageForLocalization(firstPreferredLocalization()); };
    env.deviceIsAE = [] { return qint64(-1); };
    env.dateFormatRegionCode = [] { return qint64(0); };
    env.isBlackKestrelRegion = [] { return isBlackKestrelRegion(QLocale()); };
    return env;
}

// The Japanese date-character key applies only for a Japanese interface in a year-month-day region;
// the region is asked only when the language is Japanese.
bool useMoji() {
    // The callables are asked on every call, so a language or region change shows in the next
    // title without any refresh.
    ProfileEnvironment& env = profileEnvironment();
    if (env.localLanguage() != Languages::LAN_JA) return false;
    return env.dateFormatRegionCode() == 0;
}

// Swaps the two underline keys for their date-character versions and passes any other key through.
// qstrcmp accepts null, so a row without a title comes back as null.
const char* mojiKey(const char* underlineKey) {
    if (qstrcmp(underlineKey, "IDS_DATEFORMAT_YYYYMMDDWITHUNDERLINE") == 0)
        return "IDS_DATEFORMAT_YYYYMMDDWITHMOJI";
    if (qstrcmp(underlineKey, "IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHUNDERLINE") == 0)
        return "IDS_DATEFORMAT_YYYYMMDDHHMMSSWITHMOJI";
    return underlineKey;
}

// The format is tested first, so the environment is consulted only for formats that have a
// date-character version.
const char* withMojiChoice(const char* key, bool yearMonthDayThird) {
    return yearMonthDayThird && useMoji() ? mojiKey(key) : key;
}

// One value for the whole process, 0 when nothing is set. It is atomic so that reading and
// resetting it can be a single step.
std::atomic<int> g_sharePointShowSetting{0};

} // namespace

QString languageCode(Languages language) {
    return QString::fromLatin1(languageRow(language).languageCode);
}
QString languageCodeForTb(Languages language) {
    return QString::fromLatin1(languageRow(language).troubleshootingCode);
}
QString templateLanguageCode(Languages language) {
    return QString::fromLatin1(languageRow(language).templateCode);
}
// External programs get the same codes as the templates, so a change to the template column
// reaches them too.
QString extAppLanguageCode(Languages language) {
    return templateLanguageCode(language);
}

// Needs an exact match with the localization column: "zh-Hans" is found, while "zh" or "fr-CA"
// falls back to English.
Languages languageForLocalization(const QString& localization) {
    for (const LanguageRow& r : kLanguages)
        if (localization == QLatin1String(r.localization)) return r.language;
    return Languages::LAN_EN;
}

// Returns the live object, so assigning to one of its callables takes effect everywhere at once.
// It is allocated and not deleted, which keeps it usable while other statics are being destroyed.
// The callables have no lock around them; do not replace them while another thread may be calling
// them.
ProfileEnvironment& profileEnvironment() {
    static ProfileEnvironment* env = new ProfileEnvironment(defaultEnvironment());
    return *env;
}

// Assigns into the existing object, so references taken earlier stay valid and see the defaults.
void resetProfileEnvironment() {
    profileEnvironment() = defaultEnvironment();
}

// Decided by the country part of the locale name: "es_MX" gives "MX" and is a match. The "C"
// locale has no country part and gives false.
bool isBlackKestrelRegion(const QLocale& locale) {
    static const char* const kCountries[] = {"US", "CA", "MX", "AR", "CO", "CL", "PE"};
    const QString name = locale.name(); // "en_US"
    const QString country = name.section('_', 1, 1);
    if (country.isEmpty()) return false;
    for (const char* c : kCountries)
        if (country.compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// --- scan codes

const QList<qint64>& MMR2_VALUES() {
    // Collected once from the case table, in table order; later calls return the same list.
    static const QList<qint64> values = [] {
        QList<qint64> v;
        for (const auto& c : enumCases<QVMMR2>())
            v.append(rawValue(c.value));
        return v;
    }();
    return values;
}

// Control 87 shows the automatic case with the wording for photos; every other combination uses
// the table title. The simplex version below keeps the same rule.
const char* QVEnumTraits<QVMukiHoseiForDuplex>::titleFor(QVMukiHoseiForDuplex value, qint64 control) {
    if (value == QVMukiHoseiForDuplex::MukiHoseiAuto && control == 87) return "IDS_MUKIHOSEI_AUTOFORPHOTO";
    return row(value).title;
}

const char* QVEnumTraits<QVMukiHoseiForSimplex>::titleFor(QVMukiHoseiForSimplex value, qint64 control) {
    if (value == QVMukiHoseiForSimplex::MukiHoseiAuto && control == 87) return "IDS_MUKIHOSEI_AUTOFORPHOTO";
    return row(value).title;
}

// --- paper codes

const char* titleForNormal(QVPageSizeCode code) {
    return row(code).title;
}
// The Gannet wording lives in the alternate title column of the same row, so both names of a paper
// size must be maintained together.
const char* titleForGannet(QVPageSizeCode code) {
    return row(code).alternateTitle;
}

// Two controls show paper sizes, each with its own column. For any other control the result is
// null, which means there is no title here, not an empty one.
const char* QVEnumTraits<QVPageSizeCode>::titleFor(QVPageSizeCode value, qint64 control) {
    if (control == 64) return titleForGannet(value);
    if (control == 28) return titleForNormal(value);
    return nullptr;
}

// The Robin has its own wording for the positions, kept in the alternate column.
const char* title(QVDUPositionCode code, bool robin) {
    return robin ? row(code).alternateTitle : row(code).title;
}

const char* QVEnumTraits<QVDUPositionCode>::titleFor(QVDUPositionCode value, qint64 control) {
    // The position list passes the scanner's device type in place of a control: 32 is the Robin.
    return title(value, control == rawValue(QVDeviceType::Robin));
}

const char* titleForScanViewHawthorn(QVHawthornStyle style) {
    return row(style).title;
}

// --- file codes

qint64 numValue(QVPDFLagValues language) {
    // The numbers do not follow the order of the cases, so they are spelled out rather than
    // computed. JAPANESE, NO_LANGUAGE and the end marker all give 0, so a 0 cannot be turned back
    // into one language; AUTO is 99. There is no default branch, which lets the compiler warn when
    // a new enum value lacks a number.
    switch (language) {
    case QVPDFLagValues::PDFLagOcr_AUTO:
        return 99;
    case QVPDFLagValues::PDFLagOcr_NO_LANGUAGE:
        return 0;
    case QVPDFLagValues::PDFLagOcr_JAPANESE:
        return 0;
    case QVPDFLagValues::PDFLagOcr_CHINESE_S:
        return 6;
    case QVPDFLagValues::PDFLagOcr_CHINESE_T:
        return 7;
    case QVPDFLagValues::PDFLagOcr_KOREAN:
        return 8;
    case QVPDFLagValues::PDFLagOcr_ENGLISH:
        return 1;
    case QVPDFLagValues::PDFLagOcr_GERMAN:
        return 3;
    case QVPDFLagValues::PDFLagOcr_FRENCH:
        return 2;
    case QVPDFLagValues::PDFLagOcr_ITALIAN:
        return 4;
    case QVPDFLagValues::PDFLagOcr_SPANISH:
        return 5;
    case QVPDFLagValues::PDFLagOcr_PORTUGUESE:
        return 10;
    case QVPDFLagValues::PDFLagOcr_RUSSIAN:
        return 9;
    case QVPDFLagValues::PDFLagOcr_TURKISH:
        return 25;
    case QVPDFLagValues::PDFLagOcr_ARABIC:
        return 11;
    case QVPDFLagValues::PDFLagOcr_INDONESIAN:
        return 12;
    case QVPDFLagValues::PDFLagOcr_THAI:
        return 13;
    case QVPDFLagValues::PDFLagOcr_VIETNAMESE:
        return 14;
    case QVPDFLagValues::PDFLagOcr_CZECH:
        return 15;
    case QVPDFLagValues::PDFLagOcr_DANISH:
        return 16;
    case QVPDFLagValues::PDFLagOcr_DUTCH:
        return 17;
    case QVPDFLagValues::PDFLagOcr_FINNISH:
        return 18;
    case QVPDFLagValues::PDFLagOcr_GREEK:
        return 19;
    case QVPDFLagValues::PDFLagOcr_HUNGARIAN:
        return 20;
    case QVPDFLagValues::PDFLagOcr_NORWEGIAN:
        return 21;
    case QVPDFLagValues::PDFLagOcr_POLISH:
        return 22;
    case QVPDFLagValues::PDFLagOcr_ROMANIAN:
        return 23;
    case QVPDFLagValues::PDFLagOcr_SWEDISH:
        return 24;
    case QVPDFLagValues::PDFLagOcr_LanguageEnd:
        return 0;
    }
    return 0;
}

// Receipt languages have a range of their own, 51 to 66, apart from the numbers of the other
// overload; 99 for automatic and 0 for no recognition are common to both. JAPNESE and PORTUGUESE
// fill the gap at 58 and 59 although their cases stand last.
qint64 numValue(QVOCRLagsForReceipt language) {
    switch (language) {
    case QVOCRLagsForReceipt::AUTO:
        return 99;
    case QVOCRLagsForReceipt::ENGLISH_AUSTRALIA:
        return 51;
    case QVOCRLagsForReceipt::ENGLISH_CANADA:
        return 52;
    case QVOCRLagsForReceipt::FRENCH_CANADA:
        return 53;
    case QVOCRLagsForReceipt::CHINESE_S:
        return 54;
    case QVOCRLagsForReceipt::FRENCH:
        return 55;
    case QVOCRLagsForReceipt::GERMAN:
        return 56;
    case QVOCRLagsForReceipt::ITALIAN:
        return 57;
    case QVOCRLagsForReceipt::RUSSIAN:
        return 60;
    case QVOCRLagsForReceipt::ENGLISH_SINGAPORE:
        return 61;
    case QVOCRLagsForReceipt::KOREAN:
        return 62;
    case QVOCRLagsForReceipt::SPANISH:
        return 63;
    case QVOCRLagsForReceipt::CHINESE_T:
        return 64;
    case QVOCRLagsForReceipt::ENGLISH_UK:
        return 65;
    case QVOCRLagsForReceipt::ENGLISH_US:
        return 66;
    case QVOCRLagsForReceipt::JAPNESE:
        return 58;
    case QVOCRLagsForReceipt::PORTUGUESE:
        return 59;
    case QVOCRLagsForReceipt::NOTOCR:
        return 0;
    }
    return 0;
}

// With a Japanese interface and region code 0, the underline format
// IDS_DATEFORMAT_YYYYMMDDWITHUNDERLINE becomes IDS_DATEFORMAT_YYYYMMDDWITHMOJI; the other formats
// keep their table title.
const char* titleForNormal(QVTypFNDateFormat format) {
    return withMojiChoice(row(format).title,
                          format == QVTypFNDateFormat::DateFormat_yyyyMMddwithUnderlineOrMoji);
}
// The same choice made on the alternate column, which holds the titles for names that include the
// time.
const char* titleForUseTime(QVTypFNDateFormat format) {
    return withMojiChoice(row(format).alternateTitle,
                          format == QVTypFNDateFormat::DateFormat_yyyyMMddwithUnderlineOrMoji);
}

// Control 60 shows the plain titles and control 66 those with the time; any other control gets
// null.
const char* QVEnumTraits<QVTypFNDateFormat>::titleFor(QVTypFNDateFormat value, qint64 control) {
    if (control == 60) return titleForNormal(value);
    if (control == 66) return titleForUseTime(value);
    return nullptr;
}

// Here date and date-with-time are separate enum values, not two columns, so either of the two
// underline formats can be swapped. The control plays no part.
const char* QVEnumTraits<QVTypFNDateFormatUI>::titleFor(QVTypFNDateFormatUI value, qint64) {
    const bool third = value == QVTypFNDateFormatUI::DateFormatUI_yyyyMMddwithUnderlineOrMoji ||
                       value == QVTypFNDateFormatUI::DateFormatUI_yyyyMMddHHMMsswithUnderlineOrMoji;
    return withMojiChoice(row(value).title, third);
}

// A receipt is named differently when the device reports exactly 1 for deviceIsAE; 0 and the
// default -1 both keep the table titles. The device is asked only for receipts.
const char* title(QVDocType type, bool simple) {
    if (type == QVDocType::DocType_Receipt && profileEnvironment().deviceIsAE() == 1)
        return simple ? "IDS_DOCTYPERECEIPTAE_SIMPLE" : "IDS_DOCTYPERECEIPTAE";
    return simple ? row(type).alternateTitle : row(type).title;
}

// Gives receipts their ordinary name without asking the device, unlike title(). The simple flag
// matters for receipts alone; other types use the alternate title either way.
const char* titleForAE(QVDocType type, bool simple) {
    if (type == QVDocType::DocType_Receipt)
        return simple ? "IDS_DOCTYPE_RECEIPT_SIMPLE" : "IDS_DOCTYPE_RECEIPT";
    return row(type).alternateTitle;
}

// Control 22 shows the full names and control 68 the short ones.
const char* QVEnumTraits<QVDocType>::titleFor(QVDocType value, qint64 control) {
    if (control == 22) return title(value, false);
    if (control == 68) return title(value, true);
    return nullptr;
}

// The last argument selects the naming rule. With 1 each type takes its alternate title; with 2
// receipts take the full ordinary key instead. Neither of these asks the device. Any other value
// goes through title(), with the full name for control 22 and the short one for all other
// controls.
UIInfo toUIInfo(QVDocType type, qint64 control, qint64 isDetailWndOrCP) {
    const char* key = nullptr;
    if (isDetailWndOrCP == 1)
        key = row(type).alternateTitle;
    else if (isDetailWndOrCP == 2)
        key = type == QVDocType::DocType_Receipt ? "IDS_DOCTYPE_RECEIPT" : row(type).alternateTitle;
    else
        key = title(type, control != 22);
    // The entry carries the raw value next to the translated text, so a choice can be stored
    // without depending on the language.
    return UIInfo(control, rawValue(type), localizedString(key));
}

// The automatic type has a configuration title in place of a document title. A value outside the
// enum gives null.
const char* titleForScanSettingView(QVDocType type) {
    switch (type) {
    case QVDocType::DocType_Auto:
        return "IDS_SCANVIEW_CONFIG_TITLE_NOTAUTO";
    case QVDocType::DocType_Document:
        return "IDS_SCANVIEW_DOCTYPE_TITLE_DOCUMENT";
    case QVDocType::DocType_BusinessCard:
        return "IDS_SCANVIEW_DOCTYPE_TITLE_BUSINESSCARD";
    case QVDocType::DocType_Receipt:
        return "IDS_SCANVIEW_DOCTYPE_TITLE_RECEIPT";
    case QVDocType::DocType_Photo:
        return "IDS_SCANVIEW_DOCTYPE_TITLE_PHOTO";
    case QVDocType::DocType_Unclassified:
        return "IDS_SCANVIEW_DOCTYPE_TITLE_UNCLASSIFIED";
    }
    return nullptr;
}

// These are fixed names, not text keys. "Auto" is the one without the scan_ prefix, so the names
// cannot be built from a pattern.
const char* imageIconForSegment(QVDocType type) {
    switch (type) {
    case QVDocType::DocType_Auto:
        return "Auto";
    case QVDocType::DocType_Document:
        return "scan_document";
    case QVDocType::DocType_BusinessCard:
        return "scan_bisinesscard";
    case QVDocType::DocType_Receipt:
        return "scan_receipt";
    case QVDocType::DocType_Photo:
        return "scan_photo";
    case QVDocType::DocType_Unclassified:
        return "scan_unclassified";
    }
    return nullptr;
}

// A currency without a title gives an empty string and skips the lookup.
QString currencyTitle(QVCurrencyType currency) {
    const char* key = row(currency).title;
    return key ? localizedString(key) : QString();
}

// The short title is used as it stands in the table and is not looked up as a key, so it is the
// same in every language.
QString currencySimpleTitle(QVCurrencyType currency) {
    const char* code = row(currency).simpleTitle;
    return code ? QString::fromLatin1(code) : QString();
}

// All four store types have a counterpart, so converting there and back returns the same type. The
// final nullopt catches numbers outside the enum, for example ones cast from stored data.
std::optional<QVDocType> toQVDocType(DocType storeType) {
    switch (storeType) {
    case DocType::document:
        return QVDocType::DocType_Document;
    case DocType::photo:
        return QVDocType::DocType_Photo;
    case DocType::bussinessCard:
        return QVDocType::DocType_BusinessCard;
    case DocType::receipt:
        return QVDocType::DocType_Receipt;
    }
    return std::nullopt;
}

// The automatic and unclassified types have no store counterpart and give nullopt, so the caller
// has to decide what to store for them.
std::optional<DocType> toStoreDocType(QVDocType type) {
    switch (type) {
    case QVDocType::DocType_Document:
        return DocType::document;
    case QVDocType::DocType_Photo:
        return DocType::photo;
    case QVDocType::DocType_BusinessCard:
        return DocType::bussinessCard;
    case QVDocType::DocType_Receipt:
        return DocType::receipt;
    default:
        return std::nullopt;
    }
}

// --- destination codes

namespace {

// Older send-to programs are named on the short prefix, the newer ones on the suite prefix, as the
// scan daemon's application table names them; the three send-to launchers have identifiers of their own.
QString older(const char* tail) {
    return QString::fromLatin1(qv::kShortPrefix) + QLatin1String(tail);
}
QString owning(const char* tail) {
    return QString::fromLatin1(qv::kSuitePrefix) + QLatin1String(tail);
}

} // namespace

// applicationBundleFromRaw() reverses this mapping by comparing complete strings, so no two
// bundles may share an identifier; the lower-numbered one would be found for both.
QString rawString(QVApplicationBundle bundle) {
    switch (bundle) {
    case QVApplicationBundle::AppBundle_ScanToQVDazu:
        return owning(".ScanToQVDazu");
    case QVApplicationBundle::AppBundle_QBOBridge:
        return owning(".QBOBridge");
    case QVApplicationBundle::AppBundle_ScanToEmail:
        return QString::fromLatin1(qv::kMailLauncherBundleId);
    case QVApplicationBundle::AppBundle_PrintSendLauncher:
        return QString::fromLatin1(qv::kPrintLauncherBundleId);
    case QVApplicationBundle::AppBundle_DirSaveLauncher:
        return QString::fromLatin1(qv::kFolderLauncherBundleId);
    case QVApplicationBundle::AppBundle_Word:
        return QStringLiteral("com.abbyy.FineReader for Quvindra.WordBridge");
    case QVApplicationBundle::AppBundle_Excel:
        return QStringLiteral("com.abbyy.FineReader for Quvindra.ExcelBridge");
    case QVApplicationBundle::AppBundle_PowerPoint:
        return QStringLiteral("com.abbyy.FineReader for Quvindra.PowerPointBridge");
    case QVApplicationBundle::AppBundle_SearchablePDF:
        return QStringLiteral("com.abbyy.FineReader for Quvindra");
    case QVApplicationBundle::AppBundle_SalesforceCRM:
        return older(".Quvindra.SalesforceBridge");
    case QVApplicationBundle::AppBundle_NWord:
        return owning(".WordBridge");
    case QVApplicationBundle::AppBundle_NExcel:
        return owning(".ExcelBridge");
    case QVApplicationBundle::AppBundle_NPowerPoint:
        return owning(".PowerPointBridge");
    case QVApplicationBundle::AppBundle_NSearchablePDF:
        return owning(".SearchablePDFBridge");
    }
    return {};
}

// Tries each value from 0 up to AppBundle_NSearchablePDF and compares exactly, including case. A
// bundle numbered after that bound is not found until the bound is moved.
std::optional<QVApplicationBundle> applicationBundleFromRaw(const QString& raw) {
    for (int i = 0; i <= int(QVApplicationBundle::AppBundle_NSearchablePDF); ++i) {
        const auto b = QVApplicationBundle(i);
        if (rawString(b) == raw) return b;
    }
    return std::nullopt;
}

// Each of these keys equals the identifier of the matching program in the bundle version of
// rawString(). Change both together, or settings and programs no longer meet under one name.
QString rawString(QVKeyNameOfExtAppSettings key) {
    switch (key) {
    case QVKeyNameOfExtAppSettings::MailSendLauncher:
        return QString::fromLatin1(qv::kMailLauncherBundleId);
    case QVKeyNameOfExtAppSettings::PrintSendLauncher:
        return QString::fromLatin1(qv::kPrintLauncherBundleId);
    case QVKeyNameOfExtAppSettings::SalesforceBridge:
        return older(".Quvindra.SalesforceBridge");
    case QVKeyNameOfExtAppSettings::ScanToQVDazu:
        return owning(".ScanToQVDazu");
    case QVKeyNameOfExtAppSettings::QBOBridge:
        return owning(".QBOBridge");
    }
    return {};
}

// Works like applicationBundleFromRaw(), with QBOBridge as the upper bound; a key numbered after
// it needs a new bound.
std::optional<QVKeyNameOfExtAppSettings> keyNameOfExtAppSettingsFromRaw(const QString& raw) {
    for (int i = 0; i <= int(QVKeyNameOfExtAppSettings::QBOBridge); ++i) {
        const auto k = QVKeyNameOfExtAppSettings(i);
        if (rawString(k) == raw) return k;
    }
    return std::nullopt;
}

int sharePointShowSetting() {
    return g_sharePointShowSetting.load();
}
void setSharePointShowSetting(int value) {
    g_sharePointShowSetting.store(value);
}
// Reads the value and resets it to 0 in one atomic step. With a separate read and write, a value
// set by another thread in between would be lost, or two callers could take the same one.
int takeSharePointShowSetting() {
    return g_sharePointShowSetting.exchange(0);
}

// --- scanner models

namespace {
// Model names are the base for the display, help and icon names below, so changing one also
// changes the icon that is asked for. A value outside the enum gives an empty string.
const char* modelName(QVDeviceType type) {
    switch (type) {
    case QVDeviceType::Falcon:
        return "Falcon";
    case QVDeviceType::Robin:
        return "Robin";
    case QVDeviceType::Finch:
        return "Finch";
    case QVDeviceType::Finchi:
        return "Finchi";
    case QVDeviceType::Raven:
        return "Raven";
    case QVDeviceType::Osprey:
        return "Osprey";
    case QVDeviceType::Heroni:
        return "Heroni";
    case QVDeviceType::Kestrel:
        return "Kestrel";
    case QVDeviceType::Condor:
        return "Condor";
    case QVDeviceType::Plover:
        return "Plover";
    case QVDeviceType::Harrier:
        return "Harrier";
    case QVDeviceType::Merlin:
        return "Merlin";
    }
    return "";
}
} // namespace

QString getScannerType(QVDeviceType type) {
    return QString::fromLatin1(modelName(type));
}
QString getDeviceNameForLog(QVDeviceType type) {
    return getScannerType(type);
}
// This is the name with the brand in front; getScannerType() gives the bare model.
QString getDeviceName(QVDeviceType type) {
    return QStringLiteral("Quvindra ") + getScannerType(type);
}
// Help names are the model names in lower case: "Falcon" becomes "falcon".
QString getDeviceHelpName(QVDeviceType type) {
    return getScannerType(type).toLower();
}

// Most models use "icn_", the model name and "_s". Finch and Finchi share one icon, and Heroni
// uses the name without its final i, so these are written out.
QString getDeviceIconNameForPre(QVDeviceType type) {
    switch (type) {
    case QVDeviceType::Finch:
    case QVDeviceType::Finchi:
        return QStringLiteral("icn_Finch_s");
    case QVDeviceType::Heroni:
        return QStringLiteral("icn_Heron_s");
    case QVDeviceType::Kestrel:
    case QVDeviceType::Merlin:
        // In the Black Kestrel countries these two models get the "_b" picture, so Kestrel gives
        // "icn_Kestrel_b_s" there and "icn_Kestrel_s" elsewhere. The region is asked for these two
        // models alone.
        if (profileEnvironment().isBlackKestrelRegion()) return "icn_" + getScannerType(type) + "_b_s";
        break;
    default:
        break;
    }
    return "icn_" + getScannerType(type) + "_s";
}

// Uses the first three letters of the model name in capitals. Finch and Finchi have no code and
// give an empty string, which callers must handle before building a name from it.
QString getDeviceNameForVideoTutorial(QVDeviceType type) {
    switch (type) {
    case QVDeviceType::Falcon:
        return QStringLiteral("FAL");
    case QVDeviceType::Robin:
        return QStringLiteral("ROB");
    case QVDeviceType::Finch:
    case QVDeviceType::Finchi:
        return QString();
    case QVDeviceType::Raven:
        return QStringLiteral("RAV");
    case QVDeviceType::Osprey:
        return QStringLiteral("OSP");
    case QVDeviceType::Heroni:
        return QStringLiteral("HER");
    case QVDeviceType::Kestrel:
        return QStringLiteral("KES");
    case QVDeviceType::Condor:
        return QStringLiteral("CON");
    case QVDeviceType::Plover:
        return QStringLiteral("PLO");
    case QVDeviceType::Harrier:
        return QStringLiteral("HAR");
    case QVDeviceType::Merlin:
        return QStringLiteral("MER");
    }
    return QString();
}

QString getStateDescription(QVDeviceStatus status) {
    switch (status) {
    case QVDeviceStatus::Scanable:
        return localizedString("IDS_SCANVIEW_SCANABLE");
    case QVDeviceStatus::BatteryLow:
        return localizedString("IDS_SCANVIEW_BATTERYLOW");
    case QVDeviceStatus::InSearching:
        return localizedString("IDS_SCANVIEW_INSEARCHING");
    // In use, disconnected and single state share the general message that scanning is not
    // possible. The lookup after the switch also serves values outside the enum.
    case QVDeviceStatus::InUsing:
    case QVDeviceStatus::DisConnect:
    case QVDeviceStatus::SingleState:
        break;
    }
    return localizedString("IDS_SCANVIEW_DISSCANABLE");
}

// --- management codes

QString ErrorAlertMessage(QVAccountCheckError error) {
    // An empty string means there is nothing to report, so test for it before opening an alert.
    switch (error) {
    case QVAccountCheckError::NoError:
        return QString();
    case QVAccountCheckError::NotAgreement:
        return localizedString("IDS_MSG_NOT_AGREE_QVCLOUD_PROFILEWND");
    case QVAccountCheckError::NetworkError:
        return localizedString("IDS_MSG_CLOUD_COMMUNICATION_FAILED");
    case QVAccountCheckError::PlistError:
        return localizedString(text::ACCOUNTCHECK_PLISTERROR);
    }
    return QString();
}

QString WarningMessage(QVCloudSettingStage stage) {
    switch (stage) {
    case QVCloudSettingStage::Complete:
        return QString();
    case QVCloudSettingStage::Agreement:
        // The same key as for NotAgreement in ErrorAlertMessage(), so a change to that text shows
        // in both places.
        return localizedString("IDS_MSG_NOT_AGREE_QVCLOUD_PROFILEWND");
    case QVCloudSettingStage::WiFiSetting:
        return localizedString("IDS_MSG_GUIDE_WIFI_SETTING");
    case QVCloudSettingStage::ProxySetting:
        return localizedString("IDS_MSG_NOT_PROXY_SETTING");
    case QVCloudSettingStage::AccountSetting:
        return localizedString(text::CLOUDSETTING_ACCOUNTINFO_REQUIRED);
    }
    return QString();
}

// Returns the key untranslated, and null for a value outside the enum.
const char* searchTypeTitleKey(SearchType type) {
    switch (type) {
    case SearchType::keyword:
        return "IDS_Title_SearchField_Keyword";
    case SearchType::title:
        return "IDS_Title_SearchField_MenuItem_Title";
    case SearchType::date:
        return "IDS_Title_SearchField_MenuItem_Date";
    case SearchType::label:
        return "IDS_Title_SearchField_MenuItem_Label";
    case SearchType::companyName:
        return "IDS_Title_SearchField_MenuItem_CompanyName";
    case SearchType::personName:
        return "IDS_Title_SearchField_MenuItem_PersonName";
    case SearchType::vendorName:
        return "IDS_Title_SearchField_MenuItem_VendorName";
    case SearchType::document:
        return "IDS_Title_SearchField_MenuItem_Document";
    case SearchType::card:
        return "IDS_Title_SearchField_MenuItem_Card";
    case SearchType::receipt:
        return "IDS_Title_SearchField_MenuItem_ReceiptInvoice";
    case SearchType::photo:
        return "IDS_Title_SearchField_MenuItem_Photo";
    case SearchType::receipt_Receipt:
        return "IDS_Title_SearchField_MenuItem_Receipt";
    case SearchType::receipt_Invoice:
        return "IDS_Title_SearchField_MenuItem_Invoice";
    }
    return nullptr;
}

// Pass only listed search types: the key goes on to the lookup without a check for null.
QString searchTypeString(SearchType type) {
    return localizedString(searchTypeTitleKey(type));
}

} // namespace qv::profiles
