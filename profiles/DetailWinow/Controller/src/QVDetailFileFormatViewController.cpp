/*
 * Shows and edits the file format settings of one document type: format, searchable PDF, OCR
 * method and OCR language. State arrives through pickState and updateOnMain, which keep the
 * display object and the matching detail; viewRefresh then fills the controls from that detail,
 * adapts them to the cloud service and lays them out. User input runs the other way: a handler
 * reads the chosen tag, may write it into the shared detail, and dispatches an action to the
 * profile store. Refresh and handlers dereference qvDisplayObject and qvDisplayModeDetail
 * unchecked, so both must be set first.
 */
#include "qv/profiles/detail/QVDetailFileFormatViewController.h"

#include "qv/profiles/detail/OfficeFormatOptionSheetController.h"

#include "OcrMethodTitles.h"

#include "qv/profiles/detail/DetailSheets.h"
#include "qv/profiles/detail/FileFormatOptionSheetController.h"

#include "qv/profiles/ControlSetting.h"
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

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace qv::profiles {

namespace {
using qv::dazu::QVButtonStyle;
using qv::dazu::QVColorButton;
using T = DetailProfileActionTypes;

QString text(const char* key) {
    return localizedString(key);
}
QString switchAI(const char* name) {
    return qv::dazu::formatWithArguments(text("IDS_Title_SwitchAI"), {QString::fromUtf8(name)});
}
// A missing control reads as 0, the same as a control whose value is 0; code that must tell the
// two apart has to test the pointer itself.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}
// A missing control counts as hidden here and as disabled in enabled(), so a detail without it
// offers nothing to operate.
bool hidden(const ControlPtr& c) {
    return !c || c->isHidden;
}
bool enabled(const ControlPtr& c) {
    return c && c->isEnable;
}
// Finds the first item whose text matches exactly, or -1. Callers must test for i >= 0 before they
// rename or remove an item.
int indexOfTitle(const QComboBox* pop, const QString& title) {
    for (int i = 0; i < pop->count(); ++i)
        if (pop->itemText(i) == title) return i;
    return -1;
}
QLabel* makeLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

QVDetailFileFormatViewController::QVDetailFileFormatViewController(QWidget* parent)
    : QVProfileBaseViewController(parent), geometry_(this) {
    setObjectName(QStringLiteral("QVDetailFileFormatViewController"));
    buildControls();
}

void QVDetailFileFormatViewController::buildControls() {
    setFixedSize(kViewWidth, kViewHeight);
    labelFileFormat = makeLabel(this, "labelFileFormat");
    labelLanguage = makeLabel(this, "labelLanguage");
    labelLanguage->setWordWrap(true);
    chkSearchPDF = new QCheckBox(this);
    chkSearchPDF->setObjectName(QStringLiteral("chkSearchPDF"));
    labelchkSearchPDFDesc = makeLabel(this, "labelchkSearchPDFDesc");
    labelchkSearchPDFDesc->setWordWrap(true);
    labelCloudFileFormat = makeLabel(this, "labelCloudFileFormat");
    popFileFormat = new QComboBox(this);
    popFileFormat->setObjectName(QStringLiteral("popFileFormat"));
    popLanguage = new QComboBox(this);
    popLanguage->setObjectName(QStringLiteral("popLanguage"));
    btnOption = new QVColorButton(this);
    btnOption->setObjectName(QStringLiteral("btnOption"));
    labelTextOCR = makeLabel(this, "labelTextOCR");
    radioCustomOrAITextOCR = new QRadioButton(this);
    radioCustomOrAITextOCR->setObjectName(QStringLiteral("radioCustomOrAITextOCR"));
    labelAITextOCRDesc = makeLabel(this, "labelAITextOCRDesc");
    labelAITextOCRDesc->setWordWrap(true);
    radioOneClickTextOCR = new QRadioButton(this);
    radioOneClickTextOCR->setObjectName(QStringLiteral("radioOneClickTextOCR"));
    labelOneClickTextOCRDesc = makeLabel(this, "labelOneClickTextOCRDesc");
    labelOneClickTextOCRDesc->setWordWrap(true);
    radioCustomTextOCR = new QRadioButton(this);
    radioCustomTextOCR->setObjectName(QStringLiteral("radioCustomTextOCR"));
    // The tags are the TextOCRMethod values themselves: textOCRMethodChangeAction writes the
    // clicked button's tag straight into the model, so renumbering them changes what is stored.
    radioCustomOrAITextOCR->setProperty("tag", 1);
    radioOneClickTextOCR->setProperty("tag", 2);
    radioCustomTextOCR->setProperty("tag", 3);
    for (auto* r : {radioCustomOrAITextOCR, radioOneClickTextOCR, radioCustomTextOCR})
        r->setAutoExclusive(false); // the model decides which one is on

    // The initial frames, left to right.
    const int h = kViewHeight;
    // Frames are given with y counted upwards from the bottom edge, while Qt counts down from the
    // top. The conversion is top = h - yUp - height: popFileFormat with 365 and 25 gets its top
    // edge at kViewHeight - 390.
    const auto at = [h](QWidget* w, int x, int yUp, int width, int height) {
        w->setGeometry(x, h - yUp - height, width, height);
    };
    at(labelFileFormat, 68, 368, 170, 20);
    at(popFileFormat, 243, 365, 200, 25);
    at(labelCloudFileFormat, 243, 368, 200, 20);
    at(btnOption, 453, 365, 92, 25);
    at(chkSearchPDF, 243, 332, 250, 20);
    at(labelchkSearchPDFDesc, 248, 300, 297, 30);
    at(labelTextOCR, 248, 300, 297, 20);
    at(radioOneClickTextOCR, 256, 270, 289, 25);
    at(labelOneClickTextOCRDesc, 264, 240, 281, 30);
    at(radioCustomOrAITextOCR, 256, 210, 289, 25);
    at(labelAITextOCRDesc, 264, 180, 281, 30);
    at(radioCustomTextOCR, 256, 150, 289, 25);
    at(labelLanguage, 68, 110, 170, 25);
    at(popLanguage, 243, 112, 302, 25);

    // Fixed texts.
    labelFileFormat->setText(text("IDS_TITLE_FILEFORMAT"));
    labelLanguage->setText(text("IDS_TITLE_PAPERLAGOCR_DOCUMENT"));
    chkSearchPDF->setText(text("IDS_TITLE_PDFSEARCHABLE"));
    labelchkSearchPDFDesc->setText(text("IDS_TITLE_LABELCHKSEARCHPDF_DESC"));
    labelchkSearchPDFDesc->setStyleSheet(QStringLiteral("color: gray"));
    btnOption->setText(text("IDS_TITLE_OPTION"));
    labelTextOCR->setText(text("IDS_TITLE_PDFSEARCHABLETEXTOCR"));
    radioCustomOrAITextOCR->setText(switchAI("Ruruvuza VO"));
    labelAITextOCRDesc->setText(text("IDS_TITLE_AITEXTOCR_DESC"));
    radioOneClickTextOCR->setText(text("IDS_TITLE_ONECLICKTEXTOCR"));
    labelOneClickTextOCRDesc->setText(text("IDS_TITLE_ONECLICKTEXTOCR_DESC"));
    radioCustomTextOCR->setText(switchAI("Quvindra Zove"));
    btnOption->style = QVButtonStyle::customButton;
    btnOption->doThemeChange();
    // The geometry helper takes over the children here, after the frames above are set, and the
    // later layout works on its copies. A child created below this line would not be among them.
    geometry_.adoptChildren();
    for (QWidget* w : {static_cast<QWidget*>(labelTextOCR), static_cast<QWidget*>(chkSearchPDF)}) {
        const QSizeF s = fittingSize(w);
        geometry_.setSize(w, s.width(), geometry_.height(w));
    }

    // The activated and clicked signals report user input, not changes made by code. viewRefresh
    // can therefore refill the controls without sending actions back to the store.
    connect(popFileFormat, &QComboBox::activated, this, [this](int) { fileFormatChangeAction(); });
    connect(popLanguage, &QComboBox::activated, this, [this](int) { languageChangeAction(); });
    connect(chkSearchPDF, &QCheckBox::clicked, this, [this] { searchPDFChange(); });
    for (auto* r : {radioCustomOrAITextOCR, radioOneClickTextOCR, radioCustomTextOCR})
        connect(r, &QRadioButton::clicked, this, [this, r] { textOCRMethodChangeAction(r); });
    connect(btnOption, &QAbstractButton::clicked, this, [this] { optionAction(); });
    geometry_.apply(isArabicY());
}

// Cuts this window's slice out of the whole state tree, for the old and the new state. A tree
// without that key gives an invalid QVariant, which the type test in updateOnMain then turns away.
std::pair<QVariant, QVariant> QVDetailFileFormatViewController::pickState(const QVariant& oldState,
                                                                          const QVariant& newState) {
    const auto slice = [](const QVariant& tree) { return tree.toMap().value(kDetailWindowSlice); };
    return {slice(oldState), slice(newState)};
}

// Takes over a new state in two steps: first the guards, then the members. Nothing is stored until
// the display object and its detail are both known to exist, so viewRefresh can dereference them.
void QVDetailFileFormatViewController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    // A state with a non-zero sheetWndID is left alone, so the pane keeps its present contents.
    if (s.sheetWndID != 0 || !s.displayObject) return;
    const auto detail = findDetail(s.displayObject->DocDetails, QString::number(s.docType));
    // A state without the shown type's detail changes nothing.
    if (!detail) return;
    docType = s.docType;
    qvDisplayObject = s.displayObject;
    deviceType = s.deviceType;
    qvDisplayModeDetail = detail;
    viewRefresh();
}

// Worked out anew from the display object on each call. In this class 0 and 1 are the folder kinds
// that keep PDF splitting in a separate flag, and 2 and 3 are the cloud kinds.
qint64 QVDetailFileFormatViewController::kind() const {
    return qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject));
}

