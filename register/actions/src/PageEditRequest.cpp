// The home application's page editors saving their result as a new content: two A3 halves joined
// ("A3_MERGE"), an edited set of JPEG pages ("ACTION_EDIT_JPEG_COLLECTION") and the corrected
// pages of a book scan ("ACTION_BOOK_HOSEI"). Each request holds one action record; its reply
// carries the new content and the sources deleted with it.

#include "TaskInfoFromDazu.h"

#include "EngineTypes.h"
#include "MessageValues.h"
#include "RequestKeys.h"
#include "SettingsLookups.h"

#include "DBController.h"

#include "qv/plist/QtPlist.h"

#include <QFileInfo>

#include <QUuid>

namespace qv::reg {

namespace {

// One file of the result: its kind, the path of its file and, for a JPEG page, the object id of
// the content the page comes from.
QVariantMap fileRecord(const QVariantMap& m, bool jpeg) {
    // A missing type and one outside 1 to 4 both become 4: 3 stays 3, while 0 and 7 turn into 4.
    const int64_t type = integerValueOf(m, "FileType").value_or(4);
    QVariantMap r{{"_fileType", qlonglong(type >= 1 && type <= 4 ? type : 4)}};
    // Without a path the key is left out rather than set to an empty string.
    if (const auto path = stringValueOf(m, "FileURL")) r.insert("_fileURL", *path);
    if (jpeg)
        if (const auto id = stringValueOf(m, "kFileObjectId")) r.insert("_objID", *id);
    return r;
}

// Builds the single record for the A3 merge and the JPEG collection edit. The two differ in the
// record's class name and in whether the page records carry an object id. TaskInfoBookCorrect
// reuses begin, add and the reply, and replaces only init.
class TaskInfoPageEdit : public TaskInfoFromDazu {
public:
    explicit TaskInfoPageEdit(bool jpeg) : jpeg_(jpeg) {}
    void init(const QVariantMap& taskInfo) override {
        // begin runs the base init but does not queue the record; that happens at the end, once
        // its fields are filled in.
        auto r = begin(taskInfo);
        r->className = jpeg_ ? QStringLiteral("ActionInfo_ACTION_JPGCOLLECTION_EDIT")
                             : QStringLiteral("ActionInfo_ACTION_A3_MERGE");
        const int64_t type =
            int64_t(convertDocTypeToContentType(integerValueOf(taskInfo, "ContentType").value_or(0)));
        r->set("_inContentType", qlonglong(type));
        // Only 2 is passed on as it is; a missing value or any other number becomes 1.
        const int64_t save = integerValueOf(taskInfo, "SaveType").value_or(1);
        r->set("_inSaveType", qlonglong(save == 2 ? 2 : 1));
        // Entries without a ContentID are skipped, and if none has one the field is not written at
        // all.
        if (const auto list = dictionaryListOf(taskInfo, "SrcContents")) {
            QStringList ids;
            for (const QVariant& v : *list)
                if (const auto id = stringValueOf(v.toMap(), "ContentID")) ids << *id;
            if (!ids.isEmpty()) r->set("_inSrcContents", ids);
        }
        const QVariant dst = taskInfo.value("DstContent");
        // If DstContent is not a map, the record goes out without _inDstContent. If it is one, the
        // title is always present, possibly empty, while file and sub-documents are added only
        // when the request has them.
        if (dst.typeId() == QMetaType::QVariantMap) {
            const QVariantMap d = dst.toMap();
            QVariantMap content{{"_title", stringValueOf(d, "Title").value_or(QString())}};
            if (d.value("FileInfo").typeId() == QMetaType::QVariantMap)
                content.insert("_fileInfo", fileRecord(d.value("FileInfo").toMap(), jpeg_));
            QVariantList subs;
            for (const QVariant& v : dictionaryListOf(d, "SubDocuments").value_or(QVariantList()))
                subs << fileRecord(v.toMap(), jpeg_);
            if (!subs.isEmpty()) content.insert("_subDocuments", subs);
            r->set("_inDstContent", content);
        }
        // A new id is made on each init, as upper-case hexadecimal with hyphens and no braces, so
        // repeating a request does not reuse the earlier content id.
        r->set("_inContentID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        // Photo content gets the fixed value 99 without a look at the settings file; other types
        // use the language set for that content type.
        r->set("_inOCRLang", qlonglong(type == int64_t(QVContentType::Photo)
                                           ? 99
                                           : getOCRLanguageFromSettingFile(QVContentType(type))));
        r->set("_outOldContents", QVariantList());
        r->set("_outNewContent", QVariantMap());
        _actionInfoList.push_back(r);
    }
    void add(const ActionInfoPtr& item, ActionErr code) override {
        tally(code);
        if (!item) return;
        // Stored whatever the code is, and a later record replaces an earlier one. Once a record
        // has been reported, both keys appear in the reply, even with empty contents.
        _retNewContent = item->value("_outNewContent").toMap();
        _retOldContents = item->value("_outOldContents").toList();
    }
    QVariantMap convertToReturnDictionary() const override {
        QVariantMap reply = TaskInfoFromDazu::convertToReturnDictionary();
        if (_retNewContent) reply.insert("NewContent", *_retNewContent);
        if (_retOldContents) reply.insert("OldContents", *_retOldContents);
        return reply;
    }

    std::optional<QString> _recWorkingPath;
    std::optional<QVariantMap> _retNewContent;
    std::optional<QVariantList> _retOldContents;

protected:
    // The base fields of the request and its one action record, still empty.
    ActionInfoPtr begin(const QVariantMap& taskInfo) {
        // Clears what an earlier request left, so that the reply has no NewContent or OldContents
        // before add has seen a record.
        _recWorkingPath.reset();
        _retNewContent.reset();
        _retOldContents.reset();
        TaskInfoFromDazu::init(taskInfo);
        _recWorkingPath = stringValueOf(taskInfo, "WorkingPath");
        return std::make_shared<ActionInfo>();
    }

private:
    bool jpeg_;
};

// The page plists of a book scan's working folder ("raw/1.plist", "raw/2.plist", ... up to the first
// number that is missing) and the paths of each page's files.
class TaskInfoBookCorrect : public TaskInfoPageEdit {
public:
    // The flag has no effect here, since it is read only by the init that this class replaces.
    TaskInfoBookCorrect() : TaskInfoPageEdit(false) {}
    void init(const QVariantMap& taskInfo) override {
        auto r = begin(taskInfo);
        r->className = QStringLiteral("ActionInfo_ACTION_BOOK_CORRECT");
        const auto type = convertDocTypeToContentType(integerValueOf(taskInfo, "ContentType").value_or(0));
        r->set("_inContentType", qlonglong(type));
        r->set("_intitle", stringValueOf(taskInfo, "Title").value_or(QString()));
        const auto src = stringValueOf(taskInfo, "ContentID");
        if (src) r->set("_inSrcContentID", *src);
        int64_t lang = 99;
        if (type != QVContentType::Photo) {
            // The language comes from the settings saved with the scan when the source content has
            // scan data. Without a ContentID, or when no path is found, the home settings are used
            // instead.
            const auto scanData = src ? DBController::getScanDataPathByContentID(*src) : std::nullopt;
            lang = scanData ? getOCRLanguageFromScanSettingFile(type, *scanData)
                            : getOCRLanguageFromSettingFile(type);
        }
        r->set("_inOCRLang", qlonglong(lang));
        QStringList plists, results;
        QVariantList infos;
        // Declared outside the page loop on purpose for its reach: a page without an integer "Crop
        // Mode" is read with the mode of the page before it, and the last mode found is the one
        // stored in the record.
        int64_t cropMode = 0;
        if (_recWorkingPath) {
            const QString folder = *_recWorkingPath + QStringLiteral("/raw");
            // Numbering starts at 1 and ends at the first gap: with 1.plist, 2.plist and 4.plist
            // on disk, only the first two are taken.
            for (int n = 1; QFileInfo(folder + QStringLiteral("/%1.plist").arg(n)).isFile(); ++n)
                plists << folder + QStringLiteral("/%1.plist").arg(n);
        }
        for (const QString& path : plists) {
            const QVariant v = qv::plist::readPlist(path);
            // A plist that is not a map is skipped, yet its path stays in plists. _inPlistPaths
            // can thus be longer than _inPlistBookInfos, so match the two by _inPlistPath and not
            // by index.
            if (v.typeId() != QMetaType::QVariantMap) continue;
            const QVariantMap page = v.toMap();
            if (qv::plist::variantIsInteger(page.value("Crop Mode")))
                cropMode = page.value("Crop Mode").toLongLong();
            // The mode picks the list that describes the page: 0 and 1 the crop list, 5 the cut
            // list, and any other value, such as 2, the book list.
            const char* listKey = cropMode == 0 || cropMode == 1 ? "Crop Image Info"
                                  : cropMode == 5                ? "Cut Image Info"
                                                                 : "Book Image Info";
            const auto list = dictionaryListOf(page, listKey);
            if (!list) continue;
            // The path keys are all present from the start, with empty strings for those the page
            // does not supply.
            QVariantMap info{{"_inRawPath", QString()},   {"_inDatPath", QString()},
                             {"_inThumbPath", QString()}, {"_inResultPath", QString()},
                             {"_inPlistPath", path},      {"_inScanInfoPath", QString()}};
            for (const QVariant& e : *list) {
                const QVariantMap entry = e.toMap();
                if (const auto result = stringValueOf(entry, "Result File Path")) {
                    // results gathers each distinct path over all pages in order of first
                    // appearance, while info holds one path per page. A page with results a and b
                    // adds both to results but keeps only b in info.
                    if (!results.contains(*result)) results << *result;
                    info.insert("_inResultPath", *result);
                }
                // The model and original image paths are read only in the modes that use the book
                // list; in the others they stay empty.
                if (cropMode != 0 && cropMode != 1 && cropMode != 5) {
                    if (const auto dat = stringValueOf(entry, "Book Model Info"))
                        info.insert("_inDatPath", *dat);
                    if (const auto raw = stringValueOf(entry, "Original Image Path"))
                        info.insert("_inRawPath", *raw);
                }
                if (const auto thumb = stringValueOf(entry, "Preview Image Path"))
                    info.insert("_inThumbPath", *thumb);
            }
            // Read from the page itself, not from its list entries, so it applies to the page as a
            // whole.
            if (const auto settings = stringValueOf(page, "Scanned Settings"))
                info.insert("_inScanInfoPath", *settings);
            infos << info;
        }
        r->set("_inResultPaths", results);
        r->set("_inCropMode", qlonglong(cropMode));
        r->set("_inPlistPaths", plists);
        r->set("_inPlistBookInfos", infos);
        r->set("_inContentID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        r->set("_outOldContents", QVariantList());
        r->set("_outNewContent", QVariantMap());
        _actionInfoList.push_back(r);
    }
};

} // namespace

// Chooses the class by exact action name; the two page edits share one class and differ by the
// flag. Other names give nullptr.
std::shared_ptr<TaskInfoFromDazu> makePageEditRequest(const QString& actionName) {
    if (actionName == QLatin1String(action::ACTION_BOOK_HOSEI))
        return std::make_shared<TaskInfoBookCorrect>();
    if (actionName == QLatin1String(action::A3_MERGE)) return std::make_shared<TaskInfoPageEdit>(false);
    if (actionName == QLatin1String(action::ACTION_EDIT_JPEG_COLLECTION))
        return std::make_shared<TaskInfoPageEdit>(true);
    return nullptr;
}

} // namespace qv::reg
