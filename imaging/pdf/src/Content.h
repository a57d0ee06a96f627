// Content-stream tokens: operands and operators with their byte ranges.
#pragma once

#include "PdfObject.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::pdf {

struct ContentOp {
    std::string op;
    std::vector<Object> operands;
    size_t begin = 0; // first byte of the first operand (or of the operator)
    size_t end = 0;   // just past the operator
};

// Splits a content stream into operations; inline images (BI ... ID data EI) are one "BI" op.
bool tokenizeContent(const std::string& data, std::vector<ContentOp>& ops);

// Bounds a walk through the forms a content draws: a form is entered at most 16 deep, never while
// it is already being walked (a form that draws itself), and at most 4,096 times in one walk, so
// that forms drawing each other many times over cannot make a page's walk endless.
class FormWalk {
public:
    // Whether the form (its object number; 0 for a direct object) may be entered now; if so it is
    // walked until `leave`.
    bool enter(uint32_t form) {
        if (open_.size() >= kMaxDepth || entered_ >= kMaxForms) return false;
        if (form != 0 && std::find(open_.begin(), open_.end(), form) != open_.end()) return false;
        ++entered_;
        open_.push_back(form);
        return true;
    }
    void leave() { open_.pop_back(); }

private:
    static constexpr size_t kMaxDepth = 16;
    static constexpr int kMaxForms = 4096;
    std::vector<uint32_t> open_;
    int entered_ = 0;
};

} // namespace qv::pdf
