/*
 * Checks a content query object without a database: adding, removing and placing conditions,
 * deriving one query from another, and turning a query into a dictionary and back. Most tests
 * build a query through its add calls; several then write it with asDictionary, in places damage
 * the result by hand or send it through a binary property list, and read it again with
 * fromDictionary. Conditions carry number keys, largely handed out by a generator that belongs to
 * the query, so the expected keys depend on which add and remove calls came before.
 */
#include "QVDBManager/ContentQuery.h"

#include "qv/plist/QtPlist.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace qv::db;
using QP = QVContentQueryPredicate;
using Option = QP::QueryOption;

namespace {

// Reduces the conditions to their options in position order, so a single vector comparison checks
// both which conditions exist and where each one sits.
std::vector<Option> optionsOf(const QP& q) {
    std::vector<Option> out;
    for (const auto& p : q.queryPredicates())
        out.push_back(p.option);
    return out;
}
// Keys come out in position order, neither sorted nor made unique, so 0 can appear twice, as it
// does for the query derived from a folder below.
std::vector<quint64> keysOf(const QP& q) {
    std::vector<quint64> out;
    for (const auto& p : q.queryPredicates())
        out.push_back(p.key());
    return out;
}

} // namespace

// The array lists the names in enum order, so the running index doubles as the expected enum
// value: "keyword" must be 0 and "doctypeStatus" 18. An option inserted in the middle shifts the
// later values and fails here.
TEST(DocStoreContentQuery, OptionNames) {
    const char* names[] = {"keyword",      "title",       "date",       "labels",       "companyName",
                           "personName",   "vendor",      "folderID",   "folderPath",   "scanDate",
                           "modifiedDate", "draftDate",   "docType",    "isInTrash",    "contentID",
                           "isFavorite",   "synceStatus", "importDate", "doctypeStatus"};
    int i = 0;
    for (const char* n : names) {
        auto o = QP::queryOptionFromRawValue(n);
        ASSERT_TRUE(o) << n;
        EXPECT_EQ(int(*o), i++);
        EXPECT_EQ(QP::rawValue(*o), n);
    }
    // The lookup is exact and case-sensitive. "synceStatus" is the spelling used in the dictionary
    // form, so the regular spelling has to be refused and not accepted as an alias.
    EXPECT_FALSE(QP::queryOptionFromRawValue("syncStatus"));
    EXPECT_FALSE(QP::queryOptionFromRawValue("SynceStatus"));
    EXPECT_FALSE(QP::queryOptionFromRawValue("Keyword"));
    // The loop visits just the names it knows, so an option added to the enum but not to the array
    // would slip past it; the count of 19 catches that.
    EXPECT_EQ(QP::orderedOptions().size(), 19u);

    // Starts from a condition the query wrote itself and changes nothing but the option name, so
    // the refusal can only come from the unknown name and not from a missing entry.
    QP q;
    q.addSynced(DataSyncStatus::synced);
    QVariantMap condition = q.asDictionary()["ContentQueryPredicate"].toList()[0].toMap();
    condition["option"] = "syncStatus";
    EXPECT_FALSE(QP::QueryPredicate::fromDictionary(condition));

    // The mapping between entities and option kinds has gaps on both sides: indexVendors yields no
    // entity and folder yields no option kind, so callers have to handle an empty result in either
    // direction.
    EXPECT_FALSE(searchdomain::entityName(searchdomain::OptionKind::indexVendors));
    EXPECT_EQ(searchdomain::optionKind(QVEntityName::label), searchdomain::OptionKind::label);
    EXPECT_EQ(searchdomain::entityName(searchdomain::OptionKind::region), QVEntityName::region);
    EXPECT_FALSE(searchdomain::optionKind(QVEntityName::folder));
}

