/*
 * Holds the last three pages of the import wizard: the choice between merging into a folder of the
 * same name and making a new one, the confirmation that starts the import, and the result with its
 * lists of failed contents and skipped tags. The first page rewrites the last part of the
 * destination path to match the choice, checks the path length and fills the confirmation page.
 * That page turns its fields into an import request and opens the progress window once the request
 * is accepted. The finished page reads a result file and arranges its tabs by which lists have
 * entries.
 */
#include "dazu/exportimport/ViewControllers/QVHImportPages.h"

#include "dazu/exportimport/ViewControllers/QVHImportOrExportDataWindowCtl.h"
#include "dazu/exportimport/ViewControllers/QVHMoveTypeViewCtl.h"
#include "dazu/exportimport/ViewControllers/QVProgressForImExportWndCtl.h"

#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/Models.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {

constexpr char kChangeImportFolderName[] = "ShouldChangeImportFolderNameNotification";
constexpr char kUpdateFolder[] = "ShouldUpdateFolderWithSelectedFolderNotification";
// Both tabs are fixed to this width, and setTabTitle shortens titles to fit it, so the two uses
// have to stay in step.
constexpr int kTabWidth = 200;

QString text(const char* key) {
    return qv::strings::localizedString(key);
}

// Replaces what follows the last slash: "/Docs/Work" with "Work 2" becomes "/Docs/Work 2". A path
// without a slash is replaced whole by the name.
QString withLastComponent(const QString& path, const QString& name) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : path.left(slash + 1) + name;
}

QString lastComponent(const QString& path) {
    // Without a slash lastIndexOf gives -1, so the copy starts at 0 and the whole string is
    // returned. A path that ends in a slash gives an empty name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isArabic() {
    return qv::appkit::firstPreferredLanguage().startsWith(QLatin1String("ar"));
}

} // namespace

// ---- the same-name folder page ----

