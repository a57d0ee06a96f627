// The notice popover offscreen over the real store: the row texts of every kind, the row heights
// against the drawn layout, the popover's sizes collapsed and expanded, its keys and Empty button,
// the controls' painting in both appearances, and an open popover following the slice.
#include "NoticeTestSupport.h"

#include "dazu/mainwindow/QVHNoticeViewCtl.h"

#include "QVDispatch/NotificationCenter.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "qv/appkit/AppKit.h"

#include <QEnterEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>

#include <cmath>

using namespace qv::dazu;
using namespace notice_test;

namespace {

// Stands in for the localizer by returning the key itself, so expected texts can be written as
// keys. Only the feedback text is a real format: a count of 3 and the card type turn it into "3
// contents of cards".
QString testText(const QString& key) {
    if (key == QLatin1String("IDS_Notice_ContentInfoChange_Content"))
        return QStringLiteral("%d contents of %@");
    if (key == QLatin1String("IDS_Meta_BasicInfo_Doctype_Card")) return QStringLiteral("cards");
    if (key == QLatin1String("IDS_Meta_BasicInfo_Doctype_Receipt")) return QStringLiteral("receipts");
    return key;
}

// Switches the appearance through the application palette: a dark window colour with light text,
// or the reverse. It affects the whole application, so TearDown() has to set the light one again.
void setDark(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, dark ? QColor(230, 230, 230) : QColor(10, 10, 10));
    QApplication::setPalette(palette);
}

// Each test gets empty folders, an empty slice, English as the language and the light appearance.
// Every one of these is global state, so TearDown() puts them back as well.
class NoticePopover : public ::testing::Test {
protected:
    void SetUp() override {
        clearFolders();
        resetSlice();
        resetNoticeViewFlags();
        noticeViewFlags().language = [] { return QStringLiteral("en"); };
        routesLocalizer() = testText;
        setDark(false);
        // The presenter is owned through the unique_ptr passed on the next line. The raw pointer
        // is kept only to set answers and read alerts, and must not be used once TearDown() has
        // replaced the presenter.
        recorder = new qv::appkit::RecordingAlertPresenter({}, 0);
        qv::appkit::AlertPresenter::setCurrent(std::unique_ptr<qv::appkit::AlertPresenter>(recorder));
    }
    void TearDown() override {
        // Goes first because an open popover follows the slice, which is emptied below. If the
        // popover has already closed itself, the pointer is null and this does nothing.
        delete popover;
        qv::appkit::AlertPresenter::setCurrent(nullptr);
        resetNoticeViewFlags();
        setDark(false);
        resetSlice();
        clearFolders();
    }
    // Notices written as notice files after those there, then the slice loaded from the folder.
    QVHNoticeFileList fill(const QList<QPair<QVHNoticeType, QVariantMap>>& kinds, bool read = false) {
        // Creation times continue after the notices already on disk, so a second fill() gives
        // newer notices, which appear above the earlier ones.
        int next = int(noticeNames().size());
        QDir().mkpath(noticeFolder());
        for (const auto& [type, info] : kinds) {
            auto n = makeNoticeFile(type, info);
            n->setCreateTime(at(next++));
            n->setIsHasRead(read);
            EXPECT_TRUE(writeDataToPath(*n->filePath(), n->asDictionary()));
        }
        // The files have random names, but the slice comes back oldest first: slice().last() is
        // the newest notice and the popover's row 0.
        dispatch(QVHNoticeActionCreator::loadInitState());
        return slice();
    }
    // Replaces a popover left from an earlier call. The result is null when there is nothing to
    // show, so callers assert it before use.
    QVHNoticeViewCtl* open() {
        delete popover;
        popover = QVHNoticePopoverView::open(nullptr, store());
        // The popover's height is limited by the room below it on the screen, so the size is
        // worked out again after the move to a fixed place.
        if (popover) popover->move(100, 40);
        if (popover) popover->controller()->setPopoverRect();
        return popover ? popover->controller() : nullptr;
    }
    // Tests call this between a change to the notices and their checks of the slice, the rows or
    // the popover.
    void drain() {
        for (int i = 0; i < 3; ++i)
            settle();
    }
    qv::appkit::RecordingAlertPresenter* recorder = nullptr;
    // Becomes null when the popover is destroyed, which lets KeysAndTheEmptyButton check that an
    // emptied list closes it.
    QPointer<QVHNoticePopoverView> popover;
};

