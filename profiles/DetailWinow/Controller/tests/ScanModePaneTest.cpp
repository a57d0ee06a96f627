// The scan-mode pane on a private X server, fed by the slice through the real profile store, detail
// reducer and rules engine.
#include "DetailOtherFixture.h"

#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/Vocabulary.h"
#include "qv/profiles/detail/QVDetailScanModeViewController.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include "dazu/common/UI/QVButtons.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace qv::profiles;
using namespace qv::profiles::testing;

namespace {

using Pane = QVDetailScanModeViewController;

// Configurations are keyed by the document type written as a string, so type 4 is found under "4".
// The result is shared with the object: changes made through it before showType() are what the
// pane displays.
QSharedPointer<QVDisplayModeDetail> detailOf(const ObjectPtr& o, qint64 docType) {
    return findDetail(o->DocDetails, QString::number(docType));
}

// A profile of `deviceType` with a configuration for every document type.
ObjectPtr typedObject(qint64 deviceType, qint64 destination = 0) {
    // The callback edits the profile before the object is built from it. Replacing the
    // configurations with the types 1 to 5 makes sure detailOf() finds one for each type the tests
    // use, all starting at resolution 2.
    return profileObject(deviceType, destination, [](QVProfile& p) {
        p.Configs.clear();
        for (qint64 type = 1; type <= 5; ++type) {
            QVConfig c;
            c.DocType = type;
            c.Resolutions = 2;
            p.Configs << c;
        }
    });
}

// Publishes `object` with `docType` shown and waits until the pane took it.
void showType(Pane& pane, const ObjectPtr& object, qint64 deviceType, qint64 docType) {
    // The empty state seeded first separates this object from the one shown before, which matters
    // when a test calls this several times on one pane. The wait compares pointers, and the final
    // take() removes what the setup recorded. A failed wait leaves this helper, not the test.
    DetailProfileState s = DetailProfileState::fresh();
    s.displayObject = object;
    s.deviceType = deviceType;
    s.docType = docType;
    DetailRecorder::instance().seed(DetailProfileState::fresh());
    pane.show();
    DetailRecorder::instance().seed(s);
    QTRY_VERIFY_WITH_TIMEOUT(pane.displayObject() == object, 20000);
    DetailRecorder::instance().take();
}

// Every pop-up of the configuration offered in full, enabled and shown.
void openUp(QVDisplayModeDetail& d) {
    // Changes the lists and flags but no values, so a test may set values before or after it. It
    // must run before the object is shown, because the pane fills its pop-ups on refresh. Rotation
    // gets the tags 0 to 7, so whichever rotation a test expects can be selected.
    d.ColorMode->content = items({{1, "Auto"}, {2, "Colour"}, {3, "Black and white"}, {4, "Grey"}});
    d.ButtonDefination->content = items({{1, "Duplex"}, {2, "Simplex"}});
    d.Resolutions->content = items({{1, "Low"}, {2, "Normal"}, {3, "High"}, {4, "Very high"}, {5, "Auto"}});
    d.MukiHosei->content =
        items({{0, "Off"}, {1, "Auto"}, {2, "a"}, {3, "b"}, {4, "c"}, {5, "d"}, {6, "e"}, {7, "f"}});
    for (const auto& c :
         {d.ColorMode, d.ButtonDefination, d.Resolutions, d.MukiHosei, d.EScanMode, d.SkipBlankPage}) {
        c->isEnable = true;
        c->isHidden = false;
    }
}

// Fixed colours keep the screenshots independent of the desktop's own palette.
QPalette panePalette() {
    QPalette p = qv::testing::windowPalette(false);
    p.setColor(QPalette::Base, Qt::white);
    return p;
}

} // namespace

