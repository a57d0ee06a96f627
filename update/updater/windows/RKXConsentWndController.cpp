/*
 * Shows licence agreements one page at a time and decides which step follows. setUpdateDetail
 * picks the records that need a page, _numIndex selects one of them, and showConsent either
 * displays its local file or posts a request for the download. initView reads the file into the
 * view and then resets the controls, so every page starts declined with Next disabled. Moving
 * between pages, leaving for another step and quitting all go through posted notifications, and
 * the lists sent with them share their records with this window. The web variant replaces reading,
 * recolouring and Escape handling but keeps the paging.
 */
#include "RKXConsentWndController.h"

#include "RKXGlobalData.h"
#include "RKXIdentifiers.h"
#include "RKXUpdateListWndController.h"
#include "update/common/RKXCommon.h"

#include "QVDispatch/NotificationCenter.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <set>
#include <string>

namespace {

QString text(const char* key) {
    return RKXCommon::GetLocalString(QStringLiteral("RKXUpdater"), QString::fromLatin1(key));
}

// The payload travels in the info map under "object", and the sender is null. An invalid QVariant
// leaves the key out, while a null QString still makes a valid QVariant and is sent.
void post(const char* name, const QVariant& object = {}) {
    QVariantMap info;
    if (object.isValid()) info.insert(QStringLiteral("object"), object);
    qv::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, info);
}

// Upper limit of 4194304 bytes for an agreement file; a file of exactly that size is still read.
constexpr qint64 kMaxAgreementBytes = 4 * 1024 * 1024;

// An agreement is shown, never followed: no link opens and nothing it refers to is loaded. The web
// agreement offers its context menu only over selected text.
class RKXAgreementView : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // An empty result for every request keeps images and style sheets named by a page from being
    // loaded.
    QVariant loadResource(int, const QUrl&) override { return {}; }
    bool menuOnlyOverSelection = false;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (menuOnlyOverSelection) {
            const QTextCursor selection = textCursor();
            // The click must fall inside the selection, both ends included. With characters 10 to
            // 20 selected, a click at 15 opens the menu and one at 25 is swallowed; accepting the
            // event keeps it from passing to the parent.
            const int at = cursorForPosition(event->pos()).position();
            if (!selection.hasSelection() || at < selection.selectionStart() ||
                at > selection.selectionEnd()) {
                event->accept();
                return;
            }
        }
        QTextBrowser::contextMenuEvent(event);
    }
};

// The characters of Windows code page 1252 at 0x80 to 0x9F (RTF's default code page); the rest of
// the page is Latin-1.
QChar windows1252(uchar byte) {
    // Positions the code page leaves undefined hold U+FFFD. Byte 0x93 gives index 0x13, or 19,
    // which is U+201C, the left double quote; byte 0xE9 lies outside the table and maps to U+00E9
    // directly.
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                      0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    return byte >= 0x80 && byte <= 0x9F ? QChar(high[byte - 0x80]) : QChar(char16_t(byte));
}

// The size is checked before reading, so an oversized file is not brought into memory. On false
// the caller's data is left untouched.
bool readCapped(const QString& path, QByteArray* data) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxAgreementBytes) return false;
    *data = file.readAll();
    return true;
}

} // namespace

// ---- the text window --------------------------------------------------------------------------------

