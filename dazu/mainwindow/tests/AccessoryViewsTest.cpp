// The alert accessories offscreen: what a link text's click opens by its tag and the region, the
// password-PDF warning's box, and the data-sync introduction (layout in both directions, the
// appearance switch, Return).
#include "dazu/common/QVHAlertLinkViewCtl.h"
#include "dazu/mainwindow/QVHOpenPswPdfFileViewCtl.h"
#include "dazu/mainwindow/QVHShowDataSyncViewCtl.h"

#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVVCenterTextfieldCell.h"
#include "qv/defaults/Defaults.h"
#include "qv/testing/WidgetApp.h"

#include "dazu/contentlist/QVHSelectionChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// PrintTo has to stand in QString's own namespace, which Qt can be built to rename, for GoogleTest
// to find it and print failed comparisons as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

using namespace qv::dazu;

namespace {

// The platform is chosen when the QApplication is built, so the variable has to be set before
// testApp is called.
QApplication* app() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return &qv::testing::testApp("qvdazumainwindow_accessory_tests");
}
// Initialised with the other globals, so the application exists before a test creates its first
// widget.
QApplication* const kApp = app();

// Swaps the link's hooks for recorders and clicks a fresh link for each case. Tag 10 opens a news
// page: the Japanese one for JP, the global one for DE and for an empty region. Tag 1 opens the
// help topic and no page, while 0 and 2 open nothing.
TEST(AlertLinkText, WhatAClickOpens) {
    QString region;
    QList<QUrl> opened;
    QStringList topics;
    alertLinkInfoText::resetHooks();
    // Captures the variable by reference, so each case changes the region by assigning to it.
    alertLinkInfoText::hooks().region = [&] { return region; };
    alertLinkInfoText::hooks().openURL = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    alertLinkInfoText::hooks().openHelpTopic = [&](const QString& topic) { topics << topic; };
    struct Case {
        int tag;
        const char* region;
        const char* opens; // empty: no page
        bool help;
    } cases[] = {
        {10, "JP", NewsPageSetting::JapanesePageDefault, false},
        {10, "DE", NewsPageSetting::GlobalPageDefault, false},
        {10, "", NewsPageSetting::GlobalPageDefault, false},
        {2, "JP", "", false},
        {0, "JP", "", false},
        {1, "JP", "", true},
    };
    for (const Case& c : cases) {
        opened.clear();
        topics.clear();
        region = QLatin1String(c.region);
        alertLinkInfoText link;
        link.tag = c.tag;
        link.resize(200, 20);
        QTest::mouseClick(&link, Qt::LeftButton);
        // The first character of an empty string is the terminating zero, so the cases without a
        // page expect a count of 0.
        EXPECT_EQ(opened.size(), *c.opens ? 1 : 0) << c.tag << c.region;
        // EXPECT_EQ does not stop the test, so the list is checked again before its first entry is
        // read.
        if (*c.opens && !opened.isEmpty()) {
            EXPECT_EQ(opened[0].toString(), QLatin1String(c.opens));
        }
        EXPECT_EQ(topics, c.help ? QStringList{kInternalFolderAccessTopic} : QStringList()) << c.tag;
    }
    // A news address that does not form a web address opens nothing.
    qv::Defaults::standard()->setValue(NewsPageSetting::GlobalPage, QStringLiteral("not an address at all"));
    opened.clear();
    region = "US";
    alertLinkInfoText link;
    link.tag = 10;
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_TRUE(opened.isEmpty());
    qv::Defaults::standard()->remove(NewsPageSetting::GlobalPage);
    // The hooks hold references to this test's local variables and must be gone before it returns.
    alertLinkInfoText::resetHooks();

    // The shared link view sets its text before each use.
    QVHAlertLinkViewCtl::shared().updateViewCTL();
    EXPECT_EQ(QVHAlertLinkViewCtl::shared().linkInfoText()->text(),
              linkTextHtml(QStringLiteral("IDS_Access_Check_Link_Message")));
    // Markup characters in the message have to be escaped, or they would be read as HTML in the
    // link text.
    EXPECT_TRUE(linkTextHtml("a<b").contains("a&lt;b"));
    EXPECT_TRUE(linkTextHtml("x").contains("#0099cc"));
}

