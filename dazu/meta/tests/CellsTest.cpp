// The metadata cells, the date pickers and the small views offscreen, with recording callbacks.
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoDatePickers.h"
#include "dazu/meta/QVHMetaInfoSmallViews.h"

#include "QVDispatch/NotificationCenter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace qv::dazu;

namespace {

// The application object is built on the first call and kept until the process ends. argc, name
// and argv are static because QApplication holds on to them for its whole life, and the platform
// variable is set first because the constructor loads the platform plugin.
QApplication* app() {
    static QApplication* a = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "qvdazumeta_cells_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return a;
}
// Calling app() from a namespace-scope initialiser has the application in place before the tests
// run; constructing a widget without a QApplication aborts the process.
QApplication* const kApp = app();

// Runs the event loop in slices of at most 20 ms until the condition holds. The condition is
// tested before the deadline, so one that already holds returns true without handling events, and
// one that came true in the last slice still counts. False means the time ran out.
bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

TEST(MetaCells, AmountsAreReadInTheLocaleAndRefusedWhenNoNumber) {
    struct Case {
        const char* text;
        QLocale locale;
        bool arabic;
        std::optional<double> value;
    };
    // In the German row the dot groups and the comma is the decimal sign, so "1.234,5" gives
    // 1234.5, the same as "1,234.5" in the US row. The escaped row is the Arabic-Indic digits one,
    // two, three. "12abc" must be refused as a whole, not read as 12, and empty text is no number
    // rather than zero.
    const Case cases[] = {
        {"1.234,5", QLocale(QLocale::German, QLocale::Germany), false, 1234.5},
        {"1,234.5", QLocale(QLocale::English, QLocale::UnitedStates), false, 1234.5},
        {"-0", QLocale(QLocale::English, QLocale::UnitedStates), false, -0.0},
        {"\u0661\u0662\u0663", QLocale(QLocale::Arabic, QLocale::Egypt), true, 123},
        {"12abc", QLocale(QLocale::English, QLocale::UnitedStates), false, std::nullopt},
        {"", QLocale(QLocale::English, QLocale::UnitedStates), false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVHMetaViewNumbertableCellView::parseAmount(QString::fromUtf8(c.text), c.locale, c.arabic),
                  c.value)
            << c.text;

    // The cell: a number reaches the callback with the row's key; no number shows the stored value.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The cell is built while the default locale is German, so that "1.234,5" typed below means
    // 1234.5.
    QVHMetaViewNumbertableCellView cell;
    cell.rowKey = QStringLiteral("amount");
    cell.storedText = QStringLiteral("12,00");
    std::vector<std::pair<QString, double>> reported;
    int resets = 0;
    cell.settextDoublevalue = [&](const QString& key, double v) { reported.emplace_back(key, v); };
    cell.resttext = [&](const QString&) { ++resets; };
    cell.settextaction();
    cell.textField->setText(QStringLiteral("1.234,5"));
    // Emitting the signal by hand runs the connected slots without key events, so neither a shown
    // window nor the focus is needed here.
    emit cell.textField->returnPressed();
    cell.textField->setText(QStringLiteral("zwölf"));
    emit cell.textField->returnPressed();
    // The default locale belongs to the whole process, so it is set to US English for the tests
    // that follow. This has to wait until the entries above have been read by German rules.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Two Returns give one report, because "zwölf" is refused and goes to the reset callback
    // instead. The assertion stops the test before reported[0] is read from an empty vector.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (std::pair<QString, double>{"amount", 1234.5}));
    EXPECT_EQ(cell.textField->text(), QStringLiteral("12,00"));
    EXPECT_EQ(resets, 1);
}

// Sends Escape to one cell of each kind and records the row key handed to its reset callback. The
// cells are children of the window, which deletes them.
TEST(MetaCells, EscapeRunsTheResetOnceInEveryEditableCell) {
    QWidget window;
    auto* text = new QVHMetaViewtableCellView(&window);
    auto* amount = new QVHMetaViewNumbertableCellView(&window);
    auto* date = new QVHMetaDoctableCellView(&window);
    auto* type = new QVHBasicInfotableCellView(&window);
    QStringList resets;
    auto record = [&](const QString& key) { resets << key; };
    text->rowKey = QStringLiteral("memo");
    text->resttext = record;
    amount->rowKey = QStringLiteral("amount");
    amount->resttext = record;
    date->rowKey = QStringLiteral("date");
    date->resttext = record;
    type->rowKey = QStringLiteral("doctype");
    type->resetpopup = record;
    window.show();
    // keyClick delivers to the widget it is given, so the focus need not move between these lines.
    // The first three go to the editor inside the cell; the type cell has no text editor here and
    // takes the key itself.
    QTest::keyClick(text->textField, Qt::Key_Escape);
    QTest::keyClick(amount->textField, Qt::Key_Escape);
    QTest::keyClick(date->_docdatevalue, Qt::Key_Escape);
    QTest::keyClick(type, Qt::Key_Escape);
    // Comparing the whole list checks the count as well as the keys: a cell that reset twice would
    // add a fifth entry.
    EXPECT_EQ(resets, (QStringList{"memo", "amount", "date", "doctype"}));
}

TEST(MetaCells, TheTypeMenuDisablesTheCurrentTypeWhileOpen) {
    for (const bool invoice : {false, true}) {
        // The hook is a function shared by the cells and is set before the cell fills its menu,
        // since the receipt's title depends on it. The flag is captured by value because the hook
        // outlives this turn of the loop.
        QVHBasicInfotableCellView::isCondorEZRAdd() = [invoice] { return invoice; };
        QVHBasicInfotableCellView cell;
        QStringList picked;
        cell.setDoctype = [&](const QString&, const QString& title) { picked << title; };
        cell.setpopupMenuitem(QString());
        const QString receipt = invoice ? QStringLiteral("IDS_Meta_BasicInfo_Doctype_ReceiptInvoice")
                                        : QStringLiteral("IDS_Meta_BasicInfo_Doctype_Receipt");
        cell.selectItem(receipt);
        QList<QAction*> items = cell._btnDoctypePopup->popupMenu()->actions();
        ASSERT_EQ(items.size(), 4);
        EXPECT_EQ(items[2]->text(), receipt);
        // The object name is the same in both variants although the title differs, so an item can
        // be found by name whatever the hook says.
        EXPECT_EQ(items[2]->objectName(), QStringLiteral("DoctypeChange_Receipt"));
        // The open and close handlers are called directly, so no real menu pops up and waits for
        // input. Between the two calls the current type is checked and disabled; after the close
        // it can be triggered again.
        cell._btnDoctypePopup->menuWillOpen();
        EXPECT_TRUE(items[2]->isChecked());
        EXPECT_FALSE(items[2]->isEnabled());
        EXPECT_TRUE(items[0]->isEnabled());
        cell._btnDoctypePopup->menuDidClose();
        EXPECT_TRUE(items[2]->isEnabled());
        // QAction::trigger() does nothing on a disabled action, so this item has to be enabled.
        // The list then holds this title alone, which also shows that selectItem() above did not
        // report a pick.
        items[3]->trigger();
        EXPECT_EQ(picked, QStringList{"IDS_Meta_BasicInfo_Doctype_Photo"});
    }
    // Puts the shared hook back to false, so neither the cell below nor a later test inherits the
    // invoice titles from the last turn of the loop.
    QVHBasicInfotableCellView::isCondorEZRAdd() = [] { return false; };
    QVHTypetableCellView kind;
    kind.setpopupMenuitem(QString());
    EXPECT_EQ(kind._btnDoctypePopup->popupMenu()->actions().size(), 2);
}

TEST(MetaCells, ACalendarPickShowsAtOnceAndSavesOneTurnLater) {
    QWidget window;
    window.resize(400, 500);
    auto* cell = new QVHMetaDoctableCellView(&window);
    // With the cell at y 400 in a window 500 high there is little room below it, so the popover
    // has to open upwards; the geometry check further down depends on this placing.
    cell->setGeometry(50, 400, 200, 22);
    std::vector<QDate> saved;
    cell->rowKey = QStringLiteral("date");
    cell->setdocdate = [&](const QString&, const QDate& d) { saved.push_back(d); };
    cell->_docdatevalue->setDate(QDate(2026, 1, 10));
    window.show();
    QCoreApplication::processEvents();

    int picks = 0;
    cell->showDateSetAction();
    // The handler in place after showDateSetAction() is copied and then wrapped: the wrapper
    // counts the pick and passes the date on, so the cell's own handling still runs.
    auto inner = cell->_datePopover->SetDate;
    cell->_datePopover->SetDate = [&](const QDate& d) {
        ++picks;
        inner(d);
    };
    ASSERT_TRUE(cell->isPopoverShown());
    EXPECT_EQ(cell->_datePopover->DateSet->selectedDate(), QDate(2026, 1, 10));
    EXPECT_EQ(picks, 0); // the shown date was set by the program
    EXPECT_LE(cell->_datePopover->geometry().bottom(), cell->_btndateedit->mapTo(&window, QPoint(0, 0)).y());

    emit cell->_datePopover->DateSet->clicked(QDate(2026, 3, 4));
    EXPECT_EQ(cell->_docdatevalue->date(), QDate(2026, 3, 4));
    // No events have been processed since the click, so the new date already shows and the popover
    // is closed while the save is still waiting. The processEvents() call below lets it through.
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(cell->isPopoverShown());
    QCoreApplication::processEvents();
    EXPECT_EQ(saved, std::vector<QDate>{QDate(2026, 3, 4)});
    // Detached after the pick: a second click reports nothing.
    emit cell->_datePopover->DateSet->clicked(QDate(2026, 3, 5));
    EXPECT_EQ(picks, 1);
}

TEST(MetaCells, TheInlineDateReportsOnceAfterTheGracePeriod) {
    QWidget window;
    auto* picker = new QVHMetaInfoDatePickerView(&window);
    auto* other = new QLineEdit(&window);
    picker->setGeometry(0, 0, 150, 22);
    other->setGeometry(0, 40, 150, 22);
    picker->setDate(QDate(2026, 5, 1));
    picker->fillGeneration = 7;
    QVHMetaInfoDatePickerView::selectedIds() = [] { return QStringList{QStringLiteral("id-a")}; };
    std::vector<QVHDateReport> reports;
    picker->resign = [&](const QVHDateReport& r) { reports.push_back(r); };
    window.show();
    // setFocus() sends focus events only within an active window. Without the activation and the
    // event turn after it, leaving the picker would not start its timer.
    window.activateWindow();
    QCoreApplication::processEvents();

    // Out and back within the period: the pending report is cancelled.
    picker->setFocus();
    other->setFocus();
    EXPECT_TRUE(picker->timer->isActive());
    EXPECT_EQ(picker->timer->interval(), 1000);
    picker->setFocus();
    EXPECT_FALSE(picker->timer->isActive());

    // Out for good: one report, not before the period.
    QElapsedTimer clock;
    // Started before the focus leaves, so the measured time covers the whole grace period and can
    // be held against its lower bound of 1000 ms.
    clock.start();
    other->setFocus();
    ASSERT_TRUE(waitUntil([&] { return !reports.empty(); }));
    EXPECT_GE(clock.elapsed(), 1000);
    // One more event turn gives a second report the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].date, QDate(2026, 5, 1));
    EXPECT_EQ(reports[0].identity, picker->identity());
    EXPECT_EQ(reports[0].objectIds, QStringList{"id-a"});
    // A report is accepted for the picker that made it and the fill it was made in, here
    // generation 7. The two checks below change one of these at a time, and either difference is
    // enough to refuse it.
    EXPECT_TRUE(QVHMetaInfoDatePickerView::accepts(reports[0], picker, 7));
    // After a reload (another picker, another fill) the report is dropped.
    QVHMetaInfoDatePickerView replacement;
    EXPECT_FALSE(QVHMetaInfoDatePickerView::accepts(reports[0], &replacement, 7));
    EXPECT_FALSE(QVHMetaInfoDatePickerView::accepts(reports[0], picker, 8));

    // A report still pending when the selection changes is delivered at once, with the ids of the
    // contents the user edited.
    picker->setFocus();
    // The selection changes while the picker still has the focus. The report must nevertheless
    // carry id-a, so the ids have to be taken before the focus leaves and not when the report is
    // made or sent.
    QVHMetaInfoDatePickerView::selectedIds() = [] { return QStringList{QStringLiteral("id-b")}; };
    other->setFocus();
    // Delivers the waiting report within the call, without the 1000 ms wait, and stops the timer
    // so that the same edit is not reported again.
    QVHMetaInfoDatePickerView::flushPendingReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].objectIds, QStringList{"id-a"});
    EXPECT_FALSE(picker->timer->isActive());
}

