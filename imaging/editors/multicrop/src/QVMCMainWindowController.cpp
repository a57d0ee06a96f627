/*
 * Runs the crop editor's window: it builds the widgets, moves between sheets and crop areas, and
 * writes the result back to each sheet's plist. Commands from the buttons, shortcuts, toolbar,
 * sheet scroller and thumbnail list end in controller methods, which drive the paper view and then
 * refresh the thumbnails and button states. Shared state is the current sheet number, its plist
 * handler and the flag for the detailed view, so a sheet change first finishes the pending cut of
 * the sheet being left. initwindow must run before the page and area commands. doCropAction cuts
 * what is still missing, saves the plists, cleans up files and posts the return notification.
 */
#include "QVMCMainWindowController.h"

#include "QVImageCropProcess.h"
#include "QVMCCropThumb.h"
#include "QVMCIcons.h"
#include "QVMCPaperView.h"
#include "QVMCStrings.h"
#include "QVMCUtilities.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "qv/workspace/Workspace.h"
#include "qvh/CropInfo.h"
#include "qvh/ScanSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSlider>
#include <QTextLayout>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qv::multicrop {

namespace {

// Preference holding the checkbox's last state as 0 or 1. initUI reads it and doCropAction writes
// it on finishing, except in scan mode 1.
constexpr char kDelFinger[] = "Delete finger config";
// The choice before the latest one. doCropAction copies the old value here before storing the new
// one, and initUI puts it back when the launch flag is 3.
constexpr char kDelFingerBak[] = "Delete finger config bak";
constexpr char kFirstOpen[] = "first open config";
constexpr char kSelectedIndex[] = "Selected Crop Image Index";
constexpr char kCropInfo[] = "Crop Image Info";
// Marks a corner coordinate that the plist did not supply. It is only assigned and never computed,
// so comparing it with == is exact.
constexpr double kUnset = -9999.0;
constexpr int kThumbWidth = 240;

// Preference domain for the checkbox state, its backup and the first-open flag. Reader and writer
// must use the same domain, so each of them takes it from here.
QString hostDomain() {
    return QString::fromLatin1(kSuitePrefix) + QStringLiteral(".QVImgConfirm");
}

// A missing or non-numeric status reads as 0, and the single-record cut then takes the record as
// having no earlier files to replace.
int32_t statusOf(const QVariantMap& item) {
    const QVariant v = item.value(QStringLiteral("Crop Info Status"));
    return plist::variantIsNumber(v) ? int32_t(plist::variantAsInteger(v).value_or(0)) : 0;
}

// An empty path or a file that is already gone is no error. A failed removal is only logged, so
// callers carry on with their remaining files.
void deleteFileAtPath(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    if (!QFile::remove(path)) QVLOG_WARN("remove file failed!");
}

// The files a cut produces, leaving out empty entries. The keys "Original Image Path" and "Raw
// Image Path" are not among them, so deletion lists built from this do not pick up the scan itself
// through those keys.
QStringList filesOf(const QVariantMap& item) {
    QStringList files;
    for (const char* key : {"Crop Image Path", "Preview Image Path", "Card Mode Image Path"}) {
        const QString f = item.value(QLatin1String(key)).toString();
        if (!f.isEmpty()) files << f;
    }
    return files;
}

} // namespace

// Reports the editor's outcome to the host. RtnCode is 3 when initwindow cannot start, 4 when a
// cut or a save fails on finishing, and 0 on success. Modified is 0 for no edit, 1 for an edit,
// and 3 when the finger removal step is to follow.
void postBundleReturn(int32_t rtnCode, int32_t modified) {
    NotificationCenter::defaultCenter().post(
        QStringLiteral("Bundle Return Notification"), nullptr,
        {{QStringLiteral("RtnCode"), rtnCode}, {QStringLiteral("Modified"), modified}});
}

// ---- the page field's rule ----

bool QVMCTextFormat::isPartialStringValid(const QString& text, int total) {
    // Judges the text while it is being typed, so an empty field must pass or the user could not
    // clear it. With 12 sheets "1" and "12" pass, while "13", "0" and "012" are refused. Digits
    // are converted to 0-9 first, so local digits are judged alike.
    if (text.isEmpty()) return true;
    const QString digits = indiaToArabic(text);
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return false;
    if (digits.front() == u'0') return false;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok && value <= total;
}

// Empty text also counts as Acceptable, so the field can still emit editingFinished with nothing
// in it. textFieldChangePage then puts the current sheet number back.
QValidator::State QVMCTextFormat::validate(QString& input, int&) const {
    return isPartialStringValid(input, _total) ? Acceptable : Invalid;
}

// ---- the sheet scroller ----

QVMCScroller::QVMCScroller(QVMCMainWindowController* controller)
    : QScrollBar(Qt::Vertical), _mainWindowController(controller) {
    setObjectName(QStringLiteral("sheetScroller"));
    // Without tracking, dragging the knob moves only sliderPosition while value() stays put. The
    // paper therefore does not scroll until the knob is released.
    setTracking(false);
    // Qt emits this signal after moving sliderPosition but before committing it to value().
    // Setting the position back to value() cancels Qt's own step, so the sheet change alone
    // decides where the knob ends up, even at the first or last sheet where nothing changes.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (_bOpenDetailed) return;
        if (action == SliderSingleStepSub || action == SliderPageStepSub) {
            setSliderPosition(value());
            stepPart(true);
        } else if (action == SliderSingleStepAdd || action == SliderPageStepAdd) {
            setSliderPosition(value());
            stepPart(false);
        }
    });
    connect(this, &QAbstractSlider::sliderPressed, this, [this] {
        if (!_bOpenDetailed) beginKnob();
    });
    connect(this, &QAbstractSlider::sliderMoved, this, [this](int v) {
        if (!_bOpenDetailed) moveKnob(v);
    });
    // Qt commits the knob's position to value() just after this signal. Queuing endKnob makes it
    // run after that commit, so its snap back or sheet change has the last word.
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        if (!_bOpenDetailed)
            QMetaObject::invokeMethod(
                this, [this] { endKnob(); }, Qt::QueuedConnection);
    });
}

// The knob's place as a fraction from 0 to 1, taken from sliderPosition because value() lags
// behind during a drag. An empty range gives 0 instead of a division by zero.
double QVMCScroller::floatValue() const {
    return maximum() > minimum() ? double(sliderPosition() - minimum()) / double(maximum() - minimum()) : 0;
}

int QVMCScroller::sheetForValue(double value) const {
    if (_nPageCount <= 1) return 0;
    // One sheet per slot of the strip: the knob's proportion is one sheet of the count.
    const double proportion = 1.0 / _nPageCount;
    // This rounds value * (count - 1) to the nearest sheet. With 5 sheets the factor is 0.8 / 0.2
    // = 4, so a knob at 0.4 gives floor(1.6 + 0.5) = 2 and one at 1.0 gives sheet 4. The clamp
    // guards against rounding past either end.
    return std::clamp(int(std::floor(value * (1 - proportion) / proportion + 0.5)), 0, _nPageCount - 1);
}

// At the first or last sheet the target equals the current one, and selectPaper then does nothing.
void QVMCScroller::stepPart(bool decrement) {
    const int sheet = _mainWindowController->currentPage();
    const int target = decrement ? std::max(0, sheet - 1) : std::min(_nPageCount - 1, sheet + 1);
    _mainWindowController->selectPaper(target);
}

// Translates the wheel into scrollChangePage's codes, 1 for the sheet before and 2 for the sheet
// after. The size of the turn does not matter, so one wheel event moves at most one sheet.
void QVMCScroller::wheel(double deltaY) {
    _mainWindowController->scrollChangePage(deltaY > 0 ? 1 : 2);
}

// Remembers where the drag began, so that endKnob can tell a real sheet change from a small nudge
// and can restore the knob exactly.
void QVMCScroller::beginKnob() {
    _tracking = true;
    _startSheet = _lastSheet = _mainWindowController->currentPage();
    _startValue = value();
}

// During the drag only the page-number tip follows the knob. The sheet itself is loaded once, in
// endKnob, so passing over many sheets does not cut and load each of them.
void QVMCScroller::moveKnob(int newValue) {
    if (!_tracking) return;
    setSliderPosition(newValue);
    const int sheet = sheetForValue(floatValue());
    if (sheet != _lastSheet) {
        _lastSheet = sheet;
        _mainWindowController->showToolTips(sheet);
    }
}

// A knob released over the sheet it started from returns to its old value, because it may have
// stopped between two slots. Otherwise selectPaper loads the sheet and its layout step places the
// knob at that sheet's slot.
void QVMCScroller::endKnob() {
    if (!_tracking) return;
    _tracking = false;
    const int sheet = sheetForValue(floatValue());
    if (sheet == _startSheet) {
        setValue(_startValue);
        setSliderPosition(_startValue);
        return;
    }
    _mainWindowController->selectPaper(sheet);
}

// In the detailed view the bar scrolls the enlarged sheet as usual, while in the overview the
// wheel changes sheets. Accepting the event there keeps it from travelling on to a parent widget.
void QVMCScroller::wheelEvent(QWheelEvent* event) {
    if (_bOpenDetailed) {
        QScrollBar::wheelEvent(event);
        return;
    }
    event->accept();
    wheel(event->angleDelta().y());
}

void QVMCScroller::mousePressEvent(QMouseEvent* event) {
    QScrollBar::mousePressEvent(event);
}
void QVMCScroller::mouseMoveEvent(QMouseEvent* event) {
    QScrollBar::mouseMoveEvent(event);
}
void QVMCScroller::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
}

// ---- the page-number tip ----

