/*
 * Builds and runs the panel in which the user picks a recognition language and, in its larger
 * form, one of three recognition types. An update call chooses the form, restores stored choices,
 * fills the language list for the document type and finally sizes the view by hand. In the larger
 * form, clicks on the radios refill the list, and the type in force is remembered so that a
 * repeated or unknown click can be undone. Languages, texts and images come through a replaceable
 * set of functions. Choices go back to the settings only when saveOCRTypeValue is called.
 */
#include "dazu/mainwindow/QVHReRecogniseListViewCtl.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/UI/QVButtons.h"
#include "dazu/state/Models.h"
#include "qv/appkit/Appearance.h"
#include "qv/defaults/Defaults.h"
#include "qv/profiles/OCRLanguages.h"
#include "qv/profiles/ProfileMethods.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace qv::dazu {

namespace {

constexpr int kViewWidth = 520;
constexpr int kMessageY = 8;
constexpr int kPopupY = 40;
constexpr int kCheckY = 74;

QVHReRecogniseListViewCtl::Sources defaultSources() {
    QVHReRecogniseListViewCtl::Sources s;
    // The installed languages come from the OCR wrapper's language handler, loaded on first use;
    // the lists and defaults of each document type from the profiles library's language table.
    s.ocrHandlerLoaded = [] {
        qv::profiles::loadOCRHandleModule();
        return qv::profiles::isOCRHandleLoaded();
    };
    s.allOCRLanguages = [] { return qv::profiles::NSProfileMethods::shared().getUIInfoOfAllOCRLanguages(); };
    s.languagesByDocType = [](qint64 qvDocType, const QList<qv::profiles::UIInfo>& all) {
        return qv::profiles::NSProfileMethods::shared().setUIInfoOfLagOcrListByDocType(qvDocType, all);
    };
    s.defaultLanguage = [](qint64 qvDocType) {
        return qv::profiles::NSProfileMethods::shared().getDefaultLagOCR(qvDocType);
    };
    s.isCondorEZRAdd = [] { return getIsCondorEXRAdd(); };
    s.localized = [](const QString& key) { return routesLocalizer()(key); };
    s.imageNamed = [](const QString& name) { return QVColorImageButton::imageNamed()(name); };
    return s;
}

// The rules engine's document type of a store document type (none for photos).
qint64 qvDocType(DocType t) {
    // Documents leave the switch by break, so they and any value outside the listed ones end up as
    // 1.
    switch (t) {
    case DocType::businessCard:
        return 2;
    case DocType::receipt:
        return 3;
    case DocType::photo:
        return 0;
    case DocType::document:
        break;
    }
    return 1;
}

std::optional<qint64> storedInt(const char* key) {
    return asInteger(qv::Defaults::standard()->value(QLatin1String(key)));
}
std::optional<bool> storedBool(const char* key) {
    const QVariant v = qv::Defaults::standard()->value(QLatin1String(key));
    // Only a value held as a real bool counts. A number or a text such as "true" gives nullopt,
    // and the callers then use their own fallback.
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

// A text formatted with integer arguments, all 0.
QString withZeros(QString text) {
    // Matches %d, %i, %ld and %lld, with or without a one-digit position: "%1$ld of %d" becomes "0
    // of 0". Other placeholders, such as %@, stay in the text.
    static const QRegularExpression integer(QStringLiteral("%(\\d\\$)?(l?l?d|i|ld)"));
    return text.replace(integer, QStringLiteral("0"));
}

} // namespace

// The returned reference lets a caller swap single functions. Each one is tested before it is
// called, so an empty function is allowed and leads to an empty list, a missing icon or the bare
// text key.
QVHReRecogniseListViewCtl::Sources& QVHReRecogniseListViewCtl::sources() {
    static Sources s = defaultSources();
    return s;
}
void QVHReRecogniseListViewCtl::resetSources() {
    sources() = defaultSources();
}

// The instance is built on first use and never deleted. Titles of the radios and check boxes are
// read during that construction, so replacing the sources later changes the messages and lists but
// not these titles.
QVHReRecogniseListViewCtl& QVHReRecogniseListViewCtl::shared() {
    static QVHReRecogniseListViewCtl* instance = new QVHReRecogniseListViewCtl;
    return *instance;
}

QVHReRecogniseListViewCtl::QVHReRecogniseListViewCtl() {
    loadView();
}

QString QVHReRecogniseListViewCtl::text(const char* key) const {
    const QString k = QLatin1String(key);
    return sources().localized ? sources().localized(k) : k;
}

QList<qv::profiles::UIInfo> QVHReRecogniseListViewCtl::aiLanguageList(DocType docType) {
    if (docType == DocType::photo) return {};
    // The value becomes the item's data and is what selectedLanguage returns: 1000 for a receipt,
    // 99 for a business card or a document. Photos have no entry at all.
    const qint64 value = docType == DocType::receipt ? 1000 : 99;
    const QString title = sources().localized ? sources().localized(QStringLiteral("IDS_OCR_AUTO"))
                                              : QStringLiteral("IDS_OCR_AUTO");
    return {UIInfo(54, value, title, std::nullopt, QStringLiteral("icn_auto_16"))};
}

void QVHReRecogniseListViewCtl::loadView() {
    view_ = new QWidget;
    view_->setObjectName(QStringLiteral("QVHReRecogniseList"));
    view_->resize(kViewWidth, 100);
    _selOCRLangusge = new QLabel(view_);
    _selOCRLangusge->setWordWrap(true);
    _selOCRLangusge->setAlignment(Qt::AlignCenter);
    _selOCRLangusge->setGeometry(10, kMessageY, kViewWidth - 20, 24);
    _btnOCRLangusgeListPopup = new QComboBox(view_);
    _btnOCRLangusgeListPopup->setGeometry((kViewWidth - 240) / 2, kPopupY, 240, 26);
    _checkSearchablePDF = new QCheckBox(view_);
    _checkSearchablePDF->setText(text("IDS_ReRecogniseAlert_CheckBox_SearchablePDF"));
    _checkSearchablePDF->move(10, kCheckY);
    // Must come after the combo box is created, because the options container takes its left edge
    // from it.
    createOCROptionsControls();
}

void QVHReRecogniseListViewCtl::createOCROptionsControls() {
    _ocrOptionsContainerView = new QWidget(view_);
    _ocrOptionsContainerView->setObjectName(QStringLiteral("ocrOptionsContainer"));
    auto label = [this](const char* key, bool grey, int maxWidth) {
        auto* l = new QLabel(withZeros(text(key)), _ocrOptionsContainerView);
        l->setWordWrap(maxWidth > 0);
        if (maxWidth > 0) {
            // One line up to the preferred width, wrapped beyond it.
            l->setMaximumWidth(maxWidth);
            // With a limit of 480, a text 300 pixels wide gets a minimum of 304 and stays on one
            // line, while one of 600 gets 480 and wraps. A limit of 0 leaves the label unwrapped
            // and free in width.
            l->setMinimumWidth(std::min(l->fontMetrics().horizontalAdvance(l->text()) + 4, maxWidth));
        }
        if (grey) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, QColor(Qt::gray));
            l->setPalette(p);
        }
        return l;
    };
    _aiDescriptionText = label("IDS_OMBRA_ReRecognise_AIUse_Msg", true, 480);
    _ocrOptionsText = label("IDS_TITLE_PDFSEARCHABLETEXTOCR", false, 0);
    _radioAIOCRText = label("IDS_TITLE_AITEXTOCR_DESC", true, 420);
    _radioOneClickPDFText = label("IDS_TITLE_ONECLICKTEXTOCR_DESC", true, 420);

    // One localized title serves two radios; each copy gets its own name in place of %@.
    QString normalTitle = text("IDS_Title_SwitchAI");
    QString aiTitle = normalTitle;
    normalTitle.replace(QStringLiteral("%@"), QStringLiteral("Quvindra Zove"));
    aiTitle.replace(QStringLiteral("%@"), QStringLiteral("Ruruvuza VO"));
    _radioNormalOCR = new QRadioButton(normalTitle, _ocrOptionsContainerView);
    _checkEmbedTextInPDF =
        new QCheckBox(text("IDS_ReRecogniseAlert_CheckBox_SearchablePDF"), _ocrOptionsContainerView);
    _radioAIOCR = new QRadioButton(aiTitle, _ocrOptionsContainerView);
    _radioOneClickPDF = new QRadioButton(text("IDS_TITLE_ONECLICKTEXTOCR"), _ocrOptionsContainerView);
    radios = new QButtonGroup(this);
    // The button ids are the OCRType values, which lets radioChanged turn a clicked id straight
    // back into a type. Keep the two in step when a type is added.
    radios->addButton(_radioNormalOCR, int(OCRType::normalOCR));
    radios->addButton(_radioAIOCR, int(OCRType::aiOCR));
    radios->addButton(_radioOneClickPDF, int(OCRType::oneClickPDF));
    // idClicked comes from user clicks only, so the setChecked calls in setOCRType do not lead
    // back into radioChanged. The toggled signal below differs: it also fires when code changes
    // the check box.
    connect(radios, &QButtonGroup::idClicked, this, &QVHReRecogniseListViewCtl::radioChanged);
    connect(_checkEmbedTextInPDF, &QCheckBox::toggled, this, [this] { embedTextCheckboxChanged(); });

    const bool arabic = qv::appkit::isArabicOC();
    const QImage mark =
        sources().imageNamed ? sources().imageNamed(QStringLiteral("icn_qvc_smartblue")) : QImage();
    // A radio with the AI mark after its title.
    auto markedRow = [&](QRadioButton* radio) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(30, 0, 0, 0);
        row->setSpacing(6);
        // For Arabic the spare width goes before the radio, otherwise after the radio and its
        // mark.
        if (arabic) row->addStretch(1);
        row->addWidget(radio);
        if (!mark.isNull()) {
            auto* icon = new QLabel(_ocrOptionsContainerView);
            icon->setObjectName(QStringLiteral("smartMark"));
            icon->setPixmap(
                QPixmap::fromImage(mark.scaled(16, 12, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
            row->addWidget(icon);
        }
        if (!arabic) row->addStretch(1);
        return row;
    };
    auto indented = [](QWidget* w, int indent) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(indent, 0, 0, 0);
        row->addWidget(w);
        row->addStretch(1);
        return row;
    };
    auto* column = new QVBoxLayout(_ocrOptionsContainerView);
    column->setContentsMargins(0, 0, 10, 0);
    column->setSpacing(0);
    column->addWidget(_aiDescriptionText);
    column->addSpacing(10);
    column->addLayout(indented(_ocrOptionsText, 8));
    column->addSpacing(10);
    column->addLayout(markedRow(_radioOneClickPDF));
    column->addLayout(indented(_radioOneClickPDFText, 50));
    column->addSpacing(10);
    column->addLayout(markedRow(_radioAIOCR));
    column->addLayout(indented(_radioAIOCRText, 50));
    column->addSpacing(10);
    column->addLayout(indented(_radioNormalOCR, 30));
    column->addSpacing(10);
    column->addLayout(indented(_checkEmbedTextInPDF, 60));
    _ocrOptionsContainerView->setGeometry(_btnOCRLangusgeListPopup->x(), kPopupY + 40,
                                          kViewWidth - _btnOCRLangusgeListPopup->x(),
                                          _ocrOptionsContainerView->sizeHint().height());
    _ocrOptionsContainerView->hide();
}

