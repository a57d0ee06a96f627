// The installation: each downloaded package is checked, opened and handed to the installing program
// while the next one downloads; a failure is explained from the install log and the packages that
// depend on the failed one are left out.

#include "RKXConnectController.h"
#include "RKXIdentifiers.h"
#include "RKXMainController.h"

#include "update/common/RKXCommon.h"

#include "qv/Paths.h"
#include "qv/packages/Package.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QUrl>

namespace {

// Installs the downloaded packages one after another, moving through the groups with
// _numInstallIndex and, inside a group, indexInstallFlag. openInstaller() checks the current
// record and runInstall() starts the installing program, whose signals decide between success and
// installFailed(). Both outcomes advance the cursor and call installNextWhenDownloaded(), which
// the download side calls as well. A record not yet downloaded pauses the chain until that call
// comes. After a failure the reset methods clear flags on dependent packages, which both the
// downloads and the installation read before they take a package.
const QString kBundle = QStringLiteral("RKXUpdater");
// Limit on the installing program's output: what lies beyond the first 1024 bytes is neither
// judged, logged nor shown.
constexpr qsizetype kOutputBytes = 1024;

QString text(const char* key) {
    return RKXCommon::GetLocalString(kBundle, QString::fromLatin1(key));
}

// A message of the table with its "%@" filled by `value` (an argument, never a format).
QString filled(const char* key, const QString& value) {
    QString format = text(key);
    const qsizetype at = format.indexOf(QLatin1String("%@"));
    // Replacing by position leaves a "%@" inside the value as it is. A format without the
    // placeholder gets the value after a space, so "Failed" with "Pack" gives "Failed Pack".
    return at < 0 ? format + u' ' + value : format.replace(at, 2, value);
}

bool isMultiVersion(const RKXDownloadInfo& group) {
    return group.moreThanOneArrary.size() >= 2;
}

QString installLogPath(const QString& configured) {
    if (!configured.isEmpty()) return configured;
    return QString::fromStdString(qv::paths::joinPath(qv::paths::logsDir(), "install.log"));
}

// Reads the whole log at once. A file that cannot be opened gives an empty list, which the
// searches below treat like a log without a matching line.
QStringList logLines(const QString& path, bool* ok) {
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    if (!*ok) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

} // namespace

// Judges an installation by its printed text. No output, a leading zero byte or invalid UTF-8
// counts as failure, so a successful run has to print something. The words are case-sensitive:
// "install failed" is a failure, while "Cannot install" counts only together with "disabled".
bool RKXMainController::installOutputFailed(const QByteArray& output) {
    if (output.isEmpty() || output.at(0) == '\0') return true;
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decode(output);
    if (decode.hasError()) return true;
    return text.contains(QLatin1String("Error")) || text.contains(QLatin1String("failed")) ||
           (text.contains(QLatin1String("Cannot install")) && text.contains(QLatin1String("disabled")));
}

void RKXMainController::startInstall() {
    // Set before openInstaller(), because a package that fails at once goes on through
    // installNextWhenDownloaded(), which returns while this is false.
    installStarted_ = true;
    if (showInstallingWnd) showInstallingWnd();
    openInstaller();
}

void RKXMainController::openInstaller() {
    // The cursor has passed the last group, so there is nothing left to install or to wait for.
    if (_numInstallIndex >= int(_downloadInfo.size())) {
        installEnded();
        return;
    }
    const std::shared_ptr<RKXDownloadInfo> group = _downloadInfo[size_t(_numInstallIndex)];
    const std::shared_ptr<RKXDownloadInfo> version = installRecord(*group);
    const std::shared_ptr<RKXDownloadInfo> record = version ? version : group;
    // The marks in use are 0 for not yet downloaded, 1 for downloaded or passed over, 2 for being
    // installed, 3 for installed, 4 for a failed download and 5 for a failed installation.
    if (record->iProcessFlag == 0) { // still downloading: go on when it has ended
        installWaiting_ = true;
        return;
    }
    installWaiting_ = false;
    RKX_ULOG(RKX_LOG_INFORMATION,
             QStringLiteral("Info:RKXMainController::openInstaller:(") +
                 (record->isFromUpdateXML ? QStringLiteral("update") : QStringLiteral("install")) +
                 QStringLiteral(") software (") + record->bundleId + QStringLiteral(") install start."));
    // Mark 1 alone does not mean that a file exists, since passed-over versions carry it too; the
    // flags tell the two apart.
    if (record->iProcessFlag != 4 && isToBeInstalled(*group, *record)) {
        record->iProcessFlag = 2;
        if (updateInstallView) updateInstallView();
        const QString path = record->localModulePath;
        // Stays null while the checks hold. Otherwise it names the first check that failed, and
        // that code appears in the alert.
        const char* code = nullptr;
        // Only the last suffix counts and its case does not matter, so "Pack-1.2.ZIP" passes.
        if (QFileInfo(path).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) != 0) {
            RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXMainController::openInstaller:The (") +
                                        record->bundleId + QStringLiteral(") installer fileName (") + path +
                                        QStringLiteral(") is not a package file"));
            code = "Err_10001";
        } else if (!QFileInfo::exists(path)) {
            RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXMainController::openInstaller:The (") +
                                        record->bundleId + QStringLiteral(") installerPath (") + path +
                                        QStringLiteral(") is not exsit."));
            code = "Err_10002";
        } else {
            // Opening the package: nothing is opened before its size, digest and signature hold.
            qv::packages::Expectation expected;
            expected.size = record->numActualSize;
            expected.sha256Hex = record->sha256.toLatin1();
            expected.signature = record->signature.toLatin1();
            // A configured key path takes precedence over the default of the package library.
            const QString key = _signingKeyPath.isEmpty() ? qv::packages::signingKeyPath() : _signingKeyPath;
            const qv::packages::PackageError checked = qv::packages::verifyFile(path, expected, key);
            if (checked != qv::packages::PackageError::None) {
                RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXMainController::openInstaller:Open the (") +
                                            record->bundleId + QStringLiteral(") installer installerPath (") +
                                            path + QStringLiteral(") failed: ") +
                                            qv::packages::errorSentence(checked));
                code = "Err_10004";
            }
        }
        if (!code) {
            runInstall(path);
            return;
        }
        // installFailed() marks the record, moves the cursor and continues with the next package,
        // so nothing more may be done here.
        installFailed(group, record,
                      filled("MSG_ERR_INTERNAL_INSTALL", QString::fromLatin1(code)) + u'\n' + path);
        return;
    }
    // Reached when the download failed or a flag was cleared. The package is passed over with a
    // log entry and no alert, and its dependents are dropped in the same way as after a failed
    // installation.
    RKX_ULOG(RKX_LOG_ERROR,
             QStringLiteral("Error:RKXMainController::openInstaller:(") +
                 (record->isFromUpdateXML ? QStringLiteral("update") : QStringLiteral("install")) +
                 QStringLiteral(") software (") + record->bundleId +
                 QStringLiteral(") installer install failed.download failed.or relationSoftware "
                                "install failed.or high version install failed. "));
    if (record->isFromUpdateXML) resetDownloadInfoWhenInstallFailed(*record);
    // Must run before advanceInstallCursor(), because it takes the current group from
    // _numInstallIndex. As passed-over packages come through here too, the dropping spreads along
    // a chain: if A fails, B that depends on it is skipped, and B's own dependents are dropped in
    // turn.
    resetInfoWhenInstallFailed();
    if (record->bundleId == RKXHomeBundleID()) resetHOCR004WhenDazuInstallFailed();
    // The later versions of the group then fail isToBeInstalled() and are passed over one by one.
    if (isMultiVersion(*group)) group->isInstallFlag = false;
    advanceInstallCursor();
    installNextWhenDownloaded();
}

