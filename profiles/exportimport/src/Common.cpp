// The environment's built-in answers and the helpers the export and the imports share.

#include "qv/profiles/exportimport/ProfileExportImport.h"

#include "qv/profiles/FixedNames.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "QVMonitorConfigController.h"
#include "QVProfileChk/QVProfileChk.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/launch/Launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::profiles::exportimport {

// Connects the export and import code to the running program through a set of callbacks, and holds
// the helpers both sides use. The constructor fills callbacks the caller left empty, so the
// methods here call them without checking. The state helpers ask for the common state anew on each
// call, and the ownership test and the sort build on them. The working folder comes as a pair:
// whoever gets a path from makeWorkingFolder hands it to deleteTempWorkingFolder when done.
ExportImportEnvironment defaultExportImportEnvironment() {
    ExportImportEnvironment env;
    env.commonState = [] { return QVProfileCommon::getCommonState(QVProfileCommon::currentState()); };
    env.profileVersionSetting = [] {
        qv::Defaults settings(QLatin1String(qv::kSuitePrefix) + QStringLiteral(".QuvindraDazuSetting"));
        return settings.value(QStringLiteral("ProfileVersion"));
    };
    env.dazuVersion = [] { return QCoreApplication::applicationVersion(); };
    env.now = [] { return QDateTime::currentDateTime(); };
    env.workBase = [] { return QString::fromStdString(qv::paths::workDir()); };
    env.appSettingsRoot = [] { return qv::config::QVMonitorConfigController::getAppSettingsFolderPrefix(); };
    env.unusedAppSettingsFolder = [](const QVariantList& profiles, const QString& userID) {
        return qv::config::QVMonitorConfigController::getUnusedAppSettingsFolder(profiles, userID, true);
    };
    // With no cloud information by default, isMine passes on no account unless the caller supplies
    // its own callback.
    env.cloudInfo = [] { return std::optional<QVariantMap>(); };
    env.programKnown = [](const QString& location) {
        return !location.isEmpty() &&
               !qv::launch::Registry::shared().bundleIdOfExecutable(location).isEmpty();
    };
    env.actionPickerPresent = [] {
        return qv::launch::Registry::shared().program(applicationBundleNewQM()).has_value();
    };
    env.createDefaultProfile = [](const QVariantMap& profile, const QVariantMap& appSetting,
                                  const QString& language, qint64 deviceType) {
        return qv::profilechk::createDefaultProfile(profile, appSetting, language, deviceType);
    };
    return env;
}

// Leaves NewValue out when newValue is nullopt, while an empty string still counts as a value and
// is inserted.
QVariantMap changeNotice(const QVProfile& profile, qint64 modifyType,
                         const std::optional<QString>& newValue) {
    QVariantMap notice{{QStringLiteral("SettingName"), profile.SettingName},
                       {QStringLiteral("ProfileIcon"), profile.ProfileIcon},
                       {QStringLiteral("ModifyType"), modifyType}};
    if (newValue) notice.insert(QStringLiteral("NewValue"), *newValue);
    return notice;
}

// Callbacks already set by the caller are kept, so a caller can replace one and take the defaults
// for the rest. A callback added to ExportImportEnvironment needs a default above and a fill line
// here, or it stays empty.
ProfileExportImport::ProfileExportImport(NSProfileMethods& engine, ExportImportEnvironment env)
    : m_engine(engine), m_env(std::move(env)) {
    const ExportImportEnvironment fallback = defaultExportImportEnvironment();
    auto fill = [](auto& mine, const auto& theirs) {
        if (!mine) mine = theirs;
    };
    fill(m_env.commonState, fallback.commonState);
    fill(m_env.profileVersionSetting, fallback.profileVersionSetting);
    fill(m_env.dazuVersion, fallback.dazuVersion);
    fill(m_env.now, fallback.now);
    fill(m_env.workBase, fallback.workBase);
    fill(m_env.appSettingsRoot, fallback.appSettingsRoot);
    fill(m_env.unusedAppSettingsFolder, fallback.unusedAppSettingsFolder);
    fill(m_env.cloudInfo, fallback.cloudInfo);
    fill(m_env.programKnown, fallback.programKnown);
    fill(m_env.actionPickerPresent, fallback.actionPickerPresent);
    fill(m_env.createDefaultProfile, fallback.createDefaultProfile);
}

