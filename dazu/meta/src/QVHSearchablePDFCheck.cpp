/*
 * Runs PDF checks over a list of files on a serial worker queue and hands one answer back through
 * the main queue. Both start methods raise a shared generation counter, capture the new value and
 * queue a job. The job compares the counter before each file and again just before its callback,
 * so a later start, a cancel or the destructor silences it. Paths, passwords and texts that depend
 * on application state are read before queueing, so the worker sees plain values only.
 */
#include "dazu/meta/QVHSearchablePDFCheck.h"

#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/DocumentPaths.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/SerialQueue.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QFile>

#include <memory>
#include <optional>
#include <vector>

namespace qv::dazu {

namespace K = db::ItemKey::Text;

namespace {

// What the worker needs of one content, read on the main thread (paths and passwords depend on the
// window's state and the user's settings).
struct Job {
    // Set when the content has a file type other than 1; a skipped job is not counted as the first
    // file.
    bool skipped = false;
    QString path;
    QString password;
};

std::optional<qint64> integerAt(const QVariantMap& c, const char* key) {
    return metavalues::integer(c, QLatin1String(key));
}

} // namespace

// True as soon as one page reports either of the two lowest content flags, so later pages are not
// read. An empty path, a file that does not open and a password that fails all give false.
bool isPDFfileForSearchable(const QString& path, const QString& password) {
    if (path.isEmpty()) return false;
    using Document = std::unique_ptr<QvPDFDocument, void (*)(QvPDFDocumentRef)>;
    // The release function is the deleter, so every return below frees the document; unique_ptr
    // does not call it for null.
    Document doc(QvPDFDocumentCreateWithPath(QFile::encodeName(path).constData(), nullptr),
                 QvPDFDocumentRelease);
    if (!doc) return false;
    // An encrypted document that is already unlocked needs no password and goes straight to the
    // pages.
    if (QvPDFDocumentIsEncrypted(doc.get()) && !QvPDFDocumentIsUnlocked(doc.get())) {
        if (password.isEmpty()) return false;
        if (!QvPDFDocumentUnlockWithPassword(doc.get(), password.toUtf8().constData())) return false;
    }
    const int pages = QvPDFDocumentGetNumberOfPages(doc.get());
    for (int i = 0; i < pages; ++i) {
        int flags = 0;
        // A page whose contents cannot be read is passed over and does not decide the result.
        if (QvSvcPDFAcquirePageContentsWithDoc(doc.get(), i, &flags) != 0) continue;
        if (flags & 0x3) return true;
    }
    return false;
}

QVHSearchablePDFCheck::QVHSearchablePDFCheck(QObject* parent)
    : QObject(parent), generation_(std::make_shared<std::atomic<quint64>>(0)),
      queue_(std::make_unique<qv::SerialQueue>("getPdfInfoTask")) {}

QVHSearchablePDFCheck::~QVHSearchablePDFCheck() {
    // What is still queued gives up at once; the worker ends with the queue.
    ++*generation_;
    queue_.reset();
}

// A file being scanned is still finished, as the counter is read between files; its result is then
// dropped.
void QVHSearchablePDFCheck::cancel() {
    ++*generation_;
}

// The queue is serial, so an empty block run with sync returns after the jobs queued before it.
// Callbacks they posted to the main queue may still be waiting.
void QVHSearchablePDFCheck::waitForDone() {
    queue_->sync([] {});
}

void QVHSearchablePDFCheck::start(const QVariantList& files,
                                  std::function<void(const QVHSearchableResult&)> done) {
    const quint64 mine = ++*generation_;
    std::vector<Job> jobs;
    for (const QVariant& file : files) {
        const QVariantMap c = file.toMap();
        Job job;
        const auto fileType = integerAt(c, K::fileTypeKey);
        // A content without a file type is checked like one of type 1.
        job.skipped = fileType && *fileType != 1;
        if (!job.skipped) {
            QString path = metavalues::text(c, QLatin1String(K::fullPathKey)).value_or(QString());
            if (path.isEmpty())
                if (const auto bookmark = metavalues::text(c, QLatin1String(K::bookmarkPathKey)))
                    path = getFileFromBookmark(*bookmark).value_or(QString());
            if (!path.isEmpty()) {
                job.path = getTrushfilePath(
                    path, metavalues::text(c, QLatin1String(K::contentIdKey)).value_or(QString()));
                job.password = getScanPDFFilePsw(c);
            }
        }
        jobs.push_back(job);
    }
    // The AI status comes from the first content alone, even when that content is skipped.
    const qint64 aiStatus =
        files.isEmpty() ? 0 : integerAt(files.first().toMap(), K::aiOCRStatusKey).value_or(0);
    // The job holds the counter itself and not this object, so it can still compare after the
    // object is gone.
    auto generation = generation_;
    auto run = [jobs = std::move(jobs), aiStatus, generation, mine, done = std::move(done)]() mutable {
        const auto check = [&]() -> std::optional<QVHSearchableResult> {
            QVHSearchableResult result;
            int checked = 0;
            for (const Job& job : jobs) {
                if (generation->load() != mine) return std::nullopt;
                if (job.skipped) continue;
                if (!job.path.isEmpty()) {
                    // The first counted file sets the reference and later ones are compared with
                    // it. With true, false, true the second clears allSame, and the third is not
                    // opened because the test stops at allSame.
                    if (checked == 0)
                        result.searchable = isPDFfileForSearchable(job.path, job.password);
                    else if (result.allSame &&
                             isPDFfileForSearchable(job.path, job.password) != result.searchable)
                        result.allSame = false;
                }
                ++checked;
            }
            if (result.allSame && result.searchable) {
                // The link bit is tested first, so it wins when both bits are set.
                if (aiStatus & db::QVContentAIOCRStatus::aiLinkPDF)
                    result.kind = OCRType::oneClickPDF;
                else if (aiStatus & db::QVContentAIOCRStatus::aiSearchablePDF)
                    result.kind = OCRType::aiOCR;
            }
            return result;
        };
        const std::optional<QVHSearchableResult> result = check();
        // Handed over through the main queue's own lock, also when superseded (the callback goes
        // on the main thread); a check superseded meanwhile delivers nothing.
        qv::mainQueueAsync([generation, mine, done = std::move(done), result] {
            if (result && generation->load() == mine && done) done(*result);
        });
    };
    queue_->async(std::move(run));
}

// Answers with one of two texts when all files agree on having a password, and with a plain false
// when they differ. It shares the counter with start, so each cancels the other's pending answer.
void QVHSearchablePDFCheck::startPasswordCheck(const QStringList& paths,
                                               std::function<void(const QVariant&)> done) {
    const quint64 mine = ++*generation_;
    const QString has = basicPasswordText(true), none = basicPasswordText(false);
    auto generation = generation_;
    auto run = [paths, has, none, generation, mine, done = std::move(done)]() mutable {
        const auto check = [&]() -> std::optional<QVariant> {
            std::optional<bool> first;
            for (const QString& path : paths) {
                if (generation->load() != mine) return std::nullopt;
                const bool locked = isPdfFileHasPsw(path);
                if (!first)
                    first = locked;
                else if (locked != *first)
                    return QVariant(false);
            }
            // An empty list leaves first unset and gives the text for no password.
            return QVariant(first.value_or(false) ? has : none);
        };
        const std::optional<QVariant> detail = check();
        qv::mainQueueAsync([generation, mine, done = std::move(done), detail] {
            if (detail && generation->load() == mine && done) done(*detail);
        });
    };
    queue_->async(std::move(run));
}

} // namespace qv::dazu