QList<qv::profiles::UIInfo> QVHReRecogniseListViewCtl::allLanguages() const {
    // The handler is asked first, since the default function loads it as part of the question. If
    // it is not loaded the list is empty, and the choice by document type still runs on that empty
    // list.
    const bool loaded = sources().ocrHandlerLoaded && sources().ocrHandlerLoaded();
    return loaded && sources().allOCRLanguages ? sources().allOCRLanguages() : QList<UIInfo>();
}

QString QVHReRecogniseListViewCtl::receiptMessage() const {
    const bool invoices = sources().isCondorEZRAdd && sources().isCondorEZRAdd();
    return invoices ? text("IDS_Text_Alert_Message_ReRecognise_selLanguage_receiptInvoice")
                    : text("IDS_Text_Alert_Message_ReRecognise_selLanguage_receipt");
}

void QVHReRecogniseListViewCtl::updateReRecogniseListView(DocType docType, bool hideSearchablePDF,
                                                          const QVariantMap& options) {
    const QVariant form = options.value(QLatin1String(ReRecogniseKey::bShowOcrView));
    // The larger form needs a real bool true in the options; a missing key or a number 1 gives the
    // simple form.
    const bool optionsForm = form.typeId() == QMetaType::Bool && form.toBool();
    if (optionsForm) {
        _checkSearchablePDF->setHidden(true);
        _ocrOptionsContainerView->show();
        // The stored type has to be restored before the radios are read below, because it decides
        // which language list is shown.
        setOCRTypeFromUserDefaults();
        // Kept for radioChanged, which gets only the id of the radio and needs the document type
        // to refill the list.
        _docType = docType;
        if (!_radioNormalOCR->isChecked()) {
            if (docType == DocType::photo) {
                _selOCRLangusge->clear();
                _btnOCRLangusgeListPopup->clear();
                return updateRect();
            }
            addItemsByLanguageListForAI(aiLanguageList(docType));
            _selOCRLangusge->setText(docType == DocType::receipt
                                         ? receiptMessage()
                                         : text("IDS_Text_Alert_Message_ReRecognise_selLanguage_normal"));
            return updateRect();
        }
    } else {
        _checkSearchablePDF->setHidden(hideSearchablePDF);
        // Both forms start from the same stored setting, with true when there is none. When the
        // check box is hidden its state is left as it was.
        if (!hideSearchablePDF)
            _checkSearchablePDF->setChecked(
                storedBool(ReRecogniseKey::IsSelectedContentInPDF).value_or(true));
        _ocrOptionsContainerView->hide();
    }
    // Reached by the simple form and by the larger form with the normal type; the other types have
    // returned above with their own list.
    fillNormalList(docType);
    updateRect();
}

