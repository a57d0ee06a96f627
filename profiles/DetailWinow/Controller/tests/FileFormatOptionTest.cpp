// The file-format option window, fed by the slice through the real reducer and rules engine, and
// opened from the file-format pane.
#include "DetailOtherFixture.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/detail/FileFormatOptionSheetController.h"
#include "qv/profiles/detail/QVDetailFileFormatViewController.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include "dazu/common/UI/QVButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace qv::profiles;
using namespace qv::profiles::testing;
using T = DetailProfileActionTypes;

namespace {

// A PDF profile of `deviceType` for `destination` as the rules make it.
ObjectPtr pdfObject(qint64 deviceType, qint64 destination) {
    return profileObject(deviceType, destination);
}

// Gives the detail entry under key "1", the same document type that sheetState sets. The result is
// a shared pointer into the object, so a test that writes through it changes the object itself.
QSharedPointer<QVDisplayModeDetail> detailOf(const ObjectPtr& o) {
    return findDetail(o->DocDetails, QStringLiteral("1"));
}

// A state as it stands while this window is open. The sheetWndID of 5 is the number the pane sends
// when it opens the window, which the cancel test checks.
DetailProfileState sheetState(const ObjectPtr& object, qint64 deviceType) {
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = object;
    s.deviceType = deviceType;
    s.docType = 1;
    s.sheetWndID = 5;
    return s;
}

class FileFormatOption : public DetailOther {
protected:
    // Shows the window first and seeds the slice afterwards, so the object reaches a sheet that is
    // already on screen. A failed ASSERT here leaves only this helper; the calling test runs on.
    void open(FileFormatOptionSheetController& sheet, const ObjectPtr& object, qint64 deviceType) {
        QWidget* w = sheet.sheetWindow();
        ASSERT_TRUE(w);
        ASSERT_TRUE(showOnScreen(w));
        DetailRecorder::instance().seed(sheetState(object, deviceType));
        waitFor([&] { return sheet.displayObject() == object; });
        // Drops what showing and seeding recorded, so that a test counts only the actions it
        // causes itself.
        DetailRecorder::instance().take();
    }
    // Types `keys` into `field` and gives its text.
    static QString type(QLineEdit* field, const QString& keys) {
        field->setFocus();
        // Sends one key event per character, so the field judges each one by itself and a refused
        // character leaves the earlier ones in place.
        QTest::keyClicks(field, keys);
        return field->text();
    }
};

} // namespace

TEST_F(FileFormatOption, RowsAndHeightsByProfileKind) {
    // One profile and the layout expected for it. methodHidden is written into the object; the
    // fields after it are expectations. A keyLoopLength above 0 turns the tab order check on, and
    // -1 leaves it out.
    struct Row {
        const char* what;
        qint64 deviceType, destination;
        bool methodHidden;
        int body, window;
        bool language, split;
        int keyLoopLength;
    };
    // In each row the window is 56 higher than the body, for example 170 against 114. Showing the
    // recognition choice adds 290 to the cloud body (114 to 404) and 240 to the folder body (384
    // to 624).
    const Row rows[] = {
        {"cloud, no recognition choice", 19, 3, true, 114, 170, true, false, -1},
        {"cloud with the recognition choice", 19, 2, false, 404, 460, true, false, -1},
        {"network folder on Harrier", 51, 4, true, 204, 260, true, false, 4},
        {"network folder on another model", 19, 4, true, 384, 440, false, true, 4},
        {"folder", 19, 0, true, 384, 440, false, true, -1},
        {"folder with the recognition choice", 19, 0, false, 624, 680, false, true, -1},
    };
    for (const Row& r : rows) {
        FileFormatOptionSheetController sheet;
        const ObjectPtr o = pdfObject(r.deviceType, r.destination);
        // Has to be set before open, because the sheet lays itself out from the object it is
        // seeded with.
        detailOf(o)->TextOCRMethod->isHidden = r.methodHidden;
        open(sheet, o, r.deviceType);
        // The window takes its new height from the X server, which on a busy machine answers after
        // the sheet has laid itself out.
        waitFor([&] { return sheet.window()->height() == r.window; });
        EXPECT_EQ(sheet.bodyView->height(), r.body) << r.what;
        EXPECT_EQ(sheet.window()->height(), r.window) << r.what;
        // isHidden reads the widget's own flag, so the answer doesn't depend on whether its
        // parents are on screen.
        EXPECT_EQ(!sheet.popLanguage->isHidden(), r.language) << r.what;
        EXPECT_EQ(!sheet.labelPassword->isHidden(), r.split) << r.what;
        // A network folder keeps the short tab order on every model: searchable box, language,
        // Cancel, OK.
        if (r.keyLoopLength > 0) {
            const QList<QWidget*> shortOrder{sheet.chkSearchPDF, sheet.popLanguage, sheet.btnCancel,
                                             sheet.btnOK};
            EXPECT_EQ(sheet.keyLoop(), shortOrder) << r.what;
        }
        sheet.window()->hide();
    }
}

