// Every text key the programs' sources and tables use has an English text, and every text's
// placeholders fit the way its call sites fill them. The tree is scanned when the test runs, so a key
// added without a text fails here, named.

#include "qv/strings/LocalizedString.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {

const QString kTree = QStringLiteral(QV_SOURCE_DIR);
const QString kTexts = QStringLiteral(QV_STRINGS_TEXTS);

// key -> text of one translation source.
QMap<QString, QString> readTable(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&f);
    QMap<QString, QString> table;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("source")) source = xml.readElementText();
        if (xml.name() == QLatin1String("translation")) {
            EXPECT_FALSE(table.contains(source))
                << "twice in " << path.toStdString() << ": " << source.toStdString();
            table.insert(source, xml.readElementText());
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return table;
}

struct SourceFile {
    QString path, text;
};

// The programs' code and tables: sources, headers, text-key tables and resource lists, without the
// test folders, the build trees and the string tables themselves.
const QList<SourceFile>& sourceFiles() {
    static const QList<SourceFile> files = [] {
        QList<SourceFile> out;
        const QSet<QString> suffixes{"cpp", "h", "hpp", "tsv", "plist", "json"};
        QDirIterator it(kTree, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = QDir(kTree).relativeFilePath(path);
            const QStringList parts = rel.split(u'/');
            bool skip = rel.startsWith(QLatin1String("platform/strings/"));
            for (const QString& part : parts.mid(0, parts.size() - 1))
                skip = skip || part == QLatin1String("tests") || part.startsWith(u'.') ||
                       part.startsWith(QLatin1String("build"));
            if (skip || !suffixes.contains(QFileInfo(path).suffix())) continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) out.append({rel, QString::fromUtf8(f.readAll())});
        }
        return out;
    }();
    return files;
}

// Placeholders of a text: numbered ones (%1 .. %9) and the platform's positional ones (%@, %d, %ld,
// %s, %lu), "%%" being a percent sign.
struct Placeholders {
    QSet<int> numbered;
    int positional = 0;
    bool operator==(const Placeholders&) const = default;
};

Placeholders placeholdersOf(const QString& text) {
    static const QRegularExpression token(QStringLiteral("%(%|[1-9]|@|l{0,2}[dus]|(\\d+)\\$(@|l{0,2}d))"));
    Placeholders p;
    auto it = token.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString t = m.captured(1);
        if (t == QLatin1String("%")) continue;
        if (t.size() == 1 && t[0].isDigit())
            p.numbered.insert(t.toInt());
        else
            ++p.positional;
    }
    return p;
}

// Number of top-level elements of the brace list starting at `open` ("{a, f(b, c)}" has 2).
int listLength(const QString& text, qsizetype open) {
    int depth = 0, commas = 0;
    bool any = false;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'{' || c == u'(') ++depth;
        if (c == u'}' || c == u')') {
            if (--depth == 0) return any ? commas + 1 : 0;
        }
        if (depth == 1 && c == u',') ++commas;
        if (depth >= 1 && !c.isSpace() && c != u'{') any = true;
    }
    return -1;
}

// Number of chained `.arg(...)` calls starting at `pos`.
int argCalls(const QString& text, qsizetype pos) {
    int calls = 0;
    for (;;) {
        while (pos < text.size() && (text[pos].isSpace() || text[pos] == u')'))
            ++pos;
        if (text.mid(pos, 5) != QLatin1String(".arg(")) return calls;
        ++calls;
        int depth = 0;
        for (pos += 4; pos < text.size(); ++pos) {
            if (text[pos] == u'(') ++depth;
            if (text[pos] == u')' && --depth == 0) break;
        }
        ++pos;
    }
}

} // namespace