TEST(DocStoreContentQuery, DefaultsAndMalformedForms) {
    // Unset sort, fetch-key and relation lists leave their entries out instead of writing empty
    // ones. Comparing the whole map also catches an unexpected extra entry, such as one for
    // MaxLimits_ContentID.
    const QVariantMap d = QP().asDictionary();
    EXPECT_EQ(d, (QVariantMap{{"ContentQueryPredicate", QVariantList{}},
                              {"IncludesInfoOfSubEntity", true},
                              {"BatchSize", 0},
                              {"SearchAPIVersion", 1}}));

    // The condition list is the one entry that must be present, even if empty. Everything else
    // falls back to the same defaults a newly constructed query has.
    auto minimal = QP::fromDictionary({{"ContentQueryPredicate", QVariantList{}}});
    ASSERT_TRUE(minimal);
    EXPECT_TRUE(minimal->queryPredicates().empty());
    EXPECT_FALSE(minimal->sortInfos);
    EXPECT_FALSE(minimal->keysToFetch);
    EXPECT_FALSE(minimal->KeysOfRelationToFetch);
    EXPECT_TRUE(minimal->includesInfoOfSubEntity);
    EXPECT_EQ(minimal->batchSize, 0);
    EXPECT_EQ(minimal->searchAPIVersion, 1);
    EXPECT_EQ(minimal->MaxLimits_ContentID, 200000);

    // A missing condition list, or one that is not a list, rejects the whole form. This differs
    // from a bad entry inside the list, which costs only that entry.
    EXPECT_FALSE(QP::fromDictionary({}));
    EXPECT_FALSE(QP::fromDictionary({{"BatchSize", 3}}));
    EXPECT_FALSE(QP::fromDictionary({{"ContentQueryPredicate", "x"}}));

    const QVariantMap key{{"EntityName", "Content"}, {"KeyName", "title"}};
    // Each optional part here is present but unusable: the sort info lacks IsAscending, the fetch
    // key names an unknown entity, and neither relation has a usable member.
    auto partial = QP::fromDictionary({
        {"ContentQueryPredicate", QVariantList{}},
        {"ContentQuerySortInfos", QVariantList{QVariantMap{{"KeyName", "title"}}}},
        {"KeysToFetch", QVariantList{QVariantMap{{"EntityName", "Nothing"}, {"KeyName", "x"}}}},
        {"KeysOfRelationToFetch",
         QVariantList{QVariantList{key, QVariantList{}},
                      QVariantList{key, QVariantList{QVariantMap{{"KeyName", "x"}}}}}},
        {"IncludesInfoOfSubEntity", "no"},
        {"SearchAPIVersion", 2},
    });
    ASSERT_TRUE(partial);
    ASSERT_TRUE(partial->sortInfos);
    // Sort infos and fetch keys whose entries were all dropped stay set as empty lists, while the
    // relation map becomes unset. Code reading a decoded query must tell these two states apart.
    EXPECT_TRUE(partial->sortInfos->empty());
    ASSERT_TRUE(partial->keysToFetch);
    EXPECT_TRUE(partial->keysToFetch->empty());
    EXPECT_FALSE(partial->KeysOfRelationToFetch);
    EXPECT_TRUE(partial->includesInfoOfSubEntity);
    EXPECT_EQ(partial->searchAPIVersion, 2);

    // Conditions are skipped one by one.
    QP q;
    q.addTitleContains("a");
    q.addKeywordBegins("b");
    QVariantMap form = q.asDictionary();
    QVariantList conditions = form["ContentQueryPredicate"].toList();
    // Four damaged variants follow: no numKey, a numKey of 0, an unknown text operator, and text
    // info labelled as a date kind. Only the second is valid, because 0 is a real key while an
    // absent one is an error in this form.
    QVariantMap noKey = conditions[0].toMap();
    noKey.remove("numKey");
    QVariantMap zeroKey = conditions[1].toMap();
    zeroKey["numKey"] = 0;
    QVariantMap badKind = conditions[1].toMap();
    badKind["searchKind"] = QVariantMap{{"type", "TextSearchKind"}, {"info", QVariantMap{{"like", "x"}}}};
    QVariantMap wrongType = conditions[1].toMap();
    wrongType["searchKind"] = QVariantMap{{"type", "DateSearchKind"},
                                          {"info", conditions[1].toMap()["searchKind"].toMap()["info"]}};
    form["ContentQueryPredicate"] = QVariantList{noKey, zeroKey, badKind, wrongType};
    auto back = QP::fromDictionary(form);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->queryPredicates().size(), 1u);
    EXPECT_EQ(back->queryPredicates()[0].option, Option::keyword);
    EXPECT_EQ(back->queryPredicates()[0].numKey, 0u);
}

