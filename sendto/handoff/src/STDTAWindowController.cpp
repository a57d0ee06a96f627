/*
 * Lets the user rename the documents of a scanned batch and turn or delete their pages, then
 * writes the result back to the files and the batch's plist. STDTAMainControllor owns the window
 * controller, wires its callbacks and runs the save on a worker thread, rolling files back when it
 * fails. STDTAWindowController keeps three things in step: the current contents in files_, the
 * edit records in arrFilesEditInfo_ (one per document, same order) and the document shown in the
 * preview. The preview's page turns must be copied into the records before another document is
 * loaded.
 */
#include "sendto/handoff/STDTAWindowController.h"

#include "sendto/handoff/HandOffAppWindowController.h"
#include "sendto/handoff/HandOffFiles.h"
#include "sendto/handoff/HandOffTypes.h"
#include "sendto/handoff/QVHandOffAppUtil.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/AppKit.h"
#include "qv/fs/Fs.h"
#include "qv/plist/QtPlist.h"
#include "qv/preview/STOMainView.h"
#include "qv/preview/STOZoomSlider.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>

namespace qv::sendto::handoff {

namespace {

const QString kFileDataArray = QStringLiteral("FileDataArray");
const QString kFilePath = QStringLiteral("FilePath");
const QString kFileID = QStringLiteral("FileID");
const QString kDisplayName = QStringLiteral("DisplayName");
// This key and the modify date, record path and record index keys make up one file's edit record
// in arrFilesEditInfo_; a document's records are keyed by FileID.
const QString kEdited = QStringLiteral("FileEditedInfo");
const QString kModifyDate = QStringLiteral("FileModifyDate");
const QString kRecordPath = QStringLiteral("FILE_PATH");
const QString kRecordIndex = QStringLiteral("FILE_INDEX");
const QString kRotateInfo = QStringLiteral("RotateInfo");

// kColumns comes last and so equals the number of columns the table is built with.
enum Column { kNumber, kName, kType, kPage, kColumns };

qint64 integerOf(const QVariant& v, qint64 fallback = 0) {
    return plist::variantAsInteger(v).value_or(fallback);
}

QString text(const char* key) {
    return getLocalString(QLatin1String(key));
}

QString firstPath(const QVariantMap& content) {
    // An empty list yields an invalid value at index 0, which ends as an empty path instead of an
    // out-of-range access.
    return content.value(kFileDataArray).toList().value(0).toMap().value(kFilePath).toString();
}

QDateTime modified(const QString& path) {
    return QFileInfo(path).lastModified();
}

// Whether names differing only in case name different files in `folder`: a probe file is made there.
bool checkIsSystemCaseSensitive(const QString& folder) {
    const QString name = QStringLiteral(".qvcase-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString lower = QDir(folder).filePath(name);
    // The probe is written in lower case and looked up in upper case; finding it means the folder
    // ignores case. If the probe cannot be written, the folder counts as case sensitive.
    if (!fs::writeFile(lower.toStdString(), "").code) {
        const bool sensitive = !QFileInfo::exists(QDir(folder).filePath(name.toUpper()));
        fs::removeFile(lower.toStdString());
        return sensitive;
    }
    return true;
}

// The backup name of a file: ".~tmp" and its name, in its own folder; a UUID for a long name.
QString backupPathFor(const QString& path) {
    const QFileInfo info(path);
    QString name = info.fileName();
    // The length is taken in decomposed form, where an accented letter such as é counts as two
    // units. A short name like scan.pdf becomes .~tmpscan.pdf.
    if (info.completeBaseName().normalized(QString::NormalizationForm_D).size() > 246)
        name = QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.' + info.suffix();
    return info.dir().filePath(QStringLiteral(".~tmp") + name);
}

} // namespace

// ---- the list ----

void STDTAFileListTableView::mousePressEvent(QMouseEvent* e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid() || index.column() != kName) {
        QTableWidget::mousePressEvent(e);
        return;
    }
    // This runs while the old row is still current, so the preview's page turns can be stored for
    // the document they belong to.
    if (rowChangeBefore && index.row() != currentRow()) rowChangeBefore();
    setCurrentCell(index.row(), kName);
    // A single click opens the editor here, because the table's own edit triggers cover only the
    // edit key. Without a mayEdit callback every row may be edited.
    if (!mayEdit || mayEdit(index.row())) editItem(item(index.row(), kName));
}

// ---- the window ----

bool& STDTAWindowController::firstShowDeleteMsg() {
    // One flag serves all windows of the process, so the question before a page deletion comes up
    // once per run. The reference lets the caller set it.
    static bool asked = false;
    return asked;
}

// Builds the whole window hidden and empty; initMainWindow fills and shows it. The callbacks
// onSave, onCancel and onExit are looked up when a button is used, so the owner may set them after
// construction.
STDTAWindowController::STDTAWindowController(STDTAFiles* files) : files_(files) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window_ = window;
    window->setObjectName(QStringLiteral("STDTAWindowController"));
    window->setWindowTitle(text("HandOff/EDIT_WINDOW_TITLE"));
    window->setMinimumSize(960, 560);
    // The filter handles the close box and Escape on the window; a second one on scroll_ handles
    // resizing.
    window->installEventFilter(this);

