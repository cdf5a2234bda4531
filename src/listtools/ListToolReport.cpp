#include "ListToolReport.h"

#include <QFile>

namespace ListTools {

bool AppendWithLineEnd(QIODevice &out, const QString &path, QString &error)
{
    constexpr qint64 chunkSize = 1 << 20;
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        error = input.errorString();
        return false;
    }
    QByteArray tail;
    for (;;) {
        const QByteArray chunk = input.read(chunkSize);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size()) {
            error = out.errorString();
            return false;
        }
        tail = QByteArray(tail + chunk.right(2)).right(2);
    }
    if (input.error() != QFileDevice::NoError) {
        error = input.errorString();
        return false;
    }
    // A text that ends with CR LF or a lone CR has ended its last line.
    if (!tail.endsWith('\r') && tail != "\r\n" && out.write("\r\n") != 2) {
        error = out.errorString();
        return false;
    }
    return true;
}

} // namespace ListTools