// Starts the installing program for the current record and returns without waiting; the handlers
// connected here carry on. The record is looked up again from the cursor, so the cursor must still
// stand on the package that openInstaller() checked.
void RKXMainController::runInstall(const QString& packagePath) {
    const std::shared_ptr<RKXDownloadInfo> group = _downloadInfo[size_t(_numInstallIndex)];
    const std::shared_ptr<RKXDownloadInfo> version = installRecord(*group);
    const std::shared_ptr<RKXDownloadInfo> record = version ? version : group;

    const qv::packages::InstallResult inspected = qv::packages::inspectPackage(packagePath);
    // Just these two results stop the installation here. With another error the installing program
    // is still started and its output decides.
    if (inspected.error == qv::packages::PackageError::NoPayload ||
        inspected.error == qv::packages::PackageError::NotAPackage) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::runInstall:Install failed:there is no install file"));
        installFailed(group, record,
                      filled("MSG_ERR_INTERNAL_INSTALL", QStringLiteral("Err_10005")) + u'\n' + packagePath);
        return;
    }
    // The failure analysis names this install's marker by the package's disk-image name, or by the
    // package key for home applications below 2.0.0.
    const bool packageKeyMethod = record->bundleId == RKXHomeBundleID() &&
                                  RKXCommon::compareVersion(record->version, QStringLiteral("2.0.0")) == -1;
    QString dmgName = inspected.manifest.diskImageName;
    // Without a name in the manifest, the file name in the download address is used without its
    // last suffix: "/a/Pack-1.2.zip" gives "Pack-1.2".
    if (dmgName.isEmpty()) dmgName = QFileInfo(QUrl(record->serverModuleURL).path()).completeBaseName();
    // The newest matching log line from before the start. Comparing against it after a failure
    // keeps the message of an earlier installation from being shown for this one.
    const QString baseline = packageKeyMethod ? getInstallErrorLogInfo(QStringLiteral("DazuUp"))
                                              : getInstallErrorLogInfoForFramework(dmgName);

    const QString program = _installerProgram.isEmpty()
                                ? QCoreApplication::applicationDirPath() + QStringLiteral("/qvinstaller")
                                : _installerProgram;
    const QString prefix = _installPrefix.isEmpty()
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/..")
                               : _installPrefix;
    // While this pointer is set, installNextWhenDownloaded() returns at once, so a download that
    // ends meanwhile does not start a second installation.
    installProcess_ = new QProcess();
    // Error output is merged into standard output, so the single readAll() in the handler sees
    // both.
    installProcess_->setProcessChannelMode(QProcess::MergedChannels);
    // The expected size, digest and signature are passed along with the path, the same values
    // openInstaller() compared. As separate arguments, paths with spaces need no quoting.
    const QStringList args{QStringLiteral("-pkg"),       packagePath,
                           QStringLiteral("-target"),    prefix,
                           QStringLiteral("-size"),      QString::number(record->numActualSize),
                           QStringLiteral("-sha256"),    record->sha256,
                           QStringLiteral("-signature"), record->signature};
    QProcess* process = installProcess_;
    QObject::connect(process, &QProcess::finished, process,
                     [this, process, group, record, baseline, dmgName, packageKeyMethod] {
                         // Read from the property because processId() gives 0 once the process has
                         // ended. If the property was never set, this is 0 as well.
                         const qint64 pid = process->property("pid").toLongLong();
                         const QByteArray output = process->readAll().left(kOutputBytes);
                         // The object is still emitting its signal, so its deletion is left to the
                         // event loop.
                         process->deleteLater();
                         // Must be cleared before the calls to installNextWhenDownloaded() below,
                         // which would otherwise take the finished process for a running one and
                         // stop the chain.
                         installProcess_ = nullptr;
                         if (!installOutputFailed(output)) {
                             record->iProcessFlag = 3;
                             // Recorded for the home application alone, and only after a
                             // successful run.
                             if (record->bundleId == RKXHomeBundleID()) _isDazuInstallSuc = true;
                             RKX_ULOG(RKX_LOG_INFORMATION,
                                      QStringLiteral("Info:RKXMainController::runInstall:Install End,(") +
                                          record->title + QStringLiteral(") software (") + record->bundleId +
                                          QStringLiteral(") install success."));
                             advanceInstallCursor();
                             // Tested after the cursor has moved, so the window closes once the
                             // last package is done; the next call then reaches installEnded().
                             if (closeInstallingWnd && _numInstallIndex >= int(_downloadInfo.size()))
                                 closeInstallingWnd();
                             installNextWhenDownloaded();
                             return;
                         }
                         RKX_ULOG(
                             RKX_LOG_ERROR,
                             QStringLiteral("Error:RKXMainController::runInstall:Silent Install error:") +
                                 QString::fromUtf8(output));
                         // The explanation is sought in three steps: a log line carrying this
                         // process id, then, if no id is known, a line that differs from the
                         // baseline, and last the program's own output.
                         QString detail;
                         if (packageKeyMethod) {
                             detail = getInstallFaildMessage(record->bundleId, pid);
                             const QString now = getInstallErrorLogInfo(QStringLiteral("DazuUp"));
                             if (detail.isEmpty() && pid == 0 && !now.isEmpty() && now != baseline)
                                 detail = getErrMsgInfoByInstallLogInfo(now, QStringLiteral("DazuUp"));
                         } else {
                             detail = getInstallFaildMessageForFramework(dmgName, pid);
                             // With a known process id the method above has already tested the
                             // line for it, so the comparison with the baseline serves only when
                             // the id is 0.
                             const QString now = getInstallErrorLogInfoForFramework(dmgName);
                             if (detail.isEmpty() && pid == 0 && !now.isEmpty() && now != baseline)
                                 detail = getErrMsgInfoByInstallLogInfoForFramework(now, dmgName);
                         }
                         if (detail.isEmpty()) detail = QString::fromUtf8(output);
                         installFailed(group, record, detail);
                     });
    // Keeps the process id while the process runs, for the finished handler. All three handlers
    // are connected before start(), so an early signal is not missed.
    QObject::connect(process, &QProcess::started, process,
                     [process] { process->setProperty("pid", process->processId()); });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [this, process, group, record](QProcess::ProcessError e) {
            // QProcess sends no finished signal when the program could not be started, so that
            // case is handled here. Other errors are left to the finished handler, which keeps one
            // failure from being reported twice.
            if (e != QProcess::FailedToStart) return;
            process->deleteLater();
            installProcess_ = nullptr;
            RKX_ULOG(RKX_LOG_ERROR,
                     QStringLiteral(
                         "Error:RKXMainController::runInstall:AuthorizationExecuteWithPrivileges error"));
            installFailed(group, record, text("MSG_ERR_AUTH_FAILED"));
        });
    process->start(program, args);
}

