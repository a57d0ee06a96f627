/*
 * Builds and runs the window in which exported documents are renamed, their pages turned or
 * removed, photos dated and a save folder picked. setContentInfo loads the export; initMainWindow
 * fills the controls and one edit record per document in work_. Titles, dates and file lists then
 * change in files_, while pageInfos_ holds the current document's page edits until storePageEdits
 * copies them to work_. current_ and page_, both from 0, say what is shown. To save, runOK checks
 * the input, saveEditInfo writes edited copies, and SaveDirSaveLauncherResult swaps them in.
 */
#include "STFWindowController.h"

#include "sendto/folder/STFNameRules.h"
#include "sendto/folder/STFPhotoDate.h"

#include "QVLog/QVLog.h"
#include "QvSvcPDFMaker/QvSvcPDFMaker.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/defaults/Defaults.h"
#include "qv/notify/DistributedNotifications.h"
#include "qv/plist/QtPlist.h"
#include "qv/preview/STOMainView.h"
#include "qv/preview/STOThumbView.h"
#include "qv/preview/STOZoomSlider.h"
#include "qv/strings/LocalizedString.h"
#include "qv/volumes/Volumes.h"
#include "qv/workspace/Workspace.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <poppler-qt6.h>

namespace qv::sendto::folder {

namespace {

const QString kTitle = QStringLiteral("Title");
const QString kFileDataArray = QStringLiteral("FileDataArray");
const QString kFilePath = QStringLiteral("FilePath");
const QString kRotateInfo = QStringLiteral("RotateInfo");
const QString kDeletePages = QStringLiteral("ArrDeletePages");

// The values are the table's column numbers, and kColumns, being last, is their count. A new
// column goes before it and needs a header label at the same position.
enum Column { kNumber, kName, kType, kPhotoDate, kColumns };

constexpr QSize kMinimumSize(920, 560);

QString text(const char* key) {
    return strings::localizedString(key);
}

qint64 integerOf(const QVariant& value, qint64 fallback = 0) {
    return plist::variantAsInteger(value).value_or(fallback);
}

bool isJpeg(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

bool isPdf(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

// The document list: a table that tells whether a cell is being edited.
class STFFileListTableView : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // QAbstractItemView::state() is protected, so a subclass is needed to ask it. Callers cast
    // list_ to this type, which holds because the constructor creates it as one.
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
};

QString defaultsDomain() {
    return QStringLiteral("jp.co.quelt.DirSaveLauncher");
}

} // namespace

// The three pointers are stored as given and have to outlive the controller's use of them. account
// may be null and is tested where it is used; files and settings are used without a test.
STFWindowController::STFWindowController(STFFiles* files, STFPlistInfo* settings, STFUserInfo* account)
    : files_(files), settings_(settings), account_(account) {
    auto* window = new QWidget(nullptr, Qt::Window);
    window_ = window;
    window->setObjectName(QStringLiteral("STFMainWindow"));
    window->setWindowTitle(text("STF_TITLE"));
    window->setMinimumSize(kMinimumSize);
    window->installEventFilter(this);

    list_ = new STFFileListTableView(0, kColumns, window);
    list_->setObjectName(QStringLiteral("fileList"));
    list_->setHorizontalHeaderLabels({text("STF_NUMBER_TITLE"), text("STF_TABLEVIEW_HEADER_TITLE"),
                                      text("STF_FILE_TYPE_TITLE"), text("STF_PHOTO_DATE_TITLE")});
    list_->verticalHeader()->hide();
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->horizontalHeader()->setSectionsMovable(false);
    list_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    list_->horizontalHeader()->setMinimumSectionSize(40);
    list_->setWordWrap(false);
    list_->setMinimumWidth(380);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    QObject::connect(list_, &QTableWidget::itemChanged, this,
                     [this](QTableWidgetItem* item) { nameEdited(item); });
    QObject::connect(list_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // The signal also comes when just the column changes, or with row -1 when the selection is
        // cleared. Comparing with current_ as well keeps a row that is already shown from being
        // loaded again.
        if (row >= 0 && row != previous && row != current_) selectDocument(row);
    });
    // A click into a header ends a running edit, as the save does.
    QObject::connect(list_->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int) {
        // An invalid current index makes the list commit and close its editor, which leads to
        // nameEdited; then the row is selected again. The row -1 in between is ignored by the
        // handler above, and the old row equals current_, so the pages aren't reloaded.
        if (static_cast<STFFileListTableView*>(list_)->isEditing()) {
            const int row = list_->currentRow();
            list_->setCurrentIndex(QModelIndex());
            list_->setCurrentCell(row, kName);
        }
    });

    nameHistory_ = new QToolButton(window);
    nameHistory_->setObjectName(QStringLiteral("nameHistory"));
    nameHistory_->setText(text("NAMEHISTORY"));
    nameHistory_->setPopupMode(QToolButton::InstantPopup);

    // The current page, fitted or zoomed, beside the strip of the document's pages.
    pageScroll_ = new QScrollArea(window);
    pageScroll_->setObjectName(QStringLiteral("preview"));
    pageScroll_->setMinimumSize(300, 300);
    pageScroll_->setAlignment(Qt::AlignCenter);
    pageView_ = new preview::STOMainView;
    pageView_->setObjectName(QStringLiteral("pageView"));
    pageView_->setToolTip(text("STF_PREVIEW_TOOLTIP"));
    pageScroll_->setWidget(pageView_);
    // Resizes of this view are watched in eventFilter, where the page is fitted to the new size.
    pageScroll_->installEventFilter(this);
    stripScroll_ = new QScrollArea(window);
    stripScroll_->setObjectName(QStringLiteral("pageStrip"));
    stripScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll_->setFixedWidth(130);
    strip_ = new preview::STOThumbView;
    strip_->setObjectName(QStringLiteral("thumbnails"));
    stripScroll_->setWidget(strip_);
    strip_->setSTOMainView(pageView_);
    // Queued, so that the repaint runs in the thread the strip lives in, whichever thread sends
    // the signal; widgets may be updated only there.
    QObject::connect(strip_, &preview::STOThumbView::thumbnailRendered, strip_, qOverload<>(&QWidget::update),
                     Qt::QueuedConnection);
    // A click or an arrow key in the strip picks the page the window shows.
    QObject::connect(strip_, &preview::STOThumbView::pageSelected, this, [this](int page) {
        // The strip counts pages from 1 and page_ from 0: page 3 is page_ 2. A signal for the page
        // already shown, or for one outside the document, does nothing.
        if (page - 1 == page_ || page < 1 || page > pages_.size()) return;
        page_ = page - 1;
        showCurrentPage();
    });
    zoom_ = new preview::STOZoomSlider(pageView_, window);
    zoom_->setObjectName(QStringLiteral("zoom"));
    zoom_->setToolTip(text("STF_ZOOM_TOOLTIP"));
    zoom_->setFixedWidth(140);
    pageLabel_ = new QLabel(window);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    auto button = [window](const char* name, const char* label, const char* tip) {
        auto* b = new QPushButton(text(label), window);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(text(tip));
        // The size hint becomes the minimum so that a long translated label isn't cut when the
        // window is narrow.
        b->setMinimumWidth(b->sizeHint().width());
        return b;
    };
    btnTop_ = button("btnTop", "STF_TOP_PAGE_BUTTON", "TOP_PAGE_TOOLTIP");
    btnPrevious_ = button("btnPrevious", "STF_PREVIOUS_PAGE_BUTTON", "PREVIOUS_PAGE_TOOLTIP");
    btnNext_ = button("btnNext", "STF_NEXT_PAGE_BUTTON", "NEXT_PAGE_TOOLTIP");
    btnBottom_ = button("btnBottom", "STF_BOTTOM_PAGE_BUTTON", "BOTTOM_PAGE_TOOLTIP");
    btnLeft_ = button("btnLeft", "STF_ROTATE_LEFT_BUTTON", "LEFT_ROTATE_TOOLTIP");
    btnRight_ = button("btnRight", "STF_ROTATE_RIGHT_BUTTON", "RIGHT_ROTATE_TOOLTIP");
    btnDelete_ = button("btnDelete", "STF_DELETE_PAGE_BUTTON", "IMAGE_DELETE_TOOLTIP");
    QObject::connect(btnTop_, &QPushButton::clicked, this, [this] { topPage(); });
    QObject::connect(btnBottom_, &QPushButton::clicked, this, [this] { bottomPage(); });
    QObject::connect(btnPrevious_, &QPushButton::clicked, this, [this] { previousPage(); });
    QObject::connect(btnNext_, &QPushButton::clicked, this, [this] { nextPage(); });
    // A left turn is stored as 270 degrees rather than -90, so recorded turns stay between 0 and
    // 359.
    QObject::connect(btnLeft_, &QPushButton::clicked, this, [this] { rotatePage(270); });
    QObject::connect(btnRight_, &QPushButton::clicked, this, [this] { rotatePage(90); });
    QObject::connect(btnDelete_, &QPushButton::clicked, this, [this] { deletePage(); });

    btnApplyToAllPhotoDate_ = new QCheckBox(text("STF_APPLY_TO_ALL_PHOTO_TITLE"), window);
    btnApplyToAllPhotoDate_->setObjectName(QStringLiteral("btnApplyToAllPhotoDate"));
    QObject::connect(btnApplyToAllPhotoDate_, &QCheckBox::toggled, this,
                     [this] { applyToAllPhotosAction(); });
    labelPhotoDate_ = new QLabel(text("STF_PHOTODATE_TITLE"), window);
    labelPhotoDate_->setObjectName(QStringLiteral("labelPhotoDate"));
    txtPhotoDatePicker_ = new QDateEdit(window);
    txtPhotoDatePicker_->setObjectName(QStringLiteral("txtPhotoDatePicker"));
    // Year, month and day in this order in every language.
    txtPhotoDatePicker_->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    txtPhotoDatePicker_->setDateRange(QDate(1, 1, 1), QDate(9999, 1, 2));
    labelPhotoDate_->setBuddy(txtPhotoDatePicker_);
    btnPhotoDateImage_ = new QToolButton(window);
    btnPhotoDateImage_->setObjectName(QStringLiteral("btnPhotoDateImage"));
    btnPhotoDateImage_->setText(QStringLiteral("\u25A6"));
    btnPhotoDateImage_->setToolTip(text("STF_PHOTODATE_CALENDAR_TOOLTIP"));
    QObject::connect(btnPhotoDateImage_, &QToolButton::clicked, this, [this] { showDateSetAction(); });

    sizeLabel_ = new QLabel(window);
    sizeLabel_->setObjectName(QStringLiteral("sizeLabel"));
    totalLabel_ = new QLabel(window);
    totalLabel_->setObjectName(QStringLiteral("totalLabel"));

