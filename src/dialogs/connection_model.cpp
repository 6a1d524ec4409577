#include "dialogs/connection_model.h"

#include "dialogs/dialog_texts.h"

namespace dialogs {

void ConnectionListModel::SetTable(std::shared_ptr<const TcpTable> table,
                                   std::shared_ptr<const HostNames> names) {
    beginResetModel();
    table_ = std::move(table);
    names_ = std::move(names);
    endResetModel();
}

void ConnectionListModel::Clear() { SetTable(nullptr, nullptr); }

int ConnectionListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !table_) return 0;
    return static_cast<int>(table_->size());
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
    if (!table_ || row < 0 || static_cast<std::size_t>(row) >= table_->size()) return {};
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
            const auto name = TcpStateName(entry.dwState);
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

}  // namespace dialogs
