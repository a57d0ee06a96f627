// The language-package controller: scans the base package and the announced ones, collects their
// languages and answers the handler's queries.
//
// A package is a bundle folder: Contents/Info.plist names its identifier (CFBundleIdentifier) and
// Contents/Resources/OCRPackage.plist describes it: the package values and, under "languages", one
// dictionary per language. The package object reads that description and, told the path of another
// bundle, answers for that one from then on.
#include "QvSvcOCRHandler/QvSvcOCRHandler.h"

#include "Handler.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/plist/Plist.h"

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

// Answers language queries from packages on disk by two paths that both start at Controller::scan.
// Queries about languages go through loadOCRPkgWithKey, which merges what it reads into the shared
// m_languages list under m_lock; package and version checks go through loadOCRPkg, which reads the
// bundles anew and leaves that list alone. The C functions at the end forward to one process-wide
// Controller, and HandOut turns a dictionary into a malloc'd property list that the caller gives
// back to QvSvcOCRHandler_freeInfo. An index query needs a full load first and starts it itself,
// while an id query scans only when the list has no match.
int LOG_MODE = 0;

namespace qvocrhandler {

namespace fs = std::filesystem;
using qv::plist::Dict;
using qv::plist::Value;

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// compare clamps the range to the length of s, so a text shorter than the prefix simply does not
// match: "e" against "en" is false.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Keys a package description must hold to pass answersInterface. These are the names in
// OCRPackage.plist; the dictionaries built by loadOCRPkg spell them with a capital, as in
// "PackageID".
const char* const kPackageKeys[] = {"packageID",
                                    "packageLV",
                                    "packageName",
                                    "packageTUNGSTENOCRIFVersion",
                                    "packageTNOCRIFVersion",
                                    "packageTUNGSTENVersion"};
// Keys every language entry must hold to pass answersInterface. Several differ from the names
// handed to callers: "languageID" here becomes "ID" there, and "LIBOCRID" becomes "LIBOCR_ID".
const char* const kLanguageKeys[] = {
    "languageID", "TUNGSTENLanguageID", "SDKLanguageID",     "languageName",      "icon",
    "logID",      "languageFontName",   "languageLocalID",   "bMarkerOCR",        "bIsTUNGSTENEngine",
    "encoding",   "sortIndex",          "minOSMajorVersion", "minOSMinorVersion", "LIBOCRID"};

} // namespace

// ---- The package object ----

bool PackageObject::loadWithBundle(const std::string& bundlePath) {
    auto d = qv::plist::readFile(bundlePath + "/Contents/Resources/OCRPackage.plist");
    if (!d || !d->isDict()) return false;
    description = std::move(*d);
    return true;
}

// Checks that keys are present, not what type their values have; only "languages" must be an
// array, and its entries dictionaries. An empty "languages" array passes.
bool PackageObject::answersInterface() const {
    for (const char* key : kPackageKeys)
        if (description.find(key) == nullptr) return false;
    const Value* languages = description.find("languages");
    if (languages == nullptr || !languages->isArray()) return false;
    for (const Value& l : *languages->asArray()) {
        if (!l.isDict()) return false;
        for (const char* key : kLanguageKeys)
            if (l.find(key) == nullptr) return false;
    }
    return true;
}

// Falls back to 0, which is also the id BaseVersion takes for the base package.
int64_t PackageObject::packageID() const {
    return description.integerFor("packageID", 0);
}

const Value* PackageObject::packageValue(const char* key) const {
    return description.find(key);
}

// A missing or mistyped "languages" counts as 0, so loops bounded by this count never reach
// languageInIndex for such a package.
size_t PackageObject::languageCount() const {
    const Value* l = description.find("languages");
    return l != nullptr && l->isArray() ? l->asArray()->size() : 0;
}

