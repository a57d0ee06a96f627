#pragma once

// The file-name tab of the detail-settings window: how the output files of one document type are
// named (automatic, scan date or a head text), the date format, the index digits, the recognition
// language and an example name. Page 0 serves every document type but photos, page 1 photos. The
// controls dispatch to the "DetailWindow" slice and the pane redraws from the state it hands back.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/detail/PaneGeometry.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"
#include "qv/profiles/store/WindowStates.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
namespace qv::dazu {
class QVColorButton;
}

namespace qv::profiles {

class FileNameOptionWndController;
class FormatterValidator;

class QVDetailFileNameViewController : public QVProfileBaseViewController {
    Q_OBJECT
public:
    explicit QVDetailFileNameViewController(QWidget* parent = nullptr);
    ~QVDetailFileNameViewController() override;

    static constexpr double headY = 365, labelX = 0, afterLabelX = 175;
    static constexpr int kViewWidth = 560, kViewHeight = 400;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    // The date-format pop-ups' values (0 to 17) split into the stored format and time flag; larger
    // values leave both alone.
    static std::optional<std::pair<qint64, qint64>> dateFormatFromUI(qint64 uiValue);
    // The most characters the head fields take, and whether they count decomposed text. Network
    // folders limit page 0 only.
    struct HeadLimit {
        qint64 page0 = 0, page1 = 0;
        bool decomposed = false;
    };
    HeadLimit headLimit(qint64 maxLength, qint64 nDocType) const;

    void setFormatter(qint64 maxLength, qint64 nDocType);
    // Copies the shown head field's text, without spaces and tabs at either end, into the model.
    void setFileNameString();
    void viewRefresh();
    void setControlPosition();
    static QString getLagLabel(qint64 docType, bool isAEDev);

    void rbtnAction(QRadioButton* sender);
    void matrixAction(QRadioButton* sender);
    void chkTypeUseDateAuto();
    void popFileIndexDigits(QComboBox* sender);
    void chkFileNameDigits(QCheckBox* sender);
    void popDateFormat(QComboBox* sender);
    void popLanguageChange();
    void optionAction();
    void controlTextDidChange(QLineEdit* sender);

    // The file-name option window of receipts and business cards, made on first use.
    FileNameOptionWndController* optionWindow();

    QStackedWidget* tabFileNameTabView = nullptr;
    QWidget* page0 = nullptr;
    QWidget* page1 = nullptr;
    QLabel* labelFileNameRule = nullptr;
    QRadioButton* radioFileNameAuto = nullptr;
    QLabel* labelDescription = nullptr;
    QCheckBox* chkUseScan = nullptr;
    QRadioButton* radioFileNameUseScanDate = nullptr;
    QRadioButton* radioFileNameCustomize = nullptr;
    QLabel* labelFirstWordShow = nullptr;
    QLineEdit* txtCustomFileName = nullptr;
    QCheckBox* chkFileIndexDigits = nullptr;
    QComboBox* popFileIndexDigitsBox = nullptr;
    QLabel* labelDateFormat = nullptr;
    QComboBox* popDateFormatBox = nullptr;
    QLabel* labelLanguageDocument = nullptr;
    QComboBox* popbtnDocumentLanguage = nullptr;
    QLabel* descInvoicesOnlyEn = nullptr;
    QLabel* labelLanguageUseAI = nullptr;
    QLabel* txtFileName = nullptr;
    QLabel* txtName = nullptr;
    QLabel* nextTxtName = nullptr;
    qv::dazu::QVColorButton* btnOption = nullptr;
    QLabel* labelFileNameRulePhoto = nullptr;
    QRadioButton* radioPhotoScanDate = nullptr;
    QRadioButton* radioPhotoCustomize = nullptr;
    QLabel* labelFirstWordShowPhoto = nullptr;
    QLineEdit* txtCustomFileNamePhoto = nullptr;
    QCheckBox* chkFileIndexDigitsPhoto = nullptr;
    QComboBox* popFileIndexDigitsPhoto = nullptr;
    QLabel* labelDateFormatPhoto = nullptr;
    QComboBox* popDateFormatPhoto = nullptr;
    QLabel* txtFileNamePhoto = nullptr;
    QLabel* txtNamePhoto = nullptr;
    QLabel* nextTxtNamePhoto = nullptr;

    const PaneGeometry& geometry0() const { return geometry0_; }
    const PaneGeometry& geometry1() const { return geometry1_; }
    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }
    const QSharedPointer<QVDisplayModeDetail>& displayModeDetail() const { return qvDisplayModeDetail; }

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void buildControls();
    void dispatch(const qv::redux::ActionPtr& action, const char* name);
    qint64 kind() const;
    qint64 docTypeValue() const;
    void refreshExamples(QLabel* caption, QLabel* name, QLabel* next);
    void layoutPage0();
    void layoutPage1();

    QString txtFileNameHead;
    QSharedPointer<QVDisplayModeDetail> qvDisplayModeDetail = QSharedPointer<QVDisplayModeDetail>::create();
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    PaneGeometry geometry0_{nullptr};
    PaneGeometry geometry1_{nullptr};
    std::unique_ptr<FormatterValidator> headFormatter0_, headFormatter1_;
    FileNameOptionWndController* optionWindow_ = nullptr;
};

} // namespace qv::profiles
