#pragma once

// The update notices before an update: one page per chosen update that has notices, Next through
// them and Cancel back to the list. Runs modally; the list's Update waits for it.

#include "RKXRecords.h"

#include <QDialog>

class QPushButton;
class QTextBrowser;

class RKXUpdateNotificationWndController : public QDialog {
    Q_OBJECT
public:
    explicit RKXUpdateNotificationWndController(QWidget* parent = nullptr);
    void setUpdateDetail(const RKXUpdateList& items);
    void initView();
    // Shows the first page and returns when the last page was passed or the window cancelled.
    void showModal();
    void doNext();
    void doCancel();
    int pageCount() const { return int(_arrNeedUpdate.size()); }
    int pageIndex() const { return _numIndex; }
    QString pageText() const;

protected:
    void closeEvent(QCloseEvent* event) override; // the close box cancels
    void reject() override;                       // Escape cancels

private:
    QTextBrowser* _tvContents;
    QPushButton* _btnNext;
    QPushButton* _btnCancel;
    RKXUpdateList _arrUpdateDetail, _arrNeedUpdate;
    int _numIndex = 0;
};
