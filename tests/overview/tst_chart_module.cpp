// The overview's chart lives in a module the program carries in itself and loads at first use.
#include "overview/intakechartloader.h"
#include "util/embeddedmodule.h"
#include "util/error.h"

#include <QChartView>
#include <QTest>
#include <QWidget>

using namespace vaha;
using namespace vaha::overview;

namespace {

IntakeChart chartOfDays(int days, int series) {
    IntakeChart chart;
    const QDate first(2031, 3, 1);
    for (int d = 0; d < days; ++d)
        chart.days.push_back(first.addDays(d));
    for (int s = 0; s < series; ++s) {
        IntakeSeries one{QStringLiteral("Komodita %1").arg(s), std::vector<double>(days, 10.0 + s),
                         0};
        one.total = 10.0 * days;
        chart.series.push_back(one);
    }
    chart.highestDay = 50;
    return chart;
}

} // namespace

class TestChartModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The module loads from the program's own image and draws bars for a short range and areas
    // for a long one; a second panel comes from the module already loaded.
    void theCarriedModuleDraws() {
        QWidget parent;
        IntakeChartPanel* panel = createIntakeChart(&parent);
        QVERIFY(panel);
        QCOMPARE(panel->widget()->parent(), &parent);
        QCOMPARE(panel->widget()->objectName(), QStringLiteral("Graf"));
        auto* view = qobject_cast<QChartView*>(panel->widget());
        QVERIFY(view);
        QCOMPARE(panel->seriesCount(), 0);
        panel->showIntake(chartOfDays(10, 3));
        QCOMPARE(panel->seriesCount(), 3);
        panel->showIntake(chartOfDays(90, 5));
        QCOMPARE(panel->seriesCount(), 5);
        QCOMPARE(view->chart()->series().size(), 5);
        QVERIFY(createIntakeChart(&parent) != panel);
    }

    // A module that cannot be loaded is an error naming it and the loader's reason.
    void aBrokenImageIsRefused_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<QByteArray>("symbol");
        QTest::newRow("empty") << QByteArray() << QByteArray(kCreateIntakeChartSymbol);
        QTest::newRow("not a module")
            << QByteArray(4096, 'x') << QByteArray(kCreateIntakeChartSymbol);
        const QByteArrayView image = intakeChartModuleImage();
        QTest::newRow("no such entry")
            << QByteArray(image.data(), image.size()) << QByteArray("vahaNoSuchEntry");
    }
    void aBrokenImageIsRefused() {
        QFETCH(QByteArray, image);
        QFETCH(QByteArray, symbol);
        try {
            modules::loadEmbeddedModule(image, "test-module.so", symbol.constData());
            QFAIL("loaded");
        } catch (const Error& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Modul test-module.so nelze načíst: ")),
                     qPrintable(e.message()));
        }
    }
};

QTEST_MAIN(TestChartModule)
#include "tst_chart_module.moc"
