#pragma once

#include <QLocale>
#include <QString>

namespace tarnwick::common {

// The size of a file in bytes; 0 when it is missing, is a folder or cannot be opened for
// reading. Never fails.
qint64 ReadFileSize(const QString& path);

// A byte count as shown in the results: "2 Bytes" up to "1,023 Bytes", whole KB, then MB
// and GB with up to two decimals after a separator that is always written ("1. MB").
// Counts below 2 give the empty text. Separators follow `locale`.
QString FormatFileSize(qint64 bytes, const QLocale& locale = QLocale());

} // namespace tarnwick::common
