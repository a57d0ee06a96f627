// Pictures of the notice popover on a virtual X server, light and dark, collapsed and expanded,
// with read and unread rows, compared with the goldens in tests/goldens within a tolerance. Skipped
// without Xvfb. QV_UPDATE_GOLDENS=<names> writes the goldens.
#include "dazu/mainwindow/QVHNoticeViewCtl.h"

#include "dazu/common/Routes/MainWindowQueries.h"

#include "qv/testing/Goldens.h"
#include "qv/testing/WidgetApp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPalette>
#include <QPropertyAnimation>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace qv::dazu;
using qv::testing::VirtualDisplay;

namespace {

// Polls done for up to 20 seconds, running pending events between polls so that the condition has
// a chance to change. A condition that already holds returns true before a single event is
// processed. The 1 ms sleep keeps the loop from spinning when no events are waiting.
bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Serves as the localizer for the pictures. A key that is not in the map comes back as its own
// text, so a missing entry shows up in the image as the raw key. Changing a string here changes
// the rendered pixels, and the goldens have to be written again.
QString text(const QString& key) {
    static const QVariantMap texts{
        {"IDS_NoticeView_Title", "Notices"},
        {"IDS_NoticeView_Empty_Button_Title", "Empty"},
        {"IDS_NoticeView_ExpandMoreNotice_Button_Title", "Show more"},
        {"IDS_Notice_OcrError_Content_Title", "Text recognition failed"},
        {"IDS_Notice_OcrError_Content",
         "Some pages of the scanned documents could not be read. Open the log to see "
         "which pages, or show the documents."},
        {"IDS_Notice_ocrError_Action_Button_Title", "Open log"},
        {"IDS_Notice_ocrError_Second_Action_Button_Title", "Show documents"},
        {"IDS_Notice_DataConvert_Content_Title", "Data conversion finished"},
        {"IDS_Notice_DataConvert_Content", "Your data was converted."},
        {"IDS_Notice_DataConvert_Action_Button_Title", "Convert more"},
        {"IDS_Notice_FirmUpdate_Content_Title", "Firmware update"},
        {"IDS_Notice_FirmUpdate_Content", "A new firmware is available for your scanner."},
        {"IDS_Notice_FirmUpdate_Action_Button_Title", "Update"},
        {"IDS_Notice_Quvindra_Improvement_Content_Title", "Improvement programme"},
        {"IDS_Notice_Quvindra_Improvement_Content", "Help us improve the application."},
        {"IDS_Notice_Quvindra_Improvement_First_Action_Button_Title", "Details"},
        {"IDS_Notice_Quvindra_Improvement_Second_Action_Button_Title", "Not now"},
        {"IDS_Notice_Quvindra_Improvement_CheckBox_Button_Title", "Do not show again"},
    };
    return texts.value(key, key).toString();
}

// Builds one notice of each of four types with alternating read flags, so both row styles appear
// in one picture. The times are fixed rather than taken from the clock, which keeps the input the
// same on each run.
QVHNoticeFileList notices() {
    const QDateTime base(QDate(2026, 5, 1), QTime(8, 30), QTimeZone::utc());
    QVHNoticeFileList list;
    int minute = 0;
    for (const auto& [type, read] :
         {std::pair{QVHNoticeType::quvindraImprovement, true}, std::pair{QVHNoticeType::firmUpdate, false},
          std::pair{QVHNoticeType::dataConvert, true}, std::pair{QVHNoticeType::ocrError, false}}) {
        auto n = makeNoticeFile(type, {});
        // The post-increment gives the first notice 08:30 and the last 08:33 UTC.
        n->setCreateTime(base.addSecs(60 * minute++));
        n->setIsHasRead(read);
        list << n;
    }
    return list;
}

class PopoverScreenshot : public ::testing::Test {
protected:
    // The display is checked first, because the skip returns from here before the application
    // object is asked for. Font, texts, locale and language are then pinned so that the picture
    // does not follow the settings of the machine.
    void SetUp() override {
        if (!VirtualDisplay::shared().ok()) GTEST_SKIP() << VirtualDisplay::shared().error().toStdString();
        qv::testing::testApp("qvdazumainwindow_notice_screenshot_tests");
        qv::testing::useGoldenFont();
        routesLocalizer() = text;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        noticeViewFlags().language = [] { return QStringLiteral("en"); };
    }
    // The palette belongs to the whole application and the last case leaves it dark, so it is set
    // back to light here.
    void TearDown() override {
        QApplication::setPalette(qv::testing::windowPalette(false));
        resetNoticeViewFlags();
    }
};

} // namespace

TEST_F(PopoverScreenshot, LightAndDarkCollapsedAndExpanded) {
    struct Case {
        bool dark, expanded;
        const char* golden;
    };
    for (const Case& k : {Case{false, false, "notices-light"}, Case{false, true, "notices-light-expanded"},
                          Case{true, false, "notices-dark"}, Case{true, true, "notices-dark-expanded"}}) {
        SCOPED_TRACE(k.golden);
        // Set before the popover is constructed, so that its widgets start out with the palette of
        // this case.
        QApplication::setPalette(qv::testing::windowPalette(k.dark));
        QVHNoticePopoverView popover;
        QVHNoticeViewCtl* ctl = popover.controller();
        ctl->noticeData = buildNoticeRows(notices());
        ctl->doThemeChange();
        popover.move(0, 0);
        popover.show();
        ctl->setPopoverRect();
        // The display server answers the show's first placement and the resize in turn; on a loaded
        // machine the first answer can arrive after the resize was asked for, so the size is waited
        // for rather than taken after one pass of the event loop.
        QSize want = popover.size();
        // Expanding is animated, so the current size would be an intermediate one. The end value
        // of the animation is the final geometry, and its size is what the wait below compares
        // with.
        if (k.expanded) {
            ctl->expandMoreNotice();
            ASSERT_TRUE(ctl->growAnimation());
            want = ctl->growAnimation()->endValue().toRect().size();
        }
        // Events are run inside the condition because the collapsed case starts with want equal to
        // the current size. Without that pass the first check could succeed before any answer from
        // the display server was handled.
        ASSERT_TRUE(waitUntil([&] {
            QApplication::processEvents();
            return popover.isVisible() && popover.size() == want;
        }));
        QApplication::processEvents();
        // A function is passed instead of an image, so each call grabs the popover as it looks at
        // that moment.
        qv::testing::compareWithGoldenOnceSettled([&] { return popover.grab().toImage(); },
                                                  QStringLiteral(QV_GOLDEN_DIR), k.golden);
    }
}
