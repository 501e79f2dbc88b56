#pragma once
// The rich-text memo: a scrollable list of paragraphs written in a small markup, laid out
// in cells (a single-byte character takes the width of "A" in the default font, a
// double-byte one two) into lines as high as their tallest run.
//
// Markup: "{\\" body "}" opens a tag, "{//}" closes the innermost one; a body is
// keyword=value with the keywords "style" (codes \b \i \u and \c followed by a colour in
// blue-green-red order, "$" for hexadecimal: "\c$00FFFF" is yellow), "icon", "anchor"
// (label;target) and "playername". Tags nest; the text inside inherits the tag around it.
//
// OUTSIDE TEXT: the markup itself has no quoting, so any text that comes from another
// player, a server or a file (chat lines, names, guild names, notices) goes through
// MemoLiteral (or MemoPlayerName for a clickable name) before it is joined into markup.
// Nothing that passed MemoLiteral can open an anchor, change a colour or forge a name.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Y_DrawText.h"
#include "sprites/Sprites.h"

class VIconChatFactory;

// ---- The literal path ------------------------------------------------------------------

// The byte that makes the character after it plain text, in text and in tag bodies alike.
// It never occurs in GBK characters nor in the client's own markup.
inline constexpr char kMemoLiteralMark = '\x1B';

// Markup that shows exactly text: every "{", "}" and kMemoLiteralMark is marked literal
// (a GBK character's second byte is never touched). Use it for every outside text.
std::string MemoLiteral(std::string_view text);
// A clickable player name from outside: the name tag with the name as its value and as
// its shown text, both through the literal path.
std::string MemoPlayerName(std::string_view name);
// The opening tag of a colour, from an ARGB colour (the markup's order is $BBGGRR; callers
// holding RRGGBB convert through this). Close it with kMemoCloseTag.
std::string MemoColorTag(TARGBColor32 colour);
inline constexpr std::string_view kMemoCloseTag = "{//}";

// ---- Document model ----------------------------------------------------------------------

class VTextAttribute {
 public:
  using ChangeEvent = std::function<void(VTextAttribute& sender)>;
  static constexpr uint8_t kText = 0;
  static constexpr uint8_t kIcon = 1;

  VTextAttribute();
  ~VTextAttribute();
  VTextAttribute(const VTextAttribute&) = delete;
  VTextAttribute& operator=(const VTextAttribute&) = delete;

  // Font, kind, anchor, player name and icon name; fires OnChange once on a change.
  void Assign(const VTextAttribute& other);
  std::unique_ptr<VTextAttribute> Clone() const;

  const std::string& GetIconName() const { return IconName; }
  const std::string& GetAnchor() const { return Anchor; }
  const std::string& GetPlayerName() const { return PlayerName; }
  uint8_t GetKind() const { return Kind; }
  TYFont& GetFont() { return Font; }
  const TYFont& GetFont() const { return Font; }
  void SetIconName(const std::string& v);
  void SetAnchor(const std::string& v);
  void SetPlayerName(const std::string& v);
  void SetKind(uint8_t v);

  ChangeEvent OnChange;

 private:
  void changed();

  std::string IconName;
  std::string Anchor;
  std::string PlayerName;
  uint8_t Kind = kText;
  TYFont Font;
  bool Assigning = false;
};

// A run of text, or one icon, with one attribute.
class VSection {
 public:
  VSection() : Attribute(std::make_unique<VTextAttribute>()) {}
  VSection(const VSection&) = delete;
  VSection& operator=(const VSection&) = delete;

  // Copies X, Text, Icon, Width and the attribute; Height is the height of "A" in the
  // attribute's font for text, the icon picture's (looked up by Text, its width taken as
  // well) for an icon found in the factory.
  void Assign(const VSection& other, VIconChatFactory* icons);

  int32_t Width = 0;
  int32_t Height = 0;
  int32_t X = 0;
  std::string Text;
  AbstractSurface* Icon = nullptr;  // belongs to the icon factory
  std::unique_ptr<VTextAttribute> Attribute;
};

using VSectionList = std::vector<std::unique_ptr<VSection>>;

class VLine {
 public:
  // The tallest run; 0 for an empty line.
  int32_t GetHeight() const;
  VSectionList Sections;
};

class VDocument;

class VParaGraph {
 public:
  explicit VParaGraph(VDocument& document, std::string text) : Text(std::move(text)), Document(&document) {}
  // Its lines' heights plus the document's spacing after each.
  int32_t GetHeight() const;

  std::string Text;
  std::vector<std::unique_ptr<VLine>> Lines;
  VDocument* Document;
  int32_t X = 0;
  int32_t Y = 0;
};

// Turns markup into runs, each with its own copy of its attribute. Walks nested tags with
// its own stack, never by recursion, and stops following them below kMaxDepth levels
// (deeper tags change nothing, their closers still pair up).
class VParseText {
 public:
  static constexpr int kMaxDepth = 32;
  static VSectionList Parse(std::string_view text, const VTextAttribute& defaultAttribute);
  // A style body's value applied to attribute: the style bits, and a colour when "\c" is
  // followed by a valid number (otherwise the colour stays).
  static void ApplyStyle(std::string_view value, VTextAttribute& attribute);
};

class VDocument {
 public:
  using NotifyEvent = std::function<void()>;

  VDocument();
  ~VDocument();
  VDocument(const VDocument&) = delete;
  VDocument& operator=(const VDocument&) = delete;

  // Lays out only the new paragraph: a long history costs the same per line as a short one.
  void AddParagraph(std::string markup);
  void Clear();
  // Lays every paragraph out again; nothing while a cell size or the width is 0.
  void Layout();