TEST_F(DetailOther, ScanModeRefreshRotationDescriptionAndHelp) {
    // In these rows side 1 is duplex and 2 is simplex, as openUp() lists them. The stored rotation
    // and the shown one differ in some cases: on 51 with simplex, 2 shows as 5, 6 as 3 and 4 as 7,
    // while with duplex 6 stays 6. On 31 and 32 document type 2 is converted even with side 1.
    struct Row {
        qint64 deviceType, docType, side, rotation, shownRotation;
        bool description;
    };
    const Row rows[] = {
        {51, 1, 2, 2, 5, false}, {51, 1, 2, 6, 3, false}, {51, 1, 2, 4, 7, false}, {51, 1, 1, 6, 6, false},
        {31, 2, 1, 6, 3, false}, {32, 2, 1, 2, 5, false}, {30, 1, 1, 6, 6, false}, // cards only
        {23, 4, 2, 0, 0, true},  {19, 4, 1, 1, 1, true},  {16, 4, 1, 0, 0, false},
    };
    for (const Row& r : rows) {
        // A new pane for each row, so a rotation remembered from the row before cannot influence
        // the next one.
        Pane pane;
        const ObjectPtr o = typedObject(r.deviceType, 0);
        const auto d = detailOf(o, r.docType);
        ASSERT_TRUE(d) << r.deviceType << "/" << r.docType;
        openUp(*d);
        d->ButtonDefination->value = r.side;
        d->MukiHosei->value = r.rotation;
        showType(pane, o, r.deviceType, r.docType);
        // Reads the tag of the selected entry and not the model, because the conversion concerns
        // what the pop-up shows for the stored value.
        EXPECT_EQ(itemTag(pane.popbtnImageRotation, pane.popbtnImageRotation->currentIndex()),
                  r.shownRotation)
            << r.deviceType << " side " << r.side << " rotation " << r.rotation;
        // isHidden() reports the widget's own flag, so the result does not depend on whether its
        // parents are on screen at that moment. The help button must follow the description in
        // each row.
        EXPECT_EQ(!pane.labelButtonDefinationDesc->isHidden(), r.description) << r.deviceType;
        EXPECT_EQ(pane.btnHelp->isHidden(), pane.labelButtonDefinationDesc->isHidden());
        if (r.description)
            EXPECT_EQ(pane.labelButtonDefinationDesc->text(),
                      localizedString(r.side == 2 ? "IDS_TITLE_BUTTONDEFINATIONSIMPLEXDESC"
                                                  : "IDS_TITLE_BUTTONDEFINATIONDUPLEXDESC"));
        // The correction group shows and hides as a whole.
        for (QLabel* l : {pane.labelImageSetting, pane.labelAutoHoseiDesc, pane.labelRedEyeHoseiDesc,
                          pane.labelFadingHoseiDesc})
            EXPECT_EQ(l->isHidden(), pane.chkAutoHosei->isHidden()) << l->objectName().toStdString();
    }
    // The topic depends on the device type alone and needs no pane. Type 16 has none, in line with
    // its row above, where a document of type 4 shows neither description nor button.
    EXPECT_EQ(Pane::helpTopic(17), "ope_scan_set_photo");
    EXPECT_EQ(Pane::helpTopic(51), "ope_scan_set_photo");
    EXPECT_EQ(Pane::helpTopic(23), "ope_scan_set_photo_direct");
    EXPECT_EQ(Pane::helpTopic(52), "ope_scan_set_photo_direct");
    EXPECT_EQ(Pane::helpTopic(16), "");
}

TEST_F(DetailOther, ScanModeOptionButtonByModelDestinationAndFirmware) {
    // The answer depends on four inputs together. For device 19 at destination 4, firmware 0Q99
    // hides the button and 0R00 shows it, but scan mode 1 hides it again. At destination 0 even
    // 0Q99 shows it. The entry " 0r01 " counts as 0R01, so spaces and case must not matter.
    struct Row {
        qint64 deviceType, destination, eScan;
        const char* firmware;
        bool hidden;
    };
    const Row rows[] = {
        {51, 2, 1, "", true},     {51, 4, 0, "", false},     {51, 0, 1, "", false},
        {19, 4, 0, "0Q99", true}, {19, 0, 1, "0Q99", false}, {19, 4, 0, "0R00", false},
        {19, 4, 1, "0R00", true}, {19, 2, 0, "0R00", true},  {19, 4, 0, " 0r01 ", false}, // normalised
        {23, 2, 0, "", true},     {23, 0, 0, "", false},
    };
    // The rule is a static function, so the whole table runs without a window. One case is then
    // repeated through a real pane to show that the refresh applies the rule.
    for (const Row& r : rows)
        EXPECT_EQ(Pane::optionHidden(r.deviceType, r.destination, r.eScan, QString::fromLatin1(r.firmware)),
                  r.hidden)
            << r.deviceType << "/" << r.destination << "/" << r.eScan << "/" << r.firmware;
    // Through the refresh, with the firmware the pane reads.
    Pane pane;
    // The hook is replaced before the state is shown because the refresh reads the firmware.
    // Device 19 at destination 4 with a 0Q version is the hidden case of the table.
    pane.firmwareVersion = [] { return QStringLiteral("0Q10"); };
    showType(pane, typedObject(19, 4), 19, 1);
    EXPECT_TRUE(pane.btnOption->isHidden());
}

