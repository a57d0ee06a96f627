#pragma once

// Text of our own for the scripts the page generator sets from word lists, and Chinese sentences.

#include "qv/pagegen/PageGen.h"

#include <string>
#include <vector>

namespace qv::pagegen {

// Everyday words of Cyrillic (Russian), Korean, Arabic or Thai; empty for the other scripts.
const std::vector<std::string>& scriptWords(Script script);

// Sentences in simplified Chinese characters, each ended by a full stop.
const std::vector<std::string>& chineseSentences();

// How a script's lines are shaped: ISO 15924 tag, language, right to left.
struct ScriptShaping {
    const char* tag;
    const char* language;
    bool rightToLeft;
};
ScriptShaping scriptShaping(Script script);

} // namespace qv::pagegen