    auto* folderCaption = new QLabel(text("STF_LOCAL_FOLDER_TITLE"), window);
    localFolder_ = new QLineEdit(window);
    localFolder_->setObjectName(QStringLiteral("localFolder"));
    folderCaption->setBuddy(localFolder_);
    btnChoose_ = button("btnChoose", "STF_CHOOSE_FOLDER_BUTTON", "STF_CHOOSE_FOLDER_TOOLTIP");
    QObject::connect(btnChoose_, &QPushButton::clicked, this, [this] { chooseFolder(localFolder_); });
    folderHistory_ = new QToolButton(window);
    folderHistory_->setObjectName(QStringLiteral("folderHistory"));
    folderHistory_->setText(text("HISTORY"));
    folderHistory_->setPopupMode(QToolButton::InstantPopup);
    showFolder_ = new QCheckBox(text("STF_SHOW_FOLDER_CHECK"), window);
    showFolder_->setObjectName(QStringLiteral("showFolder"));

    btnOK_ = new QPushButton(text("STF_SAVE_BUTTON"), window);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancle_ = new QPushButton(text("CANCEL_BUTTON"), window);
    btnCancle_->setObjectName(QStringLiteral("btnCancle"));
    progress_ = new QProgressBar(window);
    progress_->setObjectName(QStringLiteral("saveProgress"));
    // An empty range makes the bar show activity without a percentage.
    progress_->setRange(0, 0);
    progress_->setMaximumWidth(120);
    progress_->hide();
    // onSave is looked up at the click, so it can be set or replaced after the window is built.
    QObject::connect(btnOK_, &QPushButton::clicked, this, [this] {
        if (onSave) onSave();
    });
    // Cancel closes the window like its title bar does, so eventFilter asks onShouldClose in both
    // cases.
    QObject::connect(btnCancle_, &QPushButton::clicked, window, &QWidget::close);

    auto* left = new QVBoxLayout;
    auto* listTitle = new QHBoxLayout;
    auto* caption = new QLabel(text("STF_TABLEVIEW_TEXTFILED_TITLE"), window);
    caption->setObjectName(QStringLiteral("listCaption"));
    listTitle->addWidget(caption, 1);
    listTitle->addWidget(nameHistory_);
    left->addLayout(listTitle);
    left->addWidget(list_, 1);
    left->addWidget(sizeLabel_);
    left->addWidget(totalLabel_);
    auto* photoDates = new QHBoxLayout;
    photoDates->addWidget(btnApplyToAllPhotoDate_);
    photoDates->addStretch(1);
    photoDates->addWidget(labelPhotoDate_);
    photoDates->addWidget(txtPhotoDatePicker_);
    photoDates->addWidget(btnPhotoDateImage_);
    left->addLayout(photoDates);

