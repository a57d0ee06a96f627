// Messages of the trie store go to standard error only while the creation tool runs as a program;
// during recognition the store says nothing.
#pragma once

namespace glyphread::morph {

void setTrieMessages(bool on);
bool trieMessagesOn();
void trieMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace glyphread::morph
