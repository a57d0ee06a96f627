/*
 * Shows the fields of one or several business cards as a two-column table, name beside value, and
 * turns edits into requests to the edit sender. setdata() stores rows and status, viewFor() builds
 * cells from them, and the cells' callbacks reach setTextChange(), setCountryChange() or
 * setDateChange(), which finish in send(). _dataDidEidt marks a request still awaited and blocks
 * further edits; _dataDidCancel marks a reload during which handlers must send nothing. cells_ and
 * nameCells_ map an item to its current cell and are emptied before the reloads made here.
 * Recognition notifications mask a single value cell while it is being read.
 */
#include "dazu/meta/QVHInformationCardViewCtl.h"

#include "dazu/meta/QVHComboboxTableCellView.h"
#include "dazu/meta/QVHInformationPanes.h"
#include "dazu/meta/QVHInformationReceiptViewCtl.h"
#include "dazu/meta/QVHMetaInfoCells.h"
#include "dazu/meta/QVHMetaInfoDatePickers.h"
#include "dazu/meta/QVHMetaInfoSmallViews.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/Helpers/QVHMaskView.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/contentlist/QVHCardReceiptExport.h"
#include "dazu/state/OptionKindReducer.h"
#include "dazu/state/Restricted.h"

#include "QVDBManager/ItemKeys.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QLabel>

