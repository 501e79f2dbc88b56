/*
 * Runs a TcpListener and a client in one process over loopback and pins down how each wait ends.
 * The first part connects, accepts and sends four bytes each way; the second drives Accept into an
 * error, a time-out and a cancel.
 */
#include "platform/TcpListener.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(TcpListener, AcceptsOnTheLoopbackAddressAndCarriesBytesBothWays) {
  TcpListener listener;
  std::string error;
  // Port 0 lets the system pick a free port, which Port() then reports.
  ASSERT_TRUE(listener.Listen(0, error)) << error;
  ASSERT_NE(listener.Port(), 0);
  EXPECT_FALSE(listener.Listen(0, error));  // once only

  TcpSocket client;
  // Connect succeeds before Accept is called because the system completes the handshake in the
  // listen backlog, so one thread can do both.
  ASSERT_EQ(client.Connect("127.0.0.1", listener.Port(), 2000, error), TcpResult::Ok) << error;
  std::unique_ptr<TcpSocket> peer;
  ASSERT_EQ(listener.Accept(peer, 2000, error), TcpResult::Ok) << error;
  ASSERT_EQ(client.WriteAll("ping", 4, 2000, error), TcpResult::Ok);
  char got[4];
  ASSERT_EQ(peer->ReadExact(got, 4, 2000, error), TcpResult::Ok);
  EXPECT_EQ(std::string(got, 4), "ping");
  ASSERT_EQ(peer->WriteAll("pong", 4, 2000, error), TcpResult::Ok);
  ASSERT_EQ(client.ReadExact(got, 4, 2000, error), TcpResult::Ok);
  EXPECT_EQ(std::string(got, 4), "pong");

  // The accepted peer's waits end at Cancel like any socket's.
  peer->Cancel();
  size_t n = 0;
  EXPECT_EQ(peer->ReadSome(got, 4, n, UINT32_MAX, error), TcpResult::Cancelled);
}

TEST(TcpListener, AWaitEndsAtItsTimeOutOrAtCancelFromAnotherThread) {
  TcpListener listener;
  std::string error;
  std::unique_ptr<TcpSocket> peer;
  EXPECT_EQ(listener.Accept(peer, 0, error), TcpResult::Error);  // not listening yet
  ASSERT_TRUE(listener.Listen(0, error)) << error;
  EXPECT_EQ(listener.Accept(peer, 1, error), TcpResult::Timeout);

  TcpResult result = TcpResult::Ok;
  std::thread waiter([&] {
    std::string e;
    result = listener.Accept(peer, UINT32_MAX, e);
  });
  // Cancel may run before the thread has reached Accept. Both orders give Cancelled, since a
  // cancel stays in force for later waits.
  listener.Cancel();
  waiter.join();
  EXPECT_EQ(result, TcpResult::Cancelled);
  EXPECT_EQ(peer, nullptr);
  EXPECT_EQ(listener.Accept(peer, UINT32_MAX, error), TcpResult::Cancelled);  // and every later wait
}

}  // namespace
