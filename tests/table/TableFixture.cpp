/*
 * Drives a table document the way the hall and the main form would, with the hall's side played by
 * objects the fixture owns. A test calls join(), then startAndUnlock(), then posts game messages
 * and pumps them, and reads the results with takeSent() and takeLog(). join() takes the
 * dispatcher's lock and startAndUnlock() gives it back, so the two belong together.
 */
#include "tests/table/TableFixture.h"

#include <filesystem>

TTableJoinParts::TTableJoinParts() {
  joinRecord.RoomName = "T1";
  joinRecord.Seat = 0;
  joinRecord.OwnUser.Name = "me";
  joinRecord.Friends = &friends;
  joinRecord.Chat = &chat;
  joinRecord.NameList = &names;
  joinRecord.SavedMoney = &savedMoney;
  joinRecord.TimeBankTotal = &bankTotal;
  joinRecord.TimeBankCurrent = &bankCurrent;
}

TableDocTest::TableDocTest() {
  DispatchMessages();
  std::filesystem::create_directories(logs.Path() / "game");
  SetProgramFolder(logs.Path() / "game");
}

TableDocTest::~TableDocTest() {
  // The document goes while the dispatcher and hall it borrows still live; the pump then runs what
  // is still queued before the program folder is reset.
  doc.reset();
  DispatchMessages();
  SetProgramFolder({});
}

void TableDocTest::join(bool withController) {
  dispatcher.Lock();  // the hall's, at "[sh_Qiju_Join_Self]"
  TPaiRoomProcessFactory factory;
  if (withController) {
    factory = [this](const TPaiRoomProcessArgs&) {
      auto made = std::make_unique<TRecordingController>(log);
      // Read when the factory runs, so a test must set nextStartFailure before startAndUnlock().
      made->StartFailure = nextStartFailure;
      // Only borrowed: the controller itself is moved into the wrapper on the next line but one,
      // and this pointer dangles once that is destroyed.
      controller = made.get();
      ++controllersMade;
      return MakePaiRoomController(std::move(made));
    };
  }
  doc = std::make_unique<TRoomDoc>(TSceneHost{}, dispatcher, [this](std::string_view text) { sent.emplace_back(text); },
                                   &hall, joinRecord, factory);
  doc->SetOnFinish([this](TProcessCtrl&) { ++finished; });
}

void TableDocTest::startAndUnlock() {
  doc->Start();
  doc->UnlockDispatcher();
}

void TableDocTest::post(const std::string& name, const std::vector<std::string>& fields) {
  dispatcher.AddMessage(BuildGameMessage(name, fields));
}

void TableDocTest::seatFour() {
  const char* const seated[] = {"me", "p1", "p2", "p3"};
  for (int i = 0; i < 4; ++i) {
    TtagUser user;
    user.Name = seated[i];
    user.Money = 1000;
    hall.AddUser(user);
    post("[sg_Qiju_Join]", {"x", seated[i], std::to_string(i), "0"});
  }
  pump();
}

std::vector<std::string> TableDocTest::takeSent() {
  std::vector<std::string> out;
  // The swap leaves the member empty, so a second call returns only what was sent since the first.
  out.swap(sent);
  return out;
}

std::vector<std::string> TableDocTest::takeLog() {
  std::vector<std::string> out;
  out.swap(log);
  return out;
}
