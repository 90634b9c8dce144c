/*
 * Checks that the bytes of a vCard file become contacts even when their form is unusual, and that
 * damage costs no more than the card or photo it touches. Most tests run a table of cases through
 * the reader, which is given the bytes and a file name and opens no file here. card() wraps
 * properties in a complete card, and onlyContact() reads data that must hold exactly one undamaged
 * card. Tests about several cards or damaged ones call the reader directly, to see its count of
 * damaged cards.
 */
#include "platform/contacts/VCardReader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using platform::contacts::Contact;
using platform::contacts::VCardReader;

namespace {

// A complete 2 x 2 picture, and the same picture cut short after its header.
const QByteArray
    kPngBase64("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==");
const QByteArray kTruncatedPngBase64("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91Jpz");

// The properties must bring their own line ends. Without the last one, END:VCARD would become part
// of the property before it and the card would never end.
QByteArray card(const QByteArray& properties)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + properties + "END:VCARD\r\n";
}

Contact onlyContact(const QByteArray& data)
{
    const auto result = VCardReader::read(data, QStringLiteral("card.vcf"));
    EXPECT_EQ(result.damagedCards, 0);
    EXPECT_EQ(result.contacts.size(), 1u);
    // A missing contact is recorded above as a failure; the empty one returned here keeps front()
    // from being called on an empty vector.
    return result.contacts.empty() ? Contact{} : result.contacts.front();
}

