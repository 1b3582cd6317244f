/*
 * Shared test helpers for files, folders, thrown errors and child processes. The file and folder
 * helpers throw vaha::Error on failure, so a test stops with a message instead of running on a
 * half-made fixture. enterProgramFolder builds on makeTempDir and writeFile, then moves the
 * process's current directory, and later relative paths in the test depend on that move. The
 * process helpers start a program, wait for it up to a fixed limit and report its exit code and
 * standard error. runTool also passes the build tree on to the program; runWithoutDisplay removes
 * the display variables first.
 */
#include "support/testutil.h"

#include "util/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <utime.h>

namespace vaha::test {

void writeFile(const QString& path, const QByteArray& bytes) {
    // mkpath creates every missing level of the parent, so a path such as "a/b/c.ini" needs no
    // set-up before the write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write fails the same way as a failed open, so a full disk cannot leave a truncated
    // fixture behind without notice.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw Error(QStringLiteral("Cannot write test file %1").arg(path));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read test file %1").arg(path));
    return f.readAll();
}

QString makeTempDir(QTemporaryDir& dir) {
    if (!dir.isValid())
        throw Error(QStringLiteral("Cannot create a temporary directory"));
    return dir.path();
}

QString enterProgramFolder(QTemporaryDir& dir, const QByteArray& vahaIni,
                           const QByteArray& warehouses) {
    // The locale is set before anything else, so the code under test formats and parses numbers by
    // Czech rules, for example with a decimal comma.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    QString path = makeTempDir(dir);
    writeFile(path + QStringLiteral("/vahaPLX.ini"), vahaIni);
    writeFile(path + QStringLiteral("/sklady.txt"), warehouses);
    // The directory changes only after both files are written, so a failed write leaves the
    // working directory unchanged.
    QDir::setCurrent(path);
    return path;
}

// Only vaha::Error is caught; any other exception type passes through to the caller.
QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

void setMtime(const QString& path, qint64 secs) {
    // utimbuf holds the access time and the modification time; both get the same number of
    // seconds.
    utimbuf t{time_t(secs), time_t(secs)};
    // QVERIFY returns from this void helper on failure: QtTest records the failure, but the
    // caller's own code goes on running.
    QVERIFY(::utime(QFile::encodeName(path).constData(), &t) == 0);
}

ToolRun runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test is given the build tree as VAHA_BINARY_DIR, and the value is copied to the name the
    // started tools read.
    env.insert(QStringLiteral("VAHA_BUILD_DIR"), qEnvironmentVariable("VAHA_BINARY_DIR"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // The limit is two minutes. A timeout or a crash returns the default ToolRun: exit code -1 and
    // no error text.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardError()};
}

QString sourceTool(const QString& name) {
    return qEnvironmentVariable("VAHA_SOURCE_DIR") + QStringLiteral("/tools/") + name;
}

QString installProgram(const QString& directory) {
    const QString built = qEnvironmentVariable("VAHA_BINARY_DIR");
    QString program = directory + QStringLiteral("/vahaPLX");
    QDir().mkpath(directory + QStringLiteral("/fr3"));
    // QFile::copy does not overwrite an existing file, which is why each copy is preceded by a
    // remove.
    QFile::remove(program);
    bool copied = QFile::copy(built + QStringLiteral("/vahaPLX"), program);
    const QDir templates(built + QStringLiteral("/fr3"));
    for (const QString& name : templates.entryList(QDir::Files)) {
        QFile::remove(directory + QStringLiteral("/fr3/") + name);
        // The && short-circuits, so after the first failed copy the remaining templates are still
        // removed but no longer copied.
        copied = copied &&
                 QFile::copy(templates.filePath(name), directory + QStringLiteral("/fr3/") + name);
    }
    if (!copied)
        throw Error(QStringLiteral("Cannot copy the program into %1").arg(directory));
    return program;
}

std::pair<int, QString> runWithoutDisplay(const QString& program, const QString& workingDir,
                                          const QStringList& arguments,
                                          const QStringList& environment) {
    QProcess process;
    process.setWorkingDirectory(workingDir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These removals leave the child no display or platform taken from the environment. A caller
    // can still set QT_QPA_PLATFORM through `environment`, because those settings are applied
    // afterwards.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const QString& setting : environment)
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // The limit here is one minute. On a timeout or crash the result is -1 with a fixed message in
    // place of the standard error.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, QStringLiteral("the program did not end by itself")};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace vaha::test