// Gives an empty string when the row has no such text.
QString textOf(const QVariantMap& row, const char* key) {
    return row.value("Text").toMap().value(key).toString();
}

} // namespace

TEST_F(NoticePopover, RowTextsOfEveryKindNewestFirst) {
    using T = QVHNoticeType;
    // One expected row per kind. A null text means the key must be absent from the row, not
    // present and empty.
    struct Row {
        T type;
        QVariantMap info;
        const char* title;
        const char* content;
        const char* first;
        const char* second;
        const char* check;
    };
    const QVariantMap feedback{{"MetaInfo_Feedback", QVariantMap{{"fileCount", 3}, {"contentType", 2}}}};
    // Listed oldest first, the order in which fill() dates them; the row checks count backwards
    // from the end.
    const Row rows[] = {
        {T::firmUpdate,
         {},
         "IDS_Notice_FirmUpdate_Content_Title",
         "IDS_Notice_FirmUpdate_Content",
         "IDS_Notice_FirmUpdate_Action_Button_Title",
         nullptr,
         nullptr},
        {T::removeStreakError,
         {},
         "IDS_Notice_RemoveStreakError_Content_Title",
         "IDS_Notice_RemoveStreakError_Content",
         "IDS_Notice_RemoveStreakError_Action_Button_Title",
         nullptr,
         nullptr},
        {T::quvindraImprovement,
         {},
         "IDS_Notice_Quvindra_Improvement_Content_Title",
         "IDS_Notice_Quvindra_Improvement_Content",
         "IDS_Notice_Quvindra_Improvement_First_Action_Button_Title",
         "IDS_Notice_Quvindra_Improvement_Second_Action_Button_Title",
         "IDS_Notice_Quvindra_Improvement_CheckBox_Button_Title"},
        {T::qcloudPdfPagesError,
         {},
         "IDS_Notice_QcloudPdfPagesError_Content_Title",
         nullptr,
         "IDS_Notice_QcloudPdfPagesError_Action_Button_Title",
         nullptr,
         nullptr},
        {T::contentInfoChange, feedback, "IDS_Notice_ContentInfoChange_Content_Title", "3 contents of cards",
         "IDS_Notice_QcloudPdfPagesError_Action_Button_Title", nullptr, nullptr},
        {T::dataConvert,
         {},
         "IDS_Notice_DataConvert_Content_Title",
         "IDS_Notice_DataConvert_Content",
         "IDS_Notice_DataConvert_Action_Button_Title",
         nullptr,
         nullptr},
        {T::registerQuvindraAccount,
         {},
         "IDS_Notice_Register_Quvindra_Account_Content_Title",
         "IDS_Notice_Register_Quvindra_Account_Content",
         "IDS_Notice_Register_Quvindra_Account_Action_Button_Title",
         nullptr,
         nullptr},
        {T::addUserFolder,
         {},
         "IDS_Notice_addUserFolder_Content_Title",
         "IDS_Notice_addUserFolder_Content",
         "IDS_Notice_addUserFolder_Action_Button_Title",
         nullptr,
         nullptr},
        {T::removeStreakErrorNotDazu,
         {},
         "IDS_Notice_RemoveStreakErrNotDazu_Content_Title",
         "IDS_Notice_RemoveStreakErrNotDazu_Content",
         "IDS_Notice_QcloudPdfPagesError_Action_Button_Title",
         nullptr,
         nullptr},
        {T::ocrError,
         {},
         "IDS_Notice_OcrError_Content_Title",
         "IDS_Notice_OcrError_Content",
         "IDS_Notice_ocrError_Action_Button_Title",
         "IDS_Notice_ocrError_Second_Action_Button_Title",
         nullptr},
        {T::migrationError,
         {},
         "IDS_Notice_MigrationError_Content_Title",
         "IDS_Notice_MigrationError_Content",
         "IDS_Notice_MigrationError_Action_Button_Title",
         nullptr,
         nullptr},
    };
    QList<QPair<QVHNoticeType, QVariantMap>> kinds;
    for (const Row& row : rows)
        kinds << qMakePair(row.type, row.info);
    // Rows that get none: a kind outside the list, feedback without its details.
    fill(kinds.mid(0, 6));
    // The first six kinds were written unread and these five are written read, so the row checks
    // can tell whether each row carries its own record's flag.
    fill(kinds.mid(6), true);
    QVHNoticeFileList list = slice();
    auto stray = std::make_shared<QVHNoticeFile>();
    stray->setType("somethingElse");
    // The three strays go between valid notices, so a row builder that stopped at the first bad
    // one, or left an empty row for it, would fail. The list then has 14 notices for 11 rows.
    list.insert(3, stray);
    list.insert(5, makeNoticeFile(T::contentInfoChange, {}));
    // Here the count is the string "3" instead of a number, and that is enough to get no row.
    list.insert(7,
                makeNoticeFile(T::contentInfoChange,
                               {{"MetaInfo_Feedback", QVariantMap{{"fileCount", "3"}, {"contentType", 2}}}}));

    QVHNoticeViewCtl ctl;
    ctl.noticeData = buildNoticeRows(list);
    ASSERT_EQ(ctl.noticeData.size(), 11);
    for (int i = 0; i < 11; ++i) {
        // Row 0 must be the last entry, the migration error, and row 10 the first, the firmware
        // update.
        const Row& expected = rows[10 - i];
        SCOPED_TRACE(expected.title);
        const QVariantMap& row = ctl.noticeData[i];
        EXPECT_EQ(row.size(), 2);
        EXPECT_EQ(row.value("NoticeFile").value<QVHNoticeFilePtr>()->type(), rawValue(expected.type));
        // Entries 6 to 10 were written read, which makes rows 0 to 4 the read ones.
        EXPECT_EQ(row.value("NoticeFile").value<QVHNoticeFilePtr>()->isHasRead(), 10 - i >= 6);
        const QVariantMap texts = row.value("Text").toMap();
        int keys = 0;
        for (const auto& [key, value] :
             {std::pair{"Title", expected.title}, std::pair{"Content", expected.content},
              std::pair{"FirstActionBtnTitle", expected.first},
              std::pair{"SecondActionBtnTitle", expected.second},
              std::pair{"CheckBoxBtnTitle", expected.check}}) {
            if (!value) {
                EXPECT_FALSE(texts.contains(key)) << key;
                continue;
            }
            ++keys;
            EXPECT_EQ(texts.value(key).toString(), QLatin1String(value)) << key;
        }
        // Compares the number of texts with those expected, so an additional text under an
        // unforeseen key fails too.
        EXPECT_EQ(texts.size(), keys);
    }

    // The store's list loads the same rows.
    QVHNoticeViewCtl loaded;
    // The slice does not hold the three strays, which were added to a local copy, so all its
    // notices get rows.
    loaded.getDataBeforePopover(store());
    ASSERT_EQ(loaded.noticeData.size(), 11);
    EXPECT_EQ(textOf(loaded.noticeData[0], "Title"), "IDS_Notice_MigrationError_Content_Title");

    const auto other = makeNoticeFile(
        T::contentInfoChange, {{"MetaInfo_Feedback", QVariantMap{{"fileCount", 1}, {"contentType", 5}}}});
    // A content type without a name leaves its place empty instead of dropping the row, so the
    // text ends in a space.
    EXPECT_EQ(noticeRowTexts(*other)->value("Content"), "1 contents of ");
    const auto account = makeNoticeFile(T::registerQuvindraAccount, {});
    // With the newer manager installed, the sign-up row stays but takes another content text. This
    // is the view's own flag, separate from the load flag that hides the notice.
    noticeViewFlags().newManagerInstalled = [] { return true; };
    EXPECT_EQ(noticeRowTexts(*account)->value("Content"), "IDS_Notice_Register_Account_Manager");
}

