// User dictionaries: a trie index file opened "r+" among the analyser's dictionaries, whose words
// carry one of 19 user parts of speech; registration, removal, listings, backup and rebuild.
#pragma once

#include <cstdint>

namespace glyphread::morph {

struct TP;
struct LUCE;

struct USR_WORD {
    char word[68];
    int32_t length;
    int32_t value;
    uint16_t appid[64];
    uint16_t edge_count;
    uint16_t start_node;
    uint16_t end_node;
};

// The 4-byte record {lc, rc, sc, category} of a user part of speech, or null.
const unsigned char* pos2data(int number);
// The user part of speech whose record equals the data, or 0.
int data2pos(const unsigned char* data);

int dict_register_word(TP* tp, const char* word, int number);
int dict_remove_word(TP* tp, const char* word, int number);
int dict_get_words(TP* tp, const char* word, USR_WORD* out);
int dict_get_wordnum(TP* tp, const char* word, int* count);
int dict_get_prefixed_words(TP* tp, const char* prefix, USR_WORD* out);
int dict_get_prefixed_wordnum(TP* tp, const char* prefix, int* count);
int dict_get_allwords(TP* tp, USR_WORD* out);
int dict_get_allwordnum(TP* tp, int* count);
int dict_get_words_lattice(TP* tp, LUCE* lattice, int node, USR_WORD** out, int* count);
int dict_get_words_lattice_strict(TP* tp, LUCE* lattice, int node, USR_WORD** out, int* count);
int dict_backupt(TP* tp, const char* file);
int dict_backup(const char* index, const char* data, const char* file);
int dict_crtid(const char* dataFile, const char* index);
int dict_redd(const char* index);

// The same operations behind the analyser's interface.
int qzldict_get_usrdict(TP** out);
int qzldict_register_word(TP* tp, const char* word, int number);
int qzldict_remove_word(TP* tp, const char* word, int number);
int qzldict_get_words(TP* tp, const char* word, USR_WORD* out);
int qzldict_get_wordnum(TP* tp, const char* word, int* count);
int qzldict_get_prefixed_words(TP* tp, const char* prefix, USR_WORD* out);
int qzldict_get_prefixed_wordnum(TP* tp, const char* prefix, int* count);
int qzldict_get_allwords(TP* tp, USR_WORD* out);
int qzldict_get_allwordnum(TP* tp, int* count);
int qzldict_get_words_lattice(TP* tp, LUCE* lattice, int node, USR_WORD** out, int* count);
int qzldict_get_words_lattice_strict(TP* tp, LUCE* lattice, int node, USR_WORD** out, int* count);
int qzldict_crtid_empty(const char* index);
int qzldict_redd(const char* index);

} // namespace glyphread::morph
