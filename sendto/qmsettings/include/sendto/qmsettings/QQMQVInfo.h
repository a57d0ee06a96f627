#pragma once

// The attributes of one target application of the quick-menu lists (held under "APP_INFO" of its
// entry, in memory only), built from a send-to application's info plist, a custom application of
// the home settings or a partner service; and the group record.

#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#define QV_QMSETTINGS_EXPORT __attribute__((visibility("default")))

class QV_QMSETTINGS_EXPORT QQMQVInfo {
public:
    QQMQVInfo() = default;
    // A send-to (extension) entry; *error 0, -7 (info plist unreadable) or -9 (refused).
    static QSharedPointer<QQMQVInfo> initWithExtApp(const QVariantMap& entry, int* error);
    static QSharedPointer<QQMQVInfo> initWithCustApp(const QVariantMap& custom);
    static QSharedPointer<QQMQVInfo> initWithQVCloudApp(const QVariantMap& service);

    static QString getQvFileName(const QVariantMap& entry);
    int loadQV(const QVariantMap& plist, const QString& bundleId);
    void loadLabelDesc(const QVariantMap& plist);
    void handleSpecialQVItems();
    void check3rdParty(const QString& plistPath);
    // An earlier manager's application keeps its settings in the manager's folder of them.
    void set3rdPartySettingFile();
    // 0 nothing to do or already there; -2, -19, -7, -10; -14 over 10 MiB, -15 at most 10 MiB.
    int checkSaveFolder(const QString& resultPlistPath) const;
    int moveToSaveFolder(const QString& resultPlistPath) const;
    void setbCover(bool flag) { bCover = flag && !bSupportOffice; }
    bool isSupportQM() const { return ActionPickerClassic == 1; }

    // Typed two-dictionary reads: the new dictionary's value when in range and not the default,
    // else the old one's when in range, else the default.
    static int dictInt(const QString& key, const QVariantMap& newDict, const QString& oldKey,
                       const QVariantMap& oldDict, int defaultValue, int minimum, int maximum);
    static QString dictString(const QString& key, const QVariantMap& newDict, const QString& oldKey,
                              const QVariantMap& oldDict);

    int ActionPickerClassic = 0;
    QString Label, Description, IconFile;
    int Recommend = 0;
    int SupportDocType = 0;
    bool Show = true;
    int AppSetting = 0;
    QString SettingFile;
    int UseAppSetting = 0;
    int ResultFileType = 0;
    QString Bundle, BundleSetting, SettingExe, AppLocation;
    int WithoutLaunch = 0;
    int FileFormat = 0, FileFormatForCard = 0, FileFormatForReceipt = 0, FileFormatForPhoto = 0;
    int Wait = 0;
    int CardMode = 0;
    int OCRValidity = 0;
    int SaveFolderMode = 0;
    QString SaveFolder;
    QString szBundleID;
    bool b3rdParty = false;
    bool bTempAppSettingPlist = false;
    bool IsExtApp = false;
    int CommandID = -1;
    int EscanMode = 0;
    int RegisterToDazu = 0;
    int CardDataFileFormat = 2, CardDataFileOption = 0, CardDataPassApp = 0, CardImageFileFormat = 1;
    int DisableScanButton = 0;
    bool isUseQMResouceIcon = false;
    QString strPlistPath;
    bool bSupportOffice = false;
    bool bCover = false;
};

Q_DECLARE_METATYPE(QSharedPointer<QQMQVInfo>)

// The record of an entry, or null.
QV_QMSETTINGS_EXPORT QSharedPointer<QQMQVInfo> appInfoOf(const QVariantMap& entry);

class QV_QMSETTINGS_EXPORT QQMGroupInfo {
public:
    static QQMGroupInfo initWithGroupInfo(const QVariantMap& info);
    int GroupIndex = 0;
    QString GroupName;
    bool Expand = true;
    bool ShowAllTools = true;
    int ToolsCount = 0;
    QVariantList ToolsList;
    bool bClickShowAll = false;
};
