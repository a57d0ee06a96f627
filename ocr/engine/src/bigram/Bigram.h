// Character bigram models: the forward model (how likely b follows a) and the inverse model (how
// likely a precedes b, keyed by b), their file format and loading, the probability look-ups, the
// post-correction of Korean results and the choice between horizontal and vertical reading of an
// area by the probability of the two recognised texts.
#pragma once

#include "glyphread/VumoOcr.h"
#include "text/AreaCore.h"

#include <cstdint>

struct GlobalData;

// The recognised-character element of the language and bigram steps.
typedef VUMOOCR_CHAR LANG_ELEMENT;

struct BigramSuccessor {
    uint16_t code;
    double probability;
};

struct BigramEntry {
    uint16_t code;
    double probability; // unigram
    uint16_t count;
    BigramSuccessor* successors; // sorted by code, descending
};

struct BigramModel {
    uint32_t reserved;
    char magic[7];
    uint8_t version;
    uint16_t count;
    double headerProbability[2];
    BigramEntry* entries; // sorted by code, descending
};

// Bytes of a model file: header, first-character entry, successor entry.
constexpr int kBigramHeaderBytes = 22;
constexpr int kBigramEntryBytes = 8;
constexpr int kBigramSuccessorBytes = 6;

namespace glyphread::bigram {
// The process-wide models (null until loaded).
extern BigramModel* forwardModel;
extern BigramModel* inverseModel;
} // namespace glyphread::bigram

extern "C" {

// Reads one model file; null with the error (0x20001, 0x20004, 0x20005, 0x20006) on failure.
BigramModel* loadBigram(const char* path, uint32_t* error);
void freeBigram(BigramModel* model);
// exp(v / 100000) of a stored log-probability.
double calcFreq(int32_t stored);
// The standard JIS X 0208 row-cell to Shift-JIS arithmetic.
uint16_t jis2sjis(uint16_t code);

// 1 when the forward model is loaded; the header's magic and version (8 bytes) go to info.
int32_t isBigramLoaded(uint8_t* info);

// −1 without the model, 0 for an unknown pair, else the probability.
double getBigramProbabilityCore(uint16_t a, uint16_t b, const BigramModel* model);
double getUnigramProbabilityCore(uint16_t a, const BigramModel* model);
double getBigramProbability(uint16_t a, uint16_t b);
double getInvBigramProbability(uint16_t a, uint16_t b);
double getUnigramProbability(uint16_t a);
double getInvUnigramProbability(uint16_t a);

// Reorders the candidates of the record's characters by their neighbours (Korean results).
int32_t ExecBigramLangProcess2(VUMOOCR_RESULT* result);

// Recognises the area into `result` (its chars array is allocated here, the caller frees it with
// GR_FREE) and gives the mean forward probability of the neighbouring codes of its text, its lines
// and characters.
uint32_t calc_probability_recog(const VUMOOCR_IMAGE* image, const VUMOOCR_PARAM* param,
                                VUMOOCR_RESULT* result, double* probability, int32_t* lines, int32_t* chars,
                                GlobalData* work);
// The same with a result record of its own.
uint32_t calc_probability(const VUMOOCR_IMAGE* image, const VUMOOCR_PARAM* param, double* probability,
                          int32_t* lines, int32_t* chars, GlobalData* work);

// 1 horizontal, 2 vertical, or −1 with *error set. results[0] receives the vertical pass, results[1]
// the horizontal one; the caller frees their chars arrays. The parameter block's option bit 24 is
// inverted and its first byte set per pass, as the passes need; the thread's mode and category words
// are restored on every way out.
int32_t detect_orientation_recognize(VUMOOCR_PARAM* param, const VUMOOCR_IMAGE* image,
                                     VUMOOCR_RESULT* results, uint32_t* error, GlobalData* work);
}
