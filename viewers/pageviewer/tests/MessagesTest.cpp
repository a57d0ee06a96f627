// The viewer's message boxes: which buttons they show, which one is the default, what each press
// answers, and the error text for numbers outside the table.

#include "qv/pageviewer/ViewerMessages.h"
#include "qv/pageviewer/ViewerServices.h"

#include <qv/appkit/AppKit.h>

#include <QApplication>

#include <gtest/gtest.h>

using namespace qv::pageviewer;
using qv::appkit::AlertPresenter;
using qv::appkit::RecordingAlertPresenter;

namespace {

RecordingAlertPresenter* answering(int button) {
    auto presenter = std::make_unique<RecordingAlertPresenter>(QString(), button);
    RecordingAlertPresenter* raw = presenter.get();
    AlertPresenter::setCurrent(std::move(presenter));
    return raw;
}

QApplication& app() {
    static int argc = 1;
    static char name[] = "viewer-messages";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

} // namespace

TEST(ViewerMessages, ButtonsAndAnswers) {
    app();
    // A confirmation of Replace and Cancel with Cancel as the default; Replace answers 1.
    RecordingAlertPresenter* p = answering(0);
    EXPECT_EQ(QVPMMessage::showQVPMConfirmMessage(QStringLiteral("IDS_BUTTON_MSG_Replace"), kButtonCancel,
                                                  kButtonReplace, kButtonCancel, 5),
              1);
    ASSERT_EQ(p->alerts().size(), 1);
    EXPECT_EQ(p->alerts()[0].buttons, QStringList({"Replace", "Cancel"}));
    EXPECT_EQ(p->alerts()[0].defaultButton, 1);
    p->setAnswer(1);
    EXPECT_EQ(QVPMMessage::showQVPMConfirmMessage(QStringLiteral("IDS_BUTTON_MSG_Replace"), kButtonCancel,
                                                  kButtonReplace, kButtonCancel, 5),
              0);

    // An information box with default code 7 and alternate code 9 shows OK and Cancel.
    p = answering(2);
    EXPECT_EQ(
        QVPMMessage::ShowQVPMInfoMessage(QStringLiteral("IDS_BUTTON_MSG_YES"), 7, 9, QStringLiteral("Later")),
        -1);
    EXPECT_EQ(p->alerts()[0].buttons, QStringList({"OK", "Cancel", "Later"}));

    // A key without a text shows error 3 instead of a box with no message.
    p = answering(0);
    QVPMMessage::ShowQVPMInfoMessage(QStringLiteral("IDS_NO_SUCH_VIEWER_KEY"), 1, 0, QString());
    ASSERT_EQ(p->alerts().size(), 1);
    EXPECT_EQ(p->alerts()[0].key, QStringLiteral("IDS_MSG_ERR_0003"));

    p = answering(0);
    QVPMMessage::ShowQVPMErrorMessage(QString(), 121);
    EXPECT_EQ(p->alerts()[0].informative, QStringLiteral("Undefined Err: 121"));
    EXPECT_EQ(p->alerts()[0].title, QStringLiteral("Quvindra Viewer"));

    for (const auto& [button, answer] : {std::pair{0, 1000}, {1, 1001}, {2, 1002}}) {
        answering(button);
        EXPECT_EQ(QVPMMessage::ShowQVPMFileChangeMessage(), answer);
    }
    AlertPresenter::setCurrent(nullptr);
}
