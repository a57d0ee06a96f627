#pragma once

// The document-unite position window (sheet 7): whether document unite uses a fixed position, which
// one, and a picture of it; a note for the Robin model. Cancel and the close button give the
// object back as it was when the window opened.

#include "qv/profiles/detail/DetailSheets.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
namespace qv::dazu {
class QVColorButton;
}

namespace qv::profiles {

class DocumentUnitWndController : public QVDetailSheetWndController {
    Q_OBJECT
public:
    explicit DocumentUnitWndController(QObject* parent = nullptr);

    void prepareShowWindow(const QVariant& param) override;

    void documentUnitModeAction();
    void popModeChange();
    void oKAction();
    void canCelAction();
    void helpAction();
    void windowRefresh();

    // The name of the picture shown; empty for none.
    QString pictureName() const { return pictureName_; }
    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }

    QCheckBox* btnDUEnable = nullptr;
    QComboBox* modePopUpButton = nullptr;
    QLabel* imagePicture = nullptr;
    QLabel* robinDes = nullptr;
    qv::dazu::QVColorButton* btnOK = nullptr;
    qv::dazu::QVColorButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    QFrame* boxView = nullptr;

protected:
    void buildWindow(QWidget* window) override;
    void cancelAction() override { canCelAction(); }
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    qint64 nDeviceType = 0;
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    QString pictureName_;
};

} // namespace qv::profiles
