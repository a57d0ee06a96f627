#pragma once

// The privacy-policy page after the last licence agreement, when the home application is chosen and
// the user's country has the cloud service: the policy opens in the browser, a check box
// acknowledges it, Next goes on to the download, Back returns to the last agreement page.

#include "RKXRecords.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QLabel;

class RKXPrivacyPolicyWndController : public QWidget {
    Q_OBJECT
public:
    explicit RKXPrivacyPolicyWndController(QWidget* parent = nullptr);
    void set_uPrvacyInfoURL(const QUrl& url) { _uPrvacyInfoURL = url; }
    void set_numIndex(int index) { _numIndex = index; }
    void set_arrNeedUpdate(const RKXUpdateList& items) { _arrNeedUpdate = items; }
    void set_arrUpdateDetail(const RKXUpdateList& items) { _arrUpdateDetail = items; }

    void initView();
    void doAgree(bool on);
    void doShowPrvacyInfo();
    void doNext();
    void doBack();
    void doCancel();

    // The administrator authorisation the installation needs; true when given.
    std::function<bool()> showAuthorization;
    bool authorizationGiven() const { return _authorizationGiven; }
    // Opens the policy in the user's browser; true when it opened.
    std::function<bool(const QUrl&)> openUrl;

    bool isNextEnabled() const;
    bool isAgreeChecked() const;
    bool hasShownPrivacyInfo() const { return _bHasShowPrvacyInfo; }

protected:
    void closeEvent(QCloseEvent* event) override; // the close box asks, as Cancel does

private:
    QLabel* _txtTitle;
    QLabel* _txtExplain;
    QCheckBox* _btnAgree;
    QPushButton* _btnPrvacy;
    QPushButton* _btnNext;
    QPushButton* _btnBack;
    QPushButton* _btnCancel;
    QUrl _uPrvacyInfoURL;
    int _numIndex = 0;
    RKXUpdateList _arrNeedUpdate, _arrUpdateDetail;
    bool _bHasShowPrvacyInfo = false;
    bool _authorizationGiven = false;
};
