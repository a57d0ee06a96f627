// A local profile (the dictionary the programs exchange) and the service's form of it, both ways.

#include "QCResources.h"

#include "qv/SuiteIdentifiers.h"
#include "qv/cloud/QCConvert.h"
#include "qv/defaults/StoredPassword.h"

#include <QRegularExpression>

#include <mutex>

namespace qc {

namespace {

using Map = QVariantMap;

std::mutex g_extAppListLock;
QVariantMap g_extAppList;

// A number read through its text, as the integer its leading digits give (a flag reads as 0 or 1).
long long integerOf(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return 0;
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1 : 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return static_cast<long long>(value.toDouble());
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = leading.match(value.toString());
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

long long integerOf(const Map& m, const char* key) {
    return integerOf(m.value(QLatin1String(key)));
}

// Copies `from` of `source` to `to` of `target` when it is there.
void copyEntry(Map& target, const char* to, const Map& source, const char* from) {
    const QLatin1String f(from);
    if (source.contains(f)) target.insert(QLatin1String(to), source.value(f));
}

template <size_t N>
long long lookUp(const long long (&table)[N][2], long long value, int from, long long fallback) {
    for (const auto& row : table)
        if (row[from] == value) return row[1 - from];
    return fallback;
}

// Local (first) against cloud (second).
constexpr long long kDeviceTypes[][2] = {{16, 20}, {17, 0},  {23, 40}, {30, 11},
                                         {31, 12}, {32, 10}, {40, 30}, {51, 3}};
constexpr long long kTemplates[][2] = {{2, 7},   {3, 9},   {4, 10},  {5, 8},   {6, 12},  {7, 13},  {8, 15},
                                       {9, 16},  {10, 17}, {11, 18}, {12, 19}, {13, 20}, {14, 21}, {15, 22},
                                       {16, 23}, {18, 24}, {20, 25}, {21, 27}, {22, 28}, {24, 29}, {26, 30},
                                       {27, 31}, {28, 34}, {29, 35}, {30, 32}, {31, 37}, {32, 33}, {33, 38},
                                       {34, 11}, {35, 40}, {36, 5},  {37, 41}, {38, 42}, {39, 26}, {40, 6},
                                       {42, 36}, {43, 2},  {44, 4},  {45, 14}, {46, 3},  {47, 5}};
constexpr long long kDocumentLanguages[][2] = {
    {1, 0},    {2, 6},    {3, 7},    {4, 8},    {10, 1},   {11, 3},   {12, 2},
    {13, 4},   {14, 5},   {15, 10},  {16, 9},   {17, 25},  {99, 99},  {100, 11},
    {200, 12}, {201, 13}, {202, 14}, {300, 15}, {301, 16}, {302, 17}, {304, 18},
    {305, 19}, {306, 20}, {307, 21}, {308, 22}, {309, 23}, {310, 24}, {9999, 100}};
constexpr long long kCardLanguages[][2] = {{1, 10}, {2, 8},  {3, 9},  {4, 11}, {10, 1}, {11, 3},   {12, 2},
                                           {13, 4}, {14, 7}, {15, 5}, {16, 6}, {99, 0}, {9999, 99}};
constexpr long long kReceiptLanguages[][2] = {
    {1000, 0},  {1001, 1},  {1002, 2},  {1003, 3},  {1004, 4},  {1005, 5},  {1006, 6}, {1007, 7}, {1008, 10},
    {1009, 11}, {1010, 12}, {1011, 13}, {1012, 14}, {1013, 15}, {1014, 16}, {1015, 8}, {1016, 9}, {9999, 99}};

struct Application {
    long long local;
    const char* cloud;
};
constexpr Application kApplications[] = {
    {0, "EXTAPP0000"},   {52, "EXTAPP0020"},  {53, "EXTAPP0021"},  {55, "EXTAPP0019"},  {57, "EXTAPP0023"},
    {59, "EXTAPP0022"},  {200, "EXTAPP0005"}, {201, "EXTAPP0006"}, {202, "EXTAPP0004"}, {203, "EXTAPP0007"},
    {204, "EXTAPP0008"}, {205, "EXTAPP0009"}, {206, "EXTAPP0010"}, {300, "EXTAPP0015"}, {301, "EXTAPP0016"},
    {302, "EXTAPP0017"}, {303, "EXTAPP0018"}, {304, "EXTAPP0001"}, {305, "EXTAPP0002"}, {401, "EXTAPP0025"},
    {402, "EXTAPP0024"}, {403, "EXTAPP0011"}, {404, "EXTAPP0012"}, {405, "EXTAPP0013"}, {406, "EXTAPP0014"},
    {9999, "EXTAPP0003"}};

// The date-format code against (use time, date format).
constexpr int kDateUseTime[] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1};
constexpr int kDateFormat[] = {0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6, 7, 8};

const QString kMailCode = QStringLiteral("EXTAPP0005");
const QString kPrintCode = QStringLiteral("EXTAPP0006");

QString mailLauncher() {
    return QLatin1String(qv::kSuitePrefix) + QStringLiteral(".ZODAvu");
}
QString printLauncher() {
    return QLatin1String(qv::kSuitePrefix) + QStringLiteral(".VEZUvo");
}

const char* const kSettingKeys[] = {"ScanSettingForDocument", "ScanSettingForCard", "ScanSettingForReceipt",
                                    "ScanSettingForPhoto"};
const char* const kNetworkFolderKeys[] = {"Domain",        "FolderPath",      "IpAddress",
                                          "IsRequestAuth", "NotNeedAuthInfo", "Password",
                                          "ServerHost",    "UseDomain",       "User"};

// Entries copied as they are between ScanSettingCommon (first) and the profile's top level.
constexpr const char* kCommonCopies[][2] = {{"AutoComposite", "Document Unite"},
                                            {"AutoScan", "AutoScan"},
                                            {"BookDivideType", "Book Divide Type"},
                                            {"BookPreCorrection", "Pre Correction"},
                                            {"CarrierSheetMode", "CS Process Mode"},
                                            {"ContentCorrectionSetting", "Contents Correction Setting"},
                                            {"ContinueScan", "Continue Scan"},
                                            {"ContinueScanModeSetting", "Osprey ContinueScan Setting"},
                                            {"TimerScanTime", "Second TimesScan Interval"},
                                            {"ContinueScanReturnPath", "Continue Scan For ReturnPath"},
                                            {"DarkMode", "Dark Mode"},
                                            {"DocTypeDetection", "DocType"},
                                            {"HighQualityImage", "HighQualityImage"},
                                            {"MultiCrop", "Multi crop"},
                                            {"PaperProtection", "RPP"},
                                            {"PaperSize", "Page Size Code"},
                                            {"ReduceStraightLine", "ReduceStraightLine"},
                                            {"StartScanTimeSetting", "Osprey StartScan Setting"},
                                            {"StartScanTime", "First TimesScan Interval"},
                                            {"Check Glaze paper", "Check Glaze paper"},
                                            {"LongPageSizeScan", "LongPageSizeScan"},
                                            {"Destination", "Destination"},
                                            {"Labels", "Labels"},
                                            {"NotRegisterToDazu", "NotRegisterToDazu"},
                                            {"AppSettingsFolder", "AppSettingsFolder"},
                                            {"Non Viewer", "Non Viewer"}};

// Entries copied as they are between a ScanSettingFor... dictionary (first) and a Configs entry.
constexpr const char* kDocumentCopies[][2] = {{"AutoEnhancement", "AutoHosei"},
                                              {"BlankPageSkip", "Skip Blank Page"},
                                              {"BWBrightnessSetting", "BW Brightness Setting"},
                                              {"BWBrightness", "MMR2"},
                                              {"Compression", "QTbl"},
                                              {"Deskew", "Katamuki Hosei"},
                                              {"FadingCorrection", "FadingHosei"},
                                              {"FileCounterDigitsSetting", "Use File index digits"},
                                              {"FileCounterDigits", "File index digits"},
                                              {"File name head", "File name head"},
                                              {"File Format", "File Format"},
                                              {"PDFPageSplitSetting", "File Split"},
                                              {"PDFPageSplit", "Split Page Number"},
                                              {"RedEyeCorrection", "RedEyeHosei"},
                                              {"ReduceBleedThrough", "Reduce Bleed Through"},
                                              {"Rotation", "Muki Hosei"},
                                              {"ScanType", "EScanMode"},
                                              {"TextOnlyDocument", "Document mode"},
                                              {"SavePassword2", "SavePassword2"},
                                              {"TypFNCustomFormat", "TypFNCustomFormat"}};

// The language table of a document type (1 document, 2 card, 3 receipt, 4 photo).
long long languageToCloud(long long docType, long long local, bool searchable) {
    switch (docType) {
    case 2:
        return lookUp(kCardLanguages, local, 0, 0);
    case 3:
        return lookUp(kReceiptLanguages, local, 0, 0);
    default:
        return lookUp(kDocumentLanguages, local, 0, searchable ? 1 : 0);
    }
}

long long languageToLocal(long long docType, long long cloud) {
    switch (docType) {
    case 2:
        return lookUp(kCardLanguages, cloud, 1, 0);
    case 3:
        return lookUp(kReceiptLanguages, cloud, 1, 0);
    default:
        return lookUp(kDocumentLanguages, cloud, 1, 0);
    }
}

// A stored password in the form the service keeps (the settings cipher), and back.
QString passwordToCloud(const QVariant& stored) {
    const QString text = stored.toString();
    if (text.isEmpty()) return QString("");
    const std::optional<QString> clear = qv::openStoredPassword(text, qv::storedPasswordKey());
    if (!clear) return QString("");
    return aes256EncryptWithKeyAndIV(*clear).value_or(QString(""));
}

QString passwordToLocal(const QVariant& cloud) {
    const QString text = cloud.toString();
    if (text.isEmpty()) return QString("");
    const QString clear = aes256DecryptWithKeyAndIV(text);
    if (clear.isEmpty()) return QString("");
    return qv::aes256Encrypt(clear, qv::storedPasswordKey()).value_or(QString(""));
}

Map sizeOf(const QVariant& customSize) {
    if (customSize.typeId() != QMetaType::QVariantMap) return {};
    const Map size = customSize.toMap();
    Map out;
    for (const char* key : {"Height", "Width", "Unit"})
        copyEntry(out, key, size, key);
    return out;
}

Map networkFolder(const QVariant& info) {
    const Map from = info.toMap();
    Map out;
    for (const char* key : kNetworkFolderKeys)
        copyEntry(out, key, from, key);
    return out;
}

// One Configs entry in the service's form; `side` carries the scanning side of the previous entry.
Map documentToCloud(const Map& e, long long docType, long long& side) {
    Map out;
    for (const auto& [cloud, local] : kDocumentCopies)
        copyEntry(out, cloud, e, local);
    const long long color = integerOf(e, "Color Mode");
    out.insert(QStringLiteral("ColorMode"), color == 4 ? 5 : color);
    const long long useTime = integerOf(e, "TypFNUseTime"), format = integerOf(e, "TypFNDateFormat");
    long long date = 0;
    for (int i = 0; i < 18; ++i)
        if (kDateUseTime[i] == useTime && kDateFormat[i] == format) {
            date = i;
            break;
        }
    out.insert(QStringLiteral("DateFormat"), date);
    const long long useDate = integerOf(e, "TypFNUseDate"), naming = integerOf(e, "File naming method");
    long long name = 0;
    if (useDate == 0 && naming == 2) name = 2;
    if (useDate == 0 && naming == 0) name = 4;
    if (useDate == 1 && naming == 0) name = 5;
    if (useDate == 0 && naming == 1) name = 6;
    out.insert(QStringLiteral("FileNameFormat"), name);
    out.insert(QStringLiteral("PDFA"), 0);
    const long long scanMode = integerOf(e, "Resolutions");
    out.insert(QStringLiteral("ScanMode"), scanMode == 99 ? 5 : scanMode);
    const long long button = integerOf(e, "Button Defination");
    if (button == 1) side = 0;
    if (button == 2) side = 1;
    out.insert(QStringLiteral("ScanningSide"), side);
    copyEntry(out, "Searchable", e, "PDFSearchable");
    out.insert(QStringLiteral("SearchableLang"), languageToCloud(docType, integerOf(e, "PaperLagOcr"), true));
    out.insert(QStringLiteral("PDFLagOcr"), languageToCloud(docType, integerOf(e, "PDFLagOcr"), false));
    out.insert(QStringLiteral("Password2"), passwordToCloud(e.value(QStringLiteral("Password2"))));
    if (e.contains(QStringLiteral("TypFNUseItem"))) {
        Map item = e.value(QStringLiteral("TypFNUseItem")).toMap();
        Map receipt = item.value(QStringLiteral("Receipt")).toMap();
        receipt.insert(QStringLiteral("DateIssued"), receipt.value(QStringLiteral("ReceiptDate")));
        item.insert(QStringLiteral("Receipt"), receipt);
        out.insert(QStringLiteral("TypFNUseItem"), item);
    }
    return out;
}

Map documentToLocal(const Map& d, long long docType, const QVariant& searchable) {
    Map out{{QStringLiteral("DocType"), docType}};
    for (const auto& [cloud, local] : kDocumentCopies)
        copyEntry(out, local, d, cloud);
    const long long color = integerOf(d, "ColorMode");
    out.insert(QStringLiteral("Color Mode"), color == 4 ? 5 : color);
    const long long date = integerOf(d, "DateFormat");
    const bool known = date >= 1 && date <= 17;
    out.insert(QStringLiteral("TypFNUseTime"), known ? kDateUseTime[date] : 0);
    out.insert(QStringLiteral("TypFNDateFormat"), known ? kDateFormat[date] : 0);
    const long long name = integerOf(d, "FileNameFormat");
    out.insert(QStringLiteral("TypFNUseDate"), name == 5 ? 1 : 0);
    out.insert(QStringLiteral("File naming method"), name == 2 ? 2 : name == 6 ? 1 : 0);
    const long long scanMode = integerOf(d, "ScanMode");
    out.insert(QStringLiteral("Resolutions"), scanMode == 5 ? 99 : scanMode);
    const long long side = integerOf(d, "ScanningSide");
    out.insert(QStringLiteral("Button Defination"), side == 1 ? 2 : side == 0 ? 1 : 0);
    out.insert(QStringLiteral("PDFSearchable"), searchable);
    out.insert(QStringLiteral("PaperLagOcr"), languageToLocal(docType, integerOf(d, "SearchableLang")));
    out.insert(QStringLiteral("PDFLagOcr"), languageToLocal(docType, integerOf(d, "PDFLagOcr")));
    out.insert(QStringLiteral("Password2"), passwordToLocal(d.value(QStringLiteral("Password2"))));
    Map item = d.value(QStringLiteral("TypFNUseItem")).toMap();
    if (item.contains(QStringLiteral("Receipt"))) {
        Map receipt = item.value(QStringLiteral("Receipt")).toMap();
        receipt.remove(QStringLiteral("DateIssued"));
        item.insert(QStringLiteral("Receipt"), receipt);
    }
    out.insert(QStringLiteral("TypFNUseItem"), item);
    return out;
}

} // namespace

QVariantMap QCProfilesJson::extAppList() {
    std::lock_guard lock(g_extAppListLock);
    return g_extAppList;
}

void QCProfilesJson::setExtAppList(const QVariantMap& list) {
    std::lock_guard lock(g_extAppListLock);
    g_extAppList = list;
}

bool QCProfilesJson::isEmptyDictionary(const QVariant& value) {
    return value.typeId() != QMetaType::QVariantMap || value.toMap().isEmpty();
}

bool QCProfilesJson::isEmptyString(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return true;
    QString text = value.toString();
    // Blanks and tabs, not line ends.
    auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (!text.isEmpty() && blank(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    return text.isEmpty() || text == QLatin1String("(null)") || text == QLatin1String("<null>") ||
           text == QLatin1String("null");
}

QVariantMap QCProfilesJson::getLocalSettingsWithParams(const QVariantMap& p, const QVariantMap& base) {
    const long long templateID = integerOf(p, "TemplateID"),
                    separateSize = integerOf(p, "CS Sepa Page Size Code"),
                    continueMode = integerOf(p, "Osprey ContinueScan Mode"),
                    spreadSize = integerOf(p, "CS Page Size Code"), paperType = integerOf(p, "Paper Type"),
                    applicationID = integerOf(p, "Application ID"),
                    correction = integerOf(p, "Contents Correction Type"),
                    multiFeed = integerOf(p, "Mixed Paper Size Scan With Multifeed"),
                    deviceType = integerOf(base, "DeviceType");

    QString code;
    for (const Application& a : kApplications)
        if (a.local == applicationID) code = QLatin1String(a.cloud);
    if (code.isEmpty() && applicationID >= 207 && applicationID <= 299)
        code = base.value(QStringLiteral("ExtAppBundle")).toString();

    Map sendTo;
    if (!isEmptyDictionary(p.value(QStringLiteral("Extension App Settings")))) {
        const Map settings = p.value(QStringLiteral("Extension App Settings")).toMap();
        const Map mail = settings.value(mailLauncher()).toMap(),
                  print = settings.value(printLauncher()).toMap();
        Map m, r;
        if (!mail.isEmpty()) copyEntry(m, "MaxFileSize", mail, "STMMaxFileSize");
        if (!print.isEmpty()) {
            copyEntry(r, "AutoRotate", print, "STPAutoRotate");
            copyEntry(r, "Centering", print, "STPCentering");
            copyEntry(r, "Magnification", print, "STPMagnification");
            copyEntry(r, "LeaveFile", print, "STPSaveFile");
        }
        sendTo = {{kMailCode, m}, {kPrintCode, r}};
    }

    Map documents[4];
    long long side = 0;
    for (const QVariant& entry : p.value(QStringLiteral("Configs")).toList()) {
        const Map e = entry.toMap();
        const long long docType = integerOf(e, "DocType");
        if (docType < 1 || docType > 4) continue;
        documents[docType - 1] = documentToCloud(e, docType, side);
    }

    Map common;
    for (const auto& [cloud, local] : kCommonCopies)
        copyEntry(common, cloud, p, local);
    common.insert(QStringLiteral("CarrierSheetSeparatePaperSize"), separateSize == 2 ? 1 : 0);
    common.insert(QStringLiteral("CarrierSheetSpreadPaperSize"), spreadSize == 18   ? 1
                                                                 : spreadSize == 19 ? 2
                                                                 : spreadSize == 20 ? 3
                                                                                    : 0);
    common.insert(QStringLiteral("ContentCorrection"),
                  correction >= 0 && correction <= 2 ? correction + 1 : 0);
    common.insert(QStringLiteral("ContinueScanMode"), continueMode == 0 ? 1 : continueMode == 1 ? 2 : 0);
    common.insert(QStringLiteral("MultiFeedControl"), multiFeed == 0 ? 1 : multiFeed == 2 ? 2 : 0);
    copyEntry(common, "MultiPreCorrection", p, "Pre Correction");
    common.insert(QStringLiteral("Custom Pagesize"), sizeOf(p.value(QStringLiteral("Custom Pagesize"))));
    common.insert(QStringLiteral("PaperType"), paperType == 0 ? 3 : paperType == 2 ? 1 : 0);
    common.insert(QStringLiteral("SaveFolder"),
                  encodeSaveFolder(p.value(QStringLiteral("Save Folder")).toString(),
                                   base.value(QStringLiteral("RootFolder")).toString()));
    common.insert(QStringLiteral("Application ID"),
                  Map{{QStringLiteral("Type"), 1}, {QStringLiteral("Application"), code}});
    common.insert(QStringLiteral("Rename"), 0);

    Map out;
    for (const char* key : {"DeviceName", "Version", "Creator", "QuvindraDazuVL", "PCNo", "SerialNo"})
        copyEntry(out, key, base, key);
    out.insert(QStringLiteral("prof_revision"),
               base.contains(QStringLiteral("prof_revision")) ? integerOf(base, "prof_revision") + 1 : 1);
    out.insert(QStringLiteral("DeviceType"), lookUp(kDeviceTypes, deviceType, 0, -1));
    copyEntry(out, "prof_id", p, "ProfileID");
    copyEntry(out, "ProfileIcon", p, "ProfileIcon");
    copyEntry(out, "ProfileName", p, "Setting Name");
    copyEntry(out, "ProfileDescription", p, "Explanation");
    out.insert(QStringLiteral("TemplateID"), lookUp(kTemplates, templateID, 0, 1));
    for (const char* key : {"UserID", "UserName", "UserColor"})
        copyEntry(out, key, p, key);
    out.insert(QStringLiteral("Contents Correction Type"), correction);
    out.insert(QStringLiteral("ScanSettingCommon"), common);
    for (int i = 0; i < 4; ++i)
        out.insert(QLatin1String(kSettingKeys[i]), documents[i]);
    out.insert(QStringLiteral("Extension App Settings"), sendTo);
    out.insert(QStringLiteral("SNetworkFolderInfo"),
               networkFolder(p.value(QStringLiteral("SNetworkFolderInfo"))));
    return out;
}

QVariantMap QCProfilesJson::getCloudSettingsWithParams(const QVariantMap& k) {
    const Map s = k.value(QStringLiteral("ScanSettingCommon")).toMap();
    const Map apps = extAppList();
    const long long templateID = integerOf(k, "TemplateID"), deviceType = integerOf(k, "DeviceType"),
                    correctionType = integerOf(k, "Contents Correction Type"),
                    separateSize = integerOf(k, "CarrierSheetSeparatePaperSize"),
                    spreadSize = integerOf(k, "CarrierSheetSpreadPaperSize"),
                    continueMode = integerOf(k, "ContinueScanMode"), paperType = integerOf(k, "PaperType"),
                    correction = integerOf(k, "ContentCorrection"),
                    multiFeed = integerOf(s, "MultiFeedControl");

    long long applicationID = 0;
    const Map application = s.value(QStringLiteral("Application ID")).toMap();
    if (integerOf(application, "Type") == 1) {
        const QString code = application.value(QStringLiteral("Application")).toString();
        QVariant command;
        for (const QVariant& entry : apps.value(QStringLiteral("Extension App List")).toList()) {
            const Map e = entry.toMap();
            if (e.value(QStringLiteral("Application Bundle")).toString() == code)
                command = e.value(QStringLiteral("Application Command"));
        }
        if (isEmptyString(command)) {
            for (const Application& a : kApplications)
                if (code == QLatin1String(a.cloud)) applicationID = a.local;
        } else {
            applicationID = integerOf(command);
        }
    }

    Map sendTo;
    if (!isEmptyDictionary(k.value(QStringLiteral("Extension App Settings")))) {
        const Map settings = k.value(QStringLiteral("Extension App Settings")).toMap();
        const Map mail = settings.value(kMailCode).toMap(), print = settings.value(kPrintCode).toMap();
        Map m, r;
        if (!mail.isEmpty()) copyEntry(m, "STMMaxFileSize", mail, "MaxFileSize");
        if (!print.isEmpty()) {
            copyEntry(r, "STPAutoRotate", print, "AutoRotate");
            copyEntry(r, "STPCentering", print, "Centering");
            copyEntry(r, "STPMagnification", print, "Magnification");
            copyEntry(r, "STPSaveFile", print, "LeaveFile");
        }
        sendTo = {{mailLauncher(), m}, {printLauncher(), r}};
    }

    const QVariant searchable =
        k.value(QStringLiteral("ScanSettingForDocument")).toMap().value(QStringLiteral("Searchable"));
    QVariantList configs;
    for (int i = 0; i < 4; ++i)
        configs << documentToLocal(k.value(QLatin1String(kSettingKeys[i])).toMap(), i + 1, searchable);

    long long templateLocal = 0;
    if (templateID == 1)
        templateLocal = 1;
    else if (templateID == 5)
        templateLocal = deviceType == 3 ? 47 : 36;
    else
        templateLocal = lookUp(kTemplates, templateID, 1, 0);

    // The correction type: the type value read as a correction first, else the correction itself.
    const long long between = correctionType >= 1 && correctionType <= 3 ? correctionType - 1 : correction;
    const long long correctionLocal = between >= 1 && between <= 3 ? between - 1 : correctionType;

    Map profile;
    copyEntry(profile, "ProfileID", k, "prof_id");
    copyEntry(profile, "ProfileIcon", k, "ProfileIcon");
    copyEntry(profile, "Setting Name", k, "ProfileName");
    copyEntry(profile, "Explanation", k, "ProfileDescription");
    profile.insert(QStringLiteral("TemplateID"), templateLocal);
    for (const char* key : {"UserID", "UserName", "UserColor"})
        copyEntry(profile, key, k, key);
    for (const auto& [cloud, local] : kCommonCopies)
        copyEntry(profile, local, s, cloud);
    profile.insert(QStringLiteral("CS Sepa Page Size Code"), separateSize == 0   ? 1
                                                             : separateSize == 1 ? 2
                                                                                 : 0);
    profile.insert(QStringLiteral("CS Page Size Code"), spreadSize == 0   ? 1
                                                        : spreadSize == 1 ? 18
                                                        : spreadSize == 2 ? 19
                                                        : spreadSize == 3 ? 20
                                                                          : 0);
    profile.insert(QStringLiteral("Contents Correction Type"), correctionLocal);
    profile.insert(QStringLiteral("Osprey ContinueScan Mode"), continueMode == 2 ? 1 : 0);
    profile.insert(QStringLiteral("Mixed Paper Size Scan With Multifeed"), multiFeed == 0   ? 1
                                                                           : multiFeed == 2 ? 2
                                                                                            : 0);
    profile.insert(QStringLiteral("Custom Pagesize"), sizeOf(k.value(QStringLiteral("Custom Pagesize"))));
    profile.insert(QStringLiteral("Paper Type"), paperType == 0 ? 1 : paperType == 1 ? 2 : 0);
    profile.insert(QStringLiteral("Save Folder"),
                   decodeSaveFolder(s.value(QStringLiteral("SaveFolder")).toString(),
                                    apps.value(QStringLiteral("RootFolder")).toString()));
    profile.insert(QStringLiteral("Application ID"), applicationID);
    profile.insert(QStringLiteral("Extension App Settings"), sendTo);
    profile.insert(QStringLiteral("Configs"), configs);
    profile.insert(QStringLiteral("SNetworkFolderInfo"),
                   networkFolder(k.value(QStringLiteral("SNetworkFolderInfo"))));

    Map base;
    for (const char* key :
         {"Version", "Creator", "QuvindraDazuVL", "PCNo", "SerialNo", "prof_revision", "DeviceName"})
        copyEntry(base, key, k, key);
    base.insert(QStringLiteral("DeviceType"), deviceType == 0 ? 0 : lookUp(kDeviceTypes, deviceType, 1, -1));
    copyEntry(base, "ProfileID", k, "prof_id");
    return {{QStringLiteral("profile"), profile}, {QStringLiteral("baseDict"), base}};
}

} // namespace qc
