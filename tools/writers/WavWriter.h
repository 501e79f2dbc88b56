#pragma once
// Mono 16-bit PCM WAV files: the RIFF header, the format chunk and the samples.

#include <cstdint>
#include <string>
#include <vector>

std::string BuildWavFile(uint32_t sampleRate, const std::vector<int16_t>& samples);
