#pragma once

// The licence agreement pages before the download: one page per chosen package with an agreement,
// in list order. A text agreement is shown in the text window, a web agreement (its page built from
// the country information) in the web window; both share the paging, the accept or decline choice,
// the administrator authorisation on the last page and the hand-over to the privacy-policy step or
// the download.

#include "RKXRecords.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextBrowser;

class RKXConsentWndController : public QWidget {
    Q_OBJECT
public:
    explicit RKXConsentWndController(QWidget* parent = nullptr);

    // The whole list; the pages are its chosen items with a licence or an agreement key.
    void setUpdateDetail(const RKXUpdateList& items);
    void setUpdateIndex(int index) { _numIndex = index; }
    int updateIndex() const { return _numIndex; }
    // The downloaded agreement of the current page.
    void setlocalLicensePath(const QString& path);
    void set_bCountryCodeSupportCould(bool value) { _bCountryCodeSupportCould = value; }
    bool countryCodeSupportCould() const { return _bCountryCodeSupportCould; }
    const RKXUpdateList& needUpdate() const { return _arrNeedUpdate; }

    void initBlankView();
    // False (after the alert and "terminateApp") when the agreement cannot be shown.
    virtual bool initView();
    // The current page from its file when it was downloaded before, else its download is asked for.
    void showConsent();
    // Row 0 accepts, row 1 declines.
    void doAgree(int row);
    void doNext();
    void doBack();
    void doCancel();

    // The administrator authorisation the installation needs; true when given.
    std::function<bool()> showAuthorization;
    bool authorizationGiven() const { return _authorizationGiven; }

    // What the page shows (for the program's own checks and tests).
    QString contentsText() const;
    bool isNextEnabled() const;
    bool isBackEnabled() const;
    bool isCancelEnabled() const;
    bool isAgreeEnabled() const;
    int selectedRow() const;

    // The plain text of an RTF document (groups of fonts, colours, styles, pictures and document
    // information left out); used for text agreements delivered as rich text.
    static QString plainTextOfRtf(const QByteArray& rtf);

    // A dark appearance: the window's background darker than its text.
    bool isDarkAppearance() const;

protected:
    void closeEvent(QCloseEvent* event) override; // the close box asks, as Cancel does
    // An appearance change recolours a shown page (a blank page waits for its preparation).
    void changeEvent(QEvent* event) override;
    // In a dark appearance a text agreement is shown in the label colour whatever colours it sets.
    virtual void updateViewByAppearanceDetail();
    // The download request's name of this window: "downloadConsent" or "downloadConsentHtml".
    virtual const char* downloadNotification() const { return "downloadConsent"; }
    virtual const char* className() const { return "RKXConsentWndController"; }
    // Loads the file into the view; false when it cannot be read.
    virtual bool readDocument(const QString& path);
    bool failView(const char* message);
    void preparePage();
    std::shared_ptr<RKXUpdateDetail> currentItem() const;
    bool onlyTheUpdater() const;
    void handOverDownload();
    QVariantMap pageRequest(int index) const;

    QLabel* _txtTitle;
    QLabel* _txtExplain;
    QTextBrowser* _tvContents;
    QRadioButton* _agree;
    QRadioButton* _decline;
    QButtonGroup* _mtxAgree;
    QPushButton* _btnNext;
    QPushButton* _btnBack;
    QPushButton* _btnCancel;
    QPushButton* _btnPrint;
    RKXUpdateList _arrUpdateDetail, _arrNeedUpdate;
    int _numIndex = 0;
    bool _bCountryCodeSupportCould = false;
    bool _authorizationGiven = false;
};

// The web agreement window: the agreement page downloaded from the licence-document service, shown
// without fetching anything it refers to. Escape asks whether to stop, as Cancel does.
class RKXConsentHtmlWndController : public RKXConsentWndController {
    Q_OBJECT
public:
    explicit RKXConsentHtmlWndController(QWidget* parent = nullptr);
    bool initView() override;

protected:
    void updateViewByAppearanceDetail() override {} // the page keeps its own colours
    const char* downloadNotification() const override { return "downloadConsentHtml"; }
    const char* className() const override { return "RKXConsentHtmlWndController"; }
    bool readDocument(const QString& path) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool _isLoadSuc = true, _bFinished = false;
};
