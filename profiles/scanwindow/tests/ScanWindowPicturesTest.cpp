// Pictures of the scan window as the home application shows it, light, dark and Arabic, against the
// goldens in tests/goldens: a program of its own, since its settling pictures take long under the
// thread checker, whose tree draws no icons.
#include "ScanWindowFixture.h"

using scanwindow_test::ScanWindow;

TEST_F(ScanWindow, PicturesLightDarkAndArabic) {
    auto* s = open();
    ASSERT_TRUE(s);
    // A full strip from its start, another user's tile selected, Document as the type, and the
    // pointer over the strip (off the tiles) so that the next-page button shows.
    const auto pose = [](QVScanViewWindowController* w) {
        w->setUserInfoShown(false);
        w->doSelectProfile("SW-1");
        w->changeDocType(0);
        if (!scanwindow_test::waitFor([w] { return w->nDocType == 1; })) return false;
        w->doNavigateBack(20);
        w->doSelectProfile("SW-6");
        w->scrollSelectToVisable();
        QTest::mouseMove(w->scanCollectionAreaView(), QPoint(300, 4));
        return scanwindow_test::waitFor(
            [w] { return w->scanCollectionAreaView()->btnNextPage()->isVisible(); });
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(qv::testing::windowPalette(dark));
        ASSERT_TRUE(pose(s));
        QTest::qWait(50);
        qv::testing::compareWithGoldenOnceSettled([&] { return s->window()->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR),
                                                  dark ? "scan-window-dark" : "scan-window-light");
    }
    QApplication::setPalette(qv::testing::windowPalette(false));
    s->deviceStateOrig = 6;
    s->showConnectView();
    s->footer()->setShow(true);
    QTest::qWait(50);
    qv::testing::compareWithGoldenOnceSettled([&] { return s->window()->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "scan-window-connect");
    s->deviceStateOrig = 1;
    s->showConnectView();
    s->footer()->setShow(false);

    // The setting panel of the colour mode, in the strip's and the scan area's place.
    const auto openPanel = [](QVScanViewWindowController* w) {
        w->doSelectProfile("SW-1");
        QTest::mouseClick(w->standardScanArea()->btnColorMode(), Qt::LeftButton);
        return scanwindow_test::waitFor([w] { return w->scanSettingView()->isVisible(); });
    };
    const auto closePanel = [](QVScanViewWindowController* w) {
        QTest::mouseClick(w->scanSettingView()->btnBack(), Qt::LeftButton);
        return scanwindow_test::waitFor([w] { return !w->scanSettingView()->isVisible(); });
    };
    ASSERT_TRUE(openPanel(s));
    QTest::mouseMove(s->window(), QPoint(1, 1));
    qv::testing::compareWithGoldenOnceSettled([&] { return s->window()->grab().toImage(); },
                                              QStringLiteral(QV_GOLDEN_DIR), "scan-setting-panel");
    ASSERT_TRUE(closePanel(s));

    // The top band of a mode-switch scanner: the switch between the scanner pop-up and the add
    // button, local mode selected.
    const auto bandPicture = [](const char* name) {
        QVScannerAreaView band;
        band.regionAvailable = [] { return true; };
        band.resize(630, 50);
        QVDevice plover;
        plover.DeviceType = 50;
        band.setDevice(plover);
        band.scanMode = ScannerAreaMode::LocalMode;
        band.updateLayout();
        band.deviceListButton()->addItem(QStringLiteral("Front desk"));
        band.show();
        ASSERT_TRUE(scanwindow_test::waitFor(
            [&] { return band.isVisible() && !band.modeSwitcherView()->isHidden(); }));
        qv::testing::compareWithGoldenOnceSettled([&] { return band.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), name);
    };
    bandPicture("scanner-area-mode-switch");

    // The waiting sheet of a social sign-in, as it asks the user to go on in the browser.
    {
        QVWaitingForTokenController sheet;
        sheet.setViewInfo(true);
        sheet.imgViewGuru()->setRotateIndex(3);
        sheet.adjustSize();
        qv::testing::compareWithGoldenOnceSettled([&] { return sheet.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), "waiting-for-token");
    }

    // Arabic: a window made under the Arabic interface, on the same slice, lays the strip out from
    // the right.
    profileEnvironment().localLanguage = [] { return Languages::LAN_AR; };
    {
        QVScanViewWindowController arabic;
        arabic.prepareShowWindow(qint64(0));
        arabic.showWindow();
        ASSERT_TRUE(scanwindow_test::waitFor(
            [&] { return arabic.window()->isVisible() && arabic.currentCollectionVC()->count() == 7; }));
        EXPECT_EQ(arabic.window()->layoutDirection(), Qt::RightToLeft);
        // Tile 0 is the rightmost.
        EXPECT_GT(arabic.currentCollectionVC()->item(0)->x(), arabic.currentCollectionVC()->item(6)->x());
        arabic.doSelectProfile("SW-6");
        arabic.scrollSelectToVisable();
        QTest::mouseMove(arabic.scanCollectionAreaView(), QPoint(300, 4));
        QTest::qWait(50);
        qv::testing::compareWithGoldenOnceSettled([&] { return arabic.window()->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), "scan-window-arabic");
        // Another computer holds the scanner: the connect panel over the scan area; the footer
        // tells of a running synchronisation.
        arabic.deviceStateOrig = 6;
        arabic.showConnectView();
        arabic.footer()->setShow(true);
        QTest::qWait(50);
        qv::testing::compareWithGoldenOnceSettled([&] { return arabic.window()->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR),
                                                  "scan-window-connect-arabic");
        arabic.deviceStateOrig = 1;
        arabic.showConnectView();
        arabic.footer()->setShow(false);
        ASSERT_TRUE(openPanel(&arabic));
        QTest::mouseMove(arabic.window(), QPoint(1, 1));
        qv::testing::compareWithGoldenOnceSettled([&] { return arabic.window()->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), "scan-setting-panel-arabic");
        ASSERT_TRUE(closePanel(&arabic));
        arabic.window()->hide();
    }
    bandPicture("scanner-area-mode-switch-arabic");
    resetProfileEnvironment();
}
