#include "sampling/counters.h"

#include <algorithm>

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
            if (source_.if_counters != nullptr) {
                VESMO_IFCOUNTERS row{};
                row.dwIndex = index;
                if (source_.if_counters(&row) == NO_ERROR) {
                    a.ok = true;
                    a.counter_bits = row.dwCounterBits == 32 ? 32 : 64;
                    a.in_octets = row.qwInOctets;
                    a.out_octets = row.qwOutOctets;
                }
            } else if (source_.if_entry != nullptr) {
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
    // The module gives rows in index order and the adapters come in index order too, so one
    // walk with a cursor finds every row (a lookup per adapter into a map cost more than the
    // kernel's dump at a thousand adapters). Rows out of order are sorted first; of rows with
    // the same index the first wins.
    const VESMO_IFCOUNTERS* rows = table->table;
    const std::size_t count = table->dwNumEntries;
    auto less = [](const VESMO_IFCOUNTERS& a, const VESMO_IFCOUNTERS& b) {
        return a.dwIndex < b.dwIndex;
    };
    std::vector<VESMO_IFCOUNTERS> sorted;
    if (!std::is_sorted(rows, rows + count, less)) {
        sorted.assign(rows, rows + count);
        std::stable_sort(sorted.begin(), sorted.end(), less);
        rows = sorted.data();
    }
    std::size_t cursor = 0;
    for (std::uint32_t index : indexes) {
        AdapterReading a;
        a.index = index;
        const VESMO_IFCOUNTERS* hit = nullptr;
        if (cursor < count && rows[cursor].dwIndex == index &&
            (cursor == 0 || rows[cursor - 1].dwIndex != index)) {
            hit = &rows[cursor];
        } else {
            auto it = std::lower_bound(
                rows, rows + count, index,
                [](const VESMO_IFCOUNTERS& row, std::uint32_t i) { return row.dwIndex < i; });
            if (it != rows + count && it->dwIndex == index) hit = it;
        }
        if (hit != nullptr) {
            cursor = static_cast<std::size_t>(hit - rows) + 1;
            a.ok = true;
            a.counter_bits = hit->dwCounterBits == 32 ? 32 : 64;
            a.in_octets = hit->qwInOctets;
            a.out_octets = hit->qwOutOctets;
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
        if (a.ok) bases_.push_back({a.index, a.in_octets, a.out_octets});
}

const Baselines::Base* Baselines::Find(std::size_t position, std::uint32_t index) const {
    if (position < bases_.size() && bases_[position].index == index) return &bases_[position];
    for (const Base& b : bases_)
        if (b.index == index) return &b;
    return nullptr;
}

Growth Baselines::Advance(const Reading& reading) {
    Growth growth;
    next_.clear();
    std::size_t expected = 0;  // where the next adapter's baseline should be
    for (const AdapterReading& a : reading.adapters) {
        if (!a.ok) continue;  // its baseline is dropped
        const Base* base = Find(expected, a.index);
        next_.push_back({a.index, a.in_octets, a.out_octets});
        if (base == nullptr) continue;  // new: this reading is its baseline
        expected = static_cast<std::size_t>(base - bases_.data()) + 1;
        growth.in_octets += CounterGrowth(base->in, a.in_octets, a.counter_bits);
        growth.out_octets += CounterGrowth(base->out, a.out_octets, a.counter_bits);
    }
    bases_.swap(next_);
    return growth;
}

void Baselines::Forget(std::uint32_t index) {
    bases_.erase(std::remove_if(bases_.begin(), bases_.end(),
                                [&](const Base& b) { return b.index == index; }),
                 bases_.end());
}

double RateFromGrowth(std::uint64_t growth_octets, double elapsed_ms) {
    if (!(elapsed_ms > 0.0)) return 0.0;
    return static_cast<double>(growth_octets) * 8.0 / elapsed_ms * 1000.0;
}

double ElapsedMs(std::chrono::steady_clock::time_point from,
                 std::chrono::steady_clock::time_point to, std::uint32_t interval_ms) {
    if (to <= from) return static_cast<double>(interval_ms);
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace sampling
