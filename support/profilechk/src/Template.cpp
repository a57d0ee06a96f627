// A new profile from a base profile and an application's template: the template's value wins
// whenever it is given, with the corrections of each key; nothing is checked and no keys reported.

#include "QVProfileChk/QVProfileChk.h"

namespace qv::profilechk {

namespace {

using Opt = std::optional<qint64>;

// An absent value matches no number, so is(v, 0) stays false for a key the template leaves out.
// The tests for 0 further down rely on this difference between "given as 0" and "not given".
bool is(Opt v, qint64 x) {
    return v && *v == x;
}

} // namespace

// The common record is merged first because the loop over the document types reads key 54 back
// from it. A plain key that the template leaves out keeps the base profile's value, while a few,
// such as 36, are set from other settings in any case.
void QVConfigProfile::mergeWithTemplateScanning(const QVTemplateScanning& templ, const QVLaunch& L,
                                                const std::optional<QVLanguage>& N, const QVInfo& I, qint64 t,
                                                const QVScanningCommon& U) {
    const QVTemplateScanningCommon& TC = templ.common;
    QVProfileCommon& M = common;
    const auto from = [&M](Opt v, int n) {
        if (v) M.setValue(*v, n);
    };
    const auto fromTC = [&](const char* key, int n) { from(TC.num(key), n); };

    const Opt paperType = TC.convertPaperType();
    // Both corrections land in key 4, so the converted paper type picks which one counts. With
    // another type, or none, neither is taken even if the template gives it.
    if (is(paperType, 1)) from(TC.num("MultiPreCorrection"), 4);
    if (is(paperType, 2)) from(TC.num("BookPreCorrection"), 4);
    fromTC("BookDivideType", 5);
    fromTC("MultiCrop", 6);
    from(paperType, 7);
    fromTC("AutoComposite", 8);
    fromTC("PaperSize", 9);
    from(TC.convertCarrierSheetSpreadPaperSize(), 11);
    fromTC("CarrierSheetMode", 12);
    from(TC.convertCarrierSheetSeparatePaperSize(), 13);
    fromTC("ContinueScan", 14);
    fromTC("ContinueScanReturnPath", 15);
    fromTC("AutoScan", 16);
    fromTC("PaperProtection", 17);
    fromTC("DocTypeDetection", 19);
    const Opt start = TC.num("StartScanTime");
    // A start time of 0 switches the timer off: key 28 becomes 0 and key 20 keeps the base's time.
    // A value of 4 gives 4 in key 20 and 1 in key 28.
    if (start && *start != 0) M.setValue(*start, 20);
    if (const auto folder = TC.text("SaveFolder")) M.setValue(*folder, 21);
    from(TC.convertMultiFeedControl(), 23);
    // A non-zero icon number becomes three-digit text, so 7 is stored as "007". The image text is
    // used just for icon 0; without any icon number it is ignored.
    if (const Opt icon = L.convertProfileIcon()) {
        if (*icon != 0)
            M.setValue(QString::asprintf("%03lld", static_cast<long long>(*icon)), 25);
        else if (const auto image = L.text("ProfileIconImage"))
            M.setValue(*image, 25);
    }
    // One template number carries both a switch and a mode counted from 1: 3 stores mode 2 in key
    // 26 and 1 in key 27, while 0 clears key 27 and leaves the stored mode alone.
    const Opt continueMode = TC.num("ContinueScanMode");
    if (continueMode && *continueMode != 0) M.setValue(*continueMode - 1, 26);
    if (continueMode) M.setValue(*continueMode != 0 ? 1 : 0, 27);
    if (start) M.setValue(*start != 0 ? 1 : 0, 28);
    fromTC("TimerScanTime", 29);
    // The launch name also steps in when a language section exists but has no name of its own.
    if (const auto name = N ? N->text("ProfileName") : std::nullopt)
        M.setValue(*name, 30);
    else if (const auto launchName = L.text("ProfileName"))
        M.setValue(*launchName, 30);
    fromTC("HighQualityImage", 33);
    if (const auto text = N ? N->text("ProfileDescription") : std::nullopt)
        M.setValue(*text, 34);
    else if (const auto launchText = L.text("ProfileDescription"))
        M.setValue(*launchText, 34);
    fromTC("DarkMode", 42);
    fromTC("ReduceStraightLine", 45);
    // Packed like the continue mode: 3 gives 1 in key 46 and type 2 in key 47, and 0 keeps the
    // stored type.
    if (const Opt c = TC.num("ContentCorrection")) {
        M.setValue(*c != 0 ? 1 : 0, 46);
        if (*c != 0) M.setValue(*c - 1, 47);
    }
    fromTC("LongPage", 49);
    fromTC("PaperDeskew", 51);
    fromTC("QuvindraAI", 54);

    // This must follow the merge of key 54 above, so that a template's own AI setting, not the
    // base's, steers the corrections below.
    const bool ai = M.integerForKey(54).value_or(0) != 0;
    for (int d = 1; d <= 4; ++d) {
        const QVTemplateScanningConfig& T = *templ.getConfigWithDocType(d);
        QVProfileConfig& P = *getConfigWithDocType(d);
        const auto set = [&P](Opt v, int n) {
            if (v) P.setValue(*v, n);
        };
        const auto fromT = [&](const char* key, int n) { set(T.num(key), n); };
        const Opt lang = T.convertSearchableLang(&I);
        // 9999 is the converted code for "no recognition".
        const bool noOCR = is(lang, 9999);
        const bool vozav = is(U.num("eScanMode"), 1) && is(T.num("ScanType"), 1);

        fromT("ScanType", 0);
        // The mere presence of a brightness, even 0, sets key 1; the value itself goes to key 11.
        if (T.num("BWBrightness")) P.setValue(1, 1);
        // Side 0 is dropped where the device, version and document type do not support
        // double-sided scanning; other sides pass.
        if (!(!QVScanningConfigBase::isSupportScanningSideDouble(t, I.ifVersion(), d) &&
              is(T.num("ScanningSide"), 0)))
            set(T.convertScanningSide(), 2);
        set(T.convertColorMode(), 3);
        const Opt textOnly = T.num("TextOnlyDocument");
        // The value is split over keys 5 and 37: 3 gives 1 and 3, while 0 gives 0 and, at the end
        // of the loop, 1. Outside 0 to 4 both stay as stored.
        if (textOnly && *textOnly >= 1 && *textOnly <= 4) P.setValue(1, 5);
        if (is(textOnly, 0)) P.setValue(0, 5);
        fromT("Format", 6);
        const Opt split = T.num("PDFPageSplit");
        if (split) P.setValue(*split != 0 ? 1 : 0, 7);
        if (const auto name = T.text("FileName")) P.setValue(*name, 8);

        const Opt f = T.num("FileNameFormat");
        const Opt method = is(f, 2) ? Opt(2) : is(f, 4) || is(f, 5) ? Opt(0) : is(f, 6) ? Opt(1) : Opt();
        // Without AI, a requested method 1 or 2 wins. Otherwise documents without recognition, and
        // such receipts from version 13, may not keep method 0: a stored 0 becomes 1, and a stored
        // 1 or 2 stays.
        if (ai) {
            set(method, 9);
        } else if (method && *method != 0) {
            P.setValue(*method, 9);
        } else if ((d == 1 && noOCR) || (d == 3 && noOCR && I.ifVersion() && *I.ifVersion() >= 13)) {
            if (P.integerForKey(9).value_or(0) == 0) P.setValue(1, 9);
        } else {
            set(method, 9);
        }
        fromT("Deskew", 10);
        fromT("BWBrightness", 11);
        fromT("Rotation", 12);

        Opt searchable = T.num("Searchable");
        // Value 2 survives only with AI, and there it becomes 1 if key 54 is exactly 1. Without AI
        // it falls to 0, and documents without recognition get 0 even if the template says
        // nothing.
        if (ai) {
            if (is(searchable, 2) && is(M.integerForKey(54), 1)) searchable = 1;
        } else {
            if (d == 1 && noOCR) searchable = 0;
            if (is(searchable, 2)) searchable = 0;
        }
        set(searchable, 14);
        fromT("Compression", 15);
        fromT("ReduceBleedThrough", 16);
        set(T.convertScanMode(), 17);
        fromT("BlankPageSkip", 18);
        if (split && *split != 0) P.setValue(*split, 19);
        // Formats 4 and 5 share method 0 and differ just in this key, but a document without
        // recognition gets 0 for both unless AI is on.
        if (!ai && d == 1 && noOCR)
            P.setValue(0, 20);
        else if (is(f, 5))
            P.setValue(1, 20);
        else if (is(f, 4))
            P.setValue(0, 20);
        const Opt g = T.num("DateFormat");
        // The 18 formats are six groups of three. The group's parity goes to key 21 and each pair
        // of groups shares its formats in key 23: 10 is in group 3, so it gives 1 and 10 - 6 = 4,
        // while 7 in group 2 gives 0 and also 4.
        if (g && *g >= 0 && *g <= 17) P.setValue((*g / 3) % 2, 21);
        if (g && *g >= 0) P.setValue(*g <= 2 ? *g : *g <= 8 ? *g - 3 : *g <= 14 ? *g - 6 : *g - 9, 23);
        const Opt digits = T.num("FileCounterDigits");
        // 99 means no counter: key 25 is cleared and the stored digit count remains for later use.
        if (digits && *digits != 99) P.setValue(*digits, 24);
        if (digits && *digits >= 0 && *digits <= 6) P.setValue(1, 25);
        if (is(digits, 99)) P.setValue(0, 25);
        if (lang && !(d == 2 && noOCR)) P.setValue(*lang, 27);
        if (d == 4) {
            const char* keys[] = {"AutoEnhancement", "RedEyeCorrection", "FadingCorrection"};
            for (int i = 0; i < 3; ++i)
                if (vozav)
                    P.setValue(0, 28 + i);
                else
                    fromT(keys[i], 28 + i);
        }
        if (!vozav) fromT("Password", 31);
        // This reads the template's raw Searchable, not the corrected one, so a 2 turned into 1
        // above still gives 2 here, as does a missing value.
        if (!ai)
            P.setValue(3, 36);
        else
            P.setValue(is(T.num("Searchable"), 1) ? 1 : 2, 36);
        if (textOnly && *textOnly >= 0 && *textOnly <= 4) P.setValue(*textOnly == 0 ? 1 : *textOnly, 37);
    }
}

// An empty base gives no profile. The whole template feeds both scanning readers, the second just
// for its common settings, and a missing Launch, Info or Languages section reads as an empty map.
std::optional<QVariantMap> createDefaultProfile(const QVariantMap& base, const QVariantMap& appTemplate,
                                                const QString& uiLanguage, qint64 deviceType) {
    if (base.isEmpty()) return std::nullopt;
    QVConfigProfile profile;
    profile.setData(base);
    QVTemplateScanning templ;
    templ.setData(appTemplate);
    QVScanning scanning;
    scanning.setData(appTemplate);
    QVLaunch launch;
    launch.setData(appTemplate.value(QStringLiteral("Launch")).toMap());
    QVInfo info;
    info.setData(appTemplate.value(QStringLiteral("Info")).toMap());
    QVLanguages languages;
    languages.setData(appTemplate.value(QStringLiteral("Languages")).toMap());
    profile.mergeWithTemplateScanning(templ, launch, languages.languageWithLocalLanguage(uiLanguage), info,
                                      deviceType, scanning.common);
    return profile.getData();
}

} // namespace qv::profilechk
