// The focus loop's sequences for the configurations the loop distinguishes.
#include "qv/profiles/settingform/FocusLoop.h"

#include <gtest/gtest.h>

using namespace qv::profiles::settingform;

// The whole chain is compared as one string, so a missing, added or moved control fails the test.
// A prefix such as "folder." or "window." tells apart buttons that share a name in different
// panes.
TEST(FocusLoop, TheCommonCaseReadsInOrder) {
    KeyLoopInput in; // add window, folder registered to the home application, data sync shown
    EXPECT_EQ(
        keyLoopNames(in).join(' '),
        "outlineView btnProfileIcon txtProfileName explanationView popDocType popColor popScanSide "
        "popQuality "
        "popRotation popFileFormat btnFormatOption txtTitlePath btnAdvanced popFeed btnOption popDestination "
        "tokenLabels btnTagAdd txtFilePath folder.btnFolderSetting chkDataSync popApplications btnAppSetting "
        "window.btnHelp btnCancel btnAdd");
}

TEST(FocusLoop, ConfigurationsChangeTheChain) {
    struct Row {
        const char* what;
        KeyLoopInput in;
        const char* contains; // a run of the loop
        const char* absent;
    };
    // Starts from the default input and applies one change, so a row states only how it differs
    // from the common case above.
    auto make = [](auto f) {
        KeyLoopInput in;
        f(in);
        return in;
    };
    const Row rows[] = {
        {"another user's profile", make([](KeyLoopInput& i) {
             // Besides dropping the profile fields, editing ends the chain in btnSave where adding
             // ends it in btnAdd.
             i.editWindow = true;
             i.full = false;
         }),
         "proView window.btnHelp btnCancel btnSave", "btnProfileIcon"},
        {"under the cover view", make([](KeyLoopInput& i) { i.full = false; }),
         "outlineView window.btnHelp btnCancel btnAdd", "popDocType"},
        {"photo on a Condor", make([](KeyLoopInput& i) {
             // Both photo rows use tab 4. Type 19 puts the tab's help button between popScanSide
             // and popRotation, while type 30 in the next row joins the two directly.
             i.nAutoDocType = 4;
             i.deviceType = 19;
         }),
         "popScanSide tab.btnHelp popRotation btnAdvanced", "popColor"},
        {"photo elsewhere", make([](KeyLoopInput& i) {
             i.nAutoDocType = 4;
             i.deviceType = 30;
         }),
         "popScanSide popRotation", "tab.btnHelp"},
        {"Plover", make([](KeyLoopInput& i) { i.deviceType = 50; }),
         "btnOption popFeedForHawthorn btnOptionForHawthorn popDestination", ""},
        {"mail service", make([](KeyLoopInput& i) {
             // The mail and "Box" rows share destination 2, so the service name alone decides
             // between the mail controls and the internet folder button.
             i.destination = 2;
             i.externalService = "Quvindra Mail";
         }),
         "popDestination btnServiceChange btnMailSetting saveScanDataAfterCheck saveScanDataOnlyImage "
         "window.btnHelp",
         ""},
        {"other service", make([](KeyLoopInput& i) {
             i.destination = 2;
             i.externalService = "Box";
         }),
         "btnServiceChange internet.btnFolderSetting", "btnMailSetting"},
        {"maker's cloud", make([](KeyLoopInput& i) {
             // With the AI switch shown, the switch and its help button come between popDocType
             // and the service buttons, which here precede popColor instead of following a
             // destination popup.
             i.destination = 3;
             i.aiShown = true;
         }),
         "popDocType uesAISwitch btnHelp tab.btnServiceChange tab.btnFolderSetting popColor",
         "popDestination"},
        {"not registered, no sync", make([](KeyLoopInput& i) {
             i.notRegisterToDazu = 1;
             i.dataSyncShown = false;
         }),
         "popDestination txtFilePath folder.btnFolderSetting popApplications", "tokenLabels"},
        {"network folder", make([](KeyLoopInput& i) { i.destination = 4; }),
         "popDestination txtFilePathForNP folder.btnFolderSetting window.btnHelp", "txtFilePath "},
        {"Auto without a selected tab", make([](KeyLoopInput& i) {
             // The bar is an entry of the joined chain itself: with document type 0 and no
             // selected segment, it directly follows popDocType and popColor is left out.
             i.docType = 0;
             i.segmentSelected = false;
         }),
         "popDocType |", "popColor"},
    };
    for (const Row& r : rows) {
        // The trailing space lets a pattern end on a whole name, even for the last control. The
        // network folder row relies on it: "txtFilePath " must be absent, while "txtFilePathForNP"
        // is present and would match without the space.
        const QString loop = keyLoopNames(r.in).join(' ') + ' ';
        EXPECT_TRUE(loop.contains(QString::fromLatin1(r.contains))) << r.what << ": " << loop.toStdString();
        // An empty pattern means nothing to exclude. It has to be skipped because contains() is
        // true for an empty string, which would fail the row.
        if (*r.absent) {
            EXPECT_FALSE(loop.contains(QString::fromLatin1(r.absent))) << r.what;
        }
    }
}