// An entry outside the range brings back the last good count instead of leaving the field empty or
// at 0. Starting from 5, an emptied field and "0" both give 5, then "1" gives 1 and "999" gives
// 999.
TEST_F(FileFormatOption, PageCountKeepsOneToNineHundredNinetyNine) {
    FileFormatOptionSheetController sheet;
    const ObjectPtr o = pdfObject(19, 0);
    // Splitting is switched on and the count enabled before the sheet opens, so that the number
    // field can be edited.
    detailOf(o)->FileSplit->value = 1;
    detailOf(o)->SplitPageNumber->value = 5;
    detailOf(o)->SplitPageNumber->isEnable = true;
    open(sheet, o, 19);
    QLineEdit* f = sheet.txtPageNum;
    struct Row {
        const char* typed;
        qint64 count;
    };
    // Each row starts from the count the one before left.
    for (const Row r : {Row{"", 5}, Row{"0", 5}, Row{"1", 1}, Row{"999", 999}}) {
        // With the whole text selected, the first key replaces the old count instead of adding to
        // it.
        f->selectAll();
        // An empty string has no keys to type, so that row deletes the selected text with
        // Backspace.
        if (*r.typed)
            type(f, QString::fromLatin1(r.typed));
        else
            QTest::keyClick(f, Qt::Key_Backspace);
        EXPECT_EQ(sheet.pageNumValue(), r.count) << r.typed;
        EXPECT_EQ(f->text(), QString::number(r.count)) << r.typed;
        const auto sent = DetailRecorder::instance().take();
        // A change is expected for the refused entries too; it then carries the count that was
        // kept.
        ASSERT_FALSE(sent.isEmpty()) << r.typed;
        // Typing "999" takes three keys and may send a change for each, so the last one is read,
        // which holds the finished number.
        const auto change = sent.last().payload.value<DetailActionChange>();
        EXPECT_EQ(change.control, QVControlID::kSplitPageNumber);
        EXPECT_EQ(detailOf(change.object)->SplitPageNumber->value, r.count) << r.typed;
    }
    // A fourth digit is refused.
    f->end(false);
    // The cursor is at the end with nothing selected, so the digit would make 9999 if the field
    // took it.
    type(f, QStringLiteral("9"));
    EXPECT_EQ(f->text(), QStringLiteral("999"));
}