// Runs the step after the first button three times. Unticked with nothing stored, it must not
// create the key; unticked over a stored false, it leaves false; ticked, it stores true. The key
// is removed before and after, because the settings are shared with other tests.
TEST(PasswordPdfWarning, TheBoxDecidesWhetherItShowsAgain) {
    auto* d = qv::Defaults::standard();
    d->remove(kNotShowMsgForPswPdfOpen);
    QVHOpenPswPdfFileViewCtl& view = QVHOpenPswPdfFileViewCtl::shared();
    EXPECT_EQ(view.checkNextShowMsg->text(), "IDS_Err_IsShowMsgForPSWPDF");
    view.checkNextShowMsg->setChecked(false);
    view.afterFirstButton();
    // isStored tells a missing key from a stored false, which a plain look at the value might not.
    EXPECT_FALSE(d->isStored(kNotShowMsgForPswPdfOpen));
    d->setValue(kNotShowMsgForPswPdfOpen, false);
    view.afterFirstButton();
    EXPECT_EQ(d->value(kNotShowMsgForPswPdfOpen), QVariant(false));
    view.checkNextShowMsg->setChecked(true);
    view.afterFirstButton();
    EXPECT_EQ(d->value(kNotShowMsgForPswPdfOpen), QVariant(true));
    d->remove(kNotShowMsgForPswPdfOpen);
}

class DataSync : public ::testing::Test {
protected:
    // The default locale and the palette belong to the whole process, so they are put back after
    // each test, even a failed one.
    void TearDown() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setPalette(qv::testing::windowPalette(false));
    }
};

// The buttons are 100 wide in a view 260 wide, with a margin of 15: one starts at 15, the other at
// 260 - 15 - 100 = 145, and Arabic swaps the two. The picture's height of 160 and the button
// area's 180 add up to the view's 340.
TEST_F(DataSync, ButtonsSwapSidesInArabic) {
    struct Case {
        bool arabic;
        int next, over;
    } cases[] = {{false, 145, 15}, {true, 15, 145}};
    for (const Case& c : cases) {
        // The locale is set before the view is built, so each case checks the layout of a new
        // view, not a switch on a living one.
        QLocale::setDefault(c.arabic ? QLocale(QLocale::Arabic, QLocale::Egypt)
                                     : QLocale(QLocale::English, QLocale::UnitedStates));
        QVHShowDataSyncViewCtl view;
        EXPECT_EQ(view.size(), QSize(260, 340));
        EXPECT_EQ(view.btnView->geometry(), QRect(0, 160, 260, 180));
        EXPECT_EQ(view.nextBtn->geometry(), QRect(c.next, 135, 100, 30)) << c.arabic;
        EXPECT_EQ(view.overBtn->geometry(), QRect(c.over, 135, 100, 30)) << c.arabic;
        EXPECT_EQ(view.btnLable->geometry(), QRect(5, 10, 250, 120));
        EXPECT_EQ(view.titleimage->geometry(), QRect(10, 0, 240, 160));
    }
}

TEST_F(DataSync, AnAppearanceSwitchRecoloursTheViewNotItsButtons) {
    QApplication::setPalette(qv::testing::windowPalette(false));
    QVHShowDataSyncViewCtl view;
    view.show();
    EXPECT_EQ(view.backgroundColor(), grey(237));
    EXPECT_EQ(view.buttonViewBackgroundColor(), grey(237));
    EXPECT_EQ(view.btnLable->textColor(), QColor(Qt::black));
    // Kept from before the switch, so the last two checks compare the same buttons' colours across
    // it.
    const QColor next = view.nextBtn->backgroundColor, over = view.overBtn->backgroundColor;
    EXPECT_EQ(next, QColor(0, 153, 204));
    EXPECT_EQ(view.nextBtn->hoverColor, QColor(115, 187, 217));
    EXPECT_EQ(over, grey(136));
    EXPECT_EQ(view.overBtn->hoverColor, grey(186));
    QApplication::setPalette(qv::testing::windowPalette(true));
    // Lets events still waiting in the queue arrive before the colours are read.
    QApplication::processEvents();
    // In the dark appearance the backgrounds are expected to be fully transparent, so only the
    // alpha is compared.
    EXPECT_EQ(view.backgroundColor().alpha(), 0);
    EXPECT_EQ(view.buttonViewBackgroundColor().alpha(), 0);
    EXPECT_EQ(view.btnLable->textColor(), QColor(Qt::white));
    EXPECT_EQ(view.nextBtn->backgroundColor, next);
    EXPECT_EQ(view.overBtn->backgroundColor, over);
}

