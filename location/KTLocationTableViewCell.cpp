/*
 * Shows a place in two lines, a title and a grey subtitle, beside a map marker icon. A suggestion
 * or a map item is first reduced to the same pair, _title and _subtitle, and _showTexts() then
 * fits both to the width the labels have. The full texts stay in those fields, so each layout pass
 * can shorten them again from the start when the row's width changes.
 */
#include "location/KTLocationTableViewCell.h"

#include "location/KTLocationRowStyle.h"
#include "toolkit/KTColor.h"
#include "toolkit/KTFont.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTTextField.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {

using platform::ui::Attribute;

const auto kIconName = QStringLiteral("mapMarker");
const auto kSubtitleColor = QStringLiteral("#686868");
const auto kAddressSeparator = QStringLiteral(", ");
// The icon's top below the title's top.
constexpr double kIconBelowTitleTop = 4;
// The title's first offset, before the base row's rule for rows with a subtitle takes over.
constexpr double kTitleOffset = -8;
// The subtitle overlaps the title's box by this much.
constexpr double kSubtitleOverlap = 3;

// The text as rich text, the runs with a font of their own in that font's face and weight.
QString richText(const platform::ui::AttributedString& text, const QString& shown)
{
    // One font slot for each character shown; where runs overlap, the later run wins.
    std::vector<std::optional<QFont>> fonts(static_cast<std::size_t>(shown.size()));
    for (const platform::ui::AttributeRun& run : text.attributeRuns()) {
        if (!run.attributes.font) {
            continue;
        }
        // Runs are measured on the full title, but the shown text may be shorter. A run over
        // characters 5 to 10 stops at 7 when only 8 are shown, and an ellipsis takes the font of
        // the position it stands in.
        const qsizetype end = std::min(run.start + run.length, shown.size());
        for (qsizetype index = std::max<qsizetype>(0, run.start); index < end; ++index) {
            fonts[static_cast<std::size_t>(index)] = run.attributes.font;
        }
    }
    QString html;
    qsizetype index = 0;
    while (index < shown.size()) {
        const std::optional<QFont>& font = fonts[static_cast<std::size_t>(index)];
        qsizetype end = index;
        // Groups neighbours with equal fonts into one span: "Main Street" with its first four
        // characters in demi-bold gives "Main" and " Street".
        while (end < shown.size() && fonts[static_cast<std::size_t>(end)] == font) {
            ++end;
        }
        // Escaped piece by piece after the split, because escaping first would lengthen the text
        // and shift the font positions.
        const QString part = shown.mid(index, end - index).toHtmlEscaped();
        if (font) {
            html += QStringLiteral("<span style=\"font-family:'%1'; font-weight:%2\">%3</span>")
                        .arg(font->family())
                        .arg(static_cast<int>(font->weight()))
                        .arg(part);
        } else {
            html += part;
        }
        index = end;
    }
    return html;
}

} // namespace

const QString KTLocationTableViewCell::kIdentifier = QStringLiteral("ktLocationCellId");

// The setter called last decides what the row shows, since this one and onSetMapItem() fill the
// same title and subtitle.
void KTLocationTableViewCell::onSetLocalSearchCompletion(const platform::location::LocalSearchCompletion& completion)
{
    _localSearchCompletion = completion;
    _configureForSearchCompletion();
}

void KTLocationTableViewCell::onSetMapItem(const platform::location::MapItem& mapItem)
{
    _mapItem = mapItem;
    _configureForMapItem();
}

bool KTLocationTableViewCell::showsHoverState() const
{
    return true;
}

void KTLocationTableViewCell::updateViewForMouseState()
{
    // The base goes first so that its colours can be overridden: the subtitle loses its background
    // in both states and returns to grey when the pointer leaves, while the hovered text colour is
    // left to the base.
    KTParticipantTableViewCell::updateViewForMouseState();
    if (cellSubtitle()) {
        cellSubtitle()->setBackgroundColor(QColor());
        if (!mouseEntered()) {
            KTColor::setTextColor(*cellSubtitle(), KTColor::colorFromHexString(kSubtitleColor));
        }
    }
    if (thumbnailView()) {
        KTLocationRowStyle::showIcon(*this, kIconName);
    }
}

