// One reading of a TCP connection table (IPv4 or IPv6), kept as the module returned it.
#pragma once

#include <cstddef>
#include <span>
#include <utility>

#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/sized_call.h"

namespace dialogs {

// Takes a buffer that holds a table (a 4-byte count, then the rows); rows beyond the buffer's
// end are not counted.
template <typename Table, typename Row>
class RecordTable {
  public:
    explicit RecordTable(iphlp::ResultBuffer buffer) : buffer_(std::move(buffer)) {
        constexpr std::size_t kHeader = offsetof(Table, table);
        if (buffer_.size() < kHeader) return;
        const auto* table = reinterpret_cast<const Table*>(buffer_.data());
        const std::size_t room = (buffer_.size() - kHeader) / sizeof(Row);
        count_ = table->dwNumEntries < room ? table->dwNumEntries : room;
    }

    std::size_t size() const { return count_; }
    std::span<const Row> rows() const {
        if (count_ == 0) return {};
        return {reinterpret_cast<const Table*>(buffer_.data())->table, count_};
    }
    const Row& operator[](std::size_t i) const { return rows()[i]; }

  private:
    iphlp::ResultBuffer buffer_;
    std::size_t count_ = 0;
};

using TcpTable = RecordTable<iphlp::MIB_TCPTABLE, iphlp::MIB_TCPROW>;
using Tcp6Table = RecordTable<iphlp::MIB_TCP6TABLE, iphlp::MIB_TCP6ROW>;

}  // namespace dialogs