RKXConsentWndController::RKXConsentWndController(QWidget* parent)
    : QWidget(parent), _txtTitle(new QLabel(text("CONSENT_WND_TITLE"), this)),
      _txtExplain(new QLabel(text("CONSENT_WND_EXPLAIN"), this)), _tvContents(new RKXAgreementView(this)),
      _agree(new QRadioButton(text("CONSENT_AGREE"), this)),
      _decline(new QRadioButton(text("CONSENT_DISAGREE"), this)), _mtxAgree(new QButtonGroup(this)),
      _btnNext(new QPushButton(text("UPDATENOTIFICATION_NEXT_BUTTON"), this)),
      _btnBack(new QPushButton(text("README_BACK_BUTTON"), this)),
      _btnCancel(new QPushButton(text("ALERT_CANCEL_BUTTON"), this)),
      _btnPrint(new QPushButton(text("CONSENT_PRINT_BUTTON"), this)) {
    setObjectName(QStringLiteral("RKXConsentWnd"));
    setWindowTitle(text("ALERT_TITLE"));
    _tvContents->setObjectName(QStringLiteral("Agreement"));
    _tvContents->setOpenLinks(false);
    _tvContents->setOpenExternalLinks(false);
    _tvContents->setTabChangesFocus(true); // Tab leaves the agreement for the next control
    _txtExplain->setWordWrap(true);
    _agree->setObjectName(QStringLiteral("Agree"));
    _decline->setObjectName(QStringLiteral("Disagree"));
    _btnNext->setObjectName(QStringLiteral("Next"));
    _btnBack->setObjectName(QStringLiteral("Back"));
    _btnCancel->setObjectName(QStringLiteral("Cancel"));
    // The ids are the row numbers that doAgree and selectedRow use: 0 accepts, 1 declines.
    _mtxAgree->addButton(_agree, 0);
    _mtxAgree->addButton(_decline, 1);
    _btnPrint->hide(); // the step offers no printing
    auto* choice = new QVBoxLayout;
    choice->addWidget(_agree);
    choice->addWidget(_decline);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_btnCancel);
    buttons->addWidget(_btnPrint);
    buttons->addStretch();
    buttons->addWidget(_btnBack);
    buttons->addWidget(_btnNext);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_txtTitle);
    layout->addWidget(_txtExplain);
    layout->addWidget(_tvContents);
    layout->addLayout(choice);
    layout->addLayout(buttons);
    resize(600, 520);
    // A choice made by a click, the keyboard or an assistive tool's toggle.
    connect(_mtxAgree, &QButtonGroup::idToggled, this, [this](int row, bool checked) {
        // Changing the choice emits two signals, one for the button that goes off and one for the
        // button that comes on. Only the second may act, or the row just left would be applied as
        // well.
        if (checked) doAgree(row);
    });
    connect(_btnNext, &QPushButton::clicked, this, [this] { doNext(); });
    connect(_btnBack, &QPushButton::clicked, this, [this] { doBack(); });
    connect(_btnCancel, &QPushButton::clicked, this, &RKXConsentWndController::doCancel);
}

// Keeps the whole list for the later steps and a filtered one for the pages. The filter runs once,
// here, so a tick changed afterwards does not add or remove a page. The test is for null, so an
// empty but non-null licence still gets a page. The page index is not reset; callers set it with
// setUpdateIndex.
void RKXConsentWndController::setUpdateDetail(const RKXUpdateList& items) {
    _arrUpdateDetail = items;
    _arrNeedUpdate.clear();
    for (const auto& item : items)
        if (item->isUpdate && (!item->license.isNull() || !item->apiResultKey.isNull()))
            _arrNeedUpdate.push_back(item);
}

// Null when the index is outside the pages, as with an empty list or after doNext has moved past
// the last page. Callers must check it.
std::shared_ptr<RKXUpdateDetail> RKXConsentWndController::currentItem() const {
    if (_numIndex < 0 || _numIndex >= int(_arrNeedUpdate.size())) return nullptr;
    return _arrNeedUpdate[size_t(_numIndex)];
}

// Writes into the shared record, so the path is still there when the user comes back to this page
// and showConsent can skip the download.
void RKXConsentWndController::setlocalLicensePath(const QString& path) {
    if (const auto item = currentItem()) item->localLicensePath = path;
}

// Judged by the pages alone: items without an agreement are not counted. When true, Back is
// disabled and neither authorisation nor history saving takes place.
bool RKXConsentWndController::onlyTheUpdater() const {
    return _arrNeedUpdate.size() == 1 && _arrNeedUpdate.front()->bundleID == RKXUpdaterBundleID();
}

// Carries the filtered page list and the index to show, so whichever window receives it can
// continue from the same place.
QVariantMap RKXConsentWndController::pageRequest(int index) const {
    return {{QStringLiteral("ConsentGroup"), QVariant::fromValue(_arrNeedUpdate)},
            {QStringLiteral("ConsentIndex"), index}};
}

void RKXConsentWndController::showConsent() {
    const auto item = currentItem();
    if (!item) return;
    if (!item->localLicensePath.isEmpty() && QFileInfo::exists(item->localLicensePath)) {
        if (initView()) show();
        return;
    }
    // The virtual name tells the receiver which kind of agreement to fetch. The window is not
    // shown here.
    post(downloadNotification(), item->license);
}

