// The other-options pane and the Hawthorn feed options: what their controls send, the model rules
// of continuous scan, paper size and long page, what they show for a state, and where they put it.
#include "DetailOtherFixture.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/detail/QVDetailFeedOptionForHawthornController.h"
#include "qv/profiles/detail/QVDetailOtherViewController.h"

#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVButtons.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

using T = DetailProfileActionTypes;

// Keeps the order of sending and drops other kinds of action, so comparing the result with a
// one-item list checks both which control was changed and that it was changed exactly once.
QList<QVControlID> controlsOf(const QList<Sent>& sent) {
    QList<QVControlID> out;
    for (const Sent& s : sent)
        if (s.type == rawString(T::OspreyActionChange)) out << s.change().control;
    return out;
}

// Makes sure the pop-up offers `tags` (the rules engine leaves some out for some destinations).
void offer(const ControlPtr& model, std::initializer_list<qint64> tags) {
    // The content is a variant, and get_if gives null when it holds something other than a list of
    // items. In that case the content is replaced by an empty list and the pointer is fetched
    // again, because the first one is null.
    auto* list = std::get_if<QList<UIInfo>>(&model->content);
    if (!list) {
        model->content = QList<UIInfo>{};
        list = std::get_if<QList<UIInfo>>(&model->content);
    }
    for (qint64 t : tags) {
        // A tag that is already present keeps its own item and text. Offering {0, 1, 2} to a list
        // holding 0 and 1 appends just "Item 2", so no tag ends up in the pop-up twice through
        // this helper.
        const bool has =
            std::any_of(list->begin(), list->end(), [t](const UIInfo& i) { return i.value == t; });
        if (!has) list->append(UIInfo(model->identifier, t, QStringLiteral("Item %1").arg(t)));
    }
}

// QComboBox marks the rows made by insertSeparator with this accessible description, which is how
// Qt itself tells them from ordinary items. Such a row still counts in count() and takes up an
// index.
bool isSeparator(const QComboBox* pop, int i) {
    return pop->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

} // namespace

// ---- actions ----

TEST_F(DetailOther, TaggedPopUpsSendOnlyAChangeAndCheckBoxesAlways) {
    QVDetailOtherViewController pane;
    ObjectPtr o = profileObject(40, 2);
    show(pane, o, 40);
    EXPECT_EQ(pane.tabTabView->currentIndex(), 1);
    // Both pop-ups are set to the value they already show. The pane has to compare the tag with
    // the model, since picking an item alone must not count as a change.
    pick(pane.popSaveOpenOsprey, 0); // the shown division
    pick(pane.popModeOsprey, 0);
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    pick(pane.popSaveOpenOsprey, 1);
    EXPECT_EQ(controlsOf(DetailRecorder::instance().take()), QList{QVControlID::kBookDivideType});
    // The new value is already in the object the pane was showing, before the state hands the pane
    // a replacement.
    EXPECT_EQ(o->BookDivideType->value, 1);
    // A sent change leads to a new display object some time later. The test runs the event loop
    // until the pane holds it, so that a late redraw does not fall between the clicks below.
    QTRY_VERIFY_WITH_TIMEOUT(pane.displayObject() != o, 20000);
    o = pane.displayObject();
    // Two clicks switch the box once each way, and each must send one change. take() also empties
    // the record, so the second round does not see the first change again.
    for (int i = 0; i < 2; ++i) {
        pane.chkMultiCrop->click();
        EXPECT_EQ(controlsOf(DetailRecorder::instance().take()), QList{QVControlID::kMulticrop});
    }
    // The sheet-fed multifeed pop-up sends only a change, its one-control boxes always.
    QVDetailOtherViewController sheetFed;
    const ObjectPtr s = profileObject(51, 0);
    show(sheetFed, s, 51);
    EXPECT_EQ(sheetFed.tabTabView->currentIndex(), 0);
    // The model starts with 2 here, so this pick repeats the shown value and sends nothing, while
    // the pick of 0 below is a real change.
    pick(sheetFed.popMultifeedDetection, 2);
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    pick(sheetFed.popMultifeedDetection, 0);
    EXPECT_EQ(controlsOf(DetailRecorder::instance().take()),
              QList{QVControlID::kMixedPaperSizeScanwithMultifeed});
    for (QCheckBox* box : {sheetFed.chkEnablesPaperRP, sheetFed.chkReduceStraightLine})
        for (int i = 0; i < 2; ++i) {
            // A disabled Qt button ignores click(), and the redraw after the first click may
            // disable the box again. It is therefore enabled before each click.
            box->setEnabled(true);
            box->click();
            EXPECT_EQ(DetailRecorder::instance().take().size(), 1) << box->objectName().toStdString();
        }
}

