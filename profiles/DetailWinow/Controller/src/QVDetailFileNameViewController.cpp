/*
 * Shows and edits how files of one document type are named: automatically, by scan date or with
 * the user's own text, plus counter digits, date format and recognition language. Type 4 has its
 * own page of a stacked widget; the other types share the first page. An accepted state replaces
 * the display object and detail, refills the page, overrides what the profile does not support and
 * lays out both pages. Edits go into the shared detail, into an action for the store, or both.
 * Construction already reads the detail and the display object, so both must exist by then.
 */
#include "qv/profiles/detail/QVDetailFileNameViewController.h"

#include "qv/profiles/detail/DetailSheets.h"
#include "qv/profiles/detail/FileNameOptionWndController.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/Example.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/detail/DetailLanguages.h"
#include "qv/profiles/store/QVProfileCommon.h"

#include "QVLog/QVLog.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/UI/QVButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>

namespace qv::profiles {

namespace {
using qv::dazu::QVButtonStyle;
using qv::dazu::QVColorButton;
using T = DetailProfileActionTypes;

QString text(const char* key) {
    return localizedString(key);
}
QString titled(const char* key, const QString& title) {
    return qv::dazu::formatWithArguments(text(key), {title});
}
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}
// The fallback is static because a reference to it is returned; a local would be gone by the time
// the caller reads it. All missing controls share this one default model, which is const so that
// nobody can alter it.
const ControlModel& model(const ControlPtr& c) {
    static const ControlModel none;
    return c ? *c : none;
}
template <class W> W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
// yUp is the distance of the lower edge from the bottom of the page, and Qt wants the upper edge
// from the top, so top = viewHeight - yUp - height. For btnOption that is viewHeight - 390.
void at(QWidget* w, int x, int yUp, int width, int height, int viewHeight) {
    w->setGeometry(x, viewHeight - yUp - height, width, height);
}
// Covers the tab and the Unicode space separators, which include the full-width space U+3000 of
// Japanese text. Line breaks belong to other categories and do not match.
bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}
} // namespace

QVDetailFileNameViewController::QVDetailFileNameViewController(QWidget* parent)
    : QVProfileBaseViewController(parent), txtFileNameHead(text("IDS_TITLE_FILENAME_EXAMPLEHEAD")) {
    setObjectName(QStringLiteral("QVDetailFileNameViewController"));
    buildControls();
}

// Defined here, where FormatterValidator.h is included: the unique_ptr slots for the validators
// can delete their objects only where that type is complete.
QVDetailFileNameViewController::~QVDetailFileNameViewController() = default;

