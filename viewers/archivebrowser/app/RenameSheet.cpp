/*
 * Builds the modal sheet that asks for a result file's name and remembers how the user left it.
 * setDefaultResultFileName comes first, as it supplies the name and the length limit;
 * beginSheetModal then fills the field and blocks until a button or Escape ends the dialog. The
 * caller reads the outcome from the two flags and the name, which stay until the next showing.
 */
#include "RenameSheet.h"

#include "qv/archivebrowser/OVResultNames.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace qv::archivebrowser {

namespace {

// Refuses an edit that would make the text longer than the limit, instead of cutting it.
class NameLengthValidator : public QValidator {
public:
    NameLengthValidator(int maxLength, QObject* parent) : QValidator(parent), maxLength_(maxLength) {}
    State validate(QString& input, int&) const override {
        // A limit of 0 or less switches the check off. An empty text is acceptable here, since
        // updateOKButton deals with it.
        return maxLength_ > 0 && input.size() > maxLength_ ? Invalid : Acceptable;
    }

private:
    int maxLength_;
};

} // namespace

OVRenameResultFileNameWindowController::OVRenameResultFileNameWindowController(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("renameSheet"));
    setWindowTitle(tr("Save As"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Enter a name for the result file."), this));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("resultFileName"));
    layout->addWidget(field_);
    auto* buttons = new QHBoxLayout;
    notSave_ = new QPushButton(tr("Don't Save"), this);
    notSave_->setObjectName(QStringLiteral("notSave"));
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    ok_ = new QPushButton(tr("OK"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setDefault(true);
    buttons->addWidget(notSave_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);
    connect(field_, &QLineEdit::textChanged, this, &OVRenameResultFileNameWindowController::updateOKButton);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The name is replaced only on OK, so the other ways out keep the earlier one. A typed
        // "a/b" is kept as "a:b".
        fileName_ = swapColonAndSlash(field_->text());
        userClickedOK_ = true;
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        userClickedOK_ = false;
        reject();
    });
    connect(notSave_, &QPushButton::clicked, this, [this] {
        userClickedOK_ = false;
        // Cancel and this button both reject the dialog; only this flag tells them apart.
        notSaveClicked_ = true;
        reject();
    });
}

void OVRenameResultFileNameWindowController::setDefaultResultFileName(const QString& fileName) {
    const QFileInfo info(fileName);
    // Only the last dot separates the extension: "scan.v2.jpg" gives "scan.v2" and "jpg". An empty
    // part leaves the earlier value in place.
    if (!info.completeBaseName().isEmpty()) fileName_ = info.completeBaseName();
    if (!info.suffix().isEmpty()) fileExtension_ = info.suffix();
    field_->setValidator(new NameLengthValidator(maxResultNameLength(fileName), field_));
}

void OVRenameResultFileNameWindowController::beginSheetModal() {
    // Escape rejects the dialog without running a button's handler, so flags left from an earlier
    // showing would be taken for this one's answer.
    userClickedOK_ = false;
    notSaveClicked_ = false;
    field_->setText(swapColonAndSlash(fileName_));
    // textChanged is not sent when the new text equals the old, so the button's state is set here
    // as well.
    updateOKButton();
    field_->setFocus();
    field_->selectAll();
    exec();
}

void OVRenameResultFileNameWindowController::updateNotSaveBtn(bool hide) {
    notSave_->setHidden(hide);
}

void OVRenameResultFileNameWindowController::updateOKButton() {
    ok_->setEnabled(!field_->text().isEmpty());
}

} // namespace qv::archivebrowser
