/*
 * Ties one connection to the packer that frames its outgoing text. Most calls pass straight to the
 * connection; Send first checks state and length, then logs, packs and queues. The packer outlives
 * each single link, so packet ids run on until Disconnect resets them.
 */
#include "net/UnitCommManager.h"

#include "net/DebugLog.h"
#include "platform/DebugOutput.h"

VCommManager::VCommManager(const TCommLinkInfo& info)
    : packer_(std::make_unique<TDataPackCheck>()), linkInfo_(info), comm_(std::make_unique<VIndyComm>()) {}

VCommManager::~VCommManager() { comm_.reset(); }

void VCommManager::SetListener(ICommListener* listener) { comm_->SetListener(listener); }

void VCommManager::SetCipherKey(TCipherState* state) { comm_->SetCipherState(state); }

void VCommManager::SetTimeouts(const TCommTimeouts& timeouts) { comm_->SetTimeouts(timeouts); }

void VCommManager::Connect() { comm_->OpenLink(linkInfo_); }

void VCommManager::ConnectTo(const TCommLinkInfo& info) { comm_->OpenLink(info); }

bool VCommManager::Send(std::string_view text) {
  if (comm_->GetState() != kCommConnected) return false;
  // Tested ahead of LogSent and Pack, so a refused text appears neither in the sent log nor in the
  // packer.
  if (kPacketOverhead + text.size() > kMaxFrameLength) {
    DebugOutput("Refused to send a " + std::to_string(text.size()) +
                "-byte message: its frame does not fit the four-digit length");
    return false;
  }
  LogSent(text);
  std::string frame;
  packer_->Pack(text, frame);
  comm_->Write(std::move(frame));
  return true;
}

uint8_t VCommManager::GetState() const { return comm_->GetState(); }

void VCommManager::Disconnect() {
  packer_->ResetPackID();
  comm_->Close();
}
