// The file-name option window of receipts and business cards, fed by the slice through the real
// reducer and rules engine, and opened from the file-name pane.
#include "DetailOtherFixture.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/detail/FileNameOptionWndController.h"
#include "qv/profiles/detail/QVDetailFileNameViewController.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include "dazu/common/UI/QVButtons.h"

#include <QDropEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QTimer>

using namespace qv::profiles;
using namespace qv::profiles::testing;
using T = DetailProfileActionTypes;

namespace {

// A receipt profile of the Condor model as the rules make it: the receipt date and the vendor used.
ObjectPtr receiptObject(qint64 destination) {
    return profileObject(19, destination, [](QVProfile& p) {
        // The document type is set in the configuration and in the profile alike, so both agree on
        // 3, the key that receiptDetail looks up.
        p.Configs[0].DocType = 3;
        p.DocType = 3;
    });
}

QSharedPointer<QVDisplayModeDetail> receiptDetail(const ObjectPtr& o) {
    return findDetail(o->DocDetails, QStringLiteral("3"));
}

// Reads one of the two item lists kept in the detail's content map, with the items the window
// hides still in it. The result is empty when the content holds another type or the key is
// missing, so an empty list alone doesn't tell which.
QList<UIInfo> stored(const ObjectPtr& o, const char* key) {
    const auto* items = std::get_if<QVariantMap>(&receiptDetail(o)->TypFNUseItem->content);
    return items ? items->value(QString::fromLatin1(key)).value<QList<UIInfo>>() : QList<UIInfo>();
}

// An item without a key gives an empty string, so positions in the result match those in the list.
QStringList keys(const QList<UIInfo>& list) {
    QStringList out;
    for (const UIInfo& i : list)
        out << i.simpleTitle.value_or(QString());
    return out;
}

// The sheetWndID of 4 is the number the file-name pane sends when it opens this window.
DetailProfileState sheetState(const ObjectPtr& object, qint64 docType = 3) {
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = object;
    s.deviceType = 19;
    s.docType = docType;
    s.sheetWndID = 4;
    return s;
}

double opacity(QWidget* w) {
    // The cast is unchecked, so this may be used only on a widget that carries an opacity effect,
    // as the arrow buttons do.
    return static_cast<QGraphicsOpacityEffect*>(w->graphicsEffect())->opacity();
}

// Drops the payload `data` on the used list before `row`, as a drag ending there would.
bool dropOn(FileNameOptionWndController& sheet, const QMimeData* data, int row) {
    QListWidget* list = sheet.tableUseTitle;
    // There is no item at the row just past the end, so that drop is aimed at the last item
    // instead.
    const QRect r = row < list->count() ? list->visualItemRect(list->item(row))
                                        : list->visualItemRect(list->item(list->count() - 1));
    // The point lies one pixel inside the item's edge, so the list reads it as a gap and not as
    // the item itself. With four rows, row 3 aims at the top of the last item and row 4 at its
    // bottom.
    const QPoint at =
        row < list->count() ? QPoint(r.center().x(), r.top() + 1) : QPoint(r.center().x(), r.bottom() - 1);
    // Enter, move and drop follow each other as in a real drag. They go to the viewport, where a
    // list view receives its drag events. sendEvent returns after handling, so the answer is ready
    // at the end.
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    return drop.isAccepted();
}

class FileNameOption : public DetailOther {
protected:
    // Shows `object` in `sheet` and waits for its lists.
    void open(FileNameOptionWndController& sheet, const ObjectPtr& object, qint64 docType = 3) {
        QWidget* w = sheet.sheetWindow();
        ASSERT_TRUE(w);
        w->show();
        // The tests that use this helper don't go through the pane, so the preparation is called
        // by hand before the state arrives.
        sheet.prepareShowWindow(QVariant());
        DetailRecorder::instance().seed(sheetState(object, docType));
        waitFor([&] { return sheet.displayObject() == object; });
        DetailRecorder::instance().take();
    }
    // Waits until the slice's answer to the last change is shown.
    void settle(FileNameOptionWndController& sheet, const ObjectPtr& before) {
        // The caller must note the shown object before it acts. Noted afterwards, it could already
        // be the new one, and the wait would have nothing left to see.
        waitFor([&] { return sheet.displayObject() != before; });
    }
};

} // namespace

