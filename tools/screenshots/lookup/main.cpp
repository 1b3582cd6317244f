// Shows the address book over a database with partners, opens the search on "Název podniku",
// types a part of a name and saves what the display shows: the documentation's picture of the
// address book with the search dialog over it. Run under Xvfb
// (tools/screenshots/lookup-address-book).
//
//   vaha-lookup-screenshot --port P [--database DB] [--type TEXT] OUT.png
#include "db/connection.h"
#include "lookup/addressbookdialog.h"
#include "lookup/searchdialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <utility>

using namespace vaha;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Maps the application fonts to families usually present under Xvfb, so the picture has usable
    // fonts.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                               QStringLiteral("DejaVu Sans Mono")});
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));

    QString database = QStringLiteral("trivon"), typed = QStringLiteral("agro"), out;
    int port = 33306;
    const QStringList args = QApplication::arguments();
    // Any argument that is not a recognised option with a value becomes the output path, and the
    // last such argument wins.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--port") && i + 1 < args.size())
            port = args[++i].toInt();
        else if (args[i] == QStringLiteral("--database") && i + 1 < args.size())
            database = args[++i];
        else if (args[i] == QStringLiteral("--type") && i + 1 < args.size())
            typed = args[++i];
        else
            out = args[i];
    }
    if (out.isEmpty()) {
        std::fputs("usage: vaha-lookup-screenshot --port P [--database DB] [--type TEXT] OUT.png\n",
                   stderr);
        return 2;
    }

    db::Connection connection;
    connection.setHost(QStringLiteral("127.0.0.1"));
    connection.setPort(port);
    connection.setDatabase(database);
    lookup::AddressBookDialog book;
    book.partnerList()->setConnection(&connection);

    // Stays 1 unless the picture is saved, so every failure path reports an error.
    int result = 1;
    // The inner timer is set before F3 is pressed. If F3 opens the search as a modal dialog,
    // keyClick returns only after that dialog closes, and book.reject() then ends book.exec().
    QTimer::singleShot(500, &book, [&] {
        auto* grid = book.findChild<QTableView*>(QStringLiteral("DBGrid1"));
        QTimer::singleShot(500, &book, [&] {
            // Without an active modal search dialog nothing is typed or grabbed, and the program
            // ends with result 1.
            auto* form = qobject_cast<lookup::SearchDialog*>(QApplication::activeModalWidget());
            if (!form)
                return;
            // Each character is sent with the key code of its upper-case form and the character
            // itself as text, so the line edit receives the letters as typed.
            for (const QChar c : std::as_const(typed))
                QTest::sendKeyEvent(QTest::Click,
                                    form->findChild<QLineEdit*>(QStringLiteral("edtemplate")),
                                    Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
            QTimer::singleShot(700, form, [&, form] {
                // The union of both windows plus an 8-pixel margin is cut from a grab of the whole
                // screen.
                const QRect area = book.frameGeometry().united(form->frameGeometry());
                const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0).copy(
                    area.adjusted(-8, -8, 8, 8));
                result = shot.save(out) ? 0 : 1;
                // Rejecting the form ends its modal loop, which lets the outer callback continue
                // to book.reject().
                form->reject();
            });
        });
        if (grid)
            QTest::keyClick(grid, Qt::Key_F3);
        book.reject();
    });
    book.exec();
    if (result != 0)
        std::fprintf(stderr, "vaha-lookup-screenshot: no picture written to %s\n", qPrintable(out));
    return result;
}
