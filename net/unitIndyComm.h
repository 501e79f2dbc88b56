#pragma once
// The socket connection: TCP directly or through a SOCKS 4/5 proxy, a reader and a writer
// thread, and every event delivered to the listener on the GUI thread through the message
// queue. Events still queued when the link is closed, opened anew or destroyed are
// dropped, and so are events for a listener object that has gone.

#include <cstdint>
#include <memory>
#include <string>

#include "net/PacketCipher.h"
#include "net/UnitCommInter.h"
#include "net/UnitCommThread.h"

class VConnectAndReadThread;
class VWriteThread;

class VIndyComm : public VAbstractComm {
 public:
  VIndyComm();
  ~VIndyComm() override;  // clears the listener first, so no event fires

  // Stops both threads (never waiting on a frame, a connect or the GUI), then, when the
  // state was not 0, sets it to 0 and fires OnDisconnected.
  void Close() override;
  // Queues a framed text for the writer; only while connected.
  void Write(std::string frame) override;
  // Deciphers a "1111" text after its flag with the cipher state, logs it, fires OnReceive.
  void DeliverPacket(std::string text) override;
  void SetListener(ICommListener* listener) override;

  // The state stays the owner's; nullptr: enciphered texts are dropped and logged.
  void SetCipherState(TCipherState* state) { cipherState_ = state; }
  TCipherState* GetCipherState() const { return cipherState_; }
  void SetTimeouts(const TCommTimeouts& timeouts) { timeouts_ = timeouts; }

 protected:
  void Open() override;

 private:
  class Session;

  void stopThreads();
  ICommListener* liveListener() const;
  void handleConnected(uint64_t session, bool connected);
  void handleError(uint64_t session, const std::string& text);

  VMsgObject events_;  // the target of the threads' posts: gone with the connection
  std::shared_ptr<Session> session_;
  std::unique_ptr<VConnectAndReadThread> reader_;
  std::unique_ptr<VWriteThread> writer_;
  uint64_t sessionId_ = 0;
  TCipherState* cipherState_ = nullptr;
  TCommTimeouts timeouts_;
  MessageTargetHandle listenerHandle_ = 0;  // when the listener object is a message object
};
