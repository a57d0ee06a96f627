/*
 * Rewrites an existing PDF through QPDF, either to encrypt it or to drop pages. Both functions
 * write the result to a mkstemp file in the target's own folder and rename it over the target,
 * which keeps the swap on one volume. QPDF exceptions are caught and logged here rather than
 * passed to the caller.
 */
#include "PDFPassword.h"

#include "qvh/ServerUtils.h"

#include <QFile>
#include <QRandomGenerator>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvh {
namespace {

// 32 random bytes as hexadecimal text.
std::string randomOwnerPassword() {
    std::string out;
    for (int i = 0; i < 8; ++i) {
        char part[9];
        // Zero padding keeps every part at eight digits, so 0x1f becomes "0000001f" and the result
        // is always 64 characters; the ninth byte holds the terminator.
        std::snprintf(part, sizeof part, "%08x", QRandomGenerator::system()->generate());
        out += part;
    }
    return out;
}

} // namespace

// Returns true only when the encrypted copy has replaced the file. An empty password, an already
// encrypted document or any failure returns false and leaves the original in place.
bool QvSvcPDFSetPDFPassword(const QString& path, const QString& password) {
    if (password.isEmpty()) return false;
    const std::string target = QFile::encodeName(path).toStdString();
    std::string temp = target + ".protect-XXXXXX";
    // mkstemp creates the file and fills in the X's in temp; the descriptor is closed because
    // QPDFWriter opens the file by name.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    ::close(fd);
    bool ok = false;
    try {
        QPDF pdf;
        pdf.processFile(target.c_str());
        if (!pdf.isEncrypted()) {
            QPDFWriter writer(pdf, temp.c_str());
            // The owner password is neither returned nor stored. All permissions are granted
            // below, so the user password is enough for normal use.
            const std::string owner = randomOwnerPassword();
            writer.setR6EncryptionParameters(password.toUtf8().constData(), owner.c_str(), true, true, true,
                                             true, true, true, qpdf_r3p_full, true);
            writer.write();
            ok = true;
        }
    } catch (const std::exception& e) {
        NSLog("QvSvcPDFSetPDFPassword failed: %s", e.what());
    }
    // The mode is set before the rename, so the file never appears under its final name with other
    // permissions.
    ok = ok && ::chmod(temp.c_str(), 0600) == 0 && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// Page numbers count from 0, and those out of range are skipped. Once past the first check the
// list is cleared even if the work fails, while totalPages is set only if the PDF could be read.
void deletePagesFromPDF(const QString& pdfPath, std::vector<int>* pagesToDelete, uint64_t* totalPages) {
    if (pdfPath.isEmpty() || pagesToDelete == nullptr || pagesToDelete->empty()) return;
    const std::string target = QFile::encodeName(pdfPath).toStdString();
    try {
        QPDF pdf;
        pdf.processFile(target.c_str());
        QPDFPageDocumentHelper helper(pdf);
        std::vector<QPDFPageObjectHelper> pages = helper.getAllPages();
        std::vector<int> numbers = *pagesToDelete;
        // Sorting puts duplicates side by side for unique: {2, 0, 2} becomes {2, 0}, so a
        // five-page file is left with 3. The pages vector was taken beforehand, so its indexes
        // stay valid during removal.
        std::sort(numbers.rbegin(), numbers.rend());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        size_t remaining = pages.size();
        for (int n : numbers)
            if (n >= 0 && size_t(n) < pages.size()) {
                helper.removePage(pages[size_t(n)]);
                --remaining;
            }
        if (totalPages != nullptr) *totalPages = remaining;
        // Written beside the file and renamed over it: a failed write leaves the document whole.
        std::string temp = target + ".delete-XXXXXX";
        const int fd = ::mkstemp(temp.data());
        if (fd >= 0) {
            ::close(fd);
            QPDFWriter writer(pdf, temp.c_str());
            writer.write();
            if (::chmod(temp.c_str(), 0600) != 0 || ::rename(temp.c_str(), target.c_str()) != 0)
                ::unlink(temp.c_str());
        }
    } catch (const std::exception& e) {
        NSLog("deletePagesFromPDF failed: %s", e.what());
    }
    pagesToDelete->clear();
}

} // namespace qvh
