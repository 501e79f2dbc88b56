/*
 * Turns recorded log text into an ordered list of steps and, while these are played, fills in and
 * compares their texts. ParseScript reads the text once, line by line, and keeps at most the
 * newest step open so that later lines can still join it; closing a step decides whether it stays
 * in the list. The expanding and matching functions keep no state: a step's text is expanded first
 * and then compared with what the client sent.
 */
#include "tools/practice-server/PracticeScript.h"

#include <charconv>

#include "net/GameMessageFormat.h"
#include "net/MsgTestServerTool.h"

namespace {

constexpr std::string_view kReceivedMarker = "Received:";
constexpr std::string_view kSendMarker = "Send    :";
constexpr std::string_view kLogLineBreak = "{/#13/}";

// The search goes on behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty: an empty text is found at every position and the loop would not
// end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string_view trimEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  return line;
}

bool isLogonExchange(std::string_view text) {
  const std::string name = ParseGameMessage(text).Name;
  if (name == "[ch_Logon]" || name == "[sh_Logon_Validate]" || name == "[sh_Logon]") return true;
  // The client's log shows its enciphered logon only as the flag and a mask.
  return text.substr(0, kFlagLength) == kCipherFlag && name.empty();
}

std::vector<std::string> fieldsAfterName(std::string_view text, std::string& name) {
  TParsedGameMessage parsed = ParseGameMessage(text);
  name = parsed.Name;
  return parsed.Fields;
}

}  // namespace

// Counts back from the first '[': with a flag of four characters, "00230000[a]" has it at 8 and
// becomes "0000[a]", while "12[a]" has no room for a flag, loses the "12" and gets the plain one.
// Text without a bracket comes back unchanged.
std::string ReceivedMessageText(std::string_view afterMarker) {
  const size_t bracket = afterMarker.find('[');
  if (bracket == std::string_view::npos) return std::string(afterMarker);
  if (bracket < kFlagLength) return std::string(kPlainFlag) + std::string(afterMarker.substr(bracket));
  return std::string(afterMarker.substr(bracket - kFlagLength));
}

TScript ParseScript(std::string_view text, std::vector<std::string>* skipped) {
  TScript script;
  uint32_t timeout = kDefaultExpectTimeoutMs;
  bool open = false;  // the last step may still take continuation lines
  auto skip = [&](int number, std::string_view why) {
    if (skipped) skipped->push_back("line " + std::to_string(number) + ": " + std::string(why));
  };
  // A step is finished once its last line is read: only then are logon texts known.
  auto close = [&] {
    if (!open) return;
    open = false;
    TScriptStep& step = script.Steps.back();
    // A received text's line breaks are already CRs (the log reader's own parse).
    if (step.What == TScriptStep::Kind::Expect) step.Text = replaceAll(step.Text, kLogLineBreak, "\r");
    // Has to come before the flag is cut off below, because the masked logon is known by its flag
    // and its missing name. A dropped logon is not noted in skipped.
    if (isLogonExchange(step.Text)) {
      script.Steps.pop_back();
      return;
    }
    if (step.What == TScriptStep::Kind::Expect) {
      const size_t bracket = step.Text.find('[');
      if (bracket == std::string::npos || ParseGameMessage(step.Text).Name.empty()) {
        skip(step.LineNumber, "an expectation without a message name");
        script.Steps.pop_back();
        return;
      }
      step.Text.erase(0, bracket);
    }
  };

  int number = 0;
  size_t start = 0;
  // The end of the last line is no line of its own.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trimEnd(text.substr(start, end - start));
    ++number;
    start = end + 1;

    // Tested before the markers, so a commented-out log line makes no step. The step above is
    // closed first, since an #otherwise must see whether that expectation stayed in the list;
    // lines after the comment no longer continue it.
    if (!line.empty() && line[0] == '#') {
      close();
      if (line.substr(0, 5) == "#set ") {
        const std::string_view assignment = line.substr(5);
        const size_t eq = assignment.find('=');
        if (eq == std::string_view::npos || eq == 0) skip(number, "a #set without NAME=VALUE");
        else script.Values[std::string(assignment.substr(0, eq))] = std::string(assignment.substr(eq + 1));
      } else if (line.substr(0, 11) == "#otherwise ") {
        if (script.Steps.empty() || script.Steps.back().What != TScriptStep::Kind::Expect) {
          skip(number, "an #otherwise after no expectation");
        } else {
          std::string reply = ReceivedMessageText(line.substr(11));
          script.Steps.back().Otherwise.push_back(replaceAll(std::move(reply), kLogLineBreak, "\r"));
        }
      } else if (line.substr(0, 9) == "#timeout ") {
        const std::string_view digits = line.substr(9);
        uint32_t value = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The number must fill the rest of the line: "500ms" stops at the 'm' and is refused, as
        // is a value too large for 32 bits. The earlier wait then stays in force.
        if (ec != std::errc() || ptr != digits.data() + digits.size()) skip(number, "a #timeout that is no number");
        else timeout = value;
      }
      continue;
    }
    const size_t received = line.find(kReceivedMarker);
    const size_t sent = line.find(kSendMarker);
    // The marker that stands first decides, so a message may quote the other one in its text.
    if (received != std::string_view::npos && (sent == std::string_view::npos || received < sent)) {
      close();
      bool isStart = false;
      std::string text;
      TMsgTestServerTool::ParseLogLine(line, isStart, text);
      script.Steps.push_back({TScriptStep::Kind::Send, ReceivedMessageText(text), number, std::string(line), 0, {}});
      open = true;
    } else if (sent != std::string_view::npos) {
      close();
      std::string_view rest = line.substr(sent + kSendMarker.size());
      if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
      script.Steps.push_back({TScriptStep::Kind::Expect, std::string(rest), number, std::string(line), timeout, {}});
      open = true;
    } else if (open) {
      // A received text's lines join as they stand, a sent text's at its carriage returns.
      TScriptStep& step = script.Steps.back();
      if (step.What == TScriptStep::Kind::Expect) {
        // The loop has cut the line break, so it is put back as a CR: "a" and "b" give "a\rb". An
        // empty line counts as well and adds its CR alone.
        step.Text += '\r';
        step.Text += line;
      } else {
        bool isStart = false;
        std::string text;
        TMsgTestServerTool::ParseLogLine(line, isStart, text);
        step.Text += text;
      }
    } else if (!line.empty()) {
      skip(number, "neither a received nor a sent text");
    }
  }
  close();
  return script;
}

