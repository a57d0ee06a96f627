/*
 * Turns stored scan profiles into flat maps of integer codes under "ProfileSetting_" keys.
 * getProfileSettingsForOutput reads one profile dictionary, picks one configuration per document
 * type, and passes the raw values through the small convert functions. The per-type results carry
 * a suffix from kSuffixes, and 99 fills the groups that do not apply to the profile's document
 * type. getProfileSettingDict does this for an old and a new profile, then overrides some entries
 * according to the device type.
 */
#include "qv/profiles/store/ProfileSettingsForOutput.h"

#include "QVLog/QVLog.h"
#include "qv/profiles/OCRLanguages.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include <QLocale>

#include <array>
#include <map>

namespace qv::profiles::info_gather {

namespace {

// A missing key yields an invalid QVariant, which converts to 0, so callers cannot tell an absent
// setting from a stored zero.
qint64 num(const QVariantMap& m, const char* key) {
    return m.value(QLatin1String(key)).toLongLong();
}

// The order matters: entry i - 1 is the suffix for document type i in the output loop, so type 3
// writes "_Receipt".
const std::array<const char*, 4> kSuffixes{"_Document", "_Card", "_Receipt", "_Photo"};

QString key(const char* name, const char* suffix = "") {
    return QStringLiteral("ProfileSetting_") + QLatin1String(name) + QLatin1String(suffix);
}

// The split count of one configuration, by its file format.
qint64 pageSplit(const QVariantMap& c, qint64 fileFormat) {
    // A split value of 1 means the page count is stored separately and replaces it; other values
    // pass through. WordFileSplit 1 with WordSplitPageNumber 5 gives 5, and WordFileSplit 0 gives
    // 0.
    const auto splitOf = [&](const char* settings, const char* split, const char* pages) {
        const QVariantMap s = c.value(QLatin1String(settings)).toMap();
        return num(s, split) == 1 ? num(s, pages) : num(s, split);
    };
    // Formats 2 and 3 have fixed answers, and 7, 8 and 9 read their own nested settings map. The
    // remaining formats use the split keys at the top level of the configuration.
    switch (fileFormat) {
    case 2:
        return 0;
    case 3:
        return 1;
    case 7:
        return splitOf("WordSettings", "WordFileSplit", "WordSplitPageNumber");
    case 8:
        return splitOf("ExcelSettings", "ExcelFileSplit", "ExcelSplitPageNumber");
    case 9:
        return splitOf("PowerPointSettings", "PPTFileSplit", "PPTSplitPageNumber");
    default:
        return num(c, "File Split") == 1 ? num(c, "Split Page Number") : num(c, "File Split");
    }
}

} // namespace

qint64 convertCSProcessMode(qint64 v) {
    return v == 2 ? 1 : 0;
}

// The input order is not kept: 0 becomes 2, 2 becomes 1, and everything else, including 1, becomes
// 0.
qint64 convertPaperType(qint64 v) {
    switch (v) {
    case 0:
        return 2;
    case 2:
        return 1;
    default:
        return 0;
    }
}

qint64 convertRegisterDazu(qint64 v) {
    return v == 0 ? 1 : 0;
}

// Codes 3 and 4 do not keep their order: 3 stays 3 while 4 becomes 2. Unlisted modes fall back to
// 0.
qint64 convertColorMode(qint64 v) {
    switch (v) {
    case 2:
        return 1;
    case 3:
        return 3;
    case 4:
        return 2;
    default:
        return 0;
    }
}

qint64 convertScanSide(qint64 v) {
    return v == 2 ? 1 : 0;
}

// Inputs 2, 4 and 6 depend on the scan side. With v 2, side 2 gives 2 and any other side gives 5.
// The side here is the raw "Button Defination" value, not the result of convertScanSide.
qint64 convertMukiHosei(qint64 v, qint64 side) {
    switch (v) {
    case 1:
        return 1;
    case 3:
        return 3;
    case 2:
        return side == 2 ? 2 : 5;
    case 4:
        return side == 2 ? 4 : 7;
    case 5:
        return 2;
    case 6:
        return side == 2 ? 3 : 6;
    case 7:
        return 4;
    default:
        return 0;
    }
}

// Formats without a case, 3 among them, share the output code 0.
qint64 convertFileFormat(qint64 v) {
    switch (v) {
    case 2:
        return 1;
    case 7:
        return 2;
    case 8:
        return 3;
    case 9:
        return 4;
    default:
        return 0;
    }
}

qint64 convertPaperOcr(qint64 language, qint64 docType) {
    if (language == 9999 || docType == 4) return 0;
    return docType == 1 ? 2 : 1;
}

// The table covers 1001 to 1016 and is indexed by language - 1001, so 1004 reads entry 3 and gives
// 2. A value outside that range gives 99.
qint64 convertReceiptLang(qint64 language) {
    static const std::array<qint64, 16> k{10, 10, 12, 2, 12, 11, 13, 16, 10, 4, 14, 3, 10, 10, 1, 15};
    return language >= 1001 && language <= 1016 ? k[size_t(language - 1001)] : 99;
}

// The index is a position in the table: 0 gives 99 and 5 gives 10. Negative indexes and those from
// 27 up give 0 instead of reading past the end.
qint64 GetOCRLangForCloud(qint64 index) {
    static const std::array<qint64, 27> k{99,  1,   2,   3,   4,   10,  11,  12,  13,
                                          14,  15,  16,  310, 307, 304, 302, 301, 305,
                                          306, 308, 300, 309, 100, 202, 200, 201, 17};
    return index >= 0 && index < qint64(k.size()) ? k[size_t(index)] : 0;
}

// Returns -1 for document type 4 or language 9999. The test for 100 must come before the receipt
// mapping, because convertReceiptLang would turn 1000 into 99 and the special case would be lost.
// Otherwise receipt languages are mapped first, so 1004 becomes 2, and the result goes through the
// two ID lookups.
qint64 convertOcrLang(qint64 language, qint64 docType) {
    if (docType == 4 || language == 9999) return -1;
    if ((language == 99 && docType != 3) || (language == 1000 && docType == 3)) return 100;
    const qint64 l = docType == 3 ? convertReceiptLang(language) : language;
    return getSDKIDbyLibOcrID(getLibOcrIDbyLanguageID(int(l)));
}

// True means the group for this type gets the filler instead of its own value. Profile type 0
// reports all four groups, types 1 to 4 report only their own, and type 5 reports only group 1.
bool isFixOutputValue(qint64 profileDocType, qint64 type) {
    if (profileDocType != 0 && profileDocType != 5 && profileDocType != type) return true;
    return profileDocType == 5 && type != 1;
}

// With naming method 2 the result is about index digits, not dates: n 1, digits enabled and a
// digit count of 3 give 4, and any other case gives 0. The other naming methods give a code from
// 10 to 29 that combines the date format with whether the time is used.
qint64 convertDateFormatForCollect(qint64 n, const QVariantMap& config) {
    if (num(config, "File naming method") == 2)
        return n == 1 && num(config, "Use File index digits") == 1 ? num(config, "File index digits") + 1 : 0;
    const bool useTime = num(config, "TypFNUseTime") != 0;
    const qint64 d = num(config, "TypFNDateFormat");
    if (d == 0) return useTime ? 13 : 17;
    if (d == 1) return useTime ? 12 : 16;
    // The bounds check keeps d - 3 inside the six entries. Format 5 reads entry 2, giving 18 with
    // time and 21 without.
    if (d >= 3 && d <= 8) {
        static const std::array<qint64, 6> withTime{20, 19, 18, 26, 25, 24};
        static const std::array<qint64, 6> withoutTime{23, 22, 21, 29, 28, 27};
        return (useTime ? withTime : withoutTime)[size_t(d - 3)];
    }
    // Format 2 and values outside 0 to 8 end here and depend on the user's first interface
    // language. An empty list counts as not Japanese, and an unset region callback counts as
    // region 0.
    const QStringList languages = QLocale().uiLanguages();
    if (languages.isEmpty()) QVLOG_INFO("languages is nil");
    const auto& env = profileEnvironment();
    const bool japanese = !languages.isEmpty() && languages.first().startsWith(QLatin1String("ja")) &&
                          (env.dateFormatRegionCode ? env.dateFormatRegionCode() : 0) == 0;
    if (japanese) return useTime ? 10 : 14;
    return useTime ? 11 : 15;
}

// Works on a copy and changes only configurations of document type 1; the caller's dictionary
// stays as it was.
QVariantMap verifyProfileForNP(const QVariantMap& dictProfile) {
    QVariantMap copy = dictProfile;
    QVariantList configs = copy.value(QStringLiteral("Configs")).toList();
    for (QVariant& v : configs) {
        QVariantMap c = v.toMap();
        if (num(c, "DocType") != 1) continue;
        c.insert(QStringLiteral("PaperLagOcr"), qint64(9999));
        c.insert(QStringLiteral("File Split"), qint64(0));
        c.insert(QStringLiteral("Use File index digits"), qint64(0));
        // toMap returned a separate map, so the edits reach the list only through this assignment,
        // and the list in turn has to be inserted back into the copy.
        v = c;
    }
    copy.insert(QStringLiteral("Configs"), configs);
    return copy;
}

std::optional<QVariantMap> getProfileSettingsForOutput(const std::optional<QVariantMap>& dictProfile) {
    if (!dictProfile) {
        QVLOG_ERROR("getProfileSettingsForOutput, dictProfile is nil.");
        return std::nullopt;
    }
    const qint64 destination = num(*dictProfile, "Destination");
    const QVariantMap p = destination == 4 ? verifyProfileForNP(*dictProfile) : *dictProfile;

    // The last configuration of each document type.
    std::map<qint64, QVariantMap> configs;
    // A configuration without a usable "DocType" reads as 0 and is dropped here along with other
    // values outside 1 to 5.
    for (const QVariant& v : p.value(QStringLiteral("Configs")).toList()) {
        const QVariantMap c = v.toMap();
        const qint64 type = num(c, "DocType");
        if (type >= 1 && type <= 5) configs[type] = c;
    }
    // A type with no configuration yields an empty map, from which num reads zeros, so the loop
    // below needs no presence check.
    const auto configOf = [&](qint64 type) {
        const auto it = configs.find(type);
        return it == configs.end() ? QVariantMap() : it->second;
    };

    const qint64 app = num(p, "Application ID");
    // Certain application IDs override the stored document type. The overridden value is what gets
    // reported and what decides which groups are filled with 99.
    qint64 t = num(p, "DocType");
    if ((app >= 203 && app <= 205) || (app >= 403 && app <= 405))
        t = 1;
    else if (app == 401 || app == 402)
        t = 3;
    const qint64 n = num(p, "NotRegisterToDazu");
    const qint64 continueScan = num(p, "Continue Scan");

    QVariantMap out;
    out.insert(key("Doctype"), t);
    out.insert(key("Pagesize"), num(p, "Page Size Code"));
    out.insert(key("Uintprocessmode"), convertCSProcessMode(num(p, "CS Process Mode")));
    out.insert(key("Papertype"), convertPaperType(num(p, "Paper Type")));
    // When the setting is 1, the type is shifted up by one so that type 0 becomes 1 and stays
    // distinct from a setting of 0.
    out.insert(key("Contentscorrection"), num(p, "Contents Correction Setting") == 1
                                              ? num(p, "Contents Correction Type") + 1
                                              : num(p, "Contents Correction Setting"));
    out.insert(key("Continuescancondition"), num(p, "Osprey ContinueScan Setting") == 1
                                                 ? num(p, "Osprey ContinueScan Mode") + 1
                                                 : num(p, "Osprey ContinueScan Setting"));
    out.insert(key("Rename"), qint64(0));
    out.insert(key("Continuescan"), continueScan);
    out.insert(key("Returncontinuescan"), num(p, "Continue Scan For ReturnPath"));
    // The destination wins over the application ID, which wins over the stored flag: destination 2
    // with application 401 gives 2, not 1.
    qint64 notRegister = 0;
    if (destination == 2 || destination == 3)
        notRegister = 2;
    else if (destination == 4)
        notRegister = 3;
    else if (app == 401)
        notRegister = 1;
    else if (app == 402)
        notRegister = 0;
    else
        notRegister = convertRegisterDazu(n);
    out.insert(key("NotRegistertohome"), notRegister);
    out.insert(key("ApplicationID"), app);
    out.insert(key("LongPageSizeScan"), continueScan == 2 ? qint64(0) : num(p, "LongPageSizeScan"));

    for (qint64 i = 1; i <= 4; ++i) {
        const char* suffix = kSuffixes[size_t(i - 1)];
        // A type 5 profile supplies configuration 5 to all four passes, but isFixOutputValue lets
        // only the first one report it.
        const QVariantMap c = configOf(t == 5 ? 5 : i);
        const bool fixed = isFixOutputValue(t, i);
        const auto put = [&](const char* name, qint64 value) {
            out.insert(key(name, suffix), fixed ? 99 : value);
        };
        const qint64 side = num(c, "Button Defination");
        const qint64 format = num(c, "File Format");
        const qint64 language = num(c, "PaperLagOcr");
        const qint64 resolution = num(c, "Resolutions");
        put("Resolution", resolution == 5 ? 0 : resolution);
        put("Colormode", convertColorMode(num(c, "Color Mode")));
        put("Scanside", convertScanSide(side));
        put("Mukihosei", convertMukiHosei(num(c, "Muki Hosei"), side));
        put("Blankskip", num(c, "Skip Blank Page"));
        put("Fileformat", convertFileFormat(format));
        // For type 2 the general answer is replaced. With a language other than 9999,
        // "PDFSearchable" counts only if the format is not 2, n is not 0 and the application is
        // neither 206 nor 9999; a nonzero value then gives 2.
        qint64 searchable = convertPaperOcr(language, i);
        if (i == 2) {
            if (language == 9999)
                searchable = 0;
            else if (format == 2 || n == 0 || app == 206 || app == 9999)
                searchable = 1;
            else
                searchable = num(c, "PDFSearchable") != 0 ? 2 : 1;
        }
        put("SearchablePDF", searchable);
        // The raw receipt language is written without a suffix and bypasses put, so it is never
        // replaced by 99. Receipts also skip the cloud table, since convertOcrLang expects their
        // 1000-based codes.
        qint64 l = language;
        if (i == 3)
            out.insert(key("OCRLangFromPlist"), l);
        else if (destination == 2 || destination == 3)
            l = GetOCRLangForCloud(l);
        put("OCRLang", convertOcrLang(l, i));
        put("Pagecntsplit", pageSplit(c, format));
        put("Scanmode", num(c, "EScanMode"));
        put("Filenamingmethod", num(c, "File naming method"));
        put("TypeFNdateformat", convertDateFormatForCollect(n, c));
    }

    // Photo corrections, from the photo configuration whatever the document type.
    const QVariantMap photo = configOf(4);
    const bool photoReported = t == 0 || t == 4;
    out.insert(key("Autotohosei"), photoReported ? num(photo, "AutoHosei") : 99);
    out.insert(key("Redeyehosei"), photoReported ? num(photo, "RedEyeHosei") : 99);
    out.insert(key("Fadinghosei"), photoReported ? num(photo, "FadingHosei") : 99);
    return out;
}

} // namespace qv::profiles::info_gather

