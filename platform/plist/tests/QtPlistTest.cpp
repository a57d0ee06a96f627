/*
 * Checks that Qt variants survive the trip into property lists and back, in XML and in binary, and
 * that values with no plist form are refused. The first tests state the expected results outright:
 * round trips, number bridging, and tagged archives with their allow list. The last two compare
 * two routes over the same input instead. On one side stand toPlistData and fromPlistData, on the
 * other the general route through Value: parse with toVariant for reading, fromVariant with
 * serialize for writing. Their input comes from sample builders and from a helper that assembles
 * binary lists byte by byte, and reads are compared by type as well as by value.
 */
#include "qv/plist/QtPlist.h"
#include "qv/plist/Archive.h"
#include "qv/testing/TestEnv.h"

#include <QDateTime>
#include <QPoint>
#include <QStringList>
#include <QVariantHash>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

using namespace qv::plist;

namespace {

// The integer is the smallest int64, written as a subtraction because 9223372036854775808 does not
// fit a signed literal. The string literal is split after \x9F because the following "e" is a hex
// digit and would be taken into the escape. The data needs its explicit length of 3, since it
// begins with a zero byte.
QVariantMap sampleMap() {
    QVariantMap inner{{"flag", true}, {"list", QVariantList{1, "two", 3.5}}};
    return QVariantMap{
        {"bool", true},
        {"int", qint64(-9223372036854775807LL - 1)},
        {"real", 0.25},
        {"string", QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                                     "e \xF0\x9F\x93\x84")},
        {"data", QByteArray("\x00\xFF\x01", 3)},
        {"date", QDateTime::fromMSecsSinceEpoch(1709210096123, Qt::UTC)},
        {"nested", QVariantList{inner, QVariantList{}, QVariantMap{}}},
    };
}

