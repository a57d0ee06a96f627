#pragma once
// The one failure type of the card and receipt hints library. Every failure the library raises is a
// HintsError; the entry class Suggestion catches them all, so none reaches a caller.

#include <stdexcept>
#include <string>

#define CRH_EXPORT __attribute__((visibility("default")))

namespace crh {

// Domains: the card database, the receipt dictionaries, and the file system's own errors (errno codes).
std::string databaseDomain();   // jp.co.quelt.CardReceiptHints.Database
std::string dictionaryDomain(); // jp.co.quelt.CardReceiptHints.Dictionary
inline constexpr const char kFileSystemDomain[] = "FileSystem";

// Codes of the library's own domains.
inline constexpr int kErrorBrokenDictionary = 16;
inline constexpr int kErrorPermissionDenied = 17;

class CRH_EXPORT HintsError : public std::runtime_error {
public:
    HintsError(std::string domain, int code, std::string description, std::string filePath = {});

    const std::string& domain() const { return domain_; }
    int code() const { return code_; }
    const std::string& description() const { return description_; }
    const std::string& filePath() const { return filePath_; }

    bool isDictionaryError() const;
    bool isFileSystemError() const { return domain_ == kFileSystemDomain; }

    // The file system's error for `errnoValue` at `path`.
    static HintsError fileSystem(int errnoValue, const std::string& path);

private:
    std::string domain_;
    int code_;
    std::string description_;
    std::string filePath_;
};

// True for the errno values that mean "refused for lack of permission".
bool isPermissionErrno(int errnoValue);

} // namespace crh
