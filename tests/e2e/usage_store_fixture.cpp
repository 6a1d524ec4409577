// Writes a usage store for the real-display tests: one adapter, eth0, with the given bytes on days
// counted back from today. Usage: usage_store_fixture PATH DAYS_AGO RECEIVED SENT [...]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "usage/clock.h"
#include "usage/store.h"

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fputs("usage: usage_store_fixture PATH DAYS_AGO RECEIVED SENT [...]\n", stderr);
        return 2;
    }
    usage::StoreError error;
    auto store = usage::Store::Open(argv[1], usage::Store::Mode::kWrite, &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", error.detail.c_str());
        return 1;
    }
    const usage::Date today = usage::Now().date;
    std::uint64_t received = 0, sent = 0;
    std::int64_t at = 1;
    std::vector<usage::Observation> writes;
    const auto seen = [&](usage::Date date) {
        usage::Observation o;
        o.boot_id = "fixture";
        o.boot_ns = at++ * 1000000000;
        o.date = date;
        usage::AdapterSample a;
        a.key = "02-56-45-53-00-0A";
        a.name = "eth0";
        a.has_device = true;
        a.received = received;
        a.sent = sent;
        o.adapters = {a};
        writes.push_back(o);
    };
    seen(today);  // the baseline
    for (int i = 2; i + 2 < argc; i += 3) {
        received += std::strtoull(argv[i + 1], nullptr, 10);
        sent += std::strtoull(argv[i + 2], nullptr, 10);
        seen(usage::AddDays(today, -std::atoi(argv[i])));
    }
    const usage::RecordResult r = store->Record(writes);
    if (r.error) std::fprintf(stderr, "%s\n", r.error.detail.c_str());
    return r.error ? 1 : 0;
}
