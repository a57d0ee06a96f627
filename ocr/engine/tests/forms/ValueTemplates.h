/*
 * Builds one value expression from a pattern text and a category list and hangs it into two
 * template layouts. The constructor fills the shared expression first, then links it through a
 * data record, a string and a node into the version 2 structure, and straight from a string and a
 * node into the version 1 keyword. The links are addresses of the object's own members, so it has
 * to stay where it was built: a copy would still point into the original.
 */
#pragma once

// Value-pattern templates of the data-area verification in both template versions.

#include <string>
#include <utility>
#include <vector>

#include "glyphread/MetaLogical.h"
#include "glyphread/VumoOcr.h"
#include "logstructure/MetaLogical1.h"

namespace formstest {

// One value pattern in the templates of both versions, under template node 5.
struct ValueTemplates {
    std::string pattern;
    std::vector<uint8_t> categories;
    VUMOOCR_REGULAR_EXP element{};
    VUMOOCR_HIER_REGULAR_EXP exp{};
    // version 2
    VUMOOCR_META_LOGICAL_DATA data{};
    VUMOOCR_META_LOGICAL_STRING string2{};
    VUMOOCR_META_LOGICAL_STRING* strings2[1] = {&string2};
    VUMOOCR_META_LOGICAL_NODE node2{};
    VUMOOCR_META_LOGICAL_NODE* nodes2[1] = {&node2};
    VUMOOCR_META_LOGICAL_STRUCTURE v2{};
    // version 1
    MetaLogicalString string1{};
    MetaLogicalString* strings1[1] = {&string1};
    MetaLogicalNode node1{};
    MetaLogicalNode* nodes1[1] = {&node1};
    VUMOOCR_KEYWORD v1{};

    ValueTemplates(const std::string& p, std::vector<uint8_t> cats)
        : pattern(p), categories(std::move(cats)) {
        element.pattern = pattern.data();
        element.categories = categories.empty() ? nullptr : categories.data();
        element.categoryCount = int32_t(categories.size());
        // At least one occurrence; a maximum of 0 sets no upper bound, so the position builder
        // falls back on its limit.
        element.minimum = 1;
        element.maximum = 0;
        exp = {&element, 1};
        data.exp = &exp;
        string2.dataCands = &data;
        string2.dataCandCount = 1;
        node2.metaNodeId = 5;
        node2.strings = strings2;
        node2.stringCount = 1;
        v2.nodes = nodes2;
        v2.nodeCount = 1;
        string1.dataCands = &exp;
        string1.dataCandCount = 1;
        node1.id = 5;
        node1.strings = strings1;
        node1.stringCount = 1;
        v1.nodes = nodes1;
        v1.nodeCount = 1;
    }
};

} // namespace formstest
