#pragma once

// Turns the crop-information plists of one stored document (one page each) into page records, and a
// saved page back into the plist written beside it.

#include "qv/archivebrowser/OVChecker.h"
#include "qv/archivebrowser/OVImageObject.h"

#include <qvh/CropInfo.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace qv::archivebrowser {

class OVDataConverter {
public:
    enum class Mode { Normal, FingerOnly };

    // Null for no paths, an unreadable plist or a launcher that may not open the viewer. Every path
    // a plist names must lie inside `contentFolder`.
    static std::unique_ptr<OVDataConverter> dataConverterWithPlists(const QStringList& plistPaths,
                                                                    LauncherKind launcher,
                                                                    const QString& contentFolder);
    // Crop modes 2, 3 and 4 are book scans; every other mode keeps only the finger cut.
    static Mode functionModeFromCropMode(uint32_t cropMode);

    Mode mode() const { return mode_; }
    // The pages in page order; absent when one plist lacks a valid page.
    std::optional<std::vector<OVImageObject>> imageObjects();
    // The plist of a saved page (its paths already the saved ones).
    std::optional<qvh::CropInfoPlist> cropInfoPlistObjFromImageObj(const OVImageObject& page) const;

private:
    Mode mode_ = Mode::Normal;
    QString contentFolder_;
    std::vector<qvh::CropInfoPlist> plists_;
};

} // namespace qv::archivebrowser
