/*
 * Builds the file models that the view shows, either from plain paths and URLs or from maps of
 * content records. The common base collects names, URLs, IDs and passwords; openPdf then decides
 * whether a PDF is readable, locked or made by another application, and the PDF and JPEG classes
 * page through the result. A PDF opened with a password list is also kept as unprotected bytes in
 * document_, which deletePDFPage edits and replaces. Factories return null when the input gives no
 * usable file, while trouble inside a PDF is reported through its flag.
 */
#include "qv/preview/STOFile.h"

#include "BuildFolder.h"
#include "StoredPasswords.h"

#include <QDebug>

#include <poppler-qt6.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace qv::preview {

// Keys count from 1, so the first record sits under CONTENT1, the key that the content model and
// the view read.
QString contentKey(int k) {
    return QStringLiteral("CONTENT%1").arg(k);
}

STOFile::~STOFile() = default;

// The suffix alone decides, in any letter case; the file's content is not looked at. In the older
// build an Office file comes out as unknown, which callers treat as a possible PDF.
int STOFile::getFileType(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("pdf")) return kSTOFilePDF;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return kSTOFileJPEG;
    if (!kOlderBuild &&
        (ext == QLatin1String("docx") || ext == QLatin1String("xlsx") || ext == QLatin1String("pptx")))
        return kSTOFileOffice;
    return kSTOFileUnknown;
}

bool STOFile::buildFromPaths(const QStringList& paths) {
    for (const QString& path : paths) {
        // Outside the older build a missing file is dropped without an error, so positions in
        // names_ may differ from positions in the argument. The build fails when no name is left.
        if (!kOlderBuild && !QFileInfo::exists(path)) continue;
        names_.append(path);
    }
    if (names_.isEmpty()) return false;
    for (const QString& path : names_) {
        const QUrl url = QUrl::fromLocalFile(path);
        if (url.isValid()) urls_.append(url);
    }
    return true;
}

namespace {

// The paths and deciphered passwords of one record. A password that cannot be deciphered adds
// nothing, so no empty entry stands for it.
void collectFiles(const QVariantMap& record, QStringList* paths, QStringList* passwords) {
    // The smaller of FileCount and the array's length ends the loop. A file without a path or a
    // password adds nothing to that list, so the two lists can differ in length and an index in
    // one need not mean the same file in the other.
    const int count = record.value(QStringLiteral("FileCount")).toInt();
    const QVariantList files = record.value(QStringLiteral("FileDataArray")).toList();
    for (int i = 0; i < count && i < files.size(); ++i) {
        const QVariantMap file = files.at(i).toMap();
        if (file.contains(QStringLiteral("FilePath")))
            paths->append(file.value(QStringLiteral("FilePath")).toString());
        if (file.contains(QStringLiteral("Password"))) {
            const QString stored = file.value(QStringLiteral("Password")).toString();
            if (stored.isEmpty()) {
                passwords->append(QString());
            } else if (const std::optional<QString> clear = decipherStoredPassword(stored)) {
                passwords->append(*clear);
            }
        }
    }
}

QList<QUrl> urlsOf(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) {
        const QUrl url = QUrl::fromLocalFile(path);
        if (url.isValid()) urls.append(url);
    }
    return urls;
}

} // namespace

// Fills the dictionaries in one of two forms: numbered records when ContentsCount is present, or
// the map itself as the single record, stored under key 1. The later code can then read CONTENT1
// in both cases.
bool STOFile::buildFromContentsInfo(const QVariantMap& info) {
    pathDict_.clear();
    urlDict_.clear();
    contentIds_.clear();
    passwordDict_.clear();
    bool ok = false;
    if (info.contains(QStringLiteral("ContentsCount"))) {
        for (int k = 1; k <= info.value(QStringLiteral("ContentsCount")).toInt(); ++k) {
            const QVariantMap record = info.value(contentKey(k)).toMap();
            if (record.contains(QStringLiteral("ContentID")))
                contentIds_.append(record.value(QStringLiteral("ContentID")).toString());
            QStringList paths, passwords;
            collectFiles(record, &paths, &passwords);
            pathDict_.insert(contentKey(k), paths);
            passwordDict_.insert(contentKey(k), passwords);
        }
        // A missing record still gets its key with empty lists, so the sizes agree for any count
        // from 0 up, and a count of 0 is accepted with empty dictionaries.
        ok = pathDict_.size() == info.value(QStringLiteral("ContentsCount")).toInt();
        if (ok) {
            for (int k = 1; k <= pathDict_.size(); ++k)
                urlDict_.insert(contentKey(k), urlsOf(pathDict_.value(contentKey(k))));
            ok = urlDict_.size() == pathDict_.size();
        }
    } else {
        if (info.contains(QStringLiteral("ContentID")))
            contentIds_.append(info.value(QStringLiteral("ContentID")).toString());
        QStringList paths, passwords;
        collectFiles(info, &paths, &passwords);
        pathDict_.insert(contentKey(1), paths);
        passwordDict_.insert(contentKey(1), passwords);
        // A single record is held to its FileCount: with a count of 2 and one entry that has no
        // FilePath, the sizes are 1 and 2 and the record is rejected. An empty path is rejected by
        // the URL check below, since it gives an invalid URL.
        ok = paths.size() == info.value(QStringLiteral("FileCount")).toInt();
        if (ok) {
            const QList<QUrl> urls = urlsOf(paths);
            urlDict_.insert(contentKey(1), urls);
            ok = urls.size() == paths.size();
        }
    }
    if (!ok) {
        pathDict_.clear();
        urlDict_.clear();
        contentIds_.clear();
    }
    return ok;
}

