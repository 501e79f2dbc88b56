/*
 * Carries texts between one client socket and the practice server. Read feeds socket bytes to the
 * frame reader, queues the finished frames and passes one at a time through takeFrame, which
 * checks, deciphers and logs it; Send does the reverse for one text per call. Both directions use
 * the same session state, so SetSession must come before the first enciphered text either way, and
 * texts must be processed in the order they travel.
 */
#include "tools/practice-server/PracticeLink.h"

#include <chrono>
#include <vector>

#include "net/DebugLog.h"
#include "net/GameMessageFormat.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

uint32_t remainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  // A passed deadline gives 0; cast directly, a negative remainder would become a huge unsigned
  // wait.
  return left <= 0 ? 0 : static_cast<uint32_t>(left);
}

// The log shows the enciphered logon and the key list masked, as the client's own log does.
std::string shown(std::string_view text) {
  if (text.substr(0, kFlagLength) == kCipherFlag && text.find("[ch_Logon]") != std::string_view::npos)
    return std::string(kCipherFlag) + "[ch_Logon]********";
  return MaskSecretFields(text);
}

}  // namespace

std::string ServerFrameOf(std::string_view flagAndText) {
  if (flagAndText.size() > kMaxFrameLength) return {};
  const size_t n = flagAndText.size();
  // Four hex digits that count the flag and text only, not themselves: 300 bytes give "012C".
  std::string frame = {kHex[n >> 12 & 15], kHex[n >> 8 & 15], kHex[n >> 4 & 15], kHex[n & 15]};
  return frame + std::string(flagAndText);
}

TPracticeLink::TPracticeLink(std::unique_ptr<TcpSocket> socket, std::string label, TPracticeLog log,
                             TReceivedHook received)
    : socket_(std::move(socket)), label_(std::move(label)), log_(std::move(log)), received_(std::move(received)) {}

void TPracticeLink::Log(std::string_view line) const {
  if (log_) log_(label_ + " " + std::string(line));
}

bool TPracticeLink::takeFrame(std::string& text) {
  const std::string frame = std::move(frames_.front());
  frames_.pop_front();
  // Length digits, packet id, at least a flag, the 8-byte check value.
  if (frame.size() < kFrameLengthDigits + kPacketOverhead + kFlagLength) {
    Log("refused: a frame too short to hold a text");
    return false;
  }
  const std::string_view body = std::string_view(frame).substr(kFrameLengthDigits);
  // The check value covers the packet id and the text but not the length digits. The size test
  // above keeps the subtraction from wrapping.
  const std::string_view checked = body.substr(0, body.size() - 8);
  const TPacketCheckValue check = PacketCheckValue(checked);
  if (body.substr(body.size() - 8) != std::string_view(reinterpret_cast<const char*>(check.data()), check.size())) {
    Log("refused: a frame whose check value does not match");
    return false;
  }
  // Drops the packet id, so the text starts at its flag.
  text = std::string(checked.substr(1));
  if (text.substr(0, kFlagLength) == kCipherFlag) {
    if (!hasSession_) {
      Log("refused: an enciphered text before any session state");
      return false;
    }
    // The flag travels in clear, so only what follows it is deciphered, in place and at the same
    // length.
    DecipherBuffer(text.data() + kFlagLength, text.data() + kFlagLength, text.size() - kFlagLength, session_);
  }
  const std::string visible = shown(text);
  Log("received " + visible);
  if (received_) received_(label_, visible);
  return true;
}

TLinkRead TPracticeLink::Read(std::string& text, uint32_t timeoutMs) {
  // Fixed once, so a client that trickles bytes cannot stretch the wait beyond timeoutMs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // One read can bring several frames; those left over are served here before the socket is
    // touched, even with a time-out of 0.
    if (!frames_.empty()) {
      if (takeFrame(text)) return TLinkRead::Message;
      socket_->Cancel();
      return TLinkRead::Broken;
    }
    char buffer[4096];
    size_t got = 0;
    std::string error;
    const TcpResult result = socket_->ReadSome(buffer, sizeof buffer, got, remainingMs(deadline), error);
    if (result == TcpResult::Timeout) return TLinkRead::Timeout;
    if (result != TcpResult::Ok) {
      if (reader_.InFrame()) Log("the client left in the middle of a frame");
      else if (result == TcpResult::Error) Log("link error: " + error);
      return TLinkRead::Closed;
    }
    std::vector<std::string> frames;
    const bool good = reader_.Feed(buffer, got, frames, error);
    for (auto& frame : frames) frames_.push_back(std::move(frame));
    // Frames completed ahead of the bad bytes are still handed out first; the link is refused here
    // only when there are none.
    if (!good && frames_.empty()) {
      Log("refused: " + error);
      socket_->Cancel();
      return TLinkRead::Broken;
    }
  }
}

bool TPracticeLink::Send(std::string_view flagAndText) {
  std::string text(flagAndText);
  // Tested before enciphering, so a text too long to send does not advance the session state.
  if (text.size() > kMaxFrameLength) {
    Log("not sent (longer than a frame holds): " + text.substr(0, 40) + "...");
    return false;
  }
  Log("sent " + shown(text));
  if (text.substr(0, kFlagLength) == kCipherFlag) {
    if (!hasSession_) {
      Log("not sent: no session state for an enciphered text");
      return false;
    }
    EncipherBuffer(text.data() + kFlagLength, text.data() + kFlagLength, text.size() - kFlagLength, session_);
  }
  const std::string frame = ServerFrameOf(text);
  std::string error;
  if (socket_->WriteAll(frame.data(), frame.size(), 10000, error) != TcpResult::Ok) {
    Log("send failed: " + error);
    return false;
  }
  return true;
}

bool TPracticeLink::SendPlain(std::string_view name, const std::vector<std::string>& fields) {
  return Send(BuildGameMessage(name, fields));
}

bool TPracticeLink::SendEnciphered(std::string_view name, const std::vector<std::string>& fields) {
  return Send(std::string(kCipherFlag) + BuildGameMessageBody(name, fields));
}