namespace qv::profiles {

// Returns the old profile's map first and the new one's second, or an empty list if either
// conversion fails. The device overrides below run after the conversion and replace what it wrote.
QList<QVariantMap> getProfileSettingDict(qint64 deviceType, const QVProfile& oldProfile,
                                         const QVProfile& newProfile) {
    constexpr qint64 kOsprey = 40, kHeroni = 23, kPlover = 50, kHarrier = 51, kMerlin = 52, kCondor = 19;
    QVProfile oldCopy = oldProfile;
    QVProfile newCopy = newProfile;
    // The skip setting is cleared on the copies before toDict, so the conversion itself reads the
    // cleared value and the groups filled with 99 keep their filler.
    if (deviceType == kOsprey) {
        for (QVProfile* p : {&oldCopy, &newCopy})
            for (QVConfig& c : p->Configs)
                c.SkipBlankPage = 0;
    }
    auto o = info_gather::getProfileSettingsForOutput(oldCopy.toDict());
    auto n = info_gather::getProfileSettingsForOutput(newCopy.toDict());
    if (!o || !n) return {};
    const auto setBoth = [&](const char* name, qint64 value) {
        o->insert(info_gather::key(name), value);
        n->insert(info_gather::key(name), value);
    };
    if (deviceType == kOsprey || deviceType == kHeroni) setBoth("Uintprocessmode", 0);
    // Each profile is judged by its own destination, so one map can keep its process mode while
    // the other is zeroed.
    if (oldProfile.Destination != 0) o->insert(info_gather::key("Uintprocessmode"), qint64(0));
    if (newProfile.Destination != 0) n->insert(info_gather::key("Uintprocessmode"), qint64(0));
    if (deviceType != kOsprey) {
        setBoth("Papertype", 0);
        setBoth("Contentscorrection", 0);
        setBoth("Continuescancondition", 0);
    }
    if (deviceType != kPlover) setBoth("Returncontinuescan", 0);
    // These two devices take the value straight from the profile, which undoes the zero the
    // conversion writes when "Continue Scan" is 2. The last branch zeroes it for the others,
    // except kCondor with getDeviceIsAE equal to 1, which keeps the converted value.
    if (deviceType == kHarrier || deviceType == kMerlin) {
        o->insert(info_gather::key("LongPageSizeScan"), oldProfile.LongPageSizeScan);
        n->insert(info_gather::key("LongPageSizeScan"), newProfile.LongPageSizeScan);
    } else if (deviceType != kCondor ||
               QVProfileCommon::getDeviceIsAE(QVProfileCommon::currentState()) != 1) {
        setBoth("LongPageSizeScan", 0);
    }
    return {*o, *n};
}

} // namespace qv::profiles