TEST_F(DetailOther, ScanModeStateWithASheetOpenOrWithoutTheTypeLeavesThePane) {
    Pane pane;
    const ObjectPtr shown = typedObject(51, 0);
    showType(pane, shown, 51, 1);
    DetailProfileState sheet = DetailProfileState::fresh();
    // This object is complete and would be shown if no sheet were open. The sheet number 2 alone
    // must make the pane leave the state aside.
    sheet.displayObject = typedObject(51, 0);
    sheet.deviceType = 51;
    sheet.sheetWndID = 2;
    DetailRecorder::instance().seed(sheet);
    const ObjectPtr missing = typedObject(51, 0);
    // Without details there is no configuration for the document type, so the pane has nothing to
    // fill its controls from and must stay as it was.
    missing->DocDetails.clear();
    DetailProfileState none = DetailProfileState::fresh();
    none.displayObject = missing;
    none.deviceType = 51;
    DetailRecorder::instance().seed(none);
    DetailRecorder::instance().take();
    QCoreApplication::processEvents();
    // typedObject() builds equal but separate objects, so comparing pointers proves that the pane
    // still holds the very detail of the first one. The events were processed before, so a late
    // refresh would have been noticed.
    EXPECT_EQ(pane.displayModeDetail(), detailOf(shown, 1));
    // The next state after the sheet closed shows.
    const ObjectPtr next = typedObject(51, 0);
    showType(pane, next, 51, 1);
    EXPECT_EQ(pane.displayModeDetail(), detailOf(next, 1));
}

TEST_F(DetailOther, ScanModeChangesAreSentAsCopies) {
    Pane pane;
    const ObjectPtr o = typedObject(51, 0);
    openUp(*detailOf(o, 1));
    detailOf(o, 1)->ColorMode->value = 2;
    showType(pane, o, 51, 1);
    pick(pane.popbtnColorMode, 2); // the shown entry
    EXPECT_TRUE(DetailRecorder::instance().take().isEmpty());
    pick(pane.popbtnColorMode, 3);
    auto sent = DetailRecorder::instance().take();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].type, rawString(DetailProfileActionTypes::ColorModeChange));
    const auto colour = sent[0].payload.value<DetailColorModeChange>();
    EXPECT_EQ(colour.value, 3);
    EXPECT_EQ(colour.control, QVControlID::kColorMode);
    // The pane sends a changed copy. Writing into the slice's own object would alter the state
    // before the reducer has seen the action.
    EXPECT_NE(colour.object, o);

    // Pairs each check box with the control number its click must report. All four share the
    // general ActionChange action and differ by that number, whereas the colour mode has an action
    // type of its own.
    struct Box {
        QCheckBox* box;
        QVControlID id;
    };
    for (const Box& b : {Box{pane.chkSkipBlankPage, QVControlID::kSkipBlankPage},
                         Box{pane.chkAutoHosei, QVControlID::kAutoHosei},
                         Box{pane.chkRedEyeHosei, QVControlID::kRedEyeHosei},
                         Box{pane.chkFadingHosei, QVControlID::kFadingHosei}}) {
        const bool was = b.box->isChecked();
        pane.show();
        b.box->setHidden(false);
        // click() does nothing on a disabled button, and the rules may have disabled or hidden a
        // box for this profile. Forcing it open limits the test to what a click sends.
        b.box->setEnabled(true);
        b.box->click();
        sent = DetailRecorder::instance().take();
        ASSERT_EQ(sent.size(), 1) << b.box->objectName().toStdString();
        EXPECT_EQ(sent[0].type, rawString(DetailProfileActionTypes::ActionChange));
        EXPECT_EQ(sent[0].payload.value<DetailActionChange>().control, b.id);
        Q_UNUSED(was);
    }
}

