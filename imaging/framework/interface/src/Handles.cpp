// Movable memory blocks reached through a master pointer, as the image descriptions and the JPEG data
// handles of the interface are. The block header holds the master pointer first, so the handle is the
// header's address.
#include "Internal.h"

#include <QvSvcImgFrmwk/QvSvcImgFrmwk.h>

#include <cstdlib>
#include <cstring>

namespace qvfw {
namespace {

struct Block {
    char* master;
    size_t size;
};

} // namespace

char** NewHandle(size_t size) {
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
    if (block == nullptr) return nullptr;
    block->master = static_cast<char*>(std::calloc(1, size == 0 ? 1 : size));
    if (block->master == nullptr) {
        std::free(block);
        return nullptr;
    }
    block->size = size;
    return &block->master;
}

void DisposeHandle(void* handle) {
    if (handle == nullptr) return;
    auto* block = static_cast<Block*>(handle);
    std::free(block->master);
    std::free(block);
}

size_t GetHandleSize(const void* handle) {
    return handle == nullptr ? 0 : static_cast<const Block*>(handle)->size;
}

bool SetHandleSize(void* handle, size_t size) {
    if (handle == nullptr) return false;
    auto* block = static_cast<Block*>(handle);
    auto* grown = static_cast<char*>(std::realloc(block->master, size == 0 ? 1 : size));
    if (grown == nullptr) return false;
    if (size > block->size) std::memset(grown + block->size, 0, size - block->size);
    block->master = grown;
    block->size = size;
    return true;
}

ImageDescriptionExHandle NewDescHandle() {
    return reinterpret_cast<ImageDescriptionExHandle>(NewHandle(sizeof(ImageDescriptionEx)));
}

char* NewURL(const std::string& path) {
    char* url = static_cast<char*>(std::malloc(path.size() + 1));
    if (url != nullptr) std::memcpy(url, path.c_str(), path.size() + 1);
    return url;
}

} // namespace qvfw

extern "C" {

QvHandle QvSvcNewHandle(size_t size) {
    return qvfw::NewHandle(size);
}
void QvSvcDisposeHandle(void* handle) {
    qvfw::DisposeHandle(handle);
}
size_t QvSvcGetHandleSize(const void* handle) {
    return qvfw::GetHandleSize(handle);
}
void QvSvcReleaseURL(QvURLRef url) {
    std::free(url);
}

} // extern "C"
