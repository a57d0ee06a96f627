/*
 * Builds the editor's main window: a page list beside a zoomable canvas, a save button below, a
 * toolbar and menus, with the window's frame kept between runs. Toolbar clicks go straight to the
 * page list or the canvas, and these report back through callbacks assigned in setUpToolbar, which
 * switch the toolbar segments on and off. Menu commands for the content go through a shared
 * command router that starts at the page list's table. Closing and quitting both end in
 * requestTermination, so the window ignores the close event itself. The constructor creates the
 * page list and the canvas first, because the toolbar and menu wiring uses them.
 */
#include "JpegEditor.h"

#include "QVHExchangeData/AEHelper.h"
#include "qv/defaults/Defaults.h"
#include "qv/strings/LocalizedString.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDataStream>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

namespace qv::jpegeditor {

namespace {

// True, the registered default, asks for the default size centred on the screen. A stored false
// means that the frame under the second key is to be restored.
constexpr char kIsSetDefaultFrame[] = "isSetMainWindowDefaultFrame";
constexpr char kFrameKey[] = "mainWindowFrameKey";

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// The toolbar's pictures, drawn so that they look the same on every desktop theme.
QIcon drawnIcon(const QString& kind) {
    // The shapes use coordinates on this 20 by 20 grid, the same size that SegmentedControl sets
    // for its icons. A kind that matches no branch gives a fully transparent icon. The ink is read
    // from the palette when the icon is drawn, so an existing icon keeps its colour if the palette
    // changes later.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (kind == QLatin1String("previousPage")) {
        p.drawPolyline(QPolygonF({QPointF(13, 4), QPointF(6, 10), QPointF(13, 16)}));
    } else if (kind == QLatin1String("nextPage")) {
        p.drawPolyline(QPolygonF({QPointF(7, 4), QPointF(14, 10), QPointF(7, 16)}));
    } else if (kind == QLatin1String("zoomIn") || kind == QLatin1String("zoomOut")) {
        p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
        p.drawLine(QPointF(12.5, 12.5), QPointF(17, 17));
        // Both magnifiers get the horizontal stroke, a minus; zoomIn adds the vertical one to make
        // it a plus.
        p.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
        if (kind == QLatin1String("zoomIn")) p.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
    } else if (kind == QLatin1String("delete")) {
        p.drawRect(QRectF(5.5, 6, 9, 11));
        p.drawLine(QPointF(3.5, 5), QPointF(16.5, 5));
        p.drawLine(QPointF(8, 3), QPointF(12, 3));
    }
    return QIcon(pixmap);
}

// Writes the rectangle with QDataStream's default settings. unarchivedFrame reads it the same way,
// so the two must change together or stored frames stop loading.
QByteArray archivedFrame(const QRect& frame) {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << frame;
    return data;
}

// Gives no frame for a value that is not a byte array, for data that ends too early and for a
// rectangle without positive width and height. The caller then falls back to the default frame, so
// a damaged setting cannot produce an unusable window.
std::optional<QRect> unarchivedFrame(const QVariant& value) {
    if (value.typeId() != QMetaType::QByteArray) return std::nullopt;
    QByteArray data = value.toByteArray();
    QDataStream in(&data, QIODevice::ReadOnly);
    QRect frame;
    in >> frame;
    if (in.status() != QDataStream::Ok || !frame.isValid()) return std::nullopt;
    return frame;
}

} // namespace

// ---- segmented control ----

SegmentedControl::SegmentedControl(int segments, std::function<void(int)> action, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < segments; ++i) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(false);
        button->setIconSize({20, 20});
        button->setFixedSize(34, 26);
        // The callback and the index are captured by copy: each button keeps its own number, and
        // both outlive the constructor's parameters and loop variable.
        connect(button, &QToolButton::clicked, this, [action, i] { action(i); });
        layout->addWidget(button);
        buttons_ << button;
    }
}

// Segments count from 0, and the index must belong to an existing one, because at() has no
// fallback value.
void SegmentedControl::setEnabled(bool enabled, int forSegment) {
    buttons_.at(forSegment)->setEnabled(enabled);
}

bool SegmentedControl::isEnabled(int forSegment) const {
    return buttons_.at(forSegment)->isEnabled();
}

// ---- canvas ----

