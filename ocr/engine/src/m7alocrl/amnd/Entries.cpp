// The language module's eight entries, its process-wide data and life cycle, the built-in confusion
// table, and the binding of the entries into the engine's name table of the module. Compiled to Shift_JIS.
#include "m7alocrl/amnd/Entries.h"

#include "m7alocrl/amnd/Codes.h"
#include "m7alocrl/amnd/Module.h"

#include "compat/NameTables.h"
#include "glyphread/Memory.h"
#include "m7alocrl/ozne/UserDict.h"
#include "m7alocrl/qzl/Qzl.h"

#include <cstring>

using namespace glyphread::amnd;
using glyphread::morph::QZL_HANDLE;

// Provides the C entry points of the language module and owns the one set of data they share. The
// first init builds the confusion table, pattern area and analyser; later inits only raise the use
// count and hand out a new work buffer, and the last destroy releases everything. Process and
// evaluate calls first go through prepare, which sizes the caller's buffer and brings table and
// settings in line with the parameters, and then run a driver. The user dictionary entries widen a
// word to full-width before passing it on. At the end the entries are bound by name for the
// engine.
LANG_GLOBAL* Global_langp = nullptr;
// Counts init calls not yet matched by a destroy; the shared data is released when the last one is
// given back.
int gInitializedCount = 0;

