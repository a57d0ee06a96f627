/*
 * Shows the pages held by an OVDataController as thumbnails beside a zoomable view of one page,
 * and runs erasing, undo, redo and saving on them. The pages and their history live in data_; the
 * window keeps the shown row, its decoded image and the zoom state. An action reads the selected
 * rows, calls data_ and then reloadPages(), which rebuilds the list, has showPage() load the image
 * and drawPage() paint it, and ends with updateButtons(). Closing goes through closeEvent(), which
 * asks about unsaved pages unless quitting_ is set.
 */
#include "ArchiveBrowserWindow.h"

#include "RenameSheet.h"
#include "ThumbnailDelegate.h"
#include "qv/appkit/AppKit.h"
#include "qv/appkit/Appearance.h"
#include "qv/archivebrowser/OVResultNames.h"

#include "qv/archivebrowser/OVEngineController.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QScreen>

#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>

#include <cstdio>

namespace qv::archivebrowser {

namespace {

constexpr int kThumbnailPaneWidth = 240;
constexpr char kFrameKey[] = "OVMainWindowFrame";

// Both restoreFrame() and saveFrame() go through here, so they read and write the same settings
// domain.
qv::Defaults viewerDefaults() {
    return qv::Defaults(QLatin1String(kSuitePrefix) + QStringLiteral(".ArchiveBrowser"));
}

QString runFailureText(int32_t code) {
    if (code == kOVErrMemory)
        return QObject::tr("There is not enough memory to erase the background of the page.");
    if (code == kOVErrParam) return QObject::tr("An internal error occurred (code %1).").arg(code);
    // The remaining codes share this text; the pages finished before the failure are kept, not
    // rolled back.
    return QObject::tr("The background of a page could not be erased. The pages done before it keep their "
                       "new background.");
}

} // namespace

// data is kept by reference and must outlive the window. The widgets and actions come first,
// because the calls at the end of the constructor use them.
ArchiveBrowserWindow::ArchiveBrowserWindow(OVDataController& data, QString resultsFolder)
    : data_(data), resultsFolder_(std::move(resultsFolder)) {
    setObjectName(QStringLiteral("ArchiveBrowserWindow"));
    // The Arabic interface is mirrored: the thumbnails stand on the right.
    if (qv::appkit::isArabicOC()) setLayoutDirection(Qt::RightToLeft);
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    thumbnails_ = new QListWidget(central);
    thumbnails_->setObjectName(QStringLiteral("thumbnails"));
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::LeftToRight);
    thumbnails_->setWrapping(true);
    thumbnails_->setResizeMode(QListView::Adjust);
    thumbnails_->setMovement(QListView::Static);
    thumbnails_->setIconSize(QSize(96, 96));
    thumbnails_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    thumbnails_->setFixedWidth(kThumbnailPaneWidth);
    thumbnails_->setSpacing(5);
    delegate_ = new ThumbnailDelegate(thumbnails_);
    thumbnails_->setItemDelegate(delegate_);
    scroller_ = new QScrollArea(central);
    scroller_->setAlignment(Qt::AlignCenter);
    page_ = new QLabel(scroller_);
    page_->setObjectName(QStringLiteral("page"));
    page_->setAlignment(Qt::AlignCenter);
    scroller_->setWidget(page_);
    // Lets the label fill the pane, so a small page is centred by its own alignment; a larger one
    // brings up the scroll bars.
    scroller_->setWidgetResizable(true);
    page_->setCursor(Qt::OpenHandCursor);
    // The label's mouse events pass through eventFilter(), which does the panning.
    page_->installEventFilter(this);
    layout->addWidget(thumbnails_);
    layout->addWidget(scroller_, 1);
    setCentralWidget(central);