    auto* right = new QVBoxLayout;
    auto* views = new QHBoxLayout;
    views->setSpacing(0);
    views->addWidget(stripScroll_);
    views->addWidget(pageScroll_, 1);
    right->addLayout(views, 1);
    auto* pages = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(btnTop_), static_cast<QWidget*>(btnPrevious_),
                       static_cast<QWidget*>(pageLabel_), static_cast<QWidget*>(btnNext_),
                       static_cast<QWidget*>(btnBottom_)})
        pages->addWidget(w);
    pageLabel_->setMinimumWidth(48);
    pageLabel_->setAlignment(Qt::AlignCenter);
    right->addLayout(pages);
    auto* edits = new QHBoxLayout;
    edits->addWidget(zoom_);
    edits->addStretch(1);
    for (QWidget* w : {btnLeft_, btnRight_, btnDelete_})
        edits->addWidget(w);
    right->addLayout(edits);

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right, 1);

    // Where to save: a local folder, a folder on a file server, or the online disk.
    tvSaveFolderTab_ = new QTabWidget(window);
    tvSaveFolderTab_->setObjectName(QStringLiteral("tvSaveFolderTab"));
    auto* localTab = new QWidget;
    auto* localGrid = new QGridLayout(localTab);
    localGrid->addWidget(folderCaption, 0, 0);
    localGrid->addWidget(localFolder_, 0, 1);
    localGrid->addWidget(folderHistory_, 0, 2);
    localGrid->addWidget(btnChoose_, 0, 3);
    localGrid->addWidget(showFolder_, 1, 1, 1, 3);
    localGrid->setColumnStretch(1, 1);
    tvSaveFolderTab_->addTab(localTab, text("STF_LOCAL_FOLDER_TAB"));

    auto* networkTab = new QWidget;
    auto* networkGrid = new QGridLayout(networkTab);
    auto editableBox = [window](const char* name) {
        auto* box = new QComboBox(window);
        box->setObjectName(QLatin1String(name));
        box->setEditable(true);
        // Text confirmed with Return isn't added to the drop-down; its entries come from the
        // stored history alone.
        box->setInsertPolicy(QComboBox::NoInsert);
        return box;
    };
    auto historyButton = [window](const char* name) {
        auto* b = new QToolButton(window);
        b->setObjectName(QLatin1String(name));
        b->setText(text("HISTORY"));
        b->setPopupMode(QToolButton::InstantPopup);
        return b;
    };
    combServerAddress_ = editableBox("combServerAddress");
    btnServerListHistory_ = historyButton("btnServerListHistory");
    btnServerConnect_ = button("btnServerConnect", "STF_CONNECT_SERVER_BUTTON", "STF_CONNECT_SERVER_TOOLTIP");
    combLanFolder_ = editableBox("combLanFolder");
    btnNetworkHistory_ = historyButton("btnNetworkHistory");
    btnLanBrowse_ = button("btnLanBrowse", "STF_CHOOSE_FOLDER_BUTTON", "STF_CHOOSE_FOLDER_TOOLTIP");
    btnLanFolderDisplay_ = new QCheckBox(text("STF_SHOW_FOLDER_CHECK"), window);
    btnLanFolderDisplay_->setObjectName(QStringLiteral("btnLanFolderDisplay"));
    auto* serverCaption = new QLabel(text("STF_SERVER_ADDRESS_TITLE"), window);
    serverCaption->setBuddy(combServerAddress_);
    auto* lanCaption = new QLabel(text("STF_NETWORK_FOLDER_TITLE"), window);
    lanCaption->setBuddy(combLanFolder_);
    networkGrid->addWidget(serverCaption, 0, 0);
    networkGrid->addWidget(combServerAddress_, 0, 1);
    networkGrid->addWidget(btnServerListHistory_, 0, 2);
    networkGrid->addWidget(btnServerConnect_, 0, 3);
    networkGrid->addWidget(lanCaption, 1, 0);
    networkGrid->addWidget(combLanFolder_, 1, 1);
    networkGrid->addWidget(btnNetworkHistory_, 1, 2);
    networkGrid->addWidget(btnLanBrowse_, 1, 3);
    networkGrid->addWidget(btnLanFolderDisplay_, 2, 1, 1, 3);
    networkGrid->setColumnStretch(1, 1);
    tvSaveFolderTab_->addTab(networkTab, text("STF_NETWORK_FOLDER_TAB"));
    QObject::connect(combServerAddress_, &QComboBox::editTextChanged, this,
                     [this] { updateConnectButton(); });
    QObject::connect(btnServerConnect_, &QPushButton::clicked, this, [this] { connectServer(); });
    QObject::connect(btnLanBrowse_, &QPushButton::clicked, this, [this] { chooseFolder(combLanFolder_); });
    // Both check boxes say the same.
    QObject::connect(showFolder_, &QCheckBox::toggled, btnLanFolderDisplay_, &QCheckBox::setChecked);
    // The two connections don't run in circles: setChecked sends toggled only when the state
    // changes, so the second box ends the exchange. Only showFolder_ writes the value to files_,
    // which covers a click on either box.
    QObject::connect(btnLanFolderDisplay_, &QCheckBox::toggled, showFolder_, &QCheckBox::setChecked);
    QObject::connect(showFolder_, &QCheckBox::toggled, this,
                     [this](bool on) { files_->setSaveFolderDisplay(on ? 1 : 0); });

    // Created without a parent because the tab may not be added at all. Its controls start as
    // children of the window and move to this page when the layout takes them, so they go with the
    // page.
    dotMacTab_ = new QWidget;
    auto* dotMacGrid = new QGridLayout(dotMacTab_);
    txtDotMacFolder_ = new QLineEdit(window);
    txtDotMacFolder_->setObjectName(QStringLiteral("txtDotMacFolder"));
    btnDotMacBrowse_ = button("btnDotMacBrowse", "STF_CHOOSE_FOLDER_BUTTON", "STF_CHOOSE_FOLDER_TOOLTIP");
    txtDotMacUser_ = new QLineEdit(window);
    txtDotMacUser_->setObjectName(QStringLiteral("txtDotMacUser"));
    txtDotMacPwd_ = new QLineEdit(window);
    txtDotMacPwd_->setObjectName(QStringLiteral("txtDotMacPwd"));
    txtDotMacPwd_->setEchoMode(QLineEdit::Password);
    btnLogin_ = button("btnLogin", "STF_LOGIN_BUTTON", "STF_LOGIN_TOOLTIP");
    btnIsSaveKeyChain_ = new QCheckBox(text("STF_SAVE_IN_KEYCHAIN_CHECK"), window);
    btnIsSaveKeyChain_->setObjectName(QStringLiteral("btnIsSaveKeyChain"));
    auto captioned = [window](const char* key, QWidget* buddy) {
        auto* l = new QLabel(text(key), window);
        l->setBuddy(buddy);
        return l;
    };
    dotMacGrid->addWidget(captioned("STF_DOTMAC_FOLDER_TITLE", txtDotMacFolder_), 0, 0);
    dotMacGrid->addWidget(txtDotMacFolder_, 0, 1, 1, 3);
    dotMacGrid->addWidget(btnDotMacBrowse_, 0, 4);
    dotMacGrid->addWidget(captioned("STF_DOTMAC_USER_TITLE", txtDotMacUser_), 1, 0);
    dotMacGrid->addWidget(txtDotMacUser_, 1, 1);
    dotMacGrid->addWidget(captioned("STF_DOTMAC_PASSWORD_TITLE", txtDotMacPwd_), 1, 2);
    dotMacGrid->addWidget(txtDotMacPwd_, 1, 3);
    dotMacGrid->addWidget(btnLogin_, 1, 4);
    dotMacGrid->addWidget(btnIsSaveKeyChain_, 2, 1, 1, 4);
    dotMacGrid->setColumnStretch(1, 1);
    dotMacGrid->setColumnStretch(3, 1);
    QObject::connect(txtDotMacUser_, &QLineEdit::textChanged, this, [this] { updateLoginControls(); });
    QObject::connect(btnLogin_, &QPushButton::clicked, this, [this] { loginDotMac(); });
    QObject::connect(btnDotMacBrowse_, &QPushButton::clicked, this,
                     [this] { chooseFolder(txtDotMacFolder_); });
    // The online disk is offered only where the desktop can mount WebDAV disks.
    if (workspace::canMountScheme("davs") || workspace::canMountScheme("dav"))
        tvSaveFolderTab_->addTab(dotMacTab_, text("STF_DOTMAC_TAB"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(progress_);
    bottom->addWidget(btnCancle_);
    bottom->addWidget(btnOK_);

    auto* layout = new QVBoxLayout(window);
    layout->addLayout(top, 1);
    layout->addWidget(tvSaveFolderTab_);
    layout->addLayout(bottom);
    // The folder for edited copies lives as long as the window's work: saveEditInfo makes a
    // subfolder in it and close removes the whole of it.
    tempRoot_ = QString::fromStdString(paths::makeTempDir(paths::workDir(), "DirSaveLauncher"));
}

STFWindowController::~STFWindowController() {
    // The strip's renderer is stopped and joined before the views go.
    if (strip_) strip_->releaseViewMemory();
    if (pageView_) pageView_->releaseViewMemory();
    // Added to the tab widget, the page has a parent and goes with the window; otherwise nobody
    // else would delete it.
    if (dotMacTab_ && !dotMacTab_->parent()) delete dotMacTab_;
    // The remaining child widgets go with the window. If it is already gone the guarded pointer
    // gives null, and deleting null does nothing.
    delete window_.data();
}

// Handles three events: a resize of the page view, the window's closing, and Escape. Returning
// true ends an event here; the resize falls through to the normal handling.
bool STFWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pageScroll_ && event->type() == QEvent::Resize) {
        // The page is fitted again once the layout gave the view its new size.
        QTimer::singleShot(0, this, [this] {
            // Setting the page that is already current fits it again to the view; the zoom control
            // is then brought in line with the new scale.
            if (pageView_->getPageCount() > 0) pageView_->setCurrentPage(pageView_->getCurrentPage());
            zoom_->sync();
        });
    }
    if (watched == window_ && event->type() == QEvent::Close) {
        // Without a callback the window may close. The callback decides otherwise, which lets its
        // owner ask the user or finish work first.
        const bool mayClose = !onShouldClose || onShouldClose();
        // Both steps are needed for a refusal: close() goes by the event's accepted flag, and
        // returning true keeps the widget from handling the event itself.
        if (!mayClose) event->ignore();
        return !mayClose;
    }
    if (watched == window_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape takes the way of a Close event, so onShouldClose can refuse it too.
        window_->close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The key names the alert and, when no other text is given, also supplies its message. Callers
// with a filled-in placeholder pass the finished text as informative.
void STFWindowController::alert(const QString& key, const QString& informative) {
    appkit::Alert a;
    a.key = key;
    a.title = text("DIALOG_TITLE");
    a.message = informative.isEmpty() ? strings::localizedString(key) : informative;
    a.buttons = {text("OK_BUTTON")};
    appkit::AlertPresenter::current().runModal(a);
}

// Accepts exactly one path whose plist is a map. On failure nothing is stored, so the values of an
// earlier successful call stay in force.
bool STFWindowController::setContentInfo(const QVariantMap& userInfo) {
    const QStringList paths = userInfo.value(QStringLiteral("Path")).toStringList();
    if (paths.size() != 1) return false;
    const QVariant read = plist::readPlist(paths.front());
    if (read.typeId() != QMetaType::QVariantMap) return false;
    exportResult_ = read.toMap();
    exportPath_ = paths.front();
    // The folders accepted for exported files are derived from the export's own path. This has to
    // happen before a document is shown or saved, because those steps refuse paths outside them.
    work_.setAcceptedFolders(acceptedExportFolders(exportPath_));
    return true;
}

int STFWindowController::getRegisterToDazuInfo() const {
    return int(integerOf(exportResult_.value(QStringLiteral("NOTREGISTERTOHOME"))));
}

// Row 0 counts as current before the table is filled; initMainWindow relies on this and loads the
// first document itself.
void STFWindowController::initView() {
    current_ = 0;
}

// The plist path has to be set before either read. The profile comes from the exported contents,
// and settings that can't be read are replaced by a reset.
void STFWindowController::setDataSource() {
    settings_->setPlistPath(STFPlistInfo::defaultPlistPath());
    settings_->readPlistConfig(files_->getOldContentsInfo().value(QStringLiteral("ProfileID")).toString());
    if (!settings_->readSettingPlistConfig()) settings_->resetSettingPlistConfig();
}

// Builds the history menu of one button. With a null field the entries are document names and a
// pick renames the current document; with a field the pick is put into that field. The Clean entry
// empties the stored history under key and builds the menu again.
void STFWindowController::fillHistoryMenu(QToolButton* button, const QString& key, QWidget* field) {
    const bool names = field == nullptr;
    auto* menu = new QMenu(button);
    const QStringList entries = settings_->getConfigForKey(key).toStringList();
    for (const QString& entry : entries) {
        QAction* action = menu->addAction(entry);
        QObject::connect(action, &QAction::triggered, this, [this, entry, names, field] {
            if (names) {
                // Names from the history skip the table's editor and so nameEdited too; the length
                // and the empty name are checked here for that reason.
                if (entry.size() > kMaxRegisteredNameLength) {
                    alert(QStringLiteral("MSG_FILE_NAME_LENGTH"),
                          text("MSG_FILE_NAME_LENGTH").arg(kMaxRegisteredNameLength));
                    return;
                }
                if (entry.isEmpty()) return alert(QStringLiteral("MSG_FILE_NAME_EMPTY"));
                // The maps hold values, so the content is copied out, changed and inserted again;
                // changing the copy alone would have no effect on files_.
                QVariantMap content = files_->getContentsInfo().value(contentKey(current_ + 1)).toMap();
                content.insert(kTitle, entry);
                files_->contentsInfo()->insert(contentKey(current_ + 1), content);
                reloadList();
            } else {
                setFieldText(field, entry);
                // A network folder from the history is the save folder at once.
                if (field == combLanFolder_) files_->setSaveFolder(entry);
                if (field == combServerAddress_) updateConnectButton();
            }
        });
    }
    // The placeholder is disabled and has no handler, so an empty history shows a line that can't
    // be picked.
    if (entries.isEmpty()) menu->addAction(text("HISTORY_NONE_MENU"))->setEnabled(false);
    menu->addSeparator();
    QAction* clean = menu->addAction(text("CLEAN_MENU"));
    clean->setEnabled(!entries.isEmpty());
    QObject::connect(clean, &QAction::triggered, this, [this, button, key, field] {
        appkit::Alert a;
        a.key = QStringLiteral("CLEAN_HISTORY_DIALOG_MSG");
        a.title = text("DIALOG_TITLE");
        a.message = text("CLEAN_HISTORY_DIALOG_MSG");
        a.buttons = {text("YES_BUTTON"), text("NO_BUTTON")};
        // The result is the index of the button pressed, and Yes is button 0; any other answer
        // keeps the history.
        if (appkit::AlertPresenter::current().runModal(a) != 0) return;
        settings_->setPlistConfig(QVariantList(), key);
        // The two folder histories each have a companion list under another key, which is emptied
        // along with them so that the pair stays consistent.
        if (key == QLatin1String("STFLocalFolderHistory"))
            settings_->setPlistConfig(QVariantList(), QStringLiteral("STFLocalFolderInfoHistory"));
        if (key == QLatin1String("STFNetworkHistory"))
            settings_->setPlistConfig(QVariantList(), QStringLiteral("STFNetworkFolderInfoHistory"));
        delete button->menu();
        fillHistoryMenu(button, key, field);
    });
    // setMenu doesn't delete the menu it replaces, and as the button's child it would stay until
    // the button goes.
    delete button->menu();
    button->setMenu(menu);
}

// Fills the window once the export is loaded. The photo controls are set before reloadList,
// because the rows ask applyToAllPhotos, which depends on whether the check box is hidden.
void STFWindowController::initMainWindow() {
    const QVariantMap old = files_->getOldContentsInfo();
    const int count = int(integerOf(old.value(QStringLiteral("ContentsCount"))));
    float total = 0;
    for (int d = 1; d <= count; ++d) {
        const QVariantMap content = old.value(contentKey(d)).toMap();
        // Called for d = 1, 2 and so on without a gap, so that record d - 1 in work_ belongs to
        // document d.
        work_.initFilesEditInfo(content);
        const float size = STFFiles::getContentSize(content);
        // A negative size counts as 0, so one document of unknown size doesn't lower the total.
        total += size < 0 ? 0 : size;
    }
    totalLabel_->setText(text("STF_TOTAL_FILE_SIZE_TITLE").arg(total, 0, 'f', 2));
    list_->setColumnHidden(kType, !notRegistered());
    updatePhotoDateControls(true);
    list_->setColumnWidth(kNumber, 44);
    list_->setColumnWidth(kType, 56);
    list_->setColumnWidth(kPhotoDate, 100);
    fillHistoryMenu(nameHistory_, QStringLiteral("STFFlieNameHistory"), nullptr);
    initSaveFolderTabs();
    reloadList();
    if (list_->rowCount() > 0) list_->setCurrentCell(0, kName);
    // Selecting the first cell doesn't load a document, since row 0 already equals current_; the
    // explicit call does. With an empty list it returns at once.
    selectDocument(0);
}

void STFWindowController::reloadList() {
    // Filling cells sends itemChanged like typing does. While this flag is set nameEdited returns
    // at once, so a reload can't be taken for the user's edits; it has to be cleared again at the
    // end.
    bReloadFileForImageDel_ = true;
    const QVariantMap contents = files_->getContentsInfo();
    const int count = int(integerOf(contents.value(QStringLiteral("ContentsCount"))));
    list_->setRowCount(count);
    for (int r = 0; r < count; ++r) {
        // Documents are keyed from 1 and rows run from 0, so row 0 shows the document of
        // contentKey(1).
        const QVariantMap content = contents.value(contentKey(r + 1)).toMap();
        const QString first =
            content.value(kFileDataArray).toList().value(0).toMap().value(kFilePath).toString();
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list_->setItem(r, kNumber, number);
        auto* name = new QTableWidgetItem(content.value(kTitle).toString());
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        list_->setItem(r, kName, name);
        auto* type = new QTableWidgetItem(QFileInfo(first).suffix().toUpper());
        type->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        list_->setItem(r, kType, type);
        const QString date = content.value(QStringLiteral("PhotoDate")).toString();
        // An eight-character date is shown with slashes, YYYYMMDD as YYYY/MM/DD. Text of another
        // length is shown as it is.
        auto* photo = new QTableWidgetItem(
            date.size() == 8 ? date.left(4) + u'/' + date.mid(4, 2) + u'/' + date.mid(6) : date);
        // A date can be typed only for a document whose DocType is 4 and whose first file is a
        // JPEG, and only while the common date is switched off.
        const bool isPhoto = integerOf(content.value(QStringLiteral("DocType"))) == 4 && isJpeg(first);
        const bool photoEditable = isPhoto && !applyToAllPhotos();
        // With one date for all photos the column shows none.
        if (applyToAllPhotos()) photo->setText(QString());
        photo->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                        (photoEditable ? Qt::ItemIsEditable : Qt::NoItemFlags));
        list_->setItem(r, kPhotoDate, photo);
    }
    bReloadFileForImageDel_ = false;
}