namespace {

// Sets the top bit, so each failure leaves the module as a negative number with the code in the
// low bits: code 1 becomes 0x80000001. Zero stays free for success.
constexpr int32_t fail(int32_t code) {
    return int32_t(0x80000000u | uint32_t(code));
}

// Key, TAB, then "character:cost" entries separated by commas; keys in ascending code order.
constexpr const char* kConfusionRowsText[kConfusionRows] = {"、\t，:5",
                                                            "。\t．:5,・:5,ｏ:5",
                                                            "，\t、:5",
                                                            "．\t。:2,、:3,，:3",
                                                            "・\t。:3,．:4",
                                                            "！\t１:5",
                                                            "＿\tー:5,－:5",
                                                            "ー\t－:4",
                                                            "―\t一:4,－:4,ー:5",
                                                            "＼\t、:5",
                                                            "～\tー:5",
                                                            "｜\t’:4,ｌ:5",
                                                            "］\t〕:5",
                                                            "｛\t（:2",
                                                            "｝\t）:2",
                                                            "〈\tく:3",
                                                            "》\t）:5",
                                                            "『\t「:4",
                                                            "』\t」:4",
                                                            "【\t〔:5",
                                                            "－\tー:4,一:4,―:4,～:4",
                                                            "＝\tー:5",
                                                            "°\t・:5",
                                                            "＠\t、:5,，:5",
                                                            "◎\t。:4,．:5",
                                                            "←\tー:5,一:5",
                                                            "０\tＯ:4",
                                                            "Ｄ\t、:5,，:5,り:5",
                                                            "Ｉ\t１:3,’:5",
                                                            "Ｊ\t』:5",
                                                            "Ｏ\tｏ:4,０:4",
                                                            "Ｖ\tｖ:4",
                                                            "ｃ\tＣ:5",
                                                            "ｄ\t。:5,．:5",
                                                            "ｇ\t９:5",
                                                            "ｊ\t』:5,〕:5",
                                                            "ｌ\t１:2,’:4",
                                                            "ｍ\t、:4,，:5",
                                                            "ｎ\t、:4,，:5",
                                                            "ｏ\tＯ:4,Ｃ:5",
                                                            "ｓ\tＳ:4",
                                                            "ｗ\tＷ:5",
                                                            "ｚ\tＺ:5",
                                                            "ぁ\tあ:4",
                                                            "ぃ\tい:4",
                                                            "ぅ\tう:5",
                                                            "ぇ\tえ:5",
                                                            "ぉ\tお:4",
                                                            "く\tぐ:5",
                                                            "ご\tど:5",
                                                            "っ\tつ:4",
                                                            "つ\tっ:4",
                                                            "ぬ\tい:5",
                                                            "ね\tれ:5",
                                                            "ば\tぱ:3",
                                                            "ぱ\tば:3",
                                                            "ぴ\tび:3",
                                                            "べ\tベ:3,く:5",
                                                            "ぺ\tペ:5",
                                                            "ゃ\tや:5",
                                                            "ゅ\tゆ:5",
                                                            "ょ\tよ:4",
                                                            "よ\tょ:4",
                                                            "ろ\tる:5",
                                                            "ゎ\tわ:5",
                                                            "ァ\tア:4",
                                                            "ィ\tイ:3",
                                                            "ェ\tエ:3",
                                                            "ォ\tオ:5",
                                                            "カ\t力:5",
                                                            "コ\t。:5,．:5",
                                                            "タ\tダ:5",
                                                            "ダ\tグ:5",
                                                            "ッ\tツ:5,シ:5",
                                                            "ツ\tッ:4",
                                                            "ニ\t二:4,ー:5",
                                                            "バ\tパ:1,（:5",
                                                            "ヒ\t上:4,ピ:5,こ:5",
                                                            "ピ\tビ:4",
                                                            "フ\tプ:4,う:4,ブ:5",
                                                            "ブ\tプ:1",
                                                            "プ\tブ:1",
                                                            "ベ\tペ:4,く:5",
                                                            "ボ\tポ:1",
                                                            "ャ\tヤ:5",
                                                            "ヤ\tャ:4",
                                                            "ュ\tユ:5,１:5",
                                                            "ラ\tう:5",
                                                            "リ\tり:5",
                                                            "レ\tし:5",
                                                            "ロ\tｐ:5",
                                                            "ヮ\tワ:3",
                                                            "ヵ\tカ:4",
                                                            "ヶ\tケ:4",
                                                            "α\tａ:5",
                                                            "綾\t績:5",
                                                            "一\tー:2,－:4,―:4",
                                                            "臼\t日:4",
                                                            "頴\t願:4",
                                                            "衛\t術:4",
                                                            "閲\t関:5",
                                                            "往\t性:5",
                                                            "潅\t獲:4",
                                                            "休\t体:5",
                                                            "極\t種:5",
                                                            "虞\t眞:5",
                                                            "口\tロ:4",
                                                            "工\tェ:4,エ:5",
                                                            "塞\tま:5",
                                                            "七\tセ:5",
                                                            "縞\t稿:5",
                                                            "受\t曼:5",
                                                            "讐\t警:4",
                                                            "人\t入:5",
                                                            "雛\t難:5",
                                                            "清\t情:5",
                                                            "旋\t旗:4",
                                                            "叢\tま:5",
                                                            "孫\t係:4",
                                                            "鍛\t殿:5",
                                                            "段\t殿:5",
                                                            "注\t性:5",
                                                            "凍\t東:4",
                                                            "二\tニ:4,こ:5",
                                                            "迩\t通:5",
                                                            "迫\t追:5",
                                                            "憤\t償:4",
                                                            "呆\t果:5",
                                                            "卜\tト:4",
                                                            "昧\t味:4",
                                                            "夕\tタ:4",
                                                            "揚\t場:5",
                                                            "瞭\t暗:4",
                                                            "力\tカ:5",
                                                            "藁\t彙:5"};

// Joins lead and trail byte with the lead byte high, the same form in which element codes are
// compared. It reads two bytes, so the string must hold at least that many.
uint16_t codeOf(const char* s) {
    return uint16_t(uint8_t(s[0]) << 8 | uint8_t(s[1]));
}

// Accepts a partly built block, because the block is allocated zeroed and its two tables may still
// be null. The analyser is not released here: it must be destroyed first, while the block still
// holds its handle.
void freeGlobal(LANG_GLOBAL* g) {
    if (!g) return;
    GR_FREE(g->confusion);
    GR_FREE(g->patterns);
    GR_FREE(g);
}

// Room for count elements in the caller's buffer (count + 100); the old buffer stays on failure.
int32_t ensureCapacity(LANG_WORK* work, uint16_t count) {
    // Unlike makeRoom in the drivers, an exact fit is enough here, because the drivers extend the
    // buffer themselves as they write.
    if (count <= work->capacity) return 0;
    const uint32_t capacity = uint32_t(count) + 100u;
    // The capacity is stored in 16 bits. A count of 65435 still works, giving 65535; 65436 is
    // refused instead of wrapping to a small number.
    if (capacity > 0xFFFF) return kErrNoMemory;
    auto* fresh = static_cast<LANG_ELEMENT*>(GR_CALLOC(capacity, sizeof(LANG_ELEMENT)));
    if (!fresh) return kErrNoMemory;
    // The whole old capacity is copied, not just the counted elements, and the old block is freed
    // only once the new one is filled.
    if (work->buffer) std::memcpy(fresh, work->buffer, sizeof(LANG_ELEMENT) * work->capacity);
    GR_FREE(work->buffer);
    work->buffer = fresh;
    work->capacity = uint16_t(capacity);
    return 0;
}

// Buffer, confusion table for the mask and correction settings before a driver runs.
int32_t prepare(LANG_WORK* work, const LANG_PARAM& param, const LANG_INDATA& in, LANG_GLOBAL** out) {
    LANG_GLOBAL* g = Global_langp;
    // The module pointer in the parameters is only tested for null; the data used is the
    // process-wide block, so a call after the last destroy is refused even if the caller kept its
    // old pointer.
    if (!g || !work || !param.module) return kErrNotInitialised;
    if (const int32_t rc = ensureCapacity(work, in.count)) return rc;
    // Rebuilding the table means parsing all the rows, so it is done only when the character types
    // change. The stored mask starts at zero with the zeroed block, so the first call with a
    // nonzero mask fills the table.
    if (param.type_mask != g->loaded_mask) {
        load_rdata(param.type_mask, g->confusion);
        g->loaded_mask = param.type_mask;
    }
    // Only the low two bits are kept. The settings live in the shared block, so each call
    // overwrites those of the call before, whichever work buffer it uses.
    g->settings.punctuation = uint8_t(param.punctuation & 3u);
    g->settings.type_mask = param.type_mask;
    *out = g;
    return 0;
}

// ck_result: separators and spaces carry no boxes.
void ck_result(LANG_WORK* work) {
    // Runs towards the capacity and not just the count, because the trailing breaks and the
    // terminator lie beyond the count.
    for (uint32_t i = 0; i < work->capacity; ++i) {
        LANG_ELEMENT& e = work->buffer[i];
        const uint16_t c = e.cand[0].code;
        if (c == kLangCr || c == kLangCe || c == kLangTe || c == kLangFullSpace || c == kLangHalfSpace ||
            c == kLangEND) {
            e.rect = VUMOOCR_AREA{};
            e.rect2 = VUMOOCR_AREA{};
        }
        // With a count of 10 and two trailing breaks, elements 10 and 11 are cleared, and the loop
        // stops after the terminator at 12. A terminator code below the count does not stop it.
        if (c == kLangEND && i >= work->count) break;
    }
}

// The word with each half-width character made full-width; kErrWordTooLong past 31 characters.
int32_t normalise(const char* word, char out[64]) {
    int k = 0;
    for (const char* p = word; *p;) {
        // The last byte of a word has no partner, so it is placed in the high half alone and the
        // terminating zero is not taken as part of a character.
        const uint16_t code = p[1] ? codeOf(p) : uint16_t(uint8_t(p[0]) << 8);
        uint16_t full;
        // For "AB" the pair is 0x4142, below the range, so only the A is widened and the pointer
        // moves one byte; B is then looked at afresh. A pair inside the range is copied as it is
        // and takes both bytes.
        if (code < 0x8141 || code > 0xEAA2) {
            full = han2zen(uint8_t(p[0]));
            p += 1;
        } else {
            full = code;
            p += 2;
        }
        // Each character takes two bytes, so 31 of them fill 62; the check comes before the write
        // and leaves room for the final zero in the 64-byte buffer. An empty word passes and gives
        // an empty result.
        if (k + 2 > 62) return kErrWordTooLong;
        out[k++] = char(full >> 8);
        out[k++] = char(full & 0xFF);
    }
    out[k] = 0;
    return 0;
}

} // namespace

