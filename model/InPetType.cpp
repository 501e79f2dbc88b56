/*
 * Builds a pet from a copied server record and two borrowed pointers, which must outlive it.
 */
#include "model/InPetType.h"

double PetScaleFactor(double X) {
  // An X of 0 gives 0.55 and an X of 1 gives 1.
  return static_cast<double>(static_cast<long double>(X) * 0.45L + 0.55L);
}

TPet::TPet(const TtagPetInfo& Info, const int32_t* TableValue32, const int64_t* TableValue64)
    : info_(Info), tableValue64_(TableValue64), tableValue32_(TableValue32) {}

std::unique_ptr<TPet> TPet::CreateEmpty(const int32_t* TableValue32, const int64_t* TableValue64) {
  TtagPetInfo info;
  info.State = kPetStateNone;
  return std::make_unique<TPet>(info, TableValue32, TableValue64);
}

void TPet::GetInfoValues(std::array<int32_t, 3>& Values) const {
  Values = {info_.Experience, info_.ExperienceMax, info_.Grade};
}
