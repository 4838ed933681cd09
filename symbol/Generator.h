// The generation of the shown symbol from the main window's inputs.
#pragma once

class TForm_QR;

// Composes the text of the active content page, encodes it with the window's level, renders
// it and shows it with its quiet zone. Refusals and encoder failures are shown here and end
// normally; other failures (for instance std::range_error "bad conversion") pass to the caller.
// The cursor is the same afterwards as before.
void GenerateSymbol(TForm_QR* form);
