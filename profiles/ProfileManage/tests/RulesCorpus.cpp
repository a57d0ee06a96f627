/*
 * Draws random profiles from the caller's generator, within limits that depend on the scanner
 * model, the destination and the document type. showableProfile draws the profile's own fields
 * first and then one configuration for each document type, passing the destination down because
 * the configuration depends on it. Several draws read fields set just before them, so the order of
 * the assignments matters. All draws share one generator: adding, dropping or moving one changes
 * the later values that a given seed produces.
 */
#include "RulesCorpus.h"

#include "qv/keychain/SuiteSecret.h"

namespace qv::profiles::testing {

namespace {

// The list must not be empty, since its size is the divisor. Repeating a value makes it more
// likely.
qint64 pick(std::mt19937& r, std::initializer_list<qint64> values) {
    return *(values.begin() + r() % values.size());
}
// Both ends are included: for -5 to 5 the divisor is 11, so the remainders 0 to 10 become -5 to 5.
qint64 inRange(std::mt19937& r, qint64 lo, qint64 hi) {
    return lo + qint64(r() % quint32(hi - lo + 1));
}
qint64 flag(std::mt19937& r) {
    return qint64(r() % 2);
}
// Gives 1 to maxLength characters, never an empty text.
QString text(std::mt19937& r, int maxLength) {
    static const QString letters = QStringLiteral("abcdefghij KLMNOP-_äé日本");
    QString out;
    const int n = 1 + int(r() % quint32(maxLength));
    for (int i = 0; i < n; ++i)
        out += letters[int(r() % quint32(letters.size()))];
    return out;
}
// Half the results are empty. The others dereference the sealing result at once, so sealing must
// succeed, which needs a usable keyring such as the one RulesTest::SetUp installs.
QString sealedOrEmpty(std::mt19937& r) {
    if (flag(r)) return {};
    return QString::fromStdString(*qv::keychain::sealSuiteSecret(text(r, 12).toStdString()));
}

// Walks the record's own field list, so a field added there is drawn as well. Three of the six
// slots are 0, which leaves about half the fields at 0; two fields may draw the same position.
template <class R> void positions(std::mt19937& r, R& record) {
    for (const auto& f : R::fields())
        record.setValue(pick(r, {0, 0, 0, 1, 2, 3}), QString::fromLatin1(f.name));
}

QVConfig config(std::mt19937& r, qint64 docType, qint64 destination) {
    QVConfig c;
    c.DocType = docType;
    c.QTbl = inRange(r, 1, 5);
    c.DocumentMode = flag(r);
    c.FileFormat = pick(r, {1, 2, 7, 8, 9});
    c.ColorMode = c.FileFormat == 2 ? pick(r, {1, 2, 4}) : inRange(r, 1, 4); // no black-and-white JPEG
    c.Resolutions = inRange(r, 1, 5);
    c.SkipBlankPage = flag(r);
    c.MukiHosei = inRange(r, 0, 7);
    c.ReduceBleedThrough = flag(r);
    c.BWBrightnessSetting = flag(r);
    c.FileSplit = flag(r);
    c.SplitPageNumber = inRange(r, 1, 999);
    c.MMR2 = inRange(r, -5, 5);
    // Photos leave out 0 because the validity check replaces it with 1, and the profile would not
    // come back unchanged.
    c.FileNamingMethod = docType == 4 ? pick(r, {1, 2}) : inRange(r, 0, 2);
    // Must be drawn before TypFNUseTime, which reads it. With naming method 0, a document whose
    // date flag is 1 draws its time flag, while a card gets 0 whatever its date flag.
    c.TypFNUseDate = flag(r);
    c.TypFNDateFormat = inRange(r, 0, 8);
    // Automatic names without the scan date take no time.
    c.TypFNUseTime = c.FileNamingMethod == 0 && !(docType == 1 && c.TypFNUseDate == 1) ? 0 : flag(r);
    // Stays below the 64 characters at which the check cuts custom names.
    c.FileNameHead = text(r, 60);
    // The check turns a 1 on a photo back to 0, so photos never draw one.
    c.PDFSearchable = docType == 4 ? 0 : flag(r);
    c.ButtonDefination = pick(r, {1, 2});
    // Automatic names and searchable PDFs need text recognition.
    c.PaperLagOcr = c.FileNamingMethod == 0 || c.PDFSearchable == 1 ? pick(r, {99, 10, 12, 1})
                                                                    : pick(r, {99, 10, 12, 1, 9999});
    // At destination 0 both languages must agree, so the value is copied rather than drawn again.
    c.PDFLagOcr = destination == 0 ? c.PaperLagOcr : pick(r, {5, 7, 0});
    c.KatamukiHosei = flag(r);
    c.QCloudConfig.ExternalService = text(r, 8);
    c.QCloudConfig.FolderID = text(r, 8);
    c.QCloudConfig.Subject = text(r, 8);
    c.QCloudConfig.BusinessMode = flag(r);
    c.QCloudConfig.BusinessFolder = inRange(r, 0, 3);
    c.FileIndexDigits = inRange(r, 0, 6);
    c.UseFileIndexDigits = flag(r);
    c.AutoHosei = flag(r);
    c.RedEyeHosei = flag(r);
    c.FadingHosei = flag(r);
    c.SavePassword2 = inRange(r, 0, 2);
    c.Password2 = sealedOrEmpty(r);
    c.WordSettings.WordFileSplit = flag(r);
    c.WordSettings.WordSplitPageNumber = inRange(r, 1, 999);
    c.WordSettings.WordLagOcr = pick(r, {10, 12});
    c.WordSettings.WordKeepTextColor = flag(r);
    c.WordSettings.WordImageQuality = inRange(r, 0, 2);
    c.ExcelSettings.ExcelTableSetting = flag(r);
    c.PowerPointSettings.PPTKeepImages = flag(r);
    c.PowerPointSettings.PPTSplitPageNumber = inRange(r, 1, 999);
    c.TextOCRMethod = inRange(r, 1, 3);
    c.DocModeValue = inRange(r, 1, 4);
    // The custom format is derived from the positions, so they have to be drawn first. The other
    // document types keep the defaults for both.
    if (docType == 2) {
        positions(r, c.TypFNUseItem.BusinessCard);
        c.TypFNCustomFormat = defaultName(c.TypFNUseItem.BusinessCard);
    } else if (docType == 3) {
        positions(r, c.TypFNUseItem.Receipt);
        c.TypFNCustomFormat = defaultName(c.TypFNUseItem.Receipt);
    }
    return c;
}

} // namespace

qint64 corpusDevice(std::mt19937& random) {
    return pick(random, {16, 17, 18, 19, 23, 50, 52});
}

QVProfile showableProfile(std::mt19937& r, qint64 device) {
    QVProfile p;
    p.ProfileID = QStringLiteral("P-%1").arg(r());
    // At most 32 characters, the length at which the check cuts the name.
    p.SettingName = text(r, 32);
    p.Explanation = text(r, 200);
    // The number is padded to two digits after a leading 0, so 5 gives "005" and 97 gives "097".
    p.ProfileIcon = QStringLiteral("0%1").arg(pick(r, {1, 2, 5, 12, 30, 97}), 2, 10, QLatin1Char('0'));
    p.UserName = text(r, 10);
    p.TemplateID = inRange(r, 0, 52);
    p.VIAqCloud = flag(r);
    p.Destination = pick(r, {0, 4});
    p.NotRegisterToDazu = flag(r);
    p.SaveFolder =
        p.Destination == 4 ? QStringLiteral("//server/share/scans") : QStringLiteral("/home/user/Scans");
    p.SharedFolder = QStringLiteral("/srv/shared");
    p.ExtensionAppSettings = {{"Key", text(r, 5)}, {"Number", qint64(r() % 100)}};
    p.Labels = {text(r, 6), text(r, 6)};
    p.FirstTimesScanInterval = inRange(r, 1, 10);
    p.SecondTimesScanInterval = inRange(r, 0, 10);
    p.OspreyContinueScanMode = flag(r);
    p.OspreyStartScanSetting = flag(r);
    p.OspreyContinueScanSetting = flag(r);
    // Only models 17 and 19 draw a 2 here; on model 16, for one, the check would replace it with
    // 0.
    p.ContinueScan = device == 17 || device == 19 ? inRange(r, 0, 2) : flag(r);
    p.MixedPaperSizeScanwithMultifeed = device == 50 || device == 23 ? flag(r) : inRange(r, 0, 2);
    p.CSProcessMode = pick(r, {1, 2});
    p.CSPageSizeCode = pick(r, {1, 18, 19, 20});
    p.CSSepaPageSizeCode = pick(r, {1, 2});
    p.DocType = inRange(r, 0, 4);
    // A custom size goes only with page size codes 99 and 1; without one the code is 0 to 9.
    if (flag(r)) {
        QVPageSize size;
        size.Width = 100.5;
        size.Height = 200;
        size.Unit = 1;
        p.CustomPagesize = size;
        p.PageSizeCode = pick(r, {99, 1});
    } else {
        p.PageSizeCode = inRange(r, 0, 9);
    }
    p.DocumentUnite = flag(r);
    p.PaperType = inRange(r, 0, 2);
    p.BookDivideType = inRange(r, 0, 2);
    p.PreCorrection = flag(r);
    p.Multicrop = flag(r);
    p.CheckGlazePaper = flag(r);
    p.HighQualityImage = flag(r);
    p.DarkMode = flag(r);
    p.ContentsCorrectionType = inRange(r, 0, 2);
    p.ContentsCorrectionSetting = flag(r);
    p.ReduceStraightLine = flag(r);
    // Half the profiles have no application. The rest get 305 when NotRegisterToDazu is 1 and 304
    // otherwise, and NonViewer is 1 exactly when the application is 0.
    p.ApplicationID = flag(r) ? 0 : p.NotRegisterToDazu == 1 ? 305 : 304;
    p.NonViewer = p.ApplicationID == 0 ? 1 : 0;
    p.QCloudCommon.AccountName = text(r, 8);
    p.QCloudCommon.AccessToken = text(r, 8);
    p.QCloudConfig.FolderPath = text(r, 8);
    p.QCloudConfig.MailAddress = {text(r, 8)};
    p.ContinueScanForReturnPath = flag(r);
    p.AutoScan = flag(r);
    p.RPP = flag(r);
    p.SNetworkFolderInfo.ServerHost = QStringLiteral("server");
    p.SNetworkFolderInfo.User = sealedOrEmpty(r);
    p.SNetworkFolderInfo.Password = sealedOrEmpty(r);
    p.SNetworkFolderInfo.Domain = sealedOrEmpty(r);
    p.SNetworkFolderInfo.UseDomain = flag(r);
    p.LongPageSizeScan = flag(r);
    p.AutoDataSync = flag(r);
    p.TemporaryScanInfo = {{"Last", text(r, 4)}};
    p.PaperTiltCorrection = flag(r);
    p.FixedPositionUnite = flag(r);
    p.DocumentUnitePosition = inRange(r, 1, 4);
    p.UseAISettings = flag(r);
    for (qint64 t : {1, 2, 3, 4})
        p.Configs.append(config(r, t, p.Destination));
    return p;
}

} // namespace qv::profiles::testing
