// Scan settings between their local form (small numbers) and the scanner-register form of the cloud
// (hexadecimal texts), and the save-folder forms of cloud profiles.

#include "QCInternal.h"

#include "qv/Paths.h"

namespace {

// Indexed by paper_size 0 to 9 together with kLengths: entry i of both describes one size, so edit
// them as a pair. kGeometry in QCTypedConvert.cpp holds the same pairs and has to stay in step.
const char* const kWidths[] = {"0x000028D0", "0x000026D0", "0x00001B50", "0x00001360", "0x000021A0",
                               "0x000017A0", "0x00001280", "0x000028D0", "0x000027E0", "0x000027E0"};
const char* const kLengths[] = {"0x000045A4", "0x000036D0", "0x000026C0", "0x00001B50", "0x00002F70",
                                "0x00002198", "0x00001B50", "0x00001274", "0x00003390", "0x000041A0"};

// Goes through text, so the number 3 and the text "3" both give 3. A missing key or text that is
// not a plain unsigned decimal gives 0.
uint64_t unsignedOf(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    return v.isValid() ? v.toString().toULongLong() : 0;
}

// Writes all twelve register texts whatever the input holds, since a missing key reads as 0. For
// example color_mode 3, image_quality 200 and paper_size 3 give window_id 0x02, compression_type
// 0x03, both resolutions 0x00C8, width 0x00001360 and length 0x00001B50.
QVariantMap toCloud(const QVariantMap& local) {
    const uint64_t color = unsignedOf(local, "color_mode"), quality = unsignedOf(local, "image_quality"),
                   handling = unsignedOf(local, "paper_handling"), paper = unsignedOf(local, "paper_size"),
                   compression = unsignedOf(local, "compression"),
                   mode = unsignedOf(local, "mode_select_params");
    QVariantMap out;
    out.insert("window_id", color == 2 ? "0x01" : color == 3 ? "0x02" : "0x00");
    out.insert("compression_type", color == 3 ? "0x03" : "0x81");
    const char* resolution = quality == 150   ? "0x0096"
                             : quality == 200 ? "0x00C8"
                             : quality == 300 ? "0x012C"
                                              : "0x0000";
    out.insert("x_resolution", resolution);
    out.insert("y_resolution", resolution);
    out.insert("paper_handling", handling == 1 ? "0x01" : "0x03");
    // Paper size 0 switches on all three automatic flags; size 7 has its own auto_length value,
    // 0x02.
    out.insert("over_scan", paper == 0 ? "0x01" : "0x00");
    out.insert("auto_size", paper == 0 ? "0x01" : "0x00");
    out.insert("auto_length", paper == 0 ? "0x01" : paper == 7 ? "0x02" : "0x00");
    out.insert("width", kWidths[paper <= 9 ? paper : 0]);
    out.insert("length", kLengths[paper <= 9 ? paper : 0]);
    out.insert("jpeg_quality", compression == 1 ? "0x0B" : compression == 2 ? "0x10" : "0x0F");
    out.insert("mode_select_params", mode == 0 ? "0x20" : "0x30");
    if (local.contains("prof_id")) out.insert("prof_id", local.value("prof_id"));
    return out;
}

// Reverses toCloud by comparing texts exactly, so case and leading zeros matter. Unknown texts
// fall to the last choice of each line.
QVariantMap toLocal(const QVariantMap& cloud) {
    auto text = [&](const char* key) { return cloud.value(QLatin1String(key)).toString(); };
    QVariantMap out;
    const QString window = text("window_id");
    out.insert("color_mode", qulonglong(window == "0x01" ? 2 : window == "0x02" ? 3 : 1));
    const QString x = text("x_resolution");
    out.insert("image_quality", qulonglong(x == "0x0000"   ? 0
                                           : x == "0x0096" ? 150
                                           : x == "0x00C8" ? 200
                                                           : 300));
    out.insert("paper_handling", qulonglong(text("paper_handling") == "0x01" ? 1 : 0));
    const QString length = text("length");
    qulonglong paper = 0;
    // Sizes 3 and 6 are left out because they share the length 0x00001B50; the width decides
    // between them below. A length that matches nothing stays 0.
    for (qulonglong i : {1, 2, 4, 5, 7, 8, 9})
        if (length == QLatin1String(kLengths[i])) paper = i;
    if (length == "0x00001B50") paper = text("width") == "0x00001360" ? 3 : 6;
    out.insert("paper_size", paper);
    const QString jpeg = text("jpeg_quality");
    out.insert("compression", qulonglong(jpeg == "0x0B" ? 1 : jpeg == "0x10" ? 2 : 0));
    out.insert("mode_select_params", qulonglong(text("mode_select_params") == "0x20" ? 0 : 1));
    if (cloud.contains("prof_id")) out.insert("prof_id", cloud.value("prof_id"));
    return out;
}

} // namespace

