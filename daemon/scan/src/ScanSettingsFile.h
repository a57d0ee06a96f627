#pragma once

// The scan-settings file of a run (QvhImgScanSettings.plist in the run's work folder): what the
// image-processing server reads to process, name and file the pages. Built from the run's scan
// settings, the property list sent to the scanner and the daemon's own settings.

#include "PropertyArray.h"

#include <QString>
#include <QVariantMap>

namespace qv::resident::scan {

inline constexpr char kScanSettingsFileName[] = "QvhImgScanSettings.plist";

struct SettingsFileContext {
    int deviceType = 0;
    QString deviceSerial;
    int logMode = 0;
    int deleteFileMode = 1;
    int logImageMode = 0;
    QString applicationPath; // the receiving application's location, resolved by the caller
    bool wifi = false;
    int langId = 11;
    int bestDepthFunction = 0;
    int longPaperCrop = 0;
    int a3ProcessMode = 1;
    int a3UnitePageSize = 0;    // the unite page size code
    int a3SeparatePageSize = 0; // the separate page size code
    bool fixedPositionUniteSupported = false;
    int docUnitePositionValue = -1; // the image-process value of "Document Unite Position"
    int multiPreCorrection = 0;
    int bookPreCorrection = 0;
    int localeInfo = 0;
    bool deviceSmoothOn = false;
    bool bcpDevice = false;
    int dateRegion = 0;
    QVariant aeDevice = 0;
    int ocrOpenMode = 0;
    bool englishEdition = false;
};

// The root dictionary of the file. Passwords are never written: "Password" is always "" and the
// scan's passwords travel to the server with the scan start instead (see scanPasswords).
QVariantMap buildScanSettingsPlist(const QVariantMap& scanSettings, const PropertyList& properties,
                                   const SettingsFileContext& context);

// The PDF passwords the profile asks for, by document-type group name ("Document Settings", ...):
// only the groups whose "SavePassword" would be non-zero.
QVariantMap scanPasswords(const QVariantMap& scanSettings);

// "ForceGetMetaInfo" of the file.
bool forceGetMetaInfo(const QVariantMap& scanSettings);

// Writes the dictionary as XML beside the target and renames it over (0600): true on success.
bool writeSettingsFileAtomically(const QString& path, const QVariantMap& root);

} // namespace qv::resident::scan
