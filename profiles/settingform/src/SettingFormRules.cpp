/*
 * Decides what a profile form shows, asks and writes when its settings change, and checks the
 * result before saving. Step functions such as aiOnStep and destinationStep return an enum value
 * naming the next question or action, and the apply functions then write the answer into the
 * QVDisplayObject. chooseDocType does both, since it stores the new type before it picks a step.
 * Reads mostly go through val and str and writes through setValue, which tolerate null controls.
 * The save checks return error codes and document types for the caller to present.
 */
#include "qv/profiles/settingform/SettingFormRules.h"

#include "qv/profiles/UserColors.h"

#include "qv/profiles/PopupFillers.h"
#include "qv/profiles/TextCuts.h"

#include <QDir>
#include <QRegularExpression>

#include <unistd.h>

#include <algorithm>

namespace qv::profiles::settingform {

namespace {

// These are values of Destination, while the kUI constants below are values of DestinationUI. The
// numbers overlap: 4 is kDestNP in one and kUIRegisterToDazu in the other, so the two sets must
// not be mixed.
constexpr qint64 kDestFolder = 0, kDestService = 2, kDestCloud = 3, kDestNP = 4;
constexpr qint64 kUIServicePopup = 2, kUINetworkFolder = 5, kUIRegisterToDazu = 4;
constexpr qint64 kPhoto = 4, kReceipt = 3, kUnclassified = 5;

// A missing control reads as 0, so callers cannot tell it from a stored 0.
qint64 val(const ControlPtr& c) {
    return c ? c->value : 0;
}
// A missing control and a control without text both give nullopt, which differs from a present but
// empty string.
std::optional<QString> str(const ControlPtr& c) {
    return c ? c->strValue : std::nullopt;
}

// Values outside 0 to 4 fall back to the folder type, so 7 becomes 0. Value 1 is kept, and callers
// must handle it themselves.
qint64 profileType(const QVDisplayObject& d) {
    const qint64 v = val(d.Destination);
    return (v >= 0 && v <= kDestNP) ? v : kDestFolder;
}

template <class F> void eachDetail(QVDisplayObject& d, F f) {
    for (const auto& detail : d.DocDetails)
        if (detail) f(*detail);
}

// Writing to a missing control is silently skipped, so a detail without some control can go
// through the same loops as the rest.
void setValue(const ControlPtr& c, qint64 v) {
    if (c) c->value = v;
}

bool savesPDF(const QVDisplayModeDetail& detail) {
    const qint64 f = val(detail.FileFormat);
    return f == 1 || f == 3;
}

// Resolution 4 becomes 3; for service and cloud profiles the AI languages.
void keepAI(QVDisplayObject& d, bool photoToo) {
    const qint64 dest = val(d.Destination);
    eachDetail(d, [&](QVDisplayModeDetail& detail) {
        // With photoToo false, photo details keep their resolution and language values.
        if (!photoToo && val(detail.DocType) == kPhoto) return;
        if (val(detail.Resolutions) == 4) setValue(detail.Resolutions, 3);
        if (dest == kDestService || dest == kDestCloud) {
            setValue(detail.PaperLagOcr, 99);
            setValue(detail.PDFLagOcr, 0);
        }
    });
}

// Sets the method on photo details as well, unlike the loop in applyAIOnPDFAnswer.
void methodCustom(QVDisplayObject& d) {
    eachDetail(d, [](QVDisplayModeDetail& detail) { setValue(detail.TextOCRMethod, 3); });
}

// Only an enabled folder path can count as not chosen. One empty text is enough, so ID "12" with
// an empty title still counts, but an absent ID or title does not.
bool folderNotChosen(const QVCloudConfigObject& config) {
    if (!config.FolderPath || !config.FolderPath->isEnable) return false;
    const auto id = str(config.FolderID), title = str(config.FolderTitle);
    return (id && id->isEmpty()) || (title && title->isEmpty());
}

// Profile type 0 keeps the entries other than 5, and any other profile type keeps only 5. From [1,
// 3, 5] that gives [1, 3] or [5].
QList<qint64> filterByProfileType(const QList<qint64>& list, qint64 profileDocType) {
    QList<qint64> out;
    for (qint64 t : list)
        if (profileDocType == 0 ? t != kUnclassified : t == kUnclassified) out << t;
    return out;
}

} // namespace

QString shownProfileName(const QString& name) {
    return substringToIndexEnsureCharacterIntegrity(name, kProfileNameMaxLength);
}

// The edit bit wins over the auto bit, so a name that carries both no longer counts as generated.
// A nonzero template ID rules it out as well.
bool nameIsGenerated(int nameChanged, qint64 templateApplicationID) {
    return (nameChanged & NAMEAUTO) && !(nameChanged & NAMEEDIT) && templateApplicationID == 0;
}

// A code equal to the previous one is not shown again. Code 92 passes on its own, while 63 to 66
// from saveFolderCheck give false here.
bool formShowsError(qint64 code, qint64 oldCode) {
    if (code == 0 || code == oldCode) return false;
    return (code >= 1 && code <= 54) || code == 92;
}

// "none" does not lack AI, because there is no service to judge. Otherwise either of the two
// abilities is enough.
bool ResolvedService::lacksAI() const {
    return name != QLatin1String("none") && !service.searchablePDFService && !service.canExtractTitle;
}

ResolvedService resolveService(const QVCloudConfigObject* config, const QList<CloudService>& services,
                               bool mailWithAddress) {
    ResolvedService out;
    if (!config) return out;
    const std::optional<QString> text = str(config->ExternalService);
    // This only presets the name. The search below still runs, and an entry whose name equals the
    // configured text replaces both name and service.
    if (text == QStringLiteral("none") || (mailWithAddress && text == QLatin1String(kMailService)))
        out.name = QStringLiteral("none");
    for (const CloudService& s : services) {
        if (s.name == text) {
            out.service = s;
            out.name = s.name.value_or(QString());
            break;
        }
    }
    return out;
}

// The first match wins. The pointer shares the detail held by the display object, so a write
// through it changes the form's data, as officeToPDF relies on.
QSharedPointer<QVDisplayModeDetail> detailOfType(const QVDisplayObject& displayObject, qint64 type) {
    for (const auto& detail : displayObject.DocDetails)
        if (detail && val(detail->DocType) == type) return detail;
    return {};
}

// Looks at types 1 to 3 together. A missing detail resolves to an empty name, which counts as
// named. With none, none and a service lacking AI the answer is true; with three times none, or
// one capable service, it is false.
bool autoServicesLackAI(const QVDisplayObject& d, const QList<CloudService>& services) {
    bool anyNamed = false, allLack = true;
    for (qint64 t : {1, 2, 3}) {
        const auto detail = detailOfType(d, t);
        const ResolvedService r = resolveService(detail ? detail->QCloudConfig.get() : nullptr, services);
        const bool none = r.name == QLatin1String("none");
        anyNamed = anyNamed || !none;
        allLack = allLack && (none || r.lacksAI());
    }
    return anyNamed && allLack;
}

DocTypeChoice chooseDocType(QVDisplayObject& d, const QVDisplayObject& old, qint64 newType,
                            qint64 nAutoDocType, bool deviceIsAE, const QList<CloudService>& services) {
    DocTypeChoice out{DocTypeStep::Unchanged, nAutoDocType};
    // Nothing is touched when the type stays the same.
    if (newType == val(d.DocType)) return out;
    // The new type is stored before any question is returned, so it is already in d while the user
    // is being asked. The checks on d.DocType further down depend on this order.
    setValue(d.DocType, newType);
    const qint64 dest = val(d.Destination);
    if (deviceIsAE && dest == kDestFolder && val(old.DocType) == kReceipt && newType != kReceipt) {
        out.step = DocTypeStep::AskReceiptAE;
        return out;
    }
    if (dest == kDestFolder && newType == 0) {
        // The format comes from old, so edits made to d since then do not affect the question.
        const auto document = detailOfType(old, 1);
        const qint64 f = document ? val(document->FileFormat) : 0;
        if (f == 7 || f == 8 || f == 9) {
            out.step = DocTypeStep::AskOfficeToAuto;
            return out;
        }
    }
    // A mail service is dropped when the empty-address flag is 0, and a missing flag control also
    // reads as 0. This happens before the service steps, so they see "none".
    if (d.QCloudConfig && str(d.QCloudConfig->ExternalService) == QLatin1String(kMailService) &&
        val(d.EmailAddressIsEmpty) == 0)
        d.QCloudConfig->ExternalService->strValue = QStringLiteral("none");
    const qint64 kind = profileType(d);
    if (kind == kDestService) {
        out.step = DocTypeStep::AskService;
        return out;
    }
    if (kind == kDestCloud) {
        // Type 0 has no detail tab of its own here, so tab 1 is selected; newType 3 selects 3.
        out.nAutoDocType = newType >= 1 ? newType : 1;
        out.step = DocTypeStep::DispatchCloud;
        if (val(d.UseAISettings) == 1) {
            bool lacks;
            // A single type is judged by its own detail, type 0 by types 1 to 3 together. A lack
            // of AI replaces DispatchCloud with the question.
            if (val(d.DocType) != 0) {
                const auto detail = detailOfType(d, out.nAutoDocType);
                lacks = resolveService(detail ? detail->QCloudConfig.get() : nullptr, services).lacksAI();
            } else {
                lacks = autoServicesLackAI(d, services);
            }
            if (lacks) out.step = DocTypeStep::AskServiceAI;
        }
        return out;
    }
    out.step = DocTypeStep::RunRules;
    return out;
}

// With a nonzero type only the detail for nAutoDocType decides. With type 0, one non-photo detail
// saving as PDF is enough, and destinations other than folder and cloud give false.
bool currentFileFormatIsPDF(const QVDisplayObject& d, qint64 nAutoDocType) {
    const qint64 type = val(d.DocType), dest = val(d.Destination);
    if (type != 0) {
        const auto detail = detailOfType(d, nAutoDocType);
        return detail && savesPDF(*detail);
    }
    if (dest == kDestFolder) {
        for (const auto& detail : d.DocDetails)
            if (detail && val(detail->DocType) != kPhoto && savesPDF(*detail)) return true;
        return false;
    }
    if (dest == kDestCloud) {
        // Counts positions in DocDetails, not document types, so a fifth entry is ignored whatever
        // its type.
        for (qsizetype i = 0; i < std::min<qsizetype>(4, d.DocDetails.size()); ++i) {
            const auto& detail = d.DocDetails[i];
            if (detail && val(detail->DocType) != kPhoto && savesPDF(*detail)) return true;
        }
    }
    return false;
}

// The service question comes first and hides the PDF one. A PDF question is returned only if no
// canSave flag blocks it and the current format is PDF.
AIOnStep aiOnStep(const QVDisplayObject& d, qint64 nAutoDocType, const QList<CloudService>& services) {
    const qint64 kind = profileType(d);
    if (kind == kDestService) {
        // An address that is present lets the mail service resolve to "none", which does not lack
        // AI.
        const bool mailWithAddress = val(d.EmailAddressIsEmpty) == 0;
        if (resolveService(d.QCloudConfig.get(), services, mailWithAddress).lacksAI())
            return AIOnStep::AskServiceLacksAI;
    } else if (kind == kDestCloud) {
        bool lacks;
        if (val(d.DocType) == kUnclassified) {
            const auto detail = detailOfType(d, nAutoDocType);
            lacks = resolveService(detail ? detail->QCloudConfig.get() : nullptr, services).lacksAI();
        } else {
            lacks = autoServicesLackAI(d, services);
        }
        if (lacks) return AIOnStep::AskServiceLacksAI;
    }
    bool pdfBlocked = false;
    if (val(d.Destination) == kDestFolder) {
        if (val(d.DocType) != 0) {
            const auto detail = detailOfType(d, nAutoDocType);
            pdfBlocked = detail && detail->PDFSearchable && !detail->PDFSearchable->canSave;
        } else {
            // For type 0 one detail whose PDFSearchable cannot be saved settles the answer, photo
            // details included.
            for (const auto& detail : d.DocDetails)
                if (detail && detail->PDFSearchable && !detail->PDFSearchable->canSave)
                    return AIOnStep::AskNonPDF;
        }
    }
    return (!pdfBlocked && currentFileFormatIsPDF(d, nAutoDocType)) ? AIOnStep::AskPDF : AIOnStep::AskNonPDF;
}

void applyAIOnPDFAnswer(QVDisplayObject& d, bool yes, int nMsgAIState) {
    if (!yes) {
        setValue(d.UseAISettings, 0);
        methodCustom(d);
        return;
    }
    eachDetail(d, [&](QVDisplayModeDetail& detail) {
        if (val(detail.DocType) == kPhoto) return;
        // State 2 turns on searchable PDF with method 2, state 1 only sets method 3, and other
        // states leave both as they are.
        if (nMsgAIState == 2) {
            setValue(detail.PDFSearchable, 1);
            setValue(detail.TextOCRMethod, 2);
        } else if (nMsgAIState == 1) {
            setValue(detail.TextOCRMethod, 3);
        }
    });
    setValue(d.UseAISettings, 1);
    // False matches the loop above: photo details stay untouched in both passes.
    keepAI(d, false);
}

// Unlike the PDF answer, yes leaves PDFSearchable and TextOCRMethod alone but includes photo
// details in keepAI.
void applyAIOnNonPDFAnswer(QVDisplayObject& d, bool yes) {
    if (!yes) {
        setValue(d.UseAISettings, 0);
        methodCustom(d);
        return;
    }
    setValue(d.UseAISettings, 1);
    keepAI(d, true);
}

void applyAIOffAnswer(QVDisplayObject& d, bool yes, const std::function<qint64(qint64)>& paperDefault,
                      const std::function<qint64(qint64)>& pdfDefault) {
    // Refusing keeps AI on and runs keepAI again, so resolutions and languages that drifted return
    // to the values AI needs.
    if (!yes) {
        setValue(d.UseAISettings, 1);
        keepAI(d, true);
        return;
    }
    setValue(d.UseAISettings, 0);
    const qint64 dest = val(d.Destination);
    eachDetail(d, [&](QVDisplayModeDetail& detail) {
        setValue(detail.TextOCRMethod, 3);
        if (dest == kDestService || dest == kDestCloud) {
            const qint64 type = val(detail.DocType);
            // The default is looked up by document type. An empty function leaves the current
            // language in place.
            if (paperDefault) setValue(detail.PaperLagOcr, paperDefault(type));
            if (pdfDefault) setValue(detail.PDFLagOcr, pdfDefault(type));
        }
    });
}

void setAISettingsOff(QVDisplayObject& d) {
    setValue(d.UseAISettings, 0);
    methodCustom(d);
}

// Only the flag changes; TextOCRMethod stays as it was, in contrast to setAISettingsOff.
void applyServiceAIOK(QVDisplayObject& d) {
    setValue(d.UseAISettings, 0);
}

DestinationStep destinationStep(qint64 current, qint64 chosen) {
    if (chosen == current) return DestinationStep::Unchanged;
    // Both arguments are DestinationUI values, and the order settles moves that fit two rules: 5
    // to 2 checks the account, while 2 to 5 asks about the service.
    if (chosen == kUIServicePopup) return DestinationStep::CheckAccountThenAsk;
    if (current == kUIServicePopup) return DestinationStep::AskService;
    if (current == kUINetworkFolder || chosen == kUINetworkFolder) return DestinationStep::AskNetworkFolder;
    return DestinationStep::Direct;
}

void applyDestinationChoice(QVDisplayObject& d, qint64 chosen, bool networkFolderReply) {
    switch (chosen) {
    case 0:
    case 1:
        // After a network folder reply, choices 1 and 2 leave Destination unwritten, yet
        // DestinationUI is still updated at the end.
        if (networkFolderReply && chosen == 1) break;
        setValue(d.Destination, kDestFolder);
        setValue(d.NotRegisterToDazu, 1);
        break;
    case kUIRegisterToDazu:
        // Shares the folder destination with choices 0 and 1; NotRegisterToDazu is what tells them
        // apart.
        setValue(d.Destination, kDestFolder);
        setValue(d.NotRegisterToDazu, 0);
        break;
    case kUINetworkFolder:
        setValue(d.Destination, kDestNP);
        // The old save folder text is cleared because the destination kind has changed.
        if (d.SaveFolder) d.SaveFolder->strValue = QString();
        break;
    case kUIServicePopup:
        if (!networkFolderReply) setValue(d.Destination, kDestService);
        break;
    default:
        break;
    }
    setValue(d.DestinationUI, chosen);
}

std::optional<qint64> shownFileFormat(qint64 destination, qint64 fileFormat, qint64 fileSplit) {
    // Only destinations 0 and 1 tell the two PDF entries apart. There format 1 with split 1 shows
    // as 6, a split other than 0 or 1 gives nullopt, and format 3 stays 3.
    if (destination != kDestFolder && destination != 1) return fileFormat;
    if (fileFormat != 1) return fileFormat;
    if (fileSplit == 0) return 5; // single PDF
    if (fileSplit == 1) return 6; // split PDF
    return std::nullopt;
}

qint64 shownRotation(qint64 buttonDefination, qint64 mukiHosei) {
    // With definition 2 six values collapse into three: 4 shows as 7, 2 as 5 and 6 as 3. With
    // other definitions the value passes unchanged.
    if (buttonDefination != 2) return mukiHosei;
    switch (mukiHosei) {
    case 7:
    case 4:
        return 7;
    case 2:
    case 5:
        return 5;
    case 3:
    case 6:
        return 3;
    default:
        return mukiHosei;
    }
}

TitlePathFit fitTitlePath(const QString& text, double fittedWidth, double maxWidth) {
    // The full text is returned only when it had to be cut. With a maximum of 100, a width of 120
    // gives 100 and the text, and 60 gives 62 and no text.
    if (fittedWidth > maxWidth) return {maxWidth, text};
    return {fittedWidth + 2, QString()};
}

QString formHelpTopic(qint64 destinationValue) {
    return destinationValue == 0 || destinationValue == 1 || destinationValue == 4
               ? QStringLiteral("ope_screen_profile_edit")
               : QStringLiteral("ope_screen_profile_edit_qcloud");
}

bool prunesDestinationMenu(bool editWindow, bool mine, qint64 oldDestination, qint64 newDestination,
                           const QList<QVProfile>& mainProfile, const QString& userID) {
    const auto local = [](qint64 d) { return d == kDestFolder || d == 1; };
    if (!editWindow || !mine || !local(oldDestination) || !local(newDestination)) return false;
    // Exactly one own folder profile must exist, so 0 or 2 give false. An empty userID matches no
    // profile, which makes the count 0.
    const auto own = std::count_if(mainProfile.begin(), mainProfile.end(), [&](const QVProfile& p) {
        return p.Destination == kDestFolder && !userID.isEmpty() && p.UserID == userID;
    });
    return own == 1;
}

bool isSmbURL(const QString& path) {
    static const QRegularExpression smb(QStringLiteral("^smb://"), QRegularExpression::CaseInsensitiveOption);
    return smb.match(path).hasMatch();
}

// The whole path is measured in UTF-16 units but each part in UTF-8 bytes. A part of 100
// three-byte characters is 300 bytes and fails the 255 limit.
bool pathTooLong(const QString& path) {
    if (path.size() > kSaveFolderMaxLength) return true;
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part.toUtf8().size() > 255) return true;
    return false;
}

