#include "dialogs/reverse_lookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QMetaObject>
#include <atomic>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace dialogs {

std::optional<std::string> ResolveWithGetNameInfo(iphlp::DWORD address) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    std::memcpy(&peer.sin_addr, &address, sizeof address);
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&peer), sizeof peer, host, sizeof host,
                    nullptr, 0, NI_NAMEREQD) != 0)
        return std::nullopt;
    return std::string(host);
}

std::optional<std::string> ResolveWithGetNameInfo6(const iphlp::IN6_ADDR& address) {
    sockaddr_in6 peer{};
    peer.sin6_family = AF_INET6;
    std::memcpy(&peer.sin6_addr, address.Byte, sizeof address.Byte);
    char host[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&peer), sizeof peer, host, sizeof host,
                    nullptr, 0, NI_NAMEREQD) != 0)
        return std::nullopt;
    return std::string(host);
}

struct LookupBatch::State {
    std::vector<Lookup> lookups;
    Names names;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> remaining{0};
    std::atomic<bool> cancelled{false};

    std::mutex lock;  // guards receiver and done
    QObject* receiver = nullptr;
    Done done;

    // Runs on a worker: takes addresses until none is left.
    static void Work(const std::shared_ptr<State>& state) {
        for (;;) {
            const std::size_t i = state->next.fetch_add(1);
            if (i >= state->lookups.size() || state->cancelled.load()) return;
            state->names[i] = state->lookups[i]();
            if (state->remaining.fetch_sub(1) == 1) Finish(state);
        }
    }

    // The last answer is in: hand the names to the receiver's thread, unless it is gone.
    static void Finish(const std::shared_ptr<State>& state) {
        std::lock_guard guard(state->lock);
        if (state->receiver == nullptr) return;
        // A call posted to an object that is destroyed before it runs is dropped with it.
        QMetaObject::invokeMethod(
            state->receiver, [state] { Deliver(state); }, Qt::QueuedConnection);
    }

    static void Deliver(const std::shared_ptr<State>& state) {
        Done done;
        {
            std::lock_guard guard(state->lock);
            if (state->cancelled.load() || !state->done) return;
            done = std::move(state->done);
            state->done = nullptr;
        }
        done(std::move(state->names));
    }
};

namespace {
std::vector<LookupBatch::Lookup> LookupsOf(std::vector<iphlp::DWORD> addresses,
                                           ReverseResolver resolver) {
    std::vector<LookupBatch::Lookup> lookups;
    lookups.reserve(addresses.size());
    auto shared = std::make_shared<ReverseResolver>(std::move(resolver));
    for (const iphlp::DWORD address : addresses)
        lookups.push_back([shared, address] { return (*shared)(address); });
    return lookups;
}
}  // namespace

LookupBatch::LookupBatch(std::vector<iphlp::DWORD> addresses, ReverseResolver resolver,
                         QObject* receiver, Done done, int max_threads)
    : LookupBatch(LookupsOf(std::move(addresses), std::move(resolver)), receiver, std::move(done),
                  max_threads) {}

LookupBatch::LookupBatch(std::vector<Lookup> lookups, QObject* receiver, Done done, int max_threads)
    : state_(std::make_shared<State>()) {
    state_->lookups = std::move(lookups);
    state_->names.resize(state_->lookups.size());
    state_->remaining = state_->lookups.size();
    state_->receiver = receiver;
    state_->done = std::move(done);

    if (state_->lookups.empty()) {
        State::Finish(state_);
        return;
    }
    const std::size_t wanted = std::min(
        state_->lookups.size(), static_cast<std::size_t>(max_threads < 1 ? 1 : max_threads));
    std::size_t started = 0;
    for (; started < wanted; ++started) {
        try {
            std::thread(State::Work, state_).detach();
        } catch (const std::system_error&) {
            break;  // fewer workers: the ones running take the rest
        }
    }
    if (started == 0) State::Work(state_);
}

LookupBatch::~LookupBatch() { Cancel(); }

void LookupBatch::Cancel() {
    std::lock_guard guard(state_->lock);
    state_->cancelled = true;
    state_->receiver = nullptr;
    state_->done = nullptr;
}

}  // namespace dialogs
