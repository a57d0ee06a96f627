/*
 * Text labels that manage their own colour. The link keeps one colour in every state and
 * appearance, while the plain field compares its colour with the appearance at each paint.
 */
#include "qv/wizard/controls/TextFields.h"

#include "qv/appkit/Appearance.h"

namespace qv::wizard {

LinkedTextField::LinkedTextField(QWidget* parent) : qv::dazu::QVLinkedTextField(parent) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, linkColor());
    setPalette(p);
}

void LinkedTextField::awakeFromNib() {
    // The base class goes first so that the link colour replaces whatever it has set.
    qv::dazu::QVLinkedTextField::awakeFromNib();
    theOriginalTextColor = linkColor();
    theDisabledTextColor = linkColor();
    theMouseEnteredColor = linkColor();
    theDarkOriginalTextColor = linkColor();
    linkLightModeColor = linkColor();
    linkDarkModeColor = linkColor();
    doThemeChange();
}

void LinkedTextField::setStringValue(const QString& text) {
    setText(text);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    adjustSize();
}

void QVTextField::paintEvent(QPaintEvent* event) {
    const QColor wanted = textColor(qv::appkit::isDarkModeOC());
    // Changing the palette asks for another paint, so it is done only when the colour differs.
    if (palette().color(QPalette::WindowText) != wanted) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, wanted);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}

} // namespace qv::wizard
