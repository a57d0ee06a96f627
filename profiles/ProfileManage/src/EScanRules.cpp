/*
 * Narrows the controls of a display object while EScanMode is on and widens them again when it is
 * off. updateForEScan handles a change of the mode: it settles the detail of one document type,
 * applies device rules, and hands over to updateForDocTypeChangeWithEScan, which works out the
 * mode for the whole object and adjusts the shared controls. Details are settled first because the
 * later steps work on the same object. Switching off restores lists and enabled states, but not
 * the values that switching on replaced.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/profiles/Lookups.h"

namespace qv::profiles {

namespace {

// The value is overwritten as well, so a disabled control does not keep a choice made earlier.
void disableWith(const ControlPtr& c, qint64 value) {
    c->isEnable = false;
    c->value = value;
}

} // namespace

// Device 31 is refused before the region is asked. The rest depend on an exact JP, so an empty
// region code gives false.
bool NSProfileMethods::eScanModeSupportCheck(qint64 deviceType) const {
    if (deviceType == 31) return false;
    return m_env.regionCode() == QLatin1String("JP");
}

// Switching on replaces the choice lists first and then moves values that fall outside them, so
// each value ends up as one of its choices.
void NSProfileMethods::updateDocDetailForEScan(QVDisplayObject& o, QVDisplayModeDetail& d, bool on) {
    if (on) {
        d.Resolutions->content = uiInfos<QVResolutions>(29, {2, 3});
        d.ColorMode->content = uiInfos<QVColorMode>(26, {2, 4});
        d.QTbl->content = uiInfos<QVCompressQtbl>(24, {1, 2, 3});
        disableWith(d.ReduceBleedThrough, 0);
        disableWith(d.DocumentMode, 0);
        disableWith(d.DocModeValue, 1);
        disableWith(d.BWBrightnessSetting, 0);
        // Only the enabled state changes here; the value is kept.
        d.MMR2->isEnable = false;
        if (d.Resolutions->value != 2 && d.Resolutions->value != 3) d.Resolutions->value = 2;
        // The follow-up runs only when the colour really moves, and after the assignment, as it is
        // handed the detail with its new value. ColorMode 1 becomes 2 and triggers it; 4 stays and
        // does not.
        if (d.ColorMode->value != 2 && d.ColorMode->value != 4) {
            d.ColorMode->value = 2;
            updateForControlAction(QVControlID::kColorMode, d, std::nullopt, 0, d.DocType->value, nullptr,
                                   o.NotRegisterToDazu->value);
        }
        // The replacement depends on the document type: a QTbl of 5 becomes 3 for types 1 and 4,
        // and 1 for the others.
        if (d.QTbl->value < 1 || d.QTbl->value > 3)
            d.QTbl->value = d.DocType->value == 1 || d.DocType->value == 4 ? 3 : 1;
        if (d.DocType->value == 4)
            for (const ControlPtr& c : {d.AutoHosei, d.RedEyeHosei, d.FadingHosei})
                disableWith(c, 0);
        return;
    }
    // Destination 4 is not offered resolution 4; the other destinations are.
    d.Resolutions->content = o.Destination->value == 4 ? uiInfos<QVResolutions>(29, {5, 1, 2, 3})
                                                       : uiInfos<QVResolutions>(29, {5, 1, 2, 3, 4});
    d.ColorMode->content = uiInfos<QVColorMode>(26, {1, 2, 4, 3});
    d.QTbl->content = uiInfos<QVCompressQtbl>(24, {1, 2, 3, 4, 5});
    // canSave is the upper limit: a control that cannot be saved stays disabled even with the mode
    // off.
    for (const ControlPtr& c :
         {d.ReduceBleedThrough, d.DocumentMode, d.AutoHosei, d.RedEyeHosei, d.FadingHosei})
        c->isEnable = c->canSave;
    d.DocModeValue->isEnable = d.DocumentMode->canSave && d.DocumentMode->value == 1;
    // Needs FileFormat 1 together with ColorMode 1 or 3. MMR2 below builds on this result, so the
    // two lines must keep their order.
    d.BWBrightnessSetting->isEnable = d.BWBrightnessSetting->canSave && d.FileFormat->value == 1 &&
                                      (d.ColorMode->value == 1 || d.ColorMode->value == 3);
    d.MMR2->isEnable = d.BWBrightnessSetting->isEnable && d.BWBrightnessSetting->value == 1;
}

// Works on the controls shared by the document types, while updateDocDetailForEScan covers those
// of one detail.
void NSProfileMethods::updateDisplayObjectForEScan(QVDisplayObject& o, bool on, qint64 deviceType) {
    if (on) {
        // A missing choice list is treated like a value outside it: both fall back to 2.
        const auto choices = rules::choiceValues(*o.CSProcessMode);
        if (!choices || !choices->contains(o.CSProcessMode->value)) o.CSProcessMode->value = 2;
        o.CSPageSizeCode->content = uiInfos<QVCSPageSizeCode>(20, {18, 19, 20});
        // The list just set no longer holds 1, so that value moves to 18.
        if (o.CSPageSizeCode->value == 1) o.CSPageSizeCode->value = 18;
        disableWith(o.CSSepaPageSizeCode, 2);
        disableWith(o.PreCorrection, 0);
        disableWith(o.DarkMode, 0);
        if (o.DocumentUnite->value != 0 && o.DocumentUnite->value != 1) o.DocumentUnite->value = 0;
        return;
    }
    o.CSPageSizeCode->content = uiInfos<QVCSPageSizeCode>(20, {1, 18, 19, 20});
    o.CSSepaPageSizeCode->isEnable = true;
    // For device 40 alone the two correction controls disabled above are worked out again, from
    // paper and colour.
    if (deviceType == 40) {
        updatePreCorrectionForEScanModeChange(o, false);
        updateDarkModeByColorMode(o);
    }
}

// Paper type 2 allows the control at any page size, type 1 only at page size codes 0 and 10, and
// nothing does while the mode is on. The value is not touched.
void NSProfileMethods::updatePreCorrectionForEScanModeChange(QVDisplayObject& o, bool on) {
    const qint64 paper = o.PaperType->value;
    o.PreCorrection->isEnable =
        !on && (paper == 2 || (paper == 1 && (o.PageSizeCode->value == 0 || o.PageSizeCode->value == 10)));
}

// Without a detail for docType the first block is skipped, but the object-wide steps still run and
// their result is returned.
UIError NSProfileMethods::updateForEScan(qint64 deviceType, qint64 docType, QVDisplayObject& o,
                                         const QVProfile& profileInfo) {
    if (const auto d = rules::detailOf(o, docType)) {
        // Taken before the update, which may turn 1 or 3 into 2; read afterwards, the change that
        // calls for a dark mode update would be invisible.
        const qint64 colorBefore = d->ColorMode->value;
        const bool on = d->EScanMode->value == 1;
        updateDocDetailForEScan(o, *d, on);
        if (deviceType == 40 && on && (colorBefore == 1 || colorBefore == 3)) updateDarkModeByColorMode(o);
        if (deviceType == 51) {
            const auto lock = [&] { disableWith(o.LongPageSizeScan, 1); };
            // With a DocType set, this block can lock the control but does not free it. With
            // DocType 0 a detail at resolution 4 comes first and leaves the control to canSave,
            // even if ContinueScan is 2.
            if (o.DocType->value != 0) {
                if (on && o.ContinueScan->value == 2) lock();
            } else if (std::any_of(o.DocDetails.begin(), o.DocDetails.end(),
                                   [](const auto& x) { return x->Resolutions->value == 4; })) {
                o.LongPageSizeScan->isEnable = o.LongPageSizeScan->canSave;
            } else if (o.ContinueScan->value == 2) {
                lock();
            } else {
                o.LongPageSizeScan->isEnable = o.LongPageSizeScan->canSave;
            }
        }
        updateDisplayObjectForAll(o, docType, QVControlID::kEScanMode, deviceType, profileInfo);
    }
    // Asks about the object as a whole, not the detail handled above.
    if (isEscanMode(o) &&
        (deviceType == 17 || deviceType == 18 || deviceType == 19 || deviceType == 50 || deviceType == 51)) {
        if (deviceType == 51 && o.Destination->value == 4) o.CSProcessMode->value = 2;
        if (o.ReduceStraightLine->canSave) o.ReduceStraightLine->value = 0;
    }
    return updateForDocTypeChangeWithEScan(o, profileInfo, deviceType);
}

UIError NSProfileMethods::updateForDocTypeChangeWithEScan(QVDisplayObject& o, const QVProfile& profileInfo,
                                                          qint64 deviceType) {
    const bool on = isEscanMode(o);
    updateDisplayObjectForEScan(o, on, deviceType);
    updateDisplayObjectForAll(o, std::nullopt, QVControlID::kDocType, deviceType, profileInfo);
    // Looked up before the check that follows, so a failure is handled with the application that
    // was selected on entry. It stays null when the content is not an application list.
    QSharedPointer<QVDisplayAppObject> selected;
    if (const auto* list = std::get_if<DisplayAppList>(&o.ApplicationID->content))
        selected = find(*list, QString::number(o.ApplicationID->value));
    const UIError check = applicationIDValueCheckandSet(o, on, deviceType);
    if (check.errCode != 0) updateForAppChange(selected, o, profileInfo, deviceType);
    return check;
}

} // namespace qv::profiles
