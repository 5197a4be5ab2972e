#include "admin/frame/PCForm.h"

namespace arkadmin {

void TPCForm::ProcessMsg(std::span<const uint8_t> /*message*/) {}

} // namespace arkadmin
