// Control functions of the scripted IP Helper module. A test loads the module (the same file the
// code under test binds, so both see one state) and drives it through these entry points.
#pragma once

#include <cstdint>

extern "C" {
// Forget every adapter and failure; counters of new adapters start at 0, 64 bits wide.
using ScriptResetFn = void (*)();
// Adds an adapter at the end of the adapter list. mac is "00-A0-C9-12-34-56" style text
// (0 to 8 bytes); ipv4 is "a.b.c.d/prefix" or empty.
using ScriptAddAdapterFn = void (*)(std::uint32_t index, const char* description, const char* mac,
                                    const char* ipv4);
// What the adapter's octet counters read from the next call on.
using ScriptSetCountersFn = void (*)(std::uint32_t index, std::uint64_t in_octets,
                                     std::uint64_t out_octets);
// 32 makes the adapter a 32-bit source: its counters are served modulo 2^32.
using ScriptSetCounterBitsFn = void (*)(std::uint32_t index, std::uint32_t bits);
// While fail is non-zero every reading of the adapter fails.
using ScriptSetFailingFn = void (*)(std::uint32_t index, int fail);
// Result code GetAdaptersInfo gives (0: the list).
using ScriptSetAdaptersInfoResultFn = void (*)(std::uint32_t code);
// How often an entry point was called since the last reset ("GetIfEntry", ...).
using ScriptCallCountFn = int (*)(const char* entry_point);
}

inline constexpr const char* kScriptReset = "ScriptReset";
inline constexpr const char* kScriptAddAdapter = "ScriptAddAdapter";
inline constexpr const char* kScriptSetCounters = "ScriptSetCounters";
inline constexpr const char* kScriptSetCounterBits = "ScriptSetCounterBits";
inline constexpr const char* kScriptSetFailing = "ScriptSetFailing";
inline constexpr const char* kScriptSetAdaptersInfoResult = "ScriptSetAdaptersInfoResult";
inline constexpr const char* kScriptCallCount = "ScriptCallCount";
