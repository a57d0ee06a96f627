/*
 * Reads the plists that describe a scan and keeps what they say in global start values and in
 * QQMFiles, and decides whether a path lies in an accepted folder. The mask from
 * loadEscanModeFromScanResult() is an input of loadScanInfoFromTmpFile(), so it has to be computed
 * first. A loader that can't read its plist leaves the globals as they were, and g_iEscanMode is
 * raised to 1 but lowered only by resetStartValues(), so the reset belongs before the loaders of a
 * new start.
 */
#include "QQMFiles.h"

#include "sendto/qmsettings/NewQQMPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv::quickmenu {

int g_MaxFileSize = 0;
int g_ShowAI = 0;
int g_UseAI = 0;
int g_DeviceType = 17;
int g_AEDevice = 0;
QString g_DeviceSerial;
int g_DocType = 0;
int g_iEscanMode = 0;

namespace {

constexpr int kDefaultDeviceType = 17;

bool load(const QString& path, QVariantMap* out) {
    return !path.isEmpty() && loadPlist(path, out) == 0;
}

bool isBelow(const QString& path, const QString& root) {
    // A root that doesn't exist has an empty canonical path. Without this test it would become "/"
    // below and accept every absolute path.
    if (root.isEmpty()) return false;
    const QString r = QDir::cleanPath(root);
    // The slash keeps "/data/ab" from counting as below "/data/a". The root "/" already ends in
    // one and gets no second. The root itself is accepted too.
    return path == r || path.startsWith(r.endsWith(u'/') ? r : r + u'/');
}

} // namespace

// These values repeat the initial ones of the globals above and must be changed together with
// them.
void resetStartValues() {
    g_MaxFileSize = 0;
    g_ShowAI = 0;
    g_UseAI = 0;
    g_DeviceType = kDefaultDeviceType;
    g_AEDevice = 0;
    g_DeviceSerial.clear();
    g_DocType = 0;
    g_iEscanMode = 0;
    // -1 lies outside the 0 to 4 that loadScanInfoFromTmpFile() assigns, so it means no document
    // counts have been taken in.
    g_SupportDocType = -1;
    g_ScanContentDocType = 0;
    g_bOffice = 0;
}

bool isAcceptedStartPath(const QString& path, bool folder, const QStringList& roots) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    const QFileInfo info(path);
    if (!info.exists() || (folder ? !info.isDir() : !info.isFile())) return false;
    // Compared after resolving links, so a link cannot lead out of the accepted folders.
    const QString real = info.canonicalFilePath();
    for (const QString& root : roots) {
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        if (isBelow(real, realRoot)) return true;
    }
    return false;
}

// An empty location among these does no harm: its canonical path is empty and isBelow() refuses
// it.
QStringList startPathRoots(const QString& scanResultPath) {
    QStringList roots;
    if (!scanResultPath.isEmpty()) roots << QFileInfo(scanResultPath).absolutePath();
    roots << QDir::homePath() << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
          << QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return roots;
}

void QQMFiles::setScanRstFile(const QString& path) {
    strScanRstFilePath = path;
    updateScanFiles();
}

void QQMFiles::updateScanFiles() {
    // Cleared before loading, so an unreadable plist leaves no paths of the previous scan;
    // strSaveFolderPath keeps its value in that case.
    arScanFilePaths.clear();
    QVariantMap result;
    if (!load(strScanRstFilePath, &result)) return;
    strSaveFolderPath = getStringFromDict(result, QStringLiteral("SaveFolderPath"));
    const QVariant files = result.value(QStringLiteral("FILES"));
    if (files.typeId() != QMetaType::QVariantList) return;
    for (const QVariant& f : files.toList())
        if (f.typeId() == QMetaType::QString) arScanFilePaths << f.toString();
}

