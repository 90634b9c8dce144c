/*
 * Parses card text into contacts in stages, each relying on the one before. Physical lines are
 * first joined into logical ones, then each is split into a name, parameters and a still escaped
 * value. read() walks these lines with at most one card open: a begin marker opens it, properties
 * fill it and an end marker moves it to the result. Escapes are resolved last, after splitting at
 * separators, because an escaped separator is part of the text. Photos take a path of their own,
 * through decoding and a trial read as an image.
 */
#include "platform/contacts/VCardReader.h"

#include <QBuffer>
#include <QImageReader>

#include <optional>

namespace platform::contacts {

namespace {

constexpr QLatin1StringView kBegin("BEGIN");
constexpr QLatin1StringView kEnd("END");
constexpr QLatin1StringView kCard("VCARD");
constexpr QLatin1StringView kUid("UID");
constexpr QLatin1StringView kName("N");
constexpr QLatin1StringView kEmail("EMAIL");
constexpr QLatin1StringView kTelephone("TEL");
constexpr QLatin1StringView kPhoto("PHOTO");
constexpr QLatin1StringView kEncoding("ENCODING");
constexpr QLatin1StringView kType("TYPE");
constexpr QLatin1StringView kTelephoneScheme("tel:");
constexpr QLatin1StringView kDataScheme("data:");
constexpr QLatin1StringView kBase64Marker(";base64");
constexpr QLatin1StringView kIdentifierSeparator("#");
constexpr char16_t kByteOrderMark = u'\uFEFF';

// The components of a structured name, in the order the format gives them.
enum NameComponent { kFamily, kGiven, kMiddle, kPrefix, kSuffix, kNameComponentCount };

// The name is upper-cased by parseLine(), so properties can be compared exactly. The value keeps
// its escapes, as the separators that matter depend on the property.
struct ContentLine {
    QString name;
    // Parameter names upper-cased, values as written; a bare value (the
    // older form "PHOTO;JPEG:") is a TYPE.
    QList<std::pair<QString, QString>> parameters;
    QString value;

    bool hasParameter(QLatin1StringView parameterName, QLatin1StringView parameterValue) const
    {
        for (const auto& [key, value] : parameters) {
            if (key == parameterName && value.compare(parameterValue, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    }
};

// Joins folded lines: a line that begins with a space or a tab continues
// the one before it, less that one character.
QStringList unfoldedLines(const QByteArray& data)
{
    QString text = QString::fromUtf8(data);
    // A mark left in place would become part of the first property name, so the first BEGIN would
    // not be recognised and its card would be lost.
    if (text.startsWith(kByteOrderMark)) {
        text.remove(0, 1);
    }
    QStringList lines;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        // "EMAIL:ann@ex" followed by " ample" gives "EMAIL:ann@example". Empty lines are dropped,
        // so a continuation after one still joins the last line kept. With no line before it, a
        // continuation is kept as a line of its own.
        if ((line.startsWith(u' ') || line.startsWith(u'\t')) && !lines.isEmpty()) {
            lines.last().append(line.mid(1));
        } else if (!line.isEmpty()) {
            lines.append(line.toString());
        }
    }
    return lines;
}

QString unquoted(QStringView text)
{
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) {
        return text.mid(1, text.size() - 2).toString();
    }
    return text.toString();
}

// Splits at the separator outside double quotes.
QList<QStringView> splitOutsideQuotes(QStringView text, QChar separator)
{
    // The pieces are views into the text, which must outlive them. There is at least one piece,
    // even for empty text, so parseLine() may call first() on the result.
    QList<QStringView> pieces;
    bool quoted = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            quoted = !quoted;
        } else if (text[i] == separator && !quoted) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.mid(start));
    return pieces;
}

// "[group.]NAME *(;PARAM[=VALUE]) : VALUE"; nothing for a line without a
// colon outside quotes or without a name.
std::optional<ContentLine> parseLine(const QString& line)
{
    qsizetype colon = -1;
    bool quoted = false;
    // Quotes are tracked so that in TEL;TYPE="a:b":123 the value starts after the second colon.
    for (qsizetype i = 0; i < line.size() && colon < 0; ++i) {
        if (line[i] == u'"') {
            quoted = !quoted;
        } else if (line[i] == u':' && !quoted) {
            colon = i;
        }
    }
    if (colon < 0) {
        return std::nullopt;
    }
    const auto head = splitOutsideQuotes(QStringView(line).left(colon), u';');
    ContentLine content;
    QStringView name = head.first().trimmed();
    // Drops a group prefix: in "item1.EMAIL" the dot is at 5, so the name starts at 6. Without a
    // dot, lastIndexOf() gives -1 and the name starts at 0.
    name = name.mid(name.lastIndexOf(u'.') + 1);
    if (name.isEmpty()) {
        return std::nullopt;
    }
    content.name = name.toString().toUpper();
    for (qsizetype i = 1; i < head.size(); ++i) {
        const qsizetype equals = head[i].indexOf(u'=');
        if (equals < 0) {
            content.parameters.append({kType, unquoted(head[i].trimmed())});
            continue;
        }
        const QString key = head[i].left(equals).trimmed().toString().toUpper();
        // TYPE=home,work becomes two entries with the same key, which lets hasParameter() compare
        // whole values.
        for (QStringView value : splitOutsideQuotes(head[i].mid(equals + 1), u',')) {
            content.parameters.append({key, unquoted(value.trimmed())});
        }
    }
    content.value = line.mid(colon + 1);
    return content;
}

QString unescaped(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as text.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            result.append(text[i]);
            continue;
        }
        // Takes the pair in one step, so an escaped backslash followed by "n" gives a backslash
        // and an "n", not a line break.
        const QChar next = text[++i];
        result.append(next == u'n' || next == u'N' ? QChar(u'\n') : next);
    }
    return result;
}

