#pragma once

// The scan-option window (sheet 2) behind the scan-mode pane's option button: reduce bleed-through,
// black-and-white brightness with its slider, document mode (with its levels on the Harrier and
// Merlin models) and the slant correction of the document type the detail window shows. Each change
// is made on a copy of the slice's object and sent as ActionChange; the window redraws from the
// state that comes back. OK keeps the changes; Cancel and the close button give the object back as
// it was when the window opened.

#include "qv/profiles/detail/DetailSheets.h"
#include "qv/profiles/detail/PaneGeometry.h"

#include "qv/appkit/Appearance.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QSlider;
namespace qv::dazu {
class QVColorButton;
}

namespace qv::profiles {

class ScanModeSheetWindowController : public QVDetailSheetWndController, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit ScanModeSheetWindowController(QObject* parent = nullptr);

    // The frame's height with its title bar, as the layout sets it.
    static constexpr int kTitleBarHeight = 22;
    static constexpr double headX = 30;
    static constexpr double headY = 283;

    void prepareShowWindow(const QVariant& param) override;

    void chkButtonChange(QCheckBox* sender);
    void sliderChangeAction();
    void docModeAction();
    void okAction();
    void canCelAction();
    // The "don't show again" box of the document-mode message.
    void chkShowMsgAction(bool on);
    // The view below the document-mode message: its "don't show again" box.
    QWidget* setView();
    void windowRefresh();
    void setControlPosition();
    void doThemeChange() override;

    // The window's height with its title bar, and the kept frames (y up) of the content, the body
    // and the slider box.
    int windowHeight() const;
    const PaneGeometry& contentGeometry() const { return content_; }
    const PaneGeometry& bodyGeometry() const { return body_; }
    const PaneGeometry& sliderBoxGeometry() const { return box_; }
    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }

    QSlider* sliderMM2 = nullptr;
    QCheckBox* chkBleedThrough = nullptr;
    QCheckBox* chkBrightnessSetting = nullptr;
    QCheckBox* chkCheckTxtOnly = nullptr;
    QCheckBox* chkKataMuki = nullptr;
    QLabel* labelLight = nullptr;
    QLabel* labelDark = nullptr;
    QLabel* labelNormal = nullptr;
    QLabel* imgLightview = nullptr;
    QLabel* imgDarkview = nullptr;
    QFrame* boxMM2view = nullptr;
    qv::dazu::QVColorButton* btnOK = nullptr;
    qv::dazu::QVColorButton* btnCancel = nullptr;
    QFrame* bodyView = nullptr;
    QComboBox* popbtnDocMode = nullptr;
    QLabel* imgDocModeview = nullptr;

protected:
    void buildWindow(QWidget* window) override;
    void cancelAction() override { canCelAction(); }
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    // Sends ActionChange for `control` with `object`, a changed copy of the window's object.
    void sendChange(const QSharedPointer<QVDisplayObject>& object, QVControlID control, const char* who);
    // A copy of the window's object and, in it, the shown type's detail.
    std::pair<QSharedPointer<QVDisplayObject>, QSharedPointer<QVDisplayModeDetail>> editableCopy() const;
    void captionColours();

    QSharedPointer<QVDisplayModeDetail> qvDisplayModeDetail = QSharedPointer<QVDisplayModeDetail>::create();
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    qint64 nDeviceType = 0;
    bool bOpenWnd = false;
    PaneGeometry content_{nullptr};
    PaneGeometry body_{nullptr};
    PaneGeometry box_{nullptr};
};

} // namespace qv::profiles
