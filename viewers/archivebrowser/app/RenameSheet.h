#pragma once

// The sheet in which the user types a new name for a result file. The field shows the name as the
// user sees file names (with "/" where the file system keeps ":") and refuses any edit that would
// make the name too long for its extension, a paste as a whole.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace qv::archivebrowser {

class OVRenameResultFileNameWindowController : public QDialog {
    Q_OBJECT
public:
    explicit OVRenameResultFileNameWindowController(QWidget* parent);

    // Takes the name and, when it has one, the extension of `fileName`; an earlier extension stays
    // when the name has none.
    void setDefaultResultFileName(const QString& fileName);
    // Shows the sheet with the current name on its window and returns when OK, Cancel or Not Save
    // ended it.
    void beginSheetModal();
    void updateNotSaveBtn(bool hide);

    bool isUserClickedOK() const { return userClickedOK_; }
    bool isNotSaveClicked() const { return notSaveClicked_; }
    // The typed name in the file system's form (the field's "/" read as ":"), without extension.
    QString strFileName() const { return fileName_; }
    QString strFileExtension() const { return fileExtension_; }
    QLineEdit* field() const { return field_; }
    QPushButton* okButton() const { return ok_; }

private:
    void updateOKButton();
    QString fileName_;
    QString fileExtension_;
    bool userClickedOK_ = false;
    bool notSaveClicked_ = false;
    QLineEdit* field_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* notSave_ = nullptr;
};

} // namespace qv::archivebrowser
