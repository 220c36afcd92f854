// The game's texts are written for keyboards with a control key. Where the
// platform's command key is called "Cmd", the names of the control key in a
// text are rewritten to the command key's before the text is measured or
// drawn, in place, so that the game's own copy changes too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "graphics/text_state.h"

namespace orva {

// Whether texts are rewritten on a platform whose command key has this name
// (the runtime keeps it in HostServiceState::command_key_name).
constexpr bool key_names_need_rewrite(std::string_view command_key_name) { return command_key_name == "Cmd"; }

// Four passes over the `length` bytes at `text`, each replacing every
// occurrence, left to right and case-sensitively: "Ctl" -> "Cmd",
// "CTL" -> "CMD", "Ctrl" -> "Cmd", "CTRL" -> "CMD". Occurrences inside
// longer words are replaced too. The text never grows; when it shrinks, a 0
// byte is written after its new end. Returns the new length.
size_t replace_key_names(uint8_t* text, size_t length);

// The text about to be measured or drawn: `text` (its bytes up to, not
// including, the ending 0), rewritten first when the platform asks for it.
std::string_view prepare_text(const TextState& state, std::span<uint8_t> text);

}  // namespace orva
