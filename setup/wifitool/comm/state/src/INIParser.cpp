/*
 * Reads an INI file into named sections of key and value text and answers lookups from them. Each
 * line is trimmed and goes either to the section step, which makes a section current, or to the
 * assignment step, which stores into that current section, so a section line has to come first.
 * Reading stops at the first blank line or the first line that fails, and what was stored before
 * then stays available. The result-code helper at the end runs a fresh parser for each call.
 */
#include "wifitool/INIParser.h"

#include "wifitool/RecordBody.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Cuts the end first and then the start; the b > a and a < b tests keep an all-space line from
// running past its bounds. For "  x " followed by a newline, b drops from 5 to 3 and a rises to 2,
// leaving "x".
QByteArray trimmed(const QByteArray& s) {
    qsizetype a = 0, b = s.size();
    while (b > a && isSpace(s[b - 1]))
        --b;
    while (a < b && isSpace(s[a]))
        ++a;
    return s.mid(a, b - a);
}

} // namespace

std::optional<QString> INISection::retrieve(const QString& key) const {
    const auto it = assignments.constFind(key);
    if (it == assignments.constEnd()) return std::nullopt;
    return *it;
}

int32_t INIParser::parse(const char* path) {
    FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) return kCannotOpen;
    char buffer[1023];
    int32_t result = kRead;
    while (std::fgets(buffer, sizeof buffer, f)) {
        const QByteArray line = trimmed(QByteArray(buffer));
        // A line of spaces alone also ends the reading, with the result still kRead, so whatever
        // follows it is ignored.
        if (line.isEmpty()) break;
        result = parseLine(line);
        if (result != kRead) break;
    }
    std::fclose(f);
    return result;
}

int32_t INIParser::parseLine(const QByteArray& line) {
    return line.startsWith('[') ? parseSection(line) : parseAssignment(line);
}

int32_t INIParser::parseSection(const QByteArray& line) {
    const qsizetype end = line.indexOf(']');
    if (end < 0) return kNoBracket;
    // For "[RetVal]" the bracket is at 7, so six bytes from index 1 are the name. Text after the
    // bracket is ignored.
    const QString name = RecordBody::decodeShiftJis(line.mid(1, end - 1));
    // A name that decodes to null opens no section, and the assignments below it go to the section
    // that was current before.
    if (name.isNull()) return kRead;
    // A repeated section name starts again empty and loses its earlier keys.
    sections.insert(name, INISection(name));
    m_current = name;
    m_hasCurrent = true;
    return kRead;
}

int32_t INIParser::parseAssignment(const QByteArray& line) {
    // This test comes before the comment test, so even a ';' line ahead of the first section ends
    // the parse with kNoSection.
    if (!m_hasCurrent) return kNoSection;
    if (line.startsWith(';')) return kRead;
    // Only the first '=' splits the line, so a value may contain more of them.
    const qsizetype eq = line.indexOf('=');
    if (eq < 0) return kNoEquals;
    QByteArray key = line.left(eq);
    while (!key.isEmpty() && (key.endsWith(' ') || key.endsWith('\t')))
        key.chop(1);
    QByteArray value = line.mid(eq + 1);
    qsizetype skip = 0;
    while (skip < value.size() && (value[skip] == ' ' || value[skip] == '\t'))
        ++skip;
    value = value.mid(skip);
    const QString k = RecordBody::decodeShiftJis(key), v = RecordBody::decodeShiftJis(value);
    // A pair is stored only when both halves decode; otherwise it is dropped without failing the
    // parse.
    if (!k.isNull() && !v.isNull()) sections[m_current].insert(k, v);
    return kRead;
}

// The pointer leads into the parser's own table, so use it before parsing again and while the
// parser lives.
const INISection* INIParser::getSection(const QString& name) const {
    const auto it = sections.constFind(name);
    return it == sections.constEnd() ? nullptr : &*it;
}

std::optional<QString> INIParser::get(const QString& key, const QString& section) const {
    const INISection* s = getSection(section);
    return s ? s->retrieve(key) : std::nullopt;
}

// Looks at the first character only: "yes" and "True" are true, "No" and "false" are not, and a
// digit counts as true, 0 included. A missing or empty value is false.
bool INIParser::getBool(const QString& key, const QString& section) const {
    const std::optional<QString> v = get(key, section);
    if (!v || v->isEmpty()) return false;
    const QChar c = v->at(0);
    return c == 'T' || c == 't' || c == 'Y' || c == 'y' || (c >= '0' && c <= '9');
}

int32_t INIParser::getInt(const QString& key, const QString& section) const {
    const std::optional<QString> v = get(key, section);
    if (!v) return 0;
    const QByteArray b = v->toUtf8();
    // Takes the leading number and ignores the rest: "12abc" gives 12, "abc" gives 0. The clamp
    // turns 99999999999 into INT32_MAX instead of letting the cast wrap.
    const long long n = std::strtoll(b.constData(), nullptr, 10);
    return int32_t(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
}

int64_t demoGetResultCodeWithKey(const QString& key) {
    INIParser parser;
    // The bare file name is looked up in the current directory. A file that is absent or fails to
    // parse gives 0, the same as a missing key.
    if (parser.parse("QueltQvWifiToolQCApi.ini") != INIParser::kRead) return 0;
    return parser.getInt(key, QStringLiteral("RetVal"));
}