TEST(QtPlist, VariantsRoundTripThroughBothFormats) {
    const QString dir = QString::fromStdString(qv::testing::makeTempDir("q"));
    for (Format f : {Format::Xml, Format::Binary}) {
        QVariantMap in = sampleMap();
        if (f == Format::Xml) // XML dates carry whole seconds
            in["date"] = QDateTime::fromSecsSinceEpoch(1709210096, Qt::UTC);
        const QString path = dir + "/s.plist";
        QString error;
        ASSERT_TRUE(writePlist(path, in, f, &error)) << error.toStdString();
        const QVariant out = readPlist(path, &error);
        ASSERT_TRUE(out.isValid()) << error.toStdString();
        // QVariant compares numbers of different types by value, so the int 1 in the nested list
        // equals a qint64 1 read back. This check therefore says little about types, which is why
        // some are checked one by one below.
        EXPECT_EQ(out.toMap(), in);
        const QVariantMap m = out.toMap();
        EXPECT_EQ(m["bool"].typeId(), QMetaType::Bool);
        EXPECT_EQ(m["int"].typeId(), QMetaType::LongLong);
        EXPECT_EQ(m["data"].typeId(), QMetaType::QByteArray);
        // QDateTime equality compares instants, so a local time for the same moment would pass the
        // map comparison. The time spec has to be checked separately.
        EXPECT_EQ(m["date"].toDateTime().timeSpec(), Qt::UTC);

        bool ok = false;
        // The same map goes through memory as well as through a file, so both pairs of entry
        // points are covered for each format.
        const QByteArray bytes = toPlistData(in, f, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(fromPlistData(bytes).toMap(), in);
    }
}

TEST(QtPlist, OtherQtTypesAreAccepted) {
    const QVariantMap in{
        {"strings", QStringList{"a", "b"}},
        {"hash", QVariantHash{{"x", 1}}},
        {"uint", 4000000000u},
        {"ull", quint64(9223372036854775807ULL)},
        {"float", 1.5f},
        {"day", QDate(2024, 2, 29)},
    };
    const std::optional<Value> v = fromVariant(in);
    ASSERT_TRUE(v);
    EXPECT_EQ(*v->find("strings"), Value(Array{Value("a"), Value("b")}));
    EXPECT_EQ(v->findPath({"hash", "x"})->asInteger(), 1);
    // 4000000000 is above the int32 maximum; a conversion by way of a 32-bit int would give
    // -294967296 here.
    EXPECT_EQ(v->find("uint")->asInteger(), 4000000000LL);
    // This is the largest unsigned value that still fits int64. Values above it are covered in the
    // number bridging test.
    EXPECT_EQ(v->find("ull")->asInteger(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(v->find("float")->asReal(), 1.5);
    // A QDate has no time of its own and is taken as midnight UTC: 2024-02-29 00:00:00 is
    // 1709164800 seconds, scaled to microseconds.
    EXPECT_EQ(v->find("day")->asDate()->unixMicros, 1709164800LL * 1000000);
}

TEST(QtPlist, UnsupportedVariantsAreRefusedWithTheirPlace) {
    // An invalid variant is refused at the top level and inside a list alike, so one bad leaf
    // refuses the whole tree. An invalid QDateTime is refused although its variant does hold a
    // type.
    const QVariant bad[] = {
        QVariant(),
        QVariantMap{{"a", QVariantList{1, QVariant()}}},
        QVariantMap{{"d", QDateTime()}},
        QVariantMap{{"p", QVariant::fromValue(QPoint(1, 2))}},
    };
    for (const QVariant& v : bad) {
        QString error;
        EXPECT_FALSE(fromVariant(v, &error));
        EXPECT_FALSE(error.isEmpty());
        // Starts as true so that the check below proves the call cleared it.
        bool ok = true;
        EXPECT_TRUE(toPlistData(v, Format::Binary, &ok).isEmpty());
        EXPECT_FALSE(ok);
    }
    QString error;
    fromVariant(QVariantMap{{"a", QVariantList{1, QVariant()}}}, &error);
    // The path names map keys after a slash and list positions in brackets, counted from zero: the
    // invalid variant is the second element under "a", hence /a[1].
    EXPECT_TRUE(error.contains("/a[1]")) << error.toStdString();
    // The header is right, but ten bytes cannot hold the 32-byte trailer a binary plist ends with.
    EXPECT_FALSE(fromPlistData(QByteArray("bplist00xx"), &error).isValid());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(readPlist("/nonexistent/x.plist").isValid());
}

TEST(QtPlist, NumberBridging) {
    EXPECT_EQ(variantAsBool(QVariant(1)), true);
    EXPECT_EQ(variantAsBool(QVariant(qint64(0))), false);
    // Any nonzero real is true. Going through the integer first would truncate 0.5 to 0 and give
    // false.
    EXPECT_EQ(variantAsBool(QVariant(0.5)), true);
    EXPECT_EQ(variantAsInteger(QVariant(true)), 1);
    EXPECT_EQ(variantAsInteger(QVariant(false)), 0);
    // Reals are cut towards zero, not rounded down, so -3.9 gives -3 and not -4.
    EXPECT_EQ(variantAsInteger(QVariant(-3.9)), -3);
    EXPECT_EQ(variantAsInteger(QVariant(1e30)), std::nullopt);
    // 2^63 is one more than the int64 maximum. It yields no value rather than wrapping to a
    // negative number.
    EXPECT_EQ(variantAsInteger(QVariant(quint64(1) << 63)), std::nullopt);
    EXPECT_EQ(variantAsReal(QVariant(true)), 1.0);
    EXPECT_EQ(variantAsReal(QVariant(qint64(-2))), -2.0);
    // Every integer width bridges; unsigned values beyond int64 only as a real or a bool.
    EXPECT_EQ(variantAsInteger(QVariant::fromValue<uchar>(200)), 200);
    EXPECT_EQ(variantAsInteger(QVariant::fromValue<short>(-7)), -7);
    EXPECT_EQ(variantAsInteger(QVariant::fromValue<ulong>(5)), 5);
    EXPECT_EQ(variantAsInteger(QVariant::fromValue(2.5f)), 2);
    // 2^63 is a power of two and so exact as a double, which allows an exact comparison.
    EXPECT_EQ(variantAsReal(QVariant(quint64(1) << 63)), 9223372036854775808.0);
    EXPECT_EQ(variantAsBool(QVariant(quint64(1) << 63)), true);
    EXPECT_EQ(variantAsBool(QVariant::fromValue<short>(-1)), true);
    EXPECT_EQ(variantAsBool(QVariant(0.0)), false);
    // Unsigned values beyond int64 are kept as such, through both formats.
    for (Format f : {Format::Xml, Format::Binary})
        for (quint64 u : {quint64(1) << 63, ~quint64(0)}) {
            bool ok = false;
            const QByteArray bytes = toPlistData(QVariant(u), f, &ok);
            ASSERT_TRUE(ok);
            const QVariant back = fromPlistData(bytes);
            EXPECT_EQ(back.typeId(), QMetaType::ULongLong);
            EXPECT_EQ(back.toULongLong(), u);
        }
    const auto small = fromVariant(QVariant::fromValue<ushort>(65535));
    ASSERT_TRUE(small);
    EXPECT_EQ(toVariant(*small), QVariant(qint64(65535)));
    // Text is not parsed: the string "1" is no more a number here than an empty list is.
    for (const QVariant& v : {QVariant(), QVariant("1"), QVariant(QVariantList{})}) {
        EXPECT_FALSE(variantAsBool(v));
        EXPECT_FALSE(variantAsInteger(v));
        EXPECT_FALSE(variantAsReal(v));
        EXPECT_FALSE(variantIsNumber(v));
    }
}

TEST(QtPlist, NumberTestTakesWhatTheBridgingReads) {
    // The rows below leave out plain, so its default initializer fills it in. It reads value and
    // number, which must stay declared before it because members are initialized in declaration
    // order. The bool row gets number true but plain false; the 2.5f row gets true for both.
    struct Case {
        QVariant value;
        bool number, integer;
        // A number that is not a bool.
        bool plain = number && value.typeId() != QMetaType::Bool;
    };
    // The integer column is about the type, not about whether variantAsInteger succeeds. 2^63
    // counts as an integer though it does not fit int64, and a bool does not count although it
    // reads as 1 or 0. That is why the loop checks only the real and bool reads against the number
    // column.
    const Case cases[] = {
        {QVariant(true), true, false},
        {QVariant::fromValue<char>('a'), true, true},
        {QVariant::fromValue<uchar>(1), true, true},
        {QVariant::fromValue<short>(-1), true, true},
        {QVariant::fromValue<ulong>(1), true, true},
        {QVariant(quint64(1) << 63), true, true},
        {QVariant(2.5f), true, false},
        {QVariant(2.0), true, false},
        {QVariant(QStringLiteral("1")), false, false},
        {QVariant(QByteArray("1")), false, false},
        {QVariant(QDateTime::fromSecsSinceEpoch(0)), false, false},
        {QVariant(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(variantIsNumber(c.value), c.number) << "type " << c.value.typeId();
        EXPECT_EQ(variantIsInteger(c.value), c.integer) << "type " << c.value.typeId();
        EXPECT_EQ(variantIsPlainNumber(c.value), c.plain) << "type " << c.value.typeId();
        // Whatever the test takes, every bridged read gives a value; nothing else does.
        EXPECT_EQ(variantAsReal(c.value).has_value(), c.number) << "type " << c.value.typeId();
        EXPECT_EQ(variantAsBool(c.value).has_value(), c.number) << "type " << c.value.typeId();
    }
}

TEST(Archive, RoundTripsAndHonoursTheAllowList) {
    const QVariantMap record = sampleMap();
    const QByteArray bytes = archiveRecord("ScanProfile", record);
    ASSERT_TRUE(bytes.startsWith("bplist00"));

    QString tag;
    const std::optional<QVariantMap> back = unarchiveRecord(bytes, {"Other", "ScanProfile"}, &tag);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, record);
    EXPECT_EQ(tag, "ScanProfile");

    // Cleared so that the next check shows the refused call reporting the tag itself, not a
    // leftover from the successful one.
    tag.clear();
    EXPECT_FALSE(unarchiveRecord(bytes, {"Other"}, &tag));
    EXPECT_EQ(tag, "ScanProfile");
    // An empty allow list admits nothing; it does not mean that every tag is welcome.
    EXPECT_FALSE(unarchiveRecord(bytes, {}));
    EXPECT_FALSE(unarchiveRecord(bytes.left(bytes.size() - 3), {"ScanProfile"}));
    // A well-formed binary plist with a "type" entry naming an allowed tag is still not an
    // archive.
    EXPECT_FALSE(
        unarchiveRecord(toPlistData(QVariantMap{{"type", "ScanProfile"}}, Format::Binary), {"ScanProfile"}));
    EXPECT_TRUE(archiveRecord("", record).isEmpty());
    // An unsupported value inside the record gives empty bytes, not an archive with that entry
    // dropped.
    EXPECT_TRUE(archiveRecord("X", {{"bad", QVariant()}}).isEmpty());
}

} // namespace

namespace {

// The same variant: types and values alike, reals by their bits (a NaN equals itself).
bool sameVariant(const QVariant& a, const QVariant& b) {
    // Types come first because QVariant's own equality would accept an int 1 for a qint64 1.
    if (a.typeId() != b.typeId()) return false;
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // Comparing bits also tells 0.0 from -0.0, which == would call equal.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size()) return false;
        // Elements are compared by recursion, since the list's own equality would bring back the
        // loose number comparison at every level below.
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameVariant(x[i], y[i])) return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap(), y = b.toMap();
        // Map keys come out sorted, so equal key lists mean equal key sets. After this, looking up
        // a key of x in y cannot fall back to a default value.
        if (x.keys() != y.keys()) return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it)
            if (!sameVariant(it.value(), y.value(it.key()))) return false;
        return true;
    }
    case QMetaType::QDateTime:
        return a.toDateTime() == b.toDateTime() && a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
    default:
        return a == b;
    }
}

