#include "STLauncherController.h"

#include "QVLog/QVLog.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/appevents/AppEvents.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/StoredPassword.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dlfcn.h>

namespace qv::sendto {

namespace {

void launcherLog(const QString& line) {
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "SendLauncher", __LINE__, "%s", qPrintable(line));
}

// The text keys of the refusal, by launcher.
const char* titleKey(LauncherKind kind) {
    switch (kind) {
    case LauncherKind::Print:
        return "STP_TITLE";
    case LauncherKind::Mail:
        return "STM_TITLE";
    case LauncherKind::Folder:
        return "STF_TITLE";
    }
    return "STF_TITLE";
}

const char* openErrorKey(LauncherKind kind) {
    switch (kind) {
    case LauncherKind::Print:
        return "STP_OPEN_ERR";
    case LauncherKind::Mail:
        return "STM_OPEN_ERR";
    case LauncherKind::Folder:
        return "STF_OPEN_ERR";
    }
    return "STF_OPEN_ERR";
}

// The registration record: command code, registration identifier, bundle path and info-plist path,
// 772 bytes, strings NUL-terminated and cut to 255 bytes.
QByteArray paramsStruct(const QString& registrationId, const QString& appPath) {
    QByteArray record(772, '\0');
    const int32_t id = 256;
    std::memcpy(record.data(), &id, sizeof id);
    auto put = [&record](int offset, const QString& text) {
        const QByteArray bytes = text.toUtf8().left(255);
        std::memcpy(record.data() + offset, bytes.constData(), size_t(bytes.size()));
    };
    put(4, registrationId);
    put(260, appPath);
    put(516, QStringLiteral("/Contents/Resources/QuvindraInfo.plist"));
    return record;
}

// A PDF or JPEG file by its first bytes.
bool isDocumentFile(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    return head.startsWith("%PDF") || head.startsWith("\xFF\xD8\xFF");
}

} // namespace

int launchModeForProcessName(const QString& name) {
    int mode = 0;
    for (int i = 0; i < int(std::size(kLaunchModeNames)); ++i)
        if (name == QLatin1String(kLaunchModeNames[i])) mode = i + 1;
    return mode;
}

QString pluginFolder() {
    if (const std::optional<std::string> dir = qv::testswitches::libraryDir())
        return QFile::decodeName(dir->c_str());
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib")).absolutePath();
}

STLauncherController::STLauncherController(LauncherKind kind) : kind_(kind) {
    quitApplication = [](int code) { QCoreApplication::exit(code); };
}

STLauncherController::~STLauncherController() {
    if (returnCodeObserver_) NotificationCenter::defaultCenter().removeObserver(returnCodeObserver_);
}

QString STLauncherController::bundleIdentifier() const {
    switch (kind_) {
    case LauncherKind::Print:
        return QString::fromLatin1(kPrintLauncherBundleId);
    case LauncherKind::Mail:
        return QString::fromLatin1(kMailLauncherBundleId);
    case LauncherKind::Folder:
        return QString::fromLatin1(kFolderLauncherBundleId);
    }
    return {};
}

void STLauncherController::applicationWillFinishLaunching(pid_t launcherPid) {
    const QString name = launcherPid > 1 ? QVXPCService::processNameOfPid(launcherPid) : QString();
    mode_ = launchModeForProcessName(name);
    if (kind_ == LauncherKind::Mail) launcherLog(QString::number(mode_));
}

void STLauncherController::applicationDidFinishLaunching() {
    if (mode_ == 0 && !msgShowed_) refuse();
}

void STLauncherController::refuse() {
    msgShowed_ = true;
    appkit::Alert alert;
    alert.key = QString::fromLatin1(openErrorKey(kind_));
    alert.title = strings::localizedString(titleKey(kind_));
    alert.message = strings::localizedString(titleKey(kind_));
    alert.informative = strings::localizedString(openErrorKey(kind_));
    alert.buttons = {strings::localizedString("OK_BUTTON")};
    appkit::AlertPresenter::current().runModal(alert);
    quit(0);
}