QVHSameNameFolderCheckViewCtrl::QVHSameNameFolderCheckViewCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHSameNameFolderCheckViewCtrl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    txfSameNameFolderHintInfo =
        new QLabel(text("IDS_UserData_ImExport_SameNameFolderView_SameHintInfo_Title"), this);
    txfSameNameFolderHintInfo->setWordWrap(true);
    layout->addWidget(txfSameNameFolderHintInfo);
    btnFolderActionType = new QButtonGroup(this);
    mergeCell =
        new QRadioButton(text("IDS_UserData_ImExport_SameFolder_MergeFiles_Title") + QLatin1Char('\n'), this);
    mergeCell->setObjectName(QStringLiteral("mergeCell"));
    newFolderCell =
        new QRadioButton(text("IDS_UserData_ImExport_SameFolder_NewFolder_Title") + QLatin1Char('\n'), this);
    newFolderCell->setObjectName(QStringLiteral("newFolderCell"));
    // The IDs are the tags tested throughout this class: 1 merges into the existing folder, 2
    // makes a new one.
    btnFolderActionType->addButton(mergeCell, 1);
    btnFolderActionType->addButton(newFolderCell, 2);
    layout->addWidget(mergeCell);
    layout->addWidget(newFolderCell);
    layout->addStretch();
    btnPreviousPage = ImportPageSupport::makeButton(this, "btnPreviousPage",
                                                    "IDS_UserData_ImExport_PreviousPage_Button_Title");
    btnCancel = ImportPageSupport::makeButton(this, "btnCancel", "IDS_UserData_ImExport_Cancel_Button_Title");
    btnNextPage =
        ImportPageSupport::makeButton(this, "btnNextPage", "IDS_UserData_ImExport_NextPage_Button_Title");
    layout->addLayout(ImportPageSupport::buttonRow(this,
                                                   ImportPageSupport::makeButton(this, "btnHelp", nullptr),
                                                   {btnPreviousPage, btnCancel, btnNextPage}));
    // idClicked follows clicks only. Checking a button from code, as resetState does, leaves
    // selectedFolderPath as it is.
    connect(btnFolderActionType, &QButtonGroup::idClicked, this,
            [this](int id) { selectFolderActionType(id); });
    connect(btnPreviousPage, &QAbstractButton::clicked, this, [this] { previousPage(); });
    connect(btnNextPage, &QAbstractButton::clicked, this, [this] { nextPage(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    resetState();
}

void QVHSameNameFolderCheckViewCtrl::resetState() {
    mergeCell->setChecked(true);
}

int QVHSameNameFolderCheckViewCtrl::selectedTag() const {
    // Gives -1 when no button is checked; nextPage treats everything but 2 as a merge.
    return btnFolderActionType->checkedId();
}

void QVHSameNameFolderCheckViewCtrl::viewDidAppear() {
    btnNextPage->setFocus();
    // With the new folder still chosen, the path may have been set again with the old name before
    // the page was shown, so the new name is put back. Doing it twice changes nothing, since only
    // the last part is replaced.
    if (selectedTag() == 2 && !newFolderName.isEmpty())
        selectedFolderPath = withLastComponent(selectedFolderPath, newFolderName);
}

// Switches the end of the path between the two names. With "Work" and "Work 2", choosing tag 2
// turns "/Docs/Work" into "/Docs/Work 2", and tag 1 turns it back. This relies on the last part of
// the path being the folder itself; an empty name leaves the path alone.
void QVHSameNameFolderCheckViewCtrl::selectFolderActionType(int tag) {
    if (tag != 1 && tag != 2) return;
    const QString name = tag == 2 ? newFolderName : oldFolderName;
    if (name.isEmpty()) return;
    selectedFolderPath = withLastComponent(selectedFolderPath, name);
}

void QVHSameNameFolderCheckViewCtrl::nextPage() {
    QVHImportOrExportDataWindowCtl* shared = QVHImportOrExportDataWindowCtl::shareWndCtl();
    const bool merge = selectedTag() != 2;
    // The length depends on which folder name will be used, so it is worked out anew for the
    // current choice. A refusal returns before the notification is posted or the next page is
    // touched.
    const qint64 maxLength = shared->getRelativeMaxLength(oldFolderName, newFolderName, merge,
                                                          srcPlaceImportPath, isSrcFolderImport);
    if (!ImportPageSupport::pathLengthAllowed(maxLength, std::nullopt, false)) return;
    // The name is taken from the path and not from the buttons, so observers hear the same name
    // that the confirmation page will show.
    NotificationCenter::defaultCenter().post(
        QLatin1String(kChangeImportFolderName), this,
        {{QStringLiteral("NewFolderName"), lastComponent(selectedFolderPath)}});
    QVHImportCheckDoneViewCtrl* page = shared->importCheckDoneVctrl();
    // The confirmation page is one shared object, reused by later runs. The fields are all set
    // again before the wizard loads it, so that nothing from an earlier pass is imported.
    page->handOver(this, importFilePath, selectedFolderPath, isContainContentsInfo);
    page->selectedFolderObjID = selectedFolderObjID;
    page->srcPlaceImportPath = srcPlaceImportPath;
    page->importIntoFolder = importIntoFolder;
    page->isSrcPlaceImport = isSrcFolderImport;
    page->isMegerFiles = selectedTag() != 2;
    if (auto* wizard = ImportPageSupport::wizardOf(this)) wizard->loadContainerView(page);
}

void QVHSameNameFolderCheckViewCtrl::previousPage() {
    if (auto* wizard = ImportPageSupport::wizardOf(this); wizard && previousVctrl)
        wizard->loadContainerView(previousVctrl);
}

void QVHSameNameFolderCheckViewCtrl::cancelAction() {
    if (auto* wizard = ImportPageSupport::wizardOf(this))
        wizard->showCancelMessage(SelectedActionTag::Import);
}

// ---- the confirmation page ----

QVHImportCheckDoneViewCtrl::QVHImportCheckDoneViewCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHImportCheckDoneViewCtrl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(text("IDS_Folder_Import_From_Title"), this), 0, 0);
    txfImportFileSrcPath = new QLabel(this);
    txfImportFileSrcPath->setObjectName(QStringLiteral("txfImportFileSrcPath"));
    grid->addWidget(txfImportFileSrcPath, 0, 1);
    grid->addWidget(new QLabel(text("IDS_Folder_Import_To_Title"), this), 1, 0);
    txfImportDstFolderPath = new QLabel(this);
    txfImportDstFolderPath->setObjectName(QStringLiteral("txfImportDstFolderPath"));
    grid->addWidget(txfImportDstFolderPath, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    btnCheckContentsInfo =
        new QCheckBox(text("IDS_UserData_ImExport_ExportDataView_ContainContentsInfo_Title"), this);
    btnCheckContentsInfo->setObjectName(QStringLiteral("btnCheckContentsInfo"));
    layout->addWidget(btnCheckContentsInfo);
    txfCheckContentsHintInfo =
        new QLabel(text("IDS_UserData_ImExport_ImportToFolderView_CheckContentsHintInfo_Title"), this);
    txfCheckContentsHintInfo->setWordWrap(true);
    layout->addWidget(txfCheckContentsHintInfo);
    layout->addStretch();
    btnPreviousPage = ImportPageSupport::makeButton(this, "btnPreviousPage",
                                                    "IDS_UserData_ImExport_PreviousPage_Button_Title");
    btnCancel = ImportPageSupport::makeButton(this, "btnCancel", "IDS_UserData_ImExport_Cancel_Button_Title");
    btnImportData =
        ImportPageSupport::makeButton(this, "btnImportData", "IDS_UserData_ImExport_ImportData_Button_Title");
    layout->addLayout(ImportPageSupport::buttonRow(this,
                                                   ImportPageSupport::makeButton(this, "btnHelp", nullptr),
                                                   {btnPreviousPage, btnCancel, btnImportData}));
    connect(btnPreviousPage, &QAbstractButton::clicked, this, [this] { previousPage(); });
    connect(btnImportData, &QAbstractButton::clicked, this, [this] { importData(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
}

// Prepares the page for one import. The label texts are also its storage: importData reads the
// archive path back from the source label, so the label has to hold the full path and not a
// shortened form. The widget given as from is where Previous leads.
void QVHImportCheckDoneViewCtrl::handOver(QWidget* from, const QString& zip, const QString& destination,
                                          bool hasContentsInfo) {
    previousVctrl = from;
    txfImportFileSrcPath->setText(zip);
    txfImportDstFolderPath->setText(destination);
    btnCheckContentsInfo->setChecked(hasContentsInfo);
    // importData tests this with isHidden(), which reports an explicit hide and does not depend on
    // whether the page itself is on screen. An archive without contents info is therefore imported
    // without it, whatever the check mark says.
    btnCheckContentsInfo->setVisible(hasContentsInfo);
    txfCheckContentsHintInfo->setVisible(hasContentsInfo);
}

void QVHImportCheckDoneViewCtrl::viewDidAppear() {
    btnImportData->setFocus();
}

void QVHImportCheckDoneViewCtrl::importData() {
    // The import needs a target, either a folder ID or a place given by path. With neither, the
    // click does nothing.
    if (selectedFolderObjID.isEmpty() && srcPlaceImportPath.isEmpty()) return;
    // A hidden check box is off.
    isContainContentsInfo = !btnCheckContentsInfo->isHidden() && btnCheckContentsInfo->isChecked();
    // Posted before the request is dispatched, so observers are told of the folder even if the
    // dispatch is then turned down. Without a folder nothing is posted.
    if (importIntoFolder)
        NotificationCenter::defaultCenter().post(
            QLatin1String(kUpdateFolder), this,
            {{QStringLiteral("UpdateFolder"), QVariant::fromValue(importIntoFolder)}});
    ImportPageSupport::ImportRequest request;
    // The target travels in one of two fields, chosen by isSrcPlaceImport: the folder's ID or its
    // path. The other field is sent empty.
    request.folderID = isSrcPlaceImport ? QString() : selectedFolderObjID;
    request.folderPath = isSrcPlaceImport ? srcPlaceImportPath : QString();
    request.zipFilePath = txfImportFileSrcPath->text();
    request.exportFilePath = QVHImportOrExportDataWindowCtl::shareWndCtl()->exportInfoFilePath;
    request.isContainContentsInfo = isContainContentsInfo;
    request.isSrcPlaceImport = isSrcPlaceImport;
    request.isMegerFiles = isMegerFiles;
    // If the request is not accepted, the page stays as it is and no progress window opens that
    // would wait for a job that never started.
    if (!ImportPageSupport::importDispatch()(request)) return;
    if (QWidget* w = window(); w && w != this)
        QVHMoveTypeViewCtl::progressOpener()(int(QVHProgressForImExportWndType::folderImport), w,
                                             txfImportFileSrcPath->text(), txfImportDstFolderPath->text());
}

void QVHImportCheckDoneViewCtrl::previousPage() {
    if (auto* wizard = ImportPageSupport::wizardOf(this); wizard && previousVctrl)
        wizard->loadContainerView(previousVctrl);
}

void QVHImportCheckDoneViewCtrl::cancelAction() {
    if (auto* wizard = ImportPageSupport::wizardOf(this))
        wizard->showCancelMessage(SelectedActionTag::Import);
}

// ---- the finished page ----

namespace {

// The choice is kept in the "tabSelected" property as well as in the colours, because tabSelected
// and changeEvent need to read it back later. The unselected colours are copied from the
// application palette at this moment and do not follow it by themselves.
void setTabLook(QVColorButton* button, bool selected) {
    button->backgroundColor =
        selected ? QColor(0, 153, 204) : QApplication::palette().color(QPalette::Button);
    button->textColor = selected ? QColor(Qt::white) : QApplication::palette().color(QPalette::ButtonText);
    button->setProperty("tabSelected", selected);
    button->update();
}

// A tab's title cut in the middle to the button's width, readable whole as its tooltip.
void setTabTitle(QVColorButton* button, const QString& title) {
    // Of the tab's 200 pixels, 16 are kept free, so a title wider than 184 pixels is shortened.
    button->setText(button->fontMetrics().elidedText(title, Qt::ElideMiddle, kTabWidth - 16));
    button->setToolTip(title);
}

// Content paths read left to right in every language: in a right-to-left interface a path's leading
// "/" would otherwise show at its end. They keep the interface's side of the cell.
class PathDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The base class has already filled the option from the index, so the changes below are
        // the last word. A left-to-right view keeps the standard look.
        if (option->direction != Qt::RightToLeft) return;
        option->direction = Qt::LeftToRight;
        // The direction was just switched to left-to-right, so the right side has to be asked for
        // explicitly; AlignAbsolute keeps Qt from mirroring it.
        option->displayAlignment = Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;
    }
};

// The column key does three jobs: it names the table, is stored in the header item's user data,
// and picks the title. Any key other than "ContentName" gets the title for skipped tags, so a
// third kind of list would need a case of its own.
QTableWidget* problemList(QWidget* page, const char* firstColumn) {
    auto* table = new QTableWidget(0, 2, page);
    table->setObjectName(QLatin1String(firstColumn));
    auto* name = new QTableWidgetItem(text(std::string_view(firstColumn) == "ContentName"
                                               ? "IDS_UserData_ImExport_ImportFailed_Contents_Title"
                                               : "IDS_UserData_ImExport_Skip_Tags_Title"));
    name->setData(Qt::UserRole, QLatin1String(firstColumn));
    table->setHorizontalHeaderItem(0, name);
    auto* result = new QTableWidgetItem(QString());
    result->setData(Qt::UserRole, QStringLiteral("ImportResult"));
    table->setHorizontalHeaderItem(1, result);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Only this list holds paths. The view does not take ownership of a column delegate, so the
    // table is made its parent and deletes it.
    if (std::string_view(firstColumn) == "ContentName")
        table->setItemDelegateForColumn(0, new PathDelegate(table));
    return table;
}

void fillList(QTableWidget* table, const QStringList& rows, const char* resultKey) {
    // setItem needs the row to exist, so the count is set first. A shorter list also drops the
    // surplus rows of the previous import, and items in the remaining rows are replaced.
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        table->setItem(r, 0, new QTableWidgetItem(rows.at(r)));
        table->setItem(r, 1, new QTableWidgetItem(text(resultKey)));
    }
    // Brings the end of the list into view. An empty list has no last row, and the index would be
    // -1.
    if (!rows.isEmpty()) table->scrollToItem(table->item(int(rows.size()) - 1, 0));
}

// All or nothing: a missing key, a value that is no list, or a single entry that is no string
// gives no result. An empty list is a valid result, and fill depends on telling the two apart.
std::optional<QStringList> stringArray(const QVariantMap& map, const char* key) {
    const QVariant v = map.value(QLatin1String(key));
    if (v.typeId() != QMetaType::QVariantList) return std::nullopt;
    QStringList out;
    for (const QVariant& e : v.toList()) {
        if (e.typeId() != QMetaType::QString) return std::nullopt;
        out.append(e.toString());
    }
    return out;
}

} // namespace

QVHImportFinishedViewCtl::QVHImportFinishedViewCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QVHImportFinishedViewCtl"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(text("IDS_Folder_Import_From_Title"), this), 0, 0);
    txfImportFilePath = new QLabel(this);
    txfImportFilePath->setObjectName(QStringLiteral("txfImportFilePath"));
    grid->addWidget(txfImportFilePath, 0, 1);
    grid->addWidget(new QLabel(text("IDS_Folder_Import_To_Title"), this), 1, 0);
    txfImportIntoFolderPath = new QLabel(this);
    txfImportIntoFolderPath->setObjectName(QStringLiteral("txfImportIntoFolderPath"));
    grid->addWidget(txfImportIntoFolderPath, 1, 1);
    for (QLabel* l : {txfImportFilePath, txfImportIntoFolderPath})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    txfFinishedHintInfo =
        new QLabel(text("IDS_UserData_ImExport_ImportFinisdedView_FinishedHintInfo_Title"), this);
    txfFinishedHintInfo->setObjectName(QStringLiteral("txfFinishedHintInfo"));
    txfFinishedHintInfo->setWordWrap(true);
    txfFinishedHintInfo->setAlignment(Qt::AlignCenter);
    layout->addWidget(txfFinishedHintInfo);
    txfFinishedWithErrorHintInfo =
        new QLabel(text("IDS_UserData_ImExport_ImportFinisdedView_FinishedErrorHintInfo_Title"), this);
    txfFinishedWithErrorHintInfo->setObjectName(QStringLiteral("txfFinishedWithErrorHintInfo"));
    txfFinishedWithErrorHintInfo->setWordWrap(true);
    layout->addWidget(txfFinishedWithErrorHintInfo);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    btnContentsBrowser = ImportPageSupport::makeButton(this, "btnContentsBrowser", nullptr);
    btnTagBrowser = ImportPageSupport::makeButton(this, "btnTagBrowser", nullptr);
    for (QVColorButton* b : {btnContentsBrowser, btnTagBrowser}) {
        b->setFixedWidth(kTabWidth);
        b->borderColor = QColor(128, 128, 128);
        tabs->addWidget(b);
    }
    tabs->addStretch();
    setTabTitle(btnContentsBrowser, text("IDS_UserData_ImExport_ImportFailed_Contents_Title"));
    setTabTitle(btnTagBrowser, text("IDS_UserData_ImExport_Skip_Tags_Title"));
    setTabLook(btnContentsBrowser, true);
    setTabLook(btnTagBrowser, false);
    layout->addLayout(tabs);
    contentsBroswerView = problemList(this, "ContentName");
    tagsBrowserView = problemList(this, "TagName");
    layout->addWidget(contentsBroswerView, 1);
    layout->addWidget(tagsBrowserView, 1);
    layout->addStretch();
    btnOK = ImportPageSupport::makeButton(this, "btnOK", "IDS_UserData_ImExport_OK_Button_Title");
    layout->addLayout(
        ImportPageSupport::buttonRow(this, ImportPageSupport::makeButton(this, "btnHelp", nullptr), {btnOK}));
    connect(btnOK, &QAbstractButton::clicked, this, [this] { beOK(); });
    connect(btnContentsBrowser, &QAbstractButton::clicked, this, [this] { contentsBrowser(); });
    connect(btnTagBrowser, &QAbstractButton::clicked, this, [this] { tagsBrowser(); });
    // Before the first import: no problems to show.
    setLists({}, {});
}

