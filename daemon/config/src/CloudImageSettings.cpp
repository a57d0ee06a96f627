// The translation between a profile's image-processing values and the cloud service's own
// vocabulary (snake-case keys and value codes).

#include "QVMonitorConfigController.h"

#include <algorithm>

namespace qv::config {

namespace {

// Selects the case in correctDifference. The numbers are passed as plain ints through the field
// table, where 0 is reserved for "copy unchanged", so no conversion may use 0.
enum Conversion : int {
    kQuality = 24,
    kColorMode = 26,
    kFileFormat = 27,
    kResolution = 29,
    kPaperHandling = 53,
    kDateFormat = 60,
    kReceiptLanguage = 61,
    kReceiptCountry = 77,
};

// Swaps the outer two values in each group of three: 0 and 2, 3 and 5, 6 and 8. The table is its
// own inverse, so one copy serves both directions; a change must keep that property.
constexpr int kDateFormatMap[9] = {2, 1, 0, 5, 4, 3, 8, 7, 6};
// Indexed by the profile value minus 1001, so the 16 entries cover 1001 to 1016; 1004 gives 2.
constexpr int kReceiptLanguageToCloud[16] = {5, 5, 7, 2, 7, 17, 8, 11, 5, 4, 9, 3, 5, 5, 1, 10};
// Indexed directly by the cloud value, 0 to 16; 8 gives 1015.
constexpr int kReceiptLanguageFromCloud[17] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1015,
                                               1008, 1009, 1010, 1011, 1012, 1013, 1014, 1016};
// Indexed by the profile's language value minus 1001, because the country is derived from the
// language setting: 1008 gives 9 and 1015 gives 8.
constexpr int kReceiptCountryToCloud[16] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 8, 16};

// Ties an item name in the profile to the single character that stands for it in
// filename_extract_rule.
struct ItemCode {
    const char* item;
    char code;
};
// Codes are unique only within one table: '3' is Company here but Vendor for receipts. The
// document type must therefore choose the table before a rule is read or written.
constexpr ItemCode kCardCodes[] = {{"Address", '0'},     {"ScanDate", '2'},  {"Company", '3'},
                                   {"Department", '4'},  {"Name", '5'},      {"JobTitle", '6'},
                                   {"PhoneNumber", '7'}, {"FAXNumber", '8'}, {"ZipCode", '9'},
                                   {"Email", 'A'},       {"Website", 'B'},   {"Mobile", 'C'}};
constexpr ItemCode kReceiptCodes[] = {{"ReceiptDate", '2'}, {"Vendor", '3'},  {"PaymentMethod", '4'},
                                      {"CardType", '5'},    {"CardNum", '6'}, {"Tax", '7'},
                                      {"Amount", '8'},      {"Currency", '9'}};

// The service name must match exactly, including case; several services may share one icon.
struct Icon {
    const char* service;
    const char* icon;
};
constexpr Icon kServiceIcons[] = {
    {"freee", "071"},
    {"QuickBooks Online", "082"},
    {"Dr.Wallet", "088"},
    {"Xero", "089"},
    {"STREAMED", "084"},
    {"SecureDocs", "084"},
    {"Eight", "070"},
    {"MJS", "078"},
    {"Google Photos", "081"},
    {"PhoneAppli", "081"},
    {"Shoeboxed", "084"},
    {"Dropbox", "069"},
    {"Expensify", "070"},
    {"GoogleDrive", "072"},
    {"MFクラウド", "078"},
    {"OneDrive", "080"},
    {"弥生", "090"},
    {"Evernote", "070"},
    {"Concur", "068"},
    {"Box", "067"},
    {"TALK Accounting", "085"},
    {"LedgerDoc", "077"},
    {"TKC証憑ｽﾄﾚｰｼﾞｻｰﾋﾞｽ", "085"},
    {"Rocket Matter", "083"},
    {"Hubdoc", "073"},
};
constexpr char kOtherServiceIcon[] = "021";

