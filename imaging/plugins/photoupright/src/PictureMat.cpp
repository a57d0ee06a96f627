// Conversions between the analyser's pictures and OpenCV matrices.
#include "Picture.h"

#include <opencv2/core.hpp>

#include <cstdlib>

namespace photo {

// Angles are clockwise, so 270 is done as one counterclockwise quarter turn. Nothing is
// normalised: 0, 360 and -90 all leave the image as it is.
void rotateImage(cv::Mat& image, int angle) {
    int code;
    if (angle == 90)
        code = cv::ROTATE_90_CLOCKWISE;
    else if (angle == 180)
        code = cv::ROTATE_180;
    else if (angle == 270)
        code = cv::ROTATE_90_COUNTERCLOCKWISE;
    else
        return;
    // A quarter turn swaps rows and columns, so the result gets its own buffer. The assignment
    // then points the caller's matrix at it; other matrices sharing the old pixels keep the
    // unturned image.
    cv::Mat turned;
    cv::rotate(image, turned, code);
    image = turned;
}

_Picture* image2Picture(const cv::Mat& image) {
    _Picture* picture = newPicture();
    if (picture == nullptr) {
        std::printf("Pictureメモリ確保失敗\n");
        return nullptr;
    }
    // A matrix of another type yields a non-null but empty picture: sizes 0 and null planes.
    // Callers cannot take a non-null result as proof of pixels.
    if (image.type() != CV_8UC3) return picture;
    picture->width = image.cols;
    picture->height = image.rows;
    const size_t n = size_t(image.cols) * size_t(image.rows);
    // malloc(0) may return null, which the check below would take for a failure, so an empty image
    // asks for one byte.
    for (uint8_t** plane : {&picture->red, &picture->green, &picture->blue, &picture->work})
        *plane = static_cast<uint8_t*>(std::malloc(n > 0 ? n : 1));
    if (picture->red == nullptr || picture->green == nullptr || picture->blue == nullptr ||
        picture->work == nullptr) {
        std::printf("PictureのRGBメモリ確保失敗\n");
        deletePicture(picture);
        return nullptr;
    }
    // Matrix rows may be padded, as in a view of a larger image, so each row is fetched by pointer
    // while the planes are indexed without gaps.
    for (int y = 0; y < image.rows; ++y) {
        const cv::Vec3b* row = image.ptr<cv::Vec3b>(y);
        const size_t at = size_t(y) * size_t(image.cols);
        for (int x = 0; x < image.cols; ++x) {
            picture->blue[at + x] = row[x][0];
            picture->green[at + x] = row[x][1];
            picture->red[at + x] = row[x][2];
        }
    }
    return picture;
}

// Writes the whole picture at the top left corner of the matrix; pixels of a larger matrix beyond
// it keep their values.
void Picture2image(const CutPicture* cut, cv::Mat& image) {
    if (cut == nullptr || cut->picture == nullptr) return;
    const _Picture* p = cut->picture;
    // Nothing is allocated: a matrix smaller than the picture, or of another type, is left alone.
    if (image.type() != CV_8UC3 || image.cols < p->width || image.rows < p->height) return;
    if (p->red == nullptr || p->green == nullptr || p->blue == nullptr) return;
    for (int y = 0; y < p->height; ++y) {
        cv::Vec3b* row = image.ptr<cv::Vec3b>(y);
        const size_t at = size_t(y) * size_t(p->width);
        for (int x = 0; x < p->width; ++x)
            row[x] = cv::Vec3b(p->blue[at + x], p->green[at + x], p->red[at + x]);
    }
}

} // namespace photo
