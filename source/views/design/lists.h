// Text runs and value lists of the design views' list presentations.
//
// A list field (a switch, a choice of colours, a calculation type) shows
// each of its values by a text of application QX; the texts of one list are
// numbered one after the other in the resource file. These builders make
// those runs at compile time, so that no list of text numbers is typed out
// by hand.
#ifndef DESIGN_LISTS_H
#define DESIGN_LISTS_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace qxdesign {

// Text numbers First .. First + Count - 1.
template <int First, int Count>
constexpr std::array<uint16_t, Count> TextRun() {
  std::array<uint16_t, Count> t{};
  for (int i = 0; i < Count; ++i) t[i] = static_cast<uint16_t>(First + i);
  return t;
}

// A run of consecutive values `first`, `first + step`, ... and the text
// numbers `text`, `text + 1`, ... of a list presentation.
template <size_t N>
struct ListData {
  int16_t values[N] = {};
  uint16_t texts[N] = {};
};

template <size_t N>
constexpr ListData<N> MakeList(int16_t first, int16_t step, uint16_t text) {
  ListData<N> d;
  for (size_t i = 0; i < N; ++i) {
    d.values[i] = static_cast<int16_t>(first + step * static_cast<int>(i));
    d.texts[i] = static_cast<uint16_t>(text + i);
  }
  return d;
}

}  // namespace qxdesign

#endif  // DESIGN_LISTS_H
