// The INI reader and the prototype mode's result file.
#include "wifitool/INIParser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class INIParserTest : public ::testing::Test {
protected:
    // The counter gives each call a new file name (f0.ini, f1.ini), so cases don't overwrite each
    // other. The file is closed when f goes out of scope, before the caller parses it.
    QString write(const QByteArray& text) {
        const QString path = m_dir.filePath(QStringLiteral("f%1.ini").arg(m_n++));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QTemporaryDir m_dir;
    int m_n = 0;
};

TEST_F(INIParserTest, ParseResults) {
    // The numbers are the parser's result codes: 0 kRead, 1 kNoEquals, 3 kNoBracket, 4 kNoSection.
    // In the last two rows a blank line ends the reading, so the bad line behind it goes
    // unnoticed.
    struct Case {
        QByteArray text;
        int32_t result;
    } const cases[] = {
        {"; comment\n[RetVal]\nA=1\n", 4},
        {"[RetVal\nA=1\n", 3},
        {"[S]\nno equals\n", 1},
        {"[S]\n; comment\nA=1\n", 0},
        {"A=1\n", 4},
        {"", 0},
        {"[S]\nA=1\n\nnot parsed\n", 0},
        {"  \n[S]\nno equals\n", 0},
    };
    for (const Case& c : cases) {
        INIParser p;
        EXPECT_EQ(p.parse(write(c.text).toLocal8Bit().constData()), c.result) << c.text.constData();
    }
    INIParser missing;
    // 2 is kCannotOpen.
    EXPECT_EQ(missing.parse(m_dir.filePath("none.ini").toLocal8Bit().constData()), 2);
}

TEST_F(INIParserTest, LookupsTable) {
    INIParser p;
    // The text mixes spaces around keys and values, numbers with trailing letters, an overflow, a
    // repeated section and an assignment behind a blank line; the checks below take them in turn.
    ASSERT_EQ(p.parse(write("[S]\nold=1\n[RetVal]\nA = 1\nB=2 \n  C   =  x  y  \nI1=12abc\nI2= -7\nI3=abc\n"
                            "I4=99999999999\nB1=0\nB2=yes\nB3=No\nB4=false\nB5=True\nE=\n[S]\nnew=2\n\nZ=9\n")
                          .toLocal8Bit()
                          .constData()),
              0);
    EXPECT_EQ(p.getInt("A", "RetVal"), 1);
    // Only the outer spaces go; the two inside the value stay.
    EXPECT_EQ(p.get("C", "RetVal").value_or("?"), "x  y");
    EXPECT_EQ(p.getInt("I1", "RetVal"), 12);
    EXPECT_EQ(p.getInt("I2", "RetVal"), -7);
    EXPECT_EQ(p.getInt("I3", "RetVal"), 0);
    EXPECT_EQ(p.getInt("I4", "RetVal"), INT32_MAX);
    EXPECT_EQ(p.getInt("missing", "RetVal"), 0);
    // B1 shows that a digit counts as true even when it is 0, and "none" is a key the file lacks.
    const struct {
        const char* key;
        bool value;
    } bools[] = {{"B1", true}, {"B2", true}, {"B3", false},  {"B4", false},
                 {"B5", true}, {"E", false}, {"none", false}};
    for (const auto& b : bools)
        EXPECT_EQ(p.getBool(b.key, "RetVal"), b.value) << b.key;
    EXPECT_TRUE(p.exists("E", "RetVal"));
    // The "?" fallback tells a key with an empty value from a missing key, which getInt and
    // getBool don't distinguish.
    EXPECT_EQ(p.get("E", "RetVal").value_or("?"), "");
    // The second [S] replaced the first; reading stopped at the empty line.
    EXPECT_FALSE(p.exists("old", "S"));
    EXPECT_EQ(p.getInt("new", "S"), 2);
    EXPECT_EQ(p.getInt("Z", "S"), 0);
    // Section names are matched with their case, so "retval" does not find "RetVal".
    EXPECT_EQ(p.getSection("retval"), nullptr);
    EXPECT_FALSE(p.exists("A", "retval"));
}

TEST_F(INIParserTest, ResultFileOfThePrototypeMode) {
    const QString cwd = QDir::currentPath();
    // The function under test opens a bare file name, so the process has to stand in the temporary
    // directory before the file is written or read.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    EXPECT_EQ(demoGetResultCodeWithKey("LockScanner"), 0); // no file
    QFile f("QueltQvWifiToolQCApi.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[RetVal]\nLockScanner=7\nGetScannerInfo=90\n");
    // Closing writes out the buffered bytes, which the parser then reads through a file handle of
    // its own.
    f.close();
    EXPECT_EQ(demoGetResultCodeWithKey("LockScanner"), 7);
    EXPECT_EQ(demoGetResultCodeWithKey("GetScannerInfo"), 90);
    // The file parses, but a key it lacks gives 0 too.
    EXPECT_EQ(demoGetResultCodeWithKey("GetApList"), 0);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("LockScanner=7\n"); // no section: a parse failure counts as success
    f.close();
    EXPECT_EQ(demoGetResultCodeWithKey("LockScanner"), 0);
    // Put back before the fixture removes the temporary directory, so later tests don't start from
    // a directory that is gone.
    QDir::setCurrent(cwd);
}

} // namespace
