// The stored-profile records: reading and writing the profile dictionary by key index, and the rules
// that replace a bad value by a fixed valid one (general, per device type, v-ozav, AE scanners and
// application profiles of the older manager's format).

#include "QVProfileChk/QVProfileChk.h"

#include <QDir>
#include <QTextBoundaryFinder>

namespace qv::profilechk {

namespace {

// The position is the index passed to integerForKey and setValue: 9 is "Page Size Code", 19 is
// "DocType". Inserting or moving a name shifts every index after it, and the spelling is the
// dictionary key itself, so a changed string would no longer find stored values.
constexpr const char* kCommonKeys[] = {"Non Viewer",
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
                                       "UseAISettings"};

// A separate numbering from the common table: "DocType" is 4 here and 19 there, so an index makes
// sense only together with its record.
constexpr const char* kConfigKeys[] = {"EScanMode",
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
                                       "DocModeValue"};

bool oneOf(qint64 v, std::initializer_list<qint64> values) {
    for (qint64 x : values)
        if (v == x) return true;
    return false;
}

// The list of type records lives in the same dictionary as the common settings.
// QVProfileCommon::setData takes it out and QVConfigProfile::getData puts it back.
const QString& configsKey() {
    static const QString key = QStringLiteral("Configs");
    return key;
}

} // namespace

// ---- Text measures ----

int charCount(const QString& text) {
    // Counts the nonzero bytes of each UTF-16 unit: "A" (0x0041) counts 1, U+3042 counts 2, and
    // U+3000, whose low byte is zero, counts 1.
    int n = 0;
    for (const QChar c : text)
        n += (c.unicode() & 0xFF ? 1 : 0) + (c.unicode() >> 8 ? 1 : 0);
    return n;
}

// Measures UTF-16 units after canonical decomposition, so a precomposed é counts 2, as a letter
// and an accent.
int lengthD(const QString& text) {
    return int(text.normalized(QString::NormalizationForm_D).size());
}

// Returns at most n units and never splits a visible character, so the result can be shorter than
// n. For a, b, e and a combining accent with n = 3, position 3 lies inside the last character and
// the result is "ab".
QString substringToIndexEnsureCharacterIntegrity(const QString& text, int n) {
    if (n <= 0) return {};
    if (text.size() <= n) return text;
    // The start of the grapheme cluster that holds unit n - 1, when that cluster reaches beyond n.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(n);
    if (finder.isAtBoundary()) return text.left(n);
    // The finder returns -1 when there is no earlier boundary; the text is then cut to nothing.
    const qsizetype start = finder.toPreviousBoundary();
    return text.left(start < 0 ? 0 : start);
}

// Here n limits the decomposed length, while the cut is made in the units of the text as it
// stands. Three precomposed é with n = 4 measure 6; the plain cut leaves them whole, so the loop
// adds 2, 4, 6, passes the limit at index 2 and keeps two characters.
QString substringDToIndexEnsureCharacterIntegrity(const QString& text, int n) {
    if (lengthD(text) <= n) return text;
    const QString cut = substringToIndexEnsureCharacterIntegrity(text, n);
    // If the shorter text already fits once decomposed, no counting is needed.
    if (lengthD(cut) <= n) return cut;
    int sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        sum += lengthD(QString(text.at(i)));
        if (sum > n) return i == 0 ? text : substringToIndexEnsureCharacterIntegrity(text, int(i));
    }
    return text;
}

// ---- QVProfileRecord ----

QVariant QVProfileRecord::getValueForKey(int index) const {
    const QString name = getKeyNameForKey(index);
    // An unknown index or a record without a dictionary reads as an invalid value, which the
    // checks treat as absent.
    if (name.isEmpty() || !m_info) return {};
    return m_info->value(name);
}

// Numeric text such as "3" reads as 3. An empty result means either absent or not a number, so
// code that must tell these apart asks getValueForKey for validity first.
std::optional<qint64> QVProfileRecord::integerForKey(int index) const {
    const QVariant v = getValueForKey(index);
    if (!v.isValid()) return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok) return n;
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    return std::nullopt;
}