TEST_F(FileNameOption, ArrowsMoveItemsAndTheLastUsedOneStays) {
    FileNameOptionWndController sheet;
    const ObjectPtr o = receiptObject(0);
    open(sheet, o);
    // Not an AE scanner: the three AE items are in neither list.
    EXPECT_EQ(keys(sheet.usedItems()), QStringList({"ReceiptDate", "Vendor"}));
    for (const char* hidden : {"RefNO", "Terms", "DueDate"})
        EXPECT_FALSE(keys(sheet.useableItems()).contains(QLatin1String(hidden))) << hidden;
    // Both lists open with their first row selected, so the arrows have an item to move without a
    // click in the list.
    EXPECT_EQ(sheet.usedSelectedRow(), 0);
    EXPECT_EQ(sheet.useableSelectedRow(), 0);
    // The list shows localized titles, whereas keys() compares the language-neutral names.
    EXPECT_EQ(sheet.tableUseTitle->item(0)->text(), localizedString("IDS_RECEIPT_RECEIPTDATE"));

    // Each move is sent and the rules' answer shown; the last available item leaves the left arrow
    // disabled and its box hidden.
    while (!sheet.useableItems().isEmpty()) {
        const ObjectPtr before = sheet.displayObject();
        // The name is copied before the click because the lists are rebuilt afterwards. This also
        // relies on a row being selected again after each move.
        const QString moving = *sheet.useableItems()[sheet.useableSelectedRow()].simpleTitle;
        sheet.btnLeft->click();
        const auto sent = DetailRecorder::instance().take();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].type, rawString(T::TypFNUseItemChange));
        // Moving an item with the left arrow is change kind 0; reordering by dragging, tested
        // below, is kind 2.
        EXPECT_EQ(sent[0].payload.value<DetailTypFNUseItemChange>().changeKind, 0);
        settle(sheet, before);
        // A moved item joins the used list at its end, whichever row it came from.
        EXPECT_EQ(keys(sheet.usedItems()).last(), moving);
    }
    EXPECT_FALSE(sheet.btnLeft->isEnabled());
    EXPECT_DOUBLE_EQ(opacity(sheet.btnLeft), 0.65);
    EXPECT_TRUE(sheet.boxLeft->isHidden());
    EXPECT_DOUBLE_EQ(opacity(sheet.btnRight), 1.0);
    // The stored lists keep the hidden items as available, unused.
    const QList<UIInfo> useable = stored(sheet.displayObject(), "ReceiptUseableItems");
    EXPECT_EQ(keys(useable), QStringList({"RefNO", "Terms", "DueDate"}));
    for (const UIInfo& i : useable)
        EXPECT_EQ(i.value, 0);
    const QList<UIInfo> used = stored(sheet.displayObject(), "ReceiptUsedItems");
    // The value of a used item is its place counted from 1, so the first has 1 and the second 2.
    // Available items have 0.
    for (qsizetype i = 0; i < used.size(); ++i)
        EXPECT_EQ(used[i].value, i + 1);

    // Removing the last row selects the new last row; the only used item is never removed.
    sheet.tableUseTitle->setCurrentRow(int(sheet.usedItems().size()) - 1);
    // With three used items and row 2 selected, a click leaves two items and row 1 selected, so
    // the loop can go on without choosing a row again.
    while (sheet.usedItems().size() > 1) {
        const ObjectPtr before = sheet.displayObject();
        sheet.btnRight->click();
        EXPECT_EQ(DetailRecorder::instance().take().size(), 1);
        settle(sheet, before);
        EXPECT_EQ(sheet.usedSelectedRow(), sheet.usedItems().size() - 1);
    }
    // One item is left, so this click must raise the alert and send nothing.
    sheet.btnRight->click();
    EXPECT_EQ(alerts->keys, QStringList({"IDS_MSG_TYPE_TITLE_ITEM_ONLYONE"}));
    alerts->answer(true);
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    EXPECT_EQ(sheet.usedItems().size(), 1);
}

