#include "dialogs/connection_model.h"

#include <algorithm>
#include <iterator>

#include "dialogs/dialog_texts.h"

namespace dialogs {

Ipv6Bytes BytesOf(const iphlp::IN6_ADDR& address) {
    Ipv6Bytes bytes;
    std::copy(std::begin(address.Byte), std::end(address.Byte), bytes.begin());
    return bytes;
}

std::string ScriptAddressOfRow(const TcpTable* table, const Tcp6Table* table6, std::size_t row) {
    const std::size_t v4 = table != nullptr ? table->size() : 0;
    if (row < v4) return DottedAddress((*table)[row].dwRemoteAddr);
    if (table6 == nullptr || row - v4 >= table6->size()) return {};
    const iphlp::MIB_TCP6ROW& entry = (*table6)[row - v4];
    return Ipv6AddressText(entry.RemoteAddr, entry.dwRemoteScopeId);
}

bool IsUnspecifiedAddress(const std::string& address) {
    return address == "0.0.0.0" || address == "::";
}

void ConnectionListModel::SetTable(std::shared_ptr<const TcpTable> table,
                                   std::shared_ptr<const HostNames> names,
                                   std::shared_ptr<const Tcp6Table> table6,
                                   std::shared_ptr<const HostNames6> names6) {
    beginResetModel();
    table_ = std::move(table);
    names_ = std::move(names);
    table6_ = std::move(table6);
    names6_ = std::move(names6);
    endResetModel();
}

void ConnectionListModel::Clear() { SetTable(nullptr, nullptr); }

int ConnectionListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(Ipv4Rows() + (table6_ ? table6_->size() : 0));
}

int ConnectionListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ConnectionListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return CellText(index.row(), index.column());
}

QVariant ConnectionListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    switch (section) {
        case kRemoteAddress:
            return QStringLiteral("Remote IP");
        case kRemotePort:
        case kLocalPort:
            return QStringLiteral("Port");
        case kLocalAddress:
            return QStringLiteral("Local IP");
        case kStatus:
            return QStringLiteral("Status");
        default:
            return {};
    }
}

QString ConnectionListModel::CellText(int row, int column) const {
    if (row < 0) return {};
    if (static_cast<std::size_t>(row) >= Ipv4Rows()) {
        const std::size_t at = static_cast<std::size_t>(row) - Ipv4Rows();
        if (!table6_ || at >= table6_->size()) return {};
        const iphlp::MIB_TCP6ROW& entry = (*table6_)[at];
        switch (column) {
            case kRemoteAddress:
                return AddressText6(entry.RemoteAddr, entry.dwRemoteScopeId);
            case kRemotePort:
                return entry.State == iphlp::MIB_TCP_STATE_LISTEN
                           ? QStringLiteral("0")
                           : QString::number(PortFromField(entry.dwRemotePort));
            case kLocalAddress:
                return AddressText6(entry.LocalAddr, entry.dwLocalScopeId);
            case kLocalPort:
                return QString::number(PortFromField(entry.dwLocalPort));
            case kStatus: {
                const auto name = TcpStateNames(entry.State);
                return name ? QString::fromStdString(*name) : QString();
            }
            default:
                return {};
        }
    }
    const iphlp::MIB_TCPROW& entry = (*table_)[static_cast<std::size_t>(row)];
    switch (column) {
        case kRemoteAddress:
            return AddressText(entry.dwRemoteAddr);
        case kRemotePort:
            // A listening entry has no remote end, whatever its port field holds.
            return entry.dwState == iphlp::MIB_TCP_STATE_LISTEN
                       ? QStringLiteral("0")
                       : QString::number(PortFromField(entry.dwRemotePort));
        case kLocalAddress:
            return AddressText(entry.dwLocalAddr);
        case kLocalPort:
            return QString::number(PortFromField(entry.dwLocalPort));
        case kStatus: {
            const auto name = TcpStateNames(entry.dwState);
            return name ? QString::fromStdString(*name) : QString();
        }
        default:
            return {};
    }
}

QString ConnectionListModel::AddressText(iphlp::DWORD address) const {
    if (names_) {
        const auto found = names_->find(address);
        if (found != names_->end()) return found->second;
    }
    return QString::fromStdString(DottedAddress(address));
}

QString ConnectionListModel::AddressText6(const iphlp::IN6_ADDR& address,
                                          iphlp::DWORD scope_id) const {
    if (names6_) {
        const auto found = names6_->find(BytesOf(address));
        if (found != names6_->end()) return found->second;
    }
    return QString::fromStdString(Ipv6AddressText(address, scope_id));
}

}  // namespace dialogs