// Splits at the separator where it is not escaped; the pieces keep their escapes.
QList<QStringView> splitUnescaped(QStringView text, QChar separator)
{
    QList<QStringView> pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps over the escaped character: "Smith\;Jones;Ann" splits into "Smith\;Jones" and
        // "Ann".
        if (text[i] == u'\\') {
            ++i;
        } else if (text[i] == separator) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.mid(start));
    return pieces;
}

// A component holding several values ("Anne,Marie") reads as one name.
QString nameComponent(QStringView component)
{
    QStringList values;
    for (QStringView value : splitUnescaped(component, u',')) {
        const QString text = unescaped(value).trimmed();
        if (!text.isEmpty()) {
            values.append(text);
        }
    }
    return values.join(u' ');
}

void readName(const QString& value, Contact& contact)
{
    const auto components = splitUnescaped(value, u';');
    // The order must match NameComponent, since the index is the only link between them.
    // "Doe;Jane;;Dr." sets family, given, an empty middle name and the prefix; the suffix is not
    // touched.
    QString* fields[kNameComponentCount] = {&contact.familyName, &contact.givenName, &contact.middleName,
                                            &contact.namePrefix, &contact.nameSuffix};
    for (int i = 0; i < kNameComponentCount && i < components.size(); ++i) {
        *fields[i] = nameComponent(components[i]);
    }
}

std::optional<QByteArray> decodedBase64(QStringView text)
{
    QByteArray compact = text.toLatin1();
    // Folding and indentation can leave blanks in the data, and the strict decoding below would
    // reject it all for one of them.
    compact.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return std::move(*decoded);
}

// The photo's bytes when they are written into the card (never fetched from
// a reference) and decode as an image.
QByteArray photoData(const ContentLine& line)
{
    std::optional<QByteArray> data;
    if (line.value.startsWith(kDataScheme, Qt::CaseInsensitive)) {
        const qsizetype comma = line.value.indexOf(u',');
        if (comma < 0) {
            return {};
        }
        // "data:" holds no comma, so the comma found lies after it and the length is not negative.
        // For "data:image/png;base64,AAAA" the header is "image/png;base64".
        const QStringView header = QStringView(line.value).mid(kDataScheme.size(), comma - kDataScheme.size());
        const QStringView payload = QStringView(line.value).mid(comma + 1);
        data = header.endsWith(kBase64Marker, Qt::CaseInsensitive) ? decodedBase64(payload)
                                                                   : QByteArray::fromPercentEncoding(payload.toUtf8());
    } else if (line.hasParameter(kEncoding, QLatin1StringView("b")) ||
               line.hasParameter(kEncoding, QLatin1StringView("base64"))) {
        data = decodedBase64(line.value);
    }
    if (!data || data->isEmpty()) {
        return {};
    }
    QBuffer buffer(&*data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The decoded image is thrown away; it proves the data usable, and the contact keeps the
    // original bytes.
    if (reader.read().isNull()) {
        return {};
    }
    return std::move(*data);
}

// Repeated properties differ: a later non-empty UID replaces the earlier one, addresses and
// numbers add up, and the first photo that decodes stays. Names not listed here are ignored.
void readProperty(const ContentLine& line, Contact& contact)
{
    if (line.name == kUid) {
        const QString uid = unescaped(line.value).trimmed();
        if (!uid.isEmpty()) {
            contact.identifier = uid;
        }
    } else if (line.name == kName) {
        readName(line.value, contact);
    } else if (line.name == kEmail) {
        const QString address = unescaped(line.value).trimmed();
        if (!address.isEmpty()) {
            contact.emailAddresses.append(address);
        }
    } else if (line.name == kTelephone) {
        QString number = unescaped(line.value).trimmed();
        if (number.startsWith(kTelephoneScheme, Qt::CaseInsensitive)) {
            number = number.mid(kTelephoneScheme.size()).trimmed();
        }
        if (!number.isEmpty()) {
            contact.phoneNumbers.append(number);
        }
    } else if (line.name == kPhoto && contact.imageData.isEmpty()) {
        contact.imageData = photoData(line);
    }
}

// The value is checked too, so a BEGIN or END of some other kind of object does not open or close
// a card.
bool isCardMarker(const ContentLine& line, QLatin1StringView marker)
{
    return line.name == marker && line.value.trimmed().compare(kCard, Qt::CaseInsensitive) == 0;
}

} // namespace

VCardReader::Result VCardReader::read(const QByteArray& data, const QString& fileName)
{
    Result result;
    std::optional<Contact> card;
    int cardsBegun = 0;
    for (const QString& text : unfoldedLines(data)) {
        const auto line = parseLine(text);
        if (!line) {
            continue;
        }
        if (isCardMarker(*line, kBegin)) {
            // The open card is given up whole, and the new one starts from an empty contact.
            if (card) {
                ++result.damagedCards;
            }
            card.emplace();
            // A stand-by identifier that a UID replaces later. Damaged cards count as well, so the
            // second card begun in "a.vcf" is "a.vcf#2" even if the first was lost.
            card->identifier = fileName + kIdentifierSeparator + QString::number(++cardsBegun);
        } else if (isCardMarker(*line, kEnd)) {
            if (card) {
                result.contacts.push_back(std::move(*card));
                // Moving out of the optional leaves it engaged; without the reset, the next BEGIN
                // would count as damage.
                card.reset();
            } else {
                ++result.damagedCards;
            }
        } else if (card) {
            readProperty(*line, *card);
        }
    }
    // The data ended inside a card, as in a file cut short.
    if (card) {
        ++result.damagedCards;
    }
    return result;
}

} // namespace platform::contacts
