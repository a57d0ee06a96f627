// Internals of the language-package handler, reached by its tests.
#pragma once

#include "qv/plist/Plist.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qvocrhandler {

using Dict = qv::plist::Dict;

// One installed language.
struct Language {
    uint64_t packageID = 0;
    uint64_t languageID = 0;
    std::string tungstenLanguageID;
    uint64_t sdkLanguageID = 0;
    std::string languageName, icon, logID, languageFontName, languageLocalID;
    bool bMarkerOCR = false;
    bool bIsTUNGSTENEngine = false;
    uint64_t encoding = 0, sortIndex = 0, minOSMajorVersion = 0, minOSMinorVersion = 0, LIBOCRID = 0;
};

// The package object: answers for the bundle it was last told to load.
struct PackageObject {
    qv::plist::Value description;
    bool loadWithBundle(const std::string& bundlePath);
    bool answersInterface() const; // every package and language value is there
    int64_t packageID() const;
    const qv::plist::Value* packageValue(const char* key) const;
    size_t languageCount() const;
    Language languageInIndex(size_t index) const;
};

std::string LibraryDir();
std::string BasePackagePath();
std::vector<std::string> SoftwareFolders();

class Controller {
public:
    static Controller& shared();
    static std::string ConvertLanguageString(const char* localisation);
    static std::string PreferredLocalisation();
    static void writeLog(const char* method, const std::string& text);

    int loadOCRPkgWithKey(const char* key, int64_t value);
    int analyzeOCRPkg(const PackageObject* package, const char* key, int64_t value, bool* found);
    int loadOCRPkg(std::vector<Dict>* packages, int64_t languageID, Dict* packageInfo);
    static std::optional<Dict> convertLanguageModeltoDict(const Language* language);

    int languageCount();
    std::optional<Dict> languageInfoInIndex(unsigned index, int* errCode);
    // key "ID", "SDKLanguageID" or "LIBOCR_ID"; storeCode: the keyed load's code goes to *errCode.
    std::optional<Dict> languageInfoWith(const char* key, int64_t id, int* errCode, bool storeCode);
    bool languageCheckPakage(int* errCode);
    bool languageCheckID(int64_t languageID, int* errCode);
    bool languageCheckBase();
    bool languageCheckWithEngineVersion(const char* version, int* errCode);

    const char* keepText(const std::string& s);
    const std::vector<Language>& languages() const { return m_languages; }
    void reset(); // tests: the list empty, nothing loaded

private:
    int scan(std::vector<PackageObject>& packages);

    std::recursive_mutex m_lock;
    std::vector<Language> m_languages;
    bool m_hasLoadAllPackages = false;
    std::set<std::string> m_texts;
};

} // namespace qvocrhandler
