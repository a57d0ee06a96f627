#pragma once

// The socket transport under the TLS streams of the scanner connections, shared by the framework's
// client side and the network scanner simulator's server side.

struct bio_st;

namespace qvpcwifi {

// A socket BIO over `fd` (not owned) that sends with MSG_NOSIGNAL, so that a peer that went away
// gives a write error and never SIGPIPE. A non-blocking socket's EAGAIN asks the caller to retry.
// Null when OpenSSL cannot make one.
bio_st* noSignalSocketBio(int fd);

} // namespace qvpcwifi
