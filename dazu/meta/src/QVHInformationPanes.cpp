/*
 * Fills the two-column tables of an information panel: one pane for basic facts such as document
 * type, title and file path, and one for the memo and date of a document or a photo. setdata
 * stores the rows and states and reloads the table, and viewFor turns each row into a cell whose
 * callbacks bring edits back to the pane. Edits leave through two replaceable functions. While
 * _dataDidEidt is set, an edit awaits its answer and no other starts; _dataDidCancel marks a
 * reload whose interrupted typing must not be sent. Selection facts must be in place before
 * setdata, because cells read them when built.
 */
#include "dazu/meta/QVHInformationPanes.h"

#include "dazu/meta/QVHComboboxTableCellView.h"
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoDatePickers.h"
#include "dazu/meta/QVHMetaInfoSmallViews.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/Helpers/QVHMaskView.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/DocTypeChange.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/state/FileActions.h"
#include "dazu/state/Restricted.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/NotificationCenter.h"
#include "QVReduxKit/SharedStore.h"
#include "dazu/common/UI/QVRDataFormatter.h"

#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QTimer>

namespace qv::dazu {

namespace K = db::ItemKey::Text;

namespace {

// Contents in a folder of this type are read-only in both panes: each iseditable compares
// getFoldertype with it.
constexpr int kTrashFolderType = 12;
// Clicks are matched by these fixed positions, while viewFor recognizes rows by their key. The
// rows given to setdata must therefore start with the document type, then the title, or a click
// focuses the wrong cell.
constexpr int kDoctypeRow = 0;
constexpr int kTitleRow = 1;

QString localizedText(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// Falls back to the key itself when the translation is empty, so a header is never blank for a
// non-empty key.
QString headerText(const char* key) {
    const QString text = localizedText(key);
    return text.isEmpty() ? QLatin1String(key) : text;
}

QColor nameColor() {
    return QVHCommon::isDarkMode() ? DarkModeMetaNameTxtColor() : NormalModeMetaNameTxtColor();
}

QColor grayColor() {
    return QVHCommon::isDarkMode() ? DarkModeMetaDetailGrayBgColor() : NormalModeMetaDetailGrayBgColor();
}

// The label has no parent yet, so whoever receives it must take ownership. The colour is fixed at
// creation, which is why a theme change has to rebuild the cells.
QWidget* nameCell(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("name"));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, nameColor());
    label->setPalette(p);
    return label;
}

// The usual read-only cell of both panes. The identifier becomes the object name; the grey is
// picked for the current theme and does not follow later changes.
QVHGrayCellView* grayCell(const QString& text, const QString& identifier) {
    auto* cell = new QVHGrayCellView;
    cell->setObjectName(identifier);
    cell->textField->setText(text);
    cell->textField->show();
    cell->changeBackGround(grayColor());
    return cell;
}

// The memo of several photos: read-only, in a plain cell whose field alone is grey.
QVHPlainTextCellView* photoMemoCell(const QString& text, const QString& toolTip) {
    auto* cell = new QVHPlainTextCellView;
    cell->setObjectName(QStringLiteral("photomemograycell"));
    cell->textField->setText(text);
    cell->textField->setWordWrap(true);
    cell->textField->setToolTip(toolTip);
    cell->textField->show();
    cell->changeFieldBackGround(grayColor());
    return cell;
}

// A folder as the user reads it: the home folder as "~" (the whole path in the tool tip).
QString shownFolder(const QString& path) {
    const QString home = QDir::homePath();
    // Without this check a home of "/" would turn the path "/" into "~".
    if (home.isEmpty() || home == QLatin1String("/")) return path;
    if (path == home) return QStringLiteral("~");
    // The slash added to the home folder keeps siblings whole: with home "/home/u", "/home/u/Docs"
    // becomes "~/Docs", but "/home/u2/Docs" stays as it is.
    if (path.startsWith(home + QLatin1Char('/'))) return QStringLiteral("~") + path.mid(home.size());
    return path;
}

// The type is recognized by its translated text, so the text must come from the same language the
// localizer uses now. An unknown text gives an empty name, which setImage ignores.
QString docTypeImage(const QString& text, bool receiptInvoice) {
    if (text == localizedText("IDS_Meta_BasicInfo_Doctype_Doc"))
        return QStringLiteral("icn_documenttype_document");
    if (text == localizedText("IDS_Meta_BasicInfo_Doctype_Card"))
        return QStringLiteral("icn_documenttype_bisinesscard");
    // Tested only when the caller shows receipts under the receipt and invoice name; otherwise
    // that text matches here nowhere.
    if (receiptInvoice && text == localizedText("IDS_Meta_BasicInfo_Doctype_ReceiptInvoice"))
        return QStringLiteral("icn_documenttype_receiptinvoice");
    if (text == localizedText("IDS_Meta_BasicInfo_Doctype_Receipt"))
        return QStringLiteral("icn_documenttype_receipt");
    if (text == localizedText("IDS_Meta_BasicInfo_Doctype_Photo"))
        return QStringLiteral("icn_documenttype_photo");
    return {};
}

// The object name is set even when the icon theme has no such icon; in that case the label keeps
// the pixmap it had.
void setImage(QLabel* view, const QString& name) {
    if (!view || name.isEmpty()) return;
    view->setObjectName(name);
    const QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull()) view->setPixmap(icon.pixmap(16, 16));
}

