// Character categories of a request: reduction of the thread's category mask to what the chosen
// dictionaries hold, the allowed-code table, candidate validation, the kind of a code and the
// exchange of full-width and half-width candidates.
#pragma once

#include "dict/DictionarySet.h"
#include "glyphread/VumoOcr.h"
#include "match/Match.h"

#include <cstdint>

struct GlobalData;

// Allowed codes of one request, in the form the matcher takes as its restriction: a flag per
// 16-bit code (allowedCodes, 1 = allowed) and a bit set over the classes of dictionary 0 (bit i % 16
// of word i / 16 for class i) whose number of words is kept in the restriction's spare word.
struct CategoryCodes : CandidateRestriction {
    int32_t wordCount() const { return unused; }
};

// A code, its category bit, and its partner of the other width with the partner's bit.
struct CodeInfo {
    uint16_t code;
    uint32_t kind;
    uint16_t partner;
    uint32_t partnerKind;
};

// One group of the full/half pair table.
struct CharKindPairGroup {
    uint32_t fullBit;
    uint32_t halfBit;
    const uint16_t (*pairs)[2]; // (full-width code, half-width code)
    int32_t count;
};
extern const CharKindPairGroup gCharKindSjisCodeTbl[5];

extern "C" {

int32_t CheckInvalidateFlag(int32_t direction, const uint16_t* codes, uint16_t count, GlobalData* work);

CategoryCodes* createCategoryCodes(const uint16_t* codes, int32_t length, const uint16_t* codeTable,
                                   int32_t classCount, GlobalData* work);
void destroyCategoryCodes(CategoryCodes* codes);
void appendTargetCategories(uint8_t* flags, int32_t base, uint32_t category, GlobalData* work,
                            KanriRecord header);
void appendTargetCategoriesAtRange(uint8_t* flags, int32_t first, int32_t end, GlobalData* work);

int32_t isValidCode(uint16_t code, uint32_t category, const uint16_t* codes, int32_t count, GlobalData* work);
int32_t isCodeInDic(uint16_t code, int32_t base, uint32_t category, GlobalData* work, KanriRecord header);
int32_t isCodeInDicAtRange(uint16_t code, int32_t first, int32_t end, GlobalData* work);
int32_t isCodeInDicTable(uint16_t code, uint32_t bits, GlobalData* work);

void checkValidCandidatesOneChar(VUMOOCR_CAND* candidates, int32_t n, uint32_t category,
                                 const uint16_t* codes, int32_t count, GlobalData* work);
void checkValidCandidates(VUMOOCR_CHAR* chars, int32_t charCount, uint32_t category, const uint16_t* codes,
                          int32_t count, GlobalData* work);

int32_t IsNullCode(uint16_t code);
int32_t IsControlCode(uint16_t code);
int32_t IsSpaceCode(uint16_t code);

uint32_t GetCharacterKind(uint16_t code, GlobalData* work);
void GetCodeInfo(CodeInfo* info);
void DeleteCandidateCode(uint16_t code, VUMOOCR_CAND* candidates);
void ConvertFHCandidateCode(uint16_t a, uint16_t b, VUMOOCR_CAND* candidates);
void ControlDisagreementChar(VUMOOCR_CHAR* chars, int32_t count, uint32_t allowed, GlobalData* work);
}
