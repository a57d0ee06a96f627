#pragma once
// The window in which the user picks a folder of the file system to become a user folder of the
// library: the chosen path, a button that opens the folder chooser, Create and Cancel. Create posts
// "ShouldAddUserFolderNotification" with the path, which the sidebar turns into the add request.
// It is shown as a sheet on `attchWindow` by whoever opens it. GUI thread only.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace qv::dazu {

namespace UserFolderNotification {
inline constexpr char ShouldAddUserFolder[] = "ShouldAddUserFolderNotification";
inline constexpr char UserFolderPath[] = "UserFolderPath";
} // namespace UserFolderNotification

// Asks the user for a folder on `window` (window-modal, folders only, new folders allowed; the
// confirm button titled `prompt`) and hands the chosen folder's path to `done`, or none when the
// user cancelled. Returns at once.
using UserFolderChooser = std::function<void(QWidget* window, const QString& prompt,
                                             std::function<void(const std::optional<QString>& path)> done)>;
// The chooser the sidebar and this window use: a folder dialog by default; tests replace it.
UserFolderChooser& userFolderChooser();

class QVHUserFolderSettingWndCtl : public QDialog {
    Q_OBJECT
public:
    explicit QVHUserFolderSettingWndCtl(std::function<QString(const QString&)> localize = {},
                                        QWidget* parent = nullptr);

    // The window this one is shown on as a sheet.
    QPointer<QWidget> attchWindow;
    QLineEdit* txfSelectedUserFolder = nullptr;
    QPushButton* btnCreateUserFolder = nullptr;
    QPushButton* btnChoose = nullptr;
    QPushButton* btnCancel = nullptr;

    void openSelectPanel();
    void addUserFolder();
    void cancelAddUserFolder();

private:
    // Create is enabled exactly when a folder is chosen.
    void updateCreateButton();
    void closeOnAttachedWindow();
    std::function<QString(const QString&)> localize_;
};

} // namespace qv::dazu
