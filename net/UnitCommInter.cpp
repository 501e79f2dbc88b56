/*
 * Words connection errors and stores a link's address before the derived class opens it.
 */
#include "net/UnitCommInter.h"

#include "platform/TextCodec.h"

std::string CommErrorText(std::string_view failure) {
  static const std::string prefix = Gbk("不能与服务器建立连接或连接发生错误!") + "      ";
  return prefix + std::string(failure);
}

void VAbstractComm::OpenLink(const TCommLinkInfo& info) {
  linkInfo_ = info;
  Open();
}

void VAbstractComm::Connect(const std::string& host, int32_t port) {
  // A fresh record has default Socks values, so proxy settings from an earlier OpenLink do not
  // carry over.
  TCommLinkInfo info;
  info.Host = host;
  info.Port = port;
  OpenLink(info);
}
