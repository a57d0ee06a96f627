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

std::string UpdateServer::url(const std::string& path) const {
    std::string base = server_->baseUrl(); // ends in "/"
    base.pop_back();
    return base + path;
}

cloudsim::Reply UpdateServer::answer(const cloudsim::RecordedRequest& request) {
    std::lock_guard guard(lock_);
    const auto it = documents_.find(request.path);
    if (it == documents_.end()) return {404, "<html>Not Found</html>", "text/html"};
    return {200, it->second, "text/xml"};
}

} // namespace qv::updatesim
