#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <utility>

namespace vaha::test {

// Writes bytes to a file, creating its directory; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// A QTemporaryDir whose path ends without a separator; fails the test when it cannot be made.
QString makeTempDir(QTemporaryDir& dir);

// The entry form's program directory in `dir`: `vahaIni` as vahaPLX.ini and `warehouses` as
// sklady.txt, made the current directory, with Czech regional settings as the default locale.
// Its path, without a separator at the end.
QString enterProgramFolder(QTemporaryDir& dir, const QByteArray& vahaIni = "[VAHA]\r\n",
                           const QByteArray& warehouses = "01;Sklad 1\r\n");

// The message of the vaha::Error that `action` throws (a refused save, a failed statement),
// empty when it throws none.
QString errorOf(const std::function<void()>& action);

// Sets a file's modification time (seconds since 1970); fails the test when it cannot.
void setMtime(const QString& path, qint64 secs);

// Runs `program` in `workingDir` with `arguments` and no display (no platform chosen); its exit
// code and standard error, -1 when it did not end by itself within a minute. `environment`
// ("NAME=value") is set on top of the test's own.
std::pair<int, QString> runWithoutDisplay(const QString& program, const QString& workingDir,
                                          const QStringList& arguments,
                                          const QStringList& environment = {});

// What a program run by runTool left: its exit code (-1 when it did not end by itself within
// two minutes) and its standard error.
struct ToolRun {
    int exitCode = -1;
    QByteArray errors;
};

// Runs `program` (a script of tools/, an installer) to its end, with VAHA_BUILD_DIR naming the
// build tree, where tools/update-key finds vaha-update-key.
ToolRun runTool(const QString& program, const QStringList& arguments);

// tools/`name` of the source tree (VAHA_SOURCE_DIR).
QString sourceTool(const QString& name);

// Copies the built program (VAHA_BINARY_DIR/vahaPLX) and its report templates (fr3/) into
// `directory` as an installation has them (the program directory); the program's path.
QString installProgram(const QString& directory);

} // namespace vaha::test