// Reads the property written by setTabLook; a null button counts as not selected.
bool QVHImportFinishedViewCtl::tabSelected(const QVColorButton* button) {
    return button && button->property("tabSelected").toBool();
}

// Arranges the page by which lists have entries. Both filled: two tabs, with the contents list in
// front. One filled: a single tab and its list. None: no tabs, no lists and the low page. For
// example, no contents and three tags show one tab titled for tags above a table of three rows.
void QVHImportFinishedViewCtl::setLists(const QStringList& contents, const QStringList& tags) {
    const bool hasContents = !contents.isEmpty(), hasTags = !tags.isEmpty();
    const bool any = hasContents || hasTags;
    txfFinishedWithErrorHintInfo->setVisible(any);
    if (!any)
        txfFinishedWithErrorHintInfo->clear();
    else
        txfFinishedWithErrorHintInfo->setText(
            hasContents && hasTags
                ? text("IDS_UserData_ImExport_ImportFinisdedView_FinishedErrorHintInfo_Title")
                : text(
                      hasContents
                          ? "IDS_UserData_ImExport_ImportFinisdedView_FinishedErrorContentsOnlyHintInfo_Title"
                          : "IDS_UserData_ImExport_ImportFinisdedView_FinishedErrorTagsOnlyHintInfo_Title"));
    btnContentsBrowser->setVisible(any);
    // The first button serves as the only tab when just one list has entries, so it takes over the
    // tags title if there are tags but no contents. The second button appears only when both lists
    // are filled.
    setTabTitle(btnContentsBrowser,
                text(hasContents || !hasTags ? "IDS_UserData_ImExport_ImportFailed_Contents_Title"
                                             : "IDS_UserData_ImExport_Skip_Tags_Title"));
    contentsBroswerView->setVisible(hasContents);
    btnTagBrowser->setVisible(hasContents && hasTags);
    tagsBrowserView->setVisible(!hasContents && hasTags);
    pageHeight = any ? 460 : 233;
    // contentsBrowser checks these copies to decide whether there are two lists to switch between.
    contentsDataSource = contents;
    tagsDataSource = tags;
    fillList(contentsBroswerView, contents, "IDS_UserData_ImExport_Import_ContentFailed_Title");
    fillList(tagsBrowserView, tags, "IDS_UserData_ImExport_Import_TagSkip_Title");
}