namespace qv::dazu {

namespace K = db::ItemKey::Text;
using namespace carditem;

namespace {

// Cards in a folder of this type are shown but not edited; see iseditable().
constexpr int kTrashFolderType = 12;
// Recognition notifications carry a document type under "object"; recognizeSingleItem() drops
// those with another value.
constexpr int kCardDocType = 3;
const QString kName = QStringLiteral("name");
const QString kDetail = QStringLiteral("detail");
const QString kItem = QStringLiteral("item");

QString localizedText(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// Falls back to the key itself, so a title without a translation shows as IDS_MetaTitle_CardInfo
// and not as a blank header.
QString headerText(const char* key) {
    const QString text = localizedText(key);
    return text.isEmpty() ? QLatin1String(key) : text;
}

// A row holds the bool false in place of a value when the selected cards disagree. The type must
// be tested too, because toBool() is also false for an empty string or a missing value.
bool differs(const QVariant& detail) {
    return detail.typeId() == QMetaType::Bool && !detail.toBool();
}

// White space at both ends removed; line breaks stay (a memo keeps its last line break).
QString trimBlanks(const QString& text) {
    // For "  A B \n" start stops at A and end stops behind the line break, so the result is "A B
    // \n": the blank before the break stays, since the break shields it.
    qsizetype start = 0, end = text.size();
    const auto blank = [](QChar c) {
        // isSpace() is true for line breaks as well, so they have to be excluded by name.
        return c != u'\n' && c != u'\r' && c != QChar::LineSeparator && c.isSpace();
    };
    while (start < end && blank(text[start]))
        ++start;
    // The bound is start and not 0: with blanks alone both indexes meet and the result is an empty
    // string.
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// An accented letter stored as one code point equals the same letter typed as base plus combining
// accent, so a mere difference of form does not count as an edit. Upper and lower case still
// differ.
bool sameText(const QString& a, const QString& b) {
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QColor grayColor() {
    return QVHCommon::isDarkMode() ? DarkModeMetaDetailGrayBgColor() : NormalModeMetaDetailGrayBgColor();
}

// Display-only cell, used when values disagree or when several cards are shown. viewFor() does not
// enter it in cells_, so the change handlers for text and country find no cell and return.
QVHGrayCellView* grayCell(const QString& text, bool memo) {
    auto* cell = new QVHGrayCellView;
    cell->setObjectName(memo ? QStringLiteral("cardmemograycell") : QStringLiteral("cardgraycell"));
    cell->textField->setText(text);
    cell->textField->show();
    if (memo) {
        cell->textField->setToolTip(text);
        cell->textField->setWordWrap(true);
    }
    cell->changeBackGround(grayColor());
    return cell;
}

// Ties an item to the button shown beside its name: icon, tool tip and the type number passed on
// to the name cell.
struct ExtButton {
    int item;
    const char* image;
    const char* toolTip;
    int extType;
};
constexpr ExtButton kExtButtons[] = {
    {address, "btn_poi", "IDS_Button_Poi", 2},
    {email, "btn_mail", "IDS_Button_Mail", 1},
    {url, "btn_url", "IDS_Button_URL", 3},
};
// Only a real bool counts, so a missing entry or a number such as 1 does not lock the card.
bool syncingIn(const QVariantMap& fileInfo) {
    const QVariant v = fileInfo.value(QLatin1String(K::dataSyncStatusKey));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

// Null means the item has no button. Otherwise the pointer leads into the static table and needs
// no owner.
const ExtButton* extButtonOf(int item) {
    for (const ExtButton& b : kExtButtons)
        if (b.item == item) return &b;
    return nullptr;
}

} // namespace

QString QVHInformationCardViewCtl::getDisplayitemCountryValueFromID(const QString& id) {
    return cardCountryDisplayName(id);
}

// Drops an entry with an empty ID if an entry with an ID has the same name: of ("", "Japan") and
// ("JP", "Japan") only the second stays, while ("", "Japan") alone is kept. Names are collected in
// a first pass because the entry with the ID may come later in the list. The order of the rest is
// unchanged.
QVariantList QVHInformationCardViewCtl::getAllRegions() {
    const QVariantList entries = receiptoptions::optionsOf(QStringLiteral("Regions"));
    const QString idKey = QStringLiteral("optionID"), valueKey = QStringLiteral("value");
    QStringList namesWithId;
    for (const QVariant& e : entries) {
        const QVariantMap m = e.toMap();
        const QVariant id = m.value(idKey), value = m.value(valueKey);
        if (id.typeId() == QMetaType::QString && !id.toString().isEmpty() &&
            value.typeId() == QMetaType::QString)
            namesWithId << value.toString().normalized(QString::NormalizationForm_C);
    }
    QVariantList out;
    for (const QVariant& e : entries) {
        const QVariantMap m = e.toMap();
        const QVariant id = m.value(idKey), value = m.value(valueKey);
        // An ID that is missing or not a string is not an empty ID, so such an entry stays in the
        // list.
        const bool emptyId = id.typeId() == QMetaType::QString && id.toString().isEmpty();
        if (emptyId && value.typeId() == QMetaType::QString &&
            namesWithId.contains(value.toString().normalized(QString::NormalizationForm_C)))
            continue;
        out << e;
    }
    return out;
}

QVariantList QVHInformationCardViewCtl::countryListItems() {
    return receiptoptions::filter(getAllRegions());
}

void QVHInformationCardViewCtl::hiddenRegionitem(const QVariantMap& entry) {
    receiptoptions::hideOption(QStringLiteral("Region"), entry);
}

QVHInformationCardViewCtl::QVHInformationCardViewCtl(QWidget* parent)
    : QVHMetaInfoTableBaseVC(parent), preferredLocalizations(&QVOptionKindReducer::preferredLocalizations) {
    setObjectName(QStringLiteral("MetaInfo_CardVC"));
}

QVHInformationCardViewCtl::~QVHInformationCardViewCtl() {
    // Undoes the registrations of viewDidLoad(). The theme registration was made with the bare
    // this pointer, so it must not outlive the controller.
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
    qv::appkit::removeObserverForThemeChange(this);
}

QString QVHInformationCardViewCtl::headerTitle() const {
    return headerText("IDS_MetaTitle_CardInfo");
}

void QVHInformationCardViewCtl::viewDidLoad() {
    QVHMetaInfoTableBaseVC::viewDidLoad();
    tableView->rowHeight = 24;
    tableView->clickedevent = [this](int column, int row) { tableviewClick(column, row); };
    // Becomes null when the controller is destroyed, so a callback that runs late does nothing.
    QPointer<QVHInformationCardViewCtl> self(this);
    auto& center = NotificationCenter::defaultCenter();
    observers_.push_back(
        center.addObserver(QStringLiteral("ResetMetaCell"), nullptr, [self](const Notification&) {
            if (self && self->isViewdidshow) self->reseteditable();
        }));
    observers_.push_back(
        center.addObserver(QStringLiteral("RecognizeState"), nullptr, [self](const Notification& n) {
            if (self) self->recognizeSingleItem(n);
        }));
    qv::appkit::addObserverForThemeChange(this);
}

// The memo gets two lines' worth of height, 48 = 2 x 24; the other rows match the table's
// rowHeight set in viewDidLoad().
std::optional<double> QVHInformationCardViewCtl::heightOfRow(int row) const {
    return itemOfRow(row) == memo ? 48 : 24;
}

// Gives -1 for a row out of range and for a row whose item is missing or unknown. The number is
// checked at 64-bit width before it is narrowed to int.
int QVHInformationCardViewCtl::itemOfRow(int row) const {
    if (row < 0 || row >= myContentArray.size()) return -1;
    const QVariant item = myContentArray[row].toMap().value(kItem);
    return item.isValid() && isItem(item.toLongLong()) ? item.toInt() : -1;
}

int QVHInformationCardViewCtl::rowOfItem(int item) const {
    for (int row = 0; row < myContentArray.size(); ++row)
        if (itemOfRow(row) == item) return row;
    return -1;
}

// Null for an item without an editable cell, for instance one shown gray. Callers can pass the
// result straight to qobject_cast, which accepts null.
QWidget* QVHInformationCardViewCtl::cellOf(int item) const {
    const auto it = cells_.find(item);
    return it == cells_.end() ? nullptr : it->second.data();
}

QVHMetaCardTableNameCellView* QVHInformationCardViewCtl::nameCellOf(int item) const {
    const auto it = nameCells_.find(item);
    return it == nameCells_.end() ? nullptr : it->second.data();
}

void QVHInformationCardViewCtl::reset() {
    // An open date popover is saved before the state below is cleared, because setDateChange() and
    // send() depend on the flags and object IDs of the cards still shown.
    if (auto* cell = qobject_cast<QVHMetaDoctableCellView*>(cellOf(date)); cell && cell->isPopoverShown())
        cell->savedate();
    // A field mask whose recognition never ended goes with the rows it covered.
    if (tableView) enableView(tableView);
    IsOnlyContentbesel = false;
    isViewdidshow = false;
    _contentStatus = {};
    _arrObjectids.clear();
    _dataDidEidt = false;
    _dataDidCancel = false;
    _isStartEditing = false;
    titleCellReload = nullptr;
    _dicFileInfo.clear();
}

// Answers only for the cards themselves. Whether an edit is already awaited is a separate
// question, so callers also test _dataDidEidt.
bool QVHInformationCardViewCtl::iseditable() const {
    if (isDataSync() || syncingIn(_dicFileInfo) || _contentStatus.any()) return false;
    return getFoldertype() != kTrashFolderType;
}

void QVHInformationCardViewCtl::layStatusMask() {
    layContentStatusMask(this, _contentStatus, QStringLiteral("cardStatusMask"));
}

// Ends the wait for a sent edit and refills the pane. Status and file info must be stored before
// the reload, since viewFor() calls iseditable(), which reads both.
void QVHInformationCardViewCtl::setdata(const QVariantList& rows, const QVHContentStatus& status,
                                        const QVariantMap& fileInfo) {
    _dataDidEidt = false;
    _contentStatus = status;
    _dicFileInfo = fileInfo;
    if (status.any()) {
        // A mask already in place is kept, so repeated fills with a status do not stack masks.
        if (!qvhMaskView(this)) layStatusMask();
    } else {
        enableView(this);
    }
    // A field mask left by a recognition whose end never came goes with the new rows.
    if (tableView) enableView(tableView);
    myContentArray = rows;
    // Stays false until viewFor() builds a real date cell, so a fill without a date, or with dates
    // that disagree, leaves the date closed to editing.
    _bDtIseditable = false;
    cells_.clear();
    nameCells_.clear();
    adjustConstraint(int(rows.size()));
    reloadAndSelectItemIfNecessary();
}

// Colors are picked when a cell or mask is made, so a theme change replaces the status mask and
// rebuilds the rows instead of recoloring them.
void QVHInformationCardViewCtl::doThemeChange() {
    if (_contentStatus.any()) {
        enableView(this);
        layStatusMask();
    }
    cells_.clear();
    nameCells_.clear();
    tableView->reloadData();
}

// Column 0 yields the name cell; column 1 yields a gray, date, country, memo or single-line cell,
// tested in an order that matters. Null is returned for an unknown item and for a detail of an
// unexpected type. Only the editable kinds are entered in cells_, which the handlers use to find
// the current cell and its initial value.
QWidget* QVHInformationCardViewCtl::viewFor(QVHMetaInfoTableView*, int column, int rowIndex) {
    if (rowIndex < 0 || rowIndex >= myContentArray.size()) return nullptr;
    const QVariantMap row = myContentArray[rowIndex].toMap();
    const QString name = row.value(kName).toString();
    const int item = itemOfRow(rowIndex);
    if (item < 0) return nullptr;
    const QVariant detail = row.value(kDetail);
    const ExtButton* ext = extButtonOf(item);
    if (column == 0) {
        auto* cell = new QVHMetaCardTableNameCellView;
        cell->setObjectName(kName);
        cell->textField->setText(name);
        QPalette p = cell->textField->palette();
        p.setColor(QPalette::WindowText,
                   QVHCommon::isDarkMode() ? DarkModeMetaNameTxtColor() : NormalModeMetaNameTxtColor());
        cell->textField->setPalette(p);
        if (ext) {
            cell->_btnextapp->setIcon(QIcon::fromTheme(QLatin1String(ext->image)));
            cell->_btnextapp->setObjectName(QLatin1String(ext->image));
            cell->_btnextapp->setToolTip(localizedText(ext->toolTip));
            cell->_extType = ext->extType;
            // For values that disagree the detail is a bool, so the text is empty and the button
            // stays hidden.
            const QString value = detail.typeId() == QMetaType::QString ? detail.toString() : QString();
            cell->_extstring = value;
            cell->_btnextapp->setEnabled(true);
            cell->_btnextapp->setVisible(!value.isEmpty());
            // Kept so that the value column can hide the button later; names without a button need
            // no entry.
            nameCells_[item] = cell;
        } else {
            cell->_btnextapp->hide();
        }
        return cell;
    }
    if (column != 1) return nullptr;
    const bool editable = iseditable();
    QPointer<QVHInformationCardViewCtl> self(this);
    // Handled before the IsOnlyContentbesel test below, which is why a date shared by several
    // cards can be edited while their other fields turn gray.
    if (item == date) {
        if (differs(detail)) {
            _bDtIseditable = false;
            return grayCell(localizedText("IDS_Meta_View_MultiSelected_Text"), false);
        }
        if (detail.typeId() != QMetaType::QDateTime) return nullptr;
        _bDtIseditable = true;
        auto* cell = new QVHMetaDoctableCellView;
        cell->setObjectName(QStringLiteral("carddatecell"));
        cell->rowKey = storedKey(date);
        cell->showStoredDate(detail.toDateTime());
        cell->setEnabled(editable && !_dataDidEidt);
        cell->setdocdate = [self](const QString&, const QDate& d) {
            if (self) self->setDateChange(d);
        };
        cell->resttext = [self](const QString&) {
            if (self) self->cancelEdit();
        };
        // Copied when the cell is built, because the picker may report after the pane has moved on
        // to other cards.
        const QStringList ids = _arrObjectids;
        // Each date cell made is a fill of its own: a report of a picker since replaced (even one
        // at the same address) is told from the current one's.
        cell->_docdatevalue->fillGeneration = ++dateFills_;
        cell->_docdatevalue->resign = [self, ids](const QVHDateReport& report) {
            if (!self) return;
            // IDs carried by the report win; those captured with the cell stand in when it has
            // none.
            const QStringList targets = report.objectIds.isEmpty() ? ids : report.objectIds;
            if (targets == self->_arrObjectids) {
                // Only the picker the date cell holds now commits; one of a replaced cell does not.
                auto* current = qobject_cast<QVHMetaDoctableCellView*>(self->cellOf(date));
                if (!current || !QVHMetaInfoDatePickerView::accepts(report, current->_docdatevalue,
                                                                    current->_docdatevalue->fillGeneration))
                    return;
                return self->setDateChange(report.date);
            }
            // The date belongs to the cards shown before; this pane, showing others now, waits for nothing.
            if (targets.isEmpty() || !report.date.isValid()) return;
            metaInfoEditSender()(targets,
                                 {{QStringLiteral("BusinessCard"),
                                   QVariantMap{{storedKey(date), QDateTime(report.date, QTime(0, 0))}}}});
        };
        // The picker handler above looks the cell up here. Without this entry, reports for the
        // cards on display would be ignored.
        cells_[item] = cell;
        return cell;
    }
    if (differs(detail)) {
        if (auto* label = nameCellOf(item)) label->_btnextapp->hide();
        return grayCell(localizedText("IDS_Meta_View_MultiSelected_Text"), item == memo);
    }
    if (detail.typeId() != QMetaType::QString) return nullptr;
    const QString stored = detail.toString();
    // A country is stored as an ID but shown, edited and compared by its display name.
    const QString shown = item == country ? getDisplayitemCountryValueFromID(stored) : stored;
    if (!IsOnlyContentbesel) return grayCell(shown, item == memo);
    if (item == country) {
        auto* cell = new QVHComboboxTableCellView;
        cell->setObjectName(QStringLiteral("comboboxcell"));
        cell->rowKey = storedKey(item);
        cell->settextaction();
        cell->label->setText(shown);
        cell->itemShowValue = shown;
        // Baseline for setCountryChange(). It is the shown name and not the stored ID, since the
        // user's text is compared with it.
        cell->itemInitialValue = shown;
        cell->isShowDeleteBtn = true;
        cell->setArrdatasource(countryListItems());
        cell->setcomboxvalue = [self](const QString&, const QString& value) {
            if (self) self->setCountryChange(value);
        };
        cell->updateSubcategory = nullptr;
        cell->deleteitemvalue = [self](const QVariantMap& entry) {
            if (self) self->hiddenRegionitem(entry);
        };
        cell->resttext = [self](const QString&) {
            if (self) self->cancelEdit();
        };
        const bool open = editable && !_dataDidEidt;
        cell->isEditWithCell(open);
        cell->label->setReadOnly(!open);
        if (auto* field = qobject_cast<NotifyOnFocusTextField*>(cell->label)) field->tableview = tableView;
        cells_[item] = cell;
        return cell;
    }
    if (item == memo) {
        // Several lines: Return starts a line, leaving the field commits.
        auto* cell = new QVHMetaViewMultilinetableCellView;
        cell->setObjectName(QStringLiteral("cardmemocell"));
        cell->rowKey = storedKey(item);
        // Baseline that setTextChange() compares the new text with.
        cell->strinivalue = shown;
        cell->setText(shown);
        cell->textField->setToolTip(shown);
        cell->textField->setReadOnly(!editable || _dataDidEidt);
        // The captured cell pointer is only compared, never followed, so it may belong to a cell
        // that is gone.
        cell->settext = [self, item, cell](const QString&, const QString& value) {
            // A cell replaced by a reload edits nothing: its late end of editing is not the field's now.
            if (self && self->cellOf(item) == cell) self->setTextChange(item, value);
        };
        cell->resttext = [self](const QString&) {
            if (self) self->cancelEdit();
        };
        cells_[item] = cell;
        return cell;
    }
    auto* cell = new QVHMetaViewtableCellView;
    cell->setObjectName(QStringLiteral("cardcell"));
    cell->rowKey = storedKey(item);
    cell->settextaction();
    cell->strinivalue = shown;
    cell->textField->setText(shown);
    cell->textField->setReadOnly(!editable || _dataDidEidt);
    cell->textField->tableview = tableView;
    cell->settext = [self, item, cell](const QString&, const QString& value) {
        // A cell replaced by a reload edits nothing: its late end of editing is not the field's now.
        if (self && self->cellOf(item) == cell) self->setTextChange(item, value);
    };
    // Leaving the field ends its editing as Return does (the second report of the same text finds
    // it sent, or unchanged).
    connect(cell->textField, &QLineEdit::editingFinished, cell, [cell] { cell->textcommit(); });
    cell->resttext = [self](const QString&) {
        if (self) self->cancelEdit();
    };
    cells_[item] = cell;
    return cell;
}

// ---- editing -----------------------------------------------------------------------------------

void QVHInformationCardViewCtl::tableviewClick(int column, int row) {
    // Runs ahead of the tests, so it is called even when the click can open nothing.
    if (titleCellReload) titleCellReload();
    if (_dataDidEidt || !iseditable()) return;
    // The field being typed in is committed before anything else is opened.
    if (_isStartEditing) {
        setTextCommit();
        _isStartEditing = false;
    }
    if (column != 1) return reseteditable();
    const int item = itemOfRow(row);
    // With several cards only a shared date is edited.
    if (!IsOnlyContentbesel && item != date) return reseteditable();
    if (item == date && !_bDtIseditable) return reseteditable();
    // Remembers the field that the next click commits through setTextCommit(). An unknown row
    // gives -1 and starts no editing.
    _idoubleclickitem = item;
    _isStartEditing = item >= 0;
}

// Ends editing without opening another field. An open date popover is cancelled here, whereas
// reset() saves it.
void QVHInformationCardViewCtl::reseteditable() {
    if (auto* cell = qobject_cast<QVHMetaDoctableCellView*>(cellOf(date)); cell && cell->isPopoverShown())
        cell->cancelOperation();
    _isStartEditing = false;
    _idoubleclickitem = -1;
    // When the table takes the focus, a line edit being typed in emits editingFinished, so its
    // text still goes through the usual commit.
    if (tableView && tableView->window()) tableView->setFocus(Qt::OtherFocusReason);
}

void QVHInformationCardViewCtl::setTextCommit() {
    const qint64 item = _idoubleclickitem;
    // Relies on the items running from name to date; -1, which stands for no field, falls outside
    // that range.
    if (item < name || item > date) {
        _idoubleclickitem = -1;
        return;
    }
    // The date has no text to commit; its picker reports through the cell's own callbacks.
    if (item == date) return;
    if (item == country) {
        if (auto* cell = qobject_cast<QVHComboboxTableCellView*>(cellOf(country))) cell->textcommit();
        return;
    }
    if (auto* line = qobject_cast<QVHMetaViewtableCellView*>(cellOf(int(item))))
        line->textcommit();
    else if (auto* lines = qobject_cast<QVHMetaViewMultilinetableCellView*>(cellOf(int(item))))
        lines->textcommit();
}

void QVHInformationCardViewCtl::cancelEdit() {
    // While an edit is awaited, Escape changes nothing.
    if (_dataDidEidt) return;
    restoreStoredValues();
}

// Editing does not touch myContentArray, so building the cells anew from it brings the stored
// values back.
void QVHInformationCardViewCtl::restoreStoredValues() {
    _dataDidCancel = true;
    // The field being typed in ends its editing now, inside the reload, which its change handler
    // knows by the cancel flag and so sends nothing.
    if (tableView && tableView->isAncestorOf(QApplication::focusWidget()))
        tableView->setFocus(Qt::OtherFocusReason);
    cells_.clear();
    nameCells_.clear();
    tableView->reloadData();
    _dataDidCancel = false;
}

// Common end of the edits made in this pane. With no cards to address, or when the sender refuses,
// the typed value is discarded and the stored one shown again.
void QVHInformationCardViewCtl::send(const QVariantMap& attributes) {
    if (_arrObjectids.isEmpty()) return restoreStoredValues();
    // Raised before the call, so a second report of the same edit arriving meanwhile is turned
    // away.
    _dataDidEidt = true;
    if (!metaInfoEditSender()(_arrObjectids, {{QStringLiteral("BusinessCard"), attributes}})) {
        qWarning() << "Failed to dispatch!";
        // Lowered before the rebuild, because viewFor() reads the flag and would otherwise make
        // the new cells read-only.
        _dataDidEidt = false;
        restoreStoredValues();
        return;
    }
    // Read-only until the pane is filled again or the edit is refused.
    for (auto& [field, cell] : cells_) {
        if (auto* text = qobject_cast<QVHMetaViewtableCellView*>(cell.data()))
            text->textField->setReadOnly(true);
        if (auto* d = qobject_cast<QVHMetaDoctableCellView*>(cell.data())) d->setEnabled(false);
        if (auto* lines = qobject_cast<QVHMetaViewMultilinetableCellView*>(cell.data()))
            lines->textField->setReadOnly(true);
    }
}

// Sends a changed text field for a single card. The initial text is taken from the current cell,
// so a field shown gray or not shown at all sends nothing.
void QVHInformationCardViewCtl::setTextChange(int item, const QString& text) {
    if (_dataDidCancel) return;
    if (_dataDidEidt || !iseditable() || !IsOnlyContentbesel || item == date) return;
    QString initial;
    if (auto* line = qobject_cast<QVHMetaViewtableCellView*>(cellOf(item)))
        initial = line->strinivalue;
    else if (auto* lines = qobject_cast<QVHMetaViewMultilinetableCellView*>(cellOf(item)))
        initial = lines->strinivalue;
    else
        return;
    // With "Tokyo" stored, typing " Tokyo " gives "Tokyo" again and nothing is sent. Clearing the
    // field gives an empty string, which differs and is sent.
    const QString trimmed = trimBlanks(text);
    if (sameText(trimmed, initial) || _arrObjectids.isEmpty()) return;
    send({{storedKey(item), trimmed}});
}

void QVHInformationCardViewCtl::setCountryChange(const QString& text) {
    if (_dataDidCancel || _dataDidEidt || !iseditable() || !IsOnlyContentbesel) return;
    auto* cell = qobject_cast<QVHComboboxTableCellView*>(cellOf(country));
    if (!cell) return;
    const QString trimmed = trimBlanks(text);
    // Unlike a text field, an unchanged country rebuilds the cells, so the box shows the stored
    // name again and not the text as typed.
    if (sameText(trimmed, cell->itemInitialValue) || _arrObjectids.isEmpty()) return restoreStoredValues();
    bool known = false;
    for (const QVariant& e : cell->arrdatasource())
        known = known || sameText(e.toMap().value(QStringLiteral("value")).toString(), trimmed);
    // A name already in the list only refreshes the list, while a new one is handed on as an
    // option to add. An empty text is neither, yet it is still sent as the new value.
    if (known) {
        cell->setArrdatasource(countryListItems());
    } else if (!trimmed.isEmpty()) {
        receiptoptions::optionRequests().add(QStringLiteral("Region"), std::nullopt, trimmed);
    }
    const QStringList localizations = preferredLocalizations ? preferredLocalizations() : QStringList();
    // The engine names the region in the application's language; without one nothing is sent.
    if (localizations.isEmpty()) return restoreStoredValues();
    // The display name goes out, not an ID, together with the first preferred localization.
    send({{storedKey(country), trimmed}, {QStringLiteral("##LocalizationName##"), localizations.first()}});
}

void QVHInformationCardViewCtl::setDateChange(const QDate& picked) {
    if (_dataDidCancel || _dataDidEidt || !iseditable() || !picked.isValid()) return;
    auto* cell = qobject_cast<QVHMetaDoctableCellView*>(cellOf(date));
    if (!_bDtIseditable) return;
    // Picking the date already shown sends nothing. If the cell is gone, the comparison is skipped
    // and the date is sent.
    if (cell && !cell->changesDate(picked)) return;
    // The request carries a date and time, so the picked day is sent as midnight local time.
    send({{storedKey(date), QDateTime(picked, QTime(0, 0))}});
}

// A start notification lays a mask over one value cell and an end notification removes it.
// Notifications with a missing or wrongly typed entry are ignored.
void QVHInformationCardViewCtl::recognizeSingleItem(const Notification& note) {
    const QVariant object = note.userInfo.value(QStringLiteral("object"));
    if (!object.isValid() || object.toLongLong() != kCardDocType) return;
    const QVariant recognizing = note.userInfo.value(QStringLiteral("isRecognizing"));
    if (recognizing.typeId() != QMetaType::Bool) return;
    // Handled before the field is looked up, so an end takes effect even if its field is not in
    // the table.
    if (!recognizing.toBool()) return enableView(tableView);
    // The field by its stored key when the sender names it, else by its title.
    int row = -1;
    const QVariant itemKey = note.userInfo.value(QStringLiteral("itemKey"));
    if (itemKey.typeId() == QMetaType::QString) {
        // If the key is known but its field has no row, row stays -1 and nothing is masked; the
        // title is not tried instead.
        for (int item = name; item <= date && row < 0; ++item)
            if (storedKey(item) == itemKey.toString()) row = rowOfItem(item);
    } else {
        const QVariant itemName = note.userInfo.value(QStringLiteral("itemName"));
        if (itemName.typeId() != QMetaType::QString) return;
        for (int r = 0; r < myContentArray.size() && row < 0; ++r)
            if (myContentArray[r].toMap().value(kName).toString() == itemName.toString()) row = r;
    }
    if (row < 0) return;
    QVHMetaInfoStackItemContainer* container = stackItemContainer();
    // A section that is not open gets no mask.
    if (!container || container->state != DisclosureState::open) return;
    QWidget* cell = tableView->viewAt(1, row);
    if (!cell) return;
    // The mask becomes a child of the table, so the cell's rectangle is converted to table
    // coordinates.
    const QRect area(cell->mapTo(tableView, QPoint(0, 0)), cell->size());
    // A mask already on the table stays where it is; a second field starting meanwhile gets none
    // of its own.
    if (!qvhMaskView(tableView)) {
        QVHMaskView* mask = QVHMaskView::maskView(
            area, QVHCommon::isDarkMode() ? DarkModeSubBgColor() : QColor(Qt::white), std::nullopt,
            QFont(QFont().family(), 12), localizedText("IDS_State_Recogning"));
        mask->setObjectName(QStringLiteral("cardItemMask"));
        // The parent comes first: setGeometry() is relative to it, and changing the parent hides a
        // widget, so show() has to follow. raise() then puts the mask above the cells.
        mask->setParent(tableView);
        mask->setGeometry(area);
        mask->show();
        mask->raise();
    }
    const bool arabic = qv::appkit::isArabicOC();
    // Goes through the children so that a mask kept from an earlier notification is aligned too,
    // to the right for Arabic and to the left otherwise.
    for (QObject* child : tableView->children())
        if (auto* mask = qobject_cast<QVHMaskView*>(child)) {
            mask->textAlignment =
                arabic ? QVHMaskView::MaskViewTextAlignment::right : QVHMaskView::MaskViewTextAlignment::left;
            mask->update();
        }
    if (makeVisible) {
        // The callback may run after a reload has deleted the cell; it then returns an empty
        // rectangle.
        QPointer<QWidget> target(cell);
        makeVisible([target](QWidget* in) {
            return target ? QRect(target->mapTo(in, QPoint(0, 0)), target->size()) : QRect();
        });
    }
}

} // namespace qv::dazu
