// The module's exported GetNetworkParams and GetTcpTable, bound as the program binds them, with the
// filesystem root and the TCP source chosen through the module's variables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "support/scoped_variable.h"
#include "support/temp_dir.h"

namespace vesmo::linux_iphlp {
namespace {

using testsupport::ScopedVariable;
using testsupport::TempDir;

class ModuleEntry : public ::testing::Test {
  protected:
    void SetUp() override {
        module_ = iphlp::Module(iphlp::ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
        ASSERT_TRUE(module_);
    }
    iphlp::Module module_;
};

TEST_F(ModuleEntry, GetNetworkParamsByTheTwoCallConvention) {
    TempDir tree;
    tree.Write("/etc/resolv.conf",
               "search corp.example\nnameserver 192.0.2.1\nnameserver 192.0.2.2\n");
    tree.Write("/proc/sys/net/ipv4/ip_forward", "1\n");
    ScopedVariable root("VESMO_IPHLP_ROOT", tree.path());
    auto get = module_.Proc<iphlp::GetNetworkParamsFn>(iphlp::kGetNetworkParams);
    ASSERT_NE(get, nullptr);

    iphlp::ULONG size = 0;
    EXPECT_EQ(get(nullptr, &size), iphlp::ERROR_BUFFER_OVERFLOW);
    std::vector<std::byte> buffer(size);
    auto* info = reinterpret_cast<iphlp::FIXED_INFO*>(buffer.data());
    ASSERT_EQ(get(info, &size), iphlp::NO_ERROR);

    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_STREQ(info->HostName, host);
    EXPECT_STREQ(info->DomainName, "corp.example");
    ASSERT_NE(info->DnsServerList.Next, nullptr);
    EXPECT_STREQ(info->DnsServerList.IpAddress.String, "192.0.2.1");
    EXPECT_STREQ(info->DnsServerList.Next->IpAddress.String, "192.0.2.2");
    EXPECT_EQ(info->CurrentDnsServer, &info->DnsServerList);
    EXPECT_EQ(info->EnableRouting, 1u);
    EXPECT_EQ(get(info, nullptr), iphlp::ERROR_INVALID_PARAMETER);
}

TEST_F(ModuleEntry, GetTcpTableReadsProcFileUnderTheRootWhenAskedTo) {
    TempDir tree;
    tree.Write("/proc/net/tcp",
               "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
               "timeout inode\n"
               "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0 "
               "       0 1 1 0000000000000000 100 0 0 10 0\n"
               "   1: 0100007F:0050 0100007F:C350 01 00000000:00000000 00:00000000 00000000     0 "
               "       0 2 1 0000000000000000 20 4 30 10 -1\n");
    ScopedVariable root("VESMO_IPHLP_ROOT", tree.path());
    ScopedVariable source("VESMO_IPHLP_TCP_SOURCE", "proc");
    auto get = module_.Proc<iphlp::GetTcpTableFn>(iphlp::kGetTcpTable);
    ASSERT_NE(get, nullptr);

    iphlp::ULONG size = 0;
    EXPECT_EQ(get(nullptr, &size, 1), iphlp::ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GE(size, sizeof(iphlp::DWORD) + 2 * sizeof(iphlp::MIB_TCPROW));
    std::vector<std::byte> buffer(size);
    auto* table = reinterpret_cast<iphlp::MIB_TCPTABLE*>(buffer.data());
    ASSERT_EQ(get(table, &size, 1), iphlp::NO_ERROR);
    ASSERT_EQ(table->dwNumEntries, 2u);
    // Sorted: local port 80 before 8080 on the same address.
    const auto* port = reinterpret_cast<const unsigned char*>(&table->table[0].dwLocalPort);
    EXPECT_EQ(port[0] * 256 + port[1], 80);
    EXPECT_EQ(table->table[0].dwState, iphlp::MIB_TCP_STATE_ESTAB);
    EXPECT_EQ(table->table[1].dwState, iphlp::MIB_TCP_STATE_LISTEN);
    EXPECT_EQ(get(table, nullptr, 1), iphlp::ERROR_INVALID_PARAMETER);
}

TEST_F(ModuleEntry, GetTcpTableWithoutAnySourceIsNotSupported) {
    TempDir tree;  // no /proc/net/tcp in it
    ScopedVariable root("VESMO_IPHLP_ROOT", tree.path());
    ScopedVariable source("VESMO_IPHLP_TCP_SOURCE", "proc");
    auto get = module_.Proc<iphlp::GetTcpTableFn>(iphlp::kGetTcpTable);
    iphlp::ULONG size = 0;
    EXPECT_EQ(get(nullptr, &size, 1), iphlp::ERROR_NOT_SUPPORTED);
}

TEST_F(ModuleEntry, VesmoGetBootIdReadsTheKernelsIdUnderTheRoot) {
    auto get = module_.Proc<iphlp::VesmoGetBootIdFn>(iphlp::kVesmoGetBootId);
    ASSERT_NE(get, nullptr);
    char id[64] = {};
    iphlp::ULONG size = sizeof id;
    {
        TempDir tree;
        tree.Write("/proc/sys/kernel/random/boot_id", "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n");
        ScopedVariable root("VESMO_IPHLP_ROOT", tree.path());
        iphlp::ULONG small = 4;
        EXPECT_EQ(get(id, &small), iphlp::ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(small, 37u);
        ASSERT_EQ(get(id, &size), iphlp::NO_ERROR);
        EXPECT_STREQ(id, "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
        EXPECT_EQ(get(id, nullptr), iphlp::ERROR_INVALID_PARAMETER);
    }
    TempDir empty;
    ScopedVariable root("VESMO_IPHLP_ROOT", empty.path());
    size = sizeof id;
    EXPECT_EQ(get(id, &size), iphlp::ERROR_NOT_SUPPORTED);
}

}  // namespace
}  // namespace vesmo::linux_iphlp