// The index must be below languageCount(): neither the presence of "languages" nor the range is
// checked here. Ids are stored unsigned, so a negative number in the file becomes a very large
// one; the queries refuse negative ids before they compare.
Language PackageObject::languageInIndex(size_t index) const {
    const Value& l = (*description.find("languages")->asArray())[index];
    Language out;
    out.packageID = uint64_t(packageID());
    out.languageID = uint64_t(l.integerFor("languageID"));
    out.tungstenLanguageID = l.stringFor("TUNGSTENLanguageID");
    out.sdkLanguageID = uint64_t(l.integerFor("SDKLanguageID"));
    out.languageName = l.stringFor("languageName");
    out.icon = l.stringFor("icon");
    out.logID = l.stringFor("logID");
    out.languageFontName = l.stringFor("languageFontName");
    out.languageLocalID = l.stringFor("languageLocalID");
    out.bMarkerOCR = l.boolFor("bMarkerOCR");
    out.bIsTUNGSTENEngine = l.boolFor("bIsTUNGSTENEngine");
    out.encoding = uint64_t(l.integerFor("encoding"));
    out.sortIndex = uint64_t(l.integerFor("sortIndex"));
    out.minOSMajorVersion = uint64_t(l.integerFor("minOSMajorVersion"));
    out.minOSMinorVersion = uint64_t(l.integerFor("minOSMinorVersion"));
    out.LIBOCRID = uint64_t(l.integerFor("LIBOCRID"));
    return out;
}

// ---- Where packages are ----

std::string LibraryDir() {
    if (std::optional<std::string> dir = qv::testswitches::libraryDir()) return *dir;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryDir), &info) == 0 || info.dli_fname == nullptr) return ".";
    std::string self = info.dli_fname;
    const auto slash = self.rfind('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}

std::string BasePackagePath() {
    return LibraryDir() + "/PlugIns/OCRPackage.bundle";
}

std::vector<std::string> SoftwareFolders() {
    std::vector<std::string> out;
    for (const std::string& d : qv::paths::dataDirs())
        out.push_back(qv::paths::joinPath(d, std::string(qv::kMakerFolderName) + "/Quvindra/Software"));
    return out;
}

// ---- The controller ----

Controller& Controller::shared() {
    static Controller* controller = new Controller; // lives as long as the process
    return *controller;
}

void Controller::writeLog(const char* method, const std::string& text) {
    if (LOG_MODE == 0) return;
    std::fprintf(stderr, "OCRPackageController --- %s --- %s\n", method, text.c_str());
}

// Maps a locale or a language word to the name that loadOCRPkgWithKey compares with
// languageLocalID. "en_US" is lowered to "en_us" and gives "English" by its prefix; "german" does
// not begin with "de" and needs the word column. Chinese is matched by whole forms, because the
// prefix "zh" alone does not tell zh_CN from zh_TW. Anything else gives "English".
std::string Controller::ConvertLanguageString(const char* localisation) {
    const std::string s = Lower(localisation != nullptr ? localisation : "en");
    struct Form {
        const char* prefix;
        const char* word;
        const char* name;
    };
    static const Form kForms[] = {
        {"en", "english", "English"},       {"fr", "french", "French"},   {"ja", "japanese", "Japanese"},
        {"de", "german", "German"},         {"es", "spanish", "Spanish"}, {"it", "italian", "Italian"},
        {"pt", "portuguese", "Portuguese"}, {"ru", "russian", "Russian"}, {"ko", "korean", "Korean"}};
    for (const Form& f : kForms)
        if (StartsWith(s, f.prefix) || s == f.word) return f.name;
    if (s == "zh-hans" || s == "zh_cn") return "zh_CN";
    if (s == "zh-hant" || s == "zh_tw") return "zh_TW";
    return "English";
}

std::string Controller::PreferredLocalisation() {
    // The first of the user's interface languages: $LANGUAGE's list, else the message locale.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v == nullptr || *v == '\0') continue;
        std::string s = v;
        // Each cut keeps the whole text when its mark is absent, as substr then gets npos.
        // "de_DE.UTF-8:fr" becomes "de_DE.UTF-8", then "de_DE"; the last cut drops a modifier such
        // as "@euro".
        s = s.substr(0, s.find(':'));
        s = s.substr(0, s.find('.'));
        s = s.substr(0, s.find('@'));
        // Tested after the cuts so that "C.UTF-8" counts too. The answer is final: later variables
        // are not consulted.
        if (s == "C" || s == "POSIX") return "en";
        // A value that begins with a separator, such as ":fr", is empty by now, and the next
        // variable is tried.
        if (!s.empty()) return s;
    }
    return "en";
}

