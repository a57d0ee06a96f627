/*
 * Checks the text of an XML property list in one forward pass, without building a value. The work
 * starts in run, which passes the prolog, reads the first tag and hands it to value; that method
 * walks containers with a stack of its own and sends leaf elements to scalar, which gathers their
 * text and puts it to the free functions above the class. All the reading methods share one
 * position and one reason text: a method that returns false leaves both as they are, and fail
 * turns them into the message. Each step therefore relies on the previous one having left the
 * position just behind what it read.
 */
#include "XmlCheck.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qv::plist::detail {

namespace {

// The four characters that XML counts as white space; std::isspace would also take vertical tab
// and form feed and depends on the locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// An empty string is refused, so a lone sign is no number once validInteger has removed the sign.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    // The cast matters: std::isdigit is undefined for negative values, which bytes above 0x7F can
    // be as plain char.
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "0x1F" and "0X1f": the hexadecimal digits after the prefix, or empty.
std::string_view hexDigits(std::string_view s) {
    // At least three characters are needed, so "0x" alone yields nothing here and then fails as a
    // decimal because of its 'x'.
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return {};
    s.remove_prefix(2);
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
    return s;
}

// Accepts one optional sign, then hexadecimal digits after a prefix or plain decimal digits. For
// "-0x1F" the sign goes first and hexDigits returns "1F"; "0" passes by the size test, while "010"
// does not. The size of the number is left to outOfRange.
bool validInteger(const std::string& t) {
    std::string_view s = t;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    if (!hexDigits(s).empty()) return true;
    // Leading zeros are refused: the parser underneath would read "010" as octal.
    return allDigits(s) && (s.size() == 1 || s[0] != '0');
}

// Compares digit strings of one base by value (leading zeros ignored).
int compareDigits(std::string_view a, std::string_view b) {
    // One digit is kept, so "000" becomes "0" and not an empty string.
    while (a.size() > 1 && a[0] == '0')
        a.remove_prefix(1);
    while (b.size() > 1 && b[0] == '0')
        b.remove_prefix(1);
    // Without leading zeros the longer number is the larger one, so digits need comparing only at
    // equal length. Working on text avoids overflow for numbers of any length.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        // Lower case makes "1F" equal "1f"; digits sort before letters in ASCII, so character
        // order is also value order in base 16.
        const int x = std::tolower(static_cast<unsigned char>(a[i])),
                  y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Outside what the parser underneath holds: below int64, or beyond 64 unsigned bits (which it
// would read as the largest value instead of refusing).
bool outOfRange(const std::string& t) {
    // Expects text that validInteger has accepted; other text would be compared as if it were
    // digits.
    std::string_view s = t;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    const std::string_view hex = hexDigits(s);
    // The limits are magnitudes, as the sign is already gone. For "-0x8000000000000001" the digits
    // are compared with 8000000000000000, are larger in the last place, and the number is refused;
    // without the minus the same digits pass.
    if (!hex.empty()) return compareDigits(hex, negative ? "8000000000000000" : "ffffffffffffffff") > 0;
    return compareDigits(s, negative ? "9223372036854775808" : "18446744073709551615") > 0;
}

// Takes the listed names in any letter case, or a decimal number that must use up the whole
// string.
bool validReal(const std::string& t) {
    static const char* const special[] = {"nan",  "+nan",     "-nan",      "inf",      "+inf",
                                          "-inf", "infinity", "+infinity", "-infinity"};
    std::string lower;
    for (char c : t)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* s : special)
        if (lower == s) return true;
    if (t.empty()) return false;
    // Digits, one point, an exponent: the plain decimal forms only (no hex floats).
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." and "+"
    // do not.
    size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        // An exponent needs a digit of its own: "1e-3" passes, "1e" and "1e+" do not.
        size_t exp = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i, ++exp;
        if (exp == 0) return false;
    }
    // Anything left over makes the text invalid: in "1.5.2" the scan stops at the second point, at
    // index 3 of 5.
    return i == t.size();
}

// White space may stand anywhere, since encoded data is usually wrapped over lines. The other
// characters must come to a multiple of four: "AP8Q gA==" has eight. Empty data has none and
// passes.
bool validBase64(std::string_view s) {
    size_t chars = 0;
    bool padding = false;
    for (char c : s) {
        if (isSpace(c)) continue;
        if (c == '=') {
            padding = true;
            ++chars;
            continue;
        }
        if (padding) return false; // data after the padding
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/')) return false;
        ++chars;
    }
    return chars % 4 == 0;
}

bool validDate(const std::string& t) {
    // YYYY-MM-DDTHH:MM:SS with an optional fraction, then Z.
    static const char pattern[] = "dddd-dd-ddTdd:dd:dd";
    // Leaves out the terminating NUL, giving 19. One more character is required below because at
    // least the 'Z' must follow, which also makes t[n] a valid index.
    const size_t n = sizeof pattern - 1;
    if (t.size() < n + 1) return false;
    for (size_t i = 0; i < n; ++i) {
        if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != pattern[i])
            return false;
    }
    size_t i = n;
    if (t[i] == '.') {
        ++i;
        const size_t start = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i;
        if (i == start) return false;
    }
    // The length is tested first, so t[i] is read only when exactly one character is left, and
    // that must be the 'Z'.
    if (i + 1 != t.size() || t[i] != 'Z') return false;
    // The pattern has already proved these positions to be digits, so atoi has no error to report
    // and no negative result to give. Second 60 is allowed for leap seconds.
    const int month = std::atoi(t.substr(5, 2).c_str());
    const int day = std::atoi(t.substr(8, 2).c_str());
    const int hour = std::atoi(t.substr(11, 2).c_str());
    const int minute = std::atoi(t.substr(14, 2).c_str());
    const int second = std::atoi(t.substr(17, 2).c_str());
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 60;
}