TEST_F(FileFormatOption, PasswordFieldsAndTheirCheckOnOk) {
    FileFormatOptionSheetController sheet;
    const ObjectPtr o = pdfObject(19, 0);
    const auto d = detailOf(o);
    // The password controls are made visible and enabled first, since the test types into them.
    for (const auto& m : {d->SavePassword2, d->UseFixedPassword, d->Password2}) {
        m->isEnable = true;
        m->isHidden = false;
    }
    // Mode 2 together with a fixed password value of 1 is the pair that ticking both password
    // boxes produces, as PasswordBoxesGiveTheMode shows.
    d->SavePassword2->value = 2;
    d->UseFixedPassword->value = 1;
    open(sheet, o, 19);
    // Two spaces stay two spaces; a 17th character or one outside space to tilde is refused.
    EXPECT_EQ(type(sheet.pdfPassword, QStringLiteral("ab  ")), QStringLiteral("ab  "));
    sheet.pdfPassword->clear();
    // Seventeen characters are typed, sixteen "k" and one "z"; the "z" is the one that must not
    // arrive.
    EXPECT_EQ(type(sheet.pdfPassword, QString(16, QChar('k')) + QStringLiteral("z")),
              QString(16, QChar('k')));
    sheet.pdfPassword->clear();
    sheet.pdfPassword->setFocus();
    QTest::keyClick(sheet.pdfPassword, Qt::Key_P);
    // The text is passed along with the key, so the field receives the accented letter itself. The
    // Q after it shows that typing goes on normally after a refusal.
    QTest::sendKeyEvent(QTest::Click, sheet.pdfPassword, Qt::Key_Eacute, QStringLiteral("\u00e9"),
                        Qt::NoModifier);
    QTest::keyClick(sheet.pdfPassword, Qt::Key_Q);
    EXPECT_EQ(sheet.pdfPassword->text(), QStringLiteral("pq"));
    // Unlike the page count, a typed password sends no action. The sheet writes it straight into
    // the object it shows, which the next check reads through d.
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    EXPECT_EQ(d->PDFPassword->strValue, QStringLiteral("pq"));

    // Different passwords, then two empty ones, are refused; equal ones close the window.
    sheet.pdfPasswordAgain->setText(QStringLiteral("other"));
    // At this point the fields hold "pq" and "other", so the first refusal is for passwords that
    // differ. Clearing both then makes them equal but empty, which is refused for its own reason.
    sheet.btnOK->click();
    sheet.pdfPassword->clear();
    sheet.pdfPasswordAgain->clear();
    sheet.btnOK->click();
    EXPECT_EQ(alerts->keys, QStringList({"IDS_MSG_PASSWORDISNOTSAME", "IDS_MSG_PASSWORDISNULL"}));
    // Two alerts are waiting, one for each refused OK, and each takes one answer.
    alerts->answer(true);
    alerts->answer(true);
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    type(sheet.pdfPassword, QStringLiteral("same"));
    type(sheet.pdfPasswordAgain, QStringLiteral("same"));
    sheet.btnOK->click();
    const auto sent = DetailRecorder::instance().take();
    // The accepted OK sends the close action alone, so the password has to travel in the object of
    // that action.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].type, rawString(T::SheetWndClose));
    const auto close = sent[0].payload.value<DetailSheetWndClose>();
    EXPECT_TRUE(close.confirmed);
    EXPECT_EQ(detailOf(close.object)->PDFPassword->strValue, QStringLiteral("same"));
    // The window forgets the passwords when it closes.
    EXPECT_TRUE(sheet.pdfPassword->text().isEmpty());
    EXPECT_TRUE(sheet.pdfPasswordAgain->text().isEmpty());
}

// Two check boxes are folded into one stored mode: 0 for no password, 1 for a password that isn't
// fixed, 2 for a fixed one.
TEST_F(FileFormatOption, PasswordBoxesGiveTheMode) {
    FileFormatOptionSheetController sheet;
    const ObjectPtr o = pdfObject(19, 0);
    const auto d = detailOf(o);
    for (const auto& m : {d->SavePassword2, d->UseFixedPassword}) {
        m->isEnable = true;
        m->isHidden = false;
    }
    // Mode 1 opens the sheet with the password box ticked, so the first click in the loop turns it
    // off and the second turns it on again.
    d->SavePassword2->value = 1;
    open(sheet, o, 19);
    struct Row {
        QCheckBox* box;
        bool fixedOn;
        qint64 mode;
    };
    // The password box off gives 0 whatever the fixed box shows; on gives 1 or 2 by it.
    for (const Row r : {Row{sheet.chkPdfPassword, true, 0}, Row{sheet.chkPdfPassword, false, 1}}) {
        // setChecked only prepares the box. The click below is what sends, and the count of one
        // action confirms that the preparation sent nothing.
        sheet.chkFixedPdfPassword->setChecked(r.fixedOn);
        r.box->click();
        const auto sent = DetailRecorder::instance().take();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].payload.value<DetailActionChange>().control, QVControlID::kSavePassword2);
        EXPECT_EQ(detailOf(sent[0].payload.value<DetailActionChange>().object)->SavePassword2->value, r.mode);
    }
    sheet.chkPdfPassword->setChecked(true);
    sheet.chkFixedPdfPassword->setChecked(false);
    // This click ticks the fixed box while the password box is on. One action must then carry both
    // values, mode 2 and the fixed flag 1, under the fixed box's control.
    sheet.chkFixedPdfPassword->click();
    const auto sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    const auto change = sent[0].payload.value<DetailActionChange>();
    EXPECT_EQ(change.control, QVControlID::kUseFixedPassword);
    EXPECT_EQ(detailOf(change.object)->SavePassword2->value, 2);
    EXPECT_EQ(detailOf(change.object)->UseFixedPassword->value, 1);
    // The slice's own object waits for the reducer.
    EXPECT_EQ(d->SavePassword2->value, 1);
}

