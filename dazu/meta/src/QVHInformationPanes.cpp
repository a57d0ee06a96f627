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

constexpr int kTrashFolderType = 12;
constexpr int kDoctypeRow = 0;
constexpr int kTitleRow = 1;

QString localizedText(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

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

QWidget* nameCell(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("name"));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, nameColor());
    label->setPalette(p);
    return label;
}

QVHGrayCellView* grayCell(const QString& text, const QString& identifier) {
    auto* cell = new QVHGrayCellView;
    cell->setObjectName(identifier);
    cell->textField->setText(text);
    cell->textField->show();
    cell->changeBackGround(grayColor());
    return cell;
}

// A folder as the user reads it: the home folder as "~" (the whole path in the tool tip).
QString shownFolder(const QString& path) {
    const QString home = QDir::homePath();
    if (home.isEmpty() || home == QLatin1String("/")) return path;
    if (path == home) return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/'))) return QStringLiteral("~") + path.mid(home.size());
    return path;
}

QString docTypeImage(const QString& text, bool receiptInvoice) {
    if (text == localizedText("IDS_Meta_BasicInfo_Doctype_Doc"))
        return QStringLiteral("icn_documenttype_document");
    if (text == localizedText("IDS_Meta_BasicInfo_Doctype_Card"))
        return QStringLiteral("icn_documenttype_bisinesscard");
    if (receiptInvoice && text == localizedText("IDS_Meta_BasicInfo_Doctype_ReceiptInvoice"))
        return QStringLiteral("icn_documenttype_receiptinvoice");
    if (text == localizedText("IDS_Meta_BasicInfo_Doctype_Receipt"))
        return QStringLiteral("icn_documenttype_receipt");
    if (text == localizedText("IDS_Meta_BasicInfo_Doctype_Photo"))
        return QStringLiteral("icn_documenttype_photo");
    return {};
}

void setImage(QLabel* view, const QString& name) {
    if (!view || name.isEmpty()) return;
    view->setObjectName(name);
    const QIcon icon = QIcon::fromTheme(name);
    if (!icon.isNull()) view->setPixmap(icon.pixmap(16, 16));
}

void post(const char* name) {
    NotificationCenter::defaultCenter().post(QLatin1String(name), nullptr, {});
}

bool syncingIn(const QVariantMap& fileInfo) {
    const QVariant v = fileInfo.value(QLatin1String(K::dataSyncStatusKey));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

} // namespace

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

std::function<void(QWidget*, const QVariantList&, qint64)>& metaDocTypeChanger() {
    static std::function<void(QWidget*, const QVariantList&, qint64)> changer = docTypeChange;
    return changer;
}

// ---- basic information -------------------------------------------------------------------------

QVHInformationBaseViewCtl::QVHInformationBaseViewCtl(QWidget* parent) : QVHMetaInfoTableBaseVC(parent) {
    setObjectName(QStringLiteral("MetaInfo_BaseVC"));
}

QVHInformationBaseViewCtl::~QVHInformationBaseViewCtl() {
    for (ObserverToken token : observers_)
        NotificationCenter::defaultCenter().removeObserver(token);
}

QString QVHInformationBaseViewCtl::headerTitle() const {
    return headerText("IDS_MetaTitle_BasicInfo");
}