QVMCToolTips::QVMCToolTips(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageToolTips"));
    // The tip lies over other widgets, so clicks and moves must pass through it to whatever is
    // underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    _fade.setInterval(60);
    connect(&_fade, &QTimer::timeout, this, [this] {
        // 0.6 s, eased in and out.
        ++_fadeStep;
        // Ten ticks of 60 ms run t from 0 to 1, and t * t * (3 - 2t) eases both ends. At step 2, t
        // is 0.2 and the opacity is still about 0.9; at step 5 it is 0.5.
        const double t = std::min(1.0, _fadeStep / 10.0);
        _opacity = 1 - (t * t * (3 - 2 * t));
        update();
        if (t >= 1) {
            // After hiding, the opacity returns to 1, or the next tip would be shown fully
            // transparent.
            _fade.stop();
            hide();
            _opacity = 1;
        }
    });
}

// Measures the box showToolTips gives the tip. The width is the text plus 10 pixels, capped at
// 200, and the lines wrap at the width less 10. A text 250 pixels long thus gets a 200 pixel box
// with lines of up to 190. The 12 pixel font must stay the same as in paintEvent or the text will
// not fit.
QSizeF QVMCToolTips::getTxtSizeForDraw() const {
    QFont font = this->font();
    font.setPixelSize(12);
    const QFontMetricsF fm(font);
    const double width = std::min(200.0, fm.horizontalAdvance(_drawString) + 10);
    QTextLayout layout(_drawString, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (;;) {
        // createLine gives an invalid line once the text is used up, which ends the loop. Each
        // line needs its width before the height is read, because the width decides how much text
        // it takes.
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width - 10);
        height += line.height();
    }
    layout.endLayout();
    return {width, std::ceil(height)};
}

// Restarts the fade from full opacity, so a call in the middle of a fade begins it again instead
// of continuing half faded.
void QVMCToolTips::hideTheTooltips() {
    _fadeStep = 0;
    _opacity = 1;
    _fade.start();
}

void QVMCToolTips::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(_opacity);
    p.fillRect(rect(), QColor(255, 255, 0).lighter(100).toRgb());
    p.fillRect(rect(), QColor(255, 255, 178));
    QFont font = this->font();
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::black);
    // Shifts the text 5 pixels from the edge where reading starts, which is half of the 10 pixels
    // getTxtSizeForDraw adds to the width.
    const QRect text = rect().translated(rightToLeft ? -5 : 5, 0);
    p.drawText(text, Qt::TextWordWrap | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft), _drawString);
}

// ---- the cover ----

QVMCCoverView::QVMCCoverView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("coverView"));
    // Qt does not fill the widget with a background before painting, so the cover does not blank
    // out the editor beneath it.
    setAttribute(Qt::WA_NoSystemBackground);
}
// Accepting the mouse and wheel events ends them here. An ignored event would travel on to the
// parent widget, and the cover is there to hold input back while a sheet is cut, loaded or saved.
void QVMCCoverView::mousePressEvent(QMouseEvent* e) {
    e->accept();
}
void QVMCCoverView::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
}
void QVMCCoverView::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
}
void QVMCCoverView::mouseDoubleClickEvent(QMouseEvent* e) {
    e->accept();
}
void QVMCCoverView::wheelEvent(QWheelEvent* e) {
    e->accept();
}

// ---- the controller ----

QVMCMainWindowController::QVMCMainWindowController() {
    // Selecting a thumbnail restarts this timer, so a quick run through several areas enlarges
    // only the last one.
    _detailDelay.setSingleShot(true);
    connect(&_detailDelay, &QTimer::timeout, this, [this] { showDetailedViewByReset(); });
    _tipHide.setSingleShot(true);
    connect(&_tipHide, &QTimer::timeout, this, [this] {
        if (_pageToolTips) _pageToolTips->hideTheTooltips();
    });
}

QVMCMainWindowController::~QVMCMainWindowController() {
    // The cover may be a child of the host window and not of the root widget, so deleting the root
    // would not take it along. If its parent has already deleted it, the pointer is null and the
    // delete does nothing.
    delete _maskView.data();
    delete _rootView.data(); // unless the host window has deleted it with itself
    for (QVMCCropPlist* h : _arrPlistHandleres)
        (void)h; // owned by the bundle
}

bool QVMCMainWindowController::rightToLeft() const {
    return isArabicInterface();
}

// The window the root widget sits in at the moment. Before the host has embedded it, that is the
// root widget itself, and after the root is gone it is null.
QWidget* QVMCMainWindowController::window() const {
    return _rootView ? _rootView->window() : nullptr;
}

bool QVMCMainWindowController::isKeyWindow() const {
    return window() && window()->isActiveWindow();
}

bool QVMCMainWindowController::isAddByDrag() const {
    return _paperView && _paperView->isAddCropByDrag();
}

void QVMCMainWindowController::setMouseActiveIndex(int index) {
    if (_paperView) _paperView->setMouseActiveIndex(index);
}

// Looks up a button by the name given to makeButton. An unknown name gives null, which callers
// that may run early check for.
QPushButton* QVMCMainWindowController::button(const QString& name) const {
    return _buttons.value(name);
}

QPushButton* QVMCMainWindowController::makeButton(const QString& name, const QString& text, const char* tip,
                                                  std::function<void()> action) {
    // The button has no parent yet and gets one when its layout is installed on a widget.
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    if (tip) b->setToolTip(mcText(tip));
    // A click must not take the focus from the page field. targetFromField relies on the field
    // still having it when a page arrow is pressed.
    b->setFocusPolicy(Qt::NoFocus);
    // Picture buttons have empty text and the help button a single "?", so all of these get the
    // same narrow width while worded buttons size themselves.
    if (text.size() <= 2) b->setFixedWidth(34);
    connect(b, &QPushButton::clicked, this, [action] { action(); });
    // The name is the key, so it has to be unique: a second button with the same name would
    // replace the first in this map. That is why the half-degree buttons of the detailed view
    // carry names ending in "Single".
    _buttons.insert(name, b);
    return b;
}

namespace {

// Chooses the settings block that fits the document mode, with the plain document block for any
// mode other than 2, 3 or 4. The result points into the settings object, so it is valid only as
// long as that object lives. It is null without settings or when the chosen block is absent.
const qvh::ImageParam* jobImageParam(const qvh::ScanSettingPlist* s) {
    if (!s) return nullptr;
    const std::optional<qvh::ImageParam>* p = nullptr;
    switch (s->u32DocumentMode) {
    case 2:
        p = &s->imageStructCard;
        break;
    case 3:
        p = &s->imageStructReceipt;
        break;
    case 4:
        p = &s->imageStructPhoto;
        break;
    default:
        p = &s->imageStructDocument;
    }
    // The first star reaches the optional, which is tested for content, and the second reaches the
    // value inside it.
    return *p ? &**p : nullptr;
}

} // namespace

// Falls back to 0 when the job has no settings. Only mode 1 locks the finger checkbox, so such a
// job leaves it usable.
int32_t QVMCMainWindowController::jobScanMode() const {
    const qvh::ImageParam* p = jobImageParam(_scanSettings.get());
    return p ? p->u8ScanMode : 0;
}

int32_t QVMCMainWindowController::jobResolutionMode() const {
    const qvh::ImageParam* p = jobImageParam(_scanSettings.get());
    return p ? int32_t(p->uiResoMode) : 0;
}

void QVMCMainWindowController::addToolbar(QWidget* window) {
    // Only a QMainWindow can hold a toolbar; in any other host the editor works with its own
    // buttons alone.
    auto* main = qobject_cast<QMainWindow*>(window);
    if (!main) return;
    _hostWindow = window;
    _toolbar = new QToolBar(main);
    _toolbar->setObjectName(QStringLiteral("qvmc toolbar"));
    _toolbar->setMovable(false);
    _toolbar->setFloatable(false);
    _toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // With this action disabled, the user cannot hide the toolbar through the main window's
    // context menu.
    _toolbar->toggleViewAction()->setEnabled(false);
    struct Item {
        const char* id;
        const char* label;
        const char* tip;
        std::function<void()> action;
    };
    // The display entry reads the mode at the moment of the click, so the one button switches both
    // ways.
    const Item items[] = {
        {"qvmc toolbar item delete", "DELETE_TOOLTIP", "DELETE_TOOLTIP", [this] { deleteBtnClick(); }},
        {"qvmc toolbar item undo", "UODO_TOOLTIP", "UODO_TOOLTIP", [this] { unDo(); }},
        {"qvmc toolbar item display", "DIPSLAY_TOOLTIPS", "ALL_DETAIL_TOOLTIP",
         [this] { _bOpenDetailed ? allCropBtnClick() : detailedBtnClick(); }},
    };
    for (const Item& item : items) {
        if (QLatin1String(item.id) == QLatin1String("qvmc toolbar item display")) {
            auto* spacer = new QWidget(_toolbar);
            spacer->setFixedWidth(16);
            _toolbar->addWidget(spacer);
        }
        QAction* a = _toolbar->addAction(mcText(item.label));
        a->setObjectName(QString::fromLatin1(item.id));
        a->setToolTip(mcText(item.tip));
        // The item array ends with this method, so the connection keeps its own copy of the
        // function and not a reference into the array.
        const std::function<void()> run = item.action;
        connect(a, &QAction::triggered, this, [run] { run(); });
    }
    main->addToolBar(Qt::TopToolBarArea, _toolbar);
    applyAppearance();
}

