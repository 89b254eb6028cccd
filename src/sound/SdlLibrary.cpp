// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SdlLibrary.h"

#include <dlfcn.h>

namespace quillow::sdl {

namespace {

constexpr const char* LibraryName = "libSDL2-2.0.so.0";

struct Loaded {
    Functions functions;
    std::string why; // empty when every function was found
};

// The library stays loaded for the run.
Loaded Load() {
    Loaded loaded;
    // RTLD_LOCAL keeps SDL's symbols out of the global namespace. RTLD_LAZY binds functions on
    // their first call.
    void* library = dlopen(LibraryName, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        // dlerror may give null, and the library's name then stands as the reason.
        loaded.why = reason != nullptr ? reason : LibraryName;
        return loaded;
    }
    Functions& f = loaded.functions;
// Expanded once per listed function, in list order. The first missing symbol is recorded in why,
// and the later ones are not looked up.
#define QUILLOW_SDL_RESOLVE(name)                                                                  \
    if (loaded.why.empty() &&                                                                      \
        (f.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name))) == nullptr)          \
        loaded.why = std::string(LibraryName) + " has no " #name;
    QUILLOW_SDL_FUNCTIONS(QUILLOW_SDL_RESOLVE)
#undef QUILLOW_SDL_RESOLVE
    return loaded;
}

} // namespace

const Functions* Library(std::string* why) {
    // The static is initialized once, and the outcome, failure included, holds for the whole run
    // with no retry.
    static const Loaded loaded = Load();
    if (why)
        *why = loaded.why;
    // A partly resolved table gives null, so callers never get a table with a null pointer in it.
    return loaded.why.empty() ? &loaded.functions : nullptr;
}

} // namespace quillow::sdl
