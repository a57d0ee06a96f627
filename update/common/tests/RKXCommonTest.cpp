// The family's framework: log line, versions, sizes, language codes, the property-list holder, the
// country information and the unscrambling routine.

#include "update/common/RKXCommon.h"

#include "qv/plist/QtPlist.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A line is written only when both numbers lie in 1 to 3 and the message level is not above the
// allowed one. An allowed level of 4 therefore silences even level 1 instead of letting everything
// through, and 0 silences too.
TEST(RKXCommonLog, LevelsInForceAndLineForm) {
    struct Case {
        int level, allowed;
        bool written;
    };
    const Case cases[] = {{1, 3, true},  {2, 3, true},  {3, 3, true},  {1, 1, true},
                          {2, 1, false}, {3, 1, false}, {1, 0, false}, {1, 4, false},
                          {3, 4, false}, {0, 3, false}, {4, 3, false}, {2, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " allowed " << c.allowed);
        EXPECT_EQ(
            RKXCommon::formatLogLine(c.level, "/src/agent/RKXMonitor.cpp", 766, "m", c.allowed).has_value(),
            c.written);
        // OutputLog has to agree with formatLogLine on every row: 0 where the optional holds a
        // line, -1 where it is empty.
        EXPECT_EQ(RKXCommon::OutputLog(c.level, "/src/agent/RKXMonitor.cpp", 766, "m", c.allowed),
                  c.written ? 0 : -1);
    }
    EXPECT_EQ(*RKXCommon::formatLogLine(1, "/src/agent/RKXMonitor.cpp", 766, "Error:A::b:failed", 1),
              "ERROR|RKXMonitor.cpp|766L|Error:A::b:failed");
    // A null file pointer and an empty message leave their fields blank but keep the separators,
    // so the line still splits into four fields.
    EXPECT_EQ(*RKXCommon::formatLogLine(2, nullptr, 5, QString(), 3), "WARNING||5L|");
    // The message must come through literally. Using it as a format string, or running further
    // placeholder substitution over it, would alter the percent sequences.
    EXPECT_EQ(*RKXCommon::formatLogLine(3, "x.cpp", 1, "100% %@ %d", 3), "INFORMATION|x.cpp|1L|100% %@ %d");
}

TEST(RKXCommonVersions, CompareAndFormat) {
    // Parts compare as numbers: 30 is greater than 4, although as text "30" sorts before "4".
    EXPECT_EQ(RKXCommon::compareVersion("6.3.30", "6.3.4"), 1);
    EXPECT_EQ(RKXCommon::compareVersion("6.3.4", "6.3.30"), -1);
    // Comparison stops at the end of the shorter version, so 0 means "equal as far as both go",
    // not "same version".
    EXPECT_EQ(RKXCommon::compareVersion("7.0", "7.0.20"), 0);
    EXPECT_EQ(RKXCommon::compareVersion("1.2", "1.2.5"), 0);
    EXPECT_EQ(RKXCommon::compareVersion("2.1a", "2.1"), 0);
    EXPECT_EQ(RKXCommon::compareVersion("10.0.0", "9.99.99"), 1);
    EXPECT_EQ(RKXCommon::compareVersion("x.5", "0.4"), 1); // a part without digits reads as 0
    // Three or four dot-separated parts pass, and an empty part in the middle is accepted, while
    // letters and a minus sign are not. The first element spells out std::pair because the element
    // type of the list is deduced from it; the plain braces after it then convert to that type.
    for (auto [text, ok] : {std::pair{"2.1.0.1", true},
                            {"2.1.0", true},
                            {"2..0", true},
                            {"2.1", false},
                            {"2.1.0a", false},
                            {"", false},
                            {"1.2.3.4.5", false},
                            {"1.2.-3", false}})
        EXPECT_EQ(RKXCommon::checkVersionFormat(QString::fromLatin1(text)), ok) << text;
    EXPECT_FALSE(RKXCommon::checkVersionFormat(QString()));
}