// Builds in a fixed order: widgets, starting frames, tags and texts, geometry, signals, and last
// the first layout and name limits. The geometry reads the starting frames, and the first layout
// needs the texts to measure them.
void QVDetailFileNameViewController::buildControls() {
    setFixedSize(kViewWidth, kViewHeight);
    tabFileNameTabView = new QStackedWidget(this);
    tabFileNameTabView->setGeometry(0, 0, kViewWidth, kViewHeight);
    page0 = new QWidget(tabFileNameTabView);
    page1 = new QWidget(tabFileNameTabView);
    // The order of adding fixes the page numbers that viewRefresh switches between: page0 becomes
    // index 0 and page1 index 1.
    for (QWidget* p : {page0, page1}) {
        p->setFixedSize(kViewWidth, kViewHeight);
        tabFileNameTabView->addWidget(p);
    }
    const int h = kViewHeight;
    labelFileNameRule = named<QLabel>(page0, "labelFileNameRule");
    labelFileNameRule->setWordWrap(true);
    radioFileNameAuto = named<QRadioButton>(page0, "radioFileNameAuto");
    labelDescription = named<QLabel>(page0, "labelDescription");
    chkUseScan = named<QCheckBox>(page0, "chkUseScan");
    radioFileNameUseScanDate = named<QRadioButton>(page0, "radioFileNameUseScanDate");
    radioFileNameCustomize = named<QRadioButton>(page0, "radioFileNameCustomize");
    labelFirstWordShow = named<QLabel>(page0, "labelFirstWordShow");
    txtCustomFileName = named<QLineEdit>(page0, "txtCustomFileName");
    chkFileIndexDigits = named<QCheckBox>(page0, "chkFileIndexDigits");
    popFileIndexDigitsBox = named<QComboBox>(page0, "popFileIndexDigits");
    labelDateFormat = named<QLabel>(page0, "labelDateFormat");
    popDateFormatBox = named<QComboBox>(page0, "popDateFormat");
    labelLanguageDocument = named<QLabel>(page0, "labelLanguageDocument");
    labelLanguageDocument->setWordWrap(true);
    popbtnDocumentLanguage = named<QComboBox>(page0, "popbtnDocumentLanguage");
    descInvoicesOnlyEn = named<QLabel>(page0, "descInvoicesOnlyEn");
    descInvoicesOnlyEn->setWordWrap(true);
    labelLanguageUseAI = named<QLabel>(page0, "labelLanguageUseAI");
    labelLanguageUseAI->setWordWrap(true);
    txtFileName = named<QLabel>(page0, "txtFileName");
    txtName = named<QLabel>(page0, "txtName");
    nextTxtName = named<QLabel>(page0, "nextTxtName");
    btnOption = named<QVColorButton>(page0, "btnOption");
    at(labelFileNameRule, 0, 365, 170, 25, h);
    at(radioFileNameAuto, 175, 370, 300, 20, h);
    at(labelDescription, 194, 340, 340, 20, h);
    at(chkUseScan, 194, 312, 300, 20, h);
    at(radioFileNameUseScanDate, 175, 280, 300, 20, h);
    at(radioFileNameCustomize, 175, 250, 300, 20, h);
    at(labelFirstWordShow, 194, 220, 60, 20, h);
    at(txtCustomFileName, 254, 220, 200, 22, h);
    at(chkFileIndexDigits, 194, 190, 120, 20, h);
    at(popFileIndexDigitsBox, 254, 190, 80, 25, h);
    at(labelDateFormat, 0, 160, 170, 25, h);
    at(popDateFormatBox, 175, 162, 240, 25, h);
    at(labelLanguageDocument, 0, 130, 170, 25, h);
    at(popbtnDocumentLanguage, 175, 132, 240, 25, h);
    at(descInvoicesOnlyEn, 185, 100, 360, 17, h);
    at(labelLanguageUseAI, 185, 80, 360, 17, h);
    at(txtFileName, 175, 50, 80, 17, h);
    at(txtName, 255, 50, 160, 17, h);
    at(nextTxtName, 255, 33, 160, 17, h);
    at(btnOption, 453, 365, 92, 25, h);

    labelFileNameRulePhoto = named<QLabel>(page1, "labelFileNameRulePhoto");
    labelFileNameRulePhoto->setWordWrap(true);
    radioPhotoScanDate = named<QRadioButton>(page1, "radioPhotoScanDate");
    radioPhotoCustomize = named<QRadioButton>(page1, "radioPhotoCustomize");
    labelFirstWordShowPhoto = named<QLabel>(page1, "labelFirstWordShowPhoto");
    txtCustomFileNamePhoto = named<QLineEdit>(page1, "txtCustomFileNamePhoto");
    chkFileIndexDigitsPhoto = named<QCheckBox>(page1, "chkFileIndexDigitsPhoto");
    popFileIndexDigitsPhoto = named<QComboBox>(page1, "popFileIndexDigitsPhoto");
    labelDateFormatPhoto = named<QLabel>(page1, "labelDateFormatPhoto");
    popDateFormatPhoto = named<QComboBox>(page1, "popDateFormatPhoto");
    txtFileNamePhoto = named<QLabel>(page1, "txtFileNamePhoto");
    txtNamePhoto = named<QLabel>(page1, "txtNamePhoto");
    nextTxtNamePhoto = named<QLabel>(page1, "nextTxtNamePhoto");
    at(labelFileNameRulePhoto, 0, 365, 170, 25, h);
    // The two naming cells of the photo page, as one block at (afterLabelX, 337).
    at(radioPhotoScanDate, 175, 362, 300, 20, h);
    at(radioPhotoCustomize, 175, 337, 300, 20, h);
    at(labelFirstWordShowPhoto, 194, 300, 60, 20, h);
    at(txtCustomFileNamePhoto, 254, 300, 200, 22, h);
    at(chkFileIndexDigitsPhoto, 194, 270, 120, 20, h);
    at(popFileIndexDigitsPhoto, 254, 270, 80, 25, h);
    at(labelDateFormatPhoto, 0, 230, 170, 25, h);
    at(popDateFormatPhoto, 175, 232, 240, 25, h);
    at(txtFileNamePhoto, 175, 190, 80, 17, h);
    at(txtNamePhoto, 255, 190, 160, 17, h);
    at(nextTxtNamePhoto, 255, 173, 160, 17, h);

    // The tags are the FileNamingMethod values: 0 automatic, 1 scan date, 2 custom. The photo page
    // has no button for 0. The handlers send these numbers on, so they have to match the model.
    radioFileNameAuto->setProperty("tag", 0);
    radioFileNameUseScanDate->setProperty("tag", 1);
    radioFileNameCustomize->setProperty("tag", 2);
    radioPhotoScanDate->setProperty("tag", 1);
    radioPhotoCustomize->setProperty("tag", 2);
    for (auto* r : {radioFileNameAuto, radioFileNameUseScanDate, radioFileNameCustomize, radioPhotoScanDate,
                    radioPhotoCustomize})
        r->setAutoExclusive(false); // the model decides which one is on

    chkUseScan->setText(text("IDS_TITLE_TYPFNUSEDATE"));
    labelDateFormat->setText(text("IDS_TITLE_TYPFNDATEFORMAT"));
    labelDateFormatPhoto->setText(text("IDS_TITLE_TYPFNDATEFORMAT"));
    radioFileNameUseScanDate->setText(text("IDS_TITLE_FILENAME_USESCANDATE"));
    radioPhotoScanDate->setText(text("IDS_TITLE_FILENAME_USESCANDATE"));
    radioFileNameCustomize->setText(text("IDS_TITLE_FILENAME_CUSTOMIZE"));
    radioPhotoCustomize->setText(text("IDS_TITLE_FILENAME_CUSTOMIZE"));
    descInvoicesOnlyEn->setText(text("IDS_DESC_INVOICESONLYEN"));
    btnOption->setText(text("IDS_TITLE_OPTION"));
    labelLanguageUseAI->setText(text("IDS_OMBRA_ReRecognise_AIUse_Msg"));
    btnOption->style = QVButtonStyle::customButton;
    btnOption->doThemeChange();
    const QString grey = QStringLiteral("color: rgb(102, 102, 102)");
    for (QLabel* l : {labelDescription, txtFileName, txtFileNamePhoto, txtName, txtNamePhoto, nextTxtName,
                      nextTxtNamePhoto, labelLanguageUseAI})
        l->setStyleSheet(grey);
    for (QLabel* l : {txtFileName, txtFileNamePhoto})
        l->setText(txtFileNameHead);

    // The helpers are created anew here because their pages did not exist when the controller's
    // members were initialised. adoptChildren follows once all widgets of both pages have their
    // frames.
    geometry0_ = PaneGeometry(page0);
    geometry1_ = PaneGeometry(page1);
    geometry0_.adoptChildren();
    geometry1_.adoptChildren();

    // clicked, activated and textEdited come from the user, not from code that sets a value. The
    // refresh can write texts and selections without setting off these handlers.
    for (auto* r : {radioFileNameAuto, radioFileNameUseScanDate, radioFileNameCustomize})
        connect(r, &QRadioButton::clicked, this, [this, r] { rbtnAction(r); });
    for (auto* r : {radioPhotoScanDate, radioPhotoCustomize})
        connect(r, &QRadioButton::clicked, this, [this, r] { matrixAction(r); });
    connect(chkUseScan, &QCheckBox::clicked, this, [this] { chkTypeUseDateAuto(); });
    for (auto* p : {popFileIndexDigitsBox, popFileIndexDigitsPhoto})
        connect(p, &QComboBox::activated, this, [this, p](int) { popFileIndexDigits(p); });
    for (auto* c : {chkFileIndexDigits, chkFileIndexDigitsPhoto})
        connect(c, &QCheckBox::clicked, this, [this, c] { chkFileNameDigits(c); });
    for (auto* p : {popDateFormatBox, popDateFormatPhoto})
        connect(p, &QComboBox::activated, this, [this, p](int) { popDateFormat(p); });
    connect(popbtnDocumentLanguage, &QComboBox::activated, this, [this](int) { popLanguageChange(); });
    connect(btnOption, &QAbstractButton::clicked, this, [this] { optionAction(); });
    for (auto* f : {txtCustomFileName, txtCustomFileNamePhoto})
        connect(f, &QLineEdit::textEdited, this, [this, f] { controlTextDidChange(f); });

    setControlPosition();
    // The first limit is a base of 250 for formats 7 to 9 or 251 for the rest, less the counter
    // digits. With format 8 and 4 digits that is 246, with format 1 and 4 digits 247. The -1
    // stands for the shown document type.
    const qint64 base =
        val(qvDisplayModeDetail->FileFormat) >= 7 && val(qvDisplayModeDetail->FileFormat) <= 9 ? 250 : 251;
    setFormatter(base - val(qvDisplayModeDetail->FileIndexDigits), -1);
}

