/*
 * Keeps a scan settings form consistent after one of its controls changes, by hiding, enabling or
 * refilling the controls that depend on it. The dispatcher picks a branch by control ID; a
 * destination change goes on to a separate routine that first sets lists by device type, then the
 * form-wide controls, then each document detail. A second entry point replaces the whole form from
 * a template and then puts its identity fields back. The branches share no state but the form
 * itself, and they read the values and enabled flags that earlier steps left there, so the order
 * of the steps matters.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/profiles/FixedNames.h"

namespace qv::profiles {

namespace {

using ID = QVControlID;

// canSave is the upper limit: a control that may not be saved stays disabled even when the
// condition holds. Places that write isEnable directly do not apply this limit.
void enableIf(const ControlPtr& c, bool condition) {
    c->isEnable = c->canSave && condition;
}

// A missing device type matches nothing, so each branch guarded by this test is skipped when the
// type is unknown.
bool isType(std::optional<qint64> deviceType, std::initializer_list<qint64> types) {
    if (!deviceType) return false;
    for (qint64 t : types)
        if (*deviceType == t) return true;
    return false;
}

// The page sizes of the normal title set, automatic to Legal.
QList<UIInfo> normalPageSizes() {
    return uiInfos<QVPageSizeCode>(28, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
}

// With withAuto false the case whose raw value is 1 is left out; the simplex and duplex rotation
// enums both rely on that number for their automatic entry.
template <class E> QList<UIInfo> allCases(qint64 identifier, bool withAuto) {
    QList<UIInfo> list;
    for (const QVEnumCase<E>& c : enumCases<E>())
        if (withAuto || rawValue(c.value) != 1) list.append(toUIInfo(c.value, identifier));
    return list;
}

// The resolution, rotation and colour choices of a document detail; the network folder offers
// neither the highest resolution nor the automatic rotation.
void scanChoices(QVDisplayModeDetail& d, bool networkFolder, bool withRotation) {
    // E-scan takes precedence over the network folder. With EScanMode 1 the resolutions are 2 and
    // 3 for either setting of networkFolder; otherwise they are 5, 1, 2, 3, and 4 is added only
    // when networkFolder is false. Only the choice lists are replaced here, not the selected
    // values.
    const bool eScan = d.EScanMode->value == 1;
    d.Resolutions->content = eScan           ? uiInfos<QVResolutions>(29, {2, 3})
                             : networkFolder ? uiInfos<QVResolutions>(29, {5, 1, 2, 3})
                                             : uiInfos<QVResolutions>(29, {5, 1, 2, 3, 4});
    // Without withRotation the rotation list stays as an earlier call left it, which the
    // destination rules use for device type 51.
    if (withRotation)
        d.MukiHosei->content = d.ButtonDefination->value == 2
                                   ? allCases<QVMukiHoseiForSimplex>(65, !networkFolder)
                                   : allCases<QVMukiHoseiForDuplex>(32, !networkFolder);
    d.ColorMode->content = eScan ? uiInfos<QVColorMode>(26, {2, 4}) : uiInfos<QVColorMode>(26, {1, 2, 4, 3});
}

} // namespace

// Works from general to specific: device lists first, then the switch on the destination, then the
// loop over the details. Later steps deliberately overwrite earlier ones, so moving a block
// changes the result.
void NSProfileMethods::updateDestinationRules(QVDisplayObject& o, std::optional<qint64> dt) {
    const bool condorOrHarrier = isType(dt, {19, 51});
    const bool harrier = isType(dt, {51});
    const qint64 dest = o.Destination->value;
    const auto keepOn = [this] {
        UIInfo entry = toUIInfo(QVContinueScanMode::ContinueScan_KeepOn, 16);
        entry.desc = localString(QStringLiteral("IDS_CONTINUE_KEEPONDESCTAMARACK"));
        return entry;
    };

    // This has to come before the switch, because destination 4 disables DocType again and
    // replaces the size list with one that has no custom entry. Reading *dt is valid here since
    // the flag is true only when dt holds 19 or 51.
    if (condorOrHarrier) {
        enableIf(o.DocType, true);
        QList<UIInfo> sizes = normalPageSizes();
        if (const auto custom = getUIInfoOfCustomPagesize(*dt, o)) sizes.append(*custom);
        o.PageSizeCode->content = sizes;
    }

    const auto aiHidden = [&] { return o.DocType->value == 4 || !isShowAIControl(); };
    // Outside destination 0 only device type 51 can show the long page control, and only if
    // getSupportLongPage is not 0.
    const auto longPageAway = [&] {
        o.LongPageSizeScan->isHidden = harrier ? getSupportLongPage() == 0 : true;
    };
    switch (dest) {
    case 0:
        o.Destination->strValue = o.SaveFolder->strValue;
        o.Labels->isHidden = o.NotRegisterToDazu->value == 1;
        updateDisplayAppListForDestinationTypeChange(o);
        o.AutoDataSync->isHidden = true;
        o.PaperTiltCorrection->isHidden = !isType(dt, {51, 52});
        // Hidden is the default, and the device tests below may lift it: type 19 depends on
        // getDeviceIsAE, types 51 and 52 show the control, and other or missing types keep it
        // hidden.
        o.LongPageSizeScan->isHidden = true;
        if (isType(dt, {19}))
            o.LongPageSizeScan->isHidden = getDeviceIsAE() == 0;
        else if (isType(dt, {51, 52}))
            o.LongPageSizeScan->isHidden = false;
        o.UseAISettings->isHidden = aiHidden();
        break;
    case 1:
        o.Destination->strValue = o.SharedFolder->strValue;
        o.Labels->isHidden = false;
        break;
    // The two destinations share their hiding rules. Only 2 copies the service text, while only 3
    // hides the destination controls and moves document types 1 to 4 back to 0.
    case 2:
    case 3:
        if (dest == 2) o.Destination->strValue = o.Service->strValue;
        o.Labels->isHidden = true;
        if (dest == 3) o.Destination->isHidden = o.DestinationUI->isHidden = true;
        o.CSProcessMode->isHidden = true;
        o.MixedPaperSizeScanwithMultifeed->isHidden = o.DocumentUnite->isHidden = true;
        longPageAway();
        o.AutoDataSync->isHidden = o.PaperTiltCorrection->isHidden = true;
        o.UseAISettings->isHidden = aiHidden();
        if (dest == 3 && o.DocType->value >= 1 && o.DocType->value <= 4) o.DocType->value = 0;
        break;
    case 4: {
        // Written directly so that it undoes the enabling done before the switch for device types
        // 19 and 51.
        o.DocType->isEnable = false;
        o.Labels->isHidden = true;
        o.MixedPaperSizeScanwithMultifeed->isHidden = o.DocumentUnite->isHidden = true;
        o.ReduceStraightLine->isHidden = !harrier;
        longPageAway();
        o.AutoDataSync->isHidden = o.PaperTiltCorrection->isHidden = true;
        o.UseAISettings->isHidden = true;
        o.PageSizeCode->content = normalPageSizes();
        // Type 51 needs its own list because its keep-on entry carries a different description;
        // the other devices get the plain entries 0, 1 and 2.
        o.ContinueScan->content =
            harrier ? QList<UIInfo>{toUIInfo(QVContinueScanMode::ContinueScan_Normal, 16), keepOn(),
                                    toUIInfo(QVContinueScanMode::ContinueScan_Manual_Off, 16)}
                    : uiInfos<QVContinueScanMode>(16, {0, 1, 2});
        break;
    }
    default:
        break;
    }

    // The versions are compared as strings, so the result depends on normalizedFirmware giving
    // both sides a comparable form. When it returns nothing, the firmware counts as not new.
    const bool condorFirmwareNew = [&] {
        const auto code = normalizedFirmware(getDeviceFirmwareVersion());
        return code && *code >= QLatin1String(NEW_FIRM_CONDORESCAN_NETWORKFOLDER_VERSION);
    }();
    for (const auto& detail : o.DocDetails) {
        QVDisplayModeDetail& d = *detail;
        const qint64 type = d.DocType->value;
        // These three start hidden in each pass and are shown again only by the branches below, so
        // nothing remains visible from the previous destination.
        d.FileIndexDigits->isHidden = d.UseFileIndexDigits->isHidden = d.PDFLagOcr->isHidden = true;
        if (condorOrHarrier && type == 1) {
            d.PaperLagOcr->isHidden = false;
            enableIf(d.EScanMode, true);
            scanChoices(d, false, true);
        }
        if (dest == 2 || dest == 3) {
            d.PDFLagOcr->isHidden = type == 4;
        } else if (dest == 0) {
            // Value 1 shows the index digit controls. Values 0 and 1 both decide the searchable
            // PDF controls, and any other value leaves those two as they were. For example, value
            // 1 with detail type 4 shows the digits but hides PDFSearchable and TextOCRMethod.
            const qint64 notRegister = o.NotRegisterToDazu->value;
            if (notRegister == 1) d.FileIndexDigits->isHidden = d.UseFileIndexDigits->isHidden = false;
            if (notRegister == 0 || notRegister == 1) {
                d.PDFSearchable->isHidden = type == 4;
                d.TextOCRMethod->isHidden = isShowAIControl() ? d.PDFSearchable->isHidden : true;
            }
        } else if (dest == 4 && type == 1) {
            d.PaperLagOcr->isHidden = true;
            // At destination 4 the searchable PDF switch and its language appear together, and
            // only on device type 51 when getNPSupportSearchPDF returns 1.
            const bool searchable = harrier && getNPSupportSearchPDF() == 1;
            d.PDFSearchable->isHidden = d.PDFLagOcr->isHidden = !searchable;
            d.TextOCRMethod->isHidden = true;
            // The flag is set directly, without looking at canSave. Type 19 depends on the
            // firmware test, and devices other than 19 and 51 keep the state they had.
            if (harrier)
                d.EScanMode->isEnable = true;
            else if (isType(dt, {19}))
                d.EScanMode->isEnable = condorFirmwareNew;
            // Replaces the lists set earlier in this pass for types 19 and 51, removing resolution
            // 4. Type 51 passes false for the rotation, so it keeps the earlier list that still
            // contains the automatic entry; type 19 gets a list without it.
            scanChoices(d, true, !harrier);
        }
        // The four password controls are visible only for destination 0 with file format 1, and
        // are hidden again as soon as either changes and the destination rules run.
        const bool passwords = dest == 0 && d.FileFormat->value == 1;
        for (const ControlPtr& c : {d.SavePassword2, d.Password2, d.UseFixedPassword, d.PDFPassword})
            c->isHidden = !passwords;
    }
}

// Handles one changed control per call and does not call itself for the controls it alters, so a
// branch must update its whole chain of dependants. The device type may be missing, and every path
// ends in the same empty UIError.
UIError NSProfileMethods::updateDisplayObjectForControlAction(QVControlID controlID, QVDisplayObject& o,
                                                              std::optional<qint64> dt) {
    // Shared by two branches, so that switching the setting on works out the second interval by
    // the same rule as changing the mode.
    const auto continueMode = [&] {
        enableIf(o.SecondTimesScanInterval, o.OspreyContinueScanMode->value == 0);
    };
    switch (controlID) {
    case ID::kDestination:
        updateDestinationRules(o, dt);
        break;
    case ID::kOspreyContinueScanMode:
        continueMode();
        break;
    case ID::kOspreyStartScanSetting:
        enableIf(o.FirstTimesScanInterval, o.OspreyStartScanSetting->value == 1);
        break;
    case ID::kOspreyContinueScanSetting:
        // A value of 1 enables the mode, and the interval follows the mode's current value. Any
        // other value disables both, since they have no effect of their own.
        if (o.OspreyContinueScanSetting->value == 1) {
            enableIf(o.OspreyContinueScanMode, true);
            continueMode();
        } else {
            o.OspreyContinueScanMode->isEnable = o.SecondTimesScanInterval->isEnable = false;
        }
        break;
    case ID::kContinueScan: {
        const qint64 cs = o.ContinueScan->value;
        // Setting, mode and interval form a chain in which each step reads the flag just written
        // by the one before, so the order must stay. With ContinueScan 1, setting 1 and mode 0 all
        // three are enabled if canSave allows it; with ContinueScan 0 the setting goes off and
        // takes the other two with it.
        enableIf(o.OspreyContinueScanSetting, cs == 1);
        enableIf(o.OspreyContinueScanMode,
                 o.OspreyContinueScanSetting->isEnable && o.OspreyContinueScanSetting->value == 1);
        enableIf(o.SecondTimesScanInterval,
                 o.OspreyContinueScanMode->isEnable && o.OspreyContinueScanMode->value == 0);
        const ControlPtr& longPage = o.LongPageSizeScan;
        if (isType(dt, {51, 52})) {
            longPage->isHidden = o.Destination->value == 0 ? false : getSupportLongPage() == 0;
            const bool normal = cs == 0 || cs == 1;
            // Document type 0 looks for resolution 4 in any detail, while another type checks only
            // its own detail and changes nothing if there is none. Modes 0 and 1 enable the
            // control regardless, so the resolution only counts for the remaining modes.
            if (o.DocType->value == 0) {
                const bool highest = std::any_of(o.DocDetails.begin(), o.DocDetails.end(),
                                                 [](const auto& d) { return d->Resolutions->value == 4; });
                enableIf(longPage, highest || normal);
            } else if (const auto d = rules::detailOf(o, o.DocType->value)) {
                enableIf(longPage, d->Resolutions->value == 4 || normal);
            }
        } else if (getDeviceIsAE() == 1 && o.Destination->value == 0) {
            longPage->isHidden = cs == 2;
        } else {
            longPage->isHidden = true;
        }
        break;
    }
    case ID::kDocType:
        if (o.Destination->value == 4)
            o.UseAISettings->isHidden = true;
        else
            o.UseAISettings->isHidden = o.DocType->value == 4 || !isShowAIControl();
        break;
    case ID::kPageSizeCode: {
        const qint64 size = o.PageSizeCode->value;
        enableIf(o.DocumentUnite, size == 0);
        // For paper type 1, cropping and correction need size 0 or 10, and correction also needs
        // e-scan to be off. Other paper types are left alone here because the paper type branch
        // sets them.
        if (o.PaperType->value == 1) {
            if (size == 0 || size == 10) {
                enableIf(o.PreCorrection, !isEscanMode(o));
                enableIf(o.Multicrop, true);
            } else {
                o.PreCorrection->isEnable = o.Multicrop->isEnable = false;
            }
        }
        enableIf(o.PaperTiltCorrection, size != 0);
        if (isType(dt, {51})) {
            UIInfo keepOn = toUIInfo(QVContinueScanMode::ContinueScan_KeepOn, 16);
            keepOn.desc = localString(QStringLiteral("IDS_CONTINUE_KEEPONDESCTAMARACK"));
            // Starts with the two entries common to all destinations. Destination 0 with size 0
            // ends up with four entries, the same destination with size 5 has three because
            // Manual_On is missing, destination 4 has three for any size, and destination 1 keeps
            // just these two.
            QList<UIInfo> list{toUIInfo(QVContinueScanMode::ContinueScan_Normal, 16), keepOn};
            const qint64 dest = o.Destination->value;
            if (dest == 0 || dest == 2 || dest == 3) {
                list.append(toUIInfo(QVContinueScanMode::ContinueScan_Manual_Off, 16));
                if (size == 0) list.append(toUIInfo(QVContinueScanMode::ContinueScan_Manual_On, 16));
            } else if (dest == 4) {
                list.append(toUIInfo(QVContinueScanMode::ContinueScan_Manual_Off, 16));
            }
            o.ContinueScan->content = list;
        }
        break;
    }
    case ID::kPaperType: {
        const bool eScan = isEscanMode(o);
        // Every value other than 0 and 1 is treated as 2, so an unexpected paper type gets the
        // short size list and no cropping.
        const qint64 paper = o.PaperType->value == 0 || o.PaperType->value == 1 ? o.PaperType->value : 2;
        const bool automaticSize = o.PageSizeCode->value == 0 || o.PageSizeCode->value == 10;
        const QList<UIInfo> shortList = uiInfos<QVPageSizeCode>(64, {0, 10});
        if (paper == 0) {
            enableIf(o.BookDivideType, true);
            enableIf(o.Multicrop, true);
            o.PreCorrection->isEnable = o.CustomPagesize->isEnable = false;
            o.PageSizeCode->content = shortList;
        } else if (paper == 1) {
            o.BookDivideType->isEnable = false;
            enableIf(o.Multicrop, automaticSize);
            enableIf(o.PreCorrection, automaticSize && !eScan);
            // Follows the canSave of the page size control, not its own. Paper type 1 is the only
            // one that can enable the custom size.
            o.CustomPagesize->isEnable = o.PageSizeCode->canSave;
            QList<UIInfo> sizes = uiInfos<QVPageSizeCode>(64, {0, 10, 11, 1, 2, 3, 12, 4, 5, 6, 7, 8, 13, 9});
            if (const auto custom = getUIInfoOfCustomPagesize(40, o)) sizes.append(*custom);
            o.PageSizeCode->content = sizes;
        } else {
            enableIf(o.BookDivideType, true);
            o.Multicrop->isEnable = o.CustomPagesize->isEnable = false;
            enableIf(o.PreCorrection, !eScan);
            o.PageSizeCode->content = shortList;
        }
        for (const auto& d : o.DocDetails)
            enableIf(d->MukiHosei, paper != 2);
        // The list was just replaced, so the selected size may no longer be in it. Going from
        // paper type 1 with size 5 to paper type 0 leaves only 0 and 10, and the size becomes 0,
        // which both lists contain. A control without choices is reset too.
        const auto values = rules::choiceValues(*o.PageSizeCode);
        if (!values || !values->contains(o.PageSizeCode->value)) o.PageSizeCode->value = 0;
        break;
    }
    case ID::kDarkMode: {
        // A dark mode control that is disabled counts as off even if its value is 1. Once it is
        // off, the two dependants return only for details whose EScanMode is not 1.
        const bool dark = o.DarkMode->value == 1 && o.DarkMode->isEnable;
        for (const auto& d : o.DocDetails)
            for (const ControlPtr& c : {d->DocumentMode, d->ReduceBleedThrough})
                if (dark)
                    c->isEnable = false;
                else
                    enableIf(c, d->EScanMode->value != 1);
        break;
    }
    case ID::kContentsCorrectionSetting:
        enableIf(o.ContentsCorrectionType, o.ContentsCorrectionSetting->value == 1);
        break;
    case ID::kFixedPositionUnite:
        // The switch decides alone, whatever the application fixed.
        o.DocumentUnitePosition->isEnable = o.FixedPositionUnite->value == 1;
        break;
    case ID::kUseAISettings: {
        // Without the AI control the form keeps its languages and resolutions untouched.
        if (!isShowAIControl()) break;
        const bool ai = o.UseAISettings->value != 0;
        const qint64 dest = o.Destination->value;
        const QList<UIInfo> all = m_env.cloudOCRLanguages();
        for (const auto& detail : o.DocDetails) {
            QVDisplayModeDetail& d = *detail;
            const qint64 type = d.DocType->value;
            if (type == 4) continue;
            const qint64 f = d.FileFormat->value;
            // Needs AI, searchable PDF and file format 1 or 3 together; losing any one of them
            // disables the method.
            enableIf(d.TextOCRMethod, ai && d.PDFSearchable->value == 1 && (f == 1 || f == 3));
            // Resolution 4 is offered only when e-scan and AI are both off and the destination is
            // 0.
            d.Resolutions->content = d.EScanMode->value == 1 ? uiInfos<QVResolutions>(29, {2, 3})
                                     : ai || dest != 0       ? uiInfos<QVResolutions>(29, {5, 1, 2, 3})
                                                             : uiInfos<QVResolutions>(29, {5, 1, 2, 3, 4});
            if (dest == 2 || dest == 3) {
                // With AI on, the list shrinks to a single automatic entry, taken from the receipt
                // enum for type 3. With AI off, types 2 and 3 have their own cloud lists and the
                // rest share the full one.
                if (ai)
                    d.PaperLagOcr->content =
                        type == 3
                            ? QList<UIInfo>{toUIInfo(QVOCRLagsForReceipt::AUTO, rawValue(ID::kPaperLagOcr))}
                            : QList<UIInfo>{toUIInfo(QVOCRLagValues::OCR_Auto, rawValue(ID::kPaperLagOcr))};
                else
                    d.PaperLagOcr->content = type == 2   ? m_env.cloudCardOCRLanguages()
                                             : type == 3 ? m_env.cloudReceiptOCRLanguages()
                                                         : all;
                d.PDFLagOcr->content =
                    !ai || d.TextOCRMethod->value == 3
                        ? all
                        : QList<UIInfo>{toUIInfo(QVOCRLagValues::OCR_Auto, rawValue(ID::kPDFLagOcr))};
                d.PDFLagOcr->isEnable = f != 2 && d.PDFSearchable->value == 1;
            } else if (dest == 0 && !ai) {
                // Uses the local languages filtered by document type. With AI on at destination 0
                // the paper language list is not changed.
                d.PaperLagOcr->content = setUIInfoOfLagOcrListByDocType(type, uiInfoOfAllOcrLags());
            }
        }
        break;
    }
    default:
        break;
    }
    return {};
}

// Rebuilds the form from a template of destination 0 and then applies defaults for detail type 1.
// Both early returns come before the first write, so a missing template list or identity field
// leaves the form unchanged.
void NSProfileMethods::viewRefreshForDestinationChangeForNP(QVDisplayObject& o, qint64 deviceType) {
    const auto groups = m_env.templateGroups();
    if (!groups) return;
    // Copies are taken because the assignment from the template overwrites the whole form,
    // including these four fields.
    const auto id = o.ProfileID->strValue, icon = o.ProfileIcon->strValue, name = o.SettingName->strValue,
               explanation = o.Explanation->strValue;
    if (!id || !icon || !name || !explanation) return;
    for (const QVTemplateType& group : *groups) {
        // Only the first group of type 0 is searched, and in it the first template with
        // destination 0 wins. If there is none, the current form stays and still receives the
        // defaults below.
        if (group.type != 0) continue;
        for (const QVTemplate& t : group.Templates)
            if (t.Profile.Destination == 0) {
                o = *template2DisplayObject(deviceType, t, -1);
                break;
            }
        break;
    }
    const qint64 region = m_env.dateFormatRegionCode();
    const QString untitled = localString(QStringLiteral("IDS_FILENAMEHEAD_UNTITLED"));
    for (const auto& detail : o.DocDetails) {
        QVDisplayModeDetail& d = *detail;
        if (d.DocType->value == 1) {
            d.EScanMode->value = 0;
            d.Resolutions->value = 5;
            d.FileNamingMethod->value = 1;
            d.TypFNUseTime->value = 1;
            // Region 1 gives format 3, region 2 gives 6 and any other region 0. The UI value on
            // the next line is derived from this one, so it must be set first.
            d.TypFNDateFormat->value = region == 1 ? 3 : region == 2 ? 6 : 0;
            d.TypFNDateFormatUI->value = getDateFormatForUI(d.TypFNUseTime->value, d.TypFNDateFormat->value);
            // Only the untouched default name has its spaces turned into underscores; a different
            // name is kept as it is.
            if (d.FileNameHead->strValue == untitled)
                d.FileNameHead->strValue = QString(untitled).replace(QLatin1Char(' '), QLatin1Char('_'));
            updateForControlAction(ID::kFileNamingMethod, d, std::nullopt, 4, 1, nullptr, 0);
            // Value 1 is the automatic rotation, which the destination rules still offer to type
            // 51 at destination 4 but not to type 19.
            if (d.ButtonDefination->value == 1 || d.ButtonDefination->value == 2)
                d.MukiHosei->value = deviceType == 51 ? 1 : 0;
            d.PDFLagOcr->value = getDefaultSearchPDFLagOCRForNP();
            if (deviceType == 51 || deviceType == 52) {
                d.DocumentMode->value = 0;
                d.DocModeValue->value = 1;
            }
        }
        d.FileFormat->content = uiInfos<QVFileFormat>(27, {1, 2});
        d.PDFLagOcr->content = m_env.cloudOCRLanguages();
    }
    o.ProfileID->strValue = id;
    o.ProfileIcon->strValue = icon;
    o.Explanation->strValue = explanation;
    o.SettingName->strValue = name;
}

} // namespace qv::profiles