// Builds the editor and shows sheet 0. The root widget is made before anything can fail, so it
// exists even when return code 3 is posted for an empty sheet list or a failed construct. In those
// cases the method stops early and _built is not set here.
void QVMCMainWindowController::initwindow(QSize size) {
    _rootView = new QWidget;
    _rootView->setObjectName(QStringLiteral("multiCropRoot"));
    _rootView->resize(size);
    if (_arrPlistHandleres.empty()) {
        postBundleReturn(3, 0);
        return;
    }
    _pQVImageCrop = std::make_unique<QVImageCropProcess>();
    if (_pQVImageCrop->construct(*_arrPlistHandleres.front()) != 0) {
        postBundleReturn(3, 0);
        return;
    }
    // One list of replaced files for each sheet, at the same index as its plist handler.
    // doImageCropByPlist adds to it and doCropAction empties it after a save.
    _supersededFiles.assign(_arrPlistHandleres.size(), {});
    if (rightToLeft()) _rootView->setLayoutDirection(Qt::RightToLeft);

    // The page pane: the paper view in its strip of sheet slots, the sheet scroller, the controls.
    auto* root = new QHBoxLayout(_rootView);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(1);
    auto* pagePane = new QWidget;
    auto* pageLayout = new QVBoxLayout(pagePane);
    pageLayout->setContentsMargins(0, 0, 0, 4);
    _scrollForPaperView = new QScrollArea;
    _scrollForPaperView->setObjectName(QStringLiteral("paperScroll"));
    _scroller = new QVMCScroller(this);
    // The scroll area takes ownership of this bar and uses it for its vertical scrolling, so
    // setting its value moves the strip.
    _scrollForPaperView->setVerticalScrollBar(_scroller);
    _scrollForPaperView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _scrollForPaperView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip keeps the size given to it by setScrollViewSizeForAllMode or showDetailedView. A
    // resizable widget would be fitted to the viewport and lose its sheet slots.
    _scrollForPaperView->setWidgetResizable(false);
    _scrollForPaperView->setFrameShape(QFrame::NoFrame);
    _pageStrip = new QWidget;
    _paperView = new QVMCPaperView(_pageStrip);
    _paperView->set_pQVImageCrop(_pQVImageCrop.get());
    _paperView->setMainWindowController(this);
    _scrollForPaperView->setWidget(_pageStrip);
    pageLayout->addWidget(_scrollForPaperView, 1);

    // Controls under the paper; the page arrows point the other way in right-to-left layout.
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(8, 0, 8, 0);
    controls->addWidget(
        makeButton("startPage", QString(), "STARTPAGE_TOOLTIP", [this] { startPageBtnClick(); }));
    controls->addWidget(
        makeButton("frontPage", QString(), "FRONTPAGE_TOOLTIP", [this] { frontPageBtnClick(); }));
    _txtPageInfo = new QLineEdit;
    _txtPageInfo->setObjectName(QStringLiteral("pageField"));
    _txtPageInfo->setFixedWidth(48);
    _txtPageInfo->setAlignment(rightToLeft() ? Qt::AlignLeft : Qt::AlignRight);
    auto* format = new QVMCTextFormat(_txtPageInfo);
    format->setTotlepage(pageCount());
    _txtPageInfo->setValidator(format);
    // This fires on Return and also when the field loses the focus, so a typed number takes effect
    // either way.
    connect(_txtPageInfo, &QLineEdit::editingFinished, this, [this] {
        _strPageInfo = _txtPageInfo->text();
        textFieldChangePage(_strPageInfo);
    });
    controls->addWidget(_txtPageInfo);
    _lblPageTotal = new QLabel;
    _lblPageTotal->setObjectName(QStringLiteral("pageTotal"));
    controls->addWidget(_lblPageTotal);
    controls->addWidget(
        makeButton("nextPage", QString(), "NEXTPAGE_TOOLTIP", [this] { nextPaperBtnClick(); }));
    controls->addWidget(
        makeButton("finalPage", QString(), "FINALPAGE_TOOLTIP", [this] { finalPaperBtnClick(); }));
    controls->addSpacing(12);
    _boxForMulti = new QWidget;
    auto* multi = new QHBoxLayout(_boxForMulti);
    multi->setContentsMargins(0, 0, 0, 0);
    multi->addWidget(
        makeButton("left90", QString(), "LEFT90DEGEREEROTATE_TOOLTIP", [this] { left90BtnClick(); }));
    multi->addWidget(
        makeButton("right90", QString(), "RIGHT90DEGEREEROTATE_TOOLTIP", [this] { right90BtnClick(); }));
    multi->addWidget(
        makeButton("halfLeft", QString(), "HALFLFTROTATE_TOOLTIP", [this] { halfLeftBtnClick(); }));
    multi->addWidget(
        makeButton("halfRight", QString(), "HALFRIGHTROTATE_TOOLTIP", [this] { halfRightBtnClick(); }));
    controls->addWidget(_boxForMulti);
    _boxForSingle = new QWidget;
    auto* single = new QHBoxLayout(_boxForSingle);
    single->setContentsMargins(0, 0, 0, 0);
    single->addWidget(makeButton("zoomOut", QString(), "ZOOMOUT_TOOLTIP", [this] { changeScaleClick(1); }));
    _sldSlider = new QSlider(Qt::Horizontal);
    _sldSlider->setObjectName(QStringLiteral("zoomSlider"));
    _sldSlider->setFixedWidth(100);
    // Reacting to the release and not to value changes means the zoom is redrawn once per drag. It
    // also keeps setSlider, which sets the value from code, from triggering another zoom.
    connect(_sldSlider, &QSlider::sliderReleased, this, [this] { changeScaleClick(0); });
    single->addWidget(_sldSlider);
    single->addWidget(makeButton("zoomIn", QString(), "ZOOMIN_TOOLTIP", [this] { changeScaleClick(2); }));
    single->addWidget(
        makeButton("halfLeftSingle", QString(), "HALFLFTROTATE_TOOLTIP", [this] { halfLeftBtnClick(); }));
    QPushButton* select =
        makeButton("selectTool", QString(), "NOTHAND_TOOLTIP", [this] { selectToolBtnClick(false); });
    QPushButton* hand =
        makeButton("handTool", QString(), "HAND_TOOLTIP", [this] { selectToolBtnClick(true); });
    // Checkable buttons toggle themselves when clicked. selectToolBtnClick then sets both states,
    // so exactly one of the two stays down.
    for (QPushButton* b : {select, hand})
        b->setCheckable(true);
    select->setChecked(true);
    single->addWidget(select);
    single->addWidget(hand);
    single->addWidget(
        makeButton("halfRightSingle", QString(), "HALFRIGHTROTATE_TOOLTIP", [this] { halfRightBtnClick(); }));
    controls->addWidget(_boxForSingle);
    controls->addStretch(1);
    controls->addWidget(
        makeButton("allMode", mcText("ALL_MODE_TITLE"), "ALL_DETAIL_TOOLTIP", [this] { allCropBtnClick(); }));
    controls->addWidget(makeButton("detailMode", mcText("DETAIL_MODE_TITLE"), "ALL_DETAIL_TOOLTIP",
                                   [this] { detailedBtnClick(); }));
    auto* edits = new QHBoxLayout;
    edits->setContentsMargins(8, 0, 8, 0);
    edits->addWidget(
        makeButton("delete", mcText("DELETE_TOOLTIP"), "DELETE_TOOLTIP", [this] { deleteBtnClick(); }));
    edits->addWidget(makeButton("undo", mcText("UODO_TOOLTIP"), "UODO_TOOLTIP", [this] { unDo(); }));
    edits->addStretch(1);
    _chkDelFinger = new QCheckBox(mcText("DEL_FINGER_MSG"));
    _chkDelFinger->setObjectName(QStringLiteral("delFinger"));
    _chkDelFinger->setToolTip(mcText("DEL_FINGER_TOOLTIPS"));
    connect(_chkDelFinger, &QCheckBox::clicked, this, [this] { delFingerClick(); });
    edits->addWidget(_chkDelFinger);
    edits->addSpacing(30);
    edits->addWidget(makeButton("help", QStringLiteral("?"), "HELP_TOOLTIP", [this] { showHelp(); }));
    edits->addWidget(makeButton("finish", mcText("BUTTON_SAVE_TITLE"), nullptr, [this] { doCropAction(); }));
    pageLayout->addLayout(controls);
    pageLayout->addLayout(edits);
    root->addWidget(pagePane, 1);

    // The thumbnail pane.
    auto* thumbPane = new QWidget;
    thumbPane->setFixedWidth(kThumbWidth);
    auto* thumbLayout = new QVBoxLayout(thumbPane);
    thumbLayout->setContentsMargins(0, 0, 0, 4);
    _scrollForThumb = new QScrollArea;
    _scrollForThumb->setObjectName(QStringLiteral("thumbScroll"));
    _scrollForThumb->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scrollForThumb->setFrameShape(QFrame::NoFrame);
    _cropThumbView = new QVMCCropThumb;
    _cropThumbView->set_mainWindowController(this);
    _cropThumbView->set_arrPlistHandleres(_arrPlistHandleres);
    _scrollForThumb->setWidget(_cropThumbView);
    _scrollForThumb->setWidgetResizable(false);
    thumbLayout->addWidget(_scrollForThumb, 1);
    auto* reorder = new QHBoxLayout;
    reorder->addStretch(1);
    reorder->addWidget(makeButton("upCrop", QString(), "UPCROP_TOOLTIP", [this] { upCropBtnClick(true); }));
    reorder->addWidget(
        makeButton("downCrop", QString(), "DOWNCROP_TOOLTIP", [this] { downCropBtnClick(true); }));
    reorder->addStretch(1);
    thumbLayout->addLayout(reorder);
    // initUI calls updateCropBtnStatus on the thumbnail view, so the view has to get its two
    // buttons before that.
    _cropThumbView->setButtons(button("upCrop"), button("downCrop"));
    root->addWidget(thumbPane);

    // Keyboard: undo, redo and delete.
    auto addShortcut = [this](const QKeySequence& keys, std::function<void()> run) {
        auto* a = new QAction(_rootView);
        a->setShortcut(keys);
        // With this context the shortcut works wherever the focus is within the window, not only
        // on the root widget.
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [run] { run(); });
        _rootView->addAction(a);
    };
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { unDo(); });
    addShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { reDo(); });

    _paperView->setDeleteButtons({button("delete")});
    // Lets eventFilter see palette changes of the root widget, which is how a switch between light
    // and dark reaches applyAppearance.
    _rootView->installEventFilter(this);
    _pageToolTips = new QVMCToolTips(_rootView);
    _pageToolTips->rightToLeft = rightToLeft();
    initUI();
    // From here on windowDidResize acts. Resizes that arrive earlier are ignored because the panes
    // may not exist yet.
    _built = true;

    _scroller->set_nPageCount(pageCount());
    _scroller->set_bOpenDetailed(false);
    layoutPaperPane();
    // selectPaper ignores the sheet that is already current, so _nCurrentPage must still be
    // negative here for sheet 0 to load.
    selectPaper(0);
    // In scan mode 1 the option is off and cannot be changed. doCropAction leaves the stored
    // preference alone in that mode, so this forced state does not replace the user's own choice.
    if (jobScanMode() == 1) {
        _chkDelFinger->setChecked(false);
        _chkDelFinger->setEnabled(false);
    }
}

