#pragma once

// The file-format option window as sheet 5 of the detail window: splitting a PDF every so many pages, its
// password (fixed, or asked at scan time), searchable PDF with the way its text is recognised and, for cloud
// and network-folder profiles, the recognition language. Only the rows of the profile's kind show. Changes go
// to the slice on an edited copy of the object; the passwords are written into the object itself and sent
// with OK. OK keeps the changes, Cancel and the close button give the object back as it was when the window
// opened; both clear the password fields. Opened by the entry controller as a window of its own
// (window 7), it follows every state of the slice and ends through the common window action.

#include "qv/profiles/detail/DetailSheets.h"
#include "qv/profiles/detail/PaneGeometry.h"

#include "qv/appkit/Appearance.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
namespace qv::dazu {
class QVColorButton;
}

namespace qv::profiles {

class FormatterValidator;

class FileFormatOptionSheetController : public QVDetailSheetWndController, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit FileFormatOptionSheetController(QObject* parent = nullptr);
    ~FileFormatOptionSheetController() override;

    static constexpr int kWindowWidth = 480;

    void prepareShowWindow(const QVariant& param) override;

    void pdfPageSplitSelectAction(QRadioButton* sender);
    void pageCountChangeAction();
    void chkPdfPasswordAction();
    void chkFixedPdfPasswordAction();
    void textOCRMethodChangeAction(QRadioButton* sender);
    void okAction();
    void cancelAction() override;
    void checkPDFAction();
    void changeLangAction();
    void helpAction() {}
    void pageCountEdited();
    void passwordEdited(QLineEdit* field);
    void setControlPosition();
    void recalculateKeyLoop();
    void windowRefresh();
    void cancelCallBack(int response);
    void doThemeChange() override;

    // The row title of the recognition language for a document type; empty for photos.
    static QString getLagLabel(qint64 docType);
    // 0 local, 2 or 3 cloud, 4 network folder (on Harrier only; elsewhere it counts as local).
    qint64 profileKind() const;

    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }
    qint64 pageNumValue() const { return pageNumValue_; }
    const PaneGeometry& geometry() const { return geometry_; }
    // The controls in tab order, from the searchable-PDF box to OK.
    QList<QWidget*> keyLoop() const { return keyLoop_; }

    QLineEdit* txtPageNum = nullptr;
    QSpinBox* stepperNum = nullptr;
    QLabel *labelPageNum = nullptr, *labelPageSplit = nullptr, *labelPageCountMsg = nullptr;
    qv::dazu::QVColorButton* btnOK = nullptr;
    qv::dazu::QVColorButton* btnCancel = nullptr;
    QWidget* radioFileSplit = nullptr;
    QRadioButton *radioFileSplitOff = nullptr, *radioFileSplitOn = nullptr;
    QLabel* labelSearchPDF = nullptr;
    QCheckBox* chkSearchPDF = nullptr;
    QLabel* labelLanguage = nullptr;
    QComboBox* popLanguage = nullptr;
    QFrame* bodyView = nullptr;
    QLabel* labelPassword = nullptr;
    QCheckBox *chkPdfPassword = nullptr, *chkFixedPdfPassword = nullptr;
    QLabel *labelPdfPassword = nullptr, *labelPdfPasswordAgain = nullptr;
    QLineEdit *pdfPassword = nullptr, *pdfPasswordAgain = nullptr;
    QLabel* labelchkSearchPDFDesc = nullptr;
    QLabel* labelTextOCR = nullptr;
    QRadioButton* radioCustomOrAITextOCR = nullptr;
    QLabel* labelAITextOCRDesc = nullptr;
    QRadioButton* radioOneClickTextOCR = nullptr;
    QLabel* labelOneClickTextOCRDesc = nullptr;
    QRadioButton* radioCustomTextOCR = nullptr;

protected:
    void buildWindow(QWidget* window) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void setControlHidden(bool local, bool searchableHidden, bool splitHidden);
    void sendAction(QVControlID control, const std::function<void(QVDisplayModeDetail&)>& edit,
                    const char* who);
    void showPageCount();
    void clearPasswords();
    // OK (keep) or Cancel: ends the sheet, or asks the entry controller to close the own window.
    void finish(bool keep, const char* who);

    qint64 pageNumValue_ = 0;
    UIError errorCode{0, {}};
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    QSharedPointer<QVDisplayModeDetail> qvDisplayModeDetail = QSharedPointer<QVDisplayModeDetail>::create();
    qint64 docType_ = 0;
    QVProfileWndID profileWndID = QVProfileWndID::none;
    qint64 nDeviceType = 0;
    QString oldPdfPassword, oldPdfPassword2;
    bool bOpenWnd = false;
    PaneGeometry geometry_{nullptr};
    QList<QWidget*> keyLoop_;
    std::unique_ptr<FormatterValidator> pageFormatter_, passwordFormatter_, passwordAgainFormatter_;
};

} // namespace qv::profiles