// An invalid value removes the entry. A bad index or a record without a dictionary makes the call
// do nothing, so writing does not create a dictionary.
void QVProfileRecord::setValue(const QVariant& value, int index) {
    const QString name = getKeyNameForKey(index);
    if (name.isEmpty() || !m_info) return;
    if (value.isValid())
        m_info->insert(name, value);
    else
        m_info->remove(name);
}

// Corrects only what is present, and an absent setting stays absent. A value that is not a number
// counts as outside: with the range 0 to 2 and replacement 0, both 5 and "abc" become 0, while 2
// stays.
void QVProfileRecord::replaceOutside(int index, qint64 lo, qint64 hi, qint64 replacement) {
    if (!getValueForKey(index).isValid()) return;
    const auto v = integerForKey(index);
    if (!v || *v < lo || *v > hi) setValue(replacement, index);
}

// The same rule as replaceOutside for valid values with gaps, such as 1, 2, 7, 8 and 9.
void QVProfileRecord::replaceUnless(int index, std::initializer_list<qint64> valid, qint64 replacement) {
    if (!getValueForKey(index).isValid()) return;
    const auto v = integerForKey(index);
    if (!v || !oneOf(*v, valid)) setValue(replacement, index);
}

// ---- QVProfileCommon ----

QString QVProfileCommon::getKeyNameForKey(int index) const {
    return index >= 0 && index < int(std::size(kCommonKeys)) ? QString::fromLatin1(kCommonKeys[index])
                                                             : QString();
}

// Without a dictionary the record starts with an empty one, so later writes take effect.
void QVProfileCommon::setData(const std::optional<QVariantMap>& dict) {
    m_info = dict.value_or(QVariantMap());
    m_info->remove(configsKey());
}

// For entries that have no index in the table, such as the SDKSaveFolder entry of the merge.
void QVProfileCommon::setValueRaw(const QVariant& value, const QString& key) {
    if (!m_info) return;
    if (value.isValid())
        m_info->insert(key, value);
    else
        m_info->remove(key);
}

bool QVProfileCommon::isSupportDocUnite(qint64 t) {
    return oneOf(t, {17, 19, 31, 32, 50, 51});
}

// The same values of t as isSupportDocUnite except 31, which can unite but not at a fixed
// position.
bool QVProfileCommon::isSupportFixedPositionUnite(qint64 t) {
    return oneOf(t, {17, 19, 32, 50, 51});
}

// The general pass over the common settings: each bad value gets a fixed default, some of them
// chosen by t or by whether the profile scans in eScan mode. Settings that t does not support are
// dealt with later, in verifyValidForDevice.
void QVProfileCommon::verifyValid(bool eScanProfile, qint64 t) {
    for (int k : {0, 2, 26, 27, 28, 32, 33, 42, 43, 44, 49, 50, 52, 54})
        replaceOutside(k, 0, 1, 0);
    for (int k : {4, 6, 46, 51})
        replaceOutside(k, 0, 1, 1);
    for (int k : {5, 7})
        replaceOutside(k, 0, 2, 0);
    // The default follows the mode: a bad value in key 8 or 45 becomes 0 for an eScan profile and
    // 1 otherwise.
    for (int k : {8, 45})
        replaceOutside(k, 0, 1, eScanProfile ? 0 : 1);
    if (getValueForKey(1).isValid()) {
        const auto a = integerForKey(1);
        // Accepts 0, 51 to 450, 9999 and 10000; 20, for example, becomes 0.
        if (!a || !(*a == 0 || (*a >= 51 && *a <= 450) || *a == 9999 || *a == 10000)) setValue(0, 1);
    }
    if (getValueForKey(9).isValid()) {
        const auto p = integerForKey(9);
        if (!p || !((*p >= 0 && *p <= 13) || *p == 99)) setValue(0, 9);
    }
    replaceUnless(11, {1, 18, 19, 20}, 1);
    replaceOutside(12, 1, 2, 1);
    replaceOutside(13, 1, 2, 1);
    // A bad value becomes 0 where double scan is supported and 1 elsewhere.
    replaceOutside(14, 0, 2, QVProfileConfig::isSupportDoubleScan(t) ? 0 : 1);
    if (t == 50) replaceOutside(15, 0, 1, 1);
    replaceOutside(16, 0, 1, t == 50 ? 1 : 0);
    replaceOutside(17, 0, 1, oneOf(t, {50, 51, 52}) ? 1 : 0);
    replaceUnless(18, {0, 1, 2, 4}, 0);
    replaceOutside(19, 0, 4, 0);
    replaceOutside(20, 1, 10, 4);
    if (const QVariant folder = getValueForKey(21); folder.isValid()) {
        const QString path = folder.toString();
        // Only the user's own home is expanded: mid(1) drops the tilde, so "~/Scans" becomes the
        // home path plus "/Scans". A path such as "~other/Scans" stays as it is.
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            setValue(QDir::homePath() + path.mid(1), 21);
    }
    // The default depends on t: 0 for 23, 1 for 50 and 2 for the rest.
    replaceOutside(23, 0, 2, t == 23 ? 0 : t == 50 ? 1 : 2);
    replaceOutside(29, 0, 10, 4);
    replaceOutside(47, 0, 2, 1);
    replaceOutside(53, 1, 4, 2);
}

