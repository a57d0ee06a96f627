#pragma once

// The hand-off window's controls: the send-to programs' self-drawn push buttons under the helper's
// names, the two alert builders of the helper and the right-to-left helpers.

#include "qv/appkit/AppKit.h"
#include "sendto/common/QVColorButton.h"

#include <QRect>
#include <QStringList>

class QWidget;

namespace qv::sendto::handoff {

using qv::sendto::buttonStyleFromRaw;
using qv::sendto::colorWithHex;
using qv::sendto::isDarkMode;
using qv::sendto::QVBaseButton;
using qv::sendto::QVButtonStyle;
using qv::sendto::QVColorButton;

// An informational alert titled with the helper's title, the text of `infoTextKey` (filled with
// the arguments) and one button.
appkit::Alert confirmAlert(const QString& firstButtonKey, const QString& infoTextKey,
                           const QStringList& arguments = {});
// The same texts with the buttons Delete, Don't Delete and Cancel; Return answers Cancel.
appkit::Alert confirmMsg(const QString& infoTextKey, const QStringList& arguments = {});

// Right to left: a view moved so that its left edge lands at the reference's width minus its own
// left edge and width; a rectangle mirrored within a width.
void mirror(QWidget* view, QWidget* reference);
QRect mirror(const QRect& rect, int width);

} // namespace qv::sendto::handoff
