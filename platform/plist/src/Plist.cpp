/*
 * Turns property lists, XML or binary, into trees of Value and back, in memory or on disk. On
 * reading, the bytes pass a structural check, then the plist library parses them, and toValue
 * copies the library's tree into Values before that tree is freed. On writing, XML goes through a
 * library tree built by toNode, and the resulting text is then patched for years and fractions of
 * a second; binary is produced directly by BinaryWriter. Because the library's XML carries whole
 * seconds, the fractions travel beside the tree as a list in document order, so every walk has to
 * meet the dates in the same order. Failures come back as an empty result or false, with a message
 * in the caller's error string if one was given.
 */
#include "qv/plist/Plist.h"

#include "BinaryCheck.h"
#include "XmlCheck.h"

#include <plist/plist.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace qv::plist {

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the reference date of property-list dates.
constexpr int64_t kReferenceOffset = 978307200;
// Deeper nesting than this is refused; no real settings file comes near it.
constexpr int kMaxDepth = 512;

// Frees a whole library tree from its root. Only a node without a parent may be held by a NodePtr:
// once a node is appended to an array or set in a dictionary, the parent frees it, and a second
// owner would free it twice.
struct NodeDeleter {
    void operator()(void* node) const {
        if (node) plist_free(static_cast<plist_t>(node));
    }
};
using NodePtr = std::unique_ptr<void, NodeDeleter>;

// The public functions take an optional error pointer; a null one means the caller wants no
// message.
void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// The one rule for strings and keys, on reading and on writing: valid UTF-8 without a NUL (the C
// interface cannot carry one), so whatever is read can be written again.
bool validUtf8(const std::string& s) {
    // Decoded by hand, byte by byte, through unsigned char, so that bytes from 0x80 up do not turn
    // negative in the comparisons.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // The lead byte gives the sequence's length and the top bits of the code point. E2 82 AC
        // starts with cp = 2, becomes 0x82 after the second byte and 0x20AC after the third.
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // A continuation byte (0x80 to 0xBF) with no lead byte before it, or a byte from 0xF8
            // up, which starts no sequence.
            return false;
        }
        // A sequence cut off by the end of the string; without this test the loop below would read
        // past it.
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The bit patterns alone would let through overlong forms, surrogates and values past the
        // last code point. C0 80 decodes to 0 in two bytes and would bring in a NUL by another
        // spelling; ED A0 80 decodes to 0xD800, a surrogate.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// The first object of the binary form of a single node: its marker byte and payload. Used to read
// what the C interface only gives through narrowing casts (date seconds, unsigned 128-bit integers).
std::string binaryObjectOf(plist_t node) {
    // The copy stands apart from its tree, so this node becomes the top object of a list of its
    // own.
    NodePtr copy(plist_copy(node));
    char* bin = nullptr;
    uint32_t len = 0;
    plist_to_bin(static_cast<plist_t>(copy.get()), &bin, &len);
    std::string out;
    // Skips the eight bytes of "bplist00". The offset table and trailer still follow the object in
    // the result, so callers look only at the leading bytes they know the object to have.
    if (bin && len > 8) out.assign(bin + 8, len - 8);
    if (bin) plist_to_bin_free(bin);
    return out;
}

