/*
 * Runs the main window: a list of contents, the pages of the selected one and the receipt form
 * beside them. nCurrentFileIndex_, page_, pageCount_ and pageInfos_ describe the selected content,
 * and setFilesEditInfo must store its edits and form data before the selection moves on.
 * selectContent loads a content, showCurrent passes its page edits to the view, and updateControls
 * refreshes the buttons. setContentInfo comes before initMainWindow, which hands the scan data to
 * the form. A save goes through runOK, then saveEditInfo, whose folder of edited copies
 * SaveDirSaveLauncherResult takes; close removes that folder.
 */
#include "STQVDazuWindowController.h"

#include "STQVDazuReceiptInfoViewCtl.h"

#include "sendto/folder/STFRecords.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"
#include "qv/preview/STOMainView.h"
#include "qv/preview/STOZoomSlider.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::sendto::tostore {

namespace {

const QString kTitle = QStringLiteral("Title");
const QString kFileDataArray = QStringLiteral("FileDataArray");
const QString kFilePath = QStringLiteral("FilePath");
const QString kRotateInfo = QStringLiteral("RotateInfo");
const QString kDeletePages = QStringLiteral("ArrDeletePages");
const QString kTotalPageCount = QStringLiteral("TotalPageCount");
// The values double as the table's column indexes, and kColumns is the number of columns, so it
// has to stay last.
enum Column { kNumber = 0, kName = 1, kPages = 2, kColumns = 3 };

QString text(const char* key) {
    return strings::localizedString(key);
}

qint64 integerOf(const QVariant& value, qint64 fallback = 0) {
    return plist::variantAsInteger(value).value_or(fallback);
}

// Goes by the suffix alone. The answer decides how pages map to files: a PDF content keeps its
// pages in its first file, another content has one file per page.
bool isPdf(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// The page of the scanned PDF that shown page `shown` (from 0) is, given the removed pages.
int originalPage(const QVariantMap& infos, int shown) {
    // Walks the removed pages in ascending order and steps over each one at or below the running
    // position. With pages 1 and 3 removed, shown page 2 becomes 3, then 4. Unsorted, as 3 and 1,
    // it would stop at 3, a removed page.
    QList<int> removed;
    for (const QVariant& r : infos.value(kDeletePages).toList())
        removed << r.toInt();
    std::sort(removed.begin(), removed.end());
    int original = shown;
    for (int r : removed)
        if (r <= original) ++original;
    return original;
}

// state() is protected in the Qt class, so this subclass is what lets runOK ask whether a title is
// being edited.
class FileListTableView : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

protected:
    // The keyboard focus ring goes around the title being edited, not around the list: a rounded
    // rectangle in the focus colour lightened by 0.4 behind the editor, which leaves its rim showing.
    void paintEvent(QPaintEvent* event) override {
        QTableWidget::paintEvent(event);
        if (!isEditing() || !currentIndex().isValid()) return;
        const QRect cell = visualRect(currentIndex());
        // The ring reaches 2 pixels past the cell on the left, top and right and 1 pixel below it.
        const QRectF ring(cell.x() - 2, cell.y() - 2, cell.width() + 4, cell.height() + 3);
        const QColor focus = palette().color(QPalette::Highlight);
        // Moves each channel 40 percent of the way to white: 155 becomes 155 + 40 = 195.
        const QColor light(focus.red() + int((255 - focus.red()) * 0.4),
                           focus.green() + int((255 - focus.green()) * 0.4),
                           focus.blue() + int((255 - focus.blue()) * 0.4));
        // A scroll area draws its content on the viewport, so the painter has to be opened there
        // and not on the table itself.
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(light);
        painter.drawRoundedRect(ring, 2, 2);
    }
};

} // namespace

