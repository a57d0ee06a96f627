// The peer's command line: ImageMagick's program as this machine names it ("magick" from version 7,
// "convert" before), or empty when it is not installed.
#pragma once

#include <QProcess>
#include <QString>

inline QString imageMagickProgram() {
    for (const char* program : {"magick", "convert"}) {
        QProcess p;
        p.start(program, {"-version"});
        if (p.waitForFinished(5000) && p.readAllStandardOutput().contains("ImageMagick")) return program;
    }
    return {};
}
