// Title, card and receipt extraction and their files, the document-type judgement, the receipt layout
// and the working image of the recognitions.
#include "Pipeline.h"
#include "PipelineNeighbours.h"

#include "Crop.h"
#include "ImageLibs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace qvfw {
namespace {

// Both limits count wide characters, not bytes: 207 for each text written to a file, 199 for each
// title copied into the record, whose buffers need one more place for the terminator.
constexpr size_t kFieldChars = 207;
constexpr size_t kTitleChars = 199;

// Takes each wide character as one code point and appends its UTF-8 bytes, stopping at the
// terminator or after `limit` characters. Null text appends nothing. U+3042, for example, takes
// the three-byte branch and becomes E3 81 82.
void AppendUtf8(std::string& out, const wchar_t* text, size_t limit) {
    for (size_t i = 0; text != nullptr && text[i] != 0 && i < limit; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        // Surrogates and values above U+10FFFF have no valid UTF-8 form, so they become U+FFFD and
        // the file stays valid UTF-8. The unsigned cast sends negative values here too.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

// Writes the whole text to path through a temporary file beside it and a rename; false on failure
// (the temporary file is removed and an existing file at path stays as it was).
bool WriteWhole(const char* path, const std::string& text) {
    if (path == nullptr || *path == 0) return false;
    // The temporary file lies in the target's directory because a rename cannot cross file
    // systems. mkstemp fills in the X's in place, so it needs the string's own writable buffer.
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = true;
    // A write may take only part of the text, so the loop goes on from `done`. An interrupted call
    // is repeated from the same place, and a write of zero bytes counts as failure so the loop
    // cannot spin.
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    // `&& ok` stands last in these two lines so that the sync and the close run even after a
    // failed write; otherwise the descriptor would leak. The sync comes before the rename so that
    // the new name does not appear ahead of its contents.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Builds the first line shared by the three files; kind is 0 for titles and 1 for card or receipt
// fields. Kind 1, language 8, 2480 by 3508 at 300 dpi gives 0, 1, 8, 2480, 3508, 300 between tabs.
// Five numbers of at most 11 characters fit the buffer.
std::string Header(int kind, int32_t language, int32_t width, int32_t height, int32_t resolution) {
    char line[96];
    std::snprintf(line, sizeof line, "0\t%d\t%d\t%d\t%d\t%d\n", kind, language, width, height, resolution);
    return line;
}

// Writes the header and then one line with a column for each type from 1 to fieldCount, empty
// where no item has that type. With three columns, the items (3, "A"), (1, "B"), (3, "C") give
// "B", an empty column and "A". Without items the file holds the header alone.
int32_t SaveFields(int fieldCount, int32_t width, int32_t height, int32_t resolution, int32_t language,
                   int32_t itemCount, const QvFieldItem* items, const char* path) {
    std::string text = Header(1, language, width, height, resolution);
    if (itemCount > 0 && items != nullptr) {
        std::vector<std::string> fields(size_t(fieldCount) + 1);
        std::vector<bool> set(size_t(fieldCount) + 1, false);
        for (int32_t i = 0; i < itemCount; ++i) {
            const QvFieldItem& item = items[i];
            // The range test must come before `set` is indexed. The first item with text wins its
            // column; an empty one does not claim it, so a later item of the same type can still
            // fill it.
            if (item.nType < 1 || item.nType > fieldCount || item.pText == nullptr || item.pText[0] == 0 ||
                set[size_t(item.nType)])
                continue;
            AppendUtf8(fields[size_t(item.nType)], item.pText, kFieldChars);
            set[size_t(item.nType)] = true;
        }
        // Tabs go between columns only, so the position alone tells the type and empty columns
        // must still be written.
        for (int f = 1; f <= fieldCount; ++f) {
            if (f > 1) text += '\t';
            text += fields[size_t(f)];
        }
    }
    return WriteWhole(path, text) ? 0 : kQvErrResultFile;
}

// The block is zero-filled, so a text copied into all but its last place is already terminated. It
// is released with free.
wchar_t* NewWide(size_t chars) {
    return static_cast<wchar_t*>(std::calloc(chars, sizeof(wchar_t)));
}

// Makes the wrapper's card or receipt items of the first block into the record's field items.
int32_t TakeItems(const _OcrPageResults& results, bool card, QcImgProcRes* res) {
    // A page without blocks is a success and leaves the record as it was.
    if (results.blockCount == 0 || results.arrayBlockResults == nullptr) return 0;
    const _OcrBlockResults& block = results.arrayBlockResults[0];
    const int32_t n = std::max(block.lineCount, 0);
    // Zero-filled, so the text pointers of items not yet reached are null if a later copy fails.
    QvFieldItem* items =
        n > 0 ? static_cast<QvFieldItem*>(std::calloc(size_t(n), sizeof(QvFieldItem))) : nullptr;
    // Checked before the record is touched, so the count never promises items that were not
    // allocated.
    if (n > 0 && items == nullptr) return kQvErrKelvaMemory;
    (card ? res->nCardItemCount : res->nReceiptItemCount) = n;
    (card ? res->pCardItems : res->pReceiptItems) = items;
    // The record already holds the array here. If a copy fails midway, the texts made so far stay
    // reachable through the record.
    for (int32_t i = 0; i < n; ++i) {
        _OcrLineResults& line = block.arrayLineResults[i];
        // The copy also cleans the recognised line in place, so the results that FieldExtraction
        // saves afterwards carry the cleaned text.
        if (int32_t err = CopyOCRText(line.text, &items[i].pText)) return err;
        items[i].nFixed = 16;
        items[i].nType =
            card ? ConvertCardTypeRAVODAtoIF(line.type) : ConvertReceiptTypeRAVODAtoIF(line.type);
    }
    return 0;
}

// Common path of cards and receipts: sets the language, prepares a working image, runs the
// recognition, moves the items into the record, saves the raw results if a path is given, and
// releases them. For a receipt, `res->nReceiptType` must be set beforehand, since it is passed on
// as the layout.
int32_t FieldExtraction(QVIMG* image, ImageDescriptionExHandle desc, const LangAllSettings* settings,
                        QcImgProcRes* res, const char* path, bool card) {
    const char* fn = card ? "ExtnXferQvImgGetTitleForCard" : "ExtnXferQvImgGetTitleForReceipt";
    if (image == nullptr || desc == nullptr || *desc == nullptr || settings == nullptr || res == nullptr) {
        QVFW_LOG(fn, kQvSvcErrParam, "Invalid Parameter");
        return kQvSvcErrParam;
    }
    const LangSetting& kind = settings->kinds[card ? kLangCard : kLangReceipt];
    int32_t err = wrpSetLanguage(kind.count, kind.list, 0);
    // A failed language setting is tried once more, and only the second outcome counts.
    if (err != 0) err = wrpSetLanguage(kind.count, kind.list, 0);
    if (err != 0) {
        QVFW_LOG(fn, uint32_t(err), "wrpSetLanguage failed");
        return kQvErrTitle;
    }
    if (!card && wrpSetCountry(kind.countryCount, kind.countries) != 0) {
        QVFW_LOG(fn, kQvErrTitle, "wrpSetCountry failed");
        return kQvErrTitle;
    }
    QVIMG* work = image;
    const uint8_t model = globalParams().ucHardWareType;
    // Models 100 and 101 are read from the page itself. The others are read from a sharpened sRGB
    // copy, with the gamma table applied for cards only, so the caller's page keeps its pixels.
    if (model != 100 && model != 101 && !MakeSRGBAnotherBuffer(image, &work, desc, card, true)) {
        QVFW_LOG(fn, kQvErrTitle, "MakeSRGBAnotherBuffer failed");
        return kQvErrTitle;
    }
    KELVAIMG view{};
    QVIMG2KELVAIMG(work, desc, &view);
    _OcrPageResults results{};
    err = card ? wrpGetCardInfo(&view, 0, &results, 1)
               : wrpGetReceiptInfo(&view, 0, res->nReceiptType, &results, 1);
    int32_t result = 0;
    if (err != 0) {
        QVFW_LOG(fn, uint32_t(err), card ? "wrpGetCardInfo failed" : "wrpGetReceiptInfo failed");
        result = kQvErrTitle;
    } else {
        result = TakeItems(results, card, res);
        if (result == kQvErrKelvaMemory) QVFW_LOG(fn, kQvErrKelvaMemory, "malloc failed");
        // Saving comes after the items are taken, so a failed write reports an error while the
        // record keeps its items. A null or empty path skips the file.
        if (result == 0 && path != nullptr && *path != 0 && SaveOCRResultFile(&results, path) != 0)
            result = kQvErrResultFile;
    }
    // The results are released after a failed recognition too. A failure here is reported only
    // when nothing failed earlier, so the first error is kept.
    if (wrpDelResLayout(&results) != 0 && result == 0) result = kQvErrTitle;
    // Only the private copy is disposed; the page still belongs to the caller.
    if (work != image) DisposeQVIMG(work);
    return result;
}

} // namespace

// A null or empty meta path gives an empty path, which WriteWhole refuses.
std::string CardFilePath(const char* metaPath) {
    std::string path = metaPath != nullptr ? metaPath : "";
    if (!path.empty()) path.back() = '_';
    return path;
}

// Writes one line per title candidate, at most ten, ending at the first null one. The columns are
// rank from 1, title score, date score, text, year, month, day, title rectangle and date
// rectangle. The text is not filtered here, so its tabs and line breaks must already be gone, as
// ExtnXferQvImgGetTitle ensures.
int32_t SaveDocumentTitleInfo(int32_t width, int32_t height, int32_t resolution, int32_t language,
                              int32_t recognitionResolution, const KELVATITLERES* title, const char* path) {
    std::string text = Header(0, language, width, height, resolution);
    // Brings rectangles from the recognition's resolution to that of the page. At 300 dpi with
    // recognition at 200 the factor is 1.5, and a left edge of 101 becomes 151, cut from 151.5. A
    // recognition resolution of 0 means no scaling and avoids dividing by zero.
    const double f = recognitionResolution == resolution || recognitionResolution == 0
                         ? 1.0
                         : double(resolution) / recognitionResolution;
    auto scaled = [f](int32_t v) { return int32_t(v * f); };
    for (int i = 0; title != nullptr && i < 10; ++i) {
        const _ItemLineResults* t = title->titleCandidates[i];
        if (t == nullptr) break;
        const _ItemLineResults* d = title->dateCandidates[i];
        // Stands in for a missing date, so the line keeps its full number of columns with zeros in
        // the date's places.
        const _ItemLineResults none{};
        if (d == nullptr) d = &none;
        char buf[256];
        std::snprintf(buf, sizeof buf, "%d\t%d\t%d\t", i + 1, t->titleScore, d->dateScore);
        text += buf;
        AppendUtf8(text, t->pstrTitle, kFieldChars);
        const _OcrRect& tr = t->line.rect;
        const _OcrRect& dr = d->line.rect;
        std::snprintf(buf, sizeof buf, "\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", d->year, d->month,
                      d->day, scaled(tr.left), scaled(tr.top), scaled(tr.right), scaled(tr.bottom),
                      scaled(dr.left), scaled(dr.top), scaled(dr.right), scaled(dr.bottom));
        text += buf;
    }
    return WriteWhole(path, text) ? 0 : kQvErrResultFile;
}

// Card files have 23 columns. A null record still writes a file, with the header alone.
int32_t SaveCardMetaInfo(int32_t width, int32_t height, int32_t resolution, int32_t language,
                         const QcImgProcRes* res, const char* path) {
    return SaveFields(23, width, height, resolution, language, res != nullptr ? res->nCardItemCount : 0,
                      res != nullptr ? res->pCardItems : nullptr, path);
}

// Receipt files have 24 columns and treat a null record as the card files do.
int32_t SaveReceiptMetaInfo(int32_t width, int32_t height, int32_t resolution, int32_t language,
                            const QcImgProcRes* res, const char* path) {
    return SaveFields(24, width, height, resolution, language, res != nullptr ? res->nReceiptItemCount : 0,
                      res != nullptr ? res->pReceiptItems : nullptr, path);
}

// Tabs and line breaks separate columns and lines in the result files, so each becomes a space.
// The text keeps its length and null is accepted.
void DeleteTABandRETURN(wchar_t* text) {
    for (; text != nullptr && *text != 0; ++text)
        if (*text == L'\t' || *text == L'\n' || *text == L'\r') *text = L' ';
}

// Cleans the source text itself and then hands out a copy that the caller owns. Null text gives an
// empty string rather than null; when memory runs out, `*out` is left unchanged.
int32_t CopyOCRText(wchar_t* text, wchar_t** out) {
    DeleteTABandRETURN(text);
    const size_t n = text != nullptr ? std::wcslen(text) : 0;
    wchar_t* copy = NewWide(n + 1);
    if (copy == nullptr) {
        QVFW_LOG("CopyOCRText", 0x80000002u, "malloc failed");
        return int32_t(0x80000002u);
    }
    if (n > 0) std::wmemcpy(copy, text, n);
    *out = copy;
    return 0;
}

// Kind -1 asks whether any of document, card, receipt or photo has the switch on, leaving the
// automatic settings out. Kinds 0 to 4 ask for one entry, 4 being the automatic one; any other
// kind gives false.
bool DocTypeEScanCheck(const QVSVC_IMAGE_PARAMS_ALL* p, int32_t kind) {
    if (p == nullptr) return false;
    const QVSVC_CFG_KIND* kinds[5] = {&p->stCfgDocument, &p->stCfgCard, &p->stCfgReceipt, &p->stCfgPhoto,
                                      &p->stCfgAuto};
    if (kind == -1) {
        for (int k = 0; k < 4; ++k)
            if (kinds[k]->bEscan == 1) return true;
        return false;
    }
    return kind >= 0 && kind <= 4 && kinds[kind]->bEscan == 1;
}

// Copies the page, converts the copy to sRGB and then applies gamma and sharpening as asked. A
// failing step disposes the copy and leaves `*copyOut` null; on success the caller must dispose
// it.
bool MakeSRGBAnotherBuffer(QVIMG* image, QVIMG** copyOut, ImageDescriptionExHandle desc, bool gamma,
                           bool sharpen) {
    static constexpr const char* kFn = "MakeSRGBAnotherBuffer";
    *copyOut = nullptr;
    QVIMG* copy = CopyQVIMG(image);
    if (copy == nullptr) {
        QVFW_LOG(kFn, kQvErrKelvaMemory, "malloc failed");
        return false;
    }
    if (ExtnXferQvImgConvertTosRGB(copy, desc) != 0) {
        QVFW_LOG(kFn, 0, "ExtnXferQvImgConvertTosRGB failed");
        DisposeQVIMG(copy);
        return false;
    }
    if (gamma && GammaConvert(copy, globalParams().pBizGammaLUT) != 0) {
        QVFW_LOG(kFn, kQvErrKelvaMemory, "GammaConvert failed");
        DisposeQVIMG(copy);
        return false;
    }
    const int32_t hRes = desc != nullptr && *desc != nullptr ? (*desc)->hRes : 0;
    // Setting 1 sharpens at every resolution, 0 only up to 599 dpi, and other values not at all.
    // With 0, a 300-dpi page is sharpened and a 600-dpi page is not.
    if (sharpen && (g_u8USMParam == 1 || (g_u8USMParam == 0 && hRes <= 599))) {
        static constexpr int32_t kBySeries[9] = {150, 150, 150, 150, 100, 100, 50, 100, 100};
        const uint8_t series = state().series;
        // The bound check protects the nine-entry table: series 6 gets 50, while series 9 and
        // above fall back to 150.
        const USMOptions options{0, series < 9 ? kBySeries[series] : 150};
        if (QvSvcDoUSM2_Dazu(copy, desc, nullptr, g_bSharpness, &options) != 0) {
            QVFW_LOG(kFn, 0, "Unsharp failed");
            DisposeQVIMG(copy);
            return false;
        }
    }
    *copyOut = copy;
    return true;
}

// The entry is weakly bound, so its address is tested before the call; without it the answer is
// -1.
int32_t TitleDelResult(KELVATITLERES* title) {
    return &KelvaTitleDelResult != nullptr ? KelvaTitleDelResult(title) : -1;
}

// Extracts titles and dates from an existing layout, then copies the best into the record. On a
// full pass `title` keeps its candidates and the caller releases them with TitleDelResult. A page
// of kind 3 or of an unsuitable size also returns 0, but with `title` released and the record's
// title and date unchanged.
int32_t ExtnXferQvImgGetTitle(QVIMG* image, ImageDescriptionExHandle desc, QcImgProcRes* res,
                              _OcrPageResults* layout, KELVATITLERES* title,
                              const LangAllSettings* settings) {
    static constexpr const char* kFn = "ExtnXferQvImgGetTitle";
    if (image == nullptr || desc == nullptr || *desc == nullptr || res == nullptr || layout == nullptr ||
        title == nullptr || settings == nullptr) {
        QVFW_LOG(kFn, kQvSvcErrParam, "Invalid Parameter");
        return kQvSvcErrParam;
    }
    KELVAIMG view{};
    QVIMG2KELVAIMG(image, desc, &view);
    const int32_t language = settings->kinds[kLangDocument].effective;
    if (&KelvaTitleSetLanguage == nullptr || KelvaTitleSetLanguage(language, settings->initial) != 0) {
        QVFW_LOG(kFn, kQvErrTitle, "ExtnXferQvImgGetTitle() Failed.");
        return kQvErrTitle;
    }
    const int err = &KelvaTitleGetTitle != nullptr ? KelvaTitleGetTitle(layout, &view, title) : -1;
    // A title result attached to the layout is released only after the extraction has used the
    // layout, and whether or not that succeeded. Clearing the pointer prevents a second free.
    if (layout->extraData != nullptr) {
        TitleDelResult(static_cast<KELVATITLERES*>(layout->extraData));
        std::free(layout->extraData);
        layout->extraData = nullptr;
    }
    if (err != 0) {
        QVFW_LOG(kFn, kQvErrTitleExtract, "ExtnXferQvImgGetTitle() Failed.");
        return kQvErrTitleExtract;
    }
    if (res->nKind == 3) return TitleDelResult(title), 0;
    if (res->nKind == 0 || res->nKind == 4) {
        // Sizes are in millimetres: 2480 by 3508 pixels at 300 dpi is about 210 by 297. A missing
        // resolution gives 0 and so fails the size test.
        const ImageDescriptionEx& d = **desc;
        const double w = d.hRes > 0 ? d.width * 25.4 / d.hRes : 0,
                     h = d.vRes > 0 ? d.height * 25.4 / d.vRes : 0;
        const double s = std::min(w, h), l = std::max(w, h);
        bool pass = s >= 117 && l >= 172;
        // Admits some smaller formats for language 8 when the setting is on. A 105 by 148 page
        // fails the general limits but passes here; 99 by 148 falls between the 96 and 102 limits
        // and fails, while 99 by 210 passes by the last condition.
        if (!pass && state().qCloudINI != 0 && language == 8)
            pass = ((s >= 102 || (s >= 60.15 && s <= 96)) && l >= 138 && l <= 158) ||
                   (s >= 60.15 && l >= 200 && l <= 220);
        if (!pass) return TitleDelResult(title), 0;
    }
    // Emptied first, so that fewer candidates than slots leave no title of an earlier run behind.
    for (wchar_t* t : res->pTitle)
        if (t != nullptr) t[0] = 0;
    // Up to ten candidates are cleaned, because SaveDocumentTitleInfo can write them all, but only
    // the first four go into the record.
    for (int i = 0; i < 10 && title->titleCandidates[i] != nullptr; ++i) {
        wchar_t* text = title->titleCandidates[i]->pstrTitle;
        DeleteTABandRETURN(text);
        if (i < 4 && res->pTitle[i] != nullptr && text != nullptr) {
            std::wcsncpy(res->pTitle[i], text, kTitleChars);
            // wcsncpy adds no terminator when the text has 199 characters or more, so it is set
            // here.
            res->pTitle[i][kTitleChars] = 0;
        }
    }
    // Only the first date candidate counts; without one the date is all zeros.
    const _ItemLineResults* date = title->dateCandidates[0];
    res->nYear = date != nullptr ? date->year : 0;
    res->nMonth = date != nullptr ? date->month : 0;
    res->nDay = date != nullptr ? date->day : 0;
    return 0;
}

int32_t ExtnXferQvImgGetTitleForCard(QVIMG* image, ImageDescriptionExHandle desc,
                                     const LangAllSettings* settings, QcImgProcRes* res, const char* path) {
    return FieldExtraction(image, desc, settings, res, path, true);
}

int32_t ExtnXferQvImgGetTitleForReceipt(QVIMG* image, ImageDescriptionExHandle desc,
                                        const LangAllSettings* settings, QcImgProcRes* res,
                                        const char* path) {
    return FieldExtraction(image, desc, settings, res, path, false);
}

// Returns 1 or 2 as the receipt layout. Mode 1 gives 2 and modes other than 2 give 1, both without
// looking at the page; mode 2 has the page judged.
int32_t CheckReceiptType(QVIMG* image, ImageDescriptionExHandle desc, int32_t front, int32_t back,
                         const LangAllSettings* settings, int32_t mode) {
    if (mode == 1) return 2;
    if (mode != 2) return 1;
    _OcrPageResults a{}, b{};
    int32_t judged = 0;
    // The request of -1 lies outside 0 to 3 and so forces a real judgement. The final 0 leaves the
    // title library's language as it was set before.
    if (ExtnXferQvImgJudgeDocumentTypeEx(image, desc, nullptr, nullptr, -1, front, back, settings, &a, &b,
                                         &judged, nullptr, 0) != 0) {
        QVFW_LOG("CheckReceiptType", 0, "CheckReceiptType() Failed.");
        return 1;
    }
    // Type 0 gives layout 2 and any other type 1. A judgement that fails with an error gives 1
    // above.
    return judged == 0 ? 2 : 1;
}

// Judges the document type of one or two sides from their OCR results. The language is set before
// the requested type is looked at, so a fixed type still fails with kQvErrTitle if the language
// cannot be set.
int32_t ExtnXferQvImgJudgeDocumentTypeEx(QVIMG* face, ImageDescriptionExHandle hFace, QVIMG* back,
                                         ImageDescriptionExHandle hBack, int32_t requested,
                                         int32_t frontParam, int32_t backParam,
                                         const LangAllSettings* settings, _OcrPageResults* faceResults,
                                         _OcrPageResults* backResults, int32_t* judged, void*,
                                         uint8_t setLanguage) {
    static constexpr const char* kFn = "ExtnXferQvImgJudgeDocumentTypeEx";
    if (face == nullptr || hFace == nullptr || judged == nullptr || settings == nullptr)
        return kQvSvcErrParam;
    // The back counts only with both image and handle; otherwise each back argument reaches the
    // library as null and the sheet is judged as one-sided.
    const bool hasBack = back != nullptr && hBack != nullptr;
    KELVAIMG faceView{}, backView{};
    QVIMG2KELVAIMG(face, hFace, &faceView);
    if (hasBack) QVIMG2KELVAIMG(back, hBack, &backView);
    if (setLanguage != 0 &&
        (&KelvaTitleSetLanguage == nullptr ||
         KelvaTitleSetLanguage(settings->kinds[kLangDocument].effective, settings->initial) != 0)) {
        QVFW_LOG(kFn, kQvErrTitle, "ExtnXferQvImgJudgeDocumentTypeEx() Failed.");
        return kQvErrTitle;
    }
    if (requested >= 0 && requested <= 3) {
        *judged = requested;
        return 0;
    }
    // Room for the top entry only: the type is what the framework uses.
    KELVADOCTYPENTRY top{};
    KELVADOCTYPRES result{1, 0, &top, nullptr, 0, 0};
    KELVADOCTYPPRM work{};
    KELVAIMGINFO fp{frontParam, {0, 0}}, bp{backParam, {0, 0}};
    const int r = &KelvaTitleGetDoctyp_DoubleSide != nullptr
                      ? KelvaTitleGetDoctyp_DoubleSide(faceResults, hasBack ? backResults : nullptr,
                                                       &faceView, hasBack ? &backView : nullptr, &fp,
                                                       hasBack ? &bp : nullptr, &work, &result, setLanguage)
                      : -1;
    // The type is the return value itself: 1 becomes 2, 2 becomes 1, 3 stays 3 and other
    // non-negative values become 0. Among negative values only the memory error is passed on,
    // leaving `*judged` unset; the rest count as success with type 0.
    if (r < 0) {
        QVFW_LOG(kFn, uint32_t(r), "ExtnXferQvImgJudgeDocumentTypeEx() Failed.");
        if (r == kQvErrKelvaMemory) {
            if (&KelvaTitleDelDoctypResult != nullptr) KelvaTitleDelDoctypResult(&result);
            return int32_t(0x80000002u);
        }
        *judged = 0;
    } else {
        *judged = r == 1 ? 2 : r == 2 ? 1 : r == 3 ? 3 : 0;
    }
    if (&KelvaTitleDelDoctypResult != nullptr) KelvaTitleDelDoctypResult(&result);
    return 0;
}

} // namespace qvfw
