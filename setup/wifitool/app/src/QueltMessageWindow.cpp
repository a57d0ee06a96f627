#include "wifitool/QueltMessageWindow.h"

#include <qv/strings/LocalizedString.h>

QString QueltMessageWindow::textOf(const QString& key) {
    if (key.isEmpty()) return key;
    return qv::strings::hasLocalizedString(key) ? qv::strings::localizedString(key) : key;
}

qv::appkit::Alert QueltMessageWindow::alertOf(const QueltMessage& m) {
    qv::appkit::Alert alert;
    alert.key = m.theTargetMsg1;
    alert.message = textOf(m.theTargetMsg1);
    alert.informative = textOf(m.theTargetMsg2);
    for (const QString* b : {&m.theTargetBtn1, &m.theTargetBtn2, &m.theTargetBtn3})
        if (!b->isEmpty()) alert.buttons << textOf(*b);
    alert.style = int(m.theTargetAlertStyle);
    if (m.theTargetUseHelpButton && !m.theHelpId.isEmpty()) alert.helpAnchor = m.theHelpId;
    return alert;
}

void QueltMessageWindow::showSheet(QWidget* window, const QueltMessage& message,
                                   std::function<void(int)> done) {
    qv::appkit::AlertPresenter::current().showSheet(window, alertOf(message),
                                                    [done = std::move(done)](int button) {
                                                        // The platform's codes: the first button 1, the
                                                        // second 0, the third -1.
                                                        if (done)
                                                            done(button == 0 ? 1 : button == 1 ? 0 : -1);
                                                    });
}
