#pragma once

// The quick menu's two start files for the files of a scan, as the registration engine writes them:
// the scan-result plist (argument 1: the save folder, the scanned files, the SDK scan-settings plist,
// the file format and the profile settings file) and the scan-information file (argument 2: the
// device, the counts of each document kind, the kinds with JPEG and with PDF files, the largest
// file, the AI switch). The files land in the scan's folder beside the scanned files.

#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace qv::testing {

struct QuickMenuScan {
    QString folder;     // the scan's folder, made when missing
    QStringList files;  // the scanned files (absolute paths)
    QList<int> kinds;   // the document kind of each file: 1 document, 2 card, 3 receipt, 4 photo
    int scanFormat = 1; // 1 PDF; 7, 8 and 9 are the office formats
    int deviceType = 40;
    QString deviceSerial = QStringLiteral("QA0000001");
    int aeDevice = 0;
    int showAI = 0, useAI = 0;
    int vozavKinds = 0; // bit set of the kinds scanned in v-ozav mode ("ScanType" 1)
};

struct QuickMenuStartFiles {
    QString scanResult, scanInfo;
    bool ok = false;
};

inline QuickMenuStartFiles writeQuickMenuStartFiles(const QuickMenuScan& scan) {
    QuickMenuStartFiles out;
    if (!QDir().mkpath(scan.folder)) return out;
    const QString sdk = scan.folder + QStringLiteral("/QvhImgSDKScanSettings.plist");
    const char* const sdkKinds[] = {"SCAN", "SCANCARD", "SCANRECEIPT", "SCANPHOTO"};
    QVariantMap sdkSettings;
    for (int bit = 0; bit < 4; ++bit)
        sdkSettings.insert(QString::fromLatin1(sdkKinds[bit]),
                           QVariantMap{{QStringLiteral("ScanType"), (scan.vozavKinds >> bit) & 1}});
    const QString profile = scan.folder + QStringLiteral("/ScanProfileSetting.plist");
    int firstKind = scan.kinds.value(0, 1);
    QVariantList configs;
    for (int kind = 1; kind <= 4; ++kind)
        configs << QVariantMap{{QStringLiteral("DocType"), kind}, {QStringLiteral("File Split"), 0}};
    qint64 counts[5] = {0, 0, 0, 0, 0};
    qint64 jpg = 0, pdf = 0, largestKB = 0;
    QVariantList files;
    for (int i = 0; i < scan.files.size(); ++i) {
        const int kind = scan.kinds.value(i, 1);
        if (kind >= 1 && kind <= 4) ++counts[kind];
        const QFileInfo file(scan.files.at(i));
        const QString suffix = file.suffix().toLower();
        if (suffix == QLatin1String("pdf")) pdf |= qint64(1) << (kind - 1);
        if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) jpg |= qint64(1) << (kind - 1);
        largestKB = std::max(largestKB, file.size() >> 10);
        files << file.absoluteFilePath();
    }
    out.scanResult = scan.folder + QStringLiteral("/ScanResultForQM.plist");
    out.scanInfo = scan.folder + QStringLiteral("/ScanInfoForQM.plist");
    const QVariantMap result{
        {QStringLiteral("SaveFolderPath"), scan.folder}, {QStringLiteral("FILES"), files},
        {QStringLiteral("SDKScanSettingsPath"), sdk},    {QStringLiteral("ScanFormat"), scan.scanFormat},
        {QStringLiteral("ScanProfileSetting"), profile}, {QStringLiteral("INFO"), QVariantMap{}}};
    const QVariantMap info{
        {QStringLiteral("DeviceType"), scan.deviceType},
        {QStringLiteral("OspreyMode"), 0},
        {QStringLiteral("FirstContentDocType"), firstKind},
        {QStringLiteral("NotRegisterToDazu"), 0},
        {QStringLiteral("DocType"), QVariantMap{{QStringLiteral("DocumentCount"), counts[1]},
                                                {QStringLiteral("CardCount"), counts[2]},
                                                {QStringLiteral("ReceiptCount"), counts[3]},
                                                {QStringLiteral("PhotoCount"), counts[4]}}},
        {QStringLiteral("FileType"),
         QVariantMap{{QStringLiteral("HasJPGFile"), jpg}, {QStringLiteral("HasPDFFile"), pdf}}},
        {QStringLiteral("MaxFileSizeKB"), largestKB},
        {QStringLiteral("DeviceSerial"), scan.deviceSerial},
        {QStringLiteral("AEDevice"), scan.aeDevice},
        {QStringLiteral("IsShowAI"), scan.showAI},
        {QStringLiteral("IsUseAI"), scan.useAI}};
    const QVariantMap profileSettings{{QStringLiteral("DocType"), firstKind},
                                      {QStringLiteral("Configs"), configs},
                                      {QStringLiteral("ProfileID"), 1},
                                      {QStringLiteral("Paper Type"), 0}};
    out.ok = qv::plist::writePlist(sdk, sdkSettings, qv::plist::Format::Xml) &&
             qv::plist::writePlist(profile, profileSettings, qv::plist::Format::Xml) &&
             qv::plist::writePlist(out.scanResult, result, qv::plist::Format::Xml) &&
             qv::plist::writePlist(out.scanInfo, info, qv::plist::Format::Xml);
    return out;
}

} // namespace qv::testing
