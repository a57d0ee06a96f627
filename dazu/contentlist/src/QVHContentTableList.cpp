/*
 * Shows a list of content records as a one-column table of titles. The view is built on first use,
 * and the methods that need it call tableView() first, so they may come in any order. New data
 * passes to the model, which changes its rows step by step instead of resetting, so the view can
 * keep its selection and scroll position. Rows are matched by object ID, both for that update and
 * for selecting files.
 */
#include "dazu/contentlist/QVHContentTableList.h"

#include "ContentValues.h"
#include "QVDBManager/ItemKeys.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/contentlist/QVHContentViewWiring.h"
#include "dazu/contentlist/QVHFileListTableView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>

namespace qv::dazu {

namespace {
namespace Key = db::ItemKey::Text;

// A record without an ID gives an empty string, so two such records count as the same row in
// setContents.
QString objectIdOf(const QVariant& content) {
    return values::stringOf(values::recordOf(content), Key::objectIdKey).value_or(QString());
}
} // namespace

QVHContentTableModel::QVHContentTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int QVHContentTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(contents_.size());
}

int QVHContentTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant QVHContentTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= contents_.size() || role != Qt::DisplayRole) return {};
    return values::stringOf(values::recordOf(contents_[index.row()]), Key::titleKey).value_or(QString());
}

QVariant QVHContentTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section != 0 || role != Qt::DisplayRole) return {};
    return routesLocalizer()(QStringLiteral("IDS_TITLE_FILE_NAME"));
}

// Turns the old rows into the new list in place, one position at a time. From A, B, C to C, A: C
// is found at 2 and moved to 0, A is then already at 1, and B is left over and removed at the end.
void QVHContentTableModel::setContents(const QVariantList& contents) {
    for (int row = 0; row < contents.size(); ++row) {
        const QString id = objectIdOf(contents[row]);
        int found = -1;
        // The search starts at the current row because the rows above are already settled. A
        // repeated ID therefore takes a row of its own instead of pulling back an earlier one.
        for (int j = row; j < contents_.size() && found < 0; ++j)
            if (objectIdOf(contents_[j]) == id) found = j;
        if (found < 0) {
            beginInsertRows({}, row, row);
            contents_.insert(row, contents[row]);
            endInsertRows();
            continue;
        }
        if (found != row) {
            // The match lies below the target here, so the row moves up and the destination is one
            // that Qt accepts.
            beginMoveRows({}, found, found, {}, row);
            contents_.move(found, row);
            endMoveRows();
        }
        if (contents_[row] != contents[row]) {
            contents_[row] = contents[row];
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    }
    if (contents_.size() > contents.size()) {
        beginRemoveRows({}, int(contents.size()), int(contents_.size()) - 1);
        contents_.erase(contents_.begin() + contents.size(), contents_.end());
        endRemoveRows();
    }
}

QVHContentTableList::QVHContentTableList() = default;

QVHContentTableList::~QVHContentTableList() {
    delete table_.data();
}

QWidget* QVHContentTableList::view() {
    return tableView();
}

QWidget* QVHContentTableList::tableView() {
    // The model is a child of the table and the label a child of its viewport, so deleting the
    // table removes both.
    if (!table_) {
        table_ = new QVHFileListTableView;
        table_->setObjectName(QStringLiteral("detailTableView"));
        model_ = new QVHContentTableModel(table_);
        table_->setModel(model_);
        table_->horizontalHeader()->setStretchLastSection(true);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        QPointer<QVHContentTableModel> rows(model_);
        // The callback holds a guarded pointer to the model and not this object, and gives an
        // empty list once the model is gone.
        table_->getDataSource = [rows] { return rows ? rows->contents() : QVariantList(); };
        ContentViewWiring::wireTableView(*table_);
        auto* label = new QLabel(table_->viewport());
        label->setObjectName(QStringLiteral("nofileText"));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->hide();
        nofileText_ = label;
    }
    return table_;
}

void QVHContentTableList::setContentData(const QVariantList& contents, const QString&, bool, bool) {
    tableView();
    model_->setContents(contents);
}

void QVHContentTableList::displayNofileView(bool isDisplay) {
    tableView();
    auto* label = static_cast<QLabel*>(nofileText_.data());
    label->setText(QLatin1Char('\n') + routesLocalizer()(QStringLiteral("IDS_FileList_Nofiles")));
    label->setGeometry(0, 20, table_->viewport()->width(), 60);
    label->setVisible(isDisplay);
}

// IDs with no row are ignored. Scrolling goes to the topmost match in table order: for IDs C, A
// over rows A, B, C that is A.
void QVHContentTableList::selecteFilesAndScrollToSelectedFile(const QStringList& objectIds) {
    tableView();
    QItemSelectionModel* selection = table_->selectionModel();
    selection->clearSelection();
    std::optional<QModelIndex> first;
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (!objectIds.contains(objectIdOf(model_->contents()[row]))) continue;
        const QModelIndex index = model_->index(row, 0);
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!first) first = index;
    }
    if (first) table_->scrollTo(*first);
}

} // namespace qv::dazu
