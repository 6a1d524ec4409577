// The main window over the Linux module against the real kernel: the window's thread enters a
// namespace made for the test, whose links the test deletes, re-creates and loads with known
// traffic from a second namespace joined by a veth pair.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "base/unique_fd.h"
#include "monitor/form1.h"
#include "support/form_fixture.h"
#include "support/message_boxes.h"
#include "support/netns.h"

namespace vesmo {
namespace {

using base::UniqueFd;
using testsupport::NetworkNamespace;
using namespace std::chrono;

constexpr int kPort = 40100;
constexpr std::size_t kPayload = 1000;
constexpr std::uint64_t kWireBytes = kPayload + 42;  // Ethernet 14, IPv4 20, UDP 8

struct LinkCounters {
    std::uint32_t index = 0;
    std::uint64_t rx_bytes = 0, rx_packets = 0;
};

LinkCounters IpLink(const NetworkNamespace& ns, const std::string& link) {
    const std::string json = ns.IpOutput({"-s", "-j", "link", "show", "dev", link}).output;
    static const std::regex index(R"re("ifindex":(\d+))re");
    static const std::regex rx(R"re("rx":\{"bytes":(\d+),"packets":(\d+))re");
    LinkCounters c;
    std::smatch m;
    if (std::regex_search(json, m, index)) c.index = static_cast<std::uint32_t>(std::stoul(m[1]));
    if (std::regex_search(json, m, rx)) {
        c.rx_bytes = std::stoull(m[1]);
        c.rx_packets = std::stoull(m[2]);
    }
    return c;
}

// Texts of the message boxes open now; they are closed, so each box is counted once.
class FormInNamespace : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = testsupport::WhyNoNamespaces()) GTEST_SKIP() << *why;
        std::string why;
        if (auto a = NetworkNamespace::Create("fa", &why))
            a_ = std::make_unique<NetworkNamespace>(std::move(*a));
        if (auto b = NetworkNamespace::Create("fb", &why))
            b_ = std::make_unique<NetworkNamespace>(std::move(*b));
        ASSERT_TRUE(a_ && b_) << why;
        bool ok = true;
        // IPv6 off before any link exists: no duplicate-address checks or router solicitations.
        for (const auto* ns : {a_.get(), b_.get()})
            ok &= ns->Exec({"sysctl", "-q", "-w", "net.ipv6.conf.all.disable_ipv6=1",
                            "net.ipv6.conf.default.disable_ipv6=1"});
        ASSERT_TRUE(ok && AddVeth());
        if (auto entry = a_->EnterOnThisThread())
            entry_ = std::make_unique<NetworkNamespace::ThreadEntry>(std::move(*entry));
        ASSERT_TRUE(entry_ != nullptr);
        // Bound and never read: no port-unreachable replies come back.
        sink_ = UniqueFd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        sockaddr_in at = Address("0.0.0.0");
        ASSERT_EQ(bind(sink_.get(), reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    }

    void TearDown() override {
        testsupport::CloseMessages();
        form_.reset();
        if (sender_pid_ > 0) {
            kill(sender_pid_, SIGTERM);
            waitpid(sender_pid_, nullptr, 0);
        }
        sink_ = UniqueFd();
        entry_.reset();
        unsetenv("VESMO_IPHLP_ROOT");
    }

    // veth-a in the first namespace (the watched adapter), its peer in the second; same names
    // and addresses every time.
    bool AddVeth() const {
        bool ok =
            a_->Ip({"link", "add", "veth-a", "address", "02:00:00:00:00:0a", "type", "veth", "peer",
                    "name", "veth-b", "address", "02:00:00:00:00:0b", "netns", b_->path()});
        ok &= b_->Ip({"addr", "add", "10.88.0.2/24", "dev", "veth-b"});
        ok &= b_->Ip({"link", "set", "veth-b", "up"});
        ok &= b_->Ip({"neigh", "add", "10.88.0.1", "lladdr", "02:00:00:00:00:0a", "dev", "veth-b",
                      "nud", "permanent"});
        ok &= a_->Ip({"link", "set", "veth-a", "up"});
        return ok && AddressTheReceiver("veth-a");
    }

    bool AddressTheReceiver(const std::string& link) const {
        return a_->Ip({"addr", "add", "10.88.0.1/24", "dev", link}) &&
               a_->Ip({"neigh", "add", "10.88.0.2", "lladdr", "02:00:00:00:00:0b", "dev", link,
                       "nud", "permanent"});
    }

    static sockaddr_in Address(const char* ip) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(kPort);
        inet_pton(AF_INET, ip, &a.sin_addr);
        return a;
    }