void QVMCMainWindowController::initUI() {
    _sldSlider->setEnabled(false);
    button("zoomIn")->setEnabled(false);
    button("zoomOut")->setEnabled(false);
    _sldSlider->setValue(0);
    _cropThumbView->updateCropBtnStatus();
    updateUndoBtn(0);
    Defaults prefs(hostDomain());
    // The value is read before the launch flag is looked at. With flag 3 the checkbox still shows
    // the latest choice, while the stored preference goes back to the backup taken before it.
    const bool checked = prefs.integerValue(QLatin1String(kDelFinger), 0) != 0;
    if (_iLaunchFlg == 3)
        prefs.setValue(QLatin1String(kDelFinger), prefs.integerValue(QLatin1String(kDelFingerBak), 0));
    _chkDelFinger->setChecked(checked);
    updateFinishBtnTitle();
    _boxForMulti->show();
    _boxForSingle->hide();
    applyAppearance();
}

void QVMCMainWindowController::applyAppearance() {
    // The toolbar may be added before the editor is built, and then there is nothing to colour
    // yet. initUI calls this again once the widgets exist.
    if (!_rootView) return;
    const bool dark = isDark(_rootView);
    // Only the palettes of the two scroll areas are changed. Setting the root widget's palette
    // here would send it another PaletteChange and bring eventFilter straight back to this method.
    QPalette pal = _scrollForPaperView->palette();
    pal.setColor(QPalette::Window, dark ? QColor(43, 43, 43) : QColor(204, 204, 204));
    _scrollForPaperView->setPalette(pal);
    _scrollForPaperView->setBackgroundRole(QPalette::Window);
    QPalette thumb = _scrollForThumb->palette();
    thumb.setColor(QPalette::Window, dark ? QColor(43, 43, 43) : QColor(229, 229, 229));
    _scrollForThumb->setPalette(thumb);
    // The pictures of the buttons and the toolbar in the appearance's text colour.
    const QColor ink = dark ? QColor(Qt::white) : QColor(38, 38, 38);
    const bool rtl = rightToLeft();
    static const char* const pageArrows[] = {"startPage", "frontPage", "nextPage", "finalPage"};
    for (const char* name : pageArrows)
        if (QPushButton* b = button(QLatin1String(name))) b->setIcon(mcIcon(QLatin1String(name), ink, rtl));
    // Button name on the left, picture name on the right. They differ only for the two "Single"
    // buttons, which share the pictures of their overview counterparts.
    static const std::pair<const char*, const char*> pictures[] = {
        {"left90", "left90"},       {"right90", "right90"},         {"halfLeft", "halfLeft"},
        {"halfRight", "halfRight"}, {"halfLeftSingle", "halfLeft"}, {"halfRightSingle", "halfRight"},
        {"zoomOut", "zoomOut"},     {"zoomIn", "zoomIn"},           {"selectTool", "selectTool"},
        {"handTool", "handTool"},   {"upCrop", "upCrop"},           {"downCrop", "downCrop"}};
    for (const auto& [name, picture] : pictures)
        if (QPushButton* b = button(QLatin1String(name))) b->setIcon(mcIcon(QLatin1String(picture), ink));
    if (_toolbar) {
        static const std::pair<const char*, const char*> items[] = {{"qvmc toolbar item delete", "delete"},
                                                                    {"qvmc toolbar item undo", "undo"},
                                                                    {"qvmc toolbar item display", "display"}};
        // The actions are matched by object name, which addToolbar sets, so the spacer's action is
        // passed over.
        for (QAction* a : _toolbar->actions())
            for (const auto& [id, picture] : items)
                if (a->objectName() == QLatin1String(id)) a->setIcon(mcIcon(QLatin1String(picture), ink));
    }
}

bool QVMCMainWindowController::eventFilter(QObject* watched, QEvent* event) {
    // A change of appearance re-applies the colours.
    if (watched == _rootView && event->type() == QEvent::PaletteChange) applyAppearance();
    // The event is only observed; the base class result lets the root widget handle it as usual.
    return QObject::eventFilter(watched, event);
}

void QVMCMainWindowController::initialToolTipAndResponder() {
    if (_paperView) _paperView->setFocus();
    if (_cropThumbView) _cropThumbView->gotoNextCrop(0);
    Defaults prefs(hostDomain());
    if (prefs.boolValue(QLatin1String(kFirstOpen), false)) return;
    // The flag is stored before the sheet is shown, so the introduction comes up once even if the
    // editor is closed within the 100 ms.
    prefs.setValue(QLatin1String(kFirstOpen), true);
    QPointer<QVMCMainWindowController> self(this);
    QTimer::singleShot(100, this, [self] {
        if (self) self->showMessageSheet("PAGEDESC");
    });
}

void QVMCMainWindowController::showMessageSheet(const char* key) {
    appkit::Alert alert;
    alert.key = QString::fromLatin1(key);
    alert.message = mcText(key);
    alert.buttons = {mcText("ERR_MSG_BUTTON")};
    // The sheet gets an empty handler, so nothing depends on the answer and callers do not learn
    // when it is dismissed.
    appkit::AlertPresenter::current().showSheet(window(), alert, [](int) {});
}

void QVMCMainWindowController::windowDidResize() {
    if (!_built) return;
    if (_bOpenDetailed) {
        // The flag is up only while showDetailedView runs, so the paper view can tell a relayout
        // after a resize from a newly opened area. It has to be cleared again before the next
        // ordinary call.
        _paperView->_bWindowDidResize = true;
        showDetailedView();
        _paperView->_bWindowDidResize = false;
        return;
    }
    layoutPaperPane();
}

void QVMCMainWindowController::layoutPaperPane() {
    // The detailed view has its own geometry from showDetailedView, which this layout would
    // overwrite.
    if (!_scrollForPaperView || _bOpenDetailed) return;
    setScrollViewSizeForAllMode();
    _paperView->updateScaleAndCropAreaByWindowResized();
    if (_cropThumbView) _cropThumbView->calcScrollViewSize();
}

void QVMCMainWindowController::setScrollViewSizeForAllMode() {
    // Lays the strip out as one viewport-high slot per sheet and puts the single paper view into
    // the current slot. With a viewport of 800 by 600 and 5 sheets the strip is 3000 high and
    // sheet 2 sits at y = 1200. That is half of the scroll range of 2400, which sheetForValue
    // turns back into sheet 2.
    const QSize k = _scrollForPaperView->viewport()->size();
    const int count = std::max(1, pageCount());
    _pageStrip->resize(k.width(), k.height() * count);
    const int current = std::max(0, _nCurrentPage);
    _paperView->_contentSize = k;
    _paperView->setGeometry(0, current * k.height(), k.width(), k.height());
    _scroller->setPageStep(k.height());
    _scroller->setSingleStep(k.height());
    if (count >= 2) _scroller->setValue(current * k.height());
}

// ---- pages ----

