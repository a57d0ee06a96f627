// The installing program: checks and installs one package into the suite's folder.
//
//   qvinstaller -pkg <package> -target <prefix> -size <bytes> -sha256 <hex> -signature <base64>
//
// It prints what it does in lines beginning "installer: " and ends with "The install was successful."
// (status 0) or "Error - <sentence>" and "The install failed." (status 1). The package's pre-install
// messages go to the install log only.
#include "qv/packages/Package.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void say(const QString& text) {
    const QByteArray line = QStringLiteral("installer: ").toUtf8() + text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

int usage() {
    say(QStringLiteral(
        "Error - usage: qvinstaller -pkg <package> -target <folder> -size <bytes> -sha256 <hex> "
        "-signature <base64>"));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    qv::packages::InstallRequest request;
    bool sizeOk = false;
    for (qsizetype i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return usage();
        const QString& option = args[i];
        const QString& value = args[i + 1];
        if (option == QLatin1String("-pkg"))
            request.packagePath = value;
        else if (option == QLatin1String("-target"))
            request.prefix = value;
        else if (option == QLatin1String("-size"))
            request.expected.size = value.toLongLong(&sizeOk);
        else if (option == QLatin1String("-sha256"))
            request.expected.sha256Hex = value.toLatin1();
        else if (option == QLatin1String("-signature"))
            request.expected.signature = value.toLatin1();
        else
            return usage();
    }
    if (request.packagePath.isEmpty() || request.prefix.isEmpty() || !sizeOk) return usage();

    say(QStringLiteral("Package name is ") + request.packagePath);
    say(QStringLiteral("Installing at base path ") + request.prefix);
    const qv::packages::InstallResult result = qv::packages::installPackage(request);
    if (!result.ok()) {
        say(QStringLiteral("Error - ") + qv::packages::errorSentence(result.error));
        say(QStringLiteral("The install failed."));
        return 1;
    }
    say(QStringLiteral("The install was successful."));
    return 0;
}
