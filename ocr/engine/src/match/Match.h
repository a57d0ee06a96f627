// Candidate matching: ranks the entries of the recognition dictionary set for one character
// feature, coarse to fine (category ranges, bitset filter, coarse-distance pre-selection, detail
// distance, merging and width filtering, MQDF refinement or Bayes re-ordering).
#pragma once

#include "dict/DictionarySet.h"
#include "match/Candidates.h"

#include <cstdint>

constexpr int kMaxMatchRanges = 21;
constexpr int kHistogramSlots = 4097;

struct MatchParam {
    uint32_t briefFilter;  // use the coarse-filter bitsets
    uint32_t daiSelect;    // pre-select by coarse distance before detail distances
    uint32_t detailOnly;   // 1: detail distance of every entry in range
    uint32_t mqdfCount;    // best candidates refined by MQDF; 0 none
    uint32_t mqdfAdaptive; // 1: the refined count follows the gap between the two best
};

struct MatchRange {
    int32_t start;
    int32_t end; // exclusive
};

struct MatchRangeList {
    int32_t count;
    MatchRange ranges[kMaxMatchRanges];
};

// List 0: ranges of the basic dictionary; list 1: ranges of the user dictionaries.
struct MatchRangeSet {
    MatchRangeList lists[2];
};

struct CandidateRestriction {
    const uint16_t* bitset; // allowed entries: entry e is bit e % 16 of word e / 16
    int32_t unused;
    uint8_t allowedCodes[65536];
};

struct MatchingInfoList {
    void* data;
    uint32_t count;
};

// The stages of one match, for callers that want to see them: coarse-stage records and detail-stage
// records (16-bit code, 16-bit distance), detail candidates and final candidates (code in the low
// 16 bits, distance in the high 16 bits).
struct MatchingInfo {
    MatchingInfoList coarse;
    MatchingInfoList detail;
    MatchingInfoList candidates;
    MatchingInfoList final;
};

// A measured entry: its index and distance.
struct MatchItem {
    uint16_t entry;
    uint16_t distance;
};

// A candidate after merging: code, distance and the entry it came from (-1 after Bayes).
struct MatchRecord {
    uint16_t code;
    uint16_t distance;
    int32_t entry;
};

// Work arrays of one matching thread, sized by the set's entry count.
struct MatchWork {
    uint32_t capacity;
    MatchItem* items;
    MatchRecord* records;
    int32_t* coarseEntries;
    int32_t* coarseDistances;
    uint32_t coarseCount;
    int32_t* histogram; // 4097 counters
    uint32_t* bitset;   // W words
    int32_t mqdfWork[kFeatureLength];
};

// Everything the matcher reads besides its arguments: the set, the thread's work arrays and the
// thread's recognition settings.
struct MatchContext {
    const RecogDictionarySet* set;
    MatchWork* work;
    uint16_t modeWord;       // bits 0-2: dictionaries used; 0x4000: rejected code 0xFFFF (else 0xFFFD)
    uint8_t vertical;        // nonzero for vertical lines
    uint32_t categoryWord;   // category bits; 0x80000 for the "KANJI2" range
    uint32_t conversionMask; // width conversion of the request
    uint32_t charSet;        // code page bits
    // The width reject test (0xFFFF: the code has no form of the requested width); none: no test.
    uint16_t (*rejectWidth)(uint32_t mask, uint16_t code);
};

extern "C" {

int MatchWork_Init(MatchWork* work, const RecogDictionarySet* set);
void MatchWork_End(MatchWork* work);

// Fills list with at most max(20, min(count, 70)) candidates, best first. 0, 1 when memory runs out
// (info released), 6 when the category ranges cannot be set up (list untouched).
int match_new(const uint8_t* feature, const int8_t* coarse, CandidateList* list,
              const CandidateRestriction* restriction, int count, const MatchParam* param, MatchingInfo* info,
              MatchContext* ctx);
int slctnr_new(const uint8_t* feature, const int8_t* coarse, CandidateList* list,
               const CandidateRestriction* restriction, int count, const MatchParam* param,
               MatchingInfo* info, const MatchRangeSet* ranges, MatchContext* ctx);

// 1, or 0 when a range is inverted or a list would exceed 21 ranges.
int DictionarySelect(MatchRangeSet* ranges, const MatchContext* ctx);
int SetMatchRange(MatchRangeSet* ranges, int32_t start, int32_t end, int userList);
void InitMatchRange(MatchRangeSet* ranges);
int IsInBetween(int32_t value, const MatchRange* range);
void SetRejectResult(CandidateList* list, const MatchContext* ctx);

uint16_t GetORG_DIMdistance(const uint8_t* a, const uint8_t* b);
uint16_t GetBRIEF_DIMdistance(const int8_t* a, const int8_t* b);
uint16_t GetDAI_DIMdistance(const int8_t* a, const int8_t* b);

void PickupTopN_CAND(MatchItem* items, int n, int k);
void PickupTopN_CANDEX(MatchRecord* records, int n, int k);
void sortdstsyo_11(MatchItem* items, int n);
void sortdstsyo_11_local(MatchRecord* records, int n);

int addMatchingInfoByBrief(MatchingInfo* info, uint16_t distance, uint16_t code);
int setMatchingInfoByDetail_CANDEX(MatchingInfo* info, const MatchRecord* records, int n);
void freeMatchingInfo(MatchingInfo* info);
}