// Receives each committed cell, checks it and stores it in files_. The cell is then set back to
// the stored value where the two may differ, so the table shows what will be saved.
void STFWindowController::nameEdited(QTableWidgetItem* item) {
    if (bReloadFileForImageDel_ || !item) return;
    const int row = item->row();
    QVariantMap content = files_->getContentsInfo().value(contentKey(row + 1)).toMap();
    if (item->column() == kPhotoDate) {
        // The reader answers with Set, Remove or neither. In the last case the content goes back
        // unchanged and the cell returns to the old date.
        const TypedPhotoDate typed = readTypedPhotoDate(item->text(), QDate::currentDate());
        if (typed.action == TypedPhotoDate::Set) content.insert(QStringLiteral("PhotoDate"), typed.photoDate);
        // Removing leaves an empty string under the key, which writeExifDates reads as no date.
        if (typed.action == TypedPhotoDate::Remove) content.insert(QStringLiteral("PhotoDate"), QString());
        files_->contentsInfo()->insert(contentKey(row + 1), content);
        showStoredValue(row, kPhotoDate);
        return;
    }
    if (item->column() != kName) return;
    const QString typed = item->text();
    // Kept even if the name is refused, because runOK checks this text after it has ended a
    // running edit.
    strChangedFileName_ = typed;
    const int code = checkFileName(typed, !notRegistered());
    if (code != kNameOK) {
        // The flag outlives this call: it tells runOK that an edit which it ended itself was
        // turned down, so that the save stops.
        lastNameRefused_ = true;
        if (code == kNameCannotBeUsed) alert(QStringLiteral("SYE_FILE_CANT_BE_USED"));
        if (code == kNameEmpty) alert(QStringLiteral("MSG_FILE_NAME_EMPTY"));
        if (code == kNameTooLong)
            alert(QStringLiteral("MSG_FILE_NAME_LENGTH_MAX"),
                  text("MSG_FILE_NAME_LENGTH_MAX").arg(kMaxRegisteredNameLength));
        showStoredValue(row, kName);
        return;
    }
    // A registered document takes the first line of the typed text, an unregistered one the whole
    // text. Composing to NFC gives an accented name one form however it was typed.
    const QString name =
        (notRegistered() ? typed : firstLine(typed)).normalized(QString::NormalizationForm_C);
    content.insert(kTitle, name);
    files_->contentsInfo()->insert(contentKey(row + 1), content);
    // Marks the document's name as edited by hand; the mark is taken away again when the document
    // is removed.
    files_->addEditedNumber(contentKey(row + 1));
    if (name != typed) showStoredValue(row, kName);
}

void STFWindowController::showStoredValue(int row, int column) {
    // The cell's editor may still be closing: its item keeps living, only its text changes.
    QTableWidgetItem* item = list_->item(row, column);
    if (!item) return;
    const QVariantMap content = files_->getContentsInfo().value(contentKey(row + 1)).toMap();
    QString value = content.value(column == kName ? kTitle : QStringLiteral("PhotoDate")).toString();
    if (column == kPhotoDate && value.size() == 8)
        value = value.left(4) + u'/' + value.mid(4, 2) + u'/' + value.mid(6);
    // Without the blocker setText would send itemChanged and lead back into nameEdited.
    const QSignalBlocker blocker(list_);
    item->setText(value);
}

// ---- pages ----

void STFWindowController::selectDocument(int row) {
    const int count = int(integerOf(files_->getContentsInfo().value(QStringLiteral("ContentsCount"))));
    if (row < 0 || row >= count) return;
    // pageInfos_ still belongs to the old document here, so it is stored before current_ changes.
    // Loading the same row again skips this step.
    if (row != current_) storePageEdits(current_);
    current_ = row;
    const QVariantMap content = files_->getContentsInfo().value(contentKey(row + 1)).toMap();
    const QVariantList fileRecords = content.value(kFileDataArray).toList();
    pages_.clear();
    const float size = STFFiles::getContentSize(content);
    sizeLabel_->setText(text("STF_FILE_SIZE_TITLE").arg(size < 0 ? 0.0f : size, 0, 'f', 2));
    const QString first = fileRecords.value(0).toMap().value(kFilePath).toString();
    // A PDF is opened only from an accepted folder. One that can't be opened or unlocked leaves
    // pages_ empty, which disables the turn buttons.
    if (isPdf(first) && isAcceptedExportFile(first, work_.acceptedFolders())) {
        std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(first);
        if (doc && doc->isLocked())
            doc->unlock(QByteArray(),
                        fileRecords.value(0).toMap().value(QStringLiteral("Password")).toByteArray());
        // The views draw the pages; the window keeps one entry a page for its counts.
        if (doc && !doc->isLocked())
            for (int p = 0; p < doc->numPages(); ++p)
                pages_ << QImage();
    } else {
        // With other files a page is a file, so one entry is made for each record.
        for (int f = 0; f < fileRecords.size(); ++f)
            pages_ << QImage();
    }
    // Needs pages_ at its full exported length, because the stored numbers of removed pages refer
    // to it.
    restorePageEdits();
    page_ = 0;
    showCurrentPage();
}

// Copies the current page edits into the records of document index. The whole map goes into each
// file's record, and readers pick their own page by FILE_INDEX. A negative index, one past the
// list, or an empty pageInfos_ leaves the records alone.
void STFWindowController::storePageEdits(int index) {
    if (index < 0 || index >= work_.filesEditInfo().size() || pageInfos_.isEmpty()) return;
    QVariantMap records = work_.filesEditInfo()[index].toMap();
    bool changed = false;
    for (auto it = records.begin(); it != records.end(); ++it) {
        QVariantMap r = it.value().toMap();
        const QDateTime now = QFileInfo(r.value(QStringLiteral("FILE_PATH")).toString()).lastModified();
        // Edits hold for the file they were made on. An unchanged modification time keeps them; a
        // new one is noted as the state for later comparisons.
        if (r.value(QStringLiteral("FileModifyDate")).toDateTime() == now) {
            r.insert(QStringLiteral("FileEditedInfo"), pageInfos_);
        } else {
            r.insert(QStringLiteral("FileModifyDate"), now);
            changed = true;
        }
        it.value() = r;
    }
    // One changed file drops the edits from the document's other records too, since those edits
    // are shared by its pages.
    if (changed)
        for (auto it = records.begin(); it != records.end(); ++it) {
            QVariantMap r = it.value().toMap();
            r.remove(QStringLiteral("FileEditedInfo"));
            it.value() = r;
        }
    work_.filesEditInfo()[index] = records;
}

// Loads the stored edits of the current document into pageInfos_ and shortens pages_ by the
// removed pages. The first file's record is enough, because storePageEdits gives the files of a
// document the same map.
void STFWindowController::restorePageEdits() {
    pageInfos_.clear();
    if (current_ >= work_.filesEditInfo().size()) return;
    const QVariantMap records = work_.filesEditInfo().at(current_).toMap();
    const QVariantList fileRecords =
        files_->getContentsInfo().value(contentKey(current_ + 1)).toMap().value(kFileDataArray).toList();
    const QString firstId = fileRecords.value(0).toMap().value(QStringLiteral("FileID")).toString();
    pageInfos_ = records.value(firstId).toMap().value(QStringLiteral("FileEditedInfo")).toMap();
    // Pages of a PDF already removed in this run stay removed on the screen.
    QVariantList removed = pageInfos_.value(kDeletePages).toList();
    // Highest number first, so a removal doesn't shift the ones still to come: of five pages with
    // 1 and 3 removed, entry 3 goes and then entry 1, which leaves 0, 2 and 4.
    std::sort(removed.begin(), removed.end(),
              [](const QVariant& a, const QVariant& b) { return a.toInt() > b.toInt(); });
    for (const QVariant& r : removed)
        if (r.toInt() >= 0 && r.toInt() < pages_.size()) pages_.removeAt(r.toInt());
}

// The page of the exported document that screen page `shown` (from 0) is, given the removed pages.
static int originalPage(const QVariantMap& infos, int shown) {
    QList<int> removed;
    for (const QVariant& r : infos.value(kDeletePages).toList())
        removed << r.toInt();
    // The loop needs ascending order, since each removed page at or before the position moves it
    // on by one. With 1 and 3 removed, shown page 2 goes to 3 at the first and to 4 at the second;
    // shown pages 0, 1, 2 are the exported 0, 2, 4.
    std::sort(removed.begin(), removed.end());
    int original = shown;
    for (int r : removed)
        if (r <= original) ++original;
    return original;
}

void STFWindowController::showCurrentPage() {
    const QVariantMap content = files_->getContentsInfo().value(contentKey(current_ + 1)).toMap();
    const bool pdf =
        isPdf(content.value(kFileDataArray).toList().value(0).toMap().value(kFilePath).toString());
    // Callers may leave page_ outside the document, for instance at -1 after asking for the last
    // page of an empty one; it is put into range before it is used.
    page_ = pages_.isEmpty() ? 0 : std::clamp(page_, 0, int(pages_.size()) - 1);
    showInPageViews(pdf);
    updatePageControls();
}

