#include "CardReceiptHints/ReceiptDictionary.h"

#include "QVLog/QVLog.h"
#include "qv/Paths.h"
#include "qv/SuiteIdentifiers.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#define CRH_LOG(level, ...) printLog(level, __FILE__, __func__, __LINE__, __VA_ARGS__)

namespace crh {

std::mutex& receiptLockObj() {
    static std::mutex lock;
    return lock;
}

namespace {

// True when something exists at `path`; false when nothing does; raises for any other failure.
bool fileExists(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw HintsError::fileSystem(errno, path);
}

HintsError permissionError(const HintsError& cause) {
    return HintsError(dictionaryDomain(), kErrorPermissionDenied, cause.description(), cause.filePath());
}

} // namespace

ReceiptDictionary::ReceiptDictionary() {
    learningProperties_ =
        std::vector<std::string>{"ReceiptPhoneNumber", "ReceiptAddress", "Vendor", "VendorKana"};
}

const std::vector<std::string>& ReceiptDictionary::DBAList() {
    static const std::vector<std::string> list{"株式会社",
                                               "(株)",
                                               "有限会社",
                                               "(有)",
                                               "合名会社",
                                               "(名)",
                                               "合資会社",
                                               "(資)",
                                               "合同会社",
                                               "(同)",
                                               "医療法人社団",
                                               "医療法人財団",
                                               "社会医療法人",
                                               "医療法人",
                                               "(医)",
                                               "一般財団法人",
                                               "(一財)",
                                               "公益財団法人",
                                               "(公財)",
                                               "特例財団法人",
                                               "(特財)",
                                               "財団法人",
                                               "(財)",
                                               "一般社団法人",
                                               "(一社)",
                                               "公益社団法人",
                                               "(公社)",
                                               "特例社団法人",
                                               "(特社)",
                                               "社団法人",
                                               "(社)",
                                               "宗教法人",
                                               "(宗)",
                                               "学校法人",
                                               "(学)",
                                               "社会福祉法人",
                                               "(福)",
                                               "相互会社",
                                               "(相)",
                                               "特定非営利活動法人",
                                               "(特非)",
                                               "地方独立行政法人",
                                               "(地独)",
                                               "独立行政法人",
                                               "(独)",
                                               "弁護士法人",
                                               "(弁)",
                                               "有限責任中間法人",
                                               "無限責任中間法人",
                                               "(中)",
                                               "行政書士法人",
                                               "(行)",
                                               "司法書士法人",
                                               "(司)",
                                               "税理士法人",
                                               "(税)",
                                               "国立大学法人",
                                               "公立大学法人",
                                               "(大)"};
    return list;
}

std::string ReceiptDictionary::readBytes(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        HintsError error = HintsError::fileSystem(errno, path);
        if (isPermissionErrno(error.code())) throw permissionError(error);
        throw error;
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int saved = errno;
            ::close(fd);
            HintsError error = HintsError::fileSystem(saved, path);
            if (isPermissionErrno(saved)) throw permissionError(error);
            throw error;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

ReceiptRecords ReceiptDictionary::parse(const std::string& content, char separator, size_t fields,
                                        const std::string& path) {
    ReceiptRecords records;
    // Bytes that are not UTF-8 hold no text, so no records.
    if (!text::isValidUtf8(content)) return records;
    for (const std::string& line : text::splitLines(content)) {
        auto record = text::split(line, separator);
        if (record.size() != fields) {
            CRH_LOG(QVLOG_LEVEL_ERROR, "Broken User Dictionary. error:%s", path.c_str());
            throw HintsError(dictionaryDomain(), kErrorBrokenDictionary,
                             "Broken User Dictionary.(" + path + ")", path);
        }
        records.push_back(std::move(record));
    }
    return records;
}

ReceiptRecords ReceiptDictionary::Read(const std::string& path) {
    std::string bytes = readBytes(path);
    Utility::Xor(bytes);
    return parse(bytes, Delimiter[0], 4, path);
}

ReceiptRecords ReceiptDictionary::ReadByContentID(const std::string& path) {
    return parse(readBytes(path), Comma[0], 3, path);
}

namespace {
SearchReceiptDictionaryResult findFirst(ReceiptRecords records, const std::string& key) {
    SearchReceiptDictionaryResult result;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i].empty() && records[i][0] == key) {
            result.record = records[i];
            result.index = static_cast<int32_t>(i);
            break;
        }
    }
    result.records = std::move(records);
    return result;
}
} // namespace

