// The detail window's panes on a private X server, bound to the real profile store and the detail
// reducer: what their controls dispatch, what they show for a state, and where they put it.
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/detail/QVDetailFileFormatViewController.h"
#include "qv/profiles/detail/QVDetailFileNameViewController.h"
#include "qv/profiles/detail/QVDetailFileSizeViewController.h"
#include "qv/profiles/detail/QVDetailScanModeViewController.h"
#include "qv/profiles/store/ProfileStore.h"

#include "QVReduxKit/Action.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVCheckButtonGroupBase.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <mutex>

using namespace qv::profiles;
using qv::testing::VirtualDisplay;
using ObjectPtr = QSharedPointer<QVDisplayObject>;
using T = DetailProfileActionTypes;

namespace {

// This type does not begin with the prefix the recorder looks for, so seeding a state does not
// show up among the recorded actions.
const char kSeed[] = "test.detail.seed";

// Seeds the slice and records what the panes dispatch to it.
struct Recorder {
    // Guards the list of sent actions, which is filled inside the reducer and emptied by take() on
    // the test's thread.
    std::mutex lock;
    QList<std::pair<QString, QVariant>> sent;

    // The static initialiser runs once, so the reducers are added to the shared store a single
    // time for the whole process. The recorder is made with new and not deleted, because the
    // reducer keeps a pointer to it for as long as the store may call it.
    static Recorder& instance() {
        static Recorder* r = [] {
            auto* made = new Recorder;
            auto reducer = qv::redux::Reducer<qv::redux::StateDict>::make(
                "DetailWindow",
                [made](const std::optional<qv::redux::StateDict>& state,
                       const qv::redux::Action& action) -> std::optional<qv::redux::StateDict> {
                    // Without a state tree there is nothing to put the slice into, so the action
                    // passes without effect.
                    if (!state) return state;
                    if (action.type() == QLatin1String(kSeed)) {
                        // The seed's payload is a whole DetailProfileState and replaces the slice
                        // in a copy of the tree; the other slices stay as they were. The early
                        // return keeps the action out of the record.
                        qv::redux::StateDict tree = *state;
                        tree.insert(kDetailWindowSlice, action.payload());
                        return tree;
                    }
                    // Records by type prefix and hands the state back unchanged. The payload is
                    // stored as dispatched, but profile objects inside it are held by shared
                    // pointers, so a later write to such an object is visible through the record
                    // as well.
                    if (action.type().startsWith(QLatin1String("##QVReduxKit-DetailWindow-"))) {
                        std::lock_guard guard(made->lock);
                        made->sent.append({action.type(), action.payload()});
                    }
                    return state;
                },
                {},
                [](const std::optional<qv::redux::StateDict>& state, const qv::redux::Action&) {
                    // Starts with an empty dictionary when there is no state yet, so that the
                    // handler above has a tree to insert into.
                    return std::optional<qv::redux::StateDict>(state.value_or(qv::redux::StateDict{}));
                });
            // The real detail reducer is added beside the recorder, so a dispatched change is
            // carried out as well as recorded.
            ProfileStore::appendProfileReducers(ProfileStore::shared().get(),
                                                {reducer, DetailWindowReducer().reducer()});
            return made;
        }();
        return *r;
    }
    QList<std::pair<QString, QVariant>> take() {
        // An empty task run synchronously returns once the work queued before it is done, so
        // actions dispatched earlier have been recorded by then. This has to happen before the
        // lock is taken: the reducer needs the same lock, and waiting for it while holding the
        // lock would deadlock.
        ProfileStore::registry().queue()->sync([] {});
        std::lock_guard guard(lock);
        // Hands over the list and leaves an empty one, so two calls in a row do not return the
        // same action twice.
        return std::exchange(sent, {});
    }
};

UIInfo item(qint64 value, const char* title) {
    UIInfo i;
    i.value = value;
    // The rules give the looked-up titles; plain names stay as they are.
    const QString t = QString::fromUtf8(title);
    i.title = t.startsWith(QLatin1String("IDS_")) ? localizedString(t) : t;
    return i;
}

// A document type's detail as the rules leave it for a folder profile showing a PDF.
ObjectPtr pdfProfile(qint64 destination, qint64 format = 1, qint64 split = 0) {
    // The defaults describe a single PDF: stored format 1 with split 0. In the pop-up the two PDF
    // choices have tags of their own, 5 for single and 6 for split, and both stand for stored
    // format 1. The language list ends with tag -1, an entry that is not a language.
    auto o = ObjectPtr::create();
    o->Destination->value = destination;
    auto d = QSharedPointer<QVDisplayModeDetail>::create();
    d->DocType->value = 1;
    d->FileFormat->value = format;
    d->FileFormat->content =
        QList<UIInfo>{item(5, "IDS_R_FILEFORMAT_SINGLEPDF"), item(6, "IDS_R_FILEFORMAT_SPILTPDF"),
                      item(2, "IDS_FORMAT_JPEG"), item(7, "Word(*.docx)")};
    d->FileSplit->value = split;
    d->PDFSearchable->value = 1;
    d->PDFLagOcr->value = 1;
    d->PDFLagOcr->content =
        QList<UIInfo>{item(1, "Japanese"), item(2, "English"), item(-1, "More languages...")};
    d->TextOCRMethod->value = 3;
    // There is one detail in the list, which is why the tests reach it as DocDetails[0].
    o->DocDetails.append(d);
    return o;
}

class DetailPanes : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a display the test is skipped, and returning from SetUp this way keeps its body
        // from running.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvprofiles_detail_panes_tests");
        // A fixed style and font keep sizes and pictures from depending on the desktop's settings.
        QApplication::setStyle(QStringLiteral("Fusion"));
        qv::testing::useGoldenFont();
        // The recorder is shared by the whole process, so leftovers of an earlier test are dropped
        // here.
        Recorder::instance().take();
    }
    // Several tests switch the language to Arabic and do not switch it back themselves; this keeps
    // it from leaking into the next test.
    void TearDown() override { resetProfileEnvironment(); }

    // Publishes a state with `object` and waits for the pane to show it.
    template <class Pane> void show(Pane& pane, const ObjectPtr& object, qint64 deviceType = 0) {
        DetailProfileState s = DetailProfileState::fresh();
        s.displayObject = object;
        s.deviceType = deviceType;
        // The pane is made visible before the state is dispatched, so it draws the state as a pane
        // already on screen.
        pane.show();
        ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QString::fromLatin1(kSeed), "DetailWindow", QVariant::fromValue(s)));
        // The wait compares pointers. Each call therefore needs a new object: passing the one
        // already shown would succeed at once and prove nothing about the new state. The limit of
        // 20 seconds is for slow machines, as the wait ends as soon as the object arrives.
        QTRY_VERIFY_WITH_TIMEOUT(pane.displayObject() == object, 20000);
        // Drawing a state may send actions of its own; they are dropped so that the test counts
        // what follows.
        Recorder::instance().take();
    }
};

