#pragma once

#include <QList>
#include <QString>

// The three plain-text inputs read at start: the shared log-on settings, the program's own
// settings and the warehouses list. None of them is ever written.
namespace vaha {

class IniFile;

inline constexpr char16_t kSharedConfigFile[] = u"../trivon05.ini";
inline constexpr char16_t kProgramConfigFile[] = u"vahaPLX.ini";
inline constexpr char16_t kWarehousesFile[] = u"sklady.txt";

struct LogonSettings {
    QString host;
    QString user;
    QString password;
    QString database;
    QString sqlPort;
    QString openPort;
    QString workstation; // CisloPC
};

// Section LogON of the shared configuration file. `current` supplies the defaults of IP, User,
// Password and CisloPC; Database defaults to "trivon", SQLport to "3306", OPENport to "".
LogonSettings readLogonSettings(const QString& path, const LogonSettings& current);

// The shared configuration file must be there and readable: without it the program would log
// on with the defaults (this computer, port 3306) and fail with a puzzling message. Throws
// vaha::Error naming the file's full path; for a file the user may not read, also the user and
// the group that may.
void checkSharedConfigFile(const QString& path);

// Key cestaVaha of section VAHA of the program configuration file; "" when absent.
// Each reader below takes the file's path, or the file read once for several of them.
QString readScaleDirectory(const QString& programConfigPath);
QString readScaleDirectory(const IniFile& programConfig);

// Key ustaleniOdpovediMs of section VAHA: how long, in milliseconds, a scale answer whose first
// line has no line break must stay the same before it is taken. Absent or empty: the default.
inline constexpr char16_t kAnswerSettleKey[] = u"ustaleniOdpovediMs";
inline constexpr int kDefaultAnswerSettleMs = 2000;
inline constexpr int kMinAnswerSettleMs = 500; // at least one look of the wait apart
inline constexpr int kMaxAnswerSettleMs = 10000;
// The settle time; a value that is no whole number within the limits gives the default (the
// form reports it when it is created, see checkScaleSettings).
int readAnswerSettleMs(const QString& programConfigPath);
int readAnswerSettleMs(const IniFile& programConfig);
// Key Certifikat of section VAHA of the program configuration file: the site's sustainability
// certificate number that the entry form's "Certifikát" box fills in; `defaultNumber` when the
// key is absent or empty. Blanks around the number are dropped.
QString readSiteCertificate(const QString& programConfigPath, const QString& defaultNumber);
QString readSiteCertificate(const IniFile& programConfig, const QString& defaultNumber);
// Whether the program configuration names the site's own certificate (Certifikat not empty).
bool namesSiteCertificate(const IniFile& programConfig);

// Key BaseURL of section UPDATE of the program configuration file, or `defaultUrl`.
QString readUpdateBaseUrl(const QString& programConfigPath, const QString& defaultUrl);

// A cestaVaha that names no existing directory: throws vaha::Error naming the file, the key
// and the value. An empty or absent key is no fault (no scale at this workstation).
void checkScaleDirectory(const QString& programConfigPath);
// checkScaleDirectory, then an ustaleniOdpovediMs that is no whole number from
// kMinAnswerSettleMs to kMaxAnswerSettleMs: throws vaha::Error naming the file, key and value.
void checkScaleSettings(const QString& programConfigPath);
// The same for the file read from `programConfigPath` (the messages name it).
void checkScaleSettings(const IniFile& programConfig, const QString& programConfigPath);

// The message of a configuration value that cannot be used: "Soubor F, klíč K: hodnota „V“
// <problem>." with the file's full path, and a hint when the value carries a comment (text
// after a value belongs to it). Without `showValue` the value is left out (a password); an
// empty file name too.
QString settingErrorText(const QString& file, QStringView key, const QString& value,
                         const QString& problem, bool showValue = true);

struct Warehouse {
    QString shownText; // code + " " + name
    QString code;
};

// The warehouses list, one entry per line in file order. Throws "Cannot open file ..." when
// the file cannot be read.
QList<Warehouse> loadWarehouses(const QString& path);
Warehouse warehouseFromLine(QStringView line);

// The workstation number goes unquoted into table names and the save script, so only letters,
// digits and underscore are allowed (an empty number is allowed). Throws vaha::Error otherwise.
void validateWorkstationNumber(const QString& workstation);
bool isValidWorkstationNumber(const QString& workstation);

} // namespace vaha
