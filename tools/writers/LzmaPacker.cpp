/*
 * Compresses a buffer into an LZMA1 block: PackLzma turns the options into liblzma settings,
 * writes a five-byte head and appends what encode returns. encode runs one of two liblzma encoders
 * over the whole input in a single call. Failures come out as std::runtime_error.
 */
#include "tools/writers/LzmaPacker.h"

#include <lzma.h>

#include <stdexcept>
#include <vector>

namespace {

std::string encode(std::string_view data, lzma_options_lzma& opt, bool endMarker) {
  lzma_stream strm = LZMA_STREAM_INIT;
  lzma_ret ret;
  if (endMarker) {
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    ret = lzma_raw_encoder(&strm, filters);
  } else {
    // MicroLZMA streams have no end marker; their first byte, always 0 in a raw stream,
    // carries the negated properties instead.
    ret = lzma_microlzma_encoder(&strm, &opt);
  }
  if (ret != LZMA_OK) throw std::runtime_error("lzma encoder cannot start");
  // The single lzma_code call has to finish within this buffer, so it leaves room for input that
  // does not shrink.
  std::vector<uint8_t> out(data.size() * 2 + 1024);
  strm.next_in = reinterpret_cast<const uint8_t*>(data.data());
  strm.avail_in = data.size();
  strm.next_out = out.data();
  strm.avail_out = out.size();
  ret = lzma_code(&strm, LZMA_FINISH);
  const size_t used = strm.total_out;
  const bool allIn = strm.avail_in == 0;
  // Freed before the check, so the throw leaks nothing. The MicroLZMA encoder can end normally
  // with input left over, hence allIn.
  lzma_end(&strm);
  if (ret != LZMA_STREAM_END || !allIn) throw std::runtime_error("lzma encoder failed");
  std::string raw(reinterpret_cast<const char*>(out.data()), used);
  if (!endMarker) raw[0] = '\0';
  return raw;
}

}  // namespace

std::string PackLzma(std::string_view data, const TLzmaPackOptions& options) {
  lzma_options_lzma opt{};
  if (lzma_lzma_preset(&opt, 6)) throw std::runtime_error("lzma preset");
  opt.dict_size = options.Dictionary < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : options.Dictionary;
  opt.lc = options.Lc;
  opt.lp = options.Lp;
  opt.pb = options.Pb;
  std::string out;
  // The defaults give (2 * 5 + 0) * 9 + 3 = 93.
  out.push_back(static_cast<char>((options.Pb * 5 + options.Lp) * 9 + options.Lc));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((options.Dictionary >> (8 * i)) & 0xFF));
  return out + encode(data, opt, options.EndMarker);
}