void post(const char* name) {
    NotificationCenter::defaultCenter().post(QLatin1String(name), nullptr, {});
}

// Only a real boolean true counts. A missing key, a number 1 or the string "true" is taken as not
// syncing.
bool syncingIn(const QVariantMap& fileInfo) {
    const QVariant v = fileInfo.value(QLatin1String(K::dataSyncStatusKey));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

} // namespace

// Returns a reference to one function shared by both panes, so assigning to it replaces how every
// later edit is sent. The result tells only whether the edit was handed over: true does not mean
// it was accepted, and a refusal arrives later as a notification. False means no answer will
// follow, so the caller must undo its waiting state itself.
std::function<bool(const QStringList&, const QVariantMap&)>& metaInfoEditSender() {
    static std::function<bool(const QStringList&, const QVariantMap&)> sender =
        [](const QStringList& ids, const QVariantMap& metaInfo) {
            const auto store = redux::QVStore::shared();
            if (!store) return false;
            store->dispatch(QVFileActionCreator::editMeta(ids, metaInfo, QVHMETAINFO_RESULT_SOURCE::Default));
            return true;
        };
    return sender;
}

// Works like metaInfoEditSender: a single shared function that can be replaced by assignment, with
// docTypeChange as its default.
std::function<void(QWidget*, const QVariantList&, qint64)>& metaDocTypeChanger() {
    static std::function<void(QWidget*, const QVariantList&, qint64)> changer = docTypeChange;
    return changer;
}

// ---- basic information -------------------------------------------------------------------------

QVHInformationBaseViewCtl::QVHInformationBaseViewCtl(QWidget* parent) : QVHMetaInfoTableBaseVC(parent) {
    setObjectName(QStringLiteral("MetaInfo_BaseVC"));
}

// The notification center outlives the pane, so each registration made in viewDidLoad is taken
// back here.
QVHInformationBaseViewCtl::~QVHInformationBaseViewCtl() {
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
}

QString QVHInformationBaseViewCtl::headerTitle() const {
    return headerText("IDS_MetaTitle_BasicInfo");
}

// The base class runs first, since the lines after it use tableView. The observers hold a QPointer
// and test it, so a notification that comes after the pane is gone does nothing.
void QVHInformationBaseViewCtl::viewDidLoad() {
    QVHMetaInfoTableBaseVC::viewDidLoad();
    tableView->rowHeight = 24;
    tableView->clickedevent = [this](int column, int row) { tableviewClick(column, row); };
    QPointer<QVHInformationBaseViewCtl> self(this);
    auto& center = NotificationCenter::defaultCenter();
    // Acts only while an edit is waiting. Clearing the flag before the reload matters: viewFor
    // makes the title read-only as long as the flag is set.
    observers_.push_back(
        center.addObserver(QStringLiteral("TitleChangeFail"), nullptr, [self](const Notification&) {
            if (!self || !self->_dataDidEidt) return;
            self->_dataDidEidt = false;
            self->settitleeditCellReload();
        }));
    observers_.push_back(
        center.addObserver(QStringLiteral("DocTypeChangeFail"), nullptr, [self](const Notification&) {
            if (!self) return;
            self->_dataDidEidt = false;
            // The popup already shows the type the user picked, so the one the cell was filled
            // with is selected again.
            if (self->_doctypeeditCell)
                self->_doctypeeditCell->selectItem(self->_doctypeeditCell->strinivalue);
            // Rebuilds the title row, which setDoctypeChangeData had locked while the change was
            // under way.
            self->reseteditable();
        }));
    // A refused edit of the title: the stored title again, and editing is possible again.
    observers_.push_back(
        center.addObserver(QStringLiteral("metainfoChangeFailed"), nullptr, [self](const Notification&) {
            if (!self || !self->_dataDidEidt) return;
            self->_dataDidEidt = false;
            self->settitleeditCellReload();
        }));
}

// Clears what belongs to the former selection but leaves the rows and their cells until the next
// setdata. The title list, the selection flag and the permission to change the type have to be set
// again after this and before setdata, because viewFor reads them while building cells.
void QVHInformationBaseViewCtl::reset() {
    IsOnlyContentbesel = false;
    isViewdidshow = false;
    _contentStatus = {};
    _arrObjectids.clear();
    _dataDidEidt = false;
    _dataDidCancel = false;
    _filemodle.clear();
    _arrtitlelist.clear();
    _isOkDidDoctypeChange = false;
    _isfileCouldAccess = true;
    _dicFileInfo.clear();
}

// New data also ends the wait for an earlier edit. Status, file info and rows are all stored
// before the reload, since viewFor and iseditable read them for each cell.
void QVHInformationBaseViewCtl::setdata(const QVariantList& rows, const QVHContentStatus& status,
                                        const QVariantMap& fileInfo) {
    _dataDidEidt = false;
    _contentStatus = status;
    _dicFileInfo = fileInfo;
    adjustConstraint(int(rows.size()));
    myContentArray = rows;
    reloadAndSelectItemIfNecessary();
}

