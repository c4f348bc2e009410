#pragma once
// UTF-8 to code points and back. Decoding replaces each byte that does not start a valid
// sequence (truncated, overlong, a surrogate, beyond Unicode) with U+FFFD and goes on at
// the next byte.
#include <string>
#include <string_view>

namespace engine {

std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine
