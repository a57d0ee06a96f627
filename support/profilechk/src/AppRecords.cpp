// The application-profile records: reading a section, its range checks and the device, v-ozav and
// interface-version rules, and the converters into the stored profile's codes.

#include "QVProfileChk/QVProfileChk.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace qv::profilechk {

namespace {

// Accepts what QVariant can turn into a 64-bit integer, so the number 12 and the string "12" both
// give 12, while "abc" gives an empty result. Callers can thus tell "no number" from a real 0.
std::optional<qint64> integerOf(const QVariant& v) {
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok) return n;
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    return std::nullopt;
}

// An absent value matches nothing, so callers can pass the result of num() straight in without
// testing it first.
bool in(std::optional<qint64> v, std::initializer_list<qint64> values) {
    if (!v) return false;
    for (qint64 x : values)
        if (*v == x) return true;
    return false;
}

// Handles a bare "~" and a leading "~/" for the current user. mid(1) drops the tilde but keeps the
// slash, so "~/Scans" becomes the home path followed by "/Scans". Forms such as "~name" come back
// unchanged.
QString expandTilde(const QString& path) {
    if (path == QLatin1String("~")) return QDir::homePath();
    if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

// ---- QVAppRecord ----

void QVAppRecord::setData(const QVariantMap& dict) {
    // Old values go first, so a record that is filled again keeps nothing from the previous
    // dictionary.
    m_values.clear();
    // fields() comes from the concrete record, so this one loop serves the derived sections too.
    // Keys that fields() does not list are dropped, and listed keys missing from dict stay absent
    // instead of getting a default.
    for (const Field& f : fields()) {
        const auto it = dict.constFind(QLatin1String(f.key));
        if (it == dict.cend()) continue;
        if (f.isText) {
            // A text field takes a real string and nothing else; a number here is dropped, not
            // converted.
            if (it->typeId() == QMetaType::QString) m_values.insert(QLatin1String(f.key), it->toString());
        } else if (it->typeId() != QMetaType::QString || integerOf(*it)) {
            // Stores the converted integer, not the original variant, so the string "3" is kept as
            // the number 3. num() relies on this, because it treats a stored string as no number.
            if (const auto n = integerOf(*it)) m_values.insert(QLatin1String(f.key), *n);
        }
    }
}

QVariantMap QVAppRecord::getData() const {
    return m_values;
}

// Empty when the key is absent or holds text. The range checks build on this: an absent setting
// passes them untouched, and callers need no separate has() test.
std::optional<qint64> QVAppRecord::num(const char* key) const {
    const auto it = m_values.constFind(QLatin1String(key));
    if (it == m_values.cend() || it->typeId() == QMetaType::QString) return std::nullopt;
    return it->toLongLong();
}

// The counterpart of num(): a stored number is reported as absent, not turned into text. An empty
// string that was stored still comes back as a value.
std::optional<QString> QVAppRecord::text(const char* key) const {
    const auto it = m_values.constFind(QLatin1String(key));
    if (it == m_values.cend() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

bool QVAppRecord::has(const char* key) const {
    return m_values.contains(QLatin1String(key));
}

// An invalid QVariant removes the key, so "no value" is never stored as an entry. The type is not
// checked against fields(), so integers should be passed as qint64 and texts as QString, as
// setData stores them.
void QVAppRecord::set(const char* key, const QVariant& value) {
    if (value.isValid())
        m_values.insert(QLatin1String(key), value);
    else
        m_values.remove(QLatin1String(key));
}

void QVAppRecord::clear(const char* key) {
    m_values.remove(QLatin1String(key));
}

// Both bounds are allowed values. A value outside them is removed, not clamped: with bounds 0 and
// 2, a 3 leaves the key absent, while 0 and 2 stay.
void QVAppRecord::clearOutside(const char* key, qint64 lo, qint64 hi) {
    if (const auto v = num(key); v && (*v < lo || *v > hi)) clear(key);
}

// ---- Info, launch and languages ----

QList<QVAppRecord::Field> QVInfo::fields() const {
    return {{"FileVersion", false}, {"IFVersion", false}};
}

// A missing interface version counts as the manager version, the same as an explicit 1.
bool QVInfo::isManagerVersion() const {
    return !ifVersion() || *ifVersion() == 1;
}

// The flag tells setData how to read the key: true for text, false for integer. A setting that is
// not listed here never reaches the record from a dictionary, so the checks below would find it
// absent.
QList<QVAppRecord::Field> QVLaunch::fields() const {
    return {{"Label", true},
            {"ProfileDescription", true},
            {"ProfileName", true},
            {"ProfileIcon", false},
            {"ProfileIconImage", true},
            {"AppPath", true},
            {"CardDataFileFormat", false},
            {"CardDataFileOption", false},
            {"CardDataPassApp", false},
            {"CardImageFileFormat", false},
            {"ContentDataPassApp", false},
            {"HideAppList", false},
            {"ResultFileType", false},
            {"SupportFileFormat", false},
            {"WithoutLaunch", false},
            {"Bundle", true},
            {"BundleSetting", true},
            {"DisableScanButton", false},
            {"AutoSelectProfile", false},
            {"DisableSettingButton", false},
            {"DisableChangeScreenMode", false}};
}

namespace {

// The label and text-length rules shared by the launch section and its language entries.
void verifyTexts(QVAppRecord& r) {
    // An empty label is removed, so later readers see it as absent. The limit uses charCount,
    // whereas the two texts below are measured with size(), which counts UTF-16 units; there a
    // character outside the basic plane counts as two.
    if (const auto label = r.text("Label"); label && (label->isEmpty() || charCount(*label) > 62))
        r.clear("Label");
    for (const char* key : {"ProfileDescription", "ProfileName"})
        if (const auto t = r.text(key); t && t->size() > 1000) r.clear(key);
}

} // namespace

void QVLaunch::verifyValid() {
    verifyTexts(*this);
    // Icon numbers run from 0 to 91 with five gaps: 8, 10, 11, 18 and 26 are refused even though
    // they lie inside the range.
    if (const auto icon = num("ProfileIcon");
        icon && (*icon < 0 || *icon >= 92 || in(icon, {8, 10, 11, 18, 26})))
        clear("ProfileIcon");
    if (const auto image = text("ProfileIconImage"); image && charCount(*image) > 255)
        clear("ProfileIconImage");
    // Leaves -1, 1 and 2. Zero sits inside the span but is refused, which is why clearOutside
    // cannot do this check.
    if (const auto f = num("CardDataFileFormat"); f && (*f < -1 || *f == 0 || *f > 2))
        clear("CardDataFileFormat");
    for (const char* key : {"CardDataFileOption", "CardDataPassApp", "ContentDataPassApp", "HideAppList",
                            "ResultFileType", "WithoutLaunch", "AutoSelectProfile", "DisableScanButton",
                            "DisableSettingButton", "DisableChangeScreenMode"})
        clearOutside(key, 0, 1);
    clearOutside("CardImageFileFormat", 0, 2);
    clearOutside("SupportFileFormat", 0, 3);
    // A disabled scan button forces the application list to be hidden, whatever HideAppList held.
    // This must follow the range checks, so that a DisableScanButton of, say, 5 has already been
    // removed and does not trigger it.
    if (num("DisableScanButton") == 1) set("HideAppList", qint64(1));
}

// Removes settings that the stated interface version is too low for. A missing version counts as
// 0, so it meets the strictest form of every gate. At version 13, for example, AutoSelectProfile
// stays, but an icon of 60 and DisableSettingButton are removed.
void QVLaunch::verifyIfVersionValid(std::optional<qint64> ifVersion) {
    const qint64 v = ifVersion.value_or(0);
    if (v <= 11) {
        clear("AutoSelectProfile");
        clear("DisableScanButton");
    }
    if (const auto icon = num("ProfileIcon"); icon && *icon > 54 && v <= 14) clear("ProfileIcon");
    if (v <= 15) {
        clear("DisableSettingButton");
        clear("DisableChangeScreenMode");
    }
}

QList<QVAppRecord::Field> QVLanguage::fields() const {
    return {{"ProfileDescription", true}, {"ProfileName", true}, {"Label", true}};
}

void QVLanguage::verifyValid() {
    verifyTexts(*this);
}

const QStringList& QVLanguages::languageNames() {
    static const QStringList names{"Japanese",   "English", "French", "German", "Italian",
                                   "Spanish",    "zh_CN",   "zh_TW",  "Korean", "Russian",
                                   "Portuguese", "Dutch",   "Polish", "Arabic"};
    return names;
}

// Builds one entry for each known language, even when dict lacks it or holds something other than
// a map there, since toMap() then yields an empty map. Names outside languageNames() are ignored.
void QVLanguages::setData(const QVariantMap& dict) {
    m_entries.clear();
    for (const QString& name : languageNames()) {
        QVLanguage entry;
        entry.setData(dict.value(name).toMap());
        m_entries.insert(name, entry);
    }
}

// Languages without texts are written too, as empty maps, because setData made entries for them.
QVariantMap QVLanguages::getData() const {
    QVariantMap out;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        out.insert(it.key(), it->getData());
    return out;
}

void QVLanguages::verifyValid() {
    for (QVLanguage& entry : m_entries)
        entry.verifyValid();
}

// Returns a copy, so changing it does not affect the stored entry. After setData a result for a
// known name does not prove that the profile had texts for it; the entry may be empty. Names must
// match languageNames() exactly, such as "zh_CN".
std::optional<QVLanguage> QVLanguages::languageWithLocalLanguage(const QString& name) const {
    const auto it = m_entries.constFind(name);
    if (it == m_entries.cend()) return std::nullopt;
    return *it;
}

// ---- Common scan settings ----

QList<QVAppRecord::Field> QVScanningCommonBase::fields() const {
    QList<Field> out{{"SaveFolder", true}};
    for (const char* key : {"DocTypeDetection",
                            "AutoComposite",
                            "BookDivideType",
                            "BookPreCorrection",
                            "CarrierSheetMode",
                            "CarrierSheetSeparatePaperSize",
                            "CarrierSheetSpreadPaperSize",
                            "ContentCorrection",
                            "ContinueScan",
                            "ContinueScanReturnPath",
                            "AutoScan",
                            "PaperProtection",
                            "ContinueScanMode",
                            "DarkMode",
                            "HighQualityImage",
                            "MultiCrop",
                            "MultiFeedControl",
                            "MultiPreCorrection",
                            "PaperSize",
                            "PaperType",
                            "ReduceStraightLine",
                            "StartScanTime",
                            "TimerScanTime",
                            "PaperDeskew",
                            "LongPage",
                            "QuvindraAI"})
        out.append({key, false});
    return out;
}

// The path must name an existing directory that the process can both read and write. encodeName
// gives access() the bytes the file system uses, so names with non-ASCII characters are tested
// correctly. A tilde is not resolved here; the caller has to expand it first.
bool QVScanningCommonBase::checkSaveFolderIsValide(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    const QByteArray native = QFile::encodeName(path);
    return QFileInfo(path).isDir() && ::access(native.constData(), R_OK | W_OK) == 0;
}

void QVScanningCommonBase::verifyValid(const ProfileChkContext&) {
    if (const auto folder = text("SaveFolder")) {
        // Expansion comes before the check because neither QFileInfo nor access() understands "~".
        // On success the expanded path replaces the stored one, so later readers need not expand
        // it again.
        const QString expanded = expandTilde(*folder);
        if (checkSaveFolderIsValide(expanded))
            set("SaveFolder", expanded);
        else
            clear("SaveFolder");
    }
    // Inclusive limits per key. CarrierSheetMode starts at 1, so a 0 there is removed, unlike in
    // the other rows. A new integer field needs a row here as well as in fields(), or its value
    // passes unchecked.
    static const struct {
        const char* key;
        qint64 lo, hi;
    } ranges[] = {{"DocTypeDetection", 0, 4},
                  {"AutoComposite", 0, 1},
                  {"BookDivideType", 0, 2},
                  {"BookPreCorrection", 0, 1},
                  {"CarrierSheetMode", 1, 2},
                  {"CarrierSheetSeparatePaperSize", 0, 1},
                  {"CarrierSheetSpreadPaperSize", 0, 3},
                  {"ContentCorrection", 0, 3},
                  {"ContinueScan", 0, 2},
                  {"ContinueScanReturnPath", 0, 1},
                  {"AutoScan", 0, 1},
                  {"PaperProtection", 0, 1},
                  {"ContinueScanMode", 0, 2},
                  {"DarkMode", 0, 1},
                  {"HighQualityImage", 0, 1},
                  {"MultiCrop", 0, 1},
                  {"MultiFeedControl", 0, 2},
                  {"MultiPreCorrection", 0, 1},
                  {"PaperSize", 0, 13},
                  {"PaperType", 0, 1},
                  {"ReduceStraightLine", 0, 1},
                  {"StartScanTime", 0, 10},
                  {"TimerScanTime", 0, 10},
                  {"PaperDeskew", 0, 1},
                  {"LongPage", 0, 1},
                  {"QuvindraAI", 0, 1}};
    for (const auto& r : ranges)
        clearOutside(r.key, r.lo, r.hi);
}

// Narrows the settings to what device type t takes. It works by removal alone, so it can follow
// verifyValid without bringing back a value that was cleared there.
void QVScanningCommonBase::verifyValidForDevice(qint64 t) {
    // Stands before the early return so that it applies to types outside the list as well.
    if (!QVProfileCommon::isSupportDocUnite(t)) clear("AutoComposite");
    static const QList<qint64> listed{16, 17, 18, 19, 23, 30, 31, 32, 40, 50, 51, 52};
    // Types not listed keep everything else. The list and the rows table below must stay in step:
    // a listed type without a row would get just the common clearing and none of its own rules.
    if (t > 52 || !listed.contains(t)) return;
    // Type 40 keeps this group of settings; the other listed types lose it. PaperSize is cut by
    // value, so 9 stays and 10 to 13 go.
    if (t != 40) {
        for (const char* key : {"PaperType", "BookDivideType", "BookPreCorrection", "MultiPreCorrection",
                                "ContentCorrection", "ContinueScanMode", "DarkMode", "HighQualityImage",
                                "MultiCrop", "StartScanTime", "TimerScanTime"})
            clear(key);
        if (const auto size = num("PaperSize"); size && *size >= 10) clear("PaperSize");
    }
    // Per type: 'a' cleared whatever the value, '2' cleared when 2, '0' cleared when 0, ' ' kept.
    struct Row {
        qint64 type;
        char carrier, continueScan, multiFeed, straightLine, returnPathAutoScan, protection, deskewLong,
            docType;
    };
    // One row per listed type, with columns in the order of the Row members. Type 23, for example,
    // loses its carrier sheet settings whatever they hold, but loses MultiFeedControl just when it
    // is 2, so a 0 or 1 stays.
    static const Row rows[] = {
        {16, ' ', '2', ' ', 'a', 'a', 'a', 'a', ' '}, {17, ' ', ' ', ' ', ' ', 'a', 'a', 'a', ' '},
        {18, ' ', '2', ' ', ' ', 'a', 'a', 'a', ' '}, {19, ' ', ' ', ' ', ' ', 'a', 'a', 'a', ' '},
        {23, 'a', '2', '2', 'a', 'a', 'a', 'a', ' '}, {30, ' ', '2', 'a', 'a', 'a', 'a', 'a', ' '},
        {31, ' ', '2', 'a', 'a', 'a', 'a', 'a', ' '}, {32, ' ', '2', 'a', 'a', 'a', 'a', 'a', ' '},
        {40, 'a', '2', 'a', 'a', 'a', 'a', 'a', '0'}, {50, ' ', '2', '2', ' ', ' ', ' ', 'a', ' '},
        {51, ' ', ' ', ' ', ' ', 'a', ' ', ' ', ' '}, {52, ' ', '2', ' ', ' ', 'a', ' ', ' ', ' '}};
    // One rule letter governs all keys of its group. An absent value equals neither 2 nor 0, so
    // the value rules leave it alone, and a blank rule matches no branch.
    const auto apply = [this](char rule, std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            const auto v = num(key);
            if ((rule == 'a' && has(key)) || (rule == '2' && v == 2) || (rule == '0' && v == 0)) clear(key);
        }
    };
    for (const Row& r : rows) {
        if (r.type != t) continue;
        apply(r.carrier,
              {"CarrierSheetMode", "CarrierSheetSeparatePaperSize", "CarrierSheetSpreadPaperSize"});
        apply(r.continueScan, {"ContinueScan"});
        apply(r.multiFeed, {"MultiFeedControl"});
        apply(r.straightLine, {"ReduceStraightLine"});
        apply(r.returnPathAutoScan, {"ContinueScanReturnPath", "AutoScan"});
        apply(r.protection, {"PaperProtection"});
        apply(r.deskewLong, {"PaperDeskew", "LongPage"});
        apply(r.docType, {"DocTypeDetection"});
    }
}

// Does nothing unless the eScan flag was set on this record beforehand. Of the separate paper
// sizes just 1 survives, and of the spread sizes 0 is removed; the last three settings go whatever
// they hold.
void QVScanningCommonBase::verifyValidForEScan() {
    if (!eScan) return;
    if (const auto v = num("CarrierSheetSeparatePaperSize"); v && *v != 1)
        clear("CarrierSheetSeparatePaperSize");
    if (num("CarrierSheetSpreadPaperSize") == 0) clear("CarrierSheetSpreadPaperSize");
    for (const char* key : {"DarkMode", "BookPreCorrection", "MultiPreCorrection"})
        clear(key);
}

// A missing version counts as 0 and loses all the settings named here. Version 18 keeps
// PaperProtection but still loses PaperDeskew, LongPage and QuvindraAI.
void QVScanningCommonBase::verifyValidForIFVersion(std::optional<qint64> ifVersion) {
    const qint64 v = ifVersion.value_or(0);
    if (v <= 16)
        for (const char* key : {"ContinueScanReturnPath", "AutoScan", "PaperProtection"})
            clear(key);
    if (v <= 20) {
        clear("PaperDeskew");
        clear("LongPage");
    }
    if (v <= 21) clear("QuvindraAI");
}

namespace {
// Exact lookup shared by the converters below. An absent value and one with no pair both give an
// empty result, so the caller must handle "no code" and cannot tell the two cases apart.
std::optional<qint64> mapped(std::optional<qint64> v,
                             std::initializer_list<std::pair<qint64, qint64>> table) {
    if (!v) return std::nullopt;
    for (const auto& [from, to] : table)
        if (*v == from) return to;
    return std::nullopt;
}
} // namespace

std::optional<qint64> QVScanningCommonBase::convertCarrierSheetSeparatePaperSize() const {
    return mapped(num("CarrierSheetSeparatePaperSize"), {{0, 1}, {1, 2}});
}
// The codes are not a plain offset: 0 becomes 1, but 1, 2 and 3 become 18, 19 and 20.
std::optional<qint64> QVScanningCommonBase::convertCarrierSheetSpreadPaperSize() const {
    return mapped(num("CarrierSheetSpreadPaperSize"), {{0, 1}, {1, 18}, {2, 19}, {3, 20}});
}
// The stored profile swaps the first two codes: 0 becomes 1 and 1 becomes 0, while 2 stays.
// Passing the raw value through would reverse the setting.
std::optional<qint64> QVScanningCommonBase::convertMultiFeedControl() const {
    return mapped(num("MultiFeedControl"), {{0, 1}, {1, 0}, {2, 2}});
}
std::optional<qint64> QVScanningCommonBase::convertPaperType() const {
    return mapped(num("PaperType"), {{0, 1}, {1, 2}});
}

// Appends to the base list, so setData reads the shared settings and these two in one pass.
QList<QVAppRecord::Field> QVScanningCommon::fields() const {
    return QVScanningCommonBase::fields() << Field{"eScanMode", false} << Field{"NotRegisterToDazu", false};
}

void QVScanningCommon::verifyValid(const ProfileChkContext& context) {
    QVScanningCommonBase::verifyValid(context);
    // The English version drops eScanMode even when its value is in range.
    if (context.englishLanguageVersion) clear("eScanMode");
    clearOutside("eScanMode", 0, 1);
    clearOutside("NotRegisterToDazu", 0, 1);
}

void QVScanningCommon::verifyValidForDevice(qint64 t) {
    QVScanningCommonBase::verifyValidForDevice(t);
    // The base call may return early for an unlisted type, but this check still runs, since that
    // return leaves the base method alone.
    if (!QVProfileConfig::isSupportEscan(t)) clear("eScanMode");
}

// ---- Per-document-type settings ----

QList<QVAppRecord::Field> QVScanningConfigBase::fields() const {
    QList<Field> out{{"FileName", true}};
    for (const char* key : {"DateFormat",
                            "FileCounterDigits",
                            "FileNameFormat",
                            "SearchableLang",
                            "Format",
                            "PDFPageSplit",
                            "Searchable",
                            "Password",
                            "BlankPageSkip",
                            "BWBrightness",
                            "ColorMode",
                            "Deskew",
                            "ReduceBleedThrough",
                            "Rotation",
                            "ScanMode",
                            "ScanningSide",
                            "ScanType",
                            "TextOnlyDocument",
                            "Compression",
                            "AutoEnhancement",
                            "RedEyeCorrection",
                            "FadingCorrection"})
        out.append({key, false});
    return out;
}

// Refuses blank names, names over 64 UTF-16 units, a leading dot and any of the listed path or
// wildcard characters. The name is judged as given: surrounding spaces are not trimmed and count
// towards the length.
bool QVScanningConfigBase::checkFileNameIsValide(const QString& name) {
    if (name.isEmpty() || name.size() > 64 || name.trimmed().isEmpty() || name.startsWith('.')) return false;
    for (const QChar c : QStringLiteral("/\\:?*\"<>|"))
        if (name.contains(c)) return false;
    return true;
}

// Several rules depend on docType, so it must be set before this runs; fillSections does so while
// loading.
void QVScanningConfigBase::verifyValid() {
    clearOutside("DateFormat", 0, 17);
    // Accepts 0 to 6 and also the special value 99, which lies outside that range.
    if (const auto d = num("FileCounterDigits"); d && *d != 99 && (*d < 0 || *d > 6))
        clear("FileCounterDigits");
    if (const auto name = text("FileName"); name && !checkFileNameIsValide(*name)) clear("FileName");
    // Just negative values are removed here, because the upper limit differs by document type;
    // convertSearchableLang returns nothing for a number its table lacks. Type 4 takes no language
    // at all.
    if (const auto lang = num("SearchableLang"); lang && (*lang < 0 || docType == 4)) clear("SearchableLang");
    clearOutside("Format", 1, 2);
    clearOutside("PDFPageSplit", 0, 999);
    clearOutside("Searchable", 0, 2);
    if (docType == 4) clear("Searchable");
    for (const char* key :
         {"Password", "BlankPageSkip", "Deskew", "ReduceBleedThrough", "ScanningSide", "ScanType"})
        clearOutside(key, 0, 1);
    clearOutside("BWBrightness", -5, 5);
    // Leaves 1, 2, 3 and 5, the same four values that convertColorMode has codes for.
    if (const auto c = num("ColorMode"); c && (*c <= 0 || *c == 4 || *c > 5)) clear("ColorMode");
    clearOutside("Rotation", 0, 7);
    // Leaves 1 to 4 and 99, matching the table in convertScanMode.
    if (const auto s = num("ScanMode"); s && (*s <= 0 || (*s >= 5 && *s <= 98) || *s >= 100))
        clear("ScanMode");
    clearOutside("TextOnlyDocument", 0, 4);
    clearOutside("Compression", 1, 5);
    for (const char* key : {"AutoEnhancement", "RedEyeCorrection", "FadingCorrection"}) {
        // These corrections belong to document type 4 alone. For the other types they are removed
        // even when 0 or 1.
        if (docType != 4) clear(key);
        clearOutside(key, 0, 1);
    }
    // The allowed formats come from the derived class, so normal and template sections can differ.
    // Outside document types 1 to 4 the format is left unchecked.
    if (const auto f = num("FileNameFormat"); f && docType >= 1 && docType <= 4 && !keepsFileNameFormat(*f))
        clear("FileNameFormat");
}

// info may be null; its version then counts as absent. That matters for ScanningSide 0, which
// types 30 to 32 take just with a version above 11 and document type 2. Types 51 and 52 are in
// neither list, so they keep TextOnlyDocument values 2 to 4.
void QVScanningConfigBase::verifyValidForDevice(qint64 t, const QVInfo* info) {
    static const QList<qint64> plain{16, 17, 18, 19, 23, 30, 31, 32, 50};
    if (t == 40) clear("BlankPageSkip");
    if (plain.contains(t) || t == 40)
        if (in(num("TextOnlyDocument"), {2, 3, 4})) clear("TextOnlyDocument");
    if (!QVProfileConfig::isSupportEscan(t)) clear("ScanType");
    if (num("ScanningSide") == 0 &&
        !isSupportScanningSideDouble(t, info ? info->ifVersion() : std::nullopt, docType))
        clear("ScanningSide");
}

// Like the common settings, this waits for the eScan flag. ColorMode keeps 2 and 5, ScanMode 2 and
// 3, Compression anything below 4 and ScanType 1; the last group goes whatever its values.
void QVScanningConfigBase::verifyValidForEScan() {
    if (!eScan) return;
    if (const auto c = num("ColorMode"); c && *c != 2 && *c != 5) clear("ColorMode");
    if (const auto s = num("ScanMode"); s && !isScanModeSupportEScan(*s)) clear("ScanMode");
    if (const auto c = num("Compression"); c && *c >= 4) clear("Compression");
    if (const auto s = num("ScanType"); s && *s != 1) clear("ScanType");
    for (const char* key : {"BWBrightness", "ReduceBleedThrough", "TextOnlyDocument", "Password"})
        clear(key);
}

void QVScanningConfigBase::verifyValidForIFVersion(std::optional<qint64> ifVersion) {
    const qint64 v = ifVersion.value_or(0);
    if (v <= 17)
        for (const char* key : {"AutoEnhancement", "RedEyeCorrection", "FadingCorrection"})
            clear(key);
    if (v <= 18) {
        if (const auto d = num("DateFormat"); d && *d > 5) clear("DateFormat");
        // Version 1 is the exception among the old versions and keeps its counter digits, apart
        // from 99, which the next check removes. A missing version is 0 here, not 1, so it loses
        // them.
        if (v != 1) clear("FileCounterDigits");
    }
    if (v == 1 && num("FileCounterDigits") == 99) clear("FileCounterDigits");
    if (v < 20) clear("Password");
    if (v <= 21 && num("Searchable") == 2) clear("Searchable");
    if (v <= 22 && in(num("TextOnlyDocument"), {2, 3, 4})) clear("TextOnlyDocument");
}

std::optional<qint64> QVScanningConfigBase::convertSearchableLang(const QVInfo* info) const {
    return convertSearchableLang(num("SearchableLang"), docType, info);
}

// Turns the section's language number into the stored code, with a table per document type, so the
// same number can mean different codes: 0 gives 1 for type 1, 99 for type 2 and 1000 for type 3.
// Absent or unknown numbers, and other document types, give nothing.
std::optional<qint64> QVScanningConfigBase::convertSearchableLang(std::optional<qint64> value, qint64 docType,
                                                                  const QVInfo* info) {
    if (!value) return std::nullopt;
    const std::optional<qint64> version = info ? info->ifVersion() : std::nullopt;
    // A missing version or null info counts as not above 12, which rules out the 9999 code for
    // types 1 and 2.
    const bool above12 = version && *version > 12;
    const qint64 v = *value;
    switch (docType) {
    case 1: {
        // Indexed directly by the value, so the check that follows must match the table's length,
        // here 26 entries for 0 to 25. A value of 6, for example, gives 2.
        static const qint64 table[] = {1,   10,  12,  11,  13,  14,  2,   3,   4,   16,  15,  100, 200,
                                       201, 202, 300, 301, 302, 304, 305, 306, 307, 308, 309, 310, 17};
        if (v >= 0 && v <= 25) return table[v];
        if (v == 99) return 99;
        if (v == 100 && above12) return 9999;
        return std::nullopt;
    }
    case 2: {
        // Index 0 yields 99, whereas an incoming 99 yields 9999 and needs a version above 12.
        // Input numbers and output codes overlap, so a converted value must not be converted
        // again.
        static const qint64 table[] = {99, 10, 12, 11, 13, 15, 16, 14, 2, 3, 1, 4};
        if (v >= 0 && v <= 11) return table[v];
        if (v == 99 && above12) return 9999;
        return std::nullopt;
    }
    case 3: {
        // Type 3 maps 99 to 9999 at any version. The codes are not in sequence: 7 gives 1007, 8
        // gives 1015 and 10 gives 1008.
        static const qint64 table[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1015,
                                       1016, 1008, 1009, 1010, 1011, 1012, 1013, 1014};
        if (v >= 0 && v <= 16) return table[v];
        if (v == 99) return 9999;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> QVScanningConfigBase::convertColorMode() const {
    return mapped(num("ColorMode"), {{1, 1}, {2, 2}, {3, 3}, {5, 4}});
}

// The special mode 99 becomes code 5, and 1 to 4 keep their numbers. Taking the value as a
// parameter lets convertRemoveScanModeToResolutions reuse the table for each mode in its list.
std::optional<qint64> QVScanningConfigBase::convertScanMode(std::optional<qint64> value) {
    return mapped(value, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {99, 5}});
}

std::optional<qint64> QVScanningConfigBase::convertScanMode() const {
    return convertScanMode(num("ScanMode"));
}

std::optional<qint64> QVScanningConfigBase::convertScanningSide() const {
    return mapped(num("ScanningSide"), {{0, 1}, {1, 2}});
}

// Types 30 to 32 need both a version above 11 and document type 2, so an absent version fails.
// Type 40 never qualifies, and any other type does.
bool QVScanningConfigBase::isSupportScanningSideDouble(qint64 t, std::optional<qint64> ifVersion,
                                                       qint64 docType) {
    if (t == 30 || t == 31 || t == 32) return ifVersion && *ifVersion > 11 && docType == 2;
    return t != 40;
}

bool QVScanningConfigBase::isScanModeSupportEScan(qint64 scanMode) {
    return scanMode == 2 || scanMode == 3;
}

QList<QVAppRecord::Field> QVScanningConfig::fields() const {
    return QVScanningConfigBase::fields() << Field{"RemoveScanMode", false};
}

// Document type 1 takes all of 0 to 6, types 2 and 3 take 2, 4 and 6, and the rest take 2 and 6.
bool QVScanningConfig::keepsFileNameFormat(qint64 f) const {
    switch (docType) {
    case 1:
        return f >= 0 && f <= 6;
    case 2:
    case 3:
        return f == 2 || f == 4 || f == 6;
    default:
        return f == 2 || f == 6;
    }
}

// Differs from the normal sections for document type 1 alone, where templates refuse formats 0, 1
// and 3.
bool QVTemplateScanningConfig::keepsFileNameFormat(qint64 f) const {
    switch (docType) {
    case 1:
        return f == 2 || f == 4 || f == 5 || f == 6;
    case 2:
    case 3:
        return f == 2 || f == 4 || f == 6;
    default:
        return f == 2 || f == 6;
    }
}

void QVScanningConfig::verifyValid() {
    QVScanningConfigBase::verifyValid();
    // RemoveScanMode is a set of five bits, so 31 has them all set. Zero would name no mode and is
    // removed, which leaves the key absent.
    clearOutside("RemoveScanMode", 1, 31);
}

void QVScanningConfig::verifyValidForEScan() {
    QVScanningConfigBase::verifyValidForEScan();
    // The flag is tested again because the return inside the base method does not end this one.
    if (!eScan) return;
    if (const auto bits = num("RemoveScanMode")) {
        // Keeps the bits for modes 2 and 3, the two that isScanModeSupportEScan accepts. A value
        // of 5 becomes 4, while 1 leaves nothing and the key is removed, so that a 0 is never
        // stored.
        const qint64 kept = *bits & ((1 << 2) | (1 << 3));
        if (kept)
            set("RemoveScanMode", kept);
        else
            clear("RemoveScanMode");
    }
}

// Makes no version test of its own; the caller decides when it applies.
void QVScanningConfig::verifyValidForManagerVersion() {
    if (in(num("FileNameFormat"), {4, 5})) clear("FileNameFormat");
}

// Unpacks the bit set into mode numbers: bit 0 stands for 99 and bits 1 to 4 for their own number.
// A value of 5 gives 99 and 2, in that order. An absent setting gives no list, which differs from
// an empty one.
std::optional<QList<qint64>> QVScanningConfig::removeScanModeToResolutions() const {
    const auto bits = num("RemoveScanMode");
    if (!bits) return std::nullopt;
    QList<qint64> out;
    for (int bit = 0; bit <= 4; ++bit)
        if (*bits & (qint64(1) << bit)) out << (bit == 0 ? 99 : bit);
    return out;
}

// Goes on from mode numbers to stored codes, so a RemoveScanMode of 5 gives 99 and 2, then 5 and
// 2. An absent setting ends as an empty list here.
QList<qint64> QVScanningConfig::convertRemoveScanModeToResolutions() const {
    QList<qint64> out;
    for (qint64 mode : removeScanModeToResolutions().value_or(QList<qint64>()))
        if (const auto r = convertScanMode(mode)) out << *r;
    return out;
}

QList<qint64> QVScanningConfig::verifyResolutionsForEScan(const QList<qint64>& modes) {
    QList<qint64> out;
    for (qint64 m : modes)
        if (isScanModeSupportEScan(m)) out << m;
    return out;
}

// The reverse of removeScanModeToResolutions: 99 and 2 give 1 | 4 = 5. Duplicates do no harm, and
// modes without a bit are skipped, so a list holding just such modes gives 0, whereas an empty
// list gives no value.
std::optional<qint64> QVScanningConfig::resolutionsToRemoveScanMode(const QList<qint64>& modes) {
    if (modes.isEmpty()) return std::nullopt;
    qint64 bits = 0;
    for (qint64 m : modes)
        if (m == 99)
            bits |= 1;
        else if (m >= 1 && m <= 4)
            bits |= qint64(1) << m;
    return bits;
}

// ---- Containers ----

namespace {

// Loads the common record and four document records from one profile map. The first key feeds both
// the common record and the first document record; each picks out its own fields. A missing
// section reads as an empty map and so empties its record.
template <class Sections>
void fillSections(Sections& s, const QVariantMap& appProfile, const char* const (&keys)[4]) {
    const QVariantMap first = appProfile.value(QLatin1String(keys[0])).toMap();
    s.common.setData(first);
    for (int i = 0; i < 4; ++i) {
        // Document types count from 1, so index 0 is type 1 and index 3 is type 4. The checks and
        // converters read this number, so the order of the keys array must not change.
        s.configs[size_t(i)].docType = i + 1;
        s.configs[size_t(i)].setData(i == 0 ? first : appProfile.value(QLatin1String(keys[i])).toMap());
    }
}

// Undoes the split made by fillSections: common and first-document values are merged back under
// the first key. If both held the same key, the document value would win, as it is inserted last.
template <class Sections> QVariantMap sectionsData(const Sections& s, const char* const (&keys)[4]) {
    QVariantMap first = s.common.getData();
    const QVariantMap document = s.configs[0].getData();
    for (auto it = document.cbegin(); it != document.cend(); ++it)
        first.insert(it.key(), it.value());
    QVariantMap out{{QLatin1String(keys[0]), first}};
    for (int i = 1; i < 4; ++i)
        out.insert(QLatin1String(keys[i]), s.configs[size_t(i)].getData());
    return out;
}

// Position decides the document type: Scanning is 1, card 2, receipt 3 and photo 4. The template
// keys below follow the same order.
constexpr const char* kScanningKeys[4] = {"Scanning", "ScanningCard", "ScanningReceipt", "ScanningPhoto"};
constexpr const char* kTemplateKeys[4] = {"TemplateScanning", "TemplateScanningCard",
                                          "TemplateScanningReceipt", "TemplateScanningPhoto"};

} // namespace

void QVScanning::setData(const QVariantMap& appProfile) {
    fillSections(*this, appProfile, kScanningKeys);
}

QVariantMap QVScanning::getData() const {
    return sectionsData(*this, kScanningKeys);
}

// Document types must be in place by now, so setData has to come first.
void QVScanning::verifyValid(const ProfileChkContext& context) {
    common.verifyValid(context);
    for (QVScanningConfig& c : configs)
        c.verifyValid();
}

void QVScanning::verifyValidForManagerVersion() {
    for (QVScanningConfig& c : configs)
        c.verifyValidForManagerVersion();
}

// The common record needs the device type alone; the document records also take info, because the
// two-sided rule depends on its version.
void QVScanning::verifyValidForDevice(qint64 t, const QVInfo* info) {
    common.verifyValidForDevice(t);
    for (QVScanningConfig& c : configs)
        c.verifyValidForDevice(t, info);
}

// Each record tests its own eScan flag, so the flag has to be set on the common record and on all
// the document records before this call.
void QVScanning::verifyValidForEScan() {
    common.verifyValidForEScan();
    for (QVScanningConfig& c : configs)
        c.verifyValidForEScan();
}

void QVTemplateScanning::setData(const QVariantMap& appProfile) {
    fillSections(*this, appProfile, kTemplateKeys);
}

QVariantMap QVTemplateScanning::getData() const {
    return sectionsData(*this, kTemplateKeys);
}

// Runs the same steps as the normal sections, but the template records bring their own set of
// allowed file name formats.
void QVTemplateScanning::verifyValid(const ProfileChkContext& context) {
    common.verifyValid(context);
    for (QVTemplateScanningConfig& c : configs)
        c.verifyValid();
}

} // namespace qv::profilechk