// Returns -1 when no item has the tag. One test relies on that to show that an item has been left
// out.
int indexOfTag(const QComboBox* pop, qint64 tag) {
    for (int i = 0; i < pop->count(); ++i)
        if (itemTag(pop, i) == tag) return i;
    return -1;
}

// Imitates a user's choice. QComboBox emits activated for user actions and not for
// setCurrentIndex, so the signal is emitted by hand. It is also emitted when the item was already
// current, which lets the tests choose the same entry again.
void pick(QComboBox* pop, qint64 tag) {
    const int i = indexOfTag(pop, tag);
    ASSERT_GE(i, 0) << tag;
    pop->setCurrentIndex(i);
    emit pop->activated(i);
}

} // namespace

TEST_F(DetailPanes, FileFormatPickDispatchesTheStoredFormat) {
    struct Case {
        const char* what;
        qint64 destination, format, split, picked;
        qsizetype dispatched; // 0 or 1
        qint64 value, splitAfter;
    };
    // The picked tag is translated before it is sent. Picking 6 on a profile with format 1 and
    // split 0 sends value 1 and sets split to 1; picking 5 from split 1 sends 1 and sets split to
    // 0. Choosing single PDF again is still sent, while choosing the shown JPEG again is not.
    const Case cases[] = {
        {"the shown non-PDF item", 0, 2, 0, 2, 0, 0, 0},
        {"single PDF again", 0, 1, 0, 5, 1, 1, 0},
        {"split PDF in a folder", 0, 1, 0, 6, 1, 1, 1},
        {"split PDF in a shared folder", 1, 1, 0, 6, 1, 1, 1},
        {"single PDF from split", 1, 1, 1, 5, 1, 1, 0},
        {"JPEG", 0, 1, 0, 2, 1, 2, 0},
    };
    for (const Case& c : cases) {
        QVDetailFileFormatViewController pane;
        const ObjectPtr o = pdfProfile(c.destination, c.format, c.split);
        show(pane, o);
        pick(pane.popFileFormat, c.picked);
        const auto sent = Recorder::instance().take();
        ASSERT_EQ(sent.size(), c.dispatched) << c.what;
        // The split travels in the profile object itself, because the action's value has room for
        // the format alone. It is checked even in the row that sends nothing.
        EXPECT_EQ(o->DocDetails[0]->FileSplit->value, c.splitAfter) << c.what;
        // With nothing sent there is no first action to look at, and reading sent[0] would go past
        // the end of the list.
        if (!c.dispatched) continue;
        EXPECT_EQ(sent[0].first, rawString(T::ColorModeChange)) << c.what;
        const auto p = sent[0].second.value<DetailColorModeChange>();
        EXPECT_EQ(p.value, c.value) << c.what;
        EXPECT_EQ(p.control, QVControlID::kFileFormat) << c.what;
        EXPECT_EQ(p.docType, 1) << c.what;
    }
}

TEST_F(DetailPanes, FileFormatPopUpShowsSplitAndLeavesAnUnknownSplitAlone) {
    // One pane is kept through the three states, and their order matters: split 1 selects tag 6,
    // the unknown split 2 leaves 6 in place, and split 0 then moves to 5, which shows that the
    // pop-up still follows after the unknown value.
    QVDetailFileFormatViewController pane;
    show(pane, pdfProfile(0, 1, 1));
    EXPECT_EQ(itemTag(pane.popFileFormat, pane.popFileFormat->currentIndex()), 6);
    // A split value the pop-up has no item for leaves it as the last redraw left it.
    show(pane, pdfProfile(0, 1, 2));
    EXPECT_EQ(itemTag(pane.popFileFormat, pane.popFileFormat->currentIndex()), 6);
    show(pane, pdfProfile(0, 1, 0));
    EXPECT_EQ(itemTag(pane.popFileFormat, pane.popFileFormat->currentIndex()), 5);
}

