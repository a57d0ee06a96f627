// The correction of an opened book photographed from above, through the book engine: the page model,
// the flattened pages and their crop into one page or the left and right pages.
#include "Pipeline.h"

#include "Internal.h"
#include "qv/book/libdewarp.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Flattens an opened book held in a 24-bit image and hands it back as one page or as a left and a
// right page. After the argument checks, the page model is copied from a prepared one or detected
// in the pixels, and a summary of it is put on the sheet. The model drives the correction into a
// second buffer, and the corners that come back give the crop its size. The pixels are
// channel-swapped for the engine and swapped back at the end. Lack of memory ends the call, while
// a failed detection, correction or crop is only logged and the page still goes out.
constexpr const char* kFn = "QvSvcCorrectBook";

// The engine's model with its curve arrays on loan from the book-model summary.
struct ModelFree {
    // Frees the struct alone. The curve arrays it points at belong to the summary and live on with
    // the sheet after the model is gone.
    void operator()(tagBOOK_MODEL* m) const { std::free(m); }
};

uint32_t elapsedMs(std::chrono::steady_clock::time_point since) {
    return uint32_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
            .count());
}

// Sets an image record and its description to a packed 24-bit page of the given size.
void setPageSize(QVIMG* image, ImageDescriptionExHandle desc, int32_t width, int32_t height) {
    image->nWidth = width;
    image->nHeight = height;
    // Rows are packed without padding, matching the width * 3 stride given to the cropping calls.
    // A 1000 by 1400 page gets 3000 bytes a row and 4,200,000 bytes in total.
    image->nBPL = width * 3;
    image->nSize = image->nBPL * height;
    ImageDescriptionEx& d = **desc;
    d.width = width;
    d.height = height;
    d.dataSize = image->nSize;
}

} // namespace