CanvasViewController::CanvasViewController(QWidget* parent) : QWidget(parent) {
    scrollView_ = new QScrollArea(this);
    // The preview sets its own size in updateViewFrame. A resizable widget would be stretched to
    // the viewport instead and could not be scrolled.
    scrollView_->setWidgetResizable(false);
    scrollView_->setAlignment(Qt::AlignCenter);
    scrollView_->setFrameShape(QFrame::NoFrame);
    // Both bars start hidden. The preview later changes these policies itself and also reads them
    // back to tell whether the picture can be dragged.
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette p = scrollView_->palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    scrollView_->setPalette(p);
    scrollView_->setBackgroundRole(QPalette::Window);
    // The viewport covers the area's inside, so it has to fill itself with the grey as well.
    scrollView_->viewport()->setAutoFillBackground(true);
    scrollView_->viewport()->setPalette(p);
    preview_ = new QVHImagePreviewView;
    preview_->setScrollView(scrollView_);
    scrollView_->setWidget(preview_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollView_);
}

void CanvasViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the view's size and the scroll bars follow the window. The zoom rates stay as they were
    // computed when the image was set, so enlarging the window does not refit the picture.
    preview_->updateViewFrame();
}

// The order matters: initImage computes the zoom rates from the new image and the scroll area, and
// updateViewFrame then sizes the view with them. An unreadable file returns before anything is
// touched, so the zoom buttons keep their state too.
void CanvasViewController::setImageView(const QString& imagePath) {
    QImage image(imagePath);
    if (image.isNull()) return; // the previous page stays
    preview_->setScrollView(scrollView_);
    preview_->setImage(std::move(image));
    preview_->initImage();
    preview_->updateViewFrame();
    // initImage has just set step 5 of 1 to 9, so neither limit is reached and both zoom buttons
    // become usable.
    if (setZoomImageViewBtnEnable) setZoomImageViewBtnEnable(false, false);
}

// The preview does not check the range itself, so the limit is kept here. From step 8 the zoom
// goes to 9 and the callback gets (true, false), which disables zooming in; at 9 the call does
// nothing.
void CanvasViewController::zoomInImage() {
    if (preview_->currentRateIndex() > 8) return;
    preview_->zoomInImage();
    if (setZoomImageViewBtnEnable)
        setZoomImageViewBtnEnable(preview_->currentRateIndex() == 9, preview_->currentRateIndex() == 1);
}

// The mirror case: from step 2 the zoom goes to 1 and the callback gets (false, true); at 1 the
// call does nothing.
void CanvasViewController::zoomOutImage() {
    if (preview_->currentRateIndex() < 2) return;
    preview_->zoomOutImage();
    if (setZoomImageViewBtnEnable)
        setZoomImageViewBtnEnable(preview_->currentRateIndex() == 9, preview_->currentRateIndex() == 1);
}

// ---- main window ----

MainWindowController::MainWindowController(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("JpegCollectionEditorWindow"));
    // saveWindowFrame compares the window with this minimum before it stores a frame.
    setMinimumSize(480, 360);
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The page list keeps its width; the canvas takes the rest.
    auto* split = new QWidget(central);
    auto* row = new QHBoxLayout(split);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ = new SidebarViewController(split);
    canvas_ = new CanvasViewController(split);
    row->addWidget(sidebar_);
    auto* divider = new QFrame(split);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedWidth(1);
    row->addWidget(divider);
    row->addWidget(canvas_, 1);
    column->addWidget(split, 1);
    auto* bottom = new QWidget(central);
    bottom->setFixedHeight(bottomViewHeight);
    auto* bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->addStretch(1);
    saveButton_ = new QPushButton(text("IDS_TITLE_SAVE_BUTTON"), bottom);
    saveButton_->setEnabled(false);
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveContentAction(); });
    bar->addWidget(saveButton_);
    column->addWidget(bottom);
    setCentralWidget(central);
    setUpToolbar();
    setUpMenus();
    setUpMainWindowFrameByDefault();
}

