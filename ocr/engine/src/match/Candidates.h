// Ranked candidate codes of a recognised character and the removal of duplicates from them.
#pragma once

#include <cstdint>

constexpr uint16_t kCodeReject = 0xFFFF;  // rejected or unknown
constexpr uint16_t kCodeUnknown = 0xFFFD; // unknown, when bit 0x4000 of the mode word is clear
constexpr uint16_t kCodeDeleted = 0xFFFE; // deleted by a check; dropped by the next removal
constexpr int kMaxCandidates = 70;

struct CharCandidate {
    uint16_t code;
    uint16_t distance;
};

struct CandidateList {
    int16_t count;
    CharCandidate* cands;
};

extern "C" {

// Remove duplicate codes and deleted entries in place, keeping the order; the rest of the count
// entries become empty. 0, or 14 (array unchanged) when count exceeds 70 or a pointer is none.
int compress_cand(CharCandidate* array, int count, int* outCount);
int compress_cand2(CharCandidate* array, int count, int* outCount);
int compress_cand_gbk(CharCandidate* array, int count, int* outCount);
int compress_cand2_gbk(CharCandidate* array, int count, int* outCount);

// Puts code first in a list of length entries after a check changed the first candidate: entries
// up to the last non-zero code move down by one (the last is dropped when the list is full). The
// new first distance is 0 for a list of one, 0.753 x the old first distance for two, otherwise
// d1 / d2 x d1 of the old first two distances (d1 when d2 is 0: an exact match).
void putCodeFirst(CharCandidate* array, int length, uint16_t code);
}
