/*
 * Drives the form in which a scan profile is added or edited, between the store's slice for the
 * window and the widgets. A new slice enters through updateOnMain, which copies it into
 * qvDisplayObject and lets loadViewData refill the controls from that copy. A user action goes the
 * other way: its handler changes the copy, or lets a rules function change it, and dispatches it.
 * Where a question may come first, qvOldDisplayObject holds a snapshot taken before the change,
 * and a declined question sends that snapshot instead. Answers can arrive after the form has gone,
 * so callbacks test alive_ or a QPointer before they touch it.
 */
#include "qv/profiles/settingform/QVProfileContentController.h"

#include "qv/profiles/settingform/CloudRequestService.h"
#include "qv/profiles/settingform/FormPlacement.h"

#include "dazu/common/QVErrorDefine.h"
#include "dazu/common/UI/QVBorderTabView.h"
#include "dazu/common/UI/QVSwitcher.h"
#include "dazu/common/UI/QVTabBtn.h"
#include "qv/appkit/Appearance.h"
#include "qv/profiles/ControlSetting.h"
#include "qv/profiles/Example.h"
#include "qv/profiles/FileCodes.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/ProfileMethods.h"
#include "qv/profiles/UserColors.h"
#include "qv/profiles/detail/DetailWindowReducer.h"
#include "qv/profiles/main/QVHelp.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/settingform/FormAlerts.h"
#include "qv/profiles/store/ProfileCommonTypes.h"
#include "qv/profiles/store/ProfileStore.h"
#include "qv/volumes/Volumes.h"

#include "QVLog/QVLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QThread>

namespace qv::profiles::settingform {

namespace {

// A feed pop-up: its items read on two lines, the mode and what it does. Each line of the chosen
// item that is wider than the button ends in an ellipsis (at its end in the reading direction), so
// that no line is cut off in the middle of a word, also in a right-to-left window.
class FeedPopUp : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Draws the frame and arrow as the style does, then hands the style a shortened text for the
    // label, so the stored item text stays whole and only the painted one is cut.
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        painter.drawComplexControl(QStyle::CC_ComboBox, opt);
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
        // An icon takes its own width and a gap of 4 from the text: in a field 160 wide, a 16 wide
        // icon leaves 140 for each line. Without an icon the text has the full field.
        const int width = field.width() - (opt.currentIcon.isNull() ? 0 : opt.iconSize.width() + 4);
        // Each line is cut by itself: a long second line gets its ellipsis while a short first
        // line stays untouched. The join below restores the line break the label is drawn with.
        QStringList lines = opt.currentText.split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = opt.fontMetrics.elidedText(line, Qt::ElideRight, width);
        opt.currentText = lines.join(QLatin1Char('\n'));
        painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};

} // namespace

namespace {

// Control numbers that updateForControl takes as plain integers; the other handlers pass a
// QVControlID cast to qint64 in the same place.
constexpr qint64 kSettingName = 1, kExplanation = 2, kDestination = 5;
// The setting errors the scan-mode pop-ups answer themselves.
constexpr qint64 kExcellentResolutionsAndLongPageSizeScanON = 43, kOfficeFileFormatChange = 45;
// Width the form is built with, and the fallback in updateControlPostion while there is no parent
// widget to take a width from.
constexpr int kFormWidth = 560;

// A missing model reads as 0, just like a stored 0. Comparisons such as val(d.Destination) == 0
// therefore also hold for a profile without that model.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}

// The rules return their message arguments as strings, while the alert functions take a list of
// variants; this bridges the two and keeps the order, which the placeholders of the message depend
// on.
QVariantList toArgs(const QStringList& list) {
    QVariantList out;
    for (const QString& s : list)
        out << s;
    return out;
}

// The parent owns the label. Wrapping is on by default; callers switch it off for captions that
// must stay on one line, two of which are later sized by their size hint.
QLabel* label(QWidget* parent, const char* key) {
    auto* l = new QLabel(localizedString(key), parent);
    l->setWordWrap(true);
    return l;
}

// A widget's geometry from y-up layout numbers in a container of `height`.
void place(QWidget* w, double x, double yUp, double width, double h, double containerHeight) {
    // flipY needs the widget's height as well as its position, because a y-up frame starts at its
    // lower edge and Qt wants the upper one. The casts drop fractions toward zero.
    w->setGeometry(int(x), int(flipY(yUp, h, containerHeight)), int(width), int(h));
}

// Selects the item whose tag is `tag`, when there is one.
void selectTag(QComboBox* pop, qint64 tag) {
    // The loop runs to the end, so among items with equal tags the last one wins, and without a
    // match the selection stays as it was. setCurrentIndex does not emit activated, so the
    // handlers connected to that signal are not started from here.
    for (int i = 0; i < pop->count(); ++i)
        if (itemTag(pop, i) == tag) pop->setCurrentIndex(i);
}

qint64 selectedTag(const QComboBox* pop) {
    // In an empty pop-up currentIndex is -1, and that is what itemTag is asked for.
    return itemTag(pop, pop->currentIndex());
}

// The text of `key` with each "%@" taking the next argument.
QString formatted(const char* key, const QStringList& arguments) {
    return qv::dazu::formatWithArguments(localizedString(key), arguments);
}

// A pop-up whose menu is validated just before it shows.
class ValidatedPopUp : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Optional hook; while it is unset the list opens as in a plain combo box.
    std::function<void()> aboutToShow;
    void showPopup() override {
        // The hook has to run before the base call: items it removes must be gone by the time the
        // list is laid out and shown.
        if (aboutToShow) aboutToShow();
        QComboBox::showPopup();
    }
};

} // namespace

// One list shared by all instances, returned by reference so that a caller can fill it. It starts
// empty and is read when a service is resolved, when a document type is chosen and when the AI
// switch is turned on.
QList<CloudService>& QVProfileContentController::serviceList() {
    static QList<CloudService> list;
    return list;
}

// A replaceable function that loadViewData calls for a generated name. The built-in one ignores
// the document type and returns the stored name, or an empty string when the model or its text is
// missing.
std::function<QString(const QVDisplayObject&, qint64)>& QVProfileContentController::profileNameBuilder() {
    static std::function<QString(const QVDisplayObject&, qint64)> builder = [](const QVDisplayObject& d,
                                                                               qint64) {
        return d.SettingName ? d.SettingName->strValue.value_or(QString()) : QString();
    };
    return builder;
}

// Holds no function until one is assigned. createUserFolder tests it first, since calling an empty
// std::function throws std::bad_function_call.
std::function<void(const QString&, std::function<void(bool)>)>&
QVProfileContentController::userRootFolderCreator() {
    static std::function<void(const QString&, std::function<void(bool)>)> creator;
    return creator;
}

// Both display objects start as default ones, so the pointers can be dereferenced before the first
// slice arrives. No widget exists yet; viewDidLoad creates them, which is why the loading code
// checks for null widgets.
QVProfileContentController::QVProfileContentController(QWidget* parent)
    : QVProfileBaseViewController(parent), qvDisplayObject(QSharedPointer<QVDisplayObject>::create()),
      qvOldDisplayObject(QSharedPointer<QVDisplayObject>::create()) {
    setObjectName(QStringLiteral("QVProfileContentController"));
}

// The callbacks given to alerts share the flag behind alive_. Clearing it first makes an answer
// that comes later return before it uses the destroyed form; leaving the store ends the updates.
QVProfileContentController::~QVProfileContentController() {
    *alive_ = false;
    unsubscribeFromStore();
}

// Asked for the form's width, the feed row and the mirror pass. layoutPhotoStack asks isArabicY
// instead, so a change to the reading direction has to consider both.
bool QVProfileContentController::isArabic() const {
    return qv::appkit::isArabicOC();
}

