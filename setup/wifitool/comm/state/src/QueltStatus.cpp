/*
 * Builds the messages that a status or a target can carry. The short form hands its arguments and
 * a fixed help id to the long form, which fills a new object, so the rule for the help button is
 * kept in one place.
 */
#include "wifitool/QueltStatus.h"

std::shared_ptr<QueltMessage> QueltMessage::messageWithString(const QString& message, const QString& message2,
                                                              const QString& button1, const QString& button2,
                                                              const QString& button3, uint64_t alertStyle,
                                                              bool useHelpButton) {
    auto m = messageWithString(message, message2, button1, button2, button3, alertStyle, useHelpButton,
                               QStringLiteral("toc.htm"));
    return m;
}

std::shared_ptr<QueltMessage> QueltMessage::messageWithString(const QString& message, const QString& message2,
                                                              const QString& button1, const QString& button2,
                                                              const QString& button3, uint64_t alertStyle,
                                                              bool useHelpButton, const QString& helpId) {
    auto m = std::make_shared<QueltMessage>();
    m->theTargetMsg1 = message;
    m->theTargetMsg2 = message2;
    m->theTargetBtn1 = button1;
    m->theTargetBtn2 = button2;
    m->theTargetBtn3 = button3;
    m->theTargetAlertStyle = alertStyle;
    // Null and empty differ here: a null help id turns the button off whatever the caller asked
    // for, while an empty one that is not null leaves the caller's choice in force.
    m->theTargetUseHelpButton = !helpId.isNull() && useHelpButton;
    m->theHelpId = helpId;
    return m;
}
