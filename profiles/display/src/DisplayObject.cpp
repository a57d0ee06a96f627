/*
 * Holds the field tables of the editable forms and the work the ControlForm template cannot do
 * alone. The template creates, compares, copies, prints and finds controls by walking
 * controlFields(), so a control without a row there stays null and is ignored by all of these.
 * Nested forms, the cloud account, the network folder and the document details are not controls;
 * the two large forms handle them by hand after calling the template's version. Their constructors
 * create the nested objects, and the later calls dereference them unchecked, so these pointers
 * must stay set. The updateCanSave methods turn lists of used keys into locks on the controls.
 */
#include "qv/profiles/DisplayObject.h"

namespace qv::profiles {

using ID = QVControlID;

namespace detail {

// Only the identifier is set; value, text, content and flags keep the defaults of ControlModel
// until the form is filled.
ControlPtr newControl(QVControlID identifier) {
    auto c = ControlPtr::create();
    c->identifier = rawValue(identifier);
    return c;
}

// A null control stays null. For the others the member-wise copy comes first, and then the
// application list, the one content kind treated here, is rebuilt so that an edit to an
// application in the copy does not reach the original.
ControlPtr copyControl(const ControlPtr& control) {
    if (!control) return {};
    ControlPtr out = control->copy();
    if (auto* apps = std::get_if<DisplayAppList>(&out->content)) {
        DisplayAppList copies;
        // A null entry is carried over as null, which keeps the positions of the list.
        for (const auto& app : *apps)
            copies.append(app ? app->copy() : app);
        out->content = copies;
    }
    return out;
}

// With at least one side null, the pointer comparison is true only when both are; past that line
// both can be dereferenced.
bool sameControl(const ControlPtr& a, const ControlPtr& b) {
    if (!a || !b) return a == b;
    return a->isEqual(b.get());
}

QString describeControl(const ControlPtr& control, bool masked) {
    if (!control) return QStringLiteral("nil");
    if (!masked) return control->description();
    // The mask is written to a local value copy, because the control itself is shared with the
    // windows and must keep its real text.
    ControlModel shown = *control;
    // An absent or empty text is left as it is, so a log still shows whether one was set. The mask
    // has eight characters whatever the length of the text.
    if (shown.strValue && !shown.strValue->isEmpty()) shown.strValue = QStringLiteral("********");
    return shown.description();
}

} // namespace detail

// Spells the name once for both the text and the member pointer, so they cannot drift apart:
// QV_CONTROL(T, RPP, ID::kRPP) gives {"RPP", &T::RPP, ID::kRPP}. The text is what control()
// searches and what the keyFor lookups receive, so renaming a member also changes these.
#define QV_CONTROL(T, name, id)                                                                              \
    ControlField<T> {                                                                                        \
#name, &T::name, id                                                                                  \
    }

// The table is built on the first call and shared by every instance. It holds member pointers, not
// controls, so building it needs no form object, and the constructor can use it through
// createControls(). Row order is the order of the text form.
const std::vector<ControlField<QVWordSettingsObject>>& QVWordSettingsObject::controlFields() {
    using T = QVWordSettingsObject;
    static const std::vector<ControlField<T>> f{
        QV_CONTROL(T, WordFileSplit, ID::kWordFileSplit),
        QV_CONTROL(T, WordSplitPageNumber, ID::kWordSplitPageNumber),
        QV_CONTROL(T, WordFileSetting, ID::kWordFileSetting),
        QV_CONTROL(T, WordLagOcr, ID::kWordLagOcr),
        QV_CONTROL(T, WordKeepLines, ID::kWordKeepLines),
        QV_CONTROL(T, WordKeepTextColor, ID::kWordKeepTextColor),
        QV_CONTROL(T, WordHighLightError, ID::kWordHighLightError),
        QV_CONTROL(T, WordKeepImages, ID::kWordKeepImages),
        QV_CONTROL(T, WordImageQuality, ID::kWordImageQuality),
    };
    return f;
}

const std::vector<ControlField<QVExcelSettingsObject>>& QVExcelSettingsObject::controlFields() {
    using T = QVExcelSettingsObject;
    static const std::vector<ControlField<T>> f{
        QV_CONTROL(T, ExcelFileSplit, ID::kExcelFileSplit),
        QV_CONTROL(T, ExcelSplitPageNumber, ID::kExcelSplitPageNumber),
        QV_CONTROL(T, ExcelFileSetting, ID::kExcelFileSetting),
        QV_CONTROL(T, ExcelLagOcr, ID::kExcelLagOcr),
        QV_CONTROL(T, ExcelTableSetting, ID::kExcelTableSetting),
    };
    return f;
}

const std::vector<ControlField<QVPowerPointSettingsObject>>& QVPowerPointSettingsObject::controlFields() {
    using T = QVPowerPointSettingsObject;
    static const std::vector<ControlField<T>> f{
        QV_CONTROL(T, PPTFileSplit, ID::kPPTFileSplit),
        QV_CONTROL(T, PPTSplitPageNumber, ID::kPPTSplitPageNumber),
        QV_CONTROL(T, PPTFileSetting, ID::kPPTFileSetting),
        QV_CONTROL(T, PPTLagOcr, ID::kPPTLagOcr),
        QV_CONTROL(T, PPTKeepLines, ID::kPPTKeepLines),
        QV_CONTROL(T, PPTKeepImages, ID::kPPTKeepImages),
        QV_CONTROL(T, PPTImageQuality, ID::kPPTImageQuality),
    };
    return f;
}

// These rows carry the same identifiers as the fields of the same name in QVDisplayModeDetail, so
// an identifier alone does not tell which form a control belongs to.
const std::vector<ControlField<QVDetailTamarackScan>>& QVDetailTamarackScan::controlFields() {
    using T = QVDetailTamarackScan;
    static const std::vector<ControlField<T>> f{
        QV_CONTROL(T, ColorMode, ID::kColorMode),
        QV_CONTROL(T, FileFormat, ID::kFileFormat),
        QV_CONTROL(T, Resolutions, ID::kResolutions),
        QV_CONTROL(T, ButtonDefination, ID::kButtonDefination),
    };
    return f;
}

// Name and identifier part ways here: ExternalService carries kService, as does Service of
// QVDisplayObject, and Destination carries kServiceDestination rather than kDestination.
// BusinessMode and BusinessFolder share an identifier, yet createControls() makes a separate model
// for each, so setting one leaves the other unchanged.
const std::vector<ControlField<QVCloudConfigObject>>& QVCloudConfigObject::controlFields() {
    using T = QVCloudConfigObject;
    static const std::vector<ControlField<T>> f{
        QV_CONTROL(T, ExternalService, ID::kService),
        QV_CONTROL(T, SyncExternalService, ID::kSyncExternalService),
        QV_CONTROL(T, FolderID, ID::kFolderID),
        QV_CONTROL(T, FolderPath, ID::kFolderPath),
        QV_CONTROL(T, FolderTitle, ID::kFolderTitle),
        QV_CONTROL(T, BusinessMode, ID::kBusinessMode),
        QV_CONTROL(T, TransferFileType, ID::kTransferFileType),
        QV_CONTROL(T, BusinessFolder, ID::kBusinessMode), // the same control as the business mode
        QV_CONTROL(T, Destination, ID::kServiceDestination),
    };
    return f;
}

// A null argument gives false. The tokens are compared too, so an object with a renewed token
// counts as changed. QString treats null and empty as equal, so an unset address matches an empty
// one.
bool QVCloudCommonObject::isEqual(const QVCloudCommonObject* o) const {
    return o && AccountName == o->AccountName && DocTypeDefault == o->DocTypeDefault &&
           ReleaseHold == o->ReleaseHold && ProfileRevision == o->ProfileRevision &&
           IsCloudEnabled == o->IsCloudEnabled && ApiURL == o->ApiURL && AuthURL == o->AuthURL &&
           NotifyURL == o->NotifyURL && AccessToken == o->AccessToken && RefreshToken == o->RefreshToken;
}

// A field added to the class is taken along by copy() without further work, but must be added by
// hand here and in isEqual.
QString QVCloudCommonObject::description() const {
    // The record's text form masks the tokens.
    QVCloudCommon record;
    record.AccountName = AccountName;
    record.DocTypeDefault = DocTypeDefault;
    record.ReleaseHold = ReleaseHold;
    record.ProfileRevision = ProfileRevision;
    record.ApiURL = ApiURL;
    record.AuthURL = AuthURL;
    record.NotifyURL = NotifyURL;
    record.AccessToken = AccessToken;
    record.RefreshToken = RefreshToken;
    record.IsCloudEnabled = IsCloudEnabled;
    return record.description();
}

// Credentials and flags weigh as much as the folder itself, so a change of Password alone makes
// the form differ. A null argument gives false.
bool QVNetworkFolderInfoObject::isEqual(const QVNetworkFolderInfoObject* o) const {
    return o && ServerHost == o->ServerHost && IpAddress == o->IpAddress && FolderPath == o->FolderPath &&
           User == o->User && Password == o->Password && UseDomain == o->UseDomain && Domain == o->Domain &&
           IsRequestAuth == o->IsRequestAuth && NotNeedAuthInfo == o->NotNeedAuthInfo;
}

// Fills a temporary record field by field; the object being edited keeps its credentials in clear.
QString QVNetworkFolderInfoObject::description() const {
    // The record's text form masks the credentials.
    QVNetworkFolderInfo record;
    record.ServerHost = ServerHost;
    record.IpAddress = IpAddress;
    record.FolderPath = FolderPath;
    record.User = User;
    record.Password = Password;
    record.UseDomain = UseDomain;
    record.Domain = Domain;
    record.IsRequestAuth = IsRequestAuth;
    record.NotNeedAuthInfo = NotNeedAuthInfo;
    return record.description();
}

// Rows exist for the 38 controls only; the other 7 of the 45 key names are the four nested forms
// and DoMarkerOCR, MarkerMode and Rename. The order need not match keyNames(): UseFileIndexDigits
// stands before TypFNDateFormatUI here and after it there, and control() searches by name.
const std::vector<ControlField<QVDisplayModeDetail>>& QVDisplayModeDetail::controlFields() {
    using T = QVDisplayModeDetail;
    static const std::vector<ControlField<T>> f{
        QV_CONTROL(T, DocType, ID::kDocType),
        QV_CONTROL(T, EScanMode, ID::kEScanMode),
        QV_CONTROL(T, QTbl, ID::kQTbl),
        QV_CONTROL(T, DocumentMode, ID::kDocumentMode),
        QV_CONTROL(T, ColorMode, ID::kColorMode),
        QV_CONTROL(T, FileFormat, ID::kFileFormat),
        QV_CONTROL(T, Resolutions, ID::kResolutions),
        QV_CONTROL(T, SkipBlankPage, ID::kSkipBlankPage),
        QV_CONTROL(T, MukiHosei, ID::kMukiHosei),
        QV_CONTROL(T, ReduceBleedThrough, ID::kReduceBleedThrough),
        QV_CONTROL(T, BWBrightnessSetting, ID::kBWBrightnessSetting),
        QV_CONTROL(T, FileSplit, ID::kFileSplit),
        QV_CONTROL(T, SplitPageNumber, ID::kSplitPageNumber),
        QV_CONTROL(T, MMR2, ID::kMMR2),
        QV_CONTROL(T, FileNamingMethod, ID::kFileNamingMethod),
        QV_CONTROL(T, TypFNUseItem, ID::kTypFNUseItem),
        QV_CONTROL(T, TypFNCustomFormat, ID::kTypFNCustomFormat),
        QV_CONTROL(T, TypFNUseDate, ID::kTypFNUseDate),
        QV_CONTROL(T, TypFNDateFormat, ID::kTypFNDateFormat),
        QV_CONTROL(T, TypFNUseTime, ID::kTypFNUseTime),
        QV_CONTROL(T, FileNameHead, ID::kFileNameHead),
        QV_CONTROL(T, PDFSearchable, ID::kPDFSearchable),
        QV_CONTROL(T, ButtonDefination, ID::kButtonDefination),
        QV_CONTROL(T, PDFLagOcr, ID::kPDFLagOcr),
        QV_CONTROL(T, PaperLagOcr, ID::kPaperLagOcr),
        QV_CONTROL(T, KatamukiHosei, ID::kKatamukiHosei),
        QV_CONTROL(T, FileIndexDigits, ID::kFileIndexDigits),
        QV_CONTROL(T, UseFileIndexDigits, ID::kUseFileIndexDigits),
        QV_CONTROL(T, TypFNDateFormatUI, ID::kTypFNDateFormatUI),
        QV_CONTROL(T, AutoHosei, ID::kAutoHosei),
        QV_CONTROL(T, RedEyeHosei, ID::kRedEyeHosei),
        QV_CONTROL(T, FadingHosei, ID::kFadingHosei),
        QV_CONTROL(T, SavePassword2, ID::kSavePassword2),
        QV_CONTROL(T, UseFixedPassword, ID::kUseFixedPassword),
        QV_CONTROL(T, PDFPassword, ID::kPDFPassword),
        QV_CONTROL(T, Password2, ID::kPassword2),
        QV_CONTROL(T, TextOCRMethod, ID::kTextOCRMethod),
        QV_CONTROL(T, DocModeValue, ID::kDocMode),
    };
    return f;
}

QVDisplayModeDetail::QVDisplayModeDetail()
    : QCloudConfig(QSharedPointer<QVCloudConfigObject>::create()),
      WordSettings(QSharedPointer<QVWordSettingsObject>::create()),
      ExcelSettings(QSharedPointer<QVExcelSettingsObject>::create()),
      PowerPointSettings(QSharedPointer<QVPowerPointSettingsObject>::create()) {
    // Has to run in this body and not in the base constructor, since the ControlPtr members it
    // assigns are constructed only after the base. The nested forms have already made their own
    // controls by now.
    createControls();
}

bool QVDisplayModeDetail::isEqual(const QVDisplayModeDetail* other) const {
    // The base call is qualified because this method hides it, and it comes first because it
    // rejects a null other; the short-circuit then keeps the reads through other from running.
    return ControlForm::isEqual(other) && QCloudConfig->isEqual(other->QCloudConfig.get()) &&
           WordSettings->isEqual(other->WordSettings.get()) &&
           ExcelSettings->isEqual(other->ExcelSettings.get()) &&
           PowerPointSettings->isEqual(other->PowerPointSettings.get());
}

QSharedPointer<QVDisplayModeDetail> QVDisplayModeDetail::copy() const {
    // The base copy goes through the copy constructor, so at this point the nested forms are still
    // the original's own objects. Each line below swaps one for a copy; a nested form left out
    // would be edited in both details at once.
    auto out = ControlForm::copy();
    out->QCloudConfig = QCloudConfig->copy();
    out->WordSettings = WordSettings->copy();
    out->ExcelSettings = ExcelSettings->copy();
    out->PowerPointSettings = PowerPointSettings->copy();
    return out;
}

QString QVDisplayModeDetail::description() const {
    QString out;
    // Repeats the base loop instead of calling it, because the base version prints every control
    // unmasked.
    for (const auto& f : controlFields()) {
        // The two password fields are recognised by member pointer. A new field with a secret text
        // must be added to this test, or its text would be printed in clear.
        const bool secret =
            f.member == &QVDisplayModeDetail::PDFPassword || f.member == &QVDisplayModeDetail::Password2;
        out += QLatin1String(f.name) + " {" + detail::describeControl(this->*f.member, secret) + "}\n";
    }
    out += "QCloudConfig {" + QCloudConfig->description() + "}\n";
    out += "WordSettings {" + WordSettings->description() + "}\n";
    out += "ExcelSettings {" + ExcelSettings->description() + "}\n";
    out += "PowerPointSettings {" + PowerPointSettings->description() + "}\n";
    return out;
}

// Both flags are overwritten on every call, so the result depends on this list alone: an empty
// list enables all controls, and a control disabled earlier for another reason is enabled again
// unless it is listed. The nested Word, Excel, PowerPoint and cloud forms are not in
// controlFields() and keep their state.
void QVDisplayModeDetail::updateCanSave(const QStringList& arrUsedKeys) {
    for (const auto& f : controlFields()) {
        // The list holds configuration keys, not member names, hence the translation through
        // keyFor before the search.
        const bool free = !arrUsedKeys.contains(QVConfig::keyFor(QLatin1String(f.name)));
        (this->*f.member)->canSave = free;
        (this->*f.member)->isEnable = free;
    }
}

// The 52 controls of a profile; QCloudCommon, QCloudConfig, SNetworkFolderInfo and DocDetails have
// no row and are treated separately in each method below. DocType has the same identifier as the
// DocType of a detail, and AppSettingsFolder, first among the key names, stands after
// NotRegisterToDazu here.
const std::vector<ControlField<QVDisplayObject>>& QVDisplayObject::controlFields() {
    using T = QVDisplayObject;
    static const std::vector<ControlField<T>> f{
        QV_CONTROL(T, ProfileID, ID::kProfileID),
        QV_CONTROL(T, SettingName, ID::kSettingName),
        QV_CONTROL(T, Explanation, ID::kExplanation),
        QV_CONTROL(T, ProfileIcon, ID::kProfileIcon),
        QV_CONTROL(T, VIAqCloud, ID::kVIAqCloud),
        QV_CONTROL(T, Destination, ID::kDestination),
        QV_CONTROL(T, DestinationUI, ID::kDestinationUI),
        QV_CONTROL(T, SaveFolder, ID::kSaveFolder),
        QV_CONTROL(T, SharedFolder, ID::kSharedFolder),
        QV_CONTROL(T, Service, ID::kService),
        QV_CONTROL(T, ExtensionAppSettings, ID::kExtensionAppSettings),
        QV_CONTROL(T, Labels, ID::kLabels),
        QV_CONTROL(T, FirstTimesScanInterval, ID::kFirstTimesScanInterval),
        QV_CONTROL(T, OspreyContinueScanMode, ID::kOspreyContinueScanMode),
        QV_CONTROL(T, SecondTimesScanInterval, ID::kSecondTimesScanInterval),
        QV_CONTROL(T, OspreyStartScanSetting, ID::kOspreyStartScanSetting),
        QV_CONTROL(T, OspreyContinueScanSetting, ID::kOspreyContinueScanSetting),
        QV_CONTROL(T, ContinueScanForFinch, ID::kContinueScanForFinch),
        QV_CONTROL(T, ContinueScan, ID::kContinueScan),
        QV_CONTROL(T, MixedPaperSizeScan, ID::kMixedPaperSizeScan),
        QV_CONTROL(T, MixedPaperSizeScanwithMultifeed, ID::kMixedPaperSizeScanwithMultifeed),
        QV_CONTROL(T, CSProcessMode, ID::kCSProcessMode),
        QV_CONTROL(T, CSPageSizeCode, ID::kCSPageSizeCode),
        QV_CONTROL(T, CSSepaPageSizeCode, ID::kCSSepaPageSizeCode),
        QV_CONTROL(T, DocType, ID::kDocType),
        QV_CONTROL(T, PageSizeCode, ID::kPageSizeCode),
        QV_CONTROL(T, DocumentUnite, ID::kDocumentUnite),
        QV_CONTROL(T, CustomPagesize, ID::kCustomPagesize),
        QV_CONTROL(T, PaperType, ID::kPaperType),
        QV_CONTROL(T, BookDivideType, ID::kBookDivideType),
        QV_CONTROL(T, PreCorrection, ID::kPreCorrection),
        QV_CONTROL(T, Multicrop, ID::kMulticrop),
        QV_CONTROL(T, CheckGlazePaper, ID::kCheckGlazePaper),
        QV_CONTROL(T, HighQualityImage, ID::kHighQualityImage),
        QV_CONTROL(T, DarkMode, ID::kDarkMode),
        QV_CONTROL(T, ContentsCorrectionType, ID::kContentsCorrectionType),
        QV_CONTROL(T, ContentsCorrectionSetting, ID::kContentsCorrectionSetting),
        QV_CONTROL(T, ReduceStraightLine, ID::kReduceStraightLine),
        QV_CONTROL(T, ApplicationID, ID::kApplicationID),
        QV_CONTROL(T, NotRegisterToDazu, ID::kNotRegisterToDazu),
        QV_CONTROL(T, AppSettingsFolder, ID::kAppSettingFolder),
        QV_CONTROL(T, EmailAddressIsEmpty, ID::kEmailAddressIsEmpty),
        QV_CONTROL(T, ContinueScanForReturnPath, ID::kContinueScanForReturnPath),
        QV_CONTROL(T, AutoScan, ID::kAutoScan),
        QV_CONTROL(T, RPP, ID::kRPP),
        QV_CONTROL(T, LongPageSizeScan, ID::kLongPageSizeScan),
        QV_CONTROL(T, AutoDataSync, ID::kAutoDataSync),
        QV_CONTROL(T, TemporaryScanInfo, ID::kTemporaryScanInfo),
        QV_CONTROL(T, PaperTiltCorrection, ID::kPaperTiltCorrection),
        QV_CONTROL(T, FixedPositionUnite, ID::kFixedPositionUnite),
        QV_CONTROL(T, DocumentUnitePosition, ID::kDocumentUnitePosition),
        QV_CONTROL(T, UseAISettings, ID::kUseAISettings),
    };
    return f;
}

#undef QV_CONTROL

// DocDetails starts empty: a new profile form has no document type until details are appended.
QVDisplayObject::QVDisplayObject()
    : QCloudCommon(QSharedPointer<QVCloudCommonObject>::create()),
      QCloudConfig(QSharedPointer<QVCloudConfigObject>::create()),
      SNetworkFolderInfo(QSharedPointer<QVNetworkFolderInfoObject>::create()) {
    createControls();
}

bool QVDisplayObject::isEqual(const QVDisplayObject* other) const {
    // Also turns away a null other, which everything below dereferences.
    if (!ControlForm::isEqual(other)) return false;
    if (!QCloudCommon->isEqual(other->QCloudCommon.get()) ||
        !QCloudConfig->isEqual(other->QCloudConfig.get()) ||
        !SNetworkFolderInfo->isEqual(other->SNetworkFolderInfo.get()))
        return false;
    // Must come before the loop, which indexes both lists by the size of the first. Details are
    // compared by position, so the same details in another order make the forms differ, and the
    // list must hold no null entry.
    if (DocDetails.size() != other->DocDetails.size()) return false;
    for (qsizetype i = 0; i < DocDetails.size(); ++i)
        if (!DocDetails[i]->isEqual(other->DocDetails[i].get())) return false;
    return true;
}

QSharedPointer<QVDisplayObject> QVDisplayObject::copy() const {
    auto out = ControlForm::copy();
    out->QCloudCommon = QCloudCommon->copy();
    out->QCloudConfig = QCloudConfig->copy();
    out->SNetworkFolderInfo = SNetworkFolderInfo->copy();
    // The list copied by the base step still points to the original's details. Clearing it drops
    // only the copy's references, and the loop then appends copies in the same order.
    out->DocDetails.clear();
    for (const auto& d : DocDetails)
        out->DocDetails.append(d->copy());
    return out;
}

QString QVDisplayObject::description() const {
    // The profile's own controls are printed unmasked; masking happens inside the nested
    // descriptions added below.
    QString out = ControlForm::description();
    out += "QCloudCommon {" + QCloudCommon->description() + "}\n";
    out += "QCloudConfig {" + QCloudConfig->description() + "}\n";
    out += "SNetworkFolderInfo {" + SNetworkFolderInfo->description() + "}\n";
    for (const auto& d : DocDetails)
        out += "DocDetails {" + d->description() + "}\n";
    return out;
}

// The two keys behave differently when absent. Without a usable CommonKeys list every profile
// control is enabled; without a ConfigKeys entry for its type a detail is left as it was. With
// details of types 1 and 2 and ConfigKeys holding only "1", the first is updated and the second
// keeps its earlier locks.
void QVDisplayObject::updateCanSave(const QVariantMap& dictUsedKeys) {
    std::optional<QStringList> common;
    const QVariant c = dictUsedKeys.value(QStringLiteral("CommonKeys"));
    // The list may arrive as generic variants or as texts. Any other type, a single text included,
    // counts as no list.
    if (c.typeId() == QMetaType::QVariantList || c.typeId() == QMetaType::QStringList)
        common = c.toStringList();
    const QVariant perTypeValue = dictUsedKeys.value(QStringLiteral("ConfigKeys"));
    if (perTypeValue.typeId() == QMetaType::QVariantMap) {
        const QVariantMap perType = perTypeValue.toMap();
        for (const auto& d : DocDetails) {
            // The map is keyed by text, so type 1 is looked up as "1". The match is exact: type 0
            // looks for "0" and does not fall back to the entry of type 1.
            auto it = perType.constFind(QString::number(d->DocType->value));
            // A value that cannot be converted gives an empty list, which enables all controls of
            // that detail.
            if (it != perType.cend()) d->updateCanSave(it.value().toStringList());
        }
    }
    // Runs with or without a common list, so calling again with a shorter list releases the locks
    // of the call before.
    for (const auto& f : controlFields()) {
        const bool free = !common || !common->contains(QVProfile::keyFor(QLatin1String(f.name)));
        (this->*f.member)->canSave = free;
        (this->*f.member)->isEnable = free;
    }
}

// The position in this list is the number of the KeyName case, because keyName() casts the index:
// "DocumentMode" is at 3, as is its case. DoMarkerOCR, MarkerMode and Rename hold places 26 to 28
// though no field answers to them; dropping them would shift QCloudConfig from 29 and all names
// after it. Change the enum and the list together.
const QStringList& QVDisplayModeDetail::keyNames() {
    static const QStringList names{
        "DocType",
        "EScanMode",
        "QTbl",
        "DocumentMode",
        "ColorMode",
        "FileFormat",
        "Resolutions",
        "SkipBlankPage",
        "MukiHosei",
        "ReduceBleedThrough",
        "BWBrightnessSetting",
        "FileSplit",
        "SplitPageNumber",
        "MMR2",
        "FileNamingMethod",
        "TypFNUseItem",
        "TypFNCustomFormat",
        "TypFNUseDate",
        "TypFNDateFormat",
        "TypFNUseTime",
        "FileNameHead",
        "PDFSearchable",
        "ButtonDefination",
        "PDFLagOcr",
        "PaperLagOcr",
        "KatamukiHosei",
        "DoMarkerOCR",
        "MarkerMode",
        "Rename",
        "QCloudConfig",
        "FileIndexDigits",
        "TypFNDateFormatUI",
        "UseFileIndexDigits",
        "AutoHosei",
        "RedEyeHosei",
        "FadingHosei",
        "SavePassword2",
        "UseFixedPassword",
        "PDFPassword",
        "Password2",
        "WordSettings",
        "ExcelSettings",
        "PowerPointSettings",
        "TextOCRMethod",
        "DocModeValue",
    };
    return names;
}

FormField QVDisplayModeDetail::value(const QString& key) const {
    // Controls are tried first, and a null result moves on to the nested forms. The pointer
    // returned is the form's own, so a change made through it changes the form.
    if (ControlPtr c = control(key)) return c;
    if (key == QLatin1String("QCloudConfig")) return QCloudConfig;
    if (key == QLatin1String("WordSettings")) return WordSettings;
    if (key == QLatin1String("ExcelSettings")) return ExcelSettings;
    if (key == QLatin1String("PowerPointSettings")) return PowerPointSettings;
    // Reached for unknown names, for the three key names without a field, and for a name in
    // another letter case.
    return std::monostate{};
}

const QStringList& QVDisplayObject::keyNames() {
    static const QStringList names = [] {
        // AppSettingsFolder takes case 0, so ProfileID is 1 and each later name sits one place
        // after its index in rest; QCloudCommon, for instance, is 41. The order has to follow the
        // enum, since keyName() and rawValue() convert by position.
        QStringList out{QStringLiteral("AppSettingsFolder")};
        const char* const rest[] = {"ProfileID",
                                    "SettingName",
                                    "Explanation",
                                    "ProfileIcon",
                                    "VIAqCloud",
                                    "Destination",
                                    "DestinationUI",
                                    "SaveFolder",
                                    "SharedFolder",
                                    "Service",
                                    "ExtensionAppSettings",
                                    "Labels",
                                    "FirstTimesScanInterval",
                                    "OspreyContinueScanMode",
                                    "SecondTimesScanInterval",
                                    "OspreyStartScanSetting",
                                    "OspreyContinueScanSetting",
                                    "ContinueScanForFinch",
                                    "ContinueScan",
                                    "MixedPaperSizeScan",
                                    "MixedPaperSizeScanwithMultifeed",
                                    "CSProcessMode",
                                    "CSPageSizeCode",
                                    "CSSepaPageSizeCode",
                                    "DocType",
                                    "PageSizeCode",
                                    "DocumentUnite",
                                    "CustomPagesize",
                                    "PaperType",
                                    "BookDivideType",
                                    "PreCorrection",
                                    "Multicrop",
                                    "CheckGlazePaper",
                                    "HighQualityImage",
                                    "DarkMode",
                                    "ContentsCorrectionType",
                                    "ContentsCorrectionSetting",
                                    "ReduceStraightLine",
                                    "ApplicationID",
                                    "NotRegisterToDazu",
                                    "QCloudCommon",
                                    "QCloudConfig",
                                    "DocDetails",
                                    "EmailAddressIsEmpty",
                                    "ContinueScanForReturnPath",
                                    "AutoScan",
                                    "RPP",
                                    "SNetworkFolderInfo",
                                    "LongPageSizeScan",
                                    "AutoDataSync",
                                    "TemporaryScanInfo",
                                    "PaperTiltCorrection",
                                    "FixedPositionUnite",
                                    "DocumentUnitePosition",
                                    "UseAISettings"};
        for (const char* name : rest)
            out.append(QLatin1String(name));
        return out;
    }();
    return names;
}

FormField QVDisplayObject::value(const QString& key) const {
    if (ControlPtr c = control(key)) return c;
    if (key == QLatin1String("QCloudCommon")) return QCloudCommon;
    if (key == QLatin1String("QCloudConfig")) return QCloudConfig;
    if (key == QLatin1String("SNetworkFolderInfo")) return SNetworkFolderInfo;
    // The list is returned by value with shared details: editing a detail reaches the form, while
    // adding or removing entries in the returned list does not.
    if (key == QLatin1String("DocDetails")) return DocDetails;
    return std::monostate{};
}

} // namespace qv::profiles
