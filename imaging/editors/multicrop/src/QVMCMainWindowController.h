#pragma once

// The multi-crop editor's window controller: the sheets of one job and the shown sheet, the paper
// view in its scroll view with the sheet scroller, the thumbnail strip, the page, rotation, delete,
// reorder, undo and mode controls, the busy cover, finishing (every area cut, each sheet's crop plist
// written) and the report to the image-check host. Main thread only.

#include "QVMCCropArea.h"
#include "QVMCCropPlist.h"

#include <QObject>
#include <QPointer>
#include <QScrollBar>
#include <QSizeF>
#include <QTimer>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QToolBar;

namespace qvh {
class ScanSettingPlist;
}

namespace qv::multicrop {

class QVImageCropProcess;
class QVMCPaperView;
class QVMCCropThumb;
class QVMCMainWindowController;

// The page-number field's rule: digits only (Arabic-Indic ones read as their value), no leading
// zero, at most the page total; the empty text is allowed.
class QVMCTextFormat : public QValidator {
public:
    explicit QVMCTextFormat(QObject* parent = nullptr) : QValidator(parent) {}
    void setTotlepage(int total) { _total = total; }
    State validate(QString& input, int& pos) const override;
    static bool isPartialStringValid(const QString& text, int total);

private:
    int _total = 0;
};

// The sheet scroller: in the all-areas mode the knob stands for a sheet.
class QVMCScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit QVMCScroller(QVMCMainWindowController* controller);
    void set_nPageCount(int count) { _nPageCount = count; }
    void set_bOpenDetailed(bool detailed) { _bOpenDetailed = detailed; }
    // The sheet under a scroller value of [0, 1].
    int sheetForValue(double value) const;
    double floatValue() const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

public:
    // The scroller's answers, for the events and the tests.
    void stepPart(bool decrement);
    void wheel(double deltaY);
    void beginKnob();
    void moveKnob(int newValue);
    void endKnob();

private:
    QVMCMainWindowController* _mainWindowController;
    int _nPageCount = 1;
    bool _bOpenDetailed = false;
    bool _tracking = false;
    int _startSheet = 0;
    int _startValue = 0;
    int _lastSheet = 0;
};

// The page-number tip beside the sheet scroller.
class QVMCToolTips : public QWidget {
    Q_OBJECT
public:
    explicit QVMCToolTips(QWidget* parent = nullptr);
    void set_drawString(const QString& text) { _drawString = text; }
    QString drawString() const { return _drawString; }
    QSizeF getTxtSizeForDraw() const;
    void hideTheTooltips();
    double opacity() const { return _opacity; }
    bool rightToLeft = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _drawString;
    double _opacity = 1;
    QTimer _fade;
    int _fadeStep = 0;
};

// The transparent cover that swallows the mouse while the editor works.
class QVMCCoverView : public QWidget {
public:
    explicit QVMCCoverView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// Posts the return notification to the host.
void postBundleReturn(int32_t rtnCode, int32_t modified);

class QVMCMainWindowController : public QObject, public CropAreaController {
    Q_OBJECT
public:
    QVMCMainWindowController();
    ~QVMCMainWindowController() override;

    // Set-up by the bundle.
    void set_arrPlistHandleres(std::vector<QVMCCropPlist*> handlers) {
        _arrPlistHandleres = std::move(handlers);
    }
    void set_scanSettings(std::shared_ptr<qvh::ScanSettingPlist> settings) {
        _scanSettings = std::move(settings);
    }
    void setLaunchFlg(int32_t flag) { _iLaunchFlg = flag; }
    void addToolbar(QWidget* window);
    void initwindow(QSize size);
    QWidget* _rtnview() const { return _rootView; }
    void windowDidResize();
    void initialToolTipAndResponder();

    // Pages.
    void selectPaper(int page);
    int setPaperViewImageFromPlist();
    int setPaperViewCropFromPlist();
    void setScrollViewSizeForAllMode();
    void startPageBtnClick();
    void frontPageBtnClick();
    void nextPaperBtnClick();
    void finalPaperBtnClick();
    void textFieldChangePage(const QString& committed);
    void scrollChangePage(int type);
    void updatePageBtnStatus();
    void showToolTips(int page);
    int currentPage() const { return _nCurrentPage; }
    int pageCount() const { return int(_arrPlistHandleres.size()); }

    // Cover.
    void setMaskView(bool on);
    bool isMaskViewExist() const;
    bool isKeyWindow() const;
    QWidget* window() const;

