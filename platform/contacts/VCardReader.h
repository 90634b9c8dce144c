#pragma once

#include "platform/contacts/Contact.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace platform::contacts {

// Reads the cards of one vCard file (versions 3.0 and 4.0, as address-book
// programs write them). The text is untrusted: folded lines, escapes, quoted
// parameters and missing fields are read as the format says; whatever does
// not parse is dropped and counted, never guessed at.
class VCardReader {
public:
    struct Result {
        // The complete cards, in file order.
        std::vector<Contact> contacts;
        // Cards begun and never ended, ended without being begun, or
        // begun inside another card.
        int damagedCards = 0;
    };

    // fileName names the cards that carry no UID.
    static Result read(const QByteArray& data, const QString& fileName);
};

} // namespace platform::contacts
