#pragma once

// Trace points and event-log records of the scanner code. They keep the interface the device and
// scan code call, write nothing anywhere, and hold a few values nobody reads.

#include <cstdint>
#include <string>

namespace qv::resident {

// Callers test it against 0x80000601 before a trace call; fixed from the start.
extern const uint32_t dwTrcOnOffFlg;

long WriteLog(int level, const char* functionLabel, unsigned kind, unsigned errorCode, const char* message);
void WriteTraceLog();
// 0 when stored; 1 for a null pointer or a type above 2.
int SetLogEvtCommonInfo(int type, const void* value);
// 1 when the text was stored in the slot in the Roman encoding (at most 259 bytes); else 0.
int DeviceRegistInfo(int slot, const char* text);
void SetDeviceNameWithID(uint16_t productId);
// Prints "dbg_buf.buf_ptr is null, can't write log." and returns 0.
int LogEvtSetEeprom(const uint8_t* block);

// Converts UTF-8 text to Mac OS Roman; false when a character has no Roman form.
bool toMacRoman(const char* utf8, std::string* out);

} // namespace qv::resident
