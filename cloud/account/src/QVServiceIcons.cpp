/*
 * Keeps the icons of outside services in two separate sets. loadExServiceIcons empties the folder
 * from getSavePath, fetches light and dark icons into it, and then records their paths through
 * setQCloudISVFileInfo on the main thread. The other set holds drawn icons in memory and saved
 * ones in a runtime folder, decoded when first asked for; its two maps share one lock. Both sets
 * name their files through iconFileName, and both downloaded bytes and files read back pass
 * through decodeServiceIcon.
 */
#include "qv/cloud/account/QVServiceIcons.h"

#include "qv/cloud/account/QVMCCommon.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/api/QVDazuQCloudController.h"
#include "qv/cloud/info/QVDazuQCloudDefines.h"
#include "qv/cloud/info/QVDazuQCloudUtil.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QSaveFile>
#include <QUrl>

namespace qv::cloud::account {

namespace {

constexpr char kFile[] = "QVServiceIcons";
const QSize kPlaceholder(150, 56);

QString iconPathIn(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + iconFileName(name);
}

// The service's icon, decoded within the caps; a null image when it cannot be had.
QImage fetchIcon(const QString& imageID) {
    QVariantMap error;
    const QByteArray data = getThumbImage(imageID, &error);
    if (!error.isEmpty()) return {};
    return decodeServiceIcon(data);
}

// temp holds the icons drawn by CreateExServiceTempIcon, loaded the ones decoded from files; both
// are keyed by the plain service name, not the file name. The lock covers both maps, and
// SaveExServiceIcon and GetExServiceIcon also keep it while they work on the disk.
struct SheetIcons {
    QMutex lock;
    QHash<QString, QImage> temp, loaded;
};

SheetIcons& sheetIcons() {
    static SheetIcons* icons = new SheetIcons; // used until the process ends
    return *icons;
}

// A failed fetch still ends in a saved icon: a transparent image with the service's name drawn on
// it. The dark variant is stored under the name plus _d.
void saveOne(const QString& name, const QString& imageID, const QString& folder, bool dark) {
    QImage image = fetchIcon(imageID);
    if (image.isNull()) {
        image = QImage(kPlaceholder, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        CreateExISVServiceTempIcon(name, kPlaceholder, &image, dark);
    }
    SaveExISVServiceIcon(dark ? name + QStringLiteral("_d") : name, image, folder);
}

} // namespace

std::optional<QString> getSavePath() {
    const std::string support = qv::paths::suiteSupportDir();
    if (support.empty()) return std::nullopt;
    return QString::fromStdString(support) + QStringLiteral("/ExternalService_NewQM");
}

QString iconFileName(const QString& name) {
    // A slash becomes %2F, so a name such as a/b stays one file, a%2Fb.exse_icon, instead of
    // reaching into another folder. The percent sign is encoded too, which keeps different names
    // from ending up in the same file. Space, hyphen and underscore stay as they are.
    QString file = QString::fromLatin1(QUrl::toPercentEncoding(name, " -_"));
    // No hidden file either.
    if (file.startsWith(QLatin1Char('.'))) file.replace(0, 1, QStringLiteral("%2E"));
    return file + QStringLiteral(".exse_icon");
}

bool isHaveISVServiceIcon(const std::optional<QString>& name, const std::optional<QString>& folder) {
    if (!name || !folder || !QFileInfo(*folder).isDir()) return false;
    return QFileInfo::exists(iconPathIn(*folder, *name));
}

void SaveExISVServiceIcon(const std::optional<QString>& name, const QImage& image,
                          const std::optional<QString>& folder) {
    if (!name || image.isNull() || !folder) return;
    QDir().mkpath(*folder);
    QSaveFile file(iconPathIn(*folder, *name));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        qv::logError(kFile, "SaveExISVServiceIcon", __LINE__, std::string("An icon could not be saved."));
}

// Draws onto the caller's image without clearing it first; size sets only the layout and should
// match the image. With 150 by 56 the text gets 138 by 44, after a margin of 6 on all sides, and a
// name too long for that is cut with an ellipsis.
bool CreateExISVServiceTempIcon(const std::optional<QString>& name, const QSize& size, QImage* image,
                                bool dark) {
    if (!name || size.isEmpty()) return false;
    if (!image || image->isNull()) {
        qv::logError(kFile, "CreateExISVServiceTempIcon", __LINE__,
                     std::string("CreateExISVServiceTempIcon, failed. newImage is nil"));
        return false;
    }
    QPainter painter(image);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(dark ? Qt::white : Qt::black);
    const QRect area(6, 6, size.width() - 12, size.height() - 12);
    const QString shown = painter.fontMetrics().elidedText(*name, Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignCenter, shown);
    return true;
}

QImage decodeServiceIcon(const QByteArray& data) {
    if (data.isEmpty() || data.size() > kMaxIconBytes) return {};
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    // Reads the dimensions before any pixels are decoded, so a small file that claims a huge
    // picture is turned away before memory is set aside for it. A picture whose size cannot be
    // told in advance is refused as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxIconSide || size.height() > kMaxIconSide) return {};
    return reader.read();
}

std::optional<QString> exServiceIconFolder() {
    const std::string runtime = qv::paths::runtimeDir();
    if (runtime.empty()) return std::nullopt;
    return QString::fromStdString(runtime) + QStringLiteral("/TemporaryItems/ExServiceIcons");
}

std::optional<QImage> GetExServiceTempIcon(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    SheetIcons& icons = sheetIcons();
    QMutexLocker guard(&icons.lock);
    const auto it = icons.temp.constFind(*name);
    if (it == icons.temp.constEnd()) return std::nullopt;
    return *it;
}

bool CreateExServiceTempIcon(const std::optional<QString>& name, const QSize& size) {
    if (!name || size.isEmpty()) return false;
    SheetIcons& icons = sheetIcons();
    QMutexLocker guard(&icons.lock);
    // The first drawing of a name stands until ClearExServiceTempIcons; a later call with another
    // size still returns true and changes nothing.
    if (icons.temp.contains(*name)) return true;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        qv::logWarning(kFile, "CreateExServiceTempIcon", __LINE__,
                       std::string("CreateExServiceTempIcon, failed. newImage is nil"));
        return false;
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRect area(12, 0, size.width() - 12, size.height());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(*name, Qt::ElideRight, area.width()));
    painter.end();
    icons.temp.insert(*name, image);
    return true;
}

void ClearExServiceTempIcons() {
    SheetIcons& icons = sheetIcons();
    QMutexLocker guard(&icons.lock);
    qv::logInfo(kFile, "ClearExServiceTempIcons", __LINE__,
                "clear temp icons: " + icons.temp.keys().join(QStringLiteral(", ")).toStdString());
    // The loaded icons and the files in the runtime folder stay.
    icons.temp.clear();
}

void SaveExServiceIcon(const std::optional<QString>& name, const QImage& image) {
    const std::optional<QString> folder = exServiceIconFolder();
    if (!name || image.isNull() || !folder) return;
    SheetIcons& icons = sheetIcons();
    QMutexLocker guard(&icons.lock);
    // A name already read from disk keeps its old picture, so the new image is not written either.
    // Nothing is put into loaded here; the next GetExServiceIcon reads the file.
    if (icons.loaded.contains(*name)) return;
    if (!qv::paths::ensureDir(qv::paths::runtimeDir()) || !QDir().mkpath(*folder)) return;
    // The folder is closed to other users before an icon is written into it, also when it existed
    // already with wider permissions.
    QFile::setPermissions(*folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile file(iconPathIn(*folder, *name));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
        qv::logError(kFile, "SaveExServiceIcon", __LINE__, std::string("An icon could not be saved."));
}

std::optional<QImage> GetExServiceIcon(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    SheetIcons& icons = sheetIcons();
    QMutexLocker guard(&icons.lock);
    if (!icons.loaded.contains(*name)) {
        const std::optional<QString> folder = exServiceIconFolder();
        if (!folder) return std::nullopt;
        QFile file(iconPathIn(*folder, *name));
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        // The extra byte lets decodeServiceIcon see that a file is too big; reading exactly the
        // limit would pass a cut-off file on as if it were whole. A failed read or decode is not
        // remembered, so the next call tries again.
        const QImage image = decodeServiceIcon(file.read(kMaxIconBytes + 1));
        if (image.isNull()) return std::nullopt;
        icons.loaded.insert(*name, image);
    }
    return icons.loaded.value(*name);
}

// An empty list is logged but still carried through: the folder is emptied and a plist with no
// services is written.
void loadExServiceIcons(const QVariantList& list, bool) {
    if (list.isEmpty()) qv::logWarning(kFile, "loadExServiceIcons", __LINE__, std::string("no list"));
    const std::optional<QString> folder = getSavePath();
    if (!folder) return;
    // Every icon is fetched anew.
    QDir(*folder).removeRecursively();
    for (const QVariant& entry : list) {
        const QVariantMap service = entry.toMap();
        const QVariantMap settings = service.value(QStringLiteral("Settings")).toMap();
        // A service without Settings gets no icon, but it stays in the list saved below, with
        // paths to files that may not exist.
        if (settings.isEmpty()) continue;
        const QString name = service.value(QStringLiteral("name")).toString();
        const QVariant light = settings.value(QStringLiteral("service_icon_id"));
        if (light.isValid()) {
            // A name met earlier in the list has its icons already, the dark one too.
            if (isHaveISVServiceIcon(name, folder)) continue;
            saveOne(name, light.toString(), *folder, false);
        }
        const QVariant dark = settings.value(QStringLiteral("service_dark_icon_id"));
        if (dark.isValid() && !isHaveISVServiceIcon(name + QStringLiteral("_d"), folder))
            saveOne(name, dark.toString(), *folder, true);
    }
    // The lambda carries copies of the list and the folder because this function may have returned
    // by the time it runs. It is queued after the last icon has been dealt with, so the plist does
    // not appear ahead of the icons it points to.
    PerformOnMainThreadAsync([list, folder = *folder] {
        QVariantList withPaths;
        for (const QVariant& entry : list) {
            QVariantMap service = entry.toMap();
            const QString name = service.value(QStringLiteral("name")).toString();
            service.insert(QStringLiteral("iconPath"), iconPathIn(folder, name));
            service.insert(QStringLiteral("darkIconPath"), iconPathIn(folder, name + QStringLiteral("_d")));
            withPaths << service;
        }
        const QString url = QVDazuQCloudUtil::getQCloudInfoPlist(QLatin1String(QCLOUDINFO_KEY_QCLOUDURL))
                                .value_or(QVariant())
                                .toString();
        const QString locale = QVDazuQCloudUtil::getQCloudInfoPlist(QLatin1String(QCLOUDINFO_KEY_USERLOCALE))
                                   .value_or(QVariant())
                                   .toString();
        // ja_JP gives JP; a locale without an underscore, or with nothing after it, gets JP as
        // well.
        const qsizetype underscore = locale.indexOf(QLatin1Char('_'));
        QString country = underscore < 0 ? QString() : locale.mid(underscore + 1);
        if (country.isEmpty()) country = QStringLiteral("JP");
        setQCloudISVFileInfo({{QStringLiteral("Service"), withPaths},
                              {QStringLiteral("getIsvServiceSettingDay"), QDateTime::currentDateTime()},
                              {QStringLiteral("isAccountLess"), false},
                              {QStringLiteral("CloudURL"), url.isEmpty() ? DOMAIN_URL() : url},
                              {QStringLiteral("CountryCode"), country}});
    });
}

} // namespace qv::cloud::account
