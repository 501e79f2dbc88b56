#pragma once
// A window's input as SDL reports it, for tests that drive windows: keys and text handled at
// once, the close button queued for the loop that runs next, and the window system pumped
// until a condition holds.

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "platform/PlatformWindow.h"

// A key pressed and released with the modifiers held; the handlers run before this returns.
inline void PressKey(PlatformWindow& window, SDL_Keycode key, uint16_t mods = KMOD_NONE) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window.Handle());
    e.key.keysym.sym = key;
    e.key.keysym.mod = mods;
    window.HandleSdlEvent(e);
  }
}

// Text typed; the handlers run before this returns.
inline void TypeText(PlatformWindow& window, const std::string& utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = SDL_GetWindowID(window.Handle());
  std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
  window.HandleSdlEvent(e);
}

// The window's close button, queued: it is handled by the loop that runs next.
inline void QueueWindowClose(PlatformWindow& window) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(window.Handle());
  SDL_PushEvent(&e);
}

// The window system's events and the posted calls handled until done() holds, for at most
// timeoutMs; whether it held.
inline bool PumpWindowEventsUntil(const std::function<bool()>& done, uint32_t timeoutMs, uint32_t stepMs = 10) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    ProcessWindowEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    WaitAndProcessWindowEvents(stepMs);
  }
}
