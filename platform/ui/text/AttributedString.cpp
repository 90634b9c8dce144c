/*
 * Builds strings with whole-text attributes and adds runs over parts of them. The factories start
 * from a plain string and set attributes on it, allCapsLabel() by way of withKerning(). Runs are
 * trimmed to the text before they are stored.
 */
#include "platform/ui/text/AttributedString.h"

#include <algorithm>

namespace platform::ui {

AttributedString::AttributedString(QString string)
    : _string(std::move(string))
{
}

AttributedString AttributedString::withKerning(const QString& string, double kerning)
{
    AttributedString attributed(string);
    attributed.setKerning(kerning);
    return attributed;
}

AttributedString AttributedString::allCapsLabel(const QString& string, const QColor& color)
{
    AttributedString attributed = withKerning(string.toUpper(), kAllCapsKerning);
    attributed.setForegroundColor(color);
    return attributed;
}

AttributedString AttributedString::withLineSpacing(const QString& string, double lineHeightMultiple,
                                                   TextAlignment alignment, LineBreakMode lineBreakMode)
{
    AttributedString attributed(string);
    ParagraphStyle style;
    style.alignment = alignment;
    style.lineBreakMode = lineBreakMode;
    style.lineHeightMultiple = lineHeightMultiple;
    attributed.setParagraphStyle(style);
    return attributed;
}

void AttributedString::addAttributes(qsizetype start, qsizetype length, const TextAttributes& attributes)
{
    const qsizetype begin = std::clamp<qsizetype>(start, 0, _string.size());
    // The end never falls before begin, so a negative length or a start past the text stores
    // nothing. In 5 characters, start 3 with length 10 stores 3 and 2.
    const qsizetype end = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), begin, _string.size());
    if (end > begin) {
        _runs.push_back(AttributeRun{begin, end - begin, attributes});
    }
}

} // namespace platform::ui
