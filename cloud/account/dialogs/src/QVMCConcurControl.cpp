/*
 * Shows a window-modal sheet that lists users by name and mail, lets one be picked, and hands the
 * picked row to the caller's end block. Opening it turns the caller's list into rows in showdata_,
 * sorts them, fills the table and preselects the current delegator. From then on a selection in
 * the table becomes usedConcur_, which OK passes on while End drops it. Table row n shows
 * showdata_[n], so a sort of the rows has to be followed by reloadData. Both buttons leave the
 * sheet in its processing look, which the next show or one of the two reply handlers takes back.
 */
#include "qv/cloud/dialogs/QVMCConcurControl.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/account/QCRecords.h"
#include "qv/cloud/account/QVMCCommon.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::cloud::dialogs {

namespace {

namespace acc = qv::cloud::account;
constexpr char kFile[] = "QVMCConcurControl";
// Row key shown in each table column, by column index. The header labels in the constructor follow
// the same order, and didClickTableColumn sorts by the key found here.
const char* const kColumns[] = {kConcurName, kConcurMail};

QString text(const char* key) {
    return *acc::QVMCLocalizedString(QString::fromLatin1(key));
}

// The localized text needs a %1 for the name. A row without a name fills it with empty text.
QString chosenLine(const QVariantMap& row) {
    return text("CONCUR_SELECTED_INFO").arg(row.value(QLatin1String(kConcurName)).toString());
}

} // namespace

// ---- the base

QVMCPreferenceSettingSheet::QVMCPreferenceSettingSheet(QWidget* parent) : QDialog(parent) {
    setWindowFlags(windowFlags() | Qt::Sheet);
}

// Replaces the pair set before. closeWindowWithNextStep calls the selector only while both parts
// are set, so a null delegate turns the callback off.
void QVMCPreferenceSettingSheet::setModalDelegate(QObject* delegate, EndSelector selector) {
    modalDelegate = delegate;
    endSelector = std::move(selector);
}

// done() comes first, so slots on the dialog's finished signal run before the end selector. The
// selector is the last step and finds the sheet hidden and the attached flag cleared.
void QVMCPreferenceSettingSheet::closeWindowWithNextStep(int returnCode) {
    done(returnCode);
    hide();
    shownAsAttatchSheet = false;
    if (modalDelegate && endSelector) endSelector(this, returnCode, QString(""));
}

// ---- the expense service's user

