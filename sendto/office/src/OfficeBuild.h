#pragma once

// The constants of one build of the office-document programs: WordBridge (QV_OFFICE_BUILD 0),
// PowerPointBridge (1) and ExcelBridge (2) are the same sources; every value that differs between
// them is here, and the class names carry the build's prefix.

#include <QString>
#include <QVariantMap>

#ifndef QV_OFFICE_BUILD
#define QV_OFFICE_BUILD 0
#endif

#if QV_OFFICE_BUILD == 1
#define QV_OFFICE_CLASS(name) STPPT##name
#define QV_OFFICE_SETTINGS_CLASS STPowerPointPlistInfo
#elif QV_OFFICE_BUILD == 2
#define QV_OFFICE_CLASS(name) STExcel##name
#define QV_OFFICE_SETTINGS_CLASS STExcelPlistInfo
#else
#define QV_OFFICE_CLASS(name) STWord##name
#define QV_OFFICE_SETTINGS_CLASS STWordPlistInfo
#endif

#define STOfficeMainController QV_OFFICE_CLASS(MainController)
#define STOfficeWindowController QV_OFFICE_CLASS(WindowController)
#define STOfficeErrorResultController QV_OFFICE_CLASS(ErrorResultController)
#define STOfficeRenameAlertController QV_OFFICE_CLASS(RenameAlertController)
#define STOfficePlistInfo QV_OFFICE_SETTINGS_CLASS

namespace qv::office {

struct OfficeBuild {
    const char* program;      // "WordBridge"
    const char* keyPrefix;    // of the settings keys: "Word"
    const char* notePrefix;   // of the hand-over notifications: "Word"
    const char* extension;    // "docx"
    int exportType;           // handed to the OCR wrapper: 0 docx, 1 xlsx, 2 pptx
    const char* bundleSuffix; // after the suite prefix: ".WordBridge"
    const char* settingFile;  // after the suite prefix: ".WordBridgeSetting.plist"
    const char* folderWord;   // of the temporary folder: "TemporaryItems/QueltWordBridge"
    const char* mimeType;     // of the documents it writes
    const char* helpPage;     // the settings window's page of the help site
};

inline constexpr OfficeBuild kBuilds[] = {
    {"WordBridge", "Word", "Word", "docx", 0, ".WordBridge", ".WordBridgeSetting.plist",
     "TemporaryItems/QueltWordBridge",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "ope_screen_word.html"},
    {"PowerPointBridge", "PowerPoint", "PPT", "pptx", 2, ".PowerPointBridge",
     ".PowerPointBridgeSetting.plist", "TemporaryItems/QueltPowerPointBridge",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation",
     "ope_screen_powerpoint.html"},
    {"ExcelBridge", "Excel", "Excel", "xlsx", 1, ".ExcelBridge", ".ExcelBridgeSetting.plist",
     "TemporaryItems/QueltExcelBridge", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
     "ope_screen_excel.html"},
};

inline const OfficeBuild& build() {
    return kBuilds[QV_OFFICE_BUILD];
}

// The build's settings key: "Word" + "OpenDocument".
inline QString settingKey(const char* name) {
    return QLatin1String(build().keyPrefix) + QLatin1String(name);
}

// The build's hand-over notification: "Word" + "DoChange".
inline QString noteName(const char* what) {
    return QLatin1String(build().notePrefix) + QLatin1String(what);
}

// The settings dictionary with every key of the build at its default; `language` is the document
// language to store.
QVariantMap defaultSettings(int language);
// The settings keys of the build (without prefix), in the order the settings window shows them.
QStringList settingNames();

} // namespace qv::office
