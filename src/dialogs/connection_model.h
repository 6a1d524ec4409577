// The rows of the connection list: row i shows entry i of one TCP table. Texts are made when a
// row is painted, so a table of any size opens at once.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <memory>
#include <unordered_map>

#include "dialogs/tcp_table.h"

namespace dialogs {

// Host names found for addresses (network byte order); an address without one shows dotted.
using HostNames = std::unordered_map<iphlp::DWORD, QString>;

class ConnectionListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { kRemoteAddress, kRemotePort, kLocalAddress, kLocalPort, kStatus, kColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Shows a table; with names, addresses that have one show it instead of the dotted form.
    void SetTable(std::shared_ptr<const TcpTable> table, std::shared_ptr<const HostNames> names);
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

    std::shared_ptr<const TcpTable> table_;
    std::shared_ptr<const HostNames> names_;
};

}  // namespace dialogs
