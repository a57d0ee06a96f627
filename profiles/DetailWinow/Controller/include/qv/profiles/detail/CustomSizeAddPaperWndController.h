#pragma once

// The custom paper size window (sheet 3): the one custom size of a profile, its width and height in
// inches or millimetres, checked against the limits of the scanner type. OK stores it and names the
// custom item of the page-size list after it; Cancel gives the object back as it was.

#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/detail/DetailSheets.h"

#include "qv/appkit/Appearance.h"

#include <memory>
#include <optional>

class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
namespace qv::dazu {
class QVColorButton;
}

namespace qv::profiles {

class FormatterValidator;

class CustomSizeAddPaperWndController : public QVDetailSheetWndController, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit CustomSizeAddPaperWndController(QObject* parent = nullptr);

    static constexpr double transforValue = 25.4;

    void prepareShowWindow(const QVariant& param) override;

    void okAction();
    void cancelAction() override;
    // The unit radio with tag `tag` was clicked.
    void matrixRadioAction(int tag);
    // An edit of one of the two size fields.
    void controlTextDidChange(QLineEdit* field);
    void windowRefresh();
    // Recolours the two boxes for the appearance.
    void doThemeChange() override;

    qint64 unitInForce() const { return nRadioIndex; }
    // The rules engine whose limits, defaults and language apply (the application's own unless set).
    NSProfileMethods* rulesEngine = &NSProfileMethods::shared();
    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }

    QLabel* labelWidth = nullptr;
    QLabel* labelHeight = nullptr;
    QLineEdit* txtHeight = nullptr;
    QLabel* txtValidHeight = nullptr;
    QLabel* txtValildWidth = nullptr;
    QLineEdit* txtWidth = nullptr;
    QRadioButton* radioInch = nullptr; // tag 0
    QRadioButton* radioMm = nullptr;   // tag 1
    qv::dazu::QVColorButton* btnOK = nullptr;
    qv::dazu::QVColorButton* btnCancel = nullptr;
    QFrame* bodyBoxView = nullptr;
    QFrame* footBoxView = nullptr;

protected:
    void buildWindow(QWidget* window) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void installFormatters(qint64 unit);
    void selectUnit(qint64 unit);
    void readFields();
    void takeFields();
    void showMessage();

    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    std::optional<QVPageSize> customPageSize;
    qint64 nRadioIndex = 0;
    qint64 nDeviceType = 0;
    double preWidth = 0, preHeight = 0;
    CustomPagesizeInfo customPagesizeInfo;
    QButtonGroup* matrixRdichOrMm = nullptr;
    FormatterValidator* widthFormatter_ = nullptr;
    FormatterValidator* heightFormatter_ = nullptr;
};

} // namespace qv::profiles
