#pragma once

#include "platform/core/Bundle.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {

// The login item of a helper bundle inside the main bundle: an XDG autostart
// entry "$XDG_CONFIG_HOME/autostart/<identifier>.desktop" that starts the
// helper's executable when the user logs in. The helper is the bundle in
// the main bundle's Contents/Library/LoginItems whose identifier matches.
class LoginItem {
public:
    // Enabling writes the entry for the helper's executable and fails when
    // no such helper (or executable) exists; disabling removes the entry.
    // The same is done for the helper's companions: the helpers whose
    // properties say "LoginCompanionOf=<identifier>". Returns whether the
    // login items now stand as asked.
    static bool setEnabled(const QString& identifier, bool enabled);

    // Whether an entry for the identifier exists and is not switched off.
    static bool isEnabled(const QString& identifier);

    // The executable of the helper with the identifier, when there is one.
    static std::optional<QString> helperExecutable(const QString& identifier);

    // Where the entry for the identifier lives, or nothing for an identifier
    // that is not a plain file name.
    static std::optional<QString> entryPath(const QString& identifier);

    // The identifiers of the helper's companions.
    static QStringList companions(const QString& identifier);

private:
    static bool setEntry(const QString& identifier, bool enabled);
    static std::vector<Bundle> helperBundles();
};

} // namespace platform
