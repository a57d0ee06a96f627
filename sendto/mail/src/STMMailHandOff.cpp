/*
 * Finds the default mail program, copies the files into a private dated folder and starts the
 * program with a mailto address that lists the copies. The paths returned by getSourceFile are
 * what composeMail expects as attachments. The folder's name carries its UTC creation time, and
 * the purge relies on that name alone to tell a folder's age, so copyStamp, isCopyFolderName and
 * deleteTempFiles2DaysBefore must change together.
 */
#include "sendto/mail/STMMailHandOff.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/fs/Fs.h"
#include "qv/workspace/Workspace.h"
#include "sendto/mail/STMMailRules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <unistd.h>

namespace qv::sendto::mail {

namespace {

void mailLog(const QString& line) {
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "MailSendPlugin", __LINE__, "%s", qPrintable(line));
}

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A display name is used as one path component only.
bool isSingleComponent(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QChar(0));
}

} // namespace

// Fills program only on success and messageKey only on failure; either pointer may be null. Having
// no handler and having one that cannot be executed return the same code and differ only in the
// message key.
uint32_t GetDefaultMailTools(MailProgram* program, QString* messageKey) {
    const auto handler = workspace::defaultApplicationForType("x-scheme-handler/mailto");
    if (!handler) {
        if (messageKey) *messageKey = QStringLiteral("STM_MSG_NO_MAIL_PROGRAM");
        return kNoSupportedTool;
    }
    const QString executable = QString::fromStdString(handler->executable);
    if (executable.isEmpty() || ::access(local(executable).c_str(), X_OK) != 0) {
        mailLog(QStringLiteral("the mail program %1 cannot be started")
                    .arg(QString::fromStdString(handler->desktopId)));
        if (messageKey) *messageKey = QStringLiteral("STM_MSG_NO_SUPPORT_TOOL");
        return kNoSupportedTool;
    }
    if (program) {
        // The desktop file is preferred, and the id is used only when no file is known;
        // composeMail starts the program by this value.
        program->desktopId =
            QString::fromStdString(handler->desktopFile.empty() ? handler->desktopId : handler->desktopFile);
        program->name = QString::fromStdString(handler->name);
        program->executable = executable;
    }
    return 0;
}

QString mailCopyRoot() {
    return QString::fromStdString(paths::homeDir()) + QStringLiteral("/.Quvindra/");
}

QString copyStamp(const QDateTime& now) {
    return now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).left(19);
}

bool isCopyFolderName(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

// Writes code only on failure, so the caller should set it to 0 beforehand. An empty result
// without a failure code means that none of the sources existed.
QStringList getSourceFile(const QStringList& sources, const QStringList& displayNames,
                          const QString& copyRoot, const QDateTime& now, int32_t* code, QString* folder) {
    QStringList copies;
    auto failWith = [&](int32_t failure) {
        if (code) *code = failure;
        return QStringList();
    };
    // The fs calls that make, copy or remove yield a true value on failure, so a true result here
    // is the error case.
    if (fs::makeDirs(local(copyRoot), 0700) || ::access(local(copyRoot).c_str(), W_OK) != 0)
        return failWith(int32_t(kCopyRootNotWritable));
    // A fresh folder per send, made with mkdtemp: never one that someone else prepared.
    const std::string made = paths::makeTempDir(local(copyRoot), local(copyStamp(now) + QLatin1Char('.')));
    if (made.empty()) return failWith(int32_t(kCopyRootNotWritable));
    const QString stampFolder = QFile::decodeName(QByteArray::fromStdString(made));
    if (folder) *folder = stampFolder;
    for (int i = 0; i < sources.size(); ++i) {
        // Skipping does not shift the names, because i still indexes both lists.
        if (!QFileInfo::exists(sources[i])) continue;
        const QString name = i < displayNames.size() ? displayNames[i] : QFileInfo(sources[i]).fileName();
        if (!isSingleComponent(name)) {
            fs::removeTree(made);
            return failWith(kCopyFailed);
        }
        QString target = QDir(stampFolder).filePath(name);
        // Subfolders let equal names keep their spelling: three files named a.pdf become a.pdf,
        // 1/a.pdf and 2/a.pdf. For the third, folder 1 already exists, so makeDir fails there;
        // that is logged only if no directory is present.
        for (int n = 1; fs::exists(local(target)); ++n) {
            const QString sub = QDir(stampFolder).filePath(QString::number(n));
            if (fs::makeDir(local(sub), 0700) && !QFileInfo(sub).isDir())
                mailLog(QStringLiteral("create the sub folder in temp folder failed"));
            target = QDir(sub).filePath(name);
        }
        if (fs::copyFile(local(sources[i]), local(target), fs::CopyOptions{false})) {
            fs::removeTree(made);
            return failWith(kCopyFailed);
        }
        copies << target;
    }
    return copies;
}

void deleteTempFiles2DaysBefore(const QString& copyRoot, const QDateTime& now) {
    // Zero-padded dates sort as text in time order. For now = 2024-05-10 14:00 UTC the limit is
    // "2024-05-08": a folder from 2024-05-07 23:59:59 sorts before it and goes, while one from
    // 2024-05-08 00:00:00 is longer than the limit, sorts after it and stays.
    const QString limit = copyStamp(now.addSecs(-172800)).left(10);
    const auto entries = fs::listDir(local(copyRoot));
    if (!entries) return;
    for (const std::string& entry : *entries) {
        const QString name = QString::fromStdString(entry);
        if (!isCopyFolderName(name) || name.compare(limit) >= 0) continue;
        const std::string path = local(QDir(copyRoot).filePath(name));
        const auto item = fs::statItem(path); // the item itself: a link is not a folder of ours
        if (!item || !S_ISDIR(item->st_mode)) continue;
        // A folder that cannot be removed is logged and the loop goes on to the next.
        if (fs::removeTree(path)) mailLog(QStringLiteral("delete temp file failed"));
    }
}

QString mailtoUri(const QStringList& attachments) {
    QStringList parts;
    for (const QString& path : attachments)
        parts << QStringLiteral("attach=") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    return QStringLiteral("mailto:?") + parts.join(QLatin1Char('&'));
}

int32_t composeMail(const MailProgram& program, const QStringList& attachments, QString* error) {
    // Checked first, since an empty list would still give the address "mailto:?" and open a
    // message without attachments. error is left untouched in this case.
    if (attachments.isEmpty()) return kNoFilesGiven;
    std::string why;
    if (!workspace::openUriWithApplication(program.desktopId.toStdString(),
                                           mailtoUri(attachments).toStdString(), &why)) {
        if (error) *error = QString::fromStdString(why);
        mailLog(QStringLiteral("the mail program could not be started: %1").arg(QString::fromStdString(why)));
        return kScriptFailed;
    }
    return 0;
}

} // namespace qv::sendto::mail
