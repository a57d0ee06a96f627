#pragma once

// The readme page of new software: the downloaded readme of the chosen install item, before the
// agreements and the download. Next goes on, Back returns to the list, Cancel asks whether to stop.

#include "RKXRecords.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTextBrowser;

class RKXReadmeWndController : public QWidget {
    Q_OBJECT
public:
    explicit RKXReadmeWndController(QWidget* parent = nullptr);
    // The readme item of a list: walking from the end, the first chosen item with a readme before the
    // first item of the update document; null when there is none.
    static std::shared_ptr<RKXUpdateDetail> readmeItemOf(const RKXUpdateList& items);
    void setUpdateDetail(const RKXUpdateList& items);
    void setlocalReadmePath(const QString& path);
    void initBlankView();
    // False (after the alert and "terminateApp") when the readme cannot be read.
    bool initView();
    void doNext();
    void doBack();
    void doCancel();
    QString contentsText() const;
    bool buttonsEnabled() const;
    // The administrator authorisation the download needs (the list's rule); true when given.
    std::function<bool()> showAuthorization;

protected:
    void closeEvent(QCloseEvent* event) override; // the close box asks, as Cancel does

private:
    QLabel* _txtTitle;
    QLabel* _txtExplain;
    QTextBrowser* _tvContents;
    QPushButton* _btnNext;
    QPushButton* _btnBack;
    QPushButton* _btnCancel;
    RKXUpdateList _arrUpdateDetail;
    std::shared_ptr<RKXUpdateDetail> _readmeUpdateDetail;
    bool closing_ = false;
};
