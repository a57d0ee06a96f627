/*
 * Turns the content maps of a selection into the rows shown by the metadata panes.
 * sortMetaSelection() splits the maps by document type and gathers their processing state; the
 * section functions build rows from lists of such maps. A row is a map with a name and usually a
 * detail. For one content the detail is its value; for several, fields are compared across the
 * contents, and the boolean false stands for differing values. Values are read along dotted key
 * paths by the typed readers in metavalues, which give nothing for a missing key or another stored
 * type.
 */
#include "dazu/meta/QVHMetaInfoSections.h"

#include "dazu/common/CLCommon.h"
#include "dazu/common/Routes/ContentFileChecks.h"
#include "dazu/common/Routes/DocumentPaths.h"
#include "dazu/common/Routes/MainWindowQueries.h"
#include "dazu/common/Routes/NumberHelpers.h"
#include "dazu/state/Restricted.h"

#include "QVDBManager/Entities.h"
#include "QVDBManager/ItemKeys.h"
#include "qv/appkit/Appearance.h"
#include "qv/workspace/Workspace.h"

#include <QFileInfo>

#include <QLocale>
#include <QMimeDatabase>
#include <cmath>
#include <functional>

namespace qv::dazu {

namespace K = db::ItemKey::Text;
using db::FileType;

namespace {

// Compared with getFoldertype(): while it matches, the folder row shows the trash's name instead
// of a path.
constexpr int kTrashFolderType = 12;

QString localizedText(const char* key) {
    return routesLocalizer()(QLatin1String(key));
}

// Builds the dotted form that valueAt() splits again, so neither part may contain a dot of its
// own.
QString path2(const char* a, const char* b) {
    return QLatin1String(a) + QLatin1Char('.') + QLatin1String(b);
}

// Walks the nested maps one key at a time and gives nothing as soon as a key is missing or a value
// on the way is not a map. With {a: {b: 3}} the path "a.b" gives 3; with {a: 5} it gives nothing,
// because 5 cannot be entered.
std::optional<QVariant> valueAt(const QVariantMap& content, const QString& keyPath) {
    const QStringList parts = keyPath.split(QLatin1Char('.'));
    QVariant current = content;
    for (const QString& part : parts) {
        if (current.typeId() != QMetaType::QVariantMap) return std::nullopt;
        const QVariantMap map = current.toMap();
        const auto it = map.constFind(part);
        if (it == map.cend()) return std::nullopt;
        current = *it;
    }
    return current;
}

bool isIntegerType(int id) {
    // Doubles, booleans and texts are left out on purpose of the check: a stored 1.0 or "1" is
    // treated as no integer, not converted.
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt ||
           id == QMetaType::ULongLong || id == QMetaType::Short || id == QMetaType::Long;
}

std::optional<qint64> integerOf(const QVariantMap& c, const char* key) {
    return metavalues::integer(c, QLatin1String(key));
}
std::optional<QString> textOf(const QVariantMap& c, const char* key) {
    return metavalues::text(c, QLatin1String(key));
}

QString docTypeText(qint64 raw) {
    // A number outside 1 to 4 gives an empty text, which basicSeveral() turns into "no value"
    // before it compares.
    switch (raw) {
    case 1:
        return localizedText("IDS_Meta_BasicInfo_Doctype_Doc");
    case 2:
        return localizedText("IDS_Meta_BasicInfo_Doctype_Photo");
    case 3:
        return localizedText("IDS_Meta_BasicInfo_Doctype_Card");
    case 4:
        return localizedText("IDS_Meta_BasicInfo_Doctype_Receipt");
    }
    return {};
}

// The compared form of a file type: page collections read as JPEG.
QString fileTypeText(qint64 raw) {
    // Types 2 and 3 share one text, so a selection that mixes them still counts as having one file
    // type.
    switch (raw) {
    case 1:
        return QStringLiteral("PDF File");
    case 2:
    case 3:
        return QStringLiteral("JPEG");
    case 4:
        return QStringLiteral("Other");
    }
    return {};
}

// The description of a type identifier; empty when it has none.
QString typeDescription(const QString& identifier) {
    // The identifier is tried as a MIME name first; if that is unknown, it is mapped to a MIME
    // name and looked up again. The callers use an empty result as the sign to try the file's path
    // instead.
    if (identifier.isEmpty()) return {};
    QMimeDatabase db;
    QMimeType mime = db.mimeTypeForName(identifier);
    if (!mime.isValid()) {
        if (const auto name = qv::workspace::mimeForTypeIdentifier(identifier.toStdString()))
            mime = db.mimeTypeForName(QString::fromStdString(*name));
    }
    return mime.isValid() ? mime.comment() : QString();
}

QString folderOf(const QString& path) {
    if (path.isEmpty()) return {};
    // Works on the text alone, without touching the disk: "/a/b.pdf" gives "/a", "/b.pdf" gives
    // "/", and "b.pdf" gives an empty text.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString resolvedBookmark(const QVariantMap& item) {
    // No bookmark and a bookmark that does not resolve both end as an empty path, which
    // existsFor() rejects.
    const auto bookmark = textOf(item, K::bookmarkPathKey);
    if (!bookmark) return {};
    return getFileFromBookmark(*bookmark).value_or(QString());
}

bool existsFor(const QString& path, const QString& contentId) {
    // The test is made on the path that getTrushfilePath() returns for this content, while the
    // callers go on to keep the path they passed in.
    return !path.isEmpty() && QFileInfo::exists(getTrushfilePath(path, contentId));
}

// A page's full path if it exists, else its resolved bookmark if that exists.
std::optional<QString> pagePath(const QVariantMap& page, const QString& contentId) {
    if (const auto full = textOf(page, K::fullPathKey); full && existsFor(*full, contentId)) return *full;
    const QString resolved = resolvedBookmark(page);
    if (existsFor(resolved, contentId)) return resolved;
    return std::nullopt;
}

QVariantList pagesOf(const QVariantMap& content) {
    const auto v = valueAt(content, QLatin1String(K::documentsKey));
    return v && v->typeId() == QMetaType::QVariantList ? v->toList() : QVariantList();
}

// Every page's path, or none when a page is missing.
QStringList allPagePaths(const QVariantList& pages, const QString& contentId) {
    // The result is all or nothing. With three pages of which one cannot be found, the list holds
    // two paths, which is fewer than the pages, and is emptied, so a caller never gets part of a
    // document.
    QStringList list;
    for (const QVariant& page : pages)
        if (const auto p = pagePath(page.toMap(), contentId)) list << *p;
    if (!list.isEmpty() && list.size() < pages.size()) list.clear();
    return list;
}

// The main path is used for the folder, the type description and the password and may name a file
// that is not there; the existing list holds only paths that passed the existence test.
struct Paths {
    QString main;
    QStringList existing;
};

Paths pathsOf(const QVariantMap& content) {
    const QString contentId = textOf(content, K::contentIdKey).value_or(QString());
    // A content without a file type is handled as a PDF, so it takes the single-file way below.
    const qint64 fileType = integerOf(content, K::fileTypeKey).value_or(qint64(FileType::pdf));
    Paths paths;
    if (fileType == qint64(FileType::jpegCollection)) {
        const QVariantList pages = pagesOf(content);
        // A page collection with a content folder is located by its first page; without one, the
        // bookmark of the content itself is used. A collection that has a folder but no pages
        // returns with both fields empty.
        if (textOf(content, K::contentFolderKey)) {
            if (pages.isEmpty()) return paths;
            paths.main = pagePath(pages.first().toMap(), contentId).value_or(QString());
        } else {
            paths.main = resolvedBookmark(content);
        }
        if (!pages.isEmpty()) paths.existing = allPagePaths(pages, contentId);
        return paths;
    }
    paths.main = textOf(content, K::fullPathKey).value_or(QString());
    // The bookmark is a fallback for a missing or empty full path. It is not tried when the full
    // path is set but its file is absent; the main path then stays and the existing list remains
    // empty.
    if (paths.main.isEmpty()) paths.main = resolvedBookmark(content);
    if (existsFor(paths.main, contentId)) paths.existing << paths.main;
    return paths;
}

// Gives "-" for a file type that is missing or outside 1 to 3 and for a count of zero, but an
// empty text when the count itself is missing. basicSeveral() later shows a shared empty text as
// "-" too, while basicOne() leaves it empty.
QString pageCountText(const QVariantMap& content) {
    const auto fileType = integerOf(content, K::fileTypeKey);
    if (!fileType || *fileType < 1 || *fileType > 3) return QStringLiteral("-");
    const auto pages = integerOf(content, K::totalPagesKey);
    if (!pages) return {};
    if (*pages == 0) return QStringLiteral("-");
    const QString format =
        localizedText(*pages == 1 ? "IDS_Meta_BasicInfo_Page" : "IDS_Meta_BasicInfo_Pages");
    // The digits follow the first preferred language; if the conversion gives nothing, the plain
    // number is used.
    const bool arabic = qv::appkit::firstPreferredLanguage().startsWith(QLatin1String("ar"));
    const QString number = arabic ? covnIntValueToStringForArabic(*pages).value_or(QString::number(*pages))
                                  : QString::number(*pages);
    // The singular text may come without a placeholder. Calling arg() on such a text would not
    // insert the number and would make Qt print a warning, so the text is returned as it stands.
    return format.contains(QLatin1String("%1")) ? format.arg(number) : format;
}

// The file a content's password is read from: its copy in the trash while the trash is shown.
QString passwordFile(const QVariantMap& content, const QString& path) {
    return getTrushfilePath(path, textOf(content, K::contentIdKey).value_or(QString()));
}

QString passwordText(const QVariantMap& content, const QString& path) {
    // In the data-sync view the answer comes from the flag in the content, and a missing flag
    // counts as no password. Otherwise the file is opened, which is why basicSeveral() does not
    // call this for a selection of local files.
    bool has = false;
    if (isDataSync())
        has = metavalues::flag(content, QStringLiteral("password")).value_or(false);
    else
        has = isPdfFileHasPsw(passwordFile(content, path));
    return basicPasswordText(has);
}

// The application the scan went to; `emptyFallsBack` also takes the scan's entry for an empty text.
QString appPathOf(const QVariantMap& content, bool emptyFallsBack) {
    const auto own = textOf(content, K::extAppPathKey);
    // The flag matters when the content's own entry is an empty text. basicOne() passes false and
    // gets that empty text; basicSeveral() passes true and gets the entry from the scan.
    if (own && !(emptyFallsBack && own->isEmpty())) return *own;
    return metavalues::text(content, path2(K::scanInfoKey, K::scanExtAppPathKey)).value_or(QString());
}

QString dateText(const QVariantMap& content, const QString& keyPath) {
    const auto d = metavalues::date(content, keyPath);
    return d ? CovnDateToStringWithTime(*d) : QString();
}

QVariantMap row(const QString& name, const std::optional<QVariant>& detail) {
    QVariantMap r{{QStringLiteral("name"), name}};
    // A row without a detail differs from a row whose detail is false: the first has nothing to
    // show, the second stands for values that differ.
    if (detail) r.insert(QStringLiteral("detail"), *detail);
    return r;
}

// A row that also carries the key of its title: the panes tell rows apart by it.
QVariantMap keyed(const char* key, const std::optional<QVariant>& detail) {
    QVariantMap r = row(localizedText(key), detail);
    r.insert(QStringLiteral("key"), QLatin1String(key));
    return r;
}

QString modifiedDateTitle() {
    return localizedText(isDataSync() ? "IDS_DATASYNC_MENUITEM_MODIFYDATE_TITLE"
                                      : "IDS_Metabasic_modifydate");
}

bool isSyncing(const QVariantMap& content) {
    // A missing status compares unequal to the number, so a content without one is not syncing.
    return integerOf(content, K::dataSyncStatusKey) == qint64(db::DataSyncStatus::syncing);
}

// Builds the rows for a single content, in table order. Running work takes precedence over stored
// values: the title, the file size and the folder can be replaced by a progress text. Besides the
// rows it fills in what a pane needs to act on the content, such as its ids, its existing files
// and whether its type can be changed.
QVHBasicSectionData basicOne(const QVariantMap& content, const QVHContentStatus& status) {
    QVHBasicSectionData out;
    out.onlyOne = true;
    out.fileCouldAccess = true;
    const bool dataSync = isDataSync();
    const auto docType = integerOf(content, K::docTypeKey);
    const auto fileType = integerOf(content, K::fileTypeKey);
    const bool pdf = fileType == qint64(FileType::pdf);
    const QString contentId = textOf(content, K::contentIdKey).value_or(QString());
    Paths paths = pathsOf(content);
    const QString aiText = localizedText("IDS_OMBRA_AIOCR_Handle_Title");

    QVariantList& rows = out.rows;
    rows << keyed("IDS_Metabasic_doctype", docTypeText(docType.value_or(1)));
    QString title;
    // The order settles which text wins when several states are set: recognition, then feedback,
    // then AI extraction, and only then the stored title.
    if (status.isOCR)
        title = localizedText("IDS_State_Recogning");
    else if (status.isfeedbacking)
        title = localizedText("IDS_State_Feedbacking");
    else if (status.isAIOCRExtracting)
        title = aiText;
    else
        title = textOf(content, K::titleKey).value_or(QString());
    rows << keyed("IDS_Metabasic_title", title);
    rows << keyed("IDS_Metabasic_scandate", dateText(content, path2(K::scanInfoKey, K::createDateKey)));
    rows << row(modifiedDateTitle(), dateText(content, QLatin1String(K::modifiedDateKey)));
    QString description = typeDescription(textOf(content, K::uniformTypeIdKey).value_or(QString()));
    if (description.isEmpty()) description = localizedTypeDescriptionOf(paths.main);
    rows << keyed("IDS_Metabasic_filetype", description);
    // Photos and contents without a document type get no such row, although the type row above
    // shows a missing type as type 1.
    const bool searchableRow = pdf && docType && (*docType == 1 || *docType == 3 || *docType == 4);
    if (searchableRow) {
        QString text;
        if (dataSync) {
            // Three outcomes: 1 reads yes, 0 reads no, and a missing or other value reads "-".
            const auto flag = metavalues::integer(content, QStringLiteral("searchable_pdf"));
            text = flag == 1   ? localizedText("IDS_Title_Button_YES")
                   : flag == 0 ? localizedText("IDS_Title_Button_NO")
                               : QStringLiteral("-");
        } else {
            // For a local file this is a text to show for now. The real answer is not worked out
            // here; checkSearchable at the end says whether it still has to be looked up.
            text = status.isAIOCRExtracting ? aiText : localizedText("IDS_State_Recogning");
        }
        rows << keyed("IDS_CloudMetabasic_SearchablePDF", text);
    }
    QString size;
    if (pdf && status.isAIOCRExtracting)
        size = aiText;
    else if (const auto bytes = integerOf(content, K::fileSizeKey))
        size = formatedFileSize(*bytes);
    rows << keyed("IDS_Metabasic_filesize", size);
    rows << keyed("IDS_Metabasic_totalpage", pageCountText(content));
    if (!dataSync) {
        QString folder;
        if (getFoldertype() == kTrashFolderType) {
            folder = localizedText("IDS_SidebarItem_Name_Trash");
            // While the trash is shown, the content hands out no existing files: fileInfo gets an
            // empty list. The main path is kept, because the password row below still needs it.
            paths.existing.clear();
        } else if (status.isAIOCRExtracting) {
            folder = aiText;
        } else {
            folder = folderOf(paths.main);
        }
        rows << keyed("IDS_Metabasic_filepath", folder);
    }
    if (pdf) rows << keyed("IDS_CERTIFICATE_ENTRY_PSWEX", passwordText(content, paths.main));
    if (!dataSync) rows << keyed("IDS_Metabasic_extapp", getAppDisplayName(appPathOf(content, false)));

    if (const auto id = textOf(content, K::objectIdKey)) out.objectIds << *id;
    // Title candidates are collected for type 1 alone, and a missing type does not count as 1
    // here.
    if (docType == 1)
        for (const char* key : {K::title_1Key, K::title_2Key, K::title_3Key})
            if (const auto t = textOf(content, key)) out.titleCandidates << *t;
    out.filemodle = content;
    out.doctypeChangeable = fileType && *fileType != qint64(FileType::other);
    out.fileInfo.insert(QLatin1String(K::contentIdKey), contentId);
    out.fileInfo.insert(QLatin1String(K::fullPathKey), paths.existing);
    if (isSyncing(content)) out.fileInfo.insert(QLatin1String(K::dataSyncStatusKey), true);

    // Decides whether the searchable row keeps its progress text. It starts as true so that a
    // content without the row asks for no check. With the row, a missing process status or one
    // with neither the PDF-making nor the extracting bit makes it false, and checkSearchable
    // becomes true; either bit keeps the text, as the work is still running.
    bool leaveRow = true;
    if (searchableRow && !dataSync) {
        const auto process = integerOf(content, K::processStatusKey);
        if (!process)
            leaveRow = false;
        else if (*process & db::QVContentProcessStatus::searchablePdfMaking)
            leaveRow = true;
        else
            leaveRow = (*process & db::QVContentProcessStatus::AIOCRExtracting) != 0;
    }
    out.checkSearchable = !leaveRow && !dataSync;
    return out;
}

// One compared value of several contents: set while all contents examined so far agree.
struct Compared {
    // Once false it stays false, and the stored text is then no longer used for a row.
    bool same = true;
    QString stored;
    // Compares the value of content `index`; a value of none stores nothing first and differs later.
    void take(qsizetype index, const std::optional<QString>& value) {
        if (!same) return;
        if (index == 0) {
            // A first value of none is kept as an empty text, but a later none counts as a
            // difference. Two contents whose document type has no text are therefore shown as
            // differing, whereas two missing titles, which are passed in as empty texts, agree.
            stored = value.value_or(QString());
        } else if (!value || *value != stored) {
            same = false;
        }
    }
    // The same for a value shown as a text made from `raw`: equal raw values make equal texts, so
    // the text is made only for a raw value that differs from the first one.
    void takeShown(qsizetype index, const QVariant& raw, const std::function<QString()>& shown) {
        if (!same) return;
        if (index == 0) {
            firstRaw = raw;
            // The text of the first content is always made, since the later ones may have to be
            // compared with it.
            stored = shown();
        } else if (!(raw.isValid() && raw == firstRaw && raw.typeId() == firstRaw.typeId())) {
            // Unequal raw values do not settle the matter: two sizes that are one byte apart may
            // read the same once formatted, so the texts decide. An invalid raw value, meaning a
            // missing one, also goes by its text.
            take(index, shown());
        }
    }
    QVariant firstRaw;
};

// Compares the contents field by field in one walk and makes the rows afterwards. Each field stops
// being computed at its first difference, so the cost falls as fields drop out. File access for
// passwords is put off: the paths go out in passwordPaths.
QVHBasicSectionData basicSeveral(const QVariantList& files, const QVHContentStatus&) {
    QVHBasicSectionData out;
    const bool dataSync = isDataSync();
    const QLocale numberFormatter;
    Compared docType, title, scanDate, modDate, fileType, fileSize, pages, folder, app, password;
    bool allPdf = true;
    QString storedTypeId, fallbackDescription;
    std::optional<QString> fallbackPath;
    auto shortDate = [&](const QVariantMap& c, const QString& keyPath) { return dateText(c, keyPath); };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QVariantMap c = files[i].toMap();
        const QString contentId = textOf(c, K::contentIdKey).value_or(QString());
        // Takes a missing type as type 1, the same default that basicOne() uses for its row.
        const auto rawDocType = integerOf(c, K::docTypeKey).value_or(1);
        if (docType.same) {
            const QString t = docTypeText(rawDocType);
            docType.take(i, t.isEmpty() ? std::nullopt : std::optional<QString>(t));
        }
        // A missing title becomes an empty text, so untitled contents agree with each other.
        title.take(i, textOf(c, K::titleKey).value_or(QString()));
        const QString scanKey = path2(K::scanInfoKey, K::createDateKey);
        // The test comes before the lookup as well as inside takeShown(), to save reading a value
        // that can no longer matter.
        if (scanDate.same)
            scanDate.takeShown(i, valueAt(c, scanKey).value_or(QVariant()),
                               [&] { return shortDate(c, scanKey); });
        const QString modKey = QLatin1String(K::modifiedDateKey);
        if (modDate.same)
            modDate.takeShown(i, valueAt(c, modKey).value_or(QVariant()),
                              [&] { return shortDate(c, modKey); });
        const auto rawFileType = integerOf(c, K::fileTypeKey);
        const qint64 ft = rawFileType.value_or(qint64(FileType::pdf));
        const auto typeId = textOf(c, K::uniformTypeIdKey);
        if (fileType.same) {
            const QString t = fileTypeText(ft);
            fileType.take(i, t.isEmpty() ? std::nullopt : std::optional<QString>(t));
            if (i == 0) {
                // For the first content the identifier is kept only if the file type is "other",
                // since the texts of the remaining types are enough to compare them.
                if (ft == qint64(FileType::other)) storedTypeId = typeId.value_or(QString());
            } else {
                // Two files of type "other" share the text "Other" and would look alike, so their
                // identifiers are compared as well. The comparison is with the identifier of the
                // content just before, and a missing one on either side does not count as a
                // difference.
                if (fileType.same && ft == qint64(FileType::other) && !storedTypeId.isEmpty() && typeId &&
                    *typeId != storedTypeId)
                    fileType.same = false;
                // Overwritten for each further content, so the description made after the walk
                // comes from the last identifier.
                storedTypeId = typeId.value_or(QString());
            }
        }
        if (fileSize.same) {
            const auto bytes = integerOf(c, K::fileSizeKey);
            fileSize.takeShown(i, bytes ? QVariant(*bytes) : QVariant(),
                               [&] { return bytes ? formatedFileSize(*bytes, numberFormatter) : QString(); });
        }
        if (pages.same) {
            const auto fileTypeRaw = integerOf(c, K::fileTypeKey), count = integerOf(c, K::totalPagesKey);
            // The text depends on both.
            const QVariant raw = QVariantList{fileTypeRaw ? QVariant(*fileTypeRaw) : QVariant(),
                                              count ? QVariant(*count) : QVariant()};
            // A PDF with 5 pages and a JPEG collection with 5 pages have unequal raw pairs, but
            // both texts are the same, so the row still shows one common count.
            pages.takeShown(i, raw, [&] { return pageCountText(c); });
        }
        if (folder.same) {
            QString path;
            if (rawFileType && *rawFileType != qint64(FileType::jpegCollection)) {
                path = textOf(c, K::fullPathKey).value_or(QString());
                if (path.isEmpty()) path = resolvedBookmark(c);
            } else if (textOf(c, K::contentFolderKey)) {
                const QVariantList list = pagesOf(c);
                if (!list.isEmpty()) path = pagePath(list.first().toMap(), contentId).value_or(QString());
            } else {
                path = getTrushfilePath(resolvedBookmark(c), contentId);
            }
            // Only the last one is kept: it is described once, after the walk.
            if (!typeId) fallbackPath = path;
            // Folders are compared, not files: "/a/x.pdf" and "/a/y.pdf" both give "/a" and agree.
            folder.take(i, folderOf(path));
        }
        // The path is compared here, and the display name is looked up once after the walk.
        if (app.same) app.take(i, appPathOf(c, true));
        if (allPdf && password.same) {
            // One content that is not a PDF takes the password row away for the selection; further
            // contents are then not looked at for passwords.
            if (rawFileType != qint64(FileType::pdf)) {
                allPdf = false;
            } else {
                QString path = textOf(c, K::fullPathKey).value_or(QString());
                if (path.isEmpty()) path = resolvedBookmark(c);
                // Opening every file would hold the window up over a large selection: the files are
                // read on a worker, the data-sync view's flags here.
                if (dataSync)
                    password.take(i, passwordText(c, path));
                else
                    out.passwordPaths << passwordFile(c, path);
            }
        }
        if (const auto id = textOf(c, K::objectIdKey)) out.objectIds << *id;
        // The password is not part of this test. When no field here has a common value, the
        // remaining contents cannot change a row, so the walk ends and the ids, which would be
        // incomplete, are dropped.
        const bool allDiffer = !docType.same && !title.same && !scanDate.same && !modDate.same &&
                               !fileType.same && !fileSize.same && !pages.same && !folder.same && !app.same;
        if (allDiffer) {
            out.objectIds.clear();
            break;
        }
    }
    if (fallbackPath) fallbackDescription = localizedTypeDescriptionOf(*fallbackPath);
    // A shared value goes out as a text and a difference as the boolean false, so a reader has to
    // look at the type: a shared empty text is not a difference.
    auto detail = [](const Compared& v) -> QVariant { return v.same ? QVariant(v.stored) : QVariant(false); };
    QVariantList& rows = out.rows;
    rows << keyed("IDS_Metabasic_doctype", detail(docType));
    rows << keyed("IDS_Metabasic_title", detail(title));
    rows << keyed("IDS_Metabasic_scandate", detail(scanDate));
    rows << row(modifiedDateTitle(), detail(modDate));
    // Stays unset when the types agree but neither the identifier nor the path yields a
    // description; the row then carries no detail.
    std::optional<QVariant> typeDetail;
    if (!fileType.same) {
        typeDetail = QVariant(false);
    } else if (const QString d = typeDescription(storedTypeId); !d.isEmpty()) {
        typeDetail = d;
    } else if (!fallbackDescription.isEmpty()) {
        typeDetail = fallbackDescription;
    }
    rows << keyed("IDS_Metabasic_filetype", typeDetail);
    rows << keyed("IDS_Metabasic_filesize", detail(fileSize));
    QVariant pageDetail = detail(pages);
    if (pages.same && pages.stored.isEmpty()) pageDetail = QStringLiteral("-");
    rows << keyed("IDS_Metabasic_totalpage", pageDetail);
    if (!dataSync)
        rows << keyed("IDS_Metabasic_filepath", getFoldertype() == kTrashFolderType
                                                    ? QVariant(localizedText("IDS_SidebarItem_Name_Trash"))
                                                    : detail(folder));
    // Paths gathered before the first other file type are of no use without the row. The early end
    // of the walk leaves no partial list either: it needs differing file types, and for local
    // files that has already cleared allPdf.
    if (!allPdf) out.passwordPaths.clear();
    // For local files the detail starts empty, because the answer depends on the files listed in
    // passwordPaths, which have not been opened here.
    if (allPdf)
        rows << keyed("IDS_CERTIFICATE_ENTRY_PSWEX", dataSync ? detail(password) : QVariant(QString()));
    if (!dataSync)
        rows << keyed("IDS_Metabasic_extapp",
                      app.same ? QVariant(getAppDisplayName(app.stored)) : QVariant(false));
    return out;
}

} // namespace

