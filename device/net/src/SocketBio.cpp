/*
 * Wraps a connected socket descriptor in a custom OpenSSL BIO whose writes cannot raise SIGPIPE.
 * BIO_set_fd and BIO_get_fd both arrive at nsCtrl, which keeps the descriptor that the read and
 * write callbacks fetch on each call.
 */
#include "QvSvcPCWIFI/SocketBio.h"

#include <openssl/bio.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

namespace qvpcwifi {

namespace {

int nsWrite(BIO* b, const char* data, size_t n, size_t* written) {
    const ssize_t r = ::send(int(BIO_get_fd(b, nullptr)), data, n, MSG_NOSIGNAL);
    BIO_clear_retry_flags(b);
    if (r < 0) {
        // The retry flag separates "try again later" from a hard failure, since both return 0.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_write(b);
        return 0;
    }
    *written = size_t(r);
    return 1;
}

int nsRead(BIO* b, char* data, size_t n, size_t* readBytes) {
    const ssize_t r = ::recv(int(BIO_get_fd(b, nullptr)), data, n, 0);
    BIO_clear_retry_flags(b);
    if (r < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_read(b);
        return 0;
    }
    // Peer closed: no retry flag is set, so callers don't wait for more data.
    if (r == 0) return 0;
    *readBytes = size_t(r);
    return 1;
}

long nsCtrl(BIO* b, int cmd, long num, void* ptr) {
    switch (cmd) {
    case BIO_C_SET_FD:
        // The descriptor itself is packed into the data pointer, so there is nothing to allocate
        // or free.
        BIO_set_data(b, reinterpret_cast<void*>(intptr_t(*static_cast<int*>(ptr))));
        // OpenSSL refuses reads and writes on a BIO until init is set.
        BIO_set_init(b, 1);
        (void)num;
        return 1;
    case BIO_C_GET_FD:
        if (ptr) *static_cast<int*>(ptr) = int(intptr_t(BIO_get_data(b)));
        return long(intptr_t(BIO_get_data(b)));
    case BIO_CTRL_FLUSH:
        return 1;
    default:
        return 0;
    }
}

} // namespace

BIO* noSignalSocketBio(int fd) {
    // Built once, on the first call, and shared by every BIO made here.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "nosignal-socket");
        if (m) {
            BIO_meth_set_write_ex(m, nsWrite);
            BIO_meth_set_read_ex(m, nsRead);
            BIO_meth_set_ctrl(m, nsCtrl);
        }
        return m;
    }();
    if (!method) return nullptr;
    BIO* b = BIO_new(method);
    // The caller still owns fd and must close it after the BIO is done.
    if (b) BIO_set_fd(b, fd, BIO_NOCLOSE);
    return b;
}

} // namespace qvpcwifi
