/*
 * Keeps typed values in a map beside the list of declared types, and passes plain text on to the
 * desktop's clipboard when the pasteboard is the general one. The string calls go through the
 * property list calls, so both follow the same routing. The general string is read back from the
 * clipboard, not from the map, so it follows what other programs copy.
 */
#include "platform/ui/pasteboard/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform::ui {

const QString Pasteboard::stringType = QStringLiteral("public.utf8-plain-text");

Pasteboard::Pasteboard()
    : Pasteboard(false)
{
}

Pasteboard::Pasteboard(bool general)
    : _general(general)
{
}

Pasteboard& Pasteboard::generalPasteboard()
{
    static Pasteboard general(true);
    return general;
}

int Pasteboard::clearContents()
{
    _types.clear();
    _values.clear();
    _owner = nullptr;
    if (_general) {
        QGuiApplication::clipboard()->clear();
    }
    return ++_changeCount;
}

int Pasteboard::declareTypes(const QStringList& types, const void* owner)
{
    // The count rises twice, for the clearing and for the types: from 5, the call returns 7.
    clearContents();
    return addTypes(types, owner);
}

int Pasteboard::addTypes(const QStringList& types, const void* owner)
{
    for (const QString& type : types) {
        if (!_types.contains(type)) {
            _types.append(type);
        }
    }
    _owner = owner;
    return ++_changeCount;
}

// Leaves the change count as it is, even when the type is new.
bool Pasteboard::setPropertyList(const QVariant& propertyList, const QString& type)
{
    if (!_types.contains(type)) {
        _types.append(type);
    }
    _values[type] = propertyList;
    if (_general && type == stringType) {
        QGuiApplication::clipboard()->setText(propertyList.toString());
    }
    return true;
}

QVariant Pasteboard::propertyListForType(const QString& type) const
{
    if (_general && type == stringType) {
        const QString text = QGuiApplication::clipboard()->text();
        // Null text becomes an invalid value, which stringForType turns back into a null string.
        return text.isNull() ? QVariant() : QVariant(text);
    }
    const auto found = _values.find(type);
    return found == _values.end() ? QVariant() : found->second;
}

bool Pasteboard::setString(const QString& string, const QString& type)
{
    return setPropertyList(string, type);
}

QString Pasteboard::stringForType(const QString& type) const
{
    const QVariant value = propertyListForType(type);
    return value.isValid() ? value.toString() : QString();
}

} // namespace platform::ui
