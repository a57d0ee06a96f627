#pragma once

// The scan window's setting panel: in place of the strip and the scan area it shows the options of
// the setting whose circular button was clicked, under a title bar with Back and Save. For a profile
// whose document type the scanner chooses, a row below offers to configure every type at once or,
// through four document-type tabs, one type; for continuous scan on the Plover model two tabs choose
// the continuous-scan style.

#include "qv/profiles/DisplayObject.h"

#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace qv::dazu {
class QVColorButton;
class QVColorImageButton;
} // namespace qv::dazu

namespace qv::profiles::scanwindow {

class QVScanSettingBtn;

class QVScanSettingPanel : public QWidget {
    Q_OBJECT
public:
    explicit QVScanSettingPanel(QWidget* parent = nullptr);

    // The profile's document-type control (value 0: automatic), the selected scanner's type, the
    // continuous-scan style and the document type an automatic profile assumes.
    ControlPtr docType;
    qint64 deviceType = 0;
    qint64 nHawthornStyle = 1;
    qint64 nAutoDocType = 0;

    // Opens the panel for the setting of `button`; nothing for a button without a setting control.
    void showDetail(QVScanSettingBtn* button);
    // Shows the options of the setting on show again from `button` (the window's state changed).
    void refill(QVScanSettingBtn* button);
    // The control on show (0 before the first showDetail()).
    qint64 currentViewID() const { return currentViewID_; }
    // Whether the options stand for every document type (the configure button shows).
    bool isShowValue() const { return isShowValue_; }
    void closeDetail();

    // Back: the panel has closed itself.
    std::function<void()> closeCallBack;
    // An option (its control and value) was chosen.
    std::function<void(qint64 control, qint64 value)> optionCallBack;
    // Save was pressed.
    std::function<void()> saveCallBack;
    // A document-type tab or a continuous-scan style tab: the segment chosen (0 from the left).
    std::function<void(int segment)> changeDocTypeCallBack;
    std::function<void(int segment)> changeForHawthornCallBack;

    QLabel* titleLabel() const { return title_; }
    QLabel* settingTitle() const { return settingTitle_; }
    qv::dazu::QVColorButton* btnBack() const { return btnBack_; }
    qv::dazu::QVColorButton* btnSave() const { return btnSave_; }
    qv::dazu::QVColorButton* btnAutoTable() const { return btnAutoTable_; }
    QButtonGroup* docTypeTabs() const { return docTabs_; }
    QButtonGroup* hawthornTabs() const { return hawthornTabs_; }
    QList<qv::dazu::QVColorImageButton*> optionButtons() const { return options_; }
    QWidget* docTypeRow() const { return row_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fill(QVScanSettingBtn* button);
    void showTabs();
    void markSelected();
    void layoutRow();

    qint64 currentViewID_ = 0;
    bool isShowValue_ = false;
    bool tabsShown_ = false;
    ControlPtr control_;
    std::optional<QList<qint64>> autoValues_;
    QWidget *titleBar_, *settingView_, *content_, *row_;
    QLabel *title_, *settingTitle_;
    qv::dazu::QVColorButton *btnBack_, *btnSave_, *btnAutoTable_;
    QWidget *docTabView_, *hawthornTabView_;
    QButtonGroup *docTabs_, *hawthornTabs_;
    QList<qv::dazu::QVColorImageButton*> options_;
    QList<UIInfo> shownOptions_;
    qint64 shownControl_ = -1;
};

} // namespace qv::profiles::scanwindow
