/*
 * Turns a scanned page into a decision about itself and about the page held before it, then
 * applies that decision. take() sorts out carrier-sheet halves and pages that go on alone, and
 * pairingStep() judges a page against a held merge candidate; both work on copies and leave the
 * held page untouched. commit() then checks, under the list lock, that the held page is still in
 * the state the decision rests on before changing it. previous_ is the live object whose state may
 * change meanwhile, while previousAsGiven_ keeps its content from before the worker's results.
 */
#include "PagePairing.h"

#include "QvhDoImageProcess.h"

#include "qvh/ImgServerEvents.h"

#include <QvSvcImgFrmwk/QvSvcPipeline.h>

#include <QDir>
#include <QFile>

namespace qvh {

QvhPagePairing::QvhPagePairing(const ScanSettingPlist& settings, QString startMode, std::mutex& listLock,
                               Ops ops)
    : s_(settings), startMode_(std::move(startMode)), listLock_(listLock), ops_(std::move(ops)) {}

// Takes the list lock, which is not recursive, so take() and pairingStep() must be called without
// it; commit() in contrast expects the caller to hold it. The result is -1 when no page has been
// held yet.
int QvhPagePairing::previousState() const {
    std::lock_guard lock(listLock_);
    return previous_ ? previous_->nWaitState : -1;
}

// Document modes 0 and 1 need the merge setting alone; a scan on device type 32 may use another
// mode if uiForceA3AutoMerge is 0 or more. Mode 3 on type 32 with a force value of -1 therefore
// does not wait.
bool QvhPagePairing::waitsForMerge() const {
    const bool scan = startMode_ == QLatin1String(kModeScan);
    return ((s_.u32DocumentMode == 0 || s_.u32DocumentMode == 1) && s_.uiA3AutoMerge == 1) ||
           (scan && s_.u8DeviceType == 32 && s_.uiA3AutoMerge == 1 && s_.uiForceA3AutoMerge >= 0);
}

// The held page is kept as it is, since previous stays Keep and the failed page does not take its
// place. The object carries kErrNoWorker whatever code the framework gave.
QvhPagePairing::Decision QvhPagePairing::fail(const QvhImagePageObject& input) {
    Decision d;
    d.object = input.copyByArchive();
    d.object->nProcErr = kErrNoWorker;
    d.object->nOCRState = 3;
    d.toWorker = false;
    d.failed = true;
    d.becomesPrevious = false;
    return d;
}

QvhPagePairing::Decision QvhPagePairing::plain(const QvhImagePageObject& input, bool releasePrevious,
                                               bool keepPageType) {
    Decision d;
    d.object = input.copyByArchive();
    if (!keepPageType) d.object->npageType = 0;
    d.object->nWaitState = 0;
    if (releasePrevious) d.previous = Decision::Previous::Release;
    return d;
}

std::optional<QvhPagePairing::Decision> QvhPagePairing::take(const QvhImagePageObject& input) {
    const int held = previousState();
    const bool carrierHalf = input.bUniteImage && input.nCSTypeFace == 1 && s_.uiA3ProcessMode == 1;
    if (carrierHalf && held == 1) {
        // The second half: with the first one it makes one two-sided page, unless both say they are
        // the same half.
        Decision d;
        d.object = input.copyByArchive();
        d.expectedPreviousState = 1;
        d.previous = Decision::Previous::Consume;
        // Halves are compared by their unite order, with a missing face counting as 0. Orders 1
        // and 2 merge; 1 and 1, or two missing faces, end in kErrCarrierSameOrder, and the first
        // half is still consumed so that it is not matched again.
        const std::optional<QvhPageInfo>& firstFace = previousAsGiven_->pageInfoFace;
        const int firstOrder = firstFace ? firstFace->nA3UniteOrder : 0;
        const int secondOrder = input.pageInfoFace ? input.pageInfoFace->nA3UniteOrder : 0;
        if (firstOrder == secondOrder) {
            d.object->nProcErr = kErrCarrierSameOrder;
            d.object->nWaitState = 3;
            d.object->nOCRState = 3;
            d.toWorker = false;
            d.becomesPrevious = false;
            return d;
        }
        ImagePage& copy = d.object;
        // The second half must move to the back before the first is written over the face, or it
        // would be lost.
        copy->pageInfoBack = copy->pageInfoFace;
        copy->nCSTypeBack = copy->nCSTypeFace;
        copy->pageInfoFace = firstFace;
        copy->nCSTypeFace = previousAsGiven_->nCSTypeFace;
        if (copy->pageInfoFace) copy->pageInfoFace->previewImagePath.clear();
        copy->npageType = 0;
        copy->nWaitState = 0;
        return d;
    }
    if (carrierHalf) {
        // The first half waits, shown with its own trimmed preview. It is made into a page of its own
        // meanwhile, as a merge candidate is: a half whose second half never comes is stored alone
        // when the scan ends (the workers take no new page once the scan's end is known).
        Decision d;
        d.previous = Decision::Previous::Release;
        QString preview;
        if (ops_.a3Preview(input, &preview) != 0) return fail(input);
        d.object = input.copyByArchive();
        if (!d.object->pageInfoFace) d.object->pageInfoFace = QvhPageInfo();
        if (!preview.isEmpty()) d.object->pageInfoFace->previewImagePath = preview;
        d.object->nWaitState = 1;
        return d;
    }
    if (held == 1) {
        // A first half whose second half never came.
        Decision d;
        d.object = input.copyByArchive();
        // The error goes on the page that came instead of the second half. Consume marks the first
        // half 3, so the page after this one finds nothing held in state 1.
        d.object->nProcErr = kErrCarrierHalfAlone;
        d.object->nOCRState = 3;
        d.toWorker = false;
        d.expectedPreviousState = 1;
        d.previous = Decision::Previous::Consume;
        d.becomesPrevious = false;
        return d;
    }
    if (input.bUniteImage) return plain(input, true);
    if (s_.u8DeviceType == 30) return plain(input, false);
    return std::nullopt;
}

QvhPagePairing::Decision QvhPagePairing::pairingStep(const QvhImagePageObject& input,
                                                     const std::function<bool(const ImagePage&)>& wait) {
    Decision d;
    d.object = input.copyByArchive();
    ImagePage& copy = d.object;
    copy->npageType = 0;
    if (previousState() != 2) {
        copy->nWaitState = waitsForMerge() ? 2 : 0;
        return d;
    }
    // Judged from the copy taken when the page was handed on, because the live object may receive
    // worker results meanwhile.
    MergeJudgement j = ops_.judge(*previousAsGiven_, input);
    if (j.error != 0) return fail(input);
    if (startMode_ == QLatin1String(kModeScan) && s_.u8DeviceType == 32) {
        // What the previous page turned out to be decides whether the placement is adjusted, so its
        // worker's result is waited for.
        if (!wait(previous_)) return fail(input);
        QvhPageInfo face;
        {
            std::lock_guard lock(listLock_);
            if (previous_->pageInfoFace) face = *previous_->pageInfoFace;
        }
        adjustForRobin(face, &j);
    }
    // The judgement and the wait run without the lock, so commit() has to confirm that the page is
    // still held.
    d.expectedPreviousState = 2;
    if (j.result == 0 && j.placement != -1) {
        d.previous = Decision::Previous::Consume;
        copy->pageInfoBack = copy->pageInfoFace;
        copy->nCSTypeBack = copy->nCSTypeFace;
        copy->pageInfoFace = previousAsGiven_->pageInfoFace;
        copy->nCSTypeFace = previousAsGiven_->nCSTypeFace;
        copy->nFrontPlacement = j.placement;
        copy->bBackFlip = j.flip;
        copy->nWaitState = 0;
    } else {
        d.previous = Decision::Previous::Release;
        copy->nWaitState = 2;
    }
    return d;
}

void QvhPagePairing::adjustForRobin(const QvhPageInfo& previousFace, MergeJudgement* j) const {
    const bool cards =
        previousFace.nDocType == 2 && s_.imageStructCard && s_.imageStructCard->u8ScanMode == 1;
    // Unless the previous page is of type 2 and the card settings have u8ScanMode 1, a missing
    // cropped image of it rules the merge out: pairingStep() takes placement -1 as no pair.
    if (!cards && previousFace.cropImagePath.isEmpty()) {
        j->placement = -1;
        return;
    }
    const int f = s_.uiForceA3AutoMerge;
    auto forced = [f](int placement) {
        switch (f) {
        case 2:
            return 3;
        case 3:
            return 2;
        case 1:
            return 0;
        case 0:
            return 1;
        default:
            return placement;
        }
    };
    // A judgement without a placement can still become a merge here: with a force value of 2, -1
    // turns into 3. A force value outside 0 to 3 leaves -1.
    if (j->result == 0 && j->placement == -1) j->placement = forced(j->placement);
    const uint32_t mode = s_.u32DocumentMode;
    // In modes 2 to 4 a force value of 0 to 3 replaces the judged placement: in mode 3 with force
    // value 0, a judged 2 becomes 1 and the back is flipped. Otherwise the placement stands, and 0
    // or 1 flips the back.
    if ((mode == 2 || mode == 3 || mode == 4) && f >= 0) {
        j->placement = forced(j->placement);
        if (f == 0 || f == 1) j->flip = true;
    } else if (j->placement == 0 || j->placement == 1) {
        j->flip = true;
    }
}

void QvhPagePairing::piecesAdded(const ImagePage& lastPiece) {
    std::lock_guard lock(listLock_);
    if (previous_ && previous_->nWaitState != 3) previous_->nWaitState = 0;
    previous_ = lastPiece;
    previousAsGiven_ = lastPiece->copyByArchive();
}

QvhPagePairing::Decision QvhPagePairing::commit(Decision d, const QvhImagePageObject& input) {
    // For example, a decision resting on state 2 finds 0 because the held page was released during
    // the judgement; the merged object is then thrown away and rebuilt from the input.
    if (d.expectedPreviousState && (!previous_ || previous_->nWaitState != *d.expectedPreviousState)) {
        // The held page was let go meanwhile: this page starts afresh.
        d = plain(input, false);
        d.object->nWaitState = waitsForMerge() && !input.bUniteImage ? 2 : 0;
    }
    if (previous_ && d.previous == Decision::Previous::Release && previous_->nWaitState != 3)
        previous_->nWaitState = 0;
    if (previous_ && d.previous == Decision::Previous::Consume) previous_->nWaitState = 3;
    if (d.becomesPrevious && d.object) {
        // The appended object and previous_ are the same one, so later state changes show on the
        // list. The copy is made after the state is settled.
        previous_ = d.object;
        previousAsGiven_ = d.object->copyByArchive();
    }
    return d;
}

namespace {

// One face's raw image at its page's resolution, trimmed as the page's settings say.
struct TrimmedFace {
    QVIMG* image = nullptr;
    ImageDescriptionExHandle desc = nullptr;
    ~TrimmedFace() {
        if (image != nullptr) QvSvcDisposeQVIMG(image);
        if (desc != nullptr) QvSvcDisposeHandle(desc);
    }
    int32_t read(QvhDoImageProcess& steps, const QvhImagePageObject& page) {
        if (!page.pageInfoFace) return -43;
        const QByteArray raw = QFile::encodeName(page.pageInfoFace->rawImagePath);
        int32_t rc = QvSvcReadQVIMGFromPath(&image, &desc, raw.constData());
        if (rc == 0 && (image == nullptr || desc == nullptr)) rc = -43;
        if (rc != 0) return rc;
        (*desc)->hRes = (*desc)->vRes = page.resolution;
        (*desc)->dataSize = image->nSize;
        // The image goes by address because trimming may replace it; the destructor then frees the
        // replacement.
        return steps.DoSingleFacePreProcessForAvianwithImageObject(page, &image, desc);
    }
};

} // namespace

// The returned functions keep a reference to steps, so it must outlive them; the folder and ready
// are copied.
QvhPagePairing::Ops frameworkPairingOps(QvhDoImageProcess& steps, const QString& workingFolder,
                                        std::function<bool()> ready) {
    QvhPagePairing::Ops ops;
    ops.a3Preview = [&steps, workingFolder, ready](const QvhImagePageObject& half, QString* preview) {
        if (!ready()) return int32_t(kErrNoWorker);
        const QString folder = workingFolder + QStringLiteral("/PreviewImage/A3Preview");
        if (!QDir().mkpath(folder)) return int32_t(-43);
        TrimmedFace face;
        if (const int32_t rc = face.read(steps, half); rc != 0) return rc;
        QvSheetRes sheet{};
        QvHandle data = nullptr;
        int32_t flags = 0;
        QByteArray url = QFile::encodeName(folder);
        // No preview only leaves the half without one.
        if (QvSvcDoProcessPreviewImage_Dazu(face.image, face.desc, &data, &flags, 0, 1, &sheet, url.data()) ==
                0 &&
            sheet.urlFacePreview != nullptr)
            *preview = QFile::decodeName(sheet.urlFacePreview);
        QvSvcReleaseURL(sheet.urlFacePreview);
        QvSvcReleaseURL(sheet.urlBackPreview);
        if (data != nullptr) QvSvcDisposeHandle(data);
        return int32_t(0);
    };
    ops.judge = [&steps, ready](const QvhImagePageObject& previous, const QvhImagePageObject& input) {
        MergeJudgement j;
        if (!ready()) {
            j.error = kErrNoWorker;
            return j;
        }
        TrimmedFace first, second;
        j.error = first.read(steps, previous);
        if (j.error == 0) j.error = second.read(steps, input);
        if (j.error != 0) return j;
        int32_t placement = 0;
        uint8_t flip = 0;
        j.result =
            QcJudgeMerge(first.image, first.desc, second.image, second.desc, previous.nSeparationMode, 1,
                         previous.bUniteImage ? 1 : 0, previous.bMultiFeedForAutoMerge, &placement, &flip);
        j.placement = placement;
        j.flip = flip != 0;
        return j;
    };
    return ops;
}

} // namespace qvh
