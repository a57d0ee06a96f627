/*
 * Builds modal alerts from localized string keys and turns the index of the pressed button into
 * the viewer's answer codes. The info and confirm messages look up their text first; when there is
 * none, they show error 3 instead and return 1. The error and file-change messages have a fixed
 * set of buttons. Each method fills an Alert of its own and hands it to the current
 * AlertPresenter, so nothing is kept between calls.
 */
#include "qv/pageviewer/ViewerMessages.h"

#include "qv/pageviewer/ViewerServices.h"

#include <qv/appkit/AppKit.h>
#include <qv/strings/LocalizedString.h>

namespace qv::pageviewer {
namespace {

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

int run(qv::appkit::Alert alert) {
    return qv::appkit::AlertPresenter::current().runModal(alert);
}

// The message's text, or none when the key has no text.
QString messageOf(const QString& key, const QVariantList& arguments) {
    if (key.isEmpty() || !qv::strings::hasLocalizedString(key)) return QString();
    const QString message = qv::strings::localizedString(key);
    return message.isEmpty() ? QString() : fillArguments(message, arguments);
}

} // namespace

// The buttons go in as default, alternate and then the optional other one, so the pressed index
// translates directly: 0 gives 1, 1 gives 0 and anything else gives -1.
int QVPMMessage::ShowQVPMInfoMessage(const QString& key, int defaultButton, int alternateButton,
                                     const QString& otherButton, const QVariantList& arguments) {
    const QString message = messageOf(key, arguments);
    if (message.isNull()) {
        ShowQVPMErrorMessage(QString(), 3);
        return 1;
    }
    qv::appkit::Alert alert;
    alert.key = key;
    alert.style = 1;
    alert.title = text("IDS_MSG_ERR_MSG_TITLE");
    alert.message = text("IDS_MSG_ERR_MSG_TITLE");
    alert.informative = message;
    alert.buttons = {localizedStringByButtonCode(infoDefaultButton(defaultButton)),
                     localizedStringByButtonCode(infoAlternateButton(alternateButton))};
    if (!otherButton.isEmpty()) alert.buttons << otherButton;
    const int pressed = run(alert);
    return pressed == 0 ? 1 : pressed == 1 ? 0 : -1;
}

int QVPMMessage::showQVPMConfirmMessage(const QString& key, int defaultButton, int firstButton,
                                        int secondButton, int thirdButton, const QVariantList& arguments) {
    const QString message = messageOf(key, arguments);
    if (message.isNull()) {
        ShowQVPMErrorMessage(QString(), 3);
        return 1;
    }
    qv::appkit::Alert alert;
    alert.key = key;
    alert.style = 0;
    alert.title = text("IDS_MSG_ERR_MSG_TITLE");
    alert.message = message;
    // Codes outside the button range are skipped, so a button's index can differ from its place in
    // codes. This list grows in step with alert.buttons to keep the link: with secondButton -1,
    // the third button gets index 1 and still answers -1.
    QList<int> answers; // the result of each button shown
    const int codes[3] = {firstButton, secondButton, thirdButton};
    for (int i = 0; i < 3; ++i) {
        if (codes[i] < 0 || codes[i] > kButtonReplace) continue;
        alert.buttons << localizedStringByButtonCode(codes[i]);
        answers << (i == 0 ? 1 : i == 1 ? 0 : -1);
        if (codes[i] == defaultButton) alert.defaultButton = int(alert.buttons.size() - 1);
    }
    const int pressed = run(alert);
    // An index that matches no shown button counts as 0, the answer of the second button.
    return pressed >= 0 && pressed < answers.size() ? answers.at(pressed) : 0;
}

void QVPMMessage::ShowQVPMErrorMessage(const QString& title, int errorId, const QVariantList& arguments) {
    qv::appkit::Alert alert;
    // Must match the key that errorMessageText builds, padded to four digits: error 3 gives
    // IDS_MSG_ERR_0003.
    alert.key = QString::asprintf("IDS_MSG_ERR_%04d", errorId);
    alert.style = 2;
    alert.title = title.isEmpty() ? text("IDS_MSG_ERR_MSG_TITLE") : title;
    alert.message = alert.title;
    alert.informative = errorMessageText(errorId, arguments);
    alert.buttons = {localizedStringByButtonCode(kButtonOK)};
    run(alert);
}

int QVPMMessage::ShowQVPMFileChangeMessage() {
    qv::appkit::Alert alert;
    alert.key = QStringLiteral("IDS_MSG_FILE_CHANGED_TITLE");
    alert.style = 0;
    alert.title = text("IDS_MSG_ERR_MSG_TITLE");
    alert.message = text("IDS_MSG_FILE_CHANGED_TITLE");
    alert.informative = text("IDS_MSG_FILE_CHANGED");
    alert.buttons = {localizedStringByButtonCode(kButtonYes), localizedStringByButtonCode(kButtonCancel),
                     localizedStringByButtonCode(kButtonNo)};
    // Index 1 is Cancel in the list above. Reordering the buttons means changing this and the
    // result codes below with them.
    alert.escapeButton = 1;
    const int pressed = run(alert);
    return pressed == 0 ? 1000 : pressed == 2 ? 1002 : 1001;
}

} // namespace qv::pageviewer
