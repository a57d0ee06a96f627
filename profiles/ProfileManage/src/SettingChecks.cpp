/*
 * Puts the values of a display object back into their allowed ranges: a value its rule refuses is
 * replaced by a fallback, which often depends on dt or on the document type. The profile-wide
 * controls are handled first, then every document detail, including its Word, Excel and PowerPoint
 * settings. Order matters, because some values are derived from others: DestinationUI is worked
 * out from the checked Destination and NotRegisterToDazu and is then passed to each detail, where
 * it affects the file name head.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/profiles/Limits.h"
#include "qv/profiles/TextCuts.h"

#include <algorithm>

namespace qv::profiles {

namespace {

using Allowed = std::function<bool(qint64)>;

// The values are copied into a list that the returned function owns, because the array behind an
// initializer_list does not outlive the call that made it.
Allowed oneOf(std::initializer_list<qint64> values) {
    QList<qint64> list(values);
    return [list](qint64 v) { return list.contains(v); };
}
Allowed between(qint64 lo, qint64 hi) {
    return [lo, hi](qint64 v) { return v >= lo && v <= hi; };
}
const Allowed kSwitch = oneOf({0, 1});

// The control's own choices; a control without a list of choices allows nothing.
Allowed choices(const ControlModel& control) {
    const auto values = rules::choiceValues(control);
    // The values were read when the function was made, so a later change of the control's list is
    // not seen. Without a list every value is refused and check() writes its fallback.
    return [values](qint64 v) { return values && values->contains(v); };
}

// The fallback is written without being tested itself, so the caller must pass one that suits the
// control.
void check(const ControlPtr& control, const Allowed& allowed, qint64 fallback) {
    if (!allowed(control->value)) control->value = fallback;
}

void cutText(const ControlPtr& control, int limit) {
    if (control->strValue && control->strValue->size() > limit)
        control->strValue = substringToIndexEnsureCharacterIntegrity(*control->strValue, limit);
}

// With one document type selected only its own detail counts, and a missing detail means off. With
// DocType 0 a single detail in mode 1 is enough. It is called before the details are checked, so
// it sees EScanMode as it came in.
bool eScanState(const QVDisplayObject& o) {
    if (o.DocType->value != 0) {
        const auto d = rules::detailOf(o, o.DocType->value);
        return d && d->EScanMode->value == 1;
    }
    return std::any_of(o.DocDetails.begin(), o.DocDetails.end(),
                       [](const auto& d) { return d->EScanMode->value == 1; });
}

bool isOneOf(qint64 v, std::initializer_list<qint64> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

} // namespace

void NSProfileMethods::checkSettingsValueValid(qint64 dt, QVDisplayObject& o) {
    if (o.ProfileIcon->strValue) o.ProfileIcon->strValue = getTemplateIcon(*o.ProfileIcon->strValue);
    check(o.VIAqCloud, kSwitch, 0);
    cutText(o.SettingName, int(MAXLENGTH_SETTINGNAME));
    cutText(o.Explanation, int(MAXLENGTH_EXPLANATION));
    // Settled early because eScanState() below picks the detail by this value. A refused value
    // becomes 1 for dt 40 and 0 otherwise.
    check(o.DocType, choices(*o.DocType), dt == 40 ? 1 : 0);
    const QString home = m_env.homeDir();
    // Destination is read here before its own check: a stray 7 still has its folder expanded and
    // only then becomes 0. For destination 4 the path keeps its "~".
    if (o.SaveFolder->strValue && !o.SaveFolder->strValue->isEmpty() && o.Destination->value != 4)
        o.SaveFolder->strValue = rules::expandTilde(*o.SaveFolder->strValue, home);
    if (o.SharedFolder->strValue && !o.SharedFolder->strValue->isEmpty())
        o.SharedFolder->strValue = rules::expandTilde(*o.SharedFolder->strValue, home);
    check(o.Destination, oneOf({0, 2, 3, 4}), 0);
    // Needs the checked destination and the expanded folders, so it must stay after both.
    rules::setDestinationText(o, home);
    // For dt 51 the value 2 is accepted even when the control's list lacks it.
    const Allowed continueChoices = choices(*o.ContinueScan);
    check(
        o.ContinueScan, [&](qint64 v) { return (dt == 51 && v == 2) || continueChoices(v); },
        isOneOf(dt, {30, 31, 32, 40}) ? 1 : 0);
    check(o.FirstTimesScanInterval, isFirstTimesScanIntervalValid, DEFAULT_VALUE_FIRSTTIMESSCANINTERVAL);
    check(o.SecondTimesScanInterval, isSecondTimesScanIntervalValid, DEFAULT_VALUE_SECONDTIMESSCANINTERVAL);
    check(o.OspreyContinueScanMode, choices(*o.OspreyContinueScanMode), 0);
    check(o.PaperType, choices(*o.PaperType), 0);
    check(o.BookDivideType, choices(*o.BookDivideType), 0);
    check(o.Multicrop, kSwitch, 1);
    check(o.PreCorrection, kSwitch, 1);
    check(o.CheckGlazePaper, kSwitch, 0);
    check(o.HighQualityImage, kSwitch, 0);
    check(o.DarkMode, kSwitch, 0);
    check(o.OspreyStartScanSetting, kSwitch, 0);
    check(o.OspreyContinueScanSetting, kSwitch, 0);
    check(o.PageSizeCode, choices(*o.PageSizeCode), 0);
    check(o.ContentsCorrectionSetting, kSwitch, 1);
    check(o.ContentsCorrectionType, choices(*o.ContentsCorrectionType), 1);
    // The fallback follows the scan mode: 0 when eScanState() holds, 1 otherwise. DocumentUnite
    // below does the same.
    check(o.ReduceStraightLine, kSwitch, eScanState(o) ? 0 : 1);
    check(o.CSProcessMode, choices(*o.CSProcessMode), 1);
    check(o.CSPageSizeCode, choices(*o.CSPageSizeCode), 1);
    check(o.CSSepaPageSizeCode, choices(*o.CSSepaPageSizeCode), 1);
    check(o.MixedPaperSizeScanwithMultifeed, choices(*o.MixedPaperSizeScanwithMultifeed),
          dt == 23   ? 0
          : dt == 50 ? 1
                     : 2);
    check(o.DocumentUnite, kSwitch, eScanState(o) ? 0 : 1);
    applicationIDValueCheckandSet(o, false, dt);
    check(o.NotRegisterToDazu, kSwitch, 0);
    const qint64 destination = o.Destination->value;
    // Destination 4 is shown as 5, and 0 is shown as 4 while NotRegisterToDazu is 0; 2, 3 and an
    // unregistered 0 keep their number. Both inputs must be checked before this, and the details
    // after it.
    o.DestinationUI->value =
        destination == 4 ? 5 : (destination == 0 && o.NotRegisterToDazu->value == 0 ? 4 : destination);
    for (const auto& detail : o.DocDetails)
        checkDetailSettingsValue(dt, *detail, o.DestinationUI->value);
    check(o.ContinueScanForReturnPath, choices(*o.ContinueScanForReturnPath), 1);
    check(o.AutoScan, kSwitch, dt == 50 ? 1 : 0);
    check(o.RPP, kSwitch, isOneOf(dt, {50, 51, 52}) ? 1 : 0);
    check(o.LongPageSizeScan, kSwitch, 0);
    check(o.AutoDataSync, kSwitch, 0);
    check(o.PaperTiltCorrection, kSwitch, 1);
    check(o.FixedPositionUnite, kSwitch, 0);
    check(o.DocumentUnitePosition, oneOf({1, 2, 3, 4}), 2);
    check(o.UseAISettings, kSwitch, 0);
}

void NSProfileMethods::checkDetailSettingsValue(qint64 dt, QVDisplayModeDetail& d,
                                                qint64 destinationUI) const {
    const qint64 type = d.DocType->value;
    if (getDeviceIsAE() == 0 && type == 3) {
        if (auto* items = std::get_if<QVariantMap>(&d.TypFNUseItem->content);
            items && items->contains(QStringLiteral("ReceiptUsedItems"))) {
            // The list is filtered into a new one and put back under the same key, ordered by
            // value; the stable sort keeps items of equal value in their earlier order.
            QList<UIInfo> kept;
            for (const UIInfo& i : rules::itemList(*items, QStringLiteral("ReceiptUsedItems")))
                if (i.simpleTitle != QStringLiteral("RefNO") && i.simpleTitle != QStringLiteral("Terms") &&
                    i.simpleTitle != QStringLiteral("DueDate"))
                    kept.append(i);
            std::stable_sort(kept.begin(), kept.end(),
                             [](const UIInfo& a, const UIInfo& b) { return a.value < b.value; });
            items->insert(QStringLiteral("ReceiptUsedItems"), QVariant::fromValue(kept));
        }
    }
    check(d.MukiHosei, between(0, 7), 1);
    if (d.FileNameHead->strValue && !d.FileNameHead->strValue->isEmpty()) {
        // FileNamingMethod is checked only further down, but 2 is accepted there for every type
        // and is no fallback, so the answer here still holds afterwards.
        if (d.FileNamingMethod->value == 2 && destinationUI == 4)
            cutText(d.FileNameHead, int(MAXLENGTH_FILENAMEHEAD));
    } else {
        QString head = localString(QStringLiteral("IDS_FILENAMEHEAD_UNTITLED"));
        // Only the built-in name gets underscores for its spaces; a head that is already set keeps
        // them.
        if (destinationUI == 5) head.replace(' ', '_');
        d.FileNameHead->strValue = head;
    }
    check(d.FileIndexDigits, choices(*d.FileIndexDigits), 3);
    check(d.UseFileIndexDigits, kSwitch, 1);
    check(d.ColorMode, choices(*d.ColorMode), 1);
    check(d.Resolutions, choices(*d.Resolutions), dt == 23 ? 1 : 5);
    check(d.QTbl, choices(*d.QTbl), type == 1 || type == 4 ? 3 : 1);
    check(d.EScanMode, choices(*d.EScanMode), 0);
    check(d.FileFormat, oneOf({1, 2, 7, 8, 9}), type == 1 ? 1 : 2);
    check(d.MMR2, between(-5, 5), 0);
    // Type 4 may not use method 0, so its fallback is 1 instead of 0.
    check(
        d.FileNamingMethod, [type](qint64 v) { return v == 1 || v == 2 || (v == 0 && type != 4); },
        type == 4 ? 1 : 0);
    const qint64 region = m_env.dateFormatRegionCode();
    // A refused format becomes 3 in region 1, 6 in region 2 and 0 elsewhere.
    check(d.TypFNDateFormat, between(0, 8), region == 1 ? 3 : region == 2 ? 6 : 0);
    // Without buttons there is no first value to fall back on, so the control is left as it is.
    if (const QList<UIInfo>* buttons = rules::uiInfoList(*d.ButtonDefination); buttons && !buttons->isEmpty())
        check(d.ButtonDefination, choices(*d.ButtonDefination), buttons->first().value);
    check(d.DocumentMode, kSwitch, 0);
    check(d.DocModeValue, choices(*d.DocModeValue), 1);
    check(d.SkipBlankPage, kSwitch, 1);
    check(d.ReduceBleedThrough, kSwitch, 0);
    check(d.BWBrightnessSetting, kSwitch, 0);
    check(d.TypFNUseDate, kSwitch, 0);
    check(d.TypFNUseTime, kSwitch, 0);
    // Derived from two controls, so it must follow the checks of both.
    d.TypFNDateFormatUI->value = getDateFormatForUI(d.TypFNUseTime->value, d.TypFNDateFormat->value);
    // Types other than 1, 2 and 3 always end with 0, whatever they held.
    if (type == 1 || type == 2 || type == 3)
        check(d.PDFSearchable, kSwitch, 0);
    else
        d.PDFSearchable->value = 0;
    check(d.TextOCRMethod, oneOf({1, 2, 3}), 3);
    check(d.KatamukiHosei, kSwitch, 0);
    check(d.FileSplit, kSwitch, 0);
    check(d.SplitPageNumber, isSplitPageNumberValid, DEFAULT_VALUE_SPLITPAGENUMBER);
    const qint64 correction = isOneOf(dt, {16, 23, 30, 31, 40}) ? 0 : 1;
    check(d.AutoHosei, kSwitch, correction);
    check(d.RedEyeHosei, kSwitch, correction);
    check(d.FadingHosei, kSwitch, 0);
    check(d.SavePassword2, oneOf({0, 1, 2}), 0);
    check(d.UseFixedPassword, kSwitch, 0);

    // The reference is const, but the controls are held by pointer, so check() still changes them.
    // The split page number falls back to 1 in all three groups.
    const QVWordSettingsObject& w = *d.WordSettings;
    check(w.WordFileSplit, kSwitch, 0);
    check(w.WordSplitPageNumber, isSplitPageNumberValid, 1);
    check(w.WordFileSetting, kSwitch, 0);
    check(w.WordKeepLines, kSwitch, 0);
    check(w.WordKeepTextColor, kSwitch, 1);
    check(w.WordHighLightError, kSwitch, 0);
    check(w.WordKeepImages, kSwitch, 1);
    const QVExcelSettingsObject& x = *d.ExcelSettings;
    check(x.ExcelFileSplit, kSwitch, 0);
    check(x.ExcelSplitPageNumber, isSplitPageNumberValid, 1);
    check(x.ExcelFileSetting, kSwitch, 0);
    check(x.ExcelTableSetting, kSwitch, 0);
    const QVPowerPointSettingsObject& p = *d.PowerPointSettings;
    check(p.PPTFileSplit, kSwitch, 0);
    check(p.PPTSplitPageNumber, isSplitPageNumberValid, 1);
    check(p.PPTFileSetting, kSwitch, 0);
    check(p.PPTKeepLines, kSwitch, 0);
    check(p.PPTKeepImages, kSwitch, 1);
}

} // namespace qv::profiles
