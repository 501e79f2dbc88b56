#pragma once
// The hall's task-prop data: the guild-league list, made and freed with the manager.

#include "foundation/unitInter.h"
#include "model/ConsortiaLeagueData.h"

class TTaskPropDataManager : public VObject {
 public:
  TConsortianLeagueCaseData& GetLeagueList() { return leagueList_; }
  const TConsortianLeagueCaseData& GetLeagueList() const { return leagueList_; }

 private:
  TConsortianLeagueCaseData leagueList_;
};
