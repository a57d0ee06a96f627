// The record protocol over a record with every kind of property: dictionary form, load, value and
// setValue with their refusals, compareDict.

#include "LogCapture.h"
#include "qv/profiles/BaseStruct.h"
#include "qv/profiles/QVEnumBase.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>

using namespace qv::profiles;
using qv::profiles::testing::LogCapture;

namespace {

// Exercises the record base through two small records, one nested in the other, and the free
// helpers beside it. Each record supplies a static field table that ties members to property names
// and dictionary keys; toDict and load go by key, while value and setValue go by property name.
// Refusals are observed through the log, captured per test or per case, together with the member
// keeping its old value. The last part covers dictionary comparison and the enumeration traits
// that feed UIInfo.
struct Size : BaseStruct<Size> {
    double Height = 0;
    qint64 Unit = 0;
    double Width = 0;
    static const FieldTable& fields() {
        static const FieldTable t{field<&Size::Height>("Height"), field<&Size::Unit>("Unit"),
                                  field<&Size::Width>("Width")};
        return t;
    }
    friend bool operator==(const Size&, const Size&) = default;
};

// The defaults of Name, Count and Ratio are deliberately recognisable values, so a member that
// load or setValue left alone can be told from one that was overwritten with an empty or zero
// value.
struct Holder : BaseStruct<Holder> {
    QString Name = "default";
    qint64 Count = 7;
    double Ratio = 0.5;
    bool Flag = false;
    QDateTime When;
    std::optional<QString> Nick;
    QStringList Tags;
    QList<qint64> Numbers;
    QVariantMap Extra;
    QList<QVariantMap> Scanners;
    Size Page;
    std::optional<Size> Custom;
    QList<Size> Pages;

    static const FieldTable& fields() {
        using R = Holder;
        // A second argument gives the dictionary key where it differs from the property name.
        // Name, Scanners and Custom have one; the other fields use the same text for both. The
        // table is built on the first call and shared by all Holder objects.
        static const FieldTable t{
            field<&R::Name>("Name", "Setting Name"),
            field<&R::Count>("Count"),
            field<&R::Ratio>("Ratio"),
            field<&R::Flag>("Flag"),
            field<&R::When>("When"),
            field<&R::Nick>("Nick"),
            field<&R::Tags>("Tags"),
            field<&R::Numbers>("Numbers"),
            field<&R::Extra>("Extra"),
            field<&R::Scanners>("Scanners", "Wifi Connected Scanner"),
            field<&R::Page>("Page"),
            field<&R::Custom>("Custom", "Custom Pagesize"),
            field<&R::Pages>("Pages"),
        };
        return t;
    }
};

} // namespace

// Declares Size to Qt's meta-type system, through which a QVariant carries it, as in
// fromValue(Size{}). The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Size)

TEST(Record, DictionaryFormUsesKeysAndConvertsMembers) {
    Holder h;
    h.Name = "Scan";
    h.Pages = {Size{}, Size{}};
    h.Pages[1].Unit = 1;
    h.Extra = {{"Name", 3}}; // inner keys are never mapped
    const QVariantMap d = h.toDict();
    EXPECT_EQ(d.value("Setting Name").toString(), "Scan");
    EXPECT_FALSE(d.contains("Name"));
    EXPECT_EQ(d.value("Extra").toMap(), (QVariantMap{{"Name", 3}}));
    EXPECT_EQ(d.value("Page").toMap().keys(), (QStringList{"Height", "Unit", "Width"}));
    ASSERT_EQ(d.value("Pages").toList().size(), 2);
    EXPECT_EQ(d.value("Pages").toList()[1].toMap().value("Unit").toLongLong(), 1);
    // An unset optional yields an invalid value, yet its key is still written, as the size check
    // below shows.
    EXPECT_FALSE(d.value("Custom Pagesize").isValid());
    EXPECT_EQ(d.value("Tags").toList(), QVariantList{});
    // One entry for each of the 13 fields, including Nick and Custom, which are unset here.
    EXPECT_EQ(d.size(), 13);
    EXPECT_EQ(Holder::keyFor("Name"), "Setting Name");
    EXPECT_EQ(Holder::keyFor("Count"), "Count");
    // The map lists just the properties whose key differs from their name: Name, Scanners and
    // Custom.
    EXPECT_EQ(Holder::keyMap().size(), 3);
}

