#include "runner.h"

#include <QJsonDocument>

#include <stdexcept>

void startChild(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw std::runtime_error(
            "cannot start " + program.toStdString() + ": " + process.errorString().toStdString());
}

std::optional<QJsonObject> nextJsonLine(QProcess &process, QDeadlineTimer deadline)
{
    while (!process.canReadLine()) {
        if (process.state() == QProcess::NotRunning || deadline.hasExpired())
            return std::nullopt;
        process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    const QJsonDocument line = QJsonDocument::fromJson(process.readLine());
    if (!line.isObject())
        throw std::runtime_error(process.program().toStdString() + " wrote a line that is no JSON");
    return line.object();
}

void finishChild(QProcess &process, bool endIt)
{
    if (endIt && process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }
    process.waitForFinished();
    if (!endIt && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0))
        throw std::runtime_error(process.program().toStdString() + " failed:\n"
            + process.readAllStandardError().toStdString());
}
