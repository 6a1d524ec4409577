// One reading of the TCP connection table, kept as the module returned it.
#pragma once

#include <cstddef>
#include <span>
#include <utility>

#include "dialogs/sized_call.h"
#include "platform/iphlp/iphlp_types.h"

namespace dialogs {

class TcpTable {
  public:
    // Takes a buffer that holds a MIB_TCPTABLE; rows beyond the buffer's end are not counted.
    explicit TcpTable(ResultBuffer buffer) : buffer_(std::move(buffer)) {
        constexpr std::size_t kHeader = offsetof(iphlp::MIB_TCPTABLE, table);
        if (buffer_.size() < kHeader) return;
        const auto* table = reinterpret_cast<const iphlp::MIB_TCPTABLE*>(buffer_.data());
        const std::size_t room = (buffer_.size() - kHeader) / sizeof(iphlp::MIB_TCPROW);
        count_ = table->dwNumEntries < room ? table->dwNumEntries : room;
    }

    std::size_t size() const { return count_; }
    std::span<const iphlp::MIB_TCPROW> rows() const {
        if (count_ == 0) return {};
        return {reinterpret_cast<const iphlp::MIB_TCPTABLE*>(buffer_.data())->table, count_};
    }
    const iphlp::MIB_TCPROW& operator[](std::size_t i) const { return rows()[i]; }

  private:
    ResultBuffer buffer_;
    std::size_t count_ = 0;
};

}  // namespace dialogs
