/*
 * Lets the user pick a folder and announces the choice through a notification. The choose button
 * opens a folder dialog through a replaceable function, whose answer fills the read-only path
 * field and enables the create button. Creating and cancelling both close the window the same way,
 * but only creating posts the path.
 */
#include "dazu/sidebar/QVHUserFolderSettingWndCtl.h"

#include "QVDispatch/NotificationCenter.h"
#include "qv/appkit/AppKit.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {

// Returns at once; "done" is called later, when the dialog finishes, with the cleaned path or with
// no value if the user cancelled.
void chooseWithDialog(QWidget* window, const QString& prompt,
                      std::function<void(const std::optional<QString>&)> done) {
    auto* dialog = new QFileDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setOption(QFileDialog::ReadOnly, false); // new folders may be made in it
    dialog->setLabelText(QFileDialog::Accept, prompt);
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog deletes itself on closing, so the result is read inside its own finished signal,
    // while it still exists.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        if (result != QDialog::Accepted || chosen.isEmpty()) return done(std::nullopt);
        // Redundant parts are removed, so "/a/b/../c/" is passed on as "/a/c".
        done(QDir::cleanPath(chosen.first()));
    });
    dialog->open();
}

} // namespace

// Hands out a modifiable reference to one shared function, so assigning to it changes the chooser
// for every window that opens a panel afterwards.
UserFolderChooser& userFolderChooser() {
    static UserFolderChooser chooser = chooseWithDialog;
    return chooser;
}

QVHUserFolderSettingWndCtl::QVHUserFolderSettingWndCtl(std::function<QString(const QString&)> localize,
                                                       QWidget* parent)
    : QDialog(parent), localize_(std::move(localize)) {
    setObjectName(QStringLiteral("QVHUserFolderSettingWndCtl"));
    // Without a localize function the text keys themselves appear on the buttons.
    auto tr = [this](const char* k) {
        return localize_ ? localize_(QLatin1String(k)) : QString::fromLatin1(k);
    };
    txfSelectedUserFolder = new QLineEdit(this);
    txfSelectedUserFolder->setReadOnly(true);
    btnChoose = new QPushButton(tr("IDS_UserFolder_Panel_Name_Select"), this);
    btnCreateUserFolder = new QPushButton(tr("IDS_UserFolder_Setting_Create"), this);
    btnCancel = new QPushButton(tr("IDS_Title_Button_Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    auto* path = new QHBoxLayout;
    path->addWidget(txfSelectedUserFolder, 1);
    path->addWidget(btnChoose);
    layout->addLayout(path);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnCreateUserFolder);
    layout->addLayout(buttons);
    connect(btnChoose, &QPushButton::clicked, this, [this] { openSelectPanel(); });
    connect(btnCreateUserFolder, &QPushButton::clicked, this, [this] { addUserFolder(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelAddUserFolder(); });
    // The path field is still empty here, so the create button starts out disabled.
    updateCreateButton();
}

void QVHUserFolderSettingWndCtl::updateCreateButton() {
    btnCreateUserFolder->setEnabled(!txfSelectedUserFolder->text().isEmpty());
}

void QVHUserFolderSettingWndCtl::openSelectPanel() {
    const QString prompt = localize_ ? localize_(QStringLiteral("IDS_UserFolder_Panel_Name_Select"))
                                     : QStringLiteral("IDS_UserFolder_Panel_Name_Select");
    // The answer can arrive after this window has been destroyed, hence the guarded pointer. A
    // cancelled panel gives no path and leaves an earlier choice in place.
    QPointer<QVHUserFolderSettingWndCtl> self(this);
    userFolderChooser()(this, prompt, [self](const std::optional<QString>& path) {
        if (!self || !path) return;
        self->txfSelectedUserFolder->setText(*path);
        self->updateCreateButton();
    });
}

// Does nothing without an attached window. A window registered there as a sheet is first ended
// with Accepted, for cancelling as well, so the result code does not tell the two buttons apart;
// the notification from addUserFolder does.
void QVHUserFolderSettingWndCtl::closeOnAttachedWindow() {
    if (!attchWindow) return;
    if (appkit::SheetRegistry::shared().sheets(attchWindow).contains(this)) done(QDialog::Accepted);
    close();
}

void QVHUserFolderSettingWndCtl::addUserFolder() {
    // The window is closed before observers hear of the folder, so whatever they open in response
    // does not meet this sheet.
    closeOnAttachedWindow();
    NotificationCenter::defaultCenter().post(
        QLatin1String(UserFolderNotification::ShouldAddUserFolder), this,
        {{QLatin1String(UserFolderNotification::UserFolderPath), txfSelectedUserFolder->text()}});
}

void QVHUserFolderSettingWndCtl::cancelAddUserFolder() {
    closeOnAttachedWindow();
}

} // namespace qv::dazu