TEST_F(NoticePopover, HeightsAreTheDrawnOnes) {
    // One line: the line height, no spacing; exactly two lines: the height plus 10.
    const QFont font = noticeFont(12);
    const qreal line = lineHeightOf(font);
    // The spacing of 10 lies between lines, so a single line has none; the height is only rounded
    // up to a whole point.
    EXPECT_EQ(heightWithLineSpacing("short", font, 470, 10), std::ceil(line));
    QString two = "word";
    // Adds words while one more would still fit on the line. The word appended after the loop is
    // the first to wrap, so the text has exactly two lines whatever font the platform supplies.
    while (QVHNoticeText{two + " word", font, 470}.layoutHeight() <= line)
        two += " word";
    two += " word";
    const QVHNoticeText twoLines = makeNoticeText(two, font, 470, Qt::black, 10);
    ASSERT_GT(twoLines.layoutHeight(), line);
    EXPECT_EQ(heightWithLineSpacing(two, font, 470, 10), std::ceil(2 * line + 10));
    // Measuring and painting lay the text out separately. If they differed, rows would cut off
    // their text or leave gaps.
    EXPECT_EQ(std::ceil(twoLines.layoutHeight()), heightWithLineSpacing(two, font, 470, 10))
        << "the painted layout has the measured height";

    QVHNoticeViewCtl ctl;
    // The PDF pages notice is the newer one and so becomes row 0. It has no content text, which is
    // the case checked below.
    ctl.noticeData =
        buildNoticeRows(fill({{QVHNoticeType::ocrError, {}}, {QVHNoticeType::qcloudPdfPagesError, {}}}));
    NoticeRowMetrics m = ctl.getCellViewHeight(0);
    ASSERT_EQ(ctl.noticeData[0].value("NoticeFile").value<QVHNoticeFilePtr>()->type(), "qcloudPdfPagesError");
    EXPECT_EQ(m.text, 0);
    // Without a content text, the total is the title, the button and fixed distances of 40 and 17.
    EXPECT_EQ(m.total, 40 + m.title + m.firstButton + 17);
    EXPECT_EQ(ctl.getCellTotalHeight(0, 0), m.total);
    // Both ends of the range count: rows 0 to 1 give the sum of two heights.
    EXPECT_EQ(ctl.getCellTotalHeight(0, 1), m.total + ctl.getCellViewHeight(1).total);
    // A last row before the first is an empty range with height 0, while a row outside the list
    // gives no value at all.
    EXPECT_EQ(ctl.getCellTotalHeight(1, 0), 0);
    EXPECT_EQ(ctl.getCellTotalHeight(0, 2), std::nullopt);
    EXPECT_EQ(ctl.getCellTotalHeight(-1, 0), std::nullopt);
    EXPECT_EQ(ctl.getCellViewHeight(5), NoticeRowMetrics{});
}

