// Helpers shared by the plug-in's tests.
#pragma once

#include <qv/pagegen/PageGen.h>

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

} // namespace zarntest