QString QVDetailFileFormatViewController::getCurrentSeviceName() const {
    const qint64 k = kind();
    // The cloud service is stored in two places: kind 2 has it on the profile, kind 3 on the
    // detail of the document type. Other kinds have no service and yield the word "none", which
    // getSeviceName tests for.
    const QVCloudConfigObject* config = k == 2   ? qvDisplayObject->QCloudConfig.data()
                                        : k == 3 ? qvDisplayModeDetail->QCloudConfig.data()
                                                 : nullptr;
    if (!config || !config->ExternalService || !config->ExternalService->strValue)
        return QStringLiteral("none");
    return *config->ExternalService->strValue;
}

bool QVDetailFileFormatViewController::getSeviceName() const {
    return getCurrentSeviceName() != QLatin1String("none");
}

// Fills the controls from the model first, then applies the exceptions, then lays out. The order
// matters: applyServiceRules edits the items of a filled pop-up, and setControlPosition reads
// which controls are hidden.
void QVDetailFileFormatViewController::viewRefresh() {
    auto& m = *qvDisplayModeDetail;
    const qint64 k = kind();
    const bool cloud = k == 2 || k == 3;
    // Stands in for controls that are missing from the detail, so the fill functions get a model
    // to read. It must outlive the references bound to it below, which is why it is a local of the
    // whole method.
    const ControlModel none;
    const auto& lag = m.PDFLagOcr ? *m.PDFLagOcr : none;
    if (cloud)
        QVControlSetting::setLanguagePopButtonForCloud(popLanguage, lag);
    else if (k == 4 && deviceType == 51)
        QVControlSetting::setLanguagePopButtonForNP(popLanguage, lag);
    else
        QVControlSetting::setLanguagePopButton(popLanguage, lag, true, val(m.DocType));
    labelLanguage->setEnabled(enabled(m.PDFLagOcr));
    labelLanguage->setHidden(hidden(m.PDFLagOcr));

    const auto& searchable = m.PDFSearchable ? *m.PDFSearchable : none;
    if (cloud) {
        QVControlSetting::setCheckButtonForCloud(chkSearchPDF, searchable);
        labelchkSearchPDFDesc->setHidden(true);
    } else {
        QVControlSetting::setCheckButton(chkSearchPDF, searchable, false);
        // The explanation under the check box belongs to kind 4 on device type 51, where it
        // follows the visibility of PDFSearchable. In the other cases it stays hidden, and
        // setControlPosition closes the gap.
        labelchkSearchPDFDesc->setHidden(k == 4 && deviceType == 51 ? hidden(m.PDFSearchable) : true);
    }

    const auto& method = m.TextOCRMethod ? *m.TextOCRMethod : none;
    for (auto* r : {radioCustomOrAITextOCR, radioOneClickTextOCR, radioCustomTextOCR})
        QVControlSetting::setRadioButton(r, method, false);
    for (auto* l : {labelTextOCR, labelAITextOCRDesc, labelOneClickTextOCRDesc})
        l->setHidden(hidden(m.TextOCRMethod));

    applyOcrMethodTitles({radioCustomOrAITextOCR, radioOneClickTextOCR, radioCustomTextOCR,
                          labelAITextOCRDesc, labelOneClickTextOCRDesc},
                         *qvDisplayObject, m, k);

    // The format pop-up. Folder and shared-folder profiles show a PDF as single or split PDF.
    labelCloudFileFormat->setHidden(true);
    popFileFormat->setHidden(false);
    const auto& format = m.FileFormat ? *m.FileFormat : none;
    if (k == 2 || k == 3 || k == 4) {
        QVControlSetting::setPopButton(popFileFormat, format, true, deviceType == 51);
    } else {
        const bool tamarack = deviceType == 51 || deviceType == 52;
        if (format.value == 1) {
            // PDF is stored as format 1 plus a split flag, but the pop-up has an item for each
            // form: split 0 selects tag 5, split 1 selects tag 6. fileFormatChangeAction does the
            // reverse, so both mappings must be changed together.
            const qint64 split = val(m.FileSplit);
            if (split == 0 || split == 1)
                QVControlSetting::setNewPopButton(popFileFormat, format, split == 0 ? 5 : 6, true, tamarack);
        } else {
            QVControlSetting::setPopButton(popFileFormat, format, true, tamarack);
        }
    }
    applyServiceRules();

    btnOption->setEnabled(format.value != 2);
    btnOption->setHidden(k == 2 || k == 3 || k == 4);

    const qint64 type = val(m.DocType);
    // Types other than 1, 2, 3 and 5 get an empty caption.
    labelLanguage->setText(type == 1 || type == 5 ? text("IDS_TITLE_PAPERLAGOCR_DOCUMENT")
                           : type == 2            ? text("IDS_TITLE_PAPERLAGOCR_CARD")
                           : type == 3            ? text("IDS_TITLE_PAPERLAGOCR_RECEIPT_FOR_CLOUD")
                                                  : QString());
    setControlPosition();
}