TEST_F(DetailPanes, FileFormatStateWithoutTheDetailChangesNothing) {
    QVDetailFileFormatViewController pane;
    const ObjectPtr shown = pdfProfile(0);
    show(pane, shown);
    ObjectPtr other = pdfProfile(0);
    other->DocDetails[0]->DocType->value = 3; // no detail for the state's type 1
    other->DocDetails[0]->FileFormat->value = 2;
    // Built by hand because show() waits for the pane to take the object, and here the pane is
    // expected not to take it.
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = other;
    ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        QString::fromLatin1(kSeed), "DetailWindow", QVariant::fromValue(s)));
    // The change can be missed in two places, so two waits are needed: this one lets the reducers
    // finish, and the next runs the event loop so that the state can reach the pane.
    ProfileStore::registry().queue()->sync([] {});
    QTest::qWait(20);
    EXPECT_EQ(pane.displayObject(), shown);
    // Format 2 would disable the option button, as the table of the next test shows, so a button
    // still enabled means that the new object was not drawn.
    EXPECT_TRUE(pane.btnOption->isEnabled());
}

TEST_F(DetailPanes, FileFormatOptionButtonByFormatAndKind) {
    struct Case {
        qint64 destination, format;
        bool enabled, hidden;
        qint64 sheet;
    };
    // The format decides which sheet opens: 1 and 2 lead to sheet 5, while 7 and 9 lead to sheet
    // 6. The destination decides visibility: 2 and 4 hide the button, though it stays enabled.
    const Case cases[] = {{0, 1, true, false, 5}, {0, 2, false, false, 5}, {0, 7, true, false, 6},
                          {0, 9, true, false, 6}, {2, 1, true, true, 5},   {4, 1, true, true, 5}};
    for (const Case& c : cases) {
        QVDetailFileFormatViewController pane;
        QList<std::pair<qint64, qint64>> opened;
        // Replaces the opening of a real sheet by a note of the sheet and format asked for.
        pane.openOptionWindow = [&](qint64 sheet, qint64 format) { opened.append({sheet, format}); };
        show(pane, pdfProfile(c.destination, c.format));
        EXPECT_EQ(pane.btnOption->isEnabled(), c.enabled) << c.destination << "/" << c.format;
        EXPECT_EQ(pane.btnOption->isHidden(), c.hidden) << c.destination << "/" << c.format;
        // Called directly and not by a click, so the rows with a disabled or hidden button are
        // checked as well. Destination 0 with format 2 still asks for sheet 5.
        pane.optionAction();
        const auto sent = Recorder::instance().take();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].first, c.sheet);
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent[0].first, rawString(T::SheetWndOpen));
        // The payload of this action is a complete state, and the sheet number in it must agree
        // with the one given to the callback.
        EXPECT_EQ(sent[0].second.value<DetailProfileState>().sheetWndID, c.sheet);
    }
}

TEST_F(DetailPanes, FileFormatLanguageAndMethod) {
    QVDetailFileFormatViewController pane;
    const ObjectPtr o = pdfProfile(0);
    // The profile starts with language 1 and method 3, so picking 1 below is a repeat while 2 is a
    // real change.
    show(pane, o);
    // Re-selecting the language sends nothing; another one is written and sent.
    pick(pane.popLanguage, 1);
    EXPECT_TRUE(Recorder::instance().take().isEmpty());
    pick(pane.popLanguage, 2);
    auto sent = Recorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].second.value<DetailActionChange>().control, QVControlID::kPDFLagOcr);
    // The pane writes the new language into the profile object it was given, not into a copy.
    EXPECT_EQ(o->DocDetails[0]->PDFLagOcr->value, 2);
    // The further-languages item keeps the language and dispatches nothing.
    pick(pane.popLanguage, -1);
    EXPECT_TRUE(Recorder::instance().take().isEmpty());
    EXPECT_EQ(o->DocDetails[0]->PDFLagOcr->value, 2);
    // The pop-up has to return to the language in force. Otherwise it would go on showing the
    // further-languages entry while the profile still holds 2.
    EXPECT_EQ(itemTag(pane.popLanguage, pane.popLanguage->currentIndex()), 2);
    // A method radio writes its tag.
    QTest::mouseClick(pane.radioOneClickTextOCR, Qt::LeftButton, {},
                      QPoint(6, pane.radioOneClickTextOCR->height() / 2));
    sent = Recorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    // The method started at 3, so the 2 expected below can come from this click and not from the
    // starting values.
    EXPECT_EQ(sent[0].second.value<DetailActionChange>().control, QVControlID::kTextOCRMethod);
    EXPECT_EQ(o->DocDetails[0]->TextOCRMethod->value, 2);
}

