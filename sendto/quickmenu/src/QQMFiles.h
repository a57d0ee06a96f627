#pragma once

// The quick menu's start files: the scan-result plist and the scan-information file that the
// registration engine starts it with, the program-wide values read from them, and the record
// through which the rest of the program reaches the files.

#include <QString>
#include <QStringList>

namespace qv::quickmenu {

// Program-wide values read at start (the settings library keeps g_SupportDocType,
// g_ScanContentDocType and g_bOffice).
extern int g_MaxFileSize; // KB
extern int g_ShowAI;
extern int g_UseAI;
extern int g_DeviceType; // 17 when the start files do not say
extern int g_AEDevice;
extern QString g_DeviceSerial;
extern int g_DocType;
extern int g_iEscanMode;

// Puts every start-file value back to its start value.
void resetStartValues();

class QQMFiles {
public:
    void setScanRstFile(const QString& path);
    // Re-reads "SaveFolderPath" and "FILES" from the scan-result plist.
    void updateScanFiles();
    void setTmpFile(const QString& path) { strTmpFilePath = path; }
    void setScanProfileSetFile(const QString& path) { strScanProfileSetFilePath = path; }

    QString getScanRstFile() const { return strScanRstFilePath; }
    QString getTmpFile() const { return strTmpFilePath; }
    QString getSaveFolderPath() const { return strSaveFolderPath; }
    QString getScanProfileSetFile() const { return strScanProfileSetFilePath; }
    const QStringList& scanFilePaths() const { return arScanFilePaths; }

private:
    QString strScanRstFilePath;
    QString strTmpFilePath;
    QString strSaveFolderPath;
    QStringList arScanFilePaths;
    QString strScanProfileSetFilePath;
};

// The readers of the start, each doing nothing when its file does not load.
int loadEscanModeFromScanResult(const QString& scanResultPath);
void loadScanInfoFromTmpFile(const QString& scanInfoPath, int escanMask);
void loadScanFormatFromScanResult(const QString& scanResultPath);
QString getScanProfilePath(const QString& scanResultPath);
void loadDocTypeFromTmpFile(const QString& profileSettingsPath);

// A path named inside a start file is used only when it is absolute, exists with the right kind
// (a file, or a folder when `folder`) and lies below one of `roots` (whole path components).
bool isAcceptedStartPath(const QString& path, bool folder, const QStringList& roots);
// The folders a start-file path may lie in: the scan's folder (the scan-result plist's), the
// user's home and the suite's work folders.
QStringList startPathRoots(const QString& scanResultPath);

} // namespace qv::quickmenu
