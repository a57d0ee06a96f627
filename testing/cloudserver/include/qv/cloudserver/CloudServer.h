#pragma once

// A stand-in of the cloud service on 127.0.0.1 over TLS. At start it makes a test authority and a
// certificate for 127.0.0.1 signed by it (the client trusts the authority through the cloud
// information file), keeps its state in SQLite (users, tokens, canned replies, the fault script) and
// records every request it reads. Two more listeners test the client's checks: one whose
// certificate comes from an authority nobody trusts, one whose certificate names another host.
//
// Answers: the token endpoint ("/api/oauth2/token": password and refresh grants under the client's
// Basic authorisation), the region look-ups ("/api/region/<locale>"), and every other path with a
// canned reply (setReply) or "{}", after the authorisation it carries has been checked (Bearer: a
// live access token on the versioned paths, any token on the image-processing paths without a
// version; Basic: the client credentials). A fault scripted for a path is taken, in order,
// before the normal answer. Without a canned reply it keeps the scanners' profile records
// ("api/v5/profile", listed by a POST to "api/v5/profiles") and the local profiles
// ("api/v12/localprofile", listed under "LocalProfiles" by "api/v12/localprofiles"): stored by their
// "prof_id", replaced (PUT of an unknown one: 404), removed by ".../<prof_id>" (unknown: 404); and
// the outside services' folder trees, one level per folder (setFolderLevel); the nonces it issues
// ("api/v5/nonce") and the consent pages that take them (setConsentPage); the Concur users and the
// delegator (setConcurUsers).
//
// The notification server: "api/notificationserverurl/<locale>" answers a live Bearer token with
// "notify_url", the address of a fourth listener that takes secure WebSocket sessions on "/api"
// (with "client_type=12" and a live Bearer token; otherwise 401). The test sends text messages to
// the open sessions, closes them with a code (1006: the connection is dropped without a close
// frame), and reads the close frames the clients sent. Handshakes are recorded as requests of the
// listener "notify".
// Another service's stand-in passes its own route table in the options (testing/updateserver); the
// listeners, the certificates, the fault script and the request record stay the same.

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv::cloudsim {

struct Fault {
    enum Kind {
        Status,       // `status` with `body`, and a Www-Authenticate header when `error` is given
        ExpiredToken, // 401, "invalid_token", "The access token is expired"
        Slow,         // the normal answer after `delayMs`
        NotJson,      // 200 with a body that is not JSON
        Gone,         // 404: the document or image is no longer there
        Drop,         // the connection is closed without an answer
        NotXml,       // 200 with a body that is not XML
        WrongRoot,    // 200 with an XML document whose root is not the service's
        Cut,          // the normal answer, its whole length announced, closed after `cutAfter` body bytes
        IgnoreRange,  // the normal answer to the request without its Range header
        Corrupt,      // the normal answer with one byte of its body changed
    };
    Kind kind = Status;
    int status = 500;
    QByteArray body;
    QString error, description;
    int delayMs = 0;
    int64_t cutAfter = 0;
    int times = 1; // requests it answers before it is used up; 0: every one until clearFaults

    static Fault of(Kind kind) {
        Fault f;
        f.kind = kind;
        return f;
    }
    static Fault answer(int status, const QByteArray& body = "{}") {
        Fault f;
        f.status = status;
        f.body = body;
        return f;
    }
    static Fault cut(int64_t afterBytes) {
        Fault f = of(Cut);
        f.cutAfter = afterBytes;
        return f;
    }
    static Fault slow(int delayMs) {
        Fault f = of(Slow);
        f.delayMs = delayMs;
        return f;
    }
};

struct RecordedRequest {
    int64_t id = 0;
    std::string listener; // "main", "unknown-authority", "other-host"
    std::string method, target, path, query;
    std::map<std::string, std::string> headers; // names in lower case
    QByteArray body;
    std::string header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

// A close frame a WebSocket client sent.
struct SocketClose {
    int code = 0;
    std::string reason;
};

// One answer of a route table.
struct Reply {
    int status = 200;
    QByteArray body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers = {}; // further header lines
};

// A service's own answers in place of the cloud's: given a request that no fault took, the reply.
// Called on the connection's thread; it must be safe to call from several at once.
using RouteTable = std::function<Reply(const RecordedRequest&)>;

struct Options {
    std::string dir; // the database and the authority's PEM file go here
    std::string clientId, clientSecret;
    RouteTable routes = {};         // empty: the cloud service's answers
    std::string authorityName = {}; // the test authority's common name; empty: the cloud stand-in's
};

class CloudServer {
public:
    explicit CloudServer(Options options);
    ~CloudServer();
    CloudServer(const CloudServer&) = delete;
    CloudServer& operator=(const CloudServer&) = delete;

    bool start(std::string* error = nullptr);
    void stop();

    uint16_t port() const;
    std::string baseUrl() const; // "https://127.0.0.1:<port>/"
    uint16_t unknownAuthorityPort() const;
    uint16_t otherHostPort() const;
    std::string authorityPem() const;
    std::string authorityPath() const;
    std::string databasePath() const;

    void addUser(const std::string& user, const std::string& password);
    // Issues a token pair as a sign-in would: {access, refresh}.
    std::pair<std::string, std::string> issueTokens();
    // Every access token issued so far is expired from now on (refresh tokens stay good).
    void expireAccessTokens();
    void addFault(const std::string& path, const Fault& fault);
    void clearFaults();
    void setReply(const std::string& method, const std::string& path, int status, const QByteArray& body);
    // The normal answer again in place of a canned reply.
    void clearReply(const std::string& method, const std::string& path);
    // The outside services' folder trees, one level at a time: the JSON answer of the folder
    // request ("api/v5/hierarchyinfo") for the service (without case), the business mode and the
    // folder id and path the request sends (empty when it sends none). A level not kept answers 404.
    void setFolderLevel(const std::string& service, bool business, const std::string& folderId,
                        const std::string& folderPath, const QByteArray& level);
    void clearFolders();
    // Outside services' consent pages as the browser opens them ("/consent/dropbox"): a GET with a nonce
    // that "api/v5/nonce" issued and that was not used yet answers 302 to `redirect` with "nonce=<it>"
    // added to its query and uses the nonce up; any other nonce answers 403.
    void setConsentPage(const std::string& path, const std::string& redirect);
    // The nonces issued, unused or used up, in order.
    std::vector<std::string> nonces(bool used) const;
    // The account's Concur users ({"child_id", "child_title", "child_path"} each, listed under
    // "category" by "api/v5/concuruserslist"); "api/v5/concurdelegator" answers and sets the delegator,
    // which must be one of them (409 otherwise). Setting the users forgets the delegator.
    void setConcurUsers(const QVariantList& users);
    std::string concurDelegator() const;
    // Forgets every profile kept.
    void clearProfiles();

    // ---- the notification server's WebSocket sessions
    // "wss://127.0.0.1:<port>" (what "notify_url" names).
    std::string notifyUrl() const;
    int openSockets() const;
    // Sends the text as one text message to every open session.
    void sendToSockets(const QByteArray& text);
    // Closes every open session with the code and reason; 1006 drops the connections instead.
    void closeSockets(int code, const std::string& reason = {});
    // The close frames clients sent, in order.
    std::vector<SocketClose> socketCloses() const;

    // Waits until no connection is being served (a slow answer still going out, say); open
    // WebSocket sessions do not count.
    bool waitUntilIdle(int ms) const;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& path) const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::cloudsim