void QVHReRecogniseListViewCtl::fillNormalList(DocType docType) {
    if (docType == DocType::photo) {
        _selOCRLangusge->clear();
        _btnOCRLangusgeListPopup->clear();
        return;
    }
    // The first entry becomes the current one after the fill. The default language of the document
    // type is not applied here, so a different choice needs a call to updatePopSelectItem
    // afterwards.
    const QList<UIInfo> all = allLanguages();
    const qint64 type = qvDocType(docType);
    addItemsByLanguageList(sources().languagesByDocType ? sources().languagesByDocType(type, all)
                                                        : QList<UIInfo>());
    _selOCRLangusge->setText(docType == DocType::receipt
                                 ? receiptMessage()
                                 : text("IDS_Text_Alert_Message_ReRecognise_selLanguage_normal"));
}

void QVHReRecogniseListViewCtl::updateRect() {
    // Run this after texts and visibility are set, as the positions are computed from both. For a
    // view 520 wide and a text of 300, the message is 304 wide at x = 108. With a height of 24
    // from y = 8 its bottom is 31, so the list starts at 39, the check box at 73 and the options
    // container at 79.
    const int width = std::max(view_->width(), kViewWidth);
    // The message in one line when it fits, else wrapped to the view's width.
    const int messageWidth =
        std::min(_selOCRLangusge->fontMetrics().horizontalAdvance(_selOCRLangusge->text()) + 4, width - 20);
    _selOCRLangusge->resize(messageWidth, std::max(24, _selOCRLangusge->heightForWidth(messageWidth)));
    _checkSearchablePDF->adjustSize();
    for (QWidget* w :
         {static_cast<QWidget*>(_selOCRLangusge), static_cast<QWidget*>(_btnOCRLangusgeListPopup),
          static_cast<QWidget*>(_checkSearchablePDF)})
        w->move((width - w->width()) / 2, w->y());
    const int popupTop = _selOCRLangusge->geometry().bottom() + 8;
    _btnOCRLangusgeListPopup->move(_btnOCRLangusgeListPopup->x(), popupTop);
    _checkSearchablePDF->move(_checkSearchablePDF->x(), popupTop + 34);
    int height = 0;
    // isHidden reports the widget's own state even before the panel is on screen, when isVisible
    // would be false for all the children.
    if (!_ocrOptionsContainerView->isHidden()) {
        const QSize hint = _ocrOptionsContainerView->sizeHint();
        const int containerWidth = std::max(hint.width(), width - _btnOCRLangusgeListPopup->x());
        _ocrOptionsContainerView->setGeometry(_btnOCRLangusgeListPopup->x(), popupTop + 40, containerWidth,
                                              _ocrOptionsContainerView->heightForWidth(containerWidth) > 0
                                                  ? _ocrOptionsContainerView->heightForWidth(containerWidth)
                                                  : hint.height());
        height = _ocrOptionsContainerView->geometry().bottom() + 8;
    } else {
        height =
            _checkSearchablePDF->isHidden() ? popupTop + 34 : _checkSearchablePDF->geometry().bottom() + 8;
    }
    // The alert lays the view out by its size.
    const int right = _ocrOptionsContainerView->isHidden()
                          ? width
                          : std::max(width, _ocrOptionsContainerView->geometry().right() + 1);
    // The minimum is set together with the size so that a surrounding layout cannot squeeze the
    // hand-placed children.
    view_->setMinimumSize(right, height);
    view_->resize(right, height);
}