extern "C" uint32_t QvSvcCorrectBook(QVIMG** image, ImageDescriptionExHandle* desc, uint8_t splitBook,
                                     bool inPlace, bool darkMode, bool contentsCorrect,
                                     const tagBOOK_MODEL* prepared, QvSheetRes* sheet, QVIMG** left,
                                     ImageDescriptionExHandle* leftDesc, QVIMG** right,
                                     ImageDescriptionExHandle* rightDesc) {
    using namespace qvfw;
    // Failures up to the content-correction check leave the caller's image and handle untouched,
    // even in place. From the model allocation on, an in-place failure disposes them.
    if (image == nullptr || *image == nullptr || desc == nullptr || *desc == nullptr || **desc == nullptr ||
        sheet == nullptr || left == nullptr || leftDesc == nullptr) {
        QVFW_LOG(kFn, kQvSvcErrParam, "QvSvcCorrectBook Invalid Param");
        return kQvSvcErrParam;
    }
    if ((*image)->nDepth != 24 || (*image)->pData == nullptr) {
        QVFW_LOG(kFn, kQvSvcErrParam, "QvSvcCorrectBook Invalid Param (Depth)");
        return kQvSvcErrParam;
    }
    // The right-hand outputs may be null as long as the book is not split.
    if (splitBook != 0 && (right == nullptr || rightDesc == nullptr)) {
        QVFW_LOG(kFn, kQvSvcErrParam, "QvSvcCorrectBook Invalid Param");
        return kQvSvcErrParam;
    }
    WriteIMGLogToFile("bDarkMode    = %s\n", darkMode ? "YES" : "NO");
    WriteIMGLogToFile("bContentsCorrect    = %s\n", contentsCorrect ? "YES" : "NO");
    WriteIMGLogToFile("u8SplitBook  = %d\n", int(splitBook));
    if (contentsCorrect) {
        // The content correction of the engine is not part of this build.
        QVFW_LOG(kFn, kQvSvcErrLoadLibrary, "ContentModelCorrection not available");
        return kQvSvcErrLoadLibrary;
    }

    std::unique_ptr<tagBOOK_MODEL, ModelFree> model(
        static_cast<tagBOOK_MODEL*>(PipelineCalloc(1, sizeof(tagBOOK_MODEL))));
    if (!model) {
        QVFW_LOG(kFn, kQvSvcErrMemFull, "Err Get Memory");
        // A failure disposes the working image: in place, the caller's own.
        if (inPlace) {
            // The exchange clears the caller's pointer along with the disposal, so the caller is
            // not left holding a freed image.
            DisposeQVIMG(std::exchange(*image, nullptr));
            DisposeHandle(std::exchange(*desc, nullptr));
        }
        return kQvSvcErrMemFull;
    }
    tagBOK_CRR_PRM prm{};
    LoadBookParameter(&prm);
    tagINPUT_POINTS points{};

    // The working image: the caller's own, or a copy of it.
    QVIMG* work = *image;
    ImageDescriptionExHandle workDesc = *desc;
    if (!inPlace) {
        work = CopyQVIMG(*image);
        workDesc = CopyDescHandle(*desc);
        if (work == nullptr || workDesc == nullptr) {
            DisposeQVIMG(work);
            DisposeHandle(workDesc);
            QVFW_LOG(kFn, kQvSvcErrMemFull, "Err Get Memory");
            return kQvSvcErrMemFull;
        }
    }
    // These describe the uncropped image. They are kept as constants because setPageSize later
    // overwrites the fields of work, while the engine calls need the original layout.
    const int32_t width = work->nWidth, height = work->nHeight, rowBytes = work->nBPL;
    const int32_t resolution = (**workDesc).hRes;
    QvBookModelInfo* summary = nullptr;
    uint8_t* corrected = nullptr;
    QVIMG* rightImage = nullptr;
    ImageDescriptionExHandle rightHandle = nullptr;
    bool swapped = false;
    // A hard failure releases everything, the working image included (the caller's own in place).
    auto fail = [&](uint32_t code, const char* message) {
        QVFW_LOG(kFn, code, message);
        QvSvcFreeBookModelInfo(summary);
        // The sheet may already point at this summary, so its pointer is cleared too. If the
        // failure comes before the summary is published, the sheet keeps its earlier model.
        if (sheet->pBookModel == summary) sheet->pBookModel = nullptr;
        // The lambda captures by reference and so sees the current owner of each buffer. Once
        // corrected has moved into work it is null here and goes with the image. The old pixel
        // buffer is unknown to this lambda, so callers must free it first.
        std::free(corrected);
        DisposeQVIMG(rightImage);
        DisposeHandle(rightHandle);
        if (inPlace) {
            DisposeQVIMG(std::exchange(*image, nullptr));
            DisposeHandle(std::exchange(*desc, nullptr));
        } else {
            DisposeQVIMG(work);
            DisposeHandle(workDesc);
        }
        return code;
    };

    summary = static_cast<QvBookModelInfo*>(PipelineCalloc(1, sizeof(QvBookModelInfo)));
    if (summary == nullptr) return fail(kQvSvcErrMemFull, "Err Get Memory");
    for (int k = 0; k < 4; ++k) {
        // Each curve holds one double per image column, so for a width of 3000 the four X and four
        // Y arrays take 24,000 bytes apiece.
        summary->pdCurveX[k] = static_cast<double*>(PipelineCalloc(size_t(width), sizeof(double)));
        summary->pdCurveY[k] = static_cast<double*>(PipelineCalloc(size_t(width), sizeof(double)));
        if (summary->pdCurveX[k] == nullptr || summary->pdCurveY[k] == nullptr)
            return fail(kQvSvcErrMemFull, "Err Get Memory");
        // Model and summary share the same arrays, so curve values written through the model are
        // in the summary at once. Only points, lengths and flags need copying later.
        model->pCurveX[k] = summary->pdCurveX[k];
        model->pCurveY[k] = summary->pdCurveY[k];
    }
    // Publishes the new summary and frees the one it replaces. From here the summary belongs to
    // the sheet and must outlive this call.
    QvSvcFreeBookModelInfo(std::exchange(sheet->pBookModel, summary));

    ConvertRGB2BGR(work);
    swapped = true;
    if (prepared != nullptr) {
        std::memcpy(model->iPointX, prepared->iPointX, sizeof model->iPointX);
        std::memcpy(model->iPointY, prepared->iPointY, sizeof model->iPointY);
        for (int k = 0; k < 4; ++k) {
            // The destination arrays have width entries, so a longer prepared curve is cut: 5000
            // points on a 3000-pixel image become 3000. A negative length becomes 0 and copies
            // nothing.
            const int32_t n = std::clamp(prepared->iCurveLen[k], 0, width);
            model->iCurveLen[k] = n;
            model->bCurveFlag[k] = prepared->bCurveFlag[k];
            if (n > 0 && prepared->pCurveX[k] != nullptr && prepared->pCurveY[k] != nullptr) {
                std::memcpy(model->pCurveX[k], prepared->pCurveX[k], size_t(n) * sizeof(double));
                std::memcpy(model->pCurveY[k], prepared->pCurveY[k], size_t(n) * sizeof(double));
            }
        }
    } else {
        QVIMG* source = work;
        QVIMG* gamma = nullptr;
        ImageDescriptionExHandle gammaDesc = nullptr;
        if (darkMode) {
            // Only the detection looks at the gamma copy; the correction further down still reads
            // the pixels of work. The copy is passed with the width, height and row bytes of work,
            // so it must share that layout.
            if (int32_t err = CreateGammaCorrectImageEx(work, workDesc, 0, 2, &gamma, &gammaDesc)) {
                ConvertRGB2BGR(work);
                return fail(uint32_t(err), "CreateGammaCorrectImageEx Error");
            }
            source = gamma;
        }
        WriteIMGLogToFile("AutoModelExtraction begin\n");
        const auto start = std::chrono::steady_clock::now();
        const int32_t rc = AutoModelExtraction(source->pData, width, height, rowBytes, 24, resolution,
                                               &points, model.get(), &prm);
        WriteIMGLogToFileTime(0, elapsedMs(start));
        WriteIMGLogToFile("AutoModelExtraction end\n");
        DisposeQVIMG(gamma);
        DisposeHandle(gammaDesc);
        // Only lack of memory stops here. With another failure code the model goes on to the
        // correction as the extraction left it.
        if (rc == LIBDEWARP_NO_MEMORY) {
            ConvertRGB2BGR(work);
            return fail(kQvSvcErrMemFull, "Err Get Memory");
        }
        if (rc != 0) QVFW_LOG(kFn, uint32_t(rc), "AutoModelExtraction or AutoBBLINEModelExtraction Failed");
    }
    std::memcpy(summary->nPointX, model->iPointX, sizeof summary->nPointX);
    std::memcpy(summary->nPointY, model->iPointY, sizeof summary->nPointY);
    std::memcpy(summary->nCurveLen, model->iCurveLen, sizeof summary->nCurveLen);
    for (int k = 0; k < 4; ++k)
        summary->bCurveFlag[k] = model->bCurveFlag[k];

    // The buffer is as large as the working image and uses the same row bytes, which lets the
    // fallback below copy the pixels in one block.
    corrected = static_cast<uint8_t*>(PipelineCalloc(1, size_t(work->nSize)));
    if (corrected == nullptr) {
        ConvertRGB2BGR(work);
        return fail(kQvSvcErrMemFull, "Err Get Memory");
    }
    tagOUTPUT_CORNERS corners{};
    WriteIMGLogToFile("BookModelCorrection begin\n");
    int32_t rc = BookModelCorrection(work->pData, width, height, rowBytes, 24, resolution, model.get(),
                                     corrected, &corners, &prm);
    WriteIMGLogToFile("BookModelCorrection end\n");
    if (rc == LIBDEWARP_NO_MEMORY) {
        ConvertRGB2BGR(work);
        return fail(kQvSvcErrMemFull, "Err Get Memory");
    }
    if (rc != 0) {
        QVFW_LOG(kFn, uint32_t(rc), "BookModelCorrection or ContentModelCorrection Failed");
        // The page goes on as it came: a copy, and the corners of the whole image.
        std::memcpy(corrected, work->pData, size_t(work->nSize));
        // Points 0 to 2 run along the top edge and 3 to 5 along the bottom, each left, middle,
        // right. At 3000 by 2000 the x values are 0, 1500, 2999 and the bottom y is 1999, so an
        // unsplit crop measures 2999 by 1999.
        const int32_t xs[6] = {0, width >> 1, width - 1, 0, width >> 1, width - 1};
        const int32_t ys[6] = {0, 0, 0, height - 1, height - 1, height - 1};
        std::memcpy(corners.iPointX, xs, sizeof xs);
        std::memcpy(corners.iPointY, ys, sizeof ys);
    }
    std::memcpy(summary->nOutputPointX, corners.iPointX, sizeof corners.iPointX);
    std::memcpy(summary->nOutputPointY, corners.iPointY, sizeof corners.iPointY);

    // The working image now holds the corrected pixels; its old buffer takes the crop.
    uint8_t* before = std::exchange(work->pData, corrected);
    // The corrected buffer now belongs to work. Clearing this pointer keeps the failure path from
    // freeing it a second time.
    corrected = nullptr;
    const int32_t* x = corners.iPointX;
    const int32_t* y = corners.iPointY;
    bool cropped = false;
    if (splitBook == 0) {
        // Width comes from the top edge and height from the left edge of the corners.
        const int32_t w = x[2] - x[0], h = y[3] - y[0];
        rc = DewarpedBookCropping(work->pData, width, height, rowBytes, 24, before, w, h, w * 3);
        if (rc == LIBDEWARP_NO_MEMORY) {
            std::free(before);
            ConvertRGB2BGR(work);
            return fail(kQvSvcErrMemFull, "Err Get Memory");
        }
        if (rc == 0) {
            // The cropped pixels lie in the old buffer, so that one becomes the page and the
            // corrected buffer is freed. The size must be reset with it, since the fields still
            // describe the uncropped image.
            std::free(std::exchange(work->pData, before));
            setPageSize(work, workDesc, w, h);
            cropped = true;
        } else {
            // A failed crop is not an error for the caller: work keeps the whole corrected image
            // at its old size.
            QVFW_LOG(kFn, uint32_t(rc), "DewarpedBookCropping Failed");
        }
    } else {
        // The middle points 1 and 4 are the fold: the left page ends there and the right page
        // begins, each with a height of its own.
        const int32_t lw = x[1] - x[0], lh = y[3] - y[0], rw = x[2] - x[1], rh = y[4] - y[1];
        // The floor of 1 keeps the allocation from being empty when the corners coincide.
        const QVRect rect{0, 0, std::max(rh, 1), std::max(rw, 1)};
        NewQVIMG(&rightImage, &rect, 24);
        rightHandle = CopyDescHandle(workDesc);
        if (rightImage == nullptr || rightHandle == nullptr) {
            std::free(before);
            ConvertRGB2BGR(work);
            return fail(kQvSvcErrMemFull, "Err Get Memory");
        }
        rc = DewarpedBookCroppingSplit(work->pData, width, height, rowBytes, 24, before, lw, lh, lw * 3,
                                       rightImage->pData, rw, rh, rw * 3);
        if (rc == LIBDEWARP_NO_MEMORY) {
            std::free(before);
            ConvertRGB2BGR(work);
            return fail(kQvSvcErrMemFull, "Err Get Memory");
        }
        if (rc == 0) {
            std::free(std::exchange(work->pData, before));
            setPageSize(work, workDesc, lw, lh);
            // The right page was written with rw * 3 bytes a row, so its record is set to that
            // stride whatever row size NewQVIMG chose.
            setPageSize(rightImage, rightHandle, rw, rh);
            rightImage->nDepth = work->nDepth;
            (**rightHandle).depth = (**workDesc).depth;
            cropped = true;
        } else {
            QVFW_LOG(kFn, uint32_t(rc), "DewarpedBookCroppingSplit Failed");
            // Without a split the left output carries the whole corrected image and the right
            // outputs become null.
            DisposeQVIMG(std::exchange(rightImage, nullptr));
            DisposeHandle(std::exchange(rightHandle, nullptr));
        }
    }
    // After a successful crop this buffer is the page itself; otherwise nothing refers to it any
    // more.
    if (!cropped) std::free(before);

    // The pages belong to the outputs, back in the caller's channel order.
    if (swapped) ConvertRGB2BGR(work);
    if (rightImage != nullptr) ConvertRGB2BGR(rightImage);
    *left = work;
    *leftDesc = workDesc;
    if (right != nullptr) *right = rightImage;
    if (rightDesc != nullptr) *rightDesc = rightHandle;
    if (inPlace) {
        // The page now has one owner, the left output. The comparison covers a caller who passes
        // the same variable for both, where clearing the input would lose the result.
        if (left != image) *image = nullptr;
        if (leftDesc != desc) *desc = nullptr;
    }
    return 0;
}