// Creates the three controls before the callbacks below, which dereference them as soon as the
// page list or the canvas reports a change.
void MainWindowController::setUpToolbar() {
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, toolbar);
    delete_ = new SegmentedControl(1, [this](int) { deleteContent(); });
    switchPage_ = new SegmentedControl(2, [this](int s) { swicthPage(s); });
    zoom_ = new SegmentedControl(2, [this](int s) { zoomImageView(s); });

    sidebar_->setWindowTitle = [this](const QString& title) { setWindowTitle(title); };
    // The callbacks report limits, so each flag is negated to get the enabled state. On the first
    // of several pages, for example, first is true and last is false: segment 0 is switched off
    // and segment 1 on.
    sidebar_->setDeletePageBtnEnable = [this](bool onlyOne) { delete_->setEnabled(!onlyOne, 0); };
    sidebar_->setSwitchPageBtnEnable = [this](bool first, bool last) {
        switchPage_->setEnabled(!first, 0);
        switchPage_->setEnabled(!last, 1);
    };
    canvas_->setZoomImageViewBtnEnable = [this](bool largest, bool smallest) {
        zoom_->setEnabled(!largest, 0);
        zoom_->setEnabled(!smallest, 1);
    };
    // Puts a control above its caption. The controls were created without a parent; adding one to
    // the layout makes the box its parent, and the box in turn belongs to the toolbar.
    auto item = [toolbar](QWidget* control, const char* label) {
        auto* box = new QWidget(toolbar);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(8, 2, 8, 2);
        layout->setSpacing(2);
        layout->addWidget(control, 0, Qt::AlignHCenter);
        auto* name = new QLabel(text(label), box);
        name->setAlignment(Qt::AlignHCenter);
        layout->addWidget(name);
        toolbar->addWidget(box);
    };
    item(delete_, "IDS_LABEL_TOOLBAR_ITEM_DELETE");
    // The expanding spacer takes the free width, which pushes zoom and page switching to the far
    // end, away from delete.
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    item(zoom_, "IDS_LABEL_TOOLBAR_ITEM_ZOOM");
    item(switchPage_, "IDS_LABEL_TOOLBAR_ITEM_PAGE");

    // In Arabic the pictures change places; segment 0 still goes to the previous page.
    const bool arabic = Commom::isArabicLanguag();
    switchPage_->segment(0)->setToolTip(text("IDS_TOOLTIP_SEGMENT_PREPAGE"));
    switchPage_->segment(1)->setToolTip(text("IDS_TOOLTIP_SEGMENT_NEXTPAGE"));
    switchPage_->segment(0)->setIcon(drawnIcon(arabic ? "nextPage" : "previousPage"));
    switchPage_->segment(1)->setIcon(drawnIcon(arabic ? "previousPage" : "nextPage"));
    zoom_->segment(0)->setToolTip(text("IDS_TOOLTIP_SEGMENT_ZOOMIN"));
    zoom_->segment(1)->setToolTip(text("IDS_TOOLTIP_SEGMENT_ZOOMOUT"));
    zoom_->segment(0)->setIcon(drawnIcon("zoomIn"));
    zoom_->segment(1)->setIcon(drawnIcon("zoomOut"));
    delete_->segment(0)->setToolTip(text("IDS_TOOLTIP_BUTTON_DELETE"));
    delete_->segment(0)->setIcon(drawnIcon("delete"));
    // Nothing to act on until a content is open.
    delete_->setEnabled(false, 0);
    switchPage_->setEnabled(false, 0);
    switchPage_->setEnabled(false, 1);
    zoom_->setEnabled(false, 0);
    zoom_->setEnabled(false, 1);
}

