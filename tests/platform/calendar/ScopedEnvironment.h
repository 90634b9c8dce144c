#pragma once

#include "platform/calendar/SystemEnvironment.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

// Sets environment variables for the life of the object and puts the old
// values back afterwards, so that a test changing the system's time zone or
// locale leaves the pinned test environment as it found it.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : _saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        platform::SystemEnvironment::refresh();
    }

    void set(const std::string& name, const std::string& value)
    {
        remember(name);
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    void unset(const std::string& name)
    {
        remember(name);
        ::unsetenv(name.c_str());
    }

    void setLocale(const std::string& value) { set("LC_ALL", value); }
    void setTimeZone(const std::string& value) { set("TZ", value); }

private:
    void remember(const std::string& name)
    {
        if (_saved.count(name) == 0) {
            const char* value = std::getenv(name.c_str());
            _saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }

    std::map<std::string, std::optional<std::string>> _saved;
};
