// The Help button of the daemon's alerts: it opens the topic's page for the scanner last connected
// and leaves the alert open until one of its own buttons is chosen.

#include "Alerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qv::resident;

namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "qvtest";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv); // lives to the end of the program
    return *a;
}

// Presses the buttons of the alert that opens next, one per turn of the event loop, by their
// titles, and records the titles the alert offered.
void pressInTurn(QStringList presses, QStringList* offered) {
    QTimer::singleShot(0, [presses, offered]() mutable {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no alert open";
            return;
        }
        offered->clear();
        for (QAbstractButton* b : box->buttons())
            *offered << b->text().remove(u'&');
        const QString title = presses.takeFirst();
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove(u'&') == title) b->click();
        if (!presses.isEmpty()) pressInTurn(presses, offered);
    });
}

} // namespace

TEST(HelpLinks, TheHelpButtonOpensTheTopicAndKeepsTheAlert) {
    app();
    QStringList opened;
    setHelpPageOpener([&](const QString& url) {
        opened << url;
        return true;
    });
    setHelpDeviceType([] { return 17; });
    QStringList offered;
    const QString ok = localizedString("SheetWindowOkText"),
                  cancel = localizedString("SheetWindowCancelText");

    // Help first, then Cancel: the page opened once and the answer is Cancel's.
    pressInTurn({"Help", cancel}, &offered);
    EXPECT_EQ(MsgNotifyOKOrCancelWithHelp("QueltQvMon", "a question", "tb_folder"), 0);
    EXPECT_EQ(opened, QStringList{getHelpURL("tb_folder", 17)});
    EXPECT_TRUE(offered.contains("Help"));

    // Without a topic there is no Help button.
    pressInTurn({ok}, &offered);
    EXPECT_EQ(MsgNotifyOKOrCancel("QueltQvMon", "a question"), 1);
    EXPECT_FALSE(offered.contains("Help"));
    EXPECT_EQ(opened.size(), 1);

    // A failing browser is logged; the alert still answers.
    setHelpPageOpener([](const QString&) { return false; });
    pressInTurn({"Help", localizedString("SheetWindowYesText")}, &offered);
    EXPECT_EQ(MsgNotifyYESOrNOWithHelp("QueltQvMon", "a question", "scan_error", false), 1);
    setHelpPageOpener(nullptr);
    setHelpDeviceType(nullptr);
}
