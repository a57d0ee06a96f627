/*
 * Sets which controls of a display object are enabled, hidden or marked, going by the chosen
 * application, the destination, the device type and the values of other controls. The methods look
 * up the application's entry where they need it and then write flags straight into the shared
 * controls. Many flags are only ever set in one direction here, so the outcome also depends on the
 * state the controls arrive in.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/profiles/Lookups.h"

namespace qv::profiles {

namespace {

// Gives a null pointer when the control holds no application list, so callers have to test the
// result.
QSharedPointer<QVDisplayAppObject> applicationEntry(const QVDisplayObject& o) {
    const auto* apps = std::get_if<DisplayAppList>(&o.ApplicationID->content);
    if (!apps) return {};
    return find(*apps, QString::number(o.ApplicationID->value));
}

bool makesItsOwnSearchablePDF(const QVDisplayAppObject& app) {
    return app.ApplicationBundle == rawString(QVApplicationBundle::AppBundle_SearchablePDF) ||
           app.ApplicationBundle == rawString(QVApplicationBundle::AppBundle_NSearchablePDF);
}

// Only hides. A control hidden by an earlier call stays hidden until something else shows it
// again.
void hide(std::initializer_list<ControlPtr> controls) {
    for (const ControlPtr& c : controls)
        c->isHidden = true;
}

bool isOneOf(qint64 v, std::initializer_list<qint64> values) {
    return std::find(values.begin(), values.end(), v) != values.end();
}

} // namespace

// The ranges include both ends: 300 and 307 qualify, 308 does not. When this is false,
// updateDisplayObjectControlsContent removes formats 7, 8 and 9.
bool NSProfileMethods::isOnlyOfficeFileFormatSupportAppChk(qint64 appID) {
    return appID == 0 || appID == 202 || (appID >= 300 && appID <= 307) || (appID >= 407 && appID <= 412) ||
           appID == ApplicationCommand_NewQM;
}

bool NSProfileMethods::isNotRegisterToDazuCheck(const QVDisplayObject& o) const {
    const qint64 kind = rawValue(distinguishProfileType(o));
    const auto app = applicationEntry(o);
    if (!app || app->ApplicationType != 3 || kind == 2 || kind == 3) return false;
    // A fixed control leaves the answer to the application's own flag. An open one needs the value
    // 1 together with a save folder that cannot be saved.
    if (!o.NotRegisterToDazu->canSave) return app->bNotRegisterToDazu;
    return o.NotRegisterToDazu->value == 1 && !o.SaveFolder->canSave;
}

void NSProfileMethods::updatePDFPasswordByApp(QVDisplayObject& o) {
    const auto app = applicationEntry(o);
    // Without a matching application the password controls keep their state.
    if (!app) return;
    const bool none = rules::takesNoPDFPassword(*app);
    for (const auto& d : o.DocDetails) {
        if (none) {
            // Besides being disabled, the save option is reset to 0, so no earlier choice survives
            // behind a greyed control.
            for (const ControlPtr& c : {d->SavePassword2, d->Password2, d->UseFixedPassword, d->PDFPassword})
                c->isEnable = false;
            d->SavePassword2->value = 0;
        } else {
            d->SavePassword2->isEnable = d->SavePassword2->canSave;
            // Each control depends on the one before, so the order counts: the next line reads the
            // flag set here. With SavePassword2 at 1 and UseFixedPassword at 0, both password
            // fields end up disabled.
            d->UseFixedPassword->isEnable = d->SavePassword2->value != 0;
            const bool fixed = d->UseFixedPassword->isEnable && d->UseFixedPassword->value == 1;
            d->PDFPassword->isEnable = fixed;
            d->Password2->isEnable = fixed;
        }
    }
}

// Visibility is set anew for each detail, while isEnable is only ever switched off here.
void NSProfileMethods::updatePDFSearchAbleByApp(QVDisplayObject& o, qint64 deviceType) {
    const auto app = applicationEntry(o);
    const qint64 destination = o.Destination->value;
    for (const auto& d : o.DocDetails) {
        const qint64 type = d->DocType->value;
        if (type == 1) {
            d->PDFSearchable->isHidden = false;
            // For document type 1 the application plays no part. Destination 4 shows the option
            // only on device type 51 whose getNPSupportSearchPDF is 1.
            if (destination == 4) {
                d->PDFSearchable->isHidden = !(deviceType == 51 && getNPSupportSearchPDF() == 1);
                d->TextOCRMethod->isHidden = true;
            } else {
                d->TextOCRMethod->isHidden = !isShowAIControl();
            }
        } else if (type == 2 || type == 3) {
            // Document types 2 and 3 offer searchable PDF only for destination 0.
            if (destination != 0) {
                hide({d->PDFSearchable, d->TextOCRMethod});
                continue;
            }
            d->PDFSearchable->isHidden = false;
            d->TextOCRMethod->isHidden = isShowAIControl() ? d->PDFSearchable->isHidden : true;
            // The control stays visible but cannot be changed, whatever the file format is.
            if (app && makesItsOwnSearchablePDF(*app)) {
                d->PDFSearchable->isEnable = false;
                continue;
            }
            if (d->FileFormat->value == 2) d->PDFSearchable->isEnable = false;
        } else {
            hide({d->PDFSearchable, d->TextOCRMethod});
        }
    }
}

void NSProfileMethods::setControlsisHiddenByDeviceType(QVDisplayObject& o, qint64 dt) {
    const auto app = applicationEntry(o);
    const qint64 destination = o.Destination->value;
    if (destination == 2 || o.VIAqCloud->value == 1) o.Labels->isHidden = true;

    // Visible only if the device reports AE, the destination is 0 and ContinueScan is not 2; in
    // all other cases hidden.
    const auto longPageOfOthers = [&] {
        o.LongPageSizeScan->isHidden =
            getDeviceIsAE() == 1 && destination == 0 ? o.ContinueScan->value == 2 : true;
    };
    const auto carrierSheet = [&] { hide({o.CSProcessMode, o.CSPageSizeCode, o.CSSepaPageSizeCode}); };
    const auto overhead = [&] {
        hide({o.OspreyStartScanSetting, o.FirstTimesScanInterval, o.OspreyContinueScanSetting,
              o.OspreyContinueScanMode, o.SecondTimesScanInterval, o.PaperType, o.BookDivideType,
              o.PreCorrection, o.Multicrop, o.CheckGlazePaper, o.HighQualityImage, o.DarkMode,
              o.ContentsCorrectionSetting, o.ContentsCorrectionType});
    };
    // The multi-feed and straight-line options of the models that reach the last step of the list.
    const auto feedOptions = [&] {
        // Types 51 and 52 keep both options. Type 40 or 30 loses both.
        if (dt == 52) return;
        if (dt != 51) o.MixedPaperSizeScanwithMultifeed->isHidden = true;
        if (!isOneOf(dt, {17, 50, 51, 52})) o.ReduceStraightLine->isHidden = true;
    };

    if (!isOneOf(dt, {17, 19, 31, 32, 50})) o.DocumentUnite->isHidden = true;
    if (dt == 51 || dt == 52) {
        // Destination 0 always shows the control; other destinations need a device with long page
        // support.
        o.LongPageSizeScan->isHidden = destination == 0 ? false : getSupportLongPage() == 0;
        overhead();
        feedOptions();
    } else {
        longPageOfOthers();
        // The only device type that keeps the controls hidden by the overhead helper.
        if (dt == 40) {
            carrierSheet();
            feedOptions();
        } else {
            overhead();
            if (dt == 16) {
                o.ReduceStraightLine->isHidden = true;
            } else if (dt == 23) {
                carrierSheet();
                o.ReduceStraightLine->isHidden = true;
            } else if (!isOneOf(dt, {17, 18, 19, 50})) {
                // Reached by the remaining types, such as 30. Types 17, 18, 19 and 50 skip it, so
                // neither feed option is hidden for them.
                feedOptions();
            }
        }
    }

    const bool eScan = eScanModeSupportCheck(dt);
    for (const auto& d : o.DocDetails) {
        d->EScanMode->isHidden = !eScan;
        // Can only hide further: eScan needs support from the device and, if an application is
        // found, from that too.
        if (app && !app->beScanModeSupport) d->EScanMode->isHidden = true;
        if (dt == 40) d->SkipBlankPage->isHidden = true;
        d->DocModeValue->isHidden = dt != 51 && dt != 52;
    }
    // Leaves before the return path and AutoScan controls are hidden, so type 50 keeps them as
    // they were.
    if (dt == 50) {
        o.PaperTiltCorrection->isHidden = true;
        return;
    }
    hide({o.ContinueScanForReturnPath, o.AutoScan});
    if (dt == 51 || dt == 52) return;
    o.RPP->isHidden = true;
    o.PaperTiltCorrection->isHidden = true;
}

void NSProfileMethods::updateisHiddenForScanSetting(QVDisplayObject& o) {
    // Marks entries instead of removing them. For a control fixed at 2 with choices 0, 1 and 2,
    // entries 0 and 1 are marked; a control that can be saved is skipped.
    const auto mark = [](const ControlPtr& c) {
        if (c->canSave) return;
        auto* list = std::get_if<QList<UIInfo>>(&c->content);
        if (!list) return;
        for (UIInfo& entry : *list)
            if (entry.value != c->value) entry.isHiddenForScanSetting = true;
    };
    mark(o.ContinueScan);
    mark(o.ContinueScanForReturnPath);
    for (const auto& d : o.DocDetails) {
        mark(d->ColorMode);
        mark(d->Resolutions);
        mark(d->ButtonDefination);
    }
}

} // namespace qv::profiles