void RKXConsentWndController::initBlankView() {
    // Title and explanation are grey while the agreement downloads.
    _txtTitle->setEnabled(false);
    _txtExplain->setEnabled(false);
    _decline->setChecked(true);
    _agree->setEnabled(false);
    _decline->setEnabled(false);
    _btnPrint->hide();
    // A disabled Cancel also marks the page as blank: changeEvent checks it before recolouring, so
    // all three buttons stay off until preparePage runs.
    for (QPushButton* b : {_btnCancel, _btnBack, _btnNext})
        b->setEnabled(false);
    _tvContents->clear();
    show();
}

// The given message goes to the log only; the user sees one general text for every cause. It
// returns false so that initView can fail in a single return statement, after the alert has been
// answered and termination requested.
bool RKXConsentWndController::failView(const char* message) {
    RKX_ULOG(RKX_LOG_ERROR, QString::fromLatin1(message));
    RKXCommon::RKXRunAlertPanel(text("ALERT_TITLE"), text("ALERT_OK_BUTTON"), QString(), QString(),
                                text("MSG_ERR_ANALYZEDOWNLOADINFOFAILED"),
                                QStringLiteral("MSG_ERR_ANALYZEDOWNLOADINFOFAILED"));
    post("terminateApp");
    return false;
}

bool RKXConsentWndController::readDocument(const QString& path) {
    QByteArray data;
    if (!readCapped(path, &data)) return false;
    // RTF is recognised by its opening bytes and must be tested first, since otherwise its control
    // words would be displayed as text. Anything else is taken as UTF-8 and shown as HTML or plain
    // text, depending on Qt's guess.
    if (data.startsWith("{\\rtf")) {
        _tvContents->setPlainText(plainTextOfRtf(data));
        return true;
    }
    const QString contents = QString::fromUtf8(data);
    if (Qt::mightBeRichText(contents))
        _tvContents->setHtml(contents);
    else
        _tvContents->setPlainText(contents);
    return true;
}

void RKXConsentWndController::preparePage() {
    // A screen reader names the package whose agreement is accepted.
    if (const auto item = currentItem())
        _agree->setAccessibleDescription(
            text("CONSENT_AGREE_DESCRIPTION").replace(QStringLiteral("%@"), item->title));
    _txtTitle->setEnabled(true);
    _txtExplain->setEnabled(true);
    // Must follow readDocument, because it recolours the text that is in the document at this
    // moment.
    updateViewByAppearanceDetail();
    _decline->setChecked(true);
    _agree->setEnabled(true);
    _decline->setEnabled(true);
    _btnPrint->hide();
    _btnCancel->setEnabled(true);
    _btnBack->setEnabled(!onlyTheUpdater());
    // Needed even though declining disables Next through doAgree: if Disagree was already checked,
    // as after initBlankView, setChecked emits no signal and doAgree does not run.
    _btnNext->setEnabled(false);
    // Comes after the buttons are enabled, since a disabled widget cannot take the focus. The
    // keyboard then starts on the declining choice.
    _decline->setFocus();
}

bool RKXConsentWndController::initView() {
    const auto item = currentItem();
    const QString path = item ? item->localLicensePath : QString();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("The file doesn't exist."));
        return failView("Error:RKXConsentWndController::initView: The file doesn't exist.");
    }
    // The order is read, prepare, show: preparePage works on the loaded document, and the window
    // appears only when its content is complete.
    if (!readDocument(path))
        return failView("Error:RKXConsentWndController::initView: Reading file is failed.");
    preparePage();
    show();
    return true;
}

bool RKXConsentWndController::isDarkAppearance() const {
    // Compares the two colours rather than asking the platform. A background lightness of 30 with
    // text at 220 is dark; equal values count as light.
    return palette().color(QPalette::Window).lightness() < palette().color(QPalette::WindowText).lightness();
}

void RKXConsentWndController::updateViewByAppearanceDetail() {
    if (!isDarkAppearance()) return;
    QTextCursor all(_tvContents->document());
    all.select(QTextCursor::Document);
    QTextCharFormat label;
    label.setForeground(palette().color(QPalette::WindowText));
    // Merging replaces only the foreground, so fonts, weight and sizes remain. The agreement's own
    // text colours are lost, and only reading the file again restores them.
    all.mergeCharFormat(label);
}

