#pragma once

// What the installed recognition packages offer for the languages of the common settings, apart
// from the messages (whose header cannot sit beside the vocabulary's).

#include "qv/profiles/ComSetting.h"

namespace qv::preferences {

struct OcrPackageState {
    // Languages are installed and their module is loaded.
    bool languages = false;
    bool basePackage = false;
    // The settings' languages that are not installed: 1 documents, 2 cards, 4 receipts.
    int missing = 0;
};
OcrPackageState ocrPackageState(const qv::profiles::QVOCRLang& languages);

// `languages` with those of `type` (the bits above) replaced by their defaults.
qv::profiles::QVOCRLang withDefaultLanguages(qv::profiles::QVOCRLang languages, int type);

} // namespace qv::preferences
