// The rows of the connection list: row i shows entry i of one TCP table. Texts are made when a
// row is painted, so a table of any size opens at once.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "dialogs/tcp_table.h"

namespace dialogs {

// Host names found for addresses (network byte order); an address without one shows dotted.
using HostNames = std::unordered_map<iphlp::DWORD, QString>;
// The same for IPv6 addresses, by their 16 bytes.
using Ipv6Bytes = std::array<iphlp::BYTE, 16>;
using HostNames6 = std::map<Ipv6Bytes, QString>;
Ipv6Bytes BytesOf(const iphlp::IN6_ADDR& address);

// The remote address of row `row` as the scripts get it: dotted for an IPv4 row, the short IPv6
// form after them (the IPv6 rows follow the IPv4 ones); empty for a row past both tables.
std::string ScriptAddressOfRow(const TcpTable* table, const Tcp6Table* table6, std::size_t row);
// A listening entry's remote address: "0.0.0.0" or "::".
bool IsUnspecifiedAddress(const std::string& address);

class ConnectionListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { kRemoteAddress, kRemotePort, kLocalAddress, kLocalPort, kStatus, kColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Shows a table, then the IPv6 table's rows; with names, addresses that have one show it
    // instead of the numeric form.
    void SetTable(std::shared_ptr<const TcpTable> table, std::shared_ptr<const HostNames> names,
                  std::shared_ptr<const Tcp6Table> table6 = nullptr,
                  std::shared_ptr<const HostNames6> names6 = nullptr);
    void Clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The text of one cell, as the list shows it.
    QString CellText(int row, int column) const;

  private:
    QString AddressText(iphlp::DWORD address) const;
    QString AddressText6(const iphlp::IN6_ADDR& address, iphlp::DWORD scope_id) const;
    std::size_t Ipv4Rows() const { return table_ ? table_->size() : 0; }

    std::shared_ptr<const TcpTable> table_;
    std::shared_ptr<const HostNames> names_;
    std::shared_ptr<const Tcp6Table> table6_;
    std::shared_ptr<const HostNames6> names6_;
};

}  // namespace dialogs