namespace metavalues {

std::optional<QString> text(const QVariantMap& content, const QString& keyPath) {
    // The readers in this group check the stored type and do not convert. A number under this path
    // gives nothing instead of its digits, so callers can tell a missing text from an empty one.
    const auto v = valueAt(content, keyPath);
    if (!v || v->typeId() != QMetaType::QString) return std::nullopt;
    return v->toString();
}

std::optional<qint64> integer(const QVariantMap& content, const QString& keyPath) {
    const auto v = valueAt(content, keyPath);
    if (!v || !isIntegerType(v->typeId())) return std::nullopt;
    return v->toLongLong();
}

std::optional<QDateTime> date(const QVariantMap& content, const QString& keyPath) {
    const auto v = valueAt(content, keyPath);
    // A date stored as text does not count here; the due date of an invoice is stored that way and
    // is read through text() and dateFromString().
    if (!v || v->typeId() != QMetaType::QDateTime) return std::nullopt;
    return v->toDateTime();
}

std::optional<bool> flag(const QVariantMap& content, const QString& keyPath) {
    const auto v = valueAt(content, keyPath);
    if (!v || v->typeId() != QMetaType::Bool) return std::nullopt;
    return v->toBool();
}

QDateTime distantFuture() {
    // Stands for "no date" in the date rows. Being a fixed UTC moment, it can be compared for
    // equality whatever the local time zone is.
    return QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
}

QString trimBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    // Line breaks of any kind are not blanks here and stop the trimming. "  a b \n " becomes "a b
    // \n": the last space goes, then the line feed ends the search, so the space before it stays.
    const auto blank = [](QChar c) {
        return c != u'\n' && c != u'\r' && c != QChar::LineSeparator && c != QChar::ParagraphSeparator &&
               c != u'\v' && c != u'\f' && c != QChar(0x85) && c.isSpace();
    };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace metavalues

QString basicPasswordText(bool hasPassword) {
    return localizedText(hasPassword ? "IDS_PDF_HAS_PASSWORD" : "IDS_RightSubMenu_NoSupportApp_Title");
}

// Tells whether a pane can keep what it shows. The id, the modification date and the process
// status count as changed only when both sides have a value and the values differ. The application
// path and the document type are compared as optionals, so a value that appears or disappears is a
// change as well.
bool isSameMetaContent(const QVariantMap& now, const QVariantMap& current) {
    const auto idA = textOf(now, K::objectIdKey), idB = textOf(current, K::objectIdKey);
    if (idA && idB && *idA != *idB) return false;
    const auto dA = metavalues::date(now, QLatin1String(K::modifiedDateKey));
    const auto dB = metavalues::date(current, QLatin1String(K::modifiedDateKey));
    if (dA && dB && *dA != *dB) return false;
    const auto pA = integerOf(now, K::processStatusKey), pB = integerOf(current, K::processStatusKey);
    if (pA && pB && *pA != *pB) return false;
    if (textOf(now, K::extAppPathKey) != textOf(current, K::extAppPathKey)) return false;
    // A content whose document type changed needs other panes, whatever else stayed.
    return integerOf(now, K::docTypeKey) == integerOf(current, K::docTypeKey);
}

bool isSameMetaSelection(const QVariantList& now, const QVariantList& current) {
    // Contents are compared position by position, so the same contents in another order are a
    // different selection.
    if (now.size() != current.size()) return false;
    for (qsizetype i = 0; i < now.size(); ++i)
        if (!isSameMetaContent(now[i].toMap(), current[i].toMap())) return false;
    return true;
}

qint64 QVHMetaSelection::type() const {
    // The whole mask is compared, not its single bits. A selection that mixes kinds matches no
    // case and gives -1, and that includes receipts together with invoices, although each of them
    // alone gives 4.
    switch (kindMask) {
    case kPhoto:
        return 2;
    case kReceipt:
    case kInvoice:
        return 4;
    case kCard:
        return 3;
    case kDocument:
        return 1;
    }
    return -1;
}

const QVariantList& QVHMetaSelection::contentsOfType() const {
    // The first list with contents wins, in the order documents, cards, receipts, photos, which
    // for a mixed selection need not be the only one. The result refers to a member, so it is
    // valid only as long as this selection lives.
    for (const QVariantList* list : {&documents, &cards, &receipts, &photos})
        if (!list->isEmpty()) return *list;
    return documents;
}

QVHMetaSelection sortMetaSelection(const QVariantList& files, bool extendedReceipts) {
    QVHMetaSelection out;
    for (const QVariant& file : files) {
        const QVariantMap c = file.toMap();
        // Only a content that has a process status without the finished bit adds to the state. For
        // one content feedback comes before extraction, and anything else counts as OCR. The flags
        // add up over the selection, so several can be set at the end.
        if (const auto process = integerOf(c, K::processStatusKey);
            process && !(*process & db::QVContentProcessStatus::finished)) {
            const bool feedback = *process & db::QVContentProcessStatus::feedbacking;
            const bool ai = *process & db::QVContentProcessStatus::AIOCRExtracting;
            if (feedback)
                out.status.isfeedbacking = true;
            else if (ai)
                out.status.isAIOCRExtracting = true;
            else
                out.status.isOCR = true;
        }
        // A missing type becomes 0 and lands in the default branch: the content goes into no list
        // and sets no kind, although its processing state has already been counted above.
        switch (integerOf(c, K::docTypeKey).value_or(0)) {
        case 1:
            out.documents << file;
            out.kindMask |= QVHMetaSelection::kDocument;
            break;
        case 2:
            out.photos << file;
            out.kindMask |= QVHMetaSelection::kPhoto;
            break;
        case 3:
            out.cards << file;
            out.kindMask |= QVHMetaSelection::kCard;
            break;
        case 4: {
            out.receipts << file;
            // Without extended receipts an invoice is treated as a receipt. In both cases the
            // content goes into the same list; only the kind differs.
            const bool invoice = extendedReceipts && integerOf(c, K::doctypeStatusKey) == 1;
            out.kindMask |= invoice ? QVHMetaSelection::kInvoice : QVHMetaSelection::kReceipt;
            break;
        }
        default:
            break;
        }
    }
    return out;
}

QVHBasicSectionData basicSectionData(const QVariantList& files, const QVHContentStatus& status) {
    // An empty selection gives default data without rows, so the code below can rely on a first
    // content.
    if (files.isEmpty()) return {};
    if (files.size() == 1) return basicOne(files.first().toMap(), status);
    return basicSeveral(files, status);
}

QVHMemoDateSectionData memoDateSectionData(const QVariantList& files, MemoDateKind kind) {
    const bool document = kind == MemoDateKind::document;
    // The kind selects one set of keys and titles here, and the rest of the function serves
    // documents and photos alike.
    const char* info = document ? K::documentInfoKey : K::photoInfoKey;
    const QString memoPath = path2(info, document ? K::documentMemoKey : K::photoMemoKey);
    const QString datePath = path2(info, document ? K::documentDateKey : K::photoDateKey);
    const QString memoName = localizedText(document ? "IDS_Metadoc_memo" : "IDS_Metaphoto_memo");
    const QString dateName = localizedText(document ? "IDS_Metadoc_date" : "IDS_Metaphoto_date");
    QVHMemoDateSectionData out;
    if (files.isEmpty()) return out;
    const QString syncKey = QLatin1String(K::dataSyncStatusKey);
    if (files.size() == 1) {
        const QVariantMap c = files.first().toMap();
        out.onlyOne = true;
        out.rows << row(memoName, metavalues::text(c, memoPath).value_or(QString()));
        // A missing date goes out as the far-future date and not as an empty detail, so the date
        // row always holds a date when one content is selected.
        out.rows << row(dateName, metavalues::date(c, datePath).value_or(metavalues::distantFuture()));
        if (const auto id = textOf(c, K::objectIdKey)) out.objectIds << *id;
        if (isSyncing(c)) out.fileInfo.insert(syncKey, true);
        return out;
    }
    const QLocale locale;
    bool memosEqual = true, datesEqual = true, syncing = false;
    QString firstMemo, firstDateText;
    // Holds the date of the last content that had one. It is shown only if the day texts agree, so
    // the day fits the whole selection while the time of day is that of one content. If no content
    // has a date, it keeps its far-future start.
    QDateTime kept = metavalues::distantFuture();
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QVariantMap c = files[i].toMap();
        if (memosEqual) {
            const QString memo = metavalues::text(c, memoPath).value_or(QString());
            if (i == 0)
                firstMemo = memo;
            else if (memo != firstMemo)
                memosEqual = false;
        }
        if (datesEqual) {
            QString text;
            if (const auto d = metavalues::date(c, datePath)) {
                kept = *d;
                // Dates are compared by their short day text: two times on the same day agree. A
                // content without a date gives an empty text and so differs from one that has a
                // date.
                text = locale.toString(d->date(), QLocale::ShortFormat);
            }
            if (i == 0)
                firstDateText = text;
            else if (text != firstDateText)
                datesEqual = false;
        }
        if (const auto id = textOf(c, K::objectIdKey)) out.objectIds << *id;
        if (!syncing && isSyncing(c)) syncing = true;
        // With both rows settled as differing, nothing more can be learned, and the partly filled
        // id list is cleared.
        if (!memosEqual && !datesEqual) {
            out.objectIds.clear();
            break;
        }
    }
    out.rows << row(memoName, memosEqual ? QVariant(firstMemo) : QVariant(false));
    out.rows << row(dateName, datesEqual ? QVariant(kept) : QVariant(false));
    // For several contents the key is present with true or false, while for one content it is
    // present only when true. Readers have to test the value, not the presence.
    out.fileInfo.insert(syncKey, syncing);
    return out;
}