// Every condition must allow editing: the file is accessible, no sync runs in general or for this
// file, no content status is active, and the folder is not the trash. The state is read afresh at
// each call, so callers ask again just before they act.
bool QVHInformationBaseViewCtl::iseditable() const {
    if (!_isfileCouldAccess || isDataSync()) return false;
    if (syncingIn(_dicFileInfo)) return false;
    if (_contentStatus.any()) return false;
    return getFoldertype() != kTrashFolderType;
}

// Each row is a map with "name", "key" and "detail". A null result, meaning no view, comes back
// for an index out of range, a value that is not a map, a name that is not a string, or a detail
// of an unexpected type.
QWidget* QVHInformationBaseViewCtl::viewFor(QVHMetaInfoTableView*, int column, int rowIndex) {
    if (rowIndex < 0 || rowIndex >= myContentArray.size()) return nullptr;
    const QVariant rowValue = myContentArray[rowIndex];
    if (rowValue.typeId() != QMetaType::QVariantMap) return nullptr;
    const QVariantMap row = rowValue.toMap();
    const QVariant nameValue = row.value(QStringLiteral("name"));
    const QString key = row.value(QStringLiteral("key")).toString();
    if (column == 0) {
        if (nameValue.typeId() != QMetaType::QString) return nullptr;
        const QString name = nameValue.toString();
        const QStringList paths = _dicFileInfo.value(QLatin1String(K::fullPathKey)).toStringList();
        // The path row gets a button beside its name only if the file info lists at least one path
        // and no AI extraction is running; otherwise it falls through to the plain name label.
        if (key == QLatin1String("IDS_Metabasic_filepath") && !paths.isEmpty() &&
            !_contentStatus.isAIOCRExtracting) {
            auto* cell = new QVHMetaBasicTableNameCellView;
            cell->setObjectName(QStringLiteral("basicNameCell"));
            cell->textField->setText(name);
            cell->_btnFileExplorer->setToolTip(localizedText("IDS_revealFileInFinder_ToolTip"));
            cell->_btnFileExplorer->setEnabled(true);
            cell->_btnFileExplorer->show();
            cell->_type = 4;
            cell->_dicFileInfo = _dicFileInfo;
            QPalette p = cell->textField->palette();
            p.setColor(QPalette::WindowText, nameColor());
            cell->textField->setPalette(p);
            return cell;
        }
        return nameCell(name);
    }
    if (column != 1 || nameValue.typeId() != QMetaType::QString) return nullptr;
    const QString name = nameValue.toString();
    const QVariant detail = row.value(QStringLiteral("detail"));
    // A detail of boolean false stands for several selected contents whose values differ. Boolean
    // true is no valid detail and ends in the null return below.
    if (detail.typeId() == QMetaType::Bool && !detail.toBool())
        return grayCell(localizedText("IDS_Meta_View_MultiSelected_Text"), QStringLiteral("basicgraycell"));
    if (detail.typeId() != QMetaType::QString) return nullptr;
    const QString text = detail.toString();
    if (key == QLatin1String("IDS_Metabasic_title")) {
        // With several contents selected the title is shown but cannot be typed, even when all of
        // them share it.
        if (!IsOnlyContentbesel) return grayCell(text, QStringLiteral("basicgraycell"));
        // The title field has the clear button while the title is typed.
        auto* cell = new QVHComboboxTableCellView(nullptr, true);
        cell->setObjectName(QStringLiteral("comboboxcell"));
        cell->rowKey = QLatin1String(K::titleKey);
        cell->settextaction();
        if (!isDataSync()) cell->label->setValidator(new QVRDataFormatter(64, cell->label));
        cell->label->setText(text);
        cell->itemShowValue = text;
        // setTitlChangeData compares the typed text with this value to decide whether there is
        // anything to send.
        cell->itemInitialValue = text;
        QVariantList titles;
        // Empty titles are left out so that the list of suggestions has no blank entries.
        for (const QString& t : _arrtitlelist)
            if (!t.isEmpty()) titles << QVariantMap{{QStringLiteral("title"), t}};
        cell->setArrdatasource(titles);
        cell->setcomboxvalue = [this](const QString&, const QString& value) { setTitlChangeData(value); };
        cell->resttext = [this](const QString&) { resettableview(); };
        cell->isShowDeleteBtn = false;
        cell->isEditWithCell(true);
        // Read-only also while an earlier edit waits for its answer, so a rebuild in the meantime
        // does not open the field again.
        cell->label->setReadOnly(!iseditable() || _dataDidEidt);
        if (auto* field = qobject_cast<NotifyOnFocusTextField*>(cell->label)) field->tableview = tableView;
        // Every rebuild replaces the remembered cell. Code that reloads the title row must read
        // this member afterwards and not keep the former cell.
        _titleeditCell = cell;
        return cell;
    }
    if (key == QLatin1String("IDS_Metabasic_doctype")) {
        const bool receiptInvoice = getIsCondorEXRAdd();
        QString shown = text;
        // Where receipts and invoices share one type, a stored "receipt" is shown under the
        // combined name. The combined text is then also the initial value, so picking it again
        // counts as no change.
        if (receiptInvoice && text == localizedText("IDS_Meta_BasicInfo_Doctype_Receipt"))
            shown = localizedText("IDS_Meta_BasicInfo_Doctype_ReceiptInvoice");
        if (!IsOnlyContentbesel) {
            auto* cell = grayCell(shown, QStringLiteral("basicimagegraycell"));
            return cell;
        }
        auto* cell = new QVHBasicInfotableCellView;
        cell->setObjectName(QStringLiteral("basicdoctypecell"));
        cell->rowKey = QLatin1String(K::docTypeKey);
        // Kept for the DocTypeChangeFail observer, which selects this text again after a refused
        // change.
        cell->strinivalue = shown;
        cell->textField->setText(shown);
        cell->setpopupMenuitem(QString());
        cell->selectItem(shown);
        cell->setDoctype = [this](const QString&, const QString& title) { setDoctypeChangeData(title); };
        cell->resetpopup = [this](const QString&) { resettableview(); };
        setImage(cell->imageView, docTypeImage(shown, receiptInvoice));
        // The popup needs both an editable content and the separate permission for type changes.
        // Without it the cell takes no focus either, so the keyboard skips it.
        cell->isShowPopupBtn =
            getFoldertype() != kTrashFolderType && !isDataSync() && iseditable() && _isOkDidDoctypeChange;
        cell->setFocusPolicy(cell->isShowPopupBtn ? Qt::StrongFocus : Qt::NoFocus);
        _doctypeeditCell = cell;
        return cell;
    }
    if (key == QLatin1String("IDS_Metabasic_filepath")) {
        QVHGrayCellView* cell = grayCell(shownFolder(text), QStringLiteral("basicgraycell"));
        // The cell may show a path shortened with "~"; the tool tip keeps the whole one.
        cell->textField->setToolTip(text);
        return cell;
    }
    return grayCell(text, QStringLiteral("basicgraycell"));
}

