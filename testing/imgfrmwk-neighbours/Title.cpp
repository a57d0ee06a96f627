/*
 * Supplies fixed title and date candidates, and a document type taken from the environment.
 * KelvaTitleGetTitle first clears the result, so unused slots are null, and KelvaTitleDelResult
 * relies on that when it walks both arrays and frees what it finds. Neither the recognised page
 * nor the image is read.
 */
#include "StubCore.h"

#include "kelvatitle/KelvaTitle.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>

namespace {

_ItemLineResults* line(const wchar_t* text, _OcrRect rect, int score) {
    auto* l = static_cast<_ItemLineResults*>(std::calloc(1, sizeof(_ItemLineResults)));
    l->line.rect = rect;
    // The same score serves both uses, so one helper builds titles and dates.
    l->titleScore = l->dateScore = score;
    // A date candidate passes null and keeps a null pstrTitle.
    if (text != nullptr) {
        l->pstrTitle = static_cast<wchar_t*>(std::calloc(std::wcslen(text) + 1, sizeof(wchar_t)));
        std::wcscpy(l->pstrTitle, text);
    }
    return l;
}

} // namespace

extern "C" {
QVSTUB_EXPORT int KelvaTitleInitialize(void) {
    return QvStubCall("KelvaTitleInitialize", -1);
}
QVSTUB_EXPORT int KelvaTitleFinalize(void) {
    return QvStubCall("KelvaTitleFinalize", 0);
}
QVSTUB_EXPORT int KelvaTitleSetLanguage(int32_t language, int32_t) {
    QvStubRecordValue("titleLanguage", language);
    return QvStubCall("KelvaTitleSetLanguage", -1);
}
// Two title candidates ("Quarterly report", "Draft") with one date on the first. The stand-in owns its
// candidates directly (the library keeps them in its item lines).
QVSTUB_EXPORT int KelvaTitleGetTitle(_OcrPageResults*, KELVAIMG*, KELVATITLERES* title) {
    // On failure the caller's result is not cleared, so it still holds whatever it had.
    if (int rc = QvStubCall("KelvaTitleGetTitle", -1)) return rc;
    if (title == nullptr) return -1;
    *title = KELVATITLERES{};
    // The first title contains a tab, not a space, between its words.
    const wchar_t* texts[2] = {L"Quarterly\treport", L"Draft"};
    for (int i = 0; i < 2; ++i)
        title->titleCandidates[i] = line(texts[i], _OcrRect{100 * (i + 1), 50, 400, 90}, 90 - i);
    // Scores 70, below the titles' 90 and 89.
    _ItemLineResults* d = line(nullptr, _OcrRect{10, 20, 30, 40}, 70);
    d->year = 2026, d->month = 12, d->day = 19;
    title->dateCandidates[0] = d;
    return 0;
}
QVSTUB_EXPORT int KelvaTitleDelResult(KELVATITLERES* title) {
    // The candidates are freed even when this entry is named as failing.
    QvStubCall("KelvaTitleDelResult", -1);
    if (title == nullptr) return 0;
    // Taken by reference so that the slot itself becomes null, and a second delete finds nothing
    // to free.
    for (_ItemLineResults*& t : title->titleCandidates) {
        // Only this access needs the test, as free accepts null.
        if (t != nullptr) std::free(t->pstrTitle);
        std::free(t);
        t = nullptr;
    }
    for (_ItemLineResults*& d : title->dateCandidates) {
        if (d != nullptr) std::free(d->pstrTitle);
        std::free(d);
        d = nullptr;
    }
    return 0;
}
// The document type of $QV_STUB_DOCTYPE (1 receipt, 2 card, 3 photo), else 0.
QVSTUB_EXPORT int KelvaTitleGetDoctyp_DoubleSide(_OcrPageResults*, _OcrPageResults*, KELVAIMG*, KELVAIMG*,
                                                 KELVAIMGINFO*, KELVAIMGINFO*, KELVADOCTYPPRM*,
                                                 KELVADOCTYPRES*, uint8_t) {
    if (int rc = QvStubCall("KelvaTitleGetDoctyp_DoubleSide", -1)) return rc;
    const char* type = std::getenv("QV_STUB_DOCTYPE");
    // atoi turns text that does not start with a number into 0, the same answer as an unset
    // variable. The result structure is not filled.
    return type != nullptr ? std::atoi(type) : 0;
}
QVSTUB_EXPORT int KelvaTitleDelDoctypResult(KELVADOCTYPRES*) {
    return QvStubCall("KelvaTitleDelDoctypResult", 0);
}
}
