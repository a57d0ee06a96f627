/*
 * Decides whether a notice has to come before the selected PDFs open, and shows it. One function
 * probes a single file for being an encrypted PDF 1.7 and remembers the answer under the file's
 * stamp. The other reduces the selection to PDF records with a path, probes them in order and
 * stops at the first hit it can show a notice for. True means the notice was requested and
 * firstResponse now waits for its answer; false means firstResponse was not called.
 */
#include "dazu/contentlist/QVHPswPdfNotice.h"

#include "dazu/contentlist/QVHContentRecords.h"

#include "dazu/common/QVHCommon.h"
#include "dazu/state/Models.h"

#include "QVDBManager/ItemKeys.h"

#include <QFile>
#include <QHash>

#include <poppler-document.h>

#include <cctype>
#include <memory>
#include <sys/stat.h>

namespace qv::dazu {

namespace {

namespace Key = db::ItemKey::Text;
constexpr qint64 kFileTypePdf = 1;

// Key of the answer cache. A new modification time, size or inode under the same path gives a
// different key, so an edited or replaced file is probed again.
struct FileStamp {
    QString path;
    quint64 inode = 0;
    qint64 mtimeNs = 0;
    qint64 size = 0;
    bool operator==(const FileStamp&) const = default;
};
size_t qHash(const FileStamp& s, size_t seed = 0) {
    return qHashMulti(seed, s.path, s.inode, s.mtimeNs, s.size);
}

// "x.y" of the "%PDF-x.y" header near the start of a file.
QByteArray pdfHeaderVersion(const QByteArray& head) {
    const qsizetype at = head.indexOf("%PDF-");
    if (at < 0) return {};
    QByteArray version;
    // Starts past the five characters of "%PDF-" and stops at the first byte that is neither digit
    // nor dot: "%PDF-1.7" and a newline give "1.7".
    for (qsizetype i = at + 5; i < head.size() && (std::isdigit(uchar(head[i])) || head[i] == '.'); ++i)
        version += head[i];
    return version;
}

} // namespace

bool isEncryptedPdf17(const QString& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // A failed stat or anything but a regular file returns before the cache, so nothing is
    // remembered for that path.
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const FileStamp stamp{path, quint64(st.st_ino),
                          qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, qint64(st.st_size)};
    static QHash<FileStamp, bool> answers;
    if (const auto it = answers.constFind(stamp); it != answers.constEnd()) return *it;
    bool answer = false;
    std::unique_ptr<poppler::document> doc = openPdfDocument(native.toStdString());
    if (doc && doc->is_locked()) {
        // A document locked by its user password tells nothing (asking it for its version
        // crashes): its header says the version.
        QFile file(path);
        answer = file.open(QIODevice::ReadOnly) && pdfHeaderVersion(file.read(1024)) == "1.7";
    } else if (doc && doc->is_encrypted()) {
        int major = 0, minor = 0;
        doc->get_pdf_version(&major, &minor);
        answer = major == 1 && minor == 7;
    }
    // A document that did not open is stored as false too, and is not tried again until its stamp
    // changes.
    answers.insert(stamp, answer);
    return answer;
}

bool QVHFileListCommonCtl::isShowMsgForPreviewOpenPswPdf(const QVariantList& arrSelectedFiles,
                                                         std::function<void()> firstResponse) {
    const CommandContext& c = commandContext();
    if (arrSelectedFiles.isEmpty() || checkFolderType().bInTrash) return false;
    // Only a stored boolean true silences the notice; a value of another type counts as not set.
    const QVariant off = c.userDefault(QLatin1String(kNotShowMsgForPswPdfOpenKey));
    if (off.typeId() == QMetaType::Bool && off.toBool()) return false;

    QStringList pdfs;
    for (const QVariant& item : arrSelectedFiles) {
        const QVariantMap record = item.typeId() == QMetaType::QVariantMap ? item.toMap() : QVariantMap{};
        if (asInteger(record.value(QLatin1String(Key::fileTypeKey))) != kFileTypePdf) continue;
        if (const auto path = QVHContentRecords::getFilePath(record); path && !path->isEmpty()) pdfs << *path;
    }
    // Large selections open without the probe rather than reading every file.
    if (pdfs.size() > kMaxProbedPdfs) return false;
    for (const QString& path : pdfs) {
        if (!isEncryptedPdf17(path)) continue;
        QObject* window = c.mainWindow();
        if (!window) continue;
        if (c.windowShowsSheet(window)) return false;
        // The move inside the loop happens at most once, because the function returns right after
        // this call.
        c.showPswPdfNotice(QString::fromLatin1(kPswPdfForPreviewMessage),
                           [firstResponse = std::move(firstResponse)](bool dontShowAgain) {
                               if (dontShowAgain)
                                   commandContext().setUserDefault(QLatin1String(kNotShowMsgForPswPdfOpenKey),
                                                                   true);
                               if (firstResponse) firstResponse();
                           });
        return true;
    }
    return false;
}

} // namespace qv::dazu