void QVHInformationBaseViewCtl::tableviewClick(int column, int row) {
    // A press in the title being typed (it places the caret or clears the field) is the field's own,
    // as any press in a field being edited: it asks the title to stop editing, which the title field
    // answers keeping its typing, and it is no click of the table (which would end the editing and
    // commit the typing half done).
    if (column == 1 && row == kTitleRow && _titleeditCell)
        if (auto* typing = qobject_cast<QVHMataeditTextField*>(_titleeditCell->label);
            typing && typing->hasFocus() && !typing->isReadOnly() && typing->abortEditing())
            return;
    // Sent before the checks below, so a memo being typed in the other pane ends its editing even
    // if this pane is read-only.
    post("ResetMetaCell");
    if (!_isfileCouldAccess || _dataDidEidt || !IsOnlyContentbesel || !iseditable()) return;
    // This rebuilds the title row and thereby replaces its cell. The focus is set from a zero
    // timer for that reason: it runs once the event loop is reached again and looks up the cell
    // that is current by then.
    reseteditable();
    if (column != 1) return;
    QPointer<QVHInformationBaseViewCtl> self(this);
    if (row == kTitleRow) {
        QTimer::singleShot(0, this, [self] {
            if (self && self->_titleeditCell) self->_titleeditCell->label->setFocus(Qt::MouseFocusReason);
        });
    } else if (row == kDoctypeRow && _isOkDidDoctypeChange) {
        QTimer::singleShot(0, this, [self] {
            if (self && self->_doctypeeditCell) self->_doctypeeditCell->setFocus(Qt::MouseFocusReason);
        });
    }
}

void QVHInformationBaseViewCtl::makeCellTextDideditable() {
    if (_titleeditCell) _titleeditCell->label->setReadOnly(true);
}

// Receives the title when its field ends editing. A sent title stays locked until new data, a
// reset or a failure notice clears the flag; an unchanged one, or one that may not be edited, is
// replaced by the stored title through a reload.
void QVHInformationBaseViewCtl::setTitlChangeData(const QString& text) {
    // resettableview reloads the row with this flag set. If the cell being replaced reports its
    // half-typed text, it lands here and is dropped.
    if (_dataDidCancel) {
        _dataDidCancel = false;
        settitleeditCellReload();
        return;
    }
    if (_dataDidEidt) return;
    const QString initial = _titleeditCell ? _titleeditCell->itemInitialValue : QString();
    if (text != initial && !_arrObjectids.isEmpty() && iseditable()) {
        // Set before sending, so that a failure reported during the call finds the flag and a
        // second report of the same typing is turned away.
        _dataDidEidt = true;
        makeCellTextDideditable();
        const QVariantMap meta{{QStringLiteral("Base"), QVariantMap{{QLatin1String(K::titleKey), text}}}};
        // Nothing was dispatched, so no notification will unlock the field; the flag is taken back
        // and the stored title reloaded here.
        if (!metaInfoEditSender()(_arrObjectids, meta)) {
            qWarning() << "Failed to dispatch!";
            _dataDidEidt = false;
            settitleeditCellReload();
        }
        return;
    }
    settitleeditCellReload();
}

