// The control model's comparisons and copies, and the lookups by text key.

#include "qv/profiles/Lookups.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>

using namespace qv::profiles;

// Checks isEqual on whole models first, then runs compareContent over a table of pairs whose label
// is printed on a mismatch, and ends with copy and the text form.
TEST(ControlModel, EqualityIsExactAndDeep) {
    ControlModel a, b;
    EXPECT_TRUE(a.isEqual(&b));
    b.isEnable = false;
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(nullptr));

    struct Case {
        const char* what;
        ControlContent lhs, rhs;
        bool equal;
    };
    // NaN differs from itself, so a page size holding it must not equal its own copy. This pins a
    // plain comparison of the doubles, with no shortcut for identical contents.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QVPageSize nanSize;
    nanSize.Height = nan;
    // At the top level the held types must agree, so the text "1" is not the integer 1. Inside a
    // dictionary that pair differs too, yet true and 1 count as equal there.
    const Case cases[] = {
        {"both absent", {}, {}, true},
        {"one absent", {}, qint64(1), false},
        {"same integers", QList<qint64>{1, 2}, QList<qint64>{1, 2}, true},
        {"order counts", QList<qint64>{1, 2}, QList<qint64>{2, 1}, false},
        {"text against integer", QString("1"), qint64(1), false},
        {"page sizes of NaN", nanSize, nanSize, false},
        {"same page sizes", QVPageSize(), QVPageSize(), true},
        {"dictionaries with an extra key", QVariantMap{{"a", 1}}, QVariantMap{{"a", 1}, {"b", 2}}, false},
        // Inside dictionaries every value counts, so an edit there is a change of the form.
        {"text against integer in a dictionary", QVariantMap{{"a", 1}}, QVariantMap{{"a", "1"}}, false},
        {"arrays in a dictionary", QVariantMap{{"a", QVariantList{1, 2}}},
         QVariantMap{{"a", QVariantList{2, 1}}}, false},
        {"reals in a dictionary", QVariantMap{{"a", 0.5}}, QVariantMap{{"a", 0.25}}, false},
        {"flag against 1 in a dictionary", QVariantMap{{"a", true}}, QVariantMap{{"a", 1}}, true},
        {"UIInfo lists in a dictionary",
         QVariantMap{{"a", QVariant::fromValue(QList<UIInfo>{UIInfo(26, 1)})}},
         QVariantMap{{"a", QVariant::fromValue(QList<UIInfo>{UIInfo(26, 2)})}}, false},
        {"nested integer", QVariantMap{{"a", QVariantMap{{"b", 1}}}},
         QVariantMap{{"a", QVariantMap{{"b", 2}}}}, false},
        {"UIInfo lists", QList<UIInfo>{UIInfo(26, 1)}, QList<UIInfo>{UIInfo(26, 2)}, false},
        {"other arrays", QVariantList{1, "x"}, QVariantList{1, "x"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControlModel::compareContent(c.lhs, c.rhs), c.equal) << c.what;

    auto app = QSharedPointer<QVDisplayAppObject>::create();
    ControlModel withApps(false, true, 3, QString("x"), 5, DisplayAppList{app}, std::nullopt, true);
    auto copy = withApps.copy();
    EXPECT_TRUE(withApps.isEqual(copy.get()));
    // Changing the copy must leave the original alone; if the two shared their value, they would
    // still compare equal.
    copy->value = 4;
    EXPECT_FALSE(withApps.isEqual(copy.get()));
    // Pins the default values along with the format, in which absent members are written as nil.
    EXPECT_EQ(ControlModel().description(), "isHidden = false; isEnable = true; value = 0; strValue = nil; "
                                            "identifier = 0; content = nil; tooltip = nil; canSave = true;");
}

namespace {
// A small stand-alone type with the members these tests need; the profile helpers accept lists of
// it. The defaulted comparison lets EXPECT_EQ compare whole lists.
struct Profile {
    QString ProfileID, SettingName, UserID;
    qint64 Destination = 0;
    friend bool operator==(const Profile&, const Profile&) = default;
};
} // namespace

TEST(Lookups, KeysProfilesAndOnce) {
    const struct {
        const char* key;
        // "0" becomes 1 through the document type rule, the same result as "1". The long row of
        // nines matches the digit pattern but does not fit in 64 bits.
        std::optional<qint64> value;
    } keys[] = {{"0", 1},
                {"1", 1},
                {"+2", 2},
                {"-3", -3},
                {"x", std::nullopt},
                {"", std::nullopt},
                {"1.0", std::nullopt},
                {"99999999999999999999", std::nullopt},
                {" 1", std::nullopt}};
    for (const auto& k : keys)
        EXPECT_EQ(docTypeKey(k.key), k.value) << k.key;
    DisplayModeDetails details;
    QList<QVConfig> configs;
    // The entry at index i has type i + 1, so key "0", read as type 1, must find index 0, and "+2"
    // must find index 1.
    for (int t : {1, 2, 3}) {
        details.append(QSharedPointer<QVDisplayModeDetail>::create());
        details.last()->DocType->value = t;
        configs.append(QVConfig());
        configs.last().DocType = t;
    }
    EXPECT_EQ(findDetail(details, "0"), details[0]);
    EXPECT_EQ(findDetail(details, "+2"), details[1]);
    EXPECT_FALSE(findDetail(details, "1.0"));
    EXPECT_EQ(findConfig(configs, "0")->DocType, 1);
    EXPECT_FALSE(findConfig(configs, "x"));
    QVDevice scanner;
    scanner.DeviceSerialNo = "S2";
    EXPECT_EQ(deviceIndex({QVDevice(), scanner}, "S2"), 1);
    EXPECT_FALSE(findDevice({scanner}, "S9"));
    const QList<UIInfo> infos{UIInfo(0, 0), UIInfo(0, 1), UIInfo(0, 2)};
    EXPECT_EQ(find(infos, "0")->value, 0); // no Auto rule for plain entries
    EXPECT_FALSE(find(infos, "7"));

    // p1 and p4 share a name but not a user, and only p4 has a Destination other than 0. The name
    // checks below depend on both differences.
    const Profile p1{"p1", "Scan", "other"}, p2{"p2", "Two", "me"}, p3{"p3", "Three", "other"},
        p4{"p4", "Scan", "me", 2};
    const QList<Profile> profiles{p1, p2, p3, p4};
    const CreatedByUser mine = [](const QString& user, qint64) { return user == "me"; };
    // The user's own profiles come first, and each group keeps its original order.
    EXPECT_EQ(sortProfile(profiles, mine), (QList<Profile>{p2, p4, p1, p3}));
    EXPECT_EQ(filterCurrentUserProfile(profiles, mine), (QList<Profile>{p2, p4}));
    QVProfileSimple s3, s9, s1;
    s3.ID = "p3";
    s9.ID = "p9";
    s1.ID = "p1";
    // The result follows the order of the simple list: p9 has no match and is dropped, and p2 is
    // left out because nothing asks for it.
    EXPECT_EQ(toProfiles({s3, s9, s1}, QList<Profile>{p1, p2, p3}), (QList<Profile>{p3, p1}));
    // With a duplicate ID the first position is returned.
    EXPECT_EQ(profileIndex(QList<Profile>{p1, p2, p1}, "p1"), 0);
    EXPECT_FALSE(profileIndex(profiles, "p9"));

    QVComSetting me;
    me.UserID = "me";
    // The ID passed in is left out of the search. Without p4 only p1 bears the name, and it
    // belongs to another user; without p2, p4 is still found. With no user setting the answer is
    // false.
    EXPECT_FALSE(nameExist(profiles, "Scan", QString("p4"), me)); // only itself
    EXPECT_TRUE(nameExist(profiles, "Scan", QString("p2"), me));
    EXPECT_FALSE(nameExist(profiles, "Scan", QString("p2"), std::nullopt));
    EXPECT_TRUE(nameExistForCloud(profiles, "Scan", std::nullopt, mine));
    EXPECT_FALSE(nameExistForCloud(profiles, "Two", std::nullopt, mine)); // not a cloud profile

    std::atomic<int> runs{0};
    QList<QThread*> threads;
    for (int i = 0; i < 8; ++i) {
        // The lambdas capture runs by reference, so the threads must be waited for before it is
        // read or goes out of scope. QThread::create leaves ownership with the caller, hence the
        // delete.
        threads << QThread::create([&] { once("token", [&] { ++runs; }); });
        threads.last()->start();
    }
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    EXPECT_EQ(runs.load(), 1);
    int nested = 0;
    // The inner call comes while the outer one still holds the lock, which would deadlock on a
    // mutex that is not recursive. Tokens stay recorded for the whole process, so another test
    // needs names of its own.
    once("outer", [&] { once("inner", [&] { ++nested; }); });
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(mMap(QList<int>{1, 2}, [](int i) { return QString::number(i * 2); }), (QStringList{"2", "4"}));
}
