#pragma once

// The editable forms of a profile: one ControlModel per setting, shared by reference with the
// windows and changed in place, with value equality, a deep copy, a masked text form for logs and
// the lock of the settings an extension application fixes.

#include "qv/profiles/Config.h"
#include "qv/profiles/ControlModel.h"
#include "qv/profiles/Identifiers.h"
#include "qv/profiles/Profile.h"

#include <QSharedPointer>

#include <optional>
#include <variant>
#include <vector>

namespace qv::profiles {

using ControlPtr = QSharedPointer<ControlModel>;

// A form whose fields are all controls, listed once with their names and identifiers.
template <class T> struct ControlField {
    const char* name;
    ControlPtr T::*member;
    QVControlID identifier;
};

namespace detail {
ControlPtr newControl(QVControlID identifier);
// A control's copy for a form's copy: the application objects of its content copied too.
ControlPtr copyControl(const ControlPtr& control);
bool sameControl(const ControlPtr& a, const ControlPtr& b);
QString describeControl(const ControlPtr& control, bool masked);
} // namespace detail

template <class T> class ControlForm {
public:
    ControlForm() = default;
    bool isEqual(const T* other) const {
        if (!other) return false;
        for (const auto& f : T::controlFields())
            if (!detail::sameControl(self().*f.member, other->*f.member)) return false;
        return true;
    }
    QSharedPointer<T> copy() const {
        auto out = QSharedPointer<T>::create(self());
        for (const auto& f : T::controlFields())
            (*out).*f.member = detail::copyControl(self().*f.member);
        return out;
    }
    QString description() const {
        QString out;
        for (const auto& f : T::controlFields())
            out += QLatin1String(f.name) + " {" + detail::describeControl(self().*f.member, false) + "}\n";
        return out;
    }
    // The case of a form's KeyName whose raw value is `rawValue`, and back (forms with names only).
    template <class F = T> static std::optional<typename F::KeyName> keyName(const QString& rawValue) {
        const qsizetype i = F::keyNames().indexOf(rawValue);
        if (i < 0) return std::nullopt;
        return static_cast<typename F::KeyName>(i);
    }
    template <class F = T> static QString rawValue(typename F::KeyName key) {
        return F::keyNames().value(static_cast<qsizetype>(key));
    }
    ControlPtr control(const QString& name) const {
        for (const auto& f : T::controlFields())
            if (name == QLatin1String(f.name)) return self().*f.member;
        return {};
    }

protected:
    void createControls() {
        for (const auto& f : T::controlFields())
            static_cast<T&>(*this).*f.member = detail::newControl(f.identifier);
    }

private:
    const T& self() const { return static_cast<const T&>(*this); }
};

class QVWordSettingsObject : public ControlForm<QVWordSettingsObject> {
public:
    ControlPtr WordFileSplit, WordSplitPageNumber, WordFileSetting, WordLagOcr, WordKeepLines,
        WordKeepTextColor, WordHighLightError, WordKeepImages, WordImageQuality;
    QVWordSettingsObject() { createControls(); }
    static const std::vector<ControlField<QVWordSettingsObject>>& controlFields();
};

class QVExcelSettingsObject : public ControlForm<QVExcelSettingsObject> {
public:
    ControlPtr ExcelFileSplit, ExcelSplitPageNumber, ExcelFileSetting, ExcelLagOcr, ExcelTableSetting;
    QVExcelSettingsObject() { createControls(); }
    static const std::vector<ControlField<QVExcelSettingsObject>>& controlFields();
};

class QVPowerPointSettingsObject : public ControlForm<QVPowerPointSettingsObject> {
public:
    ControlPtr PPTFileSplit, PPTSplitPageNumber, PPTFileSetting, PPTLagOcr, PPTKeepLines, PPTKeepImages,
        PPTImageQuality;
    QVPowerPointSettingsObject() { createControls(); }
    static const std::vector<ControlField<QVPowerPointSettingsObject>>& controlFields();
};

// The quick scan settings of the Tamarack family's scan window.
class QVDetailTamarackScan : public ControlForm<QVDetailTamarackScan> {
public:
    ControlPtr ColorMode, FileFormat, Resolutions, ButtonDefination;
    QVDetailTamarackScan() { createControls(); }
    static const std::vector<ControlField<QVDetailTamarackScan>>& controlFields();
};

// The editable cloud destination.
class QVCloudConfigObject : public ControlForm<QVCloudConfigObject> {
public:
    ControlPtr ExternalService, SyncExternalService, FolderID, FolderPath, FolderTitle, BusinessMode,
        TransferFileType, BusinessFolder, Destination;
    QVCloudConfigObject() { createControls(); }
    static const std::vector<ControlField<QVCloudConfigObject>>& controlFields();
};

// The editable cloud account part; the tokens are masked in the text form.
class QVCloudCommonObject {
public:
    QString AccountName;
    qint64 DocTypeDefault = 1, ReleaseHold = 0, ProfileRevision = 0;
    bool IsCloudEnabled = false;
    QString ApiURL, AuthURL, NotifyURL, AccessToken, RefreshToken;
    bool isEqual(const QVCloudCommonObject* other) const;
    QSharedPointer<QVCloudCommonObject> copy() const {
        return QSharedPointer<QVCloudCommonObject>::create(*this);
    }
    QString description() const;
};

// The editable network folder; credentials in clear while edited, masked in the text form.
class QVNetworkFolderInfoObject {
public:
    QString ServerHost, IpAddress, FolderPath, User, Password;
    bool UseDomain = false;
    QString Domain;
    qint64 IsRequestAuth = 0;
    bool NotNeedAuthInfo = false;
    bool isEqual(const QVNetworkFolderInfoObject* other) const;
    QSharedPointer<QVNetworkFolderInfoObject> copy() const {
        return QSharedPointer<QVNetworkFolderInfoObject>::create(*this);
    }
    QString description() const;
};

class QVDisplayModeDetail;
using DisplayModeDetails = QList<QSharedPointer<QVDisplayModeDetail>>;

// A form's field fetched by its name: a control, a member object or the list of details; nothing for
// a name without a field.
using FormField = std::variant<std::monostate, ControlPtr, QSharedPointer<QVCloudCommonObject>,
                               QSharedPointer<QVCloudConfigObject>, QSharedPointer<QVNetworkFolderInfoObject>,
                               QSharedPointer<QVWordSettingsObject>, QSharedPointer<QVExcelSettingsObject>,
                               QSharedPointer<QVPowerPointSettingsObject>, DisplayModeDetails>;

// The editable settings of one document type.
class QVDisplayModeDetail : public ControlForm<QVDisplayModeDetail> {
public:
    // The names of field access; DoMarkerOCR, MarkerMode and Rename name no field.
    enum class KeyName {
        DocType,
        EScanMode,
        QTbl,
        DocumentMode,
        ColorMode,
        FileFormat,
        Resolutions,
        SkipBlankPage,
        MukiHosei,
        ReduceBleedThrough,
        BWBrightnessSetting,
        FileSplit,
        SplitPageNumber,
        MMR2,
        FileNamingMethod,
        TypFNUseItem,
        TypFNCustomFormat,
        TypFNUseDate,
        TypFNDateFormat,
        TypFNUseTime,
        FileNameHead,
        PDFSearchable,
        ButtonDefination,
        PDFLagOcr,
        PaperLagOcr,
        KatamukiHosei,
        DoMarkerOCR,
        MarkerMode,
        Rename,
        QCloudConfig,
        FileIndexDigits,
        TypFNDateFormatUI,
        UseFileIndexDigits,
        AutoHosei,
        RedEyeHosei,
        FadingHosei,
        SavePassword2,
        UseFixedPassword,
        PDFPassword,
        Password2,
        WordSettings,
        ExcelSettings,
        PowerPointSettings,
        TextOCRMethod,
        DocModeValue
    };
    static const QStringList& keyNames(); // the raw values, in case order
    FormField value(const QString& key) const;