// Takes the date's double from its binary object: marker 0x33, then eight bytes with the most
// significant first. Gives nullopt when the node did not come out as such an object.
std::optional<double> dateSecondsSinceReference(plist_t node) {
    const std::string obj = binaryObjectOf(node);
    if (obj.size() < 9 || static_cast<unsigned char>(obj[0]) != 0x33) return std::nullopt;
    uint64_t bits = 0;
    for (int i = 1; i <= 8; ++i)
        bits = (bits << 8) | static_cast<unsigned char>(obj[i]);
    double d;
    // The bits are copied rather than cast through a pointer, which the aliasing rules would not
    // allow.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// An integer node whose 64 bits read as negative may be a negative int64 or an unsigned value
// beyond int64; the binary form tells them apart (8 bytes signed, 16 bytes unsigned).
bool integerIsUnsignedBeyondInt64(plist_t node) {
    const std::string obj = binaryObjectOf(node);
    // The marker's low four bits are the base-two logarithm of the byte count: 0x14 means 2^4 = 16
    // bytes, while a negative int64 is 0x13 with 8.
    return !obj.empty() && static_cast<unsigned char>(obj[0]) == 0x14;
}

// A node read from a one-object binary list: the C interface makes dates only from 32-bit seconds
// and unsigned integers only as 8-byte values, which the binary form does not have to narrow.
plist_t nodeFromBinaryObject(const std::string& object) {
    // Builds the smallest complete list around the object: header, object, a one-entry offset
    // table and the 32-byte trailer. The caller owns the node returned and has to test it for
    // null, which it stays if the library refuses the list.
    std::string bin = "bplist00" + object;
    const size_t offsetTable = bin.size();
    bin += '\x08'; // the object's offset
    std::string trailer(32, '\0');
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // reference size
    trailer[15] = 1; // one object, the top one (0)
    // The table's offset is an eight-byte number at the trailer's end, and only its last byte is
    // set. That suffices for the objects made here: a date takes 9 bytes and puts the table at 17,
    // an unsigned integer takes 17 and puts it at 25.
    trailer[31] = static_cast<char>(offsetTable);
    bin += trailer;
    plist_t node = nullptr;
    plist_from_bin(bin.data(), static_cast<uint32_t>(bin.size()), &node);
    return node;
}

// The inverse of dateSecondsSinceReference: the double's bits behind marker 0x33, most significant
// byte first.
plist_t dateNode(double secondsSinceReference) {
    uint64_t bits = 0;
    std::memcpy(&bits, &secondsSinceReference, sizeof bits);
    std::string obj = "\x33";
    for (int i = 7; i >= 0; --i)
        obj += static_cast<char>((bits >> (8 * i)) & 0xff);
    return nodeFromBinaryObject(obj);
}

// Sixteen bytes behind marker 0x14: eight zero bytes, then the value. In eight bytes, a value
// above the int64 maximum would read back as negative.
plist_t unsignedNode(uint64_t v) {
    std::string obj = "\x14" + std::string(8, '\0');
    for (int i = 7; i >= 0; --i)
        obj += static_cast<char>((v >> (8 * i)) & 0xff);
    return nodeFromBinaryObject(obj);
}

// The fractions of a second of the dates of an XML list, in document order (the tree's order). The
// parser underneath reads and the writer underneath writes whole seconds only.
struct XmlDateFractions {
    // One entry for each date, zero when it has no fraction, or no entries at all when the
    // fractions could not be matched to the tree.
    std::vector<int64_t> micros;
    // The entry for the next date toValue meets. One cursor serves the whole recursion, so it
    // moves on across containers.
    size_t next = 0;
};

// Copies a library node and all below it into out, which is assigned only on success. The node
// stays the caller's. `where` grows with the recursion into a path such as "/items[2]/name", so an
// error names the value at fault.
bool toValue(plist_t node, int depth, Value& out, std::string& error, const std::string& where,
             XmlDateFractions* fractions = nullptr) {
    // The root has depth 0, and each container adds one for its members. The limit keeps the
    // recursion from using up the stack.
    if (depth > kMaxDepth) {
        error = "nesting too deep at " + where;
        return false;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = Value(b != 0);
        return true;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // The library hands back raw 64 bits: -1 arrives as 18446744073709551615. Only values
        // above the int64 maximum are ambiguous, so only for them is the costlier look at the
        // binary form made; if it shows eight bytes, the cast below restores -1.
        if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) &&
            integerIsUnsignedBeyondInt64(node))
            out = Value::unsignedInteger(v);
        else
            out = Value(static_cast<int64_t>(v));
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        out = Value(d);
        return true;
    }
    case PLIST_STRING: {
        uint64_t len = 0;
        const char* p = plist_get_string_ptr(node, &len);
        std::string text(p ? p : "", p ? len : 0);
        // A character reference to a surrogate decodes to bytes that are no UTF-8, and a NUL cannot
        // be written again: such a string is refused, so a file once read stays writable.
        if (!validUtf8(text)) {
            error = "string is not valid UTF-8 or holds a NUL at " + where;
            return false;
        }
        out = Value(std::move(text));
        return true;
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        const char* p = plist_get_data_ptr(node, &len);
        Bytes bytes;
        if (p && len)
            bytes.assign(reinterpret_cast<const uint8_t*>(p), reinterpret_cast<const uint8_t*>(p) + len);
        out = Value(std::move(bytes));
        return true;
    }
    case PLIST_DATE: {
        // Read from the node's double, not through the C interface's 32-bit seconds.
        const std::optional<double> secs = dateSecondsSinceReference(node);
        // Moves the date from 2001 to 1970 and rounds to a microsecond: 0.5 becomes 978307200.5
        // seconds, so 978307200500000. A missing or non-finite date gives 0 here only to keep the
        // arithmetic defined; the test below refuses it.
        const double micros = secs && std::isfinite(*secs)
                                  ? std::round((*secs + static_cast<double>(kReferenceOffset)) * 1e6)
                                  : 0;
        // The fraction is added forward in time, for dates before 1970 too, because the text's
        // whole second is the earlier one.
        const int64_t fraction = fractions && fractions->next < fractions->micros.size()
                                     ? fractions->micros[fractions->next++]
                                     : 0;
        // The 1e18 bound has to come before the cast, as converting a double outside int64's range
        // is undefined. It also leaves ample room to add the fraction without overflow.
        if (!secs || !std::isfinite(*secs) || std::fabs(micros) > 1e18 ||
            !Date{static_cast<int64_t>(micros) + fraction}.representable()) {
            error = "date out of range at " + where;
            return false;
        }
        out = Value(Date{static_cast<int64_t>(micros) + fraction});
        return true;
    }
    case PLIST_ARRAY: {
        Array arr;
        const uint32_t n = plist_array_get_size(node);
        arr.reserve(n);
        // Walked with an iterator: the library finds an item by its index by walking the array from
        // its start, which makes a walk by index quadratic in the array's length.
        plist_array_iter it = nullptr;
        // The iterator is allocated by the library and belongs to this function, so each way out
        // of the loop frees it.
        plist_array_new_iter(node, &it);
        for (uint32_t i = 0; i < n; ++i) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item) {
                std::free(it);
                error = "missing array item at " + where;
                return false;
            }
            Value v;
            // Depth, path and the fractions' cursor are passed down; a failure has already set the
            // error, so it is only handed up.
            if (!toValue(item, depth + 1, v, error, where + "[" + std::to_string(i) + "]", fractions)) {
                std::free(it);
                return false;
            }
            arr.push_back(std::move(v));
        }
        std::free(it);
        out = Value(std::move(arr));
        return true;
    }
    case PLIST_DICT: {
        Dict dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        while (it) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // No item means the end of the dictionary. The key is freed even so; free accepts
            // null.
            if (!item) {
                std::free(key);
                break;
            }
            const std::string k = key ? key : "";
            std::free(key);
            if (!validUtf8(k)) {
                error = "key is not valid UTF-8 at " + where;
                ok = false;
                break;
            }
            Value v;
            // Leaves the loop instead of returning, so that the iterator is freed in one place
            // below for success and failure alike.
            if (!toValue(item, depth + 1, v, error, where + "/" + k, fractions)) {
                ok = false;
                break;
            }
            // If a key turns up twice, the later value stays.
            dict.insert_or_assign(k, std::move(v));
        }
        std::free(it);
        if (!ok) return false;
        out = Value(std::move(dict));
        return true;
    }
    case PLIST_UID:
        error = "unsupported UID element at " + where;
        return false;
    default:
        error = "unsupported element at " + where;
        return false;
    }
}

