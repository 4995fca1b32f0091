#include "ostrevan.h"

#include "accessibility.h"
#include "announcer.h"
#include "bell.h"
#include "colouremojiinput.h"
#include "commandbutton.h"
#include "contextmenukey.h"
#include "facestyle.h"
#include "fixedcontent.h"
#include "fixedpopups.h"
#include "inputbox.h"
#include "ostrevanicon.h"
#include "outputbox.h"
#include "speedlist.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace FC = FixedContent;

namespace {

QPalette withColour(QPalette palette, QPalette::ColorRole role, const FC::Rgb &rgb)
{
    palette.setColor(role, FC::toColor(rgb));
    return palette;
}

} // namespace

Ostrevan::Ostrevan(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint),
      fixedStyle(new FaceStyle)
{
    // First, before any box exists, so that assistive technology meets every box through the
    // program's own interfaces, and the bus through the guard.
    Accessibility::install(this);
    setObjectName(FC::windowObjectName.toString());
    setWindowTitle(FC::windowCaption.toString());
    setWindowIcon(ostrevanIcon());
    setFixedSize(
        FC::clientWidthTwips / FC::twipsPerPixel, FC::clientHeightTwips / FC::twipsPerPixel);

    QFont font(FC::fontFamily.toString(), FC::fontPointSize, QFont::Normal, false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setStyleHint(QFont::Serif);
    setFont(font);

    setAutoFillBackground(true);

    createControls();
    pinPalettes();
    applyTabOrder();
    nameForAssistiveTechnology();

    // The window draws with a style of its own, so that no desktop theme repaints the label
    // and button faces in colours of its own.
    fixedStyle->setParent(this);
    setStyle(fixedStyle);
    for (QWidget *child : findChildren<QWidget *>())
        child->setStyle(fixedStyle);
    // And so do the menus that the boxes and the scroll bar open, in the controls' colours.
    (new FixedPopups(FC::lightPalette(), fixedStyle, this))->watch(this);

    // The boxes got their first texts above, before any handler listens.
    connectHandlers();
    Form_Load();
}

std::array<QWidget *, 2> Ostrevan::text2() const
{
    return { inputBox, outputBox };
}

void Ostrevan::createControls()
{
    createLabels();
    createLineBoxes();
    createButtons();
    createSpeedList();
    createTextAreas();
    // Each box also overlaps its button by a pixel; lying above it, the box covers that column
    // instead of sharing it, and a new excerpt leaves the button alone.
    for (QWidget *box : text2())
        box->raise();

    timer1 = new QTimer(this);
    timer1->setObjectName(FC::timerObjectName.toString());
    timer1->setTimerType(Qt::PreciseTimer);
    timer1->setInterval(FC::timerInitialIntervalMs);

    announcer = new Announcer(this);
    bell = new Bell(this);
}

void Ostrevan::createLabels()
{
    for (std::size_t i = 0; i < label1.size(); ++i) {
        const FC::LabelContent &content = FC::labels[i];
        auto *label = new QLabel(content.caption.toString(), this);
        label->setObjectName(content.objectName.toString());
        label->setGeometry(FC::toPixels(content.geometry));
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label1[i] = label;
    }
}

void Ostrevan::createLineBoxes()
{
    const FC::LineBoxContent &input = FC::lineBoxes[FC::inputIndex];
    inputBox = new InputBox(FC::inputMaxCharacters, input.initialText.toString(), this);
    inputBox->setAlignment(Qt::AlignCenter);
    inputBox->setReadOnly(input.readOnly);
    ContextMenuKey::install(inputBox);
    new ColourEmojiInput(inputBox);
    // Always read-only and centred, as the form has it.
    static_assert(FC::lineBoxes[FC::outputIndex].readOnly);
    outputBox = new OutputBox(this);
    outputBox->setText(FC::lineBoxes[FC::outputIndex].initialText.toString());
    const std::array<QWidget *, 2> boxes = text2();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const FC::LineBoxContent &content = FC::lineBoxes[i];
        QWidget *box = boxes[i];
        box->setObjectName(content.objectName.toString());
        box->setGeometry(FC::toPixels(content.geometry));
        box->setFocusPolicy(Qt::StrongFocus);
        // The box paints its whole rectangle itself, the corners around its frame in the
        // window's colour, so that a new excerpt repaints neither the window nor the label that
        // the box overlaps by a pixel.
        box->setBackgroundRole(QPalette::Window);
        box->setAutoFillBackground(true);
    }
}

