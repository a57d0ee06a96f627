// Fine classification: the MQDF distance to a class of the eigenspace, the Bayes discriminant that
// re-orders candidates by class, and the fast detail distance over packed features.
#pragma once

#include "dict/DictionarySet.h"
#include "match/Candidates.h"

#include <cstdint>

extern "C" {

// MQDF distance of an n-byte feature to a class; work holds n signed 32-bit differences. The
// result stays within 16 bits (0 .. 0xFFFE).
uint16_t get_mqdf_distance(const uint8_t* feature, int n, int32_t* work, const MqdfClass* cls,
                           const MqdfEigenspace* space);
uint16_t get_mqdf_distanceSSE2(const uint8_t* feature, int n, int32_t* work, const MqdfClass* cls,
                               const MqdfEigenspace* space);
// The same with a user-dictionary entry's detail feature as the mean, in single precision per axis.
// The distance, or -1 when its work storage cannot be allocated.
int32_t get_mqdf_distance_userdic(const uint8_t* feature, int n, const MqdfClass* cls,
                                  const MqdfEigenspace* space, const uint8_t* mean);

// Gives each candidate its MQDF distance (the class is searched by code; a last class of code 0 is
// the default; no class gives 0xFFFF).
void bin_fine_MQDF(const uint8_t* feature, int n, int32_t* work, const MqdfEigenspace* space,
                   CharCandidate* cands, int count, int unused, int vectorUnit);

// Bayes discriminant of a 288-byte feature against class c of the set's Bayes tables.
float mqd5b_char(const uint8_t* feature, int c, const RecogDictionarySet* set);

// Re-orders items (entry index, distance; sorted by distance) by the Bayes discriminant: the codes
// follow the Bayes order while each position keeps its distance. Returns the number of items
// kept, 0 on failure (more than 70 items, no storage).
int bayes_match(const uint8_t* feature, CharCandidate* items, int count, int unused,
                const RecogDictionarySet* set);

// Number of classes of the set's Bayes tables.
int bayesClassCount(const RecogDictionarySet* set);

// Fast detail distance: packs a 288-byte query into 72 words, and measures it against an entry of
// the fast detail dictionary (equal to the city-block distance for bytes below 64).
void StuffShosaiFeature(uint32_t* words, const uint8_t* bytes);
uint16_t TallyShosaiFeatureDistance(const uint32_t* dictionaryWords, const uint32_t* queryWords);
}
