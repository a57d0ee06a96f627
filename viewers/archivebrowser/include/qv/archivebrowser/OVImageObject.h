#pragma once

// One page of a stored document: where the earlier product left its result file, thumbnail and
// book-model file ("stored"), and the files that hold it now ("current"; temporary files after an
// edit).

#include <QString>

#include <cstdint>

namespace qv::archivebrowser {

struct OVImageObject {
    QString strPlistPath;
    QString strImagePath;
    uint32_t u32CropMode = 0;
    int32_t nIndexInPlist = 1;
    int32_t nInfoIndex = 0;
    bool bMonochrome = false;
    int32_t ovFileType = 0; // 0 unknown, 1 PDF, 2 JPEG
    uint32_t nCompressQTbl = 0;
    QString strCropImagePath;
    QString strThumbnailFilePath;
    QString strBookModelInfoPath;
    int32_t nOrgPDFPageIndex = 0;
    QString strNewCropImagePath;
    QString strNewThumbnailPath;
    QString strEditedBookModelInfoPath;
    int32_t nNewPageIndexInImage = 0;
    uint64_t nImageVersion = 0;
    int32_t nPageIndex = 0;
    QString strPdfPassword;

    // The current state becomes the stored one.
    void reset();
    // Deletes the current files that differ from the stored ones.
    void deleteTrashs() const;
    void upgradeImageVersion() { ++nImageVersion; }
    // The current page is a PDF page whose image is one bit deep (never so for a JPEG page).
    bool isResultFileMonochrome() const;
    // The current page is a PDF page that holds text, which erasing the background would lose.
    bool isResultImageContainsText() const;
    // The current result differs from the stored one.
    bool isEdited() const { return strNewCropImagePath != strCropImagePath; }
};

} // namespace qv::archivebrowser