// Builds the library's tree for a value. The node returned belongs to the caller; null means
// failure with error set. When `fractions` is given and the format is XML, it receives one entry
// for each date, in the order in which the dates are visited.
plist_t toNode(const Value& v, int depth, Format format, std::string& error, const std::string& where,
               std::vector<int64_t>* fractions = nullptr) {
    if (depth > kMaxDepth) {
        error = "nesting too deep at " + where;
        return nullptr;
    }
    switch (v.type()) {
    case Type::Bool:
        return plist_new_bool(*v.asBool() ? 1 : 0);
    case Type::Integer:
        // asInteger is empty just for integers beyond int64, which then go through the
        // sixteen-byte form.
        if (const std::optional<int64_t> i = v.asInteger()) return plist_new_uint(static_cast<uint64_t>(*i));
        if (plist_t n = unsignedNode(*v.asUnsigned())) return n;
        error = "cannot write the integer at " + where;
        return nullptr;
    case Type::Real:
        return plist_new_real(*v.asReal());
    case Type::String:
        if (!validUtf8(*v.asString())) {
            error = "string is not valid UTF-8 or holds a NUL at " + where;
            return nullptr;
        }
        return plist_new_string(v.asString()->c_str());
    case Type::Data: {
        const Bytes& b = *v.asData();
        return plist_new_data(reinterpret_cast<const char*>(b.data()), b.size());
    }
    case Type::Date: {
        const Date d = *v.asDate();
        if (!d.representable()) {
            error = "date out of range at " + where;
            return nullptr;
        }
        // A quarter of a second before 2001 gives seconds -1 and micros 750000, so the XML text
        // reads 23:59:59 of the last day of 2000 and gets ".75" added later.
        const detail::ReferenceTime t = detail::referenceTimeOf(d.unixMicros);
        int64_t sec = t.seconds;
        int64_t usec = t.micros;
        // The writer underneath gives XML whole seconds (cut toward 2001, which moves earlier dates
        // later): it gets the second toward the past, and the fraction is added to its text after.
        if (format == Format::Xml) {
            // Zero fractions are recorded as well: addDateFractions pairs entries with date texts
            // by position and does nothing if the counts differ.
            if (fractions) fractions->push_back(usec);
            usec = 0;
        }
        // plist_new_date takes 32-bit seconds, which reach about 68 years either side of 2001.
        // Dates beyond that go through dateNode, whose double holds them.
        if (sec >= std::numeric_limits<int32_t>::min() && sec <= std::numeric_limits<int32_t>::max())
            return plist_new_date(static_cast<int32_t>(sec), static_cast<int32_t>(usec));
        if (plist_t n = dateNode(static_cast<double>(sec) + static_cast<double>(usec) / 1e6)) return n;
        error = "cannot write the date at " + where;
        return nullptr;
    }
    case Type::Array: {
        // Held by a NodePtr while it is filled, so that a member's failure frees the part already
        // built.
        NodePtr arr(plist_new_array());
        const Array& a = *v.asArray();
        for (size_t i = 0; i < a.size(); ++i) {
            plist_t item =
                toNode(a[i], depth + 1, format, error, where + "[" + std::to_string(i) + "]", fractions);
            if (!item) return nullptr;
            // The array takes over the item, which must not be freed separately from here on.
            plist_array_append_item(static_cast<plist_t>(arr.get()), item);
        }
        // Gives up ownership without freeing; the caller now has to free the node or attach it to
        // a parent.
        return static_cast<plist_t>(arr.release());
    }
    case Type::Dict: {
        NodePtr dict(plist_new_dict());
        for (const auto& [key, item] : *v.asDict()) {
            if (!validUtf8(key)) {
                error = "key is not valid UTF-8 or holds a NUL at " + where;
                return nullptr;
            }
            plist_t node = toNode(item, depth + 1, format, error, where + "/" + key, fractions);
            if (!node) return nullptr;
            // The library copies the key and takes over the node. A C string is enough for the key
            // because validUtf8 has refused a NUL.
            plist_dict_set_item(static_cast<plist_t>(dict.get()), key.c_str(), node);
        }
        return static_cast<plist_t>(dict.release());
    }
    }
    error = "unknown value type";
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The binary form, written here rather than by the library underneath: its writer looks every
// object up in a table of a fixed number of buckets to share equal ones, which makes a list of tens
// of thousands of records take seconds. Here only strings (keys above all) are shared, through a
// hash map; containers refer to their members, which come before them.
class BinaryWriter {
public:
    // False with `error` set when a value cannot be written.
    bool write(const Value& root, std::string& out, std::string& error) {
        // The width of references has to be known before the first container is written, when the
        // final number of objects is not. Sharing strings only lowers that number, so a width fit
        // for the upper bound fits every index: a bound of 300 gives two bytes even if 200 objects
        // remain.
        const uint64_t upperCount = countObjects(root, 0);
        refWidth_ = widthFor(upperCount);
        body_ = "bplist00";
        uint64_t top = 0;
        if (!add(root, 0, top)) {
            error = what_ + " at " + where_;
            return false;
        }
        // The table starts where the objects end, so each object's offset is below tableAt and
        // fits the width chosen for it.
        const uint64_t tableAt = body_.size();
        const unsigned offsetWidth = widthFor(tableAt);
        for (const uint64_t o : offsets_)
            putUint(o, offsetWidth);
        // The trailer's 32 bytes: six zeros, the two widths, then object count, top object and
        // table offset at eight bytes each.
        std::string trailer(6, '\0');
        trailer += static_cast<char>(offsetWidth);
        trailer += static_cast<char>(refWidth_);
        body_ += trailer;
        putUint(offsets_.size(), 8);
        putUint(top, 8);
        putUint(tableAt, 8);
        // Leaves the writer spent: body_ is moved out while offsets_ and strings_ keep their
        // entries, so a writer serves one list only.
        out = std::move(body_);
        return true;
    }

private:
    static unsigned widthFor(uint64_t n) {
        return n <= 0xff ? 1 : n <= 0xffff ? 2 : n <= 0xffffffffull ? 4 : 8;
    }
    // The number of objects the value makes at most (every key and value once, nothing shared).
    static uint64_t countObjects(const Value& v, int depth) {
        // Stops the recursion where add stops as well. The count is then too low, but add refuses
        // such a value, so nothing is written with it.
        if (depth > kMaxDepth) return 1;
        uint64_t n = 1;
        if (const Array* a = v.asArray())
            for (const Value& e : *a)
                n += countObjects(e, depth + 1);
        else if (const Dict* d = v.asDict())
            for (const auto& [key, e] : *d)
                n += 1 + countObjects(e, depth + 1);
        return n;
    }
    // Most significant byte first, as the format requires: 300 in two bytes is 01 2C.
    void putUint(uint64_t v, unsigned width) {
        for (int i = int(width) - 1; i >= 0; --i)
            body_ += static_cast<char>((v >> (8 * i)) & 0xff);
    }
    // A marker with its count: in the low four bits below 15, else as an integer object after it.
    void putMarker(unsigned type, uint64_t count) {
        // An ASCII string of 14 characters gets the single byte 5E; one of 15 gets 5F, then the
        // integer object 10 0F. The value 15 in the low bits is the sign that a count follows, so
        // it cannot be a count itself.
        if (count < 15) {
            body_ += static_cast<char>((type << 4) | count);
            return;
        }
        body_ += static_cast<char>((type << 4) | 0xf);
        putInteger(count);
    }
    void putInteger(uint64_t v) {
        // One, two and four bytes read as unsigned, eight as signed: a negative value takes eight.
        const unsigned width = v <= 0xff ? 1 : v <= 0xffff ? 2 : v <= 0xffffffffull ? 4 : 8;
        // The low bits hold the base-two logarithm of the width: 255 becomes 10 FF and 256 becomes
        // 11 01 00. A negative number, cast to unsigned by the caller, is larger than four bytes
        // hold and so lands in the eight-byte form.
        body_ += static_cast<char>(0x10 | (width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3));
        putUint(v, width);
    }
    void putDouble(unsigned char marker, double d) {
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        body_ += static_cast<char>(marker);
        putUint(bits, 8);
    }
    // Registers an object at the current end of body_ and returns its index. It has to come right
    // before the object's first byte; a container calls it after its members are written, or their
    // bytes would fall inside its own.
    uint64_t begin() {
        offsets_.push_back(body_.size());
        return offsets_.size() - 1;
    }
    // Records what went wrong and returns false. The path starts empty, and each enclosing
    // container puts its own step in front as the recursion unwinds, so "[2]" becomes "/items[2]".
    bool fail(std::string what, std::string where = {}) {
        what_ = std::move(what);
        where_ = std::move(where);
        return false;
    }
    // The string's object, shared with an equal string written before.
    bool addString(const std::string& s, uint64_t& index) {
        // Expects text that passed validUtf8, since the decoding below reads continuation bytes
        // without checking for them. Keys and string values share one table, so a value equal to a
        // key refers to the same object.
        if (const auto it = strings_.find(s); it != strings_.end()) {
            index = it->second;
            return true;
        }
        index = begin();
        strings_.emplace(s, index);
        bool ascii = true;
        for (const char c : s)
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        // Pure ASCII takes one byte a character under marker 0x5; anything else becomes UTF-16
        // under 0x6.
        if (ascii) {
            putMarker(0x5, s.size());
            body_ += s;
            return true;
        }
        std::u16string units;
        units.reserve(s.size());
        for (size_t i = 0; i < s.size();) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            // In valid UTF-8 a character starts with an ASCII or a lead byte, so comparing the
            // first byte is enough to know the length.
            const int len = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
            uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1f : len == 3 ? c & 0x0f : c & 0x07;
            for (int k = 1; k < len; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3f);
            i += size_t(len);
            // Beyond 16 bits a character takes a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // whose upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            if (cp >= 0x10000) {
                cp -= 0x10000;
                units += static_cast<char16_t>(0xd800 + (cp >> 10));
                units += static_cast<char16_t>(0xdc00 + (cp & 0x3ff));
            } else {
                units += static_cast<char16_t>(cp);
            }
        }
        // The count is of 16-bit units, not characters or bytes: a character written as a pair
        // counts as two.
        putMarker(0x6, units.size());
        for (const char16_t u : units)
            putUint(u, 2);
        return true;
    }
    // Writes the value with everything below it and sets index to its object number, which the
    // enclosing container then stores as a reference. On failure body_ is left half written, and
    // write gives none of it out.
    bool add(const Value& v, int depth, uint64_t& index) {
        if (depth > kMaxDepth) return fail("nesting too deep");
        switch (v.type()) {
        case Type::Bool:
            index = begin();
            body_ += static_cast<char>(*v.asBool() ? 0x09 : 0x08);
            return true;
        case Type::Integer:
            index = begin();
            if (const std::optional<int64_t> i = v.asInteger()) {
                putInteger(static_cast<uint64_t>(*i));
            } else {
                // Beyond int64: sixteen bytes, the value in the low eight.
                body_ += '\x14';
                putUint(0, 8);
                putUint(*v.asUnsigned(), 8);
            }
            return true;
        case Type::Real:
            index = begin();
            putDouble(0x23, *v.asReal());
            return true;
        case Type::String:
            if (!validUtf8(*v.asString())) return fail("string is not valid UTF-8 or holds a NUL");
            return addString(*v.asString(), index);
        case Type::Data: {
            const Bytes& b = *v.asData();
            index = begin();
            putMarker(0x4, b.size());
            body_.append(reinterpret_cast<const char*>(b.data()), b.size());
            return true;
        }
        case Type::Date: {
            const Date d = *v.asDate();
            if (!d.representable()) return fail("date out of range");
            const detail::ReferenceTime t = detail::referenceTimeOf(d.unixMicros);
            index = begin();
            putDouble(0x33, static_cast<double>(t.seconds) + static_cast<double>(t.micros) / 1000000.0);
            return true;
        }
        case Type::Array: {
            const Array& a = *v.asArray();
            // The members' indexes are gathered first, because the array's own object may begin
            // only after the last member is complete.
            std::vector<uint64_t> refs(a.size());
            for (size_t i = 0; i < a.size(); ++i)
                if (!add(a[i], depth + 1, refs[i])) {
                    where_ = "[" + std::to_string(i) + "]" + where_;
                    return false;
                }
            index = begin();
            putMarker(0xa, refs.size());
            for (const uint64_t r : refs)
                putUint(r, refWidth_);
            return true;
        }
        case Type::Dict: {
            const Dict& d = *v.asDict();
            std::vector<uint64_t> keys, values;
            keys.reserve(d.size());
            values.reserve(d.size());
            for (const auto& [key, item] : d) {
                if (!validUtf8(key)) return fail("key is not valid UTF-8 or holds a NUL");
                uint64_t k = 0, e = 0;
                // The result can be ignored: addString has no failing path, and the key was
                // checked just above.
                addString(key, k);
                if (!add(item, depth + 1, e)) {
                    where_ = "/" + key + where_;
                    return false;
                }
                keys.push_back(k);
                values.push_back(e);
            }
            // The count is of pairs. All key references come first, then all value references in
            // the same order, so the two vectors have to stay in step.
            index = begin();
            putMarker(0xd, keys.size());
            for (const uint64_t r : keys)
                putUint(r, refWidth_);
            for (const uint64_t r : values)
                putUint(r, refWidth_);
            return true;
        }
        }
        return fail("unknown value type");
    }

    // The list as written so far, header included, so its size is the offset of the next object.
    std::string body_;
    // Where each object begins, by its index; becomes the offset table.
    std::vector<uint64_t> offsets_;
    // The index of each string already written.
    std::unordered_map<std::string, uint64_t> strings_;
    // Bytes taken by a reference inside a container; fixed by write before the first object.
    unsigned refWidth_ = 1;
    // The failure's message and the path to it, joined by write.
    std::string what_, where_;
};