std::pair<QVariant, QVariant> QVDetailFileNameViewController::pickState(const QVariant& oldState,
                                                                        const QVariant& newState) {
    const auto slice = [](const QVariant& tree) { return tree.toMap().value(kDetailWindowSlice); };
    return {slice(oldState), slice(newState)};
}

// Stores the state after the guards have passed, refreshes, and then sets the name limit. The
// limit comes after the members are replaced, since headLimit reads the profile and the detail
// from them.
void QVDetailFileNameViewController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    if (s.sheetWndID != 0 || !s.displayObject) return;
    const auto detail = findDetail(s.displayObject->DocDetails, QString::number(s.docType));
    // A state without the shown type's detail changes nothing.
    if (!detail) return;
    qvDisplayObject = s.displayObject;
    qvDisplayModeDetail = detail;
    viewRefresh();
    // A limit of 0 means that the state brings none, and the validators in place stay.
    if (s.fileNameLimit > 0) setFormatter(s.fileNameLimit, -1);
}

qint64 QVDetailFileNameViewController::kind() const {
    return qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject));
}
qint64 QVDetailFileNameViewController::docTypeValue() const {
    return val(qvDisplayModeDetail->DocType);
}

// Splits the single index of the date pop-up into a date format and a time flag. The 18 items form
// groups of six: three formats without time, then the same three with it. Index 10 gives 1 * 3 + 1
// = 4 as format and 3 % 2 = 1 as flag; index 17 gives 8 and 1. Values outside 0 to 17 give
// nothing.
std::optional<std::pair<qint64, qint64>> QVDetailFileNameViewController::dateFormatFromUI(qint64 v) {
    if (v < 0 || v > 17) return std::nullopt;
    return std::pair{(v / 6) * 3 + v % 3, (v / 3) % 2};
}

// Works out the length limits of the two name fields and which formatter counts them. Kind 4
// allows 40 on page 0, and a page1 of 0 means "leave that field alone". Profiles other than kind 0
// with NotRegisterToDazu at 1 get 64 on both pages.
QVDetailFileNameViewController::HeadLimit QVDetailFileNameViewController::headLimit(qint64 maxLength,
                                                                                    qint64 nDocType) const {
    const qint64 k = kind();
    if (k == 4) return {40, 0, false};
    if (k != 0 || val(qvDisplayObject->NotRegisterToDazu) != 1) return {64, 64, false};
    const auto d = nDocType == -1 ? qvDisplayModeDetail
                                  : findDetail(qvDisplayObject->DocDetails, QString::number(nDocType));
    const qint64 format = val(qvDisplayModeDetail->FileFormat);
    // The caller's maximum counts when the document type uses counter digits; otherwise, or when
    // its detail is not found, the fixed 246 or 247 applies. The clamp is needed because
    // setFormatter narrows the number to 16 bits, where -1 would turn into 65535.
    const qint64 limit = d && val(d->UseFileIndexDigits) == 1 ? std::clamp<qint64>(maxLength, 0, 65535)
                         : format >= 7 && format <= 9         ? 246
                                                              : 247;
    return {limit, limit, true};
}

// Replaces the validators of the name fields with ones for the new limits. The decomposed flag
// selects the full-width formatter; otherwise the plain one is used, with the same number for both
// of its lengths.
void QVDetailFileNameViewController::setFormatter(qint64 maxLength, qint64 nDocType) {
    const HeadLimit l = headLimit(maxLength, nDocType);
    const auto install = [&](QLineEdit* field, std::unique_ptr<FormatterValidator>& slot, qint64 n) {
        std::shared_ptr<const TextFormatterBase> f;
        if (l.decomposed)
            f = std::make_shared<QVTextFormatterForFullWidth>(
                QVTextFormatterForFullWidth::withMaxLength(quint16(n)));
        else
            f = std::make_shared<QVTextFormatter>(quint16(n), quint16(n), 0, false);
        // The old formatter goes first, so that it cannot take the new one off the field.
        slot.reset();
        field->setValidator(nullptr);
        slot = std::make_unique<FormatterValidator>(field, f);
    };
    install(txtCustomFileName, headFormatter0_, l.page0);
    // A network folder limits page 0 only; the photo field keeps its formatter.
    if (l.page1 > 0) install(txtCustomFileNamePhoto, headFormatter1_, l.page1);
}

// Copies the visible name field into the model without the blanks at either end. Blanks inside
// stay: a tab, a space, "My scan" and a space become "My scan". A field of blanks alone ends with
// b equal to e and stores an empty string. The field's own text is not changed.
void QVDetailFileNameViewController::setFileNameString() {
    if (!qvDisplayModeDetail->FileNameHead) return;
    const QString t = (docTypeValue() == 4 ? txtCustomFileNamePhoto : txtCustomFileName)->text();
    qsizetype b = 0, e = t.size();
    while (b < e && isSpaceOrTab(t[b]))
        ++b;
    while (e > b && isSpaceOrTab(t[e - 1]))
        --e;
    qvDisplayModeDetail->FileNameHead->strValue = t.mid(b, e - b);
}