    ControlPtr DocType, EScanMode, QTbl, DocumentMode, ColorMode, FileFormat, Resolutions, SkipBlankPage,
        MukiHosei, ReduceBleedThrough, BWBrightnessSetting, FileSplit, SplitPageNumber, MMR2,
        FileNamingMethod, TypFNUseItem, TypFNCustomFormat, TypFNUseDate, TypFNDateFormat, TypFNUseTime,
        FileNameHead, PDFSearchable, ButtonDefination, PDFLagOcr, PaperLagOcr, KatamukiHosei;
    QSharedPointer<QVCloudConfigObject> QCloudConfig;
    ControlPtr FileIndexDigits, UseFileIndexDigits, TypFNDateFormatUI, AutoHosei, RedEyeHosei, FadingHosei,
        SavePassword2, UseFixedPassword, PDFPassword, Password2;
    QSharedPointer<QVWordSettingsObject> WordSettings;
    QSharedPointer<QVExcelSettingsObject> ExcelSettings;
    QSharedPointer<QVPowerPointSettingsObject> PowerPointSettings;
    ControlPtr TextOCRMethod, DocModeValue;

    QVDisplayModeDetail();
    static const std::vector<ControlField<QVDisplayModeDetail>>& controlFields();
    bool isEqual(const QVDisplayModeDetail* other) const;
    QSharedPointer<QVDisplayModeDetail> copy() const;
    QString description() const;
    // Locks exactly the controls whose configuration keys are listed; enables every other control.
    void updateCanSave(const QStringList& arrUsedKeys);
};

// The editable form of a profile.
class QVDisplayObject : public ControlForm<QVDisplayObject> {
public:
    // The names of field access: AppSettingsFolder, then the fields in declaration order.
    enum class KeyName {
        AppSettingsFolder,
        ProfileID,
        SettingName,
        Explanation,
        ProfileIcon,
        VIAqCloud,
        Destination,
        DestinationUI,
        SaveFolder,
        SharedFolder,
        Service,
        ExtensionAppSettings,
        Labels,
        FirstTimesScanInterval,
        OspreyContinueScanMode,
        SecondTimesScanInterval,
        OspreyStartScanSetting,
        OspreyContinueScanSetting,
        ContinueScanForFinch,
        ContinueScan,
        MixedPaperSizeScan,
        MixedPaperSizeScanwithMultifeed,
        CSProcessMode,
        CSPageSizeCode,
        CSSepaPageSizeCode,
        DocType,
        PageSizeCode,
        DocumentUnite,
        CustomPagesize,
        PaperType,
        BookDivideType,
        PreCorrection,
        Multicrop,
        CheckGlazePaper,
        HighQualityImage,
        DarkMode,
        ContentsCorrectionType,
        ContentsCorrectionSetting,
        ReduceStraightLine,
        ApplicationID,
        NotRegisterToDazu,
        QCloudCommon,
        QCloudConfig,
        DocDetails,
        EmailAddressIsEmpty,
        ContinueScanForReturnPath,
        AutoScan,
        RPP,
        SNetworkFolderInfo,
        LongPageSizeScan,
        AutoDataSync,
        TemporaryScanInfo,
        PaperTiltCorrection,
        FixedPositionUnite,
        DocumentUnitePosition,
        UseAISettings
    };
    static const QStringList& keyNames(); // the raw values, in case order
    FormField value(const QString& key) const;

