// The records of the cloud dialogs, from dictionaries as the service's JSON replies parse.

#include "qv/cloud/account/QCRecords.h"

#include "qv/Paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimeZone>

namespace a = qv::cloud::account;

namespace {

// Parses the way a service reply does. A JSON null becomes a QVariant holding nullptr, which
// differs from an absent key, and text that is not a JSON object gives an empty map.
QVariantMap json(const char* text) {
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

// Pins both readings on the same values, since they can disagree: "True" and "yes" are true as
// flags but 0 as integers. Numbers are truncated, so 2.7 gives 2, and text is read up to the first
// character that does not fit: "  -007x" gives -7. A list reads as false and 0, whatever it holds.
TEST(CloudRecords, TheReadingsOfValues) {
    struct Row {
        QVariant value;
        bool flag;
        qint64 integer;
    };
    const Row rows[] = {
        {QVariant(), false, 0},          {QVariant::fromValue(nullptr), false, 0},
        {QVariant(0), false, 0},         {QVariant(3), true, 3},
        {QVariant(true), true, 1},       {QVariant(2.7), true, 2},
        {QVariant("True"), true, 0},     {QVariant("FALSE"), false, 0},
        {QVariant("1"), true, 1},        {QVariant("0"), false, 0},
        {QVariant("  -007x"), true, -7}, {QVariant("yes"), true, 0},
        {QVariant("no"), false, 0},      {QVariant(QVariantList{1}), false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value.toString().toStdString());
        EXPECT_EQ(a::booleanReading(row.value), row.flag);
        EXPECT_EQ(a::integerReading(row.value), row.integer);
    }
    // Exactly "true" and "false", else the reading.
    EXPECT_TRUE(a::DictionaryAccessors::BoolRetWithTrueFalseStr("True"));
    EXPECT_FALSE(a::DictionaryAccessors::BoolRetWithTrueFalseStr("FALSE"));
    EXPECT_TRUE(a::DictionaryAccessors::BoolRetWithTrueFalseStr("1"));
    EXPECT_FALSE(a::DictionaryAccessors::BoolRetWithTrueFalseStr("0"));
    EXPECT_EQ(a::DictionaryAccessors::StrTrueFalseRetFromBool(true), "true");
}

// One form carries an offset and is an instant of its own; the other has none and is taken as
// local time.
TEST(CloudRecords, BothDateFormsAreRead) {
    const a::CnvQcDatestrToDate converter;
    const auto withOffset = converter.dateRet("2026-12-19T10:20:30+09:00");
    ASSERT_TRUE(withOffset.has_value());
    // 10:20:30 at +09:00 is 01:20:30 UTC, so this fails if the offset is ignored.
    EXPECT_EQ(withOffset->toUTC(), QDateTime(QDate(2026, 12, 19), QTime(1, 20, 30), Qt::UTC));
    const auto local = converter.dateRet("2026-12-19 102030.250");
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(*local, QDateTime(QDate(2026, 12, 19), QTime(10, 20, 30, 250)));
    // QDateTime equality compares instants, so the time spec needs its own check.
    EXPECT_EQ(local->timeSpec(), Qt::LocalTime);
    // In turn: a date without a time, month 13, a foreign order of day and year, and empty text.
    // Each gives no value instead of a substitute date.
    for (const char* bad : {"2026-12-19", "2026-13-19 102030.250", "19/12/2026", ""})
        EXPECT_FALSE(converter.dateRet(bad).has_value()) << bad;
}

// The first record gives both spellings of the redirect key, and "authorized_redirect_uri" wins;
// the second shows that the other spelling is used when it stands alone. The types are mixed on
// purpose: "6" as text, "true" as text and 1 as a flag must all be read.
TEST(CloudRecords, AnOutsideServiceTakesItsKeysWithTheirDefaults) {
    const a::QCExternalService both(json(
        R"({"name":"Drive","authorized_redirect_uri":"first","authorize_redirect_uri":"second","sync":null,
            "type":"6","authorized":"true","for_business":1,"available_profile_type":2})"));
    EXPECT_EQ(both.authorizeRedirectURI, "first");
    EXPECT_EQ(both.name, "Drive");
    EXPECT_FALSE(both.sync);
    EXPECT_EQ(both.configurableDocType, 0u) << "every document type";
    EXPECT_EQ(both.type_d(), 6u);
    EXPECT_TRUE(both.authorized);
    EXPECT_TRUE(both.isForBusiness());
    EXPECT_EQ(both.availableProfileType, 2);
    EXPECT_EQ(both.originalDictionary().value("name").toString(), "Drive");
    const a::QCExternalService second(json(R"({"authorize_redirect_uri":"second"})"));
    EXPECT_EQ(second.authorizeRedirectURI, "second");
    // A record without a dictionary can still be queried: its name has no value and its original
    // dictionary is empty.
    const a::QCExternalService none(std::nullopt);
    EXPECT_FALSE(none.name.has_value());
    EXPECT_TRUE(none.originalDictionary().isEmpty());
}

TEST(CloudRecords, FolderLevelsAndTheirEntriesTakeTheirDefaults) {
    const a::QCFolderInfo level(json(
        R"({"parent_id":null,"current_id":"f1","category":[
              {"child_id":"c1","child_title":"Notes","isBusinessFolder":true},
              null,
              {"child_id":"c3","child_has_children":false,"child_selectable":"false","child_path":null}]})"));
    EXPECT_EQ(level.parentID(), QString("")) << "null: the empty text";
    EXPECT_FALSE(level.parentPath().has_value()) << "absent: no value";
    EXPECT_EQ(level.currentID(), "f1");
    EXPECT_EQ(level.currentTitle(), "");
    EXPECT_TRUE(level.currentSelectable);
    const auto categories = level.categories();
    // The null entry keeps its place in the list, so the third entry is still at index 2.
    ASSERT_EQ(categories->size(), 3);
    EXPECT_TRUE(categories->at(0).isBusinessFolder);
    EXPECT_TRUE(categories->at(0).childHasChildren);
    EXPECT_TRUE(categories->at(0).childSelectable);
    EXPECT_FALSE(categories->at(1).childID().has_value()) << "a null entry reads as an empty one";
    EXPECT_TRUE(categories->at(1).childSelectable);
    EXPECT_FALSE(categories->at(2).childHasChildren);
    EXPECT_FALSE(categories->at(2).childSelectable);
    EXPECT_EQ(categories->at(2).childPath(), QString(""));
    // A copy shares the entries.
    const a::QCFolderInfo copy = level;
    EXPECT_EQ(copy.categories().get(), categories.get());
    // Defaults depend on how an entry is made. Read from a dictionary that lacks the keys, both
    // flags are true; constructed without a dictionary, both are false.
    const a::QCFolderCategory plain;
    EXPECT_FALSE(plain.childHasChildren);
    EXPECT_FALSE(plain.childSelectable);
}

TEST(CloudRecords, TheValueBasesKeepNullAndRemoveOnOption) {
    a::ValBase values(json(R"({"a":1,"b":null,"c":"7 days"})"));
    EXPECT_FALSE(values.getValue("b").has_value());
    EXPECT_EQ(values.getInteger("c"), 7);
    EXPECT_EQ(values.getString("a"), "1");
    // The two setters differ when given no value: setIdValue keeps the key with a null,
    // setIdValueForOption removes the key. getValue reports no value in both cases, so only the
    // source dictionary shows the difference.
    values.setIdValue(std::nullopt, "a");
    EXPECT_FALSE(values.getValue("a").has_value());
    EXPECT_TRUE(values.SrcDictionary().contains("a")) << "the key stays with the null value";
    values.setIdValueForOption(std::nullopt, "a");
    EXPECT_FALSE(values.SrcDictionary().contains("a"));
    values.setInteger(5, "n");
    values.setBool(true, "f");
    EXPECT_EQ(values.getInteger("n"), 5);
    EXPECT_TRUE(values.getBool("f"));
    EXPECT_FALSE(a::DictionaryAccessors::dict({}, "a").has_value());
}

TEST(CloudRecords, TemporaryPathsAreNewFilesOfThisUser) {
    const auto first = a::uniqueTempFilePathWithFileExtentsion(QString("bmp"));
    const auto second = a::uniqueTempFilePathWithFileExtentsion(QString("bmp"));
    // Stops the test before the optionals are dereferenced below.
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(second->endsWith("_001.bmp")) << second->toStdString();
    EXPECT_TRUE(first->startsWith(QString::fromStdString(qv::paths::runtimeDir())));
    // The call creates the file as well as naming it, which is why the test has to remove both
    // files at the end.
    EXPECT_TRUE(QFileInfo::exists(*first));
    QFile::remove(*first);
    QFile::remove(*second);
}

} // namespace
