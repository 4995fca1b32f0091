#include "ostrevan.h"
#include "processcounters.h"
#include "utf8locale.h"
#include "windowdriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

qint64 residentBytes()
{
    return readProcessCounters(QCoreApplication::applicationPid()).residentKiB * 1024;
}

} // namespace

// One million ticks through the real window while it animates a text of the longest kind,
// each painted as the event loop would paint it; the resident memory must grow by less than
// 1 MiB over them.
class TestSoak : public QObject {
    Q_OBJECT

public:
    // Before the application object, as the program does.
    static void initMain() { useUtf8WhereNoLocaleIsSet(); }

private slots:
    void millionTicksKeepTheResidentMemory();
};

void TestSoak::millionTicksKeepTheResidentMemory()
{
    constexpr int warmUpTicks = 20'000;
    constexpr int ticks = 1'000'000;
    constexpr qint64 allowedGrowth = 1 << 20;

    Ostrevan window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const WindowControls ui(window);
    QVERIFY2(ui.complete(), qPrintable(ui.missing()));

    ui.input->setText(
        u"Скорост ое\u0301 \U0001F44D\U0001F3FD\U0001F1E7\U0001F1EC שלום 0123456789 abc"_s);
    QTest::mouseClick(ui.start, Qt::LeftButton);
    QVERIFY(ui.timer->isActive());

    // Glyph caches, the backing store and the allocator's pools fill up first.
    for (int tick = 0; tick < warmUpTicks; ++tick) {
        window.Timer1_Timer();
        QCoreApplication::sendPostedEvents();
    }
    const qint64 before = residentBytes();
    QVERIFY(before > 0);

    QElapsedTimer clock;
    clock.start();
    for (int tick = 0; tick < ticks; ++tick) {
        window.Timer1_Timer();
        QCoreApplication::sendPostedEvents();
    }
    const qint64 elapsed = clock.elapsed();
    const qint64 after = residentBytes();
    QVERIFY(!ui.output->text().isEmpty());

    qInfo("%d ticks in %lld ms; resident memory before %lld KiB, after %lld KiB, growth %lld KiB",
        ticks, elapsed, before / 1024, after / 1024, (after - before) / 1024);
    QVERIFY2(after - before < allowedGrowth, "the resident memory grew by 1 MiB or more");
}

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
