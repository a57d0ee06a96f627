#pragma once

// The modal window that edits one of the user's own send-to applications: the application (an
// installed desktop entry chosen in a file panel), its shown name and the files it takes, documents
// (PDF, JPEG or both) or business cards (vCard or contact XML). OK checks the input, asks when
// profiles use the application, and hands the result back to the list window through the
// preferences core; Cancel closes without a result. Nothing is saved from here.

#include "qv/profiles/Applications.h"
#include "qv/profiles/store/QVProfileBaseControllers.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>
#include <optional>

namespace qv::preferences {

class QVSetAddOrRemoveAppWindowController : public qv::profiles::QVProfileBaseWindowController {
    Q_OBJECT
public:
    explicit QVSetAddOrRemoveAppWindowController(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~QVSetAddOrRemoveAppWindowController() override;

    QWidget* window() const override { return dialog_.get(); }
    QDialog* dialog() const { return dialog_.get(); }
    // Before each showing: Cancel takes the focus.
    void prepareShowWindow();

    void updateCustomAppWindow(const qv::profiles::QVDisplayAppObject& customApp);
    void updateSupportFormatEnable(bool radioBtnDocState);
    // The document format of the two boxes: 0 both, 1 PDF, 2 JPEG, -1 neither.
    int selectTagForDoc() const;
    void onSelectCustomAppPath();
    void doOK();
    void doCancel();
    void saveAndClose();
    void closeWindow();

    // The desktop entry files of the home application, which cannot be chosen.
    static bool isHomeApplication(const QString& location);
    // The icon file of the installed application at `location`; empty without one.
    static QString getAppIconLocation(const QString& location);
    // The folder the file panel starts in: the system's applications folder.
    static QString applicationsFolder();

    // Chooses an application's desktop entry on the window, starting in `folder`; none when the
    // user cancels. A file panel by default (tests replace it).
    std::function<std::optional<QString>(QWidget* window, const QString& folder)> chooseApplication;

    QGroupBox* boxApp = nullptr;
    QLabel* textfieldAppLocationEx = nullptr;
    QLabel* textfieldAppNameEx = nullptr;
    QLabel* textfieldAppType = nullptr;
    QLineEdit* textfieldAppLocation = nullptr;
    QLineEdit* textfieldAppName = nullptr;
    QPushButton* btnSelectAppPath = nullptr;
    QRadioButton* radioBtnUseDoc = nullptr;
    QRadioButton* radioBtnUseCard = nullptr;
    QCheckBox* checkboxUsePDF = nullptr;
    QCheckBox* checkboxUseJPEG = nullptr;
    QRadioButton* radioBtnUseVCard = nullptr;
    QRadioButton* radioBtnUseXML = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    qv::profiles::QVDisplayAppObject addOrChangeApp;
    qv::profiles::QVDisplayAppObject addOrChangeAppOpen;

    std::pair<QVariant, QVariant> pickState(const QVariant& oldState, const QVariant& newState) override;

protected:
    void updateOnMain(const QVariant& oldValue, const QVariant& newValue) override;

private:
    void showMessage(qint64 code, const QVariantList& arguments, std::function<void(int)> done = {});
    void close(const std::optional<qv::profiles::QVDisplayAppObject>& result);
    std::unique_ptr<QDialog> dialog_;
};

} // namespace qv::preferences