void Ostrevan::createButtons()
{
    for (std::size_t i = 0; i < command1.size(); ++i) {
        const FC::ButtonContent &content = FC::buttons[i];
        auto *button = new CommandButton(content.caption.toString(), this);
        button->setObjectName(content.objectName.toString());
        button->setGeometry(FC::toPixels(content.geometry));
        button->setAutoDefault(false);
        command1[i] = button;
    }
    command1[FC::startIndex]->setDefault(true);
}

void Ostrevan::createSpeedList()
{
    list1 = new SpeedList(this);
    list1->setObjectName(FC::listObjectName.toString());
    list1->setGeometry(FC::toPixels(FC::listGeometry));
    for (const QStringView speed : FC::speedItems) {
        auto *item = new QListWidgetItem(speed.toString(), list1);
        item->setData(Qt::UserRole, FC::speedItemValue);
        item->setData(Qt::AccessibleTextRole, FC::speedItemSpoken.toString().arg(speed));
    }
    list1->setCurrentRow(-1);
}

void Ostrevan::createTextAreas()
{
    for (std::size_t i = 0; i < text1.size(); ++i) {
        const FC::TextAreaContent &content = FC::textAreas[i];
        auto *area = new QPlainTextEdit(this);
        area->setObjectName(content.objectName.toString());
        area->setGeometry(FC::toPixels(content.geometry));
        area->setReadOnly(true);
        area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        area->setFocusPolicy(Qt::StrongFocus);
        area->setTabChangesFocus(true);
        area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVisible(content.visible);
        text1[i] = area;
    }
    text1[FC::assignmentIndex]->setPlainText(FC::assignmentText());
}

// The window's colours are its own, not the desktop theme's: each widget gets every colour
// explicitly, so that neither the application's palette, nor a palette for one kind of widget,
// nor a later change of theme reaches it.
void Ostrevan::pinPalettes()
{
    const QPalette light = FC::lightPalette();
    setPalette(light);
    for (QWidget *child : findChildren<QWidget *>())
        child->setPalette(light);
    for (QLabel *label : label1)
        label->setPalette(withColour(light, QPalette::Window, FC::labelBackground));
    for (std::size_t i = 0; i < command1.size(); ++i)
        command1[i]->setPalette(withColour(light, QPalette::Button, FC::buttons[i].face));
}

