#pragma once
// The client side of the SOCKS 4 and SOCKS 5 handshakes (RFC 1928, user and password by
// RFC 1929), on a socket already connected to the proxy.

#include <cstdint>
#include <string>

#include "net/UnitCommInter.h"
#include "platform/TcpSocket.h"

// Asks the proxy for a link to host:port within timeoutMs. SOCKS 4 when socks.Version is
// 4 (a host that is not an IPv4 address goes by the 4a form), else SOCKS 5. On failure
// error says why; the password never appears in it.
TcpResult SocksConnect(TcpSocket& socket, const TSocksInfo& socks, const std::string& host, uint16_t port,
                       uint32_t timeoutMs, std::string& error);