// The page views show the current document's accepted files with the window's page edits: the
// pages of a PDF still kept, in their order, and the recorded turns.
void STFWindowController::showInPageViews(bool pdf) {
    const QVariantMap content = files_->getContentsInfo().value(contentKey(current_ + 1)).toMap();
    QVariantList files;
    QStringList paths;
    for (const QVariant& f : content.value(kFileDataArray).toList()) {
        const QString path = f.toMap().value(kFilePath).toString();
        // One file that isn't accepted empties the whole display instead of leaving a gap, as a
        // gap would shift the page numbers.
        if (!isAcceptedExportFile(path, work_.acceptedFolders())) {
            files.clear();
            paths.clear();
            break;
        }
        files << f;
        paths << path;
    }
    if (pages_.isEmpty()) {
        files.clear();
        paths.clear();
    }
    // The key holds the document's position and its paths, so a turn leaves it as it is and the
    // pages stay loaded, while a removed JPEG page changes it and causes a reload.
    const QString key = QString::number(current_) + u'\n' + paths.join(u'\n');
    const bool reload = key != shownKey_;
    if (reload) {
        // The strip's renderer is stopped before the main view, whose data it draws from, gets
        // another document.
        strip_->drawStop();
        QVariantMap record{{QStringLiteral("FileCount"), int(files.size())}, {kFileDataArray, files}};
        if (content.contains(QStringLiteral("ContentID")))
            record.insert(QStringLiteral("ContentID"), content.value(QStringLiteral("ContentID")));
        pageView_->reSetSTOFileWithContentsInfo(record, 0);
        shownKey_ = key;
    }
    QVariantMap infos;
    if (pageInfos_.contains(kRotateInfo)) infos.insert(kRotateInfo, pageInfos_.value(kRotateInfo));
    const int removed = int(pageInfos_.value(kDeletePages).toList().size());
    // A PDF the views cannot draw page by page (not the suite's, locked) stays one icon.
    if (pdf && removed > 0 && pageView_->displayTypeOfContentsInfo() == preview::kSTOShowPage) {
        // The views get the remaining pages as exported page numbers from 1: of three pages with
        // the middle one removed, the list is 1 and 3.
        QVariantList kept;
        for (int shown = 0; shown < pages_.size(); ++shown)
            kept << QVariantMap{{QStringLiteral("page"), originalPage(pageInfos_, shown) + 1}};
        infos.insert(QStringLiteral("ArrPDFPages"), kept);
        strip_->drawStop(); // the strip's renderer reads the page map about to change
    }
    pageView_->setPageInfosDic(infos.isEmpty() ? nullptr : &infos, false);
    // The view may offer fewer pages than the window counts, for example a PDF shown as one icon,
    // so the page number is limited to what the view has.
    if (pageView_->getPageCount() > 0)
        pageView_->setCurrentPage(std::min(page_ + 1, pageView_->getPageCount()));
    // The strip gets its rows again for another document or after a removal.
    if (reload || strip_->renderedFlags().size() != pageView_->getPageCount()) {
        strip_->refreshFromMainView();
        strip_->drawStart();
    }
    if (pageView_->getPageCount() > 0) strip_->setCurrentPage(pageView_->getCurrentPage());
    zoom_->sync();
}

int STFWindowController::documentCount() const {
    return int(integerOf(files_->getContentsInfo().value(QStringLiteral("ContentsCount"))));
}

// The pages before the current one and all pages, over every document: the current document counts
// the pages it shows, the others their TotalPageCount.
std::pair<int, int> STFWindowController::pageCounter() const {
    int before = 0;
    int total = 0;
    const QVariantMap contents = files_->getContentsInfo();
    for (int d = 0; d < documentCount(); ++d) {
        // For example with documents of 3, 2 and 4 pages, the second one current and its first
        // page shown: 3 pages lie before, so the counter says 4 of 9. The current document uses
        // pages_, which already reflects removals.
        const int pages =
            d == current_
                ? int(pages_.size())
                : int(integerOf(
                      contents.value(contentKey(d + 1)).toMap().value(QStringLiteral("TotalPageCount"))));
        if (d < current_) before += pages;
        total += pages;
    }
    // page_ counts from 0, and the 1 turns it into a number for people.
    return {before + page_ + 1, total};
}

// Sets the label and buttons from the counter over all documents, so Next stays enabled on a
// document's last page while another document follows.
void STFWindowController::updatePageControls() {
    const auto [number, total] = pageCounter();
    pageLabel_->setText(pages_.isEmpty() && total == 0 ? QString()
                                                       : QStringLiteral("%1/%2").arg(number).arg(total));
    const bool some = total > 1;
    btnTop_->setEnabled(some && number > 1);
    btnPrevious_->setEnabled(some && number > 1);
    btnNext_->setEnabled(some && number < total);
    btnBottom_->setEnabled(some && number < total);
    // One document of one page cannot be removed.
    btnDelete_->setEnabled(!(documentCount() == 1 && pages_.size() < 2));
    btnLeft_->setEnabled(!pages_.isEmpty());
    btnRight_->setEnabled(!pages_.isEmpty());
}

// Goes to another document and to its first or last page. The edits of the document being left are
// stored before the list moves.
void STFWindowController::showDocument(int row, bool lastPage) {
    storePageEdits(current_);
    list_->setCurrentCell(row, kName);
    // Moving the list's selection usually loads the document through currentCellChanged. If the
    // list already stood on that row no signal comes, and it is loaded here.
    if (current_ != row) selectDocument(row);
    // Set after the load, because selectDocument puts page_ back to 0. For a document without
    // pages this gives -1, which showCurrentPage brings to 0.
    page_ = lastPage ? int(pages_.size()) - 1 : 0;
    showCurrentPage();
}

void STFWindowController::topPage() {
    // Top means the first page of the first document; the list has to move only if another
    // document is shown.
    if (current_ == 0) {
        page_ = 0;
        showCurrentPage();
    } else {
        showDocument(0, false);
    }
}

void STFWindowController::bottomPage() {
    if (documentCount() < 2 || current_ == documentCount() - 1) {
        page_ = int(pages_.size()) - 1;
        showCurrentPage();
    } else {
        showDocument(documentCount() - 1, true);
    }
}

// Past the last page of a document the next one follows with its first page. On the last page of
// the last document nothing happens.
void STFWindowController::nextPage() {
    if (page_ + 1 < pages_.size()) {
        ++page_;
        showCurrentPage();
    } else if (current_ + 1 < documentCount()) {
        showDocument(current_ + 1, false);
    }
}

// The counterpart of nextPage: before a document's first page comes the last page of the document
// above it, so paging back retraces paging forward.
void STFWindowController::previousPage() {
    if (page_ > 0) {
        --page_;
        showCurrentPage();
    } else if (current_ > 0) {
        showDocument(current_ - 1, true);
    }
}

// A document of one page leaves the list: the documents after it move up one key.
// ---- photo dates ----

bool STFWindowController::isJPEGPhotoExist() const {
    const QVariantMap contents = files_->getContentsInfo();
    for (int d = 1; d <= integerOf(contents.value(QStringLiteral("ContentsCount"))); ++d) {
        const QVariantMap content = contents.value(contentKey(d)).toMap();
        const QString first =
            content.value(kFileDataArray).toList().value(0).toMap().value(kFilePath).toString();
        if (integerOf(content.value(QStringLiteral("DocType"))) == 4 && first.contains(QLatin1String(".jpg")))
            return true;
    }
    return false;
}

// True when the export's DOCTYPE list contains 4 and its ScanType is 1. updatePhotoDateControls
// hides the photo date column and controls in that case.
bool STFWindowController::isEscanModeForPhoto() const {
    bool photoKind = false;
    for (const QVariant& kind : exportResult_.value(QStringLiteral("DOCTYPE")).toList())
        photoKind = photoKind || integerOf(kind) == 4;
    return photoKind &&
           integerOf(
               exportResult_.value(QStringLiteral("SCANPHOTO")).toMap().value(QStringLiteral("ScanType"))) ==
               1;
}

// A hidden check box counts as off, even if it is ticked. isHidden is asked rather than isVisible
// because the latter is false as long as the window itself isn't shown, and the table is filled
// before that.
bool STFWindowController::applyToAllPhotos() const {
    return btnApplyToAllPhotoDate_ && !btnApplyToAllPhotoDate_->isHidden() &&
           btnApplyToAllPhotoDate_->isChecked();
}

// Shows or hides the photo date controls together. With initial false only their visibility is
// adjusted, so a date the user has already picked survives the removal of a document.
void STFWindowController::updatePhotoDateControls(bool initial) {
    const bool offered = isJPEGPhotoExist() && !isEscanModeForPhoto();
    list_->setColumnHidden(kPhotoDate, !offered);
    for (QWidget* w : {static_cast<QWidget*>(btnApplyToAllPhotoDate_), static_cast<QWidget*>(labelPhotoDate_),
                       static_cast<QWidget*>(txtPhotoDatePicker_), static_cast<QWidget*>(btnPhotoDateImage_)})
        w->setVisible(offered);
    if (!offered || !initial) return;
    setDatePickerState();
    const QVariantMap contents = files_->getContentsInfo();
    QStringList dates;
    for (int d = 1; d <= integerOf(contents.value(QStringLiteral("ContentsCount"))); ++d) {
        const QVariantMap content = contents.value(contentKey(d)).toMap();
        if (integerOf(content.value(QStringLiteral("DocType"))) == 4)
            dates << content.value(QStringLiteral("PhotoDate")).toString();
    }
    const QDateTime scanned =
        contents.value(contentKey(1)).toMap().value(QStringLiteral("ScanDate")).toDateTime();
    // The starting date is worked out from the photo documents' dates, the first document's scan
    // date and today.
    txtPhotoDatePicker_->setDate(initialPickerDate(dates, scanned, QDate::currentDate()));
    strDefaultPhotoDate_ = txtPhotoDatePicker_->date().toString(QStringLiteral("yyyy/MM/dd"));
}

// The picker and its calendar button apply to the common date, so they are usable only while the
// check box is on.
void STFWindowController::setDatePickerState() {
    const bool on = btnApplyToAllPhotoDate_->isChecked();
    txtPhotoDatePicker_->setEnabled(on);
    btnPhotoDateImage_->setEnabled(on);
}

void STFWindowController::applyToAllPhotosAction() {
    // The rows are built again because the check box decides whether the date cells can be edited
    // and whether they show a date.
    reloadList();
    setDatePickerState();
}

// The calendar opens below the image button and closes on a pick or a click elsewhere.
void STFWindowController::showDateSetAction() {
    // Built at the first use and kept; later calls skip to the lines below, which bring it up to
    // date.
    if (!popOver_) {
        popOver_ = new QMenu(window_);
        popOver_->setObjectName(QStringLiteral("popOver"));
        datePopOver_ = new QCalendarWidget(popOver_);
        datePopOver_->setObjectName(QStringLiteral("datePopOver"));
        // The calendar takes the picker's range, so it can't offer a day that the picker would
        // change.
        datePopOver_->setDateRange(txtPhotoDatePicker_->minimumDate(), txtPhotoDatePicker_->maximumDate());
        auto* action = new QWidgetAction(popOver_);
        action->setDefaultWidget(datePopOver_);
        popOver_->addAction(action);
        // A click on a day or Return picks it.
        for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
            QObject::connect(datePopOver_, signal, this, [this](QDate date) {
                txtPhotoDatePicker_->setDate(date);
                popOver_->close();
            });
    }
    // The picker may have been changed by typing since the calendar was last open, so its date is
    // taken over at each opening.
    datePopOver_->setSelectedDate(txtPhotoDatePicker_->date());
    popOver_->popup(btnPhotoDateImage_->mapToGlobal(QPoint(0, btnPhotoDateImage_->height())));
    datePopOver_->setFocus(Qt::PopupFocusReason); // the arrow keys move the day at once
}

