/*
 * Turns PDF syntax into Object values and back, and gives the dictionary access that goes with
 * them. Text goes through Lexer, which cuts it into tokens from a movable position, and
 * parseObject builds one object from those tokens, calling itself for arrays and dictionaries;
 * serialize walks the finished tree the other way. Copies of an Object share their array,
 * dictionary and stream data through shared pointers, so an edit through one copy shows in the
 * others unless clone came first. Dictionaries are plain lists of pairs that keep the order in
 * which keys were read or added.
 */
#include "PdfObject.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace qv::pdf {

namespace {
// Each level of nesting is one more recursive call of parseObject, so this bounds the stack a
// deeply nested input can use. The outermost object is at depth 0, and a call at depth 201 is
// refused.
constexpr int kMaxDepth = 200;
// The most array elements whose room the reader keeps between objects.
constexpr size_t kKeptPending = 1024;
} // namespace

// A linear search in which the first match wins: the parser keeps repeated keys as separate pairs,
// and the later ones stay hidden here. The pointer leads into the shared dictionary, so adding or
// erasing entries can invalidate it.
const Object* Object::find(std::string_view key) const {
    if (!dict) return nullptr;
    for (const auto& [k, v] : *dict)
        if (k == key) return &v;
    return nullptr;
}

// The result is a copy, but an array or dictionary in it is still the one held by this object;
// clone it before changing it on its own.
Object Object::get(std::string_view key) const {
    const Object* o = find(key);
    return o ? *o : Object{};
}

// Replaces the value in place, so the key keeps its position, and appends a key that is new. An
// existing dictionary is changed for every Object that shares it. The type is left alone: on a
// default Object this makes a dictionary but the type stays Null.
void Object::set(const std::string& key, Object v) {
    if (!dict) dict = std::make_shared<Dict>();
    for (auto& [k, val] : *dict)
        if (k == key) {
            val = std::move(v);
            return;
        }
    dict->emplace_back(key, std::move(v));
}

void Object::erase(std::string_view key) {
    if (!dict) return;
    for (auto it = dict->begin(); it != dict->end(); ++it)
        if (it->first == key) {
            dict->erase(it);
            // The erase has invalidated the iterator, so the loop must not go on.
            return;
        }
}

// Starts from a shallow copy, which takes the scalars and shares the stream bytes, then gives the
// copy its own containers, filled recursively. References are copied as numbers and not followed,
// so objects that refer to each other in a circle do not make it loop.
Object Object::clone() const {
    Object o = *this;
    if (arr) {
        o.arr = std::make_shared<Array>();
        o.arr->reserve(arr->size());
        for (const auto& e : *arr)
            o.arr->push_back(e.clone());
    }
    if (dict) {
        o.dict = std::make_shared<Dict>();
        o.dict->reserve(dict->size());
        for (const auto& [k, v] : *dict)
            o.dict->emplace_back(k, v.clone());
    }
    return o;
}

bool isPdfWhite(unsigned char c) {
    return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}
