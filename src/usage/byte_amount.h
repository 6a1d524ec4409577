// Amounts of bytes as the user types them, in the program's units: "50G", "1.5 T", "800M",
// "50GB", "50 GByte". Prefixes are powers of 1000, as everywhere in the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace usage {

struct TypedAmount {
    bool valid = false;
    std::optional<std::uint64_t> bytes;  // nothing: the text was empty (no allowance)
};

TypedAmount ParseByteAmount(std::string_view text);

// The shortest text ParseByteAmount reads back as exactly these bytes ("50G", "1.5T", "1234k").
std::string ByteAmountText(std::uint64_t bytes);

}  // namespace usage
