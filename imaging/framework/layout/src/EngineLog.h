// The direction engine's text log "M7BDKNIS.log" in the suite's log folder, written only when the
// settings' log mode asks for it.
#pragma once

#include "qv/layout/Engine.h"

#include <string>

namespace qv::layout::engine {

// Reads the log settings (DODIDO.plist, section "COMMON": "LogMode", "LogMax") and makes the log
// folder when logging is on; false when the folder cannot be made.
bool LogModeInit();
bool LogExtKtjInit(const char* name, int64_t openMode);
void LogExtDodidoIn(const char* name, const KTJ_INF* first, const KTJBITMAP* bitmap, const KTJ_INF* second);
void LogExtDodidoOut(const char* name, int32_t result);
bool LogWrite(const char* marker, const char* source, int32_t line, const char* message);
// The folder the log goes to (ending in "/").
std::string logFolder();

} // namespace qv::layout::engine
