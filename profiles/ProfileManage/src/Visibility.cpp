/*
 * Works out which controls of a profile form are enabled and which are hidden, from the values the
 * form currently holds. The profile-level pass settles its own controls first, then runs the
 * detail pass on every entry of DocDetails, handing down the paper result as a flag. A second
 * entry point replays the per-control rules in a fixed order, followed by the setting check of
 * each detail. In most places canSave acts as a lock that a condition can narrow but not lift.
 * Both routes share the dark mode rule, and all state lives in the display object passed in.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"

namespace qv::profiles {

namespace {

// canSave is the lock: a control that may not be saved stays disabled whatever the condition says.
// Lines that assign isEnable directly bypass this test, so check which form a control uses before
// changing it.
void enableIf(const ControlPtr& c, bool condition) {
    c->isEnable = c->canSave && condition;
}

} // namespace

// Order matters here, because several conditions read the isEnable that an earlier line has just
// written. Values are left alone by these lines; a disabled control keeps its value, so dependants
// have to test isEnable as well as value.
void NSProfileMethods::updateDisplayObjectControlsDisplay(QVDisplayObject& o, qint64 dt,
                                                          const QVProfile& profile) {
    const bool eScan = isEscanMode(o);
    o.Labels->isHidden = o.NotRegisterToDazu->value == 1;
    enableIf(o.FirstTimesScanInterval, o.OspreyStartScanSetting->value == 1);
    enableIf(o.OspreyContinueScanSetting, o.ContinueScan->value == 1);
    // Each link tests isEnable and value of the one before. With ContinueScan 1, setting 1 and
    // mode 0 the second interval is enabled. With ContinueScan 0 the setting goes off, and the
    // mode and interval follow, although their values are still 1 and 0.
    enableIf(o.OspreyContinueScanMode,
             o.OspreyContinueScanSetting->isEnable && o.OspreyContinueScanSetting->value == 1);
    enableIf(o.SecondTimesScanInterval,
             o.OspreyContinueScanMode->isEnable && o.OspreyContinueScanMode->value == 0);

    // Stays true for paper 0 and 1 and turns false for other paper types. The detail pass uses it
    // for MukiHosei, and only when dt is 40.
    bool sheet = true;
    const qint64 paper = o.PaperType->value;
    const bool automaticSize = o.PageSizeCode->value == 0 || o.PageSizeCode->value == 10;
    if (paper == 0) {
        enableIf(o.BookDivideType, true);
        enableIf(o.Multicrop, true);
        o.PreCorrection->isEnable = false;
    } else if (paper == 1) {
        // For paper 1, a PageSizeCode of 0 or 10 allows Multicrop, and also PreCorrection while
        // eScan is off. Any other size, say 3, disables both.
        o.BookDivideType->isEnable = false;
        enableIf(o.Multicrop, automaticSize);
        enableIf(o.PreCorrection, automaticSize && !eScan);
    } else {
        enableIf(o.BookDivideType, true);
        o.Multicrop->isEnable = false;
        enableIf(o.PreCorrection, !eScan);
        sheet = false;
    }
    enableIf(o.ContentsCorrectionType, o.ContentsCorrectionSetting->value == 1);
    // updateDarkModeByColorMode assigns isEnable without consulting canSave, so this test is what
    // keeps a locked DarkMode from being enabled here.
    if (o.DarkMode->canSave) updateDarkModeByColorMode(o);
    enableIf(o.DocumentUnite, o.PageSizeCode->value == 0);
    enableIf(o.CSSepaPageSizeCode, !eScan);
    // Follows the enabled state of PageSizeCode rather than its own canSave. For dt 40 paper must
    // also be 1.
    o.CustomPagesize->isEnable = dt == 40 ? paper == 1 && o.PageSizeCode->isEnable : o.PageSizeCode->isEnable;

    const qint64 app = profile.ApplicationID;
    // These two lines only switch controls off. For other applications DestinationUI keeps the
    // state it had on entry.
    if (app == ApplicationCommand_QVHOME || (app >= 407 && app <= 412)) o.DestinationUI->isEnable = false;
    if (app == ApplicationCommand_QBO) o.DestinationUI->isEnable = o.ApplicationID->isEnable = false;

    if (dt == 51) {
        const qint64 v = o.ContinueScan->value;
        if (v == 0 || v == 1)
            o.ContinueScan->isEnable = o.ContinueScan->canSave;
        else if (v == 2)
            o.ContinueScan->isEnable = o.DocumentUnite->canSave || o.ContinueScan->canSave;
        else
            o.ContinueScan->isEnable = true;
    }
    o.AutoDataSync->isHidden = true;
    o.PaperTiltCorrection->isHidden = !(o.Destination->value == 0 && (dt == 51 || dt == 52));
    enableIf(o.PaperTiltCorrection, o.PageSizeCode->value != 0);
    if (dt == 51 || dt == 52) {
        o.LongPageSizeScan->isHidden = false;
        const bool continuous =
            o.LongPageSizeScan->canSave && (o.ContinueScan->value == 0 || o.ContinueScan->value == 1);
        // DocType 0 covers all details, so each one with resolution 4 has a say and a single
        // locked one disables the control. If none uses resolution 4, the ContinueScan test
        // decides. Example: resolutions 4 and 2, nothing locked, ContinueScan 2: the control is
        // enabled, though continuous is false.
        if (o.DocType->value == 0) {
            bool any = false, locked = false;
            for (const auto& d : o.DocDetails) {
                if (d->Resolutions->value != 4) continue;
                any = true;
                if (!d->Resolutions->canSave) {
                    locked = true;
                    break;
                }
            }
            if (locked)
                o.LongPageSizeScan->isEnable = false;
            else
                o.LongPageSizeScan->isEnable = any ? o.LongPageSizeScan->canSave : continuous;
        } else if (const auto d = rules::detailOf(o, o.DocType->value)) {
            o.LongPageSizeScan->isEnable = d->Resolutions->value == 4
                                               ? d->Resolutions->canSave && o.LongPageSizeScan->canSave
                                               : continuous;
        }
    }
    enableIf(o.FixedPositionUnite, true);
    enableIf(o.DocumentUnitePosition, o.FixedPositionUnite->value == 1);
    o.UseAISettings->isHidden = o.DocType->value == 4 || !isShowAIControl();
    o.UseAISettings->isEnable = o.UseAISettings->canSave;

    // Runs last because the detail rules read profile-level values such as DarkMode, and the
    // DarkMode action has been run by then.
    for (const auto& d : o.DocDetails)
        updateDetailControlsDisplay(o, *d, dt, sheet);
}

// For DocType 0 every detail must have ColorMode 2 and none may have EScanMode 1: modes 2 and 3
// together give false. Otherwise only the matching detail is tested. An empty list, or a type
// without a detail, leaves both flags true and so enables the control.
void NSProfileMethods::updateDarkModeByColorMode(QVDisplayObject& o) {
    bool color = true, noEScan = true;
    if (o.DocType->value == 0) {
        for (const auto& d : o.DocDetails) {
            color = color && d->ColorMode->value == 2;
            noEScan = noEScan && d->EScanMode->value != 1;
        }
    } else if (const auto d = rules::detailOf(o, o.DocType->value)) {
        color = d->ColorMode->value == 2;
        noEScan = d->EScanMode->value != 1;
    }
    // The enabled state is stored before the DarkMode action runs, so that the action sees the new
    // state.
    o.DarkMode->isEnable = color && noEScan;
    updateDisplayObjectForControlAction(QVControlID::kDarkMode, o, std::nullopt);
}

// Replays the rules control by control, then checks the details against the resulting DocType,
// registration and destination values. Keep the detail loop at the end, since those values are
// passed as they stand at that moment.
void NSProfileMethods::updateDisplayObjectWithSettingCheck(QVDisplayObject& o, qint64 dt) {
    updateDisplayObjectForControlAction(QVControlID::kDestination, o, dt);
    updateDisplayObjectForControlAction(QVControlID::kOspreyStartScanSetting, o, std::nullopt);
    updateDisplayObjectForControlAction(QVControlID::kOspreyContinueScanSetting, o, std::nullopt);
    updateDisplayObjectForControlAction(QVControlID::kPageSizeCode, o, dt);
    // The fixed-position switch decides alone, whatever the application fixed.
    o.DocumentUnitePosition->isEnable = o.FixedPositionUnite->value == 1;
    enableIf(o.ContentsCorrectionType, o.ContentsCorrectionSetting->value == 1);
    updateDisplayObjectForControlAction(QVControlID::kContinueScan, o, dt);
    updateDisplayObjectForControlAction(QVControlID::kUseAISettings, o, dt);
    if (dt == 40) {
        updateDisplayObjectForControlAction(QVControlID::kPaperType, o, std::nullopt);
        updateDarkModeByColorMode(o);
    }
    for (const auto& d : o.DocDetails)
        updateForSettingCheck(*d, dt, o.DocType->value, o.NotRegisterToDazu->value, o, o.Destination->value);
}

// Handles one detail and relies on the profile-level values being settled already. Enabling and
// hiding are separate answers: a control can end up visible but disabled, or enabled but hidden.
void NSProfileMethods::updateDetailControlsDisplay(QVDisplayObject& o, QVDisplayModeDetail& d, qint64 dt,
                                                   bool sheet) {
    const bool eScanOff = d.EScanMode->value == 0;
    if (dt == 40) {
        enableIf(d.MukiHosei, sheet);
        // For dt 40 a dark mode other than 0 also blocks these two controls. DocModeValue is not
        // touched in this branch and keeps its state.
        enableIf(d.DocumentMode, o.DarkMode->value == 0 && eScanOff);
        enableIf(d.ReduceBleedThrough, o.DarkMode->value == 0 && eScanOff);
    } else {
        enableIf(d.MukiHosei, true);
        enableIf(d.DocumentMode, eScanOff);
        d.DocModeValue->isEnable = d.DocumentMode->canSave && d.DocumentMode->value == 1;
        enableIf(d.ReduceBleedThrough, eScanOff);
    }

    const auto off = [](std::initializer_list<ControlPtr> controls) {
        for (const ControlPtr& c : controls)
            c->isEnable = false;
    };
    switch (d.FileNamingMethod->value) {
    case 0:
    case 1: {
        const bool automatic = d.FileNamingMethod->value == 0;
        if (automatic) {
            // The date choice follows the lock of FileNamingMethod, not its own, and the item
            // choice is enabled without any lock test.
            d.TypFNUseDate->isEnable = d.FileNamingMethod->canSave;
            d.TypFNUseItem->isEnable = true;
        } else {
            off({d.TypFNUseDate, d.TypFNUseItem});
        }
        d.FileNameHead->isEnable = false;
        enableIf(d.TypFNDateFormat, true);
        d.TypFNDateFormatUI->isEnable = d.TypFNDateFormat->canSave;
        // With method 1 only the lock counts. With method 0 isScanDateBeUsed must also agree.
        enableIf(d.TypFNUseTime, !automatic || isScanDateBeUsed(d));
        off({d.UseFileIndexDigits, d.FileIndexDigits});
        break;
    }
    case 2:
        off({d.TypFNUseDate, d.TypFNUseItem, d.TypFNDateFormat, d.TypFNDateFormatUI, d.TypFNUseTime});
        enableIf(d.FileNameHead, true);
        enableIf(d.UseFileIndexDigits, true);
        enableIf(d.FileIndexDigits, d.UseFileIndexDigits->value == 1);
        break;
    // Unknown methods only lose the index digits; the other naming controls keep their previous
    // state.
    default:
        off({d.UseFileIndexDigits, d.FileIndexDigits});
        break;
    }

    const qint64 format = d.FileFormat->value;
    const bool pdf = format == 1, office = format == 7 || format == 8 || format == 9;
    if (pdf) {
        enableIf(d.PDFSearchable, true);
        d.PDFLagOcr->isEnable = d.PDFSearchable->value == 1;
        enableIf(d.FileSplit, true);
        enableIf(d.SplitPageNumber, d.FileSplit->value == 1);
        enableIf(d.SavePassword2, true);
        // Value 0 disables all three controls, 1 enables only UseFixedPassword, and 2 enables the
        // two password fields as well.
        d.UseFixedPassword->isEnable = d.SavePassword2->value != 0;
        d.Password2->isEnable = d.PDFPassword->isEnable = d.SavePassword2->value == 2;
        // The format control stays usable while FileSplit may be saved, even if the format itself
        // is locked. Office formats leave its state as it was.
        d.FileFormat->isEnable = d.FileSplit->canSave || d.FileFormat->canSave;
    } else {
        off({d.PDFSearchable, d.PDFLagOcr, d.FileSplit, d.SplitPageNumber, d.SavePassword2,
             d.UseFixedPassword, d.Password2, d.PDFPassword});
        if (!office) d.FileFormat->isEnable = d.FileFormat->canSave;
    }
    if (pdf || office) {
        enableIf(d.BWBrightnessSetting, eScanOff && (d.ColorMode->value == 1 || d.ColorMode->value == 3));
        // Depends on the isEnable set one line earlier, so the two must stay in this order. With
        // ColorMode 2 brightness goes off and MMR2 follows, even if the brightness value is still
        // 1.
        enableIf(d.MMR2, eScanOff && d.BWBrightnessSetting->isEnable && d.BWBrightnessSetting->value == 1);
    } else {
        off({d.BWBrightnessSetting, d.MMR2});
    }
    const auto enableAll = [](std::initializer_list<ControlPtr> controls) {
        for (const ControlPtr& c : controls)
            c->isEnable = c->canSave;
    };
    // The settings object matching the format is dereferenced directly, so a detail with format 7,
    // 8 or 9 must already carry it.
    if (format == 7) {
        const QVWordSettingsObject& w = *d.WordSettings;
        enableAll({w.WordFileSplit, w.WordFileSetting, w.WordLagOcr, w.WordKeepLines, w.WordKeepTextColor,
                   w.WordHighLightError, w.WordKeepImages});
        enableIf(w.WordSplitPageNumber, w.WordFileSplit->value == 1);
        enableIf(w.WordImageQuality, w.WordKeepImages->value == 1);
    } else if (format == 8) {
        const QVExcelSettingsObject& x = *d.ExcelSettings;
        enableAll({x.ExcelFileSplit, x.ExcelFileSetting, x.ExcelLagOcr, x.ExcelTableSetting});
        enableIf(x.ExcelSplitPageNumber, x.ExcelFileSplit->value == 1);
    } else if (format == 9) {
        const QVPowerPointSettingsObject& pp = *d.PowerPointSettings;
        enableAll({pp.PPTFileSplit, pp.PPTFileSetting, pp.PPTLagOcr, pp.PPTKeepLines, pp.PPTKeepImages});
        enableIf(pp.PPTSplitPageNumber, pp.PPTFileSplit->value == 1);
        enableIf(pp.PPTImageQuality, pp.PPTKeepImages->value == 1);
    }
    enableIf(d.QTbl, d.ColorMode->value != 3);

    const qint64 type = d.DocType->value;
    const bool textTypes = type == 1 || type == 2 || type == 3;
    for (const ControlPtr& c : {d.AutoHosei, d.RedEyeHosei, d.FadingHosei})
        c->isHidden = type != 4;
    d.TypFNUseDate->isHidden = type != 1;
    d.PDFSearchable->isHidden = !textTypes;
    d.TextOCRMethod->isHidden = !(textTypes && isShowAIControl());
    d.TypFNUseItem->isHidden = type != 2 && type != 3;
    d.PaperLagOcr->isHidden = type == 4;
    d.PDFLagOcr->isHidden = !(type == 1 && (o.Destination->value == 2 || o.VIAqCloud->value == 1));

    // Overrides the visibility set just above, so it has to come after it. It applies when format
    // 2 is the single choice offered.
    if (const auto* list = rules::uiInfoList(*d.FileFormat); list && list->size() == 1 && format == 2)
        for (const ControlPtr& c : {d.PDFSearchable, d.TextOCRMethod, d.FileSplit})
            c->isHidden = true;
    // Must follow the PDF branch, which may have enabled PDFSearchable; a locked PaperLagOcr of
    // 9999 takes that back.
    if (textTypes && !d.PaperLagOcr->canSave && d.PaperLagOcr->value == 9999)
        d.PDFSearchable->isEnable = false;
    enableIf(d.TextOCRMethod, o.UseAISettings->value == 1 && d.PDFSearchable->value == 1 && pdf);
    // Only a string that is set but empty gets the untitled label; an unset one stays unset.
    if (d.FileNameHead->strValue && d.FileNameHead->strValue->isEmpty())
        d.FileNameHead->strValue = localString(QStringLiteral("IDS_FILENAMEHEAD_UNTITLED"));
    const bool outsideFolder = o.Destination->value == 0 && o.NotRegisterToDazu->value == 1;
    d.FileIndexDigits->isHidden = d.UseFileIndexDigits->isHidden = !outsideFolder;
    // For type 4 these controls were made visible above, so EScanMode 1 leaves them on show but
    // disabled.
    if (type == 4 && !eScanOff && d.EScanMode->value == 1) off({d.AutoHosei, d.RedEyeHosei, d.FadingHosei});
    const bool passwords = o.Destination->value == 0 && pdf;
    for (const ControlPtr& c : {d.SavePassword2, d.Password2, d.UseFixedPassword, d.PDFPassword})
        c->isHidden = !passwords;
}

} // namespace qv::profiles
