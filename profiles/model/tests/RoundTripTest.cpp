// Records against dictionaries as the daemon stores them: every key of the daemon's tables, read
// with plistutil, loaded and written back unchanged, and the written files readable by plistutil.

#include "ConfigKeys.h"
#include "LogCapture.h"
#include "PlistutilRead.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/ComSetting.h"
#include "qv/profiles/Device.h"
#include "qv/profiles/Profile.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace qv::profiles;
using qv::profiles::testing::LogCapture;

namespace {

// The kind of a plist value, so that a boolean and an integer, or an integer and a real, differ.
QString kindOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool) return "bool";
    if (qv::plist::variantIsInteger(v)) return "integer";
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return "real";
    if (v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::QStringList) return "array";
    return QString::fromLatin1(v.typeName());
}

// The path of the first difference in kind or value, or an empty text when there is none.
QString firstDifference(const QVariant& a, const QVariant& b, const QString& path = {}) {
    const QString ka = kindOf(a), kb = kindOf(b);
    if (ka != kb) return path + ": " + ka + " against " + kb;
    if (ka == "array") {
        const QVariantList l = a.toList(), r = b.toList();
        if (l.size() != r.size()) return path + ": array sizes differ";
        for (qsizetype i = 0; i < l.size(); ++i)
            if (QString d = firstDifference(l[i], r[i], path + "[" + QString::number(i) + "]"); !d.isEmpty())
                return d;
        return {};
    }
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap l = a.toMap(), r = b.toMap();
        for (auto it = l.cbegin(); it != l.cend(); ++it)
            if (!r.contains(it.key())) return path + "/" + it.key() + ": missing on the right";
        for (auto it = r.cbegin(); it != r.cend(); ++it) {
            if (!l.contains(it.key())) return path + "/" + it.key() + ": missing on the left";
            if (QString d = firstDifference(l.value(it.key()), it.value(), path + "/" + it.key());
                !d.isEmpty())
                return d;
        }
        return {};
    }
    if (ka == "integer") {
        const bool equal = a.typeId() == QMetaType::ULongLong || b.typeId() == QMetaType::ULongLong
                               ? a.toULongLong() == b.toULongLong() && a.toLongLong() == b.toLongLong()
                               : a.toLongLong() == b.toLongLong();
        return equal ? QString() : path + ": " + a.toString() + " against " + b.toString();
    }
    if (ka == "real") return a.toDouble() == b.toDouble() ? QString() : path + ": reals differ";
    return a == b ? QString() : path + ": " + a.toString() + " against " + b.toString();
}

// A fixture as an outside reader sees it: plistutil turns it into a binary plist, which the
// suite's decoder reads.
QVariantMap readFixture(const QString& name, QTemporaryDir& dir) {
    const QString binary = dir.filePath(name + ".bin");
    qv::testing::ChildProcess p;
    EXPECT_TRUE(p.start("plistutil", {"-i", QStringLiteral(QV_PROFILE_FIXTURES "/") + name + ".plist", "-f",
                                      "bin", "-o", binary}));
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    QFile f(binary);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return qv::plist::fromPlistData(f.readAll()).toMap();
}

// Writes the dictionary as a file in both formats and reads each back through plistutil.
void checkWrittenFiles(const QVariantMap& written, const QString& name, QTemporaryDir& dir) {
    for (auto format : {qv::plist::Format::Binary, qv::plist::Format::Xml}) {
        bool ok = false;
        const QByteArray data = qv::plist::toPlistData(written, format, &ok);
        ASSERT_TRUE(ok);
        const QString path =
            dir.filePath(name + (format == qv::plist::Format::Binary ? ".out.bin" : ".out.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        EXPECT_EQ(firstDifference(readWithPlistutil(path), written).toStdString(), "") << qPrintable(path);
        // The same after the suite's own encode and decode.
        EXPECT_EQ(firstDifference(qv::plist::fromPlistData(data).toMap(), written).toStdString(), "");
    }
}

struct Fixture {
    const char* name;
    std::function<QVariantMap(const QVariantMap&)> roundTrip; // load, then toDict
    std::function<void(QVariantMap&)> expected;               // the fixture as the record writes it
};

} // namespace

// The fixtures hold every key of the daemon's tables.
TEST(RoundTrip, FixturesCoverTheDaemonKeyTables) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto missing = [](const QVariantMap& d, QString (*key)(int), int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            if (!d.contains(key(i))) out << key(i);
        return out.join(", ").toStdString();
    };
    const QVariantMap profile = readFixture("profile", dir);
    EXPECT_EQ(
        missing(readFixture("common", dir), qv::config::getCommonKeyString, qv::config::kCommonKeyCount), "");
    EXPECT_EQ(missing(profile, qv::config::getProfileCommonKeyString, qv::config::kProfileCommonKeyCount),
              "");
    const QVariantList configs = profile.value("Configs").toList();
    ASSERT_EQ(configs.size(), 2);
    for (const QVariant& c : configs)
        EXPECT_EQ(missing(c.toMap(), qv::config::getProfileKeyString, qv::config::kProfileKeyCount), "");
    EXPECT_EQ(
        missing(readFixture("device", dir), qv::config::getDeviceKeyString, qv::config::kDeviceKeyCount), "");
}

TEST(RoundTrip, DaemonDictionariesSurviveLoadAndSave) {
    const Fixture fixtures[] = {
        // The scan-to-sync flag is the home application's own; the daemon's table has no key for it.
        {"common", [](const QVariantMap& d) { return QVComSetting().load(d).toDict(); },
         [](QVariantMap& d) { d.insert("AutoScanToSync", 1); }},
        // Tokens never enter a profile dictionary, and a custom page size is kept in reals: the
        // stored 297 comes back as 297.0.
        {"profile", [](const QVariantMap& d) { return QVProfile().load(d).toDict(); },
         [](QVariantMap& d) {
             QVariantMap size = d.value("Custom Pagesize").toMap();
             size.insert("Height", 297.0);
             d.insert("Custom Pagesize", size);
             QVariantMap cloud = d.value("QCloudCommon").toMap();
             cloud.remove("AccessToken");
             cloud.remove("RefreshToken");
             d.insert("QCloudCommon", cloud);
         }},
        {"device", [](const QVariantMap& d) { return QVDevice().load(d).toDict(); }, [](QVariantMap&) {}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        LogCapture log;
        const QVariantMap stored = readFixture(f.name, dir);
        ASSERT_FALSE(stored.isEmpty());
        const QVariantMap written = f.roundTrip(stored);
        QVariantMap expected = stored;
        f.expected(expected);
        EXPECT_EQ(firstDifference(written, expected).toStdString(), "");
        EXPECT_TRUE(log.at(1).isEmpty()) << qPrintable(log.at(1).join('\n'));
        checkWrittenFiles(written, f.name, dir);
        // A second pass through the record changes nothing more.
        EXPECT_EQ(firstDifference(f.roundTrip(written), written).toStdString(), "");
    }
}