// What the general parser reads from the bytes, and its refusal.
QVariant generalRead(const QByteArray& bytes, QString& error) {
    std::string why;
    const auto v = parse(bytes.constData(), size_t(bytes.size()), &why);
    error = QString::fromStdString(why);
    return v ? toVariant(*v) : QVariant();
}

// A refusal is an invalid variant on both sides, and two invalid variants compare equal. The
// messages are compared as well, so that refusals for different reasons do not pass as agreement.
void expectSameRead(const QByteArray& bytes, const std::string& what) {
    QString fastError, generalError;
    const QVariant fast = fromPlistData(bytes, &fastError);
    const QVariant general = generalRead(bytes, generalError);
    EXPECT_TRUE(sameVariant(fast, general)) << what;
    EXPECT_EQ(fastError, generalError) << what;
}

// A binary list of the given objects (each its marker and payload), one-byte offsets and
// references, the first object on top.
QByteArray binaryList(const std::vector<QByteArray>& objects) {
    // Offsets count from the start of the file, so the first object sits at 8, right after the
    // header. For the set case, objects of two bytes each land at 8 and 10, the table [8, 10]
    // starts at 12, and the trailer records 2 objects and table offset 12.
    QByteArray out("bplist00");
    QByteArray table;
    for (const QByteArray& o : objects) {
        table.append(char(out.size()));
        out.append(o);
    }
    const int tableAt = int(out.size());
    out.append(table);
    // The trailer's numbers are big-endian and only their lowest bytes are set, so the object
    // count and the table offset must stay below 256. The bytes left at zero also make object 0
    // the top one.
    QByteArray trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = char(objects.size());
    trailer[31] = char(tableAt);
    return out + trailer;
}

