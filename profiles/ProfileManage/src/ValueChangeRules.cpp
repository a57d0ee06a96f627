/*
 * Applies one changed control to the display object and carries the change on to the controls that
 * depend on it, such as colour mode, file format, naming method and application. The rules edit
 * the object in place and report what they had to alter as an error code, in several cases with
 * texts for the message. Many of them finish in updateDisplayObjectForAll(), which either runs the
 * control's actions or, for an extension application, makes the whole form again through a copy of
 * the profile. After such a rebuild, details fetched earlier may no longer belong to the object.
 * File name heads are measured and cut by the two shared helpers in rules.
 */
#include "qv/profiles/ProfileMethods.h"

#include "RulesCommon.h"
#include "qv/profiles/Lookups.h"
#include "qv/profiles/TextCuts.h"

namespace qv::profiles {

namespace {

using ID = QVControlID;

qint64 code(QVSettingErrorCode c) {
    return rawValue(c);
}

// A control the rule sets on behalf of the user becomes editable when an application had locked it.
void makeEditable(const ControlPtr& c) {
    // A control that can already be saved keeps its isEnable, so one disabled for another reason
    // stays disabled.
    if (!c->canSave) c->canSave = c->isEnable = true;
}

bool officeFormat(qint64 f) {
    return f == 7 || f == 8 || f == 9;
}

// The title of a choice of `control` by its value, or none.
std::optional<QString> choiceTitle(const ControlModel& control, qint64 value) {
    // The first entry with the value wins; a control without a list gives none.
    if (const auto* list = rules::uiInfoList(control))
        for (const UIInfo& info : *list)
            if (info.value == value) return info.title;
    return std::nullopt;
}

} // namespace

namespace rules {

// The limits use two forms of the text: units count the decomposed form, where "é" takes two, and
// bytes count the composed one. With both limits at 251, a head of 100 kanji passes the unit cut
// but takes 300 bytes, so it is shortened to 83 characters, 249 bytes.
QString cutFileNameHead(const QString& head, int units, int maxBytes) {
    QString cut =
        substringToIndexEnsureCharacterIntegrity(head.normalized(QString::NormalizationForm_D), units);
    // The file system counts bytes: drop whole characters until the head, stored composed, fits.
    while (!cut.isEmpty() && cut.normalized(QString::NormalizationForm_C).toUtf8().size() > maxBytes)
        cut = substringToIndexEnsureCharacterIntegrity(cut, int(cut.size()) - 1);
    // The result is composed even when nothing was cut, so a head passed in decomposed form comes
    // back in another form.
    return cut.normalized(QString::NormalizationForm_C);
}

// Measures exactly as cutFileNameHead() does, so a head that is not over needs no cut. 90 kanji
// are 90 units but 270 bytes, and so are over a limit of 251.
bool headOver(const QString& head, int units, int maxBytes) {
    return lengthD(head) > units || head.normalized(QString::NormalizationForm_C).toUtf8().size() > maxBytes;
}

} // namespace rules

// Colour mode 3 and file format 2 exclude each other. The control just changed keeps its new value
// and the other one gives way; afterwards the selected application is tested against the format
// that results. For controls other than these two only the dependent controls are refreshed, and
// newValue is not written here. An unknown docType changes nothing.
UIError NSProfileMethods::updateForControlValueChange(QVControlID controlID, qint64 newValue, qint64 docType,
                                                      QVDisplayObject& o, qint64 deviceType,
                                                      const QVProfile& profile) {
    // The shared pointer keeps this detail alive even when updateDisplayObjectForAll() replaces
    // the contents of o. After that call the code reads through o again, not through d.
    const auto d = rules::detailOf(o, docType);
    if (!d) return {};
    UIError result;
    bool formatChanged = false;
    const qint64 notRegister = o.NotRegisterToDazu->value;
    switch (controlID) {
    case ID::kColorMode:
        if (newValue == 3 && d->FileFormat->value == 2) {
            d->FileFormat->value = 1;
            result.errInfo = {QStringLiteral("JPEG"), QStringLiteral("PDF")};
            result.errCode = code(QVSettingErrorCode::unsupportFileFormatSingle);
            if (o.Destination->value == 0) {
                const qint64 split = d->FileSplit->value;
                // Only destination 0 tells split files from single ones. A split value other than
                // 0 or 1 leaves the code at 0, which also skips the file format action below.
                result.errCode = split == 0   ? code(QVSettingErrorCode::unsupportFileFormatSingle)
                                 : split == 1 ? code(QVSettingErrorCode::unsupportFileFormatSpilt)
                                              : 0;
            }
            formatChanged = true;
        }
        // Written after the format has given way, so the actions that follow receive a pair that
        // fits together.
        d->ColorMode->value = newValue;
        updateForControlAction(ID::kColorMode, *d, std::nullopt, 0, d->DocType->value, nullptr, notRegister);
        if (result.errCode != 0)
            updateForControlAction(ID::kFileFormat, *d, std::nullopt, 0, d->DocType->value, &o, notRegister);
        if (deviceType == 40) updateDarkModeByColorMode(o);
        updateDisplayObjectForAll(o, docType, ID::kColorMode, deviceType, profile);
        // The list of applications is built from the file format, so it needs another look only
        // when the format moved too.
        if (!formatChanged) return result;
        break;
    case ID::kFileFormat:
        if (officeFormat(newValue)) {
            if (rawValue(distinguishProfileType(o)) == 0)
                result.errCode =
                    code(o.DocType->value == 1 ? QVSettingErrorCode::documentOfficeFileFormatChange
                                               : QVSettingErrorCode::docTypeOfficeFileFormatChange);
        } else if (newValue == 2 && d->ColorMode->value == 3) {
            // The message needs both titles. If either choice is missing from the list, two empty
            // texts are passed, so the number of arguments stays the same.
            const auto wb = choiceTitle(*d->ColorMode, 3);
            const auto gray = choiceTitle(*d->ColorMode, 4);
            result.errInfo = wb && gray ? QStringList{*wb, *gray} : QStringList{QString(), QString()};
            // The mirror of the colour mode case: here the format stays and mode 3 becomes 4.
            d->ColorMode->value = 4;
            result.errCode = code(QVSettingErrorCode::unsupportColorMode);
        }
        d->FileFormat->value = newValue;
        updateForControlAction(ID::kFileFormat, *d, std::nullopt, 0, d->DocType->value, &o, notRegister);
        if (result.errCode != 0)
            updateForControlAction(ID::kColorMode, *d, std::nullopt, 0, d->DocType->value, nullptr,
                                   notRegister);
        updateDisplayObjectForAll(o, docType, ID::kFileFormat, deviceType, profile);
        break;
    default:
        updateDisplayObjectForAll(o, docType, controlID, deviceType, profile);
        return {};
    }

    // The selected application must still take what the form now makes.
    const ControlPtr& app = o.ApplicationID;
    // The old application has to be looked up before the control's list is replaced below, since
    // the new list may no longer contain it.
    QSharedPointer<QVDisplayAppObject> oldApp;
    if (const auto* apps = std::get_if<DisplayAppList>(&app->content))
        oldApp = find(*apps, QString::number(app->value));
    const QString oldName = app->strValue.value_or(QString());
    const DisplayAppList list = getDisplayAppList(o.DocType->value, getfileFormatOfCurDocDetail(o),
                                                  isEscanMode(o), app->value, o.NotRegisterToDazu->value);
    app->content = list;
    // The application still fits, so a code set by the format or colour rule is returned
    // unchanged.
    if (find(list, QString::number(app->value))) return result;
    // Value 0 stands for no application. The text is set with it, and updateForAppChange() then
    // receives the application that was dropped.
    app->value = 0;
    app->strValue = localString(QStringLiteral("IDS_APPLICATIONNONE"));
    updateForAppChange(oldApp, o, profile, deviceType);
    // Read again from o because updateForAppChange() was given the object to change.
    const QString current = o.ApplicationID->strValue.value_or(QString());
    // The code set so far decides how the dropped application is reported: 38 and 39 count as a
    // colour mode change and 2 as a file format change, while 45 and 46 are kept. Any other code,
    // 0 included, becomes the unsupported format error. The names are appended, so texts set
    // earlier stay in front.
    switch (result.errCode) {
    case 38:
    case 39:
        result.errCode = code(QVSettingErrorCode::invalidAppByColorModeChange);
        result.errInfo << oldName << current;
        break;
    case 2:
        result.errCode = code(QVSettingErrorCode::invalidAppByFileFormatChange);
        result.errInfo << oldName << current;
        break;
    case 45:
    case 46:
        break;
    default:
        result.errCode = code(QVSettingErrorCode::invalidAppForUnsupportFileFormat);
        result.errInfo << (newValue == 2 && controlID == ID::kFileFormat ? QStringLiteral("JPEG")
                                                                         : QStringLiteral("PDF"))
                       << oldName;
        break;
    }
    return result;
}

// Serves documents (1), cards (2) and receipts (3); other types change nothing. PaperLagOcr 9999
// does not go with naming method 0, nor in general with a searchable PDF. Whichever of the three
// controls is changed keeps its new value, and the ones in conflict are moved and, where needed,
// made editable. Messages name the control that had to move.
UIError NSProfileMethods::textRulesForDetail(qint64 type, QVControlID controlID, qint64 newValue,
                                             QVDisplayObject& o, qint64 deviceType,
                                             const QVProfile& profile) {
    const auto d = rules::detailOf(o, type);
    if (!d || (type != 1 && type != 2 && type != 3)) return {};
    const bool document = type == 1;
    const qint64 namingBefore = d->FileNamingMethod->value;
    const bool folderTitle = o.Destination->value == 0 && o.NotRegisterToDazu->value == 1;
    const QString title = localString(folderTitle ? QStringLiteral("IDS_TITLE_FILENAME")
                                                  : QStringLiteral("IDS_TITLE_FILE_NAME"));
    const qint64 detailType = d->DocType->value;
    const bool ae = getDeviceIsAE() == 1;
    // The last character of the title is dropped before it goes into the message; an empty title
    // stays empty.
    const auto ocrArguments = [&](const QString& ocrTitleKey) {
        QString first = ocrTitleKey.isEmpty() ? QString() : localString(ocrTitleKey);
        if (!first.isEmpty()) first.chop(1);
        return QStringList{first, localString(QStringLiteral("IDS_OCR_AUTO"))};
    };
    // Editable only when the control can be saved, AI settings are on and the format is 1. It
    // captures by reference, so it reads the values as they are when called.
    const auto textOCR = [&] {
        d->TextOCRMethod->isEnable =
            d->TextOCRMethod->canSave && o.UseAISettings->value == 1 && d->FileFormat->value == 1;
    };
    const auto searchableCode = [&] {
        return code(o.NotRegisterToDazu->value == 1
                        ? QVSettingErrorCode::slowPerformanceForPDFSearchableONandNotRegisterToDazuNew
                        : QVSettingErrorCode::slowPerformanceForPDFSearchableONandRegisterToDazuNew);
    };
    UIError result;
    switch (controlID) {
    case ID::kPaperLagOcr: {
        // The switch counts as a conflict only with format 1; with another format a leftover 1
        // raises no message.
        const bool searchablePDF = d->PDFSearchable->value == 1 && d->FileFormat->value == 1;
        const qint64 appID = o.ApplicationID->value;
        // Cards and receipts sent to these applications keep the naming rows apart.
        const bool combined = searchablePDF && (document || !folderTitle || (appID != 406 && appID != 206));
        // Set only for a document without a conflict. The error code then comes from the control
        // action, not from the rules here.
        bool byActions = false;
        // Both conflicts can occur at once. Naming method 0 with a searchable PDF and a new value
        // of 9999 ends as method 1 and PDFSearchable 0, reported by one message instead of two.
        if (newValue == 9999 && namingBefore == 0) {
            d->FileNamingMethod->value = 1;
            makeEditable(d->FileNamingMethod);
            if (combined) {
                d->PDFSearchable->value = 0;
                makeEditable(d->PDFSearchable);
                result = {code(QVSettingErrorCode::invalidFileNamingMethodAndPDFSearchable), {title}};
            } else {
                result = {code(QVSettingErrorCode::invalidFileNamingMethodForPaperLagOcrChange), {title}};
            }
        } else if (newValue == 9999 && combined) {
            d->PDFSearchable->value = 0;
            makeEditable(d->PDFSearchable);
            result.errCode = code(QVSettingErrorCode::invalidPDFSearchableForPaperLagOcr);
        } else if (newValue == 9999 && !document) {
            // Cards and receipts lose the switch here without a message, since nothing shown as
            // combined was in conflict.
            d->PDFSearchable->value = 0;
            makeEditable(d->PDFSearchable);
        } else {
            byActions = document;
        }
        // The action below works on the detail, so the new value has to be in place first.
        d->PaperLagOcr->value = newValue;
        if (byActions) {
            result.errCode =
                updateForControlAction(ID::kPaperLagOcr, *d, std::nullopt, 0, detailType, nullptr, 0);
            // This message takes the naming title twice.
            if (result.errCode == code(QVSettingErrorCode::inappropriatePaperLagOcr))
                result.errInfo = {title, title};
        }
        break;
    }
    case ID::kPDFSearchable:
        if (newValue == 1) {
            // In this case PaperLagOcr is left alone, even at 9999, and only the slow performance
            // notice is given.
            if (document && deviceType == 51 && o.Destination->value == 4 && getNPSupportSearchPDF() == 1) {
                result.errCode =
                    code(QVSettingErrorCode::slowPerformanceForPDFSearchableONandNotRegisterToDazuNew);
            } else if (d->PaperLagOcr->value == 9999) {
                // 9999 cannot stay beside a searchable PDF, so it becomes 99, and the message
                // depends on the document type.
                d->PaperLagOcr->value = 99;
                if (document) {
                    result = {code(QVSettingErrorCode::invalidPaperLagOcrForPDFSearchable), {title}};
                } else {
                    QString key;
                    if (type == 2)
                        key = QStringLiteral("IDS_TITLE_PAPERLAGOCR_CARD");
                    else if (type == 3)
                        key = o.DocType->value != 0 && ae ? QStringLiteral("IDS_Title_PaperLagOcr_ReceiptAE")
                                                          : QStringLiteral("IDS_TITLE_PAPERLAGOCR_RECEIPT");
                    result = {code(QVSettingErrorCode::invalidPaperLagOcrForFileNamingMethodChange),
                              ocrArguments(key)};
                }
            } else {
                result.errCode = searchableCode();
            }
            textOCR();
        }
        d->PDFSearchable->value = newValue;
        break;
    case ID::kFileNamingMethod:
        if (newValue == 2) {
            // The head may be cut here; the returned code is 0 when it was left as it is.
            result.errCode = fileNamingMethodChangeToCustomize(*d, o, type);
        } else if (newValue == 0 && d->PaperLagOcr->value == 9999) {
            QString key = QStringLiteral("IDS_TITLE_PAPERLAGOCR_DOCUMENT");
            if (!document) {
                if (ae)
                    key = type == 2               ? QStringLiteral("IDS_TITLE_PAPERLAGOCR_CARD")
                          : o.DocType->value == 3 ? QStringLiteral("IDS_Title_PaperLagOcr_ReceiptAE")
                                                  : QStringLiteral("IDS_TITLE_PAPERLAGOCR_RECEIPT");
                else
                    key = type == 2 ? QStringLiteral("IDS_TITLE_PAPERLAGOCR_CARD")
                                    : QStringLiteral("IDS_TITLE_PAPERLAGOCR_RECEIPT");
            }
            result = {code(QVSettingErrorCode::invalidPaperLagOcrForFileNamingMethodChange),
                      ocrArguments(key)};
            // Receipts move to 1000, documents and cards to 99, so that 9999 does not remain
            // beside naming method 0.
            d->PaperLagOcr->value = type == 3 ? 1000 : 99;
            makeEditable(d->PaperLagOcr);
        } else if (newValue == 0) {
            result.errCode = code(QVSettingErrorCode::slowPerformanceForFileNamingMethodAuto);
        }
        d->FileNamingMethod->value = newValue;
        break;
    default:
        return {};
    }
    // The naming method may have moved without being the control that was changed, for example
    // from 0 to 1 when PaperLagOcr became 9999. Comparing with the earlier value catches both
    // cases. The error of the refresh is dropped, so the one found above is returned.
    if (d->FileNamingMethod->value != namingBefore)
        updateDisplayObjectForAll(o, document ? 1 : detailType, ID::kFileNamingMethod, deviceType, profile);
    return result;
}

UIError NSProfileMethods::updateForDocument(QVControlID controlID, qint64 newValue, QVDisplayObject& o,
                                            qint64 deviceType, const QVProfile& profile) {
    return textRulesForDetail(1, controlID, newValue, o, deviceType, profile);
}

// Refuses type 1, which the shared rules would otherwise accept as a document.
UIError NSProfileMethods::updateForReceiptOrBCard(qint64 docType, QVControlID controlID, qint64 newValue,
                                                  QVDisplayObject& o, qint64 deviceType,
                                                  const QVProfile& profile) {
    if (docType != 2 && docType != 3) return {};
    return textRulesForDetail(docType, controlID, newValue, o, deviceType, profile);
}

// Photos have rules for the naming method only. Choosing method 2 again can still cut a head that
// is too long, but the dependent controls are refreshed only when the value really changes.
UIError NSProfileMethods::updateForPhoto(QVControlID controlID, qint64 newValue, QVDisplayObject& o,
                                         qint64 deviceType, const QVProfile& profile) {
    const auto d = rules::detailOf(o, 4);
    if (!d || controlID != ID::kFileNamingMethod) return {};
    UIError result;
    if (newValue == 2) result.errCode = fileNamingMethodChangeToCustomize(*d, o, 4);
    const qint64 before = d->FileNamingMethod->value;
    d->FileNamingMethod->value = newValue;
    if (newValue != before) updateDisplayObjectForAll(o, 4, ID::kFileNamingMethod, deviceType, profile);
    return result;
}

// Only a custom head (method 2) is cut. The test uses newValue, because the stored switch is
// written after it.
UIError NSProfileMethods::updateForUseDigitsValueChange(qint64 newValue, qint64 docType, QVDisplayObject& o) {
    const auto d = rules::detailOf(o, docType);
    if (!d) return {};
    UIError result;
    if (d->FileNamingMethod->value == 2 && d->FileNameHead->strValue) {
        const QString head = *d->FileNameHead->strValue;
        const bool office = officeFormat(d->FileFormat->value);
        const int digits = int(d->FileIndexDigits->value);
        // With digits on, the head gives up their number: three digits leave 248, or 247 for an
        // Office format. With digits off the room is a fixed 247 or 246.
        const int room = newValue == 1 ? (office ? 250 : 251) - digits : (office ? 246 : 247);
        // The same number limits decomposed units and composed bytes, so a head of non-Latin
        // characters usually meets the byte limit first.
        if (rules::headOver(head, room, room)) {
            d->FileNameHead->strValue = rules::cutFileNameHead(head, room, room);
            result.errCode = code(QVSettingErrorCode::invalidDigitsFileNameHead);
        }
    }
    d->UseFileIndexDigits->value = newValue;
    updateForControlAction(ID::kUseFileIndexDigits, *d, std::nullopt, 0, d->DocType->value, nullptr, 0);
    return result;
}

// Keeps the tokens of a custom file name, items with symbols between them, in step with the list
// of used items. Items are matched by their desc. When the detail, either content or the item list
// is missing, nothing changes. The tokens are edited in a copy and stored together with a freshly
// made title.
void NSProfileMethods::updateForTypFNUseItemChange(QVTypFNUseItemChangeType changeType, qint64 docType,
                                                   QVDisplayObject& o, const QVProfile& profile,
                                                   qint64 deviceType, const QList<UIInfo>& oldUsedItems) {
    const auto d = rules::detailOf(o, docType);
    if (!d) return;
    const auto* format = std::get_if<QList<CustomName>>(&d->TypFNCustomFormat->content);
    const auto* items = std::get_if<QVariantMap>(&d->TypFNUseItem->content);
    if (!format || !items) return;
    const QString key = docType == 2 ? QStringLiteral("BCardUsedItems") : QStringLiteral("ReceiptUsedItems");
    if (!items->contains(key)) return;
    const QList<UIInfo> used = rules::itemList(*items, key);
    const auto contains = [&](const UIInfo& item) {
        return std::any_of(used.begin(), used.end(), [&](const UIInfo& u) { return u.desc == item.desc; });
    };
    QList<CustomName> tokens = *format;
    const CustomName separator{charType::symbol, QStringLiteral("_")};
    switch (changeType) {
    case QVTypFNUseItemChangeType::AddNewItem:
        if (used.isEmpty()) break;
        // The new item is taken to be the last one used. A separator goes in only when another
        // item is there already: A plus B gives A _ B. If the tokens end in a symbol, "_" is added
        // to its text, so A - plus B gives A -_ B and two symbol tokens never stand side by side.
        if (used.size() > 1 && !tokens.isEmpty()) {
            if (tokens.last().type == charType::item)
                tokens.append(separator);
            else
                tokens.last().string += QStringLiteral("_");
        }
        tokens.append(CustomName{charType::item, used.last().desc.value_or(QString())});
        break;
    case QVTypFNUseItemChangeType::RemoveItem:
        for (const UIInfo& item : oldUsedItems) {
            if (contains(item)) continue;
            const QString name = item.desc.value_or(QString());
            const auto at = std::find_if(tokens.begin(), tokens.end(),
                                         [&](const CustomName& t) { return t.string == name; });
            if (at == tokens.end()) continue;
            const qsizetype i = at - tokens.begin();
            // The symbol behind the item goes first, so that index i still points at the item.
            // Removing B from A _ B _ C leaves A _ C at this stage; then the symbol in front is
            // removed as well and one plain separator is put back between A and C.
            if (i + 1 < tokens.size() && tokens[i + 1].type == charType::symbol) tokens.removeAt(i + 1);
            tokens.removeAt(i);
            if (i > 0 && tokens[i - 1].type == charType::symbol) {
                tokens.removeAt(i - 1);
                // No separator returns when the removed item was the last: taking C from A _ B _ C
                // leaves three tokens while i is 4, and the result is A _ B. With i at 1 nothing
                // is left in front to separate.
                if (i != 1 && i <= tokens.size()) tokens.insert(i - 1, separator);
            }
        }
        break;
    // Symbols keep their places and the item slots are filled in the new order: A - B _ C with the
    // order C, A, B becomes C - A _ B. Slots beyond the number of used items are dropped.
    case QVTypFNUseItemChangeType::SequenceChange: {
        QList<CustomName> rebuilt;
        qsizetype next = 0;
        for (const CustomName& t : tokens) {
            if (t.type != charType::item) {
                rebuilt.append(t);
            } else if (next < used.size()) {
                rebuilt.append(CustomName{charType::item, used[next++].desc.value_or(QString())});
            }
        }
        tokens = rebuilt;
        break;
    }
    }
    d->TypFNCustomFormat->content = tokens;
    d->TypFNCustomFormat->strValue = gettypFNCustomFormatTitle(
        docType == 2 ? QStringLiteral("IDS_BUSINESSCARD_") : QStringLiteral("IDS_RECEIPT_"), tokens, false,
        o);
    // A new order does not change which items are used, so the scan time switch needs no second
    // look.
    if (changeType == QVTypFNUseItemChangeType::SequenceChange) return;
    // Asked only after the new tokens are stored in the detail. When the scan date is no longer
    // used, the time switch is locked and cleared, and the shown date format is worked out again
    // without a time.
    d->TypFNUseTime->isEnable = isScanDateBeUsed(*d);
    if (!d->TypFNUseTime->isEnable) {
        d->TypFNUseTime->value = 0;
        d->TypFNDateFormatUI->value = getDateFormatForUI(0, d->TypFNDateFormat->value);
    }
    updateDisplayObjectForAll(o, docType, ID::kTypFNUseTime, deviceType, profile);
}

// Carries a control change through the rest of the form. Without an extension application it runs
// the control's actions, on one detail if a docType is given and on the whole object otherwise.
// With one, o is replaced by a form made from the profile, and selected values are carried across.
// Callers must not rely on details fetched before the call. The name and explanation texts affect
// nothing else and return at once.
UIError NSProfileMethods::updateDisplayObjectForAll(QVDisplayObject& o, std::optional<qint64> docType,
                                                    QVControlID controlID, qint64 deviceType,
                                                    const QVProfile& profile) {
    if (controlID == ID::kSettingName || controlID == ID::kExplanation || controlID == ID::kFileNameHead)
        return {};
    const auto selected = find(getDisplayAppObjects(), QString::number(o.ApplicationID->value));
    const bool extension = selected && (selected->ApplicationType == 2 || selected->ApplicationType == 3);
    if (!extension) {
        if (!docType) {
            updateDisplayObjectForControlAction(controlID, o, deviceType);
            return {};
        }
        const auto d = rules::detailOf(o, *docType);
        if (!d) return {};
        return {updateForControlAction(controlID, *d, deviceType, o.Destination->value, d->DocType->value, &o,
                                       o.NotRegisterToDazu->value),
                {}};
    }

    // An extension application decides what its settings allow: the form is made again through the profile.
    struct Passwords {
        qint64 fixed;
        std::optional<QString> pdf, second;
    };
    // These values are saved before the rebuild and put back after it, so that the passwords and
    // switches in use do not depend on what the trip through the profile yields.
    std::optional<Passwords> passwords;
    std::optional<qint64> searchable;
    // Read before the rebuild, so the resolution messages below judge the long page setting the
    // form had when the change was made.
    const qint64 longPage = o.LongPageSizeScan->value;
    qint64 fixedPassword = 0;
    if (docType)
        if (const auto d = rules::detailOf(o, *docType)) {
            passwords =
                Passwords{d->UseFixedPassword->value, d->PDFPassword->strValue, d->Password2->strValue};
            fixedPassword = d->UseFixedPassword->value;
            if (controlID == ID::kFileFormat) searchable = d->PDFSearchable->value;
        }
    // A change of destination keeps the searchable switch of the card detail, whichever docType
    // was passed.
    if (controlID == ID::kDestination)
        if (const auto card = findDetail(o.DocDetails, QStringLiteral("2")))
            searchable = card->PDFSearchable->value;

    // The profile passed in is const; the current form is written into this copy and read back
    // from it.
    QVProfile copy = profile;
    DisplayObject2ProfileST(o, copy);
    o = *profileST2DisplayObject(deviceType, copy, true, false);

    // Fetched again because the whole object, details included, has just been replaced.
    const auto d = docType ? rules::detailOf(o, *docType) : QSharedPointer<QVDisplayModeDetail>();
    if (d && passwords) {
        d->UseFixedPassword->value = passwords->fixed;
        d->PDFPassword->strValue = passwords->pdf;
        d->Password2->strValue = passwords->second;
    }
    switch (controlID) {
    case ID::kDestination:
        if (const auto card = findDetail(o.DocDetails, QStringLiteral("2")); card && searchable)
            card->PDFSearchable->value = *searchable;
        return {};
    case ID::kFileFormat:
        // Restored only when the control can still be saved, so a lock set by the application wins
        // over the earlier value.
        if (d && searchable && d->PDFSearchable->canSave) d->PDFSearchable->value = *searchable;
        return {};
    case ID::kUseFixedPassword:
        if (d) {
            d->UseFixedPassword->value = fixedPassword;
            // The action runs on the restored value, so that what depends on the switch follows it
            // and not the rebuilt form.
            updateForControlAction(ID::kUseFixedPassword, *d, std::nullopt, 0, d->DocType->value, nullptr, 0);
        }
        return {};
    case ID::kResolutions: {
        if (!d || d->Resolutions->value != 4) return {};
        const qint64 excellent = code(QVSettingErrorCode::slowPerformanceForExcellentResolutions);
        const qint64 withLongPage = code(QVSettingErrorCode::errExcellentResolutionsAndLongPageSizeScanON);
        if (deviceType != 51 && deviceType != 52) return {excellent, {}};
        const auto atHighest = std::count_if(o.DocDetails.begin(), o.DocDetails.end(),
                                             [](const auto& x) { return x->Resolutions->value == 4; });
        // With DocType 0 and more than one detail at 4, only the long page switch decides between
        // the messages. In the cases below, ContinueScan 2 is enough as well: with long page off,
        // two details at 4 give the plain notice, but a single one gives the combined error.
        if (o.DocType->value == 0 && atHighest > 1) return {longPage == 1 ? withLongPage : excellent, {}};
        return {o.ContinueScan->value == 2 || longPage == 1 ? withLongPage : excellent, {}};
    }
    case ID::kPDFSearchable:
        if (d && d->PDFSearchable->value == 1)
            return {code(o.NotRegisterToDazu->value == 1
                             ? QVSettingErrorCode::slowPerformanceForPDFSearchableONandNotRegisterToDazuNew
                             : QVSettingErrorCode::slowPerformanceForPDFSearchableONandRegisterToDazuNew),
                    {}};
        return {};
    case ID::kFileNamingMethod:
        if (d && d->FileNamingMethod->value == 0)
            return {code(QVSettingErrorCode::slowPerformanceForFileNamingMethodAuto), {}};
        return {};
    default:
        return {};
    }
}

// File naming, destination and long page.

UIError NSProfileMethods::updateForDigitsValueChange(qint64 newValue, qint64 docType, QVDisplayObject& o) {
    const auto d = findDetail(o.DocDetails, QString::number(docType));
    if (!d || d->DocType->value != docType) return {};
    UIError result;
    if (d->FileNamingMethod->value == 2 && d->FileNameHead->strValue) {
        const QString head = *d->FileNameHead->strValue;
        // Five digits leave 246, or 245 for an Office format. The new number is used because the
        // stored one is written only afterwards.
        const int room = (officeFormat(d->FileFormat->value) ? 250 : 251) - int(newValue);
        if (rules::headOver(head, room, room)) {
            d->FileNameHead->strValue = rules::cutFileNameHead(head, room, room);
            result.errCode = code(QVSettingErrorCode::invalidDigitsFileNameHead);
        }
    }
    d->FileIndexDigits->value = newValue;
    return result;
}

// Turns the shown text of a custom name back into tokens: localized titles are replaced by the
// item names, and the text is then split at the known symbols. Types other than 2 and 3 have no
// such format and are left alone.
void NSProfileMethods::updateForTypFNCustomFormatChange(QVDisplayModeDetail& d) const {
    const qint64 type = d.DocType->value;
    if (type != 2 && type != 3) return;
    QString text = d.TypFNCustomFormat->strValue.value_or(QString());
    // Done before the loop, whose keys are built from the prefix and the upper-cased item name.
    if (type == 3)
        text.replace(localString(QStringLiteral("IDS_RECEIPT_RECEIPTDATE_AE")),
                     localString(QStringLiteral("IDS_RECEIPT_RECEIPTDATE")));
    const QStringList names = type == 2 ? useItems<QVBusinessCard>() : useItems<QVReceipt>();
    const QString prefix = type == 2 ? QStringLiteral("IDS_BUSINESSCARD_") : QStringLiteral("IDS_RECEIPT_");
    for (const QString& name : names) {
        const QString shown = localString(prefix + name.toUpper());
        // An empty title must be skipped: replacing an empty text would insert the name between
        // all characters.
        if (!shown.isEmpty()) text.replace(shown, name);
    }
    static const QStringList kSymbols{"%", "_", "-", "&", "{", "}"};
    d.TypFNCustomFormat->content = useItemStringToArray(text, kSymbols, names);
}

// Applies the 64-unit limit that holds while NotRegisterToDazu is 0. Exactly 64 units pass; 70 are
// cut to 64. Returns 0 when the head is missing or left alone.
qint64 NSProfileMethods::fileNamingMethodChangeToCustomize(QVDisplayModeDetail& d, QVDisplayObject& o,
                                                           qint64) {
    if (!d.FileNameHead->strValue) return 0;
    const QString head = *d.FileNameHead->strValue;
    if (o.NotRegisterToDazu->value != 0 || lengthD(head) <= 64) return 0;
    d.FileNameHead->strValue = rules::cutFileNameHead(head, 64, 255);
    return code(QVSettingErrorCode::invalidFileNameHeadSettingView);
}

// Only the value 4 has an effect. It first brings the custom heads down to 64 units and then sets
// the three destination controls together.
UIError NSProfileMethods::updateForDestinationValueChange(qint64 newValue, QVDisplayObject& o) {
    if (newValue != 4) return {};
    const auto check = [&](qint64 type) {
        const auto d = findDetail(o.DocDetails, QString::number(type));
        if (!d || d->DocType->value != type || d->FileNamingMethod->value != 2 || !d->FileNameHead->strValue)
            return false;
        const QString head = *d->FileNameHead->strValue;
        if (lengthD(head) <= 64) return false;
        d->FileNameHead->strValue = rules::cutFileNameHead(head, 64, 255);
        return true;
    };
    UIError result;
    const qint64 shown = o.DocType->value;
    bool cut = false;
    if (shown != 0) {
        if (const auto d = findDetail(o.DocDetails, QString::number(shown));
            d && d->DocType->value == shown) {
            // All four types are cut, but only a cut in the selected one is reported; the others
            // are shortened without a message.
            cut = check(shown);
            for (qint64 type : {1, 2, 3, 4})
                if (type != shown) check(type);
        }
    } else {
        for (qint64 type : {1, 2, 3, 4})
            cut = check(type) || cut;
    }
    if (cut) result.errCode = code(QVSettingErrorCode::invalidfileNameHead);
    // The shown value 4 goes with Destination 0 and NotRegisterToDazu 0, the same mapping that
    // checkSettingsValueValid() uses, so the three must change together.
    o.DestinationUI->value = 4;
    o.Destination->value = 0;
    o.NotRegisterToDazu->value = 0;
    return result;
}

// Long page scanning and resolution 4 exclude each other, so the resolution is lowered to 3 and
// the error code returned.
qint64 NSProfileMethods::updateLongPageSizeScanChange(qint64 newValue, QVDisplayObject& o) {
    o.LongPageSizeScan->value = newValue;
    const qint64 err = code(QVSettingErrorCode::errLongPageSizeScanONAndExcellentResolutions);
    if (o.DocType->value != 0) {
        const auto d = findDetail(o.DocDetails, QString::number(o.DocType->value));
        if (!d || d->DocType->value != o.DocType->value) return 0;
        if (newValue != 1 || d->Resolutions->value != 4) return 0;
        d->Resolutions->value = 3;
        // With ContinueScan 2 the long page switch is also locked once the resolution has been
        // lowered.
        if (o.ContinueScan->value == 2) o.LongPageSizeScan->isEnable = false;
        return err;
    }
    qint64 result = 0;
    for (const auto& d : o.DocDetails)
        if (d->Resolutions->value == 4) {
            d->Resolutions->value = 3;
            result = err;
        }
    if (o.ContinueScan->value == 2) o.LongPageSizeScan->isEnable = false;
    return result;
}

} // namespace qv::profiles
