/*
 * Reduces the action records of a scan to one summary and writes it, or the scan's own dictionary,
 * as an XML plist. Both writers keep the same order: prepare the folder, write, and only after a
 * successful write log what was sent and return the path. scanResultForQM itself only reads from
 * the disk: the first record's profile and the sizes of the images.
 */
#include "Connection/QMStartFiles.h"

#include "NoticeFiles.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>

namespace qv::reg {

namespace {

namespace K = ScanResultForQMKeyName;

// A missing folder is made together with its parents. Something else of that name, such as a plain
// file, is left alone and counts as a failure.
bool prepareFolder(const QString& folder) {
    const QFileInfo fi(folder);
    if (fi.isDir()) return true;
    if (!fi.exists() && QDir().mkpath(folder)) return true;
    QVLOG_ERROR("Create folder failed");
    return false;
}

std::optional<qint64> integerOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!plist::variantIsInteger(v)) return std::nullopt;
    return plist::variantAsInteger(v);
}

} // namespace

QVariantMap scanResultForQM(const std::vector<ActionInfoScanPtr>& records) {
    // The starting values are what the summary reports when the list is empty or its first record
    // is null; firstType and notRegistered are then 1, not 0.
    qint64 deviceType = 0, osprey = 0, firstType = 1, notRegistered = 1, ae = 0, ai = 0, maxKB = 0;
    QString serial;
    // Indexed by content type 1 to 4; element 0 stays unused.
    qint64 counts[5] = {0, 0, 0, 0, 0};
    qint64 jpg = 0, pdf = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        if (!r) continue;
        if (i == 0) {
            firstType = r->_contentType;
            notRegistered = r->_notRegisterToDazu;
            ae = r->_isAEDevice;
        }
        if (r->_contentType >= 1 && r->_contentType <= 4) ++counts[r->_contentType];
        // Each content type owns one bit: types 1, 2, 3 and 4 give 1, 2, 4 and 8. A type 3 record
        // whose image is a pdf adds 4 to the pdf mask. Once both masks are 15, no later record can
        // change them.
        if ((jpg != 15 || pdf != 15) && r->_scanData && r->_contentType >= 1 && r->_contentType <= 4) {
            const qint64 bit = qint64(1) << (r->_contentType - 1);
            for (const auto& s : *r->_scanData) {
                if (!s || s->imgPath.isEmpty()) continue;
                const QString ext = QFileInfo(s->imgPath).suffix();
                if (ext == u"pdf")
                    pdf |= bit;
                else if (ext == u"jpg" || ext == u"jpeg")
                    jpg |= bit;
                // The first image with a path decides for the whole record, even when its
                // extension is neither kind.
                break;
            }
        }
    }
    if (!records.empty() && records.front()) {
        const auto& first = records.front();
        const QVariantMap profile =
            first->_profileSetting ? plist::readPlist(*first->_profileSetting).toMap() : QVariantMap();
        // The serial is read only along with an integer device type; otherwise it stays empty.
        if (const auto type = integerOf(profile, "Device Type")) {
            deviceType = *type;
            const QVariant s = profile.value(QStringLiteral("Device Serial"));
            if (s.typeId() == QMetaType::QString) serial = s.toString();
        }
        osprey = first->_ospreyMode.value_or(0);
        const auto useAI = integerOf(profile, "UseAISettings");
        const auto mode = integerOf(profile, "Document Mode");
        // Needs UseAISettings 1 and an integer document mode other than 4; a profile lacking
        // either gives 0. IsShowAI and IsUseAI both get this value.
        ai = useAI == 1 && mode && *mode != 4 ? 1 : 0;
        // Whole kilobytes, rounded down: 2047 bytes give 1, 1000 bytes give 0. Paths without a
        // file are skipped.
        for (const auto& r : records)
            if (r && r->_scanData)
                for (const auto& s : *r->_scanData)
                    if (s && !s->imgPath.isEmpty())
                        if (const QFileInfo fi(s->imgPath); fi.exists())
                            maxKB = std::max(maxKB, fi.size() >> 10);
    }
    return {{K::DeviceType, deviceType},
            {K::OspreyMode, osprey},
            {K::FirstContentDocType, firstType},
            {K::NotRegisterToDazu, notRegistered},
            {K::DocType, QVariantMap{{K::DocumentCount, counts[1]},
                                     {K::CardCount, counts[2]},
                                     {K::ReceiptCount, counts[3]},
                                     {K::PhotoCount, counts[4]}}},
            {K::FileType, QVariantMap{{K::HasJPGFile, jpg}, {K::HasPDFFile, pdf}}},
            {K::MaxFileSizeKB, maxKB},
            {K::DeviceSerial, serial},
            {K::AEDevice, ae},
            {K::IsShowAI, ai},
            {K::IsUseAI, ai}};
}

std::optional<QString> writeScanInfoFileForQM(const QString& saveFolder, const QVariantMap& scanInfo) {
    if (!prepareFolder(saveFolder)) return std::nullopt;
    const QString path = saveFolder + QStringLiteral("/ScanInfoForQM.plist");
    if (!plist::writePlist(path, scanInfo, plist::Format::Xml)) return std::nullopt;
    logForQM(scanInfo, QMLogTypeString::scanInfoSend);
    return path;
}

std::optional<QString> writeScanResultFileForQM(const QString& saveFolder,
                                                const std::vector<ActionInfoScanPtr>& actionInfoList) {
    if (!prepareFolder(saveFolder)) return std::nullopt;
    const QString path = saveFolder + QStringLiteral("/ScanResultForQM.plist");
    const QVariantMap result = scanResultForQM(actionInfoList);
    if (!plist::writePlist(path, result, plist::Format::Xml)) return std::nullopt;
    logForQM(result, QMLogTypeString::infoForQMSend);
    return path;
}

} // namespace qv::reg
