/*
 * Keeps turns as records only, renders them into rotated copies on request, and swaps those copies
 * for the scanned files in a way that can be undone. files_ and dates_ share one index, while
 * rotateInfo_ is keyed by that index plus one. The folder made by saveFileToTemporary is what
 * saveFilesAfterEdit takes its copies from, and each move it makes is recorded in backups_. From
 * there callBackTempFile reverses the moves, or deleteTempFile makes them final.
 */
#include "STMPageEdits.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/fs/Fs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTimeZone>
#include <QTransform>
#include <QUuid>

namespace qv::sendto::mail {

namespace {

std::string local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QDateTime modified(const QString& path) {
    return QFileInfo(path).lastModified().toUTC();
}

void editLog(const QString& line) {
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "MailSendPlugin", __LINE__, "%s", qPrintable(line));
}

} // namespace

STMPageEdits::STMPageEdits(const QStringList& files) : files_(files) {
    for (const QString& path : files_)
        dates_ << modified(path);
}

// Turns add up modulo 360: a page at 270 turned by 90 gives 360 % 360 = 0, and its entry is
// dropped so that hasEdits no longer counts it.
bool STMPageEdits::rotate(int index, int degrees) {
    if (index < 0 || index >= files_.size()) return false;
    QFile file(files_[index]);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A turn recorded for an older state of the file must go first, or the new degrees would be
    // added to it.
    refresh(index);
    const int turned = (rotateInfo_.value(index + 1) + degrees) % 360;
    if (turned == 0)
        rotateInfo_.remove(index + 1);
    else
        rotateInfo_.insert(index + 1, turned);
    return true;
}

int STMPageEdits::rotation(int index) const {
    return rotateInfo_.value(index + 1);
}

void STMPageEdits::removeFile(int index) {
    if (index < 0 || index >= files_.size()) return;
    files_.removeAt(index);
    dates_.removeAt(index);
    // Keys are page numbers, so removing index 1 drops page 2: page 1 keeps its key and page 3 is
    // stored again as page 2.
    QMap<int, int> moved;
    for (auto it = rotateInfo_.cbegin(); it != rotateInfo_.cend(); ++it) {
        if (it.key() <= index)
            moved.insert(it.key(), it.value());
        else if (it.key() > index + 1)
            moved.insert(it.key() - 1, it.value());
    }
    rotateInfo_ = moved;
}

void STMPageEdits::refresh(int index) {
    if (index < 0 || index >= files_.size()) return;
    const QDateTime now = modified(files_[index]);
    if (now == dates_[index]) return;
    rotateInfo_.remove(index + 1);
    dates_[index] = now;
}

bool STMPageEdits::hasEdits() const {
    return !rotateInfo_.isEmpty();
}

QString STMPageEdits::saveFileToTemporary(const QString& parent) {
    // Turns of files changed on disk are dropped before anything is rendered. If none is left, no
    // folder is made and an earlier one stays.
    for (int i = 0; i < files_.size(); ++i)
        refresh(i);
    if (rotateInfo_.isEmpty()) return {};
    deleteTempFolder();
    const std::string made = paths::makeTempDir(local(parent), "STMEdit-");
    if (made.empty()) return {};
    tempFolder_ = QFile::decodeName(QByteArray::fromStdString(made));
    for (auto it = rotateInfo_.cbegin(); it != rotateInfo_.cend(); ++it) {
        const QString source = files_.value(it.key() - 1);
        QImageReader reader(source);
        QImage image = reader.read();
        if (image.isNull()) {
            editLog(QStringLiteral("Rotate Failed"));
            deleteTempFolder();
            return {};
        }
        image = image.transformed(QTransform().rotate(it.value()));
        const QString target = QDir(tempFolder_).filePath(QFileInfo(source).fileName());
        // One failed image discards the whole folder, so the caller never receives a partial set
        // of copies.
        if (!image.save(target, reader.format().constData(), 90)) {
            deleteTempFolder();
            return {};
        }
    }
    return tempFolder_;
}

// Copies are matched by file name alone; order and count stay the same, and files without a copy
// pass through.
QStringList STMPageEdits::changeSTMFilesList(const QStringList& files, const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return files;
    QStringList changed;
    for (const QString& path : files) {
        const QString copy = QDir(folder).filePath(QFileInfo(path).fileName());
        changed << (QFileInfo::exists(copy) ? copy : path);
    }
    return changed;
}

QString STMPageEdits::backupPath(const QString& path) {
    const QFileInfo info(path);
    const QString base = info.completeBaseName();
    // A base this long, counted in decomposed form, is replaced by a UUID. The scanned file's name
    // can then no longer be read from the backup's, which is why backups_ stores both.
    if (base.normalized(QString::NormalizationForm_D).size() > 246)
        return info.dir().filePath(QStringLiteral(".~tmp") +
                                   QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') +
                                   info.suffix());
    return info.dir().filePath(QStringLiteral(".~tmp") + info.fileName());
}

// On a result of 1 the moves already completed stay in backups_, ready for callBackTempFile.
int STMPageEdits::saveFilesAfterEdit(const QStringList& originals, const QString& folder) {
    if (deleteTempFile()) backups_.clear();
    for (const QString& path : originals) {
        if (files_.contains(path) || !QFileInfo::exists(path)) continue;
        const QString backup = backupPath(path);
        if (fs::renameNoReplace(local(path), local(backup))) return 1;
        backups_.insert(backup, path);
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return rotateInfo_.isEmpty() ? 0 : 2;
    if (files_.isEmpty()) return 1;
    for (const QString& path : files_) {
        const QString copy = QDir(folder).filePath(QFileInfo(path).fileName());
        if (!QFileInfo::exists(path) || !QFileInfo::exists(copy)) continue;
        const QString backup = backupPath(path);
        if (fs::renameNoReplace(local(path), local(backup))) return 1;
        // This pair is not in backups_ yet, so a failed copy has to be undone here.
        if (fs::copyFile(local(copy), local(path))) {
            fs::renameNoReplace(local(backup), local(path));
            return 1;
        }
        backups_.insert(backup, path);
    }
    return 0;
}

void STMPageEdits::callBackTempFile() {
    for (auto it = backups_.cbegin(); it != backups_.cend(); ++it) {
        // The edited copy has to go before the rename, which does not replace an existing file. A
        // file that was only moved aside has nothing at this path, so the result is ignored.
        fs::removeFile(local(it.value()));
        if (fs::renameNoReplace(local(it.key()), local(it.value())))
            editLog(QStringLiteral("a backup could not be put back: %1").arg(it.value()));
    }
    backups_.clear();
}

bool STMPageEdits::deleteTempFile() {
    bool all = true;
    // A failure does not stop the loop, and backups_ itself is left unchanged.
    for (auto it = backups_.cbegin(); it != backups_.cend(); ++it)
        if (fs::removeFile(local(it.key()))) all = false;
    return all;
}

void STMPageEdits::deleteTempFolder() {
    if (!tempFolder_.isEmpty()) fs::removeTree(local(tempFolder_));
    tempFolder_.clear();
}

} // namespace qv::sendto::mail