// Picking the type already shown, or having no single file to change, only rebuilds the title row.
// Otherwise the title is locked too, so that a title edit and a type change cannot overlap.
void QVHInformationBaseViewCtl::setDoctypeChangeData(const QString& text) {
    if (!IsOnlyContentbesel || !_doctypeeditCell || text == _doctypeeditCell->textField->text() ||
        !window() || _filemodle.isEmpty()) {
        reseteditable();
        return;
    }
    _dataDidEidt = true;
    makeCellTextDideditable();
    std::optional<qint64> type;
    const std::pair<const char*, qint64> keys[] = {{"IDS_Meta_BasicInfo_Doctype_Doc", 1},
                                                   {"IDS_Meta_BasicInfo_Doctype_Card", 3},
                                                   {"IDS_Meta_BasicInfo_Doctype_Receipt", 4},
                                                   {"IDS_Meta_BasicInfo_Doctype_Photo", 2},
                                                   {"IDS_Meta_BasicInfo_Doctype_ReceiptInvoice", 4}};
    // Maps the translated menu text back to the stored number. Receipt and the combined receipt
    // and invoice entry both give 4, so the two names lead to the same type; the first match wins.
    for (const auto& [key, value] : keys)
        if (!type && text == localizedText(key)) type = value;
    // A text that matches no entry must release the lock set above, since no change is started
    // that could report back.
    if (!type) {
        _dataDidEidt = false;
        reseteditable();
        return;
    }
    metaDocTypeChanger()(window(), {_filemodle}, *type);
}

void QVHInformationBaseViewCtl::reseteditable() {
    settitleeditCellReload();
}

// Drops typing that was not sent. While an edit waits for its answer nothing is done, as the
// reload would show the old title although the new one may be accepted.
void QVHInformationBaseViewCtl::resettableview() {
    if (_dataDidEidt) return;
    _dataDidCancel = true;
    settitleeditCellReload();
    _dataDidCancel = false;
}

// Unlike resettableview this also gives up waiting for an answer, so the title is rebuilt as
// editable if the content allows it.
void QVHInformationBaseViewCtl::resettitle() {
    _dataDidEidt = false;
    settitleeditCellReload();
}

void QVHInformationBaseViewCtl::settitleeditCellReload() {
    // The table may hold fewer rows than usual, or none before the first fill; then there is no
    // title row to reload.
    if (tableView->numberOfRows() > kTitleRow) tableView->reloadData({kTitleRow});
}

void QVHInformationBaseViewCtl::setSearchableDetail(const QVariant& detail) {
    setRowDetail(QStringLiteral("IDS_CloudMetabasic_SearchablePDF"), detail);
}

void QVHInformationBaseViewCtl::updatePasswordInfo(const QVariant& detail) {
    setRowDetail(QStringLiteral("IDS_CERTIFICATE_ENTRY_PSWEX"), detail);
}

// Changes the first row with this key and reloads just that row, so a title being typed elsewhere
// in the table is left alone. An unknown key changes nothing.
void QVHInformationBaseViewCtl::setRowDetail(const QString& key, const QVariant& detail) {
    for (qsizetype i = 0; i < myContentArray.size(); ++i) {
        QVariantMap row = myContentArray[i].toMap();
        if (row.value(QStringLiteral("key")).toString() != key) continue;
        row.insert(QStringLiteral("detail"), detail);
        // The map above is a copy, so the change is lost unless it is written back to the list.
        myContentArray[i] = row;
        // The table can lag behind the list. The stored detail is then picked up at its next
        // reload.
        if (tableView->numberOfRows() > i) tableView->reloadData({int(i)});
        return;
    }
}

void QVHInformationBaseViewCtl::updateSearchablePDFInfo(bool consistent, bool searchable, OCRType kind) {
    setSearchableDetail(searchablePDFDetail(consistent, searchable, kind));
}

void QVHInformationBaseViewCtl::updateSearchablePDFInfoForEmptyValue() {
    setSearchableDetail(localizedText("IDS_State_Recogning"));
}

// Cells take their colours when they are built, so all of them are made anew.
void QVHInformationBaseViewCtl::doThemeChange() {
    tableView->reloadData();
}

// ---- memo and date -----------------------------------------------------------------------------

namespace {

// As in the basic pane, clicks go by position while viewFor goes by the row's name: the memo has
// to come first and the date second.
constexpr int kMemoRow = 0;
constexpr int kDateRow = 1;
constexpr int kMemoMaxLength = 256;

QString memoKey(MemoDateKind kind) {
    return QLatin1String(kind == MemoDateKind::document ? K::documentMemoKey : K::photoMemoKey);
}

QString dateKey(MemoDateKind kind) {
    return QLatin1String(kind == MemoDateKind::document ? K::documentDateKey : K::photoDateKey);
}

QString kindKey(MemoDateKind kind) {
    return kind == MemoDateKind::document ? QStringLiteral("Document") : QStringLiteral("Photo");
}

// Joins the kind and the cell's role into an object name: photo with "datecell" gives
// "photodatecell".
QString cellName(MemoDateKind kind, const char* what) {
    return (kind == MemoDateKind::document ? QStringLiteral("doc") : QStringLiteral("photo")) +
           QLatin1String(what);
}

// A date as the edit sends it: the picked day at midnight.
QDateTime pickedDay(const QDate& date) {
    return QDateTime(date, QTime(0, 0));
}

} // namespace

