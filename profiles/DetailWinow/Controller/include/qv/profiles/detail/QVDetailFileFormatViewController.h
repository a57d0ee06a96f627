#pragma once

// The file-format tab of the detail-settings window: the file format (a pop-up, or a fixed text when
// the profile's service leaves no choice), searchable PDF, the text-recognition method, the OCR
// language and the Option button. Every control action dispatches to the "DetailWindow" slice; the
// pane redraws from the state the store hands back.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/detail/PaneGeometry.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"
#include "qv/profiles/store/WindowStates.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
namespace qv::dazu {
class QVColorButton;
}

namespace qv::profiles {

class FileFormatOptionSheetController;
class OfficeFormatOptionSheetController;

class QVDetailFileFormatViewController : public QVProfileBaseViewController {
    Q_OBJECT
public:
    explicit QVDetailFileFormatViewController(QWidget* parent = nullptr);

    static constexpr double comPositionX = 243, labelPositionX = 68, headY = 365;
    static constexpr int kViewWidth = 560, kViewHeight = 400;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

    // The tag last picked in the format pop-up; -1 before any.
    qint64 curFileFormat() const { return curFileFormat_; }

    void fileFormatChangeAction();
    void searchPDFChange();
    void languageChangeAction();
    void textOCRMethodChangeAction(QRadioButton* sender);
    void optionAction();

    void viewRefresh();
    void setControlPosition();

    // Opens the option window of `sheet` (5 file format, 6 Office formats) for `format` in place of
    // the pane's own windows; none set: the pane opens its own option window of the format.
    std::function<void(qint64 sheet, qint64 format)> openOptionWindow;
    // The file-format option window, made on first use.
    FileFormatOptionSheetController* formatOptionWindow();
    // The Office formats' option window (sheet 6), made on first use.
    OfficeFormatOptionSheetController* officeOptionWindow();

    QLabel* labelFileFormat = nullptr;
    QLabel* labelLanguage = nullptr;
    QCheckBox* chkSearchPDF = nullptr;
    QLabel* labelchkSearchPDFDesc = nullptr;
    QLabel* labelCloudFileFormat = nullptr;
    QComboBox* popFileFormat = nullptr;
    QComboBox* popLanguage = nullptr;
    qv::dazu::QVColorButton* btnOption = nullptr;
    QLabel* labelTextOCR = nullptr;
    QRadioButton* radioCustomOrAITextOCR = nullptr;
    QLabel* labelAITextOCRDesc = nullptr;
    QRadioButton* radioOneClickTextOCR = nullptr;
    QLabel* labelOneClickTextOCRDesc = nullptr;
    QRadioButton* radioCustomTextOCR = nullptr;

    const PaneGeometry& geometry() const { return geometry_; }
    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void buildControls();
    void dispatch(const qv::redux::ActionPtr& action, const char* name);
    qint64 kind() const;
    bool getSeviceName() const;
    QString getCurrentSeviceName() const;
    void applyServiceRules();
    void placeDescription(QLabel* label, double w);

    qint64 docType = 0;
    QSharedPointer<QVDisplayModeDetail> qvDisplayModeDetail = QSharedPointer<QVDisplayModeDetail>::create();
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    qint64 deviceType = -1;
    qint64 curFileFormat_ = -1;
    PaneGeometry geometry_;
    FileFormatOptionSheetController* formatOptionWindow_ = nullptr;
    OfficeFormatOptionSheetController* officeOptionWindow_ = nullptr;
};

} // namespace qv::profiles
