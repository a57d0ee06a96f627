#pragma once

// The earlier receipt product's settings: its template (the converter's "receipt.plist" resource)
// and the user's settings file, read once per process. The user's file is only read: an outdated
// file is rebuilt in memory, never moved aside, and the settings the converter saves go to a file
// beside the working copy of the database ("receipt_settings.plist" in the current database
// folder).

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qv::convert::receipt {

class QVRPlist {
public:
    static QVRPlist& getPlist();
    // A fresh copy from these files (tests); the template's path empty for the resource.
    QVRPlist(const QString& templatePath, const QString& userPath);

    // The user file's place: <config home>/<suite prefix>.QuvindraReceiptInfo.plist.
    static QString userFilePath();
    static QString getKeyPath(const QVariantMap& column);
    static void convertCustList(QVariantList& list, const QVariantList& templateColumns);

    std::optional<QVariantMap> getDataBykey(const QString& key, const QVariant& value) const;
    std::optional<QVariantMap> getCustDataByLid(const QString& lid) const;
    // Writes "ExportType", "Default Currency" (13 as 99), "OCR Tag", the flags, "Custom Currency"
    // and "Default Currency Value" to the settings file beside the working copy.
    bool saveOutType();

    QVariantMap dictPlistData;
    QVariantMap dictPrePlistData;
    QVariantList arrListView;
    QVariantList arrCustListView;
    QVariantMap dictUiInitialize;
    QVariantMap dictSplit;
    bool bWndMax = false;
    int iSeleInboxIndex = -99;
    int iImgViewLayout = -1;
    bool bSortDesc = false;
    int iExportFormat = 0;
    int iCreatorCheck = 0;
    int nDefaultCurrency = -1;
    QString strDefaultCurrency;
    int nOCRTag = -1;
    bool bDBUpgradeSuccess = false;
    bool bDBRepairSuccess = false;
    bool bFirstLaunch = false;
    QString strCustomCurrency;
    bool bShowDefaultCurrencySetting = false;
    bool outdated = false; // the user file was missing columns or split titles

private:
    void loadData(const QString& templatePath);
    void loadPrePlistData(const QString& userPath);
    void getDefaultCurrency(const QVariant& storedValue);
};

} // namespace qv::convert::receipt