SaveCheck saveFolderCheck(QVDisplayObject& d, const QString& pathForNP, const SaveCheckEnv& env) {
    SaveCheck out;
    // The lambda captures out by reference, so unselectedDocTypes and selectTab set before the
    // call are part of the result it returns.
    auto fail = [&](qint64 error, QVariantList args = {}) {
        out.ok = false;
        out.uiError = error;
        out.arguments = std::move(args);
        return out;
    };
    const qint64 dest = val(d.Destination);
    if (dest == kDestService || dest == kDestCloud) {
        const auto [ok, list] = saveFolderCheckForService(d, dest);
        if (ok) return out;
        out.unselectedDocTypes = list;
        if (dest == kDestService ||
            (!list.isEmpty() && *std::min_element(list.begin(), list.end()) == kUnclassified))
            return fail(63); // destinationForFreeeEmpty
        const qint64 smallest = list.isEmpty() ? 1 : *std::min_element(list.begin(), list.end());
        // Tabs count from 0 and types from 1: a list of 3 and 2 selects tab 1.
        out.selectTab = int(smallest - 1);
        return fail(64, {env.joinedShortNames ? env.joinedShortNames(list) : QString()});
    }
    if (dest == kDestNP) {
        // Reads the text of DestinationUI, whereas destinationStep and applyDestinationChoice work
        // with its number.
        const QString s = str(d.DestinationUI).value_or(QString());
        if (s.isEmpty()) return fail(13); // destinationEmpty
        if (QDir::isAbsolutePath(pathForNP)) return fail(65);
        if (!isSmbURL(s)) return fail(66);
        // The callback receives d itself and may change it. Without a callback the code is 0 and
        // the check passes.
        const qint64 code = env.setNetworkInfo ? env.setNetworkInfo(pathForNP, d) : 0;
        if (code == 75) return fail(75);
        return out;
    }
    // When this callback answers true, the folder path is not examined at all.
    if (env.notRegisterToDazuCheck && env.notRegisterToDazuCheck(d)) return out;
    const std::optional<QString> path = str(d.Destination);
    if (!path) return fail(17); // invalidFolderAccess
    if (path->isEmpty()) return fail(13);
    if (pathTooLong(*path)) return fail(16, {*path});
    const auto access = env.access;
    // A true result means access is granted, the reverse of POSIX access(), which returns 0 on
    // success. A missing callback counts as no access.
    if (!access || !access(*path, W_OK) || !access(*path, R_OK) || !access(*path, F_OK)) return fail(17);
    return out;
}