TEST_F(NoticePopover, ButtonLinesAndFonts) {
    // Builds a row from the notice's own texts but sets both button titles, because their widths
    // decide whether the buttons share a line.
    auto rowWith = [](const QVHNoticeFilePtr& n, const QString& second) {
        QVariantMap texts = *noticeRowTexts(*n);
        texts["FirstActionBtnTitle"] = "Open";
        texts["SecondActionBtnTitle"] = second;
        return QVariantMap{{"Text", texts}, {"NoticeFile", QVariant::fromValue(n)}};
    };
    auto improvementRow = [&](const QString& second) {
        return rowWith(makeNoticeFile(QVHNoticeType::quvindraImprovement, {}), second);
    };
    QVHNoticeViewCtl ctl;
    // Sixty capital Ws are too wide to stand beside the first button, so that title needs a line
    // of its own.
    ctl.noticeData = {improvementRow("Short"), improvementRow(QString(60, u'W'))};
    const qreal shortTotal = ctl.getCellViewHeight(0).total;
    EXPECT_EQ(ctl.getCellViewHeight(1).total, shortTotal + 26) << "16 and one more 10 for the own line";

    // The cells, built by the table.
    QVHNoticePopoverView host;
    // The host is built directly instead of through open(), so the rows can be set by hand without
    // matching notices in the store.
    QVHNoticeViewCtl* c = host.controller();
    c->noticeData = ctl.noticeData;
    c->noticeData << rowWith(fill({{QVHNoticeType::ocrError, {}}}).last(), "Show");
    // Collapsed, the table shows three rows at most; the long row added further down is the
    // fourth.
    c->isDisplayAllNotices = true;
    // Builds the row views again from noticeData. Cells fetched before such a call must be fetched
    // anew, as is done for the read and unread checks below.
    c->doThemeChange();
    ASSERT_EQ(c->rowViews().size(), 3);
    QVHNoticeCellViewCtl* shortCell = c->cellOf(0);
    QVHNoticeCellViewCtl* wideCell = c->cellOf(1);
    QVHNoticeCellViewCtl* ocrCell = c->cellOf(2);
    ASSERT_TRUE(shortCell && wideCell && ocrCell);
    EXPECT_EQ(shortCell->actionBtnConstraint, 37);
    EXPECT_EQ(shortCell->btnRightConstraint, 20);
    EXPECT_TRUE(shortCell->thirdActionButton->isHidden());
    // The wide title moves the first button up by the 26 that the row gained, from 37 to 63. The
    // third button takes the place at 37 and shows the second button's title.
    EXPECT_EQ(wideCell->actionBtnConstraint, 63);
    EXPECT_EQ(wideCell->thirdActionBtnConstraint, 37);
    EXPECT_TRUE(wideCell->secondActionButton->isHidden());
    EXPECT_FALSE(wideCell->thirdActionButton->isHidden());
    EXPECT_EQ(wideCell->thirdActionButton->noticeTitle().string, QString(60, u'W'));
    EXPECT_EQ(ocrCell->actionBtnConstraint, 37);
    EXPECT_EQ(ocrCell->btnRightConstraint, 20);
    EXPECT_FALSE(ocrCell->secondActionButton->isHidden());
    EXPECT_TRUE(ocrCell->checkBoxBtn->isHidden());
    // Every text lies inside its row, also one of any length.
    auto longRow = rowWith(makeNoticeFile(QVHNoticeType::quvindraImprovement, {}), "Later");
    QVariantMap longTexts = longRow["Text"].toMap();
    longTexts["Title"] = QString("A long title ").repeated(20);
    longTexts["Content"] = QString("Every word of a long notice text wraps within the row. ").repeated(40);
    longTexts["CheckBoxBtnTitle"] = QString("Ask again ").repeated(30);
    longRow["Text"] = longTexts;
    c->noticeData << longRow;
    c->doThemeChange();
    ASSERT_EQ(c->rowViews().size(), 4);
    for (int r = 0; r < 4; ++r) {
        QVHNoticeCellViewCtl* cell = c->cellOf(r);
        for (QWidget* part :
             std::initializer_list<QWidget*>{cell->contentTitle, cell->content, cell->firstActionButton,
                                             cell->checkBoxBtnTitle, cell->noticeDate})
            if (!part->isHidden()) {
                EXPECT_TRUE(cell->rect().contains(part->geometry())) << r;
            }
        EXPECT_GE(cell->contentTitle->geometry().top(), 9) << r;
        for (QVHNoticeTextField* field : {cell->contentTitle, cell->content, cell->checkBoxBtnTitle})
            if (!field->isHidden()) {
                // Layout heights are fractional and widget heights whole, hence the half point of
                // tolerance.
                EXPECT_LE(field->noticeText().layoutHeight(), field->height() + 0.5) << r;
            }
    }
    // Takes the long row away again, so that noticeData.last() below is the OCR notice's row.
    c->noticeData.removeLast();
    c->doThemeChange();
    // Unread: bold and no delete button; read: regular with one.
    ocrCell = c->cellOf(2);
    EXPECT_TRUE(ocrCell->deleteButton->isHidden());
    EXPECT_TRUE(ocrCell->contentTitle->noticeText().font.bold());
    // The slice hands out shared records, so this changes the very record the row refers to. The
    // row and its cell are still rebuilt to show it.
    slice().last()->setIsHasRead(true);
    c->noticeData.last() = rowWith(slice().last(), "Show");
    c->doThemeChange();
    EXPECT_FALSE(c->cellOf(2)->deleteButton->isHidden());
    EXPECT_FALSE(c->cellOf(2)->contentTitle->noticeText().font.bold());

    // Polish: 10-point buttons, heights still at 12 points.
    const qreal before = c->getCellViewHeight(2).total;
    noticeViewFlags().language = [] { return QStringLiteral("pl"); };
    c->doThemeChange();
    EXPECT_EQ(c->cellOf(2)->firstActionButton->noticeTitle().font.pointSizeF(), 10);
    EXPECT_EQ(c->cellOf(2)->content->noticeText().font.pointSizeF(), 12);
    // Rows are measured with the 12-point font in every case, so the smaller Polish buttons must
    // not change the height.
    EXPECT_EQ(c->getCellViewHeight(2).total, before);
}