// Keys are replaced one after the other in map order, so a value that itself holds a later key is
// expanded too: with name = "{room}" and room = "1", "{name}" ends as "1".
std::string ExpandPlaceholders(std::string_view text, const std::map<std::string, std::string>& values) {
  std::string out(text);
  for (const auto& [key, value] : values) out = replaceAll(out, "{" + key + "}", value);
  return out;
}

std::string ExpandAnswer(std::string_view reply, const std::map<std::string, std::string>& values,
                         std::string_view clientText) {
  const std::vector<std::string> fields = ParseGameMessage(clientText).Fields;
  const std::string text = ExpandPlaceholders(reply, values);
  // One pass over the text, so what a field of the client's holds is never expanded itself.
  constexpr std::string_view kOpen = "{sent";
  std::string out;
  size_t at = 0;
  for (size_t open = text.find(kOpen); open != std::string::npos; open = text.find(kOpen, at)) {
    const size_t close = text.find('}', open);
    if (close == std::string::npos) break;
    size_t index = 0;
    const char* first = text.data() + open + kOpen.size();
    const char* last = text.data() + close;
    const auto [end, error] = std::from_chars(first, last, index);
    // Only a full number below the count of fields is replaced. Otherwise just the brace is copied
    // and the search resumes one character on, so in "{sentX{sent0}" the inner "{sent0}" is still
    // found.
    if (error != std::errc{} || end != last || first == last || index >= fields.size()) {
      out.append(text, at, open + 1 - at);
      at = open + 1;
      continue;
    }
    out.append(text, at, open - at);
    out += fields[index];
    at = close + 1;
  }
  out.append(text, at, std::string::npos);
  return out;
}

bool MatchesExpectation(std::string_view pattern, std::string_view clientText) {
  std::string wantName, gotName;
  const std::vector<std::string> want = fieldsAfterName(pattern, wantName);
  const std::vector<std::string> got = fieldsAfterName(clientText, gotName);
  if (wantName.empty() || wantName != gotName) return false;
  for (size_t i = 0; i < want.size(); ++i) {
    // Tested before the length, so a last "**" also matches no field at all: "1", "**" accepts "1"
    // alone, while "1", "*" needs a second field. A "**" in an earlier place is compared as plain
    // text.
    if (want[i] == "**" && i + 1 == want.size()) return true;
    if (i >= got.size()) return false;
    if (want[i] != "*" && want[i] != got[i]) return false;
  }
  return want.size() == got.size();
}
