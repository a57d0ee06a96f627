#include "dazu/meta/QVHSearchablePDFCheck.h"

#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/DocumentPaths.h"

#include "QVDBManager/ItemKeys.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>

#include <climits>
#include <memory>
#include <vector>

namespace qv::dazu {

namespace K = db::ItemKey::Text;

namespace {

// What the worker needs of one content, read on the main thread (paths and passwords depend on the
// window's state and the user's settings).
struct Job {
    bool skipped = false;
    QString path;
    QString password;
};

std::optional<qint64> integerAt(const QVariantMap& c, const char* key) {
    return metavalues::integer(c, QLatin1String(key));
}

} // namespace

bool isPDFfileForSearchable(const QString& path, const QString& password) {
    if (path.isEmpty()) return false;
    using Document = std::unique_ptr<QvPDFDocument, void (*)(QvPDFDocumentRef)>;
    Document doc(QvPDFDocumentCreateWithPath(QFile::encodeName(path).constData(), nullptr),
                 QvPDFDocumentRelease);
    if (!doc) return false;
    if (QvPDFDocumentIsEncrypted(doc.get()) && !QvPDFDocumentIsUnlocked(doc.get())) {
        if (password.isEmpty()) return false;
        if (!QvPDFDocumentUnlockWithPassword(doc.get(), password.toUtf8().constData())) return false;
    }
    const int pages = QvPDFDocumentGetNumberOfPages(doc.get());
    for (int i = 0; i < pages; ++i) {
        int flags = 0;
        if (QvSvcPDFAcquirePageContentsWithDoc(doc.get(), i, &flags) != 0) continue;
        if (flags & 0x3) return true;
    }
    return false;
}

QVHSearchablePDFCheck::QVHSearchablePDFCheck(QObject* parent)
    : QObject(parent), generation_(std::make_shared<std::atomic<quint64>>(0)), pool_(new QThreadPool(this)) {
    // Large PDFs take long: two workers at most, whatever the selection does.
    pool_->setMaxThreadCount(2);
}

QVHSearchablePDFCheck::~QVHSearchablePDFCheck() {
    ++*generation_;
    pool_->waitForDone();
}

void QVHSearchablePDFCheck::cancel() {
    ++*generation_;
}

void QVHSearchablePDFCheck::waitForDone() {
    pool_->waitForDone();
}

void QVHSearchablePDFCheck::start(const QVariantList& files,
                                  std::function<void(const QVHSearchableResult&)> done) {
    const quint64 mine = ++*generation_;
    std::vector<Job> jobs;
    for (const QVariant& file : files) {
        const QVariantMap c = file.toMap();
        Job job;
        const auto fileType = integerAt(c, K::fileTypeKey);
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
    const qint64 aiStatus =
        files.isEmpty() ? 0 : integerAt(files.first().toMap(), K::aiOCRStatusKey).value_or(0);
    auto generation = generation_;
    QPointer<QVHSearchablePDFCheck> self(this);
    auto run = [jobs = std::move(jobs), aiStatus, generation, mine, self, done = std::move(done)] {
        QVHSearchableResult result;
        int checked = 0;
        for (const Job& job : jobs) {
            if (generation->load() != mine) return;
            if (job.skipped) continue;
            if (!job.path.isEmpty()) {
                if (checked == 0)
                    result.searchable = isPDFfileForSearchable(job.path, job.password);
                else if (result.allSame &&
                         isPDFfileForSearchable(job.path, job.password) != result.searchable)
                    result.allSame = false;
            }
            ++checked;
        }
        if (result.allSame && result.searchable) {
            if (aiStatus & db::QVContentAIOCRStatus::aiLinkPDF)
                result.kind = OCRType::oneClickPDF;
            else if (aiStatus & db::QVContentAIOCRStatus::aiSearchablePDF)
                result.kind = OCRType::aiOCR;
        }
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [generation, mine, done, result] {
                if (generation->load() == mine && done) done(result);
            },
            Qt::QueuedConnection);
    };
    // The newest selection goes first.
    pool_->start(std::move(run), int(std::min<quint64>(mine, INT_MAX)));
}

void QVHSearchablePDFCheck::startPasswordCheck(const QStringList& paths,
                                               std::function<void(const QVariant&)> done) {
    const quint64 mine = ++*generation_;
    const QString has = basicPasswordText(true), none = basicPasswordText(false);
    auto generation = generation_;
    QPointer<QVHSearchablePDFCheck> self(this);
    auto run = [paths, has, none, generation, mine, self, done = std::move(done)] {
        std::optional<bool> first;
        bool same = true;
        for (const QString& path : paths) {
            if (generation->load() != mine) return;
            const bool locked = isPdfFileHasPsw(path);
            if (!first) {
                first = locked;
            } else if (locked != *first) {
                same = false;
                break;
            }
        }
        const QVariant detail = same ? QVariant(first.value_or(false) ? has : none) : QVariant(false);
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(),
            [generation, mine, done, detail] {
                if (generation->load() == mine && done) done(detail);
            },
            Qt::QueuedConnection);
    };
    pool_->start(std::move(run), int(std::min<quint64>(mine, INT_MAX)));
}

} // namespace qv::dazu