// Builds the widgets and their connections but shows no content yet; initMainWindow does that. The
// model and settings objects are used through the pointers given here, so they must stay valid as
// long as the controller works with them.
STQVDazuWindowController::STQVDazuWindowController(STQVDazuFiles* files, STQVDazuPlistInfo* settings)
    : stfFiles_(files), objPlistInfo_(settings) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window_ = window;
    window->setObjectName(QStringLiteral("STQVDazuMainWindow"));
    window->setWindowTitle(text("STO_DIALOG_TITLE"));
    window->setMinimumSize(1180, 680);
    window->installEventFilter(this);

    auto* heading = new QLabel(text("TXT_SELECT_CONTENT_TITLE"), window);
    tvFileList_ = new FileListTableView(0, kColumns, window);
    tvFileList_->setObjectName(QStringLiteral("tvFileList"));
    tvFileList_->setHorizontalHeaderLabels(
        {QStringLiteral("#"), text("STF_TABLEVIEW_HEADER_TITLE"), text("STF_PAGE_TITLE")});
    tvFileList_->verticalHeader()->hide();
    tvFileList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvFileList_->setSelectionMode(QAbstractItemView::SingleSelection);
    tvFileList_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    tvFileList_->horizontalHeader()->setSectionResizeMode(kNumber, QHeaderView::ResizeToContents);
    tvFileList_->horizontalHeader()->setSectionResizeMode(kPages, QHeaderView::ResizeToContents);
    tvFileList_->setMinimumWidth(220);
    tvFileList_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed);
    // This signal also comes when code changes a cell, which is why the places that fill cells
    // block the table's signals.
    connect(tvFileList_, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { titleEdited(item); });
    // Row -1 means that no cell is current. The row already selected is skipped, so moving between
    // its columns does not send the pages back to the first one.
    connect(tvFileList_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0 && row != nCurrentFileIndex_ && !bReloadFileForImageDel_) selectContent(row, false);
    });

    pageScroll_ = new QScrollArea(window);
    pageScroll_->setObjectName(QStringLiteral("pageScroll"));
    pageScroll_->setAlignment(Qt::AlignCenter);
    mainView_ = new preview::STOMainView;
    mainView_->setObjectName(QStringLiteral("mainView"));
    // The scroll area takes ownership of the view, which was created without a parent; the form is
    // handed over in the same way further down.
    pageScroll_->setWidget(mainView_);
    pageScroll_->setMinimumSize(300, 300);
    pageScroll_->installEventFilter(this);
    scaleSlider_ = new preview::STOZoomSlider(mainView_, window);
    scaleSlider_->setObjectName(QStringLiteral("scaleSlider"));
    scaleSlider_->setFixedWidth(120);

    const auto button = [window](const char* name, const QString& label) {
        auto* b = new QPushButton(label, window);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    btnTopPage_ = button("btnTopPage", QStringLiteral("|<"));
    btnPreviousPage_ = button("btnPreviousPage", QStringLiteral("<"));
    btnNextPage_ = button("btnNextPage", QStringLiteral(">"));
    btnBottomPage_ = button("btnBottomPage", QStringLiteral(">|"));
    btnLeftRotate_ = button("btnLeftRotate", text("IDS_MainMenu_Tool_Rotate_Left"));
    btnRightRotate_ = button("btnRightRotate", text("IDS_MainMenu_Tool_Rotate_Right"));
    btnImageDelete_ = button("btnImageDelete", text("IDS_MainMenu_Tool_DeletePage"));
    btnOK_ = button("btnOK", text("SAVE_BUTTON"));
    btnCancle_ = button("btnCancle", text("CANCEL_BUTTON"));
    btnOK_->setDefault(true);
    for (QPushButton* b : {btnTopPage_, btnPreviousPage_, btnNextPage_, btnBottomPage_})
        b->setFixedWidth(44);
    txtPageIndex_ = new QLabel(window);
    txtPageIndex_->setObjectName(QStringLiteral("txtPageIndex"));
    txtSelectedContent_ = new QLabel(window);
    txtSelectedContent_->setObjectName(QStringLiteral("txtSelectedContent"));
    connect(btnTopPage_, &QPushButton::clicked, this, [this] { topPage(); });
    connect(btnPreviousPage_, &QPushButton::clicked, this, [this] { previousPage(); });
    connect(btnNextPage_, &QPushButton::clicked, this, [this] { nextPage(); });
    connect(btnBottomPage_, &QPushButton::clicked, this, [this] { bottomPage(); });
    // Turns add up clockwise, so a left turn goes in as 270 and the stored sum does not become
    // negative.
    connect(btnLeftRotate_, &QPushButton::clicked, this, [this] { rotatePage(270); });
    connect(btnRightRotate_, &QPushButton::clicked, this, [this] { rotatePage(90); });
    connect(btnImageDelete_, &QPushButton::clicked, this, [this] { deletePage(); });
    connect(btnOK_, &QPushButton::clicked, this, [this] {
        if (onSave) onSave();
    });
    connect(btnCancle_, &QPushButton::clicked, this, [this] {
        if (onCancel) onCancel();
    });

    objReceiptInfo_ = new STQVDazuReceiptInfoViewCtl;
    auto* formScroll = new QScrollArea(window);
    formScroll->setObjectName(QStringLiteral("formScrollView"));
    formScroll->setWidgetResizable(true);
    formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* left = new QVBoxLayout;
    left->addWidget(heading);
    left->addWidget(tvFileList_);
    left->addWidget(txtSelectedContent_);
    auto* middle = new QVBoxLayout;
    middle->addWidget(pageScroll_, 1);
    // Paging and zoom on one row, the page tools below.
    auto* nav = new QHBoxLayout;
    nav->addWidget(scaleSlider_);
    nav->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(btnTopPage_), static_cast<QWidget*>(btnPreviousPage_),
                       static_cast<QWidget*>(txtPageIndex_), static_cast<QWidget*>(btnNextPage_),
                       static_cast<QWidget*>(btnBottomPage_)})
        nav->addWidget(w);
    nav->addStretch(1);
    middle->addLayout(nav);
    auto* tools = new QHBoxLayout;
    tools->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(btnLeftRotate_), static_cast<QWidget*>(btnRightRotate_),
                       static_cast<QWidget*>(btnImageDelete_)})
        tools->addWidget(w);
    tools->addStretch(1);
    middle->addLayout(tools);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(middle, 2);
    columns->addWidget(formScroll, 1);
    // The progress of a save, shown until the engine answers.
    spinProgress_ = new QProgressBar(window);
    spinProgress_->setObjectName(QStringLiteral("spinProgress"));
    // An empty range makes the bar show plain activity, since there is no percentage to give.
    spinProgress_->setRange(0, 0);
    spinProgress_->setFixedWidth(160);
    spinProgress_->hide();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(spinProgress_);
    bottom->addStretch(1);
    bottom->addWidget(btnCancle_);
    bottom->addWidget(btnOK_);
    auto* all = new QVBoxLayout(window);
    all->addLayout(columns, 1);
    all->addLayout(bottom);
    formScroll->setWidget(objReceiptInfo_);

    // The page tools and the edit commands in the menu bar; the page tools follow their buttons.
    auto* menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("mainMenu"));
    QMenu* toolMenu = menuBar->addMenu(text("IDS_MainMenu_Tool"));
    const auto tool = [this, toolMenu](const char* key, QPushButton* button) {
        // The menu entry clicks the button and so runs the same code. Its enabled state is copied
        // when the menu opens, which leaves updateControls as the one place that decides it.
        QAction* a = toolMenu->addAction(text(key), button, &QPushButton::click);
        a->setObjectName(QLatin1String(key));
        connect(toolMenu, &QMenu::aboutToShow, a, [a, button] { a->setEnabled(button->isEnabled()); });
    };
    tool("IDS_MainMenu_Tool_Rotate_Left", btnLeftRotate_);
    tool("IDS_MainMenu_Tool_Rotate_Right", btnRightRotate_);
    tool("IDS_MainMenu_Tool_DeletePage", btnImageDelete_);
    QMenu* edit = menuBar->addMenu(text("IDS_MainMenu_Edit"));
    // The edit commands act on the focused field; its own keys stay its own (no shortcuts here).
    const auto editCommand = [edit](const char* key, const char* slot) {
        QAction* a = edit->addAction(text(key));
        a->setObjectName(QLatin1String(key));
        // The command is called by name on the focused field. QPlainTextEdit has no "del" slot, so
        // its selection is removed through the text cursor; with another kind of widget in focus
        // nothing happens.
        connect(a, &QAction::triggered, a, [slot] {
            QWidget* focus = QApplication::focusWidget();
            if (auto* multi = qobject_cast<QPlainTextEdit*>(focus); multi && qstrcmp(slot, "del") == 0)
                multi->textCursor().removeSelectedText();
            else if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
                QMetaObject::invokeMethod(focus, slot);
        });
    };
    editCommand("IDS_MainMenu_Edit_Cut", "cut");
    editCommand("IDS_MainMenu_Edit_Copy", "copy");
    editCommand("IDS_MainMenu_Edit_Paste", "paste");
    editCommand("IDS_MainMenu_Edit_Delete", "del");
    editCommand("IDS_MainMenu_Edit_SelectAll", "selectAll");
    all->setMenuBar(menuBar);
}

