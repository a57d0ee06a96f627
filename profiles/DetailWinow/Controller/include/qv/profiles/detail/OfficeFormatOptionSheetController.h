#pragma once

// The Office-format option window: one page for each of Word (tab 0), Excel (tab 1) and PowerPoint
// (tab 2), of which only the page of the format it was opened for shows (the tab headers are hidden).
// Each page sets document splitting every so many pages, the file setting with a button that opens
// the office backup folder, the recognition language and the format's conversion options. As sheet 6
// of the detail window it ends with SheetWndClose (OK keeps the changes, Cancel and the close button
// give the object back as it was when the window opened); opened by the entry controller as a window
// of its own (window 11) it follows every state of the slice and ends through the common window action.

#include "qv/profiles/detail/DetailSheets.h"
#include "qv/profiles/detail/PaneGeometry.h"

#include "qv/appkit/Appearance.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
namespace qv::dazu {
class QVBorderTabView;
class QVColorButton;
} // namespace qv::dazu

namespace qv::profiles {

class FormatterValidator;

class OfficeFormatOptionSheetController : public QVDetailSheetWndController,
                                          public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    explicit OfficeFormatOptionSheetController(QObject* parent = nullptr);
    ~OfficeFormatOptionSheetController() override;

    static constexpr int kWindowWidth = 480;
    static constexpr int kWindowHeight = 520;
    static constexpr int kTabViewHeight = 464;

    // The controls of one format's page; the Excel page has no image options and the table setting
    // in place of the text settings, PowerPoint no text colour and error highlighting.
    struct Page {
        QWidget* view = nullptr;
        QLabel* labelPageSplit = nullptr;
        QWidget* radioFileSplit = nullptr;
        QRadioButton *radioSplitOff = nullptr, *radioSplitOn = nullptr;
        QLineEdit* txtPageNum = nullptr;
        QSpinBox* stepperNum = nullptr;
        QLabel *labelPageNum = nullptr, *labelPageCountMsg = nullptr;
        QLabel* labelFileSetting = nullptr;
        QCheckBox* chkFileSetting = nullptr;
        qv::dazu::QVColorButton* btnFolderOpen = nullptr;
        QLabel* labelLanguage = nullptr;
        QComboBox* popLanguage = nullptr;
        // Word and PowerPoint: the text settings; Excel: the table setting.
        QLabel* labelOptions = nullptr;
        // In their order on the page: keep lines, keep text colour, highlight errors, keep images
        // (Word); the table setting (Excel); keep lines, keep images (PowerPoint).
        QList<QCheckBox*> checks;
        QLabel* labelImageQuality = nullptr;
        QComboBox* popImageQuality = nullptr;
        QLabel* descExcelTableSetting = nullptr;
        qint64 pageNumValue = 0;
        std::unique_ptr<PaneGeometry> geometry;
        std::unique_ptr<FormatterValidator> pageFormatter;
    };

    // An integer is the file format: 7 Word, 8 Excel, 9 PowerPoint.
    void prepareShowWindow(const QVariant& param) override;

    void pageSplitSelectAction(qint64 format, QRadioButton* sender);
    void pageCountChangeAction(qint64 format);
    void pageCountEdited(qint64 format);
    void checkAction(qint64 format, QCheckBox* box);
    void popUpAction(qint64 format, QComboBox* pop);
    // Makes the office backup folder when it is missing and shows it in the file manager.
    void openFolderAction();
    void okAction();
    void cancelAction() override;
    void windowRefresh();
    void doThemeChange() override;
    void setControlPosition(qint64 currentFileFormat);
    void recalculateKeyLoop(qint64 currentFileFormat);

    qint64 currentFileFormat() const { return currentFileFormat_; }
    const QSharedPointer<QVDisplayObject>& displayObject() const { return qvDisplayObject; }
    // The page of format 7, 8 or 9; null for any other.
    Page* page(qint64 format);
    // The controls of the shown page in Tab order, from the split choice to OK.
    QList<QWidget*> keyLoop() const { return keyLoop_; }

    qv::dazu::QVBorderTabView* tabTabView = nullptr;
    qv::dazu::QVColorButton* btnOK = nullptr;
    qv::dazu::QVColorButton* btnCancel = nullptr;

protected:
    void buildWindow(QWidget* window) override;
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void buildPage(qint64 format, QWidget* view);
    void tabViewSelect(qint64 format);
    void showPageCount(Page& p);
    void sendChange(QVControlID control, const std::function<void(QVDisplayModeDetail&)>& edit,
                    const char* who);
    void finish(bool keep, const char* who);

    std::array<Page, 3> pages_;
    QSharedPointer<QVDisplayObject> qvDisplayObject = QSharedPointer<QVDisplayObject>::create();
    QSharedPointer<QVDisplayModeDetail> qvDisplayModeDetail = QSharedPointer<QVDisplayModeDetail>::create();
    qint64 docType_ = 0;
    qint64 currentFileFormat_ = 0;
    QVProfileWndID profileWndID = QVProfileWndID::none;
    bool bOpenWnd = false;
    QList<QWidget*> keyLoop_;
};

} // namespace qv::profiles
