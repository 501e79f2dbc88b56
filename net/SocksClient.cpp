/*
 * Runs the client half of a SOCKS 4 or SOCKS 5 handshake, blocking until the proxy has answered or
 * the time is up. SocksConnect builds one Handshake, which carries the socket, the deadline and
 * the caller's error text, and passes it to socks4 or socks5. Those two build each request as a
 * byte string and do all their sending and reading through the Handshake, which words the errors.
 * A false from it ends the attempt with its stored result, while a refusal found in the proxy's
 * bytes ends it through fail.
 */
#include "net/SocksClient.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Holds references to the socket and the caller's error string, so it must not outlive the call
// that made it. The deadline is fixed at construction and shared by all steps: with 10000 ms, a
// greeting that took 4000 leaves 6000 for the rest.
class Handshake {
 public:
  Handshake(TcpSocket& socket, uint32_t timeoutMs, std::string& error)
      : socket_(socket), deadline_(Clock::now() + std::chrono::milliseconds(timeoutMs)), error_(error) {}

  bool send(const std::string& bytes) {
    result_ = socket_.WriteAll(bytes.data(), bytes.size(), left(), error_);
    return ok("sending to the proxy");
  }
  bool read(void* buffer, size_t size) {
    result_ = socket_.ReadExact(buffer, size, left(), error_);
    return ok("reading the proxy's answer");
  }
  // Does not touch result_, which may still be Ok, so the caller has to return this value and not
  // result().
  TcpResult fail(std::string why) {
    error_ = std::move(why);
    return TcpResult::Error;
  }
  TcpResult result() const { return result_; }

 private:
  // Stops at 0 because a negative count cast to uint32_t would turn into a wait of weeks.
  uint32_t left() const {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    return ms <= 0 ? 0 : uint32_t(ms);
  }
  // Puts the name of the step in front of the socket's own message; on a timeout that message is
  // replaced altogether.
  bool ok(const char* what) {
    if (result_ == TcpResult::Ok) return true;
    if (result_ == TcpResult::Timeout) error_ = std::string("the proxy did not answer in time (") + what + ")";
    else error_ = std::string(what) + ": " + error_;
    return false;
  }

  TcpSocket& socket_;
  Clock::time_point deadline_;
  std::string& error_;
  TcpResult result_ = TcpResult::Ok;
};

// High byte first, as both protocols want it: port 1080 is 0x0438 and gives the bytes 04 38.
std::string portBytes(uint16_t port) { return {char(port >> 8), char(port & 0xFF)}; }

TcpResult socks4(Handshake& h, const TSocksInfo& socks, const std::string& host, uint16_t port) {
  in_addr ip{};
  const bool numeric = inet_pton(AF_INET, host.c_str(), &ip) == 1;
  const std::string user = socks.Authenticate ? socks.User : std::string();
  // In the request a zero byte ends the user and the host, so one inside either would cut the
  // field short and shift what follows.
  if (user.find('\0') != std::string::npos || host.find('\0') != std::string::npos)
    return h.fail("the SOCKS 4 user or host holds a zero byte");
  std::string request = {4, 1};
  request += portBytes(port);
  // inet_pton leaves the address in network order, so its four bytes go in unchanged. The name
  // form needs the explicit length 4, as its text begins with zero bytes.
  if (numeric) request.append(reinterpret_cast<const char*>(&ip), 4);
  else request += std::string("\0\0\0\1", 4);  // 4a: the proxy looks the name up
  request += user;
  request += '\0';
  if (!numeric) {
    request += host;
    request += '\0';
  }
  if (!h.send(request)) return h.result();
  // Only the first two bytes are examined, but all eight must be read, or the rest would pass for
  // the start of the server's data.
  uint8_t reply[8];
  if (!h.read(reply, sizeof reply)) return h.result();
  if (reply[0] != 0) return h.fail("the proxy's answer is not SOCKS 4");
  if (reply[1] != 90) return h.fail("the SOCKS 4 proxy refused the connection (code " + std::to_string(reply[1]) + ")");
  return TcpResult::Ok;
}

