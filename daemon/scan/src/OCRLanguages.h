#pragma once

// The daemon's thin functions over the OCR language-package handler library: which OCR languages
// exist and the mapping between a language's three numbers (its id, the outside engine's id and the
// own engine's id). The library (libQvSvcOCRHandler.so) is loaded once from the suite's library
// folder ($QV_LIBRARY_DIR, else the lib folder beside the program's); without it every language
// counts as not installed.

#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qv::resident::scan {

bool loadOCRHandleModule();
bool languageCheckPakage();
int languageCount();
std::optional<QVariantMap> languageInfoInIndex(int index);
std::optional<QVariantMap> languageInfoWithID(int languageId);
std::optional<QVariantMap> languageInfoWithSDKID(int sdkId);
std::optional<QVariantMap> languageInfoWithLIBOCRID(int libocrId);
int getLanguageIDByLanguageSDKID(int sdkId);
int getLanguageIDbyLibOcrID(int libocrId);
int getSDKIDbyLibOcrID(int libocrId);
int getLibOcrIDbyLanguageID(int languageId);
int languageMarkerOCRWithID(int languageId);
bool languageCheckID(int languageId);
bool isLanguagePackInstall(int languageId);
// {"ID", "Name", "Icon" (when present), "bMarkerOCR" (bool)} per language in index order; entries
// without a positive "ID", a "Name" or "bMarkerOCR" are left out, and with `markerOnly` those whose
// "bMarkerOCR" is 0.
QVariantList createOCRLanguagesInfoByMarker(bool markerOnly);
// The entry list built from language records (exposed for tests).
QVariantList languageEntries(const QVariantList& records, bool markerOnly);

} // namespace qv::resident::scan
