// Start and end of the wrapper's use: the settings file, its companion libraries and the error detail.
#include "Internal.h"

#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/TestSwitches.h"
#include "qv/plist/Plist.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <mutex>

namespace ocrhub {

namespace {

// The detail of the calling thread's last call.
thread_local _wrpErrorSpecify g_errorSpecifyWrapper{0, nullptr};
Settings g_settings;
std::mutex g_languageCountLock;

} // namespace

Settings& settings() {
    return g_settings;
}

_wrpErrorSpecify& errorSpecify() {
    return g_errorSpecifyWrapper;
}

int32_t initErrorSpecify() {
    std::free(const_cast<char*>(g_errorSpecifyWrapper.detail));
    g_errorSpecifyWrapper.detail = nullptr;
    g_errorSpecifyWrapper.code = 0;
    return 0;
}

std::string LibraryDir() {
    if (std::optional<std::string> dir = qv::testswitches::libraryDir()) return *dir;
    char buffer[4096];
    return getModulePath(buffer, sizeof buffer) == 0 ? std::string(buffer) : std::string(".");
}

std::string SettingsPath() {
    return qv::paths::joinPath(qv::paths::preferencesDir(),
                               std::string(qv::kSuitePrefix) + ".QuvindraDazuOCRHub.plist");
}

std::string SettingsTemplatePath() {
    return qv::paths::joinPath(qv::paths::resourceDir("ocrhub"), "ocrhub.plist");
}

bool EnsureWorkingSettings() {
    const std::string working = SettingsPath();
    std::error_code ec;
    if (std::filesystem::exists(working, ec)) return true;
    if (!qv::paths::ensureDir(qv::paths::preferencesDir())) return false;
    return std::filesystem::copy_file(SettingsTemplatePath(), working, ec) && !ec;
}

void ReadModeSettings() {
    if (!EnsureWorkingSettings()) ErrorLog("setModeFromPlist", 0, "Copy Setting File to Preferences Failed.");
    auto plist = qv::plist::readFile(SettingsPath());
    if (!plist || !plist->isDict()) {
        ErrorLog("readSettingPlist", 0, "file not exist");
        return;
    }
    auto take = [&](std::initializer_list<std::string_view> path, int32_t& slot) {
        const qv::plist::Value* v = plist->findPath(path);
        if (v == nullptr) return;
        if (auto i = v->asInteger()) slot = static_cast<int32_t>(*i);
    };
    take({"Mode", "OCRMode"}, g_settings.ocrMode);
    take({"Mode", "ZonesMode"}, g_settings.zonesMode);
    take({"Mode", "ConvertMode"}, g_settings.convertMode);
    take({"ReceiptCurrency", "CurrencyMode"}, g_settings.currencyMode);
    if (g_settings.currencyMode < 1 || g_settings.currencyMode > 3) g_settings.currencyMode = 1;
}

// ---- Companion libraries ----

Libraries& libraries() {
    static Libraries libs;
    return libs;
}

namespace {

void* OpenCompanion(const char* file) {
    const std::string path = qv::paths::joinPath(LibraryDir(), file);
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

int32_t LoadHandler() {
    Libraries& l = libraries();
    try {
        if (l.handler == nullptr) {
            l.handler = OpenCompanion("libQvSvcOCRHandler.so");
            if (l.handler == nullptr) {
                ErrorLog("loadOCRHandler", 0, dlerror());
                return WRP_ERR_HANDLER;
            }
        }
        l.languageCount = reinterpret_cast<int (*)()>(dlsym(l.handler, "QvSvcOCRHandler_languageCount"));
        if (l.languageCount == nullptr) {
            ErrorLog("loadOCRHandler", 0, "dlsym failed.");
            dlclose(l.handler);
            l.handler = nullptr;
            return WRP_ERR_HANDLER;
        }
        RememberLanguageCount();
    } catch (...) {
        ErrorLog("loadOCRHandler", 0, "Unexpected Error Occured");
        return WRP_ERR_HANDLER;
    }
    return WRP_OK;
}

int32_t LoadInvoiceLibrary() {
    Libraries& l = libraries();
    try {
        if (l.invoice == nullptr) {
            l.invoice = OpenCompanion("libbillfields.so");
            if (l.invoice == nullptr) {
                ErrorLog("loadInvoiceLib", 0, dlerror());
                return WRP_ERR_INVOICE_LIBRARY;
            }
            l.getInvoiceInfo = dlsym(l.invoice, "getInvoiceInfo");
            l.getInvoiceInfoWithoutKey = dlsym(l.invoice, "getInvoiceInfoWithoutKey");
            l.initializeInvoiceOCR = reinterpret_cast<int (*)()>(dlsym(l.invoice, "initialize_InvoiceOCR"));
            l.freeInvoiceInfo = dlsym(l.invoice, "freeInvoiceInfo");
            if (l.initializeInvoiceOCR != nullptr) l.initializeInvoiceOCR();
        }
    } catch (...) {
        ErrorLog("loadInvoiceLib", 0, "Unexpected Error Occured");
        return WRP_ERR_INVOICE_LIBRARY;
    }
    return WRP_OK;
}

int32_t LoadOutsideRuntime() {
    Libraries& l = libraries();
    try {
        if (l.runtime != nullptr) return WRP_OK;
        void* handle = OpenCompanion(kOutsideRuntimeFile);
        if (handle == nullptr) {
            ErrorLog("loadOmniPageLib", 0, dlerror());
            return WRP_ERR_OUTSIDE_RUNTIME;
        }
        OutsideRuntime functions{};
        if (!BindOutsideRuntime(handle, functions)) {
            ErrorLog("loadOmniPageLib", 0, "dlsym failed.");
            dlclose(handle);
            return WRP_ERR_OUTSIDE_RUNTIME;
        }
        l.runtime = handle;
        l.outside = functions;
    } catch (...) {
        ErrorLog("loadOmniPageLib", 0, "Unexpected Error Occured");
        return WRP_ERR_OUTSIDE_RUNTIME;
    }
    return WRP_OK;
}

} // namespace

void RememberLanguageCount() {
    Libraries& l = libraries();
    if (l.languageCount == nullptr) return;
    const int count = l.languageCount();
    std::lock_guard<std::mutex> g(g_languageCountLock);
    if (count > l.highestLanguageCount) l.highestLanguageCount = count;
}

int HighestLanguageCount() {
    std::lock_guard<std::mutex> g(g_languageCountLock);
    return libraries().highestLanguageCount;
}

void ReleaseLibraries() {
    Libraries& l = libraries();
    TraceLog("releaseLibraries", 0);
    if (l.handler != nullptr) dlclose(l.handler);
    if (l.invoice != nullptr) dlclose(l.invoice);
    if (l.runtime != nullptr) dlclose(l.runtime);
    // Every reference goes with its library, so a late call finds null references, never a closed
    // library's code.
    const int highest = l.highestLanguageCount;
    l = Libraries{};
    l.highestLanguageCount = highest;
    SetOutsideEngineInitialised(false);
    TraceLog("releaseLibraries", 1);
}

} // namespace ocrhub

using namespace ocrhub;

extern "C" {

WRP_EXPORT int32_t wrpInitialize(void) {
    CallScope scope;
    TraceLog("wrpInitialize", 0);
    initErrorSpecify();
    ReadModeSettings();
    int32_t rc = LoadHandler();
    if (rc == WRP_OK) rc = LoadInvoiceLibrary();
    if (rc == WRP_OK) rc = LoadOutsideRuntime();
    if (rc != WRP_OK) ErrorLog("wrpInitialize", rc, "library load failed");
    TraceLog("wrpInitialize", 1);
    return rc;
}

WRP_EXPORT int32_t wrpFinalize(void) {
    CallScope scope;
    TraceLog("wrpFinalize", 0);
    initErrorSpecify();
    const int32_t own = FinalizeOwnEngine();
    if (own != 0) ErrorLog("wrpFinalize", own, "TNOCR finalize failed");
    ReleaseLibraries();
    TraceLog("wrpFinalize", 1);
    return own * 2;
}

WRP_EXPORT int32_t wrpGetErrorSpecify(_wrpErrorSpecify* out) {
    if (out == nullptr) {
        ErrorLog("wrpGetErrorSpecify", 0, "Param Error");
        return WRP_ERR_ARGUMENT;
    }
    *out = errorSpecify();
    return WRP_OK;
}

} // extern "C"

namespace ocrhub {

const char* const kOutsideFunctionNames[kOutsideFunctionCount] = {
    "OPQV_InitEngine",   "OPQV_RecognizePage", "OPQV_FreeOCROutput",  "OPQV_FreeImage",
    "OPQV_ProcessZones", "OPQV_ProcessCard",   "OPQV_FreeCard",       "OPQV_ProcessReceipt",
    "OPQV_FreeReceipt",  "OPQV_ConvertToDate", "OPQV_ConvertDocument"};

bool BindOutsideRuntime(void* handle, OutsideRuntime& out) {
    for (int i = 0; i < kOutsideFunctionCount; ++i) {
        out.fn[i] = dlsym(handle, kOutsideFunctionNames[i]);
        if (out.fn[i] == nullptr) return false;
    }
    return true;
}

namespace {
std::atomic<bool> g_outsideInitialised{false};
} // namespace

void SetOutsideEngineInitialised(bool initialised) {
    g_outsideInitialised = initialised;
}

bool OutsideEngineInitialised() {
    return g_outsideInitialised;
}

int32_t FinalizeOwnEngine() {
    return finalize_TNOCR();
}

} // namespace ocrhub
