/*
 * Keeps a profile's display object consistent when its selected application changes or drops out
 * of the offered list. updateForAppChange is the centre: it finds the new entry, undoes the locks
 * an extension application of type 2 or 3 left, then merges the new extension's settings or checks
 * document type, file format and destination. updateAppList calls it when a rebuilt list no longer
 * holds the selection. The shared state is the controls of QVDisplayObject, where a false canSave
 * marks a locked control. Old and new entries must be looked up before ApplicationID->content is
 * replaced.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/profiles/Lookups.h"

namespace qv::profiles {

namespace {

const DisplayAppList* appList(const QVDisplayObject& o) {
    return std::get_if<DisplayAppList>(&o.ApplicationID->content);
}

QSharedPointer<QVDisplayAppObject> entryOf(const DisplayAppList& list, qint64 command) {
    return find(list, QString::number(command));
}

// Supplies the document type name for error texts. Zero and other values outside 1 to 4 get the
// automatic type's name, so callers can pass DocType as it is.
QString docTypeShortName(qint64 docType, const NSProfileMethods& e) {
    switch (docType) {
    case 1:
        return e.localString(QStringLiteral("IDS_DOCTYPE_DOCUMENT_SIMPLE"));
    case 2:
        return e.localString(QStringLiteral("IDS_DOCTYPE_BUSINESSCARD_SIMPLE"));
    case 3:
        return e.localString(QStringLiteral("IDS_DOCTYPE_RECEIPT_SIMPLE"));
    case 4:
        return e.localString(QStringLiteral("IDS_DOCTYPE_PHOTO_SIMPLE"));
    default:
        return e.localString(QStringLiteral("IDS_DOCTYPE_AUTO_SIMPLE"));
    }
}

// Clears the flag in place, so choices hidden in the scan settings appear again. Content that is
// not a UIInfo list is left alone.
void showEveryChoice(const ControlPtr& c) {
    if (auto* list = std::get_if<QList<UIInfo>>(&c->content))
        for (UIInfo& entry : *list)
            entry.isHiddenForScanSetting = false;
}

// Gives a locked control back: editable again, with `value`.
bool unlock(const ControlPtr& c, qint64 value) {
    // A control that is still editable keeps its value, which may be the user's own choice. The
    // false result also lets callers skip follow-up steps such as showing the choices again.
    if (c->canSave) return false;
    c->canSave = true;
    c->isEnable = true;
    c->value = value;
    return true;
}

void setFileFormatChoices(QVDisplayModeDetail& d, std::initializer_list<qint64> values) {
    // Replaces the choices but not the selected value, so callers run the kFileFormat control
    // action afterwards to bring the detail in line.
    d.FileFormat->content = uiInfos<QVFileFormat>(27, values);
    d.FileFormat->isEnable = true;
}

} // namespace

bool NSProfileMethods::isEscanMode(const QVDisplayObject& o) {
    if (o.DocType->value != 0) {
        // With a definite document type, just the detail that detailOf returns decides, and a null
        // one means false.
        const auto d = rules::detailOf(o, o.DocType->value);
        return d && d->EScanMode->value == 1;
    }
    // DocType 0 does not single out one detail, so one detail with EScanMode 1 is enough to make
    // the whole object count as e-scan.
    return std::any_of(o.DocDetails.begin(), o.DocDetails.end(),
                       [](const auto& d) { return d->EScanMode->value == 1; });
}

bool NSProfileMethods::isNeedUpdateProgram(const std::optional<QVariantMap>& appSettings) {
    constexpr qint64 kSupportedIFVersion = 10;
    // Missing settings ask for no update: with the constant at 10 the comparison 10 <= 0 is false.
    if (!appSettings) return kSupportedIFVersion <= 0;
    const QVariant info = appSettings->value(QStringLiteral("Info"));
    const QVariant version = info.toMap().value(QStringLiteral("IFVersion"));
    // toMap gives an empty map for other types, so a missing version ends up invalid and fails
    // canConvert. Strings need their own test because QVariant can convert them to numbers. A
    // numeric 11 therefore yields true, while 10 or the text "11" yields false.
    if (info.typeId() != QMetaType::QVariantMap || !version.canConvert<qint64>() ||
        version.typeId() == QMetaType::QString)
        return false;
    return version.toLongLong() > kSupportedIFVersion;
}

UIError NSProfileMethods::applicationIDValueCheckandSet(QVDisplayObject& o, bool bEScanMode, qint64) {
    // The list depends on the object's current document type, file format and e-scan mode, so it
    // is rebuilt first and the selection is then judged against the new list. A selection that is
    // still present keeps its ID and just has its name refreshed.
    const DisplayAppList list =
        getDisplayAppList(o.DocType->value, getfileFormatOfCurDocDetail(o), bEScanMode,
                          o.ApplicationID->value, o.NotRegisterToDazu->value);
    o.ApplicationID->content = list;
    if (const auto app = entryOf(list, o.ApplicationID->value)) {
        o.ApplicationID->strValue = app->ApplicationName;
        return {};
    }
    // The error text takes the rejected application's name from strValue, so it has to be built
    // before the lines below overwrite that name with the one for no application.
    UIError error{rawValue(QVSettingErrorCode::invalidAppForUnsupportDocType),
                  {docTypeShortName(o.DocType->value, *this), o.ApplicationID->strValue.value_or(QString())}};
    o.ApplicationID->value = 0;
    o.ApplicationID->strValue = localString(QStringLiteral("IDS_APPLICATIONNONE"));
    return error;
}

qint64 NSProfileMethods::updateAppList(qint64 deviceType, QVDisplayObject& o, const QVProfile& profileInfo) {
    QSharedPointer<QVDisplayAppObject> old;
    // Fetch the old entry while the old list is still in place. The shared pointer keeps it alive
    // after the list is replaced, and updateForAppChange needs its type to decide whether
    // extension locks must be undone.
    if (const auto* current = appList(o)) old = entryOf(*current, o.ApplicationID->value);
    const DisplayAppList list =
        getDisplayAppList(o.DocType->value, getfileFormatOfCurDocDetail(o), isEscanMode(o),
                          o.ApplicationID->value, o.NotRegisterToDazu->value);
    o.ApplicationID->content = list;
    if (const auto app = entryOf(list, o.ApplicationID->value)) {
        o.ApplicationID->strValue = app->ApplicationName;
        return 0;
    }
    o.ApplicationID->value = 0;
    o.ApplicationID->strValue = localString(QStringLiteral("IDS_APPLICATIONNONE"));
    // The selection is already 0 here, so the call handles a change from the old entry to no
    // application. Its own UIError is not passed on; the caller gets invalidApp.
    updateForAppChange(old, o, profileInfo, deviceType);
    return rawValue(QVSettingErrorCode::invalidApp);
}

UIError NSProfileMethods::updateForAppChange(const QSharedPointer<QVDisplayAppObject>& oldApp,
                                             QVDisplayObject& o, const QVProfile& profileInfo,
                                             qint64 deviceType) {
    QSharedPointer<QVDisplayAppObject> app;
    // Look up the new entry before the restore below, which can put the profile's own
    // ApplicationID back and replace the list. Afterwards the user's new choice could no longer be
    // found through the control.
    if (const auto* current = appList(o)) app = entryOf(*current, o.ApplicationID->value);
    // Settings taken over by an extension stay locked until they are given back. Without this step
    // the next application would inherit controls the user cannot edit.
    if (oldApp && (oldApp->ApplicationType == 2 || oldApp->ApplicationType == 3))
        RestoreForExtAppChange(o, profileInfo, deviceType);
    // Built after the restore, because that may change the document type, file format and e-scan
    // mode that decide which applications are offered.
    const DisplayAppList list =
        getDisplayAppList(o.DocType->value, getfileFormatOfCurDocDetail(o), isEscanMode(o),
                          o.ApplicationID->value, o.NotRegisterToDazu->value);
    UIError result;
    // These steps read ApplicationID->value, so they must run once the final selection has been
    // written. The main path therefore calls them at the very end.
    const auto followUp = [&] {
        updateFileFormatByApp(o);
        updateDestinationForActionPickerClassic(o, deviceType);
        updatePDFPasswordByApp(o);
        updatePDFSearchAbleByApp(o, deviceType);
    };
    if (!app) {
        followUp();
        return result;
    }
    const qint64 type = app->ApplicationType;
    const bool quickMenu = app->ApplicationCommand == ApplicationCommand_QM ||
                           app->ApplicationCommand == ApplicationCommand_NewQM;
    const bool installed = bool(m_env.applicationAt(app->ApplicationLocation));
    // Quick menu commands and types 2, 3 and 4 need a program at their location. If none is found,
    // the selection falls back to 0 and the method leaves before the merge and the follow-up
    // steps. Other types skip this test.
    if (((quickMenu || type == 2 || type == 3 || type == 4) && !installed)) {
        o.ApplicationID->value = 0;
        o.ApplicationID->strValue = localString(QStringLiteral("IDS_APPLICATIONNONE"));
        o.ApplicationID->content = list;
        return UIError{rawValue(QVSettingErrorCode::invalidApp), {}};
    }
    if (type == 3) {
        const auto stored = find(getDisplayAppObjects(), QString::number(app->ApplicationCommand));
        // A too new interface version does not stop the change. With IFVersion 11 the code becomes
        // upperSDKAppError, the merge below still runs, and the code is returned with its result.
        if (stored && stored->ApplicationType == 3)
            if (const auto settings = getExtAppSettingByBundleID(stored->ApplicationBundle))
                result.errCode =
                    isNeedUpdateProgram(settings) ? rawValue(QVSettingErrorCode::upperSDKAppError) : 0;
    }
    if (type == 2 || type == 3) {
        // profile2DisplayObject below refills the details from the merged profile.
        // UseFixedPassword, keyed by document type, and the PDFSearchable value of type 2 are kept
        // here and written back afterwards, so the extension cannot change them.
        QMap<qint64, qint64> fixedPassword;
        for (const auto& d : o.DocDetails)
            fixedPassword.insert(d->DocType->value, d->UseFixedPassword->value);
        const auto card = rules::detailOf(o, 2);
        // The value counts just when the returned detail really is of type 2; otherwise 0 is kept.
        const qint64 cardSearchable = card && card->DocType->value == 2 ? card->PDFSearchable->value : 0;
        const auto settings = getExtAppSettingByBundleID(app->ApplicationBundle);
        if (!settings) return result;
        const bool english = !eScanModeSupportCheck(deviceType);
        const auto merged =
            m_env.mergeAppProfile(profileInfo.toDict(), *settings, deviceType, getDeviceIsAE(), english);
        const QVariant data = merged ? merged->value(QStringLiteral("ProfileData")) : QVariant();
        if (data.typeId() != QMetaType::QVariantMap) return result;
        const QVariant used = merged->value(QStringLiteral("UsedKeys"));
        // UsedKeys tells which settings the extension takes over. RestoreForExtAppChange later
        // goes by the canSave flags to find what it must give back.
        if (used.typeId() == QMetaType::QVariantMap) o.updateCanSave(used.toMap());
        QVProfile p = QVProfile().load(data.toMap());
        // The merged data may carry a different ApplicationID, so the chosen command is put in
        // before the profile is written to the display object.
        p.ApplicationID = app->ApplicationCommand;
        profile2DisplayObject(deviceType, p, o, true, profileInfo, false, false);
        for (const auto& d : o.DocDetails) {
            if (const auto it = fixedPassword.constFind(d->DocType->value); it != fixedPassword.cend())
                d->UseFixedPassword->value = it.value();
            if (d->DocType->value == 2) d->PDFSearchable->value = cardSearchable;
        }
        return UIError{result.errCode, {}};
    }
    // The new entry is not offered for the current settings, so the first reason that fits is
    // reported: document type, then file format, then destination. SupportFormat 4 with DocType 1
    // gives the document type error; SupportFormat 2 with file format 1 gives the file format
    // error naming PDF.
    if (!entryOf(list, app->ApplicationCommand)) {
        const QString name = app->ApplicationName;
        if (o.DocType->value != 2 && app->SupportFormat >= 3 && app->SupportFormat <= 5)
            return UIError{rawValue(QVSettingErrorCode::invalidAppForUnsupportDocType),
                           {docTypeShortName(o.DocType->value, *this), name}};
        const qint64 f = getfileFormatOfCurDocDetail(o);
        if (app->SupportFormat == 2 && (f == 0 || f == 1))
            return UIError{rawValue(QVSettingErrorCode::invalidAppForUnsupportFileFormat),
                           {localString(QStringLiteral("IDS_FORMAT_PDF")), name}};
        if (app->SupportFormat == 1 && (f == 0 || f == 2))
            return UIError{rawValue(QVSettingErrorCode::invalidAppForUnsupportFileFormat),
                           {localString(QStringLiteral("IDS_FORMAT_JPEG")), name}};
        // Equal IDs mean the selection stands, so there is nothing to report. They differ when the
        // restore has put the profile's own application back after app was looked up.
        if (app->ApplicationCommand == o.ApplicationID->value) return {};
        if (o.ApplicationID->value == 0) o.DestinationUI->isEnable = true;
        return UIError{
            rawValue(QVSettingErrorCode::invalidAppForDestinationType),
            {localString(o.NotRegisterToDazu->value == 1 ? QStringLiteral("IDS_DESTINATION_FOLDER")
                                                         : QStringLiteral("IDS_DESTINATION_REGISTERTOHOME")),
             name}};
    }
    // Write the selection before followUp, whose steps decide by the new ID.
    o.ApplicationID->value = app->ApplicationCommand;
    o.ApplicationID->strValue = app->ApplicationName;
    o.ApplicationID->content = list;
    followUp();
    return UIError{result.errCode, {}};
}

void NSProfileMethods::RestoreForExtAppChange(QVDisplayObject& o, const QVProfile& p, qint64 deviceType) {
    // Gives locked controls the values of the stored profile p and leaves editable ones alone. The
    // top-level controls come first, then the details, and last the checks that depend on both.
    unlock(o.ApplicationID, p.ApplicationID);
    unlock(o.NotRegisterToDazu, p.NotRegisterToDazu);
    if (unlock(o.Destination, p.Destination)) o.DestinationUI->isEnable = true;
    // Just the lock is lifted here; the folder held in strValue stays as it is.
    if (!o.SaveFolder->canSave) o.SaveFolder->canSave = o.SaveFolder->isEnable = true;
    const std::pair<ControlPtr, qint64> plain[] = {
        {o.OspreyStartScanSetting, p.OspreyStartScanSetting},
        {o.FirstTimesScanInterval, p.FirstTimesScanInterval},
        {o.OspreyContinueScanSetting, p.OspreyContinueScanSetting},
        {o.OspreyContinueScanMode, p.OspreyContinueScanMode},
        {o.SecondTimesScanInterval, p.SecondTimesScanInterval},
        {o.PaperType, p.PaperType},
        {o.BookDivideType, p.BookDivideType},
        {o.PreCorrection, p.PreCorrection},
        {o.Multicrop, p.Multicrop},
        {o.CheckGlazePaper, p.CheckGlazePaper},
        {o.HighQualityImage, p.HighQualityImage},
        {o.DarkMode, p.DarkMode},
        {o.ContentsCorrectionSetting, p.ContentsCorrectionSetting},
        {o.ContentsCorrectionType, p.ContentsCorrectionType},
    };
    for (const auto& [c, v] : plain)
        unlock(c, v);
    // Restoring the value is not enough for controls with a list of choices: entries hidden in the
    // meantime must be selectable again too.
    if (unlock(o.ContinueScan, p.ContinueScan)) showEveryChoice(o.ContinueScan);
    if (unlock(o.ContinueScanForReturnPath, p.ContinueScanForReturnPath))
        showEveryChoice(o.ContinueScanForReturnPath);
    const std::pair<ControlPtr, qint64> more[] = {
        {o.AutoScan, p.AutoScan},
        {o.RPP, p.RPP},
        {o.MixedPaperSizeScanwithMultifeed, p.MixedPaperSizeScanwithMultifeed},
        {o.CSProcessMode, p.CSProcessMode},
        {o.CSPageSizeCode, p.CSPageSizeCode},
        {o.CSSepaPageSizeCode, p.CSSepaPageSizeCode},
        {o.DocType, p.DocType},
        {o.PageSizeCode, p.PageSizeCode},
        {o.DocumentUnite, p.DocumentUnite},
        {o.ReduceStraightLine, p.ReduceStraightLine},
        {o.LongPageSizeScan, p.LongPageSizeScan},
        {o.AutoDataSync, p.AutoDataSync},
        {o.PaperTiltCorrection, p.PaperTiltCorrection},
        {o.FixedPositionUnite, p.FixedPositionUnite},
    };
    for (const auto& [c, v] : more)
        unlock(c, v);
    if (unlock(o.DocumentUnitePosition, p.DocumentUnitePosition))
        o.DocumentUnitePosition->isEnable = p.FixedPositionUnite == 1;
    unlock(o.UseAISettings, p.UseAISettings);

    const bool eScan = eScanModeSupportCheck(deviceType);
    for (const auto& detail : o.DocDetails) {
        QVDisplayModeDetail& d = *detail;
        // Details and configs are matched by the document type number in text form. A detail
        // without a config has no values to return to and keeps its locks.
        const auto config = findConfig(p.Configs, QString::number(d.DocType->value));
        if (!config) continue;
        const QVConfig& c = *config;
        unlock(d.PaperLagOcr, c.PaperLagOcr);
        if (!d.EScanMode->canSave) {
            d.EScanMode->canSave = d.EScanMode->isEnable = true;
            d.EScanMode->isHidden = !eScan;
            // This reads the mode from before the restore, since the profile's value is written at
            // the end of the block. DocumentMode and ReduceBleedThrough are unlocked further down,
            // so one that is still locked is disabled here first. Device type 40 also requires
            // DarkMode 0, which was already restored above.
            if (d.EScanMode->value == 1) {
                if (deviceType == 40) {
                    d.DocumentMode->isEnable = d.DocumentMode->canSave && o.DarkMode->value == 0;
                    d.ReduceBleedThrough->isEnable = d.ReduceBleedThrough->canSave && o.DarkMode->value == 0;
                } else {
                    d.DocumentMode->isEnable = d.DocumentMode->canSave;
                    d.DocModeValue->isEnable = d.DocumentMode->canSave && d.DocumentMode->value == 1;
                    d.ReduceBleedThrough->isEnable = d.ReduceBleedThrough->canSave;
                }
            }
            d.EScanMode->value = c.EScanMode;
        }
        unlock(d.QTbl, c.QTbl);
        if (unlock(d.DocumentMode, c.DocumentMode)) {
            // DocModeValue can be edited just while DocumentMode is 1, so it follows the restored
            // mode and gets no unlock of its own.
            d.DocModeValue->isEnable = d.DocumentMode->value == 1;
            d.DocModeValue->value = c.DocModeValue;
        }
        if (unlock(d.ColorMode, c.ColorMode)) showEveryChoice(d.ColorMode);
        unlock(d.FileFormat, c.FileFormat);
        if (unlock(d.Resolutions, c.Resolutions)) showEveryChoice(d.Resolutions);
        const std::pair<ControlPtr, qint64> plainDetail[] = {
            {d.SkipBlankPage, c.SkipBlankPage},
            {d.MukiHosei, c.MukiHosei},
            {d.ReduceBleedThrough, c.ReduceBleedThrough},
            {d.BWBrightnessSetting, c.BWBrightnessSetting},
            {d.FileSplit, c.FileSplit},
            {d.SplitPageNumber, c.SplitPageNumber},
            {d.MMR2, c.MMR2},
            {d.FileNamingMethod, c.FileNamingMethod},
            {d.TypFNUseDate, c.TypFNUseDate},
        };
        for (const auto& [ctl, v] : plainDetail)
            unlock(ctl, v);
        if (unlock(d.TypFNDateFormat, c.TypFNDateFormat)) d.TypFNDateFormatUI->isEnable = true;
        unlock(d.TypFNUseTime, c.TypFNUseTime);
        // The name head is text, so unlock, which writes a number, does not fit and the same steps
        // are done by hand.
        if (!d.FileNameHead->canSave) {
            d.FileNameHead->canSave = d.FileNameHead->isEnable = true;
            d.FileNameHead->strValue = c.FileNameHead;
        }
        for (const auto& [ctl, v] : {std::pair{d.FileIndexDigits, c.FileIndexDigits},
                                     {d.UseFileIndexDigits, c.UseFileIndexDigits},
                                     {d.PDFSearchable, c.PDFSearchable},
                                     {d.TextOCRMethod, c.TextOCRMethod}})
            unlock(ctl, v);
        if (unlock(d.ButtonDefination, c.ButtonDefination)) showEveryChoice(d.ButtonDefination);
        for (const auto& [ctl, v] : {std::pair{d.KatamukiHosei, c.KatamukiHosei},
                                     {d.AutoHosei, c.AutoHosei},
                                     {d.RedEyeHosei, c.RedEyeHosei},
                                     {d.FadingHosei, c.FadingHosei},
                                     {d.SavePassword2, c.SavePassword2}})
            unlock(ctl, v);
        // The Word, Excel and PowerPoint settings are nested objects on both sides, so their
        // controls are paired with the config values by hand. A setting added later needs its pair
        // here, or it stays locked after an extension is left.
        const QVWordSettingsObject& w = *d.WordSettings;
        const QVWordSettings& cw = c.WordSettings;
        for (const auto& [ctl, v] : {std::pair{w.WordFileSplit, cw.WordFileSplit},
                                     {w.WordSplitPageNumber, cw.WordSplitPageNumber},
                                     {w.WordFileSetting, cw.WordFileSetting},
                                     {w.WordLagOcr, cw.WordLagOcr},
                                     {w.WordKeepLines, cw.WordKeepLines},
                                     {w.WordKeepTextColor, cw.WordKeepTextColor},
                                     {w.WordHighLightError, cw.WordHighLightError},
                                     {w.WordKeepImages, cw.WordKeepImages},
                                     {w.WordImageQuality, cw.WordImageQuality}})
            unlock(ctl, v);
        const QVExcelSettingsObject& x = *d.ExcelSettings;
        const QVExcelSettings& cx = c.ExcelSettings;
        for (const auto& [ctl, v] : {std::pair{x.ExcelFileSplit, cx.ExcelFileSplit},
                                     {x.ExcelSplitPageNumber, cx.ExcelSplitPageNumber},
                                     {x.ExcelFileSetting, cx.ExcelFileSetting},
                                     {x.ExcelLagOcr, cx.ExcelLagOcr},
                                     {x.ExcelTableSetting, cx.ExcelTableSetting}})
            unlock(ctl, v);
        const QVPowerPointSettingsObject& pp = *d.PowerPointSettings;
        const QVPowerPointSettings& cp = c.PowerPointSettings;
        for (const auto& [ctl, v] : {std::pair{pp.PPTFileSplit, cp.PPTFileSplit},
                                     {pp.PPTSplitPageNumber, cp.PPTSplitPageNumber},
                                     {pp.PPTFileSetting, cp.PPTFileSetting},
                                     {pp.PPTLagOcr, cp.PPTLagOcr},
                                     {pp.PPTKeepLines, cp.PPTKeepLines},
                                     {pp.PPTKeepImages, cp.PPTKeepImages},
                                     {pp.PPTImageQuality, cp.PPTImageQuality}})
            unlock(ctl, v);
    }

    // The restored values may not suit the device or each other, so the control contents are set
    // up before the values are checked.
    setDisplayObjectControlsContent(deviceType, o, false);
    checkSettingsValueValid(deviceType, o);
    if (deviceType != 31 && m_env.regionCode() == QLatin1String("JP")) {
        // The mode is worked out once and handed to both object-level calls, while each detail
        // follows its own EScanMode because the details can differ. The error from
        // applicationIDValueCheckandSet is not used; what counts is the rebuilt list and the
        // corrected selection.
        const bool e = isEscanMode(o);
        applicationIDValueCheckandSet(o, e, deviceType);
        updateDisplayObjectForEScan(o, e, deviceType);
        for (const auto& d : o.DocDetails)
            updateDocDetailForEScan(o, *d, d->EScanMode->value == 1);
    }
    updateDisplayObjectWithSettingCheck(o, deviceType);
}

void NSProfileMethods::updateFileFormatByApp(QVDisplayObject& o) {
    const qint64 a = o.ApplicationID->value;
    const bool folder = o.Destination->value == 0;
    const auto action = [&](QVDisplayModeDetail& d) {
        updateForControlAction(QVControlID::kFileFormat, d, std::nullopt, 0, d.DocType->value, &o,
                               o.NotRegisterToDazu->value);
    };
    // Office applications get the widest choice, but just for destination 0. For other
    // destinations the formats stay as they are, and the branches below are not reached.
    if (isOnlyOfficeFileFormatSupportAppChk(a)) {
        if (!folder) return;
        for (const auto& d : o.DocDetails) {
            setFileFormatChoices(*d, {5, 6, 2, 7, 8, 9});
            action(*d);
        }
    } else if (a == 52 || a == 53 || a == 57 || a == 59) {
        for (const auto& d : o.DocDetails) {
            d->FileFormat->isEnable = true;
            // Formats 2 and 7 to 9 are taken out of the existing list, whatever the destination:
            // 5, 6, 2, 7, 8, 9 becomes 5, 6. The value is then set to 1, so a removed format
            // cannot stay selected.
            if (auto* list = std::get_if<QList<UIInfo>>(&d->FileFormat->content))
                list->removeIf(
                    [](const UIInfo& i) { return i.value == 2 || (i.value >= 7 && i.value <= 9); });
            d->FileFormat->value = 1;
            action(*d);
        }
    } else if (folder) {
        // Sets the plain choices again for destination 0, which takes back the formats 7, 8 and 9
        // that an office application selected earlier had added.
        for (const auto& d : o.DocDetails) {
            setFileFormatChoices(*d, {5, 6, 2});
            action(*d);
        }
    }
}

void NSProfileMethods::updateDestinationForActionPickerClassic(QVDisplayObject& o, qint64 deviceType) {
    const qint64 a = o.ApplicationID->value;
    // Other applications leave the destination free, so a lock set for a quick menu command
    // earlier is lifted here.
    if (a != ApplicationCommand_QM && a != ApplicationCommand_NewQM) {
        o.DestinationUI->isEnable = true;
        return;
    }
    // Quick menu commands work on a folder, so destination 0 is forced, its name is taken from
    // SaveFolder and the user's control is locked. The values must be in place before the control
    // actions below, which bring dependent settings in line.
    o.Destination->value = 0;
    o.NotRegisterToDazu->value = 1;
    o.Destination->strValue = o.SaveFolder->strValue;
    o.DestinationUI->value = 0;
    o.DestinationUI->isEnable = false;
    updateDisplayObjectForControlAction(QVControlID::kDestination, o, deviceType);
    updateDisplayObjectForControlAction(QVControlID::kUseAISettings, o, std::nullopt);
    // NotRegisterToDazu was set to 1 above, so the display entry in the application list has to
    // switch to its Finder form.
    updateDisplayAppListForDestinationTypeChange(o);
}

void NSProfileMethods::updateDisplayAppListForDestinationTypeChange(QVDisplayObject& o) const {
    const auto* list = appList(o);
    if (!list) return;
    // The list holds one display entry with two forms. The first match is rewritten in place
    // through its shared pointer, so other holders of that entry see the change as well.
    for (const auto& app : *list) {
        if (app->ApplicationCommand != AppCommand_DISPLAYINHOME &&
            app->ApplicationCommand != AppCommand_DISPLAYINFINDER)
            continue;
        const bool finder = o.NotRegisterToDazu->value == 1;
        app->ApplicationName = localString(finder ? QStringLiteral("IDS_APPNAME_DISPLAYINFINDER")
                                                  : QStringLiteral("IDS_APPNAME_DISPLAYINHOME"));
        app->ApplicationCommand = finder ? AppCommand_DISPLAYINFINDER : AppCommand_DISPLAYINHOME;
        // The selected ID must follow the entry's new command. If the home form was selected and
        // NotRegisterToDazu is now 1, entry and selection both become AppCommand_DISPLAYINFINDER;
        // otherwise the selection would point at a command no longer in the list.
        if (o.ApplicationID->value == AppCommand_DISPLAYINHOME ||
            o.ApplicationID->value == AppCommand_DISPLAYINFINDER)
            o.ApplicationID->value = app->ApplicationCommand;
        return;
    }
}

} // namespace qv::profiles