std::pair<bool, QList<qint64>> saveFolderCheckForService(const QVDisplayObject& d, qint64 destinationType) {
    if (destinationType == kDestService) {
        // Only this one service needs a chosen folder. A service profile has a single config, so
        // the list holds just the profile's own type.
        if (d.QCloudConfig && str(d.QCloudConfig->ExternalService) == QLatin1String(kFreeeService) &&
            folderNotChosen(*d.QCloudConfig))
            return {false, {val(d.DocType)}};
        return {true, {}};
    }
    QList<qint64> list;
    for (const auto& detail : d.DocDetails)
        if (detail && detail->QCloudConfig &&
            str(detail->QCloudConfig->ExternalService) == QLatin1String(kFreeeService) &&
            folderNotChosen(*detail->QCloudConfig))
            list << val(detail->DocType);
    // Types that do not belong to the current profile type are dropped, so a missing folder there
    // does not block saving.
    list = filterByProfileType(list, val(d.DocType));
    return {list.isEmpty(), list};
}

ServiceNameCheck serviceNameCheck(const QVDisplayObject& d) {
    const qint64 kind = profileType(d);
    ServiceNameCheck out{true, kind, {}};
    // Type 1 is reported as 0, so callers see one folder type.
    if (kind == kDestFolder || kind == 1) {
        out.destinationType = kDestFolder;
        return out;
    }
    if (kind == kDestNP) return out;
    if (kind == kDestService) {
        const auto svc = d.QCloudConfig ? str(d.QCloudConfig->ExternalService) : std::nullopt;
        // Without service text the initial true stands; only an explicit "none", or mail with a
        // type other than 1, fails.
        if (!svc) return out;
        if (*svc == QLatin1String(kMailService) && val(d.DocType) != 1)
            out.isSelectedService = false;
        else
            out.isSelectedService = *svc != QLatin1String("none");
        return out;
    }
    QList<qint64> list;
    for (const auto& detail : d.DocDetails)
        if (detail && detail->QCloudConfig &&
            str(detail->QCloudConfig->ExternalService) == QStringLiteral("none"))
            list << val(detail->DocType);
    // Filtering first means a "none" on a type outside the profile's selection does not make the
    // check fail.
    out.unselectionDocType = filterByProfileType(list, val(d.DocType));
    out.isSelectedService = out.unselectionDocType.isEmpty();
    return out;
}

