// The PDF object model shared by the reader, the writer and the object-level editor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::pdf {

struct Ref {
    uint32_t num = 0;
    uint32_t gen = 0;
    bool operator==(const Ref&) const = default;
    bool operator<(const Ref& o) const { return num != o.num ? num < o.num : gen < o.gen; }
};

enum class ObjType : uint8_t { Null, Bool, Int, Real, String, Name, Array, Dict, Ref, Stream };

struct Object;
using Dict = std::vector<std::pair<std::string, Object>>;
using Array = std::vector<Object>;

struct Object {
    ObjType type = ObjType::Null;
    bool b = false;
    bool hex = false;
    int64_t i = 0;
    double r = 0;
    std::string str; // string bytes, or the name without its slash
    Ref ref;
    std::shared_ptr<Array> arr;
    std::shared_ptr<Dict> dict;
    std::shared_ptr<std::string> stream; // raw (still filtered) stream data for a stream

    static Object null() { return {}; }
    static Object boolean(bool v) {
        Object o;
        o.type = ObjType::Bool;
        o.b = v;
        return o;
    }
    static Object integer(int64_t v) {
        Object o;
        o.type = ObjType::Int;
        o.i = v;
        return o;
    }
    static Object real(double v) {
        Object o;
        o.type = ObjType::Real;
        o.r = v;
        return o;
    }
    static Object name(std::string n) {
        Object o;
        o.type = ObjType::Name;
        o.str = std::move(n);
        return o;
    }
    static Object string(std::string s, bool hexForm = false) {
        Object o;
        o.type = ObjType::String;
        o.str = std::move(s);
        o.hex = hexForm;
        return o;
    }
    static Object reference(uint32_t n, uint32_t g) {
        Object o;
        o.type = ObjType::Ref;
        o.ref = {n, g};
        return o;
    }
    static Object array(Array a = {}) {
        Object o;
        o.type = ObjType::Array;
        o.arr = std::make_shared<Array>(std::move(a));
        return o;
    }
    static Object dictionary(Dict d = {}) {
        Object o;
        o.type = ObjType::Dict;
        o.dict = std::make_shared<Dict>(std::move(d));
        return o;
    }

    bool isNull() const { return type == ObjType::Null; }
    bool isNumber() const { return type == ObjType::Int || type == ObjType::Real; }
    bool isName() const { return type == ObjType::Name; }
    bool isName(std::string_view n) const { return type == ObjType::Name && str == n; }
    bool isDict() const { return type == ObjType::Dict || type == ObjType::Stream; }
    bool isStream() const { return type == ObjType::Stream; }
    bool isArray() const { return type == ObjType::Array; }
    bool isRef() const { return type == ObjType::Ref; }
    bool isString() const { return type == ObjType::String; }
    double number() const {
        return type == ObjType::Int ? static_cast<double>(i) : (type == ObjType::Real ? r : 0);
    }

    // Dictionary access (also on a stream's dictionary). Missing keys give a null object.
    const Object* find(std::string_view key) const;
    Object get(std::string_view key) const;
    void set(const std::string& key, Object v);
    void erase(std::string_view key);
    // A deep copy of arrays and dictionaries (stream data stays shared).
    Object clone() const;
};

// Serialise an object in PDF syntax (streams: the dictionary only).
void serialize(const Object& o, std::string& out);
std::string serialize(const Object& o);
std::string formatReal(double v);

// One token of PDF syntax.
enum class TokType {
    End,
    Error,
    Int,
    Real,
    String,
    HexString,
    Name,
    ArrayOpen,
    ArrayClose,
    DictOpen,
    DictClose,
    Keyword
};
struct Token {
    TokType type = TokType::End;
    std::string text; // decoded string bytes, name, keyword text
    int64_t i = 0;
    double r = 0;
    size_t begin = 0, end = 0;
};

class Lexer {
public:
    Lexer(std::string_view data, size_t pos = 0) : d_(data), pos_(pos) {}
    Token next();
    Token peek();
    size_t pos() const { return pos_; }
    void seek(size_t p) { pos_ = p; }
    void skipWhitespace();
    std::string_view data() const { return d_; }
    // Set by lenient parsing when it mended what it read: the object is not as the file wrote it.
    bool mended = false;

private:
    std::string_view d_;
    size_t pos_;
};

bool isPdfWhite(unsigned char c);
bool isPdfDelim(unsigned char c);

// Parses one object from a lexer (no indirect-object header, no stream data). References
// "n g R" are recognised. Returns false on a syntax error or nesting deeper than the limit.
// Lenient parsing, for files read as other readers read them, passes over tokens standing where a
// dictionary key belongs (a stray "0 R" after a value) instead of refusing the object, and reads an
// unknown word where an object belongs as its text; either sets the lexer's `mended`.
bool parseObject(Lexer& lx, Object& out, int depth = 0, bool lenient = false);

} // namespace qv::pdf