// The direction is chosen by the number of entries, not by a flag. No settings give no result,
// while an empty map gives an empty map.
std::optional<QVariantMap> convertScanSetting(const std::optional<QVariantMap>& settings) {
    if (!settings) {
        qc::QCLog(__func__, QStringLiteral("convertScanSetting origianSettings is nil"));
        return std::nullopt;
    }
    qc::SDKLog(__func__, QStringLiteral("convertScanSetting begin..."));
    QVariantMap copy = *settings;
    for (auto it = copy.begin(); it != copy.end(); ++it)
        if (it.value().isNull()) it.value() = QString("");
    QVariantMap out;
    // toCloud reads six keys and may copy prof_id, seven at most, while its result has at least
    // twelve. Eight entries or more are therefore taken as the cloud form. An additional local key
    // would reach that limit and turn the conversion round.
    if (copy.size() >= 8)
        out = {{"scanner_setting", toLocal(copy)}};
    else if (!copy.isEmpty())
        out = toCloud(copy);
    qc::SDKLog(__func__, QStringLiteral("convertScanSetting end..., data = %1").arg(qc::describeForLog(out)));
    return out;
}

namespace qc {

// Replaces a machine-dependent prefix with a tag that decodeSaveFolder can resolve elsewhere. The
// root is tested before the home folder because a root inside home matches both.
QString encodeSaveFolder(const QString& saveFolder, const QString& rootFolder) {
    const QString home = QString::fromStdString(qv::paths::homeDir());
    if (!rootFolder.isEmpty() && saveFolder.startsWith(rootFolder))
        return QStringLiteral("<ALLPath>%QuvindraDazu%") + QString(saveFolder).remove(rootFolder);
    if (!home.isEmpty() && saveFolder.startsWith(home))
        return QStringLiteral("<ALLPath>%userfolder%") + QString(saveFolder).remove(home);
    return QStringLiteral("<MacPath>") + saveFolder;
}

QString decodeSaveFolder(const QString& cloudFolder, const QString& rootFolder) {
    static const QString dazu = QStringLiteral("<ALLPath>%QuvindraDazu%"), mac = QStringLiteral("<MacPath>"),
                         user = QStringLiteral("<ALLPath>%userfolder%"), win = QStringLiteral("<WinPath>");
    if (cloudFolder.startsWith(dazu)) return rootFolder + QString(cloudFolder).remove(dazu);
    if (cloudFolder.startsWith(mac)) return QString(cloudFolder).remove(mac);
    if (cloudFolder.startsWith(user)) {
        // The leading slash makes part 0 empty, so "/Users/ann" yields "Users" and "ann" as parts
        // 1 and 2.
        const QStringList parts = QString::fromStdString(qv::paths::homeDir()).split(QLatin1Char('/'));
        return QStringLiteral("/%1/%2%3")
            .arg(parts.value(1), parts.value(2), QString(cloudFolder).remove(user));
    }
    // The Windows path itself is dropped and the root folder takes its place.
    if (cloudFolder.startsWith(win)) return rootFolder;
    return cloudFolder;
}

} // namespace qc
