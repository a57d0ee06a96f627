// The tuning-key store, built once at load from the key table and the settings file beside the library.
#include "Frame.h"
#include "KeyTable.h"

#include "qv/plist/Plist.h"

#include <optional>
#include <sstream>
#include <stdexcept>

namespace dewarp {

namespace {

// The text value of key in section, or nothing (no file, no section, no key, or not a string).
std::optional<std::string> textValue(const std::optional<qv::plist::Value>& root, const char* section,
                                     const char* key) {
    if (!root) return std::nullopt;
    const qv::plist::Value* v = root->findPath({section, key});
    if (v == nullptr) return std::nullopt;
    const std::string* s = v->asString();
    // Texts longer than a value can be are treated as absent.
    if (s == nullptr || s->size() > 255) return std::nullopt;
    return *s;
}

std::string mapKey(const char* key, const char* section) {
    return std::string(key) + "@" + section;
}

} // namespace

bool parseLeadingInt(const std::string& text, int32_t* out) {
    std::istringstream in(text);
    int value = 0;
    in >> value;
    if (in.fail()) return false;
    *out = value;
    return true;
}

bool parseLeadingDouble(const std::string& text, double* out) {
    std::istringstream in(text);
    double value = 0;
    in >> value;
    if (in.fail()) return false;
    *out = value;
    return true;
}

IniFile::IniFile(const std::string& path) : m_path(path) {
    const std::optional<qv::plist::Value> root = qv::plist::readFile(path);
    for (const KeyRow& row : kKeyTable) {
        const std::string mk = mapKey(row.key, row.section);
        const std::optional<std::string> text = textValue(root, row.section, row.key);
        if (row.isDouble) {
            double lo = 0, hi = 0, def = 0, value = 0;
            parseLeadingDouble(row.min, &lo);
            parseLeadingDouble(row.max, &hi);
            parseLeadingDouble(row.def, &def);
            if (!text || text->empty() || !parseLeadingDouble(*text, &value)) value = def;
            if (value < lo || value > hi) value = def;
            if (m_doubles.count(mk) != 0) throw std::invalid_argument("duplicate default ini key");
            m_doubles.emplace(mk, value);
        } else {
            int32_t lo = 0, hi = 0, def = 0, value = 0;
            parseLeadingInt(row.min, &lo);
            parseLeadingInt(row.max, &hi);
            parseLeadingInt(row.def, &def);
            if (!text || text->empty() || !parseLeadingInt(*text, &value)) value = def;
            if (value < lo || value > hi) value = def;
            if (m_ints.count(mk) != 0) throw std::invalid_argument("duplicate default ini key");
            m_ints.emplace(mk, value);
        }
    }
}

int IniFile::getIntValue(const char* key, const char* section) const {
    const std::string mk = mapKey(key, section);
    {
        std::lock_guard lock(m_intLock);
        const auto it = m_ints.find(mk);
        if (it != m_ints.end()) return it->second;
    }
    DEWARP_PARAM_ERROR();
}

double IniFile::getDoubleValue(const char* key, const char* section) const {
    const std::string mk = mapKey(key, section);
    {
        std::lock_guard lock(m_doubleLock);
        const auto it = m_doubles.find(mk);
        if (it != m_doubles.end()) return it->second;
    }
    DEWARP_PARAM_ERROR();
}

} // namespace dewarp
