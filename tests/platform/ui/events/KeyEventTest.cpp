/*
 * Builds Qt key events and checks how they are translated into key codes, modifier flags and
 * characters. Each row of a table gives what Qt reports and the four results expected from it, and
 * one loop runs them all. A second test pins a few codes and flags to their numbers, because other
 * code compares against those.
 */
#include "platform/ui/events/KeyEvent.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace {

using namespace platform::ui;

// Arrow keys carry both flags even when no modifier is held, so every arrow row includes them.
constexpr ModifierFlags kArrow = ModifierFlag::NumericPad | ModifierFlag::Function;

// The first group of fields is the input as Qt delivers it, the rest is the expected translation.
// The two character fields agree in every row, since Shift still counts in the second: Shift-a
// gives "A" in both.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text; // what Qt reports the key typed
    KeyCode keyCode;
    ModifierFlags flags;
    QString characters;
    QString charactersIgnoringModifiers;
};

TEST(KeyEventTest, TranslatesKeysIntoTheOriginalCodesFlagsAndCharacters)
{
    // Qt reports no text for arrows, so the translation has to supply a character itself: 0xf700
    // up, 0xf701 down, 0xf702 left and 0xf703 right.
    const QString leftArrow(QChar(0xf702));
    // Modifiers change their names on the way: Qt's Control becomes Command, Alt becomes Option
    // and Meta becomes Control. Qt's text cannot simply be passed on either. Ctrl-F arrives as
    // "\x06" but must yield "f", or "F" with Shift; Backspace turns "\b" into "\x7f", and keypad
    // Enter turns "\r" into "\x03". Qt's separate back-tab key shares the code of Tab and differs
    // by its Shift flag, and "?" maps to the slash key it is typed on. Keys without a code become
    // Unknown but keep their text.
    const KeyCase cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, "\r", KeyCode::Return, {}, "\r", "\r"},
        {"Shift-Return", Qt::Key_Return, Qt::ShiftModifier, "\r", KeyCode::Return, ModifierFlag::Shift, "\r", "\r"},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", KeyCode::KeypadEnter, ModifierFlag::NumericPad,
         "\x03", "\x03"},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", KeyCode::Escape, {}, "\x1b", "\x1b"},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", KeyCode::Tab, {}, "\t", "\t"},
        {"Shift-Tab arrives as back-tab", Qt::Key_Backtab, Qt::ShiftModifier, "\x19", KeyCode::Tab, ModifierFlag::Shift,
         "\x19", "\x19"},
        {"Backspace is the original Delete",
         Qt::Key_Backspace,
         Qt::NoModifier,
         "\b",
         KeyCode::Delete,
         {},
         "\x7f",
         "\x7f"},
        {"left arrow", Qt::Key_Left, Qt::NoModifier, "", KeyCode::LeftArrow, kArrow, leftArrow, leftArrow},
        {"Ctrl-Left is Command with the arrow's flags", Qt::Key_Left, Qt::ControlModifier, "", KeyCode::LeftArrow,
         ModifierFlag::Command | kArrow, leftArrow, leftArrow},
        {"Ctrl-Right", Qt::Key_Right, Qt::ControlModifier, "", KeyCode::RightArrow, ModifierFlag::Command | kArrow,
         QString(QChar(0xf703)), QString(QChar(0xf703))},
        {"up arrow", Qt::Key_Up, Qt::NoModifier, "", KeyCode::UpArrow, kArrow, QString(QChar(0xf700)),
         QString(QChar(0xf700))},
        {"down arrow", Qt::Key_Down, Qt::NoModifier, "", KeyCode::DownArrow, kArrow, QString(QChar(0xf701)),
         QString(QChar(0xf701))},
        {"Ctrl-F types f, not a control character", Qt::Key_F, Qt::ControlModifier, "\x06", KeyCode::F,
         ModifierFlag::Command, "f", "f"},
        {"Ctrl-Shift-F", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, "\x06", KeyCode::F,
         ModifierFlag::Command | ModifierFlag::Shift, "F", "F"},
        {"Ctrl-N", Qt::Key_N, Qt::ControlModifier, "\x0e", KeyCode::N, ModifierFlag::Command, "n", "n"},
        {"Ctrl-comma", Qt::Key_Comma, Qt::ControlModifier, ",", KeyCode::Comma, ModifierFlag::Command, ",", ","},
        {"Ctrl-back-quote", Qt::Key_QuoteLeft, Qt::ControlModifier, "`", KeyCode::Grave, ModifierFlag::Command, "`",
         "`"},
        {"a", Qt::Key_A, Qt::NoModifier, "a", KeyCode::A, {}, "a", "a"},
        {"Shift-a", Qt::Key_A, Qt::ShiftModifier, "A", KeyCode::A, ModifierFlag::Shift, "A", "A"},
        {"Shift-slash is the slash key", Qt::Key_Question, Qt::ShiftModifier, "?", KeyCode::Slash, ModifierFlag::Shift,
         "?", "?"},
        {"Alt is Option", Qt::Key_F, Qt::AltModifier, "f", KeyCode::F, ModifierFlag::Option, "f", "f"},
        {"Super is Control", Qt::Key_A, Qt::MetaModifier, "a", KeyCode::A, ModifierFlag::Control, "a", "a"},
        // X11 reports a modifier key's press with the state before it.
        {"Shift alone types nothing", Qt::Key_Shift, Qt::NoModifier, "", KeyCode::Shift, ModifierFlag::Shift, "", ""},
        {"Ctrl alone is the Command key", Qt::Key_Control, Qt::NoModifier, "", KeyCode::Command, ModifierFlag::Command,
         "", ""},
        {"a letter beyond the original layout",
         Qt::Key_Adiaeresis,
         Qt::NoModifier,
         "\xc3\xa4",
         KeyCode::Unknown,
         {},
         "\xc3\xa4",
         "\xc3\xa4"},
        {"a key beyond the original keyboard", Qt::Key_F13, Qt::NoModifier, "", KeyCode::Unknown, {}, "", ""},
    };
    for (const KeyCase& c : cases) {
        // Puts the row's name into any failure message below, as the comparisons alone would not
        // tell which key failed.
        SCOPED_TRACE(c.name);
        // The event is made directly and never sent, so no window or keyboard focus is involved.
        const QKeyEvent qtEvent(QEvent::KeyPress, c.key, c.modifiers, c.text);
        const KeyEvent event = KeyEvent::fromQKeyEvent(qtEvent);
        EXPECT_EQ(event.keyCode(), c.keyCode);
        EXPECT_EQ(event.modifierFlags(), c.flags);
        EXPECT_EQ(event.characters(), c.characters);
        EXPECT_EQ(event.charactersIgnoringModifiers(), c.charactersIgnoringModifiers);
    }
}

// The table above compares enumerators with each other and would still pass if their values
// changed; this test would not.
TEST(KeyEventTest, CodesAndFlagsAreTheOriginalNumbers)
{
    // Screens compare against the numbers the original events carry.
    EXPECT_EQ(static_cast<int>(KeyCode::LeftArrow), 123);
    EXPECT_EQ(static_cast<int>(KeyCode::Return), 36);
    EXPECT_EQ(static_cast<int>(KeyCode::Escape), 53);
    // Three flags joined give three bits: 0xb is binary 1011. An overlap between the flags would
    // change the sum.
    EXPECT_EQ((ModifierFlag::Command | kArrow).toInt(), 0xb00000);
    EXPECT_EQ(ModifierFlags(ModifierFlag::Shift).toInt(), 0x20000);
}

} // namespace
