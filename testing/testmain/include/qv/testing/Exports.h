#pragma once

// What a shared library exports, for the tests that hold a library to its list of entry points.

#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace qv::testing {

// The names a list file holds, one a line; empty lines are skipped.
inline std::set<std::string> readNameList(const std::string& path) {
    std::ifstream in(path);
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.insert(line);
    return names;
}

// The dynamic symbols the library defines, as `nm -D --defined-only` lists them, without the
// linker's own (__bss_start, _edata, _end and other names starting with '_'). Absent when nm
// cannot be run or fails on the file.
inline std::optional<std::set<std::string>> definedExports(const std::string& library) {
    const std::string cmd = "nm -D --defined-only '" + library + "' 2>/dev/null";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::set<std::string> found;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string s(line);
        s.erase(s.find_last_not_of("\r\n") + 1);
        const auto pos = s.rfind(' ');
        const std::string name = pos == std::string::npos ? s : s.substr(pos + 1);
        if (!name.empty() && name[0] != '_') found.insert(name);
    }
    if (pclose(pipe) != 0 && found.empty()) return std::nullopt;
    return found;
}

} // namespace qv::testing
