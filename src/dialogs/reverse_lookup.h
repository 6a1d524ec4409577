// Reverse name lookups of IPv4 and IPv6 addresses, run in parallel off the user-interface thread.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/iphlp/iphlp_types.h"

namespace dialogs {

// Gives the host name of an address (network byte order, as in the TCP table), or nothing.
// Called from several threads at once.
using ReverseResolver = std::function<std::optional<std::string>(iphlp::DWORD address)>;

// The system's reverse lookup (getnameinfo, a name required).
std::optional<std::string> ResolveWithGetNameInfo(iphlp::DWORD address);

// The same for an IPv6 address (its 16 bytes in network order).
using ReverseResolver6 = std::function<std::optional<std::string>(const iphlp::IN6_ADDR& address)>;
std::optional<std::string> ResolveWithGetNameInfo6(const iphlp::IN6_ADDR& address);

// Lookups are slow waits, not work: many run at once.
inline constexpr int kLookupThreads = 64;

// Looks every address up once, on worker threads. When every answer is in, done runs on the
// receiver's thread with the names in the order of the addresses. Cancelling (or destroying
// the batch) means done never runs; workers that are still waiting for an answer finish on
// their own and touch nothing but the batch's shared state.
class LookupBatch {
  public:
    using Names = std::vector<std::optional<std::string>>;
    using Done = std::function<void(Names names)>;
    // One lookup, whatever its address family.
    using Lookup = std::function<std::optional<std::string>()>;

    LookupBatch(std::vector<iphlp::DWORD> addresses, ReverseResolver resolver, QObject* receiver,
                Done done, int max_threads = kLookupThreads);
    // The names come in the order of the lookups.
    LookupBatch(std::vector<Lookup> lookups, QObject* receiver, Done done,
                int max_threads = kLookupThreads);
    ~LookupBatch();
    LookupBatch(const LookupBatch&) = delete;
    LookupBatch& operator=(const LookupBatch&) = delete;

    void Cancel();

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace dialogs
