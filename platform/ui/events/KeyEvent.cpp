/*
 * Turns a Qt key event into a key code, modifier flags and two strings. fromQKeyEvent translates
 * the held modifiers, then looks the key up in a constant table whose row can add flags, supply a
 * fixed character or mark the key as typing nothing. Those last two cases return at once; other
 * keys, listed or not, get their strings from the event's text and from the Qt key value.
 */
#include "platform/ui/events/KeyEvent.h"

#include <QKeyEvent>

#include <algorithm>
#include <array>

namespace platform::ui {

namespace {

// Arrows carry both flags, while Home, End, the page keys and forward delete carry Function alone,
// and keypad Enter NumericPad alone.
constexpr std::uint32_t kArrowFlags =
    static_cast<std::uint32_t>(ModifierFlag::NumericPad) | static_cast<std::uint32_t>(ModifierFlag::Function);
constexpr std::uint32_t kFunctionFlags = static_cast<std::uint32_t>(ModifierFlag::Function);
constexpr std::uint32_t kKeypadFlags = static_cast<std::uint32_t>(ModifierFlag::NumericPad);
// Qt's keys below this value are the Unicode characters they type.
constexpr int kFirstSpecialQtKey = 0x01000000;

// One row ties a Qt key to a key code. Several rows may share a code, as Key_1 and Key_Exclam both
// give One, because Qt reports the shifted symbol as a key of its own.
struct KeyMapping {
    int qtKey;
    KeyCode keyCode;
    std::uint32_t flags = 0; // the flags the original platform sets for the key itself
    char16_t character = 0;  // the original platform's character for a key that types none
    // Needed beside character, because a character of 0 only means that the text is worked out
    // from the event, as it is for letters.
    bool typesNothing = false;
};

// Shifted symbols are listed by the key that carries them on a US layout,
// which is where the original key codes point.
constexpr KeyMapping kKeys[] = {
    {Qt::Key_A, KeyCode::A},
    {Qt::Key_B, KeyCode::B},
    {Qt::Key_C, KeyCode::C},
    {Qt::Key_D, KeyCode::D},
    {Qt::Key_E, KeyCode::E},
    {Qt::Key_F, KeyCode::F},
    {Qt::Key_G, KeyCode::G},
    {Qt::Key_H, KeyCode::H},
    {Qt::Key_I, KeyCode::I},
    {Qt::Key_J, KeyCode::J},
    {Qt::Key_K, KeyCode::K},
    {Qt::Key_L, KeyCode::L},
    {Qt::Key_M, KeyCode::M},
    {Qt::Key_N, KeyCode::N},
    {Qt::Key_O, KeyCode::O},
    {Qt::Key_P, KeyCode::P},
    {Qt::Key_Q, KeyCode::Q},
    {Qt::Key_R, KeyCode::R},
    {Qt::Key_S, KeyCode::S},
    {Qt::Key_T, KeyCode::T},
    {Qt::Key_U, KeyCode::U},
    {Qt::Key_V, KeyCode::V},
    {Qt::Key_W, KeyCode::W},
    {Qt::Key_X, KeyCode::X},
    {Qt::Key_Y, KeyCode::Y},
    {Qt::Key_Z, KeyCode::Z},
    {Qt::Key_0, KeyCode::Zero},
    {Qt::Key_1, KeyCode::One},
    {Qt::Key_2, KeyCode::Two},
    {Qt::Key_3, KeyCode::Three},
    {Qt::Key_4, KeyCode::Four},
    {Qt::Key_5, KeyCode::Five},
    {Qt::Key_6, KeyCode::Six},
    {Qt::Key_7, KeyCode::Seven},
    {Qt::Key_8, KeyCode::Eight},
    {Qt::Key_9, KeyCode::Nine},
    {Qt::Key_ParenRight, KeyCode::Zero},
    {Qt::Key_Exclam, KeyCode::One},
    {Qt::Key_At, KeyCode::Two},
    {Qt::Key_NumberSign, KeyCode::Three},
    {Qt::Key_Dollar, KeyCode::Four},
    {Qt::Key_Percent, KeyCode::Five},
    {Qt::Key_AsciiCircum, KeyCode::Six},
    {Qt::Key_Ampersand, KeyCode::Seven},
    {Qt::Key_Asterisk, KeyCode::Eight},
    {Qt::Key_ParenLeft, KeyCode::Nine},
    {Qt::Key_QuoteLeft, KeyCode::Grave},
    {Qt::Key_AsciiTilde, KeyCode::Grave},
    {Qt::Key_Minus, KeyCode::Minus},
    {Qt::Key_Underscore, KeyCode::Minus},
    {Qt::Key_Equal, KeyCode::Equal},
    {Qt::Key_Plus, KeyCode::Equal},
    {Qt::Key_BracketLeft, KeyCode::LeftBracket},
    {Qt::Key_BraceLeft, KeyCode::LeftBracket},
    {Qt::Key_BracketRight, KeyCode::RightBracket},
    {Qt::Key_BraceRight, KeyCode::RightBracket},
    {Qt::Key_Backslash, KeyCode::Backslash},
    {Qt::Key_Bar, KeyCode::Backslash},
    {Qt::Key_Semicolon, KeyCode::Semicolon},
    {Qt::Key_Colon, KeyCode::Semicolon},
    {Qt::Key_Apostrophe, KeyCode::Quote},
    {Qt::Key_QuoteDbl, KeyCode::Quote},
    {Qt::Key_Comma, KeyCode::Comma},
    {Qt::Key_Less, KeyCode::Comma},
    {Qt::Key_Period, KeyCode::Period},
    {Qt::Key_Greater, KeyCode::Period},
    {Qt::Key_Slash, KeyCode::Slash},
    {Qt::Key_Question, KeyCode::Slash},
    {Qt::Key_Space, KeyCode::Space},
    {Qt::Key_Return, KeyCode::Return, 0, u'\r'},
    {Qt::Key_Enter, KeyCode::KeypadEnter, kKeypadFlags, u'\x03'},
    {Qt::Key_Tab, KeyCode::Tab, 0, u'\t'},
    {Qt::Key_Backtab, KeyCode::Tab, 0, u'\x19'},
    {Qt::Key_Escape, KeyCode::Escape, 0, u'\x1b'},
    {Qt::Key_Backspace, KeyCode::Delete, 0, u'\x7f'},
    {Qt::Key_Delete, KeyCode::ForwardDelete, kFunctionFlags, u'\xf728'},
    {Qt::Key_Home, KeyCode::Home, kFunctionFlags, u'\xf729'},
    {Qt::Key_End, KeyCode::End, kFunctionFlags, u'\xf72b'},
    {Qt::Key_PageUp, KeyCode::PageUp, kFunctionFlags, u'\xf72c'},
    {Qt::Key_PageDown, KeyCode::PageDown, kFunctionFlags, u'\xf72d'},
    {Qt::Key_Up, KeyCode::UpArrow, kArrowFlags, u'\xf700'},
    {Qt::Key_Down, KeyCode::DownArrow, kArrowFlags, u'\xf701'},
    {Qt::Key_Left, KeyCode::LeftArrow, kArrowFlags, u'\xf702'},
    {Qt::Key_Right, KeyCode::RightArrow, kArrowFlags, u'\xf703'},
    {Qt::Key_Shift, KeyCode::Shift, 0, 0, true},
    {Qt::Key_Control, KeyCode::Command, 0, 0, true},
    {Qt::Key_Meta, KeyCode::Control, 0, 0, true},
    {Qt::Key_Alt, KeyCode::Option, 0, 0, true},
    {Qt::Key_CapsLock, KeyCode::CapsLock, 0, 0, true},
};

struct ModifierMapping {
    Qt::KeyboardModifier qt;
    ModifierFlag flag;
};

// Qt's Control stands for Command and its Meta for Control, and the rows for those keys in kKeys
// make the same swap; change both together, or a key and its flag disagree. Caps Lock has no
// entry, as Qt has no modifier for it.
constexpr std::array kModifiers = {
    ModifierMapping{Qt::ShiftModifier, ModifierFlag::Shift},
    ModifierMapping{Qt::ControlModifier, ModifierFlag::Command},
    ModifierMapping{Qt::MetaModifier, ModifierFlag::Control},
    ModifierMapping{Qt::AltModifier, ModifierFlag::Option},
    ModifierMapping{Qt::KeypadModifier, ModifierFlag::NumericPad},
};

// Searches the table from the top and returns a pointer into it, or null for a key it does not
// list, such as F1.
const KeyMapping* mappingFor(int qtKey)
{
    const auto found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                    [qtKey](const KeyMapping& mapping) { return mapping.qtKey == qtKey; });
    return found == std::end(kKeys) ? nullptr : found;
}

bool isPrintable(const QString& text)
{
    // A single control character is enough to reject the whole text.
    return !text.isEmpty() && std::none_of(text.begin(), text.end(), [](QChar character) {
        return character.category() == QChar::Other_Control;
    });
}

// The character a key stands for with no modifier but Shift.
QString keyCharacter(int qtKey, bool shifted)
{
    if (qtKey <= 0 || qtKey >= kFirstSpecialQtKey) {
        return QString();
    }
    const char32_t code = static_cast<char32_t>(qtKey);
    const QString character = QString::fromUcs4(&code, 1);
    // Qt gives Key_A as 0x41 with or without Shift, so the case is set here: "a" or "A". Symbols
    // such as "!" have no case and stay as they are.
    return shifted ? character.toUpper() : character.toLower();
}

} // namespace