// Common end of a failed installation: shows the alert, marks the record, drops the dependents and
// goes on with the next package. installProcess_ must already be null, or the last call would
// return without continuing.
void RKXMainController::installFailed(const std::shared_ptr<RKXDownloadInfo>& group,
                                      const std::shared_ptr<RKXDownloadInfo>& record, const QString& detail) {
    QString message = filled("MSG_ERR_INSTALLFAILED", record->title);
    QString cleaned = detail;
    // Zero characters can come from the raw program output and are removed before display. A
    // detail of nothing but white space is left out, so the alert does not end in blank lines.
    cleaned.remove(QChar(0));
    if (!cleaned.trimmed().isEmpty()) message += QStringLiteral("\n\n") + cleaned;
    {
        // Released before the chain continues, because the next package may fail at once and show
        // its own alert under this lock.
        std::lock_guard lock(RKXGlobalData::messageLock());
        RKXCommon::RKXRunAlertPanel(text("ALERT_TITLE"), text("ALERT_OK_BUTTON"), QString(), QString(),
                                    message, QStringLiteral("MSG_ERR_INSTALLFAILED"));
    }
    RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXMainController::runInstall:(") + record->title +
                                QStringLiteral(") software (") + record->bundleId +
                                QStringLiteral(") install failed."));
    record->iProcessFlag = 5;
    // These resets come before the cursor moves, because resetInfoWhenInstallFailed() and
    // resetHOCR004WhenDazuInstallFailed() look at the groups that follow _numInstallIndex.
    if (record->isFromUpdateXML) resetDownloadInfoWhenInstallFailed(*record);
    resetInfoWhenInstallFailed();
    if (record->bundleId == RKXHomeBundleID()) resetHOCR004WhenDazuInstallFailed();
    if (isMultiVersion(*group)) group->isInstallFlag = false;
    advanceInstallCursor();
    installNextWhenDownloaded();
}