// Items made with the add helper are validated and sent by the router under the same command name
// and from the same starting view, so an item's enabled state and its effect are decided for the
// same target. Quit and help bypass the router and call their functions directly.
void MainWindowController::setUpMenus() {
    QMenuBar* bar = menuBar();
    auto add = [this](QMenu* menu, const char* label, const QString& command, QKeySequence shortcut) {
        QAction* action = menu->addAction(text(label));
        action->setShortcut(shortcut);
        // The shortcut works whichever of the application's windows is active.
        action->setShortcutContext(Qt::ApplicationShortcut);
        qv::appkit::bindAction(
            action,
            [this, command](QAction* a) {
                return qv::appkit::CommandRouter::shared().validate(command, a, sidebar_->sidebarTableView());
            },
            [this, command] {
                qv::appkit::CommandRouter::shared().send(command, sidebar_->sidebarTableView());
            });
        actions_.insert(command, action);
        return action;
    };
    QMenu* file = bar->addMenu(text("IDS_MENU_FILE"));
    add(file, "IDS_MENU_INSERT", QStringLiteral("insert:"), QKeySequence(Qt::CTRL | Qt::Key_I));
    add(file, "IDS_MENU_SAVE", QStringLiteral("save:"), QKeySequence::Save);
    file->addSeparator();
    QAction* quit = file->addAction(text("IDS_MENU_QUIT"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, [] { requestTermination(); });
    QMenu* edit = bar->addMenu(text("IDS_MENU_EDIT"));
    add(edit, "IDS_MENU_UNDO", QStringLiteral("undo:"), QKeySequence::Undo);
    // Both redo keys, whatever the desktop's key scheme.
    add(edit, "IDS_MENU_REDO", QStringLiteral("redo:"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addSeparator();
    add(edit, "IDS_MENU_COPY", QStringLiteral("copy:"), QKeySequence::Copy);
    add(edit, "IDS_MENU_PASTE", QStringLiteral("paste:"), QKeySequence::Paste);
    add(edit, "IDS_MENU_DELETE", QStringLiteral("delete:"), QKeySequence::Delete);
    QMenu* help = bar->addMenu(text("IDS_MENU_HELP"));
    QAction* helpItem = help->addAction(text("IDS_MENU_HELP_ITEM"));
    connect(helpItem, &QAction::triggered, this, [this] { showHelp(); });
    // Help is entered by hand because it was not made by the add helper; without this line
    // menuAction would not find it.
    actions_.insert(QStringLiteral("help:"), helpItem);
    qv::appkit::installValidation(bar);
}

// Commands are spelled with their colon, such as "save:". An unknown command gives a null pointer;
// quit is not entered, so it cannot be found here.
QAction* MainWindowController::menuAction(const QString& command) const {
    return actions_.value(command);
}

// Restores the stored frame only if the flag was really stored as false and the frame can be
// decoded. Otherwise, as on a first start, the window gets the default size in the middle of the
// primary screen's available area.
void MainWindowController::setUpMainWindowFrameByDefault() {
    qv::Defaults* defaults = qv::Defaults::standard();
    defaults->registerDefaults({{QLatin1String(kIsSetDefaultFrame), true}});
    if (defaults->isStored(QLatin1String(kIsSetDefaultFrame)) &&
        !defaults->boolValue(QLatin1String(kIsSetDefaultFrame), true))
        if (const auto frame = unarchivedFrame(defaults->value(QLatin1String(kFrameKey)))) {
            // setGeometry takes the area without the window decorations, which is what geometry()
            // returned when the frame was saved, so the window does not creep from run to run.
            setGeometry(*frame);
            return;
        }
    resize(defaultWindowWidth, defaultWinodwHeight);
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(defaultWindowWidth / 2, defaultWinodwHeight / 2));
    }
}

// Called by terminateApplication while the window still exists.
void MainWindowController::saveWindowFrame() {
    qv::Defaults* defaults = qv::Defaults::standard();
    if (QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen()) {
        // Full screen keeps the frame stored when it was entered.
        if (isFullScreen()) return;
        const QRect visible = screen->availableGeometry();
        // A frame below the minimum size or larger than the screen's available area is not kept. A
        // window 2000 wide on an area 1920 wide, for example, sets the flag to true, and the next
        // start ignores any frame stored earlier.
        if (minimumWidth() > width() || minimumHeight() > height() || width() > visible.width() ||
            height() > visible.height()) {
            defaults->setValue(QLatin1String(kIsSetDefaultFrame), true);
            return;
        }
    }
    defaults->setValues(
        {{QLatin1String(kIsSetDefaultFrame), false}, {QLatin1String(kFrameKey), archivedFrame(geometry())}});
}

void MainWindowController::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // The cast relies on the event type checked just above. Comparing with the old state
        // limits the store to the moment of entering, and normalGeometry gives the frame from
        // before, which geometry() may no longer do.
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        // Entering full screen stores the frame the window had.
        if (isFullScreen() && !(change->oldState() & Qt::WindowFullScreen))
            qv::Defaults::standard()->setValue(QLatin1String(kFrameKey), archivedFrame(normalGeometry()));
    }
    QMainWindow::changeEvent(event);
}

void MainWindowController::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // exchange returns the previous value, so this block runs on the first show only; showing the
    // window again after hiding it does not repeat the start-up work.
    if (!std::exchange(shown_, true)) {
        activateWindow();
        raise();
        // The keys of the Edit menu and the arrows work on the page list from the start.
        sidebar_->sidebarTableView()->setFocus();
        sidebar_->viewDidAppear();
    }
}

void MainWindowController::closeEvent(QCloseEvent* event) {
    // The window's close is the application's end: the termination decision may refuse it.
    event->ignore();
    requestTermination();
}

void MainWindowController::swicthPage(int segment) {
    if (segment == 0) sidebar_->selectPreviousPage();
    if (segment == 1) sidebar_->selectNextPage();
}

void MainWindowController::zoomImageView(int segment) {
    if (segment == 0) canvas_->zoomInImage();
    if (segment == 1) canvas_->zoomOutImage();
}

// Keeps at least one page: with two rows one is removed, with one row nothing happens. The check
// holds even if the button's state is out of date.
void MainWindowController::deleteContent() {
    if (sidebar_->model()->rowCount() >= 2) sidebar_->removePageEntry();
}

// The result is not needed, because needSaveContent shows its own sheet. Without changed pages it
// shows no question and nothing is saved.
void MainWindowController::saveContentAction() {
    if (sidebar_->collection && sidebar_->sendInfo)
        needSaveContent(sidebar_->collection, sidebar_->sendInfo->tempResultsFolder());
}

// Help is shown by another process: the event goes to the one whose id is set. Without an id, or
// without a descriptor for it, the command does nothing.
void MainWindowController::showHelp() {
    if (!pidForQuvindraDazu) return;
    if (const auto target = AEHelper::targetEventDescriptor(*pidForQuvindraDazu))
        AEHelper::sendShowHelpEvent(*target);
}

} // namespace qv::jpegeditor
