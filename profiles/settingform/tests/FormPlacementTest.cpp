// The settings form's heights and rows, as tables of the layout's numbers.
#include "qv/profiles/settingform/FormPlacement.h"

#include <gtest/gtest.h>

using namespace qv::profiles::settingform;

namespace {
// Other gets the base figures in the tables below, 310 for the scan section and 265 for the tab,
// against which the additions for the named models can be read.
constexpr qint64 Falcon = 17, Kestrel = 18, Condor = 19, Plover = 50, Harrier = 51, Merlin = 52, Other = 30;
}

TEST(FormPlacement, SectionHeightsByDestinationScannerAndTab) {
    struct Row {
        qint64 kind, device, tab;
        bool ai;
        double content, scan;
    };
    // Kind 4 has the short 650 content. Not offering AI takes 60 off 850. The scan height depends
    // on kind, device and tab together: Kestrel gains 20 on tab 4 (310 to 330), and Plover on tab
    // 1 gains 57 when the kind changes from 0 to 3 (350 to 407).
    const Row rows[] = {
        {4, Other, 1, true, 650, 310},   {0, Other, 1, true, 850, 310},  {0, Other, 1, false, 790, 310},
        {3, Plover, 1, true, 850, 407},  {0, Plover, 1, true, 850, 350}, {2, Plover, 4, true, 850, 312},
        {3, Merlin, 4, true, 850, 367},  {0, Merlin, 4, true, 850, 330}, {2, Merlin, 4, true, 850, 312},
        {3, Harrier, 4, true, 850, 387}, {2, Condor, 4, true, 850, 332}, {0, Kestrel, 4, true, 850, 330},
        {0, Kestrel, 1, true, 850, 310}, {3, Falcon, 1, true, 850, 367},
    };
    for (const Row& r : rows) {
        PlacementInput in;
        in.destinationKind = r.kind;
        in.destinationValue = r.kind;
        in.deviceType = r.device;
        in.nAutoDocType = r.tab;
        in.aiOffered = r.ai;
        const SectionHeights h = sectionHeights(in);
        // A missing height becomes -1, which no row expects, so the check fails with the row
        // printed instead of reading an empty optional.
        EXPECT_EQ(h.contentHeight.value_or(-1), r.content) << r.kind << "/" << r.device << "/" << r.tab;
        EXPECT_EQ(h.scanTab, r.scan) << r.kind << "/" << r.device << "/" << r.tab;
    }
    PlacementInput other;
    // Outside the edit and add windows there is no content height at all, which differs from a
    // height of 0.
    other.editOrAddWindow = false;
    EXPECT_FALSE(sectionHeights(other).contentHeight);
}

TEST(FormPlacement, DestinationTabAndTheMailLayout) {
    PlacementInput folder;
    EXPECT_EQ(sectionHeights(folder).destinationTab, 180);
    // An unregistered folder hides the tags and makes the tab 65 shorter, 180 to 115.
    folder.notRegisterToDazu = 1;
    EXPECT_EQ(sectionHeights(folder).destinationTab, 115);
    EXPECT_TRUE(sectionHeights(folder).tagsHidden);
    PlacementInput cloud;
    cloud.destinationKind = 3;
    EXPECT_EQ(sectionHeights(cloud).destinationTab, 176);

    PlacementInput mail;
    mail.destinationKind = 2;
    mail.mailLayout = true;
    mail.mailMessageHeight = 34;
    const SectionHeights m = sectionHeights(mail);
    EXPECT_EQ(m.destinationTab, 193);
    EXPECT_EQ(m.internetContainer, 70);
    EXPECT_EQ(m.internetPane, 72);
    EXPECT_EQ(m.labelServiceNameY, 49);
    // The message height stays at 34, yet the tab returns to 176 and the label to 32, both 17
    // less. The message therefore counts only while mailLayout is on.
    mail.mailLayout = false;
    EXPECT_EQ(sectionHeights(mail).labelServiceNameY, 32);
    EXPECT_EQ(sectionHeights(mail).destinationTab, 176);
}

TEST(FormPlacement, ScanTabSizesAndRows) {
    struct Row {
        bool cloud;
        qint64 device, tab;
        double height;
    };
    // Tab 4 adds 20 for Falcon and Merlin: 320 becomes 340 with cloud, 265 becomes 285 without.
    // Kestrel on tab 4 stays at 320, so the addition depends on the model as well as the tab.
    for (const Row& r :
         {Row{true, Kestrel, 4, 320}, Row{true, Falcon, 4, 340}, Row{true, Falcon, 1, 320},
          Row{false, Merlin, 4, 285}, Row{false, Other, 4, 265}, Row{false, Kestrel, 1, 265}}) {
        ScanTabInput in;
        in.cloud = r.cloud;
        in.deviceType = r.device;
        in.nAutoDocType = r.tab;
        EXPECT_EQ(scanTabRows(in).tabHeight, r.height) << r.cloud << "/" << r.device << "/" << r.tab;
    }
    ScanTabInput text;
    // A fitted width of 300 does not fit the room of 200, so the text gets the taller 40. At 100
    // it fits and gets 25.
    text.formatTextFittedWidth = 300;
    text.formatTextRoom = 200;
    EXPECT_EQ(scanTabRows(text).formatTextHeight, 40);
    EXPECT_EQ(scanTabRows(text).formatTextGap, 6);
    EXPECT_EQ(scanTabRows(text).cloudSubviewHeight, 0);
    text.formatTextFittedWidth = 100;
    EXPECT_EQ(scanTabRows(text).formatTextHeight, 25);
    ScanTabInput hint;
    hint.hintFittedWidth = 50;
    hint.hintRoom = 100;
    EXPECT_EQ(scanTabRows(hint).hintHeight, 13);
    EXPECT_EQ(scanTabRows(hint).rotationLabelGap, 32);
    EXPECT_EQ(scanTabRows(hint).rotationPopupGap, 27);
    // The hint wraps in the same way: 150 exceeds the room of 100, and the height doubles from 13
    // to 26.
    hint.hintFittedWidth = 150;
    EXPECT_EQ(scanTabRows(hint).hintHeight, 26);
}

TEST(FormPlacement, FlipAndMirrorAreStable) {
    // The flip measures from the opposite edge: 100 - 10 - 20 = 70.
    EXPECT_EQ(flipY(10, 20, 100), 70);
    // Arabic: mirrored from the left-to-right frame each pass, with the AI row's 30-point shift.
    const double x = 40, w = 50, container = 500;
    // 500 - 40 - 50 = 410, less the shift of 30, gives 380. The input must be the left-to-right x:
    // feeding 380 back in would give 40 again, so the row would change sides on alternate passes.
    EXPECT_EQ(mirroredX(x, w, container, kArabicAIShift), 380);
    EXPECT_EQ(mirroredX(x, w, container, kArabicAIShift), mirroredX(x, w, container, kArabicAIShift));
    // A width of 300 in a room of 200 takes two lines of 17, and a width of 100 takes one.
    EXPECT_EQ(aiDescriptionHeight(300, 200), 34);
    EXPECT_EQ(aiDescriptionHeight(100, 200), 17);
}