namespace glyphread::amnd {

void load_rdata(uint16_t mask, ConfusionTable* table) {
    // Clearing first removes what an earlier mask left behind, since a row may now get fewer
    // entries than before.
    std::memset(table, 0, sizeof *table);
    // Each of the kConfusionRows texts is read without a null check, so the constant must be kept
    // equal to the number of rows in the list.
    for (int r = 0; r < kConfusionRows; ++r) {
        const char* text = kConfusionRowsText[r];
        // The key is stored even when the mask rejects all its entries; the row is then just empty
        // and adds no candidates.
        table->keys[r] = codeOf(text);
        ConfusionRow& row = table->rows[r];
        int slot = 0;
        // The text starts with a two-byte key and a TAB, so entries begin at offset 3, and each
        // takes five bytes: two for the character, a colon, one digit and a comma. In
        // "。\t．:5,・:5,ｏ:5" they start at 3, 8 and 13. A cost of two digits or a character of
        // another length would break this step.
        for (const char* e = text + 3; e[0] && e[1] && e[2] == ':' && e[3]; e += 5) {
            const uint16_t code = codeOf(e);
            // An entry is kept when either the full-width or the half-width check allows it under
            // the mask. Rejected ones leave no gap, because slot moves on only when something is
            // stored.
            if (check_ctype(mask, code) || check_ctype_half(mask, code)) {
                row.codes[slot] = code;
                row.costs[slot++] = e[3] - '0';
            }
            // The last entry has no comma; stopping here keeps the step of five from jumping past
            // the end of the string.
            if (!e[4]) break;
        }
        // app_resem2 stops reading the row at this end mark.
        row.codes[slot] = kLangEd;
        row.costs[slot] = 0;
    }
    // The zero after the last row marks the end of the keys.
    table->keys[kConfusionRows] = 0;
}

} // namespace glyphread::amnd