TEST_F(NoticePopover, SizesCollapsedAndExpanded) {
    fill({{QVHNoticeType::ocrError, {}}, {QVHNoticeType::dataConvert, {}}, {QVHNoticeType::firmUpdate, {}}});
    QVHNoticeViewCtl* c = open();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->numberOfRows(), 3);
    EXPECT_EQ(c->rowViews().size(), 3);
    EXPECT_TRUE(c->expandMoreNoticeBtn->isHidden());
    const qreal rows3 = *c->getCellTotalHeight(0, 2);
    EXPECT_EQ(c->contentHeight(), rows3 + 20);
    // The popover is 26 higher than its content: a margin of 13 above and 13 below, as the
    // controller's position at (13, 13) confirms.
    EXPECT_EQ(popover->height(), int(std::ceil(rows3 + 20)) + 26);
    EXPECT_EQ(c->geometry().topLeft(), QPoint(13, 13));

    // A fourth notice passes the limit of three. The table keeps three rows, now with the new one
    // on top, and the button to show more adds its 30 to the height.
    fill({{QVHNoticeType::addUserFolder, {}}});
    drain();
    ASSERT_EQ(c->noticeData.size(), 4) << "the open popover follows the slice";
    EXPECT_EQ(c->numberOfRows(), 3);
    EXPECT_EQ(c->rowViews().size(), 3);
    EXPECT_FALSE(c->expandMoreNoticeBtn->isHidden());
    EXPECT_EQ(c->expandMoreNoticeBtnHeight, 30);
    EXPECT_EQ(c->contentHeight(), *c->getCellTotalHeight(0, 2) + 20 + 30);
    // Taken before the popover grows, to check that its top edge stays where it is.
    const int top = popover->geometry().top();

    c->expandMoreNotice();
    EXPECT_TRUE(c->isDisplayAllNotices);
    EXPECT_EQ(c->rowViews().size(), 4);
    EXPECT_TRUE(c->expandMoreNoticeBtn->isHidden());
    // The button has gone, so the expanded height below has no 30 for it, only the four rows and
    // the 20.
    EXPECT_EQ(c->expandMoreNoticeBtnHeight, 0);
    ASSERT_TRUE(c->growAnimation());
    EXPECT_EQ(c->growAnimation()->duration(), 300);
    const QRect end = c->growAnimation()->endValue().toRect();
    EXPECT_EQ(end.top(), top) << "it grows downwards";
    EXPECT_EQ(end.height(), int(std::ceil(*c->getCellTotalHeight(0, 3) + 20)) + 26);
    // The geometry is animated for 300 ms. The long limit only keeps a slow machine from failing
    // and does not delay a normal run.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return popover->geometry() == end; }, 20000));

    // Taller than the space down to the screen's bottom: that space less 26, and the table scrolls.
    QList<QPair<QVHNoticeType, QVariantMap>> kinds(
        30, qMakePair(QVHNoticeType::quvindraImprovement, QVariantMap()));
    // Makes 34 notices in all, with every row shown because the popover is still expanded.
    fill(kinds);
    drain();
    // QRect::bottom() is the last row of pixels inside the rectangle, so one is added to get the
    // edge itself.
    const qreal space = popover->screen()->availableGeometry().bottom() + 1 - popover->geometry().top();
    EXPECT_EQ(c->contentHeight(), space - 26);
    // Scrolling shows in the sizes: the widget holding the rows is taller than the viewport it is
    // seen through.
    EXPECT_GT(c->noticeTableView->widget()->height(), c->noticeTableView->viewport()->height());
}

