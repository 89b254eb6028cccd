// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SDL, the sound device's library, loaded at run time (dlopen), when the device first
// opens: on the device's own thread as the game starts (SdlSoundDevice::OpenAside). It
// brings some thirty libraries with it (audio servers, codecs, the display servers'
// client libraries); loaded beside the windows' own start-up, they cost the first window
// nothing. Every SDL call of the game goes through the functions found here, and the game
// plays on silently when the library cannot be loaded.

#include <SDL.h>

#include <string>

namespace quillow::sdl {

// The SDL functions the game calls, under their own names.
#define QUILLOW_SDL_FUNCTIONS(X)                                                                   \
    X(SDL_GetError)                                                                                \
    X(SDL_SetHint)                                                                                 \
    X(SDL_InitSubSystem)                                                                           \
    X(SDL_QuitSubSystem)                                                                           \
    X(SDL_OpenAudioDevice)                                                                         \
    X(SDL_PauseAudioDevice)                                                                        \
    X(SDL_CloseAudioDevice)                                                                        \
    X(SDL_RWFromFile)                                                                              \
    X(SDL_LoadWAV_RW)                                                                              \
    X(SDL_FreeWAV)                                                                                 \
    X(SDL_NewAudioStream)                                                                          \
    X(SDL_AudioStreamPut)                                                                          \
    X(SDL_AudioStreamGet)                                                                          \
    X(SDL_AudioStreamFlush)                                                                        \
    X(SDL_FreeAudioStream)

struct Functions {
#define QUILLOW_SDL_POINTER(name) decltype(&::name) name = nullptr;
    QUILLOW_SDL_FUNCTIONS(QUILLOW_SDL_POINTER)
#undef QUILLOW_SDL_POINTER
};

// The library's functions: loads it the first time (a caller meanwhile on another thread
// waits for that load). Null when it cannot be loaded; `why` then says why. Safe on any
// thread.
const Functions* Library(std::string* why = nullptr);

} // namespace quillow::sdl