void RKXConsentWndController::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Before the first page is loaded Cancel is still enabled from construction, so this check
    // alone does not prove that there is a page; the item is tested as well.
    if (event->type() != QEvent::PaletteChange || !_btnCancel->isEnabled()) return;
    // Back to a light appearance the agreement takes its own colours again.
    const auto item = currentItem();
    // Reading again drops the merged colour. preparePage is not called, so the user's choice and
    // the state of Next survive the change. If the read fails, the call below does nothing in a
    // light appearance and the text stays as it is.
    if (!isDarkAppearance() && item && readDocument(item->localLicensePath)) return;
    updateViewByAppearanceDetail();
}

// Reached both from callers and from the button group's signal. Checking a button that is already
// checked emits nothing, so the nested call ends after one round.
void RKXConsentWndController::doAgree(int row) {
    if (row == 0) _agree->setChecked(true);
    if (row == 1) _decline->setChecked(true);
    _btnNext->setEnabled(row == 0);
}

void RKXConsentWndController::doNext() {
    // Advances first, so after the last page the index equals the number of pages. With three
    // pages it goes from 2 to 3 and currentItem() is null, unless a failed authorisation steps it
    // back.
    ++_numIndex;
    if (_numIndex < int(_arrNeedUpdate.size())) {
        // The next package may need the other kind of window, so this one hides and leaves the
        // choice to the receiver.
        hide();
        post("showConsentHtmlWndOrConsentWndAgain", pageRequest(_numIndex));
        return;
    }
    // The last page: the privacy policy follows when the home application is chosen, names a policy
    // and the user's country has the cloud service.
    for (const auto& item : _arrUpdateDetail) {
        if (!item->isUpdate || item->bundleID != RKXHomeBundleID()) continue;
        if (!item->privacyUrl.isEmpty() && _bCountryCodeSupportCould) {
            hide();
            // The index is already past the end, so the last page is one less: with three pages
            // the request carries 2. This path leaves before authorisation and history saving, and
            // hands over the full list too.
            QVariantMap request = pageRequest(_numIndex - 1);
            request.insert(QStringLiteral("AllUpdateDetail"), QVariant::fromValue(_arrUpdateDetail));
            post("NOTIFICATION_SHOW_PRIVACYPOLICY_WND", request);
            return;
        }
        break;
    }
    if (onlyTheUpdater()) {
        hide();
        handOverDownload();
        return;
    }
    // An unset callback counts as a refusal, so without one the flow stays on the last page.
    _authorizationGiven = showAuthorization && showAuthorization();
    if (!_authorizationGiven) {
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:%1::showAuthorization:AuthorizationCopyRights failed.")
                                    .arg(QLatin1String(className())));
        // The window has not been hidden yet. Stepping back makes currentItem() valid again and
        // lets another press of Next repeat the attempt.
        --_numIndex; // the page stays
        return;
    }
    hide();
    post("saveHistory");
    handOverDownload();
}

// Built from the full list, not the page list, so that packages without an agreement are
// considered as well.
void RKXConsentWndController::handOverDownload() {
    post("showDownloadWnd",
         QVariant::fromValue(RKXUpdateListWndController::downloadInfoOf(_arrUpdateDetail)));
}

void RKXConsentWndController::doBack() {
    hide();
    --_numIndex;
    if (_numIndex >= 0) {
        post("showConsentHtmlWndOrConsentWndAgain", pageRequest(_numIndex));
        return;
    }
    // Going back from the first page leaves -1, which is put back to 0 so that the window starts
    // on its first page if it is shown again.
    _numIndex = 0;
    // Searches from the end and stops at the first item with isFromUpdateXML set, so only items
    // after the last such one can lead to the readme step. If none of them is chosen and has a
    // readme, the update list is shown.
    for (auto it = _arrUpdateDetail.rbegin(); it != _arrUpdateDetail.rend(); ++it) {
        if ((*it)->isFromUpdateXML) break;
        if ((*it)->isUpdate && !(*it)->readme.isNull()) {
            post("NOTIFICATION_SHOW_BACK_README_WND");
            return;
        }
    }
    post("showUpdateListWnd");
}

void RKXConsentWndController::doCancel() {
    const bool self = !_arrNeedUpdate.empty() && _arrNeedUpdate.front()->bundleID == RKXUpdaterBundleID();
    const char* message = self ? "MSG_YESNO_SELFUPDATESTOP" : "MSG_YESNO_UPDATESTOP";
    const int answer = RKXCommon::RKXRunAlertPanel(text("ALERT_TITLE_STOP"), text("ALERT_YES_BUTTON"),
                                                   text("ALERT_NO_BUTTON"), QString(), text(message),
                                                   QString::fromLatin1(message));
    // Only answer 1 goes on to stop the program; any other leaves the page and its choice
    // unchanged.
    if (answer != 1) return;
    if (!onlyTheUpdater()) post("saveHistory");
    post("terminateApp");
}

