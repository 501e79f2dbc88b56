#pragma once
// The tile picture class the picture loader creates, and the names of a picture's coded forms.

#include <string>
#include <string_view>

#include "graphics/Y_RLE_Base.h"

class TRLEPixelsBuf : public TRLEPixelsBuf_Base {};

// Card.PNG -> Card_png.fh; a name whose extension is ".fh" (any case) is kept; a name
// without extension gets ".fh" appended.
std::string MakeFhFileName(std::string_view FileName);
// Card.png -> Card.fhe; ".fhe" (any case) is kept; a name without extension gets ".fhe".
std::string ChangeFileExtToFhe(std::string_view FileName);