    // Modes, zoom and the area commands.
    void detailedBtnClick();
    void allCropBtnClick();
    void showDetailedView();
    void showDetailedViewByReset();
    void setSlider(const FourPoints& points);
    void changeScaleClick(int tag);
    void updateScaleBtnStatus();
    // The detail mode's tools: select (false) or hand (true), and the hand's panning.
    void selectToolBtnClick(bool hand);
    // Opens the editor's help page in the interface language's folder of its resources: 0, -50 for a
    // page without a name, -43 for a missing page, -1 when no program opens it.
    int showHelp();
    static QString helpPagePath();
    void updateScrollWheelLocation(QPointF offset);
    void left90BtnClick();
    void right90BtnClick();
    void halfLeftBtnClick();
    void halfRightBtnClick();
    void deleteBtnClick();
    void upCropBtnClick(bool fromUser);
    void downCropBtnClick(bool fromUser);
    void unDo();
    void reDo();
    void updateUndoBtn(int count);
    void updateUpDownBtnStatus(bool flag);
    void setThumbSelectEnable(bool flag);
    void setcurrentCropIndex(int index);
    void loadThumbView();
    // A wheel over the paper in the all-areas mode scrolls the thumbnail strip.
    void scrollThumbView(int deltaY);
    void selectCropAreaAtThumbView(int index, int oldIndex, bool responder);
    void doImageCrop(QPointF point, bool check, bool undo);
    void cancelAction();
    bool checkNowCropIsUpdating() const;
    void set_iZoomRate(int rate) { _iZoomRate = rate; }
    int zoomRate() const { return _iZoomRate; }
    bool openDetailed() const { return _bOpenDetailed; }

    // Finishing.
    void doCropAction();
    int32_t doImageCropByPlist(QVMCCropPlist* handler);
    int32_t doImageCropByPlist(QVMCCropPlist* handler, int index);
    static void getPointFromDict(const QVariantMap& rect, FourPoints* points);
    void updateFinishBtnTitle();
    void delFingerClick();
    void deleteBackUpPlist();
    void deleteTmpFiles();
    void copyCropInfoToBookInfo();
    QString getPrefsTempPath() const;

    // CropAreaController.
    bool isAddByDrag() const override;
    double getCropMinLength() const override { return _fCropMinLength; }
    QSizeF orginImageSize() const override { return _orginImageSize; }
    void setMouseActiveIndex(int index) override;

    // Parts for the tests.
    QVMCPaperView* paperView() const { return _paperView; }
    QVMCCropThumb* cropThumb() const { return _cropThumbView; }
    QVMCScroller* scroller() const { return _scroller; }
    QVMCToolTips* pageToolTips() const { return _pageToolTips; }
    QLineEdit* pageField() const { return _txtPageInfo; }
    QCheckBox* delFingerCheck() const { return _chkDelFinger; }
    QPushButton* button(const QString& name) const;
    QToolBar* toolbar() const { return _toolbar; }
    const std::vector<QVMCCropPlist*>& handlers() const { return _arrPlistHandleres; }
    QVMCCropPlist* currentHandler() const { return _plistHandler; }
    // Files whose records an edit replaced: removed once the plist that no longer names them is saved.
    std::vector<QStringList> _supersededFiles;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveCurrentCrop(bool later, bool fromUser);
    QPushButton* makeButton(const QString& name, const QString& text, const char* tip,
                            std::function<void()> action);
    void initUI();
    void layoutPaperPane();
    void applyAppearance();
    void showMessageSheet(const char* key);
    bool rightToLeft() const;
    int targetFromField(int fallback);
    int32_t jobScanMode() const;
    int32_t jobResolutionMode() const;

    QPointer<QWidget> _rootView; // the main view; the host window showing it deletes it with itself
    QVMCPaperView* _paperView = nullptr;
    QVMCCropThumb* _cropThumbView = nullptr;
    QScrollArea* _scrollForPaperView = nullptr;
    QWidget* _pageStrip = nullptr;
    QScrollArea* _scrollForThumb = nullptr;
    QVMCScroller* _scroller = nullptr;
    QVMCToolTips* _pageToolTips = nullptr;
    QPointer<QVMCCoverView> _maskView;
    QLineEdit* _txtPageInfo = nullptr;
    QLabel* _lblPageTotal = nullptr;
    QCheckBox* _chkDelFinger = nullptr;
    QSlider* _sldSlider = nullptr;
    QWidget* _boxForMulti = nullptr;
    QWidget* _boxForSingle = nullptr;
    QToolBar* _toolbar = nullptr;
    QPointer<QWidget> _hostWindow;
    QHash<QString, QPushButton*> _buttons;
    QTimer _detailDelay;
    QTimer _tipHide;

    QVMCCropPlist* _plistHandler = nullptr;
    std::vector<QVMCCropPlist*> _arrPlistHandleres;
    std::shared_ptr<qvh::ScanSettingPlist> _scanSettings;
    std::unique_ptr<QVImageCropProcess> _pQVImageCrop;
    bool _bOpenDetailed = false;
    int _nCurrentPage = -1;
    float _fCropMinLength = 0;
    int32_t _nCropMode = 0;
    QString _strPageInfo;
    QSizeF _orginImageSize;
    int32_t _iLaunchFlg = 1;
    int _iZoomRate = 0;
    bool _built = false;
};

} // namespace qv::multicrop
