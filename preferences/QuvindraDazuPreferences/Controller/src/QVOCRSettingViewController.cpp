/*
 * Builds the recognition page: a language list each for documents, cards and receipts, plus the
 * receipt currency and the tax rows. updateOCRPopButton must run to fill the language lists; until
 * then they stay disabled. updateOnMain copies the stored languages and currency into members, and
 * the lists are selected from those. A choice by the user goes the other way, as a dispatched
 * change that leaves the members alone until the new state arrives.
 */
#include "qv/preferences/controller/QVOCRSettingViewController.h"

#include "PreferenceWindowParts.h"

#include "qv/preferences/controller/QVMultiTaxViewController.h"

#include "qv/preferences/state/PreferenceChoices.h"
#include "qv/preferences/state/PreferencesMainActionCreator.h"
#include "qv/preferences/state/PreferencesTypes.h"
#include "qv/preferences/window/PreferencesAppState.h"
#include "qv/preferences/window/PreferencesViewUtilities.h"
#include "qv/profiles/ComSetting.h"
#include "qv/profiles/FileCodes.h"
#include "qv/profiles/OCRLanguages.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/detail/DetailLanguages.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "qv/appkit/Appearance.h"
#include "qv/strings/LocalizedString.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace qv::preferences {

using qv::profiles::QVComSetting;
using qv::profiles::QVCurrencyType;
using qv::profiles::UIInfo;
using qv::strings::localizedString;

