// The expense service's user sheet on a private X server, worked with the pointer: its rows and
// their order, the chosen user through sorting, the OK rule, the replies of the opener, and how it
// ends.

#include "qv/cloud/dialogs/QVMCConcurControl.h"

#include "dazu/common/UI/QVButtons.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/ProgramBounds.h"
#include "qv/testing/TestEnv.h"
#include "qv/testing/WidgetApp.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

namespace d = qv::cloud::dialogs;

namespace {

// A null id leaves "child_id" out of the map instead of storing an empty string. That makes the
// user who can be chosen but not set, as Cy is below.
QVariantMap user(const char* id, const char* name, const char* mail) {
    QVariantMap m{{"child_title", name}, {"child_path", mail}};
    if (id) m.insert("child_id", id);
    return m;
}

// Bea stands before Al here, so a table that reads Al, Bea, Cy has sorted the rows itself, and
// "u2" moves from index 0 to row 1. The addresses sort the same way as the names, which keeps Bea
// in the middle, at row 1, by either column and in either direction.
const QVariantList kUsers{user("u2", "Bea", "bea@example.test"), user("u1", "Al", "al@example.test"),
                          user(nullptr, "Cy", "cy@example.test")};

class ConcurSheet : public ::testing::Test {
protected:
    // Returning early without a display does not skip the tests, so SetUp has to ask again for
    // each test. The application is made once for the whole suite, since Qt allows one per
    // process.
    static void SetUpTestSuite() {
        if (!qv::testing::VirtualDisplay::shared().ok()) return;
        qv::testing::testApp("qvcloud_dialogs_concur_tests");
    }
    // GTEST_SKIP leaves SetUp at once, and the test body does not run, so no test meets the null
    // sheet.
    void SetUp() override {
        if (!qv::testing::VirtualDisplay::shared().ok())
            GTEST_SKIP() << qv::testing::VirtualDisplay::shared().error().toStdString();
        parent = std::make_unique<QWidget>();
        parent->resize(700, 500);
        parent->show();
        // Clicks need a window that is really on the screen. If it never appears, the fatal
        // failure here also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
        sheet = new d::QVMCConcurControl(parent.get());
        // Codes are appended rather than overwritten, so comparing the whole list checks how many
        // times the sheet ended as well as with which code.
        sheet->setModalDelegate(parent.get(), [this](QWidget*, int code, const QString&) { ends << code; });
    }
    // Reads the cells from the top row down, as the table holds them after sorting. Every cell of
    // the column needs an item, since its text is read without a check.
    QStringList column(int n) const {
        QStringList out;
        for (int row = 0; row < sheet->tableView->rowCount(); ++row)
            out << sheet->tableView->item(row, n)->text();
        return out;
    }
    // visualItemRect answers in viewport coordinates, so the click goes to the viewport and not to
    // the table, whose origin differs by the header and frame.
    void clickRow(int row) {
        const QRect cell = sheet->tableView->visualItemRect(sheet->tableView->item(row, 0));
        QTest::mouseClick(sheet->tableView->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // The middle of the section is clicked because a press near its edge would start a resize
    // instead of a sort.
    void clickHeader(int column) {
        QHeaderView* header = sheet->tableView->horizontalHeader();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    std::unique_ptr<QWidget> parent;
    d::QVMCConcurControl* sheet = nullptr;
    QList<int> ends;
};

TEST_F(ConcurSheet, SortsDescendingThenAscendingAndKeepsTheChosenUser) {
    // Stays empty until the callback runs, so a callback that was not called is told apart from
    // one that got an empty row.
    std::optional<QVariantMap> chosen;
    sheet->showConcurWindow(QString("u2"), kUsers, parent.get(),
                            [&](const QVariantMap& row) { chosen = row; });
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(column(0), (QStringList{"Al", "Bea", "Cy"})) << "by name, ascending";
    EXPECT_EQ(sheet->selectedRows(), QList<int>{1}) << "the delegator is chosen";
    EXPECT_EQ(sheet->demoString->text(), "Chosen user: Bea");
    EXPECT_TRUE(sheet->btnOK->isEnabled());

    clickHeader(1);
    EXPECT_EQ(column(1), (QStringList{"cy@example.test", "bea@example.test", "al@example.test"}))
        << "the first click sorts descending";
    EXPECT_EQ(sheet->tableView->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(sheet->selectedRows(), QList<int>{1}) << "Bea again, found by her address";
    // The direction belongs to the table and not to a column: the click on header 1 made it
    // descending, and this one on header 0 turns it back to ascending.
    clickHeader(0);
    EXPECT_EQ(column(0), (QStringList{"Al", "Bea", "Cy"})) << "the next click, on either header, ascending";
    EXPECT_EQ(sheet->tableView->horizontalHeader()->sortIndicatorSection(), 0);
    EXPECT_EQ(sheet->selectedRows(), QList<int>{1});

    // A user without an identifier can be chosen but not set.
    clickRow(2);
    EXPECT_EQ(sheet->demoString->text(), "Chosen user: Cy");
    EXPECT_FALSE(sheet->btnOK->isEnabled());
    // An empty selection keeps the chosen user and disables OK.
    sheet->tableView->clearSelection();
    EXPECT_EQ(sheet->demoString->text(), "Chosen user: Cy");
    EXPECT_FALSE(sheet->btnOK->isEnabled());

    // Al has an identifier, so OK comes back. A disabled button would ignore the click below.
    clickRow(0);
    ASSERT_TRUE(sheet->btnOK->isEnabled());
    QTest::mouseClick(sheet->btnOK, Qt::LeftButton);
    ASSERT_TRUE(chosen);
    // The callback gets the row under other keys than it came in: "child_id" becomes "ConcurID",
    // "child_title" "ConcurName" and "child_path" "ConcurMail".
    EXPECT_EQ(*chosen,
              (QVariantMap{{"ConcurID", "u1"}, {"ConcurName", "Al"}, {"ConcurMail", "al@example.test"}}));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(ends, QList<int>{1000});
    // OK hides the sheet but leaves it processing. That state lasts until a reply of the opener
    // comes, as the last test shows.
    EXPECT_TRUE(sheet->isSettingProcess());
}

TEST_F(ConcurSheet, EmptyListsUnknownDelegatorsBusyParentsAndTheEndButton) {
    sheet->showConcurWindow(std::nullopt, QVariantList{}, parent.get(), nullptr);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->tableView->rowCount(), 0);
    EXPECT_FALSE(sheet->btnOK->isEnabled());
    EXPECT_TRUE(sheet->btnEnd->isEnabled());
    // A second sheet on the same window is not shown.
    auto* second = new d::QVMCConcurControl(parent.get());
    // This has to happen while the first sheet is still open, since that is what makes the window
    // busy.
    second->showConcurWindow(std::nullopt, kUsers, parent.get(), nullptr);
    EXPECT_FALSE(second->isVisible());
    QTest::mouseClick(sheet->btnEnd, Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    // The end button gives the same code as OK, 1000, so the code alone does not tell an opener
    // which one was used. The callback does.
    EXPECT_EQ(ends, QList<int>{1000});

    // A delegator that is none of the users: nothing chosen, the explanation in the line.
    sheet->showConcurWindow(QString("gone"), kUsers, parent.get(), nullptr);
    // The same sheet is opened again after it ended, now with rows, and nothing is left selected
    // from before.
    EXPECT_TRUE(sheet->selectedRows().isEmpty());
    EXPECT_FALSE(sheet->btnOK->isEnabled());
    EXPECT_EQ(sheet->demoString->text(), sheet->txtFldInfo->text());
    // OK without an end callback still ends the sheet.
    clickRow(0);
    QTest::mouseClick(sheet->btnOK, Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(ends, (QList<int>{1000, 1000}));
}

// OK is not clicked here. The processing state is set by hand, so the sheet stays open and several
// replies can be tried on it in turn.
TEST_F(ConcurSheet, TheOpenersRepliesWhileProcessing) {
    sheet->showConcurWindow(std::nullopt, kUsers, parent.get(), nullptr);
    // Row 1 is Bea after sorting. A user with an identifier must be chosen first, or OK would stay
    // disabled after the replies and the check in the loop would fail.
    clickRow(1);
    struct Case {
        std::optional<QVariantMap> error;
        const char* shown;
    };
    // The first code has a text of its own, which replaces the service's "taken". The second shows
    // the service's message unchanged, and no error leaves the line empty.
    const Case cases[] = {
        {QVariantMap{{cloud_error_code, 0x10409}, {cloud_error_message, "taken"}},
         "This user cannot be chosen. Choose another user."},
        {QVariantMap{{cloud_error_code, 0x10500}, {cloud_error_message, "The service failed."}},
         "The service failed."},
        {std::nullopt, ""},
    };
    for (const Case& k : cases) {
        // Without this, the text of the case before would still stand there and the check for an
        // ignored reply would fail.
        sheet->errMessage->clear();
        sheet->didReceivePutConcurDelegator(k.error);
        EXPECT_TRUE(sheet->errMessage->text().isEmpty()) << "ignored while not processing";
        sheet->setProcessingState(true);
        EXPECT_FALSE(sheet->tableView->isEnabled());
        EXPECT_FALSE(sheet->btnEnd->isEnabled());
        // The same reply that was ignored above now counts. It also ends the processing, which
        // gives back the table and OK.
        sheet->didReceivePutConcurDelegator(k.error);
        EXPECT_EQ(sheet->errMessage->text(), k.shown);
        EXPECT_FALSE(sheet->isSettingProcess());
        EXPECT_TRUE(sheet->tableView->isEnabled());
        EXPECT_TRUE(sheet->btnOK->isEnabled());
    }
    // The replies, errors included, have not changed the chosen user, so another try can follow at
    // once.
    EXPECT_EQ(sheet->usedConcur()->value("ConcurName"), "Bea");
    sheet->setProcessingState(true);
    // This error carries no code, just a message, and the message is shown as it is. The sheet
    // stays open for another try.
    sheet->didReceiveSetConcurSettings(QVariantMap{{cloud_error_message, "Not saved."}});
    EXPECT_EQ(sheet->errMessage->text(), "Not saved.");
    EXPECT_FALSE(sheet->isSettingProcess());
    EXPECT_TRUE(sheet->isVisible());
}

} // namespace
