#pragma once

#include "util/error.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <cstdio>
#include <utility>

// What every batch command (`vahaPLX --pdf …`, `--summary …`, `--verify …`) shares below the
// command line: its lines on the terminal, in one form and one encoding, the values it cannot
// take, and the days it is given.
namespace vaha::batch {

// `text` as it stands on `stream`, in the locale's encoding (what a terminal, a pipe or a log
// file of cron expects; UTF-8 on the site's machines).
void print(FILE* stream, const QString& text);

// "vahaPLX --pdf: text\n", the form of every line a batch command says about itself (a reason,
// a warning, its usage); an empty `command` gives "vahaPLX: text\n". The lines after the first
// of a text with several lines stand as they are.
QString messageLine(QStringView command, const QString& text);
// messageLine() printed on `stream`.
void printMessage(QStringView command, const QString& text, FILE* stream = stderr);

// A value a batch command cannot take: a day that is no date, a ticket reference that is none,
// options that do not go together. The command line says why, shows the command's usage and
// ends with exit status 2.
class WrongValue : public Error {
public:
    using Error::Error;
};

// A day given to a batch command, "2025-07-01" or "1.7.2025" whatever the regional settings;
// throws WrongValue naming the text for anything else, also for a day that does not exist.
QDate dayValue(const QString& text);
// The days FROM and TO, both included; throws WrongValue also when FROM is after TO.
std::pair<QDate, QDate> dayRange(const QString& from, const QString& to);

} // namespace vaha::batch