TEST(DocStoreContentQuery, RoundTripThroughTheDictionaryForm) {
    // A fixed UTC time keeps the comparison independent of the time zone of the machine running
    // the test.
    const QDateTime d(QDate(2024, 5, 3), QTime(1, 2, 3), QTimeZone::utc());
    QP q(std::nullopt, std::vector<QP::SortInfo>{{"modifiedDate", false}, {"title", true}},
         std::vector<QVItemAttributeKey>{{QVEntityName::content, "title"}},
         QP::KeysOfRelation{{{QVEntityName::content, "labels"}, {{QVEntityName::label, "name"}}}}, false, 7,
         2);
    q.addKeywordContains("lunch");
    q.addDate(DateSearchKind::makeRangeYMD(d, d.addDays(2)));
    q.addLabel({{"x-qvstore://s/Label/p1", "Red"}});
    q.addVendorContainsText("acme", TextSearchOptions(TextSearchOptions::caseInsensitive));
    q.addDocTypeStatus(searchdomain::DocTypeStatus::invoice);
    q.addFavorite(true);
    q.addIsInTrash(false);
    q.addContentID({"a", "b"});
    // Changed from its default on purpose: the limit is not part of the dictionary, so the decoded
    // query must show 200000 again and not 5.
    q.MaxLimits_ContentID = 5;

    auto back = QP::fromDictionary(q.asDictionary());
    ASSERT_TRUE(back);
    // Query equality ignores batchSize and keysToFetch, so a match here does not prove they
    // survived. That is why such fields are checked one by one below, and the two dictionaries
    // compared at the end.
    EXPECT_EQ(*back, q);
    EXPECT_EQ(keysOf(*back), keysOf(q));
    EXPECT_EQ(back->MaxLimits_ContentID, 200000);
    EXPECT_FALSE(back->includesInfoOfSubEntity);
    EXPECT_EQ(back->batchSize, 7);
    EXPECT_EQ(back->searchAPIVersion, 2);
    ASSERT_TRUE(back->keysToFetch && back->KeysOfRelationToFetch);
    EXPECT_EQ(*back->keysToFetch, *q.keysToFetch);
    EXPECT_EQ(*back->KeysOfRelationToFetch, *q.KeysOfRelationToFetch);
    EXPECT_EQ(back->asDictionary(), q.asDictionary());
    // The rebuilt query numbers on from the decoded keys.
    EXPECT_EQ(back->addTitleBegins("x").key(), 8u);
}