// Takes ints because a byte such as 0xFF in a braced list of signed chars would be a narrowing
// error.
QByteArray bytesOf(std::initializer_list<int> b) {
    QByteArray out;
    for (int c : b)
        out.append(char(c));
    return out;
}

// A reply of records as the store sends them: keys shared by every record, texts in ASCII and
// beyond, dates with milliseconds and before 1970, every number width.
QVariantList sampleRecords() {
    QVariantList records;
    // The counts alternate in sign and grow: i = 1 gives -2, i = 2 gives 8, i = 3 gives -24, and i
    // = 39 gives -39 * 2^39, well inside int64. Thumbnails are 0 to 4 bytes long, so every fifth
    // is empty. Creation dates advance by a day and 123 ms, so their millisecond part changes too.
    for (int i = 0; i < 40; ++i)
        records << QVariantMap{
            {"title", i % 3 ? QStringLiteral("Receipt %1").arg(i)
                            : QString::fromUtf8("\xE8\xAB\x8B\xE6\xB1\x82 %1").arg(i)},
            {"createDate", QDateTime::fromMSecsSinceEpoch(1709210096123 + i * 86400123LL, Qt::UTC)},
            {"documentDate", QDateTime::fromMSecsSinceEpoch(-2208988800000LL + i, Qt::UTC)},
            {"count", qint64(i) * (i % 2 ? -1 : 1) * (qint64(1) << (i % 63))},
            {"isFavorite", i % 2 == 0},
            {"ratio", i / 7.0},
            {"thumbnail", QByteArray(i % 5, char(i))},
            {"labels", QVariantList{QStringLiteral("x-qvstore://S/Label/p%1").arg(i), QString()}},
            {"info",
             QVariantMap{{"memo", QString::fromUtf8("\xF0\x9F\x93\x84 memo")}, {"empty", QVariantMap{}}}},
        };
    // The two ends of the integer range: the largest quint64, which must stay unsigned, and the
    // largest qint64.
    records << QVariantMap{{"big", QVariant(~quint64(0))},
                           {"max", qint64(std::numeric_limits<qint64>::max())}};
    return records;
}

} // namespace