// Gathers candidate folders, the base package first and then those named by the announcement
// files, and appends the usable ones to packages in that order. The order matters to callers:
// analyzeOCRPkg keeps the first language seen for an id, so the base package wins over an
// announced one. Bad announcements and unreadable bundles are skipped; a missing base folder is
// the one condition that gives an error code.
int Controller::scan(std::vector<PackageObject>& packages) {
    std::vector<std::string> candidates{BasePackagePath()};
    const std::string prefix = Lower(std::string(qv::kSuitePrefix) + ".quvindra.DazuOCRPackage");
    for (const std::string& folder : SoftwareFolders()) {
        std::error_code ec;
        std::vector<fs::path> files;
        // A folder that does not exist sets ec at once, so the loop body does not run and the
        // folder contributes nothing.
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path());
        // Directory iteration has no defined order; sorting makes the outcome of duplicate
        // languages the same on every run.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string relative = fs::relative(file, folder, ec).string();
            // The prefix is matched against the path relative to the software folder, not the bare
            // file name, so a matching file inside a differently named subfolder is passed over.
            if (Lower(file.extension().string()) != ".plist" || !StartsWith(Lower(relative), prefix))
                continue;
            auto info = qv::plist::readFile(file.string());
            if (!info || !info->isDict()) {
                writeLog("loadOCRPkg", "SoftWare InfoFile Error path:" + file.string());
                continue;
            }
            const Value* path = info->find("Path");
            const Value* app = info->find("App");
            if (path == nullptr || !path->isString() || app == nullptr || !app->isString()) {
                writeLog("loadOCRPkg", "File:" + relative + "  key:" +
                                           (path == nullptr || !path->isString() ? "Path" : "App") +
                                           " inVailed.");
                continue;
            }
            // The announcement gives the bundle's place in two parts, the folder in "Path" and the
            // bundle in "App".
            candidates.push_back(qv::paths::joinPath(*path->asString(), *app->asString()));
        }
    }
    bool haveInstance = false;
    for (size_t i = 0; i < candidates.size(); ++i) {
        std::error_code ec;
        if (!fs::is_directory(candidates[i], ec)) {
            // Candidate 0 is the base package. Without its folder the scan ends here, even if
            // announced packages are installed; an announced bundle that is gone is merely
            // skipped.
            if (i == 0) return OCRHANDLER_ERR_NO_BASE;
            continue;
        }
        PackageObject package;
        if (!package.loadWithBundle(candidates[i])) continue;
        // The full key check applies until one package passes it; packages after that one need
        // just a readable description and a text "packageName". If the base description lacks
        // "logID", say, the base is dropped and the next candidate faces the check instead.
        if (!haveInstance) {
            if (!package.answersInterface()) continue;
            haveInstance = true;
        }
        const Value* name = package.packageValue("packageName");
        if (name == nullptr || !name->isString()) continue;
        packages.push_back(std::move(package));
    }
    return OCRHANDLER_OK;
}

// Merges one package's languages into m_languages. With a null key all are taken and *found stays
// false; with a key the walk ends at the first language whose id equals value. found must not be
// null, and the caller holds m_lock because the list is changed here.
int Controller::analyzeOCRPkg(const PackageObject* package, const char* key, int64_t value, bool* found) {
    *found = false;
    if (package == nullptr) {
        writeLog("analyzeOCRPkg", "loadBasePkg --- errorCode = -7");
        return OCRHANDLER_ERR_NO_PACKAGE;
    }
    writeLog("analyzeOCRPkg", "start (packageID = " + std::to_string(package->packageID()) + ")");
    // The accepted keys are the names of the handed-out dictionaries, not those of the plist:
    // "LIBOCR_ID", not "LIBOCRID". The check also lets the chain of comparisons below treat
    // whatever remains as LIBOCR_ID.
    if (key != nullptr && std::strcmp(key, "ID") != 0 && std::strcmp(key, "SDKLanguageID") != 0 &&
        std::strcmp(key, "LIBOCR_ID") != 0)
        return OCRHANDLER_ERR_KEY;
    for (size_t i = 0; i < package->languageCount(); ++i) {
        Language l = package->languageInIndex(i);
        if (key != nullptr) {
            const uint64_t id = std::strcmp(key, "ID") == 0              ? l.languageID
                                : std::strcmp(key, "SDKLanguageID") == 0 ? l.sdkLanguageID
                                                                         : l.LIBOCRID;
            // The sign is tested before the cast, since -1 would otherwise turn into the largest
            // uint64_t and could equal a stored id.
            if (value < 0 || id != uint64_t(value)) continue;
            *found = true;
        }
        // Languages are unique by languageID whatever key was searched, so an entry already in the
        // list is kept and the newcomer is dropped.
        const bool known = std::any_of(m_languages.begin(), m_languages.end(),
                                       [&](const Language& k) { return k.languageID == l.languageID; });
        if (!known) m_languages.push_back(std::move(l));
        if (*found) break;
    }
    writeLog("analyzeOCRPkg", "end (errCode = 0 packageID = " + std::to_string(package->packageID()) + ")");
    return OCRHANDLER_OK;
}

