#pragma once

namespace platform::ui {

enum class TextAlignment {
    Natural, // the leading edge of the text's writing direction
    Left,
    Right,
    Center,
    Justified, // every line but a paragraph's last spans the width
};

enum class LineBreakMode {
    WordWrapping, // at word boundaries; a word longer than the width breaks between characters
    CharWrapping, // between any two characters
    // The modes below keep each paragraph on one line, cut at the width.
    Clipping,
    TruncatingHead,
    TruncatingTail,
    TruncatingMiddle,
};

// How the lines of a paragraph break, align and stand apart. A zero line
// height multiple or limit leaves the font's own line height alone; the
// multiple applies first, the limits after it. The paragraph spacing stands
// between one paragraph and the next, so none follows the last.
struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    double lineHeightMultiple = 0;
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;
    double paragraphSpacing = 0;

    bool operator==(const ParagraphStyle&) const = default;
};

} // namespace platform::ui
