/*
 * Writes profile documents into a zip archive and reads them back, checking which entries are
 * accepted and how bad input is reported. Documents and names are paired by position, and the
 * reader fills a map keyed by entry name. The last test hands an archive to the unzip program as
 * an independent check.
 */
#include "ProfileZip.h"

#include "QVCommonFunc.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qv::config;
using namespace qv::config::QVCommonFunc;

namespace {

QByteArray archiveOf(const QVariantList& docs, const QStringList& names) {
    QByteArray zip;
    // EXPECT is used because ASSERT would return without a value, which a function returning
    // QByteArray cannot do.
    EXPECT_EQ(convertProfileDataToZipData(docs, names, &zip), kCommonFuncSuccess);
    return zip;
}

TEST(ProfileZip, RoundTripTakesOnlyTheKnownEntries) {
    const QVariantMap profileDoc{{"prof_name", "Scan"}, {"count", 3}};
    const QVariantMap infoDoc{{"version", 2}};
    const QByteArray zip = archiveOf({profileDoc, infoDoc, QVariantMap{{"x", 1}}, QVariantMap{{"y", 2}}},
                                     {"profile.json", "info.json", "notes.json", "../escape.json"});
    // The old key must be gone after the read: the output map is replaced, not added to.
    QVariantMap out{{"stale", 1}};
    ASSERT_EQ(convertZipDataToProfileData(&out, zip), kCommonFuncSuccess);
    EXPECT_EQ(out.keys(), (QStringList{"info.json", "profile.json"}));
    EXPECT_EQ(out.value("profile.json").toMap(), profileDoc);
    EXPECT_EQ(out.value("info.json").toMap().value("version").toInt(), 2);
    // A document without a name is left out.
    QVariantMap one;
    ASSERT_EQ(convertZipDataToProfileData(&one, archiveOf({profileDoc, infoDoc}, {"profile.json"})),
              kCommonFuncSuccess);
    EXPECT_EQ(one.keys(), QStringList{"profile.json"});
}

TEST(ProfileZip, DamagedOrOversizedArchivesAreReported) {
    const QByteArray zip =
        archiveOf({QVariantMap{{"prof_name", QString(200, QChar('p'))}}}, {"profile.json"});
    QVariantMap out;
    EXPECT_EQ(convertZipDataToProfileData(&out, zip.left(zip.size() / 2)), kCommonFuncFailure);
    // A failed read leaves the map empty, with no partial result.
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(convertZipDataToProfileData(&out, QByteArray("PK\x03\x04garbage", 11)), kCommonFuncFailure);
    EXPECT_EQ(convertZipDataToProfileData(&out, QByteArray()), kCommonFuncFailure);

    // The text alone is as long as the limit, so the key, quotes and braces around it push the
    // unpacked entry over.
    const QByteArray big =
        archiveOf({QVariantMap{{"blob", QString(int(kMaxProfileEntrySize), QChar('a'))}}}, {"profile.json"});
    EXPECT_LT(big.size(), 1024 * 1024); // compresses well: the cap is on what it unpacks to
    EXPECT_EQ(convertZipDataToProfileData(&out, big), kCommonFuncFailure);
    EXPECT_TRUE(out.isEmpty());

    const QByteArray notJson = archiveOf({QVariantMap{{"a", 1}}}, {"profile.json"});
    ASSERT_EQ(convertZipDataToProfileData(&out, notJson), kCommonFuncSuccess);
}

// The archive the helper writes is a standard one.
TEST(ProfileZip, ArchivePassesUnzipTest) {
    const QByteArray zip =
        archiveOf({QVariantMap{{"a", 1}}, QVariantMap{{"b", 2}}}, {"profile.json", "info.json"});
    const QString path = qEnvironmentVariable("TMPDIR", "/tmp") + "/profile-test.zip";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(zip);
    // Closing writes out buffered data, so unzip sees the complete file.
    f.close();
    QProcess unzip;
    unzip.start("unzip", {"-t", path});
    // A missing program skips the test instead of failing it.
    if (!unzip.waitForStarted()) GTEST_SKIP() << "unzip is not installed";
    unzip.waitForFinished();
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
}

} // namespace