// Unlike verifyValid, this also overwrites values that are in range when t does not support them.
// Absent settings are not added.
void QVProfileCommon::verifyValidForDevice(qint64 t) {
    const auto present = [this](int k) { return getValueForKey(k).isValid(); };
    // Only t 40 keeps these settings. For the others paper type is fixed at 1, and sizes 10 to 13,
    // which verifyValid still lets through, become 0.
    if (t != 40) {
        for (int k : {4, 5, 6, 27, 28, 33, 42, 43, 46})
            if (present(k)) setValue(0, k);
        if (present(7)) setValue(1, 7);
        if (present(9)) {
            const auto p = integerForKey(9);
            if (!p || !((*p >= 0 && *p <= 9) || *p == 99)) setValue(0, 9);
        }
    }
    if (present(8) && !isSupportDocUnite(t)) setValue(0, 8);
    // A value of 2 is left only for 17, 19 and 51; elsewhere it falls back to 0 or 1, depending on
    // double scan.
    if (present(14) && !oneOf(t, {17, 19, 51})) {
        const auto v = integerForKey(14);
        if (!v || *v < 0 || *v > 1) setValue(QVProfileConfig::isSupportDoubleScan(t) ? 0 : 1, 14);
    }
    // Set outright for every t but 50, whatever the stored value was.
    if (present(15) && t != 50) setValue(QVProfileConfig::isSupportDoubleScan(t) ? 0 : 1, 15);
    if (present(16) && t != 50) setValue(0, 16);
    if (present(17) && !oneOf(t, {50, 51, 52})) setValue(0, 17);
    // With t 40 the document type may not stay 0, so type 1 is chosen.
    if (t == 40 && present(19) && integerForKey(19) == 0) setValue(1, 19);
    // The listed values of t keep all three settings. For 23 a 2 becomes 0, for 50 it becomes 1,
    // and any other t gets 1 in each case.
    if (present(23) && !oneOf(t, {16, 17, 18, 19, 51, 52})) {
        const auto v = integerForKey(23);
        if (t == 23) {
            if (v == 2) setValue(0, 23);
        } else if (t == 50) {
            if (v == 2) setValue(1, 23);
        } else {
            setValue(1, 23);
        }
    }
    if (present(45) && !oneOf(t, {17, 18, 19, 50, 51, 52})) setValue(0, 45);
    if (present(49) && !oneOf(t, {19, 51, 52})) setValue(0, 49);
    // Not every unsupported setting goes to 0: key 51 returns to 1 and key 53 to 2, the same
    // values verifyValid uses as defaults.
    if (present(51) && !oneOf(t, {51, 52})) setValue(1, 51);
    if (present(52) && !isSupportFixedPositionUnite(t)) setValue(0, 52);
    if (present(53) && !isSupportFixedPositionUnite(t)) setValue(2, 53);
}

