// Moving a data set between the main window and the database dialogs.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Types.h"

class TForm_QR;

// "Guardar datos": the current content and settings into a new save dialog, run modally.
// Does nothing before a successful generation. Shows a std::runtime_error itself (caption
// "Error"); lets every other exception pass (EConvertError for a module size or margin that is
// not an integer, the dialog's Exception when the data folder or table cannot be made).
void SaveDataSet(TForm_QR* form);
// "Ver datos guardados": the browse dialog; a chosen data set back into the window, then the
// symbol generated again. Shows every failure itself under "Lectura de datos."; a business
// card too long for any symbol is refused with the generator's length message before it
// reaches the window, which keeps what it had.
void LoadDataSet(TForm_QR* form);
// Empties the free-text memo and the ten business-card fields.
void ClearInputs(TForm_QR* form);
// The lines of a business-card text into the ten card fields in their order (Edit3 to Edit13),
// as a line-by-line read of the text fills them; a field the text has no line for is left as
// it was. Never fails on content.
void SplitBusinessCard(TForm_QR* form, const UnicodeString& text);
// The length in UTF-16 code units of the business-card text that SplitBusinessCard makes of
// text in emptied fields: its first ten values and the nine line feeds between them.
std::size_t LoadedCardLength(const UnicodeString& text);
// Every occurrence of pattern replaced, the search going on behind the inserted text; bytes
// compared exactly. An empty pattern leaves the text unchanged.
std::string ReplaceAll(std::string text, const std::string& pattern, const std::string& replacement);