// Steps to the next version of the group, or to the next group after the last version. With three
// versions indexInstallFlag goes 0, 1, 2 and then _numInstallIndex rises by one. The cursor must
// stand on an existing group, as it is not checked here.
void RKXMainController::advanceInstallCursor() {
    RKXDownloadInfo& group = *_downloadInfo[size_t(_numInstallIndex)];
    if (isMultiVersion(group) && group.indexInstallFlag < int(group.moreThanOneArrary.size()) - 1)
        ++group.indexInstallFlag;
    else
        ++_numInstallIndex;
}

// Can be called from either side at any point: it does nothing before the first download has ended
// or while an installation runs. The end of that installation calls it again, so a download that
// finished in between is not lost.
void RKXMainController::installNextWhenDownloaded() {
    if (!installStarted_ || installProcess_) return;
    openInstaller();
}

void RKXMainController::installEnded() {
    // Lets the closing steps run once. The flag is cleared before the alert, so another call that
    // arrives while the alert is open returns here.
    if (!_bInstall) return;
    _bInstall = false;
    if (closeInstallingWnd) closeInstallingWnd();
    {
        std::lock_guard lock(RKXGlobalData::messageLock());
        RKXCommon::RKXRunAlertPanel(text("ALERT_TITLE"), text("ALERT_COMPLETE_BUTTON"), QString(), QString(),
                                    text("MSG_INSTALLCOMPLETE"), QStringLiteral("MSG_INSTALLCOMPLETE"));
    }
    terminateApp();
}