void Ostrevan::applyTabOrder()
{
    std::multimap<int, QWidget *> byTabIndex;
    for (std::size_t i = 0; i < text1.size(); ++i)
        byTabIndex.emplace(FC::textAreas[i].tabIndex, text1[i]);
    const std::array<QWidget *, 2> boxes = text2();
    for (std::size_t i = 0; i < boxes.size(); ++i)
        byTabIndex.emplace(FC::lineBoxes[i].tabIndex, boxes[i]);
    for (std::size_t i = 0; i < command1.size(); ++i)
        byTabIndex.emplace(FC::buttons[i].tabIndex, command1[i]);
    byTabIndex.emplace(FC::listTabIndex, list1);

    QWidget *previous = nullptr;
    for (const auto &[tabIndex, widget] : byTabIndex) {
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
    byTabIndex.begin()->second->setFocus(Qt::OtherFocusReason);
}

void Ostrevan::nameForAssistiveTechnology()
{
    const auto nameByLabel = [this](int labelIndex, QWidget *box) {
        label1[labelIndex]->setBuddy(box);
        box->setAccessibleName(label1[labelIndex]->text());
    };
    nameByLabel(FC::inputLabelIndex, inputBox);
    nameByLabel(FC::outputLabelIndex, outputBox);
    nameByLabel(FC::listLabelIndex, list1);

    inputBox->setAccessibleDescription(FC::inputDescription.toString().arg(FC::inputMaxCharacters));
    followMessage();
    for (std::size_t i = 0; i < command1.size(); ++i) {
        command1[i]->setAccessibleName(command1[i]->text());
        command1[i]->setAccessibleDescription(FC::buttonDescriptions[i].toString());
    }
    list1->setAccessibleDescription(FC::listDescription.toString());
    // What the buttons and the input change is the animation in the output box.
    for (QPushButton *button : command1)
        Accessibility::declareControl(button, outputBox);
    Accessibility::declareControl(inputBox, outputBox);
    text1[FC::assignmentIndex]->setAccessibleName(FC::assignmentName.toString());
}

// The output box shows a part of the message: it is described by the whole message and reads in
// the whole message's direction.
void Ostrevan::followMessage()
{
    const QString message = inputBox->text();
    outputBox->setAccessibleDescription(
        message.isEmpty() ? QString() : FC::outputDescription.toString().arg(message));
    outputBox->setMessageDirection(message.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

void Ostrevan::connectHandlers()
{
    connect(list1, &QListWidget::currentRowChanged, this, &Ostrevan::List1_Click);
    for (int index = 0; index < static_cast<int>(command1.size()); ++index)
        connect(
            command1[index], &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
    connect(inputBox, &QLineEdit::textChanged, this, [this] { Text2_Change(FC::inputIndex); });
    connect(outputBox, &OutputBox::textChanged, this, [this] { Text2_Change(FC::outputIndex); });
    connect(inputBox, &QLineEdit::textChanged, this, &Ostrevan::followMessage);
    // Start is the window's default action: Return and Enter in the input press it.
    connect(inputBox, &QLineEdit::returnPressed, command1[FC::startIndex], &QPushButton::click);
    connect(timer1, &QTimer::timeout, this, &Ostrevan::Timer1_Timer);
    connect(inputBox, &InputBox::refused, this, &Ostrevan::refuseInput);
    // What an undo, a redo or a paste put in is heard as it came, where no screen reader says it.
    connect(inputBox, &InputBox::insertedUnspoken, announcer, &Announcer::announce);
}

void Ostrevan::Form_Load()
{
    list1->setCurrentRow(0);
    ApplySpeed();
}

void Ostrevan::List1_Click()
{
    ApplySpeed();
}

void Ostrevan::ApplySpeed()
{
    const QListWidgetItem *selected = list1->item(list1->currentRow());
    if (!selected)
        return;
    bool isNumber = false;
    const double milliseconds = selected->text().toDouble(&isNumber);
    if (!isNumber)
        return;
    const long rounded = std::lround(
        std::clamp(milliseconds, 0.0, static_cast<double>(std::numeric_limits<qint16>::max())));
    timer1->setInterval(static_cast<int>(rounded));
}

void Ostrevan::Command1_Click(int index)
{
    switch (index) {
    case FC::startIndex:
        excerpts.ResetExcerpt(inputBox->text());
        if (!timer1->isActive())
            timer1->start();
        announcer->announce(inputBox->text().isEmpty() ? FC::startedEmptyNews.toString()
                                                       : FC::startedNews.toString());
        break;
    case FC::stopIndex:
        // The timer stops first, so that no tick writes into the emptied output box.
        timer1->stop();
        // Stop empties the box whatever an input method is composing there: the composition
        // goes first, so that nothing commits it into the box after it was emptied.
        inputBox->discardComposition();
        // Emptied as an edit, not by assignment, so that the box can undo it and bring the
        // message back; the change is raised all the same before the edit returns.
        inputBox->empty();
        outputBox->setText(QString());
        announcer->announce(FC::stoppedNews.toString());
        break;
    default:
        break;
    }
}

// A full input refuses a character as desktop programs do, with the bell, and tells a listener why.
void Ostrevan::refuseInput()
{
    bell->ring();
    announcer->announce(FC::inputFullNews.toString().arg(FC::inputMaxCharacters));
}

void Ostrevan::Text2_Change(int index)
{
    // Every tick writes the output box; only the input is measured.
    if (index == FC::inputIndex)
        excerpts.ResetExcerpt(inputBox->text());
}

void Ostrevan::Timer1_Timer()
{
    if (!timer1->isActive())
        return;
    const QString message = inputBox->text();
    const QString excerpt = excerpts.AdvanceExcerpt(message);
    outputBox->showExcerpt(excerpt, message, excerpts.excerptStart());
}