QVMCConcurControl::QVMCConcurControl(QWidget* parent) : QVMCPreferenceSettingSheet(parent) {
    setObjectName(QStringLiteral("QVMCConcurSettingWindow"));
    const bool arabic = qv::appkit::isArabicOC();
    // Child widgets without a direction of their own inherit this one, so the table and the
    // layouts are mirrored with the sheet.
    if (arabic) setLayoutDirection(Qt::RightToLeft);
    txtFldTitle = new QLabel(text("IDS_CONCUR_VIEW_TITLE"), this);
    txtFldTitle->setObjectName(QStringLiteral("txtFldTitle"));
    QFont bold = txtFldTitle->font();
    bold.setBold(true);
    txtFldTitle->setFont(bold);
    txtFldInfo = new QLabel(text("IDS_CONCUR_VIEW_INFO"), this);
    txtFldInfo->setObjectName(QStringLiteral("txtFldInfo"));
    txtFldInfo->setWordWrap(true);
    txtFldInfo->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Starts without rows; reloadData sets the row count from showdata_. The two columns are those
    // of kColumns.
    tableView = new QTableWidget(0, 2, this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setAccessibleName(text("IDS_CONCUR_VIEW_TITLE"));
    tableView->setHorizontalHeaderLabels(
        {text("IDS_CONCUR_VIEW_TBLHD_NAME"), text("IDS_CONCUR_VIEW_TBLHD_MAIL")});
    tableView->verticalHeader()->hide();
    tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tableView->horizontalHeader()->setSectionsClickable(true);
    // This draws the arrow and nothing more. The table's own sorting stays off, because it would
    // move table rows without moving showdata_ and break the match between their indices.
    tableView->horizontalHeader()->setSortIndicatorShown(true);
    if (arabic) tableView->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are for display: an edit would not find its way back into showdata_.
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    demoString = new QLabel(text("IDS_CONCUR_VIEW_INFO"), this);
    demoString->setObjectName(QStringLiteral("demoString"));
    demoString->setToolTip(demoString->text());
    if (arabic) demoString->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    errMessage = new QLabel(this);
    errMessage->setObjectName(QStringLiteral("errMessage"));
    errMessage->setWordWrap(true);
    proIndicator = new QProgressBar(this);
    proIndicator->setObjectName(QStringLiteral("proIndicator"));
    proIndicator->setTextVisible(false);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    proIndicator->setRange(0, 0);
    proIndicator->setFixedWidth(80);
    proIndicator->hide();
    btnOK = new qv::dazu::QVColorButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setText(text("IDS_CONCUR_VIEW_OK_BUTTON"));
    btnEnd = new qv::dazu::QVColorButton(this);
    btnEnd->setObjectName(QStringLiteral("btnEnd"));
    btnEnd->setText(text("IDS_CONCUR_VIEW_END_BUTTON"));
    for (qv::dazu::QVColorButton* button : {btnOK, btnEnd}) {
        button->makeCancelButton();
        // The width is the title's plus 28, but at least 96: a title 60 wide gives 96, one 100
        // wide gives 128.
        button->setFixedSize(std::max(96, button->fontMetrics().horizontalAdvance(button->text()) + 28), 28);
    }
    auto* buttons = new QHBoxLayout;
    // The stretch gives the message all spare width, which also keeps the buttons at the row's far
    // end.
    buttons->addWidget(errMessage, 1);
    buttons->addWidget(proIndicator);
    buttons->addWidget(btnEnd);
    buttons->addWidget(btnOK);
    auto* column = new QVBoxLayout(this);
    column->addWidget(txtFldTitle);
    column->addWidget(txtFldInfo);
    column->addWidget(tableView, 1);
    column->addWidget(demoString);
    column->addLayout(buttons);
    resize(520, 400);
    setWindowTitle(text("IDS_CONCUR_VIEW_TITLE"));
    showSortIndicator(0);

    connect(btnOK, &QPushButton::clicked, this, [this] { concurSetting(); });
    connect(btnEnd, &QPushButton::clicked, this, [this] { concurEnd(); });
    connect(tableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { didClickTableColumn(section); });
    // reloadData and selectRow change the selection themselves and set reloading_ meanwhile.
    // Without this test their changes would be taken for the user's choice and overwrite
    // usedConcur_.
    connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!reloading_) proposedSelection(selectedRows());
    });
    btnOK->setEnabled(false);
}

// The selection model promises no order for its rows, so they are sorted and front() is the
// topmost. In single selection mode the list has at most one entry.
QList<int> QVMCConcurControl::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : tableView->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Without a list the table ends up empty. A missing or null field leaves its key out of the row
// instead of storing empty text; updateOKBtnStatus relies on this when it asks whether the row
// contains an id.
void QVMCConcurControl::updateShowDataWithUsersList(const std::optional<QVariantList>& list) {
    showdata_.clear();
    if (!list) return;
    for (const QVariant& entry : *list) {
        const QVariantMap user = entry.toMap();
        Row row;
        const std::pair<const char*, const char*> keys[] = {
            {kConcurName, "child_title"}, {kConcurMail, "child_path"}, {kConcurID, "child_id"}};
        for (const auto& [rowKey, listKey] : keys) {
            const QVariant value = user.value(QLatin1String(listKey));
            if (value.isValid() && !acc::isNullValue(value))
                row.insert(QLatin1String(rowKey), value.toString());
        }
        showdata_ << row;
    }
}

// Reorders showdata_ alone, so reloadData must follow. Rows with equal values keep their former
// order, and a missing value compares as empty text, which comes first when ascending. The
// comparison is case-sensitive: "Zoe" sorts before "adam".
void QVMCConcurControl::sortBy(const char* key) {
    const QString k = QLatin1String(key);
    const bool ascending = isAsceSort_;
    std::stable_sort(showdata_.begin(), showdata_.end(), [&](const Row& a, const Row& b) {
        const int c = QString::compare(a.value(k).toString(), b.value(k).toString());
        // Both directions use a strict comparison, so equal rows give false either way. Negating
        // the ascending result instead would break the ordering std::stable_sort requires.
        return ascending ? c < 0 : c > 0;
    });
}

