// CCITT fax coding of 1-bit images (Group 4 for writing; Group 3 and 4 for reading).
#pragma once

#include <optional>
#include <string>

namespace qv::pdf {

// Group 4 data of height rows in device grey (0 black, 1 white), each (width + 7) / 8 bytes long
// and bytesPerRow apart, as a PDF CCITTFaxDecode filter with K -1 and BlackIs1 false decodes them;
// nullopt on failure.
std::optional<std::string> encodeFaxG4(const char* rows, size_t bytesPerRow, int width, int height);

// What a CCITTFaxDecode filter with these parameters makes of data: rows of (width + 7) / 8
// bytes. false for damaged or truncated data.
bool decodeFax(const std::string& data, int width, int height, int k, bool byteAlign, bool blackIs1,
               std::string& out);

} // namespace qv::pdf
