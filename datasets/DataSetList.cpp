/*
 * Keeps listed rows in two sets of large blocks: fixed-size Row records, kRowsPerBlock to a block,
 * and their texts, each name followed directly by its content. Append reserves a row slot, copies
 * both texts through Place and Room, then fills the slot. The top bit of nameSize marks a BLOB
 * name, so every reader masks it off. clear only rewinds counters, so the next listing refills the
 * kept blocks from the first.
 */
#include "datasets/DataSetList.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// A short listing takes little; a long one grows by blocks of 8 MiB.
constexpr std::size_t kFirstTextBlock = std::size_t{64} << 10;
constexpr std::size_t kLargestTextBlock = std::size_t{8} << 20;

}  // namespace

// Example: a first 100-byte text finds no block, so a 64 KiB one is made and 65436 bytes remain;
// later blocks double up to 8 MiB, or take size when larger.
char* DataSetList::Room(std::size_t size) {
  // A block of an earlier listing too small for this text is passed over.
  while (size > left_) {
    if (textBlock_ == textBlocks_.size()) {
      const std::size_t grown =
          textBlocks_.empty() ? kFirstTextBlock
                              : std::min(textBlocks_.back().size() * 2, kLargestTextBlock);
      TLargeBlock made(std::max(size, grown));
      textBlocks_.push_back(std::move(made));
    }
    free_ = textBlocks_[textBlock_].data();
    left_ = textBlocks_[textBlock_].size();
    ++textBlock_;
  }
  char* room = free_;
  free_ += size;
  left_ -= size;
  return room;
}

char* DataSetList::Place(std::string_view name, std::string_view content) {
  // Sizes must fit in 31 bits because the top bit of nameSize is the BLOB mark; throwing before
  // Room leaves the blocks untouched.
  if (name.size() >= kBlobBit || content.size() >= kBlobBit) {
    throw std::length_error("A stored text is longer than the list keeps.");
  }
  char* texts = Room(name.size() + content.size());
  // With both texts empty Room may return a null free_, so the copies are skipped.
  if (!name.empty()) std::memcpy(texts, name.data(), name.size());
  if (!content.empty()) std::memcpy(texts + name.size(), content.data(), content.size());
  return texts;
}

void DataSetList::Append(const TDatosSimbolo& numbers, std::string_view name,
                         std::string_view content) {
  // A row block is made only at a block boundary past the blocks already kept.
  if (size_ / kRowsPerBlock == rowBlocks_.size()) {
    TLargeBlock made(kRowsPerBlock * sizeof(Row));
    rowBlocks_.push_back(std::move(made));
  }
  char* texts = Place(name, content);
  RowAt(size_) = {texts, static_cast<std::uint32_t>(name.size()),
                  static_cast<std::uint32_t>(content.size()), numbers.Fecha, numbers.Tipo,
                  numbers.ColorFondo, numbers.ColorSimbolo, numbers.NivelError,
                  numbers.ModuleSize, numbers.Margen};
  ++size_;
}

void DataSetList::SetLastName(std::string_view name, bool blob) {
  // Both texts again, side by side; the old copy stays unused in its block (rare names only).
  char* texts = Place(name, ContentBytes(size_ - 1));
  Row& row = RowAt(size_ - 1);
  row.texts = texts;
  row.nameSize = static_cast<std::uint32_t>(name.size()) | (blob ? kBlobBit : 0);
}

void DataSetList::clear() {
  size_ = 0;
  // left_ 0 makes the next Room start again at the first kept block.
  textBlock_ = 0;
  free_ = nullptr;
  left_ = 0;
}

std::string_view DataSetList::NameBytes(std::size_t i) const {
  const Row& row = RowAt(i);
  return {row.texts, row.nameSize & ~kBlobBit};
}

void DataSetList::Nombre(std::size_t i, UnicodeString& text) const {
  const std::string_view bytes = NameBytes(i);
  DecodeUtf8(bytes.data(), bytes.size(), text);
}

std::string_view DataSetList::ContentBytes(std::size_t i) const {
  const Row& row = RowAt(i);
  return {row.texts + (row.nameSize & ~kBlobBit), row.contentSize};
}

void DataSetList::Contenido(std::size_t i, UnicodeString& text) const {
  const std::string_view bytes = ContentBytes(i);
  DecodeUtf8(bytes.data(), bytes.size(), text);
}

TDatosSimbolo DataSetList::operator[](std::size_t i) const {
  const Row& row = RowAt(i);
  TDatosSimbolo record;
  Nombre(i, record.Nombre);
  record.Tipo = row.tipo;
  Contenido(i, record.Contenido);
  record.Fecha = row.fecha;
  record.ColorFondo = row.colorFondo;
  record.ColorSimbolo = row.colorSimbolo;
  record.NivelError = row.nivelError;
  record.ModuleSize = row.moduleSize;
  record.Margen = row.margen;
  return record;
}