// QVConfigProfile calls this only when the profile counts as eScan. Of the values allowed by
// verifyValid, key 11 loses 1 and takes 18 instead.
void QVProfileCommon::verifyValidForEScan() {
    if (getValueForKey(4).isValid()) setValue(0, 4);
    if (getValueForKey(42).isValid()) setValue(0, 42);
    if (getValueForKey(13).isValid()) setValue(2, 13);
    if (getValueForKey(11).isValid()) replaceUnless(11, {18, 19, 20}, 18);
}

void QVProfileCommon::verifyValidForAEDevice(qint64 isAE, qint64 t) {
    const bool ae = isAE == 1;
    // The -1 stands for a missing value, so the comparison fails and nothing is written.
    // Application IDs 401 and 402 are kept only when isAE is 1.
    if (!ae && oneOf(integerForKey(1).value_or(-1), {401, 402})) setValue(0, 1);
    // Written as text with leading zeros, unlike the other replacements; integerForKey still reads
    // it as 1.
    if (!ae && oneOf(integerForKey(25).value_or(-1), {93, 94})) setValue(QStringLiteral("001"), 25);
    // Key 49 may stay 1 if either isAE is 1 or t is 51 or 52.
    if (!ae && !oneOf(t, {51, 52}) && integerForKey(49) == 1) setValue(0, 49);
    if (!isSupportFixedPositionUnite(t)) {
        if (getValueForKey(52).isValid()) setValue(0, 52);
        if (getValueForKey(53).isValid()) setValue(2, 53);
    }
}

// ---- QVProfileConfig ----

QString QVProfileConfig::getKeyNameForKey(int index) const {
    return index >= 0 && index < int(std::size(kConfigKeys)) ? QString::fromLatin1(kConfigKeys[index])
                                                             : QString();
}

// Key 24 gets 3 when the dictionary lacks it, so a type that was read in always has a digit count
// for the file-name rules of the merge.
void QVProfileConfig::setData(const std::optional<QVariantMap>& dict) {
    m_info = dict.value_or(QVariantMap());
    if (!m_info->contains(getKeyNameForKey(24))) m_info->insert(getKeyNameForKey(24), 3);
}

bool QVProfileConfig::isSupportDoubleScan(qint64 t) {
    return oneOf(t, {16, 17, 18, 19, 23, 50, 51, 52});
}

bool QVProfileConfig::isSupportEscan(qint64 t) {
    return oneOf(t, {16, 17, 18, 19, 23, 30, 32, 40, 50, 51, 52});
}

// Tells whether a file name of this type may carry the time. Method 1 always allows it; method 0
// allows it only if the name also contains the scan date, which type 1 keeps in key 20 and types 2
// and 3 in nested maps of key 22. Method 2, a missing method and type 4 under method 0 refuse it.
bool QVProfileConfig::isTypFNUseTimeValid() const {
    const qint64 method = integerForKey(9).value_or(-1);
    if (method == 1) return true;
    if (method != 0) return false;
    // Missing maps or entries read as 0, so an incomplete setting refuses the time.
    const QVariantMap items = getValueForKey(22).toMap();
    switch (docType) {
    case 1:
        return integerForKey(20) == 1;
    case 2:
        return items.value(QStringLiteral("BusinessCard"))
                   .toMap()
                   .value(QStringLiteral("ScanDate"))
                   .toLongLong() != 0;
    case 3:
        return items.value(QStringLiteral("Receipt"))
                   .toMap()
                   .value(QStringLiteral("ScanDate"))
                   .toLongLong() != 0;
    default:
        return false;
    }
}

