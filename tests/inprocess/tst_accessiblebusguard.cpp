#include "accessiblebusguard.h"
#include "utf8locale.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr int most = std::numeric_limits<int>::max();
constexpr int least = std::numeric_limits<int>::min();

// What Qt's bridge does with a range of a text of count offsets: -1 as the end is the text's
// end; a range that ends where it starts, or before, is refused; otherwise it joins the
// rectangles of every offset from start to end, both included, of which only those of the text
// (0 to count) have one. Returns the offsets whose rectangles it joins, and whether it refused.
struct Asked {
    bool refused = false;
    std::optional<std::pair<int, int>> ofTheText;
    qint64 questions = 0;
};

Asked askedByTheBridge(int start, int end, int count)
{
    if (end == -1)
        end = count;
    Asked asked;
    if (end <= start) {
        asked.refused = true;
        return asked;
    }
    asked.questions = qint64(end) - start + 1;
    const int from = std::max(start, 0);
    const int to = std::min(end, count);
    if (from <= to)
        asked.ofTheText = std::pair { from, to };
    return asked;
}

} // namespace

class TestAccessibleBusGuard : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void extentsAreAskedOfTheTextAlone_data();
    void extentsAreAskedOfTheTextAlone();
    void insertedTextIsNeverStretched_data();
    void insertedTextIsNeverStretched();
    void sliderValuesStayInTheirRange_data();
    void sliderValuesStayInTheirRange();
};

void TestAccessibleBusGuard::extentsAreAskedOfTheTextAlone_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("count");
    QTest::newRow("the whole of the integers") << least << most << 10;
    QTest::newRow("from the start to the largest integer") << 0 << most << 10;
    QTest::newRow("from the least integer to the first character") << least << 0 << 10;
    QTest::newRow("from the end to the largest integer") << 10 << most << 10;
    QTest::newRow("both ends before the text") << least << -2 << 10;
    QTest::newRow("both ends past the text") << 11 << most << 10;
    QTest::newRow("to the end, given as -1") << 3 << -1 << 10;
    QTest::newRow("from before the text to the end, given as -1") << least << -1 << 10;
    QTest::newRow("from -1 to the first character") << -1 << 0 << 10;
    QTest::newRow("within the text") << 2 << 7 << 10;
    QTest::newRow("the whole text") << 0 << 10 << 10;
    QTest::newRow("ending where it starts") << 4 << 4 << 10;
    QTest::newRow("backwards") << most << least << 10;
    QTest::newRow("an empty text, to the largest integer") << 0 << most << 0;
    QTest::newRow("an empty text, to its end given as -1") << least << -1 << 0;
}

// The bridge, handed the guard's range, joins the same rectangles as for the range asked, and
// refuses what it refused, while asking for at most count + 3 rectangles: from 0 to the largest
// integer it would ask two thousand million of them, one by one, in the program's only thread.
void TestAccessibleBusGuard::extentsAreAskedOfTheTextAlone()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, count);
    const auto [guardedStart, guardedEnd] = AccessibleBusGuard::extentsRange(start, end, count);
    const Asked asked = askedByTheBridge(start, end, count);
    const Asked guarded = askedByTheBridge(guardedStart, guardedEnd, count);
    QCOMPARE(guarded.refused, asked.refused);
    QCOMPARE(guarded.ofTheText, asked.ofTheText);
    QVERIFY2(guarded.questions <= count + 3, QByteArray::number(guarded.questions));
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
    QCOMPARE(AccessibleBusGuard::insertedLength(length, available), inserted);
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
        << std::numeric_limits<double>::max() << std::optional<double>(100);
    QTest::newRow("below the least integer") << double(least) - 1 << std::optional<double>(0);
    QTest::newRow("within the range") << 42.5 << std::optional<double>(42.5);
}

// A scroll bar's value reaches Qt as an integer, converted without bounds; within the slider's
// range, it always is one.
void TestAccessibleBusGuard::sliderValuesStayInTheirRange()
{
    QFETCH(double, value);
    QFETCH(std::optional<double>, given);
    QCOMPARE(AccessibleBusGuard::valueWithin(value, 0, 100), given);
}

QTEST_GUILESS_MAIN(TestAccessibleBusGuard)
#include "tst_accessiblebusguard.moc"
