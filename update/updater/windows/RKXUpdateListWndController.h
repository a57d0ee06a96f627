#pragma once

// The update list: the updates and the new software offered, grouped, with a tick per item that
// keeps coupled items together, the number and size of the chosen items, and each item's
// description. Update runs the start checks, which end by posting the one next step.

#include "RKXRecords.h"

#include <QWidget>

#include <functional>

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

    // ---- the start checks of Update ----
    void doUpdate();
    // The bytes the chosen items need: 50,000,000 plus each one's download, install size and 120,000.
    qint64 neededSpace() const;
    bool showAuthorization();
    // The one rule of the pages before the download: a prefix this user can write needs no
    // administrator; another asks through `authorize`.
    static bool showAuthorizationFor(const QString& homeApplicationFolder,
                                     const std::function<bool()>& authorize);
    // The download hand-over: one record per chosen item in list order, with a group's versions.
    static std::vector<std::shared_ptr<RKXDownloadInfo>> downloadInfoOf(const RKXUpdateList& items);
    // 0 go on, 1 stop.
    int dazuAppClose();
    // 0 none of the home application's programs runs, 1 one runs for another user, 2 only for this
    // user, 3 the check failed, 4 a program that must not be closed runs.
    int checkUserRuningAppByAppFolder(const QString& folder) const;
    QStringList getNotDoColseAppPath() const;
    // What the checks read of this computer (injectable for tests).
    QString homeApplicationFolder;             // the home application's folder in the suite's prefix
    QString notDoCloseListPath;                // the list of programs that must not be closed
    std::function<qint64()> freeBytes;         // free space where the suite is installed
    std::function<bool()> newManagerInstalled; // the newer manager product is installed
    std::function<bool()> authorize;           // the administrator authorisation; true when given
    bool _isNotificaionWndCanceled = false, _isTerminateDazuAppSuc = false;
    int _numDazuAPPCloseCount = 1;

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
