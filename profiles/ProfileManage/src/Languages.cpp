/*
 * Chooses default OCR languages and builds the language lists offered for each document type. A
 * default starts from the first preferred system language, or the region for receipts, is mapped
 * through a table, and is then checked against the languages the environment reports, with fixed
 * fallbacks. Three numberings meet here: general language IDs, receipt IDs from 1001 up, and a
 * separate one for the NP search PDF, so a value must be converted before it moves from one to
 * another.
 */
#include "qv/profiles/ProfileMethods.h"

#include "QVLog/QVLog.h"

#include <map>

namespace qv::profiles {

namespace {

// Returns a general ID for the interface language; a language without a case falls back to 10, the
// same as English.
qint64 interfaceDefault(Languages language) {
    switch (language) {
    case Languages::LAN_JA:
        return 1;
    case Languages::LAN_EN:
        return 10;
    case Languages::LAN_FR:
        return 12;
    case Languages::LAN_DE:
        return 11;
    case Languages::LAN_IT:
        return 13;
    case Languages::LAN_ES:
        return 14;
    case Languages::LAN_RU:
        return 16;
    case Languages::LAN_PT:
        return 15;
    case Languages::LAN_KO:
        return 4;
    case Languages::LAN_ZH:
        return 2;
    case Languages::LAN_ZT:
        return 3;
    case Languages::LAN_NL:
        return 302;
    case Languages::LAN_PL:
        return 308;
    case Languages::LAN_AR:
        return 100;
    }
    return 10;
}

// general and np are the same language in two numberings. documentsOnly restricts the general ID
// to document type 1 when a default is chosen.
struct CodeRow {
    qint64 general;
    bool documentsOnly;
    qint64 np;
};
// The keys must match what systemLanguageCode returns: two letters, or zh-cn and zh-tw. The map is
// built on first use and then shared.
const std::map<QString, CodeRow>& codeTable() {
    static const std::map<QString, CodeRow> table{
        {"en", {10, false, 5}},   {"fr", {12, false, 7}},   {"de", {11, false, 6}},  {"it", {13, false, 8}},
        {"es", {14, false, 9}},   {"pt", {15, false, 10}},  {"ru", {16, false, 11}}, {"ja", {1, false, 1}},
        {"zh-cn", {2, false, 2}}, {"zh-tw", {3, false, 3}}, {"ko", {4, false, 4}},   {"tr", {17, true, 26}},
        {"ar", {100, true, 22}},  {"id", {200, true, 24}},  {"th", {201, true, 25}}, {"vi", {202, true, 23}},
        {"cs", {300, true, 20}},  {"da", {301, true, 16}},  {"nl", {302, true, 15}}, {"fi", {304, true, 14}},
        {"el", {305, true, 17}},  {"hu", {306, true, 18}},  {"nb", {307, true, 13}}, {"pl", {308, true, 19}},
        {"ro", {309, true, 21}},  {"sv", {310, true, 12}},
    };
    return table;
}

// The region alone decides, except in Canada, where French gives 1003 and any other language 1002.
// An unlisted region gets 1014.
qint64 receiptForRegion(const QString& region, const QString& code) {
    static const std::map<QString, qint64> table{
        {"GB", 1013}, {"US", 1014}, {"AU", 1001}, {"SG", 1009}, {"FR", 1005}, {"IT", 1007}, {"DE", 1006},
        {"RU", 1008}, {"ES", 1011}, {"BR", 1016}, {"JP", 1015}, {"CN", 1004}, {"TW", 1012}, {"KR", 1010},
    };
    if (region == QLatin1String("CA")) return code == QLatin1String("fr") ? 1003 : 1002;
    const auto it = table.find(region);
    return it == table.end() ? 1014 : it->second;
}

// The reduced first preferred language, or none when there is none.
std::optional<QString> systemLanguageCode(const QStringList& preferred) {
    if (preferred.isEmpty() || preferred.first().isEmpty()) return std::nullopt;
    const QString first = preferred.first();
    if (first.size() < 2) return first;
    // The script has to be tested before the cut to two letters, which would lose it. "zh-Hans-CN"
    // becomes "zh-cn" and "en-US" becomes "en", while a plain "zh" has no row in the table and
    // leaves the caller on its fallback.
    if (first.startsWith(QLatin1String("zh-Hans"))) return QStringLiteral("zh-cn");
    if (first.startsWith(QLatin1String("zh-Hant"))) return QStringLiteral("zh-tw");
    return first.left(2);
}

void logNoLanguages() {
    printLog(QVLOG_LEVEL_ERROR, __FILE__, "getDefaultLagOCR(docType:)", __LINE__, "not exist Languages info");
}

// Serves both as the set of languages allowed for document type 2 and as the display order in the
// lists.
constexpr qint64 kBusinessCardLanguages[] = {10, 12, 11, 13, 15, 16, 14, 2, 3, 1, 4};
constexpr qint64 kDocumentOnlyLanguages[] = {100, 200, 201, 202, 300, 301, 302, 304,
                                             305, 306, 307, 308, 309, 310, 17};

} // namespace

// Several receipts share one language, for example 1003 and 1005 both give 12. IDs outside the
// table are returned unchanged.
qint64 NSProfileMethods::transferReceiptID(qint64 lagID) {
    static const std::map<qint64, qint64> table{
        {1001, 10}, {1002, 10}, {1003, 12}, {1004, 2}, {1005, 12}, {1006, 11}, {1007, 13}, {1008, 16},
        {1009, 10}, {1010, 4},  {1011, 14}, {1012, 3}, {1013, 10}, {1014, 10}, {1015, 1},  {1016, 15},
    };
    const auto it = table.find(lagID);
    return it == table.end() ? lagID : it->second;
}

// Anything not in the table becomes 5, which covers English: 10 gives 5, matching the np value of
// the "en" row.
qint64 NSProfileMethods::convertLanguageCode(qint64 resourceLagID) {
    static const std::map<qint64, qint64> table{{1, 1},    {2, 2},    {3, 3},   {4, 4},   {11, 6},
                                                {12, 7},   {13, 8},   {14, 9},  {15, 10}, {16, 11},
                                                {100, 22}, {302, 15}, {308, 19}};
    const auto it = table.find(resourceLagID);
    return it == table.end() ? 5 : it->second;
}

// For receipts r is the answer and g the language that must exist for it; otherwise g is both. A
// French speaker in Canada gets r 1003 and g 12, so 1003 is returned if language 12 is known and
// 1014 if not. For other types a missing language falls back to the interface default, then to 10.
qint64 NSProfileMethods::getDefaultLagOCR(qint64 docType) const {
    const qint64 d = interfaceDefault(getLocalLanguage());
    const bool receipt = docType == 3;
    const auto code = systemLanguageCode(m_env.preferredLanguages());
    const QString region = m_env.regionCode();
    if (!code || region.isEmpty()) {
        logNoLanguages();
        return receipt ? 1014 : 10;
    }
    qint64 r = 0, g = d;
    if (receipt) {
        r = receiptForRegion(region, *code);
        g = transferReceiptID(r);
    } else {
        const auto it = codeTable().find(*code);
        // Turkish gives 17 for document type 1, but for type 2 the row is skipped and the
        // interface default stays.
        if (it != codeTable().end() && (!it->second.documentsOnly || docType == 1)) g = it->second.general;
        // The interface default can itself be unsuitable for type 2: a Dutch interface gives 302,
        // which is replaced by 10.
        if (docType == 2 && std::find(std::begin(kBusinessCardLanguages), std::end(kBusinessCardLanguages),
                                      g) == std::end(kBusinessCardLanguages))
            g = 10;
    }
    if (g == 99 || g == 1000 || g == 9999) return receipt ? r : g;
    if (m_env.languageInfoWithID(int(g))) return receipt ? r : g;
    if (receipt) return 1014;
    return m_env.languageInfoWithID(int(d)) ? d : 10;
}

// The paper, Word, Excel and PowerPoint settings of a config get the same language, chosen by that
// config's document type.
void NSProfileMethods::setDefaultLagOcrForTemplateProfile(QVProfile& profile) const {
    for (QVConfig& config : profile.Configs) {
        const qint64 language = getDefaultLagOCR(config.DocType);
        config.PaperLagOcr = language;
        config.WordSettings.WordLagOcr = language;
        config.ExcelSettings.ExcelLagOcr = language;
        config.PowerPointSettings.PPTLagOcr = language;
    }
}

// Unlike the general default, this needs no region and does not check that the language is
// available. A code without a row goes through the interface language and the conversion.
qint64 NSProfileMethods::getDefaultSearchPDFLagOCRForNP() const {
    const auto code = systemLanguageCode(m_env.preferredLanguages());
    if (!code) {
        logNoLanguages();
        return 5;
    }
    const auto it = codeTable().find(*code);
    if (it != codeTable().end()) return it->second.np;
    return convertLanguageCode(interfaceDefault(getLocalLanguage()));
}

QList<UIInfo> NSProfileMethods::getUIInfoOfAllOCRLanguages() const {
    QList<UIInfo> out;
    for (const QVariant& v : m_env.ocrLanguages()) {
        const QVariantMap entry = v.toMap();
        UIInfo info(0, entry.value("ID").toLongLong(), entry.value("Name").toString());
        // The icon file; the windows load the picture.
        if (entry.contains("Icon")) info.iconImg = entry.value("Icon").toString();
        out.append(info);
    }
    return out;
}

QList<UIInfo> NSProfileMethods::setUIInfoOfLagOcrListByDocType(qint64 docType,
                                                               const QList<UIInfo>& allLanguages) const {
    // An empty input gives an empty list without even the automatic entry, and so do types other
    // than 1, 2, 3 and 5.
    if (allLanguages.isEmpty()) return {};
    if (docType == 3) return getLagOcrListForReceipt(allLanguages);
    if (docType != 1 && docType != 2 && docType != 5) return {};
    // Limits the fixed tables to languages that are really present, so the tables set the order
    // and allLanguages the contents.
    const auto entryOf = [&](qint64 value) -> std::optional<UIInfo> {
        for (const UIInfo& info : allLanguages)
            if (info.value == value) return info;
        return std::nullopt;
    };
    QList<UIInfo> out{UIInfo(54, 99, localString(QStringLiteral("IDS_OCR_AUTO")), std::nullopt,
                             QStringLiteral("icn_auto_16"))};
    for (qint64 v : kBusinessCardLanguages)
        if (auto e = entryOf(v)) out.append(*e);
    if (docType != 2)
        for (qint64 v : kDocumentOnlyLanguages)
            if (auto e = entryOf(v)) out.append(*e);
    out.append(toUIInfo(QVOCRLagsForReceipt::NOTOCR, 61));
    return out;
}

QList<UIInfo> NSProfileMethods::getLagOcrListForReceipt(const QList<UIInfo>& allLanguages) const {
    // The reverse of transferReceiptID, so a receipt added to one table must be added to the
    // other.
    static const std::map<qint64, QList<qint64>> byGeneral{
        {1, {1015}},  {2, {1004}},        {3, {1012}},  {4, {1010}},  {10, {1001, 1002, 1009, 1013, 1014}},
        {11, {1006}}, {12, {1003, 1005}}, {13, {1007}}, {14, {1011}}, {15, {1016}},
        {16, {1008}},
    };
    QList<qint64> collected;
    for (const UIInfo& info : allLanguages)
        if (auto it = byGeneral.find(info.value); it != byGeneral.end()) collected += it->second;
    QList<UIInfo> out{toUIInfo(QVOCRLagsForReceipt::AUTO, 61)};
    // This sequence fixes the display order and lists each receipt once, however the input is
    // sorted. Languages 12 and 10 yield 1001, 1002, 1003, 1005, 1009, 1013 and 1014 between the
    // automatic entry and NOTOCR, as far as the enum has those values.
    for (qint64 v :
         {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1015, 1016, 1008, 1009, 1010, 1011, 1012, 1013, 1014})
        if (collected.contains(v))
            if (auto e = fromRaw<QVOCRLagsForReceipt>(v)) out.append(toUIInfo(*e, 61));
    out.append(toUIInfo(QVOCRLagsForReceipt::NOTOCR, 61));
    return out;
}

} // namespace qv::profiles
