// The folder plug-in's name, history and address rules.
#include "sendto/folder/STFNameRules.h"
#include "sendto/folder/STFPhotoDate.h"

#include <gtest/gtest.h>

#include <QVariantList>

using namespace qv::sendto::folder;

// Names of 64 and 65 characters bracket the length limit of registered mode. Only the first line
// is measured: 64 characters plus a long second line still pass, while a name that begins with a
// line break counts as empty. A dot is refused at the start but accepted inside, as in
// "report.final".
TEST(FolderNames, CheckInBothModes) {
    const QString n64(64, u'n');
    const QString n65(65, u'n');
    const struct {
        QString name;
        bool registered;
        NameCheck expected;
    } cases[] = {
        {n64, true, kNameOK},
        {n65, true, kNameTooLong},
        {n65, false, kNameOK}, // no limit here outside registered mode
        {n64 + QStringLiteral("\nsecond line that is long"), true, kNameOK},
        {QString(), true, kNameEmpty},
        {QStringLiteral("\nonly a second line"), true, kNameEmpty},
        {QStringLiteral("report.final"), true, kNameOK},
        {QStringLiteral(".hidden"), true, kNameCannotBeUsed},
        {QStringLiteral(".hidden"), false, kNameCannotBeUsed},
        {QStringLiteral("a/b"), true, kNameCannotBeUsed},
        {QStringLiteral("a:b"), false, kNameCannotBeUsed},
        {QStringLiteral("Überweisung 2024"), true, kNameOK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkFileName(c.name, c.registered), c.expected)
            << c.name.toStdString() << " registered " << c.registered;
}

TEST(FolderNames, TwoLinesKeepTheFirst) {
    EXPECT_EQ(firstLine(QStringLiteral("Invoice\nMarch")), QStringLiteral("Invoice"));
    // The carriage return must go as well, otherwise the name would keep an invisible last
    // character.
    EXPECT_EQ(firstLine(QStringLiteral("Invoice\r\nMarch")), QStringLiteral("Invoice"));
    EXPECT_EQ(firstLine(QStringLiteral("One line")), QStringLiteral("One line"));
}

TEST(FolderHistory, FrontTenAtMostEachOnce) {
    QVariantMap settings;
    for (int i = 1; i <= 10; ++i)
        addObjectByArrayKey(&settings, QStringLiteral("n%1").arg(i), QStringLiteral("STFLocalFolderHistory"));
    // New entries go in at the front, so the ten calls leave n10, n9 and so on down to n1.
    QVariantList list = settings.value(QStringLiteral("STFLocalFolderHistory")).toList();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.first().toString(), QStringLiteral("n10"));

    // An existing entry moves to the front and nothing is dropped.
    addObjectByArrayKey(&settings, QStringLiteral("n3"), QStringLiteral("STFLocalFolderHistory"));
    // The list is fetched again after each call because toList gave a copy. The order is now n3,
    // n10 to n4, n2, n1, so n1 is still last and the next to drop.
    list = settings.value(QStringLiteral("STFLocalFolderHistory")).toList();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.first().toString(), QStringLiteral("n3"));
    EXPECT_EQ(list.count(QVariant(QStringLiteral("n3"))), 1);
    EXPECT_EQ(list.last().toString(), QStringLiteral("n1"));

    // An eleventh drops the oldest.
    addObjectByArrayKey(&settings, QStringLiteral("n11"), QStringLiteral("STFLocalFolderHistory"));
    list = settings.value(QStringLiteral("STFLocalFolderHistory")).toList();
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.first().toString(), QStringLiteral("n11"));
    EXPECT_FALSE(list.contains(QVariant(QStringLiteral("n1"))));
}

// Typed names: a case-only change and a suggested title are not new entries.
TEST(FolderHistory, TypedNamesRecorded) {
    const QVariantMap exported{
        {"CONTENT1", QVariantMap{{"Title", "Scan 1"}}},
        {"CONTENT2", QVariantMap{{"Title", "Scan 2"}, {"Title1", "Receipt"}}},
        {"CONTENT3", QVariantMap{{"Title", "Scan 3"}}},
    };
    // "SCAN 1" differs from the exported title only in case, and "receipt" matches Title1 of the
    // same document in the same way, so neither is recorded. "Contract" matches no title of its
    // document and goes to the front of the history.
    const QVariantMap edited{
        {"CONTENT1", QVariantMap{{"Title", "SCAN 1"}}},
        {"CONTENT2", QVariantMap{{"Title", "receipt"}}},
        {"CONTENT3", QVariantMap{{"Title", "Contract"}}},
    };
    // Within the history, case does count: the old "contract" stays beside the new "Contract". The
    // key must be spelled exactly as here, since the list is read and written under it.
    QVariantMap settings{{"STFFlieNameHistory", QVariantList{"contract", "Older"}}};
    setFileNameHistory(&settings, edited, exported, {"CONTENT1", "CONTENT2", "CONTENT3"});
    EXPECT_EQ(settings.value("STFFlieNameHistory").toStringList(),
              (QStringList{"Contract", "contract", "Older"}));
}

