// Hotkeys that dialogs take themselves: FINAL CUT's accelerator lists lose a dialog's entries
// once a modal window has been opened over a modal window of its own (help inside a file dialog
// or a question), so the dialogs whose controls are all buttons take their letters in onKeyPress.
#pragma once

#include <final/final.h>

#include <cstdint>

// The letter (a to z) with or without Alt, in either case.
inline bool isHotkey(finalcut::FKey key, char letter) {
  const auto code = static_cast<std::uint32_t>(key);
  const auto lower = static_cast<std::uint32_t>(static_cast<unsigned char>(letter));
  return code == lower || code == lower - 'a' + 'A' ||
         code == static_cast<std::uint32_t>(finalcut::FKey::Meta_a) + (lower - 'a');
}