// Good for one call of run, because the position is never set back. It keeps only a view, so the
// text must outlive the object.
class Checker {
public:
    explicit Checker(std::string_view text) : m_s(text) {}

    bool run(std::string& error) {
        // A UTF-8 byte order mark is skipped but still counts in the byte position of error
        // messages.
        if (m_s.substr(0, 3) == "\xEF\xBB\xBF") m_pos = 3;
        if (!skipMisc()) return fail(error);
        Tag tag;
        if (!readTag(tag)) return fail(error);
        // The plist element is optional: "<integer>7</integer>" alone is accepted, and then no
        // closing plist tag is expected.
        bool wrapped = false;
        if (tag.name == "plist" && !tag.closing) {
            wrapped = true;
            if (tag.empty) {
                m_why = "empty plist element";
                return fail(error);
            }
            if (!skipMisc() || !readTag(tag)) return fail(error);
        }
        if (!value(tag)) return fail(error);
        if (wrapped) {
            // After the value only the closing plist tag may follow. For "<true/><false/>" this
            // reads the tag "false", which is reported as a second value.
            if (!skipMisc() || !readTag(tag)) return fail(error);
            if (tag.name != "plist" || !tag.closing) {
                m_why = "more than one value in the plist element";
                return fail(error);
            }
        }
        if (!skipMisc()) return fail(error);
        if (m_pos != m_s.size()) {
            m_why = "text after the end of the property list";
            return fail(error);
        }
        return true;
    }

private:
    // A successful readTag never sets both flags, since a form like "</a/>" is refused.
    struct Tag {
        std::string name;
        bool closing = false;
        bool empty = false;
    };

    // Returns false every time, so that run can report and leave in one statement. The position is
    // where reading stopped, which may be the start of the faulty markup or just after it.
    bool fail(std::string& error) {
        error = "malformed XML property list: " + (m_why.empty() ? std::string("syntax error") : m_why) +
                " (at byte " + std::to_string(m_pos) + ")";
        return false;
    }

    // Relies on m_pos never exceeding the size, because substr throws beyond it. At the very end
    // it yields an empty view and the answer is false.
    bool startsWith(std::string_view p) const { return m_s.substr(m_pos, p.size()) == p; }

    // On failure the position stays at the opening of the markup, so the message points there and
    // not at the end of the text.
    bool skipPast(std::string_view end) {
        const size_t at = m_s.find(end, m_pos);
        if (at == std::string_view::npos) {
            m_why = "unterminated markup";
            return false;
        }
        m_pos = at + end.size();
        return true;
    }

