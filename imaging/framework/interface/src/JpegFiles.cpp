// Pages written as JPEG files for the debug image logs.
#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace qvfw {

// Compresses into a handle, then saves that. *url must be a block that std::free accepts, because
// the save swaps it for a new string when the file name is already taken.
OSErr WriteQVIMGToJPEG(QVIMG* page, ImageDescriptionExHandle desc, int32_t compression, int32_t saveMode,
                       char** url) {
    if (page == nullptr || desc == nullptr || *desc == nullptr || url == nullptr || *url == nullptr)
        return -50;
    char** stream = nullptr;
    OSErr err = QTJPEG_CompressJPEG(page, desc, compression, 0, &stream);
    // dataSize was set by the compression just before, so it is the new stream's byte count.
    if (err == 0)
        err = QTJPEG_SaveImgFile(&stream, uint32_t((*desc)->dataSize), saveMode, url,
                                 globalParams().szCreatorName);
    DisposeHandle(stream);
    return err;
}

int32_t DoJPG_Test(QVIMG* page, ImageDescriptionExHandle desc, const char* url) {
    if (page == nullptr || desc == nullptr || url == nullptr) return -50;
    std::string path = url;
    if (path.empty() || path[0] != '/') {
        // With a null buffer getcwd allocates the string itself, hence the free below. A url of
        // page.jpg in /tmp becomes /tmp/page.jpg.
        char* cwd = ::getcwd(nullptr, 0);
        if (cwd == nullptr) return -43;
        path = std::string(cwd) + "/" + path;
        std::free(cwd);
    }
    QvHandle stream = nullptr;
    int32_t err = QvSvcCompressJPEG(page, desc, 389, 0, &stream);
    if (err == 0) {
        // The save takes the string by address, so what is freed afterwards is whatever target
        // points to by then.
        char* target = NewURL(path);
        err = target == nullptr ? int32_t(kQvSvcErrMemFull)
                                : QvSvcSaveJPEGImgFile(&stream, uint32_t((*desc)->dataSize), 0, &target, "");
        std::free(target);
    }
    DisposeHandle(stream);
    return err;
}

} // namespace qvfw