    auto* toolbar = addToolBar(tr("Tools"));
    toolbar->setObjectName(QStringLiteral("toolbar"));
    toolbar->setMovable(false);
    execute_ = toolbar->addAction(tr("Execute"), this, &ArchiveBrowserWindow::execute);
    execute_->setObjectName(QStringLiteral("execute"));
    undo_ = toolbar->addAction(tr("Undo"), this, &ArchiveBrowserWindow::undo);
    undo_->setObjectName(QStringLiteral("undo"));
    undo_->setShortcut(QKeySequence::Undo);
    zoomOut_ = toolbar->addAction(tr("Zoom Out"), this, [this] {
        zoom_.zoomOut();
        drawPage();
    });
    zoomOut_->setObjectName(QStringLiteral("zoomOut"));
    zoomIn_ = toolbar->addAction(tr("Zoom In"), this, [this] {
        zoom_.zoomIn();
        drawPage();
    });
    zoomIn_->setObjectName(QStringLiteral("zoomIn"));
    fit_ = toolbar->addAction(tr("Fit to Window"), this, [this] {
        zoom_.fitToSize();
        drawPage();
    });
    fit_->setObjectName(QStringLiteral("fitToSize"));
    redo_ = new QAction(tr("Redo"), this);
    redo_->setObjectName(QStringLiteral("redo"));
    redo_->setShortcut(QKeySequence::Redo);
    connect(redo_, &QAction::triggered, this, &ArchiveBrowserWindow::redo);
    // Redo has no toolbar button; adding the action to the window is what makes its shortcut work.
    addAction(redo_);
    auto* spacer = new QWidget(toolbar);
    // The stretching spacer pushes Save and Quit to the far end of the toolbar.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    saveAndQuit_ = toolbar->addAction(tr("Save and Quit"), this, [this] {
        if (save()) {
            // Set before close(), so closeEvent() accepts without asking. After a failed save the
            // window stays open.
            quitting_ = true;
            close();
        }
    });
    saveAndQuit_->setObjectName(QStringLiteral("saveAndQuit"));

    connect(thumbnails_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> items = thumbnails_->selectedItems();
        // With several rows selected the current one is shown, provided it is itself selected,
        // otherwise the first of the selection. When the selection becomes empty, the page last
        // shown stays.
        if (QListWidgetItem* current = thumbnails_->currentItem(); current && current->isSelected())
            showPage(thumbnails_->row(current));
        else if (!items.isEmpty())
            showPage(thumbnails_->row(items.front()));
        updateButtons();
    });
    // Must come before restoreFrame(), which passes size() on as the fallback for a missing saved
    // frame.
    resize(1000, 700);
    restoreFrame();
    applyAppearance(false);
    reloadPages({0});
}

// A saved 1000x700 frame at (3000, 100) with a single 1920x1080 screen at the origin is not held
// by it, so it keeps its size and moves to (460, 190).
QRect ArchiveBrowserWindow::placeFrame(const QRect& saved, const QList<QRect>& screens,
                                       const QSize& fallback) {
    for (const QRect& screen : screens)
        if (saved.isValid() && screen.contains(saved)) return saved;
    if (screens.isEmpty()) return saved.isValid() ? saved : QRect(QPoint(0, 0), fallback);
    const QRect screen = screens.front();
    // Cut down before centring: a saved 2560x1400 frame becomes 1920x1080 on a screen of that
    // size.
    QRect frame(QPoint(0, 0), (saved.isValid() ? saved.size() : fallback).boundedTo(screen.size()));
    frame.moveCenter(screen.center());
    return frame;
}

void ArchiveBrowserWindow::restoreFrame() {
    const QStringList parts = viewerDefaults().value(QLatin1String(kFrameKey)).toString().split(u' ');
    QRect saved;
    // Any other number of parts, as when nothing is stored yet, leaves the rectangle invalid, and
    // placeFrame() then uses the fallback size.
    if (parts.size() == 4)
        saved = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    QList<QRect> screens;
    // The primary screen goes first because placeFrame() centres a misplaced frame on the first of
    // the list.
    if (QScreen* primary = QGuiApplication::primaryScreen()) screens << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) screens << screen->availableGeometry();
    setGeometry(placeFrame(saved, screens, size()));
}