// Loading starts from the defaults of a fresh Holder and overwrites only what the dictionary names
// by key. "Name" is a property name but not a key, so its value does not replace the "Mail" given
// under "Setting Name".
TEST(Record, LoadSetsPresentKeysAndKeepsTheRest) {
    LogCapture log;
    const Holder h =
        Holder().load({{"Setting Name", "Mail"}, {"Count", 3}, {"Unknown", 1}, {"Name", "ignored"}});
    EXPECT_EQ(h.Name, "Mail");
    EXPECT_EQ(h.Count, 3);
    EXPECT_EQ(h.Ratio, 0.5);
    EXPECT_TRUE(log.at(1).isEmpty()); // keys of no property are ignored silently

    // A round trip of the scalar, array and free-form kinds.
    Holder r;
    r.Name = "x";
    r.Count = std::numeric_limits<qint64>::min();
    r.Ratio = 297;
    r.Flag = true;
    r.When = QDateTime(QDate(2024, 2, 29), QTime(12, 0), Qt::UTC);
    r.Tags = {"a", "b"};
    r.Numbers = {1, -2};
    r.Extra = {{"deep", QVariantMap{{"k", QVariantList{1, "t"}}}}};
    r.Scanners = {{{"Serial", "D29"}}};
    const Holder back = Holder().load(r.toDict());
    // Holder defines no equality of its own, so the two records are compared through their
    // dictionary forms.
    EXPECT_EQ(back.toDict(), r.toDict());
}

// Each case sets one property of a fresh Holder. An accepted value logs nothing; a refused one
// logs exactly one error that names the property, and the member keeps its former value.
TEST(Record, SetValueAcceptsOnlyItsKinds) {
    struct Case {
        const char* name;
        QVariant value;
        bool accepted;
    };
    // Conversion is allowed only where nothing is lost: 12.0 fits an integer, 12.5 does not, and
    // 9.3e18 lies above the int64 maximum of about 9.22e18. A Flag takes 1 but not 2. A list is
    // refused when one element has the wrong kind, as with the 1 among the Tags. A single Size is
    // accepted for the list Pages and the optional Custom as well as for Page.
    const Case cases[] = {
        {"Count", QVariant(qint64(5)), true},
        {"Count", QVariant(true), true}, // a bool reads as 1
        {"Count", QVariant(12.0), true}, // an integral real
        {"Count", QVariant(12.5), false},
        {"Count", QVariant(9.3e18), false},  // beyond int64
        {"Count", QVariant("53220"), false}, // text is never a number
        {"Count", QVariant(), false},
        {"Ratio", QVariant(qint64(297)), true},
        {"Ratio", QVariant(std::numeric_limits<double>::quiet_NaN()), false},
        {"Ratio", QVariant(std::numeric_limits<double>::infinity()), false},
        {"Flag", QVariant(qint64(1)), true},
        {"Flag", QVariant(qint64(2)), false},
        {"Name", QVariant(qint64(1)), false},
        {"Tags", QVariant(QVariantList{"a", 1}), false},
        {"Tags", QVariant(QStringList{"a"}), true},
        {"Extra", QVariant(QVariantList{}), false},
        {"Scanners", QVariant(QVariantList{QVariantMap{}}), true},
        {"Scanners", QVariant(QVariantList{1}), false},
        {"Page", QVariant(QVariantMap{{"Height", 1}}), false}, // a dictionary is no record
        {"Page", QVariant::fromValue(Size{}), true},
        {"Pages", QVariant::fromValue(Size{}), true},
        {"Custom", QVariant::fromValue(Size{}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value.toString().toStdString());
        // A new capture per case keeps the errors of earlier cases out of the count.
        LogCapture log;
        Holder h;
        const QVariant before = h.value(c.name);
        h.setValue(c.value, c.name);
        const QStringList errors = log.at(1);
        if (c.accepted) {
            EXPECT_TRUE(errors.isEmpty());
        } else {
            // The assertion has to stop the test here, since the next checks index the first
            // error.
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors[0].contains(QString("Unsupport value type for the key name.[") + c.name + "]"))
                << errors[0].toStdString();
            EXPECT_TRUE(errors[0].contains("setValue(_:forKey:)"));
            EXPECT_EQ(h.value(c.name), before);
        }
    }
}