TEST(MetaCells, PopUpAndClearButtonGeometry) {
    // The box is inset by 3 at the sides and 0.5 above and below: 100 - 6 = 94 and 22 - 1 = 21.
    // The title gives up 16 points for the chevron, 80 - 16 = 64, at its right end or, with the
    // flag true, at its left, where it then starts at 2 + 16 = 18.
    EXPECT_EQ(QVHPopUpBoxGeometry::box(QRectF(0, 0, 100, 22)), QRectF(3, 0.5, 94, 21));
    EXPECT_EQ(QVHPopUpBoxGeometry::chevron(QRectF(0, 0, 100, 22), false), QRectF(78.5, 6, 10, 10));
    EXPECT_EQ(QVHPopUpBoxGeometry::title(QRectF(2, 0, 80, 22), false), QRectF(2, 0, 64, 22));
    EXPECT_EQ(QVHPopUpBoxGeometry::title(QRectF(2, 0, 80, 22), true), QRectF(18, 0, 64, 22));

    QVHMetaInfoEditTextField field;
    field.resize(200, 22);
    // The button is 14 square and 4 from the right edge, 200 - 14 - 4 = 182, and centred in the
    // height, (22 - 14) / 2 = 4.
    EXPECT_EQ(QVHMetaInfoEditTextField::clearButtonRect(field.size()), QRectF(182, 4, 14, 14));
    field.setText(QStringLiteral("Lunch"));
    field.show();
    // Not being edited: no button, and a click there only gives the focus.
    field.grab();
    EXPECT_FALSE(field.showsClearButton());
    EXPECT_EQ(field.cancelFrame, QRectF());
    field.activateWindow();
    // This point is the middle of the button's square, 182 + 7 and 4 + 7. The same click that
    // clears the text further down must leave it alone while the field has no focus.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(189, 11));
    ASSERT_TRUE(waitUntil([&] { return field.hasFocus(); }));
    EXPECT_EQ(field.text(), QStringLiteral("Lunch"));
    EXPECT_TRUE(field.showsClearButton());
    // grab() paints the field, so cancelFrame is compared with a fresh drawing that has the button
    // in it.
    field.grab();
    EXPECT_EQ(field.cancelFrame, QRectF(182, 4, 14, 14));
    // The corner is about 9.9 from the centre of the square, while the oval's radius is 7, so the
    // hit test has to follow the oval and not its bounding square.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(182, 4)); // in the square's corner, outside the oval
    EXPECT_EQ(field.text(), QStringLiteral("Lunch"));
    QStringList edits;
    // QLineEdit emits textEdited for changes made by the user and not for setText(), so this
    // records whether the button clears the field the way typing does.
    QObject::connect(&field, &QLineEdit::textEdited, [&](const QString& text) { edits << text; });
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(189, 11));
    EXPECT_TRUE(field.text().isEmpty());
    // Emptied as typing would empty it: the list of a combo-box cell follows.
    EXPECT_EQ(edits, QStringList{QString()});

    // A field that may not be edited shows no button and a click there leaves its text.
    field.setText(QStringLiteral("Lunch"));
    field.setReadOnly(true);
    EXPECT_FALSE(field.showsClearButton());
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(189, 11));
    EXPECT_EQ(field.text(), QStringLiteral("Lunch"));
    field.setReadOnly(false);

    // Right to left the button lies at the left end and the text keeps clear of it there.
    field.setLayoutDirection(Qt::RightToLeft);
    field.grab();
    EXPECT_EQ(field.cancelFrame, QRectF(4, 4, 14, 14));
    // The margin of 22 is the button's right edge, 4 + 14 = 18, and another 4 points of space
    // before the text.
    EXPECT_EQ(field.textMargins(), QMargins(22, 0, 0, 0));
    field.clearFocus();
    // Not being edited, the text takes the whole field.
    EXPECT_EQ(field.textMargins(), QMargins());
    field.setFocus();
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(11, 11));
    EXPECT_TRUE(field.text().isEmpty());
}

