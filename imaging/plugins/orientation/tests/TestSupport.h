// Helpers shared by the plug-in's tests.
#pragma once

#include "Binding.h"

#include <qv/pagegen/PageGen.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <fstream>
#include <sstream>
#include <string>

namespace zarntest {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A small Latin text page at 150 dpi.
inline qv::pagegen::Page TextPage(std::string* error) {
    qv::pagegen::PageLayout layout;
    layout.dpi = 150;
    layout.widthPx = 500;
    layout.heightPx = 420;
    layout.fontPt = 10;
    auto page = qv::pagegen::render(layout, error);
    return page ? std::move(*page) : qv::pagegen::Page{};
}

// Tests whose units call the helper and primitive libraries bind them once per suite.
class BoundLibraries : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ::unsetenv("QV_STUB_FAIL");
        ::setenv("QV_LIBRARY_DIR", ZARN_TEST_LIB_DIR, 1);
        ASSERT_EQ(zarn::BindLibraries(ZARN_TEST_LIB_DIR), 0);
    }
    static void TearDownTestSuite() { zarn::UnbindLibraries(); }
};

} // namespace zarntest