    tvFileList_ = new STDTAFileListTableView(0, kColumns, window);
    tvFileList_->setObjectName(QStringLiteral("tvFileList"));
    tvFileList_->verticalHeader()->hide();
    tvFileList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvFileList_->setSelectionMode(QAbstractItemView::SingleSelection);
    tvFileList_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tvFileList_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    tvFileList_->setMinimumWidth(340);
    tvFileList_->setWordWrap(false);
    tvFileList_->rowChangeBefore = [this] { setFilesEditInfo(nCurrentFileIndex_); };
    tvFileList_->mayEdit = [this](int row) { return !isLocked(row); };
    // itemChanged also fires when code sets a cell, so the methods that write cells block the
    // table's signals first.
    connect(tvFileList_, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { nameEdited(item); });
    connect(tvFileList_, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { selectionChanged(row); });
    // A click into a header ends a running edit.
    connect(tvFileList_->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int) {
        if (!tvFileList_->isEditing()) return;
        const int row = tvFileList_->currentRow();
        // Clearing the current index commits the open editor. Selecting the same row again does
        // not reload the document, because selectionChanged ignores both row -1 and the row
        // already shown.
        tvFileList_->setCurrentIndex(QModelIndex());
        tvFileList_->setCurrentCell(row, kName);
    });

    scroll_ = new QScrollArea(window);
    scroll_->setObjectName(QStringLiteral("preview"));
    scroll_->setMinimumSize(320, 320);
    scroll_->setAlignment(Qt::AlignCenter);
    mainView_ = new preview::STOMainView;
    mainView_->setObjectName(QStringLiteral("mainView"));
    mainView_->setCursor(Qt::OpenHandCursor);
    scroll_->setWidget(mainView_);
    scroll_->installEventFilter(this);
    scaleSlider_ = new preview::STOZoomSlider(mainView_, window);
    scaleSlider_->setObjectName(QStringLiteral("scaleSlider"));
    scaleSlider_->setToolTip(text("HandOff/SCALE_SLIDER_TOOLTIP"));
    scaleSlider_->setFixedWidth(120);
    txtPageIndex_ = new QLabel(window);
    txtPageIndex_->setObjectName(QStringLiteral("txtPageIndex"));
    txtPageIndex_->setMinimumWidth(80);
    txtPageIndex_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    txtPageIndex_->setAlignment(Qt::AlignCenter);

    const bool rtl = isArabicOC();
    // The tip is a key into the localized strings, while the label is shown as given.
    auto button = [window](const char* name, const QString& label, const char* tip) {
        auto* b = new QPushButton(label, window);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(text(tip));
        return b;
    };
    // Arrows point the way the pages run; mirrored in Arabic.
    btnTopPage_ =
        button("btnTopPage", rtl ? QStringLiteral("\u21E5") : QStringLiteral("\u21E4"), "TOP_PAGE_TOOLTIP");
    btnPreviousPage_ = button("btnPreviousPage", rtl ? QStringLiteral("\u25B6") : QStringLiteral("\u25C0"),
                              "PREVIOUS_PAGE_TOOLTIP");
    btnNextPage_ =
        button("btnNextPage", rtl ? QStringLiteral("\u25C0") : QStringLiteral("\u25B6"), "NEXT_PAGE_TOOLTIP");
    btnBottomPage_ = button("btnBottomPage", rtl ? QStringLiteral("\u21E4") : QStringLiteral("\u21E5"),
                            "BOTTOM_PAGE_TOOLTIP");
    btnLeftRotate_ = button("btnLeftRotate", QStringLiteral("\u21B6"), "LEFT_ROTATE_TOOLTIP");
    btnRightRotate_ = button("btnRightRotate", QStringLiteral("\u21B7"), "RIGHT_ROTATE_TOOLTIP");
    btnImageDelete_ = button("btnImageDelete", QStringLiteral("\u2715"), "IMAGE_DELETE_TOOLTIP");
    for (QPushButton* b : {btnTopPage_, btnPreviousPage_, btnNextPage_, btnBottomPage_, btnLeftRotate_,
                           btnRightRotate_, btnImageDelete_})
        b->setFixedWidth(40);
    connect(btnTopPage_, &QPushButton::clicked, this, [this] { topPage(); });
    connect(btnPreviousPage_, &QPushButton::clicked, this, [this] { previousPage(); });
    connect(btnNextPage_, &QPushButton::clicked, this, [this] { nextPage(); });
    connect(btnBottomPage_, &QPushButton::clicked, this, [this] { bottomPage(); });
    connect(btnLeftRotate_, &QPushButton::clicked, this, [this] { leftRotate(); });
    connect(btnRightRotate_, &QPushButton::clicked, this, [this] { rightRotate(); });
    connect(btnImageDelete_, &QPushButton::clicked, this, [this] { imageDelete(); });

    theOpenInFinderBtn_ = new QCheckBox(text("HandOff/OPEN_IN_FOLDER_CHECK"), window);
    theOpenInFinderBtn_->setObjectName(QStringLiteral("theOpenInFinderBtn"));
    theOpenInFinderBtn_->hide(); // the hand-off window shows the files itself
    btnCancle_ = new QVColorButton(window);
    btnCancle_->setObjectName(QStringLiteral("btnCancle"));
    btnCancle_->makeCancelButton();
    btnCancle_->setText(text("IDS_BTN_CANCEl"));
    btnCancle_->setFixedSize(110, 28);
    btnCancle_->setCornerRadius(5);
    btnCancle_->setFocusPolicy(Qt::StrongFocus);
    btnCancle_->btnAction = [this](QVBaseButton*) {
        if (onCancel) onCancel();
    };
    btnOK_ = new QVColorButton(window);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setText(text("HandOff/BUTTON_SAVE"));
    btnOK_->setCanHover(true);
    btnOK_->backgroundColor = QColor(0x1F, 0x7A, 0xD6);
    btnOK_->hoverColor = QColor(0x3A, 0x8E, 0xE6);
    btnOK_->mouseDownColor = QColor(0x16, 0x5C, 0xA3);
    btnOK_->style = QVButtonStyle::okButton;
    btnOK_->doThemeChange();
    btnOK_->setFixedSize(110, 28);
    btnOK_->setCornerRadius(5);
    btnOK_->setFocusPolicy(Qt::StrongFocus);
    btnOK_->btnAction = [this](QVBaseButton*) {
        if (onSave) onSave();
    };
    btnExit_ = new QPushButton(text("HandOff/EXIT_BUTTON"), window);
    btnExit_->setObjectName(QStringLiteral("btnExit"));
    // Exit stays hidden until showExitButton puts it in the place of Save and Cancel.
    btnExit_->hide();
    connect(btnExit_, &QPushButton::clicked, this, [this] {
        if (onExit) onExit();
    });

    auto* listBox = new QGroupBox(text("HandOff/STF_BOX_TITLE"), window);
    auto* listLayout = new QVBoxLayout(listBox);
    auto* label = new QLabel(text("STF_TABLEVIEW_TEXTFILED_TITLE"), listBox);
    label->setObjectName(QStringLiteral("txtSelectedContent"));
    label->setWordWrap(true);
    listLayout->addWidget(label);
    listLayout->addWidget(tvFileList_);
    auto* previewBox = new QGroupBox(text("HandOff/STF_BOX_PREVIEW_TITLE"), window);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(scroll_, 1);
    auto* pages = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnTopPage_, btnPreviousPage_, txtPageIndex_,
                                                      btnNextPage_, btnBottomPage_})
        pages->addWidget(w);
    pages->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{btnLeftRotate_, btnRightRotate_, btnImageDelete_})
        pages->addWidget(w);
    pages->addWidget(scaleSlider_);
    previewLayout->addLayout(pages);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(listBox, 0);
    boxes->addWidget(previewBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(theOpenInFinderBtn_);
    buttons->addStretch(1);
    buttons->addWidget(btnCancle_);
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnExit_);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(boxes, 1);
    layout->addLayout(buttons);
    if (rtl) window->setLayoutDirection(Qt::RightToLeft);

    // Key-view loop: navigation, the edits, the slider, the list, Cancel, Save.
    QWidget::setTabOrder(btnTopPage_, btnPreviousPage_);
    QWidget::setTabOrder(btnPreviousPage_, btnNextPage_);
    QWidget::setTabOrder(btnNextPage_, btnBottomPage_);
    // Arabic visits the right-turn button before the left-turn one. The same choice is made in the
    // three calls here, or the chain would skip a button.
    QWidget::setTabOrder(btnBottomPage_, rtl ? btnRightRotate_ : btnLeftRotate_);
    QWidget::setTabOrder(rtl ? btnRightRotate_ : btnLeftRotate_, rtl ? btnLeftRotate_ : btnRightRotate_);
    QWidget::setTabOrder(rtl ? btnLeftRotate_ : btnRightRotate_, btnImageDelete_);
    QWidget::setTabOrder(btnImageDelete_, scaleSlider_);
    QWidget::setTabOrder(scaleSlider_, tvFileList_);
    QWidget::setTabOrder(tvFileList_, btnCancle_);
    QWidget::setTabOrder(btnCancle_, btnOK_);
}

STDTAWindowController::~STDTAWindowController() {
    // The preview sits inside the window and is destroyed with it, so it has to release its page
    // memory before the window goes.
    if (mainView_) mainView_->releaseViewMemory();
    delete window_.data();
}

bool STDTAWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_ && event->type() == QEvent::Resize) {
        // The page is fitted again once the layout gave the view its new size.
        QTimer::singleShot(0, this, [this] {
            // Setting the page that is already current makes the preview fit it to the new size;
            // the slider then reads the new scale. The event itself still goes on to the base
            // filter.
            if (mainView_->getPageCount() > 0) mainView_->setCurrentPage(mainView_->getCurrentPage());
            scaleSlider_->sync();
        });
    }
    if (watched == window_ && event->type() == QEvent::Close) {
        // The close box is Cancel: the window never closes by itself.
        event->ignore();
        // The callback is put off until the close event has been handled, since cancelling may
        // tear the window down. It is tested again when the timer fires, because it may have been
        // cleared meanwhile.
        if (onCancel)
            QTimer::singleShot(0, this, [this] {
                if (onCancel) onCancel();
            });
        return true;
    }
    // While a name is being edited, Escape is left to the editor and does not cancel the window.
    if (watched == window_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !tvFileList_->isEditing()) {
        if (onCancel) onCancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void STDTAWindowController::alertOK(const QString& key, const QString& informative) {
    appkit::Alert a;
    a.key = key;
    a.style = 2;
    a.title = g_dragAppTitleName;
    a.message = g_dragAppTitleName;
    // An empty informative text means that the key itself names the message; callers with
    // arguments pass the finished text.
    a.informative = informative.isEmpty() ? getLocalString(key) : informative;
    a.buttons = {text("QVMC_ALERT_OK_BUTTON")};
    appkit::AlertPresenter::current().runModal(a);
}

// ---- opening ----

bool STDTAWindowController::setContentInfo(const QVariantMap& userInfo) {
    // Both members are assigned only after the path count and the plist type have been checked, so
    // a refused call leaves the controller as it was.
    const QStringList paths = userInfo.value(QStringLiteral("Path")).toStringList();
    if (paths.size() != 1) return false;
    const QVariant read = plist::readPlist(paths.front());
    if (read.typeId() != QMetaType::QVariantMap) return false;
    dictScanContentInfo_ = read.toMap();
    plistPath_ = paths.front();
    return true;
}

void STDTAWindowController::initView() {
    // This is the same folder that saveEditInfo creates before the edited copies are written.
    mainView_->setTempEdieFolderName(g_dragEditPath);
}

void STDTAWindowController::setDataSource() {
    tvFileList_->horizontalHeader()->setSectionsMovable(false);
    tvFileList_->scrollToTop();
}

void STDTAWindowController::initMainWindow() {
    nCurrentFileIndex_ = 0;
    tvFileList_->setHorizontalHeaderLabels({text("HandOff/STF_FILE_NO_TITLE"),
                                            text("HandOff/STF_FILE_TITLE_TITLE"), text("STF_FILE_TYPE_TITLE"),
                                            text("IDS_Metabasic_totalpage")});
    tvFileList_->setColumnWidth(kNumber, 40);
    tvFileList_->setColumnWidth(kType, 52);
    tvFileList_->setColumnWidth(kPage, 52);
    const QVariantMap old = files_->getOldContentsInfo();
    const int count = int(integerOf(old.value(QStringLiteral("ContentsCount"))));
    // Document keys count from 1 while arrFilesEditInfo_ counts from 0. Every document appends an
    // entry, even one without usable files, so the two stay aligned.
    for (int d = 1; d <= count; ++d)
        initFilesEditInfo(old.value(contentKey(d)).toMap());
    // The folder of the first document's first file is taken as the save folder; the check for
    // equal names probes it for case sensitivity.
    if (count > 0)
        files_->setSaveFolder(QFileInfo(firstPath(old.value(contentKey(1)).toMap())).absolutePath());
    reloadList();
    // With -1, selecting row 0 below counts as a change. selectionChanged then loads the document
    // and has no earlier one whose turns it would store.
    nCurrentFileIndex_ = -1;
    if (documentCount() > 0) {
        tvFileList_->setCurrentCell(0, kName);
    } else {
        nCurrentFileIndex_ = 0;
        refreshControls();
    }
    // Qt applies modality when a window is shown, so it has to be set before orderFront.
    window_->setWindowModality(Qt::ApplicationModal);
    window_->resize(window_->minimumSize());
    appkit::orderFront(window_);
    btnCancle_->setFocus();
}

void STDTAWindowController::initFilesEditInfo(const QVariantMap& content) {
    QVariantMap records;
    const QVariantList list = content.value(kFileDataArray).toList();
    for (int i = 0; i < list.size(); ++i) {
        const QVariantMap f = list.at(i).toMap();
        // A file without a path or an ID gets no record, yet it still uses up its number: the
        // index below is the page position in the file list, counted from 1.
        if (!f.contains(kFilePath) || !f.contains(kFileID)) continue;
        const QString path = f.value(kFilePath).toString();
        records.insert(
            f.value(kFileID).toString(),
            QVariantMap{{kModifyDate, modified(path)},
                        {kRecordPath, path},
                        {kRecordIndex, i + 1},
                        {QStringLiteral("Password"), f.value(QStringLiteral("Password")).toString()}});
    }
    arrFilesEditInfo_ << records;
}

// Read from the current contents on every call, so the number drops as soon as a document has been
// removed.
int STDTAWindowController::documentCount() const {
    return int(integerOf(files_->getContentsInfo().value(QStringLiteral("ContentsCount"))));
}

QVariantMap STDTAWindowController::document(int index) const {
    // Row 0 is the document under contentKey(1). An unknown index gives an empty map, which the
    // callers treat as a document without files.
    return files_->getContentsInfo().value(contentKey(index + 1)).toMap();
}

bool STDTAWindowController::isLocked(int index) const {
    const QVariantMap c = document(index);
    // Only a document that carries ExportStatus with value 0 is locked; without the entry it can
    // be edited.
    return c.contains(QStringLiteral("ExportStatus")) &&
           integerOf(c.value(QStringLiteral("ExportStatus"))) == 0;
}

void STDTAWindowController::reloadList() {
    // Filling the cells must not look like typing. The flag makes nameEdited return at once, and
    // the blocker keeps the table from sending itemChanged and currentCellChanged at all.
    bReloadFileForImageDel_ = true;
    const QSignalBlocker blocker(tvFileList_);
    const int count = documentCount();
    tvFileList_->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        const QVariantMap content = document(r);
        auto cell = [&](int column, const QString& value, bool editable) {
            // The table takes ownership of the item and deletes the one it replaces, so reloading
            // does not pile up items.
            auto* item = new QTableWidgetItem(value);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                           (editable ? Qt::ItemIsEditable : Qt::NoItemFlags));
            tvFileList_->setItem(r, column, item);
        };
        cell(kNumber, QString::number(r + 1), false);
        cell(kName, content.value(kDisplayName).toString(), !isLocked(r));
        cell(kType, QFileInfo(firstPath(content)).suffix().toUpper(), false);
        cell(kPage, QString::number(integerOf(content.value(QStringLiteral("TotalPageCount")))), false);
    }
    bReloadFileForImageDel_ = false;
}