TEST(TextKeys, EveryKeyTheProgramsUseHasAnEnglishText) {
    const QMap<QString, QString> english = readTable(kTexts + "/Localizable_en.ts");
    static const QRegularExpression key(QStringLiteral("\\bIDS_\\w+"));
    QMap<QString, QString> used; // key -> first file using it
    for (const SourceFile& f : sourceFiles()) {
        auto it = key.globalMatch(f.text);
        while (it.hasNext()) {
            const QString k = it.next().captured(0);
            if (!k.endsWith(u'_') && !used.contains(k)) used.insert(k, f.path); // "IDS_RECEIPT_" is a prefix
        }
        // The text-key table names keys of any spelling in its second column.
        if (f.path.endsWith(QLatin1String("/TextKeys.tsv")))
            for (const QString& line : f.text.split(u'\n'))
                if (const QString k = line.section(u'\t', 1, 1);
                    !line.startsWith(u'#') && !k.isEmpty() && !k.endsWith(u'_') && !used.contains(k))
                    used.insert(k, f.path);
    }
    EXPECT_GT(used.size(), 1500); // the scan found the tree
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        EXPECT_FALSE(english.value(it.key()).trimmed().isEmpty())
            << it.key().toStdString() << " (used in " << it.value().toStdString() << ") has no English text";
        if (english.value(it.key()) == it.key() && !it.key().isEmpty())
            ADD_FAILURE() << it.key().toStdString() << " has itself as its text";
    }
    // The built-in table is the compiled form of this source.
    for (const char* k : {"IDS_AppLanguage", "IDS_Title_Button_OK", "IDS_MainMenu_File"})
        EXPECT_EQ(qv::strings::localizedString(k), english.value(k)) << k;
}

// The scan daemon's windows name their texts without the "IDS_" prefix: by the lookups they pass a key
// to (its first argument, a literal or a choice between literals) and by the caption tables that
// choose keys for a scanner and a scan. The numbered error heads ("00000001") are a table of their
// own and are not listed here.
TEST(TextKeys, EveryKeyTheScanWindowsNameHasAnEnglishText) {
    const QMap<QString, QString> english = readTable(kTexts + "/Localizable_en.ts");
    static const QRegularExpression lookup(
        QStringLiteral("\\b(?:text|tableText|localizedString|setHelpLink|modelText)\\("));
    static const QRegularExpression captionTable(
        QStringLiteral("/(?:ScanWindowLogic|ContinuePageLogic|"
                       "ErrorWindowLogic|ErrorMessageSelection)\\.cpp$"));
    static const QRegularExpression captionKey(QStringLiteral(
        "(?:\\b\\w+(?:\\.|->)\\w+\\s*=|\\breturn)\\s*(?:QStringLiteral\\()?\"([A-Za-z]\\w*)\""));
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z]\\w*)\""));
    QMap<QString, QString> used; // key -> first file naming it
    const auto note = [&used](const QString& k, const QString& path) {
        if (!k.startsWith(QLatin1String("IDS_")) && !used.contains(k)) used.insert(k, path);
    };
    for (const SourceFile& f : sourceFiles()) {
        if (!f.path.startsWith(QLatin1String("daemon/"))) continue;
        auto calls = lookup.globalMatch(f.text);
        while (calls.hasNext()) {
            // The first argument: up to the comma or the parenthesis that ends it.
            const qsizetype start = calls.next().capturedEnd();
            qsizetype end = start;
            for (int depth = 1; end < f.text.size(); ++end) {
                const QChar c = f.text[end];
                if (c == u'(') ++depth;
                if ((c == u')' && --depth == 0) || (c == u',' && depth == 1) || c == u';') break;
            }
            auto keys = literal.globalMatch(f.text.mid(start, end - start));
            while (keys.hasNext())
                note(keys.next().captured(1), f.path);
        }
        if (captionTable.match(f.path).hasMatch()) {
            auto keys = captionKey.globalMatch(f.text);
            while (keys.hasNext())
                note(keys.next().captured(1), f.path);
        }
    }
    EXPECT_GT(used.size(), 100); // the scan found the windows
    for (auto it = used.cbegin(); it != used.cend(); ++it)
        EXPECT_FALSE(english.value(it.key()).trimmed().isEmpty())
            << it.key().toStdString() << " (used in " << it.value().toStdString() << ") has no English text";
}

