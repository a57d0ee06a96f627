// Common processing of the two sides of a sheet: resolution, straightening, tone, then the
// black-and-white path (grey copy, edge shadow, levels, tone table, show-through, sharpening,
// binarisation) or the colour and grey path (sRGB, tone tables, show-through, gamma, sharpening, grey
// copy), a preview file per side and the image-information records handed back.
#include "Pipeline.h"
#include "PipelineNeighbours.h"

#include "Crop.h"
#include "ImageLibs.h"
#include "PhotoLibrary.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace qvfw {
namespace {

// Takes the front and back of a scanned sheet through the common image steps and returns one
// information record per side. GetQvCommonImgProcEx decides which sides exist and gives each its
// own Processor, in turn or on two threads. A Processor resizes, straightens and tones the side,
// branches into monoPath or colourPath by target depth, makes the preview and then moves image,
// description and results into the output record. Steps replace the side's image as they go, so
// whatever a failed step leaves behind is still held by the side. One failing side fails the
// sheet, and the shared clean-up empties both outputs.
constexpr const char* kFn = "GetQvCommonImgProcEx";

// Values up to the knee become 0, values from 245 become 255, and those between follow a power
// curve. With knee 73 and exponent 1.27, input 159 lies halfway, 86 of 172, and maps to 106.
// Exponents above 1 darken the middle tones.
std::array<uint8_t, 256> MakeToneTable(int knee, double exponent) {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        if (v <= knee)
            t[size_t(v)] = 0;
        else if (v >= 245)
            t[size_t(v)] = 255;
        else
            t[size_t(v)] = uint8_t(std::lround(255.0 * std::pow(double(v - knee) / (245 - knee), exponent)));
    }
    return t;
}

// The three tables as one three-channel table each (all channels alike).
const std::array<uint8_t, 768>& ToneTable3(int toneType) {
    static const auto make = [](int knee, double e) {
        const auto one = MakeToneTable(knee, e);
        std::array<uint8_t, 768> t{};
        for (int c = 0; c < 3; ++c)
            std::memcpy(t.data() + 256 * c, one.data(), 256);
        return t;
    };
    // The tables are built on the first call and then shared. Initialisation of function statics
    // is thread-safe, which matters because both sides may ask for them at the same time.
    static const std::array<uint8_t, 768> k2 = make(73, 1.27), k3 = make(77, 1.63), k4 = make(90, 2.18);
    // Whatever is neither 2 nor 3 gets the table for 4, so callers check IsToneType first.
    return toneType == 2 ? k2 : toneType == 3 ? k3 : k4;
}

// The document colour table: the fixed curve (linear here) through the document gamma.
const uint8_t* DocumentColourTable() {
    static const std::array<uint8_t, 768> table = [] {
        std::array<uint8_t, 768> t{};
        for (int i = 0; i < 768; ++i) {
            const int v = i % 256;
            // Inputs below 6 go to 0, those above 221 to 255, and the range between is stretched.
            // Input 114 becomes 127.5, half of full scale; the power step lifts that to about
            // 173.5, and the cast cuts it to 173.
            const double x = v < 6 ? 0 : v > 221 ? 255 : (v - 6) * 255.0 / 216;
            t[size_t(i)] = uint8_t(255.0 * std::pow(x / 255.0, 0.5555555555555556));
        }
        return t;
    }();
    return table.data();
}

bool IsToneType(int32_t t) {
    return t >= 2 && t <= 4;
}

// Applies a three-channel table to every pixel byte of a 24- or 32-bit image, or the first channel to a
// grey image.
void ApplyTable3(QVIMG* image, const uint8_t* table) {
    // Grey bytes index 0 to 255, so only the first third of the table is read.
    if (image->nDepth == 8) {
        for (int32_t i = 0; i < image->nSize; ++i)
            image->pData[i] = table[image->pData[i]];
        return;
    }
    GammaConvert(image, table);
}

// The work for one side. The side is held by reference, so pointers cleared during processing are
// also cleared in the caller's arguments and the clean-up does not free them again.
struct SideWork {
    CommonSide& side;
    bool front;
    QvImgInfoEx* out;
    bool handedOver = false; // a blank side is handed over as it comes
};

