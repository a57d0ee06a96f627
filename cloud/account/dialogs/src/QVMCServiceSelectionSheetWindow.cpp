#include "qv/cloud/dialogs/QVMCServiceSelectionSheetWindow.h"

#include "qv/cloud/dialogs/QVMCControls.h"

#include "QVLog/QVLog.h"
#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"
#include "qv/cloud/QCRestFrmwk.h"
#include "qv/cloud/account/QVMCCommon.h"
#include "qv/cloud/account/QVServiceIcons.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::cloud::dialogs {

namespace {

constexpr char kFile[] = "QVMCServiceSelectionSheetWindow";
constexpr int kIconWidth = 150, kIconHeight = 56;

namespace acc = qv::cloud::account;
using Service = QVMCServiceSelectionSheetWindow::Service;

QString text(const char* key) {
    return *acc::QVMCLocalizedString(QString::fromLatin1(key));
}

bool nameLess(const Service& a, const Service& b) {
    return QString::compare(a.name.value_or(QString()), b.name.value_or(QString()), Qt::CaseInsensitive) < 0;
}

// The lowest of the first four document types a service takes; 0 for none of them.
uint64_t lowestType(uint64_t type) {
    for (const uint64_t bit : {1u, 2u, 4u, 8u})
        if (type & bit) return bit;
    return 0;
}

} // namespace

int ConvertToExColumnID(const QString& identifier) {
    if (identifier == QLatin1String("ExServiceInfo")) return 0;
    if (identifier == QLatin1String("ExDetailButton")) return 1;
    return -1;
}