// Adapts the filled format pop-up to the cloud service in three steps: it chooses between the "1
// page" and "1 piece" wording, handles the mail service, and then reduces or replaces the pop-up
// when format or splitting cannot be chosen.
void QVDetailFileFormatViewController::applyServiceRules() {
    auto& m = *qvDisplayModeDetail;
    const auto* items = m.FileFormat ? std::get_if<QList<UIInfo>>(&m.FileFormat->content) : nullptr;
    if (!items) return;
    const qsizetype n = items->size();
    const QString onePage = text("IDS_FORMAT_1PAGE"), onePiece = text("IDS_FORMAT_1PIECE");
    const auto titled = [&](qsizetype i) { return items->at(i).title == onePage; };
    // The rules apply to a list of three formats, or of two when one of them is the "1 page" item.
    // The test reads the model's items, not the pop-up's, so renaming pop-up items does not affect
    // the next refresh.
    if (!(n == 3 || (n == 2 && (titled(0) || titled(1)))) || !getSeviceName()) return;

    const QString service = getCurrentSeviceName();
    static const QStringList pieceServices{"GoogleDrive", "Dropbox", "OneDrive", "Evernote", "Box"};
    static const QStringList pieceServicesOfTwo{"freee", QStringLiteral("MFクラウド"), "Neat"};
    // These services use the "1 piece" wording. The second list counts just for a list of two
    // formats: "Neat" with three formats keeps "1 page". The else branch turns the wording back
    // when the pop-up holds the other one.
    if (pieceServices.contains(service) || (n == 2 && pieceServicesOfTwo.contains(service))) {
        if (const int i = indexOfTitle(popFileFormat, onePage); i >= 0)
            popFileFormat->setItemText(i, onePiece);
    } else if (const int i = indexOfTitle(popFileFormat, onePiece); i >= 0) {
        popFileFormat->setItemText(i, onePage);
    }

    const auto& config = qvDisplayObject->QCloudConfig;
    const bool mail = config && config->ExternalService &&
                      config->ExternalService->strValue.value_or(QString()) == QLatin1String("Quvindra Mail");
    // For mail with an address present, the "1 page" item goes and the pop-up is enabled, whatever
    // the model says. Searchable PDF can be switched while the format is 1. The return skips the
    // fixed-format rules below, which could hide the pop-up again.
    if (mail && val(qvDisplayObject->EmailAddressIsEmpty) == 0) {
        if (const int i = indexOfTitle(popFileFormat, onePage); i >= 0) popFileFormat->removeItem(i);
        popFileFormat->setEnabled(true);
        chkSearchPDF->setEnabled(val(m.FileFormat) == 1);
        return;
    }
    // Four cases follow. Both enabled: the pop-up stays as it is. Format alone: the "1 page" item
    // is removed. Split alone, or neither: the pop-up gives way to a label that names the fixed
    // format.
    const bool e = enabled(m.FileSplit), f = enabled(m.FileFormat);
    if (e && f) return;
    if (f) {
        if (const int i = indexOfTitle(popFileFormat, onePage); i >= 0) popFileFormat->removeItem(i);
        return;
    }
    popFileFormat->setHidden(true);
    labelCloudFileFormat->setHidden(false);
    const QString fixed = text("IDS_TITLE_FORMAT_FIXED");
    if (e) {
        labelCloudFileFormat->setText(QStringLiteral("%1 %2").arg(onePage, fixed));
    } else if (const auto c = fromRaw<QVFileFormat>(val(m.FileFormat)); c && title(*c)) {
        labelCloudFileFormat->setText(QStringLiteral("%1 %2").arg(text(title(*c)), fixed));
    }
    const QSizeF s = fittingSize(labelCloudFileFormat);
    geometry_.setSize(labelCloudFileFormat, s.width(), s.height());
}