// A null key reloads everything; any other key adds at most one language to what is already there.
// The recursive lock is held through scanning, merging and sorting, so other users of the lock
// never see a half-built or unsorted list.
int Controller::loadOCRPkgWithKey(const char* key, int64_t value) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    writeLog("loadOCRPkgWithKey", std::string("start (key = ") + (key != nullptr ? key : "(null)") + ")");
    int code = OCRHANDLER_OK;
    try {
        // Clearing first lets languages of removed packages drop out on a full load. If the scan
        // then fails, the list stays empty.
        if (key == nullptr) m_languages.clear();
        std::vector<PackageObject> packages;
        code = scan(packages);
        if (code == OCRHANDLER_OK) {
            for (const PackageObject& p : packages) {
                bool found = false;
                code = analyzeOCRPkg(&p, key, value, &found);
                // A keyed search needs no further package after a hit. In a full load found stays
                // false and every package is visited.
                if (code == OCRHANDLER_OK && found) break;
            }
        }
        // Both sides are lowered, so "zh_CN" from ConvertLanguageString matches a languageLocalID
        // in any case.
        const std::string preferred = Lower(ConvertLanguageString(PreferredLocalisation().c_str()));
        // The user's language goes first, then ascending sortIndex; equal entries keep the order
        // they had. With German preferred, a German entry of sortIndex 9 precedes an English one
        // of 1. A keyed load sorts too, so adding a language can shift the positions
        // languageInfoInIndex answers by.
        std::stable_sort(m_languages.begin(), m_languages.end(), [&](const Language& a, const Language& b) {
            const bool af = Lower(a.languageLocalID) == preferred, bf = Lower(b.languageLocalID) == preferred;
            if (af != bf) return af;
            return a.sortIndex < b.sortIndex;
        });
        if (code != OCRHANDLER_OK)
            writeLog("loadOCRPkgWithKey", "loadOCRPkg --- errorCode = " + std::to_string(code));
        else if (key == nullptr)
            m_hasLoadAllPackages = true;
    } catch (...) {
        writeLog("loadOCRPkgWithKey", "loadOCRPkgWithKey exception");
        return OCRHANDLER_ERR_EXCEPTION;
    }
    return code;
}