STQVDazuWindowController::~STQVDazuWindowController() {
    // The window owns the views and the form.
    if (window_) delete window_.data();
}

// Read from the model each time, so it follows the removal of a content. A missing count gives 0.
int STQVDazuWindowController::contentsCount() const {
    return int(integerOf(stfFiles_->getContentsInfo().value(QStringLiteral("ContentsCount"))));
}

bool STQVDazuWindowController::isPdfContent() const {
    const QVariantMap content =
        stfFiles_->getContentsInfo().value(contentKey(nCurrentFileIndex_ + 1)).toMap();
    return isPdf(content.value(kFileDataArray).toList().value(0).toMap().value(kFilePath).toString());
}

void STQVDazuWindowController::setContentInfo(const QVariantMap& userInfo) {
    const QStringList paths = userInfo.value(QStringLiteral("Path")).toStringList();
    // The scan information is kept only when exactly one path arrived.
    if (paths.size() == 1) {
        const QVariant read = plist::readPlist(paths.front());
        if (read.typeId() == QMetaType::QVariantMap) dictScanContentInfo_ = read.toMap();
    }
    // The accepted folders come from the first path even when several arrived. rotatePage refuses
    // files that do not lie in them.
    work_.setAcceptedFolders(folder::acceptedExportFolders(paths.value(0)));
}

void STQVDazuWindowController::initMainWindow() {
    const QVariantMap old = stfFiles_->getOldContentsInfo();
    // One edit record per content, in the order of the list: the rest of the class finds a
    // content's record by its row.
    for (int d = 1; d <= integerOf(old.value(QStringLiteral("ContentsCount"))); ++d)
        work_.initFilesEditInfo(old.value(contentKey(d)).toMap());
    // The form builds its rows in awakeFromNib from the scan data and switches, so both have to be
    // set first. The keyboard order in turn needs the finished rows.
    objReceiptInfo_->setScanContentInfo(dictScanContentInfo_);
    objReceiptInfo_->setSettingPlistInfo(
        QVariantMap{{QStringLiteral("QVDazuWndDisplay"),
                     objPlistInfo_->getConfigForKey(QStringLiteral("QVDazuWndDisplay"))},
                    {QStringLiteral("STQVDazuDialogDisPlay"),
                     objPlistInfo_->getConfigForKey(QStringLiteral("STQVDazuDialogDisPlay"))}});
    objReceiptInfo_->awakeFromNib();
    // The form's scroll area is as wide as the form: it scrolls only up and down.
    if (auto* formScroll = window_->findChild<QScrollArea*>(QStringLiteral("formScrollView")))
        formScroll->setMinimumWidth(std::min(objReceiptInfo_->sizeHint().width(), 420) +
                                    formScroll->verticalScrollBar()->sizeHint().width() +
                                    2 * formScroll->frameWidth());
    objReceiptInfo_->recalculateKeyLoop(scaleSlider_, btnCancle_);
    reloadList();
    // No row equals -1, so the selectContent call below treats row 0 as new and loads it. The
    // signals are blocked so that setting the current cell does not select it a first time.
    nCurrentFileIndex_ = -1;
    if (contentsCount() > 0) {
        const QSignalBlocker block(tvFileList_);
        tvFileList_->setCurrentCell(0, kName);
    }
    selectContent(0, false);
}

