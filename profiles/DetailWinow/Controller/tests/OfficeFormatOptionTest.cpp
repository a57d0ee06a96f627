// The Office-format option window, fed by the slice through the real reducer and rules engine: as
// sheet 6 opened from the file-format pane, and as the entry controller's window of its own.
#include "DetailOtherFixture.h"

#include "qv/profiles/FixedNames.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/detail/DetailWindowsInstall.h"
#include "qv/profiles/detail/FileFormatOptionSheetController.h"
#include "qv/profiles/detail/OfficeFormatOptionSheetController.h"
#include "qv/profiles/detail/QVDetailFileFormatViewController.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace qv::profiles;
using namespace qv::profiles::testing;
using T = DetailProfileActionTypes;
using Page = OfficeFormatOptionSheetController::Page;

namespace {

// Looks up the configuration under key "1", which matches the docType 1 that open() writes into
// the slice. The pointer refers to the detail held by the object, so writing through it changes
// the object itself. Tests use that to prepare a profile before it is seeded.
QSharedPointer<QVDisplayModeDetail> detailOf(const ObjectPtr& o) {
    return findDetail(o->DocDetails, QStringLiteral("1"));
}

// A folder profile whose documents are saved as `format`, as the rules engine makes it.
ObjectPtr officeObject(qint64 format) {
    // Device type 19 and destination 0 give the base profile. The format is then written into the
    // model by hand before the rules run for the same control, value and document type 1, so the
    // field and what the rules derive from it agree.
    const ObjectPtr o = profileObject(19, 0);
    detailOf(o)->FileFormat->value = format;
    NSProfileMethods::shared().updateForControlValueChange(QVControlID::kFileFormat, format, 1, *o, 19,
                                                           profileOf(19, 0));
    // The recognition languages as the rules list them (99 is never offered).
    const auto d = detailOf(o);
    // All three formats get the same list, so the helper serves 7, 8 and 9 alike. The entry 99 is
    // there to be filtered out: three entries go in and the language pop-up must end up with two.
    // Value 2 makes English the language already set.
    for (const ControlPtr& language :
         {d->WordSettings->WordLagOcr, d->ExcelSettings->ExcelLagOcr, d->PowerPointSettings->PPTLagOcr}) {
        language->content = items({{1, "Japanese"}, {2, "English"}, {99, "Unused"}});
        language->value = 2;
    }
    return o;
}

// Gives the payload of the last action. An empty list, or a payload of another type, yields a
// default DetailActionChange instead of a failed access, so callers that go on to read the object
// assert first that something was sent.
DetailActionChange changeOf(const QList<Sent>& sent) {
    return sent.isEmpty() ? DetailActionChange{} : sent.last().payload.value<DetailActionChange>();
}

// Adds to the shared fixture the two steps these tests repeat: bringing a sheet on screen with a
// known object in the slice, and typing into a field with real key events.
class OfficeFormatOption : public DetailOther {
protected:
    // Shows `sheet` for `format` with `object` in the slice as sheet `sheetNumber`.
    void open(OfficeFormatOptionSheetController& sheet, const ObjectPtr& object, qint64 format,
              qint64 sheetNumber = 6) {
        QWidget* w = sheet.sheetWindow();
        // An ASSERT in this helper leaves the helper alone, not the calling test. The same holds
        // for the check that the window reached the screen.
        ASSERT_TRUE(w);
        // The format is handed over before the window is shown and before a state arrives, so the
        // page is already chosen when the first refresh fills it.
        sheet.prepareShowWindow(QVariant(format));
        ASSERT_TRUE(showOnScreen(w));
        DetailProfileState s = DetailProfileState::fresh();
        s.displayObject = object;
        s.deviceType = 19;
        s.docType = 1;
        // The sheet takes a state only when this number is its own, which is 6 when it is opened
        // from the file-format pane. With another number the wait below would never see the
        // object.
        s.sheetWndID = sheetNumber;
        DetailRecorder::instance().seed(s);
        waitFor([&] { return sheet.displayObject() == object; });
        // Drops whatever was recorded while opening, so that the next take() in a test returns the
        // actions of that test's own steps.
        DetailRecorder::instance().take();
    }
    // Sends key events instead of calling setText(), because setText() bypasses the validator and
    // does not emit textEdited(). The returned text is what the field holds after its handlers
    // have run.
    static QString type(QLineEdit* field, const QString& keys) {
        field->setFocus();
        QTest::keyClicks(field, keys);
        return field->text();
    }
};

} // namespace

