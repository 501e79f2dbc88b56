#pragma once
// What the hall does when a photo loader or the photo server reports to it: loaded
// pictures go into the program's photo cache, and the photo server's values and the own
// photo's record go into the hall data. Nothing in the client calls these yet; a photo
// loader and a photo server would, in these slots.

#include <cstdint>
#include <functional>
#include <string>

class THallData;
struct TtagJoinSelf;

class IPhotoLoadListener {
 public:
  virtual ~IPhotoLoadListener() = default;
  virtual void PhotoLoadStarted(const std::string& name) = 0;
  // data: the picture's bytes.
  virtual void PhotoLoaded(const std::string& name, const std::string& data) = 0;
  virtual void PhotoLoadFinished() = 0;
};

class IPhotoServerListener {
 public:
  virtual ~IPhotoServerListener() = default;
  virtual void PhotoServerInfo(uint8_t flag, const std::string& text1, int32_t value, const std::string& text2) = 0;
  virtual void PhotoServerNotice(const std::string& text) = 0;
  virtual void PhotoServerAnswer(const std::string& name, const std::string& text) = 0;
  // kind "photo" is the stock picture, any other a picture of the user's own.
  virtual void OwnPhotoInfo(const std::string& name, const std::string& kind, const std::string& key,
                            uint8_t loaded, int32_t value) = 0;
  virtual void PhotoServerClosed(const std::string& text) = 0;
};

// The hall document's side of both: it fills the hall data it is attached to (borrowed)
// and asks the document to refresh its view.
class THallPhotoListener final : public IPhotoLoadListener, public IPhotoServerListener {
 public:
  explicit THallPhotoListener(std::function<void()> refreshView) : RefreshView(std::move(refreshView)) {}

  // Null detaches (the hall closed); the join record's photo is pointed at the own photo.
  void Attach(THallData* data, TtagJoinSelf* join) {
    Data = data;
    Join = join;
  }

  void PhotoLoadStarted(const std::string&) override {}
  // Into the photo cache, then the view.
  void PhotoLoaded(const std::string& name, const std::string& data) override;
  void PhotoLoadFinished() override {}

  void PhotoServerInfo(uint8_t flag, const std::string& text1, int32_t value, const std::string& text2) override;
  void PhotoServerNotice(const std::string&) override {}
  void PhotoServerAnswer(const std::string&, const std::string&) override {}
  // The own photo's record; the view is refreshed when the photo is not loaded yet, or
  // when its picture is in the cache already.
  void OwnPhotoInfo(const std::string& name, const std::string& kind, const std::string& key, uint8_t loaded,
                    int32_t value) override;
  void PhotoServerClosed(const std::string&) override {}

 private:
  void refresh() {
    if (RefreshView) RefreshView();
  }

  std::function<void()> RefreshView;
  THallData* Data = nullptr;
  TtagJoinSelf* Join = nullptr;
};
