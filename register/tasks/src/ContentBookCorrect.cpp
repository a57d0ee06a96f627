// The file side of a book correction: the corrected pages of a book scan placed as a new content
// (page plists, raw page images, book models, thumbnails and the scan settings in its managed
// folders, the result files as its real files beside the source's), the copied page plists
// pointing at the new places. Nothing is on disk until the plan runs; a plist is rewritten
// before it is placed, never in place.

#include "ScanContentOperate.h"

#include "DBController.h"

#include "register/files/FileHandler.h"
#include "register/files/FileUtility.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/plist/QtPlist.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace qv::reg {

namespace {

bool isCropForm(int64_t cropMode) {
    return cropMode == 0 || cropMode == 1 || cropMode == 5;
}

// Raw page images are named by sheet and side: "3-1", "12-2".
bool isRawName(const QString& path) {
    static const QRegularExpression name(QStringLiteral("^([1-9]-[1-2]|[1-9][0-9]+-[1-2])$"));
    return name.match(QFileInfo(path).completeBaseName()).hasMatch();
}

class Planner {
public:
    explicit Planner(FileTransaction& t) : t_(t) {}
    // Plans the copy of `path` into `folder` under `name` (its own when empty); the path becomes
    // the place. False when there is no such file or the place is taken.
    bool place(QString& path, const QString& folder, QString name = {}) {
        if (path.isEmpty() || !isRegularFile(path)) return false;
        if (name.isEmpty()) name = QFileInfo(path).fileName();
        const auto to = checkedJoin(folder, name);
        if (!to || planned_.contains(*to) || QFileInfo::exists(*to)) return false;
        t_.copy(path, *to);
        planned_.insert(*to);
        path = *to;
        return true;
    }
    FileTransaction& transaction() { return t_; }

private:
    FileTransaction& t_;
    QSet<QString> planned_;
};

// The page plist at `source` with its first page entry pointing at the page's new files, written
// to a file of the engine's work folder; none when it cannot be read as a page plist of its form.
std::optional<QString> rewrittenPlist(const QString& source, const QVariantMap& info, bool crop, int index) {
    const QVariant v = qv::plist::readPlist(source);
    if (v.typeId() != QMetaType::QVariantMap) return std::nullopt;
    QVariantMap page = v.toMap();
    const QString key = crop ? QStringLiteral("Cut Image Info") : QStringLiteral("Book Image Info");
    QVariantList list = page.value(key).toList();
    if (list.isEmpty() || list.front().typeId() != QMetaType::QVariantMap) return std::nullopt;
    QVariantMap first = list.front().toMap();
    if (!crop) {
        first.insert("Book Model Info", info.value("_inDatPath"));
        first.insert("Original Image Path", info.value("_inRawPath"));
    }
    first.insert("Preview Image Path", info.value("_inThumbPath"));
    first.insert("Result File Path", info.value("_inResultPath"));
    list[0] = first;
    page.insert(key, list);
    if (!info.value("_inScanInfoPath").toString().isEmpty())
        page.insert("Scanned Settings", info.value("_inScanInfoPath"));
    const QString folder = QString::fromStdString(qv::paths::workDir()) + QStringLiteral("/bookcorrect");
    QDir().mkpath(folder);
    const QString out =
        folder + QStringLiteral("/%1-%2.plist").arg(QFileInfo(source).completeBaseName()).arg(index);
    QFile::remove(out);
    if (!qv::plist::writePlist(out, page, qv::plist::Format::Xml)) return std::nullopt;
    return out;
}

} // namespace