TEST_F(DetailOther, OspreyPaperTypeKeepsThePaperSizeOfCutSheets) {
    QVDetailOtherViewController pane;
    ObjectPtr o = profileObject(40, 2);
    o->PaperType->value = 2; // a book; no size remembered yet
    o->PageSizeCode->value = 1;
    show(pane, o, 40);
    // One full round trip: pick, collect the single change, answer what is asked, then wait until
    // the pane shows a new object. Without the wait the next pick would be compared with the old
    // state. Returns the object that was sent.
    const auto step = [&](QComboBox* pop, qint64 tag) -> ObjectPtr {
        const ObjectPtr before = pane.displayObject();
        pick(pop, tag);
        const auto sent = DetailRecorder::instance().take();
        EXPECT_EQ(sent.size(), 1);
        // Every waiting question is accepted, and the list is looked at again after each answer,
        // so a question raised by an answer is handled too.
        while (!alerts->pending.isEmpty())
            alerts->answer(true);
        waitFor([&] { return pane.displayObject() != before; });
        // EXPECT_EQ above records a failure without leaving the lambda, so an empty list can still
        // get here. A null object is returned instead of reading sent[0], and callers that use the
        // result assert on it.
        return sent.isEmpty() ? ObjectPtr() : sent[0].change().object;
    };
    // To cut sheets the first time: Auto.
    ObjectPtr sent = step(pane.popScanPaperOsprey, 1);
    ASSERT_TRUE(sent);
    // The size was 1 while the type was a book. That value is not taken over as the size of cut
    // sheets: with nothing remembered the object is sent with 0.
    EXPECT_EQ(sent->PageSizeCode->value, 0);
    // The pop-up must hold tag 2 before it can be picked below. The item is added to the model's
    // list first, then viewRefresh rebuilds the pop-up from it.
    offer(pane.displayObject()->PageSizeCode, {1, 2});
    pane.viewRefresh();
    step(pane.popPaperSizeOsprey, 2);
    step(pane.popScanPaperOsprey, 2);
    sent = step(pane.popScanPaperOsprey, 1);
    ASSERT_TRUE(sent);
    // The trace is: size 2 picked on cut sheets, type to 2 (a book), type back to 1. The sent
    // object carries 2 again, not the 0 of the first switch, so the size survived the time spent
    // as a book.
    EXPECT_EQ(sent->PageSizeCode->value, 2);
}

TEST_F(DetailOther, OspreyNoticesForAFixedSizeAndHighQuality) {
    struct Row {
        qint64 from, to;
        bool notice;
    };
    // The notice belongs to leaving 0 or 10 for a fixed size, as in 0 to 1 and 10 to 1. Moving
    // between 0 and 10, or from one fixed size to another such as 1 to 2, raises none.
    for (const Row& r :
         {Row{0, 1, true}, Row{10, 1, true}, Row{0, 10, false}, Row{10, 0, false}, Row{1, 2, false}}) {
        QVDetailOtherViewController pane;
        const ObjectPtr o = profileObject(40, 2);
        o->PaperType->value = 1;
        o->PageSizeCode->value = r.from;
        show(pane, o, 40);
        // Drops whatever was asked while the pane was being filled, so the list compared below
        // holds just what the pick caused.
        alerts->keys.clear();
        pick(pane.popPaperSizeOsprey, r.to);
        // The change is expected in every row and before any answer is given, so this notice
        // informs the user and does not hold the change back.
        EXPECT_EQ(controlsOf(DetailRecorder::instance().take()), QList{QVControlID::kPageSizeCode});
        EXPECT_EQ(alerts->keys, r.notice ? QStringList{"IDS_MSG_PAGESIZE_CHANGE"} : QStringList{})
            << r.from << "->" << r.to;
    }
    QVDetailOtherViewController pane;
    show(pane, profileObject(40, 2), 40);
    alerts->keys.clear();
    pane.chkHighQualityImage->click(); // on
    EXPECT_EQ(alerts->keys, QStringList{"IDS_MSG_HIGH_QUALITY"});
    // The box is redrawn from the state after the change. The second click toggles whatever is
    // shown, so it would not mean "off" unless the box were seen as checked first.
    QTRY_VERIFY_WITH_TIMEOUT(pane.chkHighQualityImage->isChecked(), 20000);
    pane.chkHighQualityImage->click(); // off
    // The keys were not cleared after the first click, so a count still at 1 means that switching
    // off raised no notice.
    EXPECT_EQ(alerts->keys.size(), 1);
    // Nothing was taken between the two clicks, so both changes are still in the record, one for
    // on and one for off.
    EXPECT_EQ(controlsOf(DetailRecorder::instance().take()),
              (QList{QVControlID::kHighQualityImage, QVControlID::kHighQualityImage}));
}

TEST_F(DetailOther, OspreyIntervalsAcceptTheirRangeAndPutTheLastValueBack) {
    struct Row {
        bool first;
        const char* typed;
        qint64 stored; // the value sent
        const char* shown;
    };
    // The first interval takes 1 to 10 and refuses a leading zero: "01" falls back to 4. The
    // second takes 0 to 10 and reads leading zeros by value, so "05" is stored as 5 and "010" as
    // 10, and the field is rewritten without the zero. Anything else, including empty text, "x"
    // and 11, puts back the last value, which is 4 here.
    const Row rows[] = {
        {true, "1", 1, "1"},     {true, "10", 10, "10"}, {true, "0", 4, "4"},   {true, "11", 4, "4"},
        {true, "01", 4, "4"},    {true, "", 4, "4"},     {true, "x", 4, "4"},   {false, "0", 0, "0"},
        {false, "10", 10, "10"}, {false, "00", 0, "0"},  {false, "05", 5, "5"}, {false, "010", 10, "10"},
        {false, "11", 4, "4"},   {false, "", 4, "4"},
    };
    // Each row gets its own pane and object, so the value to fall back on is the untouched 4 and
    // not one accepted in an earlier row.
    for (const Row& r : rows) {
        QVDetailOtherViewController pane;
        show(pane, profileObject(40, 2), 40);
        QLineEdit* field = r.first ? pane.txtTimeScanStartScanTime : pane.txtTimeScanContinueScanTime;
        field->setText(QString::fromLatin1(r.typed));
        // The handler is called directly, as setText stands in for typing. It works on the whole
        // text of the field it is given and tells the two intervals apart by that pointer.
        pane.controlTextDidChange(field);
        const auto sent = DetailRecorder::instance().take();
        // A refused text also sends one change, carrying the old value. The field and the sent
        // object must therefore agree in every row.
        ASSERT_EQ(sent.size(), 1) << r.typed;
        const auto c = sent[0].change();
        EXPECT_EQ(c.control,
                  r.first ? QVControlID::kFirstTimesScanInterval : QVControlID::kSecondTimesScanInterval);
        EXPECT_EQ((r.first ? c.object->FirstTimesScanInterval : c.object->SecondTimesScanInterval)->value,
                  r.stored)
            << r.first << " '" << r.typed << "'";
        EXPECT_EQ(field->text(), QString::fromLatin1(r.shown)) << r.typed;
    }
    // Arabic-Indic digits count by their value.
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    QVDetailOtherViewController pane;
    show(pane, profileObject(40, 2), 40);
    // This is the digit seven. The text below is zero followed by eight, so it also shows that the
    // leading zero allowed in the second interval works with these digits: 8 is sent.
    pane.txtTimeScanStartScanTime->setText(QString::fromUtf8("\u0667"));
    pane.controlTextDidChange(pane.txtTimeScanStartScanTime);
    pane.txtTimeScanContinueScanTime->setText(QString::fromUtf8("\u0660\u0668"));
    pane.controlTextDidChange(pane.txtTimeScanContinueScanTime);
    const auto sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 2);
    // Both changes were recorded before the take, so they come in the order in which the fields
    // were edited.
    EXPECT_EQ(sent[0].change().object->FirstTimesScanInterval->value, 7);
    EXPECT_EQ(sent[1].change().object->SecondTimesScanInterval->value, 8);
}

