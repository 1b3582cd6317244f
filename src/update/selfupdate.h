#pragma once

#include "update/signature.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// What the update check needs from its surroundings: the program directory, the server's
// address, the trusted key and the installed build counter, starting the installer and ending
// the program. The program runs with the defaults; tests point the directory and the address
// elsewhere, trust a key of their own and keep their own process alive.
namespace vaha::update {

struct SelfUpdateEnvironment {
    QString programDirectory; // empty: vaha::programDirectory()
    QString baseUrl;          // empty: [UPDATE] BaseURL of vahaPLX.ini
    std::function<bool(const QString& commandLine)> startProgram; // empty: vaha::startProgram()
    std::function<void()> terminateApplication;                   // empty: QCoreApplication::quit()
    std::optional<PublicKey> trustedKey;                          // empty: builtInUpdateKey()
    bool withoutTrustedKey = false;       // as a build without a key: updates are not set up
    std::optional<qint64> installedBuild; // empty: programBuildCounter()
    std::optional<std::chrono::milliseconds> versionFileTimeLimit; // empty: CheckSettings' own
    std::optional<std::chrono::milliseconds> installerTimeLimit;
};

// The one environment of the process.
SelfUpdateEnvironment& selfUpdateEnvironment();

// Where the program file, the downloads and verze.log are; ends with a separator.
QString updateProgramDirectory();

// The address the server's files are appended to; empty when vahaPLX.ini names none.
QString updateBaseUrl();

// "setupvahaplx.run /DIR=\"<program directory>\"": the bare installer name, resolved in the
// program directory where the check stored it, and the directory with its trailing separator.
QString installerCommandLine();

// Starts the installer shown and without waiting; true when it was started.
bool startInstaller();

// Asks the application to end once the current handler returns.
void terminateApplication();

} // namespace vaha::update