// ---- receipts ----------------------------------------------------------------------------------

namespace receiptitem {
bool isItem(qint64 raw) {
    // The valid numbers form two separate blocks, 0 to 19 and 100 to 104, so a plain upper limit
    // would let unknown numbers through.
    return (raw >= 0 && raw <= 19) || (raw >= 100 && raw <= 104);
}

QString storedKey(int item) {
    switch (item) {
    case vendor:
        return QLatin1String(K::vendorKey);
    case vendorKana:
        return QLatin1String(K::vendorKanaKey);
    case taxType:
        return QLatin1String(K::taxTypeKey);
    case taxCategory:
        return QLatin1String(K::taxCategoryKey);
    case category:
        return QLatin1String(K::categoryKey);
    case subcategory:
        return QLatin1String(K::subcategoryKey);
    case date:
        return QLatin1String(K::receiptDateKey);
    case refInvNo:
        return QLatin1String(K::refnumKey);
    case terms:
        return QLatin1String(K::termsKey);
    case duedate:
        return QLatin1String(K::duedateKey);
    case currency:
        return QLatin1String(K::currencySignKey);
    case description:
        return QLatin1String(K::descriptionKey);
    case amount:
        return QLatin1String(K::amountKey);
    case tax:
        return QLatin1String(K::taxKey);
    case paymentMethod:
        return QLatin1String(K::paymentMethodKey);
    case paymentAccount:
        return QLatin1String(K::paymentAccountKey);
    case cardType:
        return QLatin1String(K::cardTypeKey);
    case cardNumber:
        return QLatin1String(K::cardNumberKey);
    case comments:
        return QLatin1String(K::commentsKey);
    case taxGST:
        return QLatin1String(K::gstKey);
    case taxPST:
        return QLatin1String(K::pstKey);
    case taxHST:
        return QLatin1String(K::hstKey);
    case taxQST:
        return QLatin1String(K::qstKey);
    case taxOther:
        return QLatin1String(K::othertaxKey);
    }
    // An item without a stored value, such as the type row, gives an empty key;
    // receiptSectionData() therefore handles that row before it builds a path.
    return {};
}
} // namespace receiptitem

