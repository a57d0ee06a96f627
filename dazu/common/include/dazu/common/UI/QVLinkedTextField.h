#pragma once

// A text label that behaves as one hyperlink: its text in a link colour, a pointing hand over it, a
// hover colour while the pointer is over it (unless another window is modal or its window is not
// the active one), a focus ring 0.1 s after it takes the keyboard focus, and a click that sends its
// action like a button. Colours follow the light and dark appearance at once.
//
// QVLinkedTextField is set up by awakeFromNib(), the step its owner runs after building it from a
// window description; QVLinkTextForMessage sets itself up when it is made.

#include "dazu/common/UI/QVButtons.h"
#include "dazu/common/UI/QVFocusRingLayer.h"
#include "qv/appkit/Appearance.h"

#include <QColor>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace qv::dazu {

class QVLinkedTextField : public QLabel, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVLinkedTextField(QWidget* parent = nullptr);
    ~QVLinkedTextField() override;

    std::optional<QColor> theOriginalTextColor;
    std::optional<QColor> theDisabledTextColor;
    std::optional<QColor> theMouseEnteredColor;
    std::optional<QColor> theDarkOriginalTextColor;
    std::optional<QColor> linkLightModeColor = QColor(Qt::transparent);
    std::optional<QColor> linkDarkModeColor = QColor(Qt::transparent);

    // Sent on a click on the visible part.
    std::function<void(QVLinkedTextField*)> action;

    // The set-up after loading: hover tracking, the link colours and the appearance observer.
    virtual void awakeFromNib();
    // Shows the link colour of the current appearance.
    void doThemeChange() override;
    // The colour the text shows now.
    QColor shownColor() const;
    QVFocusRingLayer* focusLayer() const { return focusLayer_; }
    bool isRingPending() const { return pending_; }

protected:
    void setUpLink();
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void restColours();
    void resetCursorRects();
    bool tracking_ = false;
    QPointer<QVFocusRingLayer> focusLayer_;
    std::unique_ptr<ButtonTimer> ringTimer_;
    bool pending_ = false;
};

// A linked field of message views: set up when made, without border, editing or background.
class QVLinkTextForMessage : public QVLinkedTextField {
    Q_OBJECT
public:
    explicit QVLinkTextForMessage(QWidget* parent = nullptr);
    // Nothing to do: the field set itself up.
    void awakeFromNib() override {}
};

} // namespace qv::dazu