// In the folded case the line break and one space or tab after it vanish, so "Be", break, space,
// "rg" gives "Berg". In the escaped case a backslash takes the special meaning from the character
// after it: the first semicolon belongs to the family name, the doubled backslash becomes one, and
// the semicolon after that pair separates the given name.
TEST(VCardReaderTest, ReadsNamesThroughFoldingEscapesAndParameters)
{
    struct Case {
        const char* what;
        QByteArray data;
        QString givenName;
        QString familyName;
    };
    // A colon inside quotes does not end the parameters, and a group such as "item1." is no part
    // of the property's name. A card with just FN keeps both names empty; they are not guessed
    // from it. The UTF-8 literal is split after \x85 because C++ would otherwise read the "be" of
    // "berg" as more hex digits.
    const Case cases[] = {
        {"plain", card("N:Berg;Anna;;;\r\n"), "Anna", "Berg"},
        {"folded with a space and a tab", card("N:Be\r\n rg;An\r\n\tna;;;\r\n"), "Anna", "Berg"},
        {"LF line ends", QByteArray("BEGIN:VCARD\nN:Berg;Anna\nEND:VCARD\n"), "Anna", "Berg"},
        {"escaped separators", card("N:\\;Berg\\, Jr\\\\;Anna\\nMaria;;;\r\n"), "Anna\nMaria", ";Berg, Jr\\"},
        {"several values in a component", card("N:Berg;Anna,Maria;;;\r\n"), "Anna Maria", "Berg"},
        {"group and lower case", card("item1.n;charset=utf-8:Berg;Anna\r\n"), "Anna", "Berg"},
        {"quoted parameter with a colon", card("N;X-NOTE=\"a:b;c\":Berg;Anna\r\n"), "Anna", "Berg"},
        {"byte order mark and UTF-8",
         "\xEF\xBB\xBF" + card("N:\xC3\x85"
                               "berg;Bj\xC3\xB6rn\r\n"),
         QString::fromUtf8("Björn"), QString::fromUtf8("Åberg")},
        {"no structured name", card("FN:Anna Berg\r\n"), "", ""},
        {"fewer components", card("N:Berg\r\n"), "", "Berg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Contact contact = onlyContact(c.data);
        EXPECT_EQ(contact.givenName, c.givenName);
        EXPECT_EQ(contact.familyName, c.familyName);
    }
}

TEST(VCardReaderTest, ReadsEmailsAndPhonesLeavingOutEmptyOnes)
{
    // The value starts after the first colon outside quotes, so the URI form arrives as
    // "tel:+46-8-123" and still has to lose its scheme. Blanks around an address are trimmed, and
    // properties without a value add no entry.
    const Contact contact = onlyContact(card("EMAIL;TYPE=INTERNET:anna@example.org\r\n"
                                             "EMAIL:\r\n"
                                             "item2.EMAIL: work@example.org \r\n"
                                             "TEL;VALUE=uri:tel:+46-8-123\r\n"
                                             "TEL;TYPE=\"cell,voice\":070 111\r\n"
                                             "TEL:\r\n"));
    EXPECT_EQ(contact.emailAddresses, QStringList({"anna@example.org", "work@example.org"}));
    EXPECT_EQ(contact.phoneNumbers, QStringList({"+46-8-123", "070 111"}));
}

TEST(VCardReaderTest, NamesCardsByUidOrElseByFileAndPlace)
{
    const auto result =
        VCardReader::read(card("UID:urn:uuid:1234\r\n") + card("N:Berg;Anna\r\n"), QStringLiteral("people.vcf"));
    ASSERT_EQ(result.contacts.size(), 2u);
    // The value holds colons of its own, so the line must be split at the first one alone.
    EXPECT_EQ(result.contacts[0].identifier, "urn:uuid:1234");
    // Places count from 1 and include cards that have a UID, so the second card is #2 although it
    // is the first without one.
    EXPECT_EQ(result.contacts[1].identifier, "people.vcf#2");
}

TEST(VCardReaderTest, KeepsOnlyPhotosThatDecodeAsImages)
{
    struct Case {
        const char* what;
        QByteArray photoLine;
        bool hasPhoto;
    };
    // The folded picture is split after 30 characters, which is no multiple of four, so the lines
    // have to be joined before decoding. Text that is valid base64 but no picture is refused by
    // the image check. The %%% case shows that decoding is strict: skipping the bad characters
    // would leave a good picture behind.
    const Case cases[] = {
        {"base64, folded", "PHOTO;ENCODING=b;TYPE=PNG:" + kPngBase64.left(30) + "\r\n " + kPngBase64.mid(30) + "\r\n",
         true},
        {"older BASE64 form", "PHOTO;ENCODING=BASE64;PNG:" + kPngBase64 + "\r\n", true},
        {"data URI", "PHOTO:data:image/png;base64," + kPngBase64 + "\r\n", true},
        {"truncated image", "PHOTO;ENCODING=b:" + kTruncatedPngBase64 + "\r\n", false},
        {"not an image", "PHOTO;ENCODING=b:" + QByteArray("hello, not a picture").toBase64() + "\r\n", false},
        {"not base64", "PHOTO;ENCODING=b:%%%" + kPngBase64 + "\r\n", false},
        {"empty", "PHOTO;ENCODING=b:\r\n", false},
        {"data URI without payload", "PHOTO:data:image/png;base64\r\n", false},
        {"a reference is never fetched", "PHOTO;VALUE=uri:http://example.org/anna.png\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // onlyContact() also expects no damaged cards, so a bad photo costs the photo and neither
        // the contact nor its name.
        const Contact contact = onlyContact(card("N:Berg;Anna\r\n" + c.photoLine));
        EXPECT_EQ(!contact.imageData.isEmpty(), c.hasPhoto);
        if (c.hasPhoto) {
            // Decoding the kept bytes to 2 x 2 pixels shows that they are the picture itself and
            // not its base64 text.
            EXPECT_EQ(QImage::fromData(contact.imageData).size(), QSize(2, 2));
        }
    }
}

TEST(VCardReaderTest, DropsDamagedCardsAndKeepsTheCompleteOnes)
{
    struct Case {
        const char* what;
        QByteArray data;
        QStringList givenNames;
        int damagedCards;
    };
    // A BEGIN inside an open card drops the open one and starts anew, so Dora is lost and Anna
    // kept. An END with no open card counts as one damaged card, while stray lines count as none,
    // inside a card or outside. The binary case passes its length because its first byte is zero,
    // which would otherwise end the string at once.
    const Case cases[] = {
        {"never ended", card("N:Berg;Anna\r\n") + "BEGIN:VCARD\r\nN:Holm;Dora\r\n", {"Anna"}, 1},
        {"ended without a beginning", "N:Holm;Dora\r\nEND:VCARD\r\n" + card("N:Berg;Anna\r\n"), {"Anna"}, 1},
        {"begun inside another", "BEGIN:VCARD\r\nN:Holm;Dora\r\n" + card("N:Berg;Anna\r\n"), {"Anna"}, 1},
        {"lines without a colon or a name", card("garbage\r\n:value\r\nN:Berg;Anna\r\n"), {"Anna"}, 0},
        {"binary bytes", QByteArray("\x00\xFF\xFE\x01:\r\n\x80\x81", 10), {}, 0},
        {"empty file", QByteArray(), {}, 0},
        {"a lone continuation line", QByteArray(" N:Berg;Anna\r\n"), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = VCardReader::read(c.data, QStringLiteral("card.vcf"));
        QStringList givenNames;
        for (const Contact& contact : result.contacts) {
            givenNames.append(contact.givenName);
        }
        // The names are compared as a list, so a damaged card that slipped through, or a good one
        // that was lost with it, shows even when the damage count is right.
        EXPECT_EQ(givenNames, c.givenNames);
        EXPECT_EQ(result.damagedCards, c.damagedCards);
    }
}

} // namespace