extern "C" {

// Whatever buffer work already points to is overwritten, not freed, so a work in use must go
// through destroy before it is passed here again.
int32_t vumo_ocr_lang_init(LANG_PARAM* param, LANG_WORK* work) {
    if (!param || !work) return fail(kErrNotInitialised);
    // The module is already running: the dictionary lists in param are not looked at, and the
    // caller shares the analyser opened by the first init.
    if (Global_langp) {
        ++gInitializedCount;
        work->buffer = static_cast<LANG_ELEMENT*>(GR_CALLOC(kFirstCapacity, sizeof(LANG_ELEMENT)));
        work->capacity = work->buffer ? kFirstCapacity : 0;
        work->count = 0;
        param->module = Global_langp;
        return work->buffer ? 0 : fail(kErrNoMemory);
    }
    work->buffer = static_cast<LANG_ELEMENT*>(GR_CALLOC(kFirstCapacity, sizeof(LANG_ELEMENT)));
    // Stays zero until the analyser is ready, so a failed init does not leave a capacity without a
    // buffer.
    work->capacity = 0;
    work->count = 0;
    auto* g = static_cast<LANG_GLOBAL*>(GR_CALLOC(1, sizeof(LANG_GLOBAL)));
    if (g) {
        g->confusion = static_cast<ConfusionTable*>(GR_CALLOC(1, sizeof(ConfusionTable)));
        g->patterns = static_cast<uint8_t*>(GR_CALLOC(1, 256));
    }
    // The allocations are checked together, so one exit undoes whichever of them succeeded.
    if (!work->buffer || !g || !g->confusion || !g->patterns) {
        freeGlobal(g);
        GR_FREE(work->buffer);
        work->buffer = nullptr;
        param->module = nullptr;
        return fail(kErrNoMemory);
    }
    QZL_HANDLE* h = nullptr;
    int32_t code = 0;
    if (glyphread::morph::qzl_create(&h) != 0 && !h) {
        code = 1;
    } else if (glyphread::morph::qzl_set_dictionary_list(h, param->dictionaries ? param->dictionaries : "") ||
               glyphread::morph::qzl_set_usrdictionary_list(
                   h, param->user_dictionaries ? param->user_dictionaries : "") ||
               glyphread::morph::qzl_initialize(h) || h->error_flag) {
        glyphread::morph::qzl_get_error_message(h, &code);
        // If the analyser fails without giving a code, 1 is used, because a zero would be taken as
        // success just below.
        if (!code) code = 1;
    }
    if (code) {
        // The message and code were fetched from the handle above, so it can be destroyed now.
        if (h) glyphread::morph::qzl_destroy(h);
        freeGlobal(g);
        GR_FREE(work->buffer);
        work->buffer = nullptr;
        param->module = nullptr;
        return fail(code);
    }
    g->analyser = h;
    // The shared block is published only when it is complete; until here a failure leaves the
    // global null, and a later init starts from the beginning.
    Global_langp = g;
    param->module = g;
    work->capacity = kFirstCapacity;
    ++gInitializedCount;
    return 0;
}

// On success the result is in the work buffer, with the count leaving out the closing breaks and
// terminator. The buffer may have been moved by then, so pointers into it from before the call
// must not be kept.
int32_t vumo_ocr_lang_process(LANG_WORK* work, LANG_PARAM param, LANG_INDATA in) {
    LANG_GLOBAL* g = nullptr;
    if (const int32_t rc = prepare(work, param, in, &g)) return fail(rc);
    if (const int32_t rc = amnd_syori(in, *g, work)) return fail(rc);
    ck_result(work);
    return 0;
}

int32_t vumo_ocr_lang_evaluate(int32_t* cost, LANG_WORK* work, LANG_PARAM param, LANG_INDATA in) {
    LANG_GLOBAL* g = nullptr;
    if (const int32_t rc = prepare(work, param, in, &g)) return fail(rc);
    // The sum is gathered locally, so the caller's cost changes only on success, and a null cost
    // pointer is accepted. The work buffer is rewritten here just as in processing.
    int32_t total = 0;
    if (const int32_t rc = amnd_evaluate(&total, in, *g, work)) return fail(rc);
    if (cost) *cost = total;
    ck_result(work);
    return 0;
}

// Shares the preparation with the other two calls, but also passes the path and the keywords on to
// its driver, and returns without clearing boxes through ck_result.
int32_t vumo_ocr_lang_process2(LANG_PATH_NODE* path, LANG_KEY_TEXT* keywords, LANG_WORK* work,
                               LANG_PARAM param, LANG_INDATA in) {
    LANG_GLOBAL* g = nullptr;
    if (const int32_t rc = prepare(work, param, in, &g)) return fail(rc);
    if (const int32_t rc = amnd_syori2(path, keywords, in, *g, work)) return fail(rc);
    return 0;
}

int32_t vumo_ocr_lang_destroy(LANG_WORK* work, LANG_PARAM* param) {
    if (!Global_langp) return fail(kErrNotInitialised);
    // The buffer belongs to this caller and is freed on every call, while the shared block below
    // goes only with the last user. Setting the fields to zero lets the same work be destroyed
    // again or passed to a new init.
    if (work) {
        GR_FREE(work->buffer);
        work->buffer = nullptr;
        work->capacity = 0;
        work->count = 0;
    }
    // With two inits, the first destroy only lowers the count to 1 and leaves the module pointer
    // in param as it was; the second one releases the data.
    if (gInitializedCount <= 1) {
        // The analyser goes first, because its handle is stored in the block freed on the next
        // line.
        if (Global_langp->analyser) glyphread::morph::qzl_destroy(Global_langp->analyser);
        freeGlobal(Global_langp);
        Global_langp = nullptr;
        gInitializedCount = 0;
        if (param) param->module = nullptr;
    } else {
        --gInitializedCount;
    }
    return 0;
}

// The word is widened so that half-width and full-width Latin spellings reach the dictionary in
// one form. A null word is reported with the same code as one that is too long.
int32_t vumo_ocr_register_word(glyphread::morph::TP* dictionary, const char* word, int32_t category) {
    char normal[64];
    if (!word) return fail(kErrWordTooLong);
    if (const int32_t rc = normalise(word, normal)) return fail(rc);
    const int rc = glyphread::morph::qzldict_register_word(dictionary, normal, category);
    return rc ? fail(rc) : 0;
}

// Uses the same widening as registration, so a word can be removed with the spelling it was
// registered with.
int32_t vumo_ocr_remove_word(glyphread::morph::TP* dictionary, const char* word, int32_t category) {
    char normal[64];
    if (!word) return fail(kErrWordTooLong);
    if (const int32_t rc = normalise(word, normal)) return fail(rc);
    const int rc = glyphread::morph::qzldict_remove_word(dictionary, normal, category);
    return rc ? fail(rc) : 0;
}

// Needs a running module, unlike the register and remove calls, which work on the dictionary
// pointer they are given.
int32_t vumo_ocr_get_langdict(glyphread::morph::TP** dictionary) {
    if (!Global_langp) return fail(kErrNotInitialised);
    const int rc = glyphread::morph::qzldict_get_usrdict(dictionary);
    return rc ? fail(rc) : 0;
}

} // extern "C"

