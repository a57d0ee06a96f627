#pragma once

// The sheet in which the user picks a folder of an outside service. The service is never reached
// directly: each level of its folder tree comes from the cloud, one request at a time, loaded off the
// GUI thread when a folder is opened and kept for the sheet's opening. On opening, the columns go
// down to the folder configured so far. The chosen folder is handed to the completion with 1000;
// Cancel gives 1001; a sheet ended any other way calls nothing.

#include "qv/cloud/account/QCRecords.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStyledItemDelegate>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

class QLineEdit;
class QListWidget;
class QProgressBar;
class QScrollArea;
class QHBoxLayout;
class QTimer;

namespace qv::dazu {
class QVColorButton;
}

namespace qv::cloud::dialogs {

class QVMCBaseView;

inline constexpr int kFolderSelected = 1000;
inline constexpr int kFolderCancelled = 1001;

// The browser's cells: 18 points high, the folder image drawn into 16 × 16, the title 20 points
// wider in an Arabic interface.
class QVMCBrowserCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kHeight = 18;
    static constexpr int kImageSize = 16;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The image scaled into 16 × 16 (source-over, full opacity).
    static QPixmap cellImage(const QPixmap& image);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class QVMCFolderInfoWndController : public QDialog {
    Q_OBJECT
public:
    using Category = qv::cloud::account::QCFolderCategory;
    using FolderInfo = qv::cloud::account::QCFolderInfo;
    using Completed = std::function<void(int returnCode, const std::optional<QString>& folderID,
                                         const std::optional<QString>& folderName,
                                         const std::optional<QString>& folderPath, bool isBusinessFolder)>;

    static QVMCFolderInfoWndController& sharedController();

    explicit QVMCFolderInfoWndController(QWidget* parent = nullptr);
    ~QVMCFolderInfoWndController() override;

    // Shows the sheet on `modalWindow` for the service; false (nothing shown) without a service.
    bool beginSheetWithModalWindow(QWidget* modalWindow, const QString& exService,
                                   const std::optional<QString>& folderID,
                                   const std::optional<QString>& folderPath, uint64_t businessMode,
                                   Completed completedBlock);
    // Ends the sheet without calling the completion.
    void endSheet();
    void mainButtonAction();
    void cancelButtonAction();
    void browserItemDidDoubleClick();

    // "Column_<n>" and back.
    static QString getColumnKeyWithColumn(int column);
    static int getColumnWithKey(const QString& key);
    // The common prefix of two texts; 0 when either is empty.
    static int commonPrefixLengthBetween(const QString& a, const QString& b);
    // The row of the level to go down to for `folderID`, -1 for none.
    static int findBestRowInFolderInfo(const FolderInfo& info, const QString& folderID);
    // The image with its opaque pixels turned grey.
    static QPixmap grayImageFromImage(const QPixmap& image);

    bool loadingData() const { return loading_->load(); }
    const QString& selectedPath() const { return selectedPath_; }
    int selectedColumn() const;
    int selectedRowInColumn(int column) const;
    int columnCount() const { return int(columns_.size()); }
    QListWidget* column(int n) const { return columns_.value(n); }

    QVMCBaseView* baseView = nullptr;
    qv::dazu::QVColorButton* selectButton = nullptr;
    qv::dazu::QVColorButton* cancelButton = nullptr;
    QLineEdit* pathField = nullptr;
    QProgressBar* accessorialIndicator = nullptr;

protected:
    void reject() override;

private:
    // A column's entry: the level shown in it, or the folder whose level must be loaded into it
    // (without id and path for the top level). `owner` is the folder of the column to the left that
    // the level belongs to.
    struct Entry {
        std::variant<FolderInfo, Category> value;
        std::optional<Category> owner;
        bool isLevel() const { return std::holds_alternative<FolderInfo>(value); }
    };
    // What a running load job shares with the sheet: a new opening gets a new one, so an old job's
    // results never reach it.
    struct Job;

    void sheetDidEnd(int returnCode);
    int numberOfRowsInColumn(int column);
    void reloadColumn(int column);
    void addColumn(int column);
    void removeColumnsAfter(int column);
    void userSelected(int column, int row);
    std::optional<Category> getSelectedItem() const;
    std::optional<Category> categoryAt(int column, int row) const;
    void markSelectedCellAsLeaf(int column);
    void reloadData();
    void setLoadingData(bool on);
    void setSelectedPath(const QString& path);
    void trackSelection();
    void selectionDidChange(int row, int column);
    void expandToRows(const QList<int>& rows, int index);
    void applyLevel(const std::shared_ptr<Job>& job, int column, const std::optional<Category>& placeholder,
                    const FolderInfo& level, const QList<int>& expansion);

    QString exService_;
    std::optional<QString> folderID_, folderPath_;
    uint64_t businessMode_ = 0;
    Completed completedBlock_;
    mutable std::mutex mapsLock_;
    QHash<QString, Entry> dictColumns;
    QHash<QString, FolderInfo> dictCacheFolderInfo;
    std::optional<FolderInfo> rootFolderInfo;
    std::optional<Category> loadingCategory;
    std::shared_ptr<std::atomic<bool>> loading_ = std::make_shared<std::atomic<bool>>(false);
    // Load jobs whose worker still reads this sheet.
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<Job> job_;
    QString selectedPath_;
    QTimer* selectionTrackTimer = nullptr;
    qint64 trackTempRow = -1, trackTempColumn = -1;
    bool open_ = false;

    QScrollArea* browserScroll_ = nullptr;
    QWidget* browser_ = nullptr;
    QHBoxLayout* browserLayout_ = nullptr;
    QList<QListWidget*> columns_;
    bool filling_ = false;
};

} // namespace qv::cloud::dialogs
