#pragma once

#include "platform/ui/text/ParagraphStyle.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <vector>

namespace platform::ui {

// Attributes of a stretch of text; an unset one leaves the text's own.
struct TextAttributes {
    std::optional<QFont> font = std::nullopt;
    std::optional<QColor> foregroundColor = std::nullopt;
    std::optional<bool> strikethrough = std::nullopt;

    bool operator==(const TextAttributes&) const = default;
};

// Attributes laid over the characters from start, length of them.
struct AttributeRun {
    qsizetype start = 0;
    qsizetype length = 0;
    TextAttributes attributes;

    bool operator==(const AttributeRun&) const = default;
};

// A text with one set of attributes over its whole length, as the
// interface's labels and captions carry them, and runs of attributes over
// parts of it (a bold name in a row, a struck-through line). An attribute
// left unset takes the text system's default when the text is laid out:
// the system font at the default size, no kerning, black, the default
// paragraph style.
class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(QString string);

    // The string with a kerning over its whole length.
    static AttributedString withKerning(const QString& string, double kerning);
    // The all-caps label: the string upper-cased, kerned by kAllCapsKerning,
    // in the colour.
    static AttributedString allCapsLabel(const QString& string, const QColor& color);
    // The string with a paragraph style of that line height multiple (a
    // multiple of the font's line height, not a spacing), alignment and
    // line break mode.
    static AttributedString withLineSpacing(const QString& string, double lineHeightMultiple, TextAlignment alignment,
                                            LineBreakMode lineBreakMode = LineBreakMode::TruncatingTail);

    static constexpr double kAllCapsKerning = 2.0;

    const QString& string() const { return _string; }
    bool isEmpty() const { return _string.isEmpty(); }

    const std::optional<QFont>& font() const { return _font; }
    void setFont(const QFont& font) { _font = font; }

    // Points added after every character, the last one included.
    double kerning() const { return _kerning; }
    void setKerning(double kerning) { _kerning = kerning; }

    const std::optional<QColor>& foregroundColor() const { return _foregroundColor; }
    void setForegroundColor(const QColor& color) { _foregroundColor = color; }

    const std::optional<ParagraphStyle>& paragraphStyle() const { return _paragraphStyle; }
    void setParagraphStyle(const ParagraphStyle& style) { _paragraphStyle = style; }

    // Runs apply in the order they were added, a later one over an earlier
    // one, each over the whole-text attributes; a run is cut to the text.
    const std::vector<AttributeRun>& attributeRuns() const { return _runs; }
    void addAttributes(qsizetype start, qsizetype length, const TextAttributes& attributes);

    bool operator==(const AttributedString&) const = default;

private:
    QString _string;
    std::optional<QFont> _font;
    double _kerning = 0;
    std::optional<QColor> _foregroundColor;
    std::optional<ParagraphStyle> _paragraphStyle;
    std::vector<AttributeRun> _runs;
};

} // namespace platform::ui