TEST_F(NoticePopover, KeysAndTheEmptyButton) {
    // The main window first: a window shown later would close the popup.
    QWidget mainWindow;
    mainWindow.setProperty(kWindowControllerProperty, QLatin1String(kMainWindowController));
    mainWindow.show();
    // The unread notice is written first and the read one second, so the unread one is row 1.
    fill({{QVHNoticeType::ocrError, {}}});
    fill({{QVHNoticeType::dataConvert, {}}}, true);
    QVHNoticeViewCtl* c = open();
    ASSERT_TRUE(c);
    ASSERT_EQ(c->rowViews().size(), 2);
    QVHNoticeTableView* table = c->noticeTableView;
    // Row 0 is the newest: the read one.
    c->selectRow(1);
    QTest::keyClick(table, Qt::Key_Backspace, Qt::ControlModifier);
    drain();
    EXPECT_EQ(slice().size(), 2) << "an unread notice is not deleted from the keyboard";
    // The same keys on the read notice do delete it, so the refusal above comes from the unread
    // state and not from the shortcut.
    c->selectRow(0);
    QTest::keyClick(table, Qt::Key_Backspace, Qt::ControlModifier);
    drain();
    ASSERT_EQ(slice().size(), 1);
    EXPECT_EQ(slice()[0]->type(), "ocrError");
    EXPECT_EQ(c->rowViews().size(), 1);
    QTest::keyClick(table, Qt::Key_Backspace);
    EXPECT_TRUE(table->keysPassedOn().contains(Qt::Key_Backspace)) << "plain Backspace goes on to the table";
    QTest::keyClick(table, Qt::Key_Space);
    QTest::keyClick(table, Qt::Key_Space, Qt::ShiftModifier);
    // Has to be checked before Ctrl+Space is sent: the list of keys passed on keeps growing and
    // would contain the space bar from then on.
    EXPECT_FALSE(table->keysPassedOn().contains(Qt::Key_Space)) << "the space bar is swallowed";
    QTest::keyClick(table, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(table->keysPassedOn().contains(Qt::Key_Space));
    EXPECT_EQ(slice().size(), 1);

    // The answer is an index into the alert's buttons: 1 is NO and 0 is YES.
    recorder->setAnswer(1);
    ASSERT_TRUE(popover);
    c->emptyNoticeAction();
    drain();
    ASSERT_EQ(recorder->alerts().size(), 1);
    EXPECT_EQ(recorder->alerts()[0].buttons, QStringList({"IDS_Title_Button_YES", "IDS_Title_Button_NO"}));
    EXPECT_EQ(slice().size(), 1) << "the second button changes nothing";
    recorder->setAnswer(0);
    ASSERT_TRUE(popover) << "the popover stays open while the list holds notices";
    c->emptyNoticeAction();
    drain();
    EXPECT_TRUE(slice().isEmpty());
    // The pointer is null only once the popover has been destroyed, so merely hiding it would not
    // pass.
    EXPECT_FALSE(popover) << "an emptied list closes the popover";
}

TEST_F(NoticePopover, DeleteActsOnTheRecordAfterTheListChanged) {
    // All three are written as read, because the keyboard and the delete button act on read
    // notices only.
    fill({{QVHNoticeType::ocrError, {}}, {QVHNoticeType::dataConvert, {}}, {QVHNoticeType::firmUpdate, {}}},
         true);
    QVHNoticeViewCtl* c = open();
    ASSERT_TRUE(c);
    // Keeps the record itself, to recognise it after its row has changed.
    const QVHNoticeFilePtr middle = slice()[1];
    // Another view deletes the newest notice; the popover's rows follow.
    dispatch(QVHNoticeActionCreator::remove(slice()[2]));
    drain();
    ASSERT_EQ(c->rowViews().size(), 2);
    c->selectRow(1);
    QTest::keyClick(c->noticeTableView, Qt::Key_Backspace, Qt::ControlModifier);
    drain();
    ASSERT_EQ(slice().size(), 1);
    // Selecting row 1 now means the oldest notice. Code still using the old rows would have
    // deleted the middle one, which was row 1 before.
    EXPECT_EQ(slice()[0], middle) << "the selected row's own notice goes, not the one at its old index";
    // The delete button of the remaining row.
    c->cellOf(0)->deleteButton->click();
    drain();
    EXPECT_TRUE(slice().isEmpty());
}

TEST_F(NoticePopover, ControlsPaintTheirStates) {
    QVHNoticeTableRowView row;
    row.resize(100, 40);
    row.show();
    // Renders the widget into an image, so the colours can be read without looking at the screen.
    auto pixel = [](QWidget& w, QPoint at) { return w.grab().toImage().pixelColor(at); };
    EXPECT_EQ(pixel(row, {1, 1}), QColor(Qt::white));
    EXPECT_EQ(pixel(row, {50, 20}), QColor(Qt::white));
    // The pointer is simulated: sendEvent() delivers the event at once, and the row's state can be
    // checked on the next line.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.mouseOver());
    EXPECT_EQ(row.redrawRequests(), 1);
    QApplication::sendEvent(&row, &enter);
    EXPECT_EQ(row.redrawRequests(), 1) << "entering twice redraws once";
    EXPECT_EQ(pixel(row, {1, 1}), QColor(Qt::white));
    // The hover colour starts at (2, 2), while (1, 1) stays white: the row keeps a thin border
    // unpainted by the highlight.
    EXPECT_EQ(pixel(row, {2, 2}), QColor(226, 239, 248));
    row.setSelected(true);
    // The pointer is still over the row, so this also shows that the selection colour takes
    // precedence over the hover colour.
    EXPECT_EQ(pixel(row, {2, 2}), QColor(177, 212, 235));
    const int before = row.redrawRequests();
    row.resize(120, 40);
    EXPECT_GT(row.redrawRequests(), before) << "a selected row redraws while resized";
    row.setHighlightsSelection(false);
    // The row remains selected and hovered; with the selection not shown, the hover colour comes
    // through again.
    EXPECT_EQ(pixel(row, {2, 2}), QColor(226, 239, 248)) << "the none style shows no selection";
    QEvent leave(QEvent::Leave);
    // Both states must be ended before the row is plain white again.
    QApplication::sendEvent(&row, &leave);
    row.setSelected(false);
    EXPECT_EQ(pixel(row, {2, 2}), QColor(Qt::white));

    QVHNoticeViewBtn empty;
    empty.resize(80, 18);
    empty.show();
    QApplication::sendEvent(&empty, &enter);
    EXPECT_EQ(empty.titleColor(), QColor(115, 187, 217));
    empty.move(40, 0);
    EXPECT_EQ(empty.titleColor(), QColor(0, 153, 204)) << "a move from under the pointer ends the hover look";

    QVHExpandMoreNoticeBtn more;
    more.setNoticeTitle(QVHNoticeText{"More", noticeFont(12), 10000, QColor(0, 153, 204)});
    for (int width : {300, 500, 700}) {
        more.resize(width, 30);
        // The title is centred at 250.5 for each of the widths, so its place does not depend on
        // how wide the button is.
        EXPECT_DOUBLE_EQ(more.titleRect().center().x(), 250 + 0.5) << width;
    }
    EXPECT_EQ(pixel(more, {5, 5}), QColor(Qt::white));
    QVHNoticeBackgroundView background;
    background.resize(20, 20);
    EXPECT_EQ(pixel(background, {5, 5}), QColor(225, 225, 225));

    setDark(true);
    QWidget darkHost;
    darkHost.setAutoFillBackground(true);
    QPalette palette = darkHost.palette();
    // A colour used by none of the controls, so finding it in the image proves that the child
    // above left the spot unpainted.
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    darkHost.setPalette(palette);
    darkHost.resize(700, 40);
    // The two children are grabbed together with their host, since an unpainted area can only be
    // recognised by what lies behind it.
    auto* darkMore = new QVHExpandMoreNoticeBtn(&darkHost);
    darkMore->resize(700, 30);
    auto* darkBackground = new QVHNoticeBackgroundView(&darkHost);
    darkBackground->setGeometry(600, 0, 20, 20);
    const QImage image = darkHost.grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(1, 2, 3)) << "no background in the dark";
    EXPECT_EQ(image.pixelColor(605, 5), QColor(1, 2, 3));
    QVHNoticeTableRowView darkRow;
    darkRow.resize(50, 20);
    QApplication::sendEvent(&darkRow, &enter);
    EXPECT_EQ(pixel(darkRow, {2, 2}), DarkModeFocusColor());
    // The button was made in the light appearance, where its normal title is blue; this call takes
    // the colour for the dark one.
    empty.showNormalTitle();
    EXPECT_EQ(empty.titleColor(), QColor(225, 225, 225));
}

