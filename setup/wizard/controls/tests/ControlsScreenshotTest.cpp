// Screenshots of the wizard's controls on a virtual X server, compared with the goldens in
// tests/goldens within a tolerance: a page's button row (default, ordinary and disabled), the on/off
// tiles, the selection cards, the scanner choice with its placeholder and the scanner list's header,
// in the light and dark appearance and in Arabic. Skipped without Xvfb. QV_UPDATE_GOLDENS=<names>
// writes the goldens instead.

#include "qv/wizard/controls/ButtonStyling.h"
#include "qv/wizard/controls/ColorButtons.h"
#include "qv/wizard/controls/PopUpCells.h"
#include "qv/wizard/controls/QVBaseViewController.h"
#include "qv/wizard/controls/ScannerList.h"
#include "qv/wizard/controls/SelectionCard.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>

using namespace qv::wizard;
using qv::testing::VirtualDisplay;

namespace {

void setAppearance(bool dark) {
    QPalette palette = qv::testing::windowPalette(dark);
    palette.setColor(QPalette::ButtonText, dark ? QColor(232, 232, 232) : QColor(Qt::black));
    palette.setColor(QPalette::Text, dark ? QColor(232, 232, 232) : QColor(Qt::black));
    QApplication::setPalette(palette);
    // Delivers the pending palette events now, so that widgets have reacted before a picture is
    // taken.
    QApplication::processEvents();
}

// A page with the controls, set up as a wizard page is.
class ControlsPage : public QVBaseViewController {
public:
    // Builds the controls first and calls the base class last, because the base styles the buttons
    // it finds in the three lists.
    void initView() override {
        QWidget* page = view();
        page->resize(734, 260);
        auto* next = new QVColorButton(page);
        next->setText(QStringLiteral("Next"));
        auto* back = new QVColorButton(page);
        back->setText(QStringLiteral("Back"));
        auto* skip = new QVColorButton(page);
        skip->setText(QStringLiteral("Skip"));
        skip->setEnabled(false);
        for (QVColorButton* b : {next, back, skip})
            b->setCornerRadius(15);
        // Sizes the buttons and lines them up from the right, next outermost. It also sets their y
        // near the top of the page, so the loop below moves them down to 215 and keeps each x.
        setQVColorButtonsPosition(page, {next, back, skip});
        for (QVColorButton* b : {next, back, skip})
            b->move(b->x(), 215);
        makeDefaultButton(next, true);

        auto* on = new QVColorImageButton(page);
        on->setGeometry(20, 20, 120, 90);
        on->setText(QStringLiteral("Wi-Fi"));
        // Only this tile is switched on, so the picture holds both states side by side.
        on->bstate = 1;
        auto* off = new QVColorImageButton(page);
        off->setGeometry(150, 20, 120, 90);
        off->setText(QStringLiteral("USB"));
        for (QVColorImageButton* t : {on, off})
            t->setCornerRadius(8);

        auto* chosen = new QVSelectionMethodCustomerView(page);
        chosen->setGeometry(290, 20, 200, 90);
        // The flag is set directly instead of through select(), which would also take the focus
        // and add the focus stroke to the picture.
        chosen->bSelect = true;
        auto* other = new QVSelectionMethodCustomerView(page);
        other->setGeometry(500, 20, 200, 90);

        auto* combo = new QComboBox(page);
        combo->setGeometry(20, 130, 200, 26);
        combo->addItems({QStringLiteral("Falcon"), QStringLiteral("Condor")});
        // No current entry, so that the cell has its placeholder to draw.
        combo->setCurrentIndex(-1);
        (new QVDevicePopUpButtonCell)->install(combo);

        auto* header = new QVScannerHeaderView(page);
        header->setGeometry(240, 130, 400, 26);
        // The finished state shows the search button and hides the waiting picture. Later resize
        // events keep it, since the header reads the state back from that hidden picture.
        header->updateLayout(QVScannerHeaderView::ShowStatus::searchFinished);

        // The lists have to be filled before the base class's initView() below runs.
        qvBlueButtons = {next};
        qvGaryButtons = {back, skip};
        qvImageButtons = {on, off};
        QVBaseViewController::initView();
    }
};

class WizardControlsScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Checked before the application is made, which needs the display.
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvwizardcontrols_screenshot_tests");
        qv::testing::useGoldenFont();
        setAppearance(false);
    }
    void TearDown() override {
        // Palette and default locale belong to the whole process, so both are put back for the
        // next test.
        setAppearance(false);
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

TEST_F(WizardControlsScreenshot, ControlsInLightDarkAndArabic) {
    struct Variant {
        const char* name;
        bool dark;
        bool arabic;
    };
    for (const Variant& v :
         {Variant{"wizard-controls-light", false, false}, Variant{"wizard-controls-dark", true, false},
          Variant{"wizard-controls-arabic", false, true}}) {
        // Locale and palette are set before the page is built, because the page is mirrored and
        // styled during its set-up. Each variant gets a fresh page for the same reason.
        QLocale::setDefault(v.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
        setAppearance(v.dark);
        ControlsPage page;
        QWidget* view = page.view();
        view->setAutoFillBackground(true);
        view->show();
        // The picture is passed as a function, so that the helper can take a new one whenever it
        // needs to.
        qv::testing::compareWithGoldenOnceSettled([view] { return view->grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), v.name);
    }
}