TEST(Record, UnknownNamesAreReportedOnce) {
    LogCapture log;
    Holder h;
    // setValue looks up property names, the opposite of load, which looks up keys. "Setting Name"
    // is therefore unknown here although load accepts it.
    h.setValue(1, "Setting Name"); // the key is no property name
    h.setValue(1, "Nothing");
    // The errors are copied before value() is called below, so the count covers the two setValue
    // calls alone.
    const QStringList errors = log.at(1);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains("Unsupport the key name.[Setting Name]"));
    EXPECT_TRUE(errors[1].contains("Unsupport the key name.[Nothing]"));
    EXPECT_EQ(h.Name, "default");
    EXPECT_FALSE(h.value("Nothing").isValid());
    EXPECT_EQ(h.value("Count").toLongLong(), 7);
}

TEST(Record, NestedDataBeyondTheDepthLimitIsRefused) {
    // Wraps the number 1 in the given number of containers, alternating maps and lists. The parity
    // is counted from the outside, so the last wrapper is always a map, which Extra requires.
    // Depth 3 gives a map holding a list holding a map with the 1.
    auto nested = [](int depth) {
        QVariant v = 1;
        for (int i = 0; i < depth; ++i)
            v = ((depth - 1 - i) % 2) ? QVariant(QVariantList{v}) : QVariant(QVariantMap{{"k", v}});
        return v;
    };
    LogCapture log;
    Holder h;
    h.setValue(nested(kMaxDictionaryDepth), "Extra");
    EXPECT_TRUE(log.at(1).isEmpty());
    EXPECT_FALSE(h.Extra.isEmpty());
    Holder deep;
    // One level above the limit refuses the whole value rather than cutting it off, so Extra stays
    // empty. The single error in the shared capture comes from this call, as the first one logged
    // nothing.
    deep.setValue(nested(kMaxDictionaryDepth + 1), "Extra");
    EXPECT_EQ(log.at(1).size(), 1);
    EXPECT_TRUE(deep.Extra.isEmpty());
}