// Takes the current document out of files_, the edit records and the table, then shows a
// neighbour. deletePage calls it only while another document remains, so the row chosen below
// exists.
void STFWindowController::removeCurrentDocument() {
    const QVariantMap contents = files_->getContentsInfo();
    const int count = documentCount();
    QVariantMap renumbered{{QStringLiteral("ProfileID"), contents.value(QStringLiteral("ProfileID"))},
                           {QStringLiteral("ContentsCount"), count - 1}};
    // The key to write, to, moves on only for kept documents. With three documents and the second
    // removed, 1 stays 1 and 3 becomes 2, so the keys have no gap.
    for (int d = 1, to = 1; d <= count; ++d)
        if (d != current_ + 1) renumbered.insert(contentKey(to++), contents.value(contentKey(d)));
    files_->updateContentsInfo(renumbered);
    files_->removeEditedNumber(contentKey(current_ + 1));
    // Keeps the record list in step with the new numbering; otherwise the following documents
    // would get the edits of their predecessor.
    if (current_ < work_.filesEditInfo().size()) work_.filesEditInfo().removeAt(current_);
    const bool wasLast = current_ == count - 1;
    // The document that moves up takes the same row; after the last one the row above is chosen,
    // and further down its last page.
    const int row = wasLast ? current_ - 1 : current_;
    // The removed document's edits must not reach a neighbour: reloading the table can change the
    // selection, and storePageEdits then writes whatever is still here.
    pageInfos_.clear();
    reloadList();
    // No row equals -1, so the document now in this row is loaded although its number is the old
    // one. storePageEdits returns at once for a negative index.
    current_ = -1;
    list_->setCurrentCell(row, kName);
    if (current_ != row) selectDocument(row);
    page_ = wasLast ? int(pages_.size()) - 1 : 0;
    showCurrentPage();
    updatePhotoDateControls(false); // the last photo gone, its controls go
}

// Adds degrees to the recorded turn of the current page and shows it. No file is changed here; the
// turn reaches a copy in writeEditedCopies when saving.
bool STFWindowController::rotatePage(int degrees) {
    if (pages_.isEmpty()) return false;
    const QVariantMap content = files_->getContentsInfo().value(contentKey(current_ + 1)).toMap();
    const bool pdf =
        isPdf(content.value(kFileDataArray).toList().value(0).toMap().value(kFilePath).toString());
    // A PDF page is filed under its exported number, which stays valid when pages before it are
    // removed. A JPEG page is filed under its present position, and deletePage moves those keys.
    const int key = pdf ? originalPage(pageInfos_, page_) + 1 : page_ + 1;
    QVariantMap turns = pageInfos_.value(kRotateInfo).toMap();
    // Turns add up within a circle: 270 and another 90 make 0. That entry stays as "0", which the
    // writing step takes as no turn.
    const int turn = (turns.value(QString::number(key)).toString().toInt() + degrees) % 360;
    turns.insert(QString::number(key), QString::number(turn));
    pageInfos_.insert(kRotateInfo, turns);
    storePageEdits(current_);
    showCurrentPage();
    return true;
}

bool STFWindowController::deletePage() {
    // The last page of the only document stays, so there is something left to save.
    if (documentCount() == 1 && pages_.size() < 2) return false;
    if (firstShowDeleteMsg_) {
        // Cleared before the answer is known: the question comes once for a window, even if the
        // answer is No.
        firstShowDeleteMsg_ = false;
        appkit::Alert a;
        a.key = QStringLiteral("STF_MSG_DELETE");
        a.style = 2;
        a.title = text("DIALOG_TITLE");
        a.message = text("DIALOG_TITLE");
        a.informative = text("STF_MSG_DELETE");
        a.buttons = {text("YES_BUTTON"), text("NO_BUTTON")};
        if (appkit::AlertPresenter::current().runModal(a) != 0) return false;
    }
    // A document can't be left without pages, so removing its single page removes the document.
    if (pages_.size() < 2) {
        removeCurrentDocument();
        return true;
    }
    QVariantMap content = files_->getContentsInfo().value(contentKey(current_ + 1)).toMap();
    QVariantList fileRecords = content.value(kFileDataArray).toList();
    const bool pdf = isPdf(fileRecords.value(0).toMap().value(kFilePath).toString());
    if (pdf) {
        // The exported number is recorded, not the one on the screen: with page 0 already removed,
        // deleting the first shown page records 1.
        const int original = originalPage(pageInfos_, page_);
        QVariantList removed = pageInfos_.value(kDeletePages).toList();
        removed << original;
        pageInfos_.insert(kDeletePages, removed);
        QVariantMap turns = pageInfos_.value(kRotateInfo).toMap();
        // The list of removed pages counts from 0 and the turns from 1, hence the added 1. A
        // removed page needs no turn, and without this it would still be turned in
        // writeEditedCopies.
        turns.remove(QString::number(original + 1));
        if (turns.isEmpty())
            pageInfos_.remove(kRotateInfo);
        else
            pageInfos_.insert(kRotateInfo, turns);
        // pages_ loses its entry further down, so the new count is one less than its size here.
        content.insert(QStringLiteral("TotalPageCount"), int(pages_.size()) - 1);
    } else {
        // A JPEG document's page is one file: its record leaves the document, and the turns of the
        // pages after it move up one.
        QVariantMap turns = pageInfos_.value(kRotateInfo).toMap();
        QVariantMap moved;
        for (auto it = turns.cbegin(); it != turns.cend(); ++it) {
            const int p = it.key().toInt();
            if (p == page_ + 1) continue;
            // With page 2 removed, turns under "1" and "3" end up under "1" and "2".
            moved.insert(QString::number(p > page_ + 1 ? p - 1 : p), it.value());
        }
        if (moved.isEmpty())
            pageInfos_.remove(kRotateInfo);
        else
            pageInfos_.insert(kRotateInfo, moved);
        // The exported file itself stays for now. SaveDirSaveLauncherResult later misses its id
        // among the remaining ones, keeps a backup and deletes it.
        fileRecords.removeAt(page_);
        content.insert(kFileDataArray, fileRecords);
        content.insert(QStringLiteral("FileCount"), int(fileRecords.size()));
        content.insert(QStringLiteral("TotalPageCount"), int(fileRecords.size()));
    }
    files_->contentsInfo()->insert(contentKey(current_ + 1), content);
    pages_.removeAt(page_);
    // The entry is already gone, so page_ equals the size exactly when the last page was removed.
    const bool wasLastPage = page_ >= pages_.size();
    storePageEdits(current_);
    if (!pdf) {
        // The records of the JPEG pages: FILE_INDEX follows the pages' new positions.
        QVariantMap records = work_.filesEditInfo()[current_].toMap();
        // The turns were moved to new positions above, so FILE_INDEX has to follow: after the
        // second of three files goes, the third gets index 2 and finds its turn there.
        for (int i = 0; i < fileRecords.size(); ++i) {
            const QString id = fileRecords.at(i).toMap().value(QStringLiteral("FileID")).toString();
            QVariantMap r = records.value(id).toMap();
            r.insert(QStringLiteral("FILE_INDEX"), i + 1);
            records.insert(id, r);
        }
        work_.filesEditInfo()[current_] = records;
    }
    // The last page of a document gone: the next document follows, unless this is the last one.
    if (wasLastPage && current_ + 1 < documentCount())
        showDocument(current_ + 1, false);
    else
        showCurrentPage();
    return true;
}

// ---- saving ----

bool STFWindowController::runOK() {
    // Checks everything a save needs and stores the folder choice in files_; false means that the
    // window stays open. The flag is reset first, so that a name refused earlier and since put
    // back doesn't stop this attempt.
    lastNameRefused_ = false;
    if (static_cast<STFFileListTableView*>(list_)->isEditing()) {
        // Deselecting and selecting the row again ends the edit through the list's own commit, which
        // checks and stores the typed name.
        const int row = list_->currentRow();
        // If the typed text equals the stored one the commit may not reach nameEdited. The
        // variable then holds the stored title, and the check below doesn't use the text of an
        // earlier edit.
        strChangedFileName_ =
            files_->getContentsInfo().value(contentKey(row + 1)).toMap().value(kTitle).toString();
        list_->setCurrentIndex(QModelIndex());
        list_->setCurrentCell(row, kName);
        // nameEdited has already shown the reason for a refusal, so no second alert is given.
        if (checkFileName(strChangedFileName_, !notRegistered()) != kNameOK) return false;
    }
    if (lastNameRefused_) return false;
    // Every name, typed or exported, must make one file name here.
    const QVariantMap contents = files_->getContentsInfo();
    const int count = int(integerOf(contents.value(QStringLiteral("ContentsCount"))));
    for (int d = 1; d <= count; ++d) {
        const QVariantMap content = contents.value(contentKey(d)).toMap();
        const QString title = content.value(kTitle).toString();
        const QString extension =
            QFileInfo(content.value(kFileDataArray).toList().value(0).toMap().value(kFilePath).toString())
                .suffix();
        // The limit is counted in UTF-8 bytes of the whole name: 100 characters of three bytes
        // each and ".pdf" come to 304 and are refused, although the title has just 100 characters.
        const QByteArray bytes = (title + u'.' + extension).normalized(QString::NormalizationForm_C).toUtf8();
        if (checkFileName(title, !notRegistered()) != kNameOK || bytes.size() > 255) {
            alert(QStringLiteral("SYE_FILE_CANT_BE_USED"));
            return false;
        }
    }
    const QString folder = saveFolderField();
    if (folder.isEmpty()) {
        alert(QStringLiteral("DIALOG_WARNING_MSG"));
        return false;
    }
    if (!checkSavePath(folder)) return false;
    // A server address belongs only to the network tab; for the others an empty one replaces what
    // an earlier attempt stored.
    files_->setServerAddress(getTabViewIndex() == 1 ? combServerAddress_->currentText().trimmed()
                                                    : QString());
    // Stored before the comparison of names, which asks files_ for the folder to learn whether it
    // distinguishes case.
    files_->setSaveFolder(QFileInfo(folder).absoluteFilePath());
    files_->setSaveFolderDisplay(showFolder_->isChecked() ? 1 : 0);
    if (notRegistered()) {
        const QString same = isFileNameSameExist(files_->getContentsInfo(), files_->getSaveFolder());
        if (!same.isEmpty()) {
            appkit::Alert a;
            a.key = QStringLiteral("SAME_FILE_NAME_LIST_MSG");
            a.style = 2;
            a.title = text("DIALOG_TITLE");
            a.message = text("DIALOG_TITLE");
            a.informative = text("SAME_FILE_NAME_LIST_MSG").arg(same);
            a.buttons = {text("OK_BUTTON")};
            appkit::AlertPresenter::current().runModal(a);
            return false;
        }
    }
    // Comes last, just before the save goes on, to name a source file that has since gone or isn't
    // accepted.
    const QString missing = firstMissingFile(files_->getContentsInfo(), work_.acceptedFolders());
    if (!missing.isEmpty()) {
        alert(QStringLiteral("STF_MSG_NO_FILES"), text("STF_MSG_NO_FILES").arg(missing));
        return false;
    }
    return true;
}