TEST_F(DetailOther, ScanModeRotationMemoryAcrossScanSides) {
    // Each step: the scan side picked (and a simplex rotation picked before it, 0 for none), the
    // rotation sent, and the remembered duplex and simplex rotations.
    struct Step {
        qint64 pickRotation, side, sentRotation, remembered, single;
    };
    struct Row {
        qint64 start;
        std::vector<Step> steps;
    };
    // Starting at 6 with duplex, simplex sends 3 and remembers 6 and 3; going back sends the
    // remembered 6. In the second row 5 was chosen meanwhile, which is no longer the remembered 3,
    // so 5 is kept on the way back. Rotations 1 and 0 pass unchanged and leave the simplex memory
    // at 0.
    const Row rows[] = {
        {6, {{0, 2, 3, 6, 3}, {0, 1, 6, 6, 3}}},
        {6, {{0, 2, 3, 6, 3}, {5, 1, 5, 6, 3}}},
        {1, {{0, 2, 1, 1, 0}}},
        {0, {{0, 2, 0, 0, 0}}},
    };
    for (const Row& r : rows) {
        Pane pane;
        ObjectPtr o = typedObject(51, 0);
        openUp(*detailOf(o, 1));
        detailOf(o, 1)->ButtonDefination->value = 1;
        detailOf(o, 1)->MukiHosei->value = r.start;
        showType(pane, o, 51, 1);
        for (const Step& s : r.steps) {
            if (s.pickRotation) {
                // A rotation chosen by the user is imitated by publishing a copy with that value.
                // The copy leaves the displayed object alone and gives showType() a new pointer to
                // wait for.
                const auto next = pane.displayObject()->copy();
                detailOf(next, 1)->MukiHosei->value = s.pickRotation;
                openUp(*detailOf(next, 1));
                showType(pane, next, 51, 1);
            }
            pick(pane.popbtnScanSide, s.side);
            const auto sent = DetailRecorder::instance().take();
            ASSERT_EQ(sent.size(), 1);
            const auto change = sent[0].payload.value<DetailActionChange>();
            EXPECT_EQ(change.control, QVControlID::kButtonDefination);
            EXPECT_EQ(detailOf(change.object, 1)->MukiHosei->value, s.sentRotation)
                << r.start << " side " << s.side;
            // The memory belongs to the pane and not to the slice. It has to survive the states
            // that showType() publishes between the steps, including the empty one.
            EXPECT_EQ(pane.rememberedDuplexRotation(), s.remembered);
            EXPECT_EQ(pane.rememberedSimplexRotation(), s.single);
            // The next state is the one sent, as the reducer gives it back.
            const auto back = change.object->copy();
            openUp(*detailOf(back, 1));
            // Feeding the sent object back makes the next step start from the result of this one,
            // so the second pick sees the simplex side and the converted rotation.
            showType(pane, back, 51, 1);
        }
        // Zero stands for nothing remembered, so after the reset the pane is as it was before the
        // first change of side.
        pane.resetRotationMemory();
        EXPECT_EQ(pane.rememberedDuplexRotation(), 0);
        EXPECT_EQ(pane.rememberedSimplexRotation(), 0);
    }
}

TEST_F(DetailOther, ScanModeLongPageRuleOfTheHarrierFamily) {
    struct Row {
        qint64 profileDocType, otherResolution, pick;
        bool longPage;
    };
    // With profile document type 1, the picked resolution decides: 2 turns the long page on and 4
    // does not. With 0 the other document types count as well, so the same pick of 2 gives no long
    // page while type 2 stands at 4, and gives one when it stands at 2.
    const Row rows[] = {{1, 2, 2, true}, {1, 2, 4, false}, {0, 4, 2, false}, {0, 2, 2, true}};
    for (const Row& r : rows) {
        Pane pane;
        const ObjectPtr o = typedObject(51, 0);
        o->DocType->value = r.profileDocType;
        o->ContinueScan->value = 2;
        // Starting from 0 means a 1 in the sent object can only have come from the pick.
        o->LongPageSizeScan->value = 0;
        openUp(*detailOf(o, 1));
        // Resolution 3 is picked in none of the rows. Each pick is therefore a real change, and
        // picking the value already shown would send nothing.
        detailOf(o, 1)->Resolutions->value = 3;
        detailOf(o, 2)->Resolutions->value = r.otherResolution;
        showType(pane, o, 51, 1);
        pick(pane.popbtnImageQuality, r.pick);
        const auto sent = DetailRecorder::instance().take();
        ASSERT_EQ(sent.size(), 1);
        const auto change = sent[0].payload.value<DetailActionChange>();
        EXPECT_EQ(change.object->LongPageSizeScan->value, r.longPage ? 1 : 0)
            << r.profileDocType << "/" << r.pick;
        EXPECT_TRUE(change.previous);
        // The long page belongs to the profile and not to the document type, so this checks that
        // the top level was copied too and not just the detail.
        EXPECT_EQ(o->LongPageSizeScan->value, 0); // the slice's object is untouched
    }
}

