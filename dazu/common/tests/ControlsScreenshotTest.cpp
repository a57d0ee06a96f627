// Screenshots of the larger controls on a virtual X server, compared with the goldens in
// tests/goldens within a tolerance: the bordered tab view and the on/off switch in the light and
// dark appearance, left-to-right and right-to-left, collection items hovered and selected, pop-up
// cells, the scanner list and the firmware-update notice in French, Polish and Arabic.
// Skipped without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens instead.
#include "dazu/common/Common/QVScanerListView.h"
#include "dazu/common/Routes/RedBorderedAlertController.h"
#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVCollectionItemBaseView.h"
#include "dazu/common/UI/QVPopUpButtonCell.h"
#include "dazu/common/UI/QVSwitcher.h"

#include "qv/testing/Goldens.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

QApplication& app() {
    return widget_test::app("qvdazucommon_controls_screenshot_tests");
}

void setAppearance(bool dark) {
    widget_test::setAppearance(dark, QColor(236, 236, 236), QColor(50, 52, 54));
}

// The events are handled between showing and grabbing so that layout and pending updates are done
// before the picture is taken. Filling the background puts the palette's window colour into it.
QImage shot(QWidget& window) {
    window.setAutoFillBackground(true);
    window.show();
    QApplication::processEvents();
    return window.grab().toImage();
}

void compareWithGolden(const QImage& image, const std::string& name) {
    qv::testing::compareWithGolden(image, QStringLiteral(QV_GOLDEN_DIR), name.c_str());
}

// The result names the golden, so a change here needs the stored pictures renamed too. Dark and
// right-to-left gives "switch-dark-rtl"; left-to-right adds nothing.
std::string variant(const char* base, bool dark, bool arabic) {
    return std::string(base) + (dark ? "-dark" : "-light") + (arabic ? "-rtl" : "");
}

// An item that draws the state its base keeps, as the profile collection's items do.
class DrawnItem final : public QVCollectionItemBaseView {
public:
    using QVCollectionItemBaseView::QVCollectionItemBaseView;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Selection is asked before hovering, so an item in both states is drawn as selected. The
        // label follows the selection alone: an item in neither state is white but still reads
        // "Hover".
        const QColor fill = isSelected() ? QColor(0, 153, 204) : bHover() ? QColor(200, 226, 240) : Qt::white;
        p.fillPath(backgroundPath(), fill);
        p.setPen(isSelected() ? Qt::white : QColor(72, 76, 88));
        p.drawText(rect(), Qt::AlignCenter,
                   isSelected() ? QStringLiteral("Selected") : QStringLiteral("Hover"));
    }
};

class ControlsScreenshot : public ::testing::Test {
protected:
    // The display is checked first because the application cannot be created without one, and the
    // font is set only after the application exists.
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        app();
        qv::testing::useGoldenFont();
        setAppearance(false);
    }
    // The appearance and the default locale belong to the whole process; left as they are, they
    // would change the pictures of the next test.
    void TearDown() override {
        setAppearance(false);
        QLocale::setDefault(QLocale::c());
    }
};

} // namespace

TEST_F(ControlsScreenshot, TabViewInLightAndDarkBothWays) {
    for (bool arabic : {false, true})
        for (bool dark : {false, true}) {
            // A widget takes over the default locale when it is constructed, so the locale has to
            // be set before anything is built. Each pass builds its window anew for the same
            // reason.
            QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
            setAppearance(dark);
            QWidget window;
            window.resize(340, 140);
            // The view belongs to the window, which lives on the stack, so each pass frees its
            // widgets at its end.
            auto* view = new QVBorderTabView(&window);
            view->setGeometry(10, 10, 320, 120);
            for (const char* label : {"Scan", "File", "Save"}) {
                auto* page = new QLabel(QStringLiteral("Page of %1").arg(QLatin1String(label)));
                page->setAlignment(Qt::AlignCenter);
                view->addTabViewItem(new QVTabViewItem(QLatin1String(label), page));
            }
            view->setBorderColor(QColor(204, 204, 204));
            view->setSegBtnWidth(90);
            view->selectTabViewItemAt(1);
            // Switched together with the direction, so the four goldens show this header only in
            // the right-to-left pair.
            view->isBecomeFirst = arabic; // the leading-edge header of the feed-option pane
            compareWithGolden(shot(window), variant("tab-view", dark, arabic));
        }
}

