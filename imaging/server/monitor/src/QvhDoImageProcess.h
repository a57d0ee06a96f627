#pragma once

// What the image-process thread does to a scanned page before the workers get it: several documents
// cut out of one page through the image framework (the mobile models and the overhead scanner), each
// a page object of its own with its JPEG file, and one side trimmed to its measured length or to the
// A3 half frame.

#include "ServerPage.h"

#include "qvh/ScanSettings.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <QString>

#include <memory>
#include <vector>

namespace qvh {

inline constexpr uint32_t kMultiCropTooMany = 0x1F002001u;
inline constexpr uint32_t kMultiCropMemory = 0x1F001001u;
inline constexpr uint32_t kMultiCropDeviceError = 0xD00400C7u;

class QvhDoImageProcess {
public:
    explicit QvhDoImageProcess(std::shared_ptr<ScanSettingPlist> settings)
        : scanSettingPlist(std::move(settings)) {}

    // 0 or 0x1F002001 with *out the pieces (possibly none), 0x1F001001 (no array), or 0xD00400C7: the
    // page carries a device error and nothing was cut.
    uint32_t DoImfrwMultiCropForRobinWithImgObj(const QvhImagePageObject& page, std::vector<ImagePage>* out,
                                                const QString& workingPath);
    // 0 with *out the pieces (possibly none), or 0x1F001001.
    uint32_t DoImfrwMultiCropForOspreyWithImgObj(const QvhImagePageObject& page, std::vector<ImagePage>* out,
                                                 const QString& workingPath);
    // 0 or the framework's code; the image may have been replaced by a trimmed copy.
    int32_t DoSingleFacePreProcessForAvianwithImageObject(const QvhImagePageObject& page, QVIMG** image,
                                                          ImageDescriptionExHandle desc);
    // The local time as "yyyyMMddHHmmss".
    static QString getTime();

    std::shared_ptr<ScanSettingPlist> scanSettingPlist;

private:
    static constexpr int kPieceSlots = 20;
    // What one multi-crop call works on: the face's raw image and the 20 file paths of the pieces.
    struct CropInput {
        std::vector<QByteArray> paths;
        const char* names[kPieceSlots] = {};
        QVIMG* image = nullptr;
        ImageDescriptionExHandle desc = nullptr;
        ~CropInput() {
            if (image != nullptr) QvSvcDisposeQVIMG(image);
            if (desc != nullptr) QvSvcDisposeHandle(desc);
        }
    };
    // False when the folder, a path or the face's image cannot be had.
    bool prepare(const QvhImagePageObject& page, const QString& workingPath, CropInput* in);
    ImagePage pieceOf(const QvhImagePageObject& page, const QByteArray& path, int index, int count, int type);
};

} // namespace qvh