std::shared_ptr<STOFile> STOFile::initWithFile(const QStringList& paths) {
    auto file = std::make_shared<STOFile>();
    return file->buildFromPaths(paths) ? file : nullptr;
}

namespace {

QStringList pathsOf(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    return paths;
}

} // namespace

std::shared_ptr<STOFile> STOFile::initWithUrl(const QList<QUrl>& urls) {
    return urls.isEmpty() ? nullptr : initWithFile(pathsOf(urls));
}

std::shared_ptr<STOFile> STOFile::initWithContentsInfo(const QVariantMap& info) {
    auto file = std::make_shared<STOFile>();
    return file->buildFromContentsInfo(info) ? file : nullptr;
}

// Opens the PDF twice: first with Poppler for protection and the Creator entry, then with PdfRep
// for display, and only for a suite document. A null password means that the caller has none to
// offer. noCreatorIsOther decides whether info without a Creator entry counts as another
// application's or keeps the starting value of out.creator.
PdfOpening openPdf(const QString& path, const QString* password, bool noCreatorIsOther) {
    PdfOpening out;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc) {
        systemLog(QStringLiteral(
                      "It may be damaged or use a file format that %1(QVViewer) doesn’t recognize.\n\n%2")
                      .arg(QCoreApplication::applicationName(), path));
        out.flag = kSTOPDFUnreadable;
        return out;
    }
    QString usedPassword;
    if (doc->isLocked() || doc->isEncrypted()) {
        // unlock() returns whether the document is still locked, so both checks must be false for
        // success. A document that is encrypted but not locked still needs a password that is not
        // empty.
        const bool opens =
            password && !password->isEmpty() &&
            (!doc->isLocked() || (!doc->unlock(password->toUtf8(), password->toUtf8()) && !doc->isLocked()));
        if (!password || !opens) {
            out.flag = kSTOPDFLocked;
            return out;
        }
        usedPassword = *password;
        out.password = usedPassword;
    }
    const QStringList keys = doc->infoKeys();
    if (keys.isEmpty()) {
        out.flag = kSTOPDFUnreadable;
    } else {
        const QString creator = doc->info(QStringLiteral("Creator"));
        out.creatorText = creator;
        if (noCreatorIsOther) out.creator = kSTOCreatorOther;
        if (!creator.isEmpty())
            out.creator = creator.contains(QLatin1String(kSTOBrandWord), Qt::CaseInsensitive)
                              ? kSTOCreatorSuite
                              : kSTOCreatorOther;
    }
    // The Poppler document is closed before PdfRep opens the same path, and nothing read from it
    // is used after this point except the copies in out.
    doc.reset();
    if (out.creator != kSTOCreatorSuite) return out;
    out.rep = PdfRep::fromFile(path, usedPassword);
    if (!out.rep) {
        if (out.flag != kSTOPDFLocked) out.flag = kSTOPDFUnreadable;
    } else {
        out.pageCount = out.rep->pageCount();
        if (out.pageCount == 0) {
            // A document that reports no pages is shown as one page, with the flag telling that it
            // is unreadable.
            out.pageCount = 1;
            if (out.flag != kSTOPDFLocked) out.flag = kSTOPDFUnreadable;
        }
    }
    return out;
}

