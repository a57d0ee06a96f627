#pragma once

// Pages of the mobile models that belong together: the two halves of an A3 carrier sheet, scanned one
// after the other, become one two-sided page; a page scanned for the automatic A3 merge waits for the
// next one, and the pair becomes one two-sided page when the image framework judges them to be the two
// halves of one sheet. The held page stays on the processed list with its waiting state: 1 a carrier
// sheet's first half, 2 a page waiting for its merge partner, 3 merged into the next page (or failed
// pairing), 0 on its own.

#include "ServerPage.h"

#include "qvh/ScanSettings.h"

#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace qvh {

// What the framework says about two consecutive pages.
struct MergeJudgement {
    int32_t error = 0;   // reading or trimming one of the two images failed with this code
    int32_t result = -1; // 0 when the judgement was made
    int32_t placement = -1;
    bool flip = false;
};

class QvhPagePairing {
public:
    struct Ops {
        // The trimmed preview of a carrier sheet's first half: 0 with *previewPath (empty when none was
        // made), or the framework's code.
        std::function<int32_t(const QvhImagePageObject& half, QString* previewPath)> a3Preview;
        // The judgement on the previous page's face (first) and the input's face (second).
        std::function<MergeJudgement(const QvhImagePageObject& previous, const QvhImagePageObject& input)>
            judge;
    };

    // What one input page becomes.
    struct Decision {
        enum class Previous { Keep, Release, Consume };
        ImagePage object;     // null: no output
        bool toWorker = true; // otherwise added as it is, ready for the output thread
        bool failed = false;  // the job fails with object's code
        Previous previous = Previous::Keep;
        std::optional<int> expectedPreviousState; // the held state the decision rests on
        bool becomesPrevious = true;
    };

    QvhPagePairing(const ScanSettingPlist& settings, QString startMode, std::mutex& listLock, Ops ops);

    // A page of an A3 page size (0x8001, 0x8003) of the models 30-33: the carrier-sheet halves, a
    // missing second half, and the pages that are handed on as they are. Nullopt for a page of the
    // models 31-33 that may be cut into pieces or paired (the caller goes on with pairingStep).
    std::optional<Decision> take(const QvhImagePageObject& input);
    // Automatic merge with the page waiting before it. `wait(page)` waits until a page is back from
    // its worker (false when the job was cancelled).
    Decision pairingStep(const QvhImagePageObject& input, const std::function<bool(const ImagePage&)>& wait);
    // A page that is handed on as it is, ending any pairing.
    Decision plain(const QvhImagePageObject& input, bool releasePrevious, bool keepPageType = false);
    // Pieces cut out of a page: the held page is released and the last piece is the new previous.
    void piecesAdded(const ImagePage& lastPiece);

    // Under the processed-list lock, just before the decision's object is appended: applies the
    // decision to the previous page, or gives the plain page when the previous changed meanwhile
    // (the output thread releases held pages at the end of the scan or on a back-image skip).
    Decision commit(Decision decision, const QvhImagePageObject& input);

    // The page waiting for automatic merge on its own (the state a merge candidate is given).
    bool waitsForMerge() const;

private:
    Decision fail(const QvhImagePageObject& input);
    void adjustForRobin(const QvhPageInfo& previousFace, MergeJudgement* j) const;
    int previousState() const;

    const ScanSettingPlist& s_;
    QString startMode_;
    std::mutex& listLock_;
    Ops ops_;
    ImagePage previous_;        // the live object on the processed list
    ImagePage previousAsGiven_; // its copy as it was handed on, before any worker result
};

class QvhDoImageProcess;

// The framework's own operations: the preview of a half in the working folder's "PreviewImage/A3Preview"
// and the judgement on the two trimmed faces. `ready` starts the framework when it is first needed.
QvhPagePairing::Ops frameworkPairingOps(QvhDoImageProcess& steps, const QString& workingFolder,
                                        std::function<bool()> ready);

} // namespace qvh
