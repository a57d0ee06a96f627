/*
 * Loads a stored profile into the form in two passes: first the values of the controls, then the
 * lists of choices they offer. The second pass depends on the first, because the lists are chosen
 * by the destination, document type, page size and naming method already in the form. Both passes
 * go from the form down to its details, one per document type. Region, account state, credentials
 * and cloud languages come from the environment, while the model number selects between variants
 * of many lists.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/profiles/Lookups.h"

namespace qv::profiles {

// The form must already hold its details, because this method fills them and does not create them;
// profileST2DisplayObject adds one per stored config beforehand. Stored values are copied as they
// are, and the checks on them come later in profile2DisplayObject.
void NSProfileMethods::setDisplayObjectControlsValue(const QVProfile& p, QVDisplayObject& o,
                                                     qint64 deviceType) const {
    o.AppSettingsFolder->strValue = p.AppSettingsFolder;
    o.ProfileID->strValue = p.ProfileID;
    o.SettingName->strValue = p.SettingName;
    // One control carries two settings here: strValue holds the name and value holds the AutoName
    // setting.
    o.SettingName->value = p.AutoName;
    o.Explanation->strValue = p.Explanation;
    o.ProfileIcon->strValue = p.ProfileIcon;
    o.VIAqCloud->value = p.VIAqCloud;
    o.SaveFolder->strValue = p.SaveFolder;
    o.SharedFolder->strValue = p.SharedFolder;
    o.Service->strValue = p.Service;
    o.Destination->value = p.Destination;
    // This call gets the form and the home directory but not the profile, so the destination and
    // folders are copied into the form before it.
    rules::setDestinationText(o, m_env.homeDir());
    // The choice shown has its own numbering. A stored 0 with NotRegisterToDazu at 0 is shown as
    // 4, so a stored 4 has to move to 5. Others stay: 2 remains 2, and 0 with NotRegisterToDazu at
    // 1 remains 0.
    o.DestinationUI->value =
        p.Destination == 4 ? 5 : (p.Destination == 0 && p.NotRegisterToDazu == 0 ? 4 : p.Destination);
    o.Labels->content = p.Labels;
    o.ContinueScan->value = p.ContinueScan;
    o.DocumentUnite->value = p.DocumentUnite;
    o.OspreyStartScanSetting->value = p.OspreyStartScanSetting;
    o.FirstTimesScanInterval->value = p.FirstTimesScanInterval;
    o.OspreyContinueScanSetting->value = p.OspreyContinueScanSetting;
    o.OspreyContinueScanMode->value = p.OspreyContinueScanMode;
    o.SecondTimesScanInterval->value = p.SecondTimesScanInterval;
    o.PaperType->value = p.PaperType;
    o.BookDivideType->value = p.BookDivideType;
    o.PreCorrection->value = p.PreCorrection;
    o.Multicrop->value = p.Multicrop;
    o.CheckGlazePaper->value = p.CheckGlazePaper;
    o.HighQualityImage->value = p.HighQualityImage;
    o.DarkMode->value = p.DarkMode;
    o.ContentsCorrectionSetting->value = p.ContentsCorrectionSetting;
    o.ContentsCorrectionType->value = p.ContentsCorrectionType;
    o.ReduceStraightLine->value = p.ReduceStraightLine;
    o.PageSizeCode->value = p.PageSizeCode;
    // Without a custom size the content is reset explicitly, so a form that is filled again does
    // not keep the size of the previous profile.
    if (p.CustomPagesize)
        o.CustomPagesize->content = *p.CustomPagesize;
    else
        o.CustomPagesize->content = std::monostate{};
    o.CSProcessMode->value = p.CSProcessMode;
    o.CSPageSizeCode->value = p.CSPageSizeCode;
    o.CSSepaPageSizeCode->value = p.CSSepaPageSizeCode;
    o.MixedPaperSizeScanwithMultifeed->value = p.MixedPaperSizeScanwithMultifeed;
    o.DocType->value = p.DocType;
    o.ExtensionAppSettings->content = p.ExtensionAppSettings;
    o.ApplicationID->value = p.ApplicationID;
    // An ID that is not among the known applications leaves the name untouched, while the ID
    // itself is still kept in value.
    if (const auto app = find(getDisplayAppObjects(), QString::number(p.ApplicationID)))
        o.ApplicationID->strValue = app->ApplicationName;
    o.NotRegisterToDazu->value = p.NotRegisterToDazu;

    // The members of this object are plain values, whereas those of QCloudConfig below are
    // controls and need value or strValue.
    QVCloudCommonObject& cc = *o.QCloudCommon;
    cc.AccountName = p.QCloudCommon.AccountName;
    cc.DocTypeDefault = p.QCloudCommon.DocTypeDefault;
    cc.ReleaseHold = p.QCloudCommon.ReleaseHold;
    cc.ProfileRevision = p.QCloudCommon.ProfileRevision;
    cc.ApiURL = p.QCloudCommon.ApiURL;
    cc.AuthURL = p.QCloudCommon.AuthURL;
    cc.NotifyURL = p.QCloudCommon.NotifyURL;
    cc.AccessToken = p.QCloudCommon.AccessToken;
    cc.RefreshToken = p.QCloudCommon.RefreshToken;
    cc.IsCloudEnabled = p.QCloudCommon.IsCloudEnabled;
    QVCloudConfigObject& cf = *o.QCloudConfig;
    cf.ExternalService->strValue = p.QCloudConfig.ExternalService;
    cf.SyncExternalService->strValue = p.QCloudConfig.SyncExternalService;
    cf.FolderID->strValue = p.QCloudConfig.FolderID;
    cf.FolderPath->strValue = p.QCloudConfig.FolderPath;
    cf.FolderTitle->strValue = p.QCloudConfig.FolderTitle;
    cf.BusinessMode->value = p.QCloudConfig.BusinessMode;
    cf.TransferFileType->value = p.QCloudConfig.TransferFileType;
    cf.BusinessFolder->value = p.QCloudConfig.BusinessFolder;
    cf.Destination->strValue = p.QCloudConfig.Destination;
    o.ContinueScanForReturnPath->value = p.ContinueScanForReturnPath;
    o.AutoScan->value = p.AutoScan;
    o.RPP->value = p.RPP;

    QVNetworkFolderInfoObject& nf = *o.SNetworkFolderInfo;
    const QVNetworkFolderInfo& stored = p.SNetworkFolderInfo;
    // A stored credential that cannot be read shows as empty; an empty one is never deciphered.
    const auto open = [this](const QString& text) {
        return text.isEmpty() ? QString() : m_env.openCredential(text).value_or(QString());
    };
    nf.ServerHost = stored.ServerHost;
    nf.IpAddress = stored.IpAddress;
    nf.FolderPath = stored.FolderPath;
    // User, password and domain are the three fields stored in enciphered form. The host, address,
    // path and flags around them are copied directly.
    nf.User = open(stored.User);
    nf.Password = open(stored.Password);
    nf.Domain = open(stored.Domain);
    nf.UseDomain = stored.UseDomain;
    nf.IsRequestAuth = stored.IsRequestAuth;
    nf.NotNeedAuthInfo = stored.NotNeedAuthInfo;

    o.LongPageSizeScan->value = p.LongPageSizeScan;
    o.AutoDataSync->value = p.AutoDataSync;
    o.PaperTiltCorrection->value = p.PaperTiltCorrection;
    o.FixedPositionUnite->value = p.FixedPositionUnite;
    o.DocumentUnitePosition->value = p.DocumentUnitePosition;
    o.UseAISettings->value = p.UseAISettings;
    o.TemporaryScanInfo->content = p.TemporaryScanInfo;
    // Runs after the form's own values are in place, since the conversion also receives the form.
    // A config whose type has no detail in the form is skipped.
    for (const QVConfig& config : p.Configs)
        if (const auto detail = rules::detailOf(o, config.DocType))
            configST2DisplayModeDetail(config, *detail, o, deviceType);
    o.EmailAddressIsEmpty->value = p.EmailAddressIsEmpty;
}

// Builds the lists for the form and then for each detail. Here dt is the model and k the raw
// destination, and most branches choose by one or both of them. The values must have been set
// before, or the lists would fit the defaults instead of the profile.
void NSProfileMethods::setDisplayObjectControlsContent(qint64 dt, QVDisplayObject& o, bool app402) const {
    // An unknown destination number is treated as Destination_Folder, so k is always the raw value
    // of a real enumerator.
    const qint64 k = rawValue(distinguishProfileType(o));
    // The destination is tested before the model: with k at 3 even model 40 gets the types 0 and
    // 5. Type 0 is missing from the lists for k 2 and for model 40.
    if (k == 3)
        o.DocType->content = uiInfos<QVDocType>(22, {0, 5});
    else if (k == 2)
        o.DocType->content = QList<UIInfo>{
            toUIInfo(QVDocType::DocType_Document, 22), toUIInfo(QVDocType::DocType_BusinessCard, 22),
            toUIInfo(QVDocType::DocType_Receipt, 22, 2), toUIInfo(QVDocType::DocType_Photo, 22)};
    else if (dt == 40)
        o.DocType->content = uiInfos<QVDocType>(22, {1, 2, 3, 4});
    else
        o.DocType->content = uiInfos<QVDocType>(22, {0, 1, 2, 3, 4});

    const bool cloudModel = dt == 17 || dt == 19 || dt == 51;
    const CloudRegion region = m_env.checkRegion();
    // A region that could not be determined counts as outside the area, so the cloud destination
    // is not offered until the answer is known.
    const bool cloudFlag = cloudModel && !region.undetermined && region.inArea;
    const bool noView = m_env.accountNoView();
    o.Destination->content =
        cloudFlag && !noView ? uiInfos<QVDestination>(5, {0, 2}) : uiInfos<QVDestination>(5, {0});
    const bool networkFolder = dt == 19 || dt == 51;
    // Model 19 gets {0, 4, 2, 5} inside the area and {0, 4, 5} outside it. Inside the area with an
    // account that has no view, the last branch applies and leaves {0, 4}. The numbers are those
    // of DestinationUI, where 5 stands for a stored 4.
    if (cloudModel && cloudFlag && !noView)
        o.DestinationUI->content = networkFolder ? uiInfos<QVDestinationUI>(81, {0, 4, 2, 5})
                                                 : uiInfos<QVDestinationUI>(81, {0, 4, 2});
    else if (cloudModel && !cloudFlag)
        o.DestinationUI->content =
            networkFolder ? uiInfos<QVDestinationUI>(81, {0, 4, 5}) : uiInfos<QVDestinationUI>(81, {0, 4});
    else
        o.DestinationUI->content = uiInfos<QVDestinationUI>(81, {0, 4});

    // The list depends on the current type, file format and application, so these values have to
    // be in the form already. The kFileFormat action later looks up the chosen application in this
    // same list to decide about passwords.
    DisplayAppList apps = getDisplayAppListByDocTypeAndFileFormat(
        o.DocType->value, getfileFormatOfCurDocDetail(o), o.ApplicationID->value, o.NotRegisterToDazu->value);
    // profileST2DisplayObject passes true for app402 when the profile already uses this
    // application, so the entry stays for such a profile.
    if (!app402)
        apps.removeIf([](const auto& app) { return app->ApplicationCommand == ApplicationCommand_QBO; });
    o.ApplicationID->content = apps;

    // The same mode as in the other lists, but with a description of its own for model 51.
    const auto tamarackKeepOn = [this] {
        UIInfo keepOn = toUIInfo(QVContinueScanMode::ContinueScan_KeepOn, 16);
        keepOn.desc = localString(QStringLiteral("IDS_CONTINUE_KEEPONDESCTAMARACK"));
        return keepOn;
    };
    if (dt == 17 || dt == 19) {
        o.ContinueScan->content = uiInfos<QVContinueScanMode>(16, {0, 1, 2});
    } else if (dt == 51) {
        QList<UIInfo> list;
        // For a destination outside these four the list stays empty on model 51.
        if (k == 0 || k == 2 || k == 3 || k == 4) {
            list = {toUIInfo(QVContinueScanMode::ContinueScan_Normal, 16), tamarackKeepOn(),
                    toUIInfo(QVContinueScanMode::ContinueScan_Manual_Off, 16)};
            // Manual_On is the one entry with a further condition: it needs PageSizeCode 0 and a
            // destination other than 4.
            if (k != 4 && o.PageSizeCode->value == 0)
                list.append(toUIInfo(QVContinueScanMode::ContinueScan_Manual_On, 16));
        }
        o.ContinueScan->content = list;
    } else {
        o.ContinueScan->content = uiInfos<QVContinueScanMode>(16, {0, 1});
    }
    o.ContinueScanForReturnPath->content = uiInfos<QVContinueScanForReturnPathMode>(84, {0, 1});
    // Models 50 and 23 do without choice 2.
    o.MixedPaperSizeScanwithMultifeed->content = dt == 50 || dt == 23
                                                     ? uiInfos<QVMultifeedDetection>(18, {1, 0})
                                                     : uiInfos<QVMultifeedDetection>(18, {1, 0, 2});
    o.CSProcessMode->content = uiInfos<QVCSProcessMode>(19, {1, 2});
    o.CSPageSizeCode->content = uiInfos<QVCSPageSizeCode>(20, {1, 18, 19, 20});
    o.CSSepaPageSizeCode->content = uiInfos<QVCSSepaPageSizeCode>(21, {1, 2});
    // The model number is passed where the other lists pass a fixed identifier.
    o.DocumentUnitePosition->content = uiInfos<QVDUPositionCode>(dt, {1, 2, 3, 4});
    // Model 40 adds the codes 10 to 13, placed between the common ones. The order is written out
    // on purpose and does not follow the numbers.
    QList<UIInfo> pageSizes =
        dt == 40 ? uiInfos<QVPageSizeCode>(64, {0, 10, 11, 1, 2, 3, 12, 4, 5, 6, 7, 8, 13, 9})
                 : uiInfos<QVPageSizeCode>(28, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The custom size goes after the standard ones, and only when the form yields one; the content
    // set in the first pass is part of that form.
    if (const auto custom = getUIInfoOfCustomPagesize(dt, o)) pageSizes.append(*custom);
    o.PageSizeCode->content = pageSizes;
    o.PaperType->content = uiInfos<QVPaperType>(46, {0, 1, 2});
    o.BookDivideType->content = uiInfos<QVBookDivideType>(47, {0, 1, 2});
    o.OspreyContinueScanMode->content = uiInfos<QVOspreyContinueScanMode>(11, {0, 1});
    o.ContentsCorrectionType->content = uiInfos<QVContentsCorrectionType>(35, {0, 1, 2});
    // Each detail receives k, because it has no access to the form's destination itself.
    for (const auto& detail : o.DocDetails)
        setDisplayModeDetailControlsContent(dt, *detail, k);
}

// Reads the type, naming method and button setting of the detail, so its config must have been
// converted before this runs. The lists of the three Office settings objects are filled whatever
// the current format is, and are therefore ready when the user switches to one.
void NSProfileMethods::setDisplayModeDetailControlsContent(qint64 dt, QVDisplayModeDetail& d,
                                                           qint64 k) const {
    const qint64 type = d.DocType->value;
    // Each call fetches the shared language list afresh and narrows it to this document type. The
    // list has to be loaded first, which profileST2DisplayObject does before it fills the form.
    const auto languages = [&] { return setUIInfoOfLagOcrListByDocType(type, uiInfoOfAllOcrLags()); };
    d.PaperLagOcr->content = languages();
    // With k at 4 the PDF language comes from the cloud's list, while PaperLagOcr above keeps the
    // normal one.
    d.PDFLagOcr->content = k == 4 ? m_env.cloudOCRLanguages() : languages();
    d.DocType->content = QList<UIInfo>{toUIInfo(QVDocType::DocType_Document, 68, 0),
                                       toUIInfo(QVDocType::DocType_BusinessCard, 68, 0),
                                       toUIInfo(QVDocType::DocType_Receipt, 68, getDeviceIsAE() == 1 ? 1 : 0),
                                       toUIInfo(QVDocType::DocType_Photo, 68, 0)};
    // Method 1 always offers formats with a time, method 0 only if the scan date is part of the
    // name, and method 2 gets the short list. The kTypFNUseTime action later picks between the
    // same two lists by the enable flag of the time control.
    const bool withTime =
        d.FileNamingMethod->value == 1 || (d.FileNamingMethod->value == 0 && isScanDateBeUsed(d));
    d.TypFNDateFormatUI->content =
        withTime
            ? uiInfos<QVTypFNDateFormatUI>(80, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})
            : uiInfos<QVTypFNDateFormatUI>(80, {0, 1, 2, 6, 7, 8, 12, 13, 14});
    d.EScanMode->content = uiInfos<QVEscanMode>(23, {0, 1});
    const bool simplexFamily = dt == 30 || dt == 31 || dt == 32;
    // Models 30 to 32 offer both settings only for type 2, and the other models except 40 offer
    // them for every type. So model 31 gives {2} for type 1 and {1, 2} for type 2, while model 40
    // gives {2} throughout.
    d.ButtonDefination->content = (simplexFamily && type == 2) || (!simplexFamily && dt != 40)
                                      ? uiInfos<QVButtonDefination>(53, {1, 2})
                                      : uiInfos<QVButtonDefination>(53, {2});
    QList<UIInfo> rotation;
    // Five rotations for the simplex case and eight for duplex, in a fixed order. Each number must
    // exist in the enumeration, because the result of fromRaw is dereferenced untested. On a photo
    // the automatic entry, value 1, gets identifier 87.
    if (d.ButtonDefination->value == 2 || (simplexFamily && type == 2)) {
        const bool photoAuto = d.ButtonDefination->value == 2 && type == 4;
        for (qint64 v : {0, 1, 5, 3, 7})
            rotation.append(toUIInfo(*fromRaw<QVMukiHoseiForSimplex>(v), v == 1 && photoAuto ? 87 : 65));
    } else {
        for (qint64 v : {0, 1, 5, 2, 3, 6, 7, 4})
            rotation.append(toUIInfo(*fromRaw<QVMukiHoseiForDuplex>(v), v == 1 && type == 4 ? 87 : 32));
    }
    d.MukiHosei->content = rotation;
    // Plain integers from -5 to 5, not UIInfo entries, so code that reads this content must expect
    // the other type.
    d.MMR2->content = QList<qint64>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5};
    d.Resolutions->content = uiInfos<QVResolutions>(29, {5, 1, 2, 3, 4});
    d.ColorMode->content = uiInfos<QVColorMode>(26, {1, 2, 4, 3});
    d.QTbl->content = uiInfos<QVCompressQtbl>(24, {1, 2, 3, 4, 5});
    // Formats 7 to 9, which have settings objects of their own, are offered for k 0 only; other
    // destinations choose between 1 and 2.
    d.FileFormat->content =
        k == 0 ? uiInfos<QVFileFormat>(27, {5, 6, 2, 7, 8, 9}) : uiInfos<QVFileFormat>(27, {1, 2});
    d.FileIndexDigits->content = uiInfos<QVFILEINDEXDIGITS>(79, {0, 1, 2, 3, 4, 5, 6});
    d.WordSettings->WordLagOcr->content = languages();
    d.WordSettings->WordImageQuality->content = uiInfos<QVWordImageQuality>(109, {0, 1, 2});
    d.ExcelSettings->ExcelLagOcr->content = languages();
    d.PowerPointSettings->PPTLagOcr->content = languages();
    d.PowerPointSettings->PPTImageQuality->content = uiInfos<QVPPTImageQuality>(121, {0, 1, 2});
    d.DocModeValue->content = uiInfos<QVDocMode>(126, {1, 2, 3, 4});
}

} // namespace qv::profiles
