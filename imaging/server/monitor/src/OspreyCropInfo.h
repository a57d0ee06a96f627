#pragma once

// The overhead scanner's crop-information files as the server's output side writes them: one file per
// raw shot (or, beside the documents, per page object), listing the pieces cut out of it or the book
// pages found in it, for the daemon's confirmation window.

#include "ServerPage.h"

#include "qvh/CropInfo.h"
#include "qvh/ScanSettings.h"

#include <QString>

#include <optional>
#include <vector>

namespace qvh {

class CropInfoRecorder {
public:
    // `cropInfoThread`: the crop-information thread's rules rather than the creation thread's.
    CropInfoRecorder(const ScanSettingPlist& settings, QString settingsPath, QString workingFolder,
                     bool cropInfoThread);

    // Adds the page object's images to the open file, opening one first when none is.
    void record(QvhImagePageObject& page);
    // "<working folder>/CropInfo/<raw image base name>.plist" of the page object's face.
    QString plistPath(const QvhImagePageObject& page) const;

    std::optional<CropInfoPlist> plist;

private:
    const ScanSettingPlist& settings_;
    QString settingsPath_, workingFolder_;
    bool cropInfoThread_;
    uint32_t imageIndex_ = 1;
};

} // namespace qvh