TEST_F(DetailPanes, FileFormatFixedFormatAndMailService) {
    // A service profile whose format and split are both fixed shows the format's name as text.
    QVDetailFileFormatViewController pane;
    ObjectPtr o = pdfProfile(2);
    o->QCloudConfig->ExternalService->strValue = QStringLiteral("Dropbox");
    auto& d = *o->DocDetails[0];
    d.FileFormat->content =
        QList<UIInfo>{item(1, "IDS_FORMAT_PDF"), item(2, "IDS_FORMAT_JPEG"), item(3, "IDS_FORMAT_1PAGE")};
    // Both flags are needed for the text label to replace the pop-up; the mail profile below fixes
    // the format alone and keeps its pop-up.
    d.FileFormat->isEnable = false;
    d.FileSplit->isEnable = false;
    show(pane, o);
    EXPECT_TRUE(pane.popFileFormat->isHidden());
    EXPECT_FALSE(pane.labelCloudFileFormat->isHidden());
    EXPECT_TRUE(pane.labelCloudFileFormat->text().contains(localizedString("IDS_FORMAT_PDF")));
    EXPECT_EQ(pane.geometry().y(pane.labelCloudFileFormat), QVDetailFileFormatViewController::headY + 3);

    // The mail service with an address: no one-page item, and the pop-up enabled.
    QVDetailFileFormatViewController mailPane;
    ObjectPtr m = pdfProfile(2);
    m->QCloudConfig->ExternalService->strValue = QStringLiteral("Quvindra Mail");
    m->EmailAddressIsEmpty->value = 0;
    // Takes the same three items as the first profile, including tag 3 for one page. Its absence
    // from the pop-up at the end is therefore the pane's doing and not a gap in the data.
    m->DocDetails[0]->FileFormat->content = d.FileFormat->content;
    m->DocDetails[0]->FileFormat->isEnable = false;
    show(mailPane, m);
    // The profile marks the format as fixed, yet the pop-up is enabled: for this service with an
    // address present, the pane does not follow that flag.
    EXPECT_TRUE(mailPane.popFileFormat->isEnabled());
    EXPECT_FALSE(mailPane.popFileFormat->isHidden());
    EXPECT_EQ(indexOfTag(mailPane.popFileFormat, 3), -1);
}

TEST_F(DetailPanes, FileFormatLayoutRules) {
    // A caption wider than 170 becomes a two-line label 6 higher.
    QVDetailFileFormatViewController pane;
    ObjectPtr o = pdfProfile(0);
    show(pane, o);
    const double shortY = pane.geometry().y(pane.labelLanguage);
    // One line of text is 25 high; the two-line form checked below is 40.
    EXPECT_EQ(pane.geometry().height(pane.labelLanguage), 25);
    pane.labelLanguage->setText(QString(60, QChar('W')));
    // Changing a caption does not move anything by itself in this test; the layout is asked for
    // again so that it measures the new text.
    pane.setControlPosition();
    EXPECT_EQ(pane.geometry().height(pane.labelLanguage), 40);
    // Positions in geometry() count upwards from the bottom. The label grows by 15, so y drops by
    // 15 to keep its top where it was, and the extra 6 raises it. Its top goes from shortY + 25 to
    // shortY - 9 + 40, which is shortY + 31.
    EXPECT_EQ(pane.geometry().y(pane.labelLanguage), shortY - 15 + 6);
    // The neighbouring caption is short and must not move with the long one.
    EXPECT_EQ(pane.geometry().y(pane.labelFileFormat), QVDetailFileFormatViewController::headY + 3);
}

TEST_F(DetailPanes, FileFormatRightToLeftLayoutIsStable) {
    // Set before the pane is constructed, so that it is built and laid out for right-to-left from
    // the start.
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    QVDetailFileFormatViewController pane;
    show(pane, pdfProfile(0));
    pane.setControlPosition();
    // Remembers where each direct child stands after one layout. Repeating the layout must give
    // the same places: mirroring positions that are already mirrored would send the controls back
    // to the left-hand arrangement. Parts inside the controls are left out, as the controls place
    // those themselves.
    QHash<QWidget*, QRect> first;
    for (QWidget* w : pane.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        first.insert(w, w->geometry());
    pane.setControlPosition();
    for (QWidget* w : pane.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_EQ(w->geometry(), first.value(w)) << w->metaObject()->className();
    // Mirrored: the captions sit right of the controls.
    EXPECT_GT(pane.labelFileFormat->x(), pane.popFileFormat->x());
}

TEST_F(DetailPanes, FileFormatScreenshots) {
    for (const bool arabic : {false, true}) {
        // Set for the second pass alone, so the order of the loop matters: English has to be drawn
        // while the environment is still untouched.
        if (arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        QVDetailFileFormatViewController pane;
        pane.setPalette(qv::testing::windowPalette(false));
        pane.setAutoFillBackground(true);
        show(pane, pdfProfile(0));
        QTest::qWait(10);
        qv::testing::compareWithGoldenOnceSettled([&] { return pane.grab().toImage(); }, QV_GOLDEN_DIR,
                                                  arabic ? "detail-file-format-arabic"
                                                         : "detail-file-format");
    }
}

namespace {

// A document type's naming as the rules leave it.
ObjectPtr namedProfile(qint64 destination, qint64 docType = 1, qint64 notRegister = 0) {
    auto o = ObjectPtr::create();
    o->Destination->value = destination;
    o->NotRegisterToDazu->value = notRegister;
    auto d = QSharedPointer<QVDisplayModeDetail>::create();
    d->DocType->value = docType;
    d->FileFormat->value = 1;
    // Method 2 is the customised name, so that radio button is the selected one at the start and a
    // scan-date choice is a real change.
    d->FileNamingMethod->value = 2;
    d->FileNameHead->strValue = QStringLiteral("Scan");
    d->TypFNDateFormatUI->value = 0;
    QList<UIInfo> formats;
    // Makes tags 0 to 17, the range dateFormatFromUI accepts. The UTF-8 bytes are a temporary that
    // lives until the end of the statement, which is enough because item() copies the text into a
    // QString.
    for (qint64 v = 0; v < 18; ++v)
        formats << item(v, QStringLiteral("Date style %1").arg(v).toUtf8().constData());
    d->TypFNDateFormatUI->content = formats;
    d->FileIndexDigits->value = 3;
    d->FileIndexDigits->content = QList<UIInfo>{item(3, "3"), item(4, "4")};
    d->UseFileIndexDigits->value = 0;
    d->PaperLagOcr->value = 1;
    d->PaperLagOcr->content = QList<UIInfo>{item(1, "Japanese"), item(2, "English")};
    o->DocDetails.append(d);
    return o;
}

// Works like the fixture's show() but also puts the document type into the state. The type has to
// match the one in the object's detail, or the pane finds no detail to show.
template <class Pane> void showNamed(Pane& pane, const ObjectPtr& object, qint64 docType) {
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = object;
    s.docType = docType;
    pane.show();
    ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        QString::fromLatin1(kSeed), "DetailWindow", QVariant::fromValue(s)));
    QTRY_VERIFY_WITH_TIMEOUT(pane.displayObject() == object, 20000);
    Recorder::instance().take();
}

} // namespace

TEST(DetailFileName, DateFormatTagsSplitIntoFormatAndTime) {
    // The tags run in groups of three, first without and then with the time. The format is v % 3 +
    // 3 * (v / 6) and the time flag is (v / 3) % 2 in whole numbers: tag 4 gives format 1 with
    // time, and tag 13 gives format 7 without.
    const qint64 format[18] = {0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6, 7, 8};
    const qint64 time[18] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1};
    for (qint64 v = 0; v < 18; ++v) {
        const auto split = QVDetailFileNameViewController::dateFormatFromUI(v);
        ASSERT_TRUE(split) << v;
        EXPECT_EQ(split->first, format[v]) << v;
        EXPECT_EQ(split->second, time[v]) << v;
    }
    // The first values outside the range on either side give an empty result, not a clamped one.
    EXPECT_FALSE(QVDetailFileNameViewController::dateFormatFromUI(18));
    EXPECT_FALSE(QVDetailFileNameViewController::dateFormatFromUI(-1));
}

