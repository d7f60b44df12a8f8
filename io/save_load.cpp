#include "io/save_load.h"

// Being written.
void SaveLoadData(const std::string&) {}
