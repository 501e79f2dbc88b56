#pragma once
// Single cards and card lists. A card number is one byte: 1-13, 14-26, 27-39 and 40-52 are
// the suit blocks (each ace, 2, ..., 10, jack, queen, king), 53 the small joker, 54 the big
// joker, 0 no card (face down). Suit numbers: 1 diamonds, 2 clubs, 3 hearts, 4 spades, 0 for
// the jokers and every other byte. Every operation is a plain function without state.

#include <cstdint>
#include <vector>

using TCardNo = uint8_t;
using TCardNoArray = std::vector<TCardNo>;
using TCardNoArrayArray = std::vector<TCardNoArray>;

inline constexpr TCardNo kNoCard = 0;
inline constexpr TCardNo kSmallJoker = 53;
inline constexpr TCardNo kBigJoker = 54;
// Frames of the card picture grid: frame n - 1 shows card n, the last one the back.
inline constexpr int32_t kCardPicCount = 55;

inline constexpr uint8_t kSuitNone = 0;
inline constexpr uint8_t kSuitDiamonds = 1;
inline constexpr uint8_t kSuitClubs = 2;
inline constexpr uint8_t kSuitHearts = 3;
inline constexpr uint8_t kSuitSpades = 4;

// A value that names a card of the deck or the face-down card (0-54): card numbers from
// outside are checked with it where they enter.
constexpr bool IsCardNo(int32_t value) { return value >= kNoCard && value <= kBigJoker; }

// 0-4; 1-13 are clubs (2), 14-26 diamonds (1), 27-39 hearts (3), 40-52 spades (4).
uint8_t CardSuitOf(TCardNo card);
// 1-13 for a suited card; every other value is returned unchanged.
int32_t CardRankOf(TCardNo card);
// The card of a rank (1-13) in a suit; with no suit, 0, 53 and 54 stay themselves and any
// other rank gives 0.
TCardNo MakeCard(int32_t rank, uint8_t suit);
// The 5, 10 and king of every suit.
bool IsPointCard(TCardNo card);

// First index of card, -1 when absent.
int32_t CardIndexOf(const TCardNoArray& cards, TCardNo card);
int32_t CardCountOf(const TCardNoArray& cards, TCardNo card);
// Later elements move down. An index outside the array removes nothing.
void DeleteCardAt(TCardNoArray& cards, int32_t index);
// Removes count elements from index on; a range that runs past the end stops at the end.
void DeleteCards(TCardNoArray& cards, int32_t index, int32_t count);
// Removes the first occurrence again and again until count are gone or none is left;
// returns how many were removed.
int32_t RemoveCard(TCardNoArray& cards, TCardNo card, int32_t count);
void AppendCard(TCardNoArray& cards, TCardNo card);

// Frame in the card grid: card - 1 for 1-54, 54 (the back) for 0; -1 for a value outside
// the deck, which is not drawn.
int32_t CardPicIndex(int32_t card);
int32_t CardNoToInt(TCardNo card);
// The low byte, unchecked: card lists parsed from text are checked where they enter.
TCardNo IntToCardNo(int32_t value);
// cards := the highIndex + 1 bytes at source (none when highIndex < 0).
void CardsFromOpenArray(const TCardNo* source, int32_t highIndex, TCardNoArray& cards);
// part is contained in cards as a multiset: a card twice in part must be twice in cards.
bool ContainsCards(const TCardNoArray& cards, const TCardNoArray& part);

// The permanent trumps for a trump suit (0 none), highest first: big joker, small joker,
// the four level cards (with levelCards), the four 2s. The level cards and the 2s each run
// trump suit first, then spades, hearts, clubs, diamonds. The game plays with level rank 7.
// A level rank outside 1-13 names no cards, so it adds none.
TCardNoArray PermanentTrumps(uint8_t trumpSuit, int32_t levelRank = 7, bool levelCards = true);
