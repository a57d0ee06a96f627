// img2pdf's Python API in one interpreter beside the benchmark, so that its start-up is paid once
// and only the conversions are timed: each request is one line on the interpreter's input, and the
// script answers each with the seconds its work took.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace qv::bench {

class Img2pdfPeer {
public:
    // `script` reads the request lines from its input and prints one time per line.
    bool start(const char* script) {
        int in[2], out[2];
        if (pipe(in) || pipe(out)) return false;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            const std::string python = interpreter();
            execlp(python.c_str(), python.c_str(), "-c", script, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = fdopen(in[1], "w");
        from_ = fdopen(out[0], "r");
        return pid_ > 0 && to_ && from_;
    }
    // The seconds the script reports for `line`; -1 when it answers none.
    double request(const std::string& line) {
        std::fprintf(to_, "%s\n", line.c_str());
        std::fflush(to_);
        double t = -1;
        return std::fscanf(from_, "%lf", &t) == 1 ? t : -1;
    }
    ~Img2pdfPeer() {
        if (to_) std::fclose(to_);
        if (from_) std::fclose(from_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }

private:
    // The interpreter img2pdf's own command runs under (its first line), found on PATH.
    static std::string interpreter() {
        std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin");
        for (std::string dir; std::getline(path, dir, ':');)
            if (std::ifstream command(dir + "/img2pdf"); command) {
                std::string first;
                std::getline(command, first);
                if (first.rfind("#!", 0) == 0) return first.substr(2);
                break;
            }
        return "python3";
    }
    pid_t pid_ = -1;
    FILE* to_ = nullptr;
    FILE* from_ = nullptr;
};

} // namespace qv::bench