TEST_F(ControlsScreenshot, SwitchInLightAndDarkBothWays) {
    for (bool arabic : {false, true})
        for (bool dark : {false, true}) {
            QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
            setAppearance(dark);
            QWidget window;
            // Four steps of 60 pixels and a margin of 10 make 250. The last switch starts at 190
            // and ends at 240, which leaves the same margin on the right.
            window.resize(4 * 60 + 10, 46);
            for (int n = 0; n < 4; ++n) {
                auto* sw = new QVSwitcher(&window);
                // Without a duration of 0, set before the switch is turned on, the picture could
                // catch the knob on its way and differ from run to run.
                sw->animationDuration = 0;
                sw->setGeometry(10 + 60 * n, 10, 50, 26);
                // From the left the switches are off, on, off with a bar colour of its own, and on
                // but disabled.
                if (n == 1 || n == 3) sw->setIsOn(true);
                if (n == 2) sw->setBarColor(QColor(0, 153, 204)); // the profile pane's colour
                if (n == 3) sw->setEnabled(false);
            }
            compareWithGolden(shot(window), variant("switch", dark, arabic));
        }
}

TEST_F(ControlsScreenshot, CollectionItemHoveredAndSelected) {
    QVCollectionView collection;
    collection.resize(250, 100);
    auto* hovered = new DrawnItem;
    auto* selected = new DrawnItem;
    collection.setItemViews({{hovered, selected}});
    // Two items of 110 pixels with gaps of 10 fill the width of 250: 10 + 110 + 10 + 110 + 10.
    hovered->setGeometry(10, 10, 110, 80);
    selected->setGeometry(130, 10, 110, 80);
    hovered->setCornerRadius(12);
    selected->setCornerRadius(12);
    // Hovering is set by hand because the test moves no pointer over the item.
    hovered->setBHover(true);
    selected->setIsSelected(true);
    compareWithGolden(shot(collection), "collection-items");
}

TEST_F(ControlsScreenshot, PopUpCellsInLightAndDarkBothWays) {
    for (bool arabic : {false, true})
        for (bool dark : {false, true}) {
            QLocale::setDefault(arabic ? QLocale(QLocale::Arabic, QLocale::Egypt) : QLocale::c());
            setAppearance(dark);
            QWidget window;
            window.resize(3 * 130 + 10, 44);
            for (int n = 0; n < 3; ++n) {
                auto* combo = new QComboBox(&window);
                // The middle box gets the scan view's cell; the first and third share the plain
                // one, and the third is disabled, so the two differ only by that state.
                QVPopUpButtonCell* cell = n == 1 ? new QVPopUpButtonCellForScanView : new QVPopUpButtonCell;
                cell->install(combo);
                combo->addItems({QStringLiteral("A4 (210 x 297 mm)"), QStringLiteral("Letter")});
                combo->setGeometry(10 + 130 * n, 10, 120, 24);
                if (n == 2) combo->setEnabled(false);
            }
            compareWithGolden(shot(window), variant("popup-cells", dark, arabic));
        }
}

TEST_F(ControlsScreenshot, ScannerListInLightAndDark) {
    for (bool dark : {false, true}) {
        setAppearance(dark);
        // Declared before the table and so destroyed after it; the table never holds a model that
        // is gone.
        QStandardItemModel model(4, 1);
        for (int r = 0; r < 4; ++r)
            model.setData(model.index(r, 0), QStringLiteral("Scanner model %1").arg(r + 1));
        QVScanerListView table;
        table.setModel(&model);
        table.resize(300, 26 + 4 * 26 + 12);
        // The table takes ownership of the corner view, so nothing here deletes it.
        table.setCornerWidget(new QVCornerView);
        // Rows count from 0, so "Scanner model 2" and "Scanner model 4" are selected. Each has an
        // unselected neighbour, and the picture shows both looks side by side.
        table.selectRowIndexes({1, 3}, false);
        compareWithGolden(shot(table), dark ? "scanner-list-dark" : "scanner-list-light");
    }
}

TEST_F(ControlsScreenshot, FirmwareNoticeInFrenchPolishAndArabic) {
    // The code becomes part of the golden's name, as in "firmware-notice-ar-dark". No
    // right-to-left suffix is added, since the language already tells the direction.
    const std::pair<const char*, QLocale> languages[] = {{"fr", QLocale(QLocale::French, QLocale::France)},
                                                         {"pl", QLocale(QLocale::Polish, QLocale::Poland)},
                                                         {"ar", QLocale(QLocale::Arabic, QLocale::Egypt)}};
    for (const auto& [code, locale] : languages)
        for (bool dark : {false, true}) {
            // The notice is built afterwards in every pass; one made earlier would keep the locale
            // of the pass before.
            QLocale::setDefault(locale);
            setAppearance(dark);
            RedBorderedAlertController notice;
            compareWithGolden(shot(notice),
                              std::string("firmware-notice-") + code + (dark ? "-dark" : "-light"));
        }
}