// Creates the widgets once and connects them. Frames given to direct children of the content view
// are of no lasting use, as updateControlPostion places those again on each load; the rows inside
// scanSettingContent keep the frames set here, apart from the photo layout.
void QVProfileContentController::buildControls() {
    profileContentView = new QWidget(this);
    profileContentView->setObjectName(QStringLiteral("profileContentView"));
    auto* v = profileContentView;
    labelProfileDescription = label(v, "IDS_TITLE_DESCRIPTION");
    labelDocumentType = label(v, "IDS_TITLE_AUTODOCTYPE");
    // One line only: updateControlPostion gives this caption a fixed height of 20.
    labelDocumentType->setWordWrap(false);
    labelScanSetting = label(v, "IDS_TITLE_SCANSETTING");
    labelStorageDestination = label(v, "IDS_TITLE_SCAN_DESTINATION");
    labelDestinationType = label(v, "IDS_TITLE_TYPE");
    labelTip = label(v, "IDS_TITLE_AUTOTIP");
    coverField = label(v, "IDS_EDIT_COVER");
    coverField->hide();
    btnProfileIcon = new QPushButton(v);
    btnProfileIcon->setObjectName(QStringLiteral("btnProfileIcon"));
    txtProfileName = new QLineEdit(v);
    txtProfileName->setObjectName(QStringLiteral("txtProfileName"));
    txtProfileName->setPlaceholderText(localizedString("IDS_TITLE_SETTINGNAME"));
    // At most 32 units as typed or pasted; a paste ends at its first line break.
    new FormatterValidator(txtProfileName,
                           std::make_shared<QVTextFormatter>(kProfileNameMaxLength, 32, 0, false));
    explanationView = new QPlainTextEdit(v);
    explanationView->setObjectName(QStringLiteral("explanationView"));
    explanationView->setPlaceholderText(localizedString("IDS_TITLE_EXPLANATION"));
    explanationView->setTabChangesFocus(true);
    popDocType = new QComboBox(v);
    popDocType->setObjectName(QStringLiteral("popDocType"));
    imgAIIcon = new QLabel(v);
    uesAISwitch = new qv::dazu::QVSwitcher(v);
    uesAISwitch->setObjectName(QStringLiteral("uesAISwitch"));
    uesAISwitch->setBarColor(QColor(0, 153, 204));
    uesAISwitch->setBarHeight(18);
    uesAISwitch->setFocusPolicy(Qt::StrongFocus);
    labelAISwitch = new QLabel(formatted("IDS_Title_SwitchAI", {QStringLiteral("Ruruvuza VO")}), v);
    descAISwitch = label(v, "IDS_Desc_SwitchAI");
    btnHelp = new QPushButton(QStringLiteral("?"), v);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    scanSettingTabView = new QWidget(v);
    scanSettingTabView->setObjectName(QStringLiteral("scanSettingTabView"));
    tabView = new qv::dazu::QVBorderTabView(scanSettingTabView);
    tabView->setObjectName(QStringLiteral("tabView"));
    // The order is part of the contract: a tab's index is its document type minus one. Selecting a
    // type subtracts 1, tabSelected adds 1 back, and the receipt tab is looked up at index 2, so
    // an item inserted in between would shift all of these.
    for (const char* key :
         {"IDS_DOCTYPE_DOCUMENT_SIMPLE", "IDS_DOCTYPE_BUSINESSCARD_SIMPLE", "IDS_DOCTYPE_RECEIPT_SIMPLE",
          "IDS_DOCTYPE_PHOTO_SIMPLE", "IDS_DOCTYPE_UNCLASSIFIED_SIMPLE"})
        tabView->addTabViewItem(new qv::dazu::QVTabViewItem(localizedString(key), new QWidget));
    // One set of scan-setting controls, moved into the tab on show.
    scanSettingContent = new QWidget(tabView->tabViewItems().front()->view());
    // Top of the next row, 32 apart: colour 12, scan side 44, quality 76, rotation 108, file
    // format 140. After the loop y is 172, from which the title row (176), the Advanced button
    // (198) and the content height (228) follow.
    int y = 12;
    // The tuples hold the addresses of the member pointers, so assigning through *pop fills the
    // members themselves.
    for (auto [pop, name, key] : {std::tuple{&popColor, "popColor", "IDS_TITLE_COLORMODE"},
                                  std::tuple{&popScanSide, "popScanSide", "IDS_TITLE_BUTTONDEFINATION"},
                                  std::tuple{&popQuality, "popQuality", "IDS_TITLE_RESOLUTIONS"},
                                  std::tuple{&popRotation, "popRotation", "IDS_TITLE_MUKIHOSEI"},
                                  std::tuple{&popFileFormat, "popFileFormat", "IDS_TITLE_FILEFORMAT"}}) {
        auto* caption = label(scanSettingContent, key);
        caption->setGeometry(12, y + 3, 150, 18);
        *pop = new QComboBox(scanSettingContent);
        (*pop)->setObjectName(QString::fromLatin1(name));
        (*pop)->setGeometry(170, y, 240, 24);
        // Collects what the photo tab hides. loadScanSettingTab walks this list on each fill,
        // hiding everything for photos and otherwise bringing back only the labels.
        if (*pop == popColor || *pop == popQuality || *pop == popFileFormat) photoHidden << caption << *pop;
        // The captions of scan side and rotation are kept because these two rows stay on the photo
        // tab, where layoutPhotoStack moves them below the corrections together with their
        // pop-ups.
        if (*pop == popScanSide) captionScanSide_ = caption;
        if (*pop == popRotation) captionRotation_ = caption;
        y += 32;
    }
    txtTitlePath = new QLabel(scanSettingContent);
    txtTitlePath->setObjectName(QStringLiteral("txtTitlePath"));
    txtTitlePath->setGeometry(170, y + 4, 300, 18);
    labelScanTitle = new QLabel(scanSettingContent);
    labelScanTitle->setObjectName(QStringLiteral("labelScanTitle"));
    labelScanTitle->setGeometry(12, y + 4, 150, 18);
    photoHidden << txtTitlePath << labelScanTitle;
    txtFileFormat = new QLabel(scanSettingContent);
    txtFileFormat->setObjectName(QStringLiteral("txtFileFormat"));
    // Stands in the pop-up's place for a format that cannot be changed, with its top 4 lower: the
    // pop-up covers 140 to 163, the text 144 to 163. The pop-up must have its frame before this
    // line.
    txtFileFormat->setGeometry(popFileFormat->geometry().adjusted(0, 4, 0, 0));
    txtFileFormat->hide();
    // The scan-side hint stands where the photo tab's hidden quality pop-up stood.
    labelButtonDefinationDesc = new QLabel(scanSettingContent);
    labelButtonDefinationDesc->setObjectName(QStringLiteral("labelButtonDefinationDesc"));
    labelButtonDefinationDesc->setWordWrap(true);
    // QRect::bottom() is the last row inside the rectangle: for the scan-side pop-up 44 + 24 - 1 =
    // 67, so the hint and its help button start at 70.
    labelButtonDefinationDesc->setGeometry(170, popScanSide->geometry().bottom() + 3, 240, 30);
    labelButtonDefinationDesc->hide();
    btnScanSideHelp = new QPushButton(QStringLiteral("?"), scanSettingContent);
    btnScanSideHelp->setObjectName(QStringLiteral("tab.btnHelp"));
    btnScanSideHelp->setGeometry(415, popScanSide->geometry().bottom() + 3, 22, 22);
    btnScanSideHelp->hide();
    connect(btnScanSideHelp, &QPushButton::clicked, this, [this] { scanSideHelpAction(); });
    txtTitlePath->setCursor(Qt::PointingHandCursor);
    // A plain label takes no focus and has no click signal. The focus policy makes it reachable
    // with the Tab key, and the event filter turns a click or a key into the title window.
    txtTitlePath->setFocusPolicy(Qt::StrongFocus);
    txtTitlePath->installEventFilter(this);
    // The photo corrections stand where the pop-ups the photo tab hides stood: colour, format and
    // title path.
    int correctionY = 12;
    // Only first positions: when the corrections are shown, layoutPhotoStack stacks the boxes anew
    // with their descriptions in between.
    for (auto [box, name, key] : {std::tuple{&chkAutoHosei, "chkAutoHosei", "IDS_TITLE_AUTOHOSEI"},
                                  std::tuple{&chkRedEyeHosei, "chkRedEyeHosei", "IDS_TITLE_REDEYEHOSEI"},
                                  std::tuple{&chkFadingHosei, "chkFadingHosei", "IDS_TITLE_FADINGHOSEI"}}) {
        *box = new QCheckBox(localizedString(key), scanSettingContent);
        (*box)->setObjectName(QString::fromLatin1(name));
        (*box)->setGeometry(12, correctionY, 300, 20);
        // The steps give the tops 12, 140 and 172, which are those of the colour row, the format
        // row and the start of the title row.
        correctionY += correctionY == 12 ? 128 : 32;
    }
    labelImageSetting = label(scanSettingContent, "IDS_LABEL_IMAGESETTING");
    labelImageSetting->setObjectName(QStringLiteral("labelImageSetting"));
    for (auto [desc, name, key] :
         {std::tuple{&labelAutoHoseiDesc, "labelAutoHoseiDesc", "IDS_TITLE_AUTOHOSEIDESC"},
          std::tuple{&labelRedEyeHoseiDesc, "labelRedEyeHoseiDesc", "IDS_TITLE_REDEYEHOSEIDESC"},
          std::tuple{&labelFadingHoseiDesc, "labelFadingHoseiDesc", "IDS_TITLE_FADINGHOSEIDESC"}}) {
        *desc = label(scanSettingContent, key);
        (*desc)->setObjectName(QString::fromLatin1(name));
        // A QFont carries its size either in points or in pixels and reports -1 for the one not
        // set, hence the two branches. The pixel size is a whole number kept at 1 or more: 13
        // becomes 11.05 and is cut to 11.
        QFont small = (*desc)->font();
        if (small.pointSizeF() > 0)
            small.setPointSizeF(small.pointSizeF() * 0.85);
        else if (small.pixelSize() > 0)
            small.setPixelSize(std::max(1, int(small.pixelSize() * 0.85)));
        (*desc)->setFont(small);
        (*desc)->setForegroundRole(QPalette::PlaceholderText);
    }
    // Hidden from the start; loadScanSettingTab decides on each fill whether the corrections and
    // their texts show.
    for (QWidget* w :
         {static_cast<QWidget*>(labelImageSetting), static_cast<QWidget*>(labelAutoHoseiDesc),
          static_cast<QWidget*>(labelRedEyeHoseiDesc), static_cast<QWidget*>(labelFadingHoseiDesc)})
        w->hide();
    // clicked comes only from the user. loadScanSettingTab calls setChecked on each fill, which
    // emits toggled but not clicked, so filling the form does not send a correction back to the
    // store.
    connect(chkAutoHosei, &QCheckBox::clicked, this, [this] { chkAutoHoseiAction(); });
    connect(chkRedEyeHosei, &QCheckBox::clicked, this, [this] { chkRedEyeHoseiAction(); });
    connect(chkFadingHosei, &QCheckBox::clicked, this, [this] { chkFadingHoseiAction(); });
    // activated, unlike currentIndexChanged, is silent when code changes the selection, so a
    // refill never looks like a choice. All five pop-ups share one handler, which tells them apart
    // by their widget tag.
    for (QComboBox* pop : {popColor, popScanSide, popQuality, popRotation, popFileFormat})
        connect(pop, qOverload<int>(&QComboBox::activated), this, [this, pop] { scanModeCom(pop); });
    auto button = [this](const char* name, const char* key) {
        auto* b = new QPushButton(localizedString(key), scanSettingContent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnFormatOption = button("btnFormatOption", "IDS_TITLE_OPTION");
    // 12 + 4 * 32 = 140 is the top of the fifth row, so the button stands beside the file-format
    // pop-up. A row added before that one needs a change here too.
    btnFormatOption->setGeometry(415, 12 + 4 * 32, 92, 24);
    photoHidden << btnFormatOption;
    btnAdvanced = button("btnAdvanced", "IDS_TITLE_ADVANCED");
    btnAdvanced->setGeometry(170, y + 26, 160, 24);
    scanSettingContent->resize(540, y + 56);
    // The feed row under the tab view; the feed layout places it.
    labelFeed = new QLabel(scanSettingTabView);
    labelFeed->setObjectName(QStringLiteral("labelFeed"));
    labelUTurn = label(scanSettingTabView, "IDS_EDITADDVIEW_UTURN");
    // One line, because loadFeedOptions sizes this label and the return-path label by their size
    // hints before it computes the row.
    labelUTurn->setWordWrap(false);
    labelReturnPath = label(scanSettingTabView, "IDS_EDITADDVIEW_RETURNPATH");
    labelReturnPath->setWordWrap(false);
    popFeed = new FeedPopUp(scanSettingTabView);
    popFeed->setObjectName(QStringLiteral("popFeed"));
    // The feed items read on two lines: the mode and what it does.
    popFeed->resize(200, 34);
    popFeedForHawthorn = new FeedPopUp(scanSettingTabView);
    popFeedForHawthorn->setObjectName(QStringLiteral("popFeedForHawthorn"));
    popFeedForHawthorn->resize(200, 34);
    btnOption = new QPushButton(localizedString("IDS_TITLE_OPTION"), scanSettingTabView);
    btnOption->setObjectName(QStringLiteral("btnOption"));
    // Starting place only, 560 - 40 - 92 = 428. loadFeedOptions moves the button by the real width
    // of the area; just the size of 92 by 24 lasts.
    btnOption->setGeometry(kFormWidth - 40 - 92, 0, 92, 24);
    btnOptionForHawthorn = new QPushButton(localizedString("IDS_TITLE_OPTION"), scanSettingTabView);
    btnOptionForHawthorn->setObjectName(QStringLiteral("btnOptionForHawthorn"));
    btnOptionForHawthorn->setGeometry(kFormWidth - 40 - 92, 0, 92, 24);
    connect(popFeed, qOverload<int>(&QComboBox::activated), this, [this] { btnFeedAction(); });
    connect(popFeedForHawthorn, qOverload<int>(&QComboBox::activated), this,
            [this] { btnFeedForHawthornAction(); });
    connect(btnAdvanced, &QPushButton::clicked, this, [this] { advancedAction(); });
    connect(btnFormatOption, &QPushButton::clicked, this, [this] { fileFormatOptionAction(); });
    connect(btnOption, &QPushButton::clicked, this, [this] { optionAction(); });
    connect(btnOptionForHawthorn, &QPushButton::clicked, this, [this] { optionForHawthornAction(); });
    // The form also selects tabs itself. It sets loadingTabs_ around those calls, and tabSelected
    // ignores what arrives meanwhile.
    connect(tabView, &qv::dazu::QVBorderTabView::didSelectTabViewItem, this,
            [this](qv::dazu::QVTabViewItem* item) { tabSelected(tabView->indexOfTabViewItem(item)); });
    auto* destination = new ValidatedPopUp(v);
    // The menu is pruned when it opens and not when it is filled, so the decision rests on the
    // store state and the profile as they are at that moment.
    destination->aboutToShow = [this] { validateDestinationMenu(); };
    popDestination = destination;
    popDestination->setObjectName(QStringLiteral("popDestination"));
    popDestination->setToolTip(localizedString("IDS_TOOLTIP_NOTREGISTERTOHOME"));
    appSettingTabView = new QStackedWidget(v);
    // The pane is created without a parent; addWidget below hands it to the stacked widget, which
    // then owns it. The window ID tells it which of the two windows it serves.
    folderPane = new QVDestinationForFolderController;
    folderPane->profileWndID = profileWndID;
    tabFolderItem = folderPane;
    // An alias for the pane's own field, not a second one. saveFolderCheck reads the network path
    // through it and empties it after a rejected path.
    txtFilePathForNP = folderPane->txtFilePathForNP;
    // The internet tab: the service pane over the cloud settings menu.
    tabInternetItem = new QWidget;
    internetPane = new QVDestinationForInternetController(tabInternetItem);
    internetPane->profileWndID = profileWndID;
    cloudSettingMenu = new QVSettingMenuForCloudController(tabInternetItem);
    cloudSettingMenu->profileWndID = profileWndID;
    // Directly below the service pane: with a pane 120 high the menu starts at 120. The position
    // is taken once, from the pane's height at this time.
    cloudSettingMenu->move(0, internetPane->height());
    // An alias as well; loadViewData reads the name of the chosen service from it to build a
    // profile name.
    txtDisplaySvc = internetPane->txtDisplaySvc;
    appSettingTabView->addWidget(tabFolderItem);
    appSettingTabView->addWidget(tabInternetItem);

    connect(btnHelp, &QPushButton::clicked, this, [this] { helpAction(); });
    // textEdited is emitted for typing but not for setText, so the name that loadViewData writes
    // does not count as an edit by the user.
    connect(txtProfileName, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
    // textChanged also fires for text set by code. loadViewData therefore blocks the signal while
    // it writes, and the handler drops a text equal to the model's.
    connect(explanationView, &QPlainTextEdit::textChanged, this, [this] { textViewDidChangeSelection(); });
    connect(popDocType, qOverload<int>(&QComboBox::activated), this, [this] { docTypeAction(); });
    connect(popDestination, qOverload<int>(&QComboBox::activated), this, [this] { destinationAction(); });
    uesAISwitch->action = [this](qv::dazu::QVSwitcher*) { uesAISwitchAction(); };
}

// The widgets are built first, since the size, the tab header, the theme observer and the base
// class's own loading step all come after them. The height set here lasts only until
// updateControlPostion computes one.
void QVProfileContentController::viewDidLoad() {
    buildControls();
    profileContentView->resize(kFormWidth, int(kContentHeightAI));
    resize(kFormWidth, int(kContentHeightAI));
    // The unclassified tab gets no segment of its own.
    auto* header = tabView->segmentedControl();
    if (header->segBtns.size() >= 5) {
        // Only the button leaves the header. The fifth tab item itself stays, so that
        // loadScanSettingView can still select index 4 for document type 5. The size test keeps
        // erase within the list.
        header->segBtns.erase(header->segBtns.begin() + 4);
        header->layoutSegBtns();
        tabView->updateSegmentFrame();
    }
    qv::appkit::addObserverForThemeChange(this);
    QVProfileBaseViewController::viewDidLoad();
}

// The slices of both windows sit in one dictionary under the window's name; this narrows the old
// and the new state to the window's own slice. A missing key, or a state that is no dictionary,
// yields an invalid QVariant, which updateOnMain turns away. Every window ID other than AddProfile
// reads the EditProfile slice.
std::pair<QVariant, QVariant> QVProfileContentController::pickState(const QVariant& oldState,
                                                                    const QVariant& newState) {
    const QString key = profileWndID == QVProfileWndID::AddProfile ? QStringLiteral("AddProfile")
                                                                   : QStringLiteral("EditProfile");
    auto pick = [&](const QVariant& s) {
        const StateDict d = s.value<StateDict>();
        return d.contains(key) ? d.value(key) : QVariant();
    };
    return {pick(oldState), pick(newState)};
}

void QVProfileContentController::updateOnMain(const QVariant& oldValue, const QVariant& newValue) {
    // Widgets may be used only from the thread they live in. Like every Q_ASSERT this vanishes
    // when QT_NO_DEBUG is defined, so callers must keep the rule themselves.
    Q_ASSERT(QThread::currentThread() == thread());
    auto oldCode = [](const auto& state) { return state.uiError; };
    if (profileWndID == QVProfileWndID::AddProfile) {
        // A value of another type, also the invalid one pickState gives for a missing slice,
        // leaves the form and its profile untouched.
        if (!newValue.canConvert<AddProfileState>()) return;
        const auto s = newValue.value<AddProfileState>();
        // The form edits a copy: the slice's display object is never changed in place.
        qvDisplayObject =
            s.qvDisplayObject ? s.qvDisplayObject->copy() : QSharedPointer<QVDisplayObject>::create();
        // Without a stored earlier copy the old object becomes a copy of the current one. It is a
        // separate object either way, so a later edit of qvDisplayObject cannot leak into what a
        // declined question restores.
        qvOldDisplayObject = s.qvDisplayObjectCopy ? s.qvDisplayObjectCopy->copy() : qvDisplayObject->copy();
        nAutoDocType = s.nAutoDocType;
        selectProfile = s.selectTemplate.Profile;
        selectDevice = s.qvDevice;
        uiError = s.uiError;
        selTemplate = s.selectTemplate;
        // The previous error is kept beside the new one because loadViewData decides from the pair
        // whether to raise an alert. A first slice has no predecessor and counts as no error.
        oldUIError =
            oldValue.canConvert<AddProfileState>() ? oldCode(oldValue.value<AddProfileState>()) : UIError{};
        // The panes take the slice before loadViewData runs at the end, as that may read the
        // service name from a field of the internet pane. They are null until buildControls has
        // run.
        if (folderPane) folderPane->takeState(s);
        if (internetPane) internetPane->takeState(s);
        if (cloudSettingMenu) cloudSettingMenu->takeState(s);
    } else {
        if (!newValue.canConvert<EditProfileState>()) return;
        const auto s = newValue.value<EditProfileState>();
        qvDisplayObject =
            s.qvDisplayObject ? s.qvDisplayObject->copy() : QSharedPointer<QVDisplayObject>::create();
        qvOldDisplayObject = s.qvDisplayObjectCopy ? s.qvDisplayObjectCopy->copy() : qvDisplayObject->copy();
        nAutoDocType = s.nAutoDocType;
        bCreateByUser = s.bCreateByUser;
        // The slice names the profile by ID only, so the full record is searched for here. If no
        // ID matches, selectProfile keeps what it held before.
        for (const QVProfile& p : s.qvAllProfiles) {
            if (p.ProfileID == s.selectProfileID) {
                selectProfile = p;
                break;
            }
        }
        selectDevice = s.qvDevice;
        mainProfile = s.mainProfile;
        uiError = s.uiError;
        oldUIError =
            oldValue.canConvert<EditProfileState>() ? oldCode(oldValue.value<EditProfileState>()) : UIError{};
        if (folderPane) folderPane->takeState(s);
        if (internetPane) internetPane->takeState(s);
        if (cloudSettingMenu) cloudSettingMenu->takeState(s);
    }
    loadViewData();
}

// Refills the whole form from qvDisplayObject. The order matters: the scan settings are filled
// before updateControl lays the form out, and the key loop comes last because it reads which
// controls are shown and enabled. An alert, if due, is raised only when the form is complete.
void QVProfileContentController::loadViewData() {
    // A slice may come before viewDidLoad has built the widgets; the members are already updated
    // then and only the display is skipped.
    if (!profileContentView) return;
    auto& d = *qvDisplayObject;
    QVControlSetting::setPopButton(popDocType, *d.DocType, bCreateByUser, false);

    const qint64 kind = qint64(NSProfileMethods::distinguishProfileType(d));
    // Kinds 2 and 3 are the service kinds, shown with the internet pane; every other kind gets the
    // folder pane. controlRules draws the same line when it picks its rule set.
    appSettingTabView->setCurrentWidget(kind == 2 || kind == 3 ? tabInternetItem : tabFolderItem);

    QString name;
    // Only the add window generates names. nameIsGenerated judges from the change flags that the
    // handlers collect and from the application of the template.
    if (profileWndID == QVProfileWndID::AddProfile &&
        nameIsGenerated(nProfileNameChanged, selTemplate.Profile.ApplicationID)) {
        const QString shown = txtDisplaySvc->text();
        // With destination 3 and document type 5 the name comes from the chosen service, unless
        // the pane still shows its text for nothing selected. All other cases go through the
        // replaceable builder.
        if (val(d.Destination) == 3 && val(d.DocType) == 5 &&
            shown != localizedString("IDS_TITLE_UNSELECTED"))
            name = formatted("IDS_NAME_AUTO_SERVICE", {shown});
        else
            name = profileNameBuilder()(d, nAutoDocType);
        // The generated name goes into the form's copy but is not dispatched from here; it travels
        // with the next action that carries the display object.
        d.SettingName->strValue = name;
    } else {
        name = d.SettingName->strValue.value_or(QString());
    }
    txtProfileName->setText(shownProfileName(name));

    // An equal text is not set again, since setPlainText puts the cursor back to the start and
    // clears the undo history, which would disturb somebody typing while each edit comes back from
    // the store.
    if (d.Explanation->strValue && *d.Explanation->strValue != explanationView->toPlainText()) {
        // Without the blocker setPlainText would emit textChanged and run the handler for user
        // edits in the middle of a load.
        const QSignalBlocker block(explanationView);
        explanationView->setPlainText(*d.Explanation->strValue);
    }
    updateProfileIcon();
    QVControlSetting::setPopButton(popDestination, *d.DestinationUI, bCreateByUser, false);

    loadScanSettingView();
    updateControl();
    recalculateKeyLoop();

    // The decision takes the new and the previous code together, so that it can tell an error that
    // has just appeared from one that was already in the last slice.
    if (formShowsError(uiError.errCode, oldUIError.errCode)) {
        // The flag is captured as a shared copy beside this, so it can still be read when the form
        // has been destroyed before the alert is answered.
        auto reply = [this, alive = alive_](int r) {
            if (*alive) msgCallBack(r);
        };
        // Code 92 is shown by the other alert function; both get the same arguments and the same
        // reply.
        if (uiError.errCode == 92)
            showUIError(92, toArgs(uiError.errInfo), reply);
        else
            showSettingError(uiError.errCode, toArgs(uiError.errInfo), reply);
    }
}

// The tab of the document type on show: Document for a network folder; the tab bar hidden for an
// unclassified profile and the whole area for another user's profile.
void QVProfileContentController::loadScanSettingView() {
    const auto& d = *qvDisplayObject;
    // Checked before the type is used as an index: type 0 would select tab -1 and type 6 would
    // point past the fifth tab. In that case the tabs and the feed keep their last content.
    if (nAutoDocType < 1 || nAutoDocType > 5) {
        QV_LOG_ERROR(QStringLiteral("docType error!"));
        return;
    }
    // The flag must surround the selection. Otherwise the tab view's signal would reach
    // tabSelected and could dispatch a type the user never clicked.
    loadingTabs_ = true;
    const qint64 type = val(d.Destination) == 4 ? 1 : nAutoDocType;
    tabView->selectTabViewItemAt(int(type - 1));
    loadingTabs_ = false;
    // Follows the selection, because the single set of controls is moved into whichever tab is
    // selected at this time.
    loadScanSettingTab();
    loadFeed();

    // Usable only for the user's own profile; the segments follow the document-type mode.
    tabView->setIsEnable(bCreateByUser);
    tabView->setVisible(bCreateByUser && !d.DocType->isHidden);
    // With document type 5 the tab content stays but the segment bar goes, as that type has no
    // segment of its own.
    tabView->segmentedControl()->setVisible(val(d.DocType) != 5);
    // An AE scanner's receipt folder profile names its receipt tab for the AE receipts; in German
    // the label is long enough to need its tool tip.
    const bool ae = val(d.DocType) == 3 && val(d.Destination) == 0 && selectDevice.AEDevice == 1;
    // Index 2 holds document type 3, the receipt.
    auto* receipt = tabView->tabViewItems().at(2);
    const QString receiptLabel =
        localizedString(ae ? "IDS_DOCTYPERECEIPTAE_SIMPLE" : "IDS_DOCTYPE_RECEIPT_SIMPLE");
    const bool german =
        QVProfileCommon::getLocalLanguage(qv::appkit::firstPreferredLanguage()) == Languages::LAN_DE;
    // An empty string removes a tool tip left from an earlier load, for instance after a change to
    // a scanner that is not AE.
    receipt->setToolTip(ae && german ? receiptLabel : QString());
    if (receipt->label() != receiptLabel) receipt->setLabel(receiptLabel);
    tabView->setIsAutoDocType(val(d.DocType) == 0);
}

// The feed pop-ups from their models; a profile of another user shows its feed hidden and disabled.
void QVProfileContentController::loadFeed() {
    // feedFill chooses between two ways of filling popFeed, from a list or with one single item;
    // for any other answer the pop-up keeps its items. The return-path pop-up is filled each time,
    // also when it stays hidden.
    const auto& d = *qvDisplayObject;
    const FeedFillChoice fill = feedFill(d, selectDevice.DeviceType);
    if (fill.fill == FeedFill::Standard)
        QVControlSetting::setFeedPopButton(popFeed, *d.ContinueScan, bCreateByUser, fill.tamarack);
    else if (fill.fill == FeedFill::TamarackItem)
        QVControlSetting::setFeedPopButtonTamarack(popFeed, *d.ContinueScan, fill.item, bCreateByUser);
    QVControlSetting::setFeedPopButton(popFeedForHawthorn, *d.ContinueScanForReturnPath, bCreateByUser,
                                       false);
    QVControlSetting::updateControlState(labelFeed, *d.ContinueScan, bCreateByUser);
    QVControlSetting::updateControlState(popFeed, *d.ContinueScan, bCreateByUser);
    // The return-path label, pop-up and option button show or hide together, after the model of
    // that feed.
    const bool returnPath = !d.ContinueScanForReturnPath->isHidden;
    for (QWidget* w : {static_cast<QWidget*>(labelReturnPath), static_cast<QWidget*>(popFeedForHawthorn),
                       static_cast<QWidget*>(btnOptionForHawthorn)})
        w->setVisible(returnPath);
}

// The feed row under the tab view: beside the option button, or for the two-path model from the
// left edge with the U-turn text.
void QVProfileContentController::loadFeedOptions() {
    const auto& d = *qvDisplayObject;
    // Device type 50 is the model with two paper paths; it gets the other row title and the U-turn
    // label.
    const bool plover = selectDevice.DeviceType == 50;
    // Shown without asking the model. This is reached only from updateControlPostion, which
    // returns early for another user's profile, so the feed that loadFeed hid for such a profile
    // stays hidden.
    popFeed->show();
    btnOption->show();
    labelUTurn->setVisible(plover);
    labelFeed->setText(localizedString(plover ? "IDS_SCANVIEW_TITLE_SCANMODE" : "IDS_TITLE_CONTINUESCAN"));
    // After the texts are set, since the size hint follows the text and the title has just been
    // chosen by device.
    for (QLabel* l : {labelFeed, labelUTurn, labelReturnPath})
        l->resize(l->sizeHint());
    // feedRow computes the places from plain numbers and sizes, so everything it depends on has to
    // be gathered here first, including the tab view's frame, which the caller sets shortly
    // before.
    FeedRowInput in;
    in.deviceType = selectDevice.DeviceType;
    in.arabic = isArabic();
    in.returnPathShown = !d.ContinueScanForReturnPath->isHidden;
    in.areaWidth = scanSettingTabView->width();
    // One past the last row inside the frame: a tab view 300 high at the top has bottom() 299, and
    // the feed row counts from 300.
    in.tabBottom = tabView->geometry().bottom() + 1;
    // The option buttons' left-to-right place: against the area's right edge.
    in.btnOption = QRectF(in.areaWidth - 20 - btnOption->width(), 0, btnOption->width(), btnOption->height());
    in.btnOptionForHawthorn =
        QRectF(in.btnOption.x(), 0, btnOptionForHawthorn->width(), btnOptionForHawthorn->height());
    in.labelFeed = labelFeed->size();
    in.popFeed = popFeed->size();
    in.labelUTurn = labelUTurn->size();
    in.labelReturnPath = labelReturnPath->size();
    in.popFeedForHawthorn = popFeedForHawthorn->size();
    const FeedRow row = feedRow(in);
    // Moves only; every widget keeps the size that went into the calculation.
    auto put = [](QWidget* w, const QRectF& r) { w->move(int(r.x()), int(r.y())); };
    put(labelFeed, row.labelFeed);
    put(popFeed, row.popFeed);
    put(btnOption, row.btnOption);
    put(labelUTurn, row.labelUTurn);
    // While the return path is hidden its widgets keep their last place; the next layout with it
    // shown puts them right.
    if (in.returnPathShown) {
        put(labelReturnPath, row.labelReturnPath);
        put(popFeedForHawthorn, row.popFeedForHawthorn);
        put(btnOptionForHawthorn, row.btnOptionForHawthorn);
    }
}

// The settings of the document type on show, filled from its detail.
void QVProfileContentController::loadScanSettingTab() {
    // The content is moved to the view of the selected tab. setParent hides a widget as a side
    // effect, so the show() after it is needed on every call, also when the parent stays the same.
    if (auto* item = tabView->selectedTabViewItem()) scanSettingContent->setParent(item->view());
    scanSettingContent->show();
    const auto& d = *qvDisplayObject;
    // The same rule as for the choice of the tab: a network folder (destination 4) uses the
    // Document settings whatever type is current.
    const qint64 type = val(d.Destination) == 4 ? 1 : nAutoDocType;
    const auto detail = detailOfType(d, type);
    // Without settings for the type the controls keep what they showed last.
    if (!detail) return;
    // Passed on to each fill below; device types 51 and 52 get the variant of the pop-up contents
    // that the flag selects.
    const bool tamarack = selectDevice.DeviceType == 51 || selectDevice.DeviceType == 52;
    QVControlSetting::setPopButton(popColor, *detail->ColorMode, bCreateByUser, tamarack);
    QVControlSetting::setPopButton(popScanSide, *detail->ButtonDefination, bCreateByUser, tamarack);
    QVControlSetting::setPopButton(popQuality, *detail->Resolutions, bCreateByUser, tamarack);
    // The pop-up can show another format than the stored one, as its choice also depends on the
    // destination and on page splitting. If it equals the stored value the plain fill does; if it
    // differs, the value to show is passed explicitly. With no value the pop-up is not refilled.
    if (const auto format =
            shownFileFormat(val(d.Destination), val(detail->FileFormat), val(detail->FileSplit))) {
        if (*format == val(detail->FileFormat))
            QVControlSetting::setPopButton(popFileFormat, *detail->FileFormat, bCreateByUser, tamarack);
        else // single or split PDF, shown also for another user's profile
            QVControlSetting::setNewPopButton(popFileFormat, *detail->FileFormat, *format, true, tamarack);
    }
    QVControlSetting::setPopButton(popRotation, *detail->MukiHosei, bCreateByUser, tamarack);
    // Remembers the stored format for the option button and for the office question. scanModeCom
    // overwrites it as soon as another format is picked, before any rule has accepted it.
    nCurFileFormat = val(detail->FileFormat);
    btnFormatOption->setEnabled(nCurFileFormat != qint64(QVFileFormat::FileFormat_JPEG));
    labelScanTitle->setText(
        formatted("IDS_TITLE_TYPFNCUSTOMFORMAT", {QVControlSetting::getFileNameTitle(d)}));
    // A service takes the format's options only when it takes searchable PDF.
    const qint64 destination = val(d.Destination);
    // Destination 2 has one service for the whole profile, destination 3 one for each document
    // type, hence the two places the configuration is read from.
    if (destination == 2 || destination == 3) {
        const ResolvedService svc = resolveService(
            destination == 2 ? d.QCloudConfig.get() : detail->QCloudConfig.get(), serviceList());
        btnFormatOption->setVisible(val(detail->DocType) != 4 && svc.service.searchablePDFService);
    }
    // Has to follow the fill of the format pop-up, because it renames and removes items in the
    // list just made.
    loadFileFormatItems(*detail);
    // The rotation shown depends on the scan side too, so the plain fill from the model is
    // corrected afterwards.
    selectTag(popRotation, shownRotation(val(detail->ButtonDefination), val(detail->MukiHosei)));

    const QString title = QVExample::getExampleFileName(d, *detail);
    txtTitlePath->setText(title);
    const double maxWidth = 300;
    // The label gets the width that was fitted, at most for a room of 300, and the tool tip that
    // goes with it. Measuring uses the label's own font, so the font must be final here.
    const TitlePathFit fit =
        fitTitlePath(title, txtTitlePath->fontMetrics().horizontalAdvance(title), maxWidth);
    txtTitlePath->resize(int(fit.width), txtTitlePath->height());
    txtTitlePath->setToolTip(fit.toolTip);

    // The photo tab: corrections in place of colour, quality, format and the title path.
    const bool photo = !detail->AutoHosei->isHidden && type == 4;
    for (auto [box, model] :
         {std::pair{chkAutoHosei, detail->AutoHosei}, std::pair{chkRedEyeHosei, detail->RedEyeHosei},
          std::pair{chkFadingHosei, detail->FadingHosei}}) {
        // Three conditions meet: the type is photo, the model exists and is not hidden. Enabling
        // asks the model too, plus that the profile is the user's own; a missing model leaves the
        // box hidden, disabled and unchecked.
        box->setVisible(type == 4 && model && !model->isHidden);
        box->setEnabled(bCreateByUser && model && model->isEnable);
        box->setChecked(model && model->value == 1);
    }
    // Walks the widgets collected by buildControls. The pop-ups are not shown again here, as that
    // would override the hidden state the fill has just set from their models; the format option
    // button gets its visibility from the destination.
    for (QWidget* w : photoHidden) {
        if (photo)
            w->hide();
        else if (qobject_cast<QLabel*>(w))
            w->show(); // the pop-ups follow their models
    }
    // isVisibleTo asks whether the box would show if the content did. isVisible would still be
    // false while the window is not on the screen yet, and the stack would not be laid out.
    const bool corrections = photo && chkAutoHosei->isVisibleTo(scanSettingContent);
    for (QWidget* w :
         {static_cast<QWidget*>(labelImageSetting), static_cast<QWidget*>(labelAutoHoseiDesc),
          static_cast<QWidget*>(labelRedEyeHoseiDesc), static_cast<QWidget*>(labelFadingHoseiDesc)})
        w->setVisible(corrections);
    // Called with false as well, so that leaving the photo tab puts the rows back where they were
    // built.
    layoutPhotoStack(corrections);
    txtFileFormat->setVisible(!photo && !txtFileFormat->text().isEmpty() && fixedFormat_);
    if (txtFileFormat->isVisible()) popFileFormat->hide();
    // The format's options by destination: hidden on the photo tab of a folder profile; for a
    // network folder only where the scanner delivers searchable PDF there.
    if (destination == 0)
        btnFormatOption->setVisible(!photo);
    else if (destination == 4)
        btnFormatOption->setVisible(
            selectDevice.DeviceType == 51 &&
            QVProfileCommon::getNPSupportSearchPDF(QVProfileCommon::currentState(), selectDevice) == 1);
    // The hint belongs to the photo type and six device types, the same six for which
    // scanSideHelpAction has a topic, so its help button never shows without one.
    const qint64 device = selectDevice.DeviceType;
    const bool hint = nAutoDocType == 4 && (device == 51 || device == 52 || device == 19 || device == 17 ||
                                            device == 18 || device == 23);
    // Scan side 2 gets the simplex text and 1 the duplex text; for another value the label keeps
    // its last text.
    if (hint && val(detail->ButtonDefination) == 2)
        labelButtonDefinationDesc->setText(localizedString("IDS_TITLE_BUTTONDEFINATIONSIMPLEXDESC"));
    else if (hint && val(detail->ButtonDefination) == 1)
        labelButtonDefinationDesc->setText(localizedString("IDS_TITLE_BUTTONDEFINATIONDUPLEXDESC"));
    labelButtonDefinationDesc->setVisible(hint);
    btnScanSideHelp->setVisible(hint);
}

// Puts the photo tab's controls into one column: caption, then each box with its description, then
// scan side and rotation. With false it only restores the built frames. Calling it repeatedly
// gives the same result.
void QVProfileContentController::layoutPhotoStack(bool photo) {
    // The frames are recorded on the first call, before anything has been shifted. Recording them
    // later would take moved frames for the original ones.
    if (scanRowsBase_.isEmpty()) {
        for (QWidget* w : {static_cast<QWidget*>(captionScanSide_), static_cast<QWidget*>(popScanSide),
                           static_cast<QWidget*>(captionRotation_), static_cast<QWidget*>(popRotation),
                           static_cast<QWidget*>(labelButtonDefinationDesc),
                           static_cast<QWidget*>(btnScanSideHelp), static_cast<QWidget*>(chkAutoHosei),
                           static_cast<QWidget*>(chkRedEyeHosei), static_cast<QWidget*>(chkFadingHosei)})
            if (w) scanRowsBase_ << std::pair{w, w->geometry()};
    }
    // Each pass starts from the recorded frames; otherwise the shift at the end would add up with
    // every load.
    for (const auto& [w, frame] : scanRowsBase_)
        w->setGeometry(frame);
    if (!photo) return;
    const int width = scanSettingContent->width() > 0 ? scanSettingContent->width() : 440;
    const bool rtl = isArabicY();
    int y = 8;
    // The height a wrapped label needs depends on the width it gets, here the content without 12
    // on each side. One line is at least 17 high.
    const int captionHeight = labelImageSetting->heightForWidth(width - 24);
    labelImageSetting->setGeometry(12, y, width - 24, std::max(17, captionHeight));
    // A caption of two lines keeps its gap; one line sits 3 below the top.
    y = labelImageSetting->geometry().bottom() + (captionHeight > 17 ? 3 : 6);
    for (auto [box, desc] :
         {std::pair{chkAutoHosei, labelAutoHoseiDesc}, std::pair{chkRedEyeHosei, labelRedEyeHoseiDesc},
          std::pair{chkFadingHosei, labelFadingHoseiDesc}}) {
        const int boxWidth = std::min(box->sizeHint().width(), width - 24);
        // Right to left the box ends 12 before the right edge: in 540 a box 120 wide starts at 540
        // - 12 - 120 = 408.
        box->setGeometry(rtl ? width - 12 - boxWidth : 12, y, boxWidth, 20);
        // The description: one line of 13 points when it fits beside the box's text, else two.
        const int x = rtl ? 0 : 32;
        // Left to right the text may run from 32 to the edge, 508 of 540. Right to left it starts
        // at 0 and ends 5 before the box's right edge: 408 + 120 - 5 = 523.
        const int available = rtl ? box->x() + box->width() - 5 : width - x;
        const int fitted = desc->fontMetrics().horizontalAdvance(desc->text());
        const int height = available > fitted ? 13 : 26;
        desc->setGeometry(x, box->geometry().bottom() + 4, available, height);
        desc->setAlignment(rtl ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
        // With a one-line caption the first box stands at 30 to 49, its one-line description at 53
        // to 65, and the second box starts at 65 + 6 = 71.
        y = desc->geometry().bottom() + 6;
    }
    // Scan side and rotation follow below the stack, as far apart as they were built.
    const int shift = labelFadingHoseiDesc->geometry().bottom() + 8 - popScanSide->y();
    // When all texts take one line the last description ends at 147 and the scan-side row was
    // built at 44, so the shift is 147 + 8 - 44 = 111: scan side moves to 155, rotation from 108
    // to 219. The hint and its button move by the same amount and keep their place under the
    // pop-up.
    for (QWidget* w :
         {static_cast<QWidget*>(captionScanSide_), static_cast<QWidget*>(popScanSide),
          static_cast<QWidget*>(captionRotation_), static_cast<QWidget*>(popRotation),
          static_cast<QWidget*>(labelButtonDefinationDesc), static_cast<QWidget*>(btnScanSideHelp)})
        if (w) w->move(w->x(), w->y() + shift);
}

// The one-page item named for the service, and a format the profile cannot change shown as text.
void QVProfileContentController::loadFileFormatItems(const QVDisplayModeDetail& detail) {
    // Both are reset first, since each early return below means that the format can be chosen and
    // no fixed text is due.
    fixedFormat_ = false;
    txtFileFormat->clear();
    // The model's content can hold different kinds of data. Only a list of items can be renamed or
    // pruned, and only for the user's own profile.
    const auto* list = std::get_if<QList<UIInfo>>(&detail.FileFormat->content);
    if (!list || !bCreateByUser) return;
    const QString onePage = localizedString("IDS_FORMAT_1PAGE"),
                  onePerUnit = localizedString("IDS_FORMAT_1PIECE");
    bool hasOnePage = false;
    for (const UIInfo& info : *list)
        hasOnePage = hasOnePage || info.title == onePage;
    // Goes on for lists of three items, or of two when one of them is the one-page item; any other
    // list stays as filled.
    if (!(list->size() == 3 || (list->size() == 2 && hasOnePage))) return;
    const auto& d = *qvDisplayObject;
    const QString service = tabServiceName(d, detail);
    // With no service attached the wording from the model is right as it is.
    if (service == QLatin1String("none")) return;
    // Only the wording changes, not the tag. If the service counts by piece, the item reading "one
    // page" is retitled, otherwise the reverse. When the item already has the right wording,
    // findText gives -1 and nothing happens.
    const bool perUnit = onePageReadsPerUnit(service, list->size());
    const int i = popFileFormat->findText(perUnit ? onePage : onePerUnit);
    if (i >= 0) popFileFormat->setItemText(i, perUnit ? onePerUnit : onePage);
    // Searches by the page wording, so an item that has just been retitled to the piece wording is
    // not removed.
    auto removeOnePage = [this, &onePage] {
        const int k = popFileFormat->findText(onePage);
        if (k >= 0) popFileFormat->removeItem(k);
    };
    // The mail service with EmailAddressIsEmpty at 0 is settled first: the format stays selectable
    // and only the one-page item goes, whatever the enabled states of the two models say.
    if (d.QCloudConfig->ExternalService->strValue == QLatin1String(kMailService) &&
        val(d.EmailAddressIsEmpty) == 0) {
        btnFormatOption->show();
        removeOnePage();
        popFileFormat->setEnabled(true);
        return;
    }
    const bool splitEnabled = detail.FileSplit->isEnable, formatEnabled = detail.FileFormat->isEnable;
    // The format may change but splitting may not, so the item that stands for splitting by page
    // is taken out and the rest remains a normal choice.
    if (!splitEnabled && formatEnabled) {
        removeOnePage();
        return;
    }
    // With both enabled nothing is fixed. Beyond this line the format itself is locked and will be
    // shown as text.
    if (splitEnabled && formatEnabled) return;
    QString shown;
    // A locked format reads as the one-page item if splitting is still enabled, else by its own
    // title. A raw value that matches no known format leaves the text empty.
    if (splitEnabled) {
        shown = onePage;
    } else if (const auto format = fromRaw<QVFileFormat>(val(detail.FileFormat))) {
        if (const char* key = title(*format)) shown = localizedString(key);
    }
    popFileFormat->hide();
    // loadScanSettingTab reads this flag afterwards to decide whether the text is shown; a stale
    // true would show it for a format that can be chosen.
    fixedFormat_ = true;
    if (!shown.isEmpty())
        txtFileFormat->setText(QStringLiteral("%1 %2").arg(shown, localizedString("IDS_TITLE_FORMAT_FIXED")));
}

// Picks the help topic by device: 17, 19 and 51 share one, 18, 23 and 52 the other. For any other
// device nothing opens.
void QVProfileContentController::scanSideHelpAction() {
    const qint64 device = selectDevice.DeviceType;
    const char* topic = device == 17 || device == 19 || device == 51   ? "ope_scan_set_photo"
                        : device == 18 || device == 23 || device == 52 ? "ope_scan_set_photo_direct"
                                                                       : nullptr;
    if (topic) QVHelp::openURLInBrowser(-1, QString::fromLatin1(topic), 0, false, {}, {});
}

// A tab clicked: the store is told which document type the user looks at. In Auto the unclassified
// tab cannot be chosen.
void QVProfileContentController::tabSelected(int index) {
    if (loadingTabs_ || index < 0) return;
    // In Auto (document type 0) the fifth tab is refused: the tab of the current type is selected
    // again, under the flag so that this does not come back as a click.
    if (val(qvDisplayObject->DocType) == 0 && index == 4) {
        loadingTabs_ = true;
        tabView->selectTabViewItemAt(int(nAutoDocType - 1));
        loadingTabs_ = false;
        return;
    }
    // Clicking the tab already shown changes nothing and is not sent.
    if (index + 1 == nAutoDocType) return;
    // Only the store is told. nAutoDocType and the controls change when the resulting slice
    // arrives, not here.
    dispatch(creator().updateDocType(index + 1));
}

// Sets what may be edited and what is shown, from the models and from whether the profile is the
// user's own. The layout is called last, because the mirror pass skips hidden widgets and the AI
// label's width follows its text.
void QVProfileContentController::updateControl() {
    const auto& d = *qvDisplayObject;
    const bool mine = bCreateByUser;
    txtProfileName->setReadOnly(!(mine && d.SettingName->isEnable));
    explanationView->setReadOnly(!(mine && d.Explanation->isEnable));
    btnProfileIcon->setEnabled(mine && d.ProfileIcon->isEnable);
    for (QWidget* w : {static_cast<QWidget*>(appSettingTabView), scanSettingTabView,
                       static_cast<QWidget*>(labelScanSetting)})
        w->setVisible(mine);
    QVControlSetting::updateControlState(labelDocumentType, *d.DocType, mine);
    QVControlSetting::updateControlState(labelDestinationType, *d.Destination, mine);
    QVControlSetting::updateControlState(labelTip, *d.DocType, mine);
    // Formatted twice: the file name title goes into the inner text, and that result into the
    // description.
    descAISwitch->setText(formatted(
        "IDS_Desc_SwitchAI", {formatted("IDS_Title_FormatAI", {QVControlSetting::getFileNameTitle(d)})}));
    // The switch and its icon, label, description and help button share one condition, so the AI
    // row appears or vanishes as a whole.
    const bool aiShown = mine && !d.UseAISettings->isHidden;
    uesAISwitch->setVisible(aiShown);
    uesAISwitch->setEnabled(mine && d.UseAISettings->isEnable);
    uesAISwitch->setIsOn(d.UseAISettings->value == 1);
    for (QWidget* w : {static_cast<QWidget*>(imgAIIcon), static_cast<QWidget*>(labelAISwitch),
                       static_cast<QWidget*>(descAISwitch), static_cast<QWidget*>(btnHelp)})
        w->setVisible(aiShown);
    QVControlSetting::updateControlState(popDestination, *d.DestinationUI, mine);
    QVControlSetting::updateControlState(labelStorageDestination, *d.DestinationUI, mine);
    updateControlPostion();
}

// Computes the frames of the whole form from the section heights, top to bottom, and mirrors them
// for a right-to-left interface. loadFeedOptions is part of the pass and relies on the tab frame
// set just before it.
void QVProfileContentController::updateControlPostion() {
    // For another user's profile no frame is touched; the form keeps its present layout.
    if (!bCreateByUser) return;
    const auto& d = *qvDisplayObject;
    PlacementInput in;
    in.editOrAddWindow =
        profileWndID == QVProfileWndID::AddProfile || profileWndID == QVProfileWndID::EditProfile;
    in.destinationKind = qint64(NSProfileMethods::distinguishProfileType(d));
    in.destinationValue = val(d.Destination);
    in.notRegisterToDazu = val(d.NotRegisterToDazu);
    in.deviceType = selectDevice.DeviceType;
    in.nAutoDocType = nAutoDocType;
    in.aiOffered = NSProfileMethods::shared().isShowAIControl();
    const SectionHeights h = sectionHeights(in);

    // Width: the superview's, 15 narrower in a right-to-left interface.
    const int width = (parentWidget() ? parentWidget()->width() : kFormWidth) -
                      (isArabic() ? int(kArabicWidthReduction) : 0);
    // sectionHeights may leave the height open; the view then keeps the one it has.
    const double height = h.contentHeight.value_or(profileContentView->height());
    profileContentView->resize(width, int(height));
    resize(width, int(height));

    // Stacked from the top down (y up): the name block, document type, AI row, scan settings and
    // destination.
    const double left = 20, fieldX = 190, fieldW = width - fieldX - 20;
    // The lower edge of what has been placed so far, in y-up numbers, so it falls from row to row.
    // With a height of 600 it starts at 580 and the caption takes it to 563; the name field lands
    // at 563 - 4 - 24 = 535, the explanation at 481, the document type at 445.
    double top = height - 20;
    // Places one row a gap below the last one and returns its lower edge, which the caller stores
    // as the new top. A result that is not stored leaves the next row at the old place.
    auto row = [&](QWidget* w, double x, double w_, double hh, double gap) {
        const double y = top - gap - hh;
        place(w, x, y, w_, hh, height);
        return y;
    };
    // The icon stands beside the name block and is placed with place, not with row, so its 64
    // points do not push the rows down.
    place(btnProfileIcon, left, top - 64, 64, 64, height);
    place(labelProfileDescription, fieldX, top - 17, fieldW, 17, height);
    top -= 17;
    top = row(txtProfileName, fieldX, fieldW, 24, 4);
    top = row(explanationView, fieldX, fieldW, 48, 6);
    const double docTypeY = row(popDocType, fieldX, 200, 24, 12);
    place(labelDocumentType, left, docTypeY, fieldX - left - 8, 20, height);
    top = docTypeY;
    top = row(labelScanSetting, left, fieldW, 17, 12);
    // The point the next section hangs from: the lower edge of the section caption, or that of the
    // AI description when the row is there.
    double anchor = top;
    if (!d.UseAISettings->isHidden) {
        place(imgAIIcon, fieldX, top - 4 - 20, 24, 20, height);
        // The switch follows directly after the label, so the label's natural width sets its
        // place. The help button starts 60 further right: 50 for the switch and a gap of 10.
        const double labelW = labelAISwitch->sizeHint().width();
        place(labelAISwitch, fieldX + 26, top - 6 - 17, labelW, 17, height);
        place(uesAISwitch, fieldX + 26 + labelW, top - 4 - 20, 50, 20, height);
        place(btnHelp, fieldX + 26 + labelW + 60, top - 2 - 22, 22, 22, height);
        // The description takes the room from the icon's right edge to the document-type pop-up's,
        // on two lines when it does not fit on one.
        const double room = popDocType->geometry().right() + 1 - (fieldX + 24);
        const double descH =
            aiDescriptionHeight(descAISwitch->fontMetrics().horizontalAdvance(descAISwitch->text()), room);
        place(descAISwitch, fieldX + 24, top - 6 - 17 - 2 - descH, room, descH, height);
        anchor = top - 6 - 17 - 2 - descH;
        if (isArabic()) {
            for (QWidget* w : {static_cast<QWidget*>(imgAIIcon), static_cast<QWidget*>(uesAISwitch),
                               static_cast<QWidget*>(labelAISwitch), static_cast<QWidget*>(btnHelp),
                               static_cast<QWidget*>(descAISwitch)}) {
                const QRect g = w->geometry();
                // The AI row is mirrored here with an additional shift; the general mirror pass
                // below leaves these five widgets out, otherwise they would be turned back.
                w->move(int(mirroredX(g.x(), g.width(), width, kArabicAIShift)), g.y());
            }
            btnHelp->setLayoutDirection(Qt::RightToLeft);
        }
    }
    top = anchor;
    const qint64 docType = val(d.DocType);
    labelTip->setVisible(docType == 0 && bCreateByUser);
    if (docType == 0) {
        // Without the AI row the tip follows the section caption with no gap, with it 2 lower. The
        // tip takes 17 of height only in Auto; the other types put the tab area straight under the
        // caption.
        top = row(labelTip, fieldX, fieldW, 17, anchor == top && d.UseAISettings->isHidden ? 0 : 2);
        top = row(scanSettingTabView, left, width - 2 * left, h.scanTab, 5);
    } else {
        top = row(scanSettingTabView, left, width - 2 * left, h.scanTab, 2);
    }
    // The tab view at the top of the area, the feed row under it.
    const double tabHeight =
        std::min<double>(scanSettingTabView->height(),
                         scanSettingTabViewHeight(in.destinationKind, selectDevice.DeviceType, nAutoDocType));
    tabView->setGeometry(0, 0, scanSettingTabView->width(), int(tabHeight));
    tabView->updateSegmentFrame();
    // Needs the width of the area and the bottom of the tab view, both final only now.
    loadFeedOptions();
    top = row(labelStorageDestination, left, fieldW, 17, 0);
    const double popY = row(popDestination, fieldX, 240, 24, 0);
    place(labelDestinationType, left, popY - 3, fieldX - left - 8, 20, height);
    top = popY;
    row(appSettingTabView, left, width - 2 * left, h.destinationTab, 5);

    // Right to left: every direct subview mirrored from the left-to-right frame this pass placed, so
    // that repeated layouts give the same frames (the AI row has its own shifted mirror above; hidden
    // views are placed when they show).
    if (isArabic()) {
        // children() also lists objects that are no widgets, which the cast sorts out.
        for (QObject* o : profileContentView->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isHidden() || w == imgAIIcon || w == uesAISwitch || w == labelAISwitch ||
                w == btnHelp || w == descAISwitch)
                continue;
            w->move(int(mirroredX(w->x(), w->width(), width)), w->y());
        }
        labelDestinationType->setAlignment(Qt::AlignLeft);
    }
}

// Removes the service and network-folder items just before the list opens, when
// prunesDestinationMenu says so. Without common data in the store the user ID is passed as an
// empty string.
void QVProfileContentController::validateDestinationMenu() {
    const auto common = QVProfileCommon::getCommonData(QVProfileCommon::currentState());
    if (!prunesDestinationMenu(profileWndID == QVProfileWndID::EditProfile, bCreateByUser,
                               val(qvOldDisplayObject->Destination), val(qvDisplayObject->Destination),
                               mainProfile, common ? common->UserID : QString()))
        return;
    // The items are found by their translated titles, so these keys must be the ones the menu is
    // filled with. A title that is not there is skipped, which makes a second opening harmless.
    for (const char* key : {"IDS_DESTINATION_SERVICE", "IDS_R_DESTINATIONNETWORKFOLDER"}) {
        const int i = popDestination->findText(localizedString(key));
        if (i >= 0) popDestination->removeItem(i);
    }
}

// profileIconLook turns window, device, colours and icon name into a look; this draws it. The
// background goes into a member, because the style sheet that doThemeChange writes needs it again
// at the next change of theme.
void QVProfileContentController::updateProfileIcon() {
    const auto& d = *qvDisplayObject;
    const StateTree state = QVProfileCommon::currentState();
    const auto common = QVProfileCommon::getCommonData(state);
    const ProfileIconLook look = profileIconLook(
        profileWndID == QVProfileWndID::EditProfile, selectDevice.DeviceType,
        d.ProfileIcon ? d.ProfileIcon->strValue.value_or(QString()) : QString(), selectProfile.UserColor,
        common ? std::optional<qint64>(common->UserColor) : std::nullopt,
        QVProfileCommon::getDeviceIsAE(state) == 1);
    // Stays empty when the look is of the tamarack kind and has no tint colour.
    std::optional<QImage> image;
    if (!look.tamarack)
        image = tintImage(UserColor::white, look.iconName, false, ProfileIconSuffix::medium);
    else if (look.tintColor)
        image = tintImageTamarack(UserColor(*look.tintColor), look.iconName, true, ProfileIconSuffix::medium);
    // A missing or null image sets an empty icon, so that the picture of the former profile does
    // not remain on the button.
    btnProfileIcon->setIcon(image && !image->isNull() ? QIcon(QPixmap::fromImage(*image)) : QIcon());
    btnProfileIcon->setIconSize(QSize(48, 48));
    iconBackground_ = look.background;
    doThemeChange();
}

// Runs from updateProfileIcon and is the form's theme handler; it writes the whole style sheet
// anew each time. It uses the icon button and the switch without a test, so it may run only after
// buildControls.
void QVProfileContentController::doThemeChange() {
    const bool dark = qv::appkit::isDarkModeOC();
    if (tabView) tabView->setProfileTabColors(dark);
    auto rgb = [](const QColor& c) { return c.name(QColor::HexRgb); };
    const QString background = iconBackground_ ? rgb(*iconBackground_) : QStringLiteral("transparent");
    const QString hover = rgb(dark ? QColor(0, 96, 128) : QColor(177, 212, 235));
    const QString disabled = rgb(dark ? QColor(30, 32, 35) : QColor(Qt::white));
    // The disabled rule stands last on purpose: hover and disabled are equally specific in a style
    // sheet, and of two such rules the later one wins.
    btnProfileIcon->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 1px solid #b4b4b4; border-radius: 4px; }"
                       "QPushButton:hover { background-color: %2; }"
                       "QPushButton:disabled { background-color: %3; }")
            .arg(background, hover, disabled));
    uesAISwitch->update();
}

// The topic follows the destination, while the device type selects the device's help.
void QVProfileContentController::helpAction() {
    QVHelp::openURLInBrowser(selectDevice.DeviceType, formHelpTopic(val(qvDisplayObject->Destination)), 0,
                             false, {}, {});
}

// Translates the state of the form into an ordered list of control names and links those that
// exist and take focus. It has to run after updateControl, because it reads whether controls are
// hidden or enabled.
void QVProfileContentController::recalculateKeyLoop() {
    const auto& d = *qvDisplayObject;
    KeyLoopInput in;
    in.editWindow = profileWndID == QVProfileWndID::EditProfile;
    // The edit window has the full loop when the profile is the user's own and the icon is shown;
    // the add window goes by whether the icon button is enabled.
    in.full = in.editWindow ? (bCreateByUser && !btnProfileIcon->isHidden()) : btnProfileIcon->isEnabled();
    in.docType = val(d.DocType);
    in.nAutoDocType = nAutoDocType;
    in.aiShown = !d.UseAISettings->isHidden;
    in.destination = val(d.Destination);
    in.notRegisterToDazu = val(d.NotRegisterToDazu);
    in.dataSyncShown = !d.AutoDataSync->isHidden;
    in.externalService = d.QCloudConfig->ExternalService->strValue.value_or(QString());
    in.deviceType = selectDevice.DeviceType;
    keyLoop_ = keyLoopNames(in);
    // Chain the controls the form holds, in the loop's order.
    // The form's own controls by their names here: the pop-ups filled from a model carry the model's
    // interface identifier as object name. The panes' controls are found by their object names.
    const std::pair<const char*, QWidget*> own[] = {{"btnProfileIcon", btnProfileIcon},
                                                    {"txtProfileName", txtProfileName},
                                                    {"explanationView", explanationView},
                                                    {"popDocType", popDocType},
                                                    {"uesAISwitch", uesAISwitch},
                                                    {"btnHelp", btnHelp},
                                                    {"popColor", popColor},
                                                    {"popScanSide", popScanSide},
                                                    {"popQuality", popQuality},
                                                    {"popRotation", popRotation},
                                                    {"popFileFormat", popFileFormat},
                                                    {"btnFormatOption", btnFormatOption},
                                                    {"txtTitlePath", txtTitlePath},
                                                    {"chkAutoHosei", chkAutoHosei},
                                                    {"chkRedEyeHosei", chkRedEyeHosei},
                                                    {"chkFadingHosei", chkFadingHosei},
                                                    {"tab.btnHelp", btnScanSideHelp},
                                                    {"btnAdvanced", btnAdvanced},
                                                    {"popFeed", popFeed},
                                                    {"btnOption", btnOption},
                                                    {"popFeedForHawthorn", popFeedForHawthorn},
                                                    {"btnOptionForHawthorn", btnOptionForHawthorn},
                                                    {"popDestination", popDestination}};
    // Looks in the table first, then resolves the special names, and last searches the content
    // view by object name. An unknown name gives null.
    auto widgetNamed = [&](const QString& n) -> QWidget* {
        for (const auto& [name, w] : own)
            if (n == QLatin1String(name)) return w;
        // Both names mean the segment selected now. It is a different button after each change of
        // tab, so the chain is built again on every load.
        if (n == QLatin1String("tabView.selectedSegment") || n == QLatin1String("tabView.currentTabButton"))
            return tabView->segmentedControl()->curSelSegButton();
        // The prefix only says which pane to search and is cut off: 7 characters for "folder.", 9
        // for "internet.".
        if (n.startsWith(QLatin1String("folder."))) return folderPane->findChild<QWidget*>(n.mid(7));
        if (n.startsWith(QLatin1String("internet."))) return internetPane->findChild<QWidget*>(n.mid(9));
        return profileContentView->findChild<QWidget*>(n);
    };
    // Only controls that take the keyboard focus are chained: a link between two others would
    // break the chain.
    auto takesFocus = [](QWidget* w) {
        // A widget with a focus proxy passes the focus on, so the proxy's policy is the one that
        // counts.
        QWidget* target = w->focusProxy() ? w->focusProxy() : w;
        return (target->focusPolicy() & Qt::TabFocus) != 0;
    };
    QList<QWidget*> chain;
    for (const QString& n : keyLoop_) {
        // The bar ends the part that is linked; names after it stay in keyLoop_ but get no tab
        // order.
        if (n == QLatin1String("|")) break;
        if (auto* w = widgetNamed(n); w && takesFocus(w)) chain << w;
    }
    // Links neighbours in order: for A, B, C first A to B, then B to C. Each call puts the second
    // widget right after the first, so the pairs must be set from front to back. With fewer than
    // two controls nothing is linked.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void QVProfileContentController::advancedAction() {
    openDetailWindow(QVProfileWndID::Detail, QVariant(1));
}

void QVProfileContentController::fileFormatOptionAction() {
    using F = QVFileFormat;
    // Decides by the format picked last, not by the model, so the button fits what the pop-up
    // shows. The office formats share a window of their own and get the format as parameter.
    const auto f = F(nCurFileFormat);
    if (f == F::FileFormat_Word || f == F::FileFormat_Excel || f == F::FileFormat_PowerPoint)
        openDetailWindow(QVProfileWndID::OfficeDetailFileFormat, QVariant(nCurFileFormat));
    else
        openDetailWindow(QVProfileWndID::DetailFileFormat, QVariant(false));
}

void QVProfileContentController::scanTitleAction() {
    openDetailWindow(QVProfileWndID::DetailTitle, QVariant(0));
}

// Returned by reference, so the rules can be exchanged or reset; controlRules falls back to the
// common rules when the pointer is empty.
std::shared_ptr<DetailCloudRules>& QVProfileContentController::cloudRules() {
    static std::shared_ptr<DetailCloudRules> rules = std::make_shared<DetailCloudRules>();
    return rules;
}

// The one entry to the rules for a changed setting. They receive the display object itself and fit
// it to the new value, so a caller that may have to go back must copy it beforehand.
UIError QVProfileContentController::controlRules(QVControlID id, qint64 value) {
    const qint64 kind = qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject));
    if ((kind == 2 || kind == 3) && cloudRules())
        return cloudRules()->controlValueChange(id, value, nAutoDocType, *qvDisplayObject,
                                                selectDevice.DeviceType);
    return NSProfileMethods::shared().updateForControlValueChange(id, value, nAutoDocType, *qvDisplayObject,
                                                                  selectDevice.DeviceType, selectProfile);
}

