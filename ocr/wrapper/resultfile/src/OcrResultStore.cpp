// One page of OCR results in one binary file: header, page, blocks, lines, characters, line texts and
// the analysed image, each record as it lies in memory with its references cleared.
#include "OcrResultStore/OcrResultStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

// Writes a page tree to disk as flat groups of records and rebuilds the tree from them with
// freshly allocated memory. SaveParts and LoadParts must agree on the order, since the file holds
// no offsets: a reader finds each group only by the counts in the records before it. Both work
// inside the exported functions, which open and close the file, report failures on standard output
// and clean up after them. A failed load passes through FreePage, so LoadParts has to keep the
// page in a state FreePage can walk at every return.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the file holds the records as they lie in memory");

namespace {

// The version takes bytes 0 to 3 and the identifier, 11 characters of 4 bytes with its terminator,
// bytes 4 to 47. Changing this size shifts every record behind the header.
constexpr size_t kHeaderSize = 88;
constexpr wchar_t kIdentifier[] = L"OCR_RESULT";

// The messages carry no line break, so the flush is what brings them out at once on a
// line-buffered stream.
void Print(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void PrintArguments(const void* record, const char* path) {
    std::printf("OcrResultStore Error argument - pOcrResult is %s. szFilePath is %s.",
                record ? "not NULL" : "NULL", path ? "not NULL" : "NULL");
    std::fflush(stdout);
}

// ---- Saving ----

struct Writer {
    FILE* file = nullptr;
    // A size of 0 succeeds without calling fwrite, which lets callers pass the null pointer of an
    // empty vector or of a line without text.
    bool write(const void* data, size_t size) {
        return size == 0 || std::fwrite(data, 1, size, file) == size;
    }
};

// Writes the groups in file order and stops at the first failure, leaving the partial file to
// SaveOCRResultFile. The page itself is not changed: references are cleared in copies.
bool SaveParts(Writer& w, const _OcrPageResults* page) {
    uint8_t header[kHeaderSize] = {};
    const int32_t version = OCRRESULT_FILE_VERSION;
    std::memcpy(header, &version, 4);
    std::memcpy(header + 4, kIdentifier, sizeof kIdentifier);
    header[52] = 0x40;
    if (!w.write(header, sizeof header)) {
        Print("OcrResultStore error - fwrite() of ocrResultsFileInfo");
        return false;
    }
    // No address of this process goes to disk: the image mark is 1 and the extra data reference 0.
    _OcrPageResults pageRecord = *page;
    // LoadParts only tests this mark against null to learn whether an image record follows the
    // texts.
    pageRecord.analyzeImage = reinterpret_cast<_KELVAIMG*>(page->analyzeImage != nullptr ? uintptr_t(1) : 0);
    pageRecord.arrayBlockResults = nullptr;
    pageRecord.extraData = nullptr;
    if (!w.write(&pageRecord, sizeof pageRecord)) {
        Print("OcrResultStore error - fwrite() of tmpPageResult");
        return false;
    }
    if (page->arrayBlockResults != nullptr) {
        for (uint32_t i = 0; i < page->blockCount; ++i) {
            _OcrBlockResults block = page->arrayBlockResults[i];
            block.arrayLineResults = nullptr;
            if (!w.write(&block, sizeof block)) {
                Print("OcrResultStore error - fwrite() of tmpOcrBlockResults");
                return false;
            }
        }
        // The file groups records by kind, not by block, so one walk collects them first. Blocks
        // of 2 and 1 lines are stored as two block records, three line records, the characters of
        // all three lines, then three texts.
        std::vector<_OcrLineResults> lines;
        std::vector<_OcrCharResults> chars;
        // Holds pointers into the caller's page, not copies of the texts.
        std::vector<std::pair<int32_t, const wchar_t*>> texts;
        for (uint32_t i = 0; i < page->blockCount; ++i) {
            const _OcrBlockResults& block = page->arrayBlockResults[i];
            for (int32_t j = 0; block.arrayLineResults != nullptr && j < block.lineCount; ++j) {
                const _OcrLineResults& line = block.arrayLineResults[j];
                _OcrLineResults copy = line;
                copy.text = nullptr;
                copy.arrayCharResults = nullptr;
                lines.push_back(copy);
                if (line.arrayCharResults != nullptr && line.charCount > 0)
                    chars.insert(chars.end(), line.arrayCharResults, line.arrayCharResults + line.charCount);
                // Each line gets an entry, even with a null text, because the loader matches texts
                // to lines by position alone.
                texts.emplace_back(line.text != nullptr ? int32_t(std::wcslen(line.text)) : 0, line.text);
            }
        }
        if (!w.write(lines.data(), lines.size() * sizeof(_OcrLineResults))) {
            Print("OcrResultStore error - fwrite() of tmpOcrLineResults");
            return false;
        }
        if (!w.write(chars.data(), chars.size() * sizeof(_OcrCharResults))) {
            Print("OcrResultStore error - fwrite() of tmpOcrCharResults");
            return false;
        }
        // The length counts characters without the terminator: "AB" takes 4 bytes for the length
        // and 8 for the text.
        for (const auto& [length, text] : texts) {
            if (!w.write(&length, sizeof length)) {
                Print("OcrResultStore error - fwrite() of lineTextCount");
                return false;
            }
            if (!w.write(text, size_t(length) * sizeof(wchar_t))) {
                Print("OcrResultStore error - fwrite() of textData");
                return false;
            }
        }
    }
    if (page->analyzeImage != nullptr) {
        _KELVAIMG image = *page->analyzeImage;
        image.pData = nullptr;
        // The negative size is refused before the conversion to size_t below, which would turn it
        // into a huge count.
        if (image.nImageSize < 0 || !w.write(&image, sizeof image)) {
            Print("error - fwrite() of analyzeImage");
            return false;
        }
        // A positive size with no pixel data is refused here, before fwrite could read from null.
        if ((image.nImageSize > 0 && page->analyzeImage->pData == nullptr) ||
            !w.write(page->analyzeImage->pData, size_t(image.nImageSize))) {
            Print("error - fwrite() of analyzeImage data");
            return false;
        }
    }
    return true;
}

// ---- Loading ----

struct Reader {
    // Tracks how much of the file is left, so that a count read from the file can be checked with
    // fits() before memory is allocated for it.
    FILE* file = nullptr;
    uint64_t remaining = 0; // bytes of the file not read yet
    // Reads exactly `size` bytes; refuses what the rest of the file cannot hold.
    bool read(void* data, uint64_t size) {
        if (size > remaining) return false;
        if (size != 0 && std::fread(data, 1, size_t(size), file) != size) return false;
        remaining -= size;
        return true;
    }
    bool fits(uint64_t size) const { return size <= remaining; }
};

// Releases the tree from the leaves up with free, matching the calloc calls in LoadParts. It
// accepts a partly built page, provided that blockCount and each lineCount cover only records
// whose pointers are null or owned. The pointers and blockCount are cleared, so a second call
// finds nothing to release. The page record itself stays with the caller.
void FreePage(_OcrPageResults* page) {
    if (page->arrayBlockResults != nullptr) {
        for (uint32_t i = 0; i < page->blockCount; ++i) {
            _OcrBlockResults& block = page->arrayBlockResults[i];
            if (block.arrayLineResults == nullptr) continue;
            for (int32_t j = 0; j < block.lineCount; ++j) {
                std::free(block.arrayLineResults[j].arrayCharResults);
                std::free(block.arrayLineResults[j].text);
                block.arrayLineResults[j].arrayCharResults = nullptr;
                block.arrayLineResults[j].text = nullptr;
            }
            std::free(block.arrayLineResults);
            block.arrayLineResults = nullptr;
        }
        std::free(page->arrayBlockResults);
        page->arrayBlockResults = nullptr;
    }
    if (page->analyzeImage != nullptr) {
        std::free(page->analyzeImage->pData);
        std::free(page->analyzeImage);
        page->analyzeImage = nullptr;
    }
    page->blockCount = 0;
}

// Rebuilds the page in the order SaveParts wrote it: all blocks, all lines, all characters, all
// texts, then the image. On failure it returns with whatever it has allocated still attached to
// the page, for the caller to release.
bool LoadParts(Reader& r, _OcrPageResults* page) {
    uint8_t header[kHeaderSize];
    if (!r.read(header, sizeof header)) {
        Print("OcrResultStore error - fread_s() of ocrResultsFileInfo");
        return false;
    }
    int32_t version = 0;
    std::memcpy(&version, header, 4);
    // Lower version numbers are accepted and read with this same layout.
    if (version >= 3) {
        Print("OcrResultStore Failed - Not Equal Version.");
        return false;
    }
    wchar_t identifier[11];
    std::memcpy(identifier, header + 4, sizeof identifier);
    // The limit of 11 includes the terminator, so a longer identifier with the same beginning is
    // refused, and an unterminated one is not read past its end.
    if (std::wcsncmp(identifier, kIdentifier, 11) != 0) {
        Print("OcrResultStore Failed - Not Equal Identifire.");
        return false;
    }
    _OcrPageResults read{};
    if (!r.read(&read, sizeof read)) {
        Print("OcrResultStore error - fread_s() of OcrPageResults");
        return false;
    }
    // Every reference is this process's own: nothing read from the file is taken as an address.
    const bool hasImage = read.analyzeImage != nullptr;
    *page = read;
    page->analyzeImage = nullptr;
    page->arrayBlockResults = nullptr;
    page->extraData = nullptr;
    const uint32_t blockCount = page->blockCount;
    // Stays 0 until the block records hold no pointer from the file; FreePage would otherwise
    // follow those.
    page->blockCount = 0;
    // The product is formed in 64 bits, where the largest 32-bit count times 40 bytes cannot
    // overflow.
    if (!r.fits(uint64_t(blockCount) * sizeof(_OcrBlockResults))) {
        Print("OcrResultStore error - fread_s() of OcrBlockResults");
        return false;
    }
    // At least one record is requested because calloc may answer null for a size of 0, which would
    // look like a failure. The same holds for the arrays below, so an empty one is not null after
    // loading and readers must go by the count.
    page->arrayBlockResults = static_cast<_OcrBlockResults*>(
        std::calloc(blockCount != 0 ? blockCount : 1, sizeof(_OcrBlockResults)));
    if (page->arrayBlockResults == nullptr) {
        Print("OcrResultStore error - calloc() of OcrBlockResults");
        return false;
    }
    if (!r.read(page->arrayBlockResults, uint64_t(blockCount) * sizeof(_OcrBlockResults))) {
        Print("OcrResultStore error - fread_s() of OcrBlockResults");
        // A read that fails midway may leave pointer bytes from the file in the array; zeroing
        // makes them null for FreePage.
        std::memset(page->arrayBlockResults, 0, blockCount * sizeof(_OcrBlockResults));
        page->blockCount = blockCount;
        return false;
    }
    // The counts are taken into the record one block at a time, so a failure frees only what exists.
    std::vector<int32_t> lineCounts(blockCount);
    for (uint32_t i = 0; i < blockCount; ++i) {
        lineCounts[i] = page->arrayBlockResults[i].lineCount;
        page->arrayBlockResults[i].lineCount = 0;
        page->arrayBlockResults[i].arrayLineResults = nullptr;
    }
    page->blockCount = blockCount;
    for (uint32_t i = 0; i < blockCount; ++i) {
        _OcrBlockResults& block = page->arrayBlockResults[i];
        const int32_t count = lineCounts[i];
        if (count < 0 || !r.fits(uint64_t(count) * sizeof(_OcrLineResults))) {
            Print("OcrResultStore error - fread_s() of OcrLineResults");
            return false;
        }
        block.arrayLineResults = static_cast<_OcrLineResults*>(
            std::calloc(count != 0 ? size_t(count) : 1, sizeof(_OcrLineResults)));
        if (block.arrayLineResults == nullptr) {
            Print("OcrResultStore error - calloc() of OcrLineResults");
            return false;
        }
        // Set only once the array exists. If the read below fails, the zeroed records keep this
        // count valid for FreePage.
        block.lineCount = count;
        if (!r.read(block.arrayLineResults, uint64_t(count) * sizeof(_OcrLineResults))) {
            std::memset(block.arrayLineResults, 0, size_t(count) * sizeof(_OcrLineResults));
            Print("OcrResultStore error - fread_s() of OcrLineResults");
            return false;
        }
        // Must precede any later return, since the records just read may hold pointer values from
        // the file.
        for (int32_t j = 0; j < count; ++j) {
            block.arrayLineResults[j].text = nullptr;
            block.arrayLineResults[j].arrayCharResults = nullptr;
        }
    }
    // A second pass over the blocks, because the characters start only after the line records of
    // the last block.
    for (uint32_t i = 0; i < blockCount; ++i) {
        _OcrBlockResults& block = page->arrayBlockResults[i];
        for (int32_t j = 0; j < block.lineCount; ++j) {
            _OcrLineResults& line = block.arrayLineResults[j];
            const int32_t count = line.charCount;
            if (count < 0 || !r.fits(uint64_t(count) * sizeof(_OcrCharResults))) {
                Print("OcrResultStore error - fread_s() of OcrCharResults");
                return false;
            }
            line.arrayCharResults = static_cast<_OcrCharResults*>(
                std::calloc(count != 0 ? size_t(count) : 1, sizeof(_OcrCharResults)));
            if (line.arrayCharResults == nullptr) {
                Print("OcrResultStore error - calloc() of OcrCharResults");
                return false;
            }
            // Character records hold no pointers, so a partial read needs no clearing before the
            // page is freed.
            if (!r.read(line.arrayCharResults, uint64_t(count) * sizeof(_OcrCharResults))) {
                Print("OcrResultStore error - fread_s() of OcrCharResults");
                return false;
            }
        }
    }
    for (uint32_t i = 0; i < blockCount; ++i) {
        _OcrBlockResults& block = page->arrayBlockResults[i];
        for (int32_t j = 0; j < block.lineCount; ++j) {
            _OcrLineResults& line = block.arrayLineResults[j];
            int32_t length = 0;
            if (!r.read(&length, sizeof length)) {
                Print("OcrResultStore error - fread_s() of lineTextCount");
                return false;
            }
            if (length < 0 || !r.fits(uint64_t(length) * sizeof(wchar_t))) {
                Print("OcrResultStore error - fread_s() of text");
                return false;
            }
            // The extra zeroed element is the terminator, which the file does not store. A line
            // saved with a null text comes back with an empty one.
            line.text = static_cast<wchar_t*>(std::calloc(size_t(length) + 1, sizeof(wchar_t)));
            if (line.text == nullptr) {
                Print("OcrResultStore error - calloc() of text");
                return false;
            }
            if (!r.read(line.text, uint64_t(length) * sizeof(wchar_t))) {
                Print("OcrResultStore error - fread_s() of text");
                return false;
            }
        }
    }
    if (hasImage) {
        _KELVAIMG image{};
        if (!r.read(&image, sizeof image)) {
            Print("error - fread_s() of analyzeImage");
            return false;
        }
        if (image.nImageSize < 0 || !r.fits(uint64_t(image.nImageSize))) {
            Print("error - fread_s() of analyzeImage's pbyImg");
            return false;
        }
        page->analyzeImage = static_cast<_KELVAIMG*>(std::calloc(1, sizeof(_KELVAIMG)));
        if (page->analyzeImage == nullptr) {
            Print("error - fread_s() of analyzeImage");
            return false;
        }
        *page->analyzeImage = image;
        // Replaces the pData value copied from the file; no return may come between that copy and
        // this assignment. If calloc fails, the pointer is null and FreePage still releases the
        // image record.
        page->analyzeImage->pData =
            static_cast<uint8_t*>(std::calloc(image.nImageSize != 0 ? size_t(image.nImageSize) : 1, 1));
        if (page->analyzeImage->pData == nullptr) {
            Print("error - calloc() of analyzeImage's pbyImg");
            return false;
        }
        if (!r.read(page->analyzeImage->pData, uint64_t(image.nImageSize))) {
            Print("error - fread_s() of analyzeImage's pbyImg");
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" {

OCRRESULTSTORE_EXPORT int SaveOCRResultFile(_OcrPageResults* pOcrResult, const char* szFilePath) {
    if (pOcrResult == nullptr || szFilePath == nullptr) {
        PrintArguments(pOcrResult, szFilePath);
        Print("OcrResultStore Failed SaveOCRResultFile()");
        return OCRRESULT_FAILED;
    }
    // The page goes to a new file beside the destination, which replaces the destination only when
    // complete: a reader never sees a partial file and a failed save leaves the old file as it was.
    std::string temp = std::string(szFilePath) + ".XXXXXX";
    // The template lies in the destination's directory because rename cannot move a file across
    // file systems. The saved file keeps the owner-only permissions that mkostemp gives it.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        std::printf("OcrResultStore Error fopen : errno %d ", errno);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temp.c_str());
        }
        Print("OcrResultStore Failed SaveOCRResultFile()");
        return OCRRESULT_FAILED;
    }
    Writer w{file};
    bool ok = SaveParts(w, pOcrResult);
    // The calls stand before "&& ok" so that the file is flushed and closed even after a failed
    // write. Buffered data may fail to reach the disk only at this point, so both results count
    // before the rename.
    ok = (std::fflush(file) == 0) && ok;
    ok = (std::fclose(file) == 0) && ok;
    if (ok && std::rename(temp.c_str(), szFilePath) != 0) {
        std::printf("OcrResultStore Error fopen : errno %d ", errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Print("OcrResultStore Failed SaveOCRResultFile()");
        return OCRRESULT_FAILED;
    }
    return OCRRESULT_OK;
}

// Fills a record the caller provides. Its old content is overwritten, not freed, so a page loaded
// earlier must be released first. When opening or reading fails, the record is left all zero and
// owns nothing.
OCRRESULTSTORE_EXPORT int LoadOCRResultFile(const char* szFilePath, _OcrPageResults* pOcrResult) {
    if (pOcrResult == nullptr || szFilePath == nullptr) {
        PrintArguments(pOcrResult, szFilePath);
        Print("OcrResultStore Failed LoadOCRResultFile()");
        return OCRRESULT_FAILED;
    }
    std::memset(pOcrResult, 0, sizeof *pOcrResult);
    FILE* file = std::fopen(szFilePath, "rbe");
    struct stat st {};
    // Only a regular file has a size that can serve as the reader's limit; a directory or pipe is
    // refused and reported as EINVAL.
    if (file == nullptr || ::fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::printf("OcrResultStore Error fopen : errno %d ", file == nullptr ? errno : EINVAL);
        if (file != nullptr) std::fclose(file);
        Print("OcrResultStore Failed LoadOCRResultFile()");
        return OCRRESULT_FAILED;
    }
    Reader r{file, uint64_t(st.st_size)};
    const bool ok = LoadParts(r, pOcrResult);
    std::fclose(file);
    if (!ok) {
        FreePage(pOcrResult);
        std::memset(pOcrResult, 0, sizeof *pOcrResult);
        Print("OcrResultStore Failed LoadOCRResultFile()");
        return OCRRESULT_FAILED;
    }
    return OCRRESULT_OK;
}

// Gives back the memory of a page filled by LoadOCRResultFile. Fields such as rect and language
// keep their values, and the record itself is not freed.
OCRRESULTSTORE_EXPORT int FreeMemoryOCRResultFile(_OcrPageResults* pOcrResult) {
    if (pOcrResult == nullptr) {
        Print("OcrResultStore The argument is NULL in FreeMemoryOCRResultFile().");
        Print("OcrResultStore Failed FreeMemoryOCRResultFile()");
        return OCRRESULT_FAILED;
    }
    FreePage(pOcrResult);
    return OCRRESULT_OK;
}

} // extern "C"