// ---- names ----

int STDTAWindowController::checkFileNameIsAvailable(const QString& name) {
    // Returns 0 for a usable name, else the reason. A slash would be read as a folder separator
    // and a leading dot would hide the file. Examples: a.b passes, while .a and a:b do not.
    if (name.isEmpty()) return kNameEmpty;
    if (name.startsWith(u'.') || name.contains(u'/') || name.contains(u':')) return kNameCannotBeUsed;
    return 0;
}

void STDTAWindowController::showStoredName(int row) {
    QTableWidgetItem* item = tvFileList_->item(row, kName);
    if (!item) return;
    // Without the blocker, putting the old text back would arrive in nameEdited as a new edit.
    const QSignalBlocker blocker(tvFileList_);
    item->setText(document(row).value(kDisplayName).toString());
}

void STDTAWindowController::nameEdited(QTableWidgetItem* item) {
    if (bReloadFileForImageDel_ || !item || item->column() != kName) return;
    const int row = item->row();
    const QString typed = item->text();
    // Ending an edit without a change is no edit: neither the edited flag nor the contents are
    // touched.
    if (typed == document(row).value(kDisplayName).toString()) return;
    // The typed text is kept even when it is refused below, because runOK reads it to learn that
    // the edit it just ended has failed.
    strChangedFileName_ = typed;
    m_fileIsEdit_ = true;
    const int code = checkFileNameIsAvailable(typed);
    if (code != 0) {
        // The cell shows the old name again before the message.
        QTimer::singleShot(0, this, [this, row] { showStoredName(row); });
        alertOK(code == kNameEmpty ? QStringLiteral("MSG_FILE_NAME_EMPTY")
                                   : QStringLiteral("SYE_FILE_CANT_BE_USED"));
        return;
    }
    // The maps are values, so a change to the inner one counts only after it has been put back
    // into the outer one and handed to files_.
    QVariantMap contents = files_->getContentsInfo();
    QVariantMap content = contents.value(contentKey(row + 1)).toMap();
    content.insert(kDisplayName, typed);
    contents.insert(contentKey(row + 1), content);
    files_->updateContentsInfo(contents);
    files_->addEditedNumber(contentKey(row + 1));
}

// Compares each pair of documents once and returns the first shared name with its extension, or an
// empty string when there is none. Scan and scan, both pdf, clash only in a folder that ignores
// case.
QString STDTAWindowController::isFileNameSameExist() const {
    const bool sensitive = checkIsSystemCaseSensitive(files_->getSaveFolder());
    const int count = documentCount();
    for (int i = 0; i < count; ++i) {
        const QVariantMap a = document(i);
        const QString extension = QFileInfo(firstPath(a)).suffix();
        const QString name = a.value(kDisplayName).toString();
        for (int j = i + 1; j < count; ++j) {
            const QVariantMap b = document(j);
            // Documents with different extensions end up as different files, so a.pdf and a.jpg
            // may share a title.
            if (QFileInfo(firstPath(b)).suffix() != extension) continue;
            const QString other = b.value(kDisplayName).toString();
            if (sensitive ? name == other : name.toUpper() == other.toUpper())
                return name + (extension.isEmpty() ? QString() : u'.' + extension);
        }
    }
    return {};
}

bool STDTAWindowController::runOK() {
    if (tvFileList_->isEditing()) {
        // Deselecting and selecting the row again ends the edit, which checks and stores the name.
        const int row = tvFileList_->currentRow();
        // The text is emptied first, so a value found after the edit has ended can only come from
        // this edit. nameEdited has already shown its message by then, and the save just stops.
        strChangedFileName_.clear();
        tvFileList_->setCurrentIndex(QModelIndex());
        tvFileList_->setCurrentCell(row, kName);
        if (!strChangedFileName_.isEmpty() && checkFileNameIsAvailable(strChangedFileName_) != 0)
            return false;
    }
    const QString same = isFileNameSameExist();
    if (!same.isEmpty()) {
        alertOK(QStringLiteral("SAME_FILE_NAME_LIST_MSG"), text("SAME_FILE_NAME_LIST_MSG").arg(same));
        return false;
    }
    return true;
}

// ---- pages ----

void STDTAWindowController::selectionChanged(int row) {
    // Row -1 arrives when the current index is cleared to end an edit, and the shown row arrives
    // when it is selected again; neither may reload the preview.
    if (row < 0 || row == nCurrentFileIndex_ || row >= documentCount()) return;
    // The preview still holds the old document's turns here. Once showDocument has loaded the new
    // files they could no longer be assigned to the right document.
    if (nCurrentFileIndex_ >= 0) setFilesEditInfo(nCurrentFileIndex_);
    nCurrentFileIndex_ = row;
    // The order matters: the files are loaded first, then their stored turns are applied, and only
    // then is page 1 shown.
    showDocument();
    setPageRotateInfo();
    if (mainView_->getPageCount() > 0) mainView_->setCurrentPage(1);
    refreshControls();
}

// The preview shows the document's files; it is loaded again only when they change.
void STDTAWindowController::showDocument() {
    const QVariantMap content = document(nCurrentFileIndex_);
    QStringList paths;
    for (const QVariant& f : content.value(kFileDataArray).toList())
        paths << f.toMap().value(kFilePath).toString();
    // The joined paths identify what is loaded. Removing a page changes the list and so the key,
    // while a new title leaves the preview alone.
    const QString key = paths.join(u'\n');
    if (key == shownKey_) return;
    QVariantMap record{{QStringLiteral("FileCount"), int(paths.size())},
                       {kFileDataArray, content.value(kFileDataArray)}};
    if (content.contains(QStringLiteral("ContentID")))
        record.insert(QStringLiteral("ContentID"), content.value(QStringLiteral("ContentID")));
    mainView_->reSetSTOFileWithContentsInfo(record, 0);
    shownKey_ = key;
}