TEST_F(DetailOther, ScanModeLayoutRows) {
    Pane pane;
    const ObjectPtr o = typedObject(51, 0);
    openUp(*detailOf(o, 1));
    showType(pane, o, 51, 1);
    // A reference to the pane's own geometry, so after the second showType() the same g reads the
    // new layout.
    const PaneGeometry& g = pane.geometry();
    EXPECT_EQ(g.x(pane.labelScanMode), 10);
    EXPECT_EQ(g.y(pane.labelScanMode), 365);
    EXPECT_EQ(g.x(pane.popbtnScanMode), 175);
    EXPECT_EQ(g.y(pane.popbtnScanMode), 367);
    // y grows upwards here, so each lower row has the smaller number. Rows are 15 apart plus the
    // height of a caption, and in the top row the pop-up stands 2 higher than its caption, at 367
    // against 365.
    EXPECT_EQ(g.y(pane.labelColorMode), 365 - 15 - g.height(pane.labelImageQuality));
    EXPECT_EQ(g.y(pane.labelScanSide), g.y(pane.labelColorMode) - 15 - g.height(pane.labelScanSide));
    EXPECT_EQ(g.y(pane.popbtnImageQuality), g.y(pane.popbtnScanSide) - 15 - g.height(pane.labelColorMode));

    // Scan mode hidden: colour moves up to the top row.
    const ObjectPtr hidden = typedObject(51, 0);
    openUp(*detailOf(hidden, 1));
    // Has to follow openUp(), which makes the scan mode visible again. With it hidden the colour
    // row must take over 365 and 367 and leave no gap.
    detailOf(hidden, 1)->EScanMode->isHidden = true;
    showType(pane, hidden, 51, 1);
    EXPECT_EQ(g.y(pane.labelColorMode), 365);
    EXPECT_EQ(g.y(pane.popbtnColorMode), 367);

    // A photo on Condor: the description pushes quality down.
    Pane photo;
    const ObjectPtr p = typedObject(19, 0);
    openUp(*detailOf(p, 4));
    showType(photo, p, 19, 4);
    const PaneGeometry& h = photo.geometry();
    ASSERT_FALSE(photo.labelButtonDefinationDesc->isHidden());
    EXPECT_EQ(h.x(photo.labelButtonDefinationDesc), 180);
    // The quality row is measured from the description and not from the scan side pop-up, so the
    // text never runs into it. The description itself starts at 180, 5 right of the column at 175.
    EXPECT_EQ(h.y(photo.popbtnImageQuality),
              h.y(photo.labelButtonDefinationDesc) - 15 - h.height(photo.labelColorMode));
}

TEST_F(DetailOther, ScanModeRightToLeftLayoutIsStable) {
    // The language is set before the pane is built and reset at the end, because the environment
    // is shared with the other tests.
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    Pane pane;
    const ObjectPtr o = typedObject(19, 0);
    openUp(*detailOf(o, 4));
    showType(pane, o, 19, 4);
    QHash<QString, QRect> first;
    for (QWidget* w : pane.findChildren<QWidget*>())
        first[w->objectName()] = w->geometry();
    // Laying out again without any change must give the same rectangles. If mirroring used the
    // positions it had already mirrored, this second pass would move them.
    pane.setControlPosition();
    for (QWidget* w : pane.findChildren<QWidget*>())
        EXPECT_EQ(w->geometry(), first[w->objectName()]) << w->objectName().toStdString();
    // Mirrored: the captions sit at the right.
    EXPECT_GT(pane.labelScanMode->x(), pane.popbtnScanMode->x());
    resetProfileEnvironment();
}

