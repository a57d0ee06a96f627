#pragma once

// Writes the creator and keywords named in an attribute property list into a PDF's document
// information. The rest of the file (pages, fonts, text layer, other entries, encryption kept by
// an owner password only) is carried over unchanged.

#include <string>
#include <vector>

namespace qv::markerpdf {

// Exit statuses of the program.
enum Status : int {
    kOk = 0,
    kUsage = 1,
    kBadAttributes = 2, // the attribute list is missing, unreadable or of the wrong shape
    kBadSource = 3,     // the source PDF cannot be opened or parsed
    kWriteFailed = 4,   // the output could not be written or put in place
};

struct Attributes {
    bool hasCreator = false;
    std::string creator;
    bool hasKeywords = false;
    std::vector<std::string> keywords;
};

// The keywords as one document-information text: joined with ", " (the separator the suite's
// readers split at).
std::string joinKeywords(const std::vector<std::string>& keywords);

// Reads "Creator" (a string) and "Keywords" (an array of strings) from an XML or binary property
// list; either may be absent. kOk, or kBadAttributes with a message.
int readAttributes(const std::string& plistPath, Attributes* out, std::string* error);

// Writes `source` with the attributes to `output` (which may be `source`): the new file is written
// beside the output and renamed over it, so a failure leaves an existing output as it was. An
// absent attribute keeps the source's entry; an empty keyword list removes the entry.
int writeMarkerPDF(const std::string& source, const Attributes& attributes, const std::string& output,
                   std::string* error);

} // namespace qv::markerpdf
