// The script each character is shaped in. A character of its own script
// (Latin, Arabic, Han) is shaped in it; one that belongs to several scripts or
// to none (spaces, digits, punctuation, emoji, combining marks) takes the
// script of the text around it: that of the character before it, or, at the
// paragraph's start, that of the first character that has one. A closing
// bracket takes the script of its opening bracket, so "(abc)" keeps its
// brackets in one run with the word around them. Scripts are HarfBuzz's
// (hb_script_t tags: 'Latn', 'Arab'); text without any script of its own is
// left without one (0), as HarfBuzz leaves it.
#pragma once

#include <cstdint>
#include <vector>

#include "minihost/text/utf8_chars.h"

namespace minihost {

using ScriptTag = uint32_t; // an hb_script_t value; 0 for none

std::vector<ScriptTag> ResolveScripts(const std::vector<Utf8Char>& chars);

} // namespace minihost