bool createsUserFolder(const QVDisplayObject& d, qint64 notRegisterToDazu) {
    return val(d.Destination) != kDestNP && notRegisterToDazu != 1;
}

// Merges both lists and splits them again: ReceiptDate gets value 1 and Vendor 2 in the used list,
// and the rest go to the usable list with 0. False means there is no receipt detail or no item
// control.
bool resetReceiptItems(QVDisplayObject& d) {
    const auto receipt = detailOfType(d, kReceipt);
    if (!receipt || !receipt->TypFNUseItem) return false;
    auto* content = std::get_if<QVariantMap>(&receipt->TypFNUseItem->content);
    if (!content) return true;
    QList<UIInfo> used, usable;
    for (const char* key : {"ReceiptUsedItems", "ReceiptUseableItems"}) {
        // Each info is a copy, so the changes take effect only when both lists are stored back
        // below.
        for (UIInfo info : content->value(QLatin1String(key)).value<QList<UIInfo>>()) {
            if (info.simpleTitle == QStringLiteral("ReceiptDate")) {
                info.value = 1;
                used << info;
            } else if (info.simpleTitle == QStringLiteral("Vendor")) {
                info.value = 2;
                used << info;
            } else {
                info.value = 0;
                usable << info;
            }
        }
    }
    auto byId = [](const UIInfo& a, const UIInfo& b) { return a.identifier < b.identifier; };
    // Stable sorting keeps items with equal identifiers in the order they were collected, used
    // list first.
    std::stable_sort(used.begin(), used.end(), byId);
    std::stable_sort(usable.begin(), usable.end(), byId);
    (*content)[QStringLiteral("ReceiptUsedItems")] = QVariant::fromValue(used);
    (*content)[QStringLiteral("ReceiptUseableItems")] = QVariant::fromValue(usable);
    if (receipt->TypFNUseTime && receipt->FileNamingMethod)
        receipt->TypFNUseTime->isEnable = receipt->FileNamingMethod->value == 1;
    return true;
}

