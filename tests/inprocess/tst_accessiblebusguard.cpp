#include "busguardchecks.h"
#include "utf8locale.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr int most = std::numeric_limits<int>::max();
constexpr int least = std::numeric_limits<int>::min();

} // namespace

class TestAccessibleBusGuard : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void rangesAreOfTheTextAlone_data();
    void rangesAreOfTheTextAlone();
    void insertedTextIsNeverStretched_data();
    void insertedTextIsNeverStretched();
    void sliderValuesStayInTheirRange_data();
    void sliderValuesStayInTheirRange();
};

void TestAccessibleBusGuard::rangesAreOfTheTextAlone_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ofTheText");
    QTest::newRow("the whole of the integers") << least << most << 10 << false;
    QTest::newRow("from the start to the largest integer") << 0 << most << 10 << false;
    QTest::newRow("from the least integer to the first character") << least << 0 << 10 << false;
    QTest::newRow("from the end to the largest integer") << 10 << most << 10 << false;
    QTest::newRow("both ends before the text") << least << -2 << 10 << false;
    QTest::newRow("both ends past the text") << 11 << most << 10 << false;
    QTest::newRow("to the end, given as -1") << 3 << -1 << 10 << true;
    QTest::newRow("from before the text to the end, given as -1") << least << -1 << 10 << false;
    QTest::newRow("from -1 to the first character") << -1 << 0 << 10 << false;
    QTest::newRow("within the text") << 2 << 7 << 10 << true;
    QTest::newRow("the whole text") << 0 << 10 << 10 << true;
    QTest::newRow("ending where it starts") << 4 << 4 << 10 << true;
    QTest::newRow("backwards") << most << least << 10 << false;
    QTest::newRow("an empty text, to the largest integer") << 0 << most << 0 << false;
    QTest::newRow("an empty text, to its end given as -1") << 0 << -1 << 0 << true;
}

// Qt's bridge asks the rectangle of every offset of a range, one by one, in the program's only
// thread: from 0 to the largest integer, two thousand million of them. Only ranges of the text
// pass, -1 as the end standing for the text's end where AT-SPI allows it.
void TestAccessibleBusGuard::rangesAreOfTheTextAlone()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, count);
    QFETCH(bool, ofTheText);
    QCOMPARE(BusGuardChecks::isRange(start, end, count, true), ofTheText);
    QVERIFY(!BusGuardChecks::isRange(start, -1, count, false) || end != -1);
}

void TestAccessibleBusGuard::insertedTextIsNeverStretched_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("inserted");
    QTest::newRow("the largest integer of a short text") << most << 3 << 3;
    QTest::newRow("the least integer") << least << 3 << 0;
    QTest::newRow("-1, which the bridge takes as nothing") << -1 << 3 << 0;
    QTest::newRow("part of the text") << 2 << 3 << 2;
    QTest::newRow("the whole text") << 3 << 3 << 3;
}

// The bridge stretches the text to insert to the length asked before it inserts: to the largest
// integer, four gigabytes of whatever the memory held. The guard gives it no more than the text.
void TestAccessibleBusGuard::insertedTextIsNeverStretched()
{
    QFETCH(int, length);
    QFETCH(int, available);
    QFETCH(int, inserted);
    QCOMPARE(BusGuardChecks::insertedLength(length, available), inserted);
}

void TestAccessibleBusGuard::sliderValuesStayInTheirRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<std::optional<double>>("given");
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << std::nan("") << std::optional<double>();
    QTest::newRow("infinity") << infinity << std::optional<double>();
    QTest::newRow("minus infinity") << -infinity << std::optional<double>();
    QTest::newRow("the largest double")
        << std::numeric_limits<double>::max() << std::optional<double>();
    QTest::newRow("below the least integer") << double(least) - 1 << std::optional<double>();
    QTest::newRow("the range's ends") << 100.0 << std::optional<double>(100);
    QTest::newRow("within the range") << 42.5 << std::optional<double>(42.5);
}

// A scroll bar's value reaches Qt as an integer, converted without bounds; only a value within
// the slider's range passes, and it always is one.
void TestAccessibleBusGuard::sliderValuesStayInTheirRange()
{
    QFETCH(double, value);
    QFETCH(std::optional<double>, given);
    QCOMPARE(BusGuardChecks::valueWithin(value, 0, 100), given);
}

QTEST_GUILESS_MAIN(TestAccessibleBusGuard)
#include "tst_accessiblebusguard.moc"