TEST(DocStoreContentQuery, NumberKeysAndPositions) {
    QP q = QP::queryByLabelIDs({{"id", "Red"}});
    EXPECT_EQ(optionsOf(q), (std::vector<Option>{Option::isInTrash, Option::labels}));
    EXPECT_EQ(keysOf(q), (std::vector<quint64>{0, 1}));
    EXPECT_EQ(q.addTitleBegins("a").key(), 2u);
    // Removing by key gives the number back: with 0, 1 and 2 taken, dropping 1 makes the next add
    // receive 1 again instead of 3. Removing the unknown key 9 returns nothing and leaves the
    // three conditions alone.
    auto removed = q.remove(1);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->option, Option::labels);
    EXPECT_EQ(q.addTitleBegins("b").key(), 1u);
    EXPECT_FALSE(q.remove(9));
    EXPECT_EQ(q.queryPredicates().size(), 3u);

    // Copies share one generator.
    QP copy = q;
    const quint64 a = copy.addTitleBegins("c").key();
    const quint64 b = q.addTitleBegins("d").key();
    EXPECT_NE(a, b);

    // A derived query has its own generator that knows the keys it took over.
    QP labels = QP::queryByLabelIDs({{"id", "Red"}});
    QP derived = QP::queryBase(labels);
    EXPECT_EQ(derived, labels);
    // Both queries receive 2 here. With a shared generator the second call would get 3, and a
    // generator unaware of the copied keys could hand out 1 again.
    EXPECT_EQ(derived.addTitleBegins("x").key(), 2u);
    EXPECT_EQ(labels.addTitleBegins("y").key(), 2u);

    QP folder = QP::queryByFolderID("x-qvstore://s/Folder/p3", "file:///home/u/A/");
    QP byPath = QP::queryBase(folder);
    ASSERT_EQ(optionsOf(byPath), (std::vector<Option>{Option::isInTrash, Option::folderPath}));
    EXPECT_EQ(keysOf(byPath), (std::vector<quint64>{0, 0}));
    auto text = byPath.queryPredicates()[1].kindAs<TextSearchKind>();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, TextSearchKind::makeBegins("file:///home/u/A/", TextSearchOptions::defaultValue()));

    struct Place {
        std::optional<qint64> at;
        size_t index;
    };
    // With two conditions present, positions 0, 1 and 2 are used as given, while 5, -1 and no
    // position all append at index 2. The 99 merely labels the unset case in a failure message.
    for (const Place& p : {Place{0, 0}, Place{1, 1}, Place{2, 2}, Place{5, 2}, Place{-1, 2}, Place{{}, 2}}) {
        QP two;
        two.addKeywordBegins("k");
        two.addFavorite(true);
        two.addTitleContains("t", TextSearchOptions::both(), p.at);
        EXPECT_EQ(two.queryPredicates()[p.index].option, Option::title) << p.at.value_or(99);
    }

    // One call adds two conditions, the document type first and then the status. On an empty query
    // they get 1 and 2, which shows that the generator starts at 1 and leaves 0 for conditions
    // without a number of their own.
    QP status;
    status.addDocTypeStatus(searchdomain::DocTypeStatus::invoice);
    EXPECT_EQ(optionsOf(status), (std::vector<Option>{Option::docType, Option::doctypeStatus}));
    EXPECT_EQ(keysOf(status), (std::vector<quint64>{1, 2}));
    EXPECT_EQ(*status.queryPredicates()[0].kindAs<NumberSearchKind>(),
              NumberSearchKind(NumberSearchKind::eq, 4));
    // Given a position, the pair comes out the other way round: the type goes in at 0, then the
    // status at 0 as well, pushing the type to index 1. Without a position the type stays first.
    QP front;
    front.addTitleBegins("a");
    front.addDocTypeStatus(searchdomain::DocTypeStatus::normal, 0);
    EXPECT_EQ(optionsOf(front), (std::vector<Option>{Option::doctypeStatus, Option::docType, Option::title}));

    QP kw;
    kw.addKeywordBegins("A");
    kw.addTitleBegins("T");
    kw.addKeywordBegins("B");
    // The removed conditions are returned last first, so "B" precedes "A". The keys were 1, 2 and
    // 3, and the next add gets 4 although 1 and 3 are free, unlike after a removal by key.
    auto all = kw.removeAll(Option::keyword);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kindAs<TextSearchKind>()->text(), "B");
    EXPECT_EQ(all[1].kindAs<TextSearchKind>()->text(), "A");
    EXPECT_EQ(optionsOf(kw), (std::vector<Option>{Option::title}));
    EXPECT_TRUE(kw.removeAll(Option::vendor).empty());
    // Keys of conditions removed by option are not given back.
    EXPECT_EQ(kw.addKeywordBegins("C").key(), 4u);
}

