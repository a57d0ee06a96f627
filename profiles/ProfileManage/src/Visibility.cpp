#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"

namespace qv::profiles {

namespace {

void enableIf(const ControlPtr& c, bool condition) {
    c->isEnable = c->canSave && condition;
}

} // namespace

void NSProfileMethods::updateDisplayObjectControlsDisplay(QVDisplayObject& o, qint64 dt,
                                                          const QVProfile& profile) {
    const bool eScan = isEscanMode(o);
    o.Labels->isHidden = o.NotRegisterToDazu->value == 1;
    enableIf(o.FirstTimesScanInterval, o.OspreyStartScanSetting->value == 1);
    enableIf(o.OspreyContinueScanSetting, o.ContinueScan->value == 1);
    enableIf(o.OspreyContinueScanMode,
             o.OspreyContinueScanSetting->isEnable && o.OspreyContinueScanSetting->value == 1);
    enableIf(o.SecondTimesScanInterval,
             o.OspreyContinueScanMode->isEnable && o.OspreyContinueScanMode->value == 0);

    bool sheet = true;
    const qint64 paper = o.PaperType->value;
    const bool automaticSize = o.PageSizeCode->value == 0 || o.PageSizeCode->value == 10;
    if (paper == 0) {
        enableIf(o.BookDivideType, true);
        enableIf(o.Multicrop, true);
        o.PreCorrection->isEnable = false;
    } else if (paper == 1) {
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
    if (o.DarkMode->canSave) updateDarkModeByColorMode(o);
    enableIf(o.DocumentUnite, o.PageSizeCode->value == 0);
    enableIf(o.CSSepaPageSizeCode, !eScan);
    o.CustomPagesize->isEnable = dt == 40 ? paper == 1 && o.PageSizeCode->isEnable : o.PageSizeCode->isEnable;

    const qint64 app = profile.ApplicationID;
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

    for (const auto& d : o.DocDetails)
        updateDetailControlsDisplay(o, *d, dt, sheet);
}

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
    o.DarkMode->isEnable = color && noEScan;
    updateDisplayObjectForControlAction(QVControlID::kDarkMode, o, std::nullopt);
}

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

} // namespace qv::profiles
