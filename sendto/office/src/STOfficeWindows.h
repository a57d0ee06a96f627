#pragma once

// The windows of the office-document programs: the progress window with its cancel question, the
// error-result window that lists the files that could not be converted, the view of the same-name
// question of the output-name dialog, and the password sheet of an encrypted PDF.

#include "OfficeBuild.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVariantList>
#include <QWidget>

#include <atomic>
#include <functional>

class QCheckBox;

namespace qv::office {

class STOProgressIndicator;

class STOfficeWindowController : public QWidget {
public:
    STOfficeWindowController();

    // On the conversion thread: the page display is scheduled on the main thread; the answer is the
    // cancel mode (0 running, 1 the cancel question is open, 2 cancelled).
    int updateProgress(int currentPage, int totalPage);
    void updateProgressForFile(int fileNumber, int totalFileNum);
    void cancelAction();
    // The folder the cancel question names for the scans kept before conversion.
    static QString getBackupPath();

    int cancelMode() const { return cancelMode_.load(); }
    bool windowWillCloseFlag() const { return windowWillCloseFlag_.load(); }
    void setWindowWillCloseFlag(bool v) { windowWillCloseFlag_ = v; }
    bool changFileDeleteFlag() const { return changFileDeleteFlag_.load(); }
    bool bClickYes() const { return bClickYes_.load(); }
    int launchMode = 0;
    bool bAI = false;
    // Closes the window for good (the close button only asks the cancel question).
    void closeForGood();

    QLabel* labelFileConvert = nullptr;
    QLabel* labelPageRecognize = nullptr;
    STOProgressIndicator* progressIndicator = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString numbers(const char* key, int a, int b) const;
    std::atomic<int> cancelMode_{0};
    std::atomic<bool> windowWillCloseFlag_{false};
    std::atomic<bool> changFileDeleteFlag_{false};
    std::atomic<bool> bClickYes_{false};
    bool closing_ = false;
};

class STOfficeErrorResultController : public QWidget {
public:
    STOfficeErrorResultController();
    void setArrData(const QVariantList& errors);
    const QVariantList& arrData() const { return arrData_; }
    bool bAllfaild = false;
    int launchMode = 0;
    QVariantMap finalResult;
    void okAction();
    // The error text of a row; empty when the row has none.
    QString getErrorStringValue(int row) const;
    // Closes the window for good (after the engine's answer).
    void closeForGood();

    QTableWidget* tvErrorResult = nullptr;
    QPushButton* btnOK = nullptr;
    QLabel* labelProcessComplete = nullptr;
    QLabel* labelErrorDetail = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QVariantList arrData_;
    bool closing_ = false;
    bool reported_ = false;
};

// The text shown inside the same-name question: the names of the documents that will be replaced.
class STOfficeRenameAlertController : public QWidget {
public:
    static STOfficeRenameAlertController& shareManager();
    void updateRect(const QString& text);
    QLabel* filePath = nullptr;

private:
    STOfficeRenameAlertController();
};

// The sheet that asks for the password of an encrypted PDF. Its answer is the wrapper's password
// answer: {"ActionType": 1, "Password", "ErrorCode" (0, 11 or 13), "PDFPageCount" when the check
// reached it}, {"ActionType": 2} for Cancel or {"ActionType": 3} for Skip. The typed password lives
// only in the field and the answer, and the field is emptied when the sheet ends.
class STOfficePasswordController : public QDialog {
public:
    STOfficePasswordController();
    // Shows the sheet over `parent` for the PDF at `path`; `done` receives the answer when it ends.
    void beginSheetWindow(QWidget* parent, const QString& path, std::function<void(const QVariantMap&)> done);
    void windowRefresh();
    void okAction();
    void cancelAction();
    void skipAction();
    void releaseMemory();
    const QVariantMap& dictPassword() const { return dictPassword_; }

    QLabel* labelPwdDesc = nullptr;
    QLabel* labelPwdInput = nullptr;
    QLabel* labelPwdInvalid = nullptr;
    QLineEdit* txtPwdInput = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSkip = nullptr;

protected:
    void reject() override { cancelAction(); }

private:
    void endSheet();
    QString filePath_;
    QVariantMap dictPassword_;
    std::function<void(const QVariantMap&)> done_;
};

// The same-name list text of the existing paths: a line each for the first five, then "…" once.
QString sameNameListText(const QStringList& existingPaths);

} // namespace qv::office