// Writes the shortest text that reads back as the same number and shows at least one decimal in
// the plain form: 1250 gives "1250.0", 12.5 stays "12.5" and 0 gives "0.0". From 1e16 up, and
// below 1e-4 except for zero, the exponent form is used, so 0.00005 gives "5e-05".
QString receiptNumberText(double value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e16 || (magnitude != 0 && magnitude < 1e-4))
        return QString::number(value, 'e', QLocale::FloatingPointShortest);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

namespace {

using namespace receiptitem;

// Says how a value is stored and read. The two date kinds differ: a date is stored as a date
// value, a due date as a text that has to be parsed.
enum class FieldKind { text, date, terms, duedate, number };

struct ReceiptField {
    int item;
    QString title;
    FieldKind kind;
};

// The rows that exist under the switches, in table order (the document kind first when extended).
std::vector<ReceiptField> receiptFields(const QVHReceiptSectionSwitches& sw, bool invoice) {
    const bool ae = sw.extended;
    // The invoice titles and rows need both the extended switch and an invoice; without the switch
    // an invoice gets the receipt's rows.
    const bool inv = ae && invoice;
    std::vector<ReceiptField> f;
    if (ae) f.push_back({type, localizedText("IDS_Metareceipt_Type"), FieldKind::text});
    f.push_back({vendor, localizedText("IDS_Metareceipt_vendor"), FieldKind::text});
    if (sw.kana) f.push_back({vendorKana, localizedText("IDS_Metareceipt_vendorkana"), FieldKind::text});
    f.push_back({taxType, localizedText("IDS_Metareceipt_taxtype"), FieldKind::text});
    f.push_back({taxCategory, localizedText("IDS_Metareceipt_taxcategory"), FieldKind::text});
    f.push_back({category, localizedText("IDS_Metareceipt_category"), FieldKind::text});
    f.push_back({subcategory, localizedText("IDS_Metareceipt_subcategory"), FieldKind::text});
    f.push_back(
        {date, localizedText(inv ? "IDS_MetaInvoice_date" : "IDS_Metareceipt_date"), FieldKind::date});
    if (ae)
        f.push_back(
            {refInvNo, localizedText(inv ? "IDS_MetaInvoice_no" : "IDS_Metareceipt_Refno"), FieldKind::text});
    if (inv) {
        f.push_back({terms, localizedText("IDS_MetaInvoice_Terms"), FieldKind::terms});
        f.push_back({duedate, localizedText("IDS_MetaInvoice_Duedate"), FieldKind::duedate});
    }
    f.push_back({currency, localizedText("IDS_Metareceipt_currency"), FieldKind::text});
    if (ae) f.push_back({description, localizedText("IDS_Metareceipt_Description"), FieldKind::text});
    f.push_back({amount, localizedText("IDS_Metareceipt_amount"), FieldKind::number});
    f.push_back({tax, localizedText("IDS_Metareceipt_tax"), FieldKind::number});
    // At most five tax slots are read, even if the settings hold more, and none if there are no
    // settings. The slot's position gives the item, so slot 2 becomes taxGST + 2; this needs the
    // five tax items to have consecutive numbers in slot order. The title is the name from the
    // settings and is not looked up.
    for (int index = 0; sw.taxSettings && index < 5 && index < sw.taxSettings->size(); ++index) {
        const auto& slot = sw.taxSettings->at(index);
        if (slot.ShowTax == 1) f.push_back({taxGST + index, slot.TaxName, FieldKind::number});
    }
    f.push_back({paymentMethod, localizedText("IDS_Metareceipt_paymentmethod"), FieldKind::text});
    if (ae) f.push_back({paymentAccount, localizedText("IDS_Metareceipt_PaymentAccount"), FieldKind::text});
    f.push_back({cardType, localizedText("IDS_Metareceipt_cardtype"), FieldKind::text});
    f.push_back({cardNumber, localizedText("IDS_Metareceipt_cardnumber"), FieldKind::text});
    f.push_back({comments, localizedText("IDS_Metareceipt_comments"), FieldKind::text});
    return f;
}

QString receiptPath(int item) {
    return path2(K::receiptInfoKey, storedKey(item).toLatin1().constData());
}

std::optional<double> numberAt(const QVariantMap& c, const QString& keyPath) {
    const auto v = valueAt(c, keyPath);
    // Accepts a double alone. An amount stored as an integer counts as missing, and the callers
    // then show 0.0.
    if (!v || v->typeId() != QMetaType::Double) return std::nullopt;
    return v->toDouble();
}

QVariantMap receiptRow(const ReceiptField& f, const std::optional<QVariant>& detail) {
    QVariantMap r = row(f.title, detail);
    // Several rows can bear the same or a user-chosen title, so the item number is what identifies
    // a receipt row.
    r.insert(QStringLiteral("item"), f.item);
    return r;
}

// The detail of a field of one content.
std::optional<QVariant> oneDetail(const QVariantMap& c, const ReceiptField& f) {
    const QString path = receiptPath(f.item);
    switch (f.kind) {
    case FieldKind::text:
        return metavalues::text(c, path).value_or(QString());
    case FieldKind::date:
        return metavalues::date(c, path).value_or(metavalues::distantFuture());
    case FieldKind::terms:
        return isValidTerms(metavalues::text(c, path)).value_or(QString());
    case FieldKind::duedate: {
        const auto stored = metavalues::text(c, path);
        // The due date has three outcomes: no stored text gives the far-future date, a text that
        // cannot be parsed gives a row without a detail, and a readable text gives its date.
        if (!stored) return metavalues::distantFuture();
        const auto read = dateFromString(*stored);
        if (!read) return std::nullopt;
        return *read;
    }
    case FieldKind::number:
        return receiptNumberText(numberAt(c, path).value_or(0.0));
    }
    return std::nullopt;
}

// The text a field of several contents is compared by.
QString comparedText(const QVariantMap& c, const ReceiptField& f, const QLocale& locale,
                     std::optional<QDateTime>& dateRead) {
    const QString path = receiptPath(f.item);
    // Cleared on each call, so a date left from an earlier field cannot be taken for this one. It
    // is set only when a date was really read.
    dateRead.reset();
    switch (f.kind) {
    case FieldKind::text:
        // The same accented letter can be stored as one character or as a letter plus a mark;
        // normalizing makes the two forms compare equal.
        return metavalues::text(c, path).value_or(QString()).normalized(QString::NormalizationForm_C);
    case FieldKind::date:
        if (const auto d = metavalues::date(c, path)) {
            dateRead = *d;
            // The day is taken in local time, so two moments on one local day agree even if their
            // UTC days differ.
            return locale.toString(d->toLocalTime().date(), QLocale::ShortFormat);
        }
        return {};
    case FieldKind::terms:
        return isValidTerms(metavalues::text(c, path)).value_or(QString());
    case FieldKind::duedate:
        if (const auto stored = metavalues::text(c, path))
            if (const auto d = dateFromString(*stored)) {
                dateRead = *d;
                return CovnDateToStringTimeNone(*d);
            }
        return {};
    case FieldKind::number:
        return receiptNumberText(numberAt(c, path).value_or(0.0));
    }
    return {};
}

} // namespace

