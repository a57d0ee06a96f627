// A mail program for tests: appends one line per start to $QV_MAIL_RECORD: its arguments joined by
// tabs; then, for every attach= entry of the mailto: address, a line "file<TAB><path><TAB><bytes
// in hex>", so that the test sees what the program could read at the time it was started.
#include <QCoreApplication>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile record(qEnvironmentVariable("QV_MAIL_RECORD"));
    if (!record.open(QIODevice::Append)) return 2;
    const QStringList arguments = app.arguments().mid(1);
    record.write(arguments.join(QLatin1Char('\t')).toUtf8() + '\n');
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1String("mailto:"))) continue;
        const QUrlQuery query(QUrl(argument).query(QUrl::FullyEncoded));
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (key != QLatin1String("attach")) continue;
            QFile file(value);
            const QByteArray bytes =
                file.open(QIODevice::ReadOnly) ? file.readAll().toHex() : QByteArray("-");
            record.write("file\t" + value.toUtf8() + '\t' + bytes + '\n');
        }
    }
    return 0;
}
