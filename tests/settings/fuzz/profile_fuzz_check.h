// The properties the profile reader and writer keep for any file content whatsoever.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace settings::fuzzing {

// Reads the bytes as a settings file, reads and writes some keys, and checks that nothing is
// lost or changed that should not be. Gives a description of the first broken property, or an
// empty text.
std::string CheckProfileInput(const std::uint8_t* data, std::size_t size);

}  // namespace settings::fuzzing
