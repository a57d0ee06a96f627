/*
 * Moves values between control models and Qt widgets. The pop-up setters funnel into a few shared
 * helpers that stamp the widget with the model's identifier, refill its items and then select by
 * item tag, so selection depends on the fill having run first. Check and single-choice buttons
 * take their checked, hidden and enabled state straight from the model. The name checks return 0
 * or an error code and change nothing, while getCurrentControlID goes the other way and stores a
 * widget's choice in the document type's form through the id table.
 */
#include "qv/profiles/ControlSetting.h"

#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/UserColors.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>

namespace qv::profiles {

namespace {

// Only a UIInfo list is handed on; content of another kind becomes an invalid QVariant, which the
// item fillers then receive.
QVariant contentOf(const ControlModel& model) {
    if (const auto* list = std::get_if<QList<UIInfo>>(&model.content)) return QVariant::fromValue(*list);
    return {};
}

// The tag is stored even when the identifier matches no QVControlID; the object name is then
// cleared, so a reused widget does not keep its former one.
void tagAndIdentifier(QWidget* w, const ControlModel& model) {
    w->setProperty("tag", QVariant::fromValue(model.identifier));
    const auto id = fromRaw<QVControlID>(model.identifier);
    w->setObjectName(id ? UIIdentifier(*id) : QString());
}

// Matches by item tag, not by row. The first match wins, and without a match the current index
// stays as the fill left it.
void select(QComboBox* box, qint64 tag) {
    for (int i = 0; i < box->count(); ++i)
        if (itemTag(box, i) == tag) {
            box->setCurrentIndex(i);
            return;
        }
}

void fillItems(QComboBox* box, const ControlModel& model, bool tamarack, bool feed) {
    const QVariant content = contentOf(model);
    if (feed)
        tamarack ? addFeedTamarackItemsByContent(box, content) : addFeedItemsByContent(box, content);
    else
        tamarack ? addTamarackItemsByContent(box, content) : addItemsByContent(box, content);
}

// The description of the entry at `position` of the content, when there is one.
std::optional<QString> descriptionAt(const ControlModel& model, qint64 position) {
    // The range test must precede the indexing: with three entries, positions 0 to 2 pass, while
    // -1 and 3 give nothing and the caller leaves the tooltip as it was.
    const auto* list = std::get_if<QList<UIInfo>>(&model.content);
    if (!list || position < 0 || position >= list->size()) return std::nullopt;
    return (*list)[position].desc;
}

void detailPopButton(QComboBox* box, const ControlModel& model, qint64 value, bool createdByUser,
                     bool tamarack, bool feed) {
    tagAndIdentifier(box, model);
    // This early return keeps the existing items and selection; only the tag, the object name and
    // the two flags have changed by then.
    if (!createdByUser) {
        box->setHidden(true);
        box->setEnabled(false);
        return;
    }
    fillItems(box, model, tamarack, feed);
    select(box, value);
    box->setHidden(model.isHidden);
    box->setEnabled(model.isEnable);
    if (feed)
        if (auto desc = descriptionAt(model, model.value)) box->setToolTip(*desc);
}

// Here `state` can only disable the box. Unlike the detail variant, items are filled and selected
// regardless, and visibility follows the model alone.
void scanPopButton(QComboBox* box, const ControlModel& model, qint64 value, bool state, bool tamarack) {
    tagAndIdentifier(box, model);
    fillItems(box, model, tamarack, false);
    select(box, value);
    box->setHidden(model.isHidden);
    box->setEnabled(state && model.isEnable);
}

void languagePopButton(QComboBox* box, const ControlModel& model,
                       const std::function<void(const QVariant&)>& fill) {
    tagAndIdentifier(box, model);
    box->setHidden(model.isHidden);
    box->setEnabled(model.isEnable);
    // Filling has to come before select, which searches the items already in the box.
    fill(contentOf(model));
    select(box, model.value);
}

// Any non-zero value checks the box. The "tag" property is not written here, unlike for the
// pop-ups, so widgetTag still reports whatever was set before. Signals are not blocked: a changed
// check state emits toggled.
void checkState(QCheckBox* box, const ControlModel& model, bool enabled) {
    box->setChecked(model.value != 0);
    box->setHidden(model.isHidden);
    box->setEnabled(enabled);
    const auto id = fromRaw<QVControlID>(model.identifier);
    box->setObjectName(id ? UIIdentifier(*id) : QString());
}

} // namespace

const QStringList& FileName_LimitCharacter() {
    static const QStringList l{"/", ":"};
    return l;
}

const QStringList& FileNameTitle_AllowCharacter() {
    static const QStringList l{"%", "_", "-", "&", "{", "}"};
    return l;
}

// A widget that has no "tag" property also gives -1, the same as a null widget.
qint64 widgetTag(const QWidget* widget) {
    const QVariant tag = widget ? widget->property("tag") : QVariant();
    return tag.isValid() ? tag.toLongLong() : -1;
}

const std::map<qint64, QString>& QVControlSetting::dictionaryObject() {
    // Built on the first call and kept for the life of the program, so references to it stay
    // valid.
    static const std::map<qint64, QString> table = [] {
        std::map<qint64, QString> t;
        for (QVControlID id : {QVControlID::kOspreyContinueScanMode,
                               QVControlID::kOspreyStartScanSetting,
                               QVControlID::kOspreyContinueScanSetting,
                               QVControlID::kContinueScan,
                               QVControlID::kDocumentMode,
                               QVControlID::kColorMode,
                               QVControlID::kPageSizeCode,
                               QVControlID::kResolutions,
                               QVControlID::kMukiHosei,
                               QVControlID::kReduceBleedThrough,
                               QVControlID::kBWBrightnessSetting,
                               QVControlID::kContentsCorrectionType,
                               QVControlID::kHighQualityImage,
                               QVControlID::kPaperType,
                               QVControlID::kBookDivideType,
                               QVControlID::kPreCorrection,
                               QVControlID::kMulticrop,
                               QVControlID::kCheckGlazePaper,
                               QVControlID::kDarkMode,
                               QVControlID::kContentsCorrectionSetting,
                               QVControlID::kButtonDefination,
                               QVControlID::kKatamukiHosei,
                               QVControlID::kReduceStraightLine})
            t[rawValue(id)] = UIIdentifier(id).mid(1); // the member's name is the control's without its "k"
        return t;
    }();
    return table;
}

void QVControlSetting::setPopButton(QComboBox* b, const ControlModel& m, bool byUser, bool tamarack) {
    detailPopButton(b, m, m.value, byUser, tamarack, false);
}
void QVControlSetting::setNewPopButton(QComboBox* b, const ControlModel& m, qint64 value, bool byUser,
                                       bool tamarack) {
    detailPopButton(b, m, value, byUser, tamarack, false);
}
void QVControlSetting::setFeedPopButton(QComboBox* b, const ControlModel& m, bool byUser, bool tamarack) {
    detailPopButton(b, m, m.value, byUser, tamarack, true);
}
void QVControlSetting::setFeedPopButtonTamarack(QComboBox* b, const ControlModel& m, qint64 value,
                                                bool byUser) {
    tagAndIdentifier(b, m);
    if (!byUser) {
        b->setHidden(true);
        b->setEnabled(false);
        return;
    }
    fillItems(b, m, true, true);
    select(b, value);
    b->setHidden(m.isHidden);
    b->setEnabled(m.isEnable);
    // The tooltip comes from the first entry whose value equals the selected one. An entry without
    // a description clears the tooltip; no matching entry leaves the old one.
    if (const auto* list = std::get_if<QList<UIInfo>>(&m.content))
        for (const UIInfo& info : *list)
            if (info.value == value) {
                b->setToolTip(info.desc.value_or(QString()));
                break;
            }
}
void QVControlSetting::setPopButtonScan(QComboBox* b, const ControlModel& m, bool state, bool tamarack) {
    scanPopButton(b, m, m.value, state, tamarack);
}
void QVControlSetting::setNewPopButtonScan(QComboBox* b, const ControlModel& m, qint64 value, bool state,
                                           bool tamarack) {
    scanPopButton(b, m, value, state, tamarack);
}
void QVControlSetting::setLanguagePopButton(QComboBox* b, const ControlModel& m, bool isLanguage, qint64) {
    languagePopButton(b, m, [&](const QVariant& c) { addItemsByLanguageContent(b, c, isLanguage); });
}
void QVControlSetting::setLanguagePopButtonForCloud(QComboBox* b, const ControlModel& m) {
    languagePopButton(b, m, [&](const QVariant& c) { addItemsByLanguageContentForCloud(b, c); });
}
void QVControlSetting::setLanguagePopButtonForNP(QComboBox* b, const ControlModel& m) {
    languagePopButton(b, m, [&](const QVariant& c) { addItemsByLanguageContentForNP(b, c); });
}
void QVControlSetting::setLanguagePopButtonForNewFileFormat(QComboBox* b, const ControlModel& m) {
    languagePopButton(b, m, [&](const QVariant& c) { addItemsByLanguageContentForNewFileFormat(b, c); });
}

void QVControlSetting::setCheckButton(QCheckBox* b, const ControlModel& m, bool isShowState) {
    checkState(b, m, m.isEnable);
    // Asks the widget rather than the model, so a box inside a disabled parent counts as disabled
    // too. Only the widget is unchecked; the model keeps its value.
    if (!isShowState && !b->isEnabled() && m.canSave) b->setChecked(false);
}
void QVControlSetting::setCheckButtonForCloud(QCheckBox* b, const ControlModel& m) {
    checkState(b, m, m.isEnable);
    // Unlike setCheckButton, this unchecks whether or not the box is enabled.
    if (!m.canSave) b->setChecked(false);
}
void QVControlSetting::setCheckButtonTamarackScan(QCheckBox* b, const ControlModel& m, bool state) {
    checkState(b, m, state && m.isEnable);
}
// The button's tag must be set beforehand and is the choice it stands for, not a control
// identifier. In an exclusive group Qt ignores unchecking the current button, so it goes off only
// once another one is checked.
void QVControlSetting::setRadioButton(QAbstractButton* b, const ControlModel& m, bool hide) {
    b->setHidden(hide || m.isHidden);
    b->setEnabled(m.isEnable);
    b->setChecked(m.value == widgetTag(b));
}
void QVControlSetting::updateControlState(QObject* sender, const ControlModel& m, bool byUser) {
    auto* w = qobject_cast<QWidget*>(sender);
    // A null sender or one that is not a widget is ignored.
    if (!w) return;
    w->setEnabled(byUser && m.isEnable);
    w->setHidden(!byUser || m.isHidden);
}

qint64 QVControlSetting::isCharValid(const ControlModel& m) {
    // A disabled field or one without a text passes, so an unused name never blocks the user.
    if (!m.isEnable || !m.strValue) return 0;
    const QString& text = *m.strValue;
    // The trimmed range serves only the empty test; the later checks read the whole text. Two
    // spaces give 19, whereas a lone line feed is not trimmed and ends as 18 in the control
    // character loop.
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    if (from == to) return rawValue(QVUIErrorCode::invalidLimitEmpty);
    if (text.startsWith(u'.')) return rawValue(QVUIErrorCode::invalidLimitChar);
    for (const QString& c : FileName_LimitCharacter())
        if (text.contains(c)) return rawValue(QVUIErrorCode::invalidLimitChar);
    // No file system takes a NUL or control character in a name.
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127) return rawValue(QVUIErrorCode::invalidLimitChar);
    return 0;
}