// Letter case and surrounding blanks do not matter, but the scheme must be smb and a server must
// follow it.
TEST(FolderNetwork, ServerAddressCheck) {
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {{"smb://server/share", true},
                 {"   SMB://Server/Share ", true},
                 {"smb://", false},
                 {"afp://server/share", false},
                 {"dav://server/", false},
                 {"ftp://server", false},
                 {"server/share", false},
                 {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isAcceptedServerAddress(QString::fromUtf8(c.address)), c.accepted) << c.address;
}

TEST(FolderPhotoDates, TypedDates) {
    const QDate march15(2025, 3, 15);
    const QDate jan30(2025, 1, 30);
    // Missing parts come from today: "2024" with 15 March 2025 gives 20240315. A completed day
    // that the month lacks becomes the 1st, so 2023/2 with the 30th gives 20230201, but a typed
    // day is not replaced: 2023/2/29 is ignored. Blank input asks for removal, unlike unreadable
    // input.
    const struct {
        const char* typed;
        QDate today;
        TypedPhotoDate::Action action;
        const char* stored;
    } cases[] = {
        {"2024", march15, TypedPhotoDate::Set, "20240315"},
        {"2024/", march15, TypedPhotoDate::Set, "20240315"},
        {"2024/2", march15, TypedPhotoDate::Set, "20240215"},
        {" 202402 \n", march15, TypedPhotoDate::Set, "20240215"},
        {"2024/2/29", march15, TypedPhotoDate::Set, "20240229"},
        {"20240230", march15, TypedPhotoDate::Ignore, ""}, // a whole date that does not exist
        {"2023/2/29", march15, TypedPhotoDate::Ignore, ""},
        {"2023/2/", jan30, TypedPhotoDate::Set, "20230201"}, // completed day not valid: the 1st
        {"99999", march15, TypedPhotoDate::Set, "99990102"}, // later than the last day allowed
        {"202402011", march15, TypedPhotoDate::Ignore, ""},  // nine digits
        {"2024/13", march15, TypedPhotoDate::Ignore, ""},
        {"24/x", march15, TypedPhotoDate::Ignore, ""},
        {"abcd", march15, TypedPhotoDate::Ignore, ""},
        {"  ", march15, TypedPhotoDate::Remove, ""},
    };
    for (const auto& c : cases) {
        const TypedPhotoDate read = readTypedPhotoDate(QString::fromUtf8(c.typed), c.today);
        EXPECT_EQ(read.action, c.action) << c.typed;
        // Ignore and Remove both carry an empty date, so only the action tells them apart.
        EXPECT_EQ(read.photoDate, QString::fromLatin1(c.stored)) << c.typed;
    }
}

TEST(FolderPhotoDates, TheApplyToAllPickerStartsAtTheMostFrequentDate) {
    const QDate today(2025, 3, 15);
    const QDateTime scanned(QDate(2024, 7, 9), QTime(10, 0));
    const QDateTime leapScan(QDate(2024, 2, 29), QTime(10, 0));
    // The most frequent date wins, and a tie goes to the one that reached the count first. Without
    // a usable date the start is 1990 with the month and day of the scan, or of today when the
    // scan time is invalid. A stored "2024" is not completed the way a typed one is; it does not
    // count.
    const struct {
        QStringList dates;
        QDateTime scan;
        QDate start;
    } cases[] = {
        {{"20240101", "20240202", "20240202"}, scanned, QDate(2024, 2, 2)}, // A, B, B: B
        {{"20240101", "20240202"}, scanned, QDate(2024, 1, 1)},             // a tie: the first
        // B, A, A, B: A reached two first, and B's second does not exceed it
        {{"20240202", "20240101", "20240101", "20240202"}, scanned, QDate(2024, 1, 1)},
        {{"", ""}, scanned, QDate(1990, 7, 9)}, // no dates: 1990 with the scan's month and day
        {{}, QDateTime(), QDate(1990, 3, 15)},  // no scan date: today's month and day
        {{""}, leapScan, QDate(1990, 2, 1)},    // 1990/02/29 is no date: the 1st
        {{"2024"}, scanned, QDate(1990, 7, 9)}, // a stored value that is no date
    };
    for (const auto& c : cases)
        EXPECT_EQ(initialPickerDate(c.dates, c.scan, today), c.start) << c.dates.join(u',').toStdString();
}
