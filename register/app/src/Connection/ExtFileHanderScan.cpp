// The layouts of a scan's hand-over: the SDK and plain receivers', the accounting-service
// program's and the office helpers', and the accounting-service program's file-naming request.

#include "ExtFileHander.h"

#include "AppEventLinks.h"
#include "ContactFileHandler.h"
#include "DBController.h"
#include "FileAttributes.h"
#include "FileNames.h"
#include "MRCCommon.h"
#include "ProcessController.h"
#include "SettingsLookups.h"
#include "TaskInfoScan.h"
#include "TaskVocabulary.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/defaults/Defaults.h"
#include "qv/plist/QtPlist.h"
#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <unistd.h>

namespace qv::reg {

namespace {

// The files of one scan record, in page order, and its raw page images.
struct RecordFiles {
    // Holds just the pages that have a path, so its size can be smaller than the number of pages
    // scanned.
    QStringList files;
    int64_t rawImages = 0;
};

// None when a listed file is missing from disk (logged).
std::optional<RecordFiles> collectFiles(const ActionInfo_SCAN& record, bool sdkPaths) {
    RecordFiles out;
    for (const auto& page : record._scanData.value_or(ScanDataList())) {
        if (!page) continue;
        // Raw images are counted before the path is looked at, so a page without a file still adds
        // to the sheets. Two pages with 2 raw images each, of which the first alone has a path,
        // give one file and 4 raw images.
        out.rawImages += int64_t(page->rawDataArray.size());
        const QString path = sdkPaths ? page->imgSDKPath : page->imgPath;
        if (path.isEmpty()) continue;
        // One missing file ends the whole collection, and the layouts built on it then return none
        // instead of a shortened list.
        if (!QFileInfo::exists(path)) {
            QVLOG_ERROR("%s: the scanned file is missing", qUtf8Printable(path));
            return std::nullopt;
        }
        out.files << path;
    }
    return out;
}

// Raw images come as sides for the image formats: a lone side is still a whole sheet.
int64_t sheetsOfSides(int64_t rawImages) {
    // 5 sides make (5 + 1) / 2 = 3 sheets, 4 sides make 2, and 0 stays 0.
    return (rawImages + 1) / 2;
}

// QVariant has constructors for int and qlonglong but none for long, which int64_t is on some
// platforms; the qint64 casts keep the calls unambiguous. The Password key is written even when
// the password is empty.
QVariantMap fileEntry(const QString& path, int64_t sheets, int64_t pages, const QString& password) {
    return {{"FilePaperCount", qint64(sheets)},
            {"FilePageCount", qint64(pages)},
            {"FilePath", path},
            {"Password", password}};
}

// The file dictionaries and counts of one record by its scan format: a PDF is one file with its
// pages and password; separate images of formats 2 and 3 are one entry each; everything else is
// one entry for the first file.
struct RecordLayout {
    // These totals belong to the record, not to one entry. Pages stay at 1 unless the images are
    // listed separately or the file is a PDF.
    QVariantList fileEntries;
    int64_t sheets = 0;
    int64_t pages = 1;
};

RecordLayout layoutOf(const ActionInfo_SCAN& record, const RecordFiles& files) {
    RecordLayout out;
    const QString first = files.files.value(0);
    const int64_t format = record._scanFormat;
    if (format == 2 || format == 3) {
        out.sheets = sheetsOfSides(files.rawImages);
        // Format 3 is split even for a lone file, format 2 from two files on. Each split file
        // counts as 1 sheet and 1 page, while the record's sheets come from its raw images. Four
        // files from 4 raw images give four entries of 1 sheet, a total of 2 sheets and a total of
        // 4 pages.
        if (format == 3 || files.files.size() >= 2) {
            for (const QString& f : files.files)
                out.fileEntries << fileEntry(f, 1, 1, QString());
            out.pages = files.files.size();
        } else if (!first.isEmpty()) {
            // The one file of format 2 stands for the whole record, so it carries the full sheet
            // count.
            out.fileEntries << fileEntry(first, out.sheets, 1, QString());
        }
    } else if (format == 4 || isOfficeFormat(format)) {
        // Format 4 halves its raw images like the image formats; an office format takes the raw
        // count as its sheets. 6 raw images are 3 sheets in the first case and 6 in the second.
        out.sheets = format == 4 ? sheetsOfSides(files.rawImages) : files.rawImages;
        if (!first.isEmpty()) out.fileEntries << fileEntry(first, out.sheets, 1, QString());
    } else {
        out.sheets = files.rawImages;
        // The pages are asked of the file itself and not derived from the raw images, so sheets
        // and pages may differ freely. Without a file the count is 0 and no entry is made.
        out.pages = first.isEmpty() ? 0 : getPDFPageCount(first);
        // The password as the profile keeps it: sealed, never deciphered here.
        const QString password = getPswInfo(record._profileSetting.value_or(QString()), record._contentID,
                                            record._contentType, false);
        if (!first.isEmpty()) out.fileEntries << fileEntry(first, out.sheets, out.pages, password);
    }
    return out;
}

std::optional<QVariantMap> plistMapAt(const QString& path) {
    const QVariant v = qv::plist::readPlist(path);
    // The type test also turns away a plist whose root is an array or a string, so callers can
    // look up keys without a further check.
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    return v.toMap();
}

// "Application" of the first record's profile settings file; "" when unavailable.
QString applicationOf(const std::vector<ActionInfoScanPtr>& scanInfos) {
    // The first record speaks for the whole list; a null one gives an empty name even when later
    // records have settings.
    if (scanInfos.empty() || !scanInfos.front() || !scanInfos.front()->_profileSetting) return {};
    const auto settings = plistMapAt(*scanInfos.front()->_profileSetting);
    if (!settings) return {};
    const QVariant app = settings->value(QStringLiteral("Application"));
    return app.typeId() == QMetaType::QString ? app.toString() : QString();
}

// A title that is not set leaves its key out, so the receiver can tell it from an empty title.
void insertTitles(QVariantMap& content, const ActionInfo_SCAN& record, bool alternatives) {
    if (record._title) content.insert(QStringLiteral("Title"), *record._title);
    if (!alternatives) return;
    if (record._title1) content.insert(QStringLiteral("Title1"), *record._title1);
    if (record._title2) content.insert(QStringLiteral("Title2"), *record._title2);
    if (record._title3) content.insert(QStringLiteral("Title3"), *record._title3);
}

QDateTime scanDateOf(const QString& contentID) {
    // A content without a stored date gets the present moment, so the callers can write ScanDate
    // without a test.
    return DBController::getScanDateByContentID(contentID).value_or(QDateTime::currentDateTime());
}

std::optional<QString> bundleIdAt(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return std::nullopt;
    const auto app = ProcessController::applicationAt(*path);
    // An application without a bundle identifier counts as none, so comparing the result with a
    // known identifier simply fails.
    if (!app || app->bundleId.isEmpty()) return std::nullopt;
    return app->bundleId;
}

// Lets nested lookups be chained: a missing level becomes an empty map, whose value() is invalid,
// which becomes an empty map again. The strict type test keeps other types from being converted.
QVariantMap mapAt(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

// A recognised receipt or card field: text under its item number.
std::optional<QString> fieldAt(const QVariantMap& fields, int item) {
    // The keys are decimal text, so item 18 is looked up as "18". A value of another type counts
    // as not recognised.
    const QVariant v = fields.value(QString::number(item));
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

// A date from recognised year, month and day items; none when one is absent or no such day exists.
std::optional<QDateTime> dateOfFields(const QVariantMap& fields, int yearItem, int monthItem, int dayItem) {
    const auto year = fieldAt(fields, yearItem), month = fieldAt(fields, monthItem),
               day = fieldAt(fields, dayItem);
    if (!year || !month || !day) return std::nullopt;
    // Month and day are padded to two digits but the year is taken as it stands. "2024", "3" and
    // "7" become "20240307". A month that is no number becomes 00 and a year of two digits leaves
    // the text too short; both fail the parse and give none.
    const QString text = *year + QStringLiteral("%1%2")
                                     .arg(month->toInt(), 2, 10, QLatin1Char('0'))
                                     .arg(day->toInt(), 2, 10, QLatin1Char('0'));
    const QDate date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    if (!date.isValid()) return std::nullopt;
    return QDateTime(date, QTime(0, 0));
}

// A failed removal is logged and left.
void removeQuietly(const QString& path) {
    // The exception is kept inside, so that a loop over several files goes on with the next one.
    try {
        FileUtility::deleteItem(path);
    } catch (const std::exception& e) {
        QVLOG_WARN("%s stays: %s", qUtf8Printable(path), e.what());
    }
}

// The count is taken from the list itself, so the two keys cannot disagree. The map comes in by
// value, which lets callers pass {} when they have no keys of their own.
QVariantMap withContents(QVariantMap contents, const QVariantList& contentsData) {
    contents.insert(QStringLiteral("ContentsData"), contentsData);
    contents.insert(QStringLiteral("ContentsCount"), qint64(contentsData.size()));
    return contents;
}

} // namespace

std::optional<QVariantMap>
ExtFileHander::createSDKResultDicInfo(QVariantMap results, const std::vector<ActionInfoScanPtr>& scanInfos,
                                      const QString& saveFolder, const CardDataOption& cardDataOption,
                                      ExtType extType) {
    // This flag picks the path that is handed over, imgSDKPath instead of imgPath, and below also
    // where the cards are read from.
    const bool sdk = extType == ExtType::SDKAppExt;
    const ActionInfo_SCAN* first = scanInfos.empty() ? nullptr : scanInfos.front().get();
    const bool registered = first && first->_notRegisterToDazu == 0;
    // Dates are added for registered scans sent to one particular launcher. The application is
    // looked up after the registered test, so an unregistered scan skips it.
    const bool dates =
        registered && bundleIdAt(first->_extAppPath) == QLatin1String(qv::kFolderLauncherBundleId);
    // The four lists run in parallel: index i of each describes the same file. Anything added to
    // one has to be added to the others.
    QVariantList contentsData, files, docTypes, paperCounts, pageCounts;
    QStringList contentIDs;
    for (const auto& recordPtr : scanInfos) {
        if (!recordPtr) continue;
        const ActionInfo_SCAN& record = *recordPtr;
        const auto collected = collectFiles(record, sdk);
        // Results are held by value, so giving up here leaves the caller's dictionary as it was.
        if (!collected) return std::nullopt;
        // Kept in first-seen order without repeats, for the case below in which cards are read
        // from the store.
        if (!contentIDs.contains(record._contentID)) contentIDs << record._contentID;
        const RecordLayout layout = layoutOf(record, *collected);
        // The flat lists are filled from the same entries that go into CONTENTS, so both views
        // agree. A PDF of 5 pages from 3 raw images adds one item to each list, with 3 sheets and
        // 5 pages.
        for (const QVariant& e : layout.fileEntries) {
            const QVariantMap entry = e.toMap();
            files << entry.value(QStringLiteral("FilePath"));
            docTypes << qint64(record._contentType);
            paperCounts << entry.value(QStringLiteral("FilePaperCount"));
            pageCounts << entry.value(QStringLiteral("FilePageCount"));
        }
        // FileCount is the number of files collected and may exceed the entries. Three files of
        // format 4 give a FileCount of 3 but one entry, for the first file.
        QVariantMap content{{"FileCount", qint64(collected->files.size())},
                            {"DocType", qint64(record._contentType)},
                            {"FileDataArray", layout.fileEntries},
                            {"TotalPaperCount", qint64(layout.sheets)},
                            {"TotalPageCount", qint64(layout.pages)}};
        insertTitles(content, record, true);
        if (dates) {
            if (record._photoDate) content.insert(QStringLiteral("PhotoDate"), *record._photoDate);
            content.insert(QStringLiteral("ScanDate"), scanDateOf(record._contentID));
        }
        contentsData << content;
    }

    QVariantMap contents;
    QStringList cardFiles;
    const bool vcard = cardDataOption.CardDataFileFormat == 2, xml = cardDataOption.CardDataFileFormat == 1;
    // Both the switch and a known format are needed; with another format no file is made and the
    // scan is handed over without card data.
    if (cardDataOption.CardDataPassApp == 1 && (vcard || xml)) {
        // An SDK application's cards come from the scan records even when the scan is registered.
        // For other receivers the first record decides between the records and the store.
        const bool fromRecords = sdk || (first && first->_notRegisterToDazu == 1);
        // Every option value except 1 means one XML file for all cards. It has no effect on vCard
        // files.
        const bool combine = cardDataOption.CardDataFileOption != 1;
        std::optional<QStringList> made;
        if (fromRecords)
            made = vcard ? ContactFileHandler::createvCardFiles(scanInfos, saveFolder)
                         : ContactFileHandler::createXMLFiles(scanInfos, combine, saveFolder);
        else
            made = vcard ? ContactFileHandler::createvCardFiles(contentIDs, saveFolder)
                         : ContactFileHandler::createXMLFiles(contentIDs, combine, saveFolder);
        // A failed card file cancels the hand-over. The folder belongs to the caller, and nothing
        // in it is removed here.
        if (!made) return std::nullopt;
        cardFiles = *made;
        contents.insert(QStringLiteral("CardDataArray"), cardFiles);
    }
    // CARDFILES is left out only when the file format is -1 and the image format is 0 together.
    // Otherwise it is written, as an empty list when no card file was made.
    if (cardDataOption.CardDataFileFormat != -1 || cardDataOption.CardImageFileFormat != 0)
        results.insert(QStringLiteral("CARDFILES"), cardFiles);
    results.insert(QStringLiteral("FILES"), files);
    results.insert(QStringLiteral("DOCTYPE"), docTypes);
    results.insert(QStringLiteral("FILEPAPERCOUNT"), paperCounts);
    results.insert(QStringLiteral("FILEPAGECOUNT"), pageCounts);
    // Taken from the first record for the whole scan; without one the scan counts as registered.
    results.insert(QStringLiteral("NOTREGISTERTOHOME"), qint64(first ? first->_notRegisterToDazu : 0));
    results.insert(QStringLiteral("CONTENTS"), withContents(contents, contentsData));
    results.insert(QStringLiteral("Application"), applicationOf(scanInfos));
    return results;
}

std::optional<QString> ExtFileHander::writeExtResultFile_SDK(const QString& saveFolder,
                                                             const QVariantMap& resultInfo) {
    const QFileInfo folder(saveFolder);
    // Unlike writeExtResultFile, this never makes the folder, since it is the receiver's own and
    // not a hand-over folder.
    if (saveFolder.isEmpty() || !folder.isDir() || !folder.isWritable()) {
        QVLOG_ERROR("%s is no writable folder; no result file is written", qUtf8Printable(saveFolder));
        return std::nullopt;
    }
    const QString candidate = saveFolder + u'/' + QLatin1String(kExportResultFileName);
    // The name is chosen by the folder's own case rule, so that on a volume that ignores case a
    // name differing in case alone counts as taken.
    const QString name =
        FileUtility::getNewFileName(candidate, saveFolder, checkIsSystemCaseSensitive(saveFolder));
    const QString path = saveFolder + u'/' + name;
    QString error;
    // An empty name is caught before the write, because the path would then be the folder itself.
    if (name.isEmpty() || !qv::plist::writePlist(path, resultInfo, qv::plist::Format::Xml, &error)) {
        QVLOG_ERROR("writing %s failed: %s", qUtf8Printable(path), qUtf8Printable(error));
        return std::nullopt;
    }
    return path;
}

namespace {

// Names given in a destination folder during one hand-over, so that each file gets a name free of
// both the folder's names and the names given before it.
struct DestinationNames {
    // The caller sets the folder and its case rule and fills `registered` with the names already
    // there, all before the first add. `given` starts empty and holds the names of this hand-over
    // alone, for the serial number lookup, which gets the folder as well.
    QString folder;
    bool caseSensitive = true;
    QStringList registered, given;

    void add(const QString& name) {
        // Names are lowered where the volume ignores case, so Scan.pdf and scan.pdf meet as one
        // name. `registered` has to be filled by the same rule.
        const QString compared = caseSensitive ? name : name.toLower();
        registered << compared;
        given << compared;
    }
};

// Measured with lengthD and not with size(): a letter with an accent may decompose into two units,
// so a name of fewer than 255 characters can still be over the limit.
constexpr qsizetype kMaxDecomposedName = 255;

// The title cut so that the name loses `excess` decomposed units, whole characters only; always
// shorter than the title, so that a loop of cuts ends.
QString cutTitle(const QString& title, qsizetype excess) {
    // With a title of 40 units and a name of 262, the excess is 262 - 255 = 7 and the title is cut
    // to 33 units. An excess above the title's own length is held at 0.
    const QString cut =
        substringDToIndexEnsureCharacterIntegrity(title, std::max<qsizetype>(0, lengthD(title) - excess));
    return cut.size() < title.size() ? cut : title.left(std::max<qsizetype>(0, title.size() - 1));
}

// The name of the `k`-th file of a titled record in the destination; none when the serial numbers
// there cannot be read (logged) and the file keeps its name.
std::optional<QString> titledName(const QString& fileName, QString title, int64_t base, int64_t k,
                                  bool limited, const DestinationNames& names) {
    // `base` is the highest serial number found and k counts from 1, so with a base of 4 the first
    // file gets 5. The lowest accepted base, -1, makes the first number 0.
    QString name = FileUtility::getNewFileNameWithTitle(fileName, title, int32_t(base + k));
    // The loop is needed because a shorter title may get a longer serial number and pass the limit
    // again. It ends at the latest with an empty title.
    while (limited && lengthD(name) > kMaxDecomposedName && !title.isEmpty()) {
        title = cutTitle(title, lengthD(name) - kMaxDecomposedName);
        // A cut title is another series in the folder, so its highest number has to be read
        // afresh; the number of the full title could give a name already in use.
        const auto sn =
            FileUtility::getMaxSNUnderDesFolder(title, names.folder, names.caseSensitive, names.given);
        if (!sn) {
            QVLOG_WARN("目標フォルダ読み取り失敗、連番情報を獲得失敗");
            return std::nullopt;
        }
        if (*sn < -1) {
            QVLOG_WARN("連番情報異常");
            return std::nullopt;
        }
        name = FileUtility::getNewFileNameWithTitle(fileName, title, int32_t(*sn + k));
    }
    return name;
}

QString customName(const QString& fileName, QString title, int64_t digits, const DestinationNames& names) {
    const QString ext = QFileInfo(fileName).suffix();
    // No running index is passed in. Successive files differ because each name given is added to
    // `registered` before the next call, so add must follow this call for every file.
    QString name = FileUtility::getNewFileNameForCustom(title, int32_t(digits), ext, names.registered,
                                                        names.folder, names.caseSensitive);
    // The limit applies here without a switch, unlike in titledName. The name is built anew after
    // a cut, as the shorter title may meet other names.
    while (lengthD(name) > kMaxDecomposedName && !title.isEmpty()) {
        title = cutTitle(title, lengthD(name) - kMaxDecomposedName);
        name = FileUtility::getNewFileNameForCustom(title, int32_t(digits), ext, names.registered,
                                                    names.folder, names.caseSensitive);
    }
    return name;
}

} // namespace

std::optional<QVariantMap>
ExtFileHander::createSTFNotRegResultDicInfo(QVariantMap results,
                                            const std::vector<ActionInfoScanPtr>& scanInfos) {
    const ActionInfo_SCAN* first = scanInfos.empty() ? nullptr : scanInfos.front().get();
    // Stays empty without a first record or a set folder, and an empty folder turns renaming off
    // below.
    const QString saveFolder = first ? first->_saveFolderPath.value_or(QString()) : QString();
    // The destination: the folder plug-in's last local folder for the profile, else the scan's own.
    DestinationNames names;
    names.folder = saveFolder;
    const QVariant profileID =
        mapAt(results.value(QStringLiteral("INFO"))).value(QStringLiteral("ProfileID"));
    if (profileID.typeId() == QMetaType::QString)
        if (const auto prefs = getPreferencesForDirSavePlugin()) {
            // The profile's identifier is the key into the preferences, and the front of its
            // history is taken. An empty history, or a front that is no text, leaves the scan's
            // own folder in place.
            const QVariantList history = mapAt(prefs->value(profileID.toString()))
                                             .value(QStringLiteral("STFLocalFolderHistory"))
                                             .toList();
            if (!history.isEmpty() && history.front().typeId() == QMetaType::QString)
                names.folder = history.front().toString();
        }
    // Files are renamed just for a destination that differs from the scan's own folder and that
    // isOutManaged accepts. Both paths are cleaned first, so /a/b/ and /a/b count as the same
    // folder. Otherwise the files keep their names.
    const bool renameOn = !names.folder.isEmpty() && !saveFolder.isEmpty() &&
                          QDir::cleanPath(names.folder) != QDir::cleanPath(saveFolder) &&
                          DBController::isOutManaged(names.folder);
    if (renameOn) {
        // The case rule must be set before the names are read, because the list is made by it and
        // add compares by it.
        names.caseSensitive = checkIsSystemCaseSensitive(names.folder);
        names.registered = FileUtility::getRegisteredSubNamesInFolder(names.folder, names.caseSensitive);
    }

    QVariantList contentsData, files, docTypes, paperCounts, pageCounts;
    for (const auto& recordPtr : scanInfos) {
        if (!recordPtr) continue;
        const ActionInfo_SCAN& record = *recordPtr;
        const auto collected = collectFiles(record, false);
        if (!collected) return std::nullopt;
        const int64_t format = record._scanFormat;
        // The same split as in layoutOf, written out here because each separate file becomes a
        // content of its own with its own DisplayName, not an entry in a shared one.
        const bool perFile = format == 3 || (format == 2 && collected->files.size() >= 2);
        const bool withPassword = !(format == 2 || format == 3 || format == 4 || isOfficeFormat(format));
        int64_t sheets = collected->rawImages, pages = 1;
        // Office formats and PDFs keep the raw image count as their sheets.
        if (format == 2 || format == 3 || format == 4) sheets = sheetsOfSides(collected->rawImages);
        if (withPassword) pages = collected->files.isEmpty() ? 0 : getPDFPageCount(collected->files.front());

        // An empty title counts as none, since no name could be built from it.
        const bool titled = record._title.has_value() && !record._title->isEmpty();
        std::optional<int64_t> base;
        if (renameOn && titled && record._customFigure == -1) {
            // Read once per record, with the names given to earlier records passed along, so a
            // second record with the same title can continue the numbering although nothing has
            // been written to the folder yet.
            base = FileUtility::getMaxSNUnderDesFolder(*record._title, names.folder, names.caseSensitive,
                                                       names.given);
            if (!base) {
                QVLOG_WARN("目標フォルダ読み取り失敗、連番情報を獲得失敗");
            } else if (*base < -1) {
                QVLOG_WARN("連番情報異常");
                // Without a base the record's files keep their present names, just as when the
                // folder cannot be read; the hand-over itself goes on.
                base.reset();
            }
        }
        // The length limit for serial names is applied in mode 4 alone; customName keeps to it in
        // any mode.
        const bool limited =
            Common::getTitleExtractMode(record._profileSetting.value_or(QString()), record._contentType) == 4;
        const QString password = withPassword ? getPswInfo(record._profileSetting.value_or(QString()),
                                                           record._contentID, record._contentType, false)
                                              : QString();
        // The name a file gets in the destination, without its extension.
        int64_t k = 0;
        // Calling this has effects: it advances k and records the name. It must therefore run
        // exactly once per file, in the order of the files.
        const auto displayName = [&](const QString& path) {
            const QString current = QFileInfo(path).fileName();
            ++k;
            QString name = current;
            // This branch must stay first, because the ones below dereference the title.
            if (renameOn && !titled) {
                QVLOG_WARN("情報異常");
            } else if (renameOn && record._customFigure == -1) {
                if (base)
                    name = titledName(current, *record._title, *base, k, limited, names).value_or(current);
            } else if (renameOn) {
                name = customName(current, *record._title, record._customFigure, names);
            }
            // A file that kept its name is recorded as well, so that later files avoid it too.
            names.add(name);
            // Cuts off the last suffix alone: Scan.v2.pdf becomes Scan.v2.
            return QFileInfo(name).completeBaseName();
        };
        const auto addContent = [&](const QString& path, int64_t fileCount, int64_t s, int64_t p,
                                    const QString& psw) {
            // Each call makes one content with a single entry, so the file's counts serve as the
            // content's totals too. ScanDate is the present moment, without a lookup in the store.
            QVariantMap content{{"DocType", qint64(record._contentType)},
                                {"FileCount", qint64(fileCount)},
                                {"FileDataArray", QVariantList{fileEntry(path, s, p, psw)}},
                                {"TotalPaperCount", qint64(s)},
                                {"TotalPageCount", qint64(p)},
                                {"DisplayName", displayName(path)},
                                {"ScanDate", QDateTime::currentDateTime()},
                                {"CustomFigure", qint64(record._customFigure)}};
            insertTitles(content, record, false);
            if (record._photoDate) content.insert(QStringLiteral("PhotoDate"), *record._photoDate);
            contentsData << content;
            files << path;
            docTypes << qint64(record._contentType);
            paperCounts << qint64(s);
            pageCounts << qint64(p);
        };
        if (perFile) {
            // Four images of one record become four contents, each with 1 file, 1 sheet and 1
            // page, and each with a name of its own.
            for (const QString& f : collected->files)
                addContent(f, 1, 1, 1, QString());
        } else if (!collected->files.isEmpty()) {
            // The first file stands for the record, but FileCount still tells how many there were.
            // A record without files adds no content.
            addContent(collected->files.front(), collected->files.size(), sheets, pages, password);
        }
    }
    results.insert(QStringLiteral("FILES"), files);
    results.insert(QStringLiteral("DOCTYPE"), docTypes);
    results.insert(QStringLiteral("FILEPAPERCOUNT"), paperCounts);
    results.insert(QStringLiteral("FILEPAGECOUNT"), pageCounts);
    // Written as a constant, whatever the records say, because this layout is for scans that were
    // not registered.
    results.insert(QStringLiteral("NOTREGISTERTOHOME"), qint64(1));
    results.insert(QStringLiteral("CONTENTS"), withContents({}, contentsData));
    results.insert(QStringLiteral("Application"), applicationOf(scanInfos));
    return results;
}

std::optional<QVariantMap>
ExtFileHander::createQVDazuResultDicInfo(QVariantMap results,
                                         const std::vector<ActionInfoScanPtr>& scanInfos) {
    QVariantList contentsData;
    for (const auto& recordPtr : scanInfos) {
        if (!recordPtr) continue;
        const ActionInfo_SCAN& record = *recordPtr;
        const auto collected = collectFiles(record, false);
        if (!collected) return std::nullopt;
        const RecordLayout layout = layoutOf(record, *collected);
        // ContentID lets the receiver refer back to the stored document. ScanDate is the store's,
        // or the present moment when it has none.
        QVariantMap content{
            {"FileCount", qint64(collected->files.size())}, {"DocType", qint64(record._contentType)},
            {"FileDataArray", layout.fileEntries},          {"TotalPaperCount", qint64(layout.sheets)},
            {"TotalPageCount", qint64(layout.pages)},       {"ContentID", record._contentID},
            {"ScanDate", scanDateOf(record._contentID)}};
        insertTitles(content, record, true);
        if (const auto stored = DBController::getDicInfoByContentID(record._contentID)) {
            const QVariant receipt = stored->value(QStringLiteral("receiptInfo"));
            const QVariant status = stored->value(QStringLiteral("reserveInteger0"));
            const auto statusNumber = qv::plist::variantAsInteger(status);
            // The receipt and its status go in together or not at all. A Bool is refused by a test
            // of its own, so that true cannot pass as the number 1.
            if (receipt.typeId() == QMetaType::QVariantMap && statusNumber &&
                status.typeId() != QMetaType::Bool) {
                content.insert(QStringLiteral("ReceiptInfo"), receipt);
                content.insert(QStringLiteral("reserveInteger0"), *statusNumber);
            }
        }
        contentsData << content;
    }
    // The store's option lists, for the program to offer while the user edits.
    static const std::pair<const char*, const char*> kLists[] = {{"vendor", "Vendor"},
                                                                 {"taxType", "TaxType"},
                                                                 {"taxCategory", "TaxCategory"},
                                                                 {"currencySign", "CurrencySign"},
                                                                 {"paymentMethod", "PaymentMethod"},
                                                                 {"cardType", "CardType"},
                                                                 {"cardNumber", "CardNumber"},
                                                                 {"category", "Category"}};
    QStringList kinds;
    for (const auto& [key, name] : kLists)
        kinds << QLatin1String(name);
    // The lists are fetched in one call by their store names and then written under the keys of
    // the table, so "Vendor" from the store becomes "vendor" at the root.
    const QVariantMap lists = DBController::getOptionLists(kinds);
    for (const auto& [key, name] : kLists) {
        const QVariant list = lists.value(QLatin1String(name));
        if (list.typeId() != QMetaType::QVariantList) continue;
        // One element that is no dictionary drops the whole list. An empty list passes, because
        // the flag starts as true, and its key is then written with no choices.
        bool dictionaries = true;
        for (const QVariant& v : list.toList())
            dictionaries = dictionaries && v.typeId() == QMetaType::QVariantMap;
        if (dictionaries) results.insert(QLatin1String(key), list);
    }
    results.insert(QStringLiteral("CONTENTS"), withContents({}, contentsData));
    return results;
}

std::optional<QVariantMap>
ExtFileHander::createQBOResultDicInfo(QVariantMap results, const std::vector<ActionInfoScanPtr>& scanInfos) {
    QVariantList contentsData;
    for (const auto& recordPtr : scanInfos) {
        if (!recordPtr) continue;
        const ActionInfo_SCAN& record = *recordPtr;
        const auto collected = collectFiles(record, false);
        if (!collected) return std::nullopt;
        const RecordLayout layout = layoutOf(record, *collected);
        QVariantMap content{
            {"FileCount", qint64(collected->files.size())}, {"DocType", qint64(record._contentType)},
            {"FileDataArray", layout.fileEntries},          {"TotalPaperCount", qint64(layout.sheets)},
            {"TotalPageCount", qint64(layout.pages)},       {"ContentID", record._contentID},
            {"ScanDate", scanDateOf(record._contentID)},    {"reserveInteger0", qint64(record._isInVoice)}};
        insertTitles(content, record, false);
        // Without an extraction result, or without its metaDataInfo, the map is empty; the text
        // fields below then become empty strings and the dates are left out.
        const QVariantMap fields =
            mapAt(record._extractResult.value_or(QVariantMap()).value(QStringLiteral("metaDataInfo")));
        // The text keys are written even when the field was not recognised, as empty text.
        content.insert(QStringLiteral("Vendor"), fieldAt(fields, 1).value_or(QString()));
        content.insert(QStringLiteral("BillNo"), fieldAt(fields, 18).value_or(QString()));
        const QString terms = fieldAt(fields, 24).value_or(QString());
        static const QRegularExpression kTerms(QStringLiteral("^[0-9]{1,3}$"));
        // One to three digits and nothing else are accepted: "30" is kept, while "30 days" and
        // "1000" become empty.
        content.insert(QStringLiteral("Terms"), kTerms.match(terms).hasMatch() ? terms : QString());
        if (const auto amount = fieldAt(fields, 9)) {
            // The leading number of the text, 0.0 when it starts with none.
            static const QRegularExpression kNumber(
                QStringLiteral("^\\s*[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?"));
            // "12.50 USD" matches as 12.50 and gives 12.5, while "USD 5" has no number at its
            // start and gives 0.0. Blanks before the number are allowed by the pattern and trimmed
            // before the conversion.
            const auto m = kNumber.match(*amount);
            content.insert(QStringLiteral("Amount"), m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0);
        } else {
            // An amount that was not recognised is the integer 0, whereas recognised text gives a
            // double, 0.0 included.
            content.insert(QStringLiteral("Amount"), qint64(0));
        }
        content.insert(QStringLiteral("PaymentMethod"), fieldAt(fields, 5).value_or(QString()));
        // A date key is missing when the date is incomplete or impossible, so the receiver must
        // not count on BillDate or DueDate being there.
        if (const auto bill = dateOfFields(fields, 2, 3, 4))
            content.insert(QStringLiteral("BillDate"), *bill);
        if (const auto due = dateOfFields(fields, 21, 22, 23))
            content.insert(QStringLiteral("DueDate"), *due);
        contentsData << content;
    }
    results.insert(QStringLiteral("CONTENTS"), withContents({}, contentsData));
    results.insert(QStringLiteral("Application"), applicationOf(scanInfos));
    return results;
}

QVariantMap ExtFileHander::qboBridgeFileAnswer(const std::optional<QVariantMap>& reply,
                                               const QStringList& handOverFiles) {
    // A missing reply yields invalid variants here, so it falls into the same malformed answer as
    // a reply with wrong types.
    const QVariant pathsValue = reply ? reply->value(QStringLiteral("FilePath")) : QVariant();
    const QVariant titleValue = reply ? reply->value(QStringLiteral("Title")) : QVariant();
    const QVariant idValue = reply ? reply->value(QStringLiteral("ContentID")) : QVariant();
    QStringList paths;
    bool wellFormed =
        pathsValue.typeId() == QMetaType::QVariantList || pathsValue.typeId() == QMetaType::QStringList;
    // A single element that is no text spoils the whole request. The loop runs on regardless, as
    // the result is tested once behind it.
    for (const QVariant& p : pathsValue.toList()) {
        if (p.typeId() != QMetaType::QString) wellFormed = false;
        paths << p.toString();
    }
    if (!wellFormed || titleValue.typeId() != QMetaType::QString || idValue.typeId() != QMetaType::QString)
        return {{"ERROR_CODE", qint64(1)}};
    const QString title = titleValue.toString(), contentID = idValue.toString();
    // Answers made through this carry the ContentID, so the receiver can match them to its
    // request. The malformed answer above has the code alone, since its identifier may be
    // unusable.
    const auto answer = [&](int64_t code, const QStringList& files) {
        return QVariantMap{{"ContentID", contentID}, {"FilePath", files}, {"ERROR_CODE", qint64(code)}};
    };

    // Only the hand-over's own files, all in one folder, each a plain file named as it was given.
    QStringList own;
    for (const QString& f : handOverFiles)
        own << QDir::cleanPath(f);
    // The first path fixes the folder the others must share. It also becomes the target folder, so
    // the copies end up next to the originals.
    const QString folder = paths.isEmpty() ? QString() : QFileInfo(paths.front()).absolutePath();
    for (const QString& p : paths) {
        const QFileInfo info(p);
        // All paths are checked before anything is copied, so a bad one leaves the files as they
        // are. `own` holds cleaned paths and is compared as text, hence a path must already be
        // clean: /a/../b is refused even if it leads to the right file. isFile follows links, so
        // links need their own test.
        if (info.isRelative() || QDir::cleanPath(p) != p || !own.contains(p) ||
            info.absolutePath() != folder || info.isSymLink() || !info.isFile()) {
            QVLOG_ERROR("%s is no file of this hand-over; nothing is renamed", qUtf8Printable(p));
            return answer(1, paths);
        }
    }

    // The highest serial number in use for the title; the new names count on from it.
    const auto base = FileUtility::getMaxSNUnderDesFolder(title, folder, checkIsSystemCaseSensitive(folder));
    if (!base) {
        QVLOG_ERROR("目標フォルダ読み取り失敗、連番情報を獲得失敗");
        return answer(4, paths);
    }
    if (*base < -1) {
        QVLOG_ERROR("連番情報異常");
        return answer(28, paths);
    }
    QStringList copies;
    // Removes the copies made so far. The originals are still in place whenever this runs, so a
    // failed request leaves them under their old names.
    const auto undo = [&] {
        for (const QString& c : copies)
            removeQuietly(c);
    };
    for (int i = 0; i < paths.size(); ++i) {
        // With a base of 4, three files get the numbers 5, 6 and 7, in the order of the request.
        const QString name = FileUtility::getNewFileNameWithTitle(QFileInfo(paths[i]).fileName(), title,
                                                                  int32_t(*base + i + 1));
        // Counted in UTF-16 units. The title is the receiver's own choice, so a name that is too
        // long is answered with a code and not cut as in titledName.
        if (name.size() > 255) {
            QVLOG_ERROR("連番情報異常");
            undo();
            return answer(6, paths);
        }
        const QString target = folder + u'/' + name;
        ActionErr rc = ActErr_OK;
        try {
            // A failure may come back as a code or as a FileError; both end in rc, so one test
            // below covers them.
            rc = FileHandler::copyFileWithoutLengthCheck(paths[i], target);
        } catch (const FileError& e) {
            rc = FileHandler::getActionErr(e);
        }
        if (rc != ActErr_OK) {
            QVLOG_ERROR("copy failed!");
            undo();
            return answer(int64_t(convertActionErrorToTaskError(rc)), paths);
        }
        // Listed only after the copy succeeded, so undo touches nothing but files made here.
        copies << target;
    }
    // The originals go once the last copy exists, so that each file is present under at least one
    // name throughout. An original that cannot be removed is logged and does not change the
    // answer.
    for (const QString& p : paths)
        removeQuietly(p);
    return answer(0, copies);
}

void ExtFileHander::qboBridgeFile(const std::optional<QVariantMap>& reply, const QStringList& handOverFiles) {
    // Refusals and failures are sent too, as each way out of qboBridgeFileAnswer returns a
    // dictionary with an ERROR_CODE.
    NotificationToQBO::shared().send(qboBridgeFileAnswer(reply, handOverFiles));
}

std::optional<QStringList>
ExtFileHander::createIsvServiceExtFiles(const std::optional<std::vector<ActionInfoScanPtr>>& scanInfos,
                                        const std::vector<ActionInfoScanPtr>& originDatas,
                                        const QVariantMap& isvInfo) {
    if (!scanInfos) return std::nullopt;
    const QVariant serviceType = isvInfo.value(QStringLiteral("ServiceType"));
    // A service type that is absent or no integer compares unequal to 1, and a Bool is refused so
    // that true does not count as 1.
    const bool typeOne =
        qv::plist::variantAsInteger(serviceType) == 1 && serviceType.typeId() != QMetaType::Bool;
    QVariantList entries;
    bool reserved = false;
    for (const auto& recordPtr : *scanInfos) {
        if (!recordPtr) continue;
        const ActionInfo_SCAN& record = *recordPtr;
        // One record with a reservation is enough to set BAIMode for the whole hand-over.
        reserved = reserved || !record._reservationId.isEmpty();
        const ScanDataList pages = record._scanData.value_or(ScanDataList());
        // Other service types get the bare page paths, without thumbnails, document type or
        // e-document flag.
        if (!typeOne) {
            for (const auto& page : pages) {
                if (!page || page->imgPath.isEmpty()) continue;
                if (!QFileInfo::exists(page->imgPath)) return std::nullopt;
                entries << QVariantMap{{"filePath", page->imgPath}};
            }
            continue;
        }
        // The e-document flag of the content kind's settings group.
        bool eDocument = false;
        if (const auto settings = plistMapAt(record._profileSetting.value_or(QString()))) {
            const char* group = record._contentType == 2   ? "Card Settings"
                                : record._contentType == 3 ? "Receipt Settings"
                                : record._contentType == 4 ? "Photo Settings"
                                                           : "Document Settings";
            const QVariant flag = mapAt(settings->value(QLatin1String(group))).value(QStringLiteral("Escan"));
            // The flag has to be a real Bool; a number 1 in the settings file leaves it false.
            eDocument = flag.typeId() == QMetaType::Bool && flag.toBool();
        }
        const auto handOver = createResultFileSaveFolder();
        if (!handOver) return std::nullopt;
        // The content's identifier names the subfolder, which keeps the thumbnails of one document
        // together.
        const QString documentFolder = *handOver + u'/' + record._contentID;
        int counter = 1;
        for (const auto& page : pages) {
            if (!page || page->imgPath.isEmpty()) continue;
            if (!QFileInfo::exists(page->imgPath)) return std::nullopt;
            QVariantMap entry{{"filePath", page->imgPath}, {"image_count", qint64(page->totalPages)}};
            for (const auto& thumb : page->thumbnailArray) {
                // The search stops once an entry has a thumbnail path, or at a null element, so a
                // page gets one thumbnail at most.
                if (!thumb || !entry.value(QStringLiteral("ThumbnailPath")).toString().isEmpty()) break;
                // The front side is preferred, and the back is used when the front has no path.
                // The page number is taken from the same side as the path.
                const bool front = !thumb->thumbnailImgPathFront.isEmpty();
                QString side = front ? thumb->thumbnailImgPathFront : thumb->thumbnailImgPathBack;
                const int64_t number = front ? thumb->pageNumFront : thumb->pageNumBack;
                // A document with a single page element names its thumbnail after the scanned page
                // number, for instance 7.thumbnail.jpg. With several elements the counter names
                // them 1, 2, 3 instead.
                const QString name =
                    (pages.size() == 1 ? QString::number(number) : QString::number(counter)) +
                    QStringLiteral(".thumbnail.jpg");
                if (!side.isEmpty()) {
                    QString copied = side;
                    ActionErr rc = ActErr_OK;
                    try {
                        rc = FileHandler::copyManagedFileWithName(copied, documentFolder, name, true);
                    } catch (const std::exception& e) {
                        // An exception becomes an error code here, so a failed thumbnail copy does
                        // not cancel the hand-over as a missing page file does.
                        rc = ActErr_FileWriteError;
                        QVLOG_WARN("thumbnail copy failed: %s", e.what());
                    }
                    // The counter moves on only after a successful copy, so the numbers in the
                    // folder have no gaps.
                    if (rc == ActErr_OK && pages.size() > 1) ++counter;
                    entry.insert(QStringLiteral("ThumbnailPath"), side);
                }
            }
            entry.insert(QStringLiteral("document_type"), qint64(record._contentType));
            entry.insert(QStringLiteral("e_document_mode"), eDocument);
            entries << entry;
        }
    }
    // The pages of the origin records are listed as plain paths next to the entries, and a missing
    // one cancels the hand-over in the same way.
    QStringList scanFiles;
    for (const auto& record : originDatas) {
        if (!record) continue;
        for (const auto& page : record->_scanData.value_or(ScanDataList())) {
            if (!page || page->imgPath.isEmpty()) continue;
            if (!QFileInfo::exists(page->imgPath)) return std::nullopt;
            scanFiles << page->imgPath;
        }
    }
    const QVariantMap root{{"FilePathsAfterTAMARACK", entries},
                           {"ISVInfo", isvInfo},
                           {"scanFilesPath", scanFiles},
                           {"BAIMode", reserved}};
    // The plist gets a folder of its own, made after the pages have been checked. Its path is what
    // the caller receives, as the single element of the list.
    const auto folder = createResultFileSaveFolder();
    if (!folder) return std::nullopt;
    const auto written = writeExtResultFile(*folder, root);
    if (!written) return std::nullopt;
    return QStringList{*written};
}

QString ExtFileHander::officeSettingsForScanPath() {
    return QString::fromStdString(qv::paths::runtimeDir()) +
           QStringLiteral("/TemporaryItems/OfficeSettingForScan/QvhOfficeSettingForScan.plist");
}

std::optional<QVariantMap>
ExtFileHander::createSTWEPResultDicInfoScan(const QVariantMap& results,
                                            const std::vector<ActionInfoScanPtr>& scanInfos,
                                            const QString& bundleID, bool isFromQM) {
    QStringList files;
    for (const auto& record : scanInfos) {
        if (!record) continue;
        const auto collected = collectFiles(*record, false);
        if (!collected) return std::nullopt;
        files << collected->files;
    }
    const ActionInfo_SCAN* first = scanInfos.empty() ? nullptr : scanInfos.front().get();
    // Without a first record the scan counts as not registered, and BAIMode is left out below. The
    // settings start as an empty map, so each early return still hands over the complete set of
    // other keys.
    QVariantMap out{{"Files", files},
                    {"LaunchMode", qint64(isFromQM ? LaunchMode::QMLaunch : LaunchMode::ScanLaunch)},
                    {"NotRegisterToDazu", qint64(first ? first->_notRegisterToDazu : 1)},
                    {"Quvindra Settings", QVariantMap()}};
    if (first) out.insert(QStringLiteral("BAIMode"), !first->_reservationId.isEmpty());
    // The two launch ways read their settings from different places: the quick menu from its own
    // defaults domain, a direct scan from the matching profile in the home application's
    // preferences.
    if (isFromQM) {
        const QVariant menu =
            qv::Defaults(QString(QLatin1String(kSuitePrefix) + QStringLiteral(".QuvindraDazuNewQMSetting")))
                .value(QStringLiteral("Zereverer Settings"));
        const QVariant apps = mapAt(menu).value(QStringLiteral("Extension App Settings"));
        const QVariant entry = mapAt(apps).value(bundleID);
        // The variant is inserted only when it is a dictionary; otherwise the empty map from above
        // remains.
        if (entry.typeId() == QMetaType::QVariantMap) out.insert(QStringLiteral("Quvindra Settings"), entry);
        return out;
    }
    const QVariant profileID =
        mapAt(results.value(QStringLiteral("INFO"))).value(QStringLiteral("ProfileID"));
    // Without a profile identifier no profile can be matched, so the plist goes out with empty
    // settings, which is no failure.
    if (profileID.typeId() != QMetaType::QString) return out;
    const auto home = getPreferencesForQuvindraDazuSetting();
    if (!home) return out;
    for (const QVariant& p : home->value(QStringLiteral("Profiles")).toList()) {
        const QVariantMap profile = mapAt(p);
        const QVariant id = profile.value(QStringLiteral("ProfileID"));
        if (id.typeId() != QMetaType::QString || id.toString() != profileID.toString()) continue;
        const QVariant entry = mapAt(profile.value(QStringLiteral("Extension App Settings"))).value(bundleID);
        // A matching profile without settings for this application does not end the search; a
        // later one with the same identifier may still supply them. The first that has them wins.
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        out.insert(QStringLiteral("Quvindra Settings"), entry);
        break;
    }
    return out;
}

QVariantMap ExtFileHander::createSTWEPResultDicInfoOffice(const std::vector<ActionInfoScanPtr>& scanInfos,
                                                          const QVariantList& fileDicArr) {
    const ActionInfo_SCAN* first = scanInfos.empty() ? nullptr : scanInfos.front().get();
    // The file dictionaries are passed on as they come: no file is looked up on disk here, and
    // this builder has no failure result.
    QVariantMap out{{"Files", fileDicArr},
                    {"LaunchMode", qint64(LaunchMode::FormatOfficeLaunch)},
                    {"NotRegisterToDazu", qint64(first ? first->_notRegisterToDazu : 1)},
                    {"Quvindra Settings", QVariantMap()}};
    if (first) out.insert(QStringLiteral("BAIMode"), !first->_reservationId.isEmpty());
    // The settings are read from the file at the time of the call. If it cannot be read as a
    // dictionary or has no "Office Settings" dictionary, the empty map stays.
    if (const auto settings = plistMapAt(officeSettingsForScanPath())) {
        const QVariant office = settings->value(QStringLiteral("Office Settings"));
        if (office.typeId() == QMetaType::QVariantMap)
            out.insert(QStringLiteral("Quvindra Settings"), office);
    }
    return out;
}

} // namespace qv::reg