TEST_F(DetailPanes, FileNameMethodRadios) {
    struct Case {
        qint64 destination, docType;
        QString type; // empty: nothing sent
    };
    // Document type 4 with destination 0 or 1 sends ActionChange and stores method 1 at once. With
    // destination 2, or with type 1, ReceiptValueChange is sent and the stored method stays 2.
    const Case cases[] = {{0, 4, rawString(T::ActionChange)},
                          {1, 4, rawString(T::ActionChange)},
                          {0, 1, rawString(T::ReceiptValueChange)},
                          {2, 4, rawString(T::ReceiptValueChange)}};
    for (const Case& c : cases) {
        QVDetailFileNameViewController pane;
        const ObjectPtr o = namedProfile(c.destination, c.docType);
        showNamed(pane, o, c.docType);
        auto& d = *o->DocDetails[0];
        // The selected button copies the head text and sends nothing.
        if (c.docType != 4) {
            // Selecting the text first makes the typed word replace the old head, so the stored
            // name is exactly what was typed.
            pane.txtCustomFileName->selectAll();
            QTest::keyClicks(pane.txtCustomFileName, QStringLiteral("Typed"));
            Recorder::instance().take(); // the typing's own head-text actions
            // Choosing the button that is already selected still has a use: it takes the text from
            // the field into the profile, without an action.
            pane.rbtnAction(pane.radioFileNameCustomize);
            EXPECT_EQ(d.FileNameHead->strValue, QStringLiteral("Typed"));
            EXPECT_TRUE(Recorder::instance().take().isEmpty());
        }
        // The handler is called directly with the button as its argument, so no mouse position or
        // visibility is involved.
        pane.rbtnAction(pane.radioFileNameUseScanDate);
        const auto sent = Recorder::instance().take();
        ASSERT_EQ(sent.size(), 1) << c.destination << "/" << c.docType;
        EXPECT_EQ(sent[0].first, c.type) << c.destination << "/" << c.docType;
        // Only the photo type of a folder kind writes the method itself.
        EXPECT_EQ(d.FileNamingMethod->value, c.type == rawString(T::ActionChange) ? 1 : 2);
    }
}

TEST_F(DetailPanes, FileNameHeadLimits) {
    struct Case {
        qint64 destination, notRegister, format, useDigits;
        qint64 page0, page1;
        bool decomposed;
    };
    // Destination 4 allows 40 on the first page and 0 on the second. With the not-register flag,
    // destination 0 goes from 64 to 247, while destination 2 stays at 64. Format 7 has one less
    // than format 1, 246 against 247, and with index digits in use the result equals the 200
    // passed in.
    const Case cases[] = {{4, 0, 1, 0, 40, 0, false},   {0, 0, 1, 0, 64, 64, false},
                          {2, 1, 1, 0, 64, 64, false},  {0, 1, 1, 0, 247, 247, true},
                          {0, 1, 7, 0, 246, 246, true}, {0, 1, 1, 1, 200, 200, true}};
    for (const Case& c : cases) {
        QVDetailFileNameViewController pane;
        const ObjectPtr o = namedProfile(c.destination, 1, c.notRegister);
        o->DocDetails[0]->FileFormat->value = c.format;
        o->DocDetails[0]->UseFileIndexDigits->value = c.useDigits;
        showNamed(pane, o, 1);
        const auto l = pane.headLimit(200, -1);
        EXPECT_EQ(l.page0, c.page0) << c.destination << "/" << c.format;
        EXPECT_EQ(l.page1, c.page1) << c.destination << "/" << c.format;
        EXPECT_EQ(l.decomposed, c.decomposed) << c.destination << "/" << c.format;
    }
}