TEST(TextKeys, TranslationsKeepTheEnglishPlaceholders) {
    const QMap<QString, QString> english = readTable(kTexts + "/Localizable_en.ts");
    QDirIterator it(kTexts, {"Localizable_*.ts"}, QDir::Files);
    int tables = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        ++tables;
        const QMap<QString, QString> table = readTable(path);
        for (auto t = table.cbegin(); t != table.cend(); ++t) {
            EXPECT_TRUE(english.contains(t.key()))
                << path.toStdString() << ": " << t.key().toStdString() << " has no English text";
            EXPECT_TRUE(placeholdersOf(t.value()) == placeholdersOf(english.value(t.key())))
                << path.toStdString() << ": " << t.key().toStdString() << " changes the placeholders";
        }
    }
    EXPECT_GE(tables, 2);
    // Numbered placeholders run from %1 without a gap and are not mixed with positional ones.
    for (auto t = english.cbegin(); t != english.cend(); ++t) {
        const Placeholders p = placeholdersOf(t.value());
        for (int n = 1; n <= p.numbered.size(); ++n)
            EXPECT_TRUE(p.numbered.contains(n)) << t.key().toStdString() << " lacks %" << n;
        EXPECT_FALSE(!p.numbered.isEmpty() && p.positional > 0) << t.key().toStdString() << " mixes styles";
    }
}

TEST(TextKeys, PlaceholdersFitTheirCallSites) {
    const QMap<QString, QString> english = readTable(kTexts + "/Localizable_en.ts");
    // How each way of filling a text reads it: QString::arg and the argument list helper fill numbered
    // placeholders; the platform-style helpers fill positional ones in order.
    struct Filler {
        QString name;
        bool numbered;
    };
    const QList<Filler> listFillers = {
        {"argText", true}, {"formatWithArguments", false}, {"applyFormat", false}};
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z_][\\w]*)\""));
    int sites = 0;
    for (const SourceFile& f : sourceFiles()) {
        if (!f.path.endsWith(QLatin1String(".cpp")) && !f.path.endsWith(QLatin1String(".h"))) continue;
        auto it = literal.globalMatch(f.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString k = m.captured(1);
            if (!english.contains(k)) continue;
            const Placeholders p = placeholdersOf(english.value(k));
            const QString where = k + " in " + f.path;
            if (const int calls = argCalls(f.text, m.capturedEnd()); calls > 0) {
                ++sites;
                EXPECT_EQ(p.positional, 0) << where.toStdString() << ": QString::arg fills only %1 .. %9";
                EXPECT_GE(p.numbered.size(), calls)
                    << where.toStdString() << ": fewer placeholders than arguments";
                continue;
            }
            // "filler(lookup("KEY")), {a, b})": the lookup is the filler's first argument.
            const QString before = f.text.mid(qMax<qsizetype>(0, m.capturedStart() - 80),
                                              qMin<qsizetype>(80, m.capturedStart()));
            for (const Filler& filler : listFillers) {
                static const QString lookupTail =
                    QStringLiteral("\\(\\s*[\\w:]+\\(\\s*(?:QStringLiteral\\(|QLatin1String\\()?$");
                if (!QRegularExpression(QRegularExpression::escape(filler.name) + lookupTail)
                         .match(before)
                         .hasMatch())
                    continue;
                qsizetype pos = m.capturedEnd();
                while (pos < f.text.size() && (f.text[pos] == u')' || f.text[pos].isSpace()))
                    ++pos;
                if (pos >= f.text.size() || f.text[pos] != u',') continue;
                ++pos;
                while (pos < f.text.size() && f.text[pos].isSpace())
                    ++pos;
                if (pos >= f.text.size() || f.text[pos] != u'{') continue;
                ++sites;
                const int given = listLength(f.text, pos);
                const int taken = filler.numbered ? int(p.numbered.size()) : p.positional;
                EXPECT_EQ(filler.numbered ? p.positional : int(p.numbered.size()), 0)
                    << where.toStdString() << ": " << filler.name.toStdString()
                    << " does not fill this style";
                EXPECT_EQ(taken, given) << where.toStdString() << ": " << filler.name.toStdString()
                                        << " gives " << given << " arguments";
            }
        }
    }
    EXPECT_GT(sites, 5); // the call-site scan found the fillers
}
