#pragma once

// A profile: a named set of scan, image, file and destination settings, with its network-folder and
// cloud records, as the scan daemon stores it.

#include "qv/profiles/ComSetting.h"
#include "qv/profiles/Config.h"

#include <optional>

namespace qv::profiles {

// The shared folder of the network-folder destination. User, Password and Domain hold ciphertext
// from the rules engine (empty stays empty); they are stored, compared and written as they are.
struct QVNetworkFolderInfo : BaseStruct<QVNetworkFolderInfo> {
    QString ServerHost, IpAddress, FolderPath, User, Password;
    bool UseDomain = false;
    QString Domain;
    qint64 IsRequestAuth = 0;
    bool NotNeedAuthInfo = false;
    static const FieldTable& fields();
    // A record built from its defaults and `dict`.
    static QVNetworkFolderInfo from(const QVariantMap& dict) { return QVNetworkFolderInfo().load(dict); }
    // For logs: the credentials masked.
    QString description() const;
    friend bool operator==(const QVNetworkFolderInfo&, const QVNetworkFolderInfo&) = default;
};

// The account part of the maker's cloud service. The tokens live in the record only: the dictionary
// form leaves them out, so they never travel in a profile dictionary.
struct QVCloudCommon : BaseStruct<QVCloudCommon> {
    QString AccountName;
    qint64 DocTypeDefault = 1, ReleaseHold = 0, ProfileRevision = 1;
    QString ApiURL, AuthURL, NotifyURL, AccessToken, RefreshToken;
    bool IsCloudEnabled = false;
    static const FieldTable& fields();
    static const char* wrongTypeMessage(const QString& name);
    static QVCloudCommon from(const QVariantMap& dict) { return QVCloudCommon().load(dict); }
    QVariantMap toDict() const;
    QString description() const;
    friend bool operator==(const QVCloudCommon&, const QVCloudCommon&) = default;
};

struct QVProfile : BaseStruct<QVProfile> {
    QString ProfileID, SettingName, Explanation, ProfileIcon, UserName, UserID, HostName;
    qint64 UserColor = 1, AutoName = 0, TemplateID = 0, VIAqCloud = 0, Destination = 0;
    QString SaveFolder = QStringLiteral("~/Documents/QuvindraDazu");
    QString SharedFolder;
    QString Service = QStringLiteral("Evernote");
    QVariantMap ExtensionAppSettings;
    QStringList Labels;
    qint64 FirstTimesScanInterval = 4, OspreyContinueScanMode = 0, SecondTimesScanInterval = 4,
           OspreyStartScanSetting = 0, OspreyContinueScanSetting = 0, ContinueScanForFinch = 1,
           ContinueScan = 0, MixedPaperSizeScan = 0, MixedPaperSizeScanwithMultifeed = 2, CSProcessMode = 1,
           CSPageSizeCode = 1, CSSepaPageSizeCode = 1, DocType = 0, PageSizeCode = 0, DocumentUnite = 1;
    std::optional<QVPageSize> CustomPagesize;
    qint64 PaperType = 0, BookDivideType = 0, PreCorrection = 1, Multicrop = 1, CheckGlazePaper = 0,
           HighQualityImage = 0, DarkMode = 0, ContentsCorrectionType = 1, ContentsCorrectionSetting = 1,
           ReduceStraightLine = 1;
    QString AppSettingsFolder;
    qint64 NonViewer = 0, ApplicationID = 0, NotRegisterToDazu = 0;
    QVCloudCommon QCloudCommon;
    QVCloudConfig QCloudConfig;
    qint64 Synchronized = 0;
    QList<QVConfig> Configs;
    QString WindowID, ResolutionX, ResolutionY, CompressionType, JpegQuality; // never written
    qint64 EmailAddressIsEmpty = 0;                                           // never written
    qint64 ContinueScanForReturnPath = 1, AutoScan = 1, RPP = 1;
    QVNetworkFolderInfo SNetworkFolderInfo;
    qint64 LongPageSizeScan = 0, AutoDataSync = 0;
    QVariantMap TemporaryScanInfo;
    qint64 PaperTiltCorrection = 1, FixedPositionUnite = 0, DocumentUnitePosition = 2, UseAISettings = 0;

    static const FieldTable& fields();
    // Nested records are rebuilt from their defaults; per-language labels take the interface
    // language's list. Keys the record does not know are kept and written back by toDict().
    QVProfile load(const QVariantMap& dict) const;
    QVariantMap toDict() const;
    // Keys of the last loaded dictionary that are no key of the record, carried through a save.
    QVariantMap unknownKeys;

    // All fields; the free-form dictionaries by compareDict; the carried unknown keys take no part.
    friend bool operator==(const QVProfile& a, const QVProfile& b);
};

} // namespace qv::profiles

Q_DECLARE_METATYPE(qv::profiles::QVNetworkFolderInfo)
Q_DECLARE_METATYPE(qv::profiles::QVCloudCommon)
Q_DECLARE_METATYPE(qv::profiles::QVConfig)
Q_DECLARE_METATYPE(qv::profiles::QVProfile)
