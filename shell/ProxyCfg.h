#pragma once
// The proxy every server link uses: "Y_Proxy.vol" in the program folder, else
// "..\Y_Proxy.vol" (the folder above the program folder, which the platform shares with its
// other games), section "general".

#include <filesystem>

#include "net/UnitCommInter.h"

// The file ReadProxyConfig reads: the program folder's, else the one above; the program
// folder's name when neither exists.
std::filesystem::path ProxyConfigPath();

// Without a file or with IsUseProxy 0 the record stays cleared (no proxy). A value that
// must be a number and is not one clears the record and throws EConvertError.
void ReadProxyConfig(TSocksInfo& info);
