#include "dazu/sidebar/CommonForIndexView.h"

#include "QVDBManager/Options.h"
#include "qv/appkit/Appearance.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>

namespace qv::dazu {

namespace {

using db::QVOptionsKey;

// The characters a key may begin with, after the full-width to half-width step and upper-casing.
const QString& firstCharacters() {
    static const QString table = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        "abcdefghijklmnopqrstuvwxyz"
        "ぁぃぅぇぉｧｨｩｪｫヵヶヵヶっｯゃゅょｬｭｮゎヮ"
        "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
        "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ"
        "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ"
        "ガギグゲゴザジズゼゾダヂヅデドバビブベボパピプペポ");
    return table;
}

struct Row {
    QChar head;
    QString members;
};

const std::array<Row, 10>& rows() {
    static const std::array<Row, 10> table = {{
        {QChar(u'ア'), QStringLiteral("アイウエオｱｲｳｴｵァィゥェォｧｨｩｪｫ")},
        {QChar(u'カ'), QStringLiteral("カキクケコｶｷｸｹｺガギグゲゴヵヶ")},
        {QChar(u'サ'), QStringLiteral("サシスセソｻｼｽｾｿザジズゼゾ")},
        {QChar(u'タ'), QStringLiteral("タチツテトﾀﾁﾂﾃﾄダヂヅデドッｯ")},
        {QChar(u'ナ'), QStringLiteral("ナニヌネノﾅﾆﾇﾈﾉ")},
        {QChar(u'ハ'), QStringLiteral("ハヒフヘホﾊﾋﾌﾍﾎバビブベボパピプペポ")},
        {QChar(u'マ'), QStringLiteral("マミムメモﾏﾐﾑﾒﾓ")},
        {QChar(u'ヤ'), QStringLiteral("ヤユヨャュョﾔﾕﾖｬｭｮ")},
        {QChar(u'ラ'), QStringLiteral("ラリルレロﾗﾘﾙﾚﾛ")},
        {QChar(u'ワ'), QStringLiteral("ワヲンヮﾜｦﾝヮ")},
    }};
    return table;
}

// The katakana rows' heads in the order the sections come in.
const QString& kanaHeads() {
    static const QString heads = QStringLiteral("アカサタナハマヤラワ");
    return heads;
}

// The first character of the full-width to half-width form of a string: full-width ASCII to
// ASCII, the ideographic space to a space, and full-width katakana to their half-width forms (a
// voiced one to its half-width base, which the voicing mark follows).
QChar halfWidthFirst(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E) return QChar(char16_t(u - 0xFF01 + 0x21));
    if (u == 0x3000) return QChar(u' ');
    if (u < 0x30A1 || u > 0x30FC) return c;
    static const QString full = QStringLiteral("ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテ"
                                               "トナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン");
    QChar base = c;
    const QString decomposed = QString(c).normalized(QString::NormalizationForm_D);
    if (!decomposed.isEmpty()) base = decomposed.at(0);
    const qsizetype i = full.indexOf(base);
    if (i < 0) return c; // ヮ, ヵ, ヶ, ヰ, ヱ have no half-width form
    return QChar(char16_t(0xFF66 + i));
}

// The first character of the hiragana to katakana form of a string.
QChar katakanaFirst(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x3041 && u <= 0x3096) return QChar(char16_t(u + 0x60));
    if (u == 0x309D || u == 0x309E) return QChar(char16_t(u + 0x60));
    return c;
}

bool isString(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

bool hasName(const IndexEntry& e) {
    const QVariant v = e.value(QVOptionsKey::value);
    return isString(v) && !v.toString().isEmpty();
}

// The rank of every group key in the localised standard order (numeric, case-insensitive), made
// once per sort: the keys are at most 37, so the names themselves are never collated.
QHash<QString, int> keyRanks() {
    QStringList keys;
    keys.reserve(37);
    for (QChar c = u'A'; c <= u'Z'; c = QChar(char16_t(c.unicode() + 1)))
        keys << QString(c);
    for (QChar c : kanaHeads())
        keys << QString(c);
    keys << QString::fromLatin1(IndexKey::Other);
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QHash<QString, int> ranks;
    for (int i = 0; i < keys.size(); ++i)
        ranks.insert(keys[i], i);
    return ranks;
}

} // namespace

IndexEntries CommonForIndexView::dataUpdate(const IndexEntries& data) {
    QHash<QString, qsizetype> firstAt; // name -> its place in the result
    firstAt.reserve(data.size());
    IndexEntries result;
    result.reserve(data.size());
    bool repeats = false;
    for (const IndexEntry& entry : data) {
        const QVariant v = entry.value(QVOptionsKey::value);
        if (!isString(v)) {
            // Counts as no name; kept, and makes the list count as changed.
            repeats = true;
            result.append(entry);
            continue;
        }
        const QString name = v.toString();
        const auto it = firstAt.constFind(name);
        if (it != firstAt.cend()) {
            repeats = true;
            result[*it].insert(QVOptionsKey::pronunciation, QString());
            continue;
        }
        firstAt.insert(name, result.size());
        result.append(entry);
    }
    return repeats ? result : data;
}