void QVMCMainWindowController::selectPaper(int n) {
    // Numbers outside the list are ignored here, so callers may pass the current sheet plus or
    // minus one without checking.
    if (n == _nCurrentPage || n < 0 || n >= pageCount()) return;
    setMaskView(true);
    const int previous = _nCurrentPage;
    QVMCCropPlist* previousHandler = _plistHandler;
    if (_nCurrentPage >= 0 && _plistHandler) {
        // The pending cut belongs to the sheet being left, so it must be finished before
        // _plistHandler changes. The edit flag is put aside in that sheet's handler for the same
        // reason.
        doImageCrop(QPointF(0, 0), false, false);
        if (_plistHandler) _plistHandler->_bEditConfirm = _paperView->_nModified != 0;
        if (isMaskViewExist() && _paperView->checkNowCropIsUpdating()) return; // a failed cut keeps the cover
    }
    _nCurrentPage = n;
    _plistHandler = _arrPlistHandleres[size_t(n)];
    _paperView->set_plistHandler(_plistHandler);
    if (setPaperViewImageFromPlist() == 0) {
        // Each sheet remembers its own selected area in its plist, so coming back to a sheet
        // selects the same area again.
        _plistHandler->_nCurrentCropIndex = int32_t(
            _plistHandler->getDictValue(QLatin1String(kSelectedIndex), QMetaType::LongLong, 0).toLongLong());
        _paperView->resetCropAreaInPaperView(_plistHandler->_nCurrentCropIndex);
        _cropThumbView->set_nCurrentPage(n);
        updatePageBtnStatus();
        updateUndoBtn(_paperView->unDoArrCount());
        if (_bOpenDetailed) showDetailedViewByReset();
        _cropThumbView->gotoNextCrop(0);
        // The paper view has one edit flag for whichever sheet it shows. It is taken back from the
        // handler after the loading steps, so doCropAction can later see which sheets were edited.
        _paperView->_nModified = _plistHandler->_bEditConfirm ? 1 : 0;
    } else if (previous >= 0) {
        _nCurrentPage = -1;
        _plistHandler = nullptr;
        // The sheet shown before stays.
        _nCurrentPage = previous;
        _plistHandler = previousHandler;
        // The paper view was already given the handler of the sheet that failed, so the earlier
        // handler is set again and its areas are rebuilt from the plist.
        _paperView->set_plistHandler(_plistHandler);
        setPaperViewCropFromPlist();
        _plistHandler->_nCurrentCropIndex = int32_t(
            _plistHandler->getDictValue(QLatin1String(kSelectedIndex), QMetaType::LongLong, 0).toLongLong());
        _paperView->resetCropAreaInPaperView(_plistHandler->_nCurrentCropIndex);
        _paperView->_nModified = _plistHandler->_bEditConfirm ? 1 : 0;
        updatePageBtnStatus();
    }
    setMaskView(false);
}

// Returns 0 when the sheet is shown, 1 when its image cannot be read and 2 when its plist is empty
// or not valid. selectPaper goes back to the earlier sheet on anything but 0.
int QVMCMainWindowController::setPaperViewImageFromPlist() {
    if (!_plistHandler || _plistHandler->getDicPlist().isEmpty()) {
        QVLOG_WARN("cropplist content is nil.");
        return 2;
    }
    const int32_t device = int32_t(
        _plistHandler->getDictValue(QStringLiteral("Device Type"), QMetaType::LongLong, 0).toLongLong());
    // The smallest allowed crop length depends on the scan resolution and on the device, so it is
    // worked out again for each sheet.
    _fCropMinLength = float(getMinRes(jobResolutionMode(), device));
    const int result = setPaperViewCropFromPlist();
    if (result == 0 && !_bOpenDetailed) _paperView->update();
    return result;
}

int QVMCMainWindowController::setPaperViewCropFromPlist() {
    const QString path = _plistHandler->getOrgImagePath();
    // The plist and the image are both checked before anything in the paper view is cleared, so a
    // failure leaves the areas shown so far in place.
    if (_plistHandler->verifyValidatePlist() != 1) {
        showMessageSheet("ERR_MSG");
        return 2;
    }
    QImageReader reader(path);
    // The orientation stored in the file must not be applied. The picture keeps the pixel layout
    // of the file, and its size is used together with the plist's corner points.
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        QVLOG_WARN("Loading Origin Image Path error");
        showMessageSheet("ERR_MSG");
        return 1;
    }
    _nCropMode = 0;
    _paperView->clearArrayCropArea();
    _paperView->clearUnDoReDoData();
    _orginImageSize = QSizeF(image.size());
    _paperView->setBackImage(image, path);
    setScrollViewSizeForAllMode();
    _paperView->updateScaleAndCropAreaByWindowResized();
    // Records are handed over in list order, deleted ones included, each with its status. A record
    // without a rectangle passes kUnset as its first coordinate.
    for (const QVariant& v : _plistHandler->getCropInfo()) {
        const QVariantMap item = v.toMap();
        FourPoints points;
        getPointFromDict(item.value(QStringLiteral("Rect")).toMap(), &points);
        _paperView->addMoveRectFromPoints(points, false, statusOf(item));
    }
    const int32_t selected = int32_t(
        _plistHandler->getDictValue(QLatin1String(kSelectedIndex), QMetaType::LongLong, 0).toLongLong());
    _paperView->resetCropAreaInPaperView(selected);
    _paperView->updateAddDelBtnStatus();
    return 0;
}

int QVMCMainWindowController::targetFromField(int fallback) {
    // The page arrows take no focus, so a number may still be waiting in the field when one is
    // clicked, and that number then wins over the arrow. With "7" typed, clicking next goes to
    // sheet index 6. An invalid or out of range number leaves the arrow's own target.
    if (_txtPageInfo && _txtPageInfo->hasFocus()) {
        bool ok = false;
        const int n = indiaToArabic(_txtPageInfo->text()).toInt(&ok);
        if (ok && n >= 1 && n <= pageCount()) {
            // Moving the focus away makes the field commit its text, which can run
            // textFieldChangePage at once. The caller's selectPaper for the same sheet then finds
            // it current and does nothing.
            _rootView->setFocus();
            return n - 1;
        }
    }
    return fallback;
}

void QVMCMainWindowController::startPageBtnClick() {
    selectPaper(targetFromField(0));
    // Changing sheets with an arrow also leaves the detailed view; in the overview this call
    // returns straight away.
    allCropBtnClick();
}

void QVMCMainWindowController::frontPageBtnClick() {
    selectPaper(targetFromField(_nCurrentPage - 1));
    allCropBtnClick();
}

void QVMCMainWindowController::nextPaperBtnClick() {
    selectPaper(targetFromField(_nCurrentPage + 1));
    allCropBtnClick();
}

void QVMCMainWindowController::finalPaperBtnClick() {
    selectPaper(targetFromField(pageCount() - 1));
    allCropBtnClick();
}

void QVMCMainWindowController::textFieldChangePage(const QString& committed) {
    // Accepts a plain number or a number with the total, in either digit style. With 12 sheets "3"
    // and "3/12" both lead to index 2, while "3/10" is refused because the total does not match.
    const QString text = indiaToArabic(committed.trimmed());
    const qsizetype slash = text.indexOf(u'/');
    const QString number = slash < 0 ? text : text.left(slash);
    bool ok = false;
    const int n = number.toInt(&ok);
    bool valid = ok && !number.isEmpty() && n >= 1 && n <= pageCount();
    if (valid && slash >= 0) {
        bool totalOk = false;
        const int total = text.mid(slash + 1).toInt(&totalOk);
        valid = totalOk && total == pageCount();
    }
    if (!valid || n - 1 == _nCurrentPage) {
        // Puts the current sheet number back in the field, which also tidies an entry that names
        // the sheet already shown.
        updatePageBtnStatus();
        return;
    }
    _txtPageInfo->setText(rightToLeft() ? localNumber(n) : QString::number(n));
    selectPaper(n - 1);
    allCropBtnClick();
}

void QVMCMainWindowController::scrollChangePage(int type) {
    if (!appkit::SheetRegistry::shared().sheets(window()).isEmpty() && _bOpenDetailed) return;
    int target = _nCurrentPage;
    if (type == 1) target -= 1;
    if (type == 2) target += 1;
    // The clamp makes scrolling past the first or last sheet a no-op.
    target = std::clamp(target, 0, pageCount() - 1);
    if (target != _nCurrentPage) selectPaper(target);
}

void QVMCMainWindowController::updatePageBtnStatus() {
    button("startPage")->setEnabled(_nCurrentPage > 0);
    button("frontPage")->setEnabled(_nCurrentPage > 0);
    button("nextPage")->setEnabled(_nCurrentPage < pageCount() - 1);
    button("finalPage")->setEnabled(_nCurrentPage < pageCount() - 1);
    // setText does not emit editingFinished, so refreshing the field here does not start another
    // page change.
    _txtPageInfo->setText(rightToLeft() ? localNumber(_nCurrentPage + 1)
                                        : QString::number(_nCurrentPage + 1));
    _lblPageTotal->setText(QStringLiteral("/") +
                           (rightToLeft() ? localNumber(pageCount()) : QString::number(pageCount())));
    // Moves the paper view and the scroller's knob to the slot of the new sheet, which is how
    // selectPaper brings the strip into line in the overview.
    if (!_bOpenDetailed) setScrollViewSizeForAllMode();
}

void QVMCMainWindowController::showToolTips(int page) {
    // While the knob keeps moving to new sheets, the countdown starts over, so the tip begins to
    // fade one second after the last change.
    _tipHide.stop();
    QString text;
    if (rightToLeft())
        text = mcText("SCROLLER_TOOLTIPS").arg(localNumber(pageCount()), localNumber(page + 1));
    else
        text = mcText("SCROLLER_TOOLTIPS").arg(page + 1).arg(pageCount());
    _pageToolTips->set_drawString(text);
    const QSizeF size = _pageToolTips->getTxtSizeForDraw();
    const QRect s(_scroller->mapTo(_rootView, QPoint(0, 0)), _scroller->size());
    const int m = std::max(1, pageCount());
    // The tip stands 10 pixels beside the scroller, on the side facing the sheet. QRect::right()
    // is the last pixel inside the rectangle, hence the extra 1.
    const int x = rightToLeft() ? s.right() + 1 + 10 : s.left() - int(size.width()) - 10;
    // The tip moves down by one sheet's share of the bar. With 5 sheets and a bar 500 pixels high,
    // sheet 2 puts it 200 pixels below the top.
    const int y = s.top() + int(page * (s.height() / double(m)));
    _pageToolTips->setGeometry(x, y, int(std::ceil(size.width())), int(std::ceil(size.height())));
    _pageToolTips->show();
    _pageToolTips->raise();
    _tipHide.start(1000);
}

