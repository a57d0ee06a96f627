#pragma once

// The wizard's questions and errors: a page describes the message in a MessageMode and hands it to
// showComfirmMessage, which shows it as a sheet of the wizard window through the alert presenter and
// hands the pressed button (1000 for the first, 1001 ...) to the callback.

#include "qv/wizard/WizardTypes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace qv::wizard {

// The response of the first button; each further button the next number.
inline constexpr qint64 kAlertFirstButtonReturn = 1000;

// Alert styles as the alert presenter numbers them.
enum class AlertStyle { warning = 0, informational = 1, critical = 2 };

struct MessageMode {
    qint64 errCode = 0;
    QString strTxt;
    QString strIcon;
    QString strInfo = QStringLiteral(" ");
    QString strFirstButton;
    QString strSecondButton;
    QString strThirdButton;
    QString strForthButton;
    bool showHelp = false;
    QPointer<QWidget> accessoryView;
    helpIconButtonTopic helpIconTopic = helpIconButtonTopic::noErrorTopic;
    AlertStyle alertStyle = AlertStyle::warning;

    // The four button titles are text keys (an empty key gives an empty title).
    static MessageMode make(const char* first, const char* second = "", const char* third = "",
                            const char* forth = "", bool showHelp = false,
                            helpIconButtonTopic helpTopic = helpIconButtonTopic::noErrorTopic,
                            QWidget* accessoryView = nullptr, AlertStyle alertStyle = AlertStyle::warning);
};

// The alert shown, with the help page its help button opens.
struct QVAlert {
    helpIconButtonTopic helpIconTopic = helpIconButtonTopic::noErrorTopic;
};

// What answers an alert's help button (the wizard window controller).
class QVAlertDelegate {
public:
    virtual ~QVAlertDelegate() = default;
    virtual void alertShowHelp(const QVAlert& alert) = 0;
};

// Shows `mode` as a sheet of `window`. Without a window nothing is shown, "window is nil" is logged
// and the callback is not called. A help button appears with showHelp only; it reaches `delegate`
// when that is a QVAlertDelegate.
void showComfirmMessage(QObject* delegate, QWidget* window, const MessageMode& mode,
                        std::function<void(qint64 response)> callback);

} // namespace qv::wizard
