#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A stream of a compound document (the container of .xls files), read whole.
// Nothing when the file holds no top-level stream of that name (case-free);
// throws ExcelError (InvalidFormat) when the container is damaged.
std::optional<QByteArray> readCompoundStream(const QByteArray &file, const QString &name,
                                             const QString &path);
