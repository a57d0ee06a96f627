/*
 * Works out who started the viewer and turns the send-info archive into the two folders the viewer
 * works with. launcherOf names the parent process, or falls back on the archive when the parent
 * cannot be named; readHandOver takes the content id and the results folder from the same archive.
 * Both put the path through isHandOverArchive themselves, so neither relies on the other having
 * run, and no state is kept between calls.
 */
#include "HandOver.h"

#include "QVHExchangeData/QVHContentInfo.h"
#include "QVHExchangeData/QVHSendInfo.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::archivebrowser {

namespace {

bool isHandOverArchive(const QString& path) {
    const QString root =
        QFileInfo(QString::fromStdString(paths::joinPath(paths::workDir(), "Editors"))).canonicalFilePath();
    const QFileInfo info(path);
    // An empty root means the folder does not exist; without this test the prefix below would
    // shrink to "/" and match every absolute path.
    if (root.isEmpty() || info.isSymLink() || !info.isFile()) return false;
    const QString canonical = info.canonicalFilePath();
    // Links and ".." are resolved on both sides before the comparison, and the added "/" keeps a
    // sibling such as "Editors2" from matching.
    if (!canonical.startsWith(root + u'/')) return false;
    struct stat st {};
    return ::stat(QFile::encodeName(canonical).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

// A content id that names one folder below the raw-data folder.
bool isSafeContentId(const QString& id) {
    // Two characters are the least because readHandOver names a folder after the first two: "ab12"
    // lies in "raw/ab/ab12".
    return id.size() >= 2 && !id.contains(u'/') && id != QLatin1String("..") && id != QLatin1String(".") &&
           !id.contains(QChar(0));
}

// The earlier organizer and manager products.
constexpr char kOrganizerBundleId[] = "jp.co.quelt.QuvindraOrganizer";
constexpr char kManagerBundleId[] = "jp.co.quelt.QuvindraManager";

LauncherKind kindOfBundle(const QString& bundleId) {
    if (bundleId == QLatin1String(kHomeAppBundleId)) return LauncherKind::HomeApplication;
    if (bundleId == QLatin1String(kOrganizerBundleId)) return LauncherKind::Organizer;
    if (bundleId == QLatin1String(kManagerBundleId)) return LauncherKind::Manager;
    return LauncherKind::Other;
}

} // namespace

Launcher launcherOf(const QString& archivePath) {
    const launch::Registry& registry = launch::Registry::shared();
    // A parent the registry can name settles the answer, even as Other; the archive counts only
    // when there is no such parent.
    if (const pid_t parent = ::getppid(); parent > 1)
        if (const QString bundle = registry.bundleIdOfPid(parent); !bundle.isEmpty())
            return {kindOfBundle(bundle), parent};
    if (archivePath.isEmpty() || !isHandOverArchive(archivePath)) return {};
    std::optional<launch::Program> home = registry.program(QLatin1String(kHomeAppBundleId));
    if (!home) return {};
    home->registerName.clear(); // a live process of its executable
    const pid_t pid = launch::runningPid(*home);
    return pid > 0 ? Launcher{LauncherKind::HomeApplication, pid} : Launcher{};
}

std::optional<HandOver> readHandOver(const QString& archivePath) {
    if (!isHandOverArchive(archivePath)) return std::nullopt;
    QFile file(archivePath);
    // A file that cannot be opened gives empty data and so a null record, which ends below in no
    // result.
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.read(4 * 1024 * 1024) : QByteArray();
    const QVHSendInfoRef info = data.isEmpty() ? nullptr : QVHSendInfo::unarchive(data);
    // The record names its sender when the sender knows its own identifier; another program's is refused.
    const bool fromOther = info && info->from() && info->from()->bundleIdentifier() &&
                           *info->from()->bundleIdentifier() != QLatin1String(kHomeAppBundleId);
    if (!info || fromOther || info->contents().empty() || !info->contents().front() ||
        !isSafeContentId(info->contents().front()->contentId()))
        return std::nullopt;
    const QString id = info->contents().front()->contentId();
    HandOver h;
    h.resultsFolder = qvh::pathOfURL(info->tempResultsFolder());
    h.contentFolder = QString::fromStdString(paths::suiteSupportDir()) +
                      QStringLiteral("/Managed/Content/raw/") + id.left(2) + u'/' + id;
    if (h.resultsFolder.isEmpty()) return std::nullopt;
    return h;
}

} // namespace qv::archivebrowser