// One scan-setting pop-up of the shown type changed. Colour and file format are fitted by the rules
// first and may ask; scan side and orientation are written at once; a resolution is spread to every
// configuration and sent before its warning is answered.
void QVProfileContentController::scanModeCom(QComboBox* sender) {
    // The pop-ups always act on the settings of the current type; without them there is nothing to
    // change.
    const auto detail = detailOfType(*qvDisplayObject, nAutoDocType);
    if (!detail || !sender) return;
    const qint64 v = selectedTag(sender);
    const qint64 tag = widgetTag(sender);
    auto alive = alive_;
    // Wraps a member function as an alert reply that does nothing once the form has gone.
    auto answer = [this, alive](void (QVProfileContentController::*handler)(int)) {
        return [this, alive, handler](int r) {
            if (*alive) (this->*handler)(r);
        };
    };
    // Must run before the rules touch the object. A copy taken afterwards would hold the new
    // values, and declining the question would restore nothing.
    auto snapshot = [this] { qvOldDisplayObject = qvDisplayObject->copy(); };
    using C = QVControlID;
    if (tag == qint64(C::kColorMode)) {
        if (val(detail->ColorMode) == v) return;
        snapshot();
        // The new colour mode is not written here: the rules set it along with whatever depends on
        // it.
        const UIError e = controlRules(C::kColorMode, v);
        if (e.errCode != 0) {
            showSettingError(e.errCode, toArgs(e.errInfo),
                             answer(&QVProfileContentController::errorCallBack));
            return;
        }
        dispatch(creator().updateDisplayObject(qvDisplayObject));
        return;
    }
    if (tag == qint64(C::kFileFormat)) {
        // Recorded before any test or rule, because docTypeOfficeFileFormatChangeCallback later
        // writes exactly this value into the Document settings.
        nCurFileFormat = v;
        if (val(detail->FileFormat) == v) return;
        snapshot();
        const qint64 kind = qint64(NSProfileMethods::distinguishProfileType(*qvDisplayObject));
        // The tag in the pop-up is not always the format the rules work with, so it is translated
        // by the kind of profile and the current settings.
        const qint64 format = fileFormatForRules(kind, v, *detail);
        const UIError e = controlRules(C::kFileFormat, format);
        // Error 45 asks whether the profile may become a Document profile and has its own reply;
        // the others share errorCallBack.
        if (e.errCode == kOfficeFileFormatChange) {
            showSettingError(e.errCode, {},
                             answer(&QVProfileContentController::docTypeOfficeFileFormatChangeCallback));
            return;
        }
        if (e.errCode != 0) {
            showSettingError(e.errCode, toArgs(e.errInfo),
                             answer(&QVProfileContentController::errorCallBack));
            return;
        }
        dispatch(creator().updateDisplayObject(qvDisplayObject));
        return;
    }
    if (tag == qint64(C::kButtonDefination)) {
        if (val(detail->ButtonDefination) == v) return;
        // Runs before the new scan side is stored, while detail still holds the former one.
        // rotationMemory is a member, so it lasts from one change of side to the next.
        rotationSelect(v, *detail, rotationMemory);
        detail->ButtonDefination->value = v;
        dispatch(creator().updateForDetailControl(C::kButtonDefination, qvDisplayObject, nAutoDocType));
        return;
    }
    if (tag == qint64(C::kMukiHosei)) {
        if (val(detail->MukiHosei) == v) return;
        detail->MukiHosei->value = v;
        dispatch(creator().updateForDetailControl(C::kMukiHosei, qvDisplayObject, nAutoDocType));
        return;
    }
    // Reached for every tag not handled above, which means the resolution among the five connected
    // pop-ups.
    snapshot();
    if (val(detail->Resolutions) == v) return;
    detail->Resolutions->value = v;
    presetLongPageForResolution(*qvDisplayObject, v, selectDevice.DeviceType);
    // Hands the new resolution on to the other configurations of the profile; the display object
    // may be changed beyond the current type.
    const UIError e = NSProfileMethods::shared().updateDisplayObjectForAll(
        *qvDisplayObject, nAutoDocType, C::kResolutions, selectDevice.DeviceType, selectProfile);
    // Only error 43 can be taken back, so only it gets a reply. Any other error is shown for
    // information with an empty one.
    if (e.errCode == kExcellentResolutionsAndLongPageSizeScanON)
        showSettingError(
            e.errCode, {},
            answer(&QVProfileContentController::errExcellentResolutionsAndLongPageSizeScanONCallBack));
    else if (e.errCode != 0)
        showSettingError(e.errCode, {}, {});
    // Sent at once; the warning's answer follows.
    dispatch(creator().updateForDetailControl(C::kResolutions, qvDisplayObject, nAutoDocType));
}