namespace glyphread::modules {

// The module's entries in the engine's name table of the language module.
void bindLanguageModule() {
    using compat::bindModuleFunction;
    using compat::Module;
    using compat::toFarProc;
    // Each string repeats the name of its function, so renaming an entry means changing both, and
    // the name the engine asks for as well.
    bindModuleFunction(Module::Language, "vumo_ocr_lang_process", toFarProc(vumo_ocr_lang_process));
    bindModuleFunction(Module::Language, "vumo_ocr_lang_process2", toFarProc(vumo_ocr_lang_process2));
    bindModuleFunction(Module::Language, "vumo_ocr_lang_init", toFarProc(vumo_ocr_lang_init));
    bindModuleFunction(Module::Language, "vumo_ocr_register_word", toFarProc(vumo_ocr_register_word));
    bindModuleFunction(Module::Language, "vumo_ocr_remove_word", toFarProc(vumo_ocr_remove_word));
    bindModuleFunction(Module::Language, "vumo_ocr_lang_destroy", toFarProc(vumo_ocr_lang_destroy));
    bindModuleFunction(Module::Language, "vumo_ocr_get_langdict", toFarProc(vumo_ocr_get_langdict));
    bindModuleFunction(Module::Language, "vumo_ocr_lang_evaluate", toFarProc(vumo_ocr_lang_evaluate));
}

} // namespace glyphread::modules
