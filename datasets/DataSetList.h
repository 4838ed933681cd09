// The browse dialog's listed data sets, in grid order. A row keeps its two texts as the UTF-8
// bytes SQLite handed over, packed one after another in large shared blocks, beside its numbers;
// it becomes a TDatosSimbolo (UTF-16 texts) only when read. A listing of a million rows is
// mostly the first touch of the memory it fills: about 200 bytes a row here against 480 for
// records with two heap texts each, in blocks the system may back with large pages, and
// listing a row allocates nothing. The blocks stay for the next listing of the same list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/LargeBlock.h"
#include "platform/Vcl.h"

// One stored data set as the dialog keeps it. The integer fields hold the defaults that a
// column text which is not an integer gives.
struct TDatosSimbolo {
  UnicodeString Nombre;
  int Tipo = 0;  // 0 free text, 1 business card
  UnicodeString Contenido;
  TDateTime Fecha = 0;
  int ColorFondo = 0xFFFFFF;
  int ColorSimbolo = 0;
  int NivelError = 1;
  int ModuleSize = 6;
  int Margen = 4;
};

class DataSetList {
 public:
  // Reads the list as a sequence of records, each made when reached.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;  // it yields records made afresh
    using value_type = TDatosSimbolo;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TDatosSimbolo;
    const_iterator() = default;
    const_iterator(const DataSetList* list, std::size_t index) : list_(list), index_(index) {}
    TDatosSimbolo operator*() const { return (*list_)[index_]; }
    // The record made for ->, kept for the expression.
    struct Arrow {
      TDatosSimbolo record;
      const TDatosSimbolo* operator->() const { return &record; }
    };
    Arrow operator->() const { return {**this}; }
    difference_type operator-(const const_iterator& other) const {
      return static_cast<difference_type>(index_) - static_cast<difference_type>(other.index_);
    }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const DataSetList* list_ = nullptr;
    std::size_t index_ = 0;
  };

  // Appends a row: numbers' integer fields and Fecha (its texts are not read), and the bytes of
  // the name and of the content as SQLite gave them. Throws std::bad_alloc with the list as it was.
  void Append(const TDatosSimbolo& numbers, std::string_view name, std::string_view content);
  // The last row's name becomes these bytes, held as a BLOB when blob: every byte of a name that
  // its C string cuts short (a NUL inside), or that SQLite holds as a BLOB.
  void SetLastName(std::string_view name, bool blob);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Every row gone; the blocks stay for the rows and texts of the next listing.
  void clear();

  // Row i made into a record.
  TDatosSimbolo operator[](std::size_t i) const;
  TDatosSimbolo back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // Single fields of row i, for the grid's cells. The texts are decoded into text, reusing its
  // storage.
  void Nombre(std::size_t i, UnicodeString& text) const;
  void Contenido(std::size_t i, UnicodeString& text) const;
  int Tipo(std::size_t i) const { return RowAt(i).tipo; }
  TDateTime Fecha(std::size_t i) const { return RowAt(i).fecha; }
  // The name exactly as stored, for the delete: its bytes, and whether it is a BLOB.
  std::string_view NameBytes(std::size_t i) const;
  bool NameIsBlob(std::size_t i) const { return (RowAt(i).nameSize & kBlobBit) != 0; }

 private:
  static constexpr std::uint32_t kBlobBit = 0x80000000u;
  // The name's bytes, then the content's, at texts.
  struct Row {
    const char* texts;
    std::uint32_t nameSize;  // kBlobBit set for a BLOB
    std::uint32_t contentSize;
    TDateTime fecha;
    int tipo, colorFondo, colorSimbolo, nivelError, moduleSize, margen;
  };
  static constexpr std::size_t kRowsPerBlock = (std::size_t{8} << 20) / sizeof(Row);
  const Row& RowAt(std::size_t i) const {
    return reinterpret_cast<const Row*>(rowBlocks_[i / kRowsPerBlock].data())[i % kRowsPerBlock];
  }
  Row& RowAt(std::size_t i) {
    return reinterpret_cast<Row*>(rowBlocks_[i / kRowsPerBlock].data())[i % kRowsPerBlock];
  }
  std::string_view ContentBytes(std::size_t i) const;
  // The two texts side by side in the blocks; throws std::length_error for a text whose size
  // the row cannot note, std::bad_alloc when no block can be had.
  char* Place(std::string_view name, std::string_view content);
  // Room for size bytes of texts: the rest of the block in use, else the next block kept from
  // an earlier listing that is large enough, else a new block.
  char* Room(std::size_t size);
  std::vector<TLargeBlock> rowBlocks_;
  std::size_t size_ = 0;
  std::vector<TLargeBlock> textBlocks_;
  std::size_t textBlock_ = 0;  // the block in use: textBlocks_[textBlock_ - 1]
  char* free_ = nullptr;       // its unused part
  std::size_t left_ = 0;
};
