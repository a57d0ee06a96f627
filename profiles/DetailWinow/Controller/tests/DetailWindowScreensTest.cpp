// The detail-settings window as the edit window opens it, on a private X server with the real
// store, reducer and rules engine: each tab chosen by a click on its header, in both directions.
#include "DetailOtherFixture.h"

#include "qv/profiles/detail/QVDetailSettingsWndController.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WaitUntil.h"

#include "dazu/common/UI/QVBorderTabView.h"

#include <QTest>

using namespace qv::profiles;
using namespace qv::profiles::testing;

TEST_F(DetailOther, DetailWindowTabsScreenshots) {
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic);
        if (arabic) profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
        QVDetailSettingsWndController c;
        c.basePackageCheck = [](qint64) { return qint64(0); };
        const ObjectPtr o = profileObject(19, 0);
        DetailProfileState s = DetailProfileState::fresh();
        s.displayObject = o;
        s.deviceType = 19;
        s.profileWndID = QVProfileWndID::EditProfile;
        DetailRecorder::instance().seed(s);
        c.prepareShowWindow(QVariant(1));
        c.window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window()));
        DetailRecorder::instance().seed(s);
        ASSERT_TRUE(qv::testing::waitUntil([&] { return c.shownState().displayObject == o; }, 20000));
        // Right to left the tabs stand in the reverse order.
        const char* names[] = {"file-name", "scan-mode", "file-format", "file-size"};
        for (int i = 0; i < 4; ++i) {
            const int index = arabic ? 3 - i : i;
            QWidget* segment = c.tabView()->segmentedControl()->segBtns.at(size_t(index));
            QTest::mouseClick(segment, Qt::LeftButton, {}, segment->rect().center());
            ASSERT_EQ(c.selectedTab(), index);
            const std::string name = std::string("detail-window-") + names[i] + (arabic ? "-arabic" : "");
            qv::testing::compareWithGoldenOnceSettled([&] { return c.window()->grab().toImage(); },
                                                      QV_GOLDEN_DIR, name.c_str());
        }
        DetailRecorder::instance().take();
        resetProfileEnvironment();
    }
}
