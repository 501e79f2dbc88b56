/*
 * Builds message texts from a name and fields and takes them apart again. Building and parsing
 * share one join and one split helper, used with the carriage return for fields and the semicolon
 * for the items inside a field. Nothing is escaped, so a separator inside an item comes back as a
 * boundary.
 */
#include "net/GameMessageFormat.h"

namespace {

std::string join(const std::vector<std::string>& items, char separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += separator;
    out += items[i];
  }
  return out;
}

// Yields one piece more than there are separators, so "a;;b;" gives "a", "", "b", "" and empty
// text gives one empty piece. Callers that want no pieces for empty text test for that first.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      pieces.emplace_back(text.substr(start));
      return pieces;
    }
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string BuildGameMessageBody(std::string_view name, const std::vector<std::string>& fields) {
  std::string text(name);
  // No separator stands between name and first field, because the closing bracket already ends the
  // name.
  text += join(fields, kFieldSeparator);
  return text;
}

std::string BuildGameMessage(std::string_view name, const std::vector<std::string>& fields) {
  return std::string(kPlainFlag) + BuildGameMessageBody(name, fields);
}

TParsedGameMessage ParseGameMessage(std::string_view text) {
  TParsedGameMessage message;
  // In "0000[x]a\rb" the bracket is found at 4, the name is "[x]" and the fields are "a" and "b".
  // Without either bracket the message is returned still empty.
  size_t open = text.find('[');
  if (open == std::string_view::npos) return message;
  size_t close = text.find(']', open + 1);
  if (close == std::string_view::npos) return message;
  message.Name = text.substr(open, close - open + 1);
  std::string_view rest = text.substr(close + 1);
  // Nothing after the name is no field at all; a trailing separator yields its empty field
  // through the split itself.
  if (!rest.empty()) message.Fields = split(rest, kFieldSeparator);
  return message;
}

std::string JoinSubFields(const std::vector<std::string>& items) { return join(items, kSubFieldSeparator); }

std::vector<std::string> SplitSubFields(std::string_view field) {
  // A list holding one empty item also joins to "", so it comes back from here as no items.
  if (field.empty()) return {};
  return split(field, kSubFieldSeparator);
}