bool isPdfDelim(unsigned char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

// Writes a number without an exponent, which PDF syntax does not have. Whole values go out as
// integers (3.0 gives "3"), others with at most six decimals and no trailing zeros (0.5 goes from
// "0.500000" to "0.5"). Infinity and NaN have no PDF form and become "0".
std::string formatReal(double v) {
    if (!std::isfinite(v)) return "0";
    // Below 1e15 a whole double fits a long long with room to spare, so the cast is exact.
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        return buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    // This stops at the decimal point, so zeros before it are kept: 100.0000001 prints as
    // "100.000000" and ends as "100".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative value rounds to this: -0.0000001 prints as "-0.000000" and is stripped to
    // "-0".
    if (s == "-0") s = "0";
    return s;
}

static void serializeName(const std::string& n, std::string& out) {
    out += '/';
    static const char* hexd = "0123456789ABCDEF";
    for (unsigned char c : n) {
        // The escape sign itself must be escaped, or the lexer would take a literal '#' followed
        // by two hex digits for one byte. A name holding "A B" is written "/A#20B" and read back
        // unchanged.
        if (c < 0x21 || c > 0x7e || c == '#' || isPdfDelim(c)) {
            out += '#';
            out += hexd[c >> 4];
            out += hexd[c & 15];
        } else
            out += static_cast<char>(c);
    }
}

void serialize(const Object& o, std::string& out) {
    switch (o.type) {
    case ObjType::Null:
        out += "null";
        break;
    case ObjType::Bool:
        out += o.b ? "true" : "false";
        break;
    case ObjType::Int:
        out += std::to_string(o.i);
        break;
    case ObjType::Real:
        out += formatReal(o.r);
        break;
    case ObjType::Name:
        serializeName(o.str, out);
        break;
    case ObjType::String:
        if (o.hex) {
            static const char* hexd = "0123456789ABCDEF";
            out += '<';
            for (unsigned char c : o.str) {
                out += hexd[c >> 4];
                out += hexd[c & 15];
            }
            out += '>';
        } else {
            out += '(';
            for (unsigned char c : o.str) {
                // Parentheses are escaped even when balanced, so the string's own bytes can never
                // close it.
                if (c == '(' || c == ')' || c == '\\') {
                    out += '\\';
                    out += static_cast<char>(c);
                } else if (c == '\r')
                    out += "\\r";
                else if (c == '\n')
                    out += "\\n";
                else
                    out += static_cast<char>(c);
            }
            out += ')';
        }
        break;
    case ObjType::Ref:
        out += std::to_string(o.ref.num);
        out += ' ';
        out += std::to_string(o.ref.gen);
        out += " R";
        break;
    case ObjType::Array:
        out += '[';
        if (o.arr)
            for (size_t k = 0; k < o.arr->size(); ++k) {
                if (k) out += ' ';
                serialize((*o.arr)[k], out);
            }
        out += ']';
        break;
    case ObjType::Dict:
    case ObjType::Stream:
        out += "<<";
        if (o.dict)
            for (const auto& [k, v] : *o.dict) {
                // Nothing is needed between a value and the next key, since the slash ends the
                // token before it: "<</A 1/B 2>>".
                serializeName(k, out);
                out += ' ';
                serialize(v, out);
            }
        out += ">>";
        break;
    }
}

std::string serialize(const Object& o) {
    std::string s;
    serialize(o, s);
    return s;
}

void Lexer::skipWhitespace() {
    while (pos_ < d_.size()) {
        unsigned char c = static_cast<unsigned char>(d_[pos_]);
        if (isPdfWhite(c))
            ++pos_;
        else if (c == '%') {
            // The line ending is left for the outer loop, which passes it as white space.
            while (pos_ < d_.size() && d_[pos_] != '\n' && d_[pos_] != '\r')
                ++pos_;
        } else
            break;
    }
}

static int hexVal(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the token in full and puts the position back, so the following next() lexes it again.
Token Lexer::peek() {
    size_t save = pos_;
    Token t = next();
    pos_ = save;
    return t;
}

// Skips white space and comments, then chooses the token by its first byte. At the end of the data
// it returns End each time without moving, so loops over tokens must stop on it. Malformed strings
// and stray closing signs give Error.
Token Lexer::next() {
    skipWhitespace();
    Token t;
    t.begin = pos_;
    if (pos_ >= d_.size()) {
        t.type = TokType::End;
        t.end = pos_;
        return t;
    }
    unsigned char c = static_cast<unsigned char>(d_[pos_]);
    if (c == '[' || c == ']') {
        t.type = c == '[' ? TokType::ArrayOpen : TokType::ArrayClose;
        ++pos_;
    } else if (c == '<' && pos_ + 1 < d_.size() && d_[pos_ + 1] == '<') {
        t.type = TokType::DictOpen;
        pos_ += 2;
    } else if (c == '>' && pos_ + 1 < d_.size() && d_[pos_ + 1] == '>') {
        t.type = TokType::DictClose;
        pos_ += 2;
    } else if (c == '<') {
        ++pos_;
        int hi = -1;
        // The type stays Error until the closing sign is found, so a string cut off by the end of
        // the data or broken by a non-hex byte is reported as such.
        t.type = TokType::Error;
        while (pos_ < d_.size()) {
            unsigned char h = static_cast<unsigned char>(d_[pos_++]);
            if (h == '>') {
                t.type = TokType::HexString;
                break;
            }
            if (isPdfWhite(h)) continue;
            int v = hexVal(h);
            if (v < 0) break;
            if (hi < 0)
                hi = v;
            else {
                t.text += static_cast<char>(hi * 16 + v);
                hi = -1;
            }
        }
        // A missing last digit counts as zero: "<901FA>" gives the bytes 90, 1F and A0.
        if (t.type == TokType::HexString && hi >= 0) t.text += static_cast<char>(hi * 16);
    } else if (c == '(') {
        ++pos_;
        // Unescaped parentheses may nest, and only the one that brings this count to zero ends the
        // string: "(a(b)c)" gives "a(b)c".
        int nest = 1;
        t.type = TokType::Error;
        while (pos_ < d_.size()) {
            unsigned char s = static_cast<unsigned char>(d_[pos_++]);
            if (s == '\\') {
                if (pos_ >= d_.size()) break;
                unsigned char e = static_cast<unsigned char>(d_[pos_++]);
                switch (e) {
                case 'n':
                    t.text += '\n';
                    break;
                case 'r':
                    t.text += '\r';
                    break;
                case 't':
                    t.text += '\t';
                    break;
                case 'b':
                    t.text += '\b';
                    break;
                case 'f':
                    t.text += '\f';
                    break;
                case '\r':
                    // A backslash before a line ending continues the string on the next line and
                    // adds nothing; CR LF counts as one ending.
                    if (pos_ < d_.size() && d_[pos_] == '\n') ++pos_;
                    break;
                case '\n':
                    break;
                default:
                    if (e >= '0' && e <= '7') {
                        int v = e - '0';
                        // At most three octal digits are taken: "\0053" is byte 5 followed by the
                        // character '3', and "\53" is 43, a plus sign. Values above 255 keep their
                        // low eight bits.
                        for (int k = 0; k < 2 && pos_ < d_.size() && d_[pos_] >= '0' && d_[pos_] <= '7'; ++k)
                            v = v * 8 + (d_[pos_++] - '0');
                        t.text += static_cast<char>(v & 0xff);
                    } else
                        t.text += static_cast<char>(e);
                }
            } else if (s == '(') {
                ++nest;
                t.text += '(';
            } else if (s == ')') {
                if (--nest == 0) {
                    t.type = TokType::String;
                    break;
                }
                t.text += ')';
            } else
                t.text += static_cast<char>(s);
        }
    } else if (c == '/') {
        ++pos_;
        t.type = TokType::Name;
        while (pos_ < d_.size()) {
            unsigned char n = static_cast<unsigned char>(d_[pos_]);
            if (isPdfWhite(n) || isPdfDelim(n)) break;
            // A '#' without two hex digits after it is kept as an ordinary character.
            if (n == '#' && pos_ + 2 < d_.size() && hexVal(d_[pos_ + 1]) >= 0 && hexVal(d_[pos_ + 2]) >= 0) {
                t.text += static_cast<char>(hexVal(d_[pos_ + 1]) * 16 + hexVal(d_[pos_ + 2]));
                pos_ += 3;
            } else {
                t.text += static_cast<char>(n);
                ++pos_;
            }
        }
    } else if (c == ')' || c == '>' || c == '{' || c == '}') {
        t.type = c == '{' || c == '}' ? TokType::Keyword : TokType::Error;
        t.text = std::string(1, static_cast<char>(c));
        ++pos_;
    } else {
        // The first byte is neither white space nor a delimiter here, so at least one is taken and
        // the lexer moves on.
        while (pos_ < d_.size()) {
            unsigned char n = static_cast<unsigned char>(d_[pos_]);
            if (isPdfWhite(n) || isPdfDelim(n)) break;
            t.text += static_cast<char>(n);
            ++pos_;
        }
        const std::string& w = t.text;
        bool numeric = !w.empty();
        bool dot = false;
        int digits = 0;
        for (size_t k = 0; k < w.size(); ++k) {
            char ch = w[k];
            // A sign counts only in front and only one point is allowed, so "-.5" is a number
            // while "1e30" and "1-2" become keywords. The digit count keeps a lone "+" or "." from
            // passing as a number.
            if ((ch == '+' || ch == '-') && k == 0) continue;
            if (ch == '.' && !dot) {
                dot = true;
                continue;
            }
            if (ch >= '0' && ch <= '9') {
                ++digits;
                continue;
            }
            numeric = false;
            break;
        }
        if (numeric && digits > 0) {
            if (!dot) {
                t.type = TokType::Int;
                // from_chars accepts a leading minus but not a plus, so the plus is stepped over.
                const char* b = w.data() + (w[0] == '+' ? 1 : 0);
                auto res = std::from_chars(b, w.data() + w.size(), t.i);
                // An integer too large for 64 bits, such as 99999999999999999999, is kept as an
                // approximate real.
                if (res.ec != std::errc()) {
                    t.type = TokType::Real;
                    t.r = std::strtod(w.c_str(), nullptr);
                }
            } else {
                t.type = TokType::Real;
                t.r = std::strtod(w.c_str(), nullptr);
            }
        } else
            t.type = TokType::Keyword;
    }
    t.end = pos_;
    return t;
}

// Consumes the tokens of one object and leaves the lexer just after it. On failure the position is
// wherever reading stopped and out may be partly filled, as with a dictionary that breaks off.
bool parseObject(Lexer& lx, Object& out, int depth, bool lenient) {
    if (depth > kMaxDepth) return false;
    Token t = lx.next();
    switch (t.type) {
    case TokType::Int: {
        // Possibly "n g R".
        size_t save = lx.pos();
        Token g = lx.next();
        // Both numbers must fit the 32-bit fields of Ref before they are narrowed.
        if (g.type == TokType::Int && t.i >= 0 && g.i >= 0 && t.i <= 0xffffffffLL && g.i <= 0xffffffffLL) {
            Token r = lx.next();
            if (r.type == TokType::Keyword && r.text == "R") {
                out = Object::reference(static_cast<uint32_t>(t.i), static_cast<uint32_t>(g.i));
                return true;
            }
        }
        // Not a reference, so the tokens read ahead are given back: in "[12 0 5]" the 12 is
        // returned alone and reading resumes at the 0.
        lx.seek(save);
        out = Object::integer(t.i);
        return true;
    }
    case TokType::Real:
        out = Object::real(t.r);
        return true;
    case TokType::String:
        out = Object::string(std::move(t.text), false);
        return true;
    case TokType::HexString:
        out = Object::string(std::move(t.text), true);
        return true;
    case TokType::Name:
        out = Object::name(std::move(t.text));
        return true;
    case TokType::ArrayOpen: {
        // The elements wait on one stack shared by the arrays being read inside each other, so
        // that each array is made once at its length instead of growing an element at a time.
        thread_local Array pending;
        // Cuts the stack back to where this array began on every way out, failures included, so
        // that a failed parse leaves nothing for the enclosing array or the next call. The
        // outermost array also frees the buffer if it has grown past the limit.
        struct Unwind {
            Array& stack;
            size_t start;
            ~Unwind() {
                stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(start), stack.end());
                if (start == 0 && stack.capacity() > kKeptPending) Array().swap(stack);
            }
        } unwind{pending, pending.size()};
        for (;;) {
            Token p = lx.peek();
            if (p.type == TokType::ArrayClose) {
                lx.next();
                out = Object::array();
                // Takes only this array's part of the stack. In "[1 [2 3] 4]" the inner array
                // starts at index 1 and takes 2 and 3, and the 1 below stays for the outer one.
                // The iterators are made here because earlier pushes may have moved the storage.
                out.arr->assign(
                    std::make_move_iterator(pending.begin() + static_cast<std::ptrdiff_t>(unwind.start)),
                    std::make_move_iterator(pending.end()));
                return true;
            }
            if (p.type == TokType::End || p.type == TokType::Error) return false;
            // Read into a local first: a nested array pushes onto the same stack, which could move
            // an element being filled there.
            Object e;
            if (!parseObject(lx, e, depth + 1, lenient)) return false;
            pending.push_back(std::move(e));
        }
    }
    case TokType::DictOpen: {
        out = Object::dictionary();
        for (;;) {
            Token k = lx.next();
            if (k.type == TokType::DictClose) return true;
            if (k.type != TokType::Name) {
                // End must fail even in lenient reading, since next() would return it forever.
                if (!lenient || k.type == TokType::End || k.type == TokType::Error) return false;
                // A stray array or dictionary is passed over whole, any other token alone.
                lx.mended = true;
                if (k.type == TokType::ArrayOpen || k.type == TokType::DictOpen) {
                    // Goes back to the opening sign so that parseObject reads the stray container
                    // from its start.
                    lx.seek(k.begin);
                    Object stray;
                    if (!parseObject(lx, stray, depth + 1, lenient)) return false;
                }
                continue;
            }
            Object v;
            Token p = lx.peek();
            if (p.type == TokType::DictClose) {
                // A last key without a value is kept with a null one, in strict reading too.
                out.dict->emplace_back(std::move(k.text), Object{});
                continue;
            }
            if (!parseObject(lx, v, depth + 1, lenient)) return false;
            out.dict->emplace_back(std::move(k.text), std::move(v));
        }
    }
    case TokType::Keyword:
        if (t.text == "true" || t.text == "false") {
            out = Object::boolean(t.text == "true");
            return true;
        }
        if (t.text == "null") {
            out = Object::null();
            return true;
        }
        // An unknown word where an object belongs ("1e30") is read as its text, as qpdf reads it;
        // a word of the file's structure still ends the object.
        if (lenient && t.text != "R" && t.text != "obj" && t.text != "endobj" && t.text != "stream" &&
            t.text != "endstream" && t.text != "xref" && t.text != "trailer" && t.text != "startxref" &&
            t.text != "{" && t.text != "}") {
            lx.mended = true;
            out = Object::string(std::move(t.text), false);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace qv::pdf
