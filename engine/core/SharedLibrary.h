#pragma once
// A system library opened when first needed rather than linked: a library the program links is
// loaded and relocated, with everything it needs in turn, before main() runs, even by runs that
// never call it.
#include <dlfcn.h>

#include <string>
#include <type_traits>

namespace Engine::detail {

class SharedLibrary {
public:
    // `file` is the library's soname; `what` names it in the errors ("libcurl").
    SharedLibrary(const char* file, std::string what) : what_(std::move(what)) {
        handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = what_ + " cannot be loaded: " + (why ? why : "not found");
        }
    }
    // The handle stays open for the program's life: its functions may be held anywhere.

    // Sets `slot` to the library's function `name`; the first one missing becomes the error.
    template <class Function>
    void Find(Function& slot, const char* name) {
        slot = handle_ ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
        if (!slot && error_.empty()) error_ = what_ + " lacks " + name;
    }

    // Whether it opened and had every function asked for; else `error()` says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string what_;
    std::string error_;
};

}  // namespace Engine::detail