// Runs one side from input to output record. The two kept-grey members are per-side state, so a
// second side needs a Processor of its own; the arguments are shared between them.
class Processor {
public:
    explicit Processor(CommonArgs& a) : a_(a) {}

    // 0 or the first failure code; the side's image, handle and record are consumed.
    int32_t run(SideWork& w) {
        const int32_t err = process(w);
        return err != 0 || w.handedOver ? err : finish(w);
    }

    // The side's image as it is handed over, all but its preview; a blank side is handed over.
    int32_t process(SideWork& w) {
        CommonSide& s = w.side;
        QcImgProcRes* res = s.res;
        if (res != nullptr && res->bBlank != 0) {
            // A blank side gives up its pixels, so its record goes out with null image and
            // description but still carries the results and the preview address. The flag keeps
            // finish from asking for a preview of the missing image.
            DisposeQVIMG(std::exchange(s.image, nullptr));
            DisposeHandle(std::exchange(s.desc, nullptr));
            w.handedOver = true;
            return handOver(w);
        }
        // A side without a result record is treated as colour mode 1.
        int32_t colourMode = res != nullptr ? res->nColorMode : 1;
        // File format 1 does not keep mode 2: it becomes 3, and the record is changed as well so
        // that it agrees with the image produced.
        if (a_.config->u8FileFormat == 1 && colourMode == 2) {
            colourMode = 3;
            if (res != nullptr) res->nColorMode = 3;
        }
        ImageDescriptionEx& d = **s.desc;
        if (s.resolution > 0 && s.resolution != d.vRes) {
            // Corners are scaled against hRes ahead of the resize, while the description still
            // holds the source resolution. Going from 600 to 300, a corner at 1000 moves to 500;
            // fractions are dropped.
            if (s.crop != nullptr && d.hRes > 0) {
                auto scale = [&](int64_t& v) { v = int64_t(double(v) * s.resolution / d.hRes); };
                for (QvPoint64& p : s.crop->corners) {
                    scale(p.x);
                    scale(p.y);
                }
            }
            if (int32_t err = QvSvcResoResize_Dazu_EX(&s.image, s.desc, 0, s.resolution, a_.params))
                return fail(err, "QvSvcResoResize failed");
        }
        if (a_.straighten != 0 && s.skew != 0.0f)
            if (int32_t err = straighten(s)) return err;
        const uint8_t unite = a_.params->stCfgCommon.bUniteImage;
        if (a_.kind == 3 && unite != 0 && s.image->nDepth >= 24) {
            // The result is taken from s.image without converting back, so the change relies on
            // the view referring to the same pixels.
            KELVAIMG view{};
            QVIMG2KELVAIMG(s.image, s.desc, &view);
            DoHSGConvForCSPhoto(&view, 230, 20);
        }
        if (a_.kind == 3 || a_.escan != 0)
            if (int32_t err = GammaConvertForEScan(s.image)) return fail(err, "GammaConvertForEScan failed");
        // Null outputs are passed because no separate image is wanted here, unlike the dark-mode
        // call in monoPath, which asks for a copy.
        if (IsToneType(a_.toneType) || a_.params->stCfgCommon.n32USMMode > 0)
            if (int32_t err = CreateGammaCorrectImageEx(s.image, s.desc, 0, 3, nullptr, nullptr))
                return fail(err, "CreateGammaCorrectImageEx failed");
        // A target depth of 1 goes to monoPath; other depths go to colourPath, which makes a grey
        // copy itself when the target is 8.
        const int32_t depth = ConvertColorMode2QVSVC(colourMode);
        const int32_t err = depth == 1 ? monoPath(w) : colourPath(w, depth);
        if (err != 0) return err;
        if (res != nullptr) {
            // The description is read afresh through s.desc because both paths can replace the
            // handle, which would leave the earlier reference d pointing at a disposed one.
            res->nResolution = (*s.desc)->hRes;
            res->nHeight = (*s.desc)->height;
            res->nWidth = (*s.desc)->width;
        }
        return 0;
    }