std::shared_ptr<STOPDFFile> STOPDFFile::initWithFile(const QStringList& paths) {
    auto file = std::make_shared<STOPDFFile>();
    if (!file->buildFromPaths(paths)) return nullptr;
    // No password is passed, so a protected PDF comes back flagged as locked. document_ is not
    // filled on this path, and deletePDFPage refuses until setPDFRepInfo supplies bytes.
    const PdfOpening opened = openPdf(file->names_.first(), nullptr, false);
    file->flag_ = opened.flag;
    file->creator_ = opened.creator;
    file->pageCount_ = opened.pageCount;
    file->rep_ = opened.rep;
    return file;
}

std::shared_ptr<STOPDFFile> STOPDFFile::initWithUrl(const QList<QUrl>& urls) {
    return urls.isEmpty() ? nullptr : initWithFile(pathsOf(urls));
}

void STOPDFFile::setCurrentPage(int page) {
    // Asking for the page already shown does nothing, which spares the rep a needless page change.
    // The rep counts from 0.
    if (!rep_ || page < 1 || page > pageCount_ || page == rep_->currentPage() + 1) return;
    rep_->setCurrentPage(page - 1);
}

QRectF STOPDFFile::getBoundsForPage(int page) const {
    if (!rep_ || page < 1 || page > rep_->pageCount()) return {};
    return rep_->boundsForPage(page - 1);
}

std::shared_ptr<STOJPEGFile> STOJPEGFile::initWithFile(const QStringList& paths) {
    auto file = std::make_shared<STOJPEGFile>();
    if (!file->buildFromPaths(paths)) return nullptr;
    // One path is one page, so the count comes from the names that survived buildFromPaths and not
    // from the argument.
    file->pageCount_ = int(file->names_.size());
    file->currentPage_ = 1;
    if (getFileType(file->names_.first()) != kSTOFileUnknown)
        file->image_ = loadImageRep(file->names_.first());
    return file;
}

std::shared_ptr<STOJPEGFile> STOJPEGFile::initWithUrl(const QList<QUrl>& urls) {
    return urls.isEmpty() ? nullptr : initWithFile(pathsOf(urls));
}

void STOJPEGFile::setCurrentPage(int page) {
    if (page < 1 || page > names_.size()) return;
    currentPage_ = page;
    // The old image goes first, so a page of unknown type or a failed load leaves a null image,
    // which the view draws as an icon.
    image_ = QImage();
    const QString& path = names_.at(page - 1);
    if (getFileType(path) != kSTOFileUnknown) image_ = loadImageRep(path);
}

// ---- The older build's document ----

