// The direction engine's diagnostic log "M7BDKNIS.log" in the suite's log folder, written only
// when the settings' log mode asks for it: call records, timing lines and the character
// recognition information.
#pragma once

#include "qv/layout/Engine.h"

#include <string>

namespace qv::layout::engine {

// Reads the log settings (DODIDO.plist, section "COMMON": "LogMode", "LogMax", "OutFilePath"),
// forms the log folder below the suite's log folder and makes it when logging is on, and starts the
// clock. False when the configured path is 230 characters or longer or the folder cannot be made.
bool LogModeInit();
bool LogExtKtjInit(const char* name, int64_t openMode);
void LogExtDodidoIn(const char* name, const KTJ_INF* first, const KTJBITMAP* bitmap, const KTJ_INF* second);
void LogExtDodidoOut(const char* name, int32_t result);
// level 1: parameters and bitmap; 2: also the block, cell and line in work; others: parameters only.
bool LogExtKtjFunction(const char* name, int level, const KTJ_INF* params, const KTJBITMAP* bitmap,
                       const tagKTJBLOCK* block = nullptr, const KTJCELL* cell = nullptr,
                       const KTJLINE* line = nullptr);
bool LogWrite(const char* marker, const char* source, int32_t line, const char* message);
void LogInfoRecgStart(const char* name, uint8_t country);
void LogInfoRecgOneChar(const void* unused, int charNo, int kind, int value, uint16_t code, uint32_t distance,
                        uint32_t certainty, uint32_t threshold);
void LogInfoRecgEnd(const void* unused, const int counters[5]);
const char* GetCountryText(uint8_t country);
// The folder the log goes to (ending in "/"), as formed by the last LogModeInit.
std::string logFolder();
// Where a debug file named in the settings goes: always below the suite's log folder (a Windows
// form as its relative path, any other path with its root and climbing components dropped). Its
// folder is made.
std::string debugFilePath(const std::string& configured);

} // namespace qv::layout::engine
