// Tables of cases: each row runs under the trace "row N", and PIXMARKO_ROW=N in the environment
// runs row N alone (with --gtest_filter naming the test), so one failing row can be looked at.
// Every table of the tests runs through it; a row is a plain struct of an array or a vector.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

template <typename Rows, typename Check>
void ForEachRow(const Rows& rows, Check check) {
  const char* only = std::getenv("PIXMARKO_ROW");
  std::size_t i = 0;
  for (const auto& row : rows) {
    const std::size_t index = i++;
    if (only != nullptr && *only != '\0' && std::to_string(index) != only) continue;
    SCOPED_TRACE(testing::Message() << "row " << index << " (PIXMARKO_ROW=" << index
                                    << " runs it alone)");
    check(row);
  }
}
