#include "qv/archivebrowser/OVImageObject.h"

#include "qv/archivebrowser/OVChecker.h"

namespace qv::archivebrowser {

void OVImageObject::reset() {
    strNewThumbnailPath = strThumbnailFilePath;
    strNewCropImagePath = strCropImagePath;
    nNewPageIndexInImage = nOrgPDFPageIndex;
    strEditedBookModelInfoPath = strBookModelInfoPath;
    ovFileType = OVUtility::fileType(strCropImagePath);
    // Stored JPEG pages are never one-bit; PDF pages are not probed for it here.
    bMonochrome = false;
}

void OVImageObject::deleteTrashs() const {
    const std::pair<const QString*, const QString*> pairs[] = {
        {&strCropImagePath, &strNewCropImagePath},
        {&strBookModelInfoPath, &strEditedBookModelInfoPath},
        {&strThumbnailFilePath, &strNewThumbnailPath},
    };
    for (const auto& [stored, current] : pairs)
        if (!stored->isEmpty() && *stored != *current && !current->isEmpty()) OVUtility::removeFile(*current);
}

} // namespace qv::archivebrowser
