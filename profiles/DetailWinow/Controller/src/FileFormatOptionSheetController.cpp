/*
 * Runs the file format options sheet: searchable PDF, text recognition method, language, page
 * split and PDF password. A state accepted by updateOnMain sets the object and detail shown, and
 * windowRefresh fills, places and chains the controls from them. Most edits go through sendAction
 * on a copy of the object, while typed passwords are written straight into the detail. okAction
 * and cancelAction end in finish, which closes a sheet of the detail window or sends a window
 * action when the window stands alone.
 */
#include "qv/profiles/detail/FileFormatOptionSheetController.h"

#include "DetailControls.h"
#include "OcrMethodTitles.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/detail/DetailLanguages.h"
#include "qv/profiles/settingform/FormAlerts.h"

#include "QVLog/QVLog.h"
#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/UI/QVButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>

namespace qv::profiles {

namespace {
using T = DetailProfileActionTypes;
using detail_controls::makeCheck;
using detail_controls::makeLabel;

QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}
QString switchAI(const char* name) {
    return qv::dazu::formatWithArguments(text("IDS_Title_SwitchAI"), {QString::fromUtf8(name)});
}
// A missing control reads as 0, the same as one whose value is 0.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}
// A missing control counts as hidden, so its rows take no space in the layout.
bool hiddenModel(const ControlPtr& c) {
    return !c || c->isHidden;
}
void fitWidth(QWidget* w) {
    w->resize(fittingSize(w).toSize());
}
// Both roles are set, as widgets differ in which of the two they draw their text with.
void setTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}
QRadioButton* makeRadio(QWidget* parent, const char* name, qint64 tag) {
    auto* r = new QRadioButton(parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setProperty("tag", tag);
    // Without auto-exclusion Qt neither unchecks the other radios nor keeps a checked one checked
    // when it is clicked again. The click handlers therefore set the checks of the whole group
    // themselves from the tag.
    r->setAutoExclusive(false);
    return r;
}
// The distance from the top of the body to the base of its first row.
constexpr int kBodyTop = 60;
} // namespace

// The 5 is the sheet number that the opening state carries for this sheet.
FileFormatOptionSheetController::FileFormatOptionSheetController(QObject* parent)
    : QVDetailSheetWndController(QStringLiteral("FileFormatOptionWndController"), 5, parent) {}

// Pairs with the registration at the end of buildWindow; without it a theme change could still
// reach a destroyed controller.
FileFormatOptionSheetController::~FileFormatOptionSheetController() {
    qv::appkit::removeObserverForThemeChange(this);
}

// Types 1 and 5 share the document title. An unlisted type gives an empty title.
QString FileFormatOptionSheetController::getLagLabel(qint64 docType) {
    switch (docType) {
    case 1:
    case 5:
        return text("IDS_TITLE_PAPERLAGOCR_DOCUMENT");
    case 2:
        return text("IDS_TITLE_PAPERLAGOCR_CARD");
    case 3:
        return text("IDS_TITLE_PAPERLAGOCR_RECEIPT_FOR_CLOUD");
    default:
        return {};
    }
}

// Sorts the destinations into the layouts the sheet knows. 2 and 3 stand for themselves and 4
// counts only on device type 51; the rest gives 0, the local layout with page split and password
// rows. Destination 4 on another device type is therefore 0 here.
qint64 FileFormatOptionSheetController::profileKind() const {
    const qint64 d = qvDisplayObject->Destination->value;
    if (d == 2 || d == 3) return d;
    if (d == 4 && nDeviceType == 51) return 4;
    return 0;
}