void RKXConsentWndController::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from closing the window, so answering no leaves it open. A yes
    // ends the program through the notification instead.
    event->ignore();
    doCancel();
}

QString RKXConsentWndController::contentsText() const {
    return _tvContents->toPlainText();
}
bool RKXConsentWndController::isNextEnabled() const {
    return _btnNext->isEnabled();
}
bool RKXConsentWndController::isBackEnabled() const {
    return _btnBack->isEnabled();
}
bool RKXConsentWndController::isCancelEnabled() const {
    return _btnCancel->isEnabled();
}
bool RKXConsentWndController::isAgreeEnabled() const {
    return _agree->isEnabled() && _decline->isEnabled();
}
int RKXConsentWndController::selectedRow() const {
    // Gives -1 while neither button is checked, as before the first page is prepared.
    return _mtxAgree->checkedId();
}

// A single pass that keeps body text and drops formatting. For {\rtf1{\fonttbl{\f0
// Arial;}}Hello\par} the font group is marked skipped, the group inside it inherits the mark, and
// closing both returns to visible text. Hello and a line break are written, and trimming leaves
// Hello.
QString RKXConsentWndController::plainTextOfRtf(const QByteArray& rtf) {
    // Control words that open a group whose content is not body text. For a field, fldinst drops
    // the instruction, such as a link target, while the field's result text is kept.
    static const std::set<std::string> kSkipped{"fonttbl",
                                                "colortbl",
                                                "stylesheet",
                                                "info",
                                                "pict",
                                                "header",
                                                "footer",
                                                "headerl",
                                                "headerr",
                                                "footerl",
                                                "footerr",
                                                "object",
                                                "themedata",
                                                "datastore",
                                                "latentstyles",
                                                "listtable",
                                                "listoverridetable",
                                                "rsidtbl",
                                                "generator",
                                                "xmlnstbl",
                                                "fldinst",
                                                "filetbl",
                                                "revtbl",
                                                "pgdsctbl",
                                                "expandedcolortbl",
                                                "NeXTGraphic"};
    QString out;
    // One flag per open group, with a base entry below them. An opening brace copies the current
    // flag, so everything nested in a skipped group is skipped too, and the closing brace restores
    // the outer state.
    std::vector<bool> skip{false};
    int unicodeFallback = 1, pending = 0;
    auto put = [&](QChar c) {
        if (skip.back()) return;
        // After a Unicode character, the next pending characters are its fallback for older
        // readers and are swallowed here. Skipped text returns earlier and does not use up the
        // count.
        if (pending > 0) {
            --pending;
            return;
        }
        out += c;
    };
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = rtf[i];
        if (c == '{') {
            skip.push_back(skip.back());
        } else if (c == '}') {
            // A surplus closing brace must not remove the base entry, because back() on an empty
            // vector is undefined.
            if (skip.size() > 1) skip.pop_back();
        } else if (c == '\\' && i + 1 < n) {
            const char next = rtf[i + 1];
            if (next == '\\' || next == '{' || next == '}') {
                put(QChar::fromLatin1(next));
                ++i;
            } else if (next == '\'' && i + 3 < n) {
                bool ok = false;
                // Two hex digits name one byte: \'e9 gives 0xE9. Moving on by 3 ends on the second
                // digit, and the loop's own increment steps past it. Digits that do not parse give
                // no output but are passed over too.
                const int byte = rtf.mid(i + 2, 2).toInt(&ok, 16);
                if (ok) put(windows1252(uchar(byte)));
                i += 3;
            } else if (next == '*') {
                // Marks a destination that a reader may ignore if it does not know it, so the rest
                // of this group is dropped.
                skip.back() = true;
                ++i;
            } else if (next == '~') {
                put(QChar(0xA0));
                ++i;
            } else if (next == '\n' || next == '\r') {
                // A backslash before a line end means a paragraph break. With CR LF the LF is left
                // for the next round, where bare line ends are ignored, so only one break is
                // written.
                put(u'\n');
                ++i;
            } else if (QChar::isLetter(uchar(next))) {
                qsizetype j = i + 1;
                std::string word;
                // The casts matter: the character functions of the standard library are undefined
                // for negative char values other than EOF.
                while (j < n && std::isalpha(uchar(rtf[j])))
                    word += rtf[j++];
                QByteArray digits;
                if (j < n && (rtf[j] == '-' || std::isdigit(uchar(rtf[j])))) {
                    digits += rtf[j++];
                    while (j < n && std::isdigit(uchar(rtf[j])))
                        digits += rtf[j++];
                }
                if (j < n && rtf[j] == ' ') ++j; // the control word's delimiter
                i = j - 1;
                const int parameter = digits.toInt();
                if (kSkipped.count(word)) {
                    skip.back() = true;
                } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
                    put(u'\n');
                } else if (word == "tab") {
                    put(u'\t');
                } else if (word == "uc") {
                    unicodeFallback = parameter;
                } else if (word == "u") {
                    // RTF writes the number as a signed 16-bit value. -10179 becomes 55357
                    // (0xD83D) and -8704 becomes 56832 (0xDE00); put one after the other they form
                    // the surrogate pair for U+1F600.
                    const int code = parameter < 0 ? parameter + 65536 : parameter;
                    put(QChar(char16_t(code)));
                    // In a skipped group nothing is set, or the count would swallow visible
                    // characters after the group ends.
                    if (!skip.back()) pending = unicodeFallback;
                } else if (word == "emdash") {
                    put(QChar(0x2014));
                } else if (word == "endash") {
                    put(QChar(0x2013));
                } else if (word == "bullet") {
                    put(QChar(0x2022));
                } else if (word == "lquote" || word == "rquote") {
                    put(word == "lquote" ? QChar(0x2018) : QChar(0x2019));
                } else if (word == "ldblquote" || word == "rdblquote") {
                    put(word == "ldblquote" ? QChar(0x201C) : QChar(0x201D));
                }
            } else {
                ++i; // other control symbols carry no text
            }
        } else if (c != '\r' && c != '\n') {
            // Bare line ends only wrap the RTF source and are not text; real breaks come from
            // control words.
            put(QChar::fromLatin1(c));
        }
    }
    return out.trimmed();
}

