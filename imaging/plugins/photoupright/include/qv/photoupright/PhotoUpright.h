// Photo library: the face-based orientation detector, the photo corrector and the date-imprint
// analyser of scanned photographs. The image framework loads it at run time and reaches each object
// through a pair of exported factories with plain names; the objects' operations are virtual and are
// called through their tables, so both sides use the records and classes of this header.
#pragma once

#include <qv/pixel/ImageRecords.h> // KELVAIMG

#include <cstdint>
#include <string>
#include <vector>

#define QV_PHOTO_EXPORT __attribute__((visibility("default")))

// Status codes of the library's operations.
enum : int32_t {
    kPhotoOk = 0,
    kPhotoBadImage = 87,                 // an image the library cannot take
    kPhotoFailed = int32_t(0x80004005u), // a general failure
};

struct ResultBoundingBox;

// One face or face candidate. The framework reads the reject records directly.
struct BoundingBox {
    float x1, y1, x2, y2; // corners in pixels of the image the faces were found in
    float regression[4];  // dx1, dy1, dx2, dy2 as fractions of the box width and height
    float score;          // face probability
    float landmarkX[5];   // points 0 and 1 are the eyes
    float landmarkY[5];
    int32_t leftEyeReject[5];  // red-eye result code, right end x, left end x, bottom y, top y
    int32_t rightEyeReject[5]; // the same for the second eye region
    int32_t index;             // row in the batch of the stage that last kept the box

    // The corners and landmarks times `factor` into `out`, the score as it is.
    void ConvertToResultBoundingBox(ResultBoundingBox* out, float factor) const;
};

// The best face in the caller's units.
struct ResultBoundingBox {
    float x1, y1, x2, y2;
    float score;
    float landmarkX[5];
    float landmarkY[5];
};

struct ORIENTATION_WITH_FACE_DETECTION {
    int32_t orientation; // 0 upright, 3 turn a quarter clockwise, 2 a half, 1 a quarter counter-clockwise, -1
};

// Face-based orientation detector: finds faces in the photograph as scanned and turned by a quarter,
// a half and three quarters of a turn, and names the turn in which the most convincing face is upright.
// Not final: the calls of a final class are bound by name, and the library exports only its factories,
// so the framework must reach the operation through the table.
class PhotoUpright {
public:
    virtual ~PhotoUpright() = default;
    // Writes the orientation code into `result` (-1 when undecided) and appends the faces of the
    // winning turn (of turn 0 when none wins) to `faces`, in the working image of their turn; `best`
    // receives the winning turn's first face in the input's pixel size. 0, 87 for an image it cannot
    // take, or kPhotoFailed when the face search failed.
    virtual int32_t DetectOrientation(KELVAIMG* image, ORIENTATION_WITH_FACE_DETECTION* result,
                                      bool reduceLargePhoto, std::vector<BoundingBox>& faces,
                                      ResultBoundingBox* best, bool printScores);
};

// Fields of the corrector's result word (4 bits each).
enum : int32_t {
    kPhotoCorrectNot24Bit = 32,       // field 2 = 2: nothing else was done
    kPhotoCorrectRedEyeShift = 8,     // field 3: the red-eye step's code
    kPhotoCorrectFadingShift = 12,    // field 4: the fading step's code
    kPhotoCorrectAutomaticShift = 16, // field 5: the automatic step's code
};

// Codes of the correction steps.
enum : int32_t {
    kStepOk = 0,
    kStepFailed = 1,        // the image library or another exception
    kRedEyeNoMemory = 3,    // red eye: working memory lacking
    kFadingNoHistogram = 4, // fading: a channel has no usable spread of levels
};

// Photo corrector: red eye, fading and automatic brightness, each switched on by the caller.
class CPhotoCorrection {
public:
    virtual ~CPhotoCorrection();
    // Corrects the 24-bit image in place. `orientation` relates the faces' frame to the image
    // (0 or -1 as is, 1 turned a quarter clockwise, 2 a half, 3 a quarter counter-clockwise);
    // notes about failures are appended to `log`, each ending with ","; the red-eye step writes the
    // faces' reject records. The result packs each step's code in its field.
    virtual int32_t CorrectPhoto(KELVAIMG* image, bool automatic, bool fading, bool redEye,
                                 int32_t orientation, bool largePhoto, std::string* log,
                                 std::vector<BoundingBox>* faces);
};

extern "C" {
// The process's orientation detector, created when the library is loaded; null once released.
QV_PHOTO_EXPORT PhotoUpright* GetPhotoUpright(void);
// Frees the detector; later calls do nothing.
QV_PHOTO_EXPORT void ReleaseDetector(void);
// The process's corrector, created when the library is loaded; null once released.
QV_PHOTO_EXPORT CPhotoCorrection* GetCPhotoCorrection(void);
// Destroys the corrector; later calls do nothing.
QV_PHOTO_EXPORT void ReleaseDetector_photo(void);
}