void QVHReRecogniseListViewCtl::addItems(const QList<UIInfo>& list, bool separatorAfterFirst) {
    _btnOCRLangusgeListPopup->clear();
    bool first = true;
    for (const UIInfo& entry : list) {
        // Entries without a title and the hidden language are skipped before first is cleared, so
        // the separator follows the first entry that is really shown.
        if (!entry.title || entry.value == kHiddenLanguage) continue;
        QIcon icon;
        // A named icon takes precedence. If its image turns out null the entry has no icon, as
        // iconImg is looked at only when no name or no image function is there.
        if (entry.icon && sources().imageNamed) {
            const QImage image = sources().imageNamed(*entry.icon);
            if (!image.isNull()) icon = QIcon(QPixmap::fromImage(image));
        } else if (entry.iconImg.canConvert<QImage>()) {
            icon = QIcon(QPixmap::fromImage(entry.iconImg.value<QImage>()));
        } else if (entry.iconImg.canConvert<QIcon>()) {
            icon = entry.iconImg.value<QIcon>();
        }
        _btnOCRLangusgeListPopup->addItem(icon, *entry.title, entry.value);
        // With entries A, B and C the list holds A, separator, B, C, so an index in the box is not
        // an index in the source list. Look entries up by their data, as updatePopSelectItem does.
        if (first && separatorAfterFirst) _btnOCRLangusgeListPopup->insertSeparator(1);
        first = false;
    }
}