// Binary lists are read straight into variants where they can be, and otherwise by the general
// parser: either way every list reads the same, and every refusal says the same.
TEST(QtPlist, BinaryListsReadAsTheGeneralParserReadsThem) {
    bool ok = false;
    const QByteArray records = toPlistData(sampleRecords(), Format::Binary, &ok);
    ASSERT_TRUE(ok);
    expectSameRead(records, "records");
    // Agreement between the two readers would not reveal a mistake they share, so the result is
    // also held against the original records. This comparison is strict about types, which is why
    // the sample spells out qint64 for its integers.
    EXPECT_TRUE(sameVariant(fromPlistData(records), QVariant(sampleRecords())));

    const QByteArray key = bytesOf({0x51, 'k'});
    // No case says whether its bytes are valid; the general parser's answer is the expected one,
    // be it a value or a refusal.
    const struct {
        const char* what;
        // References are positions in this list, with the container first. In the integer case
        // 0xA4 opens a list of four, referring to objects 1 to 4. In a dictionary all key
        // references precede the value references, so 0xD2, 1, 1, 2, 3 uses object 1 as both keys,
        // with objects 2 and 3 as their values.
        std::vector<QByteArray> objects;
    } cases[] = {
        {"a set", {bytesOf({0xC1, 1}), bytesOf({0x10, 5})}},
        {"an identifier", {bytesOf({0xA1, 1}), bytesOf({0x80, 3})}},
        {"a null", {bytesOf({0xA1, 1}), bytesOf({0x00})}},
        {"a fill byte", {bytesOf({0xA1, 1}), bytesOf({0x0F})}},
        {"a 4-byte real", {bytesOf({0x22, 0x3F, 0x80, 0, 0})}},
        {"a 1-byte real", {bytesOf({0x20, 0x01})}},
        {"integers of every width",
         {bytesOf({0xA4, 1, 2, 3, 4}), bytesOf({0x10, 0xFF}), bytesOf({0x11, 0x80, 0x01}),
          bytesOf({0x12, 0xFF, 0xFF, 0xFF, 0xFF}),
          bytesOf({0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE})}},
        {"a 16-byte integer", {bytesOf({0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 1})}},
        {"an integer of 32 bytes", {bytesOf({0x15, 1})}},
        {"a date that is not a number", {bytesOf({0x33, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0})}},
        {"a date out of range", {bytesOf({0x33, 0x7E, 0x37, 0xE4, 0x3C, 0x88, 0x00, 0x75, 0x9C})}},
        {"a date of 4 bytes", {bytesOf({0x32, 0, 0, 0, 0})}},
        {"a date before 2001 with a fraction",
         {bytesOf({0x33, 0xC1, 0xCD, 0x27, 0xE4, 0x40, 0x20, 0x00, 0x00})}},
        {"an ASCII string holding UTF-8", {bytesOf({0x52, 0xC3, 0xBC})}},
        {"an ASCII string holding no UTF-8", {bytesOf({0x51, 0xFF})}},
        {"a UTF-16 string with a surrogate pair", {bytesOf({0x62, 0xD8, 0x3D, 0xDC, 0xC4})}},
        {"a UTF-16 string", {bytesOf({0x62, 0x30, 0x42, 0x00, 0x41})}},
        {"an empty data", {bytesOf({0x40})}},
        {"a dictionary with a number for a key",
         {bytesOf({0xD1, 1, 2}), bytesOf({0x10, 1}), bytesOf({0x09})}},
        {"a dictionary with a key twice",
         {bytesOf({0xD2, 1, 1, 2, 3}), key, bytesOf({0x08}), bytesOf({0x09})}},
        {"a dictionary whose key is also a value", {bytesOf({0xD2, 1, 2, 1, 1}), key, bytesOf({0x51, 'j'})}},
        {"data running into the offset table", {bytesOf({0x4F, 0x10, 0x7F, 1})}},
        {"an unknown marker", {bytesOf({0x70})}},
    };
    for (const auto& c : cases)
        expectSameRead(binaryList(c.objects), c.what);

    // Mutated replies: whatever a byte or two changed makes of them, both read it alike.
    std::mt19937 random(254);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<qsizetype> at(0, records.size() - 1);
    for (int n = 0; n < 3000; ++n) {
        QByteArray mutated = records;
        // Runs n % 3 + 1 times, so a copy gets one to three writes: n = 5 counts k = 2, 1, 0.
        // Positions may repeat and a write may put back the byte already there, so some copies
        // change less.
        for (int k = n % 3; k >= 0; --k)
            mutated[at(random)] = char(byte(random));
        expectSameRead(mutated, "mutation " + std::to_string(n));
    }
}

