#pragma once

// Property lists: a plain value tree (bool, integer, real, string, data, date, array, dict) read from
// and written to XML and binary property-list files. Qt-free, so compute libraries can read their
// settings files through it; programs use the QVariant adapter in QtPlist.h on top.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#define QV_PLIST_EXPORT __attribute__((visibility("default")))

namespace qv::plist {

enum class Type { Bool, Integer, Real, String, Data, Date, Array, Dict };

enum class Format { Xml, Binary };

// A point in time, in microseconds since 1970-01-01T00:00:00Z.
struct QV_PLIST_EXPORT Date {
    int64_t unixMicros = 0;

    static Date fromUnixSeconds(double seconds);
    double unixSeconds() const { return static_cast<double>(unixMicros) / 1e6; }

    // Whether both property-list formats can hold this date: years 1 to 9999
    // (0001-01-01T00:00:00Z to 9999-12-31T23:59:59.999999Z). Others are refused.
    bool representable() const;

    friend bool operator==(const Date&, const Date&) = default;
};

class Value;
using Array = std::vector<Value>;
using Dict = std::map<std::string, Value, std::less<>>;
using Bytes = std::vector<uint8_t>;

class QV_PLIST_EXPORT Value {
public:
    // An empty dictionary.
    Value();
    Value(bool b);
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Value(T v)
        : m_data(static_cast<int64_t>(v)) {}
    Value(double d);
    Value(float f) : Value(static_cast<double>(f)) {}
    Value(std::string s);
    Value(const char* s);
    Value(std::string_view s);
    Value(Bytes data);
    Value(Date date);
    Value(Array array);
    Value(Dict dict);
    // An integer of 64 unsigned bits: values beyond int64 are kept as such (written as 16-byte
    // integers in binary files, as plain decimals in XML); smaller ones are ordinary integers.
    static Value unsignedInteger(uint64_t v);

    Type type() const;
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }

    // Typed reads with number bridging: a bool reads as 0/1, a number reads as a bool (non-zero is
    // true), an integer reads as a real and a real with an integral value in range as an integer.
    // Anything else is absent.
    std::optional<bool> asBool() const;
    // An unsigned integer beyond int64 is absent here; asUnsigned gives it (and every other
    // number read as a non-negative integer).
    std::optional<int64_t> asInteger() const;
    std::optional<uint64_t> asUnsigned() const;
    std::optional<double> asReal() const;
    // Exact reads: nullptr / absent unless the value has that type.
    const std::string* asString() const;
    const Bytes* asData() const;
    std::optional<Date> asDate() const;
    const Array* asArray() const;
    Array* asArray();
    const Dict* asDict() const;
    Dict* asDict();

    // Dictionary look-up; nullptr when this is not a dictionary or the key is absent.
    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    // Nested look-up through dictionaries: findPath({"Scan", "Resolution"}).
    const Value* findPath(std::initializer_list<std::string_view> keys) const;

    // Settings-reader helpers: the bridged value of `key`, or `fallback` when absent or of another type.
    bool boolFor(std::string_view key, bool fallback = false) const;
    int64_t integerFor(std::string_view key, int64_t fallback = 0) const;
    double realFor(std::string_view key, double fallback = 0.0) const;
    std::string stringFor(std::string_view key, const std::string& fallback = {}) const;

    // Sets a dictionary entry (a value that is not a dictionary becomes an empty one first).
    Value& set(std::string key, Value value);
    // Removes a dictionary entry; true when it was there.
    bool remove(std::string_view key);
    // Appends to an array (a value that is not an array becomes an empty one first).
    Value& append(Value value);

    // Exact equality: a bool never equals an integer, 1 never equals 1.0.
    friend QV_PLIST_EXPORT bool operator==(const Value& a, const Value& b);

private:
    // The last alternative holds only integers beyond int64 (both are Type::Integer).
    std::variant<bool, int64_t, double, std::string, Bytes, Date, Array, Dict, uint64_t> m_data;
};

// Parses XML or binary property-list data (the format is detected). XML integers may be written in
// hexadecimal (0x1F, -0x1F). Malformed or truncated data, an unsupported element, an integer beyond
// 64 bits (or below int64), a date outside years 1 to 9999 or a string
// that could not be written again (not UTF-8, or holding a NUL) give nullopt and a message in
// *error; nothing is ever half read.
QV_PLIST_EXPORT std::optional<Value> parse(const void* data, size_t size, std::string* error = nullptr);
QV_PLIST_EXPORT std::optional<Value> readFile(const std::string& path, std::string* error = nullptr);

// Serialises a value. Empty on failure (a date that cannot be held, a string that is not UTF-8 or
// holds a NUL), with a message in *error. Integers are written in decimal. Binary keeps dates as
// doubles of seconds since 2001 (to the microsecond from about 1716 to 2286, to some tens of
// microseconds at the ends of the range); XML to the whole second (the fraction is dropped, toward
// the past), so a cache of what was written must hold what reading the file gives.
QV_PLIST_EXPORT std::string serialize(const Value& value, Format format, std::string* error = nullptr);

// Writes a value atomically: a temporary file in the same folder, flushed to disk, renamed over
// `path`. A reader sees the old file or the new one, never part of one. An existing file keeps its
// permissions; a new one gets 0644 (or `newFileMode` when given).
QV_PLIST_EXPORT bool writeFile(const std::string& path, const Value& value, Format format,
                               std::string* error = nullptr);
QV_PLIST_EXPORT bool writeFile(const std::string& path, const Value& value, Format format,
                               unsigned newFileMode, std::string* error);

} // namespace qv::plist
