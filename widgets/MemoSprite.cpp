/*
 * Turns markup into coloured text and icons on a grid of character cells. A paragraph's markup is
 * parsed into sections of one attribute each, wrapped into lines at the layout width, and entered
 * line by line, with the tops, in one index that painting and mouse hits read. The cell size is
 * measured on a real canvas by MeasureLines and Paint, and a changed size lays the document out
 * again. A paragraph added while canLayout refuses is stored without lines until a later layout.
 */
#include "widgets/MemoSprite.h"

#include <algorithm>
#include <charconv>

#include "graphics/Y_DrawTextCache.h"
#include "platform/TextCodec.h"
#include "widgets/IconChatFactory.h"

namespace {

// The backslashes are doubled by C++ escaping only: the opening token is three bytes, a brace and
// two backslashes.
constexpr std::string_view kOpenTag = "{\\\\";
constexpr std::string_view kCloseTag = "{//}";

// i may equal s.size() but not pass it, or substr throws. A tail shorter than the token compares
// unequal.
bool startsAt(std::string_view s, size_t i, std::string_view token) { return s.substr(i, token.size()) == token; }

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && GbkEqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// The class library's integer syntax: an optional "-", then decimal digits, or "$" or
// "0x" and hexadecimal digits (up to 32 bits, taken as signed). Nothing else.
bool readClassLibraryInt(std::string_view s, int32_t& value) {
  bool negative = false;
  if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // A sign or prefix with nothing behind it, such as "-" or "$", is no number.
  if (s.empty()) return false;
  uint64_t magnitude = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  // The whole rest must be digits: "12a" stops at the "a" and fails. A second "-" fails too, since
  // from_chars takes no sign for an unsigned value.
  if (ec != std::errc() || ptr != s.data() + s.size()) return false;
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFu) return false;
    // Hexadecimal is read as a bit pattern, so $FFFFFFFF gives -1. Negating in unsigned arithmetic
    // wraps, so -$1 gives -1 as well.
    const auto bits = static_cast<uint32_t>(negative ? 0u - static_cast<uint32_t>(magnitude) : static_cast<uint32_t>(magnitude));
    value = static_cast<int32_t>(bits);
    return true;
  }
  // The negative side reaches one further: -2147483648 passes, 2147483648 does not. The negation
  // runs in 64 bits because that magnitude does not fit an int32_t.
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return false;
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
  return true;
}

// The character at i (its one or two bytes), taking a literal mark and what it marks.
// literal tells whether the mark was there.
std::string_view charAt(std::string_view s, size_t& i, bool& literal) {
  literal = s[i] == kMemoLiteralMark;
  if (literal) {
    ++i;
    // A mark at the very end marks nothing: the result is empty and i stands at the end, so the
    // callers' loops stop.
    if (i >= s.size()) return {};
  }
  const size_t n = GbkCharLength(s, i);
  std::string_view ch = s.substr(i, n);
  i += n;
  return ch;
}

// Width in cells, one per byte: a letter followed by a double-byte character counts 1 + 2 = 3.
int32_t textCells(std::string_view text) {
  int32_t cells = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t n = GbkCharLength(text, i);
    cells += static_cast<int32_t>(n);
    i += n;
  }
  return cells;
}

// Positions of separator in text, never inside a double-byte character.
std::vector<size_t> findAll(std::string_view text, std::string_view separator) {
  std::vector<size_t> at;
  // An empty separator would match everywhere without moving i on, and the loop would not end.
  if (separator.empty()) return at;
  for (size_t i = 0; i < text.size();) {
    if (startsAt(text, i, separator)) {
      at.push_back(i);
      // Skipping the whole match keeps hits from overlapping: "aa" is found once in "aaa", at 0.
      i += separator.size();
      continue;
    }
    i += GbkCharLength(text, i);
  }
  return at;
}

}  // namespace

// ---- The literal path ------------------------------------------------------------------