SearchReceiptDictionaryResult ReceiptDictionary::Search(const std::string& countryName,
                                                        const std::string& phoneNumber) {
    return findFirst(Read(GetReceiptDictionaryPath(countryName, phoneNumber)), phoneNumber);
}

SearchReceiptDictionaryResult ReceiptDictionary::SearchByContentID(const std::string& countryName,
                                                                   const std::string& phoneNumber,
                                                                   const std::string& contentID) {
    std::string path = GetReceiptDictionaryPathForContentID(countryName, phoneNumber);
    CRH_LOG(QVLOG_LEVEL_DEBUG, "User Modified Dictionary Path is %s", path.c_str());
    return findFirst(ReadByContentID(path), contentID);
}

std::string ReceiptDictionary::GetReceiptDictionaryPath(const std::string& countryName,
                                                        const std::string& phoneNumber) const {
    return ReceiptDicDirPath() + "/" + countryName + "/." + phoneNumber.substr(0, 5);
}

std::string ReceiptDictionary::GetReceiptDictionaryPathForContentID(const std::string& countryName,
                                                                    const std::string& phoneNumber) {
    std::string folder = ReceiptDicDirPath() + "/" + countryName + "/" + phoneNumber.substr(0, 5);
    {
        std::lock_guard lock(receiptLockObj());
        CreateDirectoryIfNeeded(folder);
    }
    return folder + "/" + phoneNumber;
}