// Types 1 and 5 share the "document" section, so a profile holding both sends the later one and
// gives both the same values on the way back. nullptr marks a type without a section.
const char* sectionOf(qint64 docType) {
    switch (docType) {
    case 1:
    case 5:
        return "document";
    case 2:
        return "card";
    case 3:
        return "receipt";
    case 4:
        return "photo";
    default:
        return nullptr;
    }
}

// Missing and non-integer values count as 0, so the callers need no check of their own.
qint64 num(const QVariant& v) {
    return storedInteger(v).value_or(0);
}

// One field pair of the per-document-type dictionary: profile key, cloud key, conversion (0 none).
struct Field {
    // With conversion 0 the value is copied as it is, keeping its type; otherwise it is read as a
    // number and goes through correctDifference.
    int profileKey;
    const char* cloudKey;
    int conversion;
};
// Both directions walk this table, so a pair added here is sent and read back without further
// code. OCR language and file name items are handled apart because their form depends on the
// document type.
constexpr Field kFields[] = {
    {kPfFileFormat, "file_format", kFileFormat},
    {kPfPDFSearchable, "pdf_searchable", 0},
    {kPfPDFLagOcr, "pdf_search_lang", 0},
    {kPfResolutions, "resolution", kResolution},
    {kPfColorMode, "color_mode", kColorMode},
    {kPfButtonDefination, "paper_handling", kPaperHandling},
    {kPfQTbl, "quality", kQuality},
    {kPfSkipBlankPage, "blank_page", 0},
    {kPfMukiHosei, "auto_rotation", 0},
    {kPfAutoHosei, "automation_correction", 0},
    {kPfRedEyeHosei, "redeye_correction", 0},
    {kPfFadingHosei, "fading_correction", 0},
    {kPfEScanMode, "e_document_mode", 0},
    {kPfFileNamingMethod, "filename_rules", 0},
    {kPfTypFNDateFormat, "filename_date_format", kDateFormat},
    {kPfTypFNUseTime, "filename_date_option", 0},
    {kPfFileNameHead, "filename_fixed", 0},
    {kPfTypFNUseDate, "filename_datetype", 0},
};

// A missing section gives an empty map, so later lookups simply find nothing.
QVariantMap qcloud(const QVariantMap& profile, const char* section) {
    return profile.value(str(section)).toMap();
}

} // namespace

// Translates one value, to the cloud or back as toCloud says. Values outside a conversion's range
// mostly become 0, as does an unknown conversion; resolution instead passes them through, and
// paper handling maps them to its second choice.
int QVMonitorConfigController::correctDifference(int conversion, qint64 v, bool toCloud) {
    switch (conversion) {
    // The scales run in opposite directions: 1 becomes 4 and 4 becomes 1. Profile value 5 falls
    // outside the range and is sent as 0, which the way back turns into 5 again.
    case kQuality:
        if (toCloud) return v >= 1 && v <= 4 ? int(5 - v) : 0;
        return v >= 0 && v <= 4 ? int(5 - v) : 0;
    // 3 is the same on both sides, and profile value 4 corresponds to cloud value 2.
    case kColorMode:
        if (toCloud) return v == 2 ? 1 : v == 3 ? 3 : v == 4 ? 2 : 0;
        return v == 0 || v == 1 ? 1 : v == 2 ? 4 : v == 3 ? 3 : 0;
    // Profile value 2 travels as 0 and comes back as 2, while 1 stays 1.
    case kFileFormat:
        if (toCloud) return v == 1 ? 1 : 0;
        return v == 0 ? 2 : v == 1 ? 1 : 0;
    // Only 5 differs, as the cloud writes it as 0; other values are the same on both sides.
    case kResolution:
        if (toCloud) return v == 5 ? 0 : int(v);
        return v == 0 ? 5 : int(v);
    // Profile value 1 is cloud value 0. Everything else is sent as 1, which comes back as 2.
    case kPaperHandling:
        if (toCloud) return v == 1 ? 0 : 1;
        return v == 0 ? 1 : 2;
    case kDateFormat:
        return v >= 0 && v <= 8 ? kDateFormatMap[v] : 0;
    case kReceiptLanguage:
        if (toCloud) return v >= 1001 && v <= 1016 ? kReceiptLanguageToCloud[v - 1001] : 0;
        return v >= 0 && v <= 16 ? kReceiptLanguageFromCloud[v] : 0;
    // Works only towards the cloud. The reply's country is not read back, since the profile has
    // just the language value.
    case kReceiptCountry:
        return toCloud && v >= 1001 && v <= 1016 ? kReceiptCountryToCloud[v - 1001] : 0;
    default:
        return 0;
    }
}