const char* socks5Reason(uint8_t code) {
  switch (code) {
    case 1: return "general failure";
    case 2: return "not allowed by the rule set";
    case 3: return "network unreachable";
    case 4: return "host unreachable";
    case 5: return "connection refused";
    case 6: return "TTL expired";
    case 7: return "command not supported";
    case 8: return "address type not supported";
    default: return "unknown failure";
  }
}

TcpResult socks5(Handshake& h, const TSocksInfo& socks, const std::string& host, uint16_t port) {
  const bool login = socks.Authenticate != 0;
  // Each length travels in one byte, where 256 would arrive as 0.
  if (login && (socks.User.size() > 255 || socks.Password.size() > 255))
    return h.fail("the proxy user name or password is longer than 255 bytes");
  if (host.empty() || host.size() > 255) return h.fail("the host name does not fit a SOCKS 5 request");
  // Version, number of methods, then the methods: 0 is no login, 2 is user name and password. With
  // a login both are offered.
  std::string greeting = login ? std::string("\5\2\0\2", 4) : std::string("\5\1\0", 3);
  if (!h.send(greeting)) return h.result();
  uint8_t choice[2];
  if (!h.read(choice, 2)) return h.result();
  if (choice[0] != 5) return h.fail("the proxy's answer is not SOCKS 5");
  // The proxy may pick method 0 although a login was offered; then the user name and password are
  // not sent.
  if (choice[1] == 2 && login) {
    std::string auth = {1, char(socks.User.size())};
    auth += socks.User;
    auth += char(socks.Password.size());
    auth += socks.Password;
    if (!h.send(auth)) return h.result();
    uint8_t status[2];
    if (!h.read(status, 2)) return h.result();
    if (status[1] != 0) return h.fail("the SOCKS 5 proxy did not accept the user name and password");
  } else if (choice[1] != 0) {
    return h.fail(choice[1] == 2 ? "the SOCKS 5 proxy asks for a user name and password"
                                 : "the SOCKS 5 proxy accepts none of our authentication methods");
  }

  std::string request = {5, 1, 0};
  in_addr ip4{};
  in6_addr ip6{};
  // Literal addresses are tried first; anything else goes as a name with a length byte in front,
  // for the proxy to look up.
  if (inet_pton(AF_INET, host.c_str(), &ip4) == 1) {
    request += '\1';
    request.append(reinterpret_cast<const char*>(&ip4), 4);
  } else if (inet_pton(AF_INET6, host.c_str(), &ip6) == 1) {
    request += '\4';
    request.append(reinterpret_cast<const char*>(&ip6), 16);
  } else {
    request += '\3';
    request += char(host.size());
    request += host;
  }
  request += portBytes(port);
  if (!h.send(request)) return h.result();
  uint8_t reply[4];
  if (!h.read(reply, 4)) return h.result();
  if (reply[0] != 5) return h.fail("the proxy's answer is not SOCKS 5");
  if (reply[1] != 0) return h.fail(std::string("the SOCKS 5 proxy refused the connection: ") + socks5Reason(reply[1]));
  // The address type in the fourth byte tells how much of the answer is still to come; a name
  // brings its own length byte.
  size_t addressLength;
  if (reply[3] == 1) {
    addressLength = 4;
  } else if (reply[3] == 4) {
    addressLength = 16;
  } else if (reply[3] == 3) {
    uint8_t n;
    if (!h.read(&n, 1)) return h.result();
    addressLength = n;
  } else {
    return h.fail("the SOCKS 5 proxy's answer has an unknown address type");
  }
  // Room for the longest name and the port. The content is not used, but has to be taken off the
  // socket so that the next byte read belongs to the server; an IPv4 answer takes 4 + 2 = 6 bytes
  // here.
  uint8_t bound[255 + 2];
  if (!h.read(bound, addressLength + 2)) return h.result();
  return TcpResult::Ok;
}

}  // namespace

TcpResult SocksConnect(TcpSocket& socket, const TSocksInfo& socks, const std::string& host, uint16_t port,
                       uint32_t timeoutMs, std::string& error) {
  Handshake h(socket, timeoutMs, error);
  return socks.Version == 4 ? socks4(h, socks, host, port) : socks5(h, socks, host, port);
}