QString STFWindowController::tempEditFolder() const {
    return QDir(tempRoot_).filePath(QStringLiteral("STFFiles"));
}

// Writes the copies for the save and returns their folder. An empty string means failure, and
// SaveDirSaveLauncherResult answers an empty folder with -1.
QString STFWindowController::saveEditInfo() {
    // The page edits of the document on the screen are brought into work_ first, since the writers
    // read only the records there.
    storePageEdits(current_);
    const QString folder = tempEditFolder();
    // A leftover copy of an earlier attempt would count as an edit, because the save takes the
    // existence of a copy as its sign.
    QDir(folder).removeRecursively();
    if (tempRoot_.isEmpty() || !QDir().mkpath(folder)) return {};
    if (!writeEditedCopies(folder)) return {};
    return folder;
}

// The order matters: turned pages are written first and the photo date then goes into those
// copies. The other way round the turn would overwrite the dated copy.
bool STFWindowController::writeEditedCopies(const QString& folder) {
    if (!work_.writeEditedCopies(folder)) return false;
    return writeExifDates();
}

// Works in two passes: the first decides for each photo file whether its date is set, removed or
// left alone and notes that as FileExifInfo, the second writes the copies. False means that a copy
// couldn't be written.
bool STFWindowController::writeExifDates() {
    const QVariantMap contents = files_->getContentsInfo();
    const QVariantMap old = files_->getOldContentsInfo();
    // The dates at export, by ContentID, since a document's position may have changed through
    // removals.
    QMap<qint64, QString> exported;
    for (int d = 1; d <= integerOf(old.value(QStringLiteral("ContentsCount"))); ++d) {
        const QVariantMap c = old.value(contentKey(d)).toMap();
        exported.insert(integerOf(c.value(QStringLiteral("ContentID"))),
                        c.value(QStringLiteral("PhotoDate")).toString());
    }
    // A photo date has no time of day, so the present time is added, read once so that the files
    // of one save get the same.
    const QString time = QTime::currentTime().toString(QStringLiteral("HHmmss"));
    const int count = int(integerOf(contents.value(QStringLiteral("ContentsCount"))));
    for (int d = 1; d <= count && d <= work_.filesEditInfo().size(); ++d) {
        const QVariantMap content = contents.value(contentKey(d)).toMap();
        const QVariantList fileRecords = content.value(kFileDataArray).toList();
        if (integerOf(content.value(QStringLiteral("DocType"))) != 4 ||
            !fileRecords.value(0).toMap().value(kFilePath).toString().contains(QLatin1String(".jpg")))
            continue;
        // The common date, when switched on, wins over a document's own date.
        const QString date = applyToAllPhotos()
                                 ? txtPhotoDatePicker_->date().toString(QStringLiteral("yyyyMMdd"))
                                 : content.value(QStringLiteral("PhotoDate")).toString();
        const QString before = exported.value(integerOf(content.value(QStringLiteral("ContentID"))));
        QVariantMap records = work_.filesEditInfo()[d - 1].toMap();
        for (const QVariant& f : fileRecords) {
            const QString id = f.toMap().value(QStringLiteral("FileID")).toString();
            QVariantMap r = records.value(id).toMap();
            const QString index = QString::number(integerOf(r.value(QStringLiteral("FILE_INDEX"))));
            // A turned JPEG is compressed anew and its copy has lost its EXIF block, so the date
            // has to be written even if it didn't change.
            const bool turned = r.value(QStringLiteral("FileEditedInfo"))
                                        .toMap()
                                        .value(kRotateInfo)
                                        .toMap()
                                        .value(index)
                                        .toString()
                                        .toInt() %
                                    360 !=
                                0;
            if (date.isEmpty()) {
                // With no date there is something to remove only if the export had one and the
                // copy wasn't made afresh by a turn. Unregistered documents are left alone here.
                if (notRegistered() || before.isEmpty() || turned) continue;
                r.insert(QStringLiteral("FileExifInfo"),
                         QVariantMap{{QStringLiteral("PhotoDateFlag"), QStringLiteral("0")}});
            } else {
                // An unchanged date on an unturned page needs no copy, which leaves the exported
                // file untouched. Unregistered documents get their date written regardless.
                if (!notRegistered() && date == before && !turned) continue;
                const QDateTime when = QDateTime::fromString(date + time, QStringLiteral("yyyyMMddHHmmss"));
                // Text that doesn't form a calendar date leaves the file without a new EXIF date
                // and doesn't fail the save.
                if (!when.isValid()) continue;
                r.insert(QStringLiteral("FileExifInfo"),
                         QVariantMap{{QStringLiteral("PhotoDateFlag"), QStringLiteral("1")},
                                     {QStringLiteral("PhotoDate"), when}});
            }
            records.insert(id, r);
        }
        work_.filesEditInfo()[d - 1] = records;
    }
    // The copies: a turned page's copy gets the date too.
    const QString folder = tempEditFolder();
    for (const QVariant& v : work_.filesEditInfo()) {
        const QVariantMap records = v.toMap();
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            const QVariantMap exif = it.value().toMap().value(QStringLiteral("FileExifInfo")).toMap();
            if (exif.isEmpty()) continue;
            const QString path = it.value().toMap().value(QStringLiteral("FILE_PATH")).toString();
            const QString copy = QDir(folder).filePath(QFileInfo(path).fileName());
            // A copy that already exists holds the turned page and is used as the source; taking
            // the exported file would undo the turn.
            const QString source = QFileInfo::exists(copy) ? copy : path;
            // Flag "1" passes the noted date on. Otherwise the date is invalid, which makes
            // writeJpegPhotoDate drop the EXIF block without adding one.
            const QDateTime when =
                exif.value(QStringLiteral("PhotoDateFlag")).toString() == QLatin1String("1")
                    ? exif.value(QStringLiteral("PhotoDate")).toDateTime()
                    : QDateTime();
            if (!writeJpegPhotoDate(source, copy, when)) return false;
        }
    }
    return true;
}

int STFWindowController::SaveDirSaveLauncherResult(const QString& copiesFolder) {
    return work_.SaveDirSaveLauncherResult(copiesFolder, files_->getContentsInfo(),
                                           files_->getOldContentsInfo(), files_->getSaveFolder(),
                                           notRegistered(), files_->getSaveFolderDisplay());
}

// Both buttons are disabled while a save runs, so a second one can't be started and Cancel can't
// be pressed; hiddenSaveProgressIndicator has to follow on success and failure alike.
void STFWindowController::showSaveProgressIndicator() {
    progress_->show();
    btnOK_->setEnabled(false);
    btnCancle_->setEnabled(false);
}

void STFWindowController::hiddenSaveProgressIndicator() {
    progress_->hide();
    btnOK_->setEnabled(true);
    btnCancle_->setEnabled(true);
}

// ---- save folders ----

int STFWindowController::getTabViewIndex() const {
    // The index follows the order of the addTab calls: 0 local folder, 1 network folder, 2 online
    // disk. saveFolderField and isSaveKeyChain depend on it, and index 2 exists only where WebDAV
    // disks can be mounted.
    return tvSaveFolderTab_->currentIndex();
}

bool STFWindowController::isSaveKeyChain() const {
    return getTabViewIndex() == 2 && btnIsSaveKeyChain_->isChecked();
}

// Lets the folder methods treat combo boxes and line edits alike; a null or other widget gives an
// empty text.
QString STFWindowController::fieldText(QWidget* field) const {
    if (auto* box = qobject_cast<QComboBox*>(field)) return box->currentText();
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
    return {};
}

void STFWindowController::setFieldText(QWidget* field, const QString& value) {
    if (auto* box = qobject_cast<QComboBox*>(field)) box->setEditText(value);
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->setText(value);
}

// Reads the folder of the tab in front, without blanks at its ends. The texts in the other tabs
// have no part in the save.
QString STFWindowController::saveFolderField() const {
    switch (getTabViewIndex()) {
    case 1:
        return fieldText(combLanFolder_).trimmed();
    case 2:
        return txtDotMacFolder_->text().trimmed();
    default:
        return localFolder_->text().trimmed();
    }
}

// Fills the save folder tabs from the settings: history menus, last used folders, the show-folder
// choice and the kept account. The settings have to be loaded before.
void STFWindowController::initSaveFolderTabs() {
    // The first ten entries are used, and entry 0 becomes the text of the field.
    const auto history = [this](const char* key) {
        return settings_->getConfigForKey(QLatin1String(key)).toStringList().mid(0, 10);
    };
    fillHistoryMenu(folderHistory_, QStringLiteral("STFLocalFolderHistory"), localFolder_);
    fillHistoryMenu(btnNetworkHistory_, QStringLiteral("STFNetworkHistory"), combLanFolder_);
    fillHistoryMenu(btnServerListHistory_, QStringLiteral("STFServerList"), combServerAddress_);
    // Without a history the user picks the folder: the exported files' folder is the engine's
    // hand-over folder, which goes when the run ends.
    localFolder_->setText(history("STFLocalFolderHistory").value(0));
    for (QComboBox* box : {combLanFolder_, combServerAddress_}) {
        const QStringList entries = history(box == combLanFolder_ ? "STFNetworkHistory" : "STFServerList");
        // clear and addItems change the edit text several times; with signals blocked the connect
        // button isn't updated in between, and the call after the loop does it once.
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(entries);
        box->setEditText(entries.value(0));
    }
    updateConnectButton();
    tvSaveFolderTab_->setCurrentIndex(0);
    const QVariant display = settings_->getConfigForKey(QStringLiteral("STFSaveFolderDisplay"));
    // The folder is shown unless the setting holds a number other than 1; a missing value or one
    // that isn't a number counts as 1.
    const bool show = !display.isValid() || integerOf(display, 1) == 1;
    showFolder_->setChecked(show);
    btnLanFolderDisplay_->setChecked(show);
    // Set directly as well, because toggled isn't sent when the box already had this state and
    // files_ would then miss the value.
    files_->setSaveFolderDisplay(show ? 1 : 0);
    // The account kept from an earlier sign-in; a disk mounted already needs none.
    txtDotMacUser_->setText(account_ ? account_->getUserID() : QString());
    txtDotMacPwd_->setText(account_ ? account_->getPassword() : QString());
    bIsDotMacConnected_ = false;
    // A WebDAV disk that is mounted already counts as a sign-in, whoever mounted it, and
    // updateLoginControls then locks the account fields.
    for (const volumes::Mount& m : volumes::currentMounts()) {
        const QString point = QString::fromStdString(m.mountPoint);
        if (pathCheck(point) == kFolderWebDav) bIsDotMacConnected_ = true;
    }
    updateLoginControls();
}