TEST(DocStoreContentQuery, KeywordsSortDescriptorsAndEquality) {
    QP none;
    EXPECT_FALSE(none.firstKeyword());
    // Three keyword conditions of different kinds: text gives its string, a number kind is
    // skipped, and an empty text collection still contributes an empty string. Callers of
    // allKeywords can therefore meet "" entries.
    QP q({{QP::QueryPredicate(Option::keyword, makeSearchKind(TextSearchKind::makeBegins("X", {})), 1),
           QP::QueryPredicate(Option::keyword, makeSearchKind(NumberSearchKind(NumberSearchKind::eq, 1)), 2),
           QP::QueryPredicate(Option::keyword, makeSearchKind(TextSearchKind::makeInCollection({})), 3)}});
    EXPECT_EQ(q.allKeywords(), (QStringList{"X", ""}));
    EXPECT_EQ(q.firstKeyword(), "X");

    using C = SortDescriptor::Comparator;
    QP sorted;
    EXPECT_FALSE(sorted.sortDescriptors());
    sorted.sortInfos = std::vector<QP::SortInfo>{};
    EXPECT_TRUE(sorted.sortDescriptors()->empty());
    // A lone modifiedDate yields two descriptors: a leading one marked alwaysEqual, then the real
    // one. The first compares every pair as equal and so cannot affect the order, and effective()
    // drops it, leaving one.
    sorted.sortInfos = std::vector<QP::SortInfo>{{"modifiedDate", true}};
    auto d = *sorted.sortDescriptors();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_TRUE(d[0].alwaysEqual);
    EXPECT_FALSE(d[0].descriptor.ascending);
    EXPECT_EQ(d[1].descriptor.keyPath, "modifiedDate");
    EXPECT_TRUE(d[1].descriptor.ascending);
    EXPECT_EQ(QP::effective(d).size(), 1u);
    sorted.sortInfos = std::vector<QP::SortInfo>{{"scanInfo.createDate", false}};
    EXPECT_EQ(sorted.sortDescriptors()->size(), 2u);
    // With title in front there is no alwaysEqual entry, so two sort infos give exactly two
    // descriptors. Title compares in the localized way and the date plainly.
    sorted.sortInfos = std::vector<QP::SortInfo>{{"title", false}, {"modifiedDate", true}};
    d = *sorted.sortDescriptors();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].descriptor.comparator, C::LocalizedStandard);
    EXPECT_FALSE(d[0].alwaysEqual);
    EXPECT_EQ(d[1].descriptor.comparator, C::Plain);

    QP a, b;
    a.addTitleBegins("t");
    b.addTitleBegins("t");
    b.batchSize = 9;
    b.keysToFetch = std::vector<QVItemAttributeKey>{{QVEntityName::content, "title"}};
    EXPECT_EQ(a, b);
    // An unset sort list and an empty one are different for equality, although neither asks for
    // any order.
    b.sortInfos = std::vector<QP::SortInfo>{};
    EXPECT_FALSE(a == b);
    QP c1, c2;
    c1.addTitleBegins("t");
    c1.addFavorite(true);
    c2.addFavorite(true);
    c2.addTitleBegins("t");
    EXPECT_FALSE(c1 == c2);
    const QP::QueryPredicate k1(Option::title, makeSearchKind(TextSearchKind::makeBegins("t", {})), 1);
    const QP::QueryPredicate k2(Option::title, makeSearchKind(TextSearchKind::makeBegins("t", {})), 2);
    const QP::QueryPredicate k0(Option::title, makeSearchKind(TextSearchKind::makeBegins("t", {})),
                                std::nullopt);
    const QP::QueryPredicate z(Option::title, makeSearchKind(TextSearchKind::makeBegins("t", {})), 0);
    // The key takes part in the comparison, so equal option and text are not enough. A missing key
    // counts as 0 here, even though the decoder refuses a condition without one.
    EXPECT_FALSE(k1 == k2);
    EXPECT_TRUE(k0 == z);
}