// Built on the first call, which the language makes safe across threads, and then the same object
// for the rest of the run.
ProfileExportImport& ProfileExportImport::shared() {
    static ProfileExportImport instance;
    return instance;
}

std::optional<QVComSetting> ProfileExportImport::stateCommon() const {
    const auto state = m_env.commonState();
    if (!state) return std::nullopt;
    return comSettingFrom(state->value(QStringLiteral("Common")));
}

// A missing state and an unreadable list both give an empty list, so callers cannot tell them
// apart from having no profiles.
QList<QVProfile> ProfileExportImport::stateProfiles() const {
    const auto state = m_env.commonState();
    if (!state) return {};
    return profilesFrom(state->value(QStringLiteral("Profiles"))).value_or(QList<QVProfile>());
}

// The account is used only if AccountID is really a string; other types leave it unset instead of
// being converted to text. Passing common spares a new read of the state.
bool ProfileExportImport::isMine(const QString& userID, qint64 destination,
                                 const std::optional<QVComSetting>& common) const {
    std::optional<QString> account;
    if (const auto cloud = m_env.cloudInfo();
        cloud && cloud->value(QStringLiteral("AccountID")).typeId() == QMetaType::QString)
        account = cloud->value(QStringLiteral("AccountID")).toString();
    return QVProfileCommon::isProfileCreateByUser(std::nullopt, userID, destination,
                                                  common ? common : stateCommon(), account);
}

// Reads the common settings once for the whole sort rather than once per profile tested.
QList<QVProfile> ProfileExportImport::sortForTarget(const QList<QVProfile>& profiles) const {
    const auto common = stateCommon();
    return sortProfile(
        profiles, [&](const QString& user, qint64 destination) { return isMine(user, destination, common); });
}

void ProfileExportImport::clearCredentials(QVProfile& profile) {
    profile.SNetworkFolderInfo.User.clear();
    profile.SNetworkFolderInfo.Password.clear();
    profile.SNetworkFolderInfo.Domain.clear();
    profile.SNetworkFolderInfo.IsRequestAuth = 0;
}

QString ProfileExportImport::expandTilde(const QString& path) const {
    if (path == u'~') return QDir::homePath();
    // Dropping only the tilde keeps the slash as separator. A form such as "~ann/x" names another
    // home and comes back unchanged.
    if (path.startsWith(QStringLiteral("~/"))) return QDir::homePath() + path.mid(1);
    return path;
}

QString ProfileExportImport::abbreviateTilde(const QString& path) const {
    // cleanPath drops a trailing slash, so the prefix test below adds exactly one.
    const QString home = QDir::cleanPath(QDir::homePath());
    // With an empty home the prefix would be a bare slash, and "/data" would turn into "~/data".
    if (home.isEmpty() || home == u'/') return path;
    // Whole components only: "/home/ann" does not abbreviate "/home/anna".
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + u'/')) return u'~' + path.mid(home.size());
    return path;
}

// An empty string means failure, so the result must be tested before paths are built on it.
QString ProfileExportImport::makeWorkingFolder() const {
    const QString base = m_env.workBase();
    if (base.isEmpty() || !qv::paths::ensureDir(base.toStdString())) return QString();
    return QString::fromStdString(qv::paths::makeTempDir(base.toStdString(), "QVDazuImportExport_"));
}

void ProfileExportImport::deleteTempWorkingFolder(const QString& folderPath) {
    const QFileInfo info(folderPath);
    // exists() follows links and is false for a dangling one, so the link test is needed to still
    // remove it.
    if (!info.exists() && !info.isSymLink()) return;
    // isDir() also follows links. A link to a folder is removed as a file, which leaves the
    // contents of its target alone.
    const bool removed =
        info.isDir() && !info.isSymLink() ? QDir(folderPath).removeRecursively() : QFile::remove(folderPath);
    if (!removed) QVLOG_ERROR("delete folder failed!%s", qPrintable(folderPath));
}

} // namespace qv::profiles::exportimport
