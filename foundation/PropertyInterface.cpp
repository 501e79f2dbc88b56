/*
 * Checks object names and supplies the base property object, whose one property is its name.
 * Reads, writes and checks by property name compare against NamePropName and treat other names as
 * unknown: an empty value, no change or false. Writing the name property ends in SetName, which
 * stores it and tells the listener.
 */
#include "foundation/PropertyInterface.h"

#include "platform/TextCodec.h"

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isIdentifier(std::string_view s) {
  if (s.empty() || !isLetter(s[0])) return false;
  for (char c : s) {
    if (!isLetter(c) && !isDigit(c)) return false;
  }
  return true;
}

// Accepts "12" or "a:b", but not "12a", "a" or an empty index.
bool isIndex(std::string_view s) {
  if (s.empty()) return false;
  if (isDigit(s[0])) {
    for (char c : s) {
      if (!isDigit(c)) return false;
    }
    return true;
  }
  const size_t colon = s.find(':');
  return colon != std::string_view::npos && isIdentifier(s.substr(0, colon)) &&
         isIdentifier(s.substr(colon + 1));
}

}  // namespace

const std::string& NamePropName() {
  static const std::string name = Gbk("名称");
  return name;
}

bool IsValidObjectName(std::string_view name) {
  const size_t open = name.find('[');
  if (open == std::string_view::npos) return isIdentifier(name);
  // A found "[" means name is not empty, so back() has a character to read.
  if (name.back() != ']') return false;
  // For "clip[12]" open is 4 and the size 8, so the index is the 8 - 4 - 2 = 2 characters from
  // position 5.
  return isIdentifier(name.substr(0, open)) &&
         isIndex(name.substr(open + 1, name.size() - open - 2));
}

int AbstractPropertyObject::GetPropCount() { return 1; }

TPropKind AbstractPropertyObject::GetPropKind(const std::string&) { return TPropKind::Text; }

std::string AbstractPropertyObject::GetPropName(int) { return NamePropName(); }

std::string AbstractPropertyObject::GetPropClass(const std::string&) {
  return "AbstractPropertyObject";
}

std::string AbstractPropertyObject::GetPropValue(const std::string& propName) {
  return propName == NamePropName() ? name_ : std::string();
}

void AbstractPropertyObject::SetPropValue(const std::string& propName, const std::string& value) {
  // Stores without checking; a caller that needs a valid name asks CheckPropValue first.
  if (propName == NamePropName()) SetName(value);
}

bool AbstractPropertyObject::CheckPropValue(const std::string& propName, std::string& value) {
  return propName == NamePropName() && IsValidObjectName(value);
}

int AbstractPropertyObject::GetPropExtra(const std::string&, std::string& text) {
  text.clear();
  return 0;
}

void AbstractPropertyObject::SetName(const std::string& value) {
  if (value == name_) return;
  std::string oldName = std::move(name_);
  name_ = value;
  // Called last, so a handler that asks GetName already gets the new name.
  if (onNameChange_) onNameChange_(this, oldName, name_);
}
