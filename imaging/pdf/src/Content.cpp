/*
 * Cuts a content stream into operations in one forward pass. Operands pile up in a pending record
 * until a keyword arrives, which closes the record with its byte range and starts a fresh one.
 * Operands left over at the end of the data are dropped, and after a false return the output still
 * holds the operations found before the bad spot.
 */
#include "Content.h"

namespace qv::pdf {

bool tokenizeContent(const std::string& data, std::vector<ContentOp>& ops) {
    Lexer lx(data);
    ContentOp cur;
    bool haveBegin = false;
    for (;;) {
        lx.skipWhitespace();
        size_t start = lx.pos();
        Token t = lx.peek();
        if (t.type == TokType::End) break;
        if (t.type == TokType::Error) return false;
        if (t.type == TokType::Keyword) {
            lx.next();
            if (!haveBegin) cur.begin = t.begin;
            cur.op = t.text;
            if (t.text == "BI") {
                // Skip the inline image's dictionary and data up to EI.
                size_t id = std::string::npos, p = t.end;
                for (;;) {
                    // A separate lexer reads the image's dictionary, so `lx` moves only once the
                    // end of the image is known.
                    Lexer il(data, p);
                    Token k = il.next();
                    if (k.type == TokType::End) return false;
                    if (k.type == TokType::Keyword && k.text == "ID") {
                        id = k.end;
                        break;
                    }
                    p = k.end;
                }
                // One separator byte follows ID. EI counts only with white space before it and
                // white space or the end of data after it, since image bytes may contain those
                // letters.
                size_t q = id + 1;
                size_t ei = std::string::npos;
                while (q + 1 < data.size()) {
                    if (data[q] == 'E' && data[q + 1] == 'I' &&
                        isPdfWhite(static_cast<unsigned char>(data[q - 1])) &&
                        (q + 2 >= data.size() || isPdfWhite(static_cast<unsigned char>(data[q + 2])))) {
                        ei = q;
                        break;
                    }
                    ++q;
                }
                if (ei == std::string::npos) return false;
                lx.seek(ei + 2);
            }
            cur.end = lx.pos();
            ops.push_back(std::move(cur));
            cur = ContentOp{};
            haveBegin = false;
            continue;
        }
        Object o;
        // Back to the operand's first byte, so that parseObject() reads it whole.
        lx.seek(start);
        if (!parseObject(lx, o)) return false;
        if (!haveBegin) {
            cur.begin = start;
            haveBegin = true;
        }
        cur.operands.push_back(std::move(o));
    }
    return true;
}

} // namespace qv::pdf