// ---- continuous scan, paper size and long page ----

TEST_F(DetailOther, ScanModePaperSizeAndLongPageRulesByModel) {
    enum Act { Mode, Paper, Long };
    // One case: the state before, the control used, the question expected and the values in the
    // object that is sent. Fields set to -1 are not part of the rule under test and are skipped.
    struct Row {
        const char* what;
        qint64 deviceType, destination;
        std::function<void(QVDisplayObject&, QVProfile&)> setUp;
        Act act;
        qint64 value;      // the tag picked (Long: ignored, the box is switched on)
        const char* alert; // the message asked first, answered with `accept`
        bool accept;
        qint64 continueScan, unite, longPage, pageSize; // in what is sent; -1: not checked
        // The default lets the rows that do not deal with resolution leave this last field out.
        qint64 resolution = -1;                         // of the document type, in what is sent
    };
    // Resolution 4 is the value that conflicts with long page. The rows where the conflict is
    // resolved in favour of long page end with 3.
    const auto veryHigh = [](QVDisplayObject& o, QVProfile&) { o.DocDetails[0]->Resolutions->value = 4; };
    const auto manualUnite = [](QVDisplayObject& o, QVProfile&) {
        o.ContinueScan->value = 2;
        o.DocumentUnite->value = 1;
    };
    // Tags 3 and 4 are two forms of one stored mode: both send ContinueScan 2, with unite 1 for
    // tag 3 and 0 for tag 4. On the Harrier folder and service rows they also switch long page on,
    // except for the folder at resolution 4, where it ends as 0. The shared and network folder
    // rows send 2 as well but leave unite as it was, so tag 4 with unite 1 still gives 1.
    const Row rows[] = {
        {"Harrier folder, manual with unite", 51, 0, {}, Mode, 3, nullptr, false, 2, 1, 1, -1},
        {"Harrier folder, manual without unite", 51, 0, {}, Mode, 4, nullptr, false, 2, 0, 1, -1},
        {"Harrier folder at very high resolution", 51, 0, veryHigh, Mode, 3, nullptr, false, 2, 1, 0, -1},
        {"Harrier service at very high resolution", 51, 2, veryHigh, Mode, 4, nullptr, false, 2, 0, 1, -1},
        {"Harrier service back to normal", 51, 2,
         [](QVDisplayObject& o, QVProfile& p) {
             o.ContinueScan->value = 2;
             // The object and the profile differ on purpose. Going back to mode 0 must bring long
             // page back to the profile's 0, which could not be told from leaving it alone if both
             // held the same value.
             o.LongPageSizeScan->value = 1;
             p.LongPageSizeScan = 0;
         },
         Mode, 0, nullptr, false, 0, -1, 0, -1},
        {"Harrier shared folder keeps unite", 51, 1,
         [](QVDisplayObject& o, QVProfile&) { o.DocumentUnite->value = 1; }, Mode, 4, nullptr, false, 2, 1,
         -1, -1},
        {"Harrier network folder keeps unite", 51, 4,
         [](QVDisplayObject& o, QVProfile&) { o.DocumentUnite->value = 0; }, Mode, 4, nullptr, false, 2, 0,
         -1, -1},
        {"Falcon cloud, fixed size: manual ends unite", 17, 2,
         [](QVDisplayObject& o, QVProfile&) {
             // Unite together with a fixed size cannot stay once the mode becomes manual, so this
             // row expects unite 0. The next row has the same unite with the automatic size and
             // keeps 1.
             o.DocumentUnite->value = 1;
             o.PageSizeCode->value = 1;
         },
         Mode, 2, nullptr, false, 2, 0, -1, -1},
        {"Falcon cloud, automatic size: unite stays", 17, 2,
         [](QVDisplayObject& o, QVProfile&) { o.DocumentUnite->value = 1; }, Mode, 2, nullptr, false, 2, 1,
         -1, -1},
        {"Merlin cloud, fixed size while manual with unite", 52, 2, manualUnite, Paper, 1, nullptr, false, 2,
         0, -1, 1},
        {"Harrier manual with unite asks before a fixed size", 51, 0, manualUnite, Paper, 1,
         "IDS_MSG_UNSUPPORT_FEEDANDSIZE", true, 2, 0, -1, 1},
        {"Harrier fixed size declined", 51, 2, manualUnite, Paper, 1, "IDS_MSG_UNSUPPORT_FEEDANDSIZE", false,
         2, 1, -1, 0},
        {"Harrier manual with unite, back to automatic", 51, 0,
         [](QVDisplayObject& o, QVProfile&) {
             // The same manual and unite state that raises the question above, but the size moves
             // from 1 to 0. Automatic size agrees with unite, so nothing is asked and unite stays
             // 1.
             o.ContinueScan->value = 2;
             o.DocumentUnite->value = 1;
             o.PageSizeCode->value = 1;
         },
         Paper, 0, nullptr, false, 2, 1, -1, 0},
        {"Harrier long page at very high resolution, kept", 51, 0, veryHigh, Long, 1,
         "IDS_ERRNMSG_LONGPAGESIZESCANON_EXCELLENTRESOLUTIONS", true, -1, -1, 1, -1, 3},
        {"Merlin long page at very high resolution, declined", 52, 0, veryHigh, Long, 1,
         "IDS_ERRNMSG_LONGPAGESIZESCANON_EXCELLENTRESOLUTIONS", false, -1, -1, 0, -1, 4},
        {"Falcon long page, stored as switched", 17, 2, veryHigh, Long, 1, nullptr, false, -1, -1, 1, -1, 4},
    };
    for (const Row& r : rows) {
        // Adds the name of the row to every failure below, including the assertions that carry no
        // message of their own.
        SCOPED_TRACE(r.what);
        QVProfile profile = profileOf(r.deviceType, r.destination);
        ObjectPtr o = profileObject(r.deviceType, r.destination);
        // Rows written with {} hold an empty std::function, and calling that would throw.
        if (r.setUp) r.setUp(*o, profile);
        // The lists are completed and long page is made available before show, because the pane
        // fills its controls from the object it is given.
        offer(o->ContinueScan, {0, 1, 2, 3, 4});
        offer(o->PageSizeCode, {0, 1});
        o->LongPageSizeScan->isHidden = false;
        o->LongPageSizeScan->isEnable = true;
        QVDetailOtherViewController pane;
        show(pane, o, r.deviceType, profile);
        alerts->keys.clear();
        if (r.act == Mode) {
            // A Harrier shared folder keeps the pop-up as it was; give it the items as a redraw would.
            if (indexOfTag(pane.popMode, r.value) < 0)
                QVControlSetting::setPopButton(pane.popMode, *pane.displayObject()->ContinueScan, true, true);
            pick(pane.popMode, r.value);
        } else if (r.act == Paper) {
            pick(pane.popbtnPaperSize, r.value);
        } else {
            // The click has to switch the box on whatever state it was drawn in. Disabled buttons
            // ignore click(), and setChecked does not emit clicked, so clearing the box first is
            // not taken for a user's click.
            pane.chkLongPageSizeScan->setEnabled(true);
            pane.chkLongPageSizeScan->setChecked(false);
            pane.chkLongPageSizeScan->click();
        }
        QList<Sent> sent = DetailRecorder::instance().take();
        if (r.alert) {
            // An assertion and not an expectation: without the question there would be nothing for
            // answer() to act on below.
            ASSERT_EQ(alerts->keys, QStringList{QString::fromLatin1(r.alert)});
            // Nothing is changed or sent until the answer (the long page has only written the object).
            EXPECT_TRUE(sent.isEmpty());
            // The rows that ask start with size 0, so a value of 1 here would mean the pick had
            // been written before the user agreed.
            if (r.act == Paper) EXPECT_EQ(o->PageSizeCode->value, 0);
            alerts->answer(r.accept);
            sent = DetailRecorder::instance().take();
        } else {
            EXPECT_TRUE(alerts->keys.isEmpty());
        }
        // Declining also ends in exactly one change. For the paper size it carries the old values
        // (size 0, unite 1), and for long page it carries 0 with the resolution left at 4.
        ASSERT_EQ(sent.size(), 1);
        const auto c = sent[0].change();
        EXPECT_EQ(c.control, r.act == Mode    ? QVControlID::kContinueScan
                             : r.act == Paper ? QVControlID::kPageSizeCode
                                              : QVControlID::kLongPageSizeScan);
        if (r.continueScan >= 0) EXPECT_EQ(c.object->ContinueScan->value, r.continueScan);
        if (r.unite >= 0) EXPECT_EQ(c.object->DocumentUnite->value, r.unite);
        if (r.longPage >= 0) EXPECT_EQ(c.object->LongPageSizeScan->value, r.longPage);
        if (r.pageSize >= 0) EXPECT_EQ(c.object->PageSizeCode->value, r.pageSize);
        if (r.resolution >= 0) EXPECT_EQ(c.object->DocDetails[0]->Resolutions->value, r.resolution);
    }
}