// Picks the caption of the recognition language by document type. isAEDev matters for type 3
// alone, and types without a caption, such as 4, get an empty string.
QString QVDetailFileNameViewController::getLagLabel(qint64 docType, bool isAEDev) {
    switch (docType) {
    case 1:
    case 5:
        return text("IDS_TITLE_PAPERLAGOCR_DOCUMENT");
    case 2:
        return text("IDS_TITLE_PAPERLAGOCR_CARD");
    case 3:
        return isAEDev ? text("IDS_Title_PaperLagOcr_ReceiptAE") : text("IDS_TITLE_PAPERLAGOCR_RECEIPT");
    default:
        return {};
    }
}

// Fills the example lines of either page, which is why the labels are passed in. The second
// example appears for a kind 0 profile with NotRegisterToDazu at 1 and custom naming, method 2.
// Its visibility is set first, because its tooltip depends on it.
void QVDetailFileNameViewController::refreshExamples(QLabel* caption, QLabel* name, QLabel* next) {
    const QVDisplayObject& o = *qvDisplayObject;
    const QVDisplayModeDetail& m = *qvDisplayModeDetail;
    const qint64 k = kind();
    next->setHidden(!(k == 0 && val(o.NotRegisterToDazu) == 1) || val(m.FileNamingMethod) != 2);
    caption->setText(txtFileNameHead);
    const QString example = QVExample::getExampleFileName(o, m, 4);
    name->setText(example);
    // The full name goes into the tooltip when the label is too narrow for it. Otherwise the
    // tooltip is emptied, so that one from an earlier, longer name does not remain.
    const bool tooWide = fittingSize(name).width() > name->width();
    caption->setToolTip(tooWide ? example : QString());
    name->setToolTip(tooWide ? example : QString());
    next->setText(QVExample::getNextCustomFileName(o, m));
    next->setToolTip(!next->isHidden() && fittingSize(next).width() > next->width() ? next->text()
                                                                                    : QString());
}

// Goes from general to special: texts, control states from the model, overrides for the extension
// interface and the language, then the layout. A later step may undo what an earlier one showed or
// enabled, so the overrides must stay behind the fill functions, and the layout behind everything
// that changes text or visibility.
void QVDetailFileNameViewController::viewRefresh() {
    const QVDisplayObject& o = *qvDisplayObject;
    QVDisplayModeDetail& m = *qvDisplayModeDetail;
    const qint64 type = docTypeValue();
    tabFileNameTabView->setCurrentIndex(type == 4 ? 1 : 0);
    const QString title = QVControlSetting::getFileNameTitle(o);
    radioFileNameAuto->setText(titled("IDS_TITLE_FILENAME_AUTOMATICALLY", title));
    labelFileNameRule->setText(titled("IDS_TITLE_FILENAMINGMETHOD", title));
    labelFileNameRulePhoto->setText(titled("IDS_TITLE_FILENAMINGMETHOD", title));
    chkFileIndexDigits->setText(text("IDS_FILEINDEXDIGITS"));
    chkFileIndexDigitsPhoto->setText(text("IDS_FILEINDEXDIGITS"));
    labelFirstWordShow->setText(text("IDS_TITLE_FIRSTWORD"));
    labelFirstWordShowPhoto->setText(text("IDS_TITLE_FIRSTWORD"));

    const qint64 k = kind();
    // The cloud kinds 2 and 3 fill the language pop-up in their own way; the others also pass the
    // document type.
    if (k != 2 && k != 3)
        QVControlSetting::setLanguagePopButton(popbtnDocumentLanguage, model(m.PaperLagOcr), true, type);
    else
        QVControlSetting::setLanguagePopButtonForCloud(popbtnDocumentLanguage, model(m.PaperLagOcr));
    labelLanguageDocument->setHidden(model(m.PaperLagOcr).isHidden);
    labelLanguageDocument->setEnabled(model(m.PaperLagOcr).isEnable);

    const bool showAI = NSProfileMethods::shared().isShowAIControl();
    const bool aiOn = val(o.UseAISettings) == 1;
    // A detail without DocType reads as type 0 and is handled by this page too.
    if (type == 0 || type == 1 || type == 2 || type == 3 || type == 5) {
        for (auto* r : {radioFileNameAuto, radioFileNameUseScanDate, radioFileNameCustomize})
            QVControlSetting::setRadioButton(r, model(m.FileNamingMethod), false);
        if (showAI) {
            // The caption is set afresh on each refresh, so the two spaces added below as a gap to
            // the icon do not pile up.
            radioFileNameAuto->setText(
                titled(aiOn ? "IDS_TITLE_FILENAME_AUTOUSEAI" : "IDS_TITLE_FILENAME_AUTOMATICALLY", title));
            const QImage icon =
                namedImage(aiOn ? QStringLiteral("icn_qvc_smartblue") : QStringLiteral("icn_qvc_gray"));
            if (!icon.isNull()) {
                radioFileNameAuto->setText(radioFileNameAuto->text() + QStringLiteral("  "));
                radioFileNameAuto->setIcon(QIcon(QPixmap::fromImage(icon.scaled(16, 12))));
                radioFileNameAuto->setIconSize(QSize(16, 12));
            }
        }
        // The hint about AI belongs to kinds other than 2, 3 and 4, and needs both the AI control
        // to be offered and the profile's AI setting to be on.
        labelLanguageUseAI->setHidden(k == 2 || k == 3 || k == 4 || !(showAI && aiOn));
        txtCustomFileName->setEnabled(model(m.FileNameHead).isEnable);
        txtCustomFileName->setText(model(m.FileNameHead).strValue.value_or(QString()));
        QVControlSetting::setCheckButton(chkUseScan, model(m.TypFNUseDate), false);
        QVControlSetting::setPopButton(popDateFormatBox, model(m.TypFNDateFormatUI), true, false);
        QVControlSetting::updateControlState(labelDateFormat, model(m.TypFNDateFormatUI), true);
        QVControlSetting::setPopButton(popFileIndexDigitsBox, model(m.FileIndexDigits), true, false);
        QVControlSetting::setCheckButton(chkFileIndexDigits, model(m.UseFileIndexDigits), false);
        // The prefix label follows the counter pop-up, because layoutPage0 decides by the pop-up
        // alone whether to leave room for the label.
        labelFirstWordShow->setHidden(popFileIndexDigitsBox->isHidden());
        refreshExamples(txtFileName, txtName, nextTxtName);
        const QString extract = type == 1 || type == 5 ? text("IDS_TITLE_FILENAME_EXTRACTTITLE1")
                                                       : text("IDS_TITLE_FILENAME_EXTRACTTITLE");
        // With AI on, the description has two lines. layoutPage0 measures its height, so the
        // controls below move down by themselves.
        labelDescription->setText(
            aiOn && showAI ? titled("IDS_DESC_FILENAME_AUTOUSEAI", title) + '\n' + extract : extract);
        btnOption->setHidden(type == 1 || type == 5);
        // The options refine automatic naming, so the button works for method 0 alone. For types 1
        // and 5 it is hidden, whatever the method.
        btnOption->setEnabled(val(m.FileNamingMethod) == 0);
        labelLanguageDocument->setText(getLagLabel(type, false));
        descInvoicesOnlyEn->setHidden(true);
    } else if (type == 4) {
        const ControlModel& method = model(m.FileNamingMethod);
        for (auto* r : {radioPhotoScanDate, radioPhotoCustomize}) {
            // The photo buttons are set by hand from one model: the button whose tag equals the
            // method is on, and both share the same enabled and hidden state. A stored method of 0
            // leaves both off, since no photo button has that tag.
            r->setChecked(r->property("tag").toLongLong() == method.value);
            r->setEnabled(method.isEnable);
            r->setHidden(method.isHidden);
        }
        QVControlSetting::updateControlState(txtCustomFileNamePhoto, model(m.FileNameHead), true);
        txtCustomFileNamePhoto->setText(model(m.FileNameHead).strValue.value_or(QString()));
        QVControlSetting::setPopButton(popDateFormatPhoto, model(m.TypFNDateFormatUI), true, false);
        QVControlSetting::setPopButton(popFileIndexDigitsPhoto, model(m.FileIndexDigits), true, false);
        QVControlSetting::setCheckButton(chkFileIndexDigitsPhoto, model(m.UseFileIndexDigits), false);
        labelFirstWordShowPhoto->setHidden(popFileIndexDigitsPhoto->isHidden());
        refreshExamples(txtFileNamePhoto, txtNamePhoto, nextTxtNamePhoto);
    }

    // Automatic naming needs a current extension interface and a profile that is no network folder.
    const auto& methods = NSProfileMethods::shared();
    // These overrides touch page 0. With an old interface the automatic option, its description,
    // the scan check box and the option button all disappear. With a current one, kind 4 loses the
    // first three, and the other kinds get the radio button and its description shown.
    const bool oldInterface = methods.isOldVersionQuvindraInfo(o);
    if (!oldInterface && k != 4) {
        radioFileNameAuto->setHidden(false);
        labelDescription->setHidden(false);
    } else if (!oldInterface) {
        radioFileNameAuto->setHidden(true);
        chkUseScan->setHidden(true);
        labelDescription->setHidden(true);
    } else {
        radioFileNameAuto->setHidden(true);
        radioFileNameAuto->setEnabled(false);
        labelDescription->setHidden(true);
        chkUseScan->setHidden(true);
        btnOption->setHidden(true);
    }
    const auto version = methods.getIFVersionFromExtApp(o);
    // With these conditions met, the controls of automatic naming are greyed out but stay visible,
    // so the layout does not change. The pointer test is needed before canSave is read, because
    // val() accepts a missing control.
    if (version && *version > 12 && type != 4 && val(m.PaperLagOcr) == 9999 && m.PaperLagOcr &&
        !m.PaperLagOcr->canSave) {
        radioFileNameAuto->setEnabled(false);
        chkUseScan->setEnabled(false);
        btnOption->setEnabled(false);
    }
    setControlPosition();
}