KeyEvent::KeyEvent(KeyCode keyCode, ModifierFlags modifierFlags, QString characters,
                   QString charactersIgnoringModifiers)
    : _keyCode(keyCode)
    , _modifierFlags(modifierFlags)
    , _characters(std::move(characters))
    , _charactersIgnoringModifiers(std::move(charactersIgnoringModifiers))
{
}

KeyEvent KeyEvent::fromQKeyEvent(const QKeyEvent& event)
{
    ModifierFlags flags;
    for (const ModifierMapping& modifier : kModifiers) {
        if (event.modifiers().testFlag(modifier.qt)) {
            flags |= modifier.flag;
        }
    }
    const KeyMapping* mapping = mappingFor(event.key());
    if (mapping != nullptr) {
        // Added to the held modifiers, not put in their place: Shift with Up gives Shift,
        // NumericPad and Function.
        flags |= ModifierFlags::fromInt(static_cast<int>(mapping->flags));
        if (mapping->typesNothing) {
            return KeyEvent(mapping->keyCode, flags, QString(), QString());
        }
        // The fixed character wins over the event's text and fills both strings, so Backspace
        // reads as 0x7f whatever text Qt reports.
        if (mapping->character != 0) {
            const QString special(QChar(mapping->character));
            return KeyEvent(mapping->keyCode, flags, special, special);
        }
    }
    // A key without a row can still type: "ä" gets Unknown as its code but keeps its text.
    const KeyCode keyCode = mapping != nullptr ? mapping->keyCode : KeyCode::Unknown;
    // Shift is the one modifier that counts here: if Alt makes the A key type "å", the event
    // carries "å" as typed and "a" as the key's own character.
    const QString ignoringModifiers = keyCharacter(event.key(), flags.testFlag(ModifierFlag::Shift));
    // With Ctrl held the key types a control character, where the original
    // platform reports the key's own character for Command.
    const QString typed = isPrintable(event.text()) ? event.text() : ignoringModifiers;
    // When the Qt key is no character, the typed text serves for both strings; if that is empty
    // too, both stay empty.
    return KeyEvent(keyCode, flags, typed, ignoringModifiers.isEmpty() ? typed : ignoringModifiers);
}

} // namespace platform::ui