QVHInformationMemoDateViewCtl::QVHInformationMemoDateViewCtl(MemoDateKind kind, QWidget* parent)
    : QVHMetaInfoTableBaseVC(parent), kind_(kind) {
    setObjectName(kind == MemoDateKind::document ? QStringLiteral("MetaInfo_DocVC")
                                                 : QStringLiteral("MetaInfo_PhotoVC"));
}

// Undoes both registrations of viewDidLoad, the notification observers and the one for theme
// changes.
QVHInformationMemoDateViewCtl::~QVHInformationMemoDateViewCtl() {
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    qv::appkit::removeObserverForThemeChange(this);
}

QString QVHInformationMemoDateViewCtl::headerTitle() const {
    return headerText(kind_ == MemoDateKind::document ? "IDS_MetaTitle_DocInfo" : "IDS_MetaTitle_PhotoInfo");
}

void QVHInformationMemoDateViewCtl::viewDidLoad() {
    QVHMetaInfoTableBaseVC::viewDidLoad();
    tableView->rowHeight = 24;
    tableView->clickedevent = [this](int column, int row) { tableviewClick(column, row); };
    QPointer<QVHInformationMemoDateViewCtl> self(this);
    // A click in the basic information ends the editing here.
    observers_.push_back(NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ResetMetaCell"), nullptr, [self](const Notification&) {
            if (self && self->isViewdidshow) self->reseteditable();
        }));
    qv::appkit::addObserverForThemeChange(this);
}

// The rebuild ends a memo being typed. The cancel flag makes setMemo ignore what the old cell
// reports, so a theme change sends no edit, though unsent typing is lost.
void QVHInformationMemoDateViewCtl::doThemeChange() {
    _dataDidCancel = true;
    tableView->reloadData();
    _dataDidCancel = false;
}

void QVHInformationMemoDateViewCtl::reset() {
    IsOnlyContentbesel = false;
    isViewdidshow = false;
    _contentStatus = {};
    _arrObjectids.clear();
    _dataDidEidt = false;
    _dataDidCancel = false;
    _dicFileInfo.clear();
    // The callback belongs to the former selection and has to be set again after a reset;
    // tableviewClick tests it before calling.
    titleCellReload = nullptr;
}

void QVHInformationMemoDateViewCtl::setdata(const QVariantList& rows, const QVHContentStatus& status,
                                            const QVariantMap& fileInfo) {
    _dataDidEidt = false;
    _contentStatus = status;
    _dicFileInfo = fileInfo;
    adjustConstraint(int(rows.size()));
    myContentArray = rows;
    // The cells going with the old rows commit nothing.
    _dataDidCancel = true;
    reloadAndSelectItemIfNecessary();
    _dataDidCancel = false;
}

bool QVHInformationMemoDateViewCtl::iseditable() const {
    if (isDataSync() || syncingIn(_dicFileInfo)) return false;
    if (_contentStatus.isOCR || _contentStatus.isfeedbacking) return false;
    // A photo's own facts stay editable while the AI extraction reads the text.
    if (_contentStatus.isAIOCRExtracting && kind_ != MemoDateKind::photo) return false;
    return getFoldertype() != kTrashFolderType;
}