// Lays page 0 out from top to bottom; y is the lower edge and grows upwards. Optional controls are
// left out of the chain by choosing another reference for the next one, so a control hidden later
// than this call would leave a gap.
void QVDetailFileNameViewController::layoutPage0() {
    auto& g = geometry0_;
    const double labelFit = fittingSize(labelFileNameRule).width();
    // A caption of up to 170 takes one line of 25. A wider one gets 40 and starts 6 lower, which
    // puts its middle at headY + 14 against headY + 12.5 for one line, so both look level with the
    // first radio button.
    if (labelFit <= 170) {
        g.setFrame(labelFileNameRule, QRectF(labelX, headY, 170, 25));
    } else {
        g.setFrame(labelFileNameRule, QRectF(labelX, headY - 6, 170, 40));
    }
    g.setOrigin(btnOption, g.viewWidth() - g.width(btnOption) - 15, headY);
    const qint64 type = docTypeValue();
    if (!radioFileNameAuto->isHidden()) {
        g.setOrigin(radioFileNameAuto, afterLabelX, headY + 5);
        g.setSize(radioFileNameAuto, fittingSize(radioFileNameAuto).width(), g.height(radioFileNameAuto));
        // The lower bound of 1 keeps the label from getting a width of 0 when its text is empty.
        g.setSize(labelDescription, std::max(fittingSize(labelDescription).width(), 1.0),
                  fittingSize(labelDescription).height());
        g.placeBelow(labelDescription, afterLabelX + 19, radioFileNameAuto, 8);
        g.placeBelow(chkUseScan, afterLabelX + 19, labelDescription, 8);
        // For types 2 and 3 the next row hangs on the description, so no room is kept for the scan
        // check box there.
        g.placeBelow(radioFileNameUseScanDate, afterLabelX,
                     type == 2 || type == 3 ? static_cast<QWidget*>(labelDescription)
                                            : static_cast<QWidget*>(chkUseScan),
                     15);
    } else {
        // Without automatic naming, the scan date button moves into the first row, to the very
        // place the automatic one would have had.
        g.setOrigin(radioFileNameUseScanDate, afterLabelX, headY + 5);
    }
    g.placeBelow(radioFileNameCustomize, afterLabelX, radioFileNameUseScanDate, 15);
    // With the counter in use, the prefix label stands before the name field and pushes it right
    // by its own width. Otherwise the field starts at the indent.
    if (!popFileIndexDigitsBox->isHidden()) {
        g.setSize(labelFirstWordShow, fittingSize(labelFirstWordShow).width(), g.height(labelFirstWordShow));
        g.placeBelow(labelFirstWordShow, afterLabelX + 19, radioFileNameCustomize, 12);
        g.placeBelow(txtCustomFileName, afterLabelX + 19 + g.width(labelFirstWordShow),
                     radioFileNameCustomize, 8);
    } else {
        g.placeBelow(txtCustomFileName, afterLabelX + 19, radioFileNameCustomize, 8);
    }
    g.setSize(chkFileIndexDigits, fittingSize(chkFileIndexDigits).width(), g.height(chkFileIndexDigits));
    // A check box no wider than the prefix label is set flush with the label's right edge, and the
    // pop-up lines up with the name field: label 60 and check box 45 give a start 15 further
    // right. A wider check box starts at the label's left edge and pushes the pop-up along.
    if (g.width(chkFileIndexDigits) <= g.width(labelFirstWordShow)) {
        g.placeBelow(chkFileIndexDigits, g.right(labelFirstWordShow) - g.width(chkFileIndexDigits),
                     txtCustomFileName, 12);
        g.placeBelow(popFileIndexDigitsBox, g.x(txtCustomFileName) - 1, txtCustomFileName, 8);
    } else {
        g.placeBelow(chkFileIndexDigits, g.x(labelFirstWordShow), txtCustomFileName, 12);
        g.placeBelow(popFileIndexDigitsBox, g.right(chkFileIndexDigits) - 1, txtCustomFileName, 8);
    }
    QWidget* r = !popFileIndexDigitsBox->isHidden() ? static_cast<QWidget*>(popFileIndexDigitsBox)
                                                    : static_cast<QWidget*>(txtCustomFileName);
    g.placeBelow(labelDateFormat, labelX, r, 12);
    g.setOrigin(popDateFormatBox, afterLabelX, g.y(labelDateFormat) + 2);
    // A two-line caption gets a gap of 18 instead of 12, while the pop-up is placed from the date
    // label with 12 in both cases. Counted down from the date label's lower edge, the middle of
    // the 40 high caption is at 18 + 20 = 38, and that of the 25 high pop-up at 50 - 12.5 = 37.5.
    const bool tall = fittingSize(labelLanguageDocument).width() > 170;
    g.setSize(labelLanguageDocument, 170, tall ? 40 : 25);
    g.placeBelow(labelLanguageDocument, labelX, labelDateFormat, tall ? 12 + 6 : 12);
    g.setOrigin(popbtnDocumentLanguage, afterLabelX,
                g.y(labelDateFormat) - 12 - g.height(labelLanguageDocument) + 2);

    // Puts the example caption and the name beside it under ref. It may run twice in one layout:
    // first under the language pop-up, then under the notes if one is visible, and the later call
    // wins.
    const auto exampleBelow = [&](QWidget* ref, double gap) {
        g.setSize(txtFileName, fittingSize(txtFileName).width(), g.height(txtFileName));
        g.placeBelow(txtFileName, afterLabelX, ref, gap);
        g.placeBelow(txtName, afterLabelX + g.width(txtFileName), ref, gap);
    };
    if (popbtnDocumentLanguage->isHidden()) {
        descInvoicesOnlyEn->setHidden(true);
        exampleBelow(popDateFormatBox, 25);
    } else {
        exampleBelow(popbtnDocumentLanguage, 25);
        const double noteX = g.x(popbtnDocumentLanguage) + 10;
        // The notes start 10 to the right of the pop-up's left edge and end 5 before the edge of
        // the page; w is the width left between.
        const double w = g.viewWidth() - 5 - noteX;
        bool invoiceOneLine = false;
        // Places one note and tells whether it fitted on one line, which decides the gap below it.
        // A note that fits is 17 high and as wide as its text; a longer one is wrapped at w.
        const auto note = [&](QLabel* l, QWidget* ref, double oneLineGap) {
            const double fit = fittingSize(l).width();
            if (w >= fit) {
                g.setSize(l, fit, 17);
                g.placeBelow(l, noteX, ref, oneLineGap);
                return true;
            }
            g.placeBelow(l, noteX, ref, oneLineGap == 0 ? 16 : 25);
            // The lower edge is what gets stored, so a taller note has to keep its top and grow
            // downwards. With the top at 100 and a wrapped height of 34, the frame starts at 66.
            const double top = g.y(l) + g.height(l);
            const double h = fittingSize(l, w).height();
            g.setFrame(l, QRectF(noteX, top - h, w, h));
            return false;
        };
        if (!descInvoicesOnlyEn->isHidden())
            invoiceOneLine = note(descInvoicesOnlyEn, popbtnDocumentLanguage, 8);
        if (!labelLanguageUseAI->isHidden()) {
            if (!descInvoicesOnlyEn->isHidden())
                note(labelLanguageUseAI, descInvoicesOnlyEn, 0);
            else
                note(labelLanguageUseAI, popbtnDocumentLanguage, 8);
            exampleBelow(labelLanguageUseAI, !descInvoicesOnlyEn->isHidden() && invoiceOneLine ? 10 : 8);
        } else if (!descInvoicesOnlyEn->isHidden()) {
            exampleBelow(descInvoicesOnlyEn, invoiceOneLine ? 25 : 8);
        }
    }
    // The name runs to the right edge of the language pop-up, and the next example sits directly
    // beneath it with the same width. This comes last because exampleBelow may have moved the
    // name.
    g.setSize(txtName, g.right(popbtnDocumentLanguage) - g.x(txtName), g.height(txtName));
    g.setFrame(nextTxtName, QRectF(afterLabelX + g.width(txtFileName), g.y(txtName) - g.height(nextTxtName),
                                   g.width(txtName), g.height(nextTxtName)));
}

