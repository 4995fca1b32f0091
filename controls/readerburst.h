#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

// The calls of a reader (assistive technology) on a control, taken as bursts: a screen reader
// asks for what it presents in several calls one after the other (the selection's offsets, then
// the text between them; a line, then where its characters are) and means them of one moment.
// A burst goes on while each call comes within `gap` of the one before.
class ReaderBurst : public QObject {
    Q_OBJECT

public:
    // Longer than the pauses between one screen reader's calls on what it presents, even on a
    // busy machine, and shorter than the fastest tick less the calls a screen reader makes on
    // each, so that it does not hold every tick.
    static constexpr std::chrono::milliseconds gap { 30 };
    // However long a reader goes on calling, a change held back reaches it after this. Longer
    // than a busy screen reader takes to present a line (Orca 43's flat review, on a loaded
    // machine, more than 60 ms), and no more than a few ticks.
    static constexpr std::chrono::milliseconds bound { 250 };

    explicit ReaderBurst(QObject *parent);

    // A reader's call has come.
    void called();
    // Whether a burst is going on: the last call came less than `gap` ago.
    bool ongoing() const;

    // Waits for the burst to pause, `bound` at the latest, and then emits paused() once.
    void awaitPause();
    bool awaiting() const { return timer.isActive(); }
    void cancel() { timer.stop(); }

signals:
    void paused();

private:
    void check();

    QElapsedTimer lastCall;
    QElapsedTimer waited;
    QTimer timer;
};
