#pragma once
// The receipt dictionaries: small files keyed by the store's phone number. The user dictionary (what
// users taught, with a history per content) lives in the learning folder; the common dictionary is a
// read-only set of files installed machine-wide, for Japanese numbers.
//
// Layout under a root, for country N, phone key P and its first five digits F:
//   <root>/N/.F    records "key\taddress\tvendor\treading" joined by "\r\n", scrambled with Utility::Xor
//   <root>/N/F/P   history entries "contentId,vendorFlag,readingFlag" joined by "\r\n", plain UTF-8

#include "CardReceiptHints/Receipt.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace crh {

class ReceiptDictionary : public CardReceiptHintsFile {
public:
    static constexpr const char* Delimiter = "\t";
    static constexpr const char* LineSeparator = "\r\n";
    static constexpr const char* Comma = ",";

    ReceiptDictionary();

    std::string ReceiptDicDirPath() const {
        std::lock_guard lock(rootLock_);
        return receiptDicDirPath_;
    }
    void setReceiptDicDirPath(std::string path) {
        std::lock_guard lock(rootLock_);
        receiptDicDirPath_ = std::move(path);
    }

    // The records of a dictionary file; raises a HintsError (16 broken, 17 permission) or the file
    // system's error.
    virtual ReceiptRecords Read(const std::string& path);
    // The entries of a history file; fails like Read.
    virtual ReceiptRecords ReadByContentID(const std::string& path);

    SearchReceiptDictionaryResult Search(const std::string& countryName, const std::string& phoneNumber);
    SearchReceiptDictionaryResult SearchByContentID(const std::string& countryName,
                                                    const std::string& phoneNumber,
                                                    const std::string& contentID);
    std::string GetReceiptDictionaryPath(const std::string& countryName,
                                         const std::string& phoneNumber) const;
    // Makes the country folder when it is missing.
    std::string GetReceiptDictionaryPathForContentID(const std::string& countryName,
                                                     const std::string& phoneNumber);

    static std::string ConvertInvalidPhoneCharactersToEmpty(std::string_view text);
    static bool IsValidPhoneNumber(const std::string& phoneKey);
    static std::string GetCountryName(int32_t countryId);
    static bool IsDefinedCountryId(int32_t countryId);
    static std::string GetVendorNameIncludedDba(const std::string& recognised, const std::string& learned,
                                                int32_t countryId);
    // The 59 Japanese legal-form designators, in order.
    static const std::vector<std::string>& DBAList();

protected:
    // Reads the bytes of `path` whole; raises error 17 for a refusal, the file system's error otherwise.
    static std::string readBytes(const std::string& path);
    // Splits `text` into lines of exactly `fields` fields; raises error 16 naming `path` otherwise.
    static ReceiptRecords parse(const std::string& text, char separator, size_t fields,
                                const std::string& path);

private:
    mutable std::mutex rootLock_;
    std::string receiptDicDirPath_;
};

class UserReceiptDictionary : public ReceiptDictionary {
public:
    UserReceiptDictionary();

    ReceiptRecords Read(const std::string& path) override;
    ReceiptRecords ReadByContentID(const std::string& path) override;

    void Write(const std::string& countryName, const std::string& phoneNumber, const ReceiptRecords& records);
    void WriteByContentID(const std::string& countryName, const std::string& phoneNumber,
                          const ReceiptRecords& entries);

private:
    static void writeFile(const std::string& path, const ReceiptRecords& records, char separator,
                          bool scramble);
};

class CommonReceiptDictionary : public ReceiptDictionary {
public:
    // The index of the installed common files, one name (".0NNNN") a line, in the common root.
    static constexpr const char* IndexFileName = "ReceiptDicNames";

    CommonReceiptDictionary();

    ReceiptRecords Read(const std::string& path) override;
    const std::set<std::string>& CommonReceiptDicNames() const { return names_; }

    // <first $XDG_DATA_DIRS entry>/Quelt/Quvindra Zove/Dics/MetaSuggestion/ReceiptDic
    static std::string commonRoot();

private:
    std::set<std::string> names_;
};

// The lock that serialises making history folders.
std::mutex& receiptLockObj();

} // namespace crh