// The first button keeps what the rules have already changed; any other answer sends the snapshot
// taken before them.
void QVProfileContentController::errorCallBack(int response) {
    dispatch(creator().updateDisplayObject(response == kFirstButton ? qvDisplayObject : qvOldDisplayObject));
}

// Accepting keeps the resolution and turns the long-page scan off; declining returns to the
// snapshot. The changed profile has been sent already, so either answer sends a second one that
// replaces it.
void QVProfileContentController::errExcellentResolutionsAndLongPageSizeScanONCallBack(int response) {
    if (response != kFirstButton) {
        dispatch(creator().updateDisplayObject(qvOldDisplayObject));
        return;
    }
    auto& longPage = *qvDisplayObject->LongPageSizeScan;
    longPage.value = 0;
    // The control can be used again only if the model may be saved at all.
    longPage.isEnable = longPage.canSave;
    dispatch(creator().updateDisplayObject(qvDisplayObject));
}

// Yes to an office format that only Document takes: the other type's configuration gets its format
// back, the profile becomes Document with the chosen format.
void QVProfileContentController::docTypeOfficeFileFormatChangeCallback(int response) {
    // Declined: the old object is sent together with the type, as the question was about both.
    if (response != kFirstButton) {
        dispatch(creator().updateForDocType(nAutoDocType, qvOldDisplayObject));
        return;
    }
    auto& methods = NSProfileMethods::shared();
    const qint64 d = val(qvDisplayObject->DocType);
    // The type whose format is put back, or 0 for none. In Auto with type 3 shown it is 3, in Auto
    // with Document shown 0; a profile fixed to type 2, 3 or 4 gives that type, one fixed to 1 or
    // 5 gives 0.
    const qint64 restored = d == 0 && nAutoDocType != 1 ? nAutoDocType : (d >= 2 && d <= 4 ? d : 0);
    if (restored != 0) {
        const auto now = detailOfType(*qvDisplayObject, restored);
        const auto before = detailOfType(*qvOldDisplayObject, restored);
        if (now && before) {
            now->FileFormat->value = val(before->FileFormat);
            // The settings that depend on the format have followed the office format before, so
            // the rules run once more for the format put back.
            methods.updateForControlValueChange(QVControlID::kFileFormat, now->FileFormat->value, restored,
                                                *qvDisplayObject, selectDevice.DeviceType, selectProfile);
        }
    }
    // Only after the other type is repaired does the profile become Document. The rules then run
    // again with the type already switched, so they fit the Document settings to the chosen
    // format.
    qvDisplayObject->DocType->value = 1;
    if (const auto document = detailOfType(*qvDisplayObject, 1)) document->FileFormat->value = nCurFileFormat;
    nAutoDocType = 1;
    methods.updateForControlValueChange(QVControlID::kFileFormat, nCurFileFormat, nAutoDocType,
                                        *qvDisplayObject, selectDevice.DeviceType, selectProfile);
    dispatch(creator().updateForDocType(nAutoDocType, qvDisplayObject));
}