void QVHReRecogniseListViewCtl::addItemsByLanguageList(const QList<UIInfo>& list) {
    addItems(list, true);
}
void QVHReRecogniseListViewCtl::addItemsByLanguageListForAI(const QList<UIInfo>& list) {
    addItems(list, false);
}

void QVHReRecogniseListViewCtl::updatePopSelectItem(qint64 languageCode) {
    if (!(sources().ocrHandlerLoaded && sources().ocrHandlerLoaded())) return;
    if (_btnOCRLangusgeListPopup->count() == 0) return;
    const int at = _btnOCRLangusgeListPopup->findData(languageCode);
    // A code that is not in the list leaves the current choice alone.
    if (at >= 0) _btnOCRLangusgeListPopup->setCurrentIndex(at);
}

std::optional<qint64> QVHReRecogniseListViewCtl::selectedLanguage() const {
    const QVariant tag = _btnOCRLangusgeListPopup->currentData();
    // An empty list, as for photos, gives nullopt, which keeps "no language" apart from a language
    // whose value is 0.
    if (_btnOCRLangusgeListPopup->currentIndex() < 0 || !tag.isValid()) return std::nullopt;
    return tag.toLongLong();
}

int QVHReRecogniseListViewCtl::getSelectedOCRType() const {
    if (_radioNormalOCR->isChecked()) return int(OCRType::normalOCR);
    if (_radioAIOCR->isChecked()) return int(OCRType::aiOCR);
    if (_radioOneClickPDF->isChecked()) return int(OCRType::oneClickPDF);
    return int(OCRType::normalOCR);
}

