#pragma once
// Texts from outside (players' nicknames, server texts) placed into a line of
// rich-text markup must show as typed: their "#", "<" and ">" are escaped so
// the markup parser turns them back into plain characters.
#include <string>
#include <string_view>

std::string EscapeMarkup(std::string_view gbkText);