void QVHInformationBaseViewCtl::viewDidLoad() {
    QVHMetaInfoTableBaseVC::viewDidLoad();
    tableView->rowHeight = 24;
    tableView->clickedevent = [this](int column, int row) { tableviewClick(column, row); };
    QPointer<QVHInformationBaseViewCtl> self(this);
    auto& center = NotificationCenter::defaultCenter();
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
            if (self->_doctypeeditCell)
                self->_doctypeeditCell->selectItem(self->_doctypeeditCell->strinivalue);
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

void QVHInformationBaseViewCtl::setdata(const QVariantList& rows, const QVHContentStatus& status,
                                        const QVariantMap& fileInfo) {
    _dataDidEidt = false;
    _contentStatus = status;
    _dicFileInfo = fileInfo;
    adjustConstraint(int(rows.size()));
    myContentArray = rows;
    reloadAndSelectItemIfNecessary();
}

bool QVHInformationBaseViewCtl::iseditable() const {
    if (!_isfileCouldAccess || isDataSync()) return false;
    if (syncingIn(_dicFileInfo)) return false;
    if (_contentStatus.any()) return false;
    return getFoldertype() != kTrashFolderType;
}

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
    if (detail.typeId() == QMetaType::Bool && !detail.toBool())
        return grayCell(localizedText("IDS_Meta_View_MultiSelected_Text"), QStringLiteral("basicgraycell"));
    if (detail.typeId() != QMetaType::QString) return nullptr;
    const QString text = detail.toString();
    if (key == QLatin1String("IDS_Metabasic_title")) {
        if (!IsOnlyContentbesel) return grayCell(text, QStringLiteral("basicgraycell"));
        auto* cell = new QVHComboboxTableCellView;
        cell->setObjectName(QStringLiteral("comboboxcell"));
        cell->rowKey = QLatin1String(K::titleKey);
        cell->settextaction();
        if (!isDataSync()) cell->label->setValidator(new QVRDataFormatter(64, cell->label));
        cell->label->setText(text);
        cell->itemShowValue = text;
        cell->itemInitialValue = text;
        QVariantList titles;
        for (const QString& t : _arrtitlelist)
            if (!t.isEmpty()) titles << QVariantMap{{QStringLiteral("title"), t}};
        cell->setArrdatasource(titles);
        cell->setcomboxvalue = [this](const QString&, const QString& value) { setTitlChangeData(value); };
        cell->resttext = [this](const QString&) { resettableview(); };
        cell->isShowDeleteBtn = false;
        cell->isEditWithCell(true);
        cell->label->setReadOnly(!iseditable() || _dataDidEidt);
        if (auto* field = qobject_cast<NotifyOnFocusTextField*>(cell->label)) field->tableview = tableView;
        _titleeditCell = cell;
        return cell;
    }
    if (key == QLatin1String("IDS_Metabasic_doctype")) {
        const bool receiptInvoice = getIsCondorEXRAdd();
        QString shown = text;
        if (receiptInvoice && text == localizedText("IDS_Meta_BasicInfo_Doctype_Receipt"))
            shown = localizedText("IDS_Meta_BasicInfo_Doctype_ReceiptInvoice");
        if (!IsOnlyContentbesel) {
            auto* cell = grayCell(shown, QStringLiteral("basicimagegraycell"));
            return cell;
        }
        auto* cell = new QVHBasicInfotableCellView;
        cell->setObjectName(QStringLiteral("basicdoctypecell"));
        cell->rowKey = QLatin1String(K::docTypeKey);
        cell->strinivalue = shown;
        cell->textField->setText(shown);
        cell->setpopupMenuitem(QString());
        cell->selectItem(shown);
        cell->setDoctype = [this](const QString&, const QString& title) { setDoctypeChangeData(title); };
        cell->resetpopup = [this](const QString&) { resettableview(); };
        setImage(cell->imageView, docTypeImage(shown, receiptInvoice));
        cell->isShowPopupBtn =
            getFoldertype() != kTrashFolderType && !isDataSync() && iseditable() && _isOkDidDoctypeChange;
        cell->setFocusPolicy(cell->isShowPopupBtn ? Qt::StrongFocus : Qt::NoFocus);
        _doctypeeditCell = cell;
        return cell;
    }
    if (key == QLatin1String("IDS_Metabasic_filepath")) {
        QVHGrayCellView* cell = grayCell(shownFolder(text), QStringLiteral("basicgraycell"));
        cell->textField->setToolTip(text);
        return cell;
    }
    return grayCell(text, QStringLiteral("basicgraycell"));
}

