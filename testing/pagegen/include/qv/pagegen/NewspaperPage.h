#pragma once

// Newspaper-like pages: articles in a grid, each a title set in large type over one or two columns
// of running text, with rules between the articles, and every article's boxes as truth.

#include "qv/pagegen/LayoutElements.h"
#include "qv/pagegen/PageGen.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qv::pagegen {

struct ArticleTruth {
    std::array<int, 4> title;               // inclusive ink box of the title
    std::vector<std::array<int, 4>> bodies; // inclusive ink box of each text column
    bool panel = false;                     // the title is a heading panel: its box is the panel's
};

struct NewspaperPage {
    BitCanvas page{0, 0};
    int dpi = 0;
    std::vector<ArticleTruth> articles;
    std::vector<std::array<int, 4>> rules; // the rules between articles
};

// `layout` gives the page size, resolution, script, font and seed (its margin around the grid);
// rows x columns articles, each with `bodyColumns` text columns. With `panelEvery` n above 0 the
// title of every n-th article (the first of them included) is a heading panel: white type of
// 40 points on a black ground. nullopt with a message when a part cannot be rendered.
std::optional<NewspaperPage> renderNewspaper(const PageLayout& layout, int rows, int columns, int bodyColumns,
                                             std::string* error = nullptr, int panelEvery = 0);

} // namespace qv::pagegen
