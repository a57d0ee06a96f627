/*
 * Keeps the scan window in step with the scan along two paths. The show methods fill dict for one
 * event and rewrite the preview file from it at once, while counters and side paths change only in
 * memory until reportStatusIfChanged() compares them with the last report. showCardPage() also
 * reads the file back, so the file is state as well as output. No lock is taken here, and several
 * methods read the server's scan settings, which must be loaded by then.
 */
#include "ScanPreview.h"

#include "QvhImgProcessServer.h"

#include "qv/plist/Plist.h"
#include "qv/plist/QtPlist.h"

#include <QFile>

namespace qvh {
namespace {

// Keys of the preview file.
constexpr char PAGELASTFRONT[] = "PAGELASTFRONT";
constexpr char PAGELASTFBACK[] = "PAGELASTFBACK";
constexpr char TOTALPAGECNT[] = "TOTALPAGECNT";
constexpr char TOTALPAGECNTBOOK[] = "TOTALPAGECNTBOOK";
constexpr char PAGEFOROsprey[] = "PAGEFOROsprey";
constexpr char PAGEBOOK[] = "PAGEBOOK";
constexpr char PAGEMULTICROP[] = "PAGEMULTICROP";
constexpr char PAGEPATH[] = "PAGEPATH";
constexpr char PAGEBLANK[] = "PAGEBLANK";
constexpr char PAGEROTATEDDIR[] = "PAGEROTATEDDIR";
constexpr char PAGEMULTIFEEDFRONT[] = "PAGEMULTIFEEDFRONT";
constexpr char PAGEMULTIFEEDBACK[] = "PAGEMULTIFEEDBACK";
constexpr char PAGEA3CARRIERSHEETFRONT[] = "PAGEA3CARRIERSHEETFRONT";
constexpr char PAGEA3CARRIERSHEETBACK[] = "PAGEA3CARRIERSHEETBACK";
constexpr char FORCEDOUBLEFACE[] = "FORCEDOUBLEFACE";

// An absent side and a side without an image both come out empty, so callers need a single test.
QString previewOf(const std::optional<QvhPageInfo>& side) {
    return side ? side->previewImagePath : QString();
}

} // namespace

ScanPreview::ScanPreview(QvhImgProcessServer& server, bool reports)
    : path(server.workingFolder + QStringLiteral("/PreviewFile.plist")), server_(server), reports_(reports) {}

QVariantMap ScanPreview::pageEntry(const QString& previewPath) {
    return {{PAGEPATH, previewPath.isNull() ? QString("") : previewPath}, {PAGEBLANK, previewPath.isEmpty()}};
}

// False when dict cannot be turned into a property list or the file cannot be written. The methods
// here ignore the result, so counters and paths move on regardless.
bool ScanPreview::write() {
    const std::optional<qv::plist::Value> value = qv::plist::fromVariant(dict);
    return value && qv::plist::writeFile(QFile::encodeName(path).toStdString(), *value,
                                         qv::plist::Format::Xml, 0600, nullptr);
}

void ScanPreview::reportStatusIfChanged() {
    // Remembers the pair for fallBack(), but not while a multi-fed sheet is on show, so that
    // discarding the sheet leads back to the pages before it.
    if (!multiFeedShown_ && (!frontPath.isEmpty() || !backPath.isEmpty()))
        keptFront_ = frontPath, keptBack_ = backPath;
    // noImage is not compared: set alone, it waits for the next change to be reported.
    if (pageCount == lastPageCount_ && paperCount == lastPaperCount_ && frontPath == lastFront_ &&
        backPath == lastBack_)
        return;
    if (reports_) server_.sendScanStatusUpdate(pageCount, paperCount, frontPath, backPath, noImage);
    lastPageCount_ = pageCount, lastPaperCount_ = paperCount;
    lastFront_ = frontPath, lastBack_ = backPath;
    noImage = false;
}

void ScanPreview::showPage(const QvhImagePageObject& page) {
    const QString front = previewOf(page.pageInfoFace), back = previewOf(page.pageInfoBack);
    if (front.isEmpty() && back.isEmpty()) return;
    const bool book = (page.npageType & 4) != 0 && server_.scanSettingPlist->u8DeviceType == 40;
    dict.clear();
    int& count = book ? bookPageCount : pageCount;
    // Two images add 2, one adds 1. A book page raises bookPageCount, while the file shows the
    // count that previewCount() picks by paper type.
    count += (front.isEmpty() ? 0 : 1) + (back.isEmpty() ? 0 : 1);
    dict.insert(PAGELASTFRONT, pageEntry(front));
    dict.insert(PAGELASTFBACK, pageEntry(back));
    dict.insert(TOTALPAGECNT, previewCount(server_.scanSettingPlist->uiPaperType));
    write();
    frontPath = front;
    backPath = back;
}

void ScanPreview::showFailedPage(const QvhImagePageObject& page) {
    const QString front = previewOf(page.pageInfoFace);
    if (front.isEmpty()) return;
    dict.clear();
    QVariantMap faceEntry = pageEntry(front), backEntry = pageEntry(QString());
    faceEntry.insert(PAGEROTATEDDIR, page.pageInfoFace->nRotateDir);
    backEntry.insert(PAGEROTATEDDIR, page.pageInfoBack ? page.pageInfoBack->nRotateDir : 0);
    dict.insert(PAGELASTFRONT, faceEntry);
    dict.insert(PAGELASTFBACK, backEntry);
    // Only the file counts this page: with pageCount 7 it says 8, while pageCount and the paths of
    // the status report stay as they were.
    dict.insert(TOTALPAGECNT, pageCount + 1);
    write();
}

void ScanPreview::showMultiFeed(const QvhImagePageObject& page) {
    const QString front = previewOf(page.pageInfoFace), back = previewOf(page.pageInfoBack);
    dict.clear();
    QVariantMap faceEntry = pageEntry(front), backEntry = pageEntry(back);
    faceEntry.insert(PAGEROTATEDDIR, page.pageInfoFace ? page.pageInfoFace->nRotateDir : 0);
    backEntry.insert(PAGEROTATEDDIR, page.pageInfoBack ? page.pageInfoBack->nRotateDir : 0);
    dict.insert(PAGEMULTIFEEDFRONT, faceEntry);
    dict.insert(PAGEMULTIFEEDBACK, backEntry);
    dict.insert(TOTALPAGECNT, previewCount(server_.scanSettingPlist->uiPaperType));
    write();
    frontPath = front;
    backPath = back;
    ++paperCount;
    multiFeedShown_ = true;
}

// Touches neither counters nor side paths, so holding a page causes no status report by itself.
void ScanPreview::showHeldPage(const QvhImagePageObject& page) {
    dict.clear();
    dict.insert(PAGEA3CARRIERSHEETFRONT, pageEntry(previewOf(page.pageInfoFace)));
    dict.insert(PAGEA3CARRIERSHEETBACK, pageEntry(previewOf(page.pageInfoBack)));
    dict.insert(TOTALPAGECNT, previewCount(server_.scanSettingPlist->uiPaperType));
    write();
}

void ScanPreview::showCardPage(const QvhImagePageObject& page, bool held, bool backSkipped) {
    const QString front = previewOf(page.pageInfoFace), back = previewOf(page.pageInfoBack);
    // Which side the window shows now, as the file says.
    const QVariantMap shown = qv::plist::readPlist(path).toMap();
    // A 1 in the file means a first side waits for its second, unless that side is this very page,
    // shown earlier while held. Held page 5 leaves 1 and heldCardShown_ 5, so when consumed it is
    // still a first side. Page 6 then finds 1 and heldCardShown_ -1, and becomes the second side.
    const bool firstSideShown =
        shown.value(FORCEDOUBLEFACE).toInt() == 1 && heldCardShown_ != page.nFileIndex;
    const int paperType = server_.scanSettingPlist->uiPaperType;
    dict.clear();
    if (held) {
        heldCardShown_ = page.nFileIndex;
        dict.insert(FORCEDOUBLEFACE, 1);
        dict.insert(PAGELASTFRONT, pageEntry(front));
        dict.insert(TOTALPAGECNT, previewCount(paperType));
        write();
        return;
    }
    heldCardShown_ = -1;
    pageCount += (front.isEmpty() ? 0 : 1) + (back.isEmpty() ? 0 : 1);
    if (!back.isEmpty() || backSkipped) {
        // Both sides in one page object, or the card without its back.
        dict.insert(FORCEDOUBLEFACE, 2);
        dict.insert(PAGELASTFRONT, pageEntry(front));
        dict.insert(PAGELASTFBACK, pageEntry(backSkipped ? QString() : back));
        frontPath = front, backPath = backSkipped ? QString() : back;
    } else if (firstSideShown) {
        // The second side of the card on show.
        const QVariantMap first = shown.value(PAGELASTFRONT).toMap();
        dict.insert(FORCEDOUBLEFACE, 2);
        dict.insert(PAGELASTFRONT, first.isEmpty() ? pageEntry(QString()) : first);
        // The second side arrives as the front of its own page object but takes the back's place
        // on show.
        dict.insert(PAGELASTFBACK, pageEntry(front));
        frontPath = first.value(PAGEPATH).toString(), backPath = front;
    } else {
        dict.insert(FORCEDOUBLEFACE, 1);
        dict.insert(PAGELASTFRONT, pageEntry(front));
        frontPath = front, backPath = QString();
    }
    dict.insert(TOTALPAGECNT, previewCount(paperType));
    write();
}

void ScanPreview::showCardBackSkipped() {
    const QVariantMap front = dict.value(PAGELASTFRONT).toMap();
    dict.clear();
    dict.insert(FORCEDOUBLEFACE, 2);
    dict.insert(PAGELASTFRONT, front.isEmpty() ? pageEntry(QString()) : front);
    dict.insert(PAGELASTFBACK, pageEntry(QString()));
    dict.insert(TOTALPAGECNT, previewCount(server_.scanSettingPlist->uiPaperType));
    write();
    backPath = QString();
}

void ScanPreview::multiFeedDecided() {
    // Without a multi-fed sheet on show nothing is taken off, so the call may be repeated.
    if (multiFeedShown_) --paperCount;
    multiFeedShown_ = false;
}

// Changes only what the next status report carries; the preview file stays as written. With no
// earlier pair, both paths are empty and noImage is set.
void ScanPreview::fallBack() {
    frontPath = keptFront_;
    backPath = keptBack_;
    noImage = frontPath.isEmpty() && backPath.isEmpty();
}

void ScanPreview::showOspreyPage(const QvhImagePageObject& page, int paperType) {
    const QString front = previewOf(page.pageInfoFace), back = previewOf(page.pageInfoBack);
    if (front.isEmpty() && back.isEmpty()) return;
    const bool book = (page.npageType & 4) != 0;
    // dict is not cleared in this method, so the lists from enterCropInfo() survive. The path on
    // show becomes the last side with an image, the back if both have one, but a book page with
    // paper type 0 is only counted and leaves the old path.
    QString shown = dict.value(PAGELASTFRONT).toMap().value(PAGEPATH).toString();
    for (const QString& side : {front, back}) {
        if (side.isEmpty()) continue;
        ++(book ? bookPageCount : pageCount);
        if (!(book && paperType == 0)) shown = side;
    }
    frontPath = front;
    backPath = back;
    QVariantMap last = pageEntry(shown);
    last.insert(PAGEBLANK, front.isEmpty());
    dict.insert(PAGELASTFRONT, last);
    dict.insert(TOTALPAGECNT, previewCount(paperType));
    // For type 2 the book count is already in TOTALPAGECNT; types other than 1 and 2 get both
    // counts side by side.
    if (paperType != 1 && paperType != 2) dict.insert(TOTALPAGECNTBOOK, bookPageCount);
    write();
}

void ScanPreview::enterCropInfo(const CropInfoPlist& plist) {
    QStringList books, crops;
    for (const BookImageInfo& e : plist.arrBookImageInfo)
        if (!e.strPreviewImagePath.isEmpty()) books << e.strPreviewImagePath;
    for (const MutilCropImageInfo& e : plist.arrCropImageInfo)
        if (!e.strPreviewImagePath.isEmpty()) crops << e.strPreviewImagePath;
    // Replaces the lists of the shot before and leaves the other keys as they are.
    dict.insert(PAGEFOROsprey, QVariantMap{{PAGEBOOK, books}, {PAGEMULTICROP, crops}});
    write();
}

void ScanPreview::sendPreviewInfo(int paperType, bool multiCropOver) {
    if (reports_) server_.sendPreviewInfoToParent(previewCount(paperType), multiCropOver);
}

void ScanPreview::countPaper(const QvhImagePageObject& page) {
    // The two bits are tested independently: 0x30 adds one and takes one off, leaving the count
    // unchanged.
    if (page.npageType & 0x10) ++paperCount;
    if (page.npageType & 0x20) --paperCount;
}

} // namespace qvh
