#pragma once

// The viewer's one image operation: the grey, newspaper-like background of a stored page is erased
// with an automatic tone curve from the page's own histogram, and the page is written anew with its
// preview. The stored page is only read.

#include "qv/archivebrowser/OVChecker.h"

#include <QString>

#include <cstdint>

namespace qv::archivebrowser {

enum : int32_t {
    kOVOk = 0,
    kOVErrMemory = -1010,  // not enough memory, or the page cannot be opened or unlocked
    kOVErrWrite = -1011,   // a file cannot be written
    kOVErrParam = -1012,   // bad arguments
    kOVErrProcess = -1013, // reading, converting, compressing or the tone curve failed
};

class OVEngineController {
public:
    // The shared engine; the first call readies the image framework for the run.
    static OVEngineController& defaultEngineController(LauncherKind launcher = LauncherKind::Other);
    // 0 for the home application, 1 for every other launcher: the framework's temporary-folder flag.
    static int32_t launcherForImageFramework(LauncherKind launcher);

    // Erases the background of page `pageIndex` (from 0) of `source` into `destination` (JPEG, or a
    // one-page PDF for a ".pdf" destination) and its preview into `preview`.
    int32_t doNewspaperBackgroundFilter(const QString& source, int pageIndex, const QString& destination,
                                        const QString& preview, const QString& pdfPassword,
                                        int32_t compressQTbl);

    ~OVEngineController();

private:
    explicit OVEngineController(LauncherKind launcher);
};

// The creator every written page carries.
inline constexpr char kOVCreator[] = "Quvindra Manager #Osprey";

} // namespace qv::archivebrowser
