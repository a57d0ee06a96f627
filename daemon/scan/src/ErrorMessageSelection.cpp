/*
 * Turns a scan error's code, secondary code and model number into string-table keys and visibility
 * flags. selectErrorKeys is the entry: it works out the office profile once, lets headLine fill
 * the head key and its form, and takes the main key from mainKey, whose digits then prefix the
 * help link keys other than the force merge one. mainKey adds a model-dependent offset to many
 * codes through ruleF, ruleL and ruleN. Head and main keys follow separate branches, so a new
 * model number has to be checked in both. No result depends on an earlier call.
 */
#include "ErrorMessageSelection.h"

#include "ScanModels.h"

#include <initializer_list>

namespace qv::resident::scan {

namespace {

bool oneOf(int64_t v, std::initializer_list<int64_t> values) {
    for (int64_t x : values)
        if (v == x) return true;
    return false;
}
// Two separate ranges. The second also lies inside the 40 to 169 range of ruleL, so ruleL has to
// ask this first.
bool wrenHeron(int h) {
    return (h >= 20 && h <= 29) || (h >= 162 && h <= 169);
}
bool panelTrio(int h) {
    return h == 51 || h == 17 || h == 19;
}

// The order of the tests counts: 51 and 52 also lie in 40 to 149 and would get 0x400 if the first
// line did not catch them. Code 5 gives 0x205 on model 25, 0x405 on 45 and 0x305 on 35.
uint32_t ruleF(uint32_t e, int h) {
    if (h < 20 || h == 51 || h == 52) return e + 0x100;
    if (wrenHeron(h)) return e + 0x200;
    if (h >= 40 && h <= 149) return e + 0x400;
    return e + 0x300;
}
uint32_t ruleL(uint32_t e, int h) {
    if (h < 20 || (h >= 50 && h <= 52)) return e + 0x100;
    if (wrenHeron(h)) return e + 0x500;
    if (h == 30 || (h >= 40 && h <= 169)) return e + 0x600;
    return e + 0x700;
}
// Only models of the long-page group have offsets of their own here; the others get those of
// ruleL.
uint32_t ruleN(uint32_t e, int h) {
    if (!isLongPageGroup(h)) return ruleL(e, h);
    if (panelTrio(h)) return e + 0x700;
    if (h == 50) return e + 0x800;
    if (h >= 22 && h <= 29) return e + 0x300;
    if (h == 30) return e + 0x400;
    return e + 0x200;
}

uint32_t mainKey(const ErrorKeyInputs& in, bool officeProfile) {
    const uint32_t e = uint32_t(in.code);
    const int h = in.hardwareType;
    const int64_t u = in.secondary;
    switch (in.code) {
    case 1:
        // 0xC01 needs both the document length support and a resolution that is not excellent; the
        // negation covers the first flag alone.
        if (h == 51) return !in.support500DocLen || in.resolutionExcellent ? 0xB01 : 0xC01;
        if (h == 17 || h == 19) return 0x901;
        // A failed read of the paper mode counts as 0 and so gives 0x801.
        if (h == 50) return in.lastPaperMode.value_or(0) == 1 ? 0xA01 : 0x801;
        if (oneOf(h, {16, 18, 52, 156})) return 0x801;
        return in.longPage ? ruleL(e, h) : ruleN(e, h);
    case 2:
        // Model 50 is taken out before ruleF, whose 40 to 149 range would give 0x402.
        return h == 50 ? 0x502 : ruleF(e, h);
    case 4:
        return h == 18 || h == 52 ? 0x904 : ruleN(e, h);
    case 5:
    case 8:
    case 21:
        return h == 50 ? e + 0x100 : ruleF(e, h);
    case 35:
        // The comparison is done in 64 bits, so 0xCC000FFF matches only as a positive value, not
        // as a sign-extended 32-bit one. A secondary code of 0 and the skipped 0x30004 both end at
        // 0x123.
        if ((u >= 0x10001 && u <= 0x10004) || u == 0xCC000FFF) return 0x223;
        if (oneOf(u, {1, 0x20001, 0x20002, 0xCC000002}) || (u >= 0x30001 && u <= 0x30007 && u != 0x30004))
            return 0x323;
        return 0x123;
    case 39:
        if (panelTrio(h)) return e + 0x200;
        return h == 50 ? 0x327 : e + 0x100;
    case 42:
    case 12294:
    case 12295:
        return panelTrio(h) ? e + 0x200 : e + 0x100;
    case 40:
        return officeProfile ? 0x228 : 0x128;
    case 41:
        return isMobileGroup(h) ? 0x229 : 0x129;
    case 54:
        // 54 is 0x36, yet its keys are built on 0x19, as in the head line.
        return panelTrio(h) ? 0x219 : 0x119;
    case 550:
    case 806:
        return 0x126;
    case 12306:
        return h == 51 || h == 52 ? 0x3212 : 0x3112;
    case 12316:
        return h == 51 || h == 52 ? 0x321C : 0x311C;
    default:
        return e + 0x100;
    }
}

// Writes only headKey and headForm. The first branch that takes a code decides, so the special
// cases stand before the general last one. Codes that format the secondary code do so only when it
// is not 0; with 0 they drop to the last branch and show their plain text.
void headLine(const ErrorKeyInputs& in, bool officeProfile, ErrorKeys* out) {
    const int32_t e = in.code;
    const int h = in.hardwareType;
    const bool withU = in.secondary != 0;
    out->headForm = HeadForm::Plain;
    // Code 2 stays 00000002 on models below 20 and on 51 and 52, and becomes 00001002 on 25,
    // 00002002 on 35 and 00004002 on 50. Codes 8 and 21 stay unchanged on 50.
    if (oneOf(e, {2, 8, 21})) {
        uint32_t k = uint32_t(e);
        if (h == 50)
            k = e == 2 ? 0x4002 : uint32_t(e);
        else if (wrenHeron(h))
            k = uint32_t(e) + 0x1000;
        else if (h >= 20 && !(h >= 50 && h <= 52))
            k = uint32_t(e) + 0x2000;
        out->headKey = numericKey(k);
    } else if (e == 4) {
        out->headKey = numericKey(h == 18 || h == 52 ? 0x9004 : h == 50 ? 0x1004 : 4);
    } else if (e == 40 && officeProfile) {
        out->headKey = numericKey(0x1028);
    } else if (e == 54) {
        out->headKey = QStringLiteral("00000019");
        out->headForm = HeadForm::FormatDisconnectedModel;
    } else if (oneOf(e, {152, 12296, 12297, 16385})) {
        out->headKey = numericKey(uint32_t(e));
        out->headForm = HeadForm::FormatCode;
    } else if (e == 550) {
        out->headKey = QStringLiteral("00000026");
    } else if (oneOf(e, {7, 9, 18, 19, 35, 65, 112, 113}) && withU) {
        out->headKey = numericKey(uint32_t(e));
        out->headForm = HeadForm::FormatSecondary;
    } else if (e == 32 && withU) {
        out->headKey = QStringLiteral("TIMEOUTHEAD");
        out->headForm = HeadForm::TimeoutText;
    } else if (e == 34 && withU) {
        out->headKey = QStringLiteral("UNKNOWERRHEAD");
        out->headForm = HeadForm::UnknownText;
    } else {
        out->headKey = numericKey(uint32_t(e));
        if (oneOf(e, {55, 56, 98, 12292}))
            out->headForm = HeadForm::FormatModel;
        else if (e == 12306 && (h == 51 || h == 52))
            out->headKey = QStringLiteral("00003019");
        else if (e == 12316 && (h == 51 || h == 52))
            out->headKey = QStringLiteral("harrier_0000301c");
        else if (e == 1 && isMobileGroup(h) && h != 30)
            out->headKey = QStringLiteral("Robin_00000001");
    }
}

} // namespace

const std::vector<int32_t>& shownErrorCodes() {
    static const std::vector<int32_t> codes = {
        1,     2,     4,     5,     7,     8,     9,     16,    17,    18,    19,    21,    22,    32,
        35,    36,    38,    39,    40,    41,    42,    48,    49,    50,    51,    54,    55,    56,
        57,    64,    65,    66,    67,    68,    69,    86,    87,    88,    97,    98,    99,    100,
        101,   102,   112,   113,   114,   128,   152,   550,   806,   12289, 12290, 12291, 12292, 12293,
        12294, 12295, 12296, 12297, 12305, 12306, 12307, 12313, 12314, 12315, 12316, 12317, 16385, 1114113};
    return codes;
}

// The precision pads with zeros, so 0x202 becomes 00000202. The cast is what the l in the format
// requires, whatever type uint32_t is.
QString numericKey(uint32_t value) {
    return QString::asprintf("%.8lx", static_cast<unsigned long>(value));
}

ErrorKeys selectErrorKeys(const ErrorKeyInputs& in) {
    ErrorKeys out;
    const bool office = in.docType == 1 && in.documentFileFormat >= 7 && in.documentFileFormat <= 9;
    const int h = in.hardwareType;
    const int32_t e = in.code;
    const bool job = isJobGroup(h);
    headLine(in, office, &out);
    out.mainKey = mainKey(in, office);
    const QString digits = numericKey(out.mainKey);
    // The first match wins: a due force merge changes the text and link only when none of the
    // three code cases above it applies. Code 12314 has the main key 0x311a, so its link key is
    // 0000311a_SaveFolderURL.
    if (e == 12314) {
        out.troubleText = QStringLiteral("ErrTxtSaveTrouble");
        out.helpLinkKey = digits + QStringLiteral("_SaveFolderURL");
    } else if (e == 12313 && job) {
        out.troubleText = QStringLiteral("ErrTxtDeviceOccupy");
        out.helpLinkKey = digits + QStringLiteral("_Bracken_DeviceOccupyURL");
    } else if (e == 97 && job) {
        out.helpLinkKey = digits + QStringLiteral("_Bracken_ErrorHelpURL");
    } else if (in.forceMergeDue) {
        out.troubleText = QStringLiteral("ForceMergeLink");
        out.helpLinkKey = QStringLiteral("ForceMergeURL");
        out.helpLinkIsText = true;
    } else {
        out.helpLinkKey = digits + QStringLiteral("_ErrorHelpURL");
    }
    // Visibility is decided apart from the text: code 69 on a job model shows the part even when
    // troubleText is empty.
    out.troubleShown = (job && oneOf(e, {1, 69, 97, 12313, 12314})) || (oneOf(h, {18, 50, 52}) && e == 42) ||
                       (h == 50 && oneOf(e, {12316, 12317})) || ((h == 51 || h == 52) && e == 12316) ||
                       (!job && oneOf(e, {12314, 42})) || in.forceMergeDue;
    // Has to come last, because a due force merge would otherwise show the part for 12292 too.
    if (e == 12292) out.troubleShown = false;
    out.sheetCountsShown = !oneOf(e, {97, 99, 12308});
    return out;
}

} // namespace qv::resident::scan
