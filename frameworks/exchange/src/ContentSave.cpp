// Working and result folders of a hand-over.

#include "QVHExchangeData/QVHContentInfo.h"

#include "Internal.h"

#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>

using Kind = QVHExchangeDataError::Kind;
using namespace qvh::detail;

namespace {

const char* const kFile = "QVHContentInfo";
const char* const kMoveTo = "move(to:)";

QString describeRecord(const QVHContentInfo& content) {
    return describe(content.dictionary());
}

[[noreturn]] void raiseSystem(int err, const QString& path, int line) {
    throw QVHExchangeDataError(Kind::fileManager, QVHExchangeDataError::systemError(err, path),
                               QString::fromLatin1(kFile), QString::fromLatin1(kMoveTo), line);
}

bool exists(const QString& path, bool* isDir = nullptr) {
    struct stat st {};
    if (::lstat(nativePath(path).c_str(), &st) != 0) return false;
    if (isDir) *isDir = S_ISDIR(st.st_mode);
    return true;
}

int renameNoReplace(const QString& from, const QString& to) {
    return ::renameat2(AT_FDCWD, nativePath(from).c_str(), AT_FDCWD, nativePath(to).c_str(),
                       RENAME_NOREPLACE);
}

int renameExchange(const QString& a, const QString& b) {
    return ::renameat2(AT_FDCWD, nativePath(a).c_str(), AT_FDCWD, nativePath(b).c_str(), RENAME_EXCHANGE);
}

int renameReplace(const QString& from, const QString& to) {
    return ::rename(nativePath(from).c_str(), nativePath(to).c_str());
}

void removeTree(const QString& path) {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(nativePath(path)), ec);
}

QString joined(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

// A new hidden folder beside the result folder, on the same file system.
QString makeStagingFolder(const QString& parent) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path =
            joined(parent, QStringLiteral(".qvstage-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        if (::mkdir(nativePath(path).c_str(), 0777) == 0) return path;
        if (errno != EEXIST) raiseSystem(errno, path, __LINE__);
    }
    raiseSystem(EEXIST, parent, __LINE__);
}

} // namespace

bool QVHContentInfo::createDummyFileFor(QVHContentInfo& content) {
    if (content.tmpSaveFolderURL().isEmpty()) {
        diagnostic(QStringLiteral("No tmpSaveFolderURL! %1").arg(describeRecord(content)));
        return false;
    }
    const QUrl dir = QVHFileManager::createUniqueDir(content.tmpSaveFolderURL(),
                                                     QString::fromLatin1(kWorkingFolderPrefix));
    if (dir.isEmpty()) {
        diagnostic(QStringLiteral("Failure to createUniqueDir! %1").arg(describeRecord(content)));
        return false;
    }
    content.setUniqueDirName(qvh::lastPathComponent(dir));
    return content.writeTo(content.contentFileURL());
}

QVHContentInfoRef QVHContentInfo::moveTo(const QUrl& destination, QVHExchangeDataError* error) const {
    try {
        return moveTo(destination);
    } catch (const QVHExchangeDataError& e) {
        if (error) *error = e;
        return nullptr;
    }
}

