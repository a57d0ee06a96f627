#pragma once

// The modal window listing the user's own send-to applications (at most ten) with Add, Change and
// Remove, and a Close button that saves the list in the scan daemon. Adding and changing open the
// application's settings window through the preferences core; its result comes back here. The
// list lives in the window alone until the daemon has saved it; the core closes the window then.

#include "qv/profiles/Applications.h"
#include "qv/profiles/ControlModel.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>

namespace qv::preferences {

enum class CUSTOMAPP_OPERATION_TYPE {
    NONE_OPERATION = 0,
    ADD_CUSTOMAPP = 1,
    CHANGE_CUSTOMAPP = 2,
    DEL_CUSTOMAPP = 3
};

class QVAddOrRemoveAppWindowController : public qv::profiles::QVProfileBaseWindowController {
    Q_OBJECT
public:
    explicit QVAddOrRemoveAppWindowController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVAddOrRemoveAppWindowController() override;

    QWidget* window() const override { return dialog_.get(); }
    QDialog* dialog() const { return dialog_.get(); }
    // Before each showing: the list is drawn again and the Close button takes the focus.
    void prepareShowWindow();

    // A copy of the selected application; none without a selection.
    QSharedPointer<qv::profiles::QVDisplayAppObject> getSelectedApp() const;
    void updateAppList();
    // The settings window's result: replaces the changed application or appends the new one.
    void setAddOrChangeCustomApp(const qv::profiles::QVDisplayAppObject& customApp);

    void addCustomApp();
    void changeCustomApp();
    void onRemoveCustomApp();
    void cancelCallBack(int response);
    void clickOKBtn();

    // The command number of a new application and the highest number handed out after it, from the
    // highest handed out so far and the listed applications.
    static std::pair<qint64, qint64> nextCommand(qint64 customApplistIndex,
                                                 const qv::profiles::DisplayAppList& applist);

    QPushButton* btnAddApp = nullptr;
    QPushButton* btnRemoveApp = nullptr;
    QPushButton* btnChangeApp = nullptr;
    QPushButton* btnOK = nullptr;
    QTableView* appListtableView = nullptr;
    QLabel* txtAppListTitle = nullptr;
    QLabel* txtAddNumber = nullptr;

    CUSTOMAPP_OPERATION_TYPE operationType = CUSTOMAPP_OPERATION_TYPE::NONE_OPERATION;
    qint64 customApplistIndex = 99;
    qv::profiles::DisplayAppList applist;
    int selectRow = 0;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void tableViewSelectionDidChange();
    void selectRowOnly(int row);

    std::unique_ptr<QDialog> dialog_;
    QStandardItemModel model_;
};

} // namespace qv::preferences