// The sheet-fed counterpart of the Osprey check: the mode is at 0 and the size at 1, and picking
// those same tags must be recognised as no change.
TEST_F(DetailOther, ReselectingTheModeOrSizeSendsNothing) {
    QVDetailOtherViewController pane;
    const ObjectPtr o = profileObject(17, 0);
    o->PageSizeCode->value = 1;
    show(pane, o, 17);
    pick(pane.popMode, 0);
    pick(pane.popbtnPaperSize, 1);
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
}

// ---- refresh ----

TEST_F(DetailOther, RefreshShowsTheManualFormsAndDescriptions) {
    // shownTag is the tag of the item that must be selected, which can differ from the stored
    // mode. -1 means that no item fits and the selection is not checked.
    struct Row {
        qint64 deviceType, destination, mode, unite;
        qint64 shownTag;
        QString message;
    };
    const auto desc = [](qint64 tag) { return QStringLiteral("About item %1").arg(tag); };
    // Stored mode 2 is shown by its unite value: 1 selects tag 3 and 0 selects tag 4, each with
    // that item's text. On the network folder tag 4 is shown even with unite 1, and the text is a
    // message of its own instead of the item's description. Mode 1 is looked up directly.
    const Row rows[] = {
        {51, 0, 2, 1, 3, desc(3)},    {51, 0, 2, 0, 4, desc(4)},
        {51, 2, 2, 1, 3, desc(3)},    {51, 4, 2, 1, 4, localizedString("IDS_R_CONTINUESCAN_MANUAL_OFF_DESC")},
        {51, 0, 1, 1, 1, desc(1)},    {17, 0, 1, 0, 1, desc(1)},
        {17, 0, 7, 0, -1, QString()}, // no item with the value: no text, not the previous one
    };
    for (const Row& r : rows) {
        QVDetailOtherViewController pane;
        // Gives the pane an old text, so the row without a matching item proves that the message
        // is cleared and not merely never set.
        pane.setTxtMsg(QStringLiteral("left over"));
        const ObjectPtr o = profileObject(r.deviceType, r.destination);
        QList<UIInfo> list;
        // There is deliberately no item with tag 2, so the stored manual mode can be shown only by
        // translating it to 3 or 4.
        for (qint64 t : {0, 1, 3, 4})
            list << UIInfo(16, t, QStringLiteral("Mode %1").arg(t), {}, {}, desc(t));
        o->ContinueScan->content = list;
        o->ContinueScan->value = r.mode;
        o->DocumentUnite->value = r.unite;
        show(pane, o, r.deviceType);
        if (r.shownTag >= 0)
            EXPECT_EQ(itemTag(pane.popMode, pane.popMode->currentIndex()), r.shownTag) << r.mode;
        EXPECT_EQ(pane.txtMsg(), r.message) << r.deviceType << "/" << r.destination << "/" << r.mode;
        EXPECT_EQ(pane.labelMessage->text(), r.message);
    }
}

