#pragma once

#include <QString>

// The software's identification for an inspector: the SHA-256 of the program file, to compare
// with the one published for the version.
namespace vaha::registr {

// SHA-256 of the file, 64 lower-case hexadecimal digits; empty when it cannot be read.
QString fileSha256(const QString& path);

// SHA-256 of the running executable (read from the file the process was started from, so
// that a file replaced on disk since the start is not mistaken for the running one where the
// system keeps it: /proc/self/exe); a Czech note when it cannot be read.
QString runningProgramSha256();

} // namespace vaha::registr