// Types two labels, ends the first with Return and just leaves the second. One notification is
// expected, so the loss of focus must neither post the first label again nor post the second; it
// empties the field instead.
TEST(MetaCells, TheLabelFieldReportsANewLabelOnlyOnReturn) {
    QWidget window;
    auto* field = new QVHTagContainerTextField(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    QList<QVariantMap> posted;
    const auto token = qv::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("CloseAddLabelPopoverForMetaNotification"), nullptr,
        [&](const qv::Notification& n) { posted << n.userInfo; });
    window.show();
    window.activateWindow();
    QCoreApplication::processEvents();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Travel"));
    QTest::keyClick(field, Qt::Key_Return);
    other->setFocus();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Taxes"));
    other->setFocus();
    QCoreApplication::processEvents();
    // The observer writes to a local list, so it is removed before the assertion below can end the
    // test early and leave it registered.
    qv::NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].value("LabelName"), QVariant(QStringLiteral("Travel")));
    EXPECT_EQ(posted[0].value("IsNewLabel"), QVariant(true));
    EXPECT_TRUE(field->text().isEmpty());
}

TEST(MetaCells, LabelButtonsActByTheirKindAndHighlightWhileEnabled) {
    QStringList calls;
    // The actions are shared by the whole process. The copy is put back before the results are
    // checked, because the replacements below refer to a local list.
    QVHMetaExtAppActions saved = QVHMetaExtAppActions::shared();
    QVHMetaExtAppActions::shared() = {
        [&](const QString& a) { calls << "mail " + a; }, [&](const QString& a) { calls << "map " + a; },
        [&](const QString& a) { calls << "url " + a; },
        [&](const QVariantMap& d) { calls << "reveal " + d.value("title").toString(); }};
    QVHMetaCardTableNameCellView card;
    card._extstring = QStringLiteral("a@example.com");
    // Six clicks on the card must yield just three calls, one each for mail, map and url; the
    // remaining kinds do nothing. The reveal call in the expected list comes from the other cell's
    // kind 4.
    for (const int kind : {-1, 0, 1, 2, 3, 4}) {
        card._extType = kind;
        card._btnextapp->click();
    }
    QVHMetaBasicTableNameCellView basic;
    basic._dicFileInfo = {{"title", "Lease"}};
    basic._btnFileExplorer->click(); // kind -1
    basic._type = 4;
    basic._btnFileExplorer->click();
    QVHMetaExtAppActions::shared() = saved;
    EXPECT_EQ(calls,
              (QStringList{"mail a@example.com", "map a@example.com", "url a@example.com", "reveal Lease"}));

    QVHMetaExtAppBtn button;
    button.mouseEntered();
    EXPECT_EQ(button.backgroundColor(), QColor(115, 187, 217));
    button.mouseExited();
    EXPECT_EQ(button.backgroundColor(), QColor(Qt::transparent));
    button.setEnabled(false);
    button.mouseEntered();
    EXPECT_EQ(button.backgroundColor(), QColor(Qt::transparent));
}