QString STQVDazuWindowController::defaultsDomain() {
    return QStringLiteral("jp.co.quelt.ScanToQVDazu");
}

// Uses the stored frame if there is one, otherwise the minimum size in the middle of the primary
// screen's free area.
void STQVDazuWindowController::setMainWindowFrame() {
    const QSize minimum = window_->minimumSize();
    if (const auto saved = folder::storedWindowFrame(defaultsDomain(), minimum)) {
        window_->setGeometry(*saved);
        return;
    }
    QRect frame(QPoint(), minimum);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    window_->setGeometry(frame);
}

void STQVDazuWindowController::saveMainWindowFrame() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !window_) return;
    folder::storeWindowFrame(defaultsDomain(), window_->geometry(), window_->minimumSize(),
                             screen->geometry(), screen->availableGeometry());
}

void STQVDazuWindowController::showWindow() {
    setMainWindowFrame();
    window_->show();
    window_->raise();
    window_->activateWindow();
    // The first title opens for editing once the window shows.
    if (contentsCount() > 0)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Runs from the event loop, after showWindow has returned, so the item is fetched
                // only now and checked in case the row is gone.
                if (QTableWidgetItem* item = tvFileList_->item(0, kName)) tvFileList_->editItem(item);
            },
            Qt::QueuedConnection);
}

// Rebuilds the rows from the model. With signals blocked, filling the cells does not run
// titleEdited and changing the row count does not select another content.
void STQVDazuWindowController::reloadList() {
    const QSignalBlocker block(tvFileList_);
    const QVariantMap contents = stfFiles_->getContentsInfo();
    tvFileList_->setRowCount(contentsCount());
    for (int r = 0; r < contentsCount(); ++r) {
        const QVariantMap c = contents.value(contentKey(r + 1)).toMap();
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        // Only the title can be edited; the number and the page count are derived values.
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        auto* name = new QTableWidgetItem(c.value(kTitle).toString());
        auto* pages = new QTableWidgetItem(QString::number(integerOf(c.value(kTotalPageCount))));
        pages->setFlags(pages->flags() & ~Qt::ItemIsEditable);
        tvFileList_->setItem(r, kNumber, number);
        tvFileList_->setItem(r, kName, name);
        tvFileList_->setItem(r, kPages, pages);
    }
}

// Checks a typed title and stores it in the model if it passes. In both cases the cell is then
// rewritten from the content, so a refused title goes back to the old one and an accepted one
// shows without what followed a line break.
void STQVDazuWindowController::titleEdited(QTableWidgetItem* item) {
    if (bReloadFileForImageDel_ || item->column() != kName) return;
    const int row = item->row();
    const QString typed = item->text();
    strChangedFileName_ = typed;
    const int status = checkFileNameIsAvailable(typed, 0, contentsCount());
    QVariantMap content = stfFiles_->getContentsInfo().value(contentKey(row + 1)).toMap();
    // Read by runOK, which has to know whether the edit it has just ended was refused.
    lastTitleRefused_ = status != kTitleOK;
    if (status != kTitleOK) {
        const char* key = status == kTitleTooLong ? "MSG_FILE_NAME_LENGTH_MAX"
                          : status == kTitleEmpty ? "MSG_FILE_NAME_EMPTY"
                                                  : "SYE_FILE_CANT_BE_USED";
        alert(QLatin1String(key), text(key).arg(kMaxTitleLength));
    } else {
        content.insert(kTitle, deleteValidCharacters(typed));
        stfFiles_->contentsInfo()->insert(contentKey(row + 1), content);
        stfFiles_->addEditedNumber(contentKey(row + 1));
    }
    // Without the block, setting the text would send itemChanged and enter this method again.
    const QSignalBlocker block(tvFileList_);
    item->setText(content.value(kTitle).toString());
}

// ---- pages ----

void STQVDazuWindowController::setFilesEditInfo(int row) {
    // Stores pageInfos_ and the form's values under the given row, so the row must be the one they
    // were loaded for. Row -1, used while nothing is selected, ends here and stores nothing.
    if (row < 0 || row >= contentsCount() || row >= work_.filesEditInfo().size()) return;
    QVariantMap records = work_.filesEditInfo()[row].toMap();
    bool changed = false;
    if (!pageInfos_.isEmpty()) {
        for (auto it = records.begin(); it != records.end(); ++it) {
            QVariantMap r = it.value().toMap();
            const QDateTime now = QFileInfo(r.value(QStringLiteral("FILE_PATH")).toString()).lastModified();
            // The same page edits go into the record of each file of the content, and
            // selectContent reads them back from the first file's record. The date check ties them
            // to the file state they were made on.
            if (r.value(QStringLiteral("FileModifyDate")).toDateTime() == now) {
                r.insert(QStringLiteral("FileEditedInfo"), pageInfos_);
            } else {
                r.insert(QStringLiteral("FileModifyDate"), now);
                changed = true;
            }
            // r is a copy of the record, so it has to be written back into the map.
            it.value() = r;
        }
        // Page edits on a file that changed meanwhile are dropped.
        if (changed)
            for (auto it = records.begin(); it != records.end(); ++it) {
                QVariantMap r = it.value().toMap();
                r.remove(QStringLiteral("FileEditedInfo"));
                it.value() = r;
            }
        work_.filesEditInfo()[row] = records;
    }
    // The receipt data of the form go into the content.
    const QVariantMap form = objReceiptInfo_->getContentInfo();
    // The receipt is replaced as a whole by the listed keys the form returned. A key the form
    // leaves out, such as a missing date, disappears here, and changedReceiptInfo then reports the
    // date as empty.
    QVariantMap content = stfFiles_->getContentsInfo().value(contentKey(row + 1)).toMap();
    const QVariantMap formReceipt = form.value(QStringLiteral("ReceiptInfo")).toMap();
    QVariantMap receipt;
    for (const QString& key : receiptRecordKeys())
        if (formReceipt.contains(key)) receipt.insert(key, formReceipt.value(key));
    content.insert(QStringLiteral("ReceiptInfo"), receipt);
    content.insert(QStringLiteral("reserveInteger0"), form.value(QStringLiteral("reserveInteger0")));
    stfFiles_->contentsInfo()->insert(contentKey(row + 1), content);
}

