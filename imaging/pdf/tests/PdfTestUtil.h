#pragma once

#include <string>
#include <vector>

namespace pdftest {

std::string run(const std::string& cmd, int* rc = nullptr); // stdout and stderr
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& data);
bool exists(const std::string& path);
std::string tempDir();
// A JPEG of w x h with a simple pattern (components 1 or 3).
std::string makeJpeg(int w, int h, int components, int quality = 80);
// An RGB/grey/1-bit raw image with a pattern.
std::vector<unsigned char> makeBits(int w, int h, int& rowBytes);
std::string sha(const std::string& data);

} // namespace pdftest

namespace pdftest {
// A PDF of the given object bodies (object k+1 = bodies[k]) with a correct classic xref; root 1 0 R.
std::string buildPdf(const std::vector<std::string>& bodies, const std::string& trailerExtra = "");
std::string flate(const std::string& data);
} // namespace pdftest