// Turns a map of item positions into names in order of position. Position 0 means unused and is
// dropped: Name 2, Company 1, Email 0 gives Company, Name.
QStringList QVMonitorConfigController::sortBusinessCardAndReceipt(const QVariantMap& items) {
    QList<std::pair<qint64, QString>> used;
    for (auto it = items.begin(); it != items.end(); ++it)
        if (const qint64 position = num(it.value()); position != 0) used.append({position, it.key()});
    // Compares positions only. Being stable, the sort leaves items with equal positions in the key
    // order of the map, so the result does not vary.
    std::stable_sort(used.begin(), used.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& [position, name] : used)
        out << name;
    return out;
}

// Fills in the connected device type and the service list for the overload that does the work.
// Without the callback the list is empty, and the external service then counts as not
// authenticated.
QVariantMap QVMonitorConfigController::createCloudImgSettings(const QVariantMap& profile) const {
    return createCloudImgSettings(profile, m_env.connectedDeviceType(),
                                  cloudServices ? cloudServices() : QVariantList());
}

// Builds the cloud's settings from a profile: first the values for the whole profile, then one
// section for each config with a known document type. Only the section matching the profile's own
// document type carries the real external service; the others get neutral values.
QVariantMap QVMonitorConfigController::createCloudImgSettings(const QVariantMap& profile,
                                                              int connectedDeviceType,
                                                              const QVariantList& services) {
    const QVariantMap common = qcloud(profile, key::kQCloudCommon);
    const QVariantMap cloudConfig = qcloud(profile, "QCloudConfig");
    QVariantMap out{{QStringLiteral("prof_id"), profile.value(pkey(kPcProfileID))},
                    {QStringLiteral("use_default"), common.value(QStringLiteral("DocTypeDefault"))},
                    {QStringLiteral("is_release_hold"), common.value(QStringLiteral("ReleaseHold"))},
                    {QStringLiteral("remove_streak"), profile.value(pkey(kPcReduceStraightLine))}};
    const qint64 feed = num(profile.value(pkey(kPcContinueScan)));
    static const char* const kFeeds[] = {"normal", "continuous", "manual"};
    // A missing value reads as 0 and is sent as "normal"; a number outside 0 to 2 leaves the key
    // out.
    if (feed >= 0 && feed <= 2) out.insert(QStringLiteral("feed"), str(kFeeds[feed]));
    const bool harrier = connectedDeviceType == 51;
    // Is 1 only for device type 51 with the unite setting at 1; the key is present in either case.
    out.insert(QStringLiteral("manual_combine"),
               harrier && num(profile.value(pkey(kPcDocumentUnite))) == 1 ? 1 : 0);

    const QString service = cloudConfig.value(QStringLiteral("ExternalService")).toString();
    QVariantMap serviceEntry;
    // Without a break the last entry with the matching name wins. If none matches, serviceEntry
    // stays empty.
    for (const QVariant& s : services)
        if (s.toMap().value(QStringLiteral("name")).toString() == service) serviceEntry = s.toMap();
    const qint64 profileDocType = num(profile.value(pkey(kPcDocType)));

    for (const QVariant& c : mapsOf(profile)) {
        const QVariantMap config = c.toMap();
        const qint64 d = num(config.value(fkey(kPfDocType)));
        const char* section = sectionOf(d);
        if (!section) continue;
        QVariantMap s;
        for (const Field& f : kFields) {
            const QVariant v = config.value(fkey(f.profileKey));
            // The key is written even if the config lacks the value: a converted field then starts
            // from 0 and a plain one is sent as an invalid value.
            s.insert(str(f.cloudKey),
                     f.conversion ? QVariant(correctDifference(f.conversion, num(v), true)) : v);
        }
        // These three are the same for every section and do not depend on the profile.
        s.insert(QStringLiteral("pdf_file_split"), 0);
        s.insert(QStringLiteral("pdf_search_mode"), 1);
        s.insert(QStringLiteral("sync_external_service"), QStringLiteral("none"));
        const qint64 paperLanguage = num(config.value(fkey(kPfPaperLagOcr)));
        // For receipts one profile value supplies both keys: 1004 gives language 2 and country 4.
        // Other types send the language unconverted and 0 as the country.
        if (d == kDocReceipt) {
            s.insert(QStringLiteral("ocr_lang"), correctDifference(kReceiptLanguage, paperLanguage, true));
            s.insert(QStringLiteral("ocr_country"), correctDifference(kReceiptCountry, paperLanguage, true));
        } else {
            s.insert(QStringLiteral("ocr_lang"), config.value(fkey(kPfPaperLagOcr)));
            s.insert(QStringLiteral("ocr_country"), 0);
        }
        if (d == profileDocType) {
            const QString folderId = cloudConfig.value(QStringLiteral("FolderID")).toString();
            const QString folderPath = cloudConfig.value(QStringLiteral("FolderPath")).toString();
            const bool dropbox = service == QLatin1String("Dropbox");
            s.insert(QStringLiteral("external_service"), service);
            // A stored folder ID wins. Without one, Dropbox with a path sends an empty ID, so the
            // folder is given by folder_path alone; in the remaining cases the ID is "default".
            s.insert(QStringLiteral("folder_id"), !folderId.isEmpty() ? folderId
                                                  : (dropbox && !folderPath.isEmpty())
                                                      ? QString("")
                                                      : QStringLiteral("default"));
            // For freee an empty path is passed on as empty; for other services it becomes
            // "default".
            s.insert(QStringLiteral("folder_path"), service == QLatin1String("freee") || !folderPath.isEmpty()
                                                        ? folderPath
                                                        : QStringLiteral("default"));
            s.insert(QStringLiteral("folder_title"), cloudConfig.value(QStringLiteral("FolderTitle")));
            s.insert(QStringLiteral("external_service_type"),
                     serviceEntry.value(QStringLiteral("external_service_type")));
            // Taken from the service list and not from the profile, so a service that is not
            // listed counts as not authenticated.
            s.insert(QStringLiteral("external_service_authenticated"),
                     num(serviceEntry.value(QStringLiteral("authorized"))) != 0);
            s.insert(QStringLiteral("for_business_mode"),
                     cloudConfig.value(QStringLiteral("BusinessFolder")));
            s.insert(QStringLiteral("transfer_file_type"),
                     num(cloudConfig.value(QStringLiteral("TransferFileType"))) == 1 ? 0 : 1);
        } else {
            // Sets the same eight keys as the branch above, so that all sections have the same
            // shape whichever one holds the service.
            s.insert(QStringLiteral("external_service"), QStringLiteral("none"));
            s.insert(QStringLiteral("folder_id"), QStringLiteral("default"));
            s.insert(QStringLiteral("folder_path"), QStringLiteral("default"));
            s.insert(QStringLiteral("folder_title"), QString(""));
            s.insert(QStringLiteral("external_service_type"), 0);
            s.insert(QStringLiteral("external_service_authenticated"), false);
            s.insert(QStringLiteral("for_business_mode"), 0);
            s.insert(QStringLiteral("transfer_file_type"), 0);
        }
        // Cards and receipts get one character per used item, in order of position: Company 1 and
        // Name 2 give "35". A name that is not in the table adds nothing. The other types have a
        // fixed rule.
        QString rule;
        if (d == kDocCard || d == kDocReceipt) {
            const bool card = d == kDocCard;
            const QVariantMap items =
                config.value(fkey(kPfTypFNUseItem))
                    .toMap()
                    .value(card ? QStringLiteral("BusinessCard") : QStringLiteral("Receipt"))
                    .toMap();
            for (const QString& item : sortBusinessCardAndReceipt(items)) {
                if (card) {
                    for (const ItemCode& c : kCardCodes)
                        if (item == QLatin1String(c.item)) rule += QLatin1Char(c.code);
                } else {
                    for (const ItemCode& c : kReceiptCodes)
                        if (item == QLatin1String(c.item)) rule += QLatin1Char(c.code);
                }
            }
        } else {
            rule = d == kDocPhoto ? QStringLiteral("0") : QStringLiteral("23");
        }
        s.insert(QStringLiteral("filename_extract_rule"), rule);
        out.insert(str(section), s);
    }
    return out;
}

