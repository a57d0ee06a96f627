#include "qv/updateserver/UpdateServer.h"

namespace qv::updatesim {

UpdateServer::UpdateServer(const std::string& dir) {
    cloudsim::Options options;
    options.dir = dir;
    options.authorityName = "Update stand-in test authority";
    options.routes = [this](const cloudsim::RecordedRequest& r) { return answer(r); };
    server_ = std::make_unique<cloudsim::CloudServer>(std::move(options));
}

void UpdateServer::setDocument(const std::string& path, const QByteArray& body) {
    std::lock_guard guard(lock_);
    documents_[path] = body;
}

void UpdateServer::removeDocument(const std::string& path) {
    std::lock_guard guard(lock_);
    documents_.erase(path);
}

void UpdateServer::setPackage(const std::string& path, const QByteArray& data, const std::string& basicAuth) {
    std::lock_guard guard(lock_);
    packages_[path] = {data, basicAuth};
}

void UpdateServer::setFile(const std::string& path, const QByteArray& body, const std::string& contentType) {
    std::lock_guard guard(lock_);
    files_[path] = {body, contentType};
}

std::string UpdateServer::url(const std::string& path) const {
    std::string base = server_->baseUrl(); // ends in "/"
    base.pop_back();
    return base + path;
}

cloudsim::Reply UpdateServer::answer(const cloudsim::RecordedRequest& request) {
    std::lock_guard guard(lock_);
    if (const auto p = packages_.find(request.path); p != packages_.end()) {
        const Package& package = p->second;
        if (!package.basicAuth.empty() &&
            request.header("authorization") !=
                "Basic " + QByteArray::fromStdString(package.basicAuth).toBase64().toStdString()) {
            cloudsim::Reply r{401, "<html>Unauthorized</html>", "text/html"};
            r.headers.push_back({"WWW-Authenticate", "Basic realm=\"updates\""});
            return r;
        }
        const std::string range = request.header("range");
        const int64_t size = package.data.size();
        if (range.rfind("bytes=", 0) == 0 && !range.empty() && range.back() == '-') {
            const int64_t from = std::stoll("0" + range.substr(6, range.size() - 7));
            if (from >= size) {
                cloudsim::Reply r{416, {}, "application/octet-stream"};
                r.headers.push_back({"Content-Range", "bytes */" + std::to_string(size)});
                return r;
            }
            cloudsim::Reply r{206, package.data.mid(qsizetype(from)), "application/octet-stream"};
            r.headers.push_back({"Content-Range", "bytes " + std::to_string(from) + "-" +
                                                      std::to_string(size - 1) + "/" + std::to_string(size)});
            return r;
        }
        cloudsim::Reply r{200, package.data, "application/octet-stream"};
        r.headers.push_back({"Accept-Ranges", "bytes"});
        return r;
    }
    if (const auto f = files_.find(request.path); f != files_.end())
        return {200, f->second.first, f->second.second};
    const auto it = documents_.find(request.path);
    if (it == documents_.end()) return {404, "<html>Not Found</html>", "text/html"};
    return {200, it->second, "text/xml"};
}

} // namespace qv::updatesim