    // The side's preview, then the hand-over.
    int32_t finish(SideWork& w) {
        CommonSide& s = w.side;
        QvHandle preview = nullptr;
        int32_t flags = 0;
        const int32_t perr =
            QvSvcDoProcessPreviewImage_Dazu(s.image, s.desc, &preview, &flags, 0, w.front ? 1 : 0, a_.sheet,
                                            a_.params->stCfgCommon.urlPreviewFolder);
        // The handle is not part of the output, so it is released whether or not the call
        // succeeded.
        DisposeHandle(preview);
        if (perr != 0) return fail(perr, "DoProcessPreviewImage");
        // This has to come last: it empties s.image and s.desc, which the preview needs, and
        // collects the preview address from the sheet.
        return handOver(w);
    }

    // Frees what a failed side still holds.
    static void release(CommonSide& s) {
        // Each pointer is cleared as it is released, so a second call, or one after a hand-over,
        // finds nothing left to free.
        DisposeQVIMG(std::exchange(s.image, nullptr));
        DisposeHandle(std::exchange(s.desc, nullptr));
        FreeImgProcRes(std::exchange(s.res, nullptr));
    }

    // The grey image saved by monoPath until handOver moves it to the record. These members are
    // public so that the caller can dispose them when a later step fails.
    QVIMG* keptGrey = nullptr;
    ImageDescriptionExHandle keptGreyDesc = nullptr;

private:
    // Logs and passes the code through without freeing anything. Callers dispose their local
    // images and handles first; the side's own are left to the clean-up.
    int32_t fail(int32_t code, const char* message) {
        QVFW_LOG(kFn, uint32_t(code), message);
        return code;
    }

    int32_t straighten(CommonSide& s) {
        QVIMG* turned = nullptr;
        if (a_.escan != 0) {
            // Tests the address of the function, since a weakly linked symbol is null when its
            // library does not provide it.
            if (&kelva_rotate_f == nullptr) return fail(kQvErrNoEntry, "kelva_rotate_f failed");
            KELVAIMG src{}, dst{};
            QVIMG2KELVAIMG(s.image, s.desc, &src);
            KelvaRotateOut out{};
            // This rotation takes the negated skew, while the two alternatives below take it as it
            // stands. The flags are cropSuccess with one more bit set, so 1 becomes 5.
            if (int32_t err =
                    kelva_rotate_f(&src, KelvaRotateIn{-double(s.skew), s.cropSuccess | 4}, &dst, &out))
                return fail(err, "kelva_rotate_f failed");
            const OSErr err = KELVAIMG2QVIMG(&dst, &turned);
            // Freed before the conversion result is looked at, so neither outcome leaks the
            // buffer.
            std::free(dst.pData);
            if (err != 0) return fail(err, "KELVAIMG2QVIMG failed");
        } else if (g_pIPPDylib != nullptr) {
            if (OSErr err = DeskewImageWithIPP(s.image, s.desc, &turned, 2, 255, double(s.skew)))
                return fail(err, "DeskewImageWithIPP failed");
        } else if (OSErr err = QDRotate(s.image, s.desc, &turned, double(s.skew))) {
            return fail(err, "QDRotate failed");
        }
        // Catches a rotation that reports success but delivers no image, before the old one is
        // given up.
        if (turned == nullptr) return fail(kQvErrNoEntry, "QDRotate failed");
        // The old image goes only once its replacement exists, so a failure above leaves the side
        // intact. The description then takes the new dimensions, which turning may have changed.
        DisposeQVIMG(s.image);
        s.image = turned;
        (*s.desc)->width = turned->nWidth;
        (*s.desc)->height = turned->nHeight;
        return 0;
    }

    int32_t sharpen(CommonSide& s, int32_t amount) {
        const int32_t hRes = (*s.desc)->hRes;
        // Mode 1 sharpens at any resolution, mode 0 only up to 599, and other modes not at all. In
        // mode 0 a 300 image is sharpened and a 600 image is left alone.
        const bool due = a_.sharpenMode == 1 || (a_.sharpenMode == 0 && hRes <= 599);
        if (!due) return 0;
        const USMOptions options{0, amount};
        if (int32_t err = QvSvcDoUSM2_Dazu(s.image, s.desc, nullptr, a_.emphasis, &options))
            return fail(err, "Unsharp failed");
        return 0;
    }

    int32_t showThrough(CommonSide& s) {
        if (a_.showThrough == 0 || a_.escan != 0) return 0;
        if (int32_t err = RemovalBleedThrough_Dazu(s.image, s.desc, &a_.params->stCfgCommon, 0, s.bestDepth,
                                                   a_.emphasis))
            return fail(err, "RemoveBleedthrough failed");
        return 0;
    }