// A correction check box: always sent, also when its value did not change.
void QVProfileContentController::correctionAction(QCheckBox* box, ControlPtr QVDisplayModeDetail::*model,
                                                  QVControlID id) {
    // Serves all three correction boxes: the pointer to member selects the model inside the
    // settings of the current type, the ID tells the store which one. If either is missing nothing
    // is sent.
    const auto detail = detailOfType(*qvDisplayObject, nAutoDocType);
    if (!detail || !(detail.get()->*model)) return;
    (detail.get()->*model)->value = box->isChecked() ? 1 : 0;
    dispatch(creator().updateForDetailControl(id, qvDisplayObject, nAutoDocType));
}

void QVProfileContentController::chkAutoHoseiAction() {
    correctionAction(chkAutoHosei, &QVDisplayModeDetail::AutoHosei, QVControlID::kAutoHosei);
}

void QVProfileContentController::chkRedEyeHoseiAction() {
    correctionAction(chkRedEyeHosei, &QVDisplayModeDetail::RedEyeHosei, QVControlID::kRedEyeHosei);
}

void QVProfileContentController::chkFadingHoseiAction() {
    correctionAction(chkFadingHosei, &QVDisplayModeDetail::FadingHosei, QVControlID::kFadingHosei);
}

// applyFeedChoice writes the choice with everything that depends on it, and returns false when
// there is nothing to send.
void QVProfileContentController::btnFeedAction() {
    if (!applyFeedChoice(*qvDisplayObject, selectedTag(popFeed), selectDevice.DeviceType, selectProfile))
        return;
    dispatch(creator().updateForControl(qint64(QVControlID::kContinueScan), qvDisplayObject));
}

