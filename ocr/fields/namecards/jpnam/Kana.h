// Half-width katakana to full width: each unit from U+FF61 to U+FF9F becomes its full-width form, a
// letter followed by a voiced or semi-voiced mark one voiced letter. The libraries differ only in how
// many units they read.
#pragma once

// Reads in up to its zero, at most limit units, into out (cleared by the caller); the units read.
int widenKatakana(const char16_t* in, char16_t* out, int limit);