// The writer underneath gives years before 1000 without their leading zeros ("1-01-01T..."): ISO
// dates have four digits. A "<date>" in the text is always the element (text escapes its "<").
void padDateYears(std::string& xml) {
    // "<date>1-01-01" has one digit, so three zeros go in front and it reads "<date>0001-01-01".
    // Only a run of one to three digits followed by "-" is changed. The search resumes at the
    // element's text, which the insertion does not move.
    static const std::string tag = "<date>";
    for (size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + tag.size())) {
        const size_t year = at + tag.size();
        size_t end = year;
        while (end < xml.size() && std::isdigit(static_cast<unsigned char>(xml[end])))
            ++end;
        if (end > year && end - year < 4 && end < xml.size() && xml[end] == '-')
            xml.insert(year, 4 - (end - year), '0');
    }
}

// The "<date>" elements of an XML text in document order, outside comments and CDATA sections:
// the offset of each element's text and its length.
std::vector<std::pair<size_t, size_t>> xmlDateTexts(std::string_view xml) {
    std::vector<std::pair<size_t, size_t>> out;
    static constexpr std::string_view open = "<date>", close = "</date>";
    size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = xml.substr(at);
        // Comments and CDATA sections are jumped over whole, so a "<date>" written inside one is
        // not taken for an element and does not shift the pairing with the tree.
        if (rest.starts_with("<!--")) {
            const size_t end = xml.find("-->", at + 4);
            if (end == std::string_view::npos) break;
            at = end + 3;
        } else if (rest.starts_with("<![CDATA[")) {
            const size_t end = xml.find("]]>", at + 9);
            if (end == std::string_view::npos) break;
            at = end + 3;
        } else if (rest.starts_with(open)) {
            const size_t text = at + open.size();
            const size_t end = xml.find(close, text);
            // An unclosed element, comment or section ends the scan; what was found before it is
            // kept.
            if (end == std::string_view::npos) break;
            out.emplace_back(text, end - text);
            at = end + close.size();
        } else {
            // Another tag: step past its "<" and look for the next.
            ++at;
        }
    }
    return out;
}