void STFWindowController::updateConnectButton() {
    btnServerConnect_->setEnabled(!combServerAddress_->currentText().trimmed().isEmpty());
}

// Sign-in needs a user name and no existing connection. The keychain box is also usable while
// connected if the account has a user ID, so an account can be stored after a successful sign-in.
void STFWindowController::updateLoginControls() {
    const bool can = !txtDotMacUser_->text().isEmpty() && !bIsDotMacConnected_;
    btnLogin_->setEnabled(can);
    btnIsSaveKeyChain_->setEnabled(can ||
                                   (bIsDotMacConnected_ && account_ && !account_->getUserID().isEmpty()));
    txtDotMacUser_->setEnabled(!bIsDotMacConnected_);
    txtDotMacPwd_->setEnabled(!bIsDotMacConnected_);
}

// The dialog starts in the field's folder if that exists, otherwise in Documents, and without that
// in the home folder.
void STFWindowController::chooseFolder(QWidget* field) {
    QString start = fieldText(field).trimmed();
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        const QString documents = QDir::home().filePath(QStringLiteral("Documents"));
        start = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    }
    QFileDialog dialog(window_, text("STF_CHOOSE_FOLDER_TITLE"), start);
    dialog.setObjectName(QStringLiteral("folderChooser"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, text("STF_CHOOSE_BUTTON"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        checkSavePathWhenOpenPanelDidEnd(field, dialog.selectedFiles().front());
}

// Takes a chosen folder only if its kind fits the field: a file server's folder for the network
// field, a local one for the local field. A refused folder leaves both the field and files_
// unchanged.
void STFWindowController::checkSavePathWhenOpenPanelDidEnd(QWidget* field, const QString& path) {
    const int kind = pathCheck(path);
    if (field == combLanFolder_ && kind != kFolderFileServer)
        return alert(QStringLiteral("SELECT_NETWORK_FOLDER"));
    if (field == localFolder_ && kind != kFolderLocal) return alert(QStringLiteral("SELECT_LOCAL_FOLDER"));
    if (!checkSavePath(path)) return;
    setFieldText(field, path);
    files_->setSaveFolder(path);
}

// Used for a folder from the dialog and again by runOK, since the field can be typed into and a
// folder can change in between. It shows the alert itself, so callers just stop.
bool STFWindowController::checkSavePath(const QString& folder) {
    // A folder takes the documents when a new file can be made in it (the probe leaves nothing).
    if (QFileInfo(folder).isDir() && folderTakesNewFiles(folder)) return true;
    alert(QStringLiteral("STF_MSG_FOLDER_NOT_WRITABLE"), text("STF_MSG_FOLDER_NOT_WRITABLE").arg(folder));
    return false;
}

namespace {

// The account a server asks for, in a small window of its own.
bool askAccount(QWidget* parent, const std::string& message, std::string* name, std::string* password) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("accountDialog"));
    dialog.setWindowTitle(text("STF_SERVER_ACCOUNT_TITLE"));
    auto* form = new QFormLayout(&dialog);
    if (!message.empty()) form->addRow(new QLabel(QString::fromStdString(message), &dialog));
    // The name passed in is offered as the default; the password field starts empty.
    auto* user = new QLineEdit(QString::fromStdString(*name), &dialog);
    user->setObjectName(QStringLiteral("accountName"));
    auto* secret = new QLineEdit(&dialog);
    secret->setObjectName(QStringLiteral("accountPassword"));
    secret->setEchoMode(QLineEdit::Password);
    form->addRow(text("STF_DOTMAC_USER_TITLE"), user);
    form->addRow(text("STF_DOTMAC_PASSWORD_TITLE"), secret);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // On Cancel the caller's name and password stay as they were.
    if (dialog.exec() != QDialog::Accepted) return false;
    *name = user->text().toStdString();
    *password = secret->text().toStdString();
    return true;
}

} // namespace

// Mounts the file server typed by the user. The address is checked before mounting, and an account
// is asked for through the callback when the mount needs one.
void STFWindowController::connectServer() {
    const QString address = combServerAddress_->currentText();
    if (!isAcceptedServerAddress(address)) return alert(QStringLiteral("DIALOG_MSG_ERRORADDRESS_TITLE"));
    const std::string uri = address.trimmed().toStdString();
    std::string localPath, error;
    // A guarded pointer, so the callback passes null as the dialog's parent if the window goes
    // away during the mount.
    QPointer<QWidget> parent(window_);
    const int status = workspace::mountLocation(
        uri, {}, {},
        [parent](const std::string& message, std::string* name, std::string* password) {
            return askAccount(parent, message, name, password);
        },
        &localPath, &error);
    printLog(QVLOG_LEVEL_NOTICE, __FILE__, "DirSavePlugin", __LINE__, "connect to a file server: %d %s",
             status, error.c_str());
    // A server that is already mounted serves as well as a new mount. A folder the user has
    // entered isn't overwritten by the mount's path.
    if (status == workspace::kMountDone || status == workspace::kMountAlreadyMounted) {
        // The server's folder is where the browser starts and the documents go, unless one is chosen.
        if (!localPath.empty() && fieldText(combLanFolder_).trimmed().isEmpty())
            setFieldText(combLanFolder_, QString::fromStdString(localPath));
        return;
    }
    // The user ended the mount, so no message is needed.
    if (status == workspace::kMountCancelled) return;
    if (status == workspace::kMountNotSupported) return alert(QStringLiteral("STF_MSG_NO_NETWORK_MOUNTS"));
    alert(QStringLiteral("CONNECT_SERVER_MSG"),
          text("CONNECT_SERVER_MSG").arg(QString::fromStdString(error)));
}

// Mounts the online disk with the name and password from the window; no callback is passed, so the
// user isn't asked again during the mount. The outcome sets bIsDotMacConnected_, which decides
// about the sign-in controls.
void STFWindowController::loginDotMac() {
    const QString user = txtDotMacUser_->text();
    if (user.isEmpty()) return;
    // The service's address is the suite's setting; without one the online disk is not available.
    const QString service =
        settings_->getConfigForKey(QStringLiteral("STFOnlineDiskAddress")).toString().trimmed();
    if (service.isEmpty()) return alert(QStringLiteral("STF_MSG_ONLINE_DISK_NOT_AVAILABLE"));
    // The slash is added if it is missing, since the user's part is appended directly.
    const QString base = service.endsWith(u'/') ? service : service + u'/';
    // The name is percent-encoded as one path part: "a/b c" becomes "a%2Fb%20c", so a slash in it
    // can't lead to another folder.
    const QString uri = base + QString::fromUtf8(QUrl::toPercentEncoding(user)) + u'/';
    std::string localPath, error;
    const int status = workspace::mountLocation(uri.toStdString(), user.toStdString(),
                                                txtDotMacPwd_->text().toStdString(), {}, &localPath, &error);
    if (status == workspace::kMountDone || status == workspace::kMountAlreadyMounted) {
        bIsDotMacConnected_ = true;
        if (account_) {
            // Handed to the account object in memory; this method doesn't write to the keychain.
            account_->setUserID(user);
            account_->setPassword(txtDotMacPwd_->text());
        }
        if (!localPath.empty() && txtDotMacFolder_->text().trimmed().isEmpty())
            txtDotMacFolder_->setText(QString::fromStdString(localPath));
        updateLoginControls();
        return alert(QStringLiteral("LOGIN_DOTMAC_SUCCESSFULLY"));
    }
    bIsDotMacConnected_ = false;
    updateLoginControls();
    if (status == workspace::kMountCancelled || status == workspace::kMountAlreadyMounted) return;
    if (status == workspace::kMountNotResponding) return alert(QStringLiteral("SERVER_IS_NOT_RESPONDING"));
    alert(QStringLiteral("STF_ERROR_FAIL_TO_LOGIN_MAC"), text("STF_ERROR_FAIL_TO_LOGIN_MAC").arg(status));
}

// Ends the window's work: temporary copies are removed, the paths of the deleted files are
// announced to other processes, and the window is hidden, not destroyed. The result is dropped
// first, so it has to be read before this call.
void STFWindowController::close() {
    work_.dropResult();
    if (!tempRoot_.isEmpty()) QDir(tempRoot_).removeRecursively();
    QVariantList deleted;
    for (const QString& p : work_.deletedPaths())
        deleted << p;
    notify::postNotification(QStringLiteral("STMFDeletedFiles"), {{QStringLiteral("DeletedFiles"), deleted}});
    pages_.clear();
    // The strip's renderer must not go on drawing for a hidden window.
    if (strip_) strip_->drawStop();
    // Cleared so that a later Close event passes eventFilter without calling back.
    onShouldClose = nullptr;
    if (window_) window_->hide();
}

// ---- window frame and launch mode ----

void STFWindowController::setMainWindowFrame() {
    // A stored frame is used as it is. Otherwise the window gets its minimum size in the middle of
    // the primary screen's free area; without a screen just the size is set.
    if (const auto saved = storedWindowFrame(defaultsDomain(), kMinimumSize)) {
        window_->setGeometry(*saved);
        return;
    }
    window_->resize(kMinimumSize);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), kMinimumSize);
        frame.moveCenter(screen->availableGeometry().center());
        window_->setGeometry(frame);
    }
}

void STFWindowController::saveMainWindowFrame() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // The window may already be gone, and without a screen there is nothing to compare its frame
    // with.
    if (!screen || !window_) return;
    // The full screen and the area free of panels are both passed: a frame equal to the first
    // isn't stored, and one that doesn't fit the second is marked unusable.
    storeWindowFrame(defaultsDomain(), window_->geometry(), kMinimumSize, screen->geometry(),
                     screen->availableGeometry());
}

void STFWindowController::showWindow() {
    appkit::orderFront(window_);
    // The first name is ready for typing once the window shows.
    if (list_->rowCount() > 0) {
        // The cell has to be current and the list focused before editItem, so that the keys typed
        // go to the name's editor.
        list_->setCurrentCell(0, kName);
        list_->setFocus();
        list_->editItem(list_->item(0, kName));
    }
}

void STFWindowController::setLaunchMode(int mode) {
    settings_->setLaunchMode(mode);
    // Written at once, so the mode is kept without a further save of the settings.
    settings_->saveSettingPlistConfig();
}

} // namespace qv::sendto::folder