// The general pass for one document type. Several defaults depend on docType, so that field must
// be set beforehand, as QVConfigProfile::setData does.
void QVProfileConfig::verifyValid(const ProfileChkContext& context) {
    const qint64 d = docType;
    replaceOutside(0, 0, 1, 0);
    // Clears a valid 1 too, not just bad values.
    if (context.englishLanguageVersion && getValueForKey(0).isValid()) setValue(0, 0);
    for (int k : {1, 10, 16, 20, 21})
        replaceOutside(k, 0, 1, 0);
    for (int k : {18, 25})
        replaceOutside(k, 0, 1, 1);
    replaceOutside(2, 1, 2, 1);
    replaceOutside(3, 1, 4, 1);
    replaceOutside(5, 0, 4, 0);
    // A bad format becomes 1 for type 1 and 2 for the other types.
    replaceUnless(6, {1, 2, 7, 8, 9}, d == 1 ? 1 : 2);
    replaceOutside(7, 0, 1, d == 1 ? 0 : 1);
    // Type 4 has no naming method 0, so a stored 0 becomes 1 there, while the other types keep it.
    if (d == 4)
        replaceOutside(9, 1, 2, 1);
    else
        replaceOutside(9, 0, 2, 0);
    replaceOutside(11, -5, 5, 0);
    replaceOutside(12, 0, 7, 1);
    // Has no upper limit in practice: only negative or non-numeric values become 99.
    replaceOutside(13, 0, std::numeric_limits<qint64>::max(), 99);
    if (d == 4) {
        // Type 4 is never searchable, so even a valid 1 is cleared.
        if (getValueForKey(14).isValid()) setValue(0, 14);
    } else {
        replaceOutside(14, 0, 2, 0);
    }
    replaceOutside(15, 1, 5, d == 1 || d == 4 ? 3 : 1);
    replaceOutside(17, 1, 5, 5);
    replaceOutside(19, 1, 999, 1);
    // The defaults 0, 3 and 6 are the first of each group of three formats; the region picks the
    // group.
    replaceOutside(23, 0, 8, context.dateFormatRegion == 2 ? 6 : context.dateFormatRegion == 1 ? 3 : 0);
    replaceOutside(24, 0, 6, 3);
    // Acts only on a format that is present but empty, and only for types 2 and 3.
    if (const QVariant f = getValueForKey(26); f.isValid() && f.toString().isEmpty()) {
        if (d == 3) setValue(QStringLiteral("ReceiptDate_Vendor"), 26);
        if (d == 2) setValue(QStringLiteral("Company_Name"), 26);
    }
    if (getValueForKey(27).isValid()) {
        const auto lang = integerForKey(27);
        // Type 3 has its own language range, 1000 to 1016 or 9999, so 99 becomes 1000. Other types
        // accept any number from 0 up.
        if (d == 3) {
            if (!lang || !((*lang >= 1000 && *lang <= 1016) || *lang == 9999)) setValue(1000, 27);
        } else if (!lang || *lang < 0) {
            setValue(99, 27);
        }
    }
    replaceOutside(31, 0, 2, 0);
    replaceOutside(36, 1, 3, 3);
    replaceOutside(37, 1, 4, 1);
}

// Naming method 0, allowed by verifyValid for types 1 to 3, is not accepted here and becomes 1.
void QVProfileConfig::verifyValidForManagerVersion() {
    if (getValueForKey(9).isValid()) replaceUnless(9, {1, 2}, 1);
}

// Each type decides by its own key 0, so in a mixed profile only the types set to 1 are narrowed.
void QVProfileConfig::verifyValidForEScan() {
    if (integerForKey(0) != 1) return;
    for (int k : {1, 5, 16})
        if (getValueForKey(k).isValid()) setValue(0, k);
    // Colours 1 and 3 are valid elsewhere but become 2 here.
    replaceUnless(3, {2, 4}, 2);
    replaceOutside(15, 1, 3, docType == 1 || docType == 4 ? 3 : 1);
    replaceUnless(17, {2, 3}, 2);
}