namespace {

// Tag of the entry that extends a language list instead of naming a language. It is compared with
// tags, so it does not clash with the -1 that indexOfTag returns for a missing position.
constexpr qint64 kOtherLanguages = -1;

// Gives no value for a slice that is not a map, which updateOnMain treats as nothing new to copy.
std::optional<QVComSetting> commonIn(const QVariant& slice) {
    if (slice.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return qv::profiles::comSettingFrom(slice.toMap().value(QLatin1String(PREFERENCESINFO_KEY_COMMON)));
}

// Entries without data, such as the separator before the custom currency, are skipped, so they
// cannot match whatever tag itemTag reports for them. The result is -1 if no entry fits, and as a
// current index that means no selection.
int indexOfTag(const QComboBox* button, qint64 tag) {
    for (int i = 0; i < button->count(); ++i)
        if (button->itemData(i).isValid() && qv::profiles::itemTag(button, i) == tag) return i;
    return -1;
}

QComboBox* popUp(const char* identifier, QWidget* parent) {
    auto* b = new QComboBox(parent);
    b->setObjectName(QString::fromLatin1(identifier));
    b->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    b->setMinimumWidth(220);
    return b;
}

} // namespace

// Works out where the receipt note goes from plain numbers, without touching a widget. Take a box
// 600 wide, a caption at 10 that is 100 wide and a pop-up at 120: available is 600 - 6 - 10 - 5 =
// 579 and the caption ends at 110.
QVOCRSettingViewController::NotePlacement
QVOCRSettingViewController::receiptNotePlacement(int noteWidth, int boxWidth, int captionX, int captionWidth,
                                                 int popUpX) {
    const int available = boxWidth - 6 - captionX - 5;
    const int captionRight = captionX + captionWidth;
    // The note fits beside the caption and starts just right of the pop-up's left edge. In the
    // example a note of 300 is less than 579 - 110 = 469, so it goes to 120 + 5 = 125.
    if (noteWidth <= available && available - captionRight > noteWidth) return {popUpX + 5, false, noteWidth};
    // Too wide to stand beside the caption but not for the box: it is set against the right edge.
    // A note of 500 goes to 600 - 8 - 500 = 92.
    if (noteWidth <= available) return {boxWidth - 8 - noteWidth, true, noteWidth};
    // Wider than the space, like a note of 700: it starts at the caption and is held to the
    // available 579.
    return {captionX, false, available};
}

QVOCRSettingViewController::QVOCRSettingViewController(bool showAIControl, QWidget* parent)
    : QVProfileBaseViewController(parent) {
    setObjectName(QStringLiteral("ocrSettingView"));
    auto* page = new QVBoxLayout(this);
    txtSpecify = new QLabel(this);
    txtSpecify->setWordWrap(true);
    txtSpecify->setText(showAIControl
                            ? localizedString("IDS_SPECIFY_RECOGNITION_LANGUAGE") + QLatin1Char('\n') +
                                  localizedString("IDS_SPECIFY_RECOGNITION_LANGUAGE_AI")
                            : localizedString("IDS_SPECIFY_RECOGNITION_LANGUAGE"));
    page->addWidget(txtSpecify);

    // Builds one titled box with a caption and a list, and sets the caller's two members through
    // the references. Column 2 takes the spare width, so the list stays next to its caption.
    const auto languageBox = [&](const char* title, const char* caption, const char* identifier,
                                 QLabel*& label, QComboBox*& button) {
        auto* box = new QGroupBox(localizedString(title), this);
        auto* grid = new QGridLayout(box);
        label = new QLabel(localizedString(caption), box);
        button = popUp(identifier, box);
        grid->addWidget(label, 0, 0);
        grid->addWidget(button, 0, 1, Qt::AlignLeading);
        grid->setColumnStretch(2, 1);
        page->addWidget(box);
        return box;
    };
    boxDocument = languageBox("IDS_DOCTYPE_DOCUMENT_SIMPLE", "IDS_SETTING_OCR_LABEL", "QVPOCRPopBtnDocument",
                              txtDocumentEx, btnDocument);
    boxCard = languageBox("IDS_DOCTYPE_BUSINESSCARD_SIMPLE", "IDS_SETTING_OCR_LABEL", "QVPOCRPopBtnCard",
                          txtCardEx, btnCard);
    boxReceipt = languageBox("IDS_DOCTYPE_RECEIPT_SIMPLE", "IDS_SETTING_OCR_RECEIPT_LABEL",
                             "QVPOCRPopBtnReceipt", txtReceiptEx, btnReceipt);
    // The cast holds because languageBox gives each box a QGridLayout. The receipt box then gets
    // more rows below its language list.
    auto* grid = static_cast<QGridLayout*>(boxReceipt->layout());
    txtReceiptDesc = new QLabel(localizedString("IDS_DESC_INVOICESONLYEN"), boxReceipt);
    QFont small = txtReceiptDesc->font();
    small.setPointSize(11);
    txtReceiptDesc->setFont(small);
    txtReceiptDesc->setWordWrap(true);
    // Hidden until viewWillAppear decides whether the note applies.
    txtReceiptDesc->hide();
    txtReceiptDesc->setFixedHeight(28);
    // Spans all three columns, so layoutReceiptNote has to shift the text by margin and alignment
    // and not by moving the label.
    grid->addWidget(txtReceiptDesc, 1, 0, 1, 3);
    txtCurrencyTitle = new QLabel(localizedString("IDS_SETTING_RECEIPTSETTING"), boxReceipt);
    QFont bold = txtCurrencyTitle->font();
    bold.setBold(true);
    txtCurrencyTitle->setFont(bold);
    txtCurrencyDes = new QLabel(localizedString("IDS_SETTING_RECEIPTSETTING_DES"), boxReceipt);
    txtCurrencyDes->setWordWrap(true);
    txtCurrencyEx = new QLabel(localizedString("IDS_SETTING_RECEIPTSETTING_DEFAULT"), boxReceipt);
    currencyPopBtn = popUp("QVPOCRPopBtnCurrency", boxReceipt);
    btnCustomize = new QPushButton(localizedString("IDS_SETTING_RECEIPTSETTING_CUSTOM"), boxReceipt);
    btnCustomize->setObjectName(QStringLiteral("QVPOCRBtnCustom"));
    btnCustomize->setMinimumWidth(129);
    grid->addWidget(txtCurrencyTitle, 2, 0, 1, 3);
    grid->addWidget(txtCurrencyDes, 3, 0, 1, 3);
    grid->addWidget(txtCurrencyEx, 4, 0);
    auto* currencyRow = new QHBoxLayout;
    currencyRow->addWidget(currencyPopBtn);
    currencyRow->addWidget(btnCustomize);
    currencyRow->addStretch();
    grid->addLayout(currencyRow, 4, 1, 1, 2);
    multiTaxVC = new QVMultiTaxViewController(boxReceipt);
    grid->addWidget(multiTaxVC, 5, 0, 1, 3);
    page->addStretch();

    // The captions take the width of the wider of the receipt and currency captions.
    const int w = std::max(txtReceiptEx->sizeHint().width(), txtCurrencyEx->sizeHint().width());
    // A caption wider than w keeps its own width so that it is not cut off. With w = 120, one that
    // needs 60 gets 120 and one that needs 140 gets 140.
    for (QLabel* l : {txtDocumentEx, txtCardEx, txtReceiptEx, txtCurrencyEx})
        l->setFixedWidth(std::max(w, l->sizeHint().width()));
    // The same minimum in each grid makes the lists of the three boxes start at the same place, as
    // long as no caption is wider than w.
    for (QGroupBox* box : {boxDocument, boxCard, boxReceipt})
        static_cast<QGridLayout*>(box->layout())->setColumnMinimumWidth(0, w);

    // Right to left: the captions keep their left alignment and the three boxes change sides.
    if (qv::appkit::isArabicOC()) {
        for (QLabel* l : {txtDocumentEx, txtCardEx, txtReceiptEx, txtCurrencyEx})
            l->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        for (QGroupBox* box : {boxDocument, boxCard, boxReceipt})
            box->setLayoutDirection(Qt::RightToLeft);
        // The tax view spans its box and keeps its own order.
        multiTaxVC->setLayoutDirection(Qt::LeftToRight);
    }

    // The activated signal comes from the user's choice, so selections made in code do not save
    // anything.
    for (QComboBox* b : {btnDocument, btnCard, btnReceipt})
        connect(b, qOverload<int>(&QComboBox::activated), this, [this, b] { changeOCRSelectItem(b); });
    connect(currencyPopBtn, qOverload<int>(&QComboBox::activated), this,
            &QVOCRSettingViewController::selectedCurrency);
    connect(btnCustomize, &QPushButton::clicked, this, &QVOCRSettingViewController::showCustomCurrency);
    // Both run once on the initial member values. The language list is still empty here, so the
    // language pop-ups begin disabled.
    reloadCurrency();
    updatePopSelectItem();
}

// The title and the note are settled before the base class handles the event, and again each time
// the page is shown.
void QVOCRSettingViewController::showEvent(QShowEvent* event) {
    viewWillAppear();
    QVProfileBaseViewController::showEvent(event);
}

// The note's place depends on the box width, so it is worked out again after each resize.
void QVOCRSettingViewController::resizeEvent(QResizeEvent* event) {
    QVProfileBaseViewController::resizeEvent(event);
    layoutReceiptNote();
}

// Turns the placement into a margin and an alignment for the label. With the caption at 10 and the
// note at 125 the left margin becomes 115. A right-aligned note needs no margin, and a note that
// is too wide starts at the caption and wraps.
void QVOCRSettingViewController::layoutReceiptNote() {
    const int noteWidth = txtReceiptDesc->fontMetrics().horizontalAdvance(txtReceiptDesc->text());
    const int captionX = txtReceiptEx->x();
    const NotePlacement p = receiptNotePlacement(noteWidth, boxReceipt->width(), captionX,
                                                 txtReceiptEx->width(), btnReceipt->x());
    txtReceiptDesc->setContentsMargins(p.rightAligned ? 0 : std::max(0, p.x - captionX), 0, 0, 0);
    txtReceiptDesc->setAlignment((p.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
}

// The check is made at each showing, so the title and the note follow its present answer.
void QVOCRSettingViewController::viewWillAppear() {
    const bool ae = isCondorEZRAdd();
    boxReceipt->setTitle(localizedString(ae ? "IDS_DOCTYPERECEIPTAE_SIMPLE" : "IDS_DOCTYPE_RECEIPT_SIMPLE"));
    txtReceiptDesc->setVisible(ae);
    layoutReceiptNote();
}

// Rebuilds the three language lists and then selects the stored languages again, since refilling a
// list does not keep the selection by tag.
void QVOCRSettingViewController::updateOCRPopButton() {
    const auto& methods = qv::profiles::NSProfileMethods::shared();
    // Reading the languages loads the module; without it the list stays empty.
    UIinfoOflagOcrListAll = methods.getUIInfoOfAllOCRLanguages();
    // This check has to come after the languages are read, because that reading is what loads the
    // module.
    if (!qv::profiles::isOCRHandleLoaded()) UIinfoOflagOcrListAll.clear();
    // The numbers are the document types by which the full list is narrowed for each pop-up.
    const std::pair<QComboBox*, qint64> lists[] = {{btnDocument, 1}, {btnCard, 2}, {btnReceipt, 3}};
    for (const auto& [button, docType] : lists) {
        const QSignalBlocker quiet(button);
        qv::profiles::addItemsByLanguageContent(
            button,
            QVariant::fromValue(methods.setUIInfoOfLagOcrListByDocType(docType, UIinfoOflagOcrListAll)),
            true);
    }
    updatePopSelectItem();
}

// Selects the three stored languages by tag. Without languages or the module, the lists are
// disabled and their selection is left alone. A stored language that a list does not contain shows
// as no selection, not as some other language.
void QVOCRSettingViewController::updatePopSelectItem() {
    const bool on = !UIinfoOflagOcrListAll.isEmpty() && qv::profiles::isOCRHandleLoaded();
    const std::pair<QComboBox*, qint64> selections[] = {
        {btnDocument, iDocumentIndex}, {btnCard, iCardIndex}, {btnReceipt, iReceiptIndex}};
    for (const auto& [button, tag] : selections) {
        button->setEnabled(on);
        if (!on) continue;
        const QSignalBlocker quiet(button);
        button->setCurrentIndex(indexOfTag(button, tag));
    }
}

// The entry for other languages is no language itself: picking it adds the further entries and
// puts the stored selection back, so nothing is saved until a real language is picked.
void QVOCRSettingViewController::changeOCRSelectItem(QComboBox* sender) {
    if (sender->currentIndex() >= 0 &&
        qv::profiles::itemTag(sender, sender->currentIndex()) == kOtherLanguages) {
        qv::profiles::addDetailOtherLanguages(sender);
        updatePopSelectItem();
        return;
    }
    saveOcrChange(sender);
}

// The three languages are saved as one value, so it starts from the stored ones and only the
// changed list's language is replaced. With 1, 2 and 3 stored, picking tag 5 for cards sends 1, 5
// and 3. The members themselves change later, in updateOnMain.
void QVOCRSettingViewController::saveOcrChange(QComboBox* ocrPopBtn) {
    if (ocrPopBtn->currentIndex() < 0) return;
    qv::profiles::QVOCRLang lang;
    lang.Document = iDocumentIndex;
    lang.Card = iCardIndex;
    lang.Receipt = iReceiptIndex;
    const qint64 tag = qv::profiles::itemTag(ocrPopBtn, ocrPopBtn->currentIndex());
    if (ocrPopBtn == btnDocument)
        lang.Document = tag;
    else if (ocrPopBtn == btnCard)
        lang.Card = tag;
    else if (ocrPopBtn == btnReceipt)
        lang.Receipt = tag;
    else
        return;
    dispatchPreferenceAction(PreferencesMainActionCreator::changeCommonData(QStringLiteral("OCRLang"),
                                                                            QVariant::fromValue(lang), 0),
                             "saveOcrChange(ocrPopBtn:)");
}

void QVOCRSettingViewController::selectedCurrency() {
    const int index = currencyPopBtn->currentIndex();
    if (index < 0) return;
    const qint64 tag = qv::profiles::itemTag(currencyPopBtn, index);
    // Keeps the cast to the currency type below within its range; an entry with a tag outside it
    // is ignored.
    if (tag < 0 || tag > qint64(QVCurrencyType::Currency_CUSTOM)) return;
    qv::profiles::QVReceiptSetting setting;
    // The receipt setting is replaced as a whole, so the custom currency goes along; otherwise
    // picking a listed currency would drop it.
    setting.CustomCurrency = strCustomCurrency;
    // A currency without a code gives a null pointer, which is saved as an empty string.
    const char* code = qv::profiles::simpleTitle(QVCurrencyType(tag));
    setting.DefaultCurrency = code ? QString::fromLatin1(code) : QString();
    dispatchPreferenceAction(PreferencesMainActionCreator::changeCommonData(QStringLiteral("ReceiptSetting"),
                                                                            QVariant::fromValue(setting), 0),
                             "selectedCurrency(_:)");
}

// Only asks for the window to be opened. A currency defined there shows up here once it reaches
// the state and updateOnMain runs.
void QVOCRSettingViewController::showCustomCurrency() {
    PreWndActionParam request;
    request.windowID = PreferenceState::customCurrencyWindow;
    request.beforeWindowID = PreferenceState::preferenceWindow;
    request.action = PreWndAction::open;
    request.modal = true;
    dispatchPreferenceAction(PreferencesMainActionCreator::windowAction(request), "showCustomCurrency(_:)");
}

// Rebuilds the whole list, as the custom entry may have come, gone or changed its text. The
// signals are held so that the refill is not taken for a choice.
void QVOCRSettingViewController::reloadCurrency() {
    const QSignalBlocker quiet(currencyPopBtn);
    // The listed currencies: those with a title, automatic is none of them.
    QList<UIInfo> listed;
    for (const UIInfo& info : getCurrencyList())
        if (info.title && !info.title->isEmpty()) listed << info;
    qv::profiles::addItemsByContent(currencyPopBtn, QVariant::fromValue(listed));
    // The custom currency comes last, behind a separator, and only if one is defined. Its tag is
    // the highest that selectedCurrency accepts.
    if (!strCustomCurrency.isEmpty()) {
        currencyPopBtn->insertSeparator(currencyPopBtn->count());
        currencyPopBtn->addItem(strCustomCurrency,
                                QVariant::fromValue(qint64(QVCurrencyType::Currency_CUSTOM)));
    }
    // Must follow the refill, as it looks the stored currency up among the new entries. If its tag
    // is not there, nothing is selected.
    currencyPopBtn->setCurrentIndex(indexOfTag(currencyPopBtn, getTag(defaultCurrency)));
}

std::pair<QVariant, QVariant> QVOCRSettingViewController::pickState(const QVariant& oldState,
                                                                    const QVariant& newState) {
    return preferenceCommonSlices(oldState, newState);
}

void QVOCRSettingViewController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    if (const auto now = commonIn(newValue)) {
        const auto before = commonIn(oldValue);
        // The common setting holds more than this page shows, so a change elsewhere in it, such as
        // a tax name, ends here without rebuilding the lists.
        if (before && before->OCRLang == now->OCRLang && before->ReceiptSetting == now->ReceiptSetting)
            return;
        iDocumentIndex = now->OCRLang.Document;
        iCardIndex = now->OCRLang.Card;
        iReceiptIndex = now->OCRLang.Receipt;
        defaultCurrency = now->ReceiptSetting.DefaultCurrency;
        strCustomCurrency = now->ReceiptSetting.CustomCurrency;
    }
    // Also reached when the new state has no common setting; the pop-ups are then set again from
    // the values already held.
    updatePopSelectItem();
    reloadCurrency();
}

} // namespace qv::preferences
