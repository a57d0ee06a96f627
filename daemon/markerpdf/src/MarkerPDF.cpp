#include "MarkerPDF.h"

#include "qv/plist/Plist.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qv::markerpdf {

std::string joinKeywords(const std::vector<std::string>& keywords) {
    std::string out;
    for (const std::string& k : keywords) {
        if (!out.empty()) out += ", ";
        out += k;
    }
    return out;
}

int readAttributes(const std::string& plistPath, Attributes* out, std::string* error) {
    std::string why;
    const std::optional<plist::Value> root = plist::readFile(plistPath, &why);
    if (!root) {
        *error = "cannot read the attribute list " + plistPath + ": " + why;
        return kBadAttributes;
    }
    if (!root->isDict()) {
        *error = "the attribute list " + plistPath + " is not a dictionary";
        return kBadAttributes;
    }
    Attributes a;
    if (const plist::Value* creator = root->find("Creator")) {
        if (!creator->isString()) {
            *error = "\"Creator\" of " + plistPath + " is not a string";
            return kBadAttributes;
        }
        a.hasCreator = true;
        a.creator = *creator->asString();
    }
    if (const plist::Value* keywords = root->find("Keywords")) {
        if (!keywords->isArray()) {
            *error = "\"Keywords\" of " + plistPath + " is not an array";
            return kBadAttributes;
        }
        a.hasKeywords = true;
        for (const plist::Value& k : *keywords->asArray()) {
            if (!k.isString()) {
                *error = "\"Keywords\" of " + plistPath + " holds an entry that is not a string";
                return kBadAttributes;
            }
            a.keywords.push_back(*k.asString());
        }
    }
    *out = std::move(a);
    return kOk;
}

namespace {

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The mode the output gets: an existing file's own, a new one's from the umask.
mode_t outputMode(const std::string& output) {
    struct stat st {};
    if (::stat(output.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

int writeMarkerPDF(const std::string& source, const Attributes& attributes, const std::string& output,
                   std::string* error) {
    if (source.empty() || output.empty()) {
        *error = "the source and output paths must not be empty";
        return kUsage;
    }
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(source.c_str());
    } catch (const std::exception& e) {
        *error = "cannot open the PDF " + source + ": " + e.what();
        return kBadSource;
    }

    std::string tempPath = folderOf(output) + "/.QVCreateMarkerPDF-XXXXXX";
    const int fd = ::mkstemp(tempPath.data());
    if (fd < 0) {
        *error = "cannot create a file beside " + output + ": " + std::strerror(errno);
        return kWriteFailed;
    }
    auto fail = [&](const std::string& why) {
        ::unlink(tempPath.c_str());
        *error = why;
        return kWriteFailed;
    };
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        return fail("cannot open " + tempPath + ": " + std::strerror(errno));
    }
    try {
        QPDFObjectHandle trailer = pdf.getTrailer();
        // The writer fills in /Size only where the trailer has one: a repaired file may lack it.
        if (!trailer.hasKey("/Size")) trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(0));
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        if (attributes.hasCreator)
            info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(attributes.creator));
        if (attributes.hasKeywords) {
            if (attributes.keywords.empty())
                info.removeKey("/Keywords");
            else
                info.replaceKey("/Keywords",
                                QPDFObjectHandle::newUnicodeString(joinKeywords(attributes.keywords)));
        }
        QPDFWriter writer(pdf, tempPath.c_str(), file, false);
        writer.write();
    } catch (const std::exception& e) {
        std::fclose(file);
        return fail("cannot write " + output + ": " + e.what());
    }
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0 &&
                         ::fchmod(::fileno(file), outputMode(output)) == 0;
    const int flushErrno = errno;
    if (std::fclose(file) != 0 || !flushed)
        return fail("cannot write " + output + ": " + std::strerror(flushed ? errno : flushErrno));
    if (::rename(tempPath.c_str(), output.c_str()) != 0)
        return fail("cannot put the new file in place of " + output + ": " + std::strerror(errno));
    return kOk;
}

} // namespace qv::markerpdf
