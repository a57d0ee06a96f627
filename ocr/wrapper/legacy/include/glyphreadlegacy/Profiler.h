// The execution profiler of the older engine build: time spent in named sections, summed per name
// over all threads, written as a comma-separated table. Off until switched on ("EnableProfile").
#pragma once

#include "glyphread/GrExport.h"

#include <stdint.h>

GR_BEGIN_C

GR_API void profiler_initialize(void);
GR_API void profiler_terminate(void);
GR_API void profiler_setEnable(int32_t enable);
// Open and close a section of the calling thread; a section opened again inside itself counts once.
GR_API void profiler_start(const char* name);
GR_API void profiler_end(const char* name);
// Writes the table into the file name in the per-user logs folder (a relative name) or at an
// absolute path; nothing while profiling is off.
GR_API void profiler_writeLog(const char* path);

GR_END_C

#ifdef __cplusplus
namespace glyphreadlegacy::profiler {

bool enabled();
// Tests read time from their own clock (microseconds; negative: the clock failed); null: the system's.
void setClockForTests(int64_t (*clock)());

} // namespace glyphreadlegacy::profiler
#endif