QVHReceiptSectionData receiptSectionData(const QVariantList& files, const QVHReceiptSectionSwitches& sw) {
    QVHReceiptSectionData out;
    if (files.isEmpty()) return out;
    const QVariantMap first = files.first().toMap();
    // The first content decides for the whole selection: the set of rows, their titles and the
    // type row follow it, and later contents are not asked for their kind.
    const bool invoice = integerOf(first, K::doctypeStatusKey).value_or(0) == qint64(1);
    out.isInvoice = sw.extended && invoice;
    const QString typeText =
        localizedText(invoice ? "IDS_Meta_BasicInfo_Doctype_Invoice" : "IDS_Meta_BasicInfo_Doctype_Receipt");
    const std::vector<ReceiptField> fields = receiptFields(sw, invoice);
    const QString syncKey = QLatin1String(K::dataSyncStatusKey);
    // Adds the tax settings to fileInfo for both return paths below; without settings the key is
    // left out altogether.
    const auto taxSettingsEntry = [&] {
        if (!sw.taxSettings) return;
        QVariantList list;
        for (const auto& setting : *sw.taxSettings)
            list << QVariant::fromValue(setting);
        out.fileInfo.insert(QStringLiteral("TaxSettings"), list);
    };
    if (files.size() == 1) {
        out.onlyOne = true;
        // The type row is filled from the first content's kind, because it has no stored key that
        // oneDetail() could read.
        for (const ReceiptField& f : fields)
            out.rows << receiptRow(f,
                                   f.item == type ? std::optional<QVariant>(typeText) : oneDetail(first, f));
        if (const auto id = textOf(first, K::objectIdKey)) out.objectIds << *id;
        if (isSyncing(first)) out.fileInfo.insert(syncKey, true);
        taxSettingsEntry();
        return out;
    }
    const QLocale locale;
    const size_t n = fields.size();
    std::vector<bool> same(n, true);
    std::vector<QString> firstValue(n);
    QDateTime commonDate = metavalues::distantFuture(), commonDue = metavalues::distantFuture();
    bool syncing = false;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QVariantMap c = files[i].toMap();
        for (size_t k = 0; k < n; ++k) {
            // Skips fields that have already differed. The type row is never compared, so its flag
            // stays true and has to be left out of the test further down.
            if (!same[k] || fields[k].item == type) continue;
            std::optional<QDateTime> dateRead;
            const QString text = comparedText(c, fields[k], locale, dateRead);
            if (i == 0)
                firstValue[k] = text;
            else if (text != firstValue[k])
                same[k] = false;
            // Kept only while the field still agrees. Since agreement is by day, the date shown at
            // the end carries the time of the last content that had one.
            if (same[k] && dateRead) (fields[k].item == date ? commonDate : commonDue) = *dateRead;
        }
        if (const auto id = textOf(c, K::objectIdKey)) out.objectIds << *id;
        if (!syncing && isSyncing(c)) syncing = true;
        // The walk may end once no comparable field is left; counting the type row would keep this
        // from ever happening.
        bool anySame = false;
        for (size_t k = 0; k < n; ++k)
            anySame = anySame || (same[k] && fields[k].item != type);
        if (!anySame) {
            out.objectIds.clear();
            break;
        }
    }
    for (size_t k = 0; k < n; ++k) {
        const ReceiptField& f = fields[k];
        // The dates go out as date values, not as the texts they were compared by. Other common
        // values are the first content's compared text, so shared texts appear in their normalized
        // form.
        QVariant detail;
        if (f.item == type)
            detail = typeText;
        else if (!same[k])
            detail = false;
        else if (f.item == date)
            detail = commonDate;
        else if (f.item == duedate)
            detail = commonDue;
        else
            detail = firstValue[k];
        out.rows << receiptRow(f, detail);
    }
    out.fileInfo.insert(syncKey, syncing);
    taxSettingsEntry();
    return out;
}