// Stores the preview's page infos in the records of the document at index, which must be the one
// on show. An index without a record, a document without files or a preview without infos leaves
// the records untouched.
void STDTAWindowController::setFilesEditInfo(int index) {
    if (index < 0 || index >= arrFilesEditInfo_.size()) return;
    const QVariantList fileList = document(index).value(kFileDataArray).toList();
    if (fileList.isEmpty()) return;
    const QVariantMap* infos = mainView_->getPageInfosDic();
    if (!infos) return;
    // The pointer leads to the preview's own map, so the records get a copy that later page
    // changes do not reach.
    const QVariantMap copy = *infos;
    QVariantMap records = arrFilesEditInfo_.at(index).toMap();
    bool changed = false;
    for (const QVariant& f : fileList) {
        const QString id = f.toMap().value(kFileID).toString();
        if (!records.contains(id)) continue;
        QVariantMap r = records.value(id).toMap();
        const QDateTime now = modified(r.value(kRecordPath).toString());
        // A file whose date still matches takes the current infos. A new date means that the file
        // has changed since it was recorded, so its stored turns may no longer fit.
        if (r.value(kModifyDate).toDateTime() == now) {
            r.insert(kEdited, copy);
        } else {
            r.insert(kModifyDate, now);
            changed = true;
        }
        records.insert(id, r);
    }
    // One changed file discards the stored edits of the whole document. With files A, B and C, a
    // new date on B clears all three.
    if (changed)
        for (auto it = records.begin(); it != records.end(); ++it) {
            QVariantMap r = it.value().toMap();
            r.remove(kEdited);
            it.value() = r;
        }
    arrFilesEditInfo_[index] = records;
}

void STDTAWindowController::setPageRotateInfo() {
    // The counterpart of setFilesEditInfo: it gives the stored turns back to the preview after a
    // document has been loaded. The bounds are checked because the selection can be empty.
    if (arrFilesEditInfo_.isEmpty() || nCurrentFileIndex_ >= documentCount() ||
        nCurrentFileIndex_ >= arrFilesEditInfo_.size())
        return;
    QVariantMap records = arrFilesEditInfo_.at(nCurrentFileIndex_).toMap();
    const QVariantList fileList = document(nCurrentFileIndex_).value(kFileDataArray).toList();
    bool changed = false;
    for (const QVariant& f : fileList) {
        const QString id = f.toMap().value(kFileID).toString();
        if (!records.contains(id)) continue;
        QVariantMap r = records.value(id).toMap();
        const QDateTime now = modified(r.value(kRecordPath).toString());
        // The new date is recorded at once, so the change is noticed one time and later edits of
        // the file can be stored again.
        if (!r.contains(kModifyDate) || r.value(kModifyDate).toDateTime() != now) {
            r.insert(kModifyDate, now);
            records.insert(id, r);
            changed = true;
        }
    }
    QVariantMap infos;
    if (changed) {
        for (auto it = records.begin(); it != records.end(); ++it) {
            QVariantMap r = it.value().toMap();
            r.remove(kEdited);
            it.value() = r;
        }
    } else {
        // setFilesEditInfo writes the same infos to the files of a document, so the first file's
        // record is enough to restore them.
        infos =
            records.value(fileList.value(0).toMap().value(kFileID).toString()).toMap().value(kEdited).toMap();
    }
    arrFilesEditInfo_[nCurrentFileIndex_] = records;
    // A null pointer tells the preview that this document has no stored turns, so those of the
    // previous one do not stay on.
    mainView_->setPageInfosDic(infos.isEmpty() ? nullptr : &infos, true);
}

void STDTAWindowController::recountPages() {
    // The sums are kept per shown document. refreshControls sets the index to -1 first, which
    // forces a new count after pages have changed.
    if (nCurrentFileIndex_ == nSelectIndexForCalculatePages_) return;
    nPreviousPageDisplay_ = 0;
    nTotalPageDisplay_ = 0;
    QVariantMap contents = files_->getContentsInfo();
    const int count = documentCount();
    for (int d = 0; d < count; ++d) {
        // A gap in the numbered documents resets both sums and leaves the index unset, so the next
        // call counts again.
        if (!contents.contains(contentKey(d + 1))) {
            nPreviousPageDisplay_ = nTotalPageDisplay_ = 0;
            return;
        }
        QVariantMap c = contents.value(contentKey(d + 1)).toMap();
        int pages = int(integerOf(c.value(QStringLiteral("TotalPageCount"))));
        // For the shown document the preview's real page count wins over the stored one, and the
        // difference is written to the contents and the table cell.
        if (d == nCurrentFileIndex_ && pages != mainView_->getPageCount()) {
            pages = mainView_->getPageCount();
            c.insert(QStringLiteral("TotalPageCount"), pages);
            contents.insert(contentKey(d + 1), c);
            files_->updateContentsInfo(contents);
            if (QTableWidgetItem* item = tvFileList_->item(d, kPage)) {
                const QSignalBlocker blocker(tvFileList_);
                item->setText(QString::number(pages));
            }
        }
        // With documents of 3, 2 and 4 pages and the second one shown, the sums are 3 and 9, so
        // its page 2 reads 5/9.
        if (d < nCurrentFileIndex_) nPreviousPageDisplay_ += pages;
        nTotalPageDisplay_ += pages;
    }
    nSelectIndexForCalculatePages_ = nCurrentFileIndex_;
}

int STDTAWindowController::getCurrentPage_AllContents() {
    // nPreviousPageDisplay_ belongs to the document counted last, so the count has to come before
    // the sum.
    recountPages();
    return nPreviousPageDisplay_ + mainView_->getCurrentPage();
}

int STDTAWindowController::getTotalPage_AllContents() {
    recountPages();
    return nTotalPageDisplay_;
}

QString STDTAWindowController::pageText() const {
    return txtPageIndex_->text();
}

void STDTAWindowController::refreshControls() {
    // Call this after any change of page, document or page count: it recounts, then sets the
    // label, the focus and the buttons from the new numbers.
    nSelectIndexForCalculatePages_ = -1;
    const int page = documentCount() > 0 ? getCurrentPage_AllContents() : 0;
    const int total = documentCount() > 0 ? getTotalPage_AllContents() : 0;
    scaleSlider_->sync();
    if (isArabic())
        txtPageIndex_->setText(
            QStringLiteral("%1 / %2").arg(arabicDigitToIndianDigit(QString::number(page)),
                                          arabicDigitToIndianDigit(QString::number(total))));
    else
        txtPageIndex_->setText(QStringLiteral("%1/%2").arg(page).arg(total));
    // Focus leaves a button that becomes disabled for its usable counterpart.
    QWidget* focused = window_->focusWidget();
    // One page or none leaves nowhere to go, and no counterpart button could take the focus
    // either.
    if (total <= 1) {
        for (QPushButton* b : {btnTopPage_, btnPreviousPage_, btnNextPage_, btnBottomPage_})
            b->setEnabled(false);
    } else {
        const bool atEnd = page == total;
        // The page counts across the whole batch, so page 1 of the second document keeps Previous
        // enabled.
        btnTopPage_->setEnabled(page != 1);
        btnPreviousPage_->setEnabled(page != 1);
        btnNextPage_->setEnabled(!atEnd);
        btnBottomPage_->setEnabled(!atEnd);
        // With more than one page the batch cannot be at both ends at once, so the button that
        // receives the focus is enabled.
        if ((focused == btnTopPage_ || focused == btnPreviousPage_) && !btnPreviousPage_->isEnabled())
            btnNextPage_->setFocus();
        if ((focused == btnNextPage_ || focused == btnBottomPage_) && !btnNextPage_->isEnabled())
            btnPreviousPage_->setFocus();
    }
    // The count is tested first, so an empty batch is not asked for the state of a document it
    // does not have.
    const bool locked = documentCount() == 0 || isLocked(nCurrentFileIndex_);
    btnLeftRotate_->setEnabled(!locked);
    btnRightRotate_->setEnabled(!locked);
    setDelBtnStatus();
}

void STDTAWindowController::setDelBtnStatus() {
    // The last page of the only document cannot be deleted, so a batch does not become empty
    // through this button.
    const bool single = documentCount() == 1 && mainView_->getPageCount() < 2;
    btnImageDelete_->setEnabled(documentCount() > 0 && !single && !isLocked(nCurrentFileIndex_));
}

void STDTAWindowController::selectContent(int row, bool lastPage) {
    setFilesEditInfo(nCurrentFileIndex_);
    // The selection signal runs selectionChanged before this call returns, which loads the
    // document at page 1. Moving to the last page therefore has to come afterwards.
    tvFileList_->setCurrentCell(row, kName);
    tvFileList_->scrollToItem(tvFileList_->item(row, kName));
    if (lastPage && mainView_->getPageCount() > 0) mainView_->setCurrentPage(mainView_->getPageCount());
    refreshControls();
}

void STDTAWindowController::topPage() {
    // In the first document the preview moves by itself. From another one, selecting row 0 already
    // ends on page 1.
    if (nCurrentFileIndex_ == 0) {
        mainView_->topPage();
        refreshControls();
    } else {
        selectContent(0, false);
    }
}

void STDTAWindowController::previousPage() {
    // Going back from page 1 of the second document shows the last page of the first one, so
    // paging runs through the batch without a break.
    if (mainView_->getCurrentPage() <= 1 && nCurrentFileIndex_ > 0) {
        selectContent(nCurrentFileIndex_ - 1, true);
    } else {
        mainView_->previousPage();
        refreshControls();
    }
}

void STDTAWindowController::nextPage() {
    // After a document's last page comes page 1 of the next; at the end of the batch the call is
    // left to the preview.
    if (mainView_->getCurrentPage() >= mainView_->getPageCount() &&
        nCurrentFileIndex_ + 1 < documentCount()) {
        selectContent(nCurrentFileIndex_ + 1, false);
    } else {
        mainView_->nextPage();
        refreshControls();
    }
}