// ---- failure analysis ------------------------------------------------------------------------------

QString RKXMainController::getInstallErrorLogInfo(const QString& key) const {
    if (key.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getInstallErrorLogInfo:bundle id is nil."));
        return {};
    }
    bool ok = false;
    const QStringList lines = logLines(installLogPath(_installLogPath), &ok);
    const QString marker = QStringLiteral("QVHInstaller:") + key + QStringLiteral(":ErrorCode::");
    // Searched from the end, so the newest entry for this key is found. The line comes back
    // trimmed, and an empty result stands for no entry as well as for an unreadable log.
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].contains(marker)) return lines[i].trimmed();
    return QStringLiteral("");
}

QString RKXMainController::getInstallErrorLogInfoForFramework(const QString& dmgName) const {
    if (dmgName.isEmpty()) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::getInstallErrorLogInfoForFramework:bundle id is nil."));
        return {};
    }
    bool ok = false;
    const QStringList lines = logLines(installLogPath(_installLogPath), &ok);
    // The same search from the end as for package keys, but the marker is the disk-image name: for
    // "Pack" it is "Pack::ErrorCode::".
    const QString marker = dmgName + QStringLiteral("::ErrorCode::");
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].contains(marker)) return lines[i].trimmed();
    return QStringLiteral("");
}

// Turns a log line into a message of the string table. The text after the marker, less its last
// character, is the message key: "QVHInstaller:DazuUp:ErrorCode::MSG_A]" gives "MSG_A". That one
// character is cut off whatever it is, so the line must arrive trimmed.
QString RKXMainController::getErrMsgInfoByInstallLogInfo(const QString& line, const QString& key) const {
    if (line.isEmpty() || key.isEmpty()) return QStringLiteral("");
    const QString marker = QStringLiteral("QVHInstaller:") + key + QStringLiteral(":ErrorCode::");
    const qsizetype at = line.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0) return QStringLiteral("");
    const QString rest = line.mid(at + marker.size());
    if (rest.isEmpty()) return QStringLiteral("");
    const QString messageKey = rest.chopped(1);
    const QString message = RKXCommon::GetLocalString(kBundle, messageKey);
    // The table's answer "no_value" counts as no message, which lets the caller fall back to
    // another explanation.
    return message == u"no_value" ? QStringLiteral("") : message;
}

QString RKXMainController::getInstallFaildMessage(const QString& bundleId, qint64 processId) const {
    if (processId == 0) {
        RKX_ULOG(
            RKX_LOG_ERROR,
            QStringLiteral("Error:RKXMainController::getInstallFaildMessage:install processID is invalid."));
        return {};
    }
    const QString last = bundleId.section(u'.', -1);
    if (bundleId.isEmpty() || last.isEmpty()) return {};
    // The log key is the last part of the bundle id with "Up" added, so "a.b.Dazu" becomes
    // "DazuUp".
    const QString key = last + QStringLiteral("Up");
    const QString line = getInstallErrorLogInfo(key);
    if (line.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getInstallFaildMessage:The log with bundleID "
                                "is not exist."));
        return {};
    }
    // The brackets make the match exact: process 12 looks for "[12]" and does not accept a line
    // with "[123]". A line of another process is rejected, as it explains a different
    // installation.
    if (!line.contains(u'[' + QString::number(processId) + u']')) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getInstallFaildMessage:strErrorLogInfo has no "
                                "install processID.there is no pre install error info."));
        return {};
    }
    const QString message = getErrMsgInfoByInstallLogInfo(line, key);
    return message.isEmpty() ? QString() : message;
}

// Here the message itself stands in the log line, so no string table is used. It is the text after
// the first "ErrorMessage::" that follows the marker, with "^L^" as line break:
// "Pack::ErrorCode::7 ErrorMessage::Disk full^L^Free some space" gives two lines. Without that
// part the result is empty.
QString RKXMainController::getErrMsgInfoByInstallLogInfoForFramework(const QString& line,
                                                                     const QString& dmgName) {
    if (line.isEmpty() || dmgName.isEmpty()) return QStringLiteral("");
    const QString marker = dmgName + QStringLiteral("::ErrorCode::");
    const qsizetype at = line.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0 || at + marker.size() >= line.size()) return QStringLiteral("");
    const QStringList parts = line.mid(at).split(QStringLiteral("ErrorMessage::"));
    if (parts.size() < 2) return QStringLiteral("");
    QString message = parts[1];
    return message.replace(QStringLiteral("^L^"), QStringLiteral("\n"));
}