// ---- the web window ---------------------------------------------------------------------------------

RKXConsentHtmlWndController::RKXConsentHtmlWndController(QWidget* parent) : RKXConsentWndController(parent) {
    setObjectName(QStringLiteral("RKXConsentHtmlWnd"));
    // The cast is unchecked and relies on the base constructor creating the view as an
    // RKXAgreementView; a change of that type there must be matched here.
    static_cast<RKXAgreementView*>(_tvContents)->menuOnlyOverSelection = true;
}

// Treats the file as HTML without looking for RTF or plain text. Loading is synchronous, so
// _bFinished is set on failure too: it means that the attempt is over, not that it succeeded.
bool RKXConsentHtmlWndController::readDocument(const QString& path) {
    QByteArray data;
    _isLoadSuc = readCapped(path, &data);
    _bFinished = true;
    if (!_isLoadSuc) {
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("Error:RKXConsentHtmlWndController::didFailLoadingWithError:"
                                               "webview load failed,error is:%1")
                                    .arg(QStringLiteral("the page could not be read")));
        return false;
    }
    _tvContents->setHtml(QString::fromUtf8(data));
    return true;
}

bool RKXConsentHtmlWndController::initView() {
    // Both flags go back to their starting values before the path check, so a page that fails
    // there does not keep the result of an earlier one.
    _isLoadSuc = true;
    _bFinished = false;
    const auto item = currentItem();
    const QString path = item ? item->localLicensePath : QString();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        RKX_ULOG(RKX_LOG_ERROR, QStringLiteral("The file doesn't exist."));
        return failView("Error:RKXConsentHtmlWndController::initView: The file doesn't exist.");
    }
    if (!readDocument(path))
        return failView("Error:RKXConsentHtmlWndController::initView: Reading file is failed.");
    preparePage();
    show();
    return true;
}

void RKXConsentHtmlWndController::keyPressEvent(QKeyEvent* event) {
    // Escape is consumed here and takes the same path as Cancel, so the question is asked before
    // anything stops; other keys keep their usual handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        doCancel();
        return;
    }
    RKXConsentWndController::keyPressEvent(event);
}
