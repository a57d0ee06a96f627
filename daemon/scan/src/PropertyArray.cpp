/*
 * Translates the stored scan settings into the numbered properties a scanner takes, and separately
 * prepares the carrier sheet property through the unite configuration. makePropertyArray first
 * settles the page code, then the resolution, custom size and overhead modes that depend on it or
 * on the model, and only then fills the list. PropertyRunState carries decisions from the first
 * pass to its continuations, so the same state object has to be passed each time. The helpers
 * above it each work out one value and hold the limits of the hardware groups.
 */
#include "PropertyArray.h"

#include "ResidentUtils.h"
#include "ScanModels.h"
#include "ScanSettingsKeys.h"
#include "UnitConfig.h"

#include <optional>

namespace qv::resident::scan {

using device::QV_PROP;

namespace {

// T fixes the type the value is stored as, so each call names it: resolutions go in as uint16_t,
// custom sizes as double.
template <typename T> QV_PROP entry(uint16_t type, T value) {
    QV_PROP p{};
    p.id = type;
    p.value.set<T>(value);
    return p;
}
// The cast keeps only the low eight bits, so a setting passed here has to lie within 0 to 255.
QV_PROP byteEntry(uint16_t type, int value) {
    return entry<uint8_t>(type, uint8_t(value));
}

// No value means the size is not offered: 10 to 13 exist for overhead models alone.
// makePropertyArray then fails instead of choosing a substitute.
std::optional<uint16_t> pageSizeCode(int setting, bool overhead) {
    switch (setting) {
    case 0:
        return overhead ? kPageOverheadAuto : kPageAuto;
    case 1:
        return 1;
    case 2:
        return 5;
    case 3:
        return 13;
    case 4:
        return 2;
    case 5:
        return 7;
    case 6:
        return 52;
    case 7:
        return 53;
    case 8:
        return 3;
    case 9:
        return 4;
    case 10:
        return overhead ? std::optional<uint16_t>(kPageOverheadMulti) : std::nullopt;
    case 11:
        return overhead ? std::optional<uint16_t>(0x8037) : std::nullopt;
    case 12:
        return overhead ? std::optional<uint16_t>(6) : std::nullopt;
    case 13:
        return overhead ? std::optional<uint16_t>(0x8038) : std::nullopt;
    case 99:
        return kPageCustom;
    default:
        return std::nullopt;
    }
}

struct Resolution {
    int dpi;
    bool fine; // entry 32: code 5 decided
};

Resolution resolutionOf(const ScanSettingsView& s, int docType, int hw) {
    const bool overhead = isOverheadGroup(hw);
    // A single document type answers for itself; any other number takes the path below, which
    // combines the four types.
    if (docType >= 1 && docType <= 4) {
        const int code = s.value(docType, kPfResolutions);
        int dpi = resolutionOfCode(code);
        // The model overrides the resolution but not the fine flag, so code 5 on an overhead model
        // still reports fine at 300 dpi.
        if (overhead)
            dpi = 300;
        else if (isFixedResolutionModel(hw))
            dpi = code == 4 ? 600 : 300;
        return {dpi, code == 5};
    }
    int dpi;
    if (overhead)
        dpi = 300;
    else if (isFixedResolutionModel(hw))
        dpi = s.anyType(kPfResolutions, 4) ? 600 : 300;
    else if (s.anyType(kPfResolutions, 4))
        dpi = 600;
    else if (s.anyType(kPfResolutions, 5) || s.anyType(kPfResolutions, 3))
        dpi = 300;
    else if (s.anyType(kPfResolutions, 2))
        dpi = 200;
    else
        dpi = 150;
    bool fine = false;
    // 300 dpi can stand for code 3 or 5, and the first type holding either decides. With codes 2,
    // 3, 5, 2 the second type settles it and fine stays false.
    if (dpi == 300)
        for (int t = 1; t <= 4; ++t) {
            const int code = s.value(t, kPfResolutions);
            if (code == 3 || code == 5) {
                fine = code == 5;
                break;
            }
        }
    return {dpi, fine};
}

// Custom width and height in inches, limited by the model; records the state for a custom code.
void customSize(const ScanSettingsView& s, int hw, uint16_t code, double* width, double* height, int* state) {
    const QVariantMap custom = s.commonValue(kPcCustomPagesize).toMap();
    double w = custom.value(QStringLiteral("Width")).toDouble();
    double h = custom.value(QStringLiteral("Height")).toDouble();
    // Unit 1 is converted first because the limits below are in inches.
    if (custom.value(QStringLiteral("Unit")).toInt() == 1) {
        w = GetInch(w);
        h = GetInch(h);
    }
    // Overhead models have no limits at all, and mobile models only the upper one.
    const bool lower = !isOverheadGroup(hw) && !isMobileGroup(hw);
    const bool upper = !isOverheadGroup(hw);
    // Width and height share one state and height is checked last: 1.5 by 20 becomes 2.0 by 14.17
    // and leaves state 2, not 1. When the page code has been replaced by another, the size is
    // still limited but no state is recorded.
    auto limit = [&](double v, double lo, double hi) {
        if (lower && v < lo) {
            if (code == kPageCustom) *state = 1;
            return lo;
        }
        if (upper && v > hi) {
            if (code == kPageCustom) *state = 2;
            return hi;
        }
        return v;
    };
    *width = limit(w, 2.0, 8.5);
    *height = limit(h, 2.0, 14.17);
}

int mixedMultiFeedMode(const ScanSettingsView& s, const PropertyInputs& in, bool longPage) {
    const int hw = in.hardwareType;
    // These models, and long pages on all but kHwHarrier, get 1 whatever the setting says.
    if (isMobileGroup(hw) || isOverheadGroup(hw) || (longPage && hw != kHwHarrier)) return 1;
    int v = s.common(kPcMixedPaperSizeScanWithMultifeed);
    if (v == 2) {
        const bool allowed = (hw >= 14 && hw <= 19) || (hw >= 154 && hw <= 161) || (hw >= 50 && hw <= 52);
        if (!allowed) v = 1;
        // Without the review window, 2 drops to 1 except on three models, which must still have
        // passed the range check above.
        if (!in.needOpenMultiFeedWindow && hw != kHwFalcon && hw != kHwCondor && hw != kHwHarrier) v = 1;
    }
    return v;
}

} // namespace

int resolutionOfCode(int code) {
    switch (code) {
    case 2:
        return 200;
    case 3:
        return 300;
    case 4:
        return 600;
    case 5:
        return 300;
    default:
        return 150;
    }
}

// Formats 7, 8 and 9 keep their split settings in a group of their own; the others use the common
// pair. 0 means no split.
int splitPageNumber(const QVariantMap& g) {
    auto value = [&](ProfileKey k) { return g.value(fkey(k)).toInt(); };
    auto office = [&](const char* group, const char* flag, const char* pages) {
        const QVariantMap o = g.value(QLatin1String(group)).toMap();
        return o.value(QLatin1String(flag)).toInt() != 0 ? o.value(QLatin1String(pages)).toInt() : 0;
    };
    switch (value(kPfFileFormat)) {
    case 7:
        return office("WordSettings", "WordFileSplit", "WordSplitPageNumber");
    case 8:
        return office("ExcelSettings", "ExcelFileSplit", "ExcelSplitPageNumber");
    case 9:
        return office("PowerPointSettings", "PPTFileSplit", "PPTSplitPageNumber");
    default:
        return value(kPfFileSplit) != 0 ? value(kPfSplitPageNumber) : 0;
    }
}

int monoLevel(const QVariantMap& g) {
    static const int levels[11] = {23, 46, 69, 92, 115, 138, 161, 184, 207, 230, 255};
    // 138 is also the entry for level 0, so a switched-off setting or a level outside -5 to 5 acts
    // like the middle: -5 gives 23, 0 gives 138, 5 gives 255.
    if (g.value(fkey(kPfBWBrightnessSetting)).toInt() == 0) return 138;
    const int level = g.value(fkey(kPfMMR2)).toInt();
    return level >= -5 && level <= 5 ? levels[level + 5] : 138;
}

// The pointer leads into the given list, so it must not outlive it; a type that is not listed
// gives null.
const QV_PROP* findProperty(const PropertyList& list, uint16_t type) {
    for (const QV_PROP& p : list)
        if (p.id == type) return &p;
    return nullptr;
}

// On failure the count is 0 and the list is left untouched, but the state may already have
// changed, since the quality check comes after the long page decision.
uint32_t makePropertyArray(const QVariantMap& settings, const PropertyInputs& in, PropertyRunState* state,
                           PropertyList* out, uint8_t* count) {
    *count = 0;
    const ScanSettingsView s(settings);
    const int hw = in.hardwareType;
    const int t = s.docType();
    // Outside types 1 to 4 there is no single group to read, so many entries below fall back to
    // fixed values or a question to all types.
    const bool one = t >= 1 && t <= 4;
    const QVariantMap g = s.group(t);
    auto doc = [&](ProfileKey k) { return g.value(fkey(k)).toInt(); };
    const bool overhead = isOverheadGroup(hw);
    const int dark = s.common(kPcDarkMode);

    // Page size.
    const std::optional<uint16_t> tabled = pageSizeCode(s.common(kPcPageSizeCode), overhead);
    if (!tabled) return kPropertyListFailure;
    uint16_t page = *tabled;
    const int pageSetting = s.common(kPcPageSizeCode);
    const int paperSetting = s.common(kPcPaperType);
    // On overhead models a fixed size holds only with paper type 1; otherwise the automatic size
    // replaces it.
    if (overhead && pageSetting != 0 && pageSetting != 10 && paperSetting != 1) page = kPageOverheadAuto;
    if (in.bookMode) page = kPageOverheadAuto;
    // The first pass records the device's long page state and continuations follow that record,
    // ignoring the current input. Coming after the book mode line, a long page wins over it.
    if (!in.continuation) {
        state->longPageScan = in.deviceLongPage;
        if (in.deviceLongPage) page = kPageLong;
    } else if (state->longPageScan && isLongPageGroup(hw)) {
        page = kPageLong;
    }

    // JPEG quality.
    int quality = 153;
    if (one) {
        const int q = doc(kPfQTbl);
        // Levels 1 to 5 spread over 51 to 255; the default of 153 equals level 3. A missing
        // setting reads as 0 and fails the call.
        if (q < 1 || q > 5) return kPropertyListFailure;
        quality = q * 51;
    }

    const Resolution res = resolutionOf(s, t, hw);
    double width = 0.0, height = 0.0;
    state->customSizeState = 0;
    if (pageSetting == 99) customSize(s, hw, page, &width, &height, &state->customSizeState);

    const int paperType = in.bookMode ? 2 : paperSetting;
    const int startScan = overhead ? s.common(kPcOspreyStartScanSetting) : 0;
    const int continueMode = in.bookMode ? 1 : s.common(kPcOspreyContinueScanMode);
    int continueSetting = in.bookMode ? 1 : (overhead ? s.common(kPcOspreyContinueScanSetting) : 0);
    // A detected camera turns continuous scanning off in mode 1, even in book mode, so this has to
    // follow the book mode choice.
    if (continueMode == 1 && in.cameraDetected) continueSetting = 0;
    if (!in.continuation) {
        // 0 is no continuous scanning, 1 is mode 0 and 2 any other mode. Book mode without a
        // camera has setting 1 and mode 1, which gives 2 and switches page turn detection on.
        state->overheadMode = continueSetting == 0 ? 0 : (continueMode == 0 ? 1 : 2);
        state->pageTurnDetection = state->overheadMode == 2;
    }

    const int format = one ? doc(kPfFileFormat) : 1;
    const int split = one ? splitPageNumber(g) : 0;
    const int muki = one ? doc(kPfMukiHosei) : 1;
    // One setting feeds two entries: 0 is off, 1 is on with mode 0, 3 is on with mode 2.
    int orientationOn = one ? (muki != 0 ? 1 : 0) : 1;
    int orientationMode = one ? (muki > 0 ? muki - 1 : 0) : 0;
    if (overhead && paperType == 2) {
        orientationOn = 0;
        orientationMode = 1;
    }
    // Uses the page code after all replacements, not the user's setting, as do entries 54 and 8
    // below.
    const bool multiPage = page == kPageOverheadAuto || page == kPageOverheadMulti;
    const bool escan = one ? doc(kPfEScanMode) == 1 : s.anyType(kPfEScanMode, 1);

    PropertyList& p = *out;
    // Cleared only now that nothing can fail any more, so no entry of an earlier call remains.
    p = PropertyList{};
    p[0] = byteEntry(11, one ? doc(kPfColorMode) - 1 : 0);
    p[1] = entry<uint16_t>(2, uint16_t(res.dpi));
    p[2] = entry<uint16_t>(3, uint16_t(res.dpi));
    p[3] = byteEntry(19, dark);
    // The type is sent one higher, which leaves 0 free for a correction that is switched off.
    p[4] = byteEntry(20, s.common(kPcContentsCorrectionSetting) == 1 ? s.common(kPcContentsCorrectionType) + 1
                                                                     : 0);
    // Dark mode 1 forces this entry to 0, and the document mode two entries below as well.
    p[5] = byteEntry(18, one && dark != 1 ? doc(kPfReduceBleedThrough) : 0);
    p[6] = byteEntry(12, one ? monoLevel(g) : 138);
    p[7] = byteEntry(13, one && dark != 1 ? doc(kPfDocumentMode) : 0);
    p[8] = byteEntry(14, overhead ? 0 : (one ? doc(kPfSkipBlankPage) : 1));
    p[9] = byteEntry(17, overhead ? s.common(kPcHighQualityImage) : 0);
    p[10] = byteEntry(47, startScan);
    p[11] = byteEntry(48, overhead && startScan == 1 ? s.common(kPcFirstTimesScanInterval) : 0);
    p[12] = byteEntry(49, continueSetting);
    p[13] = byteEntry(50, continueMode);
    p[14] = byteEntry(51, s.common(kPcSecondTimesScanInterval));
    p[15] = byteEntry(15, one ? doc(kPfKatamukiHosei) : 1);
    // The three office formats are sent to the scanner as format 1.
    p[16] = byteEntry(21, format >= 7 && format <= 9 ? 1 : format);
    // 0 pages, meaning no split, is sent as 9999.
    p[17] = entry<uint16_t>(22, uint16_t(split == 0 ? 9999 : split));
    p[18] = byteEntry(43, paperType);
    p[19] = entry<uint16_t>(4, page);
    p[20] = entry<double>(5, width);
    p[21] = entry<double>(6, height);
    p[22] = byteEntry(23, 1);
    p[23] = byteEntry(24, quality);
    p[24] = byteEntry(40, 0);
    p[25] = byteEntry(1, isMobileGroup(hw) || overhead ? 1 : 3);
    p[26] = byteEntry(16, orientationOn);
    p[27] = byteEntry(53, orientationMode);
    // Uniting is passed on only with the automatic page size on a model that can merge by itself.
    p[28] = byteEntry(54, page == kPageAuto && isAutoMergeModel(hw) ? s.common(kPcDocumentUnite) : 0);
    p[29] = entry<uint16_t>(8, uint16_t(mixedMultiFeedMode(s, in, page == kPageLong)));
    p[30] = byteEntry(37, 0);
    p[31] = byteEntry(38, res.fine ? 1 : 0);
    p[32] = byteEntry(41, 0);
    p[33] = byteEntry(44, s.common(kPcBookDivideType));
    p[34] = byteEntry(42, (paperType == 0 || paperType == 1) && multiPage ? s.common(kPcMultiCrop) : 0);
    // The same correction setting goes to entry 45 for paper type 1 or to entry 46 for type 2,
    // never to both.
    p[35] = byteEntry(45, paperType == 1 && multiPage ? s.common(kPcPreCorrection) : 0);
    p[36] = byteEntry(46, paperType == 2 && multiPage ? s.common(kPcPreCorrection) : 0);
    p[37] = byteEntry(55, in.deviceSupportsEScan ? 1 : 0);
    p[38] = byteEntry(56, escan ? 1 : 0);
    *count = kPropertyCount;
    return 0;
}

A3CarrierSheetSettings getUseA3CarrierSheetSettings(const QVariantMap& scanSettings) {
    const ScanSettingsView s(scanSettings);
    A3CarrierSheetSettings a3;
    a3.processMode = s.common(kPcCSProcessMode);
    a3.unitePageSize = s.common(kPcCSPageSizeCode);
    a3.sepaPageSize = s.common(kPcCSSepaPageSizeCode);
    a3.customPageCode = 0;
    return a3;
}

// The values pass through the configuration and are read back, so the device gets what the
// configuration holds after validation, not the raw input. If opening fails, the defaults of the
// settings type are used; both outputs are still filled and the error is returned.
int32_t makeA3CarrierSheetProperty(const A3CarrierSheetSettings& settings,
                                   device::QV_A3_PAGE_SIZE_PROPERTY* property,
                                   A3CarrierSheetSettings* stored) {
    namespace unite = qv::config::UnitConfig;
    A3CarrierSheetSettings held;
    int32_t rc = unite::OpenConfig();
    if (rc == 0) {
        unite::SetConfig(unite::kProcessMode, settings.processMode);
        unite::SetConfig(unite::kPageSizeCode, settings.unitePageSize);
        unite::SetConfig(unite::kSepaPageSizeCode, settings.sepaPageSize);
        // A value the configuration does not know becomes its default before it is kept.
        unite::VerifyValidateConfig();
        // A failed save is reported through rc, yet the values are still read back and the
        // configuration is closed.
        rc = unite::SaveConfig();
        int32_t v = 0;
        unite::GetConfig(unite::kProcessMode, &v, 1);
        held.processMode = v;
        unite::GetConfig(unite::kPageSizeCode, &v, 1);
        held.unitePageSize = v;
        unite::GetConfig(unite::kSepaPageSizeCode, &v, 1);
        held.sepaPageSize = v;
        unite::CloseConfig();
    }
    device::QV_A3_PAGE_SIZE_PROPERTY a3{};
    a3.procType = held.processMode;
    const int pageCode = held.processMode == 1 ? held.unitePageSize : held.sepaPageSize;
    // Each mode has its own size code: in mode 1 a unite size of 20 gives 8, 19 gives 6 and 18
    // gives 3, in mode 2 a size of 2 gives 100, and the rest give 99. Other modes leave the field
    // at its initial value.
    if (held.processMode == 2)
        a3.outputImageSize = pageCode == 2 ? 100 : 99;
    else if (held.processMode == 1)
        a3.outputImageSize = pageCode == 20 ? 8 : pageCode == 19 ? 6 : pageCode == 18 ? 3 : 99;
    // Either output may be null when the caller does not need it.
    if (property) *property = a3;
    if (stored) *stored = held;
    return rc;
}

} // namespace qv::resident::scan
