/*
 * Both flags start open, and concurrent first calls still construct just one object.
 */
#include "shell/ZelvarLeagueData.h"

TZelvarLeagueData& GetZelvarLeagueData() {
  static TZelvarLeagueData data;
  return data;
}