// Binary lists are written straight from the variants where they can be, byte for byte as the
// general writer writes them, and refused where it refuses them.
TEST(QtPlist, BinaryListsWriteAsTheGeneralWriterWritesThem) {
    QVariantList deep;
    for (int i = 0; i < 600; ++i)
        deep = QVariantList{deep};
    // Values that can be written stand beside some that cannot. The pair of keys U+1F4C4 and
    // U+FF5E is there for key order: by UTF-16 units the first sorts lower (0xD83D before 0xFF5E),
    // by UTF-8 bytes it sorts higher (0xF0 after 0xEF). A writer using the other order would
    // produce different bytes.
    const QVariant values[] = {
        QVariant(sampleRecords()),
        QVariant(sampleMap()),
        QVariant(QStringList{"a", "b", "a", QString::fromUtf8("\xC3\xA9")}),
        QVariant(QVariantMap{{"\xC3\xA9t\xC3\xA9", 1}, {"z", 2}, {"A", QVariantList{}}}),
        QVariant(QVariantMap{{QString::fromUtf8("\xF0\x9F\x93\x84"), 1}, {QString(QChar(0xFF5E)), 2}}),
        QVariant(QVariantHash{{"b", 1}, {"a", 2}}),
        QVariant(QVariantList{QVariant::fromValue<uchar>(7), QVariant::fromValue<short>(-7), 4000000000u,
                              QVariant(quint64(1) << 63), QVariant(2.5f), QVariant(qint64(-1))}),
        QVariant(QVariantList{QDate(1850, 3, 1), QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC)}),
        QVariant(QVariantList{QString(QChar(0xD800)) + "x"}),
        QVariant(QVariantList{QString(QChar(0))}),
        QVariant(QVariantMap{{QString(QChar(0)), 1}}),
        QVariant(QVariantList{QDateTime()}),
        QVariant(QVariantList{QVariant()}),
        QVariant(QVariantList{QPoint(1, 2)}),
        QVariant(QString(300, QLatin1Char('x'))),
        QVariant(deep),
    };
    int index = 0;
    for (const QVariant& v : values) {
        const auto general = fromVariant(v);
        // An empty string stands for a refusal, whether fromVariant or serialize was the one to
        // refuse.
        const std::string expected = general ? serialize(*general, Format::Binary) : std::string();
        // Starts as the opposite of what is expected, so the check fails if the call leaves it
        // untouched.
        bool ok = expected.empty();
        const QByteArray bytes = toPlistData(v, Format::Binary, &ok);
        EXPECT_EQ(ok, !expected.empty()) << "value " << index;
        EXPECT_EQ(bytes.toStdString(), expected) << "value " << index;
        ++index;
    }
}
