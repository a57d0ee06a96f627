// The language module's entries; the engine reaches them by name (m7alocrlResolveFuncName).
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"
#include "m7alocrl/amnd/LangRecords.h"

namespace glyphread::morph {
struct TP;
}
namespace glyphread::amnd {
struct LANG_GLOBAL;
}

GR_BEGIN_C

// The keyword text of process2: keywords found are appended and the length updated.
typedef struct tagLANG_KEY_TEXT {
    char* text;
    uint16_t capacity;
    uint16_t length;
} LANG_KEY_TEXT;

// One node of the engine's segment path of a line, as process2 reads it.
typedef struct tagLANG_PATH_NODE {
    struct tagLANG_PATH_NODE* next;
    VUMOOCR_CAND cand[10];
    uint16_t start; // positions in the line
    uint16_t end;
    int16_t value; // the node's certainty
    int16_t kind;  // 5 a character; 6 once chosen
    VUMOOCR_AREA box_a;
    VUMOOCR_AREA box_b;
} LANG_PATH_NODE;

extern glyphread::amnd::LANG_GLOBAL* Global_langp;
extern int gInitializedCount;

int32_t vumo_ocr_lang_init(LANG_PARAM* param, LANG_WORK* work);
int32_t vumo_ocr_lang_process(LANG_WORK* work, LANG_PARAM param, LANG_INDATA in);
int32_t vumo_ocr_lang_process2(LANG_PATH_NODE* path, LANG_KEY_TEXT* keywords, LANG_WORK* work,
                               LANG_PARAM param, LANG_INDATA in);
int32_t vumo_ocr_lang_evaluate(int32_t* cost, LANG_WORK* work, LANG_PARAM param, LANG_INDATA in);
int32_t vumo_ocr_lang_destroy(LANG_WORK* work, LANG_PARAM* param);
int32_t vumo_ocr_register_word(glyphread::morph::TP* dictionary, const char* word, int32_t category);
int32_t vumo_ocr_remove_word(glyphread::morph::TP* dictionary, const char* word, int32_t category);
int32_t vumo_ocr_get_langdict(glyphread::morph::TP** dictionary);

GR_END_C
