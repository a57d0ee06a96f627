/*
 * Recomputes the state of a document type's controls after one of them changes.
 * updateForControlAction switches on the changed control, reads the current values and writes
 * isEnable, isHidden, value or content straight into the detail, and at times into the form. The
 * helpers at the top combine a condition with canSave, so a control that cannot be saved stays
 * disabled. The result is 0 unless the resolution or OCR language case has a code to report.
 * updateForSettingCheck replays a series of these actions on one detail and drops their results;
 * its order matters, because some actions read flags that earlier ones have set.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/profiles/Lookups.h"

namespace qv::profiles {

namespace {

using ID = QVControlID;

// Only the value 1 counts as on. A setting with more states, such as SavePassword2 at 2, is not on
// by this test, which is why some places below compare with 0 instead.
bool on(const ControlPtr& c) {
    return c->value == 1;
}
// Puts each control back to its own canSave, which undoes an earlier off(). The values are not
// touched.
void follow(std::initializer_list<ControlPtr> controls) {
    for (const ControlPtr& c : controls)
        c->isEnable = c->canSave;
}
// Clears the enable flag but keeps value and canSave, so a later follow() or dependent() can bring
// the control back with its value unchanged.
void off(std::initializer_list<ControlPtr> controls) {
    for (const ControlPtr& c : controls)
        c->isEnable = false;
}
// Works in both directions: the control is disabled as soon as the condition fails and enabled
// again when it holds. The canSave tested is that of the dependent control, not that of the switch
// it depends on.
void dependent(const ControlPtr& c, bool condition) {
    c->isEnable = c->canSave && condition;
}

// The brightness pair of the formats that can be black and white: the switch's canSave decides for both.
void brightnessForFormat(QVDisplayModeDetail& d) {
    // In color modes other than 1 and 3 the pair keeps its present flags; turning it off for modes
    // 2 and 4 is the work of the kColorMode action.
    if (d.ColorMode->value != 1 && d.ColorMode->value != 3) return;
    follow({d.BWBrightnessSetting});
    d.MMR2->isEnable = d.BWBrightnessSetting->canSave && on(d.BWBrightnessSetting);
}

// The types for which PaperLagOcr 9999 rules out PDFSearchable: both kFileFormat and
// kPDFSearchable reset that switch to 0 for them.
bool textTypes(qint64 type) {
    return type == 1 || type == 2 || type == 3;
}

} // namespace

// The form o may be null; the cases that use it then skip their form-wide part or count the AI
// setting as off. The document type comes from the detail itself, so what a caller passes in the
// unnamed parameters has no effect. An empty deviceType matches no model.
qint64 NSProfileMethods::updateForControlAction(QVControlID controlID, QVDisplayModeDetail& d,
                                                std::optional<qint64> deviceType, qint64 destinationType,
                                                qint64, QVDisplayObject* o, qint64) {
    const qint64 type = d.DocType->value;
    switch (controlID) {
    case ID::kDocType: {
        // Hide the type-specific controls first, then let each branch show its own, so nothing
        // stays visible from the previous type. Type 2, for example, ends with TypFNUseItem and
        // PDFSearchable shown and TypFNUseDate hidden.
        for (const ControlPtr& c : {d.TypFNUseDate, d.TypFNUseItem, d.PDFSearchable, d.TextOCRMethod,
                                    d.AutoHosei, d.RedEyeHosei, d.FadingHosei})
            c->isHidden = true;
        d.FileSplit->isHidden = false;
        if (type == 1) {
            d.TypFNUseDate->isHidden = d.PDFSearchable->isHidden = false;
        } else if (type == 2 || type == 3) {
            d.TypFNUseItem->isHidden = d.PDFSearchable->isHidden = false;
        } else if (type == 5) {
            d.TypFNUseDate->isHidden = false;
            // Returning here keeps type 5 away from the AI step below, so TextOCRMethod stays
            // hidden for it.
            return 0;
        } else {
            // Reached by photos (4) and by values outside 1 to 5. They have no use for an OCR
            // language but do get the three image corrections.
            d.PaperLagOcr->isHidden = true;
            for (const ControlPtr& c : {d.AutoHosei, d.RedEyeHosei, d.FadingHosei})
                c->isHidden = false;
            return 0;
        }
        // Only types 1 to 3 get this far, and PDFSearchable has just been shown for them, so
        // TextOCRMethod appears with it. Without AI support it keeps the hidden state set at the
        // top.
        if (isShowAIControl()) d.TextOCRMethod->isHidden = d.PDFSearchable->isHidden;
        return 0;
    }
    case ID::kDocumentMode:
        // The canSave of the switch decides here, not that of DocModeValue, so dependent() would
        // not give the same result.
        d.DocModeValue->isEnable = on(d.DocumentMode) && d.DocumentMode->canSave;
        return 0;
    case ID::kColorMode: {
        // Restore QTbl before looking at the mode: mode 3 disables it again below, and a change
        // from 3 to another mode has to bring it back.
        follow({d.QTbl});
        const qint64 f = d.FileFormat->value;
        switch (d.ColorMode->value) {
        case 1:
            // These are the formats for which kFileFormat also sets up brightness. With another
            // format, such as 2, mode 1 turns the pair off.
            if (f == 1 || f == 7 || f == 8 || f == 9) {
                follow({d.BWBrightnessSetting});
                dependent(d.MMR2, on(d.BWBrightnessSetting));
            } else {
                off({d.BWBrightnessSetting, d.MMR2});
            }
            break;
        case 2:
        case 4:
            off({d.BWBrightnessSetting, d.MMR2});
            break;
        case 3:
            follow({d.BWBrightnessSetting});
            dependent(d.MMR2, on(d.BWBrightnessSetting));
            d.QTbl->isEnable = false;
            // Format 2 cannot go with mode 3, so it becomes 1. Only the value is changed; the
            // kFileFormat action is not run from here.
            if (f == 2) d.FileFormat->value = 1;
            break;
        default:
            break;
        }
        return 0;
    }
    case ID::kFileFormat: {
        // This looks at the form's own DocType, not the detail's, because UseAISettings belongs to
        // the whole form.
        if (o)
            o->UseAISettings->isHidden =
                o->Destination->value == 4 || o->DocType->value == 4 || !isShowAIControl();
        const qint64 f = d.FileFormat->value;
        if (f == 1) {
            // Search needs a usable OCR language: either PaperLagOcr can still be changed or it is
            // already something other than 9999. With canSave false and the value 9999 the switch
            // is disabled; with canSave false and the value 99 it follows its own canSave.
            d.PDFSearchable->isEnable =
                d.PDFSearchable->canSave && (d.PaperLagOcr->canSave || d.PaperLagOcr->value != 9999);
            dependent(d.TextOCRMethod, on(d.PDFSearchable) && o && on(o->UseAISettings));
            d.PDFLagOcr->isEnable = on(d.PDFSearchable);
            follow({d.FileSplit});
            dependent(d.SplitPageNumber, on(d.FileSplit));
            brightnessForFormat(d);
            // The password rules depend on the chosen application. With no form, with content that
            // is not an application list, or with an ID that is not in the list, the password
            // controls keep their present flags.
            if (o)
                if (const auto* apps = std::get_if<DisplayAppList>(&o->ApplicationID->content))
                    if (const auto app = find(*apps, QString::number(o->ApplicationID->value))) {
                        if (rules::takesNoPDFPassword(*app)) {
                            off({d.SavePassword2, d.Password2, d.UseFixedPassword, d.PDFPassword});
                        } else {
                            follow({d.SavePassword2});
                            // Every nonzero SavePassword2 opens the fixed-password switch. It is
                            // set before the two password fields because they read its flag: with
                            // SavePassword2 at 1 and UseFixedPassword at 0, the switch is enabled
                            // and both fields are disabled.
                            d.UseFixedPassword->isEnable = d.SavePassword2->value != 0;
                            d.PDFPassword->isEnable = d.Password2->isEnable =
                                d.UseFixedPassword->isEnable && on(d.UseFixedPassword);
                        }
                    }
            // This comes after the flags above were derived from the earlier value. In
            // updateForSettingCheck the later kPDFSearchable action derives PDFLagOcr and
            // TextOCRMethod again from the reset value.
            if (textTypes(type) && d.PaperLagOcr->value == 9999) d.PDFSearchable->value = 0;
        } else if (f == 7 || f == 8 || f == 9) {
            // Formats 7, 8 and 9 keep their split and OCR settings in objects of their own, so the
            // detail's PDF controls are switched off and only the object of the chosen format is
            // updated.
            off({d.PDFSearchable, d.TextOCRMethod, d.PDFLagOcr, d.FileSplit, d.SplitPageNumber});
            brightnessForFormat(d);
            off({d.SavePassword2, d.Password2, d.UseFixedPassword, d.PDFPassword});
            if (f == 7) {
                const QVWordSettingsObject& w = *d.WordSettings;
                follow({w.WordFileSplit, w.WordFileSetting, w.WordLagOcr, w.WordKeepLines,
                        w.WordKeepTextColor, w.WordHighLightError, w.WordKeepImages});
                dependent(w.WordSplitPageNumber, on(w.WordFileSplit));
                dependent(w.WordImageQuality, on(w.WordKeepImages));
            } else if (f == 8) {
                const QVExcelSettingsObject& x = *d.ExcelSettings;
                follow({x.ExcelFileSplit, x.ExcelFileSetting, x.ExcelLagOcr, x.ExcelTableSetting});
                dependent(x.ExcelSplitPageNumber, on(x.ExcelFileSplit));
            } else {
                const QVPowerPointSettingsObject& p = *d.PowerPointSettings;
                follow({p.PPTFileSplit, p.PPTFileSetting, p.PPTLagOcr, p.PPTKeepLines, p.PPTKeepImages});
                dependent(p.PPTSplitPageNumber, on(p.PPTFileSplit));
                dependent(p.PPTImageQuality, on(p.PPTKeepImages));
            }
        } else {
            // The remaining formats, 2 among them, have neither PDF options nor a settings object
            // here, so every control that depends on the format goes off.
            off({d.PDFSearchable, d.TextOCRMethod, d.PDFLagOcr, d.FileSplit, d.SplitPageNumber,
                 d.BWBrightnessSetting, d.MMR2, d.SavePassword2, d.Password2, d.UseFixedPassword,
                 d.PDFPassword});
        }
        return 0;
    }
    case ID::kResolutions: {
        const bool highest = d.Resolutions->value == 4;
        // Outside models 51 and 52 the long page setting plays no part: resolution 4 gives 28 and
        // the others give 0.
        if (!deviceType || (*deviceType != 51 && *deviceType != 52)) return highest ? 28 : 0;
        if (!o) return 0;
        const ControlPtr& longPage = o->LongPageSizeScan;
        const qint64 cs = o->ContinueScan->value;
        bool manual = false;
        // With DocType 0 the details of all types count together, not just d. One detail at
        // resolution 4 with ContinueScan 2 makes manual true; two such details make it false, and
        // then only LongPageSizeScan can lead to 43.
        if (o->DocType->value == 0) {
            const auto count = std::count_if(o->DocDetails.begin(), o->DocDetails.end(),
                                             [](const auto& x) { return x->Resolutions->value == 4; });
            manual = count <= 1 && cs == 2;
            if (count >= 1)
                follow({longPage});
            else
                dependent(longPage, cs == 0 || cs == 1);
        } else {
            manual = cs == 2;
            if (highest)
                follow({longPage});
            else
                dependent(longPage, cs == 0 || cs == 1);
        }
        // The enable flag of the long page control has been brought up to date by now, even when
        // there is no code to return for this detail.
        if (!highest) return 0;
        // The condition groups as (on or manual), so either one selects 43 and 28 remains for
        // neither.
        return on(longPage) || manual ? 43 : 28;
    }
    case ID::kBWBrightnessSetting:
        d.MMR2->isEnable = on(d.BWBrightnessSetting) && d.BWBrightnessSetting->canSave;
        return 0;
    case ID::kFileSplit:
        dependent(d.SplitPageNumber, on(d.FileSplit));
        return 0;
    case ID::kFileNamingMethod: {
        switch (d.FileNamingMethod->value) {
        case 1:
            // Each naming method turns off the controls of the other methods before it restores
            // its own, so the order in which the user tries the methods leaves no trace in the
            // flags.
            off({d.TypFNUseDate, d.TypFNUseItem, d.FileNameHead, d.FileIndexDigits, d.UseFileIndexDigits});
            follow({d.TypFNDateFormat, d.TypFNUseTime});
            // TypFNDateFormatUI presents TypFNDateFormat and TypFNUseTime as one choice, and it
            // takes its enable flag from the canSave of the date format.
            d.TypFNDateFormatUI->isEnable = d.TypFNDateFormat->canSave;
            break;
        case 2:
            off({d.TypFNUseDate, d.TypFNUseItem, d.TypFNDateFormat, d.TypFNUseTime, d.TypFNDateFormatUI});
            follow({d.FileNameHead, d.UseFileIndexDigits});
            dependent(d.FileIndexDigits, on(d.UseFileIndexDigits));
            break;
        case 0:
            d.TypFNUseDate->isEnable = d.FileNamingMethod->canSave;
            d.TypFNUseItem->isEnable = true;
            off({d.FileNameHead, d.FileIndexDigits, d.UseFileIndexDigits});
            follow({d.TypFNDateFormat});
            dependent(d.TypFNUseTime, isScanDateBeUsed(d));
            d.TypFNDateFormatUI->isEnable = d.TypFNDateFormat->canSave;
            // With canSave true, a disabled TypFNUseTime can only mean that the scan date is not
            // in use. The time is then cleared and the combined format computed again, since it
            // would otherwise still describe a name with a time. A control that cannot be saved
            // keeps its value.
            if (!d.TypFNUseTime->isEnable && d.TypFNUseTime->canSave) {
                d.TypFNUseTime->value = 0;
                d.TypFNDateFormatUI->value =
                    getDateFormatForUI(d.TypFNUseTime->value, d.TypFNDateFormat->value);
            }
            // Naming method 0 does not keep 9999. The replacements, 1000 for type 3 and 99 for the
            // others, are values that isLangPackageInstalled accepts without an installed package.
            if (d.PaperLagOcr->value == 9999) d.PaperLagOcr->value = type == 3 ? 1000 : 99;
            break;
        default:
            break;
        }
        // Must come last, because that action picks the format list from the TypFNUseTime flag set
        // above. It calls no further action, so the nesting ends there.
        updateForControlAction(ID::kTypFNUseTime, d, std::nullopt, destinationType, type, nullptr, 0);
        return 0;
    }
    case ID::kTypFNUseDate:
        dependent(d.TypFNUseTime, on(d.TypFNUseDate));
        if (!d.TypFNUseTime->isEnable && d.TypFNUseTime->canSave) {
            d.TypFNUseTime->value = 0;
            d.TypFNDateFormatUI->value = getDateFormatForUI(d.TypFNUseTime->value, d.TypFNDateFormat->value);
        }
        updateForControlAction(ID::kTypFNUseTime, d, std::nullopt, destinationType, type, nullptr, 0);
        return 0;
    case ID::kTypFNUseTime:
        // The full list has 18 formats. Without a time the entries 3 to 5, 9 to 11 and 15 to 17
        // are left out, which leaves nine.
        d.TypFNDateFormatUI->content =
            d.TypFNUseTime->isEnable ? uiInfos<QVTypFNDateFormatUI>(
                                           80, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})
                                     : uiInfos<QVTypFNDateFormatUI>(80, {0, 1, 2, 6, 7, 8, 12, 13, 14});
        return 0;
    case ID::kPDFSearchable:
        // Undo switching search on while the language is 9999. The two lines below then see 0 and
        // disable the language and the OCR method.
        if (textTypes(type) && d.PaperLagOcr->value == 9999 && on(d.PDFSearchable))
            d.PDFSearchable->value = 0;
        d.PDFLagOcr->isEnable = on(d.PDFSearchable) && d.PDFSearchable->isEnable;
        dependent(d.TextOCRMethod, o && on(o->UseAISettings) && on(d.PDFSearchable) &&
                                       (d.FileFormat->value == 1 || d.FileFormat->value == 3));
        return 0;
    case ID::kButtonDefination: {
        // deviceType is compared as an optional, so an empty one is simply not equal to 19 and the
        // automatic rotation stays.
        const bool withoutAuto = destinationType == 4 && deviceType == 19;
        // The value -1 means that the automatic entry keeps the identifier of its list.
        const qint64 autoID = type == 4 ? rawValue(ID::kMukiHoseiForPhoto) : -1;
        // Every rotation in the enumeration's order; the automatic one as the photo's control on photos.
        const auto build = [&](auto sample, qint64 identifier, bool withAuto) {
            using E = decltype(sample);
            QList<UIInfo> list;
            for (const QVEnumCase<E>& c : enumCases<E>()) {
                // Raw value 1 is the automatic rotation. For a photo it gets the photo identifier
                // while the other rotations keep the one passed in.
                const bool isAuto = rawValue(c.value) == 1;
                if (isAuto && !withAuto) continue;
                list.append(toUIInfo(c.value, isAuto && autoID >= 0 ? autoID : identifier));
            }
            return list;
        };
        // On these three models type 2 uses the simplex rotations even when ButtonDefination is 1,
        // a value that selects the duplex list elsewhere.
        const bool simplexCard =
            deviceType && (*deviceType == 30 || *deviceType == 31 || *deviceType == 32) && type == 2;
        if (d.ButtonDefination->value == 1 && simplexCard) {
            QList<UIInfo> list;
            for (const QVEnumCase<QVMukiHoseiForSimplex>& c : enumCases<QVMukiHoseiForSimplex>())
                list.append(toUIInfo(c.value, 65));
            d.MukiHosei->content = list;
        } else if (d.ButtonDefination->value == 1) {
            d.MukiHosei->content = build(QVMukiHoseiForDuplex{}, 32, !withoutAuto);
        } else {
            d.MukiHosei->content = build(QVMukiHoseiForSimplex{}, 65, !withoutAuto);
        }
        return 0;
    }
    case ID::kPaperLagOcr: {
        static const QList<qint64> named{99, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 9999};
        // Only type 1 with naming method 0 is checked. A value outside the list, such as 1000,
        // returns the error code and leaves the control as it is.
        if (type == 1 && d.FileNamingMethod->value == 0 && !named.contains(d.PaperLagOcr->value))
            return rawValue(QVSettingErrorCode::inappropriatePaperLagOcr);
        return 0;
    }
    case ID::kUseFileIndexDigits:
        // The naming method is tested again, so switching this option on cannot enable the digits
        // while a method other than 2 is chosen.
        d.FileIndexDigits->isEnable =
            on(d.UseFileIndexDigits) && d.FileIndexDigits->canSave && d.FileNamingMethod->value == 2;
        return 0;
    case ID::kSavePassword2:
        follow({d.SavePassword2});
        // Three states: 0 closes the password fields, 1 leaves the choice to UseFixedPassword, and
        // other values open all three controls whatever that switch says.
        if (d.SavePassword2->value == 0) {
            off({d.Password2, d.UseFixedPassword, d.PDFPassword});
        } else if (d.SavePassword2->value == 1) {
            d.UseFixedPassword->isEnable = true;
            d.Password2->isEnable = d.PDFPassword->isEnable =
                d.UseFixedPassword->isEnable && on(d.UseFixedPassword);
        } else {
            d.Password2->isEnable = d.UseFixedPassword->isEnable = d.PDFPassword->isEnable = true;
        }
        return 0;
    case ID::kUseFixedPassword:
        d.PDFPassword->isEnable = d.Password2->isEnable = on(d.UseFixedPassword);
        return 0;
    case ID::kWordFileSplit:
        dependent(d.WordSettings->WordSplitPageNumber, on(d.WordSettings->WordFileSplit));
        return 0;
    case ID::kWordKeepImages:
        dependent(d.WordSettings->WordImageQuality, on(d.WordSettings->WordKeepImages));
        return 0;
    case ID::kExcelFileSplit:
        dependent(d.ExcelSettings->ExcelSplitPageNumber, on(d.ExcelSettings->ExcelFileSplit));
        return 0;
    case ID::kPPTFileSplit:
        dependent(d.PowerPointSettings->PPTSplitPageNumber, on(d.PowerPointSettings->PPTFileSplit));
        return 0;
    case ID::kPPTKeepImages:
        dependent(d.PowerPointSettings->PPTImageQuality, on(d.PowerPointSettings->PPTKeepImages));
        return 0;
    default:
        return 0;
    }
}

// Brings one detail into a consistent state by running the actions as if each control had just
// been changed. The form is shared by all details, so its UseAISettings flag is written again on
// each call.
void NSProfileMethods::updateForSettingCheck(QVDisplayModeDetail& d, qint64 deviceType, qint64, qint64,
                                             QVDisplayObject& o, qint64 destination) {
    // The codes returned by the actions are dropped; this pass adjusts controls and reports
    // nothing.
    const auto act = [&](ID id, std::optional<qint64> device, qint64 dest, QVDisplayObject* form) {
        updateForControlAction(id, d, device, dest, d.DocType->value, form, 0);
    };
    act(ID::kDocType, std::nullopt, 0, nullptr);
    act(ID::kFileNamingMethod, std::nullopt, 0, nullptr);
    // The only step that needs the model and the destination, since both affect whether automatic
    // rotation is offered.
    act(ID::kButtonDefination, deviceType, destination, nullptr);
    act(ID::kFileFormat, std::nullopt, 0, &o);
    for (ID id : {ID::kColorMode, ID::kBWBrightnessSetting})
        act(id, std::nullopt, 0, nullptr);
    // Has to follow kFileFormat, which sets the PDFSearchable flag that this action reads for
    // PDFLagOcr.
    act(ID::kPDFSearchable, std::nullopt, 0, &o);
    // The Word, Excel and PowerPoint actions run whatever the file format is, so each detail must
    // own all three settings objects.
    for (ID id : {ID::kFileSplit, ID::kUseFileIndexDigits, ID::kSavePassword2, ID::kUseFixedPassword,
                  ID::kWordFileSplit, ID::kWordKeepImages, ID::kExcelFileSplit, ID::kPPTFileSplit,
                  ID::kPPTKeepImages, ID::kDocumentMode})
        act(id, std::nullopt, 0, nullptr);
}

} // namespace qv::profiles