TEST_F(DetailOther, ScanModeScreenshots) {
    struct Shot {
        const char* name;
        qint64 deviceType, docType, eScan;
        bool arabic;
    };
    for (const Shot& s : {Shot{"detail-scan-mode-condor-photo", 19, 4, 0, false},
                          Shot{"detail-scan-mode-harrier-vozav", 51, 1, 1, false},
                          Shot{"detail-scan-mode-condor-photo-arabic", 19, 4, 0, true}}) {
        // The flag is copied into the function, since the row it comes from lives no longer than
        // the loop while the environment keeps the function until it is replaced or reset.
        profileEnvironment().localLanguage = [arabic = s.arabic] {
            return arabic ? Languages::LAN_AR : Languages::LAN_EN;
        };
        Pane pane;
        // A fixed firmware version keeps the option button the same in each picture, since its
        // visibility depends on the version for some models.
        pane.firmwareVersion = [] { return QStringLiteral("0R10"); };
        pane.setPalette(panePalette());
        pane.setAutoFillBackground(true);
        const ObjectPtr o = typedObject(s.deviceType, 0);
        detailOf(o, s.docType)->EScanMode->value = s.eScan;
        showType(pane, o, s.deviceType, s.docType);
        QTest::qWait(10);
        qv::testing::compareWithGoldenOnceSettled([&] { return pane.grab().toImage(); }, QV_GOLDEN_DIR,
                                                  s.name);
    }
    resetProfileEnvironment();
}

namespace {

// A scan-mode change with scripted cloud requests: what the check and the update were asked.
struct CloudScript {
    int checks = 0;
    QList<bool> updates;
    std::function<void(const QVariant&, bool)> reply;
    CloudScript() {
        auto& r = Pane::cloudRequests();
        // The check is counted and its callback kept instead of being called. The test thereby
        // decides when the answer comes, which also allows an answer after the timeout.
        r.checkSPExistence = [this](const QVDevice&, std::function<void(const QVariant&, bool)> done) {
            ++checks;
            reply = std::move(done);
        };
        r.updateProfileSetting = [this](Pane*, bool isEScanMode) { updates << isEScanMode; };
    }
    // Both requests go back to empty. The functions installed above point to this object and must
    // not be called after it is gone, and the test without cloud requests relies on finding none.
    ~CloudScript() { Pane::cloudRequests() = {}; }
};

// Accepts the key as well as its localized text, because an alert may be recorded in either form.
bool shown(const QStringList& keys, const char* key) {
    return keys.contains(QString::fromLatin1(key)) || keys.contains(localizedString(key));
}

} // namespace

