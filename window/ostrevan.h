#pragma once

#include "excerptanimator.h"

#include <QWidget>

#include <array>

class Announcer;
class Bell;
class InputBox;
class QLabel;
class QListWidget;
class OutputBox;
class QPlainTextEdit;
class QPushButton;
class QStyle;
class QTimer;

// The program's one window: the input and output boxes, Start and Stop, the speed list, the
// assignment, and the timer that drives the animator.
class Ostrevan : public QWidget {
    Q_OBJECT

public:
    explicit Ostrevan(QWidget *parent = nullptr);

    const ExcerptAnimator &animator() const { return excerpts; }

    // The window's event handlers. Assigning a box's text or the list's current row inside one
    // raises that control's own handler at once, nested in the first.
    void Form_Load();
    void List1_Click();
    void Command1_Click(int index);
    void Text2_Change(int index);
    void Timer1_Timer();

private:
    // The controls, each kind from its rows of the fixed content, and the timer.
    void createControls();
    void createLabels();
    void createLineBoxes();
    void createButtons();
    void createSpeedList();
    void createTextAreas();
    void pinPalettes();
    void connectHandlers();
    void applyTabOrder();
    void nameForAssistiveTechnology();
    void followMessage();
    void ApplySpeed();
    void refuseInput();

    QStyle *fixedStyle;
    std::array<QLabel *, 4> label1 {};
    // The input and output boxes, in the form's order, for what they share.
    std::array<QWidget *, 2> text2() const;
    InputBox *inputBox = nullptr;
    OutputBox *outputBox = nullptr;
    std::array<QPushButton *, 2> command1 {};
    QListWidget *list1 = nullptr;
    std::array<QPlainTextEdit *, 2> text1 {};
    QTimer *timer1 = nullptr;
    Announcer *announcer = nullptr;
    Bell *bell = nullptr;
    ExcerptAnimator excerpts;
};