QString RKXMainController::getInstallFaildMessageForFramework(const QString& dmgName,
                                                              qint64 processId) const {
    if (processId == 0 || dmgName.isEmpty()) return {};
    const QString line = getInstallErrorLogInfoForFramework(dmgName);
    if (line.isEmpty()) {
        RKX_ULOG(RKX_LOG_ERROR,
                 QStringLiteral("Error:RKXMainController::getInstallFaildMessageForFramework:The log "
                                "with DMG name is not exist."));
        return {};
    }
    // A line of another process gives an empty result, and the caller then shows the program's
    // output instead.
    if (!line.contains(u'[' + QString::number(processId) + u']')) return {};
    RKX_ULOG(RKX_LOG_ERROR,
             QStringLiteral("Error:RKXMainController::getInstallFaildMessageForFramework:Install "
                            "failed.Pre Install check errorinfo is [") +
                 line + u']');
    return getErrMsgInfoByInstallLogInfoForFramework(line, dmgName);
}

// ---- recovery --------------------------------------------------------------------------------------

void RKXMainController::resetInfoWhenInstallFailed() {
    if (_numInstallIndex >= int(_downloadInfo.size())) return;
    const RKXDownloadInfo& current = *_downloadInfo[size_t(_numInstallIndex)];
    for (const auto& by : current.relationBy) {
        if (!by) continue;
        // Looks only behind the cursor, relying on sortDownload() having placed a package after
        // those it relates to. Groups already handled keep their flags.
        for (int g = _numInstallIndex + 1; g < int(_downloadInfo.size()); ++g) {
            if (_downloadInfo[size_t(g)]->bundleId == by->bundleID) {
                _downloadInfo[size_t(g)]->isSetUpFlag = false;
                break;
            }
        }
    }
}

// Works by bundle id and version and clears isInstallFlag, whereas resetInfoWhenInstallFailed()
// switches off whole groups through isSetUpFlag.
void RKXMainController::resetDownloadInfoWhenInstallFailed(const RKXDownloadInfo& failed) {
    // The failed version, the later versions of the same package, and the packages that depend on it.
    std::vector<std::pair<QString, QString>> collected{{failed.bundleId, failed.version}};
    for (const auto& group : _downloadInfo) {
        if (group->bundleId != failed.bundleId) continue;
        for (const auto& version : group->moreThanOneArrary)
            if (RKXCommon::compareVersion(version->version, failed.version) == 1)
                collected.emplace_back(version->bundleId, version->version);
    }
    for (const auto& list : {failed.relationBy, failed.packageBy})
        for (const auto& by : list)
            if (by) collected.emplace_back(by->bundleID, by->version);
    for (const auto& [bundleId, version] : collected) {
        const auto group = std::find_if(_downloadInfo.begin(), _downloadInfo.end(),
                                        [&](const auto& g) { return g->bundleId == bundleId; });
        if (group == _downloadInfo.end()) continue;
        // A group without a version list is switched off as a whole. A group with a list needs a
        // version to pick the entry, so a dependent named without one is left unchanged here.
        if ((*group)->moreThanOneArrary.empty() || version.isEmpty()) {
            if ((*group)->moreThanOneArrary.empty()) (*group)->isInstallFlag = false;
            continue;
        }
        for (const auto& v : (*group)->moreThanOneArrary) {
            // Clears just the entry with the equal version; the other versions of a dependent
            // package keep their flags.
            if (RKXCommon::compareVersion(v->version, version) == 0) {
                v->isInstallFlag = false;
                break;
            }
        }
    }
}

void RKXMainController::resetHOCR004WhenDazuInstallFailed() {
    const QString installed =
        homeApplicationVersion ? homeApplicationVersion() : getLocalVersionInfo(RKXHomeBundleID());
    if (RKXCommon::checkVersionFormat(installed) &&
        RKXCommon::compareVersion(installed, QStringLiteral("2.10.0")) != -1)
        return;
    for (int g = _numInstallIndex + 1; g < int(_downloadInfo.size()); ++g)
        if (_downloadInfo[size_t(g)]->bundleId.endsWith(QLatin1String(".DazuOCRPackage004")))
            _downloadInfo[size_t(g)]->isSetUpFlag = false;
}
