// The entry points of the invoice field library and its settings: key phrases, exclusion phrases and
// value expressions of the invoice number, the due date and the terms.
#include "Internal.h"

#include "qv/Paths.h"
#include "qv/plist/Plist.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <sys/stat.h>

namespace billfields {

// Initialisation rewrites these globals and searches read them without a lock here, so the two
// must not overlap.
WideList g_vInvoiceNoKey, g_vDueDateKey, g_vTermsKey;
WideList g_vInvoiceNoExclusionKey, g_vDueDateExclusionKey, g_vTermsNoExclusionKey;
std::wstring g_InvoiceNoCheckRule, g_DueDateCheckRule, g_TermsCheckRule;
bool g_LogMode = false;
// The resolution of the image in the current getInvoiceInfo call, set before the search starts.
double g_nDpiX = 0, g_nDpiY = 0;

namespace {

// The settings' dictionary of each field kind.
constexpr const char* kFieldKeys[3] = {"Invoice No", "Due Date", "Terms"};

// LoadSetting appends to the phrase lists, so without this step a second initialisation would hold
// each phrase twice.
void ClearSettings() {
    for (int kind = 0; kind < 3; ++kind) {
        KeyList(kind).clear();
        ExclusionList(kind).clear();
        CheckRule(kind).clear();
    }
    g_LogMode = false;
}

// A settings value counts only when it is a non-empty string.
std::wstring StringSetting(const qv::plist::Value* dict, const char* key) {
    // A missing field dictionary, a value of another type and an absent key all end as null here,
    // and so as an empty setting.
    const qv::plist::Value* v = dict != nullptr && dict->isDict() ? dict->find(key) : nullptr;
    const std::string* s = v != nullptr ? v->asString() : nullptr;
    if (s == nullptr || s->empty()) return {};
    // The converted buffer is malloc memory owned by this function, so it is copied and then
    // released with free.
    wchar_t* wide = convertStringToWchart(*s);
    std::wstring out(wide);
    std::free(wide);
    return out;
}

} // namespace

// Kinds other than 0 and 1 fall through to the terms list, as in the two accessors below; there is
// no range check.
WideList& KeyList(int kind) {
    return kind == 0 ? g_vInvoiceNoKey : kind == 1 ? g_vDueDateKey : g_vTermsKey;
}

WideList& ExclusionList(int kind) {
    return kind == 0 ? g_vInvoiceNoExclusionKey : kind == 1 ? g_vDueDateExclusionKey : g_vTermsNoExclusionKey;
}

std::wstring& CheckRule(int kind) {
    return kind == 0 ? g_InvoiceNoCheckRule : kind == 1 ? g_DueDateCheckRule : g_TermsCheckRule;
}

std::string SettingsPath() {
    return qv::paths::joinPath(qv::paths::resourceDir("billfields"), "InvoiceOCR.plist");
}

// "Invoice No, ,Inv" gives the two phrases "Invoice No" and "Inv": the middle piece is blank after
// trimming and is dropped. A phrase cannot itself contain a comma.
WideList SplitSetting(const std::wstring& value) {
    WideList phrases;
    for (const std::wstring& piece : oneCharacterSplit(L",", value)) {
        std::wstring phrase = TrimSpaces(piece);
        if (!phrase.empty()) phrases.push_back(std::move(phrase));
    }
    return phrases;
}

// Both failures return before any list is touched. Loading adds to what is there, so the caller
// clears first.
int LoadSetting() {
    const std::string path = SettingsPath();
    struct stat st {};
    // The separate check only gives an absent file its own log line; an unreadable one returns the
    // same code.
    if (::stat(path.c_str(), &st) != 0) {
        ErrorLog("LoadSetting", "InvoiceOCR.plist does not exist");
        return BILLFIELDS_ERR_NO_SETTINGS;
    }
    const auto plist = qv::plist::readFile(path);
    if (!plist || !plist->isDict()) {
        ErrorLog("LoadSetting", "Create dict Error");
        return BILLFIELDS_ERR_NO_SETTINGS;
    }
    for (int kind = 0; kind < 3; ++kind) {
        // A field absent from the file is no error: it ends up without phrases and with an empty
        // rule.
        const qv::plist::Value* field = plist->find(kFieldKeys[kind]);
        for (std::wstring& phrase : SplitSetting(StringSetting(field, "Key")))
            KeyList(kind).push_back(std::move(phrase));
        for (std::wstring& phrase : SplitSetting(StringSetting(field, "ExclusionKey")))
            ExclusionList(kind).push_back(std::move(phrase));
        // The rule is taken whole rather than split, because a comma can be part of an expression.
        CheckRule(kind) = StringSetting(field, "Rule");
    }
    const qv::plist::Value* mode = plist->findPath({"Common", "LogMode"});
    const auto logMode = mode != nullptr ? mode->asInteger() : std::nullopt;
    // Only an integer 1 turns the mode on; a missing or non-integer value leaves it off.
    g_LogMode = logMode && *logMode == 1;
    return BILLFIELDS_OK;
}

// The old string is freed first, so the field must be null or hold malloc memory. Records start
// zeroed, which makes the first call valid.
void SetField(wchar_t*& field, const std::wstring& value) {
    std::free(field);
    field = value.empty() ? nullptr : wstringToWchar(value);
}

} // namespace billfields

