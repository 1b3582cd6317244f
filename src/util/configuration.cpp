/*
 * Reads the plain-text settings through IniFile and checks them before use. The shared log-on file
 * is checked with stat and access to explain why it cannot be read. Overloads that take a path
 * read the file each time; those taking an IniFile let one parsed file serve several readers. Bad
 * values raise vaha::Error texts built by settingErrorText.
 */
#include "util/configuration.h"

#include "util/error.h"
#include "util/fileutil.h"
#include "util/inifile.h"
#include "util/textutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vaha {

LogonSettings readLogonSettings(const QString& path, const LogonSettings& current) {
    const IniFile ini(path);
    const QString section = QStringLiteral("LogON");
    LogonSettings s;
    // IP, User, Password and CisloPC fall back to the caller's current values; Database, SQLport
    // and OPENport fall back to fixed values instead.
    s.host = ini.readString(section, u"IP", current.host);
    s.user = ini.readString(section, u"User", current.user);
    s.password = ini.readString(section, u"Password", current.password);
    s.database = ini.readString(section, u"Database", QStringLiteral("trivon"));
    s.sqlPort = ini.readString(section, u"SQLport", QStringLiteral("3306"));
    s.openPort = ini.readString(section, u"OPENport", QString());
    s.workstation = ini.readString(section, u"CisloPC", current.workstation);
    return s;
}

