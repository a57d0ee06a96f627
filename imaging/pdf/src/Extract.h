// Readings of a page's objects: its single image, image descriptions, colour spaces, rotation,
// resolution inference, and content inspection.
#pragma once

#include "Internal.h"

#include <set>

namespace qv::pdf {

Object FindImageStream(PdfFile& f, const Object& resources, int* rotation, bool ruleB);
int GetRotateDegreeFromStreamData(const std::string& data);
int GetRotateDegreeFromStreamData_Update(const std::string& data);
int ParsePdfStream(PdfFile& f, const Object& stream, int mode, ImageDescription_QueltPDFLib** out);
int ParseColorSpace(PdfFile& f, const Object& imageDict, int& components);
int ParseSubColorSpace(PdfFile& f, const Object& arr, int& components, int depth = 0);
int ColorSpaceFromName(const std::string& name, int& components);
bool _judgeIsMonochromeImage(PdfFile& f, const Object& imageDict);
bool IsContainsSoftMaskImageStream(PdfFile& f, const Object& resources);
bool IsOldColorSpaceForMonochrome(PdfFile& f, const Object& imageDict);
int ParserDPIFromPDFPage(PdfFile& f, int pageIndex);
int ParserPDFFromPDFResources(PdfFile& f, const Object& resources, const std::string& content,
                              const double* ctm, int depth = 0);
void GetImageSizeFromResources(PdfFile& f, const Object& resources, const std::string& name, int& w, int& h);
int ParseTextInfoFromContentsStream(PdfFile& f, const Object& stream, uint8_t* visible, uint8_t* hasText);
bool HasToUnicodeTagInResource(PdfFile& f, const Object& resources);
bool HasHeaderFooterWatermarkInResourcesDic(PdfFile& f, const Object& resources);
int acquirePageContents(PdfFile& f, int pageIndex, int* flags);
// Content text of one content stream of a page; false when there is none.
bool contentsString(PdfFile& f, int pageIndex, int contentIndex, std::string& out);
// The content stream without its invisible text objects; every other byte kept. removed: whether
// anything was dropped.
bool removeInvisibleText(const std::string& content, std::string& out, bool& removed);
int pageSizeInfo(PdfFile& f, int pageIndex, int box, ImageDescription_QueltPDFLib& d);
double round3trunc(double v);

} // namespace qv::pdf
