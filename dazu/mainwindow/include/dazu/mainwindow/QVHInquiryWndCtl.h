#pragma once

// The support inquiry sheet on the main window: the user picks a category, a classification, the
// scanner model and the country or region from the inquiry table of the current language, types a
// free description and chooses whether logs are collected. OK composes one text of these choices and
// hands it, with the log choice and the message type of the model, to the support-log collection.

#include "qv/appkit/Appearance.h"

#include <QDialog>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qv::dazu {

// The countries the inquiry names apart, in the order of the country/region pop-up; every other
// region is index 9.
namespace LocalCountryIndex {
enum class LocalCountry { JP, US, GB, DE, ES, IT, TW, KR, CN };
inline constexpr int kOtherRegionIndex = 9;
// The index for a two-letter code (9 for any other code).
int indexForCode(const QString& code);
// The code at an index; empty for 9 and above (and for negative indices).
QString codeForIndex(int index);
} // namespace LocalCountryIndex

// The description: the placeholder shows while bFirstEdit is set (nothing typed yet).
class troubleTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    // The longest description, in UTF-16 units.
    static constexpr int kMaxLength = 10000;
    explicit troubleTextView(QWidget* parent = nullptr);
    bool bFirstEdit = false;
    // Shows the placeholder again.
    void showPlaceholder(const QString& text);

signals:
    // Editing ended: the focus left the view.
    void editingEnded();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The sheet's window.
class QVHInquiryWindow : public QDialog {
    Q_OBJECT
public:
    explicit QVHInquiryWindow(QWidget* parent = nullptr);
    // Escape asks as Cancel does (the sheet does not close unasked).
    std::function<void()> onEscape;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class QVHInquiryWndCtl : public QObject, public qv::appkit::ThemeObserver {
    Q_OBJECT
public:
    // What the sheet takes from the application; tests replace parts of it.
    struct Hooks {
        // The user's preferred languages, first first (default: QLocale().uiLanguages()).
        std::function<QStringList()> preferredLanguages;
        // The system region's two-letter code, empty without one (default: QLocale().territory()).
        std::function<QString()> systemRegion;
        // The inquiry table (default: "Faultinquiry.plist" in the application's resources).
        std::function<QString()> plistPath;
        // The region sells the Auklet (default: true in every region).
        std::function<bool()> isAukletSupportRegion;
        // The scanner chosen in the home settings (default: getSelectDevice()).
        std::function<QString()> selectedDevice;
        // The main window the sheet goes on (default: the state layer's contentMainWindow()).
        std::function<QWidget*()> mainWindow;
        // The application's scan block while the sheet is up (default: a flag of this controller).
        std::function<bool()> isScanInvalid;
        std::function<void(bool)> setScanInvalid;
        // Reports the window state to the scan daemon (default: sendWndState2Manager).
        std::function<void(qint64)> sendWndState;
        // "OS:" of the composed text (default: QVHCommon::getSystemVersion()).
        std::function<QString()> systemVersion;
        // Hands the inquiry over (default: QVHCollectLog::collectInquiryData on the main window).
        std::function<void(bool isNeedLog, const QString& troubleDetial, int messageType)> collectInquiryData;
        // The text of a key (default: the application's string table).
        std::function<QString(const QString&)> localized;
    };
    static Hooks& hooks();
    static void resetHooks();

    // The models whose logs are collected as message type 0 and 1.
    static const QStringList& logWithOutWifiDevs();
    static const QStringList& logWithWifiDevs();
    static constexpr char strJPAukletModel[] = "Quvindra Auklet/Robin";
    static constexpr char kRobinModel[] = "Quvindra Robin";
    static constexpr char plistName[] = "Faultinquiry.plist";

    explicit QVHInquiryWndCtl(QObject* parent = nullptr);
    ~QVHInquiryWndCtl() override;

    // The sheet's window, loaded on first use (windowDidLoad runs then).
    QVHInquiryWindow* window();
    bool isWindowLoaded() const { return window_ != nullptr; }

    void initState();
    // Resets every control; true takes the country from the system region.
    void resetState(bool fromSystemRegion);
    // Shows the sheet on the main window (not while another sheet or modal window is up).
    void runModelForWindow();
    void okBtnAction();
    void cancelBtnAction();
    void endSheetWindow();

    QVariantMap getplistDetial() const;
    QString getLanguagesKey() const;
    int getLocalCountry();
    QString getLocalCountryCode() const { return localContryCode; }
    QStringList getCategoryDatas() const;
    QStringList getModelDatas() const;
    QStringList getInquiriesDatas() const;
    QStringList getClassificationDatas(int categoryIndex);

    void setCategorypopupMenuitem(const QStringList& data);
    void setClassificationPopUpMenuitem(const QStringList& data);
    void setmodelPopUpMenuitem(const QStringList& data);
    void setInquiriesPopUpMenuitem(const QStringList& data);

    // The pop-ups' actions, with the chosen index.
    void categorypopupChange(int index);
    void classificationPopUpChange(int index);
    void modelPopUpChange(int index);
    void InquiriesPopUpChange(int index);
    void changeCategoryItemShow(int selModelIndex);

    void doThemeChange() override;

    // The composed inquiry text of the current choices (what OK hands over).
    QString composedText() const;
    // The message type of a model title.
    static int messageTypeForModel(const QString& model);

    // The controls (tests and the screenshots read them).
    QLabel* explainText = nullptr;
    QLabel* categoryText = nullptr;
    QLabel* classificationText = nullptr;
    QLabel* modelText = nullptr;
    QLabel* inquiriesText = nullptr;
    QComboBox* categoryPopUpButton = nullptr;
    QComboBox* classificationPopUpButton = nullptr;
    QComboBox* modelPopUpButton = nullptr;
    QComboBox* inquiriesPopUpButton = nullptr;
    QLabel* explain2Text = nullptr;
    troubleTextView* troubledetails = nullptr;
    QCheckBox* isNeedLog = nullptr;
    QLabel* isNeedLogtext = nullptr;
    QLabel* logExplianText = nullptr;
    QPushButton* entrueButton = nullptr;
    QPushButton* cancelButton = nullptr;

    int categorySelectItemTag = 0;
    QString localContryCode;

private:
    void windowDidLoad();
    // The four lists from the table, each menu rebuilt.
    void reloadLists();
    void textDidChange();
    void textDidEndEditing();
    void applyBackground();
    void updateOkEnabled();
    void setToolTipOf(QComboBox* box);
    void rebuildTagged(QComboBox* box, const QStringList& data);
    void rebuildPlain(QComboBox* box, const QStringList& data);
    QStringList modelsWithAukletTitle() const;
    QStringList stringsOf(const char* key) const;
    QString text(const char* key) const;

    QPointer<QVHInquiryWindow> window_;
    QStringList _arCategorys;
    QStringList _arClassifications;
    QStringList _arModels;
    QStringList _arinquiries;
    QVariantMap _infoDic;
    bool cutting_ = false;
};

} // namespace qv::dazu