void QVProfileConfig::verifyValidForDevice(qint64 t) {
    if (getValueForKey(0).isValid() && !isSupportEscan(t)) setValue(0, 0);
    // Without double scan the side is forced to 2, but document type 2 keeps its setting unless t
    // is 40.
    if (getValueForKey(2).isValid() && !isSupportDoubleScan(t) && (t == 40 || docType != 2)) setValue(2, 2);
    if (oneOf(t, {30, 31, 32, 40}) && getValueForKey(12).isValid()) {
        // The value is read once, so the three tests cannot chain: 2 becomes 5, 6 becomes 3, 4
        // becomes 7, and the other values stay.
        const auto r = integerForKey(12);
        if (r == 2) setValue(5, 12);
        if (r == 6) setValue(3, 12);
        if (r == 4) setValue(7, 12);
    }
    if (t == 40 && getValueForKey(18).isValid()) setValue(0, 18);
    // Serves only as the replacement for bad values; a valid 0 or 1 in keys 28 and 29 is left
    // alone.
    const qint64 hosei = oneOf(t, {16, 23, 30, 31, 40}) ? 0 : 1;
    replaceOutside(28, 0, 1, hosei);
    replaceOutside(29, 0, 1, hosei);
    replaceOutside(30, 0, 1, 0);
    if (getValueForKey(37).isValid() && oneOf(t, {16, 17, 18, 19, 23, 30, 31, 32, 40, 50})) setValue(1, 37);
}

// Adjusts the receipt items of type 3 to isAE; other types and values of isAE other than 0 and 1
// are left alone. It works on copies of the nested maps and writes them back only at the end.
void QVProfileConfig::verifyValidForAEDevice(qint64 isAE, const QVScanning* scanning, qint64 commonDocType) {
    if (docType != 3 || (isAE != 0 && isAE != 1)) return;
    static const QStringList aeItems{"RefNO", "Terms", "DueDate"};
    const std::optional<qint64> detection =
        scanning ? scanning->common.num("DocTypeDetection") : std::nullopt;
    // The application's DocTypeDetection takes precedence; the profile's own document type counts
    // only when the application gives none.
    const bool fixedToReceipts = detection ? *detection == 3 : commonDocType == 3;

    QVariantMap items = getValueForKey(22).toMap();
    QVariantMap receipt = items.value(QStringLiteral("Receipt")).toMap();
    // Restores the default order, ReceiptDate first and Vendor second, and sets every other item
    // to 0. It changes only items already in the map and adds none.
    const auto resetReceipt = [&receipt] {
        for (auto it = receipt.begin(); it != receipt.end(); ++it)
            it.value() = qint64(it.key() == QLatin1String("ReceiptDate") ? 1
                                : it.key() == QLatin1String("Vendor")    ? 2
                                                                         : 0);
    };
    bool changed = false;
    if (isAE == 0) {
        // With isAE 0, one nonzero AE item is enough to reset the whole receipt order, since
        // clearing that item alone would leave a gap in the numbers.
        for (const QString& item : aeItems)
            if (receipt.value(item).toLongLong() != 0) {
                resetReceipt();
                changed = true;
                break;
            }
    } else {
        bool all = true;
        for (const QString& item : aeItems)
            all = all && receipt.contains(item);
        // If any of the three items is missing, all three are set to 0 and the rest of the order
        // stays. If all are there, the order is reset only when scanning is not fixed to receipts.
        if (!all) {
            for (const QString& item : aeItems)
                receipt.insert(item, qint64(0));
            changed = true;
        } else if (!fixedToReceipts) {
            resetReceipt();
            changed = true;
        }
    }
    // A profile without key 22 does not gain one here.
    if (changed && getValueForKey(22).isValid()) {
        items.insert(QStringLiteral("Receipt"), receipt);
        setValue(items, 22);
    }
    // With isAE 1 and scanning fixed to receipts, a custom format may name the AE items. In every
    // other case, a format containing one of them is replaced.
    if (isAE == 1 && fixedToReceipts) return;
    if (const QVariant format = getValueForKey(26); format.isValid()) {
        for (const QString& item : aeItems)
            if (format.toString().contains(item)) {
                setValue(QStringLiteral("ReceiptDate_Vendor"), 26);
                break;
            }
    }
}

// ---- QVConfigProfile ----