void STDTAWindowController::bottomPage() {
    // The last document is reached through the list, so its turns are restored before its last
    // page is shown.
    if (documentCount() < 2 || nCurrentFileIndex_ == documentCount() - 1) {
        mainView_->bottomPage();
        refreshControls();
    } else {
        selectContent(documentCount() - 1, true);
    }
}

// ---- page edits ----

bool STDTAWindowController::rotateImage(int degrees) {
    const QVariantMap content = document(nCurrentFileIndex_);
    const QString first = firstPath(content);
    // A jpg document has one file per page, so page 3 is checked at list index 2. A pdf keeps its
    // pages in one file, and that file is checked for every page.
    const QString checked = first.contains(QLatin1String(".jpg"))
                                ? content.value(kFileDataArray)
                                      .toList()
                                      .value(mainView_->getCurrentPage() - 1)
                                      .toMap()
                                      .value(kFilePath)
                                      .toString()
                                : first;
    if ((first.contains(QLatin1String(".jpg")) || first.contains(QLatin1String(".pdf"))) &&
        !preview::STOMainView::checkFileAccess(checked)) {
        alertOK(QStringLiteral("STF_MSG_NOT_ACCESS"));
        return false;
    }
    // The edited flag is set only after the preview has really turned the page; a refused turn
    // does not make the window ask about unsaved changes.
    if (!mainView_->rotatePage(degrees)) {
        alertOK(QStringLiteral("STF_MSG_NOT_ACCESS"));
        return false;
    }
    m_fileIsEdit_ = true;
    mainView_->setPageInfosDic(mainView_->getPageInfosDic(), true);
    mainView_->setCurrentPage(mainView_->getCurrentPage());
    // The turn is copied to the records right away, so they match the preview whichever way the
    // user goes next.
    setFilesEditInfo(nCurrentFileIndex_);
    scaleSlider_->sync();
    return true;
}

void STDTAWindowController::imageDelete() {
    if (!firstShowDeleteMsg()) {
        // The flag is set before the answer is known, so a No also counts as asked and the next
        // deletion starts without the question.
        firstShowDeleteMsg() = true;
        appkit::Alert a;
        a.key = QStringLiteral("STF_MSG_DELETE");
        a.style = 2;
        a.title = g_dragAppTitleName;
        a.message = g_dragAppTitleName;
        a.informative = text("STF_MSG_DELETE");
        a.buttons = {text("YES_BUTTON"), text("NO_BUTTON")};
        // Button 0 is Yes; any other result keeps the page.
        if (appkit::AlertPresenter::current().runModal(a) != 0) return;
    }
    deleteImage();
}

// Takes the shown document out of the batch and selects a neighbour. deleteImage calls it for a
// document on its last page, and setDelBtnStatus keeps the button off when that document is the
// only one, so at least one remains.
void STDTAWindowController::removeShownDocument() {
    const QVariantMap contents = files_->getContentsInfo();
    const int count = documentCount();
    const int d = nCurrentFileIndex_;
    // The map is built anew from the count, the ProfileID and the documents, so no entry stays
    // behind under the highest old number.
    QVariantMap renumbered{{QStringLiteral("ContentsCount"), count - 1}};
    if (contents.contains(QStringLiteral("ProfileID")))
        renumbered.insert(QStringLiteral("ProfileID"), contents.value(QStringLiteral("ProfileID")));
    // The numbers close up: when the second of three documents goes, number 3 is stored under
    // number 2.
    for (int i = 1, to = 1; i <= count; ++i)
        if (i != d + 1) renumbered.insert(contentKey(to++), contents.value(contentKey(i)));
    files_->updateContentsInfo(renumbered);
    // The records move up together with the contents; otherwise each later document would be
    // paired with its neighbour's edits.
    if (d < arrFilesEditInfo_.size()) arrFilesEditInfo_.removeAt(d);
    files_->removeEditedNumber(contentKey(d + 1));
    const bool wasLast = d == count - 1;
    // The following document slides into the freed row, so the row stays the same unless the last
    // one was removed: of three, removing row 2 selects row 1.
    const int row = wasLast ? d - 1 : d;
    // The removed document's turns are cleared from the preview before the next one is loaded
    // there.
    mainView_->setPageInfosDic(nullptr, false);
    reloadList();
    nCurrentFileIndex_ = -1;
    // An empty key makes showDocument load the files instead of taking them for the ones on show.
    shownKey_.clear();
    {
        // selectionChanged must not run here: the steps it would take are done by hand below,
        // ending on the last page when the removed document was the last one.
        const QSignalBlocker blocker(tvFileList_);
        tvFileList_->setCurrentCell(row, kName);
    }
    tvFileList_->scrollToItem(tvFileList_->item(row, kName));
    nCurrentFileIndex_ = row;
    showDocument();
    setPageRotateInfo();
    if (mainView_->getPageCount() > 0) mainView_->setCurrentPage(wasLast ? mainView_->getPageCount() : 1);
    bool allLocked = true;
    // When only locked documents remain there is nothing to edit, and Exit takes the place of Save
    // and Cancel.
    for (int i = 0; i < documentCount(); ++i)
        allLocked = allLocked && isLocked(i);
    showExitButton(allLocked);
}

void STDTAWindowController::showExitButton(bool exit) {
    btnOK_->setVisible(!exit);
    btnCancle_->setVisible(!exit);
    btnExit_->setVisible(exit);
    btnExit_->setDefault(exit);
}

void STDTAWindowController::deleteImage() {
    // The focus has to be noted before the button is disabled, because disabling takes it away;
    // each way out gives it back if the button is usable again. While disabled, the button cannot
    // start a second deletion.
    const bool hadFocus = btnImageDelete_->hasFocus();
    btnImageDelete_->setEnabled(false);
    const int p = mainView_->getCurrentPage();
    const int d = nCurrentFileIndex_;
    QVariantMap content = document(d);
    QVariantList fileList = content.value(kFileDataArray).toList();
    const QString first = firstPath(content);
    // The common end of a deletion that did not happen: the button gets its proper state again,
    // and only an access problem is reported to the user.
    auto wayOut = [&](bool noAccess) {
        setDelBtnStatus();
        if (hadFocus && btnImageDelete_->isEnabled()) btnImageDelete_->setFocus();
        if (noAccess) alertOK(QStringLiteral("STF_MSG_NOT_ACCESS"));
    };
    if (fileList.isEmpty() || first.isEmpty()) return wayOut(false);
    // Whatever is not a pdf is handled as one file per page, so page p belongs to list index p -
    // 1.
    const bool jpeg = !first.contains(QLatin1String(".pdf"));
    const QString checked = jpeg ? fileList.value(p - 1).toMap().value(kFilePath).toString() : first;
    if (!preview::STOMainView::checkFileAccess(checked)) return wayOut(true);
    m_fileIsEdit_ = true;
    // Deleting a document's last page removes the document itself instead of leaving one with no
    // pages.
    if (mainView_->getPageCount() <= 1) {
        removeShownDocument();
        refreshControls();
        if (hadFocus && btnImageDelete_->isEnabled()) btnImageDelete_->setFocus();
        return;
    }
    QVariantMap contents = files_->getContentsInfo();
    if (!jpeg) {
        if (!mainView_->deletePage()) return wayOut(true);
        content.insert(QStringLiteral("TotalPageCount"),
                       int(integerOf(content.value(QStringLiteral("TotalPageCount")))) - 1);
        contents.insert(contentKey(d + 1), content);
        files_->updateContentsInfo(contents);
        // The loaded record's own entry follows.
        const int position = int(integerOf(content.value(QStringLiteral("ContentID")))) - 1;
        QVariantMap scanContents = dictScanContentInfo_.value(QStringLiteral("CONTENTS")).toMap();
        QVariantList data = scanContents.value(QStringLiteral("ContentsData")).toList();
        // ContentID counts from 1, so ID 3 is entry 2. A missing ID gives -1 and leaves the loaded
        // record alone.
        if (position >= 0 && position < data.size()) {
            QVariantMap entry = data.at(position).toMap();
            entry.insert(QStringLiteral("TotalPageCount"),
                         int(integerOf(entry.value(QStringLiteral("TotalPageCount")))) - 1);
            data[position] = entry;
            scanContents.insert(QStringLiteral("ContentsData"), data);
            dictScanContentInfo_.insert(QStringLiteral("CONTENTS"), scanContents);
        }
        setFilesEditInfo(d);
        const int pages = mainView_->getPageCount();
        // If p is now beyond the count, the last page was the one deleted. With p 3 and 2 pages
        // left, the next document is shown, or page 2 when there is none.
        if (p > pages && d + 1 < documentCount()) {
            selectContent(d + 1, false);
        } else {
            mainView_->setCurrentPage(std::min(p, pages));
        }
    } else {
        QVariantMap records = arrFilesEditInfo_.value(d).toMap();
        // Each file is checked for a record before the first change, so leaving here keeps
        // records, contents and preview in agreement.
        for (const QVariant& f : fileList) {
            const QString id = f.toMap().value(kFileID).toString();
            if (id.isEmpty() || !records.contains(id)) return wayOut(false);
        }
        if (fileList.size() < 2) return wayOut(false);
        for (const QVariant& f : fileList) {
            const QString id = f.toMap().value(kFileID).toString();
            QVariantMap r = records.value(id).toMap();
            // The record index is the page number. Deleting page 2 of four drops the record with
            // index 2 and turns 3 and 4 into 2 and 3.
            const int index = int(integerOf(r.value(kRecordIndex)));
            if (index == p) {
                records.remove(id);
            } else if (index > p) {
                r.insert(kRecordIndex, index - 1);
                records.insert(id, r);
            }
        }
        // Only the list loses the page here; the file stays on disk until the save sets it aside,
        // so cancelling keeps it.
        fileList.removeAt(p - 1);
        content.insert(kFileDataArray, fileList);
        content.insert(QStringLiteral("FileCount"), int(fileList.size()));
        content.insert(QStringLiteral("TotalPageCount"), int(fileList.size()));
        contents.insert(contentKey(d + 1), content);
        files_->updateContentsInfo(contents);
        // Turns of the pages after p move down one page.
        const QVariantMap* infos = mainView_->getPageInfosDic();
        const QVariantMap turns = infos ? infos->value(kRotateInfo).toMap() : QVariantMap();
        QVariantMap moved;
        for (auto it = turns.cbegin(); it != turns.cend(); ++it) {
            // The keys are page numbers written as text. After page 2 is deleted, the turn under 3
            // is stored under 2, and one under 1 stays where it is.
            const int page = it.key().toInt();
            if (page == p) continue;
            moved.insert(QString::number(page > p ? page - 1 : page), it.value());
        }
        const QVariantMap newInfos{{kRotateInfo, moved}};
        // The remaining files all get the shifted turns, because setPageRotateInfo reads them from
        // whichever file comes first.
        for (auto it = records.begin(); it != records.end(); ++it) {
            QVariantMap r = it.value().toMap();
            r.insert(kEdited, newInfos);
            it.value() = r;
        }
        arrFilesEditInfo_[d] = records;
        // The list is already one shorter, so its size plus one is the old page count.
        const bool wasLastPage = p == int(fileList.size()) + 1;
        if (wasLastPage && d + 1 < documentCount()) {
            // selectContent stores the preview's turns for this document once more. The shifted
            // ones have to be in the preview by then, or the old page numbers would overwrite the
            // records.
            mainView_->setPageInfosDic(&newInfos, false);
            selectContent(d + 1, false);
        } else {
            QVariantMap record{{QStringLiteral("FileCount"), int(fileList.size())},
                               {kFileDataArray, fileList}};
            if (content.contains(QStringLiteral("ContentID")))
                record.insert(QStringLiteral("ContentID"), content.value(QStringLiteral("ContentID")));
            mainView_->reSetSTOFileWithContentsInfo(record, p);
            QStringList paths;
            for (const QVariant& f : fileList)
                paths << f.toMap().value(kFilePath).toString();
            // The preview was loaded directly, so the key is updated by hand; otherwise the next
            // showDocument would load the same files again.
            shownKey_ = paths.join(u'\n');
            mainView_->setPageInfosDic(&newInfos, false);
            mainView_->setCurrentPage(std::min(p, int(fileList.size())));
        }
    }
    if (QTableWidgetItem* item = tvFileList_->item(nCurrentFileIndex_, kPage)) {
        const QSignalBlocker blocker(tvFileList_);
        item->setText(
            QString::number(integerOf(document(nCurrentFileIndex_).value(QStringLiteral("TotalPageCount")))));
    }
    refreshControls();
    if (hadFocus && btnImageDelete_->isEnabled()) btnImageDelete_->setFocus();
}

