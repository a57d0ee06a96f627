#pragma once

// The detail list of the content area: the listed contents as the rows of a content table (one
// title column), with the table's right-click menu, open, trash and type-change commands. GUI thread
// only.

#include "dazu/contentlist/ContentListChildren.h"
#include "dazu/contentlist/QVHFileListTableView.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace qv::dazu {

// The rows of the table: one content dictionary each, in the list's order.
class QVHContentTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QVHContentTableModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Takes the new list by rows moved, inserted, removed and changed (matched by object id).
    void setContents(const QVariantList& contents);
    const QVariantList& contents() const { return contents_; }

private:
    QVariantList contents_;
};

class QVHContentTableList : public QVHDetailListChild {
public:
    QVHContentTableList();
    ~QVHContentTableList() override;
    QWidget* view() override;
    QWidget* willBeKeyView() override { return tableView(); }
    QWidget* tableView() override;
    void setContentData(const QVariantList& contents, const QString& actionType, bool modechange,
                        bool favoritechange) override;
    void displayNofileView(bool isDisplay) override;
    void removeNofileForSyncView() override {}
    void selecteFilesAndScrollToSelectedFile(const QStringList& objectIds) override;

    QVHFileListTableView* table() const { return table_; }
    QVHContentTableModel* model() const { return model_; }

private:
    QPointer<QVHFileListTableView> table_;
    QPointer<QVHContentTableModel> model_;
    QPointer<QWidget> nofileText_;
};

} // namespace qv::dazu
