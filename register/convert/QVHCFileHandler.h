#pragma once

// The file steps the converter's imports share: a copy into the library's managed folders with the
// converter's checks and codes, the takeover of a thumbnail the earlier product made, and the
// thumbnail made from a document. Each gives an ActionErr, logs what went wrong and removes what it
// made itself; nothing throws.

#include "register/files/Errors.h"

#include <QString>

#include <functional>
#include <optional>

namespace qv::reg {

class QVHCFileHandler {
public:
    // Copies the file (never a link, whatever `isNeedHardlink` says) to `desPath`, whose folder is
    // made when missing. ActErr_InfoError for a source that is no file or fails `extensionCheck`;
    // ActErr_FolderNotExist when the folder cannot be made; ActErr_HardlinkMakeFail when the copy
    // fails (an existing destination included, which stays as it was).
    static ActionErr linkOrCopy(const QString& srcPath, const QString& desPath, bool isNeedHardlink,
                                const std::function<bool()>& extensionCheck);
    // The JPEG thumbnail taken over into the folder as <its name without extension>.thumbnail.jpg,
    // replacing an older one; `placed` receives its path. ActErr_InfoError for a source that is no
    // JPEG file.
    static ActionErr linkOrCopyThumbnail(const QString& srcPath, const QString& thumbnailFolder,
                                         std::optional<QString>& placed, bool isNeedHardlink);
    // The thumbnail of a PDF or JPEG file placed in the content's managed thumbnail folder under
    // `thumbnailFileName`. ActErr_ThumbnailMakeFail when it cannot be made or placed.
    static ActionErr createThumbnailFileByFilePath(const QString& filePath, const QString& thumbnailFileName,
                                                   const QString& contentID);
    // The same into the folder given.
    static ActionErr createThumbnailFileInFolder(const QString& filePath, const QString& thumbnailFileName,
                                                 const QString& folder);
    // A new folder of its own in the per-user work folder, for the temporary files of one step;
    // empty when none can be made.
    static QString createWorkFolder(const QString& prefix);
};

} // namespace qv::reg