// Loads another content or, when the row is already selected, only moves to its first or last
// page. A row outside the list just refreshes the controls.
void STQVDazuWindowController::selectContent(int row, bool lastPage) {
    if (row < 0 || row >= contentsCount()) {
        updateControls();
        return;
    }
    if (row != nCurrentFileIndex_) {
        // Must come before the index changes: the form and pageInfos_ still belong to the old row.
        setFilesEditInfo(nCurrentFileIndex_);
        nCurrentFileIndex_ = row;
        const QVariantMap content = stfFiles_->getContentsInfo().value(contentKey(row + 1)).toMap();
        objReceiptInfo_->setContentInfo(content);
        objReceiptInfo_->refreshReceiptInfo();
        const QVariantList files = content.value(kFileDataArray).toList();
        const QVariantMap records = work_.filesEditInfo().value(row).toMap();
        pageInfos_ = records.value(files.value(0).toMap().value(QStringLiteral("FileID")).toString())
                         .toMap()
                         .value(QStringLiteral("FileEditedInfo"))
                         .toMap();
        // Pages removed earlier are already taken off this count, also for a PDF, whose file still
        // contains them.
        pageCount_ = int(integerOf(content.value(kTotalPageCount)));
        QVariantMap record{{QStringLiteral("FileCount"), int(files.size())}, {kFileDataArray, files}};
        record.insert(QStringLiteral("ContentID"), content.value(QStringLiteral("ContentID")));
        mainView_->reSetSTOFileWithContentsInfo(record, 0);
        const QSignalBlocker block(tvFileList_);
        tvFileList_->setCurrentCell(row, kName);
    }
    // The last page is wanted when paging backwards into a content. The max gives page 0 for a
    // content without pages.
    page_ = lastPage ? std::max(pageCount_ - 1, 0) : 0;
    showCurrent();
}

void STQVDazuWindowController::showCurrent() {
    QVariantMap infos;
    if (pageInfos_.contains(kRotateInfo)) infos.insert(kRotateInfo, pageInfos_.value(kRotateInfo));
    // A PDF still holds its removed pages, so the view gets the list of those to show, counted
    // from 1. With original page 1 of four removed, the three shown pages are 1, 3 and 4. Other
    // contents lose the file itself and need no list.
    if (isPdfContent() && !pageInfos_.value(kDeletePages).toList().isEmpty() &&
        mainView_->displayTypeOfContentsInfo() == preview::kSTOShowPage) {
        QVariantList kept;
        for (int shown = 0; shown < pageCount_; ++shown)
            kept << QVariantMap{{QStringLiteral("page"), originalPage(pageInfos_, shown) + 1}};
        infos.insert(QStringLiteral("ArrPDFPages"), kept);
    }
    mainView_->setPageInfosDic(infos.isEmpty() ? nullptr : &infos, false);
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // deletePage and bottomPage rely on this line: they may leave page_ just outside the range.
    page_ = std::clamp(page_, 0, std::max(pageCount_ - 1, 0));
    // page_ counts from 0, the view from 1. The min holds the number within the pages the view
    // really has.
    if (mainView_->getPageCount() > 0)
        mainView_->setCurrentPage(std::min(page_ + 1, mainView_->getPageCount()));
    scaleSlider_->sync();
    updateControls();
}

QString STQVDazuWindowController::pageIndexText() const {
    return txtPageIndex_->text();
}

// Numbers the pages through all contents. With contents of 3 and 2 pages, the first page of the
// second gives 3 + 0 + 1 and shows as "4/5".
void STQVDazuWindowController::updateControls() {
    int before = 0;
    int total = 0;
    const QVariantMap contents = stfFiles_->getContentsInfo();
    for (int d = 0; d < contentsCount(); ++d) {
        const int pages = int(integerOf(contents.value(contentKey(d + 1)).toMap().value(kTotalPageCount)));
        if (d < nCurrentFileIndex_) before += pages;
        total += pages;
    }
    const int number = before + page_ + 1;
    txtPageIndex_->setText(total == 0 ? QString() : QStringLiteral("%1/%2").arg(number).arg(total));
    txtSelectedContent_->setText(
        text("STO_MSG_CONTENT_DATA_RECORDS").arg(nCurrentFileIndex_ + 1).arg(contentsCount()));
    // The paging buttons go by the overall number, so Next stays enabled on the last page of a
    // content while another one with pages follows.
    const bool some = total > 1;
    btnTopPage_->setEnabled(some && number > 1);
    btnPreviousPage_->setEnabled(some && number > 1);
    btnNextPage_->setEnabled(some && number < total);
    btnBottomPage_->setEnabled(some && number < total);
    // The last remaining page of the last content cannot be deleted; deletePage tests the same
    // condition itself.
    btnImageDelete_->setEnabled(!(contentsCount() == 1 && pageCount_ < 2) && contentsCount() > 0);
    btnLeftRotate_->setEnabled(pageCount_ > 0);
    btnRightRotate_->setEnabled(pageCount_ > 0);
}

