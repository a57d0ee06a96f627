#pragma once

// The carrier-sheet window (sheet 1): whether pages scanned in a carrier sheet are united or cropped
// to their sides, and the output size of that mode, with a picture and an explanation of the mode.
// Each choice goes to the slice as a change of an edited copy of the object; OK keeps the changes,
// Cancel and the close button give the object back as it was when the window opened.

#include "qv/profiles/detail/DetailSheets.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
namespace qv::dazu {
class QVColorButton;
}

namespace qv::profiles {

class CarrierSheetWindowController : public QVDetailSheetWndController {
    Q_OBJECT
public:
    explicit CarrierSheetWindowController(QObject* parent = nullptr);

    void prepareShowWindow(const QVariant& param) override;

    void popModeChange();
    void popImageSizeChange();
    void oKAction();
    void canCelAction();
    void helpAction();
    void windowRefresh();

    // The picture for `mode` (2 crop, else unite) on a scanner of `deviceType`.
    static QString pictureName(qint64 deviceType, qint64 mode);
    // The name of the picture shown; empty before the first refresh.
    QString shownPicture() const { return pictureName_; }
    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }
    qint64 deviceType() const { return nDeviceType; }

    QGroupBox* boxSaveAs = nullptr;
    QGroupBox* boxPaperSize = nullptr;
    QComboBox* popMode = nullptr;
    QComboBox* popImageSize = nullptr;
    QLabel* txtDetail = nullptr;
    QLabel* imagePicture = nullptr;
    qv::dazu::QVColorButton* btnOK = nullptr;
    qv::dazu::QVColorButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;

protected:
    void buildWindow(QWidget* window) override;
    void cancelAction() override { canCelAction(); }
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    // Sends the change of `control` made on a copy of the object by `edit`.
    void sendChange(QVControlID control, const std::function<void(QVDisplayObject&)>& edit, const char* who);

    qint64 nDeviceType = 0;
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    QString pictureName_;
};

} // namespace qv::profiles
