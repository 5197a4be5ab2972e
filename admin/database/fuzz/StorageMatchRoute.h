// The fuzz route of the dialogs that hold the catalogue against the storage manager's files (the VSET contents
// reports, the integrity tests): the whole input is read as their reply pieces.
#pragma once

#include <cstdint>
#include <span>

void storageMatchRoute(std::span<const uint8_t> input);