TEST_F(DetailPanes, FileNameStringTrimsSpacesAndTabsOnly) {
    QVDetailFileNameViewController pane;
    const ObjectPtr o = namedProfile(0);
    showNamed(pane, o, 1);
    // Besides the space and tab, the wide space U+3000 and the no-break space U+00A0 are removed
    // at both ends. Spaces inside the name stay, and so do line breaks, even at the ends.
    const std::pair<QString, QString> rows[] = {
        {" \tHead name\t ", "Head name"},
        {QString(QChar(0x3000)) + "Wide" + QChar(0x00A0), "Wide"},
        {"\nLine\n", "\nLine\n"},
    };
    for (const auto& [typed, stored] : rows) {
        // Without a validator the raw text, line breaks included, reaches setFileNameString as
        // given, so the trimming there is what is tested.
        pane.txtCustomFileName->setValidator(nullptr);
        pane.txtCustomFileName->setText(typed);
        // Stores the field's text in the profile. Since no row expects the starting name, a call
        // that stored nothing would fail in the first row.
        pane.setFileNameString();
        EXPECT_EQ(o->DocDetails[0]->FileNameHead->strValue, stored) << typed.toStdString();
    }
}

TEST_F(DetailPanes, FileNameLayoutRules) {
    using P = QVDetailFileNameViewController;
    // A network folder hides automatic naming: the scan-date radio moves up to the first row.
    {
        P pane;
        showNamed(pane, namedProfile(4), 1);
        EXPECT_TRUE(pane.radioFileNameAuto->isHidden());
        // This is the top row's position, free because automatic naming is hidden for destination
        // 4.
        EXPECT_EQ(pane.geometry0().y(pane.radioFileNameUseScanDate), P::headY + 5);
    }
    // Receipts and cards skip the scan-date box row; documents keep it.
    for (const qint64 type : {1, 2, 3}) {
        P pane;
        showNamed(pane, namedProfile(0, type), type);
        const auto& g = pane.geometry0();
        // Picks the control that should stand directly above the scan-date radio: the check box
        // for type 1, the description label for types 2 and 3. The cast gives both branches of the
        // conditional one common type.
        const QWidget* above = type == 1 ? static_cast<QWidget*>(pane.chkUseScan) : pane.labelDescription;
        // Measured upwards from the bottom, the lower control's y is the upper one's y less the
        // gap of 15 and less its own height.
        EXPECT_EQ(g.y(pane.radioFileNameUseScanDate),
                  g.y(above) - 15 - g.height(pane.radioFileNameUseScanDate))
            << type;
    }
    // Hidden digits: the date row hangs 12 below the head field, which starts at afterLabelX + 19.
    {
        P pane;
        const ObjectPtr o = namedProfile(0);
        // Hidden before the state is published, so the first layout already leaves the digits out.
        o->DocDetails[0]->FileIndexDigits->isHidden = true;
        showNamed(pane, o, 1);
        const auto& g = pane.geometry0();
        EXPECT_EQ(g.x(pane.txtCustomFileName), P::afterLabelX + 19);
        // The same reckoning as for the radio above, but with a gap of 12 in place of 15.
        EXPECT_EQ(g.y(pane.labelDateFormat),
                  g.y(pane.txtCustomFileName) - 12 - g.height(pane.labelDateFormat));
    }
}

TEST_F(DetailPanes, FileNameRightToLeftLayoutIsStable) {
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    QVDetailFileNameViewController pane;
    showNamed(pane, namedProfile(0), 1);
    QHash<QWidget*, QRect> first;
    // Collects the children of both pages in one table, so that the second layout is compared for
    // the whole pane and not for the visible page alone.
    for (QWidget* page : {pane.page0, pane.page1})
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            first.insert(w, w->geometry());
    pane.setControlPosition();
    for (auto it = first.constBegin(); it != first.constEnd(); ++it)
        EXPECT_EQ(it.key()->geometry(), it.value()) << it.key()->objectName().toStdString();
    // After mirroring, the caption stands to the right of its radio button. Stable positions alone
    // would also be met by a pane that does not mirror.
    EXPECT_GT(pane.labelFileNameRule->x(), pane.radioFileNameCustomize->x());
}