// Clears the selection, since its row numbers belong to the former order; callers that want it
// back select the row again afterwards. The table owns the items and deletes those that setItem
// replaces.
void QVMCConcurControl::reloadData() {
    reloading_ = true;
    tableView->clearSelection();
    tableView->setRowCount(int(showdata_.size()));
    for (int row = 0; row < showdata_.size(); ++row)
        for (int column = 0; column < 2; ++column) {
            auto* item =
                new QTableWidgetItem(showdata_[row].value(QLatin1String(kColumns[column])).toString());
            item->setData(Qt::AccessibleTextRole, item->text());
            tableView->setItem(row, column, item);
        }
    reloading_ = false;
}

// Moves the keyboard's current cell along with the selection. The change handler is held off here,
// so the caller has to update usedConcur_, the info line and the OK button as needed.
void QVMCConcurControl::selectRow(int row) {
    reloading_ = true;
    tableView->selectionModel()->setCurrentIndex(
        tableView->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    reloading_ = false;
}

void QVMCConcurControl::showSortIndicator(int column) {
    tableView->horizontalHeader()->setSortIndicator(column,
                                                    isAsceSort_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void QVMCConcurControl::showChosen(const Row& row) {
    demoString->setText(chosenLine(row));
    demoString->setToolTip(demoString->text());
}

// Can be called again on the same sheet; what the last showing left behind is reset first. When
// the sheet cannot be shown, the end block is neither stored nor called.
void QVMCConcurControl::showConcurWindow(const std::optional<QString>& delegator,
                                         const std::optional<QVariantList>& userList, QWidget* parentWnd,
                                         EndBlock endBlock) {
    // Another visible dialog among the parent's children counts as an attached sheet. This sheet
    // itself is left out, as it may already be a child from an earlier showing.
    const bool hasSheet = parentWnd && std::any_of(parentWnd->children().cbegin(),
                                                   parentWnd->children().cend(), [this](QObject* child) {
                                                       auto* w = qobject_cast<QDialog*>(child);
                                                       return w && w != this && w->isVisible();
                                                   });
    if (!parentWnd || hasSheet) {
        qv::logError(kFile, "showConcurWindow", __LINE__,
                     std::string("main window has attached sheet. concur setting cannot show."));
        return;
    }
    // A sheet shown again starts out of the processing look its last OK or End left it in.
    if (isSettingProcess_) setProcessingState(false);
    errMessage->clear();
    // Drops the choice of the last showing, which OK would otherwise hand to the new caller.
    usedConcur_.reset();
    demoString->setText(text("IDS_CONCUR_VIEW_INFO"));
    demoString->setToolTip(demoString->text());
    updateShowDataWithUsersList(userList);
    sortBy(kConcurName);
    delegator_ = delegator;
    reloadData();
    endBlock_ = std::move(endBlock);
    // setParent without flags would turn the sheet into a plain child widget inside the parent, so
    // the window flags are passed along. Reparenting also hides the widget; open() below shows it.
    if (parentWidget() != parentWnd) setParent(parentWnd, windowFlags() | Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    shownAsAttatchSheet = true;
    open();
    // Selects the first row whose id equals the delegator. As selectRow keeps the change handler
    // quiet, usedConcur_ and the info line are set here by hand. Without a match nothing is
    // selected and OK stays disabled.
    if (delegator) {
        for (int row = 0; row < showdata_.size(); ++row)
            if (showdata_[row].value(QLatin1String(kConcurID)).toString() == *delegator) {
                selectRow(row);
                tableView->scrollToItem(tableView->item(row, 0));
                usedConcur_ = showdata_[row];
                showChosen(showdata_[row]);
                break;
            }
    }
    updateOKBtnStatus(selectedRows());
}

void QVMCConcurControl::didClickTableColumn(int column) {
    if (column < 0 || column > 1) return;
    // Must be read before the sort, because the row numbers refer to the present order of
    // showdata_.
    const QList<int> selected = selectedRows();
    const std::optional<Row> remembered =
        selected.isEmpty() ? std::nullopt : std::optional<Row>(showdata_.value(selected.front()));
    // The direction flips on every accepted click, whichever column is hit: after ascending names,
    // a click on the mail column sorts mails descending, and the next click sorts ascending.
    isAsceSort_ = !isAsceSort_;
    sortBy(kColumns[column]);
    showSortIndicator(column);
    reloadData();
    errMessage->clear();
    if (remembered) {
        // The row has a new index after the sort, so it is looked up again by its mail.
        const QString mail = remembered->value(QLatin1String(kConcurMail)).toString();
        for (int row = 0; row < showdata_.size(); ++row)
            if (showdata_[row].value(QLatin1String(kConcurMail)).toString() == mail) {
                selectRow(row);
                break;
            }
    }
    updateOKBtnStatus(selectedRows());
}

// Runs for changes made by the user. An emptied selection leaves usedConcur_ at the last choice
// but disables OK, so that choice cannot be sent without a selected row.
void QVMCConcurControl::proposedSelection(const QList<int>& rows) {
    if (!rows.isEmpty() && rows.front() < showdata_.size()) {
        usedConcur_ = showdata_[rows.front()];
        showChosen(*usedConcur_);
    }
    updateOKBtnStatus(rows);
    errMessage->clear();
}

// Nothing selected disables OK. With a choice made, the selected row must also carry an id; an
// index outside showdata_ yields an empty row and disables it too.
void QVMCConcurControl::updateOKBtnStatus(const QList<int>& selected) {
    if (selected.isEmpty()) return btnOK->setEnabled(false);
    if (!usedConcur_) return btnOK->setEnabled(true);
    btnOK->setEnabled(showdata_.value(selected.front()).contains(QLatin1String(kConcurID)));
}

// Leaves btnOK alone: the callers that switch this on disable it, and those that switch it off
// call updateOKBtnStatus, except showConcurWindow, which does so at its end.
void QVMCConcurControl::setProcessingState(bool on) {
    isSettingProcess_ = on;
    proIndicator->setVisible(on);
    // Taken from the sheet's palette and not from the labels', whose own palettes this method has
    // already changed on an earlier call.
    const QColor colour = palette().color(on ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
    for (QLabel* label : {txtFldInfo, txtFldTitle, demoString}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    }
    btnEnd->setEnabled(!on);
    tableView->setEnabled(!on);
}

// No error means success. A reply that arrives while no request is being processed is ignored, so
// a second one changes nothing.
void QVMCConcurControl::didReceivePutConcurDelegator(const std::optional<QVariantMap>& error) {
    if (!isSettingProcess_) return;
    setProcessingState(false);
    if (error) {
        // The cloud error code is turned into an HTTP status first. 409 gets a text of its own;
        // other errors show the message the reply carries.
        const int64_t status = acc::GetResponseStatuCodeWithQCloudErrorCode(
            uint64_t(acc::integerReading(error->value(cloud_error_code))));
        errMessage->setText(status == 409 ? text("putConcurDelegator_err_409")
                                          : error->value(cloud_error_message).toString());
    } else if (const QList<int> selected = selectedRows(); !selected.isEmpty()) {
        usedConcur_ = showdata_.value(selected.front());
        showChosen(*usedConcur_);
    }
    updateOKBtnStatus(selectedRows());
    // Works because setProcessingState(false) has enabled the table again; a disabled widget does
    // not take focus.
    tableView->setFocus(Qt::OtherFocusReason);
}

// Success drops the end block and keeps the processing look until the next show. A failure makes
// the sheet usable again and displays the message.
void QVMCConcurControl::didReceiveSetConcurSettings(const std::optional<QVariantMap>& error) {
    if (!isSettingProcess_) return;
    if (!error) {
        endBlock_ = nullptr;
        return;
    }
    setProcessingState(false);
    errMessage->setText(error->value(cloud_error_message).toString());
    updateOKBtnStatus(selectedRows());
}

void QVMCConcurControl::concurSetting() {
    setProcessingState(true);
    btnOK->setEnabled(false);
    errMessage->clear();
    // Called before closing, while the choice is still in place. Without a choice the sheet just
    // closes.
    if (endBlock_ && usedConcur_) endBlock_(*usedConcur_);
    closeConcurWindow();
}

void QVMCConcurControl::concurEnd() {
    setProcessingState(true);
    btnOK->setEnabled(false);
    errMessage->clear();
    closeConcurWindow();
}

// Escape and the window's close button arrive here and take the same way as End. While processing
// they are ignored.
void QVMCConcurControl::reject() {
    if (!isSettingProcess_) concurEnd();
}

// OK and End finish with the same code, so a modal delegate cannot tell them apart by it.
void QVMCConcurControl::closeConcurWindow() {
    closeWindowWithNextStep(1000);
}

} // namespace qv::cloud::dialogs