    // Whitespace, comments, processing instructions and the document type.
    bool skipMisc() {
        for (;;) {
            while (m_pos < m_s.size() && isSpace(m_s[m_pos]))
                ++m_pos;
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (startsWith("<?")) {
                if (!skipPast("?>")) return false;
            } else if (startsWith("<!DOCTYPE")) {
                // A DOCTYPE with an internal subset ("[...]") is not something a plist needs.
                const size_t gt = m_s.find('>', m_pos);
                const size_t br = m_s.find('[', m_pos);
                // The two positions are compared because a '[' behind the first '>' belongs to
                // later content, such as a CDATA section, and not to the document type.
                if (br != std::string_view::npos && (gt == std::string_view::npos || br < gt)) {
                    m_why = "document type with an internal subset";
                    return false;
                }
                if (!skipPast(">")) return false;
            } else {
                return true;
            }
        }
    }

    // Must be called with the position on '<' and leaves it just behind the matching '>'.
    bool readTag(Tag& tag) {
        if (m_pos >= m_s.size() || m_s[m_pos] != '<') {
            m_why = m_pos >= m_s.size() ? "unexpected end" : "text where an element was expected";
            return false;
        }
        ++m_pos;
        // Callers pass the same Tag again and again, so flags of the previous tag must be cleared.
        tag = Tag{};
        if (m_pos < m_s.size() && m_s[m_pos] == '/') {
            tag.closing = true;
            ++m_pos;
        }
        const size_t start = m_pos;
        while (m_pos < m_s.size() &&
               (std::isalnum(static_cast<unsigned char>(m_s[m_pos])) || m_s[m_pos] == '_'))
            ++m_pos;
        tag.name = std::string(m_s.substr(start, m_pos - start));
        if (tag.name.empty()) {
            m_why = "bad element name";
            return false;
        }
        // Attributes (plist version="1.0") are skipped; quoted values may hold '>'.
        char quote = 0;
        while (m_pos < m_s.size()) {
            const char c = m_s[m_pos];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '<') {
                m_why = "'<' inside a tag";
                return false;
            } else if (c == '>') {
                // A slash directly before '>' marks an element without content. A slash inside a
                // quoted value does not count, as the closing quote then stands before the '>'.
                tag.empty = m_pos > start && m_s[m_pos - 1] == '/';
                ++m_pos;
                if (tag.closing && tag.empty) {
                    m_why = "bad closing tag";
                    return false;
                }
                return true;
            }
            ++m_pos;
        }
        m_why = "unterminated tag";
        return false;
    }

    // Character data up to the closing tag of `name`; CDATA sections and comments are allowed.
    bool readText(const std::string& name, std::string& text) {
        text.clear();
        for (;;) {
            if (m_pos >= m_s.size()) {
                m_why = "unterminated <" + name + ">";
                return false;
            }
            // CDATA and comments have to be tested before the plain '<', since readTag would
            // reject the '!' as a bad element name. The 9 is the length of the opening mark.
            if (startsWith("<![CDATA[")) {
                m_pos += 9;
                const size_t end = m_s.find("]]>", m_pos);
                if (end == std::string_view::npos) {
                    m_why = "unterminated CDATA section";
                    return false;
                }
                text.append(m_s.substr(m_pos, end - m_pos));
                m_pos = end + 3;
                continue;
            }
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return false;
                continue;
            }
            // The only tag allowed here is the element's own closing tag, so
            // "<string>a<b/>c</string>" stops at the tag "b".
            if (m_s[m_pos] == '<') {
                Tag tag;
                if (!readTag(tag)) return false;
                if (!tag.closing || tag.name != name) {
                    m_why = "unexpected <" + tag.name + "> inside <" + name + ">";
                    return false;
                }
                return true;
            }
            text += m_s[m_pos++];
        }
    }

    // Checks one value whose opening tag has been read; containers are walked with an explicit
    // stack so deep nesting cannot exhaust the C++ stack.
    bool value(Tag first) {
        struct Frame {
            bool dict;
            bool wantValue; // a key was read, its value is due
        };
        std::vector<Frame> stack;
        Tag tag = first;
        // Each round handles one tag. For "<dict><key>a</key><true/></dict>" the dict pushes a
        // frame, the key sets wantValue, "true" clears it, and the closing tag pops the frame; the
        // stack is then empty and the value complete.
        for (;;) {
            if (tag.closing) {
                if (stack.empty() || tag.name != (stack.back().dict ? "dict" : "array")) {
                    m_why = "unexpected </" + tag.name + ">";
                    return false;
                }
                if (stack.back().wantValue) {
                    m_why = "key without a value";
                    return false;
                }
                stack.pop_back();
            } else if (tag.name == "key") {
                if (stack.empty() || !stack.back().dict || stack.back().wantValue) {
                    m_why = "key outside a dictionary or without a value";
                    return false;
                }
                std::string text;
                if (!tag.empty && !readText("key", text)) return false;
                stack.back().wantValue = true;
                if (!nextTag(tag)) return false;
                continue;
            } else {
                if (!stack.empty() && stack.back().dict) {
                    if (!stack.back().wantValue) {
                        m_why = "value without a key in a dictionary";
                        return false;
                    }
                    // Cleared before a container is pushed, while back() is still the frame of the
                    // parent. When the child closes, the parent is ready for its next key.
                    stack.back().wantValue = false;
                }
                if (tag.name == "dict" || tag.name == "array") {
                    // An empty element such as "<array/>" is complete at once and gets no frame.
                    // For the others the limit means that 512 containers may be open together and
                    // the next one is refused.
                    if (!tag.empty) {
                        if (stack.size() >= kMaxXmlDepth) {
                            m_why = "nesting too deep";
                            return false;
                        }
                        stack.push_back(Frame{tag.name == "dict", false});
                    }
                } else if (!scalar(tag)) {
                    return false;
                }
            }
            if (stack.empty()) return true;
            if (!nextTag(tag)) return false;
        }
    }

    // Unlike skipMisc this does not pass over processing instructions or a document type; readTag
    // refuses them as bad names.
    bool nextTag(Tag& tag) {
        // Only whitespace and comments may stand between the elements of a container.
        for (;;) {
            while (m_pos < m_s.size() && isSpace(m_s[m_pos]))
                ++m_pos;
            if (startsWith("<!--")) {
                if (!skipPast("-->")) return false;
                continue;
            }
            return readTag(tag);
        }
    }

    bool scalar(const Tag& tag) {
        const std::string& n = tag.name;
        if (n == "true" || n == "false") {
            std::string text;
            if (!tag.empty && (!readText(n, text) || !trim(text).empty())) {
                // A reason set by readText is kept. It is empty only when reading succeeded and
                // the text itself was the trouble.
                if (m_why.empty()) m_why = "text inside <" + n + ">";
                return false;
            }
            return true;
        }
        if (n != "string" && n != "integer" && n != "real" && n != "data" && n != "date") {
            m_why = "unknown element <" + n + ">";
            return false;
        }
        std::string text;
        // An element without content is judged as empty text: "<string/>" and "<data/>" pass,
        // "<integer/>" does not.
        if (!tag.empty && !readText(n, text)) return false;
        if (n == "string") return true;
        const std::string t = trim(text);
        bool ok = false;
        if (n == "integer") {
            ok = validInteger(t);
            // Form before range, as outOfRange compares digits and cannot judge other characters.
            if (ok && outOfRange(t)) {
                m_why = "integer out of range";
                return false;
            }
        } else if (n == "real")
            ok = validReal(t);
        else if (n == "data")
            ok = validBase64(text);
        else
            ok = validDate(t);
        // Quotes at most 40 bytes, so a large damaged data element does not fill the message.
        if (!ok) m_why = "bad <" + n + "> value \"" + t.substr(0, 40) + "\"";
        return ok;
    }

    std::string_view m_s;
    size_t m_pos = 0;
    std::string m_why;
};

} // namespace

bool checkXmlPlist(std::string_view text, std::string& error) {
    return Checker(text).run(error);
}

} // namespace qv::plist::detail