std::string MemoLiteral(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    const size_t n = GbkCharLength(text, i);
    const char c = text[i];
    if (n == 1 && IsGbkLeadByte(static_cast<uint8_t>(c))) {
      // A lone lead byte at the end would pair with whatever markup follows.
      out += '?';
    } else {
      // The mark makes charAt take the next character as plain content, so a brace in the text can
      // neither open nor close a tag. The parser drops the mark again.
      if (n == 1 && (c == '{' || c == '}' || c == kMemoLiteralMark)) out += kMemoLiteralMark;
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

// The name goes in twice: as the tag's value, which a click reports, and as the text shown.
// Marking a "}" in the name keeps it from ending the tag early, and an "=" does no harm because
// the body is split at its first one.
std::string MemoPlayerName(std::string_view name) {
  const std::string literal = MemoLiteral(name);
  return std::string(kOpenTag) + "playername=" + literal + "}" + literal + std::string(kCloseTag);
}

// The lowest byte is written first and the alpha is dropped: 0xFF102030 becomes "c$302010", the
// byte order that ApplyStyle hands to ColorToARGBColor32.
std::string MemoColorTag(TARGBColor32 colour) {
  static const char digits[] = "0123456789ABCDEF";
  std::string tag = std::string(kOpenTag) + "style=\\c$";
  for (const int shift : {0, 8, 16}) {  // blue, green, red
    const auto byte = static_cast<uint8_t>(colour >> shift);
    tag += digits[byte >> 4];
    tag += digits[byte & 15];
  }
  return tag + "}";
}

// ---- Attribute and section ---------------------------------------------------------------

VTextAttribute::VTextAttribute() {
  // Direct changes to the font are passed on as changes of the attribute. The handler captures
  // this, so it belongs to this one object.
  Font.SetOnChange([this](TYFont&) {
    if (!Assigning) changed();
  });
}

// Unhooked before the members go, so the font cannot call back into an attribute that is being
// destroyed.
VTextAttribute::~VTextAttribute() { Font.SetOnChange(nullptr); }

void VTextAttribute::changed() {
  if (OnChange) OnChange(*this);
}

void VTextAttribute::Assign(const VTextAttribute& other) {
  // The listener is neither compared nor copied; each attribute keeps its own. Equal values leave
  // without a notice.
  const bool differs = !Font.IsEqual(other.Font) || Kind != other.Kind || Anchor != other.Anchor ||
                       PlayerName != other.PlayerName || IconName != other.IconName;
  if (!differs) return;
  // Notices from the font are held back while it is copied, so the listener hears once, after the
  // other fields are in place too.
  Assigning = true;
  Font.Assign(other.Font);
  Assigning = false;
  Kind = other.Kind;
  Anchor = other.Anchor;
  PlayerName = other.PlayerName;
  IconName = other.IconName;
  changed();
}

std::unique_ptr<VTextAttribute> VTextAttribute::Clone() const {
  auto copy = std::make_unique<VTextAttribute>();
  copy->Assign(*this);
  return copy;
}

void VTextAttribute::SetIconName(const std::string& v) {
  if (v == IconName) return;
  IconName = v;
  changed();
}

void VTextAttribute::SetAnchor(const std::string& v) {
  if (v == Anchor) return;
  Anchor = v;
  changed();
}

void VTextAttribute::SetPlayerName(const std::string& v) {
  if (v == PlayerName) return;
  PlayerName = v;
  changed();
}

void VTextAttribute::SetKind(uint8_t v) {
  if (v == Kind) return;
  Kind = v;
  changed();
}

// Takes over another section and works out its height. The caller supplies X and Width, but for an
// icon that is found the picture's own width replaces the one given.
void VSection::Assign(const VSection& other, VIconChatFactory* icons) {
  X = other.X;
  Text = other.Text;
  Icon = other.Icon;
  Width = other.Width;
  Attribute->Assign(*other.Attribute);
  if (Attribute->GetKind() != VTextAttribute::kIcon) {
    // The height of "A" stands for the whole run, so it does not depend on which characters the
    // text holds.
    Height = VMemoSprite::MeasureText(Attribute->GetFont(), "A").cy;
    return;
  }
  // The copied picture is discarded and looked up afresh in the given list. Without a list or a
  // match the height stays 0, nothing is drawn, and the width stays as copied.
  Icon = nullptr;
  Height = 0;
  if (!icons) return;
  try {
    Icon = icons->GetPicture(Text);
  } catch (const std::exception&) {
    Icon = nullptr;  // an unknown icon shows nothing
  }
  if (!Icon) return;
  Width = Icon->GetWidth();
  Height = Icon->GetHeight();
}

// The tallest section decides. A line without sections is 0 high, so an empty paragraph takes up
// just the line spacing.
int32_t VLine::GetHeight() const {
  int32_t h = 0;
  for (const auto& s : Sections) h = std::max(h, s->Height);
  return h;
}

// Spacing counts after the last line too, as in appendParagraph: two lines of 12 with spacing 3
// give 30.
int32_t VParaGraph::GetHeight() const {
  int32_t h = 0;
  for (const auto& line : Lines) h += line->GetHeight() + Document->GetLineSpacing();
  return h;
}

// ---- Parser ------------------------------------------------------------------------------

void VParseText::ApplyStyle(std::string_view value, VTextAttribute& attribute) {
  // The style is replaced, not added to: "\i" inside a bold tag gives italic without bold. The
  // colour changes only when "\c" is present.
  const std::string lower = GbkLowerAscii(value);
  uint8_t style = 0;
  if (lower.find("\\b") != std::string::npos) style |= fsBold;
  if (lower.find("\\i") != std::string::npos) style |= fsItalic;
  if (lower.find("\\u") != std::string::npos) style |= fsUnderline;
  attribute.GetFont().SetStyle(style);
  const size_t c = lower.find("\\c");
  if (c == std::string::npos) return;
  const size_t from = c + 2;
  // The colour runs up to the next backslash or the end. Offsets found in the lowered copy are
  // used on value, which relies on lowering to keep each byte in its place.
  const size_t to = value.find('\\', from);
  int32_t colour = 0;
  // A colour that is no number keeps the colour there was.
  if (readClassLibraryInt(value.substr(from, to == std::string::npos ? std::string_view::npos : to - from), colour))
    attribute.GetFont().SetColor(ColorToARGBColor32(colour));
}

namespace {

void applyBody(std::string_view body, VTextAttribute& attribute) {
  const size_t eq = body.find('=');
  // A body without "=" changes nothing, yet Parse still counts the tag as open, so its closing tag
  // stays matched.
  if (eq == std::string_view::npos) return;
  const std::string_view key = body.substr(0, eq);
  const std::string value(body.substr(eq + 1));
  // The key only has to begin with the word, in either case, so "Style2" works like "style". The
  // first match decides.
  if (startsWithNoCase(key, "style")) {
    VParseText::ApplyStyle(value, attribute);
  } else if (startsWithNoCase(key, "icon")) {
    attribute.SetKind(VTextAttribute::kIcon);
    attribute.SetIconName(value);
  } else if (startsWithNoCase(key, "anchor")) {
    attribute.SetAnchor(value);
  } else if (startsWithNoCase(key, "playername")) {
    attribute.SetPlayerName(value);
  }
}

}  // namespace

// Keeps a stack of attributes. An opening tag pushes a copy of the innermost one changed by its
// body, so inner tags inherit, and a closing tag pops it. "x{\\anchor=a}y{//}z" gives the sections
// x, y and z, of which only y carries the anchor.
VSectionList VParseText::Parse(std::string_view text, const VTextAttribute& defaultAttribute) {
  VSectionList out;
  // The open tags' attributes, innermost last; tags past kMaxDepth are only counted.
  std::vector<std::unique_ptr<VTextAttribute>> open;
  // The default stays at the bottom and is not popped, so open.back() is always valid and a
  // surplus closing tag has no effect.
  open.push_back(defaultAttribute.Clone());
  int ignoredOpen = 0;
  std::string run;
  const auto flush = [&] {
    // No text, no section: an icon tag closed at once, without text between, leaves nothing to lay
    // out.
    if (run.empty()) return;
    auto s = std::make_unique<VSection>();
    s->Text = std::move(run);
    s->Attribute->Assign(*open.back());
    out.push_back(std::move(s));
    // A moved-from string has no guaranteed content; clearing makes the next run start empty.
    run.clear();
  };

  for (size_t i = 0; i < text.size();) {
    if (startsAt(text, i, kCloseTag)) {
      flush();
      i += kCloseTag.size();
      // Ignored tags are the innermost ones, so closing tags use these up before they pop a real
      // attribute.
      if (ignoredOpen > 0)
        --ignoredOpen;
      else if (open.size() > 1)
        open.pop_back();
      continue;
    }
    if (!startsAt(text, i, kOpenTag)) {
      bool literal = false;
      run += charAt(text, i, literal);
      continue;
    }
    flush();
    i += kOpenTag.size();
    std::string body;
    bool closed = false;
    while (i < text.size()) {
      bool literal = false;
      const std::string_view ch = charAt(text, i, literal);
      if (!literal && ch == "}") {
        closed = true;
        break;
      }
      body += ch;
    }
    // Without its "}" the body is the rest less its last character.
    if (!closed && !body.empty()) body.resize(GbkTruncate(body, body.size() - 1).size());
    // The default takes one place on the stack, so kMaxDepth nested tags still work and the next
    // one is ignored. Its text keeps the attribute of the last tag that counted.
    if (static_cast<int>(open.size()) > kMaxDepth) {
      ++ignoredOpen;
      continue;
    }
    auto attribute = open.back()->Clone();
    applyBody(body, *attribute);
    open.push_back(std::move(attribute));
  }
  flush();
  return out;
}

// ---- Document ----------------------------------------------------------------------------

VDocument::VDocument() : DefaultAttribute(std::make_unique<VTextAttribute>()) {
  TYFont& f = DefaultAttribute->GetFont();
  f.SetSize(9);
  f.SetColor(ColorToARGBColor32(0xFFFFFF));
  f.SetStyle(0);
}

VDocument::~VDocument() = default;

// Once IconsSet is true, Icons counts even when it is null. Otherwise the shared list is asked for
// on each call, so one that appears later is picked up.
VIconChatFactory* VDocument::GetIcons() const { return IconsSet ? Icons : VIconChatFactory::Shared(); }

void VDocument::AddParagraph(std::string markup) {
  Paragraphs.push_back(std::make_unique<VParaGraph>(*this, std::move(markup)));
  if (!canLayout()) return;
  // Only the new paragraph is laid out, below the present total height; nothing above depends on
  // it.
  appendParagraph(*Paragraphs.back(), static_cast<int32_t>(Paragraphs.size()) - 1);
  firstLayoutDone();
}

void VDocument::Clear() {
  // The index holds raw pointers to lines that the paragraphs own, so both are emptied together.
  // FirstLayoutDone stays set.
  Paragraphs.clear();
  LineIndex.clear();
  LineCount = 0;
  TotalHeight = 0;
}

void VDocument::SetCellWidth(int32_t v) {
  // Paint sets the cell size each time. Without this early return, each painting would lay out the
  // whole document again.
  if (v == CellWidth) return;
  CellWidth = v;
  Layout();
}

void VDocument::SetCellHeight(int32_t v) {
  if (v == CellHeight) return;
  CellHeight = v;
  Layout();
}

void VDocument::SetLayoutWidth(int32_t v) {
  if (v == LayoutWidth) return;
  LayoutWidth = v;
  Layout();
}

void VDocument::SetWordWrap(bool b) {
  if (b == WordWrap) return;
  WordWrap = b;
  Layout();
}

void VDocument::SetLineSpacing(int32_t v) {
  if (v == LineSpacing) return;
  LineSpacing = v;
  Layout();
}

int32_t VDocument::RunWidth(const VSection& run) const {
  if (run.Attribute->GetKind() == VTextAttribute::kIcon) {
    VIconChatFactory* icons = GetIcons();
    return icons ? icons->GetPictureWidth(run.Attribute->GetIconName()) : 0;
  }
  // Text is measured in fixed cells, not by its glyphs: with cells 6 wide, a letter and a
  // double-byte character take 18.
  return textCells(run.Text) * CellWidth;
}

void VDocument::Layout() {
  if (!canLayout()) return;
  // appendParagraph adds to the index and starts at TotalHeight, so both have to be reset before
  // the paragraphs are entered again.
  LineIndex.clear();
  LineCount = 0;
  TotalHeight = 0;
  for (size_t i = 0; i < Paragraphs.size(); ++i) appendParagraph(*Paragraphs[i], static_cast<int32_t>(i));
  firstLayoutDone();
}

void VDocument::appendParagraph(VParaGraph& p, int32_t index) {
  p.X = 0;
  p.Y = TotalHeight;
  layoutParagraph(p);
  int32_t top = p.Y;
  for (const auto& line : p.Lines) {
    LineIndex.push_back({line.get(), top, index});
    top += line->GetHeight() + LineSpacing;
  }
  TotalHeight = top;
  LineCount = static_cast<int32_t>(LineIndex.size());
}

void VDocument::firstLayoutDone() {
  // The flag is set before the call, so a handler that causes another layout is not called again
  // from inside itself. While there is no handler it stays unset, and one added later still gets
  // its call.
  if (!FirstLayoutDone && OnFirstLayout) {
    FirstLayoutDone = true;
    OnFirstLayout();
  }
}

void VDocument::layoutParagraph(VParaGraph& p) {
  VIconChatFactory* icons = GetIcons();
  p.Lines.clear();
  // There is at least one line from the start, so Lines.back() is valid and an empty paragraph
  // still counts as a line.
  p.Lines.push_back(std::make_unique<VLine>());
  const auto add = [&](const VSection& run) {
    auto copy = std::make_unique<VSection>();
    copy->Assign(run, icons);
    p.Lines.back()->Sections.push_back(std::move(copy));
  };
  const auto newLine = [&] { p.Lines.push_back(std::make_unique<VLine>()); };

  int32_t x = 0;
  for (auto& run : VParseText::Parse(p.Text, *DefaultAttribute)) {
    const int32_t width = RunWidth(*run);
    run->X = x;
    run->Width = width;
    // A run that ends exactly at the layout width still fits. Without word wrap the paragraph
    // stays on one line, however long.
    if (!WordWrap || x + width <= LayoutWidth) {
      add(*run);
      x += width;
      continue;
    }
    // A picture cannot be split, so it moves whole to the next line, even if it is wider than the
    // layout.
    if (run->Attribute->GetKind() == VTextAttribute::kIcon) {
      newLine();
      run->X = 0;
      add(*run);
      x = width;
      continue;
    }
    // Split character by character; a line that is still empty always takes its first
    // character, so even one wider than the whole layout gets a line of its own.
    std::string rest = run->Text;
    // With width 40 and cells of 6, "ABCDEFGH" from x = 0 takes six letters (36), as a seventh
    // would need 42. "GH" goes to the next line and leaves x at 12 for the run that follows.
    int32_t room = LayoutWidth - x;
    for (;;) {
      const bool lineEmpty = p.Lines.back()->Sections.empty();
      size_t take = 0;
      int32_t sum = 0;
      while (take < rest.size()) {
        const size_t n = GbkCharLength(rest, take);
        const int32_t w = static_cast<int32_t>(n) * CellWidth;
        if (sum + w > room && !(take == 0 && lineEmpty)) break;
        sum += w;
        take += n;
      }
      // If nothing fits on a line already begun, take is 0 and an empty section of width 0 is
      // added. The next line is empty and accepts a character, so the loop always gets on.
      run->X = x;
      run->Width = sum;
      run->Text = rest.substr(0, take);
      add(*run);
      if (take == rest.size()) {
        x += sum;
        break;
      }
      rest.erase(0, take);
      newLine();
      x = 0;
      room = LayoutWidth;
    }
  }
}

int32_t VDocument::HeightOfLines(int32_t n) const {
  if (n <= 0) return 0;
  if (n >= LineCount) return TotalHeight;
  // The top of line n equals the height of the n lines before it, their spacing included.
  return LineIndex[static_cast<size_t>(n)].Top;
}

int32_t VDocument::LineIndexAt(int32_t offset) const {
  if (offset < 0 || offset >= TotalHeight) return -1;
  // The last line starting at or above the offset; lines follow each other without gaps.
  const auto after = std::upper_bound(LineIndex.begin(), LineIndex.end(), offset,
                                      [](int32_t y, const TLineEntry& e) { return y < e.Top; });
  if (after == LineIndex.begin()) return -1;
  return static_cast<int32_t>(after - LineIndex.begin()) - 1;
}

int32_t VDocument::ParagraphOfLine(int32_t i) const {
  if (i < 0 || i >= LineCount) return -1;
  return LineIndex[static_cast<size_t>(i)].Paragraph;
}

const VLine* VDocument::LineAt(int32_t i) const {
  if (i < 0 || i >= LineCount) return nullptr;
  return LineIndex[static_cast<size_t>(i)].Line;
}

bool VDocument::LineHasIcon(int32_t i) const {
  if (i <= 0 || i >= LineCount) return false;
  const VLine* line = LineAt(i);
  if (!line) return false;
  return std::any_of(line->Sections.begin(), line->Sections.end(), [](const auto& s) { return s->Icon != nullptr; });
}

// ---- Sprite ------------------------------------------------------------------------------

VMemoSprite::VMemoSprite(int32_t tag, TCursor normalCursor)
    : NormalCursor(normalCursor), Document(std::make_unique<VDocument>()), Tag(tag) {
  SetCursor(normalCursor);
  SetUseDefaultCursor(false);
}

VMemoSprite::~VMemoSprite() = default;

void VMemoSprite::AddText(const std::string& markup) {
  // One call makes one paragraph, so line breaks are dropped. Going byte by byte is enough here,
  // as the second byte of a GBK character is never CR or LF.
  std::string paragraph;
  paragraph.reserve(markup.size());
  for (char c : markup)
    if (c != '\r' && c != '\n') paragraph += c;
  Document->AddParagraph(std::move(paragraph));
  NewPaintId();
}

void VMemoSprite::AddLiteralText(std::string_view text) { AddText(MemoLiteral(text)); }

void VMemoSprite::AddLines(const std::string& text, const std::string& separator) {
  // Each piece is parsed on its own, so a tag left open in one does not reach into the next.
  size_t from = 0;
  for (size_t at : findAll(text, separator)) {
    AddText(text.substr(from, at - from));
    from = at + separator.size();
  }
  // A separator at the end adds no empty paragraph: "a\rb\r" cut at "\r" gives two. Text without a
  // separator is added even when empty.
  if (from == 0 || from < text.size()) AddText(text.substr(from));
}

void VMemoSprite::Clear() {
  Document->Clear();
  NewPaintId();
}

void VMemoSprite::SetTopLine(int32_t line) {
  // There is no upper limit: from a line past the last, nothing is painted and RunAt finds no run.
  line = std::max(line, 0);
  if (line == TopLine) return;
  TopLine = line;
  NewPaintId();
}

TSize VMemoSprite::MeasureText(const TYFont& font, const std::string& text) {
  // The buffer is reused between calls, one per thread, so callers on different threads do not
  // share it.
  thread_local TYTextBuf buf;
  buf.SetFont(font);
  buf.SetText(text);
  TSize size;
  buf.Measure(size.cx, size.cy);
  return size;
}

// Takes the cell from the letter "A" in the default name and size without any style, so bold or
// italic runs keep to the same grid. It leaves its font on the canvas; both callers save the old
// one and put it back.
void VMemoSprite::measureCells(AbstractCanvas& canvas) {
  const TYFont& def = Document->DefaultAttribute->GetFont();
  TYFont cellFont;
  cellFont.Assign(*canvas.GetFont());
  cellFont.SetName(def.GetName());
  cellFont.SetSize(def.GetSize());
  cellFont.SetStyle(0);
  canvas.SetFont(cellFont);
  TSize cell;
  canvas.TextExtent("A", cell);
  Document->SetCellHeight(cell.cy);
  Document->SetCellWidth(cell.cx);
}

int32_t VMemoSprite::MeasureLines(AbstractSurface& surface) {
  AbstractCanvas& canvas = surface.GetCanvas();
  TYFont saved;
  saved.Assign(*canvas.GetFont());
  // A changed cell size triggers the layout, so the lines are counted after this call.
  measureCells(canvas);
  canvas.SetFont(saved);
  return Document->GetLineCount();
}

void VMemoSprite::SizeChanged() {
  // A new width wraps the text again; the height only limits how many lines Paint shows.
  Document->SetLayoutWidth(GetWidth());
  Document->VisibleHeight = GetHeight();
}

void VMemoSprite::paintLine(AbstractCanvas& canvas, const VLine& line, int32_t left, int32_t top) {
  // The first icon and the first text run stand for their kind in the whole line: beside an icon
  // 24 high, text 12 high is drawn 12 lower.
  const VSection* firstIcon = nullptr;
  const VSection* firstText = nullptr;
  for (const auto& s : line.Sections) {
    if (s->Icon && !firstIcon) firstIcon = s.get();
    if (s->Attribute->GetKind() != VTextAttribute::kIcon && !firstText) firstText = s.get();
  }
  // Text and icons of one line share its bottom edge.
  const int32_t textShift = firstIcon && firstText ? firstIcon->Height - firstText->Height : 0;
  const TYFont& def = Document->DefaultAttribute->GetFont();
  const int32_t cellWidth = Document->GetCellWidth();
  for (const auto& s : line.Sections) {
    const int32_t x = left + s->X;
    if (s->Attribute->GetKind() == VTextAttribute::kIcon) {
      if (s->Icon) canvas.DrawSurface(*s->Icon, x, top, 255);
      continue;
    }
    // A run brings only its style and colour. Name and size come from the default attribute, to
    // match the font the cells were measured in.
    TYFont runFont;
    runFont.Assign(*canvas.GetFont());
    runFont.SetName(def.GetName());
    runFont.SetSize(def.GetSize());
    runFont.SetStyle(s->Attribute->GetFont().GetStyle());
    canvas.SetFont(runFont);
    const TARGBColor32 colour = s->Attribute->GetFont().GetColor();
    const std::string_view text = s->Text;
    for (size_t i = 0; i < text.size();) {
      const size_t n = GbkCharLength(text, i);
      // A lead byte without its second byte is shown as "?", never read past.
      const bool lone = n == 1 && IsGbkLeadByte(static_cast<uint8_t>(text[i]));
      const std::string ch = lone ? std::string("?") : std::string(text.substr(i, n));
      // Each character is placed by its byte offset, not after the width of the last glyph, so
      // what is drawn agrees with RunWidth and RunAt. At i = 3 with cells of 6 it stands 18 right
      // of the run's start.
      canvas.TextOut(x + static_cast<int32_t>(i) * cellWidth, top + textShift, ch, colour);
      i += n;
    }
  }
}

void VMemoSprite::Paint(AbstractSurface& surface) {
  AbstractSprite::Paint(surface);
  AbstractCanvas& canvas = surface.GetCanvas();
  TYFont saved;
  saved.Assign(*canvas.GetFont());
  // Measured on the canvas about to be painted. This can lay the text out again, so lines are read
  // only afterwards.
  measureCells(canvas);
  const TRect r = GetAbsoluteRect();
  const int32_t spacing = Document->GetLineSpacing();
  int32_t y = r.Top;
  for (int32_t i = TopLine; i < Document->GetLineCount(); ++i) {
    const VLine* line = Document->LineAt(i);
    if (!line) break;
    const int32_t h = line->GetHeight();
    // Lines are shown whole or not at all. With height 40, lines of 12 and spacing 3, the third
    // would end at 42, so painting stops after two.
    if (y + h - r.Top > Document->VisibleHeight) break;
    paintLine(canvas, *line, r.Left, y);
    y += h + spacing;
  }
  canvas.SetFont(saved);
}

int32_t VMemoSprite::LineAtOffset(int32_t offset, bool countFromSecond) const {
  const int32_t line = Document->LineIndexAt(offset);
  // The offset counts from the top of the document, not from TopLine. Outside the text the answer
  // is the line count.
  if (line < 0) return Document->GetLineCount();
  // With countFromSecond, lines of the second and later paragraphs are numbered one higher.
  return line + (countFromSecond && Document->ParagraphOfLine(line) > 0 ? 1 : 0);
}

const VSection* VMemoSprite::RunAt(int x, int y) const {
  if (x < 0 || x >= Document->GetLayoutWidth()) return nullptr;
  const int32_t i = Document->LineIndexAt(y + Document->HeightOfLines(TopLine));
  const VLine* line = Document->LineAt(i);
  if (!line) return nullptr;
  for (const auto& s : line->Sections)
    if (x >= s->X && x < s->X + s->Width) return s.get();
  return nullptr;
}

void VMemoSprite::DoMouseMove(TShiftState shift, int x, int y) {
  AbstractSprite::DoMouseMove(shift, x, y);
  const VSection* run = RunAt(x, y);
  const bool link = run && (!run->Attribute->GetAnchor().empty() || !run->Attribute->GetPlayerName().empty());
  SetCursor(link ? kLinkCursor : NormalCursor);
}

void VMemoSprite::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  AbstractSprite::DoMouseUp(button, shift, x, y);
  const VSection* run = RunAt(x, y);
  if (!run) return;
  const std::string& anchor = run->Attribute->GetAnchor();
  // An anchor takes precedence: a run that also has a player name reports only the anchor.
  if (!anchor.empty()) {
    std::vector<std::string> words;
    size_t from = 0;
    for (size_t at : findAll(anchor, ";")) {
      // Empty parts are skipped, so "a;;b" gives "a" and "b".
      if (at > from) words.push_back(anchor.substr(from, at - from));
      from = at + 1;
    }
    if (from < anchor.size()) words.push_back(anchor.substr(from));
    // Two words are guaranteed for the call below: "a" alone is reported as "a" and an empty
    // string. Words after the second are not passed on.
    words.resize(std::max<size_t>(words.size(), 2));
    if (OnAnchorClick) OnAnchorClick(this, words[0], words[1]);
    return;
  }
  // A copy, because a handler that clears the memo destroys the run and its attribute while the
  // name may still be in use.
  const std::string name = run->Attribute->GetPlayerName();
  if (!name.empty() && OnPlayerNameClick) OnPlayerNameClick(this, name);
}