    // A second pair beside the first: `link` in the first namespace with address 02:..:0c,
    // its peer in the second, on 10.89.0.0/24.
    bool AddSecondVeth(const std::string& link) const {
        bool ok =
            a_->Ip({"link", "add", link, "address", "02:00:00:00:00:0c", "type", "veth", "peer",
                    "name", "veth-d", "address", "02:00:00:00:00:0d", "netns", b_->path()});
        ok &= b_->Ip({"addr", "add", "10.89.0.2/24", "dev", "veth-d"});
        ok &= b_->Ip({"link", "set", "veth-d", "up"});
        ok &= b_->Ip({"neigh", "add", "10.89.0.1", "lladdr", "02:00:00:00:00:0c", "dev", "veth-d",
                      "nud", "permanent"});
        ok &= a_->Ip({"link", "set", link, "up"});
        ok &= a_->Ip({"addr", "add", "10.89.0.1/24", "dev", link});
        return ok && a_->Ip({"neigh", "add", "10.89.0.2", "lladdr", "02:00:00:00:00:0d", "dev",
                             link, "nud", "permanent"});
    }

    // count datagrams from the second namespace to the first; waits until the receiving link
    // counted them.
    void Send(int count, const std::string& link = "veth-a", const char* to_ip = "10.88.0.1") {
        const std::uint64_t before = IpLink(*a_, link).rx_packets;
        b_->RunInside([&] {
            UniqueFd sender(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
            const sockaddr_in to = Address(to_ip);
            std::vector<char> data(kPayload, 'v');
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(sendto(sender.get(), data.data(), data.size(), 0,
                                 reinterpret_cast<const sockaddr*>(&to), sizeof to),
                          static_cast<ssize_t>(data.size()));
        });
        const auto deadline = steady_clock::now() + seconds(5);
        while (IpLink(*a_, link).rx_packets < before + static_cast<std::uint64_t>(count)) {
            ASSERT_LT(steady_clock::now(), deadline) << "the datagrams did not arrive";
            std::this_thread::sleep_for(milliseconds(5));
        }
    }

    void MakeForm(std::vector<std::string> args, bool scripted_clock) {
        monitor::FormEnvironment env =
            testsupport::FormEnvironmentIn(dir_, VESMO_BIN_DIR, std::move(args));
        env.fatal_message = [](const QString& text) { ADD_FAILURE() << text.toStdString(); };
        env.open_document = [](const QString&, const QString&) {};
        if (scripted_clock) env.monotonic_now = [this] { return now_; };
        form_ = std::make_unique<monitor::TForm1>(std::move(env));
        ASSERT_FALSE(form_->Terminated());
        form_->Timer1.SetEnabled(false);  // the test ticks
        form_->Timer1.SetInterval(1000);
    }

    // One tick one second later on the scripted clock; gives the received rate.
    double Tick() {
        now_ += seconds(1);
        form_->Timer1Timer();
        return form_->RateHistory.rcvd[form_->RateHistory.history_pos];
    }

    std::unique_ptr<NetworkNamespace> a_, b_;
    std::unique_ptr<NetworkNamespace::ThreadEntry> entry_;
    UniqueFd sink_;
    testsupport::TempDir dir_;
    std::unique_ptr<monitor::TForm1> form_;
    steady_clock::time_point now_{seconds(1000)};
    pid_t sender_pid_ = -1;
};

TEST_F(FormInNamespace, ARecreatedAdapterIsSampledAgainWithinTwoTicks) {
    MakeForm({"02-00-00-00-00-0a"}, true);
    ASSERT_FALSE(form_->menu_adapall->Checked());
    int boxes = testsupport::CloseMessages();
    Send(50);
    EXPECT_DOUBLE_EQ(Tick(), 50.0 * kWireBytes * 8);
    const std::uint32_t old_index = IpLink(*a_, "veth-a").index;

    ASSERT_TRUE(a_->Ip({"link", "del", "veth-a"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(Tick(), 0.0);
        boxes += testsupport::CloseMessages();
    }
    ASSERT_TRUE(AddVeth());
    const std::uint32_t new_index = IpLink(*a_, "veth-a").index;
    ASSERT_NE(new_index, old_index);
    Send(30);  // before the first tick that finds it: part of its new baseline, no spike
    const double first = Tick();
    boxes += testsupport::CloseMessages();
    EXPECT_DOUBLE_EQ(first, 0.0);
    Send(40);
    EXPECT_DOUBLE_EQ(Tick(), 40.0 * kWireBytes * 8);
    boxes += testsupport::CloseMessages();
    EXPECT_EQ(form_->menu_if->Items(1)->Tag, new_index);
    EXPECT_LE(boxes, 1);
}

TEST_F(FormInNamespace, TheSumCountsTrafficThroughABridgedCardOnce) {
    // The classic host: the "card" veth-a is a port of the bridge br-a, which holds the
    // address, so every datagram is counted by both. A fixture sysfs gives veth-a a device.
    ASSERT_TRUE(a_->Ip({"addr", "flush", "dev", "veth-a"}));
    ASSERT_TRUE(a_->Ip({"link", "add", "br-a", "type", "bridge", "stp_state", "0"}));
    ASSERT_TRUE(a_->Ip({"link", "set", "veth-a", "master", "br-a"}));
    ASSERT_TRUE(a_->Ip({"link", "set", "br-a", "up"}));
    ASSERT_TRUE(AddressTheReceiver("br-a"));
    const std::string sys = dir_.File("root/sys");
    const std::string card = sys + "/class/net/veth-a";
    ASSERT_EQ(
        std::system(("mkdir -p " + card + " " + sys + "/devices/pci0000:00/0000:00:03.0").c_str()),
        0);
    std::ofstream(card + "/ifindex") << IpLink(*a_, "veth-a").index << "\n";
    ASSERT_EQ(symlink("../../../devices/pci0000:00/0000:00:03.0", (card + "/device").c_str()), 0);

    struct Case {
        bool card_stand_in;
        int links_counted;
    };
    for (const Case c : {Case{true, 1}, Case{false, 2}}) {
        if (c.card_stand_in)
            setenv("VESMO_IPHLP_ROOT", dir_.File("root").c_str(), 1);
        else
            unsetenv("VESMO_IPHLP_ROOT");
        MakeForm({}, true);
        ASSERT_TRUE(form_->menu_adapall->Checked());
        EXPECT_EQ(form_->menu_if->Count(), 3);  // each adapter stays choosable
        const std::uint64_t veth_before = IpLink(*a_, "veth-a").rx_bytes;
        const std::uint64_t bridge_before = IpLink(*a_, "br-a").rx_bytes;
        Send(25);
        const double rate = Tick();
        const std::uint64_t veth = IpLink(*a_, "veth-a").rx_bytes - veth_before;
        const std::uint64_t bridge = IpLink(*a_, "br-a").rx_bytes - bridge_before;
        ASSERT_GT(bridge, 0u) << "the traffic did not cross the bridge";
        EXPECT_EQ(veth, 25 * kWireBytes);
        const auto counted = static_cast<double>(c.links_counted == 1 ? veth : veth + bridge);
        EXPECT_DOUBLE_EQ(rate, counted * 8) << c.card_stand_in;
        form_.reset();
    }
}

TEST_F(FormInNamespace, AGoneAdapterIsNotSwappedForAnotherOfItsAddress) {
    // A bridge with the address of its card, as bridges, bonds, VLANs and macvlans have.
    const auto add_bridge = [this] {
        return a_->Ip({"link", "add", "br-a", "address", "02:00:00:00:00:0a", "type", "bridge"});
    };
    ASSERT_TRUE(add_bridge());
    // Of the two items with that address the later, the bridge, is chosen.
    MakeForm({"02-00-00-00-00-0a"}, true);
    ASSERT_EQ(form_->menu_if->Count(), 3);
    const vcl::TMenuItem* bridge = form_->menu_if->Items(2);
    ASSERT_TRUE(bridge->Checked());
    const std::uint32_t bridge_index = IpLink(*a_, "br-a").index;
    ASSERT_EQ(bridge->Tag, bridge_index);
    int boxes = testsupport::CloseMessages();
    EXPECT_DOUBLE_EQ(Tick(), 0.0);

    ASSERT_TRUE(a_->Ip({"link", "del", "br-a"}));
    for (int i = 0; i < 3; ++i) {
        Send(20);  // over the card, which is not the chosen adapter
        EXPECT_DOUBLE_EQ(Tick(), 0.0) << "tick " << i;
        boxes += testsupport::CloseMessages();
    }
    EXPECT_EQ(boxes, 1) << "the loss is reported once";
    EXPECT_EQ(bridge->Tag, bridge_index);
    EXPECT_TRUE(bridge->Checked());

    // The bridge itself back, under a new index: it is the chosen adapter again, silently.
    ASSERT_TRUE(add_bridge());
    const std::uint32_t new_index = IpLink(*a_, "br-a").index;
    ASSERT_NE(new_index, bridge_index);
    EXPECT_DOUBLE_EQ(Tick(), 0.0);
    EXPECT_DOUBLE_EQ(Tick(), 0.0);
    EXPECT_EQ(testsupport::CloseMessages(), 0);
    EXPECT_EQ(bridge->Tag, new_index);
}

TEST_F(FormInNamespace, AnAdapterThatAppearsLaterIsOfferedAndCounted) {
    MakeForm({}, true);
    ASSERT_TRUE(form_->menu_adapall->Checked());
    ASSERT_EQ(form_->menu_if->Count(), 2);
    int boxes = testsupport::CloseMessages();
    EXPECT_DOUBLE_EQ(Tick(), 0.0);

    // A tether comes up: offered at the next tick, and its traffic is in the sum after it.
    ASSERT_TRUE(AddSecondVeth("veth-c"));
    EXPECT_DOUBLE_EQ(Tick(), 0.0);
    ASSERT_EQ(form_->menu_if->Count(), 3);
    const vcl::TMenuItem* tether = form_->menu_if->Items(2);
    EXPECT_EQ(tether->Hint, "02-00-00-00-00-0C");
    EXPECT_EQ(tether->Tag, IpLink(*a_, "veth-c").index);
    EXPECT_TRUE(tether->Visible());
    Send(30, "veth-c", "10.89.0.1");
    EXPECT_DOUBLE_EQ(Tick(), 30.0 * kWireBytes * 8);

    // Unplugged: its item leaves the menu, the sum stays chosen, nothing to report.
    ASSERT_TRUE(a_->Ip({"link", "del", "veth-c"}));
    EXPECT_DOUBLE_EQ(Tick(), 0.0);
    EXPECT_FALSE(tether->Visible());
    EXPECT_TRUE(form_->menu_adapall->Checked());
    boxes += testsupport::CloseMessages();
    EXPECT_EQ(boxes, 0);

    // Back: the same item, chosen; unplugged again, it stays chosen and in view.
    ASSERT_TRUE(AddSecondVeth("veth-c"));
    Tick();
    EXPECT_EQ(form_->menu_if->Count(), 3);
    EXPECT_TRUE(tether->Visible());
    form_->menu_if->Items(2)->Click();
    ASSERT_TRUE(tether->Checked());
    Send(10, "veth-c", "10.89.0.1");
    EXPECT_DOUBLE_EQ(Tick(), 10.0 * kWireBytes * 8);
    ASSERT_TRUE(a_->Ip({"link", "del", "veth-c"}));
    Tick();
    EXPECT_EQ(testsupport::CloseMessages(), 1);  // the chosen adapter's loss is told
    EXPECT_TRUE(tether->Checked());
    EXPECT_TRUE(tether->Visible());
}

// Stops this process for stop_ms after wait_ms, from a child of its own (given back).
pid_t StopMeLater(int wait_ms, int stop_ms) {
    const pid_t me = getpid();
    const pid_t child = fork();
    if (child != 0) return child;
    // Only calls that are safe after fork in a threaded process.
    timespec wait{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
    kill(me, SIGSTOP);
    timespec stop{stop_ms / 1000, (stop_ms % 1000) * 1000000L};
    nanosleep(&stop, nullptr);
    kill(me, SIGCONT);
    _exit(0);
}

TEST_F(FormInNamespace, EverySampleIsThePacedRateThoughTheProcessStalls) {
    constexpr double kWireBps = 8e6;  // as netpace is told below
    const std::string netpace = std::string(VESMO_BIN_DIR) + "/netpace";
    const std::vector<std::string> sender =
        b_->Inside({netpace, "send", "10.88.0.1", std::to_string(kPort), "8000000", "12",
                    std::to_string(kPayload)});
    std::vector<char*> argv;
    for (const auto& a : sender) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    sender_pid_ = fork();
    if (sender_pid_ == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    ASSERT_GT(sender_pid_, 0);
    // The pacer holds its rate from its second second on.
    const auto deadline = steady_clock::now() + seconds(10);
    while (IpLink(*a_, "veth-a").rx_bytes < static_cast<std::uint64_t>(kWireBps / 8 * 1.2)) {
        ASSERT_LT(steady_clock::now(), deadline) << "the paced sender sent nothing";
        std::this_thread::sleep_for(milliseconds(20));
    }
    MakeForm({"02-00-00-00-00-0a"}, false);  // the real monotonic clock
    testsupport::CloseMessages();
    // Ticks on time, late and early; before some of them the process is stopped a while.
    struct Gap {
        int ms;
        int stop_ms;  // 0: not stopped
    };
    for (const Gap g :
         {Gap{1000, 0}, Gap{1000, 600}, Gap{400, 0}, Gap{1200, 900}, Gap{700, 0}, Gap{1000, 300}}) {
        // Stopped shortly before the tick is due and past it: the tick comes late.
        const pid_t stopper = g.stop_ms > 0 ? StopMeLater(g.ms * 3 / 4, g.stop_ms) : -1;
        std::this_thread::sleep_for(milliseconds(g.ms));
        form_->Timer1Timer();
        const double rate = form_->RateHistory.rcvd[form_->RateHistory.history_pos];
        EXPECT_NEAR(rate, kWireBps, kWireBps * 0.01) << g.ms << " ms, stopped " << g.stop_ms;
        if (stopper > 0) waitpid(stopper, nullptr, 0);
    }
}

}  // namespace
}  // namespace vesmo
