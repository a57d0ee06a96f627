// The leveled family: qv::logError ... qv::logDebug. Same levels and destinations as printLog,
// with a level cache of its own and a stricter reading of the settings.

#include "LogInternal.h"
#include "QVLog/QVLog.h"

#include <cmath>

namespace qv::log::detail {

namespace {

int64_t leveledLevelFrom(const std::optional<plist::Value>& settings) {
    constexpr int64_t kDefault = QVLOG_LEVEL_NOTICE;
    if (!settings) return kDefault;
    const plist::Value* entry = settings->find("LogLevel");
    if (!entry || !(entry->isInteger() || entry->isBool() || entry->isReal())) return kDefault;
    // Only a number that is exactly an integer counts (3 or 3.0, not 3.5).
    if (entry->isReal() && std::trunc(*entry->asReal()) != *entry->asReal()) return kDefault;
    const auto level = entry->asInteger();
    if (!level) return kDefault;
    return *level == kLeveledUnread ? kLeveledUnread + 1 : *level;
}

} // namespace

int64_t leveledLogLevel() {
    const int64_t level = g_leveledLevel.load(std::memory_order_relaxed);
    if (level != kLeveledUnread) return level;
    const int64_t read = leveledLevelFrom(loadSettings(Family::Leveled));
    g_leveledLevel.store(read, std::memory_order_relaxed);
    return read;
}

void writeLeveled(int level, const char* file, const char* function, int line, const std::string& items) {
    const char* name = levelName(level);
    if (!name) return;
    std::string text = "[";
    text += name;
    text += "] ";
    text += place(file, line);
    text += " (";
    text += function ? function : "";
    text += "): ";
    text += items;
    emitLine(level, text);
}

} // namespace qv::log::detail