    // Builds the grey image first and does the tonal work on that, then reduces it to black and
    // white. Until the grey version replaces the side's image, failures must dispose the local
    // handle themselves.
    int32_t monoPath(SideWork& w) {
        CommonSide& s = w.side;
        const uint8_t model = globalParams().ucHardWareType;
        ImageDescriptionExHandle greyDesc = CopyDescHandle(s.desc);
        if (greyDesc == nullptr) return fail(kQvErrKelvaMemory, "malloc failed");
        QVIMG* grey = nullptr;
        OSErr gerr;
        if (a_.darkMode != 0) {
            QVIMG* dark = nullptr;
            ImageDescriptionExHandle darkDesc = nullptr;
            if (int32_t err = CreateGammaCorrectImageEx(s.image, s.desc, 0, 1, &dark, &darkDesc)) {
                DisposeHandle(greyDesc);
                return fail(err, "CreateGammaCorrectImageEx failed");
            }
            // The grey copy is taken from the temporary gamma image, leaving the side's own pixels
            // unaltered.
            gerr = GetGrayScaleCopy(dark, &grey, greyDesc);
            DisposeQVIMG(dark);
            DisposeHandle(darkDesc);
        } else {
            gerr = GetGrayScaleCopy(s.image, &grey, greyDesc);
        }
        if (gerr != 0 || grey == nullptr) {
            DisposeHandle(greyDesc);
            return fail(gerr != 0 ? int32_t(gerr) : int32_t(kQvErrParam), "GetGrayScaleCopy failed");
        }
        const QvPageConfig& cfg = *a_.config;
        if (s.crop != nullptr) {
            // The rotation is stored before the edge-shadow step because that step receives the
            // crop record. The fixed angle is used only when bMukihosei is set with mode 0;
            // otherwise it is calculated.
            s.crop->nRotation = cfg.bMukihosei != 0 && cfg.u8MukihoseiMode == 0
                                    ? s.fixedRotation
                                    : int32_t(CalcNeedRotateAngle(cfg.bMukihosei, cfg.u8MukihoseiMode, 0,
                                                                  a_.kind, w.front ? 1 : 0));
        }
        EraseRecord erase{};
        ExtnXferQvImgEraseEdgeShadow(grey, greyDesc, w.front ? 1 : 0, &erase, s.crop, s.res);
        DisposeQVIMG(s.image);
        DisposeHandle(s.desc);
        // From here the grey image and its description belong to the side, so later failures need
        // no local disposal of them.
        s.image = grey;
        s.desc = greyDesc;
        if (int32_t err = AdjustGrayImage(&s.image, s.desc, 25, 230, 0, 0))
            return fail(err, "AdjustGrayImage failed");
        if (a_.escan == 0 && IsToneType(a_.toneType)) ApplyTable3(s.image, ToneTable3(a_.toneType).data());
        if (int32_t err = showThrough(s)) return err;
        if (int32_t err = sharpen(s, state().series == 6 ? 50 : 150)) return err;
        const int32_t hRes = (*s.desc)->hRes;
        // Decided once, because the choice of binarisation below depends on it again after the
        // image has been replaced. Without emphasis, a 300 image on model 50 is converted, while a
        // 600 image, or one on model 51 or 52, is not.
        const bool timeScale = a_.emphasis != 0 || (hRes <= 599 && model != 51 && model != 52);
        if (timeScale) {
            QVIMG* big = nullptr;
            int32_t converter = 0;
            if (int32_t err = QDGray2TimeScale(s.image, s.desc, &big, &converter); err != 0 || big == nullptr)
                return fail(err != 0 ? int32_t(err) : int32_t(kQvErrNoEntry), "GetGray2TimeGWord failed");
            DisposeQVIMG(s.image);
            s.image = big;
        }
        int32_t dark = DarkLevelForBrightness(cfg.ucMonoLevel);
        // A crop record marked blank overrides the configured brightness with a fixed level.
        if (s.crop != nullptr && s.crop->bBlank == 1) dark = -5;
        if (s.res != nullptr && s.res->bHybridSkip != 0) {
            // Copied after the scaling step and before the binarisation, so the kept grey image
            // comes from the same input as the black-and-white one.
            keptGrey = CopyQVIMG(s.image);
            keptGreyDesc = CopyDescHandle(s.desc);
            if (keptGrey == nullptr || keptGreyDesc == nullptr)
                return fail(kQvErrKelvaMemory, "malloc failed");
        }
        QVIMG* mono = nullptr;
        int32_t err;
        const char* message;
        // Error diffusion serves blank crops, tone types and sides without emphasis; the remaining
        // sides, with emphasis and no tone type, go to QDGray2Mono. Within diffusion the model is
        // tested first, so 51 and 52 use ErrorDifusion5 even when the image was scaled.
        if ((s.crop != nullptr && s.crop->bBlank == 1) || IsToneType(a_.toneType) || a_.emphasis == 0) {
            if (model == 51 || model == 52) {
                err = ErrorDifusion5(s.image, s.desc, &mono, dark, nullptr);
                message = "The ErrorDifusion5() function returns an error";
            } else if (!timeScale) {
                err = ErrorDifusion3(s.image, s.desc, &mono, dark, nullptr);
                message = "The ErrorDifusion3() function returns an error";
            } else {
                err = ErrorDifusion(s.image, s.desc, &mono, dark, nullptr);
                message = "The ErrorDifusion() function returns an error";
            }
        } else {
            int32_t converter = 0;
            err = QDGray2Mono(s.image, s.desc, &mono, dark, &converter);
            message = "The QDGray2Mono() function returns an error";
        }
        if (err != 0 || mono == nullptr)
            return fail(err != 0 ? int32_t(err) : int32_t(kQvErrNoEntry), message);
        // The grey image is kept until the black-and-white one is known to exist, so a failed
        // conversion still leaves the side something to release.
        DisposeQVIMG(s.image);
        s.image = mono;
        return 0;
    }

