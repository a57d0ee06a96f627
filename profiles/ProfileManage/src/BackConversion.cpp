/*
 * Writes the values edited in a display object back into a stored profile. DisplayObject2ProfileST
 * copies the profile-wide fields, then pairs each existing configuration with the detail of the
 * same document type and passes both to displayModeDetail2Config or, for profile kinds 2 and 3, to
 * the cloud converter in m_env. Most fields go through put and putText, which leave the stored
 * value alone when a control cannot be saved, so the target must already hold the stored profile.
 * Passwords and network credentials are sealed through m_env before they are stored.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/profiles/Lookups.h"

namespace qv::profiles {

namespace {

// Writes the control's value when it takes part in the profile.
void put(qint64& field, const ControlPtr& control) {
    if (control->canSave) field = control->value;
}
// The fallback replaces only an absent text. An empty string that is present is stored as empty,
// and a control that cannot be saved changes nothing, fallback included.
void putText(QString& field, const ControlPtr& control, const QString& fallback) {
    if (control->canSave) field = control->strValue.value_or(fallback);
}

} // namespace

// Updates c in place from one detail. Some controls decide for a partner as well, and a few are
// written under conditions wider than canSave, so those lines do not use put.
void NSProfileMethods::displayModeDetail2Config(const QVDisplayModeDetail& d, qint64 kind,
                                                QVConfig& c) const {
    // Has to come before the file name part below, which tests c.DocType and passes it on to
    // saveTypFNUseItem.
    c.DocType = d.DocType->value;
    // A hidden control still writes its value, even when canSave is off.
    if (d.EScanMode->canSave || d.EScanMode->isHidden) c.EScanMode = d.EScanMode->value;
    put(c.FileNamingMethod, d.FileNamingMethod);
    put(c.TypFNUseDate, d.TypFNUseDate);
    put(c.TypFNUseTime, d.TypFNUseTime);
    putText(c.FileNameHead, d.FileNameHead, QString());
    put(c.FileIndexDigits, d.FileIndexDigits);
    put(c.UseFileIndexDigits, d.UseFileIndexDigits);
    // Only document types 2 and 3 take the name items and the custom format. Each get_if gives
    // null when the control holds content of another type, and the stored value then stays.
    if (c.DocType == 2 || c.DocType == 3) {
        if (const auto* items = std::get_if<QVariantMap>(&d.TypFNUseItem->content))
            saveTypFNUseItem(c.DocType, *items, c.TypFNUseItem);
        if (const auto* format = std::get_if<QList<CustomName>>(&d.TypFNCustomFormat->content)) {
            // The pieces are joined in list order with no separator, so "A" and "B" are stored as
            // "AB". An empty list stores an empty format.
            QString joined;
            for (const CustomName& piece : *format)
                joined += piece.string;
            c.TypFNCustomFormat = joined;
        }
    }
    put(c.TypFNDateFormat, d.TypFNDateFormat);
    put(c.Resolutions, d.Resolutions);
    put(c.ColorMode, d.ColorMode);
    put(c.ButtonDefination, d.ButtonDefination);
    put(c.MukiHosei, d.MukiHosei);
    put(c.SkipBlankPage, d.SkipBlankPage);
    put(c.ReduceBleedThrough, d.ReduceBleedThrough);
    // DocModeValue follows the canSave flag of DocumentMode, not its own, so the mode and its
    // value change together.
    if (d.DocumentMode->canSave) {
        c.DocumentMode = d.DocumentMode->value;
        c.DocModeValue = d.DocModeValue->value;
    }
    put(c.KatamukiHosei, d.KatamukiHosei);
    // MMR2 likewise depends on the flag of BWBrightnessSetting.
    if (d.BWBrightnessSetting->canSave) {
        c.BWBrightnessSetting = d.BWBrightnessSetting->value;
        c.MMR2 = d.MMR2->value;
    }
    put(c.FileFormat, d.FileFormat);
    // The value 2 is stored even when the control cannot be saved; other values need canSave.
    if (d.SavePassword2->canSave || d.SavePassword2->value == 2) c.SavePassword2 = d.SavePassword2->value;
    if (d.Password2->canSave) {
        const std::optional<QString>& password = d.Password2->strValue;
        const std::optional<QString>& confirmation = d.PDFPassword->strValue;
        // Both texts must be present and equal before the stored password is touched. Two empty
        // strings clear it, while an absent text on either side leaves it as it is.
        if (password && confirmation && *password == *confirmation) {
            if (password->isEmpty()) {
                c.Password2.clear();
            } else if (const auto sealed = m_env.sealSecret(*password)) {
                c.Password2 = *sealed;
            }
            // A password that cannot be sealed keeps the stored one; the windows refuse such a save.
        }
        // A password that differs from its confirmation keeps the stored one as well.
    }
    put(c.PDFSearchable, d.PDFSearchable);
    put(c.TextOCRMethod, d.TextOCRMethod);
    put(c.PaperLagOcr, d.PaperLagOcr);
    // For kind 0 the PDF language is taken from the paper control, though the flag tested is still
    // that of PDFLagOcr. With paper value 3 and PDF value 5, kind 0 stores 3 and another kind
    // stores 5.
    if (d.PDFLagOcr->canSave) c.PDFLagOcr = kind == 0 ? d.PaperLagOcr->value : d.PDFLagOcr->value;
    put(c.FileSplit, d.FileSplit);
    put(c.SplitPageNumber, d.SplitPageNumber);
    put(c.QTbl, d.QTbl);
    put(c.AutoHosei, d.AutoHosei);
    put(c.RedEyeHosei, d.RedEyeHosei);
    put(c.FadingHosei, d.FadingHosei);

    const QVCloudConfigObject& cloud = *d.QCloudConfig;
    // An absent service name is stored as "none", while the folder fields below use "default". The
    // profile-wide cloud settings in DisplayObject2ProfileST use the same words, so the two places
    // should change together.
    putText(c.QCloudConfig.ExternalService, cloud.ExternalService, QStringLiteral("none"));
    putText(c.QCloudConfig.SyncExternalService, cloud.SyncExternalService, QStringLiteral("none"));
    putText(c.QCloudConfig.FolderID, cloud.FolderID, QStringLiteral("default"));
    putText(c.QCloudConfig.FolderPath, cloud.FolderPath, QStringLiteral("default"));
    putText(c.QCloudConfig.FolderTitle, cloud.FolderTitle, QStringLiteral("default"));
    put(c.QCloudConfig.BusinessMode, cloud.BusinessMode);
    put(c.QCloudConfig.TransferFileType, cloud.TransferFileType);

    const QVWordSettingsObject& w = *d.WordSettings;
    // A reference into c, as are cx and cp below; a copy here would lose the writes.
    QVWordSettings& cw = c.WordSettings;
    put(cw.WordFileSplit, w.WordFileSplit);
    put(cw.WordSplitPageNumber, w.WordSplitPageNumber);
    put(cw.WordFileSetting, w.WordFileSetting);
    put(cw.WordLagOcr, w.WordLagOcr);
    put(cw.WordKeepLines, w.WordKeepLines);
    put(cw.WordKeepTextColor, w.WordKeepTextColor);
    put(cw.WordHighLightError, w.WordHighLightError);
    put(cw.WordKeepImages, w.WordKeepImages);
    put(cw.WordImageQuality, w.WordImageQuality);
    const QVExcelSettingsObject& x = *d.ExcelSettings;
    QVExcelSettings& cx = c.ExcelSettings;
    put(cx.ExcelFileSplit, x.ExcelFileSplit);
    put(cx.ExcelSplitPageNumber, x.ExcelSplitPageNumber);
    put(cx.ExcelFileSetting, x.ExcelFileSetting);
    put(cx.ExcelLagOcr, x.ExcelLagOcr);
    put(cx.ExcelTableSetting, x.ExcelTableSetting);
    const QVPowerPointSettingsObject& p = *d.PowerPointSettings;
    QVPowerPointSettings& cp = c.PowerPointSettings;
    put(cp.PPTFileSplit, p.PPTFileSplit);
    put(cp.PPTSplitPageNumber, p.PPTSplitPageNumber);
    put(cp.PPTFileSetting, p.PPTFileSetting);
    put(cp.PPTLagOcr, p.PPTLagOcr);
    put(cp.PPTKeepLines, p.PPTKeepLines);
    put(cp.PPTKeepImages, p.PPTKeepImages);
    put(cp.PPTImageQuality, p.PPTImageQuality);
}

// Updates p in place. Fields are written in three ways: always, only when canSave is set, or only
// when the control holds a text or content of the expected type. Moving a field from one way to
// another changes whether an untouched window keeps the stored value.
void NSProfileMethods::DisplayObject2ProfileST(const QVDisplayObject& o, QVProfile& p) const {
    // The texts down to ProfileIcon are always written, so an absent one empties the stored field.
    p.AppSettingsFolder = o.AppSettingsFolder->strValue.value_or(QString());
    p.ProfileID = o.ProfileID->strValue.value_or(QString());
    p.SettingName = o.SettingName->strValue.value_or(QString());
    // The SettingName control carries two things: its text is the name, and its number is stored
    // as AutoName.
    p.AutoName = o.SettingName->value;
    p.ProfileIcon = o.ProfileIcon->strValue.value_or(QString());
    // Unlike the texts above, an absent explanation keeps the stored one.
    if (o.Explanation->strValue) p.Explanation = *o.Explanation->strValue;
    // Contents of another kind (a window that never filled them) keep what is stored.
    if (const auto* labels = std::get_if<QStringList>(&o.Labels->content)) p.Labels = *labels;
    put(p.DocType, o.DocType);
    if (const auto* settings = std::get_if<QVariantMap>(&o.ExtensionAppSettings->content))
        p.ExtensionAppSettings = *settings;
    p.ApplicationID = o.ApplicationID->value;
    // Derived from the application on every save: ID 0 gives 1, and another ID, such as 55, gives
    // 0.
    p.NonViewer = o.ApplicationID->value == 0 ? 1 : 0;
    put(p.NotRegisterToDazu, o.NotRegisterToDazu);
    put(p.DocumentUnite, o.DocumentUnite);
    put(p.PageSizeCode, o.PageSizeCode);
    // The size is replaced only when the control really holds a QVPageSize; otherwise get_if gives
    // null and the stored size stays.
    if (const auto* size = std::get_if<QVPageSize>(&o.CustomPagesize->content)) p.CustomPagesize = *size;
    put(p.Destination, o.Destination);
    // Presence of the text decides here, not canSave, so the folder is stored even from a control
    // that cannot be saved.
    if (o.SaveFolder->strValue) p.SaveFolder = *o.SaveFolder->strValue;
    putText(p.SharedFolder, o.SharedFolder, QString());
    putText(p.Service, o.Service, QString());
    put(p.OspreyStartScanSetting, o.OspreyStartScanSetting);
    put(p.FirstTimesScanInterval, o.FirstTimesScanInterval);
    put(p.OspreyContinueScanSetting, o.OspreyContinueScanSetting);
    put(p.OspreyContinueScanMode, o.OspreyContinueScanMode);
    put(p.SecondTimesScanInterval, o.SecondTimesScanInterval);
    put(p.PaperType, o.PaperType);
    put(p.BookDivideType, o.BookDivideType);
    put(p.Multicrop, o.Multicrop);
    put(p.PreCorrection, o.PreCorrection);
    put(p.CheckGlazePaper, o.CheckGlazePaper);
    put(p.HighQualityImage, o.HighQualityImage);
    put(p.DarkMode, o.DarkMode);
    put(p.ContentsCorrectionSetting, o.ContentsCorrectionSetting);
    put(p.ContentsCorrectionType, o.ContentsCorrectionType);
    put(p.ReduceStraightLine, o.ReduceStraightLine);
    put(p.ContinueScan, o.ContinueScan);
    put(p.ContinueScanForReturnPath, o.ContinueScanForReturnPath);
    put(p.AutoScan, o.AutoScan);
    put(p.RPP, o.RPP);
    put(p.MixedPaperSizeScanwithMultifeed, o.MixedPaperSizeScanwithMultifeed);
    put(p.CSProcessMode, o.CSProcessMode);
    put(p.CSPageSizeCode, o.CSPageSizeCode);
    put(p.CSSepaPageSizeCode, o.CSSepaPageSizeCode);

    const QVCloudCommonObject& cc = *o.QCloudCommon;
    // This group is copied without a canSave test, so whatever o holds replaces the stored account
    // data. An o that was not filled from the profile would overwrite it.
    p.QCloudCommon.AccountName = cc.AccountName;
    p.QCloudCommon.DocTypeDefault = cc.DocTypeDefault;
    p.QCloudCommon.ReleaseHold = cc.ReleaseHold;
    p.QCloudCommon.ProfileRevision = cc.ProfileRevision;
    p.QCloudCommon.ApiURL = cc.ApiURL;
    p.QCloudCommon.AuthURL = cc.AuthURL;
    p.QCloudCommon.NotifyURL = cc.NotifyURL;
    p.QCloudCommon.AccessToken = cc.AccessToken;
    p.QCloudCommon.RefreshToken = cc.RefreshToken;
    p.QCloudCommon.IsCloudEnabled = cc.IsCloudEnabled;

    const QVCloudConfigObject& cf = *o.QCloudConfig;
    putText(p.QCloudConfig.ExternalService, cf.ExternalService, QStringLiteral("none"));
    putText(p.QCloudConfig.SyncExternalService, cf.SyncExternalService, QStringLiteral("none"));
    putText(p.QCloudConfig.FolderID, cf.FolderID, QStringLiteral("default"));
    putText(p.QCloudConfig.FolderPath, cf.FolderPath, QStringLiteral("default"));
    putText(p.QCloudConfig.FolderTitle, cf.FolderTitle, QStringLiteral("default"));
    put(p.QCloudConfig.BusinessMode, cf.BusinessMode);
    put(p.QCloudConfig.TransferFileType, cf.TransferFileType);
    // BusinessFolder and Destination are written at profile level only; displayModeDetail2Config
    // does not copy them into a configuration.
    put(p.QCloudConfig.BusinessFolder, cf.BusinessFolder);
    putText(p.QCloudConfig.Destination, cf.Destination, QString());

    // Found once from the display object and used for every configuration below, where it picks
    // the converter and the source of the PDF language.
    const qint64 kind = rawValue(distinguishProfileType(o));

    const QVNetworkFolderInfoObject& nf = *o.SNetworkFolderInfo;
    QVNetworkFolderInfo& stored = p.SNetworkFolderInfo;
    stored.ServerHost = nf.ServerHost;
    stored.IpAddress = nf.IpAddress;
    stored.FolderPath = nf.FolderPath;
    // Never stored in clear: a credential that cannot be sealed keeps the stored text.
    const auto seal = [this](QString& field, const QString& clear) {
        // Empty text is not sealed but clears the field, which is how a stored user, password or
        // domain is removed.
        if (clear.isEmpty())
            field.clear();
        else if (const auto sealed = m_env.sealSecret(clear))
            field = *sealed;
    };
    seal(stored.User, nf.User);
    seal(stored.Password, nf.Password);
    stored.UseDomain = nf.UseDomain;
    seal(stored.Domain, nf.Domain);
    stored.IsRequestAuth = nf.IsRequestAuth;
    stored.NotNeedAuthInfo = nf.NotNeedAuthInfo;

    put(p.LongPageSizeScan, o.LongPageSizeScan);
    put(p.AutoDataSync, o.AutoDataSync);
    // Content that is not a map leaves the stored scan information alone.
    if (const auto* info = std::get_if<QVariantMap>(&o.TemporaryScanInfo->content))
        p.TemporaryScanInfo = *info;
    put(p.PaperTiltCorrection, o.PaperTiltCorrection);
    put(p.FixedPositionUnite, o.FixedPositionUnite);
    put(p.DocumentUnitePosition, o.DocumentUnitePosition);
    put(p.UseAISettings, o.UseAISettings);

    // Works on references to the configurations p already has. None is added or removed, and one
    // without a matching detail stays as stored.
    for (QVConfig& config : p.Configs) {
        // The lookup key is the type in decimal text, so type 2 is searched as "2".
        const auto detail = findDetail(o.DocDetails, QString::number(config.DocType));
        // The detail whose type is exactly the configuration's; the document detail does not stand in
        // for an automatic configuration here.
        if (!detail || detail->DocType->value != config.DocType) continue;
        // Kinds 2 and 3 leave the whole configuration to the cloud converter, so a rule added to
        // displayModeDetail2Config does not reach them.
        if (kind == 2 || kind == 3)
            m_env.displayModeDetail2ConfigForCloud(*detail, config);
        else
            displayModeDetail2Config(*detail, kind, config);
    }
}

} // namespace qv::profiles