// Sizes a description to width w. With UseAISettings at 1 the height is that of the unconstrained
// text if it fits, else a flat 30: with w = 280, a text 300 wide gets 30. Without it, the height
// is measured for text wrapped at w.
void QVDetailFileFormatViewController::placeDescription(QLabel* label, double w) {
    if (val(qvDisplayObject->UseAISettings) == 1) {
        const QSizeF s = fittingSize(label);
        geometry_.setSize(label, w, s.width() <= w ? s.height() : 30);
    } else {
        const QSizeF s = fittingSize(label, w);
        geometry_.setSize(label, w, s.height());
    }
}

// Lays the pane out from top to bottom, each control placed relative to the one above it. y grows
// upwards, so adding to an origin raises a control. Frames are collected in geometry_ and reach
// the widgets with apply() near the end.
void QVDetailFileFormatViewController::setControlPosition() {
    auto& g = geometry_;
    auto& m = *qvDisplayModeDetail;
    g.setOrigin(labelFileFormat, labelPositionX, headY + 3);
    g.setOrigin(btnOption, g.viewWidth() - g.width(btnOption) - RadioDistance, headY);
    // With the option button visible, the pop-up ends 10 before it. Without the button it takes
    // the width of the language pop-up, so that both right edges line up. The button must be
    // positioned first, as its x is used here.
    g.setSize(popFileFormat,
              !btnOption->isHidden() ? g.x(btnOption) - comPositionX - 10 : g.width(popLanguage),
              g.height(popFileFormat));
    QWidget* format = popFileFormat;
    if (!popFileFormat->isHidden()) {
        g.setOrigin(popFileFormat, comPositionX, headY);
    } else {
        format = labelCloudFileFormat;
        g.setOrigin(labelCloudFileFormat, comPositionX, headY + 3);
    }
    QWidget* anchor = !chkSearchPDF->isHidden() ? static_cast<QWidget*>(chkSearchPDF) : format;
    g.placeBelow(chkSearchPDF, comPositionX, format, MinDistance);

    // ref and distance carry the lowest control so far and the gap to leave below it. Each
    // optional block replaces both, and the language row at the end hangs on whatever they hold by
    // then.
    QWidget* ref = anchor;
    double distance = ControlDistance;
    if (!labelchkSearchPDFDesc->isHidden()) {
        const double w = g.width(popLanguage) - 5;
        g.setSize(labelchkSearchPDFDesc, w, fittingSize(labelchkSearchPDFDesc, w).height());
        g.placeBelow(labelchkSearchPDFDesc, comPositionX + 5, chkSearchPDF, MinDistance - 3);
        ref = labelchkSearchPDFDesc;
        distance = RadioDistance;
    } else if (!hidden(m.TextOCRMethod)) {
        const double w = g.right(btnOption) - comPositionX - 13;
        g.placeBelow(labelTextOCR, comPositionX + 5, chkSearchPDF, MinDistance);
        const double x = g.x(labelTextOCR) + 8;
        g.setSize(radioOneClickTextOCR, g.right(btnOption) - g.x(radioCustomOrAITextOCR), 25);
        g.placeBelow(radioOneClickTextOCR, x, labelTextOCR, MinDistance - 3);
        placeDescription(labelOneClickTextOCRDesc, w);
        g.placeBelow(labelOneClickTextOCRDesc, g.x(radioOneClickTextOCR) + 8, radioOneClickTextOCR,
                     MinDistance - 3);
        g.placeBelow(radioCustomOrAITextOCR, x, labelOneClickTextOCRDesc, MinDistance - 3);
        g.setSize(radioCustomOrAITextOCR, g.right(btnOption) - g.x(radioCustomOrAITextOCR), 25);
        // The AI description can be hidden by itself. The last radio button then moves up to the
        // button above it, so no empty space is left.
        if (!labelAITextOCRDesc->isHidden()) {
            placeDescription(labelAITextOCRDesc, w);
            g.placeBelow(labelAITextOCRDesc, g.x(radioCustomOrAITextOCR) + 8, radioCustomOrAITextOCR,
                         MinDistance - 3);
            g.placeBelow(radioCustomTextOCR, x, labelAITextOCRDesc, MinDistance - 3);
        } else {
            g.placeBelow(radioCustomTextOCR, x, radioCustomOrAITextOCR, MinDistance - 3);
        }
        g.setSize(radioCustomTextOCR, g.right(btnOption) - g.x(radioCustomTextOCR), 25);
        ref = radioCustomTextOCR;
        distance = RadioDistance;
    }

    const QSizeF fit = fittingSize(labelLanguage);
    // A caption wider than 170 gets two lines, 40 high instead of 25. Hung from the same top edge,
    // its middle would lie 7.5 lower than that of a one-line caption; raising it by 6 cuts this to
    // 1.5 and keeps it level with the pop-up.
    const bool tall = fit.width() > 170;
    g.setSize(labelLanguage, 170, tall ? 40 : 25);
    g.placeBelow(labelLanguage, labelPositionX, ref, distance);
    if (tall) g.setOrigin(labelLanguage, labelPositionX, g.y(labelLanguage) + 6);
    g.placeBelow(popLanguage, comPositionX, ref, distance);
    g.setOrigin(popLanguage, comPositionX, g.y(popLanguage) + 2);

    const bool rtl = isArabicY();
    g.apply(rtl);
    if (rtl) {
        labelFileFormat->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labelLanguage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The right-to-left direction puts the box or the circle on the right of its text, to
        // match the mirrored frames.
        for (QWidget* w :
             {static_cast<QWidget*>(chkSearchPDF), static_cast<QWidget*>(radioCustomOrAITextOCR),
              static_cast<QWidget*>(radioOneClickTextOCR), static_cast<QWidget*>(radioCustomTextOCR)})
            w->setLayoutDirection(Qt::RightToLeft);
    }
}