void QVConfigProfile::setData(const QVariantMap& profile) {
    // Fresh records keep values of an earlier profile from lingering in this one.
    common = QVProfileCommon();
    common.setData(profile);
    for (int i = 0; i < 4; ++i) {
        configs[size_t(i)] = QVProfileConfig();
        // docType comes from the slot and not from the dictionary; the checks choose their
        // defaults by it.
        configs[size_t(i)].docType = i + 1;
    }
    for (const QVariant& entry : profile.value(configsKey()).toList()) {
        const QVariantMap dict = entry.toMap();
        bool ok = false;
        const qint64 type = dict.value(QStringLiteral("DocType")).toLongLong(&ok);
        // Entries whose type is missing, not a number or outside 1 to 4 are skipped. If a type
        // occurs twice, the later entry wins.
        if (ok && type >= 1 && type <= 4) configs[size_t(type - 1)].setData(dict);
    }
}

// Joins the records again under "Configs", always with four entries in the order of types 1 to 4,
// whatever the order in the input was.
QVariantMap QVConfigProfile::getData() const {
    QVariantMap out = common.getData();
    QVariantList list;
    for (const QVProfileConfig& c : configs)
        list.append(c.getData());
    out.insert(configsKey(), list);
    return out;
}

// A null result for anything outside 1 to 4 doubles as the test for whether one particular type is
// chosen, as in isProfileCommonEScan.
QVProfileConfig* QVConfigProfile::getConfigWithDocType(qint64 d) {
    return d >= 1 && d <= 4 ? &configs[size_t(d - 1)] : nullptr;
}

const QVProfileConfig* QVConfigProfile::getConfigWithDocType(qint64 d) const {
    return d >= 1 && d <= 4 ? &configs[size_t(d - 1)] : nullptr;
}

// A missing or non-numeric key 19 counts as 0, which means no single type is chosen.
qint64 QVConfigProfile::getProfileCommonDocType() const {
    return common.integerForKey(19).value_or(0);
}

// With one type chosen, only its key 0 counts; otherwise one eScan type among the four is enough.
bool QVConfigProfile::isProfileCommonEScan() const {
    if (const auto* c = getConfigWithDocType(getProfileCommonDocType())) return c->integerForKey(0) == 1;
    for (const QVProfileConfig& c : configs)
        if (c.integerForKey(0) == 1) return true;
    return false;
}

// Stricter than isProfileCommonEScan: when no type is chosen, all four must have colour 2. With
// colours 2, 2, 1, 2 the answer is false.
bool QVConfigProfile::isProfileCommonColor() const {
    if (const auto* c = getConfigWithDocType(getProfileCommonDocType())) return c->integerForKey(3) == 2;
    for (const QVProfileConfig& c : configs)
        if (c.integerForKey(3) != 2) return false;
    return true;
}

void QVConfigProfile::verifyValidWithDeviceType(qint64 t, const ProfileChkContext& context) {
    // The types go first because the common pass asks isProfileCommonEScan for its defaults, and
    // that must see the corrected key 0.
    for (QVProfileConfig& c : configs)
        c.verifyValid(context);
    common.verifyValid(isProfileCommonEScan(), t);
}

void QVConfigProfile::verifyValidForManagerVersion() {
    for (QVProfileConfig& c : configs)
        c.verifyValidForManagerVersion();
}

void QVConfigProfile::verifyValidForEScan() {
    // The common settings are narrowed only if the profile as a whole counts as eScan, while each
    // type below checks itself.
    if (isProfileCommonEScan()) common.verifyValidForEScan();
    for (QVProfileConfig& c : configs)
        c.verifyValidForEScan();
}

void QVConfigProfile::verifyValidForDevice(qint64 t) {
    common.verifyValidForDevice(t);
    for (QVProfileConfig& c : configs)
        c.verifyValidForDevice(t);
}

void QVConfigProfile::verifyValidForAEDevice(qint64 isAE, qint64 t, const QVScanning* scanning) {
    common.verifyValidForAEDevice(isAE, t);
    // Passed on so that each type can tell whether scanning is fixed to receipts when the
    // application says nothing about it.
    const qint64 docType = getProfileCommonDocType();
    for (QVProfileConfig& c : configs)
        c.verifyValidForAEDevice(isAE, scanning, docType);
}

} // namespace qv::profilechk
