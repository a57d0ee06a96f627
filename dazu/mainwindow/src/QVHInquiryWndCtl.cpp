/*
 * Runs the inquiry sheet, in which the user picks a category, classification, model and country,
 * describes a problem and passes it on for collection. The window is built on first use and then
 * kept, so its fields are reset around each showing instead of being created again. The lists come
 * from a property list in the current language, and the row numbers of the pop-ups carry meaning
 * throughout: row 0 is the prompt of the first two, and fixed rows decide what is hidden.
 * Everything outside the form, such as the main window, the region and the collection itself, is
 * reached through replaceable hooks, each tested for being empty before its call.
 */
#include "dazu/mainwindow/QVHInquiryWndCtl.h"

#include "QVLog/QVLog.h"
#include "dazu/common/CLCommon.h"
#include "dazu/common/Modules/collectLog/QVHCollectLog.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/common/Routes/HomeSettings.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/ThemeColors.h"
#include "dazu/state/MainWindowServices.h"
#include "qv/Paths.h"
#include "qv/appkit/AppKit.h"
#include "qv/plist/QtPlist.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cstdio>

namespace qv::dazu {

// ---- countries ---------------------------------------------------------------------------------

namespace LocalCountryIndex {
namespace {
// The position of a code is also its row in the country pop-up: resetState selects the index found
// here, and InquiriesPopUpChange turns a row back into a code. The order must stay that of the
// Inquiries list, so "GB" has to be its third entry, row 2.
constexpr const char* kCodes[] = {"JP", "US", "GB", "DE", "ES", "IT", "TW", "KR", "CN"};
}
int indexForCode(const QString& code) {
    for (int i = 0; i < int(std::size(kCodes)); ++i)
        if (code == QLatin1String(kCodes[i])) return i;
    return kOtherRegionIndex;
}
// A row of -1 or one past the table gives an empty string, so choosing a region without a code of
// its own clears localContryCode.
QString codeForIndex(int index) {
    if (index < 0 || index >= int(std::size(kCodes))) return {};
    return QLatin1String(kCodes[index]);
}
} // namespace LocalCountryIndex

// ---- the description ---------------------------------------------------------------------------

troubleTextView::troubleTextView(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab moves on to the next control instead of being typed.
    setTabChangesFocus(true);
}

void troubleTextView::showPlaceholder(const QString& text) {
    // Signals are blocked so that clearing the text does not run textDidChange.
    const QSignalBlocker block(this);
    clear();
    setPlaceholderText(text);
    // Marks the description as not yet begun. composedText then sends no description, and the next
    // focus takes the placeholder away.
    bFirstEdit = true;
}

void troubleTextView::focusInEvent(QFocusEvent* event) {
    setReadOnly(false);
    if (bFirstEdit) {
        setPlaceholderText(QString());
        bFirstEdit = false;
    }
    QPlainTextEdit::focusInEvent(event);
}

void troubleTextView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // Sent after the base class has handled the focus change; textDidEndEditing uses it to bring
    // the placeholder back when nothing was typed.
    emit editingEnded();
}

QVHInquiryWindow::QVHInquiryWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("QVHInquiryWindow"));
}