TEST_F(DetailOther, RefreshButtonsLabelsAndLists) {
    // The carrier-sheet button: hidden for a network folder except on Harrier; customize: hidden
    // for the cloud kinds and network folders.
    struct Row {
        qint64 deviceType, destination;
        bool carrierHidden, customizeHidden;
    };
    for (const Row& r :
         {Row{17, 0, false, false}, Row{17, 4, true, true}, Row{51, 4, false, true}, Row{52, 4, true, true},
          Row{17, 2, false, true}, Row{51, 3, false, true}, Row{52, 1, false, false}}) {
        QVDetailOtherViewController pane;
        const ObjectPtr o = profileObject(r.deviceType, r.destination);
        // The model itself allows the button, so where it is hidden the cause is the rule for the
        // device and destination. Compare 17/4 and 52/4, hidden, with 51/4, shown.
        o->CSProcessMode->isHidden = false;
        show(pane, o, r.deviceType);
        // isHidden reads the widget's own flag. isVisible would also depend on whether the parent
        // widgets are on screen.
        EXPECT_EQ(pane.btnCarrierSheet->isHidden(), r.carrierHidden) << r.deviceType << "/" << r.destination;
        EXPECT_EQ(pane.btnCustomize->isHidden(), r.customizeHidden) << r.deviceType << "/" << r.destination;
    }
    // Merlin keeps the paper-RP use label hidden; Harrier shows it with the model.
    for (const auto& [deviceType, useHidden] : {std::pair{52, true}, std::pair{51, false}}) {
        QVDetailOtherViewController pane;
        const ObjectPtr o = profileObject(deviceType, 0);
        o->RPP->isHidden = false;
        show(pane, o, deviceType);
        EXPECT_EQ(pane.labelchkEnablesRPUse->isHidden(), useHidden) << deviceType;
        EXPECT_FALSE(pane.labelchkEnablesRPDesc->isHidden());
    }
    // A stored custom size: a separator before the custom item ending the list; none without one.
    for (const bool customLast : {true, false}) {
        // The custom item is recognised as the last one in the list. In the second round the size
        // is still stored but the list has no custom item, and then no separator may appear.
        QVDetailOtherViewController pane;
        const ObjectPtr o = profileObject(17, 0);
        QVPageSize size;
        size.Unit = 1;
        size.Width = 100;
        size.Height = 150;
        o->CustomPagesize->content = size;
        QList<UIInfo> list = items({{0, "Automatic"}, {1, "A4"}});
        if (customLast) list << UIInfo(28, 99, QStringLiteral("Custom (100.0 x 150.0mm)"));
        o->PageSizeCode->content = list;
        o->PageSizeCode->value = customLast ? 99 : 1;
        show(pane, o, 17);
        int separators = 0;
        for (int i = 0; i < pane.popbtnPaperSize->count(); ++i)
            separators += isSeparator(pane.popbtnPaperSize, i);
        EXPECT_EQ(separators, customLast ? 1 : 0);
        // The items were Automatic at 0, A4 at 1 and the custom size after them. The separator
        // takes index 2 and moves the custom item to 3.
        if (customLast) EXPECT_TRUE(isSeparator(pane.popbtnPaperSize, 2));
        // The selection is checked by tag and not by index, since the inserted row shifts the
        // custom item by one.
        EXPECT_EQ(itemTag(pane.popbtnPaperSize, pane.popbtnPaperSize->currentIndex()), customLast ? 99 : 1);
    }
    // The document-unite button: shown for the folder on Falcon, enabled with manual, unite and Auto.
    for (const auto& [mode, size, enabled] :
         {std::tuple{2, 0, true}, std::tuple{0, 0, false}, std::tuple{2, 1, false}}) {
        // Unite is on in all three rows. Mode 2 with size 0 enables the button; mode 0, or a fixed
        // size of 1, disables it while it and its note stay shown.
        QVDetailOtherViewController pane;
        const ObjectPtr o = profileObject(17, 0);
        o->ContinueScan->value = mode;
        o->DocumentUnite->value = 1;
        o->PageSizeCode->value = size;
        show(pane, o, 17);
        EXPECT_FALSE(pane.btnDocumentUnit->isHidden());
        EXPECT_EQ(pane.btnDocumentUnit->isEnabled(), enabled) << mode << "/" << size;
        EXPECT_FALSE(pane.labelUnitMsg->isHidden());
    }
}

