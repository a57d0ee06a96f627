// Content-stream tokens: operands and operators with their byte ranges.
#pragma once

#include "PdfObject.h"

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

} // namespace qv::pdf