namespace {

// The name of a group, or its number when it has none.
QString groupName(gid_t gid) {
    // A group or user with no entry in the system database is shown by its number rather than an
    // empty name.
    const struct group* g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

QString userName(uid_t uid) {
    const struct passwd* p = ::getpwuid(uid);
    return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(uid);
}

bool isInGroup(gid_t gid) {
    // The effective group is tested first, because getgroups() need not list it among the
    // supplementary groups.
    if (::getegid() == gid)
        return true;
    // getgroups(0, nullptr) returns the count; a negative result becomes an empty list. The second
    // call's result is clamped too, so a failure leaves the list empty.
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    const int n = groups.empty() ? 0 : ::getgroups(int(groups.size()), groups.data());
    groups.resize(size_t(std::max(n, 0)));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

} // namespace

void checkSharedConfigFile(const QString& path) {
    const QString full =
        QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString start = QStringLiteral("Soubor s nastavením přihlášení k databázi %1 ").arg(full);
    const QByteArray name = QFile::encodeName(full);
    struct stat st {};
    // stat runs first so that a missing file (ENOENT) gets its own message about where to put it,
    // apart from other failures.
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT) {
            throw Error(start + QStringLiteral("neexistuje. Program ho hledá v adresáři nad "
                                               "adresářem programu; založte ho podle návodu k "
                                               "instalaci (docs/install.md)."));
        }
        throw Error(
            start +
            QStringLiteral("nelze číst: %1.").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    // A directory is caught here, before access, since access() can grant read permission on a
    // directory.
    if (S_ISDIR(st.st_mode))
        throw Error(start + QStringLiteral("nelze číst: je to adresář."));
    if (::access(name.constData(), R_OK) == 0)
        return;
    // errno is saved at once, because the user and group lookups below may change it.
    const int reason = errno;
    // The group hint is given only for EACCES when the process is not in the file's group. A
    // member who is still denied, or any other error, gets the plain system reason.
    if (reason == EACCES && !isInGroup(st.st_gid)) {
        const QString user = userName(::geteuid());
        const QString group = groupName(st.st_gid);
        throw Error(start + QStringLiteral("nelze číst: uživatel „%1“ není ve skupině „%2“, "
                                           "která ho smí číst. Požádejte správce, aby vás do "
                                           "skupiny přidal (adduser %1 %2), a přihlaste se "
                                           "znovu.")
                                .arg(user, group));
    }
    throw Error(
        start +
        QStringLiteral("nelze číst: %1.").arg(QString::fromLocal8Bit(std::strerror(reason))));
}

QString readScaleDirectory(const QString& programConfigPath) {
    return readScaleDirectory(IniFile(programConfigPath));
}

QString readScaleDirectory(const IniFile& programConfig) {
    return programConfig.readString(u"VAHA", u"cestaVaha", QString());
}

namespace {

// The settle time as written, or nothing when it is absent or empty.
QString answerSettleText(const IniFile& programConfig) {
    return programConfig.readString(u"VAHA", QStringView(kAnswerSettleKey), QString()).trimmed();
}

bool isValidAnswerSettle(const QString& text, int* ms) {
    // The text is trimmed by answerSettleText, so " 1500 " is accepted; "300" fails the lower
    // limit, and "abc" fails toInt.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < kMinAnswerSettleMs || value > kMaxAnswerSettleMs)
        return false;
    *ms = value;
    return true;
}

} // namespace

int readAnswerSettleMs(const QString& programConfigPath) {
    return readAnswerSettleMs(IniFile(programConfigPath));
}

int readAnswerSettleMs(const IniFile& programConfig) {
    // Example: "12000" is above 10000, so 2000 is returned.
    int ms = kDefaultAnswerSettleMs; // kept unless the text is a valid settle time
    (void)isValidAnswerSettle(answerSettleText(programConfig), &ms);
    return ms;
}

QString readSiteCertificate(const QString& programConfigPath, const QString& defaultNumber) {
    return readSiteCertificate(IniFile(programConfigPath), defaultNumber);
}

QString readSiteCertificate(const IniFile& programConfig, const QString& defaultNumber) {
    const QString number = programConfig.readString(u"VAHA", u"Certifikat", QString()).trimmed();
    // namesSiteCertificate passes an empty default, so it is true only for a configured, non-blank
    // number.
    return number.isEmpty() ? defaultNumber : number;
}

bool namesSiteCertificate(const IniFile& programConfig) {
    return !readSiteCertificate(programConfig, QString()).isEmpty();
}

QString readUpdateBaseUrl(const QString& programConfigPath, const QString& defaultUrl) {
    return IniFile(programConfigPath).readString(u"UPDATE", u"BaseURL", defaultUrl);
}

QString settingErrorText(const QString& file, QStringView key, const QString& value,
                         const QString& problem, bool showValue) {
    QString text;
    if (!file.isEmpty()) {
        const QString full = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        // The path is made absolute and cleaned, then shown with native separators, so the user
        // sees which file is meant even for a relative name.
        text = QStringLiteral("Soubor %1, klíč %2: ").arg(QDir::toNativeSeparators(full), key);
    } else {
        text = QStringLiteral("Klíč %1: ").arg(key);
    }
    text += showValue ? QStringLiteral("hodnota „%1“ ").arg(value) : QStringLiteral("hodnota ");
    text += problem + u'.';
    // For example, cestaVaha = "/mnt/vaha ; sdílené" gets the hint, because the comment became
    // part of the value. The hint is never given when the value is hidden.
    if (showValue && (value.contains(u';') || value.contains(u'#')))
        text += QStringLiteral(" Text za hodnotou k ní patří: poznámku napište na samostatný "
                               "řádek začínající středníkem.");
    return text;
}

namespace {

void checkScaleDirectory(const IniFile& programConfig, const QString& programConfigPath) {
    const QString directory = readScaleDirectory(programConfig);
    // An empty value means no scale here; otherwise the path must be an existing directory, not
    // just any file.
    if (directory.isEmpty() || QFileInfo(directory).isDir())
        return;
    throw Error(settingErrorText(
        programConfigPath, u"cestaVaha", directory,
        QStringLiteral("není existující adresář (adresář výměny s vážním programem)")));
}

} // namespace

void checkScaleDirectory(const QString& programConfigPath) {
    checkScaleDirectory(IniFile(programConfigPath), programConfigPath);
}

void checkScaleSettings(const QString& programConfigPath) {
    checkScaleSettings(IniFile(programConfigPath), programConfigPath);
}

void checkScaleSettings(const IniFile& programConfig, const QString& programConfigPath) {
    checkScaleDirectory(programConfig, programConfigPath);
    const QString text = answerSettleText(programConfig);
    int ms = 0;
    // An absent or empty key is no fault; only a present text outside the limits throws.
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
    // Example: "01;Hlavní sklad" gives code "01" and shown text "01 Hlavní sklad".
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
        // Only ASCII letters, digits and underscore pass; accented letters fail. An empty number
        // passes the loop, and its size 0 passes the limit.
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
        // The "/" argument completes the displayed path "../trivon05.ini".
        throw Error(QCoreApplication::translate(
                        "configuration",
                        "Číslo pracoviště (CisloPC) „%1“ v souboru ..%2trivon05.ini smí obsahovat "
                        "jen písmena bez diakritiky, číslice a podtržítko (nejvýše 57 znaků). "
                        "Opravte ho. Do té doby nelze otevřít žádný vážní lístek.")
                        .arg(workstation, QStringLiteral("/")));
    }
}

} // namespace vaha
