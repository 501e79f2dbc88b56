#pragma once
// Opening an address that came from outside (a link in a chat line or a notice) in the
// user's browser. Only http and https addresses are opened, through xdg-open with the
// address as its one argument: never a file, a folder or a program.

#include <functional>
#include <string>
#include <string_view>

// "http://" or "https://" (either case) followed by at least one character, and no byte
// below 0x21 or 0x7F anywhere (no blank, no control character).
bool IsWebAddress(std::string_view address);

// Tests replace the opener; an empty one restores xdg-open. It gets the address in UTF-8.
using TWebAddressOpener = std::function<bool(const std::string& utf8Address)>;
void SetWebAddressOpener(TWebAddressOpener opener);

// The address is GBK. Anything but a web address is logged and ignored (false); so is an
// address the opener cannot open.
bool OpenWebAddress(std::string_view address);