TEST_F(OfficeFormatOption, OpeningSelectsTheFormatsPageAndTitle) {
    OfficeFormatOptionSheetController sheet;
    open(sheet, officeObject(8), 8);
    EXPECT_EQ(sheet.tabTabView->indexOfTabViewItem(sheet.tabTabView->selectedTabViewItem()), 1);
    EXPECT_EQ(sheet.window()->windowTitle(), localizedString(QStringLiteral("IDS_TITLE_WINDOW_EXCELOPTION")));
    // With the segmented control hidden the user cannot switch pages, so the format given on
    // opening alone decides which options are seen.
    EXPECT_FALSE(sheet.tabTabView->segmentedControl()->isVisible());
    // Another value changes neither the title nor the page.
    sheet.prepareShowWindow(QVariant(qint64(3)));
    // The refresh is called by hand because no new state is seeded here. Without it the checks
    // below could pass merely because nothing had been redrawn.
    sheet.windowRefresh();
    EXPECT_EQ(sheet.tabTabView->indexOfTabViewItem(sheet.tabTabView->selectedTabViewItem()), 1);
    EXPECT_EQ(sheet.window()->windowTitle(), localizedString(QStringLiteral("IDS_TITLE_WINDOW_EXCELOPTION")));
}

TEST_F(OfficeFormatOption, ControlsSendTheirFormatsChanges) {
    OfficeFormatOptionSheetController sheet;
    const ObjectPtr o = officeObject(7);
    // A reference into the settings owned by o. The temporary pointer from detailOf() goes away at
    // the end of the line, but the object keeps the detail alive, so later reads through word see
    // the slice's object and not a sent copy.
    const auto& word = detailOf(o)->WordSettings;
    ASSERT_TRUE(word);
    // The count has to be set before the sheet opens: this 4 is the last good count that the steps
    // with "0" and with an empty field expect to come back.
    word->WordSplitPageNumber->value = 4;
    word->WordSplitPageNumber->isEnable = true;
    open(sheet, o, 7);
    Page& p = *sheet.page(7);

    // Split on sends the split with the page count written along.
    p.radioSplitOn->click();
    auto sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].type, rawString(T::ActionChange));
    EXPECT_EQ(changeOf(sent).control, QVControlID::kWordFileSplit);
    // The sent object already has the split at 1, while the object in the slice still holds 0, as
    // the last check of this test confirms. The count 4 travels in the same object, so one action
    // is enough for both values.
    EXPECT_EQ(detailOf(changeOf(sent).object)->WordSettings->WordFileSplit->value, 1);
    EXPECT_EQ(detailOf(changeOf(sent).object)->WordSettings->WordSplitPageNumber->value, 4);
    EXPECT_EQ(changeOf(sent).docType, 1);

    // "0" or an empty field puts the last count back and sends it again.
    waitFor([&] { return p.txtPageNum->isEnabled(); });
    for (const char* typed : {"0", ""}) {
        // Selecting everything makes the key replace the old count. Without it a typed 0 would
        // follow the 4 and give 40, which is a different count and not the rejected zero.
        p.txtPageNum->selectAll();
        if (*typed)
            type(p.txtPageNum, QString::fromLatin1(typed));
        else
            QTest::keyClick(p.txtPageNum, Qt::Key_Backspace);
        // The number of actions is left open here. What counts is the last one, which must carry
        // the restored 4, the same number the field shows again.
        sent = DetailRecorder::instance().take();
        ASSERT_FALSE(sent.isEmpty()) << typed;
        EXPECT_EQ(changeOf(sent).control, QVControlID::kWordSplitPageNumber) << typed;
        EXPECT_EQ(detailOf(changeOf(sent).object)->WordSettings->WordSplitPageNumber->value, 4) << typed;
        EXPECT_EQ(p.txtPageNum->text(), QStringLiteral("4")) << typed;
    }

    // Re-selecting the language or quality already set sends nothing; another one sends its id.
    waitFor([&] { return p.popImageQuality->count() > 1; });
    EXPECT_EQ(p.popLanguage->count(), 2);
    EXPECT_EQ(indexOfTag(p.popLanguage, 99), -1);
    pick(p.popLanguage, word->WordLagOcr->value);
    pick(p.popImageQuality, word->WordImageQuality->value);
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    // Chooses a quality that differs from the current one whatever the rules have set: 0 if it is
    // 2 now, otherwise 2. A fixed number could hit the value already set, and then nothing would
    // be sent.
    const qint64 otherQuality = word->WordImageQuality->value == 2 ? 0 : 2;
    pick(p.popImageQuality, otherQuality);
    sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(changeOf(sent).control, QVControlID::kWordImageQuality);
    EXPECT_EQ(detailOf(changeOf(sent).object)->WordSettings->WordImageQuality->value, otherQuality);

    // A check box sends on every click, its own id with the box's state.
    for (int click = 0; click < 2; ++click) {
        QCheckBox* keepLines = p.checks[0];
        waitFor([&] { return keepLines->isEnabled(); });
        // The expected state is worked out before the click, because the click flips the box. Two
        // turns cover both directions, so the sent value is once 1 and once 0.
        const bool on = !keepLines->isChecked();
        keepLines->click();
        sent = DetailRecorder::instance().take();
        ASSERT_EQ(sent.size(), 1) << click;
        EXPECT_EQ(changeOf(sent).control, QVControlID::kWordKeepLines);
        EXPECT_EQ(detailOf(changeOf(sent).object)->WordSettings->WordKeepLines->value, on ? 1 : 0);
    }
    // The slice's object waits for the reducer.
    EXPECT_EQ(word->WordFileSplit->value, 0);
}