bool CommonForIndexView::isOSJPOrCh() {
    const QString first = qv::appkit::firstPreferredLanguage();
    // No language at all counts as the C locale.
    return isOSJPOrCh(first.isEmpty() ? QVariant(QStringLiteral("C")) : QVariant(first));
}

bool CommonForIndexView::isOSJPOrCh(const QVariant& firstLanguage) {
    if (!isString(firstLanguage)) return true;
    const QString s = firstLanguage.toString();
    return s.startsWith(QLatin1String("ja")) || s.startsWith(QLatin1String("zh"));
}

QString CommonForIndexView::pyFirst(const QString& strName) {
    const QString other = QString::fromLatin1(IndexKey::Other);
    if (strName.isEmpty()) return other;
    const QChar c1 = QString(halfWidthFirst(strName.at(0))).toUpper().at(0);
    if (!firstCharacters().contains(c1)) return other;
    if (c1 >= u'A' && c1 <= u'Z') return QString(c1);
    const QChar c2 = katakanaFirst(strName.at(0));
    for (const Row& row : rows()) {
        if (row.members.contains(c2)) return QString(row.head);
    }
    // Katakana that pass the first-character test but are in no row: the vu to the a row, the
    // voiced wa and wo to the wa row.
    if (c2 == u'ヴ') return QStringLiteral("ア");
    if (c2 == u'ヷ' || c2 == u'ヺ') return QStringLiteral("ワ");
    return other;
}

QString CommonForIndexView::getFileTitle(const IndexEntry& data) {
    return getFileTitle(data, isOSJPOrCh());
}

QString CommonForIndexView::getFileTitle(const IndexEntry& data, bool useReading) {
    const QVariant reading = data.value(QVOptionsKey::pronunciation);
    if (useReading && isString(reading) && !reading.toString().isEmpty()) return pyFirst(reading.toString());
    const QVariant name = data.value(QVOptionsKey::value);
    if (isString(name)) return pyFirst(name.toString());
    return QString::fromLatin1(IndexKey::Other);
}

IndexEntries CommonForIndexView::sortDataSource(const IndexEntries& sortData) {
    return sortDataSource(sortData, isOSJPOrCh());
}

IndexEntries CommonForIndexView::sortDataSource(const IndexEntries& sortData, bool useReading) {
    const QHash<QString, int> ranks = keyRanks();
    struct Keyed {
        bool named;
        int rank;
        qsizetype at;
    };
    IndexEntries keyedEntries = sortData;
    std::vector<Keyed> order;
    order.reserve(size_t(keyedEntries.size()));
    for (qsizetype i = 0; i < keyedEntries.size(); ++i) {
        IndexEntry& e = keyedEntries[i];
        const QString key = getFileTitle(e, useReading);
        e.insert(QString::fromLatin1(IndexKey::FirstLetter), key);
        order.push_back({hasName(e), ranks.value(key, int(ranks.size())), i});
    }
    std::stable_sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) {
        if (a.named != b.named) return a.named;
        return a.rank < b.rank;
    });
    IndexEntries result;
    result.reserve(keyedEntries.size());
    for (const Keyed& k : order)
        result.append(std::move(keyedEntries[k.at]));
    return result;
}

IndexSections CommonForIndexView::groupSetting(const IndexEntries& dataSource) {
    if (dataSource.isEmpty()) return {};
    // Slots 0-9 the kana rows, 10-35 the Latin letters, 36 the other section.
    std::array<IndexEntries, 37> buckets;
    const QString firstLetter = QString::fromLatin1(IndexKey::FirstLetter);
    for (const IndexEntry& e : dataSource) {
        const QVariant v = e.value(firstLetter);
        if (!isString(v)) continue;
        const QString key = v.toString();
        size_t slot = 36;
        if (key.size() == 1) {
            const QChar c = key.at(0);
            if (c >= u'A' && c <= u'Z') {
                slot = 10 + size_t(c.unicode() - u'A');
            } else if (const qsizetype k = kanaHeads().indexOf(c); k >= 0) {
                slot = size_t(k);
            }
        }
        buckets[slot].append(e);
    }
    IndexSections sections;
    for (IndexEntries& s : buckets) {
        if (!s.isEmpty()) sections.append(std::move(s));
    }
    return sections;
}

IndexSections CommonForIndexView::sections(const IndexEntries& data) {
    return groupSetting(sortDataSource(dataUpdate(data)));
}

} // namespace qv::dazu
