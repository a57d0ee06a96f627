/*
 * Answers questions about a page's current result file and puts the page back to its stored state.
 * Both PDF queries open the document afresh and release it before they return. reset() copies the
 * stored paths and page number over the current ones. deleteTrashs() removes current files that
 * differ from the stored ones, so it has to run before a reset(), which makes the two equal and
 * leaves nothing to find.
 */
#include "qv/archivebrowser/OVImageObject.h"

#include "qv/archivebrowser/OVChecker.h"

#include <QvSvcPDFMaker/QvSvcPDFMaker.h>

#include <QFile>

namespace qv::archivebrowser {

namespace {

// The current page's PDF opened and unlocked with the stored password; null when it cannot be.
QvPDFDocumentRef openCurrentPdf(const OVImageObject& page) {
    QvPDFDocumentRef doc =
        QvPDFDocumentCreateWithPath(QFile::encodeName(page.strNewCropImagePath).constData(), nullptr);
    if (!doc) return nullptr;
    if (QvPDFDocumentIsEncrypted(doc) &&
        (page.strPdfPassword.isEmpty() ||
         !QvPDFDocumentUnlockWithPassword(doc, page.strPdfPassword.toUtf8().constData()))) {
        // A document that stays locked is released here; one that is returned belongs to the
        // caller, which must release it.
        QvPDFDocumentRelease(doc);
        return nullptr;
    }
    return doc;
}

} // namespace

bool OVImageObject::isResultFileMonochrome() const {
    if (OVUtility::fileType(strNewCropImagePath) != 1) return false;
    QvPDFDocumentRef doc = openCurrentPdf(*this);
    if (!doc) return false;
    int depth = 0;
    // This call takes the page number as stored, while the contents call below takes the same
    // number less one.
    QvPDFPageRef page = QvPDFDocumentGetPage(doc, nNewPageIndexInImage);
    const bool mono = page &&
                      QvSvcPDFGetPageSizeInfo(page, 0, &depth, nullptr, nullptr, nullptr, nullptr) == 0 &&
                      depth == 1;
    QvPDFDocumentRelease(doc);
    return mono;
}

bool OVImageObject::isResultImageContainsText() const {
    if (ovFileType != 1) return false;
    QvPDFDocumentRef doc = openCurrentPdf(*this);
    if (!doc) return false;
    int flags = 0;
    const bool text = QvSvcPDFAcquirePageContentsWithDoc(doc, nNewPageIndexInImage - 1, &flags) == 0 &&
                      (flags & (QVPDF_CONTENTS_HAS_TEXT | QVPDF_CONTENTS_VISIBLE_TEXT)) != 0;
    QvPDFDocumentRelease(doc);
    return text;
}

void OVImageObject::reset() {
    strNewThumbnailPath = strThumbnailFilePath;
    strNewCropImagePath = strCropImagePath;
    nNewPageIndexInImage = nOrgPDFPageIndex;
    strEditedBookModelInfoPath = strBookModelInfoPath;
    ovFileType = OVUtility::fileType(strCropImagePath);
    // Has to come last, since it reads the current path and page number set above.
    bMonochrome = isResultFileMonochrome();
}

void OVImageObject::deleteTrashs() const {
    const std::pair<const QString*, const QString*> pairs[] = {
        {&strCropImagePath, &strNewCropImagePath},
        {&strBookModelInfoPath, &strEditedBookModelInfoPath},
        {&strThumbnailFilePath, &strNewThumbnailPath},
    };
    // A file is removed only when a stored counterpart exists and differs, so the stored files
    // themselves are left alone.
    for (const auto& [stored, current] : pairs)
        if (!stored->isEmpty() && *stored != *current && !current->isEmpty()) OVUtility::removeFile(*current);
}

} // namespace qv::archivebrowser