// Describes each usable package in *packages and, for a languageID of 0 or more, copies the
// description of the package holding that language into *packageInfo. Passing -1 asks for the list
// alone and allows a null packageInfo.
int Controller::loadOCRPkg(std::vector<Dict>* packages, int64_t languageID, Dict* packageInfo) {
    if (packages == nullptr) {
        writeLog("loadOCRPkg", "loadOCRPkg:languageID:packageInfo param Error(arrPkg == nil)");
        return OCRHANDLER_ERR_ARGUMENT;
    }
    if (languageID > -1 && packageInfo == nullptr) {
        writeLog("loadOCRPkg",
                 "loadOCRPkg:languageID:packageInfo param Error(langID > -1 && pkgInfo == nil)");
        return OCRHANDLER_ERR_ARGUMENT;
    }
    try {
        std::vector<PackageObject> found;
        const int code = scan(found);
        if (code != OCRHANDLER_OK) return code;
        for (const PackageObject& p : found) {
            Dict d;
            d["PackageID"] = Value(p.packageID());
            d["PackageLV"] = Value(p.description.stringFor("packageLV"));
            d["PackageName"] = Value(p.description.stringFor("packageName"));
            d["PackageTUNGSTENOCRIFVersion"] = Value(p.description.integerFor("packageTUNGSTENOCRIFVersion"));
            d["PackageTNOCRIFVersion"] = Value(p.description.integerFor("packageTNOCRIFVersion"));
            // The version is entered only when it is text. languageCheckPakage, languageCheckID
            // and BaseVersion rely on this when they dereference asString() without a test.
            if (const Value* v = p.packageValue("packageTUNGSTENVersion"); v != nullptr && v->isString())
                d["PackageTUNGSTENVersion"] = *v;
            // The walk does not stop at a match, so when several packages hold the language the
            // last one stays in *packageInfo. It stays untouched when none does, which
            // languageCheckID reads as not installed.
            if (languageID >= 0)
                for (size_t i = 0; i < p.languageCount(); ++i)
                    if (p.languageInIndex(i).languageID == uint64_t(languageID)) *packageInfo = d;
            packages->push_back(std::move(d));
        }
    } catch (...) {
        writeLog("loadOCRPkg", "loadOCRPkg:languageID:packageInfo exception");
        return OCRHANDLER_ERR_EXCEPTION;
    }
    return OCRHANDLER_OK;
}

std::optional<Dict> Controller::convertLanguageModeltoDict(const Language* l) {
    if (l == nullptr) {
        writeLog("convertLanguageModeltoDict", "convertLanguageModeltoDict param == nil");
        return std::nullopt;
    }
    return Dict{{"PackageID", Value(l->packageID)},
                {"ID", Value(l->languageID)},
                {"TUNGSTENLanguageID", Value(l->tungstenLanguageID)},
                {"SDKLanguageID", Value(l->sdkLanguageID)},
                {"Name", Value(l->languageName)},
                {"Icon", Value(l->icon)},
                {"LogID", Value(l->logID)},
                {"Font", Value(l->languageFontName)},
                {"LocalID", Value(l->languageLocalID)},
                {"bMarkerOCR", Value(l->bMarkerOCR)},
                {"bTUNGSTENEngine", Value(l->bIsTUNGSTENEngine)},
                {"encoding", Value(l->encoding)},
                {"sortIndex", Value(l->sortIndex)},
                {"MinOSMajorVersion", Value(l->minOSMajorVersion)},
                {"MinOSMinorVersion", Value(l->minOSMinorVersion)},
                {"LIBOCR_ID", Value(l->LIBOCRID)}};
}

// Rescans the disk on every call, so the count reflects packages added or removed since. A
// negative result is the load's error code.
int Controller::languageCount() {
    writeLog("languageCount", "called");
    const int code = loadOCRPkgWithKey(nullptr, 0);
    if (code != OCRHANDLER_OK) return code;
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return int(m_languages.size());
}

std::optional<Dict> Controller::languageInfoInIndex(unsigned index, int* errCode) {
    writeLog("languageInfoInIndex", "called");
    // The load's own code is dropped: if it fails, the list is empty and the index is answered
    // with OCRHANDLER_ERR_ARGUMENT below.
    if (!m_hasLoadAllPackages) languageCount();
    // Catches a negative int passed as unsigned: -1 arrives as 0xFFFFFFFF.
    if (index >= 0x80000000u) {
        if (errCode != nullptr) *errCode = OCRHANDLER_ERR_ARGUMENT;
        writeLog("languageInfoInIndex", "languageInfoInIndex --- errorCode = -1");
        return std::nullopt;
    }
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (index >= m_languages.size()) {
        if (errCode != nullptr) *errCode = OCRHANDLER_ERR_ARGUMENT;
        return std::nullopt;
    }
    if (errCode != nullptr) *errCode = OCRHANDLER_OK;
    return convertLanguageModeltoDict(&m_languages[index]);
}

