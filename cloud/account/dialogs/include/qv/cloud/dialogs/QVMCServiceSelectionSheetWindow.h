#pragma once

// The sheet that lists the outside services the cloud offers for the document type of the profile
// being edited: each row the service's icon and name and a button that opens its web page. The
// caller makes the sheet, sets `delegate` and the list, and shows it on its window; the delegate
// hears 1000 with the chosen service, or 1001 with none. Icons are fetched in the background one
// after the other and cached; a service whose icon cannot be had shows a placeholder with its name.

#include "qv/cloud/account/QCRecords.h"

#include <QDialog>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QTableWidget;

namespace qv::dazu {
class QVColorButton;
}

namespace qv::cloud::dialogs {

class QVMCBaseView;

// The table's column of an identifier: 0 "ExServiceInfo", 1 "ExDetailButton", -1 any other.
int ConvertToExColumnID(const QString& identifier);

inline constexpr int kServiceSelected = 1000;
inline constexpr int kServiceCancelled = 1001;

class QVMCServiceSelectionSheetWindow : public QDialog {
    Q_OBJECT
public:
    using Service = qv::cloud::account::QCExternalService;
    using Closed = std::function<void(int returnCode, const std::optional<Service>& service)>;

    explicit QVMCServiceSelectionSheetWindow(QWidget* parent = nullptr);
    ~QVMCServiceSelectionSheetWindow() override;

    Closed delegate;

    // Shows the services of `list` that fit the document-type mask, in the sheet's order.
    void setExServiceList(const QList<Service>& list, uint64_t currentDocType);
    // The services that can be configured for every type of `docType`; those that take all of its
    // types first by name, then the others by their lowest type and name (names without case).
    static std::optional<QList<Service>> sortServiceList(const std::optional<QList<Service>>& list,
                                                         uint64_t docType);
    const QList<Service>& exServiceList() const { return arrExServiceList; }
    // Selects the last row whose service has this name (without case).
    void selectExServiceItem(const QString& name);
    // Starts the background fetch of the icons not yet cached, unless one runs.
    void loadExServiceIcons();
    bool loadingExServiceIcons() const { return loading_->load(); }

    void acceptExServiceAction();
    void cancelChangeExServiceAction();
    void showExServiceDetailAction(int row);
    void windowShouldCloseWithButton(int returnCode, const std::optional<Service>& service);

    QVMCBaseView* baseView = nullptr;
    QLabel* selectorTitle = nullptr;
    qv::dazu::QVColorButton* selectButton = nullptr;
    qv::dazu::QVColorButton* cancelButton = nullptr;
    QTableWidget* exServiceTableView = nullptr;

protected:
    void reject() override;

private:
    void reloadData();
    void selectionChanged();
    void selectRow(int row);

    QList<Service> arrExServiceList;
    std::shared_ptr<std::atomic<bool>> loading_ = std::make_shared<std::atomic<bool>>(false);
    QSize imageCellSize;
    bool closing_ = false;
};

} // namespace qv::cloud::dialogs