// The text checked is `fileName`; the model only says whether the field is enabled. Nothing is
// trimmed, so a single space is an invalid character (73), not an empty name (19).
qint64 QVControlSetting::isCharValidForNP(const ControlModel& m, const QString& fileName) {
    if (!m.isEnable) return 0;
    if (fileName.isEmpty()) return rawValue(QVUIErrorCode::invalidLimitEmpty);
    for (QChar c : fileName) {
        const ushort u = c.unicode();
        // What passes is digits, ASCII letters, "-" (45), "_" (95) and everything from 128 up.
        // "scan-01" passes, while "a.b" fails because "." is 46.
        const bool bad = (u < 48 && u != 45) || (u >= 58 && u <= 64) || (u >= 91 && u <= 96 && u != 95) ||
                         (u >= 123 && u <= 127); // DEL too: the scanner cannot store it
        if (bad) return rawValue(QVUIErrorCode::invalidLimitCharForNP);
    }
    return 0;
}

QString QVControlSetting::getFileNameTitle(const QVDisplayObject& d) {
    // Destination must be set; NotRegisterToDazu is read only when the destination is 0.
    const bool plainName =
        (d.Destination->value == 0 && d.NotRegisterToDazu->value == 1) || d.Destination->value == 4;
    return localizedString(plainName ? "IDS_TITLE_FILENAME" : "IDS_TITLE_FILE_NAME");
}

// Returns the control's id whether or not a value was stored, so the result does not tell the
// caller that the form changed. A tag matching no QVControlID gives kApplicationID. For
// kResolutions with currenttag 3, the table yields "Resolutions", that member's value becomes 3
// and kResolutions is returned.
QVControlID QVControlSetting::getCurrentControlID(qint64 controlTag, qint64 currenttag,
                                                  QVDisplayModeDetail& detail) {
    const auto id = fromRaw<QVControlID>(controlTag);
    if (!id) return QVControlID::kApplicationID;
    const auto& table = dictionaryObject();
    auto it = table.find(controlTag);
    if (it == table.end()) return *id;
    ControlPtr member = detail.control(it->second);
    if (!member) return *id; // a member of the profile's form, not of the document type's
    // Colour mode leaves before the assignment below, so its value in the form stays unchanged
    // here.
    if (it->second == QLatin1String("ColorMode")) return QVControlID::kColorMode;
    member->value = currenttag;
    return *id;
}

} // namespace qv::profiles
