/*
 * Keeps one process-wide atomic switch, off at start, that decides for each message whether it is
 * formatted to standard error or dropped at once.
 */
#include "m7alocrl/ctrie/TrieMessages.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace glyphread::morph {
namespace {
std::atomic<bool> messagesOn{false};
}

void setTrieMessages(bool on) {
    messagesOn.store(on);
}

bool trieMessagesOn() {
    return messagesOn.load();
}

void trieMessage(const char* format, ...) {
    if (!messagesOn.load()) return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stderr, format, ap);
    va_end(ap);
}

} // namespace glyphread::morph