void QVDetailFileFormatViewController::dispatch(const qv::redux::ActionPtr& action, const char* name) {
    ProfileStore::dispatchLogged(
        action, QStringLiteral("QVDetailFileFormatViewController %1").arg(QString::fromLatin1(name)));
}

void QVDetailFileFormatViewController::fileFormatChangeAction() {
    auto& m = *qvDisplayModeDetail;
    qint64 t = itemTag(popFileFormat, popFileFormat->currentIndex());
    // The comparison comes before tags 5 and 6 are turned into format 1. Going from single to
    // split PDF gives 6 against a stored 1, so it counts as a change although the stored format
    // stays 1.
    if (t == val(m.FileFormat)) return;
    curFileFormat_ = t;
    // Single and split PDF are one PDF format with a split flag, for folders and shared folders alike.
    const qint64 k = kind();
    // Tag 6 becomes split 1 with format 1, and tag 5 becomes split 0 with format 1. The split flag
    // is written to the model here, because the action below carries just the format.
    if ((k == 0 || k == 1) && (t == 5 || t == 6)) {
        if (m.FileSplit) m.FileSplit->value = t == 6 ? 1 : 0;
        t = 1;
    }
    dispatch(makeDetailAction(T::ColorModeChange, DetailColorModeChange{qvDisplayObject, val(m.DocType), t,
                                                                        QVControlID::kFileFormat}),
             "fileFormatChangeAction");
}

