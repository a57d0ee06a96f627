#pragma once

// Which OCR languages are installed, and the mapping between a language's three numbers (its id, the
// outside engine's id and the own engine's id), asked of the language-package handler library
// (libQvSvcOCRHandler.so in the suite's library folder), loaded at run time. Without the library every
// language counts as not installed. The server, its workers and the scan daemon share these.

#include <QvSvcOCRHandler/HandlerClient.h>

#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qvh {

// The 26 installed-pack flags, in the order the image framework takes them.
struct QC_OCRPACK_INFO {
    bool flags[26] = {};
};

// The handler's language id of each slot of QC_OCRPACK_INFO.
inline constexpr const auto& kOCRPackLanguageIDs = qv::ocrhandler::kPackSlotLanguageIds;

// $QV_LIBRARY_DIR, else the folder of the library this code is linked into (the suite's lib folder).
std::string libraryFolder();

// Loads the handler when it is not loaded: whether it is.
bool loadOCRHandleModule();
void releaseOCRHandle();
bool languageCheckPakage();
int languageCount();
// The handler's language records ("ID", "Name", "Icon", "bMarkerOCR", "SDKLanguageID", "LIBOCR_ID").
std::optional<QVariantMap> languageInfoInIndex(int index);
std::optional<QVariantMap> languageInfoWithID(int languageId);
std::optional<QVariantMap> languageInfoWithSDKID(int sdkId);
std::optional<QVariantMap> languageInfoWithLIBOCRID(int libocrId);
// A number of a record, 0 when there is no record or it lacks the number.
int getLanguageIDByLanguageSDKID(int sdkId);
int getLanguageIDbyLibOcrID(int libocrId);
int getSDKIDbyLibOcrID(int libocrId);
int getLibOcrIDbyLanguageID(int languageId);
int languageMarkerOCRWithID(int languageId);
bool languageCheckID(int languageId);
// A record exists for the language.
bool isLanguagePackInstall(int languageId);
// {"ID", "Name", "Icon" (when present), "bMarkerOCR" (bool)} per language in index order; entries
// without a positive "ID", a "Name" or "bMarkerOCR" are left out, and with `markerOnly` those whose
// "bMarkerOCR" is 0.
QVariantList createOCRLanguagesInfoByMarker(bool markerOnly);
// The entry list built from language records.
QVariantList languageEntries(const QVariantList& records, bool markerOnly);
// Loads the handler, asks for each slot and releases it again.
QC_OCRPACK_INFO getQC_OCRPACK_INFO();

} // namespace qvh
