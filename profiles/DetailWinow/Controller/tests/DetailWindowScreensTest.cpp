// The detail-settings window as the edit window opens it, on a private X server with the real
// store, reducer and rules engine: each tab chosen by a click on its header, in both directions.
#include "DetailOtherFixture.h"

#include "qv/profiles/detail/QVDetailSettingsWndController.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WaitUntil.h"

#include <QTabBar>
#include <QTabWidget>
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
        QTabBar* bar = c.tabView()->tabBar();
        const char* names[] = {"file-name", "scan-mode", "file-format", "file-size"};
        for (int i = 0; i < 4; ++i) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            ASSERT_EQ(c.tabView()->currentIndex(), i);
            const std::string name = std::string("detail-window-") + names[i] + (arabic ? "-arabic" : "");
            qv::testing::compareWithGoldenOnceSettled([&] { return c.window()->grab().toImage(); },
                                                      QV_GOLDEN_DIR, name.c_str());
        }
        DetailRecorder::instance().take();
        resetProfileEnvironment();
    }
}