void QVHInquiryWindow::keyPressEvent(QKeyEvent* event) {
    // Escape is taken before QDialog sees it, because QDialog would close the window at once and
    // skip the question asked by cancelBtnAction. Without a handler the usual behaviour stays.
    if (event->key() == Qt::Key_Escape && onEscape) {
        onEscape();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the controller ----------------------------------------------------------------------------

namespace {

// Keys of the inquiry table.
constexpr char kCategory[] = "Category";
constexpr char kClassification[] = "Classification";
constexpr char kModel[] = "Model";
constexpr char kInquiries[] = "Inquiries";

// One flag for the whole process, kept outside the hooks so that the reading hook, the writing
// hook and resetHooks share it.
bool& scanInvalidFlag() {
    static bool flag = false;
    return flag;
}

QVHInquiryWndCtl::Hooks defaultHooks() {
    QVHInquiryWndCtl::Hooks h;
    h.preferredLanguages = [] { return QLocale().uiLanguages(); };
    h.systemRegion = [] {
        const QLocale::Territory t = QLocale().territory();
        return t == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(t);
    };
    h.plistPath = [] {
        return QString::fromStdString(
            qv::paths::joinPath(qv::paths::resourceDir("QuvindraDazuMain"), QVHInquiryWndCtl::plistName));
    };
    h.isAukletSupportRegion = [] { return true; };
    h.selectedDevice = [] { return getSelectDevice(); };
    h.mainWindow = [] { return qobject_cast<QWidget*>(contentMainWindow()); };
    h.isScanInvalid = [] { return scanInvalidFlag(); };
    h.setScanInvalid = [](bool on) { scanInvalidFlag() = on; };
    h.sendWndState = [](qint64 state) { sendWndState2Manager(state); };
    h.systemVersion = [] { return QVHCommon::getSystemVersion(); };
    h.collectInquiryData = [](bool isNeedLog, const QString& detail, int messageType) {
        // The main window is looked up through the hooks at the time of the call, so a replaced
        // mainWindow hook also counts here.
        QWidget* main =
            QVHInquiryWndCtl::hooks().mainWindow ? QVHInquiryWndCtl::hooks().mainWindow() : nullptr;
        QVHCollectLog::collectInquiryData(main, isNeedLog, detail, messageType);
    };
    h.localized = [](const QString& key) { return routesLocalizer()(key); };
    return h;
}

// The colour is fixed at the moment of the call and stored in the items, which is why
// doThemeChange has to rebuild the lists that use it.
QColor promptColor() {
    return isDark() ? DarkModeItemTxtOcrProcessColor() : QColor(Qt::gray);
}

} // namespace

QVHInquiryWndCtl::Hooks& QVHInquiryWndCtl::hooks() {
    static Hooks h = defaultHooks();
    return h;
}
void QVHInquiryWndCtl::resetHooks() {
    hooks() = defaultHooks();
    scanInvalidFlag() = false;
}

const QStringList& QVHInquiryWndCtl::logWithOutWifiDevs() {
    static const QStringList list = {"Quvindra Kestrel", "Quvindra Raven",  "Quvindra Robin",
                                     "Quvindra Osprey",  "Quvindra Heroni", "Quvindra Finch",
                                     "Quvindra Finchi",  "Quvindra Merlin"};
    return list;
}
const QStringList& QVHInquiryWndCtl::logWithWifiDevs() {
    static const QStringList list = {"Quvindra Falcon", "Quvindra Condor", "Quvindra Plover",
                                     "Quvindra Harrier"};
    return list;
}

QVHInquiryWndCtl::QVHInquiryWndCtl(QObject* parent) : QObject(parent) {}

// The window is created without a parent, so it is deleted here. Deleting a null pointer is
// harmless when the window was never built.
QVHInquiryWndCtl::~QVHInquiryWndCtl() {
    qv::appkit::removeObserverForThemeChange(this);
    delete window_.data();
}

QString QVHInquiryWndCtl::text(const char* key) const {
    const QString k = QLatin1String(key);
    return hooks().localized ? hooks().localized(k) : k;
}

// Builds the window on the first call. The controls do not exist before that, so a method that
// touches them has to come through here or check window_ first.
QVHInquiryWindow* QVHInquiryWndCtl::window() {
    if (!window_) windowDidLoad();
    return window_;
}

void QVHInquiryWndCtl::windowDidLoad() {
    window_ = new QVHInquiryWindow;
    QVHInquiryWindow* w = window_;
    // Closing only hides the window, since the same one is shown again for the next inquiry.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    auto label = [w](bool wrap = false) {
        auto* l = new QLabel(w);
        l->setWordWrap(wrap);
        return l;
    };
    explainText = label(true);
    categoryText = label();
    classificationText = label();
    modelText = label();
    inquiriesText = label();
    categoryPopUpButton = new QComboBox(w);
    classificationPopUpButton = new QComboBox(w);
    modelPopUpButton = new QComboBox(w);
    inquiriesPopUpButton = new QComboBox(w);
    for (QComboBox* box :
         {categoryPopUpButton, classificationPopUpButton, modelPopUpButton, inquiriesPopUpButton})
        box->setMinimumWidth(260);
    explain2Text = label(true);
    troubledetails = new troubleTextView(w);
    troubledetails->setMinimumHeight(120);
    isNeedLog = new QCheckBox(w);
    isNeedLogtext = label();
    logExplianText = label(true);
    entrueButton = new QPushButton(w);
    cancelButton = new QPushButton(w);
    entrueButton->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(categoryText, 0, 0);
    grid->addWidget(categoryPopUpButton, 0, 1);
    grid->addWidget(classificationText, 1, 0);
    grid->addWidget(classificationPopUpButton, 1, 1);
    grid->addWidget(modelText, 2, 0);
    grid->addWidget(modelPopUpButton, 2, 1);
    grid->addWidget(inquiriesText, 3, 0);
    grid->addWidget(inquiriesPopUpButton, 3, 1);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(isNeedLog);
    logRow->addWidget(isNeedLogtext, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);
    buttons->addWidget(entrueButton);
    auto* column = new QVBoxLayout(w);
    column->addWidget(explainText);
    column->addLayout(grid);
    column->addWidget(explain2Text);
    column->addWidget(troubledetails, 1);
    column->addLayout(logRow);
    column->addWidget(logExplianText);
    column->addLayout(buttons);
    w->setFixedWidth(520);

    // 1. The background by appearance.
    w->setAutoFillBackground(true);
    applyBackground();
    // 2. Texts and first state.
    initState();
    // 3. The description's reactions.
    connect(troubledetails, &QPlainTextEdit::textChanged, this, &QVHInquiryWndCtl::textDidChange);
    connect(troubledetails, &troubleTextView::editingEnded, this, &QVHInquiryWndCtl::textDidEndEditing);
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex. Code that
    // changes a row itself therefore has to update tooltips, dependent lists and the OK button on
    // its own, as resetState and changeCategoryItemShow do.
    connect(categoryPopUpButton, &QComboBox::activated, this, &QVHInquiryWndCtl::categorypopupChange);
    connect(classificationPopUpButton, &QComboBox::activated, this,
            &QVHInquiryWndCtl::classificationPopUpChange);
    connect(modelPopUpButton, &QComboBox::activated, this, &QVHInquiryWndCtl::modelPopUpChange);
    connect(inquiriesPopUpButton, &QComboBox::activated, this, &QVHInquiryWndCtl::InquiriesPopUpChange);
    connect(entrueButton, &QPushButton::clicked, this, [this] { okBtnAction(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelBtnAction(); });
    // Escape takes the same path as the cancel button and so asks for confirmation as well.
    w->onEscape = [this] { cancelBtnAction(); };
    // 4. The table of the current language, read once.
    _infoDic = getplistDetial();
    // 5. The pop-ups.
    reloadLists();
    // 7. Appearance changes.
    qv::appkit::addObserverForThemeChange(this);
}

// Fills the four pop-ups from _infoDic, which must be loaded first. The classifications start with
// those of category 0, matching the row a fresh category list shows. The lists are kept in members
// so that a theme change can rebuild the pop-ups without reading the table again.
void QVHInquiryWndCtl::reloadLists() {
    _arCategorys = getCategoryDatas();
    setCategorypopupMenuitem(_arCategorys);
    _arClassifications = getClassificationDatas(0);
    setClassificationPopUpMenuitem(_arClassifications);
    _arModels = modelsWithAukletTitle();
    setmodelPopUpMenuitem(_arModels);
    _arinquiries = getInquiriesDatas();
    setInquiriesPopUpMenuitem(_arinquiries);
}

void QVHInquiryWndCtl::applyBackground() {
    if (!window_) return;
    QPalette p = window_->palette();
    p.setColor(QPalette::Window, isDark() ? DarkModeSubBgColor() : QColor(Qt::white));
    window_->setPalette(p);
}

void QVHInquiryWndCtl::initState() {
    explainText->setText(text("IDS_InquiryWnd_explain"));
    categoryText->setText(text("IDS_InquiryWnd_category"));
    classificationText->setText(text("IDS_InquiryWnd_classification"));
    modelText->setText(text("IDS_InquiryWnd_model"));
    inquiriesText->setText(text("IDS_InquiryWnd_inquiries"));
    explain2Text->setText(text("IDS_InquiryWnd_explainDetial"));
    isNeedLogtext->setText(text("IDS_InquiryWnd_NeedLog"));
    logExplianText->setText(text("IDS_InquiryWnd_NeedLog_explainDetial"));
    entrueButton->setText(text("IDS_UserData_ImExport_NextPage_Button_Title"));
    cancelButton->setText(text("IDS_Title_Button_Cancel"));
    isNeedLogtext->setToolTip(text("IDS_InquiryWnd_NeedLog_Tooltip"));
    entrueButton->setEnabled(false);
    categoryPopUpButton->setFocus();
}

// Turns the first preferred language into a key of the inquiry table. "ja-JP" gives "ja", "zh-TW"
// gives "zh-Hant", and a language outside the list such as "sv-SE" gives "en". With no preferred
// language the key is empty and getplistDetial returns no entries.
QString QVHInquiryWndCtl::getLanguagesKey() const {
    const QStringList languages = hooks().preferredLanguages ? hooks().preferredLanguages() : QStringList();
    if (languages.isEmpty() || languages.first().isEmpty()) return {};
    const QString first = languages.first();
    static const QStringList twoLetter = {"ja", "en", "fr", "de", "es", "it",
                                          "ru", "pt", "nl", "pl", "ar", "ko"};
    const QString two = first.left(2);
    if (twoLetter.contains(two)) return two;
    if (two == QLatin1String("zh")) {
        // "zh-CN" and "zh-TW" carry no script: the locale tells it.
        const QLocale::Script script = QLocale(first).script();
        return script == QLocale::TraditionalChineseScript ? QStringLiteral("zh-Hant")
                                                           : QStringLiteral("zh-Hans");
    }
    return QStringLiteral("en");
}

// Each failure, from a missing path to an entry of the wrong type, ends in an empty map. The
// window then opens with empty pop-ups, and OK stays disabled because no row above 0 can be
// chosen.
QVariantMap QVHInquiryWndCtl::getplistDetial() const {
    const QString path = hooks().plistPath ? hooks().plistPath() : QString();
    if (path.isEmpty()) return {};
    const QVariant table = qv::plist::readPlist(path);
    if (table.typeId() != QMetaType::QVariantMap) {
        QVLOG_ERROR("inquiry table %s does not read", qPrintable(path));
        return {};
    }
    const QVariantMap languages = table.toMap();
    const QString key = getLanguagesKey();
    if (key.isEmpty()) return {};
    QVariant entry = languages.value(key);
    // A language the table lacks shows the English entries rather than empty lists.
    if (entry.typeId() != QMetaType::QVariantMap) entry = languages.value(QStringLiteral("en"));
    return entry.typeId() == QMetaType::QVariantMap ? entry.toMap() : QVariantMap();
}

namespace {
QStringList stringListOf(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) return {};
    QStringList out;
    for (const QVariant& v : value.toList()) {
        // One element that is not a string discards the whole list. Skipping just that element
        // would shift the later rows, and rows are used as indexes.
        if (v.typeId() != QMetaType::QString) return {};
        out << v.toString();
    }
    return out;
}
} // namespace

QStringList QVHInquiryWndCtl::stringsOf(const char* key) const {
    return stringListOf(_infoDic.value(QLatin1String(key)));
}
QStringList QVHInquiryWndCtl::getCategoryDatas() const {
    return stringsOf(kCategory);
}
QStringList QVHInquiryWndCtl::getModelDatas() const {
    return stringsOf(kModel);
}
QStringList QVHInquiryWndCtl::getInquiriesDatas() const {
    return stringsOf(kInquiries);
}

QStringList QVHInquiryWndCtl::getClassificationDatas(int categoryIndex) {
    if (categoryIndex < 0) return {};
    const QVariant all = _infoDic.value(QLatin1String(kClassification));
    if (all.typeId() != QMetaType::QVariantMap) return {};
    // The index is padded to two digits, so category 3 looks up "Category03" and category 12 looks
    // up "Category12".
    const QString key = QStringLiteral("Category%1").arg(categoryIndex, 2, 10, QLatin1Char('0'));
    const QVariant entry = all.toMap().value(key);
    if (!entry.isValid()) return {};
    const QStringList list = stringListOf(entry);
    if (list.isEmpty()) return {};
    // Besides returning the list, a successful lookup moves the existing pop-up back to its first
    // row. This happens before the caller fills in the new entries.
    if (classificationPopUpButton && classificationPopUpButton->count() > 0)
        classificationPopUpButton->setCurrentIndex(0);
    return list;
}

QStringList QVHInquiryWndCtl::modelsWithAukletTitle() const {
    QStringList models = getModelDatas();
    if (hooks().isAukletSupportRegion && hooks().isAukletSupportRegion()) {
        const qsizetype at = models.indexOf(QLatin1String(kRobinModel));
        // The name is replaced in place, so each model keeps its row and the row numbers tested in
        // changeCategoryItemShow still hold. From here on the pop-up shows strJPAukletModel, which
        // resetState and messageTypeForModel therefore also have to recognise.
        if (at >= 0) models[at] = QLatin1String(strJPAukletModel);
    }
    return models;
}

void QVHInquiryWndCtl::rebuildTagged(QComboBox* box, const QStringList& data) {
    // Clearing and filling a combo box changes its current row, and blocking keeps those passing
    // changes from reaching listeners.
    const QSignalBlocker block(box);
    box->clear();
    for (int i = 0; i < data.size(); ++i) {
        // The row number is stored as the item's data, and categorypopupChange reads it back as
        // the category index.
        box->addItem(data[i], i);
        if (i == 0) box->setItemData(0, promptColor(), Qt::ForegroundRole);
    }
}

void QVHInquiryWndCtl::rebuildPlain(QComboBox* box, const QStringList& data) {
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(data);
}

void QVHInquiryWndCtl::setCategorypopupMenuitem(const QStringList& data) {
    rebuildTagged(categoryPopUpButton, data);
}
void QVHInquiryWndCtl::setClassificationPopUpMenuitem(const QStringList& data) {
    rebuildTagged(classificationPopUpButton, data);
    setToolTipOf(classificationPopUpButton);
}
void QVHInquiryWndCtl::setmodelPopUpMenuitem(const QStringList& data) {
    rebuildPlain(modelPopUpButton, data);
}
void QVHInquiryWndCtl::setInquiriesPopUpMenuitem(const QStringList& data) {
    rebuildPlain(inquiriesPopUpButton, data);
}

void QVHInquiryWndCtl::setToolTipOf(QComboBox* box) {
    box->setToolTip(box->currentText());
}

// Returns the form to its opening state. The lists are rebuilt before rows are chosen, and the
// model is chosen before changeCategoryItemShow, which depends on it. runModelForWindow passes
// true to preselect the country of the system region; the resets after OK and after a confirmed
// cancel pass false and take row 0.
void QVHInquiryWndCtl::resetState(bool fromSystemRegion) {
    window();
    // 1. The placeholder.
    troubledetails->showPlaceholder(text("IDS_InquiryWnd_troubleDetail"));
    // 2-4. The lists again.
    reloadLists();
    // 5. The prompts.
    categoryPopUpButton->setCurrentIndex(categoryPopUpButton->count() > 0 ? 0 : -1);
    classificationPopUpButton->setCurrentIndex(classificationPopUpButton->count() > 0 ? 0 : -1);
    setToolTipOf(categoryPopUpButton);
    setToolTipOf(classificationPopUpButton);
    // 6. The model of the home settings.
    const QString device = hooks().selectedDevice ? hooks().selectedDevice() : QString();
    qsizetype model = 0;
    // When the device is kRobinModel but the list shows its substitute title, the substitute is
    // looked up instead. A name found nowhere gives -1, which becomes row 0, so an unknown or
    // empty device selects the first model.
    if (_arModels.contains(device) || device != QLatin1String(kRobinModel))
        model = std::max<qsizetype>(0, _arModels.indexOf(device));
    else
        model = std::max<qsizetype>(0, _arModels.indexOf(QLatin1String(strJPAukletModel)));
    modelPopUpButton->setCurrentIndex(modelPopUpButton->count() > 0 ? int(model) : -1);
    setToolTipOf(modelPopUpButton);
    // Setting the row above did not emit activated, so the category rows tied to the model are
    // adjusted here.
    changeCategoryItemShow(modelPopUpButton->currentIndex());
    // 7. The country.
    const int country = fromSystemRegion ? getLocalCountry() : 0;
    // A country row beyond the end of the list leaves the pop-up without a selection.
    inquiriesPopUpButton->setCurrentIndex(country < inquiriesPopUpButton->count() ? country : -1);
    setToolTipOf(inquiriesPopUpButton);
    // 8-9.
    categoryPopUpButton->setFocus();
    entrueButton->setEnabled(false);
    // Matches the prompt row chosen above. With a stale value, picking that same category again
    // would look like no change and its classifications would not be loaded.
    categorySelectItemTag = 0;
    isNeedLog->setChecked(true);
}

int QVHInquiryWndCtl::getLocalCountry() {
    const QString region = hooks().systemRegion ? hooks().systemRegion() : QString();
    if (region.isEmpty()) {
        QVLOG_ERROR("not exist country code");
        return LocalCountryIndex::kOtherRegionIndex;
    }
    localContryCode = region;
    return LocalCountryIndex::indexForCode(region);
}

// Opens the sheet, or returns without effect when a modal widget is active, there is no main
// window, or the main window already carries a sheet. The form is reset before it appears, so
// entries from the previous use are not shown.
void QVHInquiryWndCtl::runModelForWindow() {
    if (QApplication::activeModalWidget()) return;
    QWidget* main = hooks().mainWindow ? hooks().mainWindow() : nullptr;
    if (!main) return;
    if (!qv::appkit::SheetRegistry::shared().sheets(main).isEmpty()) return;
    window();
    resetState(true);
    // State 4 is sent only when the flag was not already set, so a repeated opening does not
    // announce it twice. cancelBtnAction is the counterpart that clears the flag and sends 0.
    if (!(hooks().isScanInvalid && hooks().isScanInvalid())) {
        if (hooks().setScanInvalid) hooks().setScanInvalid(true);
        if (hooks().sendWndState) hooks().sendWndState(4);
    }
    qv::appkit::SheetRegistry::shared().beginSheet(main, window_);
}

void QVHInquiryWndCtl::updateOkEnabled() {
    // Row 0 is the prompt and -1 means an empty list, so a real choice needs a row above 0 in both
    // pop-ups.
    entrueButton->setEnabled(categoryPopUpButton->currentIndex() > 0 &&
                             classificationPopUpButton->currentIndex() > 0);
}

void QVHInquiryWndCtl::categorypopupChange(int index) {
    const QVariant tag = categoryPopUpButton->itemData(index);
    const int t = tag.isValid() ? tag.toInt() : index;
    // Choosing the category that is already active keeps the chosen classification. Going from
    // category 1 to 2 loads "Category02", returns the classification to its prompt and so disables
    // OK until a new one is picked.
    if (t != categorySelectItemTag) {
        _arClassifications = getClassificationDatas(t);
        setClassificationPopUpMenuitem(_arClassifications);
        classificationPopUpButton->setCurrentIndex(classificationPopUpButton->count() > 0 ? 0 : -1);
        categorySelectItemTag = t;
    }
    updateOkEnabled();
    setToolTipOf(categoryPopUpButton);
}

void QVHInquiryWndCtl::classificationPopUpChange(int) {
    updateOkEnabled();
    setToolTipOf(classificationPopUpButton);
}

void QVHInquiryWndCtl::modelPopUpChange(int index) {
    changeCategoryItemShow(index);
    setToolTipOf(modelPopUpButton);
}

void QVHInquiryWndCtl::changeCategoryItemShow(int selModelIndex) {
    // Category rows 2 and 3 are offered only for the models in rows 0, 2, 3 and 5. Model row 1 or
    // 4 hides them, and so does -1 when nothing is selected. The numbers refer to positions in the
    // Model list, so a change of its order has to be carried over here.
    const bool show = selModelIndex == 0 || selModelIndex == 2 || selModelIndex == 3 || selModelIndex == 5;
    auto* model = qobject_cast<QStandardItemModel*>(categoryPopUpButton->model());
    auto* view = qobject_cast<QListView*>(categoryPopUpButton->view());
    for (int row : {2, 3}) {
        // A table with fewer categories may lack these rows.
        if (row >= categoryPopUpButton->count()) continue;
        if (view) view->setRowHidden(row, !show);
        // A hidden item is also out of reach of the wheel and the arrow keys.
        if (model)
            if (QStandardItem* item = model->item(row))
                item->setFlags(show ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    }
    const int selected = categoryPopUpButton->currentIndex();
    // A selected category that has just been hidden cannot stay selected. The form goes back to
    // the prompt, loads the classifications of category 0 and disables OK, as if no category had
    // been picked.
    if (!show && (selected == 2 || selected == 3)) {
        categoryPopUpButton->setCurrentIndex(0);
        categorySelectItemTag = 0;
        _arClassifications = getClassificationDatas(0);
        setClassificationPopUpMenuitem(_arClassifications);
        classificationPopUpButton->setCurrentIndex(classificationPopUpButton->count() > 0 ? 0 : -1);
        setToolTipOf(categoryPopUpButton);
        entrueButton->setEnabled(false);
    }
}

void QVHInquiryWndCtl::InquiriesPopUpChange(int index) {
    localContryCode = LocalCountryIndex::codeForIndex(index);
    setToolTipOf(inquiriesPopUpButton);
}

// Keeps the description within kMaxLength UTF-16 units by cutting off the end, including after a
// paste. Text of exactly that length is left alone.
void QVHInquiryWndCtl::textDidChange() {
    if (cutting_) return;
    const QString all = troubledetails->toPlainText();
    if (all.size() <= troubleTextView::kMaxLength) return;
    int cut = troubleTextView::kMaxLength;
    // Never leave half of a surrogate pair at the end.
    if (all.at(cut - 1).isHighSurrogate()) --cut;
    // setPlainText below emits textChanged and would enter this method again; the flag makes that
    // inner call return at once.
    cutting_ = true;
    QTextCursor cursor = troubledetails->textCursor();
    // setPlainText moves the cursor to the start, so its place is remembered and limited to the
    // shortened text. With a cut at 100, a cursor at 40 stays at 40 and one at 120 ends at 100.
    const int position = std::min(cursor.position(), cut);
    troubledetails->setPlainText(all.left(cut));
    cursor = troubledetails->textCursor();
    cursor.setPosition(position);
    troubledetails->setTextCursor(cursor);
    cutting_ = false;
}

void QVHInquiryWndCtl::textDidEndEditing() {
    if (troubledetails->toPlainText().isEmpty())
        troubledetails->showPlaceholder(text("IDS_InquiryWnd_troubleDetail"));
}

QString QVHInquiryWndCtl::composedText() const {
    // While bFirstEdit is set the user has not entered the field since the last reset, so there is
    // no description to send.
    const QString description = troubledetails->bFirstEdit ? QString() : troubledetails->toPlainText();
    const QString system = hooks().systemVersion ? hooks().systemVersion() : QStringLiteral("Unknown");
    return QStringLiteral("OS:%1\n%2:%3\n%4:%5\n%6:%7\n%8:%9\n")
               .arg(system, categoryText->text(), categoryPopUpButton->currentText(),
                    classificationText->text(), classificationPopUpButton->currentText(), modelText->text(),
                    modelPopUpButton->currentText(), inquiriesText->text(),
                    inquiriesPopUpButton->currentText()) +
           description;
}

// Compares the exact name shown in the pop-up. A model in logWithOutWifiDevs or the substitute
// title gives 0, one in logWithWifiDevs gives 1, and any other text, including an empty one, gives
// 99.
int QVHInquiryWndCtl::messageTypeForModel(const QString& model) {
    if (logWithOutWifiDevs().contains(model) || model == QLatin1String(strJPAukletModel)) return 0;
    if (logWithWifiDevs().contains(model)) return 1;
    return 99;
}

void QVHInquiryWndCtl::endSheetWindow() {
    QWidget* main = hooks().mainWindow ? hooks().mainWindow() : nullptr;
    if (!main || !window_) return;
    // The window is ended only while it is registered as a sheet of the main window, so a second
    // call does nothing.
    if (qv::appkit::SheetRegistry::shared().sheets(main).contains(window_.data()))
        window_->done(QDialog::Accepted);
}

void QVHInquiryWndCtl::okBtnAction() {
    // The text, the log choice and the message type are read first, because resetState wipes the
    // form they come from. Collection starts last, after the sheet has been told to end.
    const QString detail = composedText();
    const bool logs = isNeedLog->isChecked();
    const int messageType = messageTypeForModel(modelPopUpButton->currentText());
    endSheetWindow();
    resetState(false);
    if (hooks().collectInquiryData) hooks().collectInquiryData(logs, detail, messageType);
}

void QVHInquiryWndCtl::cancelBtnAction() {
    if (!window_) {
        std::printf("No Main Window!\n");
        std::fflush(stdout);
        return;
    }
    qv::appkit::Alert alert;
    alert.key = QStringLiteral("IDS_InquiryWnd_cancel");
    alert.message = text("IDS_InquiryWnd_cancel");
    alert.buttons = {text("IDS_Title_Button_YES"), text("IDS_Title_Button_Cancel")};
    alert.escapeButton = 1;
    // The answer comes later, and the controller may have been destroyed by then; the guarded
    // pointer turns such an answer into nothing.
    QPointer<QVHInquiryWndCtl> self(this);
    qv::appkit::AlertPresenter::current().showSheet(window_, alert, [self](int button) {
        // Button 0 is the first of the list, the YES one. Any other answer leaves the sheet open
        // with its entries untouched.
        if (!self || button != 0) return;
        self->endSheetWindow();
        self->resetState(false);
        // Undoes what runModelForWindow set. State 0 is sent only if the flag is still on, so
        // nothing is announced when it was already cleared.
        if (hooks().isScanInvalid && hooks().isScanInvalid()) {
            if (hooks().setScanInvalid) hooks().setScanInvalid(false);
            if (hooks().sendWndState) hooks().sendWndState(0);
        }
    });
}

void QVHInquiryWndCtl::doThemeChange() {
    if (!window_) return;
    applyBackground();
    // Rebuilding puts both pop-ups back on row 0, so the rows are saved here and restored below.
    // The lists themselves are unchanged, which keeps the saved rows valid.
    const int category = categoryPopUpButton->currentIndex();
    const int classification = classificationPopUpButton->currentIndex();
    setCategorypopupMenuitem(_arCategorys);
    setClassificationPopUpMenuitem(_arClassifications);
    categoryPopUpButton->setCurrentIndex(category);
    classificationPopUpButton->setCurrentIndex(classification);
    // The rebuilt category items are new and enabled again, so the rows the model excludes must be
    // hidden once more. This comes after the selection is restored, because the method also checks
    // the selected row.
    changeCategoryItemShow(modelPopUpButton->currentIndex());
}

} // namespace qv::dazu