// ---- the cover ----

void QVMCMainWindowController::setMaskView(bool on) {
    // Calls do not nest: a second request to cover does nothing, and a single request to uncover
    // removes the cover however often it was asked for.
    if (on) {
        if (_maskView) return;
        // The cover is laid over the whole host window where there is one, so its toolbar is
        // blocked as well as the editor.
        QWidget* host = window() ? window() : _rootView.data();
        if (!host) return;
        _maskView = new QVMCCoverView(host);
        _maskView->setGeometry(host->rect());
        _maskView->show();
        _maskView->raise();
        return;
    }
    // Deleting the widget also turns _maskView null, which isMaskViewExist reads. With no cover up
    // this does nothing.
    delete _maskView.data();
}

bool QVMCMainWindowController::isMaskViewExist() const {
    return !_maskView.isNull();
}

// ---- modes and zoom ----

void QVMCMainWindowController::detailedBtnClick() {
    // The detailed view enlarges one area, so it cannot open on a sheet that has none.
    if (!_paperView || _paperView->areas().empty() || _bOpenDetailed) return;
    _boxForSingle->show();
    _boxForMulti->hide();
    // The pending cut is finished while every part is still in overview mode, before the flags and
    // the scale change.
    _paperView->doImageCrop(QPointF(0, 0), false, false);
    _paperView->set_bOpenDetailed(true);
    _scroller->set_bOpenDetailed(true);
    // Here the bar scrolls the enlarged sheet, so the view has to follow the knob during the drag.
    // allCropBtnClick turns this off again.
    _scroller->setTracking(true);
    _scrollForPaperView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _sldSlider->setEnabled(true);
    selectToolBtnClick(false);
    _bOpenDetailed = true;
    _cropThumbView->set_bOpenDetailed(true);
    // Undo steps do not carry over from one mode to the other; both switches start with an empty
    // history.
    _paperView->clearUnDoReDoData();
    _paperView->_fDetailedScale = 0;
    showDetailedView();
    updateUndoBtn(_paperView->unDoArrCount());
    _paperView->updateAddDelBtnStatus();
}

void QVMCMainWindowController::allCropBtnClick() {
    if (!_paperView || _paperView->areas().empty() || !_bOpenDetailed) return;
    _boxForMulti->show();
    _boxForSingle->hide();
    _paperView->doImageCrop(QPointF(0, 0), false, false);
    _paperView->set_bOpenDetailed(false);
    _scroller->set_bOpenDetailed(false);
    _scroller->setTracking(false);
    _sldSlider->setEnabled(false);
    button("zoomIn")->setEnabled(false);
    button("zoomOut")->setEnabled(false);
    // This must be cleared before layoutPaperPane, which returns at once in the detailed view and
    // would leave the enlarged geometry in place.
    _bOpenDetailed = false;
    _cropThumbView->set_bOpenDetailed(false);
    _scrollForPaperView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _paperView->_fDetailedScale = 0;
    layoutPaperPane();
    _paperView->updateCropScale();
    _paperView->clearUnDoReDoData();
    _paperView->update();
    updateUndoBtn(_paperView->unDoArrCount());
    _paperView->updateAddDelBtnStatus();
}

void QVMCMainWindowController::showDetailedView() {
    if (!_plistHandler) return;
    // The current index is written to the plist first, so that leaving the sheet and coming back
    // finds the same area.
    _plistHandler->setPlistConfig(_plistHandler->_nCurrentCropIndex, QLatin1String(kSelectedIndex));
    const QSize k = _scrollForPaperView->viewport()->size();
    _paperView->_contentSize = k;
    _paperView->setCropPoint(_paperView->getCropFourPoint());
    _paperView->upDateScale();
    // The scale is read only after upDateScale, because a reset sets it to 0 before this method
    // runs.
    const double ds = _paperView->_fDetailedScale;
    // The frame is the scaled image plus one and a half viewports, so areas near the image's edge
    // can still be brought to the middle. A 2000 by 3000 image at scale 0.5 in an 800 by 600
    // viewport gives 2200 by 2400.
    const QSize frame(int(1.5 * k.width() + _orginImageSize.width() * ds),
                      int(1.5 * k.height() + _orginImageSize.height() * ds));
    _pageStrip->resize(frame);
    _paperView->setGeometry(QRect(QPoint(0, 0), frame));
    _paperView->updateScaleAndCropAreaByWindowResized();
    _paperView->updateCropScale();
    // Scroll so that the area lies in the middle.
    const FourPoints p = _paperView->getCropFourPoint();
    // The sums of opposite corners are twice the area's centre, so fx and fy are the scaled
    // distances between that centre and the image's centre. With a 2200 wide frame, an 800 wide
    // viewport, scale 0.5, image width 2000 and a centre at 600, fx is 200 and x is 700 - 200 =
    // 500.
    const double W = _orginImageSize.width(), H = _orginImageSize.height();
    const double fx = ds * (W - (p.bottomLeftX + p.upperRightX)) / 2;
    const double fy = ds * ((p.bottomLeftY + p.upperRightY) - H) / 2;
    const double x = (frame.width() - k.width()) / 2.0 - fx;
    const double yUp = (frame.height() - k.height()) / 2.0 - fy;
    // The range has to be set before the value below, because setValue cuts its argument to the
    // range in force.
    _scroller->setRange(0, std::max(0, frame.height() - k.height()));
    _scroller->setPageStep(k.height());
    _scroller->setSingleStep(20);
    _scrollForPaperView->horizontalScrollBar()->setValue(int(x));
    // yUp is counted from the bottom, so it is turned round for the bar, which counts from the
    // top. With a 2400 high frame, a 600 high viewport, scale 0.5, image height 3000 and a centre
    // at 1000, yUp is 1150 and the bar goes to 650.
    _scroller->setValue(int(frame.height() - k.height() - yUp));
    setSlider(p);
    _paperView->update();
}

void QVMCMainWindowController::showDetailedViewByReset() {
    // Clears the zoom left from the area shown before, so that showDetailedView does not carry it
    // over to the next one.
    _paperView->_fDetailedScale = 0;
    showDetailedView();
}

void QVMCMainWindowController::setSlider(const FourPoints&) {
    const QSize k = _scrollForPaperView->viewport()->size();
    if (_orginImageSize.isEmpty()) return;
    // A slider holds whole numbers, so scales are stored times 10000. The range runs from the
    // scale at which the whole image fits up to five times that. A 2000 by 3000 image in an 800 by
    // 600 viewport fits at 0.2, which gives 2000 to 10000.
    const double fit = std::min(k.width() / _orginImageSize.width(), k.height() / _orginImageSize.height());
    _sldSlider->setRange(int(fit * 10000), int(5 * fit * 10000));
    _sldSlider->setValue(int(_paperView->_fDetailedScale * 10000));
    updateScaleBtnStatus();
}

void QVMCMainWindowController::changeScaleClick(int tag) {
    // Tag 1 zooms out, 2 zooms in, and 0 takes the slider where the user left it. The buttons move
    // in eighths of the range: from 2000 to 10000 a step is 1000, so rate 3 sets 5000 and the
    // scale becomes 0.5.
    const double minimum = _sldSlider->minimum(), maximum = _sldSlider->maximum();
    const double step = (maximum - minimum) * 0.125;
    if (tag == 1 || tag == 2) {
        if (tag == 1) {
            if (_iZoomRate <= 0) return;
            --_iZoomRate;
        } else {
            if (_iZoomRate >= 8) return;
            ++_iZoomRate;
        }
        _sldSlider->setValue(int(minimum + _iZoomRate * step));
    }
    _paperView->_fDetailedScale = float(_sldSlider->value() / 10000.0);
    showDetailedView();
}

void QVMCMainWindowController::selectToolBtnClick(bool hand) {
    _paperView->_bUseHandTool = hand;
    button("selectTool")->setChecked(!hand);
    button("handTool")->setChecked(hand);
}

void QVMCMainWindowController::updateScrollWheelLocation(QPointF offset) {
    // The visible part moves by the drag; y is up in the view, down in the scroll bar.
    QScrollBar* h = _scrollForPaperView->horizontalScrollBar();
    h->setValue(h->value() + int(offset.x()));
    _scroller->setValue(_scroller->value() - int(offset.y()));
}

void QVMCMainWindowController::updateScaleBtnStatus() {
    // The rate runs from 0 to 8, the same limits that changeScaleClick enforces. Outside the
    // detailed view both buttons stay off.
    button("zoomIn")->setEnabled(_bOpenDetailed && _iZoomRate < 8);
    button("zoomOut")->setEnabled(_bOpenDetailed && _iZoomRate > 0);
}

// ---- area commands ----

void QVMCMainWindowController::left90BtnClick() {
    _paperView->rotateCurrentCropArea(float(-M_PI / 2), true);
}
void QVMCMainWindowController::right90BtnClick() {
    _paperView->rotateCurrentCropArea(float(M_PI / 2), true);
}
void QVMCMainWindowController::halfLeftBtnClick() {
    // Half a degree in radians, about 0.0087.
    _paperView->rotateCurrentCropArea(float(0.5 * M_PI / 180), false);
}
void QVMCMainWindowController::halfRightBtnClick() {
    _paperView->rotateCurrentCropArea(float(-0.5 * M_PI / 180), false);
}

void QVMCMainWindowController::deleteBtnClick() {
    _paperView->deleteMoveRect();
}

void QVMCMainWindowController::upCropBtnClick(bool fromUser) {
    moveCurrentCrop(false, fromUser);
}

void QVMCMainWindowController::downCropBtnClick(bool fromUser) {
    moveCurrentCrop(true, fromUser);
}

