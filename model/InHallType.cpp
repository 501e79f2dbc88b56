#include "model/InHallType.h"

#include "platform/TextCodec.h"

namespace {
// The hall keeps the newest 50 chat lines (up to 100 before a cut).
constexpr int32_t kHallChatLines = 50;
}  // namespace

THallData::THallData()
    : LotteryText(Gbk(kLotteryTextUtf8)),
      users_(std::make_unique<TUserList>()),
      rooms_(std::make_unique<TRoomList>()),
      friends_(std::make_unique<TFriendList>(*users_)),
      chat_(std::make_unique<TChatList>()),
      nameList_(std::make_unique<TStringArray>()),
      mission_(std::make_unique<TNewPlayerMissionData>()),
      taskProps_(std::make_unique<TTaskPropDataManager>()) {
  chat_->SetMaxCount(kHallChatLines);
}

THallData::~THallData() {
  // The friend list goes first: it borrows the user list.
  friends_.reset();
  users_.reset();
  rooms_.reset();
  chat_.reset();
  nameList_.reset();
  taskProps_.reset();
  mission_.reset();
}
