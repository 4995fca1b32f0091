#include "utf8locale.h"

#include <QTest>

#include <clocale>
#include <cstdlib>

#include <langinfo.h>

using namespace Qt::StringLiterals;

namespace {

// The variables that choose a process's locale, and the character type among them.
const QList<QByteArray> localeVariables { "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG" };

using Environment = QMap<QByteArray, QByteArray>;

Environment localeEnvironment()
{
    Environment environment;
    for (const QByteArray &variable : localeVariables) {
        if (qEnvironmentVariableIsSet(variable.constData()))
            environment.insert(variable, qgetenv(variable.constData()));
    }
    return environment;
}

void setLocaleEnvironment(const Environment &environment)
{
    for (const QByteArray &variable : localeVariables) {
        if (environment.contains(variable))
            qputenv(variable.constData(), environment.value(variable));
        else
            qunsetenv(variable.constData());
    }
}

// The character type's encoding once the environment is applied, as the toolkit applies it.
QByteArray codesetOfEnvironment()
{
    const QByteArray before = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "");
    const QByteArray codeset = nl_langinfo(CODESET);
    std::setlocale(LC_ALL, before.constData());
    return codeset;
}

} // namespace

class TestUtf8Locale : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void characterTypeBecomesUtf8WhereNoLocaleIsSet_data();
    void characterTypeBecomesUtf8WhereNoLocaleIsSet();
    void processLocaleStaysAsItWas();

private:
    Environment callersEnvironment;
};

void TestUtf8Locale::init()
{
    callersEnvironment = localeEnvironment();
}

void TestUtf8Locale::cleanup()
{
    setLocaleEnvironment(callersEnvironment);
}

void TestUtf8Locale::characterTypeBecomesUtf8WhereNoLocaleIsSet_data()
{
    QTest::addColumn<Environment>("given");
    QTest::addColumn<Environment>("expected");

    const QByteArray utf8 = "C.UTF-8";
    QTest::newRow("nothing set") << Environment {} << Environment { { "LC_CTYPE", utf8 } };
    QTest::newRow("an empty LANG, as in a service")
        << Environment { { "LANG", "" } } << Environment { { "LANG", "" }, { "LC_CTYPE", utf8 } };
    QTest::newRow("LANG is C") << Environment { { "LANG", "C" } }
                               << Environment { { "LANG", "C" }, { "LC_CTYPE", utf8 } };
    QTest::newRow("LANG is POSIX") << Environment { { "LANG", "POSIX" } }
                                   << Environment { { "LANG", "POSIX" }, { "LC_CTYPE", utf8 } };
    QTest::newRow("LC_ALL is C, which outranks LC_CTYPE") << Environment { { "LC_ALL", "C" },
        { "LC_CTYPE", utf8 } } << Environment { { "LC_ALL", utf8 }, { "LC_CTYPE", utf8 } };
    QTest::newRow("LC_CTYPE is C under a UTF-8 LANG") << Environment { { "LANG", utf8 },
        { "LC_CTYPE", "C" } } << Environment { { "LANG", utf8 }, { "LC_CTYPE", utf8 } };
    QTest::newRow("only the messages are set, which leaves the characters C")
        << Environment { { "LC_MESSAGES", utf8 } }
        << Environment { { "LC_MESSAGES", utf8 }, { "LC_CTYPE", utf8 } };

    // A locale that the user set is kept, UTF-8 or not, known to the system or not.
    QTest::newRow("LANG is C.UTF-8")
        << Environment { { "LANG", utf8 } } << Environment { { "LANG", utf8 } };
    QTest::newRow("LANG is C.utf8, the other spelling")
        << Environment { { "LANG", "C.utf8" } } << Environment { { "LANG", "C.utf8" } };
    QTest::newRow("LC_ALL is C.UTF-8 over a LANG of C") << Environment { { "LC_ALL", utf8 },
        { "LANG", "C" } } << Environment { { "LC_ALL", utf8 }, { "LANG", "C" } };
    QTest::newRow("LC_CTYPE is C.UTF-8 over a LANG of C") << Environment { { "LC_CTYPE", utf8 },
        { "LANG", "C" } } << Environment { { "LC_CTYPE", utf8 }, { "LANG", "C" } };
    QTest::newRow("LANG names a locale that this system lacks")
        << Environment { { "LANG", "xx_XX.ISO-8859-5" } }
        << Environment { { "LANG", "xx_XX.ISO-8859-5" } };
}

void TestUtf8Locale::characterTypeBecomesUtf8WhereNoLocaleIsSet()
{
    QFETCH(Environment, given);
    QFETCH(Environment, expected);

    setLocaleEnvironment(given);
    const bool namedNoLocale = codesetOfEnvironment() != "UTF-8" && given != expected;
    useUtf8WhereNoLocaleIsSet();
    QCOMPARE(localeEnvironment(), expected);
    if (namedNoLocale)
        QCOMPARE(codesetOfEnvironment(), "UTF-8");
}

void TestUtf8Locale::processLocaleStaysAsItWas()
{
    setLocaleEnvironment({ { "LANG", "C.UTF-8" } });
    std::setlocale(LC_ALL, "C");
    useUtf8WhereNoLocaleIsSet();
    QCOMPARE(std::setlocale(LC_ALL, nullptr), "C");
    setLocaleEnvironment({});
    std::setlocale(LC_ALL, "C.UTF-8");
    useUtf8WhereNoLocaleIsSet();
    QCOMPARE(std::setlocale(LC_ALL, nullptr), "C.UTF-8");
}

QTEST_APPLESS_MAIN(TestUtf8Locale)

#include "tst_utf8locale.moc"