// Exchanges the current area with the next one the list shows before it or after it (`later`); a
// move the user asked for is kept for undo.
void QVMCMainWindowController::moveCurrentCrop(bool later, bool fromUser) {
    if (!_plistHandler || _paperView->areas().empty()) return;
    const int i = _plistHandler->_nCurrentCropIndex;
    // The search starts at the neighbour and goes on in the direction of the move. A negative
    // result means there is nothing to exchange with on that side.
    const int j = _plistHandler->filterCropIndex(later ? i + 1 : i - 1, later);
    if (j < 0) return;
    // The history entry is added before the exchange and holds both indexes, with action 2 for a
    // later move and 1 for an earlier one. A call with fromUser false makes the same exchange
    // without adding a step.
    if (fromUser) {
        HistoryEntry e;
        e.exchange = true, e.start = i, e.end = j, e.action = later ? 2 : 1;
        _paperView->addUnDoReDoData(true, false, &e, true);
        updateUndoBtn(_paperView->unDoArrCount());
    }
    // The plist records and the paper view's areas must be exchanged together, or an index would
    // name different areas in the two. The selection then follows the moved area to its new index.
    _plistHandler->exchangeCropIndex(i, j);
    _paperView->exchangeCropIndex(i, j);
    _paperView->resetCropAreaInPaperView(j);
    _plistHandler->setPlistConfig(j, QLatin1String(kSelectedIndex));
    loadThumbView();
    _cropThumbView->gotoNextCrop(0);
    _paperView->update();
}

void QVMCMainWindowController::unDo() {
    _paperView->unDo();
    // The history has changed in length, so the button states are worked out again and the
    // thumbnails redrawn.
    updateUndoBtn(_paperView->unDoArrCount());
    _cropThumbView->updateCropBtnStatus();
    loadThumbView();
}

void QVMCMainWindowController::reDo() {
    _paperView->reDo();
    updateUndoBtn(_paperView->unDoArrCount());
    _cropThumbView->updateCropBtnStatus();
    loadThumbView();
}

void QVMCMainWindowController::updateUndoBtn(int count) {
    QVLOG_DEBUG("iCount is %d", count);
    // The button in the pane and the toolbar entry are kept in step. Either may be absent when
    // this runs.
    if (QPushButton* b = button("undo")) b->setEnabled(count > 0);
    if (_toolbar)
        for (QAction* a : _toolbar->actions())
            if (a->objectName() == QLatin1String("qvmc toolbar item undo")) a->setEnabled(count > 0);
}

void QVMCMainWindowController::updateUpDownBtnStatus(bool flag) {
    // True lets the thumbnail view work out both states from the selection, while false simply
    // turns both buttons off.
    if (flag) {
        _cropThumbView->updateCropBtnStatus();
        return;
    }
    button("upCrop")->setEnabled(false);
    button("downCrop")->setEnabled(false);
}

void QVMCMainWindowController::setThumbSelectEnable(bool flag) {
    _cropThumbView->set_bSelectEnable(flag);
    _cropThumbView->update();
}

void QVMCMainWindowController::setcurrentCropIndex(int index) {
    if (!_plistHandler) return;
    _plistHandler->setPlistConfig(index, QLatin1String(kSelectedIndex));
    _cropThumbView->set_nCurrentPage(_nCurrentPage);
    _cropThumbView->gotoNextCrop(0);
}

void QVMCMainWindowController::scrollThumbView(int deltaY) {
    QScrollBar* bar = _scrollForThumb->verticalScrollBar();
    // A wheel notch is 120 units. With a step of 20 and 3 lines per notch, 120 moves the list by
    // 60 pixels. Multiplying before dividing keeps the finer deltas of touchpads from being
    // rounded away.
    bar->setValue(bar->value() - deltaY * bar->singleStep() * QApplication::wheelScrollLines() / 120);
}

void QVMCMainWindowController::loadThumbView() {
    _cropThumbView->update();
    _cropThumbView->updateCropBtnStatus();
}

void QVMCMainWindowController::selectCropAreaAtThumbView(int index, int, bool responder) {
    // Drops an enlargement still waiting for an earlier selection, which would otherwise come up
    // after this one.
    _detailDelay.stop();
    _paperView->resetCropAreaInPaperView(index);
    if (_plistHandler) _plistHandler->setPlistConfig(index, QLatin1String(kSelectedIndex));
    if (!_bOpenDetailed) return;
    // A selection marked as responder is enlarged at once. Otherwise it waits 500 ms, so that
    // stepping through the list does not redraw the sheet for each area passed.
    if (responder)
        showDetailedViewByReset();
    else
        _detailDelay.start(500);
}

void QVMCMainWindowController::doImageCrop(QPointF point, bool check, bool undo) {
    if (_paperView) _paperView->doImageCrop(point, check, undo);
}

void QVMCMainWindowController::cancelAction() {
    if (_paperView) _paperView->cancelAction();
}

bool QVMCMainWindowController::checkNowCropIsUpdating() const {
    return _paperView && _paperView->checkNowCropIsUpdating();
}

// ---- finishing ----

void QVMCMainWindowController::updateFinishBtnTitle() {
    // The title tells whether finishing ends the job or leads on to finger removal, which is what
    // the checkbox decides in doCropAction.
    if (QPushButton* b = button("finish"))
        b->setText(
            mcText(_chkDelFinger && _chkDelFinger->isChecked() ? "BUTTON_NEXT_TITLE" : "BUTTON_SAVE_TITLE"));
}

QString QVMCMainWindowController::helpPagePath() {
    const QString page = mcText("QVCROP_HELP");
    if (page.isEmpty()) return QString();
    return QString::fromStdString(qv::paths::resourceDir("PieceCutter/Resources")) + u'/' +
           (isArabicInterface() ? QStringLiteral("ar") : QStringLiteral("en")) + QStringLiteral(".lproj/") +
           page;
}

int QVMCMainWindowController::showHelp() {
    const QString path = helpPagePath();
    // The code says why the help did not open: -50 for no page name, -43 for a missing file and -1
    // when no application could open it. It is 0 on success.
    int code = 0;
    std::string error;
    if (path.isEmpty())
        code = -50;
    else if (!QFileInfo(path).isFile())
        code = -43;
    else if (!qv::workspace::openWithDefaultApplications({path.toStdString()}, &error))
        code = -1;
    if (code != 0) QVLOG_ERROR("Show Help Fail:%d %s", code, error.c_str());
    return code;
}

void QVMCMainWindowController::delFingerClick() {
    updateFinishBtnTitle();
}

void QVMCMainWindowController::getPointFromDict(const QVariantMap& rect, FourPoints* p) {
    if (!p) return;
    // One marked coordinate is enough for an empty rectangle, because the cut is skipped as soon
    // as any of the eight is unset.
    if (rect.isEmpty()) {
        p->upperLeftX = kUnset;
        return;
    }
    auto v = [&rect](const char* key) {
        const QVariant value = rect.value(QLatin1String(key));
        // A missing or non-numeric entry becomes kUnset and not 0, since 0 is a real coordinate.
        return plist::variantIsNumber(value) ? value.toDouble() : kUnset;
    };
    p->upperLeftX = v("left upperX"), p->upperLeftY = v("left upperY");
    p->bottomLeftX = v("left bottomX"), p->bottomLeftY = v("left bottomY");
    p->bottomRightX = v("right bottomX"), p->bottomRightY = v("right bottomY");
    p->upperRightX = v("right upperX"), p->upperRightY = v("right upperY");
}

// Cuts one record and stores the new file paths in the handler's list in memory; writing to disk
// is left to savePlist. Returns 0 on success or an error code. A record with an unset corner is
// skipped and also returns 0, so it does not stop the other records.
int32_t QVMCMainWindowController::doImageCropByPlist(QVMCCropPlist* handler, int index) {
    if (!handler || !_pQVImageCrop) return kCropErrParam;
    const QString original = handler->getOrgImagePath();
    if (original.isEmpty() || !QFileInfo::exists(original)) return kCropErrParam;
    QVariantList list = handler->getCropInfo();
    if (index < 0 || index >= list.size()) return kCropErrParam;
    QVariantMap item = list.at(index).toMap();
    FourPoints p;
    getPointFromDict(item.value(QStringLiteral("Rect")).toMap(), &p);
    for (double v : {p.upperLeftX, p.upperLeftY, p.bottomLeftX, p.bottomLeftY, p.bottomRightX, p.bottomRightY,
                     p.upperRightX, p.upperRightY})
        if (v == kUnset) {
            QVLOG_INFO("one point crop failed");
            return 0;
        }
    // The files of the record's earlier cut go once the saved plist no longer names them.
    if (statusOf(item) != 0) {
        // A handler that is not in the list gives an index equal to the list's size, which the
        // check below turns away.
        const size_t page = size_t(std::find(_arrPlistHandleres.begin(), _arrPlistHandleres.end(), handler) -
                                   _arrPlistHandleres.begin());
        if (page < _supersededFiles.size()) _supersededFiles[page] << filesOf(item);
    }
    const int32_t device =
        int32_t(handler->getDictValue(QStringLiteral("Device Type"), QMetaType::LongLong, 0).toLongLong());
    SheetImage sheet;
    if (const int32_t err = createSheetImage(original, {}, {}, {}, device, uint8_t(_nCropMode), p.upperLeftX,
                                             p.upperLeftY, p.upperRightX, p.upperRightY, p.bottomLeftX,
                                             p.bottomLeftY, p.bottomRightX, p.bottomRightY, &sheet))
        return err;
    if (const int32_t err = _pQVImageCrop->DoImageCropProcessSingle(&sheet)) return err;
    // The old paths go before the new ones are added. A cut need not produce all three files, and
    // a leftover path would name a file from the earlier cut.
    item.remove(QStringLiteral("Crop Image Path"));
    item.remove(QStringLiteral("Preview Image Path"));
    item.remove(QStringLiteral("Card Mode Image Path"));
    if (!item.contains(QStringLiteral("Original Image Path")))
        item.insert(QStringLiteral("Original Image Path"), original);
    if (!sheet.cropImage.isEmpty()) item.insert(QStringLiteral("Crop Image Path"), sheet.cropImage);
    if (!sheet.previewImage.isEmpty()) item.insert(QStringLiteral("Preview Image Path"), sheet.previewImage);
    if (!sheet.cardModeImage.isEmpty())
        item.insert(QStringLiteral("Card Mode Image Path"), sheet.cardModeImage);
    item.insert(QStringLiteral("Has Nomiro Big Page"), sheet.hasNomiroBigPage != 0);
    item.insert(QStringLiteral("Paper Result Size"), qint64(int32_t(sheet.paperResultSize)));
    item.insert(QStringLiteral("DPI"), qint64(_pQVImageCrop->_nResolution));
    if (!_pQVImageCrop->_rawImagePath.isEmpty())
        item.insert(QStringLiteral("Raw Image Path"), _pQVImageCrop->_rawImagePath);
    // getCropInfo's list is changed locally, so it has to be handed back for the handler to see
    // the new record.
    list[index] = item;
    handler->setPlistConfig(list, QLatin1String(kCropInfo));
    return 0;
}

