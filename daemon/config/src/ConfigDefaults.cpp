// Defaults of every value the store keeps.

#include "QVMonitorConfigController.h"

#include "DaemonBundle.h"
#include "QVLog/QVLog.h"
#include "TextTruncation.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>

namespace qv::config {

namespace {

constexpr int kDefaultReceptionPort = 53220;
// Relative to the home folder; getFolderDefaultValue puts the slash in between.
constexpr char kDefaultRootFolder[] = "Documents/Quvindra Zove folder";
constexpr char kDefaultUserIcon[] = "009";
constexpr char kDefaultService[] = "Evernote";
constexpr char kFileNameNoTitle[] = "FileNameNoTitle";
constexpr char kFileNameNoTitleFallback[] = "untitled";
// Language id used when neither the system's nor the resources' language can be taken.
constexpr int kEnglish = 10;
// Compared with the answer of receiptLanguageForCountry; a match leads to kReceiptFallback.
constexpr int kNoReceiptLanguage = 1000;
// Receipt id 1014 needs pack 10 by the table below, the same id as kEnglish. It is returned
// without a check that the pack is installed.
constexpr int kReceiptFallback = 1014;

struct CurrencyOfCountry {
    const char* country;
    const char* currency;
};
// Searched from the top, and the first matching country wins.
constexpr CurrencyOfCountry kCurrencies[] = {
    {"US", "USD"}, {"CA", "CAD"}, {"GB", "GBP"}, {"FR", "EUR"}, {"DE", "EUR"}, {"IT", "EUR"},
    {"ES", "EUR"}, {"PT", "EUR"}, {"NL", "EUR"}, {"PL", "EUR"}, {"RU", "RUB"}, {"AU", "AUD"},
    {"CN", "CNY"}, {"TW", "TWD"}, {"KR", "KRW"}, {"SG", "SGD"}, {"MX", "MXN"}, {"JP", "JPY"},
};
constexpr const char* kAmericas[] = {"US", "CA", "MX", "CO", "CL", "AR", "PE"};
// Both name tables are indexed by tax row 0 to 3. The fifth row, "Other", is added in
// getTaxSettingsDefaultValue, so a new name here also needs the row limits there changed.
constexpr const char* kCanadaTaxNames[] = {"GST / TPS", "HST / TVH", "PST / TVP", "QST / TVQ"};
constexpr const char* kTaxNames[] = {"Tax-A", "Tax-B", "Tax-C", "Tax-D"};

// The language pack each receipt language needs (receipt ids 1001-1016).
constexpr int kReceiptPacks[16] = {10, 10, 12, 2, 12, 11, 13, 16, 10, 4, 14, 3, 10, 10, 1, 15};

// File-naming positions of the business-card and receipt items (0 = not used).
constexpr int kBusinessCardPositions[kTypFNItemCount] = {1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Item 3 comes first and item 0 second, which matches the "ReceiptDate_Vendor" format built in
// getProfileDefaultValue. The card table above matches "Company_Name" in the same way. Change
// table and format together.
constexpr int kReceiptPositions[kTypFNItemCount] = {2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};

// Builds a settings map by asking for the key and the default of each index from 0 to count - 1.
// The key table and the default function must therefore use the same numbering, and count must not
// exceed the table, or entries would land under a null key.
QVariantMap fill(int count, QString (*keyOf)(int), const std::function<QVariant(int)>& valueOf) {
    QVariantMap out;
    for (int i = 0; i < count; ++i) {
        const QVariant v = valueOf(i);
        // An index without a default is left out of the map altogether, so readers find the key
        // missing and not a null value under it.
        if (v.isValid()) out.insert(keyOf(i), v);
    }
    return out;
}

QString fileNameNoTitle() {
    return daemonString(QString::fromLatin1(kFileNameNoTitle), QString::fromLatin1(kFileNameNoTitleFallback));
}

} // namespace

QString QVMonitorConfigController::getDefaultCurrency() const {
    const QString country = m_env.countryCode();
    for (const auto& c : kCurrencies)
        if (country == QLatin1String(c.country)) return QString::fromLatin1(c.currency);
    return QString("");
}

// True for seven countries of the Americas and not just for the United States: "CA" and "PE" count
// as well.
bool QVMonitorConfigController::isUSRegion() const {
    const QString country = m_env.countryCode();
    for (const char* c : kAmericas)
        if (country == QLatin1String(c)) return true;
    return false;
}

// Kinds 1 and 2 take a language id as it is, while kind 3 takes a receipt id and looks up the pack
// it needs. Ids and kinds not handled here count as installed.
bool QVMonitorConfigController::isLangPackageInstalled(int languageId, int kind) const {
    if (kind == 1 || kind == 2) {
        // These two ids are accepted without asking the environment for a pack.
        if (languageId == 99 || languageId == 9999) return true;
        return m_env.isLanguagePackInstalled(languageId);
    }
    if (kind == 3) {
        // The range keeps the table index within 0 to 15. Receipt id 1003, for example, reads
        // entry 2 and asks for pack 12.
        if (languageId >= 1001 && languageId <= 1016)
            return m_env.isLanguagePackInstalled(kReceiptPacks[languageId - 1001]);
        return true;
    }
    return true;
}

// Picks a language whose pack is present. Cards and documents try the system language, then the
// resource language, then English; receipts go by the country instead.
int QVMonitorConfigController::getDefaultOCRLanguage(int kind) const {
    if (kind == kDocCard) {
        const int system = m_env.systemLanguageId();
        // Cards take only ids 1 to 16. A system id of 100 is passed over even with its pack
        // installed, and the resource language is tried next.
        if (system >= 1 && system <= 16 && m_env.isLanguagePackInstalled(system)) return system;
        const int resource = m_env.resourceLanguageId();
        const bool installed = resource == 99 || resource == 9999 || m_env.isLanguagePackInstalled(resource);
        // The limit of 16 also rules out 99 and 9999, although the line above counts them as
        // installed; they end at English.
        return resource <= 16 && installed ? resource : kEnglish;
    }
    if (kind == kDocReceipt) {
        const int receipt = m_env.receiptLanguageForCountry(m_env.countryCode());
        // The fallback serves both a country without a receipt language and a missing pack.
        // Receipt id 1004, for example, needs pack 2; without it the answer is 1014.
        if (receipt == kNoReceiptLanguage || !isLangPackageInstalled(receipt, kDocReceipt))
            return kReceiptFallback;
        return receipt;
    }
    const int k = kind == kDocCard || kind == kDocReceipt ? kind : kDocDocument;
    const int system = m_env.systemLanguageId();
    // A system id of 0 is never used. The cards' limit of 16 does not apply here, so a system id
    // of 100 with an installed pack is taken for documents.
    if (system != 0 && isLangPackageInstalled(system, k)) return system;
    const int resource = m_env.resourceLanguageId();
    if (isLangPackageInstalled(resource, k)) return resource;
    return kEnglish;
}

// Cuts a computer name to fit a fixed length and adds a number in brackets when digit is 1 to 99.
// A digit outside 0 to 99 is logged and treated as 0, which means no number: 100 gives the bare
// name.
QString QVMonitorConfigController::convertComputerName(const QString& name, int digit) {
    if (digit > 99 || digit < 0) {
        QVLOG_WARN("iDigit range over.");
        digit = 0;
    }
    QString text = name;
    // Only a null name is reported; an empty one passes without a warning.
    if (name.isNull()) {
        QVLOG_WARN("strComputerName is nil.");
        text = QString("");
    }
    if (digit == 0) return substringToIndexEnsureCharacterIntegrity(text, 30);
    // The cut leaves room for the suffix so that the total stays at 30: 27 plus "(5)", or 26 plus
    // "(12)".
    const QString head = substringToIndexEnsureCharacterIntegrity(text, digit <= 9 ? 27 : 26);
    return QStringLiteral("%1(%2)").arg(head).arg(digit);
}

// The file is read again on each call. A result that is not a map at the top level gives an empty
// map, so callers need no type check.
QVariantMap QVMonitorConfigController::getDefaultTemplate() {
    const QVariant value = qv::plist::readPlist(daemonResourcePath(QStringLiteral("Template.plist")));
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QString QVMonitorConfigController::getLocalLanguageForDefaultSetting() {
    // Ids without a case, 10 among them, give "English". The two Chinese results are locale codes
    // where the others are English language names.
    switch (languageId()) {
    case 1:
        return QStringLiteral("Japanese");
    case 2:
        return QStringLiteral("zh_CN");
    case 3:
        return QStringLiteral("zh_TW");
    case 4:
        return QStringLiteral("Korean");
    case 11:
        return QStringLiteral("German");
    case 12:
        return QStringLiteral("French");
    case 13:
        return QStringLiteral("Italian");
    case 14:
        return QStringLiteral("Spanish");
    case 15:
        return QStringLiteral("Portuguese");
    case 16:
        return QStringLiteral("Russian");
    case 100:
        return QStringLiteral("Arabic");
    case 302:
        return QStringLiteral("Dutch");
    case 308:
        return QStringLiteral("Polish");
    default:
        return QStringLiteral("English");
    }
}

// ---- common ----

QVariant QVMonitorConfigController::getCommonDefaultValue(int index) const {
    // Indexes without a case, such as kComUserColor, have no default and return an invalid
    // QVariant; callers have to allow for that.
    switch (index) {
    case kComReceiptSetting:
        return createDefaultReceiptSetting();
    case kComReceptionPort:
        return kDefaultReceptionPort;
    case kComFolder:
        return createDefaultFolder();
    case kComCropReport:
    case kComAutoConnectWifi:
    case kComNoticeResult:
    case kComRAWDataSave:
    case kComShowEscanMsg:
    case kComInfoAutoHosei:
    case kComTitleAutoHosei:
    case kComShowTitleAutoHoseiMsg:
    case kComShowProgressWindow:
    case kComShowScanFilesAfterScan:
    case kComAutoStartUp:
    case kComShowDuplicateUserNameMsg:
    case kComProfileSync:
    case kComShowPageNotice:
    case kComAccountColor:
        return 1;
    case kComSpecifiedIP:
    case kComMultifeedDeleteScannedFile:
    case kComNoiseReduction:
    case kComAutoStart:
        return 0;
    case kComOCRLang:
        return createDefaultOCRLang();
    case kComUserName:
        // Digit 0 means no number is added, so the name is only cut to 30.
        return convertComputerName(m_env.computerName(), 0);
    case kComUserID:
        // The id is made anew and not read back, so it stays the same only if the caller stores
        // it.
        return generateUUID();
    case kComAccountName:
        return QString("");
    case kComUserIcon:
        return QString::fromLatin1(kDefaultUserIcon);
    case kComTaxSettings:
        return createDefaultTaxSettings();
    default:
        return {};
    }
}

// The indexes follow kReceiptSettingKeys: 0 is the custom currency, 1 the currency of the country.
QVariant QVMonitorConfigController::getReceiptSettingDefaultValue(int index) const {
    if (index == 0) return QString("");
    if (index == 1) return getDefaultCurrency();
    return {};
}

QVariant QVMonitorConfigController::getFolderDefaultValue(int index) {
    if (index == 0) return QDir::homePath() + QLatin1Char('/') + QLatin1String(kDefaultRootFolder);
    if (index == 1) return 0;
    return {};
}

QVariant QVMonitorConfigController::getOCRLangDefaultValue(int index) const {
    // Index 0 to 2 becomes kind 1 to 3. Without this check an index of 3 would be passed on as
    // kind 4 and get the document language.
    if (index < 0 || index > 2) return {};
    return getDefaultOCRLanguage(index + 1);
}

// Here k selects the field, 0 for "ShowTax" and 1 for "TaxName", and row the tax line. Field 1 of
// row 1 is "HST / TVH" for Canada and "Tax-B" elsewhere. isFrench matters only for row 4, whatever
// the country.
QVariant QVMonitorConfigController::getTaxSettingsDefaultValue(int k, int row, bool isCA,
                                                               bool isFrench) const {
    if (k == 0) return isCA ? 1 : 0;
    if (k != 1) return {};
    // Must come before the table access below, as the tables hold only rows 0 to 3.
    if (row < 0 || row > 4) return QString("");
    if (row == 4) return isFrench ? QStringLiteral("Autre") : QStringLiteral("Other");
    return QString::fromUtf8(isCA ? kCanadaTaxNames[row] : kTaxNames[row]);
}

QVariantMap QVMonitorConfigController::createDefaultReceiptSetting() const {
    return fill(2, getReceiptSettingKeyString, [this](int i) { return getReceiptSettingDefaultValue(i); });
}

QVariantMap QVMonitorConfigController::createDefaultFolder() {
    return fill(2, getFolderKeyString, [](int i) { return getFolderDefaultValue(i); });
}

QVariantMap QVMonitorConfigController::createDefaultOCRLang() const {
    return fill(3, getOCRLangKeyString, [this](int i) { return getOCRLangDefaultValue(i); });
}

// Returns a list and not a map: the place in the list is the row number, so the order must be
// kept. Country and language are read once, so all rows agree.
QVariantList QVMonitorConfigController::createDefaultTaxSettings() const {
    const bool isCA = m_env.countryCode() == QLatin1String("CA");
    // Only the start is compared, so "fr-CA" counts as French just as "fr" does.
    const bool isFrench = m_env.firstLocalisation().startsWith(QLatin1String("fr"));
    QVariantList rows;
    for (int row = 0; row < kTaxRowCount; ++row)
        rows.append(fill(2, getTaxSettingsKeyString,
                         [&](int k) { return getTaxSettingsDefaultValue(k, row, isCA, isFrench); }));
    return rows;
}

// ---- profiles ----

QVariant QVMonitorConfigController::getProfileCommonDefaultValue(int index, int t, bool e) const {
    // The defaults depend on t and e in a few cases only; the rest are fixed. An index without a
    // case, such as kPcProfileID, gives an invalid QVariant, so the caller must supply that value.
    switch (index) {
    case kPcNonViewer:
    case kPcNotRegisterToDazu:
    case kPcBookDivideType:
    case kPcPaperType:
    case kPcPageSizeCode:
    case kPcDestination:
    case kPcDocType:
    case kPcApplicationID:
    case kPcTemplateID:
    case kPcOspreyContinueScanMode:
    case kPcOspreyContinueScanSetting:
    case kPcOspreyStartScanSetting:
    case kPcVIAqCloud:
    case kPcHighQualityImage:
    case kPcDarkMode:
    case kPcCheckGlazePaper:
    case kPcAutoName:
    case kPcLongPageSizeScan:
    case kPcAutoDataSync:
    case kPcFixedPositionUnite:
    case kPcUseAISettings:
        return 0;
    case kPcPreCorrection:
    case kPcDocumentUnite:
    case kPcReduceStraightLine:
        return e ? 0 : 1;
    case kPcMultiCrop:
    case kPcContinueScanForReturnPath:
    case kPcContentsCorrectionSetting:
    case kPcContentsCorrectionType:
    case kPcPaperTiltCorrection:
        return 1;
    case kPcCSPageSizeCode:
        return e ? 18 : 1;
    case kPcCSProcessMode:
    case kPcCSSepaPageSizeCode:
        return e ? 2 : 1;
    case kPcContinueScan:
        // On from 30 upwards except for 50 to 52: 23 gives 0, 30 gives 1, 51 gives 0 and 53 gives
        // 1.
        return t >= 30 && !(t >= 50 && t <= 52) ? 1 : 0;
    case kPcAutoScan:
        return t == 50 ? 1 : 0;
    case kPcRPP:
        return t >= 50 && t <= 52 ? 1 : 0;
    case kPcFirstTimesScanInterval:
    case kPcSecondTimesScanInterval:
        return 4;
    case kPcLabels:
        return QVariantList();
    case kPcMixedPaperSizeScanWithMultifeed:
        // Three outcomes: 50 gives 1, 23 gives 0 and any other t gives 2.
        return t == 50 ? 1 : (t == 23 ? 0 : 2);
    case kPcUserName:
        // The user's name, id and colour come from the common settings as they are now, not from
        // their defaults, so a profile made after a rename carries the new name.
        return getCommonValueForKey(kComUserName);
    case kPcUserID:
        return getCommonValueForKey(kComUserID);
    case kPcUserColor:
        return getCommonValueForKey(kComUserColor);
    case kPcService:
        return QString::fromLatin1(kDefaultService);
    case kPcDocumentUnitePosition:
        return 2;
    default:
        return {};
    }
}

// The document kind d is stored as the profile's type and also decides format, splitting, naming
// and OCR values. Here e changes only colour mode and resolution.
QVariant QVMonitorConfigController::getProfileDefaultValue(int index, int d, bool e) const {
    switch (index) {
    case kPfEScanMode:
    case kPfBWBrightnessSetting:
    case kPfDocumentMode:
    case kPfKatamukiHosei:
    case kPfMMR2:
    case kPfPDFSearchable:
    case kPfReduceBleedThrough:
    case kPfTypFNUseDate:
    case kPfTypFNUseTime:
    case kPfFadingHosei:
    case kPfSavePassword2:
        return 0;
    case kPfButtonDefination:
    case kPfMukiHosei:
    case kPfSkipBlankPage:
    case kPfSplitPageNumber:
    case kPfUseFileIndexDigits:
    case kPfDocModeValue:
        return 1;
    case kPfColorMode:
        return e ? 2 : 1;
    case kPfDocType:
        return d;
    case kPfFileFormat:
        return d == kDocDocument ? 1 : 2;
    case kPfFileSplit:
        // Relies on the card, receipt and photo constants following one another. A new kind placed
        // between them would be switched on as well.
        return d >= kDocCard && d <= kDocPhoto ? 1 : 0;
    case kPfFileNameHead:
        return fileNameNoTitle();
    case kPfFileNamingMethod:
    case kPfAutoHosei:
    case kPfRedEyeHosei:
        // The three settings above share this value and are on for photos only.
        return d == kDocPhoto ? 1 : 0;
    case kPfPDFLagOcr:
        return 99;
    case kPfQTbl:
        return d == kDocDocument || d == kDocPhoto ? 3 : 1;
    case kPfResolutions:
        return e ? 2 : 5;
    case kPfTypFNUseItem:
        return createDefaultTypFNUseItem();
    case kPfTypFNDateFormat: {
        const int code = m_env.dateFormatRegionCode();
        // Region code 1 gives format 3, code 2 gives format 6, and any other code gives 0.
        return code == 1 ? 3 : (code == 2 ? 6 : 0);
    }
    case kPfFileIndexDigits:
    case kPfTextOCRMethod:
        return 3;
    case kPfTypFNCustomFormat:
        // The format is built from the item keys: "Company_Name" for cards and
        // "ReceiptDate_Vendor" for receipts. Renaming or reordering those keys changes this
        // default too.
        if (d == kDocCard)
            return getTypFNUseItemBusinessCardKeyString(0) + QLatin1Char('_') +
                   getTypFNUseItemBusinessCardKeyString(2);
        if (d == kDocReceipt)
            return getTypFNUseItemReceiptKeyString(3) + QLatin1Char('_') + getTypFNUseItemReceiptKeyString(0);
        return QString("");
    case kPfPaperLagOcr:
        return d == kDocReceipt ? 1000 : 99;
    case kPfPassword2:
        return QString("");
    case kPfWordSettings:
        return createDefaultWordSettings();
    case kPfExcelSettings:
        return createDefaultExcelSettings();
    case kPfPowerPointSettings:
        return createDefaultPowerPointSettings();
    default:
        return {};
    }
}

QVariant QVMonitorConfigController::getTypFNUseItemDefaultValue(int index) {
    if (index == 0) return createDefaultTypFNUseItemBusinessCard();
    if (index == 1) return createDefaultTypFNUseItemReceipt();
    return {};
}

QVariant QVMonitorConfigController::getTypFNUseItemBusinessCardDefaultValue(int index) {
    // Keeps the index inside the table; without it a bad index would read past the array's end.
    if (index < 0 || index >= kTypFNItemCount) return {};
    return kBusinessCardPositions[index];
}

QVariant QVMonitorConfigController::getTypFNUseItemReceiptDefaultValue(int index) {
    if (index < 0 || index >= kTypFNItemCount) return {};
    return kReceiptPositions[index];
}

// Nests the two position maps under "BusinessCard" and "Receipt", which gives the value of
// kPfTypFNUseItem.
QVariantMap QVMonitorConfigController::createDefaultTypFNUseItem() {
    return fill(2, getTypFNUseItemKeyString, getTypFNUseItemDefaultValue);
}

QVariantMap QVMonitorConfigController::createDefaultTypFNUseItemBusinessCard() {
    return fill(kTypFNItemCount, getTypFNUseItemBusinessCardKeyString,
                getTypFNUseItemBusinessCardDefaultValue);
}

QVariantMap QVMonitorConfigController::createDefaultTypFNUseItemReceipt() {
    return fill(kTypFNItemCount, getTypFNUseItemReceiptKeyString, getTypFNUseItemReceiptDefaultValue);
}

// The numbers are positions in kWordKeys: index 3 is "WordLagOcr" and index 5 "WordKeepTextColor".
// Moving a key there moves its default here.
QVariant QVMonitorConfigController::getWordSettingDefaultValue(int index) const {
    switch (index) {
    case 0:
    case 2:
    case 4:
    case 6:
        return 0;
    case 1:
    case 5:
    case 7:
    case 8:
        return 1;
    case 3:
        return getDefaultOCRLanguage(kDocDocument);
    default:
        return {};
    }
}

QVariant QVMonitorConfigController::getExcelSettingDefaultValue(int index) const {
    switch (index) {
    case 0:
    case 2:
    case 4:
        return 0;
    case 1:
        return 1;
    case 3:
        // Index 3 is the OCR language in the Word, Excel and PowerPoint tables alike, and all
        // three use the document language.
        return getDefaultOCRLanguage(kDocDocument);
    default:
        return {};
    }
}

// From index 4 on the numbering differs from Word's: 5 is "PPTKeepImages" here but
// "WordKeepTextColor" there, so cases cannot be copied across.
QVariant QVMonitorConfigController::getPowerPointSettingDefaultValue(int index) const {
    switch (index) {
    case 0:
    case 2:
    case 4:
        return 0;
    case 1:
    case 5:
    case 6:
        return 1;
    case 3:
        return getDefaultOCRLanguage(kDocDocument);
    default:
        return {};
    }
}

// The count constant also sets the size of the key table. A new setting needs a key, a case in the
// default function and a higher count.
QVariantMap QVMonitorConfigController::createDefaultWordSettings() const {
    return fill(kWordSettingCount, getWordSettingKeyString,
                [this](int i) { return getWordSettingDefaultValue(i); });
}

QVariantMap QVMonitorConfigController::createDefaultExcelSettings() const {
    return fill(kExcelSettingCount, getExcelSettingKeyString,
                [this](int i) { return getExcelSettingDefaultValue(i); });
}

QVariantMap QVMonitorConfigController::createDefaultPowerPointSettings() const {
    return fill(kPowerPointSettingCount, getPowerPointSettingKeyString,
                [this](int i) { return getPowerPointSettingDefaultValue(i); });
}

// ---- devices ----

QVariant QVMonitorConfigController::getDeviceDefaultValue(int index, int t) const {
    // The serial number, profile list and current profile id have no case here. A new device
    // record therefore lacks them until they are set.
    switch (index) {
    case kDevDeviceType:
        return t;
    case kDevPowerOff:
        return 1;
    case kDevPowerOffTime:
        // Only type 52 starts with 20; all other types get 240.
        return t == 52 ? 20 : 240;
    case kDevBatteryPowerOffTime:
        return 5;
    case kDevStartMode:
    case kDevDeviceMode:
    case kDevAEDevice:
    case kDevSelectUserForTamarack:
    case kDevOtherProfilesCount:
    case kDevProfileOrderUpdate:
    case kDevNPSupportSearchPDF:
    case kDevSupportLongPage:
        return 0;
    case kDevHasLocalHost:
        return 1;
    case kDevCreateDate:
        // Taken from the environment's clock at the time of the call, so it marks when the record
        // was made.
        return m_env.now();
    case kDevModelColor:
        return QStringLiteral("00");
    default:
        return {};
    }
}

// Index 0 is the profile id, a placeholder that createAllDeviceProfiles replaces; index 1 is the
// value under kDevProfileLCD.
QVariant QVMonitorConfigController::getDeviceProfileDefaultValue(int index) {
    if (index == 0) return QString("");
    if (index == 1) return 1;
    return {};
}

QVariantMap QVMonitorConfigController::createDefaultDeviceProfile() {
    return fill(2, getDeviceProfileKeyString, getDeviceProfileDefaultValue);
}

QVariantMap QVMonitorConfigController::createDefaultDeviceWithDeviceType(int deviceType) const {
    return fill(kDeviceKeyCount, getDeviceKeyString,
                [&](int i) { return getDeviceDefaultValue(i, deviceType); });
}

// Makes a device's profile list from full profiles, one entry each and in the same order.
// Duplicates are kept. Of three profiles with the second lacking an id, two entries come out.
QVariantList QVMonitorConfigController::createAllDeviceProfiles(const QVariantList& profiles) {
    QVariantList out;
    for (const QVariant& p : profiles) {
        const QVariant id = p.toMap().value(getProfileCommonKeyString(kPcProfileID));
        // Only a missing id is skipped; an id that is present but empty still makes an entry.
        if (!id.isValid()) continue;
        QVariantMap entry = createDefaultDeviceProfile();
        entry.insert(getDeviceProfileKeyString(0), id);
        out.append(entry);
    }
    return out;
}

} // namespace qv::config