namespace carditem {
namespace {
struct CardField {
    const char* title;
    const char* key;
};
// The position in this table is the item number used by storedKey() and titleKey(), so the order
// has to match the item numbers of carditem. There are 16 entries, which makes 0 to 15 valid; a
// new field needs an item number and an entry at the same place.
constexpr CardField kCardFields[] = {
    {"IDS_Metacard_name", K::fullNameKey},
    {"IDS_Metacard_namekana", K::fullNameKanaKey},
    {"IDS_Metacard_company", K::companyKey},
    {"IDS_Metacard_companykana", K::companyKanaKey},
    {"IDS_Metacard_department", K::departmentKey},
    {"IDS_Metacard_jobtitle", K::jobTitleKey},
    {"IDS_Metacard_zip", K::zipCodeKey},
    {"IDS_Metacard_address", K::addressKey},
    {"IDS_Metacard_country", K::regionKey},
    {"IDS_Metacard_tel", K::phoneNumberKey},
    {"IDS_Metacard_fax", K::faxNumberKey},
    {"IDS_Metacard_mobile", K::mobilePhoneKey},
    {"IDS_Metacard_email", K::emailKey},
    {"IDS_Metacard_url", K::websiteKey},
    {"IDS_Metacard_memo", K::memoKey},
    {"IDS_Metacard_date", K::cardDateKey},
};
} // namespace
bool isItem(qint64 raw) {
    return raw >= 0 && raw < qint64(std::size(kCardFields));
}
QString storedKey(int item) {
    return isItem(item) ? QLatin1String(kCardFields[item].key) : QString();
}
const char* titleKey(int item) {
    // An unknown item gives an empty string and not a null pointer, so the result can be passed on
    // to the text lookup.
    return isItem(item) ? kCardFields[item].title : "";
}
} // namespace carditem

