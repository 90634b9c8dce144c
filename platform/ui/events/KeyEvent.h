#pragma once

#include <QFlags>
#include <QString>

#include <cstdint>

class QKeyEvent;

namespace platform::ui {

// The original platform's virtual key codes: positions on the keyboard,
// named after the key's letter on an ANSI layout.
enum class KeyCode : std::uint16_t {
    A = 0,
    S = 1,
    D = 2,
    F = 3,
    H = 4,
    G = 5,
    Z = 6,
    X = 7,
    C = 8,
    V = 9,
    B = 11,
    Q = 12,
    W = 13,
    E = 14,
    R = 15,
    Y = 16,
    T = 17,
    One = 18,
    Two = 19,
    Three = 20,
    Four = 21,
    Six = 22,
    Five = 23,
    Equal = 24,
    Nine = 25,
    Seven = 26,
    Minus = 27,
    Eight = 28,
    Zero = 29,
    RightBracket = 30,
    O = 31,
    U = 32,
    LeftBracket = 33,
    I = 34,
    P = 35,
    Return = 36,
    L = 37,
    J = 38,
    Quote = 39,
    K = 40,
    Semicolon = 41,
    Backslash = 42,
    Comma = 43,
    Slash = 44,
    N = 45,
    M = 46,
    Period = 47,
    Tab = 48,
    Space = 49,
    Grave = 50,
    Delete = 51,
    Escape = 53,
    Command = 55,
    Shift = 56,
    CapsLock = 57,
    Option = 58,
    Control = 59,
    KeypadEnter = 76,
    Home = 115,
    PageUp = 116,
    ForwardDelete = 117,
    End = 119,
    PageDown = 121,
    LeftArrow = 123,
    RightArrow = 124,
    DownArrow = 125,
    UpArrow = 126,
    Unknown = 0xffff, // a key the original keyboard does not have
};

// The original platform's device-independent modifier flags, bit for bit.
enum class ModifierFlag : std::uint32_t {
    Shift = 1u << 17,
    Control = 1u << 18,
    Option = 1u << 19,
    Command = 1u << 20,
    NumericPad = 1u << 21, // keypad keys, and the arrows
    Function = 1u << 23,   // arrows and the navigation keys
};
Q_DECLARE_FLAGS(ModifierFlags, ModifierFlag)

// A key press in the original platform's terms. Ctrl stands for Command
// (the key that holds the shortcuts here), the Super key for Control, Alt
// for Option. Characters are what the key types, Command or not: Ctrl+F
// gives "f", not the control character; special keys give the original
// platform's characters for them (Return "\r", Escape "\x1b", the arrows
// U+F700 to U+F703).
class KeyEvent {
public:
    KeyEvent(KeyCode keyCode, ModifierFlags modifierFlags, QString characters, QString charactersIgnoringModifiers);

    static KeyEvent fromQKeyEvent(const QKeyEvent& event);

    KeyCode keyCode() const { return _keyCode; }
    ModifierFlags modifierFlags() const { return _modifierFlags; }
    const QString& characters() const { return _characters; }
    // The characters without any modifier but Shift: Alt+F gives "f".
    const QString& charactersIgnoringModifiers() const { return _charactersIgnoringModifiers; }

private:
    KeyCode _keyCode;
    ModifierFlags _modifierFlags;
    QString _characters;
    QString _charactersIgnoringModifiers;
};

} // namespace platform::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(platform::ui::ModifierFlags)