// ---- saving ----

QVariantMap STDTAWindowController::getCompressType() const {
    static const char* const kinds[] = {"SCAN", "SCANCARD", "SCANRECEIPT", "SCANPHOTO"};
    QVariantMap out;
    for (int d = 0; d < documentCount(); ++d) {
        const QVariantMap c = document(d);
        const int k = int(integerOf(c.value(QStringLiteral("DocType"))));
        if (k < 1 || k > 4) break;
        // DocType counts from 1, so 3 reads the settings stored under SCANRECEIPT. The result maps
        // each FileID to the FileSize value of its kind.
        const QVariantMap settings = dictScanContentInfo_.value(QLatin1String(kinds[k - 1])).toMap();
        if (!settings.contains(QStringLiteral("FileSize")) || !c.contains(kFileDataArray)) break;
        for (const QVariant& f : c.value(kFileDataArray).toList())
            if (f.toMap().contains(kFileID))
                out.insert(f.toMap().value(kFileID).toString(), settings.value(QStringLiteral("FileSize")));
    }
    return out;
}

QString STDTAWindowController::getEditFileCreator() const {
    const QVariantMap info = dictScanContentInfo_.value(QStringLiteral("INFO")).toMap();
    // An empty result means that no scanner name is known; saveEditInfo then uses its plain name
    // instead.
    if (!info.contains(QStringLiteral("ScannerName"))) return {};
    QString creator =
        QStringLiteral("Quvindra Zove #%1").arg(info.value(QStringLiteral("ScannerName")).toString());
    // The additions follow the scanner name in a fixed order: EZR directly after it, then (W)
    // after a space.
    if (integerOf(info.value(QStringLiteral("AEDevice"))) == 1) creator += QStringLiteral("EZR");
    if (integerOf(info.value(QStringLiteral("ConnectMode"))) == 2) creator += QStringLiteral(" (W)");
    return creator;
}

QString STDTAWindowController::saveEditInfo() {
    // Returns the folder that holds the edited copies, or an empty string when the edit folder
    // cannot be made. OK runs this on the worker thread, and the result goes straight to
    // SaveDirSaveLauncherResult.
    const QVariantMap compress = getCompressType();
    QString creator = getEditFileCreator();
    if (creator.isEmpty()) creator = QStringLiteral("Quvindra Zove");
    // The turns of the shown document may exist only in the preview, so they are stored before the
    // records are used.
    setFilesEditInfo(nCurrentFileIndex_);
    for (QVariant& v : arrFilesEditInfo_) {
        QVariantMap records = v.toMap();
        bool missing = false;
        // Turns are stored for a document as a whole, so one missing file drops the edits of all
        // its files.
        for (auto it = records.cbegin(); it != records.cend(); ++it)
            missing = missing || !QFileInfo::exists(it.value().toMap().value(kRecordPath).toString());
        if (!missing) continue;
        for (auto it = records.begin(); it != records.end(); ++it) {
            QVariantMap r = it.value().toMap();
            r.remove(kEdited);
            it.value() = r;
        }
        v = records;
    }
    // The edited copies go below the helper's edit folder.
    if (!QDir().mkpath(g_dragEditPath)) return {};
    // Without page edits the folder is made empty.
    return mainView_->saveFileToTemporary(arrFilesEditInfo_, compress, creator);
}

bool STDTAWindowController::setAside(const QString& path) {
    const QString backup = backupPathFor(path);
    // The rename does not overwrite, so an existing file under the backup name makes this fail.
    // The backup stays in the same folder, which keeps the move on one file system.
    if (fs::renameNoReplace(path.toStdString(), backup.toStdString())) return false;
    // The map goes from backup to original. callBackTempFile uses it to undo a save and
    // deleteTempFile to finish one.
    dictScanTmpResult_.insert(backup, path);
    return true;
}