// The return path has a plain model of its own, so the tag is written directly and an equal choice
// is dropped.
void QVProfileContentController::btnFeedForHawthornAction() {
    auto& model = *qvDisplayObject->ContinueScanForReturnPath;
    const qint64 t = selectedTag(popFeedForHawthorn);
    if (model.value == t) return;
    model.value = t;
    dispatch(creator().updateForControl(qint64(QVControlID::kContinueScanForReturnPath), qvDisplayObject));
}

// Gives the title label the behaviour of a link. A left click opens the window and the event goes
// on to the base class; Space, Return and Enter are consumed, so that the key does not also
// trigger something else in the window.
bool QVProfileContentController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtTitlePath && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && txtTitlePath->isEnabled())
        scanTitleAction();
    // The link also opens from the keyboard.
    if (watched == txtTitlePath && event->type() == QEvent::KeyPress && txtTitlePath->isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            scanTitleAction();
            return true;
        }
    }
    return QVProfileBaseViewController::eventFilter(watched, event);
}

// Both option buttons open the same window; the parameter, "0" here and "1" for the return path,
// tells it which feed it edits.
void QVProfileContentController::optionAction() {
    openDetailWindow(QVProfileWndID::DetailOther, QVariant(QStringLiteral("0")));
}

void QVProfileContentController::optionForHawthornAction() {
    openDetailWindow(QVProfileWndID::DetailOther, QVariant(QStringLiteral("1")));
}