TEST(Record, CompareDict) {
    const QVariantMap nested{{"k", QVariantMap{{"n", 1}}}};
    struct Case {
        const char* what;
        QVariantMap a, b;
        bool equal;
    };
    // Integer width and sign do not matter, so qint64 7 equals 7u, and true equals 1 but not 2. A
    // real never equals an integer here, even 297.0 against 297. NaN counts as equal to NaN,
    // unlike with the == operator; otherwise a dictionary holding one would always look changed.
    const Case cases[] = {
        {"two empty", {}, {}, true},
        {"key only in a", {{"x", 1}}, {}, false},
        {"key only in b", {}, {{"x", 1}}, false},
        // Lists, reals and booleans are compared too, so an edited label list or extension setting
        // counts as a change and gets saved; a text never stands in for a number.
        {"arrays differ", {{"x", QVariantList{1}}}, {{"x", QVariantList{2}}}, false},
        {"array order", {{"x", QVariantList{1, 2}}}, {{"x", QVariantList{2, 1}}}, false},
        {"array length", {{"x", QVariantList{1}}}, {{"x", QVariantList{1, 1}}}, false},
        {"string list against list", {{"x", QStringList{"a"}}}, {{"x", QVariantList{"a"}}}, true},
        {"string against integer", {{"x", "1"}}, {{"x", 1}}, false},
        {"strings differ", {{"x", "a"}}, {{"x", "b"}}, false},
        {"integers differ", {{"x", 1}}, {{"x", 2}}, false},
        {"integer widths", {{"x", qint64(7)}}, {{"x", 7u}}, true},
        {"int64 minimum against uint64 maximum",
         {{"x", std::numeric_limits<qint64>::min()}},
         {{"x", std::numeric_limits<quint64>::max()}},
         false},
        {"nested integer differs", nested, {{"k", QVariantMap{{"n", 2}}}}, false},
        {"nested equal", nested, nested, true},
        {"reals differ", {{"x", 1.5}}, {{"x", 2.5}}, false},
        {"reals equal", {{"x", 1.5}}, {{"x", 1.5}}, true},
        {"NaN equals its copy", {{"x", qQNaN()}}, {{"x", qQNaN()}}, true},
        {"real against integer", {{"x", 297.0}}, {{"x", 297}}, false},
        {"booleans differ", {{"x", true}}, {{"x", false}}, false},
        {"boolean against 1", {{"x", true}}, {{"x", 1}}, true},
        {"boolean against 2", {{"x", true}}, {{"x", 2}}, false},
        {"boolean against text", {{"x", true}}, {{"x", "1"}}, false},
        {"array inside nested dictionary",
         {{"k", QVariantMap{{"l", QVariantList{"a", "b"}}}}},
         {{"k", QVariantMap{{"l", QVariantList{"a"}}}}},
         false},
        {"dates",
         {{"x", QDateTime::fromSecsSinceEpoch(0, Qt::UTC)}},
         {{"x", QDateTime::fromSecsSinceEpoch(1, Qt::UTC)}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(compareDictionaries(c.a, c.b), c.equal);
        // The arguments are swapped, so each case also checks that the result does not depend on
        // their order.
        EXPECT_EQ(Holder::compareDict(c.b, c.a), c.equal);
    }
}

namespace {
enum class Quality : qint64 { Q1 = 1, Q2 = 2 };
enum class Rotation : qint64 { Off = 0, Auto = 1 };
} // namespace

// The traits give an enumeration its identifier and the list of its valid cases. Quality names no
// texts, so just the identifier and the raw value reach its UIInfo.
template <> struct qv::profiles::QVEnumTraits<Quality> {
    static constexpr qint64 identifier = 24;
    static constexpr QVEnumCase<Quality> cases[] = {{Quality::Q1}, {Quality::Q2}};
};
template <> struct qv::profiles::QVEnumTraits<Rotation> {
    static constexpr qint64 identifier = 32;
    static constexpr QVEnumCase<Rotation> cases[] = {
        {Rotation::Off, nullptr, nullptr, "rotate_not"},
        {Rotation::Auto, nullptr, "IDS_SHORT", "rotate_AUTO", "IDS_DESC"}};
    // Chooses the title by the control that shows the value: Auto has its own title on control 87
    // and a common one elsewhere, while Off has the same title everywhere.
    static constexpr const char* titleFor(Rotation r, qint64 control) {
        if (r == Rotation::Auto) return control == 87 ? "IDS_AUTOFORPHOTO" : "IDS_AUTO";
        return "IDS_OFF";
    }
};

TEST(EnumBase, UIInfoCarriesIdentifierRawValueAndTexts) {
    EXPECT_EQ(toUIInfo(Quality::Q2), UIInfo(24, 2));
    // A raw value converts only if it is among the listed cases. Quality lists 1 and 2, so 3 and
    // also 0 give an empty result.
    EXPECT_FALSE(fromRaw<Quality>(3));
    EXPECT_FALSE(fromRaw<Quality>(0));
    EXPECT_EQ(fromRaw<Quality>(1), Quality::Q1);

    // Keys without a text give empty texts, never the key; the icon is a name, not a key; title() is
    // empty for enumerations titled by control.
    const UIInfo photo = toUIInfo(Rotation::Auto, 87);
    // The control passed in, 87, takes the place of the identifier 32 from the traits.
    EXPECT_EQ(photo, UIInfo(87, 1, QString(), QString(), QString("rotate_AUTO"), QString()));
    EXPECT_EQ(toUIInfo(Rotation::Auto).title, QString());
    EXPECT_EQ(title(Rotation::Auto), nullptr);
    // Quality has no titleFor, so asking with a control gives no title either.
    EXPECT_EQ(title(Quality::Q1, 24), nullptr);
}