TEST_F(DetailOther, ScanModeChangeConfirmationsByDestination) {
    // At destination 0 a confirmed change to mode 1 sends EScanChange through the slice, and the
    // way back to 0 needs no question. At destination 2 both directions ask, and confirming calls
    // the update request instead of sending an action. Declining returns the pop-up to the old
    // mode in either case.
    struct Row {
        qint64 destination, from, to;
        const char* message; // none: sent at once or nothing
        bool confirm;
        bool sent; // EScanChange
        qint64 popUpAfter;
        int updates;
    };
    const Row rows[] = {
        {0, 0, 0, nullptr, false, false, 0, 0},                           // the same mode
        {0, 1, 0, nullptr, false, true, 0, 0},                            // folder to normal
        {0, 0, 1, "IDS_MSG_ESCANMSG", false, false, 0, 0},                // declined
        {0, 0, 1, "IDS_MSG_ESCANMSG", true, true, 1, 0},                  // confirmed
        {2, 0, 1, "IDS_MSG_ESCANMSG_FOR_CLOUD", true, false, 1, 1},       // service: update at once
        {2, 1, 0, "IDS_MSG_NORMALSCANMSG_FOR_CLOUD", false, false, 1, 0}, // declined: back
        {2, 1, 0, "IDS_MSG_NORMALSCANMSG_FOR_CLOUD", true, false, 0, 1},
    };
    for (const Row& r : rows) {
        CloudScript cloud;
        Pane pane;
        pane.selectedDevice = [] { return std::optional<QVDevice>(QVDevice{}); };
        const ObjectPtr o = typedObject(51, r.destination);
        openUp(*detailOf(o, 1));
        detailOf(o, 1)->EScanMode->value = r.from;
        showType(pane, o, 51, 1);
        alerts->keys.clear();
        const int i = pane.popbtnScanMode->findData(r.to);
        pane.popbtnScanMode->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user, so the signal is sent by hand. This also covers the first row, where the index
        // does not change at all.
        emit pane.popbtnScanMode->activated(i);
        if (r.message) {
            ASSERT_TRUE(shown(alerts->keys, r.message))
                << r.message << " " << alerts->keys.join(',').toStdString();
            alerts->answer(r.confirm);
        } else {
            EXPECT_TRUE(alerts->keys.isEmpty());
        }
        QCoreApplication::processEvents();
        const auto sent = DetailRecorder::instance().take();
        EXPECT_EQ(sent.size(), r.sent ? 1 : 0) << r.destination << " " << r.from << "->" << r.to;
        if (r.sent) {
            EXPECT_EQ(sent[0].type, rawString(DetailProfileActionTypes::EScanChange));
            EXPECT_EQ(detailOf(sent[0].payload.value<DetailEScanChange>().object, 1)->EScanMode->value, r.to);
        }
        EXPECT_EQ(pane.popbtnScanMode->currentData().toLongLong(), r.popUpAfter)
            << r.destination << "/" << r.to;
        EXPECT_EQ(cloud.updates.size(), r.updates);
        // The check for an existing default profile is not made for destinations 0 and 2.
        // Destination 3 in the next test is the one that needs it.
        EXPECT_EQ(cloud.checks, 0);
        // The indicator is shared for the window and a started update can leave it running.
        // Clearing it keeps the count from reaching the next row.
        QVProfileIndicator::Shared(QVProfileWndID::Detail).clearCount(true);
    }
}

TEST_F(DetailOther, ScanModeChangeOfAMakersCloudProfileChecksTheDefaultProfile) {
    const auto profiles = [](QVariantList list) { return QVariantMap{{QStringLiteral("profiles"), list}}; };
    // Builds one profile of the reply. In the rows below kind 1 is the default profile and 2 is
    // not, and a null id leaves the key out entirely instead of storing an empty text.
    const auto entry = [](qint64 kind, const char* id) {
        QVariantMap m{{QStringLiteral("prof_type"), kind}};
        if (id) m.insert(QStringLiteral("prof_id"), QString::fromLatin1(id));
        return QVariant(m);
    };
    struct Row {
        const char* what;
        QVariant userInfo;
        bool success;
        const char* alert; // none: no alert
        bool updated;
        qint64 modeAfter;
        bool indicatorOpen;
    };
    // A default profile blocks the change unless its id is the profile's own, CLOUD-7; one without
    // an id counts as foreign. Error 66564 is treated like a reply without a default and the
    // update goes ahead, whereas 500 raises the communication alert and returns the mode to 0.
    const Row rows[] = {
        {"another default", profiles({entry(2, "x"), entry(1, "OTHER")}), true, "IDS_MSG_ALREADY_EXISTED_SP",
         false, 0, false},
        {"default without id", profiles({entry(1, nullptr)}), true, "IDS_MSG_ALREADY_EXISTED_SP", false, 0,
         false},
        {"own default", profiles({entry(1, "CLOUD-7")}), true, nullptr, true, 1, true},
        {"no default", profiles({entry(2, "x")}), true, nullptr, true, 1, true},
        {"66564", QVariantMap{{QStringLiteral("cloud_error_code"), 66564}}, false, nullptr, true, 1, true},
        {"other error", QVariantMap{{QStringLiteral("cloud_error_code"), 500}}, false,
         "IDS_MSG_CLOUD_COMMUNICATION_FAILED", false, 0, false},
        {"no user information", QVariant(), true, nullptr, false, 1, false},
    };
    for (const Row& r : rows) {
        CloudScript cloud;
        Pane pane;
        pane.selectedDevice = [] { return std::optional<QVDevice>(QVDevice{}); };
        const ObjectPtr o = typedObject(51, 3);
        o->ProfileID->strValue = QStringLiteral("CLOUD-7");
        openUp(*detailOf(o, 1));
        showType(pane, o, 51, 1);
        alerts->keys.clear();
        pick(pane.popbtnScanMode, 1);
        ASSERT_TRUE(shown(alerts->keys, "IDS_MSG_ESCANMSG_FOR_CLOUD")) << r.what;
        alerts->answer(true);
        auto& indicator = QVProfileIndicator::Shared(QVProfileWndID::Detail);
        // The indicator opens with the confirmation and is already counted while the check is
        // unanswered. Whether it remains depends on the answer: it stays for a started update and
        // closes otherwise.
        EXPECT_EQ(indicator.IndicatorCount(), 1) << r.what;
        ASSERT_EQ(cloud.checks, 1) << r.what;
        // Forgets the confirmation, so the alerts looked at below can only come from the reply.
        alerts->keys.clear();
        cloud.reply(r.userInfo, r.success);
        QTRY_VERIFY_WITH_TIMEOUT(cloud.updates.size() == (r.updated ? 1 : 0) &&
                                     (indicator.IndicatorCount() > 0) == r.indicatorOpen,
                                 20000);
        // Model and pop-up are checked separately, because a return to the old mode has to reach
        // both.
        EXPECT_EQ(pane.displayModeDetail()->EScanMode->value, r.modeAfter) << r.what;
        EXPECT_EQ(pane.popbtnScanMode->currentData().toLongLong(), r.modeAfter) << r.what;
        if (r.alert)
            EXPECT_TRUE(shown(alerts->keys, r.alert)) << r.what;
        else
            EXPECT_TRUE(alerts->keys.isEmpty()) << r.what;
        indicator.clearCount(true);
    }
}