TEST_F(DetailPanes, FileNameScreenshots) {
    for (const bool arabic : {false, true}) {
        // As in the file-format pictures, English comes first because nothing inside the loop
        // restores the language.
        if (arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        QVDetailFileNameViewController pane;
        pane.setPalette(qv::testing::windowPalette(false));
        pane.setAutoFillBackground(true);
        showNamed(pane, namedProfile(0), 1);
        QTest::qWait(10);
        qv::testing::compareWithGoldenOnceSettled([&] { return pane.grab().toImage(); }, QV_GOLDEN_DIR,
                                                  arabic ? "detail-file-name-arabic" : "detail-file-name");
    }
}

namespace {

// A document type's detail with the compression rate as the rules leave it.
ObjectPtr rateProfile(qint64 rate, qint64 eScanMode = 0, bool enabled = true, qint64 docType = 1) {
    auto o = ObjectPtr::create();
    auto d = QSharedPointer<QVDisplayModeDetail>::create();
    d->DocType->value = docType;
    d->QTbl->value = rate;
    // The enabled flag belongs to the rate value itself; the rate is still kept and shown when the
    // flag is off.
    d->QTbl->isEnable = enabled;
    d->EScanMode->value = eScanMode;
    o->DocDetails.append(d);
    return o;
}

// Keeps the group's own order, so the comparison below checks the sequence of the buttons as well
// as which ones belong.
QStringList groupNames(const QVDetailFileSizeViewController& pane) {
    QStringList names;
    for (const auto* b : pane.checkGroup->arrCheckBtns())
        names.append(b->objectName());
    return names;
}

} // namespace

TEST_F(DetailPanes, FileSizeShowsTheRateModel) {
    struct Case {
        const char* what;
        qint64 rate, eScanMode;
        bool enabled;
        int groupSize;
    };
    // In the second row the rate is 4 while buttons 4 and 5 are hidden. The group then holds three
    // buttons, yet button 4 is still expected to be on, so the stored rate is not forced into the
    // offered range.
    const Case cases[] = {
        {"rate 3", 3, 0, true, 5},
        {"v-ozav offers rates 1 to 3", 4, 1, true, 3},
        {"black and white disables the rates", 2, 0, false, 5},
    };
    for (const Case& c : cases) {
        QVDetailFileSizeViewController pane;
        show(pane, rateProfile(c.rate, c.eScanMode, c.enabled));
        for (int i = 0; i < 5; ++i) {
            const qv::dazu::QVCheckButton* b = pane.btnCompressQTbl[size_t(i)];
            const bool hidden = c.eScanMode == 1 && i >= 3;
            EXPECT_EQ(b->isHidden(), hidden) << c.what << " " << i;
            EXPECT_EQ(b->isEnabled(), c.enabled) << c.what << " " << i;
            // Buttons count from 0 and rates from 1, so rate 3 turns on the button at index 2 and
            // no other.
            EXPECT_EQ(b->isOn(), i + 1 == c.rate) << c.what << " " << i;
        }
        EXPECT_EQ(pane.txtMsgShow->isHidden(), c.eScanMode == 1) << c.what;
        EXPECT_EQ(pane.checkGroup->arrCheckBtns().size(), size_t(c.groupSize)) << c.what;
        // The title has to look disabled along with the buttons, through its text colour.
        EXPECT_EQ(pane.labelCompressionRate->palette().color(QPalette::WindowText),
                  c.enabled ? QColor(Qt::black) : qv::dazu::grey(102))
            << c.what;
    }
    // The loop checked the size of the group; this checks that the three remaining members are the
    // first three, in order.
    QVDetailFileSizeViewController pane;
    show(pane, rateProfile(4, 1));
    EXPECT_EQ(groupNames(pane), QStringList({"btnCompressQTbl1", "btnCompressQTbl2", "btnCompressQTbl3"}));
}

TEST_F(DetailPanes, FileSizeChoiceSendsTheRateOnACopy) {
    QVDetailFileSizeViewController pane;
    const ObjectPtr o = rateProfile(3, 0, true, 3);
    // Written out and not left to show(), which would leave the document type at its fresh value,
    // while this profile's only detail has type 3.
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = o;
    s.docType = 3;
    pane.show();
    ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
        QString::fromLatin1(kSeed), "DetailWindow", QVariant::fromValue(s)));
    QTRY_VERIFY_WITH_TIMEOUT(pane.displayObject() == o, 20000);
    // Taking the object and drawing it are waited for separately, since the click below has to
    // meet button 3 already turned on.
    QTRY_VERIFY_WITH_TIMEOUT(pane.btnCompressQTbl[2]->isOn(), 20000);
    Recorder::instance().take();

    // A click on the chosen rate sends nothing; another rate is sent as (object, 3, 2, kQTbl).
    QTest::mouseClick(pane.btnCompressQTbl[2], Qt::LeftButton, {},
                      QPoint(6, pane.btnCompressQTbl[2]->height() / 2));
    EXPECT_TRUE(Recorder::instance().take().isEmpty());
    QTest::mouseClick(pane.btnCompressQTbl[1], Qt::LeftButton, {},
                      QPoint(6, pane.btnCompressQTbl[1]->height() / 2));
    const auto sent = Recorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].first, rawString(T::ColorModeChange));
    const auto p = sent[0].second.value<DetailColorModeChange>();
    EXPECT_EQ(p.docType, 3);
    EXPECT_EQ(p.value, 2);
    EXPECT_EQ(p.control, QVControlID::kQTbl);
    ASSERT_TRUE(p.object);
    // The action must carry another object than the one shown. The copy holds the new rate 2,
    // while the original still has 3.
    EXPECT_NE(p.object, o);
    EXPECT_EQ(p.object->DocDetails[0]->QTbl->value, 2);
    // The slice's own object changes only when the reducer publishes the change.
    EXPECT_EQ(o->DocDetails[0]->QTbl->value, 3);
    // The buttons follow the click at once, although the object in the slice still holds the old
    // rate.
    EXPECT_TRUE(pane.btnCompressQTbl[1]->isOn());
    EXPECT_FALSE(pane.btnCompressQTbl[2]->isOn());
}

