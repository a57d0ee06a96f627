/*
 * Translates the numeric indexes used by the rest of the store into the text keys of its maps, and
 * user colours between their number and their hex code. Each group of settings has its own table,
 * and a small getter per table passes the index to one shared bounds-checked lookup. The position
 * in a table is the index, so the order of the strings must match the constants in the header. The
 * tables are constant, so the getters share no changing state and can be called in any order.
 */
#include "ConfigKeys.h"

#include <array>
#include <iterator>

namespace qv::config {

namespace {

// Returns a null QString for an index outside the table, so callers can pass any number. The
// negative test must come first, since a negative index cast to size_t would turn into a huge
// number.
template <size_t N> QString lookUp(const std::array<const char*, N>& table, int index) {
    if (index < 0 || size_t(index) >= N) return QString();
    return QString::fromLatin1(table[size_t(index)]);
}

// The array size comes from the header's count. One string too many does not compile, but one too
// few leaves a null pointer at the end, which lookUp turns into a null key. Keep table, constants
// and count in step.
constexpr std::array<const char*, kCommonKeyCount> kCommonKeys = {
    "ReceiptSetting",
    "Reception Port",
    "Custom App Index",
    "Folder",
    "Application List",
    "Extension App List",
    "Extern App Index",
    "Crop Report",
    "Auto Connect Wifi",
    "Specified IP",
    "Wifi Info",
    "Wifi Connected Scanner",
    "Wifi Connected Mac Address",
    "Multifeed Delete Scanned File",
    "OCRLang",
    "Extension App Settings for Zove",
    "UserName",
    "UserID",
    "UserColor",
    "AccountName",
    "AccountColor",
    "Noise Reduction",
    "NoticeResult",
    "RAWDataSave",
    "AutoStart",
    "ShowEscanMsg",
    "CloudService App List",
    "InfoAutoHosei",
    "TitleAutoHosei",
    "ShowTitleAutoHoseiMsg",
    "Predefine App List",
    "Show Progress Window",
    "Show Scan Files After Scan",
    "AutoStartUp",
    "UserIcon",
    "ShowDuplicateUserNameMsg",
    "ProfileSync",
    "TaxSettings",
    "ShowPageNotice",
};

// Some of these strings also appear in other tables, such as "UserName" among the common keys and
// "DocType" among the profile keys. A key is only unique within its own map.
constexpr std::array<const char*, kProfileCommonKeyCount> kProfileCommonKeys = {
    "Non Viewer",
    "Application ID",
    "NotRegisterToDazu",
    "AppSettingsFolder",
    "Pre Correction",
    "Book Divide Type",
    "Multi crop",
    "Paper Type",
    "Document Unite",
    "Page Size Code",
    "Custom Pagesize",
    "CS Page Size Code",
    "CS Process Mode",
    "CS Sepa Page Size Code",
    "Continue Scan",
    "Continue Scan For ReturnPath",
    "AutoScan",
    "RPP",
    "Destination",
    "DocType",
    "First TimesScan Interval",
    "Save Folder",
    "Labels",
    "Mixed Paper Size Scan With Multifeed",
    "ProfileID",
    "ProfileIcon",
    "Osprey ContinueScan Mode",
    "Osprey ContinueScan Setting",
    "Osprey StartScan Setting",
    "Second TimesScan Interval",
    "Setting Name",
    "TemplateID",
    "VIAqCloud",
    "HighQualityImage",
    "Explanation",
    "Extension App Settings",
    "UserName",
    "UserID",
    "UserColor",
    "HostName",
    "SharedFolder",
    "Service",
    "Dark Mode",
    "Check Glaze paper",
    "AutoName",
    "ReduceStraightLine",
    "Contents Correction Setting",
    "Contents Correction Type",
    "SNetworkFolderInfo",
    "LongPageSizeScan",
    "AutoDataSync",
    "Paper Tilt Correction",
    "Fixed Position Unite",
    "Document Unite Position",
    "UseAISettings",
};

// The spellings are the keys themselves. Changing one, for instance "Button Defination", would
// keep values stored under the old spelling from being found.
constexpr std::array<const char*, kProfileKeyCount> kProfileKeys = {
    "EScanMode",
    "BW Brightness Setting",
    "Button Defination",
    "Color Mode",
    "DocType",
    "Document mode",
    "File Format",
    "File Split",
    "File name head",
    "File naming method",
    "Katamuki Hosei",
    "MMR2",
    "Muki Hosei",
    "PDFLagOcr",
    "PDFSearchable",
    "QTbl",
    "Reduce Bleed Through",
    "Resolutions",
    "Skip Blank Page",
    "Split Page Number",
    "TypFNUseDate",
    "TypFNUseTime",
    "TypFNUseItem",
    "TypFNDateFormat",
    "File index digits",
    "Use File index digits",
    "TypFNCustomFormat",
    "PaperLagOcr",
    "AutoHosei",
    "RedEyeHosei",
    "FadingHosei",
    "SavePassword2",
    "Password2",
    "WordSettings",
    "ExcelSettings",
    "PowerPointSettings",
    "TextOCRMethod",
    "DocModeValue",
};

// Counted along each row, three to a line: "PowerOff" is index 6 and "Current Profile ID" index
// 10. That string and "DeviceSerialNo" are also spelled out in the reply constants of
// ConfigActions.h, and the two places must agree.
constexpr std::array<const char*, kDeviceKeyCount> kDeviceKeys = {
    "DeviceName",         "DeviceSerialNo",     "DeviceType",
    "MacAddress",         "FirmwareVersion",    "Profiles",
    "PowerOff",           "PowerOffTime",       "BatteryPowerOffTime",
    "StartMode",          "Current Profile ID", "CreateDate",
    "LastConnectMode",    "WifiDisableMode",    "DeviceMode",
    "FirmCategory",       "AEDevice",           "SelectUserForTamarack",
    "OtherProfilesCount", "HasLocalHost",       "ProfileOrderUpdate",
    "NPSupportSearchPDF", "ModelColor",         "SupportLongPage",
};

// These two keys come from named constants, so code using the constants directly stays in step
// with the table.
constexpr std::array<const char*, 2> kDeviceProfileKeys = {key::kDevProfileID, key::kDevProfileLCD};
// Document kinds count from 1, so this table is read through getDocTypeKeyString, which shifts the
// number.
constexpr std::array<const char*, 4> kDocTypeKeys = {"Document Settings", "Card Settings", "Receipt Settings",
                                                     "Photo Settings"};
constexpr std::array<const char*, 2> kReceiptSettingKeys = {"Custom Currency", "Default Currency"};
// Callers use bare numbers here: handleEnvSettingSave reads the root folder as index 0.
constexpr std::array<const char*, 2> kFolderKeys = {"RootFolder", "RootFolderType"};
constexpr std::array<const char*, 3> kOCRLangKeys = {"Document", "Card", "Receipt"};
constexpr std::array<const char*, 2> kTaxSettingsKeys = {"ShowTax", "TaxName"};
constexpr std::array<const char*, 5> kAppKeys = {"Application Command", "Application Name",
                                                 "Application Location", "Application Description",
                                                 "Support Format"};
constexpr std::array<const char*, 2> kTypFNUseItemKeys = {"BusinessCard", "Receipt"};
// The order is tied to the position table and the name format in ConfigDefaults.cpp, which use
// entries 0 and 2 of this table.
constexpr std::array<const char*, kTypFNItemCount> kBusinessCardItemKeys = {
    "Company", "Department", "Name",   "JobTitle", "PhoneNumber", "FAXNumber",
    "ZipCode", "Address",    "Mobile", "Website",  "Email",       "ScanDate"};
// Not parallel to the card items: "ScanDate" is entry 8 here and entry 11 there. The defaults use
// entries 3 and 0.
constexpr std::array<const char*, kTypFNItemCount> kReceiptItemKeys = {
    "Vendor",   "Amount",  "Currency", "ReceiptDate", "Tax",   "PaymentMethod",
    "CardType", "CardNum", "ScanDate", "RefNO",       "Terms", "DueDate"};
// The default functions address these three tables by plain numbers, so a new key belongs at the
// end unless their cases are renumbered.
constexpr std::array<const char*, kWordSettingCount> kWordKeys = {
    "WordFileSplit",     "WordSplitPageNumber", "WordFileSetting", "WordLagOcr",      "WordKeepLines",
    "WordKeepTextColor", "WordHighLightError",  "WordKeepImages",  "WordImageQuality"};
constexpr std::array<const char*, kExcelSettingCount> kExcelKeys = {
    "ExcelFileSplit", "ExcelSplitPageNumber", "ExcelFileSetting", "ExcelLagOcr", "ExcelTableSetting"};
constexpr std::array<const char*, kPowerPointSettingCount> kPowerPointKeys = {
    "PPTFileSplit", "PPTSplitPageNumber", "PPTFileSetting", "PPTLagOcr",
    "PPTKeepLines", "PPTKeepImages",      "PPTImageQuality"};

// Colour number n is entry n - 1. The order fixes what a stored number means, so it must not
// change.
constexpr std::array<const char*, 8> kColors = {"#0099CC", "#DD0023", "#E78E00", "#32BB3B",
                                                "#1D8766", "#1138B4", "#7A00B1", "#E9389E"};

} // namespace

QString getCommonKeyString(int index) {
    return lookUp(kCommonKeys, index);
}
QString getProfileCommonKeyString(int index) {
    return lookUp(kProfileCommonKeys, index);
}
QString getProfileKeyString(int index) {
    return lookUp(kProfileKeys, index);
}
QString getDeviceKeyString(int index) {
    return lookUp(kDeviceKeys, index);
}
QString getDeviceProfileKeyString(int index) {
    return lookUp(kDeviceProfileKeys, index);
}
QString getDocTypeKeyString(int docType) {
    // Kind 1 gives "Document Settings" and kind 4 "Photo Settings". Kind 0 becomes -1, which
    // lookUp answers with a null string.
    return lookUp(kDocTypeKeys, docType - 1);
}
QString getReceiptSettingKeyString(int index) {
    return lookUp(kReceiptSettingKeys, index);
}
QString getFolderKeyString(int index) {
    return lookUp(kFolderKeys, index);
}
QString getOCRLangKeyString(int index) {
    return lookUp(kOCRLangKeys, index);
}
QString getTaxSettingsKeyString(int index) {
    return lookUp(kTaxSettingsKeys, index);
}
QString getAppKeyString(int index) {
    return lookUp(kAppKeys, index);
}
QString getTypFNUseItemKeyString(int index) {
    return lookUp(kTypFNUseItemKeys, index);
}
QString getTypFNUseItemBusinessCardKeyString(int index) {
    return lookUp(kBusinessCardItemKeys, index);
}
QString getTypFNUseItemReceiptKeyString(int index) {
    return lookUp(kReceiptItemKeys, index);
}
QString getWordSettingKeyString(int index) {
    return lookUp(kWordKeys, index);
}
QString getExcelSettingKeyString(int index) {
    return lookUp(kExcelKeys, index);
}
QString getPowerPointSettingKeyString(int index) {
    return lookUp(kPowerPointKeys, index);
}

// Numbers 2 to 8 pick their own entry, so 5 gives "#1D8766". Number 1 and anything out of range,
// such as 0 or 9, give the first colour.
QString convertColor(int color) {
    if (color < 2 || color > 8) return QString::fromLatin1(kColors[0]);
    return QString::fromLatin1(kColors[size_t(color - 1)]);
}

// The reverse of convertColor, and numbers 1 to 8 survive the way there and back. The comparison
// is exact: "#32BB3B" gives 4, while the same code in lower case is not found.
int convertScannerColor(const QString& color) {
    for (size_t i = 0; i < kColors.size(); ++i)
        if (color == QLatin1String(kColors[i])) return int(i) + 1;
    // An unknown colour gives the same number as the first one, so callers cannot tell the two
    // apart.
    return 1;
}

} // namespace qv::config
