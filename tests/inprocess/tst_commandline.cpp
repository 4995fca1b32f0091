#include "ostrevan.h"
#include "ostrevanapplication.h"
#include "utf8locale.h"

#include <QFile>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

// The program's application as the program makes it, given the toolkit's own options on its
// command line (see CMakeLists.txt) and a scale factor in its environment.
class TestCommandLine : public QObject {
    Q_OBJECT

public:
    explicit TestCommandLine(const QStringList &commandLine) : commandLine(commandLine) { }

private slots:
    void toolkitOptionsAreIgnored();
    void environmentStillReachesTheToolkit();

private:
    const QStringList commandLine;
};

void TestCommandLine::toolkitOptionsAreIgnored()
{
    // The options are really there, and the style sheet they name can be read.
    const qsizetype sheet = commandLine.indexOf(u"-stylesheet"_s) + 1;
    QVERIFY(sheet > 0 && sheet < commandLine.size());
    QVERIFY(QFile(commandLine.at(sheet)).open(QIODevice::ReadOnly));
    QVERIFY(commandLine.contains(u"-reverse"_s));
    QVERIFY(commandLine.contains(u"-qwindowtitle"_s));

    QCOMPARE(QCoreApplication::arguments(), QStringList { commandLine.constFirst() });
    Ostrevan window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowHandle()->title(), u"www.example.com Ostrevan"_s);
    QCOMPARE(qApp->styleSheet(), QString());
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QCOMPARE(window.layoutDirection(), Qt::LeftToRight);
}

void TestCommandLine::environmentStillReachesTheToolkit()
{
    QVERIFY(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));
    QCOMPARE(QGuiApplication::platformName(), qEnvironmentVariable("QT_QPA_PLATFORM"));
    Ostrevan window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
}

int main(int argc, char *argv[])
{
    QStringList commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine << QString::fromLocal8Bit(argv[i]);
    useUtf8WhereNoLocaleIsSet();
    OstrevanApplication application(argc, argv);
    TestCommandLine test(commandLine);
    return QTest::qExec(&test, QStringList { commandLine.constFirst() });
}

#include "tst_commandline.moc"
