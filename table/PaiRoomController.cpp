#include "table/PaiRoomController.h"

TPaiRoomController CreatePaiRoomProcess(const TPaiRoomProcessArgs& /*args*/) { return {}; }
