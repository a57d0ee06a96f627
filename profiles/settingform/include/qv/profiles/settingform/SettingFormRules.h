#pragma once

// The decisions of a profile's settings form that need no widget: the name shown, which errors the
// form shows, the cloud services that can take the AI results, the rewrites each AI answer makes, the
// destination pairs, the checks before saving and the receipt file-name reset. The form calls these
// and shows what they decide; each works on the display object it is given, in place.

#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/Profile.h"

#include <QColor>
#include <QVariantList>

#include <functional>
#include <optional>

namespace qv::profiles::settingform {

// The add-profile and edit windows' bits of a name edit.
inline constexpr int NAMEEDIT = 1;
inline constexpr int NAMEAUTO = 2;
inline constexpr int kProfileNameMaxLength = 32;
inline constexpr qsizetype kSaveFolderMaxLength = 180;
inline constexpr char kMailService[] = "Quvindra Mail";
inline constexpr char kFreeeService[] = "freee";

// The name the field shows: at most 32 UTF-16 units, cut before a character it would split.
QString shownProfileName(const QString& name);
// Whether the add window writes a generated name: NAMEAUTO set, NAMEEDIT clear, and the template's
// profile has no application of its own.
bool nameIsGenerated(int nameChanged, qint64 templateApplicationID);
// Whether the form shows the error the state carries: a new code (differing from the previous
// state's) of a setting error (1 to 54) or the missing application (92).
bool formShowsError(qint64 code, qint64 oldCode);

// One entry of the cloud's service list, as far as the form reads it.
struct CloudService {
    std::optional<QString> name;
    QString displayName;
    bool searchablePDFService = false;
    bool canExtractTitle = false;
};

struct ResolvedService {
    QString name;
    CloudService service;
    // Not "none", and takes neither searchable PDF nor title extraction.
    bool lacksAI() const;
};

// The service of a cloud configuration against the service list (an absent configuration resolves
// to the empty name and a blank service). `mailWithAddress`: the mail service counts as "none".
ResolvedService resolveService(const QVCloudConfigObject* config, const QList<CloudService>& services,
                               bool mailWithAddress = false);
// The Auto rule over the Document, business-card and receipt configurations: at least one named
// service, and each named "none" or lacking AI.
bool autoServicesLackAI(const QVDisplayObject& displayObject, const QList<CloudService>& services);

// The configuration of document type `type`, or null.
QSharedPointer<QVDisplayModeDetail> detailOfType(const QVDisplayObject& displayObject, qint64 type);

// The document-type choice: what the choice asks first, before the rules engine is run.
enum class DocTypeStep {
    Unchanged,       // the same type: nothing
    AskReceiptAE,    // an AE scanner's folder profile leaves the receipt type
    AskOfficeToAuto, // Auto while the Document configuration saves an office format
    AskService,      // any change of a service profile
    AskServiceAI,    // a cloud profile with AI on whose services cannot take the AI results
    DispatchCloud,   // a cloud profile: dispatched as it is
    RunRules         // the rules engine fits the profile, then it is dispatched
};
struct DocTypeChoice {
    DocTypeStep step = DocTypeStep::Unchanged;
    qint64 nAutoDocType = 1; // the type the form shows afterwards (cloud steps)
};
// Writes the new type (and the mail service's "none") into `displayObject`; `old` is the copy
// taken before. The caller keeps `old` for a No answer.
DocTypeChoice chooseDocType(QVDisplayObject& displayObject, const QVDisplayObject& old, qint64 newType,
                            qint64 nAutoDocType, bool deviceIsAE, const QList<CloudService>& services);

// The AI switch.
bool currentFileFormatIsPDF(const QVDisplayObject& displayObject, qint64 nAutoDocType);
enum class AIOnStep { AskServiceLacksAI, AskPDF, AskNonPDF };
// Turning AI on: the alert to show (the display object already holds AI on).
AIOnStep aiOnStep(const QVDisplayObject& displayObject, qint64 nAutoDocType,
                  const QList<CloudService>& services);
// The answers. `nMsgAIState` 1 keeps the text-recognition method, 2 chooses one click.
void applyAIOnPDFAnswer(QVDisplayObject& displayObject, bool yes, int nMsgAIState);
void applyAIOnNonPDFAnswer(QVDisplayObject& displayObject, bool yes);
// `paperDefault`/`pdfDefault`: the cloud's default OCR languages of a document type.
void applyAIOffAnswer(QVDisplayObject& displayObject, bool yes,
                      const std::function<qint64(qint64)>& paperDefault,
                      const std::function<qint64(qint64)>& pdfDefault);
// AI off from the cloud-use window: the OCR languages stay.
void setAISettingsOff(QVDisplayObject& displayObject);
// The service-AI alert's OK of a document-type change: AI off.
void applyServiceAIOK(QVDisplayObject& displayObject);

// The destination choice. Items of the pop-up are QVDestinationUI raw values.
enum class DestinationStep { Unchanged, CheckAccountThenAsk, AskService, AskNetworkFolder, Direct };
DestinationStep destinationStep(qint64 current, qint64 chosen);
// The first button of the service or network-folder confirmation (before the cloud or network-folder
// refresh the caller runs): the persisted pair for `chosen`.
void applyDestinationChoice(QVDisplayObject& displayObject, qint64 chosen, bool networkFolderReply);

// The form's help topic for the Destination model's value.
QString formHelpTopic(qint64 destinationValue);
// Whether the edit window's destination menu loses its service and network-folder items before it
// shows: the user's profile changing from a local folder to a local folder, with exactly one folder
// profile of the user in the main list.
bool prunesDestinationMenu(bool editWindow, bool mine, qint64 oldDestination, qint64 newDestination,
                           const QList<QVProfile>& mainProfile, const QString& userID);

// The scan-setting tab.
// The file format the tab's pop-up shows for a folder profile: PDF shows as single PDF without split
// and split PDF with it; other formats and other destinations as they are. Nothing: left unchanged.
std::optional<qint64> shownFileFormat(qint64 destination, qint64 fileFormat, qint64 fileSplit);
// The rotation item of a simplex scan: a duplex rotation shows as its simplex case.
qint64 shownRotation(qint64 buttonDefination, qint64 mukiHosei);
// The title path's width and tool tip: cut to `maxWidth` with the whole text as tool tip when wider,
// else its own width plus 2 and no tool tip.
struct TitlePathFit {
    double width;
    QString toolTip;
};
TitlePathFit fitTitlePath(const QString& text, double fittedWidth, double maxWidth);

// Checks before saving.
// Matches "smb://" in any case.
bool isSmbURL(const QString& path);
// A path the save check refuses for its length: over 180 UTF-16 units, or a component over 255 bytes.
bool pathTooLong(const QString& path);

struct SaveCheck {
    bool ok = true;
    qint64 uiError = 0;     // QVUIErrorCode raw value of the alert, 0 for none
    QVariantList arguments; // of the alert
    int selectTab = -1;     // the scan-setting tab to turn to, -1 for none
    QList<qint64> unselectedDocTypes;
};
struct SaveCheckEnv {
    // The effective user may open the path with the mode (R_OK, W_OK, F_OK).
    std::function<bool(const QString& path, int mode)> access;
    std::function<bool(const QVDisplayObject&)> notRegisterToDazuCheck;
    // Splits and resolves a network folder; its QVUIErrorCode (0 when fine).
    std::function<qint64(const QString& pathForNP, QVDisplayObject&)> setNetworkInfo;
    // The joined short names of document types (the alert's argument).
    std::function<QString(const QList<qint64>& docTypes)> joinedShortNames;
};
// `pathForNP` is the network-folder path field's text.
SaveCheck saveFolderCheck(QVDisplayObject& displayObject, const QString& pathForNP, const SaveCheckEnv& env);
std::pair<bool, QList<qint64>> saveFolderCheckForService(const QVDisplayObject& displayObject,
                                                         qint64 destinationType);
struct ServiceNameCheck {
    bool isSelectedService = true;
    qint64 destinationType = 0;
    QList<qint64> unselectionDocType;
};
ServiceNameCheck serviceNameCheck(const QVDisplayObject& displayObject);
// Whether the save creates the user's root folder for the saved profile.
bool createsUserFolder(const QVDisplayObject& displayObject, qint64 notRegisterToDazu);

// The receipt reset of an AE scanner's warning: "ReceiptDate" (1) and "Vendor" (2) used, every other
// item usable with 0, each list in identifier order. Returns whether the receipt detail was there.
bool resetReceiptItems(QVDisplayObject& displayObject);
// Office output of the Document configuration becomes PDF without split; whether it changed.
bool officeToPDF(QVDisplayObject& displayObject);

// How the profile-icon button draws its icon: the Tamarack scanners (Harrier, Merlin) tint the icon in
// the user colour over a clear background, the others draw it white over the user colour.
struct ProfileIconLook {
    bool tamarack = false;
    QString iconName;
    std::optional<QColor> background; // none: clear
    std::optional<qint64> tintColor;  // the Tamarack tint; none: no image
};
// `storedUserColor`: the stored profile's (edit window); `commonUserColor`: the common settings'.
ProfileIconLook profileIconLook(bool editWindow, qint64 deviceType, const QString& iconName,
                                qint64 storedUserColor, std::optional<qint64> commonUserColor,
                                bool deviceIsAE);

} // namespace qv::profiles::settingform