TEST(RKXCommonSizes, RoundingAndTexts) {
    // Zero bytes gives the second argument, which acts as the lower bound.
    EXPECT_EQ(RKXCommon::formatSize(0, 100000, 1000000), 100000);
    EXPECT_EQ(RKXCommon::formatSize(100000, 1, 1000000), 100000);
    // Sizes round up to the next multiple of 100000, so one byte over 100000 gives 200000, while
    // the exact multiple above stays put.
    EXPECT_EQ(RKXCommon::formatSize(100001, 1, 1000000), 200000);
    // The third argument caps the result: 5000001 would round to 5100000 but comes back as
    // 1000000.
    EXPECT_EQ(RKXCommon::formatSize(5000001, 1, 1000000), 1000000);
    // A negative size is returned untouched, neither rounded nor raised to the lower bound of 7.
    EXPECT_EQ(RKXCommon::formatSize(-5, 7, 1000000), -5);
    // 2^50 is far above every size in the table, so the cap never affects the texts; the lower
    // bound of 0 lets zero print as "0.0".
    const int64_t big = INT64_C(1) << 50;
    struct Case {
        int64_t bytes;
        const char* text;
    };
    // A megabyte is 1,000,000 bytes here and the tenth is rounded up, not to nearest: 1234567
    // becomes 1300000 and prints "1.3", and 1234567890 becomes 1234600000 and prints "1,234.6".
    for (const Case& c :
         {Case{30000, "0.1"}, Case{1234567, "1.3"}, Case{123456789, "123.5"}, Case{1234500000, "1,234.5"},
          Case{1234567890, "1,234.6"}, Case{0, "0.0"}, Case{100000, "0.1"}, Case{999900000, "999.9"}})
        EXPECT_EQ(RKXCommon::getMBFileSize(c.bytes, 0, big, ".", ","), c.text) << c.bytes;
    EXPECT_EQ(RKXCommon::getMBFileSize(123456789, 0, big, ",", "."), "123,5");
}

TEST(RKXCommonLanguages, CodesOfThePreferredLanguage) {
    struct Case {
        const char *preferred, *local, *url, *help;
    };
    // The three lookups disagree on purpose. Help keys have their own codes for Italian, Japanese
    // and Korean (al, jp, hn). For Swedish the local and help codes fall back to en, but the URL
    // code is empty, so a caller building an address must handle that. zh-HK gives Traditional
    // Chinese without a script tag.
    const Case cases[] = {{"zh-Hant-TW", "zt", "zh-tw", "zt"},
                          {"pt-BR", "pt", "po", "pt"},
                          {"id", "en", "id", "en"},
                          {"sv", "en", "", "en"},
                          {"en-GB", "en", "en", "en"},
                          {"zh-Hans-CN", "zh", "zh-CN", "zh"},
                          {"zh-HK", "zt", "zh-tw", "zt"},
                          {"gsw-CH", "de", "de", "de"},
                          {"it", "it", "it", "al"},
                          {"ja-JP", "ja", "ja", "jp"},
                          {"ko", "ko", "ko", "hn"},
                          {"ms", "en", "ms", "en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred);
        EXPECT_EQ(RKXCommon::getLocalLanguage(c.preferred), c.local);
        EXPECT_EQ(RKXCommon::getLocalLanguageForURL(c.preferred), c.url);
        EXPECT_EQ(RKXCommon::getHelpKeyByLocalLang(c.preferred), c.help);
    }
}

TEST(RKXCommonEula, PageAddress) {
    const QString home = "com.korvath.quelt.quvindra.Zove";
    // The name is built as prefix, "eula", digit, "mac", version with dots turned into
    // underscores, language, ".html". The digit is 1 when the first flag is true; when it is
    // false, the second flag chooses between 2 and 3.
    EXPECT_EQ(RKXCommon::getEulaUrlPath("B/", home, true, "2.3.0", false, "fr-FR"),
              "B/qvheula1mac2_3_0fr.html");
    EXPECT_EQ(RKXCommon::getEulaUrlPath("B/", home, false, "2.3.0", false, "fr"),
              "B/qvheula2mac2_3_0fr.html");
    // Swedish ends in en, so the page name falls back to English, whereas getLocalLanguageForURL
    // returns an empty code for it.
    EXPECT_EQ(RKXCommon::getEulaUrlPath("B/", home, false, "2.3.0", true, "sv"), "B/qvheula3mac2_3_0en.html");
    EXPECT_EQ(
        RKXCommon::getEulaUrlPath("B/", "com.korvath.quelt.Quvindra.OnlineUpdate", true, "1.0", false, "ja"),
        "B/qvoueula1mac1_0ja.html");
    // An unknown identifier still yields an address, just without a product prefix.
    EXPECT_EQ(RKXCommon::getEulaUrlPath("B/", "other.id", true, "1", false, "en"), "B/eula1mac1en.html");
}

TEST(RKXCommonDecryption, GroupsKeyAndOffset) {
    const unsigned char key[] = {1, 2, 3, 4};
    unsigned char out[8] = {};
    // 'A' = 65: 65 + 10 + 1 = 076, 'b' = 98: 98 + 10 + 2 = 110; the seventh character is dropped.
    Decryption("0761109", out, key, 10);
    EXPECT_EQ(out[0], 'A');
    EXPECT_EQ(out[1], 'b');
    EXPECT_EQ(out[2], 0);
    // The buffer still holds 'A' from the first call, so a 0 in its first byte shows that this
    // call wrote the terminator itself.
    Decryption("", out, key, 0);
    EXPECT_EQ(out[0], 0);
    // 5 - 10 - 1 is -6, which is stored as 250.
    Decryption("005", out, key, 10); // wraps to the low 8 bits
    EXPECT_EQ(out[0], static_cast<unsigned char>(5 - 10 - 1));
}

class RKXCommonFiles : public testing::Test {
protected:
    QTemporaryDir dir;
    // The file closes when f goes out of scope, so the data is on disk before a parser receives
    // the returned path. The check on open is an EXPECT because ASSERT macros work only in
    // functions returning void.
    QString write(const QString& name, const QByteArray& data) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }
};

