// libFuzzer entry point for the profile reader and writer.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/profile_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem = settings::fuzzing::CheckProfileInput(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "profile property broken: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