TEST(MetaCells, SmallViewsFitButtonsResizeEndRulesAndBackgrounds) {
    auto& centre = qv::NotificationCenter::defaultCenter();
    QVariantList fits;
    int layouts = 0;
    const auto fitToken =
        centre.addObserver(QStringLiteral("UpdateImageDisplay"), nullptr,
                           [&](const qv::Notification& n) { fits << n.userInfo.value("object"); });
    const auto layoutToken = centre.addObserver(QStringLiteral("UpdateInformationDisplay"), nullptr,
                                                [&](const qv::Notification&) { ++layouts; });

    // The fit buttons: the chosen fit's button goes off, the other on; other senders and tags do nothing.
    QVHMetaInfoCellView cell;
    cell._btnHjuest->click();
    EXPECT_TRUE(cell._btnHVjuest->isEnabled());
    EXPECT_FALSE(cell._btnHjuest->isEnabled());
    cell._btnHVjuest->click();
    EXPECT_FALSE(cell._btnHVjuest->isEnabled());
    EXPECT_TRUE(cell._btnHjuest->isEnabled());
    // Neither sender is one of the cell's own buttons. The fits list must still hold just 1 and 0
    // from the clicks above, and the buttons must keep their state.
    QToolButton stranger;
    stranger.setProperty("tag", 2);
    cell.JuestButtonAction(&stranger);
    cell.JuestButtonAction(&cell);
    EXPECT_EQ(fits, (QVariantList{1, 0}));
    EXPECT_FALSE(cell._btnHVjuest->isEnabled());

    // The steps of one resize tell the panel once, after they end.
    QVHMetaInfoView outer;
    outer.resize(300, 400);
    outer.show();
    // Showing the view causes a notification of its own. It is waited for and the counter set back
    // to 0, so that the resizing below is counted alone.
    ASSERT_TRUE(waitUntil([&] { return layouts == 1; }));
    layouts = 0;
    // These 19 steps run without a turn of the event loop between them, so they can be joined into
    // a single notification.
    for (int h = 401; h < 420; ++h)
        outer.resize(300, h);
    ASSERT_TRUE(waitUntil([&] { return layouts >= 1; }));
    EXPECT_EQ(layouts, 1);
    centre.removeObserver(fitToken);
    centre.removeObserver(layoutToken);

    // The rule keeps its 2 points at the origin, white; the grey cells and the recognised text.
    QWidget row;
    row.resize(200, 30);
    auto* rule = new QVHLineCellView(&row);
    row.show();
    // Of this rectangle the rule keeps just the width; the position goes back to the origin and
    // the height to 2.
    rule->setGeometry(10, 8, 180, 20);
    QCoreApplication::processEvents();
    EXPECT_EQ(rule->geometry(), QRect(0, 0, 180, 2));
    EXPECT_EQ(rule->grab().toImage().pixelColor(90, 1), QColor(Qt::white));
    QVHMetaCellView grey;
    grey.resize(40, 20);
    EXPECT_EQ(grey.grab().toImage().pixelColor(20, 10), QColor(225, 225, 225));
    cell.resize(80, 24);
    EXPECT_EQ(cell.grab().toImage().pixelColor(70, 20), QColor(225, 225, 225));
    QVHMetaOCRView ocr;
    ocr.resize(40, 20);
    ocr._textMetaOCR->setText(QStringLiteral("Total"));
    QImage faint(40, 20, QImage::Format_ARGB32_Premultiplied);
    faint.fill(Qt::transparent);
    // With DrawChildren alone the widget's window background is left out, so the alpha in the
    // corner comes from what the view itself paints: 26 of 255, about a tenth.
    ocr.render(&faint, {}, {}, QWidget::DrawChildren);
    EXPECT_EQ(faint.pixelColor(39, 19).alpha(), 26);

    // Typing survives a request to abort editing.
    QVHMataeditTextField typing;
    typing.setText(QStringLiteral("Taxi"));
    EXPECT_TRUE(typing.abortEditing());
    EXPECT_EQ(typing.text(), QStringLiteral("Taxi"));
}

TEST(MetaCells, TheOCRLanguagePopUpDrawsTheFlatBox) {
    QVHOCRLangusgeListPopUpButtonCell popup;
    popup.addItems({QStringLiteral("English"), QStringLiteral("German")});
    popup.resize(100, 22);
    const QImage image = popup.grab().toImage();
    // Inside the box it is white; outside the box's inset the platform's frame is not drawn.
    EXPECT_EQ(image.pixelColor(40, 3), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(1, 11), QColor(Qt::white));
    // The chevron's stroke crosses its box's middle column.
    const QRectF chevron = QVHPopUpBoxGeometry::chevron(QRectF(0, 0, 100, 22), false);
    // The chevron lies at (78.5, 6) and is 10 square, so column 83 is scanned from y 6 to 16. One
    // pixel that is not white is enough, which keeps the check independent of how the stroke is
    // smoothed.
    bool stroked = false;
    for (int y = int(chevron.top()); y <= int(chevron.bottom()); ++y)
        stroked = stroked || image.pixelColor(int(chevron.center().x()), y) != QColor(Qt::white);
    EXPECT_TRUE(stroked);
}
