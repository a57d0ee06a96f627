#include "CardReceiptHints/Errors.h"

#include "qv/SuiteIdentifiers.h"

#include <cerrno>
#include <cstring>

namespace crh {

std::string databaseDomain() {
    return std::string(qv::kSuitePrefix) + ".CardReceiptHints.Database";
}

std::string dictionaryDomain() {
    return std::string(qv::kSuitePrefix) + ".CardReceiptHints.Dictionary";
}

HintsError::HintsError(std::string domain, int code, std::string description, std::string filePath)
    : std::runtime_error(description), domain_(std::move(domain)), code_(code),
      description_(std::move(description)), filePath_(std::move(filePath)) {}

bool HintsError::isDictionaryError() const {
    return domain_ == dictionaryDomain();
}

HintsError HintsError::fileSystem(int errnoValue, const std::string& path) {
    return HintsError(kFileSystemDomain, errnoValue,
                      std::string(std::strerror(errnoValue)) + " (" + path + ")", path);
}

bool isPermissionErrno(int errnoValue) {
    return errnoValue == EACCES || errnoValue == EPERM || errnoValue == EROFS;
}

} // namespace crh
