// Opaque documents, pages and images of the public interface.
#include "Internal.h"

#include "Helpers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::pdf;

namespace {
// Atomic, so that documents opened on several threads at once get different serial numbers.
std::atomic<uint64_t> g_serial{1};
}

namespace qv::pdf {

// Walks the marker segments until a frame header gives the size and component count. `adobe` is
// set only if an Adobe segment comes before that header. Data that end too early also give false,
// which QvImageCreateWithJPEGFile() takes as a reason to read more.
bool readJpegInfo(const std::string& d, int& width, int& height, int& components, bool& adobe) {
    adobe = false;
    const auto* p = reinterpret_cast<const unsigned char*>(d.data());
    size_t n = d.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    size_t pos = 2;
    while (pos + 4 <= n) {
        if (p[pos] != 0xFF) return false;
        unsigned char m = p[pos + 1];
        // Extra FF bytes may stand before a marker: move one byte and look again.
        if (m == 0xFF) {
            ++pos;
            continue;
        }
        // These markers stand alone, with no length field to skip by.
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            pos += 2;
            continue;
        }
        if (m == 0xD9 || m == 0xDA) return false; // no frame header before the scan
        // The length is big-endian and includes its own two bytes, so the next marker is at pos +
        // 2 + len.
        size_t len = static_cast<size_t>(p[pos + 2]) << 8 | p[pos + 3];
        if (len < 2 || pos + 2 + len > n) return false;
        if (m == 0xEE && len >= 14 && std::memcmp(p + pos + 4, "Adobe", 5) == 0) adobe = true;
        // C0 to CF are frame headers, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditioning).
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            // A length of 8 reaches just to the component count at pos + 9. Height comes before
            // width: 01 90 02 58 means 400 high and 600 wide.
            if (len < 8) return false;
            int precision = p[pos + 4];
            height = static_cast<int>(p[pos + 5]) << 8 | p[pos + 6];
            width = static_cast<int>(p[pos + 7]) << 8 | p[pos + 8];
            components = p[pos + 9];
            if (precision != 8 || width <= 0 || height <= 0 ||
                (components != 1 && components != 3 && components != 4))
                return false;
            return true;
        }
        pos += 2 + len;
    }
    return false;
}

// Makes a handle, a pointer to a pointer, from two zeroed allocations.
// QvSvcPDFDisposeImageDescription() frees both; null means that memory ran out.
ImageDescription_QueltPDFLib** newDescription() {
    auto** h = static_cast<ImageDescription_QueltPDFLib**>(std::calloc(1, sizeof(void*)));
    if (!h) return nullptr;
    *h = static_cast<ImageDescription_QueltPDFLib*>(std::calloc(1, sizeof(ImageDescription_QueltPDFLib)));
    if (!*h) {
        std::free(h);
        return nullptr;
    }
    (*h)->idSize = sizeof(ImageDescription_QueltPDFLib);
    (*h)->frameCount = 1;
    (*h)->clutID = -1;
    return h;
}

} // namespace qv::pdf

