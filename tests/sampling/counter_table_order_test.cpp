// The bulk counter table read by the sampling core: rows found whatever their order.
#include <gtest/gtest.h>

#include <cstring>

#include "sampling/counters.h"

namespace sampling {
namespace {

using namespace iphlp;

// Rows out of index order, one index twice (the first row counts), index 5 missing.
constexpr VESMO_IFCOUNTERS kRows[] = {
    {7, 64, 700, 70}, {2, 64, 200, 20}, {4, 64, 400, 40}, {2, 64, 999, 99}, {3, 32, 300, 30},
};

DWORD UnorderedTable(VESMO_IFCOUNTERTABLE* table, ULONG* size) {
    const std::size_t needed = offsetof(VESMO_IFCOUNTERTABLE, table) + sizeof kRows;
    if (table == nullptr || *size < needed) {
        *size = static_cast<ULONG>(needed);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = std::size(kRows);
    std::memcpy(table->table, kRows, sizeof kRows);
    return NO_ERROR;
}

TEST(CounterReaderTable, FindsRowsInAnyOrderAndTakesTheFirstOfTwins) {
    CounterReader reader({nullptr, UnorderedTable});
    for (const auto& indexes :
         {std::vector<std::uint32_t>{2, 3, 4, 5, 7}, std::vector<std::uint32_t>{7, 5, 4, 3, 2},
          std::vector<std::uint32_t>{2, 2, 7}}) {
        Reading r = reader.Read(indexes);
        ASSERT_EQ(r.adapters.size(), indexes.size());
        std::uint64_t expected_in = 0;
        int expected_failures = 0;
        for (std::size_t i = 0; i < indexes.size(); ++i) {
            const AdapterReading& a = r.adapters[i];
            EXPECT_EQ(a.index, indexes[i]);
            if (indexes[i] == 5) {
                EXPECT_FALSE(a.ok);
                ++expected_failures;
                continue;
            }
            ASSERT_TRUE(a.ok) << indexes[i];
            EXPECT_EQ(a.in_octets, indexes[i] * 100u) << indexes[i];
            EXPECT_EQ(a.out_octets, indexes[i] * 10u) << indexes[i];
            EXPECT_EQ(a.counter_bits, indexes[i] == 3 ? 32u : 64u);
            expected_in += indexes[i] * 100u;
        }
        EXPECT_EQ(r.in_total, expected_in);
        EXPECT_EQ(r.failures, expected_failures);
    }
}

}  // namespace
}  // namespace sampling