    ControlPtr ProfileID, SettingName, Explanation, ProfileIcon, VIAqCloud, Destination, DestinationUI,
        SaveFolder, SharedFolder, Service, ExtensionAppSettings, Labels, FirstTimesScanInterval,
        OspreyContinueScanMode, SecondTimesScanInterval, OspreyStartScanSetting, OspreyContinueScanSetting,
        ContinueScanForFinch, ContinueScan, MixedPaperSizeScan, MixedPaperSizeScanwithMultifeed,
        CSProcessMode, CSPageSizeCode, CSSepaPageSizeCode, DocType, PageSizeCode, DocumentUnite,
        CustomPagesize, PaperType, BookDivideType, PreCorrection, Multicrop, CheckGlazePaper,
        HighQualityImage, DarkMode, ContentsCorrectionType, ContentsCorrectionSetting, ReduceStraightLine,
        ApplicationID, NotRegisterToDazu;
    QSharedPointer<QVCloudCommonObject> QCloudCommon;
    QSharedPointer<QVCloudConfigObject> QCloudConfig;
    ControlPtr AppSettingsFolder;
    DisplayModeDetails DocDetails;
    ControlPtr EmailAddressIsEmpty, ContinueScanForReturnPath, AutoScan, RPP;
    QSharedPointer<QVNetworkFolderInfoObject> SNetworkFolderInfo;
    ControlPtr LongPageSizeScan, AutoDataSync, TemporaryScanInfo, PaperTiltCorrection, FixedPositionUnite,
        DocumentUnitePosition, UseAISettings;

    QVDisplayObject();
    static const std::vector<ControlField<QVDisplayObject>>& controlFields();
    bool isEqual(const QVDisplayObject* other) const;
    QSharedPointer<QVDisplayObject> copy() const;
    QString description() const;
    // "CommonKeys" (profile keys) and "ConfigKeys" (decimal document type -> configuration keys).
    void updateCanSave(const QVariantMap& dictUsedKeys);
};

} // namespace qv::profiles