QVMCServiceSelectionSheetWindow::QVMCServiceSelectionSheetWindow(QWidget* parent) : QDialog(parent) {
    if (parent) setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("QVMCServiceSelectionSheetWindow"));
    acc::ClearExServiceTempIcons();
    if (qv::appkit::isArabicOC()) setLayoutDirection(Qt::RightToLeft);
    baseView = new QVMCBaseView(this);
    selectorTitle = new QLabel(text("IDS_SERVICE_LIST_TITLE"), baseView);
    selectorTitle->setObjectName(QStringLiteral("selectorTitle"));
    QFont titleFont = selectorTitle->font();
    titleFont.setBold(true);
    selectorTitle->setFont(titleFont);
    exServiceTableView = new QTableWidget(0, 2, baseView);
    exServiceTableView->setObjectName(QStringLiteral("exServiceTableView"));
    exServiceTableView->setAccessibleName(text("IDS_SERVICE_LIST_TITLE"));
    exServiceTableView->horizontalHeader()->hide();
    exServiceTableView->verticalHeader()->hide();
    exServiceTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    exServiceTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    exServiceTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    exServiceTableView->setShowGrid(false);
    // A selected row in the sheet's own gradient, so that its details link stays readable.
    exServiceTableView->setStyleSheet(QStringLiteral(
        "QTableWidget::item:selected { color: black; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 rgb(155, 169, 197), stop:1 rgb(187, 197, 215)); }"));
    exServiceTableView->setIconSize(QSize(kIconWidth, kIconHeight));
    exServiceTableView->verticalHeader()->setDefaultSectionSize(kIconHeight + 8);
    exServiceTableView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    exServiceTableView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    selectButton = new qv::dazu::QVColorButton(baseView);
    selectButton->setObjectName(QStringLiteral("selectButton"));
    selectButton->setText(text("IDS_SERVICE_LIST_SELECT_BTN"));
    selectButton->makeCancelButton();
    cancelButton = new qv::dazu::QVColorButton(baseView);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setText(text("IDS_SERVICE_LIST_CANCEL_BTN"));
    cancelButton->makeCancelButton();
    for (qv::dazu::QVColorButton* button : {selectButton, cancelButton})
        button->setFixedSize(std::max(96, button->fontMetrics().horizontalAdvance(button->text()) + 28), 28);
    baseView->mainButton = selectButton;

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(selectButton);
    auto* column = new QVBoxLayout(baseView);
    column->addWidget(selectorTitle);
    column->addWidget(exServiceTableView, 1);
    column->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(baseView);
    resize(480, 420);
    setWindowTitle(text("IDS_SERVICE_LIST_TITLE"));

    connect(selectButton, &QPushButton::clicked, this, [this] { acceptExServiceAction(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelChangeExServiceAction(); });
    connect(exServiceTableView, &QTableWidget::cellDoubleClicked, this, [this] { acceptExServiceAction(); });
    connect(exServiceTableView, &QTableWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
    selectButton->setEnabled(false);
    baseView->setPresented(true);
}

QVMCServiceSelectionSheetWindow::~QVMCServiceSelectionSheetWindow() {
    qv::logInfo(kFile, "~QVMCServiceSelectionSheetWindow", __LINE__,
                std::string("dealloc QVMCServiceSelectionSheetWindow"));
}

std::optional<QList<Service>>
QVMCServiceSelectionSheetWindow::sortServiceList(const std::optional<QList<Service>>& list,
                                                 uint64_t docType) {
    if (!list) return std::nullopt;
    QList<Service> first, second;
    for (const Service& s : *list) {
        if (s.configurableDocType != 0 && (s.configurableDocType & docType) != docType) continue;
        ((s.type & docType) == docType ? first : second) << s;
    }
    std::stable_sort(first.begin(), first.end(), nameLess);
    std::stable_sort(second.begin(), second.end(), [](const Service& a, const Service& b) {
        const uint64_t ta = lowestType(a.type), tb = lowestType(b.type);
        return ta != tb ? ta < tb : nameLess(a, b);
    });
    return first + second;
}

void QVMCServiceSelectionSheetWindow::setExServiceList(const QList<Service>& list, uint64_t currentDocType) {
    arrExServiceList.clear();
    arrExServiceList = sortServiceList(list, currentDocType).value_or(QList<Service>());
    reloadData();
}

void QVMCServiceSelectionSheetWindow::reloadData() {
    const int selected = exServiceTableView->currentRow();
    const QSignalBlocker block(exServiceTableView);
    exServiceTableView->setRowCount(int(arrExServiceList.size()));
    bool missing = false;
    for (int row = 0; row < arrExServiceList.size(); ++row) {
        const Service& service = arrExServiceList[row];
        auto* info = exServiceTableView->item(row, 0);
        if (!info) {
            info = new QTableWidgetItem;
            exServiceTableView->setItem(row, 0, info);
        }
        const QString name = service.name.value_or(QString());
        info->setText(name);
        info->setData(Qt::AccessibleTextRole, name);
        if (const std::optional<QImage> icon = acc::GetExServiceIcon(service.name))
            info->setIcon(QIcon(QPixmap::fromImage(*icon)));
        else if (const std::optional<QImage> temp = acc::GetExServiceTempIcon(service.name))
            info->setIcon(QIcon(QPixmap::fromImage(*temp)));
        else {
            info->setIcon(QIcon());
            missing = true;
        }
        auto* detail = qobject_cast<QVMCButton*>(exServiceTableView->cellWidget(row, 1));
        if (!detail) {
            detail = new QVMCButton(QStringLiteral("qvmc_wizard_link_button_jump"),
                                    text("IDS_SERVICE_LIST_DESCRIPTION"));
            exServiceTableView->setCellWidget(row, 1, detail);
            connect(detail, &QPushButton::clicked, this,
                    [this, detail] { showExServiceDetailAction(int(detail->tag2)); });
        }
        detail->tag2 = row;
        detail->setAccessibleName(text("IDS_SERVICE_LIST_DESCRIPTION") + QStringLiteral(" ") + name);
    }
    if (selected >= 0 && selected < arrExServiceList.size()) selectRow(selected);
    // A closing sheet fetches nothing more.
    if (missing && !closing_) {
        imageCellSize = QSize(kIconWidth, kIconHeight);
        loadExServiceIcons();
    }
    if (!loading_->load()) selectButton->setEnabled(!exServiceTableView->selectedItems().isEmpty());
}

// Through the selection model: the table's own row selection finds no column in a right-to-left
// table that is not laid out yet, and would select nothing.
void QVMCServiceSelectionSheetWindow::selectRow(int row) {
    exServiceTableView->selectionModel()->setCurrentIndex(exServiceTableView->model()->index(row, 0),
                                                          QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
}

void QVMCServiceSelectionSheetWindow::selectExServiceItem(const QString& name) {
    exServiceTableView->clearSelection();
    for (int row = 0; row < arrExServiceList.size(); ++row)
        if (QString::compare(arrExServiceList[row].name.value_or(QString()), name, Qt::CaseInsensitive) == 0)
            selectRow(row);
}

void QVMCServiceSelectionSheetWindow::selectionChanged() {
    if (loading_->load()) return;
    selectButton->setEnabled(!exServiceTableView->selectedItems().isEmpty());
}

void QVMCServiceSelectionSheetWindow::loadExServiceIcons() {
    if (loading_->exchange(true)) return;
    const QList<Service> list = arrExServiceList;
    const QSize size = imageCellSize;
    const QPointer<QVMCServiceSelectionSheetWindow> self(this);
    std::shared_ptr<std::atomic<bool>> loading = loading_;
    acc::PerformAsync([list, size, self, loading] {
        if (list.isEmpty()) qv::logWarning(kFile, "loadExServiceIcons", __LINE__, std::string("no list"));
        for (const Service& service : list) {
            if (!service.serviceIconURI || acc::GetExServiceIcon(service.name)) continue;
            if (acc::GetExServiceTempIcon(service.name)) continue;
            QVariantMap error;
            const QByteArray data = getImage(*service.serviceIconURI, false, &error);
            const QImage image = error.isEmpty() ? acc::decodeServiceIcon(data) : QImage();
            if (image.isNull())
                acc::CreateExServiceTempIcon(service.name, size);
            else
                acc::SaveExServiceIcon(service.name, image);
            acc::PerformOnMainThreadAsync([self] {
                if (self) self->reloadData();
            });
        }
        acc::PerformOnMainThreadAsync([self, loading] {
            loading->store(false);
            if (self) self->selectionChanged();
        });
    });
}

void QVMCServiceSelectionSheetWindow::acceptExServiceAction() {
    const int row = exServiceTableView->currentRow();
    if (exServiceTableView->selectedItems().isEmpty() || row < 0 || row >= arrExServiceList.size()) return;
    windowShouldCloseWithButton(kServiceSelected, arrExServiceList[row]);
}

void QVMCServiceSelectionSheetWindow::cancelChangeExServiceAction() {
    windowShouldCloseWithButton(kServiceCancelled, std::nullopt);
}

void QVMCServiceSelectionSheetWindow::reject() {
    cancelChangeExServiceAction();
}

void QVMCServiceSelectionSheetWindow::showExServiceDetailAction(int row) {
    if (row < 0 || row >= arrExServiceList.size()) return;
    // Only a secure web page is opened.
    const QUrl page(arrExServiceList[row].serviceURI.value_or(QString()));
    if (!page.isValid() || page.scheme() != QLatin1String("https")) {
        qv::logWarning(kFile, "showExServiceDetailAction", __LINE__,
                       std::string("The service's page is not a secure web address; it is not opened."));
        return;
    }
    QDesktopServices::openUrl(page);
}

void QVMCServiceSelectionSheetWindow::windowShouldCloseWithButton(int returnCode,
                                                                  const std::optional<Service>& service) {
    if (closing_) return;
    closing_ = true;
    acc::ClearExServiceTempIcons();
    reloadData();
    hide();
    done(returnCode);
    if (delegate) delegate(returnCode, service);
}

} // namespace qv::cloud::dialogs
