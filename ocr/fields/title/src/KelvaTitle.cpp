// The library's flat interface: one process-wide extractor, the title request, the document-type
// request with its keyword checks, and the release of every result.
#include "ExtractTitle.h"
#include "Services.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <string>

namespace {

// The single extractor behind the whole flat interface, owned here: KelvaTitleInitialize creates
// it, KelvaTitleFinalize deletes it, and title, type and language requests answer -1 while it is
// null. Nothing here locks it, so callers must not overlap requests with initialisation or
// finalisation.
CExtractTitle* g_CExtractTitle = nullptr;

// Logs entry on construction and exit on destruction, so every return path of a function, early
// ones included, writes its closing line. Only the pointer to the name is kept, so the name must
// outlive the object; string literals do.
struct Trace {
    explicit Trace(const char* name) : m_name(name) { LogMsg((std::string("in  - ") + name).c_str()); }
    ~Trace() { LogMsg((std::string("out - ") + m_name).c_str()); }
    const char* m_name;
};

// Builds one CSV row that starts with an empty column. A null image gives zeros for its sizes, so
// the column count stays the same.
std::string imageTableLine(const _KELVAIMG* image, const ANALYZEIMAGETABLE& params) {
    std::string line = ",";
    line += std::to_string(image != nullptr ? image->nWidth : 0) + ",";
    line += std::to_string(image != nullptr ? image->nHeight : 0) + ",";
    line += std::to_string(image != nullptr ? image->nXReso : 0) + ",";
    // Walks thirteen consecutive doubles starting at intercept, so the field order of
    // ANALYZEIMAGETABLE is the column order. A value of 0.0529 is written as "0.052900".
    const double* weights = &params.intercept;
    for (int i = 0; i < 13; ++i) {
        char number[32];
        std::snprintf(number, sizeof(number), "%f", weights[i]);
        line += number;
        line += ",";
    }
    line += ",,,,,,\n";
    return line;
}

// The recognised-information text of the analysis tables, allocated to its exact size.
char* recognizedInformation(const std::map<std::string, std::string>& tables) {
    std::string text = "\n###KELVATITLE.DLL Recognized Infomation(start)###\n";
    // The map iterates in name order, so the sections come out sorted by table name, not in the
    // order they were filled.
    for (const auto& [name, csv] : tables)
        text += "###" + name + " (start)###\n" + csv + "###" + name + " (end)###\n";
    text += "###KELVATITLE.DLL Recognized Infomation (end)###\n";
    // The buffer comes from malloc with one extra byte for the terminating zero; null means memory
    // ran out, and the caller has to handle it.
    auto* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out != nullptr) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// Makes the entry of the given type the first of the five and shifts those before it down by one:
// types A, B, C, D, E with C chosen become C, A, B, D, E. The table stays untouched when the type
// already leads or does not occur.
void moveToFront(KELVADOCTYPENTRY* table, int type) {
    if (table[0].type == type) return;
    int found = -1;
    for (int i = 0; i < 5; ++i)
        if (table[i].type == type) {
            found = i;
            break;
        }
    if (found < 0) return;
    const KELVADOCTYPENTRY entry = table[found];
    for (int i = found; i > 0; --i)
        table[i] = table[i - 1];
    table[0] = entry;
    // A promoted entry gets the fixed score 60 instead of its computed one, so scores need not
    // descend after a promotion. The marker then moves to the first entry alone.
    table[0].score = 60;
    for (int i = 0; i < 5; ++i)
        table[i].marker = i == 0 ? 1 : 0;
}

} // namespace