TEST_F(FileFormatOption, FromThePaneCancelGivesTheProfileBack) {
    QVDetailFileFormatViewController pane;
    const ObjectPtr o = pdfObject(19, 0);
    detailOf(o)->FileSplit->isEnable = true;
    detailOf(o)->FileSplit->isHidden = false;
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = o;
    s.deviceType = 19;
    // The pane is shown with a fresh state first, so that the profile reaches it as a change while
    // it is already on screen.
    DetailRecorder::instance().seed(DetailProfileState::fresh());
    pane.show();
    DetailRecorder::instance().seed(s);
    waitFor([&] { return pane.displayObject() == o; });
    DetailRecorder::instance().take();
    FileFormatOptionSheetController* sheet = pane.formatOptionWindow();
    bool done = false;
    // Queued before optionAction, which doesn't return until the window closes, so these steps run
    // inside its event loop.
    QTimer::singleShot(0, &pane, [&] {
        // The QTRY checks return from the function they stand in when they fail. As a lambda of
        // their own the steps can stop early and still reach the close below.
        const auto steps = [&] {
            // The sheet shows the slice's copy of the pane's object.
            QTRY_VERIFY_WITH_TIMEOUT(sheet->window()->isVisible() && sheet->displayObject() != o &&
                                         detailOf(sheet->displayObject()),
                                     20000);
            // An accepted change arrives as a new object, so a different pointer shows that the
            // reducer has answered.
            const ObjectPtr before = sheet->displayObject();
            sheet->radioFileSplitOn->click();
            QTRY_VERIFY_WITH_TIMEOUT(sheet->displayObject() != before, 20000);
            EXPECT_EQ(detailOf(sheet->displayObject())->FileSplit->value, 1);
            QTest::keyClick(sheet->window(), Qt::Key_Escape);
            done = true;
        };
        steps();
        // Without this a failed step would leave the window open and optionAction would never
        // return.
        if (!done) sheet->window()->close();
    });
    pane.optionAction();
    EXPECT_TRUE(done);
    EXPECT_FALSE(sheet->isRunning());
    const auto sent = DetailRecorder::instance().take();
    // At least the opening, the split change and the closing are expected, in that order.
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.first().payload.value<DetailProfileState>().sheetWndID, 5);
    EXPECT_EQ(sent.last().type, rawString(T::SheetWndClose));
    EXPECT_FALSE(sent.last().payload.value<DetailSheetWndClose>().confirmed);
    waitFor([&] { return pane.displayObject() != o; });
    // The sheet had reached 1; the pane shows 0 again, so the cancelled choice was dropped.
    EXPECT_EQ(detailOf(pane.displayObject())->FileSplit->value, 0);
}

TEST_F(FileFormatOption, RightToLeftLayoutIsStableAndScreenshots) {
    for (const bool arabic : {false, true}) {
        // The language is set before the sheet is built, so its texts and its layout direction
        // both follow it.
        profileEnvironment().localLanguage = [arabic] {
            return arabic ? Languages::LAN_AR : Languages::LAN_EN;
        };
        FileFormatOptionSheetController sheet;
        QWidget* w = sheet.sheetWindow();
        w->setPalette(qv::testing::windowPalette(false));
        const ObjectPtr o = pdfObject(19, 0);
        detailOf(o)->FileSplit->value = 1;
        detailOf(o)->SplitPageNumber->value = 12;
        open(sheet, o, 19);
        QHash<QWidget*, QRect> first;
        for (QWidget* c : sheet.bodyView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            first.insert(c, c->geometry());
        // Laying out a second time must move nothing. Code that mirrored controls from their
        // current place instead of a fixed one would flip them back here in Arabic.
        sheet.setControlPosition();
        for (QWidget* c : sheet.bodyView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_EQ(c->geometry(), first.value(c)) << c->objectName().toStdString();
        if (arabic) {
            EXPECT_GT(sheet.labelPageSplit->x(), sheet.radioFileSplit->x());
            // The count is shown in the digits of Qt's Arabic locale, while the stored value stays
            // the number 12.
            EXPECT_EQ(sheet.txtPageNum->text(), QLocale(QLocale::Arabic).toString(12));
        }
        qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); }, QV_GOLDEN_DIR,
                                                  arabic ? "detail-file-format-option-arabic"
                                                         : "detail-file-format-option");
        w->hide();
    }
    // The language function belongs to the shared environment and would otherwise stay in force
    // for the tests that follow.
    resetProfileEnvironment();
}
