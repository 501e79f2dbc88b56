/*
 * Takes what the photo loader and photo server report, keeps it in the photo cache or the attached
 * hall data, and asks for a new view where a picture is concerned.
 */
#include "hall/HallPhotoListener.h"

#include "hall/ResCache.h"
#include "model/InHallType.h"

void THallPhotoListener::PhotoLoaded(const std::string& name, const std::string& data) {
  PhotoCache().Put(name, data);
  refresh();
}

void THallPhotoListener::PhotoServerInfo(uint8_t flag, const std::string& text1, int32_t value,
                                         const std::string& text2) {
  // Null before Attach and after a detach; reports are then dropped.
  if (Data == nullptr) return;
  Data->PhotoServerFlag = flag;
  Data->PhotoServerText1 = text1;
  Data->PhotoServerValue = value;
  Data->PhotoServerText2 = text2;
}

void THallPhotoListener::OwnPhotoInfo(const std::string& name, const std::string& kind, const std::string& key,
                                      uint8_t loaded, int32_t value) {
  if (Data == nullptr) return;
  THallPhotoRecord& own = Data->OwnPhoto;
  own.Name = name;
  own.Custom = kind != "photo";
  own.Key = key;
  own.Loaded = loaded;
  own.Value = value;
  // Borrows the record inside the hall data, so it is valid only while that data lives.
  if (Join != nullptr) Join->Photo = &own;
  uint32_t size = 0;
  if (loaded == 0 || PhotoCache().Has(key, size)) refresh();
}
