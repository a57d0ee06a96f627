/*
 * Asks the shared profile methods about installed and default recognition languages. Calls take
 * the kinds 1, 2 and 3, while masks use the bits 1, 2 and 4, so a receipt is kind 3 but bit 4.
 */
#include "OcrPackages.h"

#include "qv/profiles/OCRLanguages.h"
#include "qv/profiles/ProfileMethods.h"

namespace qv::preferences {

OcrPackageState ocrPackageState(const qv::profiles::QVOCRLang& languages) {
    const auto& methods = qv::profiles::NSProfileMethods::shared();
    OcrPackageState state;
    state.languages = !methods.getUIInfoOfAllOCRLanguages().isEmpty() && qv::profiles::isOCRHandleLoaded();
    // Without languages or their module the other fields keep their defaults, so a missing of 0
    // means nothing unless languages is true.
    if (!state.languages) return state;
    if (!methods.isLangPackageInstalled(languages.Document, 1)) state.missing |= 1;
    if (!methods.isLangPackageInstalled(languages.Card, 2)) state.missing |= 2;
    if (!methods.isLangPackageInstalled(languages.Receipt, 3)) state.missing |= 4;
    state.basePackage = qv::profiles::languageCheckPakage();
    return state;
}

qv::profiles::QVOCRLang withDefaultLanguages(qv::profiles::QVOCRLang languages, int type) {
    const auto& methods = qv::profiles::NSProfileMethods::shared();
    if (type & 1) languages.Document = methods.getDefaultLagOCR(1);
    if (type & 2) languages.Card = methods.getDefaultLagOCR(2);
    if (type & 4) languages.Receipt = methods.getDefaultLagOCR(3);
    return languages;
}

} // namespace qv::preferences
