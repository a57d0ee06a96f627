// Plays a helper program that another program starts: appends one line to the record file, its
// program name and then its arguments, separated by tabs, and leaves; with --stay it keeps running
// until it is killed, so that it can be found as a running program.
//
//   qvfakehelper [--record FILE] [--stay] [--notify-script FILE] [--delete-handover]
//                [--wifi-return FILE CODE SERIAL] [ARGUMENT...]
//
// With --delete-handover it deletes the file its first argument names before it leaves, as the
// firmware update tool deletes the wizard's order file when the update is done; without it the file
// is kept, as by a tool that stopped before the end.
// With --wifi-return it writes FILE before it leaves, as the Wi-Fi set-up tool leaves its outcome
// to the wizard: a property list with "WifiTool_ReturnCode" CODE (an integer) and
// "WifiTool_SerialNumber" SERIAL (left out when empty).
// With --notify-script it then runs a script of distributed notifications to post and answers to
// expect (NotifyScript.cpp) and leaves with the script's status.
//
// Start it through a hard link or copy under the name of the program it plays.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int runNotifyScript(int argc, char** argv, const char* scriptPath);

namespace {

// The Wi-Fi set-up tool's outcome as an XML property list, written whole under a temporary name
// and renamed into place.
bool writeWifiReturn(const char* file, const char* code, const char* serial) {
    for (const char* c = code; *c; ++c)
        if ((*c < '0' || *c > '9') && !(c == code && *c == '-')) return false;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                       "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                       "<plist version=\"1.0\">\n<dict>\n\t<key>WifiTool_ReturnCode</key>\n\t<integer>";
    text += code;
    text += "</integer>\n";
    if (*serial) {
        text += "\t<key>WifiTool_SerialNumber</key>\n\t<string>";
        for (const char* c = serial; *c; ++c) {
            if (*c == '<')
                text += "&lt;";
            else if (*c == '&')
                text += "&amp;";
            else
                text += *c;
        }
        text += "</string>\n";
    }
    text += "</dict>\n</plist>\n";
    const std::string temporary = std::string(file) + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok && std::rename(temporary.c_str(), file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string record;
    bool stay = false;
    const char* notifyScript = nullptr;
    bool deleteHandover = false;
    const char* wifiReturnFile = nullptr;
    const char* wifiReturnCode = nullptr;
    const char* wifiReturnSerial = nullptr;
    std::string firstArgument;
    std::string line = argc > 0 ? argv[0] : "";
    if (const char* slash = std::strrchr(line.c_str(), '/')) line = slash + 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            record = argv[++i];
        } else if (std::strcmp(argv[i], "--notify-script") == 0 && i + 1 < argc) {
            notifyScript = argv[++i];
        } else if (std::strcmp(argv[i], "--stay") == 0) {
            stay = true;
        } else if (std::strcmp(argv[i], "--delete-handover") == 0) {
            deleteHandover = true;
        } else if (std::strcmp(argv[i], "--wifi-return") == 0 && i + 3 < argc) {
            wifiReturnFile = argv[++i];
            wifiReturnCode = argv[++i];
            wifiReturnSerial = argv[++i];
        } else {
            if (firstArgument.empty()) firstArgument = argv[i];
            line += '\t';
            line += argv[i];
        }
    }
    line += '\n';
    if (!record.empty()) {
        const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            std::fprintf(stderr, "cannot open %s: %s\n", record.c_str(), std::strerror(errno));
            return 1;
        }
        // One write: lines of helpers started at once never interleave.
        const bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size());
        ::close(fd);
        if (!ok) return 1;
    }
    std::printf("READY %d\n", int(::getpid()));
    std::fflush(stdout);
    if (notifyScript) {
        const int status = runNotifyScript(argc, argv, notifyScript);
        if (!stay) return status;
    }
    while (stay)
        ::pause();
    if (deleteHandover && !firstArgument.empty() && ::unlink(firstArgument.c_str()) != 0) {
        std::fprintf(stderr, "cannot delete %s: %s\n", firstArgument.c_str(), std::strerror(errno));
        return 1;
    }
    if (wifiReturnFile && !writeWifiReturn(wifiReturnFile, wifiReturnCode, wifiReturnSerial)) return 1;
    return 0;
}