void QVHInformationBaseViewCtl::tableviewClick(int column, int row) {
    post("ResetMetaCell");
    if (!_isfileCouldAccess || _dataDidEidt || !IsOnlyContentbesel || !iseditable()) return;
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

void QVHInformationBaseViewCtl::setTitlChangeData(const QString& text) {
    if (_dataDidCancel) {
        _dataDidCancel = false;
        settitleeditCellReload();
        return;
    }
    if (_dataDidEidt) return;
    const QString initial = _titleeditCell ? _titleeditCell->itemInitialValue : QString();
    if (text != initial && !_arrObjectids.isEmpty() && iseditable()) {
        _dataDidEidt = true;
        makeCellTextDideditable();
        const QVariantMap meta{{QStringLiteral("Base"), QVariantMap{{QLatin1String(K::titleKey), text}}}};
        if (!metaInfoEditSender()(_arrObjectids, meta)) {
            qWarning() << "Failed to dispatch!";
            _dataDidEidt = false;
            settitleeditCellReload();
        }
        return;
    }
    settitleeditCellReload();
}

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
    for (const auto& [key, value] : keys)
        if (!type && text == localizedText(key)) type = value;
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

void QVHInformationBaseViewCtl::resettableview() {
    if (_dataDidEidt) return;
    _dataDidCancel = true;
    settitleeditCellReload();
    _dataDidCancel = false;
}

void QVHInformationBaseViewCtl::resettitle() {
    _dataDidEidt = false;
    settitleeditCellReload();
}

void QVHInformationBaseViewCtl::settitleeditCellReload() {
    if (tableView->numberOfRows() > kTitleRow) tableView->reloadData({kTitleRow});
}

void QVHInformationBaseViewCtl::setSearchableDetail(const QVariant& detail) {
    for (qsizetype i = 0; i < myContentArray.size(); ++i) {
        QVariantMap row = myContentArray[i].toMap();
        if (row.value(QStringLiteral("key")).toString() != QLatin1String("IDS_CloudMetabasic_SearchablePDF"))
            continue;
        row.insert(QStringLiteral("detail"), detail);
        myContentArray[i] = row;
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

void QVHInformationBaseViewCtl::doThemeChange() {
    tableView->reloadData();
}

// ---- memo and date -----------------------------------------------------------------------------

QVHInformationMemoDateViewCtl::QVHInformationMemoDateViewCtl(MemoDateKind kind, QWidget* parent)
    : QVHMetaInfoTableBaseVC(parent), kind_(kind) {
    setObjectName(kind == MemoDateKind::document ? QStringLiteral("MetaInfo_DocVC")
                                                 : QStringLiteral("MetaInfo_PhotoVC"));
}

QString QVHInformationMemoDateViewCtl::headerTitle() const {
    return headerText(kind_ == MemoDateKind::document ? "IDS_MetaTitle_DocInfo" : "IDS_MetaTitle_PhotoInfo");
}

void QVHInformationMemoDateViewCtl::viewDidLoad() {
    QVHMetaInfoTableBaseVC::viewDidLoad();
    tableView->rowHeight = 24;
    tableView->clickedevent = [this](int column, int row) { tableviewClick(column, row); };
}

void QVHInformationMemoDateViewCtl::reset() {
    IsOnlyContentbesel = false;
    isViewdidshow = false;
    _contentStatus = {};
    _arrObjectids.clear();
    _dataDidEidt = false;
    _dataDidCancel = false;
    _dicFileInfo.clear();
    titleCellReload = nullptr;
}

void QVHInformationMemoDateViewCtl::reseteditable() {
    if (!_dataDidEidt) restoreStoredValues();
}

void QVHInformationMemoDateViewCtl::setdata(const QVariantList& rows, const QVHContentStatus& status,
                                            const QVariantMap& fileInfo) {
    _dataDidEidt = false;
    _contentStatus = status;
    _dicFileInfo = fileInfo;
    adjustConstraint(int(rows.size()));
    myContentArray = rows;
    reloadAndSelectItemIfNecessary();
}

bool QVHInformationMemoDateViewCtl::iseditable() const {
    if (isDataSync() || syncingIn(_dicFileInfo) || getFoldertype() == kTrashFolderType) return false;
    if (_contentStatus.isOCR || _contentStatus.isfeedbacking) return false;
    // A photo's own facts stay editable while the AI extraction reads the text.
    if (_contentStatus.isAIOCRExtracting && kind_ != MemoDateKind::photo) return false;
    return !_dataDidEidt;
}

void QVHInformationMemoDateViewCtl::tableviewClick(int, int) {
    if (titleCellReload) titleCellReload();
}

QWidget* QVHInformationMemoDateViewCtl::viewFor(QVHMetaInfoTableView*, int column, int rowIndex) {
    if (rowIndex < 0 || rowIndex >= myContentArray.size()) return nullptr;
    const QVariantMap row = myContentArray[rowIndex].toMap();
    if (column == 0) return nameCell(row.value(QStringLiteral("name")).toString());
    const QVariant detail = row.value(QStringLiteral("detail"));
    const bool editable = iseditable();
    const bool memoRow = rowIndex == 0;
    const bool differs = detail.typeId() == QMetaType::Bool && !detail.toBool();
    if (memoRow) {
        auto* cell = new QVHMetaViewtableCellView;
        cell->setObjectName(QStringLiteral("memocell"));
        cell->rowKey = QLatin1String(kind_ == MemoDateKind::document ? K::documentMemoKey : K::photoMemoKey);
        cell->settextaction();
        const QString text = differs ? QString() : detail.toString();
        cell->strinivalue = text;
        cell->textField->setText(text);
        if (differs) cell->textField->setPlaceholderText(localizedText("IDS_Meta_View_MultiSelected_Text"));
        cell->textField->setReadOnly(!editable);
        cell->textField->tableview = tableView;
        cell->settext = [this](const QString&, const QString& value) { setMemo(value); };
        cell->resttext = [this](const QString&) { restoreStoredValues(); };
        return cell;
    }
    auto* cell = new QVHMetaDoctableCellView;
    cell->setObjectName(QStringLiteral("datecell"));
    cell->rowKey = QLatin1String(kind_ == MemoDateKind::document ? K::documentDateKey : K::photoDateKey);
    const QDateTime stored = detail.typeId() == QMetaType::QDateTime ? detail.toDateTime() : QDateTime();
    const bool missing = differs || !stored.isValid() || stored >= metavalues::distantFuture();
    cell->inidatevalue = missing ? QDate::currentDate() : stored.date();
    if (missing) {
        // Shown blank (the picker's special value shows only at its minimum); the calendar opens on today.
        cell->_docdatevalue->setSpecialValueText(QStringLiteral(" "));
        cell->_docdatevalue->setDate(cell->_docdatevalue->minimumDate());
    } else {
        cell->_docdatevalue->setDate(cell->inidatevalue);
    }
    cell->setEnabled(editable);
    cell->setdocdate = [this](const QString&, const QDate& date) { setDate(date); };
    cell->resttext = [this](const QString&) { restoreStoredValues(); };
    const QStringList ids = _arrObjectids;
    QPointer<QVHInformationMemoDateViewCtl> self(this);
    cell->_docdatevalue->resign = [self, ids](const QVHDateReport& report) {
        if (!self) return;
        // A report of the contents shown before this fill goes to those contents.
        const QStringList targets = report.objectIds.isEmpty() ? ids : report.objectIds;
        if (targets == self->_arrObjectids) {
            self->setDate(report.date);
        } else if (!targets.isEmpty()) {
            // The date belongs to the contents shown before: it goes to them, and this pane, which
            // shows others now, waits for nothing.
            const bool document = self->kind_ == MemoDateKind::document;
            metaInfoEditSender()(
                targets, {{document ? QStringLiteral("Document") : QStringLiteral("Photo"),
                           QVariantMap{{QLatin1String(document ? K::documentDateKey : K::photoDateKey),
                                        QDateTime(report.date, QTime(0, 0))}}}});
        }
    };
    return cell;
}

void QVHInformationMemoDateViewCtl::send(const QString& key, const QVariant& value) {
    const QString kind =
        kind_ == MemoDateKind::document ? QStringLiteral("Document") : QStringLiteral("Photo");
    if (_arrObjectids.isEmpty()) return restoreStoredValues();
    _dataDidEidt = true;
    if (!metaInfoEditSender()(_arrObjectids, {{kind, QVariantMap{{key, value}}}})) {
        _dataDidEidt = false;
        restoreStoredValues();
    }
}

void QVHInformationMemoDateViewCtl::setMemo(const QString& text) {
    if (_dataDidEidt || !iseditable()) return;
    const QString trimmed = text.trimmed();
    const QVariant stored = myContentArray.value(0).toMap().value(QStringLiteral("detail"));
    if (stored.typeId() == QMetaType::QString && stored.toString() == trimmed) return restoreStoredValues();
    send(QLatin1String(kind_ == MemoDateKind::document ? K::documentMemoKey : K::photoMemoKey), trimmed);
}

void QVHInformationMemoDateViewCtl::setDate(const QDate& date) {
    if (_dataDidEidt || !iseditable() || !date.isValid()) return;
    const QVariant stored = myContentArray.value(1).toMap().value(QStringLiteral("detail"));
    if (stored.typeId() == QMetaType::QDateTime && stored.toDateTime() < metavalues::distantFuture() &&
        stored.toDateTime().date() == date)
        return restoreStoredValues();
    send(QLatin1String(kind_ == MemoDateKind::document ? K::documentDateKey : K::photoDateKey),
         QDateTime(date, QTime(0, 0)));
}

void QVHInformationMemoDateViewCtl::restoreStoredValues() {
    _dataDidCancel = true;
    tableView->reloadData();
    _dataDidCancel = false;
}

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
    mask->setParent(pane);
    mask->setGeometry(pane->rect());
    mask->show();
    mask->raise();
    pane->update();
}

} // namespace qv::dazu