TEST_F(DataSync, ReturnOpensAndTheButtonsRunTheirHandlers) {
    QVHShowDataSyncViewCtl view;
    QStringList ran;
    view.dataSyncNextBtnAction(nullptr); // no handler yet: nothing
    // The handler notes whether the sender was the button itself; any other sender would add
    // "next?" and fail the comparison below.
    view.nextBtnAction = [&](QObject* sender) { ran << (sender == view.nextBtn ? "next" : "next?"); };
    view.overBtnAction = [&](QObject* sender) { ran << (sender == view.overBtn ? "over" : "over?"); };
    view.show();
    // Qt reports a focus widget only for the active window, so the view is activated before the
    // focus is checked.
    QApplication::setActiveWindow(&view);
    EXPECT_EQ(QApplication::focusWidget(), view.nextBtn);
    QTest::keyClick(view.nextBtn, Qt::Key_Return);
    EXPECT_EQ(ran, QStringList{"next"});
    view.overBtn->performClick();
    EXPECT_EQ(ran, (QStringList{"next", "over"}));
}

} // namespace

// The notice as the program shows it: the shared check box under the message, lent for each showing
// and taken back, its state handed on only after OK.
TEST(PasswordPdfWarning, TheNoticeCarriesTheSharedViewAndGivesItBack) {
    // This window is the notice's parent, which is how findChild gets hold of the box below.
    QWidget window;
    window.resize(600, 400);
    window.show();
    CommandContext& context = commandContext();
    // The command context is shared, and the replacement refers to a local window, so the earlier
    // function is kept and put back at the end.
    const auto keptWindow = context.mainWindow;
    context.mainWindow = [&window]() -> QObject* { return &window; };
    QVHOpenPswPdfFileViewCtl& shared = QVHOpenPswPdfFileViewCtl::shared();
    // OK hands on the state of the box, true or false, exactly once. Closing the notice without OK
    // gives no answer, even with the box ticked.
    struct Case {
        bool tick;
        bool pressOk;
        std::vector<bool> answers;
    } cases[] = {{true, true, {true}}, {false, true, {false}}, {true, false, {}}};
    for (const Case& c : cases) {
        std::vector<bool> answers;
        showPswPdfNoticeWithSharedView("IDS_Err_PSWPDFForPreview", [&](bool off) { answers.push_back(off); });
        auto* box = window.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "IDS_Err_PSWPDFForPreview");
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        // With exactly one button, front() below is sure to be the one that confirms.
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_TRUE(box->isAncestorOf(shared.checkNextShowMsg));
        EXPECT_TRUE(shared.checkNextShowMsg->isVisibleTo(box));
        // The check box is shared and keeps its state between showings, so each case sets it
        // explicitly.
        shared.checkNextShowMsg->setChecked(c.tick);
        if (c.pressOk)
            box->buttons().front()->click();
        else
            box->reject();
        EXPECT_EQ(answers, c.answers) << c.tick << c.pressOk;
        // The box goes; the view stays for the next notice.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(window.findChild<QMessageBox*>(), nullptr);
        // The view must have left the box before the box is deleted, since a QWidget deletes its
        // children; a null parent shows that it did.
        ASSERT_NE(shared.view(), nullptr);
        EXPECT_EQ(shared.view()->parent(), nullptr);
    }
    context.mainWindow = keptWindow;
}
