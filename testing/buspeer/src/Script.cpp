/*
 * Turns rule text into a list of steps and picks from that list for each received message.
 * parseRules splits the text and has checkArgs vet every step, so the peer's handler can index a
 * step's arguments without checking their count. stepsFor then filters the parsed steps by action
 * and condition, keeping their order. No state is kept here; the caller owns the list.
 */
#include "Script.h"

#include <QRegularExpression>

namespace qv::buspeer {

namespace {

// A failed check assigns *why and yields false through the comma operator, so `why` must not be
// null; on success it stays untouched.
bool checkArgs(const Step& s, QString* why) {
    auto integer = [](const QString& t) {
        bool ok = false;
        t.toLongLong(&ok);
        return ok;
    };
    const qsizetype n = s.args.size();
    if (s.verb == u"reply" || s.verb == u"sessionreply")
        return n <= 1 || (*why = s.verb + QStringLiteral(" takes at most one action"), false);
    if (s.verb == u"finished") return n == 0 || (*why = QStringLiteral("finished takes nothing"), false);
    if (s.verb == u"progress" || s.verb == u"processprogress" || s.verb == u"delay" || s.verb == u"error")
        return (n == 1 && integer(s.args[0])) || (*why = s.verb + QStringLiteral(" takes one number"), false);
    if (s.verb == u"set") return n == 2 || (*why = QStringLiteral("set takes a key and a value"), false);
    if (s.verb == u"setfile")
        return n == 2 || (*why = QStringLiteral("setfile takes a key and a file"), false);
    if (s.verb == u"await") return n == 1 || (*why = QStringLiteral("await takes a file"), false);
    if (s.verb == u"search") return n == 1 || (*why = QStringLiteral("search takes a store file"), false);
    if (s.verb == u"sendfile")
        return n == 2 || (*why = QStringLiteral("sendfile takes a destination and a file"), false);
    if (s.verb == u"exit")
        return n == 0 || (n == 1 && integer(s.args[0])) ||
               (*why = QStringLiteral("exit takes at most one number"), false);
    *why = QStringLiteral("unknown step \"%1\"").arg(s.verb);
    return false;
}

} // namespace

// Appends to *steps without clearing it and stops at the first bad line, so the rules before that
// line remain in the list.
bool parseRules(const QString& text, std::vector<Step>* steps, QString* error) {
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // The cut applies anywhere in the line, even inside an argument: "A set K a#b" sets K to
        // "a".
        const qsizetype hash = line.indexOf(u'#');
        if (hash >= 0) line.truncate(hash);
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        QString why;
        if (words.size() < 2) {
            why = QStringLiteral("a rule needs an action and a step");
        } else {
            Step s{words[0], words[1], words.mid(2)};
            if (checkArgs(s, &why)) {
                steps->push_back(std::move(s));
                continue;
            }
        }
        if (error) *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
        return false;
    }
    return true;
}

std::vector<Step> stepsFor(const std::vector<Step>& steps, const QString& action,
                           const QVariantMap& message) {
    std::vector<Step> out;
    for (const Step& s : steps) {
        QString name = s.action;
        // "OPEN[KIND=2]" has its bracket at 4 and 12 characters, so mid(5, 6) gives "KIND=2" and
        // the name becomes "OPEN". Values compare as text, so an integer 2 and a string "2" both
        // match.
        const qsizetype open = name.indexOf(u'[');
        if (open > 0 && name.endsWith(u']')) {
            const QString condition = name.mid(open + 1, name.size() - open - 2);
            name.truncate(open);
            const qsizetype equals = condition.indexOf(u'=');
            if (equals <= 0 || message.value(condition.left(equals)).toString() != condition.mid(equals + 1))
                continue;
        }
        if (name == u"*" || name == action) out.push_back(s);
    }
    return out;
}

// Numbers are read in base 10, so "007" becomes 7, while "1.5" or a number too large for 64 bits
// stays text.
QVariant scriptValue(const QString& text) {
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(text);
}

} // namespace qv::buspeer