TEST_F(NoticePopover, OpensBelowItsButtonAndClosesOnRequest) {
    QWidget toolbar;
    auto* button = new QPushButton("Notices", &toolbar);
    button->setGeometry(400, 10, 80, 24);
    toolbar.resize(900, 44);
    toolbar.move(0, 0);
    toolbar.show();
    // The button's global position is compared with the popover's below, so the toolbar has to be
    // on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolbar));
    EXPECT_EQ(QVHNoticePopoverView::open(button, store()), nullptr) << "no notice, no popover";
    fill({{QVHNoticeType::dataConvert, {}}});
    // Opened directly and held in a local pointer, because the fixture's open() passes no button
    // and moves the popover away from where it opened.
    QPointer<QVHNoticePopoverView> shown = QVHNoticePopoverView::open(button, store());
    ASSERT_TRUE(shown);
    // Below the button, give or take the platform's frame margins.
    EXPECT_NEAR(shown->pos().y(), button->mapToGlobal(QPoint(0, button->height())).y(), 2);
    // The content is 500 wide, and the margins of 13 on either side add the 26.
    EXPECT_EQ(shown->width(), 500 + 26);
    EXPECT_EQ(shown->background()->geometry(), shown->rect()) << "the background fills the frame";
    qv::NotificationCenter::defaultCenter().post("CloseNoticeView");
    // Waits for the popover to be destroyed, not just hidden, and allows for the closing to finish
    // after the notification has returned.
    ASSERT_TRUE(qv::testing::waitUntil([&] { return !shown; }, 20000));
}