  int32_t GetTotalHeight() const { return TotalHeight; }
  // The first n lines' heights, LineSpacing after each.
  int32_t HeightOfLines(int32_t n) const;
  // The line whose band (its height and the spacing after it) holds the offset from the
  // document's top, -1 when none does (above the top, below the end).
  int32_t LineIndexAt(int32_t offset) const;
  // The paragraph that line i belongs to, -1 outside.
  int32_t ParagraphOfLine(int32_t i) const;
  // Line i (0 < i < LineCount) holds an icon whose picture was found.
  bool LineHasIcon(int32_t i) const;
  // Line i of the document, null outside.
  const VLine* LineAt(int32_t i) const;
  // Pixel width of one run: cells for text, the icon's width for an icon.
  int32_t RunWidth(const VSection& run) const;

  void SetCellWidth(int32_t v);
  void SetCellHeight(int32_t v);
  void SetLayoutWidth(int32_t v);
  void SetWordWrap(bool b);
  void SetLineSpacing(int32_t v);
  int32_t GetCellWidth() const { return CellWidth; }
  int32_t GetCellHeight() const { return CellHeight; }
  int32_t GetLayoutWidth() const { return LayoutWidth; }
  int32_t GetLineSpacing() const { return LineSpacing; }
  int32_t GetLineCount() const { return LineCount; }
  bool GetWordWrap() const { return WordWrap; }
  bool GetFirstLayoutDone() const { return FirstLayoutDone; }
  // The icons this document shows; the shared factory unless one is set (null: none).
  VIconChatFactory* GetIcons() const;
  void SetIcons(VIconChatFactory* icons) { Icons = icons; IconsSet = true; }

  std::vector<std::unique_ptr<VParaGraph>> Paragraphs;
  std::unique_ptr<VTextAttribute> DefaultAttribute;
  NotifyEvent OnFirstLayout;
  int32_t VisibleHeight = 0;

 private:
  // Where each line of the document lies, in document order: LineAt, HeightOfLines and
  // LineIndexAt answer from it without walking the paragraphs.
  struct TLineEntry {
    const VLine* Line;
    int32_t Top;
    int32_t Paragraph;
  };

  bool canLayout() const { return CellWidth > 0 && CellHeight > 0 && LayoutWidth > 0; }
  void layoutParagraph(VParaGraph& p);
  // Places the paragraph below the ones already indexed and indexes its lines.
  void appendParagraph(VParaGraph& p, int32_t index);
  void firstLayoutDone();

  std::vector<TLineEntry> LineIndex;
  int32_t TotalHeight = 0;
  bool WordWrap = true;
  int32_t LineCount = 0;
  bool FirstLayoutDone = false;
  int32_t LineSpacing = 1;
  int32_t CellWidth = 0;
  int32_t CellHeight = 0;
  int32_t LayoutWidth = 0;
  VIconChatFactory* Icons = nullptr;
  bool IconsSet = false;
};

// ---- The sprite --------------------------------------------------------------------------

class VMemoSprite : public AbstractSprite {
 public:
  using AnchorClickEvent = std::function<void(VMemoSprite* sender, const std::string& label, const std::string& target)>;
  using PlayerNameClickEvent = std::function<void(VMemoSprite* sender, const std::string& name)>;

  // The hand cursor shown over links.
  static constexpr TCursor kLinkCursor = -21;

  VMemoSprite(int32_t tag, TCursor normalCursor);
  ~VMemoSprite() override;

  // Markup, CR and LF removed, as one more paragraph.
  void AddText(const std::string& markup);
  // Outside text as one paragraph in the default attribute: AddText(MemoLiteral(text)).
  void AddLiteralText(std::string_view text);
  // One paragraph per piece between separators; the piece after the last one only when
  // not empty.
  void AddLines(const std::string& text, const std::string& separator);
  void Clear();

  int32_t GetTopLine() const { return TopLine; }
  void SetTopLine(int32_t line);
  VTextAttribute& GetTextAttribute() { return *Document->DefaultAttribute; }
  VDocument& GetDocument() { return *Document; }
  TCursor GetNormalCursor() const { return NormalCursor; }
  // The integer given at creation; the memo itself makes no use of it.
  int32_t GetTag() const { return Tag; }
  void SetOnPlayerNameClick(PlayerNameClickEvent e) { OnPlayerNameClick = std::move(e); }
  void SetOnFirstLayout(VDocument::NotifyEvent e) { Document->OnFirstLayout = std::move(e); }
  AnchorClickEvent OnAnchorClick;

  // Lays out with the cells measured on the surface's canvas; the line count.
  int32_t MeasureLines(AbstractSurface& surface);
  void PaintTo(AbstractSurface& surface) { Paint(surface); }
  int32_t GetTextHeight() const { return Document->GetTotalHeight(); }
  int32_t LineAtOffset(int32_t offset, bool countFromSecond) const;
  // Width: the glyph widths summed; height: the line height.
  static TSize MeasureText(const TYFont& font, const std::string& text);

  // The run under a point of the sprite's own coordinates, null when none.
  const VSection* RunAt(int x, int y) const;

  void DoMouseMove(TShiftState shift, int x, int y) override;
  void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void SizeChanged() override;
  void Paint(AbstractSurface& surface) override;

 private:
  void measureCells(AbstractCanvas& canvas);
  void paintLine(AbstractCanvas& canvas, const VLine& line, int32_t left, int32_t top);

  TCursor NormalCursor;
  std::unique_ptr<VDocument> Document;
  int32_t Tag;
  int32_t TopLine = 0;
  PlayerNameClickEvent OnPlayerNameClick;
};
