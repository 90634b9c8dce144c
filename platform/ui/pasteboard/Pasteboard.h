#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>

namespace platform::ui {

// Typed values handed from one place to another: a drag's rows, a copied
// text. Each value is stored under a type; declaring types (or clearing)
// removes the previous contents, and setting a value adds its type when it
// was not declared. The general pasteboard is the desktop's clipboard for plain
// text (Copy): its string type reads and writes the clipboard, other types
// stay within the process. Main thread only.
class Pasteboard {
public:
    // Plain text, the type the general pasteboard shares with other programs.
    static const QString stringType;

    Pasteboard();
    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

    // The one shared with the desktop's clipboard.
    static Pasteboard& generalPasteboard();

    // Removes every type and value; returns the new change count.
    int clearContents();
    // Clears the contents and declares the types; the owner is kept for the
    // caller's own checks (a drag's source). Returns the new change count.
    int declareTypes(const QStringList& types, const void* owner);
    // Adds types to those declared, keeping the values; returns the change count.
    int addTypes(const QStringList& types, const void* owner);

    QStringList types() const { return _types; }
    const void* owner() const { return _owner; }
    // Grows with every clearing and declaration.
    int changeCount() const { return _changeCount; }

    // True once stored.
    bool setPropertyList(const QVariant& propertyList, const QString& type);
    // An invalid value when there is none of the type.
    QVariant propertyListForType(const QString& type) const;
    bool setString(const QString& string, const QString& type);
    // A null string when there is none of the type.
    QString stringForType(const QString& type) const;

private:
    explicit Pasteboard(bool general);

    bool _general;
    QStringList _types;
    std::map<QString, QVariant> _values;
    const void* _owner = nullptr;
    int _changeCount = 0;
};

} // namespace platform::ui
