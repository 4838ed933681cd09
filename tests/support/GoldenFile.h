// Golden files: the writers' output for named cases, kept under tests/data and compared byte
// for byte. PIXMARKO_REGENERATE_GOLDEN=1 in the environment writes them afresh instead.
#pragma once

#include <string>

// Compares bytes with tests/data/<name> (a missing file fails), or with the switch set writes
// them there.
void ExpectGolden(const std::string& name, const std::string& bytes);