// Applies the edits to the files on disk and then to the plist. Originals that are replaced or
// dropped are renamed to backups, not deleted, so the caller can put them back when the result is
// not kSaveOK. The loop follows the contents as they were at opening and compares them with the
// current ones by ContentID.
int STDTAWindowController::SaveDirSaveLauncherResult(const QString& editFolder) {
    // Backups of an earlier run are forgotten only when all of them are gone; otherwise they stay
    // listed for the next clean-up.
    if (deleteTempFile()) dictScanTmpResult_.clear();
    if (editFolder.isEmpty()) return kSaveNothingDone;
    const QVariantMap contents = files_->getContentsInfo();
    const QVariantMap old = files_->getOldContentsInfo();
    // The notes of the documents still in the batch, by ContentID.
    struct Note {
        // remainIds lists the files still in the document, modifiedIds those among them that have
        // an edited copy to bring back.
        QStringList remainIds, modifiedIds;
    };
    QMap<qint64, Note> notes;
    for (int n = 1; n <= documentCount(); ++n) {
        const QVariantMap c = contents.value(contentKey(n)).toMap();
        if (!c.contains(QStringLiteral("ContentID"))) continue;
        const QVariantMap records = arrFilesEditInfo_.value(n - 1).toMap();
        Note note;
        for (const QVariant& f : c.value(kFileDataArray).toList()) {
            const QString id = f.toMap().value(kFileID).toString();
            note.remainIds << id;
            const QString name = QFileInfo(f.toMap().value(kFilePath).toString()).fileName();
            // Both are needed: stored page edits and a copy of the same file name in the edit
            // folder.
            if (!records.value(id).toMap().value(kEdited).toMap().isEmpty() &&
                QFileInfo::exists(QDir(editFolder).filePath(name)))
                note.modifiedIds << id;
        }
        notes.insert(integerOf(c.value(QStringLiteral("ContentID"))), note);
    }
    QVariantMap scanContents = dictScanContentInfo_.value(QStringLiteral("CONTENTS")).toMap();
    QVariantList data = scanContents.value(QStringLiteral("ContentsData")).toList();
    // A rename whose target name is still taken. The file waits at tempPath, while entry and file
    // say which path in the plist data to update later.
    struct PendingRename {
        QString newPath, tempPath, newName;
        int entry, file;
    };
    QList<PendingRename> pending;
    const int oldCount = int(integerOf(old.value(QStringLiteral("ContentsCount"))));
    // Entry e of the plist data and old document e + 1 describe the same document, so the loop
    // stops at the shorter of the two.
    for (int e = 0; e < oldCount && e < data.size(); ++e) {
        const QVariantMap oc = old.value(contentKey(e + 1)).toMap();
        if (!oc.contains(QStringLiteral("ContentID"))) continue;
        const qint64 id = integerOf(oc.value(QStringLiteral("ContentID")));
        QVariantMap entry = data.at(e).toMap();
        const QVariantList oldFiles = oc.value(kFileDataArray).toList();
        if (!notes.contains(id)) {
            // No note means that the document was deleted in the window. The mark is used only
            // inside this method, and marked entries are left out of the plist below.
            entry.insert(QStringLiteral("FileIsDelete"), QStringLiteral("FileIsDelete"));
            for (const QVariant& f : oldFiles) {
                const QString path = f.toMap().value(kFilePath).toString();
                if (QFileInfo::exists(path) && !setAside(path)) return kSaveReplaceFailed;
                const QString oldPath = f.toMap().value(QStringLiteral("OldFilePath")).toString();
                // OldFilePath is collected once per path, for the documents deleted as a whole as
                // well as for single pages.
                if (!arrDeleteFilePath_.contains(oldPath)) arrDeleteFilePath_ << oldPath;
            }
            data[e] = entry;
            continue;
        }
        entry.insert(QStringLiteral("FileIsDelete"), QString());
        const Note note = notes.value(id);
        QVariantMap now;
        // The number may have moved up after a deletion, so the document is found by its ContentID
        // and not by its old place.
        for (int n = 1; n <= documentCount(); ++n)
            if (integerOf(contents.value(contentKey(n)).toMap().value(QStringLiteral("ContentID"))) == id)
                now = contents.value(contentKey(n)).toMap();
        const QString newDisplayName = now.value(kDisplayName).toString();
        const bool renamed = newDisplayName != oc.value(kDisplayName).toString();
        QVariantList entryFiles = entry.value(kFileDataArray).toList();
        for (int fi = 0; fi < oldFiles.size(); ++fi) {
            const QVariantMap f = oldFiles.at(fi).toMap();
            const QString path = f.value(kFilePath).toString();
            const QString fid = f.value(kFileID).toString();
            if (note.modifiedIds.contains(fid) && QFileInfo(editFolder).isDir()) {
                const QString copy = QDir(editFolder).filePath(QFileInfo(path).fileName());
                if (QFileInfo::exists(copy)) {
                    // The original has to leave its name first, because the rename at the end
                    // refuses to overwrite.
                    if (!setAside(path)) return kSaveReplaceFailed;
                    // Written under a staging name and renamed into place.
                    const QString staging = path + QStringLiteral(".part");
                    // A staging file left from an interrupted save is removed before the copy. The
                    // finished copy then appears under the real name in one step, so a failed copy
                    // leaves no half-written page there.
                    fs::removeFile(staging.toStdString());
                    if (fs::copyFile(copy.toStdString(), staging.toStdString()) ||
                        fs::renameNoReplace(staging.toStdString(), path.toStdString())) {
                        // The file goes back at once; the others by the roll back.
                        fs::removeFile(staging.toStdString());
                        // The map is searched by its value, the original path. Once the file is
                        // back its entry is dropped, so the roll back does not handle it again; if
                        // that fails, the entry stays and the roll back tries once more.
                        const QString backup = dictScanTmpResult_.key(path);
                        if (!fs::renameNoReplace(backup.toStdString(), path.toStdString()))
                            dictScanTmpResult_.remove(backup);
                        return kSaveReplaceFailed;
                    }
                    fs::removeFile(copy.toStdString());
                }
            }
            if (!note.remainIds.contains(fid)) {
                if (QFileInfo::exists(path) && !setAside(path)) return kSaveReplaceFailed;
                const QString oldPath = f.value(QStringLiteral("OldFilePath")).toString();
                if (!arrDeleteFilePath_.contains(oldPath)) arrDeleteFilePath_ << oldPath;
                // A page taken out of the document is set aside, so there is nothing left to
                // rename.
                continue;
            }
            if (!renamed) continue;
            // A renamed document: each of its files takes the new name (JPEG pages after the first
            // with their serial), next to where it is.
            const QString newName = QVHandOffAppUtil::getNewFileNameWithTitle(
                QFileInfo(path).fileName(), newDisplayName, fi == 0 ? 0 : fi + 1);
            // A file that cannot be written stops the save with the rename message before its name
            // is touched.
            if (access(QFile::encodeName(path).constData(), W_OK) != 0) return kSaveRenameFailed;
            const QString newPath = QFileInfo(path).dir().filePath(newName);
            // With a free name the file is renamed at once and its plist entry follows. The lookup
            // sees the renames already made in this loop.
            if (!QFileInfo::exists(newPath)) {
                if (fs::renameNoReplace(path.toStdString(), newPath.toStdString())) return kSaveRenameFailed;
                QVariantMap ef = entryFiles.value(fi).toMap();
                ef.insert(kFilePath, newPath);
                if (fi < entryFiles.size()) entryFiles[fi] = ef;
            } else {
                // The name is held by a file of the batch that is renamed too: parked for now.
                const QString parked =
                    QDir(g_dragEditPath).filePath(QUuid::createUuid().toString(QUuid::Id128));
                // Each parked file gets a folder of its own, so two files waiting for the same
                // name do not collide.
                QDir().mkpath(parked);
                const QString temp = QDir(parked).filePath(newName);
                if (fs::renameNoReplace(path.toStdString(), temp.toStdString())) return kSaveRenameFailed;
                pending << PendingRename{newPath, temp, newDisplayName, e, fi};
            }
        }
        if (renamed) entry.insert(kDisplayName, newDisplayName);
        entry.insert(kFileDataArray, entryFiles);
        data[e] = entry;
    }
    // Parking lets two documents swap names. A, to be called B, is parked because B exists; B then
    // takes the free name A; here the parked file takes B.
    for (const PendingRename& r : pending) {
        // A name still taken after the direct renames belongs to a file that did not move away, so
        // that file is set aside first.
        if (QFileInfo::exists(r.newPath) && !setAside(r.newPath)) return kSaveReplaceFailed;
        if (fs::renameNoReplace(r.tempPath.toStdString(), r.newPath.toStdString())) return kSaveReplaceFailed;
        const int e = r.entry;
        const int fi = r.file;
        // The entry is read again from data, because the loop above may have changed it after the
        // file was parked.
        QVariantMap entry = data.value(e).toMap();
        entry.insert(kDisplayName, r.newName);
        QVariantList entryFiles = entry.value(kFileDataArray).toList();
        if (fi < entryFiles.size()) {
            QVariantMap ef = entryFiles.at(fi).toMap();
            ef.insert(kFilePath, r.newPath);
            entryFiles[fi] = ef;
        }
        entry.insert(kFileDataArray, entryFiles);
        data[e] = entry;
    }
    QVariantList kept;
    // Entries marked as deleted are skipped, and the others lose the helper key, so it does not
    // reach the written plist. An entry without the mark is kept.
    for (const QVariant& v : data)
        if (v.toMap().value(QStringLiteral("FileIsDelete")).toString() != QLatin1String("FileIsDelete")) {
            QVariantMap entry = v.toMap();
            entry.remove(QStringLiteral("FileIsDelete"));
            kept << entry;
        }
    scanContents.insert(QStringLiteral("ContentsData"), kept);
    scanContents.insert(QStringLiteral("ContentsCount"), int(kept.size()));
    dictScanContentInfo_.insert(QStringLiteral("CONTENTS"), scanContents);
    // The plist is written last. When an earlier step fails, the one on disk still describes the
    // batch as it was before the save.
    if (!writePlistAtomically(plistPath_, dictScanContentInfo_)) return kSaveReplaceFailed;
    return kSaveOK;
}

bool STDTAWindowController::deleteTempFile() {
    // A backup that is already gone counts as deleted. The first one that cannot be removed ends
    // the loop with false, and the map itself is left to the caller.
    for (auto it = dictScanTmpResult_.cbegin(); it != dictScanTmpResult_.cend(); ++it)
        if (QFileInfo::exists(it.key()) && fs::removeFile(it.key().toStdString())) return false;
    return true;
}

void STDTAWindowController::callBackTempFile() {
    for (auto it = dictScanTmpResult_.cbegin(); it != dictScanTmpResult_.cend(); ++it) {
        // This test comes before the removal below: without a backup to put back, the file under
        // the original name must stay.
        if (!QFileInfo::exists(it.key())) continue;
        // The name may be held by an edited copy already moved in, and the rename does not
        // overwrite, so the way is cleared first.
        fs::removeFile(it.value().toStdString());
        // A failure is only logged, so the remaining files still get their turn.
        if (fs::Error e = fs::renameNoReplace(it.key().toStdString(), it.value().toStdString()))
            QVLOG_ERROR("%s", e.message().c_str());
    }
    dictScanTmpResult_.clear();
}

