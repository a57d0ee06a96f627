#pragma once

// The daemon's OCR language lookups: which OCR languages exist and the mapping between a language's
// three numbers (its id, the outside engine's id and the own engine's id), asked of the language-package
// handler library as the image server asks it (one set of functions for both). The library is loaded
// from the suite's library folder ($QV_LIBRARY_DIR, else the lib folder beside the program's); without
// it every language counts as not installed.

#include "qvh/OCRLanguagePack.h"

namespace qv::resident::scan {

using qvh::createOCRLanguagesInfoByMarker;
using qvh::getLanguageIDByLanguageSDKID;
using qvh::getLanguageIDbyLibOcrID;
using qvh::getLibOcrIDbyLanguageID;
using qvh::getSDKIDbyLibOcrID;
using qvh::isLanguagePackInstall;
using qvh::languageCheckID;
using qvh::languageCheckPakage;
using qvh::languageCount;
using qvh::languageEntries;
using qvh::languageInfoInIndex;
using qvh::languageInfoWithID;
using qvh::languageInfoWithLIBOCRID;
using qvh::languageInfoWithSDKID;
using qvh::languageMarkerOCRWithID;
using qvh::loadOCRHandleModule;

} // namespace qv::resident::scan
