#pragma once
// The grouping of the index lists (company, person and store names): repeated names removed, each
// entry keyed by its kana row (ア … ワ), its Latin capital (A … Z) or the other section, sorted
// and cut into sections. Pure functions except the language test, which reads the first
// user-interface language. Any thread.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace qv::dazu {

// An option entry: "value" (the name), optionally "pronunciation" (its reading) and, once keyed,
// "FirstLetter".
using IndexEntry = QVariantMap;
using IndexEntries = QList<IndexEntry>;
using IndexSections = QList<IndexEntries>;

namespace IndexKey {
inline constexpr char FirstLetter[] = "FirstLetter";
// The group key of the other section.
inline constexpr char Other[] = "#Other#";
} // namespace IndexKey

class CommonForIndexView {
public:
    // Keeps the first entry of each repeated name, in its place, with an empty reading; a list
    // without repeats comes back unchanged. One pass over a hash of the names.
    static IndexEntries dataUpdate(const IndexEntries& data);

    // The first user-interface language begins with "ja" or "zh" (a C or POSIX locale does not).
    static bool isOSJPOrCh();
    // The same test over a given first language: one that is not a string answers yes.
    static bool isOSJPOrCh(const QVariant& firstLanguage);

    // The group key of a name or a reading: "A" … "Z", a kana row head ア … ワ, or "#Other#".
    // ヴ keys to ア, ヷ and ヺ to ワ.
    static QString pyFirst(const QString& strName);
    // The group key of an entry: of its reading when the language is Japanese or Chinese and the
    // reading is a non-empty string, else of its name.
    static QString getFileTitle(const IndexEntry& data);
    static QString getFileTitle(const IndexEntry& data, bool useReading);

    // Stores "FirstLetter" in every entry and sorts, stably: named entries before unnamed ones,
    // then by key in the localised standard order.
    static IndexEntries sortDataSource(const IndexEntries& sortData);
    static IndexEntries sortDataSource(const IndexEntries& sortData, bool useReading);

    // The sections of a sorted list: ア … ワ, A … Z, then the other section; none empty. An entry
    // without a key is left out; a key of no section goes to the other section.
    static IndexSections groupSetting(const IndexEntries& dataSource);

    // The three steps the lists run on every change of their data.
    static IndexSections sections(const IndexEntries& data);
};

} // namespace qv::dazu
