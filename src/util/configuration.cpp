#include "util/configuration.h"

#include "util/error.h"
#include "util/fileutil.h"
#include "util/inifile.h"
#include "util/textutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vaha {

LogonSettings readLogonSettings(const QString& path, const LogonSettings& current) {
    const IniFile ini(path);
    const QString section = QStringLiteral("LogON");
    LogonSettings s;
    s.host = ini.readString(section, u"IP", current.host);
    s.user = ini.readString(section, u"User", current.user);
    s.password = ini.readString(section, u"Password", current.password);
    s.database = ini.readString(section, u"Database", QStringLiteral("trivon"));
    s.sqlPort = ini.readString(section, u"SQLport", QStringLiteral("3306"));
    s.openPort = ini.readString(section, u"OPENport", QString());
    s.workstation = ini.readString(section, u"CisloPC", current.workstation);
    return s;
}

QString readScaleDirectory(const QString& programConfigPath) {
    return IniFile(programConfigPath).readString(u"VAHA", u"cestaVaha", QString());
}

namespace {

// The settle time as written, or nothing when it is absent or empty.
QString answerSettleText(const QString& programConfigPath) {
    return IniFile(programConfigPath)
        .readString(u"VAHA", QStringView(kAnswerSettleKey), QString())
        .trimmed();
}

bool isValidAnswerSettle(const QString& text, int* ms) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < kMinAnswerSettleMs || value > kMaxAnswerSettleMs)
        return false;
    *ms = value;
    return true;
}

} // namespace

int readAnswerSettleMs(const QString& programConfigPath) {
    int ms = kDefaultAnswerSettleMs; // kept unless the text is a valid settle time
    (void)isValidAnswerSettle(answerSettleText(programConfigPath), &ms);
    return ms;
}

QString readUpdateBaseUrl(const QString& programConfigPath, const QString& defaultUrl) {
    return IniFile(programConfigPath).readString(u"UPDATE", u"BaseURL", defaultUrl);
}

QString settingErrorText(const QString& file, QStringView key, const QString& value,
                         const QString& problem, bool showValue) {
    QString text;
    if (!file.isEmpty()) {
        const QString full = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        text = QStringLiteral("Soubor %1, klíč %2: ").arg(QDir::toNativeSeparators(full), key);
    } else {
        text = QStringLiteral("Klíč %1: ").arg(key);
    }
    text += showValue ? QStringLiteral("hodnota „%1“ ").arg(value) : QStringLiteral("hodnota ");
    text += problem + u'.';
    if (showValue && (value.contains(u';') || value.contains(u'#')))
        text += QStringLiteral(" Text za hodnotou k ní patří: poznámku napište na samostatný "
                               "řádek začínající středníkem.");
    return text;
}

void checkScaleDirectory(const QString& programConfigPath) {
    const QString directory = readScaleDirectory(programConfigPath);
    if (directory.isEmpty() || QFileInfo(directory).isDir())
        return;
    throw Error(settingErrorText(
        programConfigPath, u"cestaVaha", directory,
        QStringLiteral("není existující adresář (adresář výměny s vážním programem)")));
}

void checkScaleSettings(const QString& programConfigPath) {
    checkScaleDirectory(programConfigPath);
    const QString text = answerSettleText(programConfigPath);
    int ms = 0;
    if (text.isEmpty() || isValidAnswerSettle(text, &ms))
        return;
    throw Error(settingErrorText(
        programConfigPath, QStringView(kAnswerSettleKey), text,
        QStringLiteral("není celé číslo od %1 do %2 (milisekundy, po které se odpověď váhy bez "
                       "konce řádku nesmí změnit); platí %3")
            .arg(kMinAnswerSettleMs)
            .arg(kMaxAnswerSettleMs)
            .arg(kDefaultAnswerSettleMs)));
}

Warehouse warehouseFromLine(QStringView line) {
    const QString name = tokenAt(line, u';', 1);
    const QString code = tokenAt(line, u';', 0);
    return Warehouse{code + u' ' + name, code};
}

QList<Warehouse> loadWarehouses(const QString& path) {
    QList<Warehouse> result;
    for (const QString& line : readLinesCp1250(path))
        result.append(warehouseFromLine(line));
    return result;
}

bool isValidWorkstationNumber(const QString& workstation) {
    for (const QChar c : workstation) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') ||
                        (u >= u'A' && u <= u'Z') || u == u'_';
        if (!ok)
            return false;
    }
    // A working table name is at most 64 characters: "tmp" + number + "vaha".
    return workstation.size() <= 57;
}

void validateWorkstationNumber(const QString& workstation) {
    if (!isValidWorkstationNumber(workstation)) {
        throw Error(QCoreApplication::translate(
                        "configuration",
                        "Číslo pracoviště (CisloPC) „%1“ v souboru ..%2trivon05.ini smí obsahovat "
                        "jen písmena bez diakritiky, číslice a podtržítko (nejvýše 57 znaků). "
                        "Opravte ho. Do té doby nelze otevřít žádný vážní lístek.")
                        .arg(workstation, QStringLiteral("/")));
    }
}

} // namespace vaha
