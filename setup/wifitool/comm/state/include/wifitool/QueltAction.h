#pragma once

// The operation a page target runs before its page or message: the text key shown while it runs,
// and the operation itself (an operation of the communication layer bound to its receiver), which
// the frame calls on its worker thread with the target.

#include "wifitool/QueltStatus.h"

#include <QString>

#include <functional>
#include <memory>

class QueltTarget;

class QueltAction {
public:
    using Operation = std::function<std::shared_ptr<QueltStatus>(std::shared_ptr<QueltTarget>)>;

    QueltAction(QString string, Operation operation)
        : theString(std::move(string)), theOperation(std::move(operation)) {}
    static std::shared_ptr<QueltAction> actionWithString(const QString& string, Operation operation) {
        return std::make_shared<QueltAction>(string, std::move(operation));
    }

    // The progress text's key; empty: none is shown.
    const QString theString;
    const Operation theOperation;
};
