/*
 * Holds the loops of a connection's two worker threads. The reader connects once, reports the
 * outcome, then feeds each chunk to a frame reader and hands on the finished frames until it is
 * stopped or an error ends it. The writer sleeps until a frame is queued and writes frames in the
 * order they came. Each Terminate sets its flag before it cancels the link, so a thread woken by
 * the cancel finds the flag set and leaves without reporting an error.
 */
#include "net/UnitCommThread.h"

#include <chrono>
#include <vector>

#include "net/DataPackage.h"

namespace {

using Clock = std::chrono::steady_clock;

// A deadline already past gives 0; a count of -1 cast to uint32_t would be UINT32_MAX, which means
// waiting without limit.
uint32_t msLeft(Clock::time_point deadline) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return ms <= 0 ? 0 : uint32_t(ms);
}

}  // namespace

// thread_ is declared last so that the members Execute uses exist before the thread starts; keep
// it last.
VConnectAndReadThread::VConnectAndReadThread(std::shared_ptr<ICommLink> link,
                                             std::shared_ptr<ICommLinkListenerNotify> notify,
                                             const TCommTimeouts& timeouts)
    : link_(std::move(link)), notify_(std::move(notify)), timeouts_(timeouts), thread_([this] { Execute(); }) {}

VConnectAndReadThread::~VConnectAndReadThread() {
  Terminate();
  if (thread_.joinable()) thread_.join();
}

void VConnectAndReadThread::Terminate() {
  terminated_ = true;
  link_->Cancel();
}

void VConnectAndReadThread::Execute() {
  std::string error;
  const bool connected = link_->Connect(error);
  if (terminated_) return;
  // Also after a failed attempt: the owner learns that the attempt is over.
  notify_->NotifyConnected(connected);
  if (!connected) {
    notify_->NotifyError(error);
    return;
  }
  TIncomingFrameReader reader;
  std::vector<std::string> frames;
  std::string chunk;
  Clock::time_point frameStart;
  while (!terminated_) {
    // Between frames the wait has no limit. Inside one it is what remains of FrameMs: with 30000
    // ms and 12000 gone, 18000. Further chunks do not renew the time, so a slow trickle of bytes
    // cannot stretch it.
    const uint32_t wait = reader.InFrame()
                              ? msLeft(frameStart + std::chrono::milliseconds(timeouts_.FrameMs))
                              : UINT32_MAX;
    chunk.clear();
    TcpResult result = link_->ReadString(chunk, wait, error);
    if (terminated_ || result == TcpResult::Cancelled) return;
    if (result == TcpResult::Timeout) {
      notify_->NotifyError("a frame did not arrive whole within " + std::to_string(timeouts_.FrameMs) + " ms");
      return;
    }
    if (result != TcpResult::Ok) {
      notify_->NotifyError(error);
      return;
    }
    // Must come before Feed, which changes InFrame: only a chunk that begins a frame sets the
    // start, one that continues a frame keeps the old one.
    if (!reader.InFrame()) frameStart = Clock::now();
    frames.clear();
    const bool wellFormed = reader.Feed(chunk.data(), chunk.size(), frames, error);
    // The frames before a fault are delivered, then the fault.
    for (std::string& frame : frames)
      if (!notify_->NotifyReceived(std::move(frame))) return;
    // A frame begun inside this chunk starts its time now, after any wait for the GUI
    // thread above, which is no fault of the server's.
    if (!frames.empty()) frameStart = Clock::now();
    if (!wellFormed) {
      notify_->NotifyError(error);
      return;
    }
  }
}

// As in the reader, thread_ has to stay the last member, since Execute uses the mutex and the
// queue at once.
VWriteThread::VWriteThread(std::shared_ptr<ICommLink> link, std::shared_ptr<ICommLinkListenerNotify> notify)
    : link_(std::move(link)), notify_(std::move(notify)), thread_([this] { Execute(); }) {}

VWriteThread::~VWriteThread() {
  Terminate();
  if (thread_.joinable()) thread_.join();
}

void VWriteThread::Enqueue(std::string frame) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(frame));
  }
  wake_.notify_one();
}

// The flag is set under the lock so that the writer cannot miss the wake-up between testing its
// condition and going to sleep.
void VWriteThread::Terminate() {
  {
    std::lock_guard lock(mutex_);
    terminated_ = true;
  }
  wake_.notify_one();
  link_->Cancel();
}

void VWriteThread::Execute() {
  for (;;) {
    std::string frame;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return terminated_ || !queue_.empty(); });
      if (terminated_) return;
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    // Written and reported outside the lock: Enqueue and Terminate never wait on a write.
    std::string error;
    // A failed write does not end the loop: it is reported, and the next frame is taken.
    if (link_->Write(frame, error)) continue;
    {
      // A write broken off by Terminate's own Cancel is no error to report.
      std::lock_guard lock(mutex_);
      if (terminated_) return;
    }
    notify_->NotifyError(error);
  }
}