    // Red eye, fading and automatic brightness of a photo, in place; a failure is only logged.
    void correctPhoto(CommonSide& s) {
        std::string notes;
        KELVAIMG view{};
        QVIMG2KELVAIMG(s.image, s.desc, &view);
        const int32_t result = PhotoCorrect(&view, a_.automatic != 0, a_.fading != 0, a_.redEye != 0,
                                            s.photoOrientation, &notes, s.faces);
        if (result != 0)
            WriteIMGLogToFile("ExecuteCorrection is failed. Correction Result: %05d, %s\n", result,
                              notes.c_str());
        // The face list is optional. Where it exists, the eye entries are only logged, and only
        // when their first value is not 0.
        if (s.faces == nullptr) return;
        for (const BoundingBox& face : *s.faces) {
            const int32_t* l = face.leftEyeReject;
            const int32_t* r = face.rightEyeReject;
            if (l[0] != 0)
                WriteIMGLogToFile("RedEyeReject_LeftEye Result = %d, %d, %d, %d, %d\n", l[0], l[1], l[2],
                                  l[3], l[4]);
            if (r[0] != 0)
                WriteIMGLogToFile("RedEyeReject_RightEye Result = %d, %d, %d, %d, %d\n", r[0], r[1], r[2],
                                  r[3], r[4]);
        }
    }