// Looks in the loaded list, then scans for the one id and looks again. key must be one of the
// three search keys and not null, as it also serves as the log's method name. With storeCode false
// a miss in the list leaves *errCode as the caller had it; with true it gets the scan's code,
// which is 0 even when no package holds the id, so the empty result is what tells that nothing was
// found.
std::optional<Dict> Controller::languageInfoWith(const char* key, int64_t id, int* errCode, bool storeCode) {
    writeLog(key, "called");
    if (id < 0) {
        if (errCode != nullptr) *errCode = OCRHANDLER_ERR_ARGUMENT;
        writeLog(key, "languageInfoWith --- errorCode = -1");
        return std::nullopt;
    }
    // Returns a copy, so the language can still be used after the lock is released and the list
    // has changed.
    auto search = [&]() -> std::optional<Language> {
        std::lock_guard<std::recursive_mutex> g(m_lock);
        for (const Language& l : m_languages) {
            const uint64_t v = std::strcmp(key, "ID") == 0              ? l.languageID
                               : std::strcmp(key, "SDKLanguageID") == 0 ? l.sdkLanguageID
                                                                        : l.LIBOCRID;
            if (v == uint64_t(id)) return l;
        }
        return std::nullopt;
    };
    auto found = search();
    if (!found) {
        const int code = loadOCRPkgWithKey(key, id);
        if (storeCode && errCode != nullptr) *errCode = code;
        found = search();
    } else if (errCode != nullptr) {
        *errCode = OCRHANDLER_OK;
    }
    if (!found) return std::nullopt;
    return convertLanguageModeltoDict(&*found);
}

// True when all packages that state a TUNGSTEN version state the same one; those without a version
// do not count. A mismatch returns false with *errCode still 0, so the two outcomes must be read
// together.
bool Controller::languageCheckPakage(int* errCode) {
    writeLog("languageCheckPakage", "called");
    std::vector<Dict> packages;
    int code = loadOCRPkg(&packages, -1, nullptr);
    if (errCode != nullptr) *errCode = code;
    if (code != OCRHANDLER_OK) return false;
    if (packages.empty()) {
        if (errCode != nullptr) *errCode = OCRHANDLER_ERR_NONE_FOUND;
        writeLog("languageCheckPakage", "languageCheckPakage --- errorCode = -10");
        return false;
    }
    std::optional<std::string> version;
    for (const Dict& d : packages) {
        auto it = d.find("PackageTUNGSTENVersion");
        if (it == d.end()) continue;
        if (!version)
            version = *it->second.asString();
        else if (*version != *it->second.asString())
            return false;
    }
    return true;
}

namespace {
// The base package is recognised by id 0, not by its place in the list. An id that is no integer
// reads as -1 and is passed over.
std::optional<std::string> BaseVersion(const std::vector<Dict>& packages) {
    for (const Dict& d : packages) {
        auto id = d.find("PackageID");
        if (id == d.end() || id->second.asInteger().value_or(-1) != 0) continue;
        auto v = d.find("PackageTUNGSTENVersion");
        if (v != d.end()) return *v->second.asString();
    }
    return std::nullopt;
}
} // namespace

bool Controller::languageCheckID(int64_t languageID, int* errCode) {
    writeLog("languageCheckID", "called");
    if (languageID < 0) {
        if (errCode != nullptr) *errCode = OCRHANDLER_ERR_ARGUMENT;
        return false;
    }
    std::vector<Dict> packages;
    Dict info;
    const int code = loadOCRPkg(&packages, languageID, &info);
    if (errCode != nullptr) *errCode = code;
    // Empty both when loading failed and when no package holds the language; *errCode tells the
    // two apart.
    if (info.empty()) return false;
    auto v = info.find("PackageTUNGSTENVersion");
    // A package that states no version is accepted with any base. If it does state one and the
    // base does not, the comparison with an empty optional is false.
    if (v == info.end()) return true;
    return BaseVersion(packages) == *v->second.asString();
}

bool Controller::languageCheckBase() {
    std::error_code ec;
    return fs::is_directory(BasePackagePath(), ec);
}

// A null version asks just whether the base folder exists. That answer, like the one for a missing
// base, leaves *errCode untouched.
bool Controller::languageCheckWithEngineVersion(const char* version, int* errCode) {
    writeLog("languageCheckWithEngineVersion", "called");
    if (!languageCheckBase()) return false;
    if (version == nullptr) return true;
    std::vector<Dict> packages;
    const int code = loadOCRPkg(&packages, -1, nullptr);
    if (errCode != nullptr) *errCode = code;
    if (code != OCRHANDLER_OK) return false;
    return BaseVersion(packages) == std::string(version);
}