// Fills the page from an import's result and returns false if the file exists but cannot be used;
// the path labels and the message are then left untouched. An empty file path means there are no
// lists to show, and the page is reduced to the paths and the message.
bool QVHImportFinishedViewCtl::fill(const QString& resultFilePath, bool isImportFullDisk, const QString& zip,
                                    const QString& destination) {
    if (!resultFilePath.isEmpty() && QFileInfo::exists(resultFilePath)) {
        const QVariant read = qv::plist::readPlist(resultFilePath);
        if (read.typeId() != QMetaType::QVariantMap) {
            QVLOG_ERROR("the import's result file cannot be read: %s", qPrintable(resultFilePath));
            return false;
        }
        const auto contents = stringArray(read.toMap(), "Contents");
        const auto tags = stringArray(read.toMap(), "Tags");
        // Both keys must be present, even when a list is empty. Returning here keeps the file on
        // disk.
        if (!contents || !tags) {
            QVLOG_ERROR("the import's result file has no lists: %s", qPrintable(resultFilePath));
            return false;
        }
        setLists(*contents, *tags);
        // Removed only after its lists have been taken over, so a file that failed to parse is
        // still there to be looked at.
        QFile::remove(resultFilePath);
    } else if (resultFilePath.isEmpty()) {
        txfFinishedWithErrorHintInfo->hide();
        btnContentsBrowser->hide();
        btnTagBrowser->hide();
        contentsBroswerView->hide();
        tagsBrowserView->hide();
        // The page is made higher for Polish, 280 instead of 233.
        pageHeight = qv::appkit::firstPreferredLanguage().startsWith(QLatin1String("pl")) ? 280 : 233;
    }
    // pageHeight may have changed above, and the layout has to be told to ask for the size again.
    updateGeometry();
    txfImportFilePath->setText(zip);
    txfImportIntoFolderPath->setText(destination);
    if (isImportFullDisk) {
        // A full disk is reported in place of the finished message. The side is picked by
        // language, and AlignAbsolute stops Qt from mirroring it again.
        txfFinishedHintInfo->setAlignment((isArabic() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                                          Qt::AlignVCenter);
        txfFinishedHintInfo->setText(text("IDS_UserData_ImExport_ImportDiskFull_Error_Message"));
    } else {
        txfFinishedHintInfo->setAlignment(Qt::AlignCenter);
        txfFinishedHintInfo->setText(text("IDS_UserData_ImExport_ImportFinisdedView_FinishedHintInfo_Title"));
    }
    return true;
}

void QVHImportFinishedViewCtl::contentsBrowser() {
    // With only one list filled this button is the sole tab and its list is already in view.
    // Switching would, in the case of tags only, replace the tags with an empty contents table.
    if (contentsDataSource.isEmpty() || tagsDataSource.isEmpty()) return;
    setTabLook(btnContentsBrowser, true);
    setTabLook(btnTagBrowser, false);
    contentsBroswerView->show();
    tagsBrowserView->hide();
}

// Has no check like the one in contentsBrowser, because setLists shows this tab only when both
// lists have entries.
void QVHImportFinishedViewCtl::tagsBrowser() {
    setTabLook(btnTagBrowser, true);
    setTabLook(btnContentsBrowser, false);
    contentsBroswerView->hide();
    tagsBrowserView->show();
}

void QVHImportFinishedViewCtl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // An event that comes before both tabs exist is passed over.
    if (event->type() != QEvent::PaletteChange || !btnContentsBrowser || !btnTagBrowser) return;
    // The unselected look holds colours copied from the old palette, so both tabs are painted
    // anew. The stored property tells which one is selected, and the selection stays as it was.
    for (QVColorButton* tab : {btnContentsBrowser, btnTagBrowser})
        setTabLook(tab, tabSelected(tab));
}

void QVHImportFinishedViewCtl::viewDidAppear() {
    btnOK->setFocus();
}

void QVHImportFinishedViewCtl::beOK() {
    // Closes the surrounding window; a page that is its own window is left open.
    if (QWidget* w = window(); w && w != this) w->close();
}

} // namespace qv::dazu