// The entry controller opens the window on the store's window action; the detail slice is taken
// from this window's slice, and OK or Cancel hands the profile back to it.
void QVProfileContentController::openDetailWindow(QVProfileWndID window, const QVariant& param) {
    // Describes the window change for the store: nothing is closed, and activeID names this window
    // as the one the detail window is opened from, which differs between adding and editing.
    WndActionParam p;
    p.openID = window;
    p.closeID = QVProfileWndID::none;
    p.activeID = profileWndID;
    p.action = QVProfileWndAction::open;
    p.modal = true;
    p.param = param;
    dispatch(qv::redux::makeAction<qv::redux::BaseAction>(QString::fromLatin1(ProfileActionType::WndAction),
                                                          QStringLiteral("ProfileCommon"),
                                                          QVariant::fromValue(p)));
}

// The one way out to the store for this form, so each action it sends is logged.
void QVProfileContentController::dispatch(const qv::redux::ActionPtr& action) {
    ProfileStore::dispatchLogged(action, QStringLiteral("dispatch"));
}

// Shows the alert on the top-level window. The reply may be empty when the answer does not matter.
void QVProfileContentController::showSettingError(qint64 raw, const QVariantList& arguments,
                                                  std::function<void(int)> reply) {
    showSettingErrorAlert(window(), raw, arguments, std::move(reply));
}

void QVProfileContentController::showUIError(qint64 raw, const QVariantList& arguments,
                                             std::function<void(int)> reply, bool formAnswersHelp) {
    HelpReply help;
    // Help is attached only when the caller asks for it. The QPointer turns null when the form is
    // destroyed, so a help click after that does nothing.
    if (formAnswersHelp)
        help = [self = QPointer<QVProfileContentController>(this)](const QString& topic, const QString& id) {
            if (self) self->alertShowHelp(topic, id);
        };
    showUIErrorAlert(window(), raw, arguments, std::move(reply), std::move(help));
}

// Opens the topic for the scanner selected in the store, which is read afresh here instead of
// taking selectDevice. Without a scanner it logs and returns false.
bool QVProfileContentController::alertShowHelp(const QString& topic, const QString& detailId) {
    const auto device = QVProfileCommon::selectedScanner(QVProfileCommon::currentState());
    if (!device) {
        QV_LOG_ERROR(QStringLiteral("alertShowHelp error!"));
        return false;
    }
    QVHelp::openURLInBrowser(device->DeviceType, topic, 0, false, detailId, {});
    return true;
}

// Clears the error in the form and in the store. Otherwise later slices would keep carrying the
// code, and the same error could not be told from the one already answered.
void QVProfileContentController::msgCallBack(int) {
    uiError.errCode = 0;
    dispatch(creator().updateErrorCode(0, {}));
}

// An unchanged text is not sent. A change marks the name as edited by the user, which
// nameIsGenerated takes into account at the next load.
void QVProfileContentController::controlTextDidChange() {
    const QString text = txtProfileName->text();
    if (text == qvDisplayObject->SettingName->strValue.value_or(QString())) return;
    // The flags are added, never replaced: an edit by hand and an automatic change can both be on
    // record.
    nProfileNameChanged |= NAMEEDIT;
    qvDisplayObject->SettingName->strValue = text;
    dispatch(creator().updateForControl(kSettingName, qvDisplayObject));
}

// The comparison keeps textChanged from sending a text the model already has.
void QVProfileContentController::textViewDidChangeSelection() {
    const QString text = explanationView->toPlainText();
    if (text == qvDisplayObject->Explanation->strValue.value_or(QString())) return;
    qvDisplayObject->Explanation->strValue = text;
    dispatch(creator().updateForControl(kExplanation, qvDisplayObject));
}

// chooseDocType prepares the change and returns the next step; this method then asks, sends or
// runs the rules. Every question has the same way back: the snapshot is sent with the current
// type, and the pop-up follows the store.
void QVProfileContentController::docTypeAction() {
    const qint64 chosen = selectedTag(popDocType);
    if (chosen == val(qvDisplayObject->DocType)) return;
    // Taken before chooseDocType, which gets both objects and may change the first.
    qvOldDisplayObject = qvDisplayObject->copy();
    nProfileNameChanged |= NAMEAUTO;
    const bool ae = NSProfileMethods::shared().getDeviceIsAE() == 1;
    const DocTypeChoice c =
        chooseDocType(*qvDisplayObject, *qvOldDisplayObject, chosen, nAutoDocType, ae, serviceList());
    auto alive = alive_;
    switch (c.step) {
    case DocTypeStep::Unchanged:
        return;
    case DocTypeStep::AskReceiptAE:
        showSettingError(37, {}, [this, alive](int r) {
            if (!*alive) return;
            if (r != kFirstButton) {
                dispatch(creator().updateForDocType(nAutoDocType, qvOldDisplayObject));
                return;
            }
            if (val(qvDisplayObject->DocType) == 0) officeToPDF(*qvDisplayObject);
            resetReceiptItems(*qvDisplayObject);
            // Read from the pop-up when the answer comes. Tag 0 is Auto, which is no type to show,
            // so nAutoDocType keeps its value.
            const qint64 tag = selectedTag(popDocType);
            if (tag != 0) nAutoDocType = tag;
            runDocTypeRules(tag);
        });
        return;
    case DocTypeStep::AskOfficeToAuto:
        showSettingError(27, {}, [this, alive](int r) {
            if (!*alive) return;
            if (r != kFirstButton) {
                dispatch(creator().updateForDocType(nAutoDocType, qvOldDisplayObject));
                return;
            }
            officeToPDF(*qvDisplayObject);
            // 0 stands for Auto: the rules run, but the type on show does not change.
            runDocTypeRules(0);
        });
        return;
    case DocTypeStep::AskService:
        showSettingError(27, {}, [this, alive](int r) {
            if (!*alive) return;
            if (r == kFirstButton)
                fetchCloudSettingsForDocType();
            else
                dispatch(creator().updateForDocType(nAutoDocType, qvOldDisplayObject));
        });
        return;
    case DocTypeStep::AskServiceAI:
        // Set before the question, as the reply sends this member and has no other access to the
        // choice. The alert has a single outcome, so the button is not looked at.
        nAutoDocType = c.nAutoDocType;
        showSettingError(54, {}, [this, alive](int) {
            if (!*alive) return;
            applyServiceAIOK(*qvDisplayObject);
            // The AI setting goes first and the document type second; the two actions carry the
            // same object.
            dispatch(creator().updateForControl(qint64(QVControlID::kUseAISettings), qvDisplayObject));
            dispatch(creator().updateForDocType(nAutoDocType, qvDisplayObject));
        });
        return;
    case DocTypeStep::DispatchCloud:
        nAutoDocType = c.nAutoDocType;
        dispatch(creator().updateForDocType(nAutoDocType, qvDisplayObject));
        return;
    case DocTypeStep::RunRules:
        runDocTypeRules(chosen);
        return;
    }
}

// Fits the profile to its new document type. With an error the user decides between the fitted
// profile and the snapshot; without one it is sent directly.
void QVProfileContentController::runDocTypeRules(qint64 newType) {
    const UIError e = NSProfileMethods::shared().updateForDocTypeChangeWithEScan(
        *qvDisplayObject, selectProfile, selectDevice.DeviceType);
    if (e.errCode != 0) {
        auto alive = alive_;
        showSettingError(e.errCode, toArgs(e.errInfo), [this, alive](int r) {
            if (!*alive) return;
            if (r == kFirstButton) {
                const qint64 tag = selectedTag(popDocType);
                if (tag != 0) nAutoDocType = tag;
                dispatch(creator().updateForDocType(nAutoDocType, qvDisplayObject));
            } else {
                dispatch(creator().updateForDocType(nAutoDocType, qvOldDisplayObject));
            }
        });
        return;
    }
    // Changed only now, when the rules have accepted, so that a declined change still finds the
    // old type in this member.
    if (newType != 0) nAutoDocType = newType;
    dispatch(creator().updateForDocType(nAutoDocType, qvDisplayObject));
}

// A confirmed type change of a service profile: stored in the cloud, its image-processing settings
// come from there; otherwise the profile is dispatched as it is.
void QVProfileContentController::fetchCloudSettingsForDocType() {
    // The AI control is hidden for photos (type 4), and for every type when it is not offered.
    qvDisplayObject->UseAISettings->isHidden =
        val(qvDisplayObject->DocType) == 4 || !NSProfileMethods::shared().isShowAIControl();
    auto profile = std::make_shared<QVProfile>(selectProfile);
    NSProfileMethods::shared().DisplayObject2ProfileST(*qvDisplayObject, *profile);
    // Without an ID the service has no stored profile to ask about, so the type change is sent
    // without a request.
    if (profile->ProfileID.isEmpty()) {
        dispatch(creator().updateForDocType(val(qvDisplayObject->DocType), qvDisplayObject));
        return;
    }
    auto& indicator = QVProfileIndicator::Shared(profileWndID);
    indicator.showIndicatorWindow(window());
    // The reply can come after the form is closed. The window ID is copied as well, because the
    // indicator has to be closed even when the member can no longer be read.
    QPointer<QVProfileContentController> self(this);
    const QVProfileWndID wnd = profileWndID;
    // Holds on to the object this request was made for. A slice arriving meanwhile replaces
    // qvDisplayObject, but not what the reply sends.
    const auto local = qvDisplayObject;
    QVCloudRequestService::shared().request(
        QString::fromLatin1(cloud_requests::kImageProcessingSetting), {{"prof_id", profile->ProfileID}},
        [self, wnd, local, profile](const CloudReply& r) {
            // The indicator opened here closes on every path, also when the form has gone.
            QVProfileIndicator::Shared(wnd).closeIndicatorWindow();
            if (!r.issued) {
                QV_LOG_ERROR(QStringLiteral("getImageProcessingSetting not issued"));
                // With the form gone the alert has no parent window, yet it is still shown.
                showPlainAlert(self ? self->window() : nullptr, "IDS_MSG_INNERERROR");
                return;
            }
            if (!self) return;
            // A file error ends here with an alert; the type change is not sent.
            if (r.fileError != 0) {
                showPlainAlert(self->window(), "IDS_MSG_CLOUDINFOPLIST_ERROR");
                return;
            }
            // A failed fetch keeps the local profile.
            self->dispatch(self->creator().updateForDocType(val(local->DocType), local));
        });
}

