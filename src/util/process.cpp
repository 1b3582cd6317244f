/*
 * Turns a command line into a program path and arguments and starts it. splitCommandLine breaks
 * the text into words, resolveProgram turns the first word into an executable file's absolute
 * path, and startProgram either starts the process detached or runs it with this program's
 * standard channels and waits for it to end.
 */
#include "util/process.h"

#include "util/fileutil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vaha {

QStringList splitCommandLine(const QString& commandLine) {
    QStringList words;
    QString word;
    bool inQuotes = false;
    bool haveWord = false;
    for (const QChar c : commandLine) {
        // A quote toggles grouping and marks a word as begun, so "" gives one empty argument, and
        // a"b c"d gives the single word ab cd.
        if (c == u'"') {
            inQuotes = !inQuotes;
            haveWord = true;
        } else if ((c == u' ' || c == u'\t') && !inQuotes) {
            if (haveWord)
                words.append(word);
            word.clear();
            haveWord = false;
        } else {
            word += c;
            haveWord = true;
        }
    }
    if (haveWord)
        words.append(word);
    return words;
}

QString resolveProgram(const QString& name) {
    if (name.isEmpty())
        return {};
    auto runnable = [](const QString& path) {
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    // A name containing a slash is a path, relative to the current directory, and is never
    // searched for.
    if (name.contains(u'/'))
        return runnable(name) ? QFileInfo(name).absoluteFilePath() : QString();
    // programDirectory() already ends in a separator; the current path gets one added.
    for (const QString& dir : {programDirectory(), QDir::currentPath() + u'/'}) {
        if (runnable(dir + name))
            return QFileInfo(dir + name).absoluteFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

bool startProgram(const QString& commandLine, bool hidden, bool wait) {
    Q_UNUSED(hidden);
    QStringList words = splitCommandLine(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = resolveProgram(words.takeFirst());
    if (program.isEmpty())
        return false;
    if (!wait)
        return QProcess::startDetached(program, words, QDir::currentPath());
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, words);
    // Both waits have no timeout. Only a failure to start gives false; the process's exit code is
    // never looked at.
    if (!process.waitForStarted(-1))
        return false;
    process.waitForFinished(-1);
    return true;
}

} // namespace vaha