namespace {

// The document's bytes without protection, or the file's own bytes when it has none; empty when it
// cannot be read.
QByteArray editableBytes(const QByteArray& source, bool fromFile, const QString& password) {
    // With fromFile set, source is an encoded file name; otherwise it is the document itself. QPDF
    // reports damage or a wrong password by throwing, and the catch turns that into an empty
    // result.
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        const QByteArray pw = password.toUtf8();
        if (fromFile)
            pdf.processFile(source.constData(), pw.isEmpty() ? nullptr : pw.constData());
        else
            pdf.processMemoryFile("document", source.constData(), size_t(source.size()),
                                  pw.isEmpty() ? nullptr : pw.constData());
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        // Encryption is not carried over, which is why deletePDFPage can later parse document_
        // without a password.
        writer.setPreserveEncryption(false);
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        // The bytes are copied into the QByteArray, because the writer's buffer is released when
        // this scope ends.
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// Opens the first path with the first stored password and prepares it for page edits. With an
// empty password list the model is returned with just its names and URLs, and the PDF is not
// opened. A stored password that cannot be deciphered counts as empty.
std::shared_ptr<STOPDFFile> STOPDFFile::initWithFileWithPassword(const QStringList& paths,
                                                                 const QStringList& passwords) {
    auto file = std::make_shared<STOPDFFile>();
    if (!file->buildFromPaths(paths)) return nullptr;
    if (passwords.isEmpty() || file->names_.isEmpty()) return file;
    QString password;
    if (!passwords.first().isEmpty())
        password = decipherStoredPassword(passwords.first()).value_or(QString());
    file->password_ = password;
    const QString path = file->names_.first();
    const PdfOpening opened = openPdf(path, &password, true);
    file->flag_ = opened.flag;
    file->creator_ = opened.creator;
    file->pageCount_ = 1;
    // cloud_ makes deletePDFPage keep pages_ and deleted_ in step with the bytes.
    file->cloud_ = opened.creatorText.contains(QLatin1String("Quelt Quvindra Cloud+"), Qt::CaseInsensitive);
    if (file->creator_ != kSTOCreatorSuite) return file;
    file->document_ = editableBytes(QFile::encodeName(path), true, opened.password);
    if (file->document_.isEmpty()) {
        file->flag_ = kSTOPDFUnreadable;
        return file;
    }
    // The rep is built from document_ and not taken from openPdf, so what is shown and what is
    // edited are the same bytes.
    file->rep_ = PdfRep::fromData(file->document_);
    if (!file->rep_) {
        if (file->flag_ != kSTOPDFLocked) file->flag_ = kSTOPDFUnreadable;
        return file;
    }
    file->pageCount_ = file->rep_->pageCount();
    if (file->pageCount_ == 0) {
        file->pageCount_ = 1;
        if (file->flag_ != kSTOPDFLocked) file->flag_ = kSTOPDFUnreadable;
    }
    return file;
}

// Starts the page list as 1 to pageCount_. It has to run after the PDF is opened, and before a
// deletion from a cloud_ document, which fails while the list is shorter than the page number.
void STOPDFFile::initWithArrPDFPages() {
    pages_.clear();
    for (int page = 1; page <= pageCount_; ++page)
        pages_.append(QVariantMap{{QStringLiteral("page"), page}});
}

int STOPDFFile::getDestPageForIndex(int shownPage) const {
    if (pages_.isEmpty() || shownPage < 1 || shownPage > pages_.size()) return -1;
    const QVariantMap entry = pages_.at(shownPage - 1).toMap();
    return entry.contains(QStringLiteral("page")) ? entry.value(QStringLiteral("page")).toInt() : -1;
}

// Bytes that cannot be parsed still replace the old document and leave no rep and a count of 0;
// empty data changes nothing.
void STOPDFFile::setPDFRepInfo(const QByteArray& data) {
    if (data.isEmpty()) return;
    document_ = data;
    rep_ = PdfRep::fromData(data);
    pageCount_ = rep_ ? rep_->pageCount() : 0;
}

void STOPDFFile::setArrPDFPagesInfo(const QVariantMap& info) {
    const QVariantList pages = info.value(QStringLiteral("ArrPDFPages")).toList();
    if (pages.isEmpty()) return;
    pages_ = pages;
    if (info.contains(QStringLiteral("ArrDeletePages")))
        deleted_ = info.value(QStringLiteral("ArrDeletePages")).toList();
}

// Removes page n of the current bytes and writes the pending turns into the pages that stay. Both
// n and the keys of rotateInfo are positions in document_ as it is now. Returns 0 on success and
// -1 otherwise.
int STOPDFFile::deletePDFPage(int n, const QVariantMap& rotateInfo) {
    if (document_.isEmpty()) return -1;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("document", document_.constData(), size_t(document_.size()));
        QPDFPageDocumentHelper helper(pdf);
        std::vector<QPDFPageObjectHelper> pages = helper.getAllPages();
        const int count = int(pages.size());
        if (count < 1 || n < 1 || n > count) return -1;
        for (auto it = rotateInfo.cbegin(); it != rotateInfo.cend(); ++it) {
            const int page = it.key().toInt(), angle = it.value().toInt();
            // The page to be removed needs no turn. A key outside 1 to count ends the whole call;
            // the turns made so far touched just the local QPDF object.
            if (angle == 0 || page == n) continue;
            if (page < 1 || page > count) return -1;
            // The angle is added to the turn that the page already has. This happens before the
            // removal, while indexes still match the keys: with n = 2 and a turn of 90 for page 3,
            // index 2 is turned and then becomes page 2.
            pages[size_t(page - 1)].rotatePage(angle, true);
        }
        helper.removePage(pages[size_t(n - 1)]);
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        const QByteArray bytes(reinterpret_cast<const char*>(buffer->getBuffer()),
                               qsizetype(buffer->getSize()));
        // The new bytes must open before any member changes, so a failure here or in the list
        // check below leaves the model as it was.
        PdfRepRef rep = PdfRep::fromData(bytes);
        if (!rep) return -1;
        if (cloud_) {
            if (pages_.size() < n) return -1;
            pages_.removeAt(n - 1);
            // document_ has really lost the page, while pages_ keeps the original numbers: after
            // page 2 of 3 goes, position 2 of the bytes maps to original page 3.
            deleted_.append(n);
        }
        document_ = pdfData_ = bytes;
        rep_ = rep;
        pageCount_ = rep_->pageCount();
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace qv::preview