// Goes to the first page of the first content, not of the current one; bottomPage likewise goes to
// the very last.
void STQVDazuWindowController::topPage() {
    if (nCurrentFileIndex_ == 0) {
        page_ = 0;
        showCurrent();
    } else {
        selectContent(0, false);
    }
}

void STQVDazuWindowController::bottomPage() {
    if (contentsCount() < 2 || nCurrentFileIndex_ == contentsCount() - 1) {
        page_ = pageCount_ - 1;
        showCurrent();
    } else {
        selectContent(contentsCount() - 1, true);
    }
}

// Runs on into the first page of the next content. At the very end nothing happens.
void STQVDazuWindowController::nextPage() {
    if (page_ + 1 < pageCount_) {
        ++page_;
        showCurrent();
    } else if (nCurrentFileIndex_ + 1 < contentsCount()) {
        selectContent(nCurrentFileIndex_ + 1, false);
    }
}

// Going back over the start of a content lands on the last page of the one before, hence the true.
void STQVDazuWindowController::previousPage() {
    if (page_ > 0) {
        --page_;
        showCurrent();
    } else if (nCurrentFileIndex_ > 0) {
        selectContent(nCurrentFileIndex_ - 1, true);
    }
}

bool STQVDazuWindowController::warnEscanMode() {
    const bool escan = integerOf(dictScanContentInfo_.value(QStringLiteral("SCANRECEIPT"))
                                     .toMap()
                                     .value(QStringLiteral("ScanType"))) == 1;
    // The question is asked once per controller. The flag is set before the answer, so a No stops
    // the current action but a later one goes ahead without asking.
    if (!escan || escanWarned_) return true;
    escanWarned_ = true;
    appkit::Alert a;
    a.key = QStringLiteral("STF_MSG_ESCANMODE");
    a.style = 2;
    a.title = a.message = text("STO_DIALOG_TITLE");
    a.informative = text("STF_MSG_ESCANMODE");
    a.buttons = {text("YES_BUTTON"), text("NO_BUTTON")};
    return appkit::AlertPresenter::current().runModal(a) == 0;
}

bool STQVDazuWindowController::rotatePage(int degrees) {
    if (pageCount_ < 1 || !warnEscanMode()) return false;
    const QVariantMap content =
        stfFiles_->getContentsInfo().value(contentKey(nCurrentFileIndex_ + 1)).toMap();
    const QVariantList files = content.value(kFileDataArray).toList();
    // All pages of a PDF share its first file; otherwise the page number is the file's position.
    const QString path = files.value(isPdfContent() ? 0 : page_).toMap().value(kFilePath).toString();
    // The file must be accessible and lie in a folder accepted for this export; otherwise the user
    // is told and nothing is turned.
    if (!preview::STOMainView::checkFileAccess(path) ||
        !folder::isAcceptedExportFile(path, work_.acceptedFolders())) {
        alert(QStringLiteral("STF_MSG_NOT_ACCESS"), text("STF_MSG_NOT_ACCESS"), 2);
        return false;
    }
    // PDF turns are filed under the original page number, so deleting another page does not shift
    // them. For other contents the key is the shown position, which deletePage renumbers.
    const int key = isPdfContent() ? originalPage(pageInfos_, page_) + 1 : page_ + 1;
    QVariantMap turns = pageInfos_.value(kRotateInfo).toMap();
    // A page without a turn counts as 0. Adding a right turn to a left one gives 270 + 90 = 360,
    // which is stored as 0.
    const int turn = (turns.value(QString::number(key)).toString().toInt() + degrees) % 360;
    turns.insert(QString::number(key), QString::number(turn));
    pageInfos_.insert(kRotateInfo, turns);
    setFilesEditInfo(nCurrentFileIndex_);
    showCurrent();
    return true;
}

void STQVDazuWindowController::removeCurrentContent() {
    const QVariantMap contents = stfFiles_->getContentsInfo();
    const int count = contentsCount();
    QVariantMap renumbered{{QStringLiteral("ProfileID"), contents.value(QStringLiteral("ProfileID"))},
                           {QStringLiteral("ContentsCount"), count - 1}};
    // Closes the gap in the numbering: when CONTENT2 of three goes, CONTENT3 becomes CONTENT2. The
    // loop relies on the keys running from 1 to the count without holes.
    for (int d = 1, to = 1; d <= count; ++d)
        if (d != nCurrentFileIndex_ + 1) renumbered.insert(contentKey(to++), contents.value(contentKey(d)));
    stfFiles_->updateContentsInfo(renumbered);
    stfFiles_->removeEditedNumber(contentKey(nCurrentFileIndex_ + 1));
    // The edit records are found by row, so the removed content's record has to leave too, or the
    // ones after it would belong to the wrong contents.
    if (nCurrentFileIndex_ < work_.filesEditInfo().size()) work_.filesEditInfo().removeAt(nCurrentFileIndex_);
    const bool wasLast = nCurrentFileIndex_ == count - 1;
    // After the last content has gone, the one before it is shown at its last page; otherwise the
    // content that moved up into the row is shown at its first.
    const int row = wasLast ? nCurrentFileIndex_ - 1 : nCurrentFileIndex_;
    pageInfos_.clear();
    bReloadFileForImageDel_ = true;
    reloadList();
    bReloadFileForImageDel_ = false;
    // The row may keep its number while holding another content, so -1 forces it to load. It also
    // makes setFilesEditInfo return early, which keeps the removed content's form values out of
    // the one that moved up.
    nCurrentFileIndex_ = -1;
    selectContent(row, wasLast);
}

