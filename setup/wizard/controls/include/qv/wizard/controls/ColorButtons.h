#pragma once

// The wizard's self-drawn buttons: the home application's buttons (QVBaseButton's hover and press
// handling only inside the rounded body, QVColorButton's drawing) without the click guard, with the
// hover colour over the selection and a black title until restyled; the on/off tile with its icon
// above the title; and the picture buttons whose named picture follows their state.

#include "dazu/common/UI/QVButtons.h"

namespace qv::wizard {

using qv::dazu::g_cancelMouseDown;
using qv::dazu::QVBaseButton;

class QVColorButton : public qv::dazu::QVColorButton {
    Q_OBJECT
public:
    explicit QVColorButton(QWidget* parent = nullptr);
    // The on/off state of the tiles.
    int bstate = 0;
};

// An on/off tile: the state's colour, the title 7.5 points above the bottom, the icon (the
// alternate one when on) centred in the band above it.
class QVColorImageButton : public QVColorButton {
    Q_OBJECT
public:
    explicit QVColorImageButton(QWidget* parent = nullptr);
    QColor stateOnColor = Qt::transparent;
    QColor stateOffColor = Qt::transparent;
    void setStateOnColor(const QColor& c);
    void setStateOffColor(const QColor& c);
    QImage image;          // the icon while off
    QImage alternateImage; // the icon while on
    QColor backFillColor() const override;
    QColor titleColor() const override;
    QImage backgroundImage() const override;
};

// A button that shows one of the wizard's named pictures by state.
class QVPictureButton : public QVBaseButton {
    Q_OBJECT
public:
    explicit QVPictureButton(QWidget* parent = nullptr);
    // The name of the picture shown now.
    virtual QString pictureName() const = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QVVideoTutorialButton : public QVPictureButton {
    Q_OBJECT
public:
    using QVPictureButton::QVPictureButton;
    QString pictureName() const override;
};

class QVRightTriangleButton : public QVPictureButton {
    Q_OBJECT
public:
    using QVPictureButton::QVPictureButton;
    QString pictureName() const override;
};

class QVLeftTriangleButton : public QVPictureButton {
    Q_OBJECT
public:
    using QVPictureButton::QVPictureButton;
    QString pictureName() const override;
};

class QVRoundButton : public QVPictureButton {
    Q_OBJECT
public:
    using QVPictureButton::QVPictureButton;
    bool bSelected = false;
    QString pictureName() const override;
};

} // namespace qv::wizard
