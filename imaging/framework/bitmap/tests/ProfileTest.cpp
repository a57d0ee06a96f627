/*
 * Checks two families of settings readers with the same function names, plus path and unit
 * helpers. The flatfile readers open the file the caller names and ignore the section; the
 * settingsfile readers ignore the file name and look a key up within a section of one fixed plist.
 * The tests write these plists themselves and then read them back. The program path and the
 * settings file are shared by the whole process, so the order of writes and reads within a test
 * matters.
 */
#include "qv/bitmap/Profile.h"

#include "qv/Paths.h"
#include "qv/plist/Plist.h"
#include "qv/testing/TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace qv::profile;

namespace {
// The fatal assertion needs a void function and leaves only this helper, so a caller carries on
// after a failed write.
void writePlist(const fs::path& p, const qv::plist::Value& v) {
    fs::create_directories(p.parent_path());
    ASSERT_TRUE(qv::plist::writeFile(p.string(), v, qv::plist::Format::Xml));
}
} // namespace

TEST(BitmapLabelProfile, FlatProfileReads) {
    const fs::path dir = fs::path(qv::testing::makeTempDir("flat")) / "with space";
    qv::plist::Value root;
    root.set("N", "42");
    root.set("ABC", "abc");
    root.set("EMPTY", "");
    root.set("LONG", "0123456789");
    root.set("NUM", 7); // not a string
    root.set("BIG", "99999999999");
    writePlist(dir / "dodidoC.ini", root);
    const std::string path = (dir / "dodidoC.ini").string();
    std::string escaped = path;
    // The folder name guarantees a space to find. The readers must turn %20 back into it, or they
    // would miss the file and return the default.
    escaped.replace(escaped.find(' '), 1, "%20");

    // Text without leading digits reads as 0, while an empty, missing or non-string value gives
    // the default -3. A number too large for 32 bits is clamped.
    struct Case {
        const char* key;
        int32_t want;
    } ints[] = {{"N", 42}, {"ABC", 0}, {"EMPTY", -3}, {"MISSING", -3}, {"NUM", -3}, {"BIG", INT32_MAX}};
    for (const Case& c : ints) {
        EXPECT_EQ(flatfile::GetPrivateProfileInt("ANY", c.key, -3, path.c_str()), c.want) << c.key;
        EXPECT_EQ(flatfile::GetPrivateProfileInt("ANY", c.key, -3, escaped.c_str()), c.want) << c.key;
    }
    EXPECT_EQ(flatfile::GetPrivateProfileInt("S", "N", 5, (path + ".nope").c_str()), 5);
    EXPECT_EQ(flatfile::GetPrivateProfileInt("S", nullptr, 5, path.c_str()), 5);

    // Room for seven characters and the terminating null.
    char buf[8];
    EXPECT_EQ(flatfile::GetPrivateProfileString("S", "ABC", "dflt", buf, sizeof buf, path.c_str()), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(flatfile::GetPrivateProfileString("S", "LONG", "dflt", buf, sizeof buf, path.c_str()), 4u);
    EXPECT_STREQ(buf, "dflt"); // too long for the buffer: the default
    // An empty value counts as missing, so the length returned is that of the default.
    EXPECT_EQ(flatfile::GetPrivateProfileString("S", "EMPTY", "dflt", buf, sizeof buf, path.c_str()), 4u);
    // An overlong default is cut to fit, unlike an overlong value, which is replaced by the
    // default.
    EXPECT_EQ(
        flatfile::GetPrivateProfileString("S", "MISSING", "toolongdefault", buf, sizeof buf, path.c_str()),
        7u);
    EXPECT_STREQ(buf, "toolong");
    // A null default gives 0 even though the key exists.
    EXPECT_EQ(flatfile::GetPrivateProfileString("S", "ABC", nullptr, buf, sizeof buf, path.c_str()), 0u);

    std::string value;
    EXPECT_EQ(flatfile::GetDataFromXMLFile(value, path, "N"), 0);
    EXPECT_EQ(value, "42");
    EXPECT_EQ(flatfile::GetDataFromXMLFile(value, path, "EMPTY"), -50);

    // The engine's own profile beside the program.
    setAppPathForTesting(dir / "program");
    // Only the folder of the program path matters; no file called program is created there.
    ASSERT_EQ(myPrivateProfilePath(), 0);
    EXPECT_EQ(iniflpt(), dir / "dodidoC.ini");
    EXPECT_EQ(flatfile::myGetPrivateProfileInt("DBGOPT", "N", 5), 42);
    std::string name = "Dicpath.prf";
    my_mkflpt(name);
    EXPECT_EQ(name, (dir / "Dicpath.prf").string());
    // Names that already contain a folder or drive are left alone.
    for (std::string keep : {"sub/Dicpath.prf", "C:\\dic\\x.prf"}) {
        const std::string before = keep;
        my_mkflpt(keep);
        EXPECT_EQ(keep, before);
    }
    fs::path joined;
    // The last argument is the number of characters taken from the name.
    ASSERT_EQ(my_mkflptEx(joined, "abcdef", 3), 0);
    EXPECT_EQ(joined, dir / "abc");
    // Clears the override so that it does not carry over into later tests.
    setAppPathForTesting({});
}

TEST(BitmapLabelProfile, SettingsFileReads) {
    const fs::path settings = settingsfile::settingsPath();
    EXPECT_EQ(settings.parent_path(), fs::path(qv::paths::preferencesDir()));
    char buf[16];
    // No file: the defaults.
    EXPECT_EQ(settingsfile::GetPrivateProfileInt("CONF", "A", 9, "x.ini"), 9);
    // These readers return a status, 0 or -1, where the flatfile ones return a length.
    EXPECT_EQ(settingsfile::GetPrivateProfileString("CONF", "S", "d", buf, sizeof buf, "x.ini"), -1);
    EXPECT_STREQ(buf, "d");

    qv::plist::Value conf;
    conf.set("STR", "12abc");
    conf.set("NUM", 300);
    conf.set("REAL", 2.9);
    conf.set("NAME", "hello");
    conf.set("FLAG", true);
    qv::plist::Value root;
    root.set("CONF", conf);
    root.set("FLAT", "not a section");
    writePlist(settings, root);

    // Strings give their leading digits, reals lose their fraction and true reads as 1. An unknown
    // section, or a top-level entry that is not a dictionary, gives the default.
    struct Case {
        const char *section, *key;
        int32_t want;
    } cases[] = {{"CONF", "STR", 12}, {"CONF", "NUM", 300}, {"CONF", "REAL", 2}, {"CONF", "FLAG", 1},
                 {"CONF", "NAME", 0}, {"CONF", "NONE", -1}, {"LOG", "NUM", -1},  {"FLAT", "NUM", -1}};
    for (const Case& c : cases) {
        // Whatever file name the caller gives, DODIDO.plist is read.
        EXPECT_EQ(settingsfile::GetPrivateProfileInt(c.section, c.key, -1, "a.ini"), c.want) << c.key;
        EXPECT_EQ(settingsfile::GetPrivateProfileInt(c.section, c.key, -1, "other.ini"), c.want) << c.key;
    }
    EXPECT_EQ(settingsfile::GetPrivateProfileString("CONF", "NAME", "d", buf, sizeof buf, nullptr), 0);
    EXPECT_STREQ(buf, "hello");
    // A value too long for the buffer is cut and still counts as success, whereas the flatfile
    // reader would return the default.
    EXPECT_EQ(settingsfile::GetPrivateProfileString("CONF", "NAME", "d", buf, 3, nullptr), 0);
    EXPECT_STREQ(buf, "he");
    // A number is not converted to text, although the integer reader accepts it.
    EXPECT_EQ(settingsfile::GetPrivateProfileString("CONF", "NUM", "d", buf, sizeof buf, nullptr), -1);
    EXPECT_STREQ(buf, "d");

    // A change shows at the next read; a corrupt file gives the defaults.
    conf.set("NUM", 301);
    root.set("CONF", conf);
    writePlist(settings, root);
    EXPECT_EQ(settingsfile::GetPrivateProfileInt("CONF", "NUM", -1, nullptr), 301);
    // The temporary stream closes at the end of this statement, so the text broken off inside a
    // tag is on disk before the next read.
    std::ofstream(settings) << "<?xml version=\"1.0\"?><plist><dict><key>CONF</key><dict><key>NUM</key><int";
    EXPECT_EQ(settingsfile::GetPrivateProfileInt("CONF", "NUM", -1, nullptr), -1);
    EXPECT_EQ(settingsfile::GetPrivateProfileString("CONF", "NAME", "d", buf, sizeof buf, nullptr), -1);
}

TEST(BitmapLabelProfile, WindowsPathsMoveBelowTheLogFolder) {
    const fs::path logs = qv::paths::logsDir();
    // A drive letter or a backslash marks a path to be moved. The drive and any ".." parts are
    // dropped rather than resolved, so the second case keeps IPLog.
    struct Case {
        const char* in;
        fs::path want;
    } cases[] = {{"C:\\IPLog\\INPUT_IMAGE.bmp", logs / "IPLog" / "INPUT_IMAGE.bmp"},
                 {"IPLog\\..\\..\\x.txt", logs / "IPLog" / "x.txt"},
                 {"d:/a/b.bmp", logs / "a" / "b.bmp"},
                 {"/tmp/plain.bmp", "/tmp/plain.bmp"},
                 {"relative/name.bmp", "relative/name.bmp"}};
    for (const Case& c : cases)
        EXPECT_EQ(legacyPath(c.in), c.want) << c.in;
}

TEST(BitmapLabelProfile, UnitsAndPaths) {
    // 11811 dots per metre times 0.0254 is 299.9994, so the result must be rounded; truncation
    // would give 299.
    EXPECT_EQ(GetDPI(11811), 300u);
    EXPECT_EQ(GetDPI(7874), 200u);
    EXPECT_EQ(GetDPM(300), 11811u);
    EXPECT_EQ(accuracy(2.5f), 3);
    EXPECT_EQ(accuracy(2.4f), 2);
    fs::path home;
    ASSERT_EQ(GetDazuPath(home), 0);
    EXPECT_EQ(home, fs::path(qv::paths::homeDir()));
    // The trailing slash counts: path comparison sees an extra empty element after Pictures.
    EXPECT_EQ(getDefaultPath(), home / "Pictures/");
    const fs::path f = fs::path(qv::testing::makeTempDir("exists")) / "f";
    EXPECT_FALSE(FileExists(f));
    std::ofstream(f) << "x";
    EXPECT_TRUE(FileExists(f));
}