extern "C" {

KELVATITLE_EXPORT int KelvaTitleInitialize(void) {
    Trace trace("KelvaTitleInitialize");
    // The ini path and the mode are set before the extractor is constructed and initialised.
    setIniPath(g_szINIPath);
    setModeFromIni();
    auto* extractor = new (std::nothrow) CExtractTitle();
    if (extractor == nullptr) return -1;
    // A second initialisation replaces the extractor; the one it replaces is released, not leaked.
    delete g_CExtractTitle;
    // The new extractor stays installed whatever initialize returns, so a non-zero answer still
    // leaves one to finalise or replace.
    g_CExtractTitle = extractor;
    return g_CExtractTitle->initialize();
}

KELVATITLE_EXPORT int KelvaTitleFinalize(void) {
    Trace trace("KelvaTitleFinalize");
    if (g_CExtractTitle == nullptr) return 0;
    // When finalize fails the extractor is kept, so the call can be repeated; without an extractor
    // the answer is 0.
    if (g_CExtractTitle->finalize() != 0) return -1;
    delete g_CExtractTitle;
    g_CExtractTitle = nullptr;
    return 0;
}

KELVATITLE_EXPORT int KelvaTitleSetLanguage(int32_t languageId, int32_t languageIndex) {
    Trace trace("KelvaTitleSetLanguage");
    if (g_CExtractTitle == nullptr) return -1;
    // The global language is set before the extractor's own, because the code page helpers read
    // g_wLangID. It keeps the new value even when setLanguage fails.
    g_wLangID = languageId;
    __setlocale(languageId);
    LogMsg("in  - setLanguage");
    const int rc = g_CExtractTitle->setLanguage(languageId, languageIndex);
    LogMsg("out - setLanguage");
    if (rc != 0) {
        LogMsg("err - setLanguage");
        return rc;
    }
    return 0;
}

KELVATITLE_EXPORT int KelvaTitleGetTitle(_OcrPageResults* ocrPage, _KELVAIMG* image,
                                         KELVATITLERES* titleResult) {
    Trace trace("KelvaTitleGetTitle");
    // Clearing comes before every check, so a failed call still leaves a result that holds no
    // stray pointers. It also overwrites pointers of an earlier result, which must therefore be
    // released before the structure is reused.
    if (titleResult != nullptr) std::memset(titleResult, 0, sizeof(*titleResult));
    if (g_CExtractTitle == nullptr || titleResult == nullptr) return -1;
    ANALYZEIMAGETABLE params{};
    LogMsg("in  - getExtractionParams");
    g_CExtractTitle->getExtractionParams(&params);
    LogMsg("out - getExtractionParams");
    std::map<std::string, std::string> tables;
    int rc = 0;
    // A page without blocks is no error: extraction is skipped, rc stays 0 and the result carries
    // only the recognised-information text.
    if (ocrPage != nullptr && ocrPage->blockCount > 0 && ocrPage->arrayBlockResults != nullptr) {
        LogMsg("in  - extractTitle");
        try {
            // Any non-zero answer becomes -1, and standard exceptions are caught here so that they
            // do not cross the C interface.
            rc = g_CExtractTitle->extractTitle(ocrPage, image, titleResult, &tables, &params) == 0 ? 0 : -1;
        } catch (const std::exception&) {
            rc = -1;
        }
        LogMsg("out - extractTitle");
    } else {
        LogMsg("Info - Skip Title(OCR result empty)");
    }
    tables["AnalyzeImageTable.csv"] = imageTableLine(image, params);
    // The text is attached even when extraction failed, so a result returned with -1 can still own
    // memory and needs releasing. Only when this allocation fails is the result released here.
    titleResult->pRecognizedInfo = recognizedInformation(tables);
    if (titleResult->pRecognizedInfo == nullptr) {
        FreeTitleResult(titleResult);
        return -1;
    }
    if (rc != 0) {
        LogMsg("err - KelvaTitleGetTitle");
        return -1;
    }
    for (int i = 0; i < 3; ++i) {
        const _ItemLineResults* candidate = titleResult->titleCandidates[i];
        if (candidate == nullptr || candidate->pstrTitle == nullptr) continue;
        const std::string text = wideToUtf8(candidate->pstrTitle);
        // The limit counts UTF-8 bytes, and longer titles are skipped rather than cut: 99
        // characters of three bytes make 297 and are logged, 100 make 300 and are not.
        if (text.size() <= 298) LogMsg(text.c_str());
    }
    return 0;
}

KELVATITLE_EXPORT int KelvaTitleDelResult(KELVATITLERES* titleResult) {
    Trace trace("KelvaTitleDelResult");
    // Without an extractor nothing is released, so results have to be handed back before
    // KelvaTitleFinalize.
    if (g_CExtractTitle == nullptr) return -1;
    FreeTitleResult(titleResult);
    return 0;
}

KELVATITLE_EXPORT int KelvaTitleGetDoctyp_DoubleSide(_OcrPageResults* frontOcr, _OcrPageResults* backOcr,
                                                     _KELVAIMG* frontImage, _KELVAIMG* backImage,
                                                     KELVAIMGINFO* frontInfo, KELVAIMGINFO* backInfo,
                                                     KELVADOCTYPPRM* parameters, KELVADOCTYPRES* docResult,
                                                     uint8_t keywordCheck) {
    (void)backOcr;
    Trace trace("KelvaTitleGetDoctyp_DoubleSide");
    // Cleared ahead of the first possible failure, so KelvaTitleDelDoctypResult can be called
    // after any outcome.
    if (docResult != nullptr) docResult->auxiliary = nullptr;
    if (g_CExtractTitle == nullptr) return -1;
    KELVADOCTYPENTRY entries[5] = {};
    // Scoring fills five local entries whatever room the caller offers, so the keyword step can
    // reorder the full list. The caller's entries and flag are written only on success.
    KELVADOCTYPRES local{5, 0, entries, nullptr, 0, 0};
    int direction = -1, flag = 0;
    int type;
    LogMsg("in  - calcScoreDocTyp");
    try {
        type = g_CExtractTitle->calcScoreDocTyp(frontImage, backImage, frontInfo, backInfo, parameters,
                                                &local, &direction);
    } catch (const std::exception&) {
        LogMsg("err - KelvaTitleGetDoctyp_DoubleSide");
        return -1;
    }
    LogMsg("out - calcScoreDocTyp");
    if (type < 0) {
        LogMsg("err - KelvaTitleGetDoctyp_DoubleSide");
        return -1;
    }
    if (type == 4) type = KELVA_DOCTYPE_OTHER;
    if (keywordCheck != 0) {
        if (frontOcr == nullptr || frontOcr->blockCount == 0) {
            LogMsg("Info - Skip Keyword(OCR result empty)");
        } else {
            bool keyword = false, expressions = false;
            if (type == KELVA_DOCTYPE_RECEIPT) {
                // A page scored as a receipt gets the keyword pass only at business card size;
                // otherwise neither pass runs and the type stands.
                keyword = isBusinessCardSize(frontImage) == 1;
            } else {
                // Other types need the title extraction to have run on the page. Its temporary
                // result is released at once and only the return code is used; a failure ends the
                // request.
                if (frontOcr->extraData == nullptr) {
                    KELVATITLERES temporary{};
                    const int rc = KelvaTitleGetTitle(frontOcr, frontImage, &temporary);
                    FreeTitleResult(&temporary);
                    if (rc != 0) {
                        LogMsg("err - KelvaTitleGetTitle in KelvaTitleGetDoctyp_DoubleSide");
                        return -1;
                    }
                }
                if (type == KELVA_DOCTYPE_CARD && frontImage != nullptr) {
                    const int w = frontImage->nWidth, h = frontImage->nHeight;
                    // An upright card is refused the keyword pass by direction 1, a wide one by
                    // direction 2: 600 by 1000 with direction 1 goes to the expressions instead. A
                    // square card, or a direction still at -1, always passes.
                    keyword = (h >= w && direction != 1) || (h <= w && direction != 2);
                }
                expressions = !keyword;
            }
            if (keyword) {
                int answer;
                LogMsg("in  - extractDoctypKeyword");
                try {
                    answer = g_CExtractTitle->extractDoctypKeyword(frontOcr);
                } catch (const std::exception&) {
                    LogMsg("err - KelvaTitleGetDoctyp_DoubleSide");
                    return -1;
                }
                if (answer < 0) {
                    LogMsg("err - KelvaTitleGetDoctyp_DoubleSide");
                    return -1;
                }
                if (answer == 1) type = KELVA_DOCTYPE_RECEIPT;
                // The expressions follow the keyword pass only while the type is not a receipt, so
                // a receipt found by keywords is final.
                expressions = type != KELVA_DOCTYPE_RECEIPT;
            }
            if (expressions) {
                int answer;
                try {
                    answer = g_CExtractTitle->extractDoctypKeywordRecipt(frontOcr, type);
                } catch (const std::exception&) {
                    answer = -1;
                }
                if (answer < 0) {
                    LogMsg("err - extractDoctypKeywordRecipt in KelvaTitleGetDoctyp_DoubleSide");
                    return -1;
                }
                // Answers 1 and 2 are themselves the new type and raise the keyword flag; any
                // other non-negative answer keeps the type and leaves the flag at 0.
                if (answer == 1 || answer == 2) {
                    type = answer;
                    flag = 1;
                }
            }
            // Runs even when no pass changed the type, so that the list leads with the returned
            // type whenever it contains it.
            moveToFront(entries, type);
        }
    }
    if (docResult != nullptr) {
        // The caller's capacity is clamped to 0 to 5: -1 copies nothing, 3 copies three entries, 8
        // copies five.
        const int n = std::min(std::max(docResult->capacity, 0), 5);
        if (docResult->entries != nullptr)
            for (int i = 0; i < n; ++i)
                docResult->entries[i] = entries[i];
        docResult->keywordFlag = flag;
    }
    return type;
}

KELVATITLE_EXPORT int KelvaTitleGetDoctyp(_OcrPageResults* ocrPage, _KELVAIMG* image,
                                          KELVADOCTYPPRM* parameters, KELVADOCTYPRES* docResult) {
    Trace trace("KelvaTitleGetDoctyp");
    // The single-sided form passes no back side and always asks for the keyword check.
    KELVAIMGINFO info{-1, {0, 0}};
    return KelvaTitleGetDoctyp_DoubleSide(ocrPage, nullptr, image, nullptr, &info, nullptr, parameters,
                                          docResult, 1);
}

KELVATITLE_EXPORT int KelvaTitleDelDoctypResult(KELVADOCTYPRES* docResult) {
    LogMsg("in  - KelvaTitleDelDoctypResult");
    if (docResult != nullptr) {
        // Only the auxiliary block is released, and it must come from malloc; the entries array
        // stays with the caller. No extractor is needed.
        std::free(docResult->auxiliary);
        docResult->auxiliary = nullptr;
    }
    LogMsg("out  - KelvaTitleDelDoctypResult");
    return 0;
}

KELVATITLE_EXPORT int KelvaTitleDelOCRResult(_OcrPageResults* ocrPage) {
    Trace trace("KelvaTitleDelOCRResult");
    if (ocrPage == nullptr || ocrPage->extraData == nullptr) return 0;
    auto* title = static_cast<KELVATITLERES*>(ocrPage->extraData);
    // The contents go first, then the structure itself, which must be a malloc block. Clearing
    // extraData afterwards makes a second call harmless.
    FreeTitleResult(title);
    std::free(title);
    ocrPage->extraData = nullptr;
    return 0;
}

KELVATITLE_EXPORT int extractImageTitle(_KELVAIMG* image, _OcrPageResults* ocrPage) {
    Trace trace("extractImageTitle");
    if (image == nullptr) {
        LogMsg("err - NoImage in extractImageTitle");
        return -1;
    }
    // An empty page answers 1, distinct from 0 for done and -1 for failure. A page that already
    // has extraData answers 0 without a second extraction.
    if (ocrPage == nullptr || ocrPage->blockCount == 0) return 1;
    if (ocrPage->extraData != nullptr) return 0;
    KELVATITLERES temporary{};
    const int rc = KelvaTitleGetTitle(ocrPage, image, &temporary);
    FreeTitleResult(&temporary);
    if (rc != 0) {
        LogMsg("err - KelvaTitleGetTitle in extractImageTitle");
        return -1;
    }
    return 0;
}

KELVATITLE_EXPORT int cloneTitleResult(KELVATITLERES* /*destination*/, const KELVATITLERES* /*source*/) {
    Trace trace("cloneTitleResult");
    return 0;
}

} // extern "C"

int CExtractTitle::matchingDocLangAndOCR(_KELVAIMG* /*image*/) {
    return 0;
}