void ArchiveBrowserWindow::saveFrame() const {
    // geometry() leaves out the window's title bar and border, matching the setGeometry() in
    // restoreFrame(); with frameGeometry() the window would creep at each start.
    const QRect g = geometry();
    viewerDefaults().setValue(
        QLatin1String(kFrameKey),
        QStringLiteral("%1 %2 %3 %4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
}

void ArchiveBrowserWindow::applyAppearance(bool afterThemeChange) {
    const QColor window = palette().color(QPalette::Window);
    // Lightness runs from 0 to 255, so the darker half counts as a dark theme, whatever the theme
    // is called.
    const bool dark = window.lightness() < 128;
    delegate_->setDark(dark);
    // The palette is changed on the list alone; changing the window's own would raise another
    // PaletteChange and lead back here through changeEvent().
    QPalette p = thumbnails_->palette();
    p.setColor(QPalette::Base, ThumbnailDelegate::background(dark, afterThemeChange));
    thumbnails_->setPalette(p);
    thumbnails_->viewport()->update();
}

namespace {

void showNameError(const char* key, const QString& text) {
    qv::appkit::Alert alert;
    alert.key = QLatin1String(key);
    alert.title = qv::strings::localizedString(key);
    alert.message = alert.title;
    alert.informative = text;
    alert.buttons = {QObject::tr("OK")};
    alert.style = 2;
    qv::appkit::AlertPresenter::current().runModal(alert);
}

} // namespace

bool ArchiveBrowserWindow::userWantToSaveAs(QString* newFileName, const QString& origFile) {
    if (origFile.isEmpty() || !newFileName) {
        std::fprintf(stderr, "<%s:(%d)%s> error\n", "ArchiveBrowserWindow.cpp", __LINE__, __func__);
        return false;
    }
    const QFileInfo orig(origFile);
    // Created at the first request and reused; the window is its parent. The default name and the
    // button state are set again for each request.
    if (!rename_) rename_ = new OVRenameResultFileNameWindowController(this);
    rename_->setDefaultResultFileName(orig.fileName());
    rename_->updateNotSaveBtn(saveBtnHide_);
    // "Don't Save" sets quitting_ before quitting, so a closeEvent() that follows does not ask
    // about unsaved pages.
    const auto ask = [this] {
        rename_->beginSheetModal();
        if (rename_->isNotSaveClicked()) {
            quitting_ = true;
            QCoreApplication::quit();
        }
        return rename_->isUserClickedOK();
    };
    if (!ask()) return false;
    for (;;) {
        const QString name = rename_->strFileName();
        const QString extension = rename_->strFileExtension();
        // "page" and "jpg" give "page.jpg"; without an extension no dot is added.
        const QString full = extension.isEmpty() ? name : name + u'.' + extension;
        const QString target = orig.dir().filePath(full);
        switch (checkResultFileName(name, full)) {
        case ResultNameProblem::InvalidCharacter:
            showNameError(
                "IDS_MSG_ERROR_ResultFileNameContainInvalidChar_TITLE",
                tr("A file name cannot contain \"/\" or \":\" or begin with \".\". Enter another name."));
            break;
        case ResultNameProblem::NotCorrect:
            showNameError("IDS_MSG_ERROR_ResultFileNameNotCorrect_TITLE",
                          tr("Enter a name that holds more than spaces."));
            break;
        case ResultNameProblem::TooLong:
            showNameError("IDS_MSG_ERROR_ResultFileNameTooLong_TITLE", tr("Enter a shorter name."));
            break;
        case ResultNameProblem::None: {
            // The file's own name is accepted without the overwrite question, although that file
            // exists.
            if (!QFileInfo::exists(target) || full == orig.fileName()) {
                *newFileName = full;
                return true;
            }
            qv::appkit::Alert question;
            question.key = QStringLiteral("IDS_MSG_REQUEST_OverwriteFile_TITLE");
            question.title = qv::strings::localizedString(question.key).arg(target);
            question.message = question.title;
            question.informative = tr("Replacing it overwrites its current contents.");
            question.buttons = {tr("Replace"), tr("Cancel")};
            question.defaultButton = 0;
            question.escapeButton = 1;
            // 0 is the index of Replace in the buttons; any other answer goes back to the name
            // sheet.
            if (qv::appkit::AlertPresenter::current().runModal(question) == 0) {
                *newFileName = full;
                return true;
            }
            break;
        }
        }
        // Reached after a name error or a declined overwrite. The loop ends with an accepted name
        // or when the user gives up here.
        if (!ask()) return false;
    }
}

// A page larger than the pane follows the mouse while the left button is held on it.
bool ArchiveBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != page_) return QMainWindow::eventFilter(watched, event);
    QScrollBar* h = scroller_->horizontalScrollBar();
    QScrollBar* v = scroller_->verticalScrollBar();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton) break;
        // Global positions are used because scrolling moves the label under the mouse, which would
        // shift positions local to it. A set panFrom_ also marks that a drag is in progress.
        panFrom_ = press->globalPosition().toPoint();
        panScroll_ = QPoint(h->value(), v->value());
        page_->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (!panFrom_ || !(move->buttons() & Qt::LeftButton)) break;
        if (h->maximum() == 0 && v->maximum() == 0) return true; // the whole page is in view
        // Pulling the page right from x 500 to 530 gives -30, so a bar that began at 200 goes to
        // 170. Counting from the start of the drag, not from the last move, keeps the page under
        // the mouse after a bar has hit its end.
        const QPoint by = *panFrom_ - move->globalPosition().toPoint();
        h->setValue(panScroll_.x() + by.x());
        v->setValue(panScroll_.y() + by.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Releasing another button does not end the drag.
        if (!panFrom_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        panFrom_.reset();
        page_->setCursor(Qt::OpenHandCursor);
        return true;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void ArchiveBrowserWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A palette change may arrive before the constructor has made the delegate, hence the test.
    if (event->type() == QEvent::PaletteChange && delegate_) applyAppearance(true);
}

void ArchiveBrowserWindow::reloadPages(const std::vector<int>& select) {
    // Clearing and selecting would otherwise fire itemSelectionChanged and show pages from a
    // half-built list. The handler's work, showing a page and updating the buttons, is done once
    // at the end instead.
    const QSignalBlocker block(thumbnails_);
    thumbnails_->clear();
    const std::vector<OVImageObject>& pages = data_.pages();
    for (const OVImageObject& page : pages) {
        auto* item = new QListWidgetItem(QIcon(page.strNewThumbnailPath), QString::number(page.nPageIndex));
        if (page.bMonochrome) item->setToolTip(tr("A black-and-white page keeps its background."));
        thumbnails_->addItem(item);
    }
    // Rows that no longer exist give a null item and are skipped.
    for (int i : select)
        if (QListWidgetItem* item = thumbnails_->item(i)) item->setSelected(true);
    if (!select.empty() && thumbnails_->item(select.front())) {
        // NoUpdate moves the current row without touching the selection, which would otherwise
        // shrink to this one row.
        thumbnails_->setCurrentRow(select.front(), QItemSelectionModel::NoUpdate);
        thumbnails_->scrollToItem(thumbnails_->item(select.front()));
        showPage(select.front());
    } else {
        // Stays at the shown row, held within the list: row 5 with three pages left becomes 2.
        // Without pages it becomes -1, which showPage() ignores.
        showPage(std::min<int>(shown_, int(pages.size()) - 1));
    }
    updateButtons();
}

void ArchiveBrowserWindow::showPage(int index) {
    const std::vector<OVImageObject>& pages = data_.pages();
    if (index < 0 || size_t(index) >= pages.size()) return;
    shown_ = index;
    delegate_->setPrimaryRow(index);
    thumbnails_->viewport()->update();
    const OVImageObject& page = pages[size_t(index)];
    // The title takes its name from strCropImagePath, while the image shown is read from
    // strNewCropImagePath.
    setWindowTitle(tr("%1 - Remove Newspaper Background").arg(QFileInfo(page.strCropImagePath).fileName()));
    QImageReader reader(page.strNewCropImagePath);
    reader.setAutoTransform(true);
    // A file that cannot be read gives a null image; drawPage() then empties the pane and disables
    // the zoom buttons.
    image_ = reader.read();
    const std::optional<JpegResolution> dpi = OVUtility::jpegResolution(page.strNewCropImagePath);
    // A missing or zero resolution counts as 72, one point per pixel. Each direction has its own
    // value, so a page scanned with unequal resolutions keeps its true proportions.
    const double h = dpi && dpi->horizontal > 0 ? dpi->horizontal : 72.0;
    const double v = dpi && dpi->vertical > 0 ? dpi->vertical : 72.0;
    // Size in points of 1/72 inch: 2480x3508 pixels at 300 dpi become 595.2 x 841.92, so the zoom
    // works on the paper size and not on the pixel count.
    imagePoints_ = QSizeF(image_.width() * 72.0 / h, image_.height() * 72.0 / v);
    if (!image_.isNull()) zoom_.showPage(imagePoints_, room());
    drawPage();
}

// A little less than the pane, 740x636 for a viewport of 744x640, so a page fitted to it does not
// call up the scroll bars.
QSizeF ArchiveBrowserWindow::room() const {
    return QSizeF(scroller_->viewport()->size() - QSize(4, 4));
}

void ArchiveBrowserWindow::drawPage() {
    if (image_.isNull()) {
        page_->setPixmap(QPixmap());
    } else {
        // At scale 0.5 a page of 595.2 x 841.92 points becomes 298x421 pixels. The lower limit of
        // 1x1 matters because scaling to an empty size gives a null image. Scaling starts from the
        // full image_ each time, so repeated zooming does not blur it.
        const QSize size = (imagePoints_ * zoom_.scale()).toSize().expandedTo(QSize(1, 1));
        page_->setPixmap(
            QPixmap::fromImage(image_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    zoomIn_->setEnabled(!image_.isNull() && zoom_.isZoomInEnabled());
    zoomOut_->setEnabled(!image_.isNull() && zoom_.isZoomOutEnabled());
    fit_->setEnabled(!image_.isNull() && zoom_.isFitToSizeEnabled());
}

void ArchiveBrowserWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    zoom_.setRoom(room());
    // A zoom the user has chosen stays as it is; the page is redrawn just while it follows the
    // window size.
    if (zoom_.isStayFitToSize()) drawPage();
}

std::vector<int> ArchiveBrowserWindow::selection() const {
    std::vector<int> rows;
    for (QListWidgetItem* item : thumbnails_->selectedItems())
        rows.push_back(thumbnails_->row(item));
    // Qt promises no order for selectedItems(). Sorted rows make the topmost selected page the one
    // reloadPages() shows after an undo or redo.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Reads the state afresh from data_ and the selection, so it has to run after each change of
// either.
void ArchiveBrowserWindow::updateButtons() {
    execute_->setEnabled(data_.isExecuteBtnEnabledWithSelections(selection()));
    undo_->setEnabled(data_.isUndoBtnEnabled());
    redo_->setEnabled(data_.undoManager().canRedo());
    saveAndQuit_->setEnabled(!data_.pages().empty() && data_.isResultsNeedSave());
}

void ArchiveBrowserWindow::execute() {
    const std::vector<int> chosen = selection();
    if (!data_.isExecuteBtnEnabledWithSelections(chosen)) return;
    // The empty button text leaves the dialog without a Cancel button: a run goes on to its end or
    // its failure.
    QProgressDialog progress(tr("Erasing the background of the selected pages."), QString(), 0,
                             int(chosen.size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    const OVDataController::RunResult run =
        data_.eraseNewspaperBackgroundWithSelections(chosen, [&](int done, int) {
            progress.setValue(done);
            // Lets the dialog repaint during the run; clicks and keys are held back in this call,
            // so they cannot start another action in the middle of it.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    progress.close();
    // Comes before the warning, so the pages already erased are in view when a failure is
    // reported. If the run names no pages, the chosen rows stay selected.
    reloadPages(run.pages.empty() ? chosen : run.pages);
    if (run.code != 0)
        QMessageBox::warning(this, tr("Remove Newspaper Background"), runFailureText(run.code));
}

void ArchiveBrowserWindow::undo() {
    if (!data_.isUndoBtnEnabled()) return;
    // Taken before the change, because reloadPages() clears the list and its selection with it.
    const std::vector<int> before = selection();
    data_.undo();
    reloadPages(before);
}

void ArchiveBrowserWindow::redo() {
    if (!data_.undoManager().canRedo()) return;
    const std::vector<int> before = selection();
    data_.redo();
    reloadPages(before);
}

bool ArchiveBrowserWindow::save() {
    QProgressDialog progress(tr("Saving the pages."), QString(), 0, int(data_.pages().size()), this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    const int32_t code = data_.saveResults(resultsFolder_, [&](int done, int) {
        progress.setValue(done);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    progress.close();
    // True means that everything is saved. On false both callers, Save and Quit and closeEvent(),
    // keep the window open so that the work is not lost.
    if (code == 0) return true;
    // A page that cannot be opened (a locked page without its password among them) is reported as the
    // lack of memory; every other failure as a failed save.
    if (code == kOVSaveTemporaryPdf)
        QMessageBox::warning(this, tr("There is not enough memory."),
                             tr("The pages could not be saved because there is not enough memory. Quit other "
                                "applications and try again."));
    else
        QMessageBox::warning(
            this, tr("The pages could not be saved."),
            tr("Check that there is enough free space on the disk and try again (code %1).").arg(code));
    return false;
}

void ArchiveBrowserWindow::keyPressEvent(QKeyEvent* event) {
    // Escape is the close button's key: it closes the window as the close button does, asking
    // first when erased pages are not saved.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void ArchiveBrowserWindow::closeEvent(QCloseEvent* event) {
    // Save and Quit and "Don't Save" have settled the question already, and without unsaved
    // results there is nothing to ask.
    if (quitting_ || !data_.isResultsNeedSave()) {
        saveFrame();
        event->accept();
        return;
    }
    QMessageBox ask(QMessageBox::Question, tr("Do you want to save the pages before quitting?"),
                    tr("If you do not save them, the erased backgrounds are lost."),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    ask.setDefaultButton(QMessageBox::Yes);
    const int answer = ask.exec();
    // Cancel keeps the window open, and so does Yes when the save fails. No falls through and
    // drops the unsaved pages. The frame is stored just on the paths that really close.
    if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save())) {
        event->ignore();
        return;
    }
    saveFrame();
    event->accept();
}

} // namespace qv::archivebrowser
