#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace vaha::import {

// One record of a CSV file and the line it starts on (1 is the first line of the file).
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// A CSV file as a site writes it by hand or from a spreadsheet: UTF-8 (with or without its
// byte-order mark) or Windows-1250, fields separated by ';' or ',', a field between double
// quotes may hold the separator, line breaks and doubled quotes. The first record is the header.
struct CsvFile {
    QString encoding; // "UTF-8" or "cp1250", for the report
    QChar separator;
    std::vector<CsvRecord> records; // the header first; empty lines left out
};

// Valid UTF-8 is taken as UTF-8 (a byte-order mark dropped), anything else as Windows-1250.
QString decodeText(const QByteArray& bytes, QString* encoding = nullptr);

// The separator the header line uses: ';' unless the line has more commas than semicolons.
QChar detectSeparator(QStringView text);

// Throws vaha::Error naming the line of a quoted field that never ends.
CsvFile parseCsv(const QByteArray& bytes);

} // namespace vaha::import
