#pragma once

// What the scan window shows while pages are scanned: the preview file in the job's working folder
// (the latest page images and the page count, rewritten whole after each change) and the counters
// and paths of the status reports, which go to the requester only when one of them changed.

#include "qvh/CropInfo.h"
#include "qvh/PageObjects.h"

#include <QString>
#include <QVariantMap>

namespace qvh {

class QvhImgProcessServer;

class ScanPreview {
public:
    // `reports` is false in start mode "7", where no status, preview or page message goes out.
    ScanPreview(QvhImgProcessServer& server, bool reports);

    // The status report at the start of a pass (and once at the end): sent when the page count, the
    // paper count or one of the two paths changed since the last one.
    void reportStatusIfChanged();
    // A consumed page with its preview images: each side with an image counts one page.
    void showPage(const QvhImagePageObject& page);
    // A page that stops the run: its front image stays on show, counted with the pages before it.
    void showFailedPage(const QvhImagePageObject& page);
    // A page object of the overhead scanner's crop-information run: its sides with an image are
    // counted as book pages or pages; book pages of a scan that keeps flat pages are not shown.
    void showOspreyPage(const QvhImagePageObject& page, int paperType);
    // A multi-fed sheet awaiting the user's decision: both sides with their rotation are on show and
    // the sheet counts as paper until the decision.
    void showMultiFeed(const QvhImagePageObject& page);
    // A page held for its partner (a carrier sheet's first half, a merge candidate): shown as the
    // carrier sheet's pair, not counted before it is consumed.
    void showHeldPage(const QvhImagePageObject& page);
    // A business card scanned one side at a time: its first side (also while held), then both
    // sides; `backSkipped` shows the card without its back.
    void showCardPage(const QvhImagePageObject& page, bool held, bool backSkipped = false);
    // The card on show goes without its back.
    void showCardBackSkipped();
    // The user decided on the multi-fed sheet on show (if any): it no longer counts as extra paper.
    void multiFeedDecided();
    // A sheet that goes (discarded or dropped): the window shows the last pair that had an image.
    void fallBack();
    // The preview images of one raw shot's crop-information file, under "PAGEFOROsprey".
    void enterCropInfo(const CropInfoPlist& plist);
    // The count the preview information carries (the book pages' for a book scan).
    int previewCount(int paperType) const { return paperType == 2 ? bookPageCount : pageCount; }
    void sendPreviewInfo(int paperType, bool multiCropOver);
    // The paper count of an acknowledged page object's pieces and sheet.
    void countPaper(const QvhImagePageObject& page);
    bool write();

    QString path;
    QVariantMap dict;
    int pageCount = 0, paperCount = 0, bookPageCount = 0;
    QString frontPath, backPath;
    bool noImage = false;

    static QVariantMap pageEntry(const QString& previewPath);

private:
    QvhImgProcessServer& server_;
    bool reports_;
    int lastPageCount_ = 0, lastPaperCount_ = 0;
    QString lastFront_, lastBack_;
    QString keptFront_, keptBack_; // the last pair with an image
    bool multiFeedShown_ = false;
    int heldCardShown_ = -1; // file index of the card shown while held
};

} // namespace qvh
