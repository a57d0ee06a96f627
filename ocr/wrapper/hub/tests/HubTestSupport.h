// Shared helpers of the wrapper's tests: a captured log and a private library folder.
#pragma once

#include "Internal.h"

#include "qv/Paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ocrhubtest {

// Collects every line the wrapper logs while it lives.
class LogCapture {
public:
    LogCapture() {
        ocrhub::SetLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { ocrhub::SetLogSink({}); }
    bool contains(const std::string& text) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    std::vector<std::string> lines;
};

// An empty library folder of the test's own, named by $QV_LIBRARY_DIR.
class LibraryFolder {
public:
    LibraryFolder() : path(qv::paths::makeTempDir(qv::paths::cacheHome(), "ocrhub-libs")) {
        ::setenv("QV_LIBRARY_DIR", path.c_str(), 1);
    }
    ~LibraryFolder() {
        ::unsetenv("QV_LIBRARY_DIR");
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // Links a fake companion (a file of the fakes folder, relative) under its name.
    void add(const std::string& fake) const { addLibrary(std::string(OCRHUB_TEST_FAKES) + "/" + fake); }
    // Links a library built elsewhere (an absolute path) under its name.
    void addLibrary(const std::string& from) const {
        const std::string name = std::filesystem::path(from).filename();
        ASSERT_EQ(::symlink(from.c_str(), (path + "/" + name).c_str()), 0) << from;
    }
    std::string path;
};

// The wrapper as a fresh process has it: nothing loaded, no switch read, the state at load.
inline void ResetWrapper() {
    ocrhub::ReleaseLibraries();
    ocrhub::ResetOwnEngineState();
    ocrhub::libraries().highestLanguageCount = 0;
    ocrhub::settings() = ocrhub::Settings{};
    ocrhub::ResetLogState();
    ocrhub::ResetLanguageState();
    ocrhub::initErrorSpecify();
}

} // namespace ocrhubtest