QVHContentInfoRef QVHContentInfo::moveTo(const QUrl& destination) const {
    if (contentWorkingURL().isEmpty()) {
        diagnostic(QStringLiteral("No tmpContentFileURL! %1").arg(describeRecord(*this)));
        throw QVHExchangeDataError(Kind::param, QStringLiteral("No tmpContentFileURL!"),
                                   QString::fromLatin1(kFile), QString::fromLatin1(kMoveTo), __LINE__);
    }
    // Only the destination's last component counts; it must name a folder inside the temporary save
    // folder, not lead out of it.
    const QString resultName = qvh::lastPathComponent(destination);
    if (!qvh::isSafePathComponent(resultName)) {
        diagnostic(QStringLiteral("Invalid result folder name: %1").arg(destination.toString()));
        throw QVHExchangeDataError(Kind::invalidValue, destination.toString(), QString::fromLatin1(kFile),
                                   QString::fromLatin1(kMoveTo), __LINE__);
    }

    const QString srcTmpContent = qvh::pathOfURL(tmpContentFileURL());
    const QString srcTmpFiles = qvh::pathOfURL(tmpFilesFolderURL());
    QVHContentInfoRef result = copy();
    result->setUniqueDirName(resultName);
    const QString saveFolder = qvh::pathOfURL(tmpSaveFolderURL());
    const QString resultDir = qvh::pathOfURL(result->contentWorkingURL());
    const QString resultFiles = qvh::pathOfURL(result->filesFolderURL());
    const QString resultContent = qvh::pathOfURL(result->contentFileURL());

    QString staging;
    bool filesStaged = false;
    // Puts "Files~" back and drops the staging folder: a failed move leaves the source as it was.
    auto restore = [&]() {
        if (filesStaged &&
            renameNoReplace(joined(staging, QString::fromLatin1(Name_FilesFolder)), srcTmpFiles) == 0)
            filesStaged = false;
        if (!staging.isEmpty() && !filesStaged) removeTree(staging);
    };

    try {
        QVHFileManager::ensureFolderExists(tmpSaveFolderURL());
        bool isDir = false;
        if (exists(resultFiles, &isDir) && !isDir) raiseSystem(ENOTDIR, resultFiles, __LINE__);

        staging = makeStagingFolder(saveFolder);
        const QString stagedFiles = joined(staging, QString::fromLatin1(Name_FilesFolder));
        const QString stagedContent = joined(staging, QString::fromLatin1(Name_ContentFile));
        if (renameNoReplace(srcTmpFiles, stagedFiles) != 0) raiseSystem(errno, srcTmpFiles, __LINE__);
        filesStaged = true;

        // Re-point the files that lay in "Files~" and take their facts from the staged copies.
        auto repoint = [&](const QVHFileInfoRef& f) {
            if (!f || f->fileURL().isEmpty()) return;
            if (qvh::pathOfURL(qvh::deletingLastPathComponent(f->fileURL())) != srcTmpFiles) return;
            const QString name = qvh::lastPathComponent(f->fileURL());
            f->setFileURL(qvh::fileURLWithPath(joined(stagedFiles, name), false));
            try {
                f->refresh();
            } catch (const QVHExchangeDataError&) {
                // a record that cannot be refreshed keeps its old facts
            }
            f->setFileURL(qvh::fileURLWithPath(joined(resultFiles, name), false));
        };
        repoint(result->fileInfo());
        for (const QVHFileInfoRef& f : result->subDocuments())
            repoint(f);

        if (!result->writeTo(qvh::fileURLWithPath(stagedContent, false)))
            throw QVHExchangeDataError(Kind::save, qvh::fileURLWithPath(resultContent, false).toString(),
                                       QString::fromLatin1(kFile), QString::fromLatin1(kMoveTo), __LINE__);

        // Into place. A whole new result folder is one rename; an existing one gets its content file
        // taken away first, so at no moment does a "content.plist" name files that are not there.
        if (!exists(resultDir)) {
            if (renameNoReplace(staging, resultDir) != 0) raiseSystem(errno, resultDir, __LINE__);
            staging.clear();
            filesStaged = false;
        } else {
            const QString oldContent = joined(staging, QStringLiteral("old-content.plist"));
            const bool hadContent = exists(resultContent);
            if (hadContent && renameReplace(resultContent, oldContent) != 0)
                raiseSystem(errno, resultContent, __LINE__);
            const bool hadFiles = exists(resultFiles);
            const int rc = hadFiles ? renameExchange(stagedFiles, resultFiles)
                                    : renameNoReplace(stagedFiles, resultFiles);
            if (rc != 0) {
                const int err = errno;
                if (hadContent) renameReplace(oldContent, resultContent);
                raiseSystem(err, resultFiles, __LINE__);
            }
            if (renameReplace(stagedContent, resultContent) != 0) {
                const int err = errno;
                if (hadFiles)
                    renameExchange(stagedFiles, resultFiles);
                else
                    renameNoReplace(resultFiles, stagedFiles);
                if (hadContent) renameReplace(oldContent, resultContent);
                raiseSystem(err, resultContent, __LINE__);
            }
            filesStaged = false;
            removeTree(staging); // the previous "Files" and "content.plist"
            staging.clear();
        }

        struct stat st {};
        if (::lstat(nativePath(srcTmpContent).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(nativePath(srcTmpContent).c_str());
        return result;
    } catch (const QVHExchangeDataError& e) {
        restore();
        diagnostic(QStringLiteral("move(to:) failed: %1").arg(QString::fromUtf8(e.what())));
        throw;
    } catch (const std::filesystem::filesystem_error& e) {
        restore();
        diagnostic(QStringLiteral("move(to:) failed: %1").arg(QString::fromLocal8Bit(e.what())));
        throw QVHExchangeDataError(
            Kind::fileManager,
            QVHExchangeDataError::systemError(e.code().value(), QString::fromLocal8Bit(e.path1().c_str())),
            QString::fromLatin1(kFile), QString::fromLatin1(kMoveTo), __LINE__);
    }
}
