#pragma once

// The update list: the updates and the new software offered, grouped, with a tick per item that
// keeps coupled items together, the number and size of the chosen items, and each item's
// description. The Update button stays hidden until the download and installation steps exist.

#include "RKXRecords.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

class RKXUpdateListWndController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxChecked = 99;

    explicit RKXUpdateListWndController(QWidget* parent = nullptr);
    void setUpdateDetail(const RKXTreeNode& tree, const RKXUpdateList& items,
                         const RKXUpdateCommonInfo& common);
    void initView();

    // The tick rules after `item`'s tick was changed to its new `isUpdate`.
    void clickCheckBox(const std::shared_ptr<RKXUpdateDetail>& item);
    void updateCountAndSize();
    QString countText() const;
    QString sizeText() const;
    void doCancel();
    // Opens the update list's help page in the browser.
    void doHelp();
    std::shared_ptr<RKXUpdateDetail> searchUpdateDetail(const QString& bundleId,
                                                        const QString& version) const;
    QString sortCategoryOrPackageCheckBoxMsgInfo(const QStringList& bundleIds) const;

private:
    static int weight(const RKXUpdateDetail& item);
    void reload();
    void selectionChanged();

    RKXTreeNode tree_;
    RKXUpdateList items_;
    RKXUpdateCommonInfo common_;
    QTreeWidget* outline_;
    QTextBrowser* description_;
    QLabel* count_;
    QLabel* size_;
    QPushButton* update_;
    bool reloading_ = false;
};