void QVDetailFileFormatViewController::searchPDFChange() {
    auto& m = *qvDisplayModeDetail;
    const qint64 on = chkSearchPDF->isChecked() ? 1 : 0;
    const qint64 k = kind();
    // For the cloud kinds the model is updated before the action is sent. For the other kinds the
    // new value travels in the action alone.
    if ((k == 2 || k == 3) && m.PDFSearchable) m.PDFSearchable->value = on;
    dispatch(makeDetailAction(T::ReceiptValueChange,
                              DetailReceiptValueChange{qvDisplayObject, on, QVControlID::kPDFSearchable}),
             "SearchPDFChange");
}

// Handles a language choice. Choosing the current language does nothing, and tag -1 is a command
// rather than a language, so it must be caught before the tag is stored.
void QVDetailFileFormatViewController::languageChangeAction() {
    auto& m = *qvDisplayModeDetail;
    const qint64 tag = itemTag(popLanguage, popLanguage->currentIndex());
    if (tag == val(m.PDFLagOcr)) return;
    if (tag == -1) {
        // The further-languages item: the updater, and the previous language selected again.
        addDetailOtherLanguages(popLanguage);
        // Without this the command item would stay selected as if it were the language. The index
        // is searched for again because the item list may have changed, and setCurrentIndex does
        // not raise activated, so the handler is not entered again.
        for (int i = 0; i < popLanguage->count(); ++i)
            if (itemTag(popLanguage, i) == val(m.PDFLagOcr)) popLanguage->setCurrentIndex(i);
        return;
    }
    // The action names the control and the document type but carries no value, so the model has to
    // hold the new one before the dispatch.
    if (m.PDFLagOcr) m.PDFLagOcr->value = tag;
    dispatch(
        makeDetailAction(T::ActionChange,
                         DetailActionChange{qvDisplayObject, QVControlID::kPDFLagOcr, val(m.DocType), {}}),
        "LanguageChangeAction");
}

