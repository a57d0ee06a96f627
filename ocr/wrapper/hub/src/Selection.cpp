// Language and country selection: the list, the engine for its first language and the symbol filter.
#include "Outside.h"

#include <dlfcn.h>

namespace ocrhub {

namespace {

bool RejectNothing(int32_t) {
    return false;
}

bool RejectCJKSymbol(int32_t code) {
    return IsRejectSymbolCJK(code);
}

} // namespace

// When the own engine cannot be had (no loader beside the wrapper, or an engine that cannot start, as
// without its dictionaries), its languages are read by the outside engine, which has data for them.
int32_t ReadOwnLanguagesOutside(const char* name) {
    NSLog("Info-[%s]: the own engine is not available; the outside engine reads the page", name);
    g_recogEngineID = kEngineOutside;
    const int32_t rc = initialize_KOFAX();
    return rc != WRP_OK ? rc : setLanguage_KOFAX(g_recogLangIDNum, g_recogLangID);
}

int32_t SetLanguages(const char* name, int32_t count, const int32_t* ids, int32_t device, bool forExport) {
    CallScope scope;
    initErrorSpecify();
    TraceLog(name, 0);
    TraceLanguage(name, ids, count, device);
    if (count <= 0 || ids == nullptr) {
        ErrorLog(name, WRP_ERR_ARGUMENT, "Param Err");
        return WRP_ERR_ARGUMENT;
    }
    // Lists longer than the 27 slots keep their first 27 ids.
    OwnLanguageState();
    StoreLanguageList(count, ids);
    const int before = HighestLanguageCount();
    RememberLanguageCount();
    if (HighestLanguageCount() > before && OutsideEngineInitialised()) {
        if (const int32_t rc = initialize_KOFAX(); rc != WRP_OK) return rc;
    }
    const int32_t first = g_recogLangID[0];
    int32_t rc = WRP_OK;
    if (device == 1) {
        g_recogEngineID = kEngineOutside;
        rc = initialize_KOFAX();
        if (rc == WRP_OK) rc = setLanguage_KOFAX(g_recogLangIDNum, g_recogLangID);
    } else {
        const int32_t engine = EngineForLanguage(first);
        if (engine == 0) {
            ErrorLog(name, 0, "Non-supported Language.");
            return WRP_OK;
        }
        if (engine == kEngineOutside) {
            g_recogEngineID = kEngineOutside;
            rc = initialize_KOFAX();
            if (rc == WRP_OK) rc = setLanguage_KOFAX(g_recogLangIDNum, g_recogLangID);
        } else {
            g_recogEngineID = kEngineOwn;
            // The export starts the own engine without its region plug-in.
            rc = forExport ? setLanguage_TNOCR_PDFExport(&first) : setLanguage_TNOCR(&first);
            if (rc == WRP_ERR_OWN_LOADER || rc == WRP_ERR_OWN_ENGINE) rc = ReadOwnLanguagesOutside(name);
        }
    }
    if (rc != WRP_OK) return rc;
    if (first >= 8 && first <= 11)
        g_lpfnIsRejectSymbol = &RejectCJKSymbol;
    else if ((first >= 0 && first <= 7) || first == 100 || first == 300 || first == 310 || first == 320 ||
             (first >= 500 && first <= 600 && first % 10 == 0))
        g_lpfnIsRejectSymbol = &RejectNothing;
    TraceLog(name, 1);
    return WRP_OK;
}

} // namespace ocrhub

using namespace ocrhub;

extern "C" {

WRP_EXPORT int32_t wrpSetLanguage(int32_t count, const int32_t* ids, int32_t device) {
    return SetLanguages("wrpSetLanguage", count, ids, device, false);
}

WRP_EXPORT int32_t wrpPrepareLanguage(int32_t count, const int32_t* ids, int32_t pages) {
    CallScope scope;
    if (count <= 0 || ids == nullptr) return WRP_ERR_ARGUMENT;
    // The own engine starts once for the process; only the outside engine makes one a page read.
    if (EngineForLanguage(ids[0]) != kEngineOutside) return WRP_OK;
    return prepareLanguage_KOFAX(count, ids, pages);
}

WRP_EXPORT int32_t wrpSetLanguageforPDFExport(int32_t count, const int32_t* ids, int32_t device) {
    return SetLanguages("wrpSetLanguageforPDFExport", count, ids, device, true);
}

WRP_EXPORT int32_t wrpSetCountry(int32_t count, const int32_t* ids) {
    CallScope scope;
    TraceLog("wrpSetCountry", 0);
    TraceCountry("wrpSetCountry", ids, count);
    initErrorSpecify();
    if (count <= 0 || ids == nullptr) {
        ErrorLog("wrpSetCountry", WRP_ERR_ARGUMENT, "Param Error");
        return WRP_ERR_ARGUMENT;
    }
    OwnLanguageState();
    g_recognizeCountry = ids[0];
    g_receiptCountryForAI = ids[0];
    TraceLog("wrpSetCountry", 1);
    return WRP_OK;
}

} // extern "C"
