#include "StubCore.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>

struct KELVAIMG;

namespace {
struct TitleCandidate {
    int32_t left, up, right, down;
    int32_t score;
    wchar_t* text;
};
struct DateCandidate {
    int32_t left, up, right, down;
    int32_t score;
    int32_t year, month, day;
};
struct TitleResult {
    TitleCandidate* titles[10];
    DateCandidate* dates[10];
};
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
// Two title candidates ("Quarterly report", "Draft") with one date on the first.
QVSTUB_EXPORT int KelvaTitleGetTitle(void*, KELVAIMG*, TitleResult* title) {
    if (int rc = QvStubCall("KelvaTitleGetTitle", -1)) return rc;
    if (title == nullptr) return -1;
    *title = TitleResult{};
    const wchar_t* texts[2] = {L"Quarterly\treport", L"Draft"};
    for (int i = 0; i < 2; ++i) {
        auto* t = static_cast<TitleCandidate*>(std::calloc(1, sizeof(TitleCandidate)));
        t->left = 100 * (i + 1), t->up = 50, t->right = 400, t->down = 90, t->score = 90 - i;
        t->text = static_cast<wchar_t*>(std::calloc(std::wcslen(texts[i]) + 1, sizeof(wchar_t)));
        std::wcscpy(t->text, texts[i]);
        title->titles[i] = t;
    }
    auto* d = static_cast<DateCandidate*>(std::calloc(1, sizeof(DateCandidate)));
    *d = DateCandidate{10, 20, 30, 40, 70, 2026, 12, 19};
    title->dates[0] = d;
    return 0;
}
QVSTUB_EXPORT int KelvaTitleDelResult(TitleResult* title) {
    QvStubCall("KelvaTitleDelResult", -1);
    if (title == nullptr) return 0;
    for (TitleCandidate*& t : title->titles) {
        if (t != nullptr) std::free(t->text);
        std::free(t);
        t = nullptr;
    }
    for (DateCandidate*& d : title->dates) {
        std::free(d);
        d = nullptr;
    }
    return 0;
}
// The document type of $QV_STUB_DOCTYPE (1 receipt, 2 card, 3 photo), else 0.
QVSTUB_EXPORT int KelvaTitleGetDoctyp_DoubleSide(void*, void*, KELVAIMG*, KELVAIMG*, int32_t*, int32_t*,
                                                 void*, void*, uint8_t) {
    if (int rc = QvStubCall("KelvaTitleGetDoctyp_DoubleSide", -1)) return rc;
    const char* type = std::getenv("QV_STUB_DOCTYPE");
    return type != nullptr ? std::atoi(type) : 0;
}
QVSTUB_EXPORT int KelvaTitleDelDoctypResult(void*) {
    return QvStubCall("KelvaTitleDelDoctypResult", 0);
}
}