bool STQVDazuWindowController::deletePage() {
    // One page has to remain in the whole list, so the only page of the only content is refused
    // before anything is asked.
    if (contentsCount() == 0 || (contentsCount() == 1 && pageCount_ < 2)) return false;
    if (!warnEscanMode()) return false;
    // Asked only for the first deletion. As the flag falls before the answer, a No cancels this
    // deletion and the next one is not questioned.
    if (firstShowDeleteMsg_) {
        firstShowDeleteMsg_ = false;
        appkit::Alert a;
        a.key = QStringLiteral("STF_MSG_DELETE");
        a.style = 2;
        a.title = a.message = text("STO_DIALOG_TITLE");
        a.informative = text("STF_MSG_DELETE");
        a.buttons = {text("YES_BUTTON"), text("NO_BUTTON")};
        if (appkit::AlertPresenter::current().runModal(a) != 0) return false;
    }
    QVariantMap content = stfFiles_->getContentsInfo().value(contentKey(nCurrentFileIndex_ + 1)).toMap();
    QVariantList files = content.value(kFileDataArray).toList();
    const bool pdf = isPdfContent();
    const QString path = files.value(pdf ? 0 : page_).toMap().value(kFilePath).toString();
    if (!preview::STOMainView::checkFileAccess(path)) {
        alert(QStringLiteral("STF_MSG_NOT_ACCESS"), text("STF_MSG_NOT_ACCESS"), 2);
        return false;
    }
    // Deleting the only page of a content removes the content itself.
    if (pageCount_ < 2) {
        removeCurrentContent();
        return true;
    }
    if (pdf) {
        // The PDF file is not changed here; the page's original position, from 0, joins the
        // removed list. With page 1 already removed, deleting shown page 1 adds original page 2
        // and drops the turn kept under key 3.
        const int original = originalPage(pageInfos_, page_);
        QVariantList removed = pageInfos_.value(kDeletePages).toList();
        removed << original;
        pageInfos_.insert(kDeletePages, removed);
        QVariantMap turns = pageInfos_.value(kRotateInfo).toMap();
        turns.remove(QString::number(original + 1));
        pageInfos_.insert(kRotateInfo, turns);
        content.insert(kTotalPageCount, pageCount_ - 1);
    } else {
        // A JPEG content's page is one file: its record leaves, the turns after it move up one.
        const QVariantMap turns = pageInfos_.value(kRotateInfo).toMap();
        QVariantMap moved;
        // With page 2 deleted, turns of 90, 180 and 270 on pages 1, 2 and 3 become 90 on page 1
        // and 270 on page 2.
        for (auto it = turns.cbegin(); it != turns.cend(); ++it) {
            const int p = it.key().toInt();
            if (p != page_ + 1) moved.insert(QString::number(p > page_ + 1 ? p - 1 : p), it.value());
        }
        pageInfos_.insert(kRotateInfo, moved);
        const QString id = files.value(page_).toMap().value(QStringLiteral("FileID")).toString();
        files.removeAt(page_);
        content.insert(kFileDataArray, files);
        content.insert(QStringLiteral("FileCount"), int(files.size()));
        content.insert(kTotalPageCount, int(files.size()));
        // The file's edit record goes with it, and the remaining ones get new indexes from 1 in
        // the order of the shortened file list.
        QVariantMap records = work_.filesEditInfo()[nCurrentFileIndex_].toMap();
        records.remove(id);
        for (int i = 0; i < files.size(); ++i) {
            const QString fid = files.at(i).toMap().value(QStringLiteral("FileID")).toString();
            QVariantMap r = records.value(fid).toMap();
            r.insert(QStringLiteral("FILE_INDEX"), i + 1);
            records.insert(fid, r);
        }
        work_.filesEditInfo()[nCurrentFileIndex_] = records;
        QVariantMap record{{QStringLiteral("FileCount"), int(files.size())}, {kFileDataArray, files}};
        record.insert(QStringLiteral("ContentID"), content.value(QStringLiteral("ContentID")));
        mainView_->reSetSTOFileWithContentsInfo(record, page_ + 1);
    }
    // Has to come before setFilesEditInfo, which reads the content from the model again to add the
    // form's data; otherwise the new page count and file list would be lost.
    stfFiles_->contentsInfo()->insert(contentKey(nCurrentFileIndex_ + 1), content);
    --pageCount_;
    if (QTableWidgetItem* cell = tvFileList_->item(nCurrentFileIndex_, kPages)) {
        const QSignalBlocker block(tvFileList_);
        cell->setText(QString::number(pageCount_));
    }
    // pageCount_ is already lowered: deleting page_ 2 of three leaves 2, so the last page was
    // removed. The view then goes on to the next content, or showCurrent moves page_ back to the
    // new last page.
    const bool wasLastPage = page_ >= pageCount_;
    setFilesEditInfo(nCurrentFileIndex_);
    if (wasLastPage && nCurrentFileIndex_ + 1 < contentsCount())
        selectContent(nCurrentFileIndex_ + 1, false);
    else
        showCurrent();
    return true;
}

// ---- saving ----

