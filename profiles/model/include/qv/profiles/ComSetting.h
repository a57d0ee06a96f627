#pragma once

// The application-wide common settings and the small records beside them.

#include "qv/profiles/Applications.h"
#include "qv/profiles/BaseStruct.h"

#include <optional>

namespace qv::profiles {

// The data folder of the document library.
struct QVFolder : BaseStruct<QVFolder> {
    QString RootFolder = QStringLiteral("~/Documents/Quvindra Zove folder");
    qint64 RootFolderType = 0;
    static const FieldTable& fields();
    friend bool operator==(const QVFolder&, const QVFolder&) = default;
};

// The default OCR language per kind of document.
struct QVOCRLang : BaseStruct<QVOCRLang> {
    qint64 Document = 99;
    qint64 Card = 99;
    qint64 Receipt = 1000;
    static const FieldTable& fields();
    friend bool operator==(const QVOCRLang&, const QVOCRLang&) = default;
};

// Receipt currencies.
struct QVReceiptSetting : BaseStruct<QVReceiptSetting> {
    QString CustomCurrency;
    QString DefaultCurrency;
    static const FieldTable& fields();
    friend bool operator==(const QVReceiptSetting&, const QVReceiptSetting&) = default;
};

// One tax entry offered for receipts.
struct QVTaxSettings : BaseStruct<QVTaxSettings> {
    qint64 ShowTax = 1;
    QString TaxName;
    static const FieldTable& fields();
    friend bool operator==(const QVTaxSettings&, const QVTaxSettings&) = default;
};

// A custom page size (Unit: a QVPageSizeUnit code).
struct QVPageSize : BaseStruct<QVPageSize> {
    double Height = 0;
    qint64 Unit = 0;
    double Width = 0;
    static const FieldTable& fields();
    static std::vector<std::pair<const char*, const char*>> unusedKeyPairs() {
        return {{"CustomPagesizeID", "Custom Pagesize ID"}};
    }
    friend bool operator==(const QVPageSize&, const QVPageSize&) = default;
};

// One entry of a scanner's profile list.
struct QVProfileSimple : BaseStruct<QVProfileSimple> {
    QString ID;
    qint64 LCDDisplay = 1;
    static const FieldTable& fields();
    friend bool operator==(const QVProfileSimple&, const QVProfileSimple&) = default;
};

// A label with the colour its tag view draws it in (not stored).
struct QVLableColorInfo {
    QString lablename;
    QString color; // "#rrggbb", as QColor names it
};
// Arguments of the rename and favourite callbacks of the document list's items.
struct collectionItemRenameKey {
    QString renameString;
    QString objectId;
};
struct collectionItemFavoriteKey {
    bool bFavorite = false;
    QString objectId;
};

struct QVComSetting : BaseStruct<QVComSetting> {
    QString UserName;
    QString UserID;
    qint64 UserColor = 1;
    qint64 ReceptionPort = 53220;
    qint64 ShowDazuAfterScan = 1;
    qint64 ShowEscanMsg = 1;
    qint64 RAWDataSave = 1;
    QVFolder Folder;
    QVOCRLang OCRLang;
    QVReceiptSetting ReceiptSetting;
    QVariantMap ExtensionAppSettingsforDazu;
    qint64 CustomAppIndex = 0;
    QList<QVCustomApplication> ApplicationList;
    qint64 ExternAppIndex = 0;
    QList<QVExtApplication> ExtensionAppList;
    qint64 NoticeResult = 1;
    QList<QVariantMap> WifiConnectedScanner;
    qint64 AutoStart = 0;
    QList<QVExtApplication> CloudServiceAppList;
    qint64 InfoAutoHosei = 1;
    qint64 TitleAutoHosei = 1;
    qint64 ShowTitleAutoHoseiMsg = 1;
    QList<QVPredefineApplication> PredefineAppList;
    qint64 ShowProgressWindow = 1;
    QString UserIcon = QStringLiteral("001");
    qint64 ShowDuplicateUserNameMsg = 1;
    qint64 AutoStartUp = 1;
    qint64 ProfileSync = 0;
    QString AccountName;
    qint64 AccountColor = 1;
    qint64 AutoScanToSync = 1;
    QList<QVTaxSettings> TaxSettings;
    qint64 ShowPageNotice = 1;

    static const FieldTable& fields();
    static std::vector<std::pair<const char*, const char*>> unusedKeyPairs() {
        return {{"ShowScanWindow", "Show Scan Window"}, {"ShowEScanMessage", "Show EScan Message"}};
    }
    // The allowed values of the checked fields: "values" (integers) and "default" per field name.
    static const QVariantMap& checkValueMap();
    // The default that replaces `value` when the field `name` does not allow it.
    static std::optional<qint64> checkValue(const QString& name, qint64 value);

    // Member records and lists come from nested dictionaries; every other key is set as it stands.
    QVComSetting load(const QVariantMap& dict) const;
    QVariantMap toDict() const;
    // Keys of the last loaded dictionary that no field reads (settings the daemon keeps for
    // itself), carried through a save.
    QVariantMap unknownKeys;
    // The dictionary sent with a save of the environment settings: without the application lists,
    // their indexes and the Wi-Fi scanners, which the daemon keeps itself.
    QVariantMap toSaveDict() const;

    // Field by field, the extension settings by compareDict; the Wi-Fi scanners and the carried keys
    // take no part.
    friend bool operator==(const QVComSetting& a, const QVComSetting& b);
};

} // namespace qv::profiles

Q_DECLARE_METATYPE(qv::profiles::QVFolder)
Q_DECLARE_METATYPE(qv::profiles::QVOCRLang)
Q_DECLARE_METATYPE(qv::profiles::QVReceiptSetting)
Q_DECLARE_METATYPE(qv::profiles::QVTaxSettings)
Q_DECLARE_METATYPE(qv::profiles::QVPageSize)
Q_DECLARE_METATYPE(qv::profiles::QVProfileSimple)