int loadEscanModeFromScanResult(const QString& scanResultPath) {
    QVariantMap result, sdk;
    if (!load(scanResultPath, &result)) return 0;
    const QString sdkPath = getStringFromDict(result, QStringLiteral("SDKScanSettingsPath"));
    // The settings path comes out of the plist, so it must name an existing file below the start
    // path roots before it is opened; otherwise the mask is 0.
    if (!isAcceptedStartPath(sdkPath, false, startPathRoots(scanResultPath)) || !load(sdkPath, &sdk))
        return 0;
    // The position in this array is the bit in the mask: SCAN and SCANRECEIPT with a "ScanType" of
    // 1 give 1 + 4 = 5. loadScanInfoFromTmpFile() tests the bits in the same order, so the two
    // must stay in step.
    static const char* const kinds[] = {"SCAN", "SCANCARD", "SCANRECEIPT", "SCANPHOTO"};
    int mask = 0;
    for (int bit = 0; bit < 4; ++bit) {
        const QVariant kind = sdk.value(QString::fromLatin1(kinds[bit]));
        if (kind.typeId() != QMetaType::QVariantMap) continue;
        if (getIntValueFromDict(kind.toMap(), QStringLiteral("ScanType"), 0) == 1) mask |= 1 << bit;
    }
    return mask;
}

void loadScanInfoFromTmpFile(const QString& scanInfoPath, int escanMask) {
    QVariantMap info;
    if (!load(scanInfoPath, &info)) return;
    g_MaxFileSize = getIntValueFromDict(info, QStringLiteral("MaxFileSizeKB"), 0);
    g_ShowAI = getIntValueFromDict(info, QStringLiteral("IsShowAI"), 0);
    g_UseAI = getIntValueFromDict(info, QStringLiteral("IsUseAI"), 0);
    g_DeviceType = getIntValueFromDict(info, QStringLiteral("DeviceType"), kDefaultDeviceType);
    g_AEDevice = getIntValueFromDict(info, QStringLiteral("AEDevice"), 0);
    g_DeviceSerial = getStringFromDict(info, QStringLiteral("DeviceSerial"));
    const QVariant docType = info.value(QStringLiteral("DocType"));
    // Without a map of counts, g_SupportDocType, g_iEscanMode and g_ScanContentDocType keep their
    // values.
    if (docType.typeId() != QMetaType::QVariantMap) return;
    const QVariantMap counts = docType.toMap();
    // 64-bit, so the sum of four int counts can't overflow.
    const qint64 d = getIntValueFromDict(counts, QStringLiteral("DocumentCount"), 0);
    const qint64 b = getIntValueFromDict(counts, QStringLiteral("CardCount"), 0);
    const qint64 r = getIntValueFromDict(counts, QStringLiteral("ReceiptCount"), 0);
    const qint64 p = getIntValueFromDict(counts, QStringLiteral("PhotoCount"), 0);
    const qint64 total = d + b + r + p;
    // Finds the one kind that makes up the whole total: 3 receipts alone give 3, while 2 documents
    // and 1 photo total 3, match no single kind and give 0. When every count is zero, this first
    // test already holds and gives 1.
    if (total == d)
        g_SupportDocType = 1;
    else if (total == b)
        g_SupportDocType = 2;
    else if (total == r)
        g_SupportDocType = 3;
    else if (d + b + r == 0)
        g_SupportDocType = 4;
    else if (total != 0)
        g_SupportDocType = 0;
    // One kind that is both in the mask and present is enough: mask 5 with a receipt sets the
    // mode, mask 5 with only cards doesn't.
    if (((escanMask & 1) && d > 0) || ((escanMask & 2) && b > 0) || ((escanMask & 4) && r > 0) ||
        ((escanMask & 8) && p > 0))
        g_iEscanMode = 1;
    // One bit for each kind present, whatever its count: 3 documents and 1 photo give 1 + 8 = 9.
    g_ScanContentDocType = int(d > 0) | int(b > 0) << 1 | int(r > 0) << 2 | int(p > 0) << 3;
}

void loadScanFormatFromScanResult(const QString& scanResultPath) {
    QVariantMap result;
    if (!load(scanResultPath, &result)) return;
    const int format = getIntValueFromDict(result, QStringLiteral("ScanFormat"), 0);
    g_bOffice = (format == 7 || format == 8 || format == 9) ? 1 : 0;
}

QString getScanProfilePath(const QString& scanResultPath) {
    QVariantMap result;
    if (!load(scanResultPath, &result)) return {};
    return getStringFromDict(result, QStringLiteral("ScanProfileSetting"));
}

void loadDocTypeFromTmpFile(const QString& profileSettingsPath) {
    QVariantMap profile;
    if (!load(profileSettingsPath, &profile)) return;
    g_DocType = getIntValueFromDict(profile, QStringLiteral("DocType"), 0);
}

} // namespace qv::quickmenu