TEST_F(RKXCommonFiles, PlistHolderReadsKindAndSavesWhole) {
    RKXPlistCommon holder;
    EXPECT_FALSE(holder.readPlistFile(true)); // no path
    holder.setFilePath(dir.filePath("s.plist"));
    EXPECT_FALSE(holder.savePlistFile()); // no content
    holder.setPlistInfo(QVariantMap{{"logLevel", 3}, {"valid", true}});
    ASSERT_TRUE(holder.savePlistFile());
    RKXPlistCommon again;
    again.setFilePath(holder.filePath());
    // The flag names the expected top-level kind, true for a dictionary and false for an array; a
    // mismatch fails the read even though the file itself is valid.
    EXPECT_FALSE(again.readPlistFile(false)); // a dictionary, not an array
    ASSERT_TRUE(again.readPlistFile(true));
    EXPECT_EQ(again.getPlistInfo().toMap().value("logLevel").toInt(), 3);
    // A save that cannot be made keeps the file as it was.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    again.setPlistInfo(QVariantMap{{"logLevel", 1}});
    // The result is recorded, not asserted, because an account that ignores permission bits, such
    // as root, can still save here.
    const bool saved = again.savePlistFile();
    // Permissions come back before any ASSERT can leave the test, otherwise QTemporaryDir might be
    // unable to delete its contents.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!saved) {
        RKXPlistCommon check;
        check.setFilePath(holder.filePath());
        ASSERT_TRUE(check.readPlistFile(true));
        EXPECT_EQ(check.getPlistInfo().toMap().value("logLevel").toInt(), 3);
    }
    // This holds whether or not the save succeeded: s.plist is the only file in either case.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no temporary left behind
}

TEST_F(RKXCommonFiles, CountryInformation) {
    RKXCommonCountryInfoXMLParser parser;
    const auto info = parser.parseXMLFileAtPath(write(
        "c.xml", "<?xml version=\"1.0\"?><countryInfo><country><code> JP\n</code><region>a</region>"
                 "<qzavarUruv>0</qzavarUruv></country><country><code>JP</code><qzavarUruv>1</qzavarUruv>"
                 "</country><country><code>DE</code><qzavarUruv>1</qzavarUruv></country>"
                 "<eulaUrl> https://e/ </eulaUrl><other>x</other></countryInfo>"));
    ASSERT_TRUE(info.has_value());
    // Duplicate codes are kept as separate entries, so both JP records count.
    ASSERT_EQ(info->countries.size(), 3u);
    EXPECT_EQ(info->countries[0]->code, "JP");
    EXPECT_EQ(info->eulaUrl.value_or("none"), " https://e/ "); // untrimmed
    // The lookup trims its argument as well, matching the trimmed code stored by the parser.
    EXPECT_TRUE(RKXCommon::isCloudSupportCountryCode(" JP\n", info->countries));
    EXPECT_FALSE(RKXCommon::isCloudSupportCountryCode("", info->countries));
    EXPECT_FALSE(RKXCommon::isCloudSupportCountryCode("FR", info->countries));
    EXPECT_FALSE(RKXCommon::isZavarUruvSupportCountryCode("JP", info->countries)); // the first JP decides
    EXPECT_TRUE(RKXCommon::isZavarUruvSupportCountryCode("DE", info->countries));
    EXPECT_FALSE(RKXCommon::isCloudSupportCountryCode("JP", {}));

    const auto noEula =
        parser.parseXMLFileAtPath(write("n.xml", "<countryInfo><country><code>JP</code></country>"
                                                 "</countryInfo>"));
    ASSERT_TRUE(noEula.has_value());
    // A missing eulaUrl is no parse failure; it shows only as an empty optional.
    EXPECT_FALSE(noEula->eulaUrl.has_value());
    const auto empty = parser.parseXMLFileAtPath(write("e.xml", "<countryInfo></countryInfo>"));
    // A root without countries also parses, so has_value() does not promise a non-empty list.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->countries.empty());

    // Each document must be rejected as a whole. The third one is cut off after a complete JP
    // record, and that record must not be returned as a partial result. The DOCTYPE case declares
    // an external entity pointing at a local file. Opening with WriteOnly truncates, so reusing
    // bad.xml leaves nothing over from the previous pass.
    for (const char* bad :
         {"<countryInfo><code>JP</code></countryInfo>", "<quvIndra><country/></quvIndra>",
          "<countryInfo><country><code>JP</code></country><country><code>D", "",
          "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><countryInfo>"
          "<country><code>&x;</code></country></countryInfo>",
          "<countryInfo></country></countryInfo>"})
        EXPECT_FALSE(parser.parseXMLFileAtPath(write("bad.xml", bad)).has_value()) << bad;
    EXPECT_FALSE(parser.parseXMLFileAtPath(dir.filePath("missing.xml")).has_value());
}