QVHCardSectionData cardSectionData(const QVariantList& files, bool kana) {
    namespace C = carditem;
    QVHCardSectionData out;
    if (files.isEmpty()) return out;
    // Without kana the two reading rows are left out here, and so they are neither compared nor
    // shown. Items and rows then no longer have the same index, which is why each row carries its
    // item number.
    std::vector<int> items;
    for (int item = C::name; item <= C::date; ++item)
        if (kana || (item != C::nameKana && item != C::companyKana)) items.push_back(item);
    const auto pathOf = [](int item) {
        return path2(K::businessCardInfoKey, C::storedKey(item).toLatin1().constData());
    };
    const auto makeRow = [](int item, const QVariant& detail) {
        QVariantMap r = row(localizedText(C::titleKey(item)), detail);
        r.insert(QStringLiteral("item"), item);
        return r;
    };
    const QString syncKey = QLatin1String(K::dataSyncStatusKey);
    if (files.size() == 1) {
        const QVariantMap c = files.first().toMap();
        out.onlyOne = true;
        for (int item : items)
            out.rows << makeRow(
                item, item == C::date
                          ? QVariant(metavalues::date(c, pathOf(item)).value_or(metavalues::distantFuture()))
                          : QVariant(metavalues::text(c, pathOf(item)).value_or(QString())));
        if (const auto id = textOf(c, K::objectIdKey)) out.objectIds << *id;
        if (isSyncing(c)) out.fileInfo.insert(syncKey, true);
        return out;
    }
    const QLocale locale;
    const size_t n = items.size();
    std::vector<bool> same(n, true);
    std::vector<QString> firstValue(n);
    QDateTime commonDate = metavalues::distantFuture();
    bool syncing = false;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QVariantMap c = files[i].toMap();
        for (size_t k = 0; k < n; ++k) {
            if (!same[k]) continue;
            QString text;
            if (items[k] == C::date) {
                if (const auto d = metavalues::date(c, pathOf(C::date))) {
                    text = locale.toString(d->toLocalTime().date(), QLocale::ShortFormat);
                    // The last date read is kept, even if it then turns out to differ; the row
                    // shows it only when the days agree. A card without a date gives an empty
                    // text, so it agrees only with other cards that have none.
                    commonDate = *d;
                }
            } else {
                text = metavalues::text(c, pathOf(items[k]))
                           .value_or(QString())
                           .normalized(QString::NormalizationForm_C);
            }
            if (i == 0)
                firstValue[k] = text;
            else if (text != firstValue[k])
                same[k] = false;
        }
        if (const auto id = textOf(c, K::objectIdKey)) out.objectIds << *id;
        if (!syncing && isSyncing(c)) syncing = true;
        // When no field has a common value any more, the rest of the cards cannot change a row;
        // the ids gathered so far are dropped, as they would not cover the selection.
        if (std::find(same.begin(), same.end(), true) == same.end()) {
            out.objectIds.clear();
            break;
        }
    }
    for (size_t k = 0; k < n; ++k)
        out.rows << makeRow(items[k], !same[k]              ? QVariant(false)
                                      : items[k] == C::date ? QVariant(commonDate)
                                                            : QVariant(firstValue[k]));
    out.fileInfo.insert(syncKey, syncing);
    return out;
}

QVariant searchablePDFDetail(bool allSame, bool searchable, OCRType kind) {
    // As in the rows above, the boolean false means that the contents differ; a PDF that is not
    // searchable gives the text for "no" instead. The kind of recognition is looked at only for
    // contents that agree and are searchable.
    if (!allSame) return false;
    if (!searchable) return localizedText("IDS_Title_Button_NO");
    switch (kind) {
    case OCRType::oneClickPDF:
        return localizedText("IDS_OMBRA_ReRecognise_LinkPDF_Title");
    case OCRType::aiOCR:
        // The mark is appended in code, so the translated text for "yes" is the same one as
        // without AI.
        return localizedText("IDS_Title_Button_YES") + QStringLiteral("(AI)");
    case OCRType::normalOCR:
        break;
    }
    return localizedText("IDS_Title_Button_YES");
}

QStringList existingContentPaths(const QVariantMap& content) {
    // For a page collection the list is empty as soon as one page cannot be found; for a single
    // file it holds at most one path. Unlike the fileInfo of basicOne(), it is not emptied while
    // the trash is shown.
    return pathsOf(content).existing;
}

} // namespace qv::dazu