void STLauncherController::quit(int code) {
    quitAsked_ = true;
    if (quitApplication) quitApplication(code);
}

void STLauncherController::handleOpenDocuments(const QStringList& paths, pid_t senderPid) {
    if (msgShowed_) {
        launcherLog(QStringLiteral(" Single Launching message showing. "));
        return;
    }
    if (mode_ == 0) {
        refuse();
        return;
    }
    // After a first accepted request only the older manager may send more.
    if (firstCheckDone_ && QVXPCService::processNameOfPid(senderPid) != QLatin1String(kLaunchModeNames[0])) {
        launcherLog(QStringLiteral("open request from an unknown sender ignored"));
        return;
    }
    firstCheckDone_ = true;
    if (paths.isEmpty()) return;
    for (const QString& path : paths)
        if (path.isEmpty() || !QFileInfo(path).isAbsolute()) return; // an unreadable reference drops them all
    switch (kind_) {
    case LauncherKind::Print:
        if (paths.size() == 1) runPrint(paths.front());
        break;
    case LauncherKind::Mail:
        runMail(paths);
        break;
    case LauncherKind::Folder:
        runFolder(paths);
        return;
    }
    // A launcher has no window of its own: a request that started no plug-in ends the program, which
    // would otherwise stay without anything to show.
    if (!plugin_ && !quitAsked_) {
        launcherLog(QStringLiteral("the request started nothing"));
        quit(0);
    }
}

std::unique_ptr<SendPlugin> STLauncherController::loadPlugin(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return nullptr;
    const QString path = QDir(folder).filePath(name + QStringLiteral(".so"));
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        launcherLog(
            QStringLiteral("plug-in %1 cannot be loaded: %2").arg(path, QString::fromLocal8Bit(dlerror())));
        return nullptr;
    }
    // The module stays loaded for the life of the process: its objects may outlive the instance.
    auto principal = reinterpret_cast<SendPrincipalClassFunction>(::dlsym(handle, kPrincipalClassSymbol));
    if (!principal) {
        launcherLog(QStringLiteral("plug-in %1 has no principal class").arg(path));
        return nullptr;
    }
    return std::unique_ptr<SendPlugin>(principal());
}

void STLauncherController::runPrint(const QString& resultPlist) {
    const QVariant read = plist::readPlist(resultPlist);
    if (read.typeId() != QMetaType::QVariantMap || !read.toMap().contains(QStringLiteral("CONTENTS"))) return;
    QStringList files;
    QStringList passwords;
    const QString key = storedPasswordKey();
    for (const QVariant& content : read.toMap().value(QStringLiteral("CONTENTS")).toList()) {
        const QVariantMap element = content.toMap();
        if (!element.contains(QStringLiteral("FilePathAndPsw"))) return;
        for (const QVariant& entry : element.value(QStringLiteral("FilePathAndPsw")).toList()) {
            const QVariantMap item = entry.toMap();
            if (item.value(QStringLiteral("FilePath")).typeId() != QMetaType::QString) return;
            files << item.value(QStringLiteral("FilePath")).toString();
            const QString stored = item.value(QStringLiteral("Password")).toString();
            // One password per file, so that the two lists stay parallel.
            passwords << (stored.isEmpty() ? QString() : openStoredPassword(stored, key).value_or(QString()));
        }
    }
    plugin_ = loadPlugin(pluginFolder(), QStringLiteral("PrintSendExtras"));
    if (!plugin_) {
        appkit::Alert alert;
        alert.key = QStringLiteral("STP_BUNDLE_MISSING");
        alert.title = strings::localizedString("STP_LAUNCHER_NAME");
        alert.message = strings::localizedString("STP_LAUNCHER_NAME");
        alert.informative = strings::localizedString("STP_BUNDLE_MISSING");
        alert.buttons = {strings::localizedString("OK_BUTTON")};
        appkit::AlertPresenter::current().runModal(alert);
        quit(0);
        return;
    }
    plugin_->setFilePassword(passwords);
    const QString preferences =
        QDir(QString::fromStdString(paths::preferencesDir()))
            .filePath(QString::fromLatin1(kSuitePrefix) + QStringLiteral(".PrintSendLauncherForDazu.plist"));
    plugin_->initial(files, 1, preferences, mode_);
}