TEST_F(DetailOther, AStateWithASheetOpenLeavesThePaneAlone) {
    QVDetailOtherViewController pane;
    const ObjectPtr o = profileObject(17, 0);
    show(pane, o, 17);
    // Remembered so that the check below does not depend on which index the pane chose for this
    // profile.
    const int shown = pane.popMode->currentIndex();
    const ObjectPtr other = profileObject(40, 2);
    other->ContinueScan->value = 1;
    // The new state differs in object, device type and mode, so a pane that followed it would show
    // it in several places. The open sheet, given by sheetWndID, is the one reason to ignore it.
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = other;
    s.deviceType = 40;
    s.sheetWndID = 3;
    DetailRecorder::instance().seed(s);
    DetailRecorder::instance().take();
    // There is no condition to wait for when nothing should happen, so the event loop simply runs
    // for a while to let a delayed update arrive.
    QTest::qWait(50);
    EXPECT_EQ(pane.displayObject(), o);
    // Tab 1 would be the one for device type 40, so 0 means the pane did not even switch its page.
    EXPECT_EQ(pane.tabTabView->currentIndex(), 0);
    EXPECT_EQ(pane.popMode->currentIndex(), shown);
}

// ---- layout ----

TEST_F(DetailOther, PaneHeightByModelAndDestination) {
    struct Row {
        qint64 deviceType, destination;
        int height;
    };
    // Type 40 has one height for both destinations. Type 17 is tall for destinations 0 and 1 and
    // short for 2, 3 and 4. Type 51 has a middle height of 300 for 2 and 4 but shares 390 with
    // type 17 for destination 0.
    for (const Row& r :
         {Row{40, 0, 620}, Row{40, 2, 620}, Row{17, 0, 390}, Row{17, 1, 390}, Row{17, 2, 200},
          Row{17, 3, 200}, Row{17, 4, 200}, Row{51, 2, 300}, Row{51, 4, 300}, Row{51, 0, 390}}) {
        QVDetailOtherViewController pane;
        show(pane, profileObject(r.deviceType, r.destination), r.deviceType);
        EXPECT_EQ(pane.height(), r.height) << r.deviceType << "/" << r.destination;
        EXPECT_EQ(pane.tabTabView->height(), r.height);
    }
}

TEST_F(DetailOther, LayoutOfMessagesAndPaperRows) {
    QVDetailOtherViewController pane;
    const ObjectPtr o = profileObject(51, 0);
    o->RPP->isHidden = false;
    show(pane, o, 51);
    // These coordinates grow upward: a smaller y is lower on the pane. All sums of positions in
    // the layout tests depend on that.
    const auto& g = pane.geometry0();
    EXPECT_EQ(g.y(pane.txtPopMode), pane.headY());
    EXPECT_EQ(g.y(pane.popMode), pane.headY()); // no raise on the sheet-fed head row
    EXPECT_EQ(g.height(pane.labelMessage), 25);
    const double paperY = g.y(pane.txtPaperSize);
    // The space gives the label a place to break the line, and each half is long enough to make it
    // need more than one.
    pane.setTxtMsg(QString(40, QChar('W')) + QStringLiteral(" ") + QString(40, QChar('W')));
    pane.setControlPosition();
    EXPECT_EQ(g.height(pane.labelMessage), 40);
    // The message grew from 25 to 40, so the row below it moves down by the difference of 15,
    // which is a smaller y.
    EXPECT_EQ(g.y(pane.txtPaperSize), paperY - 15);
    // The paper-RP texts: 20, 36 or 55 high by how many widths their text needs.
    const double available = g.viewWidth() - pane.afterLabelX() - 25;
    for (const auto& [times, height] : {std::pair{0.5, 20.0}, std::pair{1.5, 36.0}, std::pair{2.5, 55.0}}) {
        QString t;
        // Adds one short word at a time until the text is just wider than the target. It therefore
        // ends a little past 0.5, 1.5 or 2.5 widths, well away from the limits at 1 and 2.
        while (fittingSize(pane.labelchkEnablesRPDesc).width() <= available * times) {
            t += QStringLiteral("word ");
            pane.labelchkEnablesRPDesc->setText(t);
        }
        pane.setControlPosition();
        EXPECT_EQ(g.height(pane.labelchkEnablesRPDesc), height) << times;
    }
    // The Osprey head pop-up sits 2 above its label.
    QVDetailOtherViewController osprey;
    show(osprey, profileObject(40, 0), 40);
    EXPECT_EQ(osprey.geometry1().y(osprey.popModeOsprey),
              osprey.geometry1().y(osprey.labelpopModeOsprey) + 2);
}

