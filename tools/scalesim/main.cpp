// vaha-scale-sim: answers the weighing program's scale requests in an exchange directory.
//
//   vaha-scale-sim --dir D --weight 30500000 --alibi A17 --delay 1500
//   vaha-scale-sim --dir D --weights 38000000,14000000 --alibi "W%n"   (gross, then tare, ...)
//   vaha-scale-sim --dir D --demo                                   (demo lorries, endless)
//   vaha-scale-sim --dir D --weight 24000000 --write-now            (an answer for "Netto")
//   vaha-scale-sim --dir D --in-place-ms 700 | --again-ms 300 | --delay 11000   (misbehaving)
//   vaha-scale-sim --dir D --in-place-ms 1500 --unended   (in place, slowly, no line break)
#include "scalesimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <cstdio>

// Builds the simulator's Settings from the command line and either writes one answer or runs the
// polling loop until finished() quits it.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vaha-scale-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stands in for the scale program: each request dejvahu.txt in the "
                       "exchange directory is answered with aktualni.log, first line "
                       "\"field0;field1;weight[|alibi]\"."));
    parser.addHelpOption();
    const QCommandLineOption dir(QStringLiteral("dir"),
                                 QStringLiteral("Exchange directory (cestaVaha)."),
                                 QStringLiteral("D"));
    const QCommandLineOption weight(
        QStringLiteral("weight"),
        QStringLiteral("Weight as the scale writes it, in grams: the program stores it divided by "
                       "1000, in kilograms (default 30500000)."),
        QStringLiteral("G"));
    const QCommandLineOption weights(
        QStringLiteral("weights"),
        QStringLiteral("Weights answered in turn, separated by ',' or '/', e.g. 38000000,14000000 "
                       "for gross then tare of a lorry of 38 000 kg, 14 000 kg empty."),
        QStringLiteral("LIST"));
    const QCommandLineOption alibi(
        QStringLiteral("alibi"),
        QStringLiteral("Alibi text after '|'; %n is the answer's number, %t the simulator's "
                       "start moment (yyMMddHHmmss)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption field0(QStringLiteral("field0"),
                                    QStringLiteral("Field 0 (default 1)."), QStringLiteral("TEXT"));
    const QCommandLineOption field1(QStringLiteral("field1"),
                                    QStringLiteral("Field 1 (default: the moment of the answer)."),
                                    QStringLiteral("TEXT"));
    const QCommandLineOption line(QStringLiteral("line"),
                                  QStringLiteral("A whole first line, written as given."),
                                  QStringLiteral("TEXT"));
    const QCommandLineOption delay(
        QStringLiteral("delay"),
        QStringLiteral("Milliseconds from request to answer (default 1500)."),
        QStringLiteral("MS"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("End after this many answers (default: never)."),
                                   QStringLiteral("N"));
    const QCommandLineOption idleExit(
        QStringLiteral("idle-exit"),
        QStringLiteral("End after this many seconds without a request (default: never)."),
        QStringLiteral("S"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Demo lorries: gross and tare in turn (30 500, 10 200, 28 740, 11 860, "
                       "24 980, 9 420 kg) with alibi texts, unless --weight(s) or --alibi say "
                       "otherwise."));
    const QCommandLineOption writeNow(QStringLiteral("write-now"),
                                      QStringLiteral("Write one answer at once and end."));
    const QCommandLineOption inPlace(
        QStringLiteral("in-place-ms"),
        QStringLiteral("Write each answer in place, cut in the middle of the weight, and the rest "
                       "this many ms later (a scale program that writes slowly)."),
        QStringLiteral("MS"));
    const QCommandLineOption again(
        QStringLiteral("again-ms"),
        QStringLiteral("Write each answer a second time this many ms later (a scale program that "
                       "answers twice)."),
        QStringLiteral("MS"));
    const QCommandLineOption unended(
        QStringLiteral("unended"),
        QStringLiteral("Write the answer's line without a line break at its end (the program then "
                       "waits until the answer has stayed the same for its settle time)."));
    parser.addOptions({dir, weight, weights, alibi, field0, field1, line, delay, count, idleExit,
                       demo, writeNow, inPlace, again, unended});
    // process() itself handles --help and rejects unknown options before any setting is read.
    parser.process(app);

    ScaleSimulator::Settings s;
    s.directory = parser.value(dir);
    // The directory is never created, so it must exist already. Exit code 2 marks this usage
    // error.
    if (s.directory.isEmpty() || !QDir(s.directory).exists()) {
        std::fprintf(stderr, "vaha-scale-sim: --dir must name an existing directory\n");
        return 2;
    }
    // Demo values are set first, so --weights, --weight and --alibi below overwrite them.
    if (parser.isSet(demo)) {
        s.weights = {QStringLiteral("30500000"), QStringLiteral("10200000"),
                     QStringLiteral("28740000"), QStringLiteral("11860000"),
                     QStringLiteral("24980000"), QStringLiteral("9420000")};
        s.alibi = QStringLiteral("V1-%t-%n"); // unique again at every start of the demo
    }
    // --weights wins when both are given. SkipEmptyParts drops empty pieces, so
    // "38000000,,14000000/" yields two weights.
    if (parser.isSet(weights)) {
        static const QRegularExpression separators(QStringLiteral("[,/]"));
        s.weights = parser.value(weights).split(separators, Qt::SkipEmptyParts);
    } else if (parser.isSet(weight))
        s.weights = {parser.value(weight)};
    // A list left empty, for example by --weights ",", falls back to the default, because
    // answerLine cycles through the list by modulo of its size.
    if (s.weights.isEmpty())
        s.weights = {QStringLiteral("30500000")};
    if (parser.isSet(alibi))
        s.alibi = parser.value(alibi);
    if (parser.isSet(field0))
        s.field0 = parser.value(field0);
    // Unset, these are empty strings, which the simulator reads as "the moment of the answer" and
    // "build the line from the fields".
    s.field1 = parser.value(field1);
    s.line = parser.value(line);
    // The value is only assigned when given, so the 1500 ms default survives. Non-numeric text
    // converts to 0, which means an immediate answer.
    if (parser.isSet(delay))
        s.delayMs = parser.value(delay).toInt();
    // Unset options give empty strings, and toInt turns those into 0: no count limit, no idle
    // exit, no in-place writing, no second copy.
    s.count = parser.value(count).toInt();
    s.idleExitSeconds = parser.value(idleExit).toInt();
    s.inPlaceMs = parser.value(inPlace).toInt();
    s.againMs = parser.value(again).toInt();
    s.unended = parser.isSet(unended);

    ScaleSimulator simulator(s);
    // Writes answer number 1 synchronously, without polling or the event loop, so %n becomes 1. A
    // write failure throws out of main.
    if (parser.isSet(writeNow)) {
        simulator.writeAnswer(1);
        return 0;
    }
    // Queued, so quit() is delivered by the running event loop after the timer slot that emitted
    // finished() has returned.
    QObject::connect(&simulator, &ScaleSimulator::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The timers started here only fire once exec() runs the event loop.
    simulator.start();
    std::printf("watching %s\n", qPrintable(QDir(s.directory).absolutePath()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}
