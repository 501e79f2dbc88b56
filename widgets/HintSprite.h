#pragma once
// Hint bubbles and the markup helper that measures their plain text.

#include <string>
#include <vector>

// One piece of memo markup: plain text, or a tag from "{" to "}" inclusive.
struct TMemoText {
  std::string Text;
  bool IsTag = false;
  bool operator==(const TMemoText&) const = default;
};
using TMemoTextArray = std::vector<TMemoText>;

class TMemoTextCount {
 public:
  TMemoTextCount() = delete;

  // The trimmed text cut into plain pieces and tags; text after an unmatched or reversed
  // brace is one plain piece. Braces are found per character, never as the second byte of
  // a double-byte one.
  static void Split(const std::string& text, TMemoTextArray& pieces);
  // The plain pieces joined: what a one-line hint shows.
  static void Strip(const std::string& text, std::string& plain);
};