// The pointer stays valid because set elements do not move when others are inserted and reset()
// leaves m_texts alone. Equal texts share one entry, so repeated queries do not grow the set.
const char* Controller::keepText(const std::string& s) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_texts.insert(s).first->c_str();
}

// Clearing the flag together with the list makes the next languageInfoInIndex run a full load
// again.
void Controller::reset() {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_languages.clear();
    m_hasLoadAllPackages = false;
}

} // namespace qvocrhandler

using qvocrhandler::Controller;

namespace {

// *length is zeroed first, so every null result comes with length 0. The buffer is from malloc
// because QvSvcOCRHandler_freeInfo releases it with free; the two must change together.
void* HandOut(const std::optional<qvocrhandler::Dict>& d, size_t* length) {
    if (length != nullptr) *length = 0;
    if (!d) return nullptr;
    const std::string bytes = qv::plist::serialize(qv::plist::Value(*d), qv::plist::Format::Binary);
    if (bytes.empty()) return nullptr;
    void* out = std::malloc(bytes.size());
    if (out == nullptr) return nullptr;
    std::memcpy(out, bytes.data(), bytes.size());
    if (length != nullptr) *length = bytes.size();
    return out;
}

} // namespace

extern "C" {

QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_handleVersion(void) {
    return OCRHANDLER_VERSION;
}

QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_languageCheckPakage(int* errCode) {
    return Controller::shared().languageCheckPakage(errCode) ? 1 : 0;
}

QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_languageCount(void) {
    return Controller::shared().languageCount();
}

QVSVC_OCRHANDLER_EXPORT void* QvSvcOCRHandler_languageInfoInIndex(unsigned index, int* errCode,
                                                                  size_t* length) {
    return HandOut(Controller::shared().languageInfoInIndex(index, errCode), length);
}

QVSVC_OCRHANDLER_EXPORT void* QvSvcOCRHandler_languageInfoWithID(int languageID, int* errCode,
                                                                 size_t* length) {
    return HandOut(Controller::shared().languageInfoWith("ID", languageID, errCode, false), length);
}

QVSVC_OCRHANDLER_EXPORT void* QvSvcOCRHandler_languageInfoWithSDKID(int sdkID, int* errCode, size_t* length) {
    return HandOut(Controller::shared().languageInfoWith("SDKLanguageID", sdkID, errCode, true), length);
}

QVSVC_OCRHANDLER_EXPORT void* QvSvcOCRHandler_languageInfoWithLIBOCRID(int libocrID, int* errCode,
                                                                       size_t* length) {
    return HandOut(Controller::shared().languageInfoWith("LIBOCR_ID", libocrID, errCode, true), length);
}

QVSVC_OCRHANDLER_EXPORT void QvSvcOCRHandler_freeInfo(void* info) {
    std::free(info);
}

QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_languageCheckID(int languageID, int* errCode) {
    return Controller::shared().languageCheckID(languageID, errCode) ? 1 : 0;
}

QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_languageCheckBase(int* /*errCode*/) {
    return Controller::shared().languageCheckBase() ? 1 : 0;
}

QVSVC_OCRHANDLER_EXPORT int QvSvcOCRHandler_languageCheckWithEngineVersion(const char* version,
                                                                           int* errCode) {
    return Controller::shared().languageCheckWithEngineVersion(version, errCode) ? 1 : 0;
}

QVSVC_OCRHANDLER_EXPORT const char* QvSvcOCRHandler_languageFontWithID(int languageID, int* errCode) {
    int code = OCRHANDLER_OK;
    // With storeCode false the scan's code is not passed on, so a language that cannot be found is
    // reported below as OCRHANDLER_ERR_ARGUMENT.
    auto d = Controller::shared().languageInfoWith("ID", languageID, &code, false);
    if (!d) {
        if (errCode != nullptr) *errCode = code != OCRHANDLER_OK ? code : OCRHANDLER_ERR_ARGUMENT;
        return nullptr;
    }
    if (errCode != nullptr) *errCode = OCRHANDLER_OK;
    // The dictionary dies with this call, so the text is copied into the controller's store.
    // convertLanguageModeltoDict always enters "Font" as text, hence the unchecked dereference.
    return Controller::shared().keepText(*(*d)["Font"].asString());
}

} // extern "C"