void QVHReRecogniseListViewCtl::setOCRType(OCRType type) {
    // In an exclusive group Qt ignores unchecking the checked button, so it is the one call with
    // true that moves the check and clears the other radios.
    _radioNormalOCR->setChecked(type == OCRType::normalOCR);
    _radioAIOCR->setChecked(type == OCRType::aiOCR);
    _radioOneClickPDF->setChecked(type == OCRType::oneClickPDF);
    // radioChanged compares the next click with this value, so changes of type should go through
    // this method and not through the radios directly.
    _previousOCRType = type;
    _checkEmbedTextInPDF->setEnabled(_radioNormalOCR->isChecked());
}

void QVHReRecogniseListViewCtl::setOCRTypeFromUserDefaults() {
    if (const auto stored = storedInt(ReRecogniseKey::SelReRecogniseOCRType))
        setOCRType(*stored == 3 ? OCRType::oneClickPDF : *stored == 2 ? OCRType::aiOCR : OCRType::normalOCR);
    _checkEmbedTextInPDF->setChecked(storedBool(ReRecogniseKey::IsSelectedContentInPDF).value_or(true));
}

void QVHReRecogniseListViewCtl::radioChanged(int tag) {
    // For example, with type 2 in force, another click on radio 2 ends here and the language list
    // is not rebuilt.
    if (tag < 1 || tag > 3 || tag == int(_previousOCRType)) {
        // The group may have moved the check already: put it back on the type in force.
        setOCRType(_previousOCRType);
        return;
    }
    if (tag == 2 || tag == 3) {
        // Filling the list clears it, so the language chosen under the normal type is lost. Going
        // back to that type selects the default language again, not the earlier choice.
        addItemsByLanguageListForAI(aiLanguageList(_docType));
        setOCRType(OCRType(tag));
        return;
    }
    if (_docType == DocType::photo) {
        _selOCRLangusge->clear();
        _btnOCRLangusgeListPopup->clear();
        setOCRType(OCRType::normalOCR);
        return;
    }
    const qint64 type = qvDocType(_docType);
    addItemsByLanguageList(sources().languagesByDocType ? sources().languagesByDocType(type, allLanguages())
                                                        : QList<UIInfo>());
    // Has to follow the fill, since the code is searched among the items now in the list.
    if (sources().defaultLanguage) updatePopSelectItem(sources().defaultLanguage(type));
    setOCRType(OCRType::normalOCR);
}

void QVHReRecogniseListViewCtl::saveOCRTypeValue() {
    auto* defaults = qv::Defaults::standard();
    const int selected = getSelectedOCRType();
    // An existing number is replaced only when it differs: stored 1 with radio 3 checked writes 3,
    // while stored 3 writes nothing. A key without a stored number is left untouched.
    if (const auto stored = storedInt(ReRecogniseKey::SelReRecogniseOCRType); stored && *stored != selected)
        defaults->setValue(QLatin1String(ReRecogniseKey::SelReRecogniseOCRType), selected);
    // The check box is enabled only for the normal type, so under the other types its state is not
    // a choice of the user and the stored value is kept.
    if (_radioNormalOCR->isChecked()) {
        const bool on = _checkEmbedTextInPDF->isChecked();
        if (const auto stored = storedBool(ReRecogniseKey::IsSelectedContentInPDF); stored && *stored != on)
            defaults->setValue(QLatin1String(ReRecogniseKey::IsSelectedContentInPDF), on);
    }
}

} // namespace qv::dazu
