/*
 * Turns a map of content records into a pageable model of its first content and keeps a list of
 * shown pages in front of it. The inner model opens the PDF, JPEG or Office file and numbers pages
 * from 1 to pageCount_, while the wrapper maps a shown page to one of those through pages_.
 * Deleting through the wrapper shortens pages_ and leaves the file untouched. The wrapper's size,
 * image and PDF getters first move the inner model to the wanted page, so even these const calls
 * change state.
 */
#include "qv/preview/STOContentFile.h"

#include "StoredPasswords.h"

#include <poppler-qt6.h>

#include <QCoreApplication>

namespace qv::preview {

// Null comes back when the records themselves are rejected. A file that cannot be opened still
// gives a model, with flag_ holding the reason, so callers must look at the flag and not just the
// pointer.
std::shared_ptr<STOContentFile> STOContentFile::initWithContentsInfo(const QVariantMap& info) {
    auto file = std::make_shared<STOContentFile>();
    if (!file->buildFromContentsInfo(info)) return nullptr;
    // A model made from content records starts with every number 0.
    file->creator_ = kSTOCreatorSuite;
    const QStringList paths = file->pathDict_.value(contentKey(1));
    if (paths.isEmpty()) return file;
    const QString path = paths.first();
    const int type = getFileType(path);
    // An unknown extension is tried as a PDF, so a PDF with no suffix still opens.
    if (type == kSTOFileUnknown || type == kSTOFilePDF) {
        const QStringList passwords = file->passwordDict_.value(contentKey(1));
        const QString password = passwords.isEmpty() ? QString() : passwords.first();
        QString unlockedWith;
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
        if (!doc) {
            systemLog(QStringLiteral(
                          "It may be damaged or use a file format that %1(QVViewer) doesn’t recognize.\n\n%2")
                          .arg(QCoreApplication::applicationName(), path));
            file->flag_ = kSTOPDFUnreadable;
        } else {
            bool goOn = true;
            if (doc->isLocked() || doc->isEncrypted()) {
                const QByteArray pw = password.toUtf8();
                // unlock() returns whether the document is still locked, so false means the
                // password worked. An encrypted document that is not locked still needs a stored
                // password here, or it is flagged as locked.
                const bool opens =
                    !pw.isEmpty() && (!doc->isLocked() || (!doc->unlock(pw, pw) && !doc->isLocked()));
                if (opens) {
                    unlockedWith = password;
                } else {
                    file->flag_ = kSTOPDFLocked;
                    goOn = false;
                }
            }
            if (goOn) {
                if (doc->infoKeys().isEmpty()) {
                    file->flag_ = kSTOPDFUnreadable;
                } else {
                    file->creator_ = kSTOCreatorOther;
                    const QString creator = doc->info(QStringLiteral("Creator"));
                    if (!creator.isEmpty() &&
                        creator.contains(QLatin1String(kSTOBrandWord), Qt::CaseInsensitive))
                        file->creator_ = kSTOCreatorSuite;
                }
            }
        }
        doc.reset();
        file->pageCount_ = 1;
        // creator_ is Other at this point if the info entries were read and Creator lacks the
        // brand word. A failed load or a locked document keeps Suite and goes on, so it ends up
        // typed as PDF with its flag set.
        if (file->creator_ != kSTOCreatorSuite) return file;
        file->rep_ = PdfRep::fromFile(path, unlockedWith);
        if (!file->rep_) {
            if (file->flag_ != kSTOPDFLocked) file->flag_ = kSTOPDFUnreadable;
        } else {
            file->pageCount_ = file->rep_->pageCount();
            if (file->pageCount_ == 0) {
                if (file->flag_ != kSTOPDFLocked) file->flag_ = kSTOPDFUnreadable;
                // An unreadable PDF still counts as one page, which gives the view a page to draw
                // its icon on.
                file->pageCount_ = 1;
            }
        }
        file->contentType_ = kSTOContentPDF;
    } else if (type == kSTOFileJPEG) {
        // Every JPEG path is one page: three paths make pages 1 to 3, and setCurrentPage loads the
        // image at index page - 1.
        file->pageCount_ = int(paths.size());
        file->currentPage_ = 1;
        file->image_ = loadImageRep(path);
        if (!file->image_.isNull()) file->contentType_ = kSTOContentJPEG;
    } else {
        file->pageCount_ = 1;
        file->currentPage_ = 1;
        file->contentType_ = kSTOContentOffice;
    }
    return file;
}

int STOContentFile::getCurrentPage() const {
    // PdfRep counts pages from 0 and this class from 1, hence the + 1 here and the - 1 in
    // setCurrentPage. A PDF without a rep reports page 0.
    if (contentType_ == kSTOContentPDF) return rep_ ? rep_->currentPage() + 1 : 0;
    return currentPage_;
}

void STOContentFile::setCurrentPage(int page) {
    if (page < 1 || page > pageCount_ || contentType_ == kSTOContentOffice) return;
    if (contentType_ == kSTOContentPDF) {
        if (rep_ && page != rep_->currentPage() + 1) rep_->setCurrentPage(page - 1);
        return;
    }
    currentPage_ = page;
    // Clearing first means that a page whose image fails to load shows as null and not as the
    // previous page's image.
    image_ = QImage();
    const QStringList paths = pathDict_.value(contentKey(1));
    if (page <= paths.size()) image_ = loadImageRep(paths.at(page - 1));
}

QSizeF STOContentFile::getImageSize() const {
    if (contentType_ == kSTOContentJPEG) return sizeInPoints(image_);
    return rep_ ? rep_->bounds().size() : QSizeF(0, 0);
}

QRectF STOContentFile::getBoundsForPage(int page) const {
    if (!rep_ || page < 1 || page > rep_->pageCount()) return {};
    return rep_->boundsForPage(page - 1);
}

// ---- The wrapper ----

std::shared_ptr<STOContentFileWrapper> STOContentFileWrapper::initWithContentsInfo(const QVariantMap& info) {
    // The wrapper and the inner model are both built from the same info; the wrapper needs its own
    // copy of the paths and IDs for callers that ask for them. pages_ starts as the identity list
    // 1 to n.
    auto wrapper = std::make_shared<STOContentFileWrapper>();
    if (!wrapper->buildFromContentsInfo(info)) return nullptr;
    wrapper->wrapped_ = STOContentFile::initWithContentsInfo(info);
    if (!wrapper->wrapped_) return wrapper;
    const int n = wrapper->wrapped_->getTotalPage();
    for (int page = 1; page <= n; ++page)
        wrapper->pages_.append(QVariantMap{{QStringLiteral("page"), page}});
    wrapper->totalPage_ = n;
    wrapper->contentPage_ = 1;
    return wrapper;
}

// Maps a shown page to its number in the file, or -1 when there is none. With pages 1 to 3 and
// page 2 deleted, pages_ holds 1 and 3, so shown page 2 gives 3.
int STOContentFileWrapper::getDestPageForIndex(int shownPage) const {
    if (shownPage < 1 || shownPage > pages_.size()) return -1;
    const QVariantMap entry = pages_.at(shownPage - 1).toMap();
    if (!entry.contains(QStringLiteral("page"))) return -1;
    return entry.value(QStringLiteral("page")).toInt();
}

QSizeF STOContentFileWrapper::getImageSize() const {
    const int dest = getDestPageForIndex(contentPage_);
    if (dest == -1 || !wrapped_) return {0, 0};
    const int type = wrapped_->getContentType();
    wrapped_->setCurrentPage(dest);
    if (type == kSTOContentOffice) return {0, 0};
    if (type == kSTOContentPDF) {
        const PdfRepRef rep = wrapped_->getPDFRep();
        return rep ? rep->bounds().size() : QSizeF(0, 0);
    }
    if (wrapped_->getPDFCreator() == kSTOCreatorOther) return {0, 0};
    return sizeInPoints(wrapped_->getImageRep());
}

PdfRepRef STOContentFileWrapper::getPDFRep() const {
    const int dest = getDestPageForIndex(contentPage_);
    if (dest == -1 || !wrapped_) return nullptr;
    wrapped_->setCurrentPage(dest);
    return wrapped_->getPDFRep();
}

QImage STOContentFileWrapper::getImageRep() const {
    const int dest = getDestPageForIndex(contentPage_);
    if (dest == -1 || !wrapped_) return {};
    wrapped_->setCurrentPage(dest);
    return wrapped_->getImageRep();
}

QRectF STOContentFileWrapper::getBoundsForPage(int shownPage) const {
    const int dest = getDestPageForIndex(shownPage);
    if (dest == -1 || !wrapped_) return {};
    return wrapped_->getBoundsForPage(dest);
}

int STOContentFileWrapper::deletePage(int shownPage) {
    if (shownPage < 1 || shownPage > pages_.size()) return -1;
    pages_.removeAt(shownPage - 1);
    totalPage_ = int(pages_.size());
    // The position at the moment of deletion is recorded, not the file's page number. Deleting
    // shown page 2 twice from three pages records 2 and 2, and leaves page 1.
    deleted_.append(shownPage);
    hasDeleted_ = true;
    return 0;
}

void STOContentFileWrapper::setArrPDFPagesInfo(const QVariantMap& info) {
    const QVariantList pages = info.value(QStringLiteral("ArrPDFPages")).toList();
    // An empty list is ignored, so saved info cannot leave the wrapper without pages. Without
    // ArrDeletePages the earlier deletions stay recorded.
    if (pages.isEmpty()) return;
    pages_ = pages;
    totalPage_ = int(pages_.size());
    if (info.contains(QStringLiteral("ArrDeletePages"))) {
        deleted_ = info.value(QStringLiteral("ArrDeletePages")).toList();
        hasDeleted_ = true;
    }
}

} // namespace qv::preview
