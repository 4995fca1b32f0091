#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QStringView>

#include <array>

// Everything about the window that is settled when it is created: geometry in twips, texts,
// colours and settings. The window builds itself from this table and nothing else.
namespace FixedContent {

// 15 twips make one pixel at 96 dots per inch; Qt's logical pixels are those pixels.
inline constexpr int twipsPerPixel = 15;

struct Twips {
    int left;
    int top;
    int width;
    int height;
};

struct Rgb {
    int red;
    int green;
    int blue;
};

QRect toPixels(const Twips &twips);
QColor toColor(const Rgb &rgb);

inline constexpr QStringView windowObjectName = u"Ostrevan";
inline constexpr QStringView windowCaption = u"www.example.com Ostrevan";
inline constexpr int clientWidthTwips = 6915;
inline constexpr int clientHeightTwips = 5115;
inline constexpr Rgb windowBackground { 192, 192, 255 };

// The title bar that the window draws itself where the compositor leaves it to the program (a
// Wayland desktop without decorations of its own): icon, caption and close, and a thin border
// around the whole, so that the window's edge shows on any background.
inline constexpr int titleBarHeight = 30;
inline constexpr int frameBorderWidth = 1;
inline constexpr int titleBarIconSize = 22;
inline constexpr int titleBarCaptionPixelSize = 14;
inline constexpr int titleBarButtonSize = 24;
inline constexpr int titleBarSpacing = 4;
inline constexpr Rgb titleBarBackground { 239, 239, 239 };
inline constexpr Rgb titleBarText { 0, 0, 0 };
inline constexpr Rgb titleBarInactiveText { 118, 118, 118 };
inline constexpr Rgb closeButtonHover { 218, 218, 218 };
inline constexpr Rgb closeButtonPressed { 190, 190, 190 };
inline constexpr Rgb frameBorder { 118, 118, 118 };
inline constexpr QStringView closeButtonName = u"Затвори";
// The title bar's colours, in the roles that the bar paints with.
QPalette titleBarPalette();

// Every colour is pinned, for every role the toolkit has, so that nothing of the desktop's palette
// shows through: the window's background, and for the rest the light palette of Qt's Fusion style
// whatever the desktop's theme (Qt derives Fusion's own palette from the theme, dark on a dark
// desktop). The one change is the selection: white on Fusion's (48, 140, 198) reads at 3.7 to 1,
// on this darker blue at 4.6.
struct PaletteEntry {
    QPalette::ColorRole role;
    Rgb normal; // active and inactive alike
    Rgb disabled;
    int alpha = 255;
};
inline constexpr Rgb selectionBackground { 42, 123, 175 };
inline constexpr Rgb disabledSelectionBackground { 145, 145, 145 };
inline constexpr PaletteEntry paletteColours[] = {
    { QPalette::WindowText, { 0, 0, 0 }, { 190, 190, 190 } },
    { QPalette::Button, { 239, 239, 239 }, { 239, 239, 239 } },
    { QPalette::Light, { 255, 255, 255 }, { 255, 255, 255 } },
    { QPalette::Midlight, { 202, 202, 202 }, { 202, 202, 202 } },
    { QPalette::Dark, { 159, 159, 159 }, { 190, 190, 190 } },
    { QPalette::Mid, { 184, 184, 184 }, { 184, 184, 184 } },
    { QPalette::Text, { 0, 0, 0 }, { 190, 190, 190 } },
    { QPalette::BrightText, { 255, 255, 255 }, { 255, 255, 255 } },
    { QPalette::ButtonText, { 0, 0, 0 }, { 190, 190, 190 } },
    { QPalette::Base, { 255, 255, 255 }, { 239, 239, 239 } },
    { QPalette::Window, windowBackground, windowBackground },
    { QPalette::Shadow, { 118, 118, 118 }, { 177, 177, 177 } },
    { QPalette::Highlight, selectionBackground, disabledSelectionBackground },
    { QPalette::HighlightedText, { 255, 255, 255 }, { 255, 255, 255 } },
    { QPalette::Link, { 0, 0, 255 }, { 0, 0, 255 } },
    { QPalette::LinkVisited, { 255, 0, 255 }, { 255, 0, 255 } },
    { QPalette::AlternateBase, { 247, 247, 247 }, { 247, 247, 247 } },
    { QPalette::ToolTipBase, { 255, 255, 220 }, { 255, 255, 220 } },
    { QPalette::ToolTipText, { 0, 0, 0 }, { 0, 0, 0 } },
    { QPalette::PlaceholderText, { 0, 0, 0 }, { 0, 0, 0 }, 128 },
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // Fusion's accent is its selection colour.
    { QPalette::Accent, selectionBackground, disabledSelectionBackground },
#endif
};
// The palette of every control that has no colour of its own.
QPalette lightPalette();

inline constexpr QStringView fontFamily = u"Times New Roman";
inline constexpr int fontPointSize = 12;

// The pictures are embedded, so the program needs no installed file for them. The 32 x 32 one
// is the icon itself; the others are the same picture rendered for the title bar and for
// high-density screens (150 % and 200 %).
inline constexpr QStringView iconResource = u":/assets/ostrevan.png";
inline constexpr std::array<QStringView, 3> iconSizeResources { u":/assets/ostrevan-16.png",
    u":/assets/ostrevan-48.png", u":/assets/ostrevan-64.png" };

struct LabelContent {
    QStringView objectName;
    Twips geometry;
    int tabIndex; // kept from the form; labels take no focus
    QStringView caption;
};
inline constexpr Rgb labelBackground { 255, 192, 128 };
inline constexpr std::array<LabelContent, 4> labels { {
    { u"Label1(0)", { 960, 0, 4575, 375 }, 2, u"Ostrevan" },
    { u"Label1(1)", { 120, 480, 855, 375 }, 8, u"Вход:" },
    { u"Label1(2)", { 120, 1200, 855, 375 }, 9, u"Изход:" },
    { u"Label1(3)", { 2640, 1800, 1335, 375 }, 10, u"Скорост" },
} };

struct LineBoxContent {
    QStringView objectName;
    Twips geometry;
    int tabIndex;
    QStringView initialText;
    bool readOnly;
};
inline constexpr int inputIndex = 0;
inline constexpr int outputIndex = 1;
inline constexpr std::array<LineBoxContent, 2> lineBoxes { {
    { u"Text2(0)", { 960, 480, 4575, 405 }, 3, u"0123456789", false },
    { u"Text2(1)", { 960, 1200, 4575, 405 }, 5, u"", true },
} };
// Counted in characters as a reader sees them.
inline constexpr int inputMaxCharacters = 35;

struct ButtonContent {
    QStringView objectName;
    Twips geometry;
    int tabIndex;
    QStringView caption;
    Rgb face;
};
inline constexpr int startIndex = 0;
inline constexpr int stopIndex = 1;
inline constexpr std::array<ButtonContent, 2> buttons { {
    { u"Command1(0)", { 5520, 480, 1335, 375 }, 4, u"Започни", { 128, 255, 128 } },
    { u"Command1(1)", { 5520, 1200, 1335, 375 }, 6, u"Спри", { 255, 0, 0 } },
} };

inline constexpr QStringView listObjectName = u"List1";
inline constexpr Twips listGeometry { 2640, 2160, 1335, 915 };
inline constexpr int listTabIndex = 7;
// The tick period in milliseconds. Each item also carries the integer 0, which nothing reads.
inline constexpr std::array<QStringView, 9> speedItems { u"100", u"200", u"300", u"400", u"500",
    u"600", u"700", u"800", u"900" };
inline constexpr int speedItemValue = 0;
// What a screen reader says of each item, %1 being its text: the list shows the number alone.
inline constexpr QStringView speedItemSpoken = u"%1 милисекунди";

struct TextAreaContent {
    QStringView objectName;
    Twips geometry;
    int tabIndex;
    bool visible;
};
inline constexpr int assignmentIndex = 0;
// Text1(1) holds nothing and would cover the lower part of the assignment, so it stays hidden.
inline constexpr std::array<TextAreaContent, 2> textAreas { {
    { u"Text1(0)", { 120, 3240, 6735, 1815 }, 0, true },
    { u"Text1(1)", { 360, 3840, 6735, 1815 }, 1, false },
} };

// The assignment that the program answers. Every line ends with CR LF, the last one too, and
// trailing spaces belong to the text.
inline constexpr std::array<QStringView, 14> assignmentLines {
    u"За по-голяма ефективност на рекламните послания се налага ",
    u"съдържанието им, т.е. текстът да е динамичен. Един от ",
    u"използваните похвата е центриран текст, който започва от ",
    u"1-2 символа в средата и постепенно се разширява с 1 символ ",
    u"към началото и края си.",
    u"Да се състави проект, реализиращ междупредметни връзки ",
    u"на ИТ (Информационни технологии) и Информатика.",
    u"Тема на проекта: Ostrevan.",
    u"Проектът да съдържа текстови полета за въвеждане на ",
    u"началният текст и извеждане на Ostrevan ",
    u"със същото съдържание. Чрез листово поле да се определя ",
    u"скоростта за промяна на текста.",
    u"Промяна съдържанието на текста, да предизвиква адекватна ",
    u"промяна на динамично променящия се текст.",
};
inline constexpr QStringView lineEnd = u"\r\n";
QString assignmentText();

inline constexpr QStringView timerObjectName = u"Timer1";
inline constexpr int timerInitialIntervalMs = 1200;

// What assistive technology tells a listener. Each box is named by the label beside it, which is
// also the label's buddy; the buttons are named by their captions.
inline constexpr int inputLabelIndex = 1;
inline constexpr int outputLabelIndex = 2;
inline constexpr int listLabelIndex = 3;
// %1 is the input's limit in characters.
inline constexpr QStringView inputDescription
    = u"Текстът на рекламното послание, до %1 знака. Докато анимацията върви, всяка промяна я "
      u"започва отначало. Enter натиска „Започни“.";
// The output changes at every tick; its description holds the whole message, so that a listener
// gets it without following the ticks. %1 is the message.
inline constexpr QStringView outputDescription = u"Цялото послание: %1";
// Start is the window's default button: Return and Enter in the input press it.
inline constexpr std::array<QStringView, 2> buttonDescriptions {
    u"Започва анимацията на текста от входа. Бутон по подразбиране: Enter във входа го натиска.",
    u"Спира анимацията и изчиства входа и изхода.",
};
inline constexpr QStringView listDescription
    = u"Времето между две стъпки на анимацията, в милисекунди.";
inline constexpr QStringView assignmentName = u"Задание";
// The news that a screen reader hears once per press of Start and Stop, and when the input
// refuses a character because it is full (%1 is the limit).
inline constexpr QStringView startedNews = u"Анимацията започна.";
// Start with an empty input runs the ticks, which show nothing until a character is typed.
inline constexpr QStringView startedEmptyNews
    = u"Анимацията започна, но входът е празен: изходът остава празен до първия знак.";
inline constexpr QStringView stoppedNews = u"Анимацията спря; входът и изходът са празни.";
inline constexpr QStringView inputFullNews = u"Входът е пълен: до %1 знака.";

} // namespace FixedContent