// Carries the cloud's reply back into a copy of the profile, so entries without a counterpart in
// the reply, such as the unite setting, keep their value. It expects complete sections: a plain
// field missing from the reply becomes an invalid value, and a converted one is read as code 0,
// which turns quality into 5.
QVariantMap
QVMonitorConfigController::convertImageProcessingSettingResponse(const QVariantMap& settings,
                                                                 const QVariantMap& profile) const {
    QVariantMap out = profile;
    // Starts from the existing section so that its other entries survive the two replacements.
    QVariantMap common = qcloud(profile, key::kQCloudCommon);
    common.insert(QStringLiteral("DocTypeDefault"), settings.value(QStringLiteral("use_default")));
    common.insert(QStringLiteral("ReleaseHold"), settings.value(QStringLiteral("is_release_hold")));
    out.insert(str(key::kQCloudCommon), common);
    const QString feed = settings.value(QStringLiteral("feed")).toString();
    // An unknown or missing feed name matches none of the three and leaves the profile's value as
    // it was.
    if (feed == QLatin1String("normal")) out.insert(pkey(kPcContinueScan), 0);
    if (feed == QLatin1String("continuous")) out.insert(pkey(kPcContinueScan), 1);
    if (feed == QLatin1String("manual")) out.insert(pkey(kPcContinueScan), 2);
    out.insert(pkey(kPcReduceStraightLine), settings.value(QStringLiteral("remove_streak")));

    // Read from the original profile; it decides which section supplies the external service
    // settings further down.
    const qint64 profileDocType = num(profile.value(pkey(kPcDocType)));
    QVariantList configs;
    for (const QVariant& c : mapsOf(profile)) {
        QVariantMap config = c.toMap();
        const qint64 d = num(config.value(fkey(kPfDocType)));
        const char* section = sectionOf(d);
        if (!section) continue;
        const QVariantMap s = settings.value(str(section)).toMap();
        for (const Field& f : kFields) {
            const QVariant v = s.value(str(f.cloudKey));
            config.insert(fkey(f.profileKey),
                          f.conversion ? QVariant(correctDifference(f.conversion, num(v), false)) : v);
        }
        // Only receipts use the language table; for other types the value was sent unconverted and
        // is taken back the same way.
        config.insert(fkey(kPfPaperLagOcr),
                      d == kDocReceipt
                          ? QVariant(correctDifference(kReceiptLanguage, num(s.value("ocr_lang")), false))
                          : s.value(QStringLiteral("ocr_lang")));
        if (d == kDocCard || d == kDocReceipt) {
            const bool card = d == kDocCard;
            const QString itemKey = card ? QStringLiteral("BusinessCard") : QStringLiteral("Receipt");
            QVariantMap use = config.value(fkey(kPfTypFNUseItem)).toMap();
            QVariantMap items = use.value(itemKey).toMap();
            QStringList names;
            const QString rule = s.value(QStringLiteral("filename_extract_rule")).toString();
            // Undoes the rule string: the character at index i gives its item position i + 1,
            // because 0 stands for unused. "35" gives Company 1 and Name 2. A character that is
            // not in the table is skipped but still takes up a position.
            for (qsizetype i = 0; i < rule.size(); ++i) {
                // Generic because the two code tables are arrays of different lengths and
                // therefore of different types.
                auto match = [&](const auto& table) {
                    for (const ItemCode& code : table)
                        if (rule.at(i) == QLatin1Char(code.code)) {
                            items.insert(str(code.item), int(i + 1));
                            names << str(code.item);
                        }
                };
                if (card)
                    match(kCardCodes);
                else
                    match(kReceiptCodes);
            }
            use.insert(itemKey, items);
            config.insert(fkey(kPfTypFNUseItem), use);
            // The names follow the order of the rule, so "35" gives "Company_Name".
            config.insert(fkey(kPfTypFNCustomFormat), names.join(QLatin1Char('_')));
        }
        if (d == profileDocType) {
            // Read from out and not from the profile, so changes already made there are kept, as
            // are entries that are not replaced below.
            QVariantMap cloudConfig = qcloud(out, "QCloudConfig");
            cloudConfig.insert(QStringLiteral("ExternalService"),
                               s.value(QStringLiteral("external_service")));
            cloudConfig.insert(QStringLiteral("SyncExternalService"),
                               s.value(QStringLiteral("sync_external_service")));
            cloudConfig.insert(QStringLiteral("FolderID"), s.value(QStringLiteral("folder_id")));
            cloudConfig.insert(QStringLiteral("FolderPath"), s.value(QStringLiteral("folder_path")));
            cloudConfig.insert(QStringLiteral("FolderTitle"), s.value(QStringLiteral("folder_title")));
            cloudConfig.insert(QStringLiteral("BusinessFolder"),
                               s.value(QStringLiteral("for_business_mode")));
            cloudConfig.insert(QStringLiteral("TransferFileType"),
                               num(s.value(QStringLiteral("transfer_file_type"))) != 0 ? 1 : 0);
            out.insert(QStringLiteral("QCloudConfig"), cloudConfig);
        }
        configs.append(config);
    }
    // A profile without a config list does not gain one.
    if (out.contains(str(key::kConfigs))) out.insert(str(key::kConfigs), configs);
    return out;
}

// Names are compared as UTF-8 because the table contains Japanese service names, which a Latin-1
// comparison would never match.
QString QVMonitorConfigController::getCPProfileIcon(const QString& service) {
    for (const Icon& icon : kServiceIcons)
        if (service == QString::fromUtf8(icon.service)) return str(icon.icon);
    return str(kOtherServiceIcon);
}

// Chooses the icon by command. Commands that no test covers, among them 304, 305, 406 and the
// custom range 100 to 199, get "001".
QString QVMonitorConfigController::getLPProfileIcon(int command) {
    if (command == 200) return QStringLiteral("003");
    if (command == 201) return QStringLiteral("009");
    if (command == 202) return QStringLiteral("007");
    if ((command >= 203 && command <= 206) || (command >= 403 && command <= 405))
        return QStringLiteral("020");
    // These are the commands of the cloud application table in AppLists.cpp; one added there needs
    // adding here too, or it shows the general icon.
    if (command == 300 || command == 301 || command == 302 || command == 303 || command == 306)
        return QStringLiteral("022");
    if (command == 402) return QStringLiteral("094");
    if (command >= 407 && command <= 412) return QStringLiteral("035");
    return QStringLiteral("001");
}

} // namespace qv::config