TEST_F(DetailOther, LayoutAnchorsOfCarrierAndStraightLine) {
    // A network folder: the carrier button on the paper-size row; a folder: under it.
    for (const auto& [destination, sameRow] : {std::pair{4, true}, std::pair{0, false}}) {
        QVDetailOtherViewController pane;
        const ObjectPtr o = profileObject(51, destination);
        o->CSProcessMode->isHidden = false;
        show(pane, o, 51);
        const auto& g = pane.geometry0();
        // Compares two truths: whether the carrier button is level with customize, and whether it
        // should be for this destination.
        EXPECT_EQ(g.y(pane.btnCarrierSheet) == g.y(pane.btnCustomize), sameRow) << destination;
        if (!sameRow) EXPECT_LT(g.y(pane.btnCarrierSheet), g.y(pane.txtPaperSize));
    }
    // Unite, customize, carrier and multifeed all hidden: straight line right under the paper size.
    {
        QVDetailOtherViewController pane;
        const ObjectPtr o = profileObject(17, 2);
        // Three of the four controls are hidden through the model. Customize needs no flag,
        // because destination 2 already hides it.
        for (const ControlPtr& c : {o->DocumentUnite, o->CSProcessMode, o->MixedPaperSizeScanwithMultifeed})
            c->isHidden = true;
        show(pane, o, 17);
        const auto& g = pane.geometry0();
        // The upper edge of the box lies MinDistance below the lower edge of the pop-up. Its own
        // height is subtracted as well because y is the lower edge of a control.
        EXPECT_EQ(g.y(pane.chkReduceStraightLine),
                  g.y(pane.popbtnPaperSize) - MinDistance - g.height(pane.chkReduceStraightLine));
        EXPECT_EQ(g.x(pane.chkReduceStraightLine), pane.afterLabelX());
    }
    // Kestrel anchors it to the unite note, which it does not move: also where the pane showed a
    // profile of a model that places the note below its unite box before.
    for (const qint64 before : {0, 17}) {
        QVDetailOtherViewController pane;
        const ObjectPtr o = profileObject(18, 0);
        o->DocumentUnite->isHidden = false;
        // The reference place comes from a pane that has never shown a profile, so no layout can
        // have moved the note yet.
        const QRectF note = [&] {
            QVDetailOtherViewController fresh;
            return fresh.geometry0().frame(fresh.labelUnitMsg);
        }();
        // 0 stands for no earlier profile. With 17 the pane has already been laid out for another
        // model, and the note must come back from there to its first place.
        if (before) show(pane, profileObject(before, 2), before);
        show(pane, o, 18);
        const auto& g = pane.geometry0();
        EXPECT_EQ(g.frame(pane.labelUnitMsg).topLeft(), note.topLeft()) << before;
        EXPECT_EQ(g.y(pane.chkReduceStraightLine),
                  g.y(pane.labelUnitMsg) - MinDistance - g.height(pane.chkReduceStraightLine))
            << before;
    }
}

TEST_F(DetailOther, RightToLeftLayoutIsStableAndMirrored) {
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    for (const qint64 deviceType : {40, 51}) {
        QVDetailOtherViewController pane;
        show(pane, profileObject(deviceType, 0), deviceType);
        QHash<QWidget*, QRect> first;
        // Takes the place of every widget, not just the ones the layout is known to move, so that
        // any drift in the second pass is found.
        for (QWidget* w : pane.findChildren<QWidget*>())
            first.insert(w, w->geometry());
        // Laying out again without a change must give the same result. Mirroring positions that
        // are already mirrored would throw the controls back to the other side.
        pane.setControlPosition();
        for (auto it = first.constBegin(); it != first.constEnd(); ++it)
            EXPECT_EQ(it.key()->geometry(), it.value()) << it.key()->objectName().toStdString();
        if (deviceType == 51)
            EXPECT_GT(pane.txtPopMode->x(), pane.popMode->x());
        else
            EXPECT_GT(pane.labelpopModeOsprey->x(), pane.popModeOsprey->x());
    }
}

// A pane that showed a profile of one model places every control of the next model's profile as a
// pane that shows only that one. (Panes alive together all follow the slice: one at a time.)
TEST_F(DetailOther, APaneShownAnotherModelBeforeLaysOutAsAFreshOne) {
    // Each case names the model shown first, the one shown next with its destination, and whether
    // the unite box is hidden, since that decides which controls the others are placed under.
    const struct {
        qint64 before, after, destination;
        bool uniteHidden;
    } cases[] = {
        {17, 18, 0, false}, {19, 18, 2, false}, {17, 31, 0, true}, {18, 32, 4, true}, {51, 17, 4, false}};
    for (const auto& c : cases) {
        // Builds a new object for each pane, so nothing the first pane writes to its object can
        // reach the second one.
        auto object = [&] {
            const ObjectPtr o = profileObject(c.after, c.destination);
            o->DocumentUnite->isHidden = c.uniteHidden;
            return o;
        };
        QHash<QString, QRect> fresh;
        {
            QVDetailOtherViewController pane;
            show(pane, object(), c.after);
            // The widgets of two panes are different objects, so they are matched by object name.
            // Those without a name cannot be matched and are left out.
            for (const QWidget* w : pane.findChildren<QWidget*>())
                if (!w->objectName().isEmpty()) fresh.insert(w->objectName(), w->geometry());
        }
        QVDetailOtherViewController used;
        show(used, profileObject(c.before, 2), c.before);
        show(used, object(), c.after);
        for (const QWidget* w : used.findChildren<QWidget*>())
            if (fresh.contains(w->objectName()))
                EXPECT_EQ(w->geometry(), fresh.value(w->objectName()))
                    << c.before << " then " << c.after << ": " << w->objectName().toStdString();
    }
}

// ---- Hawthorn ----

