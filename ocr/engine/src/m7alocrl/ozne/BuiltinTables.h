// The analyser's built-in category and connection tables: text lines in their table formats,
// null-terminated, Shift-JIS. The build writes them from the IPADIC sources (tools/morph-dictionary).
#pragma once

namespace glyphread::morph {

extern const char* const bi_pos[];
extern const char* const bi_ctb[];
extern const char* const bi_sct[];
extern const char* const bi_cct[];
extern const char* const bi_ict[];
extern const char* const bi_ics[];

} // namespace glyphread::morph
