// The flat interface of the bigram library, as the title library binds it by name at run time.
#pragma once

#include <cstdint>

#define KELVABIGRM_EXPORT __attribute__((visibility("default")))

extern "C" {
// Loads the models of a language (1 Japanese, 2 Korean) unless they are loaded already: 0, or -1.
KELVABIGRM_EXPORT int32_t setBigramLanguage(int32_t language);
// The probability that `second` follows `first` in the forward model: -1.0 without a model, 0.0 for an
// unknown pair. Only the low 16 bits of each code count (Shift_JIS or Korean two-byte code, lead byte high).
KELVABIGRM_EXPORT double getBigramProbability(uint32_t first, uint32_t second);
// The same against the inverse (Korean) model, keyed by the following character.
KELVABIGRM_EXPORT double getInvBigramProbability(uint32_t first, uint32_t second);
// Frees both models and forgets the loaded language; 0.
KELVABIGRM_EXPORT int32_t vumo_ocr_end_bigram2();
}