// Builds cells by the type of the detail: boolean false for differing values, a string for the
// memo, a date and time for the date. Other combinations give no view. It also records
// _bDtIseditable and the current edit cells, on which the click handling relies.
QWidget* QVHInformationMemoDateViewCtl::viewFor(QVHMetaInfoTableView*, int column, int rowIndex) {
    if (rowIndex < 0 || rowIndex >= myContentArray.size()) return nullptr;
    const QVariant rowValue = myContentArray[rowIndex];
    if (rowValue.typeId() != QMetaType::QVariantMap) return nullptr;
    const QVariantMap row = rowValue.toMap();
    const QVariant nameValue = row.value(QStringLiteral("name"));
    if (column == 0)
        return nameValue.typeId() == QMetaType::QString ? nameCell(nameValue.toString()) : nullptr;
    if (column != 1 || nameValue.typeId() != QMetaType::QString) return nullptr;
    const bool document = kind_ == MemoDateKind::document;
    const QString name = nameValue.toString();
    // Rows are told apart by their translated name, so the names must be made with the same
    // language as the comparison here.
    const bool memoRow = name == localizedText(document ? "IDS_Metadoc_memo" : "IDS_Metaphoto_memo");
    const bool dateRow = name == localizedText(document ? "IDS_Metadoc_date" : "IDS_Metaphoto_date");
    const QVariant detail = row.value(QStringLiteral("detail"));
    const bool editable = iseditable() && !_dataDidEidt;
    QPointer<QVHInformationMemoDateViewCtl> self(this);

    if (detail.typeId() == QMetaType::Bool) {
        // Only false is meaningful, and only in the memo and date rows.
        if (detail.toBool() || (!memoRow && !dateRow)) return nullptr;
        // The contents differ: read-only.
        if (dateRow) _bDtIseditable = false;
        const QString several = localizedText("IDS_Meta_View_MultiSelected_Text");
        if (memoRow && !document) return photoMemoCell(several, QString());
        QVHGrayCellView* cell = grayCell(several, cellName(kind_, memoRow ? "memograycell" : "graycell"));
        cell->textField->setToolTip(QString());
        return cell;
    }
    if (detail.typeId() == QMetaType::QString && memoRow) {
        const QString memo = detail.toString();
        if (!IsOnlyContentbesel) {
            if (!document) return photoMemoCell(memo, memo);
            QVHGrayCellView* cell = grayCell(memo, cellName(kind_, "memograycell"));
            cell->textField->setWordWrap(true);
            cell->textField->setToolTip(memo);
            return cell;
        }
        auto* cell = new QVHMetaViewMultilinetableCellView;
        cell->setObjectName(cellName(kind_, "memocell"));
        cell->rowKey = memoKey(kind_);
        cell->maxLength = kMemoMaxLength;
        // Unchanged text may be reported too; setMemo makes its own comparison and can so remove
        // blanks around a stored memo that the user did not touch.
        cell->commitsUnchanged = true;
        cell->strinivalue = memo;
        cell->setText(memo);
        cell->textField->setToolTip(memo);
        cell->textField->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        cell->textField->setReadOnly(!editable);
        cell->settext = [self](const QString&, const QString& text) {
            if (self) self->setMemo(text);
        };
        cell->resttext = [self](const QString&) {
            if (self) self->resettableview();
        };
        _memoeditCell = cell;
        return cell;
    }
    if (detail.typeId() == QMetaType::QDateTime && dateRow) {
        // There is no check for a single selection here: several contents with the same date can
        // have it changed together, and send passes all their ids.
        _bDtIseditable = true;
        auto* cell = new QVHMetaDoctableCellView;
        cell->setObjectName(cellName(kind_, "datecell"));
        cell->rowKey = dateKey(kind_);
        cell->setctrcolor(false);
        cell->showStoredDate(detail.toDateTime());
        cell->setEnabled(editable);
        cell->setdocdate = [self](const QString&, const QDate& date) {
            if (self) self->setDate(date);
        };
        cell->resttext = [self](const QString&) {
            if (self) self->canceltableviewFordate();
        };
        // Copied at the time of the fill, because _arrObjectids may already name other contents
        // when the picker reports.
        const QStringList ids = _arrObjectids;
        QPointer<QVHMetaDoctableCellView> picker(cell);
        // Sorts a late report by its target. Say the picker was filled for content A and the pane
        // now shows B: the ids differ, so the date goes straight to A and B's state is untouched.
        // If A is still shown, setDate handles it, but only when this picker is still the current
        // one. Ids carried by the report take precedence over the copied ones.
        cell->_docdatevalue->resign = [self, picker, ids, kind = kind_](const QVHDateReport& report) {
            if (!self) return;
            // A report of the contents shown before this fill goes to those contents.
            const QStringList targets = report.objectIds.isEmpty() ? ids : report.objectIds;
            if (targets == self->_arrObjectids) {
                // Only the picker the table holds now edits these contents.
                if (picker && picker == self->_dateeditCell) self->setDate(report.date);
                return;
            }
            // The contents shown before: the date goes to them, and this pane, which shows others now,
            // waits for nothing.
            if (targets.isEmpty() || !report.date.isValid()) return;
            metaInfoEditSender()(targets,
                                 {{kindKey(kind), QVariantMap{{dateKey(kind), pickedDay(report.date)}}}});
        };
        _dateeditCell = cell;
        return cell;
    }
    return nullptr;
}

void QVHInformationMemoDateViewCtl::tableviewClick(int column, int row) {
    if (titleCellReload) titleCellReload();
    if (_dataDidEidt || !iseditable()) return;
    // The date can be clicked with several contents selected, the memo only with one. A date row
    // showing differing values has _bDtIseditable false, so a click there merely ends any editing.
    if (column == 1 && (row == kMemoRow || row == kDateRow) && (row == kDateRow || IsOnlyContentbesel) &&
        (row == kMemoRow || _bDtIseditable)) {
        QPointer<QVHInformationMemoDateViewCtl> self(this);
        // Runs after the click has been handled, so the table's own focus handling does not take
        // the focus back. The functions called check the state again, as it may have changed by
        // then.
        QTimer::singleShot(0, this, [self, row] {
            if (!self) return;
            if (row == kMemoRow)
                self->setmemoFirstResponder();
            else
                self->setDateFirstResponder();
        });
        return;
    }
    reseteditable();
}

void QVHInformationMemoDateViewCtl::setmemoFirstResponder() {
    // An open calendar is closed even when the memo turns out not to be editable.
    if (_dateeditCell && _dateeditCell->isPopoverShown()) _dateeditCell->_datePopover->hide();
    if (!_memoeditCell || _dataDidEidt || !iseditable()) return;
    _memoeditCell->textField->setReadOnly(false);
    _memoeditCell->textField->setFocus(Qt::MouseFocusReason);
}

void QVHInformationMemoDateViewCtl::setDateFirstResponder() {
    if (!_dateeditCell || !_bDtIseditable || _dataDidEidt || !iseditable()) return;
    _dateeditCell->_docdatevalue->setFocus(Qt::MouseFocusReason);
}

void QVHInformationMemoDateViewCtl::reseteditable() {
    if (_dateeditCell && _dateeditCell->isPopoverShown()) _dateeditCell->_datePopover->hide();
    // The table takes the focus: a memo being typed ends its editing and reports it.
    if (tableView && tableView->window()) tableView->setFocus(Qt::OtherFocusReason);
}