TEST_F(FileNameOption, DraggedRowsMoveOnlyBetweenOtherRows) {
    FileNameOptionWndController sheet;
    ObjectPtr o = receiptObject(0);
    open(sheet, o);
    // Two available items join the two used ones, which gives the four rows the drags need. Each
    // move is settled before the next so that the click works on the refreshed lists.
    for (int i = 0; i < 2; ++i) {
        const ObjectPtr before = sheet.displayObject();
        sheet.btnLeft->click();
        settle(sheet, before);
    }
    ASSERT_EQ(sheet.usedItems().size(), 4);
    DetailRecorder::instance().take();
    const QStringList start = keys(sheet.usedItems());

    sheet.tableUseTitle->setCurrentRow(0);
    // The caller owns the payload, and the same one serves all the drops of row 0 below.
    std::unique_ptr<QMimeData> data(sheet.writeRows(sheet.tableUseTitle));
    ASSERT_TRUE(data);
    // The payload offers the window's own format and nothing else, so there is no plain text for
    // another drop target to take.
    EXPECT_EQ(data->formats(), QStringList({FileNameOptionWndController::kRowMimeType}));
    // On its own place or just below it nothing is offered.
    EXPECT_FALSE(dropOn(sheet, data.get(), 0));
    EXPECT_FALSE(dropOn(sheet, data.get(), 1));
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    // Other payloads are refused, also as plain text.
    QMimeData text;
    // The text looks like a row number and gap 3 is a valid target, so the refusal can come only
    // from the format.
    text.setText(QStringLiteral("0"));
    EXPECT_FALSE(dropOn(sheet, &text, 3));

    // Row 0 between rows 2 and 3 lands at 2 and stays selected.
    const ObjectPtr before = sheet.displayObject();
    // The gap is counted before the row is taken out. From A, B, C, D, dropping A before D gives
    // B, C, A, D: removing row 0 shifts gap 3 to index 2.
    EXPECT_TRUE(dropOn(sheet, data.get(), 3));
    const auto sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    const auto change = sent[0].payload.value<DetailTypFNUseItemChange>();
    EXPECT_EQ(change.changeKind, 2);
    // The action also carries the order from before the drag.
    EXPECT_EQ(keys(change.oldItems), start);
    settle(sheet, before);
    const QStringList moved{start[1], start[2], start[0], start[3]};
    EXPECT_EQ(keys(sheet.usedItems()), moved);
    EXPECT_EQ(sheet.usedSelectedRow(), 2);
    const QList<UIInfo> used = stored(sheet.displayObject(), "ReceiptUsedItems");
    EXPECT_EQ(keys(used), moved);
    for (qsizetype i = 0; i < used.size(); ++i)
        EXPECT_EQ(used[i].value, i + 1);
    // The rules rebuilt the format in the new order.
    const QString format = sheet.txtTitle->text();
    // The item now at 0 used to stand behind the one now at 2, so this comparison holds only if
    // the text was rebuilt.
    EXPECT_LT(format.indexOf(*sheet.usedItems()[0].title), format.indexOf(*sheet.usedItems()[2].title));
}

TEST_F(FileNameOption, CloudReceiptsHideTheScanDateAndKeepItStored) {
    FileNameOptionWndController sheet;
    const ObjectPtr o = receiptObject(3);
    open(sheet, o);
    EXPECT_FALSE(keys(sheet.useableItems()).contains(QStringLiteral("ScanDate")));
    EXPECT_TRUE(sheet.txtTitle->isReadOnly());
    EXPECT_TRUE(sheet.labelMark->isHidden());
    EXPECT_TRUE(sheet.txtMark->isHidden());
    const ObjectPtr before = sheet.displayObject();
    // Any move makes the sheet write both lists back. That is the moment when an item missing from
    // the window could be lost from the stored list.
    sheet.btnLeft->click();
    settle(sheet, before);
    const QList<UIInfo> useable = stored(sheet.displayObject(), "ReceiptUseableItems");
    // An item without a name compares unequal here, so it is passed over.
    const auto scanDate = std::find_if(useable.begin(), useable.end(), [](const UIInfo& i) {
        return i.simpleTitle == QStringLiteral("ScanDate");
    });
    ASSERT_NE(scanDate, useable.end());
    EXPECT_EQ(scanDate->value, 0);
}