void QVDetailFileFormatViewController::textOCRMethodChangeAction(QRadioButton* sender) {
    auto& m = *qvDisplayModeDetail;
    if (!sender) return;
    // Since the buttons are not auto-exclusive, a click on the selected one switches it off.
    // Setting it again keeps the current method visibly selected.
    sender->setChecked(true);
    if (m.TextOCRMethod) m.TextOCRMethod->value = sender->property("tag").toLongLong();
    dispatch(makeDetailAction(
                 T::ActionChange,
                 DetailActionChange{qvDisplayObject, QVControlID::kTextOCRMethod, val(m.DocType), {}}),
             "textOCRMethodChangeAction");
}

// Created on first use and kept, so later calls open the same sheet object. officeOptionWindow
// works the same way.
FileFormatOptionSheetController* QVDetailFileFormatViewController::formatOptionWindow() {
    if (!formatOptionWindow_) formatOptionWindow_ = new FileFormatOptionSheetController(this);
    return formatOptionWindow_;
}

OfficeFormatOptionSheetController* QVDetailFileFormatViewController::officeOptionWindow() {
    if (!officeOptionWindow_) officeOptionWindow_ = new OfficeFormatOptionSheetController(this);
    return officeOptionWindow_;
}

// Opens the options that fit the stored format: 7 to 9 lead to the office sheet, number 6, and the
// others to the general sheet, number 5. A stored format of 8 thus gives sheet 6 and is passed on
// as the format.
void QVDetailFileFormatViewController::optionAction() {
    const qint64 format = val(qvDisplayModeDetail->FileFormat);
    const bool office = format >= 7 && format <= 9;
    const qint64 sheet = office ? 6 : 5;
    // With no openOptionWindow callback set, the controller opens its own sheet. With one set, it
    // announces the sheet to the store and then leaves the opening to the callback.
    if (!openOptionWindow) {
        if (office)
            openDetailSheet(officeOptionWindow(), qvDisplayObject, "optionAction", QVariant(format));
        else
            openDetailSheet(formatOptionWindow(), qvDisplayObject, "optionAction");
        return;
    }
    const DetailProfileState s =
        DetailProfileState::make(UIError{0, {}}, qvDisplayObject, QVProfileWndID::none, 1, 0, QVProfile(),
                                 sheet, DetailMessageButtons{text("IDS_MSG_YES"), text("IDS_MSG_NO")}, false);
    dispatch(makeDetailAction(T::SheetWndOpen, QVariant::fromValue(s)), "optionAction");
    openOptionWindow(sheet, format);
}

} // namespace qv::profiles
