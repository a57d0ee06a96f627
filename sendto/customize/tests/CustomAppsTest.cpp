// The custom-application list's numbering, normalising and limits, and the text formatter.
#include "CustomApps.h"

#include "qv/defaults/Defaults.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qv::customize;

namespace {

// An entry as the stored list holds it; the default location is a program that passes the location
// check.
QVariantMap app(int command, const QString& location = "/bin/true") {
    return {{"Application Command", command},
            {"Application Name", "n"},
            {"Application Location", location},
            {"Support Format", 0}};
}

TEST(CustomApps, CommandNumbers) {
    // The stored list takes part in the numbering, so it is emptied first; otherwise the first
    // number need not be 100.
    ASSERT_EQ(writeCustomR10u10({}), 0);
    QVariantList list;
    ASSERT_EQ(setAppListArray(1, "a", "/bin/true", "", 0, list), 0);
    EXPECT_EQ(list.at(0).toMap().value("Application Command").toInt(), 100);
    // After 105 the next free number above it; after 199 numbering restarts at 100 and skips
    // numbers in use, also those of the stored list.
    list = {app(105)};
    // The first argument counts from 1: position 2 in a list of one entry appends, while position
    // 1 below edits the entry at index 0.
    ASSERT_EQ(setAppListArray(2, "b", "/bin/true", "", 0, list), 0);
    EXPECT_EQ(list.at(1).toMap().value("Application Command").toInt(), 106);
    ASSERT_EQ(writeCustomR10u10({app(101)}), 0);
    list = {app(100), app(199)};
    // 199 is in use, so the search starts again at 100. That is taken in this list and 101 in the
    // stored one, which leaves 102.
    ASSERT_EQ(setAppListArray(3, "c", "/bin/true", "", 0, list), 0);
    EXPECT_EQ(list.at(2).toMap().value("Application Command").toInt(), 102);
    // Editing keeps the number; numbers outside 1 to 10 are refused.
    ASSERT_EQ(setAppListArray(1, "renamed", "/bin/true", "", 1, list), 0);
    EXPECT_EQ(list.at(0).toMap().value("Application Command").toInt(), 100);
    EXPECT_EQ(list.at(0).toMap().value("Application Name").toString(), "renamed");
    EXPECT_EQ(setAppListArray(11, "x", "/bin/true", "", 0, list), kOutOfRange);
    EXPECT_EQ(setAppListArray(0, "x", "/bin/true", "", 0, list), kOutOfRange);
    // Deleting counts from 0, unlike setting: with three entries index 3 is past the end and gives
    // -4, while index 0 removes the first and leaves two.
    EXPECT_EQ(DeleteAppListItem(3, list), -4);
    EXPECT_EQ(DeleteAppListItem(0, list), 0);
    EXPECT_EQ(list.size(), 2);
}

TEST(CustomApps, NormalisingStoredEntries) {
    QVariantList list{QVariantMap{{"Application Name", "no command"}, {"Application Location", "/bin/true"}},
                      QVariantMap{{"Application Command", 103},
                                  {"Application Name", "  "},
                                  {"Application Location", " /bin/true "},
                                  {"Extra", 1}},
                      QVariantMap{{"Application Command", 104}, {"Application Name", "no place"}}};
    // The first entry lacks a command and the third a location, so both are dropped. The second
    // stays, with its blank name replaced, its location trimmed and an empty description added.
    ASSERT_EQ(setPlistWithOldplist(list), 0);
    ASSERT_EQ(list.size(), 1);
    const QVariantMap entry = list.at(0).toMap();
    EXPECT_EQ(entry.value("Application Name").toString(), "NewApplicationName");
    EXPECT_EQ(entry.value("Application Location").toString(), "/bin/true");
    EXPECT_EQ(entry.value("Application Description").toString(), "");
    EXPECT_EQ(entry.size(), 5);
    // A location is a path of an executable or a desktop entry, never a command line.
    EXPECT_TRUE(isValidAppLocation("/bin/true"));
    EXPECT_FALSE(isValidAppLocation("/bin/true --flag"));
    EXPECT_FALSE(isValidAppLocation("true"));
    const QString plain = QString::fromStdString(qv::testing::makeTempDir("plain")) + "/notes.txt";
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The file exists and its path is absolute, but it was created without the right to execute,
    // so it is refused.
    EXPECT_FALSE(isValidAppLocation(plain));
}

TEST(CustomApps, FormatterPasteAndBeep) {
    // QApplication keeps references to these arguments, so they are static and live as long as it
    // does.
    static int argc = 1;
    static char name[] = "formatter";
    static char* argv[] = {name, nullptr};
    if (!qv::testing::VirtualDisplay::shared().ok() && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* application = qApp ? nullptr : new QApplication(argc, argv);
    Q_UNUSED(application);
    // The maximum is 8 characters. "abc" leaves room for 5, so "defghij" is cut after "h". A paste
    // that loses characters beeps once, however many it loses: the last case drops three.
    struct Case {
        const char* name;
        QString before;
        QString pasted;
        QString after;
        int beeps;
    } cases[] = {
        {"fits", "abc", "de", "abcde", 0},
        {"cut at the maximum", "abc", "defghij", "abcdefgh", 1},
        {"field already full", "abcdefgh", "x", "abcdefgh", 1},
        {"line break and control characters", "ab", QString("c\nd\x01") + QChar(0x2028), "abcd", 1},
    };
    for (const Case& c : cases) {
        // A new field and formatter for each case start the beep count at 0.
        QLineEdit field;
        auto* formatter = new CustomTextFormatter(8, &field);
        field.setValidator(formatter);
        field.setText(c.before);
        // The cursor goes to the end with nothing selected, so that the paste appends and replaces
        // nothing.
        field.end(false);
        QApplication::clipboard()->setText(c.pasted);
        field.paste();
        EXPECT_EQ(field.text(), c.after) << c.name;
        EXPECT_EQ(formatter->beeps(), c.beeps) << c.name;
    }
}

} // namespace