bool STQVDazuWindowController::runOK() {
    // Cleared first, so that a title refused earlier does not stop this save; only an edit ended
    // below can set it again.
    lastTitleRefused_ = false;
    if (static_cast<FileListTableView*>(tvFileList_)->isEditing()) {
        // Moving the current cell ends the edit through the list's own commit.
        const int row = tvFileList_->currentRow();
        QWidget* editor = tvFileList_->indexWidget(tvFileList_->currentIndex());
        if (!editor) editor = QApplication::focusWidget();
        if (editor) editor->clearFocus();
        // The row stays the same, so the selected content is not loaded again while the cell
        // changes. The commit runs titleEdited, whose verdict is tested right after.
        tvFileList_->setCurrentCell(row, kNumber);
        tvFileList_->setCurrentCell(row, kName);
        if (lastTitleRefused_) return false;
    }
    // Taken after the edit has ended, so that the model includes the title just typed.
    const QVariantMap contents = stfFiles_->getContentsInfo();
    for (int d = 1; d <= contentsCount(); ++d) {
        const QVariantMap c = contents.value(contentKey(d)).toMap();
        const QVariantList files = c.value(kFileDataArray).toList();
        // FileCount is held within the array's size and defaults to it when missing. The first
        // file that no longer exists stops the save with its path in the message.
        for (int f = 0; f < integerOf(c.value(QStringLiteral("FileCount")), files.size()) && f < files.size();
             ++f) {
            const QString path = files.at(f).toMap().value(kFilePath).toString();
            if (!QFileInfo::exists(path)) {
                alert(QStringLiteral("STF_MSG_NO_FILES"), text("STF_MSG_NO_FILES").arg(path));
                return false;
            }
        }
    }
    return true;
}

QString STQVDazuWindowController::saveEditInfo() {
    // The selected content's form and page edits are still only in the window, so they go into the
    // records before the copies are written.
    setFilesEditInfo(nCurrentFileIndex_);
    if (tempRoot_.isEmpty()) {
        QTemporaryDir made(
            QDir(QString::fromStdString(paths::workDir())).filePath(QStringLiteral("STQVDazuFiles-XXXXXX")));
        if (!made.isValid()) return {};
        // The folder has to outlive this local object, because the copies are used after the
        // method returns. close removes it, and a repeated save uses it again.
        made.setAutoRemove(false);
        tempRoot_ = made.path();
    }
    const QString folder = QDir(tempRoot_).filePath(QStringLiteral("STQVDazuFiles"));
    // Clears what an earlier attempt left, so that its copies do not mix with the new ones. An
    // empty return value means that no copies are ready.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) return {};
    if (!work_.writeEditedCopies(folder)) return {};
    return folder;
}

int STQVDazuWindowController::SaveDirSaveLauncherResult(const QString& copiesFolder) {
    // The switch is taken from the form as it stands now, not from the settings, which close
    // updates later. A missing value counts as 1.
    const int open =
        int(integerOf(objReceiptInfo_->getSettingPlistInfo().value(QStringLiteral("QVDazuWndDisplay")), 1));
    return tostore::SaveDirSaveLauncherResult(work_, copiesFolder, *stfFiles_, open, &result_);
}

// Disabling the direct children is enough, since a disabled widget takes its own children with it.
// The window itself stays enabled, because disabling it would grey the progress bar too.
void STQVDazuWindowController::setSaving(bool saving) {
    // The window takes no input while a save runs; its progress stays visible.
    for (QWidget* w : window_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != spinProgress_) w->setEnabled(!saving);
    spinProgress_->setVisible(saving);
}

// Empties result_, so a caller that needs it must take it first. The two switches are copied from
// the form into the settings and saved before the window goes.
void STQVDazuWindowController::close() {
    result_.clear();
    const QVariantMap switches = objReceiptInfo_->getSettingPlistInfo();
    for (const char* key : {"QVDazuWndDisplay", "STQVDazuDialogDisPlay"})
        objPlistInfo_->setSettingPlistConfig(switches.value(QLatin1String(key)), QLatin1String(key));
    objPlistInfo_->saveSettingPlistConfig();
    if (!tempRoot_.isEmpty()) QDir(tempRoot_).removeRecursively();
    mainView_->releaseViewMemory();
    // With the filter gone, the close event sent by the next line does not ask onShouldClose
    // again.
    window_->removeEventFilter(this);
    window_->close();
}

// Watches the page area for resizing and the window for its close box and Escape.
bool STQVDazuWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageScroll_ && event->type() == QEvent::Resize) {
        // The page is fitted again once the layout gave the view its new size.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (mainView_->getPageCount() > 0) mainView_->setCurrentPage(mainView_->getCurrentPage());
                scaleSlider_->sync();
            },
            Qt::QueuedConnection);
    }
    if (watched == window_ && event->type() == QEvent::Close) {
        // The close box asks the main controller, which may refuse.
        if (onShouldClose && !onShouldClose()) event->ignore();
        return false;
    }
    if (watched == window_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape only asks; closing is left to the callback. The key press is consumed whatever
        // the answer.
        if (onShouldClose) onShouldClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Shows a message with a single button, so there is no answer to return. The key goes along
// separately from the translated text.
void STQVDazuWindowController::alert(const QString& key, const QString& informative, int style) {
    appkit::Alert a;
    a.key = key;
    a.style = style;
    a.title = a.message = text("STO_DIALOG_TITLE");
    a.informative = informative;
    a.buttons = {text("OK_BUTTON")};
    appkit::AlertPresenter::current().runModal(a);
}

} // namespace qv::sendto::tostore
