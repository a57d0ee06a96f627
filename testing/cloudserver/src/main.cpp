// The cloud stand-in as a program: serves until its standard input closes or it gets SIGTERM.
//   qvcloudserver --dir DIR [--client-id ID --client-secret SECRET] [--user NAME:PASSWORD]...
// It prints "port N", "authority PATH" and "ready" on standard output once it listens.

#include "qv/cloudserver/CloudServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    qv::cloudsim::Options options;
    std::vector<std::pair<std::string, std::string>> users;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--dir")
            options.dir = value;
        else if (key == "--client-id")
            options.clientId = value;
        else if (key == "--client-secret")
            options.clientSecret = value;
        else if (key == "--user" && value.find(':') != std::string::npos)
            users.emplace_back(value.substr(0, value.find(':')), value.substr(value.find(':') + 1));
    }
    if (options.dir.empty()) {
        std::fprintf(stderr,
                     "usage: %s --dir DIR [--client-id ID --client-secret SECRET] [--user NAME:PASSWORD]\n",
                     argv[0]);
        return 2;
    }
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    qv::cloudsim::CloudServer server(options);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "the cloud stand-in could not start: %s\n", error.c_str());
        return 1;
    }
    for (const auto& [name, password] : users)
        server.addUser(name, password);
    std::printf("port %u\nauthority %s\nready\n", server.port(), server.authorityPath().c_str());
    std::fflush(stdout);
    // Wait for a signal or the end of standard input.
    std::thread([&set] {
        int sig = 0;
        sigwait(&set, &sig);
        ::close(0);
        std::_Exit(0);
    }).detach();
    char buf[256];
    while (::read(0, buf, sizeof buf) > 0) {
    }
    server.stop();
    return 0;
}
