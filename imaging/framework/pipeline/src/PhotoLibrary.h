// The photo library's objects, reached through the factories the framework bound when it loaded the
// library. Each call here tells whether the library offered the object: a missing library or factory,
// or an object already released, gives none.
#pragma once

#include <qv/photoupright/PhotoUpright.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvfw {

// The face-based orientation of `view` into *orientation (-1 when undecided) and the faces of the
// winning turn into `faces`; *code receives the detector's status. False without a detector.
bool PhotoDetectOrientation(KELVAIMG* view, int32_t* orientation, std::vector<BoundingBox>& faces,
                            int32_t* code);

// Corrects the 24-bit `view` in place with the switches given; notes about failures are appended to
// `notes`. The corrector's result word, or -1 without a corrector.
int32_t PhotoCorrect(KELVAIMG* view, bool automatic, bool fading, bool redEye, int32_t orientation,
                     std::string* notes, std::vector<BoundingBox>* faces);

// Whether the library offers its date-imprint analyser.
bool PhotoDateAnalyserPresent();

} // namespace qvfw