TEST_F(RKXCommonFiles, ServerDocumentTest) {
    RKXCommonXMLParser parser;
    EXPECT_TRUE(
        parser.isXMLFileCorrectAtPath(write("a.xml", "<?xml version=\"1.0\"?><quvIndra><x/></quvIndra>")));
    // The root element decides alone: this document breaks off inside its first child and still
    // passes, so true does not mean the XML is complete.
    EXPECT_TRUE(parser.isXMLFileCorrectAtPath(write("b.xml", "<quvIndra><broken")));
    EXPECT_FALSE(parser.isXMLFileCorrectAtPath(write("c.xml", "<other/>")));
    EXPECT_FALSE(parser.isXMLFileCorrectAtPath(write("d.xml", "")));
    EXPECT_FALSE(parser.isXMLFileCorrectAtPath(write("e.xml", "not xml")));
    EXPECT_FALSE(parser.isXMLFileCorrectAtPath(dir.filePath("none.xml")));
}

TEST_F(RKXCommonFiles, InstalledProductsAndVersions) {
    // Points the product and version lookups at the temporary directory, so they read the plists
    // written below and not those of the machine.
    qputenv("QV_SHARE_DIR", dir.path().toUtf8());
    QDir().mkpath(dir.filePath("Software"));
    EXPECT_EQ(RKXCommon::installStatusOfDazu(), -1);
    // The bundle directory must exist before the status is asked for; App and Path in the plist
    // together name it.
    QDir().mkpath(dir.filePath("apps/QuvindraDazuMain.app"));
    qv::plist::writePlist(dir.filePath("Software/com.korvath.quelt.quvindra.Zove.plist"),
                          QVariantMap{{"App", "QuvindraDazuMain.app"}, {"Path", dir.filePath("apps")}},
                          qv::plist::Format::Xml);
    EXPECT_EQ(RKXCommon::installStatusOfDazu(), 2);
    // With App blank, Path alone still names an existing directory, yet that must not count as
    // installed.
    qv::plist::writePlist(dir.filePath("Software/com.korvath.quelt.quvindra.Zove.plist"),
                          QVariantMap{{"App", ""}, {"Path", dir.filePath("apps")}}, qv::plist::Format::Xml);
    EXPECT_EQ(RKXCommon::installStatusOfDazu(), -1);
    qv::plist::writePlist(dir.filePath("Software/x.version.plist"), QVariantMap{{"Version", "2.3.10.0512"}},
                          qv::plist::Format::Xml);
    // The version comes back as text, so the leading zero in 0512 survives.
    EXPECT_EQ(RKXCommon::getLocalVersionInfo("x"), "2.3.10.0512");
    EXPECT_EQ(RKXCommon::getLocalVersionInfo("y"), QString());
    // The environment belongs to the whole process, so the variable is removed before other tests
    // run.
    qunsetenv("QV_SHARE_DIR");
}

TEST(RKXCommonDigests, HexAndRandom) {
    EXPECT_EQ(RKXCommon::setValueToMD5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(RKXCommon::setValueToSHA256String("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    for (int i = 0; i < 50; ++i) {
        const int n = RKXCommon::getEightLengthRandNumber();
        // The bounds guarantee exactly eight digits with no leading zero.
        EXPECT_GE(n, 10000000);
        EXPECT_LE(n, 99999999);
    }
}

} // namespace