// Stores the new switch position, then asks where the change has consequences. The value is
// written before the question, and each answer ends in send(), which passes on the state that the
// answer left behind.
void QVProfileContentController::uesAISwitchAction() {
    auto& d = *qvDisplayObject;
    d.UseAISettings->value = uesAISwitch->isOn() ? 1 : 0;
    auto alive = alive_;
    auto send = [this] {
        dispatch(creator().updateForControl(qint64(QVControlID::kUseAISettings), qvDisplayObject));
    };
    if (!uesAISwitch->isOn()) {
        showSettingError(50, {}, [this, alive, send](int r) {
            if (!*alive) return;
            // The two default values come from the shared environment and are handed over, so that
            // turning AI off can set them.
            const auto& env = NSProfileMethods::shared().environment();
            applyAIOffAnswer(*qvDisplayObject, r == kFirstButton, env.defaultLagOCRForCloud,
                             env.defaultSearchPDFLagOCRForCloud);
            send();
        });
        return;
    }
    switch (aiOnStep(d, nAutoDocType, serviceList())) {
    case AIOnStep::AskServiceLacksAI:
        showSettingError(53, {}, [this, alive, send](int) {
            if (!*alive) return;
            // The service has no AI, so the only outcome is off: the value goes back to 0 and is
            // sent, and the switch follows when the profile is loaded again.
            qvDisplayObject->UseAISettings->value = 0;
            send();
        });
        return;
    case AIOnStep::AskPDF:
        // Preset for the choice inside the alert. clickMsgRadioAction can overwrite it while the
        // alert is open, and the reply reads whatever it holds by then.
        nMsgAIState = 2;
        showSettingError(48, {}, [this, alive, send](int r) {
            if (!*alive) return;
            applyAIOnPDFAnswer(*qvDisplayObject, r == kFirstButton, nMsgAIState);
            send();
        });
        return;
    case AIOnStep::AskNonPDF:
        showSettingError(49, {formatted("IDS_Title_FormatAI", {QVControlSetting::getFileNameTitle(d)})},
                         [this, alive, send](int r) {
                             if (!*alive) return;
                             applyAIOnNonPDFAnswer(*qvDisplayObject, r == kFirstButton);
                             send();
                         });
        return;
    }
}

// Only records the choice; it takes effect when the alert of uesAISwitchAction is answered.
void QVProfileContentController::clickMsgRadioAction(int state) {
    nMsgAIState = state;
}

// The namespace has to be named: inside the class the bare name would find this method and not the
// free function that does the work.
void QVProfileContentController::setAISettingsOff() {
    settingform::setAISettingsOff(*qvDisplayObject);
    dispatch(creator().updateForControl(qint64(QVControlID::kUseAISettings), qvDisplayObject));
}

// Compares the stored and the chosen item of the pop-up and acts on the step that results.
// DestinationUI is the item shown, Destination the kind of target the rest of the form tests; they
// are different numbers and must be kept in step.
void QVProfileContentController::destinationAction() {
    const qint64 cur = val(qvDisplayObject->DestinationUI);
    const qint64 chosen = selectedTag(popDestination);
    auto back = [this] { selectTag(popDestination, val(qvDisplayObject->DestinationUI)); };
    switch (destinationStep(cur, chosen)) {
    case DestinationStep::Unchanged:
        return;
    case DestinationStep::CheckAccountThenAsk: {
        // The account check runs behind the indicator; the pop-up shows the old item meanwhile.
        auto& indicator = QVProfileIndicator::Shared(profileWndID);
        indicator.showIndicatorWindow(window());
        // Puts the old item back while the check runs; chosen is captured by the reply so that the
        // choice is not lost.
        back();
        QPointer<QVProfileContentController> self(this);
        const QVProfileWndID wnd = profileWndID;
        QVCloudRequestService::shared().request(
            QString::fromLatin1(cloud_requests::kAccountInfo), {}, [self, wnd, chosen](const CloudReply& r) {
                QVProfileIndicator::Shared(wnd).closeIndicatorWindow();
                if (!self) return;
                // A request that was not issued, timed out or failed counts as 3, as does a reply
                // without a code. afterAccountCheck has no case for 3, so it ends in the general
                // communication alert.
                const qint64 result = !r.issued || r.timedOut || !r.success
                                          ? 3
                                          : r.userInfo.value(QStringLiteral("code"), 3).toLongLong();
                self->afterAccountCheck(result, chosen);
            });
        return;
    }
    case DestinationStep::AskService:
        askDestinationChange(chosen, false);
        return;
    case DestinationStep::AskNetworkFolder:
        askDestinationChange(chosen, true);
        return;
    case DestinationStep::Direct: {
        // Copied before the rules run, so that declining an error can send the former destination.
        qvOldDisplayObject = qvDisplayObject->copy();
        const UIError e =
            NSProfileMethods::shared().updateForDestinationValueChange(chosen, *qvDisplayObject);
        if (e.errCode != 0) {
            auto alive = alive_;
            showSettingError(e.errCode, toArgs(e.errInfo), [this, alive](int r) {
                if (!*alive) return;
                dispatch(creator().updateForControl(kDestination, r == kFirstButton ? qvDisplayObject
                                                                                    : qvOldDisplayObject));
            });
            return;
        }
        qvDisplayObject->DestinationUI->value = chosen;
        qvDisplayObject->Destination->value = 0;
        // Both direct choices are a local folder with Destination 0 and differ in this flag: item
        // 0 gives 1, any other item gives 0.
        qvDisplayObject->NotRegisterToDazu->value = chosen == 0 ? 1 : 0;
        dispatch(creator().updateForControl(kDestination, qvDisplayObject));
        return;
    }
    }
}

// Continues a change of destination after the account check. Only result 0 leads on to the
// question; every other result shows an alert and leaves the old destination selected.
void QVProfileContentController::afterAccountCheck(qint64 result, qint64 chosen) {
    // Captures nothing of the form, so it needs no test whether the form still exists.
    auto toAccountPage = [](int r) {
        if (r == kFirstButton) openPreferencesOnItem(4, false);
    };
    switch (result) {
    case 0:
        // The old item was put back during the check. The choice has to be selected again before
        // the question, since destinationReply reads it from the pop-up.
        selectTag(popDestination, chosen);
        askDestinationChange(chosen, false);
        return;
    case 1: // not signed in
        showCloudCommunicationAlert(window(), 1, toAccountPage);
        return;
    case 2:
        showCloudCommunicationAlert(window(), 3, toAccountPage);
        return;
    case 4:
        showPlainAlert(window(), "IDS_MSG_CLOUDINFOPLIST_ERROR");
        return;
    default:
        showPlainAlert(window(), "IDS_MSG_CLOUD_COMMUNICATION_FAILED");
        return;
    }
}

// The chosen value is not passed on: the reply takes it from the pop-up, which must therefore show
// the new item while the question is open.
void QVProfileContentController::askDestinationChange(qint64, bool networkFolder) {
    auto alive = alive_;
    showUIError(12, {}, [this, alive, networkFolder](int r) {
        if (*alive) destinationReply(r, networkFolder);
    });
}

// Applies or takes back a change of destination. Nothing was written before the answer, so
// declining only has to select the stored item again and sends nothing.
void QVProfileContentController::destinationReply(int response, bool networkFolder) {
    // Read at the start, so that a refill of the pop-up caused by the dispatch further down cannot
    // alter it.
    const qint64 chosen = selectedTag(popDestination);
    if (response != kFirstButton) {
        selectTag(popDestination, val(qvDisplayObject->DestinationUI));
        return;
    }
    if (chosen == 5)
        NSProfileMethods::shared().viewRefreshForDestinationChangeForNP(*qvDisplayObject,
                                                                        selectDevice.DeviceType);
    // Item 2 starts with the Document type, which is sent ahead of the destination itself.
    if (!networkFolder && chosen == 2) {
        dispatch(creator().updateDocType(1));
    }
    applyDestinationChoice(*qvDisplayObject, chosen, networkFolder);
    // Marks the name as changed automatically, as a new document type does; a move to a network
    // folder leaves the flag alone.
    if (!networkFolder) nProfileNameChanged |= NAMEAUTO;
    dispatch(creator().updateForControl(kDestination, qvDisplayObject));
}

// Checks the destination before saving and returns true if it can be used. The checks themselves
// are in a free function; this method supplies the file system, the rules and the texts as
// callbacks, and shows the alert that results.
bool QVProfileContentController::saveFolderCheck() {
    SaveCheckEnv env;
    env.access = [](const QString& path, int mode) {
        return qv::volumes::accessCheck()(path.toStdString(), mode);
    };
    env.notRegisterToDazuCheck = [](const QVDisplayObject& d) {
        return NSProfileMethods::shared().isNotRegisterToDazuCheck(d);
    };
    env.joinedShortNames = [](const QList<qint64>& types) {
        // The index is the document type, from 0 for Auto to 5, so the order must not change.
        static const char* keys[] = {"IDS_DOCTYPE_AUTO_SIMPLE",         "IDS_DOCTYPE_DOCUMENT_SIMPLE",
                                     "IDS_DOCTYPE_BUSINESSCARD_SIMPLE", "IDS_DOCTYPE_RECEIPT_SIMPLE",
                                     "IDS_DOCTYPE_PHOTO_SIMPLE",        "IDS_DOCTYPE_UNCLASSIFIED_SIMPLE"};
        const bool ae = NSProfileMethods::shared().getDeviceIsAE() == 1;
        QStringList names;
        // Numbers outside 0 to 5 are dropped before the array is indexed. For an AE scanner the
        // types 1 and 3 give the Document name and the AE receipt name, joined by the translated
        // delimiter.
        for (qint64 t : types)
            if (t >= 0 && t <= 5)
                names << localizedString(t == 3 && ae ? "IDS_DOCTYPERECEIPTAE_SIMPLE" : keys[t]);
        return names.join(localizedString("IDS_DELIMITER_MSG_UNSELECTION_SP"));
    };
    env.setNetworkInfo = [this](const QString& pathForNP, QVDisplayObject& d) {
        return QVProfileCommon::setNetworkInfo(profileWndID, pathForNP, d);
    };
    // For a network folder the present host is remembered before the check, as that receives the
    // display object along with a callback that can set the network data.
    if (val(qvDisplayObject->Destination) == 4) {
        orgServerHost = qvDisplayObject->SNetworkFolderInfo->ServerHost;
        // With no path stored the indicator is closed before an alert can appear.
        if (qvDisplayObject->DestinationUI->strValue.value_or(QString()).isEmpty())
            QVProfileIndicator::Shared(profileWndID).closeIndicatorWindow();
    }
    const SaveCheck c = settingform::saveFolderCheck(*qvDisplayObject, txtFilePathForNP->text(), env);
    if (c.ok) return true;
    auto alive = alive_;
    std::function<void(int)> reply;
    // Errors 65 and 66 reject the path itself. The first button then empties the field, its tool
    // tip and the stored path together, so that a field that looks empty does not hide a path that
    // is still stored.
    if (c.uiError == 65 || c.uiError == 66)
        reply = [this, alive](int r) {
            if (!*alive || r != kFirstButton) return;
            txtFilePathForNP->setText(QString());
            txtFilePathForNP->setToolTip(QString());
            txtFilePathForNP->setPlaceholderText(localizedString("IDS_EDITWND_UNSELECTEDFORNP"));
            qvDisplayObject->DestinationUI->strValue = QString();
        };
    // The network-folder scheme and character alerts carry help topics, which the form opens.
    showUIError(c.uiError, c.arguments, reply, c.uiError == 66 || c.uiError == 75);
    // The result is false whatever the user answers; a corrected destination is judged by the next
    // call.
    return false;
}

ServiceNameCheck QVProfileContentController::serviceNameCheck() const {
    return settingform::serviceNameCheck(*qvDisplayObject);
}

// Asks for the user's root folder when the profile needs one. Success and failure change nothing
// in the form, and a failure is only logged.
void QVProfileContentController::createUserFolder(qint64 notRegisterToDazu) {
    if (!createsUserFolder(*qvDisplayObject, notRegisterToDazu)) return;
    auto done = [](bool created) {
        if (!created) QV_LOG_ERROR(QStringLiteral("Create user root folder failed!"));
    };
    // Without the home application's folder list there is nobody to create it.
    if (!userRootFolderCreator()) {
        done(false);
        return;
    }
    // A missing path is passed as an empty string. The callback uses nothing of the form, so it
    // may come at any time.
    userRootFolderCreator()(qvDisplayObject->Destination->strValue.value_or(QString()), done);
}

} // namespace qv::profiles::settingform
