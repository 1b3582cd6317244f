/*
 * Reads the process-wide SelfUpdateEnvironment and falls back on the program's defaults for each
 * part it leaves empty, so tests can redirect the directory, address, installer start and program
 * end without touching the rest.
 */
#include "update/selfupdate.h"

#include "update/updatenames.h"
#include "util/configuration.h"
#include "util/fileutil.h"
#include "util/process.h"

#include <QCoreApplication>

namespace vaha::update {

// A function-local static: created on the first call and shared by every later caller, so tests
// set fields on the returned reference before a check reads them.
SelfUpdateEnvironment& selfUpdateEnvironment() {
    static SelfUpdateEnvironment environment;
    return environment;
}

QString updateProgramDirectory() {
    const QString& dir = selfUpdateEnvironment().programDirectory;
    return dir.isEmpty() ? programDirectory() : dir;
}

QString updateBaseUrl() {
    const QString& url = selfUpdateEnvironment().baseUrl;
    if (!url.isEmpty())
        return url;
    // No address of our own to fall back on: without BaseURL the check asks nothing.
    return readUpdateBaseUrl(updateProgramDirectory() + QString::fromUtf16(kProgramConfigFile),
                             QString())
        .trimmed();
}

QString installerCommandLine() {
    return installerFileName(QString::fromUtf16(kInstallerBaseName)) + QStringLiteral(" /DIR=\"") +
           updateProgramDirectory() + u'"';
}

bool startInstaller() {
    const QString commandLine = installerCommandLine();
    const auto& start = selfUpdateEnvironment().startProgram;
    return start ? start(commandLine) : startProgram(commandLine, false, false);
}

void terminateApplication() {
    const auto& terminate = selfUpdateEnvironment().terminateApplication;
    // An empty std::function tests false, which selects the normal application quit.
    if (terminate)
        terminate();
    else
        QCoreApplication::quit();
}

} // namespace vaha::update