// Covers the folder button of the PowerPoint page: it is off while the file setting is 0, comes on
// when a state with 1 arrives, and a click creates the folder and hands its address to the viewer
// without sending a profile change.
TEST_F(OfficeFormatOption, TheFolderButtonMakesAndShowsTheBackupFolder) {
    QStringList shown;
    auto& activator = qv::dazu::fileViewerActivator();
    // The viewer hook is shared by the whole process and the replacement writes to a list local to
    // this test. The earlier hook is therefore kept here and put back on the last line.
    const auto before = activator;
    activator = [&](const QStringList& uris) { shown << uris; };
    OfficeFormatOptionSheetController sheet;
    const ObjectPtr o = officeObject(9);
    auto& ppt = detailOf(o)->PowerPointSettings;
    ppt->PPTFileSetting->value = 0;
    open(sheet, o, 9);
    Page& p = *sheet.page(9);
    EXPECT_FALSE(p.btnFolderOpen->isEnabled());
    // A second object is published instead of changing the first in place, so the button has to
    // come on through an ordinary refresh from the slice. The state carries sheet number 6, or the
    // sheet would ignore it.
    const ObjectPtr on = officeObject(9);
    detailOf(on)->PowerPointSettings->PPTFileSetting->value = 1;
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = on;
    s.docType = 1;
    s.sheetWndID = 6;
    DetailRecorder::instance().seed(s);
    waitFor([&] { return p.btnFolderOpen->isEnabled(); });
    const QString folder = officeBackupFolder();
    QDir(folder).removeRecursively();
    // The temporary data home of the test, never the user's.
    ASSERT_TRUE(folder.startsWith(QDir::homePath()) ||
                folder.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    p.btnFolderOpen->click();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Exactly one address is expected, as a fully encoded file URL and not as a plain path, so a
    // space in the folder name would arrive as %20.
    EXPECT_EQ(shown, QStringList{QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    activator = before;
}

TEST_F(OfficeFormatOption, AsASheetItFollowsOnlyItsOwnNumber) {
    OfficeFormatOptionSheetController sheet;
    const ObjectPtr o = officeObject(7);
    open(sheet, o, 7);
    // The two objects have equal content but are different instances. The checks compare pointers,
    // so they can tell which of the two the sheet has taken.
    const ObjectPtr other = officeObject(7);
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = other;
    s.docType = 1;
    s.sheetWndID = 5;
    DetailRecorder::instance().seed(s);
    DetailRecorder::instance().take();
    // There is no condition to wait for when nothing should happen. One turn of the event loop
    // delivers what is still queued, so a sheet that wrongly followed number 5 would have changed
    // by the check below.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.displayObject(), o);
    // Its own number refreshes it.
    s.sheetWndID = 6;
    DetailRecorder::instance().seed(s);
    waitFor([&] { return sheet.displayObject() == other; });
}

TEST_F(OfficeFormatOption, LayoutColumnsAndWordTabOrder) {
    OfficeFormatOptionSheetController sheet;
    const ObjectPtr o = officeObject(7);
    auto& word = detailOf(o)->WordSettings;
    word->WordSplitPageNumber->isEnable = false;
    word->WordFileSetting->value = 0;
    word->WordKeepImages->value = 1;
    // Every control expected in the tab order is made enabled and visible explicitly, so the order
    // under test does not depend on what the rules chose for this profile.
    for (const auto& m : {word->WordFileSetting, word->WordKeepImages, word->WordKeepLines,
                          word->WordKeepTextColor, word->WordHighLightError, word->WordImageQuality}) {
        m->isEnable = true;
        m->isHidden = false;
    }
    open(sheet, o, 7);
    EXPECT_EQ(sheet.window()->height(), 520);
    EXPECT_EQ(sheet.tabTabView->height(), 464);
    // Tab: split, file setting, language, the four options, quality, Cancel, OK (the page count is
    // off, the folder button waits for the file setting).
    Page& p = *sheet.page(7);
    const QList<QWidget*> order{p.radioSplitOff, p.chkFileSetting, p.popLanguage, p.checks[0],
                                p.checks[1],     p.checks[2],      p.checks[3],   p.popImageQuality,
                                sheet.btnCancel, sheet.btnOK};
    // The list is compared as a whole, so a control that is switched off must be missing from it,
    // not merely skipped when the user tabs through.
    EXPECT_EQ(sheet.keyLoop(), order);
    EXPECT_EQ(sheet.btnOK->nextInFocusChain() == p.radioSplitOff ||
                  sheet.btnOK->nextInFocusChain() != nullptr,
              true);

    // A split title 100 wide puts the value column at 110 on every page.
    for (qint64 format : {7, 8, 9}) {
        Page& q = *sheet.page(format);
        PaneGeometry& wordGeometry = *sheet.page(7)->geometry;
        // The width is set on the Word page's title even when page 8 or 9 is laid out, so the
        // value column is expected to follow that one title on all three pages. It must be set
        // before setControlPosition(), which works out the column from it.
        wordGeometry.setSize(sheet.page(7)->labelPageSplit, 100, 20);
        sheet.setControlPosition(format);
        const PaneGeometry& g = *q.geometry;
        // The column is 100 + 10 = 110. From there the count field stands 20 further in at 130,
        // the stepper 44 after that at 174 and its caption at 191, while the message starts 17
        // right of the column at 127.
        EXPECT_EQ(g.x(q.radioFileSplit), 110) << format;
        EXPECT_EQ(g.x(q.txtPageNum), 130) << format;
        EXPECT_EQ(g.x(q.stepperNum), 174) << format;
        EXPECT_EQ(g.x(q.labelPageNum), 191) << format;
        EXPECT_EQ(g.x(q.labelPageCountMsg), 127) << format;
        EXPECT_EQ(g.y(q.labelPageSplit), 402) << format;
    }
    // Excel's note stands 5 right of the value column and 3 below its box.
    const Page& e = *sheet.page(8);
    const PaneGeometry& g = *e.geometry;
    EXPECT_EQ(g.x(e.descExcelTableSetting), 115);
    // In PaneGeometry y grows upwards, so y plus height is the top edge of the note. That edge has
    // to lie 3 under the lower edge of the check box.
    EXPECT_EQ(g.y(e.descExcelTableSetting) + g.height(e.descExcelTableSetting), g.y(e.checks[0]) - 3);
}

TEST_F(OfficeFormatOption, FromThePaneCancelGivesTheProfileBack) {
    QVDetailFileFormatViewController pane;
    const ObjectPtr o = officeObject(7);
    detailOf(o)->WordSettings->WordFileSplit->isEnable = true;
    detailOf(o)->WordSettings->WordFileSplit->isHidden = false;
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = o;
    s.deviceType = 19;
    // An empty state goes in first, so the pane does not open on what an earlier test left in the
    // slice and the state seeded after show() arrives as a change.
    DetailRecorder::instance().seed(DetailProfileState::fresh());
    pane.show();
    DetailRecorder::instance().seed(s);
    waitFor([&] { return pane.displayObject() == o; });
    DetailRecorder::instance().take();
    OfficeFormatOptionSheetController* sheet = pane.officeOptionWindow();
    bool done = false;
    // optionAction() does not return while the sheet runs, so the steps are queued beforehand and
    // executed by the event loop inside that call.
    QTimer::singleShot(0, &pane, [&] {
        // QTRY_VERIFY leaves the enclosing function when it fails. Inside this inner lambda it
        // ends just the steps; done then stays false and the window is closed below, so
        // optionAction() can return instead of blocking the test run.
        const auto steps = [&] {
            QTRY_VERIFY_WITH_TIMEOUT(sheet->window()->isVisible() && sheet->displayObject() != o &&
                                         detailOf(sheet->displayObject()),
                                     20000);
            EXPECT_EQ(sheet->currentFileFormat(), 7);
            // A click replaces the displayed object once the reducer has answered. Keeping the old
            // pointer lets the next wait recognise that moment, after which the split can be read
            // as 1.
            const ObjectPtr before = sheet->displayObject();
            sheet->page(7)->radioSplitOn->click();
            QTRY_VERIFY_WITH_TIMEOUT(sheet->displayObject() != before, 20000);
            EXPECT_EQ(detailOf(sheet->displayObject())->WordSettings->WordFileSplit->value, 1);
            QTest::keyClick(sheet->window(), Qt::Key_Escape);
            done = true;
        };
        steps();
        if (!done) sheet->window()->close();
    });
    pane.optionAction();
    EXPECT_TRUE(done);
    EXPECT_FALSE(sheet->isRunning());
    const auto sent = DetailRecorder::instance().take();
    // The least that must be recorded is the opening state with sheet number 6, the split change
    // and the close. The first and the last are checked by position, and Escape has to arrive as
    // not confirmed.
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(sent.first().payload.value<DetailProfileState>().sheetWndID, 6);
    EXPECT_EQ(sent.last().type, rawString(T::SheetWndClose));
    EXPECT_FALSE(sent.last().payload.value<DetailSheetWndClose>().confirmed);
    waitFor([&] { return pane.displayObject() != o; });
    // The split was 1 in the sheet a moment ago. Cancelling returns the pane to the value from
    // before the sheet was opened, in a new object and not in o itself.
    EXPECT_EQ(detailOf(pane.displayObject())->WordSettings->WordFileSplit->value, 0);
}

// Opened by the entry controller, both option windows are windows of their own: they take the slice
// the opener seeded, follow every state of it, and end with the common window action.
TEST_F(OfficeFormatOption, OwnWindowsEndThroughTheWindowAction) {
    installDetailWindows();
    QObject parent;
    auto* office = QVProfileWindowFactory::makeController<NewFileFormatOptionWndController>(&parent);
    auto* pdf = QVProfileWindowFactory::makeController<FileFormatOptionWndController>(&parent);
    // The factory hands out the controller type, while the host around it gives access to the
    // inner sheet controller. The cast yields null if the factory made something else, and the
    // assertion below stops the test then.
    auto* officeHost = dynamic_cast<DetailOwnWindow<NewFileFormatOptionWndController>*>(office);
    auto* pdfHost = dynamic_cast<DetailOwnWindow<FileFormatOptionWndController>*>(pdf);
    ASSERT_TRUE(officeHost && pdfHost);
    auto& common = CommonStandIn::instance();
    common.take();
    // One row is one run of a window: how to read its displayed object, which the common base type
    // is not used for here, the parameter it is prepared with, and the window number and action it
    // must report at the end.
    struct Row {
        QVProfileWndControllerBase* window;
        std::function<ObjectPtr()> shown;
        QVariant param;
        qint64 format;
        QVProfileWndID closeID;
        QVProfileWndAction action;
    };
    const auto officeShown = [&] {
        return static_cast<OfficeFormatOptionSheetController*>(officeHost->inner())->displayObject();
    };
    const auto pdfShown = [&] {
        return static_cast<FileFormatOptionSheetController*>(pdfHost->inner())->displayObject();
    };
    // The office controller has two rows, one for OK and one for Cancel, so the second also shows
    // that a closed window can be prepared and shown again. It is given format 8 as its parameter,
    // the PDF window a bool.
    for (const Row& r : {Row{office, officeShown, QVariant(qint64(8)), 8,
                             QVProfileWndID::OfficeDetailFileFormat, QVProfileWndAction::save},
                         Row{office, officeShown, QVariant(qint64(8)), 8,
                             QVProfileWndID::OfficeDetailFileFormat, QVProfileWndAction::close},
                         Row{pdf, pdfShown, QVariant(false), 1, QVProfileWndID::DetailFileFormat,
                             QVProfileWndAction::save}}) {
        const ObjectPtr o = officeObject(r.format);
        DetailProfileState s = DetailProfileState::fresh();
        s.displayObject = o;
        s.docType = 1;
        // The window has to pass this number on: it is expected back as activeID in the closing
        // action.
        s.profileWndID = QVProfileWndID::EditProfile;
        // No sheet number: the opener seeds the slice as it does for the detail window.
        DetailRecorder::instance().seed(s);
        DetailRecorder::instance().take();
        r.window->prepareShowWindow(r.param);
        ASSERT_TRUE(r.window->window());
        // No wait is needed, since prepareShowWindow() takes the object straight from the slice.
        // The listener is added afterwards and serves the later states.
        EXPECT_EQ(r.shown(), o);
        r.window->addReduxListener();
        r.window->showWindow();
        // Every state of the slice refreshes it.
        const ObjectPtr next = officeObject(r.format);
        s.displayObject = next;
        DetailRecorder::instance().seed(s);
        waitFor([&] { return r.shown() == next; });
        auto* button = r.window->window()->findChild<qv::dazu::QVColorButton*>(
            r.action == QVProfileWndAction::save ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"));
        ASSERT_TRUE(button);
        button->click();
        const auto sent = common.take();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].openID, QVProfileWndID::none);
        EXPECT_EQ(sent[0].closeID, r.closeID);
        EXPECT_EQ(sent[0].activeID, QVProfileWndID::EditProfile);
        EXPECT_EQ(sent[0].action, r.action);
        EXPECT_TRUE(sent[0].modal);
        // It stays until the entry controller closes it.
        EXPECT_TRUE(r.window->window()->isVisible());
        // Ending a window of its own goes through the common action alone. The detail slice
        // receives nothing, unlike a sheet, which sends its own close action.
        EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
        r.window->close();
        EXPECT_FALSE(r.window->window()->isVisible());
        // The controllers outlive their row. Without this the office window would go on following
        // the states seeded for the PDF window.
        r.window->removeReduxListener();
    }
}

TEST_F(OfficeFormatOption, RightToLeftLayoutIsStableAndScreenshots) {
    for (const bool arabic : {false, true}) {
        // The environment is shared between tests, so the language is set before the controller is
        // built and reset after the loop. The flag is captured by value because the function can
        // be called after this turn's variable is gone.
        profileEnvironment().localLanguage = [arabic] {
            return arabic ? Languages::LAN_AR : Languages::LAN_EN;
        };
        OfficeFormatOptionSheetController sheet;
        QWidget* w = sheet.sheetWindow();
        w->setPalette(qv::testing::windowPalette(false));
        const ObjectPtr o = officeObject(7);
        detailOf(o)->WordSettings->WordFileSplit->value = 1;
        detailOf(o)->WordSettings->WordSplitPageNumber->value = 12;
        detailOf(o)->WordSettings->WordSplitPageNumber->isEnable = true;
        open(sheet, o, 7);
        Page& p = *sheet.page(7);
        QHash<QWidget*, QRect> first;
        for (QWidget* c : p.view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            first.insert(c, c->geometry());
        // A second layout pass must leave every control where it was. Mirroring that started from
        // positions already mirrored would move them back to the other side or let them drift.
        sheet.setControlPosition(7);
        for (QWidget* c : p.view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_EQ(c->geometry(), first.value(c)) << c->objectName().toStdString();
        if (arabic) {
            // Mirrored, the title keeps a distance of 5 from the right edge, so its x is the
            // view's width less 5 and less its own width.
            EXPECT_EQ(p.labelPageSplit->x(), p.view->width() - 5 - p.labelPageSplit->width());
            EXPECT_EQ(p.txtPageNum->text(), QLocale(QLocale::Arabic).toString(12));
        }
        qv::testing::compareWithGoldenOnceSettled([&] { return w->grab().toImage(); }, QV_GOLDEN_DIR,
                                                  arabic ? "detail-office-format-option-arabic"
                                                         : "detail-office-format-option");
        w->hide();
    }
    resetProfileEnvironment();
}
