/*
 * Tests how AnyWrapper reads, writes, compares and converts nested QVariant data, along with the
 * key path parser beneath it and field lookup by name on a gadget. Note is the object node used in
 * the trees, and its equality can be switched between title and identity, which decides whether a
 * modified copy counts as a change. Most checks compare plain values taken out of a wrapper, where
 * an invalid QVariant stands for an absent node. The write tests keep the source data and an
 * earlier copy, to show that neither is altered.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QTimeZone>

#include <limits>

using namespace qvtest;

namespace {

// An object node with a property "title", a copy operation and an equality by title.
class Note : public QVObject {
public:
    explicit Note(QString t, bool equalByTitle = true) : title(std::move(t)), equalByTitle_(equalByTitle) {}
    QVariant valueForKey(const QString& key) const override {
        return key == "title" ? QVariant(title) : QVariant();
    }
    bool supportsValueWriting() const override { return true; }
    void setValueForKey(const QVariant& value, const QString& key) override {
        if (key == "title") title = value.toString();
    }
    // The copy keeps the equality mode, so a copy made in identity mode is unequal to its original
    // although the titles match.
    QVObjectPtr copy() const override { return std::make_shared<Note>(title, equalByTitle_); }
    bool isEqual(const QVObject& other) const override {
        // In identity mode only the same instance is equal, whatever the titles say.
        if (!equalByTitle_) return this == &other;
        auto* note = dynamic_cast<const Note*>(&other);
        return note && note->title == title;
    }
    QString title;

private:
    bool equalByTitle_;
};

QVariant note(const QString& title, bool equalByTitle = true) {
    return objectVariant(std::make_shared<Note>(title, equalByTitle));
}

// Renders an index step as #n and a key step in quotes, so that the same characters parsed as an
// index or as a key give different text: [1] becomes #1, while [x] becomes '[x]'.
QString describe(const QList<QVSubscript>& steps) {
    QStringList parts;
    for (const QVSubscript& s : steps)
        parts << (s.kind == QVSubscript::Kind::Index ? QStringLiteral("#%1").arg(s.index)
                                                     : "'" + s.key + "'");
    return parts.join(' ');
}

} // namespace

TEST(ReduxKeyPath, Grammar) {
    // A step is an index only if its brackets enclose at most one sign followed by digits, and the
    // number fits a signed 64-bit integer. Anything else, such as a space, a double sign or
    // trailing text, makes the whole step a key. Empty steps are kept, so a..b has three.
    const std::pair<QString, QString> cases[] = {
        {"Folders", "'Folders'"},
        {"list.[2].name", "'list' #2 'name'"},
        {"a..b", "'a' '' 'b'"},
        {"", "''"},
        {"[-1]", "#-1"},
        {"[+7]", "#7"},
        {"[9223372036854775807]", "#9223372036854775807"},
        {"[-9223372036854775808]", "#-9223372036854775808"},
        {"[9223372036854775808]", "'[9223372036854775808]'"}, // out of range: a key
        {"[x]", "'[x]'"},
        {"[ 3]", "'[ 3]'"},
        {"[]", "'[]'"}, // two characters: a key
        {"[1", "'[1'"},
        {"[+-1]", "'[+-1]'"},
        {"[-]", "'[-]'"},
        {"[1]x", "'[1]x'"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(describe(parseKeyPath(path)), expected) << path.toStdString();
}

TEST(ReduxAnyWrapper, ReadsByKeyIndexAndPath) {
    // The key "[1]" is there to be missed: that path parses as an index, and an index into a
    // dictionary finds nothing. "[x]" parses as a key and is found. The empty key under "nested"
    // is what the middle step of "nested..b" reaches.
    const AnyWrapper tree(QVariantMap{
        {"list", QVariantList{"a", "b"}},
        {"[1]", "bracket one"},
        {"[x]", "bracket x"},
        {"tags", QStringList{"x", "y"}},
        {"note", note("hello")},
        {"nested", QVariantMap{{"", QVariantMap{{"b", 42}}}}},
    });
    struct Case {
        const char* path;
        QVariant expected; // invalid: absent
    };
    // Negative and too large indexes are absent rather than errors, and so is any step below a
    // plain string. "list.count" shows that an array has no named members, while "note.title" is
    // answered by the object's valueForKey.
    const Case cases[] = {
        {"list.[0]", "a"},       {"list.[1]", "b"}, {"list.[2]", {}},
        {"list.[-1]", {}},       {"[1]", {}},       {"[x]", "bracket x"},
        {"missing.b", {}},       {"tags.[1]", "y"}, {"note.title", "hello"},
        {"note.other", {}},      {"nested..b", 42}, {"list.count", {}},
        {"list.[0].deeper", {}}, {"[0]", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plainValue(tree.get(c.path)), c.expected) << c.path;
    EXPECT_EQ(tree.get("")->value(), tree.value()); // the empty path is the wrapper itself
    EXPECT_EQ(plainValue(AnyWrapper(QVariantList{1, 2})[1]), 2);
    // One past the last element gives an empty result, as a path does.
    EXPECT_FALSE(AnyWrapper(QVariantList{1, 2})[2]);
}

TEST(ReduxAnyWrapper, WritesChangeOnlyWhatExistsAndNeverTheSource) {
    const QVariantMap source{{"list", QVariantList{"a", "b"}}, {"count", 1}, {"sub", QVariantMap{{"x", 1}}}};
    AnyWrapper w(source);
    // Taken before the first write, so the checks at the end can show that later changes to w do
    // not reach it.
    const AnyWrapper copy = w;

    // The array shrinks from [a, b] to [b], so index 1 is out of range in the next write.
    w.set("list.[0]", std::nullopt); // removes the element
    EXPECT_EQ(plainValue(w.get("list")), (QVariantList{"b"}));
    w.set("list.[1]", AnyWrapper("c")); // index == count: never appends
    EXPECT_EQ(plainValue(w.get("list")), (QVariantList{"b"}));
    w.set("list.[0]", AnyWrapper("z"));
    EXPECT_EQ(plainValue(w.get("list")), (QVariantList{"z"}));

    w.set("count", AnyWrapper(5)); // stores the value, not a wrapper
    // Checks the stored type as well as the value, since a wrapper nested in the tree could still
    // compare equal to 5.
    EXPECT_EQ(w.value().toMap().value("count").metaType(), QMetaType::fromType<int>());
    EXPECT_TRUE(*w.get("count") == AnyWrapper(5));

    // A missing last key is added to an existing dictionary; only a missing or unsuitable
    // container on the way to it stops a write, as the next cases show.
    w.set("sub.y", AnyWrapper(2));
    EXPECT_EQ(plainValue(w.get("sub")), (QVariantMap{{"x", 1}, {"y", 2}}));

    const QVariant before = w.value();
    w.set("missing.b", AnyWrapper(1)); // no containers are made
    w.set("count.deeper", AnyWrapper(1));
    // Records whether the handler ran at all, because an unchanged tree alone would not show that
    // it was skipped.
    bool called = false;
    w.modify("missing.b", [&](const AnyWrapper&) {
        called = true;
        return std::optional<AnyWrapper>(AnyWrapper(1));
    });
    EXPECT_FALSE(called);
    EXPECT_TRUE(AnyWrapper(before) == w);

    // The handler receives the current value, 5, and its result 6 is written back.
    w.modify("count",
             [](const AnyWrapper& v) { return std::optional<AnyWrapper>(AnyWrapper(*v.intValue() + 1)); });
    EXPECT_EQ(plainValue(w.get("count")), 6);
    // An empty result from the handler removes the key, just as set does with std::nullopt.
    w.modify("count", [](const AnyWrapper&) { return std::optional<AnyWrapper>(); });
    EXPECT_FALSE(w.get("count"));

    // The empty path writes under the empty key.
    w.set("", AnyWrapper("empty"));
    EXPECT_EQ(w.value().toMap().value(""), "empty");

    // Neither the source dictionary nor a copy of the wrapper saw any of it.
    EXPECT_EQ(copy.value().toMap(), source);
    EXPECT_EQ(source.value("list"), (QVariantList{"a", "b"}));
    EXPECT_EQ(source.value("sub"), (QVariantMap{{"x", 1}}));
}

TEST(ReduxAnyWrapper, ObjectNodesAreCopiedOnWrite) {
    auto original = std::make_shared<Note>("old");
    // "plain" holds a bare QVObject, which does not take values by key, in contrast to Note.
    const QVariantMap state{{"note", objectVariant(original)},
                            {"plain", objectVariant(std::make_shared<QVObject>())}};
    AnyWrapper w(state);
    // The write goes to a copy of the note, which replaces the old one in the tree; original is
    // still held by state and must keep its title.
    w.set("note.title", AnyWrapper("new"));
    EXPECT_EQ(original->title, "old");
    EXPECT_EQ(plainValue(w.get("note.title")), "new");
    w.set("plain.x", AnyWrapper(1)); // no key-value writing: unchanged
    EXPECT_EQ(w.get("plain")->objectValue(), AnyWrapper(state).get("plain")->objectValue());

    // modifyObject: the handler gets a copy; an equal result writes nothing; a new one is written.
    AnyWrapper m(state);
    std::shared_ptr<Note> handed;
    m.modifyObject<Note>("note", [&](const std::shared_ptr<Note>& copy) {
        // Kept outside the handler so that the instance it was given can be compared with the
        // original afterwards.
        handed = copy;
        return copy;
    });
    EXPECT_NE(handed, original);
    EXPECT_EQ(m.get("note")->objectValue(),
              std::optional<QVObjectPtr>(original)); // equal by title: untouched
    m.modifyObject<Note>("note", [](const std::shared_ptr<Note>& copy) {
        // Changing the title makes the copy unequal to the stored note, so this time it is
        // written.
        copy->title = "changed";
        return copy;
    });
    EXPECT_EQ(plainValue(m.get("note.title")), "changed");
    EXPECT_EQ(original->title, "old");

    // With identity as equality, even an unchanged copy is a different instance and is written.
    AnyWrapper byIdentity(QVariantMap{{"note", note("same", false)}});
    const QVObjectPtr before = *byIdentity.get("note")->objectValue();
    byIdentity.modifyObject<Note>("note", [](const std::shared_ptr<Note>& copy) { return copy; });
    EXPECT_NE(*byIdentity.get("note")->objectValue(), before);

    QStringList messages;
    // The lambda refers to the local list, so the handler has to be cleared before the test
    // returns; otherwise a later log message would use a dead reference.
    setDebugPrintHandler([&](const QString& message, const char*, const char*, int) { messages << message; });
    m.modifyObject<Note>("missing", [](const std::shared_ptr<Note>& c) { return c; });
    AnyWrapper(QVariantMap{{"n", 1}}).modifyObject<Note>("n", [](const std::shared_ptr<Note>& c) {
        return c;
    });
    // Overrides nothing, so it provides no copy operation and triggers the third message. The two
    // calls before it fail earlier, on a missing path and on a value that is not an object.
    struct Plain : QVObject {};
    AnyWrapper(QVariantMap{{"p", objectVariant(std::make_shared<Plain>())}})
        .modifyObject<Plain>("p", [](const std::shared_ptr<Plain>& c) { return c; });
    setDebugPrintHandler({});
    EXPECT_EQ(messages, (QStringList{"Invalid KeyPath!", "Invalid Class Type!",
                                     "Must implement the NSCopying Protocol!"}));

    // A null result from the handler removes the node.
    m.modifyObject<Note>("note", [](const std::shared_ptr<Note>&) { return std::shared_ptr<Note>(); });
    EXPECT_FALSE(m.get("note"));
}

TEST(ReduxAnyWrapper, EqualityAndOrdering) {
    const QDateTime t1 = QDateTime::fromSecsSinceEpoch(1000, QTimeZone::utc());
    // The same instant shown in another zone, to check that dates compare by moment and not by
    // local clock time.
    const QDateTime t1Tokyo = t1.toTimeZone(QTimeZone("Asia/Tokyo"));
    struct Case {
        QVariant a, b;
        bool equal;
    };
    // Copies of this variant share one object, unlike two calls to note(), which create two.
    const QVariant sharedNote = note("n");
    // Numbers compare by exact value across types. The largest qint64 is 2^63 - 1, which as a
    // double rounds to 2^63, so the pair is unequal. The largest quint64 and -1 share a bit
    // pattern but must not match. Directly compared objects need the same instance, while objects
    // inside arrays and dictionaries use their own isEqual.
    const Case cases[] = {
        {1, 1.0, true},
        {true, 1, true},
        {qint64(std::numeric_limits<qint64>::max()), double(std::numeric_limits<qint64>::max()), false},
        {quint64(std::numeric_limits<quint64>::max()), qint64(-1), false},
        {"1", 1, false},
        {QString::fromUtf8("e\u0301"), QString::fromUtf8("\u00e9"), true}, // canonically equivalent
        {t1, t1Tokyo, true},
        {QVariantList{1, "a"}, QVariantList{1.0, "a"}, true},
        {QVariantList{1}, QVariantList{1, 2}, false},
        {QVariantMap{{"k", 1}}, QVariantMap{{"k", 1.0}}, true},
        {QVariantMap{{"k", 1}}, QVariantMap{{"j", 1}}, false},
        {QByteArray("ab"), QByteArray("ab"), true},
        {QByteArray("ab"), "ab", false},
        {note("n"), note("n"), false},                            // distinct objects
        {sharedNote, sharedNote, true},                           // the same instance
        {QVariantList{note("n")}, QVariantList{note("n")}, true}, // inside arrays: their own equality
        {QVariantMap{{"k", note("n")}}, QVariantMap{{"k", note("n")}}, true},
        {QVariantList{note("n", false)}, QVariantList{note("n", false)}, false},
        {QVariant::fromValue(QPoint(1, 1)), QVariant::fromValue(QPoint(1, 1)), false}, // opaque
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnyWrapper(c.a) == AnyWrapper(c.b), c.equal)
            << c.a.toString().toStdString() << " vs " << c.b.toString().toStdString();

    EXPECT_TRUE(AnyWrapper(1) < AnyWrapper(1.5));
    EXPECT_TRUE(AnyWrapper(2) >= AnyWrapper(2.0));
    EXPECT_TRUE(AnyWrapper(2) <= AnyWrapper(2.0));
    // Converting -1 to unsigned would give the largest quint64 and make the two sides equal, so
    // this needs a comparison that respects the sign.
    EXPECT_TRUE(AnyWrapper(qint64(-1)) < AnyWrapper(quint64(std::numeric_limits<quint64>::max())));
    EXPECT_TRUE(AnyWrapper("abc") < AnyWrapper("abd"));
    // In UTF-16 the second character starts with the surrogate 0xD83D, which is below 0xFFFF, so
    // comparing code units would reverse this order.
    EXPECT_TRUE(AnyWrapper(QString::fromUtf8("\uFFFF")) <
                AnyWrapper(QString::fromUtf8("\U0001F600"))); // code points
    EXPECT_TRUE(AnyWrapper(t1) < AnyWrapper(t1.addSecs(1)));
    EXPECT_TRUE(AnyWrapper(t1) >= AnyWrapper(t1Tokyo));
    // Different kinds are unordered both ways.
    EXPECT_FALSE(AnyWrapper("a") < AnyWrapper(1));
    EXPECT_FALSE(AnyWrapper("a") >= AnyWrapper(1));
    // Equal arrays still have no order, so <= is false here even though == would be true.
    EXPECT_FALSE(AnyWrapper(QVariantList{1}) <= AnyWrapper(QVariantList{1}));
}

TEST(ReduxAnyWrapper, ConversionsAreExact) {
    EXPECT_EQ(AnyWrapper(true).boolValue(), true);
    EXPECT_EQ(AnyWrapper(1).boolValue(), true);
    EXPECT_EQ(AnyWrapper(0.0).boolValue(), false);
    // Of the numbers, only 0 and 1 convert to bool; 2 is not treated as true.
    EXPECT_FALSE(AnyWrapper(2).boolValue());
    EXPECT_FALSE(AnyWrapper("true").boolValue());

    EXPECT_EQ(AnyWrapper(3.0).intValue(), 3);
    EXPECT_EQ(AnyWrapper(true).intValue(), 1);
    EXPECT_FALSE(AnyWrapper(3.5).intValue());
    EXPECT_FALSE(AnyWrapper(quint64(std::numeric_limits<quint64>::max())).intValue());
    // 9.3e18 is a whole number but lies above the qint64 limit of about 9.22e18.
    EXPECT_FALSE(AnyWrapper(9.3e18).intValue());
    EXPECT_FALSE(AnyWrapper("3").intValue());

    EXPECT_EQ(AnyWrapper(0.5).floatValue(), 0.5f);
    // 0.5 is a power of two and fits a float exactly, whereas the double nearest to 0.1 loses
    // digits when narrowed.
    EXPECT_FALSE(AnyWrapper(0.1).floatValue());
    EXPECT_EQ(AnyWrapper(16777216).floatValue(), 16777216.0f);
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. The same limit for a
    // double is 2^53 + 1, tested below.
    EXPECT_FALSE(AnyWrapper(16777217).floatValue());
    EXPECT_EQ(AnyWrapper(7).doubleValue(), 7.0);
    EXPECT_FALSE(AnyWrapper(qint64((1LL << 53) + 1)).doubleValue());

    EXPECT_EQ(AnyWrapper("s").stringValue(), "s");
    EXPECT_FALSE(AnyWrapper(1).stringValue());
    EXPECT_FALSE(AnyWrapper(QByteArray("s")).stringValue());
    EXPECT_TRUE(AnyWrapper(QDateTime::currentDateTimeUtc()).dateValue());
    EXPECT_FALSE(AnyWrapper("2020-01-01").dateValue());
    EXPECT_EQ(AnyWrapper(QVariantMap{{"a", 1}}).dictionaryValue(), (QVariantMap{{"a", 1}}));
    EXPECT_FALSE(AnyWrapper(QVariantList{}).dictionaryValue());
    // A QStringList is accepted as an array, its strings becoming variants.
    EXPECT_EQ(AnyWrapper(QStringList{"a"}).arrayValue(), (QVariantList{"a"}));

    // Elements convert by the same exact rules, so 2.0 gives 2 and true gives 1. One element that
    // does not fit makes the whole result empty, such as 2.5 for an integer or 300 for qint8,
    // whose maximum is 127.
    EXPECT_EQ(AnyWrapper(QVariantList{1, 2.0, true}).array<qint64>(), (QList<qint64>{1, 2, 1}));
    EXPECT_FALSE(AnyWrapper(QVariantList{1, 2.5}).array<qint64>());
    EXPECT_FALSE(AnyWrapper(QVariantList{1, 300}).array<qint8>());
    EXPECT_EQ(AnyWrapper(QVariantList{"a", "b"}).array<QString>(), (QList<QString>{"a", "b"}));
    EXPECT_FALSE(AnyWrapper(QVariantList{"a", 1}).array<QString>());
    EXPECT_FALSE(AnyWrapper("a").array<QString>());
}

namespace {
// Q_GADGET gives the struct property metadata without making it a QObject. Since it is declared in
// a .cpp file, the generated .moc file has to be included at the end.
struct Record : QVKeyValueCoding<Record> {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int count MEMBER count)
public:
    QString name;
    int count = 0;
};
} // namespace

TEST(ReduxKeyValueCoding, ReadsDeclaredFieldsByName) {
    Record r;
    r.name = "scan";
    r.count = 3;
    EXPECT_EQ(r.value("name"), "scan");
    EXPECT_EQ(r.value("count"), 3);
    // An undeclared name gives an invalid QVariant, and "objectName" counts as undeclared because
    // that property belongs to QObject, which a gadget does not inherit.
    EXPECT_FALSE(r.value("missing").isValid());
    EXPECT_FALSE(r.value("objectName").isValid());
}

#include "AnyWrapperTest.moc"