TEST_F(DetailOther, HawthornSendsAndSwitchesTheCarrierButtonWithItsTab) {
    QVDetailFeedOptionForHawthornController pane;
    const ObjectPtr o = profileObject(50, 0);
    show(pane, o, 50);
    // The two paths have separate pop-ups and separate stored modes. Each is set to its own
    // current value, which must send nothing.
    pick(pane.popModeHawthornUT, o->ContinueScan->value);
    pick(pane.popModeHawthornRP, o->ContinueScanForReturnPath->value);
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    // Takes whichever of 0 and 1 is not stored, so the pick is a real change whatever the profile
    // starts with.
    pick(pane.popModeHawthornRP, o->ContinueScanForReturnPath->value == 0 ? 1 : 0);
    EXPECT_EQ(controlsOf(DetailRecorder::instance().take()), QList{QVControlID::kContinueScanForReturnPath});
    for (int i = 0; i < 2; ++i) {
        pane.chkReduce->setEnabled(true);
        pane.chkReduce->click();
        EXPECT_EQ(controlsOf(DetailRecorder::instance().take()), QList{QVControlID::kReduceStraightLine});
    }
    // A redraw sets the carrier button again, so the changes above must have reached the pane
    // before the tabs are tried.
    QTRY_VERIFY_WITH_TIMEOUT(pane.displayObject() != o, 20000);
    EXPECT_FALSE(pane.btnCarrierSheet->isEnabled()); // the U-turn tab
    pane.tabViewForHawthorn->selectTabViewItem(pane.tabRPItem);
    EXPECT_TRUE(pane.btnCarrierSheet->isEnabled());
    // Changing the tab by hand also updates this id, which a later redraw uses to choose the tab
    // and the state of the button.
    EXPECT_EQ(pane.hawthornViewId, QStringLiteral("1"));
    pane.tabViewForHawthorn->selectTabViewItem(pane.tabUTItem);
    EXPECT_FALSE(pane.btnCarrierSheet->isEnabled());
    // A redraw while "0" is asked disables it again, even with the return path shown.
    pane.tabViewForHawthorn->selectTabViewItem(pane.tabRPItem);
    pane.hawthornViewId = QStringLiteral("0");
    const ObjectPtr before = pane.displayObject();
    show(pane, profileObject(50, 0), 50);
    EXPECT_FALSE(pane.btnCarrierSheet->isEnabled());
    // The id decides and not the tab that was open: with "0" the redraw also goes back to the
    // U-turn tab.
    EXPECT_EQ(pane.tabViewForHawthorn->selectedTabViewItem(), pane.tabUTItem);
}

TEST_F(DetailOther, HawthornRefreshAndLayout) {
    // The unite settings button: only for a folder, enabled with unite on and page size Auto.
    struct Row {
        qint64 destination, unite, size;
        bool hidden, enabled, customizeHidden;
    };
    // For the folder, unite 1 with size 0 enables the button, and changing either one disables it.
    // The destinations after that hide it, and customize disappears for 2 and 3 but stays for 1.
    for (const Row& r : {Row{0, 1, 0, false, true, false}, Row{0, 0, 0, false, false, false},
                         Row{0, 1, 1, false, false, false}, Row{1, 1, 0, true, true, false},
                         Row{2, 1, 0, true, true, true}, Row{3, 1, 0, true, true, true}}) {
        QVDetailFeedOptionForHawthornController pane;
        const ObjectPtr o = profileObject(50, r.destination);
        o->DocumentUnite->value = r.unite;
        o->DocumentUnite->isEnable = true;
        o->PageSizeCode->value = r.size;
        show(pane, o, 50);
        EXPECT_EQ(pane.btnDocumentUnit->isHidden(), r.hidden) << r.destination;
        // A hidden button's enabled state is not checked, so the value given for it in those rows
        // carries no meaning.
        if (!r.hidden) EXPECT_EQ(pane.btnDocumentUnit->isEnabled(), r.enabled) << r.unite << "/" << r.size;
        EXPECT_EQ(pane.btnCustomize->isHidden(), r.customizeHidden) << r.destination;
    }
    QVDetailFeedOptionForHawthornController pane;
    const ObjectPtr o = profileObject(50, 0);
    // Both options are made available so that the whole chain of controls takes part in the layout
    // checked below.
    o->AutoScan->isHidden = false;
    o->RPP->isHidden = false;
    show(pane, o, 50);
    auto& rp = pane.geometryRP();
    // Descriptions 25 or 40 high; the paper note 25, 40 or 55.
    const double descWidth = rp.width(pane.popModeHawthornRP) - 5;
    pane.labelpopModeHawthornRPDesc->setText(QStringLiteral("Short."));
    pane.setControlPosition();
    EXPECT_EQ(rp.height(pane.labelpopModeHawthornRPDesc), 25);
    QString t;
    // The text ends just over one width, enough for the second height of 40 but far from needing a
    // third line.
    while (fittingSize(pane.labelpopModeHawthornRPDesc).width() <= descWidth) {
        t += QStringLiteral("word ");
        pane.labelpopModeHawthornRPDesc->setText(t);
    }
    pane.setControlPosition();
    EXPECT_EQ(rp.height(pane.labelpopModeHawthornRPDesc), 40);
    const double noteWidth = rp.width(pane.labelchkEnablesRPDesc);
    for (const auto& [times, height] : {std::pair{0.5, 25.0}, std::pair{1.5, 40.0}, std::pair{2.5, 55.0}}) {
        QString n;
        // Starts from an empty note, so the loop measures only its own words. Text left in the
        // label might already be wider than the first target of half a width.
        pane.labelchkEnablesRPDesc->setText(n);
        while (fittingSize(pane.labelchkEnablesRPDesc).width() <= noteWidth * times) {
            n += QStringLiteral("word ");
            pane.labelchkEnablesRPDesc->setText(n);
        }
        pane.setControlPosition();
        EXPECT_EQ(rp.height(pane.labelchkEnablesRPDesc), height) << times;
    }
    // The paper option follows the auto-scan box, or the description when that box is hidden.
    EXPECT_EQ(rp.y(pane.chkEnablesPaperRP),
              rp.y(pane.chkAutoScanRP) - MinDistance - rp.height(pane.chkEnablesPaperRP));
    // Hides the widget itself and runs only the placement again, so the anchor has to be chosen
    // from what is hidden now and not from the model, where the option is still available.
    pane.chkAutoScanRP->hide();
    pane.setControlPosition();
    EXPECT_EQ(rp.y(pane.chkEnablesPaperRP),
              rp.y(pane.labelpopModeHawthornRPDesc) - MinDistance - rp.height(pane.chkEnablesPaperRP));
    EXPECT_EQ(pane.height(), 549);
}