extern "C" {

// A wrong non-empty password gives null, but an encrypted file opened without one may come back
// still locked. It then has no pages until QvPDFDocumentUnlockWithPassword() builds them.
QvPDFDocumentRef QvPDFDocumentCreateWithPath(const char* path, const char* password) {
    if (!path || !*path) return nullptr;
    auto doc = std::make_unique<QvPDFDocument>();
    if (!doc->file.load(path)) return nullptr;
    if (doc->file.isEncrypted() && password && *password && !doc->file.authenticate(password)) return nullptr;
    if (doc->file.isUnlocked() && !doc->file.buildPages()) return nullptr;
    doc->serial = g_serial++;
    return doc.release();
}

// The document owns its page objects, so page references from QvPDFDocumentGetPage() end with it.
void QvPDFDocumentRelease(QvPDFDocumentRef doc) {
    delete doc;
}

int QvPDFDocumentGetNumberOfPages(QvPDFDocumentRef doc) {
    if (!doc) return 0;
    std::lock_guard<std::recursive_mutex> g(doc->lock);
    return doc->file.isUnlocked() ? doc->file.pageCount() : 0;
}

int QvPDFDocumentIsEncrypted(QvPDFDocumentRef doc) {
    return doc && doc->file.isEncrypted() ? 1 : 0;
}
int QvPDFDocumentIsUnlocked(QvPDFDocumentRef doc) {
    return doc && doc->file.isUnlocked() ? 1 : 0;
}

// A null password is tried as an empty one. The result is 1 only if the pages could be built as
// well.
int QvPDFDocumentUnlockWithPassword(QvPDFDocumentRef doc, const char* password) {
    if (!doc) return 0;
    std::lock_guard<std::recursive_mutex> g(doc->lock);
    if (!doc->file.unlock(password ? password : "")) return 0;
    return doc->file.buildPages() ? 1 : 0;
}

// Page numbers start at 1. A page object is made on first request and kept in its slot, so asking
// again returns the same pointer, which the caller must not free.
QvPDFPageRef QvPDFDocumentGetPage(QvPDFDocumentRef doc, int pageNumber) {
    if (!doc) return nullptr;
    std::lock_guard<std::recursive_mutex> g(doc->lock);
    int count = doc->file.isUnlocked() ? doc->file.pageCount() : 0;
    if (pageNumber < 1 || pageNumber > count) return nullptr;
    if (doc->pages.empty()) doc->pages.resize(static_cast<size_t>(count));
    auto& slot = doc->pages[static_cast<size_t>(pageNumber - 1)];
    if (!slot) {
        slot = std::make_unique<QvPDFPage>();
        slot->doc = doc;
        slot->index = pageNumber - 1;
    }
    return slot.get();
}

QvPDFDocumentRef QvPDFPageGetDocument(QvPDFPageRef page) {
    return page ? page->doc : nullptr;
}
int QvPDFPageGetPageNumber(QvPDFPageRef page) {
    return page ? page->index + 1 : 0;
}

// Copies the bytes, so the caller's buffer may go once this returns. The data stay compressed;
// only the header is read.
QvImageRef QvImageCreateWithJPEGData(const void* data, size_t length) {
    if (!data || length == 0) return nullptr;
    auto img = std::make_unique<QvImage>();
    img->data.assign(static_cast<const char*>(data), length);
    if (!readJpegInfo(img->data, img->width, img->height, img->components, img->adobeInverted))
        return nullptr;
    img->jpeg = true;
    img->bitsPerPixel = 8 * img->components;
    return img.release();
}

QvImageRef QvImageCreateWithJPEGFile(const char* path) {
    if (!path || !*path) return nullptr;
    auto img = std::make_unique<QvImage>();
    // The image owns the descriptor from here on, so each early return below closes it through the
    // destructor.
    img->fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (img->fd < 0 || ::fstat(img->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
    img->fileLength = static_cast<uint64_t>(st.st_size);
    // The frame header lies in the first few kilobytes unless large metadata segments come first:
    // a longer start is read only then.
    std::string head;
    // Tries 8192 bytes, then 65536, then 524288 and so on, each time from the start of the file.
    // Once the whole file has been searched in vain, the image is refused.
    for (uint64_t want = 8192;; want *= 8) {
        want = std::min(want, img->fileLength);
        head.resize(static_cast<size_t>(want));
        if (!ReadFileAt(img->fd, head.data(), head.size(), 0)) return nullptr;
        if (readJpegInfo(head, img->width, img->height, img->components, img->adobeInverted)) break;
        if (want == img->fileLength) return nullptr;
    }
    img->jpeg = true;
    img->bitsPerPixel = 8 * img->components;
    return img.release();
}

// The caller's buffer must hold bytesPerRow * height bytes, including any padding after the last
// row. All of it is copied with the row layout kept.
QvImageRef QvImageCreateWithSamples(int width, int height, int bitsPerPixel, int bytesPerRow,
                                    const void* data) {
    if (!data || width <= 0 || height <= 0) return nullptr;
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    // Rounds up to whole bytes: 10 pixels at 1 bit need 2 bytes. The 64-bit arithmetic keeps large
    // sizes from overflowing before the 1 GiB limit is tested.
    uint64_t minRow = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bitsPerPixel) + 7) / 8;
    if (bytesPerRow <= 0 || static_cast<uint64_t>(bytesPerRow) < minRow) return nullptr;
    uint64_t total = static_cast<uint64_t>(bytesPerRow) * static_cast<uint64_t>(height);
    if (total > (1ull << 30)) return nullptr;
    auto img = std::make_unique<QvImage>();
    img->width = width;
    img->height = height;
    img->bitsPerPixel = bitsPerPixel;
    // 32-bit samples count as three components too; the fourth byte is not one.
    img->components = bitsPerPixel >= 24 ? 3 : 1;
    img->bytesPerRow = bytesPerRow;
    img->data.assign(static_cast<const char*>(data), static_cast<size_t>(total));
    return img.release();
}

// A negative descriptor marks an image that did not come from a file.
QvImage::~QvImage() {
    if (fd >= 0) ::close(fd);
}

// Reads a file-backed image whole on first need; later calls find `data` filled and do nothing.
// After a failed read `data` is still empty, so the next call tries again.
bool QvImage::loadFileBytes() {
    if (fd < 0 || !data.empty()) return true;
    std::string bytes(static_cast<size_t>(fileLength), '\0');
    if (!ReadFileAt(fd, bytes.data(), bytes.size(), 0)) return false;
    data = std::move(bytes);
    return true;
}

void QvImageRelease(QvImageRef image) {
    delete image;
}
int QvImageGetWidth(QvImageRef image) {
    return image ? image->width : 0;
}
int QvImageGetHeight(QvImageRef image) {
    return image ? image->height : 0;
}
int QvImageGetBitsPerPixel(QvImageRef image) {
    return image ? image->bitsPerPixel : 0;
}
int QvImageGetBytesPerRow(QvImageRef image) {
    return image ? image->bytesPerRow : 0;
}
int QvImageIsJPEG(QvImageRef image) {
    return image && image->jpeg ? 1 : 0;
}
// The pointer belongs to the image and must not be used after QvImageRelease(). For a JPEG it
// gives the compressed file, not pixels. The first call on a file-backed image reads the file and
// can therefore fail.
const void* QvImageGetData(QvImageRef image, size_t* length) {
    if (!image) return nullptr;
    if (!image->loadFileBytes()) {
        if (length) *length = 0;
        return nullptr;
    }
    if (length) *length = image->data.size();
    return image->data.data();
}

// The inner block goes first, since its address is stored in the outer one.
void QvSvcPDFDisposeImageDescription(ImageDescriptionHandle_QueltPDFLib handle) {
    if (!handle) return;
    std::free(*handle);
    std::free(handle);
}

// Uses free(), so it fits only memory from malloc() and its relatives, not from new.
void QvSvcPDFFreeData(void* data) {
    std::free(data);
}

} // extern "C"
