#pragma once
// The server's end of one client link: the client's frames (length digits, packet id, text,
// check value) cut by the client's own frame reader and checked, its "1111" texts
// deciphered; the server's texts framed as the client reads them, "1111" ones enciphered
// with the session state. Nothing the client sends is trusted: a bad length field, a short
// frame or a wrong check value ends the link, and every wait has a time-out.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/DataPackage.h"
#include "net/PacketCipher.h"
#include "platform/TcpSocket.h"

// One line for the server's log (what it sent and received, why a link ended).
using TPracticeLog = std::function<void(std::string_view line)>;

enum class TLinkRead { Message, Timeout, Closed, Broken };

class TPracticeLink {
 public:
  using TReceivedHook = std::function<void(std::string_view label, std::string_view text)>;
  TPracticeLink(std::unique_ptr<TcpSocket> socket, std::string label, TPracticeLog log, TReceivedHook received = {});

  // The next text of the client (flag, name, fields; "1111" ones deciphered), waiting up to
  // timeoutMs in all. Closed: the client went (also mid-frame, which is logged); Broken: it
  // sent something that is no frame of the link, and the link is closed.
  TLinkRead Read(std::string& text, uint32_t timeoutMs);

  // flagAndText as the client receives it; a "1111" text is enciphered with the session
  // state, which must be set. False when the client is gone or the frame would not fit
  // the four-digit length field (nothing is sent then).
  bool Send(std::string_view flagAndText);
  bool SendPlain(std::string_view name, const std::vector<std::string>& fields);
  bool SendEnciphered(std::string_view name, const std::vector<std::string>& fields);

  // The state both directions advance, set once the enciphered logon is through.
  void SetSession(const TCipherState& state) {
    session_ = state;
    hasSession_ = true;
  }
  bool HasSession() const { return hasSession_; }
  TCipherState& Session() { return session_; }

  // Ends every wait of the link now (from any thread).
  void Cancel() { socket_->Cancel(); }
  const std::string& Label() const { return label_; }
  void Log(std::string_view line) const;

 private:
  // Takes one frame off the queue into text; false when it is no frame of the link.
  bool takeFrame(std::string& text);

  std::unique_ptr<TcpSocket> socket_;
  std::string label_;
  TPracticeLog log_;
  TReceivedHook received_;
  TIncomingFrameReader reader_;
  std::deque<std::string> frames_;
  TCipherState session_{};
  bool hasSession_ = false;
};

// "%04X" of the length and the text: a frame as servers send it; empty when it would not
// fit the length field.
std::string ServerFrameOf(std::string_view flagAndText);
