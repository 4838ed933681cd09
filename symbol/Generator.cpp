// (stub, replaced by the generator)
#include "symbol/Generator.h"
void GenerateSymbol(TForm_QR*) {}