// Adds each date's fraction of a second (microseconds, in the tree's order) to its text.
void addDateFractions(std::string& xml, const std::vector<int64_t>& fractions) {
    const auto texts = xmlDateTexts(xml);
    // With unequal counts no pairing by position can be relied on, so the text keeps its whole
    // seconds.
    if (texts.size() != fractions.size()) return;
    // From the last date to the first: an insertion moves only what follows it, so the offsets
    // still to be used stay right.
    for (size_t i = texts.size(); i-- > 0;) {
        if (fractions[i] == 0) continue;
        const auto [text, length] = texts[i];
        if (length == 0 || xml[text + length - 1] != 'Z') continue;
        // Adding 1000000 keeps the leading zeros: 50000 becomes "1050000", then "050000", and
        // after the trailing zeros are dropped the text gains ".05" before its "Z". The loop below
        // ends because a fraction of zero was skipped above.
        std::string digits = std::to_string(1000000 + fractions[i]).substr(1);
        while (digits.back() == '0')
            digits.pop_back();
        xml.insert(text + length - 1, "." + digits);
    }
}

// The fraction of a second of each date text, in microseconds (further digits are cut).
std::vector<int64_t> dateFractionsOf(std::string_view xml) {
    std::vector<int64_t> out;
    for (const auto& [text, length] : xmlDateTexts(xml)) {
        const std::string_view t = xml.substr(text, length);
        const size_t dot = t.find('.');
        int64_t micros = 0;
        if (dot != std::string_view::npos) {
            // The first digit is worth 100000 microseconds: ".25" gives 200000 + 50000. After six
            // digits the scale is 0, so further ones add nothing.
            int64_t scale = 100000;
            for (size_t i = dot + 1; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
                micros += (t[i] - '0') * scale;
                scale /= 10;
            }
        }
        // A date without a fraction still gets its entry, which keeps positions equal to the
        // tree's.
        out.push_back(micros);
    }
    return out;
}