// No CloudScript is created here, so the requests are empty. A confirmed change at destination 2
// then cannot be carried out and must end with the internal error alert, the old mode and no
// indicator left open.
TEST_F(DetailOther, ScanModeChangeWithoutCloudRequestsReverts) {
    Pane pane;
    pane.selectedDevice = [] { return std::optional<QVDevice>(QVDevice{}); };
    const ObjectPtr o = typedObject(51, 2);
    openUp(*detailOf(o, 1));
    showType(pane, o, 51, 1);
    pick(pane.popbtnScanMode, 1);
    alerts->answer(true);
    EXPECT_EQ(pane.displayModeDetail()->EScanMode->value, 0);
    EXPECT_EQ(pane.popbtnScanMode->currentData().toLongLong(), 0);
    EXPECT_TRUE(shown(alerts->keys, "IDS_MSG_INNERERROR"));
    EXPECT_EQ(QVProfileIndicator::Shared(QVProfileWndID::Detail).IndicatorCount(), 0);
}

TEST_F(DetailOther, ScanModeCheckThatTimesOutRevertsAndIgnoresALateReply) {
    CloudScript cloud;
    Pane pane;
    // One millisecond is enough because the scripted check never answers by itself, so the timeout
    // is certain to win. It is set before the pick that starts the check.
    pane.cloudTimeout = std::chrono::milliseconds(1);
    pane.selectedDevice = [] { return std::optional<QVDevice>(QVDevice{}); };
    const ObjectPtr o = typedObject(51, 3);
    openUp(*detailOf(o, 1));
    showType(pane, o, 51, 1);
    pick(pane.popbtnScanMode, 1);
    alerts->answer(true);
    ASSERT_EQ(cloud.checks, 1);
    alerts->keys.clear();
    QTRY_VERIFY_WITH_TIMEOUT(shown(alerts->keys, "IDS_MSG_CLOUD_COMMUNICATION_FAILED"), 20000);
    EXPECT_EQ(pane.displayModeDetail()->EScanMode->value, 0);
    EXPECT_EQ(QVProfileIndicator::Shared(QVProfileWndID::Detail).IndicatorCount(), 0);
    // An empty profile list contains no default, so in time this answer would have started the
    // update. That none is recorded shows the pane dropped it, and the mode stays at 0.
    cloud.reply(QVariantMap{{QStringLiteral("profiles"), QVariantList{}}}, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cloud.updates.isEmpty());
    EXPECT_EQ(pane.displayModeDetail()->EScanMode->value, 0);
}
