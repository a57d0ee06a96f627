// The Chinese card library NMlibCNOper: splitting and reading Chinese names and company names.
#pragma once

#include "NameCard.h"

#include <cstdint>

#define NMCN_EXPORT __attribute__((visibility("default")))

// A name and its two parts, each a wide text of 1024 characters.
struct NMCN_NAME {
    wchar_t full[1024];
    wchar_t family[1024];
    wchar_t given[1024];
};

using GetCNPinYinFunction = int (*)(const wchar_t*, wchar_t*, const wchar_t*, int);
struct NMCN_PINYIN_FUNCTIONS {
    GetCNPinYinFunction GetCNPinYin;
};

extern "C" {
NMCN_EXPORT int GetKanaCN(const wchar_t* name, wchar_t* out, const wchar_t* separator, uint8_t refineSurname,
                          int mode);
NMCN_EXPORT int SpliteName_CN(NMCN_NAME* name);
NMCN_EXPORT int SpliteNameKana_CN(NMCN_NAME* name, int familyLength);
// A new string (free() it): family name, a space when it is not empty, given name.
NMCN_EXPORT wchar_t* ComposeNameString(const NMCN_NAME* name);
NMCN_EXPORT bool ChineseSpliteName(NMCN_CARD* card, int languageNumber);
NMCN_EXPORT void ChineseCompanyNameYomi(NMCN_CARD* card, int languageNumber);
NMCN_EXPORT int LoadPinLib(void** handle, NMCN_PINYIN_FUNCTIONS* functions);
}

// ---- Addresses ----

class CDicFile;

// An address split into its parts (wide texts).
struct NMCN_ADDRESS {
    wchar_t country[64];
    wchar_t state[64];
    wchar_t city[64];
    wchar_t rest[256];
};

extern "C" {
// The fixed texts of the address split.
NMCN_EXPORT extern const wchar_t* const strKeyCountry;
NMCN_EXPORT extern const wchar_t* const strKeyState[6];
NMCN_EXPORT extern const wchar_t* const strKeyCity[2];
NMCN_EXPORT extern const wchar_t* const strKeyRoad;
NMCN_EXPORT extern const wchar_t* const strChina_CHS;
NMCN_EXPORT extern const wchar_t* const strChina_CHT;
NMCN_EXPORT extern const wchar_t* const strTaiwan_CHS;
NMCN_EXPORT extern const wchar_t* const strTaiwan_CHT;
NMCN_EXPORT extern const wchar_t* const strHongkong;
NMCN_EXPORT extern const wchar_t* const strMacao_CHS;
NMCN_EXPORT extern const wchar_t* const strMacao_CHT;
NMCN_EXPORT extern const wchar_t* const ARR_SEPA;
NMCN_EXPORT extern const wchar_t* const ARR_STATE_HEAD;
NMCN_EXPORT extern const wchar_t* const ARR_COMMA;
NMCN_EXPORT extern const wchar_t* const ARR_None;

// 1028 Taiwan, 3076 Hong Kong, 5124 Macao, 2052 mainland China, or -1.
NMCN_EXPORT int JudgeCountryIdByAddr_CN(const wchar_t* address);
NMCN_EXPORT int SpliteAddr_CN(const wchar_t* address, NMCN_ADDRESS* record);
NMCN_EXPORT int SpliteAddr_Taiwan(const wchar_t* address, NMCN_ADDRESS* record);
NMCN_EXPORT int SpliteAddr_CHS(const wchar_t* address, NMCN_ADDRESS* record);
// A new string (free() it): rest, "\n", city, "\n", state.
NMCN_EXPORT wchar_t* ComposeAddressString(const NMCN_ADDRESS* record);
// Saves the card's address into its saved copy, splits it and writes it back composed (rest, city and
// state on lines of their own); true when the address was rewritten.
NMCN_EXPORT bool ChineseSpliteAddr(NMCN_CARD* card);
NMCN_EXPORT bool IsBig5Kanji(wchar_t c);
NMCN_EXPORT bool IsGB2312Kanji(wchar_t c);
NMCN_EXPORT bool Has_Big5Kanji_UniString(const wchar_t* text);
}
// The position of the earliest city of the dictionary in the address, or -1; city (64 characters) and
// state code (8) of its line. Bounds of -1 are not used.
NMCN_EXPORT int GetCityPos(const wchar_t* address, const wchar_t* key, CDicFile* dic, int field,
                           wchar_t* city, wchar_t* stateCode, int low, int high);
