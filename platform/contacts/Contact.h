#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform::contacts {

// One card of the address book, as read; a value, safe to copy between threads.
// Absent fields are empty.
struct Contact {
    // The card's UID, or its file's name with the card's place in the file
    // when it has none.
    QString identifier;
    QString namePrefix;
    QString givenName;
    QString middleName;
    QString familyName;
    QString nameSuffix;
    QStringList emailAddresses;
    QStringList phoneNumbers;
    // An image in a format the image readers know; empty for no photo, a
    // photo by reference or photo data that does not decode as an image.
    QByteArray imageData;
};

} // namespace platform::contacts
