#pragma once

// The controller of one mail send: the file list with its display names, the size question, the
// hand-off, the questions asked when a send does not happen, and the close with its reports to the
// registration engine and the quick menu. With the preview setting on it also runs the mail window.

#include "STMPageEdits.h"
#include "sendto/mail/STMPlistInfo.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QScrollArea;

namespace qv::preview {
class STOMainView;
class STOThumbView;
class STOZoomSlider;
} // namespace qv::preview
class QTableWidget;

namespace qv::sendto::mail {

class STMMainController {
public:
    STMMainController(const QStringList& files, const QVariantMap& contentInfo);
    ~STMMainController();

    // Send without the window: 0, or kResultNoFiles after a failed send.
    uint32_t processMailAtchment();
    // The window (preview setting on); the send starts from its OK button.
    bool runWindow();
    void okMainWndAction();
    void cancel(std::optional<int> answer = {});
    bool windowShouldClose();

    // 1000 within the limit or Yes, 1001 No, 1002 Change; the size is that of `sized` (the list
    // with edited copies in place of their files) or of the files.
    int showAttachMentMessage(const QStringList& sized = {});
    int shouldCancelClose();
    void showDeleteFileMessage();
    void showDeleteFileMessageInLaunching();
    int checkFilesExist(const QStringList& paths);
    int checkFilesMessage();
    QStringList getDelFilePathList() const;
    void closeSTMWindow(int code);
    // The hand-off of `sources` (by default the files): 0 or a result code of STMMailRules.h.
    int32_t sendMail(const QStringList& sources = {});
    // The files are a library's stored documents: sent as copies (edits included), never deleted
    // or replaced, and no question about deleting them.
    bool storedDocuments() const { return stored_; }

    // The list: display names (with extension) by row; a row edit with its check.
    const QStringList& displayNames() const { return names_; }
    const QStringList& files() const { return files_; }
    bool renameRow(int row, const QString& text);
    void applyHistoryName(int row, const QString& name);
    void saveHistoryMenu();

    // Serial naming: every file gets `baseName` with its number in `digitIndex` + 1 digits. 0 when
    // the names were given, else the name code (nothing changed).
    uint32_t applySerialNaming(const QString& baseName, int digitIndex);
    bool serialNamingInForce() const { return serialized_; }
    // The serial-naming window, modal over the mail window; its OK applies the naming.
    void runSerialNamingWindow();
    QDialog* serialWindow() const { return serialWindow_; }

    // Page edits (every file a JPEG, one page each): turns and removals of the selected row.
    bool allFilesJpeg() const { return allJpeg_; }
    void rotateAction(int row, int degrees);
    void imageDelete(int row);
    STMPageEdits& edits() { return edits_; }
    STMPlistInfo& settings() { return *settings_; }
    STMPlistInfo& history() { return history_; }

    // Test hooks: the clock of the copy folder's stamp and what ends the process.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    std::function<void(int)> quitApplication;
    // Opens the settings window modally; 0 on success (the Change answer of the size question).
    std::function<int()> openSettingBundle;

    QDialog* window() const { return window_; }
    // File mode (not every file a JPEG): the page view of the selected file, its page moves and the
    // page number shown.
    qv::preview::STOMainView* fileView() const { return fileView_; }
    // JPEG mode (every file a JPEG): all files as the pages of one view.
    qv::preview::STOMainView* jpegView() const { return jpegView_; }
    qv::preview::STOThumbView* pageStrip() const { return strip_; }
    void movePage(int step);
    QString pageNumberText() const;

private:
    void deleteFiles(const QStringList& paths);
    void reportSendError(int32_t code);
    void buildWindow();
    void reloadTable();
    QString firstFolder() const;
    void updatePreview();
    bool checkFileAccess(int row);
    bool nameRefused(uint32_t code, bool serial);

    QStringList files_;
    QStringList originalFiles_;
    QStringList names_;
    QString fileType_;
    QVariantMap contentInfo_;
    std::unique_ptr<STMPlistInfo> settings_;
    STMPlistInfo history_;
    bool inWindow_ = false;
    bool stored_ = false;
    bool serialized_ = false;
    QString serialBase_;
    QStringList serialNames_;
    QPointer<QDialog> serialWindow_;
    bool closed_ = false;
    int ierr_ = 0;
    QPointer<QDialog> window_;
    QTableWidget* table_ = nullptr;
    QComboBox* historyPopup_ = nullptr;
    QCheckBox* previewBox_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    bool applyingHistory_ = false;
    bool allJpeg_ = false;
    bool firstDeletePage_ = true;
    STMPageEdits edits_;
    // JPEG mode: every file one page of the page view, the files and turns it shows.
    void showJpegPage(int row);
    qv::preview::STOMainView* shownView() const { return fileView_ ? fileView_ : jpegView_; }
    qv::preview::STOMainView* jpegView_ = nullptr;
    QStringList jpegFilesShown_;
    QVariantMap jpegTurnsShown_;
    // File mode: the page view, the row it shows and one edit record per file (its page information
    // while the file is unchanged on disk), and the folder of the edited copies of a send.
    void showFile(int row);
    void storeFileEdits(int row);
    void updatePageButtons();
    // The strip marks the shown page and the zoom slider follows the shown page's fit.
    void pageShown(bool stripAgain);
    QString saveFileEdits();
    qv::preview::STOMainView* fileView_ = nullptr;
    QScrollArea* fileScroll_ = nullptr;
    // The file's pages as thumbnails beside the page view, and the zoom of the page view.
    qv::preview::STOThumbView* strip_ = nullptr;
    QScrollArea* stripScroll_ = nullptr;
    qv::preview::STOZoomSlider* zoom_ = nullptr;
    QLabel* pageNumber_ = nullptr;
    QPushButton* previousPage_ = nullptr;
    QPushButton* nextPage_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    int shownRow_ = -1;
    QList<QVariantMap> fileEdits_;
    QString fileEditFolder_;
};

} // namespace qv::sendto::mail