TEST(DocStoreContentQuery, FormSurvivesTheBusEncoding) {
    const QDateTime d(QDate(2024, 5, 3), QTime(1, 2, 3), QTimeZone::utc());
    // The conditions cover differing value types: dates, numbers, a flag, a kind without a date
    // argument and non-ASCII text. Each must come out of the binary property list as a type the
    // decoder still accepts.
    QP q = QP::queryByLabelIDs({{"x-qvstore://s/Label/p1", "Red"}});
    q.addDate(DateSearchKind::makeYear(d));
    q.addDocType(searchdomain::DocType::photo);
    q.addFavorite(true);
    q.addVendorEqualsText("Café", TextSearchOptions::both());
    q.addModifiedDate(DateSearchKind(DateSearchKind::today));
    q.sortInfos = std::vector<QP::SortInfo>{{"title", true}};
    bool ok = false;
    const QByteArray data = qv::plist::toPlistData(q.asDictionary(), qv::plist::Format::Binary, &ok);
    ASSERT_TRUE(ok);
    auto back = QP::fromDictionary(qv::plist::fromPlistData(data).toMap());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, q);
    EXPECT_EQ(keysOf(*back), keysOf(q));
}

TEST(DocStoreContentQuery, MalformedEntriesAreSkippedOneByOne) {
    const QVariantMap title{{"EntityName", "Content"}, {"KeyName", "title"}};
    const QVariantMap labels{{"EntityName", "Content"}, {"KeyName", "labels"}};
    const QVariantMap vendor{{"EntityName", "Receipt"}, {"KeyName", "vendor"}};
    const QVariantMap name{{"EntityName", "Label"}, {"KeyName", "name"}};
    const QVariantMap badEntity{{"EntityName", "Nothing"}, {"KeyName", "x"}};
    // Good and bad entries are mixed so that the survivors prove both the skipping and the order.
    // Of four sort infos the second and fourth remain; the first has no IsAscending and the third
    // has a number as its KeyName.
    auto q = QP::fromDictionary({
        {"ContentQueryPredicate", QVariantList{}},
        {"ContentQuerySortInfos",
         QVariantList{QVariantMap{{"KeyName", "title"}},
                      QVariantMap{{"KeyName", "title"}, {"IsAscending", false}},
                      QVariantMap{{"KeyName", 3}, {"IsAscending", true}},
                      QVariantMap{{"KeyName", "modifiedDate"}, {"IsAscending", true}}}},
        {"KeysToFetch", QVariantList{badEntity, title, QVariantMap{}, labels}},
        {"KeysOfRelationToFetch",
         QVariantList{// A bad member is dropped, the good one kept.
                      QVariantList{labels, QVariantList{badEntity, name}},
                      // Wrong shapes.
                      QVariantList{labels}, QVariantList{badEntity, QVariantList{name}},
                      QVariantList{vendor, QVariantList{badEntity}},
                      // A later entry for the same relationship replaces the earlier one.
                      QVariantList{title, QVariantList{name}},
                      QVariantList{title, QVariantList{labels, name}}}},
    });
    ASSERT_TRUE(q);
    ASSERT_TRUE(q->sortInfos);
    EXPECT_EQ(*q->sortInfos, (std::vector<QP::SortInfo>{{"title", false}, {"modifiedDate", true}}));
    ASSERT_TRUE(q->keysToFetch);
    EXPECT_EQ(*q->keysToFetch, (std::vector<QVItemAttributeKey>{{QVEntityName::content, "title"},
                                                                {QVEntityName::content, "labels"}}));
    ASSERT_TRUE(q->KeysOfRelationToFetch);
    // Only two of the relation entries' keys survive. The bare labels entry does not erase the
    // valid one before it, vendor disappears because its sole member was bad, and title holds the
    // later pair, not a merge of both.
    const QP::KeysOfRelation expected{{{QVEntityName::content, "labels"}, {{QVEntityName::label, "name"}}},
                                      {{QVEntityName::content, "title"},
                                       {{QVEntityName::content, "labels"}, {QVEntityName::label, "name"}}}};
    EXPECT_EQ(*q->KeysOfRelationToFetch, expected);
}