// Follows the scheme of page 0 with its own gaps and without the automatic and language rows. It
// measures and places just its own controls, through geometry1_.
void QVDetailFileNameViewController::layoutPage1() {
    auto& g = geometry1_;
    if (fittingSize(labelFileNameRulePhoto).width() <= 170)
        g.setFrame(labelFileNameRulePhoto, QRectF(labelX, headY, 170, 25));
    else
        g.setFrame(labelFileNameRulePhoto, QRectF(labelX, headY - 6, 170, 40));
    // The naming cells stand as one block whose bottom is at 337.
    g.setOrigin(radioPhotoCustomize, afterLabelX, 337);
    // The scan date button stands 5 above the custom one. With a button height of 20 its lower
    // edge is at 337 + 20 + 5 = 362.
    g.setOrigin(radioPhotoScanDate, afterLabelX, 337 + g.height(radioPhotoCustomize) + 5);
    if (!popFileIndexDigitsPhoto->isHidden()) {
        g.setSize(labelFirstWordShowPhoto, fittingSize(labelFirstWordShowPhoto).width(),
                  g.height(labelFirstWordShowPhoto));
        g.placeBelow(labelFirstWordShowPhoto, afterLabelX + 19, radioPhotoCustomize, 12);
        g.placeBelow(txtCustomFileNamePhoto, afterLabelX + 19 + g.width(labelFirstWordShowPhoto),
                     radioPhotoCustomize, 8);
    } else {
        g.placeBelow(txtCustomFileNamePhoto, afterLabelX + 19, radioPhotoCustomize, 8);
    }
    g.setSize(chkFileIndexDigitsPhoto, fittingSize(chkFileIndexDigitsPhoto).width(),
              g.height(chkFileIndexDigitsPhoto));
    // The same rule as on page 0: a narrow check box aligns with the right edge of the prefix
    // label, a wide one pushes the pop-up to the right.
    if (g.width(chkFileIndexDigitsPhoto) <= g.width(labelFirstWordShowPhoto)) {
        g.placeBelow(chkFileIndexDigitsPhoto,
                     g.right(labelFirstWordShowPhoto) - g.width(chkFileIndexDigitsPhoto),
                     txtCustomFileNamePhoto, 11);
        g.placeBelow(popFileIndexDigitsPhoto, g.x(txtCustomFileNamePhoto) - 1, txtCustomFileNamePhoto, 8);
    } else {
        g.placeBelow(chkFileIndexDigitsPhoto, g.x(labelFirstWordShowPhoto), txtCustomFileNamePhoto, 11);
        g.placeBelow(popFileIndexDigitsPhoto, g.right(chkFileIndexDigitsPhoto) - 1, txtCustomFileNamePhoto,
                     8);
    }
    QWidget* r = !popFileIndexDigitsPhoto->isHidden() ? static_cast<QWidget*>(popFileIndexDigitsPhoto)
                                                      : static_cast<QWidget*>(txtCustomFileNamePhoto);
    g.placeBelow(labelDateFormatPhoto, labelX, r, 25);
    g.setOrigin(popDateFormatPhoto, afterLabelX, g.y(labelDateFormatPhoto) + 2);
    g.setSize(txtFileNamePhoto, fittingSize(txtFileNamePhoto).width(), g.height(txtFileNamePhoto));
    g.placeBelow(txtFileNamePhoto, afterLabelX, labelDateFormatPhoto, 25);
    // The gap of 27 makes up for the date pop-up standing 2 higher than its label. The caption
    // hangs 25 below the label, so both tops end at the same height.
    g.placeBelow(txtNamePhoto, afterLabelX + g.width(txtFileNamePhoto), popDateFormatPhoto, 27);
    g.setSize(txtNamePhoto, g.right(popDateFormatPhoto) - g.x(txtNamePhoto), g.height(txtNamePhoto));
    g.setFrame(nextTxtNamePhoto,
               QRectF(afterLabelX + g.width(txtFileNamePhoto), g.y(txtNamePhoto) - g.height(nextTxtNamePhoto),
                      g.width(txtNamePhoto), g.height(nextTxtNamePhoto)));
}

