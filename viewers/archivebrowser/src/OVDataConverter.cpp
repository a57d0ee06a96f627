/*
 * Turns crop plists into page records for the viewer, and page records back into plists for
 * saving. The factory reads all plists and settles one mode from the first; imageObjects then
 * makes one page from the first record of each plist. Each page remembers the position of its
 * plist, which is how the way back finds the plist to copy. The loaded plists must therefore keep
 * their order for as long as pages made from them are in use.
 */
#include "qv/archivebrowser/OVDataConverter.h"

#include <qvh/ScanSettings.h>

#include <QFileInfo>

#include <algorithm>

namespace qv::archivebrowser {

namespace {

bool isReadableFile(const QString& path) {
    return OVChecker::isPathExists(path, 1) && QFileInfo(path).isReadable();
}

// Both the result and its preview must be readable files inside the content folder, and the
// result's leading bytes must show a PDF or a JPEG, whatever its extension says.
bool isValidatedForOrganizer(const qvh::ImageInfo& record, const QString& contentFolder) {
    for (const QString* path : {&record.strResultFilePath, &record.strPreviewImagePath})
        if (!isReadableFile(*path) || !qvh::isPathInsideFolder(*path, contentFolder)) return false;
    const int type = OVUtility::fileType(record.strResultFilePath);
    return type == 1 || type == 2;
}

} // namespace

// Crop modes 2, 3 and 4 are Normal and all others FingerOnly, including the 5 written on saving,
// so a saved plist is read back in the same mode.
OVDataConverter::Mode OVDataConverter::functionModeFromCropMode(uint32_t cropMode) {
    return cropMode >= 2 && cropMode <= 4 ? Mode::Normal : Mode::FingerOnly;
}

// All or nothing: one plist outside the content folder, or one that cannot be read, gives nullptr
// for the whole document.
std::unique_ptr<OVDataConverter> OVDataConverter::dataConverterWithPlists(const QStringList& plistPaths,
                                                                          LauncherKind launcher,
                                                                          const QString& contentFolder) {
    if (plistPaths.isEmpty() || !OVChecker::isPermitLauncher(launcher)) return nullptr;
    auto converter = std::unique_ptr<OVDataConverter>(new OVDataConverter);
    converter->contentFolder_ = contentFolder;
    for (const QString& path : plistPaths) {
        if (!qvh::isPathInsideFolder(path, contentFolder)) return nullptr;
        std::optional<qvh::CropInfoPlist> plist =
            qvh::CropInfoPlist::initWithContentOfFile(path, qvh::CropInfoForm::Viewer, contentFolder);
        if (!plist) return nullptr;
        converter->plists_.push_back(std::move(*plist));
    }
    // The mode of the first plist holds for all. A later plist without the matching record list
    // makes imageObjects fail.
    converter->mode_ = functionModeFromCropMode(converter->plists_.front().u32CropMode);
    return converter;
}

// One unusable record fails the whole document, so a caller gets either a page for each plist or
// nullopt. Only Normal pages carry an original image and a model file.
std::optional<std::vector<OVImageObject>> OVDataConverter::imageObjects() {
    if (plists_.empty()) return std::nullopt;
    std::vector<OVImageObject> pages;
    for (size_t i = 0; i < plists_.size(); ++i) {
        const qvh::CropInfoPlist& plist = plists_[i];
        OVImageObject page;
        if (mode_ == Mode::Normal) {
            if (plist.arrBookImageInfo.empty()) return std::nullopt;
            const qvh::BookImageInfo& record = plist.arrBookImageInfo.front();
            if (!isValidatedForOrganizer(record, contentFolder_)) return std::nullopt;
            // The model file is optional, but when named it must lie in the content folder, as
            // saving copies it along.
            if (!record.strBookModelInfoPath.isEmpty() &&
                !qvh::isPathInsideFolder(record.strBookModelInfoPath, contentFolder_))
                return std::nullopt;
            page.strImagePath = record.strOrgImagePath;
            page.strBookModelInfoPath = record.strBookModelInfoPath;
            page.strCropImagePath = record.strResultFilePath;
            page.strThumbnailFilePath = page.strNewThumbnailPath = record.strPreviewImagePath;
            page.nPageIndex = page.nOrgPDFPageIndex = int32_t(record.u32ImageIndex);
        } else {
            if (plist.arrCutImageInfo.empty()) return std::nullopt;
            const qvh::CutImageInfo& record = plist.arrCutImageInfo.front();
            if (!isValidatedForOrganizer(record, contentFolder_)) return std::nullopt;
            page.strCropImagePath = record.strResultFilePath;
            page.strThumbnailFilePath = page.strNewThumbnailPath = record.strPreviewImagePath;
            page.nPageIndex = page.nOrgPDFPageIndex = int32_t(record.u32ImageIndex);
        }
        page.nIndexInPlist = 1;
        // Set before sorting: plists with image indexes 3, 1, 2 give pages in the order 1, 2, 3
        // whose nInfoIndex is 1, 2, 0.
        page.nInfoIndex = int32_t(i);
        page.u32CropMode = plist.u32CropMode;
        page.strPlistPath = plist.strPlistFilePath;
        page.strPdfPassword = QString();
        // Without scan settings the page has no password and keeps its default compression table.
        if (const std::shared_ptr<qvh::ScanSettingPlist>& settings = plist.scanSettingPlist) {
            const uint32_t documentMode = settings->u32DocumentMode;
            const qvh::ImageParam& group = settings->imageParamForDocType(int(documentMode));
            page.nCompressQTbl = group.ucCompressQTbl;
            // A password is kept only when the scan asked for it to be saved.
            if (documentMode >= 1 && documentMode <= 4 && group.uiSavePassword != 0)
                page.strPdfPassword = group.strPassword.value_or(QString());
        }
        pages.push_back(std::move(page));
    }
    // A stable sort keeps pages with the same index in the order of their plists.
    std::stable_sort(pages.begin(), pages.end(), [](const OVImageObject& a, const OVImageObject& b) {
        return a.nPageIndex < b.nPageIndex;
    });
    return pages;
}

// Gives a copy of the page's plist with the paths and index taken from the page; the other fields
// of the plist and of its first record stay as copied. The stored path fields are read, so a
// caller who is saving must put the destinations there.
std::optional<qvh::CropInfoPlist>
OVDataConverter::cropInfoPlistObjFromImageObj(const OVImageObject& page) const {
    if (page.nInfoIndex < 0 || size_t(page.nInfoIndex) >= plists_.size()) return std::nullopt;
    // Working on a copy leaves the loaded plist as it was, so the same page can be saved again.
    qvh::CropInfoPlist copy = plists_[size_t(page.nInfoIndex)].copy();
    if (mode_ == Mode::Normal) {
        if (copy.arrBookImageInfo.empty()) return std::nullopt;
        qvh::BookImageInfo record = copy.arrBookImageInfo.front();
        record.strPreviewImagePath = page.strThumbnailFilePath;
        record.strOrgImagePath = page.strImagePath;
        record.strBookModelInfoPath = page.strBookModelInfoPath;
        record.strResultFilePath = page.strCropImagePath;
        record.u32ImageIndex = uint32_t(page.nPageIndex);
        // The list is cut to this one record, matching the single page that was read from it.
        copy.arrBookImageInfo = {record};
        copy.u32CropMode = page.u32CropMode;
    } else {
        if (copy.arrCutImageInfo.empty()) return std::nullopt;
        qvh::CutImageInfo record = copy.arrCutImageInfo.front();
        record.strPreviewImagePath = page.strThumbnailFilePath;
        record.strResultFilePath = page.strCropImagePath;
        record.u32ImageIndex = uint32_t(page.nPageIndex);
        copy.arrCutImageInfo = {record};
        copy.u32CropMode = 5;
    }
    return copy;
}

} // namespace qv::archivebrowser