TEST_F(FileNameOption, AeReceiptLayoutTitlesByDestination) {
    // One destination and layout with the title expected for the receipt date in the used list. ae
    // drives the layout switch, not the scanner, which counts as AE in every row.
    struct Row {
        qint64 destination;
        bool ae;
        const char* listTitle;
    };
    for (const Row r :
         {Row{0, true, "IDS_RECEIPT_RECEIPTDATE_AE"}, Row{4, true, "IDS_RECEIPT_RECEIPTDATE_AE"},
          Row{1, true, "IDS_RECEIPT_RECEIPTDATE"}, Row{0, false, "IDS_RECEIPT_RECEIPTDATE"}}) {
        FileNameOptionWndController sheet;
        // Both functions are replaced before open, because the lists are filled from their
        // answers. The second lambda copies its flag and so doesn't depend on the loop's row.
        sheet.deviceIsAE = [] { return true; };
        sheet.docTypePopUpHidden = [ae = r.ae] { return ae; };
        const ObjectPtr o = receiptObject(r.destination);
        open(sheet, o);
        EXPECT_EQ(sheet.tableUseTitle->item(0)->text(), localizedString(r.listTitle)) << r.destination;
        // The AE items are offered under the AE layout only.
        EXPECT_EQ(keys(sheet.useableItems()).contains(QStringLiteral("RefNO")), r.ae) << r.destination;
        // The format text follows the layout alone, whatever the destination.
        const QString shown =
            localizedString(r.ae ? "IDS_RECEIPT_RECEIPTDATE_AE" : "IDS_RECEIPT_RECEIPTDATE");
        // For destination 1 with the AE layout the two texts differ: the list shows the plain
        // title and the format the AE one.
        EXPECT_TRUE(sheet.txtTitle->text().contains(shown)) << sheet.txtTitle->text().toStdString();
        sheet.window()->hide();
    }
}

TEST_F(FileNameOption, FormatFieldTakesOnlyMarksBetweenItems) {
    FileNameOptionWndController sheet;
    const ObjectPtr o = receiptObject(0);
    open(sheet, o);
    QLineEdit* f = sheet.txtTitle;
    const QString start = f->text();
    const int mark = int(f->text().indexOf(QLatin1Char('_')));
    // The mark must stand behind an item name. A result of -1 would mean there is no separator,
    // and 0 would put it at the edge, where marks are refused.
    ASSERT_GT(mark, 0) << start.toStdString();

    f->setFocus();
    // A letter, a mark at either end and a cut into an item name are refused.
    f->setCursorPosition(mark + 1);
    // The cursor is just behind the separator, a place where a mark could go, so the letter is
    // refused for what it is and not for where it is.
    QTest::keyClicks(f, QStringLiteral("x"));
    f->setCursorPosition(0);
    QTest::keyClick(f, Qt::Key_Minus);
    f->end(false);
    QTest::keyClick(f, Qt::Key_Minus);
    // At the end of the text Backspace would cut the last letter off an item's name.
    QTest::keyClick(f, Qt::Key_Backspace);
    EXPECT_EQ(f->text(), start);
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    // Another mark in place of the separator is taken and sent.
    f->setSelection(mark, 1);
    // Typing over the selected separator swaps it in a single edit, so the text is never without a
    // mark between the two items. "A_B" becomes "A-B" and one action is sent.
    QTest::keyClick(f, Qt::Key_Minus);
    QString changed = start;
    changed[mark] = QLatin1Char('-');
    EXPECT_EQ(f->text(), changed);
    const auto sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].type, rawString(T::TypFNCustomFormatChange));
    const auto p = sent[0].payload.value<DetailTypFNCustomFormatChange>();
    EXPECT_EQ(p.docType, 3);
    EXPECT_EQ(receiptDetail(p.object)->TypFNCustomFormat->strValue, changed);
}

TEST_F(FileNameOption, OkWithoutUsedItemsWarnsAndStaysOpen) {
    FileNameOptionWndController sheet;
    const ObjectPtr o = receiptObject(0);
    // Points into the object's own content, so the inserts below change the profile directly. They
    // come before open, which shows the sheet the finished lists.
    auto* items = std::get_if<QVariantMap>(&receiptDetail(o)->TypFNUseItem->content);
    ASSERT_TRUE(items);
    // Both lists are copied before either is replaced. All items then count as available, and
    // their values are set to 0 to match.
    QList<UIInfo> all = stored(o, "ReceiptUsedItems") + stored(o, "ReceiptUseableItems");
    for (UIInfo& i : all)
        i.value = 0;
    items->insert(QStringLiteral("ReceiptUsedItems"), QVariant::fromValue(QList<UIInfo>()));
    items->insert(QStringLiteral("ReceiptUseableItems"), QVariant::fromValue(all));
    open(sheet, o);
    sheet.btnOK->click();
    EXPECT_EQ(alerts->keys, QStringList({"IDS_MSG_TITLE_ITEM_EMPTYMSG"}));
    alerts->answer(true);
    // The refused OK neither sends a close action nor hides the window, so the user can still pick
    // an item.
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    EXPECT_TRUE(sheet.window()->isVisible());
    EXPECT_FALSE(sheet.btnRight->isEnabled());
    EXPECT_TRUE(sheet.boxRight->isHidden());
}