// Lays out both pages, the one not on view included, so that switching pages needs no further
// layout. Frames reach the widgets with apply(), which is told whether to mirror them.
void QVDetailFileNameViewController::setControlPosition() {
    layoutPage0();
    layoutPage1();
    const bool rtl = isArabicY();
    geometry0_.apply(rtl);
    geometry1_.apply(rtl);
    // The alignment and direction below are set for right-to-left alone and are not taken back by
    // a later left-to-right layout.
    if (!rtl) return;
    for (QLabel* l : {labelFileNameRule, labelDescription, labelDateFormat, labelLanguageDocument,
                      labelLanguageUseAI, labelFileNameRulePhoto, labelDateFormatPhoto})
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel* l : {txtFileName, txtName, nextTxtName, txtFileNamePhoto, txtNamePhoto, nextTxtNamePhoto})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QWidget* w : std::initializer_list<QWidget*>{
             chkUseScan, chkFileIndexDigits, chkFileIndexDigitsPhoto, radioFileNameAuto,
             radioFileNameUseScanDate, radioFileNameCustomize, radioPhotoScanDate, radioPhotoCustomize})
        w->setLayoutDirection(Qt::RightToLeft);
}

void QVDetailFileNameViewController::dispatch(const qv::redux::ActionPtr& action, const char* name) {
    ProfileStore::dispatchLogged(
        action, QStringLiteral("QVDetailFileNameViewController %1").arg(QString::fromLatin1(name)));
}

// Handles the naming method on page 0. The typed name is saved first, because the refresh that may
// follow writes FileNameHead back into the field and would otherwise drop it.
void QVDetailFileNameViewController::rbtnAction(QRadioButton* sender) {
    auto& m = *qvDisplayModeDetail;
    if (m.FileNameHead) m.FileNameHead->strValue = txtCustomFileName->text();
    const qint64 tag = sender->property("tag").toLongLong();
    if (tag == val(m.FileNamingMethod)) {
        // Without auto-exclusive grouping, a click on the selected button turns it off, so it is
        // switched on again. No action is sent, as nothing has changed.
        sender->setChecked(true);
        return;
    }
    const qint64 k = kind();
    // Two routes to the store: ReceiptValueChange carries the new value and leaves the model as it
    // is, while ActionChange carries just the control and the type, so the model must be written
    // before it.
    if (docTypeValue() != 4 || k == 2 || k == 3) {
        dispatch(
            makeDetailAction(T::ReceiptValueChange,
                             DetailReceiptValueChange{qvDisplayObject, tag, QVControlID::kFileNamingMethod}),
            "rbtnAction");
        return;
    }
    if (m.FileNamingMethod) m.FileNamingMethod->value = tag;
    dispatch(makeDetailAction(
                 T::ActionChange,
                 DetailActionChange{qvDisplayObject, QVControlID::kFileNamingMethod, docTypeValue(), {}}),
             "rbtnAction");
}

