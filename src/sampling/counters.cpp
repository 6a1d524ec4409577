#include "sampling/counters.h"

#include <algorithm>
#include <unordered_map>

namespace sampling {

using namespace iphlp;

Reading CounterReader::Read(const std::vector<std::uint32_t>& indexes) {
    Reading reading;
    reading.adapters.reserve(indexes.size());
    if (!(indexes.size() > 1 && source_.counter_table != nullptr && ReadTable(indexes, reading))) {
        reading.adapters.clear();
        for (std::uint32_t index : indexes) {
            AdapterReading a;
            a.index = index;
            if (source_.if_entry != nullptr) {
                MIB_IFROW row{};
                row.dwIndex = index;
                if (source_.if_entry(&row) == NO_ERROR) {
                    a.ok = true;
                    a.counter_bits = row.dwCounterBits == 64 ? 64 : 32;
                    a.in_octets = a.counter_bits == 64 ? row.qwInOctets : row.dwInOctets;
                    a.out_octets = a.counter_bits == 64 ? row.qwOutOctets : row.dwOutOctets;
                }
            }
            reading.adapters.push_back(a);
        }
    }
    for (const auto& a : reading.adapters) {
        if (!a.ok) {
            ++reading.failures;
            continue;
        }
        reading.in_total += a.in_octets;
        reading.out_total += a.out_octets;
    }
    return reading;
}

bool CounterReader::ReadTable(const std::vector<std::uint32_t>& indexes, Reading& reading) {
    ULONG size = static_cast<ULONG>(table_buffer_.size());
    auto* table = reinterpret_cast<VESMO_IFCOUNTERTABLE*>(table_buffer_.data());
    DWORD result = source_.counter_table(table_buffer_.empty() ? nullptr : table, &size);
    if (result == ERROR_INSUFFICIENT_BUFFER || result == ERROR_BUFFER_OVERFLOW) {
        // Links can appear between the two calls: leave room for a few more.
        table_buffer_.assign(size + 16 * sizeof(VESMO_IFCOUNTERS), 0);
        size = static_cast<ULONG>(table_buffer_.size());
        table = reinterpret_cast<VESMO_IFCOUNTERTABLE*>(table_buffer_.data());
        result = source_.counter_table(table, &size);
    }
    if (result != NO_ERROR) return false;
    std::unordered_map<std::uint32_t, const VESMO_IFCOUNTERS*> by_index;
    by_index.reserve(table->dwNumEntries);
    for (DWORD i = 0; i < table->dwNumEntries; ++i) by_index.emplace(table->table[i].dwIndex, &table->table[i]);
    for (std::uint32_t index : indexes) {
        AdapterReading a;
        a.index = index;
        if (auto it = by_index.find(index); it != by_index.end()) {
            a.ok = true;
            a.counter_bits = it->second->dwCounterBits == 32 ? 32 : 64;
            a.in_octets = it->second->qwInOctets;
            a.out_octets = it->second->qwOutOctets;
        }
        reading.adapters.push_back(a);
    }
    return true;
}

std::uint64_t CounterGrowth(std::uint64_t baseline, std::uint64_t current, std::uint32_t bits) {
    if (bits == 32) return (current - baseline) & 0xFFFFFFFFull;
    return current >= baseline ? current - baseline : current;
}

void Baselines::Rebase(const Reading& reading) {
    bases_.clear();
    for (const auto& a : reading.adapters)
        if (a.ok) bases_[a.index] = {a.in_octets, a.out_octets};
}

Growth Baselines::Advance(const Reading& reading) {
    Growth growth;
    for (const auto& a : reading.adapters) {
        auto it = bases_.find(a.index);
        if (!a.ok) {
            if (it != bases_.end()) bases_.erase(it);
            continue;
        }
        if (it == bases_.end()) {
            bases_[a.index] = {a.in_octets, a.out_octets};
            continue;
        }
        growth.in_octets += CounterGrowth(it->second.in, a.in_octets, a.counter_bits);
        growth.out_octets += CounterGrowth(it->second.out, a.out_octets, a.counter_bits);
        it->second = {a.in_octets, a.out_octets};
    }
    return growth;
}

double RateFromGrowth(std::uint64_t growth_octets, std::uint32_t interval_ms) {
    if (interval_ms == 0) return 0.0;
    return static_cast<double>(growth_octets) * 8.0 / static_cast<double>(interval_ms) * 1000.0;
}

}  // namespace sampling
