#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace lumvex::testing {

// Sets (or with nullopt, removes) an environment variable until the end of the scope.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name(name) {
        if (char const* old = std::getenv(name)) {
            previous = old;
        }
        set(value);
    }
    ~ScopedEnvironment() { set(previous); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    const char* name;
    std::optional<std::string> previous;
};

}  // namespace lumvex::testing
