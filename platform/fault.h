// Configuration faults: a scene that left a field empty, an array entry out of range, a missing
// component or an unset instance. The operation that meets one stops there; the dispatcher
// reports it as a `fault` trace line and the game goes on.
#pragma once

#include <cstdio>
#include <utility>

namespace coal {

class ConfigFault {
  public:
    // `where` is the address of the field or static that was missing, when there is one: the
    // dispatcher turns it into the field's name. `index` >= 0 marks an array entry.
    ConfigFault(const void* where, int index, const char* what) : where_(where), index_(index) {
        std::snprintf(what_, sizeof what_, "%s", what);
    }
    template <class... A>
    static ConfigFault format(const char* fmt, A&&... args) {
        ConfigFault f(nullptr, -1, "");
        std::snprintf(f.what_, sizeof f.what_, fmt, std::forward<A>(args)...);
        return f;
    }
    const void* where() const { return where_; }
    int index() const { return index_; }
    const char* what() const { return what_; }

  private:
    const void* where_;
    int index_;
    char what_[200];
};

}  // namespace coal
