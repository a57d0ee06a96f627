#pragma once

// What an operation of the communication layer hands back to the page frame: its result code, the
// message to show instead of the page change (as a rule because the operation failed) and the
// target to take next; and the texts of such a message. The frame shows the message in its
// window; here it is the message's content only.

#include <QString>

#include <cstdint>
#include <memory>

class QueltTarget;

class QueltMessage {
public:
    // Alert styles.
    enum AlertStyle : uint64_t { kWarning = 0, kInformational = 1, kCritical = 2 };

    // A message of text keys; its help id is "toc.htm".
    static std::shared_ptr<QueltMessage> messageWithString(const QString& message, const QString& message2,
                                                           const QString& button1, const QString& button2,
                                                           const QString& button3, uint64_t alertStyle,
                                                           bool useHelpButton);
    // The same with a help id; without one (a null text) the help button is off.
    static std::shared_ptr<QueltMessage> messageWithString(const QString& message, const QString& message2,
                                                           const QString& button1, const QString& button2,
                                                           const QString& button3, uint64_t alertStyle,
                                                           bool useHelpButton, const QString& helpId);

    QString theTargetMsg1, theTargetMsg2;
    QString theTargetBtn1, theTargetBtn2, theTargetBtn3;
    uint64_t theTargetAlertStyle = kWarning;
    bool theTargetUseHelpButton = false;
    QString theHelpId;
};

class QueltStatus {
public:
    QueltStatus(int64_t code, std::shared_ptr<QueltMessage> message, std::shared_ptr<QueltTarget> target)
        : m_code(code), m_message(std::move(message)), m_target(std::move(target)) {}
    virtual ~QueltStatus() = default;

    static std::shared_ptr<QueltStatus> statusWithResultCode(int64_t code,
                                                             std::shared_ptr<QueltMessage> message,
                                                             std::shared_ptr<QueltTarget> target) {
        return std::make_shared<QueltStatus>(code, std::move(message), std::move(target));
    }

    int64_t theResultCode() const { return m_code; }
    const std::shared_ptr<QueltMessage>& theMessage() const { return m_message; }
    const std::shared_ptr<QueltTarget>& theTarget() const { return m_target; }

private:
    int64_t m_code;
    std::shared_ptr<QueltMessage> m_message;
    std::shared_ptr<QueltTarget> m_target;
};

// A status with a second, independent result code (-1: the second step was not made).
class QueltStatusEx1 : public QueltStatus {
public:
    QueltStatusEx1(int64_t code, std::shared_ptr<QueltMessage> message, std::shared_ptr<QueltTarget> target,
                   int64_t codeEx1)
        : QueltStatus(code, std::move(message), std::move(target)), m_codeEx1(codeEx1) {}

    static std::shared_ptr<QueltStatusEx1> statusWithResultCode(int64_t code,
                                                                std::shared_ptr<QueltMessage> message,
                                                                std::shared_ptr<QueltTarget> target,
                                                                int64_t codeEx1) {
        return std::make_shared<QueltStatusEx1>(code, std::move(message), std::move(target), codeEx1);
    }

    int64_t theResultsCodeEx1() const { return m_codeEx1; }

private:
    int64_t m_codeEx1;
};
