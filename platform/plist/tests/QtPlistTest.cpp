#include "qv/plist/QtPlist.h"
#include "qv/plist/Archive.h"
#include "qv/testing/TestEnv.h"

#include <QDateTime>
#include <QPoint>
#include <QStringList>
#include <QVariantHash>
#include <gtest/gtest.h>

#include <limits>

using namespace qv::plist;

namespace {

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
        EXPECT_EQ(out.toMap(), in);
        const QVariantMap m = out.toMap();
        EXPECT_EQ(m["bool"].typeId(), QMetaType::Bool);
        EXPECT_EQ(m["int"].typeId(), QMetaType::LongLong);
        EXPECT_EQ(m["data"].typeId(), QMetaType::QByteArray);
        EXPECT_EQ(m["date"].toDateTime().timeSpec(), Qt::UTC);

        bool ok = false;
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
    EXPECT_EQ(v->find("uint")->asInteger(), 4000000000LL);
    EXPECT_EQ(v->find("ull")->asInteger(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(v->find("float")->asReal(), 1.5);
    EXPECT_EQ(v->find("day")->asDate()->unixMicros, 1709164800LL * 1000000);
}

TEST(QtPlist, UnsupportedVariantsAreRefusedWithTheirPlace) {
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
        bool ok = true;
        EXPECT_TRUE(toPlistData(v, Format::Binary, &ok).isEmpty());
        EXPECT_FALSE(ok);
    }
    QString error;
    fromVariant(QVariantMap{{"a", QVariantList{1, QVariant()}}}, &error);
    EXPECT_TRUE(error.contains("/a[1]")) << error.toStdString();
    EXPECT_FALSE(fromPlistData(QByteArray("bplist00xx"), &error).isValid());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(readPlist("/nonexistent/x.plist").isValid());
}

TEST(QtPlist, NumberBridging) {
    EXPECT_EQ(variantAsBool(QVariant(1)), true);
    EXPECT_EQ(variantAsBool(QVariant(qint64(0))), false);
    EXPECT_EQ(variantAsBool(QVariant(0.5)), true);
    EXPECT_EQ(variantAsInteger(QVariant(true)), 1);
    EXPECT_EQ(variantAsInteger(QVariant(false)), 0);
    EXPECT_EQ(variantAsInteger(QVariant(-3.9)), -3);
    EXPECT_EQ(variantAsInteger(QVariant(1e30)), std::nullopt);
    EXPECT_EQ(variantAsInteger(QVariant(quint64(1) << 63)), std::nullopt);
    EXPECT_EQ(variantAsReal(QVariant(true)), 1.0);
    EXPECT_EQ(variantAsReal(QVariant(qint64(-2))), -2.0);
    // Every integer width bridges; unsigned values beyond int64 only as a real or a bool.
    EXPECT_EQ(variantAsInteger(QVariant::fromValue<uchar>(200)), 200);
    EXPECT_EQ(variantAsInteger(QVariant::fromValue<short>(-7)), -7);
    EXPECT_EQ(variantAsInteger(QVariant::fromValue<ulong>(5)), 5);
    EXPECT_EQ(variantAsInteger(QVariant::fromValue(2.5f)), 2);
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
    for (const QVariant& v : {QVariant(), QVariant("1"), QVariant(QVariantList{})}) {
        EXPECT_FALSE(variantAsBool(v));
        EXPECT_FALSE(variantAsInteger(v));
        EXPECT_FALSE(variantAsReal(v));
        EXPECT_FALSE(variantIsNumber(v));
    }
}

TEST(QtPlist, NumberTestTakesWhatTheBridgingReads) {
    struct Case {
        QVariant value;
        bool number, integer;
        // A number that is not a bool.
        bool plain = number && value.typeId() != QMetaType::Bool;
    };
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

    tag.clear();
    EXPECT_FALSE(unarchiveRecord(bytes, {"Other"}, &tag));
    EXPECT_EQ(tag, "ScanProfile");
    EXPECT_FALSE(unarchiveRecord(bytes, {}));
    EXPECT_FALSE(unarchiveRecord(bytes.left(bytes.size() - 3), {"ScanProfile"}));
    EXPECT_FALSE(
        unarchiveRecord(toPlistData(QVariantMap{{"type", "ScanProfile"}}, Format::Binary), {"ScanProfile"}));
    EXPECT_TRUE(archiveRecord("", record).isEmpty());
    EXPECT_TRUE(archiveRecord("X", {{"bad", QVariant()}}).isEmpty());
}

} // namespace