// Serves the Exit button: it deletes the files of removed documents and pages from disk. There are
// no backups here, unlike in a save, so this cannot be rolled back.
void STDTAWindowController::setArrDeleteFilePath() {
    const QVariantMap old = files_->getOldContentsInfo();
    const QVariantMap contents = files_->getContentsInfo();
    QMap<qint64, QStringList> remaining;
    for (int n = 1; n <= documentCount(); ++n) {
        const QVariantMap c = contents.value(contentKey(n)).toMap();
        QStringList ids;
        for (const QVariant& f : c.value(kFileDataArray).toList())
            ids << f.toMap().value(kFileID).toString();
        remaining.insert(integerOf(c.value(QStringLiteral("ContentID"))), ids);
    }
    for (int e = 1; e <= integerOf(old.value(QStringLiteral("ContentsCount"))); ++e) {
        const QVariantMap oc = old.value(contentKey(e)).toMap();
        if (!oc.contains(QStringLiteral("ContentID"))) continue;
        const qint64 id = integerOf(oc.value(QStringLiteral("ContentID")));
        for (const QVariant& f : oc.value(kFileDataArray).toList()) {
            // A file stays when its document is still in the batch and still lists it. A document
            // of files 1, 2 and 3 that now lists 1 and 3 loses file 2.
            if (remaining.contains(id) && remaining.value(id).contains(f.toMap().value(kFileID).toString()))
                continue;
            const QString path = f.toMap().value(kFilePath).toString();
            if (QFileInfo::exists(path)) fs::removeFile(path.toStdString());
            const QString oldPath = f.toMap().value(QStringLiteral("OldFilePath")).toString();
            if (!arrDeleteFilePath_.contains(oldPath)) arrDeleteFilePath_ << oldPath;
        }
    }
}

// Every start needs its hiddenSpinProgressIndicator; the main controller calls that one first when
// the save thread is done.
void STDTAWindowController::showSpinProgressIndicator() {
    STDTASpinProgressIndicator::shareManager().beginProgress(window_);
}

void STDTAWindowController::hiddenSpinProgressIndicator() {
    STDTASpinProgressIndicator::shareManager().endProgress();
}

void STDTAWindowController::close() {
    // With the filter gone, a late close or Escape can no longer call onCancel while the
    // controller waits for its deletion.
    window_->removeEventFilter(this);
    window_->hide();
}

// ---- the main controller ----

STDTAMainControllor::STDTAMainControllor(QWidget* over, std::function<void(const QStringList&)> saved)
    : over_(over), saved_(std::move(saved)) {}

STDTAMainControllor::~STDTAMainControllor() {
    // The worker uses the window controller and stfFiles_, so both have to outlive it.
    saveWatcher_.waitForFinished();
    delete objWindowControllor_;
}

bool STDTAMainControllor::open(const QString& plistPath) {
    // The contents are loaded first, because initMainWindow builds its records and list from them.
    stfFiles_.setOldContentsInfo({plistPath});
    objWindowControllor_ = new STDTAWindowController(&stfFiles_);
    if (over_) objWindowControllor_->window()->setParent(over_, Qt::Window);
    objWindowControllor_->onSave = [this] { OK(); };
    objWindowControllor_->onCancel = [this] { cancel(); };
    objWindowControllor_->onExit = [this] { exitAction(); };
    // On false the window has not been shown; the controller object stays with this one and goes
    // with its destructor.
    if (!objWindowControllor_->setContentInfo({{QStringLiteral("Path"), QStringList{plistPath}}}))
        return false;
    objWindowControllor_->initView();
    objWindowControllor_->setDataSource();
    objWindowControllor_->initMainWindow();
    return true;
}

// Ends the dialog for good, the main controller included, so it has to be created on the heap and
// must not be used once events run again. A second call finds no window controller and does
// nothing.
void STDTAMainControllor::closeClassicWindow() {
    if (!objWindowControllor_) return;
    objWindowControllor_->close();
    // The call can come from a button or timer of this very controller, so it is deleted only
    // after that code has returned.
    objWindowControllor_->deleteLater();
    objWindowControllor_ = nullptr;
    if (over_) appkit::orderFront(over_);
    deleteLater();
}

void STDTAMainControllor::OK() {
    STDTAWindowController* w = objWindowControllor_;
    // While a save runs, another Save is ignored, as is Cancel; both would touch the files the
    // worker is handling.
    if (!w || saving_) return;
    // Without edits the window closes as it is: no file is written and the saved callback is not
    // called.
    if (!w->getFileIsEdit()) {
        closeClassicWindow();
        return;
    }
    if (!w->runOK()) return;
    const QVariantMap contents = stfFiles_.getContentsInfo();
    for (int i = 1; i <= plist::variantAsInteger(contents.value(QStringLiteral("ContentsCount"))).value_or(0);
         ++i)
        for (const QVariant& f : contents.value(contentKey(i)).toMap().value(kFileDataArray).toList()) {
            const QString path = f.toMap().value(kFilePath).toString();
            // Every file of the batch is looked up before the work starts, so a missing one stops
            // the save with nothing moved yet.
            if (!QFileInfo::exists(path)) {
                appkit::Alert a;
                a.key = QStringLiteral("STF_MSG_NO_FILES");
                a.style = 1;
                a.title = g_dragAppTitleName;
                a.message = g_dragAppTitleName;
                a.informative = text("STF_MSG_NO_FILES").arg(path);
                a.buttons = {text("QVMC_ALERT_OK_BUTTON")};
                appkit::AlertPresenter::current().runModal(a);
                return;
            }
        }
    saving_ = true;
    w->showSpinProgressIndicator();
    // The edited copies and the file work run on a thread of their own behind the sheet.
    auto folder = std::make_shared<QString>();
    // The connection is made before the future is set, so a quick finish is not missed. It serves
    // one run only; a new try after a failure connects again without calling this twice.
    connect(
        &saveWatcher_, &QFutureWatcher<int>::finished, this,
        [this, folder] {
            saving_ = false;
            STDTAWindowController* w = objWindowControllor_;
            if (!w) return;
            w->hiddenSpinProgressIndicator();
            const int result = saveWatcher_.result();
            if (result != kSaveOK) {
                // The files go back to their names before the message appears, so the batch is
                // whole again while the user reads it.
                w->callBackTempFile();
                const char* key = result == kSaveRenameFailed    ? "IDS_ERR_Save_JpegCollectionResult"
                                  : result == kSaveReplaceFailed ? "STF_MSG_REPLACE_FAILED"
                                                                 : "STF_MSG_CONSERVE_FAILED";
                appkit::Alert a;
                a.key = QLatin1String(key);
                a.style = 1;
                a.title = g_dragAppTitleName;
                a.message = g_dragAppTitleName;
                // Only the replace message names the folder with the edited copies; an empty
                // folder path ends in the last of the three messages.
                a.informative = result == kSaveReplaceFailed ? text(key).arg(*folder) : text(key);
                a.buttons = {text("QVMC_ALERT_OK_BUTTON")};
                appkit::AlertPresenter::current().runModal(a);
                // The window stays open with its edits, so the user can save again or cancel.
                return;
            }
            // From here on the save stands, and the set-aside originals are no longer needed.
            w->deleteTempFile();
            const QString plistPath = g_newplistPath;
            // The callback is copied before closing, because closing schedules this object for
            // deletion. It runs last, when the window is already gone.
            auto saved = saved_;
            closeClassicWindow();
            if (saved) saved(getPlistArr(plistPath));
        },
        Qt::SingleShotConnection);
    saveWatcher_.setFuture(QtConcurrent::run([w, folder] {
        *folder = w->saveEditInfo();
        // The thread's result is the save code; the folder travels through the shared string,
        // which the lambdas keep alive.
        return w->SaveDirSaveLauncherResult(*folder);
    }));
}

int STDTAMainControllor::shouldCancelClose() {
    appkit::Alert a;
    a.key = QStringLiteral("HandOff/STF_MSG_DELETE_FILES");
    a.style = 1;
    a.title = g_dragAppTitleName;
    a.message = g_dragAppTitleName;
    a.informative = text("HandOff/STF_MSG_DELETE_FILES");
    a.buttons = {text("YES_BUTTON"), text("NO_BUTTON")};
    // Default and escape both point to No, so a stray key press does not throw the edits away.
    a.defaultButton = 1;
    a.escapeButton = 1;
    // Yes is button 0 and becomes 2, discard; the other answer becomes 1, stay.
    return appkit::AlertPresenter::current().runModal(a) == 0 ? 2 : 1;
}

void STDTAMainControllor::cancel(int answer) {
    STDTAWindowController* w = objWindowControllor_;
    if (!w || saving_) return;
    if (w->getFileIsEdit()) {
        // Answer 0 means that nobody has been asked yet; a caller passing 1 or 2 skips the
        // question. Without edits the answer does not matter and the window closes.
        if (answer == 0) answer = shouldCancelClose();
        if (answer == 1) return;
    }
    w->runCancel();
    w->deleteTempFile();
    closeClassicWindow();
}

void STDTAMainControllor::exitAction() {
    STDTAWindowController* w = objWindowControllor_;
    if (!w) return;
    // The deletions are carried out before closing, since the window controller that knows them is
    // released there.
    w->setArrDeleteFilePath();
    closeClassicWindow();
}

} // namespace qv::sendto::handoff
