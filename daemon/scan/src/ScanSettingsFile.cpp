/*
 * Turns the scan settings of a run, the scanner's property list and the daemon's context into the
 * nested dictionary of the settings file, and writes that dictionary as an XML property list.
 * buildScanSettingsPlist fills the root with run-wide values, then adds one sub-dictionary for
 * each document type 1 to 4. The helpers above it translate stored codes into the file's codes and
 * give a fallback for missing or unknown ones. Passwords take a separate path: scanPasswords
 * collects them for the scan start, using the same savePassword decision that sets "SavePassword"
 * in the file. The functions keep no state between calls.
 */
#include "ScanSettingsFile.h"

#include "ScanModels.h"
#include "ScanSettingsKeys.h"

#include "qv/plist/QtPlist.h"

#include <QFile>
#include <QSaveFile>

namespace qv::resident::scan {

namespace {

// A missing setting reads as 0 and so falls to the default, which gives the same 389 as setting 3.
// Setting 5 is the one that yields 0, so 0 in the file is a real choice and not a sign of a
// missing value.
int compressTable(int qtbl) {
    switch (qtbl) {
    case 1:
        return 788;
    case 2:
        return 450;
    case 3:
        return 389;
    case 4:
        return 286;
    case 5:
        return 0;
    default:
        return 389;
    }
}

// Merges two settings into one code: naming method 2 gives 4, method 1 gives 3, and method 0 gives
// 2 with the date or 1 without it. A missing method reads as 0, so the date flag decides there
// too.
int getTitle(const QVariantMap& g) {
    switch (g.value(fkey(kPfFileNamingMethod)).toInt()) {
    case 2:
        return 4;
    case 1:
        return 3;
    case 0:
        return g.value(fkey(kPfTypFNUseDate)).toInt() == 1 ? 2 : 1;
    default:
        return 1;
    }
}

// The stored format 1 to 8 indexes one of two parallel tables, chosen by the time flag: format 3
// gives 12 with the time and 9 without. Any other format, including a missing one, gives 3 or 0.
// The tables must keep the same order and length as the range check.
int scanDateFormat(const QVariantMap& g) {
    static const int withTime[8] = {4, 5, 12, 13, 14, 18, 19, 20};
    static const int without[8] = {1, 2, 9, 10, 11, 15, 16, 17};
    const int f = g.value(fkey(kPfTypFNDateFormat)).toInt();
    const bool time = g.value(fkey(kPfTypFNUseTime)).toInt() == 1;
    if (f >= 1 && f <= 8) return time ? withTime[f - 1] : without[f - 1];
    return time ? 3 : 0;
}

// The formats treated apart throughout: they are written as file format 1, are never marked
// searchable, take no password, and force the meta information when document type 1 uses them.
bool isOfficeFormat(int format) {
    return format >= 7 && format <= 9;
}

// Decides whether a document type has a password to save. Mode 2 with an empty password drops to
// 0, while other modes pass through unchanged. The file's "SavePassword" and scanPasswords both
// rely on this result, so a change here affects the two together and keeps them in agreement.
int savePassword(const QVariantMap& g) {
    const int format = g.value(fkey(kPfFileFormat)).toInt();
    if (isOfficeFormat(format)) return 0;
    int v = g.value(fkey(kPfSavePassword2)).toInt();
    if (v == 2 && g.value(fkey(kPfPassword2)).toString().isEmpty()) v = 0;
    return v;
}

// Also works on an empty group: each key is still written, with values that follow from reading
// missing settings as 0 or as empty text.
QVariantMap documentTypeDictionary(const QVariantMap& g, const SettingsFileContext& c) {
    auto v = [&](ProfileKey k) { return g.value(fkey(k)).toInt(); };
    const int format = v(kPfFileFormat);
    const int dt = c.deviceType;
    QVariantMap d;
    d.insert(QStringLiteral("File Format"), isOfficeFormat(format) ? 1 : format);
    d.insert(QStringLiteral("File Split"), splitPageNumber(g));
    d.insert(QStringLiteral("CompressQTbl"), compressTable(v(kPfQTbl)));
    d.insert(QStringLiteral("Scan Mode"), v(kPfButtonDefination));
    // The stored value counts from 1 and the file's from 0, so stored 2 becomes 1 and a missing
    // setting becomes -1. "Muki hosei" below is shifted the same way.
    d.insert(QStringLiteral("Color Mode"), v(kPfColorMode) - 1);
    d.insert(QStringLiteral("Resolution"), v(kPfResolutions));
    d.insert(QStringLiteral("Mono Level"), monoLevel(g));
    d.insert(QStringLiteral("Katamuki hosei"), v(kPfKatamukiHosei));
    d.insert(QStringLiteral("Muki hosei"), v(kPfMukiHosei) - 1);
    // Scanner types outside below 40 and 50 to 52 get 0 here whatever the profile says.
    d.insert(QStringLiteral("Blank Skip"), (dt < 40 || (dt >= 50 && dt <= 52)) ? v(kPfSkipBlankPage) : 0);
    d.insert(QStringLiteral("Bleed Through"), v(kPfReduceBleedThrough));
    // On the two models tested below, mode 1 is replaced by the separate mode value, or by 1 if
    // that key is absent, and any other mode becomes 0. Other scanners get the stored mode
    // unchanged.
    int moji = v(kPfDocumentMode);
    if (dt == kHwHarrier || dt == kHwMerlin)
        moji = moji == 1 ? (g.contains(fkey(kPfDocModeValue)) ? v(kPfDocModeValue) : 1) : 0;
    d.insert(QStringLiteral("Moji Kukiri"), moji);
    d.insert(QStringLiteral("OCROpenMode"), c.ocrOpenMode);
    d.insert(QStringLiteral("LanguageVersion"), c.englishEdition);
    const bool searchable = v(kPfPDFSearchable) == 1;
    d.insert(QStringLiteral("Searchable"), searchable && !isOfficeFormat(format));
    if (searchable) d.insert(QStringLiteral("TextOCRMethod"), v(kPfTextOCRMethod));
    d.insert(QStringLiteral("Searchable OCR Lang"), v(kPfPDFLagOcr));
    d.insert(QStringLiteral("Get Title"), getTitle(g));
    d.insert(QStringLiteral("Scan Date Format"), scanDateFormat(g));
    d.insert(QStringLiteral("Custom Title"), g.value(fkey(kPfFileNameHead)).toString());
    d.insert(QStringLiteral("TypFNCustomFormat"), g.value(fkey(kPfTypFNCustomFormat), QString()));
    d.insert(QStringLiteral("TypFNUseItem"), g.value(fkey(kPfTypFNUseItem), 0));
    d.insert(QStringLiteral("OCR Lang"), v(kPfPaperLagOcr));
    d.insert(QStringLiteral("Escan"), v(kPfEScanMode) == 1);
    d.insert(QStringLiteral("AutomationCorrection"), v(kPfAutoHosei));
    d.insert(QStringLiteral("RedEyeCorrection"), v(kPfRedEyeHosei));
    d.insert(QStringLiteral("FadingCorrection"), v(kPfFadingHosei));
    d.insert(QStringLiteral("SavePassword"), savePassword(g));
    // The password itself goes to the server over the bus with the scan start, never into a file.
    d.insert(QStringLiteral("Password"), QString());
    return d;
}

// A property missing from the list reads as T{}, which is 0 for the numeric types used here, so
// callers can't tell a missing property from a zero one. A missing property 43, for example, gives
// paper type 0 and therefore "Confirm Mode" 1.
template <typename T> T propertyValue(const PropertyList& list, uint16_t type) {
    const device::QV_PROP* p = findProperty(list, type);
    return p ? p->value.get<T>() : T{};
}

} // namespace

// Application 0, also the result of a missing ID, follows the not-register setting; 304 does not
// force by itself; every other ID does. The format check comes last and can only turn the answer
// on, so it applies to 0 and 304 as well.
bool forceGetMetaInfo(const QVariantMap& settings) {
    const ScanSettingsView s(settings);
    const int app = s.common(kPcApplicationID);
    bool force = false;
    if (app == 0)
        force = s.common(kPcNotRegisterToDazu) == 1;
    else if (app != 304)
        force = true;
    const int format = s.value(1, kPfFileFormat);
    if (s.docType() == 1 && isOfficeFormat(format)) force = true;
    return force;
}

// The result uses the same group names as the sub-dictionaries of the file, so a password can be
// matched to its document type. Groups that are absent or resolve to no password are left out
// rather than entered as empty.
QVariantMap scanPasswords(const QVariantMap& settings) {
    const ScanSettingsView s(settings);
    QVariantMap out;
    for (int t = 1; t <= 4; ++t) {
        const QVariantMap g = s.group(t);
        if (g.isEmpty() || savePassword(g) == 0) continue;
        out.insert(getDocTypeKeyString(t), g.value(fkey(kPfPassword2)).toString());
    }
    return out;
}

QVariantMap buildScanSettingsPlist(const QVariantMap& settings, const PropertyList& props,
                                   const SettingsFileContext& c) {
    const ScanSettingsView s(settings);
    const int dt = c.deviceType;
    const int docType = s.docType();
    QVariantMap r;
    r.insert(QStringLiteral("Device Type"), dt);
    r.insert(QStringLiteral("Device Serial"), c.deviceSerial);
    r.insert(QStringLiteral("Log Mode"), c.logMode);
    r.insert(QStringLiteral("Delete File Mode"), c.deleteFileMode);
    r.insert(QStringLiteral("Log Image Mode"), c.logImageMode);
    r.insert(QStringLiteral("Save Folder"), s.common(kPcDestination) == 1
                                                ? s.commonValue(kPcSharedFolder).toString()
                                                : s.commonValue(kPcSaveFolder).toString());
    r.insert(QStringLiteral("Application"), c.applicationPath);
    r.insert(QStringLiteral("ForceGetMetaInfo"), forceGetMetaInfo(settings));
    r.insert(QStringLiteral("Connect Mode"), c.wifi ? 1 : 0);
    r.insert(QStringLiteral("Lang ID"), c.langId);
    r.insert(QStringLiteral("Best Depth Function"), c.bestDepthFunction);
    r.insert(QStringLiteral("Long Paper Crop"), c.longPaperCrop == 1 ? 1 : 0);
    r.insert(QStringLiteral("Document Mode"), docType);
    r.insert(QStringLiteral("Page Size"), int(propertyValue<uint16_t>(props, 4)));
    r.insert(QStringLiteral("Custom Paper Size Height"), propertyValue<double>(props, 6));
    r.insert(QStringLiteral("Custom Paper Size Width"), propertyValue<double>(props, 5));
    r.insert(QStringLiteral("A3 Process Mode"), c.a3ProcessMode);
    const int unite = c.a3UnitePageSize;
    // Only codes 18, 19 and 20 are translated, to 3, 6 and 8; any other code, including the
    // context's default 0, becomes 99.
    r.insert(QStringLiteral("A3 Page Size Composit"), unite == 20   ? 8
                                                      : unite == 19 ? 6
                                                      : unite == 18 ? 3
                                                                    : 99);
    r.insert(QStringLiteral("A3 Page Size Crop"), c.a3SeparatePageSize == 2 ? 100 : 99);
    // Both the model and property 54 must agree. The forced position below depends on this result
    // too: without auto merge it is -1 even if the fixed position setting is on.
    const bool autoMerge = isAutoMergeModel(dt) && propertyValue<uint8_t>(props, 54) == 1;
    r.insert(QStringLiteral("A3 Auto Merge"), autoMerge);
    r.insert(QStringLiteral("Force A3 Auto Merge"),
             autoMerge && c.fixedPositionUniteSupported && s.common(kPcFixedPositionUnite) == 1
                 ? c.docUnitePositionValue
                 : -1);
    r.insert(QStringLiteral("Book Mode"), int(propertyValue<uint8_t>(props, 44)));
    const int paperType = propertyValue<uint8_t>(props, 43);
    r.insert(QStringLiteral("Paper Type"), paperType);
    r.insert(QStringLiteral("Multi Crop"), int(propertyValue<uint8_t>(props, 42)));
    r.insert(QStringLiteral("Dark Mode"), int(propertyValue<uint8_t>(props, 19)));
    r.insert(QStringLiteral("Locale Info"), c.localeInfo);
    r.insert(QStringLiteral("Remove Streak"), s.common(kPcReduceStraightLine));
    r.insert(QStringLiteral("Contents Correct"), int(propertyValue<uint8_t>(props, 20)));
    // Paper type 0 always confirms, types 1 and 2 each follow their own pre-correction flag, and
    // any other type stays at 0.
    int confirm = 0;
    if (paperType == 0)
        confirm = 1;
    else if (paperType == 1)
        confirm = c.multiPreCorrection == 1 ? 1 : 0;
    else if (paperType == 2)
        confirm = c.bookPreCorrection == 1 ? 1 : 0;
    r.insert(QStringLiteral("Confirm Mode"), confirm);
    // Document type 0 has no settings group of its own, so the e-scan mode is looked for in all
    // four groups.
    r.insert(QStringLiteral("Device Smooth On"),
             docType == 0 && s.anyType(kPfEScanMode, 1) && c.deviceSmoothOn ? 1 : 0);
    r.insert(QStringLiteral("BCP Device"), c.bcpDevice);
    r.insert(QStringLiteral("RegionType"), c.dateRegion == 1 || c.dateRegion == 2 ? c.dateRegion : 0);
    // The stored setting is a negative one, so it is inverted here: a missing setting counts as
    // registering and gives 1.
    r.insert(QStringLiteral("Regist To Zove"), s.common(kPcNotRegisterToDazu) == 1 ? 0 : 1);
    r.insert(QStringLiteral("AE Device"), c.aeDevice);
    r.insert(QStringLiteral("Scan Setting Version"), 1);
    r.insert(QStringLiteral("AutoDataSync"), s.common(kPcAutoDataSync));
    // The profile's choice counts only on these two models and with a non-zero page size code;
    // otherwise the value is fixed at 1.
    r.insert(QStringLiteral("Paper Tilt Correction"),
             (dt == kHwHarrier || dt == kHwMerlin) && s.common(kPcPageSizeCode) != 0
                 ? s.common(kPcPaperTiltCorrection)
                 : 1);
    r.insert(QStringLiteral("UseAISettings"), s.common(kPcUseAISettings));
    // All four groups are written, whichever document type the run uses and even if the profile
    // lacks some of them.
    for (int t = 1; t <= 4; ++t)
        r.insert(getDocTypeKeyString(t), documentTypeDictionary(s.group(t), c));
    return r;
}

// The dictionary is converted before any file is opened, so data that can't be expressed as a
// property list fails without touching the disk. QSaveFile then writes to a temporary file, and
// the target keeps its old content until commit succeeds.
bool writeSettingsFileAtomically(const QString& path, const QVariantMap& root) {
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(root, qv::plist::Format::Xml, &ok);
    if (!ok) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // Set after open, when the temporary file exists, and before the data is written, so the
    // content doesn't first sit there under wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as failure: cancelling discards the temporary file, so a truncated one
    // can't replace the target.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace qv::resident::scan
