// The installation's firmware-update settings: whether firmware information may be asked of the
// maker's service, and the forced firmware update of a model.
#include "QVCustomInstallChk/QVCustomInstallChk.h"

#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>

namespace {

constexpr char kNetworkAccessSetting[] = "/Quelt/Quvindra/Zove/Config/QVNetworkAccessSetting.plist";

// The network-access settings of the first machine-wide data folder that holds them.
QVariantMap networkAccessSettings() {
    for (const std::string& dir : qv::paths::dataDirs()) {
        const QString path = QString::fromStdString(dir) + QLatin1String(kNetworkAccessSetting);
        if (QFileInfo::exists(path)) return qv::plist::readPlist(path).toMap();
    }
    return {};
}

} // namespace

int QVCIFWUpateType() {
    const QVariant value = networkAccessSettings().value(QStringLiteral("FWUpdate"));
    if (!value.isValid()) return 1;
    return value.toInt() == 0 ? 0 : 1;
}

QVariantMap QVCIForceFirmUpdateInfo(int) {
    // No installation of this suite names a forced firmware update: the configuration tool that
    // would write such an entry is not part of it.
    return {};
}

QString QVCIForceFirmVersion(int hardwareType) {
    return QVCIForceFirmUpdateInfo(hardwareType).value(QStringLiteral("FirmVer")).toString();
}
