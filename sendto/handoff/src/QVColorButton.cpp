/*
 * Builds the alert records shown by the hand-off windows and mirrors horizontal positions for
 * right-to-left layouts; confirmMsg takes the record from confirmAlert and swaps in its own three
 * buttons.
 */
#include "sendto/handoff/QVColorButton.h"

#include "sendto/handoff/HandOffFiles.h"
#include "sendto/handoff/HandOffTypes.h"

#include "QVLog/QVLog.h"

#include <QWidget>

namespace qv::sendto::handoff {

// ---- alerts ----

appkit::Alert confirmAlert(const QString& firstButtonKey, const QString& infoTextKey,
                           const QStringList& arguments) {
    appkit::Alert a;
    a.key = infoTextKey;
    a.style = 1;
    a.title = g_dragAppTitleName;
    a.message = g_dragAppTitleName;
    QString text = getLocalString(infoTextKey);
    // Each pass fills the lowest-numbered place marker left in the text, so the order of the
    // arguments decides where they land.
    for (const QString& arg : arguments)
        text = text.arg(arg);
    a.informative = text;
    a.buttons = {getLocalString(firstButtonKey)};
    return a;
}

appkit::Alert confirmMsg(const QString& infoTextKey, const QStringList& arguments) {
    appkit::Alert a = confirmAlert(QStringLiteral("DELETE_BUTTON"), infoTextKey, arguments);
    a.buttons = {getLocalString(QStringLiteral("DELETE_BUTTON")),
                 getLocalString(QStringLiteral("NOT_DELETE_BUTTON")),
                 getLocalString(QStringLiteral("IDS_BTN_CANCEl"))};
    // Index 2 is the Cancel button, so neither the default nor the escape key deletes anything.
    a.defaultButton = 2;
    a.escapeButton = 2;
    return a;
}

void mirror(QWidget* view, QWidget* reference) {
    if (!view) return;
    if (!reference) {
        QVLOG_ERROR("view is nil.");
        return;
    }
    view->move(reference->width() - view->x() - view->width(), view->y());
}

QRect mirror(const QRect& rect, int width) {
    // With width 100, a rect at x 10 and 30 wide moves to x 60; its old left gap becomes its right
    // gap.
    return QRect(width - rect.x() - rect.width(), rect.y(), rect.width(), rect.height());
}

} // namespace qv::sendto::handoff