// Prepares a whole sheet for saving: it drops the deleted records, strips the editing status from
// the rest and cuts those whose file is missing. The first error stops it, and records handled up
// to then stay changed in memory.
int32_t QVMCMainWindowController::doImageCropByPlist(QVMCCropPlist* handler) {
    handler->setPlistConfig(handler->getFrontUsedCropCount(), QLatin1String(kSelectedIndex));
    handler->setPlistConfig(handler->_bEditConfirm, QStringLiteral("Edited Confirm"));
    const size_t page = size_t(std::find(_arrPlistHandleres.begin(), _arrPlistHandleres.end(), handler) -
                               _arrPlistHandleres.begin());
    QVariantList list = handler->getCropInfo();
    // Going from the back, a removal does not shift the indexes of records still to be visited.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        QVariantMap item = list.at(i).toMap();
        const int32_t status = statusOf(item);
        item.remove(QStringLiteral("Crop Info Status"));
        if (status == kCropDeleted) {
            // With finger removal selected, the files of deleted records are not put forward for
            // deletion.
            if (!_chkDelFinger->isChecked() && page < _supersededFiles.size())
                _supersededFiles[page] << filesOf(item);
            list.removeAt(i);
            handler->setPlistConfig(list, QLatin1String(kCropInfo));
            continue;
        }
        list[i] = item;
        // The list is handed back before the cut, because the single-record cut reads it from the
        // handler and must find the same record at index i.
        handler->setPlistConfig(list, QLatin1String(kCropInfo));
        const QString cut = item.value(QStringLiteral("Crop Image Path")).toString();
        // A record whose cut file is already on disk is kept as it is, so finishing only does the
        // work that is still open.
        if (cut.isEmpty() || !QFileInfo::exists(cut)) {
            if (const int32_t err = doImageCropByPlist(handler, i)) return err;
            // The cut has stored new paths in the handler's list. Going on with the old copy would
            // overwrite them at the next record.
            list = handler->getCropInfo();
        }
    }
    return 0;
}

// Empty when no work folder is known. deleteTmpFiles must stop on that, or its folder names would
// be taken from the root of the file system.
QString QVMCMainWindowController::getPrefsTempPath() const {
    return _pQVImageCrop && !_pQVImageCrop->_workingFolder.isEmpty()
               ? _pQVImageCrop->_workingFolder + QStringLiteral("/TemporaryItems")
               : QString();
}

void QVMCMainWindowController::deleteBackUpPlist() {
    for (QVMCCropPlist* h : _arrPlistHandleres)
        deleteFileAtPath(h->getPlistPath() + QStringLiteral(".bak"));
}

void QVMCMainWindowController::deleteTmpFiles() {
    const QString temp = getPrefsTempPath();
    if (temp.isEmpty()) return;
    // Kept: what the sheets name in memory and on disk (a sheet after a failed one keeps its file).
    QSet<QString> crops, previews, cards;
    auto keep = [&](const QVariantList& records) {
        for (const QVariant& v : records) {
            const QVariantMap item = v.toMap();
            crops << item.value(QStringLiteral("Crop Image Path")).toString();
            previews << item.value(QStringLiteral("Preview Image Path")).toString();
            cards << item.value(QStringLiteral("Card Mode Image Path")).toString();
        }
    };
    for (QVMCCropPlist* h : _arrPlistHandleres) {
        keep(h->getCropInfo());
        // The plist is also read back from disk, because a sheet that was not saved may name other
        // files there than in memory.
        keep(plist::readPlist(h->getPlistPath()).toMap().value(QLatin1String(kCropInfo)).toList());
    }
    const std::pair<QString, const QSet<QString>*> folders[] = {
        {temp + QStringLiteral("/ResultFiles"), &crops},
        {temp + QStringLiteral("/CardModeFiles"), &cards},
        {temp + QStringLiteral("/IMFRFiles"), &previews}};
    for (const auto& [folder, keep] : folders) {
        const QDir dir(folder);
        if (!dir.exists()) continue;
        for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::System))
            if (!keep->contains(entry.absoluteFilePath())) deleteFileAtPath(entry.absoluteFilePath());
    }
}

void QVMCMainWindowController::copyCropInfoToBookInfo() {
    // The numbering runs on across sheets: with 3 records on the first sheet and 2 on the second
    // they get 1 to 3 and then 4 and 5. It is done after the deleted records are gone, so there
    // are no gaps.
    qint64 counter = 1;
    for (QVMCCropPlist* h : _arrPlistHandleres) {
        QVariantList list = h->getCropInfo();
        for (QVariant& v : list) {
            QVariantMap item = v.toMap();
            item.insert(QStringLiteral("Image Index"), counter++);
            v = item;
        }
        h->setPlistConfig(list, QLatin1String(kCropInfo));
        h->setPlistConfig(list, QStringLiteral("Book Image Info"));
        h->savePlist();
    }
}

void QVMCMainWindowController::doCropAction() {
    if (!_plistHandler) return;
    // The current sheet's edit flag is still only in the paper view; selectPaper has put aside
    // those of the sheets left earlier.
    _plistHandler->_bEditConfirm = _paperView->_nModified != 0;
    bool edited = false;
    for (QVMCCropPlist* h : _arrPlistHandleres)
        edited = edited || h->_bEditConfirm;
    setMaskView(true);
    // The null label leaves the dialog without a cancel button, so the user cannot stop the work
    // between two sheets.
    QProgressDialog progress(mcText("PROGRESS_INFO"), QString(), 0, pageCount(), window());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    if (_paperView->checkNowCropIsUpdating()) {
        _paperView->doImageCrop(QPointF(0, 0), false, true);
        if (QVMCCropArea* a = _paperView->currentArea()) a->_isUpdating = false;
    }
    int32_t rtnCode = 0;
    // Sheets are cut and saved one after another. The first failure ends the loop with code 4:
    // sheets before it stay saved, and those after it keep the plist they had on disk.
    for (size_t i = 0; i < _arrPlistHandleres.size(); ++i) {
        QVMCCropPlist* h = _arrPlistHandleres[i];
        if (doImageCropByPlist(h) != 0) {
            rtnCode = 4;
            break;
        }
        if (h->savePlist() != 1) {
            rtnCode = 4;
            break;
        }
        // Only now that the saved plist no longer names them do the replaced files go.
        QSet<QString> named;
        // A replaced file may be named again by a record of the saved list, so every name in use
        // is collected before deleting.
        for (const QVariant& v : h->getCropInfo())
            for (const QString& f : filesOf(v.toMap()))
                named << f;
        // A file the plist named outside its scan's work folder is never deleted.
        const QString workFolder = qvh::scanWorkFolderOf(h->getPlistPath());
        for (const QString& f : _supersededFiles[i]) {
            if (named.contains(f)) continue;
            if (qvh::isPathInsideFolder(f, workFolder))
                deleteFileAtPath(f);
            else
                QVLOG_WARN("kept a replaced crop file outside the scan's work folder: %s", qUtf8Printable(f));
        }
        _supersededFiles[i].clear();
        progress.setValue(int(i) + 1);
    }
    Defaults prefs(hostDomain());
    // The backup must be taken before the new choice is stored, or both preferences would hold the
    // same value.
    prefs.setValue(QLatin1String(kDelFingerBak), prefs.integerValue(QLatin1String(kDelFinger), 0));
    if (jobScanMode() != 1) prefs.setValue(QLatin1String(kDelFinger), _chkDelFinger->isChecked() ? 1 : 0);
    int32_t modified = edited ? 1 : 0;
    // When finger removal follows, the records are numbered and stored for it, and the backups and
    // temporary files stay. In every other case, a failure included, they are cleaned up.
    if (rtnCode == 0 && _chkDelFinger->isChecked()) {
        copyCropInfoToBookInfo();
        modified = 3;
    } else {
        deleteBackUpPlist();
        deleteTmpFiles();
    }
    progress.reset();
    setMaskView(false);
    // Posted last, after the files and preferences are written and the cover is gone.
    postBundleReturn(rtnCode, modified);
}

} // namespace qv::multicrop
