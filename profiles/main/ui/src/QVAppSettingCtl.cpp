// The settings of send-to applications: settings programs and settings modules.
#include "qv/profiles/main/QVAppSettingCtl.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/launch/Launch.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/Vocabulary.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

#include <csignal>
#include <dlfcn.h>

namespace qv::profiles {

namespace {

QString& moduleFolder() {
    static QString folder;
    return folder;
}

std::optional<QVariantMap> dictionaryAt(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}
std::optional<QString> stringAt(const std::optional<QVariantMap>& m, const char* key) {
    if (!m) return std::nullopt;
    const QVariant v = m->value(QLatin1String(key));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

bool isInside(const QString& path, const QString& folder) {
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString dir = QFileInfo(folder).canonicalFilePath();
    return !file.isEmpty() && !dir.isEmpty() && file.startsWith(dir + u'/');
}

// A settings file is read whole only up to this size.
constexpr qint64 kMaxSettingFile = 4 * 1024 * 1024;

} // namespace

std::optional<QVariantMap> QVAppSettingCtlBase::settingsWrittenBack(const QString& settingFile,
                                                                    const QString& bundleID) {
    for (const char* b :
         {"HandOffSharePointOnline", "HandOffTeams", "HandOffApp", "HandOffOneNote", "HandOffNotion"})
        if (bundleID == QLatin1String(qv::kSuitePrefix) + u'.' + QLatin1String(b)) return std::nullopt;
    if (settingFile.isEmpty() || bundleID.isEmpty() || !QFileInfo::exists(settingFile)) return std::nullopt;
    if (QFileInfo(settingFile).size() > kMaxSettingFile) {
        QVLOG_ERROR("the settings file %s is too large; its settings are not stored",
                    qUtf8Printable(settingFile));
        return std::nullopt;
    }
    const QVariant dict = qv::plist::readPlist(settingFile);
    if (dict.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("the settings file %s is no property list; its settings are not stored",
                    qUtf8Printable(settingFile));
        return std::nullopt;
    }
    const QVariant settings = dict.toMap().value(QStringLiteral("Quvindra Settings"));
    if (settings.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return settings.toMap();
}

QVAppSettingCtlBase::QVAppSettingCtlBase() {
    observer_ = qv::NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kNotificationFromSetting), nullptr,
        [this](const qv::Notification&) { settingsClosed(); });
}

QVAppSettingCtlBase::~QVAppSettingCtlBase() {
    qv::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void QVAppSettingCtlBase::setSettingModuleFolder(const QString& folder) {
    moduleFolder() = folder;
}

QString QVAppSettingCtlBase::settingModuleFolder() {
    if (!moduleFolder().isEmpty()) return moduleFolder();
    // Where the suite installs the send-to programs' settings modules: its library folder, as the
    // quick menu loads them.
    if (const std::optional<std::string> dir = qv::testswitches::libraryDir())
        return QFile::decodeName(dir->c_str());
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib")).absolutePath();
}

QString QVAppSettingCtlBase::getAppSupportFolder() {
    const std::string support = qv::paths::suiteSupportDir();
    if (support.empty()) return {};
    return QString::fromStdString(support) + QStringLiteral("/AppSettings/");
}

bool QVAppSettingCtlBase::createPath(const QString& path) {
    if (QFileInfo::exists(path)) return true;
    const QString folder = QFileInfo(path).path();
    if (folder.isEmpty() || !path.contains(u'/')) return false;
    if (!QDir().mkpath(folder)) {
        QVLOG_ERROR("create folder failed. [%s]", qUtf8Printable(folder));
        return false;
    }
    return true;
}

QString QVAppSettingCtlBase::getSettingFilePath(const QString& settingFile) {
    if (QDir::isAbsolutePath(settingFile)) return settingFile;
    const std::string preferences = qv::paths::preferencesDir();
    if (preferences.empty()) return settingFile;
    return QString::fromStdString(preferences) + u'/' + settingFile;
}

bool QVAppSettingCtlBase::wrtSetting2File(const QString& strSettingFile, const QVariantMap& settingInfo,
                                          const QVDisplayAppObject& app, qint64 nlauchMode,
                                          bool showSetting) {
    if (!createPath(strSettingFile)) return false;
    QVariantMap settings;
    if (QFileInfo::exists(strSettingFile)) {
        const QVariant existing = qv::plist::readPlist(strSettingFile);
        if (existing.typeId() == QMetaType::QVariantMap) settings = existing.toMap();
    }
    settings.remove(QStringLiteral("ReturnCode"));
    switch (app.ApplicationCommand) {
    case 407:
    case 409:
    case 410:
    case 412:
        break;
    case 411:
        settings.insert(QStringLiteral("ShowSetting"), qint64(showSetting ? 1 : 0));
        break;
    default:
        settings.insert(QStringLiteral("Quvindra Settings"), settingInfo);
    }
    settings.insert(QStringLiteral("LaunchMode"), nlauchMode);
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(settings, qv::plist::Format::Xml, &ok);
    QSaveFile file(strSettingFile);
    return ok && file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

int QVAppSettingCtlBase::callAppSetting(const QString& programPath, const QString& file) {
    const auto program = qv::launch::Registry::shared().program(bundleID);
    const QString canonical = QFileInfo(programPath).canonicalFilePath();
    if (!program || canonical.isEmpty() || QFileInfo(program->executable).canonicalFilePath() != canonical)
        return 3;
    // Running already: started by this controller and not ended, or found among the user's processes.
    if ((appSettingPid_ > 0 && ::kill(appSettingPid_, 0) == 0) || qv::launch::runningPid(*program) > 0)
        return 2;
    QString error;
    const pid_t pid =
        qv::launch::launch(*program, file.isEmpty() ? QStringList() : QStringList{file}, &error);
    appSettingPid_ = pid > 0 ? pid : 0;
    if (pid <= 0) {
        QVLOG_ERROR("[settingApplication processIdentifier] <= 0 (%d)", int(pid));
        return 4;
    }
    watcher_ = std::make_unique<qv::launch::TerminationWatcher>(pid);
    connect(watcher_.get(), &qv::launch::TerminationWatcher::terminated, this,
            &QVAppSettingCtlBase::programEnded);
    if (delegate) delegate->settingOpen();
    return 0;
}

int QVAppSettingCtlBase::callBundleSetting(const QString& bundlePath, const QString& funcName) {
    auto failed = [&](int code) {
        QVLOG_ERROR("[%s] launch setting error! errorcode:[%d]",
                    bundlePath.isEmpty() ? "(null)" : qUtf8Printable(bundlePath), code);
        return 1;
    };
    if (bundlePath.isEmpty() || funcName.isEmpty()) return failed(-50);
    if (!QFileInfo::exists(bundlePath)) return failed(-43);
    // Modules come only from the settings-module folder.
    if (!isInside(bundlePath, settingModuleFolder())) return failed(-108);
    void* handle = ::dlopen(QFile::encodeName(bundlePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return failed(-108);
    auto entry = reinterpret_cast<QVSettingModuleEntry>(::dlsym(handle, funcName.toUtf8().constData()));
    if (!entry) return failed(-50);
    QWidget* window = nullptr;
    entry(&window);
    if (!window) return failed(-4);
    settingWnd_ = window;
    return 0;
}

void QVAppSettingCtlBase::runModalForSettingWindow() {
    if (!settingWnd_) return;
    if (auto* dialog = qobject_cast<QDialog*>(settingWnd_.data())) {
        dialog->exec();
        return;
    }
    settingWnd_->setWindowModality(Qt::ApplicationModal);
    settingWnd_->show();
}

void QVAppSettingCtlBase::makeSettingFront() {
    if (settingWnd_) {
        settingWnd_->raise();
        settingWnd_->activateWindow();
    }
    // A settings program is brought forward by the desktop, best effort; nothing to do here.
}

void QVAppSettingCtlBase::settingsClosed() {
    if (!settingFile.isEmpty() && !bundleID.isEmpty() && !is3rdParty && delegate)
        delegate->writeSettingBack(settingFile, bundleID);
    dictAppInfo.clear();
    bundleID.clear();
    settingFile.clear();
    if (auto* dialog = qobject_cast<QDialog*>(settingWnd_.data()))
        if (dialog->isModal() && dialog->isVisible()) dialog->done(0);
    if (settingWnd_) settingWnd_->deleteLater();
    settingWnd_ = nullptr;
}

void QVAppSettingCtlBase::programEnded(pid_t pid) {
    if (pid != appSettingPid_) return;
    if (!is3rdParty && !settingFile.isEmpty() && !bundleID.isEmpty() && delegate)
        delegate->writeSettingBack(settingFile, bundleID);
    dictAppInfo.clear();
    bundleID.clear();
    settingFile.clear();
    appSettingPid_ = -1;
    watcher_.release()->deleteLater();
    if (delegate) delegate->settingClose();
}

int QVAppSettingCtl::callSetting(const QVDisplayAppObject& app, const QVariantMap& info,
                                 const QString& folder, const QVariantMap& settings, bool profile,
                                 qint64 mode, bool showSetting) {
    const auto launch = dictionaryAt(info, "Launch");
    const auto appl = dictionaryAt(info, "Application");
    is3rdParty = app.ApplicationType == 3;
    dictAppInfo = info;
    bundleID = app.ApplicationBundle;

    if (const auto program = stringAt(appl, "SettingExe")) {
        QString file;
        const QVariant use = appl->value(QStringLiteral("UseAppSetting"));
        const bool perProfile =
            (use.typeId() == QMetaType::Int || use.typeId() == QMetaType::LongLong) && use.toLongLong() == 1;
        if (is3rdParty && perProfile && !folder.isEmpty()) {
            file = getAppSupportFolder() + folder + u'/' + bundleID + QStringLiteral(".AppSettings.plist");
            if (!createPath(file)) QVLOG_ERROR("create settingFile failed. [%s]", qUtf8Printable(file));
        }
        return callAppSetting(*program, file);
    }
    const auto bundle = stringAt(launch, profile ? "Bundle" : "BundleForOrganizer");
    const auto function = stringAt(launch, profile ? "BundleSetting" : "BundleSettingForOrganizer");
    if (!bundle || !function) {
        QVLOG_ERROR("setting config is not valid.");
        return 0;
    }
    if (!is3rdParty && profile)
        if (const auto name = stringAt(appl, "SettingFile")) {
            settingFile = getSettingFilePath(*name);
            if (!wrtSetting2File(settingFile, settings, app, mode, showSetting))
                QVLOG_WARN("write setting to setting file not succeed.");
        }
    return callBundleSetting(*bundle, *function);
}

} // namespace qv::profiles
