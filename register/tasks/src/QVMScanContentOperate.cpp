// The file side of a content handed over by the older scan manager: its check, and its files
// named by the manager's rules (a head with a serial, or the scan date with "_NNN" on a
// collision; a card's or receipt's two sides as one name pair) into the save folder, its
// thumbnails into the managed folder, all planned into the caller's journalled change.

#include "ScanContentOperate.h"

#include "DBController.h"
#include "EngineStrings.h"
#include "FileNames.h"

#include "register/files/FileUtility.h"

#include "qv/plist/QtPlist.h"
#include "qv/strings/LocalizedString.h"

#include "QVLog/QVLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace qv::reg {

namespace {

// The naming type that uses the given head and a serial; types 0 to 2 use the scan date.
constexpr int64_t kSerialNaming = 3;

// Splits at the last dot: "a.b.jpg" gives {"a.b", "jpg"}. A dot in first place does not start an
// extension, so ".jpg" gives {".jpg", ""}.
std::pair<QString, QString> splitName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

QString extensionOf(const QString& path) {
    return splitName(QFileInfo(path).fileName()).second;
}

// A title must be able to stand as a plain, visible file name, so separators and a leading dot are
// refused.
bool usableTitle(const QString& title) {
    return !title.isEmpty() && !title.contains(u'/') && !title.contains(u':') && !title.startsWith(u'.');
}

} // namespace

// Has to pass before addAllFileFromQVMScan, which reads _saveFolderPath without testing it.
ActionErr ContentOperate::checkManagerConnectValue(const ActionInfo_SCAN& info) {
    if (info._contentID.isEmpty() || !info._scanData || !info._saveFolderPath ||
        info._saveFolderPath->isEmpty()) {
        QVLOG_ERROR("情報エラー");
        return ActErr_InfoError;
    }
    if (!QFileInfo::exists(*info._saveFolderPath)) {
        QVLOG_ERROR("%s 保存先フォルダが存在しない", qUtf8Printable(*info._saveFolderPath));
        return ActErr_FolderNotExist;
    }
    // One page with an image path is enough; pages without one are skipped at the intake.
    for (const auto& s : *info._scanData)
        if (!s->imgPath.isEmpty()) return ActErr_OK;
    QVLOG_ERROR("ファイルは0ページです。");
    return ActErr_0Page;
}

// Gives the head for serial naming and the current date as text for types 0 to 2. An empty head is
// accepted only with a digit count other than 0, since the serial then still makes a name: "" with
// 3 passes, "" with 0 gives nullopt.
std::optional<QString> ContentOperate::getManagerConnectTitle(const std::optional<QString>& fileNameHead,
                                                              int64_t fileNameType, int64_t fileNameDigit) {
    if (fileNameType == kSerialNaming) {
        if (fileNameHead && (fileNameDigit != 0 || !fileNameHead->isEmpty())) return fileNameHead;
    } else if (fileNameType >= 0 && fileNameType <= 2) {
        // Indexed by the naming type: 0 picks 51, 1 picks 4 and 2 picks 3.
        static const int kFormatNumbers[] = {51, 4, 3};
        // Two lookups: the first text, with the number added, is itself the key of the date
        // format.
        const QString key = localizedString(QStringLiteral("scan_date_format_key")) +
                            QString::number(kFormatNumbers[fileNameType]);
        const QString format =
            qv::strings::hasLocalizedString(key) ? localizedString(key) : QStringLiteral("yyyyMMdd");
        // The C locale keeps month and day names in the file name independent of the user's
        // language.
        return QLocale::c().toString(QDateTime::currentDateTime(), format);
    }
    QVLOG_WARN("Quvindra Manager Connect info error.");
    return std::nullopt;
}

