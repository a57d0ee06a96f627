// QVCreateMarkerPDF <source PDF> <attribute plist> <output PDF>

#include "MarkerPDF.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace qv::markerpdf;
    if (argc != 4) {
        std::fprintf(stderr, "usage: QVCreateMarkerPDF <source PDF> <attribute plist> <output PDF>\n");
        return kUsage;
    }
    std::string error;
    Attributes attributes;
    int status = readAttributes(argv[2], &attributes, &error);
    if (status == kOk) status = writeMarkerPDF(argv[1], attributes, argv[3], &error);
    if (status != kOk) std::fprintf(stderr, "QVCreateMarkerPDF: %s\n", error.c_str());
    return status;
}