bool officeToPDF(QVDisplayObject& d) {
    const auto document = detailOfType(d, 1);
    if (!document) return false;
    const qint64 f = val(document->FileFormat);
    // The same three formats make chooseDocType return AskOfficeToAuto. The result tells the
    // caller whether anything was changed.
    if (f != 7 && f != 8 && f != 9) return false;
    setValue(document->FileFormat, 1);
    setValue(document->FileSplit, 0);
    return true;
}

ProfileIconLook profileIconLook(bool editWindow, qint64 deviceType, const QString& iconName,
                                qint64 storedUserColor, std::optional<qint64> commonUserColor,
                                bool deviceIsAE) {
    ProfileIconLook look;
    look.iconName = iconName;
    // A stored number that matches no UserColor becomes no colour, which also makes the cast
    // further down valid.
    auto valid = [](std::optional<qint64> raw) -> std::optional<qint64> {
        if (raw && fromRaw<UserColor>(*raw)) return raw;
        return std::nullopt;
    };
    if (deviceType == 51 || deviceType == 52) {
        look.tamarack = true;
        if (editWindow) {
            if (iconName == QLatin1String(QVHAEIconName) && !deviceIsAE)
                look.iconName = QStringLiteral("001");
            // On these devices an invalid or zero stored colour does not fall back to the common
            // one.
            look.tintColor = valid(storedUserColor);
        } else {
            look.tintColor = valid(commonUserColor);
        }
        return look;
    }
    std::optional<qint64> colour;
    // This icon has a fixed background, so user colours are not consulted.
    if (iconName == QLatin1String(QBOIconName)) {
        look.background = QColor(44, 160, 28);
        return look;
    }
    // In the edit window a stored 0 falls back to the common colour. A nonzero but invalid one
    // does not, and the background stays unset.
    colour = editWindow && storedUserColor != 0 ? valid(storedUserColor) : valid(commonUserColor);
    if (colour) look.background = color(UserColor(*colour), false);
    return look;
}

} // namespace qv::profiles::settingform
