/*
 * Supplies what the disposers share: conversion of message fields, the user record parser, and
 * registration with the dispatcher. Each registration method passes the handler on and records its
 * name, and the destructor walks those names to undo them. Conversions report bad input by
 * throwing, so callers need no result checks. The region folder rule is process-wide state that
 * ParseUser consults for every record long enough to carry a region.
 */
#include "protocol/DisposerBase.h"

#include <stdexcept>

#include "foundation/NumberText.h"
#include "net/GameMessageFormat.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"

namespace {

constexpr std::string_view kBaseBarriers[] = {"[sh_UI]", "[sh_Consortia_Info]", "[s_Associator_Info]", "[sh_User_Leave]",
                                              "[sh_Qiju_Join_Self]"};

// Fields of the user record.
constexpr size_t kUserFieldsWithGrade = 12;
constexpr size_t kUserFieldsWithRegion = 14;

// Fields may carry blanks before a number, never after it.
template <typename T>
T textToInteger(std::string_view text) {
  // Blanks are trimmed from a second view, so the error still quotes the field as it arrived.
  std::string_view digits = text;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  if (std::optional<T> value = ParseInteger<T>(digits)) return *value;
  RaiseNotAnInteger(text);
}

void plainRegionRule(std::string_view code, std::string& folder) {
  // "0102" gives the folder "0102\", while "010" has an odd length and gets the default, as does
  // an empty code.
  if (code.empty() || code.size() % 2 != 0 || !IsPlainName(code)) folder = kDefaultRegionFolder;
  else folder = std::string(code) + "\\";
}

// Kept apart from the rule itself because the rule is never empty: without an installed one it
// holds the built-in function.
bool& regionRuleInstalled() {
  static bool installed = false;
  return installed;
}

// A local static is built on first use, so the rule is ready even for a call made during static
// initialisation.
TRegionFolderRule& regionRule() {
  static TRegionFolderRule rule = plainRegionRule;
  return rule;
}

}  // namespace

const std::string& FieldAt(const TMsgFields& fields, size_t index) {
  if (index >= fields.size()) RaiseListIndexError(index);
  return fields[index];
}

int32_t TextToInt32(std::string_view text) { return textToInteger<int32_t>(text); }
int64_t TextToInt64(std::string_view text) { return textToInteger<int64_t>(text); }

int32_t FieldToInt32(const TMsgFields& fields, size_t index) { return TextToInt32(FieldAt(fields, index)); }
int64_t FieldToInt64(const TMsgFields& fields, size_t index) { return TextToInt64(FieldAt(fields, index)); }
bool FieldFlagAsNumber(const TMsgFields& fields, size_t index) { return FieldToInt32(fields, index) != 0; }
bool FieldFlagAsText(const TMsgFields& fields, size_t index) { return FieldAt(fields, index) == "1"; }

TDiamondType ParseIntList(std::string_view text) {
  TDiamondType list;
  for (;;) {
    size_t semicolon = text.find(kSubFieldSeparator);
    std::string_view piece = text.substr(0, semicolon);
    // Also ends a list with a trailing separator: after "3;5;" the remaining text is empty and [3,
    // 5] is returned.
    if (piece.empty()) return list;
    list.push_back(TextToInt32(piece));
    if (semicolon == std::string_view::npos) return list;
    text.remove_prefix(semicolon + 1);
  }
}

void SetRegionFolderRule(TRegionFolderRule rule) {
  // Must come before the next line, which moves the rule away and leaves its state unspecified.
  regionRuleInstalled() = static_cast<bool>(rule);
  regionRule() = rule ? std::move(rule) : plainRegionRule;
}

bool RegionFolderRuleInstalled() { return regionRuleInstalled(); }

std::string UnknownErrorText() { return Gbk("未知的错误！"); }

TDisposerBase::TDisposerBase(IMsgRegister& dispatcher) : dispatcher_(dispatcher) {}

TDisposerBase::~TDisposerBase() {
  // The names are a set, so one registered repeatedly, as by a second Reregister, is removed once.
  for (const std::string& name : registered_) dispatcher_.Unregister(name, this);
}

void TDisposerBase::Reregister() {
  RegisterHandlers();
  RegisterBarriers();
}

// An override that does not call this version loses the five shared names.
void TDisposerBase::RegisterBarriers() {
  for (std::string_view name : kBaseBarriers) AddBarrier(name);
}

void TDisposerBase::Register(std::string_view name, TMsgRoutine handler) {
  dispatcher_.Register(name, {this, std::move(handler)});
  registered_.emplace(name);
}

void TDisposerBase::RegisterLockPass(std::string_view name, TMsgRoutine handler) {
  dispatcher_.RegisterEx(name, true, {this, std::move(handler)});
  registered_.emplace(name);
}

void TDisposerBase::RegisterSecondLock(std::string_view name, TMsgRoutine handler) {
  // Goes through Register so that the destructor removes this name too.
  Register(name, std::move(handler));
  dispatcher_.AddSecondLockName(name);
}

TStringArray TDisposerBase::FieldsFrom(const TMsgFields& fields, size_t first) {
  // Without this test the iterator below would be moved past the end, which is undefined.
  if (first >= fields.size()) return {};
  return TStringArray(fields.begin() + std::ptrdiff_t(first), fields.end());
}

std::string TDisposerBase::JoinFields(const TMsgFields& fields, size_t first) {
  std::string text;
  for (size_t i = first; i < fields.size(); ++i) {
    if (i > first) text += "\r\n";
    text += fields[i];
  }
  return text;
}

std::string TDisposerBase::JoinFieldsOrError(const TMsgFields& fields) {
  std::string text = JoinFields(fields, 0);
  // The fallback covers no fields or a single empty one; two empty fields join to a bare CR LF,
  // which is not empty and is returned as it is.
  return text.empty() ? UnknownErrorText() : text;
}

TtagUser TDisposerBase::ParseUser(const TMsgFields& fields) {
  TtagUser user;
  user.Name = FieldAt(fields, 0);
  user.Money = FieldToInt64(fields, 1);
  // Going through uint32_t keeps the low eight bits: 257 becomes 1 and -1 becomes 255. Text that
  // is not a number still throws.
  user.Sex = uint8_t(uint32_t(FieldToInt32(fields, 2)));  // the low byte
  user.Visualize.Head = FieldToInt32(fields, 3);
  user.Visualize.FrontHair = FieldToInt32(fields, 4);
  user.Visualize.BackHair = FieldToInt32(fields, 5);
  user.Visualize.Body = FieldToInt32(fields, 6);
  user.Visualize.Decoration = FieldToInt32(fields, 7);

  // The grade is read whole or not at all: with 11 fields, fields 8 to 10 are ignored although
  // present.
  if (fields.size() < kUserFieldsWithGrade) {
    user.Grade.ExperienceMax = 1;
  } else {
    user.Grade.Experience = FieldToInt32(fields, 8);
    user.Grade.ExperienceMax = FieldToInt32(fields, 9);
    user.Grade.Grade = FieldToInt32(fields, 10);
    user.Grade.Diamonds = ParseIntList(fields[11]);
  }

  // Tested separately from the grade, so a record of 12 or 13 fields has its grade but the default
  // folder and no region text.
  if (fields.size() < kUserFieldsWithRegion) {
    user.RegionFolder = kDefaultRegionFolder;
  } else {
    TRegionFolderRule rule = regionRule();  // a copy: the rule may be replaced meanwhile
    rule(fields[12], user.RegionFolder);
    user.RegionText = fields[13];
  }
  return user;
}