// Names each page that has an image, plans its copy and its thumbnails into `t`, and sets the
// content's title from the names. Copies planned before an error stay in `t` and paths already
// changed stay changed, so neither should be used after a failure.
ActionErr ContentOperate::addAllFileFromQVMScan(ActionInfo_SCAN& info, const QVariantMap& fileNameInfo,
                                                FileTransaction& t) {
    QVLOG_INFO("ContentOperate addAllFileFromQVMScan start.");
    const auto failed = [&](const char* log, ActionErr code) {
        QVLOG_ERROR("%s", log);
        return code;
    };
    const QString thumbFolder = FileUtility::getThumbnailManagedFolderPath(info._contentID);
    const QVariant typeValue = fileNameInfo.value("FileNameType");
    const QVariant headValue = fileNameInfo.value("FileNameHead");
    const QVariant digitValue = fileNameInfo.value("FileNameDigit");
    if (!qv::plist::variantIsPlainNumber(typeValue) || headValue.typeId() != QMetaType::QString ||
        !qv::plist::variantIsPlainNumber(digitValue))
        return failed("目標フォルダ読み取り失敗、連番情報を獲得失敗", ActErr_InfoError);
    // A number that does not fit becomes -1, a type getManagerConnectTitle refuses.
    const int64_t type = qv::plist::variantAsInteger(typeValue).value_or(-1);
    const int64_t digit = qv::plist::variantAsInteger(digitValue).value_or(0);
    const QString save = QDir::cleanPath(*info._saveFolderPath);
    const bool caseSensitive = checkIsSystemCaseSensitive(save);
    const auto title = getManagerConnectTitle(headValue.toString(), type, digit);
    if (!title) return failed("Manager共存のタイトルを取得に失敗", ActErr_InfoError);

    // The list is copied but its elements are shared pointers, so the new paths written below
    // reach the pages held by `info`.
    ScanDataList pages = info._scanData.value_or(ScanDataList());
    std::vector<std::shared_ptr<ScanData>> named;
    for (const auto& s : pages)
        if (!s->imgPath.isEmpty()) named.push_back(s);
    // The copies are only planned, so the disk does not show these names yet. The name search gets
    // them in this list, to keep two pages from receiving the same name.
    QStringList given; // names planned by this intake, in the compared form
    // In a folder that ignores case, "Scan.JPG" and "scan.jpg" must count as one name.
    const auto compared = [&](const QString& n) { return caseSensitive ? n : n.toLower(); };
    const auto nextName = [&](const QString& ext) {
        return type == kSerialNaming
                   ? FileUtility::getNewFileNameForQVM(*title, int32_t(digit), ext, save, caseSensitive,
                                                       given)
                   : FileUtility::getNewFileNameForTimeQVM(*title, ext, save, caseSensitive, given);
    };

    QStringList pair;
    // A card or receipt has at most two sides. With only one it is named like any other page.
    if ((info._contentType == kContentCard || info._contentType == kContentReceipt) && named.size() >= 3)
        return failed("Info Error.", ActErr_InfoError);
    if ((info._contentType == kContentCard || info._contentType == kContentReceipt) && named.size() == 2) {
        const auto [base, ext] = splitName(nextName(extensionOf(named.front()->imgPath)));
        QStringList registered;
        // Failing to read the registered names does not stop the intake; the test against the disk
        // still applies.
        try {
            registered = FileUtility::getRegisteredSubNamesInFolder(save, caseSensitive);
        } catch (const std::exception&) {
            registered.clear();
        }
        const QDir dir(save);
        const auto taken = [&](const QString& n) {
            return QFileInfo::exists(dir.filePath(n)) || registered.contains(compared(n));
        };
        // Looks for a stem whose two names are both free. Base "scan" first tries "scan.jpg" with
        // "scan_001.jpg". If "scan_001.jpg" exists, i = 1 fails as well, because its first name is
        // that same file, and i = 2 gives "scan_002.jpg" with "scan_002_001.jpg". Both sides take
        // the front page's extension.
        for (int64_t i = 0;; ++i) {
            const QString stem =
                i == 0 ? base
                       : base + u'_' +
                             (i < 1000 ? QString::asprintf("%03lld", qlonglong(i)) : QString::number(i));
            const QString dotExt = ext.isEmpty() ? QString() : u'.' + ext;
            const QString first = stem + dotExt;
            const QString second = stem + QStringLiteral("_001") + dotExt;
            if (taken(first) || taken(second)) continue;
            pair = {first, second};
            break;
        }
        // The title comes from the first side, so it does not carry the second side's "_001".
        const QString pairTitle = Common::trimContentTitle(splitName(pair.front()).first);
        if (!checkFileNameValid(pairTitle))
            return failed("Manager共存のタイトルは特殊文字があります、タイトルを使用されてはならない",
                          ActErr_InfoError);
        info._title = pairTitle;
    }
    if (pages.empty()) {
        QVLOG_INFO("ContentOperate addAllFileFromQVMScan end.");
        return ActErr_OK;
    }
    int thumbCounter = 1;
    // Counts only pages with an image, the same ones as `named`, so it stays within the two names
    // of `pair`.
    int index = 0;
    bool thumbFolderMade = false;
    for (const auto& s : pages) {
        if (s->imgPath.isEmpty()) continue;
        QString name;
        if (!pair.isEmpty()) {
            name = pair[index];
        } else {
            name = nextName(extensionOf(s->imgPath));
            const QString t = Common::trimContentTitle(splitName(name).first);
            if (!usableTitle(t))
                return failed("Manager共存のタイトルは特殊文字があります、タイトルを使用されてはならない",
                              ActErr_InfoError);
            // Set again for each page, so with several pages the last page's name gives the title.
            info._title = t;
        }
        ++index;
        // Normalised before it is remembered and joined to the folder, so the list and the planned
        // file have the same spelling.
        name = name.normalized(QString::NormalizationForm_C);
        given << compared(name);
        // The page file is the older manager's own: only a regular file is taken, never a link.
        if (!QDir::isAbsolutePath(s->imgPath) || !isRegularFile(s->imgPath))
            return failed("実際ファイルのコピーやハードリンクを作成失敗", ActErr_FileNotExist);
        const QString dst = save + u'/' + name;
        t.copy(s->imgPath, dst);
        // Changed only after the copy is planned, since the copy needs the old path as its source.
        s->imgPath = dst;
        for (const auto& th : s->thumbnailArray)
            for (int side : {1, 2}) {
                QString& p = side == 1 ? th->thumbnailImgPathFront : th->thumbnailImgPathBack;
                const int64_t page = side == 1 ? th->pageNumFront : th->pageNumBack;
                // A thumbnail that is missing does not stop the content.
                if (p.isEmpty() || !QDir::isAbsolutePath(p) || !isRegularFile(p)) continue;
                // The folder is made for the first usable thumbnail only, so a content without
                // thumbnails gets no empty folder.
                if (!thumbFolderMade) {
                    QDir().mkpath(thumbFolder);
                    thumbFolderMade = true;
                }
                // A single page names its thumbnails by their page numbers: front 1 and back 2
                // give "1.thumbnail.jpg" and "2.thumbnail.jpg". With more pages a counter runs
                // across all of them, so equal page numbers on different pages do not collide.
                const QString thumbName = pages.size() == 1
                                              ? QStringLiteral("%1.thumbnail.jpg").arg(page)
                                              : QStringLiteral("%1.thumbnail.jpg").arg(thumbCounter++);
                const QString to = thumbFolder + u'/' + thumbName;
                t.copy(p, to);
                p = to;
            }
    }
    QVLOG_INFO("ContentOperate addAllFileFromQVMScan end.");
    return ActErr_OK;
}

} // namespace qv::reg
