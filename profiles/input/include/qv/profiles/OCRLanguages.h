#pragma once

// The installed OCR languages, from the language-package handler library (libQvSvcOCRHandler.so in
// the suite's library folder: $QV_LIBRARY_DIR, else the lib folder beside the program), loaded at
// run time on the first lookup. Without the library every lookup answers nothing, 0 or false and
// the windows offer no OCR language.
//
// Language records are copied out of the library (keys "ID", "Name", "Icon", "bMarkerOCR",
// "SDKLanguageID", "LIBOCR_ID" ...); the caller owns its copy.

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace qv::profiles {

// The loaded library, or null while it is absent or not loadable. Read it under ocrHandleLock().
extern void* g_ocrHandleModule;
// Whether the library is loaded now (takes the lock).
bool isOCRHandleLoaded();

// Loads the library unless it is loaded; an absent file writes one INFO line and leaves the handle null.
void loadOCRHandleModule();
// Unloads the library; the next lookup loads it again.
void releaseOCRHandle();
// The file the library is loaded from.
QString ocrHandlerLibraryPath();

bool languageCheckPakage();
int languageCount();
std::optional<QVariantMap> languageInfoInIndex(int index);
std::optional<QVariantMap> languageInfoWithID(int languageID);
std::optional<QVariantMap> languageInfoWithSDKID(int sdkID);
std::optional<QVariantMap> languageInfoWithLIBOCRID(int libOcrID);
int getLanguageIDByLanguageSDKID(int sdkID);
int languageMarkerOCRWithID(int languageID);
int getLanguageIDbyLibOcrID(int libOcrID);
int getSDKIDbyLibOcrID(int libOcrID);
int getLibOcrIDbyLanguageID(int languageID);
bool languageCheckID(int languageID);
bool isLanguagePackInstall(int languageID);

// The menu entries of the installed languages in the library's order: "ID", "Name", "Icon" (when the
// record has one) and "bMarkerOCR" (true exactly for 1); with `markerOnly` only the marker languages.
QVariantList createOCRLanguagesInfoByMarker(bool markerOnly);
// The same list, built once per library load (the installed packages do not change while loaded).
QVariantList cachedOCRLanguagesInfoByMarker(bool markerOnly);

} // namespace qv::profiles