ActionErr ContentOperate::BookCorrect(ActionInfo& info, FileTransaction& t, QStringList& filePaths) {
    QVLOG_INFO("ContentOperate BookCorrect start.");
    const QStringList results = info.value("_inResultPaths").toStringList();
    const QString title = info.value("_intitle").toString();
    const QString contentID = info.value("_inContentID").toString();
    const int64_t cropMode = info.value("_inCropMode").toLongLong();
    QVariantList infos = info.value("_inPlistBookInfos").toList();
    bool valid = !results.isEmpty() && !title.isEmpty() &&
                 info.value("_inSrcContentID").typeId() == QMetaType::QString && cropMode <= 5 &&
                 FileUtility::isValidContentID(contentID);
    for (const QVariant& v : infos) {
        const QString raw = v.toMap().value("_inRawPath").toString();
        if (!raw.isEmpty() && !isRawName(raw)) valid = false;
    }
    if (!valid) return ActErr_InfoError;
    const bool crop = isCropForm(cropMode);
    const QString thumbFolder = FileUtility::getThumbnailManagedFolderPath(contentID);
    const QString rawFolder = FileUtility::getRawManagedFolderPath(contentID);
    const QString profileFolder = FileUtility::getProfileManagedFolderPath(contentID);
    const QString resultFolder = rawFolder + QStringLiteral("/ResultFiles");
    for (const QString& f : {thumbFolder, rawFolder, profileFolder, resultFolder})
        if (!QFileInfo(f).isDir() && !QDir().mkpath(f)) return ActErr_FileAccessError;
    Planner plan(t);
    QStringList plistSources, plistPlaces;
    for (QVariant& v : infos) {
        QVariantMap m = v.toMap();
        QString thumb = m.value("_inThumbPath").toString();
        if (plan.place(thumb, thumbFolder)) m.insert("_inThumbPath", thumb);
        const QString plist = m.value("_inPlistPath").toString();
        if (!isRegularFile(plist)) return ActErr_FileNotExist;
        plistSources << plist;
        plistPlaces << rawFolder + u'/' + QFileInfo(plist).fileName();
        m.insert("_inPlistPath", plistPlaces.back());
        if (!crop) {
            QString raw = m.value("_inRawPath").toString(), dat = m.value("_inDatPath").toString();
            if (!plan.place(raw, rawFolder) || !plan.place(dat, rawFolder)) return ActErr_FileNotExist;
            m.insert("_inRawPath", raw);
            m.insert("_inDatPath", dat);
        }
        v = m;
    }
    if (!infos.isEmpty()) {
        QString settings = infos.front().toMap().value("_inScanInfoPath").toString();
        if (!plan.place(settings, profileFolder)) return ActErr_FileNotExist;
        for (QVariant& v : infos) {
            QVariantMap m = v.toMap();
            m.insert("_inScanInfoPath", settings);
            v = m;
        }
    }
    const QString srcID = info.value("_inSrcContentID").toString();
    const QStringList srcPaths = DBController::getFullPathsByContentID(srcID);
    const auto firstPath =
        std::find_if(srcPaths.begin(), srcPaths.end(), [](const QString& p) { return !p.isEmpty(); });
    if (firstPath == srcPaths.end()) return ActErr_DBCoreDataError;
    const QString save = QFileInfo(*firstPath).path();
    int64_t sn = -1;
    if (const ActionErr e = titleSerialBase(title, save, sn, ActErr_FileAccessError); e != ActErr_OK)
        return e;
    QStringList resultCopies;
    int32_t k = 1;
    for (const QString& r : results) {
        QString copy = r, real = r;
        if (!plan.place(copy, resultFolder) ||
            !plan.place(
                real, save,
                FileUtility::getNewFileNameWithTitle(QFileInfo(r).fileName(), title, int32_t(sn) + k++))) {
            QVLOG_ERROR("%s ファイルコピー失敗", qUtf8Printable(r));
            return isRegularFile(r) ? ActErr_SameNameFileExist : ActErr_FileNotExist;
        }
        resultCopies << copy;
        filePaths << real;
    }
    for (qsizetype i = 0; i < infos.size(); ++i) {
        QVariantMap m = infos[i].toMap();
        if (resultCopies.size() == 1)
            m.insert("_inResultPath", resultCopies.front());
        else if (i < resultCopies.size())
            m.insert("_inResultPath", resultCopies[i]);
        infos[i] = m;
    }
    // The plists go in already pointing at the new files; one that is not of its form goes in as
    // it is.
    for (qsizetype i = 0; i < infos.size(); ++i) {
        QString source = plistSources[i];
        if (const auto rewritten = rewrittenPlist(source, infos[i].toMap(), crop, int(i)))
            source = *rewritten;
        t.copy(source, plistPlaces[i]);
    }
    if (crop) {
        // The crop form keeps the source's raw page images.
        const QString srcRaw = FileUtility::getRawManagedFolderPath(srcID);
        if (FileUtility::isValidContentID(srcID) && isRealFolder(srcRaw))
            for (const QFileInfo& f :
                 QDir(srcRaw).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
                if (f.suffix() == u"raw") {
                    const auto to = checkedJoin(rawFolder, f.fileName());
                    if (!to || QFileInfo::exists(*to)) return ActErr_SameNameFileExist;
                    t.link(f.filePath(), *to);
                }
    }
    info.set("_inPlistBookInfos", infos);
    QVLOG_INFO("ContentOperate BookCorrect end.");
    return ActErr_OK;
}

} // namespace qv::reg