TEST_F(FileNameOption, FromTheFileNamePaneCancelGivesTheProfileBackAndOkKeepsIt) {
    // Both runs make the same change and differ only in the button that ends them, so the final
    // item count shows what that button does.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        QVDetailFileNameViewController pane;
        const ObjectPtr o = receiptObject(0);
        DetailProfileState s = DetailProfileState::fresh();
        s.displayObject = o;
        s.deviceType = 19;
        s.docType = 3;
        DetailRecorder::instance().seed(DetailProfileState::fresh());
        pane.show();
        DetailRecorder::instance().seed(s);
        waitFor([&] { return pane.displayObject() == o; });
        DetailRecorder::instance().take();
        FileNameOptionWndController* sheet = pane.optionWindow();
        bool done = false;
        // optionAction below blocks while the window is open, so the steps are queued beforehand
        // and run inside it.
        QTimer::singleShot(0, &pane, [&] {
            const auto steps = [&] {
                // The sheet works on a copy of the pane's object. The two used items show that its
                // lists are filled, so the arrow has something to move.
                QTRY_VERIFY_WITH_TIMEOUT(sheet->window()->isVisible() && sheet->displayObject() != o &&
                                             sheet->usedItems().size() == 2,
                                         20000);
                const ObjectPtr before = sheet->displayObject();
                sheet->btnLeft->click();
                QTRY_VERIFY_WITH_TIMEOUT(sheet->displayObject() != before && sheet->usedItems().size() == 3,
                                         20000);
                (ok ? sheet->btnOK : sheet->btnCancel)->click();
                done = true;
            };
            steps();
            // A check that fails on the way still ends the modal run.
            if (!done) sheet->window()->close();
        });
        pane.optionAction();
        EXPECT_TRUE(done);
        EXPECT_FALSE(sheet->isRunning());
        EXPECT_FALSE(sheet->window()->isVisible());
        const auto sent = DetailRecorder::instance().take();
        // The opening, the item move and the closing are the least that must have been sent; the
        // checks below read the first and the last.
        ASSERT_GE(sent.size(), 3);
        EXPECT_EQ(sent.first().type, rawString(T::SheetWndOpen));
        EXPECT_EQ(sent.first().payload.value<DetailProfileState>().sheetWndID, 4);
        EXPECT_EQ(sent.last().type, rawString(T::SheetWndClose));
        EXPECT_EQ(sent.last().payload.value<DetailSheetWndClose>().confirmed, ok);
        // The pane draws the object the slice keeps: three used items after OK, two after Cancel.
        waitFor([&] { return pane.displayObject() != o; });
        // Receipts start with two used items and the sheet adds one, so 3 means the change was
        // kept and 2 that it was undone.
        EXPECT_EQ(stored(pane.displayObject(), "ReceiptUsedItems").size(), ok ? 3 : 2);
    }
}

TEST_F(FileNameOption, Screenshots) {
    for (const bool arabic : {false, true}) {
        // Set before the sheet is built, which picks its texts and arrow pictures by language.
        profileEnvironment().localLanguage = [arabic] {
            return arabic ? Languages::LAN_AR : Languages::LAN_EN;
        };
        FileNameOptionWndController sheet;
        QWidget* w = sheet.sheetWindow();
        // A set palette keeps the picture independent of the desktop's colours.
        w->setPalette(qv::testing::windowPalette(false));
        const ObjectPtr o = receiptObject(0);
        open(sheet, o);
        // In Arabic the button takes the picture of the opposite arrow, while its name and its
        // action stay the same.
        EXPECT_EQ(sheet.btnLeft->property("imageName").toString(), arabic ? "icn_cursor_R" : "icn_cursor_L");
        qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); }, QV_GOLDEN_DIR,
                                                  arabic ? "detail-file-name-option-arabic"
                                                         : "detail-file-name-option");
        w->hide();
    }
    // Gives the shared environment its own language function back for the tests that run later.
    resetProfileEnvironment();
}
