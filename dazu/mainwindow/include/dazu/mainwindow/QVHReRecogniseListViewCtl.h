#pragma once

// The accessory view of the re-recognition alert: the OCR languages for the document type of the
// selection and, in the simple form, a searchable-PDF check box, or, in the OCR-options form, the
// choice of the OCR type (the application's own OCR with its embed-text box, AI text OCR, one-click
// text OCR). The last choices are restored from the user defaults and stored when the caller asks.

#include "dazu/contentlist/QVHAIOcrChecks.h"
#include "dazu/mainwindow/QVHMetaViewCtl.h"
#include "qv/profiles/QVEnumBase.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QWidget;

namespace qv::dazu {

namespace ReRecogniseKey {
inline constexpr char SelReRecogniseOCRType[] = "SelReRecogniseOCRType";
inline constexpr char IsSelectedContentInPDF[] = "IsSelectedContentInPDF";
inline constexpr char bShowOcrView[] = "bShowOcrView";
} // namespace ReRecogniseKey

class QVHReRecogniseListViewCtl : public QObject {
    Q_OBJECT
public:
    using UIInfo = qv::profiles::UIInfo;
    // A language entry of this value is never offered.
    static constexpr qint64 kHiddenLanguage = 9999;

    // What the view takes from the OCR handler and the rules engine; tests give their own lists.
    struct Sources {
        // The OCR handler module is loaded (default: false, and every list is empty).
        std::function<bool()> ocrHandlerLoaded;
        // All OCR languages of the rules engine.
        std::function<QList<UIInfo>()> allOCRLanguages;
        // The languages of a rules-engine document type (1 document, 2 business card, 3 receipt).
        std::function<QList<UIInfo>(qint64 qvDocType, const QList<UIInfo>& all)> languagesByDocType;
        // The default language of a rules-engine document type.
        std::function<qint64(qint64 qvDocType)> defaultLanguage;
        // Receipts are receipts and invoices (default: getIsCondorEXRAdd()).
        std::function<bool()> isCondorEZRAdd;
        // Texts and images (default: the application's string table and images).
        std::function<QString(const QString&)> localized;
        std::function<QImage(const QString&)> imageNamed;
    };
    static Sources& sources();
    static void resetSources();

    static QVHReRecogniseListViewCtl& shared();
    QWidget* view() const { return view_; }

    // The AI languages of a document type: automatic (99; 1000 for receipts), none for photos.
    static QList<UIInfo> aiLanguageList(DocType docType);

    void updateReRecogniseListView(DocType docType, bool hideSearchablePDF, const QVariantMap& options);
    void updatePopSelectItem(qint64 languageCode);
    int getSelectedOCRType() const;
    void setOCRType(OCRType type);
    void saveOCRTypeValue();
    void radioChanged(int tag);
    void embedTextCheckboxChanged() {}

    // The tag of the selected language, none without a selection.
    std::optional<qint64> selectedLanguage() const;

    QLabel* _selOCRLangusge = nullptr;
    QComboBox* _btnOCRLangusgeListPopup = nullptr;
    QCheckBox* _checkSearchablePDF = nullptr;
    QWidget* _ocrOptionsContainerView = nullptr;
    QLabel* _aiDescriptionText = nullptr;
    QLabel* _ocrOptionsText = nullptr;
    QRadioButton* _radioNormalOCR = nullptr;
    QCheckBox* _checkEmbedTextInPDF = nullptr;
    QRadioButton* _radioAIOCR = nullptr;
    QLabel* _radioAIOCRText = nullptr;
    QRadioButton* _radioOneClickPDF = nullptr;
    QLabel* _radioOneClickPDFText = nullptr;
    QButtonGroup* radios = nullptr;

private:
    QVHReRecogniseListViewCtl();
    void loadView();
    void createOCROptionsControls();
    void addItemsByLanguageList(const QList<UIInfo>& list);
    void addItemsByLanguageListForAI(const QList<UIInfo>& list);
    void addItems(const QList<UIInfo>& list, bool separatorAfterFirst);
    void setOCRTypeFromUserDefaults();
    void fillNormalList(DocType docType);
    void updateRect();
    QList<UIInfo> allLanguages() const;
    QString text(const char* key) const;
    QString receiptMessage() const;

    QPointer<QWidget> view_;
    OCRType _previousOCRType = OCRType::normalOCR;
    DocType _docType = DocType::document;
};

} // namespace qv::dazu
