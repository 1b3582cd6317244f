// Not a test: takes the documentation's picture of the entry form with a ticket being filled,
// on a real display (run it under xvfb-run), against a database with the demo data.
//
//   entry-form-screenshot HOST PORT DATABASE OUT.png
#include "db/query.h"
#include "lookup/addressbookdialog.h"
#include "site/appcontext.h"
#include "tickets/ticketeditor.h"
#include "tickets/ticketentryform.h"
#include "util/fileutil.h"
#include "util/pumpingdelay.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace vaha;

namespace {

// A control of the form by its object name.
template <typename T> T& control(const QWidget& form, const char* name) {
    // findChild searches all descendants for this exact object name. A missing control throws, and
    // main turns that into exit code 1.
    T* const found = form.findChild<T*>(QLatin1StringView(name));
    if (!found)
        throw Error(QStringLiteral("The form has no ") + QLatin1StringView(name));
    return *found;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    // args[0] is the program itself, so the four operands need five entries. With fewer, the usage
    // line is printed and the program exits with 2.
    if (args.size() < 5) {
        std::fputs("usage: entry-form-screenshot HOST PORT DATABASE OUT.png\n", stderr);
        return 2;
    }
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    // Tahoma is mapped to DejaVu Sans or Liberation Sans, so the picture uses a similar face on
    // systems without Tahoma.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));
    // The picture's path as given, before the working directory moves to the scratch one.
    const QString out = QFileInfo(args[4]).absoluteFilePath();
    try {
        QTemporaryDir tmp;
        // cestaVaha in the ini points the form at this folder. The scale's answer file
        // aktualni.log is written into it later.
        const QString scale = tmp.path() + QStringLiteral("/scale");
        QDir().mkpath(scale);
        writeLinesCp1250(tmp.path() + QStringLiteral("/vahaPLX.ini"),
                         {QStringLiteral("[VAHA]"), QStringLiteral("cestaVaha=") + scale});
        writeLinesCp1250(tmp.path() + QStringLiteral("/sklady.txt"),
                         {QStringLiteral("01;Sila Kyjov"), QStringLiteral("02;Sklad Čeložnice")});
        // The form reads sklady.txt from the current directory, so the working directory must move
        // into the scratch folder.
        QDir::setCurrent(tmp.path());

        AppContext context;
        context.connection.setHost(args[1]);
        context.connection.setPort(args[2].toInt());
        context.connection.setUser(QStringLiteral("root"));
        context.connection.setDatabase(args[3]);
        context.connection.connect(); // prepares the session as every connect does
        context.workstation = QStringLiteral("9");

        lookup::AddressBookDialog book;
        tickets::TicketEntryForm form(context);
        form.setAddressBook(&book);
        form.loadSettings(tmp.path() + u'/');
        // Id 0 opens a new, empty ticket, the same way the tests open one.
        form.setTicketId(0);
        form.show();
        // The window must be exposed before grab() can render its real contents.
        if (!QTest::qWaitForWindowExposed(&form))
            throw Error(QStringLiteral("The form was not shown"));
        tickets::TicketEditor& t = form.logic();

        // The type is chosen by clicking, as a user would, so the form's own handlers run.
        control<QRadioButton>(form, "DBRadioGroup1_0").click();
        t.workingRow().setString(u"ico", QStringLiteral("46900853"));
        t.partnerByIco(*book.partnerList());
        t.workingRow().setString(u"certifikat3", QStringLiteral("K-2025/117"));
        // The commodity is taken only when "PSE" is found. If the demo data lacks it, the
        // commodity stays empty instead of taking whatever row is current.
        if (t.commodityList().locate(u"komodita", QStringLiteral("PSE"), true))
            t.takeCommodity();
        t.workingRow().setString(u"spz", QStringLiteral("3B4 5521"));
        t.workingRow().setString(u"vlek", QStringLiteral("3BP 1187"));
        t.workingRow().setString(u"ridic", QStringLiteral("Josef Dvořák"));
        t.workingRow().setString(u"mj", QStringLiteral("kg"));
        t.workingRow().setDisplayText(u"vlhkost", QStringLiteral("13,2"));
        t.workingRow().setDisplayText(u"objem_hmot", QStringLiteral("78,5"));
        t.workingRow().setDisplayText(u"necistoty", QStringLiteral("1,1"));
        control<QComboBox>(form, "RxDBComboBoxSklad").setCurrentIndex(0);
        // The warehouse column is set to the combo's text after the index changes, so the stored
        // value matches what the picture shows.
        t.workingRow().setString(u"sklad",
                                 control<QComboBox>(form, "RxDBComboBoxSklad").currentText());
        t.workingRow().setString(u"dodacilist", QStringLiteral("DL 4471"));
        control<QCheckBox>(form, "CheckBox1").click();
        // Gross and tare as the scale program answers them, in grams: a lorry of 38 000 kg,
        // 14 000 kg empty; the ticket holds kilograms.
        writeLinesCp1250(scale + QStringLiteral("/aktualni.log"),
                         {QStringLiteral("1;10.03.2025 07:41:12;38000000|V1-118")});
        // Each press reads aktualni.log. The file is rewritten between the two presses, so Brutto
        // gets 38000000 and Tara gets 14000000.
        control<QPushButton>(form, "Button5").click();
        writeLinesCp1250(scale + QStringLiteral("/aktualni.log"),
                         {QStringLiteral("1;10.03.2025 07:52:40;14000000|V1-119")});
        control<QPushButton>(form, "Button6").click();
        control<QLineEdit>(form, "EditPOZNAMKA").setFocus();
        // A short pause before the grab, so the effects of the last clicks and the focus change
        // are painted.
        pumpingDelay(300);
        if (!form.grab().save(out))
            throw Error(QStringLiteral("Cannot save ") + out);
        // The form is closed with reject, not saved, so taking the picture adds no ticket to the
        // demo database.
        form.reject();
    } catch (const Error& e) {
        // Every vaha::Error ends here with exit code 1, whether it comes from a missing control or
        // from a PNG that could not be saved.
        std::fprintf(stderr, "entry-form-screenshot: %s\n", e.what());
        return 1;
    }
    return 0;
}
