// The Japanese name library NMlibJpNam: katakana readings of Japanese personal names from the name
// dictionary M7BDIDCN.DIC in its resource folder, and half-width to full-width katakana.
#pragma once

#include "NameCard.h"

#include <cstdint>

#define NMJP_EXPORT __attribute__((visibility("default")))

extern "C" {
// 0 when the dictionary is open; -2 without memory; -1 otherwise.
NMJP_EXPORT int initLibrary();
NMJP_EXPORT int freeLibrary();
// The full-width reading "family given" and the two parts of the name (new strings, free() them): 0,
// or -1 when no split of the name has readings for both parts.
NMJP_EXPORT int searchNameYomi(const wchar_t* name, wchar_t** reading, wchar_t** family, wchar_t** given);
// The half-width reading "family given" of a name whose parts are separated by its first space (a new
// string, free() it): 0 when at least one part has a reading (a part without one reads as empty), -1
// otherwise.
NMJP_EXPORT int get_yomilist(const wchar_t* name, wchar_t** reading);
// The card's name read as by searchNameYomi: 0 with the full-width reading in the card's name reading
// and the name rewritten as "family given"; -1 otherwise.
NMJP_EXPORT int DealWithName(NMCN_CARD* card);
NMJP_EXPORT int acnam_init();
NMJP_EXPORT int acnam_end();
// The reading of Shift_JIS text as half-width katakana bytes (at most 14) into a 15-byte buffer: 0 when
// found, 1 otherwise. Kind 0 family name, 1 given name.
NMJP_EXPORT int acnam_getyomi(const char* text, int kind, char* reading);
// Half-width katakana of in (up to its zero, at most 128 units) as full width into out, which the
// caller cleared; the number of units read.
NMJP_EXPORT int convertDBC2SBC(const char16_t* in, char16_t* out);
// A half-width katakana with its voiced (1) or semi-voiced (2) mark as one full-width unit: 0, else 1.
NMJP_EXPORT int ConvertJapChar2SBC(char16_t c, int mark, char16_t* out);
// One half-width katakana or ASCII character 0x21 to 0x7E in full width: 0, else 1.
NMJP_EXPORT int JapUnicode_DBC2SBC(char16_t c, char16_t* out);
NMJP_EXPORT uint16_t ctlSj2Hmk(uint16_t code);
NMJP_EXPORT uint16_t ctlSj2Jis(uint16_t code);
NMJP_EXPORT uint8_t slcetoa(uint8_t byte, int tableType);
}