// Locks memo and date together, since one answer is awaited for the whole pane and a second edit
// must not start before it.
void QVHInformationMemoDateViewCtl::makeCellTextDideditable() {
    if (_memoeditCell) _memoeditCell->textField->setReadOnly(true);
    if (_dateeditCell) {
        if (_dateeditCell->isPopoverShown()) _dateeditCell->_datePopover->hide();
        _dateeditCell->setEnabled(false);
    }
}

void QVHInformationMemoDateViewCtl::reloadRow(int row) {
    if (tableView->numberOfRows() > row) tableView->reloadData({row});
}

// The flag and the lock come before the call, so that an editing which ends during it, for example
// because the field turns read-only, is ignored by setMemo and setDate.
void QVHInformationMemoDateViewCtl::send(const QString& key, const QVariant& value) {
    _dataDidEidt = true;
    makeCellTextDideditable();
    if (!metaInfoEditSender()(_arrObjectids, {{kindKey(kind_), QVariantMap{{key, value}}}})) {
        // No answer will come: editable again with the stored values.
        qWarning() << "Failed to dispatch!";
        forceresettableview();
    }
}

void QVHInformationMemoDateViewCtl::setMemo(const QString& text) {
    // An editing that ends because of a cancel or a reload is no edit.
    if (_dataDidCancel || _dataDidEidt || !iseditable() || !IsOnlyContentbesel) return;
    // A stored memo " a " left unchanged is trimmed to "a", differs from the filled value and is
    // sent once. After the next fill both are "a" and nothing more is sent.
    const QString trimmed = metavalues::trimBlanks(text);
    // Compared with the memo as it was filled, so that blanks around a stored memo go once.
    QString initial;
    if (_memoeditCell)
        initial = _memoeditCell->strinivalue;
    else
        initial = myContentArray.value(kMemoRow).toMap().value(QStringLiteral("detail")).toString();
    if (trimmed == initial || _arrObjectids.isEmpty()) return;
    send(memoKey(kind_), trimmed);
}

void QVHInformationMemoDateViewCtl::setDate(const QDate& date) {
    // The date is ignored while an edit is waiting; only the keyboard order of the fields is
    // renewed.
    if (_dataDidEidt) {
        tableView->modifyKeyViewChain();
        return;
    }
    if (!iseditable() || !date.isValid() || !_dateeditCell) return;
    // Choosing the day already shown is no edit.
    if (!_dateeditCell->changesDate(date)) return;
    if (_arrObjectids.isEmpty()) return;
    send(dateKey(kind_), pickedDay(date));
}

// Rebuilds only the memo row, so the date cell stays. Does nothing while an edit waits, as the
// stored memo may be about to change.
void QVHInformationMemoDateViewCtl::resettableview() {
    if (_dataDidEidt) return;
    // The end of the editing that follows reports the cancel, not an edit.
    _dataDidCancel = true;
    reloadRow(kMemoRow);
    _dataDidCancel = false;
    reseteditable();
}

// The focus moves while the cancel flag is still set, so an editing that ends through this move is
// dropped as well.
void QVHInformationMemoDateViewCtl::canceltableviewFordate() {
    if (_dataDidEidt) return;
    _dataDidCancel = true;
    tableView->reloadData();
    if (tableView->window()) tableView->setFocus(Qt::OtherFocusReason);
    _dataDidCancel = false;
}

void QVHInformationMemoDateViewCtl::canceltableview() {
    if (_dataDidEidt) return;
    _dataDidCancel = true;
    tableView->reloadData();
    _dataDidCancel = false;
}

// The one cancel that also works while an edit is waiting. The waiting flag must fall before the
// reload, or viewFor would build the new cells as read-only.
void QVHInformationMemoDateViewCtl::forceresettableview() {
    _dataDidCancel = true;
    _dataDidEidt = false;
    tableView->reloadData();
    _dataDidCancel = false;
}

// Covers the pane with a half-transparent mask naming the work in progress. With several states
// set, recognition comes before feedback and feedback before AI extraction; with none, no mask is
// laid.
void layContentStatusMask(QWidget* pane, const QVHContentStatus& status, const QString& maskName) {
    const char* key = status.isOCR               ? "IDS_State_Recogning"
                      : status.isfeedbacking     ? "IDS_State_Feedbacking"
                      : status.isAIOCRExtracting ? "IDS_OMBRA_AIOCR_Handle_Title"
                                                 : nullptr;
    if (!key) return;
    const QColor color = QVHCommon::isDarkMode()
                             ? QColor::fromRgbF(60 / 255.0, 56 / 255.0, 55 / 255.0, 0.5)
                             : QColor::fromRgbF(241 / 255.0, 241 / 255.0, 241 / 255.0, 0.5);
    QVHMaskView* mask =
        QVHMaskView::maskView(pane->rect(), color, std::nullopt, std::nullopt, localizedText(key));
    mask->setObjectName(maskName);
    // Giving a widget a new parent hides it in Qt, so show has to follow; raise then puts the mask
    // above the table and the other children.
    mask->setParent(pane);
    mask->setGeometry(pane->rect());
    mask->show();
    mask->raise();
    pane->update();
}

} // namespace qv::dazu
