// The merge of an application profile into a stored profile: the order of checks, the v-ozav step
// and the merge proper, which writes the application's values as far as the scanner and the other
// settings allow and reports the keys that now come from the application unchanged.

#include "QVProfileChk/QVProfileChk.h"

namespace qv::profilechk {

namespace {

using Opt = std::optional<qint64>;

// An absent value matches no number, so a test such as !is(M_(9), 0) also holds when the setting
// is missing.
bool is(Opt v, qint64 x) {
    return v && *v == x;
}

// Absence stays absent, 0 stays 0 and any other number, such as 3, becomes 1.
Opt flag(Opt v) {
    if (!v) return std::nullopt;
    return *v != 0 ? 1 : 0;
}

// "File naming method" by the application's file-name format.
Opt namingMethod(Opt f) {
    // The format number is the index: format 2 gives method 2, formats 4 and 5 give 0, the rest
    // give 1. Outside 0 to 6 there is no value.
    static const qint64 table[] = {1, 1, 2, 1, 0, 0, 1};
    if (f && *f >= 0 && *f <= 6) return table[*f];
    return std::nullopt;
}

// Formats run in groups of three and every second group carries the time: 0 to 2 give 0, 3 to 5
// give 1, 6 to 8 give 0.
Opt useTimeByDateFormat(Opt g) {
    if (!g || *g < 0 || *g > 17) return std::nullopt;
    return (*g / 3) % 2;
}

// Folds formats that differ only in the time flag onto one number: 6 and 9 both give 3, while
// useTimeByDateFormat gives 0 for the first and 1 for the second.
Opt dateFormatByDateFormat(Opt g) {
    if (!g || *g < 0) return std::nullopt;
    if (*g <= 2) return *g;
    if (*g <= 8) return *g - 3;
    if (*g <= 14) return *g - 6;
    return *g - 9;
}

// Records a key name in the used keys.
class UsedKeys {
public:
    QStringList common;
    // Slot d - 1 belongs to document type d.
    std::array<QStringList, 4> configs;
    // All four types appear under "1" to "4", even when a list is empty.
    QVariantMap data() const {
        QVariantMap byType;
        for (int d = 0; d < 4; ++d)
            byType.insert(QString::number(d + 1), configs[size_t(d)]);
        return {{QStringLiteral("CommonKeys"), common}, {QStringLiteral("ConfigKeys"), byType}};
    }
};

} // namespace

// Settles key 0 on both sides before the eScan checks and the merge. Without an application
// profile the pointers are null and the stored values stay as they are.
void updateEScanForDocType(QVConfigProfile* profile, QVScanning* scanning, const QVLaunch* launch) {
    if (!profile || !scanning || !launch) return;
    const bool eScanMode = is(scanning->common.num("eScanMode"), 1);
    for (int d = 1; d <= 4; ++d) {
        QVScanningConfig& a = *scanning->getConfigWithDocType(d);
        QVProfileConfig& p = *profile->getConfigWithDocType(d);
        if (eScanMode) {
            // The application's ScanType wins and the stored key 0 stands in for it. Writing the
            // result back keeps both sides equal; with neither present, key 0 stays absent.
            const Opt v = a.num("ScanType") ? a.num("ScanType") : p.integerForKey(0);
            a.eScan = is(v, 1);
            if (v) p.setValue(*v, 0);
        } else {
            // Unless the application sets eScanMode to 1, a stored 1 in key 0 is switched off for
            // all four types.
            a.eScan = false;
            p.setValue(0, 0);
        }
    }
    // CardDataPassApp fixes document type 2 ahead of DocTypeDetection. This must come before the
    // last line, because isProfileCommonEScan picks the types to look at by key 19.
    if (is(launch->num("CardDataPassApp"), 1))
        profile->common.setValue(2, 19);
    else if (const Opt detection = scanning->common.num("DocTypeDetection"))
        profile->common.setValue(*detection, 19);
    scanning->common.eScan = profile->isProfileCommonEScan();
}

// Changes this profile in place and returns only the names of the used keys. The order of steps
// matters: paper type (7) decides on paper size (9), format and colour of all types decide on key
// 42, and the second loop over the types reads 42, 54 and 2.
QVariantMap QVConfigProfile::mergeWithScanning(const QVScanning* scanning, const QVLaunch* launch,
                                               const QVInfo* info, qint64 t,
                                               const ProfileChkContext& context) {
    // Shared empty objects let the body run without null checks when no application profile was
    // given.
    static const QVScanning noScanning;
    static const QVLaunch noLaunch;
    const QVScanning& sc = scanning ? *scanning : noScanning;
    const QVScanningCommon& S = sc.common;
    const QVLaunch& L = launch ? *launch : noLaunch;
    QVProfileCommon& M = common;
    UsedKeys used;

    const auto M_ = [&M](int n) { return M.integerForKey(n); };
    const auto markC = [&](int n) { used.common << M.getKeyNameForKey(n); };
    // Stores v when present; marks n when the application's own value equals what is stored.
    const auto applyC = [&](Opt v, Opt own, int n) {
        // v is what gets stored and own is what the application asked for. If a rule forces v to 0
        // while own is 1, 0 is stored and the key stays unmarked; had own been 0, it would be
        // marked.
        if (v) M.setValue(*v, n);
        if (own && M_(n) == own) markC(n);
    };
    const auto applyS = [&](const char* key, int n) { applyC(S.num(key), S.num(key), n); };

    // Common settings.
    if (is(L.num("HideAppList"), 1)) markC(1);
    // updateEScanForDocType has already written key 19, so it is only compared here. The bare
    // M_(19) tests presence, so a stored 0 counts.
    if ((S.num("DocTypeDetection") && M_(19) && S.num("DocTypeDetection") == M_(19)) ||
        is(L.num("CardDataPassApp"), 1))
        markC(19);
    if (!is(M_(19), 4)) applyS("QuvindraAI", 54);

    // If the application gives no paper type but a size other than 0 and 10, the type becomes 1,
    // since the next step takes such a size only with type 1. PaperSize 3 with stored type 0 ends
    // as type 1, size 3.
    if (const Opt paperType = S.convertPaperType())
        applyC(paperType, paperType, 7);
    else if (!is(M_(7), 1) && S.num("PaperSize") && !is(S.num("PaperSize"), 0) && !is(S.num("PaperSize"), 10))
        M.setValue(1, 7);

    {
        const Opt v = S.num("PaperSize");
        if (v && (is(M_(7), 1) || *v == 0 || *v == 10)) {
            M.setValue(*v, 9);
        } else if (Opt p = M_(9)) {
            // The stored size obeys the same rule as the application's: size 5 with paper type 2
            // becomes 0.
            if (!is(M_(7), 1) && *p != 0 && *p != 10) p = 0;
            // Size 99 is kept only together with a value in key 10.
            if (*p == 99 && !M.getValueForKey(10).isValid()) p = 0;
            M.setValue(*p, 9);
        }
        if (v && M_(9) == v) markC(9);
    }
    applyS("ContinueScan", 14);
    applyS("ContinueScanReturnPath", 15);
    applyS("AutoScan", 16);
    applyS("PaperProtection", 17);
    // Size 0 forces key 51 on, so key 9 has to be final by now.
    applyC(is(M_(9), 0) ? Opt(1) : S.num("PaperDeskew"), S.num("PaperDeskew"), 51);

    // This first pass settles only format (6) and colour (3), because isProfileCommonColor, asked
    // further down, may look at the colour of every type.
    for (int d = 1; d <= 4; ++d) {
        const QVScanningConfig& A = *sc.getConfigWithDocType(d);
        QVProfileConfig& P = *getConfigWithDocType(d);
        QStringList& keys = used.configs[size_t(d - 1)];
        const auto P_ = [&P](int n) { return P.integerForKey(n); };
        const auto applyP = [&](Opt v, Opt own, int n) {
            if (v) P.setValue(*v, n);
            if (own && P_(n) == own) keys << P.getKeyNameForKey(n);
        };
        const Opt supported = L.num("SupportFileFormat");
        // SupportFileFormat 1 or 2 overrides Format and counts as the application's own value, so
        // it is marked.
        const Opt format = is(supported, 1) ? Opt(1) : is(supported, 2) ? Opt(2) : A.num("Format");
        // Format 2 and colour 3 exclude each other. With no format requested, a stored format 2
        // gives way to 1; if format 2 was requested, the colour yields below instead.
        if (format)
            applyP(format, format, 6);
        else if (is(P_(6), 2) && is(A.convertColorMode(), 3))
            P.setValue(1, 6);
        const Opt k = A.convertColorMode();
        if (k && !(*k == 3 && is(P_(6), 2))) {
            applyP(k, k, 3);
        } else {
            // A stored colour 3 cannot stay under format 2. With key 0 at 1 it becomes 2, because
            // verifyValidForEScan accepts only 2 and 4 there; otherwise it becomes 1.
            if (is(P_(3), 3) && is(P_(6), 2)) P.setValue(is(P_(0), 1) ? 2 : 1, 3);
            if (k && P_(3) == k) keys << P.getKeyNameForKey(3);
        }
    }

    // Key 2 gets its default before the application's value may replace it; the folder step and
    // the file-name rules read it.
    if (!M.getValueForKey(2).isValid()) M.setValue(0, 2);
    applyS("NotRegisterToDazu", 2);
    const QString sdkSaveFolder = QStringLiteral("SDKSaveFolder");
    // The application's folder goes into a separate entry, so the stored folder in key 21 is not
    // overwritten.
    if (const auto folder = S.text("SaveFolder")) {
        M.setValueRaw(*folder, sdkSaveFolder);
        if (!S.num("NotRegisterToDazu") && is(M_(2), 1)) markC(21);
    } else if (!S.num("NotRegisterToDazu") && is(M_(2), 1)) {
        // If key 21 is missing, the invalid value makes setValueRaw remove any SDKSaveFolder left
        // in the profile.
        M.setValueRaw(M.getValueForKey(21), sdkSaveFolder);
    }
    // Document unite survives only with size 0; a missing size also forces it off.
    applyC(!is(M_(9), 0) ? Opt(0) : S.num("AutoComposite"), S.num("AutoComposite"), 8);
    applyC(is(M_(7), 1) ? Opt(0) : S.num("BookDivideType"), S.num("BookDivideType"), 5);
    {
        // Paper type chooses the source of key 4: type 1 reads MultiPreCorrection, type 2
        // BookPreCorrection, and any other type stores 0 unmarked.
        const Opt own = is(M_(7), 1)   ? S.num("MultiPreCorrection")
                        : is(M_(7), 2) ? S.num("BookPreCorrection")
                                       : Opt();
        Opt v = is(M_(7), 1) || is(M_(7), 2) ? own : Opt(0);
        // Sizes other than 0 and 10 overrule the request: type 1, size 3 and MultiPreCorrection 1
        // store 0.
        if (!is(M_(9), 0) && !is(M_(9), 10)) v = 0;
        applyC(v, own, 4);
    }
    applyS("CarrierSheetMode", 12);
    applyC(S.convertCarrierSheetSeparatePaperSize(), S.convertCarrierSheetSeparatePaperSize(), 13);
    applyC(S.convertCarrierSheetSpreadPaperSize(), S.convertCarrierSheetSpreadPaperSize(), 11);
    // One number carries a switch and a kind: 3 sets key 46 to 1 and key 47 to 2, while 0 sets key
    // 46 to 0 and leaves key 47 alone.
    if (const Opt c = S.num("ContentCorrection")) {
        M.setValue(*c != 0 ? 1 : 0, 46);
        markC(46);
        if (*c != 0) {
            M.setValue(*c - 1, 47);
            markC(47);
        }
    }
    {
        const Opt mode = S.num("ContinueScanMode");
        // The mode counts only while key 14 is 1: mode 2 then gives key 27 = 1 and key 26 = 1.
        // Otherwise key 27 is 0 and key 26 keeps its value.
        applyC(!is(M_(14), 1) ? Opt(0) : flag(mode), flag(mode), 27);
        if (is(M_(14), 1) && mode && *mode != 0) {
            M.setValue(*mode - 1, 26);
            markC(26);
        }
    }
    // Relies on the first loop: colour 2 must hold for the chosen document type, or for all four
    // when none is chosen.
    applyC(!isProfileCommonColor() ? Opt(0) : S.num("DarkMode"), S.num("DarkMode"), 42);
    applyS("HighQualityImage", 33);
    applyC(is(M_(7), 2) || (!is(M_(9), 0) && !is(M_(9), 10)) ? Opt(0) : S.num("MultiCrop"),
           S.num("MultiCrop"), 6);
    applyS("ReduceStraightLine", 45);
    // 0 switches key 28 off and leaves the interval alone; 5 sets key 28 to 1 and key 20 to 5.
    if (const Opt start = S.num("StartScanTime")) {
        M.setValue(*start != 0 ? 1 : 0, 28);
        markC(28);
        if (*start != 0) {
            M.setValue(*start, 20);
            markC(20);
        }
    }
    // Reads key 26, so it must follow the ContinueScanMode step that may write it.
    if ((!M_(26) || is(M_(26), 0)) && S.num("TimerScanTime")) {
        M.setValue(*S.num("TimerScanTime"), 29);
        markC(29);
    }
    applyC(S.convertMultiFeedControl(), S.convertMultiFeedControl(), 23);

    // Per-document-type settings.
    const bool ai = M_(54).value_or(0) != 0;
    const Opt ifVersion = info ? info->ifVersion() : Opt();
    for (int d = 1; d <= 4; ++d) {
        const QVScanningConfig& A = *sc.getConfigWithDocType(d);
        QVProfileConfig& P = *getConfigWithDocType(d);
        QStringList& keys = used.configs[size_t(d - 1)];
        const auto P_ = [&P](int n) { return P.integerForKey(n); };
        const auto mark = [&](int n) { keys << P.getKeyNameForKey(n); };
        const auto applyP = [&](Opt v, Opt own, int n) {
            if (v) P.setValue(*v, n);
            if (own && P_(n) == own) mark(n);
        };
        const auto applyA = [&](const char* key, int n) { applyP(A.num(key), A.num(key), n); };
        const Opt lang = A.convertSearchableLang(info);
        const bool noOCR = is(lang, 9999);

        if (!is(S.num("eScanMode"), 1) || (A.num("ScanType") && A.num("ScanType") == P_(0))) mark(0);

        const Opt f = A.num("FileNameFormat");
        {
            const Opt own = is(f, 4) ? Opt(0) : is(f, 5) ? Opt(1) : Opt();
            applyP(!ai && d == 1 && noOCR ? Opt(0) : own, own, 20);
        }
        {
            const Opt v = namingMethod(f);
            // Without AI settings and with language 9999, naming method 0 is barred for types 1
            // and 2, and for type 3 only when the interface version is known and at least 13.
            const bool titleForbidden =
                !ai && (((d == 1 || d == 2) && noOCR) || (d == 3 && noOCR && ifVersion && *ifVersion >= 13));
            if (titleForbidden && !(v && *v != 0)) {
                // A nonzero stored method is kept; 0 or a missing one becomes 1.
                P.setValue(P_(9).value_or(0) != 0 ? *P_(9) : 1, 9);
                if (v && P_(9) == v) mark(9);
            } else {
                applyP(v, v, 9);
            }
        }
        const Opt g = A.num("DateFormat");
        {
            Opt v = f && (*f == 0 || *f == 1 || *f == 3) ? Opt(1) : useTimeByDateFormat(g);
            // The check reads keys 9 and 20, which is why both are written before it. With method
            // 2 the time is always dropped.
            if (!P.isTypFNUseTimeValid()) v = 0;
            if (v) {
                P.setValue(*v, 21);
                mark(21);
            }
        }
        if (!is(P_(9), 2)) {
            // File-name formats 0, 3 and 1 fix the date format themselves; others use DateFormat,
            // so DateFormat 10 gives 4.
            const Opt v = is(f, 0)   ? Opt(2)
                          : is(f, 3) ? Opt(1)
                          : is(f, 1) ? Opt(0)
                                     : dateFormatByDateFormat(g);
            if (v) {
                P.setValue(*v, 23);
                mark(23);
            }
        }
        if (is(P_(9), 2)) {
            const Opt digits = A.num("FileCounterDigits");
            // 0 to 6 switch the counter on and 99 switches it off; because key 25 is then 0, the
            // 99 never reaches key 24.
            const Opt use = digits && *digits >= 0 && *digits <= 6 ? Opt(1) : is(digits, 99) ? Opt(0) : Opt();
            const bool registering = !M_(2) || *M_(2) != 0;
            if (use && registering) {
                P.setValue(*use, 25);
                mark(25);
            }
            if (digits && registering && (!P_(25) || *P_(25) != 0)) {
                P.setValue(*digits, 24);
                mark(24);
            }
            if (const auto name = A.text("FileName")) {
                P.setValue(*name, 8);
                mark(8);
            } else if (const QVariant stored = P.getValueForKey(8); stored.isValid()) {
                const QString n = stored.toString();
                const qint64 indexDigits = P_(24).value_or(0);
                if (is(M_(2), 1) && is(P_(25), 1)) {
                    // Leaves room for the counter: a decomposed length of 249 with 3 digits
                    // reaches 252, so the name is cut to 248.
                    if (lengthD(n) + indexDigits >= 252)
                        P.setValue(substringDToIndexEnsureCharacterIntegrity(n, int(251 - indexDigits)), 8);
                } else if (is(M_(2), 1)) {
                    if (lengthD(n) >= 248) P.setValue(substringToIndexEnsureCharacterIntegrity(n, 247), 8);
                } else if (n.size() >= 65) {
                    P.setValue(substringToIndexEnsureCharacterIntegrity(n, 64), 8);
                }
            }
        }
        {
            const Opt split = A.num("PDFPageSplit");
            applyP(is(P_(6), 2) ? Opt(0) : flag(split), flag(split), 7);
            // A nonzero split is both switch and page count: 5 gives key 7 = 1 and key 19 = 5.
            // Format 2 turns splitting off and keeps the stored count.
            if (split && *split != 0 && !is(P_(6), 2)) {
                P.setValue(*split, 19);
                mark(19);
            }
        }
        applyA("BlankPageSkip", 18);
        {
            const Opt b = A.num("BWBrightness");
            const bool jpeg = is(P_(6), 2);
            const bool colourOrGrey = is(P_(3), 2) || is(P_(3), 4);
            // Brightness needs a format other than 2 and a colour other than 2 and 4. Otherwise
            // key 1 is cleared and the stored brightness in key 11 stays.
            if (b && !jpeg && !colourOrGrey) {
                P.setValue(*b, 11);
                if (P_(11) == b) mark(11);
            }
            const Opt own = b ? Opt(1) : Opt();
            applyP(jpeg || colourOrGrey ? Opt(0) : own, own, 1);
        }
        applyA("Deskew", 10);
        applyP(is(P_(3), 2) && is(M_(42), 1) ? Opt(0) : A.num("ReduceBleedThrough"),
               A.num("ReduceBleedThrough"), 16);
        applyP(is(M_(7), 2) ? Opt(0) : A.num("Rotation"), A.num("Rotation"), 12);
        if (const Opt s = A.convertScanMode()) {
            // Mode 4 is not taken while key 54 is 1, except for type 4; the stored mode then
            // remains.
            if (!(is(M_(54), 1) && *s == 4 && d != 4)) applyP(s, s, 17);
        } else if (ai) {
            if (d != 4 && is(P_(17), 4)) P.setValue(3, 17);
        } else {
            // The application withholds these modes: a stored mode among them becomes the first
            // mode still offered.
            const QList<qint64> removed = A.convertRemoveScanModeToResolutions();
            // With modes 1 and 3 withheld, a stored 3 becomes 2. If all five are withheld, it
            // stays.
            if (!removed.isEmpty() && P_(17) && removed.contains(*P_(17)))
                for (qint64 mode : {1, 2, 3, 4, 5})
                    if (!removed.contains(mode)) {
                        P.setValue(mode, 17);
                        break;
                    }
        }
        {
            const Opt text = A.num("TextOnlyDocument");
            // 2 to 4 mean on plus a variant: 3 gives key 5 = 1 and key 37 = 3, while 0 gives key 5
            // = 0 and key 37 = 1.
            Opt m = text && *text >= 2 && *text <= 4 ? Opt(1) : text;
            if (is(P_(3), 2) && is(M_(42), 1)) m = 0;
            if (m) {
                P.setValue(*m, 5);
                if (text && *text >= 0 && *text <= 4) P.setValue(*text == 0 ? 1 : *text, 37);
                if (text && P_(5) == (*text >= 2 ? 1 : *text)) mark(5);
            }
        }
        if (!is(P_(3), 3) && A.num("Compression")) {
            P.setValue(*A.num("Compression"), 15);
            mark(15);
        }
        applyP(A.convertScanningSide(), A.convertScanningSide(), 2);
        Opt searchable = A.num("Searchable");
        {
            const Opt own = searchable;
            if (!ai) {
                // Without AI settings, value 2 is treated as no request, and language 9999 forces
                // types 1 to 3 to 0.
                if (is(searchable, 2)) searchable.reset();
                if (d <= 3 && noOCR) searchable = 0;
            }
            if (is(P_(6), 2)) searchable = 0;
            if ((d == 2 || d == 3) && is(M_(1), 206)) searchable = 0;
            if (searchable) {
                // Key 14 holds only on or off, so 2 is stored as 1 and key 36 below keeps the
                // difference.
                P.setValue(*searchable == 2 ? 1 : *searchable, 14);
                if (own && *own == *searchable) {
                    mark(14);
                    mark(36);
                }
            }
        }
        if (!ai)
            P.setValue(3, 36);
        else if (is(searchable, 2))
            P.setValue(2, 36);
        else if (is(searchable, 1))
            P.setValue(1, 36);
        if (const Opt password = A.num("Password"); password && !is(P_(6), 2)) {
            // A request of 1 is written only over a stored 0, so a stored 2 is not lowered.
            if (*password == 0 || (*password == 1 && is(P_(31), 0))) P.setValue(*password, 31);
            mark(31);
        }
        {
            Opt x = lang;
            // An uninstalled language is dropped as if not requested; without a callback nothing
            // is checked.
            if (context.isLangPackageInstalled && x && !context.isLangPackageInstalled(*x, P_(4).value_or(d)))
                x.reset();
            // Keeps a usable requested language; otherwise takes the stored one and turns a stored
            // 9999 into 1000 for type 3 or 99 for types 1 and 2. Type 4 is exempt.
            const auto fallBack = [&] {
                if (d == 4 || (x && *x != 9999)) return;
                x = P_(27);
                if (is(x, 9999)) x = d == 3 ? 1000 : 99;
            };
            if (is(P_(9), 0)) fallBack();
            if (is(P_(14), 1)) fallBack();
            if (x) {
                P.setValue(*x, 27);
                P.setValue(*x, 13);
                if (lang == x) mark(27);
            }
        }
        if (!is(P_(0), 1)) {
            applyA("AutoEnhancement", 28);
            applyA("RedEyeCorrection", 29);
            applyA("FadingCorrection", 30);
        }
    }

    if (t == 51 || t == 52) {
        const Opt v = S.num("LongPage");
        bool longScanMode = false;
        // A key 19 of 1 to 4 tests that type alone, and 0 tests all four. If any tested type uses
        // mode 4, key 49 is forced to 0.
        if (const auto* chosen = getConfigWithDocType(M_(19).value_or(0)))
            longScanMode = is(chosen->integerForKey(17), 4);
        else if (is(M_(19), 0))
            for (const QVProfileConfig& c : configs)
                longScanMode = longScanMode || is(c.integerForKey(17), 4);
        if (longScanMode) {
            M.setValue(0, 49);
            if (is(v, 0)) markC(49);
        } else if (!is(M_(14), 2)) {
            applyC(v, v, 49);
        }
    }
    return used.data();
}

// Runs the general checks first, then manager, t, eScan and AE checks, and merges last, so the
// merge starts from corrected values on both sides. An empty stored profile gives no result.
std::optional<QVariantMap> mergeAppProfileToProfile(const QVariantMap& profileDict,
                                                    const std::optional<QVariantMap>& appProfile, qint64 t,
                                                    qint64 isAE, const ProfileChkContext& context) {
    if (profileDict.isEmpty()) return std::nullopt;
    QVConfigProfile profile;
    profile.setData(profileDict);
    std::optional<QVScanning> scanning;
    std::optional<QVLaunch> launch;
    std::optional<QVInfo> info;
    // Without an application profile the same path still corrects the stored profile.
    if (appProfile) {
        scanning.emplace();
        scanning->setData(*appProfile);
        launch.emplace();
        launch->setData(appProfile->value(QStringLiteral("Launch")).toMap());
        info.emplace();
        info->setData(appProfile->value(QStringLiteral("Info")).toMap());
    }
    QVScanning* S = scanning ? &*scanning : nullptr;
    const QVLaunch* L = launch ? &*launch : nullptr;
    const QVInfo* I = info ? &*info : nullptr;

    profile.verifyValidWithDeviceType(t, context);
    if (S) S->verifyValid(context);
    if (I && I->isManagerVersion()) {
        profile.verifyValidForManagerVersion();
        S->verifyValidForManagerVersion();
    }
    profile.verifyValidForDevice(t);
    if (S) S->verifyValidForDevice(t, I);
    // Must follow verifyValidForDevice, which may clear key 0, and precede verifyValidForEScan,
    // which acts on it.
    updateEScanForDocType(&profile, S, L);
    profile.verifyValidForEScan();
    if (S) S->verifyValidForEScan();
    profile.verifyValidForAEDevice(isAE, t, S);
    const QVariantMap usedKeys = profile.mergeWithScanning(S, L, I, t, context);
    return QVariantMap{{QStringLiteral("ProfileData"), profile.getData()},
                       {QStringLiteral("UsedKeys"), usedKeys}};
}

// Drops the used keys and turns a missing result into an empty map.
QVariantMap mergeAppProfileToProfileForResident(const QVariantMap& profile,
                                                const std::optional<QVariantMap>& appProfile, qint64 t,
                                                qint64 isAE, const ProfileChkContext& context) {
    const auto merged = mergeAppProfileToProfile(profile, appProfile, t, isAE, context);
    return merged ? merged->value(QStringLiteral("ProfileData")).toMap() : QVariantMap();
}

} // namespace qv::profilechk
