// Entry points of the IP Helper module for Linux: machine-wide parameters and the TCP table.
#include <unistd.h>

#include <cstdlib>

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/fs_root.h"
#include "platform/linux/network_params.h"
#include "platform/linux/network_params_source.h"
#include "platform/linux/tcp_source.h"

using namespace iphlp;
namespace lx = vesmo::linux_iphlp;

extern "C" {

__attribute__((visibility("default"))) DWORD GetNetworkParams(FIXED_INFO* pFixedInfo,
                                                              ULONG* pOutBufLen) {
    if (pOutBufLen == nullptr) return ERROR_INVALID_PARAMETER;
    char host[MAX_HOSTNAME_LEN + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return ERROR_GEN_FAILURE;
    const lx::FsRoot root = lx::FsRoot::FromVariable(std::getenv(lx::kFsRootVariable));
    return lx::WriteFixedInfo(lx::ReadNetworkParams(root, host), pFixedInfo, pOutBufLen);
}

__attribute__((visibility("default"))) DWORD GetTcpTable(MIB_TCPTABLE* pTcpTable, ULONG* pdwSize,
                                                         BOOL bOrder) {
    const lx::FsRoot root = lx::FsRoot::FromVariable(std::getenv(lx::kFsRootVariable));
    const lx::TcpSource source = lx::TcpSourceFromVariable(std::getenv(lx::kTcpSourceVariable));
    return lx::FillTcpTable(root, source, pTcpTable, pdwSize, bOrder);
}

__attribute__((visibility("default"))) DWORD GetTcp6Table(MIB_TCP6TABLE* TcpTable,
                                                          ULONG* SizePointer, BOOL Order) {
    const lx::FsRoot root = lx::FsRoot::FromVariable(std::getenv(lx::kFsRootVariable));
    const lx::TcpSource source = lx::TcpSourceFromVariable(std::getenv(lx::kTcpSourceVariable));
    return lx::FillTcp6Table(root, source, TcpTable, SizePointer, Order);
}
}