void KTLocationTableViewCell::addConstraints()
{
    // Runs first because the steps below change the constants of existing constraints.
    KTParticipantTableViewCell::addConstraints();
    setIdentifier(kIdentifier);
    onSetShowSubtitle(true);
    KTLocationRowStyle::apply(*this, kIconName);

    KTTextField& title = *cellTitle();
    // A face's style name would win over the weight of the demi-bold runs; the weight alone picks the face.
    QFont titleFont = title.font();
    titleFont.setStyleName(QString());
    title.setFont(titleFont);
    // The title is always set as escaped HTML, so the format is fixed instead of being guessed
    // from the content; a plain name with an ampersand would otherwise show its escape.
    title.setTextFormat(Qt::RichText);
    title.setWordWrap(false);
    title.setContentCompressionResistancePriority(250, Qt::Horizontal);
    KTImageView& icon = *thumbnailView();
    // The centre constraint is switched off before the top is pinned, as both would fix the icon's
    // vertical position.
    icon.centerYConstraint()->setActive(false);
    icon.setTopConstraint(icon.pin(Attribute::Top, title, kIconBelowTitleTop));
    title.centerYConstraint()->setConstant(kTitleOffset);

    KTTextField& subtitle = *cellSubtitle();
    // The subtitle is set unescaped, so it must not be read as markup.
    subtitle.setTextFormat(Qt::PlainText);
    subtitle.setWordWrap(false);
    subtitle.setContentCompressionResistancePriority(250, Qt::Horizontal);
    subtitle.setBackgroundColor(QColor());
    KTColor::setTextColor(subtitle, KTColor::colorFromHexString(kSubtitleColor));
    subtitle.topConstraint()->setConstant(-kSubtitleOverlap);
}

void KTLocationTableViewCell::layoutSubviews()
{
    KTParticipantTableViewCell::layoutSubviews();
    // The labels have their new widths only after the base's layout, so the texts are shortened
    // again here.
    _showTexts();
}

void KTLocationTableViewCell::_configureForSearchCompletion()
{
    const platform::location::LocalSearchCompletion& completion = *_localSearchCompletion;
    _title = platform::ui::AttributedString(completion.title);
    // The regular font goes on first, so that the demi-bold runs added below lie over it.
    _title.setFont(KTFont::appFontOfSize(KTLocationRowStyle::titleFontSize));
    const QFont demiBold = KTFont::appFontOfSize(KTLocationRowStyle::titleFontSize, KTFontWeightDemiBold);
    const qsizetype length = completion.title.size();
    for (const platform::location::TextRange& range : completion.titleHighlightRanges) {
        // A range that reaches past the title is cut to it; one that starts past its end marks nothing.
        const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
        // Using start as the lower bound keeps the end from falling before it. In a title of 10
        // characters, a range at 8 of length 5 ends at 10 and marks two characters.
        const qsizetype end =
            std::clamp<qsizetype>(static_cast<qsizetype>(range.location) + range.length, start, length);
        if (end > start) {
            _title.addAttributes(start, end - start, {demiBold});
        }
    }
    _subtitle = completion.subtitle;
    _showTexts();
}

void KTLocationTableViewCell::_configureForMapItem()
{
    const platform::location::MapItem& item = *_mapItem;
    // A place without a name gets an empty title, and one without address lines an empty subtitle.
    _title = platform::ui::AttributedString(item.name.value_or(QString()));
    _title.setFont(KTFont::appFontOfSize(KTLocationRowStyle::titleFontSize));
    _subtitle = item.placemark.formattedAddressLines.join(kAddressSeparator);
    _showTexts();
}

void KTLocationTableViewCell::_showTexts()
{
    KTTextField& title = *cellTitle();
    KTTextField& subtitle = *cellSubtitle();
    const double titleWidth = title.frame().width();
    const double subtitleWidth = subtitle.frame().width();
    // A label not yet laid out has no width, and shortening to zero would lose the text; the full
    // text is used until layoutSubviews() calls again.
    const QString shownTitle = titleWidth > 0
                                   ? QFontMetricsF(title.font()).elidedText(_title.string(), Qt::ElideRight, titleWidth)
                                   : _title.string();
    const QString shownSubtitle =
        subtitleWidth > 0 ? QFontMetricsF(subtitle.font()).elidedText(_subtitle, Qt::ElideRight, subtitleWidth)
                          : _subtitle;
    const QString html = richText(_title, shownTitle);
    // Compared first so that a layout pass that changes nothing does not write to the labels
    // again.
    if (title.text() != html) {
        title.setText(html);
    }
    if (subtitle.text() != shownSubtitle) {
        subtitle.setText(shownSubtitle);
    }
}
