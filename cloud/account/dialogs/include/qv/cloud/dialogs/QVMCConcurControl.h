#pragma once

// The sheet in which the user picks the expense service's user on whose behalf the cloud files the
// documents (the delegator): the users the cloud listed for the account, in a table of names and
// e-mail addresses that sorts by either column, a line naming the chosen user, an error line and
// OK and End. OK hands the chosen user's row to the end callback; both buttons close the sheet with
// 1000 and tell the modal delegate.

#include <QDialog>
#include <QItemSelection>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QTableWidget;

namespace qv::dazu {
class QVColorButton;
}

namespace qv::cloud::dialogs {

inline constexpr char kConcurName[] = "ConcurName";
inline constexpr char kConcurMail[] = "ConcurMail";
inline constexpr char kConcurID[] = "ConcurID";

// The base of settings sheets that report their end to a modal delegate.
class QVMCPreferenceSettingSheet : public QDialog {
    Q_OBJECT
public:
    using EndSelector = std::function<void(QWidget* window, int returnCode, const QString& context)>;
    explicit QVMCPreferenceSettingSheet(QWidget* parent = nullptr);

    void setModalDelegate(QObject* delegate, EndSelector endSelector);
    // Ends the sheet, closes it and tells the modal delegate.
    void closeWindowWithNextStep(int returnCode);

    bool shownAsAttatchSheet = false;
    EndSelector endSelector;
    QPointer<QObject> modalDelegate;
};

class QVMCConcurControl : public QVMCPreferenceSettingSheet {
    Q_OBJECT
public:
    using Row = QVariantMap;
    using EndBlock = std::function<void(const Row& user)>;

    explicit QVMCConcurControl(QWidget* parent = nullptr);

    // Shows the sheet on `parent` with the users; nothing when the parent is none or shows a sheet.
    void showConcurWindow(const std::optional<QString>& delegator,
                          const std::optional<QVariantList>& userList, QWidget* parentWnd, EndBlock endBlock);
    void updateShowDataWithUsersList(const std::optional<QVariantList>& list);
    void updateOKBtnStatus(const QList<int>& selected);
    void setProcessingState(bool on);
    // The opener's replies after it sent the delegator or the settings (none: success).
    void didReceivePutConcurDelegator(const std::optional<QVariantMap>& error);
    void didReceiveSetConcurSettings(const std::optional<QVariantMap>& error);
    void concurSetting();
    void concurEnd();
    void closeConcurWindow();
    // A click on a column's header: sorts by it, the direction flipped.
    void didClickTableColumn(int column);

    const QList<Row>& showdata() const { return showdata_; }
    bool isAsceSort() const { return isAsceSort_; }
    const std::optional<Row>& usedConcur() const { return usedConcur_; }
    bool isSettingProcess() const { return isSettingProcess_; }
    QList<int> selectedRows() const;

    QTableWidget* tableView = nullptr;
    qv::dazu::QVColorButton* btnOK = nullptr;
    qv::dazu::QVColorButton* btnEnd = nullptr;
    QLabel* demoString = nullptr;
    QProgressBar* proIndicator = nullptr;
    QLabel* errMessage = nullptr;
    QLabel* txtFldTitle = nullptr;
    QLabel* txtFldInfo = nullptr;

protected:
    void reject() override;

private:
    void sortBy(const char* key);
    void reloadData();
    void selectRow(int row);
    void proposedSelection(const QList<int>& rows);
    void showChosen(const Row& row);
    void showSortIndicator(int column);

    QList<Row> showdata_;
    bool isAsceSort_ = true;
    EndBlock endBlock_;
    std::optional<Row> usedConcur_;
    bool isSettingProcess_ = false;
    std::optional<QString> delegator_;
    bool reloading_ = false;
};

} // namespace qv::cloud::dialogs
