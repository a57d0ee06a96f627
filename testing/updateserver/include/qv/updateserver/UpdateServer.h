#pragma once

// A stand-in of the maker's update service on 127.0.0.1 over TLS: the cloud stand-in's listeners,
// test authority, fault script and request record with a route table of its own. It serves the
// documents a test gives it by path (update, notification, install-expansion and install documents,
// country information) and the packages, answers 404 for any other path, and records every request.
// The cloud stand-in's fault script breaks a package's answer: cut after some bytes (a truncated body
// or a server gone in mid-download), one byte changed (a wrong digest), a range ignored, or any
// status (401).

#include "qv/cloudserver/CloudServer.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qv::updatesim {

class UpdateServer {
public:
    // `dir` holds the stand-in's database and the authority's PEM file.
    explicit UpdateServer(const std::string& dir);

    bool start(std::string* error = nullptr) { return server_->start(error); }
    void stop() { server_->stop(); }

    // Serves `body` as an XML document at `path` ("/update/AutoUpdate_Mac.xml") to any method.
    void setDocument(const std::string& path, const QByteArray& body);
    void removeDocument(const std::string& path);
    // Serves `data` at `path` as a package to GET: without a Range header 200 and the whole body;
    // "Range: bytes=N-" gives 206 with the bytes from N on (416 from the end on). With `basicAuth`
    // ("user:password"), a request without that Basic authorisation gets 401 and a Basic challenge.
    void setPackage(const std::string& path, const QByteArray& data, const std::string& basicAuth = {});
    // Serves `body` at `path` with the content type (readmes, licences, the privacy page).
    void setFile(const std::string& path, const QByteArray& body, const std::string& contentType);
    // "https://127.0.0.1:<port><path>".
    std::string url(const std::string& path) const;

    // The listeners, the authority, the fault script and the request record.
    cloudsim::CloudServer& server() { return *server_; }
    std::string authorityPath() const { return server_->authorityPath(); }

private:
    cloudsim::Reply answer(const cloudsim::RecordedRequest& request);

    mutable std::mutex lock_;
    struct Package {
        QByteArray data;
        std::string basicAuth;
    };
    std::map<std::string, QByteArray> documents_;
    std::map<std::string, Package> packages_;
    std::map<std::string, std::pair<QByteArray, std::string>> files_;
    std::unique_ptr<cloudsim::CloudServer> server_;
};

} // namespace qv::updatesim