// Counts the dates in the library's tree, for parse to compare with the number found in the text.
size_t dateNodeCount(plist_t node, int depth = 0) {
    // Anything nested deeper is left uncounted; toValue refuses such a tree anyway.
    if (depth > kMaxDepth) return 0;
    switch (plist_get_node_type(node)) {
    case PLIST_DATE:
        return 1;
    case PLIST_ARRAY: {
        size_t n = 0;
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        for (uint32_t i = 0, size = plist_array_get_size(node); i < size; ++i) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (item) n += dateNodeCount(item, depth + 1);
        }
        std::free(it);
        return n;
    }
    case PLIST_DICT: {
        size_t n = 0;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        while (it) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            std::free(key);
            if (!item) break;
            n += dateNodeCount(item, depth + 1);
        }
        std::free(it);
        return n;
    }
    default:
        return 0;
    }
}

// "a/b.plist" gives "a", "/b.plist" gives "/" and "b.plist" gives ".", so the result can be opened
// as a directory.
std::string dirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Reads errno, so it has to run before any close or unlink that could overwrite it.
std::string errnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace

// ---- Date

Date Date::fromUnixSeconds(double seconds) {
    // Rounds to the nearest microsecond rather than cutting, since a product such as 0.29 * 1e6
    // may fall just below the whole number. The product has to fit int64; llround's result is
    // unspecified otherwise.
    return Date{static_cast<int64_t>(std::llround(seconds * 1e6))};
}

// The limits are the years 1 to 9999, which a four-digit year can express. The upper one includes
// the last microsecond of its final second. Reading and both writers refuse dates outside them.
bool Date::representable() const {
    // 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z in seconds since 1970.
    constexpr int64_t minMicros = -62135596800LL * 1000000;
    constexpr int64_t maxMicros = 253402300799LL * 1000000 + 999999;
    return unixMicros >= minMicros && unixMicros <= maxMicros;
}

// ---- Value

Value::Value() : m_data(Dict{}) {}
Value::Value(bool b) : m_data(b) {}
Value::Value(double d) : m_data(d) {}
Value::Value(std::string s) : m_data(std::move(s)) {}
// Without this overload a string literal would pick the bool constructor, as pointer to bool is a
// built-in conversion and wins over one to a string class. Null becomes the empty string.
Value::Value(const char* s) : m_data(std::string(s ? s : "")) {}
Value::Value(std::string_view s) : m_data(std::string(s)) {}
Value::Value(Bytes data) : m_data(std::move(data)) {}
Value::Value(Date date) : m_data(date) {}
Value::Value(Array array) : m_data(std::move(array)) {}
Value::Value(Dict dict) : m_data(std::move(dict)) {}

// Keeps the rule that the uint64_t alternative holds only values above the int64 maximum. Smaller
// ones go to int64_t, so one number has one representation and equality and asInteger work on it.
Value Value::unsignedInteger(uint64_t v) {
    Value out;
    if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        out.m_data = v;
    else
        out.m_data = static_cast<int64_t>(v);
    return out;
}

// For the other alternatives the variant's index is the Type itself, so Type's enumerators and the
// variant's alternatives have to stay in the same order.
Type Value::type() const {
    if (std::holds_alternative<uint64_t>(m_data)) return Type::Integer;
    return static_cast<Type>(m_data.index());
}

std::optional<bool> Value::asBool() const {
    if (const bool* b = std::get_if<bool>(&m_data)) return *b;
    if (const int64_t* i = std::get_if<int64_t>(&m_data)) return *i != 0;
    // Such a value is above the int64 maximum, hence not zero.
    if (std::holds_alternative<uint64_t>(m_data)) return true;
    if (const double* d = std::get_if<double>(&m_data)) return *d != 0.0;
    return std::nullopt;
}

std::optional<int64_t> Value::asInteger() const {
    if (const int64_t* i = std::get_if<int64_t>(&m_data)) return *i;
    if (const bool* b = std::get_if<bool>(&m_data)) return *b ? 1 : 0;
    // The upper bound is excluded because 2^63 is one more than int64 holds; the int64 maximum has
    // no exact double and would round up to it.
    if (const double* d = std::get_if<double>(&m_data)) {
        // Truncated toward zero, as a number's integer value is; out-of-range and NaN are absent.
        if (!std::isfinite(*d) || *d < -9223372036854775808.0 || *d >= 9223372036854775808.0)
            return std::nullopt;
        return static_cast<int64_t>(*d);
    }
    // Unsigned values beyond int64 end here too; asUnsigned gives them.
    return std::nullopt;
}