    // Works on the side's image in its own depth and makes a grey copy only at the end, so the
    // earlier steps still see colour.
    int32_t colourPath(SideWork& w, int32_t depth) {
        CommonSide& s = w.side;
        const QVSVC_IMAGE_GLOBAL_PARAMS& g = globalParams();
        if (a_.sRGB != 0)
            if (int32_t err = ExtnXferQvImgConvertTosRGB(s.image, s.desc))
                return fail(err, "ExtnXferQvImgConvertTosRGB failed");
        if (a_.kind == 3 && depth == 32) correctPhoto(s);
        const uint8_t unite = a_.params->stCfgCommon.bUniteImage;
        // This table applies to non-photo sides without emphasis. It is optional: a null pointer
        // in the global parameters skips the step.
        if (a_.kind != 3 && a_.emphasis == 0 && unite != 0 && s.image->nDepth >= 24 &&
            g.pCSNmlGammaLUT != nullptr)
            GammaConvert(s.image, g.pCSNmlGammaLUT);
        if (a_.escan == 0 && IsToneType(a_.toneType)) ApplyTable3(s.image, ToneTable3(a_.toneType).data());
        if (int32_t err = showThrough(s)) return err;
        const uint8_t* gamma = nullptr;
        const char* message = "GammaConvert failed";
        // At most one table is chosen. Emphasis with unite equal to 1 comes first; other emphasis
        // uses the document curve for a tone type and the global document table otherwise. The
        // card table is used only without emphasis, and a null table means no conversion.
        if (a_.emphasis != 0 && unite == 1) {
            gamma = g.pCSDocGammaLUT;
            message = "CammaVonvert failed";
        } else if (a_.emphasis != 0 || a_.cardGamma != 0) {
            if (IsToneType(a_.toneType) && a_.emphasis != 0)
                gamma = DocumentColourTable();
            else
                gamma = a_.emphasis != 0 ? g.pDocGammaLUT : g.pBizGammaLUT;
        }
        if (gamma != nullptr) {
            // Grey images take the plain lookup, which has no failure to report. Deeper images
            // call GammaConvert directly so that its error code reaches the caller.
            if (s.image->nDepth == 8) {
                ApplyTable3(s.image, gamma);
            } else if (OSErr err = GammaConvert(s.image, gamma)) {
                return fail(err, message);
            }
        }
        const uint8_t series = state().series;
        // Series 4, 5, 7 and 8 sharpen by 100, series 6 by 50 and the rest by 150. monoPath knows
        // only the last two amounts.
        const int32_t amount = series == 4 || series == 5 || series == 7 || series == 8 ? 100
                               : series == 6                                            ? 50
                                                                                        : 150;
        if (int32_t err = sharpen(s, amount)) return err;
        // An image that is already 8-bit is left as it is.
        if (depth == 8 && s.image->nDepth != 8) {
            ImageDescriptionExHandle greyDesc = CopyDescHandle(s.desc);
            QVIMG* grey = nullptr;
            // A failed handle copy is turned into the memory error, so one test below covers it
            // together with a failed conversion.
            const OSErr err =
                greyDesc != nullptr ? GetGrayScaleCopy(s.image, &grey, greyDesc) : OSErr(kQvErrKelvaMemory);
            if (err != 0 || grey == nullptr) {
                DisposeHandle(greyDesc);
                return fail(err != 0 ? int32_t(err) : int32_t(kQvErrParam), "GetGrayScaleCopy failed");
            }
            DisposeQVIMG(s.image);
            DisposeHandle(s.desc);
            s.image = grey;
            s.desc = greyDesc;
        }
        return 0;
    }

    // Moves ownership into the output record. Each source pointer is cleared, so a later release
    // of the side cannot free what the record now holds.
    int32_t handOver(SideWork& w) {
        CommonSide& s = w.side;
        QvImgInfoEx* out = w.out;
        out->pImage = std::exchange(s.image, nullptr);
        out->hImage = std::exchange(s.desc, nullptr);
        out->pGrayImage = std::exchange(keptGrey, nullptr);
        out->hGrayImage = std::exchange(keptGreyDesc, nullptr);
        // Each side has its own slot on the sheet, so the two sides do not take each other's
        // address.
        QvURLRef& url = w.front ? a_.sheet->urlFacePreview : a_.sheet->urlBackPreview;
        out->urlPreview = std::exchange(url, nullptr);
        out->pImgProcRes = std::exchange(s.res, nullptr);
        if (out->pImgProcRes != nullptr) out->pImgProcRes->u8FileFormat = a_.config->u8FileFormat;
        return 0;
    }

    CommonArgs& a_;
};

} // namespace

// The returned table has 768 entries and static lifetime, so callers must not free it. Types
// outside 2 to 4 yield null.
const uint8_t* ToneTypeTable(int32_t toneType) {
    return IsToneType(toneType) ? ToneTable3(toneType).data() : nullptr;
}