void STLauncherController::runMail(const QStringList& paths) {
    QVariantMap contentInfo;
    const QVariant read = paths.size() == 1 ? plist::readPlist(paths.front()) : QVariant();
    if (read.typeId() == QMetaType::QVariantMap) {
        // A scan's export: its result plist.
        contentInfo = read.toMap();
        if (!contentInfo.contains(QStringLiteral("FILES"))) return;
    } else {
        // The documents themselves, as the engine hands a library's stored files from the home
        // window's Send To: every one a PDF or JPEG file.
        for (const QString& path : paths)
            if (!isDocumentFile(path)) return;
        contentInfo = {{QStringLiteral("FILES"), paths}, {QString::fromLatin1(kStoredDocumentsKey), 1}};
    }
    const QStringList files = contentInfo.value(QStringLiteral("FILES")).toStringList();
    // Only the home installation's mail plug-in is shipped; the older manager's is not part of it.
    if (mode_ != 4) {
        launcherLog(QStringLiteral("no mail plug-in for launch mode %1").arg(mode_));
        return;
    }
    plugin_ = loadPlugin(pluginFolder(), QStringLiteral("MailSendPlugin"));
    if (!plugin_) return;
    const QString preferences =
        QDir(QString::fromStdString(paths::preferencesDir()))
            .filePath(QString::fromLatin1(kSuitePrefix) + QStringLiteral(".MailSendLauncher.plist"));
    plugin_->setContentInfo(contentInfo);
    plugin_->initial(files, 1, preferences, mode_);
}

void STLauncherController::runFolder(const QStringList& paths) {
    if (!returnCodeObserver_)
        returnCodeObserver_ = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kApplicationReturnCode), nullptr,
            [this](const Notification&) { getReturnCode(); });
    plugin_ = loadPlugin(pluginFolder(), QStringLiteral("DirSavePlugin"));
    if (!plugin_) return;
    plugin_->initializeWithFiles(paths, mode_);
    plugin_->runSettingWindow();
}

void STLauncherController::getReturnCode() {
    if (!plugin_) return;
    const int code = plugin_->getReturnCode();
    launcherLog(QStringLiteral("plug-in ended with %1").arg(code));
    plugin_.reset();
    quit(0);
}

int STLauncherController::appleEventRegist2Quvindra() {
    const QString registrationId = kind_ == LauncherKind::Print  ? QStringLiteral(".PrintSendLauncher")
                                   : kind_ == LauncherKind::Mail ? QStringLiteral(".MailSendLauncher")
                                                                 : QStringLiteral(".DirSavePlugin");
    qint64 replyId = -1;
    const pid_t manager = QVXPCService::findProcessID(QString::fromLatin1(kLaunchModeNames[0]));
    if (manager > 0) {
        const QByteArray record = paramsStruct(QString::fromLatin1(kSuitePrefix) + registrationId,
                                               QCoreApplication::applicationDirPath());
        const auto result =
            appevents::sendEvent(manager, appevents::fourCharCode("qvec"), appevents::fourCharCode("qvid"),
                                 {{QStringLiteral("aapk"), record}}, 30000);
        if (result.status == appevents::kNoError)
            replyId = result.reply.value(QStringLiteral("aarc"), -1).toLongLong();
    }
    if (kind_ == LauncherKind::Mail) return 1;
    if (replyId != 0 && kind_ == LauncherKind::Folder) launcherLog(QStringLiteral("regist failed."));
    return replyId == 0 ? 1 : 0;
}

} // namespace qv::sendto