// The photo page's version: it saves the photo name field and sends the tag in the action, without
// writing FileNamingMethod itself.
void QVDetailFileNameViewController::matrixAction(QRadioButton* sender) {
    auto& m = *qvDisplayModeDetail;
    if (m.FileNameHead) m.FileNameHead->strValue = txtCustomFileNamePhoto->text();
    const qint64 tag = sender->property("tag").toLongLong();
    dispatch(makeDetailAction(T::ReceiptValueChange,
                              DetailReceiptValueChange{qvDisplayObject, tag, QVControlID::kFileNamingMethod}),
             "matrixAction");
}

void QVDetailFileNameViewController::chkTypeUseDateAuto() {
    auto& m = *qvDisplayModeDetail;
    // Stored before the dispatch, because this kind of action has no value in it.
    if (m.TypFNUseDate) m.TypFNUseDate->value = chkUseScan->isChecked() ? 1 : 0;
    dispatch(
        makeDetailAction(T::ActionChange,
                         DetailActionChange{qvDisplayObject, QVControlID::kTypFNUseDate, docTypeValue(), {}}),
        "chkTypeUseDateAuto");
}

// Serves the counter pop-ups of both pages. The chosen digits travel in the action, and the model
// is not touched here; chkFileNameDigits does the same with 1 or 0.
void QVDetailFileNameViewController::popFileIndexDigits(QComboBox* sender) {
    dispatch(makeDetailAction(T::DigitsChange, DetailDigitsChange{qvDisplayObject, docTypeValue(),
                                                                  itemTag(sender, sender->currentIndex())}),
             "popFileIndexDigits");
}

void QVDetailFileNameViewController::chkFileNameDigits(QCheckBox* sender) {
    dispatch(makeDetailAction(T::UseFileNameDigitsChange, DetailDigitsChange{qvDisplayObject, docTypeValue(),
                                                                             sender->isChecked() ? 1 : 0}),
             "chkFileNameDigits");
}

// Stores the choice twice: as the pop-up's index and as the format and time flag derived from it.
// Choosing index 10 stores 10, format 4 and time 1. Choosing the current item again changes
// nothing and sends nothing.
void QVDetailFileNameViewController::popDateFormat(QComboBox* sender) {
    auto& m = *qvDisplayModeDetail;
    const qint64 tag = itemTag(sender, sender->currentIndex());
    if (tag == val(m.TypFNDateFormatUI)) return;
    if (m.TypFNDateFormatUI) m.TypFNDateFormatUI->value = tag;
    // For an index outside 0 to 17 the format and the time flag keep their old values, while the
    // index itself has already been stored.
    if (const auto split = dateFormatFromUI(tag)) {
        if (m.TypFNDateFormat) m.TypFNDateFormat->value = split->first;
        if (m.TypFNUseTime) m.TypFNUseTime->value = split->second;
    }
    dispatch(makeDetailAction(
                 T::ActionChange,
                 DetailActionChange{qvDisplayObject, QVControlID::kTypFNDateFormat, docTypeValue(), {}}),
             "popDateFormat");
}

void QVDetailFileNameViewController::popLanguageChange() {
    auto& m = *qvDisplayModeDetail;
    const qint64 tag = itemTag(popbtnDocumentLanguage, popbtnDocumentLanguage->currentIndex());
    if (tag == val(m.PaperLagOcr)) return;
    // Tag -1 is caught before the dispatch, so the command item does not reach the store as a
    // language. Selecting the old language by code does not raise activated, and the handler does
    // not run again.
    if (tag == -1) {
        // The further-languages item: the updater, the previous language selected again, nothing sent.
        addDetailOtherLanguages(popbtnDocumentLanguage);
        for (int i = 0; i < popbtnDocumentLanguage->count(); ++i)
            if (itemTag(popbtnDocumentLanguage, i) == val(m.PaperLagOcr))
                popbtnDocumentLanguage->setCurrentIndex(i);
        return;
    }
    if (docTypeValue() == 4) {
        if (m.PaperLagOcr) m.PaperLagOcr->value = tag;
        dispatch(makeDetailAction(
                     T::ActionChange,
                     DetailActionChange{qvDisplayObject, QVControlID::kPaperLagOcr, docTypeValue(), {}}),
                 "popLanguageChange");
    } else {
        dispatch(makeDetailAction(T::ReceiptValueChange,
                                  DetailReceiptValueChange{qvDisplayObject, tag, QVControlID::kPaperLagOcr}),
                 "popLanguageChange");
    }
}

// Creates the option sheet on first use and keeps it for later calls, so the callback is installed
// once.
FileNameOptionWndController* QVDetailFileNameViewController::optionWindow() {
    if (!optionWindow_) {
        optionWindow_ = new FileNameOptionWndController(this);
        // The AE receipt layout holds while the detail window shows no document-type chooser.
        optionWindow_->docTypePopUpHidden = [this] {
            // The chooser is looked up by its object name each time the callback runs, so the
            // answer follows the window's present state. Without a chooser in the window the
            // answer is false.
            const auto* chooser = window()->findChild<QComboBox*>(QStringLiteral("popDocType"));
            return chooser && chooser->isHidden();
        };
    }
    return optionWindow_;
}

void QVDetailFileNameViewController::optionAction() {
    openDetailSheet(optionWindow(), qvDisplayObject, "optionAction");
}

// Stores each edit as typed, leading and trailing blanks included, so that a blank typed between
// two words is not lost midway; setFileNameString does the trimming. Senders other than the two
// name fields are ignored.
void QVDetailFileNameViewController::controlTextDidChange(QLineEdit* sender) {
    auto& m = *qvDisplayModeDetail;
    if (sender != txtCustomFileName && sender != txtCustomFileNamePhoto) return;
    if (m.FileNameHead) m.FileNameHead->strValue = sender->text();
    dispatch(
        makeDetailAction(T::ActionChange,
                         DetailActionChange{qvDisplayObject, QVControlID::kFileNameHead, docTypeValue(), {}}),
        "controlTextDidChange");
}

} // namespace qv::profiles