// Consumes both sides: on success their contents are in the output records, on failure everything
// is freed and the outputs are null.
int32_t GetQvCommonImgProcEx(CommonArgs& a) {
    QvImgInfoEx* face = nullptr;
    QvImgInfoEx* back = nullptr;
    const bool hasFace = a.face.image != nullptr && a.face.desc != nullptr;
    // The back also needs an output slot and duplex set to 1. A back image that arrives without
    // these is released, not processed.
    const bool hasBack =
        a.back.image != nullptr && a.back.desc != nullptr && a.backOut != nullptr && a.config->bDuplex == 1;
    auto cleanUp = [&](int32_t code) {
        Processor::release(a.face);
        Processor::release(a.back);
        QvSvcFreeImgInfoEx(face);
        QvSvcFreeImgInfoEx(back);
        if (a.faceOut != nullptr) *a.faceOut = nullptr;
        if (a.backOut != nullptr) *a.backOut = nullptr;
        return code;
    };
    // The records are zeroed, so the clean-up can free one that was never filled.
    if (hasFace) face = static_cast<QvImgInfoEx*>(PipelineCalloc(1, sizeof(QvImgInfoEx)));
    if (hasBack) back = static_cast<QvImgInfoEx*>(PipelineCalloc(1, sizeof(QvImgInfoEx)));
    if ((hasFace && face == nullptr) || (hasBack && back == nullptr)) {
        QVFW_LOG(kFn, kQvErrKelvaMemory, "malloc failed");
        return cleanUp(kQvErrKelvaMemory);
    }
    // Each side is processed on its own: its image, record and results, and its preview slot.
    auto side = [&](CommonSide& s, bool front, QvImgInfoEx* out) {
        Processor p(a);
        SideWork w{s, front, out};
        const int32_t err = p.run(w);
        // After a hand-over these are already null. They still hold images when a step failed
        // after monoPath had kept the grey copy.
        DisposeQVIMG(p.keptGrey);
        DisposeHandle(p.keptGreyDesc);
        return err;
    };
    if (hasFace && hasBack && SidesAtOnce()) {
        // The back on the side thread while this one does the face; then the previews, the face's
        // first, as one after the other makes them. A failure of either fails the sheet, the face's
        // first.
        Processor pf(a), pb(a);
        SideWork wf{a.face, true, face}, wb{a.back, false, back};
        int32_t faceErr = 0, backErr = 0;
        // Each lambda writes its own error variable, and both are read right after this call, so
        // it must not return before both have finished.
        WithSideThread([&] { backErr = pb.process(wb); }, [&] { faceErr = pf.process(wf); });
        if (faceErr == 0 && !wf.handedOver) faceErr = pf.finish(wf);
        // A failed face also cancels the back's preview, since the sheet is lost anyway.
        if (faceErr == 0 && backErr == 0 && !wb.handedOver) backErr = pb.finish(wb);
        for (Processor* p : {&pf, &pb}) {
            DisposeQVIMG(p->keptGrey);
            DisposeHandle(p->keptGreyDesc);
        }
        if (faceErr != 0) return cleanUp(faceErr);
        if (backErr != 0) return cleanUp(backErr);
    } else {
        if (hasFace) {
            // One after the other, a failing face means the back is never started; the clean-up
            // releases its input.
            if (const int32_t err = side(a.face, true, face); err != 0) return cleanUp(err);
        } else {
            // A side counts as absent when either its image or its description is missing, so the
            // other may still be there and has to be released.
            Processor::release(a.face);
        }
        if (hasBack) {
            if (const int32_t err = side(a.back, false, back); err != 0) return cleanUp(err);
        } else {
            Processor::release(a.back);
        }
    }
    if (a.faceOut != nullptr)
        *a.faceOut = face;
    else
        QvSvcFreeImgInfoEx(face);
    // No freeing branch is needed as for the face: without an output slot, no back record was
    // created.
    if (a.backOut != nullptr) *a.backOut = back;
    return 0;
}

} // namespace qvfw

extern "C" void QvSvcFreeImgInfoEx(QvImgInfoEx* info) {
    using namespace qvfw;
    // Null is accepted, so the clean-up can pass records that were never allocated.
    if (info == nullptr) return;
    DisposeQVIMG(info->pImage);
    DisposeHandle(info->hImage);
    DisposeQVIMG(info->pGrayImage);
    DisposeHandle(info->hGrayImage);
    // The record owns these addresses as well as both images and the result record, so callers
    // must not release them separately. The struct goes last, after its members have been read.
    for (QvURLRef url : {info->urlPreview, info->urlOcrResult, info->urlLayoutResult, info->urlMetaInfo,
                         info->urlOutputFile})
        QvSvcReleaseURL(url);
    FreeImgProcRes(info->pImgProcRes);
    std::free(info);
}