// Creates and sizes the controls, then attaches the formatters and connects the signals. Positions
// are mostly left to setControlPosition, which runs with each refresh, as they depend on what is
// hidden.
void FileFormatOptionSheetController::buildWindow(QWidget* w) {
    w->setWindowTitle(text("IDS_TITLE_FROMATOPT_WND"));
    bodyView = new QFrame(w);
    bodyView->setObjectName(QStringLiteral("bodyView"));
    geometry_ = PaneGeometry(bodyView);
    QWidget* b = bodyView;
    labelSearchPDF = makeLabel(b, "labelSearchPDF", "IDS_SEARCHABLEPDF");
    chkSearchPDF = makeCheck(b, "chkSearchPDF", "IDS_TITLE_PDFSEARCHABLE");
    labelchkSearchPDFDesc = makeLabel(b, "labelchkSearchPDFDesc", "IDS_TITLE_LABELCHKSEARCHPDF_DESC");
    labelchkSearchPDFDesc->setWordWrap(true);
    labelTextOCR = makeLabel(b, "labelTextOCR", "IDS_TITLE_PDFSEARCHABLETEXTOCR");
    radioCustomOrAITextOCR = makeRadio(b, "radioCustomOrAITextOCR", 1);
    radioOneClickTextOCR = makeRadio(b, "radioOneClickTextOCR", 2);
    radioCustomTextOCR = makeRadio(b, "radioCustomTextOCR", 3);
    radioCustomOrAITextOCR->setText(switchAI("Ruruvuza VO"));
    radioCustomTextOCR->setText(switchAI("Quvindra Zove"));
    radioOneClickTextOCR->setText(text("IDS_TITLE_ONECLICKTEXTOCR"));
    labelAITextOCRDesc = makeLabel(b, "labelAITextOCRDesc", "IDS_TITLE_AITEXTOCR_DESC");
    labelOneClickTextOCRDesc = makeLabel(b, "labelOneClickTextOCRDesc", "IDS_TITLE_ONECLICKTEXTOCR_DESC");
    for (QLabel* l : {labelAITextOCRDesc, labelOneClickTextOCRDesc})
        l->setWordWrap(true);
    labelLanguage = makeLabel(b, "labelLanguage");
    labelLanguage->setWordWrap(true);
    popLanguage = detail_controls::makePop(b, "popLanguage");
    popLanguage->resize(220, 25);
    labelPageSplit = makeLabel(b, "labelPageSplit", "IDS_TITLE_FILESPLIT");
    radioFileSplit = new QWidget(b);
    radioFileSplit->setObjectName(QStringLiteral("radioFileSplit"));
    radioFileSplitOff = makeRadio(radioFileSplit, "radioFileSplitOff", 0);
    radioFileSplitOn = makeRadio(radioFileSplit, "radioFileSplitOn", 1);
    radioFileSplitOff->setText(text("IDS_TITLE_FILESPLID_OFF"));
    radioFileSplitOn->setText(text("IDS_TITLE_FILESPLID_ON"));
    fitWidth(radioFileSplitOff);
    fitWidth(radioFileSplitOn);
    // The second choice starts 16 after the first. With widths of 40 and 60 it stands at 56 and
    // the group is 116 wide; right to left the first choice goes to 76 and the second to 0.
    radioFileSplitOn->move(radioFileSplitOff->width() + 16, 0);
    if (isArabicY()) {
        // Right to left the first choice stands on the right.
        radioFileSplitOff->move(radioFileSplitOn->width() + 16, 0);
        radioFileSplitOn->move(0, 0);
    }
    radioFileSplit->resize(radioFileSplitOff->width() + 16 + radioFileSplitOn->width(),
                           std::max(radioFileSplitOff->height(), 20));
    txtPageNum = new QLineEdit(b);
    txtPageNum->setObjectName(QStringLiteral("txtPageNum"));
    txtPageNum->resize(40, 22);
    txtPageNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stepperNum = new QSpinBox(b);
    stepperNum->setObjectName(QStringLiteral("stepperNum"));
    // The range matches the clamp in showPageCount and pageCountEdited, so a value set there is
    // not changed again by the spin box.
    stepperNum->setRange(1, 999);
    stepperNum->resize(17, 24);
    // Only the arrows of the spin box are wanted. It is 17 wide and its own number is transparent,
    // because txtPageNum shows the count.
    stepperNum->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    labelPageNum = makeLabel(b, "labelPageNum", "IDS_TITLE_SPLITPAGENUMBER");
    labelPageCountMsg = makeLabel(b, "labelPageCountMsg", "IDS_PAGE_COUNT_MSG");
    labelPageCountMsg->setWordWrap(true);
    labelPassword = makeLabel(b, "labelPassword", "IDS_TITLE_LABEL_PDFPASSWORD");
    chkPdfPassword = makeCheck(b, "chkPdfPassword", "IDS_TITLE_CHK_PDFPASSWORD");
    chkFixedPdfPassword = makeCheck(b, "chkFixedPdfPassword", "IDS_TITLE_CHK_FIXEDPDFPASSWORD");
    labelPdfPassword = makeLabel(b, "labelPdfPassword", "IDS_TITLE_LABEL_PDFPASSWORD");
    labelPdfPasswordAgain = makeLabel(b, "labelPdfPasswordAgain", "IDS_TITLE_LABEL_PDFPASSWORDAGAIN");
    pdfPassword = new QLineEdit(b);
    pdfPassword->setObjectName(QStringLiteral("pdfPassword"));
    pdfPasswordAgain = new QLineEdit(b);
    pdfPasswordAgain->setObjectName(QStringLiteral("pdfPasswordAgain"));
    for (QLineEdit* f : {pdfPassword, pdfPasswordAgain}) {
        f->setEchoMode(QLineEdit::Password);
        f->resize(170, 22);
    }
    // The row titles share one column, as wide as the widest of them.
    int titleWidth = 0;
    for (QLabel* l : {labelSearchPDF, labelPageSplit, labelPassword})
        titleWidth = std::max(titleWidth, int(fittingSize(l).width()));
    for (QLabel* l : {labelSearchPDF, labelPageSplit, labelPassword})
        l->resize(titleWidth, 20);
    // The language title gets the width of the shared column as well but does not help to set it.
    // If its text is wider, it wraps, and setControlPosition gives it two lines.
    labelLanguage->resize(titleWidth, 25);
    for (QWidget* c :
         std::initializer_list<QWidget*>{chkSearchPDF, labelTextOCR, labelPageNum, chkPdfPassword,
                                         chkFixedPdfPassword, labelPdfPassword, labelPdfPasswordAgain})
        fitWidth(c);

    makeOkCancelButtons(w, btnOK, btnCancel);
    qv::appkit::setEscKeyEquivalent(btnCancel);
    w->setFixedWidth(kWindowWidth);
    if (isArabicY()) {
        w->setLayoutDirection(Qt::RightToLeft);
        for (QLabel* l :
             {labelPageCountMsg, labelchkSearchPDFDesc, labelAITextOCRDesc, labelOneClickTextOCRDesc})
            l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    }
    // Comes after the children have been created and given their first sizes, which the layout
    // starts from.
    geometry_.adoptChildren();

    // Three digits at most; up to 16 printable ASCII characters in each password field.
    pageFormatter_ =
        std::make_unique<FormatterValidator>(txtPageNum, std::make_shared<QVTextFormatter>(3, 3, 0, true));
    // Both password fields use the same formatter object, so they accept the same characters and
    // length. Each field still needs a validator of its own.
    const auto password = std::make_shared<QVPDFPSWTextFormatter>();
    passwordFormatter_ = std::make_unique<FormatterValidator>(pdfPassword, password);
    passwordAgainFormatter_ = std::make_unique<FormatterValidator>(pdfPasswordAgain, password);

    for (QRadioButton* r : {radioFileSplitOff, radioFileSplitOn})
        connect(r, &QRadioButton::clicked, this, [this, r] { pdfPageSplitSelectAction(r); });
    for (QRadioButton* r : {radioCustomOrAITextOCR, radioOneClickTextOCR, radioCustomTextOCR})
        connect(r, &QRadioButton::clicked, this, [this, r] { textOCRMethodChangeAction(r); });
    // textEdited fires for typing only, so showPageCount can set the text without starting an
    // edit.
    connect(txtPageNum, &QLineEdit::textEdited, this, [this] { pageCountEdited(); });
    // valueChanged also fires for setValue in code. The places that only bring the spin box in
    // line with the count block its signals, so this runs just for the user's own steps.
    connect(stepperNum, &QSpinBox::valueChanged, this, [this](int v) {
        pageNumValue_ = v;
        showPageCount();
        pageCountChangeAction();
    });
    connect(chkPdfPassword, &QCheckBox::clicked, this, [this] { chkPdfPasswordAction(); });
    connect(chkFixedPdfPassword, &QCheckBox::clicked, this, [this] { chkFixedPdfPasswordAction(); });
    connect(chkSearchPDF, &QCheckBox::clicked, this, [this] { checkPDFAction(); });
    connect(popLanguage, &QComboBox::activated, this, [this](int) { changeLangAction(); });
    // Only typing reaches passwordEdited. The setText calls in windowRefresh and the clearing in
    // clearPasswords do not, so neither of them writes to the passwords in the detail.
    for (QLineEdit* f : {pdfPassword, pdfPasswordAgain})
        connect(f, &QLineEdit::textEdited, this, [this, f] { passwordEdited(f); });
    connect(btnOK, &QAbstractButton::clicked, this, [this] { okAction(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    // The first colours are set directly, since the observer reports only later changes.
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
    // A window of its own works on the slice without the detail window.
    if (!bDetail) registerDetailReducer();
}

// Returns early while there is no window or body, as the labels it colours are made in
// buildWindow.
void FileFormatOptionSheetController::doThemeChange() {
    QWidget* w = window();
    if (!w || !bodyView) return;
    const bool dark = qv::appkit::isDarkModeOC();
    QPalette p = w->palette();
    p.setColor(QPalette::Window, dark ? qv::dazu::grey(68) : qv::dazu::grey(241));
    w->setPalette(p);
    w->setAutoFillBackground(true);
    for (QLabel* l : {labelPageCountMsg, labelchkSearchPDFDesc, labelTextOCR, labelAITextOCRDesc,
                      labelOneClickTextOCRDesc})
        setTextColour(l, dark ? qv::dazu::grey(163) : qv::dazu::grey(102));
    // This colour also depends on whether the page count is enabled, not just on the theme.
    // windowRefresh therefore calls doThemeChange after it has set the enabled states.
    setTextColour(labelPageNum, !txtPageNum->isEnabled() ? qv::dazu::grey(102)
                                : dark                   ? QColor(Qt::white)
                                                         : QColor(Qt::black));
}

// bOpenWnd is raised before takeCurrentSlice, so the refresh that the slice starts already centres
// the window. As a sheet of the detail window it gets its state from the opening action and does
// not fetch the slice.
void FileFormatOptionSheetController::prepareShowWindow(const QVariant&) {
    bOpenWnd = true;
    if (!window()) return;
    if (!bDetail) takeCurrentSlice();
    // The focus waits for the event loop, by which time the window can be shown.
    QTimer::singleShot(0, this, [this] {
        if (btnOK) btnOK->setFocus();
    });
}

void FileFormatOptionSheetController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    // Taken before the checks below, so it also follows states this window does not show. finish
    // passes it on as the window to make active after closing.
    profileWndID = s.profileWndID;
    if (!followsState(s) || !s.displayObject) return;
    qvDisplayObject = s.displayObject;
    errorCode = s.errorData;
    nDeviceType = s.deviceType;
    // The detail is looked up by the document type as text. If there is none, the previous detail
    // and docType_ stay and nothing is refreshed.
    const auto detail = findDetail(s.displayObject->DocDetails, QString::number(s.docType));
    if (!detail) return;
    qvDisplayModeDetail = detail;
    docType_ = s.docType;
    windowRefresh();
}

// Shows pageNumValue_ in both controls. The spin box gets it clamped while the text field shows it
// as it is: a count of 0 appears as 0 in the field, with the spin box at 1.
void FileFormatOptionSheetController::showPageCount() {
    // Without the blocker setValue would emit valueChanged, which would overwrite pageNumValue_
    // with the clamped number and dispatch an action in the middle of a refresh.
    const QSignalBlocker quiet(stepperNum);
    stepperNum->setValue(int(std::clamp<qint64>(pageNumValue_, 1, 999)));
    // Arabic shows the count in its own digits.
    const QLocale locale = isArabicY() ? QLocale(QLocale::Arabic) : QLocale::c();
    txtPageNum->setText(locale.toString(pageNumValue_));
}

// Brings the whole sheet in line with the current detail. Values, texts and hidden flags come
// first, since the layout measures the texts and asks what is hidden, and the tab order asks what
// is enabled.
void FileFormatOptionSheetController::windowRefresh() {
    if (!bodyView) return;
    const QVDisplayModeDetail& m = *qvDisplayModeDetail;
    // Codes from 1 to 54 are shown as setting errors; others pass without an alert.
    if (errorCode.errCode >= 1 && errorCode.errCode <= 54) {
        // The answer can come after the controller is gone. The QPointer is null by then, and the
        // answer is dropped.
        QPointer<FileFormatOptionSheetController> self(this);
        settingform::showSettingErrorAlert(window(), errorCode.errCode,
                                           QVariantList(errorCode.errInfo.begin(), errorCode.errInfo.end()),
                                           [self](int answer) {
                                               if (self) self->cancelCallBack(answer);
                                           });
    }
    // Takes the place of each control the detail lacks, so the calls below need no branch of their
    // own. The references to it are used only within this method.
    const ControlModel none;
    const ControlModel& split = m.FileSplit ? *m.FileSplit : none;
    radioFileSplitOff->setChecked(split.value == 0);
    radioFileSplitOn->setChecked(split.value == 1);
    radioFileSplit->setEnabled(split.isEnable);
    radioFileSplit->setHidden(split.isHidden);
    // Has to be set before showPageCount, which reads it.
    pageNumValue_ = val(m.SplitPageNumber);
    showPageCount();
    const ControlModel& pages = m.SplitPageNumber ? *m.SplitPageNumber : none;
    for (QWidget* c : std::initializer_list<QWidget*>{txtPageNum, stepperNum}) {
        c->setEnabled(pages.isEnable);
        c->setHidden(pages.isHidden);
    }
    labelLanguage->setText(getLagLabel(val(m.DocType)));
    if (m.PDFLagOcr) {
        if (profileKind() == 4)
            QVControlSetting::setLanguagePopButtonForNP(popLanguage, *m.PDFLagOcr);
        else
            QVControlSetting::setLanguagePopButtonForCloud(popLanguage, *m.PDFLagOcr);
    }
    QVControlSetting::setCheckButton(chkSearchPDF, m.PDFSearchable ? *m.PDFSearchable : none, false);
    // The note belongs to kind 4 only and there follows the searchable PDF control; in the other
    // layouts it is always hidden.
    labelchkSearchPDFDesc->setHidden(profileKind() == 4 ? hiddenModel(m.PDFSearchable) : true);
    const ControlModel& method = m.TextOCRMethod ? *m.TextOCRMethod : none;
    for (QRadioButton* r : {radioCustomOrAITextOCR, radioOneClickTextOCR, radioCustomTextOCR})
        QVControlSetting::setRadioButton(r, method, false);
    // The radios take their hidden flag through setRadioButton; the heading and the two notes have
    // to follow it here.
    for (QLabel* l : {labelTextOCR, labelAITextOCRDesc, labelOneClickTextOCRDesc})
        l->setHidden(method.isHidden);
    applyOcrMethodTitles({radioCustomOrAITextOCR, radioOneClickTextOCR, radioCustomTextOCR,
                          labelAITextOCRDesc, labelOneClickTextOCRDesc},
                         *qvDisplayObject, m, qvDisplayObject->Destination->value);
    QVControlSetting::setCheckButton(chkPdfPassword, m.SavePassword2 ? *m.SavePassword2 : none, false);
    QVControlSetting::setCheckButton(chkFixedPdfPassword, m.UseFixedPassword ? *m.UseFixedPassword : none,
                                     true);
    // Password2 decides for both fields whether they are enabled and hidden; those flags of
    // PDFPassword are not read.
    const ControlModel& again = m.Password2 ? *m.Password2 : none;
    for (QLineEdit* f : {pdfPassword, pdfPasswordAgain}) {
        f->setEnabled(again.isEnable);
        f->setHidden(again.isHidden);
    }
    // Both passwords must have a value, otherwise both fields are emptied. One filled field beside
    // an empty one cannot come from a missing value.
    if (m.PDFPassword && m.PDFPassword->strValue && m.Password2 && m.Password2->strValue) {
        pdfPassword->setText(*m.PDFPassword->strValue);
        pdfPasswordAgain->setText(*m.Password2->strValue);
    } else {
        pdfPassword->clear();
        pdfPasswordAgain->clear();
    }
    // passwordEdited compares the next typed text with these copies, so they have to match what
    // the fields show now.
    oldPdfPassword = pdfPassword->text();
    oldPdfPassword2 = pdfPasswordAgain->text();
    doThemeChange();
    setControlPosition();
    recalculateKeyLoop();
}

// Shows the rows of one layout: the language for the cloud kinds and kind 4, page split and
// passwords for the local one. It runs after windowRefresh has applied the hidden flags of the
// single controls and overrides them for these rows. The two flags passed in count only in the
// local layout; the others always show the searchable PDF row.
void FileFormatOptionSheetController::setControlHidden(bool local, bool searchableHidden, bool splitHidden) {
    labelLanguage->setHidden(local);
    popLanguage->setHidden(local);
    labelSearchPDF->show();
    chkSearchPDF->show();
    const std::initializer_list<QWidget*> splitRows{txtPageNum,   stepperNum,        labelPageSplit,
                                                    labelPageNum, labelPageCountMsg, radioFileSplit};
    const std::initializer_list<QWidget*> passwordRows{
        labelPassword,         chkPdfPassword, chkFixedPdfPassword, labelPdfPassword,
        labelPdfPasswordAgain, pdfPassword,    pdfPasswordAgain};
    for (QWidget* c : splitRows)
        c->setHidden(!local);
    for (QWidget* c : passwordRows)
        c->setHidden(!local);
    // The local layout goes on to hide the searchable PDF row or the split rows if their controls
    // are hidden or missing.
    if (!local) return;
    labelSearchPDF->setHidden(searchableHidden);
    chkSearchPDF->setHidden(searchableHidden);
    for (QWidget* c : splitRows)
        c->setHidden(splitHidden);
}

// Lays out the sheet from top to bottom. Each row is placed below one that already has its place,
// so the order of the calls matters. Heights in the geometry count up from the bottom of the body:
// with a body of 384 the first row stands at 324. If the split rows are hidden, the password rows
// move up below the searchable PDF row, or to the top if that is hidden too.
void FileFormatOptionSheetController::setControlPosition() {
    PaneGeometry& g = geometry_;
    const QVDisplayModeDetail& m = *qvDisplayModeDetail;
    const qint64 kind = profileKind();
    const bool local = kind == 0;
    const bool methodHidden = hiddenModel(m.TextOCRMethod);
    int body = 0;
    // The height is fixed for each layout and grows when the recognition methods are shown: 114
    // becomes 404 for kinds 2 and 3, and 384 becomes 624 for the local one. Kind 4 does not depend
    // on them.
    if (kind == 2 || kind == 3)
        body = methodHidden ? 114 : 404;
    else if (kind == 4)
        body = 204;
    else
        body = methodHidden ? 384 : 624;

    // Columns.
    g.setOrigin(labelPageSplit, 5, g.y(labelPageSplit));
    const double X1 = 5, X2 = 5 + g.width(labelPageSplit) + 5;
    // The columns fit the fixed widths: the field starts at X2 + 20 and is 40 wide, then come a
    // gap of 4 and the 17 wide spin box, which ends at X2 + 81, where the unit label begins.
    const double pageX = X2 + 20, stepperX = X2 + 64, unitX = X2 + 81;

    // Must come before the rows are placed, as the code below asks the widgets themselves whether
    // they are hidden.
    setControlHidden(local, hiddenModel(m.PDFSearchable), hiddenModel(m.FileSplit));
    QWidget* w = window();
    bodyView->setGeometry(0, 0, kWindowWidth, body);
    // The 56 below the body hold the buttons. For a body of 384 the window is 440 high, and a
    // button 25 high stands at 402, leaving 13 below it. These are window coordinates, counted
    // from the top.
    w->setFixedHeight(body + 56);
    btnOK->move(kWindowWidth - 100, body + 56 - 13 - btnOK->height());
    btnCancel->move(kWindowWidth - 200, body + 56 - 13 - btnCancel->height());
    if (isArabicY()) {
        // The buttons are children of the window, not of the body, so they are mirrored by hand.
        // OK, 90 wide and 100 from the right edge, ends up 10 from the left, with Cancel at 110.
        btnOK->move(kWindowWidth - btnOK->x() - btnOK->width(), btnOK->y());
        btnCancel->move(kWindowWidth - btnCancel->x() - btnCancel->width(), btnCancel->y());
    }
    // Centres the window once for each opening. Later refreshes leave it where the user has moved
    // it.
    if (bOpenWnd) {
        bOpenWnd = false;
        if (const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            w->move(area.center() - QPoint(kWindowWidth / 2, (body + 56) / 2));
        }
    }

    const double top = body - kBodyTop;
    const double bodyWidth = kWindowWidth;
    const bool searchable = !labelSearchPDF->isHidden();
    if (searchable) {
        g.setOrigin(labelSearchPDF, X1, top - 2);
        g.setOrigin(chkSearchPDF, X2, top);
    }
    // The recognition rows are placed only if the searchable PDF row above them is visible too.
    const bool block = searchable && !methodHidden;
    const double limit = bodyWidth - 15 - X2 - 13;
    // Sizes a note to the available width. With UseAISettings at 1, a text wider than the limit
    // gets a fixed height of 40 and a shorter one keeps its single line. Otherwise the height is
    // measured for the text wrapped at the limit.
    const auto sizeDescription = [&](QLabel* l) {
        if (val(qvDisplayObject->UseAISettings) == 1) {
            const QSizeF fit = fittingSize(l);
            if (fit.width() > limit)
                g.setSize(l, limit, 40);
            else
                g.setSize(l, limit, fit.height());
        } else {
            const QSizeF fit = fittingSize(l, limit);
            g.setSize(l, limit, fit.height());
        }
    };
    // The custom method comes below the note of the radio above it, or right below that radio if
    // the note is hidden. This is a function of its own because the language rows place the radio
    // a second time.
    const auto placeCustomRadio = [&] {
        const QWidget* above = labelAITextOCRDesc->isHidden() ? static_cast<QWidget*>(radioCustomOrAITextOCR)
                                                              : static_cast<QWidget*>(labelAITextOCRDesc);
        const double x = g.x(labelTextOCR) + 8;
        g.setSize(radioCustomTextOCR, bodyWidth - 15 - x, 25);
        g.placeBelow(radioCustomTextOCR, x, above, MinDistance - 3);
    };
    if (block) {
        g.setSize(labelTextOCR, fittingSize(labelTextOCR).width(), fittingSize(labelTextOCR).height());
        // From here each row hangs on the one before: heading, one-click radio and note, the next
        // radio and its note, the custom radio, and then the page split title.
        g.placeBelow(labelTextOCR, X2 + 5, chkSearchPDF, 8);
        const double x = g.x(labelTextOCR) + 8;
        const double radioWidth = bodyWidth - 15 - g.x(radioCustomOrAITextOCR);
        g.setSize(radioOneClickTextOCR, radioWidth, 25);
        g.placeBelow(radioOneClickTextOCR, x, labelTextOCR, MinDistance - 3);
        sizeDescription(labelOneClickTextOCRDesc);
        g.placeBelow(labelOneClickTextOCRDesc, x + 8, radioOneClickTextOCR, MinDistance - 3);
        g.setSize(radioCustomOrAITextOCR, radioWidth, 25);
        g.placeBelow(radioCustomOrAITextOCR, x, labelOneClickTextOCRDesc, MinDistance - 3);
        if (!labelAITextOCRDesc->isHidden()) {
            sizeDescription(labelAITextOCRDesc);
            g.placeBelow(labelAITextOCRDesc, x + 8, radioCustomOrAITextOCR, MinDistance - 3);
        }
        placeCustomRadio();
        g.placeBelow(labelPageSplit, X1, radioCustomTextOCR, 8);
    } else if (searchable) {
        g.placeBelow(labelPageSplit, X1, labelSearchPDF, 8);
    } else {
        g.setOrigin(labelPageSplit, X1, top - 2);
    }
    g.setOrigin(radioFileSplit, X2,
                g.y(labelPageSplit) - 28 + g.height(labelPageSplit) - g.height(radioFileSplit));

    // The language rows (placed also while hidden).
    const QSizeF languageFit = fittingSize(labelLanguage);
    // A title wider than the shared column wraps and gets a height of 40 instead of 25, with small
    // shifts to keep it level with the popup.
    const bool twoLines = languageFit.width() > g.width(labelSearchPDF);
    // This note is visible only in kind 4, where the language row goes below it. In the other
    // layouts the language row follows the custom radio, or the searchable PDF row if the methods
    // are hidden.
    if (!labelchkSearchPDFDesc->isHidden()) {
        const double width = g.width(popLanguage) - 5;
        g.setSize(labelchkSearchPDFDesc, width, fittingSize(labelchkSearchPDFDesc, width).height());
        g.placeBelow(labelchkSearchPDFDesc, X2 + 5, chkSearchPDF, 3);
        g.setSize(labelLanguage, g.width(labelSearchPDF), twoLines ? 40 : 25);
        g.placeBelow(labelLanguage, X1, labelchkSearchPDFDesc, 8);
        g.setOrigin(labelLanguage, X1, g.y(labelLanguage) + (twoLines ? 4 : -2));
        g.placeBelow(popLanguage, X2, labelchkSearchPDFDesc, 8);
    } else {
        g.setSize(labelLanguage, g.width(labelSearchPDF), twoLines ? 40 : 25);
        if (twoLines && !methodHidden) placeCustomRadio();
        g.placeBelow(labelLanguage, X1,
                     methodHidden ? static_cast<QWidget*>(labelSearchPDF) : radioCustomTextOCR, 8);
        if (twoLines) g.setOrigin(labelLanguage, X1, g.y(labelLanguage) + 6);
        if (!methodHidden) {
            g.placeBelow(popLanguage, X2, radioCustomTextOCR, 8);
            g.setOrigin(popLanguage, X2, g.y(popLanguage) + 2);
        } else {
            g.placeBelow(popLanguage, X2, chkSearchPDF, 8);
        }
    }

    // The page count and its note.
    g.placeBelow(txtPageNum, pageX, radioFileSplit, 8);
    g.placeBelow(stepperNum, stepperX, radioFileSplit, 8);
    g.setOrigin(stepperNum, stepperX, g.y(stepperNum) + 1.5);
    g.placeBelow(labelPageNum, unitX, radioFileSplit, 8);
    g.setOrigin(labelPageNum, unitX, g.y(labelPageNum) - 1);
    // The note starts 3 left of the page field and ends 15 before the right edge. Its height is
    // measured for that width, since the password rows are placed below it.
    const double noteWidth = bodyWidth - 15 - (pageX - 3);
    g.setSize(labelPageCountMsg, noteWidth, fittingSize(labelPageCountMsg, noteWidth).height());
    g.placeBelow(labelPageCountMsg, pageX - 3, txtPageNum, 8);

    // The password rows.
    if (!labelPageSplit->isHidden())
        g.placeBelow(labelPassword, X1, labelPageCountMsg, 8);
    else if (searchable)
        g.placeBelow(labelPassword, X1, labelSearchPDF, 8);
    else
        g.setOrigin(labelPassword, X1, top - 2);
    g.setOrigin(chkPdfPassword, X2,
                g.y(labelPassword) + 7 + g.height(labelPassword) - g.height(chkPdfPassword));
    g.placeBelow(chkFixedPdfPassword, pageX, chkPdfPassword, 8);
    g.placeBelow(labelPdfPassword, pageX + 5, chkFixedPdfPassword, 8);
    // Both fields start 2 after the right edge of the first password label. The second label is
    // aligned to that same edge: if it lies at 200 and the label is 90 wide, the label starts at
    // 110.
    g.placeBelow(pdfPassword, g.right(labelPdfPassword) + 2, chkFixedPdfPassword, 8);
    g.setOrigin(pdfPassword, g.x(pdfPassword), g.y(pdfPassword) + 3);
    g.placeBelow(labelPdfPasswordAgain, g.right(labelPdfPassword) - g.width(labelPdfPasswordAgain),
                 labelPdfPassword, 13);
    g.placeBelow(pdfPasswordAgain, g.right(labelPdfPassword) + 2, labelPdfPassword, 13);
    g.setOrigin(pdfPasswordAgain, g.x(pdfPasswordAgain), g.y(pdfPasswordAgain) + 3);
    // Comes last, when all rows have their places, and is told whether the text runs right to
    // left.
    g.apply(isArabicY());
}

// Chains the controls of the current layout for the Tab key, ending with Cancel and OK. It depends
// on the enabled states, so it runs at the end of each refresh.
void FileFormatOptionSheetController::recalculateKeyLoop() {
    QList<QWidget*> chain{chkSearchPDF};
    // The radios join the chain if all three are enabled or only the custom one is. With any other
    // mix none of them is added.
    const bool onlyCustom = !radioOneClickTextOCR->isEnabled() && !radioCustomOrAITextOCR->isEnabled() &&
                            radioCustomTextOCR->isEnabled();
    const bool all = radioOneClickTextOCR->isEnabled() && radioCustomOrAITextOCR->isEnabled() &&
                     radioCustomTextOCR->isEnabled();
    const auto radios = [&] {
        if (onlyCustom)
            chain << radioCustomTextOCR;
        else if (all)
            chain << radioOneClickTextOCR << radioCustomOrAITextOCR << radioCustomTextOCR;
    };
    const qint64 kind = profileKind();
    if (qvDisplayObject->Destination->value == 4) {
        chain << popLanguage;
    } else if (kind == 2 || kind == 3) {
        radios();
        if (onlyCustom || all) chain << radioFileSplitOff;
        chain << popLanguage;
    } else {
        radios();
        chain << radioFileSplitOff;
        if (txtPageNum->isEnabled()) chain << txtPageNum << stepperNum;
        for (QWidget* c : std::initializer_list<QWidget*>{chkPdfPassword, chkFixedPdfPassword, pdfPassword,
                                                          pdfPasswordAgain}) {
            // Stops at the first disabled control, so what follows it is left out as well: with
            // the fixed password box disabled, neither password field is in the chain.
            if (!c->isEnabled()) break;
            chain << c;
        }
    }
    chain << btnCancel << btnOK;
    // setTabOrder links two widgets at a time, so the loop stops one short of the end: a chain of
    // five needs four calls.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
    keyLoop_ = chain;
}

// Applies the edit to the detail of docType_ in a copy of the object and dispatches that copy. The
// edit runs before this returns, so the callers' lambdas may capture their locals by reference.
void FileFormatOptionSheetController::sendAction(QVControlID control,
                                                 const std::function<void(QVDisplayModeDetail&)>& edit,
                                                 const char* who) {
    sendDetailActionChange(qvDisplayObject, docType_, control, edit, who);
}

// The tag is the value stored: 0 for off, 1 for on. Both checks are set from it, so clicking the
// checked radio again leaves it checked.
void FileFormatOptionSheetController::pdfPageSplitSelectAction(QRadioButton* sender) {
    const qint64 tag = sender->property("tag").toLongLong();
    radioFileSplitOff->setChecked(tag == 0);
    radioFileSplitOn->setChecked(tag == 1);
    // The count goes along with the split, so the edited copy holds the number that the sheet
    // shows.
    const qint64 pages = pageNumValue_;
    sendAction(
        QVControlID::kFileSplit,
        [&](QVDisplayModeDetail& d) {
            if (d.FileSplit) d.FileSplit->value = tag;
            if (d.SplitPageNumber) d.SplitPageNumber->value = pages;
        },
        "pdfPageSplitSelectAction(_:)");
}

void FileFormatOptionSheetController::pageCountChangeAction() {
    const qint64 pages = pageNumValue_;
    sendAction(
        QVControlID::kSplitPageNumber,
        [&](QVDisplayModeDetail& d) {
            if (d.SplitPageNumber) d.SplitPageNumber->value = pages;
        },
        "pageCountChangeAction(_:)");
}

// Takes over the count while it is typed. "12" is stored as 12 and the text stays as typed. An
// empty field, "0" or text without a number brings back the last count, which is then sent again.
void FileFormatOptionSheetController::pageCountEdited() {
    const double typed = parseTypedNumber(txtPageNum->text());
    // An empty count or 0 is not taken: the last one comes back.
    if (txtPageNum->text().trimmed().isEmpty() || qint64(typed) == 0)
        showPageCount();
    else
        pageNumValue_ = qint64(typed);
    {
        // The spin box has to follow the field silently, or its valueChanged would send the same
        // count a second time.
        const QSignalBlocker quiet(stepperNum);
        stepperNum->setValue(int(std::clamp<qint64>(pageNumValue_, 1, 999)));
    }
    pageCountChangeAction();
}

// Stores the typed password in the shown detail at once and without an action. windowRefresh fills
// the fields from these values, and later actions copy the object that holds them.
void FileFormatOptionSheetController::passwordEdited(QLineEdit* field) {
    const bool first = field == pdfPassword;
    QString& old = first ? oldPdfPassword : oldPdfPassword2;
    // If the old text is "ab " and the new one "ab. ", the full stop is turned back into a space.
    // The result equals the old text, so the field is set to "ab" with two spaces. A full stop
    // typed by the user does not fit this pattern, as the text then ends in the full stop.
    const QString now = field->text();
    // Two typed spaces stay two spaces, never a full stop and a space.
    if (old.endsWith(u' ') && now.endsWith(u' ') && now.size() == old.size() + 1) {
        QString before = now.left(now.size() - 1);
        if (!before.isEmpty() && before.endsWith(u'.')) before[before.size() - 1] = u' ';
        if (before == old) field->setText(before + u' ');
    }
    // Read from the field again, since the text may just have been corrected.
    old = field->text();
    const ControlPtr& target = first ? qvDisplayModeDetail->PDFPassword : qvDisplayModeDetail->Password2;
    if (target) target->strValue = field->text();
}

// One value holds both boxes: 0 without a password, 1 with one, and 2 with a fixed one. Checking
// the first box while the second is still checked therefore gives 2 straight away.
void FileFormatOptionSheetController::chkPdfPasswordAction() {
    const bool on = chkPdfPassword->isChecked();
    const bool fixed = chkFixedPdfPassword->isChecked();
    sendAction(
        QVControlID::kSavePassword2,
        [&](QVDisplayModeDetail& d) {
            if (d.SavePassword2) d.SavePassword2->value = !on ? 0 : fixed ? 2 : 1;
        },
        "chkPdfPasswordAction(_:)");
}

// Changes two controls in one action so that they stay in step. Unchecking goes back to 1, not 0:
// the PDF still gets a password, just not a fixed one.
void FileFormatOptionSheetController::chkFixedPdfPasswordAction() {
    const bool fixed = chkFixedPdfPassword->isChecked();
    sendAction(
        QVControlID::kUseFixedPassword,
        [&](QVDisplayModeDetail& d) {
            if (d.SavePassword2) d.SavePassword2->value = fixed ? 2 : 1;
            if (d.UseFixedPassword) d.UseFixedPassword->value = fixed ? 1 : 0;
        },
        "chkFixedPdfPasswordAction(_:)");
}

// The tag from 1 to 3 is the stored method. The checks are set by comparing with the sender, so
// exactly one radio stays checked, even if it was clicked while checked.
void FileFormatOptionSheetController::textOCRMethodChangeAction(QRadioButton* sender) {
    const qint64 tag = sender->property("tag").toLongLong();
    for (QRadioButton* r : {radioCustomOrAITextOCR, radioOneClickTextOCR, radioCustomTextOCR})
        r->setChecked(r == sender);
    sendAction(
        QVControlID::kTextOCRMethod,
        [&](QVDisplayModeDetail& d) {
            if (d.TextOCRMethod) d.TextOCRMethod->value = tag;
        },
        "textOCRMethodChangeAction(_:)");
}

// Sends its own kind of action instead of using sendAction. For kinds 2 and 3 the value is already
// set in the copy, in the detail of the current document type; for the others it travels only as
// the action's state.
void FileFormatOptionSheetController::checkPDFAction() {
    const qint64 state = chkSearchPDF->isChecked() ? 1 : 0;
    const QSharedPointer<QVDisplayObject> edited = qvDisplayObject->copy();
    const qint64 kind = profileKind();
    if (kind == 2 || kind == 3)
        if (const auto d = findDetail(edited->DocDetails, QString::number(docType_)); d && d->PDFSearchable)
            d->PDFSearchable->value = state;
    detailDispatch(makeDetailAction(T::ReceiptValueChange,
                                    DetailReceiptValueChange{edited, state, QVControlID::kPDFSearchable}),
                   "checkPDFAction");
}

// Picking the language already set does nothing.
void FileFormatOptionSheetController::changeLangAction() {
    const qint64 tag = itemTag(popLanguage, popLanguage->currentIndex());
    if (tag == val(qvDisplayModeDetail->PDFLagOcr)) return;
    // The further-languages item starts the updater and keeps the language.
    if (tag == -1) addDetailOtherLanguages(popLanguage);
    // For the tag -1 the action still goes out, but with the language in the copy unchanged, so -1
    // is never stored as a language.
    sendAction(
        QVControlID::kPDFLagOcr,
        [&](QVDisplayModeDetail& d) {
            if (tag != -1 && d.PDFLagOcr) d.PDFLagOcr->value = tag;
        },
        "changeLangAction");
}

// The passwords are checked only for a fixed password, the value 2. Different texts are reported
// first, so one filled and one empty field count as not the same, and two empty ones as missing.
// After either alert the sheet stays open with its fields untouched.
void FileFormatOptionSheetController::okAction() {
    if (val(qvDisplayModeDetail->SavePassword2) == 2) {
        qint64 code = 0;
        if (pdfPassword->text() != pdfPasswordAgain->text())
            code = qint64(QVUIErrorCode::passwordIsNotSame);
        else if (pdfPassword->text().isEmpty())
            code = qint64(QVUIErrorCode::passwordIsNull);
        if (code) {
            settingform::showUIErrorAlert(window(), code, {}, {});
            return;
        }
    }
    // The fields can be emptied before finish, because the typed passwords are already in the
    // object that finish passes on.
    clearPasswords();
    finish(true, "okAction");
}

void FileFormatOptionSheetController::cancelAction() {
    clearPasswords();
    finish(false, "cancelAction");
}

// Ends the window in one of two ways. As a sheet it dispatches its result and leaves the modal
// loop; on its own it only sends a window action, with save or close standing for the confirmed
// flag.
void FileFormatOptionSheetController::finish(bool keep, const char* who) {
    if (bDetail)
        closeSheet(qvDisplayObject, keep, who);
    else
        // The entry controller closes the window after the window action.
        sendDetailWindowAction(QVProfileWndID::DetailFileFormat, profileWndID,
                               keep ? QVProfileWndAction::save : QVProfileWndAction::close, who);
}

// Runs for OK and cancel alike. Clearing a field in code does not emit textEdited, so the
// passwords in the detail are not emptied with it.
void FileFormatOptionSheetController::clearPasswords() {
    // The fields and the window's copies forget the passwords; the object carries them on.
    if (pdfPassword) pdfPassword->clear();
    if (pdfPasswordAgain) pdfPasswordAgain->clear();
    // Overwritten before being cleared, because clear() alone drops a string without overwriting
    // its characters.
    oldPdfPassword.fill(u'\0');
    oldPdfPassword2.fill(u'\0');
    oldPdfPassword.clear();
    oldPdfPassword2.clear();
}

// Answers the error alert opened by windowRefresh. Only the first button counts as agreement; any
// other answer is sent as false.
void FileFormatOptionSheetController::cancelCallBack(int response) {
    detailDispatch(makeDetailAction(T::ErrorChange, DetailErrorChange{response == settingform::kFirstButton,
                                                                      qvDisplayObject, false}),
                   "cancelCallBack(response:)");
}

} // namespace qv::profiles
