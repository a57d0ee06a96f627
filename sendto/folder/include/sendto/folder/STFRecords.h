#pragma once

// The folder plug-in's records: the export-result reader, the file-set record (the documents as
// exported and as being edited, and the chosen save folder) and the settings record (one section per
// scan profile in the plug-in's settings file, and the launch-mode setting file).

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qv::sendto::folder {

enum RecordStatus : int {
    kRecordOK = 0,
    kNoPlistFile = 0x10001, // no path set, or no file there
    kPlistNotADictionary = 0x10002,
    kFillingFailed = 0x10003,
};

// "CONTENT%d" of content d (from 1).
QString contentKey(int d);

// Whether an exported file may be used: an existing regular file (not a link) that lies below one of
// `folders` once every link above it is followed. The export result is outside input, so every path
// read from it passes this check before it is read or changed.
bool isAcceptedExportFile(const QString& path, const QStringList& folders);
// Where the files an export result names may lie: beside the result list (the engine's hand-over
// folder), the suite's own folders, and the user's documents folder, where the home store files the
// scans it registers.
QStringList acceptedExportFolders(const QString& exportResultPath);

class STFContentsPlistInfo {
public:
    bool setPlistPath(const QString& path);
    // Builds the contents dictionary: 0, kNoPlistFile or kPlistNotADictionary.
    int readPlistInfo();
    QVariantMap getContentsInfoDict() const { return _dictContentsInfo; }
    // The export result's top-level value for `key`, read anew.
    QVariant objectForKey(const QString& key) const;

private:
    QString _strPlistPath;
    QVariantMap _dictContentsInfo;
};

class STFFiles {
public:
    // Loads the export named by the first path.
    void setOldContentsInfo(const QStringList& paths);
    QVariantMap getContentsInfo() const { return _dictContentsInfo; }
    QVariantMap getOldContentsInfo() const { return _dictOldContentsInfo; }
    void updateContentsInfo(const QVariantMap& contents) { _dictContentsInfo = contents; }
    QVariantMap* contentsInfo() { return &_dictContentsInfo; }

    void setSaveFolder(const QString& folder) { _strSaveFolder = folder; }
    QString getSaveFolder() const { return _strSaveFolder; }
    void setServerAddress(const QString& address) { _strServerAddress = address; }
    QString getServerAddress() const { return _strServerAddress; }
    void setSaveFolderDisplay(int display) { _nSaveFolderDisplay = display; }
    int getSaveFolderDisplay() const { return _nSaveFolderDisplay; }

    void addEditedNumber(const QString& key);
    void removeEditedNumber(const QString& key) { _arrEditedNumber.removeAll(key); }
    QStringList getEditedNumber() const { return _arrEditedNumber; }

    // Sizes in megabytes (bytes / 1,000,000): 0 when unreadable; a content's -1 when a file is.
    static float getFileSize(const QString& path);
    static float getContentSize(const QVariantMap& content);

private:
    QString _strSaveFolder;
    QString _strServerAddress;
    QVariantMap _dictOldContentsInfo;
    QVariantMap _dictContentsInfo;
    QStringList _arrEditedNumber;
    int _nSaveFolderDisplay = 1;
};

class STFPlistInfo {
public:
    // The plug-in's settings file in the user's Preferences folder.
    static QString defaultPlistPath();

    bool setPlistPath(const QString& path);
    int readPlistConfig(const QString& profileId);
    bool savePlistConfig(const QString& profileId);
    int resetPlistConfig();
    QVariant getConfigForKey(const QString& key) const;
    void setPlistConfig(const QVariant& value, const QString& key);
    void addObject(const QString& value, const QString& arrayKey);
    QVariantMap* section() { return &_dictPlistInfo; }

    // The folder launcher's information plist, which names the setting file.
    static QString launcherInfoPlistPath();
    // The launch-mode setting file.
    bool readSettingPlistConfig();
    bool saveSettingPlistConfig();
    bool resetSettingPlistConfig();
    void setLaunchMode(int mode);
    int launchMode() const { return _nLaunchMode; }
    QString settingPlistPath() const { return _strSettingPlistPath; }

private:
    QVariantMap _dictPlistInfo;
    bool _hasSection = false;
    QString _strPlistPath;
    QVariantMap _dictSettingPlistInfo;
    bool _hasSetting = false;
    QString _strSettingPlistPath;
    int _nLaunchMode = 0;
};

} // namespace qv::sendto::folder
