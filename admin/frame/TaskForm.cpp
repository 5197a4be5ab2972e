#include "admin/frame/TaskForm.h"

namespace arkadmin {

void TTaskForm::ProcessSessionMsg(std::span<const uint8_t> /*message*/) {}

void TTaskForm::ProcessSessionStatus(int16_t /*status*/) {}

} // namespace arkadmin