// Integers of more than 53 significant bits are rounded to a double's precision.
std::optional<double> Value::asReal() const {
    if (const double* d = std::get_if<double>(&m_data)) return *d;
    if (const int64_t* i = std::get_if<int64_t>(&m_data)) return static_cast<double>(*i);
    if (const uint64_t* u = std::get_if<uint64_t>(&m_data)) return static_cast<double>(*u);
    if (const bool* b = std::get_if<bool>(&m_data)) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<uint64_t> Value::asUnsigned() const {
    if (const uint64_t* u = std::get_if<uint64_t>(&m_data)) return *u;
    if (const double* d = std::get_if<double>(&m_data)) {
        // Truncation makes 0 of -0.5, so only -1.0 and below are refused. 2^64 is the first value
        // too large.
        if (!std::isfinite(*d) || *d <= -1.0 || *d >= 18446744073709551616.0) return std::nullopt;
        return static_cast<uint64_t>(*d);
    }
    // Signed integers and booleans take this way; a negative one has no unsigned form.
    const std::optional<int64_t> i = asInteger();
    if (!i || *i < 0) return std::nullopt;
    return static_cast<uint64_t>(*i);
}

// Unlike the numeric getters, this converts nothing: a number gives null. The pointer leads into
// this value and dies with it or when other content is assigned.
const std::string* Value::asString() const {
    return std::get_if<std::string>(&m_data);
}
const Bytes* Value::asData() const {
    return std::get_if<Bytes>(&m_data);
}
std::optional<Date> Value::asDate() const {
    if (const Date* d = std::get_if<Date>(&m_data)) return *d;
    return std::nullopt;
}
const Array* Value::asArray() const {
    return std::get_if<Array>(&m_data);
}
Array* Value::asArray() {
    return std::get_if<Array>(&m_data);
}
const Dict* Value::asDict() const {
    return std::get_if<Dict>(&m_data);
}
Dict* Value::asDict() {
    return std::get_if<Dict>(&m_data);
}

// Null both for a missing key and for a value that is no dictionary, so lookups can be chained
// without testing the type first.
const Value* Value::find(std::string_view key) const {
    const Dict* d = asDict();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

Value* Value::find(std::string_view key) {
    Dict* d = asDict();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

// Stops at the first key not found or the first step that is no dictionary. An empty list of keys
// gives this value itself.
const Value* Value::findPath(std::initializer_list<std::string_view> keys) const {
    const Value* cur = this;
    for (std::string_view k : keys) {
        cur = cur->find(k);
        if (!cur) return nullptr;
    }
    return cur;
}

// The fallback serves for an entry that has no boolean reading, such as a string, as well as for a
// missing one. The number getters below work the same way.
bool Value::boolFor(std::string_view key, bool fallback) const {
    const Value* v = find(key);
    return v ? v->asBool().value_or(fallback) : fallback;
}

// Goes by asInteger's conversions: a stored 2.9 gives 2 and true gives 1.
int64_t Value::integerFor(std::string_view key, int64_t fallback) const {
    const Value* v = find(key);
    return v ? v->asInteger().value_or(fallback) : fallback;
}

double Value::realFor(std::string_view key, double fallback) const {
    const Value* v = find(key);
    return v ? v->asReal().value_or(fallback) : fallback;
}

// Only a real string counts; a number under the key gives the fallback, not its text.
std::string Value::stringFor(std::string_view key, const std::string& fallback) const {
    const Value* v = find(key);
    const std::string* s = v ? v->asString() : nullptr;
    return s ? *s : fallback;
}

// A value that is no dictionary becomes an empty one first, and its former content is lost. An
// existing entry under the key is replaced.
Value& Value::set(std::string key, Value value) {
    if (!isDict()) m_data = Dict{};
    Dict& d = std::get<Dict>(m_data);
    auto [it, inserted] = d.insert_or_assign(std::move(key), std::move(value));
    (void)inserted;
    return it->second;
}

// False when nothing was removed: no such key, or no dictionary.
bool Value::remove(std::string_view key) {
    Dict* d = asDict();
    if (!d) return false;
    auto it = d->find(key);
    if (it == d->end()) return false;
    d->erase(it);
    return true;
}

// Anything but an array is replaced by an empty one first. The reference returned holds only until
// the next append, which may move the elements.
Value& Value::append(Value value) {
    if (!isArray()) m_data = Array{};
    Array& a = std::get<Array>(m_data);
    a.push_back(std::move(value));
    return a.back();
}

// The stored alternatives have to match as well as the contents: the integer 1 equals neither the
// real 1.0 nor true. Containers compare member by member.
bool operator==(const Value& a, const Value& b) {
    return a.m_data == b.m_data;
}

// ---- Reading and writing

std::optional<Value> parse(const void* data, size_t size, std::string* error) {
    if (!data || size == 0) {
        setError(error, "empty property list");
        return std::nullopt;
    }
    // The library takes 32-bit lengths, so a larger size would be cut by the casts below and only
    // part of the list read.
    if (size > std::numeric_limits<uint32_t>::max()) {
        setError(error, "property list too large");
        return std::nullopt;
    }
    // The form decides which check runs. Both checks have to come before plist_from_memory, since
    // they bound what its recursion will meet.
    const bool binary = plist_is_binary(static_cast<const char*>(data), static_cast<uint32_t>(size));
    if (binary) {
        std::string why;
        if (!detail::checkBinaryPlist(static_cast<const unsigned char*>(data), size, why)) {
            setError(error, why);
            return std::nullopt;
        }
    } else {
        // A UTF-8 byte-order mark is legal XML but not understood by the parser underneath.
        if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
            // Data and size move together, so the check, the parser and the scan for fractions all
            // see the same text.
            data = static_cast<const char*>(data) + 3;
            size -= 3;
        }
        std::string why;
        if (!detail::checkXmlPlist(std::string_view(static_cast<const char*>(data), size), why)) {
            setError(error, why);
            return std::nullopt;
        }
    }
    plist_t root = nullptr;
    plist_from_memory(static_cast<const char*>(data), static_cast<uint32_t>(size), &root);
    // Frees the tree on each way out; toValue copies what it needs, so the Value does not refer to
    // it.
    NodePtr guard(root);
    if (!root) {
        setError(error, binary ? "malformed binary property list" : "malformed XML property list");
        return std::nullopt;
    }
    XmlDateFractions fractions;
    if (!binary) {
        fractions.micros = dateFractionsOf(std::string_view(static_cast<const char*>(data), size));
        // If text and tree disagree on the number of dates, all fractions are dropped: whole
        // seconds are better than a fraction on the wrong date. A binary list keeps the vector
        // empty, as its doubles already carry the fractions.
        if (fractions.micros.size() != dateNodeCount(root)) fractions.micros.clear();
    }
    Value out;
    std::string why;
    if (!toValue(root, 0, out, why, "", &fractions)) {
        setError(error, why.empty() ? "malformed property list" : why);
        return std::nullopt;
    }
    return out;
}

std::optional<Value> readFile(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, errnoText("cannot open", path));
        return std::nullopt;
    }
    std::string buf;
    struct stat st {};
    // The size is only a hint to save reallocations. The loop reads to the end whatever fstat
    // said, so a file that grows or reports no size is read too.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) buf.reserve(static_cast<size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A signal interrupted the call before any data arrived; nothing is lost by trying
            // again.
            if (errno == EINTR) continue;
            setError(error, errnoText("cannot read", path));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        buf.append(chunk, static_cast<size_t>(n));
        // Tested after every chunk, so an endless source is given up just past 4 GiB instead of
        // filling memory.
        if (buf.size() > std::numeric_limits<uint32_t>::max()) {
            setError(error, "property list too large: " + path);
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    std::string why;
    std::optional<Value> v = parse(buf.data(), buf.size(), &why);
    if (!v) setError(error, path + ": " + why);
    return v;
}

std::string serialize(const Value& value, Format format, std::string* error) {
    std::string why;
    if (format == Format::Binary) {
        std::string out;
        // A fresh writer for each list, as it keeps its offsets and strings afterwards.
        if (!BinaryWriter().write(value, out, why)) {
            setError(error, why);
            return {};
        }
        return out;
    }
    std::vector<int64_t> fractions;
    // Building the tree also fills `fractions`, which the XML branch puts back into the text once
    // the library has written it.
    NodePtr root(toNode(value, 0, format, why, "", &fractions));
    if (!root) {
        setError(error, why);
        return {};
    }
    char* buf = nullptr;
    uint32_t len = 0;
    std::string out;
    if (format == Format::Xml) {
        plist_to_xml(static_cast<plist_t>(root.get()), &buf, &len);
        if (buf) out.assign(buf, len);
        // The buffer came from the library and goes back through its own function, after the copy
        // above.
        if (buf) plist_to_xml_free(buf);
        padDateYears(out);
        // Looks up the date texts anew, so the zeros inserted by the padding do not upset its
        // offsets.
        addDateFractions(out, fractions);
    }
    // An empty string is the sign of failure to callers, writeFile among them.
    if (out.empty()) setError(error, "cannot serialise property list");
    return out;
}

bool writeFile(const std::string& path, const Value& value, Format format, std::string* error) {
    // 0644 matters only for a new file; an existing one keeps its mode.
    return writeFile(path, value, format, 0644, error);
}

bool writeFile(const std::string& path, const Value& value, Format format, unsigned newFileMode,
               std::string* error) {
    std::string why;
    // Serialised before anything on disk is touched, so a value that cannot be written leaves the
    // old file as it was.
    const std::string bytes = serialize(value, format, &why);
    if (bytes.empty()) {
        setError(error, why);
        return false;
    }
    const std::string dir = dirOf(path);
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary file sits in the target's own directory because rename is atomic only within
    // one file system. "/etc/a.plist" gives "/etc/.a.plist.XXXXXX", and mkostemp replaces the X's
    // in place, so tmp afterwards holds the real name.
    std::string tmp = dir + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, errnoText("cannot create a temporary file in", dir));
        return false;
    }
    // For failures while the descriptor is open. The message is built before the call, so close
    // and unlink cannot change the errno it reports.
    auto fail = [&](const std::string& msg) {
        setError(error, msg);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    struct stat st {};
    // mkostemp creates the file readable by its owner alone. The mode of the file being replaced
    // is carried over, or newFileMode is used for a new one; fchmod applies it without regard to
    // the umask.
    const mode_t mode =
        ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : static_cast<mode_t>(newFileMode);
    if (::fchmod(fd, mode) != 0) return fail(errnoText("cannot set the mode of", tmp));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errnoText("cannot write", tmp));
        }
        // write may take fewer bytes than offered; the loop goes on from where it stopped.
        done += static_cast<size_t>(n);
    }
    // Has to precede the rename: otherwise a crash could leave the new name pointing at data that
    // had not reached the disk.
    if (::fsync(fd) != 0) return fail(errnoText("cannot flush", tmp));
    // Handled apart from `fail`, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        setError(error, errnoText("cannot close", tmp));
        ::unlink(tmp.c_str());
        return false;
    }
    // The moment of the switch: another process opening the path gets either the whole old file or
    // the whole new one.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        setError(error, errnoText("cannot rename onto", path));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so failing to open or flush the directory does not turn
    // the result into an error.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace qv::plist
