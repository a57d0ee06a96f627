/*
 * A label that behaves as a link, with hover and disabled colours, a focus ring and an accessible
 * press action. Events choose a colour for light and for dark mode, and doThemeChange then puts
 * the one for the current mode into the palette. For that reason each colour change is followed by
 * a call to it. The ring comes after a short timer when the label gains focus and goes at once
 * when focus leaves.
 */
#include "dazu/common/UI/QVLinkedTextField.h"

#include "qv/profiles/PopupFillers.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTextDocumentFragment>
#include <QTimer>

namespace qv::dazu {

namespace {
constexpr int kRingDelayMs = 100;
const QColor kLinkColor(0, 153, 204);

// What assistive tools see of a link: a link named by its words, whose press sends its action as a
// click on it does (not while it is disabled or hidden).
class LinkedTextFieldAccessible final : public QAccessibleWidget {
public:
    explicit LinkedTextFieldAccessible(QVLinkedTextField* field)
        : QAccessibleWidget(field, QAccessible::Link) {}

    // A name found by the base class wins. Otherwise the shown text is used, with markup removed,
    // so that tags are not read out.
    QString text(QAccessible::Text t) const override {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty()) {
            const QString shown = field()->text();
            s = Qt::mightBeRichText(shown) ? QTextDocumentFragment::fromHtml(shown).toPlainText() : shown;
        }
        return s;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        if (name != pressAction()) return QAccessibleWidget::doAction(name);
        // Done after the tool's call returns, as a click of the mouse would be.
        QPointer<QVLinkedTextField> guarded(field());
        // The conditions are tested when the timer fires, because the field may be disabled,
        // hidden or destroyed between the request and the press.
        QTimer::singleShot(0, field(), [guarded] {
            if (guarded && guarded->isEnabled() && guarded->isVisible() && guarded->action)
                guarded->action(guarded);
        });
    }

private:
    // The cast holds because the constructor takes only a QVLinkedTextField.
    QVLinkedTextField* field() const { return static_cast<QVLinkedTextField*>(widget()); }
};

QAccessibleInterface* linkedTextFieldAccessible(const QString&, QObject* object) {
    auto* field = qobject_cast<QVLinkedTextField*>(object);
    // Null for other objects lets Qt go on to its other factories.
    return field ? new LinkedTextFieldAccessible(field) : nullptr;
}

} // namespace

QVLinkedTextField::QVLinkedTextField(QWidget* parent)
    : QLabel(parent), focusLayer_(new QVFocusRingLayer), ringTimer_(buttonTimerFactory()(this)) {
    // The static local installs the factory once per process, however many links are created.
    static const bool accessible = [] {
        QAccessible::installFactory(linkedTextFieldAccessible);
        return true;
    }();
    (void)accessible;
    setFocusPolicy(Qt::TabFocus);
}

QVLinkedTextField::~QVLinkedTextField() {
    // While detached the ring has no parent to delete it.
    delete focusLayer_.data();
}

void QVLinkedTextField::awakeFromNib() {
    setUpLink();
}

// The base colours must be set before restColours copies them, and doThemeChange comes last
// because it shows the copies. The highlight and disabled colours are read from the application
// palette at this moment and kept.
void QVLinkedTextField::setUpLink() {
    tracking_ = true;
    theOriginalTextColor = kLinkColor;
    theMouseEnteredColor = QApplication::palette().color(QPalette::Highlight);
    theDisabledTextColor = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    theDarkOriginalTextColor = kLinkColor;
    restColours();
    resetCursorRects();
    qv::appkit::addObserverForThemeChange(this);
    doThemeChange();
}

void QVLinkedTextField::restColours() {
    linkLightModeColor = theOriginalTextColor;
    linkDarkModeColor = theDarkOriginalTextColor;
}

void QVLinkedTextField::doThemeChange() {
    const std::optional<QColor>& color = qv::appkit::isDarkModeOC() ? linkDarkModeColor : linkLightModeColor;
    QPalette p = palette();
    // A mode without a colour gives transparent text, so the link is not seen but still takes up
    // its space.
    p.setColor(QPalette::WindowText, color.value_or(QColor(Qt::transparent)));
    setPalette(p);
}

QColor QVLinkedTextField::shownColor() const {
    return palette().color(QPalette::WindowText);
}

void QVLinkedTextField::resetCursorRects() {
    if (isEnabled() && tracking_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void QVLinkedTextField::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!isEnabled() || event->button() != Qt::LeftButton) return;
    // Parts of the label that are clipped or covered by other widgets do not count as the link.
    if (!visibleRegion().contains(event->position().toPoint())) return;
    // The resting colour is restored before the action, so the link is not left highlighted if the
    // action hides it or opens something over it.
    restColours();
    doThemeChange();
    if (action) action(this);
}

void QVLinkedTextField::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (!tracking_ || !isEnabled() || qv::profiles::isViewModaled(this)) return;
    linkLightModeColor = theMouseEnteredColor;
    linkDarkModeColor = theMouseEnteredColor;
    doThemeChange();
}

void QVLinkedTextField::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    // A disabled link keeps its disabled colour when the pointer leaves.
    if (!tracking_ || !isEnabled()) return;
    restColours();
    doThemeChange();
}

void QVLinkedTextField::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    if (isEnabled()) {
        restColours();
    } else {
        // Both modes get the same colour, so a theme change while the link is disabled still shows
        // it as disabled.
        linkLightModeColor = theDisabledTextColor;
        linkDarkModeColor = theDisabledTextColor;
    }
    resetCursorRects();
    doThemeChange();
}

void QVLinkedTextField::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    if (!focusLayer_->isAttached()) {
        pending_ = true;
        // If the focus leaves within this delay, focusOutEvent stops the timer and no ring
        // appears.
        ringTimer_->start(kRingDelayMs, [this] {
            pending_ = false;
            qv::profiles::focusAnimated(this, focusLayer_);
        });
    }
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            // Only the nearest scroll area is moved. Areas further out keep their position.
            scroll->ensureWidgetVisible(this);
            break;
        }
}

void QVLinkedTextField::focusOutEvent(QFocusEvent* event) {
    // Stopped before detaching, or a waiting timer could attach the ring to a label without focus.
    ringTimer_->stop();
    pending_ = false;
    focusLayer_->detach();
    QLabel::focusOutEvent(event);
}

// ---- QVLinkTextForMessage -----------------------------------------------------------------

QVLinkTextForMessage::QVLinkTextForMessage(QWidget* parent) : QVLinkedTextField(parent) {
    // The link is set up in the constructor, so this class works without a call to awakeFromNib.
    setUpLink();
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(false);
}

} // namespace qv::dazu