using namespace billfields;

extern "C" {

// Settings are cleared, loaded and checked, and the phrases are then sorted longest first:
// "Invoice No" with 10 characters is tried before "Invoice" with 7, and equal lengths keep the
// file's order. A failed load leaves the lists empty instead of restoring the earlier ones.
BILLFIELDS_EXPORT int initialize_InvoiceOCR(void) {
    try {
        ClearSettings();
        if (const int rc = LoadSetting(); rc != BILLFIELDS_OK) {
            ErrorLog("initialize_InvoiceOCR", "LoadSetting Failed.");
            return rc;
        }
        // One field with phrases is enough here, and one with a rule below; they need not be the
        // same field.
        if (g_vInvoiceNoKey.empty() && g_vDueDateKey.empty() && g_vTermsKey.empty()) {
            ErrorLog("initialize_InvoiceOCR", "InvoiceOCR.db:Not Key.");
            return BILLFIELDS_ERR_NO_KEY;
        }
        if (g_InvoiceNoCheckRule.empty() && g_DueDateCheckRule.empty() && g_TermsCheckRule.empty()) {
            ErrorLog("initialize_InvoiceOCR", "InvoiceOCR.db:Not Rule.");
            return BILLFIELDS_ERR_NO_RULE;
        }
        // The search relies on this order: the first phrase that matches a line wins.
        for (int kind = 0; kind < 3; ++kind)
            std::stable_sort(
                KeyList(kind).begin(), KeyList(kind).end(),
                [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
        return BILLFIELDS_OK;
    } catch (...) {
        // No exception may cross the C interface, so it becomes a return code.
        ErrorLog("initialize_InvoiceOCR", "initialize_InvoiceOCR Failed.");
        return BILLFIELDS_ERR_FAILED;
    }
}

// One pass over the page collects candidate lines for all three fields, then each field's step
// picks its value and fills its part of the record. The caller's pointer is written only on
// success.
BILLFIELDS_EXPORT int getInvoiceInfo(const _KELVAIMG* pKELVAIMG, const int32_t* nLanguage,
                                     int32_t nLanguageCount, int32_t nCountry, int32_t nDevice,
                                     const _OcrPageResults* pOcrPageResultLayout, int32_t nMode,
                                     _InvoiceInfo** ppInvoiceInfo) {
    // Declared outside the try block so that the handler can release a partly filled record.
    _InvoiceInfo* record = nullptr;
    try {
        // Logging comes before the null checks, so a refused call is logged too and ImageLog must
        // cope with a null image.
        ImageLog("getInvoiceInfo", pKELVAIMG);
        TraceLanguage("getInvoiceInfo", nLanguage, nLanguageCount, nDevice, nMode);
        if (pKELVAIMG == nullptr || pOcrPageResultLayout == nullptr || ppInvoiceInfo == nullptr) {
            ErrorLog("getInvoiceInfo", pKELVAIMG == nullptr ? "Param Error:pKELVAIMG = NULL."
                                       : pOcrPageResultLayout == nullptr
                                           ? "Param Error:pOcrPageResultLayout = NULL."
                                           : "Param Error:ppInvoiceInfo = NULL.");
            ErrorLog("getInvoiceInfo", "getInvoiceInfo Failed.");
            return BILLFIELDS_ERR_ARGUMENT;
        }
        g_nDpiX = pKELVAIMG->nXReso;
        g_nDpiY = pKELVAIMG->nYReso;
        // Zeroed memory already means "not found": null strings, zero dates and empty rectangles.
        // It also lets freeInvoiceInfo run at any later point.
        record = static_cast<_InvoiceInfo*>(std::calloc(1, sizeof(_InvoiceInfo)));
        if (record == nullptr) throw std::bad_alloc();
        CandidateList invoiceNo, dueDate, terms;
        // The candidates' line text still points into the page, so the page must stay alive until
        // the three steps below are done.
        getLineRectAndValueWithKey(*pOcrPageResultLayout, g_vInvoiceNoKey, g_vDueDateKey, g_vTermsKey,
                                   invoiceNo, dueDate, terms);
        getInvoiceNoWithKeyLine(std::move(invoiceNo), *pOcrPageResultLayout, record);
        getDueDateWithKeyLine(std::move(dueDate), nCountry, *pOcrPageResultLayout, record);
        getTermsWithKeyLine(std::move(terms), *pOcrPageResultLayout, record);
        *ppInvoiceInfo = record;
        return BILLFIELDS_OK;
    } catch (...) {
        if (record != nullptr) freeInvoiceInfo(record);
        ErrorLog("getInvoiceInfo", "getInvoiceInfo Failed.");
        return BILLFIELDS_ERR_FAILED;
    }
}

BILLFIELDS_EXPORT int getInvoiceInfoWithoutKey(const _OcrPageResults* page, int32_t nFieldKind,
                                               _InvoiceInfo** ppInvoiceInfo) {
    _InvoiceInfo* record = nullptr;
    try {
        if (page == nullptr || ppInvoiceInfo == nullptr) {
            ErrorLog("getInvoiceInfoWithoutKey", page == nullptr ? "Param Error:pOcrPageResultLayout = NULL."
                                                                 : "Param Error:ppInvoiceInfo = NULL.");
            ErrorLog("getInvoiceInfoWithoutKey", "getInvoiceInfoWithoutKey Failed.");
            return BILLFIELDS_ERR_ARGUMENT;
        }
        record = static_cast<_InvoiceInfo*>(std::calloc(1, sizeof(_InvoiceInfo)));
        if (record == nullptr) throw std::bad_alloc();
        // Any other kind still succeeds and hands out an empty record, which the caller must free
        // as well.
        if (nFieldKind == BILLFIELDS_KIND_TERMS) getTermsWithoutKey(*page, record);
        *ppInvoiceInfo = record;
        return BILLFIELDS_OK;
    } catch (...) {
        if (record != nullptr) freeInvoiceInfo(record);
        ErrorLog("getInvoiceInfoWithoutKey", "getInvoiceInfoWithoutKey Failed.");
        return BILLFIELDS_ERR_FAILED;
    }
}

// The strings are released before the record that holds their pointers. Null is accepted, and so
// are records with fields that were never set.
BILLFIELDS_EXPORT void freeInvoiceInfo(_InvoiceInfo* info) {
    if (info == nullptr) return;
    std::free(info->InvoiceNo);
    std::free(info->DueDateInfo.DueDate);
    std::free(info->Terms);
    std::free(info);
}

} // extern "C"