TEST_F(DetailPanes, FileSizeIgnoresSheetStatesAndStatesWithoutTheDetail) {
    QVDetailFileSizeViewController pane;
    show(pane, rateProfile(3));
    // Sends a state without waiting for the pane, unlike show(), because the first of the two
    // states below is expected not to be taken.
    const auto publish = [](const ObjectPtr& o, qint64 sheet) {
        DetailProfileState s = DetailProfileState::fresh();
        s.displayObject = o;
        s.sheetWndID = sheet;
        ProfileStore::shared()->dispatch(qv::redux::makeAction<qv::redux::BaseAction>(
            QString::fromLatin1(kSeed), "DetailWindow", QVariant::fromValue(s)));
    };
    // A state with a sheet open is not taken at all; one without the shown type's detail takes the
    // object but draws nothing. States arrive in order, so the second one marks that both came.
    publish(rateProfile(5), 5);
    // This detail has type 2 while the state asks for type 1, so the pane finds nothing to draw.
    // Its rate of 1 would turn on button 1 if it were drawn by mistake.
    const ObjectPtr withoutDetail = rateProfile(1, 0, true, 2);
    publish(withoutDetail, 0);
    QTRY_VERIFY_WITH_TIMEOUT(pane.displayObject() == withoutDetail, 20000);
    // Button 3 still on means that the first drawing stands. Button 5 would betray the sheet state
    // and button 1 the state without a fitting detail.
    EXPECT_TRUE(pane.btnCompressQTbl[2]->isOn());
    EXPECT_FALSE(pane.btnCompressQTbl[4]->isOn());
    EXPECT_FALSE(pane.btnCompressQTbl[0]->isOn());
}

TEST_F(DetailPanes, FileSizeLayoutAndRightToLeft) {
    QVDetailFileSizeViewController ltr;
    show(ltr, rateProfile(3));
    EXPECT_EQ(ltr.labelCompressionRate->x(), 88);
    for (const auto* b : ltr.btnCompressQTbl)
        EXPECT_EQ(b->x(), 253);
    EXPECT_EQ(ltr.txtMsgShow->x(), 253);
    // Rows one title height and the gap apart, button 1 beside the title, 5 above its origin.
    const auto& g = ltr.groupGeometry();
    // The step from one row to the next. Positions count upwards, so the lower buttons have
    // smaller values: the second stands at 365 less one step and the fifth at 365 less four.
    const double row = ltr.geometry().height(ltr.labelCompressionRate) + 15;
    EXPECT_EQ(g.y(ltr.btnCompressQTbl[0]), 370);
    EXPECT_EQ(g.y(ltr.btnCompressQTbl[1]), 365 - row);
    EXPECT_EQ(g.y(ltr.btnCompressQTbl[4]), 365 - 4 * row);

    // The first pane keeps its left-to-right layout; the language is read for the pane made after
    // this point.
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    QVDetailFileSizeViewController pane;
    show(pane, rateProfile(3));
    QHash<QWidget*, QRect> first;
    for (QWidget* w : pane.findChildren<QWidget*>())
        first.insert(w, w->geometry());
    // A second state with another rate makes the pane draw again, and its controls must stay where
    // the first drawing put them.
    show(pane, rateProfile(2));
    for (QWidget* w : pane.findChildren<QWidget*>())
        EXPECT_EQ(w->geometry(), first.value(w)) << w->objectName().toStdString();
    // The mirrored button keeps its distance of 253, now measured from the right edge: its x is
    // the view's width less 253 and less its own width.
    EXPECT_EQ(pane.btnCompressQTbl[0]->x(),
              QVDetailFileSizeViewController::kViewWidth - 253 - pane.btnCompressQTbl[0]->width());
    EXPECT_EQ(pane.btnCompressQTbl[0]->layoutDirection(), Qt::RightToLeft);
}

// The scan-mode pane, unlike the fixed-size panes beside it, takes the height the detail window's
// tab view gives it when its tab is first chosen, which may come after the pane's settings placed its
// controls: they keep their distance from the pane's bottom edge, where settings placed at that
// height put them, in both directions.
TEST_F(DetailPanes, TheScanModePaneGivenItsHeightAfterItsSettingsKeepsItsControlsToItsBottomEdge) {
    for (const bool arabic : {false, true}) {
        // Adds the direction to a failure message, as both passes run the same checks.
        SCOPED_TRACE(arabic);
        if (arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        QVDetailScanModeViewController pane;
        // No state is published here; the controls stand where the pane's own settings put them,
        // which is what the resize has to preserve.
        pane.show();
        QHash<QWidget*, QRect> before;
        for (QWidget* w :
             {static_cast<QWidget*>(pane.labelColorMode), static_cast<QWidget*>(pane.popbtnColorMode),
              static_cast<QWidget*>(pane.chkSkipBlankPage), static_cast<QWidget*>(pane.btnOption)})
            before.insert(w, w->geometry());
        // Makes the pane 8 taller. QRect counts downwards from the top, so a control that keeps
        // its distance to the bottom edge moves by 8 as well: one at y 100 would be expected at
        // 108, with x and size unchanged.
        pane.resize(pane.width(), pane.height() + 8);
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            EXPECT_EQ(it.key()->geometry(), it.value().translated(0, 8))
                << it.key()->objectName().toStdString();
    }
}

TEST_F(DetailPanes, FileSizeScreenshots) {
    for (const bool arabic : {false, true}) {
        if (arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        QVDetailFileSizeViewController pane;
        pane.setPalette(qv::testing::windowPalette(false));
        pane.setAutoFillBackground(true);
        show(pane, rateProfile(3));
        // Waits for the chosen rate to be drawn before the picture is taken, since the object can
        // arrive before the buttons show it.
        QTRY_VERIFY_WITH_TIMEOUT(pane.btnCompressQTbl[2]->isOn(), 20000);
        qv::testing::compareWithGoldenOnceSettled([&] { return pane.grab().toImage(); }, QV_GOLDEN_DIR,
                                                  arabic ? "detail-file-size-arabic" : "detail-file-size");
    }
}
