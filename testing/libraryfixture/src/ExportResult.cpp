/*
 * Gathers the result in one pass over the contents, adding to five lists at once, so that position
 * i in FILES, DOCTYPE, the two count lists and ContentsData describes the same content. The values
 * come from the records alone; no page file is opened. writeExportResult() builds the same map and
 * hands it to the property-list writer as XML.
 */
#include "qv/testing/ExportResult.h"

#include "qv/plist/QtPlist.h"

#include <QVariantList>

namespace qv::testing {

QVariantMap exportResultOf(const std::vector<LibraryContent>& contents, const QString& profileId,
                           bool registered) {
    QVariantList data, files, docTypes, paperCounts, pageCounts;
    for (const LibraryContent& c : contents) {
        // The file is taken from fullPath alone, so a content needs its single page file there;
        // pageFiles is not read. Paper and page counts are equal, one page to a sheet.
        const QVariantMap file{{"FilePath", c.fullPath},
                               {"FilePageCount", qint64(c.pages)},
                               {"FilePaperCount", qint64(c.pages)}};
        QVariantMap content{{"FileCount", qint64(1)},
                            {"DocType", c.docType},
                            {"FileDataArray", QVariantList{file}},
                            {"TotalPaperCount", qint64(c.pages)},
                            {"TotalPageCount", qint64(c.pages)},
                            {"Title", c.title},
                            {"ContentID", c.contentId}};
        if (registered) {
            content.insert("ScanDate", c.createDate);
            if (c.docType == 2) content.insert("PhotoDate", c.createDate);
        }
        data << content;
        files << c.fullPath;
        docTypes << c.docType;
        paperCounts << qint64(c.pages);
        pageCounts << qint64(c.pages);
    }
    // The flag NOTREGISTERTOHOME is the reverse of the argument: a registered scan gives 0, an
    // unregistered one 1.
    return {{"FILES", files},
            {"DOCTYPE", docTypes},
            {"FILEPAPERCOUNT", paperCounts},
            {"FILEPAGECOUNT", pageCounts},
            {"NOTREGISTERTOHOME", qint64(registered ? 0 : 1)},
            {"CONTENTS", QVariantMap{{"ContentsData", data}, {"ContentsCount", qint64(data.size())}}},
            {"INFO", QVariantMap{{"ProfileID", profileId}}}};
}

bool writeExportResult(const QString& path, const std::vector<LibraryContent>& contents,
                       const QString& profileId, bool registered) {
    return qv::plist::writePlist(path, exportResultOf(contents, profileId, registered),
                                 qv::plist::Format::Xml);
}

} // namespace qv::testing
