// The rotation-injection protocol over a real loopback socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "DevMode/DataInjectorReceiver.h"
#include "DevMode/RotationInjectionServer.h"

using namespace Varnok;

namespace {
struct Client {
  int fd = -1;
  explicit Client(uint16_t port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~Client() {
    if (fd >= 0) ::close(fd);
  }
  void Send(int32_t type, const std::vector<unsigned char>& payload, int32_t announced = -1) {
    std::vector<unsigned char> b(8);
    const int32_t len = announced >= 0 ? announced : static_cast<int32_t>(payload.size());
    std::memcpy(b.data(), &type, 4);  // the test host is little-endian like the protocol
    std::memcpy(b.data() + 4, &len, 4);
    b.insert(b.end(), payload.begin(), payload.end());
    ASSERT_EQ(::send(fd, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size()));
  }
  // The answer byte; -1 when none came within `ms`, -2 when the server closed.
  int Answer(int ms) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return -1;
    unsigned char c = 0;
    ssize_t n = ::recv(fd, &c, 1, 0);
    return n == 1 ? c : -2;
  }
};

std::vector<unsigned char> Floats(float a, float b, float c) {
  std::vector<unsigned char> v(12);
  std::memcpy(v.data(), &a, 4);
  std::memcpy(v.data() + 4, &b, 4);
  std::memcpy(v.data() + 8, &c, 4);
  return v;
}

class InjectionTest : public ::testing::Test {
 protected:
  std::atomic<long long> frames{0};
  RotationInjectionServer server{[this] { return frames.load(); }};
  void SetUp() override { ASSERT_TRUE(server.Start(0)); }
  // The listener thread applied `n` messages (within 2 s).
  bool AppliedWithin(uint64_t n) {
    for (int i = 0; i < 200 && server.Latest().sequence < n; ++i) usleep(10000);
    return server.Latest().sequence >= n;
  }
};
}  // namespace

TEST_F(InjectionTest, TypeOneSetsXYZFromXZYAndIsAnsweredTwoFramesLater) {
  Client c(server.Port());
  ASSERT_GE(c.fd, 0);
  frames = 10;
  c.Send(1, Floats(10, 30, 20));  // x, z, y on the wire
  EXPECT_EQ(c.Answer(300), -1);
  ASSERT_TRUE(AppliedWithin(1));
  auto r = server.Latest();
  EXPECT_EQ(r.sequence, 1u);
  EXPECT_FLOAT_EQ(r.x, 10);
  EXPECT_FLOAT_EQ(r.y, 20);
  EXPECT_FLOAT_EQ(r.z, 30);
  frames = 11;
  EXPECT_EQ(c.Answer(300), -1);
  frames = 12;
  EXPECT_EQ(c.Answer(1000), 1);

  // Other types are read and ignored; with the reference frame passed they answer at once.
  frames = 20;
  c.Send(2, {1, 2, 3, 4});
  EXPECT_EQ(c.Answer(1000), 1);
  EXPECT_EQ(server.Latest().sequence, 1u);
}

TEST_F(InjectionTest, OtherTypeOnAFreshConnectionAnswersAtOnce) {
  frames = 5;  // the reference frame of a new connection is 0
  Client c(server.Port());
  c.Send(2, {9, 9, 9, 9});
  EXPECT_EQ(c.Answer(1000), 1);
  c.Send(7, {});
  EXPECT_EQ(c.Answer(1000), 1);
}

TEST_F(InjectionTest, OversizedOrNegativeLengthClosesAndTheNextClientIsServed) {
  for (int32_t bad : {600, -1}) {
    SCOPED_TRACE(bad);
    Client c(server.Port());
    std::vector<unsigned char> header(8);
    int32_t type = 1;
    std::memcpy(header.data(), &type, 4);
    std::memcpy(header.data() + 4, &bad, 4);
    ASSERT_EQ(::send(c.fd, header.data(), 8, MSG_NOSIGNAL), 8);
    EXPECT_EQ(c.Answer(2000), -2);
  }
  // A split message (header, then the payload in pieces) is still read whole.
  frames = 100;
  Client c(server.Port());
  auto payload = Floats(1, 2, 3);
  int32_t head[2] = {1, 12};
  ASSERT_EQ(::send(c.fd, head, 8, MSG_NOSIGNAL), 8);
  ASSERT_EQ(::send(c.fd, payload.data(), 5, MSG_NOSIGNAL), 5);
  EXPECT_EQ(c.Answer(200), -1);
  ASSERT_EQ(::send(c.fd, payload.data() + 5, 7, MSG_NOSIGNAL), 7);
  ASSERT_TRUE(AppliedWithin(1));
  frames = 102;
  EXPECT_EQ(c.Answer(1000), 1);
  EXPECT_FLOAT_EQ(server.Latest().y, 3);
  // A short type-1 payload carries no rotation and is not read past its end.
  c.Send(1, {1, 2, 3, 4});
  EXPECT_EQ(c.Answer(1000), 1);
  EXPECT_EQ(server.Latest().sequence, 1u);
}

TEST(InjectionListener, StartsOnlyInADeveloperBuildAndOnLoopback) {
  DataInjectorReceiver::Reset();
  const bool started = DataInjectorReceiver::StartListener(0);
  EXPECT_EQ(started, DataInjectorReceiver::Available);
  EXPECT_EQ(DataInjectorReceiver::IsStarted(), DataInjectorReceiver::Available);
  if (started) {
    Client c(DataInjectorReceiver::Port());
    EXPECT_GE(c.fd, 0);
  }
  DataInjectorReceiver::StopListener();
  DataInjectorReceiver::StopListener();  // harmless twice, and when it never ran
  EXPECT_FALSE(DataInjectorReceiver::IsStarted());
  EXPECT_EQ(DataInjectorReceiver::Port(), 0);
}
