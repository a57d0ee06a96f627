#pragma once

// The data-sync introduction the toolbar shows in a popover: a picture, a text and two buttons,
// "Open" (also Return) and "Close", each running the owner's handler.

#include "qv/appkit/Appearance.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace qv::dazu {

class QVColorButton;
class QVLabel;

class QVHShowDataSyncViewCtl : public QWidget, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit QVHShowDataSyncViewCtl(QWidget* parent = nullptr);
    ~QVHShowDataSyncViewCtl() override;

    QLabel* titleimage = nullptr;
    QWidget* btnView = nullptr;
    QVLabel* btnLable = nullptr;
    QVColorButton* nextBtn = nullptr;
    QVColorButton* overBtn = nullptr;
    std::function<void(QObject* sender)> nextBtnAction;
    std::function<void(QObject* sender)> overBtnAction;

    void dataSyncNextBtnAction(QObject* sender);
    void dataSyncOverBtnBtnAction(QObject* sender);
    // The colours of the current appearance, buttons included.
    void setViewColor();
    // The backgrounds and the text only.
    void doThemeChange() override;
    // The view's background and its text colour now.
    QColor backgroundColor() const;
    QColor buttonViewBackgroundColor() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void commonInit();
    void updateLayout();
    void setBackgrounds();
};

} // namespace qv::dazu
