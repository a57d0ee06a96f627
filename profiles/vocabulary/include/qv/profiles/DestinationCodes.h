/*
 * Maps the choices about where a scan goes, and which application or template handles it, to fixed
 * codes. Enumerations over qint64 carry the code as the enumerator's value and are described by a
 * QVEnumTraits specialization. Those without a stated type carry a string in a QVStringEnumTraits
 * table, and their numbers are just positions. The tables are constexpr data, so code written
 * against the two trait templates can read them at compile time or at run time. Enumerator and row
 * are tied together by hand: the compiler accepts an enumerator that has no row.
 */
#pragma once

// Destination, application, template and AI-recognition codes.
// Each enumeration lists its cases once, in declaration order, in its descriptor table.

#include "qv/profiles/QVEnumBase.h"

namespace qv::profiles {

// The numbers part from QVDestinationUI at 4: here 4 is the network folder, there 4 is
// Destination_RegisterToDazu and the network folder is 5. A plain cast between the two turns one
// destination into another, so convert case by case.
enum class QVDestination : qint64 {
    Destination_Folder = 0,
    Destination_SharedFolder = 1,
    Destination_Service = 2,
    Destination_QVCloud = 3,
    Destination_NetworkFolder = 4,
};
// An explicit specialization has to be declared before the first use that would instantiate the
// general template for the same type, so keep it directly after its enumeration.
template <> struct QVEnumTraits<QVDestination> {
    static constexpr qint64 identifier = 5;
    // Initializers go by position: the value, a title key, a third slot left null, then an image
    // name. The nullptr has to stay, or the image name would slide into the third slot.
    // Destination_Service and Destination_QVCloud share both strings, so neither string leads back
    // to a single case.
    static constexpr QVEnumCase<QVDestination> cases[] = {
        {QVDestination::Destination_Folder, "IDS_DESTINATION_FOLDER", nullptr, "save_PC"},
        {QVDestination::Destination_SharedFolder, "IDS_DESTINATION_SHAREDFOLDER", nullptr, "save_PC"},
        {QVDestination::Destination_Service, "IDS_DESTINATION_SERVICE", nullptr, "save_QuvindraCloud"},
        {QVDestination::Destination_QVCloud, "IDS_DESTINATION_SERVICE", nullptr, "save_QuvindraCloud"},
        {QVDestination::Destination_NetworkFolder, "IDS_R_DESTINATIONNETWORKFOLDER", nullptr,
         "NetworkFolder_g"},
    };
};

// Has one case more than QVDestination, so converting back needs a decision for
// Destination_RegisterToDazu, which has no counterpart there.
enum class QVDestinationUI : qint64 {
    Destination_Folder = 0,
    Destination_SharedFolder = 1,
    Destination_Service = 2,
    Destination_QVCloud = 3,
    Destination_RegisterToDazu = 4,
    Destination_NetworkFolder = 5,
};
template <> struct QVEnumTraits<QVDestinationUI> {
    static constexpr qint64 identifier = 81;
    // Destination_RegisterToDazu uses the same image as the two folder cases, save_PC, and is told
    // apart from them by its title key.
    static constexpr QVEnumCase<QVDestinationUI> cases[] = {
        {QVDestinationUI::Destination_Folder, "IDS_DESTINATION_FOLDER", nullptr, "save_PC"},
        {QVDestinationUI::Destination_SharedFolder, "IDS_DESTINATION_SHAREDFOLDER", nullptr, "save_PC"},
        {QVDestinationUI::Destination_Service, "IDS_DESTINATION_SERVICE", nullptr, "save_QuvindraCloud"},
        {QVDestinationUI::Destination_QVCloud, "IDS_DESTINATION_SERVICE", nullptr, "save_QuvindraCloud"},
        {QVDestinationUI::Destination_RegisterToDazu, "IDS_DESTINATION_REGISTERTOHOME", nullptr, "save_PC"},
        {QVDestinationUI::Destination_NetworkFolder, "IDS_R_DESTINATIONNETWORKFOLDER", nullptr,
         "NetworkFolder_g"},
    };
};

// The codes have gaps, so a range check is not enough to accept a number: 55 lies between 52 and
// 59 but has no case. A cast from qint64 still compiles and yields a value for it, so look the
// number up in the table.
enum class QVPredefineAppCommand : qint64 {
    Acrobat = 52,
    AcrobatReader = 53,
    PDFConverter = 57,
    PowerPDF = 59,
};
// Defines no identifier, unlike the destination traits. Generic code that reads that member from
// the specialization has to test for it first, or it does not compile for this type.
template <> struct QVEnumTraits<QVPredefineAppCommand> {
    // Each row gives just the value and leaves the other slots at their defaults. The array length
    // comes from the rows, so adding one needs no count changed. A static constexpr member is
    // implicitly inline since C++17, so several source files can include the header without
    // duplicate definitions.
    static constexpr QVEnumCase<QVPredefineAppCommand> cases[] = {
        {QVPredefineAppCommand::Acrobat},
        {QVPredefineAppCommand::AcrobatReader},
        {QVPredefineAppCommand::PDFConverter},
        {QVPredefineAppCommand::PowerPDF},
    };
};

// One product can have several bundle identifiers: by name, two for Acrobat, two for the reader,
// three for Power PDF and one for the converter. Numbers run from 0 in declaration order, so
// inserting a case shifts those after it; the string is the stable code.
enum class QVPredefineAppBundleID {
    BundleID_AcrobatNew,
    BundleID_AcrobatOld,
    BundleID_AcrobatReaderNew,
    BundleID_AcrobatReaderOld,
    BundleID_PowerPDF_Nuance,
    BundleID_PowerPDF_Kofax,
    BundleID_PDFConverter,
    BundleID_PowerPDF_Kofax_MAC
};
template <> struct QVStringEnumTraits<QVPredefineAppBundleID> {
    // Compare whole strings. com.adobe.Acrobat is a prefix of com.adobe.Acrobat.Pro, and
    // com.kofax.powerpdf is a prefix of com.kofax.powerpdf.mac, so a prefix test with the shorter
    // one would also accept the longer.
    static constexpr QVStringEnumCase<QVPredefineAppBundleID> cases[] = {
        {QVPredefineAppBundleID::BundleID_AcrobatNew, "com.adobe.Acrobat.Pro"},
        {QVPredefineAppBundleID::BundleID_AcrobatOld, "com.adobe.Acrobat"},
        {QVPredefineAppBundleID::BundleID_AcrobatReaderNew, "com.adobe.Reader"},
        {QVPredefineAppBundleID::BundleID_AcrobatReaderOld, "com.adobe.acrobat.reader"},
        {QVPredefineAppBundleID::BundleID_PowerPDF_Nuance, "com.nuance.powerpdf"},
        {QVPredefineAppBundleID::BundleID_PowerPDF_Kofax, "com.kofax.powerpdf"},
        {QVPredefineAppBundleID::BundleID_PDFConverter, "com.nuance.nuancepdfconverterformac"},
        {QVPredefineAppBundleID::BundleID_PowerPDF_Kofax_MAC, "com.kofax.powerpdf.mac"},
    };
};

// Lists the same five applications, in the same order, as QVCloudAppCommand and
// QVCloudAppTemplates, but with unrelated numbers: Evernote is 1 here, 301 as a command and 32 as
// a template. Carry a choice across by case, not by cast.
enum class QVCloudAppBundleID { DropBox, Evernote, GoogleDrive, OneDrive, iCloud };
template <> struct QVStringEnumTraits<QVCloudAppBundleID> {
    // The iCloud row holds a plain name where the other four hold reverse-DNS identifiers, so a
    // search for an application by bundle identifier has to treat that row separately.
    static constexpr QVStringEnumCase<QVCloudAppBundleID> cases[] = {
        {QVCloudAppBundleID::DropBox, "com.getdropbox.dropbox"},
        {QVCloudAppBundleID::Evernote, "com.evernote.Evernote"},
        {QVCloudAppBundleID::GoogleDrive, "com.google.GoogleDrive"},
        {QVCloudAppBundleID::OneDrive, "com.microsoft.OneDrive"},
        {QVCloudAppBundleID::iCloud, "iCloud Drive"},
    };
};

enum class QVCloudAppCommand : qint64 {
    DropBox = 300,
    Evernote = 301,
    GoogleDrive = 302,
    OneDrive = 303,
    // Breaks the run: position plus 300 gives the code of the four cases above, but position 4
    // would give 304 here, not 306.
    iCloud = 306,
};
template <> struct QVEnumTraits<QVCloudAppCommand> {
    static constexpr QVEnumCase<QVCloudAppCommand> cases[] = {
        {QVCloudAppCommand::DropBox},  {QVCloudAppCommand::Evernote}, {QVCloudAppCommand::GoogleDrive},
        {QVCloudAppCommand::OneDrive}, {QVCloudAppCommand::iCloud},
    };
};

// Values do not rise with the declaration: walking the table gives 30, 32, 28, 29, 49. Sort
// explicitly where numeric order matters.
enum class QVCloudAppTemplates : qint64 {
    DropBoxTemplate = 30,
    EvernoteTemplate = 32,
    GoogleDriveTemplate = 28,
    OneDriveTemplate = 29,
    iCloudTemplate = 49,
};
template <> struct QVEnumTraits<QVCloudAppTemplates> {
    static constexpr QVEnumCase<QVCloudAppTemplates> cases[] = {
        {QVCloudAppTemplates::DropBoxTemplate},     {QVCloudAppTemplates::EvernoteTemplate},
        {QVCloudAppTemplates::GoogleDriveTemplate}, {QVCloudAppTemplates::OneDriveTemplate},
        {QVCloudAppTemplates::iCloudTemplate},
    };
};

// None of these numbers occurs in QVCloudAppTemplates, so a raw template number matches at most
// one of the two enumerations. Check both lists before adding a case, or that property is lost.
enum class QVTemplates : qint64 {
    PrintSendLauncher = 34,
    OpeninPreview = 35,
    Scan2Acrobat = 37,
    Scan2Nuance = 38,
    ScanToSaveSelect = 41,
    Scan2PhotoAlbum = 12,
    SdkTemplate = 100,
};
template <> struct QVEnumTraits<QVTemplates> {
    static constexpr QVEnumCase<QVTemplates> cases[] = {
        {QVTemplates::PrintSendLauncher}, {QVTemplates::OpeninPreview},    {QVTemplates::Scan2Acrobat},
        {QVTemplates::Scan2Nuance},       {QVTemplates::ScanToSaveSelect}, {QVTemplates::Scan2PhotoAlbum},
        {QVTemplates::SdkTemplate},
    };
};

// Runs from 407 to 412 without gaps and shares no number with QVPredefineAppCommand (52 to 59) or
// QVCloudAppCommand (300 to 306), so a raw command number fits at most one of the three tables.
enum class QVHandOffAppCommand : qint64 {
    Team = 407,
    Slack = 408,
    HandOffApp = 409,
    OneNote = 410,
    Sharepoint = 411,
    Notion = 412,
};
template <> struct QVEnumTraits<QVHandOffAppCommand> {
    static constexpr QVEnumCase<QVHandOffAppCommand> cases[] = {
        {QVHandOffAppCommand::Team},    {QVHandOffAppCommand::Slack},      {QVHandOffAppCommand::HandOffApp},
        {QVHandOffAppCommand::OneNote}, {QVHandOffAppCommand::Sharepoint}, {QVHandOffAppCommand::Notion},
    };
};

// Zero is a case of its own, so a zero-initialized value reads as ApplicationType_None rather than
// as an unlisted number.
enum class QVApplicationType : qint64 {
    ApplicationType_None = 0,
    ApplicationType_Fixed = 1,
    ApplicationType_Extention = 2,
    ApplicationType_3rdExtention = 3,
    ApplicationType_Customize = 4,
    ApplicationType_CloudService = 5,
};
template <> struct QVEnumTraits<QVApplicationType> {
    static constexpr QVEnumCase<QVApplicationType> cases[] = {
        {QVApplicationType::ApplicationType_None},      {QVApplicationType::ApplicationType_Fixed},
        {QVApplicationType::ApplicationType_Extention}, {QVApplicationType::ApplicationType_3rdExtention},
        {QVApplicationType::ApplicationType_Customize}, {QVApplicationType::ApplicationType_CloudService},
    };
};

// PDF is 1, JPEG is 2 and PDFandJPEG is 3, which equals 1 | 2, so bit tests work for those three.
// ALL is 0 and has no bit set: value & 1 would report no PDF for it, so test for ALL first. A
// scoped enumeration has no built-in bit operators; cast to qint64 for such a test.
enum class QVExtAppSupportFileFormat : qint64 {
    ALL = 0,
    PDF = 1,
    JPEG = 2,
    PDFandJPEG = 3,
};
template <> struct QVEnumTraits<QVExtAppSupportFileFormat> {
    static constexpr QVEnumCase<QVExtAppSupportFileFormat> cases[] = {
        {QVExtAppSupportFileFormat::ALL},
        {QVExtAppSupportFileFormat::PDF},
        {QVExtAppSupportFileFormat::JPEG},
        {QVExtAppSupportFileFormat::PDFandJPEG},
    };
};

// Zero is a real choice here, not an off state: a zero-initialized value means
// TransferFileType_MetaInfo.
enum class QVTransferFileType : qint64 {
    TransferFileType_MetaInfo = 0,
    TransferFileType_OnlyImage = 1,
};
template <> struct QVEnumTraits<QVTransferFileType> {
    static constexpr QVEnumCase<QVTransferFileType> cases[] = {
        {QVTransferFileType::TransferFileType_MetaInfo},
        {QVTransferFileType::TransferFileType_OnlyImage},
    };
};

// A negative switch: going by its name, ON (1) means that registration does not take place. Invert
// the value when it is filled from a setting phrased positively.
enum class QVNotRegisterToDazu : qint64 {
    NotRegisterToDazu_OFF = 0,
    NotRegisterToDazu_ON = 1,
};
template <> struct QVEnumTraits<QVNotRegisterToDazu> {
    static constexpr QVEnumCase<QVNotRegisterToDazu> cases[] = {
        {QVNotRegisterToDazu::NotRegisterToDazu_OFF},
        {QVNotRegisterToDazu::NotRegisterToDazu_ON},
    };
};

enum class QVCheckBeforeSend : qint64 {
    CheckBeforeSend_OFF = 0,
    CheckBeforeSend_ON = 1,
};
template <> struct QVEnumTraits<QVCheckBeforeSend> {
    static constexpr QVEnumCase<QVCheckBeforeSend> cases[] = {
        {QVCheckBeforeSend::CheckBeforeSend_OFF},
        {QVCheckBeforeSend::CheckBeforeSend_ON},
    };
};

enum class QVApplicationNameForLog {
    AppName_Non,
    AppName_ActionPickerClassic,
    AppName_ShowQuvindraDazu,
    AppName_ShowFinder,
    AppName_Dropbox,
    AppName_GoogleDrive,
    AppName_OneDrive,
    AppName_Evernote,
    AppName_DirSaveLauncher,
    AppName_iCloud
};
template <> struct QVStringEnumTraits<QVApplicationNameForLog> {
    // The text can differ from the enumerator's name: AppName_GoogleDrive gives "Google Drive"
    // with a space and AppName_iCloud gives "iCloud Drive". Take it from the table instead of
    // building it from the name.
    static constexpr QVStringEnumCase<QVApplicationNameForLog> cases[] = {
        {QVApplicationNameForLog::AppName_Non, "Non"},
        {QVApplicationNameForLog::AppName_ActionPickerClassic, "ActionPickerClassic"},
        {QVApplicationNameForLog::AppName_ShowQuvindraDazu, "ShowQuvindraDazu"},
        {QVApplicationNameForLog::AppName_ShowFinder, "ShowFinder"},
        {QVApplicationNameForLog::AppName_Dropbox, "Dropbox"},
        {QVApplicationNameForLog::AppName_GoogleDrive, "Google Drive"},
        {QVApplicationNameForLog::AppName_OneDrive, "OneDrive"},
        {QVApplicationNameForLog::AppName_Evernote, "Evernote"},
        {QVApplicationNameForLog::AppName_DirSaveLauncher, "DirSaveLauncher"},
        {QVApplicationNameForLog::AppName_iCloud, "iCloud Drive"},
    };
};

// Starts at 1, so a zero-initialized value matches no case. In QVUseAISettings 0 means OFF and 1
// means ON, while 1 here is UseAIAction_switch, so the two must not be cast into each other.
enum class QVUseAIAction : qint64 {
    UseAIAction_switch = 1,
    UseAIAction_selectTemplate = 2,
};
template <> struct QVEnumTraits<QVUseAIAction> {
    static constexpr QVEnumCase<QVUseAIAction> cases[] = {
        {QVUseAIAction::UseAIAction_switch},
        {QVUseAIAction::UseAIAction_selectTemplate},
    };
};

enum class QVUseAISettings : qint64 {
    UseAISettings_OFF = 0,
    UseAISettings_ON = 1,
};
template <> struct QVEnumTraits<QVUseAISettings> {
    static constexpr QVEnumCase<QVUseAISettings> cases[] = {
        {QVUseAISettings::UseAISettings_OFF},
        {QVUseAISettings::UseAISettings_ON},
    };
};

// The value equals the row number, so an index can be cast once its range is checked. -1 or 18
// would also cast without an error but has no entry in the table.
enum class doubleclickItem_Receipt_AE : qint64 {
    Row0 = 0,
    Row1 = 1,
    Row2 = 2,
    Row3 = 3,
    Row4 = 4,
    Row5 = 5,
    Row6 = 6,
    Row7 = 7,
    Row8 = 8,
    Row9 = 9,
    Row10 = 10,
    Row11 = 11,
    Row12 = 12,
    Row13 = 13,
    Row14 = 14,
    Row15 = 15,
    Row16 = 16,
    Row17 = 17,
};
template <> struct QVEnumTraits<doubleclickItem_Receipt_AE> {
    static constexpr QVEnumCase<doubleclickItem_Receipt_AE> cases[] = {
        {doubleclickItem_Receipt_AE::Row0},  {doubleclickItem_Receipt_AE::Row1},
        {doubleclickItem_Receipt_AE::Row2},  {doubleclickItem_Receipt_AE::Row3},
        {doubleclickItem_Receipt_AE::Row4},  {doubleclickItem_Receipt_AE::Row5},
        {doubleclickItem_Receipt_AE::Row6},  {doubleclickItem_Receipt_AE::Row7},
        {doubleclickItem_Receipt_AE::Row8},  {doubleclickItem_Receipt_AE::Row9},
        {doubleclickItem_Receipt_AE::Row10}, {doubleclickItem_Receipt_AE::Row11},
        {doubleclickItem_Receipt_AE::Row12}, {doubleclickItem_Receipt_AE::Row13},
        {doubleclickItem_Receipt_AE::Row14}, {doubleclickItem_Receipt_AE::Row15},
        {doubleclickItem_Receipt_AE::Row16}, {doubleclickItem_Receipt_AE::Row17},
    };
};

// Ends at row 13, four rows short of doubleclickItem_Receipt_AE. An index such as 15 is a case
// there and not here, so check it against the table of the type in use.
enum class doubleclickItem_Receipt_NOTAE : qint64 {
    Row0 = 0,
    Row1 = 1,
    Row2 = 2,
    Row3 = 3,
    Row4 = 4,
    Row5 = 5,
    Row6 = 6,
    Row7 = 7,
    Row8 = 8,
    Row9 = 9,
    Row10 = 10,
    Row11 = 11,
    Row12 = 12,
    Row13 = 13,
};
template <> struct QVEnumTraits<doubleclickItem_Receipt_NOTAE> {
    static constexpr QVEnumCase<doubleclickItem_Receipt_NOTAE> cases[] = {
        {doubleclickItem_Receipt_NOTAE::Row0},  {doubleclickItem_Receipt_NOTAE::Row1},
        {doubleclickItem_Receipt_NOTAE::Row2},  {doubleclickItem_Receipt_NOTAE::Row3},
        {doubleclickItem_Receipt_NOTAE::Row4},  {doubleclickItem_Receipt_NOTAE::Row5},
        {doubleclickItem_Receipt_NOTAE::Row6},  {doubleclickItem_Receipt_NOTAE::Row7},
        {doubleclickItem_Receipt_NOTAE::Row8},  {doubleclickItem_Receipt_NOTAE::Row9},
        {doubleclickItem_Receipt_NOTAE::Row10}, {doubleclickItem_Receipt_NOTAE::Row11},
        {doubleclickItem_Receipt_NOTAE::Row12}, {doubleclickItem_Receipt_NOTAE::Row13},
    };
};

// Starts at 1, which leaves 0 free to be recognized as no action chosen.
enum class cardactionType : qint64 {
    mail = 1,
    webside = 2,
    address = 3,
    favorite = 4,
    sync = 5,
};
template <> struct QVEnumTraits<cardactionType> {
    static constexpr QVEnumCase<cardactionType> cases[] = {
        {cardactionType::mail},     {cardactionType::webside}, {cardactionType::address},
        {cardactionType::favorite}, {cardactionType::sync},
    };
};

} // namespace qv::profiles
