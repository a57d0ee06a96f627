// The keyword side of the language module: word records of the chosen morphemes, the element
// lattice the keyword extraction reads, and the look-up, registration and counting of keywords in
// the analyser's user dictionary.
#pragma once

#include <stdint.h>

#include "glyphread/GrExport.h"

#ifdef __cplusplus
namespace glyphread::morph {
struct QZL_HANDLE;
struct TP;
struct LUCE;
struct MORPH_OUT;
} // namespace glyphread::morph
using LangAnalyser = glyphread::morph::QZL_HANDLE;
using LangUserDict = glyphread::morph::TP;
#endif

GR_BEGIN_C

// The user dictionary the keyword functions work on; they take the address of a pointer to it.
typedef struct tagLANG_DICT_INFO {
    LangAnalyser* analyser;
    LangUserDict* usrdict; // null: no user dictionary
    uint16_t reserved;     // 0xFFFF
} LANG_DICT_INFO;

// One element of the word-extraction lattice (an array, each linked to the next).
typedef struct tagL_ELEMENT {
    uint16_t appid; // candidate number in its path node, from 1
    struct tagL_ELEMENT* next;
    uint16_t start; // boundaries
    uint16_t end;
    uint16_t code;
    float distance;
    uint16_t cand_index; // appid - 1
    uint16_t cost;
    uint16_t path_value;
} L_ELEMENT;

// One chosen morpheme.
typedef struct tagLANG_WORD {
    struct tagLANG_WORD* next;
    uint16_t chars[65]; // two-byte codes, ended by 0
    uint16_t category;
    uint16_t appid[64];
    uint16_t boundaries[64]; // start boundary of each edge
    uint16_t edge_count;
    uint16_t start;
    uint16_t end;
} LANG_WORD;

// One keyword found in the user dictionary.
typedef struct tagLANG_KW {
    char text[129]; // NUL-terminated, at most 128 bytes
    uint16_t appid[64];
    uint16_t edge_count; // characters: each element of the lattice carries one
    uint16_t start_node;
    uint16_t end_node;
    uint16_t value; // the word's recognition cost
    struct tagLANG_KW* next;
} LANG_KW;

// Result codes besides 0: 5 no user dictionary, 1 no memory; a dictionary or analyser code with
// kLangDictFailure, a lattice code with kLangLatticeFailure.
enum { kLangNoUserDict = 5, kLangDictFailure = 0x1000, kLangLatticeFailure = 0x2000 };

// Every user-dictionary word that can be read along the lattice, from any start; the list begins
// with the words that start at boundary 0. Free it with lang_free_kwlist.
GR_API int32_t lang_dict_getkw_contain(LANG_DICT_INFO** info, L_ELEMENT* elements, LANG_KW** list);
// The user-dictionary words read from the lattice start that reach its end (null when none).
int32_t lang_dict_getkw(LANG_DICT_INFO** info, L_ELEMENT* elements, LANG_KW** list);
// Frees every record and sets the list to null; 0.
GR_API int32_t lang_free_kwlist(LANG_KW** list);

int32_t lang_dict_add(LANG_DICT_INFO** info, const char* word, uint16_t category, int16_t expand);
int32_t lang_dict_delete(LANG_DICT_INFO** info, const char* word, uint16_t category, int16_t expand);
// Entries of the word with that category (all entries for category 0), with the expanded key's
// when expand is 1.
int32_t lang_dict_match(LANG_DICT_INFO** info, const char* word, uint16_t category, uint16_t* count,
                        int16_t expand);
int32_t lang_create_usrdict(const char* index);

// Writes the word with each voiced or semi-voiced katakana as base and separate mark; out holds
// twice the word's bytes and a NUL. Non-zero when the key differs from the word.
int32_t make_exp_key(const char* word, char* out);

// 4 when the list is already empty, else 0; the list is null afterwards.
int32_t lang_free_morph_list(LANG_WORD** list);
void free_mlist(LANG_WORD** list);

GR_END_C

#ifdef __cplusplus
namespace glyphread::amnd {
// Fills a word record from a chosen morpheme of the lattice; 0.
int32_t morph_out(morph::QZL_HANDLE* h, morph::LUCE* lattice, morph::MORPH_OUT* morpheme, LANG_WORD* word);
} // namespace glyphread::amnd
#endif
