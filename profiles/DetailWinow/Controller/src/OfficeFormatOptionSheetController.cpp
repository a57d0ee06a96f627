/*
 * Runs the option window for the Word, Excel and PowerPoint formats 7, 8 and 9, with one
 * hidden-tab page for each. buildWindow makes all pages once, prepareShowWindow picks the format,
 * and updateOnMain takes the profile state and calls windowRefresh, which fills the page, places
 * its controls and sets the tab order. User actions go the other way: each handler finds the
 * control id for its page and sends an edit of the detail through sendChange. The page, its id
 * table and its tab share one index, so their orders have to agree.
 */
#include "qv/profiles/detail/OfficeFormatOptionSheetController.h"

#include "DetailControls.h"

#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/FixedNames.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/detail/DetailActions.h"
#include "qv/profiles/edit/CommonFuncForEdit.h"

#include "QVLog/QVLog.h"
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>

namespace qv::profiles {

namespace {
using T = DetailProfileActionTypes;
using detail_controls::makeCheck;
using detail_controls::makeLabel;
using C = QVControlID;

// A missing model reads as 0, so in popUpAction picking the entry with tag 0 counts as no change
// when the detail has no such control.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}
// Maps 7, 8 and 9 to 0, 1 and 2, and everything else to -1. The range is tested on the 64-bit
// value before it is narrowed, so a huge number cannot wrap into a valid index. The result indexes
// both pages_ and the tabs.
int indexOf(qint64 format) {
    return format >= 7 && format <= 9 ? int(format - 7) : -1;
}
// Starts from the widget's own palette so the other colours stay. A label draws with WindowText
// and an edit field with Text, so both roles are set.
void setTextColour(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

// The control ids of one format's controls, in the order of the page's check boxes.
struct FormatIds {
    C split, pages, fileSetting, language;
    // Entry i belongs to entry i of Page::checks. buildPage has to add its check boxes in this
    // same order, since windowRefresh and checkAction pair the two lists by position alone.
    QList<C> checks;
    // Empty for Excel, whose page has no image quality pop-up.
    std::optional<C> quality;
};
const FormatIds& idsOf(qint64 format) {
    // Static, so the references that callers keep stay valid. The order is Word, Excel,
    // PowerPoint, as indexOf numbers them. Any other format is clamped: 3 gives -1, then 0, and so
    // Word's ids, which is why the handlers check page() first.
    static const std::array<FormatIds, 3> table{
        FormatIds{C::kWordFileSplit,
                  C::kWordSplitPageNumber,
                  C::kWordFileSetting,
                  C::kWordLagOcr,
                  {C::kWordKeepLines, C::kWordKeepTextColor, C::kWordHighLightError, C::kWordKeepImages},
                  C::kWordImageQuality},
        FormatIds{C::kExcelFileSplit,
                  C::kExcelSplitPageNumber,
                  C::kExcelFileSetting,
                  C::kExcelLagOcr,
                  {C::kExcelTableSetting},
                  std::nullopt},
        FormatIds{C::kPPTFileSplit,
                  C::kPPTSplitPageNumber,
                  C::kPPTFileSetting,
                  C::kPPTLagOcr,
                  {C::kPPTKeepLines, C::kPPTKeepImages},
                  C::kPPTImageQuality}};
    // Only asked for the formats that have a page.
    return table[size_t(std::clamp(indexOf(format), 0, 2))];
}

// The control model of `id` in the format settings of `d`; null when the detail has none.
ControlPtr officeModel(const QVDisplayModeDetail& d, C id) {
    // Each switch leaves by break when the id is not its own, and the search goes on to the next
    // settings block. A Word id with no WordSettings therefore passes through the other two and
    // ends as null. Callers have to test the result, as the edits do, or replace it, as
    // windowRefresh does.
    if (const auto& w = d.WordSettings) switch (id) {
        case C::kWordFileSplit:
            return w->WordFileSplit;
        case C::kWordSplitPageNumber:
            return w->WordSplitPageNumber;
        case C::kWordFileSetting:
            return w->WordFileSetting;
        case C::kWordLagOcr:
            return w->WordLagOcr;
        case C::kWordKeepLines:
            return w->WordKeepLines;
        case C::kWordKeepTextColor:
            return w->WordKeepTextColor;
        case C::kWordHighLightError:
            return w->WordHighLightError;
        case C::kWordKeepImages:
            return w->WordKeepImages;
        case C::kWordImageQuality:
            return w->WordImageQuality;
        default:
            break;
        }
    if (const auto& e = d.ExcelSettings) switch (id) {
        case C::kExcelFileSplit:
            return e->ExcelFileSplit;
        case C::kExcelSplitPageNumber:
            return e->ExcelSplitPageNumber;
        case C::kExcelFileSetting:
            return e->ExcelFileSetting;
        case C::kExcelLagOcr:
            return e->ExcelLagOcr;
        case C::kExcelTableSetting:
            return e->ExcelTableSetting;
        default:
            break;
        }
    if (const auto& p = d.PowerPointSettings) switch (id) {
        case C::kPPTFileSplit:
            return p->PPTFileSplit;
        case C::kPPTSplitPageNumber:
            return p->PPTSplitPageNumber;
        case C::kPPTFileSetting:
            return p->PPTFileSetting;
        case C::kPPTLagOcr:
            return p->PPTLagOcr;
        case C::kPPTKeepLines:
            return p->PPTKeepLines;
        case C::kPPTKeepImages:
            return p->PPTKeepImages;
        case C::kPPTImageQuality:
            return p->PPTImageQuality;
        default:
            break;
        }
    return {};
}

// Null for a format without a page; prepareShowWindow then leaves the window title as it is.
const char* windowTitleKey(qint64 format) {
    switch (format) {
    case 7:
        return "IDS_TITLE_WINDOW_WORDOPTION";
    case 8:
        return "IDS_TITLE_WINDOW_EXCELOPTION";
    case 9:
        return "IDS_TITLE_WINDOW_PPTOPTION";
    default:
        return nullptr;
    }
}
} // namespace

OfficeFormatOptionSheetController::OfficeFormatOptionSheetController(QObject* parent)
    : QVDetailSheetWndController(QStringLiteral("NewFileFormatOptionWndController"), 6, parent) {}

OfficeFormatOptionSheetController::~OfficeFormatOptionSheetController() {
    // Pairs with the registration at the end of buildWindow, so that no theme change reaches this
    // object once it is gone.
    qv::appkit::removeObserverForThemeChange(this);
}

// Null for formats outside 7 to 9. The handlers return on null, while the layout and tab order
// methods still do the part that needs no page.
OfficeFormatOptionSheetController::Page* OfficeFormatOptionSheetController::page(qint64 format) {
    const int i = indexOf(format);
    return i < 0 ? nullptr : &pages_[size_t(i)];
}

void OfficeFormatOptionSheetController::buildWindow(QWidget* w) {
    w->setFixedSize(kWindowWidth, kWindowHeight);
    if (isArabicY()) w->setLayoutDirection(Qt::RightToLeft);
    tabTabView = new qv::dazu::QVBorderTabView(w);
    tabTabView->setObjectName(QStringLiteral("tabTabView"));
    tabTabView->setGeometry(0, 0, kWindowWidth, kTabViewHeight);
    // The tabs are added in the order of indexOf, so tabViewSelect can use the page index as the
    // tab index. Another order here would show one format's page while the handlers work on
    // another's.
    for (qint64 format : {7, 8, 9}) {
        auto* view = new QWidget;
        tabTabView->addTabViewItem(new qv::dazu::QVTabViewItem(QString::number(format), view, format));
        buildPage(format, view);
    }
    // The user cannot switch tabs: the format handed to prepareShowWindow decides which page
    // shows.
    tabTabView->segmentedControl()->hide();
    makeOkCancelButtons(w, btnOK, btnCancel);
    qv::appkit::setEscKeyEquivalent(btnCancel);
    connect(btnOK, &QAbstractButton::clicked, this, [this] { okAction(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
    // Has to come after the page loop, because it reads labels and the count field of every page
    // without testing them for null.
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
    // A window of its own works on the slice without the detail window.
    if (!bDetail) registerDetailReducer();
}

void OfficeFormatOptionSheetController::buildPage(qint64 format, QWidget* v) {
    // The clamp only keeps the index inside the array; buildWindow passes nothing but 7, 8 and 9.
    Page& p = pages_[size_t(std::clamp(indexOf(format), 0, 2))];
    p.view = v;
    // Right to left the boxes of the check boxes and radio buttons stand right of their titles.
    if (isArabicY()) v->setLayoutDirection(Qt::RightToLeft);
    // The prefix goes into the middle of the object names: "label" and "PageSplit" give
    // labelPageSplit for Word, labelExcelPageSplit for Excel and labelPPTPageSplit for PowerPoint.
    // Word's page count note and folder button do not follow this pattern and get their names
    // spelled out below.
    const QString prefix = format == 7   ? QString()
                           : format == 8 ? QStringLiteral("Excel")
                                         : QStringLiteral("PPT");
    const auto name = [&](const char* before, const char* after) {
        return (QString::fromLatin1(before) + prefix + QString::fromLatin1(after)).toLatin1();
    };
    const auto label = [&](const char* before, const char* after, const char* key) {
        return makeLabel(v, name(before, after).constData(), key);
    };
    // Appends to p.checks, so the order of the calls is the order that FormatIds::checks has to
    // match.
    const auto check = [&](const char* objectName, const char* key) {
        auto* c = makeCheck(v, objectName, key);
        c->resize(fittingSize(c).toSize());
        p.checks << c;
        return c;
    };
    v->resize(kWindowWidth, kTabViewHeight - int(qv::dazu::QVBorderTabView::kSegHeight));
    p.labelPageSplit = label("label", "PageSplit", "IDS_FILEFORMAT_OFFICEFILESPLIT");
    p.radioFileSplit = new QWidget(v);
    p.radioFileSplit->setObjectName(QString::fromLatin1(name("radio", "FileSplit")));
    p.radioSplitOff = new QRadioButton(localizedString(QStringLiteral("IDS_FILEFORMAT_OFFICEFILESPLIDOFF")),
                                       p.radioFileSplit);
    p.radioSplitOn = new QRadioButton(localizedString(QStringLiteral("IDS_FILEFORMAT_OFFICEFILESPLIDON")),
                                      p.radioFileSplit);
    // The tag is the value stored in the split model: 0 for off, 1 for on. pageSplitSelectAction
    // reads it back from the clicked button.
    p.radioSplitOff->setProperty("tag", 0);
    p.radioSplitOn->setProperty("tag", 1);
    for (QRadioButton* r : {p.radioSplitOff, p.radioSplitOn}) {
        // Qt refuses to uncheck the checked button of an auto-exclusive group. With that off,
        // windowRefresh and pageSplitSelectAction set both buttons by hand, and a split value that
        // is neither 0 nor 1 leaves both unchecked.
        r->setAutoExclusive(false);
        r->resize(fittingSize(r).toSize());
        connect(r, &QRadioButton::clicked, this, [this, format, r] { pageSplitSelectAction(format, r); });
    }
    // The two choices stand one above the other.
    p.radioSplitOff->move(0, 0);
    p.radioSplitOn->move(0, p.radioSplitOff->height() + 2);
    p.radioFileSplit->resize(std::max(p.radioSplitOff->width(), p.radioSplitOn->width()),
                             p.radioSplitOff->height() + 2 + p.radioSplitOn->height());
    p.txtPageNum = new QLineEdit(v);
    p.txtPageNum->setObjectName(QString::fromLatin1(name("txt", "PageNum")));
    p.txtPageNum->resize(40, 22);
    p.txtPageNum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p.stepperNum = new QSpinBox(v);
    p.stepperNum->setObjectName(QString::fromLatin1(name("stepper", "Num")));
    p.stepperNum->setRange(1, 999);
    p.stepperNum->resize(17, 24);
    // The count is shown in txtPageNum, so the digits of the narrow spin box are made transparent
    // and only its arrows serve.
    p.stepperNum->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; }"));
    p.labelPageNum = label("label", "PageNum", "IDS_TITLE_SPLITPAGENUMBER");
    p.labelPageNum->resize(fittingSize(p.labelPageNum).toSize());
    p.labelPageCountMsg =
        makeLabel(v, format == 7 ? "labelWordPageCountMsg" : name("label", "PageCountMsg").constData(),
                  "IDS_OFFICE_PAGE_COUNT_MSG");
    p.labelPageCountMsg->setWordWrap(true);
    p.labelFileSetting = label("label", "FileSetting", "IDS_FILEFORMAT_OFFICEFILESETTING");
    p.chkFileSetting = makeCheck(v, name("chk", "FileSetting").constData(), "IDS_TITLE_OFFICEFILESETTING");
    p.chkFileSetting->resize(fittingSize(p.chkFileSetting).toSize());
    p.btnFolderOpen = detail_controls::makeButton(
        v, format == 7 ? "btnWordFolderOpen" : name("btn", "FolderOpen").constData(),
        "IDS_FILEFORMAT_OFFICEBTNOPEN");
    p.btnFolderOpen->resize(60, 24);
    CommonFuncForEdit::updateControlPos(p.btnFolderOpen, 5);
    p.labelLanguage = label("label", "Language", "IDS_FILEFORMAT_OFFICELAGOCR");
    p.popLanguage = detail_controls::makePop(v, name("pop", "Language").constData());
    p.popLanguage->resize(220, 25);
    if (format == 8) {
        p.labelOptions = makeLabel(v, "labelExcelTableSetting", "IDS_FILEFORMAT_OFFICETABLESETTING");
        check("chkExcelTableSetting", "IDS_Title_OfficeTableSetting");
        p.descExcelTableSetting =
            makeLabel(v, "descExcelTableSetting", "IDS_FILEFORMAT_OFFICETABLESETTING_DESC");
        p.descExcelTableSetting->setWordWrap(true);
    } else {
        // Word gets four check boxes and PowerPoint two. In both, keep images is added last, and
        // the layout and the tab order rely on finding it with checks.back().
        p.labelOptions = label("label", "TextSettings", "IDS_FILEFORMAT_OFFICETEXTSETTING");
        check(format == 7 ? "chkKeepLines" : "chkPPTKeepLines", "IDS_TITLE_OFFICEKEEPLINES");
        if (format == 7) {
            check("chkKeepTextColor", "IDS_TITLE_OFFICEKEEPTEXTCOLOR");
            check("chkHighLightError", "IDS_TITLE_OFFICEHIGHLIGHTERROR");
        }
        check(format == 7 ? "chkKeepImages" : "chkPPTKeepImages", "IDS_TITLE_OFFICEKEEPIMAGES");
        p.labelImageQuality = label("label", "ImageQuality", "IDS_FILEFORMAT_OFFICEIMAGEQUALITY");
        p.popImageQuality = detail_controls::makePop(v, name("pop", "ImageQuality").constData());
        p.popImageQuality->resize(160, 25);
    }
    // The left column is as wide as its widest title.
    QList<QLabel*> titles{p.labelPageSplit, p.labelFileSetting, p.labelLanguage, p.labelOptions};
    if (p.labelImageQuality) titles << p.labelImageQuality;
    int titleWidth = 0;
    for (QLabel* l : titles)
        titleWidth = std::max(titleWidth, int(fittingSize(l).width()));
    for (QLabel* l : titles) {
        l->resize(titleWidth, 20);
        if (isArabicY()) l->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    }
    if (isArabicY()) {
        p.labelPageNum->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        for (QLabel* l : {p.labelPageCountMsg, p.descExcelTableSetting})
            if (l) l->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    }
    // Comes after the last control is made and sized, since setControlPosition reads sizes from
    // this geometry and places every control through it.
    p.geometry = std::make_unique<PaneGeometry>(v);
    p.geometry->adoptChildren();
    p.pageFormatter =
        std::make_unique<FormatterValidator>(p.txtPageNum, std::make_shared<QVTextFormatter>(3, 3, 0, true));

    // textEdited fires for typing but not for setText, so showPageCount can rewrite the field
    // without coming back here.
    connect(p.txtPageNum, &QLineEdit::textEdited, this, [this, format] { pageCountEdited(format); });
    // valueChanged also fires when code sets the value, so the other methods block the stepper's
    // signals before they do. Only a step by the user gets here; it becomes the page's count, is
    // copied to the text field and is sent.
    connect(p.stepperNum, &QSpinBox::valueChanged, this, [this, format](int value) {
        Page& q = *page(format);
        q.pageNumValue = value;
        showPageCount(q);
        pageCountChangeAction(format);
    });
    // clicked and, below, activated come from the user alone. The values that windowRefresh puts
    // into the controls are therefore not sent back as changes.
    for (QCheckBox* c : QList<QCheckBox*>{p.chkFileSetting} + p.checks)
        connect(c, &QCheckBox::clicked, this, [this, format, c] { checkAction(format, c); });
    for (QComboBox* pop : {p.popLanguage, p.popImageQuality})
        if (pop)
            connect(pop, &QComboBox::activated, this, [this, format, pop](int) { popUpAction(format, pop); });
    connect(p.btnFolderOpen, &QAbstractButton::clicked, this, [this] { openFolderAction(); });
}

void OfficeFormatOptionSheetController::doThemeChange() {
    QWidget* w = window();
    // Without a window or tab view there are no pages to colour yet.
    if (!w || !tabTabView) return;
    const bool dark = qv::appkit::isDarkModeOC();
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, dark ? qv::dazu::grey(68) : qv::dazu::grey(241));
    w->setPalette(palette);
    w->setAutoFillBackground(true);
    tabTabView->setBackgroundColor(dark ? QColor(30, 32, 34) : QColor(Qt::white));
    // Covers all three pages, not just the one on show. The description exists only on the Excel
    // page, hence the null test.
    for (Page& p : pages_) {
        for (QLabel* l : {p.labelPageCountMsg, p.descExcelTableSetting})
            if (l) setTextColour(l, dark ? qv::dazu::grey(163) : qv::dazu::grey(102));
        // The colour depends on whether the count field is enabled, which is why windowRefresh
        // calls this method after it has set the enabled states.
        setTextColour(p.labelPageNum, !p.txtPageNum->isEnabled() ? qv::dazu::grey(102)
                                      : dark                     ? QColor(Qt::white)
                                                                 : QColor(Qt::black));
    }
    tabTabView->update();
}

void OfficeFormatOptionSheetController::prepareShowWindow(const QVariant& param) {
    const auto type = param.typeId();
    // The parameter is the format number; any other type leaves the window and the current format
    // unchanged.
    if (type != QMetaType::Int && type != QMetaType::LongLong) return;
    // Lets the next setControlPosition centre the window. The flag and the format are set before
    // the state is taken, because windowRefresh reads both.
    bOpenWnd = true;
    currentFileFormat_ = param.toLongLong();
    QWidget* w = sheetWindow();
    if (const char* key = windowTitleKey(currentFileFormat_); key && w)
        w->setWindowTitle(localizedString(QString::fromLatin1(key)));
    if (!w) return;
    if (!bDetail) takeCurrentSlice();
    // Waits until the event loop runs again before OK takes the focus and the tab order is set.
    // With this object as context, the call is dropped if the controller is deleted first.
    QTimer::singleShot(0, this, [this] {
        if (btnOK) btnOK->setFocus();
        recalculateKeyLoop(currentFileFormat_);
    });
}

void OfficeFormatOptionSheetController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    profileWndID = s.profileWndID;
    // States that this window does not follow, or that carry no display object, change nothing but
    // the window id, which finish() passes on later.
    if (!followsState(s) || !s.displayObject) return;
    qvDisplayObject = s.displayObject;
    const auto detail = findDetail(s.displayObject->DocDetails, QString::number(s.docType));
    // windowRefresh dereferences qvDisplayModeDetail, so it is reached only once a detail for the
    // state's document type has been found.
    if (!detail) return;
    qvDisplayModeDetail = detail;
    docType_ = s.docType;
    windowRefresh();
}

void OfficeFormatOptionSheetController::tabViewSelect(qint64 format) {
    if (const int i = indexOf(format); i >= 0 && tabTabView) tabTabView->selectTabViewItemAt(i);
}

// Shows p.pageNumValue in both the stepper and the text field. Only the stepper is held to 1 to
// 999: a count of 0 puts 1 in the stepper but 0 in the field, and pageNumValue itself stays 0.
void OfficeFormatOptionSheetController::showPageCount(Page& p) {
    // Without the blocker the new value would run the valueChanged handler, which would overwrite
    // pageNumValue with the clamped number and send it as a user change.
    const QSignalBlocker quiet(p.stepperNum);
    p.stepperNum->setValue(int(std::clamp<qint64>(p.pageNumValue, 1, 999)));
    // Arabic shows the count in its own digits.
    const QLocale locale = isArabicY() ? QLocale(QLocale::Arabic) : QLocale::c();
    p.txtPageNum->setText(locale.toString(p.pageNumValue));
}

void OfficeFormatOptionSheetController::windowRefresh() {
    if (!tabTabView) return;
    tabViewSelect(currentFileFormat_);
    Page* p = page(currentFileFormat_);
    // A format without a page still gets the window size and the button places, and the tab bar
    // stays hidden.
    if (!p) {
        setControlPosition(currentFileFormat_);
        recalculateKeyLoop(currentFileFormat_);
        return;
    }
    const FormatIds& ids = idsOf(currentFileFormat_);
    const QVDisplayModeDetail& m = *qvDisplayModeDetail;
    // Stands in for models the detail does not have, so the code below needs no null tests. It has
    // to outlive the references that the lambda returns; those to real models hold as long as the
    // detail keeps them.
    const ControlModel none;
    const auto model = [&](C id) -> const ControlModel& {
        const ControlPtr c = officeModel(m, id);
        return c ? *c : none;
    };
    const ControlModel& split = model(ids.split);
    p->radioSplitOff->setChecked(split.value == 0);
    p->radioSplitOn->setChecked(split.value == 1);
    p->radioFileSplit->setEnabled(split.isEnable);
    p->radioFileSplit->setHidden(split.isHidden);
    const ControlModel& pages = model(ids.pages);
    // Stored before showPageCount, which reads the count from the page and not from the model.
    p->pageNumValue = pages.value;
    showPageCount(*p);
    for (QWidget* c : std::initializer_list<QWidget*>{p->txtPageNum, p->stepperNum}) {
        c->setEnabled(pages.isEnable);
        c->setHidden(pages.isHidden);
    }
    const ControlModel& fileSetting = model(ids.fileSetting);
    QVControlSetting::setCheckButton(p->chkFileSetting, fileSetting, false);
    // The folder button is usable only while the file setting is on; recalculateKeyLoop applies
    // the same condition to the tab order.
    p->btnFolderOpen->setEnabled(fileSetting.value == 1);
    QVControlSetting::setLanguagePopButtonForNewFileFormat(p->popLanguage, model(ids.language));
    for (qsizetype i = 0; i < p->checks.size(); ++i)
        QVControlSetting::setCheckButton(p->checks[i], model(ids.checks[i]), false);
    // Both tests fail for Excel, which has neither the control id nor the pop-up.
    if (ids.quality && p->popImageQuality)
        QVControlSetting::setPopButton(p->popImageQuality, model(*ids.quality), true, false);
    // The order matters: colours and tab order depend on the enabled and checked states set above.
    doThemeChange();
    setControlPosition(currentFileFormat_);
    recalculateKeyLoop(currentFileFormat_);
}

void OfficeFormatOptionSheetController::setControlPosition(qint64 format) {
    QWidget* w = window();
    if (!w || !tabTabView) return;
    tabTabView->setGeometry(0, 0, kWindowWidth, kTabViewHeight);
    w->setFixedSize(kWindowWidth, kWindowHeight);
    // Centres the window only on the first layout after it was opened. Later refreshes, which
    // follow every state change, leave it where the user moved it.
    if (bOpenWnd) {
        bOpenWnd = false;
        if (const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            w->move(area.center() - QPoint(kWindowWidth / 2, kWindowHeight / 2));
        }
    }
    // OK and Cancel 13 above the bottom edge, OK at the trailing corner.
    const int buttonsY = kWindowHeight - 13 - btnOK->height();
    const bool rtl = isArabicY();
    btnOK->move(rtl ? 10 : kWindowWidth - 100, buttonsY);
    btnCancel->move(rtl ? 110 : kWindowWidth - 200, buttonsY);
    Page* p = page(format);
    if (!p) return;
    PaneGeometry& g = *p->geometry;
    // The value column follows the Word page's split title, on every page.
    const PaneGeometry& word = *pages_[0].geometry;
    // In these frames y grows upwards from the bottom of the page. Each control is placed under
    // the previous one by subtracting a gap and its own height, so a size has to be final before
    // the origin that uses it.
    g.setOrigin(p->labelPageSplit, 5, g.y(p->labelPageSplit));
    // With a title column of 120 this gives 5 + 120 + 5 = 130. Taking Word's width on every page
    // keeps the value column in the same place for all formats.
    const double XR = 5 + word.width(pages_[0].labelPageSplit) + 5;
    const double top = kTabViewHeight - 60 - 2;
    g.setOrigin(p->labelPageSplit, 5, top);
    g.setOrigin(p->radioFileSplit, XR, g.y(p->labelPageSplit) - 28);
    const double split = g.y(p->radioFileSplit);
    // Field, stepper and label share one row. With split at 400, the 22 high field starts at 370
    // and the 24 high stepper at 369.5, so their middles, 381 and 381.5, nearly meet.
    g.setOrigin(p->txtPageNum, XR + 20, split - 8 - g.height(p->txtPageNum));
    g.setOrigin(p->stepperNum, XR + 64, split - 8 - g.height(p->stepperNum) + 1.5);
    g.setOrigin(p->labelPageNum, XR + 81, split - 8 - g.height(p->labelPageNum) - 1);
    // The note takes what is left up to a margin of 15 on the right. Its height follows from the
    // wrapped text at that width, so a longer translation pushes everything below it down.
    const double noteWidth = kWindowWidth - 15 - (XR + 17);
    g.setSize(p->labelPageCountMsg, noteWidth, fittingSize(p->labelPageCountMsg, noteWidth).height());
    g.setOrigin(p->labelPageCountMsg, XR + 17, g.y(p->txtPageNum) - 8 - g.height(p->labelPageCountMsg));
    g.setOrigin(p->labelFileSetting, 5, g.y(p->labelPageCountMsg) - 15 - g.height(p->labelFileSetting));
    const auto fit = [&](QWidget* c) { g.setSize(c, fittingSize(c).width(), g.height(c)); };
    fit(p->chkFileSetting);
    g.setOrigin(p->chkFileSetting, XR, g.y(p->labelFileSetting) + 7);
    const double tabWidth = tabTabView->width();
    g.setOrigin(p->btnFolderOpen, tabWidth - 30 - g.width(p->btnFolderOpen),
                g.y(p->chkFileSetting) - 8 - g.height(p->btnFolderOpen));
    const double folder = g.y(p->btnFolderOpen);
    g.setOrigin(p->labelLanguage, 5, folder - 15 - g.height(p->labelLanguage));
    // The pop-up is 25 high and its title 20. The extra 2 puts their middles at folder - 25.5 and
    // folder - 25, so the two look level.
    g.setOrigin(p->popLanguage, XR, folder - 15 - g.height(p->popLanguage) + 2);
    g.setOrigin(p->labelOptions, 5, g.y(p->labelLanguage) - 15 - g.height(p->labelOptions));
    for (QCheckBox* c : p->checks)
        fit(c);
    if (format == 8) {
        QCheckBox* table = p->checks.front();
        g.setOrigin(table, XR, g.y(p->labelOptions) + 7);
        const double width = kWindowWidth - 15 - (XR + 5);
        g.setSize(p->descExcelTableSetting, width, fittingSize(p->descExcelTableSetting, width).height());
        g.setOrigin(p->descExcelTableSetting, XR + 5, g.y(table) - 3 - g.height(p->descExcelTableSetting));
    } else {
        // Keep lines under the title; the text options 8 apart; keep images 15 below them.
        QCheckBox* keepImages = p->checks.back();
        // Null only for the first check box, which is placed from the title; each later one hangs
        // below the box before it. Word's last gap of 15 sets keep images apart, and on PowerPoint
        // that gap follows keep lines directly.
        QWidget* above = nullptr;
        for (QCheckBox* c : p->checks) {
            if (!above)
                g.setOrigin(c, XR, g.y(p->labelOptions) + 7);
            else
                g.setOrigin(c, XR, g.y(above) - (c == keepImages ? 15 : 8) - g.height(c));
            above = c;
        }
        g.setOrigin(p->labelImageQuality, 5, g.y(keepImages) - 8 - g.height(p->labelImageQuality));
        g.setOrigin(p->popImageQuality, XR, g.y(keepImages) - 8 - g.height(p->popImageQuality) + 2);
    }
    // Mirrored from the left-to-right frames, so a second pass leaves everything in place.
    g.apply(rtl);
}

void OfficeFormatOptionSheetController::recalculateKeyLoop(qint64 format) {
    if (!tabTabView) return;
    tabTabView->segmentedControl()->hide();
    Page* p = page(format);
    if (!p) return;
    // Starts and, further down, ends with the same radio button, so that linking neighbours closes
    // the tab order into a ring.
    QList<QWidget*> chain{p->radioSplitOff};
    // Controls that cannot be used at the moment are left out, so the chain depends on the enabled
    // and checked states and has to be rebuilt after they change.
    if (p->txtPageNum->isEnabled()) chain << p->txtPageNum << p->stepperNum;
    chain << p->chkFileSetting;
    if (p->chkFileSetting->isChecked()) chain << p->btnFolderOpen;
    chain << p->popLanguage;
    for (QCheckBox* c : p->checks)
        chain << c;
    // Word and PowerPoint: the image quality only while images are kept.
    if (p->popImageQuality && p->checks.back()->isChecked()) chain << p->popImageQuality;
    chain << btnCancel << btnOK << p->radioSplitOff;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
    // The repeated first button was needed only to close the ring; keyLoop_ keeps each control
    // once.
    chain.removeLast();
    keyLoop_ = chain;
}

void OfficeFormatOptionSheetController::sendChange(C control,
                                                   const std::function<void(QVDisplayModeDetail&)>& edit,
                                                   const char* who) {
    sendDetailActionChange(qvDisplayObject, docType_, control, edit, who);
}

void OfficeFormatOptionSheetController::pageSplitSelectAction(qint64 format, QRadioButton* sender) {
    Page* p = page(format);
    if (!p) return;
    const qint64 tag = sender->property("tag").toLongLong();
    // A click on the button already chosen would switch it off, as auto-exclusive is off. Setting
    // both from the tag puts it back on.
    p->radioSplitOff->setChecked(tag == 0);
    p->radioSplitOn->setChecked(tag == 1);
    const FormatIds& ids = idsOf(format);
    const qint64 pages = p->pageNumValue;
    // The count is written together with the split choice, under the split's control id, so both
    // reach the detail in one change. The edit captures locals by reference and is valid only
    // during this call.
    sendChange(
        ids.split,
        [&](QVDisplayModeDetail& d) {
            if (const auto m = officeModel(d, ids.split)) m->value = tag;
            if (const auto m = officeModel(d, ids.pages)) m->value = pages;
        },
        "pageSplitSelectAction(_:)");
}

void OfficeFormatOptionSheetController::pageCountChangeAction(qint64 format) {
    Page* p = page(format);
    if (!p) return;
    const C id = idsOf(format).pages;
    const qint64 pages = p->pageNumValue;
    sendChange(
        id,
        [&](QVDisplayModeDetail& d) {
            if (const auto m = officeModel(d, id)) m->value = pages;
        },
        "pageCountChangeAction(_:)");
}

void OfficeFormatOptionSheetController::pageCountEdited(qint64 format) {
    Page* p = page(format);
    if (!p) return;
    // Works on the text as typed and cuts off fractions: 12 is taken as 12, while 0.5 becomes 0
    // and brings the previous count back.
    const double typed = parseTypedNumber(p->txtPageNum->text());
    // An empty count or 0 is not taken: the last one comes back and is sent again.
    if (p->txtPageNum->text().trimmed().isEmpty() || qint64(typed) == 0)
        showPageCount(*p);
    else
        p->pageNumValue = qint64(typed);
    {
        // Blocked because pageCountChangeAction below sends the count itself; an open signal would
        // send it twice and rewrite the text while the user is typing.
        const QSignalBlocker quiet(p->stepperNum);
        p->stepperNum->setValue(int(std::clamp<qint64>(p->pageNumValue, 1, 999)));
    }
    pageCountChangeAction(format);
}

void OfficeFormatOptionSheetController::checkAction(qint64 format, QCheckBox* box) {
    Page* p = page(format);
    if (!p) return;
    const FormatIds& ids = idsOf(format);
    const qsizetype i = p->checks.indexOf(box);
    // The file setting box is not in p.checks, so it is matched first. For the others the position
    // in the list gives the id, and the file setting is only the fallback for an index out of
    // range.
    const C id = box == p->chkFileSetting ? ids.fileSetting : ids.checks.value(i, ids.fileSetting);
    const qint64 state = box->isChecked() ? 1 : 0;
    sendChange(
        id,
        [&](QVDisplayModeDetail& d) {
            if (const auto m = officeModel(d, id)) m->value = state;
        },
        "checkAction(_:)");
}

void OfficeFormatOptionSheetController::popUpAction(qint64 format, QComboBox* pop) {
    Page* p = page(format);
    if (!p) return;
    const FormatIds& ids = idsOf(format);
    // On the Excel page the language pop-up is the only one, so the fallback for the missing
    // quality id does not come into play there.
    const C id = pop == p->popLanguage ? ids.language : ids.quality.value_or(ids.language);
    const qint64 tag = itemTag(pop, pop->currentIndex());
    // The choice already set sends nothing.
    if (tag == val(officeModel(*qvDisplayModeDetail, id))) return;
    sendChange(
        id,
        [&](QVDisplayModeDetail& d) {
            if (const auto m = officeModel(d, id)) m->value = tag;
        },
        "popUpAction(_:)");
}

void OfficeFormatOptionSheetController::openFolderAction() {
    // ensureOfficeBackupFolder() logs why it could not make the folder; nothing is opened then.
    const QString folder = ensureOfficeBackupFolder();
    if (folder.isEmpty()) return;
    // The activator may be unset, and then nothing opens. It takes the folder as a fully encoded
    // file URL, in which a space becomes %20.
    if (const auto& show = qv::dazu::fileViewerActivator())
        show({QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded)});
}

void OfficeFormatOptionSheetController::okAction() {
    finish(true, "okAction(_:)");
}

void OfficeFormatOptionSheetController::cancelAction() {
    finish(false, "cancelAction(_:)");
}

// Ends the window for both buttons, with keep true for OK and false for Cancel. As a sheet of the
// detail window it closes itself; as a window of its own it only sends save or close, with the
// window id taken from the last state.
void OfficeFormatOptionSheetController::finish(bool keep, const char* who) {
    if (bDetail)
        closeSheet(qvDisplayObject, keep, who);
    else
        // The entry controller closes the window after the window action.
        sendDetailWindowAction(QVProfileWndID::OfficeDetailFileFormat, profileWndID,
                               keep ? QVProfileWndAction::save : QVProfileWndAction::close, who);
}

} // namespace qv::profiles