std::string ReceiptDictionary::ConvertInvalidPhoneCharactersToEmpty(std::string_view value) {
    std::string out;
    for (char c : value)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

bool ReceiptDictionary::IsValidPhoneNumber(const std::string& phoneKey) {
    return phoneKey.size() > 4;
}

std::string ReceiptDictionary::GetCountryName(int32_t countryId) {
    static const char* const names[] = {"Australia", "Canada", "China",  "France",        "Germany",
                                        "Italy",     "Japan",  "Brazil", "Russia",        "Singapore",
                                        "Korea",     "Spain",  "Taiwan", "UnitedKingdom", "UnitedStates"};
    return IsDefinedCountryId(countryId) ? names[countryId - 1] : "";
}

bool ReceiptDictionary::IsDefinedCountryId(int32_t countryId) {
    return countryId >= 1 && countryId <= 15;
}

std::string ReceiptDictionary::GetVendorNameIncludedDba(const std::string& recognised,
                                                        const std::string& learned, int32_t countryId) {
    if (countryId != 7) return learned;
    const auto& list = DBAList();
    if (std::any_of(list.begin(), list.end(),
                    [&](const std::string& d) { return learned.find(d) != std::string::npos; }))
        return learned;
    // Byte positions of valid UTF-8 stand for the same places as code-unit positions: at the start,
    // at the end, or inside.
    std::vector<std::string> candidates;
    for (const std::string& d : list) {
        size_t p = recognised.find(d);
        if (p == std::string::npos) continue;
        if (p == 0)
            candidates.push_back(d + learned);
        else if (p == recognised.size() - d.size())
            candidates.push_back(learned + d);
    }
    return candidates.size() == 1 ? candidates.front() : learned;
}

// ---- user dictionary ----

UserReceiptDictionary::UserReceiptDictionary() {
    setReceiptDicDirPath(lightLearningFolderPathOnUser_ + "/ReceiptDic");
}

ReceiptRecords UserReceiptDictionary::Read(const std::string& path) {
    try {
        if (!fileExists(path)) return {};
        return ReceiptDictionary::Read(path);
    } catch (const HintsError& error) {
        CRH_LOG(QVLOG_LEVEL_ERROR, "unexpected error occurs when reading the user dictionary. message: %s",
                error.description().c_str());
        throw;
    }
}

ReceiptRecords UserReceiptDictionary::ReadByContentID(const std::string& path) {
    try {
        if (!fileExists(path)) return {};
        return ReceiptDictionary::ReadByContentID(path);
    } catch (const HintsError& error) {
        // A broken or unreadable history counts as empty; the next correction replaces it.
        CRH_LOG(QVLOG_LEVEL_ERROR, "unexpected error occurs when reading the user dictionary. message: %s",
                error.description().c_str());
        return {};
    }
}

void UserReceiptDictionary::writeFile(const std::string& path, const ReceiptRecords& records, char separator,
                                      bool scramble) {
    CreateDirectoryIfNeeded(path);
    std::string content;
    for (const auto& record : records) {
        for (size_t i = 0; i < record.size(); ++i) {
            if (i > 0) content += separator;
            content += record[i];
        }
        content += LineSeparator;
    }
    // No line break before the first record or after the last.
    size_t first = content.find_first_not_of("\r\n");
    content = first == std::string::npos ? std::string() : content.substr(first);
    while (!content.empty() && (content.back() == '\r' || content.back() == '\n'))
        content.pop_back();
    if (scramble) Utility::Xor(content);

    std::string folder = path.substr(0, path.rfind('/'));
    std::string tempPath;
    int fd = qv::paths::makeTempFile(folder, ".write", &tempPath);
    int failure = fd >= 0 ? 0 : (errno != 0 ? errno : EIO);
    for (size_t done = 0; failure == 0 && done < content.size();) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            failure = errno;
        else
            done += static_cast<size_t>(n);
    }
    if (fd >= 0) {
        if (failure == 0 && ::fchmod(fd, 0644) != 0) failure = errno;
        if (failure == 0 && ::fsync(fd) != 0) failure = errno;
        if (::close(fd) != 0 && failure == 0) failure = errno;
    }
    if (failure == 0 && ::rename(tempPath.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        if (fd >= 0) ::unlink(tempPath.c_str());
        HintsError error = HintsError::fileSystem(failure, path);
        CRH_LOG(QVLOG_LEVEL_ERROR, "the error occurs when writing. message:%s", error.description().c_str());
        if (isPermissionErrno(error.code())) throw permissionError(error);
        throw error;
    }
}

void UserReceiptDictionary::Write(const std::string& countryName, const std::string& phoneNumber,
                                  const ReceiptRecords& records) {
    writeFile(GetReceiptDictionaryPath(countryName, phoneNumber), records, Delimiter[0], true);
}

void UserReceiptDictionary::WriteByContentID(const std::string& countryName, const std::string& phoneNumber,
                                             const ReceiptRecords& entries) {
    writeFile(GetReceiptDictionaryPathForContentID(countryName, phoneNumber), entries, Comma[0], false);
}

// ---- common dictionary ----

std::string CommonReceiptDictionary::commonRoot() {
    auto dirs = qv::paths::dataDirs();
    std::string first = dirs.empty() ? std::string("/usr/share") : dirs.front();
    return first + "/" + qv::kMakerFolderName + "/" + qv::kSuiteFolderName +
           "/Dics/MetaSuggestion/ReceiptDic";
}

CommonReceiptDictionary::CommonReceiptDictionary() {
    setReceiptDicDirPath(commonRoot());
    // The index lists the installed files, so a listed name always has its file.
    try {
        std::string index = readBytes(ReceiptDicDirPath() + "/" + IndexFileName);
        if (text::isValidUtf8(index))
            for (const std::string& name : text::splitLines(index))
                names_.insert(name);
    } catch (const HintsError&) {
        // No index: no common dictionary is installed.
    }
}

ReceiptRecords CommonReceiptDictionary::Read(const std::string& path) {
    try {
        if (fileExists(path)) return ReceiptDictionary::Read(path);
        if (!names_.count(qv::paths::lastPathComponent(path))) {
            CRH_LOG(QVLOG_LEVEL_NOTICE,
                    "The specified phoneNumber 'originally' does not be registered on common dictionaries");
            return {};
        }
        return ReceiptDictionary::Read(path);
    } catch (const HintsError& error) {
        CRH_LOG(QVLOG_LEVEL_ERROR,
                "unexpected error occurs when reading the common receipt dictionary. message:%s",
                error.description().c_str());
        throw;
    }
}

} // namespace crh
