/*
 * Turns one stored content record into the display state of a summary list item: its texts, its
 * picture, and which buttons are shown or enabled. A fill starts from a fresh or an earlier state,
 * runs a shared prelude, then one branch per kind (document, receipt, card, photo), then shared
 * final steps. Each branch splits on the process status: none, finished, or still busy. The steps
 * change the same presentation object in turn, so a later one overrides an earlier one. The view
 * modes carry the settings, option lists and hooks that the steps read.
 */
#include "dazu/contentlist/QVHSummaryItemPresentation.h"

#include "dazu/contentlist/QVHAIOcrChecks.h"

#include "ContentValues.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/NumberHelpers.h"
#include "dazu/state/Restricted.h"
#include "qv/appkit/Appearance.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace qv::dazu {

namespace {

using PS = db::QVContentProcessStatus;
using Kind = QVHSummaryItemKind;
namespace K = db::ItemKey::Text;
namespace S = SummaryItemText;
using namespace values;

constexpr qint64 kFileTypeOther = 4;
constexpr qint64 kFileTypeCollection = 3;
// Distance between neighbouring card buttons; the title gives up the same width for each button
// that has a value.
constexpr qreal kButtonStep = 28;

QString localized(const QVHSummaryViewModes& modes, const char* key) {
    return values::localizedText(modes.localize, key);
}

// A number of any numeric type (not a Boolean); a non-finite one counts as none.
std::optional<double> numberOf(const QVariantMap& m, const char* key) {
    // The type is checked before converting, because QVariant would also turn a text or a Boolean
    // into a double. A stored text such as "12" therefore gives no number.
    const QVariant v = m.value(QLatin1String(key));
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        if (std::isfinite(v.toDouble())) return v.toDouble();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The type-change button may be enabled for a stored file type other than "other".
bool typeChangeAllowed(const QVariantMap& d) {
    // A record without a readable file type answers false too.
    const auto type = integerOf(d, K::fileTypeKey);
    return type && *type != kFileTypeOther;
}

QString scanTitle(const QVariantMap& d) {
    const auto date = scanDateOf(d);
    if (!date) return QString();
    // The C locale keeps the digits ASCII whatever the user's language, and the time is local: a
    // scan at 9:05:03 gives a title ending in 090503.
    static const QLocale posix(QLocale::C);
    return posix.toString(date->toLocalTime(), QStringLiteral("yyyyMMddHHmmss"));
}

void disableAndClear(QVHItemButton& b) {
    b.enabled = false;
    b.cleared = true;
}

// The processing cases after the first ones of each kind's branch.
enum class Busy { Feedbacking, Titled, AIOcr, Recognising, Scanning };
// Several status bits can be set at once, so the order of the tests decides. Feedbacking wins over
// the rest; an import or a user folder wins over AI OCR, but a type change gives way to it. For
// example, fromTypeChange with AIOCRExtracting gives AIOcr, while fromImport with AIOCRExtracting
// gives Titled. A status with none of these bits is Scanning if fromScan is set and Recognising if
// not.
Busy busyCase(qint64 ps) {
    if (ps & PS::feedbacking) return Busy::Feedbacking;
    if ((ps & PS::fromImport) || ((ps & PS::fromTypeChange) && !(ps & PS::AIOCRExtracting)) ||
        (ps & PS::fromUserFolder))
        return Busy::Titled;
    if (ps & PS::AIOCRExtracting) return Busy::AIOcr;
    if (!(ps & PS::fromScan)) return Busy::Recognising;
    return Busy::Scanning;
}

// The shown title and its kept copy change together here; code that clears titleText alone leaves
// strFileTitle as it was.
void setTitle(QVHSummaryItemPresentation& p, const QString& title) {
    p.titleText = title;
    p.strFileTitle = title;
}

void showProcessing(QVHSummaryItemPresentation& p, const QString& text) {
    p.processing = {text, false};
    p.ocrMarkHidden = false;
}

// The text itself stays in place; just the two flags change.
void hideProcessing(QVHSummaryItemPresentation& p) {
    p.processing.hidden = true;
    p.ocrMarkHidden = true;
}

// The processing cases after each kind's first steps: the state text and mark, or the title, the AI
// OCR texts (the second one in `aiLine`, and in `aiLineKept` where the kind keeps it), or the scan
// time. `emptiesTitle`: the state-text cases empty the title field.
void showBusyCase(QVHSummaryItemPresentation& p, const QVariantMap& d, const QVHSummaryViewModes& modes,
                  qint64 status, QVHItemLine& aiLine, QString* aiLineKept, bool emptiesTitle) {
    // Callers hide the title, the AI OCR mark and their text lines first, and each case then
    // reveals what it needs. Hiding them after this call would blank the result.
    switch (busyCase(status)) {
    case Busy::Feedbacking:
    case Busy::Recognising:
        // Both state-text cases share this branch and differ in the text alone, so the case is
        // worked out again to choose it.
        showProcessing(
            p, localized(modes, busyCase(status) == Busy::Feedbacking ? S::feedbacking : S::recognising));
        if (emptiesTitle) p.titleText.clear();
        break;
    case Busy::Titled:
        hideProcessing(p);
        p.titleHidden = false;
        setTitle(p, textOf(d, K::titleKey));
        break;
    case Busy::AIOcr:
        hideProcessing(p);
        p.titleHidden = false;
        p.aiOcrHidden = false;
        aiLine.hidden = false;
        // The fixed text replaces the record's own title, in strFileTitle as well, since setTitle
        // writes both fields.
        setTitle(p, localized(modes, S::aiOcrTitle));
        aiLine.text = localized(modes, S::aiOcrSummary);
        if (aiLineKept) *aiLineKept = aiLine.text;
        break;
    case Busy::Scanning:
        hideProcessing(p);
        p.titleHidden = false;
        setTitle(p, scanTitle(d));
        break;
    }
}

void setAIOcrErrorMark(QVHSummaryItemPresentation& p, const QVariantMap& d,
                       const QVHSummaryViewModes& modes) {
    // A hook in the modes takes precedence when it is set. The shared check expects a list, so the
    // single record is wrapped in one. Without an error the mark is hidden and the image name
    // stays as the prelude left it.
    const bool error = modes.hasAIOCRError ? modes.hasAIOCRError(d)
                                           : QVHFileListCommonCtl::isHasAIOCRErrorContent({QVariant(d)});
    p.aiOcrHidden = !error;
    if (error) p.aiOcrImage = QLatin1String(S::cautionAIOcrError);
}

QVHItemPicture pictureOf(const QVariantMap& d, const QVHSummaryViewModes& modes) {
    QVHItemPicture picture;
    // In the data-sync view the loader flag is the whole answer; neither a path nor a type is
    // filled in.
    if (modes.isDataSync) {
        picture.fromSyncLoader = true;
        return picture;
    }
    picture.thumbnailPath = textOf(d, K::thumbnailKey);
    // A collection gets the JPEG icon whatever type its record names. Other records use their own
    // type identifier, and one that has none leaves the field at its default.
    if (integerOf(d, K::fileTypeKey) == kFileTypeCollection)
        picture.iconTypeIdentifier = QStringLiteral("public.jpeg");
    else if (const auto type = stringOf(d, K::uniformTypeIdKey))
        picture.iconTypeIdentifier = *type;
    return picture;
}

// Everything before the state branches; answers the trash flag of this fill.
bool prelude(QVHSummaryItemPresentation& p, const QVariantMap& d, const FolderType& folderType,
             const QVHSummaryViewModes& modes, qint64 syncStatus) {
    // Order matters in this function: bFav must be settled before mouseAway reads it, and
    // strContentID before the sync inputs look up progress by it.
    if (p.kind == Kind::Document) p.titleListHidden = true;
    p.picture = pictureOf(d, modes);
    p.strObjectID = textOf(d, K::objectIdKey);
    p.strContentID = textOf(d, K::contentIdKey);
    if (p.kind == Kind::Receipt)
        p.typeIcon = QLatin1String(modes.isCondorEZRAdd ? S::receiptInvoiceIcon : S::receiptIcon);
    bool trash = false;
    // Without a Boolean here the star fields keep their starting values, either from the earlier
    // fill or from fresh().
    if (const auto fav = boolOf(d, K::isFavoriteKey)) {
        p.bFav = *fav;
        p.favouriteToolTip = localized(modes, *fav ? S::toBeNotFavorite : S::toBeFavorite);
        p.favouriteImage = QLatin1String(*fav ? S::starOn : S::starOff);
        trash = folderType.bInTrash;
    }
    // Each fill goes back to the pointer-away look, so a refill under a resting pointer hides the
    // card's hover buttons until mouseOver is applied again.
    p = QVHSummaryItemFill::mouseAway(p, modes);
    if (p.kind == Kind::Card) {
        // The three link texts are read again on each fill, from an empty map if need be, so that
        // a click cannot open a value left from an earlier fill.
        const QVariantMap card = mapOf(d, K::businessCardInfoKey).value_or(QVariantMap());
        p.strAddress = textOf(card, K::addressKey);
        p.strUrl = textOf(card, K::websiteKey);
        p.strMail = textOf(card, K::emailKey);
    }
    p.syncLook = summaryLook(syncStatus, QVHSummaryItemFill::syncInputs(p.kind, p.strContentID, modes));
    // Just a starting value: the state branches may still turn the button off.
    p.sync.enabled = p.syncLook.enabled;
    // Resets the error image that an earlier fill may have left; setAIOcrErrorMark puts it back if
    // the error is still there.
    if (p.kind != Kind::Photo) p.aiOcrImage = QLatin1String(S::cautionAIOcr);
    return trash;
}

void finalSteps(QVHSummaryItemPresentation& p, const QVariantMap& d, const QVHSummaryViewModes& modes,
                qint64 syncStatus) {
    if (p.kind == Kind::Card) {
        // Called for the button positions and the title width, which depend on the link texts
        // filled in by now. It also makes buttons visible, so they are hidden again right after
        // and wait for mouseOver.
        QVHSummaryItemFill::setIconLocation(p, modes);
        p.map.hidden = p.url.hidden = p.mail.hidden = true;
    }
    // This has to follow the state branches: the finished card branch enables these same buttons
    // and would override it.
    if (boolOf(d, K::isInTrashKey).value_or(false)) {
        p.typeChange.enabled = false;
        if (p.kind == Kind::Card) p.map.enabled = p.url.enabled = p.mail.enabled = false;
    }
    // The data-sync view and a sync status of 1 block the type change whatever the state branch
    // decided.
    if (modes.isDataSync || syncStatus == 1) p.typeChange.enabled = false;
}

// ---- document ----

void fillDocument(QVHSummaryItemPresentation& p, const QVariantMap& d, const FolderType& folderType,
                  const QVHSummaryViewModes& modes, bool trash) {
    const auto status = integerOf(d, K::processStatusKey);
    const QString summary = textOf(d, K::summaryKey);
    // No status is not the same as a status of zero. Zero has no finished bit, goes on to the busy
    // cases and ends as Recognising.
    if (!status) {
        hideProcessing(p);
        p.typeChange.enabled = false;
        disableAndClear(p.favourite);
        disableAndClear(p.sync);
        p.aiOcrHidden = true;
        p.titleEnabled = false;
        p.titleHidden = false;
        p.detail.hidden = false;
        setTitle(p, textOf(d, K::titleKey));
        p.detail.text = p.strFileDetail = summary;
        return;
    }
    // The finished bit is tested before the busy ones, so any other bits set beside it have no
    // effect.
    if (*status & PS::finished) {
        p.favourite.enabled = !trash;
        p.typeChange.enabled = typeChangeAllowed(d);
        hideProcessing(p);
        p.titleEnabled = true;
        p.titleHidden = false;
        p.detail.hidden = false;
        setTitle(p, textOf(d, K::titleKey));
        p.detail.text = p.strFileDetail = summary;
        // Outside the trash the sync button keeps the enabled flag that the prelude took from its
        // look.
        if (folderType.bInTrash) disableAndClear(p.sync);
        setAIOcrErrorMark(p, d, modes);
        return;
    }
    p.titleHidden = true;
    p.titleEnabled = false;
    p.detail.hidden = true;
    p.aiOcrHidden = true;
    showBusyCase(p, d, modes, *status, p.detail, &p.strFileDetail, true);
    p.typeChange.enabled = false;
    // With the AI OCR bit set, showBusyCase may just have written its summary into this line, so
    // it is kept. Otherwise the text of an earlier fill is removed.
    if (!(*status & PS::AIOCRExtracting)) p.detail.text.clear();
    disableAndClear(p.favourite);
    p.typeChange.cleared = true;
    disableAndClear(p.sync);
}

// ---- receipt ----

std::optional<QString> currencyForm(double amount, const QString& currency,
                                    const QVHSummaryViewModes& modes) {
    return QVHSummaryItemFill::formatAmount(amount, currency, modes.firstLanguage, modes.locale);
}

// The amount written as a plain decimal number.
QString plainDecimal(double amount) {
    // Gives the shortest digits that read back as the same number, without exponent or grouping:
    // 12.50 becomes 12.5, and 1000000 stays 1000000.
    return QString::number(amount, 'f', QLocale::FloatingPointShortest);
}

// The words are fixed English ones and do not go through the localizer. A number outside the three
// cases gives an empty text.
QString taxTypeString(qint64 raw) {
    switch (raw) {
    case 1:
        return QStringLiteral("Personal");
    case 2:
        return QStringLiteral("Business");
    case 99:
        return QStringLiteral("Other");
    default:
        return QString();
    }
}

// Categories and currencies: in the data-sync view the stored text is the answer itself.
std::optional<QString> lookUp(const QVHSummaryViewModes& modes, const char* slice, const QString& code,
                              bool shortcut) {
    // Tax types pass false for `shortcut`, so they go through the option list in the data-sync
    // view as well.
    if (shortcut && modes.isDataSync) return code;
    return QVHSummaryItemFill::optionText(modes, slice, code);
}

// Writes the three lines in one of three ways. Unfinished in the data-sync view, the stored texts
// are used as they are. Unfinished elsewhere, the amount is a plain decimal and the tax type is
// read as a number. Finished, the tax type goes through the option lists, and so do currency and
// category outside the data-sync view. A value that is absent, of the wrong type or not in its
// list leaves its line empty.
void fillReceiptLines(QVHSummaryItemPresentation& p, const QVariantMap& d, const QVHSummaryViewModes& modes,
                      bool finished) {
    const auto receipt = mapOf(d, K::receiptInfoKey);
    // Clearing matters on a refill, where the lines may still hold values from the earlier one.
    if (!receipt) {
        p.amount.text.clear();
        p.taxType.text.clear();
        p.category.text.clear();
        return;
    }
    const auto sign = stringOf(*receipt, K::currencySignKey);
    const auto amount = numberOf(*receipt, K::amountKey);
    const auto tax = receipt->value(QLatin1String(K::taxTypeKey));
    const auto category = stringOf(*receipt, K::categoryKey);
    if (!finished && modes.isDataSync) {
        // The sign itself serves as the currency. An amount of zero counts as none and leaves the
        // line empty, unlike the plain decimal form below, which writes 0.
        p.amount.text = sign && amount && *amount != 0
                            ? currencyForm(*amount, *sign, modes).value_or(QString())
                            : QString();
        p.taxType.text = tax.typeId() == QMetaType::QString ? tax.toString() : QString();
        p.category.text = category.value_or(QString());
        return;
    }
    if (!finished) {
        p.amount.text = amount ? plainDecimal(*amount) : QString();
        const auto raw = asInteger(tax);
        p.taxType.text = raw ? taxTypeString(*raw) : QString();
        p.category.text =
            category ? lookUp(modes, S::categories, *category, true).value_or(QString()) : QString();
        return;
    }
    // Without a sign, or with one that the list does not know, there is no currency, and then even
    // a valid amount is not shown.
    const auto currency = sign ? lookUp(modes, S::currencySigns, *sign, true) : std::nullopt;
    p.amount.text = currency && amount && *amount != 0
                        ? currencyForm(*amount, *currency, modes).value_or(QString())
                        : QString();
    p.taxType.text = tax.typeId() == QMetaType::QString
                         ? lookUp(modes, S::taxTypes, tax.toString(), false).value_or(QString())
                         : QString();
    p.category.text =
        category ? lookUp(modes, S::categories, *category, true).value_or(QString()) : QString();
}

void fillReceipt(QVHSummaryItemPresentation& p, const QVariantMap& d, const FolderType& folderType,
                 const QVHSummaryViewModes& modes, bool trash) {
    const auto status = integerOf(d, K::processStatusKey);
    // Shows or hides the title and the three receipt lines as one group. In the busy state
    // showBusyCase may then reveal the title or the amount line again.
    auto lines = [&](bool hidden) {
        p.titleHidden = p.amount.hidden = p.taxType.hidden = p.category.hidden = hidden;
    };
    if (!status) {
        hideProcessing(p);
        p.titleEnabled = false;
        // Without a status the group is visible in the data-sync view alone, though its texts are
        // filled in either way.
        lines(!modes.isDataSync);
        p.typeChange.enabled = false;
        disableAndClear(p.favourite);
        disableAndClear(p.sync);
        p.aiOcrHidden = true;
        setTitle(p, textOf(d, K::titleKey));
        fillReceiptLines(p, d, modes, false);
        return;
    }
    if (*status & PS::finished) {
        p.favourite.enabled = !trash;
        hideProcessing(p);
        p.titleEnabled = true;
        lines(false);
        p.typeChange.enabled = typeChangeAllowed(d);
        setTitle(p, textOf(d, K::titleKey));
        fillReceiptLines(p, d, modes, true);
        if (folderType.bInTrash) disableAndClear(p.sync);
        setAIOcrErrorMark(p, d, modes);
        return;
    }
    p.titleEnabled = false;
    lines(true);
    p.aiOcrHidden = true;
    // The AI OCR summary borrows the amount line, and no copy of it is kept. The receipt's own
    // values are not written in this state.
    showBusyCase(p, d, modes, *status, p.amount, nullptr, false);
    p.typeChange.enabled = false;
    disableAndClear(p.favourite);
    disableAndClear(p.sync);
}

// ---- business card ----

void fillCardLines(QVHSummaryItemPresentation& p, const QVariantMap& d) {
    const QVariantMap card = mapOf(d, K::businessCardInfoKey).value_or(QVariantMap());
    p.name.text = textOf(card, K::fullNameKey);
    p.department.text = textOf(card, K::departmentKey);
    p.jobTitle.text = textOf(card, K::jobTitleKey);
}

void fillCard(QVHSummaryItemPresentation& p, const QVariantMap& d, const FolderType& folderType,
              const QVHSummaryViewModes& modes, bool trash) {
    const auto status = integerOf(d, K::processStatusKey);
    // Shared by the states without a status and still busy. It also hides the AI OCR mark, so it
    // must run before showBusyCase, which may reveal that mark again.
    auto clearButtons = [&] {
        for (QVHItemButton* b : {&p.favourite, &p.map, &p.url, &p.mail})
            disableAndClear(*b);
        p.typeChangeAreaCleared = true;
        disableAndClear(p.sync);
        p.aiOcrHidden = true;
    };
    if (!status) {
        hideProcessing(p);
        clearButtons();
        p.titleEnabled = false;
        p.titleHidden = false;
        setTitle(p, textOf(d, K::titleKey));
        fillCardLines(p, d);
        return;
    }
    if (*status & PS::finished) {
        p.titleHidden = false;
        p.titleEnabled = true;
        p.name.hidden = p.jobTitle.hidden = p.department.hidden = false;
        hideProcessing(p);
        // Enabled even for a record in the trash at this point; finalSteps turns them off again
        // for one marked as such.
        p.map.enabled = p.url.enabled = p.mail.enabled = true;
        p.typeChange.enabled = typeChangeAllowed(d);
        setTitle(p, textOf(d, K::titleKey));
        p.favourite.enabled = !trash;
        fillCardLines(p, d);
        if (folderType.bInTrash) disableAndClear(p.sync);
        setAIOcrErrorMark(p, d, modes);
        return;
    }
    p.typeChange.enabled = false;
    clearButtons();
    p.titleEnabled = false;
    p.titleHidden = true;
    p.name.hidden = p.jobTitle.hidden = p.department.hidden = true;
    // The name line, hidden just above, is the one that carries the AI OCR summary for a card.
    showBusyCase(p, d, modes, *status, p.name, nullptr, false);
}

// ---- photo ----

void fillPhotoLines(QVHSummaryItemPresentation& p, const QVariantMap& d, const QVHSummaryViewModes& modes) {
    const auto draft = dateOf(d.value(QLatin1String(K::draftDateKey)));
    // The date is taken after the change to local time, so a moment close to midnight UTC can show
    // the neighbouring day.
    p.date.text =
        draft ? modes.locale.toString(draft->toLocalTime().date(), QLocale::ShortFormat) : QString();
    const auto photo = mapOf(d, K::photoInfoKey);
    p.memo.text = photo ? stringOf(*photo, K::photoMemoKey).value_or(QString()) : QString();
}

// Unlike the other kinds, a photo gets its own title, date and memo in every state and has no AI
// OCR, recognising or scanning display. A busy photo shows a processing text for feedbacking
// alone.
void fillPhoto(QVHSummaryItemPresentation& p, const QVariantMap& d, const FolderType& folderType,
               const QVHSummaryViewModes& modes, bool trash) {
    const auto status = integerOf(d, K::processStatusKey);
    if (!status) {
        hideProcessing(p);
        p.typeChange.enabled = false;
        disableAndClear(p.favourite);
        disableAndClear(p.sync);
        p.titleEnabled = false;
        setTitle(p, textOf(d, K::titleKey));
        fillPhotoLines(p, d, modes);
        return;
    }
    setTitle(p, textOf(d, K::titleKey));
    if (*status & PS::finished) {
        p.favourite.enabled = !trash;
        p.typeChange.enabled = typeChangeAllowed(d);
        hideProcessing(p);
        p.titleEnabled = true;
        fillPhotoLines(p, d, modes);
        if (folderType.bInTrash) disableAndClear(p.sync);
        return;
    }
    if (*status & PS::feedbacking)
        showProcessing(p, localized(modes, S::feedbacking));
    else
        hideProcessing(p);
    p.titleEnabled = false;
    p.typeChange.enabled = false;
    disableAndClear(p.favourite);
    disableAndClear(p.sync);
    fillPhotoLines(p, d, modes);
}

} // namespace

// Takes a snapshot of the global settings. Layout values such as favouriteX, typeChangeX and
// itemWidth are not set here, nor are the localizer and the AI OCR error hook; they keep their
// defaults until a caller assigns them.
QVHSummaryViewModes QVHSummaryViewModes::current() {
    QVHSummaryViewModes modes;
    modes.isDataSync = qv::dazu::isDataSync();
    modes.isCloudMode = qv::dazu::isCloudMode();
    modes.isDark = qv::dazu::isDark();
    modes.isArabic = qv::appkit::isArabicOC();
    modes.isCondorEZRAdd = getIsCondorEXRAdd();
    modes.firstLanguage = qv::appkit::firstPreferredLanguage();
    if (const auto& state = mainStoreStateProvider()) {
        if (const auto slices = state()) {
            QHash<QString, QVMetasModel> lists;
            for (const char* name : {S::taxTypes, S::categories, S::currencySigns})
                if (const auto model = sliceAs<QVMetasModel>(*slices, QLatin1String(name)))
                    lists.insert(QLatin1String(name), *model);
            // Set once the store state could be read, even if none of the three lists was found in
            // it. If it stays unset, optionText answers nothing for any code.
            modes.optionLists = lists;
        }
    }
    // Progress is asked for when an item is filled, not now, so modes kept for a while still
    // report the current value.
    modes.currentProgress = [](const QString& id) {
        return QVHDataSyncRespond::shared().getCurrentProcess(id);
    };
    // The palette belongs to a GUI application. Under a plain QCoreApplication, or with no
    // application at all, the colour keeps its default.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        modes.controlTextColor = QGuiApplication::palette().color(QPalette::ButtonText);
    return modes;
}

QVHSummaryItemPresentation QVHSummaryItemFill::fresh(QVHSummaryItemKind kind) {
    QVHSummaryItemPresentation p;
    p.kind = kind;
    // This start value counts when the record holds no Boolean favourite: the star then shows for
    // cards, receipts and photos, but not for documents.
    p.bFav = kind != Kind::Document;
    return p;
}

QVHSummaryItemKind QVHSummaryItemFill::kindOf(const QVariantMap& content) {
    // A document type that is absent or matches none of the cases is shown as a document.
    switch (integerOf(content, K::docTypeKey).value_or(0)) {
    case qint64(db::DocType::photo):
        return Kind::Photo;
    case qint64(db::DocType::bussinessCard):
        return Kind::Card;
    case qint64(db::DocType::receipt):
        return Kind::Receipt;
    default:
        return Kind::Document;
    }
}

QVHDataSyncLookInputs QVHSummaryItemFill::syncInputs(QVHSummaryItemKind kind, const QString& contentId,
                                                     const QVHSummaryViewModes& modes) {
    QVHDataSyncLookInputs in;
    in.isDark = modes.isDark;
    in.isArabic = modes.isArabic;
    in.isReceipt = kind == Kind::Receipt;
    in.itemWidth = modes.itemWidth;
    // Progress is looked up just when there is both an id and a hook; otherwise the field keeps
    // its default.
    if (!contentId.isEmpty() && modes.currentProgress) in.progress = modes.currentProgress(contentId);
    in.localize = modes.localize;
    in.titleWidth = modes.syncTitleWidth;
    in.controlTextColor = modes.controlTextColor;
    return in;
}

QVHSummaryItemPresentation QVHSummaryItemFill::fill(QVHSummaryItemKind kind, const QVariantMap& dictionary,
                                                    const FolderType& folderType,
                                                    const QVHSummaryViewModes& modes,
                                                    const QVHSummaryItemPresentation* previous) {
    // Only a refill of the same content keeps what its state leaves alone; an item bound to another
    // content must not show that content's star or title.
    const QString objectId = textOf(dictionary, K::objectIdKey);
    // An empty object id never counts as a match, so a record without one starts fresh on each
    // fill. So does one whose kind has changed.
    QVHSummaryItemPresentation p =
        previous && previous->kind == kind && !objectId.isEmpty() && previous->strObjectID == objectId
            ? *previous
            : fresh(kind);
    const qint64 syncStatus = integerOf(dictionary, K::dataSyncStatusKey).value_or(0);
    const bool trash = prelude(p, dictionary, folderType, modes, syncStatus);
    switch (kind) {
    case Kind::Document:
        fillDocument(p, dictionary, folderType, modes, trash);
        break;
    case Kind::Receipt:
        fillReceipt(p, dictionary, folderType, modes, trash);
        break;
    case Kind::Card:
        fillCard(p, dictionary, folderType, modes, trash);
        break;
    case Kind::Photo:
        fillPhoto(p, dictionary, folderType, modes, trash);
        break;
    }
    finalSteps(p, dictionary, modes, syncStatus);
    return p;
}

// Places the card buttons beside the favourite button, to its left or, in Arabic, to its right,
// and gives the title the remaining room. With favouriteX 300, an address and a mail but no URL,
// map goes to 272 and mail to 244, and the title width is 300 - (56 + 138) = 106. The link texts
// must be filled in before the call.
void QVHSummaryItemFill::setIconLocation(QVHSummaryItemPresentation& p, const QVHSummaryViewModes& modes) {
    const qreal X = modes.favouriteX;
    const qreal D = modes.isArabic ? 1 : -1;
    int n = 0;
    for (auto [button, value] :
         {std::pair{&p.map, &p.strAddress}, std::pair{&p.url, &p.strUrl}, std::pair{&p.mail, &p.strMail}}) {
        // An empty value takes up no slot, so the buttons after it move closer to the star.
        if (value->isEmpty()) {
            button->hidden = true;
            continue;
        }
        ++n;
        button->hidden = false;
        button->x = X + D * kButtonStep * n;
    }
    // While the title is being edited its position and width must not shift; the buttons have
    // already been placed.
    if (modes.titleEditing) return;
    if (modes.isArabic) {
        // In the mirrored layout the title starts beyond the last button. With X at 300 and two
        // buttons it begins at 300 + 84 + 4 = 388 and ends 4 before typeChangeX.
        p.titleX = X + kButtonStep * (n + 1) + 4;
        p.titleWidth = modes.typeChangeX - *p.titleX - 4;
    } else {
        p.titleWidth = X - (kButtonStep * n + 138);
    }
}

// Works on a copy and leaves the filled item as it is. In the data-sync view the star is hidden
// and the card buttons are enabled whatever the state branch had set.
QVHSummaryItemPresentation QVHSummaryItemFill::mouseOver(const QVHSummaryItemPresentation& in,
                                                         const QVHSummaryViewModes& modes) {
    QVHSummaryItemPresentation p = in;
    if (modes.isDataSync) {
        p.favourite.hidden = true;
        if (p.kind == Kind::Card) {
            p.map.enabled = p.url.enabled = p.mail.enabled = true;
            setIconLocation(p, modes);
        }
        return p;
    }
    // A star that is set stays visible even while its button is disabled; one that is not set
    // appears just where it can be clicked.
    p.favourite.hidden = !(p.bFav || p.favourite.enabled);
    if (p.kind == Kind::Card) {
        // The card buttons follow the favourite button: where that is disabled, as on a busy card,
        // they stay hidden.
        if (p.favourite.enabled)
            setIconLocation(p, modes);
        else
            p.map.hidden = p.url.hidden = p.mail.hidden = true;
    }
    return p;
}

QVHSummaryItemPresentation QVHSummaryItemFill::mouseAway(const QVHSummaryItemPresentation& in,
                                                         const QVHSummaryViewModes& modes) {
    QVHSummaryItemPresentation p = in;
    // With the pointer away the star serves as a mark: it shows when set, and not at all in the
    // data-sync view.
    p.favourite.hidden = modes.isDataSync || !p.bFav;
    // The data-sync button stays hidden in every pointer state.
    p.sync.hidden = true;
    if (p.kind == Kind::Card) p.map.hidden = p.url.hidden = p.mail.hidden = true;
    return p;
}

// Answers whether the identifier belongs to one of the three card buttons. A known button with an
// empty text still answers true but opens nothing. Links that the caller leaves unset fall back to
// the shared open functions.
bool QVHSummaryItemFill::cardButtonClicked(const QString& identifier, const QVHSummaryItemPresentation& p,
                                           const CardLinks& open) {
    const std::pair<const char*, std::pair<const QString*, std::function<void(const QString&)>>> buttons[] = {
        {"btn_map", {&p.strAddress, open.map ? open.map : openmap}},
        {"btn_url", {&p.strUrl, open.url ? open.url : openurl}},
        {"btn_mail", {&p.strMail, open.mail ? open.mail : openmail}},
    };
    for (const auto& [name, target] : buttons) {
        if (identifier != QLatin1String(name)) continue;
        if (!target.first->isEmpty()) target.second(*target.first);
        return true;
    }
    return false;
}

std::optional<QString> QVHSummaryItemFill::optionText(const QVHSummaryViewModes& modes, const char* slice,
                                                      const QString& code) {
    if (!modes.optionLists) return std::nullopt;
    const auto list = modes.optionLists->constFind(QLatin1String(slice));
    if (list == modes.optionLists->constEnd()) return std::nullopt;
    for (const QVariant& entry : list->_info) {
        const QVariantMap option = entry.toMap();
        const QVariant c = option.value(QStringLiteral("code"));
        if (c.typeId() != QMetaType::QString) continue;
        // The first entry with exactly this code decides. If its value is not a text, the search
        // ends without an answer instead of trying later entries.
        if (c.toString() != code) continue;
        const QVariant v = option.value(QStringLiteral("value"));
        if (v.typeId() != QMetaType::QString) return std::nullopt;
        return v.toString();
    }
    return std::nullopt;
}

std::optional<QString> QVHSummaryItemFill::formatAmount(double amount, const QString& currency,
                                                        const QString& firstLanguage, const QLocale& locale) {
    // NaN and infinity have no digits to group, so they give no text at all.
    if (!std::isfinite(amount)) return std::nullopt;
    // For a currency and language that pass this check the amount is rounded to whole units;
    // others get two decimals.
    const int decimals = isOSJPOrKorean(currency, firstLanguage) ? 0 : 2;
    // The digits come from the number itself, never from a text read back through a locale.
    const QString plain = QString::number(std::fabs(amount), 'f', decimals);
    const qsizetype dot = plain.indexOf(u'.');
    const QString whole = dot < 0 ? plain : plain.left(dot);
    const QString group = locale.groupSeparator();
    QString out;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes in wherever the number of digits still to come is a multiple of three,
        // but not before the first digit: 1234567 becomes 1, 234 and 567.
        if (i > 0 && (whole.size() - i) % 3 == 0) out += group;
        out += whole.at(i);
    }
    if (dot >= 0)
        out += getCurrencyDecimalSeparator(locale).value_or(QStringLiteral(".")) + plain.mid(dot + 1);
    // The locale's own digits.
    const QString zero = locale.zeroDigit();
    // Runs after the separators are in place and changes ASCII digits alone. A zero digit that
    // needs two UTF-16 units cannot serve as the base for single characters, so such locales keep
    // ASCII digits.
    if (zero.size() == 1 && zero != QLatin1String("0")) {
        const char16_t base = zero.at(0).unicode();
        for (QChar& c : out)
            if (c >= u'0' && c <= u'9') c = QChar(char16_t(base + (c.unicode() - u'0')));
    }
    // A negative amount that rounds to zero is written without a sign.
    if (amount < 0 && std::round(std::fabs(amount) * std::pow(10.0, decimals)) > 0) out.prepend(u'-');
    return out;
}

} // namespace qv::dazu
